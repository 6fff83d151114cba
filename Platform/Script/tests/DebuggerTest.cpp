// The debugger API, the host binding API, the limits and the template profile.
#include "Platform/Format/Format.h"
#include "ScriptHost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace script_test;
using namespace platform::script;

namespace {

// Drives the interpreter directly to test what a debugger and a host rely on. A test registers
// host objects, sets the source, compiles and then executes, with hooks and limits put in place
// before the run. The line hook and the host methods are called from inside execute(), so the
// lambdas can pause, inspect, change or end a run that is still in progress. Other tests here
// cover runtime limits, the restricted library shared by several threads, and the file root.
struct Fixture {
    // Declared before interp and so destroyed after it: the script's prints land in this object,
    // and tests read rec.lines once the run is over.
    Recorder rec;
    Interpreter interp{standardLibrary()};
    explicit Fixture(const QString &lang, const QString &src) {
        // The host has to be registered before compile(), because an unknown name is already a
        // compile error. Compiling is left to the test, which can set a hook first and assert on
        // the result.
        addTestHost(interp, rec);
        interp.setLanguage(lang);
        interp.setSource(src);
    }
};

int lineOf(const QString &pos) {
    // Starting from 0 means that a position which parsePosition leaves unfilled cannot be taken
    // for a script line, since those count from 1.
    int l = 0, c = 0;
    parsePosition(pos, l, c);
    return l;
}

TEST(Debugger, LineHookSeesEveryLineOfALoopInOrder) {
    Fixture f("PascalScript", "var i: integer;\n"
                              "begin\n"
                              "  for i := 1 to 3 do\n"
                              "    Out.Print(i);\n"
                              "  Out.Print('end');\n"
                              "end.");
    std::vector<int> lines;
    f.interp.setLineHook([&](const QString &, const QString &pos) { lines.push_back(lineOf(pos)); });
    ASSERT_TRUE(f.interp.compile());
    ASSERT_TRUE(f.interp.execute());
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 4, 4, 5}));
}

TEST(Debugger, BreakpointPausesInANestedLoopAndResumes) {
    Fixture f("PascalScript", "var i, j, s: integer;\n"
                              "begin\n"
                              "  s := 0;\n"
                              "  for i := 1 to 3 do\n"
                              "    for j := 1 to 2 do\n"
                              "      s := s + i * j;\n"
                              "  Out.Print(s);\n"
                              "end.");
    int pauses = 0;
    std::vector<QString> seen;
    f.interp.setLineHook([&](const QString &, const QString &pos) {
        if (lineOf(pos) != 6)
            return;
        ++pauses;
        // a paused run: the caller's nested event loop, left by a timer as the editor's Run does
        QEventLoop loop;
        // Passing the loop as context ties the callback to its lifetime. The callback runs while
        // the hook is still blocked in exec(), so it reads variables of a run halted in the middle
        // of a statement list.
        QTimer::singleShot(1, &loop, [&] {
            seen.push_back(f.interp.variableText("i").value_or("?") + "," + f.interp.variableText("j").value_or("?"));
            loop.quit();
        });
        // Returns after quit(); when the hook then returns, the interpreter goes on with the
        // statement it had stopped at.
        loop.exec();
    });
    ASSERT_TRUE(f.interp.compile());
    ASSERT_TRUE(f.interp.execute());
    EXPECT_EQ(pauses, 6);
    EXPECT_EQ(seen, (std::vector<QString>{"1,1", "1,2", "2,1", "2,2", "3,1", "3,2"}));
    // Pausing must not disturb the result: the sum of i * j is (1 + 2 + 3) * (1 + 2) = 18.
    EXPECT_EQ(f.rec.lines.join(','), "18");
}

