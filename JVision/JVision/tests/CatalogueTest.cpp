// The class catalogue and the object packages: the registration run against real packages (test,
// duplicate and broken ones), reading the catalogue, loading a package for use and its life.
#include "JVisionTestSupport.h"

#include "CommandLine.h"
#include "JVisionFakeHost.h"
#include "PackageTestKit.h"
#include "MOClasses.h"
#include "XmlFiles.h"

#include "Platform/SafeFile.h"

#include <QAction>
#include <QImage>
#include <QMetaProperty>
#include <gtest/gtest.h>

using jvtest::PackageFolder;

namespace {

const std::vector<std::string> kRegistrationSet = {"TestObjects",    "TestObjects2",     "TestExtension",
                                                   "BrokenNoExport", "BrokenAnswerFalse", "BrokenThrows",
                                                   "BrokenNotControl"};

std::string fileText(const QString &path) {
    return platform::readFile(QFile::encodeName(path).toStdString()).value_or(std::string());
}

QStringList classNames(pugi::xml_node root) {
    QStringList out;
    for (pugi::xml_node c : root.children("MOClass"))
        out.append(QString::fromUtf8(c.attribute("ClassName").value()));
    return out;
}

} // namespace

TEST(Catalogue, RegistrationRunWritesTheExpectedCatalogue) {
    PackageFolder folder(kRegistrationSet);
    // A file that is no library at all, and one that is not a package, go unnoticed.
    platform::replaceFile((folder.packageFolder() + "Junk.so").toStdString(), "not an ELF file");
    jvtest::LogLines log;
    QString error;
    ASSERT_TRUE(LoadMOClassList(&error)) << error.toStdString();

    const QString path = folder.catalogueFolder() + "MOClassList.xml";
    const std::string written = fileText(path);
    // Name order of the files: TestExtension, TestObjects, TestObjects2; the second TTestLamp and
    // the class under TTestAllTypes' ID are refused, TestObjects2's own class stays.
    EXPECT_EQ(written, fileText(QString::fromStdString(jvtest::fixture("MOClassList.xml"))));
    pugi::xml_document doc;
    ASSERT_TRUE(jv::loadXmlFile(path, doc));
    EXPECT_EQ(classNames(doc.document_element()),
              (QStringList{"TTestExtObject", "TTestAllTypes", "TTestLamp", "TTestScaled", "TTestOwnClass"}));
    EXPECT_TRUE(log.contains("Класс с таким именем зарегистрирован!"));
    EXPECT_TRUE(log.contains("Класс с таким ID зарегистрирован!"));
    EXPECT_TRUE(log.contains("Функция регистрации возвратила ошибку"));
    EXPECT_TRUE(log.contains("Не TControl"));

    // The loaded list: icons given by the package decode back to their pictures, the class without
    // one has the default icon.
    TMOClassList &list = LoadedMOClasses();
    ASSERT_EQ(list.Count(), 5);
    TMOClass *allTypes = list.FindByClassName("ttestalltypes");
    ASSERT_NE(allTypes, nullptr);
    EXPECT_EQ(allTypes->Name, QStringLiteral("Все типы"));
    EXPECT_EQ(allTypes->FileName, QStringLiteral("TestObjects.so"));
    EXPECT_EQ(allTypes->PalettePage, QStringLiteral("Проверка"));
    EXPECT_TRUE(allTypes->Enabled);
    EXPECT_EQ(allTypes->ClassRef, nullptr); // no package is loaded by reading the catalogue
    const QImage icon = allTypes->Icon.pixmap(24).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(12, 12), QColor(0, 128, 255));
    // Its insert action: caption, hint, index.
    ASSERT_NE(allTypes->InsertAction, nullptr);
    EXPECT_EQ(allTypes->InsertAction->text(), QStringLiteral("Все типы"));
    EXPECT_EQ(allTypes->InsertAction->toolTip(), QStringLiteral("Все типы"));
    EXPECT_EQ(allTypes->InsertAction->statusTip(),
              QStringLiteral(" Вставить объект 'Все типы' (Объект со свойствами всех типов)"));
    EXPECT_EQ(allTypes->InsertAction->data().toInt(), list.IndexOf(allTypes));
    TMOClass *inserted = nullptr;
    MOClassListHooks().insertObject = [&](TMOClass *c) { inserted = c; };
    allTypes->InsertAction->trigger();
    MOClassListHooks().insertObject = nullptr;
    EXPECT_EQ(inserted, allTypes);
    const QImage defaultIcon = MOClassIconDefault().pixmap(32).toImage();
    EXPECT_EQ(list.FindByClassName("TTestScaled")->Icon.pixmap(32).toImage(), defaultIcon);

    // A second run over the same packages writes the same catalogue.
    jv::setCommandLine(jv::CommandLine(QStringList{"-RegMO"}));
    ASSERT_TRUE(LoadMOClassList());
    jv::setCommandLine(jv::CommandLine(QStringList{}));
    EXPECT_EQ(fileText(path), written);
}

