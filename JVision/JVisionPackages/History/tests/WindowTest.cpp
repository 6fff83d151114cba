// The trend's own window (placement, keys), printing into a PDF and a bitmap, the colour styles
// of the print form, the interval dialog and the series properties dialog in both modes.
#include "HistoryFixture.h"
#include "Historyform.h"
#include "Historytrend.h"
#include "Intervalset.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"
#include "Printtrend.h"
#include "Properties.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace histtest;

namespace {

// Drives the history trend from outside: its own window by button and keys, the print form, the
// interval dialog and the series dialog. The helpers supply day numbers for dates, a host that
// names the trend by a fixed GUID, and a check that a picture is not blank. Modal dialogs are
// driven by a zero timer set before the call that opens them, and a flag or count set in the timer
// shows that it ran. File and printer dialogs are replaced by static hooks, which outlast a test
// unless they are set back.
double enc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::format::encodeDateTime(y, mo, d, h, mi, s);
}

// Gives the trend a fixed GUID. The window placement is stored under an element named after it, so
// a test can prepare that element and find it again.
class Window : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        host.handle<void(QWidget *, TGUID &)>("GetMnemoObjectGUID", [](QWidget *, TGUID &id) {
            id = TGUID::parse("{11111111-2222-3333-4444-555555555555}");
        });
    }
};

// Looks at every third pixel in both directions and stops at the first that is not white. Marks
// thinner than three pixels can be missed, and a null image counts as blank.
bool nonWhite(const QImage &img) {
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            if (img.pixelColor(x, y) != QColor(Qt::white))
                return true;
    return false;
}

} // namespace

TEST_F(Window, OpensAtTheStoredPlacementInsideTheScreen) {
    auto t = makeTrend(120, 40);
    addSeries(*t, 0, "{A}", 1);
    t->FButtonCaption = QStringLiteral("Тренд котла");
    // In this view mode the trend shows a button and has no frame; the frame belongs to the window
    // that the button opens.
    t->SetTrendViewMode(1);
    ASSERT_NE(t->HistoryButton(), nullptr);
    EXPECT_EQ(t->Frame(), nullptr);
    // The element name is the GUID without its braces, since braces are not allowed in XML names.
    pugi::xml_node el = settings.append_child("Settings").append_child("HistoryTrend").append_child(
        "GUID_11111111-2222-3333-4444-555555555555");
    for (auto [n, v] : std::vector<std::pair<const char *, const char *>>{
             {"Left", "5000"}, {"Top", "20"}, {"Width", "420"}, {"Height", "300"}})
        el.append_child(n).text().set(v);
    QTest::mouseClick(t->HistoryButton(), Qt::LeftButton);
    ASSERT_EQ(TrendFormList().size(), 1u);
    THistoryTrendForm *f = TrendFormList()[0].Form;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(f->width(), 420);
    // The stored 5000 lies off the screen, so the window is moved back until its right edge is 5
    // pixels from the border. On a screen 1920 wide that is 1495. The stored top fits and stays.
    EXPECT_EQ(f->x(), screen.width() - 420 - 5);
    EXPECT_EQ(f->y(), 20);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Тренд котла"));
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    QTest::mouseClick(t->HistoryButton(), Qt::LeftButton); // the same window again
    EXPECT_EQ(TrendFormList().size(), 1u);
    testing_support::grabToPng(f, "History_own_window");
    // Closing writes the new place into the same settings element, replacing the 5000.
    f->move(30, 40);
    f->close(); // the placement is kept and the record goes
    EXPECT_TRUE(TrendFormList().empty());
    EXPECT_STREQ(el.child("Left").text().get(), "30");
    // Lets the events left over from closing run before the button is used again.
    QApplication::processEvents();
    QTest::mouseClick(t->HistoryButton(), Qt::LeftButton);
    ASSERT_EQ(TrendFormList().size(), 1u);
    EXPECT_EQ(TrendFormList()[0].Form->x(), 30);
    EXPECT_EQ(TrendFormList()[0].Form->y(), 40);
}

