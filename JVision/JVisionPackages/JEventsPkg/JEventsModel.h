#pragma once
// The package-wide state of JEventsPkg: the host interfaces both roles need and the event model of
// the project (databases, categories and groups, client aliases, stations, zones, loaded events).
//
// The model is held by shared ownership: the extension role, the object role, the events window
// and every living event list keep a reference, and it is freed when the last one lets go. Every
// database call of the model runs on the main thread inside the host's critical section.
#include "JVMOI.h"
#include "Jevstypes.h"

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TfrmEvsAutoLoad;

namespace jevpkg {

class TEventsModel {
  public:
    TEventsModel(const std::string &projectFile, std::recursive_mutex *cs, IJVParamPicker5 *picker);
    ~TEventsModel();
    TEventsModel(const TEventsModel &) = delete;
    TEventsModel &operator=(const TEventsModel &) = delete;

    evs::TEvsConfig Config;
    std::recursive_mutex *const CS;
    IJVParamPicker5 *const Picker;

    // The databases the local station reads: those of its entry in the matches when it has one,
    // else the default database.
    std::vector<evs::TDBEvents *> LocalDatabases(const std::vector<evs::TDBEvents *> *localEntry) const;
    // Reloads the categories and groups of each database from the database itself and merges them
    // into the project list (a database that cannot be reached adds nothing).
    void ReloadGroups(const std::vector<evs::TDBEvents *> &dbs);
    // Loads the events of the checked databases into Config.Events (TListEvents::Load). Only
    // databases that have a working connection are read; a database without one is attempted at
    // most once every 30 s, with a connect time-out of 5 s and without a message.
    void LoadEvents(double from, double till, bool ascending, int maxCount, const std::vector<int> &types);
    // Seconds the last LoadEvents held the host's critical section.
    double LastSectionSeconds = 0;
    // The working connection of a database, or nullptr (the rule above).
    evs::TDBObject *WorkingDB(evs::TDBEvents *db);

    // Seconds between two connection attempts of one database; tests shorten it.
    static std::chrono::milliseconds &RetryInterval();
    static constexpr int kConnectTimeoutSeconds = 5;
    // Models freed in this process (tests count them).
    static int &FreedCount();

  private:
    bool attempt(evs::TDBObject &db);
    std::map<const evs::TDBEvents *, std::chrono::steady_clock::time_point> lastAttempt_;
};

using TEventsModelPtr = std::shared_ptr<TEventsModel>;

// A new model of the project; the configuration path is the project folder + "JEvents/JEvents.xml".
TEventsModelPtr CreateEventsModel(const std::string &projectFile, std::recursive_mutex *cs, IJVParamPicker5 *picker);
// The local station, the databases, categories, groups and aliases of JEvents.xml (else of the
// legacy Events.ini), the station list, and the zone tree from the host's picker. Errors leave
// what was read and are logged.
void LoadEventsModel(TEventsModel &model);
// Lets go of one reference; the model goes with the last one.
void FreeEventsModel(TEventsModelPtr &model);

// What the package keeps for the project between its entry points.
struct TPackageState {
    std::recursive_mutex *CS = nullptr;
    std::string ProjectFile;
    IJVParamPicker5 *Picker = nullptr;
    IJVDockSites *DockSites = nullptr;
    IJVTransparency *Transparency = nullptr;
    // The references of the two roles.
    TEventsModelPtr ExtensionModel;
    TEventsModelPtr ObjectModel;
    // The model of the project while anything holds it.
    std::weak_ptr<TEventsModel> Living;
    TfrmEvsAutoLoad *Window = nullptr;
};
TPackageState &PkgState();
// The living model of the project, or a new one created and loaded.
TEventsModelPtr AcquireModel();

// The current UTC time as a date-time (tests replace it).
std::function<double()> &NowUTC();

QString q(const std::string &s);
std::string s(const QString &q);

// Values of the settings elements. A Boolean is "True" or "False" in any letter case, or a number
// (non-zero true); an integer is decimal. A text that is neither throws std::runtime_error.
bool ParseBool(const char *text);
int ParseInt(const char *text);
const char *BoolText(bool value);
// Sets the attribute, appending it when the element lacks it.
void SetAttr(pugi::xml_node node, const char *name, const char *value);
void SetAttr(pugi::xml_node node, const char *name, long long value);
// A new child element with a text.
pugi::xml_node AddText(pugi::xml_node parent, const char *name, const std::string &text);

} // namespace jevpkg
