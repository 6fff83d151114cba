// The four languages on one table of fixture scripts: each prints through the test host "Out".
#include "ScriptHost.h"

#include <gtest/gtest.h>

using namespace script_test;

namespace {

// Runs small programs in four script languages and compares what they print with a fixed text.
// Each table row goes through runScript as a test of its own, which must compile, run to the end
// and give exactly the expected output. A separate test at the end drives the interpreter directly
// and checks object lifetime instead of output: a list created by a script has to disappear with
// its run, even when global variables hold procedure values.
struct Case {
    // Used as the test's name, so it must be unique and limited to letters, digits and
    // underscores. That is why the rows for C++Script start with Cpp.
    const char *name;
    // Handed to runScript unchanged. The language decides what the same expression means: 7 / 2
    // prints 3 in the C++Script row and 3.5 in the JScript row, and 'a' + "b" + 1 + 2 joins to
    // ab12 in JScript, whereas "1" + 2 in BasicScript adds up to 3.
    const char *language;
    const char *source;
    // The printed values, one line per Out.Print call, without a line break after the last. In
    // PascalVarConstDefaults the first call of P gives 1 + 2 + 10 = 13 with the default c, and the
    // second gives 13 + 2 + 0 = 15, hence "13\n15".
    const char *expected;
};

// Many expected values pin down an edge case. In PascalConversions 2.5 becomes 2 and 3.5 becomes
// 4, as halves go to the even neighbour, and 300 in a byte wraps to 300 - 256 = 44. In
// PascalBoolean the division by zero does no harm, because the left side of the or is already
// true. In PascalLoops continue inside repeat goes on to the until test: i drops from 3 to 1, the
// test fails, and the next pass ends at -1. In BasicLoops a counter keeps its value after Exit
// For, here 3.
const Case kCases[] = {
    // ----- PascalScript
    {"PascalVarConstDefaults", "PascalScript", R"(
procedure P(var a: integer; const b: integer; c: integer = 10);
begin
  a := a + b + c;
end;
var x: integer;
begin
  x := 1;
  P(x, 2);
  Out.Print(x);
  P(x, 2, 0);
  Out.Print(x);
end.)",
     "13\n15"},
    {"PascalWith", "PascalScript", R"(
begin
  with Out do begin
    Print('a');
    Print(Twice(21));
  end;
end.)",
     "a\n42"},
    {"PascalLoops", "PascalScript", R"(
var i, s: integer;
begin
  s := 0;
  for i := 1 to 10 do begin
    if i mod 2 = 0 then continue;
    if i > 7 then break;
    s := s + i;
  end;
  Out.Print(s);
  i := 0;
  while true do begin
    Inc(i);
    if i < 3 then continue;
    break;
  end;
  Out.Print(i);
  repeat
    Dec(i, 2);
    if i = 1 then continue;
  until i <= -1;
  Out.Print(i);
  for i := 3 downto 1 do Out.Print(i);
end.)",
     "16\n3\n-1\n3\n2\n1"},
    {"PascalCase", "PascalScript", R"(
var i: integer;
function Kind(n: integer): string;
begin
  case n of
    0: Result := 'zero';
    1, 2: Result := 'small';
    3..9: Result := 'digit';
  else
    Result := 'big';
  end;
end;
begin
  for i := 0 to 4 do Out.Print(Kind(i * 3));
  case 'b' of 'a'..'c': Out.Print('abc'); end;
end.)",
     "zero\ndigit\ndigit\ndigit\nbig\nabc"},
    {"PascalExceptions", "PascalScript", R"(
procedure Fail;
begin
  raise Exception.Create('boom');
end;
function F: integer;
begin
  try
    Result := 1;
    exit;
  finally
    Out.Print('finally');
  end;
  Result := 2;
end;
begin
  try Fail; except on E: Exception do Out.Print('caught ' + E.Message); end;
  try Fail; except Out.Print(ExceptionMessage); end;
  Out.Print(F);
  try
    try RaiseException('inner'); finally Out.Print('fin2'); end;
  except
    Out.Print('outer ' + ExceptionMessage);
  end;
  try StrToInt('x1'); except Out.Print('conv'); end;
end.)",
     "caught boom\nboom\nfinally\n1\nfin2\nouter inner\nconv"},
    {"PascalCyrillic", "PascalScript", R"(
var Счётчик: integer; Строка: string;
begin
  Строка := '';
  for Счётчик := 1 to 3 do
    Строка := Строка + 'Шаг' + IntToStr(Счётчик) + ';';
  Out.Print(Строка);
  Out.Print(UpperCase('абв') + LowerCase('ГДЕ'));
  Out.Print(Copy('Привет', 2, 3) + IntToStr(Pos('ив', 'Привет')));
end.)",
     "Шаг1;Шаг2;Шаг3;\nАБВгде\nрив3"},
    {"PascalArrays", "PascalScript", R"(
var a: array[1..3] of integer;
    d: array of string;
    m: array[0..1, 0..2] of integer;
    i, j, s: integer;
begin
  for i := 1 to 3 do a[i] := i * 10;
  Out.Print(a[2] + Low(a) + High(a));
  SetLength(d, 2);
  d[0] := 'x'; d[1] := 'y';
  SetLength(d, 3);
  d[2] := 'z';
  Out.Print(d[0] + d[1] + d[2] + IntToStr(Length(d)));
  s := 0;
  for i := 0 to 1 do for j := 0 to 2 do begin m[i, j] := i * 3 + j; s := s + m[i][j]; end;
  Out.Print(s);
  try a[4] := 1; except Out.Print('range'); end;
end.)",
     "24\nxyz3\n15\nrange"},
    {"PascalBoolean", "PascalScript", R"(
var a: integer; b, c: boolean;
begin
  a := 5; b := false;
  c := (a > 1) and not b;
  Out.Print(c);
  Out.Print(true xor c);
  Out.Print(6 and 3);
  Out.Print(6 or 3);
  Out.Print(6 xor 3);
  Out.Print(not 0);
  Out.Print((a = 5) or (10 div 0 = 1));
end.)",
     "True\nFalse\n2\n7\n5\n-1\nTrue"},
    {"PascalHostVarOutputs", "PascalScript", R"(
var s: string; n: integer;
begin
  s := 'a'; n := 1;
  Out.Fill('x', s, n);
  Out.Print(s + IntToStr(n));
end.)",
     "filled7"},
    {"PascalSets", "PascalScript", R"(
var c: string;
begin
  if 3 in [1..5] then Out.Print('in');
  if not (7 in [1, 2, 3]) then Out.Print('out');
  c := 'q';
  if c in ['a'..'z'] then Out.Print('letter');
end.)",
     "in\nout\nletter"},
    {"PascalConversions", "PascalScript", R"(
var i: integer; s: string; d: double; b: boolean; y: byte;
begin
  i := 2.5; Out.Print(i);
  i := 3.5; Out.Print(i);
  i := '12'; Out.Print(i + 1);
  s := 3.5; Out.Print(s);
  d := '1,25'; Out.Print(d * 2);
  b := 'true'; Out.Print(b);
  y := 300; Out.Print(y);
  Out.Print(StrToFloat('2.5') + StrToFloat('0,5'));
  Out.Print('7' + 1);
end.)",
     "2\n4\n13\n3.5\n2.5\nTrue\n44\n3\n8"},
    {"PascalRecursionAndFunctions", "PascalScript", R"(
function Fact(n: integer): integer;
begin
  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);
