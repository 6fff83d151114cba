// The Modus viewer object: registration (also with a viewer control that cannot be made), the file
// reference resolved against the project, the missing-file report while a mimic loads and after,
// the stored list by the bars' state, the zoom menu, the property form and the round trip.
#include "HxModusProp.h"
#include "HxModusUnit.h"
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "TestEnv.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

using testing_support::FakeHost;
using testing_support::LogCapture;
using testing_support::WhenModal;

namespace {

// Takes whatever class it is offered, so registration in the fixture depends only on the host and
// the viewer control.
bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

// Creates the folders on the way and then a three-byte file, enough for a check that looks only
// for an existing regular file. ASSERT_TRUE returns from this helper alone, so after a failed open
// the calling test still runs on.
void touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SDE");
}

// Gives each test a registered Modus class, a fake host whose project file lies in a temporary
// folder, and a visible mimic to put viewers on. The loading flag decides where a missing file is
// reported: true collects it in loadErrors, false leaves it to the error box.
class ModusFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs with relative names
        // resolved against a folder that was not made.
        ASSERT_TRUE(project.isValid());
        folder = project.path();
        const QString file = folder + "/Проект.jvp";
        // The name is captured by value because file is a local, while the handler is called long
        // after SetUp has returned. The project file itself is never created; only its folder
        // matters for resolving names.
        host.handle<void(QString &)>("GetProjectFileName", [file](QString &f) { f = file; });
        // Captures this, so a test can flip loading between two calls and the next report follows
        // it. The answer false says that no mimic is loading, which sends the message to the error
        // box.
        host.handle<bool(QWidget *, const QString &)>("AddMnemoLoadError", [this](QWidget *, const QString &t) {
            if (loading)
                loadErrors << t;
            return loading;
        });
        ASSERT_TRUE(hxmodus::RegisterHxModusClass(&acceptAll, &host));
        mimic.resize(400, 300);
        mimic.show();
    }
    // Runs before the fixture's members are destroyed, so the registration lets go of the host
    // while that object still exists.
    void TearDown() override { hxmodus::ReleaseHost(); }

    QTemporaryDir project;
    QString folder;
    FakeHost host;
    // Parent of the viewers. The tests create those as locals, which are destroyed first and leave
    // their parent by themselves, so the mimic never deletes an object on the stack.
    QWidget mimic;
    bool loading = false;
    QStringList loadErrors;
};

// Checks the built package from outside, then the registration function directly with a control
// that cannot be made.
TEST(HxModusPackage, RegistersItsClassAndNeedsFourServices) {
    testing_support::PackageUnderTest package(HXMODUS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 1u);
    const auto &c = package.classes().front();
    EXPECT_EQ(c.id, TGUID::parse("{0E6680F6-E1FC-4C07-9FA4-7A63D239E2F4}"));
    EXPECT_STREQ(c.meta->className(), "THxModus");
    EXPECT_EQ(c.name, QStringLiteral("Modus Viewer"));
    EXPECT_EQ(c.comments, QStringLiteral("Просмотрщик файлов формата Modus"));
    EXPECT_EQ(c.palettePage, QStringLiteral("Дополнительные"));
    EXPECT_TRUE(c.hasIcon);
    // The null id refuses nothing and must register; each other row withholds one service, and the
    // lack of that one alone must make registration fail.
    for (const auto &[refused, result] : std::vector<std::pair<TGUID, bool>>{{TGUID(), true},
                                                                             {IJVOpenDialog::IID, false},
                                                                             {IJVProjectInfo::IID, false},
                                                                             {IJVMnemoLoadErrors::IID, false},
                                                                             {IJVTransparency::IID, false}}) {
        FakeHost host;
        if (!refused.isNull())
            host.refuse(refused);
        EXPECT_EQ(package.registerWithHost(&host), result) << refused.toString().toStdString();
    }
    // A viewer control that cannot be made: the warning box and nothing registered.
    const auto probe = hxmodus::ProbeControl;
    // The probe is a replaceable global, which lets the failure be forced here. The text of the
    // exception must reappear in brackets in the warning.
    hxmodus::ProbeControl = [] { throw std::runtime_error("Класс не зарегистрирован"); };
    LogCapture log;
    int registered = 0;
    // A static can be used in the lambda without a capture, and only a lambda without captures
    // converts to a plain function pointer such as acceptAll.
    static int *counter = &registered;
    EXPECT_FALSE(hxmodus::RegisterHxModusClass(
        [](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
            ++*counter;
            return true;
        },
        nullptr));
    // Put back before the results are checked, as the tests that follow register through the same
    // global.
    hxmodus::ProbeControl = probe;
    EXPECT_EQ(registered, 0);
    EXPECT_TRUE(log.contains("HxModus.bpl: Предупреждение!: Не найден Modus Viewer\n\r(Класс не зарегистрирован)\n\r"
                             "Данный объект визуализации будет недоступен"));
}

