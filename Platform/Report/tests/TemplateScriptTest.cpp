// Template scripts: the host on the interpreter, the worksheet objects, the VBScript subset, the
// refusals and limits, script expressions in cells and the script window's skeleton.
#include "Platform/Report/Engine.h"
#include "Platform/Report/ScriptSkeleton.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/TemplateScript.h"
#include "Platform/Report/Writers.h"
#include "ReportFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform::report;
using fixtures::dump;

// Readable QStrings in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Decodes each literal from UTF-8, so the Cyrillic expectations below compare equal to the string
// lists that dump() is checked against.
QStringList lines(std::initializer_list<const char *> l) {
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}

// A host whose script is compiled, or the test fails with the diagnostic.
struct Compiled {
    TemplateScript host;
    // A failed compile is recorded with EXPECT, because the fatal ASSERT macros return from the
    // function and cannot be used in a constructor. The object therefore exists even after a
    // failure, and a later eval() on it still runs and adds its own mismatch to the output.
    explicit Compiled(const QString &script, const TemplateScriptLimits &limits = {},
                      const platform::format::FormatSettings &fs = {})
        : host(limits, fs) {
        std::vector<ScriptDiagnostic> d;
        ScriptStatus st = host.compile("VBScript", script, d);
        EXPECT_TRUE(st.ok) << st.error.toStdString();
    }
    // Turns the result into one text, so a table of cases can compare strings whatever kind the
    // script returned. The two markers keep "could not be evaluated" apart from "evaluated to
    // Empty", and both apart from an empty string. Doubles are printed with up to 15 significant
    // digits, so 1.25 * 2 reads "2.5" without trailing zeros.
    QString eval(const QString &expression) {
        CellValue v;
        if (!host.evaluate(expression, v))
            return QStringLiteral("<cannot>");
        switch (v.kind()) {
        case CellValue::Kind::Empty: return QStringLiteral("<empty>");
        case CellValue::Kind::String: return v.toStringRef();
        case CellValue::Kind::Boolean: return v.toBool() ? "True" : "False";
        case CellValue::Kind::Integer: return QString::number(v.toInteger());
        default: return QString::number(v.toDouble(), 'g', 15);
        }
    }
};

// Template with one worksheet of three rows under a data band, an after-generate procedure and
// a data set of three numbers.
struct ColouredReport {
    Template templ;
    // The band finds this set by the name "DS", and the [DS.N] and [DS.V] cells use the same
    // prefix, so the three spellings must change together.
    DataSet ds{"DS"};
    ColouredReport(const QString &script) {
        Worksheet &ws = templ.addWorksheet();
        ws.setTitle("Лист1");
        ws.setCellValue(0, 0, CellValue::string("Номер"));
        ws.setCellValue(1, 0, CellValue::string("Значение"));
        ws.setCellValue(0, 1, CellValue::string("[DS.N]"));
        ws.setCellValue(1, 1, CellValue::string("[DS.V]"));
        // The band covers row 1 alone, the row with the field expressions. Row 0 stays outside as
        // a heading, so three records give one heading row and three data rows, numbered 0 to 3.
        templ.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 1);
        ws.setBandDataSet(0, "DS");
        templ.setScriptText(script);
        // Binds the worksheet to a procedure name derived from its own name. The scripts in these
        // tests spell that name out as TemplateWorksheet1_Events_AfterGenerate, so they depend on
        // the first added worksheet being called TemplateWorksheet1.
        ws.setAfterGenerate(afterGenerateProcedure(ws.name()));
        ds.addField("N", FieldType::Integer);
        ds.addField("V", FieldType::Float);
        ds.createDataSet();
        // Gives V the values 1.5, 3 and 4.5. They lie on both sides of the script's "greater than
        // 3" test and exactly on it, so the middle record shows that the comparison is strict.
        for (int i = 1; i <= 3; ++i) {
            ds.append();
            ds.setValue("N", CellValue::integer(i));
            ds.setValue("V", CellValue::number(i * 1.5));
            ds.post();
        }
    }
    // The request holds bare pointers to this object's template and data set and to the caller's
    // workbook and host, so all of them must outlive the call. The free function is named with its
    // namespace because the member of the same name hides it.
    GenerateResult generate(Workbook &wb, ScriptHost *host) {
        GenerateRequest r;
        r.templ = &templ;
        r.target = &wb;
        r.dataSets = {&ds};
        r.script = host;
        return platform::report::generate(r);
    }
};

// The bottom row is read into "last" before anything is written. With three records it is 3, so
// the loop covers rows 1 to 3 and the total goes to row 4; read after the total was written, it
// would already count that row. With_Cell receives the cell object itself, so its changes land in
// the formed worksheet. Only 4.5 passes the test on Value and becomes 45.
const char *kColouring = R"(
sub TemplateWorksheet1_Events_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)
  Dim r, last
  last = WorkbookWorksheet.Dimensions.Bottom
  For r = 1 To last
    With_Cell WorkbookWorksheet.Cells(1, r), TemplateWorksheet.Cells(1, 1).Text
  Next
  WorkbookWorksheet.Cells(0, last + 1).Value = "Итого: " & TemplateWorksheet.Name & "/" & TemplateWorksheet.Title
  WorkbookWorksheet.Merge 0, last + 1, 1, last + 1
  WorkbookWorksheet.Cols(1).Width = 2400
  WorkbookWorksheet.Rows(0).Height = 0
end sub

sub With_Cell(c, source)
  c.Font.Bold = True
  c.Font.Color = clRed
  c.FillColor = RGB(255, 255, 0)
  c.Borders(3).Style = 0
  If c.Value > 3 Then c.Value = c.Value * 10
  c.DisplayFormat = "0.00"
end sub
)";

} // namespace

