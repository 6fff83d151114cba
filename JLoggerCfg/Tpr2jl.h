#pragma once
// TTpr2jl: the binding of the old-settings converter tpr2jl.so. The library lists the old-format
// archive databases of a project, lets the user pick some in its own dialog and writes them as
// import files (the settings file name preceded by "_") into the station folders.
#include "Platform/Guid.h"
#include "Platform/ModuleLoader.h"

#include <cstdint>
#include <string>

namespace jlgcfg {

#pragma pack(push, 1)
// One database in both directions of TPR2JL.
struct TImportEntry {
    uint8_t StationId;
    platform::Guid GUID;
};
#pragma pack(pop)
static_assert(sizeof(TImportEntry) == 17, "import entry is 17 bytes");

class TTpr2jl {
  public:
    // Loads the library file, binds its three exports and initialises it for the project; with
    // showMessages a missing library or export is reported in a box.
    TTpr2jl(bool showMessages, const std::string &libraryFile, const std::string &projectFile);
    ~TTpr2jl();
    TTpr2jl(const TTpr2jl &) = delete;
    TTpr2jl &operator=(const TTpr2jl &) = delete;

    bool Initialized = false;
    // What INIT answered: the number of old databases, or a negative code.
    int32_t InitResult = -1;

    // Shows the library's dialog with the configured databases left out; true with the converted
    // databases (owned by the library until this object goes) on "OK".
    bool Convert(int32_t &count, TImportEntry *&list);

  private:
    using TInit = int32_t (*)(const char *);
    using TDeinit = void (*)();
    using TConvert = uint32_t (*)(int32_t *, TImportEntry **);
    platform::Module Lib_;
    TInit INIT = nullptr;
    TDeinit DEINIT = nullptr;
    TConvert TPR2JL = nullptr;
};

} // namespace jlgcfg
