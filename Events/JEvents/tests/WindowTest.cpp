// The viewer's window driven through its own objects: the list of a day, the filter trees, the
// day, period, follow and all-events modes, copy, find, text export, the settings store, the
// options and columns dialogs, settings mode and a user change from the rights library's thread.
#include "JEventsFixture.h"

#include "Colscfg.h"
#include "EvtFilterFrames.h"
#include "Options.h"

#include "Platform/Cp1251.h"
#include "Platform/FindDialog/FindDialog.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SafeFile.h"
#include "Platform/Settings.h"
#include "Screenshot.h"
#include "TreeDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <time.h>

namespace {

using testing_support::clickCheckBox;
using testing_support::pressSpace;

using jev::TfrmJEvsMain;
using jev_test::ScopedEnv;
using jev_test::ViewerProject;
using testing_support::binDir;

std::string rightsFolder() {
    return binDir() + "/testmods/jevents_rights";
}

// The zone in force for one test.
class ScopedZone {
  public:
    // env_ is initialised before the constructor's body runs, so tzset already reads the new zone.
    explicit ScopedZone(const char *zone) : env_("TZ", zone) { ::tzset(); }
    ~ScopedZone() { ::tzset(); }

  private:
    ScopedEnv env_;
};

// Log lines of message boxes shown while the object lives.
class BoxLog {
  public:
    // The sink keeps a pointer to this object, so the object must stay in place while it is
    // registered; the destructor takes the sink out by its id.
    BoxLog() {
        id_ = platform::log::addSink([this](platform::log::Level, const std::string &l) {
            // rfind with position 0 accepts only lines that start with the prefix, so other log
            // output is not collected.
            if (l.rfind("События - ", 0) == 0)
                lines.push_back(l);
        });
    }
    ~BoxLog() { platform::log::removeSink(id_); }
    // Searches for a part of a line, so a check can leave out the caption or the end of a long
    // message.
    bool has(const std::string &text) const {
        for (const std::string &l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;

  private:
    int id_;
};

// The first exact match at any depth of the tree, or null. Labels are used as keys in these tests,
// so one that occurs twice in a tree would give the first node found.
QTreeWidgetItem *findText(QTreeWidget *tree, const QString &text) {
    auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Gives each test a project with events, a fixed clock and a stub user. The stored settings are
// not written here: each test chooses them before it opens a window, and the first-start test
// depends on there being none.
class Viewer : public ::testing::Test {
  protected:
    // The zone is a parameter because it has to be in force before the members below are built; a
    // derived fixture could not change it in time from its own body.
    explicit Viewer(const char *zone = "Europe/Moscow")
        : zone_(zone), user_("JEVENTS_STUB_USER", "Оператор"), refuse_("JEVENTS_STUB_REFUSE", "") {
        project_.addEvents();
        platform::clearMessageAnswers();
    }

    // Takes the command-line arguments that follow the project file. A window whose start was
    // aborted is returned without being shown, so the caller can examine StartAborted.
    std::unique_ptr<TfrmJEvsMain> open(QStringList extra = {}, bool show = true) {
        jev::TJEvsStartOptions o;
        o.Args = QStringList{QString::fromStdString(project_.projectFile())} + extra;
        o.RightsFolder = rightsFolder();
        auto w = std::make_unique<TfrmJEvsMain>(o);
        // The window reads clock_ at each call, so a test moves time by assigning to clock_. The
        // lambda points at the fixture, and the window must not outlive it.
        w->Clock = [this] { return clock_; };
        if (show && !w->StartAborted) {
            w->resize(1280, 600);
            w->show();
        }
        return w;
    }

    // Texts of the list's rows in display order.
    static std::string rows(const TfrmJEvsMain &w) {
        std::string r;
        // The separator goes before every row but the first, so an empty list gives an empty
        // string.
        for (int i = 0; i < w.ListModel->rowCount(); ++i)
            r += (r.empty() ? "" : " | ") + w.ListModel->CellText(i, jev::colText).toStdString();
        return r;
    }
    // The event's text serves as the row's key. A missing row gives a text that equals no expected
    // value, so the failure shows what went wrong.
    static std::string cell(const TfrmJEvsMain &w, const QString &text, int column) {
        for (int i = 0; i < w.ListModel->rowCount(); ++i)
            if (w.ListModel->CellText(i, jev::colText) == text)
                return w.ListModel->CellText(i, column).toStdString();
        return "<no row>";
    }

    ScopedZone zone_;
    ScopedEnv user_, refuse_;
    ViewerProject project_;
    // Initialised after zone_, which is declared first, so noon is noon in the test's own zone.
    QDateTime clock_ = jev_test::localTime(ViewerProject::kDay, 12);
};

// The groups that the events of the fixture's day belong to. With all of them checked, the list
// shows the seven rows below.
const std::vector<std::string> kAllGroups = {"STARTSTOPGROUP", "ACQSERVERGROUP", "ALARMS", "MESSAGES",
                                             "CONTROLLERSEVENTS"};
// The rows of the full day, newest first. "Останов сервера" is at the midnight that ends the day
// and "Запуск сервера" at the one that starts it, so both display 00:00:00 at opposite ends of the
// list. This text is not ViewerProject::kDay, which is the day itself.
const char *kDay = "Останов сервера | Сообщение оператору | Аларм второй БД | Уставка изменена | Температура выше "
                   "нормы | Опрос станции | Запуск сервера";

// Opens the day with every group checked and compares cells, styles, hints and menu state against
// the known events.
TEST_F(Viewer, ViewModeShowsTheDayStyledByItsGroups) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    EXPECT_EQ(w->windowTitle(), "Проект событий - просмотр событий [Оператор]");
    EXPECT_EQ(rows(*w), kDay);
    // The first number is the total and the one in brackets is how many are checked; for events,
    // in the last panel, the brackets hold the selected rows.
    EXPECT_EQ(w->StatusPanels[1]->text(), "БД: 2 (2)");
    EXPECT_EQ(w->StatusPanels[2]->text(), "Категорий: 4 (2)");
    EXPECT_EQ(w->StatusPanels[3]->text(), "Групп: 19 (5)");
    EXPECT_EQ(w->StatusPanels[4]->text(), "Событий: 7 (0)");
    const QString alarm = "Температура выше нормы";
    EXPECT_EQ(cell(*w, alarm, jev::colClient), "Сервер");
    EXPECT_EQ(cell(*w, alarm, jev::colTime), "09:00:00");
    EXPECT_EQ(cell(*w, alarm, jev::colUser), "Петров");
    EXPECT_EQ(cell(*w, alarm, jev::colCipher), "T_W");
    EXPECT_EQ(cell(*w, alarm, jev::colValue), "85.25");
    EXPECT_EQ(cell(*w, alarm, jev::colType), "ВАУ");
    EXPECT_EQ(cell(*w, alarm, jev::colPriority), "Высокий");
    EXPECT_EQ(cell(*w, alarm, jev::colAck), "Заквитирован");
    // An acknowledgement time carries its date when it falls on another local day than the event,
    // and is shown as a bare time otherwise.
    EXPECT_EQ(cell(*w, alarm, jev::colAckTime), "01.04.2024 08:00:00"); // another local day
    EXPECT_EQ(cell(*w, alarm, jev::colAckUser), "Иванов");
    EXPECT_EQ(cell(*w, alarm, jev::colParamTime), "08:59:59");
    EXPECT_EQ(cell(*w, alarm, jev::colStation), "Центральная");
    EXPECT_EQ(cell(*w, alarm, jev::colZone), "Котельная");
    EXPECT_EQ(cell(*w, alarm, jev::colDB), "Основная");
    EXPECT_EQ(cell(*w, alarm, jev::colGroup), "Алармы");
    EXPECT_EQ(cell(*w, "Аларм второй БД", jev::colAckTime), "12:05:00"); // the same day
    EXPECT_EQ(cell(*w, "Аларм второй БД", jev::colDB), "Вторая");
    EXPECT_EQ(cell(*w, "Уставка изменена", jev::colCipher), "TU-5");
    EXPECT_EQ(cell(*w, "Уставка изменена", jev::colType), "ТУ");
    // A client address that has an alias is shown by the alias; this one has none and appears as
    // the address.
    EXPECT_EQ(cell(*w, "Сообщение оператору", jev::colClient), "10.0.0.7");
    EXPECT_EQ(cell(*w, "Запуск сервера", jev::colClient), "Пульт");
    // Rows take their group's style.
    auto row = [&](const QString &text) {
        for (int i = 0; i < w->ListModel->rowCount(); ++i)
            if (w->ListModel->CellText(i, jev::colText) == text)
                return w->ListModel->index(i, jev::colText);
        // An invalid index yields empty data, so a row that is not found fails the comparison
        // instead of crashing the test.
        return QModelIndex();
    };
    EXPECT_EQ(row("Запуск сервера").data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0x80, 0x80));
    EXPECT_EQ(row("Температура выше нормы").data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0x9D));
    EXPECT_TRUE(row("Опрос станции").data(Qt::FontRole).value<QFont>().italic());
    EXPECT_TRUE(row("Опрос станции").data(Qt::FontRole).value<QFont>().underline());
    EXPECT_TRUE(row("Сообщение оператору").data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(row("Сообщение оператору").data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0x80, 0));
    // The icon belongs to the icon column, so its index is built from the row number of the found
    // cell.
    EXPECT_FALSE(w->ListModel->index(row("Запуск сервера").row(), jev::colIcon)
                     .data(Qt::DecorationRole)
                     .value<QIcon>()
                     .isNull());
    // A cut-off cell hints its whole text.
    w->ElTrEvs->header()->resizeSection(jev::colText, 40);
    // The rectangle is taken while the column is 40 pixels wide. Its centre still lies in the same
    // cell at 300 pixels, where the text fits and the hint has to be empty.
    QRect r = w->ElTrEvs->visualRect(row("Температура выше нормы"));
    EXPECT_EQ(w->ElTrEvs->HintAt(r.center()), "Температура выше нормы");
    w->ElTrEvs->header()->resizeSection(jev::colText, 300);
    EXPECT_EQ(w->ElTrEvs->HintAt(r.center()), "");
    // Views of the menus' state.
    EXPECT_TRUE(w->MExpExcel->isEnabled());
    EXPECT_TRUE(w->MPrint->isEnabled());
    EXPECT_TRUE(w->MExpTxt->isEnabled());
    EXPECT_TRUE(w->actFindEvt->isEnabled());
    EXPECT_FALSE(w->actDayForward->isEnabled()); // today
    // Lets pending layout and paint events run, so the picture shows the finished window.
    QApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(w.get(), "jevents_view_mode").empty());
    for (int page = 0; page < 5; ++page) {
        w->PgControl->setCurrentIndex(page);
        EXPECT_FALSE(testing_support::grabToPng(w->LeftPanel, "jevents_tree_" + std::to_string(page)).empty());
    }
}

