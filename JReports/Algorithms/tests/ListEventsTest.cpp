// The event list over two events databases (schema levels 2 and 1) of a project's JEvents.xml:
// the model loaded at the first construction, the filters, the rows' fields, the order, the row
// painting read back from the formed workbook, the markers' strict form, the XML and the dialog.
#include "AlgFixture.h"

#include "RowMarkers.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Talglistevents.h"
#include "Talglisteventscfg.h"
#include "ReportEventsLog.h"

#include "CommonUnits/ParamPickerdll.h"
#include "EventsFixture.h"
#include "ModalWindow.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Engine.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeZone>
#include <functional>

namespace alg_test {
namespace {

using testing_support::EventsDbFixture;
using testing_support::FixtureEvent;
using testing_support::utc;

// Times here are counts of days, so an hour is 1/24 and an event at day + 3.5 * kHour falls at
// 03:30 UTC.
constexpr double kHour = 1.0 / 24;

// Runs each test against a temporary project with two filled event databases. The algorithm and
// the tests share one model: DBs, groups, zones and clients are handed around as plain pointers
// into it, so they can be compared directly but lose their meaning once the model is freed.
class ListEventsTest : public AlgTest {
  protected:
    // The order matters: databases and groups first, then the configuration that refers to them,
    // then ProjectFile, and last the algorithm, whose construction loads the model from that
    // project.
    void SetUp() override {
        AlgTest::SetUp();
        // The model outlives a single algorithm, so one left by an earlier test would still
        // describe that test's databases.
        FreeEventModelLists();
        project = std::make_unique<testing_support::TempProject>();
        project->writeStations("LocalStationID=0\r\nMyName=Станция 1");
        // A has schema level 2 and B level 1. The ALARMS group exists in both under different ids
        // (1 and 7), so choosing it has to match by name across the databases.
        a = std::make_unique<EventsDbFixture>(project->path("Base/A.fdb"), 2);
        b = std::make_unique<EventsDbFixture>(project->path("Base/B.fdb"), 1);
        a->addGroup(1, "ALARMS", "Алармы", std::nullopt, 1);
        a->addGroup(2, "MESSAGES", "Сообщения", std::nullopt, 2);
        b->addGroup(7, "ALARMS", "Алармы", std::nullopt, 1);
        day = utc(2026, 3, 5);
        // Builds an event h hours after the start of the test day: h = 3 gives 03:00 UTC that day,
        // h = 30 gives 06:00 of the next one.
        auto ev = [this](int g, const char *client, double h, const char *text, int type = 0) {
            FixtureEvent e;
            e.groupId = g;
            e.client = client;
            e.time = day + h * kHour;
            e.text = text;
            e.type = type;
            return e;
        };
        // The text deliberately contains the marker word, so that the tests can tell an ordinary
        // text from a real paint marker. The station, zone group and passport are what the zone
        // tests match on.
        FixtureEvent a1 = ev(1, "10.0.0.1", 1, "авария EvtFontColor=FC=1", 3);
        a1.user = "Иванов";
        a1.station = 1;
        a1.zoneGroup = 5;
        a1.passpType = 1;
        a1.passpId = 10;
        a1.value = 12.5f;
        // The cipher has two parts around a bar; for type 15 they are expected in separate zone
        // and parameter fields.
        FixtureEvent a2 = ev(2, "10.0.0.2", 3, "A2", 15);
        a2.cipher = "ZONE|PARAM";
        a2.acked = true;
        a2.ackTime = day + 3.5 * kHour;
        a2.ackUser = "Оператор";
        a2.priority = 4;
        // It has no station, zone group or passport, so any zone filter must leave it out.
        FixtureEvent a3 = ev(1, "10.0.0.2", 5, "A3", 14);
        a3.cipher = "TU1";
        for (const FixtureEvent &e : {a1, a2, a3})
            a->addEvent(e);
        b->addEvent(ev(7, "10.0.0.1", 2, "B1", 3));
        // Hour 30 lies past the end of the one-day interval, so this event must never be listed
        // although its group is chosen.
        b->addEvent(ev(7, "10.0.0.2", 30, "B-next-day", 3));

        // The project's events configuration: A the default, B beside it; ALARMS italic, bold, red.
        bool styled = false;
        // The callback edits the configuration before it is written. It reports through the styled
        // flag because an early return for a missing group would otherwise go unnoticed.
        const std::string error = testing_support::writeEventsDatabasesConfig(
            project->projectFile(), {{a.get(), "БД А"}, {b.get(), "БД Б"}}, [&styled](evs::TEvsConfig &cfg) {
                evs::TEvsGroup *alarms = cfg.Categs.FindGroupByName("ALARMS");
                if (!alarms)
                    return;
                alarms->Italic = alarms->Bold = true;
                alarms->Color = 255;
                alarms->BkColor = evs::kDefaultBkColor;
                styled = true;
                cfg.Aliases.Items = {{"10.0.0.1", "Пульт", false}, {"10.0.0.2", "Сервер", false}};
                cfg.Aliases.Loaded = true;
            });
        ASSERT_EQ(error, "");
        ASSERT_TRUE(styled);
        // Must be set before the algorithm is made, since the model is read from the project this
        // global names.
        ProjectFile = project->projectFile();

        makeAlgorithm();
        ASSERT_TRUE(model);
    }
    // The algorithm of the day, and the model it loaded.
    void makeAlgorithm() {
        alg = add(std::make_unique<TAlgListEvents>(), "СписокСобытий1");
        // Without this the algorithm would take its interval from outside instead of the day set
        // on the next line.
        alg->InheritIntrv = false;
        alg->Interval = absolute(day, day + 1);
        alg->BuildResultSet();
        // Fetched after the algorithm exists, because constructing it is what loads the model.
        model = TAlgListEvents::Model();
    }
    // Algorithms go first because they hold pointers into the model, then the model itself. The
    // database fixtures are released before the project directory in which their files lie.
    void TearDown() override {
        owned.clear();
        FreeEventModelLists();
        platform::clearMessageAnswers();
        AlgTest::TearDown();
        a.reset();
        b.reset();
        project.reset();
    }
    // The fixture's days are UTC; the report interval is local, so the test converts.
    static TIntTmp absolute(double from, double till) { return AbsoluteInterval(toLocal(from), toLocal(till)); }
    // Converts a UTC day count to a local one. Rounding to whole milliseconds removes the error of
    // fractions such as 1/24. The result is put together from the local date and time of day: in a
    // zone three hours ahead, 46086.0 becomes 46086.125.
    static double toLocal(double utcTime) {
        const QDateTime u = QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc()).addMSecs(qint64(std::llround(utcTime * 86400000.0)));
        const QDateTime l = u.toLocalTime();
        return QDate(1899, 12, 30).daysTo(l.date()) + l.time().msecsSinceStartOfDay() / 86400000.0;
    }
    // The index follows the order in the written configuration: 0 is A, 1 is B.
    evs::TDBEvents *db(int i) const { return model->DBs[static_cast<size_t>(i)]; }
    evs::TEvsGroup *group(const char *name) const { return model->Categs.FindGroupByName(name); }
    rp::DataSet &set() { return *alg->EventsSet; }
    // Looks the column up by name, so the tests do not depend on the order of the data set's
    // fields.
    QString field(int row, const char *name) { return set().value(row, set().fieldIndex(name)).toStringRef(); }
    QStringList texts() {
        QStringList t;
        for (int r = 0; r < set().recordCount(); ++r)
            t << field(r, "Txt");
        return t;
    }
    // Clears the previous rows before building, so that a test can change a filter and run again
    // without seeing the old result.
    void run() {
        alg->ClearResults();
        alg->Execute();
    }

