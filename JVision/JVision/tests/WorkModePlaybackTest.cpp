// History view over a stand-in archive reader (a database whose reads fail, reads that take their
// time), and the host's alarm state through the test alarm extension, on the fixture project.
#include "WorkModeTest.h"

#include "AlarmUnit.h"
#include "MnemoPlayback.h"

#include "Platform/ModuleLoader.h"

#include <cmath>

using namespace wmtest;

namespace {

TGUID gid(int n) { return *jv::parseGuid(guidOf(n)); }
int prop(QObject *o, const char *name) { return o ? o->property(name).toInt() : -1; }
double value(QObject *o) { return o ? o->property("LastValue").toDouble() : -1; }

std::string playbackReader() { return std::string(VERAN_BIN_DIR) + "/testmods/jvision_tpr_playback/TPR_access.so"; }

QString paramList(const QStringList &passports) {
    QString params;
    for (const QString &p : passports)
        params += "<JLPar>" + p + "</JLPar>";
    return "<ParamList>" + params + "</ParamList>";
}

// The list entry of a mimic with its passports (the mimic file holds the same list).
QString listEntry(int n, const char *name, const QStringList &passports) {
    return QString("<Mnemo ID=\"%1\"><Name>%2</Name><Comments/><Engineering>False</Engineering><PopUp>False</PopUp>"
                   "<AutoLoad>False</AutoLoad>%3</Mnemo>")
        .arg(guidOf(n).mid(1, 36), QString::fromUtf8(name), paramList(passports));
}

} // namespace

