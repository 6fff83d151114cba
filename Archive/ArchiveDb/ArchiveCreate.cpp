/*
 * Creates a Firebird database and fills it in a fixed order: the schema statements and the
 * reader's grants run first, one by one, and then a single transaction writes the GUID and
 * DB_CONFIG rows, which need those tables.
 */
#include "ArchiveCreate.h"

#include "Archive/JLoggerDB/ArchiveSchema.h"
#include "Platform/InstallSettings.h"
#include "Platform/Firebird/Firebird.h"

#include <QDir>
#include <QFileInfo>

namespace archivedb {

void createArchiveFile(const std::string &connection, const std::string &user, const std::string &password,
                       const std::string &guidText, const std::string &name, int typeCode, int version) {
    // Only a local path gets its folder made. "host:/a/b.fdb" has a colon and no leading slash, so
    // it names a server and is left alone; for "/a/b.fdb" the folder /a is created.
    if (connection.find(':') == std::string::npos || connection[0] == '/')
        QDir().mkpath(QFileInfo(QString::fromStdString(connection)).absolutePath());
    fb::Attachment db;
    db.create({connection, user, password, "NONE", {}}, 4096, "NONE");
    for (const std::string &sql : jloggerdb::archiveSchemaScript())
        db.execImmediate(sql);
    for (const std::string &sql : jloggerdb::archiveGrants(install::readerUser()))
        db.execImmediate(sql);
    fb::Transaction tr(db);
    {
        fb::Statement st(tr, "INSERT INTO GUID (DB_GUID) VALUES (?)");
        st.setText(0, guidText);
        st.execute();
    }
    {
        fb::Statement st(tr, "INSERT INTO DB_CONFIG (DB_NAME, DB_TYPE, COMMENTS, DB_VERSION) VALUES (?, ?, '', ?)");
        st.setText(0, name);
        st.setInt(1, typeCode);
        st.setInt(2, version);
        st.execute();
    }
    tr.commit();
}

} // namespace archivedb
