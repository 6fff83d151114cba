// The history label: its request intervals, number format and captions, the request cycle against
// the real archive, its ControlXML, and the property form driven as a person would.
#include "HistoryFixture.h"
#include "HistoryLabel.h"
#include "Histlabelprop.h"
#include "Platform/Format/Format.h"
#include "Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace histtest;
namespace fmt = platform::format;

namespace {

// Times default to midnight, so at(2026, 1, 20) is the start of that day. The values are local
// wall-clock times; nothing here converts them to UTC.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return fmt::encodeDateTime(y, mo, d, h, mi, s); }
// Borders are compared as text to the second, so an expected value reads as a wall-clock time and
// the tests need no exact equality between day fractions.
std::string text(TDateTime t) { return fmt::formatDateTime("yyyy-mm-dd hh:nn:ss", t); }

// Serialises the label below a Control element. The raw format adds no indentation or line breaks,
// so two results can be compared as strings and searched for fragments such as <Size>14</Size>.
// The text can be parsed again and its first child passed to SetXMLControlData.
std::string xmlOf(THistoryLabel &l) {
    pugi::xml_document d;
    l.GetXMLControlData(d.append_child("Control"));
    std::ostringstream s;
    d.first_child().print(s, "", pugi::format_raw);
    return s.str();
}

class HistoryLabelTest : public HostFixture {
  protected:
    // NowProvider is static and outlives a test. Without the reset, a fixed clock set by one test
    // would still answer for labels made in a later one.
    void TearDown() override {
        THistoryLabel::NowProvider = nullptr;
        HostFixture::TearDown();
    }
};

} // namespace

// CalcRequestBorders takes the current time as an argument, so this test needs neither the host
// fixture nor NowProvider.
TEST(HistoryLabelBorders, EveryIntervalAndType) {
    struct Case {
        int interval, type;
        TDateTime now;
        const char *begin, *end;
    };
    const TDateTime t1 = at(2026, 3, 10, 14, 37, 20);
    // The interval runs from 0 to 7: minute, half hour, hour, day, week, month, quarter, year.
    // Type 0 goes from the start of the current interval to now, type 1 covers the whole previous
    // interval, and type 2 goes back one interval length from now. For the half hour at 14:37:20,
    // type 0 begins at 14:30:00 and type 2 at 14:07:20; at 14:12, type 1 covers 13:30 to 14:00.
    const Case cases[] = {
        {2, 0, t1, "2026-03-10 14:00:00", "2026-03-10 14:37:20"},
        {2, 1, t1, "2026-03-10 13:00:00", "2026-03-10 14:00:00"},
        {2, 2, t1, "2026-03-10 13:37:20", "2026-03-10 14:37:20"},
        {0, 0, t1, "2026-03-10 14:37:00", "2026-03-10 14:37:20"},
        {0, 1, t1, "2026-03-10 14:36:00", "2026-03-10 14:37:00"},
        {1, 0, t1, "2026-03-10 14:30:00", "2026-03-10 14:37:20"},
        {1, 1, at(2026, 3, 10, 14, 12), "2026-03-10 13:30:00", "2026-03-10 14:00:00"},
        {1, 2, t1, "2026-03-10 14:07:20", "2026-03-10 14:37:20"},
        {3, 1, t1, "2026-03-09 00:00:00", "2026-03-10 00:00:00"},
        {3, 2, at(2026, 3, 1, 1, 0), "2026-02-28 01:00:00", "2026-03-01 01:00:00"},
        // A Sunday: the week began on the Monday six days earlier.
        {4, 0, at(2026, 3, 15, 10), "2026-03-09 00:00:00", "2026-03-15 10:00:00"},
        {4, 1, at(2026, 3, 15, 10), "2026-03-02 00:00:00", "2026-03-09 00:00:00"},
        {4, 0, at(2026, 3, 9, 0, 0, 5), "2026-03-09 00:00:00", "2026-03-09 00:00:05"}, // a Monday
        {5, 0, t1, "2026-03-01 00:00:00", "2026-03-10 14:37:20"},
        {5, 1, at(2026, 1, 20), "2025-12-01 00:00:00", "2026-01-01 00:00:00"},
        {5, 2, at(2026, 3, 31, 12), "2026-02-28 12:00:00", "2026-03-31 12:00:00"}, // the day clamped
        {6, 0, at(2026, 5, 15, 8), "2026-04-01 00:00:00", "2026-05-15 08:00:00"},
        {6, 1, at(2026, 5, 15, 8), "2026-01-01 00:00:00", "2026-04-01 00:00:00"},
        {6, 1, at(2026, 2, 3), "2025-10-01 00:00:00", "2026-01-01 00:00:00"},
        {6, 2, at(2026, 5, 31), "2026-02-28 00:00:00", "2026-05-31 00:00:00"},
        {7, 0, t1, "2026-01-01 00:00:00", "2026-03-10 14:37:20"},
        {7, 1, t1, "2025-01-01 00:00:00", "2026-01-01 00:00:00"},
        {7, 2, at(2028, 2, 29), "2027-02-28 00:00:00", "2028-02-29 00:00:00"},
        // The autumn change: local wall-clock ends; the request converts each end to UTC.
        {3, 1, at(2026, 10, 26, 10), "2026-10-25 00:00:00", "2026-10-26 00:00:00"},
    };
    // One label serves the whole table because each row sets both the interval and the type again
    // before asking for the borders.
    THistoryLabel l(nullptr);
    for (const Case &c : cases) {
        l.FIntervalValue = static_cast<uint8_t>(c.interval);
        l.FIntervalType = static_cast<uint8_t>(c.type);
        TDateTime b = 0, e = 0;
        // A refused row ends the test here, since comparing b and e would say nothing without a
        // result. The two text checks below let the loop go on, so several wrong rows can show in
        // one run.
        ASSERT_TRUE(l.CalcRequestBorders(c.now, b, e)) << c.interval << "/" << c.type;
        EXPECT_EQ(text(b), c.begin) << c.interval << "/" << c.type << " at " << text(c.now);
        EXPECT_EQ(text(e), c.end) << c.interval << "/" << c.type << " at " << text(c.now);
    }
    TDateTime b = 0, e = 0;
    // The first values past the valid ends are tried one at a time: interval 8 with a valid type,
    // then type 3 with a valid interval. Either alone must make the calculation return false. In
    // work mode the label turns such a refusal into an error caption, which ErrorCaptions checks
    // with interval 9.
    l.FIntervalValue = 8;
    l.FIntervalType = 0;
    EXPECT_FALSE(l.CalcRequestBorders(t1, b, e));
    l.FIntervalValue = 2;
    l.FIntervalType = 3;
    EXPECT_FALSE(l.CalcRequestBorders(t1, b, e));
}

