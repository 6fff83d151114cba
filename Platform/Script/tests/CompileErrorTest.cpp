// Broken scripts per language: the message and the position the compiler gives.
#include "ScriptHost.h"

#include <gtest/gtest.h>

using namespace script_test;

namespace {

// Feeds scripts that must not compile to runScript and compares the message and position that come
// back. Each row of the table becomes one test: its source goes in under its language, and the
// result must carry the row's message start, line and column. Two further tests work without the
// table: one builds expressions nested too deeply and one that is just deep enough, and the other
// checks that the editor's starting texts compile and run.
struct Broken {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char *name;
    const char *language;
    const char *source;
    // Line and column both count from 1. In PascalUnknownName the x follows two spaces on the
    // second line, which gives 2:3.
    int line;
    int column;
    // Compared with startsWith, so the compiler may append details without breaking the row.
    const char *message; // the start of the message
};

const Broken kBroken[] = {
    {"PascalUnknownName", "PascalScript", "begin\n  x := 1;\nend.", 2, 3, "Неизвестный идентификатор: x"},
    {"PascalMissingDot", "PascalScript", "begin\n  Out.Print(1);\nend", 3, 4, "Неожиданный конец текста: Ожидается '.'"},
    {"PascalMissingSemicolon", "PascalScript", "begin\n  Out.Print(1)\n  Out.Print(2);\nend.", 3, 3,
     "Ожидается ';'"},
    {"PascalUsesFile", "PascalScript", "uses 'file.pas';\nbegin end.", 1, 6,
     "Подключение файлов не поддерживается: 'file.pas'"},
    {"PascalUsesForeignUnit", "PascalScript", "uses Classes, Windows;\nbegin end.", 1, 15,
     "Модуль Windows не входит в библиотеку"},
    {"PascalUnknownClass", "PascalScript", "var w: TWebBrowser;\nbegin end.", 1, 8, "Неизвестный тип: TWebBrowser"},
    {"PascalUnknownClassCreate", "PascalScript", "begin\n  TRegistry.Create;\nend.", 2, 3,
     "Неизвестный идентификатор: TRegistry"},
        {"PascalUnknownMember", "PascalScript", "begin\n  Out.Launch('x');\nend.", 2, 7,
     "У класса TTestHost нет члена Launch"},
    {"PascalTooFewArguments", "PascalScript", "begin\n  Out.Twice;\nend.", 2, 7, "Не хватает параметров: Twice"},
    {"PascalAssignToConst", "PascalScript", "const C = 1;\nbegin\n  C := 2;\nend.", 3, 3,
     "Нельзя присвоить значение константе C"},
    {"PascalBreakOutsideLoop", "PascalScript", "begin\n  break;\nend.", 2, 3, "break вне цикла"},
    {"PascalUnclosedComment", "PascalScript", "begin\n  { never closed\nend.", 2, 3, "Незакрытый комментарий"},
    {"PascalUnclosedString", "PascalScript", "begin\n  Out.Print('abc);\nend.", 2, 13, "Незакрытая строка"},
    {"BasicMissingEndIf", "BasicScript", "If 1 = 1 Then\n  Out.Print 1\n", 3, 1,
     "Неожиданный конец текста: Ожидается 'End If'"},
    {"BasicCreateObject", "BasicScript", "Dim o\nSet o = CreateObject(\"WScript.Shell\")\n", 2, 9,
     "Неизвестный идентификатор: CreateObject"},
    {"BasicNextWithoutFor", "BasicScript", "Dim i\nNext\n", 2, 1, "Ожидается оператор"},
    {"JScriptMissingExpression", "JScript", "var x = ;\n", 1, 9, "Ожидается выражение"},
    {"JScriptBadParameter", "JScript", "function f( { }\n", 1, 13, "Ожидается идентификатор"},
    {"JScriptUnknownFunction", "JScript", "var a = 1;\nfoo(a);\n", 2, 1, "Неизвестный идентификатор: foo"},
    {"CppInclude", "C++Script", "#include \"windows.h\"\n{\n}\n", 1, 1,
     "Директивы препроцессора (#include) не поддерживаются"},
    {"CppUnknownName", "C++Script", "{\n  int x = y;\n}\n", 2, 11, "Неизвестный идентификатор: y"},
    {"CppStatementOutsideBlock", "C++Script", "Out.Print(1);\n", 1, 1, "Ожидается объявление или блок { }"},
};

class CompileErrors : public ::testing::TestWithParam<Broken> {};

TEST_P(CompileErrors, GiveMessageAndPosition) {
    const Broken &b = GetParam();
    RunResult r = runScript(b.language, QString::fromUtf8(b.source));
    // A script that compiled has no compile error to compare, so the row stops here.
    ASSERT_FALSE(r.compiled);
    EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(b.message))) << r.error.toStdString() << " at " << r.line << ":" << r.column;
    EXPECT_EQ(r.line, b.line) << r.error.toStdString();
    EXPECT_EQ(r.column, b.column) << r.error.toStdString();
}

