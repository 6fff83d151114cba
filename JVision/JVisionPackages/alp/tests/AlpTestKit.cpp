/*
 * Stands in for the host program and the alarm servers, so that the alarm object can be tested
 * alone. Env puts one scripted host behind the services of the global AlpHost() and installs a
 * recording player; its destructor takes both away again. Subscriptions the object makes through
 * that host end up in FakeClient, which tests then use to send station states and alarms back
 * through the stored callbacks. An Env must therefore exist before the object under test and
 * outlive it, and two cannot be used at the same time.
 */
#include "AlpTestKit.h"

#include "AlarmClientHost.h"
#include "AlarmClntThreads.h"
#include "Platform/Cp1251.h"

namespace alptest {

int FakeClient::count(intptr_t user) const {
    int n = 0;
    for (auto &[id, s] : subscriptions)
        n += s.user == user;
    return n;
}

int FakeClient::count(intptr_t user, uint8_t station) const {
    int n = 0;
    for (auto &[id, s] : subscriptions)
        n += s.user == user && s.station == station;
    return n;
}

void FakeClient::state(uint8_t station, bool connected) {
    // A callback may subscribe or unsubscribe, which would upset a loop over the live map. The
    // loop runs over a copy, and the lookup in the live map skips whatever an earlier callback has
    // removed. Subscriptions added meanwhile are not called in this round.
    auto copy = subscriptions;
    for (auto &[id, s] : copy)
        if (s.station == station && subscriptions.count(id))
            s.onState(station, connected ? 1 : 0, s.user);
}

void FakeClient::alarm(uint8_t station, const TAlrmStr &record) {
    // Copied for the same reason as in state(). The callback gets a pointer to the caller's
    // record, not to a copy made here.
    auto copy = subscriptions;
    for (auto &[id, s] : copy)
        if (s.station == station && subscriptions.count(id))
            s.onAlarm(station, &record, s.user);
}

// Fills in an analog value of 12.5 and code 3, which tests can overwrite afterwards. The message
// is given in UTF-8 and kept in code page 1251, the form in which the record carries it.
Record::Record(int32_t id, uint8_t state, TPasspHead head, uint8_t kind, uint8_t prior, double time,
               const std::string &messageUtf8) {
    rec.Id = id;
    rec.Kind = kind;
    rec.State = state;
    rec.Code = 3;
    rec.Passp.Head = head;
    rec.Passp.ValueType = 1;
    setAnalogValue(rec.Passp, 12.5f);
    rec.Prior = prior;
    rec.Time = time;
    message = platform::toCp1251(messageUtf8);
}

// The text pointers are set here and not in the constructor, because a test may assign value later
// and that can move the string's buffer. They hold as long as this Record lives and its strings
// stay unchanged.
const TAlrmStr &Record::operator*() {
    rec.ValueText = value.c_str();
    rec.Message = message.c_str();
    return rec;
}

TPasspHead Head(uint8_t station, uint8_t type, uint8_t group, uint16_t number) {
    return TPasspHead{station, type, group, number};
}

// Stations 0 and 1 appear under passports, 0 and 2 under controllers. Together that makes three
// different stations, with station 0 in both branches.
std::vector<TreeNode> Env::DefaultTree() {
    return {
        {"Паспорта", gtPasspRoot, 0, {{"Станция 0", gtStation, 0, {{"Котельная", gtGroup, 1, {}}, {"Насосная", gtGroup, 2, {}}}},
                                      {"Станция 1", gtStation, 1, {{"Котельная", gtGroup, 1, {}}}}}},
        {"Контроллеры", gtJLogicRoot, 0, {{"Станция 0", gtStation, 0, {{"ПЛК 5", gtController, 5, {}}, {"ПЛК 6", gtController, 6, {}}}},
                                          {"Станция 2", gtStation, 2, {{"ПЛК 1", gtController, 1, {}}}}}},
    };
}

Env::Env(std::vector<TreeNode> t) : tree(std::move(t)) {
    TAlpHost &h = AlpHost();
    // Clears the global host first, so nothing set by an earlier test remains.
    h = TAlpHost{};
    h.ProjectInfo = &host;
    h.ParamPicker = &host;
    h.ColorDialog = &host;
    h.FontDialog = &host;
    h.OpenDialog = &host;
    h.Zuzudaz = &host;
    h.MnemoDialog = &host;
    h.AlarmClient = &host;
    h.ExtensionsSettings = &host;
    h.DockSites = &host;
    h.Transparency = &host;
    alp::SetPlayer(std::make_unique<RecordingPlayer>(sounds));

    // The handlers capture this and read the members when called. A test can therefore change
    // projectFolder, user or rightGranted later, but the Env must stay where it is.
    host.handle<void(QString &)>("GetProjectFolder", [this](QString &f) { f = projectFolder; });
    // Mode 2 goes back to the root and mode 0 one level up, which fails at the root. Other modes
    // step down into the child with the given name; an unknown name returns false and leaves the
    // position alone.
    host.handle<bool(int32_t, const QString &)>("ChangeBrowsePos", [this](int32_t mode, const QString &name) {
        if (mode == 2) {
            path_.clear();
            return true;
        }
        if (mode == 0) {
            if (path_.empty())
                return false;
            path_.pop_back();
            return true;
        }
        const std::vector<TreeNode> &level = path_.empty() ? tree : path_.back()->children;
        for (const TreeNode &n : level)
            if (QString::fromStdString(n.name) == name) {
                // The path holds pointers into tree, so the tree must not be changed while a
                // position below the root is in use.
                path_.push_back(&n);
                return true;
            }
        return false;
    });
    host.handle<int32_t(int32_t &, TPickerTreeItem *&)>("EnumGroup", [this](int32_t &count, TPickerTreeItem *&entries) {
        const std::vector<TreeNode> &level = path_.empty() ? tree : path_.back()->children;
        names_.clear();
        items_.clear();
        // All names are stored before the first c_str() is taken. If both were done in one loop, a
        // growing vector could move its strings and leave earlier entries with dead pointers.
        for (const TreeNode &n : level)
            names_.push_back(platform::toCp1251(n.name));
        for (size_t i = 0; i < level.size(); ++i)
            items_.push_back({names_[i].c_str(), level[i].type, level[i].number, 0});
        count = static_cast<int32_t>(items_.size());
        // The caller gets a pointer into items_, which is valid only until the next EnumGroup call
        // refills it.
        entries = items_.data();
        return int32_t(0);
    });
    host.handle<void(int32_t, QString &)>("GetStationName",
                                          [](int32_t s, QString &n) { n = QStringLiteral("Станция ") + QString::number(s); });
    host.handle<void(int32_t, uint8_t, uint8_t, QString &)>(
        "GetGroupName", [](int32_t, uint8_t g, uint8_t, QString &n) { n = QStringLiteral("Группа ") + QString::number(g); });
    host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *info) {
        info->Cipher = QStringLiteral("P%1").arg(h->PasspID);
        info->ParamName = QStringLiteral("Параметр %1").arg(h->PasspID);
        info->PasspTypeName = QStringLiteral("Тип %1").arg(h->PasspType);
        return true;
    });
    host.handle<bool(const QString &, uint8_t, uint8_t)>("ZuzudazCheckAction",
                                                          [this](const QString &, uint8_t, uint8_t) { return rightGranted; });
    host.handle<void(QString &)>("ZuzudazGetUserName", [this](QString &n) { n = user; });
    host.handle<int32_t(uint8_t, TOnAlarmState, TOnAlarm, intptr_t)>(
        "AlarmsSubscribe", [this](uint8_t station, TOnAlarmState s, TOnAlarm a, intptr_t user) {
            // Numbers are not given out again, so an id that was removed cannot later mean another
            // subscription.
            const int32_t id = client.nextId++;
            client.subscriptions[id] = {station, s, a, user};
            return id;
        });
    host.handle<int32_t(uint8_t, int32_t)>("AlarmsUnsubscribe", [this](uint8_t station, int32_t id) {
        // Noted before the lookup, so attempts with an unknown id are recorded too; those return
        // -2.
        client.unsubscribed.push_back({station, id});
        return client.subscriptions.erase(id) ? int32_t(0) : int32_t(-2);
    });
    host.handle<int32_t(uint8_t, const TAckStr *)>("AlarmsAckAlarm", [this](uint8_t station, const TAckStr *ack) {
        // The command is recorded whatever ackResult says, so a test can have the call fail and
        // still see what was sent.
        client.acks.push_back({station, ack->Id, ack->User, ack->Comment});
        return client.ackResult;
    });
}

Env::~Env() {
    // Leaves neither services nor a player behind that would refer to this destroyed Env.
    AlpHost() = TAlpHost{};
    alp::SetPlayer(nullptr);
}

// Replaces the fake client's routes on the same host, so it has to come after the constructor,
// which installs them.
void Env::UseRealClient() {
    alarmclienttest::routeToClientLibrary(host);
}

} // namespace alptest
