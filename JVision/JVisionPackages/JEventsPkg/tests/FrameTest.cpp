// The event list frame over real events databases: the cell texts and row looks, what a refresh
// selects, unreachable and failing databases, the by-days mode across midnight, the scroll rule
// and the scaled sizes.
#include "Frameevslist.h"
#include "JEventsTestKit.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace jevtest;
using testing_support::utc;

namespace {

struct ClockGuard {
    std::function<double()> saved = jevpkg::NowUTC();
    ~ClockGuard() { jevpkg::NowUTC() = saved; }
    void set(double t) {
        jevpkg::NowUTC() = [t] { return t; };
    }
};

// The head of the metering project's parameter "Ток фазы A" as the picker lists it.
TPasspHead meteringHead(testing_support::FakeHost &host) {
    TPasspHeadPtrList *list = host.GetPassportsInGroup(QStringLiteral("Контроллеры\\Центральная\\УСПД подстанции"));
    return list && !list->empty() ? *list->front() : TPasspHead{0, 0, 0, 0};
}

QStringList cells(const jevpkg::TEvsRow &r) {
    QStringList out;
    for (const QString &c : r.Cells)
        out << c;
    return out;
}

} // namespace

TEST(EventListFrame, CellTextsAndRowLooks) {
    Kit kit;
    ClockGuard clock;
    const double day = utc(2026, 12, 20);
    const TPasspHead head = meteringHead(kit.host);
    ASSERT_NE(head.GroupID, 0) << "the picker lists the metering point";

    auto e1 = event(1, "10.0.0.1", day + 10 * kHour + 0.123 / 86400, "Авария ввода", 3);
    e1.user = "Иванов";
    e1.value = 12.5f;
    e1.priority = 4;
    e1.acked = true;
    e1.ackTime = day + 1 + 2 * kHour; // the next local day
    e1.ackUser = "Оператор";
    e1.station = head.StationID;
    e1.passpType = head.PasspType;
    e1.zoneGroup = head.GroupID;
    e1.passpId = head.PasspID;
    e1.passpTime = day + 9 * kHour + 59.0 / 1440;
    auto e2 = event(1, "10.0.0.9", day + 11 * kHour, "Команда ТУ", 14);
    e2.cipher = "TU1";
    e2.station = 255;
    auto e3 = event(1, "10.0.0.2", day + 12 * kHour, "ТУ DutyAscue", 15);
    e3.cipher = "ZONE|PARAM";
    e3.acked = true;
    e3.ackTime = day + 12.5 * kHour; // the same local day
    for (const auto &e : {e1, e2, e3})
        kit.a->addEvent(e);

    auto model = kit.model();
    ASSERT_TRUE(model);
    TFrameEvsList f(nullptr);
    f.Groups = {kit.group(model, "ALARMS")};
    f.TypeQuery = 0;
    f.SortDir = 0;
    f.ShowMsec = true;
    clock.set(day + 20 * kHour);
    f.ReloadLocalGroups(); // as the owners do at work mode
    f.RefreshEvents();
    ASSERT_EQ(f.Rows()->rowCount(), 3);
    const auto &rows = f.Rows()->Rows();

    TPasspInfo info;
    ASSERT_TRUE(kit.host.GetPasspInfo(&head, &info));
    QString station, zone;
    kit.host.GetStationName(head.StationID, station);
    kit.host.GetGroupName(head.StationID, head.GroupID, head.PasspType, zone);
    EXPECT_EQ(station, QStringLiteral("Центральная"));

    const QStringList first = cells(rows[0]);
    const QStringList expected1 = {"",           "ALARMS",         "Алармы",
                                   "Пульт",      "20.12.2026",     "13:00:00.123",
                                   "Авария ввода", "Иванов",       info.Cipher,
                                   first[9],     "ВАУ",            "Выше среднего",
                                   "Заквитирован", "21.12.2026 05:00:00.000", "Оператор",
                                   station,      zone,             "12:59:00.000"};
    EXPECT_EQ(first, expected1);
    EXPECT_TRUE(first[9] == "12.5" || first[9] == "12,5") << first[9].toStdString();
    // No passport: columns 8 (but the cipher of type 14), 15, 16 and 17 empty; the client id
    // without an alias.
    const QStringList second = cells(rows[1]);
    EXPECT_EQ(second[3], "10.0.0.9");
    EXPECT_EQ(second[8], "TU1");
    EXPECT_EQ(second[10], "ТУ");
    for (int c : {9, 12, 13, 14, 15, 16, 17})
        EXPECT_TRUE(second[c].isEmpty()) << c;
    // Type 15: zone and cipher from the one text; an acknowledgement of the same day as a time.
    const QStringList third = cells(rows[2]);
    EXPECT_EQ(third[8], "PARAM");
    EXPECT_EQ(third[16], "ZONE");
    EXPECT_EQ(third[10], "ТУ DutyAscue");
    EXPECT_EQ(third[13], "15:30:00.000");
    // The group's look.
    EXPECT_TRUE(rows[0].Bold);
    EXPECT_FALSE(rows[0].Italic);
    EXPECT_EQ(rows[0].Color, 255);
    EXPECT_EQ(rows[0].BkColor, 0xC0FFFF);
    // Without milliseconds.
    f.ShowMsec = false;
    f.RefreshEvents();
    EXPECT_EQ(f.Rows()->Rows()[0].Cells[5], "13:00:00");
}