// The lambda names each test after its row, so a failing script can be picked out with a filter
// instead of by its index.
INSTANTIATE_TEST_SUITE_P(Table, CompileErrors, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken> &i) { return std::string(i.param.name); });

TEST(CompileErrors, NestingBeyondTheLimitIsACompileError) {
    for (const char *language : {"PascalScript", "BasicScript", "JScript", "C++Script"}) {
        // 2000 pairs of brackets around a single 1, valid in syntax, so that depth is the one
        // reason to refuse it.
        QString deep = QString(2000, u'(') + "1" + QString(2000, u')');
        QString src;
        QString lang = QString::fromLatin1(language);
        if (lang == "PascalScript")
            src = "begin Out.Print(" + deep + "); end.";
        else if (lang == "BasicScript")
            src = "Out.Print " + deep;
        else if (lang == "JScript")
            src = "Out.Print(" + deep + ");";
        else
            src = "{ Out.Print(" + deep + "); }";
        RunResult r = runScript(lang, src);
        // ASSERT leaves the whole test, so a failure for one language also skips the languages
        // after it and the checks below the loop.
        ASSERT_FALSE(r.compiled) << language;
        EXPECT_EQ(r.error, QStringLiteral("Слишком глубокая вложенность")) << language;
    }
    // a long flat chain nests too deep as a tree as well
    QString chain = "begin Out.Print(1";
    // Without brackets 3000 additions still form a tree about 3000 levels deep, because each sum
    // becomes an operand of the next.
    for (int i = 0; i < 3000; ++i)
        chain += "+1";
    chain += "); end.";
    RunResult r = runScript("PascalScript", chain);
    EXPECT_FALSE(r.compiled);
    // nesting within the limit compiles
    RunResult ok = runScript("PascalScript", "begin Out.Print(" + QString(100, u'(') + "1" + QString(100, u')') + "); end.");
    // Checks ran and not just compiled, so 100 levels must also get through execution; the
    // trailing value in the message tells a compile failure from a run failure.
    EXPECT_TRUE(ok.ran) << ok.error.toStdString() << " " << ok.line << ":" << ok.column << " " << ok.compiled;
}

TEST(CompileErrors, DefaultTextsOfTheEditorCompile) {
    // the default texts of a new script in each language
    const std::pair<const char *, const char *> texts[] = {
        {"PascalScript", "{Pascal script}\r\nbegin\r\n  With Out do begin\r\n\r\n  end;\r\nend."},
        {"BasicScript", "'Basic script"},
        {"JScript", "//Java script"},
        {"C++Script", "//C++ script\r\n{\r\n}"},
    };
    for (const auto &[lang, text] : texts) {
        // The Basic and JScript texts hold nothing but a comment, so an empty program has to count
        // as a successful run. The Pascal text names Out, which therefore has to be registered as
        // a host object.
        RunResult r = runScript(lang, QString::fromUtf8(text));
        EXPECT_TRUE(r.ran) << lang << ": " << r.error.toStdString();
    }
}

} // namespace
