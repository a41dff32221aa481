#include "platform/ui/mdi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <algorithm>
#include <functional>

#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_widget.h"
#include "resources/ids.h"

namespace ui {

namespace {

// Files dropped on the main frame are opened through the application.
class DropFilter : public QObject {
  public:
    DropFilter(MdiFrame* frame, QWidget* parent) : QObject(parent), frame_(frame) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragEnter) {
            auto* e = static_cast<QDragEnterEvent*>(event);
            if (e->mimeData()->hasUrls()) {
                e->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            std::vector<std::filesystem::path> files;
            for (const QUrl& url : e->mimeData()->urls()) {
                if (url.isLocalFile()) {
                    files.emplace_back(url.toLocalFile().toStdString());
                }
            }
            e->acceptProposedAction();
            frame_->OnDropFiles(files);
            return true;
        }
        return false;
    }

  private:
    MdiFrame* frame_;
};

// A child frame's window in the MDI area. Its close box (on its title bar, or beside the menu
// bar while maximised) asks the frame to close once the click is over: the close deletes this
// window and that button.
class ChildSubWindow : public QMdiSubWindow {
  public:
    explicit ChildSubWindow(std::function<void()> close) : close_(std::move(close)) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        close_();
    }

  private:
    std::function<void()> close_;
};

}  // namespace

MdiFrame::MdiFrame() {
    Commands().On(res::cmd::WindowCascade, [this] {
        area_->cascadeSubWindows();
        // The windows step down from the top left at two thirds of the area each, so that every
        // title bar shows and every view keeps a useful size.
        const QSize size = area_->viewport()->size() * 2 / 3;
        for (QMdiSubWindow* sub : area_->subWindowList()) {
            if (sub->isVisible() && !sub->isMinimized()) {
                sub->resize(size.expandedTo(sub->minimumSizeHint()));
            }
        }
    });
    Commands().On(res::cmd::WindowTileHorizontal, [this] { area_->tileSubWindows(); });
    Commands().On(res::cmd::WindowTileVertical, [this] { area_->tileSubWindows(); });
    Commands().On(res::cmd::WindowArrange, [this] { area_->tileSubWindows(); });
    // The Window menu lists the open frames, the active one checked; choosing one activates it.
    Commands().OnRange(res::cmd::WindowChildFirst, res::cmd::WindowChildLast, [this](CommandId id) {
        const std::vector<ChildFrame*> frames = ChildFrames();
        const auto index = static_cast<std::size_t>(id - res::cmd::WindowChildFirst);
        if (index < frames.size()) {
            ActivateChild(*frames[index]);
        }
    });
    Commands().OnUpdateRange(
        res::cmd::WindowChildFirst, res::cmd::WindowChildLast, [this](CommandUI& ui) {
            if (ui.menu != nullptr && ui.id == res::cmd::WindowChildFirst) {
                ListChildFrames(*ui.menu, ui.index);
            }
            const std::vector<ChildFrame*> frames = ChildFrames();
            const auto index = static_cast<std::size_t>(ui.id - res::cmd::WindowChildFirst);
            ui.SetCheck(index < frames.size() && frames[index] == active_ ? 1 : 0);
        });
    Commands().On(res::cmd::WindowNew, [this] {
        ChildFrame* child = ActiveChild();
        Document* doc = child != nullptr ? child->GetActiveDocument() : nullptr;
        if (doc != nullptr && doc->Template() != nullptr) {
            if (ChildFrame* frame = doc->Template()->CreateNewFrame(*doc, child)) {
                doc->Template()->InitialUpdateFrame(*frame, *doc);
            }
        }
    });
}

MdiFrame::~MdiFrame() {
    Destroy();
}

bool MdiFrame::OnCreate() {
    if (!FrameWindow::OnCreate()) {
        return false;
    }
    area_ = new QMdiArea(widget());
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetClientWidget(area_);
    QObject::connect(area_, &QMdiArea::subWindowActivated, area_,
                     [this](QMdiSubWindow* sub) { OnChildActivated(sub); });
    return true;
}