TEST(EventListFrame, WhatARefreshSelects) {
    Kit kit(3);
    ClockGuard clock;
    const double day = utc(2026, 12, 20);
    // 150 events in А and in Б, a minute apart, interleaved.
    std::vector<testing_support::FixtureEvent> inA, inB;
    for (int i = 0; i < 150; ++i) {
        inA.push_back(event(1, "10.0.0.1", day + (2 * i) / 1440.0, "А"));
        inB.push_back(event(7, "10.0.0.1", day + (2 * i + 1) / 1440.0, "Б"));
    }
    kit.a->addEvents(inA.data(), inA.size());
    kit.b->addEvents(inB.data(), inB.size());
    auto onlyZone = event(3, "10.0.0.1", day + 0.5, "В без типов и зон");
    kit.c->addEvent(onlyZone);

    auto model = kit.model();
    TFrameEvsList f(nullptr);
    // No group selected: no query at all (no connection is even made).
    f.RefreshEvents();
    EXPECT_EQ(f.Rows()->rowCount(), 0);
    for (size_t i = 0; i < model->Config.DBs.Count(); ++i)
        EXPECT_FALSE(model->Config.DBs[i]->DBPair.MainDB->Connected);

    // The local station reads А and Б; the last 100 events of each, oldest first.
    f.DefSelDB = false;
    TStMatchDB *local = f.StMatchDBs.FindStation(0);
    ASSERT_TRUE(local);
    local->DBs = {model->Config.DBs.FindByGUID(kit.guidA), model->Config.DBs.FindByGUID(kit.guidB)};
    f.ReloadLocalGroups();
    f.Groups = {kit.group(model, "ALARMS")};
    f.TypeQuery = 1;
    f.CntEvs = 100;
    f.SortDir = 0;
    f.RefreshEvents();
    const auto &rows = f.Rows()->Rows();
    ASSERT_EQ(rows.size(), 200u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1].Cells[5], rows[i].Cells[5]) << i;
    // The oldest shown of А is its 51st event (local 03:00 + 100 minutes).
    EXPECT_EQ(rows[0].Cells[5], "04:40:00");
    EXPECT_EQ(rows.back().Cells[5], "07:59:00");
    f.SortDir = 1;
    f.RefreshEvents();
    EXPECT_EQ(f.Rows()->Rows()[0].Cells[5], "07:59:00");

    // The schema-0 database В ignores the types and zones the others are filtered by.
    local->DBs.push_back(model->Config.DBs.FindByGUID(kit.guidC));
    f.ReloadLocalGroups();
    f.TypeQuery = 0;
    f.CntHours = 48;
    clock.set(day + 1);
    f.EvtTypes = {3};
    f.RefreshEvents();
    ASSERT_EQ(f.Rows()->rowCount(), 1);
    EXPECT_EQ(f.Rows()->Rows()[0].Cells[6], "В без типов и зон");
}

