// The document form: round trips, what it reads, what it refuses, ".grw" files.
#include "ReportFixtures.h"

#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"

#include "TempProject.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace platform::report;
namespace color = platform::color;

namespace {

// A template that uses every part of the document.
Template richTemplate() {
    Template t;
    // The script holds both "]]>", which would end a CDATA section early, and "<&>", which needs
    // escaping, so a saver that handles just one of the two breaks the round trip.
    t.setScriptText("sub TemplateWorksheet1_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)\n"
                    "  x = \"]]>\" & \"<&>\"\nend sub\n");
    Worksheet &ws = t.addWorksheet();
    ws.setTitle("События «отчёт»");
    ws.setAfterGenerate("TemplateWorksheet1_AfterGenerate");
    PageProperties page;
    page.setOrientation(Orientation::Landscape);
    page.scalePercent = 80;
    ws.setPage(page);
    ws.setDefaultRowHeight(255);
    ws.setColumnWidth(2, 2400);
    // A width of 0 is a real setting, not the absence of one. It has to be written out, or the
    // column would come back at the default width; the same goes for the height of row 7.
    ws.setColumnWidth(5, 0);
    LineRecord row;
    row.autoHeight = true;
    row.keepWithNext = true;
    ws.setRow(3, row);
    ws.setRowHeight(7, 0);
    // An XML reader turns a raw CR LF into LF, and raw tabs or breaks in an attribute into spaces,
    // so these characters survive only when escaped. The literal "&amp;" must come back as five
    // characters, not as "&".
    ws.setCellValue(0, 0, CellValue::string("текст\r\nс переводом строки\tи \"кавычками\" <b>&amp;"));
    // XML 1.0 does not allow U+0001 even as a character reference, so the form needs its own way
    // to carry it.
    ws.setCellValue(1, 0, CellValue::string(QString::fromUtf8("управляющий \x01 символ")));
    // This is -(2^53 + 1), which a double cannot hold: a path through floating point would return
    // -9007199254740992.
    ws.setCellValue(2, 0, CellValue::integer(-9007199254740993LL));
    // The sum is 0.30000000000000004, so it takes 17 significant digits to read back the same
    // double.
    ws.setCellValue(3, 0, CellValue::number(0.1 + 0.2));
    ws.setCellValue(4, 0, CellValue::dateTime(platform::format::encodeDateTime(2024, 2, 29, 23, 59, 58, 999)));
    ws.setCellValue(5, 0, CellValue::boolean(true));
    CellValue count = CellValue::integer(3);
    count.setFormula("=Count(C2:C4)");
    ws.setCellValue(6, 0, count);
    // A string that merely looks like a formula. It stands next to a cell with a real one, so that
    // the two stay apart after loading.
    ws.setCellValue(7, 0, CellValue::string("=1+1"));
    ws.setCellValue(8, 0, CellValue::string(""));
    ws.ensureCell(9, 0);
    // Row 0 gives ten ranges, columns 0 to 9, and this merge over columns 0 to 3 of rows 1 and 2
    // adds one more. That makes the Count="11" which the refusal cases below search for, so adding
    // a cell here means changing them too.
    EXPECT_TRUE(ws.merge(Rect{0, 1, 3, 2}));
    ws.setValue(ws.findRange(Rect{0, 1, 3, 2}), CellValue::string("[DSEvents.Date]"));
    ws.modifyStyle(Rect{0, 0, 3, 0}, [](Style &s) {
        s.font.name = "Times New Roman";
        s.font.size = 8.5;
        s.font.bold = s.font.italic = s.font.underline = s.font.strikeOut = true;
        s.font.color = color::clWindowText;
        s.font.charset = 204;
        s.fill = {FillDiagCross, color::clWindow, color::fromRgb(1, 2, 3)};
        s.borders[EdgeLeft] = {LineDash, 1, color::clRed};
        s.borders[EdgeBottom] = {LineSolid, 3, color::clNone};
        s.hAlign = HAlignRight;
        s.vAlign = VAlignCenter;
        s.wordWrap = true;
        s.format = {FormatCategory::DateTime, "dd.mm.yyyy hh:nn:ss.zzz"};
    });
    // The detail band takes rows 0 to 4 and the data band row 3 inside it. Their indexes, 0 and 1,
    // are what the band setters below use.
    t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 0, 4);
    t.addBand(0, kDataBandClass, BandOrientation::Horizontal, 3, 3);
    ws.setBandDataSet(0, "DSEvents");
    ws.setBandGroupBy(0, "DSEvents.Date");
    ws.setBandAutoSize(1, true);
    ws.addPicture(2, 5, fixtures::pngBytes(16, 12, Qt::red));
    Worksheet &second = t.addWorksheet();
    second.setTitle("Группы");
    t.addBand(1, kDetailBandClass, BandOrientation::Vertical, 1, 2);
    second.setCellValue(1, 1, CellValue::string("[{ВыборкаЗнач1.П125.Время}]"));
    // The second sheet is made active because index 0 could also come from a loader that ignores
    // the attribute.
    t.setActiveWorksheet(1);
    return t;
}

} // namespace

