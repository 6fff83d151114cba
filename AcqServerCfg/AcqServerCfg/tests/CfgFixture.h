#pragma once
// A project for the configurator: a station list, a users database on the embedded engine with
// the configurator's actions (ADMIN may do everything, Operator may not edit, Guest may not even
// start), an events database for the real events library, a program folder of its own with the
// simulator driver and two processing modules; the main window started on it.
#include "CfgDialogs.h"
#include "DeviceView.h"
#include "FormDriversCfg.h"

#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "RightsProject.h"
#include "SimConfig.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cfgp_test {

using testing_support::LogCapture;

using testing_support::PrivateSettings;

// Rejects the login dialogs the rights library offers after a refusal (nobody answers in tests).
class LoginRefuser {
  public:
    LoginRefuser();
    int refused() const { return refused_; }

  private:
    QTimer timer_;
    int refused_ = 0;
    QDialog *current_ = nullptr;
    QElapsedTimer since_;
};

// Runs the action on the modal dialog of that object name when it appears (once).
class DialogAction {
  public:
    DialogAction(const QString &objectName, std::function<void(QDialog *)> action);
    bool fired() const { return fired_; }

  private:
    QString name_;
    std::function<void(QDialog *)> action_;
    QTimer timer_;
    bool fired_ = false;
};

struct ProjectOptions {
    bool events = true;       // a JEvents.xml with its database
    std::string user = "ADMIN";
    std::string stationsMain = "MyName=Диспетчерская\r\nMyIP_address=127.0.0.1\r\nQuanStations=1\r\n";
    std::string stationSections = "[Station_1]\r\nID=5\r\nName=Котельная\r\nUDP_addr=10.255.0.5\r\n";
};

class CfgProject {
  public:
    explicit CfgProject(const ProjectOptions &options = {});
    ~CfgProject();
    testing_support::TempProject project;
    std::string file() const { return project.projectFile(); }
    std::string server(int station = 0) const;
    // Makes the user the one logged in for the project.
    void loginAs(const std::string &user) const;
    // AcqServer.xml of a station with the given <cfg> elements.
    void writeConfigList(int station, const std::string &elements) const;
    // A simulator configuration element.
    static std::string simConfig(int id, const std::string &name, bool active = false);

  private:
    std::unique_ptr<testing_support::RightsProject> rights_;
};

// The program folder of a test: Drivers/Simulator/SimDriver.so, MODS/Config/ and MODS/Plain/.
class ProgramFolder {
  public:
    explicit ProgramFolder(bool drivers = true, bool modules = true);
    std::string path() const { return dir_.path(); }
    std::string moduleFile(const std::string &sub) const;

  private:
    testing_support::TempFolder dir_;
};

class CfgTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the main window; false when the start ended the program.
    bool start(const std::vector<std::string> &extraArgs = {"nosplash"});
    void stop();
    // Opens the device view of the configuration row and runs body while it is open, then closes
    // it (answers queued by body apply to the close question).
    void withDeviceView(int row, const std::function<void(TfrmDeviceView &)> &body);
    void selectConfig(int row);
    // A project with configuration 0 of the simulator ("Имитатор") with the given library switches
    // (key=value lines), the main window started on it.
    void startWith(const std::string &switches = {});
    QTreeWidgetItem *configRow(int row) { return form->lvConfigs->topLevelItem(row); }

    std::unique_ptr<PrivateSettings> settings;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<ProgramFolder> programFolder;
    std::unique_ptr<CfgProject> project;
    std::unique_ptr<LoginRefuser> logins;
    std::unique_ptr<TFormDriversCfg> form;
    ProjectOptions options;
};

// A device of the simulator made without its dialog, reported through the add callback (call it
// inside RunAutoCreate).
int32_t addDevice(TfrmDeviceView &v, const std::string &name);
// A set point tag of the simulator on the current device, reported through the add callback.
int32_t addTag(TfrmDeviceView &v, const char *group, const std::string &name, float initial = 0);
// n tags of one block ("<prefix><i>") on the current device.
void addTags(TfrmDeviceView &v, const char *group, const std::string &prefix, int n, const std::string &block);

// Answers the input boxes of that object name in turn: a text accepts, nullopt cancels; counts
// how often a box was asked.
class InputAnswers {
  public:
    InputAnswers(const QString &objectName, std::vector<std::optional<QString>> answers);
    int asked() const { return asked_; }
    // The texts the boxes showed when they opened.
    const std::vector<QString> &shown() const { return shown_; }

  private:
    QString name_;
    std::vector<std::optional<QString>> answers_;
    QTimer timer_;
    int asked_ = 0;
    std::vector<QString> shown_;
};

// Lines of the simulator's call log that begin with the entry point's name.
int countCalls(const std::string &callLog, const std::string &entry);

using testing_support::processEvents;
std::string readFile(const std::string &path);
bool fileExists(const std::string &path);

// A configurator test whose simulator logs its driver calls into a file of its own.
class CallLogTest : public CfgTest {
  protected:
    std::string callLog() const { return calls.path() + "calls.log"; }
    void truncateCalls() const;
    testing_support::TempFolder calls;
};

// A simulator tag block of the kind and signal with an hour's period (discrete tags 0 to 1).
simdriver::TagBlock simBlock(uint8_t kind, uint8_t signal, float initial = 0);
// One device with the tags of the blocks ("T0_0", "T1_0", ...) in its root group.
void fillSimDevice(TfrmDeviceView &v, const std::vector<simdriver::TagBlock> &blocks);
// The row focused and selected in the tag list, the tag commands updated.
void focusTagRow(TfrmDeviceView &v, int row);

} // namespace cfgp_test
