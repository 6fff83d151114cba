// Qt is not built with ThreadSanitizer and its own mutexes (futex based: the event queue that
// posted calls go through) are invisible to it, so races reported inside Qt are not ours.
extern "C" const char *__tsan_default_suppressions() {
    return "race:libQt6Core.so.6\n";
}
