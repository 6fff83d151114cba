// Registration of the package: the table of classes, the loaded package's export, the host
// services taken in order (and refused as a whole when one is missing), the events group.
#include "SwitchToolsTestSupport.h"

#include "JVPaths.h"
#include "MOClasses.h"
#include "PackageTestKit.h"
#include "TempProject.h"
#include "XmlFiles.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTest>

using swtest::HostFixture;
using testing_support::FakeHost;

namespace {

// One row the package's table must hold, as UTF-8 literals. The id is compared after TGUID::parse,
// name, icon and page character for character, and comment as a QString against what
// SwitchToolsClassComment returns for the row.
struct Expected {
    const char *id;
    const char *name;
    const char *icon;
    const char *page;
    const char *comment;
};

// The position counts: the table test walks both tables with one index, so a row moved in just one
// of them fails even when its contents are right.
const Expected kRows[] = {
    {"{C98C38FA-33DA-49E9-92B4-3EC5149C1BCF}", "Линия", "LINES", "Стандартные", "Набор линий"},
    {"{81BB4701-F9AB-4702-AA43-B232E0F226A4}", "Шина, Линия", "BUS", "Эл.оборудование", "Элемент \"Шина, Линия\""},
    {"{E610F9F0-6190-4E1A-B163-B6EE8316BC71}", "Соединение", "CONNECT", "Эл.оборудование", "Элемент \"Соединение\""},
    {"{FC378EAE-5342-4A8C-8C9A-6B2F55486A0F}", "Разъединитель", "RAZED", "Эл.оборудование",
     "Элемент \"Разъединитель\""},
    {"{55F00DB1-B325-425F-BAD8-520F5EF526B4}", "Предохранитель", "PROTECTOR", "Эл.оборудование",
     "Элемент \"Предохранитель\""},
    {"{7E20024B-816D-4570-9A03-82FF999C4006}", "Заземление", "GROUND", "Эл.оборудование", "Элемент \"Заземление\""},
    {"{2DB15DBD-D65A-4BC0-BC0B-B5B599718FCD}", "Выключатель (привод)", "SWITCH", "Эл.оборудование",
     "Элемент \"Выключатель (привод)\""},
    {"{8B421A8E-7538-4A54-B502-4F5A6EED8BC0}", "Трансформатор", "TRANSFORMATOR", "Эл.оборудование",
     "Элемент \"Трансформатор\""},
    {"{2E1BACD5-982A-4111-8174-7BB220EE528A}", "Ячейка КРУ без оборудования", "KRUNONE", "Эл.оборудование",
     "Элемент \"Ячейка КРУ без оборудования\""},
    {"{DC3E16F5-BB09-46B6-883E-B6DAD6EA9582}", "Ячейка КРУ c выключателем", "KRUSWITCH", "Эл.оборудование",
     "Элемент \"Ячейка КРУ c выключателем\""},
};

// The 16 services in the order the package asks for them.
const TGUID kServices[] = {
    IJVMnemoDialog::IID,        IJVColorDialog::IID,  IJVFontDialog::IID,
    IJVParamPicker::IID,        IJVProjectInfo::IID,  IJVPasspWrite::IID,
    IJVOpenDialog::IID,         IJVEvents2::IID,      IJVZuzudaz::IID,
    IJVMnemoLoadErrors::IID,    IJVTransparency::IID, IJVMnemoObjectInformation::IID,
    IJVExtensionsSettings::IID, IJVApplication::IID,  IJVAlarms::IID,
    IJVPasspErrors2::IID,
};

// Notes each request before handing it to the fake host, so the list keeps the order of asking and
// would hold refused requests as well.
class RecordingHost : public FakeHost {
  public:
    int32_t QueryInterface(const TGUID &iid, void **obj) override {
        asked.push_back(iid);
        return FakeHost::QueryInterface(iid, obj);
    }
    std::vector<TGUID> asked;
};

// What one call of the registration callback carried, copied out for checks after the registration
// has returned. The icon is reduced to a flag, so no pointer from the call is kept.
struct Registered {
    TGUID id;
    QString className, name, comments, page;
    bool icon;
};
// Global because the callback is a plain function with no argument for a context. It keeps growing
// across tests, so a test that reads it clears it first.
std::vector<Registered> registered;
bool recordingProc(TGUID id, const QMetaObject *meta, const QString &name, const QString &comments, const QIcon *icon,
                   const QString &page) {
    registered.push_back({id, QString::fromLatin1(meta->className()), name, comments, page, icon && !icon->isNull()});
    return true;
}

} // namespace

