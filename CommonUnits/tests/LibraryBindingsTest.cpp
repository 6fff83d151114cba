// The events, archive-reader, picker, database-creation and remote-control bindings against
// stand-in libraries: each variant accepts a complete library and refuses one that lacks a name it
// requires, with its own texts.
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "BindingTestSupport.h"
#include "EventsDll.h"
#include "JLoggerDBDll.h"
#include "ParamPickerdll.h"
#include "SDDrc.h"
#include "Tpracs.h"

using namespace bindings_test;

namespace {

// Binds and connects the shell of one case in the given message mode.
using Factory = std::function<std::unique_ptr<TModuleShell>(const std::string &folder, uint8_t mode)>;

template <class B, class... A> Factory shell(A... args) {
    return [=](const std::string &folder, uint8_t mode) -> std::unique_ptr<TModuleShell> {
        auto b = std::make_unique<B>(args...);
        b->SetLibraryFolder(folder);
        b->MessageMode = mode;
        b->Connect();
        return b;
    };
}

Factory tpr(TPRACCESSVariant v) {
    return [=](const std::string &folder, uint8_t mode) -> std::unique_ptr<TModuleShell> {
        return std::make_unique<TPRACCESS>(v, "/p/project.zpr", mode, nullptr, folder);
    };
}

struct Case {
    const char *name;
    Factory make;
    const char *folder;
    bool connected;
    const char *text;
};

const char *const kMissing = "Отсутствуют необходимые функции.";
const char *const kTprMissing = "Отсутствие необходимых функций в библиотеке \"TPR_access.so\"!";
const char *const kEventsRbMissing = "Ошибка при выполнении опреации \"инициализация модуля \"Events.so\"\":\n"
                                     "Отсутствие необходимых функций в библиотеке \"Events.so\"!";

const Case kCases[] = {
    {"events server", shell<TEvents>("/p/project.zpr", TEventsVariant::Server), "events_full", true, ""},
    {"events server", shell<TEvents>("/p/project.zpr", TEventsVariant::Server), "events_nolastex", false, kMissing},
    {"events server", shell<TEvents>("/p/project.zpr", TEventsVariant::Server), "events_noinit2", false, kMissing},
    {"events server", shell<TEvents>("/p/project.zpr", TEventsVariant::Server), "events_none", false,
     "Не удалось загрузить модуль."},
    {"events journals", shell<TEvents>("/p/project.zpr", TEventsVariant::Journals), "events_nolastex", true, ""},
    {"events journals", shell<TEvents>("/p/project.zpr", TEventsVariant::Journals), "events_noinit2", true, ""},
    {"events journals", shell<TEvents>("/p/project.zpr", TEventsVariant::Journals), "events_noaddevent", true, ""},
    {"events reports", shell<TEvents>("/p/project.zpr", TEventsVariant::ReportBuilder), "events_noinit2", true, ""},
    {"events reports", shell<TEvents>("/p/project.zpr", TEventsVariant::ReportBuilder), "events_noaddevent", false,
     kEventsRbMissing},
    {"events reports", shell<TEvents>("/p/project.zpr", TEventsVariant::ReportBuilder), "events_none", false,
     "Ошибка при выполнении опреации \"инициализация модуля \"Events.so\"\":\n"
     "Ошибка при загрузке библиотеки \"Events.so\"."},
    {"tpr journals", tpr(TPRACCESSVariant::Journals), "tpr_full", true, ""},
    {"tpr journals", tpr(TPRACCESSVariant::Journals), "tpr_nointegral", true, ""},
    {"tpr journals", tpr(TPRACCESSVariant::Journals), "tpr_noaddsamples", false, kTprMissing},
    {"tpr journal code", tpr(TPRACCESSVariant::JournalCode), "tpr_noaddsamples", false, kTprMissing},
    {"tpr journals", tpr(TPRACCESSVariant::Journals), "tpr_none", false,
     "Ошибка при загрузке библиотеки TPR_access.so!"},
    {"tpr reports", tpr(TPRACCESSVariant::ReportBuilder), "tpr_full", true, ""},
    {"tpr reports", tpr(TPRACCESSVariant::ReportBuilder), "tpr_noaddsamples", true, ""},
    {"tpr reports", tpr(TPRACCESSVariant::ReportBuilder), "tpr_nointegral", false, kTprMissing},
    {"tpr meters", tpr(TPRACCESSVariant::MeterPolling), "tpr_noaddsamples", false, kTprMissing},
    {"sddrc", shell<TSDDrc>(), "sddrc_full", true, ""},
    {"sddrc", shell<TSDDrc>(), "sddrc_nostop", true, ""},
    {"sddrc", shell<TSDDrc>(), "sddrc_nolog", false, kMissing},
    {"sddrc", shell<TSDDrc>(), "sddrc_none", false, "Не удалось загрузить модуль."},
};

} // namespace

