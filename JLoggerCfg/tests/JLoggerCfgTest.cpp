// The archive configurator's main window on a project with two stations and their passport
// catalogues (read by the real parameter picker), driven as a person would.
#include "JLgCfgMain.h"
#include "WriteCfgPages.h"

#include "Archive/JLgCfgFrames/TfrmIBCfg.h"
#include "CommonUnits/JLgCfgTypes.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/SingleInstance.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using namespace jlgcfg;

namespace {

// The body runs before the time is checked, so the default of 0 still gives the event loop one
// pass. With 30 the loop keeps pumping until at least 30 ms have gone by, which is what timers,
// layout and deferred reactions of the window need.
void processEvents(int ms = 0) {
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (t.elapsed() < ms);
}

// Stands in for the rights and event libraries: the load, init and rights calls succeed, so no
// action is refused for want of permission. The user name it returns ends up in the window title,
// which the first test compares in full.
struct Stub : TJLgCfgLibraries {
    // Held by shared pointer because the stub itself is moved into the window. The fixture keeps a
    // second owner of the same vector, so it can read what the window logged without reaching into
    // the window.
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
    bool LoadRights() override { return true; }
    bool InitRights(TSh_Init *) override { return true; }
    bool CheckAction(const std::string &, uint8_t, uint8_t) override { return true; }
    std::string UserName() override { return "Инженер"; }
    void FreeRights() override {}
    bool LoadEvents() override { return true; }
    bool InitEvents(const std::string &) override { return true; }
    // The group number 1 is a mere token. AddEvent ignores the number and its last argument and
    // keeps the text alone, so tests can compare event texts but not the group they were sent to.
    int32_t OpenEventsGroup(const std::string &, const std::string &, const std::string &) override { return 1; }
    void AddEvent(int32_t, const std::string &text, const std::string &) override { events->push_back(text); }
    void FreeEvents() override {}
};

using testing_support::LogCapture;

// Answers the next modal dialog: the handler sets it up and the dialog is accepted, or rejected
// when the handler answers false.
void answerDialog(std::function<bool(QDialog *)> handler) {
    // The timer is on the heap and has no parent because this function returns before the dialog
    // exists. The caller then triggers the action, which blocks in the dialog's own event loop,
    // and the timer fires inside that loop. Arming it after the trigger would be too late.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // Timer and handler are captured by value, since this call's frame is gone when the first tick
    // comes. What the handler itself captures by reference must still be alive at that moment.
    QObject::connect(timer, &QTimer::timeout, [timer, handler] {
        // Null until a modal dialog is open, and then the next tick simply tries again. There is
        // no limit on the tries, unlike in whenShown, so call this right before an action that
        // does open a dialog; otherwise the handler waits on for a later one.
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Stopped before the handler runs, so that a handler that pumps events cannot be entered
        // twice for one dialog. The timer is deleted later rather than at once because this code
        // runs inside its own signal.
        timer->stop();
        timer->deleteLater();
        if (handler(d))
            d->accept();
        else
            d->reject();
    });
    timer->start();
}

// Station 0's catalogue. Passport 10 is the one seed() archives, 11 starts out free and is used
// for drops and the picker, and 12 is there so that a group dropped under the filter has a second
// free passport to bring along.
const char *kCatalogue0 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n"
                          " <PasspType Id=\"1\" Name=\"Расчётные параметры\">\n"
                          "  <Group Id=\"1\" Name=\"Котельная\">\n"
                          "   <Passport Id=\"10\" Cipher=\"T_W\" Name=\"Температура воды\" Kind=\"1\"/>\n"
                          "   <Passport Id=\"11\" Cipher=\"PUMP\" Name=\"Насос\" Kind=\"2\"/>\n"
                          "   <Passport Id=\"12\" Cipher=\"MODE\" Name=\"Режим\" Kind=\"3\"/>\n"
                          "  </Group>\n"
                          " </PasspType>\n"
                          "</TagCalc>\n";
// Station 3's catalogue. Its cipher and group name differ from those of station 0, so
// passportNode, which returns the first match in the whole tree, has a single candidate for a
// given text.
const char *kCatalogue3 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n"
                          " <PasspType Id=\"1\" Name=\"Расчётные параметры\">\n"
                          "  <Group Id=\"4\" Name=\"Насосы\">\n"
                          "   <Passport Id=\"1\" Cipher=\"N1\" Name=\"Насос 1\" Kind=\"2\"/>\n"
                          "  </Group>\n"
                          " </PasspType>\n"
                          "</TagCalc>\n";

// Fixture for the window tests. SetUp writes the catalogues and the station list, seed() adds
// databases on disk, start() opens the window on them, and TearDown closes it. seed() has to come
// before start(), because the window reads the databases while starting. Tests then act through
// the window's actions and widgets and check the model, the files or the recorded events.
class JLoggerCfgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The queue of prepared answers belongs to the process, not to the fixture. An answer left
        // over from a test that stopped early would otherwise reply to the first question of the
        // next one.
        platform::clearMessageAnswers();
        project.writeText("AcqServer/TagCalc.xml", kCatalogue0);
        project.writeText("AcqServer/Station_3/TagCalc.xml", kCatalogue3);
        // QuanStations counts the sections of the second text, not the local station, so 1 here
        // gives two stations. The second has ID 3 but sits at position 1 of the tree and of
        // Stations; paths and indexes in the tests are positions, not IDs.
        project.writeStations("MyName=Центральная\r\nMyIP_address=127.0.0.1\r\nQuanStations=1\r\n",
                              "[Station_1]\r\nID=3\r\nName=Насосная\r\nUDP_addr=10.1.2.3\r\n");
    }
    void TearDown() override {
        // Runs after a failed ASSERT too, so a window left open by a test that broke off is closed
        // here before the project's folder goes.
        stop();
        platform::clearMessageAnswers();
    }
    // Station 0 gets "Новая БД 1" (a group "Котлы" with the parameter of passport 10) and
    // "Новая БД 3"; station 3 an ordinary database "Насосы".
    void seed() {
        // The databases are built with the model classes and written by Save, with no window
        // involved. These station objects end with the function, and the window later makes its
        // own from the files.
        TJStation st0;
        st0.Init(project.folder(), 0, "Центральная");
        // The number 2 is left out on purpose: adding a database in the window must then pick
        // "Новая БД 2" and not "Новая БД 4".
        for (const char *name : {"Новая БД 1", "Новая БД 3"}) {
            TJDB *db = st0.AddDB();
            db->GUID = platform::Guid::create();
            db->Name = name;
            db->Loaded = db->Modified = true;
        }
        // The parameter holds plain back pointers to its database and group. They stay valid
        // through the moves below, because moving a unique_ptr hands over ownership and leaves the
        // object at its address.
        auto g = std::make_unique<TDBGroup>(st0.DBs[0].get(), nullptr);
        g->Name = "Котлы";
        auto p = std::make_unique<TDBParam>();
        p->ParID = 1;
        // Station 0, type 1, group 1, passport 10, which is T_W in kCatalogue0. Through this key
        // the window links parameter and passport at start; with a key that matches no passport
        // the tests that follow p->Passport would fail.
        p->Key = {0, 1, 1, 10};
        p->Cipher = "T_W";
        p->DB = st0.DBs[0].get();
        p->Group = g.get();
        g->Params.push_back(std::move(p));
        st0.DBs[0]->Groups.push_back(std::move(g));
        st0.Save();
        TJStation st3;
        st3.Init(project.folder(), 3, "Насосная");
        TJDB *db = st3.AddDB();
        db->GUID = platform::Guid::create();
        db->Name = "Насосы";
        db->Modified = true;
        st3.Save();
    }
    // Returns true when the window is up and was not aborted. Construction alone isn't enough: the
    // rest of the start runs from the event loop, so this pumps events until Started is set or 20
    // seconds have passed.
    bool start() {
        auto stub = std::make_unique<Stub>();
        // Taken before the stub is moved into the window; after the move the local pointer is
        // null.
        events = stub->events;
        form = std::make_unique<TfrmJLgCfgMain>(QStringList{QString::fromStdString(project.projectFile())}, nullptr,
                                                std::move(stub));
        // A start can already be refused in the constructor, as happens when the project is open
        // in another window. Returning here saves the wait for a Started flag.
        if (form->Aborted)
            return false;
        QElapsedTimer t;
        t.start();
        while (!form->Started && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        processEvents(20);
        return form->Started && !form->Aborted;
    }
    // Does nothing without a window, so a test may close and reset the form itself and TearDown
    // still works.
    void stop() {
        if (!form)
            return;
        // With the save action disabled the window takes its state as having nothing to save and
        // closes without asking. If it asked, the test would need a queued answer.
        form->actSave->setEnabled(false);
        form->close();
        form.reset();
        processEvents(10);
    }
    // Walks down from the root by child positions: {0, 0, 0} is the first group of the first
    // database of the first station. A path names a place, not an object, so after a deletion or a
    // move the same path can give another node. A position that does not exist throws from at(),
    // which ends the test with a failure.
    TNode *node(std::initializer_list<int> path) {
        TNode *n = form->DBTree->Root();
        for (int i : path)
            n = n->Children.at(i).get();
        return n;
    }
    QModelIndex idx(TNode *n) { return form->DBTree->IndexOf(n); }
    // Plays a drag over the target row with synthetic events and returns whether it was accepted.
    // The dragged things are not passed in: for "VTDBs" it is the focused node, for "VTPassports"
    // the selected passports, so set the focus or selection first. Without drop nothing is changed
    // in the model, and the answer is that of the move.
    bool hover(TNode *target, TDropMode mode, const QString &source, bool drop = false) {
        TJLgTree *view = form->VTDBs;
        const QModelIndex i = idx(target);
        // Brings the row into the viewport first; the rectangle of a row scrolled out of sight
        // would give a point outside the visible area.
        view->scrollTo(i);
        const QRect r = view->visualRect(i);
        // The tree decides between above, on and below by the height of the pointer within the
        // row, so the point is one pixel inside the top edge, one inside the bottom edge, or the
        // centre.
        const QPoint at = mode == TDropMode::Above   ? QPoint(r.center().x(), r.top() + 1)
                          : mode == TDropMode::Below ? QPoint(r.center().x(), r.bottom() - 1)
                                                     : r.center();
        QMimeData data;
        // The data carries just the name of the source tree, by which the target tells a database
        // or group drag from a passport drag.
        data.setData(kDragMime, source.toUtf8());
        // The events go to the viewport, where Qt delivers drags for a scroll area, and in the
        // order of a real drag: enter, move, then leave or drop.
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        // The leave event ends the pretended drag, so the next hover starts from a clean drag
        // state in the view.
        if (!drop) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(view->viewport(), &leave);
            return move.isAccepted();
        }
        QDropEvent d(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &d);
        return d.isAccepted();
    }
    // Depth-first search for a passport by cipher or a passport group by name; the first match
    // wins and null means none. It searches the model as shown, so a passport hidden by the filter
    // is not found, and tests use that null to prove it is hidden.
    TNode *passportNode(const std::string &text) {
        std::function<TNode *(TNode *)> find = [&](TNode *n) -> TNode * {
            for (auto &c : n->Children) {
                if ((c->Kind == nkPassport && c->Passport()->Cipher == text) ||
                    (c->Kind == nkPasspGroup && c->PasspGroup()->Name == text))
                    return c.get();
                if (TNode *f = find(c.get()))
                    return f;
            }
            return nullptr;
        };
        return find(form->PasspModel->Root());
    }
    // Replaces the selection in the passport tree. The old one is cleared once, then the names are
    // added one by one, so several passports can be dragged together. A name that isn't shown
    // fails the test and leaves this helper at once, with the later names unselected.
    void selectPassports(std::initializer_list<const char *> names) {
        QItemSelectionModel *sel = form->VTPassports->selectionModel();
        sel->clearSelection();
        for (const char *name : names) {
            TNode *n = passportNode(name);
            ASSERT_TRUE(n) << name;
            sel->select(form->PasspModel->IndexOf(n), QItemSelectionModel::Select);
        }
    }
    // Compares whole texts, so the expected text must be complete, quotes and names included.
    // events is set by start(), so this can't be called before it.
    bool hasEvent(const std::string &text) const {
        return std::find(events->begin(), events->end(), text) != events->end();
    }

    // Declared before form, so that it is destroyed after it: members go in reverse order, and the
    // window must not outlive the folder it works on.
    testing_support::TempProject project;
    std::unique_ptr<TfrmJLgCfgMain> form;
    std::shared_ptr<std::vector<std::string>> events;
};

