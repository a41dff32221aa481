#pragma once
// No exception crosses the event loop: every handler the window layer calls runs guarded. An
// escaping exception is reported (to the installed reporter, else to standard error) and the
// event counts as handled.

#include <functional>
#include <string_view>

namespace ui {

using ErrorReporter = std::function<void(std::string_view where, std::string_view what)>;

// Replaces the reporter; an empty one restores the default. Returns the previous one.
ErrorReporter SetErrorReporter(ErrorReporter reporter);
void ReportError(std::string_view where, std::string_view what);

// Runs fn; an exception it throws is reported and swallowed. Returns false when one was thrown.
template <typename Fn>
bool Guarded(std::string_view where, Fn&& fn);

void ReportCurrentException(std::string_view where);

template <typename Fn>
bool Guarded(std::string_view where, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        ReportCurrentException(where);
        return false;
    }
}

}  // namespace ui
