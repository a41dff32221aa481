#pragma once
// Application messages: numbered or registered by name, with two pointer-wide parameters.
//
// The window system's own events (size, paint, mouse, keys, timers...) are virtual functions of
// ui::Window; messages are only what the application's windows say to each other. A message is
// sent (the receiver answers at once) or posted (queued and delivered later, in posting order;
// a post whose window has been destroyed by then is dropped).

#include <cstdint>
#include <string_view>

namespace ui {

using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// A command: wParam is the command id, lParam 0. Delivered to Window::OnCommand.
inline constexpr MessageId kCommandMessage = 0x0111;
// The first private message number; a window's own messages are kUserMessage + n.
inline constexpr MessageId kUserMessage = 0x0400;
// Registered messages are numbered from here on.
inline constexpr MessageId kFirstRegisteredMessage = 0xC000;

// The id of the message with this name: the same id for the same name (case-sensitive) for the
// whole run, and never one of the fixed numbers above. An empty name gives 0.
MessageId RegisterMessage(std::string_view name);

struct Message {
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

}  // namespace ui
