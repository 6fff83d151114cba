#pragma once
// The template script editor: BasicScript colouring (keywords bold black, comments italic blue,
// operators green, numbers and built-in functions maroon, strings navy, identifiers black),
// Courier New 10, TAB typed as spaces, a switchable line-number gutter and an error line shown
// white on maroon. Lines and caret are 0-based here; diagnostics are 1-based.
#include "Platform/Report/ScriptHost.h"

#include <Qsci/qsciscintilla.h>

#include <QStringList>

namespace platform::script::ui {
class ScriptLexer;
}

namespace platform::report {

class ScriptEdit : public QsciScintilla {
    Q_OBJECT
  public:
    explicit ScriptEdit(QWidget *parent = nullptr);

    QStringList lines() const;
    void setLines(const QStringList &lines);

    int caretLine() const;
    int caretColumn() const;
    void setCaret(int line, int column);

    bool gutterVisible() const { return m_gutter; }
    void setGutterVisible(bool visible);

    // The line (0-based) shown as the error line, -1 for none; editing the text clears it.
    int errorLine() const { return m_errorLine; }
    void setErrorLine(int line);
    void clearErrorLine() { setErrorLine(-1); }
    // Marks the diagnostic's line and puts the caret at its column.
    void showDiagnostic(const ScriptDiagnostic &diagnostic);

    platform::script::ui::ScriptLexer *scriptLexer() const { return m_lexer; }

    // The colours of the text classes.
    static QColor keywordColor() { return Qt::black; }
    static QColor commentColor() { return Qt::blue; }
    static QColor operatorColor() { return QColor(0x00, 0x80, 0x00); }
    static QColor numberColor() { return QColor(0x80, 0x00, 0x00); }
    static QColor stringColor() { return QColor(0x00, 0x00, 0x80); }
    static QColor identifierColor() { return Qt::black; }
    static QColor errorLineBackground() { return QColor(0x80, 0x00, 0x00); }
    static QColor errorLineText() { return Qt::white; }

  private:
    void updateGutter();
    platform::script::ui::ScriptLexer *m_lexer = nullptr;
    bool m_gutter = false;
    int m_errorLine = -1;
};

} // namespace platform::report
