// Settings mode: the four property pages, the edits of the three trees, the checks before
// saving and what the saved configuration reads back as.
#include "Exptobd.h"
#include "Framedbcfg.h"
#include "JEventsFixture.h"
#include "JevsCfgPages.h"
#include "Jevsdbdaysstat.h"
#include "Jevsframedbarchcfg.h"

#include "EmbeddedDb.h"
#include "EventsFixture.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/SafeFile.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using jev::TfrmJEvsMain;
using jev_test::ScopedEnv;
using jev_test::ViewerProject;

// Message boxes (log lines "События - <caption>: <text>") while the object lives.
struct Boxes : testing_support::LogCapture {
    // A scripted answer left by earlier code would be taken by the first box shown here, so the
    // queue is emptied at both ends of the object's life. Answers therefore have to be queued
    // after the object is constructed, or they are lost.
    Boxes() : LogCapture("События - ") { platform::clearMessageAnswers(); }
    ~Boxes() { platform::clearMessageAnswers(); }
};

// The environment overrides are declared before project_, so they are constructed before the
// project and destroyed after it.
class Settings : public ::testing::Test {
  protected:
    Settings()
        : tz_("TZ", "Europe/Moscow"), user_("JEVENTS_STUB_USER", "Оператор"), refuse_("JEVENTS_STUB_REFUSE", "") {
        // The C library keeps the zone it last read, so a changed TZ has to be followed by tzset
        // before local times are computed.
        tzset();
        platform::clearMessageAnswers();
        // Written before any window exists, because the window restores its stored state while it
        // starts.
        project_.writeRegistry();
    }
    // Starts the window in settings mode on the fixture's project. A refused start is reported
    // with EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TfrmJEvsMain> open() {
        jev::TJEvsStartOptions o;
        o.Args = {QString::fromStdString(project_.projectFile()), "-config"};
        o.RightsFolder = testing_support::binDir() + "/testmods/jevents_rights";
        auto w = std::make_unique<TfrmJEvsMain>(o);
        EXPECT_FALSE(w->StartAborted);
        w->resize(1100, 620);
        w->show();
        return w;
    }
    // Looks for the exact text at any depth and gives the first match, or null when there is none.
    // The result goes through select or a null check before it is dereferenced.
    static QTreeWidgetItem *find(QTreeWidget *t, const QString &text) {
        auto items = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // A null item records a fatal failure but returns from this helper alone; the calling test
    // carries on with the old selection.
    static void select(QTreeWidget *t, QTreeWidgetItem *item) {
        ASSERT_NE(item, nullptr);
        t->setCurrentItem(item);
    }
    ScopedEnv tz_, user_, refuse_;
    ViewerProject project_;
};

// Runs in view mode, without -config, and fills the list first: the export writes the events that
// are listed, and the new file is then counted from outside the application.
TEST_F(Settings, TheEventListExportsIntoANewDatabase) {
    project_.addEvents();
    jev::TJEvsStartOptions o;
    o.Args = {QString::fromStdString(project_.projectFile())};
    o.RightsFolder = testing_support::binDir() + "/testmods/jevents_rights";
    auto w = std::make_unique<TfrmJEvsMain>(o);
    ASSERT_FALSE(w->StartAborted);
    // The clock is fixed at noon of the fixture's day before the list is read, so "today" is the
    // day that has events.
    w->Clock = [] { return jev_test::localTime(ViewerProject::kDay, 12); };
    w->show();
    w->actUpdateExecute();
    // Guards the comparison at the end: with an empty list a count of zero on both sides would
    // prove nothing.
    ASSERT_GT(w->ListModel->rowCount(), 0);
    ASSERT_TRUE(w->MExpNewDB->isEnabled());
    const std::string file = project_.project.path("Out/List.fdb");
    // trigger() below does not return while the export dialog is open, so the filling in is queued
    // beforehand and runs inside the dialog's own event loop. The dialog is found among the
    // top-level widgets by its type.
    QTimer::singleShot(0, [&file] {
        for (QWidget *x : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<jev::TfrmExpBD *>(x)) {
                d->fDBCfg->EdFileBD->setText(QString::fromStdString(file));
                d->BtnOkClick();
            }
    });
    Boxes boxes;
    w->MExpNewDB->trigger();
    EXPECT_TRUE(boxes.contains("Успешный экспорт событий в БД:")) << boxes.all();
    // isql opens the new file separately. With headings off and the count glued to "N=", seven
    // listed rows are searched for as "N=7" and no other number in the output can be taken for the
    // count.
    EXPECT_NE(testing_support::runIsql(file, "SET HEADING OFF; SELECT 'N=' || COUNT(*) FROM LIST_EVENTS;")
                  .find("N=" + std::to_string(w->ListModel->rowCount())),
              std::string::npos);
}