// Each case is set twice, first as if a mimic were loading and, when the file is missing, again
// outside a load.
TEST_F(ModusFixture, TheFileNameIsResolvedAgainstTheProjectFile) {
    touch(folder + "/scheme.sde");
    touch(folder + "/sub/a.sde");
    touch(folder + "/abs/x.sde");
    struct Case {
        QString name;
        QString shown; // the control's FileName; "missing" for a reported file
        QString reported;
    };
    // Backslashes become slashes before the name is joined to the folder, so "sub\a.sde" gives
    // folder/sub/a.sde, and "./sub/../sub/a.sde" is reduced to the same path. The drive and
    // network forms are reported without the project folder in front, unlike "gone.sde".
    const std::vector<Case> cases = {
        {"", "", ""},
        {"scheme.sde", folder + "/scheme.sde", ""},
        {"sub\\a.sde", folder + "/sub/a.sde", ""},
        {"./sub/../sub/a.sde", folder + "/sub/a.sde", ""},
        {folder + "/abs/x.sde", folder + "/abs/x.sde", ""},
        {"D:\\x.sde", "missing", "D:/x.sde"},
        {"\\\\server\\share\\x.sde", "missing", "//server/share/x.sde"},
        {"gone.sde", "missing", folder + "/gone.sde"},
    };
    for (const Case &c : cases) {
        THxModus m(&mimic);
        // A marker for the control's file name: a missing file must leave it alone, while the
        // empty name must replace it with an empty one.
        m.FileName = "before";
        loading = true;
        loadErrors.clear();
        platform::clearMessageAnswers();
        // Taken as a base, since only the difference across the setter call counts.
        const int boxes = platform::messageBoxesAsked();
        m.SetSDE_FileName(c.name);
        EXPECT_EQ(m.GetSDE_FileName(), c.name); // stored as given
        if (c.shown == "missing") {
            EXPECT_EQ(m.FileName, QStringLiteral("before")) << c.name.toStdString();
            // Fatal on purpose: the next line reads element 0, which an empty list does not have.
            ASSERT_EQ(loadErrors.size(), 1) << c.name.toStdString();
            EXPECT_EQ(loadErrors[0], "Объект 'Modus' - Файл '" + c.reported + "' не найден");
            EXPECT_EQ(m.Hint(), "Файл '" + c.reported + "' не найден");
            EXPECT_EQ(m.toolTip(), m.Hint());
            EXPECT_EQ(platform::messageBoxesAsked(), boxes); // no box while the mimic loads
            // Outside a load: the error box.
            loading = false;
            LogCapture log;
            // The same name again must still be reported, so the setter may not return early on an
            // unchanged value.
            m.SetSDE_FileName(c.name);
            EXPECT_TRUE(log.contains(("'Modus' - Ошибка !: Файл '" + c.reported + "' не найден").toStdString()));
        } else {
            EXPECT_EQ(m.FileName, c.shown) << c.name.toStdString();
            EXPECT_TRUE(loadErrors.isEmpty());
            // A name that resolves, or an empty one, leaves no hint.
            EXPECT_TRUE(m.Hint().isEmpty());
        }
    }
}

