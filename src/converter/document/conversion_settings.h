#pragma once
// The conversion settings of the application: the switches of single and directory
// conversions, and the texture search path that the engine is handed. Initialising them starts
// the engine once more; shutting them down stops it again.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace converter {

struct DirectoryFlags {
    bool overwriteExisting = false;
    bool recurseSubdirectories = true;
};

class CConversionSettings {
  public:
    // Starts the engine (with the anti-aliasing value) and hands it the texture search path:
    // the "Texturen" folder beside the program. The reason when the engine cannot start.
    std::optional<std::string> Initialize(std::uint32_t antialiasing,
                                          const std::filesystem::path& programFolder);
    void Shutdown();

    // Open the written container with the program after a single conversion.
    bool GetOpenPlayerFlag() const { return openPlayer_; }
    void SetOpenPlayerFlag(bool on) { openPlayer_ = on; }
    const DirectoryFlags& GetDirectoryFlags() const { return directory_; }
    void SetDirectoryFlags(const DirectoryFlags& flags) { directory_ = flags; }

    const std::vector<std::string>& GetTexturePaths() const { return texturePaths_; }
    // Replaces the list when it differs and hands it to the engine.
    void SetTexturePaths(const std::vector<std::string>& paths);

  private:
    bool started_ = false;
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
