// The script editor, the variables group and form, and the theme window, driven through their
// own widgets; screenshots for a person to look at.
#include "ScriptsFixture.h"

#include "Platform/Script/Interpreter.h"
#include "Platform/Script/Ui/ScriptLexers.h"
#include "Screenshot.h"
#include "ThemeEditor.h"
#include "TovScriptOptions.h"
#include "VarForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// One row of the hint table. The column counts characters from 1 and names the caret position:
// "ReadAnalog(x, " has 14 characters, so 15 puts the caret just behind them. The argument counts
// from 0, so it equals the number of commas passed at the routine's own bracket level.
struct HintCase {
    const char *line;
    int column;
    const char *routine; // nullptr: no hint
    int argument;
};

// Two rows show how nesting is handled: in "WriteAnalog('x', Round(Sqrt(4)), " the inner brackets
// are closed, so the hint belongs to WriteAnalog, and its two own commas give argument 2. An
// unknown routine such as Foo gives no hint, and an open bracket with nothing behind it gives
// argument 0.
const HintCase kHints[] = {
    {"ReadAnalog(x, ", 15, "ReadAnalog", 1},
    {"  FormatToStr(Round(a), ", 25, "FormatToStr", 1},
    {"WriteAnalog('x', Round(Sqrt(4)), ", 35, "WriteAnalog", 2},
    {"ReadAnalog(a, b)", 14, "ReadAnalog", 1},
    {"ReadAnalog(a, b)", 100, nullptr, 0}, // beyond the end: the closed group is skipped
    {"ЧFormatToStr(1, ", 17, "FormatToStr", 1},
    {"ЖFormatToStr(1, ", 17, nullptr, 0}, // a Cyrillic letter joins the identifier
    {"x := Foo(1, ", 13, nullptr, 0},
    {"MessageBox('a', 'b', ", 200, "MessageBox", 2},
    {"GoToNextMnemo(", 15, "GoToNextMnemo", 0},
};

// The fixture keeps no state. It exists so that each table row runs as a test of its own and one
// failing row does not hide the rest.
class Hints : public ::testing::TestWithParam<HintCase> {};

// FindHintRoutine answers with a row of LookupFunctions, or -1 when there is nothing to show, and
// hands the argument number back through its last parameter. For rows without a hint the argument
// is not compared.
TEST_P(Hints, FindTheRoutineAndTheArgument) {
    const HintCase &c = GetParam();
    // Starts at a value that no table row expects, so a hit that forgets to set the argument fails
    // the comparison below.
    int arg = -1;
    int row = FindHintRoutine(QString::fromUtf8(c.line), c.column, arg);
    if (!c.routine) {
        EXPECT_EQ(row, -1) << c.line;
        return;
    }
    // Must be ASSERT and not EXPECT: with -1 the next line would read before the start of
    // LookupFunctions.
    ASSERT_GE(row, 0) << c.line;
    EXPECT_STREQ(LookupFunctions[row].Name, c.routine);
    EXPECT_EQ(arg, c.argument) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Table, Hints, ::testing::ValuesIn(kHints));

// Each parameter becomes one item wrapped in double quotes, in declaration order. A routine
// without parameters still gives one item, a placeholder text, and not an empty list.
TEST(HintsText, ItemsOfTheRoutine) {
    EXPECT_EQ(ParameterHintItems(1), (QStringList{"\"const VarName : string\"", "\"var Value : single\"",
                                                  "\"var Quality : byte\""}));
    EXPECT_EQ(ParameterHintItems(12), QStringList{"\"*нет входных параметров*\""});
}

class EditorTest : public ScriptsTest {
  protected:
    // Shows the form with show(), which returns at once, so the test goes on to drive the widgets
    // itself. The caller owns the form; the button object behind it is only passed in.
    std::unique_ptr<TTovScriptOptionsForm> open(TTovScript *o) {
        auto form = std::make_unique<TTovScriptOptionsForm>(o);
        form->show();
        return form;
    }
};

} // namespace

