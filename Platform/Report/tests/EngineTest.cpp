// The template engine on fixture templates of every consumer's shape.
#include "ReportFixtures.h"

#include "Platform/Log.h"
#include "Platform/Report/ScriptHost.h"

#include <gtest/gtest.h>

using namespace platform::report;
using fixtures::dump;

namespace {

// Builds the expected form of a dump: one string for each row, with cells separated by "|" and
// blank cells at the end of a row left out.
QStringList lines(std::initializer_list<const char *> l) {
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}

} // namespace

TEST(ReportEngine, EventsReportGroupsByCategoryAndDate) {
    fixtures::EventsReport f;
    Workbook wb;
    GenerateResult r = generate(f.request(wb));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(wb.worksheetCount(), 2);
    EXPECT_EQ(wb.worksheet(0).name(), "TemplateWorksheet1");
    EXPECT_EQ(wb.worksheet(1).title(), "События");
    EXPECT_EQ(wb.worksheet(1).page().orientation(), Orientation::Landscape);
    EXPECT_TRUE(wb.worksheet(1).bands().empty()) << "the formed workbook holds no bands";

    // The header row comes again for each category, while the group numbers 1 to 3 run on across
    // both.
    EXPECT_EQ(dump(wb.worksheet(0)), lines({"", "Сервер", "|№ гр.|Описание группы", "|1|СДД - запуск/останов",
                                            "|2|СДД - лог работы", "Технология", "|№ гр.|Описание группы",
                                            "|3|Алармы"}));
    const Worksheet &ev = wb.worksheet(1);
    // Three dates form three sections. Counted from zero, their data rows are 3 to 4, 9, and 14 to
    // 15, with the footers in rows 5, 10 and 16; the checks below use these numbers.
    EXPECT_EQ(dump(ev), lines({"",
                               "|Дата: |01.02.2024",
                               " № гр.|Время|Текст|Квитирование",
                               "1|08:00:01.005|Запуск сервера|01.02.2024 08:01:00.250",
                               "3|23:59:59.999|Превышение уставки, длинный текст события, который переносится",
                               "|Событий: |2",
                               "",
                               "|Дата: |02.02.2024",
                               " № гр.|Время|Текст|Квитирование",
                               "|12:30:00.000",
                               "|Событий: |0",
                               "",
                               "|Дата: |05.02.2024",
                               " № гр.|Время|Текст|Квитирование",
                               "2|00:00:00.001|Лог; \"кавычки\"",
                               "2|01:02:03.004|<b>жирный?</b>",
                               "|Событий: |2"}));
    // The footer keeps its formula with formed row numbers; the date with no text counts 0, as
    // the spreadsheet's COUNTA does (the events report should count GenEnd - GenBegin + 1 rows).
    const Range *count = ev.rangeAt(2, 5);
    // Stops the test here if the footer cell is missing, because the next lines read through the
    // pointer.
    ASSERT_TRUE(count);
    // Formulas count rows from one, so data rows 3 and 4 in column index 2 become C4:C5. The
    // template's own row numbers would point elsewhere once the band has repeated.
    EXPECT_EQ(count->value.formula(), "=Count(C4:C5)");
    EXPECT_EQ(count->value.kind(), CellValue::Kind::Integer);
    EXPECT_EQ(ev.rangeAt(2, 10)->value.formula(), "=Count(C10:C10)");
    EXPECT_EQ(ev.rangeAt(2, 16)->value.formula(), "=Count(C15:C16)");
    // Headers print with the next section, footers with the previous one.
    for (int row : {0, 1, 2, 6, 7, 8, 11, 12, 13})
        EXPECT_TRUE(ev.row(row).keepWithNext) << row;
    for (int row : {5, 10, 16})
        EXPECT_TRUE(ev.row(row).keepWithPrevious) << row;
    // Rows 3 and 4 hold data; the keep flags belong to the rows around them, so a long section can
    // still break between records.
    EXPECT_FALSE(ev.row(3).keepWithNext || ev.row(3).keepWithPrevious);
    // Automatic-height data rows grow with their wrapped text; cells keep their template style.
    EXPECT_GT(ev.rowHeight(4), ev.rowHeight(3));
    // The dump shows 08:00:01.005 because this mask formats the stored number; the cell itself
    // does not hold that text.
    EXPECT_EQ(ev.style(ev.rangeIndexAt(1, 3)).format.mask, "hh:nn:ss.zzz");
    EXPECT_EQ(ev.style(ev.rangeIndexAt(1, 2)).borders[EdgeTop].width, 1);
    EXPECT_EQ(ev.rangeAt(1, 3)->value.kind(), CellValue::Kind::Double) << "a whole expression keeps the value";
}

