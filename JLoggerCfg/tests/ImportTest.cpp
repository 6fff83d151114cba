// The import of old settings through the test converter (testmods/jlgcfg_tpr2jl/tpr2jl.so),
// whose "old settings" are ready import files under old/ of the project folder.
#include "JLgCfgMain.h"
#include "JLgCfgTestSupport.h"
#include "Tpr2jl.h"

#include "CommonUnits/JLgCfgTypes.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace jlgcfg;

namespace {

// Runs the configurator's main form against a test converter and checks what the import adds to
// the stations, the tree, the disk and the event list. A test first writes the old databases, any
// answer for the converter and any configured database, and only then calls start(), because a
// project without databases imports during the start itself. ConverterStub replaces the rights and
// event libraries, and the converter's log shows what it was called with. The last test drives the
// TTpr2jl binding without a form.
const std::string kConverters = testing_support::binDir() + "/testmods/";

// Grants every right and reports each library as loaded, so the converter path alone decides
// whether the import is available.
struct ConverterStub : TJLgCfgLibraries {
    std::string converter = kConverters + "jlgcfg_tpr2jl/tpr2jl.so";
    // Shared with the fixture, because the stub itself is handed over to the form and the tests
    // still have to read the events.
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
    bool LoadRights() override { return true; }
    bool InitRights(TSh_Init *) override { return true; }
    bool CheckAction(const std::string &, uint8_t, uint8_t) override { return true; }
    std::string UserName() override { return "Инженер"; }
    void FreeRights() override {}
    bool LoadEvents() override { return true; }
    bool InitEvents(const std::string &) override { return true; }
    int32_t OpenEventsGroup(const std::string &, const std::string &, const std::string &) override { return 1; }
    void AddEvent(int32_t, const std::string &text, const std::string &) override { events->push_back(text); }
    void FreeEvents() override {}
    std::string ConverterFile() override { return converter; }
};

class Import : public ::testing::Test {
  protected:
    void SetUp() override {
        // Message answers are process-wide, so they are cleared before and after each test to keep
        // one test's answers from reaching the next.
        platform::clearMessageAnswers();
        jlgcfg_test::writeProject(project);
    }
    void TearDown() override {
        jlgcfg_test::stopForm(form);
        platform::clearMessageAnswers();
    }

