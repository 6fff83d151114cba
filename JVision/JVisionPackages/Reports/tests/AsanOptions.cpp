// The sanitizer run looks for memory faults of the package's code; the leaks it would list at exit
// are the toolkit's own caches, so leak checking is off.
extern "C" const char *__asan_default_options() {
    return "detect_leaks=0:abort_on_error=0:halt_on_error=1";
}
