/*
 * Holds the one set of process-wide values and fills it from the command line. ReadCommandLine
 * stores the parameters, finds the project, looks up the local station and ends in
 * SetChosenStation, which derives the folder and file names from the project and the station. The
 * list readers work on the same Files object, so a station has to be chosen before they are
 * called. The write test at the end stands apart and takes its file name from the caller.
 */
#include "CfgGlobals.h"

#include "CfgLog.h"
#include "MddModule.h"

#include "CommonUnits/Projectwork.h"
#include "CommonUnits/Stationid.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const char *const kCommandLineHelp = "?            - Отображение данного сообщения\n"
                                     "nosplash     - Не отображать окно загрузки\n"
                                     "secondcopy   - Разрешение повторного запуска\n"
                                     "startdelay=N - Задержка загрузки на N секунд\n"
                                     "port=N       - Номер порта для управления сервером\n"
                                     "ascuecom=N   - Номер COM-порта для МОД Диспетчер-АСКУЭ\n\n"
                                     "Если первым параметром указывается файл проекта, то загружается указанный проект";

TCfgGlobals &CfgGlobals() {
    static TCfgGlobals g;
    return g;
}

std::vector<ServerConfig> &ConfigList() {
    // A reference into Files, not a copy: changes made through it are changes to the station's
    // list.
    return CfgGlobals().Files.configList;
}

bool HasParam(const QString &name) {
    for (const QString &p : CfgGlobals().ParamList)
        if (p.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::string GetServerFolder() {
    return TStationServerFiles::serverFolder(CfgGlobals().ProjectFile);
}

// ProjectFile must be set before this call. The folder is read only after setStation has switched
// it, and both file names are built from the new folder, so assigning ChosenStationId alone would
// leave the paths on the old station.
void SetChosenStation(int32_t station) {
    TCfgGlobals &g = CfgGlobals();
    g.ChosenStationId = station;
    g.Files.setStation(g.ProjectFile, station);
    g.ServerFolder = g.Files.folder();
    g.ListFilePath = g.ServerFolder + kConfigListFileName;
    g.ConfigFilePrefix = g.ServerFolder + kConfigFilePrefixName;
    ConfiguratorHost(); // the drivers' host follows
}

bool ReadCommandLine(const QStringList &args) {
    TCfgGlobals &g = CfgGlobals();
    g.ParamList.clear();
    g.ProjectFile.clear();
    for (QString a : args) {
        // One leading character is removed: "-nosplash" and "/nosplash" both become "nosplash",
        // while "--x" becomes "-x".
        if (a.startsWith('-') || a.startsWith('/'))
            a = a.mid(1);
        g.ParamList << a;
    }
    // Handled before the project is looked for, so the help also appears without one.
    if (HasParam("?")) {
        platform::showMessageBox(QString::fromUtf8("СДД - параметры командной строки"),
                                 QString::fromUtf8(kCommandLineHelp), platform::MessageIcon::Information,
                                 platform::MessageButtons::Ok, g.ApplicationWindow);
        return false;
    }
    // Built from the untouched arguments and not from ParamList, where an absolute path
    // "/srv/a.vpr" has lost its first "/". The first element stands in the place of the program
    // name, which args does not contain.
    std::vector<std::string> projectArgs{"AcqServerCfg"};
    for (const QString &a : args)
        projectArgs.push_back(a.toStdString());
    TZolvarProject project(projectArgs);
    project.Owner = g.ApplicationWindow;
    g.ProjectFile = project.GetProjectFile();
    if (g.ProjectFile.empty())
        return false;
    g.ProgramFolder = platform::programFolder();
    g.LocalStationId = GetLocalStationID(g.ProjectFile);
    g.LocalStationIp = GetLocalStationIP(g.ProjectFile, g.LocalStationId);
    // A negative local id selects station 0, while LocalStationId keeps the negative value, so
    // callers can still tell the two cases apart.
    SetChosenStation(g.LocalStationId < 0 ? 0 : g.LocalStationId);
    return true;
}

void LoadConfigListXml() {
    CfgGlobals().Files.loadConfigListXml();
}

bool LoadConfigListCfg() {
    TStationServerFiles &f = CfgGlobals().Files;
    // Set before loading, so that messages raised while the list is read already reach the log.
    f.setLog([](int code, const std::string &text) { AddLogLine(static_cast<uint16_t>(code), text); });
    return f.loadConfigListCfg();
}

void LoadConfigListDevLibCfg() {
    CfgGlobals().Files.loadConfigListDevLibCfg();
}

bool ConfigFileWritable(const std::string &file) {
    try {
        QFile f(QString::fromStdString(file));
        // ReadWrite keeps the contents, whereas WriteOnly would cut an existing file to zero
        // length. It is used below only when there is nothing to lose.
        if (QFileInfo::exists(f.fileName()))
            return f.open(QIODevice::ReadWrite); // opening for writing changes nothing
        return f.open(QIODevice::WriteOnly);
    } catch (...) {
        return true; // a failing test counts as writable
    }
}

// Only informs the user: nothing is returned, and the caller carries on either way.
void CheckConfigWritable(const std::string &file) {
    if (ConfigFileWritable(file))
        return;
    platform::showMessageBox(QString::fromUtf8("Внимание!"),
                             QString::fromUtf8("Доступ к файлам конфигурации по записи запрещен\n"
                                               "Настройки не будут сохранены"),
                             platform::MessageIcon::Information, platform::MessageButtons::Ok,
                             CfgGlobals().ApplicationWindow);
}
