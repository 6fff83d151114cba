// The branch dialog, the inherited-interval frame, the moment setting and its frame, the row and
// column size dialog: driven as a person would, each grabbed to a screenshot.
#include "AlgFixture.h"

#include "Framemoment.h"
#include "Rowcolsize.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"

#include "ModalWindow.h"
#include "Platform/Format/Format.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

namespace alg_test {

namespace fmt = platform::format;

namespace {
// Time parts left out are zero, so at(2006, 3, 1) is midnight at the start of that day. The value
// counts in days, which is why a later test can expect 1.5 for a day and twelve hours.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return fmt::encodeDateTime(y, mo, d, h, mi, s);
}
QString text(double t) {
    return QString::fromStdString(fmt::formatDateTime("dd.mm.yyyy hh:nn:ss", t));
}
// The period is switched on at once; a test that needs it off goes through the frame's check box.
// The type is one of the Russian period words, given as UTF-8.
TPeriod period(int n, const char *type) {
    TPeriod p;
    p.On = true;
    p.PeriodValue = n;
    p.PeriodType = QString::fromUtf8(type);
    return p;
}
// Goes down first children only, which is enough for an interval chain where a row has one row
// below it. An empty tree gives null, and the callers dereference the result without a check, so
// the chain must already be shown.
QTreeWidgetItem *innermost(QTreeWidget *tree) {
    QTreeWidgetItem *i = tree->topLevelItem(0);
    while (i && i->childCount() > 0)
        i = i->child(0);
    return i;
}
} // namespace

// Each period is counted from 1 inside the interval of the row above. March 2006 is narrowed to
// its 2nd ten days (11 to 20), then to the 3rd day of those (the 13th), then to the 5th hour of
// that day (04:00:00 to 04:59:59). The end shown is the last second inside the period, while the
// report's own absolute interval keeps its end as given.
TEST_F(AlgTest, TheInheritedIntervalFrameShowsTheChainAndRecomputesTheLastRow) {
    report->Interval = AbsoluteInterval(at(2006, 3, 1), at(2006, 4, 1));
    auto outer = std::make_unique<TAlgBranch>(report.get(), nullptr);
    outer->Name = "Месяц";
    outer->Period = period(2, "декада");
    auto inner = std::make_unique<TAlgBranch>(report.get(), outer.get());
    inner->Name = "Сутки";
    inner->Period = period(3, "день");
    auto *a = add(std::make_unique<TPlainAlg>(), "Арифм1");
    a->Branch = inner.get();
    a->Period = period(5, "час");
    TIntChain chain;
    a->BuildIntervalChain(true, chain);
    TfrmInhInt frame;
    frame.resize(520, 260);
    frame.ShowChain(chain);
    ASSERT_EQ(frame.ElTreeInh->topLevelItemCount(), 1);
    QTreeWidgetItem *root = frame.ElTreeInh->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Сменный");
    EXPECT_EQ(root->text(1), "01.03.2006 00:00:00 - 01.04.2006 00:00:00");
    EXPECT_EQ(root->child(0)->text(0), "Месяц");
    EXPECT_EQ(root->child(0)->text(1), "11.03.2006 00:00:00 - 20.03.2006 23:59:59");
    EXPECT_EQ(root->child(0)->child(0)->text(0), "Сутки");
    EXPECT_EQ(innermost(frame.ElTreeInh)->text(0), "Арифм1");
    EXPECT_EQ(innermost(frame.ElTreeInh)->text(1), "13.03.2006 04:00:00 - 13.03.2006 04:59:59");
    EXPECT_EQ(frame.LblResInt->text(), "Результирующий диапазон: 13.03.2006 04:00:00 - 13.03.2006 04:59:59");
    EXPECT_TRUE(frame.ChBoxPeriod->isChecked());
    EXPECT_EQ(frame.RxSpEdPeriod->value(), 5);
    // The ending agrees with the period word: "-й" for the masculine "час" here, "-е" for the
    // neuter "полчаса" below. It has to change together with the combo box.
    EXPECT_EQ(frame.LblPeriod->text(), "-й");
    EXPECT_FALSE(frame.Timer->isActive()) << "no border uses the current time";
    EXPECT_FALSE(testing_support::grabToPng(&frame, "JReports_inherited_interval").empty());

    // The user picks the 2nd half hour: the last row follows from the row above it.
    frame.CBoxPeriod->setCurrentText("полчаса");
    EXPECT_EQ(frame.LblPeriod->text(), "-е");
    frame.RxSpEdPeriod->setValue(2);
    // The half hours are counted from the start of the 13th, the row above, and not from the 04:00
    // hour shown before. That hour was this row's own period, which the new choice replaces, so
    // the 2nd one is 00:30:00 to 00:59:59.
    EXPECT_EQ(innermost(frame.ElTreeInh)->text(1), "13.03.2006 00:30:00 - 13.03.2006 00:59:59");
    frame.ChBoxPeriod->setChecked(false);
    EXPECT_FALSE(frame.CBoxPeriod->isEnabled());
    // With no period of its own the last row takes over the interval of the row above, here the
    // whole of the 13th.
    EXPECT_EQ(innermost(frame.ElTreeInh)->text(1), "13.03.2006 00:00:00 - 13.03.2006 23:59:59");
    // The setting starts with values the frame never showed, so a 9 left after reading proves that
    // ReadPeriod writes only the switch when the period is off. Once the box is checked again, the
    // number and type are written as well.
    TPeriod read = period(9, "год");
    frame.ReadPeriod(read);
    EXPECT_FALSE(read.On);
    EXPECT_EQ(read.PeriodValue, 9) << "a period switched off keeps its value and type";
    frame.ChBoxPeriod->setChecked(true);
    frame.ReadPeriod(read);
    EXPECT_EQ(read, period(2, "полчаса"));

    // A border on the current time runs the timer; its tick rebuilds with the clock.
    report->Interval.End.TypeBorder = 1;
    report->Interval.End.CurTime = true;
    // A fixed time in place of the system clock keeps the chain independent of the day the test
    // runs on.
    double now = at(2006, 3, 20, 10);
    SetIntervalClock([&] { return now; });
    TIntChain moving;
    a->BuildIntervalChain(true, moving);
    frame.ShowChain(moving);
    EXPECT_TRUE(frame.Timer->isActive());
    // Only the start of the timer is of interest here, so it is stopped before a tick can rebuild
    // the rows.
    frame.Timer->stop();
    // The algorithm belongs to the fixture and still points at the inner branch, which was built
    // with the outer one as its parent. Handing both to the fixture keeps them alive after the
    // body ends, and the move leaves their addresses unchanged.
    branches.push_back(std::move(inner));
    branches.push_back(std::move(outer));
}

