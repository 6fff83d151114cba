// The standard functions against hand-computed values, and the Pascal semantics against Free
// Pascal ({$mode delphi}) as an independent reference.
#include "ScriptHost.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace script_test;

namespace {

// One row of the table: a PascalScript expression and the exact text it must print. Both are
// UTF-8, since some rows hold Russian month names and letters.
struct Expr {
    const char *expr;
    const char *expected;
};

// Each expression printed by a PascalScript; process settings: "." decimals, " " thousands.
const Expr kStd[] = {
    {"Format('%5d|%-5d|%.3d', [42, 42, 7])", "   42|42   |007"},
    {"Format('%8.3f', [3.14159])", "   3.142"},
    {"Format('%.1f|%.0f', [0.25, 2.5])", "0.3|3"},
    {"Format('%e', [1234.5])", "1.23450000000000E+003"},
    {"Format('%.2e', [-0.000123])", "-1.2E-004"},
    {"Format('%g|%g|%.3g', [0.5, 1e20, 1234.5])", "0.5|1E20|1.23E3"},
    {"Format('%n|%.0n', [1234567.891, 1234567.891])", "1 234 567.89|1 234 568"},
    {"Format('%m', [1234.5])", "1 234.50 р."},
    {"Format('%x|%.4x|%u', [255, 255, 7])", "FF|00FF|7"},
    {"Format('%s-%1:s-%0:s|%5s', ['a', 'b'])", "a-b-a|    b"},
    {"Format('%5s|%-3s|%.2s', ['xy', 'z', 'abc'])", "   xy|z  |ab"},
    {"Format('%*d|%-*d|', [5, 42, 4, 1])", "   42|1   |"},
    {"Format('100%% %d', [1])", "100% 1"},
    {"FormatFloat('0.##', 2.345)", "2.35"},
    {"FormatFloat('#,##0.00', 1234567.891)", "1 234 567.89"},
    {"FormatFloat('0.00e+00', 12345.678)", "1.23e+04"},
    {"FormatFloat('0.0;(0.0);ноль', -1.5) + FormatFloat('0.0;(0.0);ноль', 0)", "(1.5)ноль"},
    {"FormatDateTime('d mmmm yyyy, dddd', EncodeDate(2024, 2, 29))", "29 февраля 2024, четверг"},
    {"FormatDateTime('dd.mm.yy hh:nn:ss', EncodeDate(2024, 1, 5) + EncodeTime(13, 4, 5, 0))", "05.01.24 13:04:05"},
    {"DateToStr(EncodeDate(2024, 3, 1)) + ' ' + TimeToStr(EncodeTime(9, 5, 7, 0))", "01.03.2024 09:05:07"},
    {"DateTimeToStr(EncodeDate(2024, 3, 1) + EncodeTime(9, 5, 7, 0)) + '|' + DateTimeToStr(EncodeDate(2024, 3, 1))",
     "01.03.2024 09:05:07|01.03.2024"},
    {"StrToDate('29.02.2024') = EncodeDate(2024, 2, 29)", "True"},
    {"StrToDateTime('01.03.2024 12:30') = EncodeDate(2024, 3, 1) + EncodeTime(12, 30, 0, 0)", "True"},
    {"IntToStr(DayOfWeek(EncodeDate(2024, 2, 29))) + IntToStr(DayOfWeek(EncodeDate(2024, 3, 3)))", "51"},
    {"IntToStr(DaysInMonth(2024, 2)) + IntToStr(DaysInMonth(2023, 2)) + IntToStr(DaysInMonth(1900, 2)) + "
     "IntToStr(DaysInMonth(2000, 2))",
     "29282829"},
    {"IsLeapYear(2000) and not IsLeapYear(1900) and IsLeapYear(2024)", "True"},
    {"Trunc(EncodeDate(2024, 3, 1) - EncodeDate(2024, 2, 28))", "2"},
    {"IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.5)) + IntToStr(Round(-3.5))", "24-2-4"},
    {"IntToStr(Trunc(-2.7)) + ' ' + FloatToStr(Int(-2.7)) + ' ' + FloatToStr(Frac(-2.75))", "-2 -2 -0.75"},
    {"StrToFloat('1.5') + StrToFloat('1,5')", "3"},
    {"StrToInt('$FF') + StrToInt(' 12 ')", "267"},
    {"FloatToStr(0.1 + 0.2) + ' ' + FloatToStr(1e20) + ' ' + FloatToStr(1 / 3) + ' ' + FloatToStr(0.00001)",
     "0.3 1E20 0.333333333333333 0.00001"},
    {"IntToHex(255, 4) + Chr(1071) + IntToStr(Ord('Я'))", "00FFЯ1071"},
    {"FormatMaskText('!99/99/0000;1;_', '12/05/2024') + ' ' + FormatMaskText('000-000;0;_', '12345')",
     "12/05/2024 123-45_"},
    {"ValidInt('12') and ValidFloat('1,5') and not ValidDate('31.02.2024') and ValidDate('28.02.2024')", "True"},
    {"Sqrt(16) + Abs(-2.5) + Sin(0) + Exp(0) + Ln(1)", "7.5"},
    {"Format('%.6f', [Pi])", "3.141593"},
    {"VarToStr(12) + VarToStr(True) + VarToStr(nil)", "12True"},
};

class StdFunctions : public ::testing::TestWithParam<Expr> {};

// The expression becomes the argument of Out.Print in a one-line program, so the comparison is
// made on displayed text: a Boolean row expects "True", and StrToFloat('1.5') + StrToFloat('1,5')
// expects "3".
TEST_P(StdFunctions, GiveHandComputedValues) {
    const Expr &e = GetParam();
    RunResult r = runScript("PascalScript", "begin Out.Print(" + QString::fromUtf8(e.expr) + "); end.");
    // This catches a compile error as well, because runScript leaves ran false then and puts the
    // compiler's message in error.
    ASSERT_TRUE(r.ran) << e.expr << ": " << r.error.toStdString();
    EXPECT_EQ(r.output.toStdString(), e.expected) << e.expr;
}

// Makes a separate test of every row, so one wrong value does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(Table, StdFunctions, ::testing::ValuesIn(kStd));

// Arguments that are well formed for the compiler but have no valid result, such as 29 February
// 2023 or a format with two %d and one value. They must end the run with an error instead of
// printing something.
TEST(StdFunctionsErrors, BadArgumentsRaise) {
    const char *bad[] = {"EncodeDate(2023, 2, 29)", "StrToInt('1.5')", "StrToFloat('abc')", "StrToDate('32.01.2024')",
                         "Ln(0)", "Sqrt(-1)", "Format('%d', [1.5])", "Format('%d %d', [1])", "Chr(-1)",
                         "Format('%y', [1])"};
    for (const char *b : bad) {
        RunResult r = runScript("PascalScript", "begin Out.Print(" + QString::fromUtf8(b) + "); end.");
        // The compile has to succeed, otherwise ran would be false for the wrong reason and a mere
        // syntax error would pass as a raised one.
        EXPECT_TRUE(r.compiled) << b << ": " << r.error.toStdString();
        EXPECT_FALSE(r.ran) << b;
        // The program is a single line, so 1 is the only right answer; 0, the default of
        // RunResult, would mean that the error came without a place.
        EXPECT_EQ(r.line, 1) << b;
    }
}

// Checks results handed back through var parameters at two borders. One day after 29 February 2024
// is 1 March, printed as 2024-3-1 because %d adds no zeros, and 23:59:58.999 must keep its 999
// milliseconds without rounding up to the next second.
TEST(StdFunctionsErrors, DecodeDateAtLeapDay) {
    RunResult r = runScript("PascalScript", R"(
var y, m, d, h, n, s, ms: word;
begin
  DecodeDate(EncodeDate(2024, 2, 29) + 1, y, m, d);
  Out.Print(Format('%d-%d-%d', [y, m, d]));
  DecodeTime(EncodeTime(23, 59, 58, 999), h, n, s, ms);
  Out.Print(Format('%d:%d:%d.%d', [h, n, s, ms]));
end.)");
    ASSERT_TRUE(r.ran) << r.error.toStdString();
    EXPECT_EQ(r.output, "2024-3-1\n23:59:58.999");
}

// ----- Free Pascal as the reference of the Pascal semantics

const char *const kReference[] = {
    "7 div 2",
    "-7 div 2",
    "-7 mod 3",
    "7 mod -3",
    "1 shl 10",
    "1024 shr 3",
    "6 and 3",
    "6 or 3",
    "6 xor 3",
    "not 5",
    "Ord((3 > 2) and not (1 = 2))",
    "Ord(True xor False)",
    "Round(2.5)",
    "Round(3.5)",
    "Round(-2.5)",
    "Round(1234.5)",
    "Trunc(-2.7)",
    "FloatToStr(Int(-2.7))",
    "FloatToStr(Frac(-2.75))",
    "FloatToStr(7 / 2)",
    "FloatToStr(1 / 3)",
    "FloatToStr(0.1 + 0.2)",
    "FloatToStr(1e20)",
    "FloatToStr(1.5e-7)",
    "FloatToStr(123456789012345.0)",
    "Length('abcdef')",
    "Copy('Hello', 2, 3)",
    "Copy('Hello', 4, 10)",
    "Pos('lo', 'Hello')",
    "UpperCase('abc') + LowerCase('DEF')",
    "IntToHex(255, 4)",
    "Ord('A') + Ord(Chr(66))",
    "Trim('  x  ')",
    "IntToStr(-42) + IntToStr(0)",
    "Format('%5d|%-4d|%.3d', [42, 7, 5])",
    "Format('%8.3f', [3.14159])",
    "Format('%.1f', [0.25])",
    "Format('%x', [255])",
    "Format('%n', [1234567.891])",
    "Format('%s=%d', ['a', 3])",
    "Format('%1:s %0:s', ['a', 'b'])",
    "Format('[%.3e]', [1234.5])",
    "FormatFloat('0.##', 2.345)",
    "FormatFloat('#,##0.00', 1234567.891)",
    "FormatFloat('0.00e+00', 12345.678)",
    "DayOfWeek(EncodeDate(2024, 2, 29))",
    "Trunc(EncodeDate(2024, 3, 1) - EncodeDate(2024, 2, 1))",
    "FormatDateTime('dd.mm.yyyy hh:nn:ss', EncodeDate(2024, 2, 29) + EncodeTime(13, 4, 5, 0))",
};

// Writes the same expressions into a Pascal program and into a script, one print per expression,
// and compares the two outputs line by line. The index i therefore means the same expression in
// kReference, expected and got, which holds as long as an expression prints exactly one line.
TEST(FreePascalReference, SameValuesAsTheCompiler) {
    QString fpc = QStandardPaths::findExecutable("fpc");
    // A machine without the compiler fails this test; it is not skipped.
    ASSERT_FALSE(fpc.isEmpty()) << "fp-compiler is in the set-up list";
    // Removes the directory with the source and the built program when it goes out of scope, also
    // when an ASSERT returns early.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The separators are set in the program itself, so that its output does not follow the locale
    // of the machine: '%n' of 1234567.891 has to give "1 234 567.89" here as in the script.
    QString program = "{$mode delphi}\nprogram ref;\nuses SysUtils, DateUtils;\nbegin\n"
                      "  DefaultFormatSettings.DecimalSeparator := '.';\n"
                      "  DefaultFormatSettings.ThousandSeparator := ' ';\n";
    QString script = "begin\n";
    for (const char *e : kReference) {
        // A single arg call leaves percent signs inside the inserted expression alone. A second
        // call chained to it would take the %1 of Format('%1:s %0:s', ...) for a place of its own.
        program += QString("  writeln(%1);\n").arg(QString::fromUtf8(e));
        script += QString("  Out.Print(%1);\n").arg(QString::fromUtf8(e));
    }
    program += "end.\n";
    script += "end.\n";
    QFile f(dir.filePath("ref.pas"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(program.toUtf8());
    // Closing flushes the buffered text, so the compiler reads the whole program.
    f.close();
    QProcess build;
    // The source is passed by its bare name, which is looked up here, and the built program lands
    // here as well.
    build.setWorkingDirectory(dir.path());
    build.start(fpc, {"-Mdelphi", "-v0", "ref.pas"});
    // The wait is in milliseconds: two minutes for the build, half a minute for the run below.
    ASSERT_TRUE(build.waitForFinished(120000));
    ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardOutput().toStdString();
    QProcess run;
    run.start(dir.filePath("ref"), {});
    ASSERT_TRUE(run.waitForFinished(30000));
    // The last writeln also ends with a line break, so split leaves one empty item at the end that
    // the script's joined output does not have.
    QStringList expected = QString::fromUtf8(run.readAllStandardOutput()).split('\n');
    RunResult r = runScript("PascalScript", script);
    ASSERT_TRUE(r.ran) << r.error.toStdString() << " line " << r.line;
    QStringList got = r.output.split('\n');
    // Not an equality because of that extra empty item; the check keeps expected[i] in range for
    // the loop, which goes by the size of got.
    ASSERT_GE(expected.size(), got.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), expected[i].toStdString()) << kReference[i];
}

} // namespace