TEST(LibraryBindings, ConnectInErrorListAndRaiseModes) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.folder);
        auto list = c.make(stubFolder(c.folder), mmErrorList);
        EXPECT_EQ(list->Connected, c.connected);
        EXPECT_EQ(list->Initialised, c.connected);
        if (c.connected) {
            EXPECT_TRUE(list->ErrorList.empty());
        } else {
            ASSERT_EQ(list->ErrorList.size(), 1u);
            EXPECT_EQ(list->ErrorList[0], c.text);
            EXPECT_EQ(list->LastError, c.text);
        }
        if (c.connected)
            continue;
        try {
            c.make(stubFolder(c.folder), mmRaise);
            ADD_FAILURE() << "no exception";
        } catch (const EModuleShell &e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

TEST(LibraryBindings, InitialisationFailureTexts) {
    ScopedEnv env("STUB_INIT_RESULT", "-3");
    struct {
        Factory make;
        const char *folder;
        const char *text;
    } cases[] = {
        {shell<TEvents>("p", TEventsVariant::Server), "events_full", "Не удалось инициализировать модуль"},
        {shell<TEvents>("p", TEventsVariant::ReportBuilder), "events_full",
         "Ошибка при выполнении опреации \"инициализация модуля \"Events.so\"\":\n"
         "Ошибка при инициализации библиотеки \"Events.so\""},
        {tpr(TPRACCESSVariant::Journals), "tpr_full", "Ошибка при инициализации библиотеки TPR_access.so"},
        {tpr(TPRACCESSVariant::ReportBuilder), "tpr_full", "Ошибка при инициализации библиотеки - TPR_access.so"},
    };
    for (const auto &c : cases) {
        auto b = c.make(stubFolder(c.folder), mmErrorList);
        EXPECT_FALSE(b->Initialised);
        ASSERT_EQ(b->ErrorList.size(), 1u);
        EXPECT_EQ(b->ErrorList[0], c.text);
    }
}

TEST(LibraryBindings, MeterPollingRaisesOnlyWhenTheLibraryIsMissing) {
    try {
        TPRACCESS t(TPRACCESSVariant::MeterPolling, "", mmErrorList, nullptr, stubFolder("tpr_none"));
        ADD_FAILURE() << "no exception";
    } catch (const EModuleShell &e) {
        EXPECT_STREQ(e.what(), "Ошибка при загрузке библиотеки TPR_access.so!");
    }
    ScopedEnv env("STUB_INIT_RESULT", "-1");
    TPRACCESS t(TPRACCESSVariant::MeterPolling, "", mmErrorList, nullptr, stubFolder("tpr_full"));
    EXPECT_FALSE(t.Initialised);
    EXPECT_TRUE(t.ErrorList.empty()); // a failed INITIALIZE only leaves the flag clear
}

TEST(LibraryBindings, ArchiveReaderInitialisesWithTheProjectAndDeinitialisesOnce) {
    CallLog calls;
    int cs = 0;
    {
        TPRACCESS j(TPRACCESSVariant::Journals, "/p/Проект.zpr", mmErrorList, &cs, stubFolder("tpr_full"));
        ASSERT_TRUE(j.Initialised);
        EXPECT_DOUBLE_EQ(j.LOCALTIMETOUTC(1.0), 1.0 - 1.0 / 24);
        TPRACCESS r(TPRACCESSVariant::ReportBuilder, "", mmErrorList, &cs, stubFolder("tpr_full"));
        ASSERT_TRUE(r.Initialised);
    }
    {
        // Refused initialisation: unloaded without DEINITIALIZE.
        ScopedEnv env("STUB_INIT_RESULT", "-1");
        TPRACCESS j(TPRACCESSVariant::Journals, "x", mmSilent, nullptr, stubFolder("tpr_full"));
        EXPECT_FALSE(j.Initialised);
    }
    // The journals pass no critical section, the report builder its shared one; the project path
    // crosses the boundary as the file system's bytes.
    EXPECT_EQ(calls.lines(),
              (std::vector<std::string>{"INITIALIZE /p/Проект.zpr none", "INITIALIZE  cs",
                                        "DEINITIALIZE", "DEINITIALIZE", "INITIALIZE x none"}));
    EXPECT_EQ(TPRACCESS::ErrorText(-4), "Библиотека не была инициализирована");
    EXPECT_EQ(TPRACCESS::ErrorText(-666), "Неизвестная ошибка");
    for (int code : {0, 1, -16})
        EXPECT_EQ(TPRACCESS::ErrorText(code), "");
}

TEST(LibraryBindings, EventsCreateTheGroupOnceThenOpenIt) {
    CallLog calls;
    {
        TEvents e("/p/project.zpr", TEventsVariant::Server);
        e.SetLibraryFolder(stubFolder("events_full"));
        e.MessageMode = mmSilent;
        e.LibraryMessageMode = 3;
        e.GroupNames = {"SDDMainGroup"};
        e.GroupDescriptions = {"Конфигуратор СДД"};
        EXPECT_EQ(e.AddEvent(0, "before"), -1); // not initialised: nothing called
        int cs = 0;
        e.CriticalSection = &cs;
        ASSERT_TRUE(e.Connect());
        EXPECT_EQ(e.AddEvent(0, "Запуск", "ADMIN"), 0);
        EXPECT_EQ(e.AddEvent(0, "Останов", "ADMIN"), 0);
        EXPECT_EQ(e.AddEvent(1, "no such group"), -1);
        EXPECT_EQ(e.FunctionTable()->CREATEEVENTSGROUP, e.F.CREATEEVENTSGROUP);
    }
    {
        TEvents e("/p/project.zpr", TEventsVariant::Journals);
        e.SetLibraryFolder(stubFolder("events_noaddevent"));
        e.MessageMode = mmMessageBox;
        e.LibraryMessageMode = 1;
        e.AppName = "Ziveredaze";
        e.GroupNames = {"ZIV"};
        e.GroupDescriptions = {"Журналы"};
        ASSERT_TRUE(e.Connect());
        EXPECT_EQ(e.AddEvent(0, "Вход"), 0);
    }
    const std::vector<std::string> expected = {
        "INITIALIZE2 3 cs",
        "CREATEEVENTSGROUP SDDMainGroup||\xca\xee\xed\xf4\xe8\xe3\xf3\xf0\xe0\xf2\xee\xf0 \xd1\xc4\xc4",
        "ADDEVENT 1|\xc7\xe0\xef\xf3\xf1\xea|ADMIN|0.000000",
        "OPENEVENTSGROUP SDDMainGroup|",
        "ADDEVENT 1|\xce\xf1\xf2\xe0\xed\xee\xe2|ADMIN|0.000000",
        "DEINITIALIZE",
        "INITIALIZE 1",
        "CREATEEVENTSGROUP ZIV|Ziveredaze|\xc6\xf3\xf0\xed\xe0\xeb\xfb",
        "ADDEVENTTOGROUP 1|\xc2\xf5\xee\xe4",
        "DEINITIALIZE",
    };
    EXPECT_EQ(calls.lines(), expected);
}

TEST(LibraryBindings, PickerKeepsItsTextAndNeverRaises) {
    CallLog calls;
    {
        TParamPicker p(stubFolder("picker_full"));
        ASSERT_TRUE(p.Loaded());
        EXPECT_EQ(p.GetStationName(1), "Станция 1");
        TPasspState s{};
        EXPECT_TRUE(p.GetPasspByFullPath("Станция 1\\Т1\\P", s));
        EXPECT_EQ(s.Head.PasspID, 77);
        EXPECT_FALSE(p.GetPasspByFullPath("Станция 2", s));
    }
    EXPECT_EQ(calls.lines(), std::vector<std::string>{"SPDEINITIALIZE"});
    TParamPicker missing(stubFolder("picker_notulist"));
    EXPECT_FALSE(missing.Loaded());
    EXPECT_EQ(missing.LastError, "Не все функции найдены в библиотеке ParamPicker.so");
    EXPECT_EQ(missing.GetStationName(1), "");
    EXPECT_EQ(missing.SPINITIALIZE, nullptr); // freed with its library
    TParamPicker none(stubFolder("picker_none"));
    EXPECT_FALSE(none.Loaded());
    EXPECT_EQ(none.LastError, "Не удалось загрузить DLL ParamPicker.so");
    EXPECT_EQ(calls.lines(), std::vector<std::string>{"SPDEINITIALIZE"}); // not for an unloaded library
}

TEST(LibraryBindings, DatabaseCreationRaisesInTheServerAndKeepsTheTextInTheViewer) {
    struct {
        const char *folder;
        const char *text;
    } failures[] = {{"jloggerdb_none", "Ошибка при загрузке библиотеки JLoggerDB.so"},
                    {"jloggerdb_noevents", "Не все функции найдены в библиотеке JLoggerDB.so"}};
    for (const auto &f : failures) {
        TJLoggerDB viewer(TJLoggerDBVariant::Viewer, stubFolder(f.folder));
        EXPECT_FALSE(viewer.Loaded());
        EXPECT_EQ(viewer.LastError, f.text);
        EXPECT_EQ(viewer.CreateDBEventsIB("localhost:/x.fdb", "SYSDBA", "pw", false), f.text);
        try {
            TJLoggerDB server(TJLoggerDBVariant::EventsServer, stubFolder(f.folder));
            ADD_FAILURE() << "no exception";
        } catch (const EModuleShell &e) {
            EXPECT_EQ(std::string(e.what()), f.text);
        }
    }
    CallLog calls;
    TJLoggerDB db(TJLoggerDBVariant::EventsServer, stubFolder("jloggerdb_full"));
    ASSERT_TRUE(db.Loaded());
    TEventGuid guid{0x12345678, 1, 2, {}};
    EXPECT_EQ(db.CreateDBIB("", "u", "p", guid, "Архив", 12, "", false), "Не задана строка подключения");
    EXPECT_EQ(db.CreateDBIB("LocalHost:/a.fdb", "u", "p", guid, "Архив", 12, "", true), "");
    EXPECT_EQ(db.CreateDBEventsIB("LocalHost:/e.fdb", "u", "p", true), "");
    EXPECT_EQ(calls.lines(), (std::vector<std::string>{"CREATEDBIB LocalHost:/a.fdb 12 305419896",
                                                       "CREATEDBEVENTSIB LocalHost:/e.fdb"}));
}
