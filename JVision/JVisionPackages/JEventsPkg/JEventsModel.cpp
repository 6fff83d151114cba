/*
 * Holds the shared events model and the helpers around it: text conversion, XML attributes, the
 * clock and the package state. AcquireModel returns the living model of the current project or
 * creates and loads one. Databases are reached through WorkingDB, which prefers an open connection
 * and limits how often new ones are tried; group and event loads take part only with the databases
 * it can provide. Connecting and loading run under the mutex supplied by the host, which must be
 * recursive because these methods call each other while holding it.
 */
#include "JEventsModel.h"

#include "CommonUnits/HxDateTime.h"
#include "Platform/Cp1251.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <stdexcept>
#include <cctype>
#include <utility>

namespace jevpkg {

// Both conversions treat std::string as UTF-8.
QString q(const std::string &s) { return QString::fromStdString(s); }
std::string s(const QString &q) { return q.toStdString(); }

// Accepts true and false in any letter case, or an integer where every value but 0 is true: " TRUE
// " and "-1" give true, "0" gives false. Null, empty or other text throws, so callers have to be
// ready for that.
bool ParseBool(const char *text) {
    const QString t = QString::fromUtf8(text ? text : "").trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("\"" + t.toStdString() + "\" is not a Boolean");
    return v != 0;
}

// Null, empty and non-numeric text throws, and so does a value outside the range of int, such as
// "3000000000".
int ParseInt(const char *text) {
    const QString t = QString::fromUtf8(text ? text : "").trimmed();
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        throw std::runtime_error("\"" + t.toStdString() + "\" is not an integer");
    return v;
}

const char *BoolText(bool value) { return value ? "True" : "False"; }

// An existing attribute is overwritten, so repeated saves do not add duplicates.
void SetAttr(pugi::xml_node node, const char *name, const char *value) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value);
}

void SetAttr(pugi::xml_node node, const char *name, long long value) {
    SetAttr(node, name, std::to_string(value).c_str());
}

pugi::xml_node AddText(pugi::xml_node parent, const char *name, const std::string &text) {
    pugi::xml_node n = parent.append_child(name);
    n.text().set(text.c_str());
    return n;
}

std::function<double()> &NowUTC() {
    static std::function<double()> now = [] {
        const QDateTime u = QDateTime::currentDateTimeUtc();
        const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
        return epoch.msecsTo(u) / 86400000.0;
    };
    return now;
}

TPackageState &PkgState() {
    static TPackageState state;
    return state;
}

// Returned by reference, so the wait can be changed; a new value counts from the next check in
// WorkingDB.
std::chrono::milliseconds &TEventsModel::RetryInterval() {
    static std::chrono::milliseconds interval{30000};
    return interval;
}

int &TEventsModel::FreedCount() {
    static int count = 0;
    return count;
}

TEventsModel::TEventsModel(const std::string &projectFile, std::recursive_mutex *cs, IJVParamPicker5 *picker)
    : Config(projectFile), CS(cs), Picker(picker) {}

TEventsModel::~TEventsModel() {
    // Connections are closed inside the host's section (the objects take it themselves).
    std::lock_guard<std::recursive_mutex> g(*CS);
    Config.Events.Clear();
    Config.DBs.Clear();
    ++FreedCount();
}

// A null list means that the station has no entry and selects the default database. An empty list
// is an entry without databases and stays empty.
std::vector<evs::TDBEvents *> TEventsModel::LocalDatabases(const std::vector<evs::TDBEvents *> *localEntry) const {
    if (localEntry)
        return *localEntry;
    if (Config.DBs.DefaultDB)
        return {Config.DBs.DefaultDB};
    return {};
}

