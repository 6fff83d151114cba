#pragma once
// A throw-away project folder: the project file, the station list and whatever files a test writes.
#include <QTemporaryDir>
#include <string>
#include <string_view>

namespace testing_support {

class TempProject {
  public:
    explicit TempProject(std::string_view projectName = "Test project");

    // Folder with a trailing '/'.
    std::string folder() const;
    std::string projectFile() const;
    std::string path(std::string_view relative) const;

    // Writes a file below the folder (creating its folders); text is UTF-8 and is stored as
    // windows-1251 unless utf8 is true.
    void writeText(std::string_view relative, std::string_view text, bool utf8 = false) const;
    void writeBytes(std::string_view relative, std::string_view bytes) const;
    void makeFolder(std::string_view relative) const;

    // Configurator/Stations.ini with a [Main] section and the given station sections (raw INI text).
    void writeStations(std::string_view mainSection, std::string_view stationSections = {}) const;
    // JEvents/JEvents.xml with one default events database, Base/Events.fdb on the own station,
    // made by the events server on first use, without a reserve database.
    void writeEventsConfig() const;

  private:
    QTemporaryDir dir_;
};

// Fresh temporary folder (trailing '/'), removed with the object.
class TempFolder {
  public:
    TempFolder();
    std::string path() const;
    std::string file(std::string_view name) const { return path() + std::string(name); }

  private:
    QTemporaryDir dir_;
};

std::string sourceDir();
std::string binDir();

} // namespace testing_support