TEST(Debugger, ScopeItemsAndProcedureLocals) {
    Fixture f("PascalScript", "var Counter: integer; Flag: boolean;\n"
                              "const Limit = 3;\n"
                              "procedure Step(var X: integer);\n"
                              "var Local: string;\n"
                              "begin\n"
                              "  Local := 'in step';\n"
                              "  X := X + 1;\n"
                              "end;\n"
                              "begin\n"
                              "  Step(Counter);\n"
                              "  Out.Print(Flag);\n"
                              "end.");
    ASSERT_TRUE(f.interp.compile());
    // Available after compile() alone, since the items come from declarations and need no run.
    std::vector<ScopeItem> items = f.interp.scopeItems();
    QStringList names;
    for (const ScopeItem &i : items) {
        names << i.name;
        for (const ScopeItem &k : i.items)
            names << i.name + "." + k.name;
    }
    // The host object comes first, then the script's names in the order they are declared. A
    // procedure's parameters and locals are its child items, parameters before locals.
    EXPECT_EQ(names.join(','), "Out,Counter,Flag,Limit,Step,Step.X,Step.Local");
    // values before the run, in a procedure and after an assignment from text
    EXPECT_EQ(f.interp.variableText("Counter").value_or("?"), "0");
    EXPECT_FALSE(f.interp.variableText("Step.Local").has_value()); // the procedure is not running
    // Filled inside the hook and checked after the run, because Step's variables can be read only
    // while Step is running.
    std::optional<QString> local, x;
    bool assignedFlag = false, refused = true;
    f.interp.setLineHook([&](const QString &, const QString &pos) {
        if (lineOf(pos) == 7) {
            local = f.interp.variableText("Step.Local");
            x = f.interp.variableText("Step.X");
            assignedFlag = f.interp.setVariableText("Flag", "True");
            refused = f.interp.setVariableText("Counter", "abc"); // an integer does not take it
            EXPECT_FALSE(f.interp.setVariableText("Limit", "5"));  // nor a constant
            // Written just before X := X + 1, so the statement turns 41 into 42.
            EXPECT_TRUE(f.interp.setVariableText("Step.X", "41"));
        }
    });
    ASSERT_TRUE(f.interp.execute());
    EXPECT_EQ(local.value_or("?"), "in step");
    EXPECT_EQ(x.value_or("?"), "0");
    EXPECT_TRUE(assignedFlag);
    EXPECT_FALSE(refused);
    // The script never assigns Flag, so True can only come from the text set in the hook.
    EXPECT_EQ(f.rec.lines.join(','), "True");
    // Globals stay readable after the run has ended.
    EXPECT_EQ(f.interp.variableText("Counter").value_or("?"), "42"); // var parameter written through
    EXPECT_GE(f.interp.elapsedMilliseconds(), 0);
}

TEST(Debugger, TerminateDuringALongLoopEndsAtTheNextStatement) {
    Fixture f("PascalScript", "var i: integer;\nbegin\n  i := 0;\n  while true do\n    i := i + 1;\nend.");
    int calls = 0;
    f.interp.setLineHook([&](const QString &, const QString &) {
        // Compares for equality, so terminate() is requested exactly once, on the 1000th call.
        if (++calls == 1000)
            f.interp.terminate();
    });
    ASSERT_TRUE(f.interp.compile());
    EXPECT_FALSE(f.interp.execute());
    // execute() returns false for errors too; this flag is what tells a requested stop from a
    // failure.
    EXPECT_TRUE(f.interp.runError().terminated);
    EXPECT_EQ(f.interp.runError().line, 5);
    // Leaves room for at most one more hook call after the request.
    EXPECT_LE(calls, 1001);
    // the next run starts clean
    f.interp.setLineHook({});
    // A new source needs its own compile(). The run must succeed, which shows that the earlier
    // stop request does not carry over.
    f.interp.setSource("begin Out.Print('again'); end.");
    ASSERT_TRUE(f.interp.compile());
    EXPECT_TRUE(f.interp.execute());
}

