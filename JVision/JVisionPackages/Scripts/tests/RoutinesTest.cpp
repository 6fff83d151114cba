// The thirty routines of "JVScript" through real scripts, against the fake host.
#include "ScriptsFixture.h"

#include "Platform/FileTime.h"
#include "Platform/Script/Interpreter.h"
#include "Platform/Script/Library.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

using platform::script::Value;

namespace {

// Fixture for tests that run a Pascal body inside a real object. A test sets the host's answers,
// builds the object with runner(), starts the script with run() and compares the text the script
// left in the variable "out". What reached the host is then read from host.callsOf() or, for
// writes, from the list that recordWrites() fills.
class RoutinesTest : public ScriptsTest {
  protected:
    // An object whose OnMnemoShow runs the Pascal body (inside "With JVScript do"); the script
    // is compiled on entry to work mode and stays after a return to set-up mode.
    TTovScript *runner(const QString &body, TScriptVarArray vars, bool workMode = true) {
        TScriptConfig cfg;
        cfg.Vars = std::move(vars);
        // "out" goes behind the test's own variables, so their indexes stay as the test gave them:
        // Vars[0] is still the first one passed in.
        cfg.Vars.push_back(makeVar("out", svtString));
        // The declarations are fixed, so a body can use v, q, b, t, s, s2, p, r and n without
        // declaring them. The body lands inside the With block, which is why it calls the routines
        // without the "JVScript." prefix.
        addScript(cfg, "T",
                  "var v: single; q: byte; b: boolean; t: TDateTime; s, s2: string; p: pointer; r: boolean; "
                  "n: integer;\nbegin\n  With JVScript do begin\n" +
                      body + "\n  end;\nend.");
        // OnMnemoShow is used because a test can start it with a plain call to MnemoShow and needs
        // neither a mouse nor a timer.
        bindEvent(cfg, seOnMnemoShow, "T");
        TTovScript *o = make(cfg);
        o->SetWorkMode();
        // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a
        // value. The joined log is printed on failure because a compile error is reported there.
        EXPECT_TRUE(o->State().Scripts[0].Compiled) << logLines.join('\n').toStdString();
        if (!workMode)
            o->SetAdjustMode();
        return o;
    }
    // The script has finished when MnemoShow returns, so "out" can be read at once. Scripts
    // started by a mouse click need waitFor instead.
    static QString run(TTovScript *o) {
        o->MnemoShow(true);
        return stringVar(o, "out");
    }
    // One write as the host received it. The passport is held by value, so a later write through
    // the same pointer cannot change an earlier entry.
    struct Write {
        TPassp passp;
        uint8_t loginMode;
        bool skip;
    };
    std::vector<Write> writes;
    QString answer = QStringLiteral("OK");
    // Installs a handler that notes each write and replies with the current answer. The answer is
    // looked up at the time of the call, so a test can change it between two runs without
    // installing the handler again; any text other than "OK" makes the write fail.
    void recordWrites() {
        host.handle<bool(TPassp *, QString &, uint8_t, bool)>(
            "WriteP", [this](TPassp *p, QString &text, uint8_t login, bool skip) {
                writes.push_back({*p, login, skip});
                text = answer;
                return answer == "OK";
            });
    }
};

} // namespace

