// The preview of a formed report and the export dialog.
#include "Editworkbook.h"
#include "Framegriddesigner.h"
#include "JReportsFixture.h"
#include "Rpgenerate.h"
#include "Rppreview.h"

#include "CommonUnits/EventsDll.h"
#include "ModalWindow.h"
#include "Platform/Cp1251.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/WorkbookGrid.h"
#include "Platform/Report/WorkbookPreview.h"
#include "Platform/SafeFile.h"
#include "Platform/Settings.h"
#include "RightsProject.h"
#include "RunProgram.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace jreports_test {
namespace {

namespace rp = platform::report;

// The cells of every sheet of a spreadsheet as openpyxl reads them ("A1": text), through Debian's
// python3 and its python3-openpyxl.
QJsonObject readXlsx(const QString &path) {
    // Run with python3 -c, where sys.argv[1] is the path. Empty cells are left out and values
    // become text, so the result has the form {"title": {"cells": {"A1": "..."}, "merged":
    // ["B4:D4"]}}.
    const char *py = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                cells[c.coordinate] = str(c.value)
    out[ws.title] = {"cells": cells, "merged": [str(r) for r in ws.merged_cells.ranges]}
print(json.dumps(out))
)PY";
    int code = -1;
    const QString text = testing_support::runProgram("/usr/bin/python3", {"-c", py, path}, &code);
    // An EXPECT, since ASSERT needs a function that returns void. If the program fails and prints
    // something other than JSON, the result is an empty object, which the caller checks for.
    EXPECT_EQ(code, 0) << text.toStdString();
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Fixture with a report already formed, so a test can open a preview at once. The dialogs for
// files are replaced by functions that note what they were asked.
class PreviewTest : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // Cells are column first and counted from 0: {1, 3} is B4, the cell that the export test
        // looks up by that name.
        HandMadeReport s{"Сменный", "<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо1\"/>",
                     templateOf({{{0, 0}, "Рапорт"}, {{0, 1}, "[ОбщаяИнфо1.ДатаВремяНач]"}, {{1, 3}, "слито"}})};
        // A fixed begin date, 01.03.2005, so that the default file name built from it is the same
        // on any day the test runs.
        s.interval = "<Interval><Beg TypeBorder=\"0\" AbsDate=\"01.03.2005\" CurTime=\"False\" Time=\"07:00:00\"/>"
                     "<End TypeBorder=\"2\" Monthes=\"0\" Days=\"1\" Hours=\"0\" Mins=\"0\" Secs=\"0\"/></Interval>";
        writeReports({s});
        start();
        ASSERT_TRUE(open("Сменный"));
        // The rectangle runs from column 1, row 3 to column 3, row 3, which is B4:D4. It has to be
        // merged before the report is formed, or the formed workbook would not have it.
        ASSERT_TRUE(main->vgrReportTemplate.worksheet(0).merge(rp::Rect{1, 3, 3, 3}));
        ASSERT_TRUE(GenerateReport(false, true));
        // Tests below look for the merge and for the edited cell in the window's own workbook, so
        // it has to hold the formed report as well.
        main->vgrWorkbook = *CurrentReport->FormedReport;
        // Keeps each request and answers with chosen. While a test leaves chosen unset the action
        // gets an empty path, which is enough to look at the requests.
        RunFileDialog = [this](QWidget *, const TFileDialogRequest &r) {
            requests.push_back(r);
            return chosen;
        };
    }
    // With formed set the preview shows the current report; otherwise it stands for the preview of
    // a file, of which these tests use the name. The pointer owns the window although main is its
    // parent; Qt takes a deleted child off its parent's list.
    std::unique_ptr<TfrmRpPreview> preview(bool formed = true) {
        auto p = std::make_unique<TfrmRpPreview>(formed, formed ? QString() : QString("/tmp/старый.grw"), main.get());
        // Takes the place of opening a document, so no outside program starts and the test can see
        // which file would have been opened.
        p->OpenFile = [this](const QString &f) {
            opened = f;
            return true;
        };
        p->show();
        processEvents();
        return p;
    }
    QString file(const char *name) const { return QString::fromStdString(project->path(name)); }
    QString chosen;
    QString opened;
    std::vector<TFileDialogRequest> requests;
};