TEST_F(EditorTest, VariablesAreNamedAddedAndDeletedAsTheEngineerDoes) {
    TTovScript *o = make(TScriptConfig());
    auto form = open(o);
    TScriptVarsPanel *vars = form->VarsPanel;
    // Shared by both AddA calls. An ASSERT inside a lambda leaves only the lambda, so a wrong
    // window ends this handler but not the test.
    auto pressOk = [](QWidget *w) {
        auto *f = qobject_cast<TScriptVarForm *>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "Свойства переменной");
        f->OkButton->click();
    };
    // The handler is set before AddA because AddA does not return until the variable form has been
    // closed; it has to be set again for the second call.
    whenModal(pressOk);
    vars->AddA();
    whenModal(pressOk);
    vars->AddA();
    ASSERT_EQ(form->Copy->State().Vars.size(), 2u);
    EXPECT_EQ(form->Copy->State().Vars[0].VarName, "a0");
    // The search for a free name ignores case: "a0" blocks "A0", so the number moves on to 1.
    EXPECT_EQ(form->Copy->State().Vars[1].VarName, "A1"); // "A0" counts as taken

    // three passports at once: named without the form
    static std::vector<TPasspHead> heads{{1, 1, 0, 10}, {1, 1, 0, 11}, {1, 2, 0, 12}};
    // Holds plain pointers into heads, so heads must neither grow nor go away while the list is in
    // use. Both are static and outlive the test body.
    static TPasspHeadPtrList list{&heads[0], &heads[1], &heads[2]};
    host.answer<TPasspHeadPtrList *>("SelectPassp", &list);
    // This answer is the type the new variables receive, checked below as VarType 2.
    host.answer<uint8_t>("GetPasspValueType", 2);
    TTovScript *empty = make(TScriptConfig());
    auto form2 = open(empty);
    form2->VarsPanel->AddMultiA();
    // A reference into the working copy, not a snapshot: the checks after DeleteA read the
    // shortened array through the same name.
    const TScriptVarArray &v = form2->Copy->State().Vars;
    ASSERT_EQ(v.size(), 3u);
    // The first free name carries no suffix, and the numbering starts only with the second
    // variable: NewVar, NewVar_0, NewVar_1.
    EXPECT_EQ(v[0].VarName, "NewVar");
    EXPECT_EQ(v[1].VarName, "NewVar_0");
    EXPECT_EQ(v[2].VarName, "NewVar_1");
    EXPECT_TRUE(v[2].IsPassport);
    EXPECT_EQ(v[2].VarType, 2);
    EXPECT_EQ(v[2].Passp.Head.PasspID, 12);
    QTreeWidget *rows = form2->VarsPanel->List;
    ASSERT_EQ(rows->topLevelItemCount(), 3);
    EXPECT_EQ(rows->topLevelItem(0)->text(2), "не задан"); // the host knows nothing of it
    testing_support::grabToPng(form2.get(), "script_editor_variables");

    // deleting two rows asks once, with "(2)"
    rows->topLevelItem(0)->setSelected(true);
    // Rows 0 and 2 are chosen with a gap on purpose to be kept: if removing row 0 shifted the
    // index of the other one, the wrong variable would survive. NewVar_0, the middle row, has to
    // remain.
    rows->topLevelItem(2)->setSelected(true);
    int asked = 0;
    // Capturing by reference works here because DeleteA returns only after the box is answered,
    // while asked is still alive.
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        ++asked;
        EXPECT_EQ(box->text(), "Удалить переменные? (2)");
        EXPECT_EQ(box->windowTitle(), "Удаление");
        box->button(QMessageBox::Yes)->click();
    });
    form2->VarsPanel->DeleteA();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].VarName, "NewVar_0");
}