TEST(TemplateScript, AfterGenerateSeesBothWorksheetsAndChangesTheFormedOne) {
    ColouredReport report(QString::fromUtf8(kColouring));
    Workbook wb;
    int notices = 0;
    // Counts notifications for the whole run. The script alone changes dozens of properties, so a
    // count of one at the end shows that its edits fall inside the same bracket as the generation.
    wb.addChangeListener([&] { ++notices; });
    TemplateScript host;
    GenerateResult res = report.generate(wb, &host);
    ASSERT_TRUE(res.ok()) << res.message.toStdString();
    const Worksheet &ws = wb.worksheet(0);
    // Column 1 shows the "0.00" format at work: 1.5 reads 1.50, and 4.5 multiplied by ten reads
    // 45.00. Column 0 keeps its plain integers. The last row has a single text because its two
    // cells were merged.
    EXPECT_EQ(dump(ws), lines({"Номер|Значение", "1|1.50", "2|3.00", "3|45.00", "Итого: TemplateWorksheet1/Лист1"}));
    for (int r = 1; r <= 3; ++r) {
        // Coordinates are column first, then row. Styles are looked up by range index, so the cell
        // is first resolved to the range that holds it.
        const Style &s = ws.style(ws.rangeIndexAt(1, r));
        EXPECT_TRUE(s.font.bold);
        EXPECT_EQ(s.font.color, platform::color::clRed);
        EXPECT_EQ(s.fill.backColor, platform::color::clYellow);
        EXPECT_TRUE(s.borders[EdgeBottom].visible());
    }
    EXPECT_FALSE(ws.style(ws.rangeIndexAt(0, 1)).font.bold); // the other column untouched
    // Asks for the right-hand cell of the total row, which after the merge must resolve to the
    // range that starts in column 0.
    const Range *total = ws.rangeAt(1, 4);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->rect, (Rect{0, 4, 1, 4}));
    EXPECT_EQ(ws.columnWidth(1), 2400);
    EXPECT_EQ(ws.rowHeight(0), 0);
    EXPECT_EQ(notices, 1); // the whole generation notified once
    // the template stays as it was
    EXPECT_EQ(report.templ.worksheet(0).rangeCount(), 4);

    // Leaves a formed report for a person to open.
    const QString folder = QStringLiteral(VERAN_BIN_DIR "/../report-samples");
    // The export needs an existing folder; mkpath also succeeds when an earlier run has already
    // made it.
    QDir().mkpath(folder);
    const QString out = QDir(folder).absoluteFilePath("script-coloured-report.xlsx");
    QString error;
    EXPECT_TRUE(exportXlsx(wb, out, nullptr, &error)) << error.toStdString();
}

TEST(TemplateScript, GenerationsOnSeveralThreadsAtOnce) {
    // One interpreter per generation on its caller's thread; the template library is shared.
    ColouredReport report(QString::fromUtf8(kColouring));
    // The run on the main thread supplies the expected dump before any thread starts. After that
    // the threads only read it, so it needs no lock.
    Workbook reference;
    TemplateScript first;
    ASSERT_TRUE(report.generate(reference, &first).ok());
    const QStringList expected = dump(reference.worksheet(0));
    // The threads count mismatches here instead of asserting, and the main thread checks the total
    // once. Four threads with 25 rounds each make 100 generations.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Template and data set belong to one thread and are used for all 25 rounds, while
            // workbook and host are new in each round. Equal dumps therefore also show that a
            // generation leaves the template and the data set fit for the next one.
            ColouredReport own(QString::fromUtf8(kColouring));
            for (int i = 0; i < 25; ++i) {
                Workbook wb;
                TemplateScript host;
                if (!own.generate(wb, &host).ok() || dump(wb.worksheet(0)) != expected)
                    ++failures;
            }
        });
    // The lambdas hold references to locals of this test, so the threads must be joined before the
    // test body ends and before the counter is read.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

// The statements reach the template worksheet by different paths: a cell value, the nested font
// and border objects, the title, a merge and a column width. A refusal placed on cells alone would
// let some of them through.
TEST(TemplateScript, TemplateWorksheetRefusesChanges) {
    struct Case {
        const char *statement;
    } cases[] = {{"TemplateWorksheet.Cells(0, 0).Value = 1"},
                 {"TemplateWorksheet.Cells(0, 0).Font.Bold = True"},
                 {"TemplateWorksheet.Cells(0, 0).Borders(0).Color = 0"},
                 {"TemplateWorksheet.Title = \"x\""},
                 {"TemplateWorksheet.Merge 0, 0, 1, 1"},
                 {"TemplateWorksheet.Cols(0).Width = 10"}};
    for (const Case &c : cases) {
        ColouredReport report(QStringLiteral("sub TemplateWorksheet1_Events_AfterGenerate(ByVal TemplateWorksheet, "
                                             "ByVal WorkbookWorksheet)\n  %1\nend sub\n")
                                  .arg(QString::fromUtf8(c.statement)));
        Workbook wb;
        TemplateScript host;
        GenerateResult res = report.generate(wb, &host);
        EXPECT_FALSE(res.ok()) << c.statement;
        EXPECT_TRUE(res.message.contains("Лист шаблона нельзя изменить")) << res.message.toStdString();
        EXPECT_TRUE(res.message.contains("строка 2")) << res.message.toStdString();
        // A failed result alone would not show that the refusal came before the change, so the
        // cells and the title are compared with their initial texts too.
        EXPECT_EQ(dump(report.templ.worksheet(0)), lines({"Номер|Значение", "[DS.N]|[DS.V]"})) << c.statement;
        EXPECT_EQ(report.templ.worksheet(0).title(), "Лист1");
    }
}

