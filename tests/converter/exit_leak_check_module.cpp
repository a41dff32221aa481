// A module with a small block of thread-local storage of its own, loaded at run time, as the GL
// driver's shader compiler is: its block is taken from the heap on a thread's first use.

extern "C" {

thread_local char zrModuleBlock[24];

char* ZrTouchModuleBlock() {
    zrModuleBlock[0] = 1;
    return zrModuleBlock;
}
}
