#include "platform/ui/tab_control.h"

#include <QPainter>
#include <QPalette>
#include <QTabBar>
#include <algorithm>

namespace ui {

namespace {
// The frame round the display area.
constexpr int kFrame = 2;
}  // namespace

TabControl::TabControl() = default;

TabControl::~TabControl() {
    Destroy();
}

bool TabControl::OnCreate() {
    tabs_ = new QTabBar(widget());
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->show();
    QObject::connect(tabs_, &QTabBar::tabBarClicked, tabs_, [this](int index) {
        if (index >= 0) {
            tabs_->setCurrentIndex(index);
        }
        // Posted: the receiver may rebuild the tabs, which the bar's own press must not see.
        if (Parent() != nullptr) {
            PostMessage(Parent()->Ref(), kNotifyMessage, Id(), kNotifyClick);
        }
    });
    return true;
}

void TabControl::OnDestroy() {
    tabs_ = nullptr;  // a child of the widget, deleted with it
    values_.clear();
}

void TabControl::InsertItem(int index, const std::string& text, std::intptr_t value) {
    if (tabs_ == nullptr) {
        return;
    }
    const int at = std::clamp(index, 0, ItemCount());
    tabs_->insertTab(at, QString::fromStdString(text));
    values_.insert(values_.begin() + at, value);
    OnSize(ClientRect().GetSize());
}

void TabControl::DeleteAllItems() {
    if (tabs_ == nullptr) {
        return;
    }
    const QSignalBlocker quiet(tabs_);
    while (tabs_->count() > 0) {
        tabs_->removeTab(tabs_->count() - 1);
    }
    values_.clear();
}

int TabControl::ItemCount() const {
    return tabs_ != nullptr ? tabs_->count() : 0;
}

std::string TabControl::ItemText(int index) const {
    return tabs_ != nullptr ? tabs_->tabText(index).toStdString() : std::string();
}

std::intptr_t TabControl::ItemValue(int index) const {
    return index >= 0 && index < static_cast<int>(values_.size())
               ? values_[static_cast<std::size_t>(index)]
               : 0;
}

void TabControl::SetCurSel(int index) {
    if (tabs_ != nullptr && index >= 0 && index < tabs_->count()) {
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(index);
    }
}

int TabControl::GetCurSel() const {
    return tabs_ != nullptr ? tabs_->currentIndex() : -1;
}

void TabControl::SetTabFont(const QFont& font) {
    if (tabs_ != nullptr) {
        tabs_->setFont(font);
        OnSize(ClientRect().GetSize());
    }
}

int TabControl::TabRowHeight() const {
    return tabs_ != nullptr ? tabs_->sizeHint().height() : 0;
}

Rect TabControl::AdjustRect(bool larger, const Rect& rect) const {
    const int row = TabRowHeight();
    if (larger) {
        return {rect.left - kFrame, rect.top - row - kFrame, rect.right + kFrame,
                rect.bottom + kFrame};
    }
    return {rect.left + kFrame, rect.top + row + kFrame, rect.right - kFrame, rect.bottom - kFrame};
}

Rect TabControl::TabRect(int index) const {
    return tabs_ != nullptr ? FromQt(tabs_->tabRect(index).translated(tabs_->pos())) : Rect{};
}

void TabControl::OnSize(Size client) {
    if (tabs_ != nullptr) {
        tabs_->setGeometry(0, 0, client.width, TabRowHeight());
    }
}

void TabControl::OnPaint(QPainter& painter, const Rect&) {
    const Rect client = ClientRect();
    const QPalette palette = widget()->palette();
    const QRect frame(0, TabRowHeight(), client.Width() - 1, client.Height() - TabRowHeight() - 1);
    painter.fillRect(frame, palette.color(QPalette::Window));
    painter.setPen(palette.color(QPalette::Mid));
    painter.drawRect(frame);
}

}  // namespace ui
