// The demo's mimic "Противоаварийная автоматика и электротехника" in the HMI's own mimic code with
// both loaded packages: its objects load without an error, the file is written back unchanged, and
// in work mode they show the values of the records and the codes file of the demo project.
#include "Globals.h"
#include "JVPaths.h"
#include "JVisionFakeHost.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "PackageTestKit.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <gtest/gtest.h>
#include <map>

namespace {

const TGUID kMimic = TGUID::parse("{5A11C0DE-0B1E-4C75-9D8E-000000000050}");
// The position gives the passport identifier as 11 + index: Ia is 11, Qc 22, P 26 and DIAG_CODE
// 31. The path lookup below serves only the first fifteen, Ia to Ybc.
const char *const kInput[] = {"Ia", "Ua", "Pa", "Qa", "Ib", "Ub", "Pb", "Qb",    "Ic",     "Uc",    "Pc",
                              "Qc", "Yab", "Yac", "Ybc", "P", "Q", "T_LOW", "T_HIGH", "U_NOM", "DIAG_CODE"};

TEST(EmoDemoMimic, LoadsSavesUnchangedAndShowsValues) {
    testing_support::TempProject project("Демонстрационный проект");
    testing_support::TempFolder root;
    const QString target = QString::fromStdString(project.folder()) + "JVision";
    // The test saves the mimic later, so it works on a copy in the temporary project.
    ASSERT_TRUE(testing_support::copyDemoMimics(target));
    const QString packages = QString::fromStdString(root.path()) + "JVision/";
    QDir().mkpath(packages);
    QDir().mkpath(QString::fromStdString(root.path()) + "catalogue");
    // The package folder holds links to the two built libraries, and the class list is loaded from
    // there. Both folders have to be set before LoadMOClassList().
    ASSERT_TRUE(QFile::link(QString::fromLatin1(EMERGENCYOBJECTS_FILE), packages + "EmergencyObjects.so"));
    ASSERT_TRUE(QFile::link(QString::fromLatin1(ELECTROTECHNOLOGY_FILE), packages + "Electrotechnology.so"));
    jv::setPackageFolder(packages);
    jv::setCatalogueFolder(QString::fromStdString(root.path()) + "catalogue/");
    ASSERT_TRUE(LoadMOClassList());

    // The loaded packages keep the host's services for the rest of the process, as in the HMI.
    static testing_support::FakeHost host;
    host.handle<void(QString &)>("GetProjectFolder", [&](QString &f) { f = QString::fromStdString(project.folder()); });
    host.handle<int32_t(const QString &, TPasspHead *)>("GetPasspByFullPath", [](const QString &path, TPasspHead *h) {
        const QString prefix = QStringLiteral("Паспорта\\Демо-станция\\Ввод 1\\Демонстрационные параметры\\");
        // The whole path has to match. Uc, for example, is at index 9 and gets identifier 20 in
        // group 2. The result is 1 for a path that was found and 0 otherwise, with the head left
        // alone.
        for (int i = 0; i < 15; ++i)
            if (path == prefix + QString::fromLatin1(kInput[i])) {
                *h = TPasspHead{0, 1, 2, uint16_t(11 + i)};
                return 1;
            }
        return 0;
    });
    // The host is in place before the mimic is loaded, because the objects may ask it for the
    // project folder and for passports while they are restored.
    SetMOPackageHost(&host);
    jv::Program().AdjustMode = false;

    const QString path = MnemoFileName(target + "/Mnemos/", kMimic);
    // Read before anything is saved. The edit time is left out of the text on both sides, so it
    // cannot make an otherwise equal file differ.
    const std::string original = testing_support::mimicTextWithoutEditTime(path);
    ASSERT_FALSE(original.empty());
    auto m = std::make_unique<TMnemo>(TGUID{});
    m->FileName = path;
    ASSERT_TRUE(m->LoadFromXML());
    EXPECT_TRUE(m->LoadErrors.isEmpty()) << m->LoadErrors.join("\n").toStdString();
    EXPECT_EQ(m->Name, QStringLiteral("Противоаварийная автоматика и электротехника"));
    QStringList classes;
    for (const auto &o : m->Objects)
        classes << QString::fromLatin1(o->Control->metaObject()->className());
    // The order matters as well as the classes: the checks further down reach the codes table, the
    // power vector and the phase diagram as objects 3, 4 and 5.
    EXPECT_EQ(classes, (QStringList{"TBarWithSets", "TBarWithSets", "TValuesCurve", "TDiagnCodes", "TAllPowerVector",
                                    "TPhaseDiagram"}));
    // Saves over the file that was loaded; the comparison below then covers the whole text apart
    // from the edit time.
    ASSERT_TRUE(m->SaveToXML());
    EXPECT_EQ(testing_support::mimicTextWithoutEditTime(path), original);

    // Work mode: every passport through one set of records.
    std::map<uint32_t, TPassp> records;
    // Group and identifier are packed into one number. Group 2 with passport 28 gives 2 * 65536 +
    // 28 = 131100, the same form as the keys in the table of values.
    auto key = [](const TPasspHead &h) { return uint32_t(h.GroupID) << 16 | h.PasspID; };
    for (const auto &o : m->Objects)
        if (auto *p = JVMOI::Supports<IMOPassp>(o->Control))
            p->AddAllPasspsToGroups([&](const TPasspHead &h, TPasGroup) {
                // A passport that several objects use leads to the same record. Its address serves
                // as the handle, which works because a std::map does not move its elements when
                // others are added.
                TPassp &r = records[key(h)];
                r.Head = h;
                return reinterpret_cast<TPasspHandle>(&r);
            });
    // Values that single objects need. Passport 31 of group 2 is the diagnostic code and gets 3.4,
    // so the table has to cut the fraction off to show 3.
    const std::map<uint32_t, float> values = {
        {1 << 16 | 1, 62.5f}, {1 << 16 | 4, 65},  {2 << 16 | 28, 55},  {2 << 16 | 29, 75},  {2 << 16 | 30, 230},
        {2 << 16 | 31, 3.4f}, {2 << 16 | 26, 3000}, {2 << 16 | 27, 800}, {2 << 16 | 23, 120}, {2 << 16 | 24, 240},
        {2 << 16 | 25, 120}};
    for (auto &[k, r] : records) {
        const uint16_t n = r.Head.PasspID;
        r.State = 0;
        r.ValueType = 1;
        // Passports 11 to 22 are three phases of four quantities each, told apart by the
        // remainder: 5 for the current, 228 and up for the voltage, then 1000 and 300. Ub has n =
        // 16, remainder 1, and becomes 228 + 4 = 232. Anything without a rule keeps 0.
        float v = 0;
        if (values.count(k))
            v = values.at(k);
        else if (r.Head.GroupID == 2 && n >= 11 && n <= 22)
            v = (n - 11) % 4 == 0 ? 5.0f : (n - 11) % 4 == 1 ? 228.0f + float(n - 12) : (n - 11) % 4 == 2 ? 1000.0f : 300.0f;
        r.Value.AsFloat = v;
    }
    EXPECT_EQ(records.size(), 2u + 21u) << "T_WATER and SETPOINT, and the passports of the group \"Ввод 1\"";
    m->resize(760, 560);
    m->show();
    for (const auto &o : m->Objects) {
        // Each object enters work mode before its values arrive. In the other order the change of
        // mode could discard what was just delivered.
        if (auto *a = JVMOI::Supports<IMOAdjust>(o->Control))
            a->SetWorkMode();
        if (auto *p = JVMOI::Supports<IMOPassp>(o->Control))
            p->PasspsChanged(
                pgNormal,
                [&](TPasspHandle h, TPassp &s) {
                    // Turns the handle back into the record whose address it is and hands out a
                    // copy.
                    s = *reinterpret_cast<const TPassp *>(h);
                    return true;
                },
                [](TPasspHandle) { return QStringLiteral("Ошибка!"); });
    }
    // Lets the pending layout and paint events run before the table is read and the pictures are
    // taken.
    QApplication::processEvents();
    // Code 3 with its message from the demo's cod.dat.
    auto *table = m->Objects[3]->Control->findChild<QTableView *>(QStringLiteral("VT"));
    ASSERT_TRUE(table);
    // One code delivered means one row. The first column is its number and the second its message.
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("3"));
    EXPECT_TRUE(table->model()->index(0, 1).data().toString().startsWith(QStringLiteral("Срабатывание защиты")));
    // The power vector's arrow and the phase diagram's vectors in their colours.
    auto count = [](const QImage &img, QRgb colour) {
        // Counts the pixels of exactly this colour. The mask drops the alpha byte, so only red,
        // green and blue are compared.
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    };
    // Lower limits and not exact counts, because the number of pixels in a line depends on how it
    // is rasterised.
    EXPECT_GT(count(m->Objects[4]->Control->grab().toImage(), qRgb(255, 0, 0)), 30);
    const QImage phases = m->Objects[5]->Control->grab().toImage();
    EXPECT_GT(count(phases, qRgb(0, 128, 0)), 60); // phase B's U and I
    EXPECT_GT(count(phases, qRgb(255, 0, 0)), 60); // phase C's
    testing_support::grabToPng(m.get(), "EmergencyObjects_demo_mimic");

