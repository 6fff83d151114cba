// Registration of the package: the classes in order, the fourteen host services taken in order and
// refused as a whole when one is missing, a refusing callback, and the loaded package's two exports.
#include "PelkoTestSupport.h"

#include "Diagram.h"
#include "PackageTestKit.h"

#include <QIcon>

using testing_support::FakeHost;

namespace {

// One expected registration. The texts are held as narrow literals: className is compared through
// fromLatin1, while name and comment go through fromUtf8 because they hold Cyrillic.
struct Expected {
    const char *id;
    const char *className;
    const char *name;
    const char *comment;
};

// Row order matters: row i is compared with the i-th call of the callback, so a class added to the
// package needs its row at the same position.
const Expected kClasses[] = {
    {"{6D10E711-AD7F-4D17-A197-8C5A595C7C11}", "TDiagram", "Диаграмма", "Круговая или столбиковая диаграмма"},
    {"{6D10E711-AD7F-1234-9876-8C5A595C7C11}", "TKeldaChart", "Параметрический график",
     "Ползучий график двух параметров с контролем зоны допусков"},
    {"{6D10E711-AD7F-1234-5678-8C5A595C7C11}", "TKeldaRadar", "Диаграмма-радар", "Диаграмма-радар"},
};
constexpr int kClassCount = static_cast<int>(std::size(kClasses));

// The fourteen services in the order the package asks for them.
const TGUID kServices[] = {
    IJVMnemoDialog::IID,    IJVColorDialog::IID,    IJVFontDialog::IID,    IJVParamPicker::IID,
    IJVProjectInfo::IID,    IJVPasspWrite::IID,     IJVOpenDialog::IID,    IJVEvents::IID,
    IJVZuzudaz::IID,        IJVMnemoLoadErrors::IID, IJVTransparency::IID, IJVMnemoObjectInformation::IID,
    IJVTPR_access::IID,     IJVPasspErrors::IID,
};

// Gathers the package's global service pointers in the order of kServices, so index i means the
// same service in both. The array is static and refilled on each call: a pointer returned earlier
// shows the newer values, and a caller that wants a snapshot must copy the elements.
void *const *references() {
    static void *refs[14];
    refs[0] = JVMnemoDialog;
    refs[1] = JVColorDialog;
    refs[2] = JVFontDialog;
    refs[3] = JVParamPicker;
    refs[4] = JVProjectInfo;
    refs[5] = JVPasspWrite;
    refs[6] = JVOpenDialog;
    refs[7] = JVEvents;
    refs[8] = JVZuzudaz;
    refs[9] = JVMnemoLoadErrors;
    refs[10] = JVTransparency;
    refs[11] = JVMnemoObjectInformation;
    refs[12] = JVTPR_access;
    refs[13] = JVPasspErrors;
    return refs;
}

// Notes each requested id before FakeHost answers, so a refused request is counted too. That is
// what lets a test see where the package stopped asking.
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
    QString className, name, comment, page;
    bool icon;
};
std::vector<Registered> registered;
// With -1 no call is refused, since call indexes start at 0.
int refuseAt = -1; // the call (0-based) that answers false

// The callback has no context argument, so it works through the globals above. The index is taken
// before the push, which makes it the 0-based number of this call, and a refused call still leaves
// its entry in the list.
bool recordingProc(TGUID id, const QMetaObject *meta, const QString &name, const QString &comment, const QIcon *icon,
                   const QString &page) {
    const int index = static_cast<int>(registered.size());
    registered.push_back({id, QString::fromLatin1(meta->className()), name, comment, page, icon && !icon->isNull()});
    return index != refuseAt;
}

class Registration : public ::testing::Test {
  protected:
    void SetUp() override {
        // The service references are globals that outlive a test, so they are released here to
        // keep a test that expects nulls independent of what ran before it.
        ReleasePelkoHost();
        registered.clear();
        refuseAt = -1;
    }
    void TearDown() override { ReleasePelkoHost(); }
};

} // namespace

TEST_F(Registration, ClassesInOrderWithTheirIdsNamesIconAndPage) {
    ASSERT_TRUE(PelkoRegisterAllClasses(&recordingProc, nullptr));
    // Fatal on a mismatch, because the loop below indexes registered up to kClassCount.
    ASSERT_EQ(static_cast<int>(registered.size()), kClassCount);
    for (int i = 0; i < kClassCount; ++i) {
        SCOPED_TRACE(kClasses[i].className);
        EXPECT_EQ(registered[i].id, TGUID::parse(kClasses[i].id));
        EXPECT_EQ(registered[i].className, QString::fromLatin1(kClasses[i].className));
        EXPECT_EQ(registered[i].name, QString::fromUtf8(kClasses[i].name));
        EXPECT_EQ(registered[i].comment, QString::fromUtf8(kClasses[i].comment));
        EXPECT_EQ(registered[i].page, QStringLiteral("Дополнительные"));
        EXPECT_TRUE(registered[i].icon);
    }
    // No host: the references stay as they were (null in a fresh package).
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(references()[i], nullptr) << i;
}

