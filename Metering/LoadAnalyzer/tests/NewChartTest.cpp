// The linked date intervals, their settings form and dialog, picture hints and the new-chart
// dialog's rules, driven through their actions and widgets.
#include "DatePicker.h"
#include "DatePickerEdit.h"
#include "DlgNewChart.h"
#include "GrHint.h"
#include "TreeFixture.h"

#include "Interval.h"
#include "ModalWindow.h"
#include "RegIni.h"
#include "Screenshot.h"

#include "Platform/Format/Format.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using platform::format::encodeDateTime;

// Each test process keeps its settings store apart: ctest runs the cases side by side, and the
// dialog reads and writes its choices there.
static const struct OwnSettingsStore {
    // Lives as long as the process; the directory is removed when this static object is destroyed
    // at exit.
    QTemporaryDir dir;
    // Runs during static initialisation, before main and thus before a test can open the settings.
    OwnSettingsStore() { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
} ownSettingsStore;

namespace {

// Dates are day numbers, so differences count days: D(2024, 6, 1) - D(2024, 6, 10) is -9.
double D(int y, int m, int d) { return encodeDateTime(y, m, d); }

// Pins "today" for a scope. The destructor sets no clock rather than the earlier one, so these
// objects must follow one another and not be nested.
struct FixedToday {
    explicit FixedToday(double day) {
        SetIntervalClock([day] { return day; });
    }
    ~FixedToday() { SetIntervalClock(nullptr); }
};

TEST(Pickers, LinkRules) {
    TDatePickers p;
    auto &hhr = p.Hhr(), &day = p.Day(), &mon = p.Mon();
    // Ends are set before beginnings here and below, because a beginning later than the current
    // end would drag the end along.
    day.SetDate2(D(2024, 5, 1));
    day.SetDate1(D(2024, 4, 20));
    p.SetLink(0, 1, true);
    // This second link is there to show that a copy goes one step only: the daily interval
    // receives dates from hhr but does not hand them to mon.
    p.SetLink(1, 2, true);
    EXPECT_TRUE(p.LinkHhrDay());
    hhr.SetDate2(D(2024, 5, 20));
    // A marker: if the daily interval passed its new beginning on, this would become 10 May.
    mon.SetDate1(D(2024, 1, 1));
    hhr.SetDate1(D(2024, 5, 10));
    // Copied as it is, even beyond the daily end; the daily interval does not pass it on.
    EXPECT_EQ(day.Date1(), D(2024, 5, 10));
    EXPECT_EQ(day.Date2(), D(2024, 5, 20));
    EXPECT_EQ(mon.Date1(), D(2024, 1, 1));
    // An equal beginning refreshes nothing.
    day.SetDate1(D(2024, 3, 3));
    // hhr already begins on 10 May, so this is no change and the 3 March put in by hand survives.
    hhr.SetDate1(D(2024, 5, 10));
    EXPECT_EQ(day.Date1(), D(2024, 3, 3));
    // A beginning after the end moves the end; both go to the linked interval.
    hhr.SetDate1(D(2024, 6, 1));
    EXPECT_EQ(hhr.Date2(), D(2024, 6, 1));
    EXPECT_EQ(day.Date1(), D(2024, 6, 1));
    EXPECT_EQ(day.Date2(), D(2024, 6, 1));
    p.SetLink(0, 1, false);
    // Unlinking leaves the daily dates as they were and only stops later copies, so 1 May does not
    // arrive there.
    hhr.SetDate1(D(2024, 5, 1));
    EXPECT_EQ(day.Date1(), D(2024, 6, 1));
    // Links are kept once per target.
    hhr.AddLink(&day);
    hhr.AddLink(&day);
    EXPECT_EQ(hhr.Links().size(), 1u);
    // Removing a target that was never linked is harmless and leaves the other links alone.
    hhr.RemLink(&mon);
    EXPECT_EQ(hhr.Links().size(), 1u);
}

// An interval that ends today is stored relative to today and moves with it; one that ended
// earlier comes back with its own dates. The clock goes from 10 to 15 June between saving and
// loading, so offsets 0 and -9 turn into 15 and 6 June, while 2 to 9 June stays.
TEST(Pickers, RegistryFormFollowsToday) {
    TRegIniFile ini(QStringLiteral("Software\\VERAN\\LoadAnalyzer"));
    ini.EraseSection(QStringLiteral("ChartPeriodsTest"));
    {
        FixedToday t(D(2024, 6, 10));
        TDatePickers p;
        p.Hhr().SetDate2(D(2024, 6, 10));
        p.Hhr().SetDate1(D(2024, 6, 1));
        p.Day().SetDate2(D(2024, 6, 9));
        p.Day().SetDate1(D(2024, 6, 2));
        // Links have a direction: 3 to 4 is set, and after loading 4 to 3 must still be off.
        p.SetLink(3, 4, true);
        p.SaveIni(ini, QStringLiteral("ChartPeriodsTest"));
        EXPECT_EQ(ini.ReadString("ChartPeriodsTest", "Date2_0"), "0");
        EXPECT_EQ(ini.ReadString("ChartPeriodsTest", "Date1_0"), "-9");
        EXPECT_EQ(ini.ReadString("ChartPeriodsTest", "Link_3_4"), "1");
        // Unset pairs are written too, as "0", including the pair of an interval with itself.
        EXPECT_EQ(ini.ReadString("ChartPeriodsTest", "Link_3_3"), "0");
    }
    // Created after the block above has ended, since the first object's destructor would otherwise
    // clear this clock.
    FixedToday t(D(2024, 6, 15));
    TDatePickers q;
    q.LoadIni(ini, QStringLiteral("ChartPeriodsTest"));
    EXPECT_EQ(q.Hhr().Date1(), D(2024, 6, 6));
    EXPECT_EQ(q.Hhr().Date2(), D(2024, 6, 15));
    EXPECT_EQ(q.Day().Date1(), D(2024, 6, 2)); // ended yesterday: unchanged
    EXPECT_EQ(q.Day().Date2(), D(2024, 6, 9));
    EXPECT_TRUE(q.Link(3, 4));
    EXPECT_FALSE(q.Link(4, 3));
    ini.EraseSection(QStringLiteral("ChartPeriodsTest"));
}

// The dialog works directly on p: clicks, buttons and drops show up in its links and intervals
// while the dialog is still open, with no confirming step.
TEST(Pickers, SettingsDialogButtonsLinksAndDrops) {
    FixedToday t(D(2024, 6, 15));
    TDatePickers p;
    // The earliest beginning is 1 January at index 2. The ends run from 14 June down to 10 June,
    // but the last beginning, 12 June, lies after its end of 10 June and moves that end to 12
    // June.
    const double b[5] = {D(2024, 6, 1), D(2024, 5, 1), D(2024, 1, 1), D(2024, 6, 10), D(2024, 6, 12)};
    for (int i = 0; i < 5; ++i) {
        p.Intervals().SetDate2(i, D(2024, 6, 14 - i));
        p.Intervals().SetDate1(i, b[i]);
    }
    // Set at the end of the callback. Without it the test would pass even if the dialog never
    // appeared and none of the checks inside ran.
    bool ran = false;
    // Must be armed before Edit, which blocks until the dialog closes; the callback therefore has
    // to end by closing it.
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *d = qobject_cast<TFmDatePickersEdit *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Настройка интервалов времени ");
        EXPECT_EQ(d->DTP1[1]->date(), QDate(2024, 5, 1));
        // Five intervals by five targets less the diagonal, as an interval is not linked to
        // itself: 25 - 5 = 20. The name carries source then target, so CheckBox01 links 0 to 1.
        EXPECT_EQ(d->findChildren<QCheckBox *>().size(), 20);
        EXPECT_EQ(d->CheckBox[0][1]->objectName(), "CheckBox01");
        QTest::mouseClick(d->CheckBox[0][1], Qt::LeftButton);
        EXPECT_TRUE(p.Link(0, 1));
        // Minimum of the beginnings: the earliest of the column and today.
        QTest::mouseClick(d->BtnMin1, Qt::LeftButton);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(d->DTP1[i]->date(), QDate(2024, 1, 1)) << i;
        // The latest end, 14 June from index 0, goes to all five. Today is 15 June here and does
        // not count, unlike in the minimum of the beginnings.
        QTest::mouseClick(d->BtnMax2, Qt::LeftButton);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(p.Intervals().GetDate2(i), D(2024, 6, 14)) << i;
        // A date dragged from one field onto another, as if picked there.
        auto *mime = new QMimeData;
        // The drag carries the name of the source field, not a date, so the target must find that
        // field and read its date.
        mime->setData(kMimeDateField, d->DTP2[4]->objectName().toUtf8());
        const QPoint at = d->DTP1[3]->rect().center();
        // The events are built by hand and sent synchronously, so they can live on the stack. They
        // do not take over the mime data, which stays with the test and is deleted below.
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->DTP1[3], &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->DTP1[3], &drop);
        // Index 3 is the Mnt interval. Its beginning was 1 January after the minimum button and
        // now takes 14 June, the end shown at index 4.
        EXPECT_EQ(p.Mnt().Date1(), D(2024, 6, 14));
        // A field does not take its own date.
        mime->setData(kMimeDateField, d->DTP1[3]->objectName().toUtf8());
        QDragEnterEvent self(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->DTP1[3], &self);
        EXPECT_FALSE(self.isAccepted());
        delete mime;
        testing_support::grabToPng(d, "LoadAnalyzer_interval_dialog");
        QTest::mouseClick(d->BtnClose, Qt::LeftButton);
        ran = true;
    });
    p.Edit();
    EXPECT_TRUE(ran);
    // The global pointer to the dialog must be empty again once Edit has returned.
    EXPECT_EQ(FmDatePickersEdit, nullptr);
}

