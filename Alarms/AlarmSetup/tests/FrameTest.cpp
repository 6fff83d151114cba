// The passport frame with the real parameter picker: choosing one passport or two, the
// information window, a disabled frame; and the splash window.
#include "AlarmSetupFixture.h"

#include "CommonUnits/Framepassp.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Veransplashform.h"
#include "Screenshot.h"
#include "Tools/ParamPicker/tests/WindowDriver.h"

#include <QPushButton>

namespace alarmsetup_test {
namespace {

// Drives the passport frame through the real picker library and its windows, and checks the splash
// window alone and during start-up. The fixture writes a project, initializes the picker on it and
// hands the picker to the frame. Tests then click the frame's buttons, answer the picker's dialog
// and read back the labels, the passport and the list of notifications. The start-up test instead
// runs the main form and records what the splash's label paints.
class Frame : public ::testing::Test {
  protected:
    // The project files are written before the picker is initialized with the project's path, and
    // the frame gets the picker only once that has succeeded.
    void SetUp() override {
        writePassports(project);
        writeStations(project);
        ASSERT_TRUE(picker.Loaded()) << picker.LastError;
        ASSERT_TRUE(picker.SPINITIALIZE(0, 0, project.projectFile().c_str()));
        frame.SetPicker(&picker);
        frame.SetChangeNotification([this](QObject *owner) { notified.push_back(owner); }, &owner);
        frame.resize(360, 140);
        frame.show();
    }
    // The information window is a top-level window opened through the picker, so it is closed here
    // even when a test stops early at an ASSERT.
    void TearDown() override { picker.SPCLOSEINFORMATIONWINDOW(); }
    // Chooses the ciphers in the picker's window (none: cancel).
    void choose(std::vector<QString> ciphers) {
        // The answer is registered before the click at the end of this method, so it is already
        // waiting when the dialog appears.
        picker_test::whenShown("PassportSelectDialog", [ciphers](QWidget *w) {
            auto *tree = w->findChild<QTreeWidget *>("tree");
            if (ciphers.empty()) {
                w->findChild<QPushButton *>("btnCancel")->click();
                return;
            }
            // Anything preselected would add to the count of chosen passports. A cipher missing
            // from the tree is skipped silently, so fewer items are then selected.
            tree->clearSelection();
            for (const QString &c : ciphers)
                if (QTreeWidgetItem *i = picker_test::itemOf(tree, c))
                    i->setSelected(true);
            w->findChild<QPushButton *>("btnOk")->click();
        });
        frame.BtnParamPicker->click();
    }

    testing_support::TempProject project;
    TParamPicker picker;
    // Declared after the picker, so it is destroyed first and its pointer to the picker stays
    // valid throughout its life.
    TPasspFrame frame;
    QObject owner;
    // One entry per notification, so the size is the number of calls and the entry is the owner
    // passed back.
    std::vector<QObject *> notified;
};

TEST_F(Frame, OnePassportChosenChangesItTwoOrNoneDoNot) {
    frame.SetPassport({0, 1, 1, 10}); // a group shown: no notification
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(frame.LblPasspCipher->text().toStdString(), "T_W");
    EXPECT_EQ(frame.LblPasspType->text().toStdString(), "Расчётные параметры");
    EXPECT_EQ(frame.LblPasspId->text().toStdString(), "10");
    EXPECT_EQ(frame.LblPasspName->text().toStdString(), "Температура воды");

    // A single choice takes the passport from 10 to 11 and notifies once.
    choose({"PUMP"});
    EXPECT_EQ(frame.Passport().PasspID, 11);
    EXPECT_EQ(frame.PassportState().ValueType, 2);
    EXPECT_EQ(frame.LblPasspName->text().toStdString(), "Насос");
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], &owner);

    // Two passports, then a cancel: both leave passport 11 and the count at 1.
    choose({"PUMP", "valve"});
    choose({});
    EXPECT_EQ(frame.Passport().PasspID, 11);
    EXPECT_EQ(notified.size(), 1u);

    // A passport the picker does not know: empty labels, the head kept.
    frame.SetPassportNotify({0, 9, 9, 999});
    EXPECT_EQ(notified.size(), 2u);
    EXPECT_EQ(frame.Passport().PasspID, 999);
    EXPECT_TRUE(frame.LblPasspCipher->text().isEmpty() && frame.LblPasspName->text().isEmpty());
}

