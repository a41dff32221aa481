// Object containers through the container module: the scene's objects written with the
// container type of the application, and a container's objects read back.

#include "converter/application/app.h"
#include "converter/document/container_export.h"
#include "database/p3d/container_loader.h"
#include "database/p3d/object_writer.h"
#include "engine/resources/background_blob.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// The light groups as the writer takes them: the lights each group holds.
void PutLightGroups(const std::vector<StandardLights>* lightGroups,
                    database::p3d::WriteParams& params) {
    if (lightGroups == nullptr || lightGroups->empty()) {
        return;
    }
    for (const StandardLights& group : *lightGroups) {
        std::vector<Light_*>& lights = params.lightGroups.emplace_back();
        for (const zoruvis::zvhLightWrapper& light : group) {
            if (light.IsValid()) {
                lights.push_back(light.Get());
            }
        }
    }
    params.valid |= database::p3d::valid_bits::kLightGroups;
}

void TakeScene(database::p3d::LoadedContainer& container, ContainerScene& scene) {
    scene.lightGroups.clear();
    for (std::vector<Light_*>& group : container.TakeLightGroups()) {
        StandardLights& lights = scene.lightGroups.emplace_back();
        for (Light_* light : group) {
            lights.emplace_back().Attach(light, false);
        }
    }
    scene.background.reset();
    if (const BackgroundSettings* background = container.background()) {
        scene.background = ShareBackground(CopyBackgroundSettings(*background));
    }
    scene.problems = container.problems();
}

// Why a container gave no object: its reader's reason, else what it refused.
std::string NoObjectReason(const std::optional<database::p3d::LoadedContainer>& container,
                           const std::string& why) {
    if (!why.empty()) {
        return why;
    }
    std::string reason = "it holds no object that could be read";
    if (container && !container->problems().empty()) {
        for (const std::string& problem : container->problems()) {
            reason += "; " + problem;
        }
    }
    return reason;
}

bool TakeObjects(std::optional<database::p3d::LoadedContainer> container,
                 const std::filesystem::path& path, const std::string& why, CLoadedObjectSet& out,
                 std::string* error, ContainerScene* scene) {
    bool any = false;
    if (container) {
        out.Clear();
        for (Object_* object : container->objects()) {
            if (object != nullptr) {
                out.Add(object);
                any = true;
            }
        }
    }
    if (!any) {
        if (error != nullptr) {
            *error = OpenFailureMessage(path, NoObjectReason(container, why));
        }
        return false;
    }
    if (scene != nullptr) {
        TakeScene(*container, *scene);
    }
    out.SetSourcePath(path);
    return true;
}

// The fraction a reader or writer has done, as steps of a thousand.
std::function<bool(float)> StepsOf(const ProgressCallback& progress) {
    return [&progress](float done) {
        return !progress || progress(static_cast<std::uint64_t>(done * 1000.0f), 1000);
    };
}

}  // namespace

std::shared_ptr<BackgroundSettings> ShareBackground(BackgroundSettings&& settings) {
    return std::shared_ptr<BackgroundSettings>(new BackgroundSettings(std::move(settings)),
                                               [](BackgroundSettings* held) {
                                                   ReleaseBackgroundTextures(*held);
                                                   delete held;
                                               });
}

bool ExportObjectFile(const CLoadedObjectSet& objects, const std::filesystem::path& target,
                      const BackgroundSettings* background, const ProgressCallback& progress,
                      std::string* error, const std::vector<StandardLights>* lightGroups,
                      const database::p3d::WriteParams* settings) {
    const std::vector<Object_*> handles = objects.Handles();
    database::p3d::WriteParams params =
        settings != nullptr ? *settings : database::p3d::WriteParams{};
    if (background != nullptr) {
        params.background = background;
        params.valid |= database::p3d::valid_bits::kBackground;
    }
    PutLightGroups(lightGroups, params);
    std::string why;
    if (database::p3d::WriteObjectsToFile(target.string(), handles, &params, ContainerTypeGuid(),
                                          StepsOf(progress), &why)) {
        return true;
    }
    if (error != nullptr) {
        *error = base::Format(ui::LoadString(res::str::ConvWriteFailed), target.string(), why);
    }
    return false;
}

bool ReadObjectContainer(const std::filesystem::path& path, CLoadedObjectSet& out,
                         std::string* error, ContainerScene* scene,
                         const ProgressCallback& progress) {
    if (auto unreadable = base::FileUnreadableReason(path)) {
        if (error != nullptr) {
            *error = OpenFailureMessage(path, *unreadable);
        }
        return false;
    }
    const base::Guid accepted[] = {ContainerTypeGuid()};
    std::string why;
    auto container =
        database::p3d::LoadContainerFile(path.string(), accepted, &why, StepsOf(progress));
    return TakeObjects(std::move(container), path, why, out, error, scene);
}

bool ReadObjectContainerBytes(const std::string& name, std::span<const std::uint8_t> bytes,
                              CLoadedObjectSet& out, std::string* error, ContainerScene* scene,
                              const std::filesystem::path& shownAs,
                              const ProgressCallback& progress) {
    const base::Guid accepted[] = {ContainerTypeGuid()};
    std::string why;
    auto container = database::p3d::LoadContainer(name, bytes, accepted, &why, StepsOf(progress));
    return TakeObjects(std::move(container),
                       shownAs.empty() ? std::filesystem::path(name) : shownAs, why, out, error,
                       scene);
}

std::optional<std::vector<std::uint8_t>> WriteObjectContainerBytes(
    const CLoadedObjectSet& objects, std::string* error,
    const std::vector<StandardLights>* lightGroups, const ProgressCallback& progress) {
    const std::vector<Object_*> handles = objects.Handles();
    // Textures at their best: a project keeps the scene as the user made it.
    database::p3d::WriteParams params;
    params.textureQuality = 1.0f;
    params.valid |= database::p3d::valid_bits::kTextureQuality;
    PutLightGroups(lightGroups, params);
    return database::p3d::WriteObjects(handles, &params, ContainerTypeGuid(), StepsOf(progress),
                                       error);
}

}  // namespace converter
