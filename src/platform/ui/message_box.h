#pragma once
// Message boxes. Button sets, icons and answers keep the numbers the message-box flags have
// always had, so that the flag words in the program's tables read as they are written.
//
// Tests answer message boxes without showing them: while a script is set, every message box
// is handed to it and its answer is taken as the user's.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ui {

class Window;

enum MessageBoxFlags : std::uint32_t {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbAbortRetryIgnore = 0x2,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbRetryCancel = 0x5,
    kMbButtonMask = 0xF,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
    kMbIconMask = 0xF0,
    kMbDefaultButton2 = 0x100,
    kMbDefaultButton3 = 0x200,
    kMbTaskModal = 0x2000,
    kMbHelp = 0x4000,
};

// Answers; also the end codes of dialogs.
enum DialogResult : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
};

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    std::uint32_t flags = 0;
    std::uint32_t helpId = 0;
};

// Shows the message and waits; the caption defaults to the program's title. A box with a help
// button (kMbHelp) sends help for helpId to the application.
int MessageBox(Window* owner, std::string_view text, std::uint32_t flags = kMbOk,
               std::string_view caption = {}, std::uint32_t helpId = 0);
// The text of the string resource.
int MessageBox(Window* owner, std::uint32_t stringId, std::uint32_t flags = kMbOk,
               std::uint32_t helpId = 0);

void SetMessageBoxScript(std::function<int(const MessageBoxRequest&)> script);

}  // namespace ui
