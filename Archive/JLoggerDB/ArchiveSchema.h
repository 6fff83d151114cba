#pragma once
// Statements that make the archive database's tables after CREATE DATABASE.
#include <string>
#include <vector>

namespace jloggerdb {
std::vector<std::string> archiveSchemaScript();
std::vector<std::string> archiveGrants(const std::string &readerUser);
} // namespace jloggerdb
