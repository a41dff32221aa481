#include "framework/toolbar_collection.h"

#include <QWidget>

#include "platform/ui/application.h"
#include "platform/ui/frame_window.h"

namespace framework {

namespace {

// A hidden child bar aligned to the left whose items run top to bottom.
constexpr std::uint32_t kCollectionBarStyle = ui::kBarAlignLeft | ui::kBarSizeDynamic;
constexpr int kTopToBottom = 1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The bar

void CZFToolBarEx::PostNcDestroy() {
    delete this;
}

void CZFToolBarEx::UpdateButtonsEx(ui::CommandTarget& target, bool disableIfNoHandler) {
    ui::Window* stored = StoredTarget();
    ui::CommandTarget& against = stored != nullptr ? *stored : target;
    for (int i = 0; i < ButtonCount(); ++i) {
        const ToolButtonInfo* button = Button(i);
        if (button == nullptr || button->command == 0) {
            continue;
        }
        ui::CommandUI item(button->command);
        if (!Commands().Update(item)) {
            against.UpdateCommand(item, disableIfNoHandler);
        }
        CZPFToolCmdUI(*this, i).Apply(item);
    }
    NotifyObserver(target, disableIfNoHandler);
}

std::uint32_t CZPFToolCmdUI::Style(std::uint32_t style, const ui::CommandUI& item) {
    style &= ~ZFTBS_DISABLED;
    if (!item.enabled) {
        style = (style & ~ZFTBS_PRESSED) | ZFTBS_DISABLED;
    }
    if (item.checkSet) {
        style &= ~(ZFTBS_CHECKED | ZFTBS_INDETERMINATE);
        style |= item.check == 1 ? ZFTBS_CHECKED : item.check == 2 ? ZFTBS_INDETERMINATE : 0;
        style |= ZFTBS_CHECKGROUP;
    }
    return style;
}

void CZPFToolCmdUI::Apply(const ui::CommandUI& item) {
    bar_.SetButtonStyle(index_, Style(bar_.GetButtonStyle(index_), item));
}

// ---------------------------------------------------------------------------------------------
// The collection

CZFToolbarCollection::CZFToolbarCollection(ui::Window& owner, std::function<void()> recalcLayout)
    : owner_(owner), recalcLayout_(std::move(recalcLayout)) {}

CZFToolbarCollection::~CZFToolbarCollection() {
    for (auto& [id, entry] : bars_) {
        if (CZFToolBarEx* bar = BarOf(entry)) {
            bar->Destroy();  // frees the bar
        }
    }
}

CZFToolBarEx* CZFToolbarCollection::BarOf(const Entry& entry) {
    return dynamic_cast<CZFToolBarEx*>(entry.bar.get());
}

void CZFToolbarCollection::AddBar(std::uint32_t id) {
    if (id != 0 && !bars_.contains(id)) {
        bars_[id] = Entry{id, false, {}};
    }
}

CZFToolBarEx* CZFToolbarCollection::MakeBar(std::uint32_t id) {
    if (id == 0 || !ZFToolBarResourceExists(id) || !owner_.Exists()) {
        return nullptr;
    }
    auto* bar = new CZFToolBarEx();
    if (!bar->CreateEx(owner_, 0, kCollectionBarStyle, {0, 0, 10, 10}, id)) {
        delete bar;  // no window was made, so it cannot delete itself
        return nullptr;
    }
    if (!bar->LoadToolBar(id)) {
        bar->Destroy();
        return nullptr;
    }
    ui::Application* app = ui::Application::Current();
    ui::Window* main = app != nullptr ? app->MainWindow() : nullptr;
    bar->SetCommandTarget(main);
    bar->SetLayoutDirection(kTopToBottom);
    bar->UpdateLayout();
    bar->UpdateButtonsEx(main != nullptr ? static_cast<ui::CommandTarget&>(*main) : owner_, false);
    return bar;
}

CZFToolBarEx* CZFToolbarCollection::GetBar(std::uint32_t id, std::uint8_t variant) {
    (void)variant;  // every variant of an id shares its bar
    auto found = bars_.find(id);
    if (found == bars_.end()) {
        found = bars_.emplace(id, Entry{id, false, {}}).first;
    }
    Entry& entry = found->second;
    if (!entry.tried) {
        entry.tried = true;
        if (CZFToolBarEx* bar = MakeBar(id)) {
            entry.bar = bar->Ref();
        }
    }
    return BarOf(entry);
}

std::uint32_t CZFToolbarCollection::GetCurrentId() const {
    return currentId_ < 0 ? 0 : static_cast<std::uint32_t>(currentId_);
}

CZFToolBarEx* CZFToolbarCollection::GetCurrentBar() const {
    return dynamic_cast<CZFToolBarEx*>(current_.get());
}

bool CZFToolbarCollection::IsShownInOwner(const CZFToolBarEx* bar) {
    return bar != nullptr && bar->Exists() && !bar->widget()->isHidden();
}

void CZFToolbarCollection::ShowBar(CZFToolBarEx* bar, bool show) {
    if (bar != nullptr && bar->Exists()) {
        bar->Show(show);
    }
}

void CZFToolbarCollection::SelectBar(std::uint32_t id, std::uint32_t unused, std::uint8_t variant) {
    (void)unused;
    if (static_cast<std::int64_t>(id) == currentId_ && variant == currentVariant_) {
        return;
    }
    CZFToolBarEx* before = GetCurrentBar();
    const bool wasShown = IsShownInOwner(before);
    ShowBar(before, false);
    currentId_ = id;
    currentVariant_ = variant;
    CZFToolBarEx* now = nullptr;
    if (id != 0) {
        AddBar(id);
        now = GetBar(id, variant);
    }
    if (now == nullptr && defaultId_ != 0) {
        AddBar(defaultId_);
        now = GetBar(defaultId_, variant);
    }
    current_ = now != nullptr ? now->Ref() : ui::WindowRef();
    ShowBar(now, true);
    if (wasShown || now != nullptr) {
        RecalcOwnerLayout();
    }
}

void CZFToolbarCollection::SetDefaultBar(std::uint32_t id) {
    if (id == defaultId_) {
        return;
    }
    defaultId_ = id;
    if (GetCurrentBar() != nullptr || id == 0) {
        return;
    }
    AddBar(id);
    CZFToolBarEx* bar = GetBar(id, currentVariant_);
    current_ = bar != nullptr ? bar->Ref() : ui::WindowRef();
    ShowBar(bar, true);
    RecalcOwnerLayout();
}

void CZFToolbarCollection::RecalcOwnerLayout() {
    if (recalcLayout_) {
        recalcLayout_();
    } else if (auto* frame = dynamic_cast<ui::FrameWindow*>(&owner_)) {
        frame->RecalcLayout();
    }
}

}  // namespace framework