TEST(ReportEngine, EmptyOrClosedDataSetsLeaveNoRows) {
    fixtures::EventsReport f;
    // Two ways of having no records: one data set loses its pending changes, the other is closed.
    // Neither counts as an error, so generation still succeeds and both worksheets are formed,
    // just without ranges.
    f.events.cancelUpdates();
    f.groups.close();
    Workbook wb;
    ASSERT_TRUE(generate(f.request(wb)).ok());
    EXPECT_EQ(wb.worksheet(0).rangeCount(), 0) << "the band's rows disappear";
    EXPECT_EQ(wb.worksheet(1).rangeCount(), 0);
    EXPECT_EQ(wb.worksheetCount(), 2);
}

TEST(ReportEngine, ReportBuilderShapes) {
    fixtures::BuilderReport f;
    Workbook wb;
    GenerateResult r = generate(f.request(wb));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();

    const Worksheet &s1 = wb.worksheet(0);
    // The last line ends in a bracket that is not closed, and it stays in the cell as ordinary
    // text, while the closed expression earlier in the same cell is replaced.
    EXPECT_EQ(dump(s1), lines({"Время|Значение", "01.03.2024 10:00:00|10.00", "01.03.2024 10:10:00|11.26",
                               "01.03.2024 10:20:00|12.51", "", "Среднее:|12.35", "Алгоритм \"Неизв1\" не найден",
                               "безточки", "3", "Начало: 01.03.24 00:00, конец [ОбщаяИнфо1.ДатаВремяКон"}));
    const Range *mean = s1.rangeAt(1, 5);
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->value.kind(), CellValue::Kind::Double) << "a number from the hook stays a number";
    // The dump shows 12.35 from the two-decimal format, but the cell keeps the full 12.345, so
    // later calculations do not start from a rounded number.
    EXPECT_DOUBLE_EQ(mean->value.toDouble(), 12.345);
    EXPECT_EQ(s1.rangeAt(0, 8)->value.kind(), CellValue::Kind::Integer);

    const Worksheet &s2 = wb.worksheet(1);
    // Here the repetition runs to the right: the four times stand as columns between the label and
    // the total.
    EXPECT_EQ(dump(s2), lines({"Момент|10:00|11:00|12:00|13:00|Итого", "П125|0.0|0.5|1.0|1.5"}));

    // A marker pass over the formed ranges in index order, as the switch and event list
    // algorithms do after generation.
    Worksheet &s3 = wb.worksheet(2);
    EXPECT_EQ(dump(s3), lines({"", "1|Включение||конец строки", "2|Отключение|RowColor=255|конец строки",
                               "3|Включение||конец строки"}));
    std::vector<int> order;
    // The loop changes cells while it walks over them, which works only if setting a value and a
    // style leaves the indexes of the ranges still to come as they were.
    for (int i = 0; i < s3.rangeCount(); ++i) {
        QString t = s3.text(i);
        if (!t.startsWith("RowColor="))
            continue;
        order.push_back(i);
        // Position and text are both copied before the marker is cleared, as the colour is still
        // read from the text afterwards.
        Rect cell = s3.range(i).rect;
        s3.setValue(i, CellValue::string(QString()));
        // "RowColor=" is nine characters long, so mid(9) leaves "255", the value of clRed.
        int colour = t.mid(9).toInt();
        s3.modifyStyle(Rect{0, cell.top, s3.lastColumn(), cell.bottom}, [&](Style &s) { s.fill.backColor = colour; });
    }
    ASSERT_EQ(order.size(), 1u);
    // The index noted during the pass must still name the same cell, column 2 of row 2, after the
    // row was recoloured.
    EXPECT_EQ(s3.range(order[0]).rect, Rect::cell(2, 2));
    for (int c = 0; c <= 3; ++c)
        EXPECT_EQ(s3.style(s3.rangeIndexAt(c, 2)).fill.backColor, platform::color::clRed) << c;
    // The row above carries no marker and must keep its empty fill, which shows that the colour
    // stayed within one row.
    EXPECT_EQ(s3.style(s3.rangeIndexAt(0, 1)).fill.backColor, platform::color::clNone);
}

TEST(ReportEngine, JournalPrintWithFieldAndValueAliases) {
    fixtures::JournalPrint f;
    Workbook wb;
    GenerateResult r = generate(f.request(wb));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const Worksheet &ws = wb.worksheet(0);
    EXPECT_EQ(dump(ws), lines({"Дата записи|Примечание. Текст", "01.02.2024|одна строка",
                               "02.02.2024|первая строка\nвторая строка\nтретья строка", "",
                               "Показания с 31.01.2024 по 29.02.2024"}));
    // The memo in row 2 has three lines and the one in row 1 a single line, so a fitted row has to
    // be more than twice as high.
    EXPECT_GT(ws.rowHeight(2), 2 * ws.rowHeight(1)) << "the auto-size data band fits the memo";
    EXPECT_TRUE(ws.row(1).autoHeight);
}

