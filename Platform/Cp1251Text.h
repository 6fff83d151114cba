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
// The same into out, at most capacity bytes (one a character): the first bytes of toCp1251(utf8).
// Returns how many it wrote.
size_t toCp1251(std::string_view utf8, char *out, size_t capacity);

// True when the bytes are valid UTF-8 (used to tell a UTF-8 file from a cp1251 one).
bool isValidUtf8(std::string_view bytes);

} // namespace platform
