#pragma once
// Sections and values under one key of the settings store ("Software\VERAN\LoadAnalyzer"), as the
// analysis program keeps them. Section and value names may hold any character.
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class TRegIniFile {
  public:
    explicit TRegIniFile(const QString &keyPath);
    ~TRegIniFile();

    QStringList ReadSections() const;
    // Names and values of a section, in stored order.
    std::vector<std::pair<QString, QString>> ReadSectionValues(const QString &section) const;
    bool ValueExists(const QString &section, const QString &name) const;
    QString ReadString(const QString &section, const QString &name, const QString &def = {}) const;
    void WriteString(const QString &section, const QString &name, const QString &value);
    void EraseSection(const QString &section);
    void Sync();

  private:
    QString group(const QString &section) const;
    QString m_root;
    std::unique_ptr<QSettings> m_settings;
};