// Covers the order in which checks are made, not just their final state, and tells apart the
// changes that are answered from the rows in memory and those that need a new query.
TEST_F(Viewer, CheckSequencesInTheFilterTrees) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    // The version-1 database was brought to version 2 at start.
    EXPECT_EQ(w->Config()->DBs[1]->DBPair.MainDB->Version, 2);
    QTreeWidget *dbs = w->frameEvtDBs->ElTrDBs;
    QTreeWidget *groups = w->frameEvtCtgGrps->ElTrCtgGrp;
    QTreeWidget *zones = w->frameZones->ElTrZones;
    QTreeWidget *types = w->frameEvtTypes->ElTrEvtTypes;
    QTreeWidget *aliases = w->frameEvtClntAliases->ElTrAliases;
    auto group = [&](const char *descrp) { return findText(groups, descrp); };
    // The steps share one window, and each starts from what the previous step left. Removing a
    // database or a group takes rows out of memory, so reads is false; adding one back needs its
    // rows from the database, so reads is true.
    struct Step {
        const char *name;
        std::function<void()> action;
        const char *rows;
        bool reads; // a query ran
    } steps[] = {
        {"second database unchecked", [&] { clickCheckBox(dbs, findText(dbs, "Вторая")); },
         "Останов сервера | Уставка изменена | Температура выше нормы | Опрос станции | Запуск сервера", false},
        {"second database checked", [&] { pressSpace(dbs, findText(dbs, "Вторая")); }, kDay, true},
        {"a station: nothing", [&] { pressSpace(dbs, findText(dbs, "Насосная")); }, kDay, false},
        {"alarms unchecked", [&] { clickCheckBox(groups, group("Алармы")); },
         "Останов сервера | Сообщение оператору | Уставка изменена | Опрос станции | Запуск сервера", false},
        {"category Сервер, partly checked: checked, then unchecked",
         [&] {
             // A click on a partly checked category checks it fully, so a second click is needed
             // to uncheck it. One click here would leave all of its groups in the list.
             clickCheckBox(groups, findText(groups, "Сервер"));
             EXPECT_EQ(findText(groups, "Сервер")->checkState(0), Qt::Checked);
             clickCheckBox(groups, findText(groups, "Сервер"));
         },
         "Сообщение оператору | Уставка изменена", true},
        {"category Технология checked: only alarms read",
         [&] { clickCheckBox(groups, findText(groups, "Технология")); },
         "Сообщение оператору | Аларм второй БД | Уставка изменена | Температура выше нормы", true},
        {"zone Котельная: only its rows (the second database was upgraded at start)",
         [&] { clickCheckBox(zones, findText(zones, "Котельная")); }, "Температура выше нормы", true},
        {"zone unchecked", [&] { pressSpace(zones, findText(zones, "Котельная")); },
         "Сообщение оператору | Аларм второй БД | Уставка изменена | Температура выше нормы", true},
        {"type ВАУ", [&] { clickCheckBox(types, findText(types, "ВАУ")); }, "Температура выше нормы", true},
        {"type Норма too", [&] { clickCheckBox(types, findText(types, "Норма")); },
         "Аларм второй БД | Температура выше нормы", true},
        {"types unchecked",
         [&] {
             // With no type checked the type filter is off, so unchecking both brings every type
             // back instead of emptying the list. Checked types add up: "ВАУ" gives one row,
             // "Норма" along with it gives two.
             clickCheckBox(types, findText(types, "ВАУ"));
             clickCheckBox(types, findText(types, "Норма"));
         },
         "Сообщение оператору | Аларм второй БД | Уставка изменена | Температура выше нормы", true},
        {"category Сервер checked", [&] { pressSpace(groups, findText(groups, "Сервер")); }, kDay, true},
        {"alias Пульт", [&] { clickCheckBox(aliases, findText(aliases, "Пульт")); },
         "Останов сервера | Аларм второй БД | Уставка изменена | Запуск сервера", true},
        {"every database unchecked",
         [&] {
             // When no database is left checked the list becomes empty without a query.
             clickCheckBox(dbs, findText(dbs, "Основная"));
             clickCheckBox(dbs, findText(dbs, "Вторая"));
         },
         "", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // The counter is read before each action, and only whether it grew is compared: a step
        // with two clicks may run more than one query.
        const int before = w->LoadsRun;
        s.action();
        EXPECT_EQ(rows(*w), s.rows);
        EXPECT_EQ(w->LoadsRun > before, s.reads);
    }
    EXPECT_EQ(w->Config()->DBs.CheckedCount(), 0);
    // The totals stay when nothing is checked; the number in brackets alone drops to zero.
    EXPECT_EQ(w->StatusPanels[1]->text(), "БД: 2 (0)");
}

