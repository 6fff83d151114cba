// Any text in one language: the front end, the compiler and a bounded run must neither crash nor
// hang nor grow without bound. The language is fixed when the target is built (SCRIPT_LANGUAGE_ID:
// 0 PascalScript, 1 BasicScript, 2 JScript, 3 C++Script).
#include "Platform/Script/Interpreter.h"

#include <cstddef>
#include <cstdint>

#ifndef SCRIPT_LANGUAGE_ID
#define SCRIPT_LANGUAGE_ID 0
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace platform::script;
    static std::shared_ptr<const Library> lib = makeStandardLibrary(true);
    if (size > 64 * 1024)
        return 0;
    Interpreter interp(lib);
    Limits limits;
    limits.maxSteps = 20000;
    limits.maxMilliseconds = 200;
    limits.maxStringLength = 1 << 20;
    limits.maxArrayLength = 1 << 16;
    interp.setLimits(limits);
    interp.setLanguage(Interpreter::languages().value(SCRIPT_LANGUAGE_ID));
    interp.setSource(QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (interp.compile())
        interp.execute();
    else
        (void)interp.compileError().position;
    return 0;
}