TEST(HistoryLabelText, NumberFormatAndCaptions) {
    // A new label allows seven characters in all with two decimals. The sign and the decimal point
    // count towards the seven, and a number that does not fit is written in exponent form.
    THistoryLabel l(nullptr);
    EXPECT_EQ(l.FormatToStr(12345.678), QStringLiteral("1.23e+4")); // 8 characters fixed: too long
    EXPECT_EQ(l.FormatToStr(123.456), QStringLiteral("123.46"));
    EXPECT_EQ(l.FormatToStr(-1234.5), QStringLiteral("-1.23e+3")); // the sign counts: 8 > 7
    // The limit is inclusive: "-1234.50" has exactly eight characters and stays in fixed form with
    // a limit of 8, just as "1234.50" with its seven does with a limit of 7 below.
    l.FTotalDidgits = 8;
    EXPECT_EQ(l.FormatToStr(-1234.5), QStringLiteral("-1234.50"));
    l.FTotalDidgits = 7;
    EXPECT_EQ(l.FormatToStr(1234.5), QStringLiteral("1234.50"));

    l.FMeasureUnits = QStringLiteral("°C");
    // The text a label with untouched settings builds for itself: statistic 0, interval 2 and type
    // 0, that is the average over the current hour.
    const QString names = QStringLiteral("Среднее за текущий час (накопление)");
    // The style adds up three parts: 1 for the name, 2 for the value, 4 for the unit. Style 6
    // therefore shows value and unit, and 7 all three. In the reset column the number gives way to
    // a pattern with one # per decimal, while the other parts stay.
    const struct {
        uint8_t style;
        QString caption, reset;
    } cases[] = {
        {1, names, names},
        {2, QStringLiteral("42.50"), QStringLiteral("#.##")},
        {3, names + QStringLiteral(" 42.50"), names + QStringLiteral(" #.##")},
        {4, QStringLiteral("°C"), QStringLiteral("°C")},
        {5, names + QStringLiteral(" °C"), names + QStringLiteral(" °C")},
        {6, QStringLiteral("42.50 °C"), QStringLiteral("#.## °C")},
        {7, names + QStringLiteral(" 42.50 °C"), names + QStringLiteral(" #.## °C")},
    };
    for (const auto &c : cases) {
        l.SetLabelStyle(c.style);
        l.SetLabelValue(42.5);
        EXPECT_EQ(l.Caption(), c.caption) << int(c.style);
        // Resetting touches the value part alone, so styles 1, 4 and 5, which show no value, keep
        // the same caption. The request test relies on this pattern to tell a label still waiting
        // from one that has its answer.
        l.ResetCaption();
        EXPECT_EQ(l.Caption(), c.reset) << int(c.style);
    }
    // The three indices pick the words of the caption: statistic 7 is the maximum, interval 3 the
    // day and type 1 the previous one. They are plain fields, so they are set before the setters
    // that build the caption.
    l.FCalcValueType = 7;
    l.FIntervalValue = 3;
    l.FIntervalType = 1;
    l.SetLabelStyle(1);
    l.SetLabelValue(1);
    EXPECT_EQ(l.Caption(), QStringLiteral("Максимум за предыдущие сутки"));
    // Eight intervals with three types give 24 names. Index 23, the last, is the last type of the
    // last interval.
    EXPECT_EQ(IntervalTypeNames().size(), 24);
    EXPECT_EQ(IntervalTypeNames()[23], QStringLiteral("за последний год"));
}