// Reads seed()'s data back through the window: tree, title, focus, status line and the link
// between parameter and passport. It then walks the pages to take their pictures.
TEST_F(JLoggerCfgTest, StartsWithStationsDatabasesAndPassports) {
    seed();
    ASSERT_TRUE(start());
    EXPECT_TRUE(form->isVisible());
    // Built from the project's name and the user name that the stub returns.
    EXPECT_EQ(form->windowTitle().toStdString(), "Настройка БД ТП - Test project [Инженер]");
    ASSERT_EQ(form->DBTree->Root()->Children.size(), 2u);
    EXPECT_EQ(node({0})->Station()->Name, "Центральная");
    EXPECT_EQ(node({1})->Station()->Address, "10.1.2.3");
    EXPECT_EQ(node({0, 0})->DB()->Name, "Новая БД 1");
    EXPECT_EQ(node({0, 0, 0})->Group()->Name, "Котлы");
    EXPECT_EQ(node({1, 0})->DB()->Name, "Насосы");
    EXPECT_EQ(form->FocusedNode(), node({0}));
    // Counts the databases of the focused station. There are three in the project, but station 0,
    // which has the focus after the start, holds two.
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "БД: 2");
    // The catalogue with the archived passport linked.
    ASSERT_FALSE(form->PasspModel->Root()->Children.empty());
    TDBParam *p = node({0, 0, 0})->Group()->Params.at(0).get();
    ASSERT_TRUE(p->Passport);
    // The link must run both ways: the parameter knows its passport and the passport its
    // parameter. Later tests check the second half to see whether a passport is free.
    EXPECT_EQ(p->Passport->Param, p);
    EXPECT_TRUE(hasEvent("Запуск модуля настройки баз данных технологических параметров"));

    form->FocusNode(form->VTDBs, node({0, 0, 0}));
    EXPECT_EQ(form->CurrentGroup, node({0, 0, 0})->Group());
    EXPECT_EQ(form->ParamList->rowCount(), 1);
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Параметров: 1 (всего в БД: 1)");
    form->PageControl->setCurrentWidget(form->tsParams);
    form->resize(900, 600);
    // The resize and the page change take effect through events, so the loop runs before the
    // picture is taken.
    processEvents(30);
    testing_support::grabToPng(form.get(), "JLoggerCfg_main_params");
    form->FocusNode(form->VTDBs, node({0, 0}));
    form->PageControl->setCurrentWidget(form->tsDBProps);
    processEvents(30);
    testing_support::grabToPng(form.get(), "JLoggerCfg_main_dbprops");
    const std::pair<QWidget *, const char *> pages[] = {{form->tsWriteCfg, "JLoggerCfg_main_writecfg_db"},
                                                        {form->tsReserv, "JLoggerCfg_main_reserv"},
                                                        {form->tsArchive, "JLoggerCfg_main_archive"}};
    for (const auto &[page, name] : pages) {
        form->PageControl->setCurrentWidget(page);
        processEvents(30);
        // Checks that the page could really be made current for this database; otherwise the
        // picture would silently show a different page.
        EXPECT_EQ(form->PageControl->currentWidget(), page) << name;
        testing_support::grabToPng(form.get(), name);
    }
}

