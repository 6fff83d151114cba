// alarmsetup_start: the alarm configurator's start-up with 50 000 passports and 10 000 alarms
// over four stations (passport tree, alarms loaded and bound, trees filled), beside enumerating
// the same catalogue through the parameter picker alone (browse tree, passports and their
// ciphers); and one save of the four files. Target: start-up at most twice the enumeration.
#include "AlarmSetupMain.h"
#include "Projwork.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/VTDXML.h"
#include "Platform/Cp1251.h"
#include "TempProject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Station 0 is the project's main station and the others are numbered from 1, so this count
// includes it.
constexpr int kStations = 4;
constexpr int kGroups = 50;            // per station
constexpr int kPerGroup = 250;         // passports per group: 4 x 50 x 250 = 50 000
// Must stay divisible by 10, because makeProject splits the alarms evenly over ten groups with
// integer division.
constexpr int kAlarmsPerStation = 2500; // 10 000 alarms

// Stands in for the rights and events libraries: each load succeeds and each action is allowed.
// The measured start-up therefore contains no time spent in them and cannot be stopped by a
// refused right.
class NoLibraries : public alarmsetup::TAlarmSetupLibraries {
  public:
    bool LoadRights() override { return true; }
    bool InitRights(TSh_Init *) override { return true; }
    bool CheckAction(const std::string &, uint8_t, uint8_t) override { return true; }
    std::string UserName() override { return "bench"; }
    void FreeRights() override {}
    bool LoadEvents() override { return true; }
    bool InitEvents(const std::string &) override { return true; }
    int32_t OpenEventsGroup(const std::string &, const std::string &, const std::string &) override { return 1; }
    void AddEvent(int32_t, const std::string &, const std::string &) override {}
    void FreeEvents() override {}
};

// Gives the subfolder of a station below both AcqServer and Alarms. Station 0 has its files
// directly in the folder, so it yields an empty string; station 2 yields "Station_2/".
std::string stationFolder(int s) {
    return s == 0 ? std::string() : "Station_" + std::to_string(s) + "/";
}

// Writes the stations, one catalogue per station and one alarm file per station. Passport ids
// repeat from station to station, so only the station number together with the id is unique.
void makeProject(testing_support::TempProject &p) {
    // QuanStations counts the stations besides station 0, so four stations give 3, followed by
    // three sections.
    std::string stations = "MyName=Станция 0\r\nQuanStations=" + std::to_string(kStations - 1) + "\r\n";
    std::string sections;
    for (int s = 1; s < kStations; ++s)
        sections += "[Station_" + std::to_string(s) + "]\r\nID=" + std::to_string(s) + "\r\nName=Станция " +
                    std::to_string(s) + "\r\n";
    p.writeStations(stations, sections);
    for (int s = 0; s < kStations; ++s) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n <PasspType Id=\"1\" "
                          "Name=\"Расчётные параметры\">\n";
        for (int g = 1; g <= kGroups; ++g) {
            xml += "  <Group Id=\"" + std::to_string(g) + "\" Name=\"Цех " + std::to_string(g) + "\">\n";
            for (int i = 0; i < kPerGroup; ++i) {
                // Runs on through the groups of a station: the first passport of group 2 is 251
                // and the last of group 50 is 12 500.
                const int id = (g - 1) * kPerGroup + i + 1;
                xml += "   <Passport Id=\"" + std::to_string(id) + "\" Cipher=\"P" + std::to_string(s) + "_" +
                       std::to_string(id) + "\" Name=\"Параметр " + std::to_string(id) + "\" Kind=\"" +
                       (i % 3 == 0 ? "2" : "1") + "\"/>\n";
            }
            xml += "  </Group>\n";
        }
        xml += " </PasspType>\n</TagCalc>\n";
        p.writeText("AcqServer/" + stationFolder(s) + "TagCalc.xml", xml);
        // Alarms spread over ten groups, every fifth passport.
        std::string alarms = "<Alarms><OwnCfg>True</OwnCfg><Groups>";
        for (int g = 0; g < 10; ++g) {
            alarms += "<Grp Name=\"Группа " + std::to_string(g) + "\"><OwnCfg>False</OwnCfg><Alarms>";
            for (int i = 0; i < kAlarmsPerStation / 10; ++i) {
                // Steps by five through the station's ids: group 0 starts at 1, and the last alarm
                // of group 9 gets (9 x 250 + 249) x 5 + 1 = 12 496. That stays within the 12 500
                // passports, and no passport is used twice.
                const int id = (g * (kAlarmsPerStation / 10) + i) * 5 + 1;
                alarms += "<Alarm><StId>" + std::to_string(s) + "</StId><Type>1</Type><GrId>1</GrId><PsId>" +
                          std::to_string(id) + "</PsId></Alarm>";
            }
            alarms += "</Alarms></Grp>";
        }
        alarms += "</Groups></Alarms>";
        p.writeText("Alarms/" + stationFolder(s) + "Alarms.xml", alarms, true);
    }
}

