// The values API over the real archive reader (TPR_access.so) with samples written under the
// metering address, and over a journal database of the embedded engine holding USPDS.
#include "VrDbAPI.h"

#include "Period.h"

#include "ArchiveTestProject.h"
#include "Schema.h"
#include "TempProject.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/ModuleLoader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <filesystem>
#include <map>

using platform::format::encodeDateTime;

namespace {

// The scripted answers of the host for one test. DispAPI takes plain function pointers, which
// cannot carry a captured fixture, so the functions below reach this record through g_host. A test
// fills the maps first, and the API under test then reads them back through DispAPI.
struct HostScript {
    std::string guid;
    // A record missing here has no ratios, which is how a test asks for the failure of a scaled
    // request.
    std::map<int32_t, std::pair<int32_t, int32_t>> kt;
    std::map<int32_t, int32_t> uspdOf;
    std::map<int32_t, std::vector<std::pair<std::string, std::string>>> fields;
    std::map<int32_t, std::vector<int32_t>> pointsOf;
};
// Set first in SetUp and cleared in TearDown; the functions below use it unchecked, so none of
// them may run outside a test.
HostScript *g_host = nullptr;

// Points from 100 up share the one project archive. Lower numbers stand for points without an
// archive: 5 and 7 lead to -2 in the tests below, while 102, which has the archive but no
// parameter, leads to -4. The pointer goes into g_host->guid, so that string must not change while
// a test runs.
const char *guidOf(int32_t point) { return point >= 100 ? g_host->guid.c_str() : ""; }
// Leaves both outputs untouched when it answers 0.
uint8_t getKT(int32_t rec, int32_t *kti, int32_t *ktu) {
    auto it = g_host->kt.find(rec);
    if (it == g_host->kt.end())
        return 0;
    *kti = it->second.first;
    *ktu = it->second.second;
    return 1;
}
int32_t uspdOf(int32_t point) {
    auto it = g_host->uspdOf.find(point);
    return it == g_host->uspdOf.end() ? 0 : it->second;
}
// Clears the three lists before filling them in step, one name, one value and one id per field,
// with ids counted from 1. The texts are converted because the test data is UTF-8 and the lists
// take CP1251. An unknown record gets an empty entry from operator[], so it gives empty lists and
// still answers 0.
int32_t recordFields(int32_t rec, TAscueTextList *names, TAscueTextList *values, TAscueIntList *ids) {
    names->Clear(names->Context);
    values->Clear(values->Context);
    ids->Clear(ids->Context);
    int i = 1;
    for (const auto &[n, v] : g_host->fields[rec]) {
        names->Append(names->Context, platform::toCp1251(n).c_str());
        values->Append(values->Context, platform::toCp1251(v).c_str());
        ids->Append(ids->Context, i++);
    }
    return 0;
}
// As with the fields, an unknown controller gives an empty list and not an error.
int32_t pointsOf(int32_t uspd, TAscueIntList *list) {
    list->Clear(list->Context);
    for (int32_t p : g_host->pointsOf[uspd])
        list->Append(list->Context, p);
    return 0;
}

// Loads the archive module, registers a group in a temporary project and points the global DispAPI
// partly at the module and partly at the scripted host. Tests then create parameters with param,
// write samples with put and call the API as the program would.
class VrDb : public ::testing::Test {
  protected:
    void SetUp() override {
        g_host = &host;
        ASSERT_TRUE(m.load(testing_support::binDir() + "/TPR_access.so")) << m.error();
        auto init = m.function<int32_t (*)(const char *, void *)>("INITIALIZE");
        // Resolved before the first assertion on the functions, so TearDown can close the module
        // even when a later step of SetUp fails.
        deinit = m.function<int32_t (*)()>("DEINITIALIZE");
        auto createGroup = m.function<int32_t (*)(const char *, int32_t, const char *, uint8_t)>("R_CREATEGROUP");
        addParam = m.function<TAscueAddParamFn>("R_ADDPARAM");
        addSamples = m.function<TAscueAddSamplesUTCFn>("R_ADDSAMPLESUTC");
        // Checked before any call, since a missing export would be a null function pointer.
        ASSERT_TRUE(init && deinit && createGroup && addParam && addSamples);
        ASSERT_EQ(init(proj.project.projectFile().c_str(), nullptr), 0);
        // Must be set before the API is called, because guidOf hands out this string.
        host.guid = proj.guid;
        createGroup(proj.guid.c_str(), 0, platform::toCp1251("АСКУЭ").c_str(), 1);
        // DispAPI is global, so it starts from zeros here; whatever a test does not fill in, such
        // as the default name or the journal connection, stays null.
        DispAPI = TASCUEAddonInit{};
        DispAPI.GetDBTPGUID = guidOf;
        DispAPI.GetDBParamID = m.function<TAscueGetDBParamIDFn>("R_GETPARAMID");
        DispAPI.GetDBParamsDataUTC = m.function<TAscueGetDBParamsDataUTCFn>("GETDBPARAMSDATAUTC");
        DispAPI.LocalTimeToUTC = m.function<TAscueDateFn>("LOCALTIMETOUTC");
        DispAPI.UTCToLocalTime = m.function<TAscueDateFn>("UTCTOLOCALTIME");
        DispAPI.GetKT = getKT;
        DispAPI.GetIdUSPDbyIdTU = uspdOf;
        DispAPI.GetRecordFields = recordFields;
        DispAPI.GetListTUfromUSPD = pointsOf;
        ASSERT_TRUE(DispAPI.GetDBParamID && DispAPI.GetDBParamsDataUTC);
    }
    // Clears the clock and DispAPI before the module is closed, so no callback into it is left
    // behind. The module object itself is a member and still exists while deinit runs.
    void TearDown() override {
        SetVrDbNow({});
        DispAPI = TASCUEAddonInit{};
        // Null if the module did not load: TearDown runs after a failed SetUp too.
        if (deinit)
            deinit();
        g_host = nullptr;
    }
    // Registers a parameter of one kind for a point and gives its archive id. The id is checked
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    int32_t param(int kind, int32_t point) {
        const TR_PasspAddr a{0, ASCUE_PASSP_TYPE, static_cast<int16_t>(kind), point};
        const int32_t id = addParam(proj.guid.c_str(), 0, &a);
        EXPECT_GT(id, 0);
        return id;
    }
    // One sample at a local time (ms offset allowed), good unless told otherwise.
    void put(int32_t id, double local, float value, uint8_t passpQuality = 0) {
        // Tests think in local time, but both the call and the stamp inside the sample take UTC.
        const double utc = DispAPI.LocalTimeToUTC(local);
        TArchiveSample s{};
        s.TimeStamp = platform::fileTimeFromDateTime(utc);
        // Filled slots are later compared with this quality; a slot without data shows 0.
        s.TagQuality = 192;
        s.PasspQuality = passpQuality;
        s.ValueType = 1;
        s.Value.AsFloat = value;
        ASSERT_EQ(addSamples(proj.guid.c_str(), utc, 1, &id, &s), 0);
    }