// Two projects on which the start must end the program: one with no station list and one with an
// empty list. Each has its own project instead of the fixture's, whose list is complete.
TEST_F(JLoggerCfgTest, StartFailures) {
    {
        testing_support::TempProject bare;
        // Set up before the window is made, because the message to be caught comes out during the
        // start.
        LogCapture log;
        form = std::make_unique<TfrmJLgCfgMain>(QStringList{QString::fromStdString(bare.projectFile())}, nullptr,
                                                std::make_unique<Stub>());
        QElapsedTimer t;
        t.start();
        while (!form->Started && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(form->Aborted);
        EXPECT_TRUE(log.contains("Ошибка при чтении списка станций:\nНе найден файл '" + bare.folder() +
                                 "Configurator/Stations.ini'"));
        // The window goes before the block ends, since the project it was opened on is a local of
        // this block.
        form.reset();
    }
    {
        testing_support::TempProject empty;
        // The list can be read here, but the local station is ignored and the count of the others
        // is 0, so this reaches the check for no stations instead of the one for a missing file.
        empty.writeStations("IgnoreLocalSettings=1\r\nQuanStations=0\r\n", "");
        LogCapture log;
        form = std::make_unique<TfrmJLgCfgMain>(QStringList{QString::fromStdString(empty.projectFile())}, nullptr,
                                                std::make_unique<Stub>());
        QElapsedTimer t;
        t.start();
        while (!form->Started && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(form->Aborted);
        EXPECT_TRUE(log.contains("не обнаружено ни одной станции!"));
        form.reset();
    }
}

// A second window on an open project must give up in its constructor and bring the first one back.
// Both run in this one process, so the first needs its event loop pumped to react.
TEST_F(JLoggerCfgTest, SecondStartOnTheSameProjectEnds) {
    ASSERT_TRUE(start());
    // Minimised so that the reaction can be seen: if the first window were simply visible, a lost
    // request would go unnoticed.
    form->showMinimized();
    processEvents(20);
    auto second = std::make_unique<TfrmJLgCfgMain>(QStringList{QString::fromStdString(project.projectFile())}, nullptr,
                                                   std::make_unique<Stub>());
    EXPECT_TRUE(second->Aborted);
    processEvents(200);
    EXPECT_FALSE(form->isMinimized());
    // The name is the real path, letter case kept.
    const QString name = TfrmJLgCfgMain::InstanceName(project.projectFile());
    EXPECT_TRUE(name.startsWith("JLgCf/"));
    // On a file system that tells letter case apart, two paths that differ in case alone are two
    // projects, and so need two names.
    EXPECT_NE(name, TfrmJLgCfgMain::InstanceName(QString::fromStdString(project.projectFile()).toUpper().toStdString()));
    const std::string longPath = "/" + std::string(300, 'a') + "/p.vpr";
    // The path is over 300 characters long, yet the name ends up at exactly 255: long names are
    // cut to a fixed limit while short ones keep the path readable.
    EXPECT_EQ(TfrmJLgCfgMain::InstanceName(longPath).size(), 255);
}

// Follows databases and groups through adding, refusing, deleting and saving. The model changes at
// once, while the settings files change at the save alone, and the file checks before and after
// SaveAll hold this apart.
TEST_F(JLoggerCfgTest, AddAndDeleteDatabasesAndGroups) {
    seed();
    ASSERT_TRUE(start());
    // A new database fills the gap of the default names.
    form->FocusNode(form->VTDBs, node({0, 1}));
    // Prepared before the trigger, which does not return until the dialog is closed. The first
    // radio button is the choice the dialog is accepted with.
    answerDialog([](QDialog *d) {
        d->findChildren<QRadioButton *>().at(0)->setChecked(true);
        return true;
    });
    form->actAddDB->trigger();
    // The new database comes last, at position 2, although its name fills the gap between 1 and 3:
    // the name is chosen by number, the place by order of adding.
    TNode *added = node({0, 2});
    EXPECT_EQ(added->DB()->Name, "Новая БД 2");
    EXPECT_EQ(form->FocusedNode(), added);
    EXPECT_TRUE(form->actSave->isEnabled());
    // A database that is added and never saved leaves no file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(added->DB()->SettingsFileName())));

    // Group add and delete (No keeps it).
    form->actAddParamGroup->trigger();
    TNode *g = node({0, 2, 0});
    EXPECT_EQ(g->Group()->Name, "Группа_1");
    // Answers are queued before the question is asked, as the trigger blocks until it is answered.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    form->actDelParamGroup->trigger();
    EXPECT_EQ(added->Children.size(), 1u);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    form->actDelParamGroup->trigger();
    EXPECT_TRUE(added->Children.empty());
    // With the group gone, the focus moves up to the database that held it, so the next action has
    // a node to work on.
    EXPECT_EQ(form->FocusedNode(), added);

    // "Удалить БД" with a group focused deletes the whole database; its passport is free again
    // and the focus goes to the previous database... here the next one, as it is the first.
    TNode *grp = node({0, 0, 0});
    // Fetched before the deletion. The node, the group and the parameter go with the database, but
    // the passport belongs to the catalogue and outlives them, so this pointer can still be read
    // afterwards. The file name below is copied for the same reason.
    TJLgPassport *passport = grp->Group()->Params.at(0)->Passport;
    ASSERT_TRUE(passport);
    form->FocusNode(form->VTDBs, grp);
    const std::string file = node({0, 0})->DB()->SettingsFileName();
    answerDialog([](QDialog *) { return true; });
    form->actDelDB->trigger();
    // Three databases were there, the two seeded ones and the added one; two remain.
    EXPECT_EQ(form->Stations[0]->DBs.size(), 2u);
    EXPECT_EQ(node({0, 0})->DB()->Name, "Новая БД 3");
    EXPECT_EQ(form->FocusedNode(), node({0, 0}));
    EXPECT_EQ(passport->Param, nullptr);
    EXPECT_TRUE(hasEvent("Удалена БД 'Новая БД 1' (станция 'Центральная')"));
    // The file goes at the save, not before; a settings file named in lower case and the user's
    // own file stay.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    TJDB *kept = node({0, 0})->DB();
    const std::string keptFile = kept->SettingsFileName();
    // The text form of the GUID has a brace at either end. Taking 36 characters from position 1
    // leaves the bare GUID, here put in lower case to differ from the name the program gives.
    const std::string lower = form->Stations[0]->Folder + QString::fromStdString(kept->GUID.toStdString().substr(1, 36)).toLower().toStdString() + ".xml";
    ASSERT_TRUE(QFile::rename(QString::fromStdString(keptFile), QString::fromStdString(lower)));
    project.writeText("JLogger/notes.xml", "<notes/>");
    // This save has to remove the deleted database's file and leave the rest of the folder alone:
    // the renamed file still belongs to a listed database, and notes.xml is not named like a
    // settings file.
    ASSERT_TRUE(form->SaveAll());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(lower)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(project.path("JLogger/notes.xml"))));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(added->DB()->SettingsFileName())));
    EXPECT_FALSE(form->actSave->isEnabled());
    EXPECT_TRUE(hasEvent("Сохранены настройки БД ТП"));

    // Delete on a station node does nothing.
    form->FocusNode(form->VTDBs, node({0}));
    // The key goes straight to the tree while a station has the focus. Delete acts on databases
    // and groups, so the count stays at 2.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form->VTDBs, &del);
    EXPECT_EQ(form->Stations[0]->DBs.size(), 2u);
}

// A save with a bad name must be refused before anything is written. The list file is read at the
// start and compared byte for byte after each refusal.
TEST_F(JLoggerCfgTest, SaveRefusesEmptyAndDuplicateNames) {
    seed();
    ASSERT_TRUE(start());
    const std::string list = project.path("JLogger/DBList.xml");
    QFile f(QString::fromStdString(list));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Both cases rename the first database of station 0: to nothing, and to the name its neighbour
    // already has.
    struct Case {
        const char *name;
        const char *message;
    } cases[] = {{"", "присутствует БД или группа с пустым именем!"}, {"Новая БД 3", "присутствуют БД с одинаковыми именами!"}};
    for (const Case &c : cases) {
        LogCapture log;
        form->FocusNode(form->VTDBs, node({0, 0}));
        form->edDBName->setText(QString::fromUtf8(c.name));
        // setText does not emit textEdited, which Qt sends for typing by the user alone. Emitting
        // it by hand makes the window take the new name as an edit.
        emit form->edDBName->textEdited(form->edDBName->text());
        EXPECT_TRUE(form->actSave->isEnabled());
        EXPECT_FALSE(form->SaveAll()) << c.name;
        EXPECT_TRUE(log.contains(std::string("В конфигурации станции \"Центральная\"\n") + c.message)) << c.name;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        f.close();
        // A refused save must leave the changes pending, or the user could close the window and
        // lose them without a question.
        EXPECT_TRUE(form->actSave->isEnabled());
    }
    // The close question: Cancel keeps the window, a failing Yes too.
    form->show();
    // The duplicate name from the last case is still in the model, so the three answers differ:
    // Cancel stops the close, Yes tries to save, fails and stops it as well, and No drops the
    // changes and lets the window go.
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    EXPECT_FALSE(form->close());
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    EXPECT_FALSE(form->close());
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    EXPECT_TRUE(form->close());
    // Already closed here, so stop() in TearDown finds no window and returns.
    form.reset();
}

// Checks first which targets are offered for a drag, then makes real drops and looks at what
// moves, which numbers change and which files follow.
TEST_F(JLoggerCfgTest, DragRulesInTheDatabaseTree) {
    seed();
    ASSERT_TRUE(start());
    // A database: onto a station, above/below others but not just above its next or below its
    // previous sibling.
    form->FocusNode(form->VTDBs, node({0, 0}));
    EXPECT_TRUE(hover(node({0}), TDropMode::On, "VTDBs"));
    EXPECT_TRUE(hover(node({1}), TDropMode::On, "VTDBs"));
    // The dragged database stands directly before this one, so a place just above it is where it
    // already is. Such a drop would change nothing and is not offered; below it is a real move.
    EXPECT_FALSE(hover(node({0, 1}), TDropMode::Above, "VTDBs"));
    EXPECT_TRUE(hover(node({0, 1}), TDropMode::Below, "VTDBs"));
    EXPECT_FALSE(hover(node({0, 1}), TDropMode::On, "VTDBs"));
    // The mirror case: the second database is dragged, so below the first one is its present place
    // and above it is a move.
    form->FocusNode(form->VTDBs, node({0, 1}));
    EXPECT_FALSE(hover(node({0, 0}), TDropMode::Below, "VTDBs"));
    EXPECT_TRUE(hover(node({0, 0}), TDropMode::Above, "VTDBs"));

    // A group cannot go into itself; it can go onto another loaded database.
    form->FocusNode(form->VTDBs, node({0, 0, 0}));
    form->actAddParamGroup->trigger(); // a sub-group of "Котлы"
    TNode *sub = node({0, 0, 0, 0});
    // Adding the sub-group moved the focus to it. The focus goes back to the parent, since that is
    // the node to be dragged.
    form->FocusNode(form->VTDBs, node({0, 0, 0}));
    EXPECT_FALSE(hover(sub, TDropMode::On, "VTDBs"));
    EXPECT_TRUE(hover(node({0, 1}), TDropMode::On, "VTDBs"));

    // Moving it to the other database renumbers its parameters there.
    TDBGroup *g = node({0, 0, 0})->Group();
    TJDB *target = node({0, 1})->DB();
    // A parameter with number 7 is put into the target by hand. The moved one, which had number 1,
    // must take the next number after the highest there: 7 + 1 = 8.
    target->Params.push_back(std::make_unique<TDBParam>());
    target->Params.back()->ParID = 7;
    target->Params.back()->DB = target;
    EXPECT_TRUE(hover(node({0, 1}), TDropMode::On, "VTDBs", true));
    EXPECT_EQ(g->DB, target);
    EXPECT_EQ(g->Params.at(0)->ParID, 8);
    // The same group object now hangs under the other database: the drop moves it and does not
    // copy it, so the pointer g stays good.
    EXPECT_EQ(node({0, 1, 0})->Group(), g);
    // Within its database it keeps them.
    form->FocusNode(form->VTDBs, node({0, 1, 0}));
    form->actAddParamGroup->trigger();
    form->FocusNode(form->VTDBs, node({0, 1, 0, 0}));
    EXPECT_TRUE(hover(node({0, 1}), TDropMode::On, "VTDBs", true));
    EXPECT_EQ(g->Params.at(0)->ParID, 8);
    // The group g and the sub-group lifted out of it now stand side by side at the top level. g's
    // parameter keeps 8, because numbers are given anew when the database changes and not for a
    // move inside it.
    EXPECT_EQ(target->Groups.size(), 2u);

    // A database dropped onto the other station moves there and its file follows at the save.
    form->FocusNode(form->VTDBs, node({0, 0}));
    TJDB *db = node({0, 0})->DB();
    // The path depends on the station the database belongs to, so the old one is noted before the
    // move.
    const std::string oldFile = db->SettingsFileName();
    EXPECT_TRUE(hover(node({1}), TDropMode::On, "VTDBs", true));
    EXPECT_EQ(db->Station, form->Stations[1].get());
    // Dropped onto a station, the database is put before those already there.
    EXPECT_EQ(form->Stations[1]->DBs.front().get(), db);
    ASSERT_TRUE(form->SaveAll());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(oldFile)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(db->SettingsFileName())));
}

