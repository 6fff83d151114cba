// The template script editor, driven headless: colours sampled from its pixels, the error line
// from the host's diagnostics, typed tabs, the gutter, lines and caret; screenshots looked at.
#include "Platform/Report/ScriptEdit.h"
#include "Platform/Report/ScriptSkeleton.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/TemplateScript.h"
#include "Platform/Script/Ui/ScriptLexers.h"
#include "Screenshot.h"
#include "UiSupport.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// The token table in ColoursTheTextClasses addresses these lines by zero-based line and column, so
// changing a character here shifts its positions. In the third line, for example, the string
// starts at column 14 and the number at 24.
const QStringList kFixture = {
    "' comment line",
    "sub Paint(ByVal W)",
    "  total = Len(\"text\") + 12",
    "end sub",
};

// An editor of fixed size that is really shown, because positions and pixels can be read only once
// it is laid out. The constructor uses EXPECT since gtest's ASSERT macros cannot be used in
// constructors.
struct Shown {
    ScriptEdit edit;
    Shown() {
        edit.resize(520, 260);
        edit.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }
    // Grabs the viewport rather than the whole widget, so that Scintilla's text coordinates can be
    // used directly as image coordinates. This holds at a device pixel ratio of 1.
    QImage image() { return edit.viewport()->grab().toImage(); }

    // The pixels of the text from (line, column) on, length characters long (ASCII lines).
    QRect textRect(int line, int column, int length) {
        const long from = edit.positionFromLineIndex(line, column);
        const long to = edit.positionFromLineIndex(line, column + length);
        // The message ignores its first parameter; the position goes in the second.
        const int x0 = static_cast<int>(edit.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, from));
        const int x1 = static_cast<int>(edit.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, to));
        const int y = static_cast<int>(edit.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, from));
        const int h = static_cast<int>(edit.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        return QRect(x0, y, x1 - x0, h);
    }

    // The ink of a text: the pixel that stands out most from the background.
    QColor ink(const QRect &r, const QColor &background) {
        // Grabbed once for the whole scan, as each call renders the viewport again.
        QImage img = image();
        QColor best = background;
        // Starts below any real distance, so the first pixel is always taken. An empty rectangle
        // returns the background colour.
        int bestDistance = -1;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                const int d = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                              std::abs(c.blue() - background.blue());
                if (d > bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
        return best;
    }
};

// Sum of the channel differences, from 0 for equal colours to 765 between black and white; alpha
// is ignored. ink() ranks pixels by the same measure.
int distance(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Whether an anti-aliased ink pixel is the colour blended over the background: every channel
// moved the same share of the way from the background to the colour.
bool blendOf(const QColor &ink, const QColor &background, const QColor &colour) {
    const int i[3] = {ink.red(), ink.green(), ink.blue()};
    const int b[3] = {background.red(), background.green(), background.blue()};
    const int c[3] = {colour.red(), colour.green(), colour.blue()};
    // Start values outside the normal range of shares, so the first measured channel replaces
    // both. For the shares to mean anything, colour must differ from background by at least 40 in
    // some channel.
    double lo = 2, hi = -1;
    for (int k = 0; k < 3; ++k) {
        // With colour and background this close, the division below would magnify small rounding
        // errors. Such a channel only has to stay near the background.
        if (std::abs(b[k] - c[k]) < 40) {
            if (std::abs(i[k] - b[k]) > 40)
                return false;
            continue;
        }
        // On white with colour (128, 0, 0), ink (191, 128, 128) gives shares of 0.504, 0.498 and
        // 0.498 and passes. Ink (128, 128, 128) gives 1.0 against 0.498, a spread over 0.25, and
        // fails.
        const double share = double(b[k] - i[k]) / (b[k] - c[k]);
        lo = std::min(lo, share);
        hi = std::max(hi, share);
    }
    // The ink must have gone more than 0.4 of the way, so that faint edge pixels do not count as a
    // match.
    return lo > 0.4 && hi - lo < 0.25;
}

} // namespace

TEST(ScriptEdit, ColoursTheTextClasses) {
    Shown s;
    s.edit.setLines(kFixture);
    QApplication::processEvents();
    const QColor paper = s.edit.paper();
    struct Token {
        const char *what;
        int line, column, length;
        QColor colour;
    } tokens[] = {
        {"comment", 0, 2, 7, ScriptEdit::commentColor()},
        {"keyword", 1, 0, 3, ScriptEdit::keywordColor()},
        {"identifier", 2, 2, 5, ScriptEdit::identifierColor()},
        {"operator", 2, 8, 1, ScriptEdit::operatorColor()},
        {"built-in", 2, 10, 3, ScriptEdit::numberColor()},
        {"string", 2, 14, 6, ScriptEdit::stringColor()},
        {"number", 2, 24, 2, ScriptEdit::numberColor()},
    };
    // EXPECT rather than ASSERT, so one wrong colour does not hide the results for the remaining
    // tokens.
    for (const Token &t : tokens) {
        const QColor ink = s.ink(s.textRect(t.line, t.column, t.length), paper);
        EXPECT_TRUE(blendOf(ink, paper, t.colour)) << t.what << ": " << ink.name().toStdString() << " instead of "
                                               << t.colour.name().toStdString();
    }
    // Keywords bold, comments italic, all in one fixed-pitch face of 10 points.
    auto *lexer = s.edit.scriptLexer();
    using L = platform::script::ui::ScriptLexer;
    // Weight and slant are read from the lexer's fonts, as a single sampled pixel says nothing
    // about them.
    EXPECT_TRUE(lexer->font(L::Key).bold());
    EXPECT_TRUE(lexer->font(L::Comment).italic());
    EXPECT_FALSE(lexer->font(L::Identifier).bold());
    EXPECT_EQ(lexer->font(L::Identifier).pointSize(), 10);
    EXPECT_EQ(lexer->font(L::Identifier).family(), "Courier New");
    EXPECT_FALSE(testing_support::grabToPng(&s.edit, "ReportScriptEdit").empty());
}

