/*
 * Stores cell styles once each and turns cell values into text. Styles are found by hash and then
 * compared in full, so equal styles share one index. Text is made in two layers: entryText gives
 * the general form, and displayText applies a category and mask, falling back to entryText where
 * no mask applies. The lists of masks live in one process-wide registry guarded by a single mutex.
 */
#include "Style.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::report {

namespace {

// The running hash feeds into each step, so the order of the mixed fields matters: swapping two
// different border colours normally changes the result.
template <class T> void mix(std::size_t &h, const T &v) { h ^= std::hash<T>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }

void mixBorder(std::size_t &h, const Border &b) {
    mix(h, b.style);
    mix(h, b.width);
    mix(h, b.color);
}

// Not recursive: a registry method that holds this lock must not call another one that takes it.
std::mutex &registryMutex() {
    static std::mutex m;
    return m;
}

std::string utf8(const QString &s) { return s.toStdString(); }

QString fromUtf8(const std::string &s) { return QString::fromStdString(s); }

QString generalNumber(double v, const format::FormatSettings &settings) {
    return fromUtf8(format::formatFloat("", v, settings));
}

QString generalDateTime(double v, const format::FormatSettings &settings) {
    double day = std::floor(v);
    double frac = v - day;
    // Whole numbers are tested first, so 0 shows as a date, while 0.5 shows only a time and
    // 45000.5 shows both.
    if (frac == 0)
        return fromUtf8(format::formatDateTime(settings.shortDateFormat, v, settings));
    if (day == 0)
        return fromUtf8(format::formatDateTime(settings.longTimeFormat, v, settings));
    return fromUtf8(format::formatDateTime(settings.shortDateFormat + " " + settings.longTimeFormat, v, settings));
}

// A percent mask holds '%' outside quotes; the value shows multiplied by 100 with the mask's digits.
QString percentText(double v, const QString &mask, const format::FormatSettings &settings) {
    // The sign is taken out of the mask and appended after formatting, so the scaling by 100
    // happens only here. For 0.125 under "0.00%", 12.5 is formatted with "0.00" and the sign
    // follows.
    QString m = mask;
    int pos = m.lastIndexOf(QLatin1Char('%'));
    if (pos >= 0)
        m.remove(pos, 1);
    QString body = fromUtf8(format::formatFloat(utf8(m), v * 100.0, settings));
    return body + QLatin1Char('%');
}

} // namespace

// Covers the same fields as Style's equality. A field mixed in here but left out of the comparison
// would give equal styles different hashes, and intern would store them twice.
std::size_t hashStyle(const Style &s) {
    std::size_t h = 0;
    mix(h, qHash(s.font.name));
    mix(h, s.font.size);
    mix(h, (s.font.bold ? 1 : 0) | (s.font.italic ? 2 : 0) | (s.font.underline ? 4 : 0) | (s.font.strikeOut ? 8 : 0));
    mix(h, s.font.color);
    mix(h, s.font.charset);
    mix(h, s.fill.pattern);
    mix(h, s.fill.backColor);
    mix(h, s.fill.foreColor);
    for (const Border &b : s.borders)
        mixBorder(h, b);
    mix(h, s.hAlign);
    mix(h, s.vAlign);
    mix(h, s.wordWrap);
    mix(h, static_cast<int>(s.format.category));
    mix(h, qHash(s.format.mask));
    return h;
}

StyleTable::StyleTable() {
    // Puts the default style at index 0, which at() also returns for an index out of range. The
    // look-up entry lets intern find it instead of adding a second copy.
    m_styles.emplace_back();
    m_lookup.emplace(hashStyle(m_styles.front()), 0u);
}

// Entries are only appended, so an index stays valid for the table's lifetime. A reference
// obtained from at() may not survive the push_back, so keep the index instead.
std::uint32_t StyleTable::intern(const Style &style) {
    std::size_t h = hashStyle(style);
    auto [b, e] = m_lookup.equal_range(h);
    // Different styles can share a hash, so each candidate is compared in full.
    for (auto it = b; it != e; ++it)
        if (m_styles[it->second] == style)
            return it->second;
    auto index = static_cast<std::uint32_t>(m_styles.size());
    m_styles.push_back(style);
    m_lookup.emplace(h, index);
    return index;
}

// The first style must be passed with first set, because an empty slot otherwise means
// disagreement. Once reset, a slot stays empty: bold values true, false, true end undefined, even
// though the last equals the first.
void StyleSummary::add(const Style &s, bool first) {
    auto agree = [first](auto &slot, const auto &value) {
        if (first)
            slot = value;
        else if (slot && !(*slot == value))
            slot.reset();
    };
    agree(fontName, s.font.name);
    agree(fontSize, s.font.size);
    agree(bold, s.font.bold);
    agree(italic, s.font.italic);
    agree(underline, s.font.underline);
    agree(strikeOut, s.font.strikeOut);
    agree(fontColor, s.font.color);
    agree(backColor, s.fill.backColor);
    agree(hAlign, s.hAlign);
    agree(vAlign, s.vAlign);
    agree(wordWrap, s.wordWrap);
    agree(format, s.format);
}

