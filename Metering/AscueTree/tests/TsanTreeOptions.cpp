// The lookup test runs the embedded database engine in this process. The engine and Qt are not
// built with ThreadSanitizer; the engine's own recursive locks overflow the sanitizer's deadlock
// detector, so that detector is off here and reports inside those libraries are not ours.
extern "C" const char *__tsan_default_options() { return "detect_deadlocks=0"; }
extern "C" const char *__tsan_default_suppressions() {
    return "race:libQt6Core.so.6\n"
           "race:libQt6Gui.so.6\n"
           "race:libQt6Widgets.so.6\n"
           "race:libEngine12.so\n"
           "race:libfbclient.so\n"
           "race:dl-tls.c\n";
}
