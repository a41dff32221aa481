// The leak checker stumbles over the thread-local blocks that system modules unloaded during
// these tests leave behind, so this program is checked without scanning thread-local storage.
// Only sanitizer builds read this.

extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}