TEST(EventListFrame, UnreachableAndFailingDatabases) {
    Kit kit;
    ClockGuard clock;
    const double day = utc(2026, 12, 20);
    kit.a->addEvent(event(1, "10.0.0.1", day + kHour, "из А"));
    kit.b->addEvent(event(7, "10.0.0.1", day + 2 * kHour, "из Б"));
    clock.set(day + 3 * kHour);
    auto model = kit.model();
    evs::TDBEvents *dbA = model->Config.DBs.FindByGUID(kit.guidA);
    evs::TDBEvents *dbB = model->Config.DBs.FindByGUID(kit.guidB);
    TFrameEvsList f(nullptr);
    f.DefSelDB = false;
    f.StMatchDBs.FindStation(0)->DBs = {dbA, dbB};
    f.Groups = {kit.group(model, "ALARMS")};
    auto texts = [&] {
        QStringList out;
        for (const auto &r : f.Rows()->Rows())
            out << r.Cells[6];
        return out;
    };

    // The main database of А is missing: the reserve stands in.
    const std::string real = dbA->DBPair.MainDB->FileName;
    dbA->DBPair.MainDB->FileName = kit.project.path("Base/missing.fdb");
    dbA->DBPair.Reserving = true;
    dbA->DBPair.ReserveDB->FileName = real;
    dbA->DBPair.ReserveDB->UserName = "SYSDBA";
    f.ReloadLocalGroups();
    f.RefreshEvents();
    EXPECT_EQ(texts(), QStringList({"из Б", "из А"}));
    EXPECT_TRUE(dbA->DBPair.ReserveDB->Connected);
    EXPECT_TRUE(dbA->DBPair.MainDB->FileName.find("missing") != std::string::npos) << "the places are restored";

    // Main and reserve unreachable: А adds nothing, Б still loads, and А is not tried again
    // before the retry interval has passed.
    dbA->DBPair.ReserveDB->Disconnect();
    dbA->DBPair.ReserveDB->FileName = kit.project.path("Base/missing2.fdb");
    jevpkg::TEventsModel::RetryInterval() = std::chrono::milliseconds(60000);
    f.RefreshEvents();
    f.RefreshEvents();
    EXPECT_EQ(texts(), QStringList({"из Б"}));
    EXPECT_TRUE(f.ElTrEvs->toolTip().isEmpty());
    dbA->DBPair.MainDB->FileName = real;
    f.RefreshEvents();
    EXPECT_EQ(texts(), QStringList({"из Б"})) << "no attempt inside the interval";
    jevpkg::TEventsModel::RetryInterval() = std::chrono::milliseconds(0);
    f.RefreshEvents();
    EXPECT_EQ(texts(), QStringList({"из Б", "из А"}));
    jevpkg::TEventsModel::RetryInterval() = std::chrono::milliseconds(30000);

    // Б fails its query: it adds nothing, А still loads, no message.
    dbB->DBPair.MainDB->Disconnect();
    kit.b->db().execImmediate("DROP TABLE LIST_EVENTS");
    kit.b->db().detach();
    jevpkg::TEventsModel::RetryInterval() = std::chrono::milliseconds(0);
    f.RefreshEvents();
    jevpkg::TEventsModel::RetryInterval() = std::chrono::milliseconds(30000);
    EXPECT_TRUE(dbB->DBPair.MainDB->Connected);
    EXPECT_EQ(texts(), QStringList({"из А"}));
    EXPECT_TRUE(f.ElTrEvs->toolTip().isEmpty());
}