    HostScript host;
    // Declared before the module, so it is destroyed after it.
    archivedb::ArchiveTestProject proj{std::vector<archivedb::TestParam>{}};
    platform::Module m;
    int32_t (*deinit)() = nullptr;
    TAscueAddParamFn addParam = nullptr;
    TAscueAddSamplesUTCFn addSamples = nullptr;
};

const double kDay = encodeDateTime(2026, 3, 5);
// One second in days. Stamps are compared to a tenth of it, because they pass through UTC and file
// time and need not come back bit for bit.
constexpr double kSec = 1.0 / 86400;

TEST_F(VrDb, HalfHoursOfOneDayLandInTheirSlots) {
    const int32_t ap = param(tuVal_Adirect, 101), am = param(tuVal_Aback, 101);
    // A half-hour is stamped with its end, so i runs from 1 (00:30) to 48 (midnight of the next
    // day).
    for (int i = 1; i <= 48; ++i)
        put(ap, PeriodInc(ap30MIN, kDay, i), static_cast<float>(i));
    put(am, kDay + 1.0 / 48 + 0.4 * kSec, 7);     // 00:30:00.4 lands in the first slot
    put(am, kDay + 31.0 / 1440, 8);               // 00:31 lands nowhere
    put(am, kDay + 2.0 / 48, 9, 43);              // bad passport quality: ignored
    THistoryList list;
    // The result counts accepted samples over all kinds: 48 of the first kind and one of the
    // second. The 00:31 sample and the one with bad passport quality are not in it.
    EXPECT_EQ(RetrieveHhr(101, kDay, kDay, list, false), 49);
    // There is one entry per half-hour of the day, shared by all kinds.
    ASSERT_EQ(list.size(), 48u);
    EXPECT_NEAR(list.front().ValueDateTime, kDay + 1.0 / 48, kSec / 10);
    EXPECT_NEAR(list.back().ValueDateTime, kDay + 1, kSec / 10);
    for (size_t i = 0; i < 48; ++i) {
        EXPECT_EQ(list[i].AdirectValue.Quality, 192) << i;
        EXPECT_FLOAT_EQ(list[i].AdirectValue.AsFloat, static_cast<float>(i + 1)) << i;
        // This kind has no parameter at all, which leaves its values empty and does not fail the
        // request.
        EXPECT_EQ(list[i].RdirectValue.Quality, 0) << i;
    }
    EXPECT_EQ(list[0].AbackValue.Quality, 192);
    EXPECT_FLOAT_EQ(list[0].AbackValue.AsFloat, 7);
    // The slot of 01:00 was offered only the sample with passport quality 43, so it stays empty.
    EXPECT_EQ(list[1].AbackValue.Quality, 0);
}

TEST_F(VrDb, RatiosScaleAndFailuresHaveTheirCodes) {
    const int32_t ap = param(tuVal_Adirect, 101);
    put(ap, kDay + 0.5, 3);
    THistoryList list;
    // Ratios are asked for while host.kt is still empty; the next line supplies them and the same
    // call succeeds.
    EXPECT_EQ(RetrieveHhr(101, kDay, kDay, list, true), -3); // no ratios
    host.kt[101] = {200, 100};
    EXPECT_EQ(RetrieveHhr(101, kDay, kDay, list, true), 1);
    // Noon ends the 24th half-hour, so the sample is at index 23, and 3 x 200 x 100 = 60000.
    EXPECT_FLOAT_EQ(list[23].AdirectValue.AsFloat, 60000);
    // The last day lies before the first. The list still held the previous answer, so the next
    // check also shows that a failed call empties it.
    EXPECT_EQ(RetrieveHhr(101, kDay, kDay - 1, list, false), -5);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(RetrieveHhr(5, kDay, kDay, list, false), -2);  // no archive
    EXPECT_EQ(RetrieveHhr(102, kDay, kDay, list, false), -4); // no parameter
}

TEST_F(VrDb, EqualStampsAreStoredOnce) {
    const int32_t u = param(tuVal_Ua, 101);
    put(u, kDay + 0.25, 220);
    put(u, kDay + 0.25, 221);
    put(u, kDay + 0.5, 230);
    THistoryList list;
    // Three samples went in, two of them stamped 06:00, so two are left. Which of 220 and 221
    // stays is not checked.
    EXPECT_EQ(RetrieveValues(101, tuVal_Ua, kDay, kDay, list, false, false), 2);
}

TEST_F(VrDb, ValueListsTakeOnlyTheAskedRatio) {
    const int32_t u = param(tuVal_Ua, 101);
    put(u, kDay + 0.25, 2);
    host.kt[101] = {200, 100};
    THistoryList list;
    struct Case {
        bool current, voltage;
        // With a stored 2 and the ratios 200 and 100, the voltage ratio alone gives 2 x 100 = 200,
        // the current ratio alone 2 x 200 = 400, and both give 40000. The unequal ratios show a
        // swap of the two.
        float expect;
    } cases[] = {{false, false, 2}, {false, true, 200}, {true, false, 400}, {true, true, 40000}};
    for (const Case &c : cases) {
        ASSERT_EQ(RetrieveValues(101, tuVal_Ua, kDay, kDay, list, c.current, c.voltage), 1);
        EXPECT_FLOAT_EQ(list[0].AdirectValue.AsFloat, c.expect) << c.current << c.voltage;
        EXPECT_NEAR(list[0].ValueDateTime, kDay + 0.25, kSec / 10);
    }
}

TEST_F(VrDb, StatisticsOfAValueSet) {
    const int32_t ua = param(tuVal_Ua, 101), ia = param(tuVal_Ia, 101);
    // The value also sets the time (0.22, 0.23 and 0.21 of the day), which keeps the stamps
    // distinct, as equal ones would be stored once. It also makes the order of writing differ from
    // the order in time.
    for (float v : {220.f, 230.f, 210.f})
        put(ua, kDay + v / 1000, v);
    put(ia, kDay + 0.3, 5);
    TValStruct s = TValStruct::Kinds({tuVal_Ua, tuVal_Ia, tuVal_F});
    // Samples of all kinds together: three of Ua, one of Ia and none of F.
    EXPECT_EQ(RetrieveValues(101, kDay, kDay, s), 4);
    const TValElement *u = s.GetVal(tuVal_Ua);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Cnt, 3);
    EXPECT_FLOAT_EQ(u->Min, 210);
    EXPECT_FLOAT_EQ(u->Max, 230);
    EXPECT_FLOAT_EQ(u->Avr, 220);
    EXPECT_EQ(s.GetVal(tuVal_Ia)->Cnt, 1);
    EXPECT_EQ(s.GetVal(tuVal_F)->Cnt, 0);
    // A kind without a parameter is marked by -1 and a zero count. The call fails only when no
    // asked kind has one, as with the next set.
    EXPECT_EQ(s.GetVal(tuVal_F)->PId, -1);

