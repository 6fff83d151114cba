// The libraries outside the build (Qt, fontconfig) keep memory to the end: leaks are not looked at.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }
