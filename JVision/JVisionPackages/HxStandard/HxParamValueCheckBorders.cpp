#include "HxParamValueCheckBorders.h"

#include "Platform/Settings.h"

#include <QVariant>

namespace HxParamValueCheckBorders {

bool Read(bool current) {
    try {
        const platform::RegistryKey key(kKey);
        if (!key.contains(kValue))
            return current;
        const QVariant v = key.read(kValue);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        // The INI store keeps texts: only the forms of a Boolean count, anything else is a read error.
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
        return current;
    } catch (...) {
        return current;
    }
}

void Write(bool checked) {
    try {
        platform::RegistryKey key(kKey);
        key.writeBool(kValue, checked);
        key.sync();
    } catch (...) {
    }
}

} // namespace HxParamValueCheckBorders
