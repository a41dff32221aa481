// The toolbar's drop-down list mode (window style kToolbarDropDown): the bar shows only its
// current button, with a marker when there is more to choose from, and a click opens a list of
// its buttons with their pictures and tool tips; buttons can be grouped into sub-menus.

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "framework/toolbar.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr std::uint32_t kDropDownMarkerImage = 3464;
constexpr std::uint32_t kSubMenuBits = 0xC;  // bracket bits 2-3

}  // namespace

std::string CZFToolbar::ButtonTip(const ToolButtonInfo& b) const {
    const std::string description =
        b.description.empty() ? ui::LoadString(b.command) : b.description;
    const auto nl = description.find('\n');
    return nl == std::string::npos ? description : description.substr(nl + 1);
}

int CZFToolbar::ListedButtonCount() const {
    int count = 0;
    for (const ToolButtonInfo& b : buttons_) {
        count += IsShownButton(b) ? 1 : 0;
    }
    return count;
}

void CZFToolbar::ChooseDropDownCurrent() {
    if ((controlStyle_ & kToolbarDropDown) == 0 || dropDownCurrent_ >= 0) {
        return;
    }
    for (int i = 0; i < ButtonCount(); ++i) {
        if (IsShownButton(buttons_[i]) && (buttons_[i].style & ZFTBS_PRESSED) != 0) {
            dropDownCurrent_ = i;
            DropCachedDrawing();
            return;
        }
    }
}

void CZFToolbar::PaintDropDown(QPainter& painter, ui::Size size) {
    ToolButtonInfo* current = dropDownCurrent_ >= 0 && dropDownCurrent_ < ButtonCount()
                                  ? &buttons_[dropDownCurrent_]
                                  : nullptr;
    forwardArrow_ = {};
    if (current == nullptr) {
        PaintBackground(painter, size);
        return;
    }
    painter.fillRect(QRect(0, 0, size.width, size.height),
                     QApplication::palette().color(QPalette::Base));
    ToolRect box{0, 0, size.width, size.height};
    if (ListedButtonCount() > 1) {
        if (auto marker = ArrowImage(kDropDownMarkerImage)) {
            const int x = size.width - 1 - marker->width();
            const int y = (size.height - marker->height()) / 2;
            painter.drawImage(x, y, *marker);
            forwardArrow_ = ui::Rect::FromSize({x, y}, {marker->width(), marker->height()});
            box.right = x;
        }
    }
    DrawButtonAt(painter, *current, {0, 0}, hotItem_, &box);
}

std::shared_ptr<ui::Menu> CZFToolbar::BuildDropDownMenu() const {
    auto menu = std::make_shared<ui::Menu>();
    std::shared_ptr<ui::Menu> open;
    for (int i = 0; i < ButtonCount(); ++i) {
        const ToolButtonInfo& b = buttons_[i];
        // Hidden buttons that the mode admits are listed too; disabled ones are not.
        if (!Admits(b.modeMask) || (b.style & ZFTBS_DISABLED) != 0) {
            continue;
        }
        if ((b.bracket & kSubMenuBits) != 0 && !open) {
            open = std::make_shared<ui::Menu>();
            menu->Append(ui::MenuItem::Popup(ButtonTip(b), open));
            continue;
        }
        ui::MenuItem item = ui::MenuItem::Command(b.command, ButtonTip(b));
        item.data = static_cast<std::uint32_t>(i);
        if (const auto& picture = b.images[4] ? b.images[4] : b.images[0]) {
            item.image = *picture;
        }
        (open ? open : menu)->Append(std::move(item));
        if ((b.bracket & kSubMenuBits) != 0) {
            open.reset();
        }
    }
    return menu;
}

bool CZFToolbar::ShowDropDownList(ui::Point client) {
    const std::shared_ptr<ui::Menu> menu = BuildDropDownMenu();
    const ui::Point origin = Origin();
    const ui::CommandId chosen = ui::TrackPopupMenu(
        menu, ClientToScreen(ui::Point{client.x + origin.x, client.y + origin.y}), nullptr, true);
    if (chosen == 0) {
        return false;
    }
    dropDownCurrent_ = CommandToIndex(chosen);
    DropCachedDrawing();
    // The choice fires its button, with a picture for state 0 or without.
    FireButton(dropDownCurrent_);
    return true;
}

}  // namespace framework
