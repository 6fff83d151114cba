/*
 * Builds a project on disk with a journal database and optional settings files, and points the
 * package's process-wide state at it. Construction only prepares; the package meets the fake host
 * in start(). The insert helpers go through exec, which opens its own connection to the same
 * database file.
 */
#include "DspFixture.h"

#include "JournalDbFixture.h"
#include "PkgState.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"

#include "CommonUnits/Tpracs.h"
#include "SettingsFiles.h"

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <thread>

namespace dsp_test {

PkgProject::PkgProject(const ProjectOptions &options) : user(options.user) {
    jdb_test::runtimeFolder();
    project.writeStations("MyName=" + options.station + "\r\nQuanStations=0\r\n");
    dbFile = project.path("Base/Ziveredaze.fdb");
    jdb_test::createJournalDb(dbFile);
    if (options.ini)
        project.writeText("Ziveredaze/Ziveredaze.ini",
                          "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    if (options.ascueIni)
        project.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nIDJrnlUSPD=10\r\nIDFieldUSPD=101\r\nIDJrnlTU=11\r\n");
    // Set before start(), because installProfile installs the widget message box only when this
    // slot is empty. The prefix is read at call time, as installProfile fills it later.
    journaldb::buildProfile().messageBox = [this](const std::string &text, const std::string &caption, int) {
        messages.push_back(journaldb::buildProfile().captionPrefix + caption + ": " + text);
        return answer;
    };
    host.handle<void(QString &)>("GetProjectFileName",
                                 [this](QString &name) { name = QString::fromStdString(projectFile()); });
    host.handle<void(QString &)>("ZuzudazGetUserName", [this](QString &name) { name = QString::fromStdString(user); });
    dsppkg::state().libraryFolder = testing_support::binDir();
}

// deinitPackage goes first because it clears DM along with the data module; overwriting the state
// alone would free the module and leave DM dangling.
PkgProject::~PkgProject() {
    dsppkg::deinitPackage();
    dsppkg::state() = dsppkg::State{};
    journaldb::buildProfile() = journaldb::BuildProfile{};
    journalcore::coreProfile() = journalcore::CoreProfile{};
    journaldb::setProjectFile({});
}

std::recursive_mutex *PkgProject::hostLock() { return host.GetIBCriticalSecton(); }

// True means only that the host was accepted: initPackage drops the result of initialize, so a
// project without Ziveredaze.ini still gives true, with no archive binding.
bool PkgProject::start() {
    if (!dsppkg::registerAllClasses(nullptr, &host))
        return false;
    dsppkg::initPackage();
    return true;
}

void PkgProject::exec(const std::vector<std::string> &statements) const {
    fb::Attachment db;
    db.attach(dbFile, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s));
    tr.commit();
}

void PkgProject::addJournal(int id, const std::string &name, int number) const {
    exec({"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (" + std::to_string(id) + ", '" + name + "', " +
          std::to_string(number) + ")"});
}

void PkgProject::addField(int journal, int id, const std::string &name, int dataType, int level) const {
    std::vector<std::string> s = {"INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (" +
                                  std::to_string(id) + ", " + std::to_string(journal) + ", '" + name + "', " +
                                  std::to_string(id) + ", " + std::to_string(dataType) + ")"};
    if (level >= 0) {
        // QString does the upper-casing since a bytewise toupper would miss Cyrillic in UTF-8:
        // "Иванов" becomes "ИВАНОВ".
        std::string upper = QString::fromStdString(user).toUpper().toStdString();
        s.push_back("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (" +
                    std::to_string(journal) + ", " + std::to_string(id) + ", '" + upper +
                    "', 2, '<field><width>80</width><access>" + std::to_string(level) + "</access></field>')");
    }
    exec(s);
}

// A recursive mutex can be locked again by its owner, so try_lock on the calling thread could
// succeed while that thread holds it; hence the second thread.
bool freeForOtherThread(std::recursive_mutex &lock) {
    bool taken = false;
    std::thread([&] {
        taken = lock.try_lock();
        if (taken)
            lock.unlock();
    }).join();
    return taken;
}

} // namespace dsp_test
