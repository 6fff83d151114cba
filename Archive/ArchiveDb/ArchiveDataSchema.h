/*
 * Supplies the archive's SQL as text; the callers execute it. The fixed part describes the
 * parameters and the deviation codes, while the samples lie in one table per day, named like
 * DATA_2024_03_07 and created from a separate text. The two procedures find these tables by name
 * in RDB$RELATIONS and query them with EXECUTE STATEMENT, so the name pattern and the columns of
 * dayTableDdl must change together with the procedure bodies. The grants name the tables and
 * procedures and can run only after these exist.
 */
#pragma once
// The archive database's own tables, generator and procedures (ArchiveFormat.md), run after
// DB_CONFIG and GUID by the database creation. Header-only so that the creation library and the
// archive's own libraries share one text.
#include <string>
#include <vector>

#include "Platform/Cp1251.h"

namespace archivedb {

// Each element is one complete statement, so the semicolons inside procedure bodies need no
// special terminator, and the order matters: tables come before their index and rows. The code
// texts are converted to CP1251 because a CHARACTER SET NONE column stores the bytes as they come.
// GET_DAYS_STATS returns a row per day table and last a row with a null date and the grand total.
// It cuts the date out of the name at positions 6, 11 and 14. An empty day gives null times and,
// through COALESCE, 0 records; a null would turn the total null.
inline std::vector<std::string> archiveDataSchema() {
    // GET_SAMPLES_MANY_PARAMS strips quotes and blanks and adds a comma, so "'5', 7" becomes
    // "5,7," and the last id ends like the others. Empty items are skipped, a non-integer fails in
    // CAST, and ids come out in list order, a repeated one twice. Days without a table are passed
    // over. The limits apply on the first and last day only; days between run from 00:00 to the
    // end. BEGIN_MSEC 36000000 is 10:00, and a chunk from 09:50 to 10:10 is returned whole, since
    // it ends after the start.
    return {
        "CREATE TABLE ParamsGroupsNames (\n"
        "  GROUPID INTEGER NOT NULL PRIMARY KEY,\n"
        "  GROUPNAME VARCHAR(255) CHARACTER SET NONE,\n"
        "  IGNORE_FLAG SMALLINT DEFAULT 0 NOT NULL)",
        "CREATE TABLE ParamsInfo (\n"
        "  PARAMID INTEGER NOT NULL PRIMARY KEY,\n"
        "  GROUPID INTEGER,\n"
        "  STATIONID SMALLINT NOT NULL,\n"
        "  PASSPTYPE SMALLINT NOT NULL,\n"
        "  PASSPGROUP SMALLINT NOT NULL,\n"
        "  PASSPID INTEGER NOT NULL,\n"
        "  VALUETYPE SMALLINT,\n"
        "  STATIONNAME VARCHAR(255) CHARACTER SET NONE,\n"
        "  STATIONTYPE VARCHAR(255) CHARACTER SET NONE,\n"
        "  PASSPORTTYPE VARCHAR(255) CHARACTER SET NONE,\n"
        "  CIPHER VARCHAR(255) CHARACTER SET NONE,\n"
        "  FULLNAME VARCHAR(1000) CHARACTER SET NONE,\n"
        "  GROUPNAME VARCHAR(255) CHARACTER SET NONE,\n"
        "  MEASUREUNIT VARCHAR(64) CHARACTER SET NONE,\n"
        "  UPMEASURINGBORDER FLOAT,\n"
        "  DOWNMEASURINGBORDER FLOAT,\n"
        "  PMA FLOAT,\n"
        "  PMI FLOAT,\n"
        "  AMA FLOAT,\n"
        "  AMI FLOAT)",
        "CREATE UNIQUE INDEX PARAMSINFO_ADDRESS ON ParamsInfo (STATIONID, PASSPTYPE, PASSPGROUP, PASSPID)",
        "CREATE SEQUENCE GEN_PARAMID",
        "CREATE TABLE DERANGE_CODES (\n"
        "  CODE INTEGER NOT NULL PRIMARY KEY,\n"
        "  CODE_TEXT VARCHAR(255) CHARACTER SET NONE)",
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (5, 'норма -> выше нормы')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (6, 'норма -> ниже нормы')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (7, 'выше нормы -> норма')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (8, 'выше нормы -> ниже нормы')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (9, 'ниже нормы -> норма')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (10, 'ниже нормы -> выше нормы')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (24, 'разрыв после нормы')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (25, 'разрыв после выхода выше нормы')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (26, 'разрыв после выхода ниже нормы')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (27, 'разрыв после недостоверного значения')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (28, 'конец разрыва: выше нормы')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (29, 'конец разрыва: ниже нормы')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (30, 'конец разрыва: норма')"),
        platform::toCp1251("INSERT INTO DERANGE_CODES VALUES (31, 'конец разрыва: недостоверное значение')"),
        // Day tables: names are checked against the pattern before they reach EXECUTE STATEMENT.
        "CREATE PROCEDURE GET_DAYS_STATS\n"
        "RETURNS (WORK_DAY DATE, FIRST_RECORD_MSEC INTEGER, LAST_RECORD_MSEC INTEGER, QUAN_RECORDS INTEGER)\n"
        "AS\n"
        "  DECLARE VARIABLE TNAME VARCHAR(63);\n"
        "  DECLARE VARIABLE TOTAL INTEGER = 0;\n"
        "  DECLARE VARIABLE T1 TIME;\n"
        "  DECLARE VARIABLE T2 TIME;\n"
        "BEGIN\n"
        "  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS\n"
        "      WHERE RDB$RELATION_NAME STARTING WITH 'DATA_' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
        "      ORDER BY 1 INTO :TNAME DO\n"
        "  BEGIN\n"
        "    IF (TNAME SIMILAR TO 'DATA\\_[0-9]{4}\\_[0-9]{2}\\_[0-9]{2}' ESCAPE '\\') THEN\n"
        "    BEGIN\n"
        "      EXECUTE STATEMENT 'SELECT MIN(CLIENT_TIME), MAX(LAST_TIME), COALESCE(SUM(QUAN), 0) FROM ' || TNAME\n"
        "        INTO :T1, :T2, :QUAN_RECORDS;\n"
        "      WORK_DAY = CAST(SUBSTRING(TNAME FROM 6 FOR 4) || '-' || SUBSTRING(TNAME FROM 11 FOR 2) || '-' ||\n"
        "                      SUBSTRING(TNAME FROM 14 FOR 2) AS DATE);\n"
        "      FIRST_RECORD_MSEC = DATEDIFF(MILLISECOND FROM TIME '00:00:00' TO T1);\n"
        "      LAST_RECORD_MSEC = DATEDIFF(MILLISECOND FROM TIME '00:00:00' TO T2);\n"
        "      TOTAL = TOTAL + QUAN_RECORDS;\n"
        "      SUSPEND;\n"
        "    END\n"
        "  END\n"
        "  WORK_DAY = NULL;\n"
        "  FIRST_RECORD_MSEC = NULL;\n"
        "  LAST_RECORD_MSEC = NULL;\n"
        "  QUAN_RECORDS = TOTAL;\n"
        "  SUSPEND;\n"
        "END",
        // Chunks of the listed parameters that overlap the window, by id, then time. The id list is
        // read as integers only; each id reaches the day table's query as a parameter.
        "CREATE PROCEDURE GET_SAMPLES_MANY_PARAMS (\n"
        "  BEGIN_DATE DATE, BEGIN_MSEC INTEGER, END_DATE DATE, END_MSEC INTEGER, PARAM_IDS VARCHAR(32000))\n"
        "RETURNS (PARAMID INTEGER, WORK_DAY DATE, CLIENT_TIME TIME, LAST_TIME TIME, QUAN INTEGER,\n"
        "         PACKED SMALLINT, SAMPLES BLOB SUB_TYPE 0)\n"
        "AS\n"
        "  DECLARE VARIABLE REST VARCHAR(32000);\n"
        "  DECLARE VARIABLE P INTEGER;\n"
        "  DECLARE VARIABLE ID INTEGER;\n"
        "  DECLARE VARIABLE D DATE;\n"
        "  DECLARE VARIABLE TNAME VARCHAR(63);\n"
        "  DECLARE VARIABLE T1 TIME;\n"
        "  DECLARE VARIABLE T2 TIME;\n"
        "BEGIN\n"
        "  IF (BEGIN_DATE IS NULL OR END_DATE IS NULL OR PARAM_IDS IS NULL) THEN EXIT;\n"
        "  REST = REPLACE(REPLACE(PARAM_IDS, '''', ''), ' ', '') || ',';\n"
        "  WHILE (CHAR_LENGTH(REST) > 0) DO\n"
        "  BEGIN\n"
        "    P = POSITION(',' IN REST);\n"
        "    IF (P > 1) THEN\n"
        "    BEGIN\n"
        "      ID = CAST(SUBSTRING(REST FROM 1 FOR P - 1) AS INTEGER);\n"
        "      D = BEGIN_DATE;\n"
        "      WHILE (D <= END_DATE) DO\n"
        "      BEGIN\n"
        "        TNAME = 'DATA_' || LPAD(EXTRACT(YEAR FROM D), 4, '0') || '_' || LPAD(EXTRACT(MONTH FROM D), 2, '0')\n"
        "                || '_' || LPAD(EXTRACT(DAY FROM D), 2, '0');\n"
        "        IF (EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TNAME)) THEN\n"
        "        BEGIN\n"
        "          T1 = IIF(D = BEGIN_DATE, DATEADD(COALESCE(BEGIN_MSEC, 0) MILLISECOND TO TIME '00:00:00'),\n"
        "                   TIME '00:00:00');\n"
        "          T2 = IIF(D = END_DATE, DATEADD(COALESCE(END_MSEC, 86399999) MILLISECOND TO TIME '00:00:00'),\n"
        "                   TIME '23:59:59.9999');\n"
        "          WORK_DAY = D;\n"
        "          PARAMID = ID;\n"
        "          FOR EXECUTE STATEMENT ('SELECT CLIENT_TIME, LAST_TIME, QUAN, PACKED, SAMPLES FROM ' || TNAME ||\n"
        "              ' WHERE PARAMID = ? AND CLIENT_TIME <= ? AND LAST_TIME >= ? ORDER BY CLIENT_TIME') (ID, T2, T1)\n"
        "            INTO :CLIENT_TIME, :LAST_TIME, :QUAN, :PACKED, :SAMPLES DO\n"
        "            SUSPEND;\n"
        "        END\n"
        "        D = D + 1;\n"
        "      END\n"
        "    END\n"
        "    REST = SUBSTRING(REST FROM P + 1);\n"
        "  END\n"
        "END",
    };
}

// The user name goes into the statements as it stands, so it must be a valid SQL identifier. Day
// tables are not covered: they appear one by one, and EXECUTE STATEMENT reads them with the
// caller's rights, so the reader needs SELECT on each.
inline std::vector<std::string> archiveDataGrants(const std::string &readerUser) {
    return {"GRANT SELECT ON ParamsGroupsNames TO " + readerUser, "GRANT SELECT ON ParamsInfo TO " + readerUser,
            "GRANT SELECT ON DERANGE_CODES TO " + readerUser,
            "GRANT EXECUTE ON PROCEDURE GET_DAYS_STATS TO " + readerUser,
            "GRANT EXECUTE ON PROCEDURE GET_SAMPLES_MANY_PARAMS TO " + readerUser};
}

// Columns and key of one day table; the name comes from dayTableName only.
inline std::string dayTableDdl(const std::string &name) {
    // The name is used unquoted for the table and, behind PK_, for its key. The times carry no
    // date, as the table name gives the day; a chunk must therefore not cross midnight, or
    // LAST_TIME would lie before CLIENT_TIME and the overlap test would miss it. The key allows
    // one chunk per parameter and start time, and its column order suits the samples query, which
    // picks one PARAMID and sorts by CLIENT_TIME.
    return "CREATE TABLE " + name +
           " (\n"
           "  PARAMID INTEGER NOT NULL,\n"
           "  CLIENT_TIME TIME NOT NULL,\n"
           "  LAST_TIME TIME NOT NULL,\n"
           "  QUAN INTEGER NOT NULL,\n"
           "  PACKED SMALLINT NOT NULL,\n"
           "  SAMPLES BLOB SUB_TYPE 0 SEGMENT SIZE 4096,\n"
           "  CONSTRAINT PK_" +
           name + " PRIMARY KEY (PARAMID, CLIENT_TIME))";
}

} // namespace archivedb
