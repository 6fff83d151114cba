// The package inside the analysis program: the program's rights binding initialised for its own
// application, then the package started with its binding for the journals program. Each binding's
// checks are answered for its own application with its own granted value, and the one user of the
// project is both's.
#include "ApiFixture.h"
#include "Darivevode.h"
#include "DutyDbAccessUnit.h"
#include "ModalWindow.h"
#include "Zuzudaz_accessUnit.h"

#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <gtest/gtest.h>

using duty_test::DutyProject;

namespace {

std::vector<std::string> &hostUserChanges() {
    static std::vector<std::string> changes;
    return changes;
}

void hostUserChange(const char *user) { hostUserChanges().push_back(platform::fromCp1251(user ? user : "")); }

// The analysis program's rights: "RunApplication" for everybody, "InputIndicators" for Guest (and
// the administrator); the package's "EditJournalRecords" is Operator's, "EditMode" the
// administrator's.
void grantHostRights(const DutyProject &p) {
    p.rights->addAction("LoadAnalyzer", "RunApplication", {"Operator", "Guest"});
    p.rights->addAction("LoadAnalyzer", "InputIndicators", {"Guest"});
}

// The host's start as the analysis program makes it, through the same binding.
struct Host {
    std::string project, lib;
    TSh_Init record{};
    bool initialised = false;

    explicit Host(const DutyProject &p) {
        hostUserChanges().clear();
        if (!LoadDarivevODEFrom(platform::programFolder() + platform::platformFileName("Zuzudaz.dll")))
            return;
        project = platform::toCp1251(p.project.projectFile());
        lib = platform::toCp1251(DLL_FileName);
        record = TSh_Init{reinterpret_cast<intptr_t>(QCoreApplication::instance()),
                          project.c_str(),
                          lib.c_str(),
                          0,
                          0,
                          "LoadAnalyzer",
                          nullptr,
                          &hostUserChange,
                          LoadAnalyzerOkValue};
        initialised = Sh_Initialize(&record);
    }
    ~Host() { FreeDarivevODE(); }
};

// Whether the package opens a record for editing (its form offers "ОК") rather than for viewing.
bool packageEdits(int32_t recordId) {
    bool editing = false;
    testing_support::WhenModal w([&](QWidget *d) {
        auto *ok = d->findChild<QPushButton *>("BtnOk");
        editing = ok && ok->isVisible();
        static_cast<QDialog *>(d)->done(2);
    });
    EXPECT_EQ(DutyDbAccess::SHOWRECORDINFO(recordId, 0), 0);
    EXPECT_TRUE(w.ran());
    return editing;
}

bool waitForHostUser(const std::string &user) {
    QElapsedTimer wait;
    wait.start();
    while (Sh_GetUserName() != user && wait.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return Sh_GetUserName() == user;
}

} // namespace

// Started (twice, as a second project open does) and ended, the package leaves the host's answers
// the host's; its own answers follow the journals program's rights of the same user.
TEST(DutyDbAccessInHost, EachBindingIsAnsweredForItsOwnApplication) {
    struct Case {
        const char *user;
        bool hostInputs;
        uint8_t editMode;
        bool edits;
    } cases[] = {{"ADMIN", true, 1, true}, {"Operator", false, 0, true}, {"Guest", true, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        DutyProject p(c.user);
        grantHostRights(p);
        Host host(p);
        ASSERT_TRUE(host.initialised);
        ASSERT_TRUE(Sh_CheckAction("RunApplication", 0, 0));
        EXPECT_EQ(Sh_CheckAction("InputIndicators", 0, 0), c.hostInputs);
        for (int start = 0; start < 2; ++start) {
            TASCUEAddonInit api{};
            ASSERT_EQ(duty_test::startPackage(p, api), 0);
            EXPECT_EQ(Sh_CheckAction("InputIndicators", 0, 0), c.hostInputs);
            EXPECT_TRUE(Sh_CheckAction("RunApplication", 0, 0));
            EXPECT_EQ(Sh_GetUserName(), c.user);
            EXPECT_EQ(api.EditMode, c.editMode);
            EXPECT_EQ(packageEdits(3001), c.edits);
            EXPECT_EQ(Sh_CheckAction("InputIndicators", 0, 0), c.hostInputs);
        }
        DutyDbAccess::DEINITIALIZE();
        FreeDutyDbAccess();
        EXPECT_EQ(Sh_CheckAction("InputIndicators", 0, 0), c.hostInputs);
        EXPECT_EQ(Sh_GetUserName(), c.user);
        EXPECT_TRUE(hostUserChanges().empty());
    }
}

// Another program of the project logs a user in: the host hears of it once, and both bindings then
// answer for him.
TEST(DutyDbAccessInHost, AUserChangeReachesBothBindings) {
    DutyProject p("Operator");
    grantHostRights(p);
    Host host(p);
    ASSERT_TRUE(host.initialised);
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    EXPECT_FALSE(Sh_CheckAction("InputIndicators", 0, 0));
    EXPECT_TRUE(packageEdits(3001));

    p.rights->loginAs("Guest");
    ASSERT_TRUE(waitForHostUser("Guest"));
    QCoreApplication::processEvents();
    EXPECT_EQ(hostUserChanges(), std::vector<std::string>{"Guest"});
    EXPECT_TRUE(Sh_CheckAction("InputIndicators", 0, 0));
    EXPECT_FALSE(packageEdits(3001));
    DutyDbAccess::DEINITIALIZE();
    FreeDutyDbAccess();
}
