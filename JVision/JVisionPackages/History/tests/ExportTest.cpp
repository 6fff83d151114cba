// The export of a trend's series: the dialog driven offscreen against the real archive (two
// databases), the written .xlsx read back with openpyxl, the HTML checked with tidy and lxml.
#include "FirebirdServer.h"
#include "FreePort.h"
#include "HistoryFixture.h"
#include "Historytrend.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Workbook.h"
#include "RunProgram.h"
#include "Screenshot.h"
#include "Xlsexport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>

using namespace histtest;

namespace {

using testing_support::runProgram;

// The workbook as openpyxl reads it: the sheet names in order and per sheet its cells (value as
// text, number format, font, alignment, borders, fill) and merged ranges; the pictures of the book.
QJsonObject readXlsx(const QString &path) {
    // Each cell becomes an array whose positions are the field numbers of cell(): 0 value, 1
    // number format, 2 bold, 3 font size, 4 horizontal alignment, 5 left border, 6 bottom border,
    // 7 fill colour. A cell without a value is kept only when it has a solid fill, as the colour
    // samples beside the series names do.
    const char *script = R"PY(
import json, sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
media = [n for n in zipfile.ZipFile(sys.argv[1]).namelist() if n.startswith("xl/media/")]
out = {"sheets": wb.sheetnames, "data": {}, "pictures": len(media)}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and c.fill.patternType != "solid":
                continue
            cells[c.coordinate] = [None if c.value is None else str(c.value), c.number_format,
                                   bool(c.font.b), c.font.sz, c.alignment.horizontal, c.border.left.style,
                                   c.border.bottom.style,
                                   str(c.fill.fgColor.rgb) if c.fill.patternType == "solid" else None]
    out["data"][ws.title] = {"cells": cells, "merged": sorted(str(r) for r in ws.merged_cells.ranges)}
print(json.dumps(out))
)PY";
    int code = 0;
    const QString output = runProgram("/usr/bin/python3", {"-c", script, path}, &code);
    // EXPECT, because ASSERT needs a function returning void. After a failed run the returned
    // object is empty, so the callers' comparisons fail too.
    EXPECT_EQ(code, 0) << output.toStdString();
    return QJsonDocument::fromJson(output.toUtf8()).object();
}

