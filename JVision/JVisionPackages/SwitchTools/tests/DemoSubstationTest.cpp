// The demo mimic "Подстанция" loads in the HMI's mimic code with the packages as the HMI finds
// them, without a load error, is written back unchanged, and its breaker is bound to the pump's
// passport with the alarm mark and its acknowledgement on.
#include "Globals.h"
#include "JVPaths.h"
#include "JVisionFakeHost.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "PackageTestKit.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const TGUID kSubstation = TGUID::parse("{6013CFDA-826D-4AD5-B902-40A1513F8A31}");

} // namespace

TEST(DemoSubstation, LoadsWithoutErrorsSavesUnchangedAndMarksThePumpsAlarm) {
    testing_support::TempProject project("Демонстрационный проект");
    testing_support::TempFolder root;
    const QString target = QString::fromStdString(project.folder()) + "JVision";
    ASSERT_TRUE(testing_support::copyDemoMimics(target));
    // Every package of the build beside each other, as in the program folder.
    const QString packages = QString::fromStdString(root.path()) + "JVision/";
    QDir().mkpath(packages);
    QDir().mkpath(QString::fromStdString(root.path()) + "catalogue");
    const QString built = QString::fromStdString(testing_support::binDir()) + "/JVisionPackages/";
    for (const QString &name : {QStringLiteral("HxStandard.so"), QStringLiteral("SwitchTools.so")})
        ASSERT_TRUE(QFile::link(built + name, packages + name)) << name.toStdString();
    jv::setPackageFolder(packages);
    jv::setCatalogueFolder(QString::fromStdString(root.path()) + "catalogue/");
    ASSERT_TRUE(LoadMOClassList());
    testing_support::FakeHost host;
    const QString folder = QString::fromStdString(project.folder());
    host.handle<void(QString &)>("GetProjectFolder", [folder](QString &f) { f = folder; });
    host.answer("IsAdjustMode", true);
    SetMOPackageHost(&host);
    jv::Program().AdjustMode = true;

    const QString path = MnemoFileName(target + "/Mnemos/", kSubstation);
    const std::string original = testing_support::mimicTextWithoutEditTime(path);
    ASSERT_FALSE(original.empty());
    {
        auto m = std::make_unique<TMnemo>(TGUID{});
        m->FileName = path;
        ASSERT_TRUE(m->LoadFromXML());
        EXPECT_TRUE(m->LoadErrors.isEmpty()) << m->LoadErrors.join("\n").toStdString();
        EXPECT_EQ(m->Name, QStringLiteral("Подстанция"));
        // The package's own class: read through its properties.
        QObject *breaker = nullptr;
        for (const auto &o : m->Objects)
            if (o->Control && QByteArray(o->Control->metaObject()->className()) == "TSwitch")
                breaker = o->Control;
        ASSERT_NE(breaker, nullptr);
        auto *passport = breaker->property("IOPassport").value<TPasspHeadObject *>();
        ASSERT_NE(passport, nullptr);
        EXPECT_EQ(passport->GetPasspHeadStr(), QStringLiteral("$00$01$01$0003"));
        for (const char *flag : {"UseLink", "IOAlarmUse", "IOAlarmCanFixit"})
            EXPECT_TRUE(breaker->property(flag).toBool()) << flag;
        m->resize(640, 360);
        m->show();
        testing_support::grabToPng(m.get(), "SwitchTools_demo_substation");
        ASSERT_TRUE(m->SaveToXML());
        EXPECT_EQ(testing_support::mimicTextWithoutEditTime(path), original);
    }
    DeinitAllMOBPLs();
    SetMOPackageHost(nullptr);
    jv::Program().AdjustMode = false;
    jv::setPackageFolder({});
    jv::setCatalogueFolder({});
    LoadedMOClasses().Clear();
}
