#pragma once
// The framework's document frames: a child frame that splits its client area into up to two
// groups of panes, each a grid of views, and re-arranges them without losing the views; the
// document template that carries a default arrangement and the string id of frame titles.
//
// A layout names its views by layout cookies, one per view in creation order. Before a new
// layout is built every view is parked; each pane then takes back the first parked view with
// its cookie, or gets a new view of the active view's class. Views nobody asked for are
// destroyed at the end. A view tells its cookie when sent "ZORUWARE::WM_GET_LAYOUT_COOKIE"
// (lParam points to a u32); with capability 164 a new view is posted
// "ZORUWARE::WM_SET_LAYOUT_COOKIE" (wParam the cookie) after its initial update.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/document.h"
#include "platform/ui/mdi.h"
#include "platform/ui/splitter.h"

namespace framework {

class CZFMultiDocTemplate;

class CZFSplitterWnd : public ui::SplitterWindow {};

// Split flag false stacks group A above group B; true puts A left of B. A group of at most one
// row and one column is a single view.
struct PaneLayout {
    bool split = false;
    std::uint32_t columnsA = 0, rowsA = 0, columnsB = 0, rowsB = 0;
    std::vector<std::uint32_t> cookies;
};

ui::MessageId GetLayoutCookieMessage();
ui::MessageId SetLayoutCookieMessage();

class CZFChildFrame : public ui::ChildFrame {
  public:
    CZFChildFrame();
    ~CZFChildFrame() override;

    // Builds the layout from the active view's class and document. False, with nothing
    // changed, for a grid without rows or columns or fewer cookies than views; false too when
    // a splitter cannot be made (the views still parked are destroyed then).
    virtual bool ApplyLayout(const PaneLayout& layout);
    bool ApplyTemplateLayout(const CZFMultiDocTemplate* docTemplate);
    static bool GetTemplateLayout(const CZFMultiDocTemplate* docTemplate, PaneLayout& out);

    // Shows the active view alone over the frame (on) or back in its pane (off).
    bool MaximizeActiveView(bool on);
    bool IsViewMaximized() const { return previousParent_ != nullptr; }

    CZFSplitterWnd& OuterSplitter() { return outer_; }
    CZFSplitterWnd& GroupASplitter() { return groupA_; }
    CZFSplitterWnd& GroupBSplitter() { return groupB_; }
    // True while a new view gets its initial update (with capability 164).
    bool CookiePending() const { return cookiePending_; }

    // "<document>[:<n>] [<kind>]": the kind is the third part of the frame's help-id string
    // (or its second); with easy titles, string 2430 outside easy mode.
    void OnUpdateFrameTitle() override;
    void RecalcLayout() override;

  protected:
    // A new view of the context's class in the pane.
    virtual ui::View* CreatePaneView(ui::Window* parent, std::uint32_t id, const ui::Rect& rect,
                                     std::uint32_t cookie);
    void OnSize(ui::Size client) override;

  private:
    struct ParkedView {
        ui::View* view;
        std::uint32_t cookie;
    };
    void ParkView(ui::View* view);
    void ParkPanes(CZFSplitterWnd& splitter);
    ui::View* ReuseOrCreateView(ui::Window* parent, std::uint32_t id, const ui::Rect& rect,
                                std::uint32_t cookie);
    // Fills the grid of the splitter row by row; false when a view cannot be made.
    bool FillGrid(CZFSplitterWnd& splitter, int rows, int columns, ui::Size area, std::size_t& next,
                  const std::vector<std::uint32_t>& cookies);
    bool BuildLayout(const PaneLayout& layout);
    void DestroyParkedViews();

    CZFSplitterWnd outer_, groupA_, groupB_;
    std::vector<ParkedView> parked_;
    ui::Window* previousParent_ = nullptr;
    bool cookiePending_ = false;
    // What the layout being built makes its views from.
    ui::Document* contextDocument_ = nullptr;
    ui::View* lastPlaced_ = nullptr;
};

class CZFMultiDocTemplate : public ui::DocTemplate {
  public:
    // frameResourceId is each new frame's help id and the string id of its title's kind.
    CZFMultiDocTemplate(std::uint32_t resourceId, ui::DocTemplateClasses classes,
                        std::uint32_t frameResourceId);

    std::uint32_t FrameResourceId() const { return frameResourceId_; }
    // The layout every new frame of the template may take; cleared with an empty cookie list.
    void SetDefaultLayout(const PaneLayout& layout);
    bool GetDefaultLayout(PaneLayout& out) const;

    // Restores a maximised active frame first; a new frame is maximised when it is the first.
    ui::ChildFrame* CreateNewFrame(ui::Document& document, ui::ChildFrame* other) override;
    // The template's menu is registered with the toolbar manager under the template's id, so
    // that its items have their keys and take the add-on entries.
    void LoadTemplate() override;

  private:
    std::uint32_t frameResourceId_;
    bool hasDefaultLayout_ = false;
    PaneLayout default_;
};

}  // namespace framework
