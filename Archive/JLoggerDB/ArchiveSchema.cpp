#include "ArchiveSchema.h"

namespace jloggerdb {

// The tables that the creation itself fills; the archive's data tables are added by the archive's schema.
std::vector<std::string> archiveSchemaScript() {
    return {
        "CREATE TABLE DB_CONFIG (\n"
        "  DB_NAME VARCHAR(255) CHARACTER SET NONE,\n"
        "  DB_TYPE INTEGER,\n"
        "  COMMENTS VARCHAR(1000) CHARACTER SET NONE,\n"
        "  DB_VERSION INTEGER)",
        "CREATE TABLE GUID (\n"
        "  DB_GUID CHAR(38) CHARACTER SET NONE NOT NULL)",
    };
}

std::vector<std::string> archiveGrants(const std::string &readerUser) {
    return {"GRANT SELECT ON DB_CONFIG TO " + readerUser, "GRANT SELECT ON GUID TO " + readerUser};
}

} // namespace jloggerdb