TEST(SwitchToolsRegistration, TableHoldsTheTenRowsInOrder) {
    const auto &rows = SwitchToolsClasses();
    // Stops the test on a different count, because the loop below uses one index for both tables
    // and would read past the end of the shorter one.
    ASSERT_EQ(rows.size(), std::size(kRows));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TGUID::parse(rows[i].id), TGUID::parse(kRows[i].id));
        EXPECT_STREQ(rows[i].name, kRows[i].name);
        EXPECT_STREQ(rows[i].icon, kRows[i].icon);
        EXPECT_STREQ(rows[i].page, kRows[i].page);
        EXPECT_EQ(SwitchToolsClassComment(rows[i]), QString::fromUtf8(kRows[i].comment));
        // Each icon in both sizes.
        const QIcon icon = SwitchToolsIcon(QString::fromLatin1(rows[i].icon));
        const QList<QSize> sizes = icon.availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    }
    // The "c" of the cell's name is Latin.
    EXPECT_TRUE(QString::fromUtf8(rows[9].name).contains(QLatin1String(" c ")));
}

// The expected count comes from the table itself: a row takes part only if its meta is set. A
// build with 7 such rows must register 7 classes, and one with none must report that it registered
// nothing.
TEST(SwitchToolsRegistration, LoadedPackageRegistersWhatItHas) {
    testing_support::PackageUnderTest package(SWITCHTOOLS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    size_t expected = 0;
    for (const TSwitchToolsClass &row : SwitchToolsClasses())
        if (row.meta)
            ++expected;
    EXPECT_EQ(package.registered(), expected > 0);
    ASSERT_EQ(package.classes().size(), expected);
    for (const auto &cls : package.classes()) {
        const auto &rows = SwitchToolsClasses();
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const TSwitchToolsClass &r) { return TGUID::parse(r.id) == cls.id; });
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(cls.name, QString::fromUtf8(it->name));
        EXPECT_EQ(cls.palettePage, QString::fromUtf8(it->page));
        EXPECT_TRUE(cls.hasIcon);
    }
}

TEST_F(HostFixture, RegistrationTakesTheSixteenServicesInOrderAndOpensTheEventsGroup) {
    RecordingHost host;
    registered.clear();
    RegisterAllHxStandardClasses(&recordingProc, &host);
    // At least sixteen: later requests are allowed, and only the leading sixteen are compared.
    ASSERT_GE(host.asked.size(), std::size(kServices));
    for (size_t i = 0; i < std::size(kServices); ++i)
        EXPECT_EQ(host.asked[i], kServices[i]) << i;
    const auto opened = host.callsOf("OpenUserEventsGroup");
    // The fake host keeps call arguments as text, strings inside their quotes, so the empty second
    // argument reads as two quote characters.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].args.value(0), QStringLiteral("\"Zolvar_Debug\""));
    EXPECT_EQ(opened[0].args.value(1), QStringLiteral("\"\""));
    EXPECT_NE(JVPasspErrors2, nullptr);
    EXPECT_NE(JVAlarms, nullptr);
    // The host is a local of this test, so the package has to let go of it before the test ends.
    ReleaseSwitchToolsHost();
}

// Sixteen rounds, each with another service refused. When the last one, IJVPasspErrors2, is
// missing, the fifteen before it could already have been taken, and JVProjectInfo must be null all
// the same: a partial set is not kept.
TEST_F(HostFixture, AMissingServiceRefusesTheRegistration) {
    for (const TGUID &missing : kServices) {
        SCOPED_TRACE(missing.toString().toStdString());
        FakeHost host;
        host.refuse(missing);
        registered.clear();
        EXPECT_FALSE(RegisterAllHxStandardClasses(&recordingProc, &host));
        EXPECT_TRUE(registered.empty());
        EXPECT_TRUE(host.callsOf("OpenUserEventsGroup").empty());
        EXPECT_EQ(JVProjectInfo, nullptr);
        EXPECT_EQ(JVPasspErrors2, nullptr);
    }
}

// A null host leaves the checked service global null, yet the default voltage classes are still
// filled in. The fixture's host_ exists but is not passed, so no events group may be opened on it.
TEST_F(HostFixture, RegistrationWithoutHostTakesNothing) {
    registered.clear();
    RegisterAllHxStandardClasses(&recordingProc, nullptr);
    EXPECT_EQ(JVProjectInfo, nullptr);
    EXPECT_EQ(host_.callsOf("OpenUserEventsGroup").size(), 0u);
    EXPECT_EQ(arVoltageClass[0].Name, QStringLiteral("Неопределенный"));
    for (const Registered &r : registered) {
        EXPECT_TRUE(r.icon);
        // Compares two booleans: the standard page and the class TLLines must go together, so a
        // class with only one of the two fails.
        EXPECT_EQ(r.page == QStringLiteral("Стандартные"), r.className == QStringLiteral("TLLines"));
    }
}

