// The program: the converter's application on the window layer.

#include <malloc.h>

#include <QApplication>
#include <string>
#include <vector>

#include "converter/application/app.h"
#include "platform/ui/application.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(ZR_ADDRESS_SANITIZER)
// Sanitizer builds only. The runtime's hook on __tls_get_addr guesses the bounds of a dynamic
// thread-local block from the 16 bytes before it when the block starts 16 bytes into a page, a
// header that current C libraries no longer write. The GL driver's shader compiler has such a
// block on the drawing thread, and the heap puts it there now and then: the leak check at exit
// then scans a made-up range and dies ("Tracer caught signal 11"), failing the exit. Without
// the hook nothing is lost: on these C libraries it records no block with a size anyway.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
    // Every thread shares one heap. Loading prepares meshes on all cores and the driver draws on
    // as many threads; with a heap for each, the pages those heaps hold side by side made the
    // start with a model of a million triangles 25 to 35 MiB larger at its peak.
    mallopt(M_ARENA_MAX, 1);
    ui::PreferX11Platform();
    QApplication qt(argc, argv);
    QApplication::setApplicationName("zenor");
    std::vector<std::string> args(argv + 1, argv + argc);
    converter::CK4VConverterApp app;
    int code = 1;
    if (app.InitInstance(args)) {
        code = QApplication::exec();
    }
    const int exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
