#include "framework/child_frame.h"

#include <QWidget>
#include <algorithm>

#include "framework/app.h"
#include "framework/string_parts.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr std::uint32_t kCapabilityLayoutCookies = 164;
constexpr std::uint32_t kStrExpertModeKind = 2430;

void InitialUpdateTree(ui::Window& window) {
    if (auto* view = dynamic_cast<ui::View*>(&window)) {
        view->OnInitialUpdate();
    }
    const std::vector<ui::Window*> children = window.Children();
    for (ui::Window* child : children) {
        InitialUpdateTree(*child);
    }
}

bool AtMostOne(std::uint32_t rows, std::uint32_t columns) {
    return rows <= 1 && columns <= 1;
}

// How many views the layout makes; nullopt for a layout that cannot be built.
std::optional<std::size_t> ViewCount(const PaneLayout& l) {
    const std::size_t n = l.cookies.size();
    const bool noCounts = l.rowsA == 0 && l.columnsA == 0 && l.rowsB == 0 && l.columnsB == 0;
    if (n == 0 && noCounts) {
        return 0;
    }
    if (n == 2 && AtMostOne(l.rowsA, l.columnsA) && AtMostOne(l.rowsB, l.columnsB)) {
        return 2;
    }
    if (l.rowsA == 0 || l.columnsA == 0 || l.rowsA > ui::SplitterWindow::kMaxRowsOrColumns ||
        l.columnsA > ui::SplitterWindow::kMaxRowsOrColumns) {
        return std::nullopt;
    }
    std::size_t count = std::size_t{l.rowsA} * l.columnsA;
    if (l.rowsB != 0 || l.columnsB != 0) {
        if (l.rowsB == 0 || l.columnsB == 0 || l.rowsB > ui::SplitterWindow::kMaxRowsOrColumns ||
            l.columnsB > ui::SplitterWindow::kMaxRowsOrColumns) {
            return std::nullopt;
        }
        count += std::size_t{l.rowsB} * l.columnsB;
    }
    if (n < count) {
        return std::nullopt;
    }
    return count;
}

}  // namespace

ui::MessageId GetLayoutCookieMessage() {
    return ui::RegisterMessage("ZORUWARE::WM_GET_LAYOUT_COOKIE");
}

ui::MessageId SetLayoutCookieMessage() {
    return ui::RegisterMessage("ZORUWARE::WM_SET_LAYOUT_COOKIE");
}

CZFChildFrame::CZFChildFrame() = default;

CZFChildFrame::~CZFChildFrame() {
    Destroy();
}

// ---------------------------------------------------------------------------------------------
// Views