TEST_F(AlgTest, TheBranchDialogEditsBindingAndIntervalAndAppliesTheInheritance) {
    report->Interval = AbsoluteInterval(at(2006, 3, 1), at(2006, 4, 1));
    report->LinkToPsp = false;
    report->DBAlias = "ARCH";
    auto branch = std::make_unique<TAlgBranch>(report.get(), nullptr);
    branch->TreeItem = new QTreeWidgetItem(reportItem, {branch->Name});
    auto *a = add(std::make_unique<TPlainAlg>(), "Арифм1");
    a->Branch = branch.get();
    a->DBParams = {MakeParam(125, 1, 2, 0, 17, "Давление")};
    a->RefreshDBAlias();
    // The binding is still by database here, so the cell names the parameter by its id, 125. The
    // reference has to be in place before the dialog runs, because its rewriting on OK is checked
    // at the end.
    host->sheet().setCellValue(0, 0, rp::CellValue::string("[Арифм1.П125.Знач]"));

    QString title;
    int heightWithFrame = 0, heightWithout = 0;
    // Configure blocks in the modal dialog, so the handler must be set up before the call. It
    // drives the open window and closes it with OK; what is needed afterwards goes out through the
    // captured variables.
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *d = qobject_cast<TfrmAlgBranch *>(w);
        ASSERT_TRUE(d);
        testing_support::processEvents(20);
        title = d->windowTitle();
        EXPECT_EQ(d->EdName->text(), "Новая ветвь");
        EXPECT_TRUE(d->ChBoxInheritLink->isChecked());
        // While the binding is inherited, the box shows the report's value but cannot be changed.
        EXPECT_FALSE(d->ChBoxLinkToPsp->isEnabled());
        EXPECT_FALSE(d->ChBoxLinkToPsp->isChecked());
        EXPECT_TRUE(d->frmSelDB->isVisible());
        EXPECT_EQ(d->frmSelDB->Alias, "ARCH");
        EXPECT_TRUE(d->InhInterv->isVisible());
        EXPECT_FALSE(d->Interv->isVisible());
        EXPECT_TRUE(d->BtnOk->isEnabled());
        // Taken while the database frame is visible, to be compared with the height after the
        // frame has gone.
        heightWithFrame = d->height();
        EXPECT_FALSE(testing_support::grabToPng(d, "JReports_branch_dialog_database").empty());
        // Name cleared: no OK; the innermost chain row follows the name.
        d->EdName->clear();
        EXPECT_FALSE(d->BtnOk->isEnabled());
        d->EdName->insert("Смена");
        EXPECT_EQ(innermost(d->InhInterv->ElTreeInh)->text(0), "Смена");
        // Own binding by passport: the database frame goes and the form shrinks.
        d->ChBoxInheritLink->click();
        EXPECT_TRUE(d->ChBoxLinkToPsp->isEnabled());
        d->ChBoxLinkToPsp->click();
        testing_support::processEvents(20);
        EXPECT_FALSE(d->frmSelDB->isVisible());
        heightWithout = d->height();
        // Binding by passport needs no database, so OK stays available although the database frame
        // is hidden.
        EXPECT_TRUE(d->BtnOk->isEnabled());
        // Own interval.
        d->ChBoxInheritInt->click();
        EXPECT_TRUE(d->Interv->isVisible());
        EXPECT_FALSE(d->InhInterv->isVisible());
        testing_support::processEvents(20);
        EXPECT_FALSE(testing_support::grabToPng(d, "JReports_branch_dialog_passports").empty());
        d->BtnOk->click();
    });
    EXPECT_EQ(branch->Configure(true), mrOk);
    // Without this check a dialog that never opened would go unnoticed, along with the
    // expectations inside the handler.
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(title, "Добавление ветви алгоритмов");
    EXPECT_LT(heightWithout, heightWithFrame);
    EXPECT_EQ(branch->Name, "Смена");
    EXPECT_EQ(branch->TreeItem->text(0), "Смена");
    EXPECT_FALSE(branch->InheritDBAl);
    EXPECT_TRUE(branch->LinkToPsp);
    EXPECT_FALSE(branch->InheritIntrv);
    EXPECT_EQ(branch->Interval.Beg.TypeBorder, 0) << "the own interval starts from the inherited one";
    EXPECT_EQ(branch->Interval.Beg.AbsDate, report->Interval.Beg.AbsDate);
    EXPECT_EQ(branch->Interval.End.AbsDate, report->Interval.End.AbsDate);
    EXPECT_TRUE(a->LinkToPsp) << "the algorithm below was refreshed";
    // The reference to id 125 is rewritten for the passport binding from the values given to
    // MakeParam: 1, 2, 0 and 17 become С1Т2Г0И17. The algorithm and output names stay as they
    // were.
    EXPECT_EQ(host->text(0, 0), "[Арифм1.С1Т2Г0И17.Знач]");

    // Cancel changes nothing; the properties caption.
    testing_support::WhenModal cancel([&](QWidget *w) {
        auto *d = qobject_cast<TfrmAlgBranch *>(w);
        title = d->windowTitle();
        d->EdName->setText("Другое");
        d->BtnCncl->click();
    });
    EXPECT_EQ(branch->Configure(false), mrCancel);
    EXPECT_EQ(title, "Свойства ветви алгоритмов");
    EXPECT_EQ(branch->Name, "Смена");
    // The algorithm still points at this branch, so the fixture takes it over and keeps it beyond
    // the body.
    branches.push_back(std::move(branch));
}

