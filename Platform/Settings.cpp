#include "Settings.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString RegistryKey::settingsFile() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.config";
    return base + "/VERAN/registry.ini";
}

RegistryKey::RegistryKey(const QString &keyPath) {
    group_ = keyPath;
    group_.replace('\\', '/');
    while (group_.endsWith('/'))
        group_.chop(1);
    settings_ = std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
}

QString RegistryKey::key(const QString &name) const { return group_.isEmpty() ? name : group_ + "/" + name; }

bool RegistryKey::contains(const QString &name) const { return settings_->contains(key(name)); }
QVariant RegistryKey::read(const QString &name, const QVariant &def) const { return settings_->value(key(name), def); }
QString RegistryKey::readString(const QString &name, const QString &def) const {
    return settings_->value(key(name), def).toString();
}
qint64 RegistryKey::readInteger(const QString &name, qint64 def) const {
    bool ok = false;
    qint64 v = settings_->value(key(name)).toLongLong(&ok);
    return ok ? v : def;
}
bool RegistryKey::readBool(const QString &name, bool def) const {
    QVariant v = settings_->value(key(name));
    if (!v.isValid())
        return def;
    return v.toBool();
}

void RegistryKey::write(const QString &name, const QVariant &value) { settings_->setValue(key(name), value); }
void RegistryKey::writeString(const QString &name, const QString &value) { write(name, value); }
void RegistryKey::writeInteger(const QString &name, qint64 value) { write(name, value); }
void RegistryKey::writeBool(const QString &name, bool value) { write(name, value); }
void RegistryKey::remove(const QString &name) { settings_->remove(key(name)); }

QStringList RegistryKey::valueNames() const {
    settings_->beginGroup(group_);
    QStringList keys = settings_->childKeys();
    settings_->endGroup();
    return keys;
}

QStringList RegistryKey::subKeys() const {
    settings_->beginGroup(group_);
    QStringList groups = settings_->childGroups();
    settings_->endGroup();
    return groups;
}

void RegistryKey::sync() { settings_->sync(); }

} // namespace platform
