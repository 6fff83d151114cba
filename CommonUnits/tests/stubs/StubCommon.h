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

// An export that is only looked up, never called by the tests.
#define STUB_PRESENT(name)                                                                                             \
    STUB_EXPORT int32_t name() {                                                                                       \
        return 0;                                                                                                      \
    }

// windows-1251 text of a UTF-8 literal, for answers of the stand-ins (Cyrillic letters only).
inline const char *stubCp1251(const char *utf8, char *buffer, size_t size) {
    size_t o = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8); *p && o + 1 < size;) {
        if (*p < 0x80) {
            buffer[o++] = static_cast<char>(*p++);
        } else {
            unsigned cp = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
            p += 2;
            if (cp >= 0x410 && cp <= 0x44F)
                buffer[o++] = static_cast<char>(0xC0 + (cp - 0x410));
            else if (cp == 0x401)
                buffer[o++] = static_cast<char>(0xA8);
            else if (cp == 0x451)
                buffer[o++] = static_cast<char>(0xB8);
            else
                buffer[o++] = '?';
        }
    }
    buffer[o] = 0;
    return buffer;
}
