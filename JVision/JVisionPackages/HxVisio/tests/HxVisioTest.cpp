// The Visio viewer object: registration (also with a viewer that cannot be made), a drawing read by
// libvisio and drawn fitted, damaged and missing files, the stored list, the property form and the
// round trip.
#include "HxVisioProp.h"
#include "HxVisioUnit.h"
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "TestEnv.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include "Platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

using testing_support::FakeHost;
using testing_support::LogCapture;
using testing_support::WhenModal;

namespace {

// Returning true accepts the class, so a false from RegisterHxVisioClass has to come from a
// refused service or from the viewer probe.
bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

// Makes the folder first, since the property form test wants its drawing in a subfolder that does
// not exist yet. An ASSERT here leaves only this helper: the calling test runs on and fails later
// at its own checks.
void drawing(const QString &path, const char *fill = "#FF0000") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess p;
    p.start("python3", {QStringLiteral(MAKE_DRAWING), path, QString::fromLatin1(fill)});
    // False covers a run longer than 30 seconds as well as an interpreter that could not be
    // started.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

class VisioFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(project.isValid());
        folder = project.path();
        const QString file = folder + "/Проект.jvp";
        // No file is written under this name. The tests only need its folder, against which
        // relative drawing names such as plan.vsd are resolved.
        host.handle<void(QString &)>("GetProjectFileName", [file](QString &f) { f = file; });
        host.handle<bool(QWidget *, const QString &)>("AddMnemoLoadError", [this](QWidget *, const QString &t) {
            loadErrors << t;
            return true;
        });
        ASSERT_TRUE(hxvisio::RegisterHxVisioClass(&acceptAll, &host));
        mimic.resize(400, 300);
        mimic.show();
    }
    // Runs before the fixture's members are destroyed, so the package lets go of the fake host
    // while that object still exists.
    void TearDown() override { hxvisio::ReleaseHost(); }

    // Declared first and therefore destroyed last: the directory with the drawings outlives the
    // mimic.
    QTemporaryDir project;
    QString folder;
    FakeHost host;
    QWidget mimic;
    QStringList loadErrors;
};

TEST(HxVisioPackage, RegistersItsClassAndNeedsFourServices) {
    testing_support::PackageUnderTest package(HXVISIO_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 1u);
    const auto &c = package.classes().front();
    EXPECT_EQ(c.id, TGUID::parse("{D151714D-EF33-42CF-B202-81EB3B43F7B0}"));
    EXPECT_STREQ(c.meta->className(), "THxVisio");
    EXPECT_EQ(c.name, QStringLiteral("MS Visio Viewer"));
    EXPECT_EQ(c.comments, QStringLiteral("Microsoft Visio Viewer"));
    EXPECT_EQ(c.palettePage, QStringLiteral("Дополнительные"));
    EXPECT_TRUE(c.hasIcon);
    EXPECT_NE(package.module().symbol("INITMOBPL"), nullptr);
    // The null id refuses nothing and is the control run that must succeed. Each other row refuses
    // a single service, so a failed check names the service whose absence was not noticed.
    for (const auto &[refused, result] : std::vector<std::pair<TGUID, bool>>{{TGUID(), true},
                                                                             {IJVOpenDialog::IID, false},
                                                                             {IJVProjectInfo::IID, false},
                                                                             {IJVTransparency::IID, false},
                                                                             {IJVMnemoLoadErrors::IID, false}}) {
        FakeHost host;
        if (!refused.isNull())
            host.refuse(refused);
        EXPECT_EQ(package.registerWithHost(&host), result) << refused.toString().toStdString();
    }
    // The probe is a namespace variable shared by the tests in this program. Between the swap and
    // the restore only EXPECT is used: an ASSERT would return early and leave the throwing probe
    // in place, and later fixtures could not register the class.
    const auto probe = hxvisio::ProbeControl;
    hxvisio::ProbeControl = [] { throw std::runtime_error("нет элемента"); };
    LogCapture log;
    EXPECT_FALSE(hxvisio::RegisterHxVisioClass(&acceptAll, nullptr));
    hxvisio::ProbeControl = probe;
    EXPECT_TRUE(log.contains("HxVisio.bpl: Предупреждение!: Не найден MS Visio Viewer\n\r(нет элемента)\n\r"
                             "Данный объект визуализации будет недоступен"));
}