// Looks up one property of one cell. A missing sheet, cell or field gives an undefined JSON value
// and so an empty string, which is why a test that expects "" shows only that nothing is written
// there, not that the sheet exists.
QString cell(const QJsonObject &book, const QString &sheet, const QString &ref, int field = 0) {
    const QJsonValue v = book["data"].toObject()[sheet].toObject()["cells"].toObject()[ref].toArray().at(field);
    // Booleans take Python's spelling, so bold (field 2) is compared with "True". Numbers go
    // through QString::number: a font size of 14 reads as "14".
    if (v.isBool())
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

// Keeps the tab order of the workbook, so comparing the list checks the order of the sheets as
// well as their names.
QStringList sheetsOf(const QJsonObject &book) {
    QStringList out;
    for (const QJsonValue &v : book["sheets"].toArray())
        out << v.toString();
    return out;
}

// The order in SetUp matters: the project with its databases is made first, placeDatabases() may
// move some of them, and only then does the archive start. Tests write their samples afterwards,
// arrange the dialog through exportWith() and look at the file, the log lines and the host's
// recorded calls.
class Export : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Two archive databases of the same parameters: "A" is the first, "B" the second.
        archive_ = std::make_unique<archivedb::ArchiveTestProject>(
            std::vector<archivedb::TestParam>{{1, 1, 1, 0, 10, 1, "T1"},
                                              {2, 1, 1, 0, 11, 1, "T2"},
                                              {3, 1, 1, 0, 12, 2, "D1"},
                                              {4, 1, 1, 0, 13, 2, "D2"}},
            std::string(), std::string(), true, archivedb::TestArchiveKind{0, false, 10, databases});
        placeDatabases();
        // A failed ASSERT in placeDatabases() returns from that function only, so SetUp has to
        // look for it itself before it starts the archive.
        if (HasFatalFailure())
            return;
        startArchive();
        // The folder ends with a slash because the tests append "History/Exported/..." to it
        // directly.
        folder = QFileInfo(QString::fromStdString(archive_->project.projectFile())).absolutePath();
        if (!folder.endsWith('/'))
            folder += '/';
        host.handle<void(QString &)>("GetProjectFolder", [this](QString &f) { f = folder; });
        // Answers left in the queue by another test would otherwise close this test's message
        // boxes.
        platform::clearMessageAnswers();
        // OpenUrl and MaxSheetRows are globals that tests replace; TearDown puts them back so that
        // a later test starts with the usual ones.
        defaultOpenUrl = xlsexport::OpenUrl;
        // Message boxes are checked through their text in the log. The sink can run on another
        // thread than the test, so it fills logLines under logLock and the tests read them under
        // the same lock.
        logSink = platform::log::addSink([this](platform::log::Level, const std::string &line) {
            std::lock_guard<std::mutex> g(logLock);
            logLines << QString::fromStdString(line);
        });
    }
    // The sink's lambda holds this fixture's pointer, so it is removed before anything else is
    // taken down.
    void TearDown() override {
        platform::log::removeSink(logSink);
        xlsexport::MaxSheetRows = platform::report::kMaxRows;
        xlsexport::OpenUrl = defaultOpenUrl;
        HostFixture::TearDown();
    }
    // Databases other than local files, before the reader starts.
    virtual void placeDatabases() {}
    QString aliasA() const { return QString::fromStdString(archive_->guidOf(0)); }
    QString aliasB() const { return QString::fromStdString(archive_->guidOf(1)); }
    // Needs a third database: with the default of two there is no index 2. Only
    // ExportFailingArchives creates it.
    QString aliasC() const { return QString::fromStdString(archive_->guidOf(2)); }
    // Writes one parameter's samples straight into the database file over a connection of its own,
    // past the running reader. It works on databases that are still local files; a database placed
    // on a server is filled in placeDatabases().
    void write(int db, int32_t id, std::vector<archivedb::Entry> entries) {
        std::vector<archivedb::Chunk> chunks{archivedb::Chunk{id, std::move(entries)}};
        archivedb::ArchiveConnection c(archive_->dbFile(db), "SYSDBA", "");
        c.open();
        c.writeChunks(chunks, true);
    }
    // 10:00:00 UTC of the test day (11:00 in Berlin) plus seconds.
    static int64_t at(int seconds) { return kDay + (10 * 3600 + seconds) * kSec; }

    // A trend in set-up mode whose active panel "Котел" holds the series A/1, B/2, A/3 and A/1 again.
    std::unique_ptr<TTovHistoryTrend> trendOfFour() {
        // The mix is chosen for the export: two databases to group by, an analog and a discrete
        // type, one parameter that occurs twice, and a name with characters a sheet name must not
        // have.
        auto t = makeTrend(700, 460);
        SeriesPoints &a1 = addSeries(*t, 0, aliasA(), 1, 1, 0x0000FF);
        a1.Name = "T1";
        a1.MeasureUnits = "°C";
        SeriesPoints &b2 = addSeries(*t, 0, aliasB(), 2, 1, 0x00FF00);
        b2.Name = "T:2/?";
        SeriesPoints &a3 = addSeries(*t, 0, aliasA(), 3, 2, 0xFF0000);
        a3.Name = "D1";
        SeriesPoints &again = addSeries(*t, 0, aliasA(), 1, 1, 0x00FFFF);
        again.Name = "T1";
        TSeriesPanel &p = t->FPanels[0];
        p.PanelName = "Котел";
        // With an axis for each series, CustomAxises[i] belongs to series i, and its digits decide
        // the number format in the workbook: 2 gives "0.00" for T1, 0 gives "0" for the series of
        // archive B.
        p.LeftAxisesStyle = lasHorizontal;
        p.CustomAxises[0].DigitsAfterPoint = 2;
        p.CustomAxises[1].DigitsAfterPoint = 0;
        p.CustomAxises[3].DigitsAfterPoint = 2;
        // Last, because the frame takes over the panels' settings when it is shown.
        showInSetUpMode(*t);
        return t;
    }

    // Runs the export of the frame: form(...) sets the dialog up, save(...) the save dialog.
    bool exportWith(THistoryTrendFrame *frame, const std::function<void(TExportForm *)> &form,
                    const std::function<void(QFileDialog *)> &save) {
        // Both dialogs run their own event loops inside ExportSeriesToXLS, so the test acts from
        // timers started beforehand. The captured references stay valid because the call returns
        // only after the form has closed. An ASSERT in here ends the handler, not the test.
        QTimer::singleShot(0, [&] {
            TExportForm *f = ActiveExportForm;
            ASSERT_NE(f, nullptr);
            form(f);
            // Queued before the click: the click does not return while the save dialog is open, so
            // this handler has to be waiting for that dialog's event loop.
            QTimer::singleShot(0, [&, f] {
                ASSERT_TRUE(f->SaveDialog1->isVisible());
                save(f->SaveDialog1);
            });
            QTest::mouseClick(f->OkBtn, Qt::LeftButton);
            // Noted before the form is closed below. A cancelled save dialog leaves the form open,
            // a completed one closes it.
            openAfterClick = f->isVisible();
            // Without this the form's event loop would go on after a cancelled save and the test
            // would hang.
            if (f->isVisible())
                f->reject();
        });
        return ExportSeriesToXLS(frame);
    }
    // The files the export opens go to `opened` instead of the desktop's program.
    void recordOpened() {
        // Returns true, as if the desktop had opened the file, and keeps the URL for the test to
        // compare.
        xlsexport::OpenUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
    }
    // The save dialog answered with a name typed into it.
    static std::function<void(QFileDialog *)> saveAs(const QString &name) {
        // accept() is protected in QFileDialog but public and virtual in QDialog; the cast makes
        // the call possible and still reaches the file dialog's own version. The name is captured
        // by value because the function outlives saveAs().
        return [name](QFileDialog *d) {
            d->selectFile(name);
            static_cast<QDialog *>(d)->accept(); // QFileDialog::accept takes the typed name
        };
    }
    // The pickers hold local time. 10:30 to 11:30 in Berlin on 10 March is 09:30 to 10:30 UTC,
    // which contains at(0), 10:00 UTC.
    static void setInterval(TExportForm *f, QDateTime beg, QDateTime end) {
        f->BegDatePicker->setDate(beg.date());
        f->BegTimePicker->setTime(beg.time());
        f->EndDatePicker->setDate(end.date());
        f->EndTimePicker->setTime(end.time());
    }

    // Read by SetUp when it creates the project, so a derived fixture has to change it in its
    // constructor.
    int databases = 2;
    QList<QUrl> opened;
    std::function<bool(const QUrl &)> defaultOpenUrl;
    QString folder;
    // Whether the export form was still visible after the click on its OK button returned.
    bool openAfterClick = false;
    int logSink = 0;
    std::mutex logLock;
    QStringList logLines;
};