TEST(TemplateScript, PasspValuesCallsRunUnderTheirOwnLimits) {
    const char *script = R"(
Dim calls
calls = 0
sub TemplateWorksheet1_AfterSetPasspValues(ByVal WorkbookWorksheet)
  Dim i
  calls = calls + 1
  For i = 0 To 49
    WorkbookWorksheet.Cells(0, i).Value = calls
  Next
end sub
sub Busy(ByVal WorkbookWorksheet)
  Dim i
  For i = 1 To 200000
  Next
end sub
)";
    // The default step limits, 10^5 for a filling and 10^6 for generation; the time limits far
    // away, so that a loaded machine meets the step limit first.
    TemplateScriptLimits limits;
    limits.generationMilliseconds = limits.passpValuesMilliseconds = 600000;
    TemplateScript host(limits);
    std::vector<ScriptDiagnostic> d;
    ASSERT_TRUE(host.compile("VBScript", script, d).ok);
    EXPECT_TRUE(host.hasProcedure(afterSetPasspValuesProcedure("TemplateWorksheet1")));
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    int notices = 0;
    wb.addChangeListener([&] { ++notices; });
    const std::vector<ScriptArgument> args{{"WorkbookWorksheet", nullptr, &ws}};

    // Selects which pair of limits the following calls run under. The kind stays in force until it
    // is set again, as it is before the last call of Busy.
    host.setCallKind(TemplateCallKind::PasspValues);
    // beginExecution and endExecution form the bracket that gathers change notices. Each round
    // writes fifty cells and raises the count by one, so after round 2 it is 2 and not 100.
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(host.beginExecution().ok);
        ScriptStatus st = host.call("TemplateWorksheet1_AfterSetPasspValues", args);
        ASSERT_TRUE(st.ok) << st.error.toStdString();
        ASSERT_TRUE(host.endExecution().ok);
        EXPECT_EQ(notices, round); // fifty cells, one notice per bracket
    }
    EXPECT_EQ(ws.range(ws.rangeIndexAt(0, 49)).value, CellValue::integer(3)); // globals kept between calls

    // The same compiled text is not compiled again: the global count goes on.
    ASSERT_TRUE(host.compile("VBScript", script, d).ok);
    // Had the second compile run the main statements again, "calls" would have gone back to 0 and
    // this call would write 1. The expected 4 follows the three calls of the loop.
    ASSERT_TRUE(host.call("TemplateWorksheet1_AfterSetPasspValues", args).ok);
    EXPECT_EQ(ws.range(ws.rangeIndexAt(0, 0)).value, CellValue::integer(4));

    // 200 000 loop rounds: past a filling's limit, within a generation's.
    ScriptStatus st = host.call("Busy", args);
    // The loop needs at least one step per round, so 200 000 rounds exceed 100 000 steps but fit
    // in 1 000 000. The same call with the same arguments then succeeds once the kind is
    // Generation.
    EXPECT_FALSE(st.ok);
    EXPECT_TRUE(st.error.contains("Превышено число шагов выполнения")) << st.error.toStdString();
    ASSERT_TRUE(host.lastError().has_value());
    EXPECT_EQ(host.lastError()->line, 13);
    host.setCallKind(TemplateCallKind::Generation);
    st = host.call("Busy", args);
    EXPECT_TRUE(st.ok) << st.error.toStdString();
    // A successful call clears the error left by the failed one, so lastError() speaks of the
    // latest call and not of the host's whole life.
    EXPECT_FALSE(host.lastError().has_value());
}

TEST(TemplateScript, LimitsComeFromTheSettingsFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("installation.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Scripts]\nRunTimeLimitSeconds=10\nTemplateMaxSteps=5000\nTemplateMaxMilliseconds=abc\n"
            "PasspValuesMaxSteps=-3\nPasspValuesMaxMilliseconds=50\n");
    // Closing flushes what QFile has buffered; without it fromFile() could read an empty or
    // partial file.
    f.close();
    TemplateScriptLimits l = TemplateScriptLimits::fromFile(path);
    EXPECT_EQ(l.generationSteps, 5000);
    EXPECT_EQ(l.generationMilliseconds, 2000); // unreadable: the default
    EXPECT_EQ(l.passpValuesSteps, 100000);     // not positive: the default
    EXPECT_EQ(l.passpValuesMilliseconds, 50);
    // A missing file is no error: the defaults apply, the same ones that replace an unusable value
    // key by key above.
    TemplateScriptLimits none = TemplateScriptLimits::fromFile(dir.filePath("missing.ini"));
    EXPECT_EQ(none.generationSteps, 1000000);
    EXPECT_EQ(none.passpValuesMilliseconds, 100);
}

// Each fragment defines F; the expression's value as text is compared.
struct SubsetCase {
    // Appears only in the failure message, to tell which row of the table broke.
    const char *name;
    const char *script;
    const char *expression;
    const char *expected;
};

