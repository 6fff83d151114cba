#pragma once
// The package-wide state of the journal database access package (one per process): the project,
// the data module, the rights binding, the archive binding and the passport picker, as the start
// entries make them. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

class TDM;
class TPRACCESS;
class TZuzudaz;

// The package's C exports.
#define DUTY_EXPORT extern "C" __attribute__((visibility("default")))

namespace dutydb {

// The code the rights library answers for a granted action of this package's binding.
inline constexpr int32_t kGrantedCode = 0x1D6A35;
static_assert(kGrantedCode >= 0 && kGrantedCode <= 4194303);

struct State {
    std::string projectFile;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TZuzudaz> rights;
    std::unique_ptr<TPRACCESS> archive;
    bool pickerMade = false;
};
State &state();

// Whether the rights binding grants the action to the current user (no login, no dialog); false
// without a binding.
bool granted(const std::string &action);

} // namespace dutydb