TEST(HistoryLabelText, PollingPeriodSetter) {
    THistoryLabel l(nullptr);
    // Zero and negative periods must not reach the timer, because a QTimer with interval 0 fires
    // whenever the event loop is idle. The period stays at 10000 ms.
    l.SetLabelPollingPeriod(0);
    l.SetLabelPollingPeriod(-5);
    EXPECT_EQ(l.FLabelPollingPeriod, 10000);
    l.SetLabelPollingPeriod(2500);
    EXPECT_EQ(l.FLabelPollingPeriod, 2500);
    EXPECT_EQ(l.PollingTimer().interval(), 2500);
    // 2147483647 ms is cut down to whole seconds, 2147483000 ms. This keeps the period within a
    // 32-bit integer and lets the property form show it in seconds without a remainder.
    l.SetLabelPollingPeriod(INT32_MAX); // above 2 147 483 s
    EXPECT_EQ(l.FLabelPollingPeriod, 2147483000);
}

// Each statistic against the archive's own answer for the same interval.
TEST_F(HistoryLabelTest, RequestCycleAgainstTheArchive) {
    // 13:00 .. 14:00 UTC = 14:00 .. 15:00 in Berlin (winter time).
    std::vector<archivedb::Entry> e;
    // The samples lie 720 s apart, at 13:00, 13:12, 13:24, 13:36 and 13:48 UTC, all inside the
    // requested hour. Their minimum is 5, their maximum 30 and their sum 80.
    const float values[] = {10, 20, 30, 5, 15};
    for (int i = 0; i < 5; ++i)
        e.push_back(analog(kDay + (13 * 3600 + i * 720) * kSec, values[i]));
    writeSamples(archive(), 1, e);
    startArchive();
    // At 15:10 local time the previous hour is 14:00 to 15:00, which holds the samples only if the
    // process runs in the Berlin time zone. The UTC borders checked at the end depend on that too.
    THistoryLabel::NowProvider = [] { return at(2026, 3, 10, 15, 10, 0); };

    // The archive's record for the request the label must make.
    TIntegralRecord ref{};
    // The lambda captures nothing; the address of the target record travels through the integer
    // user value. The record is copied out so it can be read after the request has returned.
    auto keep = [](intptr_t u, const TIntegralRecord *r) {
        *reinterpret_cast<TIntegralRecord *>(u) = *r;
        return true;
    };
    const int32_t id = 1;
    ASSERT_EQ(HistoryHost().JVTPR_access->GetDBParamsIntegralUTC(QString::fromStdString(alias()), 1, &id, dt(kDay + 13 * 3600 * kSec),
                                                                 dt(kDay + 14 * 3600 * kSec), keep,
                                                                 reinterpret_cast<intptr_t>(&ref)),
              1);
    // The table is indexed by FCalcValueType: three averages, three integrals, then minimum,
    // maximum and sum. The averages and integrals come from the archive's own answer, while the
    // last three are worked out by hand from the samples.
    const double expected[9] = {ref.Average.toDouble(),       ref.AverageChasm.toDouble(),  ref.AverageExtra.toDouble(),
                                ref.Integral.toDouble(),      ref.IntegralChasm.toDouble(), ref.IntegralExtra.toDouble(),
                                5.0,                          30.0,                         80.0};
    EXPECT_DOUBLE_EQ(ref.Sum.toDouble(), 80.0);
    // The reference request above went through the same reader. Without clearing the log, reqs[0]
    // further down would be that request and not the first one the label made.
    reader->clearRequests();

    for (uint8_t type : {0, 3, 6, 7, 8}) {
        THistoryLabel l(nullptr);
        l.FDBAlias = QString::fromStdString(alias());
        l.FDBParamID = 1;
        l.FIntervalValue = 2;
        l.FIntervalType = 1; // the previous hour
        l.FCalcValueType = type;
        // Three decimals fix the waiting pattern as "#.###", which the next checks look for.
        // Twelve characters leave longer results more room in fixed form than the default seven.
        l.FDidgitsAfterPoint = 3;
        l.FTotalDidgits = 12;
        l.SetWorkMode();
        EXPECT_EQ(l.Caption(), QStringLiteral("#.###"));
        // Any change of caption ends this wait, an error caption included. The comparison on the
        // next line decides whether it was the right one.
        ASSERT_TRUE(waitFor([&] { return l.Caption() != QStringLiteral("#.###"); })) << int(type);
        EXPECT_EQ(l.Caption(), l.FormatToStr(expected[type])) << int(type);
        // The caption holds a value rounded to three decimals, so the stored value is checked
        // separately against a much smaller tolerance.
        EXPECT_NEAR(l.FLabelValue, expected[type], 1e-6) << int(type);
        EXPECT_TRUE(l.toolTip().contains(QStringLiteral("количество точек: 5"))) << l.toolTip().toStdString();
        // The hint gives the start in local time, 14:00, although the request itself goes out with
        // 13:00 UTC.
        EXPECT_TRUE(l.toolTip().contains(QStringLiteral("начало запроса: 10-03-26 14:00:00")));
        EXPECT_TRUE(l.toolTip().contains(QStringLiteral("Шифр: T1")));
        EXPECT_TRUE(l.toolTip().endsWith(QLatin1Char('|')));
        // Leaving work mode must end the request thread, replace the result by the sample value
        // 100 in the label's own number format, and clear the hint.
        l.SetAdjustMode();
        EXPECT_EQ(l.Thread(), nullptr);
        EXPECT_EQ(l.Caption(), QStringLiteral("100.000"));
        EXPECT_TRUE(l.toolTip().isEmpty());
    }
    const auto reqs = reader->requestsOf("GetDBParamsIntegralUTC");
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(text(reqs[0].begin), "2026-03-10 13:00:00"); // local 14:00 in UTC
    EXPECT_EQ(text(reqs[0].end), "2026-03-10 14:00:00");

    // The previous day across the autumn change asks the archive for 25 hours.
    reader->clearRequests();
    // The previous day runs from 25 October 00:00 at UTC+2 to 26 October 00:00 at UTC+1. In UTC
    // that is 24 October 22:00 to 25 October 23:00, 25 hours. Subtracting 24 hours after
    // converting one end would lose an hour.
    THistoryLabel::NowProvider = [] { return at(2026, 10, 26, 10); };
    THistoryLabel l(nullptr);
    l.FDBAlias = QString::fromStdString(alias());
    l.FDBParamID = 1;
    l.FIntervalValue = 3;
    l.FIntervalType = 1;
    l.SetWorkMode();
    // The samples all lie on 10 March, so this day has none. The wait therefore watches the
    // request log instead of the caption.
    ASSERT_TRUE(waitFor([&] { return !reader->requestsOf("GetDBParamsIntegralUTC").empty(); }));
    const auto r = reader->requestsOf("GetDBParamsIntegralUTC")[0];
    EXPECT_NEAR((r.end - r.begin) * 24, 25.0, 1e-6);
    l.SetAdjustMode();
}