// Ties the stored list to the reset before a restore: a bar that is off is not listed, so loading
// cannot switch it off.
TEST_F(ModusFixture, StoredListFollowsTheBarsAndRestoreStartsWithThemOff) {
    THxModus m(&mimic);
    // Asks the object for a new list on each call, so the result shows the bars' state at that
    // moment.
    auto names = [&] {
        TMOPropList list;
        m.GetStoredMOPropList(list);
        QStringList n;
        for (int i = 0; i < list.Count(); ++i)
            n << list.GetItem(i)->Name;
        return n;
    };
    EXPECT_EQ(names(), QStringList{"SDE_FileName"});
    m.SetSDE_StatusVisible(true);
    m.SetSDE_ToolbarVisible(true);
    EXPECT_EQ(names(), (QStringList{"SDE_StatusVisible", "SDE_ToolbarVisible", "SDE_FileName"}));
    // Without this reset, a bar switched on earlier would stay on after restoring a mimic that
    // stores nothing for it.
    m.BeforeRestoreProperties();
    EXPECT_FALSE(m.GetSDE_StatusVisible());
    EXPECT_FALSE(m.GetSDE_ToolbarVisible());
    // Set to true first, so that the false below proves that SetAdjustMode changed it.
    m.Property38 = true;
    m.SetAdjustMode();
    EXPECT_FALSE(m.Property38);
    EXPECT_EQ(m.AxBorderStyle, 0);
    EXPECT_EQ(m.size(), QSize(200, 200));
}