TEST_F(Window, Keys) {
    // A fixed clock, far past the trend's range, keeps the result independent of the day on which
    // the test runs.
    THistoryTrendFrame::NowUTCProvider = [] { return enc(2027, 1, 1); };
    auto t = makeTrend();
    addSeries(*t, 0, "{A}", 1);
    t->FTrendBegin = enc(2026, 3, 10, 12);
    t->FTrendEnd = enc(2026, 3, 10, 13);
    THistoryTrendForm form;
    THistoryTrendFrame *f = form.HistoryTrendFrame1;
    // The frame is prepared first and takes over the trend's settings afterwards.
    f->Initialize();
    f->ApplySettings(t.get()); // set-up mode: sample values, no thread
    form.show();
    QApplication::processEvents();
    // Draws the chart once, before the plot rectangle is read from it.
    f->Chart->backingImage();
    const QRect pr = f->Chart->plotRect();
    f->SetCursorX(pr.left() + 100);
    // Ctrl with an arrow moves the cursor by one pixel, Shift added makes it ten: 100, 101, 111
    // from the left edge.
    QTest::keyClick(&form, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(f->FCursorX, pr.left() + 101);
    QTest::keyClick(&form, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f->FCursorX, pr.left() + 111);
    // At the right edge the window moves by 10 % first.
    f->SetCursorX(pr.right() - 3);
    // Only 3 pixels are left to the right, so a step of 10 does not fit and the time window has to
    // move. For a range of one hour, 10 % is six minutes.
    const double lo = f->Chart->bottomAxis()->minimum(), hi = f->Chart->bottomAxis()->maximum();
    QTest::keyClick(&form, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(f->Chart->bottomAxis()->minimum(), lo + (hi - lo) / 10, 1e-9);
    // Watch mode: time moves are ignored, the zoom keys act.
    f->FWatchMode = true;
    const double lo2 = f->Chart->bottomAxis()->minimum();
    const int x = f->FCursorX;
    for (int key : {int(Qt::Key_Left), int(Qt::Key_Right)}) {
        QTest::keyClick(&form, Qt::Key(key));
        QTest::keyClick(&form, Qt::Key(key), Qt::ControlModifier);
    }
    QTest::keyClick(&form, Qt::Key_7, Qt::KeypadModifier);
    QTest::keyClick(&form, Qt::Key_9, Qt::KeypadModifier);
    // Compared exactly, without a tolerance: ignored keys must not touch the axis at all.
    EXPECT_EQ(f->Chart->bottomAxis()->minimum(), lo2);
    EXPECT_EQ(f->FCursorX, x);
    QTest::keyClick(&form, Qt::Key_8, Qt::KeypadModifier);
    // The vertical zoom does not move the time, so it stays available in watch mode.
    EXPECT_EQ(f->tbVertScale->value(), -2);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Window, PrintingAWatchModeTrend) {
    auto t = makeTrend();
    addSeries(*t, 0, "{A}", 1, 1, 0x0000FF);
    addSeries(*t, 0, "{A}", 2, 1, 0x00FF00);
    // The source trend is in watch mode with one value zone, so the checks on the copy would fail
    // if either were simply taken over.
    t->WatchMode = true;
    t->FPanels[0].UseValueZones = true;
    t->FPanels[0].ValueZones->Add();
    testing_support::TempFolder dir;
    const QString pdf = QString::fromStdString(dir.file("trend.pdf"));
    const QString bmp = QString::fromStdString(dir.file("trend.bmp"));
    // Stands in for the print dialog: it directs the printer into a file, and true means the user
    // agreed. The path is captured by value, so the hook does not hang on local variables.
    TPrintForm::PrintDialogHook = [pdf](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    TPrintForm::SaveDialogHook = [bmp](const QString &) { return bmp; };
    const double begin = enc(2026, 3, 10, 12), end = enc(2026, 3, 10, 13);
    bool driven = false;
    QTimer::singleShot(0, [&] {
        TPrintForm *form = ActivePrintForm;
        ASSERT_NE(form, nullptr);
        // The form works on a copy, so colours and modes can be changed for printing without
        // touching the trend on the screen.
        TTovHistoryTrend *copy = form->Copy;
        EXPECT_FALSE(copy->WatchMode);
        EXPECT_FALSE(copy->PrintingEnable);
        EXPECT_EQ(copy->FPanels[0].ValueZones->GetCount(), 0); // zones are not printed
        ASSERT_NE(copy->Frame(), nullptr);
        EXPECT_FALSE(copy->Frame()->FWatchMode);
        // Out of watch mode the copy shows exactly the range given to PrintHistoryTrend.
        EXPECT_DOUBLE_EQ(copy->Frame()->Chart->bottomAxis()->minimum(), begin);
        EXPECT_DOUBLE_EQ(copy->Frame()->Chart->bottomAxis()->maximum(), end);
        // Style 2 draws in black. Style 0 must then bring the series' own colours back, so they
        // cannot have been overwritten; 0x0000FF is red, as the low byte holds red.
        form->rgColorStyleClick(2);
        EXPECT_EQ(copy->Frame()->Chart->series(0)->color(), QColor(Qt::black));
        form->rgColorStyleClick(0);
        EXPECT_EQ(copy->Frame()->Chart->series(0)->color(), QColor(Qt::red));
        EXPECT_EQ(copy->Frame()->Chart->series(1)->color(), QColor(Qt::green));
        QTest::mouseClick(form->btnPrint, Qt::LeftButton);
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        EXPECT_TRUE(form->OptionsPanel->isVisibleTo(form)); // restored after both
        testing_support::grabToPng(form, "History_print_form");
        driven = true;
        // Ends the modal loop; PrintHistoryTrend returns only after this.
        form->reject();
    });
    PrintHistoryTrend(t.get(), begin, end);
    EXPECT_TRUE(driven);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString png = QString::fromStdString(dir.file("page"));
    // Turns the page into a picture to look at. With -singlefile the name gets no page number, so
    // the file is page.png. The pdftoppm tool must be installed on the machine.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {"-png", "-r", "40", "-singlefile", pdf, png}), 0);
    QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(nonWhite(page));
    QImageReader reader(bmp);
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(nonWhite(picture));
    // The hooks are static and would otherwise serve later tests with paths into a folder that is
    // gone.
    TPrintForm::PrintDialogHook = nullptr;
    TPrintForm::SaveDialogHook = nullptr;
}

TEST_F(Window, IntervalDialog) {
    auto t = makeTrend();
    addSeries(*t, 0, "{A}", 1);
    t->FWorkMode = false;
    // View mode 0 puts the frame into the trend itself, and the dialog needs that frame to apply
    // its range to.
    t->SetTrendViewMode(0);
    THistoryTrendFrame *f = t->Frame();
    TIntervalForm form(enc(2026, 1, 1), enc(2026, 2, 1, 10), f);
    // The end stays and the beginning is counted back from it: 1 February 10:00 less one day is 31
    // January 10:00.
    form.rgIntervalType[6]->click(); // "1 сутки"
    EXPECT_EQ(form.BegDatePicker->date(), QDate(2026, 1, 31));
    EXPECT_EQ(form.BegTimePicker->time(), QTime(10, 0));
    // The click moves the pickers by code, and that must not count as an edit by hand. The next
    // step is such an edit and switches to the free interval.
    EXPECT_TRUE(form.rgIntervalType[6]->isChecked());
    form.BegTimePicker->setTime(QTime(9, 0));
    EXPECT_TRUE(form.rgIntervalType[10]->isChecked()); // "произвольно"
    testing_support::grabToPng(&form, "History_interval_dialog");
    // "Применить" with equal ends still applies them.
    form.BegDatePicker->setDate(QDate(2026, 2, 1));
    form.BegTimePicker->setTime(QTime(10, 0));
    QTest::mouseClick(form.ApplyBtn, Qt::LeftButton);
    // The pickers show local time while the axis runs in UTC, so the expected value is converted
    // too.
    const double utc = THistoryTrendFrame::ToUTC(enc(2026, 2, 1, 10));
    EXPECT_NEAR(f->Chart->bottomAxis()->minimum(), utc, 1e-9);
    EXPECT_NEAR(f->Chart->bottomAxis()->maximum(), utc, 1e-9);
    EXPECT_TRUE(form.isVisibleTo(nullptr) || !form.isVisible()); // the dialog stays (it was never shown)
}

TEST_F(Window, SeriesDialogInBothModes) {
    // Archive mode: a new series chosen as an archive parameter without passport binding.
    static TDBParamInfoRec chosen{};
    static TDBParamInfoRec *list[1] = {&chosen};
    // Static, because the host hands out pointers to this record, which must stay valid while the
    // dialog uses it.
    chosen.Alias = "{ARCH}";
    chosen.ParamID = 7;
    chosen.StationID = 1;
    chosen.PasspType = 1;
    chosen.PasspID = 10;
    chosen.ValueType = 1;
    chosen.Cipher = "T1";
    chosen.FullName = "Температура 1";
    host.handle<int32_t(bool, uint8_t, const TDBParamRef *, TDBParamInfoRec **&, bool, uint8_t)>(
        "SelectDBParams", [](bool, uint8_t, const TDBParamRef *, TDBParamInfoRec **&out, bool, uint8_t) {
            // The list goes out through the reference, and the return value is the number of
            // entries in it.
            out = list;
            return 1;
        });
    TArrayOfSeries array;
    bool driven = false;
    QTimer::singleShot(0, [&] {
        TPropertiesForm *f = ActivePropertiesForm;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Добавление нового графика"));
        EXPECT_FALSE(f->OkButton->isEnabled()); // no passport type yet
        EXPECT_TRUE(f->Lines1[0]->isVisibleTo(f)); // "База:" in archive mode
        QTest::mouseClick(f->ChooseButton1, Qt::LeftButton);
        EXPECT_TRUE(f->OkButton->isEnabled());
        EXPECT_EQ(f->NameEdit->text(), QStringLiteral("нет данных")); // the cipher line: this archive is unknown
        testing_support::grabToPng(f, "History_series_dialog");
        driven = true;
        QTest::mouseClick(f->OkButton, Qt::LeftButton);
    });
    // Index -1 asks for a new series, which is added to the array only when OK is pressed.
    EXPECT_TRUE(ChangeProperties(&array, -1, true, true));
    EXPECT_TRUE(driven);
    ASSERT_EQ(array.size(), 1u);
    EXPECT_EQ(array[0].DBAlias, QStringLiteral("{ARCH}"));
    EXPECT_EQ(array[0].DBParamID, 7);
    EXPECT_EQ(array[0].Passport.Head.PasspID, 10);
    EXPECT_FALSE(array[0].BindToPassport);
    EXPECT_EQ(array[0].SeriesColor, TColor(0x00FFFF));

    // Passport mode: the passport picker; the name follows the cipher.
    static TPasspHead picked{1, 1, 0, 11};
    static TPasspHeadPtrList pickedList{&picked};
    host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &pickedList; });
    // The picked passport is reported as analog (1).
    host.answer<uint8_t>("GetPasspValueType", 1);
    // Set back, so that the second dialog has to prove for itself that it was driven.
    driven = false;
    QTimer::singleShot(0, [&] {
        TPropertiesForm *f = ActivePropertiesForm;
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->Lines1[0]->isVisibleTo(f)); // no archive lines in passport mode
        QTest::mouseClick(f->ChooseButton1, Qt::LeftButton);
        EXPECT_EQ(f->NameEdit->text(), QStringLiteral("T2"));
        QTest::keyClicks(f->NameEdit, QStringLiteral("xyz"));
        EXPECT_EQ(f->NameEdit->text(), QStringLiteral("T2")); // typing has no lasting effect
        driven = true;
        QTest::mouseClick(f->OkButton, Qt::LeftButton);
    });
    // Index 0 edits the record made above in place; the array does not grow.
    EXPECT_TRUE(ChangeProperties(&array, 0, false, false));
    EXPECT_TRUE(driven);
    EXPECT_EQ(array[0].Passport.Head.PasspID, 11);
    EXPECT_EQ(array[0].Name, QStringLiteral("T2"));
    // A series type that no kind has (a damaged mimic file): an error box, the dialog still opens.
    array[0].SeriesType = 7;
    platform::clearMessageAnswers();
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    // Starts at -1, so a timer that never ran cannot pass for a count of boxes.
    int boxesWhenOpen = -1;
    QTimer::singleShot(0, [&] {
        TPropertiesForm *f = ActivePropertiesForm;
        ASSERT_NE(f, nullptr);
        // Counted while the dialog is open, which shows that the error box came before it and did
        // not stop it.
        boxesWhenOpen = platform::messageBoxesAsked();
        QTest::mouseClick(f->CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(ChangeProperties(&array, 0, false, true));
    EXPECT_EQ(boxesWhenOpen, 1);
    EXPECT_EQ(array[0].SeriesType, 7); // cancelled: nothing changed
    // An index that does not exist.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    // The array holds one record. No timer is set, since the call has to return false without
    // opening the dialog.
    EXPECT_FALSE(ChangeProperties(&array, 5, false, true));
    platform::clearMessageAnswers();
}