    std::unique_ptr<testing_support::TempProject> project;
    std::unique_ptr<EventsDbFixture> a, b;
    double day = 0;
    TAlgListEvents *alg = nullptr;
    // Borrowed, not owned. It is stale after FreeEventModelLists until makeAlgorithm fetches it
    // again.
    evs::TEvsConfig *model = nullptr;
};

TEST_F(ListEventsTest, ANewAlgorithmShowsTimeAndTextAndListsNothingUntilGroupsAreChosen) {
    ASSERT_EQ(alg->DBs.size(), 1u);
    EXPECT_EQ(alg->DBs[0], model->DBs.DefaultDB);
    EXPECT_TRUE(alg->Groups.empty());
    alg->ShowInTree();
    ASSERT_EQ(alg->TreeItem->childCount(), 2);
    EXPECT_EQ(alg->TreeItem->child(0)->text(0), "Время");
    EXPECT_EQ(alg->TreeItem->child(1)->text(0), "Текст");
    // Row outputs are written with braces inside the brackets; common outputs, such as the
    // interval's bounds, have brackets only.
    EXPECT_EQ(alg->GetOutRefText(alg->TreeItem->child(1)), "[{СписокСобытий1.Текст}]");
    // Nothing has been executed yet, so the bound still reads 0 although an interval is set.
    EXPECT_DOUBLE_EQ(alg->GetOutValue("ДатаВремяНач").toDouble(), 0);
    // Output names are case-sensitive: a small first letter is enough to get the error text
    // instead of a value.
    EXPECT_EQ(alg->GetOutValue("датавремяНач").toString(), "Некорректный выход алгоритма");
    run();
    // The default database does hold events of this day; the list is empty only because no group
    // is chosen.
    EXPECT_EQ(set().recordCount(), 0);
    // The number in the set's name comes from the algorithm's name, so СписокСобытий1 gives
    // ListEvents1.
    EXPECT_EQ(set().name(), "ListEvents1");
}

TEST_F(ListEventsTest, RowsOfBothDatabasesWithTheirFieldsOrderAndFilters) {
    alg->DBs = {db(0), db(1)};
    alg->Groups = {group("ALARMS")};
    run();
    // The rows of both databases are merged by time: hour 1 from A, hour 2 from B, hour 5 from A.
    // A2 is missing because of its group, B-next-day because of its time.
    EXPECT_EQ(texts(), (QStringList{"авария EvtFontColor=FC=1", "B1", "A3"}));
    EXPECT_EQ(field(0, "Grp"), "Алармы");
    EXPECT_EQ(field(0, "Client"), "Пульт");
    EXPECT_EQ(field(2, "Client"), "Сервер");
    EXPECT_EQ(field(0, "DB"), "БД А");
    EXPECT_EQ(field(1, "DB"), "БД Б");
    EXPECT_EQ(field(0, "User"), "Иванов");
    EXPECT_EQ(field(0, "Stn"), ""); // station 255
    EXPECT_EQ(field(0, "AlType"), "ВАУ");
    EXPECT_DOUBLE_EQ(set().value(0, set().fieldIndex("ParVal")).toDouble(), 12.5);
    // The field holds local time. The tolerance of 1e-8 of a day is a little under one
    // millisecond.
    EXPECT_NEAR(set().value(0, set().fieldIndex("Time")).toDouble(), toLocal(day + kHour), 1e-8);
    EXPECT_EQ(field(2, "Par"), "TU1"); // type 14: the whole cipher
    // The marker carries the group's style: FI and FB for italic and bold, FC for the font colour
    // 255, BC for the default background. Each pair ends with a line break, the last one too.
    EXPECT_EQ(field(0, "EvtFontColor").toStdString(), std::string("EvtFontColor=FI=1\r\nFB=1\r\nFC=255\r\nBC=-2147483643\r\n"));
    EXPECT_EQ(set().value(0, 0).toInteger(), 1);
    EXPECT_EQ(set().value(2, 0).toInteger(), 3);

    // Type 1 reverses the order to newest first: hours 5, 2, 1.
    alg->SortType = 1;
    run();
    EXPECT_EQ(texts(), (QStringList{"A3", "B1", "авария EvtFontColor=FC=1"}));
    EXPECT_EQ(set().value(0, 0).toInteger(), 1); // numbered from 1 in every build
    alg->SortType = 0;

    // A client alias chosen: only its events.
    alg->Clients = {model->Aliases.FindByIP("10.0.0.1")};
    run();
    EXPECT_EQ(texts(), (QStringList{"авария EvtFontColor=FC=1", "B1"}));
    alg->Clients.clear();

    // Event types as the filter; type 15 with its zone and parameter texts.
    alg->EvtTypes = {14};
    run();
    EXPECT_EQ(texts(), (QStringList{"A3"}));
    alg->EvtTypes.clear();
    // Only A has this group, so B adds no rows even though it is still chosen.
    alg->Groups = {group("MESSAGES")};
    run();
    ASSERT_EQ(texts(), (QStringList{"A2"}));
    EXPECT_EQ(field(0, "Zone"), "ZONE");
    EXPECT_EQ(field(0, "Par"), "PARAM");
    EXPECT_EQ(field(0, "AlAck"), "Заквитирован");
    EXPECT_EQ(field(0, "AlAckUser"), "Оператор");
    EXPECT_EQ(field(0, "AlPrior"), "Выше среднего");
}

// Takes the whole path of a painted row: the data set carries the marker, generation copies it
// into a cell, and AfterGenerate turns it into a style and empties that cell.
TEST_F(ListEventsTest, RowsArePaintedInTheirGroupsStyleAndOtherTextsStay) {
    alg->DBs = {db(0), db(1)};
    alg->Groups = {group("ALARMS"), group("MESSAGES")};
    struct Case {
        bool all;
        int beg, end;
        std::vector<int> painted; // columns of the first row
    } cases[] = {{true, 1, 1, {0, 1, 2, 3, 4, 5}}, {false, 2, 5, {1, 2, 3, 4}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.all ? "whole rows" : "positions 2 to 5");
        alg->PaintAllRows = c.all;
        alg->BegPaintPos = c.beg;
        alg->EndPaintPos = c.end;
        rp::Template t;
        t.addWorksheet();
        rp::Worksheet &ws = t.worksheet(0);
        // The fourth reference, in column 3, brings the marker into the sheet; the others are
        // ordinary data.
        const QStringList refs = {"[{СписокСобытий1.НомерСтр}]", "[{СписокСобытий1.Время}]",
                                  "[{СписокСобытий1.Текст}]",    "[{СписокСобытий1.ЦветШрифт}]",
                                  "[{СписокСобытий1.Группа}]",   "[{СписокСобытий1.БД}]"};
        for (int col = 0; col < refs.size(); ++col)
            ws.setCellValue(col, 1, rp::CellValue::string(refs[col]));
        const int band = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 1, 1);
        // Ties the band to the list by the data set's name, so that row 1 is repeated for each
        // event.
        ws.setBandDataSet(band, alg->EventsSet->name());
        run();
        rp::Workbook formed;
        rp::GenerateRequest request;
        request.templ = &t;
        request.target = &formed;
        request.dataSets = host->sets.sets();
        request.aliases = &host->aliases;
        ASSERT_TRUE(rp::generate(request).ok());
        // Must follow generation, since it works on the markers in the formed cells.
        alg->AfterGenerate(formed);
        alg->ClearResults();
        rp::Worksheet &f = formed.worksheet(0);
        // Row 1: the ALARMS event whose text holds a marker word; it keeps its text.
        EXPECT_EQ(f.rangeAt(2, 1)->value.toStringRef(), "авария EvtFontColor=FC=1");
        // The marker cell has to be empty afterwards, or the raw text would show in the finished
        // report.
        EXPECT_TRUE(f.rangeAt(3, 1)->value.isBlank());
        std::vector<int> painted;
        for (int col = 0; col < 6; ++col) {
            // A negative index means that there is no range in this cell and so no style to read.
            const int idx = f.rangeIndexAt(col, 1);
            if (idx < 0)
                continue;
            const rp::Style &st = f.style(idx);
            if (st.font.italic && st.font.bold && st.font.color == 255 &&
                st.fill.backColor == static_cast<rp::TColor>(-2147483643))
                painted.push_back(col);
        }
        EXPECT_EQ(painted, c.painted);
        // Row 3: the MESSAGES event, neither italic nor bold.
        const int m = f.rangeIndexAt(2, 3);
        ASSERT_GE(m, 0);
        EXPECT_EQ(f.range(m).value.toStringRef(), "A2");
        EXPECT_FALSE(f.style(m).font.italic);
    }
}

