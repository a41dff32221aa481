// The messages a dialog container answers: from its caption buttons, its band dialogs, its
// scroll bar and tab controls, and from hosts that ask what it is.

#include "framework/dialog_container_messages.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "framework/caption_button.h"
#include "framework/dialog_container.h"
#include "framework/dialog_impl.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/tab_control.h"

namespace framework {

ui::MessageId IsDialogContainerMessage() {
    return ui::RegisterMessage("wmZFDC_IsDialogContainer");
}
ui::MessageId CastToDialogContainerMessage() {
    return ui::RegisterMessage("wmZFDC_CastToDialogContainer");
}
ui::MessageId SetBandVisibleMessage() {
    return ui::RegisterMessage("wmZFDC_SetBandVisible");
}
ui::MessageId ParentIsDialogContainerMessage() {
    return ui::RegisterMessage("ZFWmParentIsDlgCont");
}
ui::MessageId GetBandIdMessage() {
    return ui::RegisterMessage("wmZFDC_WM_BANDMSG_GET_BANDID");
}
ui::MessageId GetExplorerDropInterfaceMessage() {
    return ui::RegisterMessage("wmZFDC_GetExplorerDropIf");
}
ui::MessageId LayoutEnabledMessage() {
    return ui::RegisterMessage("wmZFDC_LaoutEnabled");
}
ui::MessageId SizeChangedMessage() {
    return ui::RegisterMessage("wmZFDC_SizeChanged");
}
ui::MessageId BandFlagsChangedMessage() {
    return ui::RegisterMessage("wmZFDC_BandFlagsChanged");
}
ui::MessageId BandDroppedMessage() {
    return ui::RegisterMessage("wmZFDC_BandDropped");
}
ui::MessageId BarStateChangedMessage() {
    return ui::RegisterMessage("wmZFDC_BarStateChanged");
}
ui::MessageId LastBandRemovedMessage() {
    return ui::RegisterMessage("wmZFDC_LastBandRemoved");
}
ui::MessageId PostPropertiesMessage() {
    return ui::RegisterMessage("wmZFDC_PostProps");
}
ui::MessageId PropertiesChangedMessage() {
    return ui::RegisterMessage("wmZFDC_RecvPropsChanged");
}
ui::MessageId DoBigAlternateVersionMessage() {
    return ui::RegisterMessage("ZF_WM_DO_BIG_ALTERNATE_VERSION");
}
ui::MessageId DropTargetMessage() {
    return ui::RegisterMessage("zfDlgFloatDropTarget");
}
ui::MessageId DropMarkMessage() {
    return ui::RegisterMessage("zfDlgFloatDropMark");
}
ui::MessageId DropUnmarkMessage() {
    return ui::RegisterMessage("zfDlgFloatDropUnmark");
}

namespace {

int IndexOf(ui::LParam l) {
    return static_cast<int>(l);
}

}  // namespace

void CZFDialogContainer::RegisterMessageHandlers() {
    OnMessageId(IsDialogContainerMessage(),
                [](ui::WParam, ui::LParam) -> ui::LResult { return 1; });
    OnMessageId(CastToDialogContainerMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        return reinterpret_cast<ui::LResult>(this);
    });
    OnMessageId(SetBandVisibleMessage(), [this](ui::WParam w, ui::LParam l) -> ui::LResult {
        auto* dialog = reinterpret_cast<ui::Window*>(l);
        const BandId id = GetBandIdOfDialog(dialog);
        SetBandVisible(dialog, w != 0);
        return BandCaptionStringId(id);
    });
    OnMessageId(
        ParentIsDialogContainerMessage(), [this](ui::WParam w, ui::LParam l) -> ui::LResult {
            const auto* point = reinterpret_cast<const DialogMousePoint*>(l);
            if (w == kPassSetCursor) {
                if (storedCursor_) {
                    SetCursor(*storedCursor_);
                }
            } else if (point != nullptr &&
                       (w == kPassMouseMove || w == kPassButtonDown || w == kPassButtonUp)) {
                HandleMouse(w, ScreenToClient(ui::Point{point->x, point->y}));
            }
            return 1;
        });
    OnMessageId(DialogSpecialKeyMessage(), [this](ui::WParam w, ui::LParam) -> ui::LResult {
        return Parent() != nullptr ? Parent()->Send(DialogSpecialKeyMessage(), w, 0) : 0;
    });
    OnMessageId(DrawChildBackgroundMessage(), [this](ui::WParam w, ui::LParam l) -> ui::LResult {
        auto* painter = reinterpret_cast<QPainter*>(w);
        const auto* screen = reinterpret_cast<const ui::Rect*>(l);
        if (painter != nullptr && screen != nullptr) {
            DrawChildBackground(*painter, *screen);
        }
        return 1;
    });
    OnMessageId(DialogOkToCloseMessage(),
                [this](ui::WParam w, ui::LParam l) { return AskPagesOkToClose(w, l); });
    OnMessageId(DropTargetMessage(), [this](ui::WParam, ui::LParam l) -> ui::LResult {
        switch (dropTargetMode_) {
            case 0:
                return 0;
            case 1:
                return reinterpret_cast<ui::Window*>(l) == this ? 1 : 0;
            default:
                return 1;
        }
    });
    OnMessageId(DropMarkMessage(), [this](ui::WParam w, ui::LParam l) -> ui::LResult {
        const auto* caption = reinterpret_cast<const std::string*>(l);
        return MarkDrop(reinterpret_cast<ui::Rect*>(w), caption != nullptr ? *caption : "");
    });
    OnMessageId(DropUnmarkMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        UnmarkDrop(true);
        return 0;
    });
}

