#pragma once
// A set of toolbars of one owner window (a list frame, say) of which exactly one shows at a
// time. Each bar is made from its "ZFTOOLBAR" description the first time it is asked for; an id
// without a description gives no bar, and is not tried again. The bars are vertical strips
// (items top to bottom) whose commands go to the main window.

#include <cstdint>
#include <functional>
#include <map>

#include "framework/toolbar_with_target.h"

namespace framework {

// The bar of a toolbar collection. It is made with new and deletes itself once its window is
// gone, so no owner deletes it.
class CZFToolBarEx final : public CZFToolbarWithCMDTarget {
  public:
    using CZFToolbarWithCMDTarget::CZFToolbarWithCMDTarget;
    // The update pass over the bar's buttons through CZPFToolCmdUI, then the observer step.
    void UpdateButtonsEx(ui::CommandTarget& target, bool disableIfNoHandler);

  protected:
    void PostNcDestroy() override;
};

// The state a handler reports for a button of a CZFToolBarEx, turned into the button's style:
// enabling clears ZFTBS_DISABLED (disabling also clears ZFTBS_PRESSED and sets it), a check
// replaces ZFTBS_CHECKED and ZFTBS_INDETERMINATE and always makes the button a check-group
// member. Texts are not taken.
class CZPFToolCmdUI {
  public:
    CZPFToolCmdUI(CZFToolbar& bar, int index) : bar_(bar), index_(index) {}
    void Apply(const ui::CommandUI& item);
    static std::uint32_t Style(std::uint32_t style, const ui::CommandUI& item);

  private:
    CZFToolbar& bar_;
    int index_;
};

class CZFToolbarCollection {
  public:
    // recalcLayout lays the owner out again when the shown bar changes; without one a frame
    // owner recalculates its layout.
    explicit CZFToolbarCollection(ui::Window& owner, std::function<void()> recalcLayout = {});
    ~CZFToolbarCollection();
    CZFToolbarCollection(const CZFToolbarCollection&) = delete;
    CZFToolbarCollection& operator=(const CZFToolbarCollection&) = delete;

    // Adds an entry for a non-zero id not yet known; its bar is made when first asked for.
    void AddBar(std::uint32_t id);
    // Shows the bar of the id (or the default bar for id 0 or an id without a bar) and hides
    // the one shown before; the same id and variant again change nothing.
    void SelectBar(std::uint32_t id, std::uint32_t unused, std::uint8_t variant);
    // The bar shown while no other is; shown at once when no bar is current.
    void SetDefaultBar(std::uint32_t id);
    std::uint32_t GetCurrentId() const;
    CZFToolBarEx* GetCurrentBar() const;
    // The entry's bar, made on the first request for the id; null when it has no description
    // or could not be made.
    CZFToolBarEx* GetBar(std::uint32_t id, std::uint8_t variant = 0);
    static void ShowBar(CZFToolBarEx* bar, bool show);
    // True whenever there is a bar.
    static bool IsBarShown(const CZFToolBarEx* bar) { return bar != nullptr; }
    // Shown in its owner, whether or not the owner shows.
    static bool IsShownInOwner(const CZFToolBarEx* bar);

  private:
    struct Entry {
        std::uint32_t id = 0;
        bool tried = false;
        ui::WindowRef bar;  // the bar deletes itself with its window
    };
    CZFToolBarEx* MakeBar(std::uint32_t id);
    static CZFToolBarEx* BarOf(const Entry& entry);
    void RecalcOwnerLayout();

    ui::Window& owner_;
    std::function<void()> recalcLayout_;
    std::map<std::uint32_t, Entry> bars_;
    std::int64_t currentId_ = -1;
    std::uint32_t defaultId_ = 0;
    std::uint8_t currentVariant_ = 0;
    ui::WindowRef current_;
};

}  // namespace framework