// Making a tree node current selects its events in the list; it changes neither the checks nor the
// rows shown.
TEST_F(Viewer, SelectingAGroupSelectsItsEvents) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    QTreeWidget *groups = w->frameEvtCtgGrps->ElTrCtgGrp;
    groups->setCurrentItem(findText(groups, "Алармы"));
    EXPECT_EQ(w->SelectedCount(), 2);
    EXPECT_EQ(w->StatusPanels[4]->text(), "Событий: 7 (2)");
    EXPECT_TRUE(w->actCopyEvsToCb->isEnabled());
    groups->setCurrentItem(findText(groups, "Сервер"));
    // A category selects the events of all its groups: the server's start and stop and the station
    // poll make three.
    EXPECT_EQ(w->SelectedCount(), 3);
    // Having no current node clears the selection, which keeps the tree and the list in step.
    groups->setCurrentItem(nullptr);
    EXPECT_EQ(w->SelectedCount(), 0);
    w->actSelectAll->trigger();
    EXPECT_EQ(w->SelectedCount(), 7);
    // With all seven rows selected there is nothing more to select, so the action is disabled.
    EXPECT_FALSE(w->actSelectAll->isEnabled());
    w->actDeselectAll->trigger();
    EXPECT_EQ(w->SelectedCount(), 0);
}

TEST_F(Viewer, DayPeriodAllEventsAndMilliseconds) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    // The base for the checks below that no query ran: switching milliseconds on and off has to
    // leave this count unchanged.
    const int loads = w->LoadsRun;
    // Milliseconds rewrite the times without a query.
    w->MShowMsec->trigger();
    // The milliseconds come from events already in memory, so the fraction .250 appears without
    // reading the database again.
    EXPECT_EQ(cell(*w, "Опрос станции", jev::colTime), "06:30:15.250");
    EXPECT_EQ(cell(*w, "Температура выше нормы", jev::colParamTime), "08:59:59.500");
    w->MShowMsec->trigger();
    EXPECT_EQ(cell(*w, "Опрос станции", jev::colTime), "06:30:15");
    EXPECT_EQ(w->LoadsRun, loads);
    // The day before: the event at midnight is in both days.
    w->actDayBack->trigger();
    // Both ends of a day are included, so "Запуск сервера", at the midnight between the two days,
    // is listed here and in the next day as well.
    EXPECT_EQ(rows(*w), "Запуск сервера | Вчерашний аларм");
    EXPECT_TRUE(w->actDayForward->isEnabled());
    w->actDayForward->trigger();
    EXPECT_EQ(rows(*w), kDay);
    // A period: dates with the times; an end before the start shows nothing and reads nothing.
    w->MShowPeriod->trigger();
    EXPECT_TRUE(w->ToolBarPeriod->isVisible());
    EXPECT_FALSE(w->ToolBarView->isVisible());
    // A period can span several days, so the times are shown with their dates even while it covers
    // a single one.
    EXPECT_EQ(cell(*w, "Опрос станции", jev::colTime), "31.03.2024 06:30:15");
    const int before = w->LoadsRun;
    // The end is moved to one day before the start, which makes the period invalid.
    w->DatePickTill->setDate(w->DatePickSince->date().addDays(-1));
    EXPECT_EQ(w->ListModel->rowCount(), 0);
    EXPECT_EQ(w->LoadsRun, before);
    EXPECT_EQ(w->Config()->Events.Count(), 7u); // the list in memory stays
    // The start is moved to the same earlier day. The period is valid again and covers one day, so
    // it gives the rows that the day before gave, at the cost of exactly one query.
    w->DatePickSince->setDate(w->DatePickTill->date());
    EXPECT_EQ(rows(*w), "Запуск сервера | Вчерашний аларм");
    EXPECT_EQ(w->LoadsRun, before + 1);
    // Every event: no time condition, no follow mode.
    w->MShowAllRec->trigger();
    EXPECT_FALSE(w->MShowPeriod->isChecked());
    // Nine is the seven of the day plus one event on each side of it, "Вчерашний аларм" and
    // "Завтрашнее".
    EXPECT_EQ(w->ListModel->rowCount(), 9);
    // Following and the day picker both depend on a current day, which this mode does not have.
    EXPECT_FALSE(w->TlBtnFollow->isEnabled());
    EXPECT_FALSE(w->DateTimePicker->isEnabled());
    // Clicking the checked item again returns to the day of the day picker.
    w->MShowAllRec->trigger();
    EXPECT_EQ(rows(*w), kDay);
    EXPECT_TRUE(w->TlBtnFollow->isEnabled());
}

// The clock is moved over midnight by hand, while the refresh timer runs for real and has to
// notice the new day by itself.
TEST_F(Viewer, FollowModeAcrossMidnight) {
    project_.writeRegistry(kAllGroups);
    // Half a second before midnight, set before the window opens so that it starts on the old day.
    clock_ = jev_test::localTime(ViewerProject::kDay, 23, 59, 59, 500);
    auto w = open();
    // Set before the button starts the timer. The lower limit of one second applies to a value
    // restored from the store, so writing the field directly gets round it.
    w->Settings.RefreshT = 30; // a short timer for the test
    w->TlBtnFollow->click();
    EXPECT_TRUE(w->TlBtnFollow->isChecked());
    EXPECT_TRUE(w->Timer->isActive());
    // While the timer reads the events, updating by hand and choosing a day are disabled;
    // otherwise a picked day would be replaced at the next tick.
    EXPECT_FALSE(w->actUpdate->isEnabled());
    EXPECT_FALSE(w->DateTimePicker->isEnabled());
    EXPECT_EQ(rows(*w), kDay);
    // The window asks for the time through clock_, so the next tick finds itself in the new day.
    clock_ = jev_test::localTime(ViewerProject::kDay + 1, 0, 0, 0, 200);
    const QDate next = clock_.date();
    ASSERT_TRUE(jev_test::waitFor([&] { return w->DateTimePicker->date() == next; }));
    // The pickers' upper limits have to move along with the day, because a QDateEdit does not
    // accept a date beyond its maximum.
    EXPECT_EQ(w->DateTimePicker->maximumDate(), next);
    EXPECT_EQ(w->DatePickTill->maximumDate(), next);
    EXPECT_EQ(w->CurrentDay, TfrmJEvsMain::DayNumber(next));
    // "Останов сервера" is at the midnight that now starts the current day, so it stays in the
    // list below the new event.
    ASSERT_TRUE(jev_test::waitFor([&] { return rows(*w) == "Завтрашнее | Останов сервера"; })) << rows(*w);
    EXPECT_TRUE(w->Timer->isActive());
    // Ticks keep the order of equal rows and keep reading.
    const int loads = w->LoadsRun;
    // Waits for at least three more queries, so the order below is checked after repeated merging
    // and not just after the first read.
    ASSERT_TRUE(jev_test::waitFor([&] { return w->LoadsRun > loads + 2; }));
    EXPECT_EQ(rows(*w), "Завтрашнее | Останов сервера");
    w->TlBtnFollow->click();
    EXPECT_FALSE(w->Timer->isActive());
    EXPECT_TRUE(w->actUpdate->isEnabled());
}