// Walks the picker's browse tree as a program that lists the catalogue does.
long enumerate(TParamPicker &picker) {
    long passports = 0;
    // A std::function is needed because the lambda calls itself. It works on the picker's current
    // browse position, which is state shared by all levels of the walk.
    std::function<void()> walk = [&] {
        int32_t count = 0;
        TPasspState **states = nullptr;
        int32_t *images = nullptr;
        if (picker.ENUMPASSPORTS(&count, &states, &images) == 0)
            for (int32_t i = 0; i < count; ++i) {
                // The information call gets a local copy, so it cannot alter the picker's own
                // array during the loop.
                TPasspState s = *states[i];
                TPassportInfo info{};
                // Only passports whose information could be fetched are counted, so the total also
                // shows that the lookups worked.
                if (picker.SPGETPASSPORTINFORMATION(&s, &info))
                    ++passports;
            }
        int32_t groups = 0;
        TPickerTreeItem *items = nullptr;
        // A position without subgroups ends the recursion here, and so does a failed call.
        if (picker.ENUMGROUPS2(&groups, &items) != 0 || groups <= 0)
            return;
        // The names are copied before descending, because the recursive call enumerates again and
        // the picker's array need not survive that.
        std::vector<std::string> names;
        for (int32_t i = 0; i < groups; ++i)
            names.push_back(items[i].Name ? items[i].Name : "");
        // Each successful step down is matched by one step up, so the next sibling is looked up at
        // the right level. After a failed step down the position has not moved, and no step up
        // follows.
        for (const std::string &n : names)
            if (picker.CHANGEBROWSEPOSITION(1, n.c_str()) == 0) {
                walk();
                picker.CHANGEBROWSEPOSITION(0, nullptr);
            }
    };
    // The walk is relative to the current position, so it has to be sent to the starting point
    // first.
    picker.CHANGEBROWSEPOSITION(2, nullptr);
    walk();
    return passports;
}