TEST_F(EditorTest, TheVariableFormBindsAndResets) {
    TScriptConfig cfg;
    cfg.Vars.push_back(makeVar("Насос", svtDiscret, true, 3));
    cfg.Vars.push_back(makeVar("Адрес", svtPointer));
    TTovScript *o = make(cfg);
    auto form = open(o);
    QTreeWidget *rows = form->VarsPanel->List;
    EXPECT_EQ(rows->topLevelItem(1)->text(1), "nil");
    // ChangeA opens the form for the current row, so the row has to be made current first.
    rows->setCurrentItem(rows->topLevelItem(0));
    whenModal([](QWidget *w) {
        auto *f = qobject_cast<TScriptVarForm *>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->TypeList->isEnabled()); // bound: the type follows the passport
        EXPECT_EQ(f->StationValue->text(), "не задан");
        EXPECT_EQ(f->CodeValue->text(), "нет");
        f->ValueField->setCurrentIndex(1); // "лог. 1"
        testing_support::grabToPng(f, "script_variable_form");
        f->OkButton->click();
    });
    form->VarsPanel->ChangeA();
    // ChangeA stores the test value picked in the form, and after ResetA it is the variable's
    // current value too: item 1 gives Discret true, a passport byte of 255 and the list text "лог.
    // 1". A logical one is therefore held as 255, not as 1.
    form->VarsPanel->ResetA();
    const TScriptVar &pump = form->Copy->State().Vars[0];
    EXPECT_TRUE(pump.TestValue.Discret);
    EXPECT_EQ(pump.Passp.Value.AsByte, 255);
    EXPECT_EQ(rows->topLevelItem(0)->text(1), "лог. 1");
    // a pointer written by a script shows its hexadecimal digits
    form->Copy->State().Vars[1].Value.Pointer = 0x1234ABCD;
    // The value was written straight into the state, past the panel, so the list has to be filled
    // again to show it. The row is looked up anew afterwards instead of being kept across the
    // refill.
    form->VarsPanel->Fill();
    EXPECT_EQ(rows->topLevelItem(1)->text(1), "1234ABCD");
}

// Follows one event through its life: checking creates and binds a script, the language is
// switched twice, then the event is unbound. The event constant serves both as the row in
// EventsList and as the index into Events, so the two orders must agree.
TEST_F(EditorTest, EventsScriptsAndLanguages) {
    TScriptConfig cfg;
    addScript(cfg, "Свободный", "begin\nend.");
    TTovScript *o = make(cfg);
    auto form = open(o);
    // checking OnTimer creates its script with the default Pascal text and binds it
    QTreeWidgetItem *timerRow = form->EventsList->topLevelItem(seOnTimer);
    // Setting the check state in code raises the same item signal as a user's click, so the form's
    // own handler does the creating and binding.
    timerRow->setCheckState(0, Qt::Checked);
    // A reference to the working copy, so the later checks see each change without fetching the
    // state again.
    TScriptState &c = form->Copy->State();
    // The free script keeps index 0 and the new one is appended at index 1, which also becomes the
    // active script and the second tab.
    ASSERT_EQ(c.Scripts.size(), 2u);
    EXPECT_EQ(c.Scripts[1].ScriptName, "OnTimer");
    EXPECT_EQ(c.Events[seOnTimer].ScriptName, "OnTimer");
    EXPECT_TRUE(c.Events[seOnTimer].Enabled);
    EXPECT_EQ(form->ActiveScript, 1);
    EXPECT_EQ(form->ScriptTabs->count(), 2);
    EXPECT_EQ(form->Editor->text(), "{Pascal script}\nbegin\n  With JVScript do begin\n\n  end;\nend.");
    // a default text follows the language; an own text stays
    form->ApplyLanguage("BasicScript");
    EXPECT_EQ(form->Editor->text(), "'Basic script");
    EXPECT_EQ(c.Scripts[1].Language, "BasicScript");
    form->Editor->setText("Dim x\nx = 1");
    form->ApplyLanguage("JScript");
    EXPECT_EQ(form->Editor->text(), "Dim x\nx = 1");
    // The edited script is the one OnTimer names, which is why the edit raises the flag; the
    // unbinding below clears it again although the text stays edited.
    EXPECT_TRUE(form->ScriptChanged);
    // unbinding through the events menu's action
    form->EventsList->setCurrentItem(timerRow);
    // The action works on the current row of the events list, hence the line before it. Unbinding
    // clears the check mark and sets ScriptIndex to -1, the value for no script.
    form->UnBindScriptA->trigger();
    EXPECT_FALSE(c.Events[seOnTimer].Enabled);
    EXPECT_EQ(c.Events[seOnTimer].ScriptIndex, -1);
    EXPECT_EQ(timerRow->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(form->ScriptChanged); // no event names a changed script now
}

TEST_F(EditorTest, CancelWarnsOnlyForScriptsThatAnEventNames) {
    TScriptConfig cfg;
    addScript(cfg, "Свободный", "begin\nend.");
    addScript(cfg, "Нажатие", "begin\nend.");
    bindEvent(cfg, seOnClick, "Нажатие");
    TTovScript *o = make(cfg);
    {
        // Each block has a form of its own, destroyed at the closing brace, so the second one
        // starts from the object's state again and not from the first one's edits.
        auto form = open(o);
        form->ScriptTabs->setCurrentIndex(0);
        form->Editor->setText("begin\n  // правка\nend.");
        // Shared and captured by value, so the flag lives as long as the handler that may still be
        // waiting after reject() has returned.
        auto asked = std::make_shared<bool>(false);
        whenModal([asked](QWidget *) { *asked = true; }, 300);
        form->reject();
        spin(350); // the watch for a box is over before the next window
        EXPECT_FALSE(*asked);
        EXPECT_FALSE(form->isVisible());
    }
    {
        auto form = open(o);
        // Script 1 is the one bound to OnClick, so the same edit that passed silently above now
        // has to bring up the question.
        form->ScriptTabs->setCurrentIndex(1);
        form->Editor->setText("begin\n  // правка\nend.");
        QString text;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            text = box->text();
            EXPECT_EQ(box->windowTitle(), "Выход");
            box->button(QMessageBox::No)->click();
        });
        form->reject();
        EXPECT_TRUE(text.startsWith("Один или несколько скриптов были изменены!")) << text.toStdString();
        EXPECT_TRUE(form->isVisible()); // anything but Yes keeps the window open
        EXPECT_FALSE(form->Applied);
    }
    EXPECT_EQ(o->State().Scripts[1].Lines, (QStringList{"begin", "end."})); // nothing applied
}

