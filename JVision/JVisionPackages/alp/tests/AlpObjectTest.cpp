// The alarm list object: its filter, sounds, jump, settings, views and subscriptions.
#include "AlpTestKit.h"
#include "Alp_alarmlist.h"
#include "Alp_btn.h"
#include "Alp_view.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace alptest;

namespace {

// A short wave file: RIFF header and a few samples of silence.
QByteArray waveBytes(int samples = 800) {
    // The sizes are derived from the sample count: with 800 samples the data chunk takes 1600
    // bytes, the RIFF size field says 1636 and the whole file is 1644 bytes long.
    QByteArray w;
    // Both helpers append the number as it lies in memory, so the header comes out right on a
    // little-endian machine, which is what the wave format expects.
    auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char *>(&v), 2); };
    w.append("RIFF");
    // This size leaves out the eight bytes of the RIFF tag and of the field itself, hence 36 bytes
    // of remaining header plus two bytes per sample.
    u32(36 + samples * 2);
    w.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    w.append("data");
    u32(samples * 2);
    w.append(QByteArray(samples * 2, '\0'));
    return w;
}

// The order of the members matters. They are destroyed from last to first, so the mimic goes
// before the environment and takes its child object with it while the host services are still
// installed. The object is a plain pointer because its parent owns it.
struct ObjectFixture {
    testing_support::TempProject project;
    Env env;
    QWidget mimic;
    TAlp *object;
    ObjectFixture() {
        // The folder is set before the object exists, so whenever the object asks the host for the
        // project folder it gets the temporary one.
        env.projectFolder = QString::fromStdString(project.folder());
        object = new TAlp(&mimic);
    }
    void deliver(uint8_t station, Record &r) { env.client.alarm(station, *r); }
};

} // namespace

