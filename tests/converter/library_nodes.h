#pragma once
// The folders and materials a library folder holds, by their shown names.

#include <string>
#include <vector>

#include "hierarchy/hierarchy.h"

namespace converter::testing {

// The display texts of the folder's sub-folders and materials, in the folder's order.
inline std::vector<std::string> ChildNames(hierarchy::CHierNodeBase* folder) {
    hierarchy::NodeList children = folder->GetChildren();
    folder->GetFilteredChildren(children);
    std::vector<std::string> names;
    for (const auto& child : children) {
        names.push_back(child->Impl().GetDisplayText());
    }
    return names;
}

// The sub-folder or material of the folder with the name; null when there is none.
inline hierarchy::CHierNodeBase* ChildNamed(hierarchy::CHierNodeBase* folder,
                                            const std::string& name) {
    hierarchy::NodeList children = folder->GetChildren();
    folder->GetFilteredChildren(children);
    for (const auto& child : children) {
        if (child->Impl().GetDisplayText() == name) {
            return child.get();
        }
    }
    return nullptr;
}

}  // namespace converter::testing