// Archive B on a Firebird server of the test, killed half way through the export's read of it;
// archive C on a loopback port where no server answers.
class ExportFailingArchives : public Export {
  protected:
    ExportFailingArchives() { databases = 3; }
    // Runs while the project exists but the archive has not started, so the reader meets the new
    // locations at its first connection.
    void placeDatabases() override {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        const std::string file = server.dataFolder() + "jdb2.fdb";
        const std::string remote = server.database(file);
        // The server's database gets the GUID that archive B already has in the project, so
        // aliasB() goes on naming it after the move.
        archivedb::createArchiveFile(remote, "SYSDBA", server.password(), archive_->guidOf(1), "Архив 2", 10, 10);
        server.addInstallationReader(remote);
        {
            // One sample of parameter 2 a day: the second day is read after the server is gone.
            archivedb::ArchiveConnection c(remote, "SYSDBA", server.password());
            c.open();
            // The second sample is 86400 seconds later, 11 March 11:00 in Berlin. The export has
            // to ask for an interval reaching past that moment, or the lost server would not be
            // noticed.
            c.writeChunks({archivedb::Chunk{2, {analog(at(1), 21.5f)}}, archivedb::Chunk{2, {analog(at(86400), 22.5f)}}},
                          true);
        }
        archive_->placeOnServer(1, "127.0.0.1/" + std::to_string(server.port()), file);
        // The port was free when asked for and nothing is started on it, so a connection to
        // archive C fails.
        archive_->placeOnServer(2, "127.0.0.1/" + std::to_string(testing_support::freeTcpPort()),
                                server.dataFolder() + "jdb3.fdb");
    }
    testing_support::FirebirdServer server;
};

} // namespace

