#include "converter/document/material_file.h"

#include <vector>

#include "converter/document/object_set.h"
#include "engine/zv_api.h"
#include "engine_client/material_preview.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

std::filesystem::path MakeMaterialFileName(const std::filesystem::path& source) {
    std::filesystem::path name = source;
    name.replace_extension(".zvm");
    return name;
}

bool BuildMaterialFileChunks(const CLoadedObjectSet& objects, std::string* error) {
    const std::filesystem::path target = MakeMaterialFileName(objects.SourcePath());
    const auto fail = [&](const std::string& reason) {
        if (error != nullptr) {
            *error = base::Format(ui::LoadString(res::str::ConvMaterialFileFailed), target.string(),
                                  reason);
        }
        return false;
    };
    if (objects.SourcePath().empty()) {
        return fail("the scene came from no file to write it beside");
    }
    // The parts' materials in order, object after object: the list's entries are the parts.
    std::vector<zoruvis::zvhMaterialWrapper> materials;
    zoruvis::CollectPartMaterials(objects.Objects(), &materials);
    std::vector<Material_*> handles;
    for (const zoruvis::zvhMaterialWrapper& material : materials) {
        handles.push_back(material.Get());
    }
    if (std::none_of(handles.begin(), handles.end(), [](Material_* m) { return m != nullptr; })) {
        return fail("the scene has no materials");
    }
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    if (ZVMaterialsToBlob(handles.data(), static_cast<std::uint32_t>(handles.size()), &blob, &size,
                          nullptr) != base::kOk ||
        blob == nullptr) {
        return fail("its materials could not be put together");
    }
    std::string why;
    const bool written =
        base::WriteFileAtomically(target, std::span<const std::uint8_t>(blob, size), &why);
    ZVFreeBlob(&blob);
    return written || fail(why);
}

}  // namespace converter