// The zones come from the picker's browse tree: with the real picker on a catalogue whose
// station 1 has the zones 5 and 6, the model's zone tree holds them and a zone chosen from it
// narrows the level-2 database's events to that zone.
TEST_F(ListEventsTest, TheZoneTreeOfThePickerFiltersTheEvents) {
    project->writeStations("MyName=Станция 1\nQuanStations=1\n",
                           "[Station_1]\nOS=1\nOS_str=WIN\nID=1\nName=Насосная\nUDP_addr=127.0.0.1\n");
    // Passport 10 in group 5 corresponds to the first event's passport and zone group; no event
    // refers to passport 20 in group 6.
    project->writeText("AcqServer/Station_1/TagCalc.xml",
                       "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n"
                       " <PasspType Id=\"1\" Name=\"Расчётные параметры\">\n"
                       "  <Group Id=\"5\" Name=\"Котельная\">\n"
                       "   <Passport Id=\"10\" Cipher=\"T_W\" Name=\"Температура воды\"/>\n"
                       "  </Group>\n"
                       "  <Group Id=\"6\" Name=\"Цех\">\n"
                       "   <Passport Id=\"20\" Cipher=\"P\" Name=\"Давление\"/>\n"
                       "  </Group>\n"
                       " </PasspType>\n"
                       "</TagCalc>\n");
    // SetUp loaded the model without a picker, so its zones do not come from this catalogue; hence
    // the reload below.
    jreports::ParamPicker = new TParamPicker();
    ASSERT_TRUE(jreports::ParamPicker->Loaded()) << jreports::ParamPicker->LastError;
    ASSERT_EQ(jreports::ParamPicker->SPINITIALIZE(0, 0, ProjectFile.c_str()), 1);
    // The model again, now with the picker there.
    owned.clear();
    // Algorithms are removed before the model they point into. Until makeAlgorithm runs, alg and
    // model must not be used.
    report->Algoritms.clear();
    FreeEventModelLists();
    makeAlgorithm();
    ASSERT_TRUE(model);
    evs::TEvsZone *zone5 = TAlgListEvents::FindZone(model->Zones, 1, 5);
    evs::TEvsZone *zone6 = TAlgListEvents::FindZone(model->Zones, 1, 6);
    ASSERT_TRUE(zone5 && zone6);
    alg->DBs = {db(0), db(1)};
    alg->Groups = {group("ALARMS")};
    alg->Zones = {zone5};
    run();
    EXPECT_TRUE(texts().contains("авария EvtFontColor=FC=1")); // station 1, zone 5
    EXPECT_FALSE(texts().contains("A3"));                      // no passport: outside every zone
    alg->Zones = {zone6};
    run();
    EXPECT_FALSE(texts().contains("авария EvtFontColor=FC=1"));
    // Same order as above, then the picker: it is deinitialised before deletion, and the global is
    // cleared so that later tests do not find a dead object.
    owned.clear();
    report->Algoritms.clear();
    FreeEventModelLists();
    jreports::ParamPicker->SPDEINITIALIZE(0);
    delete jreports::ParamPicker;
    jreports::ParamPicker = nullptr;
}