// Checks go through the object o and not through the form's copy, so they prove that OK carried
// the values across.
TEST_F(EditorTest, OkAppliesTheWorkingCopy) {
    TScriptConfig cfg;
    addScript(cfg, "OnClick", "begin\nend.");
    bindEvent(cfg, seOnClick, "OnClick");
    TTovScript *o = make(cfg);
    auto form = open(o);
    form->StyleRadio[0]->setChecked(true);
    form->CaptionMemo->setPlainText("Пуск");
    form->PeriodSpin->setValue(30);
    form->Editor->setText("begin\n  JVScript.Caption := 'нажато';\nend.");
    form->OkButton->click();
    EXPECT_TRUE(form->Applied);
    EXPECT_EQ(o->State().Caption, "Пуск");
    EXPECT_EQ(o->ButtonText(), "Пуск");
    EXPECT_EQ(o->State().ButtonStyle, sbsNormal);
    EXPECT_EQ(o->State().Period, 30);
    EXPECT_EQ(o->State().Scripts[0].Lines.join('\n'), "begin\n  JVScript.Caption := 'нажато';\nend.");
    o->SetWorkMode();
    QTest::mouseClick(o, Qt::LeftButton);
    // The script's effect is awaited, not read right after the click. The text "нажато" occurs
    // only in the newly typed script, so seeing it proves that the applied text is what ran.
    ASSERT_TRUE(waitFor([&] { return o->ButtonText() == "нажато"; }));
    testing_support::grabToPng(o, "script_button_clicked");
}