TEST_F(RoutinesTest, TheThirtyDeclarationsRegisterVerbatim) {
    // The table holds the object's own routines first, up to kScriptRoutineCount, and the standard
    // functions after them. This loop covers the first part and the loop further down the second.
    for (int i = 0; i < kScriptRoutineCount; ++i) {
        platform::script::Signature sig;
        QString err;
        EXPECT_TRUE(platform::script::parseDeclaration(DeclarationText(LookupFunctions[i]), sig, &err))
            << DeclarationText(LookupFunctions[i]).toStdString() << " " << err.toStdString();
        EXPECT_EQ(sig.name, QString::fromLatin1(LookupFunctions[i].Name));
    }
    // A procedure without parameters keeps the two separating spaces at its end, because both the
    // parameter list and the result part are empty.
    EXPECT_EQ(DeclarationText(LookupFunctions[12]), "procedure GoToNextMnemo  ");
    EXPECT_EQ(DeclarationText(LookupFunctions[7]),
              "function WriteAnalog (const VarName : string; const Value : single; CheckUser : boolean = false) : boolean");
    // the rows of the standard functions are the library's own functions, with its result types
    auto lib = ScriptsLibrary();
    for (int i = kScriptRoutineCount; i < kLookupFunctionCount; ++i) {
        const auto *f = lib->findFunction(QString::fromLatin1(LookupFunctions[i].Name), "PascalScript");
        ASSERT_NE(f, nullptr) << LookupFunctions[i].Name;
        platform::script::Signature row;
        QString err;
        ASSERT_TRUE(platform::script::parseDeclaration(DeclarationText(LookupFunctions[i]), row, &err))
            << LookupFunctions[i].Name << " " << err.toStdString();
        // Compared in lower case, since type names in Pascal do not depend on case.
        EXPECT_EQ(row.result.name.toLower(), f->sig.result.name.toLower()) << LookupFunctions[i].Name;
    }
    // a dispatcher call with a name it does not know gives an empty value; MainForm
    TTovScript *o = runner("if Application.MainForm <> nil then WriteString('out', Application.MainForm.Caption);", {});
    std::vector<Value> none;
    EXPECT_TRUE(o->CallMethod(o, "TTovScript", "NoSuchRoutine", none).isEmpty());
    // The property name comes in capitals here, while the script above spells it MainForm; both
    // lead to the same window. An unknown property reads as 0.
    EXPECT_EQ(o->GetProp(qApp, "TApplication", "MAINFORM").qobject(), mainWindow.get());
    EXPECT_EQ(o->GetProp(qApp, "TApplication", "OTHER").toInt(), 0);
    EXPECT_EQ(run(o), "ЧМИ");
}

TEST_F(RoutinesTest, ReadingRoutinesGiveTheStateOrLeaveTheArgumentsAlone) {
    // A, S and P are unbound and take their values from TestValue. B is bound, so its value, state
    // and time are set in the passport instead.
    TScriptVarArray vars{makeVar("A", svtAnalog), makeVar("D", svtDiscret, true, 2), makeVar("S", svtString),
                         makeVar("P", svtPointer), makeVar("B", svtAnalog, true, 3)};
    vars[0].TestValue.Analog = 2.5f;
    vars[2].TestValue.String = "текст";
    // This is 4886718345 in decimal, more than 32 bits can hold, so a pointer cut to 32 bits would
    // show in the last field of the result.
    vars[3].TestValue.Pointer = 0x123456789ull;
    vars[4].Passp.Value.AsFloat = 3.25f;
    vars[4].Passp.State = 5;
    // The time is built as local time and stored as file time. ReadAnalogDT has to turn it back
    // for the script to print the same 12:30.
    double when = platform::dateTimeFromQDateTime(QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::LocalTime));
    vars[4].Passp.Time = platform::toInt64(JVMOI::DateTimeToFileTime(when));
    TTovScript *o = runner(R"(
    v := 7; q := 7;
    r := ReadAnalog('missing', v, q);
    s := VarToStr(r) + ' ' + FloatToStr(v) + ' ' + IntToStr(q);
    r := ReadAnalog('d', v, q);
    s := s + ' ' + VarToStr(r) + ' ' + FloatToStr(v);
    r := ReadAnalog('a', v, q);
    s := s + ' ' + VarToStr(r) + ' ' + FloatToStr(v) + ' ' + IntToStr(q);
    r := ReadAnalogDT('b', v, q, t);
    s := s + ' ' + FloatToStr(v) + ' ' + IntToStr(q) + ' ' + FormatDateTime('yyyy-mm-dd hh:nn', t);
    r := ReadString('S', s2);
    s := s + ' ' + s2;
    r := ReadPointer('p', p);
    s := s + ' ' + IntToStr(p);
    WriteString('out', s);)",
                           vars);
    // Read in order: "missing" gives False and leaves v and q at 7; 'd' exists but is discrete, so
    // again False and 7; 'a' finds A despite the case and gives 2.5 with state 0. Then come B with
    // its value, state and time, the string, and the pointer as a number.
    EXPECT_EQ(run(o), "False 7 7 False 7 True 2.5 0 3.25 5 2024-03-01 12:30 текст 4886718345");
}

