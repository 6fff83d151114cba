/*
 * Gives the archive tests a project with real databases, a reader opened on it and helpers that
 * make samples, parameters and intervals. Set-up builds the archive first, then opens the global
 * reader on its project file, then binds the report to database 0. Tests write samples in UTC,
 * while intervals are in local time, so the reader's own conversions link the two.
 */
#include "ArchiveAlgFixture.h"

#include "Rpglobals.h"

#include "MeteringProject.h"

#include "CommonUnits/Tpracs.h"

#include <QDate>
#include <cmath>

namespace alg_test {

double testDayUtc() {
    return QDate(1899, 12, 30).daysTo(QDate(2026, 3, 10));
}

// 109205 days separate the FILETIME epoch, 1601-01-01, from the TDateTime zero, 1899-12-30. One
// millisecond is 10000 FILETIME units.
int64_t fileTimeOf(double utc) {
    // Whole milliseconds, as the archive's clients write them.
    return std::llround((utc + 109205.0) * 86400000.0) * 10000;
}

archivedb::Entry analogAt(double utc, float v, uint8_t quality) {
    return testing_support::archiveEntry(utc, v, quality, vtAnalog);
}

archivedb::Entry discreteAt(double utc, uint8_t byte, uint8_t quality) {
    return testing_support::archiveEntry(utc, byte, quality, vtDiscrete);
}

void ArchiveAlgTest::SetUp() {
    AlgTest::SetUp();
    archive = std::make_unique<archivedb::ArchiveTestProject>(
        std::vector<archivedb::TestParam>{{1, 1, 1, 0, 10, 1, "T_W"}, {2, 1, 1, 0, 11, 1, "P_L"}, {3, 1, 2, 0, 12, 2, "PUMP"}},
        std::string(), std::string(), true, archivedb::TestArchiveKind{0, false, 10, 2});
    ProjectFile = archive->project.projectFile();
    TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent);
    ASSERT_TRUE(TprAccess->Initialised) << TprAccess->LastError;
    report->DBAlias = alias(0);
}

// The reader is deleted before the archive it was opened on.
void ArchiveAlgTest::TearDown() {
    owned.clear();
    delete TprAccess;
    TprAccess = nullptr;
    AlgTest::TearDown();
    archive.reset();
}

void ArchiveAlgTest::write(int database, int32_t id, std::vector<archivedb::Entry> entries) {
    testing_support::writeArchiveEntries(*archive, database, id, std::move(entries));
}

TAlgParam ArchiveAlgTest::param(int32_t id, int database) {
    // The numbers must match the parameters created in SetUp: ids 1 to 3 give 10 to 12, and id 3
    // alone has type 2.
    TAlgParam p = MakeParam(id, 1, id == 3 ? 2 : 1, 0, static_cast<uint16_t>(9 + id), QStringLiteral("Параметр %1").arg(id),
                            alias(database));
    return p;
}

TIntTmp ArchiveAlgTest::absolute(double b, double e) {
    return AbsoluteInterval(b, e);
}

double ArchiveAlgTest::toUtc(double local) const {
    return TprAccess->LOCALTIMETOUTC(local);
}

double ArchiveAlgTest::toLocal(double utc) const {
    return TprAccess->UTCTOLOCALTIME(utc);
}

} // namespace alg_test
