#pragma once
// The copy of an events database's interval into a new archive database.
#include <functional>
#include <string>

namespace tprarchiver {

struct EventsCopyRequest {
    std::string source;  // connection string of the source database
    std::string archive; // "server:file" of the archive database
    std::string user, password;
    double begin = 0, end = 0; // local date-times; events of [begin, end) in UTC are copied
    bool readOnly = true;
    std::string categoriesXml;
    std::function<bool()> cancelled; // asked every 1000 rows
};

// Empty on success, otherwise the error text (UTF-8). A failed or cancelled copy leaves no archive.
std::string makeEventsCopy(const EventsCopyRequest &request);

struct ParamsCopyRequest {
    std::string source;  // "server:file" of the source archive database
    std::string target;  // "server:file" of the new copy
    std::string user, password;
    double begin = 0, end = 0; // local date-times; samples of [begin, end) in UTC are copied
    bool readOnly = true;
    std::string parametersXml; // <DB> with Name, Params and Groups as in the settings file
    std::function<bool()> cancelled; // asked every 1000 chunks
};

// Empty on success, otherwise the error text (UTF-8). A failed or cancelled copy leaves no file,
// and an existing target is never touched.
std::string makeParamsCopy(const ParamsCopyRequest &request);

// "server:file" -> the connection string to use (the bare file for this computer's own server),
// the server ("" for this computer) and the file as the server sees it.
struct ArchiveTarget {
    std::string connection, server, file;
    bool local = true;
};
ArchiveTarget archiveTarget(const std::string &archive);

} // namespace tprarchiver