// One long sequence on a single window: each part starts from the tree and the model that the part
// before it left, so the parts cannot be reordered.
TEST_F(Settings, DatabasePagesAddDeleteDragAndTheDefault) {
    auto w = open();
    jev::TJEvsCfgPages &p = *w->CfgPages;
    QTreeWidget *dbs = w->frameEvtDBs->ElTrDBs;
    w->PgControl->setCurrentIndex(0);
    select(dbs, dbs->topLevelItem(0));
    EXPECT_EQ(w->PageControlCfg->currentWidget(), w->TbShDBCfg);
    EXPECT_EQ(p.EdDBName->text(), "Основная");
    // The default database cannot be unset here, only replaced by making another one the default.
    // Its check box is therefore checked and disabled, and deleting it is disabled too.
    EXPECT_TRUE(p.ChBoxDBDefault->isChecked());
    EXPECT_FALSE(p.ChBoxDBDefault->isEnabled());
    EXPECT_FALSE(w->actDelDB->isEnabled());
    EXPECT_EQ(p.LblDBGuid->text().toStdString(), "GUID=" + project_.mainGuid);
    EXPECT_EQ(p.frameIBMainCfg->EdFileBD->text(), "Base\\Events.fdb");
    for (int i = 0; i < 4; ++i) {
        p.PgCtrlDB->setCurrentIndex(i);
        testing_support::grabToPng(w.get(), "JEvents_SettingsDatabase" + std::to_string(i));
    }
    p.PgCtrlDB->setCurrentIndex(0);
    // The reserve connection's fields follow the check box, and the click reaches the model at
    // once, without a save.
    EXPECT_FALSE(p.frameIBReservCfg->isEnabled());
    p.ChBoxReserv->click();
    EXPECT_TRUE(p.frameIBReservCfg->isEnabled());
    EXPECT_TRUE(w->Config()->DBs[0]->DBPair.Reserving);

    // Add a database, rename it, make it the default.
    w->actAddDB->trigger();
    // The project brings two databases, so the added one is third, at index 2, and becomes the
    // current item.
    ASSERT_EQ(w->Config()->DBs.Count(), 3u);
    evs::TDBEvents *added = w->Config()->DBs[2];
    EXPECT_EQ(added->Name, "Новая БД событий 1");
    EXPECT_EQ(dbs->currentItem()->text(0), "Новая БД событий 1");
    // setText emits textChanged but not textEdited, so the name reaches both the model and the
    // tree on a change made from code, not just on typing.
    p.EdDBName->setText("Третья");
    EXPECT_EQ(added->Name, "Третья");
    EXPECT_EQ(dbs->currentItem()->text(0), "Третья");
    EXPECT_TRUE(w->actSave->isEnabled());
    EXPECT_TRUE(w->actDelDB->isEnabled());
    // Moving the default to the new database locks its check box and its deletion, as was seen
    // above for the first one. The bold font marks the default in the tree.
    p.ChBoxDBDefault->click();
    EXPECT_EQ(w->Config()->DBs.DefaultDB, added);
    EXPECT_FALSE(p.ChBoxDBDefault->isEnabled());
    EXPECT_FALSE(w->actDelDB->isEnabled());
    EXPECT_TRUE(dbs->currentItem()->font(0).bold());

    // Drag the station onto the second database; not onto its own; then delete the second.
    QTreeWidgetItem *mainItem = dbs->topLevelItem(0), *second = dbs->topLevelItem(1);
    // The node pointers are taken before the drag, and the counts are compared with those from
    // before it, so the test does not depend on how many stations the project has.
    ASSERT_GT(mainItem->childCount(), 0);
    QTreeWidgetItem *station = mainItem->child(0);
    const int before = mainItem->childCount(), secondBefore = second->childCount();
    // A station may not go to the database it already belongs to, nor onto a station. CanDropDB
    // only answers the question; DropDB makes the move in both the tree and the model.
    EXPECT_FALSE(p.CanDropDB(station, mainItem));
    EXPECT_FALSE(p.CanDropDB(station, station));
    EXPECT_TRUE(p.CanDropDB(station, second));
    p.DropDB(station, second);
    EXPECT_EQ(w->Config()->Stations.Items[0].DB, w->Config()->DBs[1]);
    EXPECT_EQ(mainItem->childCount(), before - 1);
    EXPECT_EQ(second->childCount(), secondBefore + 1);
    // Database roots move in the list with their nodes.
    p.DropDB(dbs->topLevelItem(2), dbs->topLevelItem(0));
    // The dragged root goes from index 2 to index 0 in the tree and in DBs alike. If only the tree
    // moved, the index of a node and the index of its database would part.
    EXPECT_EQ(w->Config()->DBs[0], added);
    EXPECT_EQ(dbs->topLevelItem(0)->text(0), "Третья");

    // Found by name, because the move above changed the positions of the roots.
    select(dbs, find(dbs, "Вторая"));
    ASSERT_TRUE(w->actDelDB->isEnabled());
    // The deletion dialog blocks inside trigger(), so its acceptance is queued first; the choices
    // it offers stay as they were set on opening.
    QTimer::singleShot(0, [] {
        for (QWidget *x : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<jev::TfrmDelDBDlg *>(x))
                d->accept();
    });
    w->actDelDB->trigger();
    ASSERT_EQ(w->Config()->DBs.Count(), 2u);
    EXPECT_EQ(find(dbs, "Вторая"), nullptr);
    // Its station now writes into the default database.
    EXPECT_EQ(w->Config()->Stations.Items[0].DB, added);
    EXPECT_GT(w->frameEvtDBs->ItemOf(added)->childCount(), 0);
    // An enabled save action stands for unsaved edits, and closing the window then asks about
    // them. Disabling it drops the test's edits without that question.
    w->actSave->setEnabled(false);
}