bool TEventsModel::attempt(evs::TDBObject &db) {
    // The model's own connect without a message box and with a time-out: an unreachable server
    // holds the HMI at most that long.
    std::lock_guard<std::recursive_mutex> g(*CS);
    // The object is reset before the checks, so an early return leaves it disconnected and without
    // an old error text.
    db.Disconnect();
    db.OnFirstAddr = true;
    db.LastError.clear();
    const std::string file = db.FullFileName();
    const std::string name = db.ConnectionString();
    if (file.empty() || name.empty() || (db.Password.empty() && !install::available()))
        return false;
    // A failed attach throws; it is turned into false here so that the second address can be
    // tried.
    auto tryAttach = [&](const std::string &database) {
        try {
            fb::ConnectParams p;
            p.database = database;
            p.user = db.UserName;
            p.password = db.Password;
            p.connectTimeout = kConnectTimeoutSeconds;
            db.Db().attach(p);
            // A connection lost later is attached again at most as often as a new one is tried.
            db.Db().setReattachPolicy({true, RetryInterval(), RetryInterval()});
            return true;
        } catch (const std::exception &) {
            return false;
        }
    };
    bool ok = tryAttach(name);
    // The second address has its turn only after the first has failed. The lower-case copy serves
    // just to recognise localhost in any spelling; the address itself is passed on unchanged.
    if (!ok && db.RetrySecondAddress && !db.ServerAddr2.empty()) {
        std::string low = db.ServerAddr2;
        std::transform(low.begin(), low.end(), low.begin(), ::tolower);
        ok = tryAttach(fb::connectionString(db.ServerAddr2, file, low == "localhost"));
        // Records which address answered: false only when the second one worked.
        db.OnFirstAddr = !ok;
    }
    if (!ok)
        return false;
    db.Connected = true;
    db.ProbeVersion();
    return true;
}

// Returns the connected object of the pair, main before reserve, or null. Connecting may block, so
// a pair without a connection is tried at most once per RetryInterval: after a failure at 0 s, a
// call at 10 s returns null at once and one at 30 s tries again.
evs::TDBObject *TEventsModel::WorkingDB(evs::TDBEvents *entry) {
    if (!entry)
        return nullptr;
    evs::TDataBaseObject &pair = entry->DBPair;
    if (pair.MainDB->Connected)
        return pair.MainDB.get();
    if (pair.Reserving && pair.ReserveDB->Connected)
        return pair.ReserveDB.get();
    const auto now = std::chrono::steady_clock::now();
    auto it = lastAttempt_.find(entry);
    if (it != lastAttempt_.end() && now - it->second < RetryInterval())
        return nullptr;
    // Noted before the attempts, so that failed ones count towards the wait too.
    lastAttempt_[entry] = now;
    if (attempt(*pair.MainDB))
        return pair.MainDB.get();
    if (pair.Reserving && attempt(*pair.ReserveDB))
        return pair.ReserveDB.get();
    return nullptr;
}

void TEventsModel::ReloadGroups(const std::vector<evs::TDBEvents *> &dbs) {
    std::lock_guard<std::recursive_mutex> g(*CS);
    for (evs::TDBEvents *db : dbs) {
        evs::TDBObject *use = WorkingDB(db);
        if (!use)
            continue;
        // An error is logged for its own database only, and the remaining ones are still read.
        try {
            db->LoadCategsFromDB(use);
            Config.Categs.MergeDBGroups(*db, Config.Icons);
        } catch (const std::exception &e) {
            platform::log::warning(std::string("JEventsPkg: группы БД событий не прочитаны: ") + e.what());
        }
    }
}

namespace {
// While the main database is down and the reserve works, the reserve stands in the main place for
// the load, so that the load neither waits for nor reports the main one.
class WorkingFirst {
  public:
    // Swaps only when the working object is the reserve. The entry must outlive this object, whose
    // destructor swaps the pair back.
    WorkingFirst(evs::TDBEvents *db, evs::TDBObject *working) : db_(db) {
        swapped_ = working && working == db->DBPair.ReserveDB.get();
        if (swapped_)
            std::swap(db->DBPair.MainDB, db->DBPair.ReserveDB);
    }
    ~WorkingFirst() {
        if (swapped_)
            std::swap(db_->DBPair.MainDB, db_->DBPair.ReserveDB);
    }

  private:
    evs::TDBEvents *db_;
    bool swapped_ = false;
};
} // namespace

