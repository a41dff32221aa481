#pragma once
// The layer manager: the side panel's list of the job's image layers around the background,
// with a thumbnail, a visible switch and the file name in each row, and the selected layer's
// properties below. Selecting a layer blinks it (when there are two or more), hands it to the
// view (which drags and zooms its picture and marks its pin) and shows it in the properties.
// Its commands add, remove, move and replace layers; its own bar under the list sends them to
// it.

#include <QPointer>
#include <cstdint>
#include <memory>

#include "converter/document/layer_stack.h"
#include "converter/player/tool_mode_hold.h"
#include "converter/view/layer_props_dialog.h"
#include "framework/toolbar_with_target.h"
#include "platform/ui/window.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace converter {

class Ck4vConvChildView;

class CLayerManagerDlg : public ui::Window {
  public:
    enum : std::uint32_t {
        kCmdAdd = 1136,
        kCmdRemove = 1137,
        kCmdMoveUp = 1138,
        kCmdMoveDown = 1139,
        kCmdReplaceImage = 1156,
        kCmdEditMaterial = 3498,
    };
    static constexpr std::uint32_t kBlinkTimer = 7654;

    // The lists stay the job's; the view shows them.
    CLayerManagerDlg(Ck4vConvChildView* view, ImageLayerList& back, ImageLayerList& front);
    ~CLayerManagerDlg() override;

    const LayerStack& Stack() const { return stack_; }
    // Whether the layer is the selected one (the view's background hand-over asks).
    bool IsLayerSelected(std::size_t index, bool front) const {
        return stack_.IsLayerSelected(index, front);
    }
    // Selects the row of the code, as a click on it does.
    void SelectRow(std::int32_t code);
    // The list's rows: their codes and texts, and whether each is ticked.
    QTreeWidget* List() const { return list_; }
    CLayerPropsDlg& Properties() { return properties_; }
    framework::CZFToolbarWithCMDTarget& Bar() { return bar_; }
    const LayerBlink& Blink() const { return blink_; }
    // Hands the selected layer to the view and shows it in the properties, as they stand now
    // (after a pin, say).
    void SyncSelectedLayer();
    // The properties show the selected layer's values as they are now (after a drag in the
    // view, say).
    void ShowSelectedLayerValues();

  protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(ui::Size client) override;
    void OnShow(bool shown) override;
    void OnTimer(std::uint32_t id) override;

  private:
    void RegisterCommands();
    void Fill();
    void FillRow(std::int32_t code);
    QImage BackgroundThumbnail() const;
    void OnSelectionChanged();
    void OnItemChanged(QTreeWidgetItem* item);
    void StopBlink();
    void AddLayer();
    void ReplaceImage();
    // The material selector on the selected layer's material; its picture is renewed after.
    void EditLayerMaterial();
    // After a change of the lists: the list again, the selection handed on, the view redrawn.
    void Refresh();
    // The view, the properties, the player's mode and the bar take the selection as it is now.
    void FollowSelection();
    // After the user changed the list: the player gets the focus, as after any tool choice.
    void HandFocusToPlayer();
    // The bar's buttons follow what the selection allows.
    void UpdateBar();
    ui::Size ClientOfPlayer() const;

    Ck4vConvChildView* view_;
    LayerStack stack_;
    LayerBlink blink_;
    QPointer<QTreeWidget> list_;
    framework::CZFToolbarWithCMDTarget bar_;
    CLayerPropsDlg properties_;
    // While a back layer is chosen the player leaves the left button to the view, which drags
    // the layer's picture with it.
    ToolModeHold layerImageMode_{kToolModeLayerImage};
    bool askedForFirstLayer_ = false;
};

}  // namespace converter
