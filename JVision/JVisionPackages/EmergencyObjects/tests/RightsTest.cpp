// The codes' editing tools against the real rights library Zuzudaz.so on a project's users
// database: an operator sees no tools, an administrator does, and the first check registers the
// right "EditDiagnCodes" in the users database.
#include "EmoTestSupport.h"
#include "Emo_TDiagnCodes.h"
#include "Emo_main.h"
#include "RightsProject.h"
#include "TempProject.h"

#include "CommonUnits/Darivevode.h"

#include <QRadioButton>
#include <QTest>
#include <QToolBar>

namespace {

// Runs one TDiagnCodes scenario twice in one process, first for an operator and then for an
// administrator, with a fake host passing the object's rights queries on to the loaded library.
// RealRights loads and initialises that library on the users database of a temporary project. The
// login is stored in the project, so switching user means logging in there, deinitialising and
// starting the library again.
class RealRights {
  public:
    RealRights(const testing_support::TempProject &project) : file_(project.projectFile()) {}
    bool start() {
        if (!LoadDarivevODEFrom(testing_support::binDir() + "/Zuzudaz.so"))
            return false;
        // The structure holds raw pointers into file_, so file_ must not change while the library
        // may read them.
        init_ = TSh_Init{0, file_.c_str(), DLL_FileName.c_str(), 0, 0, "JVision", nullptr, nullptr, 29};
        return Sh_Initialize(&init_);
    }
    ~RealRights() { FreeDarivevODE(); }

  private:
    std::string file_;
    TSh_Init init_{};
};

TEST(EmoCodesRights, TheRealRightsLibrary) {
    testing_support::TempProject project("Права");
    project.writeText("JVision/cod.dat", "#0001\nПуск\n#0002\nСтоп\n");
    testing_support::RightsProject rights(project, "JVision", false, "Operator");
    RealRights library(project);
    ASSERT_TRUE(library.start());
    // Without this check, the later one that finds the right registered would not prove that the
    // object's own check added it.
    EXPECT_FALSE(Sh_IsActionRegistered("EditDiagnCodes"));

    testing_support::FakeHost host;
    host.handle<void(QString &)>("GetProjectFolder", [&](QString &f) { f = QString::fromStdString(project.folder()); });
    host.handle<bool(const QString &)>("ZuzudazIsActionRegistered",
                                       [](const QString &a) { return Sh_IsActionRegistered(a.toStdString()); });
    host.handle<bool(const QString &, const QString &, intptr_t)>(
        "ZuzudazRegisterAction", [](const QString &a, const QString &d, intptr_t icon) {
            // The host passes the icon as intptr_t, and it is narrowed to 32 bits here.
            return Sh_RegisterAction(a.toStdString(), d.toStdString(), uint32_t(icon));
        });
    host.handle<bool(const QString &, uint8_t, uint8_t)>(
        "ZuzudazCheckAction", [](const QString &a, uint8_t ask, uint8_t interactive) {
            return Sh_CheckAction(a.toStdString(), ask, interactive);
        });
    ASSERT_TRUE(emo::RegisterAllMnemoClasses(&emo_test::acceptAll, &host));
    {
        TDiagnCodes d(nullptr);
        d.AfterRestoreProperties(false);
        d.show();
        QTest::mouseClick(d.RdBtnAll, Qt::LeftButton);
        EXPECT_FALSE(d.ToolBarEditCodes->isVisibleTo(&d)) << "an operator may not edit";
        EXPECT_TRUE(Sh_IsActionRegistered("EditDiagnCodes")) << "the first check registered the right";
    }
    // The administrator.
    rights.loginAs("ADMIN");
    Sh_Deinitialize();
    RealRights admin(project);
    ASSERT_TRUE(admin.start());
    {
        TDiagnCodes d(nullptr);
        d.AfterRestoreProperties(false);
        d.show();
        QTest::mouseClick(d.RdBtnAll, Qt::LeftButton);
        EXPECT_TRUE(d.ToolBarEditCodes->isVisibleTo(&d)) << "an administrator may";
    }
    // The package was given the address of the local host, so it lets go of it before host leaves
    // scope.
    emo::ReleaseHost();
}

} // namespace