// Works on the naming functions alone, without dialog or archive. Time 0 is midnight of 30
// December 1899, hence "30-12-99_00-00"; the nine forbidden characters of the second name each
// become one underscore.
TEST(ExportNames, ProposedNameAndSheetNames) {
    namespace fmt = platform::format;
    EXPECT_EQ(xlsexport::ProposedFileName("Котел", fmt::encodeDateTime(2009, 2, 1, 10), fmt::encodeDateTime(2009, 2, 1, 11)),
              QStringLiteral("Котел (с 01-02-09_10-00 по 01-02-09_11-00).xlsx"));
    // Characters a file name must not carry become "_" before the dialog proposes it.
    EXPECT_EQ(xlsexport::ProposedFileName("a/b\\c:d*e?f\"g<h>i|j", 0, 0),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j (с 30-12-99_00-00 по 30-12-99_00-00).xlsx"));

    // Sheet names: the picture sheet first, repeats numbered, long and bad titles cut and replaced,
    // a long series continued on numbered sheets.
    auto series = [](const char *title, int samples) {
        // Title and number of samples are what the names depend on here; the samples themselves
        // stay empty.
        auto s = std::make_unique<xlsexport::SeriesSheet>();
        s->Title = QString::fromUtf8(title);
        s->Samples.resize(static_cast<size_t>(samples));
        return s;
    };
    // Owns the sheets, while the list below holds plain pointers to them in the same order.
    // names[i] therefore belongs to own[i].
    std::vector<std::unique_ptr<xlsexport::SeriesSheet>> own;
    own.push_back(series("График", 1));
    // A series without samples still gets a sheet, and so a name.
    own.push_back(series("График", 0));
    // Replacement goes character by character: "]:" becomes two underscores, while a leading or
    // trailing one is not added.
    own.push_back(series("a[b]:c*d?e/f\\g", 3));
    // Excel allows 31 characters in a sheet name. The cut falls just after the space behind
    // "графика", and that space stays.
    own.push_back(series("Очень длинное название графика котла номер один", 1));
    // With four samples to a sheet nine samples need 4 + 4 + 1, so three sheets.
    own.push_back(series("Long", 9));
    std::vector<const xlsexport::SeriesSheet *> list;
    for (auto &s : own)
        list.push_back(s.get());
    QString picture;
    const auto names = xlsexport::SheetNames(true, list, 4, &picture);
    EXPECT_EQ(picture, QStringLiteral("График"));
    // The picture sheet has taken the bare name, so the numbering of the two equal titles starts
    // at 2.
    const std::vector<std::vector<QString>> want = {{"График (2)"},
                                                    {"График (3)"},
                                                    {"a_b__c_d_e_f_g"},
                                                    {"Очень длинное название графика "},
                                                    {"Long", "Long (2)", "Long (3)"}};
    EXPECT_EQ(names, want);
}

TEST_F(Export, WorkbookReadBack) {
    // Five kinds of record at one second steps: two values, an error with state 43 and quality 2,
    // a NaN and a break (255). They land in rows 3 to 7 of the sheet.
    write(0, 1,
          {analog(at(0), 12.345f), analog(at(1), -3.5f), analog(at(2), 1, 43, 2), analog(at(3), NAN),
           analog(at(4), 0, 255)});
    write(0, 3, {discrete(at(0), true), discrete(at(1), false)});
    write(1, 2, {analog(at(0), 7.4f), analog(at(1), 8.6f)});
    auto t = trendOfFour();
    THistoryTrendFrame *frame = t->Frame();

    QString proposed;
    const bool ok = exportWith(
        frame,
        [&](TExportForm *f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Экспорт в Microsoft Excel"));
            ASSERT_EQ(f->lvSeriesList->topLevelItemCount(), 4);
            EXPECT_TRUE(f->OkBtn->isEnabled());
            // The OK button follows the check marks: none checked disables it, a single one
            // enables it again.
            f->UnmarkAll->trigger();
            EXPECT_FALSE(f->OkBtn->isEnabled());
            f->lvSeriesList->topLevelItem(2)->setCheckState(0, Qt::Checked);
            EXPECT_TRUE(f->OkBtn->isEnabled());
            f->MarkAll->trigger();
            setInterval(f, QDateTime(QDate(2026, 3, 10), QTime(10, 30)), QDateTime(QDate(2026, 3, 10), QTime(11, 30)));
            f->cbOpenAfterExport->setChecked(false);
            testing_support::grabToPng(f, "trend_export_dialog");
            // Queued ahead, because the box at the end of the export comes up before the test gets
            // control back.
            platform::queueMessageAnswer(platform::MessageAnswer::Ok);
        },
        [&](QFileDialog *d) {
            // The proposal has to be read before selectFile() replaces it.
            proposed = QFileInfo(d->selectedFiles().value(0)).fileName();
            EXPECT_EQ(QDir(d->directory()).absolutePath(), QDir(folder + "History/Exported").absolutePath());
            // The old extension is typed on purpose: the file must come out as x.xlsx, and no
            // x.xls may appear beside it.
            d->selectFile("x.xls");
            static_cast<QDialog *>(d)->accept(); // QFileDialog::accept takes the typed name
        });
    ASSERT_TRUE(ok);
    EXPECT_EQ(proposed, QStringLiteral("Котел (с 10-03-26_10-30 по 10-03-26_11-30).xlsx"));
    const QString path = folder + "History/Exported/x.xlsx";
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(folder + "History/Exported/x.xls"));
    {
        std::lock_guard<std::mutex> g(logLock);
        EXPECT_TRUE(logLines.filter("Выбранные графики успешно экспортированы в файл\n" + path).size() == 1)
            << logLines.join("\n").toStdString();
    }

    // The list order is T1, T:2/?, D1, T1. Grouping by database moves B's series to the end, and
    // its three forbidden characters turn "T:2/?" into "T_2__".
    const QJsonObject book = readXlsx(path);
    // The picture sheet, then archive A's series in list order, then archive B's.
    EXPECT_EQ(sheetsOf(book), (QStringList{"График", "T1", "D1", "T1 (2)", "T_2__"}));
    EXPECT_EQ(cell(book, "График", "B1"), QStringLiteral("Панель \"Котел\""));
    EXPECT_EQ(cell(book, "График", "B1", 3), "14");
    EXPECT_EQ(book["pictures"].toInt(), 1);
    EXPECT_EQ(cell(book, "График", "B4"), "T1");
    EXPECT_EQ(cell(book, "График", "A4", 7), "FFFF0000"); // the series colour 0x0000FF is red
    // Rows 4 to 7 name the four series beside the picture. The last is the repeated T1, so they
    // keep the order of the trend and not that of the sheets, which end with archive B's.
    EXPECT_EQ(cell(book, "График", "B7"), "T1");
    EXPECT_EQ(cell(book, "График", "C7", 6), "thick");

    // Archive A's analog series: the title row, the header, local times, values and errors.
    EXPECT_EQ(cell(book, "T1", "A1"), QStringLiteral("Данные графика T1"));
    EXPECT_EQ(book["data"].toObject()["T1"].toObject()["merged"].toArray().at(0).toString(), "A1:D1");
    EXPECT_EQ(cell(book, "T1", "B2"), QStringLiteral("Время регистрации"));
    // Row 1 is the title and row 2 the header, so sample i stands in row 3 + i.
    EXPECT_EQ(cell(book, "T1", "A3"), "T1");
    EXPECT_EQ(cell(book, "T1", "B3"), "2026-03-10 11:00:00");
    EXPECT_EQ(cell(book, "T1", "B7"), "2026-03-10 11:00:04");
    // The cell holds the value itself, within the precision of a float; the two digits are only
    // its number format.
    EXPECT_NEAR(cell(book, "T1", "C3").toDouble(), 12.345, 1e-4);
    EXPECT_EQ(cell(book, "T1", "C3", 1), "0.00");
    EXPECT_EQ(cell(book, "T1", "C3", 4), "right");
    // The code combines both parts of the error: 2 * 256 + 43 = 555. The NaN written with no error
    // state comes out as code 95.
    EXPECT_EQ(cell(book, "T1", "C5"), QStringLiteral("Ошибка 555"));
    EXPECT_EQ(cell(book, "T1", "C6"), QStringLiteral("Ошибка 95"));
    EXPECT_EQ(cell(book, "T1", "C7"), QStringLiteral("Разрыв в базе"));
    EXPECT_EQ(cell(book, "T1", "D3"), QStringLiteral("°C"));
    // The thick line closes the table under its last sample; rows inside it have thin ones.
    EXPECT_EQ(cell(book, "T1", "A7", 6), "thick");
    EXPECT_EQ(cell(book, "T1", "A4", 6), "thin");
    // The parameter checked twice gets every record on both sheets.
    EXPECT_EQ(cell(book, "T1 (2)", "C7"), QStringLiteral("Разрыв в базе"));
    EXPECT_NEAR(cell(book, "T1 (2)", "C4").toDouble(), -3.5, 1e-6);
    EXPECT_EQ(cell(book, "D1", "C3"), QStringLiteral("Вкл."));
    EXPECT_EQ(cell(book, "D1", "C4"), QStringLiteral("Откл."));
    // Archive B's series with no digits after the point.
    EXPECT_EQ(cell(book, "T_2__", "C4", 1), "0");
    EXPECT_NEAR(cell(book, "T_2__", "C4").toDouble(), 8.6, 1e-5);
    // The title uses the cleaned sheet name, not the series' own "T:2/?".
    EXPECT_EQ(cell(book, "T_2__", "A1"), QStringLiteral("Данные графика T_2__"));

    // Two reads: archive A with its two parameters, then archive B.
    const auto reads = host.callsOf("GetDBParamsDataUTC");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_TRUE(reads[0].args.value(0).contains(aliasA())) << reads[0].args.join(",").toStdString();
    // Two parameters for three series: parameter 1 is asked for once and its records go to both T1
    // sheets.
    EXPECT_EQ(reads[0].args.value(1), "2");
    EXPECT_TRUE(reads[1].args.value(0).contains(aliasB()));
}

