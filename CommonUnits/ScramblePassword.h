#pragma once
// Passwords kept in settings files (archive configuration, JEvents.xml, Ziveredaze.ini, the
// wizard's files) are stored scrambled: every windows-1251 byte XORed with one key byte shared
// by the whole system. The same call scrambles and unscrambles. This is obfuscation for
// compatibility with the stored files, not protection.
// Also the hexadecimal helpers used for icons and binary blocks in text files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}

// The system-wide key byte. With the high bit alone, printable ASCII stays printable
// windows-1251 text (no control characters, quotes or plain spaces appear in the stored form).
inline constexpr uint8_t kScrambleKey = 0x80;

// UTF-8 text in, UTF-8 text out (the scrambled windows-1251 bytes read as text); characters
// that windows-1251 lacks become '?' first.
std::string ScramblePassword(std::string_view text);
// The same on windows-1251 bytes.
std::string ScramblePasswordBytes(std::string_view cp1251);

// A password in an INI value, scrambled as above. A scrambled form that an INI line cannot hold
// as it is (a NUL, CR, LF or other control byte, a byte that windows-1251 lacks, a blank at
// either end, enclosing quotes, or a text that itself begins with "$HEX:") is written as "$HEX:"
// and the hexadecimal of the scrambled bytes; every other one in the plain scrambled form.
// Reading takes both forms.
void WriteScrambledPassword(platform::IniFile &ini, std::string_view section, std::string_view key,
                            std::string_view password);
std::string ReadScrambledPassword(const platform::IniFile &ini, std::string_view section, std::string_view key);

// Two upper-case hexadecimal digits per byte; a count of 0 or less gives an empty text.
std::string BytesToHex(const void *bytes, int32_t count);
std::string BytesToHex(std::string_view bytes);

// Two digits per byte, high digit first (0-9, A-F, a-f); an odd last digit gives one more byte
// with that digit in its high half. Writes at most bufferSize bytes and returns the number
// written.
int32_t HexToBytes(std::string_view hex, uint8_t *buffer, size_t bufferSize);
std::vector<uint8_t> HexToBytes(std::string_view hex);
