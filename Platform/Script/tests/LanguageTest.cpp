#include "ScriptHost.h"

#include <gtest/gtest.h>

using namespace script_test;

TEST(Scratch, Pascal) {
    RunResult r = runScript("PascalScript", R"(
var i, s: integer; t: string;
function Sq(x: integer): integer;
begin
  Result := x * x;
end;
begin
  s := 0;
  for i := 1 to 10 do s := s + Sq(i);
  Out.Print(s);
  t := 'Привет, ' + 'мир';
  Out.Print(t + IntToStr(Length(t)));
  Out.Print(7 div 2); Out.Print(-7 mod 3); Out.Print(1 shl 4);
  Out.Print(Round(2.5)); Out.Print(Round(3.5));
  Out.Print(Format('%5.2f|%d|%s', [3.14159, 42, 'x']));
end.
)");
    EXPECT_TRUE(r.ran) << r.error.toStdString() << " at " << r.line << ":" << r.column;
    EXPECT_EQ(r.output.toStdString(), "385\nПривет, мир11\n3\n-1\n16\n2\n4\n 3.14|42|x");
}
