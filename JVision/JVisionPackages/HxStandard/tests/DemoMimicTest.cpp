// The demo mimics load in the HMI's mimic code without a load error, are read and written back
// unchanged, stand in the mimic list under their branch, and show live values.
#include "HxTestSupport.h"

#include "Globals.h"
#include "JVPaths.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "TempProject.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The ids of the two mimics loaded below; MnemoFileName turns them into file paths.
const TGUID kMain = TGUID::parse("{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}");
const TGUID kPopUp = TGUID::parse("{7EE3D7FF-4EC2-4EE0-994D-9239CF594985}");

// The demo data copied into a project, the package in a package folder, set-up mode.
class DemoMimics : public ::testing::Test {
  protected:
    // The order matters: the data and the package must be in place and both folders set before
    // LoadMOClassList looks for classes, and the host is set before a test loads a mimic. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        const QString target = QString::fromStdString(project_.folder()) + "JVision";
        ASSERT_TRUE(testing_support::copyDemoMimics(target));
        mnemos_ = target + "/Mnemos/";
        const QString packages = QString::fromStdString(root_.path()) + "JVision/";
        QDir().mkpath(packages);
        QDir().mkpath(QString::fromStdString(root_.path()) + "catalogue");
        // The built package is linked, not copied, into the temporary folder, so the test loads
        // the very file that was built.
        ASSERT_TRUE(QFile::link(QString::fromStdString(hxtest::PackageFile()), packages + "HxStandard.so"));
        jv::setPackageFolder(packages);
        jv::setCatalogueFolder(QString::fromStdString(root_.path()) + "catalogue/");
        ASSERT_TRUE(LoadMOClassList());
        const QString folder = QString::fromStdString(project_.folder());
        // The folder is captured by value because the handler is called after this function has
        // returned.
        fx_.host().handle<void(QString &)>("GetProjectFolder", [folder](QString &f) { f = folder; });
        fx_.setAdjustMode(true);
        SetMOPackageHost(&fx_.host());
        // The mode is kept in two places, the fixture and the program's globals, and both are
        // switched on for loading.
        jv::Program().AdjustMode = true;
    }
    void TearDown() override {
        // The packages are shut down while the host is still set, and only then is the host
        // withdrawn. The mode, the folders and the class list are global to the process, so they
        // are reset for the tests that follow.
        DeinitAllMOBPLs();
        SetMOPackageHost(nullptr);
        jv::Program().AdjustMode = false;
        jv::setPackageFolder({});
        jv::setCatalogueFolder({});
        LoadedMOClasses().Clear();
    }
    std::unique_ptr<TMnemo> load(const TGUID &id) {
        // The object starts with a default id, so the id compared later can only have come from
        // the file.
        auto m = std::make_unique<TMnemo>(TGUID{});
        m->FileName = MnemoFileName(mnemos_, id);
        // An ASSERT would need a function returning void, so a failed load is recorded and the
        // object is returned all the same.
        EXPECT_TRUE(m->LoadFromXML());
        return m;
    }

    // Members are destroyed in reverse order, so the fixture goes before the two temporary folders
    // it works with.
    testing_support::TempProject project_{"Демонстрационный проект"};
    testing_support::TempFolder root_;
    hxtest::HxFixture fx_;
    QString mnemos_;
};

} // namespace

