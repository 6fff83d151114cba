// The package's entry points, the passport slot, the coordinate rounding and the passport frame.
#include "AllPowerVector.h"
#include "ETPassp.h"
#include "EtMain.h"
#include "FramePassp.h"
#include "JVisionFakeHost.h"
#include "PackageTestKit.h"
#include "PhaseDiagram.h"
#include "etTU.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::FakeHost;

namespace {

// The class names in the order of registration; the test clears them before each run.
std::vector<QString> names;
// The number of the registration to refuse, counted from 0. With -1 none is refused, as the index
// never gets there.
int refuseAt = -1;
// After the push, size() - 1 is the number of the class just recorded, so refuseAt 0 makes the
// very first call answer false.
bool recordingRegister(TGUID, const QMetaObject *meta, const QString &, const QString &, const QIcon *, const QString &) {
    names.push_back(QString::fromLatin1(meta->className()));
    return int(names.size()) - 1 != refuseAt;
}

// Checks the class list of the loaded package first, then calls RegisterAllMnemoClasses directly
// with hosts that lack one service each.
TEST(EtRegistration, ClassesAndHostServices) {
    testing_support::PackageUnderTest package(ELECTROTECHNOLOGY_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 3u);
    EXPECT_STREQ(package.classes()[2].meta->className(), "TetTU");
    EXPECT_STREQ(package.classes()[1].meta->className(), "TPhaseDiagram");
    EXPECT_EQ(package.classes()[1].id, TGUID::parse("{93C68F40-CC37-4785-A501-48025DB0161A}"));
    const auto &c = package.classes()[0];
    EXPECT_STREQ(c.meta->className(), "TAllPowerVector");
    EXPECT_EQ(c.id, TGUID::parse("{1997AB18-C410-4A20-B676-8CBFB9B8C6CB}"));
    EXPECT_EQ(c.name, QStringLiteral("Вектор полной мощности"));
    EXPECT_EQ(c.comments, c.name);
    EXPECT_EQ(c.palettePage, QStringLiteral("Электротехнические"));
    EXPECT_TRUE(c.hasIcon);
    // DEINITMOBPL twice does nothing.
    package.deinit();
    package.deinit();

    // The field kept counts the services still held after the call, in the order picker, colour
    // dialog, font dialog. The first refusal ends the taking: without a colour dialog just the
    // picker remains, so kept is 1.
    struct Case {
        const char *what;
        TGUID refused;
        bool result;
        int kept;
    };
    for (const Case &k : std::vector<Case>{{"everything", TGUID(), true, 3},
                                           {"no picker 4", IJVParamPicker4::IID, false, 0},
                                           {"no colour dialog", IJVColorDialog::IID, false, 1},
                                           {"no font dialog", IJVFontDialog::IID, false, 2}}) {
        SCOPED_TRACE(k.what);
        FakeHost host;
        // The null id in the first case means that the host refuses nothing.
        if (!k.refused.isNull())
            host.refuse(k.refused);
        names.clear();
        EXPECT_EQ(et::RegisterAllMnemoClasses(&recordingRegister, &host), k.result);
        EXPECT_EQ(names.size(), package.classes().size()) << "the classes come first";
        const void *refs[] = {et::HostPicker, et::HostColorDialog, et::HostFontDialog};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(refs[i] != nullptr, i < k.kept) << i;
        // The services are held in globals, so they are released before this round's host goes out
        // of scope.
        et::ReleaseHost();
    }
    names.clear();
    // Having no host at all is no failure: the classes register and no picker is held.
    EXPECT_TRUE(et::RegisterAllMnemoClasses(&recordingRegister, nullptr));
    EXPECT_EQ(et::HostPicker, nullptr);
    names.clear();
    refuseAt = 0;
    // A refused class ends the registration at once, so one name is recorded and not three.
    EXPECT_FALSE(et::RegisterAllMnemoClasses(&recordingRegister, nullptr));
    EXPECT_EQ(names.size(), 1u);
    // refuseAt is shared by the whole file, so it goes back to refusing nothing.
    refuseAt = -1;
}

// The interfaces each class answers: the vectors six, the metering point five; none stores data of
// its own besides its properties.
TEST(EtRegistration, InterfacesOfEachClass) {
    QWidget mimic;
    TAllPowerVector vector(&mimic);
    TPhaseDiagram diagram(&mimic);
    TetTU point(&mimic);
    struct Case {
        const char *what;
        QObject *object;
        bool moving;
    };
    for (const Case &k : {Case{"vector", &vector, true}, Case{"phase diagram", &diagram, true},
                          Case{"metering point", &point, false}}) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(JVMOI::Supports<IMOAdjust>(k.object));
        EXPECT_TRUE(JVMOI::Supports<IMOFormTransparency>(k.object));
        EXPECT_TRUE(JVMOI::Supports<IMOResize>(k.object));
        EXPECT_TRUE(JVMOI::Supports<IMOProperties>(k.object));
        EXPECT_TRUE(JVMOI::Supports<IMOPassp>(k.object));
        EXPECT_EQ(JVMOI::Supports<IMOMovingObject>(k.object) != nullptr, k.moving);
        EXPECT_FALSE(JVMOI::Supports<IMOXMLSaveRestore>(k.object));
        EXPECT_FALSE(JVMOI::Supports<IMOSaveRestore>(k.object));
        EXPECT_FALSE(JVMOI::Supports<IMOChangePassp>(k.object));
        // Starts as a non-null pointer, so the check below proves that a failed query clears it.
        void *p = &mimic;
        EXPECT_EQ(JVMOI::QueryInterface(k.object, IMOAlarms::IID, &p), JVMOI::E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }
}

TEST(EtPassp, UpdateAndIsChanged) {
    // state, kind and value make up the incoming copy; changed is the answer expected of
    // IsChanged, status and kept are the slot after Update. Each slot starts with the value 7, so
    // a kept of 7 means that the incoming number was not taken.
    struct Case {
        const char *what;
        bool defined;
        uint8_t state, kind;
        float value;
        bool changed;
        uint8_t status;
        float kept;
    };
    const std::vector<Case> cases = {
        {"state 0, analog", true, 0, 1, 12.5f, true, 0, 12.5f},
        {"state 43 keeps the value", true, 43, 1, 99.0f, true, 43, 7.0f},
        {"same status and value", true, 0, 1, 7.0f, false, 0, 7.0f},
        {"discrete byte", true, 2, 2, 1.0f, true, 2, 1.0f},
        {"undefined head never changes", false, 77, 1, 1.0f, false, 0, 7.0f},
    };
    int dummy = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TETPassp p;
        if (k.defined)
            p.SetHead(TPasspHead{1, 1, 1, 5});
        // The slot needs some non-null handle, and dummy just lends its address.
        p.State = reinterpret_cast<TPasspHandle>(&dummy);
        p.Value = 7.0f;
        TPassp copy{};
        copy.State = k.state;
        copy.ValueType = k.kind;
        // The value is a union: kind 1 is read as a float, and the discrete kind used here as a
        // byte.
        if (k.kind == 1)
            copy.Value.AsFloat = k.value;
        else
            copy.Value.AsByte = uint8_t(k.value);
        // Asked before Update, since afterwards the slot would equal the copy.
        EXPECT_EQ(p.IsChanged(copy), k.changed);
        p.Update(copy);
        EXPECT_EQ(p.Status, k.status);
        EXPECT_FLOAT_EQ(p.Value, k.kept);
    }
    TETPassp p;
    p.Head->Extra = 5;
    p.SetHead(TPasspHead{1, 2, 3, 4});
    EXPECT_EQ(p.Head->Extra, 5) << "SetHead keeps the extra byte";
}