TEST(TemplateScript, VbscriptSubset) {
    // Several expectations are results joined without a separator. InStr gives "340": the first
    // "l" is at 3, a search from 4 finds the one at 4, counted from the start of the string, and a
    // missing text gives 0. DateDiff gives "31": three days, then one year, since crossing New
    // Year counts as a year even for neighbouring days. In the conversion case + binds tighter
    // than &, so 7 + 2 is added before joining. RGB(1, 2, 3) is 1 + 2 * 256 + 3 * 65536 = 197121.
    const SubsetCase cases[] = {
        {"function and ByVal", "Function F(ByVal a, b)\n F = a * 10 + b\nEnd Function", "F(4, 2)", "42"},
        {"ByRef changes the caller's variable",
         "Sub Twice(ByRef x)\n x = x * 2\nEnd Sub\nFunction F()\n Dim v\n v = 21\n Call Twice(v)\n F = v\nEnd Function",
         "F()", "42"},
        {"ByVal keeps it",
         "Sub Twice(ByVal x)\n x = x * 2\nEnd Sub\nFunction F()\n Dim v\n v = 21\n Twice v\n F = v\nEnd Function", "F()",
         "21"},
        {"Set and Exit Function",
         "Function F()\n Set o = Nothing\n F = 1\n If o Is Nothing Then Exit Function\n F = 2\nEnd Function", "F()", "1"},
        {"If ElseIf Else",
         "Function F(x)\n If x < 0 Then\n  F = \"neg\"\n ElseIf x = 0 Then\n  F = \"zero\"\n Else\n  F = \"pos\"\n End If\nEnd Function",
         "F(-1) & F(0) & F(5)", "negzeropos"},
        {"Select Case",
         "Function F(x)\n Select Case x\n Case 1, 2\n  F = \"a\"\n Case 3 To 5\n  F = \"b\"\n Case Else\n  F = \"c\"\n End Select\nEnd Function",
         "F(2) & F(4) & F(9)", "abc"},
        {"For Step Next", "Function F()\n For i = 10 To 1 Step -3\n F = F & i & \",\"\n Next\nEnd Function", "F()", "10,7,4,1,"},
        {"For Each", "Function F()\n Dim a(2)\n a(0) = 1: a(1) = 2: a(2) = 3\n For Each x In a\n F = F + x\n Next\nEnd Function",
         "F()", "6"},
        {"Do While Loop", "Function F()\n n = 0\n Do While n < 5\n n = n + 2\n Loop\n F = n\nEnd Function", "F()", "6"},
        {"Do Until Loop and Exit Do",
         "Function F()\n n = 0\n Do\n n = n + 1\n If n = 7 Then Exit Do\n Loop Until n > 100\n F = n\nEnd Function", "F()",
         "7"},
        {"While Wend", "Function F()\n n = 1\n While n < 100\n n = n * 3\n Wend\n F = n\nEnd Function", "F()", "243"},
        {"Exit For", "Function F()\n For i = 1 To 10\n If i = 4 Then Exit For\n Next\n F = i\nEnd Function", "F()", "4"},
        {"Exit Sub",
         "Dim g\nSub S()\n g = 1\n Exit Sub\n g = 2\nEnd Sub\nFunction F()\n S\n F = g\nEnd Function", "F()", "1"},
        {"On Error Resume Next skips the failing line",
         "Function F()\n On Error Resume Next\n x = 1 \\ 0\n F = \"went on\"\nEnd Function", "F()", "went on"},
        {"main statements set globals", "Dim base\nbase = 40\nFunction F()\n F = base + 2\nEnd Function", "F()", "42"},
        {"Cyrillic identifiers", "Function Сумма(Первое, Второе)\n Dim итог\n итог = Первое + Второе\n Сумма = итог\nEnd Function",
         "Сумма(40, 2)", "42"},
        {"operators", "Function F()\n F = (7 Mod 3) & (7 \\ 2) & (2 ^ 3) & (\"a\" & 1)\nEnd Function", "F()", "138a1"},
        {"logic", "Function F()\n F = (True And Not False) & (False Or True) & (True Xor True) & (6 And 3) & (6 Or 1)\nEnd Function",
         "F()", "TrueTrueFalse27"},
        {"Len Mid Left Right", "Function F()\n F = Len(\"абвгд\") & Mid(\"абвгд\", 2, 3) & Left(\"abc\", 2) & Right(\"abc\", 1)\nEnd Function",
         "F()", "5бвгabc"},
        {"InStr", "Function F()\n F = InStr(\"hello\", \"l\") & InStr(4, \"hello\", \"l\") & InStr(\"hello\", \"z\")\nEnd Function",
         "F()", "340"},
        {"Replace UCase LCase Trim",
         "Function F()\n F = Replace(\"a-b-c\", \"-\", \"+\") & UCase(\"яz\") & LCase(\"ЯZ\") & \"[\" & Trim(\"  x  \") & \"]\"\nEnd Function",
         "F()", "a+b+cЯZяz[x]"},
        {"CStr CInt CLng CDbl", "Function F()\n F = CStr(12) & \"|\" & CInt(\"7\") + CLng(2.5) & \"|\" & CDbl(\"1.25\") * 2\nEnd Function",
         "F()", "12|9|2.5"},
        {"CInt rounds half to even", "Function F()\n F = CInt(2.5) & CInt(3.5) & CInt(-2.5)\nEnd Function", "F()", "24-2"},
        {"IsEmpty IsNull IsNumeric",
         "Function F()\n Dim e\n F = IsEmpty(e) & IsNull(Null) & IsNumeric(\"12,5\") & IsNumeric(\"x\")\nEnd Function", "F()",
         "TrueTrueTrueFalse"},
        {"Year Month Day Hour Minute Second",
         "Function F()\n d = CDate(\"31.01.2024 13:45:07\")\n F = Year(d) & \"-\" & Month(d) & \"-\" & Day(d) & \" \" & Hour(d) & \":\" & Minute(d) & \":\" & Second(d)\nEnd Function",
         "F()", "2024-1-31 13:45:7"},
        {"DateAdd across a month end",
         "Function F()\n F = FormatDateTime(DateAdd(\"m\", 1, CDate(\"31.01.2024\")), 2) & \" \" & FormatDateTime(DateAdd(\"d\", 1, CDate(\"28.02.2023\")), 2)\nEnd Function",
         "F()", "29.02.2024 01.03.2023"},
        {"DateDiff", "Function F()\n F = DateDiff(\"d\", CDate(\"30.12.2023\"), CDate(\"02.01.2024\")) & DateDiff(\"yyyy\", CDate(\"31.12.2023\"), CDate(\"01.01.2024\"))\nEnd Function",
         "F()", "31"},
        {"Now Date Time", "Function F()\n F = (Int(Now) = Date) And (Time < 1) And (Time >= 0)\nEnd Function", "F()", "True"},
        {"Round", "Function F()\n F = Round(2.5) & \" \" & Round(3.5) & \" \" & Round(2.25, 1) & \" \" & Round(-1.5)\nEnd Function",
         "F()", "2 4 2.2 -2"},
        {"Abs Int Fix", "Function F()\n F = Abs(-3) & \" \" & Int(-2.5) & \" \" & Fix(-2.5) & \" \" & Int(2.7)\nEnd Function", "F()",
         "3 -3 -2 2"},
        {"RGB Chr Asc", "Function F()\n F = RGB(1, 2, 3) & \" \" & Chr(1078) & Asc(\"A\")\nEnd Function", "F()", "197121 ж65"},
        {"FormatNumber", "Function F()\n F = FormatNumber(1234567.891) & \"|\" & FormatNumber(0.4, 0) & \"|\" & FormatNumber(-3, 1)\nEnd Function",
         "F()", "1 234 567.89|0|-3.0"},
    };
    for (const SubsetCase &c : cases) {
        // A new host per case keeps globals and procedures apart, since nearly all the scripts
        // define the same name F.
        Compiled s(QString::fromUtf8(c.script));
        // The result is converted to std::string so that it is compared with the literal by
        // content, as UTF-8 bytes.
        EXPECT_EQ(s.eval(QString::fromUtf8(c.expression)).toStdString(), c.expected) << c.name;
    }
}