void MdiFrame::OnDestroy() {
    active_ = nullptr;
    if (Application* app = Application::Current(); app != nullptr && app->MainWindow() == this) {
        app->CloseAllDocuments();
    }
    FrameWindow::OnDestroy();
    area_ = nullptr;
}

void MdiFrame::OnClose() {
    Application* app = Application::Current();
    if (app != nullptr && !app->SaveAllModified()) {
        return;
    }
    if (app != nullptr) {
        app->CloseAllDocuments();
    }
    Destroy();
}

void MdiFrame::DragAcceptFiles(bool accept) {
    if (widget() == nullptr) {
        return;
    }
    widget()->setAcceptDrops(accept);
    static const char* kName = "zenorDropFilter";
    if (accept && widget()->findChild<QObject*>(kName) == nullptr) {
        auto* filter = new DropFilter(this, widget());
        filter->setObjectName(kName);
        widget()->installEventFilter(filter);
    }
}

void MdiFrame::OnDropFiles(const std::vector<std::filesystem::path>& files) {
    BringToTop();
    if (widget() != nullptr) {
        widget()->activateWindow();
    }
    if (Application* app = Application::Current()) {
        for (const auto& file : files) {
            app->OpenDocumentFile(file);
        }
    }
}

ChildFrame* MdiFrame::ActiveChild() const {
    return active_;
}

std::vector<ChildFrame*> MdiFrame::ChildFrames() const {
    std::vector<ChildFrame*> out;
    for (Window* w : Window::Children()) {
        if (auto* c = dynamic_cast<ChildFrame*>(w)) {
            out.push_back(c);
        }
    }
    return out;
}

View* MdiFrame::GetActiveView() const {
    return active_ != nullptr ? active_->GetActiveView() : nullptr;
}

void MdiFrame::ActivateChild(ChildFrame& child) {
    if (area_ != nullptr && child.SubWindow() != nullptr) {
        child.SubWindow()->show();
        area_->setActiveSubWindow(child.SubWindow());
    }
    // Without a shown main window Qt activates nothing; the frame still counts as active.
    if (active_ != &child) {
        OnChildActivated(child.SubWindow());
    }
}

void MdiFrame::ListChildFrames(Menu& menu, int index) const {
    const auto isEntry = [](const MenuItem& item) {
        return item.kind == MenuItem::Kind::Command && item.id >= res::cmd::WindowChildFirst &&
               item.id <= res::cmd::WindowChildLast;
    };
    while (index < menu.Count() && isEntry(menu.Item(index))) {
        menu.Remove(index);
    }
    const std::vector<ChildFrame*> frames = ChildFrames();
    const std::size_t shown = std::min<std::size_t>(
        frames.size(), res::cmd::WindowChildLast - res::cmd::WindowChildFirst + 1);
    for (std::size_t i = 0; i < shown; ++i) {
        // A '&' of the title is shown as it stands, not taken as the entry's key.
        QString title = QString::fromStdString(frames[i]->Text());
        title.replace('&', "&&");
        const std::string text = "&" + std::to_string(i + 1) + " " + title.toStdString();
        menu.Insert(
            index + static_cast<int>(i),
            MenuItem::Command(res::cmd::WindowChildFirst + static_cast<CommandId>(i), text));
    }
}

void MdiFrame::SetDefaultMenu(std::shared_ptr<Menu> menu) {
    defaultMenu_ = std::move(menu);
    ShowMenuOf(active_);
}

// The active frame's template menu stands in for the default menu while the frame is active.
void MdiFrame::ShowMenuOf(ChildFrame* child) {
    Document* doc = child != nullptr ? child->GetActiveDocument() : nullptr;
    std::shared_ptr<Menu> menu =
        doc != nullptr && doc->Template() != nullptr ? doc->Template()->SharedMenu() : nullptr;
    if (!menu) {
        menu = defaultMenu_;
    }
    if (menu != GetMenu()) {
        SetMenu(menu);
    }
}