// Walks one category and its groups through creation, styling, dragging and deletion, and checks
// the model, the tree and the database files along the way.
TEST_F(Settings, CategoriesGroupsAndDeletingGroupsInTheCheckedDatabases) {
    auto w = open();
    jev::TJEvsCfgPages &p = *w->CfgPages;
    QTreeWidget *t = w->frameEvtCtgGrps->ElTrCtgGrp;
    w->PgControl->setCurrentIndex(1);

    w->actAddCtg->trigger();
    evs::TEvsCateg *c = w->Config()->Categs[w->Config()->Categs.Count() - 1];
    EXPECT_EQ(c->Name, "Новая категория 1");
    EXPECT_EQ(w->PageControlCfg->currentWidget(), w->TbShCategCfg);
    testing_support::grabToPng(w.get(), "JEvents_SettingsCategory");
    EXPECT_TRUE(p.ChBoxUseForNewGrps->isEnabled());
    // As with the default database, the mark can be moved to another category but not taken off
    // here, so the box locks once it is set.
    p.ChBoxUseForNewGrps->click();
    EXPECT_EQ(w->Config()->Categs.CategForNewGroups, c);
    EXPECT_FALSE(p.ChBoxUseForNewGrps->isEnabled());

    // The new category is the current item, so the group is added to it.
    w->actAddGrp->trigger();
    ASSERT_EQ(c->Groups.Count(), 1u);
    evs::TEvsGroup *g = c->Groups[0];
    EXPECT_EQ(g->Name, "NEWGROUP_1");
    EXPECT_EQ(w->PageControlCfg->currentWidget(), w->TbShGrpCfg);
    // The generated group name is not editable; the description is, and it is the description that
    // the tree shows.
    EXPECT_TRUE(p.EdGrpName->isReadOnly());
    p.EdGrpDescrp->setText("Новая группа");
    EXPECT_EQ(g->Descrp, "Новая группа");
    EXPECT_EQ(t->currentItem()->text(0), "Новая группа");
    // Stands in for the colour dialog: the chosen colour goes back through the reference, and true
    // means that the choice was accepted.
    p.ChooseColor = [](QColor &c) {
        c = QColor(0, 0, 255);
        return true;
    };
    p.BtnGrpFColor->click();
    // Red is in the lowest byte and blue in the third: QColor(0, 0, 255) gives 255 shifted left by
    // 16, which is 0xFF0000.
    EXPECT_EQ(g->Color, 0xFF0000); // BGR
    p.ChBoxGrpFBold->click();
    EXPECT_TRUE(g->Bold);
    EXPECT_TRUE(t->currentItem()->font(0).bold());
    testing_support::grabToPng(w.get(), "JEvents_SettingsGroup");

    // A not-written category makes its groups not written; a group dragged into it too.
    QTreeWidgetItem *alarms = find(t, "Алармы");
    ASSERT_NE(alarms, nullptr);
    // The model's group is kept by pointer, so that it can still be checked after its tree node
    // has moved.
    evs::TEvsGroup *ga = evf::itemData<evs::TEvsGroup>(alarms);
    select(t, w->frameEvtCtgGrps->ItemOf(c));
    p.ChBoxCategNotWrite->click();
    EXPECT_TRUE(c->NotWrite);
    EXPECT_TRUE(g->NotWrite);
    // A group may not be dropped on its own category, and a category may not be dropped on a
    // group; a group from another category is accepted.
    EXPECT_FALSE(p.CanDropGroup(w->frameEvtCtgGrps->ItemOf(g), w->frameEvtCtgGrps->ItemOf(c)));
    EXPECT_TRUE(p.CanDropGroup(alarms, w->frameEvtCtgGrps->ItemOf(c)));
    EXPECT_FALSE(p.CanDropGroup(w->frameEvtCtgGrps->ItemOf(c), alarms));
    p.DropGroup(alarms, w->frameEvtCtgGrps->ItemOf(c));
    EXPECT_EQ(ga->Categ, c);
    // A group dropped on a category becomes its first one, so the group added earlier moves to
    // index 1.
    EXPECT_EQ(c->Groups[0], ga);
    EXPECT_TRUE(ga->NotWrite);

    // Deleting the group deletes its rows in the checked databases only.
    for (size_t i = 0; i < w->Config()->DBs.Count(); ++i)
        w->Config()->DBs[i]->Checked = i == 0;
    select(t, w->frameEvtCtgGrps->ItemOf(ga));
    // Constructed before the answer is queued, since its constructor empties the queue.
    Boxes boxes;
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    w->actDel->trigger();
    EXPECT_TRUE(boxes.contains("Удалить группу событий 'Алармы'?")) << boxes.all();
    EXPECT_EQ(w->Config()->Categs.FindGroupByName("ALARMS"), nullptr);
    // The window's connections are closed before isql reads the files. isql uses connections of
    // its own and so sees only what was committed.
    for (size_t i = 0; i < w->Config()->DBs.Count(); ++i)
        w->Config()->DBs[i]->DBPair.MainDB->Disconnect();
    EXPECT_EQ(project_.main->isqlCount("GROUP_ID = 3"), 0);
    EXPECT_EQ(
        testing_support::runIsql(project_.main->path(), "SELECT COUNT(*) FROM GROUPS_LIST WHERE GROUP_NAME = 'ALARMS';")
            .find(" 1"),
        std::string::npos);
    // The second database was not checked, so its entry for the group is still there.
    EXPECT_NE(testing_support::runIsql(project_.second->path(),
                                       "SET HEADING OFF; SELECT 'N=' || COUNT(*) FROM GROUPS_LIST WHERE GROUP_NAME = "
                                       "'ALARMS';")
                  .find("N=1"),
              std::string::npos);

    // Deleting the category for new groups leaves none.
    select(t, w->frameEvtCtgGrps->ItemOf(c));
    // One confirmation covers the category together with the group still inside it.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    w->actDel->trigger();
    EXPECT_EQ(w->Config()->Categs.CategForNewGroups, nullptr);
    EXPECT_EQ(w->Config()->Categs.FindGroupByName("NEWGROUP_1"), nullptr);
    w->actSave->setEnabled(false);
}