    // The mimic goes first, since its objects belong to classes that the packages supply. After
    // that the packages, the host, the two folders and the class list are reset, as all of them
    // are shared by the tests of this process.
    m.reset();
    DeinitAllMOBPLs();
    SetMOPackageHost(nullptr);
    jv::setPackageFolder({});
    jv::setCatalogueFolder({});
    LoadedMOClasses().Clear();
}

// A mimic of one values curve whose Booleans are written in the given spelling.
std::string curveMimic(const char *t, const char *f) {
    // The two words go into the text as they are, without escaping. The first one fills
    // PShowSettings and PShowGraphSets, the second PAutoBottomAxisLabels and PLeftAxScaleAuto, so
    // both values occur twice. The mimic's own flags keep one spelling throughout.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<Mnemo ID="{5A11C0DE-0B1E-4C75-9D8E-0000000000B0}">
  <Name>Кривая</Name>
  <Comments />
  <BkColor>16777215</BkColor>
  <BkFileName />
  <Engineering>False</Engineering>
  <Width>400</Width>
  <Height>300</Height>
  <StretchBk>False</StretchBk>
  <Scaleable>True</Scaleable>
  <LastEditTime>46020.5</LastEditTime>
  <LastEditUser>Демонстрация</LastEditUser>
  <NeverStop>False</NeverStop>
  <NeverUnload>False</NeverUnload>
  <PopUp>False</PopUp>
  <AutoLoad>False</AutoLoad>
  <ScreenCenter>False</ScreenCenter>
  <PopUpMax>False</PopUpMax>
  <TileBk>False</TileBk>
  <ParamList />
  <Controls>
    <Control ClassID="{B69C230E-0475-4500-9FD8-6F680EDFDE08}">
      <ID>{D00000B0-0000-4000-8000-000000000001}</ID>
      <Left>0</Left><Top>0</Top><Width>320</Width><Height>240</Height>
      <Name>Кривая</Name>
      <Properties>
        <PShowSettings>)") + t + R"(</PShowSettings>
        <PAutoBottomAxisLabels>)" + f + R"(</PAutoBottomAxisLabels>
        <PLeftAxScaleAuto>)" + f + R"(</PLeftAxScaleAuto>
        <PShowGraphSets>)" + t + R"(</PShowGraphSets>
      </Properties>
    </Control>
  </Controls>
  <Groups />
</Mnemo>
)";
}

