#pragma once
// The small dialogs of the database UI: the list of databases that were not found (with a
// Retry button), and the name and picture of a database folder.

#include <QImage>
#include <string>
#include <vector>

#include "framework/dialog_impl.h"

namespace dbui {

inline constexpr std::uint32_t kTemplateMissingDatabases = 4008;
inline constexpr std::uint32_t kIdMissingList = 4005;
inline constexpr std::uint32_t kTemplateFolderProperties = 4010;
inline constexpr std::uint32_t kIdFolderName = 2180;
inline constexpr std::uint32_t kIdFolderPreview = 4011;
inline constexpr std::uint32_t kIdChooseFolderImage = 4012;

class CMissingDBsDlg final : public ui::Dialog {
  public:
    CMissingDBsDlg(ui::Window* parent, std::vector<std::string> texts);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;

  private:
    std::vector<std::string> texts_;
};

// OK is enabled only while there is a name and a picture.
class CDBNewFolderPropsDlg final : public framework::CZFDialogImpl {
  public:
    CDBNewFolderPropsDlg(ui::Window* parent, std::string name, QImage image);

    const std::string& Name() const { return name_; }
    // A null image when the dialog holds none.
    const QImage& Image() const { return image_; }
    // Takes the picture of a file; a file that does not load leaves no picture.
    bool ChooseImageFile(const std::string& file);

  protected:
    void CreateControls() override;
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnControlChanged(std::uint32_t id) override;

  private:
    void ShowImage();
    void UpdateOkButton();

    std::string name_;
    QImage image_;
    framework::CZFImageViewer* preview_ = nullptr;
};

// What ZDBUIEditFolderProps is asked to do.
enum FolderPropsCommand : int {
    kEditFolder = 2,
    kEditFolderFromOpenDialog = 3,
    kNewFolder = 5,
    kEditFolderOther = 6,
};

// Runs the folder dialog: editing starts with the given name and picture, a new folder with
// none. Name and picture are written back in either case; the answer is the dialog's (OK or
// Cancel), or 0 for a command that is none of those above.
int ZDBUIEditFolderProps(ui::Window* parent, int command, std::string& name, QImage& image);

}  // namespace dbui
