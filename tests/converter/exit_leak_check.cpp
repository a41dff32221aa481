// The leak check at exit under the sanitizers, with a loaded module's thread-local block that
// starts 16 bytes into a page: the runtime must not read the bytes before it as the block's
// bounds (it did, and the check died at exit). The test runs with the sanitizer options of the
// test preset and a heap without quarantine, so that the block can be put in that place.
// Exit codes: 0 when the check passed, 77 when the block could not be placed.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    auto* touch = module != nullptr
                      ? reinterpret_cast<char* (*)()>(dlsym(module, "ZrTouchModuleBlock"))
                      : nullptr;
    if (touch == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[1], dlerror());
        return 2;
    }
    // Small blocks until one starts 16 bytes into a page; freed, it is the next one handed
    // out, and the module's block takes it.
    std::vector<void*> held;
    held.reserve(1 << 16);
    void* chosen = nullptr;
    while (chosen == nullptr && held.size() < held.capacity()) {
        void* block = std::malloc(24);
        if ((reinterpret_cast<std::uintptr_t>(block) & 4095) == 16) {
            chosen = block;
        } else {
            held.push_back(block);
        }
    }
    std::free(chosen);
    const bool placed = chosen != nullptr && touch() == chosen;
    for (void* block : held) {
        std::free(block);
    }
    if (!placed) {
        std::puts("the module's block could not be put 16 bytes into a page");
        return 77;
    }
    std::puts("the module's block starts 16 bytes into a page");
    return 0;
}