TEST_F(Frame, InformationWindowBesideTheButtonAndADisabledFrame) {
    frame.SetPassport({0, 1, 1, 10});
    frame.BtnPasspInfo->click();
    QWidget *info = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "PassportInfoWindow" && w->isVisible())
            info = w;
    ASSERT_TRUE(info);
    // The window's corner lies 5 pixels right of and below the button's, in screen coordinates: a
    // button at (100, 60) gives (105, 65).
    EXPECT_EQ(info->frameGeometry().topLeft(), frame.BtnPasspInfo->mapToGlobal(QPoint(0, 0)) + QPoint(5, 5));
    // Closed now, or the search for visible windows at the end would find this one.
    picker.SPCLOSEINFORMATIONWINDOW();

    frame.Enable(false);
    EXPECT_FALSE(frame.BtnParamPicker->isEnabled());
    EXPECT_FALSE(frame.BtnPasspInfo->isEnabled());
    // The caption is greyed through the palette: its Active text colour must equal the Disabled
    // one.
    EXPECT_EQ(frame.GrpBoxPassp->palette().color(QPalette::Active, QPalette::WindowText),
              frame.GrpBoxPassp->palette().color(QPalette::Disabled, QPalette::WindowText));
    frame.BtnPasspInfo->click();
    frame.BtnParamPicker->click(); // a disabled button does nothing: no window opens
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() &&
                     (w->objectName() == "PassportInfoWindow" || w->objectName() == "PassportSelectDialog"));
    frame.Enable(true);
    EXPECT_TRUE(frame.BtnParamPicker->isEnabled());
}

TEST(Splash, TheAlarmConfiguratorsRow) {
    QWidget main;
    main.show();
    // Allocated with new because WA_DeleteOnClose makes Qt delete it after closing; it must not be
    // touched after close().
    auto *splash = new TfrmVeranSplash(kSplashAlarmSetup);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->SetMainForm(&main);
    splash->show();
    EXPECT_EQ(splash->windowTitle().toStdString(), "ВЕРАН - Настройка алармов");
    EXPECT_EQ(splash->size(), QSize(500, 382));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash->NameLabel->text().toStdString(), "Настройка алармов");
    EXPECT_EQ(splash->VeranLabel->text().toStdString(), "SCADA-система \"ВЕРАН\"");
    EXPECT_EQ(splash->LblProgress->text().toStdString(), "Инициализация...");
    EXPECT_EQ(splash->NameLabel->font().pointSize(), 29);
    EXPECT_EQ(splash->LblProgress->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    splash->SetProgress(QString::fromUtf8("Загрузка алармов..."));
    EXPECT_EQ(splash->LblProgress->text().toStdString(), "Загрузка алармов...");
    EXPECT_FALSE(testing_support::grabToPng(splash, "AlarmSetup_splash").empty());
    // Closing the splash closes the main form.
    splash->close();
    EXPECT_FALSE(main.isVisible());
}

// The start-up writes its steps into the splash, which is gone afterwards.
class Progress : public QObject {
  public:
    std::vector<std::string> texts;
    // Records a text only when the label is painted, so one replaced before any paint is not seen.
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint) {
            const std::string t = static_cast<QLabel *>(o)->text().toStdString();
            // Repaints of an unchanged text are dropped: A, A, B gives A, B, while A, B, A keeps
            // all three.
            if (texts.empty() || texts.back() != t)
                texts.push_back(t);
        }
        // False lets the event through, so the label still paints itself.
        return false;
    }
};

TEST_F(FormTest, StartUpStepsAppearInTheSplash) {
    auto *splash = new TfrmVeranSplash(kSplashAlarmSetup);
    splash->show();
    Progress progress;
    // Installed before the form is created, so that the first step is caught too.
    splash->LblProgress->installEventFilter(&progress);
    // Becomes null when the splash is destroyed, which lets the test check its end without
    // touching a dangling pointer.
    QPointer<TfrmVeranSplash> alive(splash);
    Projwork::Reset();
    form = std::make_unique<TAlarmSetupMainForm>(QStringList{QString::fromStdString(project.projectFile())}, splash,
                                                 std::make_unique<StubLibraries>(libs));
    QElapsedTimer t;
    t.start();
    // The 20-second limit turns a start-up that never finishes into failed checks instead of a
    // hang.
    while (!form->Started && t.elapsed() < 20000)
        processEvents();
    processEvents(20);
    // The whole sequence must match in order: seven steps, then the empty text painted last.
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"Инициализация подсистемы аутентификации...",
                                                        "Инициализация подсистемы регистрации событий...",
                                                        "Инициализация списка станций...", "Инициализация паспортов...",
                                                        "Инициализация дерева паспортов...", "Загрузка алармов...",
                                                        "Инициализация дерева алармов...", ""}));
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(form->isVisible());
}

} // namespace
} // namespace alarmsetup_test
