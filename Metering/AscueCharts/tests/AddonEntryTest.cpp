// A host of the metering add-on: loads AscueCharts.so through the platform loader, fills the API
// record with callbacks over an embedded journal database and drives the add-on by its exports.
#include "ASCUEaddonUnit.h"
#include "Schema.h"
#include "TempProject.h"
#include "TestEnv.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// State behind the callbacks below. They are plain function pointers with no context argument, so
// they reach the running test's Host through g_host. A test flips journalTU to act as a host whose
// user has moved to another journal.
struct Host {
    bool journalTU = true;
    std::string text;
};
Host *g_host = nullptr;

// The pointer refers to g_host->text, so the next call overwrites what the previous one returned.
// Record 105 with field 7 gives "Точка 105 / 7", encoded in CP1251.
const char *fieldValue(int32_t rec, int32_t field) {
    g_host->text = platform::toCp1251("Точка " + std::to_string(rec) + " / " + std::to_string(field));
    return g_host->text.c_str();
}
uint8_t isTU() { return g_host->journalTU; }
uint8_t isNotTU() { return 0; }
// Point 105, the LNK of the row added in SetUp, is the one id with a nonzero answer.
int32_t uspdOf(int32_t tu) { return tu == 105 ? 3 : 0; }

// Runs the event loop while waiting, because work queued to this thread would not progress during
// a plain sleep. After 60 seconds it gives up instead of hanging, and done() is asked once more so
// that a condition met in the last pass still counts.
template <class F> bool waitFor(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

class Addon : public ::testing::Test {
  protected:
    // g_host is set first because any callback dereferences it. The database is filled before the
    // record points to it, and the exports are bound only after the module has loaded.
    void SetUp() override {
        g_host = &host;
        journaldb::schema::createDatabase(db, {dir.file("journal.fdb"), "SYSDBA", {}, "WIN1251", {}});
        const int32_t root = insert(0, "ПС Север", 0, 0, true);
        // The id 105 given here as LNK is the one the selection, input and task tests pass to the
        // add-on.
        insert(root, "Ф-1", 1, 105);
        record.IBDBDisp = &db;
        record.ActiveJournalIsTU = isTU;
        record.GetRecFieldValue = fieldValue;
        record.IDFieldNameTU = 7;
        record.IDFieldNameUSPD = 8;
        record.GetIdUSPDbyIdTU = uspdOf;
        ASSERT_TRUE(addon.load(ASCUECHARTS_SO)) << addon.error();
        const auto missing = platform::bindAll(
            addon, {{"RunAscueChartsAddon", true, platform::slotOf(run)},
                    {"EventAscueChartsAddon", true, platform::slotOf(event)},
                    {"RunAscueChartsInput", true, platform::slotOf(input)},
                    {"RunAscueChartsTask", true, platform::slotOf(task)},
                    {"GetDefaultProjectFile", true, platform::slotOf(getDefault)},
                    {"SetDefaultProjectFile", true, platform::slotOf(setDefault)},
                    {"ChooseProjectFile", true, platform::slotOf(choose)},
                    {"CheckProjectFile", true, platform::slotOf(check)},
                    {"GetProjectName", true, platform::slotOf(getName)},
                    {"SetProjectName", true, platform::slotOf(setName)}});
        // The message is evaluated only when the assertion fails, so front() is never called on an
        // empty list.
        ASSERT_TRUE(missing.empty()) << missing.front();
        platform::clearMessageAnswers();
        // The sink captures this and appends to lines, which count() and the input test search. It
        // has to be removed before the fixture dies.
        sink = platform::log::addSink([this](platform::log::Level, const std::string &t) { lines.push_back(t); });
    }
    // The sink goes first because it writes into this fixture. g_host is cleared last, so a
    // callback made during the unload still finds its Host.
    void TearDown() override {
        platform::log::removeSink(sink);
        // The window goes with the package, before the database it reads.
        addon.unload();
        db.detach();
        g_host = nullptr;
    }
    // Returns the new row's id, to be passed as ref for its children. A root refers to itself: ref
    // is ignored and REF gets the row's own SRC. Captions are converted to CP1251 to match the
    // WIN1251 database.
    int32_t insert(int32_t ref, const std::string &cap, int typ = 0, int lnk = 0, bool root = false) {
        // RDB$DATABASE holds exactly one row, so the generator steps once and gives one fresh id
        // per call.
        const int32_t src = static_cast<int32_t>(
            fb::asInt(db.query("select GEN_ID(GEN_TREE_ID, 1) from RDB$DATABASE").front()[0]));
        db.exec("insert into TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) values (?, ?, ?, ?, ?, -1, 1, -1)",
                {int64_t{src}, int64_t{root ? src : ref}, int64_t{typ}, int64_t{lnk}, platform::toCp1251(cap)});
        return src;
    }
    // The add-on's windows titled "LoadAnalyzer".
    static std::vector<QWidget *> windows() {
        // Hidden windows are found too, since topLevelWidgets() does not filter by visibility. The
        // title alone is not enough, so the tree is looked up as well.
        std::vector<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("LoadAnalyzer") && w->findChild<QTreeView *>("VTAscue1"))
                out.push_back(w);
        return out;
    }
    // Null means either no window or more than one, so a non-null check also proves that the
    // window is unique.
    QWidget *window() {
        auto w = windows();
        return w.size() == 1 ? w.front() : nullptr;
    }
    // Dereferences window() unchecked, as status() does, so call it only while exactly one add-on
    // window exists.
    QAction *action(const char *name) { return window()->findChild<QAction *>(QString::fromLatin1(name)); }
    QString status() { return window()->findChild<QLabel *>("StatusText")->text(); }
    // Counts log entries, not occurrences: an entry containing the text twice adds 1.
    int count(const std::string &text) const {
        int n = 0;
        for (const std::string &l : lines)
            n += l.find(text) != std::string::npos;
        return n;
    }

    testing_support::PrivateSettings settings;
    testing_support::TempFolder dir;
    fb::Attachment db;
    Host host;
    TASCUEAddonInit record{};
    // Declared after dir, db, host and record, so the module object is destroyed before them.
    platform::Module addon;
    // These pointers lead into the loaded module and must not be called after addon.unload().
    int32_t (*run)(TASCUEAddonInit *) = nullptr;
    int32_t (*event)(uint8_t, int32_t, void *) = nullptr;
    int32_t (*input)(TASCUEAddonInit *, int32_t, double *) = nullptr;
    intptr_t (*task)(TASCUEAddonInit *, const char *) = nullptr;
    const char *(*getDefault)() = nullptr;
    uint8_t (*setDefault)(const char *) = nullptr;
    uint8_t (*choose)(void *, char *, int32_t) = nullptr;
    int32_t (*check)(const char *) = nullptr;
    const char *(*getName)(const char *) = nullptr;
    uint8_t (*setName)(const char *, const char *) = nullptr;
    std::vector<std::string> lines;
    int sink = 0;
};

