// Qt is not built with ThreadSanitizer and its own mutexes (futex based: the event queue that
// posted calls go through, the thread pools of the GUI module) are invisible to it, so races
// reported inside Qt are not ours. The dynamic loader's thread-local blocks of libraries loaded at
// run time are allocated and freed under its own lock, which it does not see either.
extern "C" const char *__tsan_default_suppressions() {
    return "race:libQt6Core.so.6\n"
           "race:libQt6Gui.so.6\n"
           "race:libQt6Widgets.so.6\n"
           "race:dl-tls.c\n";
}