TEST_F(PreviewTest, TheDefaultNameIsTheReportsNameAndTheBeginDate) {
    auto p = preview();
    EXPECT_EQ(p->windowTitle(), "Предварительный просмотр рапорта - Сменный");
    // The begin date 01.03.2005 becomes 01_03_05: two digits for the year, and underscores where
    // the points were.
    EXPECT_EQ(p->PreviewSaveName, "Сменный_01_03_05");
    // The order of the actions gives the order of the requests: requests[0] belongs to saving and
    // requests[1] to the Excel export.
    for (QAction *a : {p->actSaveAs, p->actExpXls, p->actExpHtml, p->actExpTxt})
        a->trigger();
    ASSERT_EQ(requests.size(), 4u);
    for (const TFileDialogRequest &r : requests)
        EXPECT_EQ(r.fileName, "Сменный_01_03_05");
    EXPECT_EQ(requests[0].title, "Сохраниить рапорт как");
    EXPECT_EQ(requests[1].filter, "Файлы Microsoft Excel (*.xlsx)|*.xlsx");
    EXPECT_EQ(requests[1].defaultSuffix, "xlsx");
    // The report's own save offers the same.
    requests.clear();
    CurrentReport->SaveFormedAs();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fileName, "Сменный_01_03_05");
    // A file's preview offers the file without its extension.
    auto f = preview(false);
    EXPECT_EQ(f->windowTitle(), "Предварительный просмотр рапорта - /tmp/старый.grw");
    // The name keeps its folder and loses .grw, so each export can put its own extension behind
    // it.
    EXPECT_EQ(f->PreviewSaveName, "/tmp/старый");
}

TEST_F(PreviewTest, SavingClearsTheUnsavedMarkAndTheFileReadsBack) {
    auto p = preview();
    EXPECT_TRUE(main->actSaveFormedRp->isEnabled());
    // The folder is not made by the test beforehand, so saving has to make it.
    chosen = file("Сохранённые/отчёт.grw");
    p->actSaveAs->trigger();
    // The mark in the report and the save action of the main window have to change together.
    EXPECT_FALSE(CurrentReport->FormedUnsaved);
    EXPECT_FALSE(main->actSaveFormedRp->isEnabled());
    rp::Workbook back;
    QString error;
    // Loaded into a fresh workbook, so the text checked next can only come from the file.
    ASSERT_TRUE(rp::loadGrw(chosen, back, &error)) << error.toStdString();
    EXPECT_EQ(back.worksheet(0).text(back.worksheet(0).rangeIndexAt(0, 0)), "Рапорт");
}

TEST_F(PreviewTest, ZoomBoxStatusAndTheSettingsKept) {
    auto p = preview();
    rp::WorkbookPreview &v = *p->vgrWorkbookPreview;
    EXPECT_EQ(p->StatusBar->currentMessage(), QString("Страница 1 из %1").arg(v.pageCount()));
    QLineEdit *edit = p->CBoxScalePercent->lineEdit();
    // Selects the old text so that the typed number replaces it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, "150");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(v.scaleMode(), rp::WorkbookPreview::ScalePercent);
    EXPECT_DOUBLE_EQ(v.scalePercent(), 150);
    // 150 was typed without the sign; the box puts the percent sign back after Return.
    EXPECT_EQ(p->CBoxScalePercent->currentText(), "150%");
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(v.scalePercent(), 150) << "text that is no number leaves the scale";
    p->resize(900, 600);
    processEvents(20);
    EXPECT_FALSE(testing_support::grabToPng(p.get(), "JReports_preview").empty());
    // Closing writes the settings to the registry. The window object stays, since the unique_ptr
    // owns it, and is used again below.
    p->close();
    platform::RegistryKey key("Software\\VERAN\\JReports\\PreviewForm");
    // The default -1 stands for a missing value, so the check fails if nothing was written.
    EXPECT_EQ(key.readInteger("ScaleMode", -1), rp::WorkbookPreview::ScalePercent);
    EXPECT_TRUE(p->actEditWorkbook->isEnabled()) << "the edit dialog is there";
}

