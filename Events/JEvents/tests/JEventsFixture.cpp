/*
 * Builds a complete viewer project in temporary folders and gives tests the means to drive dialogs
 * and wait on the event loop. Constructing ViewerProject writes the stations, the passport
 * catalogue, two event databases and JEvents.xml; events and saved settings are separate steps, so
 * a test picks what exists before the viewer opens. Those later steps lean on the constructor:
 * addEvents uses the group ids added there, and writeRegistry uses the database GUIDs made there.
 * Settings go under a private XDG_CONFIG_HOME, which lasts as long as the project object.
 */
#include "JEventsFixture.h"

#include "HxDateTime.h"
#include "Jevstypes.h"

#include "Platform/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>

namespace jev_test {

// Whether the variable existed is kept apart from its value, because an unset variable and an
// empty one are restored differently. The old text is copied before setenv, which may invalidate
// the pointer from getenv.
ScopedEnv::ScopedEnv(const char *name, const std::string &value) : name_(name) {
    const char *old = std::getenv(name);
    had_ = old != nullptr;
    if (had_)
        old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        ::setenv(name_.c_str(), old_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

// Days count from 1 and may run past the month: day 32 gives 1 April, day 0 gives 29 February.
QDateTime localTime(int day, int hour, int minute, int second, int ms) {
    return QDateTime(QDate(ViewerProject::kYear, ViewerProject::kMonth, 1).addDays(day - 1),
                     QTime(hour, minute, second, ms));
}

namespace {
// UTC date-time of a local time of the tests' day (day 0 = 31 March, -1 the day before ...).
double at(int dayOffset, int hour, int minute = 0, int second = 0, int ms = 0) {
    // The day offset is added before the conversion, so the wall-clock hour stays put even if the
    // zone's offset changes between the days. at(1, 8) is 08:00 local on 1 April, then turned to
    // UTC.
    const double local =
        utc(ViewerProject::kYear, ViewerProject::kMonth, ViewerProject::kDay, hour, minute, second, ms) + dayOffset;
    return HxDateTime::LocalTimeToUTC(local);
}
} // namespace

// config_ must stay declared before configHome_ in the class: the variable takes the folder's
// path, and on destruction it is restored before the folder goes.
ViewerProject::ViewerProject() : project("Проект событий"), configHome_("XDG_CONFIG_HOME", config_.path()) {
    project.writeStations("MyName=Центральная\nLocalStationID=0\nQuanStations=1\n",
                          "[Station_1]\nID=3\nName=Насосная\nUDP_addr=127.0.0.1\n");
    // The alarm in addEvents points here with type 1, group 1 and passport 10, so change the ids
    // in both places.
    project.writeText("AcqServer/TagCalc.xml",
                      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n"
                      " <PasspType Id=\"1\" Name=\"Расчётные параметры\">\n"
                      "  <Group Id=\"1\" Name=\"Котельная\">\n"
                      "   <Passport Id=\"10\" Cipher=\"T_W\" Name=\"Температура воды\" Unit=\"°C\"/>\n"
                      "  </Group>\n"
                      " </PasspType>\n"
                      "</TagCalc>\n");
    main = std::make_unique<testing_support::EventsDbFixture>(project.path("Base/Events.fdb"), 2);
    second = std::make_unique<testing_support::EventsDbFixture>(project.path("Base/Second.fdb"), 1);
    // Ids belong to one database: ALARMS is 3 here and 5 in the second. addEvents files its events
    // by these numbers.
    main->addGroup(1, "STARTSTOPGROUP", "СДД - запуск/останов", std::nullopt, 1);
    main->addGroup(2, "ACQSERVERGROUP", "СДД - лог работы", std::nullopt, 2);
    main->addGroup(3, "ALARMS", "Алармы", std::nullopt, 3);
    main->addGroup(4, "CONTROLLERSEVENTS", "Журнал событий контроллеров", std::nullopt, 4);
    second->addGroup(5, "ALARMS", "Алармы", std::nullopt, 1);
    second->addGroup(6, "MESSAGES", "Сообщения", std::nullopt, 2);

    // JEvents.xml: the default categories, two databases, two aliases.
    evs::TEvsConfig cfg(project.projectFile());
    cfg.LocalStationId = 0;
    // Must come before the lookups below, whose results are dereferenced at once and so rely on
    // both names being among the defaults.
    cfg.Categs.LoadDefaults(cfg.Icons);
    evs::TEvsGroup *acq = cfg.Categs.FindGroupByName("ACQSERVERGROUP");
    acq->Italic = acq->Underline = true;
    evs::TEvsGroup *messages = cfg.Categs.FindGroupByName("MESSAGES");
    messages->Bold = true;
    messages->Color = 0x008000;
    const char *names[2] = {"Основная", "Вторая"};
    // The same two files created above under Base/, written with backslashes and relative to the
    // project.
    const char *files[2] = {"Base\\Events.fdb", "Base\\Second.fdb"};
    for (int i = 0; i < 2; ++i) {
        evs::TDBEvents *db = cfg.DBs.Add(project.projectFile(), 0);
        db->GUID = QUuid::createUuid();
        db->Name = names[i];
        db->DBPair.MainDB->FileName = files[i];
        db->DBPair.MainDB->UserName = "SYSDBA";
    }
    cfg.DBs.DefaultDB = cfg.DBs[0];
    // The GUIDs differ on every run, so their text is kept for writeRegistry to name the checked
    // databases.
    mainGuid = evs::guidText(cfg.DBs[0]->GUID);
    secondGuid = evs::guidText(cfg.DBs[1]->GUID);
    cfg.Aliases.Items = {{"127.0.0.1", "Пульт", false}, {"10.0.0.5", "Сервер", false}};
    cfg.Aliases.Loaded = true;
    cfg.Stations.LoadFromStationsIni(project.projectFile(), 0, cfg.DBs);
    std::string error;
    // A throw here unwinds the members already built, which also restores XDG_CONFIG_HOME.
    if (!cfg.SaveEvsConfig(&error))
        throw std::runtime_error("JEvents.xml not written: " + error);
}

ViewerProject::~ViewerProject() = default;

// Puts seven events in the main database and two in the second. Some sit on the edges of the day:
// 00:00 on 31 March, 00:00 on 1 April, one second after that, and 10:00 on 30 March.
void ViewerProject::addEvents() {
    using testing_support::FixtureEvent;
    auto ev = [](int group, const char *client, double time, const char *text, int type = 0) {
        FixtureEvent e;
        e.groupId = group;
        e.client = client;
        e.time = time;
        e.text = text;
        e.type = type;
        return e;
    };
    FixtureEvent alarm = ev(3, "10.0.0.5", at(0, 9), "Температура выше нормы", 3);
    alarm.value = 85.25f;
    alarm.station = 0, alarm.passpType = 1, alarm.zoneGroup = 1, alarm.passpId = 10;
    // Half a second before the event itself, so the two times can be told apart; the
    // acknowledgement falls on the next day.
    alarm.passpTime = at(0, 8, 59, 59, 500);
    alarm.acked = true, alarm.ackTime = at(1, 8), alarm.ackUser = "Иванов", alarm.priority = 5, alarm.user = "Петров";
    FixtureEvent tu = ev(4, "127.0.0.1", at(0, 10), "Уставка изменена", 14);
    tu.cipher = "TU-5";
    for (const FixtureEvent &e :
         {ev(1, "127.0.0.1", at(0, 0), "Запуск сервера"), ev(2, "10.0.0.5", at(0, 6, 30, 15, 250), "Опрос станции"),
          alarm, tu, ev(1, "127.0.0.1", at(1, 0), "Останов сервера"),
          ev(3, "10.0.0.5", at(-1, 10), "Вчерашний аларм", 3), ev(1, "127.0.0.1", at(1, 0, 0, 1), "Завтрашнее")})
        main->addEvent(e);
    FixtureEvent second1 = ev(5, "127.0.0.1", at(0, 12), "Аларм второй БД", 5);
    second1.acked = true, second1.ackTime = at(0, 12, 5), second1.ackUser = "Сидоров";
    second->addEvent(second1);
    second->addEvent(ev(6, "10.0.0.7", at(0, 13), "Сообщение оператору", 9));
}

std::string ViewerProject::registryFile() const {
    return platform::RegistryKey::settingsFile().toStdString();
}

void ViewerProject::writeRegistry(const std::vector<std::string> &groups, bool bothDatabases) const {
    const QString root = jev::kRegistryKey;
    {
        platform::RegistryKey key(root);
        key.writeInteger("RefreshT", 5000);
        key.writeInteger("ColTWidth", 120);
        key.writeInteger("ColDTWidth", 120);
        key.writeInteger("SortMode", 2);
        // The process tests count on 1 for the single running copy and overwrite it with 0 to let
        // two run.
        key.writeInteger("OneCopy", 1);
        key.writeInteger("ElTrEvs.SortSection", 2);
        key.writeInteger("ElTrEvs.SortDir", 2);
    }
    {
        platform::RegistryKey key(root + "\\PrintEvents");
        key.writeInteger("PrintGrps", 0);
        key.writeInteger("PrintFormat", 0);
    }
    {
        platform::RegistryKey key(root + "\\ListEvsCols");
        // PosN holds a column index, while ColNV and ColNW are keyed by that index. If column 4
        // has position 2, this writes Pos2=4, Col4V=1 and Col4W with its default width.
        for (int pos = 0; pos < jev::kColumnCount; ++pos)
            for (int c = 0; c < jev::kColumnCount; ++c)
                if (jev::columnInfo(c).Position == pos) {
                    key.writeInteger(QString("Pos%1").arg(pos), c);
                    key.writeInteger(QString("Col%1V").arg(c), 1);
                    key.writeInteger(QString("Col%1W").arg(c), jev::columnInfo(c).Width);
                }
    }
    {
        platform::RegistryKey key(root + "\\DBsChecked");
        key.writeString("DB0", QString::fromStdString(mainGuid));
        if (bothDatabases)
            key.writeString("DB1", QString::fromStdString(secondGuid));
    }
    {
        platform::RegistryKey key(root + "\\CategExp");
        const char *categs[] = {"Сервер", "Технология", "История", "Служебные"};
        for (int n = 0; n < 4; ++n)
            key.writeString(QString("Ctg%1").arg(n), categs[n]);
    }
    {
        platform::RegistryKey key(root + "\\GroupCheck");
        // Entries are numbered from Grp0 without gaps. Nothing here removes old ones, so a later
        // call with a shorter list leaves the tail of the longer one.
        for (size_t n = 0; n < groups.size(); ++n)
            key.writeString(QString("Grp%1").arg(n), QString::fromStdString(groups[n]));
        key.sync();
    }
}

// The limit is counted in 20 ms ticks, 500 for the default 10000. Ticks come only while an event
// loop runs, including a dialog's own exec(), so create the driver before the call that opens the
// dialog.
ModalDriver::ModalDriver(std::function<bool(QWidget *)> action, int timeoutMs)
    : action_(std::move(action)), left_(timeoutMs / 20) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (--left_ < 0) {
            timer_.stop();
            return;
        }
        QWidget *w = QApplication::activeModalWidget();
        // Without an active modal widget a visible top-level dialog is taken; if several are open,
        // the last in the list wins.
        if (!w)
            for (QWidget *top : QApplication::topLevelWidgets())
                if (qobject_cast<QDialog *>(top) && top->isVisible())
                    w = top;
        // An action that returns false has not found its dialog yet and is tried again on the next
        // tick; true ends the polling.
        if (w && action_(w)) {
            fired_ = true;
            timer_.stop();
        }
    });
    timer_.start();
}

ModalDriver::~ModalDriver() {
    timer_.stop();
}

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout.
bool waitFor(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the pause keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    return true;
}

} // namespace jev_test