    // Kinds the archive lacks: -4, and the entry texts stay the kinds.
    TValStruct none = TValStruct::Kinds({tuVal_Q, tuVal_S});
    EXPECT_EQ(RetrieveValues(101, kDay, kDay, none), -4);
    EXPECT_EQ(none.Text(0), "14");
    EXPECT_EQ(none.Text(1), "18");
}

TEST_F(VrDb, ValueSetShapes) {
    TValStruct def;
    // The 23 entries go from kind 50 to kind 73, so there is a gap in the numbering and an index
    // cannot be used as an offset from 50.
    ASSERT_EQ(def.Count(), 23);
    EXPECT_EQ(def.GetTyp(0), 50);
    EXPECT_EQ(def.GetTyp(22), 73);
    // The value 9 adds nothing: the two other tariffs give four kinds each, hence 8 entries. They
    // are grouped by tariff, so index 4 is the first kind of the second tariff.
    TValStruct t = TValStruct::Tablo({stSumTarif, stTarif2, static_cast<TSubTarif>(9)});
    ASSERT_EQ(t.Count(), 8);
    EXPECT_EQ(t.GetTyp(0), 116);
    EXPECT_EQ(t.GetTyp(4), GetTarifParam(116, stTarif2));
    TValStruct m = TValStruct::TabloMon({stTarif1});
    EXPECT_EQ(m.GetTyp(3), GetTarifParam(123, stTarif1));
    TValStruct f = TValStruct::Tablo1StDayOfMon({stSumTarif});
    ASSERT_EQ(f.Count(), 8);
    // Pointers are compared here, not values: a look-up of 116 and one of 120 must reach the same
    // entry, while 117 has its own.
    EXPECT_EQ(f.GetVal(116), f.GetVal(120));
    EXPECT_NE(f.GetVal(116), f.GetVal(117));
}