TEST(Debugger, TerminateFromATimerInsideAnEventLoopOfTheHost) {
    // a host routine that lets the event loop run (as a passport write does); the terminate asked
    // meanwhile ends the run at its next statement, even inside an empty loop
    Recorder rec;
    Interpreter interp(standardLibrary());
    interp.addClass("TWaiter", "TObject");
    // A bound method receives the instance, the class name, the member name and the arguments.
    // This one ignores them and captures interp, so that the timer can stop the very run that is
    // calling it.
    interp.addMethod("TWaiter", "procedure Wait", [&](QObject *, const QString &, const QString &, std::vector<Value> &) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, [&] {
            interp.terminate();
            loop.quit();
        });
        loop.exec();
        // Tells the engine that the nested event loop is over, before control goes back to the
        // script.
        interp.engine().returnedFromEventLoop();
        return Value();
    });
    interp.addObject("W", &rec, "TWaiter");
    // The loop body is an empty statement, so the stop has to be noticed by the loop itself. No
    // language is set here, so the Pascal text relies on the interpreter's default.
    interp.setSource("begin W.Wait; while true do ; end.");
    ASSERT_TRUE(interp.compile());
    EXPECT_FALSE(interp.execute());
    EXPECT_TRUE(interp.runError().terminated);
}

TEST(HostBinding, DefaultsVarOutputsPropertiesAndUnknownNames) {
    Recorder rec;
    Interpreter interp(standardLibrary());
    std::vector<std::pair<QString, std::vector<Value>>> calls;
    // One function serves the four methods of TMyHost and tells them apart by name. Arguments
    // arrive in declaration order, and writing to the element of a var parameter is how an output
    // gets back to the script.
    auto dispatcher = [&](QObject *inst, const QString &cls, const QString &name, std::vector<Value> &p) -> Value {
        EXPECT_EQ(inst, &rec);
        EXPECT_EQ(cls, "TMyHost");
        // The arguments are copied before an output is written, so calls holds what the script
        // passed in.
        calls.emplace_back(name, p);
        if (name == "ReadAnalog") {
            if (p[0].toString() == "missing")
                return Value(false); // outputs left as they are
            p[1] = Value(1.5);
            p[2] = Value(int64_t(3));
            return Value(true);
        }
        // Returns an empty Value from a function declared as Integer; the script compares it with
        // 0, which must not raise an error.
        if (name == "Unknown")
            return Value();
        return Value(true);
    };
    interp.addClass("TMyHost", "TObject");
    ASSERT_TRUE(interp.addMethod("TMyHost",
                                 "function ReadAnalog (const VarName : string; var Value : single; var Quality : byte) "
                                 ": boolean",
                                 dispatcher));
    ASSERT_TRUE(interp.addMethod(
        "TMyHost", "function WriteAnalog (const VarName : string; const Value : single; CheckUser : boolean = false) : boolean",
        dispatcher));
    // The trailing spaces are deliberate: declarations may have loose spacing, like the gap before
    // the bracket in the ones above.
    ASSERT_TRUE(interp.addMethod("TMyHost", "procedure GoToNextMnemo  ", dispatcher));
    ASSERT_TRUE(interp.addMethod("TMyHost", "function Unknown : Integer", dispatcher));
    // A declaration without a name is refused through the return value, and nothing needs to be
    // thrown.
    EXPECT_FALSE(interp.addMethod("TMyHost", "function (x", dispatcher));
    interp.addClass("TApplication", "TObject");
    ASSERT_TRUE(interp.addProperty("TApplication", "MainForm", "TObject",
                                   [&](QObject *, const QString &cls, const QString &name) -> Value {
                                       EXPECT_EQ(cls, "TApplication");
                                       // A property handler gets its name in upper case, whereas
                                       // the method dispatcher above compares names as they were
                                       // declared. A handler that compares property names has to
                                       // allow for this.
                                       EXPECT_EQ(name, "MAINFORM");
                                       // A non-null object, so the script's test against nil holds
                                       // and v goes from 9 to 10.
                                       return Value::object(nullptr, &rec);
                                   }));
    interp.addObject("JVScript", &rec, "TMyHost");
    interp.addObject("Application", &rec, "TApplication");
    interp.setSource(R"(
var v: single; q: byte; ok: boolean;
begin
  with JVScript do begin
    ok := ReadAnalog('x', v, q);
    WriteAnalog('x', 1.5);
    WriteAnalog('x', 2, true);
    GoToNextMnemo;
    v := 9; q := 9;
    ok := ReadAnalog('missing', v, q);
    if Unknown = 0 then ok := ok;
  end;
  if Application.MainForm <> nil then v := v + 1;
end.)");
    ASSERT_TRUE(interp.compile()) << interp.compileError().message.toStdString();
    ASSERT_TRUE(interp.execute()) << interp.runError().message.toStdString();
    // Two reads, two writes, GoToNextMnemo and Unknown. The mere mention of a function without
    // arguments, as in Unknown = 0, counts as a call.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].first, "WriteAnalog");
    // The script passed two arguments; the third is the declared default, filled in before the
    // host is called, so a host method can index its full parameter list.
    ASSERT_EQ(calls[1].second.size(), 3u);
    EXPECT_EQ(calls[1].second[2].type(), ValueType::Boolean);
    EXPECT_FALSE(calls[1].second[2].rawBool()); // the default CheckUser
    EXPECT_TRUE(calls[2].second[2].rawBool());
    EXPECT_EQ(calls[3].first, "GoToNextMnemo");
    // a failed read leaves the script's variables as they were
    EXPECT_EQ(interp.variableText("v").value_or("?"), "10");
    EXPECT_EQ(interp.variableText("q").value_or("?"), "9");
}