// RelDT picks the border and the direction: 0 adds the offset to the beginning, 1 subtracts it
// from the beginning, 2 adds it to the end and 3 subtracts it from the end. With 3 and one hour,
// 02.03 00:00 becomes 01.03 23:00. An absolute setting ignores the offset and both borders.
TEST(Moment, ResolvesRelativeAndAbsoluteSettings) {
    const double b = at(2006, 3, 1), e = at(2006, 3, 2);
    struct Case {
        bool abs;
        int rel, days, hours, mins, secs;
        const char *expected;
    };
    const Case cases[] = {
        {false, 3, 0, 1, 0, 0, "01.03.2006 23:00:00"},
        {false, 0, 1, 2, 30, 30, "02.03.2006 02:30:30"},
        {false, 1, 0, 0, 0, 30, "28.02.2006 23:59:30"},
        {false, 2, 2, 0, 0, 0, "04.03.2006 00:00:00"},
        {true, 3, 5, 5, 5, 5, "15.06.2010 12:00:00"},
    };
    for (const Case &c : cases) {
        TMomentSetting s;
        s.Abs = c.abs;
        // Filled in for the relative cases too, so their results also show that the fixed date
        // plays no part in them.
        s.DateTime = at(2010, 6, 15, 12);
        s.RelDT = static_cast<uint8_t>(c.rel);
        s.Days = c.days, s.Hours = c.hours, s.Mins = c.mins, s.Secs = c.secs;
        EXPECT_EQ(text(ResolveMoment(s, b, e)), c.expected) << c.rel;
    }
    // Neither border enters the result here: one day and 12/24 of a day give 1.5.
    TMomentSetting odd;
    odd.RelDT = 7;
    odd.Days = 1;
    odd.Hours = 12;
    EXPECT_DOUBLE_EQ(ResolveMoment(odd, b, e), 1.5) << "outside 0 to 3: the bare offset";
    TMomentSetting precise;
    // With both borders at zero only the offset is left: 1 + 2/24 + 30/1440 + 30/86400 =
    // 1.1045138889. The tight tolerance catches parts that are rounded before they are added.
    precise.Days = 1, precise.Hours = 2, precise.Mins = 30, precise.Secs = 30;
    EXPECT_NEAR(ResolveMoment(precise, 0, 0), 1.104513888888889, 1e-15);
}