// Follows a marker through a whole cycle: entry 18 is renamed, saved, released with the host and
// read back at the next registration.
TEST_F(HostFixture, TheEndOfUseForgetsTheHostAndTheNextProjectStartsAgain) {
    QDir().mkpath(folder() + "JVision");
    registerHost();
    arVoltageClass[18].Name = QStringLiteral("Сохранено");
    SaveFile();
    ReleaseSwitchToolsHost();
    EXPECT_EQ(JVProjectInfo, nullptr);
    EXPECT_EQ(JVAlarms, nullptr);
    EXPECT_EQ(ZolvarDebugGroup, -1);
    EXPECT_EQ(VoltageClassFolder(), QString());
    EXPECT_TRUE(arVoltageClass[0].Name.isEmpty());
    // Without a host nothing is saved any more.
    EXPECT_NO_THROW(SaveFile());

    RegisterAllHxStandardClasses(&recordingProc, &host_);
    // Entry 0 was seen empty after the release, so its default comes from this second
    // registration; entry 18 carries the text that SaveFile() wrote.
    EXPECT_EQ(arVoltageClass[0].Name, QStringLiteral("Неопределенный"));
    EXPECT_EQ(arVoltageClass[18].Name, QStringLiteral("Сохранено"));

    testing_support::PackageUnderTest package(SWITCHTOOLS_FILE);
    ASSERT_TRUE(package.loaded());
    EXPECT_NE(package.module().function<TDeinitMOBPLProc>("DEINITMOBPL"), nullptr);
    EXPECT_EQ(package.module().function<TInitMOBPLProc>("INITMOBPL"), nullptr);
}

TEST(SwitchToolsRegistration, TheHmiRegistrationRunWritesTheCatalogue) {
    testing_support::TempFolder root;
    const QString packages = QString::fromStdString(root.path()) + "JVision/";
    const QString catalogue = QString::fromStdString(root.path()) + "catalogue/";
    QDir().mkpath(packages);
    QDir().mkpath(catalogue);
    // A link under a fixed name: the catalogue's FileName can then be compared with
    // SwitchTools.so, whatever the built library's own path is.
    ASSERT_TRUE(QFile::link(QStringLiteral(SWITCHTOOLS_FILE), packages + "SwitchTools.so"));
    jv::setPackageFolder(packages);
    jv::setCatalogueFolder(catalogue);
    QString error;
    const bool ok = LoadMOClassList(&error);
    // The folders are process-wide settings, so they are reset before ok is asserted; a failed
    // assert returns from the test at once and would leave the temporary paths to later tests.
    jv::setPackageFolder({});
    jv::setCatalogueFolder({});
    ASSERT_TRUE(ok) << error.toStdString();
    pugi::xml_document doc;
    ASSERT_TRUE(jv::loadXmlFile(catalogue + "MOClassList.xml", doc));
    std::vector<pugi::xml_node> entries;
    for (pugi::xml_node c : doc.document_element().children("MOClass"))
        entries.push_back(c);
    // The rows with a class behind them, in table order; the catalogue must list them in that same
    // order, since the loop below compares by position.
    std::vector<const TSwitchToolsClass *> present;
    for (const TSwitchToolsClass &row : SwitchToolsClasses())
        if (row.meta)
            present.push_back(&row);
    // Without this, a build with no classes would pass on two empty lists.
    ASSERT_FALSE(present.empty());
    ASSERT_EQ(entries.size(), present.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const pugi::xml_node e = entries[i];
        SCOPED_TRACE(present[i]->meta->className());
        EXPECT_STREQ(e.attribute("ClassName").value(), present[i]->meta->className());
        EXPECT_EQ(TGUID::parse(e.child("ID").text().get()), TGUID::parse(present[i]->id));
        EXPECT_STREQ(e.child("Name").text().get(), present[i]->name);
        EXPECT_EQ(QString::fromUtf8(e.child("Comments").text().get()), SwitchToolsClassComment(*present[i]));
        EXPECT_STREQ(e.child("PalettePage").text().get(), present[i]->page);
        EXPECT_STREQ(e.child("FileName").text().get(), "SwitchTools.so");
        EXPECT_STRNE(e.child("Icon").text().get(), "");
    }
    // The list of loaded classes outlives this test, so it is emptied for the tests that follow.
    LoadedMOClasses().Clear();
}