TEST_F(Settings, AliasesAddEditDragAndDelete) {
    auto w = open();
    jev::TJEvsCfgPages &p = *w->CfgPages;
    QTreeWidget *t = w->frameEvtClntAliases->ElTrAliases;
    // Tab indexes count the hidden pages too: in settings mode pages 2 and 3 are hidden, yet the
    // aliases stay at 4.
    w->PgControl->setCurrentIndex(4);
    w->actAddAlias->trigger();
    // A reference to the live list: the checks below see every edit, and an index means the
    // position at that moment.
    auto &items = w->Config()->Aliases.Items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].Alias, "Новый псевдоним");
    EXPECT_EQ(items[2].IPAddr, "192.168.0.1");
    EXPECT_EQ(w->PageControlCfg->currentWidget(), w->TbShAliasCfg);
    p.EdClntAddr->clear();
    // Real key events are sent because the filter works on typing. The default address is cleared
    // first; the "x" is then dropped and the keys around it stay.
    QTest::keyClicks(p.EdClntAddr, "10.1x.2.3");
    EXPECT_EQ(items[2].IPAddr, "10.1.2.3"); // only digits and points
    EXPECT_EQ(t->topLevelItem(2)->text(1), "10.1.2.3");
    testing_support::grabToPng(w.get(), "JEvents_SettingsAlias");
    // The third alias lands before the first one, so "Пульт" moves to index 1 and comes back to 0
    // when the dragged alias is deleted.
    p.DropAlias(t->topLevelItem(2), t->topLevelItem(0));
    EXPECT_EQ(items[0].IPAddr, "10.1.2.3");
    EXPECT_EQ(t->topLevelItem(0)->text(1), "10.1.2.3");
    // The refused deletion keeps the item and its selection, so the second attempt below needs no
    // new select.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    select(t, t->topLevelItem(0));
    w->actDelAlias->trigger();
    EXPECT_EQ(items.size(), 3u);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    w->actDelAlias->trigger();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Alias, "Пульт");
    w->actSave->setEnabled(false);
}

