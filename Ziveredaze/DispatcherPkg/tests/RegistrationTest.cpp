// The package's registration with and without a host, its start-up on a project and its end.
#include "DspFixture.h"
#include "PkgState.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "JVisionFakeHost.h"
#include "PackageTestKit.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Tpracs.h"

#include <QFile>
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>

using testing_support::FakeHost;

namespace {

// A registration run without host: the three classes in order, with their names, comments, page
// and icons; the answer true even when the HMI refuses every class.
TEST(DspRegistration, ClassScanWithoutHost) {
    testing_support::PackageUnderTest package(DISPATCHERPKG_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    // Fatal, because the loop below indexes the classes up to 2.
    ASSERT_EQ(package.classes().size(), 3u);
    struct Expected {
        const char *className, *id, *name;
    };
    // Compared by position, so a change in the order of registration fails as well as a changed id
    // or name.
    const Expected expected[] = {
        {"TDspJBtn", "{868BF062-CE20-4B8E-B865-E40352E39E51}", "Кнопка доступа к журналу"},
        {"TDspJRecBtn", "{98955290-E376-4B5C-A94A-A17E58DEDD01}", "Кнопка доступа к записи журнала"},
        {"TDspJInfoBtn", "{B487028F-194D-446E-9D1F-9F3665EF270E}", "Информация из журнала"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].className);
        const auto &c = package.classes()[i];
        EXPECT_STREQ(c.meta->className(), expected[i].className);
        EXPECT_EQ(c.id, TGUID::parse(expected[i].id));
        EXPECT_EQ(c.name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(c.comments, c.name);
        EXPECT_EQ(c.palettePage, QStringLiteral("Справочники и журналы"));
        EXPECT_TRUE(c.hasIcon);
    }
    // The entry points are public, the journal code linked in is not.
    void *lib = dlopen(DISPATCHERPKG_FILE, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only for a library that is already loaded, so this looks at the
    // file loaded above and does not bring in another copy. The handle still counts as a reference
    // and is returned with dlclose.
    ASSERT_NE(lib, nullptr);
    for (const char *name : {"REGISTERALLMNEMOCLASSES", "INITMOBPL", "DEINITMOBPL", "INITIALIZE", "DEINITIALIZE"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // This is the mangled name of a C++ function, the Qt initialiser for a resource of the journal
    // code. If it were found, the linked-in code would be visible from outside, where another
    // library with the same symbol could be bound to it.
    EXPECT_EQ(dlsym(lib, "_Z28qInitResources_journaldb_sqlv"), nullptr);
    dlclose(lib);
}

// Filled by the callback below. The registration takes a plain function, which cannot capture
// anything, so the results go into globals and each test has to clear them before it reads them.
std::vector<QString> registered;
QList<QSize> iconSizes;
bool refusingRegister(TGUID, const QMetaObject *meta, const QString &, const QString &, const QIcon *icon,
                      const QString &) {
    registered.push_back(QString::fromLatin1(meta->className()));
    // A missing icon is recorded as an invalid size, which can never equal 32 x 32.
    iconSizes.push_back(icon ? icon->pixmap(32, 32).size() : QSize());
    return false;
}

TEST(DspRegistration, RefusedClassesStillTrueAndIconsDecodable) {
    registered.clear();
    iconSizes.clear();
    EXPECT_TRUE(dsppkg::registerAllClasses(&refusingRegister, nullptr));
    EXPECT_EQ(registered, (std::vector<QString>{"TDspJBtn", "TDspJRecBtn", "TDspJInfoBtn"}));
    // The comparison of the names above has already shown that the callback ran three times, so
    // this loop cannot pass merely because the list is empty.
    for (const QSize &s : iconSizes)
        EXPECT_EQ(s, QSize(32, 32)) << "each icon decodes";
    EXPECT_EQ(dsppkg::state().host, nullptr) << "a run without host sets no state";
}

} // namespace


namespace {

using dsp_test::PkgProject;
using dsp_test::ProjectOptions;

// The host checks of the registration: each missing service refuses the package and keeps no host.
TEST(DspStartUp, HostChecksRefuseThePackage) {
    // One way to spoil a host that is otherwise complete: spoil changes a single service, so a
    // refusal can only come from that one.
    struct Case {
        const char *what;
        std::function<void(FakeHost &)> spoil;
    };
    const Case cases[] = {
        {"no database lock interface", [](FakeHost &h) { h.refuse(IJVIBCriticalSecton::IID); }},
        {"a null lock",
         [](FakeHost &h) { h.handle<std::recursive_mutex *()>("GetIBCriticalSecton", [] { return nullptr; }); }},
        {"no project information", [](FakeHost &h) { h.refuse(IJVProjectInfo::IID); }},
        {"an empty project", [](FakeHost &h) { h.handle<void(QString &)>("GetProjectFileName", [](QString &n) { n.clear(); }); }},
        {"no colour dialog", [](FakeHost &h) { h.refuse(IJVColorDialog::IID); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new project and host for each case, so that a spoiled service does not carry over to
        // the next.
        PkgProject p;
        c.spoil(p.host);
        registered.clear();
        EXPECT_FALSE(dsppkg::registerAllClasses(&refusingRegister, &p.host));
        // The host is checked before the first class is offered, so a refused host leaves no
        // partial registration.
        EXPECT_TRUE(registered.empty()) << "no class registered after a refused host";
        EXPECT_EQ(dsppkg::state().host, nullptr);
        EXPECT_EQ(dsppkg::state().colorDialog, nullptr);
    }
    PkgProject p;
    // The same callback refuses every class, yet the answer is true: with a complete host only the
    // host checks decide.
    EXPECT_TRUE(dsppkg::registerAllClasses(&refusingRegister, &p.host));
    EXPECT_EQ(dsppkg::state().host, &p.host);
    EXPECT_EQ(dsppkg::state().lock, p.hostLock());
    EXPECT_EQ(dsppkg::state().projectFile, p.projectFile());
    EXPECT_NE(dsppkg::state().colorDialog, nullptr);
    // The journal code takes the lock from its build profile, so it has to be the same object as
    // the one in the package state. Two different locks would not exclude each other.
    EXPECT_EQ(journaldb::buildProfile().databaseLock, p.hostLock());
    EXPECT_EQ(journaldb::buildProfile().captionPrefix, "Визуализация\\Диспетчер - ");
}

TEST(DspStartUp, NullLockCreatesNothing) {
    PkgProject p;
    // The lock is checked first: the call fails before a data module, an archive binding or a
    // picker exists, so there is nothing to undo.
    EXPECT_EQ(dsppkg::initialize(p.projectFile().c_str(), nullptr), -1);
    EXPECT_EQ(dsppkg::state().dataModule, nullptr);
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(dsppkg::state().archive, nullptr);
    EXPECT_FALSE(dsppkg::state().pickerInitialised);
    EXPECT_TRUE(p.messages.empty());
}

TEST(DspStartUp, NoSettingsFileFailsSilentlyAndEndsCleanly) {
    PkgProject p(ProjectOptions{.ini = false});
    // A null callback is accepted. The run then registers no class and only takes over the host.
    ASSERT_TRUE(dsppkg::registerAllClasses(nullptr, &p.host));
    // Fails after the data module has been created, unlike a null lock, so deinitPackage has
    // something to clean up here.
    EXPECT_EQ(dsppkg::initialize(p.projectFile().c_str(), p.hostLock()), -1);
    EXPECT_NE(dsppkg::state().dataModule, nullptr) << "the data module stays until DEINITMOBPL";
    EXPECT_EQ(dsppkg::state().archive, nullptr);
    EXPECT_TRUE(p.messages.empty());
    // The information window, shown once, goes with the project.
    QPointer<QWidget> info = new QWidget;
    dsppkg::state().infoWindow = info;
    dsppkg::deinitPackage();
    // QPointer becomes null when its widget is deleted, so this shows that the window was
    // destroyed and not just hidden.
    EXPECT_TRUE(info.isNull());
    EXPECT_EQ(dsppkg::state().dataModule, nullptr);
    EXPECT_EQ(DM, nullptr);
    EXPECT_TRUE(p.messages.empty());
}

TEST(DspStartUp, UnreachableDatabaseShowsTheConnectionError) {
    PkgProject p;
    ASSERT_TRUE(QFile::remove(QString::fromStdString(p.dbFile)));
    ASSERT_TRUE(dsppkg::registerAllClasses(nullptr, &p.host));
    EXPECT_EQ(dsppkg::initialize(p.projectFile().c_str(), p.hostLock()), -1);
    // A missing settings file stays silent, but an unreachable database is reported, and exactly
    // once.
    ASSERT_EQ(p.messages.size(), 1u);
    // A search with rfind from position 0 can match only at the start, so this is a prefix test.
    // The text after the line break is left out of the comparison.
    EXPECT_EQ(p.messages[0].rfind("Визуализация\\Диспетчер - Ошибка!: Ошибка при подключении к БД:\n", 0), 0u)
        << p.messages[0];
    EXPECT_EQ(dsppkg::state().archive, nullptr) << "no archive binding without the database";
    // The failed connection must release the lock as well, or other users of the database would
    // wait for it.
    EXPECT_TRUE(dsp_test::freeForOtherThread(*p.hostLock()));
}

// GETDBINFO of the loaded archive library on an unknown alias: -4 while it is not initialised, -6
// once it is; 1 when the library is not loaded at all.
int archiveAnswer() {
    void *lib = dlopen((testing_support::binDir() + "/TPR_access.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return 1;
    using GetDbInfo = int32_t (*)(const char *, void *);
    // The library is called through its exported name, as it is not linked here. If the name is
    // missing, the answer is also 1.
    auto f = reinterpret_cast<GetDbInfo>(dlsym(lib, "GETDBINFO"));
    char info[512] = {};
    const int32_t r = f ? f("{00000000-0000-0000-0000-000000000000}", info) : 1;
    // Balances the dlopen above. A reference kept here would hold the library in memory and spoil
    // the later answers about whether it is still loaded.
    dlclose(lib);
    return r;
}

TEST(DspStartUp, FullStartAndTheNextProjectLeaveNoBindingBehind) {
    {
        // The station name marks the project, so the picker's answer tells which project it was
        // started for.
        PkgProject a(ProjectOptions{.station = "Станция А"});
        ASSERT_TRUE(a.start());
        ASSERT_NE(DM, nullptr);
        // The project is already running here. The second call has to end the first start itself,
        // because just one deinitPackage follows and must leave nothing behind.
        EXPECT_EQ(dsppkg::initialize(a.projectFile().c_str(), a.hostLock()), 0) << "a second start replaces the first";
        EXPECT_TRUE(a.messages.empty()) << a.messages.front();
        EXPECT_TRUE(DM->IBDb.attached());
        ASSERT_NE(dsppkg::state().archive, nullptr);
        EXPECT_TRUE(dsppkg::state().archive->Initialised);
        EXPECT_EQ(dsppkg::state().archive->ProjectFile, a.projectFile());
        EXPECT_EQ(archiveAnswer(), -6);
        ASSERT_NE(ParamPicker, nullptr);
        EXPECT_TRUE(dsppkg::state().pickerInitialised);
        EXPECT_EQ(ParamPicker->GetStationName(0), "Станция А");
        // Project close.
        dsppkg::deinitPackage();
        EXPECT_EQ(DM, nullptr);
        EXPECT_EQ(dsppkg::state().archive, nullptr);
        // Compared with "not -6" because two results are fine: -4 when something else keeps the
        // library loaded, or 1 when it is gone.
        EXPECT_NE(archiveAnswer(), -6) << "the archive library is initialised no more";
        EXPECT_EQ(ParamPicker, nullptr) << "the picker instance made by the start is gone";
    }
    PkgProject b(ProjectOptions{.station = "Станция Б"});
    ASSERT_TRUE(b.start());
    ASSERT_NE(dsppkg::state().archive, nullptr);
    EXPECT_EQ(dsppkg::state().archive->ProjectFile, b.projectFile());
    EXPECT_EQ(archiveAnswer(), -6);
    ASSERT_NE(ParamPicker, nullptr);
    // The second name instead of the first shows that the picker has read the new project and kept
    // no names from the old one.
    EXPECT_EQ(ParamPicker->GetStationName(0), "Станция Б");
    // One initialisation of the picker is open: one end empties it (none of the first project left).
    ParamPicker->SPDEINITIALIZE(0);
    EXPECT_EQ(ParamPicker->GetStationName(0), "");
}

// The package file as the HMI uses it: registered with the host, started, its libraries taken from
// the program folder above its own folder, and ended at project close.
TEST(DspStartUp, ThePackageFileStartsAndEndsItsProject) {
    PkgProject p(ProjectOptions{.station = "Станция файла"});
    testing_support::PackageUnderTest package(DISPATCHERPKG_FILE);
    ASSERT_TRUE(package.registered());
    // Registering with a host also starts the project: the archive library and the picker are
    // ready right after this call, with no separate start in the test.
    ASSERT_TRUE(package.registerWithHost(&p.host));
    EXPECT_FALSE(p.host.callsOf("GetIBCriticalSecton").empty());
    EXPECT_FALSE(p.host.callsOf("GetProjectFileName").empty());
    EXPECT_EQ(archiveAnswer(), -6) << "the archive library of the program folder initialised";
    ASSERT_NE(ParamPicker, nullptr);
    EXPECT_EQ(ParamPicker->GetStationName(0), "Станция файла");
    // Created without a parent, so the test owns the control. It is deleted before the package
    // ends.
    TControl *button = package.create(QStringLiteral("TDspJBtn"), nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("Caption").toString(), QStringLiteral("Журнал"));
    delete button;
    package.deinit();
    EXPECT_NE(archiveAnswer(), -6);
    EXPECT_EQ(ParamPicker, nullptr);
}

// The process ends with the project still open (no DEINITMOBPL): the package's state is left to the
// process end, which must end normally (this case's process exits right after it).
TEST(DspStartUp, ProcessEndsWithTheProjectOpen) {
    PkgProject p(ProjectOptions{.station = "Станция выхода"});
    testing_support::PackageUnderTest package(DISPATCHERPKG_FILE);
    ASSERT_TRUE(package.registerWithHost(&p.host));
    // Proves that the project is really open; without it, a normal process end would say nothing
    // about the case.
    EXPECT_EQ(archiveAnswer(), -6);
}

TEST(DspStartUp, EditRightRegisteredOnceAndHostServices) {
    PkgProject p;
    // The host remembers the registration: it reports the action as unknown until it has been
    // registered and as known from then on.
    bool known = false;
    p.host.handle<bool(const QString &)>("ZuzudazIsActionRegistered", [&](const QString &) { return known; });
    p.host.handle<bool(const QString &, const QString &, intptr_t)>(
        "ZuzudazRegisterAction", [&](const QString &, const QString &, intptr_t) { return known = true; });
    p.host.answer("ZuzudazCheckAction", true);
    // The host would grant the right, but it has not been handed over yet. Without a host the
    // answer is no, an empty user name and no font.
    EXPECT_FALSE(dsppkg::CheckEditRight(false, true)) << "no host yet";
    EXPECT_EQ(dsppkg::GetHostUserName(), QString());
    TFont font;
    EXPECT_FALSE(dsppkg::SelectFontByHost(font));
    ASSERT_TRUE(dsppkg::registerAllClasses(nullptr, &p.host));
    EXPECT_TRUE(dsppkg::CheckEditRight(true, false));
    EXPECT_TRUE(dsppkg::CheckEditRight(false, true));
    const auto reg = p.host.callsOf("ZuzudazRegisterAction");
    // Two checks were made but only one registration, because the second check finds the action
    // known.
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].args, (QStringList{"\"EditDispJRecFromJV\"", "\"Редактирование оперативных журналов с мнемосхем\"", "0"}));
    const auto checks = p.host.callsOf("ZuzudazCheckAction");
    ASSERT_EQ(checks.size(), 2u);
    // The two flags reach the host in the order in which they were given: true, false becomes 1, 0
    // and the next call becomes 0, 1.
    EXPECT_EQ(checks[0].args, (QStringList{"\"EditDispJRecFromJV\"", "1", "0"}));
    EXPECT_EQ(checks[1].args, (QStringList{"\"EditDispJRecFromJV\"", "0", "1"}));
    p.host.answer("ZuzudazCheckAction", false);
    EXPECT_FALSE(dsppkg::CheckEditRight(false, false));
    EXPECT_EQ(dsppkg::GetHostUserName(), QStringLiteral("Иванов"));
    p.host.handle<bool(TFont &)>("SelectFont", [](TFont &f) {
        f.Size = 14;
        return true;
    });
    EXPECT_TRUE(dsppkg::SelectFontByHost(font));
    EXPECT_EQ(font.Size, 14);
    p.host.refuse(IJVZuzudaz2::IID);
    // Without the rights interface the right counts as refused, not as granted.
    EXPECT_FALSE(dsppkg::CheckEditRight(false, true));
}

} // namespace
