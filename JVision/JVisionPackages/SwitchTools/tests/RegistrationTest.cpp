// Registration of the package: the table of classes, the loaded package's export, the host
// services taken in order (and refused as a whole when one is missing), the events group.
#include "SwitchToolsTestSupport.h"

#include "PackageTestKit.h"

#include <QDir>
#include <QIcon>

using swtest::HostFixture;
using testing_support::FakeHost;

namespace {

struct Expected {
    const char *id;
    const char *name;
    const char *icon;
    const char *page;
    const char *comment;
};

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
    IJVMnemoDialog::IID,  IJVColorDialog::IID,    IJVFontDialog::IID,      IJVParamPicker::IID,
    IJVProjectInfo::IID,  IJVPasspWrite::IID,     IJVOpenDialog::IID,      IJVEvents2::IID,
    IJVZuzudaz::IID,      IJVMnemoLoadErrors::IID, IJVTransparency::IID,   IJVMnemoObjectInformation::IID,
    IJVExtensionsSettings::IID, IJVApplication::IID, IJVAlarms::IID,        IJVPasspErrors2::IID,
};

class RecordingHost : public FakeHost {
  public:
    int32_t QueryInterface(const TGUID &iid, void **obj) override {
        asked.push_back(iid);
        return FakeHost::QueryInterface(iid, obj);
    }
    std::vector<TGUID> asked;
};

struct Registered {
    TGUID id;
    QString className, name, comments, page;
    bool icon;
};
std::vector<Registered> registered;
bool recordingProc(TGUID id, const QMetaObject *meta, const QString &name, const QString &comments,
                   const QIcon *icon, const QString &page) {
    registered.push_back({id, QString::fromLatin1(meta->className()), name, comments, page, icon && !icon->isNull()});
    return true;
}

} // namespace

TEST(SwitchToolsRegistration, TableHoldsTheTenRowsInOrder) {
    const auto &rows = SwitchToolsClasses();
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
    ASSERT_GE(host.asked.size(), std::size(kServices));
    for (size_t i = 0; i < std::size(kServices); ++i)
        EXPECT_EQ(host.asked[i], kServices[i]) << i;
    const auto opened = host.callsOf("OpenUserEventsGroup");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].args.value(0), QStringLiteral("\"Zolvar_Debug\""));
    EXPECT_EQ(opened[0].args.value(1), QStringLiteral("\"\""));
    EXPECT_NE(JVPasspErrors2, nullptr);
    EXPECT_NE(JVAlarms, nullptr);
    ReleaseSwitchToolsHost();
}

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

TEST_F(HostFixture, RegistrationWithoutHostTakesNothing) {
    registered.clear();
    RegisterAllHxStandardClasses(&recordingProc, nullptr);
    EXPECT_EQ(JVProjectInfo, nullptr);
    EXPECT_EQ(host_.callsOf("OpenUserEventsGroup").size(), 0u);
    EXPECT_EQ(arVoltageClass[0].Name, QStringLiteral("Неопределенный"));
    for (const Registered &r : registered) {
        EXPECT_TRUE(r.icon);
        EXPECT_EQ(r.page == QStringLiteral("Стандартные"), r.className == QStringLiteral("TLLines"));
    }
}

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
    EXPECT_EQ(arVoltageClass[0].Name, QStringLiteral("Неопределенный"));
    EXPECT_EQ(arVoltageClass[18].Name, QStringLiteral("Сохранено"));

    testing_support::PackageUnderTest package(SWITCHTOOLS_FILE);
    ASSERT_TRUE(package.loaded());
    EXPECT_NE(package.module().function<TDeinitMOBPLProc>("DEINITMOBPL"), nullptr);
    EXPECT_EQ(package.module().function<TInitMOBPLProc>("INITMOBPL"), nullptr);
}