TEST(PictureHints, ParsingAndRectangle) {
    // Three images make 0 to 2 the valid numbers, so "#2" is the last good one and "#5" falls
    // outside.
    std::vector<QPixmap> images(3, QPixmap(32, 20));
    // The list is global and given by address, so it is reset at the end of the test, before this
    // local vector goes.
    SetImagesForHints(&images);
    int n = -1;
    QString text;
    // The form is "#", a number, a space and the text. The space is required but stays at the
    // front of the text.
    EXPECT_TRUE(ParseGrHint("#2 групповой анализ", n, text));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(text, " групповой анализ");
    // In turn: no number, no space after the number, a number beyond the list, no "#", and "#"
    // with nothing after it.
    for (const char *bad : {"#x текст", "#2текст", "#5 текст", "обычная", "# текст"})
        EXPECT_FALSE(ParseGrHint(QString::fromUtf8(bad), n, text)) << bad;
    TGrHint h;
    const QRect plain = h.CalcHintRect(300, "обычная подсказка");
    EXPECT_FALSE(h.ImgFound());
    // The calculation also parses the text and keeps the outcome, so ImgFound, TextHint and
    // TextPart describe the latest call.
    const QRect pic = h.CalcHintRect(300, "#1 групповой анализ данных:");
    EXPECT_TRUE(h.ImgFound());
    EXPECT_EQ(h.TextHint(), " групповой анализ данных:");
    EXPECT_GE(pic.height(), 24);
    // The text starts 10 pixels after the 32 pixel wide image and ends 5 pixels before the edge.
    // QRect::right() is left + width - 1, hence the + 1 below.
    EXPECT_EQ(h.TextPart().left(), 32 + 10);
    EXPECT_EQ(h.TextPart().right() + 1, pic.width() - 5);
    EXPECT_GT(pic.width(), plain.width() - 40);
    SetImagesForHints(nullptr);
    EXPECT_FALSE(ParseGrHint("#1 текст", n, text)); // no list: a plain hint
}

