// The journal values at a moment: the record found for a moment, the value texts of the field kinds,
// the failures of a run, the template element, the drop, and both dialogs driven as a person would.
#include "DspFixture.h"

#include "Framemoment.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Tdspalgdm.h"
#include "Tdspvalalg.h"

#include "ModalWindow.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include "Platform/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace dsp_test {

namespace rp = platform::report;

namespace {
// Moments are counted in days from 30.12.1899, so 01.03.2026 is 46082.
double day() {
    return QDate(1899, 12, 30).daysTo(QDate(2026, 3, 1));
}
// The time of day is the fraction of the day: at(12) is 46082.5 and at(11.5) is 11:30.
double at(double hours) {
    return day() + hours / 24.0;
}
} // namespace

// Fills two journals and holds one value algorithm. Journal 1 mixes usable moments, out of time
// order, with records whose moment is missing, so the search can be tested against both.
class DspValAlgTest : public DspTest {
  protected:
    void SetUp() override {
        DspTest::SetUp();
        // Journal 1: fields 2 (moment, date and time), 3 (string), 4 (memo), 5 (time), 6 (record reference),
        // 7 (date). Journal 2 holds one field of its own.
        jdb->journal(1, "Оперативный журнал", 0);
        jdb->journal(2, "Журнал ремонтов", 1);
        jdb->field(2, 1, "Момент", 0, 35);
        jdb->field(3, 1, "Текст", 1, 37);
        jdb->field(4, 1, "Описание", 2, 38);
        jdb->field(5, 1, "Время", 3, 13);
        jdb->field(6, 1, "Ссылка", 4, 102);
        jdb->field(7, 1, "Дата", 5, 12);
        jdb->field(8, 2, "Ремонт", 0, 37);
        // Attribute Fn holds the value of field n. The moments run 10:00, 12:00, 11:00 by Id, so
        // taking the last stored record would not pass for taking the latest one.
        jdb->record(1, 1, 0, "<R F2=\"01.03.2026 10:00:00\" F3=\"десять\" F4=\"одна строка\" F5=\"23:00\" F6=\"5\"/>");
        // Stored as windows-1251 bytes without a declaration, so the search reads both encodings
        // in one run.
        jdb->record(2, 1, 1, "<R F2=\"01.03.2026 12:00:00\" F3=\"двенадцать\" F5=\"00:00:00\"/>", true);
        jdb->record(3, 1, 2, "<R F2=\"01.03.2026 11:00:00\" F3=\"одиннадцать\" F4=\"первая&#10;вторая&#10;третья\" "
                             "F5=\"22:15\"/>");
        // The last three records have no moment attribute, an empty one, and no XML at all. The
        // search must pass over them without an error.
        jdb->record(4, 1, 3, "<R F3=\"без момента\"/>");
        jdb->record(5, 1, 4, "<R F2=\"\" F3=\"пустой момент\"/>");
        jdb->record(6, 1, 5, "", false, true);
        // add takes over the unique_ptr; alg only points to the object and must not be used after
        // TearDown.
        alg = add(std::make_unique<TDspValAlg>(), "ЗначОперЖурн1");
    }
    // The label of the moment field stays "Момент" even when another field is chosen. The output
    // name is made from the journal and value labels, as in "Оперативный журнал_Текст".
    TDspValParam value(int momField, int valField, const QString &valName = QStringLiteral("Текст")) {
        TDspValParam v;
        v.JrnlId = 1;
        v.JrnlDescrp = QStringLiteral("Оперативный журнал");
        v.MomFieldId = momField;
        v.MomFieldDescrp = QStringLiteral("Момент");
        v.ValFieldId = valField;
        v.ValFieldDescrp = valName;
        return v;
    }
    // An absolute moment makes the result independent of the report interval.
    void setMoment(double m) {
        alg->Moment.Abs = true;
        alg->Moment.DateTime = m;
    }
    QString out(const QString &name) { return alg->GetOutValue(name).toString(); }
    TDspValAlg *alg = nullptr;
};