// Builds the zones by hand, without a picker, and then replaces one database by an entry whose
// file does not exist.
TEST_F(ListEventsTest, AZoneNarrowsTheLevelTwoDatabaseAndAnUnreachableOneIsSkippedSilently) {
    for (int g : {5, 6}) {
        auto zone = std::make_unique<evs::TEvsZone>();
        zone->Kind = 4;
        zone->StationId = 1;
        zone->GroupId = g;
        model->Zones.Items.push_back(std::move(zone));
    }
    alg->DBs = {db(0), db(1)};
    alg->Groups = {group("ALARMS")};
    // The model owns the zones and the algorithm only points to them. The two added last are zone
    // 5 and zone 6, so the last but one is zone 5.
    alg->Zones = {model->Zones.Items[model->Zones.Items.size() - 2].get()}; // station 1, zone 5
    run();
    const QStringList inZone5 = texts();
    EXPECT_TRUE(inZone5.contains("авария EvtFontColor=FC=1")); // station 1, zone 5
    EXPECT_FALSE(inZone5.contains("A3"));                      // no passport: outside the zone
    alg->Zones = {model->Zones.Items.back().get()};            // zone 6: nothing of A
    run();
    // Only A's events are checked here, because the zone filter is expected to narrow the level 2
    // database.
    EXPECT_FALSE(texts().contains("авария EvtFontColor=FC=1"));
    EXPECT_FALSE(texts().contains("A3"));
    alg->Zones.clear();

    // A database whose file is not there: in automation mode no box, the other database's rows stay.
    evs::TDBEvents *gone = model->DBs.Add(ProjectFile, 0);
    gone->GUID = QUuid::createUuid();
    gone->Name = "БД нет";
    gone->DBPair.MainDB->FileName = project->path("Base/Missing.fdb");
    gone->DBPair.MainDB->UserName = "SYSDBA";
    alg->DBs = {db(0), gone};
    {
        ReportEventsLog events(ProjectFile, project->path("calls.log"));
        ASSERT_TRUE(events.connected);
        // A global switch, so it is turned back right after the run; the interactive case at the
        // end depends on it being off.
        AutomationMode = true;
        platform::clearMessageAnswers();
        run();
        AutomationMode = false;
        // The box's text became one event instead.
        const QStringList registered = events.texts();
        ASSERT_EQ(registered.size(), 1) << registered.join(" / ").toStdString();
        EXPECT_TRUE(registered[0].startsWith("Ошибка при подключении к БД:\n")) << registered[0].toStdString();
        EXPECT_TRUE(registered[0].contains("Missing.fdb")) << registered[0].toStdString();
        EXPECT_EQ(events.levelThreeTexts(), registered); // filed at level 3
    }
    EXPECT_EQ(platform::messageBoxesAsked(), 0);
    // B is not among the chosen databases here, so B1 is rightly absent.
    EXPECT_EQ(texts(), (QStringList{"авария EvtFontColor=FC=1", "A3"}));
    // Interactively the model's box is shown, captioned as its own.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    run();
    EXPECT_EQ(platform::messageBoxesAsked(), 1);
}

