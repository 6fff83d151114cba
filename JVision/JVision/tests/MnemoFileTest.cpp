// Mimic files: a hand-written mimic with every element and property kind read and written back
// unchanged, the load errors, objects that do not load kept in the file, old and foreign forms.
#include "JVisionTestSupport.h"

#include "Globals.h"
#include "JVControlUnit.h"
#include "JVisionFakeHost.h"
#include "Mnemo.h"
#include "XmlFiles.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <regex>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// The default ID for write(), equal to the root ID in the inline mimic texts. load() starts from a
// zero GUID, so a mimic carrying this ID afterwards can only have taken it from the file.
const TGUID kMnemoId = TGUID::parse("{3F2504E0-4F89-41D3-9A0C-0305E82C3301}");

// A save stamps a new edit time, so two saves of one mimic differ there. Both sides of a
// comparison go through this, which turns the element into the same empty one and leaves the other
// bytes to be compared exactly. [^<]* keeps the match inside a single element.
std::string withoutEditTime(std::string text) {
    static const std::regex re("<LastEditTime>[^<]*</LastEditTime>");
    return std::regex_replace(text, re, "<LastEditTime/>");
}

// Gives a test the catalogue of the test packages and a mimic folder inside a temporary project.
// project_ is declared before catalogue_, so the folder outlives the catalogue even if TearDown
// did not run.
class MnemoFile : public ::testing::Test {
  protected:
    void SetUp() override {
        catalogue_ = std::make_unique<jvtest::TestCatalogue>();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against an
        // empty catalogue.
        ASSERT_TRUE(catalogue_->loaded);
        mnemos_ = QString::fromStdString(project_.folder()) + "JVision/Mnemos/";
        QDir().mkpath(mnemos_);
    }
    // The mimics are locals of the test body and are gone by now, so no object outlives the
    // packages that the catalogue's destructor releases.
    void TearDown() override { catalogue_.reset(); }
    // Writes the bytes as given, without converting them: a text declared in another encoding must
    // already be in it. Calls with the same id replace the same file.
    QString write(const std::string &text, const TGUID &id = kMnemoId) {
        const QString path = MnemoFileName(mnemos_, id);
        platform::replaceFile(QFile::encodeName(path).toStdString(), text);
        return path;
    }
    // A file that cannot be read gives an empty string, so a comparison with real content fails
    // instead of the test crashing.
    std::string read(const QString &path) {
        return platform::readFile(QFile::encodeName(path).toStdString()).value_or("");
    }
    // Reports a failed load with its collected errors but still returns the mimic, since
    // googletest's ASSERT macros cannot be used in a function that returns a value. A true result
    // does not mean LoadErrors is empty: single objects may fail in a load that succeeds.
    std::unique_ptr<TMnemo> load(const QString &path) {
        auto m = std::make_unique<TMnemo>(TGUID{});
        m->FileName = path;
        EXPECT_TRUE(m->LoadFromXML()) << m->LoadErrors.join("\n").toStdString();
        return m;
    }
    // A mimic text with the given Controls content.
    static std::string mnemoWith(const std::string &controls, const std::string &groups = {}) {
        // The head is complete but has no edit time and no ParamList, so both have to be optional
        // for the tests built on this text.
        return "<Mnemo ID=\"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}\"><Name>M</Name><BkColor>1</BkColor>"
               "<Engineering>False</Engineering><Width>100</Width><Height>100</Height><Controls>" +
               controls + "</Controls><Groups>" + groups + "</Groups></Mnemo>";
    }

    testing_support::TempProject project_;
    std::unique_ptr<jvtest::TestCatalogue> catalogue_;
    QString mnemos_;
};

} // namespace

