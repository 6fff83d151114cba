// The demo's mimic "Диаграммы" in the HMI's own mimic code with the loaded package: its four
// objects load without an error, the file is written back unchanged, and in work mode they show
// the values the host polls.
#include "PelkoTestSupport.h"
#include "Pelko_types.h"

#include "Globals.h"
#include "JVPaths.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include "Platform/Color.h"
#include "TempProject.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

const TGUID kDiagrams = TGUID::parse("{C0A8D166-5E1F-4A2B-9D3C-66D1A6E0F249}");

class DemoMimic : public ::testing::Test {
  protected:
    void SetUp() override {
        target_ = QString::fromStdString(project_.folder()) + "JVision";
        ASSERT_TRUE(testing_support::copyDemoMimics(target_));
        const QString packages = QString::fromStdString(root_.path()) + "JVision/";
        QDir().mkpath(packages);
        QDir().mkpath(QString::fromStdString(root_.path()) + "catalogue");
        ASSERT_TRUE(QFile::link(QString::fromLatin1(PELKO_FILE), packages + "Pelko.so"));
        jv::setPackageFolder(packages);
        jv::setCatalogueFolder(QString::fromStdString(root_.path()) + "catalogue/");
        ASSERT_TRUE(LoadMOClassList());
        host().handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *i) {
            if (!h || !i || h->StationID != 0 || h->PasspType != 1)
                return false;
            const char *ciphers[] = {"", "T_WATER", "P_LINE", "PUMP_ON", "SETPOINT"};
            if (h->PasspID < 1 || h->PasspID > 4)
                return false;
            i->Cipher = QString::fromUtf8(ciphers[h->PasspID]);
            i->ParamName = i->Cipher;
            return true;
        });
        SetMOPackageHost(&host());
        jv::Program().AdjustMode = true;
    }
    void TearDown() override {
        DeinitAllMOBPLs();
        SetMOPackageHost(nullptr);
        jv::Program().AdjustMode = false;
        jv::setPackageFolder({});
        jv::setCatalogueFolder({});
        LoadedMOClasses().Clear();
    }
    // The loaded package keeps the host's services for the rest of the process, as in the HMI.
    static testing_support::FakeHost &host() {
        static testing_support::FakeHost h;
        return h;
    }

    testing_support::TempProject project_{"Демонстрационный проект"};
    testing_support::TempFolder root_;
    QString target_;
};

} // namespace

TEST_F(DemoMimic, DiagramsLoadSaveUnchangedAndShowValues) {
    const QString path = MnemoFileName(target_ + "/Mnemos/", kDiagrams);
    const std::string original = testing_support::mimicTextWithoutEditTime(path);
    ASSERT_FALSE(original.empty());
    auto m = std::make_unique<TMnemo>(TGUID{});
    m->FileName = path;
    ASSERT_TRUE(m->LoadFromXML());
    EXPECT_TRUE(m->LoadErrors.isEmpty()) << m->LoadErrors.join("\n").toStdString();
    EXPECT_EQ(m->Name, QStringLiteral("Диаграммы"));
    ASSERT_EQ(m->Objects.size(), 4u);
    QStringList classes;
    for (const auto &o : m->Objects)
        classes << QString::fromLatin1(o->Control->metaObject()->className());
    EXPECT_EQ(classes, (QStringList{"TDiagram", "TDiagram", "TKeldaChart", "TKeldaRadar"}));
    ASSERT_TRUE(m->SaveToXML());
    EXPECT_EQ(testing_support::mimicTextWithoutEditTime(path), original);

    // Work mode: every object's passports through one set of records, polled once.
    pelkotest::Records records;
    for (const auto &o : m->Objects)
        if (auto *p = JVMOI::Supports<IMOPassp>(o->Control))
            p->AddAllPasspsToGroups(records.AddProc());
    for (size_t i = 0; i < records.size(); ++i) {
        const uint16_t n = records.state(i).Head.PasspID;
        records.analog(i, n == 1 ? 62.5f : n == 2 ? 0.55f : 65.0f);
    }
    m->resize(640, 500);
    m->show();
    for (const auto &o : m->Objects) {
        if (auto *a = JVMOI::Supports<IMOAdjust>(o->Control))
            a->SetWorkMode();
        if (auto *p = JVMOI::Supports<IMOPassp>(o->Control))
            p->PasspsChanged(pgNormal, records.GetState(), records.GetErrorText());
    }
    QApplication::processEvents();
    // The objects are the loaded package's: what they show is looked at in their pictures.
    auto count = [](const QImage &img, QRgb colour) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    };
    const QImage pie = m->Objects[0]->Control->grab().toImage();
    EXPECT_GT(count(pie, qRgb(0, 128, 0)), 50); // P_LINE in the legend and the pie: values, not a message
    const QImage kelda = m->Objects[2]->Control->grab().toImage();
    EXPECT_EQ(kelda.pixel(1, 1) & 0xFFFFFF, pelko::ToQColor(platform::color::clBtnFace).rgb() & 0xFFFFFF); // inside the zone
    const QImage radar = m->Objects[3]->Control->grab().toImage();
    EXPECT_EQ(radar.pixel(2, 2) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF); // P_LINE below the zone: alarm
    testing_support::grabToPng(m.get(), "pelko_demo_mimic");
    for (const auto &o : m->Objects)
        if (auto *a = JVMOI::Supports<IMOAdjust>(o->Control))
            a->SetAdjustMode();
}