TEST_F(HistoryLabelTest, ErrorCaptions) {
    startArchive();
    THistoryLabel::NowProvider = [] { return at(2026, 3, 10, 15, 10, 0); };
    // Runs one label until an error caption appears. The caption is copied before SetAdjustMode,
    // which replaces it with the sample value. A googletest ASSERT cannot stand in this lambda
    // because it returns a value, hence the EXPECT.
    auto captionFor = [&](THistoryLabel &l) {
        l.SetWorkMode();
        EXPECT_TRUE(waitFor([&] { return l.Caption().startsWith(QStringLiteral("Ош.")); }));
        const QString c = l.Caption();
        l.SetAdjustMode();
        return c;
    };
    {
        // The archive does not know the database: its own code.
        THistoryLabel l(nullptr);
        l.FDBAlias = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
        l.FDBParamID = 1;
        const QString c = captionFor(l);
        const auto reqs = reader->requestsOf("GetDBParamsIntegralUTC");
        ASSERT_FALSE(reqs.empty());
        ASSERT_LT(reqs.back().result, 0);
        // The caption shows the negative result without its sign, so an archive result of -5 would
        // read "Ош.5".
        EXPECT_EQ(c, QStringLiteral("Ош.") + QString::number(-reqs.back().result));
    }
    {
        THistoryLabel l(nullptr);
        l.FIntervalValue = 9; // no interval
        EXPECT_EQ(captionFor(l), QStringLiteral("Ош.123"));
    }
    // A negative answer shows its own code. Zero means no parameter was answered, and it is
    // reported as error 0, not as a value. An exception thrown inside the request becomes code
    // 12345 and must not escape the request thread.
    const struct {
        std::function<int32_t()> answer;
        const char *caption;
    } cases[] = {
        {[] { return -5; }, "Ош.5"},
        {[] { return 0; }, "Ош.0"},
        {[]() -> int32_t { throw std::runtime_error("archive gone"); }, "Ош.12345"},
    };
    for (const auto &c : cases) {
        // The scripted handler takes the place of the reader for this call. It refers to the table
        // row c, which is valid because captionFor ends the label's thread before the loop moves
        // on.
        host.handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback,
                            intptr_t)>("GetDBParamsIntegralUTC",
                                       [&c](const QString &, int32_t, const int32_t *, TDateTime, TDateTime,
                                            TIntegralCallback, intptr_t) { return c.answer(); });
        THistoryLabel l(nullptr);
        l.FDBAlias = QString::fromStdString(alias());
        l.FDBParamID = 1;
        EXPECT_EQ(captionFor(l), QString::fromUtf8(c.caption));
    }
}

