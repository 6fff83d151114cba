#pragma once
// The server's command line: the project file first, then the switches "?", "nosplash",
// "secondcopy", "startdelay=N", "port=N", "ascuecom=N", "Service" (also "/service") and
// "DBConnectsCount=N" (read by the rights library inside the server). A leading "-" or "/" is
// dropped; switches are matched without letter case.
#include <QStringList>
#include <optional>
#include <string>

namespace acqserver {

struct CommandLine {
    std::string projectFile; // empty: the default project
    bool help = false;
    bool noSplash = false;
    bool secondCopy = false;
    bool service = false;
    int startDelay = 0; // seconds
    std::optional<int> port;
    std::optional<int> ascueCom;
    std::optional<int> dbConnectsCount;
    QStringList unknown;

    // args without the program name.
    static CommandLine parse(const QStringList &args);
};

// The text shown for "?".
QString commandLineHelp();

} // namespace acqserver
