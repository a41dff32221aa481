#include "converter/view/layer_manager.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "converter/application/app.h"
#include "converter/player/player_control.h"
#include "converter/view/selector_creator.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "framework/file_dialogs.h"
#include "matselector/selector_entries.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr int kPictureColumnWidth = kLayerThumbnailSide + 24;  // the thumbnail and its check
constexpr int kFileColumnWidth = 145;
constexpr int kCodeRole = Qt::UserRole;
constexpr std::uint32_t kBarId = 0xE800;  // the id a window's own tool bar carries
constexpr ui::MessageId kAskForFirstLayer = ui::kUserMessage + 1;

std::int32_t CodeOf(const QTreeWidgetItem* item) {
    return item != nullptr ? item->data(0, kCodeRole).toInt() : LayerStack::kBackground;
}

// An image file the user chose; empty when cancelled or when the file is no picture.
std::pair<std::string, QImage> PromptForPicture(ui::Window* owner) {
    framework::CZFImageFileDialog dialog(true, {}, {}, {}, owner);
    if (dialog.DoModalWithFilter(true) != ui::kIdOk) {
        return {};
    }
    const std::string path = dialog.GetPathName().string();
    QImage image(QString::fromStdString(path));
    if (image.isNull()) {
        return {};
    }
    return {path, image};
}

}  // namespace

CLayerManagerDlg::CLayerManagerDlg(Ck4vConvChildView* view, ImageLayerList& back,
                                   ImageLayerList& front)
    : view_(view), stack_(back, front), properties_(view) {
    RegisterCommands();
    OnMessageId(kAskForFirstLayer, [this](ui::WParam, ui::LParam) {
        if (stack_.LayerCount() == 0 &&
            ui::MessageBox(this, res::str::ConvLayerAskFirst, ui::kMbYesNo | ui::kMbIconQuestion) ==
                ui::kIdYes) {
            PostCommand(kCmdAdd);
        }
        return ui::LResult{0};
    });
}

CLayerManagerDlg::~CLayerManagerDlg() {
    Destroy();
}

void CLayerManagerDlg::RegisterCommands() {
    Commands().On(kCmdAdd, [this] { AddLayer(); });
    Commands().On(kCmdRemove, [this] {
        stack_.Remove([this](const ImageLayerRecord& layer) {
            if (blink_.Layer() == &layer) {
                StopBlink();
            }
            if (view_ != nullptr) {
                view_->ReleaseLayer(&layer);
            }
        });
        Refresh();
    });
    Commands().On(kCmdMoveUp, [this] {
        stack_.MoveUp();
        Refresh();
    });
    Commands().On(kCmdMoveDown, [this] {
        stack_.MoveDown();
        Refresh();
    });
    Commands().On(kCmdReplaceImage, [this] { ReplaceImage(); });
    Commands().On(kCmdEditMaterial, [this] { EditLayerMaterial(); });
    const auto enableWhen = [this](std::uint32_t command, auto allowed) {
        Commands().OnUpdate(
            command, [this, allowed](ui::CommandUI& item) { item.Enable((stack_.*allowed)()); });
    };
    enableWhen(kCmdRemove, &LayerStack::CanRemove);
    enableWhen(kCmdReplaceImage, &LayerStack::CanRemove);
    enableWhen(kCmdEditMaterial, &LayerStack::CanRemove);
    enableWhen(kCmdMoveUp, &LayerStack::CanMoveUp);
    enableWhen(kCmdMoveDown, &LayerStack::CanMoveDown);
}

