#include "converter/view/material_names.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "converter/document/object_set.h"
#include "engine/zv_api.h"
#include "engine_client/loaded_part_names.h"
#include "engine_client/material_preview.h"
#include "persistence/material_services.h"
#include "platform/base/stored_name.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// Longer names are cut to their first folder and their last folder and file.
constexpr std::size_t kLongestFullName = 25;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string NameOfTexture(Texture_* texture) {
    zoruvis::zvhTextureWrapper held(texture);
    std::string name;
    if (zoruvis::GetExtInfoString(held, name) && !name.empty()) {
        return name;
    }
    if (const auto names = zoruvis::GetLoadedPartNames(texture)) {
        // The engine keeps the name in capitals: the material is named after the real file.
        name = MaterialNameFromTextureFile(base::ShownStoredName(names->RequestedOrResolved()));
    }
    return name;
}

bool SameMaterial(Material_* a, Material_* b) {
    std::uint8_t same = 0;
    return a == b || (ZVCompareMaterials(a, b, &same) == base::kOk && same != 0);
}

}  // namespace

std::string MaterialNameFromTextureFile(const std::string& fileName) {
    std::string name = fileName;
    const std::size_t lastSeparator = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && (lastSeparator == std::string::npos || dot > lastSeparator)) {
        name.erase(dot);
    }
    if (const std::size_t inside = name.find('>'); inside != std::string::npos) {
        name.erase(0, inside + 1);
    }
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (IsSeparator(name[i])) {
            separators.push_back(i);
        }
    }
    if (name.size() > kLongestFullName && !separators.empty()) {
        const std::size_t tail =
            separators.size() >= 2 ? separators[separators.size() - 2] : separators.back();
        name = name.substr(0, separators.front() + 1) + "..." + name.substr(tail);
    }
    return name;
}

void NameSceneMaterials(const CLoadedObjectSet& objects) {
    std::vector<zoruvis::zvhMaterialWrapper> materials;
    zoruvis::CollectPartMaterials(objects.Objects(), &materials);
    // One name for each group of equal materials.
    std::vector<std::vector<zoruvis::zvhMaterialWrapper>> groups;
    for (zoruvis::zvhMaterialWrapper& material : materials) {
        if (!material.IsValid()) {
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& members) {
            return SameMaterial(members.front().Get(), material.Get());
        });
        if (group == groups.end()) {
            groups.emplace_back();
            group = groups.end() - 1;
        }
        if (std::none_of(group->begin(), group->end(),
                         [&](const auto& member) { return member.Get() == material.Get(); })) {
            group->push_back(std::move(material));
        }
    }
    unsigned counter = 0;
    for (const auto& group : groups) {
        std::string name;
        for (const zoruvis::zvhMaterialWrapper& member : group) {
            if (name.empty()) {
                name = zoruvis::GetExtInfoStringValue(member);
            }
        }
        Texture_* texture = nullptr;
        if (name.empty() && ZVGetMaterialTexture(group.front().Get(), 0, &texture) == base::kOk &&
            texture != nullptr) {
            name = NameOfTexture(texture);
            ZVReleaseTexture(&texture);
        }
        if (name.empty()) {
            char number[16];
            std::snprintf(number, sizeof number, " %2u", ++counter);
            name = ui::LoadString(res::str::ConvMaterialBaseName) + number;
        }
        for (const zoruvis::zvhMaterialWrapper& member : group) {
            if (zoruvis::GetExtInfoStringValue(member).empty()) {
                zoruvis::SetExtInfoString(member, name);
            }
        }
    }
}

}  // namespace converter
