/*
 * Converts the package's values to and from text and stores them as child elements in XML. The
 * Write functions all end in WriteText or in a new element that holds further ones. The Read
 * functions go through Child and throw TReadError for a missing element or a bad value, except
 * ReadFont, which absorbs it. The comma text pair packs a string list into one line and unpacks
 * it, and ToQColor serves the display.
 */
#include "Pelko_types.h"

#include "Platform/Color.h"
#include "Platform/Format/Format.h"

#include <cmath>
#include <limits>

namespace pelko {

std::string FormatReal(double v) {
    // Works on a copy of the settings, so the point is used here whatever the separator set for
    // the program.
    platform::format::FormatSettings fs = platform::format::formatSettings();
    fs.decimalSeparator = '.';
    return platform::format::formatFloat("", v, fs);
}

// Takes a comma or a point as the decimal mark: "1,5" gives 1.5, while "1,234.5" becomes "1.234.5"
// and fails. On failure v keeps its value, as in the other Parse functions.
bool ParseReal(const QString &text, double &v) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    v = d;
    return true;
}

bool ParseBool(const QString &text, bool &v) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        v = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        v = false;
        return true;
    }
    return false;
}

bool ParseInt(const QString &text, int64_t &v) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    v = n;
    return true;
}

pugi::xml_node AddChild(pugi::xml_node parent, const char *name) {
    return parent.append_child(name);
}

void WriteText(pugi::xml_node parent, const char *name, const QString &text) {
    // An empty text still gets its element, so that reading finds it and returns an empty string
    // instead of throwing.
    pugi::xml_node n = parent.append_child(name);
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    n.append_child(pugi::node_pcdata).set_value(utf8.constData());
}

void WriteInt(pugi::xml_node parent, const char *name, int64_t v) {
    WriteText(parent, name, QString::number(v));
}

void WriteBool(pugi::xml_node parent, const char *name, bool v) {
    WriteText(parent, name, v ? QStringLiteral("True") : QStringLiteral("False"));
}

void WriteReal(pugi::xml_node parent, const char *name, double v) {
    WriteText(parent, name, QString::fromStdString(FormatReal(v)));
}

void WriteColor(pugi::xml_node parent, const char *name, TColor c) {
    WriteInt(parent, name, c.Value);
}

void WriteFont(pugi::xml_node parent, const char *name, const TFont &font) {
    pugi::xml_node f = parent.append_child(name);
    WriteText(f, "Name", font.Name);
    WriteInt(f, "Size", font.Size);
    WriteColor(f, "Color", font.Color);
    WriteInt(f, "Style", static_cast<int>(font.Style.toInt()));
    WriteInt(f, "Charset", font.Charset);
}

pugi::xml_node Child(pugi::xml_node parent, const char *name) {
    pugi::xml_node n = parent.child(name);
    if (!n)
        throw TReadError(std::string("missing element ") + name);
    return n;
}

QString ReadText(pugi::xml_node parent, const char *name) {
    return QString::fromUtf8(Child(parent, name).child_value());
}

// Both limits are inclusive; text that is no integer and a number out of range give the same
// error.
int64_t ReadInt(pugi::xml_node parent, const char *name, int64_t lo, int64_t hi) {
    int64_t v = 0;
    if (!ParseInt(ReadText(parent, name), v) || v < lo || v > hi)
        throw TReadError(std::string("not a valid integer: ") + name);
    return v;
}

bool ReadBool(pugi::xml_node parent, const char *name) {
    bool v = false;
    if (!ParseBool(ReadText(parent, name), v))
        throw TReadError(std::string("not a Boolean: ") + name);
    return v;
}

double ReadReal(pugi::xml_node parent, const char *name) {
    double v = 0;
    if (!ParseReal(ReadText(parent, name), v))
        throw TReadError(std::string("not a number: ") + name);
    return v;
}

TColor ReadColor(pugi::xml_node parent, const char *name) {
    // Accepts the signed and the unsigned spelling of 32 bits: -1 and 4294967295 give the same
    // colour.
    const int64_t v = ReadInt(parent, name, std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max());
    return TColor(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

// Never throws TReadError. The fields are set in order, so a bad Size keeps the name just read and
// leaves size, colour, style and charset as the caller had them.
void ReadFont(pugi::xml_node parent, const char *name, TFont &font) {
    try {
        pugi::xml_node f = Child(parent, name);
        font.Name = ReadText(f, "Name");
        font.Size = static_cast<int>(ReadInt(f, "Size", -32768, 32767));
        font.Color = ReadColor(f, "Color");
        font.Style = TFontStyles::fromInt(static_cast<int>(ReadInt(f, "Style", 0, 15)));
        font.Charset = static_cast<int>(ReadInt(f, "Charset", 0, 255));
    } catch (const TReadError &) {
    }
}

// Quotes a string that holds a blank, a control character, a quote or a comma, and doubles the
// quotes inside: a b and c become "a b",c.
QString CommaText(const QStringList &lines) {
    QStringList out;
    for (const QString &s : lines) {
        bool quote = false;
        for (QChar c : s)
            if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char(',')) {
                quote = true;
                break;
            }
        if (quote) {
            QString q = s;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << s;
        }
    }
    return out.join(QLatin1Char(','));
}

// Splits at commas and also at blanks outside quotes, so a b gives two strings. Two commas in a
// row give an empty string between them; a comma at the very end adds none.
QStringList FromCommaText(const QString &text) {
    QStringList out;
    const int n = text.size();
    int p = 0;
    auto skipBlanks = [&] {
        while (p < n && text[p].unicode() <= ' ' && text[p].unicode() != 0)
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString s;
        if (text[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (text[p] == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one and the string goes on; a
                    // single one ends it.
                    if (p + 1 < n && text[p + 1] == QLatin1Char('"')) {
                        s += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += text[p++];
            }
        } else {
            while (p < n && text[p].unicode() > ' ' && text[p] != QLatin1Char(','))
                s += text[p++];
        }
        out << s;
        skipBlanks();
        // At most one comma is taken after each string, so a second one is left to yield an empty
        // string in the next round.
        if (p < n && text[p] == QLatin1Char(',')) {
            ++p;
            skipBlanks();
        }
    }
    return out;
}

QColor ToQColor(TColor c) {
    const QColor q = platform::color::toQColor(c.Value);
    // A colour that cannot be converted is shown as black, so callers get a valid colour in every
    // case.
    return q.isValid() ? q : QColor(Qt::black);
}

} // namespace pelko