// A polling period far shorter than a request never starts a second one before the first result
// was taken.
TEST_F(HistoryLabelTest, RequestsNeverOverlap) {
    // The handler runs on the label's request thread while the test body reads the counters on its
    // own, so they are atomic.
    std::atomic<int> inFlight{0}, maxInFlight{0}, count{0};
    host.handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback, intptr_t)>(
        "GetDBParamsIntegralUTC", [&](const QString &, int32_t, const int32_t *ids, TDateTime, TDateTime,
                                      TIntegralCallback cb, intptr_t user) {
            const int n = ++inFlight;
            int m = maxInFlight.load();
            // Raises the maximum only when n is larger. A failed exchange loads the present value
            // into m, so the loop ends as soon as the stored maximum is at least n.
            while (n > m && !maxInFlight.compare_exchange_weak(m, n)) {
            }
            // With a timer period of 1 ms, about 250 periods pass during one request. A label that
            // started a request on every tick would push the maximum to 2 at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            TIntegralRecord r{};
            r.ParamID = ids[0];
            r.Quantity = 3;
            r.Average = TExtended80::fromDouble(++count);
            cb(user, &r);
            --inFlight;
            return 1;
        });
    THistoryLabel l(nullptr);
    l.SetLabelPollingPeriod(1);
    l.SetWorkMode();
    // Waiting for three requests shows that polling goes on after a result. With a single request
    // the maximum of 1 would prove nothing.
    ASSERT_TRUE(waitFor([&] { return count.load() >= 3; }));
    EXPECT_EQ(maxInFlight.load(), 1);
    l.SetAdjustMode(); // ends the thread, also in mid-request
    // No handler may still be running once SetAdjustMode has returned. The handler also uses the
    // local counters by reference, so a thread that outlived the label would touch variables that
    // are gone.
    EXPECT_EQ(inFlight.load(), 0);
}