TEST_F(VrDb, ReadingsAtTheStartOfAMonthDayAndList) {
    const double march1 = encodeDateTime(2026, 3, 1), march17 = encodeDateTime(2026, 3, 17);
    // Only the month kinds are registered at this point. The day kinds follow further down, after
    // the check that expects -4 for their absence.
    const int32_t ap = param(tuVal_EAdirectBeginMonth, 101), rm = param(tuVal_ERbackBeginMonth, 101);
    put(ap, march1, 1000);
    put(rm, march1 + 20 * kSec, 44); // within the minute window, but not within one second
    put(ap, march1 + 3.0 / 1440, 1);     // outside the window
    THistoryValue v;
    // Any moment of the month will do: 17 March is taken back to midnight of the 1st.
    EXPECT_EQ(GetTabloOnStartOfMonth(101, march17, v, stSumTarif), 1);
    EXPECT_NEAR(v.ValueDateTime, march1, kSec / 10);
    EXPECT_EQ(v.AdirectValue.Quality, 192);
    EXPECT_FLOAT_EQ(v.AdirectValue.AsFloat, 1000);
    // The reading 20 seconds late is not merged into the record stamped 00:00:00, so its field
    // stays empty and the count is 1.
    EXPECT_EQ(v.RbackValue.Quality, 0);
    EXPECT_EQ(GetTabloOnStartOfDay(101, march17, v, stSumTarif), -4);
    EXPECT_EQ(GetTabloOnStartOfMonth(7, march17, v, stSumTarif), -2);

    // Two points of one archive in one list; a tariff of the second.
    const int32_t ap2 = param(GetTarifParam(tuVal_EAdirectBeginDay, stTarif1), 102);
    const int32_t ap1 = param(tuVal_EAdirectBeginDay, 101);
    put(ap1, march17, 11);
    put(ap2, march17, 22);
    TRecIdValues list;
    list.Add(101, stSumTarif);
    list.Add(102, stTarif1);
    list.Add(103, stSumTarif); // no parameters
    // The time of day is cut off, so 14:24 on the 17th means its midnight. The result counts the
    // records that got a reading, here two of three.
    EXPECT_EQ(GetTabloOnStart(list, march17 + 0.6, soStartOfDay), 2);
    EXPECT_FLOAT_EQ(list.Get(0).PHV->AdirectValue.AsFloat, 11);
    EXPECT_FLOAT_EQ(list.Get(1).PHV->AdirectValue.AsFloat, 22);
    EXPECT_EQ(list.Get(2).PHV->AdirectValue.Quality, 0);
    // A record without a reading still gets the stamp that was asked for.
    EXPECT_NEAR(list.Get(2).PHV->ValueDateTime, march17, kSec / 10);
    // A total has no start to look up, so this kind raises an exception where other failures give
    // a code.
    EXPECT_THROW(GetTabloOnStart(list, march17, soTotal), EAbort);
}

