#pragma once
// The journals frame's tests: a project with a journal database made by the creation path, the
// current user settable per case, statements run beside the frame's own connection, and a host
// that records what the frame asks of it.
#include "JournalDbFixture.h"
#include "JournalsFrame.h"

#include <string>
#include <vector>

namespace frame_test {

using jdb_test::rows;

// The journal project with the data module, its messages and events caught, and the current user
// of the rights library (as it gives the name: not upper-cased) taken from 'user' at every ask.
class JournalProjectWithUser : public jdb_test::JournalProject {
  public:
    JournalProjectWithUser();
    ~JournalProjectWithUser();
    std::string user = "Иванов";
};

// Statements as SYSDBA in WIN1251 (texts given in UTF-8); ddl: each on its own, outside a transaction.
void exec(const std::string &file, const std::vector<std::string> &statements, bool ddl = false);
// A field of a journal and, when level >= 0, the kind 2 row of user "ИВАНОВ" with that level.
void addField(const std::string &file, int journal, int id, const std::string &name, int dataType, int level,
              int number = -1);
// From now on an insert into USER_SETTINGS of that kind fails (trigger TEST_FAIL_INSERT), and
// again not. The data module reconnects, as its attachment keeps the triggers it has seen.
void failInserts(jdb_test::JournalProject &p, int kind);
void allowInserts(jdb_test::JournalProject &p);

class TestHost : public JournalsHost {
  public:
    bool setup = false;
    std::vector<std::string> events; // "group: text"
    std::vector<std::string> calls;
    bool SetupMode() const override { return setup; }
    void AddUserEvent(int group, const std::string &text) override {
        events.push_back(std::to_string(group) + ": " + text);
    }
    bool OffersReferenceBooks() const override { return true; }
    void OpenReferenceBooks(bool editable) override { calls.push_back(editable ? "books editable" : "books view"); }
    void ProgressText(const QString &text) override { calls.push_back("progress " + text.toStdString()); }
};

} // namespace frame_test