TEST_F(EditorTest, DebugRunPausesAtABreakpointAndResumes) {
    TScriptConfig cfg;
    cfg.Vars.push_back(makeVar("out", svtString));
    addScript(cfg, "OnClick",
              "var i, s: integer;\nbegin\n  s := 0;\n  for i := 1 to 3 do\n    s := s + i;\n"
              "  JVScript.WriteString('out', IntToStr(s));\nend.");
    bindEvent(cfg, seOnClick, "OnClick");
    TTovScript *o = make(cfg);
    auto form = open(o);
    form->resize(900, 700);
    form->Pages->setCurrentWidget(form->ScriptsPage);
    form->ToggleBreakpoint(5);
    int pauses = 0;
    bool checked = false;
    // DoRunA does not return until the script ends, so the work at a pause is done from timers
    // that fire while it waits. The function re-arms itself every 10 ms until the form is paused;
    // it captures locals by reference, which stay alive because DoRunA is still on the stack.
    std::function<void()> atPause = [&] {
        if (!form->Paused) {
            QTimer::singleShot(10, atPause);
            return;
        }
        ++pauses;
        EXPECT_TRUE(form->Running);
        EXPECT_EQ(form->DebugLine, 5);
        if (pauses == 1) {
            // the locals and a changed value
            QStringList names;
            for (int i = 0; i < form->LocalsList->topLevelItemCount(); ++i)
                names << form->LocalsList->topLevelItem(i)->text(0);
            // The order is that of the locals list, not of the declaration "i, s"; row 0 being s
            // matters for the value change below.
            EXPECT_EQ(names, (QStringList{"s", "i"}));
            testing_support::grabToPng(form.get(), "script_editor_paused");
            // CompileA during the paused run, answered No: the run goes on waiting
            whenModal([](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->text(), "Скрипт находится в процессе отладки! Остановить?");
                box->button(QMessageBox::No)->click();
            });
            form->DoCompileA();
            EXPECT_TRUE(form->Running);
            EXPECT_TRUE(form->Paused);
            form->LocalsList->setCurrentItem(form->LocalsList->topLevelItem(0));
            whenModal([](QWidget *w) {
                auto *in = qobject_cast<QInputDialog *>(w);
                ASSERT_NE(in, nullptr);
                EXPECT_EQ(in->labelText(), "s = ");
                // Still 0, because a pause comes before its line is executed.
                EXPECT_EQ(in->textValue(), "0");
                in->setTextValue("100");
                in->accept();
            });
            form->ChangeValue();
            EXPECT_EQ(form->LocalsList->topLevelItem(0)->text(1), "100");
            form->DoStepOverA(); // on to the next line, which pauses again
            // The step only resumes the run, so a new timer is needed to catch the second pause.
            QTimer::singleShot(10, atPause);
            return;
        }
        checked = true;
        // Toggling again removes the breakpoint; otherwise the third pass of the loop would stop
        // once more with nobody to resume it.
        form->ToggleBreakpoint(5);
        form->DoRunA(); // on to the end
    };
    QTimer::singleShot(10, atPause);
    // The timer has to be armed before this call, since nothing after it runs until the script has
    // finished.
    form->DoRunA();
    EXPECT_TRUE(checked);
    EXPECT_GE(pauses, 2);
    EXPECT_FALSE(form->Running);
    EXPECT_EQ(stringVar(form->Copy.get(), "out"), "106");
    EXPECT_TRUE(QRegularExpression("^Выполнено за \\d+ мс$").match(form->MessageMemo->toPlainText()).hasMatch())
        << form->MessageMemo->toPlainText().toStdString();
    // a step run, stepped to its end, ends with "Выполнено!"
    int steps = 0;
    // Steps each time the run is paused and re-arms itself until the count reaches 100, which
    // bounds the polling.
    std::function<void()> stepper = [&] {
        if (form->Running && form->Paused) {
            ++steps;
            form->DoStepOverA();
        }
        if (steps < 100)
            QTimer::singleShot(5, stepper);
    };
    QTimer::singleShot(5, stepper);
    form->DoStepOverA();
    // A timer may still be pending when the run has ended. Raising the count to the limit keeps
    // its next call from arming another one.
    steps = 100;
    EXPECT_FALSE(form->Running);
    EXPECT_GE(steps, 100);
    EXPECT_EQ(form->MessageMemo->toPlainText(), "Выполнено!");
}