TEST_F(PreviewTest, ExportsWrittenAndReadBackAndMergesKept) {
    auto p = preview();
    chosen = file("Экспорт/рапорт.xls");
    // Queued for the question that follows a successful export; Yes makes the preview call
    // OpenFile.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    p->actExpXls->trigger();
    const QString xlsx = file("Экспорт/рапорт.xlsx");
    EXPECT_TRUE(boxed("JReports - Внимание!: Успешный экспорт рапорта в файл '" + xlsx.toStdString() +
                      "'.\nОткрыть полученный файл?"));
    EXPECT_EQ(opened, xlsx) << "the file really written is opened";
    // Read with another library than the one that wrote it, so a mistake shared by writing and
    // reading does not go unseen.
    const QJsonObject x = readXlsx(xlsx);
    ASSERT_FALSE(x.isEmpty());
    const QJsonObject sheet = x.begin()->toObject();
    EXPECT_EQ(sheet["cells"].toObject()["A1"].toString(), "Рапорт");
    // The text sits in the first cell of the merge, at {1, 3}, which is B4 in the sheet.
    EXPECT_EQ(sheet["cells"].toObject()["B4"].toString(), "слито");
    EXPECT_EQ(sheet["merged"].toArray().first().toString(), "B4:D4");

    chosen = file("Экспорт/рапорт.htm");
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    // Cleared because it still holds the .xlsx path; after No it has to stay empty.
    opened.clear();
    p->actExpHtml->trigger();
    EXPECT_TRUE(opened.isEmpty());
    int code = -1;
    // xmllint has to parse the page and end with code 0; its output is shown if it does not.
    const QString lint = testing_support::runProgram("xmllint", {"--html", "--noout", chosen}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    // A search in the raw bytes: it finds the word only if the file has the same encoding as this
    // source's literals.
    EXPECT_NE(platform::readFile(chosen.toStdString()).value_or("").find("Рапорт"), std::string::npos);

    chosen = file("рапорт.txt");
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    p->actExpTxt->trigger();
    EXPECT_TRUE(QFile::exists(chosen));
    // Looks at the window's workbook after the three exports: writing a file must not take the
    // merge apart in the source.
    EXPECT_EQ(main->vgrWorkbook.worksheet(0).mergedRangesMeeting(rp::Rect{1, 3, 3, 3}).size(), 1u)
        << "the merge stays";
    // A text file that cannot be written is an error, not a success.
    log->clear();
    // The folder нет does not exist, and the text export does not make it. The log was cleared
    // just before, or the success boxes of the earlier exports would spoil the last check.
    chosen = file("нет/рапорт.txt");
    p->actExpTxt->trigger();
    EXPECT_TRUE(boxed("JReports - Ошибка!: Ошибка при экспорте рапорта в текстовый файл:\n"));
    EXPECT_FALSE(boxed("Успешный экспорт"));
}

TEST_F(PreviewTest, EditingTheFormedReportNeedsTheRightAndCancelRestoresTheWorkbook) {
    testing_support::RightsProject rights(*project, "JReports", false, "ADMIN");
    ASSERT_TRUE(BindRights(main.get()));
    int edits = 0;
    bool answer = false;
    QString caption;
    // Changes A1 at once, whatever it answers. A cancelled edit has thus already touched the
    // workbook it was given, and the preview has to put the old content back.
    EditWorkbookDialog = [&](rp::Workbook &wb, const QString &c, QWidget *) {
        ++edits;
        caption = c;
        wb.worksheet(0).setCellValue(0, 0, rp::CellValue::string("правка"));
        return answer;
    };
    {
        // The preview ends with this block, so the one opened later is created under the rights of
        // the other user.
        auto p = preview();
        EXPECT_TRUE(p->actEditWorkbook->isEnabled());
        p->actEditWorkbook->trigger();
        EXPECT_EQ(edits, 1);
        EXPECT_TRUE(caption.startsWith("Редактирование рапорта ["));
        EXPECT_EQ(main->vgrWorkbook.worksheet(0).text(main->vgrWorkbook.worksheet(0).rangeIndexAt(0, 0)), "Рапорт")
            << "cancelled: as before";
        EXPECT_TRUE(p->vgrWorkbookPreview->isVisible());
        answer = true;
        p->actEditWorkbook->trigger();
        // Read from the formed report and not from the preview, to see that the confirmed change
        // got through to the report.
        const rp::Worksheet &ws = CurrentReport->FormedReport->worksheet(0);
        EXPECT_EQ(ws.text(ws.rangeIndexAt(0, 0)), "правка") << "confirmed: the formed report changed";
    }
    // Without the right nothing happens.
    rights.loginAs("Operator");
    ASSERT_TRUE(BindRights(main.get()));
    auto p = preview();
    p->actEditWorkbook->trigger();
    // Still 2: the trigger did not reach the edit dialog.
    EXPECT_EQ(edits, 2);
    // The function above refers to locals of this test, so the real dialog is put back before they
    // go.
    EditWorkbookDialog = EditFormedWorkbook;
}

TEST_F(PreviewTest, TheEditDialogOnTheFormedReportCancelRestoresAndOkStores) {
    testing_support::RightsProject rights(*project, "JReports", false, "ADMIN");
    ASSERT_TRUE(BindRights(main.get()));
    ASSERT_TRUE(EditWorkbookDialog);
    auto cell = [](const rp::Workbook &wb, int c, int r) {
        // A cell without a range gives a negative index, which must not be passed to text(); such
        // a cell counts as empty.
        const int i = wb.worksheet(0).rangeIndexAt(c, r);
        return i < 0 ? QString() : wb.worksheet(0).text(i);
    };
    // Types a text into A1 of the dialog's grid, then presses the button.
    auto edit = [&](const char *button) {
        // Set up before the trigger, because the modal dialog keeps that call from returning until
        // a button is pressed.
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmEditWorkbook *>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_TRUE(dlg->windowTitle().startsWith("Редактирование рапорта ["));
            rp::WorkbookGrid &g = *dlg->Grid->vgrWorkbookGrid;
            // The point comes from cellRect(), and the click goes to the viewport, which is the
            // widget that shows the cells.
            QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cellRect(rp::Rect::cell(0, 0)).center());
            // The first key goes to the grid and opens the editor with z in it; after that the
            // editor exists and takes the rest, which makes zed. Return puts the text into the
            // cell.
            QTest::keyClick(&g, Qt::Key_Z);
            QTest::keyClicks(g.editor(), "ed");
            QTest::keyClick(g.editor(), Qt::Key_Return);
            EXPECT_EQ(cell(*g.workbook(), 0, 0), "zed");
            QTest::mouseClick(dlg->findChild<QPushButton *>(button), Qt::LeftButton);
        });
        auto p = preview();
        p->actEditWorkbook->trigger();
        // Without this check an action that opened no dialog would pass the Cancel case, as the
        // cell would be unchanged then too.
        EXPECT_TRUE(answer.ran());
        EXPECT_TRUE(p->vgrWorkbookPreview->isVisible());
        return cell(*p->vgrWorkbookPreview->workbook(), 0, 0);
    };
    // Cancel is tried first: once OK has stored zed, the old text is gone from the formed report.
    EXPECT_EQ(edit("BtnCncl"), "Рапорт") << "Cancel restores the workbook";
    EXPECT_EQ(cell(*CurrentReport->FormedReport, 0, 0), "Рапорт");
    EXPECT_EQ(edit("BtnOk"), "zed");
    EXPECT_EQ(cell(*CurrentReport->FormedReport, 0, 0), "zed") << "OK stores it into the formed report";
}

