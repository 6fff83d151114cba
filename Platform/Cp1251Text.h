#pragma once
// Code page 1251 at the boundaries (files, database columns, wires, C exports): the plain C++
// part, also compiled into code that links nothing but the C++ library.
#include <string>
#include <string_view>

namespace platform {

// windows-1251 bytes -> UTF-8.
std::string fromCp1251(std::string_view bytes);
// UTF-8 -> windows-1251 bytes; characters without a cp1251 form become '?'.
std::string toCp1251(std::string_view utf8);

// True when the bytes are valid UTF-8 (used to tell a UTF-8 file from a cp1251 one).
bool isValidUtf8(std::string_view bytes);

} // namespace platform