TEST_F(RoutinesTest, WritesOfBoundVariablesAlwaysCheckTheRight) {
    recordWrites();
    TScriptVarArray vars{makeVar("Уставка", svtAnalog, true, 10), makeVar("Насос", svtDiscret, true, 11),
                         makeVar("Локальная", svtAnalog)};
    TTovScript *o = runner(R"(
    s := VarToStr(WriteAnalog('уставка', 1.5));
    s := s + ' ' + VarToStr(WriteAnalog('Уставка', 2.5, true));
    s := s + ' ' + VarToStr(WriteDiscret('НАСОС', true));
    r := ReadDiscret('Насос', b, q);
    s := s + ' ' + VarToStr(b);
    s := s + ' ' + VarToStr(WriteAnalog('Насос', 1));
    s := s + ' ' + VarToStr(WriteAnalog('Локальная', 9));
    r := ReadAnalog('Локальная', v, q);
    s := s + ' ' + FloatToStr(v);
    WriteString('out', s);)",
                           vars);
    // The single False is WriteAnalog on the discrete variable: a wrong type is refused. The final
    // True and 9 belong to the unbound variable, which takes the value and gives it back.
    EXPECT_EQ(run(o), "True True True True False True 9");
    // Six writes were called and three reached the host. The type mismatch stops before it and the
    // unbound variable has no passport to send.
    ASSERT_EQ(writes.size(), 3u);
    // CheckUser false: the right is checked silently (login mode 1); true: interactively
    EXPECT_EQ(writes[0].loginMode, 1);
    EXPECT_FALSE(writes[0].skip);
    EXPECT_FLOAT_EQ(writes[0].passp.Value.AsFloat, 1.5f);
    EXPECT_EQ(writes[0].passp.Head.PasspID, 10);
    EXPECT_EQ(writes[0].passp.State, 0);
    EXPECT_NE(writes[0].passp.Time, 0);
    EXPECT_EQ(writes[1].loginMode, 0);
    EXPECT_FALSE(writes[1].skip);
    // A discrete true travels to the host as the byte 255, not as 1.
    EXPECT_EQ(writes[2].passp.Value.AsByte, 255);
    // a refused silent write answers false, the host shows nothing
    answer = QStringLiteral("Аутентификация - Управление запрещено");
    TTovScript *o2 = runner("WriteString('out', VarToStr(WriteAnalog('Уставка', 3)));", {makeVar("Уставка", svtAnalog, true, 10)});
    EXPECT_EQ(run(o2), "False");
    // The write was refused by the answer and not skipped: it did reach the host, in the silent
    // mode.
    EXPECT_EQ(writes.back().loginMode, 1);
    // A silent refusal must not leave a dialog open in front of the operator.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(RoutinesTest, InSetUpModeAWriteOnlyChangesTheVariable) {
    recordWrites();
    TScriptVarArray vars{makeVar("X", svtAnalog, true, 4)};
    // The passport starts at 8 and the script writes 5, so the two numbers tell which copy a read
    // comes from.
    vars[0].Passp.Value.AsFloat = 8;
    TTovScript *o = runner(R"(
    r := WriteAnalog('X', 5);
    r := ReadAnalog('X', v, q);
    WriteString('out', VarToStr(r) + ' ' + FloatToStr(v));)",
                           vars, false);
    EXPECT_EQ(run(o), "True 8"); // the passport copy, not the written value
    EXPECT_TRUE(writes.empty());
    // The written 5 is in the variable's own value while the passport still holds 8; ReadAnalog of
    // a bound variable gave the latter.
    EXPECT_FLOAT_EQ(o->State().Vars[0].Value.Analog, 5);
}