TEST_F(HistoryLabelTest, ControlXmlRoundTripAndEarlyStops) {
    THistoryLabel a(nullptr);
    a.FDBAlias = QStringLiteral("{ABCDEF00-0000-0000-0000-000000000002}");
    a.FDBParamID = 17;
    a.SetLabelPollingPeriod(30000);
    // The archive is not started in this test, so loading finds no parameter 17 and has to fall
    // back on the passport stored in the XML.
    a.FPassport = passport(1, 1, 10, 2);
    a.FMeasureUnits = QStringLiteral("кПа");
    a.SetLabelStyle(7);
    a.FCalcValueType = 8;
    a.FIntervalType = 2;
    a.FIntervalValue = 6;
    a.FTotalDidgits = 5;
    a.FDidgitsAfterPoint = 1;
    a.SetBackGroundColor(0x123456);
    a.SetTransparentBackGround(false);
    a.SetHorisontalAlignment(2);
    a.SetVerticalAlignment(0);
    a.SetShowDetailedHint(false);
    TFont f;
    f.Name = QStringLiteral("DejaVu Sans");
    f.Size = 14;
    f.Color = 0x0000FF;
    f.Style = fsBold | fsItalic;
    a.SetLabelFont(f);
    a.SetLabelScale(2.0);
    const std::string xml = xmlOf(a);
    EXPECT_NE(xml.find("<LabelPollingPeriod>30000</LabelPollingPeriod>"), std::string::npos);
    EXPECT_NE(xml.find("<Size>14</Size>"), std::string::npos); // the base size, not the scaled one
    EXPECT_NE(xml.find("<TransparentBackGround>False</TransparentBackGround>"), std::string::npos);

    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(xml.c_str()));
    THistoryLabel b(nullptr);
    b.SetXMLControlData(d.first_child());
    // Writing the loaded label again and comparing the whole text covers every written setting at
    // once, so a setting added to the XML later needs no extra line here.
    EXPECT_EQ(xmlOf(b), xml);
    EXPECT_EQ(b.FPassport.Head.PasspID, 10); // unknown to the archive: the stored passport
    EXPECT_EQ(b.FPassport.ValueType, 2);
    EXPECT_EQ(b.FMeasureUnits, QStringLiteral("кПа"));

    // Missing elements: where reading stops, the element given is written back as it was.
    const struct {
        // The path names the element taken out; stops tells whether reading ends there. After a
        // stop the label holds on to the XML it was given, while for the other elements it carries
        // on and fills in something itself.
        const char *path;
        bool stops;
    } cases[] = {
        {"DBParamID", true}, {"Passport", true}, {"Passport/MeasureUnits", true}, {"IntervalValue", true},
        {"HorisontalAlignment", true}, {"LabelStyle", false}, {"ShowDetailedHint", false}, {"Font", false},
    };
    for (const auto &c : cases) {
        pugi::xml_document m;
        m.load_string(xml.c_str());
        pugi::xml_node g = m.first_child().child("HistoryLabel").child("General");
        const std::string path = c.path;
        // One level of nesting is enough for the table: "Passport/MeasureUnits" removes
        // MeasureUnits from the Passport element, and a path without a slash removes a child of
        // General.
        if (auto slash = path.find('/'); slash != std::string::npos)
            g.child(path.substr(0, slash).c_str()).remove_child(path.substr(slash + 1).c_str());
        else
            g.remove_child(c.path);
        std::ostringstream given;
        m.first_child().print(given, "", pugi::format_raw);
        THistoryLabel l(nullptr);
        l.SetXMLControlData(m.first_child());
        const std::string back = xmlOf(l);
        if (c.stops) {
            EXPECT_EQ(back, given.str()) << c.path;
            // SettingsChanged lets go of the kept XML. From then on the label writes its present
            // fields, so the element that was missing comes back and the text differs from what
            // was given.
            l.SettingsChanged();
            EXPECT_NE(xmlOf(l), given.str()) << c.path;
        } else {
            EXPECT_NE(back, xml) << c.path;
            // The text differs from the full XML because the missing element got another value.
            // IntervalValue 6 shows that the load went on past the gap and took the remaining
            // settings.
            EXPECT_NE(back.find("<IntervalValue>6</IntervalValue>"), std::string::npos) << c.path;
        }
    }
    {
        pugi::xml_document m;
        m.load_string(xml.c_str());
        m.first_child().child("HistoryLabel").child("General").remove_child("IntervalValue");
        THistoryLabel l(nullptr);
        l.SetXMLControlData(m.first_child());
        // The order of reading decides what arrives: the statistic comes before IntervalValue and
        // is loaded as 8. The interval and the number of decimals keep the defaults 2 and 2
        // instead of the written 6 and 1.
        EXPECT_EQ(l.FCalcValueType, 8);   // read before the stop
        EXPECT_EQ(l.FIntervalValue, 2);   // not reached
        EXPECT_EQ(l.FDidgitsAfterPoint, 2);
    }
    {
        pugi::xml_document m;
        m.load_string(xml.c_str());
        pugi::xml_node g = m.first_child().child("HistoryLabel").child("General");
        g.remove_child("LabelStyle");
        g.remove_child("ShowDetailedHint");
        g.remove_child("Font");
        THistoryLabel l(nullptr);
        // Style 5 is neither the written 7 nor what a new label has, so finding it after the load
        // shows that a missing LabelStyle leaves the current value alone.
        l.SetLabelStyle(5);
        l.SetXMLControlData(m.first_child());
        EXPECT_EQ(l.FLabelStyle, 5);
        EXPECT_TRUE(l.FShowDetailedHint);
        EXPECT_EQ(l.FFont, TFont());
    }
}

