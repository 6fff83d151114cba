/*
 * Keeps named sections of string values under one root group of an INI settings file. Names are
 * escaped when a path is built and unescaped when listed, so a slash inside a name does not open a
 * nested group. Writes go to the QSettings object, and Sync or the destructor pushes them to the
 * file.
 */
#include "RegIni.h"

#include "Platform/Settings.h"

namespace {
// "/" and "\" separate groups in the store; names keep them escaped.
QString encode(const QString &name) {
    // The percent sign goes first, or the escapes added below would be escaped again: "A/B 5%"
    // becomes "A%2FB%205%25".
    QString s = name;
    s.replace(QLatin1Char('%'), QStringLiteral("%25"));
    s.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    s.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    s.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return s;
}
QString decode(const QString &name) {
    // Reverse order of encode, percent sign last: a stored "%2520" must give the literal name
    // "%20", not a space.
    QString s = name;
    s.replace(QStringLiteral("%20"), QStringLiteral(" "));
    s.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
    s.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    s.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return s;
}
} // namespace

TRegIniFile::TRegIniFile(const QString &keyPath)
    : m_settings(std::make_unique<QSettings>(platform::RegistryKey::settingsFile(), QSettings::IniFormat)) {
    m_root = keyPath;
    m_root.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

TRegIniFile::~TRegIniFile() { m_settings->sync(); }

QString TRegIniFile::group(const QString &section) const { return m_root + QLatin1Char('/') + encode(section); }

QStringList TRegIniFile::ReadSections() const {
    // The group prefix stays on the shared object until endGroup, so an unbalanced call would
    // shift all later paths.
    m_settings->beginGroup(m_root);
    const QStringList groups = m_settings->childGroups();
    m_settings->endGroup();
    QStringList out;
    for (const QString &g : groups)
        out << decode(g);
    return out;
}

std::vector<std::pair<QString, QString>> TRegIniFile::ReadSectionValues(const QString &section) const {
    std::vector<std::pair<QString, QString>> out;
    m_settings->beginGroup(group(section));
    // Keys are listed escaped and relative to the open group, so the raw key reads the value.
    for (const QString &k : m_settings->childKeys())
        out.emplace_back(decode(k), m_settings->value(k).toString());
    m_settings->endGroup();
    return out;
}

bool TRegIniFile::ValueExists(const QString &section, const QString &name) const {
    return m_settings->contains(group(section) + QLatin1Char('/') + encode(name));
}

QString TRegIniFile::ReadString(const QString &section, const QString &name, const QString &def) const {
    return m_settings->value(group(section) + QLatin1Char('/') + encode(name), def).toString();
}

void TRegIniFile::WriteString(const QString &section, const QString &name, const QString &value) {
    m_settings->setValue(group(section) + QLatin1Char('/') + encode(name), value);
}

void TRegIniFile::EraseSection(const QString &section) { m_settings->remove(group(section)); }

void TRegIniFile::Sync() { m_settings->sync(); }