// The events library's stand-in (it logs every call) for the events of the edit dialog.
class PreviewEventsTest : public PreviewTest {
  protected:
    void SetUp() override {
        PreviewTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        calls = project->path("calls.log");
        // Set before Connect(), so that the log has its path by the time the library is used.
        setenv("STUB_CALL_LOG", calls.c_str(), 1);
        Events = new TEvents(ProjectFile, TEventsVariant::ReportBuilder);
        Events->SetLibraryFolder(QCoreApplication::applicationDirPath().toStdString() + "/testmods/events_full/");
        Events->MessageMode = mmSilent;
        // The position in the list is the level, counted from 0: JREPORTS_FORM has level 1, the
        // one that the change of a formed report is registered with.
        Events->GroupNames = {"JREPORTS_START_STOP", "JREPORTS_FORM", "JREPORTS_ADJUST", "JREPORTS_DEBUG"};
        Events->GroupDescriptions = {"a", "b", "c", "d"};
        ASSERT_TRUE(Events->Connect());
    }
    void TearDown() override {
        // The events object goes first, while the log variable and the project are still there.
        // The global pointer is cleared so that nothing uses the deleted object.
        delete Events;
        Events = nullptr;
        unsetenv("STUB_CALL_LOG");
        PreviewTest::TearDown();
    }
    // The events registered so far as "group|text|user": the group is the one the library was
    // asked to open or create just before each event.
    QStringList events() const {
        // A log that cannot be opened counts as no events yet.
        QFile f(QString::fromStdString(calls));
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        QString group;
        // The group is carried from line to line: an ADDEVENT line does not give its group, so the
        // last one opened or created applies.
        for (const QByteArray &l : f.readAll().split('\n')) {
            // The log is in code page 1251, so the Russian texts are converted before they are
            // compared.
            const QString line = platform::qFromCp1251(l.toStdString());
            if (line.startsWith("OPENEVENTSGROUP ") || line.startsWith("CREATEEVENTSGROUP "))
                group = line.section(' ', 1).section('|', 0, 0);
            else if (line.startsWith("ADDEVENT ")) {
                // Nine characters are "ADDEVENT" and the space after it. Of the fields that
                // follow, 1 is the text and 2 the user; value() gives an empty string where a
                // field is missing.
                const QStringList fields = line.mid(9).split('|');
                out << group + "|" + fields.value(1) + "|" + fields.value(2);
            }
        }
        return out;
    }
    std::string calls;
};

