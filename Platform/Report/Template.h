#pragma once
// A report template: a workbook with bands, a script and a link to an alias manager.
#include "Platform/Report/Workbook.h"

#include <QString>
#include <optional>
#include <vector>

namespace platform::report {

class AliasManager;

// The band classes a template knows: exactly "TvgrDetailBand" and "TvgrDataBand".
class BandClassRegistry {
  public:
    static const std::vector<QString> &names();
    // The registered class of that name; none for any other name (callers skip it).
    static std::optional<QString> find(const QString &name);
};

class Template : public Workbook {
  public:
    Template();
    Template(const Template &other) = default;
    Template &operator=(const Template &other);

    // The script: the language is always "VBScript"; run only through a script host.
    const QString &scriptLanguage() const { return m_scriptLanguage; }
    void setScriptLanguage(const QString &language);
    const QString &scriptText() const { return m_scriptText; }
    void setScriptText(const QString &text);

    AliasManager *aliasManager() const { return m_aliases; }
    void setAliasManager(AliasManager *aliases) { m_aliases = aliases; }

    // A new band of a registered class on a worksheet, named after the class without its "T" and
    // the first free number ("vgrDataBand1"); -1 for an unknown class or a bad extent.
    int addBand(int worksheet, const QString &className, BandOrientation orientation, int start, int end);
    // False for an empty name, a non-identifier or a name another band of the template has.
    bool renameBand(int worksheet, int bandIndex, const QString &name);
    // The band of that name on any worksheet: (worksheet, band) or none.
    std::optional<std::pair<int, int>> findBand(const QString &name) const;

    void clear() override;

  private:
    QString uniqueBandName(const QString &className) const;
    QString m_scriptLanguage = QStringLiteral("VBScript");
    QString m_scriptText;
    AliasManager *m_aliases = nullptr;
};

} // namespace platform::report