// An exact half goes down, 2.5 to 2, and anything above it goes up, 2.51 to 3. Negative numbers
// lose their fraction: -2.9 gives -2, where rounding to the nearest would give -3.
TEST(EtPassp, RoundCoord) {
    const std::vector<std::pair<double, int>> cases = {{-0.7, 0}, {0.5, 0}, {0.51, 1}, {2.5, 2}, {2.51, 3},
                                                       {-2.9, -2}, {7.0, 7}};
    for (const auto &[x, r] : cases)
        EXPECT_EQ(et::RoundCoord(x), r) << x;
}

// The first click picks two passports and must change nothing; the second picks one, which the
// frame takes over.
TEST(EtFrame, ATwoPassportChoiceLeavesItUnchanged) {
    FakeHost host;
    ASSERT_TRUE(et::RegisterAllMnemoClasses(
        [](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) { return true; },
        &host));
    TPasspHead a{1, 1, 1, 7}, b{1, 1, 1, 8};
    // The handler below returns the address of this list, so assigning one head to it later
    // changes the next answer.
    TPasspHeadPtrList chosen{&a, &b};
    host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [&](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &chosen; });
    host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *, TPasspInfo *i) {
        i->Cipher = QStringLiteral("P_SUM");
        return true;
    });
    int changes = 0;
    {
        // The frame lives in a block of its own, because its end must come before the
        // ClosePasspInfo count and before the host is released.
        et::TFramePassp frame(QStringLiteral(" Паспорт "));
        frame.ShowPassp(TPasspHead{1, 1, 1, 3});
        // Set after ShowPassp, so changes counts just what the clicks bring.
        frame.SetOnChange([&](QObject *) { ++changes; });
        QTest::mouseClick(frame.BtnParamPicker, Qt::LeftButton);
        EXPECT_EQ(frame.Passp().PasspID, 3);
        EXPECT_EQ(changes, 0);
        chosen = {&a};
        QTest::mouseClick(frame.BtnParamPicker, Qt::LeftButton);
        EXPECT_EQ(frame.Passp().PasspID, 7);
        EXPECT_EQ(frame.LblPasspCipher->text(), QStringLiteral("P_SUM"));
        EXPECT_EQ(changes, 1);
        ASSERT_FALSE(host.callsOf("SelectPassp").empty());
        // Arguments 2 and 3 are the two byte parameters of SelectPassp, which the fake host
        // records as text.
        EXPECT_EQ(host.callsOf("SelectPassp")[0].args.at(2), QStringLiteral("0"));
        EXPECT_EQ(host.callsOf("SelectPassp")[0].args.at(3), QStringLiteral("1"));
    }
    EXPECT_EQ(host.callsOf("ClosePasspInfo").size(), 1u) << "the frame closes the information window";
    et::ReleaseHost();
}

} // namespace