void TEventsModel::LoadEvents(double from, double till, bool ascending, int maxCount, const std::vector<int> &types) {
    std::lock_guard<std::recursive_mutex> g(*CS);
    // Created after the lock and destroyed before its release, so it measures the time the section
    // is held, on early returns and exceptions too.
    struct Held {
        double &seconds;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        ~Held() { seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
    } held{LastSectionSeconds};
    // Nothing to read without a checked database and group: no connection either.
    bool anyGroup = false;
    for (size_t c = 0; c < Config.Categs.Count() && !anyGroup; ++c)
        anyGroup = Config.Categs[c]->Groups.CountChecked(true) > 0;
    if (!anyGroup || Config.DBs.CheckedCount() == 0) {
        Config.Events.Clear();
        return;
    }
    // Databases without a working connection take no part.
    std::vector<evs::TDBEvents *> unchecked;
    // Held by pointer because a growing vector would otherwise copy the guards and destroy the old
    // ones, swapping pairs back too early.
    std::vector<std::unique_ptr<WorkingFirst>> swaps;
    for (size_t i = 0; i < Config.DBs.Count(); ++i) {
        evs::TDBEvents *db = Config.DBs[i];
        if (!db->Checked)
            continue;
        evs::TDBObject *use = WorkingDB(db);
        if (!use) {
            // The tick is removed just for this load; Restore below sets it again, even if Load
            // throws.
            db->Checked = false;
            unchecked.push_back(db);
        } else {
            swaps.push_back(std::make_unique<WorkingFirst>(db, use));
        }
    }
    struct Restore {
        std::vector<evs::TDBEvents *> &list;
        ~Restore() {
            for (evs::TDBEvents *db : list)
                db->Checked = true;
        }
    } restore{unchecked};
    Config.Events.Load(from, till, true, ascending, nullptr, nullptr, nullptr, maxCount, types);
}

TEventsModelPtr CreateEventsModel(const std::string &projectFile, std::recursive_mutex *cs, IJVParamPicker5 *picker) {
    return std::make_shared<TEventsModel>(projectFile, cs, picker);
}

namespace {
// Clears the zones first, so without a picker the tree ends up empty.
void buildZoneTree(TEventsModel &model) {
    IJVParamPicker5 *p = model.Picker;
    model.Config.Zones.Items.clear();
    if (!p)
        return;
    p->ChangeBrowsePos(2, QStringLiteral("0"));
    evs::ZonePicker zp;
    zp.enumGroups = [p](std::vector<evs::ZonePicker::Group> &groups) {
        int32_t count = 0;
        TPickerTreeItem *items = nullptr;
        const int32_t r = p->EnumGroup(count, items);
        if (r != 0)
            return int(r);
        // A missing array yields no groups even if count is above 0. Names arrive in code page
        // 1251, and a null name becomes an empty one.
        for (int32_t i = 0; i < count && items; ++i)
            groups.push_back({platform::fromCp1251(items[i].Name ? items[i].Name : ""), items[i].Type, items[i].Number,
                              items[i].ImageIndex});
        return 0;
    };
    zp.changeBrowsePosition = [p](int down, const std::string &name) {
        return p->ChangeBrowsePos(down, down ? q(name) : QStringLiteral("0")) ? 0 : -1;
    };
    model.Config.Zones.BuildZoneTree(zp, -1);
    p->ChangeBrowsePos(2, QStringLiteral("0"));
}
} // namespace

// Each stage catches its own errors: if the configuration cannot be read, the zone tree is still
// built.
void LoadEventsModel(TEventsModel &model) {
    std::lock_guard<std::recursive_mutex> g(*model.CS);
    try {
        model.Config.LoadEvsConfig();
    } catch (const std::exception &e) {
        platform::log::warning(std::string("JEventsPkg: конфигурация событий не прочитана: ") + e.what());
    }
    for (size_t i = 0; i < model.Config.DBs.Count(); ++i) {
        evs::TDataBaseObject &pair = model.Config.DBs[i]->DBPair;
        // Main and reserve both get the host's mutex, so their own locking and the model's use the
        // same section.
        pair.MainDB->CritSect_ = model.CS;
        pair.ReserveDB->CritSect_ = model.CS;
    }
    try {
        buildZoneTree(model);
    } catch (const std::exception &e) {
        platform::log::warning(std::string("JEventsPkg: дерево зон не построено: ") + e.what());
    }
}

// Gives up this holder's share; the model is destroyed when the last holder lets go.
void FreeEventsModel(TEventsModelPtr &model) { model.reset(); }

// Living does not own the model, which therefore lasts only as long as its users hold it. Without
// the host's mutex no model is created, since loading locks it.
TEventsModelPtr AcquireModel() {
    TPackageState &st = PkgState();
    // The model of another project (an object of it still alive) is not taken over.
    if (TEventsModelPtr m = st.Living.lock(); m && m->Config.ProjectFile == st.ProjectFile)
        return m;
    if (!st.CS)
        return nullptr;
    TEventsModelPtr m = CreateEventsModel(st.ProjectFile, st.CS, st.Picker);
    LoadEventsModel(*m);
    st.Living = m;
    return m;
}

} // namespace jevpkg