TEST_F(RoutinesTest, TheMimicClosedWhileAWriteWaitsEndsTheRoutineWithFalse) {
    bool deleted = false;
    TTovScript *victim = nullptr;
    // The handler deletes the mimic, and with it the object whose script is still inside
    // WriteAnalog. It then answers with success, so the run has to end because the object is gone
    // and not because the write failed.
    host.handle<bool(TPassp *, QString &, uint8_t, bool)>("WriteP", [&](TPassp *, QString &text, uint8_t, bool) {
        // the host waits for the answer with the event loop running; meanwhile the mimic goes
        QEventLoop loop;
        QTimer::singleShot(5, &loop, [&] {
            delete mimic;
            // Cleared so that no pointer to the deleted mimic is left behind.
            mimic = nullptr;
            deleted = true;
            loop.quit();
        });
        loop.exec();
        text = QStringLiteral("OK");
        return true;
    });
    TScriptConfig cfg;
    cfg.Vars = {makeVar("X", svtAnalog, true, 4), makeVar("out", svtString)};
    addScript(cfg, "T",
              "begin\n  With JVScript do begin\n    if WriteAnalog('X', 1) then Caption := 'written';\n"
              "    WriteString('out', 'after');\n  end;\nend.");
    bindEvent(cfg, seOnMnemoShow, "T");
    victim = make(cfg);
    victim->SetWorkMode();
    // The state is shared and taken before the run. After MnemoShow the victim pointer is
    // dangling, so the checks below may use the state alone.
    std::shared_ptr<TScriptState> state = victim->SharedState();
    victim->MnemoShow(true);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(state->Dying);
    EXPECT_FALSE(state->Interpreter->running());
    // the run ended at once: nothing after the write was done
    EXPECT_EQ(state->Vars[1].Value.String, "");
}

TEST_F(RoutinesTest, MnemoNavigationNeedsAGuidAndWorkMode) {
    TGUID target = TGUID::parse("{11111111-2222-3333-4444-555555555555}");
    TScriptVarArray none;
    TTovScript *o = runner(R"(
    GoToMnemo('not a guid');
    GoToMnemo('{11111111-2222-3333-4444-555555555555}');
    GoToNextMnemo;
    s := VarToStr(MnemoExists('x')) + ' ' + VarToStr(IsPopUpMnemo('{11111111-2222-3333-4444-555555555555}'));
    ClosePopUpMnemo('{11111111-2222-3333-4444-555555555555}');
    WriteString('out', s);)",
                           none);
    host.answer("IsPopUpMnemo", true);
    host.answer("MnemoExists", true);
    // The host would answer true to MnemoExists, so the False for 'x' shows that a text which is
    // not a GUID is turned down before the host is asked.
    EXPECT_EQ(run(o), "False True");
    auto go = host.callsOf("GoToMnemo");
    // 'not a guid' leaves no call. The two recorded ones are the GUID and GoToNextMnemo, which is
    // counted under the same host call.
    ASSERT_EQ(go.size(), 2u);
    EXPECT_EQ(go[0].args[0], target.toString());
    EXPECT_EQ(host.callsOf("ClosePopUpMnemo").size(), 1u);
    // the same in set-up mode does nothing
    host.clearCalls();
    TTovScript *o2 = runner("GoToMnemo('{11111111-2222-3333-4444-555555555555}'); GoToNextMnemo; "
                            "WriteString('out', VarToStr(MnemoExists('{11111111-2222-3333-4444-555555555555}')));",
                            none, false);
    EXPECT_EQ(run(o2), "False");
    EXPECT_TRUE(host.callsOf("GoToMnemo").empty());
}

TEST_F(RoutinesTest, UserEventsOpenTheirGroupOncePerPackage) {
    host.answer<int32_t>("OpenUserEventsGroup", 42);
    host.answer("AddToUserEventsGroup", true);
    // The second call spells the group in capitals. Group names are compared without regard to
    // case, so it finds the group opened by the first.
    TTovScript *o = runner("r := AddUserEvent('Насосы', 'пуск'); r := AddUserEvent('НАСОСЫ', 'стоп'); "
                           "WriteString('out', VarToStr(r));",
                           {});
    EXPECT_EQ(run(o), "True");
    ASSERT_EQ(host.callsOf("OpenUserEventsGroup").size(), 1u);
    EXPECT_EQ(host.callsOf("OpenUserEventsGroup")[0].args, (QStringList{"\"Насосы\"", "\"JVisionScriptUserGroup\""}));
    auto added = host.callsOf("AddToUserEventsGroup");
    ASSERT_EQ(added.size(), 2u);
    // The number the host gave on opening, 42, is what later events are added with.
    EXPECT_EQ(added[1].args, (QStringList{"42", "\"стоп\""}));
    ASSERT_EQ(ScriptsPackage().UserEventGroups.size(), 1u);
    EXPECT_EQ(ScriptsPackage().UserEventGroups[0].Code, "22");
    // a group the events library cannot open: false, nothing kept, the next call tries again
    host.answer<int32_t>("OpenUserEventsGroup", 0);
    // A second object is used, yet the count below still includes the group from the first: the
    // list belongs to the package and not to an object.
    TTovScript *o2 = runner("WriteString('out', VarToStr(AddUserEvent('Другая', 'x')));", {});
    EXPECT_EQ(run(o2), "False");
    EXPECT_EQ(ScriptsPackage().UserEventGroups.size(), 1u);
}