TEST(Catalogue, IntactCatalogueLoadsNoPackage) {
    PackageFolder folder({"TestObjects"});
    platform::replaceFile((folder.catalogueFolder() + "MOClassList.xml").toStdString(),
                          fileText(QString::fromStdString(jvtest::fixture("MOClassList.xml"))));
    const bool mappedBefore = jvtest::mappedInProcess("TestObjects.so");
    ASSERT_TRUE(LoadMOClassList());
    EXPECT_EQ(LoadedMOClasses().Count(), 5);
    EXPECT_EQ(jvtest::mappedInProcess("TestObjects.so"), mappedBefore);
    EXPECT_TRUE(MOBPLList().empty());
}

TEST(Catalogue, RebuiltWhenMissingEmptyOrForeign) {
    struct Case {
        const char *name;
        const char *text; // nullptr: no file
    } cases[] = {
        {"missing", nullptr},
        {"empty file", ""},
        {"root without children", "<MOClassList/>"},
        {"another root", "<Classes><MOClass ClassName=\"TX\"/></Classes>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PackageFolder folder({"TestObjects"});
        const QString path = folder.catalogueFolder() + "MOClassList.xml";
        if (c.text)
            platform::replaceFile(path.toStdString(), c.text);
        ASSERT_TRUE(LoadMOClassList());
        EXPECT_EQ(LoadedMOClasses().Count(), 3);
        pugi::xml_document doc;
        ASSERT_TRUE(jv::loadXmlFile(path, doc));
        EXPECT_STREQ(doc.document_element().name(), "MOClassList");
    }
}

TEST(Catalogue, ReadingRules) {
    PackageFolder folder({});
    const QString path = folder.catalogueFolder() + "MOClassList.xml";
    // Children of any name are read; missing values read as empty and false; a FileName that is
    // not a plain name is skipped; lower-case GUIDs read; an ID that is no GUID stops the reading.
    platform::replaceFile(path.toStdString(), R"(<MOClassList>
  <MOClass ClassName="TOne"><FileName>One.so</FileName><ID>{6f1a0c2e-3b44-4d5a-9e61-7a8b9c0d1e2f}</ID><Enabled>true</Enabled></MOClass>
  <Other ClassName="TTwo"><FileName>Two.so</FileName><ID>{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}</ID><Icon>ZZ</Icon></Other>
  <MOClass ClassName="TSneaky"><FileName>../x.so</FileName><ID>{C2D3E4F5-A6B7-4C8D-9E0F-1A2B3C4D5E6F}</ID></MOClass>
  <MOClass ClassName="TBad"><FileName>Bad.so</FileName><ID>not a guid</ID></MOClass>
  <MOClass ClassName="TLater"><FileName>Later.so</FileName><ID>{11111111-2222-4333-8444-555555555555}</ID></MOClass>
</MOClassList>)");
    jvtest::LogLines log;
    QString error;
    EXPECT_FALSE(LoadMOClassList(&error));
    EXPECT_FALSE(error.isEmpty());
    TMOClassList &list = LoadedMOClasses();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Item(0)->Enabled);
    EXPECT_EQ(list.Item(0)->ID, TGUID::parse("{6F1A0C2E-3B44-4D5A-9E61-7A8B9C0D1E2F}"));
    EXPECT_EQ(list.Item(1)->ClassName, QStringLiteral("TTwo"));
    EXPECT_FALSE(list.Item(1)->Enabled);
    EXPECT_EQ(list.Item(1)->Name, QString());
    EXPECT_EQ(list.Item(1)->Icon.pixmap(32).toImage(), MOClassIconDefault().pixmap(32).toImage());
    EXPECT_TRUE(log.contains("../x.so"));
}