// The rights library reports a new user from a thread of its own, while widgets may be touched
// only on the main thread.
TEST_F(Viewer, UserChangedByTheRightsLibrarysThread) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    platform::Module stub;
    // This is the folder the window was given for its rights library. The test relies on the
    // loader handing out the library already in memory, so that the call reaches the window's
    // callback.
    ASSERT_TRUE(stub.load(rightsFolder() + "/Zuzudaz.so"));
    auto change = stub.function<void (*)(const char *)>("STUB_CHANGEUSER");
    ASSERT_NE(change, nullptr);
    change("Петров");
    // The callback only queued the name: the caption changes on the main thread.
    EXPECT_EQ(w->windowTitle(), "Проект событий - просмотр событий [Оператор]");
    // waitFor lets the main thread's events run, and the queued name is applied there.
    ASSERT_TRUE(jev_test::waitFor([&] { return w->windowTitle().endsWith("[Петров]"); }));
    EXPECT_EQ(w->UserText, "Петров");
}

class ViewerBerlin : public Viewer {
  protected:
    // The zone goes through the base constructor, so the clock and the project are built in Berlin
    // time from the start.
    ViewerBerlin() : Viewer("Europe/Berlin") {}
};

// In this zone the fixture's day loses an hour: its midnights fall at 23:00 and 22:00 UTC, 23
// hours apart. A day taken as a fixed 24 hours would end at 01:00 of the next one. The list must
// still hold the events of both midnights.
TEST_F(ViewerBerlin, TheDayOfTheSpringChangeHas23Hours) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    EXPECT_EQ(rows(*w), kDay);
    EXPECT_EQ(cell(*w, "Запуск сервера", jev::colTime), "00:00:00");
    EXPECT_EQ(cell(*w, "Останов сервера", jev::colTime), "00:00:00");
    EXPECT_EQ(cell(*w, "Опрос станции", jev::colTime), "06:30:15");
    // Going back from the short day has to land on the midnight before it, not 24 or 23 hours off.
    w->actDayBack->trigger();
    EXPECT_EQ(rows(*w), "Запуск сервера | Вчерашний аларм");
    EXPECT_EQ(cell(*w, "Вчерашний аларм", jev::colTime), "10:00:00");
}

// ---- settings store ----

QString stored(const QString &key, const QString &name) {
    platform::RegistryKey k(QString(jev::kRegistryKey) + (key.isEmpty() ? "" : "\\" + key));
    return k.contains(name) ? k.read(name).toString() : QString("<none>");
}

// Nothing is stored beforehand, so the window has to start on defaults alone and write a complete
// set of values when it closes.
TEST_F(Viewer, FirstStartCreatesEverythingWithDefaults) {
    {
        // The window lives in a block of its own so that it is closed and gone before the store is
        // read.
        auto w = open();
        ASSERT_FALSE(w->StartAborted);
        EXPECT_EQ(w->Settings.RefreshT, 5000);
        EXPECT_EQ(w->ListModel->rowCount(), 0); // nothing checked yet
        // Closing is what writes the settings; the values checked below come from it.
        w->close();
    }
    EXPECT_EQ(stored("", "RefreshT"), "5000");
    EXPECT_EQ(stored("", "OneCopy"), "1");
    EXPECT_EQ(stored("", "ColTWidth"), "120");
    EXPECT_EQ(stored("", "ColDTWidth"), "120");
    EXPECT_EQ(stored("", "SortMode"), "2");
    EXPECT_EQ(stored("PrintEvents", "PrintGrps"), "0");
    EXPECT_EQ(stored("PrintEvents", "PrintFormat"), "0");
    // Pos keys are numbered by display position and hold a column number: position 3 shows column
    // 15. Col keys are numbered by column: Col3W is the width of the text column wherever it
    // stands.
    EXPECT_EQ(stored("ListEvsCols", "Pos3"), "15");
    EXPECT_EQ(stored("ListEvsCols", "Col3W"), "300");
    EXPECT_EQ(stored("ListEvsCols", "Col16V"), "1");
    // No database was checked, so the key holds no entry at all, not even an empty one.
    EXPECT_EQ(stored("DBsChecked", "DB0"), "<none>");
    // The next start restores what the first close wrote.
    auto w = open();
    EXPECT_EQ(w->ElTrEvs->header()->logicalIndex(3), 15);
}

TEST_F(Viewer, CheckedDatabasesAreWrittenAnewAndUnknownOnesIgnored) {
    project_.writeRegistry(kAllGroups, true);
    {
        platform::RegistryKey k(QString(jev::kRegistryKey) + "\\DBsChecked");
        // A GUID that matches no database of the project. It must not be counted or cause an
        // error, so two databases are checked below.
        k.writeString("DB2", "{11111111-2222-3333-4444-555555555555}"); // a deleted database
    }
    {
        auto w = open();
        EXPECT_EQ(w->Config()->DBs.CheckedCount(), 2);
        // One of the two is unchecked, so the next write has fewer entries than the store already
        // holds.
        clickCheckBox(w->frameEvtDBs->ElTrDBs, findText(w->frameEvtDBs->ElTrDBs, "Вторая"));
        w->close();
    }
    EXPECT_EQ(stored("DBsChecked", "DB0"), QString::fromStdString(project_.mainGuid));
    // The old entries have to be removed before writing. If DB1 stayed, the unchecked database
    // would be checked again at the next start.
    EXPECT_EQ(stored("DBsChecked", "DB1"), "<none>");
    EXPECT_EQ(stored("DBsChecked", "DB2"), "<none>");
}

// The settings are restored in sequence, and the first value of a wrong type stops it. The values
// written after it here are all valid, yet none of them may be applied.
TEST_F(Viewer, AMistypedRefreshPeriodEndsTheRestoreThere) {
    project_.writeRegistry(kAllGroups);
    {
        platform::RegistryKey k(jev::kRegistryKey);
        // Stored as text where a number is expected.
        k.writeString("RefreshT", "быстро");
        k.writeInteger("ColTWidth", 200);
        platform::RegistryKey p(QString(jev::kRegistryKey) + "\\PrintEvents");
        p.writeInteger("PrintGrps", 1);
        platform::RegistryKey c(QString(jev::kRegistryKey) + "\\ListEvsCols");
        c.writeInteger("Col3W", 444);
    }
    auto w = open();
    EXPECT_EQ(w->Settings.RefreshT, 5000);
    // The stored 200 is ignored and the default of 120 stays; in the same way 444 is ignored for
    // the text column below, and no database is checked.
    EXPECT_EQ(w->TimeColWidth, 120);
    EXPECT_FALSE(w->Settings.PrintGrps);
    EXPECT_EQ(w->ElTrEvs->header()->sectionSize(jev::colText), 300);
    EXPECT_EQ(w->Config()->DBs.CheckedCount(), 0);
    // The tree state is not part of that restore.
    EXPECT_TRUE(w->Config()->Categs.FindGroupByName("ALARMS")->Checked);
}

