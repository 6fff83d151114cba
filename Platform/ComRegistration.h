#pragma once
// The record that tells clients where a local server program is: the class key and the ProgID key
// under "Software\Classes" of the settings store, as "/REGSERVER" writes them and "/UNREGSERVER"
// removes them.
#include <QString>

namespace platform {

struct LocalServerRecord {
    QString clsid;       // "{...}" upper case
    QString progId;      // "Program.Class"
    QString description; // default value of both keys
    QString typelib;     // "{...}"
    QString version = QStringLiteral("1.0");
};

// Writes CLSID\<clsid> (LocalServer32 = program + " /Automation", ThreadingModel "Apartment",
// ProgID, Version, Typelib) and <progId> (CLSID).
void registerLocalServer(const LocalServerRecord &record, const QString &programPath);
// Removes both keys with all their subkeys.
void unregisterLocalServer(const LocalServerRecord &record);
// The registered program when its file is executable, else fallback.
QString registeredLocalServer(const LocalServerRecord &record, const QString &fallback);

} // namespace platform
