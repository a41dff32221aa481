#include "converter/document/object_set.h"

#include "engine/loaders/loaded_part.h"
#include "engine/loaders/object_loader.h"
#include "engine/zv_api.h"
#include "platform/base/file.h"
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

std::string OpenFailureMessage(const std::filesystem::path& path, const std::string& reason) {
    return base::Format(ui::LoadString(res::str::ConvOpenFailed), path.string(), reason);
}

bool LoadObjectFile(const std::filesystem::path& path, CLoadedObjectSet& out, std::string* error,
                    const mesh::ChildWaitHook& keepWaiting) {
    const auto fail = [&](const std::string& reason) {
        if (error != nullptr) {
            *error = OpenFailureMessage(path, reason);
        }
        return false;
    };
    if (auto unreadable = base::FileUnreadableReason(path)) {
        return fail(*unreadable);
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    if (folder != LastLoadFolder()) {
        ZVRemoveFromLoadCache(kKindTexture);
        LastLoadFolder() = folder;
    }
    // The loaded bytes stay in memory, so that a container can be written from them after the
    // source is gone.
    ZVSetEngineOption(0, 1);
    std::string reason;
    ObjectLoadSettings settings;
    settings.reason = &reason;
    settings.keepWaiting = keepWaiting;
    zoruvis::zvhModelWrapper model;
    if (::LoadObjectFile(path.string().c_str(), settings, model.GetAddress()) != base::kOk ||
        !model.IsValid()) {
        return fail(reason.empty() ? std::string("the file cannot be read") : reason);
    }
    zoruvis::zvhObjectWrapper object(model.Get(), nullptr);
    if (!object.IsValid()) {
        return fail("no object could be made of its model");
    }
    out.Clear();
    out.Add(object.Get());
    out.SetSourcePath(path);
    return true;
}

}  // namespace converter
