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
// version as the backup and renames the new file into place. False (and error) on failure;
// the old file is then untouched.
bool replaceFile(const std::string &path, std::string_view data, const ReplaceOptions &options = {},
                 std::string *error = nullptr);

// Whole file as bytes, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string &path);

} // namespace platform
