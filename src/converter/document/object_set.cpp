#include "converter/document/object_set.h"

#include "engine/loaders/loaded_part.h"
#include "engine/zv_api.h"
#include "platform/base/format.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// The folder of the file loaded last: textures cached for another folder are dropped before the
// next load, so that two files with textures of the same name each show their own.
std::filesystem::path& LastLoadFolder() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

std::vector<Object_*> CLoadedObjectSet::Handles() const {
    std::vector<Object_*> handles;
    handles.reserve(objects_.size());
    for (const auto& object : objects_) {
        handles.push_back(object.Get());
    }
    return handles;
}

bool LoadObjectFile(const std::filesystem::path& path, CLoadedObjectSet& out, std::string* error) {
    const auto fail = [&](std::uint32_t id) {
        if (error != nullptr) {
            *error = base::Format(ui::LoadString(id), path.string());
        }
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return fail(res::str::ConvOpenFailed);
    }
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    if (folder != LastLoadFolder()) {
        ZVRemoveFromLoadCache(kKindTexture);
        LastLoadFolder() = folder;
    }
    // The loaded bytes stay in memory, so that a container can be written from them after the
    // source is gone.
    ZVSetEngineOption(0, 1);
    zoruvis::zvhModelWrapper model;
    if (ZVLoadModel(path.string().c_str(), model.GetAddress()) != base::kOk || !model.IsValid()) {
        return fail(res::str::ConvOpenFailed);
    }
    zoruvis::zvhObjectWrapper object(model.Get(), nullptr);
    if (!object.IsValid()) {
        return fail(res::str::ConvOpenFailed);
    }
    out.Clear();
    out.Add(object.Get());
    out.SetSourcePath(path);
    return true;
}

}  // namespace converter