TEST_F(MnemoFile, EveryKindReadAndWrittenBackUnchanged) {
    // Works on a copy in the temporary project, because the save below would otherwise overwrite
    // the fixture itself.
    const std::string original = read(QString::fromStdString(jvtest::fixture("Mnemo.xml")));
    const QString path = write(original);
    auto m = load(path);
    EXPECT_TRUE(m->LoadErrors.isEmpty());
    EXPECT_EQ(m->ID, kMnemoId);
    EXPECT_EQ(m->Name, QStringLiteral("Проверочная мнемосхема"));
    // The top bit is set, so the colour is compared as a signed 32-bit number, -2147483633.
    EXPECT_EQ(m->BkColor.Value, int32_t(0x8000000F));
    EXPECT_EQ(m->Width, 1024);
    EXPECT_TRUE(m->NeverUnload);
    EXPECT_TRUE(m->AutoLoad);
    // The edit time counts days with the time as a fraction, so .5 is noon. The check after the
    // save relies on the clock being past this value.
    EXPECT_DOUBLE_EQ(m->LastEditTime, 46021.5);
    // Fatal on purpose of the indexing below: Objects[3] is read without a further check.
    ASSERT_EQ(m->Objects.size(), 4u);
    ASSERT_EQ(m->Groups.Count(), 2);

    // The values arrived in the objects through their types.
    TControl *all = m->Objects[0]->Control;
    EXPECT_EQ(all->property("Int16").value<qint16>(), -32768);
    // Above 2147483647, so this value would not survive being read as a signed 32-bit number.
    EXPECT_EQ(all->property("UInt").toUInt(), 4000000000u);
    EXPECT_EQ(all->property("Alignment").toInt(), 2);
    EXPECT_EQ(all->property("Options").toInt(), 5);
    const TFont font = all->property("Font").value<TFont>();
    EXPECT_EQ(font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(font.Size, 12);
    EXPECT_EQ(font.Charset, 204);
    EXPECT_EQ(font.Style, TFontStyles(fsBold | fsUnderline));
    // The length is passed because the first byte is zero; without it the literal would be taken
    // as an empty string.
    EXPECT_EQ(all->property("Data").toByteArray(), QByteArray("\x00\xff\x7f\xa5", 4));
    EXPECT_EQ(all->property("Items").toStringList(), (QStringList{"первый", "второй"}));
    auto *passp2 = all->property("Passp2").value<TPasspHeadObject *>();
    EXPECT_EQ(passp2->Extra, 5);
    EXPECT_EQ(all->property("RestoreCount").toInt(), 1);
    EXPECT_EQ(all->objectName(), QStringLiteral("TestAllTypes0"));
    // The number is the index in Objects, not a count per class: there is another lamp at index 1,
    // yet this one is 3.
    EXPECT_EQ(m->Objects[3]->Control->objectName(), QStringLiteral("TestLamp3"));
    // Placed by the rounding rule; the lamp got its base size, height first.
    EXPECT_EQ(all->pos(), QPoint(10, 20));
    EXPECT_EQ(m->Objects[1]->Control->property("BaseHeight").toInt(), 24);
    // The hidden group's member is off the mimic in set-up mode.
    EXPECT_FALSE(m->IsOnMimic(m->Objects[3]->Control));
    EXPECT_TRUE(m->IsOnMimic(m->Objects[2]->Control));

    ASSERT_TRUE(m->SaveToXML());
    EXPECT_EQ(withoutEditTime(read(path)), withoutEditTime(original));
    EXPECT_GT(m->LastEditTime, 46021.5);
    // The backup is the replaced file byte for byte, with its old edit time, so it is compared
    // without withoutEditTime().
    EXPECT_EQ(read(jv::backupPathOf(path)), original);
    // Read and written again unchanged: byte for byte but the edit time.
    const std::string once = read(path);
    auto again = load(path);
    ASSERT_TRUE(again->SaveToXML());
    EXPECT_EQ(withoutEditTime(read(path)), withoutEditTime(once));
}

// Five controls go in and one loads. The others fail at different steps: no ClassID, a class not
// in the catalogue, a package that does not load, and a bad value after the object was created.
TEST_F(MnemoFile, LoadErrorsAndObjectsThatDidNotLoadStayInTheFile) {
    const std::string lamp = "<Control ClassID=\"{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}\"><ID>{A0000001-0000-4000-"
                             "8000-000000000002}</ID><Left>1</Left><Top>2</Top><Width>3</Width><Height>4</Height>"
                             "<Name>Лампа</Name><Properties/></Control>";
    const std::string noClassId = "<Control><ID>{A0000001-0000-4000-8000-000000000005}</ID><Name>Без класса</Name>"
                                  "</Control>";
    // Extra, with its attribute and text, is there to show that an unloaded control is kept whole
    // and not rebuilt from known fields.
    const std::string unknown = "<Control ClassID=\"{01234567-89AB-4CDE-8F01-23456789ABCD}\"><Name>Чужой</Name>"
                                "<Extra a=\"1\">кept</Extra></Control>";
    const std::string missingPackage = "<Control ClassID=\"{12345678-9ABC-4DEF-8012-3456789ABCDE}\"><Name>Без пакета"
                                       "</Name></Control>";
    const std::string badLeft = "<Control ClassID=\"{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}\"><ID>{A0000001-0000-"
                                "4000-8000-000000000006}</ID><Left>x</Left><Top>0</Top><Width>1</Width><Height>1"
                                "</Height><Name>Плохая</Name></Control>";
    // A catalogue class whose package file is not there.
    auto ghost = std::make_unique<TMOClass>();
    // With this entry the class is found and the failure comes one step later, at the package,
    // which gives a different message from the unknown class.
    ghost->ID = TGUID::parse("{12345678-9ABC-4DEF-8012-3456789ABCDE}");
    ghost->ClassName = "TGhost";
    ghost->FileName = "Ghost.so";
    LoadedMOClasses().Add(std::move(ghost));

    // Lists the lamp (…0002) and the control without a ClassID (…0005), so one of its two
    // references has no loaded object.
    const std::string group = "<Group ID=\"{B0000001-0000-4000-8000-000000000009}\"><Name>Г</Name><HideInDesign>"
                              "False</HideInDesign><Control ID=\"{A0000001-0000-4000-8000-000000000002}\"/><Control "
                              "ID=\"{A0000001-0000-4000-8000-000000000005}\"/></Group>";
    const QString path = write(mnemoWith(noClassId + lamp + unknown + missingPackage + badLeft, group));
    auto m = std::make_unique<TMnemo>(TGUID{});
    m->FileName = path;
    // Failed objects do not fail the load: it returns true and leaves one message for each of
    // them, in file order.
    ASSERT_TRUE(m->LoadFromXML());
    ASSERT_EQ(m->Objects.size(), 1u);
    const QStringList expected = {
        "Не удалось создать объект 'Без класса' (Не найден ClassID объекта)",
        "Не удалось создать объект 'Чужой' (Не найден класс с идентификатором {01234567-89AB-4CDE-8F01-23456789ABCD})",
        "Не удалось создать объект 'Без пакета' (Не удалось загрузить Ghost.so)",
        "Не удалось создать объект 'Плохая' ('x' is not a valid floating point value)"};
    ASSERT_EQ(m->LoadErrors.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->LoadErrors[i], expected[i]);
    // The reason in brackets is left out of this comparison; the first three messages are compared
    // whole.
    EXPECT_TRUE(m->LoadErrors[3].startsWith("Не удалось создать объект 'Плохая' ("));
    // The package of the object that failed after its creation was released again.
    EXPECT_EQ(MOBPLList()[0]->RefCount, 1);
    // The group keeps only its loaded member.
    ASSERT_EQ(m->Groups.Count(), 1);
    EXPECT_EQ(m->Groups.Item(0)->Members.size(), 1);

    // Every Control that did not load is written back as read, after the loaded objects, at every
    // save.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(m->SaveToXML());
        pugi::xml_document doc;
        ASSERT_TRUE(jv::loadXmlFile(path, doc));
        std::vector<std::string> names;
        for (pugi::xml_node c : doc.document_element().child("Controls").children("Control"))
            names.push_back(c.child("Name").text().get());
        // The lamp was second in the file and comes first now; the four unloaded controls follow
        // in their original order.
        EXPECT_EQ(names, (std::vector<std::string>{"Лампа", "Без класса", "Чужой", "Без пакета", "Плохая"}));
        // In pugixml a missing node or attribute yields an empty string, so if any link of this
        // chain were lost the comparison would fail without a crash.
        EXPECT_STREQ(doc.document_element().child("Controls").find_child_by_attribute("Control", "ClassID",
                                                                                          "{01234567-89AB-4CDE-8F01-"
                                                                                          "23456789ABCD}")
                         .child("Extra")
                         .attribute("a")
                         .value(),
                     "1");
    }
}