TEST_F(HistoryLabelTest, PassportAndUnitFromTheArchive) {
    startArchive();
    THistoryLabel a(nullptr);
    a.FDBAlias = QString::fromStdString(alias());
    a.FDBParamID = 3;
    // The stored passport and unit are wrong on purpose. The archive knows parameter 3, so loading
    // must replace the passport with the archive's own: station 1, number 12, discrete.
    a.FPassport = passport(9, 9, 99);
    a.FMeasureUnits = QStringLiteral("old");
    pugi::xml_document d;
    a.GetXMLControlData(d.append_child("Control"));
    THistoryLabel b(nullptr);
    b.SetXMLControlData(d.first_child());
    EXPECT_EQ(b.FPassport.Head.StationID, 1);
    EXPECT_EQ(b.FPassport.Head.PasspID, 12);
    EXPECT_EQ(b.FPassport.ValueType, 2);
    b.SetWorkMode();
    EXPECT_EQ(b.cursor().shape(), JVMOI::ScreenCursor(JVMOI::crDis).shape());
    b.SetAdjustMode();
}

namespace {
// Runs body on the modal dialog the call opens.
template <class F> void onModal(F body) {
    // The call that opens the dialog blocks until it closes, so the body has to be queued
    // beforehand. The zero timer fires once the dialog's own event loop runs. The body is copied
    // into the timer's lambda; locals it uses by reference stay alive because the caller is still
    // blocked.
    QTimer::singleShot(0, [body] {
        auto *f = qobject_cast<THistLabelPropForm *>(QApplication::activeModalWidget());
        if (!f) {
            // If the active modal widget is not the form, a visible form among the top-level
            // widgets is taken instead.
            for (QWidget *w : QApplication::topLevelWidgets())
                if ((f = qobject_cast<THistLabelPropForm *>(w)) && f->isVisible())
                    break;
        }
        ASSERT_NE(f, nullptr);
        body(f);
        if (f->isVisible()) // a failed expectation left it open
            f->reject();
    });
}
} // namespace