TEST(TemplateScript, NumberTextsFollowTheWorkbookFormatting) {
    // With these separators 1234.5 becomes "1.234,50" through FormatNumber, which groups
    // thousands. CStr of 1234.5 / 4 becomes "308,625": it takes the decimal separator from the
    // same settings.
    platform::format::FormatSettings comma;
    comma.decimalSeparator = ',';
    comma.thousandSeparator = ".";
    Compiled c("Function F(x)\n F = FormatNumber(x, 2) & \";\" & CStr(x / 4)\nEnd Function", {}, comma);
    EXPECT_EQ(c.eval("F(1234.5)"), "1.234,50;308,625");
    platform::format::FormatSettings dot;
    Compiled d("Function F(x)\n F = FormatNumber(x, 2) & \";\" & CStr(x / 4)\nEnd Function", {}, dot);
    EXPECT_EQ(d.eval("F(1234.5)"), "1 234.50;308.625");

    // A call takes the settings of its workbook.
    Workbook wb;
    // The host below is built with default settings, which would give "2.5". The comma in the
    // result can therefore come only from the workbook that owns the worksheet passed to the call.
    wb.setFormatSettings(comma);
    Worksheet &ws = wb.addWorksheet();
    std::vector<ScriptDiagnostic> diag;
    TemplateScript host;
    ASSERT_TRUE(host.compile("VBScript", "Sub P(ByVal W)\n W.Cells(0, 0).Value = CStr(2.5)\nEnd Sub", diag).ok);
    ASSERT_TRUE(host.call("P", {{"WorkbookWorksheet", nullptr, &ws}}).ok);
    EXPECT_EQ(ws.text(0), "2,5");
}

TEST(TemplateScript, RefusalsAndLimitsNameTheLine) {
    struct Case {
        const char *name;
        const char *script;
        const char *message;
        int line;
    } compileCases[] = {
        {"CreateObject", "Sub P()\n Dim fso\n Set fso = CreateObject(\"Scripting.FileSystemObject\")\nEnd Sub", "Запрещено: CreateObject", 3},
        {"GetObject", "Sub P()\n x = GetObject(\"winmgmts:\")\nEnd Sub", "Запрещено: GetObject", 2},
        {"Execute", "Sub P()\n\n Execute \"x = 1\"\nEnd Sub", "Запрещено: Execute", 3},
        {"Eval of built text", "Sub P()\n x = Eval(\"1\" & \"+1\")\nEnd Sub", "Запрещено: Eval", 2},
        {"MsgBox", "Sub P()\n MsgBox \"привет\"\nEnd Sub", "Запрещено: MsgBox", 2},
        {"InputBox", "Sub P()\n x = InputBox(\"?\")\nEnd Sub", "Запрещено: InputBox", 2},
        {"files", "Sub P()\n Set l = TStringList.Create\n l.SaveToFile \"/tmp/x\"\nEnd Sub", "Запрещено: SaveToFile", 3},
        {"syntax", "Sub P()\n If x Then\nEnd Sub", "", 3},
    };
    for (const Case &c : compileCases) {
        TemplateScript host;
        std::vector<ScriptDiagnostic> d;
        ScriptStatus st = host.compile("VBScript", QString::fromUtf8(c.script), d);
        EXPECT_FALSE(st.ok) << c.name;
        // Must be fatal, because the checks below index d[0]. It also fixes that one refusal gives
        // exactly one diagnostic.
        ASSERT_EQ(d.size(), 1u) << c.name;
        EXPECT_TRUE(d[0].message.contains(QString::fromUtf8(c.message))) << c.name << ": " << d[0].message.toStdString();
        EXPECT_EQ(d[0].line, c.line) << c.name;
        EXPECT_GT(d[0].column, 0) << c.name;
        EXPECT_TRUE(st.error.contains(QStringLiteral("строка %1").arg(c.line))) << st.error.toStdString();
        ASSERT_TRUE(host.lastError().has_value());
        EXPECT_EQ(host.lastError()->line, c.line);
        EXPECT_FALSE(host.compiled());
    }

    // Only the slow built-ins meet the time limit; the other cases have none in practice.
    TemplateScriptLimits tight;
    // The "slow built-ins" script doubles a string 22 times, to 2^22 = 4 194 304 characters, and
    // then calls Replace on it in a loop. Each round costs few steps but much work, so 300 ms run
    // out long before the step limit.
    tight.generationMilliseconds = 300;
    TemplateScriptLimits untimed;
    untimed.generationMilliseconds = 600000;
    Case runCases[] = {
        {"endless loop", "Sub P()\n n = 0\n Do\n  n = n + 1\n Loop\nEnd Sub", "Превышено число шагов выполнения", 0},
        {"slow built-ins", "Sub P()\n s = \"a\"\n For i = 1 To 22\n  s = s & s\n Next\n Do\n  n = Len(Replace(s, \"a\", \"bb\"))\n Loop\nEnd Sub",
         "Превышено время выполнения", 7},
        {"deep recursion", "Function R(n)\n R = R(n + 1)\nEnd Function\nSub P()\n R 0\nEnd Sub", "Слишком глубокая рекурсия", 2},
        {"growing string", "Sub P()\n s = \"ab\"\n Do\n  s = s & s\n Loop\nEnd Sub", "Превышен размер строки", 4},
    };
    for (const Case &c : runCases) {
        // The limits are chosen by the expected message: the one that speaks of time gets the
        // tight limit. The others get ten minutes, so a slow machine cannot turn their step, depth
        // or size error into a time error.
        TemplateScript host(QByteArray(c.message).contains("время") ? tight : untimed);
        std::vector<ScriptDiagnostic> d;
        ASSERT_TRUE(host.compile("VBScript", QString::fromUtf8(c.script), d).ok) << c.name;
        ScriptStatus st = host.call("P", {});
        EXPECT_FALSE(st.ok) << c.name;
        EXPECT_TRUE(st.error.contains(QString::fromUtf8(c.message))) << c.name << ": " << st.error.toStdString();
        ASSERT_TRUE(host.lastError().has_value()) << c.name;
        if (c.line > 0)
            EXPECT_EQ(host.lastError()->line, c.line) << c.name;
        else
            EXPECT_GE(host.lastError()->line, 3) << c.name;
        EXPECT_TRUE(st.error.contains("строка")) << st.error.toStdString();
    }
}

