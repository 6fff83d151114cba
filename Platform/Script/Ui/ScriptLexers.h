#pragma once
// Syntax highlighting of the four script languages for the QScintilla editor. The token classes
// bear the highlighter attribute names of the colour themes, so a theme field applies by name.
#include <Qsci/qscilexercustom.h>

#include <QSet>
#include <QString>
#include <QStringList>

namespace platform::script::ui {

class ScriptLexer : public QsciLexerCustom {
    Q_OBJECT
  public:
    // Style numbers; each language uses those of its attribute list.
    enum Style {
        Char,
        Comment,
        Float,
        Hex,
        Identifier,
        Key,
        Number,
        Space,
        String,
        Symbol,
        Invalid,
        Octal,
        Event,
        NonReservedKey,
        Builtin, // identifiers named by setBuiltinNames
        StyleCount
    };
    enum class Language { Pascal, Basic, JScript, Cpp };

    explicit ScriptLexer(Language language, QObject *parent = nullptr);
    // "PascalScript", "BasicScript", "JScript", "C++Script"; nullptr for another name.
    static ScriptLexer *forLanguage(const QString &name, QObject *parent = nullptr);

    Language scriptLanguage() const { return lang_; }
    // The attribute names of this language in the themes' order.
    QStringList attributeNames() const;
    static QStringList attributeNamesOf(Language language);
    // The style of an attribute (case-insensitive), -1 when this language has none of that name.
    int styleOf(const QString &attributeName) const;
    static QString styleName(int style);
    // Identifiers of these names (any letter case) take the Builtin style.
    void setBuiltinNames(const QStringList &names);

    const char *language() const override;
    QString description(int style) const override;
    void styleText(int start, int end) override;

  private:
    Language lang_;
    QSet<QString> builtins_; // lower case
};

} // namespace platform::script::ui
