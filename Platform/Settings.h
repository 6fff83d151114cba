#pragma once
// Per-user settings in place of the registry: one INI file under the user's configuration folder
// ($XDG_CONFIG_HOME/VERAN/registry.ini), keys addressed by their registry paths
// ("Software\VERAN\JVision").
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace platform {

class RegistryKey {
public:
    explicit RegistryKey(const QString &keyPath);

    bool contains(const QString &name) const;
    QString readString(const QString &name, const QString &def = {}) const;
    qint64 readInteger(const QString &name, qint64 def = 0) const;
    bool readBool(const QString &name, bool def = false) const;
    QVariant read(const QString &name, const QVariant &def = {}) const;

    void writeString(const QString &name, const QString &value);
    void writeInteger(const QString &name, qint64 value);
    void writeBool(const QString &name, bool value);
    void write(const QString &name, const QVariant &value);
    void remove(const QString &name);

    QStringList valueNames() const;
    QStringList subKeys() const;
    void sync();

    static QString settingsFile();

private:
    QString key(const QString &name) const;
    QString group_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace platform