// The correction has to reach both the setting and the timer. With an interval of 0 a Qt timer
// fires whenever the event loop is idle, which would make the window read without pause.
TEST_F(Viewer, AShortRefreshPeriodIsUsedAsOneSecond) {
    project_.writeRegistry(kAllGroups);
    platform::RegistryKey(jev::kRegistryKey).writeInteger("RefreshT", 0);
    auto w = open();
    EXPECT_EQ(w->Settings.RefreshT, 1000);
    EXPECT_EQ(w->Timer->interval(), 1000);
}

// In settings mode the groups have no check boxes, so their state in the model must not replace
// what the viewer stored.
TEST_F(Viewer, SettingsModeKeepsTheStoredGroupChecks) {
    project_.writeRegistry({"ALARMS"});
    {
        auto w = open({"-config"});
        ASSERT_FALSE(w->StartAborted);
        EXPECT_TRUE(w->SettingsMode());
        // The model is changed directly: there is no check box to click in this mode.
        w->Config()->Categs.FindGroupByName("MESSAGES")->Checked = true;
        w->close();
    }
    EXPECT_EQ(stored("GroupCheck", "Grp0"), "ALARMS");
    EXPECT_EQ(stored("GroupCheck", "Grp1"), "<none>");
    // A view-mode run writes them.
    {
        auto w = open();
        w->Config()->Categs.FindGroupByName("MESSAGES")->Checked = true;
        w->close();
    }
    // The same change made in view mode is written, with the entries numbered from 0 without gaps.
    EXPECT_EQ(stored("GroupCheck", "Grp0"), "ALARMS");
    EXPECT_EQ(stored("GroupCheck", "Grp1"), "MESSAGES");
}

// Column settings may come from the stored layout or from the older Events.ini. They are not
// merged: once a stored layout exists, the older file is ignored as a whole.
TEST_F(Viewer, TheStoredLayoutWinsOverTheLegacyColumns) {
    project_.writeRegistry(kAllGroups);
    project_.project.writeText("Configurator/Events.ini", "[RazuriDeveCols]\r\nColTextWidth=333\r\nColUserVis=0\r\n"
                                                          "ColZoneWidth=77\r\nPos0=0\r\n");
    {
        platform::RegistryKey c(QString(jev::kRegistryKey) + "\\ListEvsCols");
        // One value is changed in the store; the text width of 333, the hidden user column and the
        // zone width of 77 come from the older file and must have no effect.
        c.writeInteger("Col3W", 444);
    }
    auto w = open();
    EXPECT_EQ(w->ElTrEvs->header()->sectionSize(jev::colText), 444);
    EXPECT_FALSE(w->ElTrEvs->header()->isSectionHidden(jev::colUser));
    EXPECT_EQ(w->ElTrEvs->header()->sectionSize(jev::colZone), 120);
    // Without a stored layout the legacy one holds.
    w.reset();
    // The layout key is removed after the first window is gone, so the next one starts with the
    // older file as its only source.
    platform::RegistryKey(jev::kRegistryKey).remove("ListEvsCols");
    auto legacy = open();
    EXPECT_EQ(legacy->ElTrEvs->header()->sectionSize(jev::colText), 333);
    EXPECT_TRUE(legacy->ElTrEvs->header()->isSectionHidden(jev::colUser));
    EXPECT_EQ(legacy->ElTrEvs->header()->sectionSize(jev::colZone), 77);
}

// ---- copy, find, export ----

void showOnly(TfrmJEvsMain &w, std::initializer_list<int> columns) {
    // Takes column numbers, not display positions. Every column that is not listed is hidden,
    // including those a test does not care about.
    QHeaderView *h = w.ElTrEvs->header();
    for (int c = 0; c < jev::kColumnCount; ++c)
        h->setSectionHidden(c, std::find(columns.begin(), columns.end(), c) == columns.end());
}

// A tab follows each shown column unless it is the last one in display order. That column is often
// hidden, so a line may end with a tab.
TEST_F(Viewer, CopyWithTheLastDisplayColumnHidden) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    showOnly(*w, {jev::colClient, jev::colTime, jev::colText});
    QTreeWidget *groups = w->frameEvtCtgGrps->ElTrCtgGrp;
    groups->setCurrentItem(findText(groups, "Алармы"));
    w->actCopyEvsToCb->trigger();
    // Time and text are followed by tabs because the last display column is hidden here. Rows go
    // out in list order, newest first, each ending with CR LF.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "Пульт\t12:00:00\tАларм второй БД\t\r\nСервер\t09:00:00\tТемпература выше нормы\t\r\n");
    // The last display column shown: no tab at the line ends.
    showOnly(*w, {jev::colClient, w->ElTrEvs->header()->logicalIndex(jev::kColumnCount - 1)});
    // Hiding columns does not touch the selection, so the same two rows are copied again. With the
    // last display column shown, its value ends the line.
    w->actCopyEvsToCb->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Пульт\tСидоров\r\nСервер\tИванов\r\n");
}

// Compares the whole file byte by byte, so numbering, spacing, line ends and encoding are all
// fixed by it.
TEST_F(Viewer, TextExportInWindows1251) {
    // Twelve checked groups, numbered 01 to 12 in category and group order.
    project_.writeRegistry({"STARTSTOPGROUP", "ACQSERVERGROUP", "VRLOGICMNGR-IEC", "CONTROLLERSEVENTS", "ALARMS",
                            "MESSAGES", "TPR_DLL_LOADING", "TPR_DLL", "ACQSRVAPI_LOG", "DISPATCHER_START_STOP",
                            "ZOLVAR_START_STOP", "ZOLVAR_CONTROL", "ZOLVAR_ACONTROL"});
    auto w = open();
    // Columns are written in display order, so the text comes before the user although the list
    // here names them the other way round.
    showOnly(*w, {jev::colTime, jev::colUser, jev::colText});
    // A group no longer checked: its rows carry no number.
    w->Config()->Categs.FindGroupByName("STARTSTOPGROUP")->Checked = false;
    // The window was opened with this group checked, so its two events are still in the list and
    // are exported without a number in front.
    testing_support::TempFolder dir;
    const QString file = QString::fromStdString(dir.file("Events.txt"));
    std::string error;
    ASSERT_TRUE(w->ExportToText(file, false, &error)) << error;
    // Thirteen groups were checked and one was unchecked, which leaves twelve, padded to two
    // digits. The date stands once above its events. An empty user leaves three blanks after the
    // text, while a filled one has a single blank on each side.
    std::string expected = "Группы:\r\n"
                           "01 СДД - лог работы\r\n"
                           "02 Библиотека VrLogicMngr - ПУ МЭК\r\n"
                           "03 Журнал событий контроллеров\r\n"
                           "04 Алармы\r\n"
                           "05 Сообщения\r\n"
                           "06 Библиотека регистрации параметров - дочитка БД\r\n"
                           "07 Библиотека регистрации параметров\r\n"
                           "08 Лог AcqSrvAPI.dll\r\n"
                           "09 Диспетчер: Запуск/закрытие программы\r\n"
                           "10 Визуализация: Запуск/закрытие программы\r\n"
                           "11 Визуализация: Управление параметрами\r\n"
                           "12 Визуализация: Аналоговое управление\r\n"
                           "\r\nСобытия:\r\n"
                           "31.03.2024\r\n"
                           "00:00:00 Останов сервера   \r\n"
                           "05 13:00:00 Сообщение оператору   \r\n"
                           "04 12:00:00 Аларм второй БД   \r\n"
                           "03 10:00:00 Уставка изменена   \r\n"
                           "04 09:00:00 Температура выше нормы Петров \r\n"
                           "01 06:30:15 Опрос станции   \r\n"
                           "00:00:00 Запуск сервера   \r\n";
    auto bytes = platform::readFile(file.toStdString());
    ASSERT_TRUE(bytes);
    // The expected text is converted, not the file, so a character encoded wrongly would show up
    // as a different byte.
    EXPECT_EQ(*bytes, platform::toCp1251(expected));
    // Only the selected rows.
    QTreeWidget *groups = w->frameEvtCtgGrps->ElTrCtgGrp;
    groups->setCurrentItem(findText(groups, "Сообщения"));
    ASSERT_TRUE(w->ExportToText(file, true, &error)) << error;
    bytes = platform::readFile(file.toStdString());
    // The selected export keeps the number 05 although only one group's event is written: numbers
    // follow the checked groups, not the exported rows.
    EXPECT_NE(bytes->find(platform::toCp1251("05 13:00:00 Сообщение оператору   \r\n")), std::string::npos);
    EXPECT_EQ(bytes->find(platform::toCp1251("Аларм второй БД")), std::string::npos);
}