TEST(ReportEngine, ParameterTableMarkersSurviveInEvaluationOrder) {
    Template t;
    for (int s = 0; s < 3; ++s) {
        Worksheet &ws = t.addWorksheet();
        // Column 1 is filled before column 0 on purpose: the order of evaluation checked below
        // then cannot simply be the order in which the cells were set.
        ws.setCellValue(1, 0, CellValue::string(QStringLiteral("[С0Т1Г%1И2.З]").arg(s)));
        ws.setCellValue(0, 0, CellValue::string(QStringLiteral("[С0Т1Г%1И1.З]").arg(s)));
        ws.setCellValue(0, 1, CellValue::string(QStringLiteral("[С0Т1Г%1И3.Ш]").arg(s)));
        ws.setCellValue(1, 1, CellValue::string("Давление, [С0Т1Г0И1.Е]"));
        ws.setCellValue(2, 1, CellValue::string("[Неизвестно]"));
    }
    std::vector<QString> asked;
    int entries = 0;
    GenerateRequest req;
    req.templ = &t;
    Workbook wb;
    req.target = &wb;
    // The hook answers every term, with an error text for those it does not know. Terms ending in
    // ".З" get a running number, so the markers record the order in which they were asked for.
    req.hook = [&](const QString &term, CellValue &result) {
        asked.push_back(term);
        if (!term.startsWith(QString::fromUtf8("С"))) {
            result = CellValue::string("Ошибка - Неизвестный терм!");
            return;
        }
        if (term.endsWith(QString::fromUtf8(".З")))
            result = CellValue::string(QStringLiteral("[%1").arg(entries++));
        else if (term.endsWith(QString::fromUtf8(".Ш")))
            result = CellValue::string("[шифр с квадратной скобкой]");
        else
            result = CellValue::string("кгс/см2");
    };
    ASSERT_TRUE(generate(req).ok());
    // Worksheets in order, formed rows top to bottom, columns left to right.
    ASSERT_EQ(asked.size(), 15u);
    EXPECT_EQ(asked[0], "С0Т1Г0И1.З");
    EXPECT_EQ(asked[1], "С0Т1Г0И2.З");
    EXPECT_EQ(asked[2], "С0Т1Г0И3.Ш");
    EXPECT_EQ(asked[3], "С0Т1Г0И1.Е");
    EXPECT_EQ(asked[4], "Неизвестно");
    EXPECT_EQ(asked[5], "С0Т1Г1И1.З");
    // Sheet s begins at index 5 * s, so the third sheet's first term is number 10.
    EXPECT_EQ(asked[10], "С0Т1Г2И1.З");
    // Results are not evaluated again: the markers stand in the formed cells.
    std::vector<QString> markers;
    for (int s = 0; s < wb.worksheetCount(); ++s) {
        const Worksheet &ws = wb.worksheet(s);
        for (int i = 0; i < ws.rangeCount(); ++i)
            if (ws.text(i).startsWith('['))
                markers.push_back(ws.text(i));
    }
    // Each sheet gives three cells that begin with a bracket, two numbered and one with the fixed
    // text. The first sheet uses up "[0" and "[1", so markers[3], the first of the second sheet,
    // is "[2".
    ASSERT_EQ(markers.size(), 9u);
    EXPECT_EQ(markers[0], "[0");
    EXPECT_EQ(markers[1], "[1");
    EXPECT_EQ(markers[2], "[шифр с квадратной скобкой]");
    EXPECT_EQ(markers[3], "[2");
    EXPECT_EQ(dump(wb.worksheet(0))[1], "[шифр с квадратной скобкой]|Давление, кгс/см2|Ошибка - Неизвестный терм!");
}