TEST_F(Settings, SavingChecksNamesAndReadsBackTheSameModel) {
    auto w = open();
    evs::TEvsConfig &cfg = *w->Config();
    // change puts one fault into the model and undo takes it out, so a case cannot fail because of
    // the fault of the case before it.
    struct Case {
        std::function<void()> change, undo;
        std::string message; // empty: saved
    };
    std::string dbName = cfg.DBs[1]->Name;
    std::string categ = cfg.Categs[1]->Name;
    // The case with "ОСНОВНАЯ" has no message: names are compared with letter case, so it differs
    // from "Основная" and the configuration is saved. The following cases then run against a file
    // that has been written once.
    Case cases[] = {
        {[&] { cfg.DBs[1]->Name = ""; }, [&] { cfg.DBs[1]->Name = dbName; },
         "В настройках присутствует БД с пустым наименованием!"},
        {[&] { cfg.DBs[1]->Name = cfg.DBs[0]->Name; }, [&] { cfg.DBs[1]->Name = dbName; },
         "В настройках присутствуют БД с одинаковым наименованием\n'Основная'"},
        {[&] { cfg.DBs[1]->Name = "ОСНОВНАЯ"; }, [&] { cfg.DBs[1]->Name = dbName; }, ""},
        {[&] { cfg.Categs[1]->Name = ""; }, [&] { cfg.Categs[1]->Name = categ; },
         "В настройках присутствует категория с пустым наименованием!"},
        {[&] { cfg.Categs[1]->Name = cfg.Categs[0]->Name; }, [&] { cfg.Categs[1]->Name = categ; },
         "В настройках присутствуют категории с одинаковым наименованием\n'" + cfg.Categs[0]->Name + "'"},
        {[&] { cfg.Categs[0]->Groups[0]->Descrp = ""; }, [&] { cfg.Categs[0]->Groups[0]->Descrp = "Описание"; },
         "В настройках присутствует группа с пустым описанием!"},
        {[&] { cfg.Aliases.Items[0].Alias = ""; }, [&] { cfg.Aliases.Items[0].Alias = "Пульт"; },
         "В настройках присутствует клиент с пустым псевдонимом!"},
        {[&] { cfg.Aliases.Items[0].IPAddr = ""; }, [&] { cfg.Aliases.Items[0].IPAddr = "127.0.0.1"; },
         "В настройках присутствует клиент с пустым IP-адресом!"},
    };
    for (const Case &c : cases) {
        Boxes boxes;
        c.change();
        // A failed check must both return false and show its message; an empty expected message
        // means that the save has to succeed.
        const bool saved = w->SaveSettings();
        EXPECT_EQ(saved, c.message.empty()) << c.message << boxes.all();
        if (!c.message.empty())
            EXPECT_TRUE(boxes.contains(c.message)) << boxes.all();
        c.undo();
    }
    // The station is given to another database before the last save, so that the link looked for
    // in Stations.ini below is a changed one.
    cfg.Stations.Items[0].DB = cfg.DBs[1];
    ASSERT_TRUE(w->SaveSettings());
    const std::string text = *platform::readFile(cfg.ConfigPath);
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text.substr(0, 80);
    // A second configuration is loaded from disk and compared through its XML text, which covers
    // whatever ConfigXml writes without naming single fields.
    evs::TEvsConfig back(project_.projectFile());
    back.LoadEvsConfig();
    EXPECT_EQ(back.ConfigXml(), cfg.ConfigXml());
    // Stations.ini is in Windows-1251 and is converted before the search. The station's database
    // is written there as a GUID, so renaming a database does not break the link.
    const std::string stations =
        platform::fromCp1251(*platform::readFile(project_.project.path("Configurator/Stations.ini")));
    EXPECT_NE(stations.find("DBEvents=" + evs::guidText(cfg.DBs[1]->GUID)), std::string::npos) << stations;
    // The same file without its declaration reads alike.
    const std::string bare = text.substr(text.find("?>") + 2);
    project_.project.writeText("JEvents/JEvents.xml", bare, true);
    evs::TEvsConfig again(project_.projectFile());
    again.LoadEvsConfig();
    EXPECT_EQ(again.ConfigXml(), cfg.ConfigXml());
}

} // namespace