// Each case is checked twice: by asking the filter directly, and by sending the record through the
// subscription and looking at the list. The two answers must agree.
TEST(AlpObject, TheFilterAsATable) {
    struct Zone {
        int station;
        bool jlogic, all;
        std::vector<int32_t> groups;
    };
    struct Case {
        const char *what;
        // A bit mask. In the cases below bit 0 lets controller passports through (types 222 and
        // 223) and bit 1 the ordinary ones; 3 takes both, and 0 leaves the decision to the zones.
        int allGr;
        std::vector<Zone> zones;
        // The arguments of Head are station, passport type, group and number. For a controller
        // passport the group is what a controller zone compares, so Head(0, 222, 5, 1) matches a
        // zone with {5} and Head(0, 222, 6, 1) does not.
        TPasspHead head;
        bool accepted;
    } cases[] = {
        {"default 3: any passport", 3, {}, Head(1, 1, 9, 1), true},
        {"default 3: a controller passport", 3, {}, Head(2, 222, 1, 1), true},
        {"bit 0 only: controller yes", 1, {}, Head(0, 223, 5, 1), true},
        {"bit 0 only: ordinary no", 1, {}, Head(0, 1, 1, 1), false},
        {"bit 1 only: ordinary yes", 2, {}, Head(0, 1, 1, 1), true},
        {"bit 1 only: controller no", 2, {}, Head(0, 222, 5, 1), false},
        {"zone with the group", 0, {{0, false, false, {1}}}, Head(0, 1, 1, 1), true},
        {"zone without the group", 0, {{0, false, false, {2}}}, Head(0, 1, 1, 1), false},
        {"all groups of the station", 0, {{1, false, true, {}}}, Head(1, 1, 7, 1), true},
        {"a passport zone says nothing of controllers", 0, {{0, false, true, {}}}, Head(0, 222, 5, 1), false},
        {"controller zone with the controller", 0, {{0, true, false, {5}}}, Head(0, 222, 5, 1), true},
        {"controller zone, another controller", 0, {{0, true, false, {5}}}, Head(0, 222, 6, 1), false},
        {"a station not in the tree", 3, {}, Head(7, 1, 1, 1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so no zone or list entry is carried over into the next one.
        ObjectFixture f;
        f.object->AllGrAlarms = c.allGr;
        for (const Zone &z : c.zones) {
            auto zone = std::make_unique<TAlpZone>();
            zone->StationID = z.station;
            zone->IsJLogic = z.jlogic;
            zone->AllZones = z.all;
            zone->GroupIDs = z.groups;
            f.object->Zones.push_back(std::move(zone));
        }
        // The zones and the mask are complete before work mode starts, since that is when the
        // object makes its subscriptions.
        f.object->SetWorkMode();
        Record r(1, 1, c.head);
        EXPECT_EQ(f.object->Accepts(c.head.StationID, *r), c.accepted);
        // For station 7 the client finds no subscription and calls nobody, so the list stays empty
        // there without the filter being asked.
        f.deliver(c.head.StationID, r);
        EXPECT_EQ(f.object->Alarms.size(), c.accepted ? 1u : 0u);
    }
}

// The same records are sent with the flag off and on. With it off, the list goes 1, 2, 2, 2, 1, 1
// at the checks; with it on, the list is empty at each of them, because the one entry added by the
// active record is gone again before the next check.
TEST(AlpObject, ActiveOnlyAndTheStatesOfAnEntry) {
    for (bool activeOnly : {false, true}) {
        SCOPED_TRACE(activeOnly);
        ObjectFixture f;
        f.object->active_alrm_only = activeOnly;
        f.object->SetWorkMode();
        const TPasspHead h = Head(0, 1, 1, 1);
        Record acked(1, 0, h), passive(2, 2, h), active(3, 1, h);
        f.deliver(0, acked);
        f.deliver(0, passive);
        EXPECT_EQ(f.object->Alarms.size(), activeOnly ? 0u : 1u) << "state 0 never, state 2 only without the flag";
        f.deliver(0, active);
        // Same id and same passport as the active record, now in state 2, so this updates the
        // existing entry and does not add a second one.
        Record back(3, 2, h);
        f.deliver(0, back);
        EXPECT_EQ(f.object->Alarms.size(), activeOnly ? 0u : 2u) << "return to norm removes it with the flag";
        if (!activeOnly)
            EXPECT_EQ(f.object->Alarms.back()->State, 2);
        // Id 2 is in the list, but with passport number 1. An acknowledgement for number 2 must
        // not remove it.
        Record sameIdOtherPassport(2, 0, Head(0, 1, 1, 2));
        f.deliver(0, sameIdOtherPassport);
        EXPECT_EQ(f.object->Alarms.size(), activeOnly ? 0u : 2u) << "an entry is its id with its passport";
        Record ack2(2, 0, h);
        f.deliver(0, ack2);
        EXPECT_EQ(f.object->Alarms.size(), activeOnly ? 0u : 1u);
        // The last argument is the kind. Kind 0 is refused even though state 1 would otherwise add
        // an entry.
        Record message(9, 1, h, 0);
        f.deliver(0, message);
        EXPECT_EQ(f.object->Alarms.size(), activeOnly ? 0u : 1u) << "messages never";
    }
}

TEST(AlpObject, SoundsThroughThePlayer) {
    ObjectFixture f;
    // The file has to be there before work mode starts, because the sound is loaded at that moment
    // and later played from SoundData.
    f.project.writeBytes("JVision/Sounds/alarm.wav", waveBytes().toStdString());
    f.object->SoundName = QStringLiteral("alarm.wav");
    // Every alarm: once each, not over a sound that plays.
    f.object->SoundType = TAlp::sttEvery;
    f.object->SetWorkMode();
    ASSERT_FALSE(f.object->SoundData.isEmpty());
    Record a(1, 1, Head(0, 1, 1, 1)), b(2, 1, Head(0, 1, 1, 2));
    f.deliver(0, a);
    // Set by hand to act as a sound that has not finished. The player then notes the second
    // request as skipped.
    f.env.sounds->playing = true;
    f.deliver(0, b);
    EXPECT_EQ(f.env.sounds->calls, (std::vector<std::string>{"once", "skipped"}));
    f.object->SetAdjustMode();
    EXPECT_TRUE(f.object->Alarms.empty());

    // Cyclic: from the first alarm to the last, and stopped by set-up mode.
    f.env.sounds->calls.clear();
    f.env.sounds->playing = false;
    f.object->SoundType = TAlp::sttCycly;
    f.object->SetWorkMode();
    f.deliver(0, a);
    f.deliver(0, b);
    Record ackA(1, 0, Head(0, 1, 1, 1)), ackB(2, 0, Head(0, 1, 1, 2));
    // One alarm is still in the list after this, so the loop must go on; only the second
    // acknowledgement empties the list and stops it.
    f.deliver(0, ackA);
    EXPECT_TRUE(f.env.sounds->playing);
    f.deliver(0, ackB);
    EXPECT_FALSE(f.env.sounds->playing);
    f.deliver(0, a);
    EXPECT_TRUE(f.env.sounds->playing);
    f.env.client.state(0, false); // loss of the station
    EXPECT_FALSE(f.env.sounds->playing);
    // The lost station's alarms no longer count, so this one is again the first in the list and
    // starts the third loop. The earlier two were started by the first alarm of the phase and by
    // the one after both acknowledgements.
    f.deliver(0, a);
    f.object->SetAdjustMode();
    EXPECT_FALSE(f.env.sounds->playing);
    EXPECT_EQ(std::count(f.env.sounds->calls.begin(), f.env.sounds->calls.end(), "loop"), 3)
        << "started by the first alarm each time the list was empty";

    // A name that leaves the sounds folder reads nothing.
    f.project.writeBytes("secret.wav", waveBytes().toStdString());
    for (const char *name : {"../secret.wav", "/etc/passwd", "sub/alarm.wav", ""}) {
        f.object->SoundName = QString::fromUtf8(name);
        // Work mode is entered anew for each name, because that is when the name is turned into
        // data.
        f.object->SetWorkMode();
        EXPECT_TRUE(f.object->SoundData.isEmpty()) << name;
        f.object->SetAdjustMode();
    }
}

// A refused file is reported as empty data, so the one file that must be readable has at least one
// byte; otherwise success and refusal would look alike.
TEST(AlpObject, ProjectFilesStayInTheirFolderAndBelowTheLimit) {
    testing_support::TempProject project;
    Env env;
    env.projectFolder = QString::fromStdString(project.folder());
    project.writeBytes("JVision/Images/ok.bmp", "x");
    project.writeBytes("outside.bmp", "x");
    // The link lies inside the images folder under a harmless name, but its target is outside. A
    // check of the name alone would let it pass, so the resolved path has to count.
    QFile::link(QString::fromStdString(project.path("outside.bmp")),
                QString::fromStdString(project.path("JVision/Images/link.bmp")));
    {
        // The inner block closes the file before it is asked for. Resizing gives it a length one
        // byte above the limit without writing that much data.
        QFile big(QString::fromStdString(project.path("JVision/Images/big.bmp")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.resize(alp::kMaxProjectFile + 1);
    }
    const QString images = QStringLiteral("JVision/Images/");
    EXPECT_FALSE(alp::ProjectFile(images, QStringLiteral("ok.bmp")).isEmpty());
    for (const char *refused : {"../outside.bmp", "link.bmp", "big.bmp", "/etc/passwd", "..", "a\\b.bmp", "none.bmp"})
        EXPECT_TRUE(alp::ProjectFile(images, QString::fromUtf8(refused)).isEmpty()) << refused;
}

TEST(AlpObject, JumpOnAlarmToAMimicThatExists) {
    ObjectFixture f;
    const TGUID mimic = TGUID::parse("{11111111-2222-3333-4444-555555555555}");
    f.object->JumpOnAlarm = true;
    f.object->JumpMnemo = mimic;
    bool exists = true;
    // The handler reads the local variable by reference, so the test can make the mimic vanish
    // between the two alarms without installing another handler.
    f.env.host.handle<bool(const TGUID &)>("MnemoExists", [&](const TGUID &) { return exists; });
    f.object->SetWorkMode();
    Record a(1, 1, Head(0, 1, 1, 1)), b(2, 1, Head(0, 1, 1, 2));
    f.deliver(0, a);
    exists = false;
    f.deliver(0, b);
    // Two alarms arrived but only the first found the mimic, so exactly one jump is recorded.
    ASSERT_EQ(f.env.host.callsOf("GoToMnemo").size(), 1u);
}

// Values are changed from several groups of settings, written to XML and read into a second
// object. Swapping two columns shows that their order is stored and not just their properties.
TEST(AlpObject, SettingsReadBackWithTheirZonesApart) {
    ObjectFixture f;
    TAlp &o = *f.object;
    o.SoundType = TAlp::sttCycly;
    o.SoundName = QStringLiteral("тревога.wav");
    o.DecPlace = 3;
    o.AllGrAlarms = 0;
    o.Columns[0].Visible = false;
    std::swap(o.Columns[1], o.Columns[4]);
    o.Columns[2].Width = 77;
    // The first element names std::tuple, which fixes the type for the whole list; the second can
    // then be written in plain braces.
    for (auto [station, jl, groups] : {std::tuple{1, false, std::vector<int32_t>{1, 2}}, {2, true, std::vector<int32_t>{5}}}) {
        auto z = std::make_unique<TAlpZone>();
        z->StationID = station;
        z->IsJLogic = jl;
        z->GroupIDs = groups;
        o.Zones.push_back(std::move(z));
    }
    o.JumpOnAlarm = true;
    o.JumpMnemo = TGUID::parse("{11111111-2222-3333-4444-555555555555}");
    o.ToolBar = 2;
    o.StatusBar = false;
    o.DblClick = true;
    pugi::xml_document doc;
    pugi::xml_node ae = doc.append_child("AE");
    o.WriteSettings(ae, true);
    EXPECT_STREQ(ae.child("StatusBar").text().get(), "False");
    EXPECT_STREQ(ae.child("DblClick").text().get(), "True");

    // Without a parent nothing else owns this object, so it can live on the stack. It is destroyed
    // before the fixture, while the host services are still in place.
    TAlp back(nullptr);
    back.ReadSettings(ae, true);
    EXPECT_EQ(back.SoundType, TAlp::sttCycly);
    EXPECT_EQ(back.SoundName, o.SoundName);
    EXPECT_EQ(back.DecPlace, 3);
    EXPECT_EQ(back.AllGrAlarms, 0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(back.Columns[i].Content, o.Columns[i].Content);
        EXPECT_EQ(back.Columns[i].Visible, o.Columns[i].Visible);
        EXPECT_EQ(back.Columns[i].Width, o.Columns[i].Width);
    }
    // An assertion and not an expectation, because the lines below index both zones.
    ASSERT_EQ(back.Zones.size(), 2u);
    EXPECT_EQ(back.Zones[0]->GroupIDs, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(back.Zones[0]->IsJLogic);
    EXPECT_EQ(back.Zones[1]->GroupIDs, (std::vector<int32_t>{5}));
    EXPECT_TRUE(back.Zones[1]->IsJLogic);
    EXPECT_EQ(back.JumpMnemo, o.JumpMnemo);
    EXPECT_EQ(back.ToolBar, 2);
    EXPECT_FALSE(back.StatusBar);
    EXPECT_TRUE(back.DblClick);

    // Texts as stored files have them; an absent AllGrAlarms means 3, a bad GUID the null one.
    pugi::xml_document old;
    old.load_string("<AE><StatusBar>0</StatusBar><DblClick>true</DblClick><Jump><use>TRUE</use><id>nonsense</id></Jump></AE>");
    TAlp legacy(nullptr);
    // Set to something other than 3 first, so the check at the end proves that reading put the
    // default there.
    legacy.AllGrAlarms = 0;
    legacy.ReadSettings(old.child("AE"), false);
    EXPECT_FALSE(legacy.StatusBar);
    EXPECT_TRUE(legacy.DblClick);
    EXPECT_TRUE(legacy.JumpOnAlarm);
    EXPECT_TRUE(legacy.JumpMnemo.isNull());
    EXPECT_EQ(legacy.AllGrAlarms, 3);
}

// The object's address is the user value in its subscriptions. It is kept as a number so that the
// client can still be asked about it after the object is deleted; it is not used as a pointer
// again.
TEST(AlpObject, ASecondWorkModeStartLeavesOneSubscriptionPerStation) {
    ObjectFixture f;
    const intptr_t user = reinterpret_cast<intptr_t>(f.object);
    f.object->SetWorkMode();
    EXPECT_EQ(f.env.client.count(user), 3);
    f.object->SetWorkMode();
    EXPECT_EQ(f.env.client.count(user), 3) << "what the first start subscribed is dropped";
    for (uint8_t s : {0, 1, 2})
        EXPECT_EQ(f.env.client.count(user, s), 1);
    // Deleting a child widget also takes it out of its parent, so the mimic does not delete it a
    // second time.
    delete f.object;
    EXPECT_EQ(f.env.client.count(user), 0) << "nothing stays subscribed for a destroyed object";
}

TEST(AlpObject, TheButtonBlinksAndTheTransparentOneFollowsTheObject) {
    ObjectFixture f;
    f.mimic.resize(300, 200);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    // Saving fails while the folder does not exist. In that case the right side creates the folder
    // and saves again; the comma operator makes the result of the second save the one that counts.
    ASSERT_TRUE(picture.save(QString::fromStdString(f.project.path("JVision/Images/normal.bmp")), "BMP") ||
                (f.project.makeFolder("JVision/Images"),
                 picture.save(QString::fromStdString(f.project.path("JVision/Images/normal.bmp")), "BMP")));
    f.object->Images[0].FileName = QStringLiteral("normal.bmp");
    f.object->objtype = TAlp::otBtn;
    // The height comes first and the width second: 30, 60 gives a widget 60 wide and 30 high.
    f.object->BaseSizeChanged(30, 60);
    f.object->AfterRestoreProperties(false);
    EXPECT_EQ(f.object->size(), QSize(60, 30));
    f.object->BaseSizeChanged(40, 120);
    f.object->SetWorkMode();
    ASSERT_NE(f.object->Button(), nullptr);
    f.mimic.show();
    Record a(1, 1, Head(0, 1, 1, 1));
    f.deliver(0, a);
    TAlarmBtn *b = f.object->Button();
    EXPECT_TRUE(b->Alarm());
    EXPECT_EQ(b->text(), QStringLiteral("Аларм"));
    EXPECT_EQ(b->toolTip(), QStringLiteral("Обнаружено алармов: 1"));
    // Two grabs in a row are expected to differ, so the colour changes from one painting to the
    // next. Another grab or repaint between these lines could upset the order that the checks rely
    // on.
    const QImage red = b->grab().toImage();
    const QImage yellow = b->grab().toImage();
    // The pixel is taken next to the left edge at half height, to read the background and not the
    // label.
    EXPECT_EQ(QColor(red.pixel(1, red.height() / 2)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(yellow.pixel(1, yellow.height() / 2)), QColor(255, 255, 0));
    testing_support::grabToPng(b, "alp_button_alarm_red");
    testing_support::grabToPng(b, "alp_button_alarm_yellow");
    Record ack(1, 0, Head(0, 1, 1, 1));
    f.deliver(0, ack);
    EXPECT_FALSE(b->Alarm());
    EXPECT_EQ(b->text(), QStringLiteral("Кнопка"));
    EXPECT_FALSE(b->icon().isNull()) << "the normal picture";
    testing_support::grabToPng(b, "alp_button_normal_picture");

    // The transparent button lies on the mimic in work mode and follows the object.
    f.object->SetAdjustMode();
    // The type is changed in set-up mode and the view rebuilt. The pointer b from above is used
    // again below, so this also relies on the button surviving the rebuild.
    f.object->objtype = TAlp::otFlatBtn;
    f.object->BuildView();
    f.object->move(10, 20);
    f.object->SetWorkMode();
    EXPECT_FALSE(f.object->isVisible());
    EXPECT_EQ(b->parentWidget(), &f.mimic);
    // The base size is 120 by 40 from the earlier call, so scale 2 gives 240 by 80. The position
    // stays at 10, 20, as the scale applies to the size only.
    f.object->ScaleChanged(2.0);
    EXPECT_EQ(b->geometry(), QRect(10, 20, 240, 80));
    // The scale of 2 is still in force: height 10 and width 50 become 100 by 20.
    f.object->BaseSizeChanged(10, 50);
    EXPECT_EQ(b->geometry(), QRect(10, 20, 100, 20));
    f.object->SetAdjustMode();
    EXPECT_EQ(b->parentWidget(), f.object);
}

TEST(AlpObject, TheListWindowOfTheButton) {
    ObjectFixture f;
    f.object->objtype = TAlp::otBtn;
    f.object->AfterRestoreProperties(false);
    f.object->SetWorkMode();
    for (int i = 1; i <= 3; ++i) {
        // Each alarm has its own passport number and its own priority, 3 to 5, so the picture
        // shows three different rows.
        Record r(i, 1, Head(0, 1, 1, uint16_t(i)), 1, uint8_t(i + 2));
        f.deliver(0, r);
    }
    f.object->Button()->click();
    TFrmAlmList *list = f.object->Button()->ListWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Список активных алармов"));
    EXPECT_EQ(list->size(), QSize(520, 380));
    testing_support::grabToPng(list, "alp_list_window");
    // Closing must only hide the window. The next click is expected to bring back the same
    // pointer, which would dangle if closing deleted it.
    list->close();
    EXPECT_FALSE(list->isVisible());
    f.object->Button()->click();
    EXPECT_EQ(f.object->Button()->ListWindow(), list) << "reused";
    // JumpMnemo was not set in this test, so the click has no target and must not reach GoToMnemo.
    f.object->BtnJump = true;
    f.object->Button()->click();
    EXPECT_TRUE(f.env.host.callsOf("GoToMnemo").empty()) << "a null mimic opens nothing";
}
