/*
 * Adds script settings and named bands to a workbook. Band names are unique across the whole
 * template without regard to case, and adding and renaming both rely on findBand to keep that so.
 * Bands are addressed by worksheet index and band index, and edits with bad arguments are refused
 * before anything changes.
 */
#include "Template.h"
#include "SheetData.h"

namespace platform::report {

const std::vector<QString> &BandClassRegistry::names() {
    static const std::vector<QString> n{kDetailBandClass, kDataBandClass};
    return n;
}

std::optional<QString> BandClassRegistry::find(const QString &name) {
    // The match is exact, including case, unlike the search for band names.
    for (const QString &n : names())
        if (n == name)
            return n;
    return std::nullopt;
}

Template::Template() : Workbook(Kind::Template) {}

Template &Template::operator=(const Template &other) {
    if (this != &other) {
        UpdateGuard guard(*this);
        Workbook::operator=(other);
        // The base assignment covers only the workbook part, so a new member of Template must be
        // copied here too.
        m_scriptLanguage = other.m_scriptLanguage;
        m_scriptText = other.m_scriptText;
        m_aliases = other.m_aliases;
        noteChanged();
    }
    return *this;
}

void Template::setScriptLanguage(const QString &language) {
    if (language == m_scriptLanguage)
        return;
    m_scriptLanguage = language;
    noteChanged();
}

void Template::setScriptText(const QString &text) {
    // Setting the same text again returns early, so it is not noted as a change.
    if (text == m_scriptText)
        return;
    m_scriptText = text;
    noteChanged();
}

void Template::clear() {
    UpdateGuard guard(*this);
    Workbook::clear();
    m_scriptText.clear();
    m_scriptLanguage = QStringLiteral("VBScript");
}

QString Template::uniqueBandName(const QString &className) const {
    QString base = className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
    // Takes the lowest free number: for class "TFoo" with "foo1" in use on any worksheet, the
    // result is "Foo2". The loop ends because the bands are finite.
    for (int n = 1;; ++n) {
        QString candidate = base + QString::number(n);
        if (!findBand(candidate))
            return candidate;
    }
}

int Template::addBand(int worksheetIndex, const QString &className, BandOrientation orientation, int start, int end) {
    auto cls = BandClassRegistry::find(className);
    if (!cls || worksheetIndex < 0 || worksheetIndex >= worksheetCount())
        return -1;
    int limit = orientation == BandOrientation::Horizontal ? kMaxRows : kMaxColumns;
    // Both ends are inclusive and counted from 0, so start equal to end is a band of one line and
    // the last allowed end is limit - 1.
    if (start < 0 || end < start || end >= limit)
        return -1;
    Band b;
    b.className = *cls;
    b.name = uniqueBandName(*cls);
    b.orientation = orientation;
    b.start = start;
    b.end = end;
    Worksheet &ws = worksheet(worksheetIndex);
    SheetData &d = ws.edit();
    d.bands.push_back(std::move(b));
    ws.changed();
    // The new band is last, so its index is the size less one.
    return static_cast<int>(d.bands.size()) - 1;
}

bool Template::renameBand(int worksheetIndex, int bandIndex, const QString &name) {
    if (worksheetIndex < 0 || worksheetIndex >= worksheetCount() || !isIdentifier(name))
        return false;
    Worksheet &ws = worksheet(worksheetIndex);
    if (bandIndex < 0 || bandIndex >= static_cast<int>(ws.bands().size()))
        return false;
    auto other = findBand(name);
    // A match on the band itself is allowed, so a rename may change only the case of its letters.
    if (other && *other != std::make_pair(worksheetIndex, bandIndex))
        return false;
    ws.edit().bands[static_cast<std::size_t>(bandIndex)].name = name;
    ws.changed();
    return true;
}

// Gives the worksheet index and the band's index within it, for the first match in worksheet
// order.
std::optional<std::pair<int, int>> Template::findBand(const QString &name) const {
    for (int s = 0; s < worksheetCount(); ++s) {
        const auto &bands = worksheet(s).bands();
        for (std::size_t b = 0; b < bands.size(); ++b)
            if (bands[b].name.compare(name, Qt::CaseInsensitive) == 0)
                return std::make_pair(s, static_cast<int>(b));
    }
    return std::nullopt;
}

} // namespace platform::report