end;
function Fib(n: integer): integer;
begin
  if n < 2 then begin Fib := n; exit; end;
  Fib := Fib(n - 1) + Fib(n - 2);
end;
procedure NoArgs;
begin
  Out.Print('noargs');
end;
begin
  Out.Print(Fact(10));
  Out.Print(Fib(15));
  NoArgs;
  NoArgs();
end.)",
     "3628800\n610\nnoargs\nnoargs"},
    {"PascalStringList", "PascalScript", R"(
var l: TStringList; i: integer;
begin
  l := TStringList.Create;
  try
    l.Add('b'); l.Add('a'); l.Add('c');
    l.Sort;
    for i := 0 to l.Count - 1 do Out.Print(l[i]);
    l.Strings[1] := 'B';
    Out.Print(l.CommaText);
    Out.Print(l.IndexOf('c'));
  finally
    l.Free;
  end;
end.)",
     "a\nb\nc\na,B,c\n2"},

    // ----- BasicScript
    {"BasicRoutines", "BasicScript", R"(
Function Square(ByVal x)
  Square = x * x
End Function
Function Half(x)
  Return x / 2
End Function
Sub Bump(ByRef a, ByVal b)
  a = a + 1
  b = b + 1
End Sub
Dim p, q
p = 1 : q = 1
Bump p, q
Call Bump(p, q)
Out.Print Square(p) & " " & q & " " & Half(5)
)",
     "9 1 2.5"},
    {"BasicIf", "BasicScript", R"(
Dim i
For i = 1 To 4
  If i = 1 Then
    Out.Print "one"
  ElseIf i = 2 Then
    Out.Print "two"
  Else
    Out.Print "many"
  End If
Next
If i > 4 Then Out.Print "after " & i Else Out.Print "no"
)",
     "one\ntwo\nmany\nmany\nafter 5"},
    {"BasicSelect", "BasicScript", R"(
Function Kind(n)
  Select Case n
    Case 0
      Kind = "zero"
    Case 1, 2
      Kind = "small"
    Case 3 To 9
      Kind = "digit"
    Case Is >= 100
      Kind = "huge"
    Case Else
      Kind = "big"
  End Select
End Function
Out.Print Kind(0) & "," & Kind(2) & "," & Kind(5) & "," & Kind(50) & "," & Kind(100)
)",
     "zero,small,digit,big,huge"},
    {"BasicLoops", "BasicScript", R"(
Dim i, s, a(3), x
s = 0
For i = 10 To 1 Step -3
  s = s + i
Next
Out.Print s
For i = 0 To 3 : a(i) = i * i : Next
s = 0
For Each x In a
  s = s + x
Next
Out.Print s
i = 0
Do While i < 10
  i = i + 1
  If i = 5 Then Exit Do
Loop
Out.Print i
Do
  i = i - 1
Loop Until i <= 2
Out.Print i
While i < 6
  i = i + 2
Wend
Out.Print i
For i = 1 To 10
  Do
    Exit Do
  Loop
  If i = 3 Then Exit For
Next
Out.Print i
)",
     "22\n14\n5\n2\n6\n3"},
    {"BasicErrors", "BasicScript", R"(
Sub Boom()
  RaiseException "boom"
End Sub
Try
  Boom
Catch e
  Out.Print "caught " & e.Message
Finally
  Out.Print "finally"
End Try
On Error Resume Next
Dim n
n = 1
n = CInt("x")
Out.Print "still " & n
On Error GoTo 0
)",
     "caught boom\nfinally\nstill 1"},
    {"BasicOperators", "BasicScript", R"(
Out.Print 7 Mod 3 & " " & 7 \ 2 & " " & 2 ^ 10 & " " & -2 ^ 2
Out.Print (5 > 3 And 2 > 1) & " " & (Not True) & " " & (True Xor True) & " " & (6 And 3) & " " & (6 Or 3)
Out.Print "a" + "b" & 1 + 2 & "1" + 2
Dim s : s = "x" _
  & "y" ' a comment
Rem another comment
Out.Print s
)",
     "1 3 1024 -4\nTrue False False 2 7\nab33\nxy"},
    {"BasicObjects", "BasicScript", R"(
Dim l
Set l = New TStringList
l.Add "один"
l.Add "два"
Out.Print l.Count & " " & l(1) & " " & l.Strings(0)
l.Free
)",
     "2 два один"},
    {"BasicBuiltins", "BasicScript", R"(
Out.Print Len("Привет") & Mid("abcdef", 2, 3) & Left("abc", 2) & Right("abc", 2) & InStr("hello", "l") & InStr(4, "hello", "l")
Out.Print Replace("a-b-c", "-", "+") & UCase("ab") & LCase("CD") & Trim("  x ")
Out.Print CStr(12) & CInt(2.5) & CInt(3.5) & CLng("42") & CDbl("1.5")
Out.Print IsEmpty(Empty) & IsNull(Null) & IsNumeric("12,5") & IsNumeric("abc")
Out.Print Round(2.5) & Round(3.5) & Round(2.567, 2) & Int(-2.5) & Fix(-2.5) & Abs(-3)
Out.Print RGB(255, 0, 1) & " " & Chr(65) & Asc("B")
Dim d : d = CDate("31.01.2024")
Out.Print Year(d) & "-" & Month(d) & "-" & Day(d)
Out.Print FormatDateTime(DateAdd("m", 1, d), 2) & " " & DateDiff("d", d, DateAdd("d", 10, d))
Out.Print FormatNumber(1234.5) & "|" & FormatNumber(0.456, 1)
)",
     "6bcdabbc34\na+b+cABcdx\n1224421.5\nTrueTrueTrueFalse\n242.57-3-23\n65791 A66\n2024-1-31\n29.02.2024 10\n1 234.50|0.5"},
    {"BasicCyrillic", "BasicScript", R"(
Dim Сумма, Слово
Сумма = 0
For Счётчик = 1 To 3
  Сумма = Сумма + Счётчик
Next
Слово = "Итог: " & Сумма
Out.Print Слово
)",
     "Итог: 6"},

    // ----- JScript
    {"JScriptBasics", "JScript", R"(
var s = 0, i;
function add(a, b) { return a + b; }
for (i = 0; i < 10; i++) {
  if (i % 2 == 0) continue;
  if (i > 7) break;
  s += i;
}
Out.Print(s);
var t = 'a' + "b" + 1 + 2;
Out.Print(t);
Out.Print(add(2, 3) * 2);
Out.Print(1 === 1.0 ? "same" : "diff");
Out.Print(("1" == 1) + " " + ("1" === 1) + " " + (2 !== 3));
var k = 5; k *= 2; k -= 1; k /= 3;
Out.Print(k);
var n = 1; var m = n++ + ++n;
Out.Print(n + "," + m);
Out.Print(7 / 2);
Out.Print(-7 % 3);
)",
     "16\nab12\n10\nsame\nTrue False True\n3\n3,4\n3.5\n-1"},
    {"JScriptLoopsSwitch", "JScript", R"(
var a = [3, 4, 5];
var sum = 0;
for (var i in a) sum += a[i] * i;
Out.Print(sum);
var x = 0;
do { x += 3; } while (x < 10);
Out.Print(x);
while (x > 0) { x -= 4; if (x < 5) break; }
Out.Print(x);
function name(n) {
  var r = "";
  switch (n) {
    case 1: r = "one"; break;
    case 2:
    case 3: r = "two-three"; break;
    case "a": r = "letter";
    default: r = r + "default";
  }
  return r;
}
Out.Print(name(1) + " " + name(3) + " " + name("a") + " " + name(9));
Out.Print(a.length);
)",
     "14\n12\n4\none two-three letterdefault default\n3"},
    {"JScriptExceptions", "JScript", R"(
function fail(m) { throw m; }
function f() {
  try { return 1; } finally { Out.Print("finally"); }
}
try { fail("boom"); } catch (e) { Out.Print("caught " + e); }
try { RaiseException("native"); } catch (e) { Out.Print(e.Message); }
Out.Print(f());
var ok = true && "yes";
Out.Print(ok);
Out.Print(!0 && !"" ? "t" : "f");
)",
     "caught boom\nnative\nfinally\n1\nyes\nt"},

    // Dates read from texts stay dates; real operators raise what the floating point unit raises
    // instead of giving INF or NaN; a Single place refuses what it cannot hold.
    {"PascalDatesAndRealErrors", "PascalScript", R"(
var x: extended; s: single;
begin
  Out.Print(VarToStr(StrToDate('29.03.2026')));
  Out.Print(VarToStr(StrToTime('12:30')));
  Out.Print(VarToStr(StrToDateTime('29.03.2026 12:30')));
  Out.Print(StrToDate('29.03.2026') + 1);
  x := 1e300;
  try x := x * 1e300; except Out.Print(ExceptionMessage); end;
  try x := -x * 1e300; except Out.Print(ExceptionMessage); end;
  try x := 1e300 / 1e-300; except Out.Print(ExceptionMessage); end;
  try x := Out.Reading + 1; except Out.Print(ExceptionMessage); end;
  try s := x; except Out.Print(ExceptionMessage); end;
  Out.Print(x);
end.)",
     "29.03.2026\n30.12.1899 12:30:00\n29.03.2026 12:30:00\n30.03.2026\n"
     "Переполнение при операции с плавающей точкой\nПереполнение при операции с плавающей точкой\n"
     "Переполнение при операции с плавающей точкой\nНедопустимая операция с плавающей точкой\n"
     "Переполнение при операции с плавающей точкой\n1E300"},
    {"JScriptDatesAndRealErrors", "JScript", R"(
Out.Print(VarToStr(StrToDate("29.03.2026")));
Out.Print(VarToStr(StrToDateTime("29.03.2026 12:30")));
var x = 1e300;
try { x = x * 1e300; } catch (e) { Out.Print(e.Message); }
try { x = x + Out.Reading; } catch (e) { Out.Print(e.Message); }
try { x = -1e300 / 1e-300; } catch (e) { Out.Print(e.Message); }
Out.Print(x);
)",
     "29.03.2026\n29.03.2026 12:30:00\nПереполнение при операции с плавающей точкой\n"
     "Недопустимая операция с плавающей точкой\nПереполнение при операции с плавающей точкой\n1E300"},
    {"BasicDatesAndRealErrors", "BasicScript", R"(
Dim x
Out.Print VarToStr(StrToTime("12:30"))
x = 1e300
Try
  x = x * 1e300
Catch e
  Out.Print e.Message
End Try
Try
  x = 10 ^ 400
Catch e
  Out.Print e.Message
End Try
Try
  x = (-8) ^ 0.5
Catch e
  Out.Print e.Message
End Try
Out.Print x
)",
     "30.12.1899 12:30:00\nПереполнение при операции с плавающей точкой\nПереполнение при операции с плавающей точкой\n"
     "Недопустимая операция с плавающей точкой\n1E300"},
    // ----- C++Script
    {"CppBasics", "C++Script", R"(
int total = 0;
int square(int x) { return x * x; }
void bump(int &a, int b) { a = a + b; b = 0; }
{
  int i;
  for (i = 1; i <= 4; i++) total += square(i);
  Out.Print(total);
  int v = 1;
  bump(v, 5);
  Out.Print(v);
  Out.Print(7 / 2);
  Out.Print(7.0 / 2);
  string s = "x";
  s = s + 'y' + 1;
  Out.Print(s);
  double d = 2.5;
  int k = d;
  Out.Print(k);
}
)",
     "30\n6\n3\n3.5\nxy1\n2"},
    {"CppControl", "C++Script", R"(
string kind(int n) {
  switch (n) {
    case 0: return "zero";
    case 1: return "one";
    default: return "many";
  }
}
{
  int i = 0;
  while (i < 3) { Out.Print(kind(i)); i++; }
  do { i--; } while (i > 0);
  Out.Print(i);
  try {
    RaiseException("err");
  } catch (e) {
    Out.Print(e.Message);
  } finally {
    Out.Print("done");
  }
  TStringList l = new TStringList;
  l.Add("q");
  Out.Print(l.Count);
  delete l;
}
)",
     "zero\none\nmany\n0\nerr\ndone\n1"},
    {"CppDatesAndRealErrors", "C++Script", R"(
{
  Out.Print(VarToStr(StrToDate("29.03.2026")));
  double x = 1e300;
  float f = 0;
  try { x = x * 1e300; } catch (e) { Out.Print(e.Message); }
  try { x = Out.Reading * 2; } catch (e) { Out.Print(e.Message); }
  try { f = x * 1e10; } catch (e) { Out.Print(e.Message); }
  try { f = x; } catch (e) { Out.Print(e.Message); }
  Out.Print(x);
}
)",
     "29.03.2026\nПереполнение при операции с плавающей точкой\nНедопустимая операция с плавающей точкой\n"
     "Переполнение при операции с плавающей точкой\nПереполнение при операции с плавающей точкой\n1E300"},
};

