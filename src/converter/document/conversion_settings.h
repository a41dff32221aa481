#pragma once
// The conversion settings of the application: the container write settings of each conversion
// kind, the switches of single and directory conversions, and the texture search path that the
// engine is handed. Initialising them starts the engine once more and reads the write settings
// from the profile; shutting them down writes those back and stops the engine again.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "converter/document/write_params_profile.h"

namespace base {
class Profile;
}

namespace converter {

struct DirectoryFlags {
    bool overwriteExisting = false;
    bool recurseSubdirectories = true;
};

class CConversionSettings {
  public:
    // Starts the engine (with the anti-aliasing value), reads the write settings and switches from
    // the profile when one is given and hands the engine the texture search path: the "Texturen"
    // folder beside the program. The reason when the engine cannot start.
    std::optional<std::string> Initialize(std::uint32_t antialiasing,
                                          const std::filesystem::path& programFolder,
                                          base::Profile* profile = nullptr);
    // Writes the write settings and the switches back to the profile of `Initialize` and stops
    // the engine.
    void Shutdown();

    // The container write settings of a conversion kind: saving an ".e3d", converting one
    // object, or converting a directory.
    database::p3d::WriteParams& GetParams(ConversionKind kind) {
        return params_[static_cast<std::size_t>(kind)];
    }

    // Open the written container with the program after a single conversion.
    bool GetOpenPlayerFlag() const { return openPlayer_; }
    void SetOpenPlayerFlag(bool on) { openPlayer_ = on; }
    const DirectoryFlags& GetDirectoryFlags() const { return directory_; }
    void SetDirectoryFlags(const DirectoryFlags& flags) { directory_ = flags; }

    const std::vector<std::string>& GetTexturePaths() const { return texturePaths_; }
    // Replaces the list when it differs, hands it to the engine and keeps it in the profile of
    // `Initialize`, whose list replaces the folder beside the program at the next start.
    void SetTexturePaths(const std::vector<std::string>& paths);

    // The switches as the profile keeps them, in the section of the write settings.
    struct Switches {
        bool openPlayer;
        bool overwriteExisting;
        bool recurseSubdirectories;
    };

  private:
    void LoadSwitches();
    void SaveSwitches();

    bool started_ = false;
    base::Profile* profile_ = nullptr;
    std::array<database::p3d::WriteParams, kConversionKindCount> params_{};
    bool openPlayer_ = false;
    DirectoryFlags directory_;
    std::vector<std::string> texturePaths_;
};

// The path with its extension replaced by ".e3d".
std::filesystem::path MakeE3DFileName(const std::filesystem::path& path);
// "Object container |*.e3d||" (the type name from the string resources).
std::string GetE3DFileFilter();
inline constexpr char kE3DDefaultExtension[] = "e3d";

}  // namespace converter