TEST(TemplateScript, ScriptExpressionsInCells) {
    Template t;
    Worksheet &ws = t.addWorksheet();
    // The four cells cover both outcomes. The function call and the global joined to 7 are
    // answered by the script. The dotted name, which the script does not define, and the division
    // by zero cannot be evaluated and pass on to the hook.
    ws.setCellValue(0, 0, CellValue::string("[Удвоить(21)]"));
    ws.setCellValue(1, 0, CellValue::string("[С0Т1Г2И15.З]"));
    ws.setCellValue(2, 0, CellValue::string("[Префикс & \"-\" & 7]"));
    ws.setCellValue(3, 0, CellValue::string("[1 \\ 0]"));
    t.setScriptText("Dim Префикс\nПрефикс = \"П\"\nFunction Удвоить(x)\n Удвоить = x * 2\nEnd Function\n");
    std::vector<QString> hooked;
    // Builds a request that points at the template, the workbook and the host, so these must live
    // until generate() returns. The hook stores each expression it is given and answers with a
    // "hook:" prefix, which makes its cells recognisable in the dump.
    auto request = [&](Workbook &wb, ScriptHost *host) {
        GenerateRequest r;
        r.templ = &t;
        r.target = &wb;
        r.script = host;
        r.hook = [&](const QString &e, CellValue &v) {
            hooked.push_back(e);
            v = CellValue::string("hook:" + e);
        };
        return r;
    };
    Workbook wb;
    TemplateScript host;
    ASSERT_TRUE(generate(request(wb, &host)).ok());
    EXPECT_EQ(dump(wb.worksheet(0)), lines({"42|hook:С0Т1Г2И15.З|П-7|hook:1 \\ 0"}));
    // The dump would read 42 for a text as well. This check shows that a cell made of one
    // expression keeps the integer value the script returned.
    EXPECT_EQ(wb.worksheet(0).range(0).value, CellValue::integer(42));
    // The hook sees just what the script could not answer, without the square brackets and in the
    // order of the cells.
    EXPECT_EQ(hooked, (std::vector<QString>{"С0Т1Г2И15.З", "1 \\ 0"}));

    // Without a script the host is never asked, and every expression is hooked.
    struct Counting : ScriptHost {
        // Forwards to a real host, so that if generation did ask it, the run would behave normally
        // and only the counter would differ. The two bracket calls are forwarded without counting,
        // as they do not ask the script anything.
        TemplateScript inner;
        int asked = 0;
        ScriptStatus compile(const QString &l, const QString &t, std::vector<ScriptDiagnostic> &d) override {
            ++asked;
            return inner.compile(l, t, d);
        }
        ScriptStatus call(const QString &p, const std::vector<ScriptArgument> &a) override {
            ++asked;
            return inner.call(p, a);
        }
        bool evaluate(const QString &e, CellValue &v) override {
            ++asked;
            return inner.evaluate(e, v);
        }
        ScriptStatus beginExecution() override { return inner.beginExecution(); }
        ScriptStatus endExecution() override { return inner.endExecution(); }
    } counting;
    t.setScriptText(QString());
    hooked.clear();
    Workbook plain;
    ASSERT_TRUE(generate(request(plain, &counting)).ok());
    EXPECT_EQ(counting.asked, 0);
    // All four expressions now reach the hook, including the two that the script answered in the
    // first run.
    EXPECT_EQ(hooked.size(), 4u);
}