// Adds nothing to the base class; it carries the row as parameter. The plain TEST further down
// shares the suite name but not this fixture, and the two do not clash because the parameterised
// suite is registered with the prefix Table/.
class Languages : public ::testing::TestWithParam<Case> {};

TEST_P(Languages, PrintsExpectedOutput) {
    const Case &c = GetParam();
    // The table holds UTF-8 bytes, and some scripts use Cyrillic identifiers and strings, so the
    // source has to be decoded as UTF-8 before it reaches the interpreter.
    RunResult r = runScript(c.language, QString::fromUtf8(c.source));
    // Checked apart from the run, so that a row refused by the compiler is not mistaken for one
    // that failed while running. Either failure ends this row but not the others.
    ASSERT_TRUE(r.compiled) << r.error.toStdString() << " at " << r.line << ":" << r.column;
    // The output printed so far goes into the message and shows how far the script got before the
    // error.
    ASSERT_TRUE(r.ran) << r.error.toStdString() << " at " << r.line << ":" << r.column << "\noutput:\n"
                       << r.output.toStdString();
    // A comparison of contents, since the left side is a std::string. It is exact to the byte, so
    // number formats, letter case and line breaks count. The rows on real errors depend on it in
    // their last line: 1E300 shows that a failed assignment left x at its old value, with no
    // infinity stored in it.
    EXPECT_EQ(r.output.toStdString(), c.expected);
}

