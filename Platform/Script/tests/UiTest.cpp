// The widget class library (forms, events, modal runs, timers, dialogs) and the editor lexers,
// driven offscreen through the widgets as a person would.
#include "Platform/Script/Ui/ClassLibrary.h"
#include "Platform/Script/Ui/ScriptLexers.h"
#include "ScriptHost.h"
#include "Screenshot.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace script_test;
using namespace platform::script;

namespace {

// Builds the library on the first call and shares it among the fixtures after that.
std::shared_ptr<const Library> hmiLibrary() {
    static std::shared_ptr<const Library> lib = ui::makeHmiLibrary();
    return lib;
}

// An interpreter with the widget classes, the test host and the script's source, but not yet
// compiled. Tests compile and execute on their own, which leaves them room to set limits or start
// timers in between.
struct UiFixture {
    // Declared before interp so that it is destroyed after it: the host's dispatcher keeps a
    // reference to this recorder.
    Recorder rec;
    Interpreter interp{hmiLibrary()};
    UiFixture(const QString &lang, const QString &src) {
        addTestHost(interp, rec);
        // Lets scripts name the running application, as the owner of a form or to call
        // ProcessMessages.
        interp.addObject("Application", qApp, "TApplication");
        interp.setLanguage(lang);
        interp.setSource(src);
    }
    // Closes what the script created, then delivers the pending deferred deletions at once, as no
    // event loop is running that would do it. A form left visible could otherwise be found by
    // title in a later test.
    ~UiFixture() {
        interp.engine().closeCreatedObjects();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Looks at visible top-level windows only and gives null if none matches, so tests also use it to
// check that a form has gone or is not shown yet.
QWidget *windowTitled(const QString &title) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

// Searches the children at every depth and gives null if no caption matches.
QPushButton *buttonOn(QWidget *w, const QString &caption) {
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// The same small program in one language: a form "Test" with a button "Press" whose handler prints
// the caption of its sender. The languages differ in how they name the handler, from @ButtonClick
// to the string "ButtonClick".
struct EventCase {
    const char *language;
    const char *source;
};

const EventCase kEventCases[] = {
    {"PascalScript", R"(
var f: TForm; b: TButton;
procedure ButtonClick(Sender: TObject);
begin
  Out.Print('clicked ' + TButton(Sender).Caption);
end;
begin
  f := TForm.Create(Application);
  f.Caption := 'Test';
  b := TButton.Create(f);
  b.Caption := 'Press';
  b.OnClick := @ButtonClick;
  f.Show;
end.)"},
    {"BasicScript", R"(
Dim f, b
Sub ButtonClick(Sender)
  Out.Print "clicked " & Sender.Caption
End Sub
Set f = New TForm(Application)
f.Caption = "Test"
Set b = New TButton(f)
b.Caption = "Press"
b.OnClick = "ButtonClick"
f.Show
)"},
    {"JScript", R"(
function ButtonClick(Sender) { Out.Print("clicked " + Sender.Caption); }
var f = new TForm(Application);
f.Caption = "Test";
var b = new TButton(f);
b.Caption = "Press";
b.OnClick = ButtonClick;
f.Show();
)"},
    {"C++Script", R"(
TForm f;
TButton b;
void ButtonClick(TObject Sender) { Out.Print("clicked " + TButton(Sender).Caption); }
{
  f = new TForm(Application);
  f.Caption = "Test";
  b = new TButton(f);
  b.Caption = "Press";
  b.OnClick = &ButtonClick;
  f.Show();
}
)"},
};

class CreatedButton : public ::testing::TestWithParam<EventCase> {};

// The run is already over when the button is clicked, so this checks that the handler can still be
// called afterwards and that the form has stayed open.
TEST_P(CreatedButton, ClickRunsTheEventProcedure) {
    UiFixture f(GetParam().language, QString::fromUtf8(GetParam().source));
    ASSERT_TRUE(f.interp.compile()) << f.interp.compileError().message.toStdString() << " "
                                    << f.interp.compileError().position.toStdString();
    ASSERT_TRUE(f.interp.execute()) << f.interp.runError().message.toStdString();
    QWidget *form = windowTitled("Test");
    ASSERT_NE(form, nullptr);
    QPushButton *button = buttonOn(form, "Press");
    ASSERT_NE(button, nullptr);
    // The click is delivered before this call returns, so the recorder can be read on the next
    // line without waiting.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.rec.lines.join('|'), "clicked Press");
    // the form outlives the run and goes with the script's objects
    f.interp.engine().closeCreatedObjects();
    // Carries out deferred deletions now, so the next check sees the final state. The fixture's
    // destructor repeats both steps, so closing has to bear a second call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windowTitled("Test"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, CreatedButton, ::testing::ValuesIn(kEventCases),
                         [](const ::testing::TestParamInfo<EventCase> &i) {
                             // Test names may hold only letters, digits and underscores, so
                             // "C++Script" cannot be used as it is; it is the one language here
                             // that begins with C.
                             return std::string(i.param.language[0] == 'C' ? "Cpp" : i.param.language);
                         });

// Shows the form modally twice. First the handler prints and sets ModalResult to mrOk, so
// ShowModal gives 1; then the handler is removed and the button's own mrCancel closes the form
// with 2.
TEST(Forms, AHandlerDuringShowModalIsPartOfTheRun) {
    UiFixture f("PascalScript", R"(
var f: TForm; b: TButton; r: integer;
procedure Click(Sender: TObject);
begin
  Out.Print('in modal');
  f.ModalResult := mrOk;
end;
begin
  f := TForm.Create(Application);
  f.Caption := 'Modal';
  b := TButton.Create(f);
  b.Caption := 'OK';
  b.OnClick := @Click;
  r := f.ShowModal;
  Out.Print(r);
  b.ModalResult := mrCancel;
  b.OnClick := nil;
  Out.Print(f.ShowModal);
end.)");
    ASSERT_TRUE(f.interp.compile()) << f.interp.compileError().message.toStdString();
    int clicks = 0;
    // Execute blocks inside ShowModal, so the clicks have to come from timers that fire in the
    // modal event loop. The function re-arms itself through a reference to its own variable, which
    // stays valid because execute returns only after the second click has closed the form.
    std::function<void()> press = [&] {
        QWidget *w = windowTitled("Modal");
        // The form may not be on screen yet, so look again in 10 ms.
        if (!w) {
            QTimer::singleShot(10, press);
            return;
        }
        ++clicks;
        QTest::mouseClick(buttonOn(w, "OK"), Qt::LeftButton);
        // Armed once more after the first click, to reach the second ShowModal; after two clicks
        // the chain ends.
        if (clicks < 2)
            QTimer::singleShot(10, press);
    };
    QTimer::singleShot(10, press);
    ASSERT_TRUE(f.interp.execute()) << f.interp.runError().message.toStdString();
    EXPECT_EQ(f.rec.lines.join('|'), "in modal|1|2");
}

TEST(Forms, TerminateWhileTheScriptWaitsInShowModal) {
    UiFixture f("PascalScript", R"(
var f: TForm;
begin
  f := TForm.Create(nil);
  f.Caption := 'Waiting';
  f.ShowModal;
  Out.Print('never');
end.)");
    ASSERT_TRUE(f.interp.compile());
    // Fires while execute waits in the modal loop, the only place from which this thread can reach
    // the interpreter during the run.
    QTimer::singleShot(30, [&] { f.interp.terminate(); });
    EXPECT_FALSE(f.interp.execute());
    // The flag tells a requested stop from an ordinary script error; both make execute return
    // false.
    EXPECT_TRUE(f.interp.runError().terminated);
    EXPECT_TRUE(f.rec.lines.isEmpty());
    // The window must be gone as soon as execute returns, before the fixture closes the script's
    // objects.
    EXPECT_EQ(windowTitled("Waiting"), nullptr);
}

// A day has 86400000 ms, so the script pumps events for 60 ms while its timer is due every 1 ms.
// No tick may be printed in that time, and none may be saved up for later.
TEST(Forms, TimerEventsAreDroppedWhileARunExecutes) {
    UiFixture f("PascalScript", R"(
var t: TTimer; stop: TDateTime;
procedure Tick(Sender: TObject);
begin
  Out.Print('tick');
  t.Enabled := false;
end;
begin
  t := TTimer.Create(nil);
  t.Interval := 1;
  t.OnTimer := @Tick;
  stop := Now + 60 / 86400000;
  while Now < stop do Application.ProcessMessages;
  Out.Print('run over');
end.)");
    ASSERT_TRUE(f.interp.compile()) << f.interp.compileError().message.toStdString();
    ASSERT_TRUE(f.interp.execute()) << f.interp.runError().message.toStdString();
    EXPECT_EQ(f.rec.lines.join('|'), "run over");
    QElapsedTimer clock;
    clock.start();
    // The timer is still enabled after the run, so the next tick gets through; it switches the
    // timer off, which leaves exactly one "tick". The loop ends with the second line, and the 5 s
    // are only a bound for a timer that never fires.
    while (f.rec.lines.size() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(f.rec.lines.join('|'), "run over|tick");
}

// Both scripts loop for 150 ms under a limit of 50 ms. The one that spends its time in
// ProcessMessages must finish, and the one that only assigns a variable must be stopped by the
// limit.
TEST(Forms, TimeLimitCountsOnlyWithoutTheEventLoop) {
    const char *busy = "var stop: TDateTime;\nbegin\n  stop := Now + 150 / 86400000;\n  while Now < stop do\n    %1;\nend.";
    Limits l;
    l.maxMilliseconds = 50;
    {
        UiFixture f("PascalScript", QString::fromLatin1(busy).arg("Application.ProcessMessages"));
        f.interp.setLimits(l);
        ASSERT_TRUE(f.interp.compile());
        EXPECT_TRUE(f.interp.execute()) << f.interp.runError().message.toStdString();
    }
    {
        UiFixture f("PascalScript", QString::fromLatin1(busy).arg("stop := stop"));
        f.interp.setLimits(l);
        ASSERT_TRUE(f.interp.compile());
        EXPECT_FALSE(f.interp.execute());
        // Makes sure that the limit ended the run, and not some other error.
        EXPECT_TRUE(f.interp.runError().limit);
    }
}

// Two dialogs follow each other in one run: No in the message box gives 7, and Escape in the input
// box gives back the default text.
TEST(Dialogs, MessageDlgAnswersThePressedButton) {
    UiFixture f("PascalScript", R"(
begin
  Out.Print(MessageDlg('Продолжить?', mtConfirmation, [mbYes, mbNo], 0));
  Out.Print(InputBox('Ввод', 'Значение:', 'по умолчанию'));
end.)");
    ASSERT_TRUE(f.interp.compile()) << f.interp.compileError().message.toStdString();
    int step = 0;
    // Called from a timer inside the dialog's own event loop, since execute does not return while
    // a dialog is open. The type of the active modal widget decides the answer, and step ends the
    // chain after two dialogs.
    std::function<void()> answer = [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            QTimer::singleShot(10, answer);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            EXPECT_EQ(box->windowTitle(), "Подтверждение");
            box->button(QMessageBox::No)->click();
        } else {
            QTest::keyClick(w, Qt::Key_Escape); // InputBox cancelled: the default
        }
        if (++step < 2)
            QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(10, answer);
    ASSERT_TRUE(f.interp.execute()) << f.interp.runError().message.toStdString();
    EXPECT_EQ(f.rec.lines.join('|'), "7|по умолчанию");
}

// Draws on a form's canvas and sets a label's font, then reads both back: the font through the
// script's own output, the drawing through pixels of the form.
TEST(Canvas, FormsDrawAndFontsApply) {
    UiFixture f("PascalScript", R"(
var f: TForm; l: TLabel;
begin
  f := TForm.Create(nil);
  f.Caption := 'Canvas';
  f.Width := 200; f.Height := 120;
  f.Color := clWhite;
  f.Show;
  f.Canvas.Brush.Color := clRed;
  f.Canvas.Pen.Color := clBlue;
  f.Canvas.Rectangle(10, 10, 60, 40);
  l := TLabel.Create(f);
  l.Left := 80; l.Top := 10;
  l.Font.Style := [fsBold];
  l.Font.Size := 14;
  l.Caption := 'Жирный';
  Out.Print(fsBold in l.Font.Style);
  Out.Print(l.Font.Size);
end.)");
    ASSERT_TRUE(f.interp.compile()) << f.interp.compileError().message.toStdString();
    ASSERT_TRUE(f.interp.execute()) << f.interp.runError().message.toStdString();
    EXPECT_EQ(f.rec.lines.join('|'), "True|14");
    QWidget *w = windowTitled("Canvas");
    ASSERT_NE(w, nullptr);
    // Grabbing paints the form afresh after the run has ended, so the rectangle must have been
    // kept and not just drawn once.
    QImage img = w->grab().toImage();
    // The rectangle spans 10 to 60 across and 10 to 40 down: (30, 25) lies inside and has the
    // brush colour, (10, 25) on the left edge has the pen colour. The points count image pixels
    // and match form coordinates at a device pixel ratio of 1.
    EXPECT_EQ(QColor(img.pixel(30, 25)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(10, 25)), QColor(Qt::blue));
    testing_support::grabToPng(w, "script_canvas_form");
}

// ----- lexers

int styleAt(QsciScintilla &ed, int pos) { return static_cast<int>(ed.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, pos)); }

// Colours a short text in each language and checks the style of chosen tokens, among them comments
// that run over a line end, where the state must carry into the next line.
TEST(Lexers, TokenClassesByLanguage) {
    using S = ui::ScriptLexer;
    struct Probe {
        const char *language;
        const char *text;
        // A mark is found at its first occurrence, so it carries enough context to be unique: "2;"
        // in the Pascal text means the lone 2, and "x :=" the variable.
        std::vector<std::pair<const char *, int>> marks; // a substring and the style of its first character
    };
    const Probe probes[] = {
        {"PascalScript", "{c}\nbegin x := $FF + #13 + 1.5 + 2; s := 'a'; end. (* multi\nline *) y",
         {{"{c}", S::Comment}, {"begin", S::Key}, {"x :=", S::Identifier}, {"$FF", S::Hex}, {"#13", S::Char},
          {"1.5", S::Float}, {"2;", S::Number}, {"'a'", S::String}, {":=", S::Symbol}, {"line *)", S::Comment},
          {" y", S::Space}}},
        {"BasicScript", "' note\nDim a : a = \"s\" & 12 Rem tail",
         {{"' note", S::Comment}, {"Dim", S::Key}, {"a :", S::Identifier}, {"\"s\"", S::String}, {"12", S::Number},
          {"Rem", S::Comment}, {"&", S::Symbol}}},
        {"JScript", "// c\nvar f = new Array(); f.onClick = 5; /* a\nb */ x",
         {{"// c", S::Comment}, {"var", S::Key}, {"Array", S::NonReservedKey}, {"onClick", S::Event},
          {"5;", S::Number}, {"b */", S::Comment}}},
        {"C++Script", "#include x\nint a = 0x1F + 017 + 2.5 + 'c' + \"s\" @",
         {{"#include", S::Invalid}, {"int", S::Key}, {"0x1F", S::Hex}, {"017", S::Octal}, {"2.5", S::Float},
          {"'c'", S::Char}, {"\"s\"", S::String}, {"@", S::Invalid}}},
    };
    for (const Probe &p : probes) {
        QsciScintilla ed;
        ui::ScriptLexer *lexer = ui::ScriptLexer::forLanguage(p.language, &ed);
        ASSERT_NE(lexer, nullptr);
        ed.setLexer(lexer);
        QString text = QString::fromUtf8(p.text);
        ed.setText(text);
        // Styles the whole text, 0 to the end, right away; the editor is never shown, so no
        // painting would trigger it.
        ed.SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
        for (const auto &[mark, style] : p.marks) {
            // Scintilla positions count bytes, not characters, so the search runs over the UTF-8
            // form of the text.
            int at = static_cast<int>(text.toUtf8().indexOf(QByteArray(mark)));
            ASSERT_GE(at, 0) << mark;
            EXPECT_EQ(styleAt(ed, at), style) << p.language << ": " << mark;
        }
        // Names and styles must map both ways: the style found for a name has to be described by
        // that same name.
        for (const QString &name : lexer->attributeNames())
            EXPECT_EQ(lexer->description(lexer->styleOf(name)), name);
    }
    // Compares the full list and its alphabetical order, so a token class added for this language
    // has to be entered here at its sorted place.
    EXPECT_EQ(ui::ScriptLexer::attributeNamesOf(S::Language::Basic).join(','),
              "Comment,Identifier,Key,Number,Space,String,Symbol");
}

} // namespace