TEST_F(Addon, TwoRunsShowOneWindowWithTheNewEditMode) {
    record.EditMode = 0;
    EXPECT_EQ(run(&record), 0);
    ASSERT_NE(window(), nullptr);
    QWidget *w = window();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(338, 553));
    EXPECT_FALSE(action("ActStructEdit")->isChecked());
    EXPECT_FALSE(action("ActNodeIns")->isVisible());
    // The tree shows the structure of the host's database.
    auto *tree = w->findChild<QTreeView *>("VTAscue1");
    // One row is expected because only the root is at the top level; "Ф-1" is its child. The wait
    // allows for nodes that arrive through the event loop.
    ASSERT_TRUE(waitFor([&] { return tree->model()->rowCount() == 1; }));
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("ПС Север"));

    record.EditMode = 1;
    EXPECT_EQ(run(&record), 0);
    ASSERT_EQ(windows().size(), 1u);
    // The same address shows that the second run reused the window and only switched its mode.
    EXPECT_EQ(window(), w);
    EXPECT_TRUE(action("ActStructEdit")->isChecked());
    EXPECT_TRUE(action("ActNodeIns")->isVisible());
    tree->expandAll();
    QApplication::processEvents();
    testing_support::grabToPng(w, "AscueCharts-addon-window");

    // Closing only hides; the next run shows the same window again.
    w->close();
    EXPECT_FALSE(w->isVisible());
    record.EditMode = 0;
    EXPECT_EQ(run(&record), 0);
    EXPECT_EQ(window(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(action("ActStructEdit")->isChecked());
    // Covers all three runs above: none of them reported a lost connection.
    EXPECT_EQ(count("Отсутствует соединение"), 0);
}

TEST_F(Addon, WithoutTheDatabaseWarnsAndStillShowsTheWindow) {
    // Never attached, and local to the test body, so it dies before TearDown. That is why the
    // add-on is unloaded explicitly at the end; TearDown then unloads a second time.
    fb::Attachment closed;
    record.IBDBDisp = &closed;
    // The result is 0 here as well, so a caller learns of the missing database from the message
    // and not from the return value.
    EXPECT_EQ(run(&record), 0);
    EXPECT_EQ(count("Отсутствует соединение с сервером БД."), 1);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    addon.unload(); // before the record's attachment goes
}

TEST_F(Addon, SelectionEventsFollowOnlyAVisibleWindowOnThePointsJournal) {
    ASSERT_EQ(run(&record), 0);
    QWidget *w = window();
    action("ActLookup")->setChecked(true);
    struct Case {
        const char *name;
        bool hidden, minimised, journalTU;
    };
    // Each case breaks exactly one condition: a window on screen, not minimised, and the points
    // journal active.
    for (const Case &c : {Case{"hidden", true, false, true}, Case{"minimised", false, true, true},
                          Case{"another journal", false, false, false}}) {
        SCOPED_TRACE(c.name);
        run(&record);
        host.journalTU = c.journalTU;
        if (c.hidden)
            w->hide();
        if (c.minimised)
            w->showMinimized();
        // The event returns -1 whether or not the selection is followed, so the status text is
        // what tells the two apart.
        EXPECT_EQ(event(1, 105, nullptr), -1);
        EXPECT_NE(status(), QStringLiteral("идет поиск..."));
        w->showNormal();
    }
    // The last case left journalTU false; without this the positive check below would fail.
    host.journalTU = true;
    EXPECT_EQ(event(1, 105, nullptr), -1);
    EXPECT_EQ(status(), QStringLiteral("идет поиск..."));
    auto *tree = w->findChild<QTreeView *>("VTAscue1");
    // The search ends later, through the event loop, so the test waits until the current node is
    // the one linked to point 105.
    ASSERT_TRUE(waitFor([&] { return tree->currentIndex().data().toString().startsWith(QStringLiteral("Ф-1 : ")); }));
}

TEST_F(Addon, ModeEventsAndCodesWithoutMeaning) {
    ASSERT_EQ(run(&record), 0);
    struct Case {
        uint8_t code;
        int32_t value, result;
        bool checked;
    };
    // Order matters, because each case starts from the mode left by the one before. Code 2
    // switches edit mode, and any nonzero value such as 5 turns it on. Codes 0, 7 and 255 must
    // leave it as it was, so they expect true after {2, 5}. The final {2, 0} shows that it can
    // still be switched off.
    for (const Case &c : {Case{2, 1, -1, true}, Case{2, 0, -1, false}, Case{2, 5, -1, true}, Case{0, 0, -1, true},
                          Case{7, 0, -7, true}, Case{255, 0, -255, true}, Case{2, 0, -1, false}}) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.value));
        // Codes 7 and 255 come back negated. The -255 also shows that the code is taken as
        // unsigned; read as a signed byte it would be -1.
        EXPECT_EQ(event(c.code, c.value, nullptr), c.result);
        EXPECT_EQ(action("ActStructEdit")->isChecked(), c.checked);
        EXPECT_EQ(action("ActNodeDel")->isVisible(), c.checked);
    }
}