namespace {

class RecordingHost : public ScriptHost {
  public:
    std::vector<QString> log;
    ScriptStatus compile(const QString &language, const QString &text, std::vector<ScriptDiagnostic> &d) override {
        log.push_back("compile " + language);
        if (text.contains("syntax error")) {
            d.push_back({"Ожидается 'end sub'", 3, 7});
            return ScriptStatus::failure("compile failed");
        }
        return {};
    }
    ScriptStatus call(const QString &procedure, const std::vector<ScriptArgument> &args) override {
        log.push_back("call " + procedure);
        if (args.size() != 2 || !args[0].templateWorksheet || !args[1].workbookWorksheet)
            return ScriptStatus::failure("wrong arguments");
        // Logging the first cell's text shows what the formed sheet already holds when the
        // procedure runs: a "3" here means the expressions were evaluated before the call.
        log.push_back("  " + args[0].name + "=" + args[0].templateWorksheet->name() + " " + args[1].name + "=" +
                      args[1].workbookWorksheet->title() + " " + args[1].workbookWorksheet->text(0));
        // Writes into the sheet it was given, so the test can tell that the procedure works on the
        // resulting workbook and not on a copy.
        args[1].workbookWorksheet->setCellValue(5, 0, CellValue::string("from script"));
        return procedure == "Fails" ? ScriptStatus::failure("Деление на ноль") : ScriptStatus{};
    }
    bool evaluate(const QString &expression, CellValue &value) override {
        log.push_back("evaluate " + expression);
        if (expression == "1+2") {
            value = CellValue::integer(3);
            return true;
        }
        // False means the expression is not the script's, and the engine then turns to the hook.
        return false;
    }
    ScriptStatus beginExecution() override { return {}; }
    ScriptStatus endExecution() override { return {}; }
};

} // namespace

TEST(ReportEngine, ScriptsRunOnlyThroughTheHost) {
    Template t;
    t.setScriptText("sub TemplateWorksheet1_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)\nend sub\n");
    Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    ws.setAfterGenerate("TemplateWorksheet1_AfterGenerate");
    ws.setCellValue(0, 0, CellValue::string("[1+2]"));
    ws.setCellValue(1, 0, CellValue::string("[Арифм1.П1.Макс]"));
    std::vector<QString> hooked;
    auto request = [&](Workbook &wb, ScriptHost *host) {
        GenerateRequest r;
        r.templ = &t;
        r.target = &wb;
        r.script = host;
        // The hook outlives this helper inside the returned request, so it may refer only to
        // things that live as long as the test, as hooked does.
        r.hook = [&](const QString &e, CellValue &v) {
            hooked.push_back(e);
            v = CellValue::string("hook");
        };
        return r;
    };

    // Without a host: the template forms, the script is skipped with one log line.
    std::vector<std::string> logged;
    // The sink keeps only lines that mention the script, so other log output does not disturb the
    // count of one.
    int sink = platform::log::addSink([&](platform::log::Level, const std::string &line) {
        if (line.find("script") != std::string::npos)
            logged.push_back(line);
    });
    Workbook plain;
    ASSERT_TRUE(generate(request(plain, nullptr)).ok());
    platform::log::removeSink(sink);
    EXPECT_EQ(logged.size(), 1u);
    // With no host even "1+2" goes to the hook, so both cells show its answer.
    EXPECT_EQ(dump(plain.worksheet(0)), lines({"hook|hook"}));

    // With a host: expressions go to the script first, then the hook; the after-generate
    // procedure gets both worksheets.
    RecordingHost host;
    // The run without a host has already put two expressions in the list; they have to go before
    // the second run is checked.
    hooked.clear();
    Workbook formed;
    ASSERT_TRUE(generate(request(formed, &host)).ok());
    std::vector<QString> expect{"compile VBScript", "evaluate 1+2", "evaluate Арифм1.П1.Макс",
                                "call TemplateWorksheet1_AfterGenerate",
                                "  TemplateWorksheet=TemplateWorksheet1 WorkbookWorksheet=Лист1 3"};
    EXPECT_EQ(host.log, expect);
    EXPECT_EQ(hooked, std::vector<QString>{"Арифм1.П1.Макс"});
    // Columns 2 to 4 are empty between the two evaluated cells and the one the procedure wrote in
    // column 5.
    EXPECT_EQ(dump(formed.worksheet(0)), lines({"3|hook||||from script"}));

    // Script errors come back as failures with a message.
    ws.setAfterGenerate("Fails");
    GenerateResult failed = generate(request(formed, &host));
    EXPECT_EQ(failed.status, GenerateResult::Status::Failed);
    EXPECT_TRUE(failed.message.contains("Деление на ноль")) << failed.message.toStdString();
    t.setScriptText("sub x\nsyntax error\n");
    failed = generate(request(formed, &host));
    EXPECT_EQ(failed.status, GenerateResult::Status::Failed);
    EXPECT_TRUE(failed.message.contains("строка 3")) << failed.message.toStdString();
}

