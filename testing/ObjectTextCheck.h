#pragma once
// Component texts through Free Pascal's own class library: each text is converted with
// ObjectTextToBinary and back with ObjectBinaryToText by a small program the compiler builds once
// per call.
#include <string>
#include <vector>

namespace testing_support {

struct ObjectTextCheck {
    std::string error;             // empty when every text converted (else the compiler's or the converter's words)
    std::vector<std::string> back; // what ObjectBinaryToText wrote, one per text
};

ObjectTextCheck convertWithFreePascal(const std::vector<std::string> &texts);

} // namespace testing_support