TEST_F(RoutinesTest, FormatToStrAndTheOtherSimpleRoutines) {
    // The second argument limits the decimals and zeros at the end are dropped: 12.5 with 2 stays
    // "12.5", and -1234.5678 is rounded to "-1234.57". Small and very large numbers switch to an
    // exponent, which has a plus sign when positive and no leading zero, as in "5e-2".
    EXPECT_EQ(FormatToStr(12.5, 2), "12.5");
    EXPECT_EQ(FormatToStr(0.05, 2), "5e-2");
    EXPECT_EQ(FormatToStr(1e10, 1), "1e+10");
    EXPECT_EQ(FormatToStr(0, 3), "0");
    EXPECT_EQ(FormatToStr(-1234.5678, 2), "-1234.57");
    QTemporaryDir dir;
    QFile f(dir.filePath("f.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    host.handle<void(QString &)>("ZuzudazGetUserName", [](QString &n) { n = QStringLiteral("Оператор"); });
    host.handle<void(QString &)>("GetProjectName", [](QString &n) { n = QStringLiteral("Проект"); });
    host.answer("ZuzudazCheckAction", true);
    host.answer("AddEventToAnalogControlGroup", true);
    // One arg() call replaces each %1 with the directory. FileExists is asked about the directory
    // itself and must say False, while the empty f.txt inside it gives True.
    TTovScript *o = runner(QString("s := GetUserName + ' ' + GetProjectName + ' ' + VarToStr(FileExists('%1')) + ' ' + "
                                   "VarToStr(DirectoryExists('%1')) + ' ' + VarToStr(FileExists('%1/f.txt')) + ' ' + "
                                   "FormatToStr(3.14159, 3) + ' ' + VarToStr(ZuzudazCheckAction('AC')) + ' ' + "
                                   "VarToStr(AddEventToAnalogControlGroup('событие'));\nWriteString('out', s);")
                               .arg(dir.path()),
                           {});
    EXPECT_EQ(run(o), "Оператор Проект False True True 3.142 True True");
    auto check = host.callsOf("ZuzudazCheckAction");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].args, (QStringList{"\"AC\"", "0", "1"})); // the defaults ShowDialog false, ShowDenyMB true
}

TEST_F(RoutinesTest, TheEditorsTestRunLeavesSixRoutinesOut) {
    host.answer("ZuzudazCheckAction", true);
    host.answer<int32_t>("OpenUserEventsGroup", 3);
    TTovScript copy(nullptr);
    // Set before any call, as CallMethod looks at this flag to leave the routines out. The copy
    // has no parent and never enters work mode; its routines are called directly.
    copy.State().EditorCopy = true;
    for (const char *name : {"ReadAnalogDT", "ReadDiscretDT", "ZuzudazCheckAction", "AddEventToAnalogControlGroup",
                             "AddEventToDisControlGroup", "AddUserEvent"}) {
        std::vector<Value> p(4, Value(QStringLiteral("x")));
        // The result is an empty value, not False, although the host was prepared to answer the
        // right check with true.
        EXPECT_TRUE(copy.CallMethod(&copy, "TTovScript", name, p).isEmpty()) << name;
    }
    EXPECT_TRUE(host.callsOf("ZuzudazCheckAction").empty());
    std::vector<Value> p{Value(12.5), Value(int64_t(1))};
    // Routines outside the list still work in the copy: 12.5 with one decimal gives "12.5".
    EXPECT_EQ(copy.CallMethod(&copy, "TTovScript", "FormatToStr", p).toString(), "12.5");
}
