#include "converter/view/statistics_dialog.h"

#include <QFontMetrics>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#include "converter/application/app.h"
#include "converter/application/conversion_progress.h"
#include "converter/application/main_frame.h"
#include "database/p3d/container_format.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

using framework::Anchor;

constexpr framework::Anchors kButtonAnchors = {Anchor::kFar, Anchor::kFar, Anchor::kFar,
                                               Anchor::kFar};
constexpr framework::Anchors kClientAnchors = {Anchor::kNear, Anchor::kNear, Anchor::kFar,
                                               Anchor::kFar};
constexpr std::uint32_t kButtonIds[] = {ui::kIdOk, ui::kIdCancel};
constexpr std::uint64_t kProgressSteps = 1000;

}  // namespace

Ck4vStatsDialog::Ck4vStatsDialog(std::string path, ui::Window* parent,
                                 const ProgressCallback& progress)
    : CZFDialogWithClient(res::dlg::ConvStatsDialog, parent), path_(std::move(path)) {
    std::optional<ui::WaitCursor> wait;
    if (!progress) {
        wait.emplace();
    }
    // The file is read in one piece: the bar is busy meanwhile.
    if (progress && !progress(0, 0)) {
        cancelled_ = true;
        return;
    }
    errno = 0;
    auto bytes = base::ReadFileBytes(path_);
    if (!bytes) {
        readError_ = base::DescribeFileError(errno != 0 ? errno : EIO);
        return;
    }
    const base::Guid accepted[] = {database::p3d::kObjectContainerType};
    database::p3d::ReadProgress steps;
    if (progress) {
        steps = [&progress](float done) {
            return progress(static_cast<std::uint64_t>(done * kProgressSteps), kProgressSteps);
        };
    }
    auto stats = database::p3d::ReadContainerStatistics(*bytes, accepted, steps);
    if (stats.cancelled) {
        cancelled_ = true;
        return;
    }
    if (!stats.headerAccepted) {
        readError_ = ui::LoadString(res::str::ConvStatsNotAContainer);
        return;
    }
    stats_ = std::move(stats);
}

Ck4vStatsDialog::~Ck4vStatsDialog() {
    if (viewer_) {
        viewer_->Close();
    }
    Destroy();
}

void Ck4vStatsDialog::AddChildren() {
    for (std::uint32_t id : kButtonIds) {
        AddChildById(id, kButtonAnchors);
    }
}

bool Ck4vStatsDialog::CreateClient(const ui::Rect& rect, ui::Window*& client,
                                   framework::Anchors& anchors) {
    if (!stats_) {
        return false;
    }
    root_ =
        hierarchy::RefPtr<Ck4vStatsHierNode>(new Ck4vStatsHierNodeRoot(StatisticsRootName(path_)));
    FillStatisticsTree(*root_, *stats_);
    auto hierarchy = hierarchy::CHierarchy::Create(new CFixedHierNodeConstr(root_.get()));
    if (!hierarchy) {
        return false;
    }
    viewer_ = std::make_unique<Ck4vStatsHierarchyViewer>(framework::CZFHierarchyViewerData(
        hierarchy, std::make_shared<CZFListTreeNodeConstructor>(), 0, kIdClient, 0, false, true));
    // The viewer's folder list has no place here; it stays hidden.
    if (!viewer_->CreateViews(*this, rect, {rect.left, rect.top, rect.left, rect.top})) {
        viewer_.reset();
        return false;
    }
    viewer_->ListFrame()->Show(false);
    if (auto* frame = dynamic_cast<CZFListTreeFrame*>(viewer_->TreeFrame())) {
        FitNameColumn(*frame);
    }
    client = viewer_->TreeFrame();
    anchors = kClientAnchors;
    return true;
}

void Ck4vStatsDialog::FitNameColumn(CZFListTreeFrame& frame) {
    CZFListTreeView* view = frame.GetOrCreateView();
    auto* tree = view != nullptr ? qobject_cast<QTreeWidget*>(view->widget()) : nullptr;
    if (tree == nullptr || frame.Header() == nullptr || !root_) {
        return;
    }
    // The widest name as the tree draws it: its indentation, its icon and its text.
    const QFontMetrics metrics(tree->font());
    constexpr int kTextPadding = 16;
    int widest = 0;
    const std::function<void(Ck4vStatsHierNode&, int)> measure = [&](Ck4vStatsHierNode& node,
                                                                     int depth) {
        const int text = metrics.horizontalAdvance(QString::fromStdString(node.GetDisplayText()));
        widest = std::max(widest, tree->indentation() * (depth + 1) + tree->iconSize().width() +
                                      text + kTextPadding);
        for (const auto& child : node.Children()) {
            measure(*child, depth + 1);
        }
    };
    measure(*root_, 0);
    const int client = frame.ClientRect().Width();
    frame.Header()->FitFirstColumn(widest, client);
    // The values keep their room beside the names: the dialog opens wider when it must.
    nameColumnDeficit_ = std::max(0, widest + CZFListTreeHeader::kSecondColumnMinimum * 2 +
                                         CZFListTreeHeader::kRightMargin - client);
}

bool Ck4vStatsDialog::OnInitDialog() {
    const bool result = CZFDialogWithClient::OnInitDialog();
    if (nameColumnDeficit_ > 0 && widget() != nullptr) {
        widget()->resize(widget()->width() + nameColumnDeficit_, widget()->height());
    }
    return result;
}

void ShowObjectStatistics(const std::string& path, ui::Window* parent) {
    if (path.empty()) {
        return;
    }
    std::unique_ptr<Ck4vStatsDialog> dialog;
    {
        // Gone before the dialog shows: the window it held takes input again.
        CConvProgDialog progress;
        CK4VConverterApp* app = CK4VConverterApp::Get();
        ui::Window* over = parent;
        if (over == nullptr && app != nullptr) {
            over = app->MainFrame();
        }
        if (!progress.Start(over, ui::LoadString(res::str::ConvReadingStatistics) + "\n" + path)) {
            return;
        }
        dialog = std::make_unique<Ck4vStatsDialog>(path, parent, progress.ConversionCallback());
    }
    if (dialog->ReadCancelled() || ui::QuitRequested()) {
        return;
    }
    if (!dialog->ReadSucceeded()) {
        ui::MessageBox(
            parent,
            base::Format(ui::LoadString(res::str::ConvStatsUnreadable), path, dialog->ReadError()),
            ui::kMbOk | ui::kMbIconError, {}, res::str::ConvStatsUnreadable);
        return;
    }
    dialog->DoModal();
}

}  // namespace converter
