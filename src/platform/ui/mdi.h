#pragma once
// The multiple-document frames: the main frame with its MDI area and the child frames in it.

#include <QMdiSubWindow>
#include <QPointer>
#include <filesystem>
#include <vector>

#include "platform/ui/frame_window.h"

class QMdiArea;

namespace ui {

class ChildFrame;
class Document;
class DocTemplate;

class MdiFrame : public FrameWindow {
  public:
    MdiFrame();
    ~MdiFrame() override;

    QMdiArea* MdiArea() const { return area_; }
    ChildFrame* ActiveChild() const;
    std::vector<ChildFrame*> ChildFrames() const;
    View* GetActiveView() const override;
    void ActivateChild(ChildFrame& child);
    // The frame takes files dropped on it and opens them through the application.
    void DragAcceptFiles(bool accept = true);
    // Files dropped on the frame: each is opened through the application, and the frame comes
    // to the front.
    virtual void OnDropFiles(const std::vector<std::filesystem::path>& files);

    void AppendRoute(std::vector<CommandTarget*>& route) override;

    // The menu shown while no child frame is active, or the active one's template has none.
    void SetDefaultMenu(std::shared_ptr<Menu> menu);
    std::shared_ptr<Menu> DefaultMenu() const { return defaultMenu_; }

    // Called whenever another child frame becomes active, the last one goes, or the active
    // one's document changes its title: the frame's own title follows the active document.
    virtual void OnUpdateFrameTitle() {}

  protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnClose() override;

  private:
    friend class ChildFrame;
    void ShowMenuOf(ChildFrame* child);
    // Puts one entry per child frame (up to the last window command) at the index of the
    // menu, in place of the entries there.
    void ListChildFrames(Menu& menu, int index) const;
    std::shared_ptr<Menu> defaultMenu_;
    void OnChildActivated(QMdiSubWindow* sub);
    QMdiArea* area_ = nullptr;
    ChildFrame* active_ = nullptr;
};

class ChildFrame : public FrameWindow {
  public:
    ChildFrame();
    ~ChildFrame() override;

    // Creates the frame in the main frame's MDI area.
    bool CreateChild(MdiFrame& main, const Rect& rect, std::string_view title);
    MdiFrame* MainFrame() const { return main_; }
    Document* GetActiveDocument() const;
    // The frame's number among the frames of its document (1, 2, ...); 0 when it is alone.
    int WindowNumber() const { return windowNumber_; }
    void SetWindowNumber(int n) { windowNumber_ = n; }
    // Sets the title from the document's title and the window number.
    virtual void OnUpdateFrameTitle();
    bool IsMaximized() const;
    void Maximize(bool on);

    void AppendRoute(std::vector<CommandTarget*>& route) override;
    void SetAutoDelete(bool on) { autoDelete_ = on; }
    QMdiSubWindow* SubWindow() const { return sub_; }

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnClose() override;
    void PostNcDestroy() override;

  private:
    MdiFrame* main_ = nullptr;
    QPointer<QMdiSubWindow> sub_;
    int windowNumber_ = 0;
    bool autoDelete_ = false;
};

}  // namespace ui