TEST(TemplateScript, ScriptErrorsFailTheGeneration) {
    ColouredReport broken(QStringLiteral("sub TemplateWorksheet1_Events_AfterGenerate(ByVal T, ByVal W)\n"
                                         "  W.Cells(0, 0).Value = CreateObject(\"WScript.Shell\")\nend sub\n"));
    Workbook wb;
    TemplateScript host;
    GenerateResult res = broken.generate(wb, &host);
    EXPECT_EQ(res.status, GenerateResult::Status::Failed);
    EXPECT_TRUE(res.message.contains("строка 2")) << res.message.toStdString();
    EXPECT_TRUE(res.message.contains("Запрещено: CreateObject")) << res.message.toStdString();

    ColouredReport failing(QStringLiteral("sub TemplateWorksheet1_Events_AfterGenerate(ByVal T, ByVal W)\n"
                                          "  W.Cells(0, 0).Value = 1\n  W.Cells(0, 0).Value = W.NoSuchMember\nend sub\n"));
    TemplateScript host2;
    res = failing.generate(wb, &host2);
    EXPECT_EQ(res.status, GenerateResult::Status::Failed);
    EXPECT_TRUE(res.message.contains("строка 3")) << res.message.toStdString();
}

TEST(TemplateScript, ObjectsKeptAfterTheCallReadAsFreed) {
    TemplateScript host;
    std::vector<ScriptDiagnostic> d;
    ASSERT_TRUE(host.compile("VBScript", "Dim kept\nSub Keep(ByVal W)\n Set kept = W.Cells(0, 0)\nEnd Sub\n"
                                         "Sub Use()\n kept.Value = 5\nEnd Sub\n",
                             d)
                    .ok);
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    // The global "kept" still refers to the cell object after this call returns. The worksheet is
    // alive throughout, so the failure of Use comes from the end of the call and not from a
    // destroyed sheet.
    ASSERT_TRUE(host.call("Keep", {{"WorkbookWorksheet", nullptr, &ws}}).ok);
    ScriptStatus st = host.call("Use", {});
    EXPECT_FALSE(st.ok);
    // No range exists at all: neither taking Cells(0, 0) in Keep nor the refused assignment in Use
    // may create one.
    EXPECT_EQ(ws.rangeCount(), 0);
}

TEST(TemplateScript, RangesAndTheirProperties) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    // The cell at (2, 3) is set before the one at (0, 0) on purpose: RangeByIndex follows the
    // order of creation, not the position, and the text expected from Describe lists (2, 3) first.
    ws.setCellValue(2, 3, CellValue::number(1.5));
    ws.setCellValue(0, 0, CellValue::string("a"));
    ws.merge({4, 4, 5, 6});
    TemplateScript host;
    std::vector<ScriptDiagnostic> d;
    const char *script = R"(
Function Describe(ByVal W)
  Dim s, i, r
  s = W.RangesCount & ";" & W.Dimensions.Left & "," & W.Dimensions.Top & "," & W.Dimensions.Right & "," & W.Dimensions.Bottom
  For i = 0 To W.RangesCount - 1
    Set r = W.RangeByIndex(i)
    s = s & ";" & r.Left & "," & r.Top & "," & r.Right & "," & r.Bottom & "=" & r.Text
  Next
  s = s & ";" & W.Cells(5, 5).Left & W.Cells(5, 5).Top
  Describe = s
End Function
Sub Edit(ByVal W)
  W.Ranges(0, 8, 2, 8).Value = "шапка"
  W.Ranges(0, 9, 1, 10).Font.Italic = True
  W.Cells(2, 3).DisplayFormat = "0.000"
  W.Cells(2, 3).HorzAlign = 3
  W.Cells(2, 3).VertAlign = 1
  W.Cells(2, 3).WordWrap = True
  W.Cells(2, 3).FillPattern = 6
  W.Cells(2, 3).Font.Name = "Times New Roman"
  W.Cells(2, 3).Font.Size = 14
  W.Cells(2, 3).Font.Underline = True
  W.Cells(2, 3).Font.StrikeOut = True
  W.Cells(2, 3).Borders(0).Color = clBlue
  W.Unmerge 4, 4, 5, 6
  W.Title = "Новый"
  W.Name = "Лист_А"
End Sub
Function Read(ByVal W)
  Read = W.Cells(2, 3).DisplayText & W.Cells(2, 3).Font.Size & W.Cells(2, 3).Borders(0).Color & W.Cells(2, 3).Value
