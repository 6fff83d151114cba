// Registration of the nine classes: without a host, with a host lacking one of its services, and
// the registration run of the HMI over a program folder holding the package.
#include "HxTestSupport.h"

#include "JVPaths.h"
#include "MOClasses.h"
#include "TempProject.h"
#include "XmlFiles.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <gtest/gtest.h>

using testing_support::FakeHost;

namespace {

struct Expected {
    const char *className;
    const char *id;
    const char *name;
    const char *comments;
};

// The order matters: both the registration list and the catalogue are compared with this table by
// index, so a new class belongs at the position where the package registers it.
const Expected kClasses[] = {
    {"THxParamValue", "{A11EED57-5D05-48E0-A4C6-3364C067E107}", "Значение параметра",
     "Значение аналогового или дискретного паспорта"},
    {"THxText", "{A787F9AB-A0FC-4BC6-AEEF-006814E4BAE2}", "Текст", "Надпись на мнемосхеме"},
    {"THxPicture", "{8D450B1A-9692-4DC7-8D17-DEF444729994}", "Рисунок", "Рисунок из папки JVision/Images проекта"},
    {"THxAnimation", "{156FABB3-8574-492C-B9BA-2C1F03DF6FE8}", "Анимация",
     "Анимированный рисунок, управляемый дискретным паспортом"},
    {"THxBar", "{4180F92C-06E8-4A1F-9B1D-9172066F79D2}", "Столбик", "Столбиковый индикатор аналогового паспорта"},
    {"THxHistogram", "{E97953B7-A2E1-4116-A18C-A2ABBF6F0536}", "Гистограмма",
     "Столбцы нескольких аналоговых паспортов"},
    {"THxButton", "{F2E6889A-1407-42C3-AFAC-B5A02B5E5766}", "Кнопка", "Переход на мнемосхему или команда"},
    {"THxRegulator", "{48F58331-0A59-4E2D-9078-F23C97787C69}", "Регулятор", "Задание аналогового значения ползунком"},
    {"THxNavigator", "{19898FCF-810E-43A8-A60A-B6E3399D8105}", "Навигатор", "Переходы по мнемосхемам проекта"},
};

// The host's nine services in the order the package asks for them.
const TGUID kServices[] = {IJVPasspErrors2::IID, IJVParamPicker::IID,  IJVProjectInfo::IID,
                           IJVModeInfo::IID,     IJVTransparency::IID, IJVWritePas::IID,
                           IJVMnemoDialog::IID,  IJVOpenDialog::IID,   IJVColorDialog::IID};

// A host that refuses one interface and records what it was asked for.
class PartialHost : public FakeHost {
  public:
    explicit PartialHost(TGUID refused) : refused_(refused) {}
    int32_t QueryInterface(const TGUID &iid, void **obj) override {
        // Noted before the refusal is decided, so the refused interface is itself the last entry
        // when the package stops there.
        asked.push_back(iid);
        if (iid == refused_) {
            if (obj)
                *obj = nullptr;
            return JVMOI::E_NOINTERFACE;
        }
        return FakeHost::QueryInterface(iid, obj);
    }
    std::vector<TGUID> asked;

  private:
    TGUID refused_;
};

// Shared by both callbacks below, which are plain functions with no state of their own. Each run
// has to set it back to 0 first.
int calls = 0;
bool countingProc(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    ++calls;
    return true;
}
// Zero-based number of the call that refusingProc turns down; -1 turns down none.
int refuseAt = -1;
bool refusingProc(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    // Compares the count before raising it. With refuseAt = 4, calls 0 to 3 are accepted, the
    // fifth is refused, and the counter ends at 5.
    return calls++ != refuseAt;
}

// Looks up the package's exported entry point by name, so tests can pass their own callback and
// host instead of going through registerWithHost.
TRegisterAllMnemoClassesProc registerAll() {
    return hxtest::Package().module().function<TRegisterAllMnemoClassesProc>("REGISTERALLMNEMOCLASSES");
}

} // namespace

