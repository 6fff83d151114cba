#include "TempProject.h"

#include "Platform/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace testing_support {

TempProject::TempProject(std::string_view projectName) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    writeText("Project.vpr", "VERAN project file\r\n[Info]\r\nProjectName=" + std::string(projectName) + "\r\n");
    makeFolder("Configurator");
}

std::string TempProject::folder() const {
    return dir_.path().toStdString() + "/";
}
std::string TempProject::projectFile() const {
    return folder() + "Project.vpr";
}
std::string TempProject::path(std::string_view relative) const {
    return folder() + std::string(relative);
}

void TempProject::makeFolder(std::string_view relative) const {
    QDir().mkpath(QString::fromStdString(path(relative)));
}

void TempProject::writeBytes(std::string_view relative, std::string_view bytes) const {
    QString p = QString::fromStdString(path(relative));
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + p.toStdString());
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TempProject::writeText(std::string_view relative, std::string_view text, bool utf8) const {
    writeBytes(relative, utf8 ? std::string(text) : platform::toCp1251(text));
}

void TempProject::writeEventsConfig() const {
    writeText("JEvents/JEvents.xml", R"(<JEvents><DBs><DB><DefaultDB>True</DefaultDB>
<GUID>{6A0C6A4E-2B7F-4B8E-9C51-0E7A3F1D2C13}</GUID><Name>БД событий</Name><AutoCreate>True</AutoCreate>
<IBMainCfg><ServerIsStation>True</ServerIsStation><ServerStationId>0</ServerStationId>
<FileName>Base/Events.fdb</FileName><UserName>SYSDBA</UserName></IBMainCfg><Reserving>False</Reserving>
<LimitStorage>False</LimitStorage><MaxBufferEvents>1000</MaxBufferEvents>
<ReserveFile>JEvents/Buffer/Events.buf</ReserveFile><ReserveFileMaxSize>100</ReserveFileMaxSize>
<CreateArchives>False</CreateArchives></DB></DBs></JEvents>)",
              true);
}

void TempProject::writeStations(std::string_view mainSection, std::string_view stationSections) const {
    writeText("Configurator/Stations.ini",
              "[Main]\r\n" + std::string(mainSection) + "\r\n" + std::string(stationSections));
}

TempFolder::TempFolder() {
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
}
std::string TempFolder::path() const {
    return dir_.path().toStdString() + "/";
}

std::string sourceDir() {
    return VERAN_SOURCE_DIR;
}
std::string binDir() {
    return VERAN_BIN_DIR;
}

} // namespace testing_support