TEST_F(VisioFixture, ADrawingIsReadAndDrawnFittedWithItsProportions) {
    drawing(folder + "/plan.vsd");
    THxVisio v(&mimic);
    v.SetVisio_FileName("plan.vsd");
    ASSERT_TRUE(v.HasDrawing());
    EXPECT_EQ(v.GetSRC(), folder + "/plan.vsd");
    // 200 x 200: the 4 x 2 page fills the width, 100 pixels high in the middle; the rectangle is
    // the middle half of the page.
    QImage image = v.Rendered();
    // In numbers, the page covers y 50 to 150 and the rectangle x 50 to 150, y 75 to 125. So x 30
    // is still white page and x 60 is already red.
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(100, 40), QColor(255, 255, 255)); // above the page
    EXPECT_EQ(image.pixelColor(30, 100), QColor(255, 255, 255)); // left of the rectangle
    EXPECT_EQ(image.pixelColor(60, 100), QColor(255, 0, 0));
    // Resized to 400 x 100: the page is 200 x 100 in the middle.
    v.resize(400, 100);
    image = v.Rendered();
    // The page now covers x 100 to 300 and the rectangle x 150 to 250, so 140 and 160 lie on
    // either side of its left edge and 60 is outside the page.
    EXPECT_EQ(image.pixelColor(200, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(140, 50), QColor(255, 255, 255)); // page, left of the rectangle
    EXPECT_EQ(image.pixelColor(160, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(60, 50), QColor(255, 255, 255)); // outside the page
    // Set again unchanged: not read again; another colour after a change.
    drawing(folder + "/plan.vsd", "#0000FF");
    v.SetSRC(folder + "/plan.vsd");
    EXPECT_EQ(v.Rendered().pixelColor(200, 50), QColor(255, 0, 0));
    // Clearing the path drops the drawing and makes the next assignment a change.
    v.SetSRC(QString());
    EXPECT_FALSE(v.HasDrawing());
    // The stored file name is still the same plan.vsd, because SetSRC does not touch it. The
    // setter must therefore pass the path on even when the name is equal, or the blue drawing
    // would not appear.
    v.SetVisio_FileName("plan.vsd");
    EXPECT_EQ(v.Rendered().pixelColor(200, 50), QColor(0, 0, 255));
    v.show();
    EXPECT_FALSE(testing_support::grabToPng(&v, "HxVisio_drawing").empty());
}

TEST_F(VisioFixture, DamagedOrForeignFilesShowTheFrameAndMissingOnesAreReported) {
    QFile damaged(folder + "/damaged.vsd");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Sixteen bytes are the eight escaped ones, the seven letters and the literal's closing zero,
    // so the file gets 1600 bytes.
    damaged.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1garbage", 16).repeated(100));
    damaged.close();
    QFile text(folder + "/notes.vsd");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Markup that breaks off inside a tag, under the extension of a drawing.
    text.write("<VisioDocument><Pages><Page><Shapes><Shape");
    text.close();
    for (const char *name : {"damaged.vsd", "notes.vsd"}) {
        THxVisio v(&mimic);
        LogCapture log;
        v.SetVisio_FileName(QString::fromLatin1(name));
        EXPECT_FALSE(v.HasDrawing()) << name;
        // A file that exists but cannot be read goes to the log with its full path. The host's
        // load error list, checked next, is kept for files that are missing.
        EXPECT_TRUE(log.contains(std::string("HxVisio: ") + folder.toStdString() + "/" + name)) << name;
        EXPECT_TRUE(loadErrors.isEmpty());
        v.show();
        testing_support::grabToPng(&v, std::string("HxVisio_") + name);
    }
    THxVisio gone(&mimic);
    // The path is turned to forward slashes for the lookup and the message, while the property
    // keeps the backslashes as they were set, so saving a mimic does not alter the name.
    gone.SetVisio_FileName("D:\\plans\\x.vsd");
    ASSERT_EQ(loadErrors.size(), 1);
    EXPECT_EQ(loadErrors[0], QStringLiteral("Объект 'MS Visio Viewer' - Файл 'D:/plans/x.vsd' не найден"));
    EXPECT_EQ(gone.GetVisio_FileName(), QStringLiteral("D:\\plans\\x.vsd"));
    EXPECT_TRUE(gone.GetSRC().isEmpty());
    TMOPropList list;
    gone.GetStoredMOPropList(list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Name, QStringLiteral("Visio_FileName"));
    EXPECT_EQ(gone.size(), QSize(200, 200));
}

TEST_F(VisioFixture, PropertyFormShowsThePreviewAndReportsApplied) {
    drawing(folder + "/plans/a.vsd");
    QString chosen = folder + "/plans/a.vsd";
    host.handle<bool(QString &, const QString &, const QString &, const QString &)>(
        "SelectFile", [&chosen](QString &name, const QString &, const QString &, const QString &) {
            name = chosen;
            return true;
        });
    THxVisio v(&mimic);
    {
        // Has to exist before ShowEditWindow is called, because that call does not return until
        // the form is closed.
        WhenModal answer([](QWidget *w) {
            auto *form = static_cast<hxvisio::THxVisioPropForm *>(w);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Новый Microsoft Visio Viewer"));
            EXPECT_EQ(form->PanelText->text(), QStringLiteral("Файл не выбран"));
            EXPECT_TRUE(form->ApplyBitBtn->isEnabled());
            form->ChooseButton->click();
            EXPECT_EQ(form->FileEdit->text(), QStringLiteral("plans/a.vsd"));
            EXPECT_TRUE(form->FExample->HasDrawing());
            EXPECT_TRUE(form->FExample->isVisible());
            testing_support::grabToPng(form, "HxVisio_form");
            form->ApplyBitBtn->click();
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства Microsoft Visio Viewer"));
            // Closing with Cancel after Apply still gives true: the result tells whether anything
            // was applied, not which button closed the form.
            form->CancelBitBtn->click();
        });
        EXPECT_TRUE(v.ShowEditWindow(true, 10, 10));
    }
    EXPECT_EQ(v.GetVisio_FileName(), QStringLiteral("plans/a.vsd"));
    EXPECT_TRUE(v.HasDrawing());
    // The object keeps its name while the file disappears, which brings the second opening to the
    // text for a missing file.
    QFile::remove(folder + "/plans/a.vsd");
    {
        WhenModal answer([](QWidget *w) {
            auto *form = static_cast<hxvisio::THxVisioPropForm *>(w);
            EXPECT_EQ(form->PanelText->text(), QStringLiteral("Файл не найден !"));
            EXPECT_FALSE(form->FExample->isVisible());
            form->OKBitBtn->click(); // nothing applied: false
        });
        EXPECT_FALSE(v.ShowEditWindow(false, 10, 10));
    }
}

TEST(HxVisioRoundTrip, TheFileNameSurvivesByteForByte) {
    testing_support::PackageUnderTest package(HXVISIO_FILE);
    ASSERT_TRUE(package.loaded());
    const auto *cls = package.find(QStringLiteral("THxVisio"));
    ASSERT_NE(cls, nullptr);
    // The class is known here only through the loaded package, so the value is set by property
    // name. Equal saves alone would also pass if the name were lost in both, hence the search for
    // the exact text below.
    const auto trip = testing_support::saveLoadSave(
        *cls, [](TControl *c) { c->setProperty("Visio_FileName", "Схемы\\план котельной.vsd"); });
    EXPECT_EQ(trip.first, trip.second);
    EXPECT_NE(trip.first.find("<Visio_FileName>Схемы\\план котельной.vsd</"), std::string::npos) << trip.first;
}

} // namespace
