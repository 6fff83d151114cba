// Journal fields of the demo tools and the per-user access rows that show them.
#pragma once

#include "DataModule.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct JournalField {
    int64_t id;
    const char *name; // UTF-8
    int type;
    int64_t refField = 0; // the field a reference shows, 0 for none
};

// The journal's fields with fixed ids, numbered in the given order; only the missing ones are
// added. Returns how many were added.
inline int ensureJournalFields(fb::Transaction &tr, int64_t journal, const std::vector<JournalField> &fields) {
    int added = 0;
    int64_t number = 0;
    for (const JournalField &f : fields) {
        ++number;
        if (!tr.query("SELECT 1 FROM DOC_FIELDS WHERE ID = ?", {f.id}).empty())
            continue;
        tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES "
                   "(?, ?, ?, ?, ?, ?)",
                   {f.id, journal, journaldb::dbText(f.name), number, int64_t(f.type),
                    f.refField ? fb::Value(f.refField) : fb::Value(fb::Null{})});
        ++added;
    }
    return added;
}

// Every field of the journals visible and editable for the user (the journals' access is per
// user and field), the user's earlier rows for those journals replaced.
inline void grantJournalFields(fb::Transaction &tr, const std::vector<int64_t> &journals, const std::string &user,
                               int width) {
    const fb::Value name = journaldb::dbText(QString::fromStdString(user).toUpper().toStdString());
    const std::string xml = "<field><width>" + std::to_string(width) + "</width><access>2</access></field>";
    for (const int64_t journal : journals) {
        tr.execute("DELETE FROM USER_SETTINGS WHERE NAME = ? AND DOC_ID = ? AND DATA_TYPE = 2", {name, journal});
        for (const fb::Row &f : tr.query("SELECT ID FROM DOC_FIELDS WHERE ID_DOC_TYPE = ?", {journal}))
            tr.execute("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (?, ?, ?, 2, ?)",
                       {journal, f[0], name, xml});
    }
}

} // namespace demo
