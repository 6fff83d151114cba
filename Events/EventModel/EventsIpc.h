#pragma once
// Where the events server of a project is found: the local socket named from the project file's
// canonical path, and the record that tells clients where the server program is.
#include <QString>
#include <string>

namespace evs {

constexpr const char *kJEventsClsid = "{1A13AFE6-89D2-433F-A410-301A92B3A8E9}";
constexpr const char *kJEventsLibid = "{1795E1B8-43D3-49FF-BFF7-738EFC1E61D3}";
constexpr const char *kJEventsProgId = "JEventsCom.JEventsSrv";
constexpr const char *kJEventsDescription = "ZOLVAR JEvents COM-server";

// realpath of the project file (its absolute clean path when it does not exist).
std::string canonicalProjectPath(const std::string &projectFile);
QString jeventsSocketPath(const std::string &projectFile);

// The registration record (/REGSERVER, /UNREGSERVER) and the program it names.
void registerServer(const QString &programPath);
void unregisterServer();
// The registered program when its file exists, else JEventsCom in the given folder.
QString serverProgram(const QString &fallbackFolder);

} // namespace evs