TEST(WorkModePlayback, AFailingDatabaseAndMomentsThatArriveDuringARead) {
    WorkProject w;
    w.tprLibrary = playbackReader();
    // Passports 1 and 2 in the good database, 3 in the failing one, 5 unknown to the archive.
    w.addMimic({guidOf(1),
                "История",
                {{guidOf(101), "good1", "$00$01$01$0001", 0, false, 10, 10},
                 {guidOf(102), "bad", "$00$01$01$0003", 0, false, 50, 10},
                 {guidOf(103), "unknown", "$00$01$01$0005", 0, false, 90, 10},
                 {guidOf(104), "good2", "$00$01$01$0002", 0, false, 130, 10}},
                {},
                {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    platform::Module reader;
    ASSERT_TRUE(reader.load(playbackReader()));
    auto setDelay = reader.function<void (*)(int32_t)>("STUBSETDELAY");
    auto reads = reader.function<int32_t (*)()>("STUBREADS");
    auto readAt = reader.function<double (*)(int32_t, int32_t *)>("STUBREADAT");
    ASSERT_TRUE(setDelay && reads && readAt);

    ProjectTreeForm()->TryShowMnemo(gid(1));
    TMnemo *m = w.mimic(1);
    ASSERT_NE(m, nullptr);
    QObject *good1 = w.counter(m, 0), *bad = w.counter(m, 1), *unknown = w.counter(m, 2), *good2 = w.counter(m, 3);
    ASSERT_TRUE(waitFor([&] { return prop(good1, "LastState") == 0; }));

    // Each read takes 300 ms: three moments given while the first read runs are merged into one
    // further read with the last of them.
    setDelay(300);
    const double m0 = 46000.25, m1 = 46000.5, m2 = 46000.75, m3 = 46001.0;
    jv::Program().PlaybackMoment = m0;
    T_JVControl *host = JVControl();
    host->StartPlaybackMode();
    ASSERT_NE(m->PlaybackThread(), nullptr);
    ASSERT_TRUE(waitFor([&] { return reads() >= 1; }));
    const int handedBefore = prop(good1, "NormalCount");
    for (double moment : {m1, m2, m3})
        host->SetPlaybackDateTime(moment);
    ASSERT_TRUE(waitFor([&] { return m->PlaybackThread()->Rounds() >= 2; }));
    spin(900); // room for a read too many
    EXPECT_EQ(m->PlaybackThread()->Rounds(), 2);
    // Per round one read per database, the failing one first (ordinal order of the names);
    // the moments in UTC (the stand-in's zone is one hour east).
    ASSERT_EQ(reads(), 4);
    const double expected[] = {m0, m0, m3, m3};
    for (int i = 0; i < 4; ++i) {
        int32_t wasBad = -1;
        EXPECT_NEAR(readAt(i, &wasBad), expected[i] - 1.0 / 24, 1e-9) << "read " << i;
        EXPECT_EQ(wasBad, i % 2 == 0 ? 1 : 0) << "read " << i;
    }
    // The failing database marks its whole batch 253, the unknown passport 252; the good ones
    // hold the second round's samples (read 4: 100 and 200 plus 4).
    ASSERT_TRUE(waitFor([&] { return prop(good1, "NormalCount") > handedBefore; }));
    spin(200);
    EXPECT_EQ(prop(bad, "LastState"), 253);
    EXPECT_EQ(prop(unknown, "LastState"), 252);
    EXPECT_EQ(prop(good1, "LastState"), 0);
    EXPECT_DOUBLE_EQ(value(good1), 104);
    EXPECT_DOUBLE_EQ(value(good2), 204);
    // The superseded round raised no flags: the objects were handed the records once.
    EXPECT_EQ(prop(good1, "NormalCount"), handedBefore + 1);
    host->StopPlaybackMode();
}

TEST(WorkModeHost, MimicAlarmsThroughTheAlarmExtension) {
    WorkProject w;
    w.packages->add("TestExtension");
    // The test extension: passport number 7 has an active alarm, 8 an acknowledged one.
    const QStringList params[] = {{"$00$01$01$0001", "$00$01$01$0007"},
                                  {"$00$01$01$0008"},
                                  {"$00$01$01$0001", "$00$01$01$0002"},
                                  {"$00$01$01$0007"}};
    const char *names[] = {"Тревожная", "Квитированная", "Спокойная", "Не загружена"};
    QString list = "<MnemoList>";
    for (int n = 1; n <= 4; ++n) {
        w.addMimic({guidOf(n), QString::fromUtf8(names[n - 1]), {}, paramList(params[n - 1]), {}});
        list += listEntry(n, names[n - 1], params[n - 1]);
    }
    list += "</MnemoList>";
    w.project.writeText("JVision/Mnemos/MnemoList.xml", list.toStdString(), true);
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    T_JVControl *host = JVControl();
    for (int n : {1, 2, 3})
        ProjectTreeForm()->TryShowMnemo(gid(n));
    ASSERT_TRUE(w.mimic(1)->IsLoaded());
    ASSERT_FALSE(w.mimic(4)->IsLoaded());

    // Acknowledged alarms only, no alarm, a mimic not loaded, an unknown GUID: false.
    struct MimicCase {
        TGUID id;
        bool alarming;
    } mimics[] = {{gid(1), true}, {gid(2), false}, {gid(3), false}, {gid(4), false}, {gid(9), false}};
    for (const MimicCase &c : mimics)
        EXPECT_EQ(host->IsMnemoAlarming(c.id), c.alarming) << jv::guidText(c.id).toStdString();

    struct AlarmCase {
        uint16_t passport;
        bool result;
        uint8_t active, acknowledged;
    } alarms[] = {{7, true, 1, 0}, {8, true, 1, 1}, {1, false, 0, 0}};
    for (const AlarmCase &c : alarms) {
        TAlarm state{9, 9};
        EXPECT_EQ(host->GetAlarm(TPasspHead{0, 1, 1, c.passport}, state), c.result) << c.passport;
        EXPECT_EQ(state.Active, c.active) << c.passport;
        EXPECT_EQ(state.Acknowledged, c.acknowledged) << c.passport;
    }

    // History view: every passport answers true with zeros, no mimic is alarming.
    jv::Program().PlaybackMode = true;
    for (uint16_t passport : {7, 8, 1}) {
        TAlarm state{9, 9};
        EXPECT_TRUE(host->GetAlarm(TPasspHead{0, 1, 1, passport}, state)) << passport;
        EXPECT_EQ(state.Active, 0);
        EXPECT_EQ(state.Acknowledged, 0);
    }
    EXPECT_FALSE(host->IsMnemoAlarming(gid(1)));
    jv::Program().PlaybackMode = false;
}

TEST(WorkModeHost, TheAlarmExtensionsChangeReachesTheObjectsOfTheVisibleMimicsOnly) {
    WorkProject w;
    w.packages->add("TestExtension");
    // The test extension: passport number 7 has an active alarm, 8 an acknowledged one.
    w.addMimic({guidOf(1),
                "Видимая",
                {{guidOf(101), "active", "$00$01$01$0007", 0, false, 10, 10},
                 {guidOf(102), "acknowledged", "$00$01$01$0008", 0, false, 50, 10},
                 {guidOf(103), "calm", "$00$01$01$0001", 0, false, 90, 10}},
                {},
                {}});
    w.addMimic({guidOf(2), "Скрытая", {{guidOf(201), "hidden", "$00$01$01$0007", 0, false, 10, 10}}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    // Mimic 2 loaded and then hidden behind mimic 1.
    ProjectTreeForm()->TryShowMnemo(gid(2));
    ProjectTreeForm()->TryShowMnemo(gid(1));
    TMnemo *visible = w.mimic(1), *hidden = w.mimic(2);
    ASSERT_EQ(CurrentMnemo(), visible);
    ASSERT_TRUE(hidden->IsLoaded());
    ASSERT_FALSE(hidden->isVisible());
    QObject *active = w.counter(visible, 0), *acknowledged = w.counter(visible, 1), *calm = w.counter(visible, 2),
            *behind = w.counter(hidden, 0);
    const int hiddenCalls = prop(behind, "AlarmCalls");

    // The extension reports a change (as on the alarm timer's tick): every object of the visible
    // mimic is asked again, with the host's answer for its own passport; the alarm timer keeps running.
    w.form->AlarmTimer.start();
    const int before = prop(active, "AlarmCalls");
    RequestAllAlarms();
    EXPECT_EQ(prop(active, "AlarmCalls"), before + 1);
    EXPECT_EQ(prop(acknowledged, "AlarmCalls"), before + 1);
    EXPECT_EQ(prop(calm, "AlarmCalls"), before + 1);
    EXPECT_EQ(prop(active, "LastAlarm"), 110);       // true, active, not acknowledged
    EXPECT_EQ(prop(acknowledged, "LastAlarm"), 111); // true, active, acknowledged
    EXPECT_EQ(prop(calm, "LastAlarm"), 0);           // false, zeros
    EXPECT_EQ(prop(behind, "AlarmCalls"), hiddenCalls);
    EXPECT_TRUE(w.form->AlarmTimer.isActive());

    // A stopped alarm timer stays stopped; in set-up mode no object is asked.
    w.form->AlarmTimer.stop();
    RequestAllAlarms();
    EXPECT_FALSE(w.form->AlarmTimer.isActive());
    jv::Program().AdjustMode = true;
    const int calls = prop(active, "AlarmCalls");
    RequestAllAlarms();
    EXPECT_EQ(prop(active, "AlarmCalls"), calls);
    jv::Program().AdjustMode = false;
}
