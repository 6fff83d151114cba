#pragma once
// The History package against the fake host: the host's archive interface forwarded to the real
// reader on an archive database made per test, passport information from a table, the extension
// settings in a document of the test.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "FakeHostArchive.h"
#include "History_Main.h"
#include "JVisionFakeHost.h"
#include "TovHistoryTrend.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <pugixml.hpp>

namespace histtest {

// 2026-03-10 00:00:00 UTC.
extern const int64_t kDay;
constexpr int64_t kSec = 10000000LL;
double dt(int64_t fileTime);
archivedb::Entry analog(int64_t t, float v, uint8_t quality = 0, uint8_t tagQuality = 192);
archivedb::Entry discrete(int64_t t, bool on);

// Samples of one parameter (several days allowed), written through the archive's own store.
void writeSamples(archivedb::ArchiveTestProject &proj, int32_t paramId, std::vector<archivedb::Entry> entries);

struct PasspRow {
    TPasspHead head;
    QString cipher, name, units;
    float limits[6];
};

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Parameters 1, 2 (analog, station 1 type 1 numbers 10, 11), 3 and 4 (discrete, 12, 13).
    archivedb::ArchiveTestProject &archive();
    std::string alias() const { return archive_ ? archive_->guid : std::string(); }
    void startArchive(); // makes the project and binds the reader through the host
    static TPassp passport(uint8_t station, uint8_t type, uint16_t number, uint8_t kind = 1);

    testing_support::FakeHost host;
    std::unique_ptr<archivedb::ArchiveTestProject> archive_;
    std::unique_ptr<testing_support::FakeHostArchive> reader;
    std::map<int, PasspRow> passports; // by passport number
    pugi::xml_document settings;       // the extension settings document
};

// A trend object shown as a frame, in set-up or work mode, of the given size.
std::unique_ptr<TTovHistoryTrend> makeTrend(int width = 640, int height = 420);
// Shows the trend as a frame in set-up mode (sample values, no reader thread), laid out.
void showInSetUpMode(TTovHistoryTrend &t);
// Adds a series on the archive parameter to the panel.
SeriesPoints &addSeries(TTovHistoryTrend &t, int panel, const QString &alias, int id, uint8_t kind = 1,
                        TColor color = 0xFF0000);

// The written XML file equals (canonically) tests/data/<expected>; HISTORY_WRITE_EXPECTED set in
// the environment regenerates the expected file from the written one.
void expectSameXml(const std::string &written, const std::string &expected);

// Runs the event loop until cond holds or the time (ms) has passed.
bool waitFor(const std::function<bool()> &cond, int ms = 20000);

} // namespace histtest
