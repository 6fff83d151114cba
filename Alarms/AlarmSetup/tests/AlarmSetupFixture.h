#pragma once
// A project with two stations, their passports (the real parameter picker reads them) and alarm
// files; the main form started on it with stand-ins for the rights and events libraries.
#include "AlarmSetupMain.h"
#include "Projwork.h"

#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace alarmsetup_test {

using namespace alarmsetup;
using namespace alarms;

// Station 0 "Центральная" and station 3 "Насосная" with their passport catalogues.
void writePassports(testing_support::TempProject &project);
// The station list of writePassports with the given [Main] additions.
void writeStations(testing_support::TempProject &project, const std::string &extraMain = {},
                   const std::string &extraSections = {});

// Records what the start-up asked of the rights and events libraries.
struct LibraryLog {
    std::mutex m;
    std::vector<std::string> calls;
    std::vector<std::string> events;
    int32_t okValue = 0;
    void add(std::vector<std::string> &v, const std::string &s) {
        std::lock_guard l(m);
        v.push_back(s);
    }
};

class StubLibraries : public TAlarmSetupLibraries {
  public:
    explicit StubLibraries(std::shared_ptr<LibraryLog> log) : Log(std::move(log)) {}
    std::shared_ptr<LibraryLog> Log;
    bool RightsLoad = true, RightsInit = true, Granted = true, EventsLoad = true, EventsInit = true;
    std::string User = "Инженер";

    bool LoadRights() override { return Log->add(Log->calls, "LoadRights"), RightsLoad; }
    bool InitRights(TSh_Init *init) override;
    bool CheckAction(const std::string &action, uint8_t, uint8_t) override {
        Log->add(Log->calls, "CheckAction " + action);
        return Granted;
    }
    std::string UserName() override { return User; }
    void FreeRights() override { Log->add(Log->calls, "FreeRights"); }
    bool LoadEvents() override { return Log->add(Log->calls, "LoadEvents"), EventsLoad; }
    bool InitEvents(const std::string &) override { return Log->add(Log->calls, "InitEvents"), EventsInit; }
    int32_t OpenEventsGroup(const std::string &name, const std::string &password, const std::string &d) override {
        Log->add(Log->calls, "OpenEventsGroup " + name + " [" + password + "] " + d);
        return 7;
    }
    void AddEvent(int32_t group, const std::string &text, const std::string &user) override {
        Log->add(Log->events, std::to_string(group) + " " + text + " / " + user);
    }
    void FreeEvents() override { Log->add(Log->calls, "FreeEvents"); }
};

using testing_support::LogCapture;

using testing_support::PrivateSettings;

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the form on the project; false when the start-up did not finish.
    bool start(std::function<void(StubLibraries &)> configure = {});
    void stop();

    TAlarmNode *stationNode(int i) { return form->AlarmTree->Root()->Children[i].get(); }
    TAlarmNode *child(TAlarmNode *n, int i) { return n->Children[i].get(); }
    TStation &station(int i) { return *form->Stations[i]; }
    // The passport node of the fixture's catalogue by cipher, depth first.
    TPasspNode *passport(const std::string &cipher);
    TPasspNode *passportGroup(const std::string &name);
    // Focus and selection in the passport tree.
    void selectPassports(const std::vector<TPasspNode *> &nodes, TPasspNode *focused = nullptr);
    // A drag of the private type from source over and onto a view's node, through the view's
    // own event handlers; false when the view refused it.
    bool dragOver(TAlarmSetupTree *view, const QModelIndex &target, TDropMode mode, const QString &source);
    bool drop(TAlarmSetupTree *view, const QModelIndex &target, TDropMode mode, const QString &source);
    std::vector<std::string> listCiphers();
    QModelIndex alarmIndex(TAlarmNode *n) { return form->AlarmTree->IndexOf(n); }

    testing_support::TempProject project;
    std::unique_ptr<PrivateSettings> settings;
    std::shared_ptr<LibraryLog> libs = std::make_shared<LibraryLog>();
    std::unique_ptr<TAlarmSetupMainForm> form;
    std::unique_ptr<LogCapture> log;
};

using testing_support::processEvents;

} // namespace alarmsetup_test
