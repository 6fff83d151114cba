#pragma once
// Helpers shared by the stand-in libraries of the binding tests.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

// Result of an initialisation export: STUB_INIT_RESULT in the environment, 0 when unset.
inline int32_t stubInitResult() {
    const char *v = std::getenv("STUB_INIT_RESULT");
    return v ? std::atoi(v) : 0;
}

// Appends one line (an export's name and its arguments) to the file named by STUB_CALL_LOG.
inline void stubLog(const char *line) {
    const char *path = std::getenv("STUB_CALL_LOG");
    if (!path || !*path)
        return;
    if (FILE *f = std::fopen(path, "a")) {
        std::fputs(line, f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}