TEST_F(MnemoFile, OldAndForeignForms) {
    // A windows-1251 declared file with "," decimals, lower-case GUIDs, an old Param entry, a
    // date-text edit time and objects without names.
    const std::string lamp = [](int i, const char *left) {
        // Builds a lamp with lower-case GUIDs and no Name. The width 2,5e1 combines a comma with
        // an exponent and must read as 25.
        return std::string("<Control ClassID=\"{0b7d5e3a-1c2f-4a6b-8d9e-0f1a2b3c4d5e}\"><ID>{a0000001-0000-4000-8000-00000000000") +
               std::to_string(i) + "}</ID><Left>" + left + "</Left><Top>1,5</Top><Width>2,5e1</Width><Height>20</Height></Control>";
    }(1, "10,5");
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                       "<Mnemo ID=\"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}\"><Name>Старая схема</Name>"
                       "<BkColor>12632256</BkColor><Engineering>true</Engineering><Width>800</Width>"
                       "<Height>600</Height><LastEditTime>28.12.2026 10:30:15</LastEditTime>"
                       "<ParamList><Param ID=\"$01$DE$002A\"/><JLPar>$02$01$03$0004</JLPar><Other/></ParamList>"
                       "<Controls>" +
                       lamp +
                       "<Control ClassID=\"{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}\"><ID>{A0000001-0000-4000-8000-"
                       "000000000002}</ID><Left>3</Left><Top>0</Top><Width>1</Width><Height>1</Height><Name></Name>"
                       "</Control><Control ClassID=\"{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}\"><ID>{A0000001-0000-4000-"
                       "8000-000000000003}</ID><Left>2.5</Left><Top>0</Top><Width>1</Width><Height>1</Height>"
                       "</Control></Controls></Mnemo>";
    // The literal is UTF-8 in the source, so it is converted to make the bytes agree with the
    // declared encoding.
    const QString path = write(platform::toCp1251(text));
    // The file is named without braces: the ID comes from the root.
    auto m = load(path);
    EXPECT_EQ(m->ID, kMnemoId);
    EXPECT_EQ(m->Name, QStringLiteral("Старая схема"));
    EXPECT_TRUE(m->Engineering);
    // 10:30:15 is 37815 seconds, and 37815 / 86400 = 0.4376736. The tolerance of 1e-6 day is under
    // 0.1 second, so losing the seconds would fail.
    EXPECT_NEAR(m->LastEditTime, 46384.4376736, 1e-6);
    // Param and JLPar both count as parameters; the unknown Other element is passed over.
    ASSERT_EQ(m->ParamList.Count(), 2);
    const TParamAddr *old = m->ParamList.GetItem(0);
    // The old form $01$DE$002A has three hexadecimal fields and no group: station 1, type DE =
    // 222, passport 2A = 42, and the group becomes 0.
    EXPECT_EQ(old->StationID, 1);
    EXPECT_EQ(old->PasspType, 222);
    EXPECT_EQ(old->GroupID, 0);
    EXPECT_EQ(old->PasspID, 42);
    ASSERT_EQ(m->Objects.size(), 3u);
    // "," decimals and exponents read; a base Left ending in .5 is moved by 0.00001 (Top is not);
    // placement rounds ties to even.
    EXPECT_DOUBLE_EQ(m->Objects[0]->BaseLeft, 10.50001);
    EXPECT_DOUBLE_EQ(m->Objects[0]->BaseTop, 1.5);
    EXPECT_DOUBLE_EQ(m->Objects[0]->BaseWidth, 25);
    // Left 10.50001 rounds to 11, where a plain 10.5 would go to the even 10. Top 1.5 is an
    // unshifted tie and goes to the even 2.
    EXPECT_EQ(m->Objects[0]->Control->pos(), QPoint(11, 2));
    EXPECT_DOUBLE_EQ(m->Objects[2]->BaseLeft, 2.50001);
    // Unnamed objects are numbered per class within the load.
    EXPECT_EQ(m->Objects[0]->Name, QStringLiteral("Лампа 1"));
    // This object has an empty Name element while its neighbours have none; both forms count as
    // unnamed.
    EXPECT_EQ(m->Objects[1]->Name, QStringLiteral("Лампа 2"));
    EXPECT_EQ(m->Objects[2]->Name, QStringLiteral("Лампа 3"));

    // Written back in the HMI's own form: UTF-8 declaration, "." decimals.
    ASSERT_TRUE(m->SaveToXML());
    const std::string saved = read(path);
    // rfind with position 0 can match only at the start, so nothing may stand before the
    // declaration.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    // The shifted value is what gets saved. It no longer ends in .5, so the next load does not
    // shift it again.
    EXPECT_NE(saved.find("<Left>10.50001</Left>"), std::string::npos);
    EXPECT_NE(saved.find("<Name>Старая схема</Name>"), std::string::npos);
}

