/*
 * Configures a Scintilla editor for template scripts and keeps at most one line marked as the
 * error line. The constructor sets up lexer, colours and margins, and links text changes to the
 * removal of the mark. setErrorLine() alone moves the mark; showDiagnostic(), setLines() and the
 * textChanged handler reach it directly or through clearErrorLine(). It relies on m_errorLine to
 * find the marker set before.
 */
#include "ScriptEdit.h"

#include "Platform/Report/ScriptObjects.h"
#include "Platform/Script/Ui/ScriptLexers.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>

namespace platform::report {

namespace {

using Lexer = platform::script::ui::ScriptLexer;

constexpr int kErrorMarker = 1;
constexpr int kErrorIndicator = 9;
constexpr int kTabWidth = 4;

QFont editorFont() {
    QFont f(QStringLiteral("Courier New"), 10);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

} // namespace

ScriptEdit::ScriptEdit(QWidget *parent) : QsciScintilla(parent) {
    setObjectName(QStringLiteral("vgrScriptEdit"));
    m_lexer = new Lexer(Lexer::Language::Basic, this);
    // The names to colour come from the library that templateScriptLibrary() hands out, so there
    // is no second list to keep in step.
    m_lexer->setBuiltinNames(templateScriptLibrary()->functionNames(QStringLiteral("BasicScript")));

    const QFont base = editorFont();
    const QColor windowText = palette().color(QPalette::Text);
    const QColor window = palette().color(QPalette::Base);
    m_lexer->setDefaultFont(base);
    m_lexer->setDefaultColor(windowText);
    m_lexer->setDefaultPaper(window);
    // Every style gets the plain look first, because style() below leaves the paper alone and is
    // called for seven styles only.
    for (int s = 0; s < Lexer::StyleCount; ++s) {
        m_lexer->setFont(base, s);
        m_lexer->setColor(windowText, s);
        m_lexer->setPaper(window, s);
    }
    auto style = [&](int s, const QColor &c, bool bold = false, bool italic = false) {
        QFont f = base;
        f.setBold(bold);
        f.setItalic(italic);
        m_lexer->setFont(f, s);
        m_lexer->setColor(c, s);
    };
    style(Lexer::Key, keywordColor(), true);
    style(Lexer::Comment, commentColor(), false, true);
    style(Lexer::Symbol, operatorColor());
    style(Lexer::Number, numberColor());
    style(Lexer::Builtin, numberColor());
    style(Lexer::String, stringColor());
    style(Lexer::Identifier, identifierColor());
    setLexer(m_lexer);
    setFont(base);
    setPaper(window);
    setColor(windowText);

    setIndentationsUseTabs(false);
    setTabWidth(kTabWidth);
    setUtf8(true);
    setEolMode(EolUnix);
    // Starts the horizontal scroll range at one pixel and lets Scintilla widen it as longer lines
    // are shown; its default range is wide even for short scripts.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    setMarginType(0, NumberMargin);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    markerDefine(Background, kErrorMarker);
    setMarkerBackgroundColor(errorLineBackground(), kErrorMarker);
    SendScintilla(SCI_INDICSETSTYLE, kErrorIndicator, INDIC_TEXTFORE);
    SendScintilla(SCI_INDICSETFORE, kErrorIndicator, errorLineText());
    updateGutter();

    // an edit makes the error line stale
    connect(this, &QsciScintilla::textChanged, this, [this] {
        if (m_errorLine >= 0)
            clearErrorLine();
    });
}

QStringList ScriptEdit::lines() const {
    QString t = text();
    // Empty text gives a list with one empty string, not an empty list.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

void ScriptEdit::setLines(const QStringList &lines) {
    setText(lines.join(QLatin1Char('\n')));
    clearErrorLine();
}

int ScriptEdit::caretLine() const {
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return line;
}

int ScriptEdit::caretColumn() const {
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return index;
}

void ScriptEdit::setCaret(int line, int column) {
    setCursorPosition(std::max(line, 0), std::max(column, 0));
    ensureCursorVisible();
}

void ScriptEdit::setGutterVisible(bool visible) {
    m_gutter = visible;
    updateGutter();
}

void ScriptEdit::updateGutter() {
    if (!m_gutter) {
        setMarginWidth(0, 0);
        setMarginLineNumbers(0, false);
        return;
    }
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
}

void ScriptEdit::setErrorLine(int line) {
    // The old mark goes first, while m_errorLine still holds its line; the text colour is cleared
    // over the whole document.
    if (m_errorLine >= 0) {
        markerDelete(m_errorLine, kErrorMarker);
        SendScintilla(SCI_SETINDICATORCURRENT, kErrorIndicator);
        SendScintilla(SCI_INDICATORCLEARRANGE, 0, SendScintilla(SCI_GETLENGTH));
    }
    // With three lines, 0 to 2 are accepted; 3 or -1 leaves no mark, which is what
    // clearErrorLine() uses.
    m_errorLine = line >= 0 && line < this->lines().size() ? line : -1;
    if (m_errorLine < 0)
        return;
    markerAdd(m_errorLine, kErrorMarker);
    // The line end excludes the line break, so an empty line gets a fill of length 0 and shows
    // just the background.
    const long start = SendScintilla(SCI_POSITIONFROMLINE, m_errorLine);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, m_errorLine);
    SendScintilla(SCI_SETINDICATORCURRENT, kErrorIndicator);
    SendScintilla(SCI_INDICATORFILLRANGE, start, end - start);
}

void ScriptEdit::showDiagnostic(const ScriptDiagnostic &diagnostic) {
    if (diagnostic.line <= 0) {
        clearErrorLine();
        return;
    }
    setCaret(diagnostic.line - 1, std::max(diagnostic.column - 1, 0));
    setErrorLine(diagnostic.line - 1);
}

} // namespace platform::report
