#pragma once
// A viewer project: the station list, the passport catalogue, JEvents.xml with two events
// databases (schema versions 2 and 1) holding events around one local day, and private
// settings, runtime and rights environments for the test.
#include "Jevsmain.h"

#include "EventsFixture.h"
#include "TempProject.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jev_test {

using testing_support::utc;

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char *name, const std::string &value);
    ~ScopedEnv();

  private:
    std::string name_, old_;
    bool had_;
};

class ViewerProject {
  public:
    // The day the events are around: 31 March 2024 (local), the clock of the tests.
    static constexpr int kYear = 2024, kMonth = 3, kDay = 31;

    ViewerProject();
    ~ViewerProject();

    testing_support::TempProject project;
    std::unique_ptr<testing_support::EventsDbFixture> main, second;
    std::string projectFile() const { return project.projectFile(); }
    std::string mainGuid, secondGuid;

    // The settings store of a previous close: both databases checked, these groups checked.
    void writeRegistry(const std::vector<std::string> &groups = {"STARTSTOPGROUP", "ACQSERVERGROUP", "ALARMS",
                                                                 "MESSAGES"},
                       bool bothDatabases = true) const;
    // The settings store file of the test.
    std::string registryFile() const;
    // The events of the day at local times of the zone in force.
    void addEvents();

  private:
    testing_support::TempFolder config_;
    ScopedEnv configHome_;
};

// Runs the action on the first modal dialog (or any top-level dialog) of the class that appears.
class ModalDriver {
  public:
    ModalDriver(std::function<bool(QWidget *)> action, int timeoutMs = 10000);
    ~ModalDriver();
    bool fired() const { return fired_; }

  private:
    std::function<bool(QWidget *)> action_;
    QTimer timer_;
    int left_;
    bool fired_ = false;
};

// Processes events until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

// A local date-time of the tests' day as the window's clock.
QDateTime localTime(int day, int hour, int minute = 0, int second = 0, int ms = 0);

} // namespace jev_test
