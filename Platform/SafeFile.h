#pragma once
// Configuration files are replaced, never rewritten in place.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ReplaceOptions {
    std::string backupPath;  // previous version kept here when non-empty
    int mode = -1;           // permission bits of the new file (-1: keep the old file's, else 0644)
};

// Writes data to a temporary file in the same folder, flushes it to disk, keeps the previous
// version as the backup and renames the new file into place. The new file keeps the old one's
// group (where this account may give it). False (and error) on failure; the old file and the
// old backup are then untouched.
bool replaceFile(const std::string &path, std::string_view data, const ReplaceOptions &options = {},
                 std::string *error = nullptr);
// Replaces the file `to` the same way by a copy of the file `from` (with the permission bits of
// `from` unless options.mode sets them).
bool replaceFileWithCopy(const std::string &from, const std::string &to, const ReplaceOptions &options = {},
                         std::string *error = nullptr);
// Renames `from` to `to`, replacing a file of that name in one step (rename(2)): `to` is never
// missing on the way. False (and error) on failure, both files then untouched.
bool moveOver(const std::string &from, const std::string &to, std::string *error = nullptr);

// Whole file as bytes, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string &path);

} // namespace platform