TEST_F(VrDb, TheNewestReadingOfTheDayWins) {
    const int32_t ad = param(tuVal_EAdirectDay, 101);
    put(ad, kDay + 10.0 / 24, 5);
    put(ad, kDay + 23.5 / 24, 9);
    THistoryValue v;
    // The whole day is searched whatever time is passed: 04:48 is asked and the 23:30 reading is
    // found, ahead of the one at 10:00.
    EXPECT_EQ(GetTabloFromStartOfDay(101, kDay + 0.2, v, stSumTarif), 1);
    EXPECT_NEAR(v.ValueDateTime, kDay + 23.5 / 24, kSec / 10);
    EXPECT_FLOAT_EQ(v.AdirectValue.AsFloat, 9);
    // Only the day kind is registered for this point, so the total has no parameter.
    EXPECT_EQ(GetTabloTotal(101, kDay, v, stSumTarif), -4);
}

TEST_F(VrDb, LastFoundDataGoesBackDayByDayAndGivesTheKind) {
    // Fixes the clock at 21:36 of the test day, so the depth of the search does not depend on when
    // the test runs. TearDown removes it.
    SetVrDbNow([] { return kDay + 0.9; });
    const int32_t ap = param(tuVal_Adirect, 101), rm = param(tuVal_Rback, 101);
    put(ap, kDay - 2 + 0.25, 1);
    put(rm, kDay - 2 + 0.5, 2);
    put(ap, kDay - 3 + 0.75, 3);
    int kind = 0;
    // A depth of one day does not reach the data two days back; the answer is then 0, with
    // tuVal_end as the kind.
    EXPECT_EQ(GetLastFoundData(101, tugHhr, 1, kind), 0);
    EXPECT_EQ(kind, tuVal_end);
    // The search stops at the newest day with data and takes its latest stamp over all kinds, so
    // 12:00 of Rback beats 06:00 of Adirect. The 18:00 sample is a day older and is not
    // considered.
    const double t = GetLastFoundData(101, tugHhr, 5, kind);
    EXPECT_NEAR(t, kDay - 2 + 0.5, kSec / 10);
    EXPECT_EQ(kind, tuVal_Rback);
    float value = 0;
    // This form searches the given parameters only, so it skips the Rback sample and gives the
    // 06:00 value 1.
    EXPECT_TRUE(GetLastFoundData(101, {ap}, kDay, 3, value));
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_FALSE(GetLastFoundData(101, {ap}, kDay, 1, value));
}