TEST_F(ListEventsTest, TheAlgorithmDroppedOutsideABandMakesAVerticalDetailBandOfItsOutputs) {
    alg->ShowInTree();
    // Prepared before the drop, because the dialog is modal and has to be answered while
    // DropOnCell is still running.
    testing_support::WhenModal answer([](QWidget *w) {
        auto *d = qobject_cast<TfrmDropCfg *>(w);
        ASSERT_TRUE(d);
        // The choice of adding names is unavailable for this list, unlike for the metering-point
        // energy.
        EXPECT_FALSE(d->ChBoxPars->isEnabled());
        d->RBtnVert->setChecked(true);
        d->BtnOk->click();
    });
    const QPoint at = host->cellPoint(2, 1);
    ASSERT_TRUE(alg->CanDropOnCell(alg->TreeItem, at));
    ASSERT_TRUE(alg->DropOnCell(alg->TreeItem, at));
    EXPECT_TRUE(answer.ran());
    // Down the sheet, the two visible outputs take consecutive rows of the same column.
    EXPECT_EQ(host->text(2, 1), "[{СписокСобытий1.Время}]");
    EXPECT_EQ(host->text(2, 2), "[{СписокСобытий1.Текст}]");
    ASSERT_FALSE(host->sheet().bands().empty());
    const rp::Band &band = host->sheet().bands()[0];
    EXPECT_EQ(band.className, rp::kDetailBandClass);
    EXPECT_EQ(band.orientation, rp::BandOrientation::Vertical);
    EXPECT_EQ(band.dataSet, alg->EventsSet->name());
    // A common output goes anywhere, straight into its cell.
    alg->VisCommonOuts[0] = true;
    // The tree is rebuilt to show the newly visible common output, which comes before the row
    // outputs and is therefore child 0.
    alg->ShowInTree();
    EXPECT_TRUE(alg->DropOnCell(alg->TreeItem->child(0), host->cellPoint(6, 6)));
    EXPECT_EQ(host->text(6, 6), "[СписокСобытий1.ДатаВремяНач]");
}

