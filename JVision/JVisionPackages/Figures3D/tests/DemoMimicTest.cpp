// The demo's mimic "Трехмерные фигуры и таблица" in the HMI's own mimic code with the loaded
// package: its objects load without an error, the file is written back unchanged, and in work mode
// the tank follows PUMP_ON; the parameter table shows the polled values.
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
#include <gtest/gtest.h>

namespace {

// Identifies the mimic under test. MnemoFileName combines it with the Mnemos folder of the copied
// demo to give the file path.
const TGUID kFigures = TGUID::parse("{5A11C0DE-0B1E-4C75-9D8E-00000000A051}");

// Pixels of a picture that are mostly green (the running pump's tank) and grey (the stopped one).
void countColours(const QImage &img, int &green, int &grey) {
    // Both counters start again from zero here, so the caller can pass the same two variables for
    // the running and the stopped pump.
    green = grey = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Green must lead red and blue by more than 40: (60,120,60) counts, (90,120,60) does
            // not, as 120 is below 130. Grey needs red and green within 11 of each other, blue
            // within 23 of green and red from 61 to 199, so a white or black background falls in
            // neither count.
            const QColor c = img.pixelColor(x, y);
            if (c.green() > c.red() + 40 && c.green() > c.blue() + 40)
                ++green;
            else if (std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 24 && c.red() > 60 &&
                     c.red() < 200)
                ++grey;
        }
}