TEST_F(MnemoFile, HeadFailuresAndMissingFile) {
    auto m = std::make_unique<TMnemo>(TGUID{});
    // The name ends in 99 where kMnemoId ends in 01, and no test writes such a file.
    m->FileName = mnemos_ + "3F2504E0-4F89-41D3-9A0C-0305E82C3399.xml";
    EXPECT_FALSE(m->LoadFromXML());
    ASSERT_EQ(m->LoadErrors.size(), 1);
    EXPECT_EQ(m->LoadErrors[0], "Не найден файл \"" + m->FileName + "\"");

    struct Case {
        const char *name;
        std::string text;
    } cases[] = {
        {"no Name", "<Mnemo ID=\"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}\"><BkColor>1</BkColor><Engineering>False"
                    "</Engineering><Width>1</Width><Height>1</Height></Mnemo>"},
        {"bad ParamList", "<Mnemo ID=\"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}\"><Name>M</Name><BkColor>1</BkColor>"
                          "<Engineering>False</Engineering><Width>1</Width><Height>1</Height><ParamList><JLPar>"
                          "$0G$01$00$0001</JLPar></ParamList></Mnemo>"},
        {"not XML", "<Mnemo><Name>"},
    };
    // The cases share one path, each write replacing the last, and a new TMnemo is used each time
    // so that errors do not add up. In the second case G is not a hexadecimal digit.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.text);
        TMnemo h(TGUID{});
        h.FileName = path;
        EXPECT_FALSE(h.LoadFromXML());
        // Counted before LoadHeadFromXML() runs on the same object, so the one error belongs to
        // the full load.
        EXPECT_EQ(h.LoadErrors.size(), 1);
        EXPECT_FALSE(h.LoadHeadFromXML());
    }
}