// ---------------------------------------------------------------------------------------------

class NewChart : public tree_test::Tree {
  protected:
    // The saved sections are erased and the period flags set before the dialog is made, because it
    // takes its starting choices from them. Otherwise one test's choices would become the next
    // one's defaults.
    void SetUp() override {
        tree_test::Tree::SetUp();
        TRegIniFile ini(QStringLiteral("Software\\VERAN\\LoadAnalyzer"));
        ini.EraseSection(QStringLiteral("DlgNewChart"));
        ini.EraseSection(QStringLiteral("ChartPeriods"));
        // One flag each for ActHhr, ActDay, ActMon and ActMnt: profiles start with the first
        // alone, readings with the other three.
        PrdCfgProf = {true, false, false, false};
        PrdCfgTabl = {false, true, true, true};
        // Gives the three cases the rules tell apart: ПС is a structural node with children, Т1 a
        // point without children, and Т2 a point with a child, Т3.
        const int32_t sub = insert(0, "ПС", 0, 0, 0, true);
        insert(sub, "Т1", 1, 101, 2);
        const int32_t t2 = insert(sub, "Т2", 1, 102, 2);
        insert(t2, "Т3", 1, 103, 2);
        tree->SetRootValue(0);
        dlg = std::make_unique<TFrmNewChart>();
        dlg->VTAscue = tree.get();
    }
    // The dialog holds a plain pointer to the tree, so it has to go first.
    void TearDown() override {
        dlg.reset();
        tree_test::Tree::TearDown();
    }
    // Leaves exactly one row selected and has the dialog work out again what is enabled for it.
    // The name must exist in the tree.
    void select(const char *name) {
        tree->clearSelection();
        tree->selectionModel()->select(tree->Model()->indexOf(find(name)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        dlg->UpdateAll();
    }
    std::unique_ptr<TFrmNewChart> dlg;
};

TEST_F(NewChart, GroupingAndCombinationBySelection) {
    EXPECT_EQ(dlg->windowTitle(), "Запрос данных из хранилища АИИС");
    select("Т1"); // a point without children
    EXPECT_TRUE(dlg->ActOne->isEnabled());
    EXPECT_FALSE(dlg->ActGrp->isEnabled());
    EXPECT_FALSE(dlg->ActSub->isEnabled());
    // The Tag of an action list holds the number of the current choice: 0 for ActOne, 1 for ActGrp
    // and 3 for ActAll.
    EXPECT_EQ(dlg->ActLstDataGrp->Tag, 0);
    EXPECT_FALSE(dlg->ActPrfBal->isEnabled());
    EXPECT_TRUE(dlg->ActPrfPrf->isChecked());
    select("ПС"); // a structural node with children: no single point
    EXPECT_FALSE(dlg->ActOne->isEnabled());
    EXPECT_EQ(dlg->ActLstDataGrp->Tag, 1); // the first enabled one
    EXPECT_EQ(dlg->LblDataGrp->text(), "группа точек учета");
    EXPECT_TRUE(dlg->ActPrfBal->isEnabled());
    dlg->Click(dlg->ActPrfRel);
    EXPECT_EQ(dlg->ActLstPrf->Tag, 3);
    // A relative imbalance cannot be shown as a running total, so that switch is closed while it
    // is chosen.
    EXPECT_FALSE(dlg->ActPrfGrow->isEnabled());
    EXPECT_EQ(dlg->LblPrf->text(), "относительный небаланс");
    dlg->Click(dlg->ActPrfDif);
    EXPECT_EQ(dlg->LblPrf->text(), "небаланс, в перетоках");
    dlg->Click(dlg->ActPrfDir);
    EXPECT_EQ(dlg->LblPrf->text(), "абсолютный небаланс");
    dlg->Click(dlg->ActPrfGrow);
    EXPECT_EQ(dlg->LblPrf->text(), "небаланс нараст. итогом");
    // The third button: sub-groups for profiles, everything for the others; the choice follows.
    dlg->Click(dlg->ActSub);
    dlg->Click(dlg->ActTbl);
    EXPECT_TRUE(dlg->ActAll->isChecked());
    EXPECT_EQ(dlg->ActLstDataGrp->Tag, 3);
    dlg->Click(dlg->ActPrf);
    EXPECT_TRUE(dlg->ActSub->isChecked());
    // Choosing the current choice again only beeps.
    const int beeps = dlg->Beeps;
    dlg->Click(dlg->ActPrf);
    dlg->Click(dlg->ActSub);
    // ActPrf and ActSub are both current already, which gives one beep each and leaves both
    // checked.
    EXPECT_EQ(dlg->Beeps, beeps + 2);
    EXPECT_TRUE(dlg->ActPrf->isChecked());
}

// The period buttons behave differently by kind. Profiles take one period at a time, readings take
// a set that may not become empty, and values start on ActMnt with ActHhr closed.
TEST_F(NewChart, PeriodsOfEachKindAndTheReadingsLabel) {
    select("Т1");
    EXPECT_TRUE(dlg->ActHhr->isChecked());
    EXPECT_FALSE(dlg->PnlTarif->isVisibleTo(dlg.get())); // 30-minute data has no tariff
    dlg->Click(dlg->ActDay);
    EXPECT_TRUE(dlg->ActDay->isChecked());
    EXPECT_FALSE(dlg->ActHhr->isChecked());
    EXPECT_TRUE(dlg->PnlTarif->isVisibleTo(dlg.get()));
    dlg->Click(dlg->ActTbl);
    EXPECT_EQ(dlg->ActLstDataPrd->Tag, 4);
    EXPECT_EQ(dlg->LblDataPrd->text(), "все зарегистрированные показания");
    // All three reading periods were on, which reads as "all registered"; this click takes ActMnt
    // out and leaves the day and the month.
    dlg->Click(dlg->ActMnt);
    EXPECT_EQ(dlg->LblDataPrd->text(), "на 00:00 ежесуточно, на 1е число месяца");
    dlg->Click(dlg->ActDay);
    // ActDay has just been switched off, so the month is the only one left and the click to clear
    // it is refused.
    dlg->Click(dlg->ActMon); // the last one stays
    EXPECT_TRUE(dlg->ActMon->isChecked());
    EXPECT_EQ(dlg->LblDataPrd->text(), "на 1е число месяца");
    dlg->Click(dlg->ActMnt);
    EXPECT_EQ(dlg->LblDataPrd->text(), "на 1е число месяца и на момент опроса");
    // Back to profiles and again to readings: each kind's own checks.
    dlg->Click(dlg->ActPrf);
    EXPECT_TRUE(dlg->ActDay->isChecked());
    EXPECT_FALSE(dlg->ActMnt->isChecked());
    dlg->Click(dlg->ActTbl);
    EXPECT_FALSE(dlg->ActDay->isChecked());
    EXPECT_TRUE(dlg->ActMon->isChecked());
    EXPECT_TRUE(dlg->ActMnt->isChecked());
    dlg->Click(dlg->ActVal);
    EXPECT_TRUE(dlg->ActMnt->isChecked());
    EXPECT_FALSE(dlg->ActMon->isChecked());
    EXPECT_FALSE(dlg->ActHhr->isEnabled());
    EXPECT_FALSE(dlg->PnlTarif->isVisibleTo(dlg.get()));
    EXPECT_TRUE(dlg->PnlValue->isVisibleTo(dlg.get()));
}

// Powers can be combined with each other, while current and frequency each stand alone. The phases
// on offer follow from the value, so each change of value also rechecks the phase buttons and both
// labels.
TEST_F(NewChart, ValuesPhasesAndEnergyLabels) {
    select("Т1");
    dlg->Click(dlg->ActVal);
    // current: no three-phase sum, A checked
    EXPECT_FALSE(dlg->ActPhABC->isEnabled());
    EXPECT_TRUE(dlg->ActPhA->isChecked());
    EXPECT_EQ(dlg->LblValue->text(), "ток");
    EXPECT_EQ(dlg->LblPhase->text(), "фаза A");
    dlg->Click(dlg->ActP);
    // ActP has replaced the current, and ActQ is added to it instead of replacing it.
    dlg->Click(dlg->ActQ);
    EXPECT_EQ(dlg->LblValue->text(), "активная, реактивная мощности");
    EXPECT_TRUE(dlg->ActPhABC->isEnabled());
    // Only C is clicked, yet the label also names the sum: its check came back when the powers
    // made it available again.
    dlg->Click(dlg->ActPhC);
    EXPECT_EQ(dlg->LblPhase->text(), "фазы A, C, сумма трех фаз");
    // Going back to the current clears both powers at once and closes the three-phase sum.
    dlg->Click(dlg->ActI);
    EXPECT_FALSE(dlg->ActP->isChecked());
    EXPECT_FALSE(dlg->ActQ->isChecked());
    EXPECT_FALSE(dlg->ActPhABC->isEnabled());
    dlg->Click(dlg->ActF);
    // Frequency has no separate phases, so they are closed and the sum is the one that stays
    // checked.
    EXPECT_FALSE(dlg->ActPhA->isEnabled());
    EXPECT_TRUE(dlg->ActPhABC->isChecked());
    EXPECT_EQ(dlg->LblPhase->text(), "сумма трех фаз");
    dlg->Click(dlg->ActS);
    dlg->Click(dlg->ActS); // the last power stays
    EXPECT_TRUE(dlg->ActS->isChecked());
    EXPECT_EQ(dlg->LblValue->text(), "полная мощность");
    // Readings: directions and the shortened label.
    dlg->Click(dlg->ActTbl);
    EXPECT_EQ(dlg->ActLstEnergyKind->Tag, 1);
    EXPECT_EQ(dlg->LblEnergy->text(), "активная (от шины)");
    dlg->Click(dlg->ActRminus);
    // The Tag is a sum of bits, one for each direction: 1 for ActAplus and 8 for ActRminus make 9.
    // The label written out here has 39 characters and still fits.
    EXPECT_EQ(dlg->ActLstEnergyKind->Tag, 9);
    EXPECT_EQ(dlg->LblEnergy->text(), "активная (от шины), реактивная (к шине)");
    // Written out in full, the label would be "активная (от шины и к шине), реактивная (к шине)",
    // which is 48 characters.
    dlg->Click(dlg->ActAminus); // over 40 characters: shortened
    EXPECT_EQ(dlg->LblEnergy->text(), "актив.(от шины и к шине), реактив.(к шине)");
    // With the same directions on both sides the bracket is written once. That gives exactly 40
    // characters, so the full words return.
    dlg->Click(dlg->ActRplus);
    EXPECT_EQ(dlg->LblEnergy->text(), "активная и реактивная (от шины и к шине)");
    // All four are on at the start. The first three clicks switch theirs off, and the fourth meets
    // the last one left.
    for (QAction *a : {dlg->ActAplus, dlg->ActAminus, dlg->ActRplus, dlg->ActRminus})
        dlg->Click(a);
    EXPECT_TRUE(dlg->ActRminus->isChecked()); // the last direction stays
    // A saved tariff comes back in the menu only.
    dlg->ChooseTarif(3);
    EXPECT_EQ(dlg->LblTarif->text(), "№3");
}

TEST_F(NewChart, DateFieldsFollowTheIntervalOfTheKind) {
    FixedToday t(D(2026, 3, 20));
    // Destroying a dialog saves its settings, so the fixture's one goes before the section is
    // erased. The new one is then built with the fixed day already in force.
    dlg.reset();
    {
        TRegIniFile ini(QStringLiteral("Software\\VERAN\\LoadAnalyzer"));
        ini.EraseSection(QStringLiteral("ChartPeriods"));
    }
    dlg = std::make_unique<TFrmNewChart>();
    dlg->VTAscue = tree.get();
    select("Т1");
    dlg->Click(dlg->ActDay);
    TDateInterval &day = DatePickers->Day();
    day.SetDate2(D(2026, 3, 19));
    day.SetDate1(D(2026, 3, 10));
    // The interval was changed directly, behind the dialog's back, so the fields have to be loaded
    // from it again.
    dlg->SetDTPs();
    EXPECT_EQ(dlg->DTP1->date(), QDate(2026, 3, 10));
    // Both ends count: 19 - 10 + 1 = 10 days.
    EXPECT_EQ(dlg->LblDuration->text(), "длительность (суток): 10");
    // A changed beginning after the end moves the end, as the interval does.
    dlg->DTP1->setDate(QDate(2026, 3, 19));
    // Setting the field writes through to the interval. From 19 to 19 March is one day, not zero.
    EXPECT_EQ(day.Date1(), D(2026, 3, 19));
    EXPECT_EQ(dlg->LblDuration->text(), "длительность (суток): 1");
    // End in the open calendar: today.
    QTest::keyClick(dlg->DTP2->calendarWidget(), Qt::Key_End);
    EXPECT_EQ(dlg->DTP2->date(), QDate(2026, 3, 20));
    EXPECT_EQ(day.Date2(), D(2026, 3, 20));
    // Another kind shows its own interval.
    dlg->Click(dlg->ActMon);
    EXPECT_EQ(dlg->DTP1->date(), DayToDate(DatePickers->Mon().Date1()));
}

// Follows the choices through a full round: into the chart structure, into the settings when the
// dialog is destroyed, and into a new dialog. In between the test rewrites some stored values to
// show how each is read.
TEST_F(NewChart, StoredValuesAndTheResult) {
    select("Т2");
    dlg->Click(dlg->ActDay);
    dlg->Click(dlg->ActR);
    dlg->ChooseTarif(2);
    // Possible because Т2 has a child; for Т1 the grouping would be closed.
    dlg->Click(dlg->ActGrp);
    dlg->Click(dlg->ActPrfGrow);
    TChartStruct cs;
    dlg->FillChartStruct(cs);
    EXPECT_EQ(cs.DataKind, dkProfil);
    EXPECT_EQ(cs.Grouping, grGroup);
    EXPECT_TRUE(SamePeriods(cs.DataPrd, ap1DAY));
    EXPECT_EQ(cs.Energy, ekReactive);
    EXPECT_EQ(cs.Tarif, stTarif2);
    EXPECT_TRUE(cs.GrowSum);
    EXPECT_TRUE(cs.BiDir);
    EXPECT_EQ(cs.Profil, pkProfil);
    // Whatever period the dialog starts with, the structure must span the same number of days as
    // the two fields, both ends included.
    EXPECT_EQ(cs.EndDate - cs.BeginDate + 1, dlg->DTP1->date().daysTo(dlg->DTP2->date()) + 1);
    dlg.reset(); // saved when the dialog goes
    {
        TRegIniFile ini(QStringLiteral("Software\\VERAN\\LoadAnalyzer"));
        EXPECT_EQ(ini.ReadString("DlgNewChart", "ActR"), "1");
        EXPECT_EQ(ini.ReadString("DlgNewChart", "ActTarif2"), "1");
        EXPECT_EQ(ini.ReadString("DlgNewChart", "ActHhr"), "0");
        // 2 keeps the form's state, 0 and 1 set it.
        ini.WriteString("DlgNewChart", "ActPrfDir", "0");
        ini.WriteString("DlgNewChart", "ActPrfGrow", "2");
        ini.WriteString("DlgNewChart", "ActI", "1");
        ini.WriteString("DlgNewChart", "ActP", "0");
        // Writes the changed values out before the next dialog opens the store for itself.
        ini.Sync();
    }
    dlg = std::make_unique<TFrmNewChart>();
    dlg->VTAscue = tree.get();
    select("Т2");
    EXPECT_TRUE(dlg->ActDay->isChecked());
    EXPECT_TRUE(dlg->ActR->isChecked());
    EXPECT_FALSE(dlg->ActPrfDir->isChecked());
    // It was switched on above, but a stored 2 means the old dialog's state is not brought back.
    EXPECT_FALSE(dlg->ActPrfGrow->isChecked()); // the form's default
    EXPECT_TRUE(dlg->ActTarif[2]->isChecked() || dlg->TarifIndex == 0);
    EXPECT_EQ(dlg->TarifIndex, 0); // the tariff in force stays the total
    TChartStruct cs2;
    dlg->FillChartStruct(cs2);
    // ChooseTarif(2) gave stTarif2 in the first dialog; the new one reports the total although
    // tariff 2 was saved.
    EXPECT_EQ(cs2.Tarif, stSumTarif);
    // readings: the reading moments and registers
    dlg->Click(dlg->ActTbl);
    dlg->Click(dlg->ActRplus);
    dlg->FillChartStruct(cs2);
    EXPECT_EQ(cs2.DataKind, dkTablo);
    // ActAplus is on from the start, so the one click on ActRplus makes a set of two.
    EXPECT_EQ(cs2.Tablo, (std::set<TEnergyKindDir>{ekActiveDirect, ekReactiveDirect}));
    // These come from the checks on ActDay, ActMon and ActMnt set up by the fixture; ActMnt is the
    // one that gives tpNoPrd.
    EXPECT_EQ(cs2.TabloPrd, (std::set<TTabloPrd>{tpDay, tpMon, tpNoPrd}));
}

TEST_F(NewChart, ScreenshotsOfEachKindWithAPictureHint) {
    select("Т2");
    dlg->resize(560, 620);
    dlg->show();
    for (QAction *a : {dlg->ActPrf, dlg->ActVal, dlg->ActTbl}) {
        // The kind already in force is not clicked, as that would only beep.
        if (!a->isChecked())
            dlg->Click(a);
        // Lets pending layout and paint events run, so the picture shows the new kind.
        QTest::qWait(30);
        EXPECT_FALSE(testing_support::grabToPng(dlg.get(), ("LoadAnalyzer_new_chart_" + a->objectName()).toStdString()).empty());
    }
    // The grouping button's hint with its picture.
    QToolButton *btn = dlg->findChild<QToolButton *>("BtnGrp");
    ASSERT_NE(btn, nullptr);
    // The tooltip event is sent directly, with the point in both button and screen coordinates,
    // instead of waiting for the mouse to hover.
    QHelpEvent help(QEvent::ToolTip, btn->rect().center(), btn->mapToGlobal(btn->rect().center()));
    QApplication::sendEvent(btn, &help);
    TGrHint *hint = GrHintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->ImgFound());
    EXPECT_TRUE(hint->TextHint().startsWith(" групповой анализ данных:"));
    EXPECT_FALSE(testing_support::grabToPng(hint, "LoadAnalyzer_picture_hint").empty());
    hint->hide();
    // Armed before exec, which blocks until the dialog closes. Escape closes it, and that must
    // count as rejected.
    testing_support::WhenModal ok([](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); });
    // The dialog is on screen as an ordinary window; it is hidden so that exec can show it again
    // as a modal one.
    dlg->hide();
    EXPECT_EQ(dlg->exec(), QDialog::Rejected);
}

} // namespace
