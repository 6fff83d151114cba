#pragma once
// The archive algorithms over embedded archive databases made by the archive's creation library and
// filled through its store with known samples; the real reader bound as the report builder binds it.
#include "AlgFixture.h"

#include "ArchiveStore.h"
#include "ArchiveTestProject.h"

namespace alg_test {

// 2026-03-10 00:00 UTC as a TDateTime, and FILETIME of a UTC TDateTime.
double testDayUtc();
int64_t fileTimeOf(double utc);
archivedb::Entry analogAt(double utc, float v, uint8_t quality = 0);
archivedb::Entry discreteAt(double utc, uint8_t byte, uint8_t quality = 0);

class ArchiveAlgTest : public AlgTest {
  protected:
    // Parameters 1, 2 (analog) and 3 (discrete) in two databases of the same parameters.
    void SetUp() override;
    void TearDown() override;
    void write(int database, int32_t id, std::vector<archivedb::Entry> entries);
    QString alias(int database) const { return QString::fromStdString(archive->guidOf(database)); }
    // The parameter id in the database as the report builder binds it.
    TAlgParam param(int32_t id, int database = 0);
    // An absolute interval between two local times.
    static TIntTmp absolute(double beginLocal, double endLocal);
    double toUtc(double local) const;
    double toLocal(double utc) const;
    std::unique_ptr<archivedb::ArchiveTestProject> archive;
};

} // namespace alg_test