TEST_F(Export, HtmlWithoutPictureAndLongSeriesOverSheets) {
    std::vector<archivedb::Entry> many;
    for (int i = 0; i < 10; ++i)
        many.push_back(analog(at(i), static_cast<float>(i)));
    write(0, 1, many);
    auto t = trendOfFour();
    // Title and header take two of the six rows. Ten samples then split into 4, 4 and 2, which
    // gives tables of 6, 6 and 4 rows.
    xlsexport::MaxSheetRows = 6; // four samples a sheet

    // The check box for opening the file is left as it is in this test, so the opener has to be
    // replaced before the export runs.
    recordOpened();
    const bool ok = exportWith(
        t->Frame(),
        [&](TExportForm *f) {
            f->UnmarkAll->trigger();
            f->lvSeriesList->topLevelItem(0)->setCheckState(0, Qt::Checked);
            f->cbExportPicture->setChecked(false);
            setInterval(f, QDateTime(QDate(2026, 3, 10), QTime(10, 0)), QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        },
        [&](QFileDialog *d) {
            // The second filter is the HTML one; the typed name has no extension and gets ".htm"
            // from it.
            d->selectNameFilter(d->nameFilters().value(1));
            d->selectFile("page");
            static_cast<QDialog *>(d)->accept(); // QFileDialog::accept takes the typed name
        });
    ASSERT_TRUE(ok);
    const QString path = folder + "History/Exported/page.htm";
    ASSERT_TRUE(QFileInfo::exists(path));
    // Opened as a file URL, never through a command.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path));

    int code = 0;
    const QString tidy = runProgram("/usr/bin/tidy", {"-q", "-e", "-utf8", path}, &code);
    EXPECT_LT(code, 2) << tidy.toStdString(); // 0 clean, 1 warnings only
    // Takes the caption and row count of each table, the number of images, and the cells of the
    // first table's third row, which is the first sample.
    const char *script = R"PY(
import json, sys
from lxml import html
doc = html.parse(sys.argv[1])
tables = doc.getroot().findall(".//table")
print(json.dumps({"captions": [t.findtext("caption") for t in tables],
                  "rows": [len(t.findall(".//tr")) for t in tables],
                  "img": len(doc.getroot().findall(".//img")),
                  "first": [c.text_content() for c in tables[0].findall(".//tr")[2]]}))
)PY";
    const QJsonObject page = QJsonDocument::fromJson(runProgram("/usr/bin/python3", {"-c", script, path}, &code).toUtf8()).object();
    ASSERT_EQ(code, 0);
    QStringList captions;
    for (const QJsonValue &v : page["captions"].toArray())
        captions << v.toString();
    EXPECT_EQ(captions, (QStringList{"T1", "T1 (2)", "T1 (3)"}));
    EXPECT_EQ(page["img"].toInt(), 0);
    QList<int> rows;
    for (const QJsonValue &v : page["rows"].toArray())
        rows << v.toInt();
    EXPECT_EQ(rows, (QList<int>{6, 6, 4}));
    EXPECT_EQ(page["first"].toArray().at(1).toString(), "10.03.26 11:00:00");
}