TEST(Moment, TheTemplateElementReadsAttributeByAttribute) {
    TMomentSetting s;
    s.Abs = true;
    s.DateTime = at(2006, 3, 1, 7, 30, 15);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Algoritm");
    SaveMomentToXml(s, root, "Moment1");
    // The same setting is reused with its date still filled in, so the missing DateTime attribute
    // below comes from the mode and not from an empty field. Only the attributes of the current
    // mode are written.
    s.Abs = false;
    s.RelDT = 3;
    s.Hours = 1;
    SaveMomentToXml(s, root, "Moment2");
    EXPECT_STREQ(root.child("Moment1").attribute("abs").value(), "True");
    EXPECT_STREQ(root.child("Moment1").attribute("DateTime").value(), "01.03.2006 07:30:15");
    EXPECT_FALSE(root.child("Moment1").attribute("RelDT"));
    EXPECT_STREQ(root.child("Moment2").attribute("RelDT").value(), "3");
    EXPECT_FALSE(root.child("Moment2").attribute("DateTime"));
    struct Case {
        const char *xml;
        std::function<void(const TMomentSetting &)> check;
    };
    // The values loaded over are chosen to be recognisable: a RelDT of 2, Days of 4 or the date of
    // 2000 seen after loading was kept and not read.
    TMomentSetting base;
    base.RelDT = 2;
    base.Days = 4;
    base.DateTime = at(2000, 1, 1);
    const Case cases[] = {
        {R"(<A><M abs="False"/></A>)",
         [&](const TMomentSetting &m) {
             EXPECT_FALSE(m.Abs);
             EXPECT_EQ(m.RelDT, 2);
             EXPECT_EQ(m.Days, 4);
         }},
        {R"(<A><M abs="true" DateTime="05.05.2005 05:05:05"/><M abs="False" Days="9"/></A>)",
         [&](const TMomentSetting &m) {
             // Saving writes "True", but reading accepts the lower-case spelling as well.
             EXPECT_TRUE(m.Abs);
             EXPECT_EQ(text(m.DateTime), "05.05.2005 05:05:05");
             EXPECT_EQ(m.Days, 4) << "the first element only";
         }},
        {R"(<A><M abs="x" RelDT="300" Days="y" Hours="5" DateTime="31.02.2005 00:00:00"/></A>)",
         [&](const TMomentSetting &m) {
             EXPECT_FALSE(m.Abs);
             // RelDT is a byte, and 300 cut down to it would be 44. The kept 2 shows that the
             // value is refused as a whole. The non-numeric Days and the impossible 31 February
             // leave their fields alone in the same way.
             EXPECT_EQ(m.RelDT, 2);
             EXPECT_EQ(m.Days, 4);
             EXPECT_EQ(m.Hours, 5) << "the next attribute is still read";
             EXPECT_EQ(m.DateTime, at(2000, 1, 1));
         }},
        {R"(<A><Other abs="True"/></A>)", [&](const TMomentSetting &m) { EXPECT_EQ(m, base); }},
    };
    for (const Case &c : cases) {
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(c.xml));
        // A fresh copy for each case, so that one case's values cannot leak into the next.
        TMomentSetting m = base;
        LoadMomentFromXml(m, d.document_element(), "M");
        c.check(m);
    }
    // Written and read back: the same setting.
    TMomentSetting back;
    LoadMomentFromXml(back, root, "Moment2");
    EXPECT_EQ(back.RelDT, 3);
    EXPECT_EQ(back.Hours, 1);
}