TEST(EvtFontColorMarker, OnlyWellFormedMarkersAreMarkers) {
    TEvtFontColor style;
    style.Italic = style.Bold = true;
    style.Color = 255;
    style.BkColor = -2147483643;
    const QString good = EvtFontColorMarker(style);
    ASSERT_TRUE(ParseEvtFontColor(good));
    EXPECT_TRUE(ParseEvtFontColor(good)->Italic);
    EXPECT_EQ(ParseEvtFontColor(good)->BkColor, -2147483643);
    // In turn: text in front, no line end and no BC, a colour that is not a number, BC missing, an
    // unknown key, FC given twice, and an extra character after a good marker.
    for (const QString &bad : {QStringLiteral("авария EvtFontColor=FC=1"), QStringLiteral("EvtFontColor=FC=1"),
                               QStringLiteral("EvtFontColor=FC=abc\r\nBC=1\r\n"), QStringLiteral("EvtFontColor=FC=1\r\n"),
                               QStringLiteral("EvtFontColor=FC=1\r\nBC=2\r\nXX=1\r\n"),
                               QStringLiteral("EvtFontColor=FC=1\r\nFC=1\r\nBC=2\r\n"), good + "x"})
        EXPECT_FALSE(ParseEvtFontColor(bad)) << bad.toStdString();
}