// Returns the shortest run in milliseconds. Whatever the callable writes to outer variables is
// left from its last run, which need not be the fastest.
template <class F> double bestOf(int runs, F &&f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 0);
    // Settings go to a temporary folder, so the run neither reads nor changes the user's own. The
    // variables are set before QApplication is built, because Qt picks its platform plugin then.
    testing_support::TempFolder home;
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    QApplication app(argc, argv);
    testing_support::TempProject project;
    makeProject(project);
    const int runs = 3;

    // The picker alone (its catalogue read once, as the program's start reads it too).
    TParamPicker picker;
    if (!picker.Loaded()) {
        std::fprintf(stderr, "the picker did not load: %s\n", picker.LastError.c_str());
        return 1;
    }
    // The picker alone: its start on the project, then the walk over its catalogue.
    long listed = 0;
    double initMs = 0, walkMs = 0;
    // The time includes shutting the picker down, which neither part figure covers. The parts come
    // from the last run, so they need not add up to this best time.
    const double enumMs = bestOf(runs, [&] {
        QElapsedTimer t;
        t.start();
        picker.SPINITIALIZE(0, 0, project.projectFile().c_str());
        initMs = t.nsecsElapsed() / 1e6;
        listed = enumerate(picker);
        walkMs = t.nsecsElapsed() / 1e6 - initMs;
        picker.SPDEINITIALIZE(0);
    });
    // Needed again because the timed function ends by deinitialising the picker. It now stays open
    // until the tree and the binding have been measured.
    picker.SPINITIALIZE(0, 0, project.projectFile().c_str());
    // This tree is thrown away at once; the binding below uses one built afresh.
    double treeMs = bestOf(1, [&] { alarms::BuildPasspTree(picker); });

    // Binding the alarms by searching the tree for every alarm (the way before the index).
    std::unique_ptr<alarms::TPasspGroup> tree = alarms::BuildPasspTree(picker);
    double searchMs = 0, indexMs = 0;
    {
        // The index is built from the tree and sits in an inner block, so it is gone before the
        // tree is released.
        alarms::TPasspIndex index(*tree);
        // Loads the alarm files of all stations into new station objects. A null index selects the
        // search through the tree for every alarm.
        auto load = [&](bool withIndex) {
            for (int s = 0; s < kStations; ++s) {
                alarms::TStation st;
                st.StationId = s;
                st.Folder = project.folder() + "Alarms/" + stationFolder(s);
                st.PasspTree = tree.get();
                st.PasspIndex = withIndex ? &index : nullptr;
                TVTDXML nav;
                st.Load(nav);
            }
        };
        // The search is timed once, while the indexed loading is the best of three runs.
        searchMs = bestOf(1, [&] { load(false); });
        indexMs = bestOf(runs, [&] { load(true); });
    }
    // The tree and the picker are released first, so the window does its own loading from the
    // beginning.
    tree.reset();
    picker.SPDEINITIALIZE(0);

    // The program's start-up: constructing the window to the end of its start-up sequence.
    double startMs = 0, saveMs = 0;
    size_t alarmsLoaded = 0;
    // The timed function also closes and destroys the window, and its first run contains the
    // saves. The minimum over several runs is what keeps the saves out of the start-up time, so
    // the number of runs must stay above one.
    startMs = bestOf(runs, [&] {
        Projwork::Reset();
        alarmsetup::TAlarmSetupMainForm form(QStringList{QString::fromStdString(project.projectFile())}, nullptr,
                                             std::make_unique<NoLibraries>());
        // Start-up continues inside the event loop, so events have to be processed here until the
        // window reports that it has started.
        while (!form.Started)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Cleared in each run; otherwise three runs would add up to 30 000 alarms.
        alarmsLoaded = 0;
        for (const auto &st : form.Stations)
            alarmsLoaded += static_cast<size_t>(st->AlarmCount());
        if (saveMs == 0) {
            form.NoteChange(form.CurrentGroup);
            saveMs = bestOf(runs, [&] { form.SaveAll(); });
        }
        form.SaveAction->setEnabled(false);
        form.close();
    });

    std::printf("alarmsetup_start: %d stations, %ld passports, %zu alarms\n", kStations, listed, alarmsLoaded);
    std::printf("  enumeration through the picker alone: %8.1f ms  (its start %.1f ms, the walk %.1f ms)\n", enumMs,
                initMs, walkMs);
    std::printf("  the passport tree of the start-up:    %8.1f ms\n", treeMs);
    std::printf("  start-up of AlarmSetup:               %8.1f ms  (%.2f x the enumeration; target at most 2: %s)\n",
                startMs, startMs / enumMs, startMs <= 2 * enumMs ? "met" : "not met");
    std::printf("  loading and binding 10 000 alarms: %.1f ms with the index, %.1f ms searching the tree\n", indexMs, searchMs);
    std::printf("  one save of the four files:           %8.1f ms\n", saveMs);
    return 0;
}