TEST(Moment, TheFrameShowsReadsAndSwitchesWithTheMode) {
    TfrmMoment frame;
    frame.resize(460, 230);
    frame.show();
    EXPECT_TRUE(frame.RdBtnRelDT->isChecked());
    EXPECT_TRUE(frame.Timer->isActive()) << "the relative mode runs the timer";
    EXPECT_FALSE(frame.DatePicker->isEnabled());
    // The borders are set before the setting is shown, because both labels are worked out from
    // them.
    frame.ParentBegin = at(2006, 3, 1);
    frame.ParentEnd = at(2006, 3, 2);
    TMomentSetting s;
    s.Abs = false;
    s.DateTime = at(2007, 8, 9, 10, 11, 12);
    s.RelDT = 3;
    s.Hours = 1;
    s.Mins = 15;
    frame.ShowSetting(s);
    EXPECT_EQ(frame.LblParentInt->text(), "Начало - 01.03.2006 00:00:00   Конец - 02.03.2006 00:00:00");
    // The end of the parent interval, 02.03 00:00, less one hour and fifteen minutes.
    EXPECT_EQ(frame.LblResDT->text(), "Результирующий момент: 01.03.2006 22:45:00");
    TMomentSetting back;
    frame.ReadSetting(back);
    EXPECT_FALSE(back.Abs);
    // The fixed date survives a reading in relative mode, and the switch to the fixed moment below
    // brings it back.
    EXPECT_EQ(text(back.DateTime), "09.08.2007 10:11:12");
    EXPECT_EQ(back.RelDT, 3);
    EXPECT_EQ(back.Hours, 1);
    EXPECT_EQ(back.Mins, 15);
    EXPECT_EQ(back.Days, 0);
    EXPECT_FALSE(testing_support::grabToPng(&frame, "JReports_moment_relative").empty());

    // The user switches to a fixed moment and changes the time.
    QTest::mouseClick(frame.RdBtnAbsDT, Qt::LeftButton);
    EXPECT_TRUE(frame.DatePicker->isEnabled());
    EXPECT_TRUE(frame.TimePicker->isEnabled());
    EXPECT_FALSE(frame.CBoxRelDT->isEnabled());
    EXPECT_FALSE(frame.RxSpEdHours->isEnabled());
    EXPECT_FALSE(frame.Timer->isActive());
    EXPECT_EQ(frame.LblResDT->text(), "Результирующий момент: 09.08.2007 10:11:12");
    frame.TimePicker->setTime(QTime(23, 0, 1));
    EXPECT_EQ(frame.LblResDT->text(), "Результирующий момент: 09.08.2007 23:00:01");
    frame.ReadSetting(back);
    EXPECT_TRUE(back.Abs);
    EXPECT_EQ(text(back.DateTime), "09.08.2007 23:00:01");
    EXPECT_EQ(back.Hours, 1) << "the relative fields stay";
    EXPECT_FALSE(testing_support::grabToPng(&frame, "JReports_moment_absolute").empty());
    frame.hide();
    // The same mode started the timer above while the frame was visible; on a hidden frame it must
    // not.
    frame.RdBtnRelDT->setChecked(true);
    EXPECT_FALSE(frame.Timer->isActive()) << "hidden with its dialog: no timer";
}

TEST(RowColSize, TheDialogReadsAsItsFlagSaysAndAnswersTheEnteredSize) {
    struct Case {
        bool row;
        const char *caption, *label;
        int help;
    };
    // The flag is false for a column and true for a row; caption, label and help number all follow
    // from it.
    for (const Case &c : {Case{false, "Ширина столбца", "Ширина столбца:", 45}, Case{true, "Высота строки", "Высота строки:", 46}}) {
        int size = 64;
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *d = qobject_cast<TfrmRowColSize *>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), c.caption);
            EXPECT_EQ(d->LblSize->text(), c.label);
            EXPECT_EQ(d->HelpContext, c.help);
            EXPECT_EQ(d->RxSpEdSize->value(), 64);
            EXPECT_EQ(d->RxSpEdSize->maximum(), 32767);
            // The old size is selected so that the typed digits replace it and are not added to
            // the 64.
            d->RxSpEdSize->selectAll();
            QTest::keyClicks(d->RxSpEdSize, "120");
            if (c.row)
                EXPECT_FALSE(testing_support::grabToPng(d, "JReports_row_col_size").empty());
            QTest::keyClick(d->RxSpEdSize, Qt::Key_Return);
        });
        EXPECT_EQ(AskRowColSize(c.row, size), 1);
        EXPECT_EQ(size, 120);
        testing_support::WhenModal cancel([](QWidget *w) { qobject_cast<TfrmRowColSize *>(w)->BtnCancel->click(); });
        // 2 is the answer for Cancel and 1 the one for Enter. After a cancel the caller's size
        // keeps the 120 entered before.
        EXPECT_EQ(AskRowColSize(c.row, size), 2);
        EXPECT_EQ(size, 120);
    }
}

} // namespace alg_test