TEST_F(Addon, ManualInputWithoutThePlugin) {
    // The test's program folder holds no InputDialogPlugin.so.
    ASSERT_FALSE(QFile::exists(QString::fromStdString(platform::programFolder() + "InputDialogPlugin.so")));
    // A copy with another journal callback, so that record still answers as the points journal for
    // the second call.
    TASCUEAddonInit other = record;
    other.ActiveJournalIsTU = isNotTU;
    double date = 45000;
    input(&other, 105, &date);
    ASSERT_EQ(count("Не установлен модуль"), 1);
    ASSERT_EQ(count("должен вызываться из журнала точек учета"), 1);
    // Positions are stored plus one, so 0 means "not found". Entries at 0 and 1 give 1 and 2,
    // which satisfies the order check.
    size_t first = 0, second = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("Не установлен модуль ручного ввода показаний счетчиков.") != std::string::npos)
            first = i + 1;
        if (lines[i].find("Модуль ручного ввода показаний счетчиков должен вызываться из журнала точек учета "
                          "электроэнергии.") != std::string::npos)
            second = i + 1;
    }
    EXPECT_TRUE(first && second && first < second);
    // The load is tried again on every call; from the points journal only the first message comes.
    input(&record, 105, &date);
    EXPECT_EQ(count("Не установлен модуль"), 2);
    EXPECT_EQ(count("должен вызываться"), 1);
    // An exact comparison is right here: with no plugin nothing may write to the date.
    EXPECT_EQ(date, 45000);
}

