#pragma once
// Password hashes, the reversible settings form, hexadecimal helpers and the project's registry code.
#include <cstdint>
#include <string>
#include <string_view>

#include "ScramblePassword.h" // BytesToHex

namespace zuzudaz {

// Two digits per byte (either case) into buffer, which holds at least text length / 2 bytes;
// returns the number of bytes written (stops at the first pair that is not hexadecimal).
int32_t HexToBytes(std::string_view text, void *buffer);

// The stored password form of USERLIST.USERPASSW: a salted Argon2id hash (libsodium's string form).
// Empty when hashing fails (out of memory).
std::string hashPassword(std::string_view password);
// True when the password matches the stored form (constant time in the hash).
bool verifyPassword(std::string_view password, std::string_view stored);
// A random token of 32 bytes as 64 hexadecimal digits, and the hash under which it is stored.
std::string newToken();
std::string tokenHash(std::string_view token);
// Constant-time equality of two texts.
bool equalSecret(std::string_view a, std::string_view b);

// The settings form: a reversible scrambling of a text kept in settings files (the database
// password in UserList.ini, the default user's entry in the settings store). It hides the text
// from a glance only; the files holding it are readable by their owner only.
std::string toSettingsForm(std::string_view text);
// The text back; false when the form is not valid hexadecimal.
bool fromSettingsForm(std::string_view form, std::string *text);

// Code of a project in the settings store: 10 bytes derived from the project file's full path,
// as 20 upper-case hexadecimal digits.
std::string projectRegistryCode(std::string_view projectFilePath);

} // namespace zuzudaz