TEST_F(ListEventsTest, XmlKeepsTheChoicesByTheirKeysAndDropsStaleOnes) {
    auto zone = std::make_unique<evs::TEvsZone>();
    zone->Kind = 4;
    zone->StationId = 1;
    zone->GroupId = 5;
    // The plain pointer is taken before the move, since the unique_ptr is empty afterwards.
    evs::TEvsZone *z = zone.get();
    model->Zones.Items.push_back(std::move(zone));
    alg->DBs = {db(1)};
    alg->Groups = {group("MESSAGES")};
    alg->Zones = {z};
    alg->EvtTypes = {15, 3};
    alg->Clients = {model->Aliases.FindByIP("10.0.0.2")};
    alg->SortType = 1;
    alg->PaintAllRows = false;
    alg->BegPaintPos = 2;
    alg->EndPaintPos = 4;
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Algoritm");
    alg->SaveToXml(e);
    EXPECT_FALSE(e.attribute("InheritDBAl"));
    EXPECT_FALSE(e.child("DBParams"));
    // A database is saved by its GUID rather than by its name or position in the list.
    EXPECT_EQ(std::string(e.child("DBs").child("DB").child("GUID").text().get()), evs::guidText(db(1)->GUID));
    // Stale references beside the good ones.
    e.child("DBs").append_child("DB").append_child("GUID").text().set("{00000000-1111-2222-3333-444444444444}");
    e.child("Groups").append_child("Group").append_child("Name").text().set("NOSUCHGROUP");
    e.child("Clients").append_child("Client").append_attribute("IPaddr") = "10.9.9.9";
    pugi::xml_node stale = e.child("Zones").append_child("Zone");
    stale.append_child("StnId").text().set(9);
    stale.append_child("ZoneId").text().set(9);
    e.append_attribute("AlgName") = "СписокСобытий4";
    auto back = std::make_unique<TAlgListEvents>();
    back->LoadFromXml(e, true);
    // Comparing pointers works because both algorithms resolve their keys in the same shared
    // model.
    EXPECT_EQ(back->DBs, alg->DBs);
    EXPECT_EQ(back->Groups, alg->Groups);
    EXPECT_EQ(back->Zones, alg->Zones);
    EXPECT_EQ(back->EvtTypes, (std::vector<int>{15, 3}));
    EXPECT_EQ(back->Clients, alg->Clients);
    EXPECT_EQ(back->SortType, 1);
    EXPECT_FALSE(back->PaintAllRows);
    EXPECT_EQ(back->BegPaintPos, 2);
    EXPECT_EQ(back->EndPaintPos, 4);
    EXPECT_EQ(back->EventsSet->name(), "ListEvents4");
}