TEST_F(HistoryLabelTest, PropertyFormCreatingAndEditing) {
    startArchive();
    int selections = 0;
    std::vector<TDBParamInfoRec> rec(1);
    // The handler passes out pointers to rec, chosenList and the text of al. They are declared
    // outside it so that they stay valid after it returns, while the form reads the choice.
    TDBParamInfoRec *chosenList[2] = {&rec[0], nullptr};
    const std::string al = alias();
    bool answerNone = true;
    host.handle<int32_t(bool, uint8_t, const TDBParamRef *, TDBParamInfoRec **&, bool, uint8_t)>(
        "SelectDBParams", [&](bool multiple, uint8_t, const TDBParamRef *, TDBParamInfoRec **&chosen, bool, uint8_t) {
            ++selections;
            EXPECT_FALSE(multiple);
            // answerNone is captured by reference and switched between the dialogs. Returning 0
            // plays a user who closes the selection without choosing.
            if (answerNone)
                return 0;
            rec[0] = TDBParamInfoRec{};
            rec[0].Alias = al.c_str();
            rec[0].ParamID = 2;
            rec[0].StationID = 1;
            rec[0].PasspType = 1;
            rec[0].PasspID = 11;
            rec[0].ValueType = 1;
            chosen = chosenList;
            return 1;
        });

    TDBParamInfoRec info{};
    ASSERT_EQ(HistoryHost().JVTPR_access->GetDBParamInfo(QString::fromStdString(al), 2, info), 0);
    const QString units = ArchiveText(info.Unit);

    // A new label: the selection starts by itself; cancelling it leaves the lines unset.
    THistoryLabel label(nullptr);
    onModal([&](THistLabelPropForm *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Создание исторического значения"));
        EXPECT_TRUE(waitFor([&] { return selections == 1; }, 5000));
        EXPECT_EQ(f->BaseEdit->text(), QStringLiteral("не задан"));
        EXPECT_EQ(f->NameEdit->text(), QStringLiteral("нет"));
        QTest::mouseClick(f->CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(HistLabelOptions(&label, true, 100, 100));
    EXPECT_EQ(selections, 1);

    // Editing: choose a parameter, keep the range index across intervals, the period spin, Apply
    // then Cancel gives true.
    answerNone = false;
    onModal([&](THistLabelPropForm *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Свойства исторического значения"));
        QTest::mouseClick(f->SelectButton, Qt::LeftButton);
        EXPECT_EQ(f->CipherEdit->text(), QStringLiteral("T2"));
        EXPECT_EQ(f->NumberEdit->text(), QStringLiteral("2"));
        // The range is set before the interval on purpose. Changing the interval renames the
        // ranges, and index 1 must survive that: the previous hour becomes the previous day.
        f->RangeBox->setCurrentIndex(1);
        f->IntervalBox->setCurrentIndex(3);
        EXPECT_EQ(f->RangeBox->currentIndex(), 1);
        EXPECT_EQ(f->RangeBox->currentText(), QStringLiteral("за предыдущие сутки"));
        EXPECT_EQ(f->Preview()->FIntervalType, 1);
        EXPECT_EQ(f->Preview()->FIntervalValue, 3);
        f->PeriodSpin->setValue(1);
        EXPECT_EQ(f->Preview()->FLabelPollingPeriod, 1000);
        // 9999999 s would be 9999999000 ms, more than a 32-bit integer holds. The spin box stops
        // at 2147483 s, and the preview gets that times 1000.
        f->PeriodSpin->setValue(9999999); // beyond what milliseconds in 32 bits hold
        EXPECT_EQ(f->PeriodSpin->value(), kMaxLabelPollingSeconds);
        EXPECT_EQ(f->Preview()->FLabelPollingPeriod, 2147483000);
        // Ticking the unit box adds 4 to the value style 2, giving 6, so the preview shows its
        // sample value followed by the unit.
        QTest::mouseClick(f->StyleUnitBox, Qt::LeftButton);
        EXPECT_EQ(f->Preview()->FLabelStyle, 6);
        EXPECT_EQ(f->Preview()->Caption(), QStringLiteral("100.00 ") + units);
        EXPECT_EQ(label.FDBParamID, 0); // nothing applied yet
        testing_support::grabToPng(f, "history_label_form");
        QTest::mouseClick(f->ApplyButton, Qt::LeftButton);
        EXPECT_EQ(label.FDBParamID, 2);
        // This change comes after Apply and is then cancelled, so it must not reach the label.
        // That is why the interval is still 3 after the dialog, while the call returns true
        // because of the earlier Apply.
        f->IntervalBox->setCurrentIndex(7);
        QTest::mouseClick(f->CancelButton, Qt::LeftButton);
    });
    EXPECT_TRUE(HistLabelOptions(&label, false, 100, 100));
    EXPECT_EQ(label.FIntervalValue, 3);
    EXPECT_EQ(label.FIntervalType, 1);
    EXPECT_EQ(label.FLabelStyle, 6);
    EXPECT_EQ(label.FMeasureUnits, units);
    EXPECT_EQ(label.FPassport.Head.PasspID, 11);
    EXPECT_EQ(label.FLabelPollingPeriod, 2147483000);

    // Opened near the right and bottom edges: the form stays on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    onModal([&](THistLabelPropForm *f) {
        const QRect g = f->frameGeometry();
        // The width is checked on its own first, because a form wider than the screen could not be
        // contained in it at any position.
        EXPECT_LE(g.width(), screen.width());
        EXPECT_TRUE(screen.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        EXPECT_EQ(f->PeriodSpin->value(), kMaxLabelPollingSeconds);
        QTest::mouseClick(f->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(HistLabelOptions(&label, false, screen.right() - 5, screen.bottom() - 5));
}

TEST_F(HistoryLabelTest, Screenshot) {
    QWidget mimic;
    mimic.resize(420, 120);
    QPalette pal = mimic.palette();
    pal.setColor(QPalette::Window, QColor(0xd0, 0xd8, 0xe0));
    mimic.setPalette(pal);
    mimic.setAutoFillBackground(true);
    THistoryLabel l(&mimic);
    l.move(10, 40);
    l.FMeasureUnits = QStringLiteral("°C");
    l.SetLabelStyle(7);
    l.SetTransparentBackGround(false);
    l.SetBackGroundColor(0xE0FFFF);
    TFont f;
    f.Name = QStringLiteral("DejaVu Sans");
    f.Size = 10;
    l.SetLabelFont(f);
    l.SetLabelValue(57.3);
    mimic.show();
    EXPECT_EQ(l.Caption(), QStringLiteral("Среднее за текущий час (накопление) 57.30 °C"));
    const std::string png = testing_support::grabToPng(&mimic, "history_label");
    ASSERT_FALSE(png.empty());
    const QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    // The label's own background (0xE0FFFF is BGR) behind dark text, on the mimic's colour.
    const QRect r = l.geometry();
    // The label's geometry is used as image coordinates, which works only if the picture matches
    // the mimic pixel for pixel. The check also keeps the pixel reads below inside the image.
    ASSERT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(r)) << r.width() << "x" << r.height();
    EXPECT_EQ(shot.pixelColor(r.left() + 1, r.top() + 1), QColor(0xFF, 0xFF, 0xE0));
    // Point (2, 2) lies outside the label, which starts at (10, 40), so it shows the mimic's own
    // colour.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(0xd0, 0xd8, 0xe0));
    // Both backgrounds are far lighter than grey 96, so the pixels counted as dark come from the
    // text. The threshold of 20 just tells drawn text from none and does not depend on exact glyph
    // shapes.
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 96 ? 1 : 0;
    EXPECT_GT(dark, 20) << "no text drawn";
}