void MdiFrame::OnChildActivated(QMdiSubWindow* sub) {
    ChildFrame* next = nullptr;
    for (ChildFrame* c : ChildFrames()) {
        if (c->SubWindow() == sub && sub != nullptr) {
            next = c;
        }
    }
    // A frame still being built (it has no view yet) becomes active once it is complete.
    if (next == nullptr || next == active_ || next->GetActiveView() == nullptr) {
        return;
    }
    View* before = active_ != nullptr ? active_->GetActiveView() : nullptr;
    View* after = next->GetActiveView();
    active_ = next;
    ShowMenuOf(next);
    OnUpdateFrameTitle();
    if (before != nullptr && before != after) {
        before->OnActivateView(false, after, before);
    }
    if (after != nullptr) {
        after->OnActivateView(true, after, before);
    }
}

void MdiFrame::AppendRoute(std::vector<CommandTarget*>& route) {
    if (active_ != nullptr) {
        active_->AppendRoute(route);
    }
    route.push_back(this);
    if (Application* app = Application::Current()) {
        route.push_back(app);
    }
}

// ---------------------------------------------------------------------------------------------

ChildFrame::ChildFrame() = default;

ChildFrame::~ChildFrame() {
    autoDelete_ = false;  // being deleted already
    Destroy();
}

bool ChildFrame::CreateChild(MdiFrame& main, const Rect& rect, std::string_view title) {
    main_ = &main;
    if (!Create(&main, rect, 0, kStyleChild | kStyleVisible, title)) {
        main_ = nullptr;
        return false;
    }
    sub_->resize(rect.Width(), rect.Height());
    sub_->show();
    return true;
}

QWidget* ChildFrame::CreateWidget(QWidget*) {
    if (main_ == nullptr || main_->MdiArea() == nullptr) {
        return nullptr;
    }
    sub_ = new ChildSubWindow([this] { CloseLater(*this); });
    auto* inner = new WindowWidget(this, nullptr);
    sub_->setWidget(inner);
    sub_->setAttribute(Qt::WA_DeleteOnClose, false);
    sub_->setWindowIcon(QApplication::windowIcon());
    main_->MdiArea()->addSubWindow(sub_);
    return inner;
}

Document* ChildFrame::GetActiveDocument() const {
    View* v = GetActiveView();
    return v != nullptr ? v->GetDocument() : nullptr;
}

void ChildFrame::OnUpdateFrameTitle() {
    Document* doc = GetActiveDocument();
    std::string title = doc != nullptr ? doc->Title() : Text();
    if (windowNumber_ > 0) {
        title += ":" + std::to_string(windowNumber_);
    }
    SetText(title);
    if (sub_) {
        sub_->setWindowTitle(QString::fromStdString(title));
    }
}

bool ChildFrame::IsMaximized() const {
    return sub_ && sub_->isMaximized();
}

void ChildFrame::Maximize(bool on) {
    if (sub_) {
        on ? sub_->showMaximized() : sub_->showNormal();
    }
}

void ChildFrame::AppendRoute(std::vector<CommandTarget*>& route) {
    if (View* view = GetActiveView()) {
        view->AppendRoute(route);
    }
    route.push_back(this);
}

void ChildFrame::OnClose() {
    Document* doc = GetActiveDocument();
    if (doc != nullptr && !doc->CanCloseFrame(*this)) {
        return;
    }
    Destroy();
}

void ChildFrame::PostNcDestroy() {
    // The frame that comes to the front in place of a maximised one is maximised too.
    const bool wasMaximized = IsMaximized();
    MdiFrame* main = main_;
    if (main_ != nullptr && main_->active_ == this) {
        main_->active_ = nullptr;
        if (main_->Exists()) {
            main_->ShowMenuOf(nullptr);
            main_->OnUpdateFrameTitle();
        }
    }
    if (sub_) {
        sub_->setWidget(nullptr);
        delete sub_.data();
    }
    if (wasMaximized && main != nullptr && main->Exists() && main->MdiArea() != nullptr) {
        if (QMdiSubWindow* next = main->MdiArea()->activeSubWindow()) {
            next->showMaximized();
        }
    }
    if (autoDelete_) {
        delete this;
    }
}

}  // namespace ui