TEST_F(EditorTest, EachLanguageHighlightedAndTheThemeSamplesCompile) {
    const TScriptThemes &themes = ScriptsPackage().Themes;
    TTovScript probe(nullptr);
    for (int i = 0; i < kThemeCount; ++i) {
        // Prepare comes first on each pass, so that the interpreter reached through State() on the
        // next line is the one for this language. The single probe object is reused for all of the
        // themes.
        TTovScript::Prepare(probe.SharedState(), ThemeLanguage(i));
        probe.State().Interpreter->setLines(themes[static_cast<size_t>(i)].SampleText);
        EXPECT_TRUE(probe.State().Interpreter->compile())
            << ThemeLanguage(i).toStdString() << ": " << probe.State().Interpreter->compileError().message.toStdString()
            << " " << probe.State().Interpreter->compileError().position.toStdString();
    }
    TScriptConfig cfg;
    // Scripts are added in theme order, so tab i, theme i and language i stay in step in the loop
    // below.
    for (int i = 0; i < kThemeCount; ++i)
        addScript(cfg, ThemeLanguage(i), themes[static_cast<size_t>(i)].SampleText.join('\n'), ThemeLanguage(i));
    TTovScript *o = make(cfg);
    auto form = open(o);
    form->resize(900, 700);
    testing_support::grabToPng(form.get(), "script_editor_page_view");
    form->Pages->setCurrentWidget(form->ScriptsPage);
    for (int i = 0; i < kThemeCount; ++i) {
        form->ScriptTabs->setCurrentIndex(i);
        EXPECT_EQ(form->LanguageList->currentText(), ThemeLanguage(i));
        auto *lexer = dynamic_cast<platform::script::ui::ScriptLexer *>(form->Editor->lexer());
        ASSERT_NE(lexer, nullptr);
        // Holds only while the lexer's Language values keep the same order as the themes.
        EXPECT_EQ(static_cast<int>(lexer->scriptLanguage()), i);
        testing_support::grabToPng(form.get(), "script_editor_" + ThemeLanguage(i).replace("+", "p").toStdString());
    }
}