TEST_F(Addon, EveryTaskCallOpensItsOwnHiddenWindow) {
    // A list of one id and a list of two; each of the resulting windows is expected to show one
    // top-level item.
    const intptr_t a = task(&record, "105"), b = task(&record, "105, 7");
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    std::vector<QWidget *> tasks;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("Задание опроса точек учета"))
            tasks.push_back(w);
    ASSERT_EQ(tasks.size(), 2u);
    for (QWidget *w : tasks) {
        EXPECT_EQ(w->findChild<QTreeWidget *>("Tree")->topLevelItemCount(), 1);
        EXPECT_FALSE(w->isVisible());
    }
    // The windows run the module's code, so they are deleted here, before TearDown unloads it.
    for (QWidget *w : tasks)
        delete w;
    // Without the database no window is made.
    fb::Attachment closed;
    record.IBDBDisp = &closed;
    EXPECT_EQ(task(&record, "105"), 0);
    EXPECT_EQ(count("Отсутствует соединение с БД"), 1);
}

TEST_F(Addon, ProjectFileRoutines) {
    const std::string file = dir.file("demo.vpr");
    {
        // The inner scope closes the file, which flushes it to disk before check() reads it.
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("VERAN project file\r\n[Info]\r\nProjectName=Demo\r\n");
    }
    EXPECT_EQ(check(file.c_str()), 0);
    // A missing file and an empty name have different codes, -1 and -5.
    EXPECT_EQ(check(dir.file("none.vpr").c_str()), -1);
    EXPECT_EQ(check(""), -5);
    EXPECT_STREQ(getName(file.c_str()), "Demo");
    EXPECT_EQ(setName(file.c_str(), "Подстанция"), 1);
    // Reading the name back after the change shows that setName stored it and that the Cyrillic
    // text survives the round trip.
    EXPECT_STREQ(getName(file.c_str()), "Подстанция");
    EXPECT_EQ(setDefault(file.c_str()), 1);
    EXPECT_EQ(std::string(getDefault()), file);
    char small[4] = "x";
    EXPECT_EQ(choose(nullptr, small, 0), 0);
}

} // namespace