TEST_F(DemoMimics, LoadWithoutErrorsAndSaveUnchanged) {
    struct Row {
        TGUID id;
        const char *name;
        size_t objects;
        bool popUp;
    };
    for (const Row &row : {Row{kMain, "Демонстрационная мнемосхема", 16, false}, Row{kPopUp, "Подробно", 4, true}}) {
        SCOPED_TRACE(row.name);
        const QString path = MnemoFileName(mnemos_, row.id);
        // The text is read before loading because SaveToXML writes to the same path. The edit time
        // is left out on both sides, so that saving at another moment makes no difference.
        const std::string original = testing_support::mimicTextWithoutEditTime(path);
        ASSERT_FALSE(original.empty());
        // The counts of objects guard against a mimic that loads without an error but loses some
        // of them.
        auto m = load(row.id);
        EXPECT_TRUE(m->LoadErrors.isEmpty()) << m->LoadErrors.join("\n").toStdString();
        EXPECT_EQ(m->ID, row.id);
        EXPECT_EQ(m->Name, QString::fromUtf8(row.name));
        EXPECT_EQ(m->PopUp, row.popUp);
        EXPECT_EQ(m->Objects.size(), row.objects);
        ASSERT_TRUE(m->SaveToXML());
        EXPECT_EQ(testing_support::mimicTextWithoutEditTime(path), original);
    }
    // The list: these two, the switchgear mimic "Подстанция", the diagrams' mimic "Диаграммы", the
    // small objects' mimic "Малые объекты", the mimic "Противоаварийная автоматика и электротехника"
    // and the 3-D figures' mimic "Трехмерные фигуры и таблица" under the branch "Демонстрация".
    TMnemoList list;
    QTreeWidget tree;
    ASSERT_TRUE(LoadMnemoList(QString::fromStdString(project_.projectFile()), QStringLiteral("Демо"), list, &tree));
    // The two mimics loaded above and the five others make seven, and all of them must hang under
    // the single branch of the root.
    ASSERT_EQ(list.Count(), 7);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Демонстрация"));
    EXPECT_EQ(root->child(0)->childCount(), 7);
    EXPECT_TRUE(list.Find(kPopUp)->PopUp);
    // The background picture is committed with the mimics.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project_.folder()) + "JVision/Backgrounds/demo.jpg"));
}

TEST_F(DemoMimics, ShowLiveValues) {
    auto m = load(kMain);
    m->resize(800, 560);
    m->show();
    // Taken while the fixture is still in set-up mode; the second picture follows once values are
    // bound and work mode is on.
    testing_support::grabToPng(m.get(), "DemoMimic_setup");
    // Work mode with the demo's values.
    fx_.setAdjustMode(false);
    // The value given to this passport below, 77.4, lies above the upper warning border of 75 and
    // below the upper alarm border of 80.
    TPasspInfo water = hxtest::Info("T_WATER", "°C", 0, 120);
    water.UpWarningBorder = 75;
    water.DownWarningBorder = 55;
    water.UpAlarmBorder = 80;
    water.DownAlarmBorder = 50;
    fx_.knowPassport(hxtest::Head("$00$01$01$0001"), water);
    fx_.knowPassport(hxtest::Head("$00$01$01$0002"), hxtest::Info("P_LINE", "МПа", 0, 1));
    fx_.knowPassport(hxtest::Head("$00$01$01$0004"), hxtest::Info("SETPOINT", "°C", 0, 120));
    // The records are filled in before the loop binds the controls to them, so the values are
    // there when the texts are read.
    fx_.records[hxtest::Head("$00$01$01$0001")] = hxtest::Record(hxtest::Head("$00$01$01$0001"), vtAnalog, 2, 77.4f);
    fx_.records[hxtest::Head("$00$01$01$0002")] = hxtest::Record(hxtest::Head("$00$01$01$0002"), vtAnalog, 0, 0.46f);
    fx_.records[hxtest::Head("$00$01$01$0003")] = hxtest::DiscreteRecord(hxtest::Head("$00$01$01$0003"), 0, 1);
    fx_.records[hxtest::Head("$00$01$01$0004")] = hxtest::Record(hxtest::Head("$00$01$01$0004"), vtAnalog, 0, 65);
    fx_.records[hxtest::Head("$00$DE$01$0002")] = hxtest::DiscreteRecord(hxtest::Head("$00$DE$01$0002"), 77, 0);
    QStringList values;
    for (const auto &o : m->Objects) {
        fx_.records.Bind(o->Control);
        // Supports gives null for a control without the interface, and such a control is only
        // bound and repainted.
        if (auto *adjust = JVMOI::Supports<IMOAdjust>(o->Control))
            adjust->SetWorkMode();
        o->Control->update();
        if (QString::fromLatin1(o->Control->metaObject()->className()) == QLatin1String("THxParamValue"))
            values.append(o->Control->accessibleName());
    }
    // The texts come in the order of the mimic's objects. 65 must read "65.0" and 0.46 must keep
    // two decimals, so the number of decimals differs between the objects.
    EXPECT_EQ(values, (QStringList{"77.4 °C", "0.46 МПа", "65.0 °C"}));
    testing_support::grabToPng(m.get(), "DemoMimic_work");
}
