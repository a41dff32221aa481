#pragma once
// The messages of dialog containers: registered ones by name, and the private numbers the
// caption buttons and band dialogs send to their container.

#include <cstdint>

#include "platform/ui/message.h"

namespace framework {

// --- Asked of a window.
// Non-zero from every dialog container.
ui::MessageId IsDialogContainerMessage();
// The container object (a CZFDialogContainer*) of a window that is one.
ui::MessageId CastToDialogContainerMessage();
// (visible, dialog): shows or hides the dialog's band; the reply is its caption's string id.
ui::MessageId SetBandVisibleMessage();
// (mouse message, const DialogMousePoint*): a band's dialog passes its mouse to the container.
ui::MessageId ParentIsDialogContainerMessage();
// Answered with the band id by windows that know it, for windows that are in no container.
ui::MessageId GetBandIdMessage();
// Asked of the main window: the callback object that takes torn-off bands, or 0.
ui::MessageId GetExplorerDropInterfaceMessage();

// --- Told to the container's parent.
// The spelling is the registered name's own.
ui::MessageId LayoutEnabledMessage();
ui::MessageId SizeChangedMessage();
ui::MessageId BandFlagsChangedMessage();
ui::MessageId BandDroppedMessage();
// (band index, container) sent; a non-zero reply means the parent lays out itself.
ui::MessageId BarStateChangedMessage();
// Sent before the last band is torn off; 1 keeps it.
ui::MessageId LastBandRemovedMessage();

// --- Told to a band's dialog.
ui::MessageId PostPropertiesMessage();
ui::MessageId PropertiesChangedMessage();
ui::MessageId DoBigAlternateVersionMessage();

// --- Dragging dialogs over containers.
ui::MessageId DropTargetMessage();
ui::MessageId DropMarkMessage();
ui::MessageId DropUnmarkMessage();

// The point a band's dialog passes with ParentIsDialogContainerMessage, in screen coordinates.
struct DialogMousePoint {
    int x = 0;
    int y = 0;
    std::uint32_t keys = 0;
};
// The mouse messages that pass through; the numbers are the window system's own.
inline constexpr ui::WParam kPassSetCursor = 32;
inline constexpr ui::WParam kPassMouseMove = 512;
inline constexpr ui::WParam kPassButtonDown = 513;
inline constexpr ui::WParam kPassButtonUp = 514;

// Private messages a container answers (wParam, lParam = band index unless said).
inline constexpr ui::MessageId kMsgExpandBand = 1210;         // (expand, index)
inline constexpr ui::MessageId kMsgSelectSubBand = 1211;      // (sub-band id, index)
inline constexpr ui::MessageId kMsgPostProperties = 1214;     // (-, index)
inline constexpr ui::MessageId kMsgPropertiesChanged = 1215;  // (state, index)
inline constexpr ui::MessageId kMsgTearOff = 1217;            // (-, const TearOffRequest*)
inline constexpr ui::MessageId kMsgSaveDefaults = 1218;       // (index)
inline constexpr ui::MessageId kMsgLoadDefaults = 1219;       // (index)
inline constexpr ui::MessageId kMsgBandCommand = 1220;        // (index)
inline constexpr ui::MessageId kMsgAskParent = 1221;          // (-, value)
inline constexpr ui::MessageId kMsgToggleExclusive = 1222;    // (-, index)
inline constexpr ui::MessageId kMsgAskParentPlain = 1223;
inline constexpr ui::MessageId kMsgExpandAll = 1224;
// Posted to the parent after a band switched its sub-band.
inline constexpr ui::MessageId kMsgSubBandSwitched = 1225;
inline constexpr ui::MessageId kMsgBigVersion = 1226;  // (id, index)

// What a caption button dragged out of its container asks for with kMsgTearOff.
struct TearOffRequest {
    int x = 0;  // screen coordinates
    int y = 0;
    int bandIndex = 0;
    int subBandIndex = -1;  // -1: the band itself
};

// Commands a container sends to a band's dialog.
inline constexpr std::uint32_t kCmdLoadDefaults = 2126;
inline constexpr std::uint32_t kCmdSaveDefaults = 2127;
inline constexpr std::uint32_t kCmdBandCommand = 2134;

// The replies of the drop feedback.
inline constexpr ui::LResult kDropMarkJoin = 2018;
inline constexpr ui::LResult kDropMarkInsert = 2024;

}  // namespace framework
