// The package's registration: the classes it lists and what a use pass takes from the host.
#include "EmoTestSupport.h"
#include "Emo_guids.h"
#include "Emo_main.h"
#include "PackageTestKit.h"

#include <random>

using testing_support::FakeHost;

namespace {

std::vector<QString> registeredNames;
// Zero-based index of the registration call to refuse; -1 matches no call, so all are accepted.
int refuseAt = -1;

// The name is logged before the verdict, so a refused class is counted too. With refuseAt = 0 the
// first call makes the size 1, 1 - 1 equals 0, and the call returns false. The index holds only if
// registeredNames was cleared before the pass.
bool recordingRegister(TGUID, const QMetaObject *meta, const QString &, const QString &, const QIcon *, const QString &) {
    registeredNames.push_back(QString::fromLatin1(meta->className()));
    return int(registeredNames.size()) - 1 != refuseAt;
}

} // namespace

TEST(EmoRegistration, TheLoadedPackageListsItsClasses) {
    testing_support::PackageUnderTest package(EMERGENCYOBJECTS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    EXPECT_TRUE(package.module().function<TInitMOBPLProc>("INITMOBPL")) << "the start of its use is exported";
    struct Row {
        const char *cls;
        TGUID id;
        const char *name;
    };
    const std::vector<Row> rows = {
        {"TValuesCurve", emo::CLSID_ValuesCurve, "Кривая значений"},
        {"TBarWithSets", emo::CLSID_BarWithSets, "Гистограмма с уставками"},
        {"TDiagnCodes", emo::CLSID_DiagnCodes, "Коды диагностики"},
    };
    // Fatal on a mismatch, since the loop indexes the package's list by the row number. The order
    // of the classes is checked along with their contents.
    ASSERT_EQ(package.classes().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto &c = package.classes()[i];
        EXPECT_STREQ(c.meta->className(), rows[i].cls);
        EXPECT_EQ(c.id, rows[i].id);
        EXPECT_EQ(c.name, QString::fromUtf8(rows[i].name));
        EXPECT_EQ(c.comments, c.name);
        EXPECT_EQ(c.palettePage, QStringLiteral("Противоаварийная автоматика"));
        EXPECT_TRUE(c.hasIcon);
    }
    FakeHost host;
    // Needed before registerWithHost, as the use pass fails without a project folder.
    host.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = QStringLiteral("/srv/project/"); });
    EXPECT_TRUE(package.registerWithHost(&host));
    std::unique_ptr<TControl> bar(package.create(QStringLiteral("TBarWithSets"), nullptr));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->size(), QSize(360, 70));
    std::unique_ptr<TControl> codes(package.create(QStringLiteral("TDiagnCodes"), nullptr));
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->size(), QSize(372, 191));
}

// Each class answers the object interfaces of its Part and no other, so that the host sizes the
// curve as a plain control and scales the bar and the codes itself.
TEST(EmoRegistration, EachClassAnswersItsInterfacesOnly) {
    testing_support::PackageUnderTest package(EMERGENCYOBJECTS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    FakeHost host;
    host.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = QStringLiteral("/srv/project/"); });
    ASSERT_TRUE(package.registerWithHost(&host));
    // The order matters: answered is filled in this order and compared as a list, so the expected
    // names below have to follow it too.
    const std::vector<std::pair<const char *, TGUID>> all = {
        {"IMOResize", IMOResize::IID},
        {"IMOAdjust", IMOAdjust::IID},
        {"IMOScale", IMOScale::IID},
        {"IMOProperties", IMOProperties::IID},
        {"IMOSaveRestore", IMOSaveRestore::IID},
        {"IMOXMLSaveRestore", IMOXMLSaveRestore::IID},
        {"IMOFormTransparency", IMOFormTransparency::IID},
        {"IMOMnemoShowHide", IMOMnemoShowHide::IID},
        {"IMOPollingGroupsControl", IMOPollingGroupsControl::IID},
        {"IMOMovingObject", IMOMovingObject::IID},
        {"IMOPassp", IMOPassp::IID},
        {"IMOChangePassp", IMOChangePassp::IID},
        {"IMOAlarms", IMOAlarms::IID},
        {"IMOPrint", IMOPrint::IID},
        {"IMOPlayback", IMOPlayback::IID},
    };
    const std::vector<std::pair<const char *, QStringList>> classes = {
        {"TValuesCurve", {"IMOAdjust", "IMOProperties", "IMOXMLSaveRestore", "IMOFormTransparency", "IMOPassp"}},
        {"TBarWithSets",
         {"IMOResize", "IMOAdjust", "IMOProperties", "IMOXMLSaveRestore", "IMOFormTransparency", "IMOPassp",
          "IMOChangePassp"}},
        {"TDiagnCodes",
         {"IMOResize", "IMOAdjust", "IMOProperties", "IMOXMLSaveRestore", "IMOFormTransparency", "IMOMnemoShowHide",
          "IMOPassp"}},
    };
    for (const auto &[name, expected] : classes) {
        SCOPED_TRACE(name);
        std::unique_ptr<TControl> object(package.create(QString::fromLatin1(name), nullptr));
        ASSERT_TRUE(object);
        QStringList answered;
        for (const auto &[iface, iid] : all) {
            // Starts from a non-null junk pointer; with nullptr here, a refused query that forgot
            // to clear its result would go unnoticed.
            void *p = reinterpret_cast<void *>(1);
            const int32_t r = JVMOI::QueryInterface(object.get(), iid, &p);
            // Success with a null pointer does not count as an answer; the interface is then
            // missing from the list and the comparison after the loop reports it.
            if (r == JVMOI::S_OK && p)
                answered << QString::fromLatin1(iface);
            else
                EXPECT_EQ(p, nullptr) << iface << ": a refused query clears the result";
        }
        EXPECT_EQ(answered, expected);
    }
}