namespace {
// AlarmsChanged() is given a plain function, which cannot capture the test's host, so the host is
// reached through this pointer. It has to be set before the first alarm call, as boundaryGetAlarm
// uses it unchecked.
FakeHost *boundaryHost = nullptr;
bool boundaryGetAlarm(const TPasspHead &head, TAlarm &state) {
    return boundaryHost->GetAlarm(head, state);
}
} // namespace

// A breaker made by the loaded package and driven only through its interfaces, as the HMI does:
// the package's own host services answer (short error marks, alarms).
TEST(SwitchToolsPackage, ABreakerOfTheLoadedPackageFollowsItsPassportAndAlarm) {
    testing_support::PackageUnderTest package(SWITCHTOOLS_FILE);
    ASSERT_TRUE(package.loaded());
    if (!package.find(QStringLiteral("TSwitch")))
        GTEST_SKIP() << "no breaker in this build";
    testing_support::TempProject project;
    FakeHost host;
    boundaryHost = &host;
    const QString folder = QString::fromStdString(project.folder());
    host.handle<void(QString &)>("GetProjectFolder", [folder](QString &out) { out = folder; });
    host.handle<void(uint8_t, QString &)>("GetShortErrorString",
                                          [](uint8_t code, QString &text) { text = QStringLiteral("E%1").arg(code); });
    // The handler below holds this by reference, so assigning a new value later changes what the
    // package is told the next time it asks.
    TAlarm alarm{1, 0};
    host.handle<bool(const TPasspHead &, TAlarm &)>("GetAlarm", [&alarm](const TPasspHead &, TAlarm &a) {
        a = alarm;
        return true;
    });
    ASSERT_TRUE(package.registerWithHost(&host));

    QWidget mimic;
    mimic.resize(200, 120);
    std::unique_ptr<TControl> breaker(package.create(QStringLiteral("TSwitch"), &mimic));
    ASSERT_NE(breaker, nullptr);
    breaker->move(20, 20);
    mimic.show();
    const TPasspHead head = swtest::Head(0, 1, 1, 3);
    ASSERT_TRUE(breaker->setProperty("UseLink", true));
    ASSERT_TRUE(breaker->setProperty("IOAlarmUse", true));
    JVMOI::Supports<IMOChangePassp>(breaker.get())->SetPassp(&head, pt_Discret);
    JVMOI::Supports<IMOProperties>(breaker.get())->AfterRestoreProperties(false);
    JVMOI::Supports<IMOAdjust>(breaker.get())->SetWorkMode();
    EXPECT_EQ(breaker->toolTip(), QStringLiteral("Параметр ещё не опрошен"));

    swtest::Records records;
    auto *passp = JVMOI::Supports<IMOPassp>(breaker.get());
    passp->AddAllPasspsToGroups(records.AddProc());
    // UseOutOrder was not set, so the main passport is the only one the breaker asks for.
    ASSERT_EQ(records.added.size(), 1u);
    records.Set(head, 0, true);
    passp->PasspsChanged(pgNormal, records.GetState(), records.GetErrorText());
    EXPECT_TRUE(breaker->toolTip().endsWith(QStringLiteral(" (1)"))) << breaker->toolTip().toStdString();

    // The alarm frame blinks in red over the breaker; acknowledged, it goes off.
    JVMOI::Supports<IMOAlarms>(breaker.get())->AlarmsChanged(&boundaryGetAlarm);
    // Samples one pixel near the left edge at half height, where the frame runs. One look is not
    // enough while it blinks, hence the repeated try below.
    auto frameShown = [&] {
        const QImage img = breaker->grab().toImage();
        return img.pixelColor(1, img.height() / 2) == QColor(255, 0, 0);
    };
    QTRY_VERIFY_WITH_TIMEOUT(frameShown(), 2000);
    alarm = {1, 1};
    JVMOI::Supports<IMOAlarms>(breaker.get())->AlarmsChanged(&boundaryGetAlarm);
    QTest::qWait(500);
    EXPECT_FALSE(frameShown());

    // A passport error: the host's text as the hint, its short mark asked for the code.
    records.Set(head, 77, false);
    passp->PasspsChanged(pgNormal, records.GetState(), records.GetErrorText());
    EXPECT_EQ(breaker->toolTip(), QStringLiteral("status 77"));
    // The short mark is needed for drawing, so a paint is forced before the host's calls are read.
    breaker->grab();
    const auto asked = host.callsOf("GetShortErrorString");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().args.value(0), QStringLiteral("77"));
    // The breaker's code lives in the loaded module, so the object is destroyed before the package
    // is closed down.
    breaker.reset();
    package.deinit();
}