TEST(EmoDemoMimic, BooleansOfEitherSpellingLoadAlike) {
    testing_support::TempProject project("Кривая");
    testing_support::TempFolder root;
    const QString packages = QString::fromStdString(root.path()) + "JVision/";
    QDir().mkpath(packages);
    QDir().mkpath(QString::fromStdString(root.path()) + "catalogue");
    // This mimic uses a class of one package only, so the other library is not linked in.
    ASSERT_TRUE(QFile::link(QString::fromLatin1(EMERGENCYOBJECTS_FILE), packages + "EmergencyObjects.so"));
    jv::setPackageFolder(packages);
    jv::setCatalogueFolder(QString::fromStdString(root.path()) + "catalogue/");
    ASSERT_TRUE(LoadMOClassList());
    static testing_support::FakeHost host;
    host.handle<void(QString &)>("GetProjectFolder", [&](QString &f) { f = QString::fromStdString(project.folder()); });
    SetMOPackageHost(&host);
    std::vector<std::vector<bool>> seen;
    // The two passes differ in nothing but the case of the first letter. The same file is
    // rewritten each time and loaded into a new mimic.
    for (const auto &[t, f] : std::vector<std::pair<const char *, const char *>>{{"true", "false"}, {"True", "False"}}) {
        project.writeText("JVision/Mnemos/curve.xml", curveMimic(t, f), true);
        auto m = std::make_unique<TMnemo>(TGUID{});
        m->FileName = QString::fromStdString(project.path("JVision/Mnemos/curve.xml"));
        ASSERT_TRUE(m->LoadFromXML()) << m->LoadErrors.join("\n").toStdString();
        EXPECT_TRUE(m->LoadErrors.isEmpty()) << m->LoadErrors.join("\n").toStdString();
        ASSERT_EQ(m->Objects.size(), 1u);
        QObject *c = m->Objects[0]->Control;
        // Read through the property system, in the order in which the expected list below gives
        // them.
        seen.push_back({c->property("PShowSettings").toBool(), c->property("PAutoBottomAxisLabels").toBool(),
                        c->property("PLeftAxScaleAuto").toBool(), c->property("PShowGraphSets").toBool()});
    }
    // The first spelling is checked against the expected values and the second against the first,
    // so two equal but wrong results would not pass.
    EXPECT_EQ(seen[0], (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(seen[0], seen[1]);
    // The mimics of the loop are gone by now, so no object of the package is left when it is taken
    // down. The rest returns the shared settings to empty for the next test.
    DeinitAllMOBPLs();
    SetMOPackageHost(nullptr);
    jv::setPackageFolder({});
    jv::setCatalogueFolder({});
    LoadedMOClasses().Clear();
}

} // namespace
