// The meter-event reader over a history read that serves pages of a meter's journal, and the
// writer that files the events through an events table.
#include "DutyFixture.h"
#include "MeterEvents.h"

#include "CommonUnits/HxDateTime.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"

#include <QDateTime>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>

using namespace dutyascue;

namespace {

// The meter's journal as the controller library serves it: every record of the window, in
// journal order, at most capacity a call.
struct History {
    std::vector<THistRecord> records;
    std::vector<std::string> calls;
    int fail = 0; // calls that fail
} history;

// Taken as UTC so that no time falls into a daylight-saving gap, and so that window bounds and
// records convert alike.
double timeOfWords(const RtDateTime &w) {
    return platform::dateTimeFromQDateTime(
        QDateTime(QDate(w.year, w.month, w.day), QTime(w.hour, w.minute, w.second, w.msec), Qt::UTC));
}

int32_t fakeGetHistoryST(uint32_t task, uint16_t param, RtDateTime from, RtDateTime to, THistRecord *buffer,
                         uint16_t capacity, uint16_t *count) {
    // Each call is kept as task:channel:start year:capacity, for example "2:13:1899:50". It is
    // noted before the failure check, so failed calls count too.
    history.calls.push_back(std::to_string(task) + ":" + std::to_string(param) + ":" +
                            std::to_string(from.year) + ":" + std::to_string(capacity));
    *count = 0;
    if (history.fail > 0) {
        --history.fail;
        return 1;
    }
    const double a = timeOfWords(from), b = timeOfWords(to);
    for (const THistRecord &r : history.records) {
        const double t = platform::dateTimeFromQDateTime(
            QDateTime(QDate(r.year, r.month, r.day), QTime(r.hour, r.minute, r.second, r.msec), Qt::UTC));
        // Both ends of the window are inclusive. The margin of 1e-9 day is about 0.09 ms, enough
        // to absorb rounding but below the 1 ms step of the records.
        if (t + 1e-9 < a || t > b + 1e-9)
            continue;
        // Later records are left for another call, which has to start further on to reach them.
        if (*count == capacity)
            break;
        buffer[(*count)++] = r;
    }
    return 0;
}

THistRecord record(double localTime, int kind) {
    THistRecord r{};
    const QDateTime q = platform::qDateTimeFromDateTime(localTime);
    // The kind is written by position, into the third byte of the record, as a signed value so
    // that -1 can be given.
    reinterpret_cast<int8_t *>(&r)[2] = int8_t(kind);
    r.year = uint16_t(q.date().year());
    r.month = uint8_t(q.date().month());
    r.day = uint8_t(q.date().day());
    r.hour = uint8_t(q.time().hour());
    r.minute = uint8_t(q.time().minute());
    r.second = uint8_t(q.time().second());
    r.msec = uint16_t(q.time().msec());
    r.winter = 1;
    return r;
}

struct Filed {
    int32_t point;
    std::string name;
    int kind;
    double time;
};

class Reader : public ::testing::Test {
  protected:
    void SetUp() override {
        // The history is global because the fake is a plain function without a context, so records
        // and calls of the previous test must be cleared here.
        history = {};
        std::memset(&tu, 0, sizeof tu);
        JlogicPutText(tu.Name, sizeof tu.Name, "Ввод 1");
        tu.Id = 11;
        pr.TaskIndex = 2;
        JLOGIC_TU2 p;
        p.Tu = tu;
        p.Tu.ValueMask = 0x800 | 0x20;
        // Tu is a copy taken now, while Caller points at the fixture's tu. A test that sets
        // tu.EventsSince afterwards reaches the reader through this pointer.
        p.Caller = &tu;
        p.FirstParam = 10;
        pr.Points.push_back(std::move(p));
    }
    // Runs the reader over a fresh protocol built from pr, so a second call in one test does not
    // see what the first did to its copies. The filed and log lists keep growing until a test
    // clears them.
    int read() {
        std::vector<JLOGIC_PROTOCOL> protocols;
        protocols.push_back(JLOGIC_PROTOCOL{});
        protocols[0].TaskIndex = pr.TaskIndex;
        for (auto &p : pr.Points) {
            JLOGIC_TU2 c;
            c.Tu = p.Tu;
            c.Caller = p.Caller;
            c.FirstParam = p.FirstParam;
            protocols[0].Points.push_back(std::move(c));
        }
        JlogicEventContext ctx{protocols, "УСПД", &fakeGetHistoryST, [this](const std::string &t) { log.push_back(t); },
                               [] { return false; }};
        TJlogicEventReader r = MakeMeterEventReader(
            [this](int32_t point, const std::string &name, int kind, double t) {
                filed.push_back({point, name, kind, t});
                return true;
            },
            [this] { return now; });
        return r(ctx);
    }
    JLOGIC_TU tu;
    JLOGIC_PROTOCOL pr;
    // A fixed present, so that a record can be placed after it whatever the day of the run.
    double now = duty_test::dateTime(2026, 6, 10, 12, 0);
    std::vector<Filed> filed;
    std::vector<std::string> log;
};

// Each page starts at the newest record of the one before, so the pages hold records 0 to 49, 49
// to 98 and 98 to 119. That is 50 + 50 + 22 = 122 records read, of which the two repeated ones are
// not filed again.
TEST_F(Reader, AJournalNeverReadIsFiledWholeFiftyAPage) {
    const double t0 = duty_test::dateTime(2026, 6, 1);
    for (int i = 0; i < 120; ++i)
        history.records.push_back(record(t0 + i / 1440.0, i % 25));
    ASSERT_EQ(read(), 0);
    ASSERT_EQ(filed.size(), 120u);
    for (int i = 0; i < 120; ++i) {
        // The tolerance of 1e-8 day is about 0.9 ms, as records keep whole milliseconds.
        EXPECT_NEAR(filed[size_t(i)].time, t0 + i / 1440.0, 1e-8) << i;
        EXPECT_EQ(filed[size_t(i)].kind, i % 25);
    }
    EXPECT_EQ(filed[0].point, 11);
    EXPECT_EQ(filed[0].name, "Ввод 1");
    // Three pages on the point's first history channel (10 + 3), the first from the zero date.
    EXPECT_EQ(history.calls, (std::vector<std::string>{"2:13:1899:50", "2:13:2026:50", "2:13:2026:50"}));
    EXPECT_EQ(log.front(), "Чтение журнала событий для точки учёта 0");
    EXPECT_EQ(log[1], "Получено записей: 50");
}

// The 60 records span 590 ms. A window starting in that second returns the same first 50 each
// time, so the reader has to step to the next second to finish, and the last ten are not filed.
TEST_F(Reader, AFullPageWithinOneSecondEndsThePointAndNothingIsFiledTwice) {
    const double t = duty_test::dateTime(2026, 6, 5, 10, 0, 0);
    for (int i = 0; i < 60; ++i)
        history.records.push_back(record(t + i / 86400000.0 * 10, i % 3)); // one every 10 ms, all in one second
    tu.EventsSince = 0;
    ASSERT_EQ(read(), 0);
    // The second page brings nothing later; the third starts at the next second.
    EXPECT_EQ(history.calls.size(), 3u);
    EXPECT_EQ(filed.size(), 50u);
}

TEST_F(Reader, TheStoredNewestEventStartsTheWindowAndIsFiledAgain) {
    const double t0 = duty_test::dateTime(2026, 6, 1);
    for (int i = 0; i < 10; ++i)
        history.records.push_back(record(t0 + i / 24.0, 0));
    // The records are hourly and the window includes its start, so records 6, 7, 8 and 9 are
    // filed.
    tu.EventsSince = t0 + 6 / 24.0;
    read();
    ASSERT_EQ(filed.size(), 4u);
    EXPECT_NEAR(filed[0].time, t0 + 6 / 24.0, 1e-8);
}

TEST_F(Reader, UnknownKindsFutureRecordsAndFailedReads) {
    const double t0 = duty_test::dateTime(2026, 6, 10, 11, 0);
    // Kinds 25 and -1 lie just outside the known 0 to 24 and are still filed, with the text for an
    // unknown event. The last record is an hour after now and is left out.
    history.records = {record(t0, 25), record(t0 + 1 / 1440.0, -1), record(t0 + 1 / 1440.0 * 2, 24),
                       record(now + 1 / 24.0, 0)};
    read();
    ASSERT_EQ(filed.size(), 3u);
    EXPECT_EQ(MeterEventText(filed[0].kind), "Неизвестное событие");
    EXPECT_EQ(MeterEventText(filed[1].kind), "Неизвестное событие");
    EXPECT_EQ(MeterEventText(filed[2].kind), "закрытие прибора");
    EXPECT_EQ(MeterEventText(0), "Включение");
    // A failing read counts 0 and ends the point.
    filed.clear();
    // The records are still in the history, so an empty result can come only from the failed call.
    history.fail = 1;
    read();
    EXPECT_TRUE(filed.empty());
    EXPECT_EQ(log.back(), "Получено записей: 0");
}

// The writer: group "TUEvents", type 15, priority 0, the cipher and the passport key.
struct Added {
    int32_t group;
    std::string text, cipher;
    bool user, guid;
    double utc;
    uint8_t type, priority;
    uint8_t key[24];
};
// Kept at file scope because the table holds plain function pointers, and a lambda that captures
// cannot become one.
std::vector<Added> added;
double lastUtc = 0;
std::string lastFilter;

TEST(MeterEventWriter, FilesWithThePointsKeyAndReadsItsNewestTime) {
    added.clear();
    TEventsTable t{};
    // Opening answers -1 for the group, which makes the writer create it. Creation gives 42 only
    // for the expected name and description, so the group number proves both.
    t.OPENEVENTSGROUP = [](const char *name, const char *) -> int32_t { return std::string(name) == "TUEvents" ? -1 : 0; };
    t.CREATEEVENTSGROUP = [](const char *name, const char *, const char *d) -> int32_t {
        return std::string(name) == "TUEvents" && platform::fromCp1251(d) == "Журнал событий счётчиков" ? 42 : -1;
    };
    t.ADDEVENT2 = [](int32_t group, const char *text, const char *user, double utc, uint8_t type,
                     const TPasspState *state, TEventGuid *guid, uint8_t priority, const char *cipher) -> int32_t {
        Added a{group, platform::fromCp1251(text), platform::fromCp1251(cipher), user != nullptr, guid != nullptr,
                utc, type, priority, {}};
        std::memcpy(a.key, state, 24);
        added.push_back(a);
        return 0;
    };
    t.GETLASTEVENTEX = [](int32_t, double *utc, const TPasspHead *filter) -> int32_t {
        // Copied by length, since the key is binary and may contain zero bytes.
        lastFilter.assign(reinterpret_cast<const char *>(filter), 5);
        *utc = lastUtc;
        return 0;
    };
    const int32_t group = OpenMeterEventGroup(t);
    EXPECT_EQ(group, 42);
    MeterEventTarget target{&t, group, 7};
    const double local = duty_test::dateTime(2026, 6, 10, 12, 30);
    ASSERT_TRUE(FileMeterEvent(target, 0x01020304, "Ввод 1", 23, local));
    ASSERT_EQ(added.size(), 1u);
    const Added &a = added[0];
    EXPECT_EQ(a.group, 42);
    EXPECT_EQ(a.text, "вскрытие прибора");
    EXPECT_EQ(a.cipher, "|Ввод 1");
    EXPECT_FALSE(a.user);
    EXPECT_FALSE(a.guid);
    EXPECT_EQ(a.type, 15);
    EXPECT_EQ(a.priority, 0);
    EXPECT_DOUBLE_EQ(a.utc, HxDateTime::LocalTimeToUTC(local));
    // The station comes first, then the point id with its lowest byte first: 0x01020304 becomes 4,
    // 3, 2, 1. The rest of the 24 bytes must be zero.
    const uint8_t key[5] = {7, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(a.key, key, 5), 0);
    for (int i = 5; i < 24; ++i)
        EXPECT_EQ(a.key[i], 0) << i;
    // The table keeps UTC while the reader works in local time, so the stored value has to convert
    // back to the time filed.
    lastUtc = HxDateTime::LocalTimeToUTC(local);
    EXPECT_DOUBLE_EQ(LastMeterEventTime(target, 0x01020304), local);
    EXPECT_EQ(lastFilter, std::string(reinterpret_cast<const char *>(key), 5));
    lastUtc = 0;
    // Zero stands for no stored event and must come back as exactly 0, not moved by the time zone,
    // because 0 makes the reader take the whole journal.
    EXPECT_EQ(LastMeterEventTime(target, 5), 0);
}

} // namespace