TEST(EventListFrame, ByDaysAcrossMidnight) {
    Kit kit;
    ClockGuard clock;
    const double day = utc(2026, 12, 20); // local 20.12 03:00
    kit.a->addEvent(event(1, "10.0.0.1", day + 20.9 * kHour, "вечер 20-го")); // local 23:54
    kit.a->addEvent(event(1, "10.0.0.1", day + 21.1 * kHour, "ночь 21-го"));  // local 00:06
    kit.a->addEvent(event(1, "10.0.0.1", day - 4 * kHour, "19-е"));           // local 19.12 23:00
    clock.set(day + 20.99 * kHour); // local 20.12 23:59
    auto model = kit.model();
    TFrameEvsList f(nullptr);
    EXPECT_EQ(f.DatePicker->date(), QDate(2026, 12, 20));
    f.Groups = {kit.group(model, "ALARMS")};
    f.TypeQuery = 2;
    f.UpdateToolBar();
    f.ReloadLocalGroups();
    EXPECT_FALSE(f.ToolBar->isHidden());
    f.TimerTimer();
    ASSERT_EQ(f.Rows()->rowCount(), 1);
    EXPECT_EQ(f.Rows()->Rows()[0].Cells[6], "вечер 20-го");
    EXPECT_TRUE(f.Timer->isActive());

    // Midnight passes while today is shown: the view moves to the new day.
    clock.set(day + 21.2 * kHour);
    f.TimerTimer();
    EXPECT_EQ(f.DatePicker->date(), QDate(2026, 12, 21));
    EXPECT_EQ(f.MaxDate(), QDate(2026, 12, 21));
    EXPECT_EQ(f.CurrentDay, TFrameEvsList::DayNumber(QDate(2026, 12, 21)));
    ASSERT_EQ(f.Rows()->rowCount(), 1);
    EXPECT_EQ(f.Rows()->Rows()[0].Cells[6], "ночь 21-го");

    // A past day does not refresh on the timer; forward to today it does again.
    f.TlBtnDayBefore->click();
    f.TlBtnDayBefore->click();
    EXPECT_EQ(f.DatePicker->date(), QDate(2026, 12, 19));
    EXPECT_EQ(f.Rows()->Rows()[0].Cells[6], "19-е");
    EXPECT_FALSE(f.Timer->isActive());
    EXPECT_TRUE(f.TlBtnDayAfter->isEnabled());
    f.TimerTimer();
    EXPECT_FALSE(f.Timer->isActive());
    f.TlBtnDayAfter->click();
    f.TlBtnDayAfter->click();
    EXPECT_EQ(f.DatePicker->date(), QDate(2026, 12, 21));
    EXPECT_TRUE(f.Timer->isActive());
    EXPECT_FALSE(f.TlBtnDayAfter->isEnabled());
}

TEST(EventListFrame, ScrollRuleKeepsTheTopRow) {
    Kit kit;
    ClockGuard clock;
    const double day = utc(2026, 12, 20);
    std::vector<testing_support::FixtureEvent> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(event(1, "10.0.0.1", day + i / 1440.0, ("событие " + std::to_string(i)).c_str()));
    kit.a->addEvents(many.data(), many.size());
    clock.set(day + 2 * kHour);
    auto model = kit.model();
    TFrameEvsList f(nullptr);
    f.resize(500, 200);
    f.show();
    f.Groups = {kit.group(model, "ALARMS")};
    f.ReloadLocalGroups();
    f.RefreshEvents();
    QScrollBar *bar = f.ElTrEvs->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0) << "newest first, at the top";

    struct Case {
        QAbstractSlider::SliderAction action;
        bool scrolled;
    } cases[] = {{QAbstractSlider::SliderSingleStepAdd, true}, {QAbstractSlider::SliderSingleStepSub, true},
                 {QAbstractSlider::SliderPageStepAdd, true},   {QAbstractSlider::SliderPageStepSub, true},
                 {QAbstractSlider::SliderToMaximum, false},    {QAbstractSlider::SliderToMinimum, false}};
    for (const Case &c : cases) {
        f.Scrolled = !c.scrolled;
        bar->triggerAction(c.action);
        EXPECT_EQ(f.Scrolled, c.scrolled) << int(c.action);
    }
    // A line down: the next refreshes keep that event at the top.
    bar->setValue(0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const QString top = f.Rows()->Rows()[size_t(f.ElTrEvs->indexAt(QPoint(1, 1)).row())].Cells[6];
    kit.a->addEvent(event(1, "10.0.0.1", day + 61.0 / 1440, "новое"));
    f.RefreshEvents();
    EXPECT_EQ(f.Rows()->Rows()[size_t(f.ElTrEvs->indexAt(QPoint(1, 1)).row())].Cells[6], top);
    // Releasing the thumb clears it: the newest event comes back into view.
    emit bar->sliderReleased();
    EXPECT_FALSE(f.Scrolled);
    f.RefreshEvents();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(f.Rows()->Rows()[0].Cells[6], "новое");
}