TEST_F(VrDb, NamesAndFields) {
    host.uspdOf[101] = 3;
    host.fields[3] = {{"Объект", "УСПД Север"}, {"Номер", "17"}};
    // The name goes from the point to its controller, 101 to 3, and then to that record's field
    // "Объект".
    EXPECT_EQ(GetUSPDName(101), "УСПД Север");
    EXPECT_EQ(GetUSPDName(102), "без УСПД");
    EXPECT_EQ(GetFieldValue(3, "Номер"), "17");
    // An unknown field and an invalid record give the same mark, so a caller cannot tell them
    // apart.
    EXPECT_EQ(GetFieldValue(3, "Тип"), "?");
    EXPECT_EQ(GetFieldValue(-1, "Номер"), "?");
}

// Adds a journal database with four controllers, handed to the API as the host's own connection.
class VrDbJournal : public VrDb {
  protected:
    void SetUp() override {
        // Must come first: the base SetUp resets DispAPI and would wipe the connection and leave
        // g_host unset.
        VrDb::SetUp();
        file = dir.file("journal.fdb");
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
        // The rows go in from type to record to controller, as each one names the row before it.
        db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'U', 1)");
        for (int id : {3, 4, 5, 6}) {
            db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (?, 1)", {int64_t{id}});
            // The numbers follow from the id: controllers 3, 4 and 5 have their id as priority and
            // 30, 40 and 50 as poll result. Controller 6 has 60 and the priority -1.
            db.exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE, POLL_RESULT) VALUES (?, ?, 0, ?)",
                    {int64_t{id}, id == 6 ? fb::Value(int64_t{-1}) : fb::Value(int64_t{id}), int64_t{id * 10}});
        }
        DispAPI.IBDBDisp = &db;
        host.fields[3] = {{"Объект", "Север"}};
        host.fields[4] = {{"Объект", "Юг"}};
        host.pointsOf[3] = {101, 102};
        host.pointsOf[4] = {103};
    }
    void TearDown() override {
        // A test may have detached already, so this can be the second call.
        db.detach();
        VrDb::TearDown();
    }
    // Declared before the attachment, so the attachment is destroyed first and the folder
    // afterwards.
    testing_support::TempFolder dir;
    std::string file;
    fb::Attachment db;
};

TEST_F(VrDbJournal, ControllersAndTheirPoints) {
    std::vector<std::string> list;
    std::vector<std::string> seen;
    ASSERT_TRUE(GetUSPDList(list, true, [&](int i, const std::string &t) { seen.push_back(std::to_string(i) + t); }));
    // Sorted so that the test does not depend on the order of the rows.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{"3", "4", "5"})); // priority -1 is left out
    EXPECT_EQ(seen.size(), 3u);

    ASSERT_TRUE(GetUSPDList(list, false, {}, {{"POLL_RESULT", "<=", int64_t{40}}}));
    std::sort(list.begin(), list.end());
    // The limit 40 keeps the results 30 and 40 and drops 50. Without the ids-only flag each entry
    // is id=name, with the name read from the host fields.
    EXPECT_EQ(list, (std::vector<std::string>{"3=Север", "4=Юг"}));
    // A filter may only name a USPDS column and a known operator: anything else is refused.
    EXPECT_FALSE(GetUSPDList(list, true, {}, {{"POLL_RESULT) OR (1=1", "=", int64_t{1}}}));
    EXPECT_FALSE(GetUSPDList(list, true, {}, {{"POLL_RESULT", "= 0 OR 1 =", int64_t{1}}}));
    // A bound value stays a value: the statement fails to convert it, or finds nothing.
    GetUSPDList(list, true, {}, {{"POLL_RESULT", "=", std::string("30' OR '1'='1")}});
    // The result of the call is left unchecked because both outcomes are allowed; what counts is
    // that no row comes back.
    EXPECT_TRUE(list.empty());

    std::vector<std::string> points;
    // Each entry is an id with an optional name, and the name is copied to every point of that
    // controller. Entry 4 comes without one, so its point reads "103=" although the host knows a
    // name for it.
    EXPECT_EQ(GetTUList({"3=Север", "4"}, points), 3);
    EXPECT_EQ(points, (std::vector<std::string>{"101=Север", "102=Север", "103="}));

    std::map<std::string, std::string> values;
    // An unknown column is left out of the answer and does not fail the call, while an empty list
    // of columns does.
    ASSERT_TRUE(GetUSPDFields(4, {"POLL_RESULT", "POLL_PRIORITY", "LAST_GOOD_POLL_TIME", "NO_SUCH"}, values));
    EXPECT_EQ(values["POLL_RESULT"], "40");
    EXPECT_EQ(values["POLL_PRIORITY"], "4");
    EXPECT_EQ(values.count("LAST_GOOD_POLL_TIME"), 0u); // null: left unset
    EXPECT_EQ(values.count("NO_SUCH"), 0u);
    EXPECT_FALSE(GetUSPDFields(4, {}, values));

    // The host connection lost and the database gone: no list.
    db.detach();
    std::filesystem::rename(file, file + ".off");
    EXPECT_FALSE(GetUSPDList(list, true));
    // A failed look-up gives -1, which keeps it apart from a controller with no points, and clears
    // the points of the earlier call.
    EXPECT_EQ(GetTUList({"3"}, points), -1);
    EXPECT_TRUE(points.empty());
    std::filesystem::rename(file + ".off", file);
}

} // namespace