// The control comes in with a ControlXML element that has an empty Mode and no content; after a
// save the name must not occur anywhere in the file.
TEST_F(MnemoFile, EmptyControlXmlIsNotWritten) {
    const std::string scaled = "<Control ClassID=\"{C2D3E4F5-A6B7-4C8D-9E0F-1A2B3C4D5E6F}\"><ID>{A0000001-0000-"
                               "4000-8000-000000000001}</ID><Left>0</Left><Top>0</Top><Width>40</Width><Height>40"
                               "</Height><Name>S</Name><ControlXML Mode=\"\"/></Control>";
    const QString path = write(mnemoWith(scaled));
    auto m = load(path);
    ASSERT_TRUE(m->SaveToXML());
    EXPECT_EQ(read(path).find("ControlXML"), std::string::npos);
}

TEST_F(MnemoFile, FailedSaveLeavesTheOldFileWhole) {
    const std::string original = read(QString::fromStdString(jvtest::fixture("Mnemo.xml")));
    const QString path = write(original);
    auto m = load(path);
    // Set by hand so that the check after the save can tell a flag left alone from one that was
    // cleared.
    m->Modified = true;
    // The new file cannot be made (a folder stands where its temporary file goes, which stops
    // root too): the save fails and leaves everything as it was.
    QDir().mkpath(path + ".new~");
    // Starts capturing after the load, so the message found below was logged by the save.
    jvtest::LogLines log;
    EXPECT_FALSE(m->SaveToXML());
    QDir(path + ".new~").removeRecursively();
    EXPECT_TRUE(m->Modified);
    EXPECT_EQ(read(path), original);
    EXPECT_TRUE(log.contains("Не удалось сохранить изменения"));
}

TEST_F(MnemoFile, ObjectsReportLoadErrorsThroughTheHost) {
    // The program's host (its mimic-load error interface) is the packages' host here.
    T_JVControl host(std::string(VERAN_BIN_DIR) + "/testmods/none/AlarmClient.so");
    // Replaces the fake host that the catalogue set. This host is a local and dies before
    // TearDown, which is why the mimic and the packages are released at the end of the body.
    SetMOPackageHost(&host);
    const std::string all = "<Control ClassID=\"{6F1A0C2E-3B44-4D5A-9E61-7A8B9C0D1E2F}\"><ID>{A0000001-0000-4000-"
                            "8000-000000000001}</ID><Left>0</Left><Top>0</Top><Width>1</Width><Height>1</Height><Name>"
                            "Все</Name><Properties><Text>сообщить об ошибке</Text></Properties></Control>";
    const QString path = write(mnemoWith(all));
    auto m = load(path);
    // An error reported by the object itself is added to LoadErrors without failing the load, and
    // the object stays in the mimic.
    EXPECT_EQ(m->LoadErrors, QStringList{"Объект: текст не задан"});
    // Outside a load the host refuses.
    EXPECT_FALSE(host.IsMnemoLoading(m->Objects[0]->Control));
    EXPECT_FALSE(host.AddMnemoLoadError(m->Objects[0]->Control, "поздно"));
    // Starts as zero, so the match below shows that the host filled it in, with the object's own
    // ID and not its ClassID.
    TGUID id{};
    host.GetMnemoObjectGUID(m->Objects[0]->Control, id);
    EXPECT_EQ(id, TGUID::parse("{A0000001-0000-4000-8000-000000000001}"));
    // The mimic goes first, then the packages its object came from, both while the host still
    // exists. The catalogue's destructor calls DeinitAllMOBPLs() again, so a repeated call must be
    // harmless.
    m.reset();
    DeinitAllMOBPLs();
}
