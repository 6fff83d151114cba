#pragma once
// The configurator's process-wide paths and identities, its command line and its configuration
// list: the program folder, the project, the local and the chosen station, the chosen station's
// server folder and file names, and ConfigList, the configurations of that station. The list
// readers are TStationServerFiles'. Paths use '/'; texts are UTF-8.
#include "CommonUnits/StationServerFiles.h"

#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// Constants of the server files.
inline constexpr const char *kServerFolderName = "AcqServer";
inline constexpr const char *kConfigListFileName = "AcqServer.cfg";
inline constexpr const char *kConfigFilePrefixName = "DevLibCfg";
inline constexpr const char *kRootGroupName = "RootGroup";

// The help text of "?" (the server's switches; the configurator itself uses "nosplash").
extern const char *const kCommandLineHelp;

struct TCfgGlobals {
    QStringList ParamList;         // parameters 0..n, a leading "-" or "/" removed
    std::string ProgramFolder;     // with a trailing '/'
    std::string ProjectFile;
    int32_t LocalStationId = 0;
    int32_t ChosenStationId = 0;   // handed to drivers in the init record
    int32_t LocalStationIp = 0;
    std::string ServerFolder;      // of the chosen station, with a trailing '/'
    std::string ListFilePath;      // ServerFolder + "AcqServer.cfg"
    std::string ConfigFilePrefix;  // ServerFolder + "DevLibCfg"
    TStationServerFiles Files;     // the chosen station's files; Files.configList is ConfigList
    int CurrentConfigIndex = -1;
    QWidget *ApplicationWindow = nullptr; // the main window, owner of the application's boxes
};

TCfgGlobals &CfgGlobals();
// The chosen station's configurations.
std::vector<ServerConfig> &ConfigList();

// True when a parameter equals the text (letter case ignored).
bool HasParam(const QString &name);

// Fills the values from the command line (args without the program name, as QCoreApplication
// gives them after it). "?" shows the help text and answers false, as does a missing project;
// the main window then ends the program.
bool ReadCommandLine(const QStringList &args);
// <project folder> + "AcqServer/".
std::string GetServerFolder();
// Makes the station current: its server folder ("Station_<N>/" above 0) and file names.
void SetChosenStation(int32_t station);

// The list readers of the chosen station (TStationServerFiles): the XML list raises
// ServerFilesError on any failure; the legacy list answers false; the file scan appends.
void LoadConfigListXml();
bool LoadConfigListCfg();
void LoadConfigListDevLibCfg();

// Warns ("Внимание!") when the file cannot be written; a missing file is created empty.
void CheckConfigWritable(const std::string &file);
// The same test without the box: false when no handle for writing could be had.
bool ConfigFileWritable(const std::string &file);
