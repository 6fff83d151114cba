#pragma once
// A database created for one test through the embedded engine, removed afterwards.
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class EmbeddedDb {
public:
    // Creates the file (folder made when missing) with the given default character set.
    explicit EmbeddedDb(std::string path, std::string_view charset = "WIN1251");
    ~EmbeddedDb();
    EmbeddedDb(const EmbeddedDb &) = delete;
    EmbeddedDb &operator=(const EmbeddedDb &) = delete;

    const std::string &path() const { return path_; }
    // Runs statements through isql-fb (one script, committed); returns isql's output.
    std::string isql(std::string_view script) const;

private:
    std::string path_;
};

// Runs isql-fb on a database with a script; returns stdout+stderr.
std::string runIsql(const std::string &database, std::string_view script);

// isql-fb -i on a script file with the given connection character set, stopping at the first
// error (-bail); returns stdout+stderr, exitCode gets isql's exit code.
std::string runIsqlFile(const std::string &database, const std::string &scriptFile, std::string_view charset,
                        int *exitCode);

// gfix -shut full -force 0 / gfix -online normal on a database file: every attachment of every
// process is cut, and the file refuses new ones until it is online again. Empty on success, else
// gfix's output.
std::string shutDownDatabase(const std::string &database);
std::string bringDatabaseOnline(const std::string &database);

} // namespace testing_support