bool CLayerManagerDlg::OnCreate() {
    list_ = new QTreeWidget(widget());
    list_->setColumnCount(2);
    list_->setHeaderLabels(
        {QString::fromStdString(ui::LoadString(res::str::ConvLayerColumnPicture)),
         QString::fromStdString(ui::LoadString(res::str::ConvLayerColumnFile))});
    list_->header()->setSectionsClickable(false);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(kLayerThumbnailSide, kLayerThumbnailSide));
    list_->setColumnWidth(0, kPictureColumnWidth);
    list_->setColumnWidth(1, kFileColumnWidth);
    list_->show();
    QObject::connect(list_, &QTreeWidget::itemSelectionChanged, list_,
                     [this] { OnSelectionChanged(); });
    QObject::connect(list_, &QTreeWidget::itemChanged, list_,
                     [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
    if (!bar_.CreateEx(*this, 0, ui::kStyleChild | ui::kStyleVisible, {}, kBarId) ||
        !bar_.LoadToolBar(res::bar::ConvLayerBar) || !properties_.CreateChild(this)) {
        return false;
    }
    bar_.SetCommandTarget(this);
    properties_.Show();
    Fill();
    FollowSelection();
    OnSize(ClientRect().GetSize());
    return true;
}

void CLayerManagerDlg::OnDestroy() {
    StopBlink();
    layerImageMode_.Release();
    if (view_ != nullptr) {
        view_->SetCurrentLayer(nullptr);
    }
}

void CLayerManagerDlg::OnSize(ui::Size client) {
    const int propertiesHeight =
        properties_.Exists() ? properties_.widget()->sizeHint().height() : 0;
    const int barHeight = bar_.Exists() ? bar_.CalcFixedLayout(false, true).height : 0;
    const int listHeight = std::max(0, client.height - propertiesHeight - barHeight);
    if (list_) {
        list_->setGeometry(0, 0, client.width, listHeight);
    }
    if (bar_.Exists()) {
        bar_.Move({0, listHeight, client.width, listHeight + barHeight});
    }
    if (properties_.Exists()) {
        properties_.Move({0, listHeight + barHeight, client.width, client.height});
    }
    if (!askedForFirstLayer_ && IsVisible() && stack_.LayerCount() == 0) {
        // Asked once the panel stands, not in the middle of laying it out.
        askedForFirstLayer_ = true;
        Post(kAskForFirstLayer);
    }
}

void CLayerManagerDlg::OnShow(bool shown) {
    if (shown) {
        OnSize(ClientRect().GetSize());
        FollowSelection();
        return;
    }
    StopBlink();
    layerImageMode_.Release();
    if (view_ != nullptr) {
        view_->SetCurrentLayer(nullptr);
    }
}

ui::Size CLayerManagerDlg::ClientOfPlayer() const {
    CPlayerControl* player = view_ != nullptr ? view_->Player() : nullptr;
    return player != nullptr ? player->ClientRect().GetSize() : ui::Size{};
}

QImage CLayerManagerDlg::BackgroundThumbnail() const {
    CPlayerControl* player = view_ != nullptr ? view_->Player() : nullptr;
    if (player == nullptr) {
        return MakeLayerThumbnail(QImage());
    }
    return player->RenderBackgroundToImage({kLayerThumbnailSide, kLayerThumbnailSide});
}

void CLayerManagerDlg::Fill() {
    if (!list_) {
        return;
    }
    // Rows put in from here are no change of the user's.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (std::int32_t code : stack_.Rows()) {
        FillRow(code);
    }
}

void CLayerManagerDlg::FillRow(std::int32_t code) {
    auto* row = new QTreeWidgetItem(list_);
    row->setData(0, kCodeRole, code);
    const ImageLayerRecord* layer = nullptr;
    LayerStack probe = stack_;
    probe.Select(code);
    layer = code == LayerStack::kBackground ? nullptr : probe.SelectedLayer();
    if (layer == nullptr) {
        row->setIcon(0, QIcon(QPixmap::fromImage(BackgroundThumbnail())));
        row->setText(1, QString::fromStdString(ui::LoadString(res::str::ConvLayerBackground)));
        row->setCheckState(0, Qt::Checked);
        row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);  // the background always shows
    } else {
        row->setIcon(0, QIcon(QPixmap::fromImage(MakeLayerThumbnail(layer->image))));
        row->setText(1, QString::fromStdString(LayerFileName(layer->path)));
        // The blinking layer shows as the user set it.
        const bool visible =
            blink_.Layer() == layer ? !blink_.ReturnsSelection() : layer->visible != 0;
        row->setCheckState(0, visible ? Qt::Checked : Qt::Unchecked);
    }
    row->setSelected(code == stack_.Selection());
}

void CLayerManagerDlg::SelectRow(std::int32_t code) {
    if (!list_) {
        return;
    }
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list_->topLevelItem(i);
        if (CodeOf(row) == code) {
            list_->setCurrentItem(row);
            row->setSelected(true);
            list_->scrollToItem(row);
            return;
        }
    }
}

void CLayerManagerDlg::OnSelectionChanged() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    StopBlink();
    const std::int32_t previous = stack_.Selection();
    stack_.Select(CodeOf(selected.front()));
    if (ImageLayerRecord* layer = stack_.SelectedLayer();
        layer != nullptr && stack_.LayerCount() >= 2) {
        blink_.Start(*layer);
        if (blink_.ReturnsSelection()) {
            stack_.Select(previous);  // a hidden layer only shows where it is
        }
        SetTimer(kBlinkTimer, LayerBlink::kIntervalMs);
    }
    if (view_ != nullptr) {
        view_->UpdateBackground();
    }
    FollowSelection();
    HandFocusToPlayer();
}

