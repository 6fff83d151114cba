/*
 * Binds the watchdog library's exports to function pointers and brackets its use with INITIALIZE
 * and DEINITIALIZE. Initialised links the two: shutdown calls the library only after a successful
 * start.
 */
#include "WDTDll.h"

TWDT::TWDT() : TModuleShell("WDT.dll", std::string()) {}

TWDT::~TWDT() {
    TWDT::DeinitModule();
}

bool TWDT::BindFunctions() {
    return BindTable({
        Export("INITIALIZE", true, INITIALIZE),
        Export("DEINITIALIZE", true, DEINITIALIZE),
        Export("SETUP", true, SETUP),
        Export("GETCONFIG", true, GETCONFIG),
        Export("START", true, START),
        Export("STOP", true, STOP),
        Export("SETTIMEOUT", true, SETTIMEOUT),
        Export("GETSTATUS", false, GETSTATUS),
    });
}

void TWDT::InitModule() {
    Initialised = false;
    // Named strings keep the converted texts alive while the library reads their pointers.
    const std::string path = ToLib(LibraryPath), config = ToLib(Config);
    const int32_t r = platform::guardedCall("INITIALIZE", "WDT", int32_t(-666),
                                            [&] { return INITIALIZE(path.c_str(), config.c_str(), Flag); });
    // Only 0 counts as success; -666 leaves the flag false.
    Initialised = r == 0;
}

void TWDT::DeinitModule() {
    if (Initialised && DEINITIALIZE)
        platform::guardedCall("DEINITIALIZE", "WDT", int32_t(-666), [&] { return DEINITIALIZE(); });
    Initialised = false;
    Connected = false;
}