    // An old database of a station as the converter finds it: its import file under old/, with
    // the parameters of the given passports of station 0, type 1, group 1.
    platform::Guid oldDB(int station, const std::string &name, std::initializer_list<int> passports,
                         std::optional<platform::Guid> guid = {}) {
        TJStation st;
        // The station lives in a scratch folder because it serves just to produce the settings
        // text. The project's own JLogger folder stays without this database.
        st.Init(project.folder() + "scratch/", station, "");
        TJDB *db = st.AddDB();
        // A caller passes a GUID to imitate an old database that is already configured. Without
        // one the database is new to the project.
        db->GUID = guid ? *guid : platform::Guid::create();
        db->Name = name;
        db->IBMainCfg.FileName = "old_" + name + ".fdb";
        db->IBMainCfg.UserName = "archivist";
        int id = 0;
        // Parameter numbers run from 1 in the order of the passports: {10, 11} gives parameter 1
        // for passport 10 and parameter 2 for passport 11.
        for (int ps : passports) {
            auto p = std::make_unique<TDBParam>();
            p->ParID = ++id;
            p->Key = {0, 1, 1, static_cast<uint16_t>(ps)};
            p->DB = db;
            db->Params.push_back(std::move(p));
        }
        // Holds the last number given out, or 0 for a database without parameters.
        db->ParamId = id;
        // The file name carries the station number and the GUID without its braces, and the
        // content is the same text that the settings are saved as.
        project.writeText("old/" + std::to_string(station) + "_" + db->GUID.toStdString().substr(1, 36) + ".xml",
                          db->SaveSettingsText());
        return db->GUID;
    }
    // Has to be written before the import runs; the tests use "all" and "cancel".
    void answer(const std::string &a) { project.writeText("old/answer.txt", a); }
    // A log that does not exist reads as an empty string, so a search in it finds nothing and the
    // check fails with a plain message.
    std::string converterLog() const {
        std::ifstream in(project.folder() + "old/tpr2jl.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Station 0 with one database holding the parameter of passport 10.
    platform::Guid seedStation0() {
        TJStation st;
        st.Init(project.folder(), 0, "Центральная");
        TJDB *db = st.AddDB();
        db->GUID = platform::Guid::create();
        db->Name = "Котельная";
        // The database is built in memory rather than read from a file, so both flags are set by
        // hand before Save.
        db->Loaded = db->Modified = true;
        auto p = std::make_unique<TDBParam>();
        p->ParID = 1;
        p->Key = {0, 1, 1, 10};
        p->DB = db;
        db->Params.push_back(std::move(p));
        db->ParamId = 1;
        st.Save();
        return db->GUID;
    }
    bool start(const std::string &converter = {}) {
        auto stub = std::make_unique<ConverterStub>();
        if (!converter.empty())
            stub->converter = converter;
        // Taken before the stub is moved into the form, after which the local pointer is empty.
        events = stub->events;
        return jlgcfg_test::startForm(form, project, std::move(stub));
    }
    TJStation *station(int id) const { return form->Stations.FindStation(id); }
    // The station is dereferenced without a check, so the id has to be one from the project's
    // list.
    std::vector<std::string> names(int id) const {
        std::vector<std::string> r;
        for (const auto &db : station(id)->DBs)
            r.push_back(db->Name);
        return r;
    }
    bool exists(const std::string &relative) const {
        return QFileInfo::exists(QString::fromStdString(project.folder() + relative));
    }
    // The text form is 38 characters with its braces; 36 remain from position 1, as the file names
    // have them.
    static std::string bare(const platform::Guid &g) { return g.toStdString().substr(1, 36); }

    // Declared before the form, so it is destroyed after it and the project folder outlives the
    // form that uses it.
    testing_support::TempProject project;
    std::unique_ptr<TfrmJLgCfgMain> form;
    std::shared_ptr<std::vector<std::string>> events;
};

TEST_F(Import, AProjectWithoutDatabasesOpensTheImportAtOnceAndSavingWritesTheImportedFiles) {
    const platform::Guid a = oldDB(0, "Котлы", {10, 11});
    const platform::Guid b = oldDB(3, "Насосы", {});
    ASSERT_TRUE(start());
    ASSERT_TRUE(form->actImpFromOldDBs->isEnabled());
    // The converter was handed no databases and no list.
    EXPECT_NE(converterLog().find("TPR2JL 0 none\n"), std::string::npos) << converterLog();
    EXPECT_NE(converterLog().find("DEINIT"), std::string::npos);
    EXPECT_EQ(names(0), std::vector<std::string>{"Котлы"});
    EXPECT_EQ(names(3), std::vector<std::string>{"Насосы"});
    TJDB *db = station(0)->DBs.at(0).get();
    EXPECT_TRUE(db->Loaded);
    EXPECT_TRUE(db->Modified);
    EXPECT_EQ(db->GUID, a);
    // Connection elements come from the import file; the parameters are linked to the catalogue.
    EXPECT_EQ(db->IBMainCfg.FileName, "old_Котлы.fdb");
    EXPECT_EQ(db->IBMainCfg.UserName, "archivist");
    ASSERT_EQ(db->Params.size(), 2u);
    ASSERT_TRUE(db->Params[0]->Passport);
    // The link runs both ways: the parameter knows its passport, and the passport points back to
    // the parameter that archives it.
    EXPECT_EQ(db->Params[0]->Passport->Param, db->Params[0].get());
    // The tree shows them under their stations.
    TNode *root = form->DBTree->Root();
    // The two children are stations 0 and 3, each with its one imported database.
    ASSERT_EQ(root->Children.size(), 2u);
    ASSERT_EQ(root->Children[0]->Children.size(), 1u);
    EXPECT_EQ(root->Children[0]->Children[0]->DB(), db);
    EXPECT_EQ(root->Children[1]->Children.size(), 1u);
    EXPECT_TRUE(form->actSave->isEnabled());
    // The first event belongs to the start of the program and the second to the import. A list of
    // just one entry therefore means that no import was recorded.
    EXPECT_EQ(*events, (std::vector<std::string>{"Запуск модуля настройки баз данных технологических параметров",
                                                 "Произведён импорт 2 БД из старых настроек"}));
    // Until the settings are saved, an imported database exists on disk under its name with a
    // leading underscore. Station 0 keeps its files directly in JLogger, station 3 in a folder of
    // its own.
    EXPECT_TRUE(exists("JLogger/_" + bare(a) + ".xml"));
    EXPECT_TRUE(exists("JLogger/Station_3/_" + bare(b) + ".xml"));
    form->resize(900, 560);
    form->FocusNode(form->VTDBs, root->Children[0]->Children[0].get());
    testing_support::processEvents(50);
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "JLoggerCfg_imported").empty());

