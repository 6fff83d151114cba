#pragma once
// A project's metering configuration: Ziveredaze.ini naming the embedded journal database
// Base/Ziveredaze.fdb, ASCUE.ini naming its journals and fields (the metering template of a new
// project), and one table of journal records. Journal 1 holds controllers (F1 name), journal 2
// metering points (F2 controller record, F3 name, F4 and F5 ratios).
#include <QDir>
#include <string>
#include <vector>

#include "CommonUnits/ScramblePassword.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "TempProject.h"

namespace picker_test {

struct JournalRecord {
    int id, journal;
    std::string xml; // UTF-8, stored in CP1251
};

inline void writeMeteringDatabase(testing_support::TempProject &project, const std::vector<JournalRecord> &records) {
    project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n"
                                                   "Password=" + ScramblePassword("masterkey") + "\r\n");
    project.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nIDJrnlUSPD=1\r\nIDFieldUSPD=1\r\nIDJrnlTU=2\r\nIDFieldTU=3\r\n"
                                              "IDFieldRefUSPD=2\r\nIDFieldKTT=5\r\nIDFieldKTN=4\r\n");
    const std::string file = project.path("Base/Ziveredaze.fdb");
    QDir().mkpath(QString::fromStdString(project.path("Base")));
    fb::Attachment db;
    db.create({file, "SYSDBA", {}, "NONE", {}}, 4096, "WIN1251");
    db.execImmediate("CREATE TABLE DOC_RECORDS (ID INTEGER NOT NULL PRIMARY KEY, ID_DOC_TYPE INTEGER, "
                     "XML_ATTRIBUTES BLOB SUB_TYPE 0)");
    for (const auto &r : records)
        db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)",
                {int64_t(r.id), int64_t(r.journal),
                 platform::toCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + r.xml)});
    db.detach();
}

} // namespace picker_test