TEST(ReportEngine, RefusedTemplatesAndCancel) {
    // Each call builds a fresh template of six rows by three columns, so bands and merges from one
    // case do not carry over into the next.
    auto base = [] {
        auto t = std::make_unique<Template>();
        Worksheet &ws = t->addWorksheet();
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c)
                ws.setCellValue(c, r, CellValue::string("[DS.F]"));
        return t;
    };
    DataSet ds("DS");
    ds.addField("F", FieldType::Integer);
    ds.createDataSet();
    for (int i = 0; i < 5; ++i) {
        ds.append();
        ds.setValue(0, CellValue::integer(i));
        ds.post();
    }
    // After the appends the cursor stands on the last record. Cells outside a band read the
    // current record, so moving to the first makes them show 0.
    ds.first();
    // The cases clash by a single row or column. The data band of rows 3 to 4, for example, leaves
    // its detail band of rows 1 to 3 by row 4, and the merge over rows 1 to 2 crosses the top of a
    // band that begins at row 2. "A2" in its message is that merge's first cell, with rows counted
    // from one.
    struct Case {
        const char *what;
        std::function<void(Template &)> build;
        const char *message; // a part of the message
    } cases[] = {
        {"crossing bands",
         [](Template &t) {
             t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 2);
             t.addBand(0, kDetailBandClass, BandOrientation::Vertical, 1, 1);
         },
         "'vgrDetailBand1' и 'vgrDetailBand2' пересекаются"},
        {"overlapping detail bands",
         [](Template &t) {
             t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 3);
             t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 3, 4);
         },
         "перекрываются"},
        {"a data band sticking out",
         [](Template &t) {
             t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 3);
             t.addBand(0, kDataBandClass, BandOrientation::Horizontal, 3, 4);
         },
         "выходит за границы"},
        {"a merge across a band's edge",
         [](Template &t) {
             t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 2, 3);
             t.worksheet(0).merge(Rect{0, 1, 0, 2});
         },
         "A2"},
        {"an unknown group-by field",
         [](Template &t) {
             int d = t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 1);
             t.worksheet(0).setBandDataSet(d, "DS");
             t.worksheet(0).setBandGroupBy(d, "DS.Nope");
         },
         "DS.Nope"},
    };
    for (const Case &c : cases) {
        auto t = base();
        c.build(*t);
        Workbook wb;
        GenerateRequest r;
        r.templ = t.get();
        r.target = &wb;
        r.dataSets = {&ds};
        GenerateResult res = generate(r);
        EXPECT_EQ(res.status, GenerateResult::Status::Failed) << c.what;
        EXPECT_TRUE(res.message.contains(QString::fromUtf8(c.message))) << c.what << ": " << res.message.toStdString();
    }

    // The cancel flag stops the band repetitions.
    auto t = base();
    t->worksheet(0).setBandDataSet(t->addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 1), "DS");
    // The flag is raised before the start, so the result does not depend on timing. The request
    // holds its address, which lets the same request run again once the flag is lowered.
    std::atomic<bool> cancel{true};
    Workbook wb;
    GenerateRequest r;
    r.templ = t.get();
    r.target = &wb;
    r.dataSets = {&ds};
    r.cancel = &cancel;
    EXPECT_EQ(generate(r).status, GenerateResult::Status::Cancelled);
    cancel = false;
    ASSERT_TRUE(generate(r).ok());
    // Template row 0 stays, row 1 becomes rows 1 to 5 for records 0 to 4, and the four rows below
    // move to 6 to 9. Formed row 3 therefore shows record 2.
    EXPECT_EQ(wb.worksheet(0).lastRow(), 9) << "five records of one band row and four static rows";
    EXPECT_EQ(dump(wb.worksheet(0))[3], "2|2|2") << "inside the band each record; outside the current one";
    EXPECT_EQ(dump(wb.worksheet(0))[0], "0|0|0");
}

TEST(ReportEngine, MoreRowsThanASheetHoldsIsAnError) {
    Template t;
    Worksheet &ws = t.addWorksheet();
    ws.setCellValue(0, 0, CellValue::string("x"));
    // Row 0 lies outside the band and takes one row of its own. With kMaxRows records the result
    // would need kMaxRows + 1 rows, a single row too many.
    ws.setBandDataSet(t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 1), "Big");
    DataSet big("Big");
    big.addField("N", FieldType::Integer);
    big.createDataSet();
    for (int i = 0; i < kMaxRows; ++i) {
        big.append();
        big.post();
    }
    Workbook wb;
    GenerateRequest r;
    r.templ = &t;
    r.target = &wb;
    r.dataSets = {&big};
    GenerateResult res = generate(r);
    EXPECT_EQ(res.status, GenerateResult::Status::Failed);
    EXPECT_TRUE(res.message.contains("1048576")) << res.message.toStdString();
}