ui::LResult CZFDialogContainer::AskPagesOkToClose(ui::WParam w, ui::LParam l) {
    std::vector<ui::Window*> asked;
    if (tabMode_ && !(tabsInUse_.size() == 1 && !tabsInUse_.front()->IsVisible())) {
        for (auto& tab : tabsInUse_) {
            if (tab->IsVisible()) {
                asked.insert(asked.end(), tab->Children().begin(), tab->Children().end());
            }
        }
    } else {
        asked = Children();
    }
    for (ui::Window* child : asked) {
        if (child == scrollBar_.get()) {
            continue;
        }
        const ui::LResult answer = child->Send(DialogOkToCloseMessage(), w, l);
        if (answer != 0 && answer != 1) {
            if (!child->IsVisible()) {
                ActivateBand(child, true);
            }
            return answer;
        }
    }
    return 1;
}

std::optional<ui::LResult> CZFDialogContainer::OnMessage(const ui::Message& message) {
    if (message.id == ui::kScrollMessage) {
        if (scrollBar_ && message.lParam == reinterpret_cast<ui::LParam>(scrollBar_.get())) {
            Scroll(ui::ScrollRequestOf(message.wParam), ui::ScrollThumbOf(message.wParam));
        }
        return 0;
    }
    if (message.id == ui::kNotifyMessage) {
        if (tabMode_ && message.lParam == ui::kNotifyClick && message.wParam >= 100 &&
            message.wParam < 200) {
            OnTabClicked(static_cast<std::uint32_t>(message.wParam));
        }
        return 0;
    }
    bool handled = false;
    const ui::LResult result = OnPrivateMessage(message, &handled);
    if (handled) {
        return result;
    }
    return std::nullopt;
}

