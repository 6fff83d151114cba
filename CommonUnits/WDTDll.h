#pragma once
// Binding of the watchdog library WDT, a library of the same maker outside the system: none is
// shipped, the server configurator's watchdog dialog drives it when one is installed. Its
// configuration bytes, its status record and the meaning of the flag byte are the library's.
#include <cstdint>

#include "ModuleShell.h"

class TWDT : public TModuleShell {
  public:
    TWDT();
    ~TWDT() override;

    // Texts are windows-1251; START, STOP and SETTIMEOUT answer non-zero on success.
    int32_t (*INITIALIZE)(const char *libraryPath, const char *config, uint8_t flag) = nullptr;
    int32_t (*DEINITIALIZE)() = nullptr;
    int32_t (*SETUP)() = nullptr;
    int32_t (*GETCONFIG)(const void **data, int32_t *size) = nullptr;
    int32_t (*START)() = nullptr;
    int32_t (*STOP)() = nullptr;
    int32_t (*SETTIMEOUT)(int32_t seconds) = nullptr;
    int32_t (*GETSTATUS)(void *status) = nullptr; // optional

    std::string Config; // configuration text handed to INITIALIZE (UTF-8)
    uint8_t Flag = 1;

  protected:
    bool BindFunctions() override;
    void InitModule() override;
    void DeinitModule() override;
};