// Theme nodes are matched by position, not by their ScriptLanguage attribute: the first node says
// "JScript" yet fills slot 0. Reading lays the file over themes that are already filled, so
// whatever a node leaves out keeps its former value.
TEST_F(EditorTest, ThemesNodeFixturesAndTheThemeWindow) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<ScriptThemes><Themes>
      <Theme ScriptLanguage="JScript"><SampleText><Line>первая</Line></SampleText>
        <Font><Name>Liberation Mono</Name><Size>14</Size><Color>255</Color><Style>1</Style></Font>
        <Fields><Field><FieldName>Char</FieldName><BackColor>16777215</BackColor><ForeColor>0</ForeColor><FontStyle>1</FontStyle></Field></Fields>
      </Theme>
      <Theme ScriptLanguage="BasicScript"><Fields><Field><FieldName>Comment</FieldName><BackColor>x</BackColor></Field></Fields></Theme>
      <Theme/><Theme/>
      <Theme ScriptLanguage="Лишняя"><Font><Name>Ignored</Name></Font></Theme>
    </Themes></ScriptThemes>)"));
    TScriptThemes themes;
    BuildDefaultThemes(themes);
    // The copy must be taken between building and reading; it is the yardstick for the values the
    // file does not mention.
    TScriptThemes builtIn = themes;
    ReadThemesXML(themes, doc.child("ScriptThemes"));
    EXPECT_EQ(themes[0].ScriptLanguage, "JScript");
    EXPECT_EQ(themes[0].SampleText, QStringList{"первая"});
    EXPECT_EQ(themes[0].Font.Name, "Liberation Mono"); // no Charset: what was read before it stays
    EXPECT_EQ(themes[0].Font.Size, 14);
    EXPECT_EQ(themes[0].Font.Charset, builtIn[0].Font.Charset);
    EXPECT_EQ(themes[0].Fields[0].BackColor, 0xFFFFFF);
    EXPECT_EQ(themes[0].Fields[1].ForeColor, builtIn[0].Fields[1].ForeColor); // missing fields keep theirs
    EXPECT_EQ(themes[1].Fields[0].BackColor, builtIn[1].Fields[0].BackColor); // unreadable: the theme ends
    EXPECT_EQ(themes[3].Font.Name, builtIn[3].Font.Name);                     // the fifth theme is ignored
    // writing gives the layout back whole
    pugi::xml_document out;
    SaveThemesXML(themes, out.append_child("ScriptThemes"));
    TScriptThemes again;
    BuildDefaultThemes(again);
    ReadThemesXML(again, out.child("ScriptThemes"));
    EXPECT_EQ(again[0].Font.Name, "Liberation Mono");
    EXPECT_EQ(again[2].SampleText, themes[2].SampleText);

    // the window: the first theme serves the Pascal tab whatever its attribute says
    TThemeForm form(themes, 0);
    form.show();
    EXPECT_EQ(form.Sample->text(), "первая");
    auto *lexer = dynamic_cast<platform::script::ui::ScriptLexer *>(form.Sample->lexer());
    ASSERT_NE(lexer, nullptr);
    EXPECT_EQ(lexer->scriptLanguage(), platform::script::ui::ScriptLexer::Language::Pascal);
    // the preset "Ocean" on the Basic theme changes its seven fields and nothing else
    form.Tabs->setCurrentIndex(1);
    // A full copy, while basic below refers into the live form, so the two can be compared after
    // the click.
    TScriptThemes before = form.Themes;
    QListWidget *presets = form.PresetList;
    // Item views take mouse input on their viewport, and visualItemRect gives coordinates in that
    // same viewport, so the click has to be sent there and not to the list itself.
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, {}, presets->visualItemRect(presets->item(3)).center());
    const TScriptTheme &basic = form.Themes[1];
    ASSERT_EQ(basic.Fields.size(), 7u);
    EXPECT_EQ(basic.Fields[0].FieldName, "Comment");
    // Colours keep blue in the high byte and red in the low one: aqua has no red and full green
    // and blue, giving 0xFFFF00, and plain red further down is 0x0000FF.
    EXPECT_EQ(basic.Fields[0].BackColor, 0xFFFF00); // aqua
    EXPECT_EQ(basic.Fields[0].ForeColor, 0x808000); // teal
    EXPECT_EQ(basic.Fields[0].FontStyle, 2);
    int changed = 0;
    // A field counts as changed when either of its two colours differs, so 7 means the preset
    // touched each field of the theme.
    for (size_t i = 0; i < 7; ++i)
        if (basic.Fields[i].BackColor != before[1].Fields[i].BackColor ||
            basic.Fields[i].ForeColor != before[1].Fields[i].ForeColor)
            ++changed;
    EXPECT_EQ(changed, 7);
    for (int t : {0, 2, 3})
        for (size_t i = 0; i < form.Themes[static_cast<size_t>(t)].Fields.size(); ++i)
            EXPECT_EQ(form.Themes[static_cast<size_t>(t)].Fields[i].ForeColor, before[static_cast<size_t>(t)].Fields[i].ForeColor);
    EXPECT_EQ(basic.SampleText, before[1].SampleText);
    // a right click on the white panel: the background, marked "BG"
    form.Elements->setCurrentRow(2);
    TColorPanel *white = form.Panels[15];
    // The mouse button picks the target: right sets the background and left the foreground of the
    // element selected in the list, here row 2, which is also Fields[2].
    QTest::mouseClick(white, Qt::RightButton);
    EXPECT_EQ(form.Themes[1].Fields[2].BackColor, 0xFFFFFF);
    EXPECT_EQ(white->Mark(), "BG");
    QTest::mouseClick(form.Panels[9], Qt::LeftButton); // red: the foreground
    EXPECT_EQ(form.Themes[1].Fields[2].ForeColor, 0x0000FF);
    EXPECT_EQ(form.Panels[9]->Mark(), "FG");
    form.Bold->setChecked(true);
    // Bold is the lowest bit of FontStyle; masking it leaves the other style bits out of the
    // check.
    EXPECT_EQ(form.Themes[1].Fields[2].FontStyle & 1, 1);
    testing_support::grabToPng(&form, "script_theme_window");
    form.CancelButton->click();
}
