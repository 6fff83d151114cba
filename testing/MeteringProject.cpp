/*
 * Builds the on-disk inputs of a metering test inside a temporary project: ini files beside a
 * fresh Firebird database, a controller XML, and archive samples. The configuration writers need
 * only the project folder, while the archive writers go through the database of an
 * ArchiveTestProject. Samples pass as time and value pairs through archiveEntry, then get sorted,
 * cut into daily chunks and written over one connection.
 */
#include "MeteringProject.h"

#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "CommonUnits/DA_Types.h"
#include "CommonUnits/ScramblePassword.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace testing_support {

void writeMeteringDatabase(TempProject &project, const std::vector<JournalRecord> &records) {
    project.writeText("Ziveredaze/Ziveredaze.ini",
                      "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n"
                      "Password=" +
                          ScramblePassword("masterkey") + "\r\n");
    project.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nIDJrnlUSPD=1\r\nIDFieldUSPD=1\r\nIDJrnlTU=2\r\nIDFieldTU=3\r\n"
                                              "IDFieldRefUSPD=2\r\nIDFieldKTT=5\r\nIDFieldKTN=4\r\n");
    const std::string file = project.path("Base/Ziveredaze.fdb");
    // Firebird creates the database file but not its parent folder, so the folder has to exist
    // before create.
    QDir().mkpath(QString::fromStdString(project.path("Base")));
    fb::Attachment db;
    db.create({file, "SYSDBA", {}, "NONE", {}}, 4096, "WIN1251");
    db.execImmediate("CREATE TABLE DOC_RECORDS (ID INTEGER NOT NULL PRIMARY KEY, ID_DOC_TYPE INTEGER, "
                     "XML_ATTRIBUTES BLOB SUB_TYPE 0)");
    // The declaration put in front names the code page the text is converted to, so a parser
    // decodes the bytes correctly; r.xml must carry no declaration of its own.
    for (const auto &r : records)
        db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)",
                {int64_t(r.id), int64_t(r.journal),
                 platform::toCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + r.xml)});
    db.detach();
}

void writeControllerConfig(TempProject &project, int controller, const std::string &name,
                           const std::vector<MeteringPassport> &passports) {
    // Names enter the XML as they are, so a caller passes markup characters already escaped.
    std::string params;
    for (const MeteringPassport &p : passports)
        params += "<Param><PasspID>" + std::to_string(p.number) + "</PasspID><Address>" + std::to_string(p.number) +
                  "</Address><Name>" + p.name + "</Name><TUAddr>" + std::to_string(p.point) + "</TUAddr></Param>";
    char guid[40];
    // The remainder keeps the GUID at 38 characters plus the terminator; controllers 7 and 107
    // both end in 07.
    std::snprintf(guid, sizeof guid, "{11111111-2222-3333-4444-5555555555%02d}", controller % 100);
    project.writeText("VrLogic/Cfg/cfg.xml", "<Config><Controller><Settings><KntrlrNumber>" +
                                                 std::to_string(controller) + "</KntrlrNumber><Name>" + name +
                                                 "</Name><StaticGUID>" + guid + "</StaticGUID></Settings><Params>" +
                                                 params + "</Params></Controller></Config>");
}

archivedb::Entry archiveEntry(double utc, float value, uint8_t quality, uint8_t valueType) {
    archivedb::Entry e;
    // Shifts the day count from 1899-12-30 to 1601-01-01, rounds to whole milliseconds, then
    // scales to 100 ns ticks: 45000.5 becomes 154205.5 days, 13323355200000 ms and
    // 133233552000000000 ticks. Rounding before the last factor removes the floating-point noise
    // of the day fraction.
    e.recordTime = std::llround((utc + 109205.0) * 86400000.0) * 10000;
    e.sample.TimeStamp = e.recordTime;
    e.sample.TagQuality = 192;
    e.sample.PasspQuality = quality;
    e.sample.ValueType = valueType;
    if (valueType == vtAnalog) {
        e.sample.Value.AsFloat = value;
    } else {
        // The cast drops the fraction, so 1.9 is stored as state 1; value has to lie within 0 to
        // 255.
        e.sample.Value.AsInt = 0;
        e.sample.Value.AsByte = static_cast<uint8_t>(value);
    }
    return e;
}

void writeArchiveEntries(archivedb::ArchiveTestProject &archive, int database, int32_t id,
                         std::vector<archivedb::Entry> entries) {
    std::sort(entries.begin(), entries.end(), [](auto &x, auto &y) { return x.recordTime < y.recordTime; });
    constexpr int64_t day = 864000000000LL;
    std::vector<archivedb::Chunk> chunks;
    for (const archivedb::Entry &e : entries) {
        // Relies on the sort above. The shift to 1601 is a whole number of days, so chunks split
        // at UTC midnight: 45000.9 gives quotient 154205 and 45001.0 gives 154206.
        if (chunks.empty() || chunks.back().entries.front().recordTime / day != e.recordTime / day)
            chunks.push_back(archivedb::Chunk{id, {}});
        chunks.back().entries.push_back(e);
    }
    archivedb::ArchiveConnection c(archive.dbFile(database), "SYSDBA", "");
    c.open();
    c.writeChunks(chunks, true);
}

void writeArchiveSamples(archivedb::ArchiveTestProject &archive, int32_t id,
                         const std::vector<std::pair<double, float>> &samples, uint8_t quality, uint8_t valueType) {
    std::vector<archivedb::Entry> entries;
    entries.reserve(samples.size());
    for (const auto &[t, v] : samples)
        entries.push_back(archiveEntry(t, v, quality, valueType));
    writeArchiveEntries(archive, 0, id, std::move(entries));
}

} // namespace testing_support
