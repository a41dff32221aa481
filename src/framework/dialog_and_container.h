#pragma once
// CZFDialogAndContainer: a dialog with a container of page dialogs of its own, which fills the
// client area less the margins. The derived dialog makes its pages in CreatePages, once the
// container exists, and places its other items itself (LayoutItems) whenever the size changes.

#include "framework/dialog_container.h"
#include "framework/dialog_impl.h"

namespace framework {

class CZFDialogAndContainer : public CZFDialogImpl {
  public:
    struct Margins {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    CZFDialogAndContainer(std::uint32_t templateId, ui::Window* parent);
    ~CZFDialogAndContainer() override;

    CZFDialogContainer& Container() { return container_; }
    // The room left around the container; it is laid out again at once.
    void SetContainerRect(Margins margins);
    const Margins& ContainerMargins() const { return margins_; }

  protected:
    bool OnInitDialog() override;
    void OnSize(ui::Size client) override;
    bool PlacesControlsItself() const override { return true; }
    // The pages, as children of the container, added as its bands.
    virtual void CreatePages() {}
    // The dialog's own items beside the container.
    virtual void LayoutItems(ui::Size client) { (void)client; }

  private:
    void PlaceContainer(ui::Size client);

    CZFDialogContainer container_;
    Margins margins_;
};

}  // namespace framework