TEST(Catalogue, UnwritableFolderGivesTheMessageAndAListInMemory) {
    PackageFolder folder({"TestObjects"});
    // The folder's path is taken by a plain file (tests may run as root, who writes anywhere).
    testing_support::TempFolder other;
    const QString blocked = QString::fromStdString(other.path()) + "blocked";
    platform::replaceFile(blocked.toStdString(), "a file, not a folder");
    jv::setCatalogueFolder(blocked);
    jvtest::LogLines log;
    ASSERT_TRUE(LoadMOClassList());
    EXPECT_TRUE(log.contains("Не удалось произвести запись в файл " + blocked.toStdString() + "/MOClassList.xml"));
    EXPECT_EQ(LoadedMOClasses().Count(), 3);
}

TEST(Catalogue, PackagesInUse) {
    PackageFolder folder({"TestObjects", "TestObjects2", "BrokenAnswerFalse"});
    testing_support::FakeHost host;
    SetMOPackageHost(&host);
    ASSERT_TRUE(LoadMOClassList());
    TMOClass *lamp = LoadedMOClasses().FindByClassName("TTestLamp");
    TMOClass *scaled = LoadedMOClasses().FindByClassName("TTestScaled");
    ASSERT_TRUE(lamp && scaled);

    // The first request loads and registers the package with the host and brings it up once.
    ASSERT_TRUE(lamp->LoadPackage());
    ASSERT_NE(lamp->ClassRef, nullptr);
    EXPECT_STREQ(lamp->ClassRef->className(), "TTestLamp");
    ASSERT_TRUE(scaled->LoadPackage());
    ASSERT_EQ(MOBPLList().size(), 1u);
    EXPECT_EQ(MOBPLList()[0]->RefCount, 2);
    auto initCount = MOBPLList()[0]->Module.function<int (*)()>("TESTOBJECTS_INITCOUNT");
    auto deinitCount = MOBPLList()[0]->Module.function<int (*)()>("TESTOBJECTS_DEINITCOUNT");
    ASSERT_TRUE(initCount && deinitCount);
    EXPECT_EQ(initCount(), 1);
    lamp->ReleasePackage();
    scaled->ReleasePackage();
    scaled->ReleasePackage(); // already at 0: stays 0
    EXPECT_EQ(MOBPLList()[0]->RefCount, 0);

    // Project close: DEINITMOBPL, the list emptied, the package still mapped; the next project
    // registers and brings it up again.
    EXPECT_TRUE(DeinitAllMOBPLs());
    EXPECT_TRUE(MOBPLList().empty());
    EXPECT_EQ(deinitCount(), 1);
    EXPECT_TRUE(jvtest::mappedInProcess("TestObjects.so"));
    ASSERT_TRUE(lamp->LoadPackage());
    EXPECT_EQ(initCount(), 2);
    EXPECT_TRUE(DeinitAllMOBPLs());

    // A package whose use-pass registration fails raises once with an empty text, then answers
    // false at once.
    auto failing = std::make_unique<TMOClass>();
    failing->ClassName = "TBrokenObject";
    failing->FileName = "BrokenAnswerFalse.so";
    failing->ID = TGUID::parse("{11111111-2222-4333-8444-555555555555}");
    TMOClass *f = LoadedMOClasses().Add(std::move(failing));
    EXPECT_THROW(f->LoadPackage(), EPackageError);
    EXPECT_FALSE(f->LoadPackage());

    // A file name that is not plain never reaches the loader; a missing file answers false.
    EXPECT_FALSE(LoadMOBPL("../TestObjects.so"));
    EXPECT_FALSE(LoadMOBPL("Missing.so"));
    DeinitAllMOBPLs();
    SetMOPackageHost(nullptr);
}