namespace {

// Runs the workbook helper script and gives its standard output. A script still running after a
// minute is killed and waited for, because a QProcess must not be destroyed with its process
// alive. Its error output becomes the text of a failed check.
QByteArray runPython(const QStringList &args) {
    QProcess p;
    p.start("/usr/bin/python3", QStringList{QString(ASCUECHARTS_FIXTURES) + "/day_report.py"} + args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

const char *pointName(int32_t point) {
    // Static so that the returned pointer outlives the call; the next call overwrites the text.
    static std::string text;
    text = platform::toCp1251("Точка " + std::to_string(point));
    return text.c_str();
}

TEST_F(VrDb, DayReportFillsOneSheetPerDoneRecord) {
    testing_support::TempFolder dir;
    const std::string templ = dir.file("шаблон отчета.xlsx"), book = dir.file("отчет.xlsx");
    runPython({"make", QString::fromStdString(templ)});
    DispAPI.GetDefaultNameTU = pointName;
    host.uspdOf[101] = 3;
    host.fields[3] = {{"Объект", "Север"}};
    host.fields[101] = {{"Тип", "СЭТ-4ТМ"}, {"U, В", "57,7"}, {"Номер", ""}};
    // The product 2 x 3 = 6 is the factor behind the scaled figures checked on the first sheet.
    host.kt[101] = {2, 3};

    // Point 116: 20 half-hours and no end-of-day reading (no sheet); 101..115: begin and end readings.
    const int32_t hh116 = param(tuVal_Adirect, 116);
    for (int i = 1; i <= 20; ++i)
        put(hh116, PeriodInc(ap30MIN, kDay, i), 1);
    const int32_t hh101 = param(tuVal_Adirect, 101);
    for (int i = 1; i <= 48; ++i)
        put(hh101, PeriodInc(ap30MIN, kDay, i), static_cast<float>(i));
    std::vector<TRecDate> recs{{116, {}, kDay + 0.5, false}};
    for (int32_t p = 101; p <= 115; ++p) {
        const int32_t b = param(tuVal_EAdirectBeginDay, p);
        // The day's closing reading is the opening one of the next day, so the same kind is
        // written at both midnights.
        put(b, kDay, 1000);
        put(b, kDay + 1, 1010);
        // emplace does not overwrite, so point 101 keeps the ratios 2 and 3 given above and the
        // others get 1 and 1.
        host.kt.emplace(p, std::make_pair(1, 1));
        recs.push_back({p, {}, kDay + 0.5, false});
    }
    // Static so that the callback can use it without a capture; cleared because it would keep its
    // contents if the test is repeated in one process.
    static std::vector<uint32_t> steps;
    steps.clear();
    std::string error;
    // Fifteen records are complete, but the report ends at ten sheets. The dropped record at the
    // front takes none of them.
    EXPECT_EQ(ToExcel(recs, templ, book, error, [](uint32_t n) { steps.push_back(n); }), 10) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(recs[0].Done);
    EXPECT_TRUE(recs[1].Done);
    EXPECT_EQ(recs[1].Caption, "Север/Точка 101");
    // Point 102 has no controller, so the fixed text stands in its place.
    EXPECT_EQ(recs[2].Caption, "без УСПД/Точка 102");
    EXPECT_EQ(steps.front(), 0u);
    EXPECT_EQ(steps.back(), 10u);
    EXPECT_EQ(steps.size(), 12u); // start, the dropped record, ten sheets; the last four records are not reached

    const QJsonObject out = QJsonDocument::fromJson(runPython({"dump", QString::fromStdString(book)})).object();
    QStringList sheets;
    for (const QJsonValue &v : out["sheets"].toArray())
        sheets << v.toString();
    EXPECT_EQ(sheets.join(","), "1,2,3,4,5,6,7,8,9,10"); // the template's sheets are not carried over
    const QJsonObject s1 = out["cells"].toObject()["1"].toObject();
    // The title names the point before the controller, the reverse of the caption.
    EXPECT_EQ(s1["A1"].toString().toStdString(),
              "Суточный отчет по энергопотреблению объекта \"Точка 101/Север\" за 05.03.2026");
    EXPECT_EQ(s1["A2"].toString(), "Период"); // the template's own texts stay
    EXPECT_EQ(s1["A3"].toString(), "05.03.26 00:00 - 00:30");
    // Half-hour i is in row i + 2, so the 48th is in row 50, and its end is shown as 00:00 under
    // the date of the day it closes.
    EXPECT_EQ(s1["A50"].toString(), "05.03.26 23:30 - 00:00");
    EXPECT_DOUBLE_EQ(s1["B3"].toDouble(), 6);   // 1 x 2 x 3
    EXPECT_DOUBLE_EQ(s1["B50"].toDouble(), 288); // 48 x 6
    EXPECT_EQ(s1["B52"].toString(), "=SUM(B3:B50)");
    // The two readings are shown as stored; only their difference in G8 is multiplied by the
    // ratios.
    EXPECT_DOUBLE_EQ(s1["G3"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(s1["G4"].toDouble(), 1010);
    EXPECT_DOUBLE_EQ(s1["G8"].toDouble(), 60); // (1010 - 1000) x 6
    EXPECT_FALSE(s1.contains("H8"));
    EXPECT_DOUBLE_EQ(s1["G6"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(s1["H6"].toDouble(), 3);
    EXPECT_EQ(s1["I6"].toString(), "05.03.26");
    EXPECT_EQ(s1["H10"].toString().toStdString(), "Доп. информация о счетчике: ");
    EXPECT_EQ(s1["G11"].toString().toStdString(), "Тип счетчика: ");
    EXPECT_EQ(s1["H11"].toString().toStdString(), "СЭТ-4ТМ");
    EXPECT_EQ(s1["H14"].toString().toStdString(), "57,7");
    EXPECT_EQ(s1["H15"].toString(), " "); // empty field
    EXPECT_EQ(s1["G21"].toString().toStdString(), "Трансформатор тока: ");
    // Sheet-scoped copies of the names, one set per report sheet.
    const QJsonObject names = out["names"].toObject();
    // The keys count sheets from 0, so "9" belongs to the sheet named 10, and the copied name must
    // point at that sheet.
    ASSERT_TRUE(names.contains("9"));
    bool found = false;
    for (const QJsonValue &n : names["9"].toArray())
        if (n.toArray()[0].toString() == "Caption") {
            found = true;
            EXPECT_EQ(n.toArray()[1].toString(), "'10'!$A$1");
        }
    EXPECT_TRUE(found);
    EXPECT_FALSE(names.contains("None"));

    EXPECT_EQ(ToExcel(recs, dir.file("нет.xlsx"), book, error), -2);
    EXPECT_EQ(error, "Не найден файл шаблона \"" + dir.file("нет.xlsx") + "\"");
    // A template that is no workbook package.
    const std::string junk = dir.file("junk.xlsx");
    QFile j(QString::fromStdString(junk));
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not a zip");
    j.close();
    EXPECT_EQ(ToExcel(recs, junk, book, error), -10);
    // Only the beginning is compared, as the text after it is the underlying error and may vary.
    EXPECT_EQ(error.rfind("\"" + junk + "\": ", 0), 0u) << error;
    // A folder that does not exist: the save fails and says so.
    const std::string bad = dir.file("нет/отчет.xlsx");
    EXPECT_EQ(ToExcel(recs, templ, bad, error), -5);
    EXPECT_EQ(error.rfind("Ошибка сохранения отчета в файл \"" + bad + "\": ", 0), 0u) << error;
}

} // namespace