End Function
)";
    // Compiles the script by itself first, so an error in it is reported apart from one in the
    // Show procedure appended below.
    ASSERT_TRUE(host.compile("VBScript", script, d).ok) << (d.empty() ? "" : d[0].message.toStdString());
    const std::vector<ScriptArgument> args{{"WorkbookWorksheet", nullptr, &ws}};
    // Describe is a function; read it through a cell it writes.
    ASSERT_TRUE(host.compile("VBScript", QString::fromUtf8(script) + "Sub Show(ByVal W)\n W.Cells(9, 9).Value = Describe(W) & \"|\" & Read(W)\nEnd Sub\n", d).ok);
    ASSERT_TRUE(host.call("Show", args).ok) << host.lastError()->message.toStdString();
    // Describe runs before its result is stored in (9, 9), so that cell is missing from the count
    // of 3 and from the bounds 0,0,5,6. The "44" is the left and top of the merged range, reached
    // through its covered cell (5, 5). After the bar come the display text 1.5, the font size 10,
    // the border colour 0 and the value 1.5.
    EXPECT_EQ(ws.text(ws.rangeIndexAt(9, 9)).toStdString(), "3;0,0,5,6;2,3,2,3=1.5;0,0,0,0=a;4,4,5,6=;44|1.51001.5");
    ScriptStatus st = host.call("Edit", args);
    ASSERT_TRUE(st.ok) << st.error.toStdString();
    // Assigning a value to a multi-cell range merges it, so column 1 of row 8 resolves to the
    // range over columns 0 to 2. Setting a font on such a range, checked next, does not merge.
    EXPECT_EQ(ws.rangeAt(1, 8)->rect, (Rect{0, 8, 2, 8}));
    EXPECT_EQ(ws.text(ws.rangeIndexAt(1, 8)), "шапка");
    for (int r = 9; r <= 10; ++r)
        for (int c = 0; c <= 1; ++c)
            EXPECT_TRUE(ws.style(ws.rangeIndexAt(c, r)).font.italic);
    EXPECT_EQ(ws.rangeAt(0, 9)->rect, Rect::cell(0, 9)); // styled cell by cell, not merged
    const Style &s = ws.style(ws.rangeIndexAt(2, 3));
    EXPECT_EQ(ws.displayText(ws.rangeIndexAt(2, 3)), "1.500");
    // The script passes plain numbers, so these checks fix their meaning for existing scripts: 3
    // aligns right, 1 centres vertically and, below, 6 is the cross pattern. Reordering the
    // enumerations would change what such scripts do.
    EXPECT_EQ(s.hAlign, HAlignRight);
    EXPECT_EQ(s.vAlign, VAlignCenter);
    EXPECT_TRUE(s.wordWrap);
    EXPECT_EQ(s.fill.pattern, FillCross);
    EXPECT_EQ(s.font.name, "Times New Roman");
    EXPECT_EQ(s.font.size, 14);
    EXPECT_TRUE(s.font.underline && s.font.strikeOut);
    EXPECT_EQ(s.borders[EdgeLeft].color, platform::color::clBlue);
    // Edit set just the colour of this border, not its style, and that is enough to make it
    // visible.
    EXPECT_TRUE(s.borders[EdgeLeft].visible());
    EXPECT_EQ(ws.rangeAt(5, 6), nullptr); // unmerged: only the top-left cell stays
    EXPECT_EQ(ws.title(), "Новый");
    EXPECT_EQ(ws.name(), "Лист_А");

    // Bad arguments are script errors, and nothing changes.
    struct Bad {
        const char *statement;
        const char *message;
    } bad[] = {{"W.Cells(-1, 0).Value = 1", "Неверные координаты ячейки"},
               {"W.Ranges(3, 0, 1, 0).Value = 1", "Неверный диапазон"},
               {"W.Cells(0, 0).HorzAlign = 9", "Недопустимое значение"},
               {"W.Cells(0, 0).Borders(4).Style = 0", "Недопустимое значение"},
               {"W.Name = \"два слова\"", "Недопустимое имя листа"},
               {"W.RangeByIndex(100).Value = 1", "Индекс диапазона вне границ"},
               {"W.Merge 0, 8, 0, 9", "объединённые"},
               {"W.Cells(0, 0).Value = W", "нельзя поместить в ячейку"}};
    for (const Bad &b : bad) {
        ASSERT_TRUE(host.compile("VBScript", QStringLiteral("Sub P(ByVal W)\n %1\nEnd Sub\n").arg(QString::fromUtf8(b.statement)), d).ok)
            << b.statement;
        // Taken after compiling and before the call, so the comparison covers exactly what the
        // refused statement did. A range created on the way to the error would raise the count.
        const int before = ws.rangeCount();
        st = host.call("P", args);
        EXPECT_FALSE(st.ok) << b.statement;
        EXPECT_TRUE(st.error.contains(QString::fromUtf8(b.message))) << b.statement << ": " << st.error.toStdString();
        EXPECT_EQ(ws.rangeCount(), before) << b.statement;
    }
}

TEST(ScriptSkeleton, OneProcedurePerWorksheetBoundOnOk) {
    Template t;
    t.addWorksheet().setTitle("Лист1");
    t.addWorksheet().setTitle("Лист2");
    ScriptSkeleton s = scriptWindowText(t);
    EXPECT_EQ(s.lines, lines({"sub TemplateWorksheet1_Events_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)", "",
                              "end sub",
                              "sub TemplateWorksheet2_Events_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)", "",
                              "end sub"}));
    EXPECT_EQ(s.caretLine, 1);

    // OK with the unchanged skeleton binds every worksheet and stores the text, which compiles.
    acceptScriptWindowText(t, s.lines);
    EXPECT_EQ(t.worksheet(0).afterGenerate(), "TemplateWorksheet1_Events_AfterGenerate");
    EXPECT_EQ(t.worksheet(1).afterGenerate(), "TemplateWorksheet2_Events_AfterGenerate");
    EXPECT_EQ(t.scriptText(), s.lines.join('\n'));
    TemplateScript host;
    std::vector<ScriptDiagnostic> d;
    // Compiles with the language stored in the template rather than a literal, so the text the
    // window accepts and the template's language must agree.
    ASSERT_TRUE(host.compile(t.scriptLanguage(), t.scriptText(), d).ok);
    EXPECT_TRUE(host.hasProcedure(t.worksheet(1).afterGenerate()));
    Workbook wb;
    GenerateRequest r;
    r.templ = &t;
    r.target = &wb;
    r.script = &host;
    // Both worksheets are now bound to procedures with empty bodies, and the generation must
    // accept them as they stand.
    EXPECT_TRUE(generate(r).ok());

    // A template with a script opens with its own lines.
    t.setScriptText("' мой скрипт\r\nsub X()\r\nend sub\r\n");
    ScriptSkeleton own = scriptWindowText(t);
    // The stored text has CR LF line ends and a final line break. The window's lines carry no CR,
    // and the final break adds no empty line after "end sub".
    EXPECT_EQ(own.lines, lines({"' мой скрипт", "sub X()", "end sub"}));
}