TEST(EmoRegistration, UsePassTakesTheFolderAndTheServicesInOrder) {
    struct Case {
        const char *what;
        QString folder;
        TGUID refused;
        bool result;
        int kept; // host references set afterwards, in their order
    };
    // The counts show the order in which services are taken. Refusing IJVParamPicker2 leaves only
    // the first reference, refusing IJVWritePassp leaves the five before it, and refusing
    // IJVZuzudaz2 leaves six. References already taken stay set after a failure, while a failure
    // at the project folder comes before any of them.
    const std::vector<Case> cases = {
        {"everything", QStringLiteral("/srv/p/"), TGUID(), true, 7},
        {"no project info", QStringLiteral("/srv/p/"), IJVProjectInfo::IID, false, 0},
        {"empty project folder", QString(), TGUID(), false, 0},
        {"no IJVZuzudaz2", QStringLiteral("/srv/p/"), IJVZuzudaz2::IID, false, 6},
        {"no IJVWritePassp", QStringLiteral("/srv/p/"), IJVWritePassp::IID, false, 5},
        {"no IJVParamPicker2", QStringLiteral("/srv/p/"), IJVParamPicker2::IID, false, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        FakeHost host;
        host.handle<void(QString &)>("GetProjectFolder", [&](QString &f) { f = k.folder; });
        // A null id in the table means that no service is refused.
        if (!k.refused.isNull())
            host.refuse(k.refused);
        registeredNames.clear();
        refuseAt = -1;
        EXPECT_EQ(emo::RegisterAllMnemoClasses(&recordingRegister, &host), k.result);
        EXPECT_EQ(registeredNames.size(), 3u) << "the classes come first";
        // Filled after registration because it copies the pointers' current values. Its order has
        // to match the order of taking, since kept is read as a prefix length: 5 expects entries 0
        // to 4 set and entries 5 and 6 null.
        const void *refs[] = {emo::HostPicker,     emo::HostPicker2,    emo::HostColorDialog, emo::HostFontDialog,
                              emo::HostOpenDialog, emo::HostWritePassp, emo::HostZuzudaz};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(refs[i] != nullptr, i < k.kept) << "reference " << i;
        // The folder is taken first, so it remains stored even when a later service is refused; it
        // is empty only if the project information itself was refused or gave an empty string.
        EXPECT_EQ(emo::ProjectFolder, k.refused == IJVProjectInfo::IID ? QString() : k.folder);
        // Called while this pass's host still exists, as the fake host is destroyed at the end of
        // the iteration.
        emo::ReleaseHost();
    }
    // Without a host only the classes; a refused first class stops the registration.
    registeredNames.clear();
    // A null host is a valid call: it succeeds with the classes alone and leaves the folder empty.
    EXPECT_TRUE(emo::RegisterAllMnemoClasses(&recordingRegister, nullptr));
    EXPECT_TRUE(emo::ProjectFolder.isEmpty());
    registeredNames.clear();
    refuseAt = 0;
    EXPECT_FALSE(emo::RegisterAllMnemoClasses(&recordingRegister, nullptr));
    EXPECT_EQ(registeredNames.size(), 1u);
    // The variable is shared by the whole file, so the accepting default is restored for whatever
    // runs next.
    refuseAt = -1;
}

// Each test here starts with the classes registered and the generator seeded, and the fixture
// releases the host afterwards.
class EmoCommon : public emo_test::HostFixture {};

TEST_F(EmoCommon, ValueFormatAndStates) {
    EXPECT_EQ(emo::MakeValueFormat(0), QStringLiteral("0"));
    // A negative number of decimals gives the same format as zero.
    EXPECT_EQ(emo::MakeValueFormat(-2), QStringLiteral("0"));
    EXPECT_EQ(emo::MakeValueFormat(3), QStringLiteral("0.000"));
    EXPECT_EQ(emo::FormatValue(emo::MakeValueFormat(0), 42), QStringLiteral("42"));
    EXPECT_EQ(emo::FormatValue(emo::MakeValueFormat(3), 42), QStringLiteral("42.000"));
    EXPECT_EQ(emo::FormatValue(emo::MakeValueFormat(2), 12.345), QStringLiteral("12.35"));

    struct Case {
        const char *what;
        uint8_t state, kind;
        float raw;
        uint8_t status;
        float value;
    };
    // Every row starts from a value of 5. Status 77 is stored but its raw 99 is not taken over, so
    // the last good value stays, whereas statuses 2 and 0 replace it.
    const std::vector<Case> cases = {
        {"analog single", 2, 1, 12.5f, 2, 12.5f},
        {"discrete byte", 0, 2, 1.0f, 0, 1.0f},
        {"bad status keeps the value", 77, 1, 99.0f, 77, 5.0f},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TEmoPassp e;
        e.Value = 5.0f;
        TPassp s{};
        s.State = k.state;
        s.ValueType = k.kind;
        if (k.kind == 1)
            s.Value.AsFloat = k.raw;
        else
            s.Value.AsByte = uint8_t(k.raw);
        EXPECT_TRUE(e.DiffersFrom(s) || (k.status == 0 && k.value == 5.0f));
        e.UpdateFromState(s);
        EXPECT_EQ(e.Status, k.status);
        EXPECT_FLOAT_EQ(e.Value, k.value);
        // Holds for the bad status as well, where the object keeps 5 and the state carries 99:
        // once the status matches, that gap in values must not count as a difference, or the
        // object would look changed on every poll.
        EXPECT_FALSE(e.DiffersFrom(s));
    }
    EXPECT_EQ(TEmoPassp::ErrorMarkOf(77), QStringLiteral("Ош77"));
}

TEST_F(EmoCommon, DemoValueFromTheSeededGenerator) {
    struct Case {
        const char *what;
        bool known;
        float top, bottom;
        int64_t span;
    };
    // The span is a whole number: 250.7 - 50.0 = 200.7 becomes 200. Equal borders would give 0 and
    // a modulo by zero, hence the 1. When the picker does not answer, the range is 0 with a span
    // of 100, and the borders in that row are not used.
    const std::vector<Case> cases = {
        {"span of the information", true, 250.7f, 50.0f, 200},
        {"an empty span counts as 1", true, 5.0f, 5.0f, 1},
        {"placeholder range", false, 0, 0, 100},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        known = k.known;
        info.UpMeasuringBorder = k.top;
        info.DownMeasuringBorder = k.bottom;
        // A second generator with the same seed runs in step with the package's own. This works
        // only while each demo value costs exactly one draw; an extra draw would shift every later
        // comparison.
        std::mt19937 reference(1234);
        emo::SeedDemoRandom(1234);
        for (int i = 0; i < 5; ++i) {
            TEmoPassp e;
            emo::MakeDemoValue(e);
            const double bottom = k.known ? k.bottom : 0.0;
            // The mask keeps 31 bits of the draw, so the remainder is never negative. In the first
            // row a draw of 1005 gives 1005 % 200 = 5 and a value of 55; values there run from 50
            // to 249, so the top border is not reached.
            const int64_t r = int64_t(reference() & 0x7FFFFFFFu);
            EXPECT_FLOAT_EQ(e.Value, float(bottom + double(r % k.span)));
        }
    }
}
