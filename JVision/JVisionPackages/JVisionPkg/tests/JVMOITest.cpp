/*
 * Tests the JVMOI support code that mimic objects and their host share: passport addresses and
 * their text form, lists, GUIDs, interface lookup, time conversion, window placement, the 80-bit
 * float and joined repaints. Most tests run a table of cases, with SCOPED_TRACE or a streamed
 * value naming the failing one. The time tests switch the process's time zone through ZoneScope,
 * which puts the old one back. The repaint tests need a running QApplication and drive the event
 * loop themselves through waitUntil, since the requests are handed over later.
 */
#include "JVMOI.h"
#include "CommonUnits/HxDateTime.h"

#include <cfloat>
#include <cstring>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// One text to read, the extra byte the object holds beforehand, and the fields expected
// afterwards. The extra byte is given twice because a missing or unreadable one keeps its old
// value, while the other fields fall to 0.
struct HeadStrCase {
    const char *text;
    uint8_t extraBefore;
    uint8_t station, type, group;
    uint16_t number;
    uint8_t extraAfter;
};

} // namespace

TEST(TPasspHeadObject, SetPasspHeadStrTable) {
    // The texts fit a cut at fixed places: three characters each for station, type and group, five
    // for the number, three for the extra byte. So " 12$02003$0004" gives " 12", "$02", "003" and
    // "$0004", that is 12, 2, 3 and 4, although the third piece has no dollar sign. In the last
    // row 999 does not fit a byte and becomes 0.
    const HeadStrCase cases[] = {
        {"$01$02$03$0004", 255, 1, 2, 3, 4, 255}, // without the extra byte
        {"$01$02$03$0004", 7, 1, 2, 3, 4, 7},     // a missing extra byte stays as it was
        {"$0A$DE$05$1234$10", 255, 10, 222, 5, 0x1234, 16},
        {"$0a$de$05$abcd$ff", 1, 10, 222, 5, 0xABCD, 255}, // lower-case hex
        {"$0A$DE$05$1234$ZZ", 9, 10, 222, 5, 0x1234, 9},   // unreadable extra byte stays
        {"$0A$XY$05$1234", 255, 10, 0, 5, 0x1234, 255},    // unreadable field -> 0
        {" 12$02003$0004", 255, 12, 2, 3, 4, 255},         // decimal pieces read too
        {"$0A$DE", 255, 10, 222, 0, 0, 255},               // short text: missing fields -> 0
        {"", 3, 0, 0, 0, 0, 3},
        {"$FF$FF$FF$FFFF$FE", 255, 255, 255, 255, 0xFFFF, 254},
        {"999$01$01$0001", 255, 0, 1, 1, 1, 255}, // a value larger than the field does not read
    };
    for (const HeadStrCase &c : cases) {
        TPasspHeadObject o;
        o.Extra = c.extraBefore;
        // Starts from values that no case expects, so a field the setter failed to write would
        // show, also where 0 is expected.
        o.PasspHead = TPasspHead{99, 99, 99, 9999};
        o.SetPasspHeadStr(QString::fromLatin1(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(o.GetStationID(), c.station);
        EXPECT_EQ(o.GetPasspType(), c.type);
        EXPECT_EQ(o.GetGroupID(), c.group);
        EXPECT_EQ(o.GetPasspID(), c.number);
        EXPECT_EQ(o.Extra, c.extraAfter);
    }
}

// An extra byte of 255 means there is none and is left out of the text; any other value, 0
// included, is written as a fifth piece.
TEST(TPasspHeadObject, GetPasspHeadStrAndRoundTrip) {
    struct Case {
        TPasspHead head;
        uint8_t extra;
        const char *text;
    } cases[] = {
        {{0, 1, 0, 0}, 255, "$00$01$00$0000"},
        {{10, 222, 5, 0x1234}, 255, "$0A$DE$05$1234"},
        {{10, 222, 5, 0xABCD}, 0x1F, "$0A$DE$05$ABCD$1F"}, // upper case, extra written
        {{255, 255, 255, 65535}, 0, "$FF$FF$FF$FFFF$00"},
    };
    for (const Case &c : cases) {
        TPasspHeadObject o;
        o.PasspHead = c.head;
        o.Extra = c.extra;
        EXPECT_EQ(o.GetPasspHeadStr(), QString::fromLatin1(c.text));
        // A new object is needed here: the text says nothing of an extra byte of 255, so that
        // value comes back only because a new object starts with it.
        TPasspHeadObject back;
        back.SetPasspHeadStr(o.GetPasspHeadStr());
        EXPECT_TRUE(std::memcmp(&back.PasspHead, &c.head, sizeof(TPasspHead)) == 0) << c.text;
        EXPECT_EQ(back.Extra, c.extra) << c.text;
    }
}

TEST(TPasspHeadObject, CreationAssignAndUndefined) {
    TPasspHeadObject a;
    EXPECT_EQ(a.ValueKind, 0);
    EXPECT_EQ(a.Flag, 1);
    EXPECT_EQ(a.Extra, 255);
    EXPECT_TRUE(a.GetUndefined());
    a.SetPasspType(5); // the type is not looked at
    EXPECT_TRUE(a.GetUndefined());
    // A number other than 0 is enough to make the address defined, with station and group still 0.
    a.SetPasspID(1);
    EXPECT_FALSE(a.GetUndefined());

    a.PasspHead = TPasspHead{3, 222, 4, 500};
    a.ValueKind = 2;
    a.Flag = 0;
    a.Extra = 9;
    TPasspHeadObject b;
    b.Assign(&a);
    // The text covers the extra byte as well, since 9 is not 255: both should read
    // $03$DE$04$01F4$09.
    EXPECT_EQ(b.GetPasspHeadStr(), a.GetPasspHeadStr());
    EXPECT_EQ(b.ValueKind, 2);
    EXPECT_EQ(b.Flag, 0);
    // Assigning null puts back the state of a new object; b holds other values by now, so each of
    // them has to be reset.
    b.Assign(nullptr);
    EXPECT_EQ(b.GetPasspHeadStr(), QStringLiteral("$00$00$00$0000"));
    EXPECT_EQ(b.ValueKind, 0);
    EXPECT_EQ(b.Flag, 1);
    EXPECT_EQ(b.Extra, 255);
}

TEST(Lists, ItemsKeepTheirAddresses) {
    TParamAddrList addrs;
    TParamAddr *first = addrs.AddParamAddr(1, 2, 3, 4);
    // Enough additions to make the list's storage grow, which would move items kept by value in
    // one block and leave the first pointer dangling.
    for (int i = 0; i < 100; ++i)
        addrs.AddParamAddr(0, 1, 0, static_cast<uint16_t>(i));
    EXPECT_EQ(addrs.GetItem(0), first);
    EXPECT_EQ(first->PasspID, 4);
    EXPECT_EQ(addrs.Count(), 101);
    // The valid indexes are 0 to 100; one past the end and a negative one give null instead of
    // failing.
    EXPECT_EQ(addrs.GetItem(101), nullptr);
    EXPECT_EQ(addrs.GetItem(-1), nullptr);

    TMOPropList props;
    props.AddProp(QStringLiteral("Passp.StationID"), QStringLiteral("Станция"));
    ASSERT_EQ(props.Count(), 1);
    EXPECT_EQ(props.GetItem(0)->Name, QStringLiteral("Passp.StationID"));
    EXPECT_EQ(props.GetItem(0)->Text, QStringLiteral("Станция"));
}

TEST(Guid, TextForms) {
    // Being constexpr, the parse is checked by the compiler in the two assertions below. The last
    // two groups of the text fill Data4 byte by byte, from 0x86 to 0x39.
    constexpr TGUID g = TGUID::parse("{A5B9288F-2396-4BAE-8679-E3B30F700C39}");
    static_assert(g.Data1 == 0xA5B9288F && g.Data2 == 0x2396 && g.Data3 == 0x4BAE);
    static_assert(g.Data4[0] == 0x86 && g.Data4[7] == 0x39);
    EXPECT_EQ(g.toString(), QStringLiteral("{A5B9288F-2396-4BAE-8679-E3B30F700C39}"));
    EXPECT_EQ(TGUID::fromString(QStringLiteral("{a5b9288f-2396-4bae-8679-e3b30f700c39}")), g);
    // In turn: empty, without braces, one digit short, a letter that is no hex digit, and a plus
    // where a hyphen belongs.
    for (const char *bad : {"", "A5B9288F-2396-4BAE-8679-E3B30F700C39", "{A5B9288F-2396-4BAE-8679-E3B30F700C3}",
                            "{A5B9288F-2396-4BAE-8679-E3B30F700C3G}", "{A5B9288F+2396-4BAE-8679-E3B30F700C39}"})
        EXPECT_FALSE(TGUID::fromString(QString::fromLatin1(bad))) << bad;
    // Same byte layout as QUuid's.
    EXPECT_EQ(g.toUuid().toString(QUuid::WithBraces).toUpper(), g.toString());
    EXPECT_EQ(TGUID::fromUuid(g.toUuid()), g);
    EXPECT_FALSE(TGUID::create().isNull());
}

namespace {

// A host with a few interfaces, as the HMI's host is built.
class TestHost : public TJVControl, public IJVModeInfo, public IJVPasspErrors2 {
    Q_OBJECT
    Q_INTERFACES(IJVModeInfo IJVPasspErrors IJVPasspErrors2)
  public:
    // The answers are fixed and differ from one another, so a test can tell which method its
    // pointer reached.
    bool IsAdjustMode() override { return true; }
    void GetPasspErrorString(const TPassp *, QString &text) override { text = QStringLiteral("long"); }
    void GetShortErrorString(uint8_t, QString &text) override { text = QStringLiteral("#"); }
    void GetLongErrorString(uint8_t, QString &text) override { text = QStringLiteral("Параметр еще не опрошен"); }
};

} // namespace

TEST(TJVControl, QueryInterfaceAnswersItsTableOnly) {
    TestHost host;
    TJVControl *base = &host;

    // The answer comes back as void*, and casting it to an interface is valid only if it points to
    // that very base of the object. With several bases their addresses differ, so the calls below
    // also prove that the right one was returned.
    void *p = nullptr;
    ASSERT_EQ(base->QueryInterface(IJVModeInfo::IID, &p), JVMOI::S_OK);
    EXPECT_TRUE(static_cast<IJVModeInfo *>(p)->IsAdjustMode());

    ASSERT_EQ(base->QueryInterface(IJVPasspErrors2::IID, &p), JVMOI::S_OK);
    QString text;
    static_cast<IJVPasspErrors2 *>(p)->GetShortErrorString(254, text);
    EXPECT_EQ(text, QStringLiteral("#"));
    // The parent GUID answers the same object.
    ASSERT_EQ(base->QueryInterface(IJVPasspErrors::IID, &p), JVMOI::S_OK);
    // Both sides are the IJVPasspErrors base, which the object has through IJVPasspErrors2, so
    // equal addresses mean the same object answered.
    EXPECT_EQ(static_cast<IJVPasspErrors *>(p), static_cast<IJVPasspErrors *>(&host));

    for (const TGUID &refused : {IJVTrend::IID, IMOResize::IID, TGUID{}, TGUID::create()}) {
        // Set to something other than null first, so that the null found afterwards must have been
        // written by the refusal.
        p = &host;
        EXPECT_EQ(base->QueryInterface(refused, &p), JVMOI::E_NOINTERFACE) << refused.toStdString();
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(base->GetInterface<IJVTrend>(), nullptr);
    EXPECT_NE(base->GetInterface<IJVModeInfo>(), nullptr);
    // Both calls answer -1 instead of a count: the host lives on the stack here and ends with the
    // test, however often they are called.
    EXPECT_EQ(base->AddRef(), -1);
    EXPECT_EQ(base->Release(), -1);
}

TEST(TJVControl, InterfaceIdsAreDistinct) {
    // QueryInterface picks an interface by its id alone, so two with the same id could not be told
    // apart. A new interface has to be added to this list, and the count below raised, to be
    // checked.
    const TGUID ids[] = {
        IMOResize::IID,
        IMOAdjust::IID,
        IMOScale::IID,
        IMOProperties::IID,
        IMOProperties_::IID,
        IMOSaveRestore::IID,
        IMOXMLSaveRestore::IID,
        IMOFormTransparency::IID,
        IMOMnemoShowHide::IID,
        IMOPollingGroupsControl::IID,
        IMOMovingObject::IID,
        IMOPassp::IID,
        IMOChangePassp::IID,
        IMOAlarms::IID,
        IMOPrint::IID,
        IMOPlayback::IID,
        IJVModeInfo::IID,
        IJVTrend::IID,
        IJVStations::IID,
        IJVPassp::IID,
        IJVPrint::IID,
        IJVFloatForms::IID,
        IJVZuzudaz::IID,
        IJVZuzudaz2::IID,
        IJVTPR_AddDeleteSample::IID,
        IJVTPR_access::IID,
        IJVTPR_access2::IID,
        IJVTPR_access3::IID,
        IJVTPR_access4::IID,
        IJVWritePassp::IID,
        IJVApplication::IID,
        IJVWritePas::IID,
        IJVPlayback::IID,
        IJVPlayback2::IID,
        IJVWinReboot::IID,
        IJVAlarmClient::IID,
        IJVAlarms::IID,
        IJVPasspErrors::IID,
        IJVPasspErrors2::IID,
        IJVMnemoObjectInformation::IID,
        IJVExtensionsSettings::IID,
        IJVTransparency::IID,
        IJVMnemoLoadErrors::IID,
        IJVEvents::IID,
        IJVEvents1::IID,
        IJVEvents2::IID,
        IJVDockSites::IID,
        IJVPasspWrite::IID,
        IJVParamPicker::IID,
        IJVParamPicker2::IID,
        IJVParamPicker3::IID,
        IJVParamPicker4::IID,
        IJVParamPicker5::IID,
        IJVParamPicker6::IID,
        IJVProjectInfo::IID,
        IJVOpenDialog::IID,
        IJVFontDialog::IID,
        IJVColorDialog::IID,
        IJVMnemoDialog::IID,
        IJVMnemoDialog2::IID,
        IJVMnemoDialog3::IID,
        IJVIBCriticalSecton::IID,
    };
    // 16 object-side and 46 host-side interfaces.
    ASSERT_EQ(std::size(ids), 62u);
    // Compares each pair once, 62 * 61 / 2 = 1891 in all, and prints both positions of a clash.
    for (size_t i = 0; i < std::size(ids); ++i)
        for (size_t j = i + 1; j < std::size(ids); ++j)
            EXPECT_NE(ids[i], ids[j]) << i << " " << j;
}

namespace {

// Runs a block with TZ set to a zone, then puts the old zone back.
class ZoneScope {
  public:
    // The old value is copied into a string, because the pointer from getenv may become invalid
    // once setenv changes the variable. TZ belongs to the whole process, and tzset makes the C
    // library read it again.
    explicit ZoneScope(const char *zone) {
        const char *old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was not set is removed rather than set to empty, which the C library would
    // take for a zone setting of its own.
    ~ZoneScope() {
        if (hadOld_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    bool hadOld_ = false;
    std::string old_;
};

} // namespace

TEST(JVMOIHelpers, FileTimeAndLocalDateTime) {
    // Values from Python's zoneinfo: UTC FILETIME and the local date-time of the same moment.
    struct Case {
        const char *zone;
        int64_t fileTime;
        // Days since 1899-12-30 with the time of day as the fraction: 46037.5 is noon on
        // 2026-01-15, and 01:30 is 1.5 / 24 = 0.0625. The file time counts steps of 100 ns from
        // 1601 in UTC. Across the spring change it grows by 36000000000, one hour, while the local
        // time goes from 01:30 to 03:30.
        double local;
        bool toUtcToo; // false for the hour that the autumn change repeats
    } cases[] = {
        {"Europe/Berlin", 134129484000000000LL, 46037.5, true},           // 2026-01-15 12:00 CET
        {"Europe/Berlin", 134273736000000000LL, 46204.5, true},           // 2026-07-01 12:00 CEST
        {"Europe/Berlin", 134192178000000000LL, 46110.0625, true},        // 2026-03-29 01:30 CET
        {"Europe/Berlin", 134192214000000000LL, 46110.1458333333, true},  // 03:30 CEST, after the change
        {"Europe/Berlin", 134373618000000000LL, 46320.1041666667, false}, // 2026-10-25 02:30 CEST
        {"Europe/Berlin", 134373654000000000LL, 46320.1041666667, false}, // 02:30 CET, one hour later
        {"Asia/Tokyo", 134273484000000000LL, 46204.5, true},
        {"Asia/Tokyo", 134129196000000000LL, 46037.5, true},
    };
    for (const Case &c : cases) {
        ZoneScope zone(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.fileTime));
        // The tolerance is in days, about 0.4 ms, and covers local values written with ten
        // decimals.
        EXPECT_NEAR(JVMOI::FileTimeToDateTime(platform::toFileTime(c.fileTime)), c.local, 5e-9);
        if (c.toUtcToo) {
            // Exact to 100 ns, although 46110.1458333333 lies about 3 microseconds before 03:30,
            // so the conversion has to round to a coarser step.
            EXPECT_EQ(platform::toInt64(JVMOI::DateTimeToFileTime(c.local)), c.fileTime);
        }
    }
}

// The HMI's helpers and HxDateTime give one moment for every wall time, the one the spring change
// skips and the one the autumn change repeats included.
TEST(JVMOIHelpers, SameMomentsAsHxDateTime) {
    // Both libraries have to see the same zone, and one with a summer time change, or the skipped
    // and repeated hours would not be tried.
    ZoneScope zone("Europe/Berlin");
    // 2026-03-29 02:30 does not exist in Berlin: read as summer time, 00:30 UTC.
    EXPECT_EQ(platform::toInt64(JVMOI::DateTimeToFileTime(46110.0 + 2.5 / 24)), 134192178000000000LL);
    const double walls[] = {
        46110.0 + 2.0 / 24,  46110.0 + 2.5 / 24,  46110.0 + 2.999 / 24, // skipped in spring
        46110.0 + 1.5 / 24,  46110.0 + 3.5 / 24,                        // either side of it
        46320.0 + 2.5 / 24,                                             // repeated in autumn
        46037.5,             46204.5,
    };
    for (double wall : walls) {
        platform::FILETIME hx{};
        // This one reports success apart from the result, so a failure ends the test before the
        // two moments are compared.
        ASSERT_TRUE(HxDateTime::DateTimeToFileTime(wall, hx)) << wall;
        EXPECT_EQ(platform::toInt64(JVMOI::DateTimeToFileTime(wall)), platform::toInt64(hx)) << wall;
        // Compares the two libraries with each other, not with wall: the skipped 02:30 becomes
        // 00:30 UTC, which reads back as 01:30.
        EXPECT_DOUBLE_EQ(JVMOI::FileTimeToDateTime(hx), HxDateTime::FileTimeToDateTime(hx)) << wall;
    }
}

// A conversion that fails gives 0 in either direction, with no other sign: a file time with all
// bits set, a NaN, and dates outside the range of a file time.
TEST(JVMOIHelpers, ConversionFailures) {
    ZoneScope zone("Europe/Berlin");
    // A FILETIME with the high bit set cannot be converted.
    EXPECT_EQ(JVMOI::FileTimeToDateTime(platform::toFileTime(-1)), 0.0);
    platform::FILETIME ft = JVMOI::DateTimeToFileTime(NAN);
    EXPECT_EQ(platform::toInt64(ft), 0);
    // 200000 days before 1899-12-30 falls in the 14th century, and a file time cannot be below 0.
    EXPECT_EQ(platform::toInt64(JVMOI::DateTimeToFileTime(-200000.0)), 0); // before 1601
    // 1e12 days would be about 8.6e23 steps of 100 ns, far beyond 64 bits, so the range must be
    // checked before the number is made an integer.
    EXPECT_EQ(platform::toInt64(JVMOI::DateTimeToFileTime(1e12)), 0);
}

TEST(JVMOIHelpers, BringFormToDisplay) {
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect work = screen->availableGeometry();
    QWidget form;
    // Without a frame the position and size of the window are those of its contents, so the
    // expected places need no allowance for borders.
    form.setWindowFlag(Qt::FramelessWindowHint);
    form.resize(200, 100);
    struct Case {
        QPoint from, to;
    } cases[] = {
        {{10, 20}, {10, 20}},
        {{work.width() - 50, 20}, {work.width() - 200 - 5, 20}},
        {{-30, work.height()}, {5, work.height() - 100 - 5}},
        {{-30, -40}, {5, 5}},
    };
    for (const Case &c : cases) {
        form.move(c.from);
        JVMOI::BringFormToDisplay(&form);
        EXPECT_EQ(form.pos(), c.to) << c.from.x() << "," << c.from.y();
    }
}

TEST(DA_Types, Extended80MatchesTheX87Layout) {
    // The compiler's long double is the x87 80-bit format on x86-64: an independent reference.
    static_assert(LDBL_MANT_DIG == 64);
    // The list takes in both zeros, negative numbers, very large and small ones, and the smallest
    // double, 4.9e-324. That one is subnormal as a double but normal in the wider exponent range
    // of the 80-bit format, so its mantissa has to be shifted up.
    const double values[] = {0.0, -0.0, 1.0, -2.5, 3.141592653589793, 1e300, -1e-300, 4.9e-324, 123456.789};
    for (double v : values) {
        long double ref = v;
        uint8_t refBytes[sizeof(long double)] = {};
        std::memcpy(refBytes, &ref, sizeof(ref));
        TExtended80 e = TExtended80::fromDouble(v);
        // Ten bytes hold the value; the rest of the 16-byte long double is padding. For 1.0 they
        // are seven zeros, then 80 FF 3F: the leading 1 is stored, and the exponent 0x3FFF comes
        // last. This check also tells -0.0 from 0.0, which the comparison with == further down
        // does not.
        EXPECT_EQ(std::memcmp(e.Bytes, refBytes, 10), 0) << v;
        TExtended80 fromRef;
        std::memcpy(fromRef.Bytes, refBytes, 10);
        EXPECT_EQ(fromRef.toDouble(), v) << v;
    }
    EXPECT_TRUE(std::isinf(TExtended80::fromDouble(INFINITY).toDouble()));
    // A NaN is not equal even to itself, so it is asked for by kind.
    EXPECT_TRUE(std::isnan(TExtended80::fromDouble(NAN).toDouble()));
}

namespace {

// A child that counts its paints and keeps the region it was asked to paint.
class PaintCounter : public QWidget {
  public:
    using QWidget::QWidget;
    int paints = 0;
    QRegion painted;

  protected:
    void paintEvent(QPaintEvent *event) override {
        ++paints;
        // Adds the regions up, so a child painted in several parts still shows its whole area.
        painted += event->region();
    }
};

// Runs the event loop until the condition holds or 10 seconds have passed. The condition is tried
// first, so nothing is processed if it already holds, and the last answer is returned for the
// caller to assert.
bool waitUntil(const std::function<bool()> &done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

// Joined updates: nothing is painted before the event loop runs; then every child that asked is
// repainted over its whole rectangle, a child deleted meanwhile is skipped, and while the requests
// are few the children that did not ask are left alone.
TEST(JVMOIUpdates, JoinedUpdatesRepaintEveryChildThatAsked) {
    // A few and many requests: 4 children with 2 asking, and 400 with 200 asking. That unasked
    // children stay unpainted is checked for the few alone.
    for (int count : {4, 400}) {
        QWidget parent;
        parent.resize(420, 420);
        std::vector<PaintCounter *> kids;
        for (int i = 0; i < count; ++i) {
            auto *kid = new PaintCounter(&parent);
            // Places of 21 pixels, 20 in a row, for children of 20: none overlap, and the last one
            // ends at 419, inside the parent's 420, so each can be painted whole.
            kid->setGeometry((i % 20) * 21, (i / 20) * 21, 20, 20);
            kids.push_back(kid);
        }
        parent.show();
        // The first paint on showing must be over before the counters are cleared, or it would
        // pass for the answer to a request.
        ASSERT_TRUE(waitUntil([&] { return kids.back()->paints > 0; })) << count;
        for (PaintCounter *k : kids) {
            k->paints = 0;
            k->painted = QRegion();
        }
        for (int i = 0; i < count; i += 2) {
            JVMOI::UpdateLater(kids[size_t(i)]);
            // A second request for the same child must do no harm while the first is still
            // waiting.
            JVMOI::UpdateLater(kids[size_t(i)]);
        }
        // Deleted with its requests still waiting, so the later hand-over must not touch it.
        // Deleting also takes it out of the parent, which deletes the remaining children itself,
        // and the null makes the loops below skip it.
        delete kids[2];
        kids[2] = nullptr;
        // No events have been processed since the requests, so a paint seen here would mean that
        // one was carried out at once.
        for (PaintCounter *k : kids)
            if (k)
                EXPECT_EQ(k->paints, 0) << count;
        ASSERT_TRUE(waitUntil([&] {
            for (int i = 0; i < count; i += 2)
                if (kids[size_t(i)] && kids[size_t(i)]->paints == 0)
                    return false;
            return true;
        })) << count;
        // The region is in the child's own coordinates, so it has to equal the child's full
        // rectangle, with nothing left out.
        for (int i = 0; i < count; i += 2)
            if (PaintCounter *k = kids[size_t(i)])
                EXPECT_EQ(k->painted, QRegion(k->rect())) << count << " child " << i;
        if (count == 4) {
            EXPECT_EQ(kids[1]->paints, 0);
            EXPECT_EQ(kids[3]->paints, 0);
        }
    }
}

// A widget with no parent is updated at once, as QWidget::update does; FlushUpdates hands the
// joined requests over without the event loop.
TEST(JVMOIUpdates, TopLevelAndFlush) {
    PaintCounter top;
    top.resize(50, 50);
    top.show();
    ASSERT_TRUE(waitUntil([&] { return top.paints > 0; }));
    top.paints = 0;
    JVMOI::UpdateLater(&top);
    ASSERT_TRUE(waitUntil([&] { return top.paints > 0; }));

    QWidget parent;
    parent.resize(100, 100);
    auto *kid = new PaintCounter(&parent);
    kid->setGeometry(10, 10, 30, 30);
    parent.show();
    ASSERT_TRUE(waitUntil([&] { return kid->paints > 0; }));
    kid->paints = 0;
    JVMOI::UpdateLater(kid);
    // No event loop runs from here to the checks, so only this call can have passed the waiting
    // request on to Qt.
    JVMOI::FlushUpdates();
    // The one pixel asked for lies outside the child, which starts at 10,10, so the child is
    // painted because it was already marked dirty.
    parent.repaint(QRect(0, 0, 1, 1)); // paints what is dirty now, the child's rectangle with it
    EXPECT_EQ(kid->paints, 1);
    EXPECT_EQ(kid->painted, QRegion(kid->rect()));
}

#include "JVMOITest.moc"