TEST_F(ListEventsTest, DialogWritesBackRefusesBadPositionsAndKeepsCheckedGroupsOnRefresh) {
    {
        // The first dialog is cancelled: its changed sort order must not reach the algorithm.
        TfrmListEventsCfg d(*alg, false);
        d.show();
        d.SortButtons->button(1)->click();
        d.BtnCancel->click();
    }
    EXPECT_EQ(alg->SortType, 0);
    TfrmListEventsCfg d(*alg, false);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Свойства алгоритма 'СписокСобытий1'");
    QStringList pages;
    for (int i = 0; i < d.PgCtrl->count(); ++i)
        pages << d.PgCtrl->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Диапазон", "Базы", "Группы", "Зоны", "События", "Выходы", "Общие выходы", "Клиенты"}));
    d.SortButtons->button(1)->click();
    EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_list_events_range").empty());
    // Databases: B checked besides A.
    d.PgCtrl->setCurrentWidget(d.TabDBs);
    // A is already checked as the algorithm's default database, so the final choice is both.
    QTreeWidgetItem *bItem = d.frameEvtDBs->ItemOf(db(1));
    ASSERT_TRUE(bItem);
    bItem->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_list_events_dbs").empty());
    // Groups: ALARMS checked; "Обновить" keeps it.
    d.PgCtrl->setCurrentWidget(d.TabGroups);
    QTreeWidgetItem *alarms = d.frameEvtCtgGrps->ItemOf(group("ALARMS"));
    ASSERT_TRUE(alarms);
    alarms->setCheckState(0, Qt::Checked);
    // Brings the action's enabled state up to date after the check mark was set from code.
    d.UpdateGroupsAction();
    ASSERT_TRUE(d.actUpdateGrps->isEnabled());
    d.actUpdateGrps->trigger();
    std::vector<evs::TEvsGroup *> checked;
    // The selection is read from the frame again after the refresh, not from the item found before
    // it.
    d.frameEvtCtgGrps->GetSelection(checked);
    EXPECT_EQ(checked, (std::vector<evs::TEvsGroup *>{group("ALARMS")}));
    EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_list_events_groups").empty());
    d.PgCtrl->setCurrentWidget(d.TabEvtTypes);
    EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_list_events_types").empty());
    d.PgCtrl->setCurrentWidget(d.TabZones);
    EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_list_events_zones").empty());
    d.PgCtrl->setCurrentWidget(d.TabClients);
    EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_list_events_clients").empty());
    // Positions 3 to 2 refused: the message, the page "Выходы", the dialog open.
    d.PgCtrl->setCurrentWidget(d.TabRange);
    QTest::mouseClick(d.RdBtnPaintPartRows, Qt::LeftButton);
    ASSERT_TRUE(d.RxSpEdBegPos->isEnabled());
    d.RxSpEdBegPos->setValue(3);
    d.RxSpEdEndPos->setValue(2);
    platform::clearMessageAnswers();
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    EXPECT_EQ(platform::messageBoxesAsked(), 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.PgCtrl->currentWidget(), d.TabOuts);
    // A refused OK must leave the algorithm untouched, even though the dialog already holds the
    // new choice.
    EXPECT_TRUE(alg->PaintAllRows);
    EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_list_events_outs").empty());
    // 3 to 5 is a valid range, so the same dialog can now be accepted with the earlier choices
    // kept.
    d.RxSpEdEndPos->setValue(5);
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    EXPECT_EQ(d.result(), mrOk);
    EXPECT_EQ(alg->SortType, 1);
    EXPECT_EQ(alg->DBs, (std::vector<evs::TDBEvents *>{db(0), db(1)}));
    EXPECT_EQ(alg->Groups, (std::vector<evs::TEvsGroup *>{group("ALARMS")}));
    EXPECT_FALSE(alg->PaintAllRows);
    EXPECT_EQ(alg->BegPaintPos, 3);
    EXPECT_EQ(alg->EndPaintPos, 5);
}

} // namespace
} // namespace alg_test
