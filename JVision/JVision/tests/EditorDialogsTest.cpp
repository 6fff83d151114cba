// The HMI's dialogs on the fixture project with the real libraries: options, alarm colours,
// project information, print (to PDF, pages read back with pdftoppm), mimic selection, mimic and
// branch properties with the tree's add and properties commands.
#include "WorkModeTest.h"

#include "AlarmColorsForm.h"
#include "JVSettings.h"
#include "MnemoEditor.h"
#include "MnemoPrintForm.h"
#include "MnemoPropForm.h"
#include "OptionsForm.h"
#include "ProjectInfoForm.h"
#include "ProjectOptions.h"
#include "Screenshot.h"
#include "SelectMnemoDialog.h"
#include "SelectPasspFrame.h"

#include "Platform/MessageBox.h"
#include "Platform/Picture/Picture.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <iostream>

using namespace wmtest;

namespace {

// Runs f on the next modal dialog of type D once it is up.
template <class D> void onNextModal(std::function<void(D *)> f) {
    // Queued before the dialog is opened and run by the dialog's own event loop, since the call
    // that shows it does not return until it is closed.
    QTimer::singleShot(0, [f] {
        D *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d) {
            // A modal window of another type does not count either; the wait goes on until a D is
            // the active one, so each hook must be followed by a call that opens a D.
            onNextModal<D>(f);
            return;
        }
        f(d);
    });
}

QString projectFile(const WorkProject &w) {
    return QString::fromStdString(w.project.path("Project.vpr"));
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counting wrappers of the group calls the options dialog makes.
AcqSrvClnt::TSetGroupPollingPeriod realSetPeriod = nullptr;
// Reset by the options test before use; it counts calls for whatever group, so a test can tell how
// many groups were given a period.
int periodCalls = 0;
int32_t countingSetPeriod(AcqSrvClnt::TWindow w, int32_t g, int32_t p) {
    ++periodCalls;
    // The call is passed on, so the server still gets the new period and the groups behave as
    // usual.
    return realSetPeriod(w, g, p);
}

void spinTo(QSpinBox *s, int v) {
    // Selecting everything first makes the typed digits replace the old value. Keys go through the
    // box's validation as a user's would, and Tab ends the edit, so an unfinished or refused entry
    // is settled before the next check.
    s->selectAll();
    QTest::keyClicks(s, QString::number(v));
    QTest::keyClick(s, Qt::Key_Tab);
}

} // namespace