TEST_F(PreviewEventsTest, TheEditDialogsOkRegistersTheChangeOfTheFormedReportAndCancelNothing) {
    testing_support::RightsProject rights(*project, "JReports", false, "ADMIN");
    ASSERT_TRUE(BindRights(main.get()));
    ASSERT_TRUE(EditWorkbookDialog);
    const QString user = QString::fromStdString(CurrentUserName());
    ASSERT_FALSE(user.isEmpty());
    // Types a text into A1 of the real dialog, then presses the button; answers the new events.
    auto edit = [&](const char *button) {
        // The log keeps growing through the test, so the new events are those behind the ones seen
        // before the edit.
        const QStringList before = events();
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmEditWorkbook *>(w);
            ASSERT_NE(dlg, nullptr);
            rp::WorkbookGrid &g = *dlg->Grid->vgrWorkbookGrid;
            QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cellRect(rp::Rect::cell(0, 0)).center());
            QTest::keyClick(&g, Qt::Key_Z);
            QTest::keyClick(g.editor(), Qt::Key_Return);
            QTest::mouseClick(dlg->findChild<QPushButton *>(button), Qt::LeftButton);
        });
        auto p = preview();
        p->actEditWorkbook->trigger();
        EXPECT_TRUE(answer.ran());
        const QStringList after = events();
        // The older events have to be unchanged at the front, or cutting off their number would
        // give the wrong remainder.
        EXPECT_TRUE(after.mid(0, before.size()) == before);
        return after.mid(before.size());
    };
    EXPECT_EQ(edit("BtnCncl").join('\n').toStdString(), "") << "Cancel registers nothing";
    EXPECT_EQ(edit("BtnOk").join('\n').toStdString(),
              ("JREPORTS_FORM|Внесены изменения в сформированный рапорт 'Сменный'|" + user).toStdString())
        << "OK registers one event of level 1 (the forming group)";
    const rp::Worksheet &ws = CurrentReport->FormedReport->worksheet(0);
    EXPECT_EQ(ws.text(ws.rangeIndexAt(0, 0)), "z");
    // A preview of a file: OK keeps the changes in the preview and registers nothing.
    const QStringList before = events();
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmEditWorkbook *>(w);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
    });
    auto p = preview(false);
    p->actEditWorkbook->trigger();
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(events().join('\n').toStdString(), before.join('\n').toStdString());
}

