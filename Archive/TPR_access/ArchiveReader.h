#pragma once
// The reader's state: the project's archive configuration and, per calling thread, one
// connection per database and the texts handed out by the last call.
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "ArchiveStore.h"
#include "CommonUnits/JLgCfgTypes.h"

namespace tpraccess {

enum : int32_t {
    rcWrongProject = -1,
    rcReinit = -2,
    rcClient = -3,
    rcNotInitialised = -4,
    rcBadArgs = -5,
    rcNoAlias = -6,
    rcNoConfig = -7,
    rcCancelled = -8,
    rcNoParamInfo = -9,
    rcNoParam = -10,
    rcNoConnect = -11,
    rcOldVersion = -12,
    rcQuery = -13,
    rcDbFunction = -14,
    rcStopped = -15,
    rcNoPassport = -33,
    rcUnknown = -666,
};

struct ReaderDb {
    TJDB *db = nullptr;
    TJStation *station = nullptr;
    std::string alias;      // GUID text with braces
    std::string connection; // as this computer opens it
    std::string reserve;    // the reserve copy, with reserving on (empty otherwise)
};

struct ReaderState {
    std::string projectFile;
    std::string projectFolder;
    int32_t localStation = 0;
    TListStations stations;
    std::vector<ReaderDb> dbs;
    uint64_t generation = 0;

    const ReaderDb *find(const std::string &alias) const;
};

// Shared lock for the calls, exclusive for INITIALIZE/DEINITIALIZE.
std::shared_mutex &stateLock();
// Null when not initialised (hold stateLock while using it).
ReaderState *state();
int32_t initialize(const std::string &projectFile);
void deinitialize();

// The login of a connection: the read-only reader user of the installation settings for the
// reading exports, the database's own (writer) login only for the exports that write.
enum class Login { Reader, Writer };

// This thread's connection to a database with that login (opened on first use); raises fb::Error
// when it cannot be opened. The reading login falls back to the reserve copy when the main one
// cannot be reached; the writing exports write the main copy only.
archivedb::ArchiveConnection &connection(const ReaderDb &db, Login login);
// Drops this thread's connections after an error so that the next call opens them again.
void dropConnection(const ReaderDb &db);

// A text that lives until the next call of this thread that clears the texts.
const char *keepText(const std::string &cp1251);
void clearTexts();

} // namespace tpraccess
