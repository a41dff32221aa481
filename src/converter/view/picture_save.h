#pragma once
// Saving the view as a picture of any size: the size and oversampling the user chose last
// (kept in the profile), the panel of the save prompt that asks them, and writing the file.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/dialog_impl.h"
#include "platform/ui/geometry.h"

namespace base {
class Profile;
}

namespace converter {

inline constexpr std::uint32_t kMaxPictureSide = 65536;
inline constexpr int kOversamplingEntries = 4;  // none, 2 x 2, 3 x 3, 4 x 4

struct SavePictureSettings {
    std::uint32_t width = 1;
    std::uint32_t rememberedWidth = 1;  // the view's size when the user last saved
    std::uint32_t height = 1;
    std::uint32_t rememberedHeight = 1;
    double aspect = 1;     // remembered height / remembered width
    int oversampling = 1;  // an entry of the four
    bool useFilter = false;
    bool filterAvailable = false;
};

// A side of a picture: 1 to 65536 pixels.
std::uint32_t ClampPictureSide(std::int64_t side);

// The chosen size when the view has the size it had at the last save, else the view's size.
SavePictureSettings LoadSavePictureSettings(const base::Profile& profile, ui::Size view,
                                            bool filterAvailable);
void StoreSavePictureSettings(base::Profile& profile, const SavePictureSettings& settings);

// The save prompt's panel: the size (the side not typed follows in the view's shape), the
// oversampling and whether the picture goes through the chosen filter (then without
// oversampling). Every change goes into the settings at once.
class CSavePictureDlg : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdWidth = 1110;
    static constexpr std::uint32_t kIdHeight = 1111;
    static constexpr std::uint32_t kIdViewSize = 1112;
    static constexpr std::uint32_t kIdOversampling = 1113;
    static constexpr std::uint32_t kIdUseFilter = 1114;

    explicit CSavePictureDlg(SavePictureSettings& settings);

  protected:
    bool OnInitDialog() override;

  private:
    // A side typed: the other follows in the view's shape.
    void OnSideEdited(std::uint32_t id);
    void OnUseFilterChanged();
    void OnViewSizeChanged();
    void ShowSize();
    SavePictureSettings& settings_;
    bool showing_ = false;
};

// The file name's extension, lower case, ".jpg" when it has none.
std::string PictureExtension(const std::filesystem::path& path);
// "JPEG picture|*.jpg;*.jpeg|...||" for the formats this program writes, JPEG first.
std::string PictureFileFilter();
// Encodes the picture in the format of the name's extension and replaces the file only once
// the whole picture is written. False with the reason, the old file untouched; false without a
// reason when `proceed`, asked once the picture is encoded, answers false.
bool WritePictureFile(const QImage& picture, const std::filesystem::path& path, std::string* error,
                      const std::function<bool()>& proceed = {});

}  // namespace converter
