#pragma once
// The converter's main frame: the menu of the program, a status bar, the tool bar (its view
// tools' buttons, and the brightness field with its slider), the side panel at the right edge,
// the conversion commands, and a player control without a window through which the player
// shares the application's engine.

#include <memory>
#include <optional>

#include "converter/application/material_save_options_dialog.h"
#include "converter/application/side_panel.h"
#include "engine_client/handles.h"
#include "framework/controls.h"
#include "framework/main_frame.h"
#include "framework/toolbar.h"
#include "platform/ui/status_bar.h"

namespace hierarchy {
class CHierarchy;
}
namespace matselector {
class Ck4vMatHierarchyViewer;
}

namespace converter {

class CMaterialLibraryPane;
class CPlayerControl;
class Ck4vConvMainFrame;

// The brightness field of the tool bar: a number edit that hands each new value to the active
// view.
class CTBBrightnessEdit : public framework::CZFDoubleEdit {
  public:
    CTBBrightnessEdit(Ck4vConvMainFrame& frame, double& brightness);
    // Takes the typed value and gives it to the active view.
    bool UpdateValue() override;
    // Gives the stored value to the active view.
    void ApplyToView();

  private:
    Ck4vConvMainFrame& frame_;
};

class Ck4vConvMainFrame : public framework::CZFMainFrame {
  public:
    Ck4vConvMainFrame();
    ~Ck4vConvMainFrame() override;

    // Creates the frame with the menu and keys of the resource id.
    bool LoadFrame(std::uint32_t resourceId);

    CNoContainer& SidePanel() { return container_; }
    // The material library of the side panel and the hierarchy it shows; null without an
    // active material database.
    matselector::Ck4vMatHierarchyViewer* GetMaterialViewer() const;
    hierarchy::CHierarchy* GetMaterialHierarchy() const;
    // The windowless player instance; null when the engine would not attach.
    CPlayerControl* PlayerObject() const { return playerObject_.get(); }
    void SetPlayerMissingFlag() { playerMissingFlag_ = true; }
    bool GetPlayerMissingFlag() const { return playerMissingFlag_; }
    // The title: the program's name, and the active document's name after it.
    void OnUpdateFrameTitle() override;

    // The tool bar (id 5705); its buttons show the view tools.
    framework::CZFToolbar& ToolBar() { return toolBar_; }
    // Checks the command's button when the bar has one.
    void CheckToolButton(std::uint32_t command);
    CTBBrightnessEdit* BrightnessEdit() const { return brightnessEdit_.get(); }
    double Brightness() const { return brightness_; }
    // Shows a view's brightness in the field.
    void ShowBrightness(double value);
    // The brightness field and slider work on the active scene: with a brightness they show it
    // and take input, without one (no scene is active) they are greyed.
    void UpdateBrightnessControls(std::optional<double> activeBrightness);

    // The conversions of the main frame's menu; the views run the same ones.
    // The texture search folders, edited on a copy; the settings take a changed list.
    void OnTexturePaths();
    // Edits how a scene's materials are saved into the library.
    void OnMaterialSaveOptions();
    MaterialSaveOptions& GetMaterialSaveOptions() { return materialSaveOptions_; }
    // New materials for the library: a plain grey one, a copy of a library material, or the
    // material on the clipboard, each edited in the material selector and saved into the
    // library when the selector is left with OK.
    void OnNewMaterial();
    void OnCopyDatabaseMaterial();
    void OnPasteMaterial();
    void ConvertSingleObjectCommand(bool beside);
    void ConvertDirectoryCommand(bool inPlace);

  protected:
    // The framework's creation calls these at their places.
    bool CreateStatusBar() override;
    bool CreateMainToolBars() override;
    void CreateDockedPanes() override;
    bool OnCreate() override;
    void OnDestroy() override;

  private:
    void CreateBrightnessControls();
    // The selector on the material; what the user accepts goes into the library.
    void EditAndSaveMaterial(zoruvis::zvhMaterialWrapper& material);
    void CreateMaterialLibrary();

    ui::StatusBar statusBar_;
    framework::CZFToolbar toolBar_;
    std::unique_ptr<CTBBrightnessEdit> brightnessEdit_;
    std::unique_ptr<ui::Window> brightnessSlider_;
    double brightness_ = 1.0;
    CNoContainer container_;
    CMaterialLibraryPane* materialLibrary_ = nullptr;  // owned by the side panel
    std::unique_ptr<CPlayerControl> playerObject_;
    bool playerMissingFlag_ = false;
    MaterialSaveOptions materialSaveOptions_;
};

}  // namespace converter
