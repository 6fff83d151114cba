/*
 * Puts together the SQL for a new archive database as lists of single statements, to be executed
 * one by one in the order returned. The tables come first and the grants are a separate list,
 * which has to run after them because it names those tables.
 */
#include "ArchiveSchema.h"

#include "Archive/ArchiveDb/ArchiveDataSchema.h"

namespace jloggerdb {

// DB_CONFIG and GUID, which the creation fills, then the archive's own tables and procedures.
std::vector<std::string> archiveSchemaScript() {
    // The sizes matter to the code that fills these tables: a GUID in braces takes exactly 38
    // characters (32 digits, 4 hyphens, 2 braces), and name and comments are cut to 255 and 1000
    // before the insert.
    std::vector<std::string> script = {
        "CREATE TABLE DB_CONFIG (\n"
        "  DB_NAME VARCHAR(255) CHARACTER SET NONE,\n"
        "  DB_TYPE INTEGER,\n"
        "  COMMENTS VARCHAR(1000) CHARACTER SET NONE,\n"
        "  DB_VERSION INTEGER)",
        "CREATE TABLE GUID (\n"
        "  DB_GUID CHAR(38) CHARACTER SET NONE NOT NULL)",
    };
    for (std::string &s : archivedb::archiveDataSchema())
        script.push_back(std::move(s));
    for (std::string &s : archivedb::archiveStatisticsSchema())
        script.push_back(std::move(s));
    return script;
}

std::vector<std::string> archiveGrants(const std::string &readerUser) {
    std::vector<std::string> grants = {"GRANT SELECT ON DB_CONFIG TO " + readerUser,
                                       "GRANT SELECT ON GUID TO " + readerUser};
    for (std::string &s : archivedb::archiveDataGrants(readerUser))
        grants.push_back(std::move(s));
    return grants;
}

} // namespace jloggerdb