// Equal bytes alone would not show a property that the saver leaves out both times, so the loaded
// template is also compared with the original piece by piece.
TEST(ReportDocument, SaveLoadSaveGivesIdenticalBytes) {
    Template t = richTemplate();
    QByteArray first = saveDocument(t);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(first.startsWith("<?xml")) << "inside another document: no declaration";
    Template loaded;
    QString error;
    ASSERT_TRUE(loadDocument(first, loaded, &error)) << error.toStdString();
    EXPECT_EQ(saveDocument(loaded), first);

    // What came back is the same template.
    EXPECT_EQ(loaded.scriptText(), t.scriptText());
    EXPECT_EQ(loaded.activeWorksheet(), 1);
    ASSERT_EQ(loaded.worksheetCount(), 2);
    const Worksheet &a = t.worksheet(0), &b = loaded.worksheet(0);
    EXPECT_EQ(b.name(), "TemplateWorksheet1");
    EXPECT_EQ(b.title(), a.title());
    EXPECT_EQ(b.page(), a.page());
    EXPECT_EQ(b.bands(), a.bands());
    EXPECT_EQ(b.pictures(), a.pictures());
    EXPECT_EQ(b.row(3), a.row(3));
    EXPECT_EQ(b.column(5).size, 0);
    ASSERT_EQ(b.rangeCount(), a.rangeCount());
    // Ranges are matched by index, which makes their order part of what the document has to keep.
    for (int i = 0; i < a.rangeCount(); ++i) {
        EXPECT_EQ(b.range(i).rect, a.range(i).rect) << i;
        EXPECT_EQ(b.range(i).value, a.range(i).value) << i << " " << a.text(i).toStdString();
        EXPECT_EQ(b.style(i), a.style(i)) << i;
    }
    EXPECT_EQ(b.range(6).value.formula(), "=Count(C2:C4)");
    EXPECT_EQ(b.text(0), a.text(0));

    // The option adds the XML declaration that the default form leaves out, for a document that
    // stands on its own.
    QByteArray declared = saveDocument(t, SaveOptions{true});
    EXPECT_TRUE(declared.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST(ReportDocument, WorkbookDocumentsAndBooleansInAnyCase) {
    // Written by hand rather than saved, so the reader meets spellings of true and false that
    // differ from the "True" the saver writes. "At" gives the column first and then the row.
    QByteArray doc = R"(<Workbook Version="1" Kind="Workbook" ActiveWorksheet="0">
<Worksheet Name="WorkbookWorksheet1" Title="T" DefaultColumnWidth="960" DefaultRowHeight="300">
<Page Width="2100" Height="2970" Scale="100" FitToPageWidth="true"/>
<Rows Count="1"><Row Index="2" Size="0" AutoHeight="FALSE" KeepWithNext="tRuE"/></Rows>
<Styles Count="1"><Style WordWrap="TRUE" Bold="false"/></Styles>
<Ranges Count="2"><Range At="0 0" Bool="true"/><Range At="1 0" Bool="FALSE"/></Ranges>
</Worksheet></Workbook>)";
    Workbook wb;
    QString error;
    ASSERT_TRUE(loadDocument(doc, wb, &error)) << error.toStdString();
    const Worksheet &ws = wb.worksheet(0);
    EXPECT_TRUE(ws.page().fitToPageWidth);
    EXPECT_TRUE(ws.row(2).keepWithNext);
    EXPECT_FALSE(ws.row(2).autoHeight);
    // Neither Range element names a style, yet the first one wraps: without a Style attribute a
    // range takes entry 0 of the list.
    EXPECT_TRUE(ws.style(0).wordWrap);
    EXPECT_TRUE(ws.range(0).value.toBool());
    // The kind is checked as well as the value, since false alone would not show that the cell was
    // read as a boolean.
    EXPECT_EQ(ws.range(1).value.kind(), CellValue::Kind::Boolean);
    EXPECT_FALSE(ws.range(1).value.toBool());
    EXPECT_EQ(saveDocument(wb).count("Bands"), 0) << "a workbook holds no bands";
}

TEST(ReportDocument, RefusedDocumentsLeaveTheTemplateAsItWas) {
    QByteArray good = saveDocument(richTemplate());
    // Makes a damaged copy of the good document by replacing text. The check that the text is
    // there matters: if the saved form changed, the replacement would do nothing and the case
    // would load an intact document.
    auto with = [&](const char *from, const char *to) {
        QByteArray d = good;
        EXPECT_TRUE(d.contains(from)) << from;
        return d.replace(from, to);
    };
    // The edits lean on the contents of richTemplate. The cell at "9 0" is the blank one, and
    // moving it to "2 2" puts it inside the merge over columns 0 to 3 and rows 1 to 2. Column
    // 16384 and row 1048576 are each one past the last zero-based index.
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"empty", QByteArray()},
        {"a component text", "object vgrReportTemplate: TvgrReportTemplate\n  end\n"},
        {"another root", "<Report Name=\"x\"/>"},
        {"a newer version", with("Version=\"1\"", "Version=\"2\"")},
        {"another kind", with("Kind=\"Template\"", "Kind=\"Workbook\"")},
        {"a huge count", with("<Ranges Count=\"11\">", "<Ranges Count=\"4000000000\">")},
        {"a count larger than the elements", with("<Ranges Count=\"11\">", "<Ranges Count=\"12\">")},
        {"a row beyond the sheet", with("At=\"9 0\"", "At=\"9 1048576\"")},
        {"a column beyond the sheet", with("At=\"9 0\"", "At=\"16384 0\"")},
        {"overlapping merges", with("At=\"9 0\"", "At=\"2 2\"")},
        {"a missing style", with(" Style=\"1\"", " Style=\"7\"")},
        {"an unknown band class", with("Class=\"TvgrDataBand\"", "Class=\"TvgrGroupHeaderBand\"")},
        {"a picture that is not PNG", with("<Picture Column=\"2\" Row=\"5\" Width=\"16\" Height=\"12\">",
                                          "<Picture Column=\"2\" Row=\"5\" Width=\"16\" Height=\"12\">QUJD")},
        {"a boolean that is none", with("WordWrap=\"True\"", "WordWrap=\"yes\"")},
        {"a worksheet name that is no identifier", with("Name=\"TemplateWorksheet2\"", "Name=\"2 sheet\"")},
        {"an entity from outside", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Workbook Version=\"1\" "
                                   "Kind=\"Template\"><Script>&e;</Script></Workbook>"},
    };
    for (const Case &c : cases) {
        Template t;
        t.addWorksheet().setCellValue(0, 0, CellValue::string("kept"));
        // The saved bytes serve as a snapshot of the whole template, so a load that fails halfway
        // and leaves even one change behind is noticed.
        const QByteArray before = saveDocument(t);
        QString error;
        bool ok = loadDocument(c.bytes, t, &error);
        // Two outcomes are accepted here. A reader may load the document as long as the entity's
        // content stays out of the script, or refuse it, and then the ordinary checks below apply.
        if (std::string_view(c.what) == "an entity from outside" && ok) {
            EXPECT_FALSE(t.scriptText().contains("root:")) << "no external entity is expanded";
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(saveDocument(t), before) << c.what;
    }
}