TEST_F(Export, LongSeriesSplitInXlsx) {
    std::vector<archivedb::Entry> many;
    for (int i = 0; i < 9; ++i)
        many.push_back(analog(at(i), static_cast<float>(i)));
    write(0, 1, many);
    auto t = trendOfFour();
    // Nine samples at three a sheet divide evenly, so this also checks that no empty fourth sheet
    // follows.
    xlsexport::MaxSheetRows = 5; // three samples a sheet
    t->Frame()->Chart->series(0)->setTitle(QString()); // a chart series without a title: the series' name
    const bool ok = exportWith(
        t->Frame(),
        [&](TExportForm *f) {
            f->UnmarkAll->trigger();
            f->lvSeriesList->topLevelItem(0)->setCheckState(0, Qt::Checked);
            f->cbExportPicture->setChecked(false);
            f->cbOpenAfterExport->setChecked(false);
            setInterval(f, QDateTime(QDate(2026, 3, 10), QTime(10, 0)), QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
            platform::queueMessageAnswer(platform::MessageAnswer::Ok);
        },
        saveAs("long"));
    ASSERT_TRUE(ok);
    const QJsonObject book = readXlsx(folder + "History/Exported/long.xlsx");
    EXPECT_EQ(sheetsOf(book), (QStringList{"T1", "T1 (2)", "T1 (3)"}));
    // The title repeats the numbered sheet name, while column A keeps the plain name of the
    // series. Row 5 is the last of the sheet and holds sample 8.
    EXPECT_EQ(cell(book, "T1 (3)", "A1"), QStringLiteral("Данные графика T1 (3)"));
    EXPECT_EQ(cell(book, "T1 (3)", "A3"), "T1");
    EXPECT_EQ(cell(book, "T1 (3)", "C5"), "8");
    EXPECT_EQ(cell(book, "T1 (3)", "C5", 6), "thick");
}

TEST_F(Export, CancelledSaveKeepsTheDialogOpen) {
    auto t = trendOfFour();
    const bool ok = exportWith(
        t->Frame(), [](TExportForm *) {}, [&](QFileDialog *d) { d->reject(); });
    EXPECT_TRUE(openAfterClick);
    EXPECT_FALSE(ok);
    // The archive is read only once a file name has been accepted, so cancelling costs no request.
    EXPECT_TRUE(host.callsOf("GetDBParamsDataUTC").empty());
    EXPECT_FALSE(QFileInfo::exists(folder + "History/Exported/Котел (с 10-03-26_10-30 по 10-03-26_11-30).xlsx"));
}

// A series that reads a second database exports both databases' samples, as the chart shows them.
TEST_F(Export, SeriesOfTwoDatabasesExportsBoth) {
    write(0, 1, {analog(at(0), 1), analog(at(2), 3)});
    // Merged by time this gives 1 (A), 2 (B), 3 (A) and 4 (B). The 99 falls on the same second as
    // A's 3 and must disappear.
    write(1, 2, {analog(at(1), 2), analog(at(2), 99), analog(at(3), 4)});
    auto t = makeTrend(700, 460);
    SeriesPoints &s = addSeries(*t, 0, aliasA(), 1, 1, 0x0000FF);
    s.Name = "T1";
    s.UseSecondDB = true;
    s.DB2Alias = aliasB();
    s.DB2ParamID = 2;
    showInSetUpMode(*t);
    const bool ok = exportWith(
        t->Frame(),
        [&](TExportForm *f) {
            f->cbExportPicture->setChecked(false);
            f->cbOpenAfterExport->setChecked(false);
            setInterval(f, QDateTime(QDate(2026, 3, 10), QTime(10, 30)), QDateTime(QDate(2026, 3, 10), QTime(11, 30)));
            platform::queueMessageAnswer(platform::MessageAnswer::Ok);
        },
        saveAs("both"));
    ASSERT_TRUE(ok);
    const QJsonObject book = readXlsx(folder + "History/Exported/both.xlsx");
    EXPECT_EQ(sheetsOf(book), (QStringList{"T1"}));
    // Time order; at a time both hold, the first database's sample stands.
    const char *values[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cell(book, "T1", QStringLiteral("C%1").arg(3 + i)), values[i]) << i;
    // The row after the fourth sample is empty, so the dropped 99 has not been added as a sample
    // of its own.
    EXPECT_EQ(cell(book, "T1", "C7"), QString());
    EXPECT_EQ(host.callsOf("GetDBParamsDataUTC").size(), 2u);
    std::lock_guard<std::mutex> g(logLock);
    EXPECT_EQ(logLines.filter("успешно экспортированы").size(), 1) << logLines.join("\n").toStdString();
}

// Reads that fail leave the export going, mark their series' sheets and are named at the end
// with the archive's answer; what was read before a failure stays.
TEST_F(ExportFailingArchives, NamesTheSeriesWhoseDataCouldNotBeRead) {
    write(0, 1, {analog(at(0), 1), analog(at(2), 3)});
    write(0, 4, {discrete(at(0), true)});
    bool killed = false;
    // The server goes down while the first record of parameter 2 is being handled: that sample has
    // arrived, the one of the next day has not. The flag keeps later records from killing it
    // again.
    reader->setRecordHook([&](const TParamDataRecord &r) {
        if (r.ParamID == 2 && !killed) {
            killed = true;
            server.kill();
        }
    });
    auto t = makeTrend(700, 460);
    // T1 reads A and B and so loses only part of its data, T2 reads nothing but the unreachable C,
    // and D2 reads A alone and must stay untouched by the failures.
    SeriesPoints &t1 = addSeries(*t, 0, aliasA(), 1, 1, 0x0000FF);
    t1.Name = "T1";
    t1.UseSecondDB = true;
    t1.DB2Alias = aliasB();
    t1.DB2Name = "Архив 2";
    t1.DB2ParamID = 2;
    SeriesPoints &t2 = addSeries(*t, 0, aliasC(), 3, 1, 0x00FF00);
    t2.Name = "T2";
    t2.DBName = "Архив 3";
    addSeries(*t, 0, aliasA(), 4, 2, 0xFF0000).Name = "D2";
    showInSetUpMode(*t);
    recordOpened();
    const bool ok = exportWith(
        t->Frame(),
        [&](TExportForm *f) {
            f->cbExportPicture->setChecked(false);
            // Ends on 11 March at 12:00 local time, an hour after archive B's second sample, so
            // the read has to go on past the first day.
            setInterval(f, QDateTime(QDate(2026, 3, 10), QTime(10, 30)), QDateTime(QDate(2026, 3, 11), QTime(12, 0)));
            platform::queueMessageAnswer(platform::MessageAnswer::Ok);
        },
        saveAs("failed"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(killed);
    const QString path = folder + "History/Exported/failed.xlsx";
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)}); // asked for, so opened as well
    const auto reads = host.callsOf("GetDBParamsDataUTC");
    // One request for each database, A, B and C: the failure of B does not keep C from being
    // tried.
    ASSERT_EQ(reads.size(), 3u);

    // The end says which series lack data and why, never "успешно".
    {
        std::lock_guard<std::mutex> g(logLock);
        const QString all = logLines.join("\n");
        EXPECT_EQ(logLines.filter("успешно").size(), 0) << all.toStdString();
        const QStringList box = logLines.filter("не удалось прочитать из архива");
        ASSERT_EQ(box.size(), 1) << all.toStdString();
        // In brackets stands the database that failed, which for T1 is its second one, followed by
        // the archive's reason.
        EXPECT_TRUE(box[0].contains("T1 (Архив 2: ")) << box[0].toStdString();
        EXPECT_TRUE(box[0].contains("T2 (Архив 3: ")) << box[0].toStdString();
        EXPECT_TRUE(box[0].contains("(код -")) << box[0].toStdString();
        EXPECT_FALSE(box[0].contains("D2")) << box[0].toStdString();
    }

    // The marked sheets: the mark, then the table one row lower; the good sheet as ever.
    const QJsonObject book = readXlsx(path);
    // D2 comes before T2 although it was added later, because the sheets are grouped by database
    // and A precedes C.
    EXPECT_EQ(sheetsOf(book), (QStringList{"T1", "D2", "T2"}));
    // In a marked sheet the mark takes row 1, the title row 2, the header row 3, and samples start
    // in row 4. D2 has no mark and keeps its title in row 1 and its first sample in row 3.
    struct Row {
        const char *sheet, *ref, *text;
    } rows[] = {
        {"T1", "A2", "Данные графика T1"},
        {"T1", "C4", "1"},
        {"T1", "C5", "21.5"}, // read from B before its server went
        {"T1", "C6", "3"},
        {"T1", "C7", ""},
        {"T2", "A2", "Данные графика T2"},
        {"T2", "B3", "Время регистрации"},
        {"T2", "A4", ""},
        {"D2", "A1", "Данные графика D2"},
        {"D2", "C3", "Вкл."},
    };
    for (const Row &r : rows)
        EXPECT_EQ(cell(book, r.sheet, r.ref), QString::fromUtf8(r.text)) << r.sheet << " " << r.ref;
    for (const char *sheet : {"T1", "T2"}) {
        const QString mark = cell(book, sheet, "A1");
        EXPECT_TRUE(mark.startsWith(QStringLiteral("Данные графика не удалось прочитать из архива: "))) << sheet;
        EXPECT_EQ(cell(book, sheet, "A1", 2), "True") << sheet;
    }
    // T1's mark names only the database that failed for this series, not the other failure of the
    // same export.
    EXPECT_TRUE(cell(book, "T1", "A1").contains(QStringLiteral("Архив 2: ")));
    EXPECT_FALSE(cell(book, "T1", "A1").contains(QStringLiteral("Архив 3")));
}
