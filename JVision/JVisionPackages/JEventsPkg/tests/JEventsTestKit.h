#pragma once
// A project with real events databases for the package's tests: "БД А" (schema 2, the default),
// "БД Б" (schema 1) and "БД В" (schema 0) on the embedded engine, JEvents.xml naming them, the
// metering catalogue for the real parameter picker behind the fake host, two stations, a
// Settings.xml document and the host's dock sites. Times are UTC date-times; the tests run under
// TZ=Europe/Moscow.
#include "EventsFixture.h"
#include "FakeHostPicker.h"
#include "JEventsModel.h"
#include "JVisionFakeHost.h"
#include "TempProject.h"

#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <memory>
#include <pugixml.hpp>

namespace jevtest {

constexpr double kHour = 1.0 / 24;

struct Kit {
    // dbs: how many of the three databases JEvents.xml lists (А, then Б, then В).
    explicit Kit(int dbs = 2);
    ~Kit();

    testing_support::TempProject project;
    std::unique_ptr<testing_support::EventsDbFixture> a, b, c;
    testing_support::FakeHost host;
    std::unique_ptr<testing_support::FakeHostPicker> picker;
    pugi::xml_document settings;
    QMainWindow main;
    QTabWidget *bottom = nullptr;
    QMenu plugIns, adjust;
    unsigned char description[256] = {};
    // The project's databases by letter, as JEvents.xml names them.
    QUuid guidA, guidB, guidC;

    pugi::xml_node events() { return settings.child("Settings").child("Events"); }
    // The package state as the entry points leave it for this host (no window, no model).
    void bindHost();
    // A fresh model of the project, as the package makes it.
    jevpkg::TEventsModelPtr model();
    evs::TEvsGroup *group(const jevpkg::TEventsModelPtr &m, const char *name);
};

testing_support::FixtureEvent event(int group, const char *client, double time, const char *text, int type = 0);

} // namespace jevtest