TEST(ScriptEdit, ErrorLineFromTheHostsDiagnostics) {
    Shown s;
    s.edit.setGutterVisible(true);
    s.edit.setLines({"sub P()", "  x = 1", "  MsgBox \"hello\"", "end sub"});
    TemplateScript host;
    std::vector<ScriptDiagnostic> d;
    // The script has to fail here: the MsgBox call at line index 2 is what the host rejects.
    // Joining the editor's own lines keeps the diagnostic's line numbers in step with the editor.
    ASSERT_FALSE(host.compile("VBScript", s.edit.lines().join('\n'), d).ok);
    // Must be fatal, since the optional is dereferenced below.
    ASSERT_TRUE(host.lastError().has_value());
    s.edit.showDiagnostic(*host.lastError());
    EXPECT_EQ(s.edit.errorLine(), 2);
    EXPECT_EQ(s.edit.caretLine(), 2);
    // The diagnostic counts columns from 1, the editor from 0.
    EXPECT_EQ(s.edit.caretColumn(), host.lastError()->column - 1);
    QApplication::processEvents();

    // The line is maroon behind white text; the line above keeps the paper.
    const QRect line = s.textRect(2, 2, 6);
    QImage img = s.image();
    EXPECT_LT(distance(img.pixelColor(line.right() + 40, line.center().y()), ScriptEdit::errorLineBackground()), 30);
    // Measured against the error background, not the paper, because that is the colour the glyph
    // edges blend with.
    EXPECT_TRUE(blendOf(s.ink(line, ScriptEdit::errorLineBackground()), ScriptEdit::errorLineBackground(),
                        ScriptEdit::errorLineText()));
    const QRect above = s.textRect(1, 2, 1);
    EXPECT_LT(distance(img.pixelColor(above.right() + 40, above.center().y()), s.edit.paper()), 30);
    EXPECT_FALSE(testing_support::grabToPng(&s.edit, "ReportScriptEditErrorLine").empty());

    // Editing the text makes the mark stale.
    QTest::keyClick(s.edit.viewport(), Qt::Key_End);
    // Appends only a comment mark, yet that is enough to drop the error line; -1 means no line is
    // marked.
    QTest::keyClicks(s.edit.viewport(), " '");
    EXPECT_EQ(s.edit.errorLine(), -1);
}

TEST(ScriptEdit, TypingLinesCaretTabsAndGutter) {
    Template t;
    t.addWorksheet().setTitle("Лист1");
    t.addWorksheet().setTitle("Лист2");
    ScriptSkeleton sk = scriptWindowText(t);
    Shown s;
    s.edit.setLines(sk.lines);
    s.edit.setCaret(sk.caretLine, 0);
    s.edit.setFocus();
    // The skeleton's caret line is an empty procedure body, so Tab at column 0 produces the four
    // leading spaces expected below.
    QTest::keyClick(s.edit.viewport(), Qt::Key_Tab);
    QTest::keyClicks(s.edit.viewport(), "WorkbookWorksheet.Cells(0, 0).Value = 1");
    QStringList lines = s.edit.lines();
    // Fatal because lines[1] and lines[4] are indexed next. The typed text must land in the first
    // body and leave the second one empty.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], "    WorkbookWorksheet.Cells(0, 0).Value = 1"); // the tab became spaces
    EXPECT_FALSE(s.edit.text().contains('\t'));
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(s.edit.caretLine(), 1);

    // The typed script compiles, and OK binds both worksheets.
    acceptScriptWindowText(t, lines);
    TemplateScript host;
    std::vector<ScriptDiagnostic> d;
    EXPECT_TRUE(host.compile("VBScript", t.scriptText(), d).ok);
    EXPECT_TRUE(host.hasProcedure(t.worksheet(0).afterGenerate()));

    // Hidden by default. Visibility shows up as the width of margin 0, checked in both directions
    // so that hiding brings it back to zero.
    EXPECT_FALSE(s.edit.gutterVisible());
    EXPECT_EQ(s.edit.marginWidth(0), 0);
    s.edit.setGutterVisible(true);
    EXPECT_GT(s.edit.marginWidth(0), 0);
    s.edit.setGutterVisible(false);
    EXPECT_EQ(s.edit.marginWidth(0), 0);
}
