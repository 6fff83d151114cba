#pragma once
// Makes an archive database file directly (tests, benchmarks and the demo's fixtures); the
// system creates its archive files through JLoggerDB.
#include <string>

namespace archivedb {

void createArchiveFile(const std::string &connection, const std::string &user, const std::string &password,
                       const std::string &guidText, const std::string &name, int typeCode, int version);

} // namespace archivedb