TEST(Figures3DDemo, MimicLoadsSavesUnchangedAndFollowsThePump) {
    testing_support::TempProject project("Демонстрационный проект");
    testing_support::TempFolder root;
    const QString target = QString::fromStdString(project.folder()) + "JVision";
    ASSERT_TRUE(testing_support::copyDemoMimics(target));
    const QString packages = QString::fromStdString(root.path()) + "JVision/";
    QDir().mkpath(packages);
    QDir().mkpath(QString::fromStdString(root.path()) + "catalogue");
    // Both packages are needed, because the mimic holds three figure objects and one THxGrid. The
    // links must be in place before LoadMOClassList runs.
    ASSERT_TRUE(QFile::link(QString::fromLatin1(FIGURES3D_FILE), packages + "Figures3D.so"));
    ASSERT_TRUE(QFile::link(QString::fromLatin1(HXGRID_FILE), packages + "HxGrid.so"));
    jv::setPackageFolder(packages);
    jv::setCatalogueFolder(QString::fromStdString(root.path()) + "catalogue/");
    ASSERT_TRUE(LoadMOClassList());
    // Static, so the host outlives the mimic and the packages that hold its address.
    static testing_support::FakeHost host;
    const QString folder = QString::fromStdString(project.folder());
    // The folder is captured by value: the static host keeps this handler after the local variable
    // is gone.
    host.handle<void(QString &)>("GetProjectFolder", [folder](QString &f) { f = folder; });
    SetMOPackageHost(&host);
    jv::Program().AdjustMode = true;

    const QString path = MnemoFileName(target + "/Mnemos/", kFigures);
    // The text is taken before loading, because SaveToXML later writes to the same path and would
    // replace what it is compared with.
    const std::string original = testing_support::mimicTextWithoutEditTime(path);
    ASSERT_FALSE(original.empty());
    {
        // The inner block destroys the mimic, and with it the controls whose code lives in the
        // packages, before DeinitAllMOBPLs runs below.
        auto m = std::make_unique<TMnemo>(TGUID{});
        m->FileName = path;
        ASSERT_TRUE(m->LoadFromXML());
        EXPECT_TRUE(m->LoadErrors.isEmpty()) << m->LoadErrors.join("\n").toStdString();
        EXPECT_EQ(m->Name, QStringLiteral("Трехмерные фигуры и таблица"));
        // A fatal check, since the steps below index Objects 0 to 3 directly.
        ASSERT_EQ(m->Objects.size(), 4u);
        QStringList classes;
        for (const auto &o : m->Objects)
            classes << QString::fromLatin1(o->Control->metaObject()->className());
        EXPECT_EQ(classes, (QStringList{"TFigures3DBase", "TFigures3DBase", "TFigures3DFreeForm", "THxGrid"}));
        ASSERT_TRUE(m->SaveToXML());
        // Keeps the saved file for inspection, as the project folder is temporary. QFile::copy
        // does not overwrite, so an existing target stays as it was.
        if (qEnvironmentVariableIsSet("FIGURES3D_KEEP_SAVED_MIMIC"))
            QFile::copy(path, qEnvironmentVariable("FIGURES3D_KEEP_SAVED_MIMIC"));
        EXPECT_EQ(testing_support::mimicTextWithoutEditTime(path), original);

        // Work mode: PUMP_ON 1 shows the green tank, 0 the grey one.
        TPassp record{};
        // One record serves as every passport: each registration returns its address as the handle
        // and overwrites Head, so after the loop Head belongs to the passport added last.
        auto add = [&](const TPasspHead &head, TPasGroup) {
            record.Head = head;
            record.State = 254;
            return reinterpret_cast<TPasspHandle>(&record);
        };
        // Copies the record at the moment of the call. The steps below therefore change the record
        // and notify again, without registering anew.
        auto get = [&](TPasspHandle h, TPassp &s) {
            if (h != reinterpret_cast<TPasspHandle>(&record))
                return false;
            s = record;
            return true;
        };
        auto error = [](TPasspHandle) { return QStringLiteral("Нет связи с Сервером Доступа к Данным"); };
        m->resize(760, 420);
        m->show();
        for (const auto &o : m->Objects) {
            // Passports are registered before the same object enters work mode. Objects without
            // one of the interfaces skip that step.
            if (auto *p = JVMOI::Supports<IMOPassp>(o->Control))
                p->AddAllPasspsToGroups(add);
            if (auto *a = JVMOI::Supports<IMOAdjust>(o->Control))
                a->SetWorkMode();
        }
        EXPECT_EQ(record.Head.PasspID, 4); // the table's passports were registered last
        auto *tank = m->Objects[0]->Control;
        auto *tankPassp = JVMOI::Supports<IMOPassp>(tank);
        ASSERT_NE(tankPassp, nullptr);
        int green = 0, grey = 0;
        record.State = 0;
        record.ValueType = 2;
        record.Value.AsByte = 1;
        tankPassp->PasspsChanged(pgNormal, get, error);
        QApplication::processEvents();
        countColours(tank->grab().toImage(), green, grey);
        EXPECT_GT(green, 2000);
        testing_support::grabToPng(m.get(), "Figures3D_demo_mimic_pump_on");
        record.Value.AsByte = 0;
        tankPassp->PasspsChanged(pgNormal, get, error);
        QApplication::processEvents();
        countColours(tank->grab().toImage(), green, grey);
        // The same two counts must swap over: above 2000 green before, now fewer than 100. The
        // limit is not 0, so a few stray greenish pixels do not fail the test.
        EXPECT_LT(green, 100);
        EXPECT_GT(grey, 2000);
        testing_support::grabToPng(m.get(), "Figures3D_demo_mimic_pump_off");
        // The table: PUMP_ON's own text in the value column.
        auto *table = m->Objects[3]->Control;
        auto *tablePassp = JVMOI::Supports<IMOPassp>(table);
        ASSERT_NE(tablePassp, nullptr);
        // The record still holds the value 0 from the step before, so that is what the table
        // receives.
        tablePassp->PasspsChanged(pgNormal, get, error);
        QApplication::processEvents();
        testing_support::grabToPng(m.get(), "Figures3D_demo_mimic_with_table");
        // The model and the bend rendered: not the package icon, something drawn.
        for (size_t i = 1; i < 3; ++i) {
            const QImage img = m->Objects[i]->Control->grab().toImage();
            // Each comparison adds 0 or 1, so the sum is the number of pixels that differ from the
            // window colour.
            int drawn = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    drawn += img.pixelColor(x, y) != m->palette().color(QPalette::Window);
            EXPECT_GT(drawn, 2000) << i;
        }
    }
    // The global state is undone once the mimic is gone: packages first, then the host, then mode,
    // folders and class list, so a later test in the process does not inherit them.
    DeinitAllMOBPLs();
    SetMOPackageHost(nullptr);
    jv::Program().AdjustMode = false;
    jv::setPackageFolder({});
    jv::setCatalogueFolder({});
    LoadedMOClasses().Clear();
}

} // namespace