TEST_F(Viewer, ExportThatCannotBeWrittenShowsTheErrorAndLeavesTheOldFile) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    testing_support::TempFolder dir;
    // The tests run as root: modes would not stop them, names taken by other kinds of file do.
    ASSERT_TRUE(platform::replaceFile(dir.file("taken"), "plain"));
    ASSERT_TRUE(platform::replaceFile(dir.file("Events.txt"), "the previous export"));
    // The new text is first written under this neighbouring name. A folder standing there makes
    // that write fail before the old export is touched.
    ASSERT_EQ(::mkdir(dir.file("Events.txt.new~").c_str(), 0755), 0);
    const struct {
        const char *name;
        std::string target;
        // Empty when there must be no file afterwards. It is compared directly with what readFile
        // returns, which is empty too when nothing can be read.
        std::optional<std::string> left; // what the target holds afterwards
    } cases[] = {
        {"the folder's path is a plain file", dir.file("taken") + "/Events.txt", std::nullopt},
        {"the new text has no room beside the old export", dir.file("Events.txt"), "the previous export"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoxLog boxes;
        int chosen = 0;
        // Takes the place of the file dialog and counts its calls; it refers to the loop's locals,
        // so it is set again for each case.
        w->ChooseExportFile = [&] {
            ++chosen;
            return QString::fromStdString(c.target);
        };
        // The counter runs on across tests, so the difference is checked: the failure shows one
        // box, with no question before it because nothing is selected.
        const int asked = platform::messageBoxesAsked();
        w->MExpTxtClick();
        EXPECT_EQ(chosen, 1);
        EXPECT_TRUE(boxes.has("Ошибка!: Ошибка при экспорте списка событий в файл:"))
            << ::testing::PrintToString(boxes.lines);
        EXPECT_FALSE(boxes.has("Успешный экспорт"));
        EXPECT_EQ(platform::messageBoxesAsked(), asked + 1);
        // The old export has to keep its content, and a target that did not exist must not appear.
        EXPECT_EQ(platform::readFile(c.target), c.left);
    }
}

// With some of the rows selected the export first asks what to write. The same window is used for
// the cancelled and the completed run.
TEST_F(Viewer, ExportOfSomeSelectedRowsAsksFirstAndCancelStops) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    QTreeWidget *groups = w->frameEvtCtgGrps->ElTrCtgGrp;
    groups->setCurrentItem(findText(groups, "Алармы"));
    BoxLog boxes;
    testing_support::TempFolder dir;
    const QString target = QString::fromStdString(dir.file("Events.txt"));
    int chosen = 0;
    w->ChooseExportFile = [&] {
        ++chosen;
        return target;
    };
    // Cancel has to end the export before a file is chosen, which the counter of ChooseExportFile
    // shows.
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    w->MExpTxtClick(); // no file is chosen after Cancel
    EXPECT_TRUE(boxes.has("Экспортировать в текстовый файл только выделенные события?"));
    EXPECT_EQ(chosen, 0);
    // Answers are taken in the order they were queued: the first goes to the question about the
    // selection, the second to the one about opening the file.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes); // only the selected ones
    platform::queueMessageAnswer(platform::MessageAnswer::No);  // do not open the file
    w->MExpTxtClick();
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(boxes.has("Успешный экспорт списка событий в текстовый файл:\n" + target.toStdString()));
    auto bytes = platform::readFile(target.toStdString());
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find(platform::toCp1251("Аларм второй БД")), std::string::npos);
    // An event that was not selected must be missing from the file, although it is in the list.
    EXPECT_EQ(bytes->find(platform::toCp1251("Опрос станции")), std::string::npos);
}

TEST_F(Viewer, FindFromNoSelectionAndAfterTheLastMatch) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    w->actFindEvt->trigger();
    ASSERT_NE(w->FindDlg, nullptr);
    EXPECT_TRUE(w->FindDlg->isVisible());
    // The find dialog is a shared one; the parts that this list does not offer are hidden.
    EXPECT_FALSE(w->FindDlg->ChBoxWholeWord->isVisible());
    EXPECT_FALSE(w->FindDlg->GrBoxDirection->isVisible());
    w->FindDlg->EdFind->setText("сервер"); // any letter case
    auto selectedText = [&] {
        // Gives the text only when exactly one row is selected, so a search that added a row to
        // the selection would fail the comparison as well.
        QModelIndexList rows = w->ElTrEvs->selectionModel()->selectedRows();
        return rows.size() == 1 ? w->ListModel->CellText(rows[0].row(), jev::colText).toStdString() : std::string();
    };
    BoxLog boxes;
    // With nothing selected the search begins at the first row; with a selection it goes on from
    // the row after it, so repeated clicks walk down the list.
    w->FindDlg->BtnFindNext->click();
    EXPECT_EQ(selectedText(), "Останов сервера"); // from the first row
    w->FindDlg->BtnFindNext->click();
    EXPECT_EQ(selectedText(), "Запуск сервера");
    EXPECT_FALSE(boxes.has("Поиск завершён!"));
    // The search does not wrap round: after the last match it reports its end.
    w->FindDlg->BtnFindNext->click();
    EXPECT_TRUE(boxes.has("Внимание!: Поиск завершён!"));
    EXPECT_EQ(selectedText(), "Запуск сервера"); // the selection stays
    // Match case: the lower-case text does not match "Сервер".
    w->ElTrEvs->clearSelection();
    w->FindDlg->ChBoxMatchCase->setChecked(true);
    // The row holds the word in lower case, so with the letter case observed nothing is found and
    // nothing becomes selected.
    w->FindDlg->EdFind->setText("ВЫШЕ");
    w->FindDlg->BtnFindNext->click();
    EXPECT_EQ(selectedText(), "");
    w->FindDlg->EdFind->setText("выше");
    w->FindDlg->BtnFindNext->click();
    EXPECT_EQ(selectedText(), "Температура выше нормы");
    // Focus can be judged only in an active window, which a test run without a window manager may
    // not have.
    EXPECT_TRUE(w->ElTrEvs->hasFocus() || !w->isActiveWindow());
}