TEST(ReportDocument, GrwFilesRoundTripAndRefuseBombs) {
    testing_support::TempFolder dir;
    const QString path = QString::fromStdString(dir.file("Отчёт.grw"));
    Workbook wb;
    wb.addWorksheet().setCellValue(1, 2, CellValue::number(2.5));
    QString error;
    ASSERT_TRUE(saveGrw(wb, path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray packed = f.readAll();
    EXPECT_TRUE(packed.startsWith("\x1f\x8b")) << "a gzip stream";
    QByteArray doc;
    ASSERT_TRUE(gunzipBytes(packed, doc, kMaxInflatedSize));
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    Workbook back;
    ASSERT_TRUE(loadGrw(path, back, &error)) << error.toStdString();
    EXPECT_EQ(back.worksheet(0).rangeAt(1, 2)->value.toDouble(), 2.5);

    // A gzip bomb: a little over the cap of zeros inflates no further than the cap.
    {
        // Adding 16 to the window bits asks zlib for a gzip wrapper instead of its own, which is
        // the form the loader expects.
        z_stream zs{};
        ASSERT_EQ(deflateInit2(&zs, 1, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
        std::vector<char> zeros(8 << 20, 0);
        QByteArray bomb(16 << 20, 0);
        zs.next_out = reinterpret_cast<Bytef *>(bomb.data());
        zs.avail_out = static_cast<uInt>(bomb.size());
        // The loop stops at the first multiple of 8 MiB above the cap. Deflate shrinks zeros about
        // a thousandfold, so the 16 MiB output buffer does not have to grow with the input.
        for (std::int64_t done = 0; done <= kMaxInflatedSize; done += static_cast<std::int64_t>(zeros.size())) {
            // Deflate moves next_in forward and counts avail_in down, so both are set again for
            // each block.
            zs.next_in = reinterpret_cast<Bytef *>(zeros.data());
            zs.avail_in = static_cast<uInt>(zeros.size());
            ASSERT_EQ(deflate(&zs, Z_NO_FLUSH), Z_OK);
        }
        ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        // The buffer was allocated at full size; only the bytes deflate produced belong in the
        // file.
        bomb.resize(static_cast<qsizetype>(zs.total_out));
        deflateEnd(&zs);
        const QString bombPath = QString::fromStdString(dir.file("bomb.grw"));
        QFile out(bombPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bomb);
        // Closing flushes the buffered data, so the loader opening the same path sees the complete
        // stream.
        out.close();
        Workbook target;
        target.addWorksheet();
        EXPECT_FALSE(loadGrw(bombPath, target, &error));
        // The wording tells a refusal at the size cap from one caused by a broken stream, which
        // would fail the load just as well.
        EXPECT_TRUE(error.contains("limit")) << error.toStdString();
        EXPECT_EQ(target.worksheetCount(), 1);
    }
    // A damaged stream and a plain document are refused as well.
    QByteArray cut = packed.left(packed.size() - 12);
    // A gzip stream ends with 8 bytes of checksum and length. Taking off 12 removes those and the
    // last 4 bytes of compressed data.
    EXPECT_FALSE(gunzipBytes(cut, doc, kMaxInflatedSize, &error));
    EXPECT_FALSE(gunzipBytes(doc, doc, kMaxInflatedSize, &error));
}

TEST(ReportDocument, FailedSaveLeavesTheEarlierFile) {
    testing_support::TempFolder dir;
    const QString path = QString::fromStdString(dir.file("report.grw"));
    Workbook wb;
    wb.addWorksheet();
    ASSERT_TRUE(saveGrw(wb, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // The folder of the target is a plain file: nothing can be written there.
    QFile blocker(QString::fromStdString(dir.file("blocked")));
    // Opening for writing creates the empty file, and its name then stands where the next path
    // needs a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(saveGrw(wb, QString::fromStdString(dir.file("blocked/report.grw")), &error));
    EXPECT_FALSE(error.isEmpty());
    wb.worksheet(0).setCellValue(0, 0, CellValue::string("changed"));
    // Opening the file again starts reading from its beginning; the earlier readAll had left the
    // position at the end.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