void CLayerManagerDlg::OnItemChanged(QTreeWidgetItem* item) {
    const std::int32_t code = CodeOf(item);
    LayerStack probe = stack_;
    probe.Select(code);
    ImageLayerRecord* layer = code == LayerStack::kBackground ? nullptr : probe.SelectedLayer();
    if (layer == nullptr) {
        const QSignalBlocker quiet(list_);
        item->setCheckState(0, Qt::Checked);  // the background's switch cannot change
        return;
    }
    if (blink_.Layer() == layer) {
        StopBlink();
    }
    layer->visible = item->checkState(0) == Qt::Checked ? 1 : 0;
    if (layer->visible == 0) {
        SelectRow(LayerStack::kBackground);
    }
    if (view_ != nullptr) {
        view_->UpdateBackground();
    }
    FollowSelection();
    HandFocusToPlayer();
}

void CLayerManagerDlg::OnTimer(std::uint32_t id) {
    if (id != kBlinkTimer) {
        return;
    }
    const bool hidden = blink_.ReturnsSelection();
    if (!blink_.Tick()) {
        KillTimer(kBlinkTimer);
        if (hidden) {
            const QSignalBlocker quiet(list_);
            SelectRow(stack_.Selection());
        }
    }
    if (view_ != nullptr) {
        view_->UpdateBackground();
    }
}

void CLayerManagerDlg::StopBlink() {
    if (blink_.IsRunning()) {
        KillTimer(kBlinkTimer);
        blink_.Stop();
        if (view_ != nullptr) {
            view_->UpdateBackground();
        }
    }
}

void CLayerManagerDlg::SyncSelectedLayer() {
    ImageLayerRecord* layer = stack_.SelectedLayer();
    if (view_ != nullptr) {
        view_->SetCurrentLayer(layer);
    }
    properties_.ShowLayer(layer);
}

void CLayerManagerDlg::ShowSelectedLayerValues() {
    properties_.ShowLayer(stack_.SelectedLayer());
}

void CLayerManagerDlg::UpdateBar() {
    if (bar_.Exists()) {
        bar_.UpdateButtons(*this, true);
    }
}

void CLayerManagerDlg::FollowSelection() {
    SyncSelectedLayer();
    if (stack_.Selection() > 0 && view_ != nullptr) {
        layerImageMode_.Hold(view_->Player());
    } else {
        layerImageMode_.Release();
    }
    UpdateBar();
}

void CLayerManagerDlg::HandFocusToPlayer() {
    if (CPlayerControl* player = view_ != nullptr ? view_->Player() : nullptr) {
        player->SetFocus();
    }
}

void CLayerManagerDlg::Refresh() {
    Fill();
    FollowSelection();
    if (view_ != nullptr) {
        view_->UpdateBackground();
    }
}

void CLayerManagerDlg::AddLayer() {
    auto [path, image] = PromptForPicture(this);
    if (image.isNull()) {
        return;
    }
    stack_.Add(MakeImageLayer(path, std::move(image), ClientOfPlayer()));
    Refresh();
}

void CLayerManagerDlg::ReplaceImage() {
    ImageLayerRecord* layer = stack_.SelectedLayer();
    if (layer == nullptr) {
        return;
    }
    auto [path, image] = PromptForPicture(this);
    if (image.isNull()) {
        return;
    }
    FitNewImage(*layer, image.size(), ClientOfPlayer());
    layer->path = path;
    layer->image = std::move(image);
    layer->listImage = -1;
    layer->CreateTextureFromImage();
    Refresh();
}

void CLayerManagerDlg::EditLayerMaterial() {
    ImageLayerRecord* layer = stack_.SelectedLayer();
    if (layer == nullptr ||
        (layer->material.Get() == nullptr && !layer->CreateTextureFromImage())) {
        return;
    }
    MaterialDesc* desc = nullptr;
    if (ZVCreateMaterialDesc(layer->material.Get(), &desc) != base::kOk) {
        return;
    }
    MaterialDesc* edited = EditMaterialInSelector(desc);
    const bool accepted = edited != nullptr;
    if (accepted) {
        ZVSetMaterialDesc(edited, layer->material.Get());
    }
    ZVFreeMaterialDesc(&edited);
    ZVFreeMaterialDesc(&desc);
    if (accepted) {
        // The selector's description carries its own texture; the layer shows its picture.
        layer->CreateTextureFromImage();
        if (view_ != nullptr) {
            view_->UpdateBackground();
        }
    }
}

}  // namespace converter
