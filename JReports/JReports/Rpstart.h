#pragma once
// The process of the report builder: the registration switches, the two faces, the start-up of
// the user's face (project, single running copy, splash, start-up) and the server face.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace jreports {

struct TCommandLine {
    bool regServer = false, unregServer = false, automationSwitch = false, embedding = false;
    // The first argument is exactly "/Automation".
    bool automationFace = false;
    QString socketPath; // --socket <path>
};
TCommandLine ParseCommandLine(const QStringList &arguments);

// The name of the single running copy of a project: "JRep" and the last 250 characters of the
// project file's canonical path.
QString InstanceName(const std::string &projectFile);

// The whole program; the exit code. afterShow runs once the user's face shows its window.
int RunJReports(int argc, char **argv, const std::function<void()> &afterShow = {});

} // namespace jreports