// Checks what the package reports about its classes, then creates an object of each one to prove
// that the class pointer, constructor and interfaces work together.
TEST(HxRegistration, WithoutHostGivesTheNineClasses) {
    auto &p = hxtest::Package();
    ASSERT_TRUE(p.loaded()) << p.error();
    ASSERT_TRUE(p.registered());
    // A fatal check, because the loop indexes both lists with the same counter.
    ASSERT_EQ(p.classes().size(), std::size(kClasses));
    for (size_t i = 0; i < std::size(kClasses); ++i) {
        const auto &c = p.classes()[i];
        SCOPED_TRACE(kClasses[i].className);
        EXPECT_STREQ(c.meta->className(), kClasses[i].className);
        // Compared as parsed identifiers here; the catalogue test below compares the text form.
        EXPECT_EQ(c.id, TGUID::parse(kClasses[i].id));
        EXPECT_EQ(c.name, QString::fromUtf8(kClasses[i].name));
        EXPECT_EQ(c.comments, QString::fromUtf8(kClasses[i].comments));
        EXPECT_EQ(c.palettePage, QStringLiteral("Стандартные"));
        EXPECT_TRUE(c.hasIcon);
        EXPECT_TRUE(c.meta->inherits(&TControl::staticMetaObject));
        // Every class is made through its constructor with an owner and answers its interfaces.
        QWidget owner;
        // Declared after its owner so that it is destroyed first. A child deleted first detaches
        // itself from the parent; in the opposite order the owner would delete it and the
        // unique_ptr would delete it again.
        std::unique_ptr<TControl> object(p.create(QString::fromLatin1(kClasses[i].className), &owner));
        ASSERT_NE(object, nullptr);
        EXPECT_NE(JVMOI::Supports<IMOProperties>(object.get()), nullptr);
        EXPECT_NE(JVMOI::Supports<IMOResize>(object.get()), nullptr);
    }
    // The published list is the stored list, with captions.
    QWidget owner;
    std::unique_ptr<TControl> value(p.create("THxParamValue", &owner));
    TMOPropList stored, published;
    JVMOI::Supports<IMOProperties>(value.get())->GetStoredMOPropList(stored);
    JVMOI::Supports<IMOProperties>(value.get())->GetPublishedMOPropList(published);
    // Equal counts, with the first and last entries checked below, tie the published list to the
    // stored one without spelling out all ten properties.
    ASSERT_EQ(stored.Count(), 10);
    ASSERT_EQ(published.Count(), 10);
    EXPECT_EQ(published.GetItem(0)->Name, QStringLiteral("Passp"));
    EXPECT_EQ(published.GetItem(0)->Text, QStringLiteral("Паспорт"));
    EXPECT_EQ(published.GetItem(9)->Text, QStringLiteral("Альтернативные границы"));
    // The object interfaces as the table of classes gives them.
    std::unique_ptr<TControl> histogram(p.create("THxHistogram", &owner));
    // The two classes are opposites here: the histogram can be adjusted but has no single passport
    // to change, while the value has a changeable passport and no adjust interface.
    EXPECT_NE(JVMOI::Supports<IMOXMLSaveRestore>(histogram.get()), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOAdjust>(histogram.get()), nullptr);
    EXPECT_EQ(JVMOI::Supports<IMOChangePassp>(histogram.get()), nullptr);
    EXPECT_EQ(JVMOI::Supports<IMOAdjust>(value.get()), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOChangePassp>(value.get()), nullptr);
}