TEST(Catalogue, ClassUnderAnotherIdIsNotBroughtIntoUse) {
    PackageFolder folder({"TestObjects"});
    testing_support::FakeHost host;
    SetMOPackageHost(&host);
    // The catalogue lists TTestLamp under another ID than the package registers.
    platform::replaceFile((folder.catalogueFolder() + "MOClassList.xml").toStdString(), R"(<MOClassList>
  <MOClass ClassName="TTestLamp"><FileName>TestObjects.so</FileName><ID>{99999999-8888-4777-8666-555555555555}</ID><Enabled>True</Enabled></MOClass>
  <MOClass ClassName="TTestScaled"><FileName>TestObjects.so</FileName><ID>{C2D3E4F5-A6B7-4C8D-9E0F-1A2B3C4D5E6F}</ID><Enabled>True</Enabled></MOClass>
</MOClassList>)");
    ASSERT_TRUE(LoadMOClassList());
    TMOClass *lamp = LoadedMOClasses().FindByClassName("TTestLamp");
    TMOClass *scaled = LoadedMOClasses().FindByClassName("TTestScaled");
    ASSERT_TRUE(lamp->LoadPackage());
    EXPECT_EQ(lamp->ClassRef, nullptr);
    ASSERT_TRUE(scaled->LoadPackage());
    EXPECT_NE(scaled->ClassRef, nullptr);
    DeinitAllMOBPLs();
    SetMOPackageHost(nullptr);
}

TEST(Catalogue, UntrustedPackageFilesAreRefused) {
    PackageFolder folder({});
    const QString copy = folder.packageFolder() + "TestObjects.so";
    QFile::copy(QString::fromStdString(jvtest::testPackage("TestObjects")), copy);
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteGroup | QFile::WriteOther);
    QString why;
    EXPECT_FALSE(jv::packageFileTrusted(folder.packageFolder(), "TestObjects.so", &why));
    EXPECT_TRUE(why.contains("доступен для записи")) << why.toStdString();
    jvtest::LogLines log;
    ASSERT_TRUE(LoadMOClassList());
    EXPECT_EQ(LoadedMOClasses().Count(), 0);
    EXPECT_TRUE(log.contains("доступен для записи"));

    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(jv::packageFileTrusted(folder.packageFolder(), "TestObjects.so"));
    QFile::setPermissions(folder.packageFolder(), QFile::permissions(folder.packageFolder()) | QFile::WriteOther);
    EXPECT_FALSE(jv::packageFileTrusted(folder.packageFolder(), "TestObjects.so"));
}

TEST(Catalogue, SharedPropertyTypesHaveOneMetaTypeInEveryPackage) {
    testing_support::PackageUnderTest one(jvtest::testPackage("TestObjects"));
    testing_support::PackageUnderTest two(jvtest::testPackage("TestObjects2"));
    ASSERT_TRUE(one.loaded() && two.loaded());
    auto typeOf = [](const testing_support::PackageUnderTest &p, const char *cls, const char *prop) {
        const auto *c = p.find(QString::fromLatin1(cls));
        EXPECT_NE(c, nullptr) << cls;
        if (!c)
            return -1;
        return c->meta->property(c->meta->indexOfProperty(prop)).metaType().id();
    };
    const int color = QMetaType::fromType<TColor>().id();
    const int font = QMetaType::fromType<TFont>().id();
    EXPECT_EQ(typeOf(one, "TTestAllTypes", "Color"), color);
    EXPECT_EQ(typeOf(two, "TTestOwnClass", "Color"), color);
    EXPECT_EQ(typeOf(one, "TTestAllTypes", "Font"), font);
    EXPECT_EQ(typeOf(two, "TTestOwnClass", "Font"), font);
}