// ---- dialogs ----

TEST_F(Viewer, OptionsDialog) {
    project_.writeRegistry(kAllGroups);
    auto w = open();
    // The dialog works in whole seconds: 5500 ms is shown as 5, and accepting it stores 5000. A
    // fraction of a second is lost when the dialog is confirmed.
    w->Settings.RefreshT = 5500;
    BoxLog boxes;
    // Zero and empty text are refused, and so is 2147484: times 1000 it is 2147484000, above the
    // largest 32-bit integer, 2147483647.
    struct Case {
        const char *text;
        bool accepted;
    } cases[] = {{"", false}, {"0", false}, {"2147484", false}, {"5", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const size_t errors = boxes.lines.size();
        bool shownFive = false, stillOpen = false;
        // Runs while ShowOptions is blocked in its modal loop. Returning false for any other
        // widget tells the driver that this was not the dialog it waits for.
        jev_test::ModalDriver driver([&](QWidget *widget) {
            auto *dlg = qobject_cast<jev::TfrmOptions *>(widget);
            if (!dlg)
                return false;
            shownFive = dlg->EdTRefresh->text() == "5";
            // The other fields are changed before the refused period as well, so the checks below
            // show that a refused OK passes nothing on.
            dlg->ChBoxPrintGrps->setChecked(true);
            dlg->CBoxFormat->setCurrentIndex(1);
            dlg->EdTRefresh->setText(c.text);
            dlg->BtnOk->click();
            // A refused OK keeps the dialog open. It has to be cancelled then, or ShowOptions
            // would not return and the test would hang.
            stillOpen = dlg->isVisible();
            if (stillOpen)
                dlg->BtnCncl->click();
            return true;
        });
        w->ShowOptions();
        ASSERT_TRUE(driver.fired());
        EXPECT_TRUE(shownFive);
        EXPECT_EQ(stillOpen, !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(w->Settings.RefreshT, 5000);
            EXPECT_TRUE(w->Settings.PrintGrps);
            EXPECT_EQ(w->Settings.PrintFormat, 1);
        } else {
            // One new box for each refused text; the line count is needed because the boxes of
            // earlier cases are still in the log.
            EXPECT_EQ(boxes.lines.size(), errors + 1);
            EXPECT_TRUE(boxes.has("Ошибка!: Некорректный ввод данных!"));
            EXPECT_EQ(w->Settings.RefreshT, 5500);
            EXPECT_FALSE(w->Settings.PrintGrps);
        }
        // The timer gets the current period after the dialog in either case, accepted or not.
        EXPECT_EQ(w->Timer->interval(), w->Settings.RefreshT);
    }
    // Typing: only digits pass.
    jev::TfrmOptions dlg(w->Settings, w.get());
    dlg.EdTRefresh->clear();
    dlg.EdTRefresh->setFocus();
    for (const char *k : {"1", "a", "-", "2"}) {
        // The events carry text but no key code, so the filter has to judge the typed character
        // itself. Of "1", "a", "-" and "2" the digits remain.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, k);
        QApplication::sendEvent(dlg.EdTRefresh, &press);
    }
    EXPECT_EQ(dlg.EdTRefresh->text(), "12");
    EXPECT_EQ(dlg.windowTitle(), "Настройки приложения");
    dlg.show();
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "jevents_options").empty());
    // Cancel keeps every setting and the period is applied again.
    w->Timer->setInterval(1);
    jev_test::ModalDriver cancel([&](QWidget *widget) {
        auto *d = qobject_cast<jev::TfrmOptions *>(widget);
        if (!d)
            return false;
        d->EdTRefresh->setText("99");
        d->BtnCncl->click();
        return true;
    });
    w->ShowOptions();
    EXPECT_EQ(w->Settings.RefreshT, 5000);
    EXPECT_EQ(w->Timer->interval(), 5000);
}

TEST_F(Viewer, ColumnsDialogAndHeaderMenu) {
    project_.writeRegistry(kAllGroups);
    // Settings mode is used to show that the columns can be arranged there too, although the list
    // is not on view.
    auto w = open({"-config"});
    ASSERT_TRUE(w->MColumns->isEnabled());
    QHeaderView *h = w->ElTrEvs->header();
    jev::TfrmColsCfg dlg(h, w.get());
    ASSERT_EQ(dlg.ChLstCols->count(), jev::kColumnCount);
    EXPECT_EQ(dlg.ChLstCols->item(3)->text(), "БД");
    EXPECT_EQ(dlg.ChLstCols->item(0)->text(), "Иконка");
    // Without a current row there is nothing to move, so both buttons are off; on the first row
    // only moving down is possible, on the last only moving up.
    EXPECT_FALSE(dlg.TlBtnUp->isEnabled());
    EXPECT_FALSE(dlg.TlBtnDown->isEnabled());
    dlg.ChLstCols->setCurrentRow(0);
    EXPECT_FALSE(dlg.TlBtnUp->isEnabled());
    EXPECT_TRUE(dlg.TlBtnDown->isEnabled());
    dlg.ChLstCols->setCurrentRow(5); // "Текст"
    // Moving up swaps the column with the one above, from row 5 to row 4, and the current row goes
    // with it, so repeated clicks keep moving the same column.
    dlg.TlBtnUpClick();
    EXPECT_EQ(dlg.ChLstCols->currentRow(), 4);
    EXPECT_EQ(dlg.ChLstCols->item(4)->text(), "Текст");
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // Space toggles the current column, which is still "Текст" after the move.
    QApplication::sendEvent(dlg.ChLstCols, &space);
    EXPECT_EQ(dlg.ChLstCols->item(4)->checkState(), Qt::Unchecked);
    dlg.ChLstCols->setCurrentRow(jev::kColumnCount - 1);
    EXPECT_FALSE(dlg.TlBtnDown->isEnabled());
    dlg.show();
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "jevents_columns").empty());
    // Order and visibility reach the header here. Rows of the dialog are display positions, so row
    // 4 becomes position 4 of the header.
    dlg.BtnOkClick();
    EXPECT_EQ(h->logicalIndex(4), jev::colText);
    EXPECT_TRUE(h->isSectionHidden(jev::colText));
    // Built after the dialog has changed the header, so that the check marks show the current
    // visibility.
    w->BuildColumnsMenu();
    // The action's name ends in the column number, not the position: the text column is found as
    // MPCol3 even though it now stands at 4.
    QAction *item = w->HeaderPopup->findChild<QAction *>("MPCol3");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(h->isSectionHidden(jev::colText));
}