    ASSERT_TRUE(form->SaveAll());
    EXPECT_TRUE(exists("JLogger/DBList.xml"));
    EXPECT_TRUE(exists("JLogger/" + bare(a) + ".xml"));
    EXPECT_TRUE(exists("JLogger/Station_3/" + bare(b) + ".xml"));
    // Saving leaves just the names without the underscore, so no second copy of the settings stays
    // behind.
    EXPECT_FALSE(exists("JLogger/_" + bare(a) + ".xml"));
    EXPECT_FALSE(exists("JLogger/Station_3/_" + bare(b) + ".xml"));
    // What was saved reads back as the imported databases.
    TJStation back;
    // A fresh station reads the files from disk, so the checks do not depend on what the form
    // holds in memory.
    back.Init(project.folder(), 0, "Центральная");
    ASSERT_TRUE(back.Load());
    ASSERT_EQ(back.DBs.size(), 1u);
    EXPECT_EQ(back.DBs[0]->Name, "Котлы");
    EXPECT_EQ(back.DBs[0]->IBMainCfg.FileName, "old_Котлы.fdb");
    EXPECT_EQ(back.DBs[0]->Params.size(), 2u);
}

TEST_F(Import, EntriesOfConfiguredGuidsAndUnknownStationsAreSkippedAndArchivedPassportsDropped) {
    // The GUID is reused for an old database below, and passport 10 is already taken by this one.
    // The single seed thus serves both the duplicate entry and the dropped parameter.
    const platform::Guid present = seedStation0();
    oldDB(0, "Повтор", {}, present); // returned by the converter although configured
    oldDB(9, "Чужая", {});           // a station the list lacks
    const platform::Guid fresh = oldDB(3, "Новая", {10, 11});
    answer("all");
    testing_support::LogCapture log;
    ASSERT_TRUE(start());
    EXPECT_TRUE(events->size() == 1u) << "no import at start when databases exist";
    form->actImpFromOldDBs->trigger();
    // The converter got the configured database of station 0.
    EXPECT_NE(converterLog().find("TPR2JL 1 list 0:" + present.toStdString()), std::string::npos)
        << converterLog();
    EXPECT_EQ(names(0), std::vector<std::string>{"Котельная"});
    ASSERT_EQ(names(3), std::vector<std::string>{"Новая"});
    EXPECT_EQ(station(3)->DBs[0]->GUID, fresh);
    // Passport 10 is archived in "Котельная": its imported parameter is dropped with the warning.
    ASSERT_EQ(station(3)->DBs[0]->Params.size(), 1u);
    // Of passports 10 and 11 just 11 is left, since a passport already archived in one database is
    // not taken into another.
    EXPECT_EQ(station(3)->DBs[0]->Params[0]->Key.PsId, 11);
    EXPECT_TRUE(log.contains("1 параметров не импортировано")) << log.all();
    // The converter returned three databases, but the event counts the one actually added: the
    // duplicate and the one for station 9 are left out.
    EXPECT_EQ(events->back(), "Произведён импорт 1 БД из старых настроек");
}

TEST_F(Import, ACancelledDialogAddsNothingAndRecordsNoEvent) {
    seedStation0();
    oldDB(0, "Котлы", {11});
    answer("cancel");
    ASSERT_TRUE(start());
    form->actImpFromOldDBs->trigger();
    EXPECT_NE(converterLog().find("TPR2JL 1 list"), std::string::npos) << converterLog();
    EXPECT_EQ(names(0), std::vector<std::string>{"Котельная"});
    // Nothing was changed, so there is nothing to save, and the one event is that of the program
    // start.
    EXPECT_FALSE(form->actSave->isEnabled());
    EXPECT_EQ(events->size(), 1u);
}

TEST_F(Import, AnUnreadableImportFileIsReportedAndTheDatabaseAddedUnloaded) {
    const platform::Guid g = platform::Guid::create();
    // The XML breaks off inside an element. The station number and the GUID are still readable
    // from the file name.
    project.writeText("old/0_" + bare(g) + ".xml", "<DB><Name>Обрыв");
    testing_support::LogCapture log;
    ASSERT_TRUE(start());
    ASSERT_EQ(station(0)->DBs.size(), 1u);
    // The database is kept even though its settings could not be read: not loaded, yet marked as
    // modified and counted in the import event.
    EXPECT_FALSE(station(0)->DBs[0]->Loaded);
    EXPECT_TRUE(station(0)->DBs[0]->Modified);
    EXPECT_TRUE(log.contains("Ошибка при чтении настроек БД")) << log.all();
    EXPECT_EQ(events->back(), "Произведён импорт 1 БД из старых настроек");
}

TEST_F(Import, WithoutAConverterTheCommandIsDisabledAndNothingOpens) {
    oldDB(0, "Котлы", {});
    ASSERT_TRUE(start(kConverters + "none/tpr2jl.so"));
    EXPECT_FALSE(form->actImpFromOldDBs->isEnabled());
    EXPECT_TRUE(station(0)->DBs.empty());
    // The project has no databases and would otherwise import at once; the absence of the log
    // shows that the converter was never called.
    EXPECT_FALSE(exists("old/tpr2jl.log"));
}

// The binding alone: what it says and whether it is initialised.
TEST_F(Import, TheBindingReportsAMissingLibraryOrExportAndKeepsInitsAnswer) {
    oldDB(0, "Котлы", {});
    oldDB(3, "Насосы", {});
    // Each row gives the library, the project file and whether messages are allowed, then the
    // expected state, result and text. The two rows with the absent library differ just in
    // `messages`: the failure is the same, but the second is silent. Every row that is not
    // initialised expects -1.
    struct Case {
        std::string library, project;
        bool messages;
        bool initialised;
        int32_t result;
        std::string message;
    } cases[] = {
        {"jlgcfg_tpr2jl/tpr2jl.so", project.projectFile(), true, true, 2, ""},
        {"none/tpr2jl.so", project.projectFile(), true, false, -1, "Ошибка при загрузке библиотеки tpr2jl.so!"},
        {"none/tpr2jl.so", project.projectFile(), false, false, -1, ""},
        {"jlgcfg_tpr2jl_noconvert/tpr2jl.so", project.projectFile(), true, false, -1,
         "Не все функции найдены в библиотеке tpr2jl.so!"},
        // INIT refuses a file that is not there: silently not initialised.
        {"jlgcfg_tpr2jl/tpr2jl.so", project.folder() + "missing.vpr", true, false, -1, ""},
    };
    std::vector<std::string> shown;
    // Captures the local list by reference, so the handler is removed at the end of the test,
    // before the list goes out of scope.
    SetConfigMessageHandler([&](const std::string &text, const std::string &caption, int flags) {
        shown.push_back(caption + " " + std::to_string(flags) + ": " + text);
        return 1;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.library + " " + c.project);
        shown.clear();
        TTpr2jl lib(c.messages, kConverters + c.library, c.project);
        EXPECT_EQ(lib.Initialized, c.initialised);
        EXPECT_EQ(lib.InitResult, c.result);
        // The streamed text is evaluated only when the check fails, that is when the list has an
        // entry, so front() is never called on an empty one.
        if (c.message.empty())
            EXPECT_TRUE(shown.empty()) << shown.front();
        else
            EXPECT_EQ(shown, std::vector<std::string>{"Настройка БД ТП - Ошибка! 16: " + c.message});
    }
    SetConfigMessageHandler({});
}

} // namespace