ui::LResult CZFDialogContainer::OnPrivateMessage(const ui::Message& message, bool* handled) {
    *handled = true;
    const int index = IndexOf(message.lParam);
    BandRecord* band = Band(index);
    auto sendToDialog = [&](std::uint32_t command) -> ui::LResult {
        BandRecord* b = Band(static_cast<int>(message.wParam));
        if (b != nullptr && b->dialog != nullptr) {
            b->dialog->Send(ui::kCommandMessage, command, 0);
        }
        return 0;
    };
    switch (message.id) {
        case kMsgExpandBand:
            if (band != nullptr) {
                SetBandExpanded(index, message.wParam != 0, false);
            }
            return 0;
        case kMsgSelectSubBand:
            if (band != nullptr) {
                const auto sub = std::find_if(
                    band->subBands.begin(), band->subBands.end(), [&](const BandRecord& s) {
                        return s.id == static_cast<BandId>(message.wParam);
                    });
                if (sub != band->subBands.end()) {
                    SelectSubBand(*band, static_cast<int>(sub - band->subBands.begin()));
                }
            }
            return 0;
        case kMsgPostProperties:
            if (band != nullptr && band->dialog != nullptr) {
                band->dialog->Post(PostPropertiesMessage(), 0, 0);
            }
            return 0;
        case kMsgPropertiesChanged:
            if (band != nullptr) {
                if (band->dialog != nullptr) {
                    band->dialog->Post(PropertiesChangedMessage(), message.wParam, 0);
                }
                band->flags &= ~(kBandPropertiesChanged | kBandPropertiesUnchanged);
                band->flags |=
                    message.wParam != 0 ? kBandPropertiesChanged : kBandPropertiesUnchanged;
                if (band->caption) {
                    ApplyButtonStyle(*band->caption, band->flags, band->group);
                }
            }
            return 0;
        case kMsgTearOff:
            if (const auto* request = reinterpret_cast<const TearOffRequest*>(message.lParam)) {
                TearOff(*request);
            }
            return 0;
        case kMsgSaveDefaults:
            return sendToDialog(kCmdSaveDefaults);
        case kMsgLoadDefaults:
            return sendToDialog(kCmdLoadDefaults);
        case kMsgBandCommand:
            return sendToDialog(kCmdBandCommand);
        case kMsgAskParent: {
            const ui::LResult reply =
                Parent() != nullptr ? Parent()->Send(kMsgAskParent, 0, message.lParam) : 0;
            return reply != 0 ? reply : (exclusiveExpansion_ ? 4 : 0);
        }
        case kMsgToggleExclusive:
            if (band != nullptr) {
                if (band->userValue != 0) {
                    const auto found = std::find(exclusiveGroups_.begin(), exclusiveGroups_.end(),
                                                 band->userValue);
                    if (found != exclusiveGroups_.end()) {
                        exclusiveGroups_.erase(found);
                    } else {
                        exclusiveGroups_.push_back(band->userValue);
                    }
                }
                exclusiveExpansion_ = !exclusiveExpansion_;
                if (exclusiveExpansion_) {
                    SetBandExpanded(index, true, true);
                }
            }
            return 0;
        case kMsgAskParentPlain:
            return Parent() != nullptr ? Parent()->Send(kMsgAskParentPlain, 0, 0) : 0;
        case kMsgExpandAll:
            for (BandRecord& b : bands_) {
                if (!b.Has(kBandNoExpandToggle)) {
                    b.expanded = true;
                    if (b.caption) {
                        b.caption->SetExpanded(true);
                    }
                }
            }
            exclusiveExpansion_ = false;
            RecalcLayout();
            return 0;
        case kMsgBigVersion:
            if (band != nullptr) {
                ui::Window* dialog = band->id == message.wParam ? band->dialog : nullptr;
                for (BandRecord& sub : band->subBands) {
                    if (sub.id == message.wParam) {
                        dialog = sub.dialog;
                    }
                }
                if (dialog != nullptr) {
                    dialog->Post(DoBigAlternateVersionMessage(), 0, 0);
                }
            }
            return 0;
        default:
            *handled = false;
            return 0;
    }
}

bool CZFDialogContainer::PreTranslateKey(const ui::KeyEvent& e, bool down) {
    if (!down || (e.key != ui::Key::Tab && e.key != ui::Key::Return && e.key != ui::Key::Escape)) {
        return false;
    }
    const auto code = static_cast<ui::WParam>(e.key);
    QWidget* focus = QApplication::focusWidget();
    ui::Window* focused = focus != nullptr ? ui::Window::FromWidget(focus) : nullptr;
    if (focused != nullptr && focused != this) {
        std::uint32_t result = 1;
        if (focused->Send(NoDialogSpecialKeyMessage(), code,
                          reinterpret_cast<ui::LParam>(&result)) == kSpecialKeyDecided) {
            return result != 0;
        }
    }
    return Parent() != nullptr &&
           Parent()->Send(DialogSpecialKeyMessage(), code, 0) == kSpecialKeyDecided;
}

}  // namespace framework