TEST_F(PreviewTest, TheExportDialogRemembersItsSettingsOnlyAfterASuccess) {
    platform::RegistryKey key("Software\\VERAN\\JReports\\Export");
    {
        // The block ends the first dialog before the second one is made, which can then know the
        // settings only from the registry.
        TfrmExport d(main.get());
        EXPECT_TRUE(d.TlBtnExpXls->isChecked());
        // No file is named yet, so there is nothing to confirm.
        EXPECT_FALSE(d.BtnOk->isEnabled());
        // A folder that cannot be made: a file stands where it would be.
        project->writeText("блок", "файл");
        // блок is a file here, so a folder of that name cannot be made and the export has to fail.
        d.EdFile->setText(file("блок/файл.txt"));
        d.TlBtnExpTxt->click();
        d.ChBoxOpen->setChecked(false);
        d.BtnOkClick();
        EXPECT_TRUE(boxed("JReports - Ошибка!: Ошибка при экспорте рапорта 'Сменный':\n"));
        EXPECT_FALSE(key.contains("EdFile.Text")) << "a failure keeps nothing";
        // The format button changes the extension.
        d.EdFile->setText(file("Папка/итог.txt"));
        // The format button replaces the extension and leaves folder and name: итог.txt becomes
        // итог.htm.
        d.TlBtnExpHtml->click();
        EXPECT_EQ(d.EdFile->text(), file("Папка/итог.htm"));
        d.resize(440, d.sizeHint().height());
        EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_export").empty());
        d.BtnOkClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(boxed("JReports - Внимание!: Успешный экспорт рапорта 'Сменный' в файл: '" +
                          file("Папка/итог.htm").toStdString() + "'"));
    }
    TfrmExport again(main.get());
    // Format, file name and the cleared box for opening were stored by the successful export.
    EXPECT_TRUE(again.TlBtnExpHtml->isChecked());
    EXPECT_EQ(again.EdFile->text(), file("Папка/итог.htm"));
    EXPECT_FALSE(again.ChBoxOpen->isChecked());
    // An existing file is replaced only after Yes.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    const auto before = platform::readFile(file("Папка/итог.htm").toStdString());
    // Changes the report, so that a replaced file would differ from the content read just before.
    CurrentReport->FormedReport->worksheet(0).setCellValue(0, 0, rp::CellValue::string("другой"));
    again.BtnOkClick();
    EXPECT_TRUE(boxed("JReports - Сохранить как: Файл '" + file("Папка/итог.htm").toStdString() +
                      "' уже существует.\nХотите заменить его?"));
    EXPECT_EQ(platform::readFile(file("Папка/итог.htm").toStdString()), before);
    // An ".xls" name is written as ".xlsx", and the file really written is named.
    again.TlBtnExpXls->click();
    again.EdFile->setText(file("Папка/книга.xls"));
    // With the box set the file is opened without a question, through OpenDocument, which is
    // replaced below to note the path.
    again.ChBoxOpen->setChecked(true);
    OpenDocument = [this](const QString &f) {
        opened = f;
        return true;
    };
    again.BtnOkClick();
    EXPECT_EQ(opened, file("Папка/книга.xlsx"));
}

} // namespace
} // namespace jreports_test