// Drops passports onto a database in the cases that matter: already archived elsewhere with the
// three answers, free, and a whole group under a filter. A parameter and its passport must stay
// linked one to one through all of it.
TEST_F(JLoggerCfgTest, PassportDropsAndConformity) {
    seed();
    ASSERT_TRUE(start());
    TDBGroup *boilers = node({0, 0, 0})->Group();
    TJDB *db3 = node({0, 1})->DB();
    // "No": the archived passport stays where it is, the other one is added.
    selectPassports({"T_W", "PUMP"});
    EXPECT_TRUE(hover(node({0, 1}), TDropMode::On, "VTPassports"));
    EXPECT_FALSE(hover(node({0, 1}), TDropMode::Above, "VTPassports"));
    // The question concerns T_W alone, which seed() has archived in the first database. PUMP is
    // free and goes in whatever the answer.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    ASSERT_TRUE(hover(node({0, 1}), TDropMode::On, "VTPassports", true));
    ASSERT_EQ(db3->Params.size(), 1u);
    EXPECT_EQ(db3->Params[0]->Cipher, "PUMP");
    EXPECT_EQ(boilers->Params.size(), 1u);
    // Cancel changes nothing.
    selectPassports({"T_W"});
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    hover(node({0, 1}), TDropMode::On, "VTPassports", true);
    EXPECT_EQ(db3->Params.size(), 1u);
    EXPECT_EQ(boilers->Params.size(), 1u);
    // "Yes": the parameter moves here with a new id, and the other database is saved without it.
    selectPassports({"T_W"});
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    hover(node({0, 1}), TDropMode::On, "VTPassports", true);
    ASSERT_EQ(db3->Params.size(), 2u);
    EXPECT_EQ(db3->Params[1]->Cipher, "T_W");
    // Numbers count within a database: PUMP took 1 here, so T_W gets 2 and does not bring along
    // the 1 it had in its old database.
    EXPECT_EQ(db3->Params[1]->ParID, 2);
    EXPECT_TRUE(boilers->Params.empty());
    // The source database changed although nothing was dropped on it. Unless it is marked, the
    // save would leave its file with the parameter still listed.
    EXPECT_TRUE(node({0, 0})->DB()->Modified);
    ASSERT_TRUE(form->SaveAll());
    {
        // Read back apart from the catalogue: the window's links stay.
        TPasspGroup *catalogue = PasspTree;
        // Loading links parameters to the passports of the global catalogue. With the catalogue in
        // place, the temporary station would take over the window's passports and leave them
        // pointing at parameters that vanish at the end of this block.
        PasspTree = nullptr;
        TJStation again;
        again.Init(project.folder(), 0, "Центральная");
        const bool loaded = again.Load();
        // Put back before the ASSERT, so that a failed load does not leave the rest of the run
        // without a catalogue.
        PasspTree = catalogue;
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(again.DBs[0]->Groups.at(0)->Params.empty());
        EXPECT_EQ(again.DBs[1]->Params.size(), 2u);
    }

    // Go to the parameter of a passport: its database is focused and the row selected.
    form->FocusNode(form->VTDBs, node({1, 0}));
    selectPassports({"T_W"});
    // The states of these actions are refreshed when the program is idle. Calling the refresh
    // directly makes them match the new selection at once.
    form->UpdateIdleActions();
    ASSERT_EQ(form->SelectedPassports().size(), 1u);
    ASSERT_TRUE(form->SelectedPassports()[0]->Passport()->Param);
    ASSERT_TRUE(form->actGotoDBParam->isEnabled());
    form->actGotoDBParam->trigger();
    EXPECT_EQ(form->CurrentDB, db3);
    ASSERT_EQ(form->SelectedParams().size(), 1u);
    EXPECT_EQ(form->SelectedParams()[0]->Cipher, "T_W");

    // Deleting the parameters frees their passports.
    TJLgPassport *tw = passportNode("T_W")->Passport();
    form->VTParams->selectAll();
    form->UpdateIdleActions();
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    form->actDelParam->trigger();
    EXPECT_TRUE(db3->Params.empty());
    // The passport node stays in the catalogue; what ends with the parameter is the link, so the
    // passport can be archived again.
    EXPECT_EQ(tw->Param, nullptr);

    // Under "Только неархивируемые" a passport group adds only what is shown, which then goes.
    form->FocusNode(form->VTDBs, node({0, 1}));
    selectPassports({"PUMP"});
    hover(node({0, 1}), TDropMode::On, "VTPassports", true);
    // By now both T_W and PUMP had been freed, and PUMP was just archived again. Filter 2 hides
    // archived passports, which leaves T_W and MODE under the group.
    form->SetPasspFilter(2);
    EXPECT_EQ(passportNode("PUMP"), nullptr);
    selectPassports({"Котельная"});
    hover(node({0, 1}), TDropMode::On, "VTPassports", true);
    TDBGroup *made = db3->Groups.back().get();
    EXPECT_EQ(made->Name, "Котельная");
    std::vector<std::string> ciphers;
    // Gathers the ciphers from the new group and its sub-groups at any depth and sorts them, so
    // the check depends neither on how the drop arranges the parameters nor on their order.
    std::function<void(const TDBGroup &)> collect = [&](const TDBGroup &g) {
        for (const auto &p : g.Params)
            ciphers.push_back(p->Cipher);
        for (const auto &c : g.Groups)
            collect(*c);
    };
    collect(*made);
    std::sort(ciphers.begin(), ciphers.end());
    EXPECT_EQ(ciphers, (std::vector<std::string>{"MODE", "T_W"})); // PUMP was archived already
    EXPECT_EQ(passportNode("T_W"), nullptr);
    EXPECT_EQ(form->FocusedNode()->Group(), made);
    form->SetPasspFilter(0);
}

// Follows "Временно не писать" and the period down from a database to its group. A group without
// own settings shows and obeys the ones above it, but keeps its own record hidden, ready for when
// it is switched on again.
TEST_F(JLoggerCfgTest, WriteSettingsInheritance) {
    seed();
    ASSERT_TRUE(start());
    form->PageControl->setCurrentWidget(form->tsWriteCfg);
    form->FocusNode(form->VTDBs, node({0, 0}));
    // "Временно не писать" greys the database and its inheriting group, not the other database.
    form->chkNotWrite->click();
    EXPECT_TRUE(form->actSave->isEnabled());
    EXPECT_TRUE(DBNodeGreyed(*node({0, 0})));
    EXPECT_TRUE(DBNodeGreyed(*node({0, 0, 0})));
    EXPECT_FALSE(DBNodeGreyed(*node({0, 1})));
    // Asks the tree's model for the text colour, so the grey is checked as drawn and not just as
    // computed.
    EXPECT_EQ(form->DBTree->data(idx(node({0, 0, 0})), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));

    // The group inherits: its settings are shown greyed.
    form->FocusNode(form->VTDBs, node({0, 0, 0}));
    EXPECT_FALSE(form->chkOwnCfg->isChecked());
    EXPECT_TRUE(form->chkNotWrite->isChecked());
    EXPECT_FALSE(form->chkNotWrite->isEnabled());
    // Own settings: the group's own record, editable; its edits survive switching them off and on.
    form->chkOwnCfg->click();
    EXPECT_TRUE(form->chkNotWrite->isEnabled());
    // The group's own record never had the box ticked; the tick seen a moment ago was the
    // database's. Showing the own record therefore clears it and ends the greying.
    EXPECT_FALSE(form->chkNotWrite->isChecked());
    EXPECT_FALSE(DBNodeGreyed(*node({0, 0, 0})));
    form->sePeriod->setValue(2500);
    // Clicked like a user would, so that the window's handlers run. Switching off brings back the
    // inherited period of 1000, switching on again the 2500 typed before.
    form->chkOwnCfg->click();
    EXPECT_TRUE(DBNodeGreyed(*node({0, 0, 0})));
    EXPECT_EQ(form->sePeriod->value(), 1000);
    EXPECT_FALSE(form->sePeriod->isEnabled());
    form->chkOwnCfg->click();
    EXPECT_EQ(form->sePeriod->value(), 2500);
    EXPECT_FALSE(DBNodeGreyed(*node({0, 0, 0})));
    // A new group under the database is greyed by inheritance; the page stays the chosen one.
    form->FocusNode(form->VTDBs, node({0, 0}));
    form->actAddParamGroup->trigger();
    // Adding a group gives it the focus, so the focused node is the new one.
    EXPECT_TRUE(DBNodeGreyed(*form->FocusedNode()));
    EXPECT_EQ(form->PageControl->currentWidget(), form->tsWriteCfg);
    testing_support::grabToPng(form.get(), "JLoggerCfg_main_writecfg");
}