TEST_F(ModusFixture, ZoomMenuSetsTheScale) {
    THxModus m(&mimic);
    const QList<QAction *> items = m.PopupMenu()->actions();
    ASSERT_EQ(items.size(), 18);
    struct Case {
        int index;
        const char *caption;
        // The marker lies outside the scales in the table, which run from -8 to 7.
        int scale; // 99: unchanged
    };
    // For the percent items the scale is the index less 10: item 2 gives -8, item 10 gives 0 and
    // item 17 gives 7. Item 0 and the separator at 1 leave the scale as it was.
    const std::vector<Case> cases = {{2, "6 %", -8},  {10, "100 %", 0}, {17, "1100 %", 7},
                                     {1, "-", 99},    {13, "280 %", 3}, {0, "По размеру окна", 99}};
    for (const Case &c : cases) {
        // No item sets 42, so an untouched scale can be told from one that was set, even to 0.
        m.Scale = 42;
        EXPECT_EQ(items[c.index]->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(items[c.index]->data().toInt(), c.index);
        items[c.index]->trigger();
        EXPECT_EQ(m.Scale, c.scale == 99 ? 42 : c.scale) << c.caption;
    }
}

TEST_F(ModusFixture, PropertyFormProposesNamesAndReportsApplied) {
    touch(folder + "/sub/a.sde");
    // A second folder outside the project, for the case where the form must propose the full name.
    QTemporaryDir elsewhere;
    touch(elsewhere.path() + "/b.sde");
    QString chosen;
    // Stands in for the file dialog. It holds chosen by reference, so each click returns what the
    // test has just put there; an empty name counts as a cancelled dialog.
    host.handle<bool(QString &, const QString &, const QString &, const QString &)>(
        "SelectFile", [&chosen](QString &name, const QString &, const QString &, const QString &) {
            name = chosen;
            return !chosen.isEmpty();
        });
    THxModus m(&mimic);
    // A new object: caption, "Файл не выбран", Apply at once.
    {
        hxmodus::THxModusPropForm form;
        form.InitForm(10, 10, true, &m);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Новый Modus Viewer"));
        EXPECT_EQ(form.PanelText->text(), QStringLiteral("Файл не выбран"));
        EXPECT_TRUE(form.ApplyBitBtn->isEnabled());
        // Lies below the project folder, so the edit shows "sub/a.sde" while the preview gets the
        // full path.
        chosen = folder + "/sub/a.sde";
        form.ChooseButton->click();
        EXPECT_EQ(form.FileEdit->text(), QStringLiteral("sub/a.sde"));
        EXPECT_TRUE(form.PanelText->text().isEmpty());
        EXPECT_EQ(form.FExample->FileName, folder + "/sub/a.sde");
        chosen = elsewhere.path() + "/b.sde";
        form.ChooseButton->click();
        EXPECT_EQ(form.FileEdit->text(), elsewhere.path() + "/b.sde");
        ASSERT_EQ(host.callsOf("SelectFile").size(), 2u);
        // Arguments 1 and 2 are the filter and the title; the fake host records strings with
        // quotes around them.
        EXPECT_EQ(host.callsOf("SelectFile")[0].args.mid(1, 2),
                  (QStringList{"\"Modus (*.sde)|*.sde\"", "\"Выберите файл формата Modus\""}));
    }
    // Apply, then Cancel: true; the object has the file and the bars.
    {
        // Must be set up before ShowEditWindow, which does not return until the form is closed;
        // the lambda works the form in the meantime.
        WhenModal answer([](QWidget *w) {
            auto *form = static_cast<hxmodus::THxModusPropForm *>(w);
            EXPECT_EQ(form->windowTitle(), QStringLiteral(" Свойства Modus Viewer"));
            EXPECT_FALSE(form->ApplyBitBtn->isEnabled());
            // The typed backslash is stored in the object unchanged, while its control receives
            // the path with slashes, as checked after the form closes.
            form->FileEdit->setText(QStringLiteral("sub\\a.sde"));
            form->StatusVisibleCheckBox->click();
            // The check box acts on the preview at once; the object itself gets the bar only with
            // Apply.
            EXPECT_TRUE(form->FExample->GetSDE_StatusVisible());
            testing_support::grabToPng(form, "HxModus_form");
            form->ApplyBitBtn->click();
            // The applied caption differs from the earlier one only by the missing leading space.
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства Modus Viewer"));
            form->CancelBitBtn->click();
        });
        EXPECT_TRUE(m.ShowEditWindow(false, 20, 20));
    }
    EXPECT_EQ(m.GetSDE_FileName(), QStringLiteral("sub\\a.sde"));
    EXPECT_EQ(m.FileName, folder + "/sub/a.sde");
    EXPECT_TRUE(m.GetSDE_StatusVisible());
    EXPECT_FALSE(m.GetSDE_ToolbarVisible());
    // The file has gone: "Файл не найден !"; Cancel without Apply: false.
    QFile::remove(folder + "/sub/a.sde");
    {
        WhenModal answer([](QWidget *w) {
            auto *form = static_cast<hxmodus::THxModusPropForm *>(w);
            EXPECT_EQ(form->PanelText->text(), QStringLiteral("Файл не найден !"));
            // The hidden preview is recognised by its zero width.
            EXPECT_EQ(form->FExample->width(), 0);
            form->CancelBitBtn->click();
        });
        EXPECT_FALSE(m.ShowEditWindow(false, 20, 20));
    }
}

TEST(HxModusRoundTrip, BothBarStatesSurviveByteForByte) {
    testing_support::PackageUnderTest package(HXMODUS_FILE);
    ASSERT_TRUE(package.loaded());
    const auto *cls = package.find(QStringLiteral("THxModus"));
    ASSERT_NE(cls, nullptr);
    for (bool bars : {true, false}) {
        // Properties are set by name, as the loader has no typed access here. Qt reports no error
        // for an unknown name, so the checks on the saved text matter as well as the comparison.
        const auto trip = testing_support::saveLoadSave(*cls, [bars](TControl *c) {
            c->setProperty("SDE_FileName", "Схемы\\котельная.sde");
            c->setProperty("SDE_StatusVisible", bars);
            c->setProperty("SDE_ToolbarVisible", bars);
        });
        EXPECT_EQ(trip.first, trip.second);
        // The backslash must reach the file as typed; resolving a name may not rewrite the stored
        // one.
        EXPECT_NE(trip.first.find("<SDE_FileName>Схемы\\котельная.sde</"), std::string::npos) << trip.first;
        // The element appears only for a bar that is on, in line with the stored list.
        EXPECT_EQ(trip.first.find("SDE_StatusVisible") != std::string::npos, bars) << trip.first;
    }
}

TEST_F(ModusFixture, Screenshot) {
    touch(folder + "/scheme.sde");
    THxModus m(&mimic);
    m.SetSDE_FileName("scheme.sde");
    // Needed because a child created after its parent was shown stays hidden until it is shown
    // itself.
    m.show();
    EXPECT_FALSE(testing_support::grabToPng(&m, "HxModus_object").empty());
}

} // namespace