FormatRegistry::FormatRegistry() {
    auto set = [this](FormatCategory c, std::initializer_list<const char *> masks) {
        for (const char *m : masks)
            m_builtIn[static_cast<std::size_t>(c)].push_back(QString::fromUtf8(m));
    };
    set(FormatCategory::General, {""});
    set(FormatCategory::Number, {"0", "0.0", "0.00", "0.000", "# ##0", "# ##0.00", "0.00E+00"});
    set(FormatCategory::Date, {"dd.mm.yyyy", "dd.mm.yy", "d mmmm yyyy", "mmmm yyyy"});
    set(FormatCategory::Time, {"hh:nn", "hh:nn:ss", "hh:nn:ss.zzz"});
    set(FormatCategory::DateTime, {"dd.mm.yyyy hh:nn", "dd.mm.yyyy hh:nn:ss", "dd.mm.yyyy hh:nn:ss.zzz",
                                   "dd.mm.yy hh:nn:ss"});
    set(FormatCategory::Percent, {"0%", "0.00%"});
    set(FormatCategory::Text, {"@"});
}

FormatRegistry &FormatRegistry::instance() {
    static FormatRegistry r;
    return r;
}

// Returns a copy, built-in masks first and then the user's in order of registration, so the caller
// can walk it after the lock is released.
std::vector<QString> FormatRegistry::formats(FormatCategory category) const {
    std::lock_guard lock(registryMutex());
    auto i = static_cast<std::size_t>(category);
    if (i >= m_builtIn.size())
        return {};
    std::vector<QString> out = m_builtIn[i];
    out.insert(out.end(), m_user[i].begin(), m_user[i].end());
    return out;
}

void FormatRegistry::registerFormat(FormatCategory category, const QString &mask) {
    std::lock_guard lock(registryMutex());
    auto i = static_cast<std::size_t>(category);
    if (i >= m_user.size())
        return;
    // Masks are compared exactly, including case, and one already in either list of the category
    // is ignored. The same mask may still be registered under another category.
    for (const QString &m : m_builtIn[i])
        if (m == mask)
            return;
    for (const QString &m : m_user[i])
        if (m == mask)
            return;
    m_user[i].push_back(mask);
}

void FormatRegistry::unregisterFormat(FormatCategory category, const QString &mask) {
    std::lock_guard lock(registryMutex());
    auto i = static_cast<std::size_t>(category);
    if (i >= m_user.size())
        return;
    // Only the user's list is searched, so passing a built-in mask changes nothing.
    std::erase(m_user[i], mask);
}

bool FormatRegistry::isBuiltIn(FormatCategory category, const QString &mask) const {
    std::lock_guard lock(registryMutex());
    auto i = static_cast<std::size_t>(category);
    return i < m_builtIn.size() && std::find(m_builtIn[i].begin(), m_builtIn[i].end(), mask) != m_builtIn[i].end();
}

QString entryText(const CellValue &value, const format::FormatSettings &settings) {
    switch (value.kind()) {
    case CellValue::Kind::Empty:
        return {};
    case CellValue::Kind::String:
        return value.toStringRef();
    case CellValue::Kind::Integer:
        return QString::number(value.toInteger());
    case CellValue::Kind::Double:
        return generalNumber(value.toDouble(), settings);
    case CellValue::Kind::DateTime:
        return generalDateTime(value.toDouble(), settings);
    case CellValue::Kind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

QString displayText(const CellValue &value, const ValueFormat &fmt, const format::FormatSettings &settings) {
    switch (value.kind()) {
    case CellValue::Kind::Empty:
    case CellValue::Kind::String:
    // Strings and booleans ignore the value format altogether; only numbers and dates go on to the
    // masks.
    case CellValue::Kind::Boolean:
        return entryText(value, settings);
    default:
        break;
    }
    const double v = value.toDouble();
    const bool isDate = value.kind() == CellValue::Kind::DateTime;
    switch (fmt.category) {
    case FormatCategory::General:
    case FormatCategory::Text:
        // Text ignores its mask, while General with a mask leaves the switch and is formatted by
        // the value's kind at the end.
        if (fmt.mask.isEmpty() || fmt.category == FormatCategory::Text)
            return entryText(value, settings);
        break;
    case FormatCategory::Date:
    case FormatCategory::Time:
    case FormatCategory::DateTime:
        // The category decides here, not the value's kind: a plain number is read as a date
        // serial.
        return fromUtf8(format::formatDateTime(utf8(fmt.mask), v, settings));
    case FormatCategory::Percent:
        return percentText(v, fmt.mask, settings);
    case FormatCategory::Number:
        if (fmt.mask.isEmpty())
            return value.kind() == CellValue::Kind::Integer ? entryText(value, settings) : generalNumber(v, settings);
        return fromUtf8(format::formatFloat(utf8(fmt.mask), v, settings));
    case FormatCategory::Custom:
        break;
    }
    if (fmt.mask.isEmpty())
        return entryText(value, settings);
    // A custom (or general with a mask) format follows the value's kind.
    if (isDate)
        return fromUtf8(format::formatDateTime(utf8(fmt.mask), v, settings));
    return fromUtf8(format::formatFloat(utf8(fmt.mask), v, settings));
}

} // namespace platform::report