// Covers the ways registration can fail: a missing service, a refused class and a null callback. A
// full host between them shows that the same entry point succeeds when nothing is withheld.
TEST(HxRegistration, AHostLackingOneServiceRegistersNothing) {
    auto proc = registerAll();
    ASSERT_NE(proc, nullptr);
    for (size_t i = 0; i < std::size(kServices); ++i) {
        SCOPED_TRACE(i);
        // A new host for each round starts with an empty list of requests.
        PartialHost host(kServices[i]);
        calls = 0;
        EXPECT_FALSE(proc(countingProc, &host));
        // No class may be announced before all services are in hand, so even a refusal of the last
        // one leaves the count at 0.
        EXPECT_EQ(calls, 0);
        // Asked in order, and nothing after the missing one.
        ASSERT_EQ(host.asked.size(), i + 1);
        for (size_t j = 0; j <= i; ++j)
            EXPECT_EQ(host.asked[j], kServices[j]);
    }
    // A full host: the nine classes.
    FakeHost host;
    calls = 0;
    EXPECT_TRUE(proc(countingProc, &host));
    EXPECT_EQ(calls, 9);
    // A refused class ends the registration there.
    for (int at : {0, 4, 8}) {
        calls = 0;
        refuseAt = at;
        EXPECT_FALSE(proc(refusingProc, nullptr));
        EXPECT_EQ(calls, at + 1);
    }
    EXPECT_FALSE(proc(nullptr, nullptr));
    // Leave the package with a live host for the tests that follow.
    static FakeHost idle;
    EXPECT_TRUE(hxtest::Package().registerWithHost(&idle));
}

// Runs the HMI's own class loading over a temporary folder and reads back the XML it writes, so
// names, identifiers and texts are checked after the whole trip from package to file.
TEST(HxRegistration, TheHmiRegistrationRunWritesTheCatalogue) {
    testing_support::TempFolder root;
    const QString packages = QString::fromStdString(root.path()) + "JVision/";
    const QString catalogue = QString::fromStdString(root.path()) + "catalogue/";
    QDir().mkpath(packages);
    QDir().mkpath(catalogue);
    // The link's name has to be HxStandard.so, since the catalogue's FileName is compared with it
    // below. A link puts the built package into the folder without copying it.
    ASSERT_TRUE(QFile::link(QString::fromStdString(hxtest::PackageFile()), packages + "HxStandard.so"));
    jv::setPackageFolder(packages);
    jv::setCatalogueFolder(catalogue);
    QString error;
    const bool ok = LoadMOClassList(&error);
    // The folders are reset before the result is asserted: a failed ASSERT leaves the test at
    // once, and later tests would then still point at the temporary folder.
    jv::setPackageFolder({});
    jv::setCatalogueFolder({});
    ASSERT_TRUE(ok) << error.toStdString();
    pugi::xml_document doc;
    ASSERT_TRUE(jv::loadXmlFile(catalogue + "MOClassList.xml", doc));
    // Gathered in document order so that entries can be matched with kClasses by index.
    std::vector<pugi::xml_node> entries;
    for (pugi::xml_node c : doc.document_element().children("MOClass"))
        entries.push_back(c);
    ASSERT_EQ(entries.size(), std::size(kClasses));
    for (size_t i = 0; i < entries.size(); ++i) {
        const pugi::xml_node e = entries[i];
        SCOPED_TRACE(kClasses[i].className);
        EXPECT_STREQ(e.attribute("ClassName").value(), kClasses[i].className);
        // Compared as text, so braces and upper-case digits have to match the table exactly.
        EXPECT_STREQ(e.child("ID").text().get(), kClasses[i].id);
        EXPECT_STREQ(e.child("Name").text().get(), kClasses[i].name);
        EXPECT_STREQ(e.child("Comments").text().get(), kClasses[i].comments);
        EXPECT_STREQ(e.child("PalettePage").text().get(), "Стандартные");
        EXPECT_STREQ(e.child("FileName").text().get(), "HxStandard.so");
        // Only the presence of icon data is checked, not its content.
        EXPECT_STRNE(e.child("Icon").text().get(), "");
    }
    // Empties the list the run filled, so its entries do not carry over into tests that follow in
    // the same process.
    LoadedMOClasses().Clear();
}