// Checks what each mode shows, then switches the same window to view mode and tries to return
// without the right to do so.
TEST_F(Viewer, SettingsModeShowsTheTreesWithoutCheckBoxes) {
    project_.writeRegistry(kAllGroups);
    auto w = open({"-config"});
    ASSERT_FALSE(w->StartAborted);
    EXPECT_EQ(w->windowTitle(), "Проект событий - настройка БД событий [Оператор]");
    EXPECT_EQ(w->MReg->text(), "Перейти в режим просмотра");
    QTreeWidgetItem *alarms = findText(w->frameEvtCtgGrps->ElTrCtgGrp, "Алармы");
    ASSERT_NE(alarms, nullptr);
    // An item without a check box has no check state at all. An unchecked one would hold a valid
    // value, so comparing with Qt::Unchecked could not tell the two apart.
    EXPECT_FALSE(alarms->data(0, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(w->frameEvtClntAliases->ElTrAliases->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    // Databases keep their check boxes in settings mode, because they decide where deleting a
    // group removes its rows.
    EXPECT_TRUE(w->frameEvtDBs->ElTrDBs->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    EXPECT_EQ(w->RightSide->currentWidget(), w->PageControlCfg);
    EXPECT_FALSE(w->PgControl->isTabVisible(2));
    EXPECT_FALSE(w->PgControl->isTabVisible(3));
    EXPECT_EQ(w->PgControl->currentIndex(), 0);
    EXPECT_TRUE(w->ToolBarConfig->isVisible());
    EXPECT_FALSE(w->ToolBarView->isVisible());
    EXPECT_FALSE(w->StatusPanels[4]->isVisible());
    EXPECT_EQ(w->StatusPanels[2]->text(), "Категорий: 4");
    EXPECT_TRUE(w->actUpdateGrps->isEnabled());
    EXPECT_FALSE(w->MExport->menuAction()->isVisible());
    EXPECT_FALSE(w->MenuButtonView->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(w.get(), "jevents_settings_mode").empty());
    // To view mode: the picker is started, the zones filled, the list read.
    w->MReg->trigger();
    EXPECT_FALSE(w->SettingsMode());
    EXPECT_EQ(w->windowTitle(), "Проект событий - просмотр событий [Оператор]");
    EXPECT_EQ(w->MReg->text(), "Перейти в режим настройки");
    EXPECT_EQ(w->RightSide->currentWidget(), w->ElTrEvs);
    EXPECT_NE(findText(w->frameZones->ElTrZones, "Котельная"), nullptr);
    // Looked up again instead of using the pointer from before the switch, which need not survive
    // a refill of the tree.
    alarms = findText(w->frameEvtCtgGrps->ElTrCtgGrp, "Алармы");
    EXPECT_TRUE(alarms->data(0, Qt::CheckStateRole).isValid());
    EXPECT_EQ(rows(*w), kDay);
    // Back to settings mode only with EditMode granted.
    ScopedEnv refuse("JEVENTS_STUB_REFUSE", "EditMode");
    w->MReg->trigger();
    EXPECT_FALSE(w->SettingsMode());
}

TEST_F(Viewer, SettingsModeOffersADatabaseAndClosingAsksToSave) {
    // A project of its own, without databases or groups; the one from the fixture is not used
    // here.
    testing_support::TempProject bare("Без БД");
    bare.writeStations("MyName=Центральная\nLocalStationID=0\nMyIP_address=127.0.0.1\nQuanStations=1\n",
                       "[Station_1]\nID=3\nName=Насосная\nUDP_addr=127.0.0.2\n");
    bare.writeText("JEvents/JEvents.xml", "<JEvents><DBs/><EvsCategs/></JEvents>", true);
    jev::TJEvsStartOptions o;
    o.Args = {QString::fromStdString(bare.projectFile()), "-config"};
    o.RightsFolder = rightsFolder();
    BoxLog boxes;
    // Both questions are asked while the window is being constructed, so the answers are queued
    // before it, in the order the questions come.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes); // add a database
    platform::queueMessageAnswer(platform::MessageAnswer::Yes); // the default groups
    TfrmJEvsMain w(o);
    ASSERT_FALSE(w.StartAborted);
    EXPECT_TRUE(boxes.has("Для проекта не настроено ни одной БД событий!"));
    EXPECT_TRUE(boxes.has("Для проекта не настроено ни одной группы событий!"));
    ASSERT_EQ(w.Config()->DBs.Count(), 1u);
    evs::TDBEvents *db = w.Config()->DBs[0];
    EXPECT_EQ(db->Name, "БД событий");
    // The single new database becomes the default, is checked, and takes over every station, so no
    // station is left without a place to write to.
    EXPECT_EQ(w.Config()->DBs.DefaultDB, db);
    EXPECT_TRUE(db->Checked);
    for (const evs::TJStation &st : w.Config()->Stations.Items)
        EXPECT_EQ(st.DB, db) << st.Name;
    EXPECT_EQ(w.Config()->Categs.Count(), 4u);
    // What was added exists only in memory so far, and the enabled action makes closing ask about
    // it.
    EXPECT_TRUE(w.actSave->isEnabled());
    w.show();
    // Cancel keeps the window, Yes saves and closes.
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    // close() returns false when the window refuses to close, so Cancel keeps both the window and
    // the unsaved changes.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    EXPECT_TRUE(w.close());
    // A save started from the closing question also clears the unsaved state, so a further close
    // would not ask again.
    EXPECT_FALSE(w.actSave->isEnabled());
    auto xml = platform::readFile(bare.path("JEvents/JEvents.xml"));
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find("<Name>БД событий</Name>"), std::string::npos);
    EXPECT_NE(xml->find("STARTSTOPGROUP"), std::string::npos);
    auto stations = platform::readFile(bare.path("Configurator/Stations.ini"));
    // The link from the station to its database is saved in another file than the database itself,
    // so both files have to be written by the one save.
    EXPECT_NE(stations->find(evs::guidText(db->GUID)), std::string::npos);
}

// A configuration read from the older Events.ini has no file in the new form yet. It counts as
// unsaved from the start, so the user is asked even after changing nothing.
TEST_F(Viewer, ALegacyConfigurationAsksToBeSavedAtClose) {
    testing_support::TempProject legacy("Старый проект");
    legacy.writeStations("MyName=Центральная\nLocalStationID=0\n");
    legacy.writeText("Configurator/Events.ini", "[EventsDataBase]\r\nDataBase=Base\\Events.fdb\r\nUserName=SYSDBA\r\n");
    jev::TJEvsStartOptions o;
    o.Args = {QString::fromStdString(legacy.projectFile()), "-config"};
    o.RightsFolder = rightsFolder();
    // Declined so that no default groups are added, which would be an edit and would enable the
    // save action for another reason.
    platform::queueMessageAnswer(platform::MessageAnswer::No); // no default groups
    TfrmJEvsMain w(o);
    ASSERT_FALSE(w.StartAborted);
    EXPECT_TRUE(w.actSave->isEnabled()); // without any edit
    w.show();
    // Created after the start, so it collects the question asked at closing and none from the
    // start itself.
    BoxLog boxes;
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(boxes.has("Подтвердите сохранение: Сохранить настройки БД событий?"));
    // Answering No closes the window and writes nothing, so the project stays in its older form
    // and the question will come up at the next run in settings mode too.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(legacy.path("JEvents/JEvents.xml"))));
}

TEST_F(Viewer, AbandonedStartsInTheWindow) {
    {
        // This inner override replaces the fixture's empty one for the block.
        ScopedEnv refuse("JEVENTS_STUB_REFUSE", "RunApplication");
        // The window is a temporary, destroyed at the end of the statement; it is not shown, since
        // an aborted start has nothing to show.
        EXPECT_TRUE(open({}, false)->StartAborted);
    }
    {
        ScopedEnv refuse("JEVENTS_STUB_REFUSE", "EditMode");
        // The missing right to edit stops a start in settings mode, while a start in view mode
        // under the same refusal goes through.
        EXPECT_TRUE(open({"-config"}, false)->StartAborted);
        EXPECT_FALSE(open({}, false)->StartAborted);
    }
}

} // namespace
