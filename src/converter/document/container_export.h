#pragma once
// Object containers (".e3d") of a scene: writing the objects of a set, and reading a container
// back into a set. Conversions of single files and of whole folders go through the same two.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "converter/document/conversion_job.h"
#include "converter/document/conversion_settings.h"
#include "converter/document/object_set.h"

struct BackgroundSettings;

namespace converter {

// Progress of a long operation: done of total steps; answer false to cancel.
using ProgressCallback = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// What a container carries for the scene beside its objects.
struct ContainerScene {
    // The standard lights of each light group.
    std::vector<StandardLights> lightGroups;
    // The scene's background with its own image references; null when the container has none.
    std::shared_ptr<BackgroundSettings> background;
    // What could not be read of a container that opened, one line each; the user is told.
    std::vector<std::string> problems;
};

// Shares settings that hold their own image references; the last owner releases them.
std::shared_ptr<BackgroundSettings> ShareBackground(BackgroundSettings&& settings);

// Writes the objects of the set into a container at `target` (replaced atomically: a failed
// write leaves any old file as it was), with the write settings, the background and the light
// groups when given. False with the reason.
bool ExportObjectFile(const CLoadedObjectSet& objects, const std::filesystem::path& target,
                      const BackgroundSettings* background, const ProgressCallback& progress,
                      std::string* error, const std::vector<StandardLights>* lightGroups = nullptr,
                      const database::p3d::WriteParams* settings = nullptr);

// Reads a container's objects, and with `scene` what it carries beside them; false with a
// message naming the file (also when the progress answered false: `out` is then as it was).
bool ReadObjectContainer(const std::filesystem::path& path, CLoadedObjectSet& out,
                         std::string* error, ContainerScene* scene = nullptr,
                         const ProgressCallback& progress = {});

// A container's objects from its bytes (a project's scene); `name` names the models, `shownAs`
// the file in messages.
bool ReadObjectContainerBytes(const std::string& name, std::span<const std::uint8_t> bytes,
                              CLoadedObjectSet& out, std::string* error,
                              ContainerScene* scene = nullptr,
                              const std::filesystem::path& shownAs = {},
                              const ProgressCallback& progress = {});
// The bytes of a container of the objects, at full quality, with the light groups when given;
// nothing with the reason (also when the progress answered false).
std::optional<std::vector<std::uint8_t>> WriteObjectContainerBytes(
    const CLoadedObjectSet& objects, std::string* error,
    const std::vector<StandardLights>* lightGroups = nullptr,
    const ProgressCallback& progress = {});

// One file converted into a container: loaded through the engine and written. False with the
// reason; `failures` gets what went wrong on the way without stopping the conversion. The
// container is written with `settings` when given, else with the built-in defaults.
bool ConvertSingleObject(const std::filesystem::path& source, const std::filesystem::path& target,
                         std::vector<std::string>& failures, const ProgressCallback& progress,
                         const database::p3d::WriteParams* settings = nullptr);

// How a folder's conversion went.
struct DirectoryConversion {
    std::size_t objectFiles = 0;  // the object files found
    std::size_t converted = 0;    // containers written
    bool cancelled = false;       // the progress answered false; the file then in work is not
                                  // counted as failed
};
// Told of each file before it is converted, with its container's path.
using ConvertingFile =
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& output)>;

// Every object file of a folder (and its subfolders, when asked) converted into a container of
// the same relative name in the target folder. A file whose container exists is skipped unless
// overwriting is on, and so is a file that would be its own target. A file that fails is named
// in `failures` and the others go on. False when the folder cannot be read, the user cancelled,
// or files failed and none was converted. Every container is written with `settings` when given.
bool ConvertDirectory(const std::filesystem::path& source, const std::filesystem::path& target,
                      const DirectoryFlags& flags, std::vector<std::string>& failures,
                      const ProgressCallback& progress,
                      const database::p3d::WriteParams* settings = nullptr,
                      DirectoryConversion* outcome = nullptr, const ConvertingFile& onFile = {});

}  // namespace converter
