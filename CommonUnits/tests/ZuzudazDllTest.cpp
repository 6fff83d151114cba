#include "ZuzudazDll.h"

#include <gtest/gtest.h>

#include "BindingTestSupport.h"

using namespace bindings_test;

namespace {

// One library, variant and scripted result with the expected outcome. Tests that build a case by
// hand pass it to makeBinding, which uses only the folder and the variant.
struct ConnectCase {
    const char *folder;
    TZuzudazVariant variant;
    const char *initResult; // STUB_INIT_RESULT
    bool connected;
    const char *text; // expected failure text
};

// Returns the binding unconnected, so a test can still fill in ShInit. The initResult of the case
// is not applied here: the caller has to set the environment variable before calling Connect.
std::unique_ptr<TZuzudaz> makeBinding(const ConnectCase &c, uint8_t mode) {
    auto z = std::make_unique<TZuzudaz>("/tmp/project.zpr", c.variant);
    z->SetLibraryFolder(stubFolder(c.folder));
    z->MessageMode = mode;
    z->AppName = "TestApp";
    return z;
}

// The failing rows cover three stages: loading the library, looking up its functions and
// initialising it. ReportBuilder fails at the same stages, but with its own wording that names the
// library file.
const ConnectCase kConnectCases[] = {
    {"zuzudaz_full", TZuzudazVariant::EventViewer, "0", true, ""},
    {"zuzudaz_full", TZuzudazVariant::Journals, "0", true, ""},
    {"zuzudaz_full", TZuzudazVariant::ServerConfig, "0", true, ""},
    {"zuzudaz_full", TZuzudazVariant::ReportBuilder, "0", true, ""},
    {"zuzudaz_none", TZuzudazVariant::ServerConfig, "0", false, "Не удалось загрузить модуль."},
    {"zuzudaz_nocheck", TZuzudazVariant::EventViewer, "0", false, "Отсутствуют необходимые функции."},
    {"zuzudaz_nocheck", TZuzudazVariant::ServerConfig, "0", false, "Отсутствуют необходимые функции."},
    // FREEMEM is required only where the journals list users and groups.
    {"zuzudaz_nofreemem", TZuzudazVariant::EventViewer, "0", true, ""},
    {"zuzudaz_nofreemem", TZuzudazVariant::ServerConfig, "0", true, ""},
    {"zuzudaz_nofreemem", TZuzudazVariant::Journals, "0", false, "Отсутствуют необходимые функции."},
    {"zuzudaz_nofreemem", TZuzudazVariant::JournalCode, "0", false, "Отсутствуют необходимые функции."},
    {"zuzudaz_full", TZuzudazVariant::ServerConfig, "-1", false, "Не удалось инициализировать модуль"},
    {"zuzudaz_none", TZuzudazVariant::ReportBuilder, "0", false, "Ошибка при загрузке библиотеки \"Zuzudaz.so\"."},
    {"zuzudaz_nocheck", TZuzudazVariant::ReportBuilder, "0", false,
     "Отсутствие необходимых функций в библиотеке \"Zuzudaz.so\"!"},
    {"zuzudaz_full", TZuzudazVariant::ReportBuilder, "-1", false, "Ошибка при инициализации библиотеки \"Zuzudaz.so\""},
};

} // namespace

TEST(ZuzudazDll, ConnectInErrorListMode) {
    for (const ConnectCase &c : kConnectCases) {
        SCOPED_TRACE(std::string(c.folder) + " variant " + std::to_string(int(c.variant)) + " init " + c.initResult);
        // Has to be in place before Connect, which is when the library's initialisation asks for
        // it.
        ScopedEnv env("STUB_INIT_RESULT", c.initResult);
        auto z = makeBinding(c, mmErrorList);
        EXPECT_EQ(z->Connect(), c.connected);
        EXPECT_EQ(z->Connected, c.connected);
        // Both flags follow the overall outcome: a library that loads but answers -1 on
        // initialisation does not count as connected either.
        EXPECT_EQ(z->Initialised, c.connected);
        if (c.connected) {
            EXPECT_TRUE(z->ErrorList.empty());
            EXPECT_TRUE(z->LastError.empty());
        } else {
            // One failure gives exactly one entry; the assertion also protects the access to the
            // first entry below.
            ASSERT_EQ(z->ErrorList.size(), 1u);
            // The report builder's list entries carry the red colour tag.
            const std::string tag = c.variant == TZuzudazVariant::ReportBuilder ? "^clr_255|" : "";
            EXPECT_EQ(z->ErrorList[0], c.text + tag);
            // The colour tag belongs to the list entry only, the last error stays plain text.
            EXPECT_EQ(z->LastError, c.text);
        }
    }
}

