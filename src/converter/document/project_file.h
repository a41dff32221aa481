#pragma once
// Renderer projects (".rtr"): a chunked container of the program's own type that holds the
// scene as an embedded object container at full quality, the camera, the brightness, the light
// and shadow settings, the viewpoints, the backdrops with their pictures, the lamps and the
// background. docs/project-files.md lists the chunks byte by byte.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/document/document.h"
#include "converter/document/image_layer.h"
#include "converter/document/project_references.h"
#include "platform/base/guid.h"

namespace converter {

// {FEA01123-9950-48EF-9A0A-971FE14CF4E1}
const base::Guid& ProjectTypeGuid();

// A lamp as a project keeps it: its light and the light groups it shines in.
struct ProjectLamp {
    zoruvis::zvhLightWrapper light;
    std::uint32_t groups = 0;
};

struct ProjectContents {
    std::vector<std::uint8_t> scene;  // the bytes of an object container
    std::optional<CameraRecord> camera;
    float brightness = 1.0f;
    std::uint32_t sceneOptionWord = 0;
    SceneSettings sceneSettings;
    std::vector<Viewpoint> viewpoints;
    // Each backdrop's stored form, in list order.
    std::vector<std::vector<std::uint8_t>> backdrops;
    // The names and materials the backdrops refer to by id; nothing in projects whose
    // backdrops hold their names themselves.
    std::optional<ProjectReferences> references;
    // The backdrops' and layers' pictures by name, with the bytes of their files.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> pictures;
    // The lamps; nothing when the project keeps none (the scene's objects then give them).
    std::optional<std::vector<ProjectLamp>> lamps;
    // The background with its images; null when the project has none.
    std::shared_ptr<BackgroundSettings> background;
    // The image layers without their pictures and materials, behind the scene and in front of
    // it, each list in its own order.
    std::vector<ImageLayerRecord> backLayers;
    std::vector<ImageLayerRecord> frontLayers;
};

// Writes beside the path and replaces it only when the whole project was written. False with
// the reason.
bool WriteProjectFile(const std::filesystem::path& path, const ProjectContents& contents,
                      std::string* error);
// False with the reason for a file that is no project, or whose scene chunk is missing or
// damaged; a damaged chunk of the other ones leaves its values at their defaults.
bool ReadProjectFile(const std::filesystem::path& path, ProjectContents& contents,
                     std::string* error);

}  // namespace converter