// The options dialog is opened several times in a row on one project, and each pass starts from
// what the one before stored, such as the page shown last, the period and the time-out. The order
// of the passes therefore matters.
TEST(EditorDialogs, OptionsProgramAndProjectSettings) {
    WorkProject w;
    w.addMimic({guidOf(1), "Котёл", {{guidOf(101), "c", "$00$01$01$0001", 0}}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    ProjectTreeForm()->TryShowMnemo(w.mimic(1)->ID);
    // The polling group is created some time after the mimic is shown. It must exist before the
    // counts are taken, or a new period would have one group fewer to go to.
    ASSERT_TRUE(waitFor([&] { return w.mimic(1)->NormalGroup >= 0; }));
    // The settings are shared by the whole process, so a copy is kept to put back at the end.
    const TJVSettings savedSettings = JVSettings();
    // The library entry is a replaceable function pointer. The real one is saved first, because
    // the counting wrapper calls through it.
    realSetPeriod = AcqSrvClntDLL::SETPERIODOPROS;
    AcqSrvClntDLL::SETPERIODOPROS = countingSetPeriod;
    periodCalls = 0;
    const QString file = projectFile(w);
    const int period = ProjectOptions().PollingPeriod;

    // A program setting only: no project file write, no group call.
    const QByteArray before = bytesOf(file);
    onNextModal<TOptionsForm>([](TOptionsForm *d) {
        EXPECT_EQ(d->PageControl->currentWidget()->objectName(), QStringLiteral("ProjectTabSheet"));
        EXPECT_EQ(d->PasspFrame->Kind, 0);
        // No translucent windows here: the switch is off and disabled.
        EXPECT_FALSE(d->AlphaBlendCheckBox->isChecked());
        EXPECT_FALSE(d->AlphaBlendCheckBox->isEnabled());
        EXPECT_FALSE(d->ApplyButton->isEnabled());
        d->PageControl->setCurrentIndex(0);
        // The magnifier step belongs to the program settings: it enables Apply but leaves
        // ProjectChanged false, and so the project file must stay byte for byte the same.
        spinTo(d->MagnifierStepEdit, 30);
        EXPECT_TRUE(d->ApplyButton->isEnabled());
        EXPECT_FALSE(d->ProjectChanged);
        std::cout << "screenshot: " << testing_support::grabToPng(d, "JVision_options") << std::endl;
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowOptionsDialog());
    EXPECT_EQ(JVSettings().MagnifierStep, 30);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(periodCalls, 0);

    // The page shown last comes back; the heights are stored in order; the same period makes no
    // group call; Apply then Cancel answers true. A time-out of 0 cannot be entered.
    onNextModal<TOptionsForm>([period](TOptionsForm *d) {
        EXPECT_EQ(d->PageControl->currentIndex(), 0);
        d->PageControl->setCurrentIndex(1);
        d->FixedHeightsCheckBox->setChecked(true);
        // The heights are typed the wrong way round, 500 then 100. They are read back below as
        // minimum 100 and maximum 500.
        spinTo(d->Height1Edit, 500);
        spinTo(d->Height2Edit, 100);
        // Typing the value already in force must not count as a new period, so periodCalls is
        // still 0 after Apply.
        spinTo(d->PollingPeriodEdit, period);
        // Zero is tried by keyboard and then by setValue, since the two take different paths; the
        // box's lower limit of 1 holds for both.
        spinTo(d->ControlTimeOutEdit, 0);
        EXPECT_GE(d->ControlTimeOutEdit->value(), 1);
        d->ControlTimeOutEdit->setValue(0);
        EXPECT_EQ(d->ControlTimeOutEdit->value(), 1);
        EXPECT_TRUE(d->ProjectChanged);
        // Apply stores the values at once. The Cancel after it cannot take them back, so the
        // dialog still answers true.
        QTest::mouseClick(d->ApplyButton, Qt::LeftButton);
        EXPECT_FALSE(d->ApplyButton->isEnabled());
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowOptionsDialog());
    TProjectOptions read;
    // The options are read from the file into a separate object, which shows that Apply wrote to
    // disk and did not only change the values in memory.
    ReadProjectOptions(file, read);
    EXPECT_EQ(read.MinBottomDockSiteHeight, 100);
    EXPECT_EQ(read.MaxBottomDockSiteHeight, 500);
    EXPECT_TRUE(read.FixedBottomDockSiteHeight);
    EXPECT_EQ(read.ControlTimeOut, 1);
    EXPECT_EQ(periodCalls, 0);

    // A new period goes to the group; a time-out of 0 read from the file stays as read; a cancel
    // without apply answers false.
    ProjectOptions().ControlTimeOut = 0;
    onNextModal<TOptionsForm>([period](TOptionsForm *d) {
        // The box cannot show 0 and displays 1 instead. Because the user does not touch it, OK
        // must not write that 1 over the stored 0.
        EXPECT_EQ(d->ControlTimeOutEdit->value(), 1);
        spinTo(d->PollingPeriodEdit, period + 100);
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowOptionsDialog());
    EXPECT_EQ(ProjectOptions().PollingPeriod, period + 100);
    EXPECT_EQ(ProjectOptions().ControlTimeOut, 0);
    // The mimic's normal group and the host's own group.
    EXPECT_EQ(periodCalls, 2);
    // Nothing is applied before this Cancel, in contrast with the earlier pass, so the answer is
    // false.
    onNextModal<TOptionsForm>([](TOptionsForm *d) { QTest::mouseClick(d->CancelButton, Qt::LeftButton); });
    EXPECT_FALSE(ShowOptionsDialog());
    // The real entry goes back before the mode is switched, so later group calls no longer pass
    // through the counter.
    AcqSrvClntDLL::SETPERIODOPROS = realSetPeriod;

    // In set-up mode the designer of the current mimic takes the grid at once.
    w.form->AdjustModeActionExecute();
    // The editor is there only once set-up mode is on, and the grid checks below need its
    // designer.
    ASSERT_TRUE(jv::Program().AdjustMode);
    ASSERT_TRUE(MnemoEditor());
    onNextModal<TOptionsForm>([](TOptionsForm *d) {
        d->SnapToGridCheckBox->setChecked(true);
        d->GridXEdit->setValue(16);
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowOptionsDialog());
    EXPECT_TRUE(MnemoEditor()->Designer.SnapToGrid);
    EXPECT_EQ(MnemoEditor()->Designer.GridSizeX, 16);
    // The user's settings as they were, for the tests that follow.
    JVSettings() = savedSettings;
    // The designer holds its own copy of the grid settings, so it has to be synchronised after the
    // saved settings are put back.
    MnemoEditor()->Sync();
}

// The dialog works on its own colours and writes to the project options only on OK. Two unusual
// colours are set first so that an unwanted write of the defaults would be noticed.
TEST(EditorDialogs, AlarmColours) {
    TProjectOptions &o = ProjectOptions();
    // The options are global, so they are copied here and restored at the end.
    const TProjectOptions saved = o;
    o.AMAColor = 0x112233;
    o.NormalColor = 0x445566;
    // Restoring the defaults and cancelling stores nothing.
    onNextModal<TStdAlarmColorsAdjustForm>([](TStdAlarmColorsAdjustForm *d) {
        EXPECT_EQ(d->PanelColor(0), TColor(0x112233));
        QTest::mouseClick(d->DefaultsButton, Qt::LeftButton);
        // A second press must give the same defaults again.
        d->DefaultsButton->click();
        // Colours are stored with red in the low byte, so 0x0000FF on the first panel is red.
        EXPECT_EQ(d->PanelColor(0), TColor(0x0000FF));
        EXPECT_EQ(d->PanelColor(4), TColor(0xFFFFFF));
        std::cout << "screenshot: " << testing_support::grabToPng(d, "JVision_alarm_colours") << std::endl;
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(AdjustAlarmColors());
    EXPECT_EQ(o.AMAColor, TColor(0x112233));
    EXPECT_EQ(o.NormalColor, TColor(0x445566));
    // The same with ОК stores the five in their order.
    onNextModal<TStdAlarmColorsAdjustForm>([](TStdAlarmColorsAdjustForm *d) {
        d->RestoreDefaults();
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(AdjustAlarmColors());
    const auto d = DefaultAlarmColors();
    // The array lists the fields in the order of the panels; two colours swapped while storing
    // would fail here even though all five values are present.
    EXPECT_EQ((std::array<TColor, 5>{o.AMAColor, o.PMAColor, o.NormalColor, o.PMIColor, o.AMIColor}), d);
    o = saved;
}

namespace {
// Stands in for the server's group statistics with fixed figures, so the rows can be compared as
// exact text: a cycle of 1234, 7 parameters and 2 errors.
int32_t fakeInfo(AcqSrvClnt::TWindow, int32_t, int32_t *cycle, int32_t *count, int32_t *errors) {
    *cycle = 1234;
    *count = 7;
    *errors = 2;
    return 0;
}
} // namespace

TEST(EditorDialogs, ProjectInformation) {
    // The time is split into whole seconds and the rest: 1234 gives 1 and 234. The seconds are
    // written even when they are 0, as with 999.
    EXPECT_EQ(PollCycleText(1234), QStringLiteral("1 сек 234 мсек"));
    EXPECT_EQ(PollCycleText(999), QStringLiteral("0 сек 999 мсек"));
    WorkProject w;
    w.addMimic({guidOf(1), "Котёл", {{guidOf(101), "c", "$00$01$01$0001", 0}}, "<Comments>к1</Comments>", {}});
    // This mimic is both a pop-up and an engineering one, so it adds one to each of those rows
    // while the total stays 2.
    w.addMimic({guidOf(2), "Всплывающая", {}, "<PopUp>True</PopUp><Engineering>True</Engineering>", {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    // Only the first mimic is shown, so one is counted as loaded, and the pop-up, which is never
    // opened, leaves the loaded pop-ups at 0.
    ProjectTreeForm()->TryShowMnemo(w.mimic(1)->ID);
    ASSERT_EQ(CurrentMnemo(), w.mimic(1));
    w.mimic(1)->Comments = "к1";
    // Without a group the statistics rows would not be filled; a group that is missing is listed
    // as "не создана", as the last expected row shows.
    ASSERT_TRUE(waitFor([&] { return w.mimic(1)->NormalGroup >= 0; }));
    const auto realInfo = AcqSrvClntDLL::GETINFOOPROS;
    // Replaced only after the group is up, and put back after the form of the inner block is gone,
    // so that form sees the fixed figures throughout.
    AcqSrvClntDLL::GETINFOOPROS = fakeInfo;
    {
        TProjectInfoForm form;
        const std::vector<std::pair<QString, QString>> rows = {
            {"Наименование проекта", jv::Program().ProjectName},
            {"Файл проекта", jv::Program().ProjectFile},
            {"Текущий пользователь", jv::Program().DisplayedUserName},
            {"", ""},
            {"Всего мнемосхем", "2"},
            {"   всплывающих", "1"},
            {"   инженерных", "1"},
            {"Загружено мнемосхем", "1"},
            {"   всплывающих", "0"},
            {"   невыгружаемых", "0"},
            {"", ""},
            {"Текущая мнемосхема", "Котёл (к1)"},
            {"   объектов на мнемосхеме", "1"},
            {"   Группа опроса (" + QString::number(ProjectOptions().PollingPeriod) + " мсек)", ""},
            {"      параметров", "7"},
            {"      длина цикла опроса", "1 сек 234 мсек"},
            {"      ошибок", "2"},
            {"   Группа опроса (20 мсек)", "не создана"},
        };
        // The table above gives 18 of the 21 rows; the last three are covered by this count alone.
        // It is an assertion that stops the test, since the loop below reads rows by index.
        ASSERT_EQ(form.InfoList->rowCount(), 21);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(form.Caption(int(i)), rows[i].first) << i;
            EXPECT_EQ(form.Value(int(i)), rows[i].second) << i;
        }
        form.show();
        std::cout << "screenshot: " << testing_support::grabToPng(&form, "JVision_project_info") << std::endl;
    }
    AcqSrvClntDLL::GETINFOOPROS = realInfo;
    // Without a current mimic the list ends after the second empty row.
    SetCurrentMnemo(nullptr);
    // A new form is built after the current mimic is cleared. What remains is the first 11 rows of
    // the table above: the project part, the mimic counts and the two empty rows.
    TProjectInfoForm form;
    EXPECT_EQ(form.InfoList->rowCount(), 11);
    // A refresh has to rebuild the list in place; if it appended, the count would grow beyond 11.
    form.RefreshStatistics();
    EXPECT_EQ(form.InfoList->rowCount(), 11);
    // The mimic is made current again before the project is taken down.
    SetCurrentMnemo(w.mimic(1));
}

namespace {

// The bounding box of the dark pixels of a page image.
QRect darkBox(const QImage &page) {
    // The box starts as a null rectangle, and uniting it with the first dark pixel gives that
    // pixel alone. A page without dark pixels therefore returns a null rectangle.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage printedPage(const QString &pdf, const QString &dir) {
    // At 50 dots per inch an A4 page is about 413 pixels wide, small enough to scan pixel by
    // pixel. With -singlefile the name is page.png without a page number, so a later call replaces
    // the picture of an earlier one.
    QProcess p;
    p.start("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, dir + "/page"});
    // A tool that is missing, fails or takes over a minute gives a null image, which the caller
    // checks before measuring.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(dir + "/page.png");
}

struct PrintCase {
    // In millimetres, used for all four sides.
    int margin;
    QString name;
};

} // namespace

// A black mimic is printed to PDF, the page is turned back into a picture, and the black area is
// measured. This tests the result on paper and not only the numbers in the form.
TEST(EditorDialogs, PrintToPdf) {
    // Values kept from an earlier run are removed, so the form starts from its defaults and the
    // results do not depend on what ran before.
    platform::RegistryKey key("Software\\Zolvar\\JVision\\PrintWindow");
    for (const char *v : {"Top", "Bottom", "Left", "Right", "Visible"})
        key.remove(v);
    QTemporaryDir dir;
    TMnemo mimic(TGUID{});
    mimic.resize(400, 100);
    // Background and buffer are both black, so the whole mimic prints as one solid block whose
    // edges are its borders.
    mimic.BkColor = 0;
    mimic.Buffer = QImage(400, 100, QImage::Format_RGB32);
    mimic.Buffer.fill(Qt::black);
    for (const PrintCase &c : {PrintCase{10, "margins"}, PrintCase{0, "zero"}}) {
        const QString pdf = dir.path() + "/" + c.name + ".pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // The printer's own margins are set to zero; otherwise they would add to those of the form
        // and the expected distances would be wrong.
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        printer.setPageOrientation(QPageLayout::Portrait);
        TMnemoPrintForm form(&mimic, QRect(0, 0, 400, 100), &printer);
        // The whole mimic is visible: nothing to choose.
        EXPECT_TRUE(form.AreaGroup->isHidden());
        EXPECT_TRUE(form.PortraitRadioButton->isChecked());
        // The form takes the page size from the printer it is given: A4 upright is 210 by 297 mm.
        EXPECT_NEAR(form.PageWidthMm, 210, 0.5);
        EXPECT_NEAR(form.PageHeightMm, 297, 0.5);
        for (QSpinBox *s : {form.TopEdit, form.BottomEdit, form.LeftEdit, form.RightEdit})
            s->setValue(c.margin);
        if (c.margin) {
            form.show();
            std::cout << "screenshot: " << testing_support::grabToPng(&form, "JVision_print") << std::endl;
        }
        QTest::mouseClick(form.PrintButton, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        const QImage page = printedPage(pdf, dir.path());
        ASSERT_FALSE(page.isNull());
        const QRect box = darkBox(page);
        // The scale comes from the picture itself. About 413 pixels over 210 mm is nearly 2 pixels
        // per mm, so a margin of 10 mm should measure about 20 pixels.
        const double pxPerMm = page.width() / 210.0;
        // Fitted by width, centred with equal space above and below.
        EXPECT_NEAR(box.left(), c.margin * pxPerMm, 1.5) << c.name.toStdString();
        EXPECT_NEAR(page.width() - 1 - box.right(), c.margin * pxPerMm, 1.5);
        // Only equal space is asked for here, not the margin: a wide mimic on an upright page
        // leaves far more room above and below than the margin requires.
        EXPECT_NEAR(box.top(), page.height() - 1 - box.bottom(), 1.5);
        // The proportions of 400 by 100 must be kept. With margins of 10 mm the block is 190 mm
        // wide and so 47.5 mm high.
        EXPECT_NEAR(double(box.width()) / box.height(), 4.0, 0.1);
    }

    // Part of the mimic visible: the choice is there; the bitmap saved is the preview picture.
    TMnemoPrintForm form(&mimic, QRect(50, 20, 200, 60), nullptr);
    // This form has no printer and a visible area of 200 by 60 inside the 400 by 100 mimic, so the
    // choice of area is offered and the preview follows it.
    EXPECT_FALSE(form.AreaGroup->isHidden());
    EXPECT_EQ(form.PreviewPicture().size(), QSize(400, 100));
    form.VisibleRadioButton->setChecked(true);
    EXPECT_EQ(form.PreviewPicture().size(), QSize(200, 60));
    const QString bmp = dir.path() + "/saved.bmp";
    onNextModal<QFileDialog>([bmp](QFileDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Сохранить изображение в файле формата bmp"));
        d->selectFile(bmp);
        // QFileDialog hides accept() as protected, so it is called through QDialog, where it is
        // public and virtual.
        static_cast<QDialog *>(d)->accept();
    });
    form.SaveButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Images of different pixel formats never compare equal, and a file read back may have another
    // format than the preview, so both are brought to the same one first.
    EXPECT_EQ(QImage(bmp).convertToFormat(QImage::Format_RGB32),
              form.PreviewPicture().convertToFormat(QImage::Format_RGB32));
}

TEST(EditorDialogs, MimicSelection) {
    WorkProject w;
    w.addMimic({guidOf(1), "Первая", {}, {}, {}});
    w.addMimic({guidOf(2), "Вторая", {}, {}, {}});
    // The list puts both mimics into one branch, so in the tree the root's first child is the
    // branch and the mimics are below it. The middle 36 characters of each GUID are taken, which
    // drops the braces.
    w.project.writeText("JVision/Mnemos/MnemoList.xml",
                        QString("<MnemoList><Branch Name=\"Ветвь\"><Mnemo ID=\"%1\"><Name>Первая</Name></Mnemo>"
                                "<Mnemo ID=\"%2\"><Name>Вторая</Name></Mnemo></Branch></MnemoList>")
                            .arg(guidOf(1).mid(1, 36), guidOf(2).mid(1, 36))
                            .toStdString(),
                        true);
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    SetCurrentMnemo(w.mimic(1));
    // The first mimic that is not the current one is offered; a branch disables "ОК" and keeps
    // the choice; ОК answers the mimic chosen.
    TGUID id{};
    onNextModal<TSelectMnemoDialogForm>([&](TSelectMnemoDialogForm *d) {
        // The first mimic is current, so the second is offered at the start.
        EXPECT_EQ(d->TreeView->currentItem()->text(0), QStringLiteral("Вторая"));
        EXPECT_EQ(d->GuidPanel->text(), guidOf(2));
        EXPECT_TRUE(d->OkButton->isEnabled());
        std::cout << "screenshot: " << testing_support::grabToPng(d, "JVision_select_mnemo") << std::endl;
        // The branch is selected: it is no mimic, so OK is disabled, but ChosenID still gives the
        // mimic selected before.
        d->TreeView->setCurrentItem(d->TreeView->topLevelItem(0)->child(0));
        EXPECT_FALSE(d->OkButton->isEnabled());
        EXPECT_EQ(d->ChosenID(), w.mimic(2)->ID);
        // The current mimic is passed over only when the dialog picks its first offer; the user
        // may still choose it.
        d->TreeView->setCurrentItem(d->TreeView->topLevelItem(0)->child(0)->child(0));
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(JVControl()->SelectMnemo(id));
    EXPECT_EQ(id, w.mimic(1)->ID);
    // A preset is selected; an unknown one leaves the root selected and "ОК" disabled.
    onNextModal<TSelectMnemoDialogForm>([](TSelectMnemoDialogForm *d) {
        EXPECT_EQ(d->TreeView->currentItem()->text(0), QStringLiteral("Первая"));
        d->reject();
    });
    // id now holds the first mimic from the call before, and it serves as the preset here.
    EXPECT_FALSE(JVControl()->SelectMnemo(id));
    TGUID unknown = *jv::parseGuid(guidOf(9));
    onNextModal<TSelectMnemoDialogForm>([](TSelectMnemoDialogForm *d) {
        EXPECT_EQ(d->TreeView->currentItem(), d->TreeView->topLevelItem(0));
        EXPECT_FALSE(d->OkButton->isEnabled());
        d->accept(); // even a forced accept is no choice
    });
    EXPECT_FALSE(JVControl()->SelectMnemo(unknown));
    // The caller's value must survive a failed selection, even when it matches no mimic.
    EXPECT_EQ(unknown, *jv::parseGuid(guidOf(9)));
}

// The mimic and branch dialogs are tested first directly and then through the tree's commands. The
// steps build on each other: names, files and tree nodes made by one are expected by the next.
TEST(EditorDialogs, MimicAndBranchProperties) {
    WorkProject w;
    w.project.makeFolder("JVision/Backgrounds");
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(200, 10, 10));
    // The red picture is the background the mimic names at the start, and later the file that must
    // not be overwritten.
    red.save(QString::fromStdString(w.project.path("JVision/Backgrounds/fon.jpg")), "JPG", 100);
    // The content is no readable picture, so choosing this file leads to the error case below.
    w.project.writeText("JVision/Backgrounds/fon.emf", " EMF", false);
    for (const char *kind : {"wmf", "pcx4"}) {
        QProcess p;
        // The script writes one picture for each kind. The file name depends on the first letter
        // only, so "pcx4" ends up as fon.pcx.
        p.start("python3", {PICTURE_TOOLS, kind,
                            QString::fromStdString(w.project.path(std::string("JVision/Backgrounds/fon.") +
                                                                  (kind[0] == 'w' ? "wmf" : "pcx")))});
        ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    }
    w.addMimic({guidOf(1), "Котёл", {}, "<BkFileName>fon.jpg</BkFileName>", {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(jv::Program().AdjustMode);
    TProjectTreeForm *tree = ProjectTreeForm();
    QTreeWidgetItem *node = TProjectTreeForm::ItemOfMnemo(tree->TreeView, w.mimic(1));
    ASSERT_TRUE(node);
    TMnemo *m = w.mimic(1);
    // The head holds the background's file name, so it is read before the dialog is opened on this
    // mimic.
    ASSERT_TRUE(m->LoadHeadFromXML());
    const QString folder = QString::fromStdString(w.project.path("JVision/Backgrounds/"));
    QTemporaryDir outside;
    QImage blue(50, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    blue.save(outside.path() + "/new.bmp", "BMP");
    // The same name as the picture in the project's folder but other content, for the question
    // about overwriting.
    blue.save(outside.path() + "/fon.jpg", "JPG");
    // Answers left in the queue by earlier tests would be used up by the boxes asked here.
    platform::clearMessageAnswers();

    {
        // Built directly and not shown modally, so the steps can run in line without a hook.
        TMnemoPropForm form(false, node);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства мнемосхемы"));
        EXPECT_EQ(form.BkImageComboBox->currentText(), QStringLiteral("fon.jpg"));
        EXPECT_EQ(form.BkImageComboBox->itemText(form.NoPictureIndex()), QStringLiteral("нет фонового изображения"));
        EXPECT_EQ(form.FormatLabel->text(), QStringLiteral("Формат изображения - JPG"));
        EXPECT_FALSE(form.ApplyButton->isEnabled());
        // Presets follow the two fields exactly.
        spinTo(form.WidthRxSpinEdit, 800);
        // 800 by 600 matches a preset and selects it; one pixel more in height matches none, and
        // the box changes to the user-defined entry.
        spinTo(form.HeightRxSpinEdit, 600);
        EXPECT_EQ(form.SizeComboBox->currentText(), QStringLiteral("800x600"));
        spinTo(form.HeightRxSpinEdit, 601);
        EXPECT_EQ(form.SizeComboBox->currentText(), QStringLiteral("пользовательские"));
        // The other formats preview with their labels; an EMF shows the error and no display mode.
        const struct {
            const char *file;
            QString format;
        } formats[] = {{"fon.pcx", "PCX"}, {"fon.wmf", "WMF"}};
        for (const auto &f : formats) {
            form.BkImageComboBox->setCurrentText(f.file);
            EXPECT_EQ(form.FormatLabel->text(), "Формат изображения - " + f.format);
            // The expected size is taken by reading the same file with the picture library, so the
            // test does not depend on the sizes the script chose.
            const QImage img = platform::picture::readPicture(folder + f.file);
            EXPECT_EQ(form.ImageSizeLabel->text(),
                      QString("Размер изображения - %1x%2").arg(img.width()).arg(img.height()));
            EXPECT_TRUE(form.BkModeComboBox->isEnabled());
        }
        // The counter runs through the whole process, so only the difference is compared.
        const int boxes = platform::messageBoxesAsked();
        form.BkImageComboBox->setCurrentText("fon.emf");
        EXPECT_EQ(platform::messageBoxesAsked(), boxes + 1);
        EXPECT_TRUE(form.PictureError());
        EXPECT_FALSE(form.BkModeComboBox->isEnabled());
        EXPECT_FALSE(form.BkImSizeButton->isEnabled());
        EXPECT_EQ(form.Preview->text(), QStringLiteral("Ошибка !"));
        // Back to a good picture, so the steps that follow do not run in the error state.
        form.BkImageComboBox->setCurrentText("fon.jpg");
        // Pop-up: "Масштабируемая" disabled but kept.
        form.PopUpCheckBox->setChecked(true);
        EXPECT_FALSE(form.ScaleableCheckBox->isEnabled());
        EXPECT_TRUE(form.ScaleableCheckBox->isChecked());
        form.PopUpCheckBox->setChecked(false);
        form.show();
        std::cout << "screenshot: " << testing_support::grabToPng(&form, "JVision_mnemo_properties") << std::endl;
        form.reject();
    }

    // A picture from elsewhere is copied in; not applied it goes at close.
    onNextModal<TMnemoPropForm>([&](TMnemoPropForm *d) {
        // The file is copied into the project's folder as soon as it is chosen, not on OK, so a
        // dialog that is cancelled has to remove it again.
        d->ChooseFile(outside.path() + "/new.bmp");
        EXPECT_TRUE(QFileInfo::exists(folder + "new.bmp"));
        EXPECT_EQ(d->BkImageComboBox->currentText(), QStringLiteral("new.bmp"));
        // The list is split by the "no picture" entry: a picture just copied in stands after it,
        // and one that belongs to the folder stands before it.
        EXPECT_GT(d->BkImageComboBox->currentIndex(), d->NoPictureIndex());
        EXPECT_TRUE(QFileInfo(folder + "new.bmp").permissions() & QFileDevice::WriteOwner);
        d->reject();
    });
    EXPECT_FALSE(ShowMnemoProperties(false, node));
    EXPECT_FALSE(QFileInfo::exists(folder + "new.bmp"));
    // Applied, it stays; Apply then Cancel answers true with the changes in memory.
    onNextModal<TMnemoPropForm>([&](TMnemoPropForm *d) {
        d->ChooseFile(outside.path() + "/new.bmp");
        d->NameEdit->setText("Котёл 2");
        // Apply makes the copy permanent, so its entry moves above the "no picture" one. It also
        // writes the new name to the mimic and its tree node, and the Cancel that follows undoes
        // neither.
        QTest::mouseClick(d->ApplyButton, Qt::LeftButton);
        EXPECT_LT(d->BkImageComboBox->currentIndex(), d->NoPictureIndex());
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowMnemoProperties(false, node));
    EXPECT_TRUE(QFileInfo::exists(folder + "new.bmp"));
    EXPECT_EQ(m->Name, QStringLiteral("Котёл 2"));
    EXPECT_EQ(node->text(0), QStringLiteral("Котёл 2"));
    EXPECT_EQ(m->BkFileName, QStringLiteral("new.bmp"));
    // No to overwriting: the file of the folder is selected and stays as it was.
    const QByteArray jpg = bytesOf(folder + "fon.jpg");
    // The answer is queued first, because ChooseFile asks its question while it runs and would
    // otherwise find no answer waiting.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    onNextModal<TMnemoPropForm>([&](TMnemoPropForm *d) {
        d->ChooseFile(outside.path() + "/fon.jpg");
        EXPECT_EQ(d->BkImageComboBox->currentText(), QStringLiteral("fon.jpg"));
        EXPECT_LT(d->BkImageComboBox->currentIndex(), d->NoPictureIndex());
        d->reject();
    });
    EXPECT_FALSE(ShowMnemoProperties(false, node));
    // The two pictures differ in colour and size, so a copy made in spite of the answer would show
    // in the bytes.
    EXPECT_EQ(bytesOf(folder + "fon.jpg"), jpg);
    // An empty name is refused and the dialog stays.
    onNextModal<TMnemoPropForm>([&](TMnemoPropForm *d) {
        d->NameEdit->clear();
        const int boxes = platform::messageBoxesAsked();
        // Apply is called directly to see its answer and the one message it gives; Confirm then
        // takes the way of the OK button and must not close the dialog either.
        EXPECT_FALSE(d->Apply());
        EXPECT_EQ(platform::messageBoxesAsked(), boxes + 1);
        d->Confirm();
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    EXPECT_FALSE(ShowMnemoProperties(false, node));

    // The tree's properties command writes the head into the file.
    onNextModal<TMnemoPropForm>([](TMnemoPropForm *d) {
        d->CommentsEdit->setText("с водой");
        // setText does not send textEdited, which Qt keeps for changes made by the user, so the
        // signal is sent by hand to have the dialog notice the change.
        d->CommentsEdit->textEdited("с водой");
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    tree->TreeView->setCurrentItem(node);
    tree->PropActionExecute(false);
    EXPECT_EQ(m->Comments, QStringLiteral("с водой"));
    // The comment is looked for as the bytes of the source text in the mimic's file, which shows
    // that the command saved it and did not only change the object.
    EXPECT_TRUE(bytesOf(m->FileName).contains("с водой"));

    // Branches: a new one takes the lowest free default name; renaming to the same text answers
    // false; a cancelled add leaves no node.
    tree->TreeView->setCurrentItem(tree->TreeView->topLevelItem(0));
    // The root is selected, so the new branch is added below it.
    onNextModal<TBranchForm>([](TBranchForm *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Добавление ветви"));
        EXPECT_EQ(d->BranchNameEdit->text(), QStringLiteral("Новая ветвь 1"));
        std::cout << "screenshot: " << testing_support::grabToPng(d, "JVision_branch") << std::endl;
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    tree->AddBranch();
    QTreeWidgetItem *branch = tree->TreeView->currentItem();
    ASSERT_TRUE(branch);
    EXPECT_EQ(branch->text(0), QStringLiteral("Новая ветвь 1"));
    onNextModal<TBranchForm>([](TBranchForm *d) {
        // Number 1 is taken by the branch just added, so 2 is offered.
        EXPECT_EQ(d->BranchNameEdit->text(), QStringLiteral("Новая ветвь 2"));
        d->reject();
    });
    // All nodes of the tree are counted, so a node left anywhere by the cancelled add would be
    // found.
    const int count = int(TreeItemsInOrder(tree->TreeView).size());
    tree->AddBranch();
    EXPECT_EQ(int(TreeItemsInOrder(tree->TreeView).size()), count);
    onNextModal<TBranchForm>([](TBranchForm *d) {
        d->BranchNameEdit->setText("x");
        // Real keys are used so that the field counts as edited. The old name is then put back,
        // which shows that the answer depends on the final text and not on whether anything was
        // typed.
        QTest::keyClick(d->BranchNameEdit, Qt::Key_Backspace);
        QTest::keyClicks(d->BranchNameEdit, "1");
        d->BranchNameEdit->setText("Новая ветвь 1");
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowBranchProperties(false, branch));
    onNextModal<TBranchForm>([](TBranchForm *d) {
        d->BranchNameEdit->setText("Цех");
        // Sent by hand for the same reason as with the comments field: setText alone does not
        // report a user's edit.
        emit d->BranchNameEdit->textEdited("Цех");
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowBranchProperties(false, branch));
    EXPECT_EQ(branch->text(0), QStringLiteral("Цех"));

    // A new mimic: cancelled leaves nothing; confirmed writes its file and opens it.
    tree->TreeView->setCurrentItem(branch);
    // The branch is selected, so a new mimic would become its child; both the list and the branch
    // are checked, since the mimic is entered in each.
    const int mimics = MnemoList().Count();
    onNextModal<TMnemoPropForm>([](TMnemoPropForm *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Добавление мнемосхемы"));
        EXPECT_EQ(d->NameEdit->text(), QStringLiteral("Новая мнемосхема 1"));
        // A new mimic can be applied as it stands, whereas for an existing one the button waits
        // for a change.
        EXPECT_TRUE(d->ApplyButton->isEnabled());
        d->reject();
    });
    tree->AddMnemo();
    EXPECT_EQ(MnemoList().Count(), mimics);
    EXPECT_EQ(branch->childCount(), 0);
    // The default name is accepted unchanged. It is still number 1, because the cancelled attempt
    // left nothing that would use it up.
    onNextModal<TMnemoPropForm>([](TMnemoPropForm *d) { QTest::mouseClick(d->OkButton, Qt::LeftButton); });
    tree->AddMnemo();
    ASSERT_EQ(MnemoList().Count(), mimics + 1);
    ASSERT_EQ(branch->childCount(), 1);
    // The mimic is reached through its tree node, which also checks that the node is tied to the
    // object in the list.
    TMnemo *added = MnemoOfItem(branch->child(0));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Name, QStringLiteral("Новая мнемосхема 1"));
    EXPECT_TRUE(QFileInfo::exists(added->FileName));
    EXPECT_EQ(CurrentMnemo(), added);
}
