/*
 * Supplies the History tests with a simulated host, a small archive database and ready-made
 * trends. HostFixture::SetUp() installs the host's answers and then registers the package against
 * that host. A test that needs stored data fills the project from archive() through writeSamples()
 * and attaches a reader with startArchive(). The free functions build samples and trends, compare
 * saved XML with a stored file and run the event loop until a condition holds.
 */
#include "HistoryFixture.h"

#include "Historytrend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <ctime>

namespace {
// Local times of these tests are those of Berlin (a zone with a daylight-saving change).
const bool kZone = [] {
    // The last argument 1 overrides a TZ inherited from the environment, and tzset() makes the C
    // library take it up. This runs during static initialization, before kDay below is computed.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();
} // namespace

namespace histtest {

const int64_t kDay = archivedb::dayStartFileTime(archivedb::Day{2026, 3, 10});

double dt(int64_t ft) { return platform::dateTimeFromFileTime(ft); }

// The same time goes into the record and the sample. Mind the argument order: the passport quality
// comes before the tag quality.
archivedb::Entry analog(int64_t t, float v, uint8_t quality, uint8_t tagQuality) {
    archivedb::Entry e;
    e.recordTime = t;
    e.sample.TimeStamp = t;
    e.sample.TagQuality = tagQuality;
    e.sample.PasspQuality = quality;
    e.sample.ValueType = vtAnalog;
    e.sample.Value.AsFloat = v;
    return e;
}

archivedb::Entry discrete(int64_t t, bool on) {
    archivedb::Entry e;
    e.recordTime = t;
    e.sample.TimeStamp = t;
    e.sample.TagQuality = 192;
    e.sample.PasspQuality = 0;
    e.sample.ValueType = vtDiscrete;
    // Cleared before AsByte is set, so that the whole integer is defined and the state byte is not
    // wiped afterwards.
    e.sample.Value.AsInt = 0;
    e.sample.Value.AsByte = on ? 1 : 0;
    return e;
}

// Sorts its own copy, because the loop compares an entry only with the last chunk; unsorted input
// would split one day over several chunks.
void writeSamples(archivedb::ArchiveTestProject &proj, int32_t paramId, std::vector<archivedb::Entry> entries) {
    std::sort(entries.begin(), entries.end(), [](auto &a, auto &b) { return a.recordTime < b.recordTime; });
    std::vector<archivedb::Chunk> chunks;
    for (const archivedb::Entry &e : entries) {
        // Integer division cuts the time down to a multiple of 24 hours, with no zone shift:
        // 200000 * kSec becomes 172800 * kSec.
        const int64_t day = (e.recordTime / (86400 * kSec)) * 86400 * kSec;
        if (chunks.empty() || (chunks.back().entries.front().recordTime / (86400 * kSec)) * 86400 * kSec != day)
            chunks.push_back(archivedb::Chunk{paramId, {}});
        chunks.back().entries.push_back(e);
    }
    archivedb::ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
    c.open();
    c.writeChunks(chunks, true);
}

TPassp HostFixture::passport(uint8_t station, uint8_t type, uint16_t number, uint8_t kind) {
    TPassp p{};
    p.Head = {station, type, 0, number};
    p.ValueType = kind;
    return p;
}

void HostFixture::SetUp() {
    // Pairs of upper and lower border in the order measuring, warning, alarm; the host answer
    // below reads them by these indexes.
    const float lim[6] = {100, 0, 80, 20, 90, 10};
    auto row = [&](uint16_t n, const char *cipher, const char *name, const char *units) {
        PasspRow r{{1, 1, 0, n}, QString::fromUtf8(cipher), QString::fromUtf8(name), QString::fromUtf8(units), {}};
        std::copy(lim, lim + 6, r.limits);
        passports[n] = r;
    };
    row(10, "T1", "Температура 1", "°C");
    row(11, "T2", "Температура 2", "°C");
    row(12, "D1", "Насос 1", "");
    row(13, "D2", "Насос 2", "");
    host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [this](const TPasspHead *h, TPasspInfo *info) {
        if (!h || !info)
            return false;
        auto it = passports.find(h->PasspID);
        // Only the number and station 1 are matched, not the type. An unknown passport clears the
        // caller's record, so no old values remain in it.
        if (it == passports.end() || h->StationID != 1) {
            *info = TPasspInfo{};
            return false;
        }
        const PasspRow &r = it->second;
        info->StationName = QStringLiteral("Станция 1");
        info->PasspTypeName = QStringLiteral("Аналоговый");
        info->Cipher = r.cipher;
        info->GroupName = QStringLiteral("Группа");
        info->ParamName = r.name;
        info->Units = r.units;
        info->UpMeasuringBorder = r.limits[0];
        info->DownMeasuringBorder = r.limits[1];
        info->UpWarningBorder = r.limits[2];
        info->DownWarningBorder = r.limits[3];
        info->UpAlarmBorder = r.limits[4];
        info->DownAlarmBorder = r.limits[5];
        return true;
    });
    host.handle<void(const QString &, pugi::xml_node &)>(
        "GetSettingsXMLNodeIntf", [this](const QString &name, pugi::xml_node &node) {
            // Nodes are created on first request and live in the fixture's document, so a later
            // request for the same name gets back what was written.
            pugi::xml_node root = settings.child("Settings");
            if (!root)
                root = settings.append_child("Settings");
            const std::string n = name.toStdString();
            node = root.child(n.c_str());
            if (!node)
                node = root.append_child(n.c_str());
        });
    host.handle<TColor(uint8_t)>("GetAlarmColor", [](uint8_t k) -> TColor {
        const TColor c[5] = {0x00FF00, 0x00FFFF, 0x0080FF, 0xFF00FF, 0x0000FF};
        return k < 5 ? c[k] : TColor(0);
    });
    // Local time by the zone rules of the process until a reader answers.
    host.handle<TDateTime(TDateTime)>("UTCToLocalTime", [](TDateTime t) {
        // In winter 12:00 UTC becomes 13:00 here; the next handler does the reverse.
        return platform::dateTimeFromQDateTime(platform::qDateTimeFromDateTime(t, Qt::UTC).toLocalTime());
    });
    host.handle<TDateTime(TDateTime)>("LocalTimeToUTC", [](TDateTime t) {
        return platform::dateTimeFromQDateTime(platform::qDateTimeFromDateTime(t, Qt::LocalTime).toUTC());
    });
    // Without a reader the archive knows nothing.
    host.answer<int32_t>("GetDBParamInfo", -6);
    host.answer<int32_t>("GetDBParamByPasspEx", -33);
    host.answer<int32_t>("GetDBInfo", -6);
    // Comes after the handlers, so that they are in place if registration calls the host.
    ASSERT_TRUE(RegisterAllTovClasses([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                                         const QString &) { return true; },
                                      &host));
    THistoryTrendFrame::NowUTCProvider = nullptr;
}

// The package is finalized while the reader still exists. The clock override is static and would
// otherwise carry over into the next test.
void HostFixture::TearDown() {
    FinalizeHistoryPackage();
    reader.reset();
    THistoryTrendFrame::NowUTCProvider = nullptr;
}

// Created on first use and then shared within the test. Numbers 10 to 13 and the names match the
// passports of SetUp().
archivedb::ArchiveTestProject &HostFixture::archive() {
    if (!archive_)
        archive_ = std::make_unique<archivedb::ArchiveTestProject>(std::vector<archivedb::TestParam>{
            {1, 1, 1, 0, 10, 1, "T1"}, {2, 1, 1, 0, 11, 1, "T2"}, {3, 1, 1, 0, 12, 2, "D1"}, {4, 1, 1, 0, 13, 2, "D2"}});
    return *archive_;
}

void HostFixture::startArchive() {
    // Called for its side effect: archive_ must exist before the next line dereferences it.
    archive();
    reader = std::make_unique<testing_support::FakeHostArchive>(host, archive_->project.projectFile());
    ASSERT_TRUE(reader->ok()) << reader->error();
}

std::unique_ptr<TTovHistoryTrend> makeTrend(int width, int height) {
    auto t = std::make_unique<TTovHistoryTrend>(nullptr);
    t->resize(width, height);
    return t;
}

void showInSetUpMode(TTovHistoryTrend &t) {
    t.FWorkMode = false;
    t.SetTrendViewMode(0);
    t.SetAdjustMode();
    t.Frame()->ApplySettings(&t);
    t.show();
    QApplication::processEvents();
}

// Use the returned reference before adding more panels or series, as growth of the containers may
// move the element.
SeriesPoints &addSeries(TTovHistoryTrend &t, int panel, const QString &alias, int id, uint8_t kind, TColor color) {
    // Asking for panel 2 of an empty trend adds three panels, indexes 0 to 2.
    while (t.PanelsCount() <= panel)
        t.AddPanel(QStringLiteral("Панель ") + QString::number(t.PanelsCount() + 1), QString());
    TSeriesPanel &p = t.FPanels[static_cast<size_t>(panel)];
    SeriesPoints s;
    s.Name = QStringLiteral("S") + QString::number(p.Series.size());
    s.DBAlias = alias;
    s.DBParamID = id;
    s.Passport.ValueType = kind;
    s.SeriesColor = color;
    s.UseParameterIDAsSeriesName = false;
    s.ForePaint = false;
    p.Series.push_back(s);
    // Keeps one axis entry per series added here, at the same index.
    p.CustomAxises.emplace_back();
    return p.Series.back();
}

void expectSameXml(const std::string &written, const std::string &expectedName) {
    const std::string expected = std::string(VERAN_SOURCE_DIR) + "/JVision/JVisionPackages/History/tests/data/" + expectedName;
    // Canonical form makes attribute order and quoting irrelevant, while whitespace between
    // elements still counts.
    auto canonical = [](const std::string &file) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--c14n"), QString::fromStdString(file)});
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    };
    // QFile::copy() does not overwrite, hence the removal first. In this mode the comparison below
    // runs against the file just stored.
    if (qEnvironmentVariableIsSet("HISTORY_WRITE_EXPECTED")) {
        QFile::remove(QString::fromStdString(expected));
        QFile::copy(QString::fromStdString(written), QString::fromStdString(expected));
    }
    const QByteArray got = canonical(written), want = canonical(expected);
    // Empty output means a missing file or that xmllint did not run; two empty results would
    // otherwise compare equal.
    ASSERT_FALSE(want.isEmpty()) << expected;
    EXPECT_EQ(got.toStdString(), want.toStdString());
}

// The condition is tested before the clock, so one that already holds succeeds even with ms of 0.
// Events are processed between tests, since the awaited change may depend on them.
bool waitFor(const std::function<bool()> &cond, int ms) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace histtest