TEST(ZuzudazDll, ConnectInRaiseMode) {
    for (const ConnectCase &c : kConnectCases) {
        SCOPED_TRACE(std::string(c.folder) + " variant " + std::to_string(int(c.variant)) + " init " + c.initResult);
        ScopedEnv env("STUB_INIT_RESULT", c.initResult);
        auto z = makeBinding(c, mmRaise);
        if (c.connected) {
            EXPECT_TRUE(z->Connect());
            continue;
        }
        try {
            z->Connect();
            // Reached only if Connect returns normally, which would otherwise go unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const EModuleShell &e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        // The object stays usable after the exception: it is not connected and keeps the text, but
        // adds nothing to the list, so the error is not reported twice.
        EXPECT_FALSE(z->Connected);
        EXPECT_EQ(z->LastError, c.text);
        EXPECT_TRUE(z->ErrorList.empty());
    }
}

TEST(ZuzudazDll, MessageBoxAndSilentModes) {
    // Without message boxes (tests) mode 0 writes the text to the log; mode 3 only keeps it.
    for (uint8_t mode : {mmMessageBox, mmSilent}) {
        // Created anew for each mode, so that text logged in the first pass cannot satisfy the
        // check in the second.
        LogCapture log;
        ConnectCase c{"zuzudaz_nocheck", TZuzudazVariant::EventViewer, "0", false, ""};
        auto z = makeBinding(c, mode);
        z->AppTitle = "Просмотр событий";
        EXPECT_FALSE(z->Connect());
        EXPECT_EQ(z->LastError, "Отсутствуют необходимые функции.");
        EXPECT_TRUE(z->ErrorList.empty());
        // An equality, so it checks both directions: the title and text must be logged in message
        // box mode and must not be in silent mode.
        EXPECT_EQ(log.contains("Просмотр событий: Отсутствуют необходимые функции."), mode == mmMessageBox);
    }
}

TEST(ZuzudazDll, CheckActionNeedsAnInitialisedHonestLibrary) {
    ConnectCase full{"zuzudaz_full", TZuzudazVariant::ServerConfig, "0", true, ""};
    {
        auto z = makeBinding(full, mmErrorList);
        EXPECT_FALSE(z->CheckAction(0, "EditMode", false)); // not connected yet
        // Set before connecting. The journals test uses 7 and is granted its action too, so a
        // grant is not tied to one fixed number.
        z->ShInit.OkValue = 29;
        ASSERT_TRUE(z->Connect());
        EXPECT_TRUE(z->CheckAction(0, "EditMode", false));
        // The same connected library refuses this action, so being connected is not enough for a
        // grant.
        EXPECT_FALSE(z->CheckAction(0, "ServerControl", false));
        EXPECT_EQ(z->GetUserName(), "Оператор");
        EXPECT_EQ(z->GetBaseUserName(), "ADMIN");
    }
    {
        // A library that could not be initialised never grants.
        ScopedEnv env("STUB_INIT_RESULT", "-1");
        auto z = makeBinding(full, mmErrorList);
        EXPECT_FALSE(z->Connect());
        EXPECT_FALSE(z->CheckAction(0, "EditMode", false));
        // After a failed connection the user name is empty instead of an error.
        EXPECT_EQ(z->GetUserName(), "");
    }
    {
        // Nor one without CHECKACTION, nor one that grants what no program registers.
        ConnectCase broken{"zuzudaz_nocheck", TZuzudazVariant::ServerConfig, "0", false, ""};
        auto z = makeBinding(broken, mmSilent);
        EXPECT_FALSE(z->Connect());
        EXPECT_FALSE(z->CheckAction(0, "EditMode", false));
        ConnectCase liar{"zuzudaz_grantall", TZuzudazVariant::ServerConfig, "0", true, ""};
        auto y = makeBinding(liar, mmSilent);
        // This library loads and initialises normally, so the refusal below comes from the
        // permission check and not from a failed connection.
        ASSERT_TRUE(y->Connect());
        EXPECT_FALSE(y->CheckAction(0, "EditMode", false));
    }
}

TEST(ZuzudazDll, JournalsRegisterInputIndicatorsAndDeinitialiseOnce) {
    // Declared outside the block because the binding deinitialises the library when it is
    // destroyed at the block's end, and that call must still be recorded.
    CallLog calls;
    {
        ConnectCase c{"zuzudaz_full", TZuzudazVariant::Journals, "0", true, ""};
        auto z = makeBinding(c, mmErrorList);
        z->ShInit.OkValue = 7;
        ASSERT_TRUE(z->Connect());
        // A repeated call still reports success; the exact list at the end shows that it did not
        // initialise the library again.
        EXPECT_TRUE(z->Connect()); // a second connect changes nothing
        EXPECT_TRUE(z->CheckAction(0, "InputIndicators", true));
        EXPECT_EQ(z->ShInit.OkValue, 7);
        EXPECT_STREQ(z->ShInit.Appl_ID, "TestApp");
        EXPECT_STREQ(z->ShInit.ProjFile, "/tmp/project.zpr");
    }
    // Compares the whole log, so a repeated or missing call fails the test as well as a wrong
    // order.
    EXPECT_EQ(calls.lines(), (std::vector<std::string>{"INITIALIZE", "DEINITIALIZE"}));
}