ui::View* CZFChildFrame::CreatePaneView(ui::Window* parent, std::uint32_t id, const ui::Rect& rect,
                                        std::uint32_t cookie) {
    ui::Document* document = contextDocument_;
    if (document == nullptr || document->Template() == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ui::View> view = document->Template()->CreateView();
    if (!view) {
        return nullptr;
    }
    document->AddView(*view);
    if (!view->Create(parent, rect, id, ui::kStyleChild | ui::kStyleVisible)) {
        return nullptr;  // the view leaves its document as it goes
    }
    view->SetAutoDelete(true);
    ui::View* made = view.release();
    const bool cookies = ZFIsFeatureAvailable(kCapabilityLayoutCookies);
    cookiePending_ = cookies;
    InitialUpdateTree(*made);
    if (cookies) {
        cookiePending_ = false;
        made->Post(SetLayoutCookieMessage(), cookie, 0);
    }
    return made;
}

void CZFChildFrame::ParkView(ui::View* view) {
    view->Hide();
    view->SetParent(MainFrame());
    std::uint32_t cookie = 0;
    view->Send(GetLayoutCookieMessage(), 0, reinterpret_cast<ui::LParam>(&cookie));
    parked_.push_back({view, cookie});
}

void CZFChildFrame::ParkPanes(CZFSplitterWnd& splitter) {
    if (!splitter.Exists()) {
        return;
    }
    for (int r = 0; r < splitter.Rows(); ++r) {
        for (int c = 0; c < splitter.Columns(); ++c) {
            if (auto* view = dynamic_cast<ui::View*>(splitter.GetPane(r, c))) {
                ParkView(view);
            }
        }
    }
    splitter.Destroy();
}

ui::View* CZFChildFrame::ReuseOrCreateView(ui::Window* parent, std::uint32_t id,
                                           const ui::Rect& rect, std::uint32_t cookie) {
    auto it = std::find_if(parked_.begin(), parked_.end(),
                           [&](const ParkedView& p) { return p.cookie == cookie; });
    ui::View* view = nullptr;
    if (it != parked_.end()) {
        view = it->view;
        parked_.erase(it);
        view->SetId(id);
        view->SetParent(parent);
        view->Move(rect);
        view->Show();
    } else {
        view = CreatePaneView(parent, id, rect, cookie);
    }
    if (view != nullptr) {
        lastPlaced_ = view;
    }
    return view;
}

void CZFChildFrame::DestroyParkedViews() {
    std::vector<ParkedView> gone;
    gone.swap(parked_);
    for (const ParkedView& p : gone) {
        if (GetActiveView() == p.view) {
            SetActiveView(lastPlaced_);
        }
        p.view->Destroy();  // views made by templates delete themselves
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

bool CZFChildFrame::FillGrid(CZFSplitterWnd& splitter, int rows, int columns, ui::Size area,
                             std::size_t& next, const std::vector<std::uint32_t>& cookies) {
    const ui::Size cell{area.width / columns, area.height / rows};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const ui::Rect rect{0, 0, cell.width, cell.height};
            if (ReuseOrCreateView(&splitter, ui::SplitterWindow::IdFromRowCol(r, c), rect,
                                  cookies[next++]) == nullptr) {
                return false;
            }
            splitter.SetRowInfo(r, cell.height, 0);
            splitter.SetColumnInfo(c, cell.width, 0);
        }
    }
    return true;
}

bool CZFChildFrame::ApplyLayout(const PaneLayout& layout) {
    ui::View* active = GetActiveView();
    if (!ViewCount(layout) || active == nullptr || active->GetDocument() == nullptr) {
        return false;
    }
    contextDocument_ = active->GetDocument();
    lastPlaced_ = nullptr;
    if (IsViewMaximized()) {
        MaximizeActiveView(false);
    }
    if (!outer_.Exists()) {
        ParkView(active);
    }
    ParkPanes(groupA_);
    ParkPanes(groupB_);
    ParkPanes(outer_);
    const bool built = BuildLayout(layout);
    if (built) {
        // The frame places the outer splitter, which places the group splitters.
        RecalcLayout();
        for (CZFSplitterWnd* s : {&outer_, &groupA_, &groupB_}) {
            if (s->Exists()) {
                s->RecalcLayout();
            }
        }
    }
    DestroyParkedViews();
    contextDocument_ = nullptr;
    return built;
}

bool CZFChildFrame::BuildLayout(const PaneLayout& l) {
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    const std::vector<std::uint32_t>& cookies = l.cookies;
    std::size_t next = 0;
    if (cookies.empty()) {
        // One view: the previously active one, else the first parked one.
        ui::View* view = GetActiveView();
        auto it = std::find_if(parked_.begin(), parked_.end(),
                               [&](const ParkedView& p) { return p.view == view; });
        if (it == parked_.end()) {
            it = parked_.begin();
        }
        if (it == parked_.end()) {
            return false;
        }
        view = it->view;
        parked_.erase(it);
        view->SetParent(this);
        view->SetId(ui::kIdPaneFirst);
        view->Move(client);
        view->Show();
        lastPlaced_ = view;
        SetActiveView(view);
        return true;
    }
    const bool twoHalves = !(l.rowsB == 0 && l.columnsB == 0) ||
                           (cookies.size() == 2 && AtMostOne(l.rowsA, l.columnsA));
    if (!twoHalves) {
        if (!outer_.CreateStatic(this, static_cast<int>(l.rowsA), static_cast<int>(l.columnsA))) {
            return false;
        }
        return FillGrid(outer_, static_cast<int>(l.rowsA), static_cast<int>(l.columnsA), {w, h},
                        next, cookies);
    }
    // Two halves: A on top or left, B below or right.
    const int rows = l.split ? 1 : 2;
    const int columns = l.split ? 2 : 1;
    if (!outer_.CreateStatic(this, rows, columns)) {
        return false;
    }
    const ui::Size half = l.split ? ui::Size{w / 2, h} : ui::Size{w, h / 2};
    struct Group {
        CZFSplitterWnd& splitter;
        std::uint32_t rows, columns;
        int paneRow, paneColumn;
    };
    const Group groups[] = {
        {groupA_, l.rowsA, l.columnsA, 0, 0},
        {groupB_, l.rowsB, l.columnsB, l.split ? 0 : 1, l.split ? 1 : 0},
    };
    for (const Group& g : groups) {
        const std::uint32_t paneId = ui::SplitterWindow::IdFromRowCol(g.paneRow, g.paneColumn);
        outer_.SetRowInfo(g.paneRow, half.height, 0);
        outer_.SetColumnInfo(g.paneColumn, half.width, 0);
        if (AtMostOne(g.rows, g.columns)) {
            if (ReuseOrCreateView(&outer_, paneId, {0, 0, half.width, half.height},
                                  cookies[next++]) == nullptr) {
                return false;
            }
            continue;
        }
        if (!g.splitter.CreateStatic(&outer_, static_cast<int>(g.rows), static_cast<int>(g.columns),
                                     paneId)) {
            return false;
        }
        if (!FillGrid(g.splitter, static_cast<int>(g.rows), static_cast<int>(g.columns), half, next,
                      cookies)) {
            return false;
        }
    }
    return true;
}

bool CZFChildFrame::GetTemplateLayout(const CZFMultiDocTemplate* docTemplate, PaneLayout& out) {
    return docTemplate != nullptr && docTemplate->GetDefaultLayout(out);
}

bool CZFChildFrame::ApplyTemplateLayout(const CZFMultiDocTemplate* docTemplate) {
    PaneLayout layout;
    return GetTemplateLayout(docTemplate, layout) && ApplyLayout(layout);
}

bool CZFChildFrame::MaximizeActiveView(bool on) {
    CZFSplitterWnd* const splitters[] = {&groupA_, &groupB_, &outer_};
    for (CZFSplitterWnd* s : splitters) {
        if (!s->Exists()) {
            continue;
        }
        for (int r = 0; r < s->Rows(); ++r) {
            for (int c = 0; c < s->Columns(); ++c) {
                if (ui::Window* pane = s->GetPane(r, c)) {
                    pane->Show(!on);
                }
            }
        }
    }
    for (CZFSplitterWnd* s : splitters) {
        if (s->Exists()) {
            s->Show(!on);
        }
    }
    ui::View* view = GetActiveView();
    if (on && view != nullptr && previousParent_ == nullptr) {
        previousParent_ = view->Parent();
        view->SetParent(this);
        view->Move(ClientRect());
        view->Show();
    } else if (!on && view != nullptr && previousParent_ != nullptr) {
        view->SetParent(previousParent_);
        view->Show();
        previousParent_ = nullptr;
        for (CZFSplitterWnd* s : splitters) {
            if (s->Exists()) {
                s->RecalcLayout();
            }
        }
    }
    return true;
}

void CZFChildFrame::RecalcLayout() {
    if (!IsViewMaximized()) {
        ui::ChildFrame::RecalcLayout();
    }
}

void CZFChildFrame::OnSize(ui::Size client) {
    if (IsViewMaximized()) {
        if (ui::View* view = GetActiveView()) {
            view->Move({0, 0, client.width, client.height});
        }
        return;
    }
    ui::ChildFrame::OnSize(client);
}

// ---------------------------------------------------------------------------------------------
// Title

void CZFChildFrame::OnUpdateFrameTitle() {
    const bool easyTitles = ZFIsFeatureAvailableCached231() && ZFAppHasBehaviourCached84();
    ui::Document* document = GetActiveDocument();
    const std::string base = document != nullptr ? document->Title() : Text();
    std::string kind;
    if (easyTitles) {
        CZFWinAppImpl* app = ZFGetApp();
        if (app != nullptr && !app->GetEasyMode()) {
            kind = ui::LoadString(kStrExpertModeKind);
        }
    } else {
        const std::string parts = ui::LoadString(HelpId());
        kind = TextPart(parts, 2);
        if (kind.empty()) {
            kind = TextPart(parts, 1);
        }
    }
    const int n = WindowNumber();
    std::string suffix;
    if (kind.empty()) {
        suffix = n > 0 ? ":" + std::to_string(n) : "";
    } else {
        suffix = n < 1 ? " [" + kind + "]" : ":" + std::to_string(n) + " [" + kind + "]";
    }
    const std::string title = base + suffix;
    SetText(title);
    if (SubWindow() != nullptr) {
        SubWindow()->setWindowTitle(QString::fromStdString(title));
    }
}

// ---------------------------------------------------------------------------------------------
// Template

CZFMultiDocTemplate::CZFMultiDocTemplate(std::uint32_t resourceId, ui::DocTemplateClasses classes,
                                         std::uint32_t frameResourceId)
    : ui::DocTemplate(resourceId, std::move(classes)), frameResourceId_(frameResourceId) {}

void CZFMultiDocTemplate::SetDefaultLayout(const PaneLayout& layout) {
    default_ = layout;
    hasDefaultLayout_ = !layout.cookies.empty();
}

bool CZFMultiDocTemplate::GetDefaultLayout(PaneLayout& out) const {
    if (!hasDefaultLayout_ || default_.cookies.empty()) {
        return false;
    }
    out = default_;
    return true;
}

void CZFMultiDocTemplate::LoadTemplate() {
    ui::DocTemplate::LoadTemplate();
    if (const std::shared_ptr<ui::Menu> menu = SharedMenu()) {
        ZFGetToolBarManager().RegisterMenu(ResourceId(), menu);
    }
}

ui::ChildFrame* CZFMultiDocTemplate::CreateNewFrame(ui::Document& document, ui::ChildFrame* other) {
    ui::Application* app = ui::Application::Current();
    auto* main = app != nullptr ? dynamic_cast<ui::MdiFrame*>(app->MainWindow()) : nullptr;
    const bool first = main == nullptr || main->ActiveChild() == nullptr;
    if (main != nullptr && main->ActiveChild() != nullptr && main->ActiveChild()->IsMaximized()) {
        main->ActiveChild()->Maximize(false);
        main->Update();
    }
    ui::ChildFrame* frame = ui::DocTemplate::CreateNewFrame(document, other);
    if (frame == nullptr) {
        return nullptr;
    }
    frame->SetHelpId(frameResourceId_);
    if (first && dynamic_cast<CZFChildFrame*>(frame) != nullptr) {
        frame->Maximize(true);
    }
    return frame;
}

}  // namespace framework