// ValuesIn makes one test per row and the lambda supplies its name, so adding a row to the table
// is enough to add a test.
INSTANTIATE_TEST_SUITE_P(Table, Languages, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

} // namespace

// A procedure value kept in a global (or in an array of globals) holds the run's state, and the
// state holds the globals: letting the interpreter go (or running again) still frees what the run made.
TEST(Languages, ProcedureValuesInGlobalsDoNotKeepTheRunAlive) {
    using namespace platform::script;
    // Hides the table's Case inside this test and has no expected text, because the scripts print
    // nothing. Both create a list and never free it, so its release depends on the run's state
    // being let go. The first script stores a procedure value in one global; the second fills an
    // array with them and then assigns the whole array to one of its own elements, a harder case
    // for anything that has to break the cycle.
    struct Case {
        const char *name;
        const char *language;
        const char *source;
    } cases[] = {
        {"global", "PascalScript",
         "var l: TStringList; p: Variant;\nprocedure Noop; begin end;\n"
         "begin\n  l := TStringList.Create;\n  Keeper.Keep(l);\n  p := @Noop;\nend."},
        {"array", "PascalScript",
         "var l: TStringList; a: array[0..3] of Variant; i: integer;\nfunction Sq(x: integer): integer; begin Result := x * x; end;\n"
         "begin\n  l := TStringList.Create;\n  Keeper.Keep(l);\n  for i := 0 to 3 do a[i] := @Sq;\n  a[1] := a;\nend."},
    };
    for (const Case &c : cases) {
        // The instance behind the script's Keeper. It is declared outside the block that holds the
        // interpreter, so it outlives every interpreter that refers to it.
        QObject keeperObject;
        // A QPointer does not own its object and turns null when the object is deleted. It can
        // therefore watch the list without extending its life, and it can still be read after the
        // list is gone.
        QPointer<QObject> kept;
        // The first pass executes the script once, the second twice, each with a new interpreter.
        // That covers both moments at which a run's objects must go: when the interpreter is
        // destroyed and when the same interpreter runs again.
        for (int runs = 1; runs <= 2; ++runs) {
            {
                // Lives in a block of its own, so that its destructor has finished before the
                // check after the block.
                Interpreter interp(standardLibrary());
                interp.addClass("TKeeper", "TObject");
                interp.addMethod("TKeeper", "procedure Keep(O: TObject)",
                                 [&](QObject *, const QString &, const QString &, std::vector<Value> &p) {
                                     // Notes the list of the current run and replaces the one
                                     // noted before. Only the watching pointer is stored, so the
                                     // host itself does not keep the list alive.
                                     kept = p[0].qobject();
                                     return Value();
                                 });
                interp.addObject("Keeper", &keeperObject, "TKeeper");
                interp.setLanguage(c.language);
                interp.setSource(c.source);
                // Compiled once and executed up to twice below, so the second execution reuses the
                // same compiled script.
                ASSERT_TRUE(interp.compile()) << c.name << ": " << interp.compileError().message.toStdString();
                for (int i = 0; i < runs; ++i) {
                    // Has to be taken before execute(), because the script calls Keep during the
                    // run and kept then points to the new list.
                    QPointer<QObject> before = kept;
                    ASSERT_TRUE(interp.execute()) << c.name << ": " << interp.runError().message.toStdString();
                    // In the first execution before is still null and this holds trivially. The
                    // real check comes with the second one: starting again must have freed the
                    // list of the earlier run, although the globals still held procedure values
                    // when that run ended.
                    EXPECT_TRUE(before.isNull()) << c.name << ": the earlier run's list is still alive";
                    // After a run its list still exists as long as the interpreter does. This also
                    // proves that Keep was called; without it, a pointer that was never set would
                    // satisfy the final check.
                    EXPECT_FALSE(kept.isNull()) << c.name;
                }
            }
            // The interpreter is gone by now. If the procedure values and the run's state kept
            // each other alive, the list would survive here and the pointer would not be null.
            EXPECT_TRUE(kept.isNull()) << c.name << " after " << runs << " runs";
        }
    }
}