// ---- settings pages ----

// Runs the handler once on the next visible top-level widget of that name.
void whenShown(const char *name, std::function<void(QWidget *)> handler) {
    // Like answerDialog, this must be set up before the window is opened, but it looks for a
    // visible top-level widget by object name and leaves closing it to the handler.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // 250 ticks of 20 ms give up after about 5 seconds. In that case the handler is never called
    // and nothing is reported, so the caller has to check something the handler does. The counter
    // is shared so that it survives from tick to tick in a lambda that cannot change its own
    // copies.
    auto left = std::make_shared<int>(250);
    // The name is kept as a bare pointer and read on later ticks, so pass a string literal or
    // something that lives as long.
    QObject::connect(timer, &QTimer::timeout, [timer, handler, name, left] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) {
                timer->stop();
                timer->deleteLater();
                handler(w);
                return;
            }
        if (--*left <= 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// For windows that are open without blocking, such as the passport information. Null means that
// none of that name is visible now.
QWidget *visibleTopLevel(const char *name) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Adds to the fixture what the settings pages need: showing a database as another type and reading
// its file back apart from the window.
class JLoggerCfgPagesTest : public JLoggerCfgTest {
  protected:
    // Refocuses the database after its type was changed in the model.
    void showAs(TNode *dbNode, uint8_t type) {
        // The type is written straight into the model, which the page does not notice. Focusing
        // the station and then the database again makes the pages fill anew. Leaving a node also
        // stores what its page holds.
        dbNode->DB()->Type = type;
        form->FocusNode(form->VTDBs, node({0}));
        form->FocusNode(form->VTDBs, dbNode);
    }
    // The database as its settings file now holds it.
    std::unique_ptr<TJDB> reread(const TJDB &db) {
        // Made with the same station and GUID, from which the settings file is found, but as a
        // separate object, so the values come from the disk and not from the window's memory. Null
        // when the file could not be loaded; check it before use.
        auto again = std::make_unique<TJDB>(db.Station);
        again->GUID = db.GUID;
        return again->LoadSettings() ? std::move(again) : nullptr;
    }
    // Looks at the tab's visibility and not at the page's, as a page that isn't current is hidden
    // in either case.
    bool tabShown(QWidget *page) { return form->PageControl->isTabVisible(form->PageControl->indexOf(page)); }
    TWriteCfgPages &pages() { return *form->WriteCfg; }
};

// Goes through the database types with one table row per type, then looks at groups, whose page
// differs from that of their database.
TEST_F(JLoggerCfgPagesTest, EachDatabaseTypeShowsItsControlsAndSections) {
    seed();
    ASSERT_TRUE(start());
    TNode *dbNode = node({0, 1});
    TWriteCfgPages &w = pages();
    QWidget *props = form->tsDBProps, *cfg = form->tsWriteCfg;
    struct Case {
        uint8_t type;
        // "Свойства БД": connection frame, connection string, auto-create, storage limit, compression,
        // no breakpoints.
        bool frame, connStr, autoCreate, limit, compressed, noBreaks;
        bool writeTab, conditionsTab;
        // "Настройки": back-loading, periodic (operative part, back-loading part), schedule and
        // initiative, on change, derived.
        bool read, period, operative, reading, schedule, changes, derived;
    } cases[] = {
        {0, true, false, true, true, true, true, true, true, false, true, true, false, true, true, false},
        {1, true, false, true, true, true, false, true, true, true, true, false, true, true, false, false},
        {2, true, false, false, true, true, false, false, false, false, false, false, false, false, false, false},
        {3, false, true, false, true, false, false, true, false, false, false, false, false, false, false, true},
        {4, true, false, false, false, false, false, false, false, false, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        showAs(dbNode, c.type);
        // Cast to int because a uint8_t would be printed as a character in the failure message.
        SCOPED_TRACE(int(c.type));
        // isVisibleTo asks whether the control would show if its page did, so the pages need not
        // be made current one after another.
        EXPECT_EQ(form->BoxMainCfg->isVisibleTo(props), c.frame);
        EXPECT_EQ(form->PnlConnectionStr->isVisibleTo(props), c.connStr);
        EXPECT_EQ(form->ChBoxAutoCreateFileDB->isVisibleTo(props), c.autoCreate);
        EXPECT_EQ(form->PnlLimStorage->isVisibleTo(props), c.limit);
        EXPECT_EQ(form->chkCompressed->isVisibleTo(props), c.compressed);
        EXPECT_EQ(form->ChBoxNoBreakpoints->isVisibleTo(props), c.noBreaks);
        EXPECT_EQ(form->LblDBGuid->text().toStdString(), "GUID=" + dbNode->DB()->GUID.toStdString());
        EXPECT_EQ(tabShown(cfg), c.writeTab);
        EXPECT_EQ(tabShown(form->tsConditions), c.conditionsTab);
        // For types 2 and 4 the write tab is hidden, so its controls have no state worth checking,
        // and their columns in the table are just filled with false.
        if (!c.writeTab)
            continue;
        EXPECT_TRUE(w.LblDBCfgHeader->isVisibleTo(cfg));
        EXPECT_FALSE(w.ChBoxOwnDBGroupCfg->isVisibleTo(cfg));
        EXPECT_TRUE(w.ChBoxOwnDBGroupCfg->isChecked());
        EXPECT_EQ(w.PnlReadCfg->isVisibleTo(cfg), c.read);
        EXPECT_EQ(w.GrpBoxWrOnPeriod->isVisibleTo(cfg), c.period);
        EXPECT_EQ(w.PnlPeriodOperative->isVisibleTo(cfg), c.operative);
        EXPECT_EQ(w.PnlPeriodReading->isVisibleTo(cfg), c.reading);
        EXPECT_EQ(w.GrpBoxWrOnSchedule->isVisibleTo(cfg), c.schedule);
        // Schedule and initiative writing appear together, so one column of the table serves both
        // boxes.
        EXPECT_EQ(w.GrpBoxWrOnEdge->isVisibleTo(cfg), c.schedule);
        EXPECT_EQ(w.GrpBoxWrOnChanges->isVisibleTo(cfg), c.changes);
        EXPECT_EQ(w.GrpBoxDerCfg->isVisibleTo(cfg), c.derived);
        EXPECT_EQ(w.LblDBCfgHeader->text().toStdString(),
                  c.type == 1 ? "Настройки дочитывания для всей базы данных" : "Настройки записи для всей базы данных");
    }
    // A group of a manual-input database: the page shows its name only.
    showAs(dbNode, dbkManual);
    // The focus moves to the new group, so the pages now show a group and no longer the database.
    form->actAddParamGroup->trigger();
    ASSERT_EQ(form->FocusedNode()->Kind, nkGroup);
    EXPECT_TRUE(tabShown(cfg));
    EXPECT_TRUE(w.EdGroupName->isVisibleTo(cfg));
    EXPECT_FALSE(w.LblDBCfgHeader->isVisibleTo(cfg));
    for (QWidget *section :
         std::initializer_list<QWidget *>{w.ChBoxOwnDBGroupCfg, w.PnlReadCfg, w.GrpBoxWrOnPeriod, w.GrpBoxWrOnSchedule,
                                          w.GrpBoxWrOnEdge, w.GrpBoxWrOnChanges, w.GrpBoxDerCfg})
        EXPECT_FALSE(section->isVisibleTo(cfg)) << section->objectName().toStdString();
    // A back-loading database's group names its own settings after back-loading.
    showAs(dbNode, dbkBackLoading);
    // This is the group added above; its database has meanwhile become a back-loading one, and the
    // caption must follow the database's type.
    form->FocusNode(form->VTDBs, dbNode->Children.at(0).get());
    EXPECT_TRUE(w.ChBoxOwnDBGroupCfg->isVisibleTo(cfg));
    EXPECT_EQ(w.ChBoxOwnDBGroupCfg->text().toStdString(), "Собственные настройки дочитывания");
}

// Edits the database's properties through the controls and checks them in the model and, after the
// save, in the file. The second half does the same for the connection string with its text dialog.
TEST_F(JLoggerCfgPagesTest, DatabasePropertiesAreStoredAndSaved) {
    seed();
    ASSERT_TRUE(start());
    TNode *dbNode = node({0, 1});
    TJDB *db = dbNode->DB();
    form->FocusNode(form->VTDBs, dbNode);
    form->PageControl->setCurrentWidget(form->tsDBProps);
    form->ChBoxAutoCreateFileDB->click();
    form->ChBoxNoBreakpoints->click();
    form->chkCompressed->click();
    form->seStorageDays->setValue(40000); // beyond the limit
    // The edit box cuts 40000 down to its maximum of 36500, and that is also the number found in
    // the file.
    EXPECT_EQ(form->seStorageDays->value(), 36500);
    EXPECT_TRUE(form->actSave->isEnabled());
    ASSERT_TRUE(form->SaveAll());
    EXPECT_TRUE(db->AutoCreate);
    EXPECT_TRUE(db->NoBreakpoints);
    EXPECT_FALSE(db->Compressed);
    const auto again = reread(*db);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->AutoCreate);
    EXPECT_TRUE(again->NoBreakpoints);
    EXPECT_FALSE(again->Compressed);
    EXPECT_EQ(again->StorageDays, 36500);

    // A derived database: its connection string is edited as text; line breaks become nothing,
    // and Cancel keeps the text.
    showAs(dbNode, dbkDerived);
    form->PageControl->setCurrentWidget(form->tsDBProps);
    EXPECT_EQ(form->EdConnectionStr->text().toStdString(), "Provider=MSDAORA.1");
    answerDialog([](QDialog *d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Строка подключения");
        auto *edit = d->findChild<QPlainTextEdit *>("EdText");
        EXPECT_EQ(edit->toPlainText().toStdString(), "Provider=MSDAORA.1");
        edit->setPlainText("Provider=MSDAORA.1;\nData Source=plant");
        return true;
    });
    form->BtnConnectionStr->click();
    // The break is dropped without a blank in its place: "…1;" and "Data Source=plant" close up to
    // a single line.
    EXPECT_EQ(form->EdConnectionStr->text().toStdString(), "Provider=MSDAORA.1;Data Source=plant");
    answerDialog([](QDialog *d) {
        d->findChild<QPlainTextEdit *>("EdText")->setPlainText("other");
        return false;
    });
    form->BtnConnectionStr->click();
    EXPECT_EQ(form->EdConnectionStr->text().toStdString(), "Provider=MSDAORA.1;Data Source=plant");
    // Moving the focus away stores the page, so the model has the new string from here on and not
    // from the moment the dialog closed.
    form->FocusNode(form->VTDBs, node({0}));
    EXPECT_EQ(db->ConnectionStr, "Provider=MSDAORA.1;Data Source=plant");
    form->FocusNode(form->VTDBs, dbNode);
    processEvents(30);
    testing_support::grabToPng(form.get(), "JLoggerCfg_main_dbprops_derived");
}

// Creating the database file must use what is on the screen. The comments are typed but not yet
// stored, and pressing the button has to store the page first.
TEST_F(JLoggerCfgPagesTest, NewFileTakesTheNameAndCommentsBeingEdited) {
    seed();
    ASSERT_TRUE(start());
    TNode *dbNode = node({0, 1});
    TJDB *db = dbNode->DB();
    form->FocusNode(form->VTDBs, dbNode);
    form->PageControl->setCurrentWidget(form->tsDBProps);
    ASSERT_TRUE(form->SaveAll());
    form->edComments->setPlainText(QString::fromUtf8("Котельная, насосы"));
    EXPECT_NE(db->Comments, "Котельная, насосы"); // comments go into the model when the page is stored
    const std::string file = project.path("made.fdb");
    form->FrameMain->edFile->setText(QString::fromStdString(file));
    LogCapture log;
    // The button works on the path in the edit above, which lies in the project's own folder.
    form->FrameMain->btnCreate->click();
    EXPECT_TRUE(log.contains("успешно создан")) << "no success message";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    EXPECT_EQ(db->Comments, "Котельная, насосы");
    // Compares just the start of the event, up to the database's name; what follows depends on the
    // file and is left open.
    EXPECT_TRUE(std::any_of(events->begin(), events->end(), [](const std::string &e) {
        return e.rfind("Создан файл БД (Новая БД 3): ", 0) == 0;
    }));
}

// Covers the interval lists on their own first, then in the window: what a change of unit does to
// the chosen number, and which value is stored in the end.
TEST_F(JLoggerCfgPagesTest, DerivedIntervalListsFollowTheirUnit) {
    // Each list holds the divisors of one number, so that the intervals divide the larger span
    // evenly: 60 for units 0 and 1, 24 for 2, 30 for 3, 4 for 4 and 12 for 5.
    const std::pair<int, std::vector<int>> spans[] = {{0, {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60}},
                                                      {1, {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60}},
                                                      {2, {1, 2, 3, 4, 6, 8, 12, 24}},
                                                      {3, {1, 2, 3, 5, 6, 10, 15, 30}},
                                                      {4, {1, 2, 4}},
                                                      {5, {1, 2, 3, 4, 6, 12}}};
    for (const auto &[unit, numbers] : spans)
        EXPECT_EQ(TWriteCfgPages::IntervalNumbers(unit), numbers) << unit;

    seed();
    ASSERT_TRUE(start());
    TNode *dbNode = node({0, 1});
    showAs(dbNode, dbkDerived);
    form->PageControl->setCurrentWidget(form->tsWriteCfg);
    TWriteCfgPages &w = pages();
    // Processing off: its lists are disabled; on: enabled.
    EXPECT_FALSE(w.CmbBoxHandlIntDerCfg->isEnabled());
    w.ChBoxHandlingDerCfg->click();
    EXPECT_TRUE(w.CmbBoxHandlIntDerCfg->isEnabled());
    EXPECT_TRUE(w.CmbBoxHandlIntTypeDerCfg->isEnabled());
    EXPECT_FALSE(w.RxSpEdDelayDerCfg->isEnabled());
    w.ChBoxUseDelayDerCfg->click();
    EXPECT_TRUE(w.RxSpEdDelayDerCfg->isEnabled());

    // Reads the numbers the list offers at the moment, so that it can be compared after a change
    // of unit.
    auto items = [&] {
        std::vector<int> out;
        for (int i = 0; i < w.CmbBoxHandlIntDerCfg->count(); ++i)
            out.push_back(w.CmbBoxHandlIntDerCfg->itemText(i).toInt());
        return out;
    };
    w.CmbBoxHandlIntTypeDerCfg->setCurrentIndex(2); // hours
    EXPECT_EQ(items(), (std::vector<int>{1, 2, 3, 4, 6, 8, 12, 24}));
    // Looked up by its text, because the position of a number differs from unit to unit. 6 is in
    // the lists for hours and days and so is kept; the weeks lack it and fall back to their first
    // entry, 1.
    w.CmbBoxHandlIntDerCfg->setCurrentIndex(w.CmbBoxHandlIntDerCfg->findText("6"));
    w.CmbBoxHandlIntTypeDerCfg->setCurrentIndex(3); // days keep 6
    EXPECT_EQ(w.CmbBoxHandlIntDerCfg->currentText(), "6");
    w.CmbBoxHandlIntTypeDerCfg->setCurrentIndex(4); // weeks: 1, 2, 4 and the first
    EXPECT_EQ(items(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(w.CmbBoxHandlIntDerCfg->currentText(), "1");
    // Position 2 in the list 1, 2, 4 is the number 4, which the stored record is checked for
    // further down.
    w.CmbBoxHandlIntDerCfg->setCurrentIndex(2);

    // The time stamp is offered for the average, the integral and the sum only.
    for (int t = 0; t < 7; ++t) {
        w.CmbBoxHandlTypeDerCfg->setCurrentIndex(t);
        EXPECT_EQ(w.RdGrpTimeForBegDerCfg->isVisibleTo(form->tsWriteCfg), t >= 3 && t <= 5) << t;
    }
    // Type 4 lies in the range 3 to 5 for which the time stamp is offered, so the button clicked
    // next is visible.
    w.CmbBoxHandlTypeDerCfg->setCurrentIndex(4);
    w.RdBtnTimeEndDerCfg->click();
    form->resize(900, 720);
    processEvents(30);
    testing_support::grabToPng(form.get(), "JLoggerCfg_main_writecfg_derived");
    // Leaving the node stores the page into the database's record, which is read right after.
    form->FocusNode(form->VTDBs, node({0}));
    const TDBGroupCfg &c = dbNode->DB()->Cfg;
    EXPECT_TRUE(c.Handling);
    EXPECT_TRUE(c.UseDelay);
    EXPECT_EQ(c.HandlingType, 4);
    EXPECT_EQ(c.HandlingIntType, 4);
    // The number itself is stored, not its position: position 2 was chosen and 4 is kept. For the
    // unit, the line above, the position in the list is what is stored.
    EXPECT_EQ(c.HandlingInt, 4);
    EXPECT_FALSE(c.TimeBeg);
    // Shown again: the stored number is selected in its unit's list.
    form->FocusNode(form->VTDBs, dbNode);
    EXPECT_EQ(items(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(w.CmbBoxHandlIntDerCfg->currentText(), "4");
    EXPECT_TRUE(w.RdBtnTimeEndDerCfg->isChecked());
}

// Checks minimums that depend on a neighbouring edit, and that a disabled control still keeps and
// stores its value. The last values left in the edits are the ones looked for in the record, so
// the order of the rows counts.
TEST_F(JLoggerCfgPagesTest, BackLoadingMinimumsAndPeriodicEnabling) {
    seed();
    ASSERT_TRUE(start());
    TNode *dbNode = node({0, 1});
    showAs(dbNode, dbkBackLoading);
    form->PageControl->setCurrentWidget(form->tsWriteCfg);
    TWriteCfgPages &w = pages();
    // Depth: the days cannot go below 1 while the months are 0.
    struct Depth {
        int months, days, shown;
    } depth[] = {{0, 0, 1}, {2, 0, 0}, {0, 5, 5}, {1, 0, 0}};
    // The months are set first because they decide the lowest number of days. With 0 months a 0 is
    // raised to 1; with 2 months it stays 0. The last row leaves 1 month and 0 days, which the
    // record must hold later.
    for (const Depth &d : depth) {
        w.RxSpEdMaxDepthMonths->setValue(d.months);
        w.RxSpEdMaxDepthDays->setValue(d.days);
        EXPECT_EQ(w.RxSpEdMaxDepthDays->value(), d.shown) << d.months << " " << d.days;
    }
    // Step: the hours cannot go below 1 while months and days of the step are both 0.
    struct Step {
        int months, days, hours, shown;
    } step[] = {{0, 0, 0, 1}, {0, 3, 0, 0}, {2, 0, 0, 0}, {0, 0, 5, 5}};
    // Hours come last, as their minimum hangs on the two before. For 0, 0, 0 they rise to 1, while
    // 3 days or 2 months allow 0.
    for (const Step &s : step) {
        w.RxSpEdStepMonths->setValue(s.months);
        w.RxSpEdStepDays->setValue(s.days);
        w.RxSpEdStepHours->setValue(s.hours);
        EXPECT_EQ(w.RxSpEdStepHours->value(), s.shown) << s.months << " " << s.days << " " << s.hours;
    }
    w.RxSpEdStepDays->setValue(2);
    w.RxSpEdStepHours->setValue(0);
    // Nobody touches the hours here. Taking away the days lifts the minimum to 1, and the edit has
    // to follow by itself, or the step could become zero.
    w.RxSpEdStepDays->setValue(0); // the hours come back to 1
    EXPECT_EQ(w.RxSpEdStepHours->value(), 1);
    // The step edits follow their box.
    EXPECT_TRUE(w.ChBoxUseStepRead->isChecked());
    w.ChBoxUseStepRead->click();
    EXPECT_FALSE(w.RxSpEdStepHours->isEnabled());
    EXPECT_TRUE(w.RxSpEdMinDepthHours->isEnabled());
    // The back-loading part of the periodic box.
    EXPECT_TRUE(w.RxSpEdDelayMins->isEnabled());
    w.ChBoxUseDelay->click();
    EXPECT_FALSE(w.RxSpEdDelayMins->isEnabled());
    EXPECT_TRUE(w.RxSpEdRdPeriodMins->isEnabled());
    w.RxSpEdRdPeriodMins->setValue(30);
    form->resize(900, 720);
    processEvents(30);
    testing_support::grabToPng(form.get(), "JLoggerCfg_main_writecfg_backloading");
    form->FocusNode(form->VTDBs, node({0}));
    // A reference into the model, not a copy. It is used again at the end of the test, after the
    // type has changed and the page was stored a second time, and then shows the new values.
    const TDBGroupCfg &c = dbNode->DB()->Cfg;
    EXPECT_EQ(c.MaxDepthMonths, 1);
    EXPECT_EQ(c.MaxDepthDays, 0);
    EXPECT_FALSE(c.UseStep);
    EXPECT_EQ(c.StepHours, 1);
    EXPECT_FALSE(c.RdUseDelay);
    EXPECT_EQ(c.RdPeriodMins, 30);

    // An ordinary database: without "Записывать только изменения" the sensitivity, time-stamp and
    // maximum-interval controls are disabled, and keep and store their values.
    showAs(dbNode, dbkOrdinary);
    form->PageControl->setCurrentWidget(form->tsWriteCfg);
    w.ChBoxUseMaxPeriod->click();
    EXPECT_TRUE(w.RxSpEdMaxPeriod->isEnabled());
    w.RxSpEdSensitivity->setValue(2.5);
    w.RxSpEdMaxPeriod->setValue(120);
    w.ChBoxWrOnlyChanges->click();
    // Just the controls that refine "only changes" are switched off. The values 2.5 and 120 typed
    // before must still reach the record, as the checks at the end show.
    for (QWidget *c : std::initializer_list<QWidget *>{w.RxSpEdSensitivity, w.ChBoxCompareTime, w.ChBoxUseMaxPeriod,
                                                       w.RxSpEdMaxPeriod})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.RxSpEdPeriod->isEnabled());
    // Periodic writing off disables the period too; the on-change section has its own box.
    w.ChBoxWrOnPeriod->click();
    EXPECT_FALSE(w.RxSpEdPeriod->isEnabled());
    EXPECT_FALSE(w.RxSpEdSensitivityChanges->isEnabled());
    w.ChBoxWrOnChanges->click();
    EXPECT_TRUE(w.RxSpEdSensitivityChanges->isEnabled());
    EXPECT_TRUE(w.ChBoxIgnrSmTm->isEnabled());
    // Stores the page again, this time with the boxes of the ordinary database.
    form->FocusNode(form->VTDBs, node({0}));
    EXPECT_FALSE(c.WrOnlyChanges);
    EXPECT_FALSE(c.WrOnPeriod);
    EXPECT_DOUBLE_EQ(c.PeriodSensitivity, 2.5);
    EXPECT_EQ(c.MaxPeriodSecs, 120);
    EXPECT_TRUE(c.UseMaxPeriod);
    EXPECT_TRUE(c.WrOnChanges);
}

// Keeps three periods apart: 4000 in the database, 3000 in the copy the group got when it was
// made, and 7000 typed into the group later. What the page shows tells which record is in force.
TEST_F(JLoggerCfgPagesTest, InheritedSettingsAreGreyedAndOwnOnesKeepTheirEdits) {
    seed();
    ASSERT_TRUE(start());
    TWriteCfgPages &w = pages();
    TNode *dbNode = node({0, 1});
    form->FocusNode(form->VTDBs, dbNode);
    form->PageControl->setCurrentWidget(form->tsWriteCfg);
    w.RxSpEdPeriod->setValue(3000);
    // Leaving and coming back stores the 3000 in the database's record, from which the new group
    // takes its copy.
    form->FocusNode(form->VTDBs, node({0}));
    form->FocusNode(form->VTDBs, dbNode);
    form->actAddParamGroup->trigger();
    TDBGroup *g = form->CurrentGroup;
    ASSERT_TRUE(g);
    TNode *groupNode = form->FocusedNode();
    // The database's settings change after the group was made: the group inherits them.
    form->FocusNode(form->VTDBs, dbNode);
    w.RxSpEdPeriod->setValue(4000);
    form->FocusNode(form->VTDBs, groupNode);
    // A new group shows the settings in force, greyed, and the tab "Условия" in grey.
    EXPECT_FALSE(w.ChBoxOwnDBGroupCfg->isChecked());
    EXPECT_TRUE(w.ChBoxOwnDBGroupCfg->isEnabled());
    // The group shows the database's present 4000 and not its copy of 3000, so inheritance reads
    // the record above each time.
    EXPECT_EQ(w.RxSpEdPeriod->value(), 4000);
    for (QWidget *c : std::initializer_list<QWidget *>{w.ChBoxWrOnPeriod, w.RxSpEdPeriod, w.ChBoxWrOnSchedule,
                                                       w.ChBoxWrOnEdge, w.ChBoxWrOnChanges, w.ChBoxWrOnDiscr,
                                                       w.ChBoxNotWrite, w.FramePasspEdge->BtnParamPicker})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.EdGroupName->isEnabled());
    const QTabBar *tabs = form->PageControl->tabBar();
    const int conditions = form->PageControl->indexOf(form->tsConditions);
    // The colour is taken as it is while the group inherits and serves as the measure for the
    // later comparisons, so no particular shade is fixed here.
    const QColor grey = tabs->tabTextColor(conditions);
    testing_support::grabToPng(form.get(), "JLoggerCfg_main_writecfg_inherited");
    // Own settings: the copy taken at the group's creation, enabled; the tab is no longer grey.
    w.ChBoxOwnDBGroupCfg->click();
    EXPECT_TRUE(g->OwnCfg);
    EXPECT_EQ(w.RxSpEdPeriod->value(), 3000);
    EXPECT_TRUE(w.RxSpEdPeriod->isEnabled());
    EXPECT_TRUE(w.ChBoxNotWrite->isEnabled());
    EXPECT_NE(tabs->tabTextColor(conditions), grey);
    // Edits kept through off and on; meanwhile the group shows the inherited record.
    w.RxSpEdPeriod->setValue(7000);
    w.ChBoxWrOnEdge->click();
    w.ChBoxOwnDBGroupCfg->click();
    // Switching own settings off shows the database's record again: 4000, and no initiative
    // writing. The 7000 and the tick wait in the group's record and are back after the next click.
    EXPECT_EQ(w.RxSpEdPeriod->value(), 4000);
    EXPECT_FALSE(w.ChBoxWrOnEdge->isChecked());
    // The model must agree with the page: the record in force is the inherited one, though the
    // group's own still holds 7000.
    EXPECT_EQ(g->EffectiveCfg().PeriodMsec, 4000);
    EXPECT_EQ(tabs->tabTextColor(conditions), grey);
    w.ChBoxOwnDBGroupCfg->click();
    EXPECT_EQ(w.RxSpEdPeriod->value(), 7000);
    EXPECT_TRUE(w.ChBoxWrOnEdge->isChecked());
    EXPECT_TRUE(w.FramePasspEdge->BtnParamPicker->isEnabled());
    // "Временно не писать" on a group with own settings greys it and its inheriting sub-group only.
    form->actAddParamGroup->trigger();
    TNode *sub = form->FocusedNode();
    ASSERT_EQ(sub->Parent, groupNode);
    form->FocusNode(form->VTDBs, groupNode);
    form->PageControl->setCurrentWidget(form->tsConditions);
    w.ChBoxNotWrite->click();
    EXPECT_TRUE(DBNodeGreyed(*groupNode));
    EXPECT_TRUE(DBNodeGreyed(*sub));
    EXPECT_FALSE(DBNodeGreyed(*dbNode));
    // Greying goes downwards from the group alone, so its database and a group in another database
    // keep their normal colour.
    EXPECT_FALSE(DBNodeGreyed(*node({0, 0, 0})));
    ASSERT_TRUE(form->SaveAll());
    const auto again = reread(*dbNode->DB());
    ASSERT_TRUE(again);
    ASSERT_EQ(again->Groups.size(), 1u);
    // The file has to hold the group's own record with its switch, and the tick must not have
    // slipped into the database's record, checked last.
    EXPECT_TRUE(again->Groups[0]->OwnCfg);
    EXPECT_EQ(again->Groups[0]->Cfg.PeriodMsec, 7000);
    EXPECT_TRUE(again->Groups[0]->Cfg.NotWrite);
    EXPECT_FALSE(again->Cfg.NotWrite);
}

// Chooses a control parameter's passport through the picker and follows it into the labels, the
// information window, the file and back onto the page.
TEST_F(JLoggerCfgPagesTest, ControlParameterPassportIsChosenAndShown) {
    seed();
    ASSERT_TRUE(start());
    TWriteCfgPages &w = pages();
    TNode *dbNode = node({0, 1});
    form->FocusNode(form->VTDBs, dbNode);
    form->PageControl->setCurrentWidget(form->tsConditions);
    TframePassp *frame = w.FramePasspDiscr;
    EXPECT_EQ(frame->GrpBoxPassp->title().toStdString(), " Паспорт ");
    EXPECT_FALSE(frame->BtnParamPicker->isEnabled());
    EXPECT_FALSE(w.RdBtnWrUnderOne->isEnabled());
    w.ChBoxWrOnDiscr->click();
    EXPECT_TRUE(frame->BtnParamPicker->isEnabled());
    EXPECT_TRUE(w.RdBtnWrUnderOne->isChecked());
    // "Выбрать": one passport from the picker's dialog.
    QStringList offered;
    // The picker is found by its object name and closed with its own button, so its real way of
    // accepting is used. The handler captures by reference; this works because the click below
    // returns only when the picker is closed, while these locals are still alive.
    whenShown("PassportSelectDialog", [&](QWidget *d) {
        auto *tree = d->findChild<QTreeWidget *>("tree");
        ASSERT_TRUE(tree);
        // Collects the leaves of the tree whose stored mark is 1, which leaves out the type and
        // group items above them.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toInt() == 1)
                offered << (*it)->text(0);
        const auto found = tree->findItems("PUMP", Qt::MatchRecursive);
        if (!found.isEmpty()) {
            // The selection is set up afresh, so exactly one passport is chosen however the picker
            // opened.
            tree->clearSelection();
            tree->setCurrentItem(found.at(0));
            found.at(0)->setSelected(true);
        }
        d->findChild<QPushButton *>("btnOk")->click();
    });
    frame->BtnParamPicker->click();
    EXPECT_TRUE(offered.contains("T_W"));
    EXPECT_TRUE(offered.contains("PUMP"));
    EXPECT_EQ(frame->LblPasspType->text().toStdString(), "Расчётные параметры");
    EXPECT_EQ(frame->LblPasspId->text().toStdString(), "11");
    EXPECT_EQ(frame->LblPasspCipher->text().toStdString(), "PUMP");
    EXPECT_EQ(frame->LblPasspName->text().toStdString(), "Насос");
    EXPECT_TRUE(form->actSave->isEnabled());
    w.RdBtnWrUnderZero->click();
    // "Информация": the picker's information window for the frame's passport.
    frame->BtnPasspInfo->click();
    // This window does not block: the click has returned and the window is still open, so it can
    // be looked up directly.
    QWidget *info = visibleTopLevel("PassportInfoWindow");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->findChild<QLabel *>("field3")->text().toStdString(), "PUMP");
    info->close();
    form->resize(900, 620);
    processEvents(30);
    testing_support::grabToPng(form.get(), "JLoggerCfg_main_conditions");
    ASSERT_TRUE(form->SaveAll());
    const auto again = reread(*dbNode->DB());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Cfg.WrOnDiscr);
    EXPECT_FALSE(again->Cfg.WrUnderOne);
    // The four parts of the key lead to PUMP in kCatalogue0: station 0, type 1, group 1, passport
    // 11.
    EXPECT_EQ(again->Cfg.DiscrPassp.StId, 0);
    EXPECT_EQ(again->Cfg.DiscrPassp.Type, 1);
    EXPECT_EQ(again->Cfg.DiscrPassp.GrId, 1);
    EXPECT_EQ(again->Cfg.DiscrPassp.PsId, 11);
    // Shown again after a focus change: the labels come from the stored passport.
    form->FocusNode(form->VTDBs, node({0}));
    // Going away and back fills the frame from the record, so these labels can't be left over from
    // the choice in the picker.
    form->FocusNode(form->VTDBs, dbNode);
    EXPECT_EQ(frame->LblPasspCipher->text().toStdString(), "PUMP");
    EXPECT_TRUE(w.RdBtnWrUnderZero->isChecked());
}

// Focusing a parameter row selects its passport in the other tree, provided the parameter page is
// active and the filter shows the passport. The second half opens the information window from
// either list.
TEST_F(JLoggerCfgPagesTest, RowFocusSelectsItsPassportAndInformationWindowsOpen) {
    seed();
    ASSERT_TRUE(start());
    form->FocusNode(form->VTDBs, node({0, 0, 0}));
    form->PageControl->setCurrentWidget(form->tsParams);
    // Gives the row the focus as if for the first time. clear() also drops the current row,
    // without which choosing the same row again would be no change and cause no reaction. The
    // passport selection is emptied once more after the pause, in case the reset itself set one.
    auto selectRow = [&](int row) {
        form->VTPassports->selectionModel()->clearSelection();
        form->VTParams->selectionModel()->clear();
        processEvents(10);
        form->VTPassports->selectionModel()->clearSelection();
        form->VTParams->selectionModel()->setCurrentIndex(
            form->ParamList->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        processEvents(20);
    };
    // Gives an empty text unless exactly one node is selected and it is a passport, so the checks
    // below cover none, several and a group with one comparison.
    auto selectedCipher = [&]() -> std::string {
        const auto pp = form->SelectedPassports();
        return pp.size() == 1 && pp[0]->Kind == nkPassport ? pp[0]->Passport()->Cipher : std::string();
    };
    selectRow(0);
    EXPECT_EQ(selectedCipher(), "T_W");
    EXPECT_EQ(form->VTPassports->currentIndex(), form->PasspModel->IndexOf(passportNode("T_W")));
    // Under "Только неархивируемые" the archived passport is hidden: nothing is selected.
    form->SetPasspFilter(2);
    selectRow(0);
    EXPECT_EQ(selectedCipher(), "");
    // Filter 1 shows the archived passport again, and with it the selection comes back.
    form->SetPasspFilter(1);
    selectRow(0);
    EXPECT_EQ(selectedCipher(), "T_W");
    form->SetPasspFilter(0);
    // Another page active: the pane is left alone.
    form->PageControl->setCurrentWidget(form->tsWriteCfg);
    selectRow(0);
    EXPECT_EQ(selectedCipher(), "");
    form->PageControl->setCurrentWidget(form->tsParams);

    // "Информация о параметре" (also the double click) and "Информация о паспорте".
    selectRow(0);
    form->UpdateIdleActions();
    ASSERT_TRUE(form->actDBParamInfo->isEnabled());
    form->actDBParamInfo->trigger();
    QWidget *info = visibleTopLevel("PassportInfoWindow");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->findChild<QLabel *>("field5")->text().toStdString(), "Температура воды");
    // Near the list's top-left corner (when the screen leaves room there).
    const QPoint nearList = form->VTParams->mapToGlobal(QPoint(5, 5));
    // The position is checked only when the window would fit on the screen at that point; on a
    // small screen it has to be moved, and no fixed place can be expected.
    if (info->screen()->availableGeometry().contains(QRect(nearList, info->frameGeometry().size())))
        EXPECT_EQ(info->frameGeometry().topLeft(), nearList);
    info->close();
    selectPassports({"PUMP"});
    form->UpdateIdleActions();
    ASSERT_TRUE(form->actPasspInfo->isEnabled());
    form->actPasspInfo->trigger();
    // The first window was closed above, so this finds the one just opened for PUMP.
    info = visibleTopLevel("PassportInfoWindow");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->findChild<QLabel *>("field5")->text().toStdString(), "Насос");
    const QPoint nearPane = form->VTPassports->mapToGlobal(QPoint(5, 5));
    if (info->screen()->availableGeometry().contains(QRect(nearPane, info->frameGeometry().size())))
        EXPECT_EQ(info->frameGeometry().topLeft(), nearPane);
    info->close();
    // A passport group gives no information.
    selectPassports({"Котельная"});
    form->UpdateIdleActions();
    EXPECT_FALSE(form->actPasspInfo->isEnabled());
}

} // namespace