TEST(EventListFrame, ApplySizesScalesAndCuts) {
    Kit kit;
    auto model = kit.model();
    TFrameEvsList f(nullptr);
    struct Case {
        double scale;
        int column, base, width;
    } cases[] = {{1.5, 1, 100, 150}, {0.75, 9, 35, 26}, {2.0, 6, 300, 600}, {1.0, 3, 120, 120}, {0.75, 7, 85, 63}};
    f.SetColumnVisible(9, true);
    for (const Case &c : cases) {
        f.Scale = c.scale;
        f.ApplySizes();
        EXPECT_EQ(f.BaseWidths[size_t(c.column)], c.base);
        EXPECT_EQ(f.ElTrEvs->columnWidth(c.column), c.width) << c.scale;
    }
    f.Scale = 0.75;
    f.ApplySizes();
    EXPECT_EQ(f.ElTrEvs->header()->height(), 12);
    EXPECT_EQ(f.ElTrEvs->verticalScrollBar()->width(), 12);
    EXPECT_EQ(f.ScrollButtonSize, 12);
    EXPECT_EQ(f.ElTrEvs->columnWidth(0), 20) << "the icon column keeps its width";
}

TEST(EventListFrame, AHungServerHoldsARefreshAtMostTheConnectTimeout) {
    Kit kit;
    ClockGuard clock;
    const double day = utc(2026, 12, 20);
    kit.a->addEvent(event(1, "10.0.0.1", day + kHour, "из А"));
    clock.set(day + 3 * kHour);
    // A peer that takes the connection and never answers.
    QTcpServer hung;
    ASSERT_TRUE(hung.listen(QHostAddress::LocalHost, 0));
    auto model = kit.model();
    evs::TDBEvents *dbA = model->Config.DBs.FindByGUID(kit.guidA);
    evs::TDBEvents *dbB = model->Config.DBs.FindByGUID(kit.guidB);
    dbB->DBPair.MainDB->ServerIsStation = false;
    dbB->DBPair.MainDB->ServerName = "127.0.0.1/" + std::to_string(hung.serverPort());
    dbB->DBPair.MainDB->FileName = "/nowhere/B.fdb";
    TFrameEvsList f(nullptr);
    f.DefSelDB = false;
    f.StMatchDBs.FindStation(0)->DBs = {dbA, dbB};
    QElapsedTimer t;
    t.start();
    // The attempt gives up after the connect time-out (without it the HMI would wait for ever).
    f.ReloadLocalGroups();
    std::printf("groups reloaded with a hung server in %lld ms\n", static_cast<long long>(t.elapsed()));
    EXPECT_FALSE(dbB->DBPair.MainDB->Connected);
    // The refresh within the retry interval makes no new attempt; А still loads.
    f.Groups = {kit.group(model, "ALARMS")};
    t.restart();
    f.RefreshEvents();
    std::printf("refresh right after it: %lld ms\n", static_cast<long long>(t.elapsed()));
    ASSERT_EQ(f.Rows()->rowCount(), 1);
    EXPECT_EQ(f.Rows()->Rows()[0].Cells[6], "из А");
}
