#pragma once
// The converter's main frame: the menu of the program, a status bar, the side panel at the
// right edge, the conversion commands, and a player control without a window through which
// the player shares the application's engine.

#include <memory>

#include "converter/application/side_panel.h"
#include "framework/main_frame.h"
#include "platform/ui/status_bar.h"

namespace converter {

class CPlayerControl;

class Ck4vConvMainFrame : public framework::CZFMainFrame {
  public:
    Ck4vConvMainFrame();
    ~Ck4vConvMainFrame() override;

    // Creates the frame with the menu and keys of the resource id.
    bool LoadFrame(std::uint32_t resourceId);

    CNoContainer& SidePanel() { return container_; }
    // The windowless player instance; null when the engine would not attach.
    CPlayerControl* PlayerObject() const { return playerObject_.get(); }
    void SetPlayerMissingFlag() { playerMissingFlag_ = true; }
    bool GetPlayerMissingFlag() const { return playerMissingFlag_; }
    // The title: the program's name, and the active document's name after it.
    void UpdateTitle(const std::string& documentName);

    // The conversions of the main frame's menu; the views run the same ones.
    // The texture search folders, edited on a copy; the settings take a changed list.
    void OnTexturePaths();
    void ConvertSingleObjectCommand(bool beside);
    void ConvertDirectoryCommand(bool inPlace);

  protected:
    // The framework's creation calls these at their places.
    bool CreateStatusBar() override;
    void CreateDockedPanes() override;
    void OnDestroy() override;

  private:
    ui::StatusBar statusBar_;
    CNoContainer container_;
    std::unique_ptr<CPlayerControl> playerObject_;
    bool playerMissingFlag_ = false;
};

}  // namespace converter