// The moment is an inclusive upper limit: at 11:00 the record of exactly 11:00 answers, at 11:30
// it still does, and at 9:00 no record qualifies, so the text is empty.
TEST_F(DspValAlgTest, TheLatestRecordNotAfterTheMomentGivesTheValue) {
    alg->DspValParams = {value(2, 3)};
    struct Case {
        double moment;
        const char *text;
    };
    for (const Case &c : {Case{11.5, "одиннадцать"}, Case{11, "одиннадцать"}, Case{12, "двенадцать"}, Case{9, ""},
                          Case{10.5, "десять"}}) {
        SCOPED_TRACE(c.moment);
        setMoment(at(c.moment));
        alg->Execute();
        // This output gives the moment that was asked for, not the moment of the record found.
        EXPECT_DOUBLE_EQ(alg->GetOutValue("ЗадВремя").toDouble(), at(c.moment));
        EXPECT_EQ(out("Оперативный журнал_Текст"), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(DspAlgDM, nullptr);
    // A name that is not among the outputs gives EmptyDataSymb.
    EXPECT_EQ(out("Другое"), EmptyDataSymb);
}

TEST_F(DspValAlgTest, MomentResolvedFromTheIntervalAndNoValuesNoDatabase) {
    // The algorithm must use its own interval, from 00:00 to 12:00 of the fixed day. Its end less
    // 30 minutes is 11:30.
    alg->InheritIntrv = false;
    TIntTmp t;
    InitIntervalSetting(t);
    t.Beg.TypeBorder = 0;
    t.Beg.AbsDate = day();
    t.Beg.Time = 0;
    t.End.TypeBorder = 0;
    t.End.AbsDate = day();
    t.End.Time = 12.0 / 24;
    alg->Interval = t;
    alg->Moment.RelDT = 3; // end minus 30 minutes
    alg->Moment.Mins = 30;
    // A connection attempt would now fail and be logged, so a clean log shows that none was made.
    jdb->writeIni("Base\\Missing.fdb");
    alg->Execute();
    // Compared with a tolerance because the moment comes from arithmetic on fractions of a day.
    EXPECT_NEAR(alg->GetOutValue("ЗадВремя").toDouble(), at(11.5), 1e-9);
    EXPECT_FALSE(log->contains("Ошибка при подключении")) << "no values: the database is never opened";
    jdb->writeIni("Base\\Ziveredaze.fdb");
    // With one value to fetch the database is needed again, and 11:30 leads to the record of
    // 11:00.
    alg->DspValParams = {value(2, 3)};
    alg->Execute();
    EXPECT_EQ(out("Оперативный журнал_Текст"), "одиннадцать");
}

TEST_F(DspValAlgTest, ValueTextsOfTheKinds) {
    struct Case {
        const char *what;
        int momField, valField;
        double moment;
        const char *text;
    };
    // The time-only case reads 23:00, 00:00:00 and 22:15 from field 5. Such a time has no day, so
    // 23:00 is not held to be after 11:30 of the fixed day; it is the latest of them, and record 1
    // answers with "десять". Field 6 exists but its kind, 102, has no field class, while field 99
    // was never stored; both give empty text instead of an error.
    const std::vector<Case> cases = {
        {"a multi-line memo gives the whole text", 2, 4, 11.5, "первая\nвторая\nтретья"},
        {"a one-line memo gives its line", 2, 4, 10.5, "одна строка"},
        {"a kind without a field class gives an empty text", 2, 6, 10.5, ""},
        {"a value field that no longer exists gives an empty text", 2, 99, 10.5, ""},
        {"a time-only moment: the latest time of day, and 00:00 never counts", 5, 3, 11.5, "десять"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        alg->DspValParams = {value(c.momField, c.valField, "В")};
        setMoment(at(c.moment));
        alg->Execute();
        EXPECT_EQ(alg->GetOutValue("Оперативный журнал_В"), QVariant(QString::fromUtf8(c.text)));
    }
}

TEST_F(DspValAlgTest, EqualMomentsTakeTheFirstReturnedAndEqualNamesTheFirstValue) {
    // The same 11:00 as record 3 under a higher Id, so only the rule for equal moments decides
    // between them.
    jdb->record(7, 1, 6, "<R F2=\"01.03.2026 11:00:00\" F3=\"тоже одиннадцать\"/>");
    alg->DspValParams = {value(2, 3), value(2, 3)};
    // Only the field changes, not its label, so the two values read different fields but share one
    // output name.
    alg->DspValParams[1].ValFieldId = 4;
    setMoment(at(11.5));
    alg->Execute();
    EXPECT_EQ(alg->DspValParams[0].Value, "одиннадцать");
    EXPECT_EQ(alg->DspValParams[1].Value, "первая\nвторая\nтретья");
    EXPECT_EQ(out("Оперативный журнал_Текст"), "одиннадцать") << "both carry the same name: the first one answers";
    alg->TreeItem->setText(0, {});
    alg->ShowInTree();
    // The first child is the requested moment and the values follow in list order, so a value's
    // child index is its list index plus one.
    ASSERT_EQ(alg->TreeItem->childCount(), 3);
    EXPECT_EQ(alg->TreeItem->child(0)->text(0), "ЗадВремя");
    EXPECT_EQ(alg->TreeItem->child(1)->text(0), "Оперативный журнал_Текст");
    // The second column is built from the journal and field Ids: journal 1 and field 3 give
    // "Ж1_П3". It tells apart two values that share a name.
    EXPECT_EQ(alg->TreeItem->child(1)->text(1), "Ж1_П3");
    EXPECT_EQ(alg->TreeItem->child(2)->text(1), "Ж1_П4");
    EXPECT_EQ(alg->TreeItem->text(1), "Значения из оперативных журналов");
    // A reference has the form [algorithm name.output name]; the report's cells use this text to
    // fetch the value.
    EXPECT_EQ(alg->GetOutRefText(alg->TreeItem->child(1)), "[ЗначОперЖурн1.Оперативный журнал_Текст]");
    EXPECT_EQ(alg->GetOutRefText(alg->TreeItem->child(0)), "[ЗначОперЖурн1.ЗадВремя]");
}

// A missing ini or an unreachable database must not stop a report run: Execute returns normally,
// the values are empty, and the cause is logged once.
TEST_F(DspValAlgTest, AFailedRunLeavesEmptyValuesAndOneEvent) {
    alg->DspValParams = {value(2, 3)};
    // A text from an earlier run, which must not survive the failed one.
    alg->DspValParams[0].Value = "старое";
    setMoment(at(11.5));
    // The counter is compared with its value before the runs, so boxes asked for earlier do not
    // matter.
    const int boxesBefore = platform::messageBoxesAsked();
    QFile::remove(QString::fromStdString(jdb->iniPath));
    EXPECT_NO_THROW(alg->Execute());
    EXPECT_EQ(out("Оперативный журнал_Текст"), "");
    EXPECT_EQ(log->count("Не найден файл настройки БД оперативного журнала диспетчера!"), 1);
    // The moment is set even though the database could not be used, since it does not depend on
    // any record.
    EXPECT_DOUBLE_EQ(alg->GetOutValue("ЗадВремя").toDouble(), at(11.5));

    jdb->writeIni("Base\\Missing.fdb");
    log->lines.clear();
    EXPECT_NO_THROW(alg->Execute());
    EXPECT_EQ(log->count("Ошибка при подключении к БД оперативного журнала диспетчера:\n"), 1);
    EXPECT_EQ(platform::messageBoxesAsked(), boxesBefore) << "a report run shows nothing";
    EXPECT_EQ(DspAlgDM, nullptr);
}

// Unlike a failed connection, bad data in a record does throw out of Execute, with the algorithm's
// name and the offending text in the message.
TEST_F(DspValAlgTest, AMalformedMomentTextStopsTheBuildWithItsMessage) {
    jdb->record(8, 1, 7, "<R F2=\"вчера\" F3=\"x\"/>");
    alg->DspValParams = {value(2, 3)};
    setMoment(at(11.5));
    try {
        // Caught by hand because the whole message is compared; FAIL covers the case where nothing
        // is thrown.
        alg->Execute();
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(std::string(e.what()),
                  "Ошибка при запросе данных для алгоритма 'ЗначОперЖурн1'\nиз БД диспетчера:\n'вчера' не является "
                  "правильной датой и временем");
    }
    // The current module is cleared on the way out of an exception as well.
    EXPECT_EQ(DspAlgDM, nullptr);
    jdb->exec("DELETE FROM DOC_RECORDS WHERE ID = 8");
    // The moment text is valid this time but the tag is never closed, so only the parsing can
    // fail.
    jdb->record(8, 1, 7, "<R F2=\"01.03.2026 11:10:00\"");
    EXPECT_THROW(alg->Execute(), std::runtime_error) << "a record that does not parse";
}

// Checks the exact text written to a template, then what a load does with full, partial and
// missing elements.
TEST_F(DspValAlgTest, TemplateElement) {
    alg->Moment.RelDT = 2;
    alg->Moment.Hours = 3;
    alg->DspValParams = {value(2, 3), value(5, 4, "Описание")};
    // A value's text is the result of a run and not a setting, so it must not appear in the saved
    // element.
    alg->DspValParams[0].Value = "не пишется";
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Algoritm");
    alg->SaveToXml(e);
    std::ostringstream s;
    e.print(s, "", pugi::format_raw);
    EXPECT_EQ(s.str(), "<Algoritm><Moment abs=\"False\" RelDT=\"2\" Days=\"0\" Hours=\"3\" Mins=\"0\" Secs=\"0\"/>"
                       "<DspValParams><DspValParam JrnlId=\"1\" JrnlDescrp=\"Оперативный журнал\" MomFieldId=\"2\" "
                       "MomFieldDescrp=\"Момент\" ValFieldId=\"3\" ValFieldDescrp=\"Текст\"/>"
                       "<DspValParam JrnlId=\"1\" JrnlDescrp=\"Оперативный журнал\" MomFieldId=\"5\" "
                       "MomFieldDescrp=\"Момент\" ValFieldId=\"4\" ValFieldDescrp=\"Описание\"/></DspValParams></Algoritm>");
    // SaveToXml writes no name, as the text above shows, so the attribute is added here for the
    // load to find.
    e.append_attribute("AlgName") = "ЗначОперЖурн7";
    TDspValAlg b;
    b.Moment.DateTime = alg->Moment.DateTime; // a relative setting does not carry it
    // With true the load takes AlgName from the element. With false, as further down, the name "X"
    // is ignored and the current one stays.
    b.LoadFromXml(e, true);
    EXPECT_EQ(b.AlgName, "ЗначОперЖурн7");
    EXPECT_EQ(b.Moment, alg->Moment);
    ASSERT_EQ(b.DspValParams.size(), 2u);
    EXPECT_EQ(b.DspValParams[1].OutName(), "Оперативный журнал_Описание");
    EXPECT_EQ(b.DspValParams[1].MomFieldId, 5);
    EXPECT_TRUE(b.DspValParams[0].Value.isEmpty());

    pugi::xml_document other;
    ASSERT_TRUE(other.load_string("<Algoritm AlgName=\"X\"><DspValParams><DspValParam JrnlId=\"4\" "
                                  "ValFieldDescrp=\"Т\"/></DspValParams></Algoritm>"));
    b.LoadFromXml(other.document_element(), false);
    EXPECT_EQ(b.AlgName, "ЗначОперЖурн7");
    // A load replaces the list instead of adding to it: two values become one. The attribute
    // ValFieldId is absent and reads as 0.
    ASSERT_EQ(b.DspValParams.size(), 1u);
    EXPECT_EQ(b.DspValParams[0].ValFieldId, 0);
    EXPECT_EQ(b.DspValParams[0].JrnlId, 4);
    ASSERT_TRUE(other.load_string("<Algoritm/>"));
    b.LoadFromXml(other.document_element(), true);
    // The two missing parts are treated differently: without DspValParams the list is emptied,
    // while without Moment the old setting stays.
    EXPECT_TRUE(b.DspValParams.empty());
    EXPECT_EQ(b.Moment, alg->Moment) << "no Moment element keeps the setting";
}

TEST_F(DspValAlgTest, DroppingTheAlgorithmVerticallyAndOneValue) {
    alg->DspValParams = {value(2, 3), value(2, 4, "Описание")};
    alg->ShowInTree();
    // The handler must be in place before the drop, because the drop opens a modal dialog and does
    // not return until it is closed.
    testing_support::WhenModal answer([](QWidget *w) {
        auto *d = qobject_cast<TfrmDropCfg *>(w);
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->ChBoxPars->isEnabled());
        d->RBtnVert->setChecked(true);
        d->BtnOk->click();
    });
    const QPoint p = host->cellPoint(1, 2);
    ASSERT_TRUE(alg->CanDropOnCell(alg->TreeItem, p));
    // The drag source is set by hand, and the mime data stays empty.
    host->dragItem = alg->TreeItem;
    QMimeData mime;
    emit host->grid->dropped(p, &mime);
    ASSERT_TRUE(host->dropped);
    EXPECT_TRUE(answer.ran());
    // Dropped vertically at column 1, row 2, the three outputs fill rows 2 to 4 of that column:
    // the moment first, then the values in list order. Column 2 stays empty, and the selection
    // covers just the cells written.
    EXPECT_EQ(host->text(1, 2), "[ЗначОперЖурн1.ЗадВремя]");
    EXPECT_EQ(host->text(1, 3), "[ЗначОперЖурн1.Оперативный журнал_Текст]");
    EXPECT_EQ(host->text(1, 4), "[ЗначОперЖурн1.Оперативный журнал_Описание]");
    EXPECT_EQ(host->text(2, 2), "");
    EXPECT_EQ(host->grid->lastSelection(), (rp::Rect{1, 2, 1, 4}));

    // Child 2 is the second value, because child 0 is the moment. A single output fills one cell,
    // and no dialog answer is prepared for it.
    host->dragItem = alg->TreeItem->child(2);
    emit host->grid->dropped(host->cellPoint(4, 1), &mime);
    EXPECT_TRUE(host->dropped);
    EXPECT_EQ(host->text(4, 1), "[ЗначОперЖурн1.Оперативный журнал_Описание]");
}

// The dialogs ---------------------------------------------------------------------------------------

TEST_F(DspValAlgTest, ValueDialogAddsAndEdits) {
    // An empty parameter is filled by the dialog in the first half and then serves as the one to
    // edit in the second.
    TDspValParam v;
    testing_support::WhenModal add([](QWidget *w) {
        auto *d = qobject_cast<TfrmDspValCfgAdd *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Добавление значения журнала");
        ASSERT_EQ(d->CmbBoxJrnl->count(), 2);
        EXPECT_EQ(d->CmbBoxJrnl->currentText(), "Оперативный журнал");
        ASSERT_EQ(d->ElTrFieldMom->topLevelItemCount(), 3) << "date and time, time, date";
        EXPECT_EQ(d->ElTrFieldMom->topLevelItem(1)->text(0), "Время");
        EXPECT_EQ(d->ElTrFieldVal->topLevelItemCount(), 6);
        // A new value starts with the first field of each list marked, so OK is available at once.
        EXPECT_EQ(TfrmDspValCfgAdd::MarkedItem(d->ElTrFieldMom), d->ElTrFieldMom->topLevelItem(0));
        EXPECT_EQ(TfrmDspValCfgAdd::MarkedItem(d->ElTrFieldVal), d->ElTrFieldVal->topLevelItem(0));
        EXPECT_TRUE(d->BtnOk->isEnabled());
        // Marks behave as radio buttons: the second mark takes the first one's place.
        d->ElTrFieldVal->topLevelItem(2)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(d->ElTrFieldVal->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // Unlike real radio buttons, a mark can be taken off without setting another, and OK must
        // then be disabled.
        d->ElTrFieldVal->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        EXPECT_FALSE(d->BtnOk->isEnabled()) << "no value field marked";
        d->ElTrFieldVal->topLevelItem(2)->setCheckState(0, Qt::Checked);
        d->ElTrFieldMom->topLevelItem(1)->setCheckState(0, Qt::Checked);
        d->show();
        testing_support::processEvents(20);
        testing_support::grabToPng(d, "TfrmDspValCfgAdd");
        // Another journal: its fields only, and no moment field there.
        d->CmbBoxJrnl->setCurrentIndex(1);
        EXPECT_EQ(d->ElTrFieldMom->topLevelItemCount(), 0);
        EXPECT_FALSE(d->BtnOk->isEnabled());
        // Changing the journal fills both field lists anew, so the marks are set again before OK.
        // Item 1 of the moment list is field 5 and item 2 of the value list is field 4, the Ids
        // checked afterwards.
        d->CmbBoxJrnl->setCurrentIndex(0);
        d->ElTrFieldMom->topLevelItem(1)->setCheckState(0, Qt::Checked);
        d->ElTrFieldVal->topLevelItem(2)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(EditDspValParam(v, true), mrOk);
    // Shows that the dialog really opened; without this the checks inside the handler could be
    // skipped unnoticed.
    EXPECT_TRUE(add.ran());
    EXPECT_EQ(v.JrnlId, 1);
    EXPECT_EQ(v.JrnlDescrp, "Оперативный журнал");
    EXPECT_EQ(v.MomFieldId, 5);
    EXPECT_EQ(v.MomFieldDescrp, "Время");
    EXPECT_EQ(v.ValFieldId, 4);
    EXPECT_EQ(v.ValFieldDescrp, "Описание");
    EXPECT_EQ(DspAlgDM, nullptr);

    // The dialog must not fall back to the first field here: it marks none and keeps OK disabled
    // until the user chooses.
    v.ValFieldId = 77; // gone since
    testing_support::WhenModal edit([](QWidget *w) {
        auto *d = qobject_cast<TfrmDspValCfgAdd *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Свойства значения журнала");
        EXPECT_EQ(d->CmbBoxJrnl->currentText(), "Оперативный журнал");
        EXPECT_EQ(TfrmDspValCfgAdd::MarkedItem(d->ElTrFieldMom)->text(0), "Время");
        EXPECT_EQ(TfrmDspValCfgAdd::MarkedItem(d->ElTrFieldVal), nullptr);
        EXPECT_FALSE(d->BtnOk->isEnabled());
        d->BtnCncl->click();
    });
    EXPECT_EQ(EditDspValParam(v, false), mrCancel);
    EXPECT_TRUE(edit.ran());
    EXPECT_EQ(v.ValFieldId, 77) << "Cancel changes nothing";
}

TEST_F(DspValAlgTest, ValueDialogFailures) {
    TDspValParam v;
    // No dialog answer is prepared for the first two failures: the call must log its box and
    // return mrCancel without waiting for anyone.
    QFile::remove(QString::fromStdString(jdb->iniPath));
    EXPECT_EQ(EditDspValParam(v, true), mrCancel);
    EXPECT_TRUE(log->contains("JReports - Ошибка!: Не найден файл настройки БД оперативного журнала диспетчера!"));
    jdb->writeIni("Base\\Missing.fdb");
    EXPECT_EQ(EditDspValParam(v, true), mrCancel);
    EXPECT_TRUE(log->contains("Ошибка при подключении к БД оперативного журнала диспетчера:\n"));
    EXPECT_EQ(DspAlgDM, nullptr);
    // A failing field read: the box, and the dialog stays open with what it read.
    jdb->writeIni("Base\\Ziveredaze.fdb");
    // The dialog is built directly this time, so the test has to provide the connected current
    // module itself. dm is declared before d and therefore outlives it.
    TDspAlgDMOwner dm;
    dm->ReadDBSettings();
    ASSERT_TRUE(dm->Connect(false));
    TfrmDspValCfgAdd d(v, true);
    ASSERT_EQ(d.CmbBoxJrnl->count(), 2);
    // Cut off behind the dialog's back, so the field read started by the next change of journal
    // fails.
    dm->IBDb.detach();
    d.CmbBoxJrnl->setCurrentIndex(1);
    EXPECT_TRUE(log->contains("JReports - Ошибка!: Ошибка при чтении полей журнала:\n"));
    EXPECT_EQ(d.ElTrFieldVal->topLevelItemCount(), 0);
    EXPECT_FALSE(d.BtnOk->isEnabled());
    // The failed read must not leave its transaction open.
    EXPECT_FALSE(dm->IBTr.InTransaction());
}

// Works on one dialog from start to end: the steps build on each other, and the algorithm is
// checked after OK.
TEST_F(DspValAlgTest, ConfigurationDialog) {
    alg->DspValParams = {value(2, 3)};
    alg->ShowInTree();
    TfrmDspValAlgCfg d(*alg, false);
    EXPECT_EQ(d.windowTitle(), "Свойства алгоритма 'ЗначОперЖурн1'");
    EXPECT_EQ(d.PgCtrl->tabText(0), "Момент времени");
    EXPECT_EQ(d.PgCtrl->tabText(1), "Оперативные журналы");
    ASSERT_EQ(d.ElTrJrnls->topLevelItemCount(), 1);
    EXPECT_EQ(d.ElTrJrnls->headerItem()->text(1), "Поле момента");
    EXPECT_EQ(d.ElTrJrnls->headerItem()->toolTip(2), "Поле, соответствующее значению");
    // Deleting and editing need a selected line, and none is selected when the dialog opens.
    EXPECT_FALSE(d.actDelVal->isEnabled());
    EXPECT_FALSE(d.actEditVal->isEnabled());
    d.show();
    d.activateWindow();
    // The Insert key below needs keyboard focus, which a widget gets only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.PgCtrl->setCurrentIndex(1);
    d.ElTrJrnls->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(d.actDelVal->isEnabled());

    // Insert: the value dialog adds a line next to the selected one.
    testing_support::WhenModal add([](QWidget *w) {
        auto *v = qobject_cast<TfrmDspValCfgAdd *>(w);
        ASSERT_TRUE(v);
        // Only the value field is changed; the moment field keeps the mark the dialog gave it.
        v->ElTrFieldVal->topLevelItem(2)->setCheckState(0, Qt::Checked);
        v->BtnOk->click();
    });
    d.ElTrJrnls->setFocus();
    QTest::keyClick(d.ElTrJrnls, Qt::Key_Insert);
    EXPECT_TRUE(add.ran());
    ASSERT_EQ(d.ElTrJrnls->topLevelItemCount(), 2);
    EXPECT_EQ(d.ElTrJrnls->topLevelItem(1)->text(2), "Описание");
    EXPECT_TRUE(d.ElTrJrnls->topLevelItem(1)->isSelected());
    testing_support::processEvents(20);
    testing_support::grabToPng(&d, "TfrmDspValAlgCfg");

    // A line dropped onto another takes its place (the list's drop handler moves it so; a drag of the
    // window system cannot run headless, so the move is asked of the list directly).
    d.ElTrJrnls->MoveLine(d.ElTrJrnls->topLevelItem(1), d.ElTrJrnls->topLevelItem(0));
    ASSERT_EQ(d.ElTrJrnls->topLevelItemCount(), 2);
    EXPECT_EQ(d.ElTrJrnls->topLevelItem(0)->text(2), "Описание");
    EXPECT_EQ(d.ElTrJrnls->topLevelItem(1)->text(2), "Текст");

    // Delete asks; only Yes deletes.
    d.ElTrJrnls->clearSelection();
    d.ElTrJrnls->topLevelItem(1)->setSelected(true);
    // The answer is queued before the action, since the question is asked and answered inside
    // trigger().
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    d.actDelVal->trigger();
    EXPECT_EQ(d.ElTrJrnls->topLevelItemCount(), 2);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    d.actDelVal->trigger();
    ASSERT_EQ(d.ElTrJrnls->topLevelItemCount(), 1);
    EXPECT_TRUE(log->contains("Подтвердите удаление: Удалить выделенный элемент из списка?"));

    // The moment page and OK.
    d.PgCtrl->setCurrentIndex(0);
    d.fMoment->RdBtnAbsDT->click();
    d.BtnOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(alg->Moment.Abs);
    ASSERT_EQ(alg->DspValParams.size(), 1u);
    // OK takes over the list as edited: the original value of field 3 is gone and the one added
    // through the dialog remains.
    EXPECT_EQ(alg->DspValParams[0].ValFieldId, 4);
    // The moment and the one remaining value: OK has also rebuilt the algorithm's tree entry.
    EXPECT_EQ(alg->TreeItem->childCount(), 2);
}

} // namespace dsp_test