TEST(HostBinding, OutputsOfTheFirstReadReachTheScript) {
    RunResult r = runScript("PascalScript", "var s: string; n: integer;\nbegin\n  Out.Fill('a', s, n);\n  Out.Print(s + IntToStr(n));\nend.");
    ASSERT_TRUE(r.ran) << r.error.toStdString();
    // Both var parameters were written by the host: s became filled and n became 7.
    EXPECT_EQ(r.output, "filled7");
}

TEST(Limits, RecursionStringStepsAndTime) {
    RunResult rec = runScript("PascalScript", "procedure R; begin R; end;\nbegin R; end.");
    // Endless recursion is valid source, so it has to pass the compiler and be stopped during the
    // run.
    ASSERT_TRUE(rec.compiled);
    EXPECT_FALSE(rec.ran);
    EXPECT_EQ(rec.error, QStringLiteral("Слишком глубокая рекурсия"));

    // Runs a script that must compile and then fail. The error is returned by value, so it stays
    // usable after the local interpreter is gone.
    auto limited = [](const QString &lang, const QString &src, Limits limits) {
        Recorder rec;
        Interpreter interp(standardLibrary());
        addTestHost(interp, rec);
        interp.setLanguage(lang);
        interp.setSource(src);
        interp.setLimits(limits);
        EXPECT_TRUE(interp.compile()) << interp.compileError().message.toStdString();
        EXPECT_FALSE(interp.execute());
        return interp.runError();
    };
    Limits small;
    // The string doubles from one character: nine doublings give 512, and the tenth would give
    // 1024, which is over 1000.
    small.maxStringLength = 1000;
    RunError e = limited("PascalScript", "var s: string;\nbegin\n  s := 'x';\n  while true do\n    s := s + s;\nend.", small);
    EXPECT_TRUE(e.limit);
    EXPECT_EQ(e.message, QStringLiteral("Превышен размер строки"));
    EXPECT_EQ(e.line, 5);

    Limits steps;
    steps.maxSteps = 1000;
    // The loop has no body, so its own passes have to count as steps; otherwise it would never
    // end.
    e = limited("BasicScript", "Do\nLoop\n", steps);
    EXPECT_TRUE(e.limit);
    EXPECT_EQ(e.message, QStringLiteral("Превышено число шагов выполнения"));

    Limits time;
    time.maxMilliseconds = 30;
    // The try sits inside the loop, so if the limit could be caught like an ordinary error, the
    // script would swallow it and run on.
    e = limited("JScript", "var i = 0;\nwhile (true) {\n  try { i++; } catch (x) { }\n}\n", time);
    EXPECT_TRUE(e.limit);
    EXPECT_EQ(e.message, QStringLiteral("Превышено время выполнения"));
    EXPECT_EQ(e.line, 3);
    // a limit is no exception a script can catch
    e = limited("PascalScript", "begin\n  while true do\n    try Out.Print(1); except end;\nend.", steps);
    EXPECT_TRUE(e.limit);
}

