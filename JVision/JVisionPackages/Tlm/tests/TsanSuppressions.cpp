// Qt's own event posting is not built with ThreadSanitizer: the event a worker thread allocates
// and the main thread frees is handed over under Qt's locks, which the sanitizer cannot see. The
// calls themselves travel through the instrumented hand-over queue of Platform/MainThread.
extern "C" const char *__tsan_default_suppressions() {
    return "race:QMetaCallEvent\n"
           "race:QCoreApplicationPrivate::sendPostedEvents\n"
           "race:QMetaObject::invokeMethodImpl\n";
}
