/*
 * Builds a throwaway project on disk plus a fake host, so package code can run against real event
 * databases. The constructor works in a fixed order: project files, three database fixtures, a
 * configuration saved to disk, then the host's answers. Saving comes before any model is made,
 * because the package takes its databases from the project's configuration. bindHost() copies the
 * host's interfaces into the process-wide package state, and model() does that first and then
 * acquires a model. The destructor clears that shared state again, so one test's window or models
 * do not reach the next.
 */
#include "JEventsTestKit.h"

#include "Frmevsautoload.h"

#include <QDir>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace jevtest {

using testing_support::EventsDbFixture;

testing_support::FixtureEvent event(int group, const char *client, double time, const char *text, int type) {
    testing_support::FixtureEvent e;
    e.groupId = group;
    e.client = client;
    e.time = time;
    e.text = text;
    e.type = type;
    return e;
}

// All three databases are created whatever dbs is; it only limits how many the saved configuration
// lists.
Kit::Kit(int dbs) {
    ::setenv("TZ", "Europe/Moscow", 1);
    ::tzset();
    testing_support::writeMeteringProject(project);
    project.writeStations("MyName=Центральная\r\nQuanStations=1", "[Station_1]\r\nID=1\r\nName=Удалённая\r\n");
    a = std::make_unique<EventsDbFixture>(project.path("Base/A.fdb"), 2);
    b = std::make_unique<EventsDbFixture>(project.path("Base/B.fdb"), 1);
    c = std::make_unique<EventsDbFixture>(project.path("Base/C.fdb"), 0);
    a->addGroup(1, "ALARMS", "Алармы", std::nullopt, 1);
    a->addGroup(2, "MESSAGES", "Сообщения", std::nullopt, 2);
    a->addGroup(12, "SERVER", "Сервер событий", std::nullopt, 3);
    b->addGroup(7, "ALARMS", "Алармы", std::nullopt, 1);
    c->addGroup(3, "ALARMS", "Алармы", std::nullopt, 1);

    evs::TEvsConfig cfg(project.projectFile());
    // EXPECT rather than ASSERT: gtest's fatal macros return from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(cfg.Categs.LoadDefaults(cfg.Icons));
    EventsDbFixture *fixtures[3] = {a.get(), b.get(), c.get()};
    const char *names[3] = {"БД А", "БД Б", "БД В"};
    QUuid *guids[3] = {&guidA, &guidB, &guidC};
    // The second bound caps dbs at the three fixtures; 0 lists none and leaves DefaultDB unset.
    for (int i = 0; i < dbs && i < 3; ++i) {
        evs::TDBEvents *db = cfg.DBs.Add(project.projectFile(), 0);
        db->Name = names[i];
        db->GUID = QUuid::createUuid();
        *guids[i] = db->GUID;
        db->DBPair.MainDB->FileName = fixtures[i]->path();
        db->DBPair.MainDB->UserName = "SYSDBA";
        if (!cfg.DBs.DefaultDB)
            cfg.DBs.DefaultDB = db;
        // Groups are read from the database before the merge. ALARMS has id 1 in А, 7 in Б and 3
        // in В, so tests look it up by name.
        db->LoadCategsFromDB(nullptr);
        cfg.Categs.MergeDBGroups(*db, cfg.Icons);
    }
    if (evs::TEvsGroup *alarms = cfg.Categs.FindGroupByName("ALARMS")) {
        alarms->Bold = true;
        alarms->Color = 255; // red
        alarms->BkColor = 0xC0FFFF;
    }
    cfg.Aliases.Items = {{"10.0.0.1", "Пульт", false}, {"10.0.0.2", "Сервер", false}};
    cfg.Aliases.Loaded = true;
    std::string error;
    EXPECT_TRUE(cfg.SaveEvsConfig(&error)) << error;
    cfg.DBs.Clear();

    picker = std::make_unique<testing_support::FakeHostPicker>(host, project.projectFile());
    EXPECT_TRUE(picker->ok()) << picker->error();
    picker->forwardBrowsing(host);
    settings.append_child("Settings");
    bottom = new QTabWidget;
    main.setCentralWidget(bottom);
    main.resize(900, 400);
    host.answer<QWidget *>("GetBottomDockSite", bottom);
    host.answer<QWidget *>("GetTopDockSite", &main);
    host.handle<void(const QString &, pugi::xml_node &)>("GetSettingsXMLNodeIntf",
                                                         [this](const QString &name, pugi::xml_node &n) {
                                                             pugi::xml_node root = settings.child("Settings");
                                                             const std::string s = name.toStdString();
                                                             // The node is created on the first request and
                                                             // reused later, so settings saved at one close are
                                                             // read at the next start.
                                                             n = root.child(s.c_str()) ? root.child(s.c_str())
                                                                                       : root.append_child(s.c_str());
                                                         });
    const QString file = QString::fromStdString(project.projectFile());
    host.handle<void(QString &)>("GetProjectFileName", [file](QString &n) { n = file; });
}

Kit::~Kit() {
    // The package lets go of this host before it goes.
    jevpkg::TPackageState &st = jevpkg::PkgState();
    // Window is already null while the window's destructor runs, and the model references are
    // dropped only after it.
    delete std::exchange(st.Window, nullptr);
    st.ExtensionModel.reset();
    st.ObjectModel.reset();
    st = jevpkg::TPackageState();
}

void Kit::bindHost() {
    jevpkg::TPackageState &st = jevpkg::PkgState();
    st.CS = host.GetInterface<IJVIBCriticalSecton>()->GetIBCriticalSecton();
    st.ProjectFile = project.projectFile();
    st.Picker = host.GetInterface<IJVParamPicker5>();
    st.DockSites = host.GetInterface<IJVDockSites>();
    st.Transparency = host.GetInterface<IJVTransparency>();
}

jevpkg::TEventsModelPtr Kit::model() {
    bindHost();
    return jevpkg::AcquireModel();
}

evs::TEvsGroup *Kit::group(const jevpkg::TEventsModelPtr &m, const char *name) {
    // A null model gives nullptr instead of being dereferenced.
    return m ? m->Config.Categs.FindGroupByName(name) : nullptr;
}

} // namespace jevtest
