#pragma once
// Finding the folders and rows of a hierarchy viewer by their texts, and where they are on the
// screen, for tests that drive the viewer with the real mouse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/hierarchy_viewer.h"

namespace framework::testing {

// The middle of a client rectangle of the window, on the screen.
inline ui::Point ScreenCentre(const ui::Window& window, const ui::Rect& r) {
    return window.ClientToScreen(ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

inline CTreeViewItem* FindTreeItem(CHTreeView& tree, CTreeViewItem* from, const std::string& text) {
    if (from->GetText() == text) {
        return from;
    }
    for (CTreeViewItem* child : tree.Children(from)) {
        if (CTreeViewItem* found = FindTreeItem(tree, child, text)) {
            return found;
        }
    }
    return nullptr;
}

// The folder of the tree with the text, among those made so far; null (and a failure) when
// there is none.
inline CTreeViewItem* TreeItem(CZFHierarchyViewer& viewer, const std::string& text) {
    for (CTreeViewItem* root : viewer.Tree()->Roots()) {
        if (CTreeViewItem* found = FindTreeItem(*viewer.Tree(), root, text)) {
            return found;
        }
    }
    ADD_FAILURE() << "no tree item " << text;
    return nullptr;
}

inline CListViewItem* Row(CZFHierarchyViewer& viewer, const std::string& text) {
    for (int row = 0; row < viewer.List()->Count(); ++row) {
        if (viewer.List()->Item(row)->GetText() == text) {
            return viewer.List()->Item(row);
        }
    }
    return nullptr;
}

inline std::vector<std::string> Rows(CZFHierarchyViewer& viewer) {
    std::vector<std::string> texts;
    for (int row = 0; row < viewer.List()->Count(); ++row) {
        texts.push_back(viewer.List()->Item(row)->GetText());
    }
    return texts;
}

}  // namespace framework::testing
