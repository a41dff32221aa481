#include "platform/ui/errors.h"

#include <cstdio>
#include <exception>
#include <string>

namespace ui {

namespace {
ErrorReporter& Reporter() {
    static ErrorReporter reporter;
    return reporter;
}
}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
    ErrorReporter old = std::move(Reporter());
    Reporter() = std::move(reporter);
    return old;
}

void ReportError(std::string_view where, std::string_view what) {
    if (Reporter()) {
        Reporter()(where, what);
        return;
    }
    std::fprintf(stderr, "zenor: unhandled error in %.*s: %.*s\n", int(where.size()), where.data(),
                 int(what.size()), what.data());
}

void ReportCurrentException(std::string_view where) {
    try {
        throw;
    } catch (const std::exception& e) {
        ReportError(where, e.what());
    } catch (...) {
        ReportError(where, "unknown exception");
    }
}

}  // namespace ui