// Each case checks the result, the requests made, the classes registered and the references left
// behind. Lacking index 1 gives two requests, reference 0 set, references 1 to 13 null and no
// class registered.
TEST_F(Registration, ServicesTakenInOrderAndAHostLackingTheLastRegistersNothing) {
    struct Case {
        const char *what;
        int refused; // index of the service the host lacks, -1 none
    };
    const Case cases[] = {{"all fourteen", -1}, {"no IJVPasspErrors", 13}, {"no IJVColorDialog", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once per test, not once per case, so the state is cleared here as well;
        // pointers left by the "all fourteen" case could otherwise hide a missing null.
        ReleasePelkoHost();
        registered.clear();
        RecordingHost host;
        if (c.refused >= 0)
            host.refuse(kServices[c.refused]);
        const bool ok = PelkoRegisterAllClasses(&recordingProc, &host);
        EXPECT_EQ(ok, c.refused < 0);
        // The request that fails is counted, hence the + 1. Lacking index 13 gives 14 requests,
        // the same as full success, so that case is told apart by the result, the class count and
        // the last reference.
        const int asked = c.refused < 0 ? 14 : c.refused + 1;
        ASSERT_EQ(static_cast<int>(host.asked.size()), asked);
        for (int i = 0; i < asked; ++i)
            EXPECT_EQ(host.asked[i], kServices[i]) << i;
        EXPECT_EQ(registered.size(), c.refused < 0 ? static_cast<size_t>(kClassCount) : 0u);
        // The services before the missing one are kept, the missing one and those after it are null.
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(references()[i] != nullptr, c.refused < 0 || i < c.refused) << i;
    }
}

TEST_F(Registration, ASecondHostReplacesEveryReference) {
    FakeHost first, second;
    ASSERT_TRUE(PelkoRegisterAllClasses(&recordingProc, &first));
    // Copied element by element, because the second registration changes what references() returns
    // through the same static array.
    std::vector<void *> before(references(), references() + 14);
    ASSERT_TRUE(PelkoRegisterAllClasses(&recordingProc, &second));
    for (int i = 0; i < 14; ++i) {
        EXPECT_NE(references()[i], nullptr) << i;
        EXPECT_NE(references()[i], before[static_cast<size_t>(i)]) << i;
    }
    // The loop only proves that the pointers changed; this ties one of them to the second host.
    EXPECT_EQ(JVTPR_access, second.GetInterface<IJVTPR_access>());
}

// Refusing call 0, 1 or 2 must leave 1, 2 or 3 entries: the refused class is recorded and nothing
// follows it. A refusal of the last class also makes the whole registration fail.
TEST_F(Registration, ARefusedClassStopsTheRegistration) {
    for (int refused = 0; refused < kClassCount; ++refused) {
        SCOPED_TRACE(refused);
        registered.clear();
        refuseAt = refused;
        EXPECT_FALSE(PelkoRegisterAllClasses(&recordingProc, nullptr));
        EXPECT_EQ(static_cast<int>(registered.size()), refused + 1);
    }
}

TEST_F(Registration, TheLoadedPackageExportsOneEntryUnderBothNames) {
    testing_support::PackageUnderTest package(PELKO_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(static_cast<int>(package.classes().size()), kClassCount);
    auto upper = package.module().function<TRegisterAllMnemoClassesProc>("REGISTERALLMNEMOCLASSES");
    auto plain = package.module().function<TRegisterAllMnemoClassesProc>("RegisterAllClasses");
    // Checked before the comparison, as two failed lookups would both be null and compare equal.
    ASSERT_NE(upper, nullptr);
    ASSERT_EQ(upper, plain);
    EXPECT_EQ(package.module().function<void (*)()>("INITMOBPL"), nullptr);
    EXPECT_EQ(package.module().function<void (*)()>("DEINITMOBPL"), nullptr);
    // The loaded package keeps the host's services for the rest of the process, as in the HMI.
    static FakeHost host;
    EXPECT_TRUE(package.registerWithHost(&host));
    TControl *object = package.create(QStringLiteral("TDiagram"), nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(JVMOI::Supports<IMOXMLSaveRestore>(object), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOPassp>(object), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOAdjust>(object), nullptr);
    delete object;
}