TEST(TemplateProfile, RefusesDangerousNamesAndRunsOnAnyThread) {
    // One library object serves the refused scripts and the four threads below, so it must
    // tolerate use by several interpreters at once.
    auto lib = makeStandardLibrary(false);
    // Refusal covers plain functions, a statement, a method of a class that can itself be created,
    // and a constructor. Each source is a single line, joined with colons where needed, so the
    // expected error line is 1.
    for (const char *src : {"Set o = CreateObject(\"WScript.Shell\")", "x = GetObject(\"x\")", "Execute \"x = 1\"",
                            "MsgBox \"hello\"", "x = InputBox(\"q\")", "Dim l : Set l = New TStringList : l.LoadFromFile \"a\"",
                            "Dim f : Set f = New TFileStream(\"a\", 0)"}) {
        RunResult r = runScript("BasicScript", QString::fromUtf8(src), lib);
        EXPECT_FALSE(r.compiled) << src;
        // With the default library CreateObject is merely an unknown identifier; here the message
        // must say that the name is forbidden.
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Запрещено: "))) << src << ": " << r.error.toStdString();
        EXPECT_EQ(r.line, 1) << src;
    }
    // the same interpreter code on worker threads at once
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element without a lock and the
    // vector never reallocates.
    std::vector<QString> outputs(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            RunResult r = runScript("BasicScript",
                                    "Dim s, i\nFor i = 1 To 1000\n  s = s + i\nNext\nOut.Print s & \" \" & " +
                                        QString::number(t),
                                    lib);
            outputs[static_cast<size_t>(t)] = r.output;
        });
    // Joining comes before the results are read, and before lib and outputs, which the threads use
    // by reference, go out of scope.
    for (auto &th : threads)
        th.join();
    // The sum of 1 to 1000 is 1000 * 1001 / 2 = 500500; the number after it shows that each thread
    // got its own script's output.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(outputs[static_cast<size_t>(t)], "500500 " + QString::number(t));
}

TEST(Files, StreamsAndListsStayInsideTheFileRoot) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A real, existing directory, so that the save into it is refused because of the root and not
    // because the path is absent.
    QTemporaryDir outside;
    Recorder rec;
    Interpreter interp(standardLibrary());
    addTestHost(interp, rec);
    // Set on the engine before the run; relative names in the script are then resolved against
    // this directory.
    interp.engine().setFileRoot(root.path());
    // The text goes through arg(), which replaces %1 with the outside directory. Another percent
    // sign followed by a digit in the script would be taken as a placeholder too.
    interp.setSource(QString(R"(
var f: TFileStream; l: TStringList; s: string;
begin
  f := TFileStream.Create('notes.txt', fmCreate);
  f.WriteString('Строка 1' + #13#10);
  f.WriteString('Строка 2');
  f.Free;
  l := TStringList.Create;
  l.LoadFromFile('notes.txt');
  Out.Print(IntToStr(l.Count) + ' ' + l[1]);
  l.SaveToFile('sub/../copy.txt');
  try l.LoadFromFile('../escape.txt'); except Out.Print(ExceptionMessage); end;
  try l.SaveToFile('%1/x.txt'); except Out.Print(ExceptionMessage); end;
  try f := TFileStream.Create('/etc/passwd', fmOpenRead); except Out.Print(ExceptionMessage); end;
  l.Free;
end.)")
                         .arg(outside.path()));
    ASSERT_TRUE(interp.compile()) << interp.compileError().message.toStdString();
    // The refused accesses are ordinary exceptions that the script catches, so the run as a whole
    // succeeds, unlike a run that exceeds a limit.
    ASSERT_TRUE(interp.execute()) << interp.runError().message.toStdString();
    // The messages quote the path as the script wrote it, not a resolved one. In the first line
    // l[1] is the second line of the file, since lists count from 0.
    QStringList expected{"2 Строка 2", "Доступ к файлу запрещён: ../escape.txt",
                         "Доступ к файлу запрещён: " + outside.path() + "/x.txt",
                         "Доступ к файлу запрещён: /etc/passwd"};
    EXPECT_EQ(rec.lines, expected);
    // The script saved to sub/../copy.txt although sub was never created: the path is reduced
    // first and is accepted because the result lies inside the root.
    EXPECT_TRUE(QFile::exists(root.filePath("copy.txt")));
    EXPECT_FALSE(QFile::exists(outside.filePath("x.txt")));
}

} // namespace
