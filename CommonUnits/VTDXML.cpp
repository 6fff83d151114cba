#include "VTDXML.h"

#include <QFile>
#include <QLocale>
#include <QString>
#include <QTime>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>

#include "Platform/Cp1251.h"
#include "XmlText.h"

namespace {

std::string trimmed(const std::string &s) {
    const char *ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Decimal with an optional sign, or hexadecimal written "$FF" or "0xFF"; the whole text, 32 bits.
bool textToInt(const std::string &text, int32_t &value) {
    std::string t = trimmed(text);
    if (t.empty())
        return false;
    bool negative = false;
    size_t i = 0;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size() || t[i] == '-' || t[i] == '+') // one sign, before the prefix
        return false;
    int64_t v = 0;
    const char *first = t.data() + i, *last = t.data() + t.size();
    auto r = std::from_chars(first, last, v, base);
    if (r.ec != std::errc() || r.ptr != last)
        return false;
    if (negative)
        v = -v;
    // Hexadecimal texts may carry the full 32-bit pattern ("$FFFFFFFF" = -1).
    if (base == 16 && !negative && v > INT32_MAX && v <= UINT32_MAX)
        v = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool textToReal(const std::string &text, double &value) {
    std::string t = trimmed(text);
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty())
        return false;
    double v = 0;
    const char *last = t.data() + t.size();
    auto r = std::from_chars(t.data(), last, v);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Time of day in the workstation's format (long or short), else hh:mm[:ss[.zzz]].
bool textToTime(const std::string &text, double &value) {
    const QString t = QString::fromStdString(trimmed(text));
    if (t.isEmpty())
        return false;
    const QLocale locale = QLocale::system();
    const QString formats[] = {locale.timeFormat(QLocale::LongFormat), locale.timeFormat(QLocale::ShortFormat),
                               "H:mm:ss.zzz", "H:mm:ss", "H:mm"};
    for (const QString &f : formats) {
        QTime time = QTime::fromString(t, f);
        if (time.isValid()) {
            value = time.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    return false;
}

} // namespace

struct TVTDXML::Impl {
    std::string buffer; // the parsed bytes, parsed in place
    pugi::xml_document doc;
    pugi::xml_node cursor;
    bool parsed = false;

    pugi::xml_node child(const std::string &name) const {
        if (!parsed || !cursor)
            return {};
        for (pugi::xml_node n = cursor.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element && name == n.name())
                return n;
        return {};
    }
    // Text of the first child element of that name; false when there is none.
    bool childText(const std::string &name, std::string &text) const {
        pugi::xml_node n = child(name);
        if (!n)
            return false;
        text = n.child_value();
        return true;
    }
};

TVTDXML::TVTDXML(const std::string &) : d(std::make_unique<Impl>()) {}

TVTDXML::~TVTDXML() = default;

void TVTDXML::Clear() {
    d->doc.reset();
    d->buffer.clear();
    d->cursor = pugi::xml_node();
    d->parsed = false;
}

bool TVTDXML::IsParsed() const {
    return d->parsed;
}

void TVTDXML::parseBytes(std::string bytes, bool inMemoryText) {
    Clear();
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    const bool utf16 =
        bytes.size() >= 2 &&
        ((static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) ||
         (static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF));
    if (utf16) {
        encoding = pugi::encoding_auto;
    } else {
        const std::string declared = xmlDeclaredEncoding(bytes);
        const bool validUtf8 = platform::isValidUtf8(bytes);
        // Files and streams follow their declaration; a text handed over in memory that already is
        // UTF-8 is taken as it is. Without a declaration, bytes that are no UTF-8 are windows-1251.
        bool fromCp1251 = false;
        if (isCp1251EncodingName(declared))
            fromCp1251 = !(inMemoryText && validUtf8);
        else if (declared.empty() || declared == "utf-8" || declared == "utf8")
            fromCp1251 = !validUtf8;
        else
            encoding = pugi::encoding_auto;
        if (fromCp1251)
            bytes = platform::fromCp1251(bytes);
    }
    d->buffer = std::move(bytes);
    pugi::xml_parse_result r =
        d->doc.load_buffer_inplace(d->buffer.data(), d->buffer.size(), pugi::parse_default, encoding);
    if (!r) {
        d->doc.reset();
        d->buffer.clear();
        throw EVTDXML(std::string(r.description()) + " (" + std::to_string(r.offset) + ")");
    }
    d->cursor = d->doc.document_element();
    if (!d->cursor) {
        d->doc.reset();
        d->buffer.clear();
        throw EVTDXML("No document element");
    }
    d->parsed = true;
}

void TVTDXML::ParseFile(const std::string &path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        Clear();
        throw EVTDXML("Не удалось открыть файл " + path + ": " + f.errorString().toStdString());
    }
    QByteArray data = f.readAll();
    parseBytes(std::string(data.constData(), static_cast<size_t>(data.size())), false);
}

void TVTDXML::ParseXML(const std::string &text) {
    // A zero-terminated text: nothing after the first NUL counts.
    parseBytes(std::string(text.c_str()), true);
}

void TVTDXML::ParseMS_(const QByteArray &stream) {
    if (static_cast<size_t>(stream.size()) > MaxStreamSize) {
        Clear();
        throw EVTDXML("XML-документ больше " + std::to_string(MaxStreamSize) + " байт");
    }
    parseBytes(std::string(stream.constData(), static_cast<size_t>(stream.size())), false);
}

bool TVTDXML::TryParseXML(const std::string &text) noexcept {
    try {
        ParseXML(text);
        return true;
    } catch (...) {
        Clear();
        return false;
    }
}

bool TVTDXML::ToElement(TNavDir direction) {
    return ToElement(direction, std::string());
}

bool TVTDXML::ToElement(TNavDir direction, const std::string &name) {
    if (!d->parsed)
        return false;
    auto matches = [&](const pugi::xml_node &n) {
        return n.type() == pugi::node_element && (name.empty() || name == n.name());
    };
    pugi::xml_node target;
    switch (direction) {
    case ROOT: {
        pugi::xml_node root = d->doc.document_element();
        if (name.empty() || name == root.name())
            target = root;
        break;
    }
    case PARENT_: {
        pugi::xml_node p = d->cursor.parent();
        if (p && matches(p))
            target = p;
        break;
    }
    case FIRST_CHILD:
        for (pugi::xml_node n = d->cursor.first_child(); n && !target; n = n.next_sibling())
            if (matches(n))
                target = n;
        break;
    case LAST_CHILD:
        for (pugi::xml_node n = d->cursor.last_child(); n && !target; n = n.previous_sibling())
            if (matches(n))
                target = n;
        break;
    case NEXT_SIBLING:
        for (pugi::xml_node n = d->cursor.next_sibling(); n && !target; n = n.next_sibling())
            if (matches(n))
                target = n;
        break;
    case PREV_SIBLING:
        for (pugi::xml_node n = d->cursor.previous_sibling(); n && !target; n = n.previous_sibling())
            if (matches(n))
                target = n;
        break;
    }
    if (!target)
        return false;
    d->cursor = target;
    return true;
}

int32_t TVTDXML::NodeAsInt() const {
    if (!d->parsed)
        throw EVTDXML("XML-документ не загружен");
    const std::string text = d->cursor.child_value();
    int32_t v = 0;
    if (!textToInt(text, v))
        throw EVTDXML("'" + text + "' не является целым числом");
    return v;
}

std::string TVTDXML::ChildAsTxt(const std::string &name, const std::string &def) const {
    std::string text;
    return d->childText(name, text) && !text.empty() ? text : def;
}

int32_t TVTDXML::ChildAsInt(const std::string &name, int32_t def) const {
    std::string text;
    int32_t v = 0;
    return d->childText(name, text) && textToInt(text, v) ? v : def;
}

bool TVTDXML::ChildAsBool(const std::string &name, bool def) const {
    std::string text;
    if (!d->childText(name, text))
        return def;
    const QString t = QString::fromStdString(trimmed(text));
    if (t.isEmpty())
        return def;
    return !(t == "0" || t.compare("false", Qt::CaseInsensitive) == 0);
}

double TVTDXML::ChildAsReal(const std::string &name, double def) const {
    std::string text;
    double v = 0;
    return d->childText(name, text) && textToReal(text, v) ? v : def;
}

double TVTDXML::ChildAsTime(const std::string &name, double def) const {
    std::string text;
    double v = 0;
    return d->childText(name, text) && textToTime(text, v) ? v : def;
}

bool TVTDXML::HasAttr(const std::string &name) const {
    return d->parsed && d->cursor.attribute(name.c_str());
}

std::string TVTDXML::AttrVal(const std::string &name) const {
    if (!HasAttr(name))
        throw EVTDXML("Атрибут " + name + " не найден");
    return d->cursor.attribute(name.c_str()).value();
}

std::vector<std::pair<std::string, std::string>> TVTDXML::Attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (d->parsed)
        for (const pugi::xml_attribute &a : d->cursor.attributes())
            out.emplace_back(a.name(), a.value());
    return out;
}

std::string TVTDXML::AttrValDef(const std::string &name, const std::string &def) const noexcept {
    try {
        const pugi::xml_attribute a = d->parsed ? d->cursor.attribute(name.c_str()) : pugi::xml_attribute();
        return a ? std::string(a.value()) : def;
    } catch (...) {
        return def;
    }
}

bool TVTDXML::AttrInto(const std::string &name, std::string &to) const {
    const pugi::xml_attribute a = d->parsed ? d->cursor.attribute(name.c_str()) : pugi::xml_attribute();
    if (!a)
        return false;
    to.assign(a.value());
    return true;
}
