// The archive configuration files read from fixtures and written back.
#include "Platform/InstallSettings.h"
#include "CommonUnits/JLgCfgTypes.h"
#include "TempProject.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"

#include <QDate>
#include <tuple>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The list file holds the GUID with braces, while the settings file is named without them. Hence
// substr(1, 36) throughout: it skips the opening brace and takes the 36 characters before the
// closing one.
const char *kGuid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// A station over its own temporary project. Station id 0 keeps its files directly in JLogger/,
// where the two helpers write them. The project is declared first, so it is created before the
// station and destroyed after it.
struct Fixture {
    testing_support::TempProject project{"Проект"};
    TJStation station;
    Fixture() {
        station.Init(project.folder(), 0, "Станция");
        station.ProjectName = "Проект";
    }
    // Written without the third argument of writeText, which gives windows-1251 bytes, so the text
    // matches the encoding its declaration names.
    void list(const std::string &entries) {
        project.writeText("JLogger/DBList.xml",
                          "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<DBList>" + entries + "</DBList>");
    }
    // Written as UTF-8 (the third argument) and without a declaration, which is also what XML
    // assumes when none is given.
    void settings(const std::string &body) {
        project.writeText(std::string("JLogger/") + std::string(kGuid).substr(1, 36) + ".xml", "<DB>" + body + "</DB>",
                          true);
    }
};

TEST(ArchiveConfig, MissingElementsKeepDefaults) {
    Fixture f;
    f.list(std::string("<DB><GUID>") + kGuid + "</GUID><Name>Основная</Name></DB>");
    f.settings("<Type>0</Type>");
    ASSERT_TRUE(f.station.Load()) << f.station.LastError;
    ASSERT_EQ(f.station.DBs.size(), 1u);
    const TJDB &db = *f.station.DBs[0];
    EXPECT_TRUE(db.Loaded);
    EXPECT_EQ(db.Name, "Основная");
    // Built from the ProjectName that the fixture sets, not read from a file.
    EXPECT_EQ(db.Comments, "База данных проекта \"Проект\"");
    EXPECT_EQ(db.Version, 10);
    EXPECT_TRUE(db.Compressed);
    EXPECT_TRUE(db.LimitStorage);
    EXPECT_EQ(db.StorageDays, 100);
    EXPECT_FALSE(db.NoBreakpoints);
    EXPECT_EQ(db.BufferLimitMB, 1024); // the buffer file bound of each copy, MiB
    EXPECT_FALSE(db.AutoCreate);
    EXPECT_TRUE(db.Cfg.WrOnPeriod);
    EXPECT_EQ(db.Cfg.PeriodMsec, 1000);
    EXPECT_TRUE(db.Cfg.WrOnlyChanges);
    EXPECT_DOUBLE_EQ(db.Cfg.PeriodSensitivity, 1.0);
    EXPECT_EQ(db.Cfg.MaxPeriodSecs, 600);
    EXPECT_FALSE(db.Cfg.WrOnChanges);
    EXPECT_TRUE(db.IBMainCfg.ServerIsStation);
    // The defaults are the installation file's administrator login.
    EXPECT_EQ(db.IBMainCfg.UserName, install::adminUser());
    EXPECT_EQ(db.IBMainCfg.Password, install::adminPassword());
    // The comparison above would also hold for two empty texts, so the password is checked to be
    // present as well.
    EXPECT_FALSE(db.IBMainCfg.Password.empty());
    // The default names are full paths under the project folder, and the reserve copy gets a
    // different one, so the two copies do not share a file.
    EXPECT_EQ(db.IBMainCfg.FileName, f.project.folder() + "Base/jdb.fdb");
    EXPECT_EQ(db.IBReservCfg.FileName, f.project.folder() + "Base/jdb_r.fdb");
}

// Compressed is true by default, so a false result can only come from the element's text. Both
// letter cases of the word and the digit 0 give false; -1 and an unknown word such as yes give
// true.
TEST(ArchiveConfig, BooleanForms) {
    struct Case {
        const char *text;
        bool expected;
    } cases[] = {{"false", false}, {"FALSE", false}, {"0", false}, {"-1", true},
                 {"1", true},      {"yes", true},    {"", true}, /* empty keeps the default */ {"True", true}};
    for (const Case &c : cases) {
        // A new project for each case, so that DBs[0] is the database of this case and no file is
        // left over from the one before.
        Fixture f;
        f.list(std::string("<DB><GUID>") + kGuid + "</GUID></DB>");
        f.settings(std::string("<Type>0</Type><Compressed>") + c.text + "</Compressed>");
        ASSERT_TRUE(f.station.Load());
        EXPECT_EQ(f.station.DBs[0]->Compressed, c.expected) << "'" << c.text << "'";
    }
}

TEST(ArchiveConfig, ReaderFollowsWriterConditions) {
    Fixture f;
    // Derived: list entry without connection groups read; reserve ignored while Reserving is false.
    f.list(std::string("<DB><GUID>") + kGuid +
           "</GUID><Name>Вторичная</Name><Type>3</Type><IBMainCfg><FileName>x.fdb</FileName></IBMainCfg></DB>"
           "<DB><GUID>{11111111-2222-3333-4444-555555555555}</GUID><Type>0</Type><Reserving>False</Reserving>"
           "<IBMainCfg><ServerIsStation>False</ServerIsStation><ServerName>srv</ServerName><FileName>a.fdb"
           "</FileName><Password>" +
           ScrambleCfgPassword("секрет") +
           "</Password></IBMainCfg><IBReservCfg><FileName>r.fdb</FileName></IBReservCfg></DB>");
    // Child elements count as groups and parameters whatever their names: Grp, Item and X are all
    // read below. Group G carries a period of 77 with OwnCfg off, and H inside it a period of 3
    // with OwnCfg on, so the two show when a group's own settings take effect.
    f.settings("<Type>3</Type><ConnectionStr>src</ConnectionStr><Version>7</Version><Cfg><DerCfg><Per>5</Per>"
               "<UseDelay>False</UseDelay><DelayMins>9</DelayMins></DerCfg><WrOnPeriod>False</WrOnPeriod></Cfg>"
               "<Groups><Grp><Name>G</Name><OwnCfg>False</OwnCfg><Cfg><DerCfg><Per>77</Per></DerCfg></Cfg>"
               "<Groups><Item><Name>H</Name><OwnCfg>True</OwnCfg><Cfg><DerCfg><Per>3</Per></DerCfg></Cfg>"
               "<Params><X><ParID>4</ParID><PsId>9</PsId></X></Params></Item></Groups></Grp></Groups>");
    // The result is not asserted, because the second database has no settings file and its load
    // fails. The entries must still be there to be checked.
    f.station.Load();
    ASSERT_EQ(f.station.DBs.size(), 2u);
    const TJDB &d = *f.station.DBs[0];
    // The entry's x.fdb is dropped and the default path stays, since a database of kind 3 does not
    // take its connection from the list.
    EXPECT_EQ(d.IBMainCfg.FileName, f.project.folder() + "Base/jdb.fdb");
    EXPECT_EQ(d.ConnectionStr, "src");
    EXPECT_EQ(d.Version, 10); // not read for kind 3
    // This 5 was read from the file, whereas the 5 for DelayMins below is the default that stays
    // in place of the 9 in the file.
    EXPECT_EQ(d.Cfg.Per, 5);
    EXPECT_EQ(d.Cfg.DelayMins, 5); // its switch is off
    ASSERT_EQ(d.Groups.size(), 1u);
    const TDBGroup &g = *d.Groups[0];
    EXPECT_EQ(g.EffectiveCfg().Per, 5); // the database's: its own Cfg is ignored
    ASSERT_EQ(g.Groups.size(), 1u);
    // H uses its own settings although its parent G falls back to those of the database: the
    // choice is made group by group.
    EXPECT_EQ(g.Groups[0]->EffectiveCfg().Per, 3);
    ASSERT_EQ(g.Groups[0]->Params.size(), 1u);
    EXPECT_EQ(g.Groups[0]->Params[0]->Key.PsId, 9);
    const TJDB &o = *f.station.DBs[1];
    EXPECT_FALSE(o.IBMainCfg.ServerIsStation);
    EXPECT_EQ(o.IBMainCfg.ServerName, "srv");
    // The list holds the scrambled form, and reading gives the plain text back, Cyrillic letters
    // included.
    EXPECT_EQ(o.IBMainCfg.Password, "секрет");
    // The r.fdb of the entry is ignored because Reserving is False, so the default reserve path
    // remains.
    EXPECT_EQ(o.IBReservCfg.FileName, f.project.folder() + "Base/jdb_r.fdb");
    EXPECT_FALSE(o.Loaded); // its settings file is missing
}

// A value that is not a number leaves the field's default, as with StorageDays below: abc gives
// 100. The two Sensitivity elements have the same name but lie in different sections, and each
// must reach its own field.
TEST(ArchiveConfig, ScheduleItemsAndBadValues) {
    Fixture f;
    f.list(std::string("<DB><GUID>") + kGuid + "</GUID></DB>");
    f.settings("<Type>0</Type><StorageDays>abc</StorageDays><Cfg><WrOnPeriod>True</WrOnPeriod><WrOnPeriodCfg>"
               "<PeriodMsec>250</PeriodMsec><Sensitivity>0.5</Sensitivity></WrOnPeriodCfg><WrOnSchedule>1"
               "</WrOnSchedule><WrOnScheduleCfg><Type>1</Type><Items><A><Day>3</Day><Time>12:30:00</Time></A>"
               "<Item/></Items></WrOnScheduleCfg><WrOnChanges>True</WrOnChanges><WrOnChangesCfg><Sensitivity>2.5"
               "</Sensitivity><IgnrSmTm>True</IgnrSmTm></WrOnChangesCfg></Cfg>");
    ASSERT_TRUE(f.station.Load());
    const TJDB &d = *f.station.DBs[0];
    EXPECT_EQ(d.StorageDays, 100);
    EXPECT_EQ(d.Cfg.PeriodMsec, 250);
    EXPECT_DOUBLE_EQ(d.Cfg.PeriodSensitivity, 0.5);
    // Both children count as items, the one named A as well as the empty Item, which gets the
    // default day 1.
    ASSERT_EQ(d.Cfg.Schedule.Items.size(), 2u);
    EXPECT_EQ(d.Cfg.Schedule.Items[0].Day, 3);
    // Times of day are kept as fractions of a day: 12:30 is 12.5 hours of 24, about 0.5208.
    EXPECT_NEAR(d.Cfg.Schedule.Items[0].Time, 12.5 / 24, 1e-9);
    EXPECT_EQ(d.Cfg.Schedule.Items[1].Day, 1);
    EXPECT_TRUE(d.Cfg.WrOnChanges);
    EXPECT_DOUBLE_EQ(d.Cfg.ChangesSensitivity, 2.5);
    EXPECT_TRUE(d.Cfg.IgnrSmTm);
}

// Parameter elements: numbers with blanks and signs, values outside the field's type, text after
// the digits, an undeclared windows-1251 file, and the first of two elements of one name.
TEST(ArchiveConfig, ParameterElements) {
    // Values outside the field's type become 0 and do not wrap around. PsId 70000 would wrap to
    // 4464 in 16 bits, and StId -1 to 255 in 8 bits, but both are expected as 0. Blanks around a
    // number and a single leading plus are accepted, while text after the digits or a double sign
    // gives 0.
    struct Case {
        std::string par;
        int32_t parId;
        uint8_t stId;
        uint16_t psId;
        std::string name;
        // Makes the file windows-1251 while it still has no declaration, so the reader has to
        // recognise the encoding from the bytes themselves.
        bool cp1251 = false;
    } cases[] = {
        {"<ParID> 12 </ParID><StId>\n3\t</StId><PsId>+40</PsId><Name>Давление</Name>", 12, 3, 40, "Давление"},
        {"<ParID>-7</ParID><StId>256</StId><PsId>65535</PsId>", -7, 0, 65535, ""},
        {"<ParID>12abc</ParID><StId>-1</StId><PsId>70000</PsId>", 0, 0, 0, ""},
        {"<ParID>+-5</ParID><StId>+</StId><PsId></PsId>", 0, 0, 0, ""},
        {"<ParID>99999999999</ParID><Name>Первое</Name><Name>Второе</Name><StId>2</StId><StId>4</StId>", 0, 2, 0,
         "Первое"},
        {"<ParID>1</ParID><Name>Температура воды в подающем трубопроводе</Name>", 1, 0, 0,
         "Температура воды в подающем трубопроводе", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.par);
        Fixture f;
        f.list(std::string("<DB><GUID>") + kGuid + "</GUID></DB>");
        const std::string body = "<DB><Type>0</Type><Params><Par>" + c.par + "</Par></Params></DB>";
        // Written here and not through settings(), because that helper writes UTF-8 in every case.
        f.project.writeText(std::string("JLogger/") + std::string(kGuid).substr(1, 36) + ".xml",
                            body, !c.cp1251);
        ASSERT_TRUE(f.station.Load());
        ASSERT_EQ(f.station.DBs[0]->Params.size(), 1u);
        const TDBParam &p = *f.station.DBs[0]->Params[0];
        EXPECT_EQ(p.ParID, c.parId);
        EXPECT_EQ(p.Key.StId, c.stId);
        EXPECT_EQ(p.Key.PsId, c.psId);
        EXPECT_EQ(p.Name, c.name);
    }
}

// The databases of a station are read together: the messages of those that fail come in list
// order, the others load, and the passport links go as the list orders them (the last ordinary
// database's parameter keeps the link, a derived one takes none).
TEST(ArchiveConfig, DatabasesReadTogetherReportAndLinkInListOrder) {
    Fixture f;
    std::vector<std::string> messages;
    // The handler is set for the whole process and holds a reference to the local vector, so it
    // must be removed before the test ends.
    SetConfigMessageHandler([&](const std::string &text, const std::string &, int) {
        messages.push_back(text);
        return 0;
    });
    // The passport tree is global, so one left by earlier code is released before the pointer is
    // replaced.
    FreePassportTree();
    PasspTree = new TPasspGroup();
    auto group = std::make_unique<TPasspGroup>();
    group->Parent = PasspTree;
    auto passport = std::make_unique<TJLgPassport>();
    passport->Type = 1;
    passport->PsId = 7;
    passport->Parent = group.get();
    // Moving a unique_ptr hands over ownership without moving the object, so this pointer stays
    // good while the tree lives.
    TJLgPassport *linked = passport.get();
    group->Passports.push_back(std::move(passport));
    PasspTree->Groups.push_back(std::move(group));
    // Comes after the group and its passport are in place, because the index is taken from the
    // tree's content.
    PasspTree->BuildIndex();
    // Database i: GUID ...0i; 2 has no settings file, 4 does not parse, 5 is derived.
    auto guid = [](int i) { return "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F" + std::to_string(i) + "}"; };
    std::string list;
    for (int i = 1; i <= 7; ++i) {
        list += "<DB><GUID>" + guid(i) + "</GUID><Name>БД " + std::to_string(i) + "</Name></DB>";
        const std::string par = "<Params><Par><ParID>" + std::to_string(i) +
                                "</ParID><Type>1</Type><PsId>7</PsId><Name>Параметр " + std::to_string(i) +
                                "</Name></Par></Params>";
        // For database 4 the Params and DB elements are left open, which makes the text a parse
        // error and not merely a file with missing values.
        const std::string body = i == 4 ? "<DB><Type>0</Type><Params>" : "<DB><Type>" + std::string(i == 5 ? "3" : "0") + "</Type>" + par + "</DB>";
        if (i != 2)
            f.project.writeText("JLogger/" + guid(i).substr(1, 36) + ".xml", body, true);
    }
    f.list(list);
    // Two failures out of seven make the whole load false, yet all seven entries stay in the list
    // and five of them are loaded.
    EXPECT_FALSE(f.station.Load());
    ASSERT_EQ(messages.size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The rest of the message, such as the file's path, is left open.
    EXPECT_EQ(messages[0].rfind("Ошибка при чтении настроек БД 'БД 2' (станция 'Станция'):\nНе найден файл", 0), 0u)
        << messages[0];
    EXPECT_EQ(messages[1].rfind("Ошибка при чтении настроек БД 'БД 4' (станция 'Станция'):\nОшибка разбора XML", 0), 0u)
        << messages[1];
    ASSERT_EQ(f.station.DBs.size(), 7u);
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        const TJDB &db = *f.station.DBs[size_t(i - 1)];
        const bool fails = i == 2 || i == 4;
        EXPECT_EQ(db.Loaded, !fails);
        EXPECT_EQ(db.LastError.empty(), !fails);
        if (fails)
            continue;
        ASSERT_EQ(db.Params.size(), 1u);
        EXPECT_EQ(db.Params[0]->Name, "Параметр " + std::to_string(i));
        // The parameter of every loaded database points to the passport, including the one of
        // derived database 5. The link back from the passport holds a single parameter.
        EXPECT_EQ(db.Params[0]->Passport, linked);
    }
    // Database 7, at index 6, is the last ordinary one in the list. Since the databases are read
    // together, linking in order of completion could leave another parameter here.
    EXPECT_EQ(linked->Param, f.station.DBs[6]->Params[0].get());
    // The parameters point into the passport tree, so the databases are destroyed before the tree
    // is released.
    f.station.DBs.clear();
    FreePassportTree();
    SetConfigMessageHandler({});
}

// A settings file's parameters are read straight from its text where it has the plain form: for
// every file the database reads as through the parsed document (forced here by a comment).
TEST(ArchiveConfig, ParametersReadFromTheTextAsFromTheDocument) {
    auto par = [](const std::string &fields) { return "<Par>" + fields + "</Par>"; };
    // Each field has a different value, so a value that lands in the wrong field shows up in the
    // comparison.
    const std::string plain = "<ParID>1</ParID><StId>2</StId><Type>1</Type><GrId>3</GrId><PsId>44</PsId>"
                              "<ValType>5</ValType><TypeName>Тип</TypeName><Cipher>P44</Cipher><Name>Параметр</Name>";
    const std::string head = "<GUID>" + std::string(kGuid) + "</GUID><Name>БД</Name><Type>0</Type><ParamId>9</ParamId>";
    // The inner text goes inside the first group, after its parameters, which is how the cases
    // nest further groups. The second group has only a name, so it checks that nothing carries
    // over from the first.
    auto groups = [&](const std::string &inner) {
        return "<Groups><Grp><Name>Г1</Name><OwnCfg>True</OwnCfg><Cfg><PeriodMsec>5</PeriodMsec></Cfg><Params>" +
               par(plain) + "</Params>" + inner + "</Grp><Grp><Name>Г2</Name></Grp></Groups>";
    };
    // The cases state no expected values: the two ways of reading must agree with each other, also
    // on malformed input. They aim at places where a direct reader could differ from an XML
    // parser, for example &#49;2, which is the number 12 only after the reference is decoded, line
    // ends inside values, repeated fields, and lists under other parents.
    const struct {
        const char *what;
        std::string body; // the root's content
        std::string prolog = "";
    } cases[] = {
        {"the writer's form", head + "<Params>" + par(plain) + par(plain) + "</Params>" +
                                  groups("<Groups><Grp><Name>Г1.1</Name><Params>" + par(plain) + "</Params></Grp></Groups>")},
        {"predefined entities and references",
         "<Params>" + par("<Name>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</Name><Cipher>&#1058;&#x435;&#9;</Cipher>"
                          "<TypeName>&nbsp;&</TypeName><ParID>&#49;2</ParID>") +
             "</Params>"},
        {"blanks", "<Params>" + par("<Name>  </Name><Cipher> x </Cipher><TypeName>a\r\nb\rc\td</TypeName><ParID> 12 "
                                    "</ParID><PsId>\n7\n</PsId>") +
                       par("<Name>\r\n</Name>") + "</Params>"},
        {"numbers", "<Params>" + par("<ParID>+5</ParID><StId>+-5</StId><Type>300</Type><GrId>-1</GrId><PsId>65535</PsId>"
                                     "<ValType>007</ValType>") +
                        par("<ParID>99999999999</ParID><StId>12a</StId><Type></Type><GrId> </GrId><PsId>65536</PsId>"
                            "<ValType>0x5</ValType>") +
                        par("<ParID>2147483647</ParID><PsId>-0</PsId><Type>255</Type><StId>256</StId>") + "</Params>"},
        {"other order, repeated, unknown fields and attributes",
         "<Params>" + par("<Name>n1</Name><Extra>x<Name>inner</Name></Extra><Name>n2</Name><ParID a=\"1\">3</ParID>"
                          "<Cipher/><Cipher>c2</Cipher><TypeName></TypeName>") +
             "<Par id=\"x\"><PsId>4</PsId></Par><Par/><Other><Name>другой элемент</Name></Other>text</Params>"},
        {"empty lists and other places",
         head + "<Params/><Params>" + par(plain) + "</Params>" + "<Cfg><Params>" + par(plain) + "</Params></Cfg>" +
             "<Groups><Grp><Params/><Groups/></Grp><X><Name>не Grp</Name><Params>" + par(plain) + "</Params></X></Groups>" +
             "<Groups><Grp><Name>второй список</Name></Grp></Groups>"},
        {"groups before the parameters", groups("") + "<Params>" + par(plain) + "</Params>"},
        {"an element inside a field", "<Params>" + par("<Name>a<b/>c</Name>") + "</Params>"},
        {"a section", "<Params>" + par("<Name><![CDATA[<x>]]></Name>") + "</Params>"},
        {"a declaration", "<Params>" + par(plain) + "</Params>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"},
        {"a broken file", "<Params>" + par(plain) + "</Params><Name>"},
        {"a field left open", "<Params>" + par("<Name>x</Nam>") + "</Params>"},
    };
    // ASSERT_EQ returns from this lambda only, which is enough to keep the loop from indexing past
    // the shorter list. The caller goes on with its other checks.
    auto sameParams = [](const TListDBParams &a, const TListDBParams &b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            const TDBParam &x = *a[i], &y = *b[i];
            EXPECT_EQ(std::tie(x.ParID, x.Key.StId, x.Key.Type, x.Key.GrId, x.Key.PsId, x.ValType, x.TypeName, x.Cipher,
                               x.Name, x.ZoneName),
                      std::tie(y.ParID, y.Key.StId, y.Key.Type, y.Key.GrId, y.Key.PsId, y.ValType, y.TypeName, y.Cipher,
                               y.Name, y.ZoneName))
                << "parameter " << i;
        }
    };
    // A std::function and not auto, because the lambda calls itself for nested groups and needs a
    // name whose type is already known.
    std::function<void(const TListDBGroups &, const TListDBGroups &)> sameGroups = [&](const TListDBGroups &a,
                                                                                       const TListDBGroups &b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("group " + a[i]->Name);
            EXPECT_EQ(a[i]->Name, b[i]->Name);
            EXPECT_EQ(a[i]->OwnCfg, b[i]->OwnCfg);
            EXPECT_EQ(a[i]->Cfg.PeriodMsec, b[i]->Cfg.PeriodMsec);
            // The link to the owner is not part of the field comparison, so it is checked apart,
            // for the groups of the first argument: the database read from its text.
            for (const auto &p : a[i]->Params)
                EXPECT_EQ(p->Group, a[i].get());
            sameParams(a[i]->Params, b[i]->Params);
            sameGroups(a[i]->Groups, b[i]->Groups);
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Both databases of a case have the same GUID and therefore the same settings file. Each
        // call overwrites the file and loads it at once, so the second text cannot affect the
        // first database.
        auto load = [&](const std::string &text) {
            f.project.writeText(std::string("JLogger/") + std::string(kGuid).substr(1, 36) + ".xml", text, true);
            TJDB *db = f.station.AddDB();
            db->GUID = *platform::Guid::tryParse(kGuid);
            db->LoadSettings();
            return db;
        };
        // The two files differ only in the comment after the root's opening tag, which sends the
        // second one through the parsed document. Any difference in the results then comes from
        // the way of reading.
        const TJDB &text = *load(c.prolog + "<DB>" + c.body + "</DB>");
        const TJDB &document = *load(c.prolog + "<DB><!-- -->" + c.body + "</DB>");
        // For the broken cases this requires both ways to fail, and the next check requires the
        // same error text.
        EXPECT_EQ(text.Loaded, document.Loaded);
        EXPECT_EQ(text.LastError, document.LastError);
        EXPECT_EQ(std::tie(text.Name, text.Type, text.ParamId, text.Cfg.PeriodMsec),
                  std::tie(document.Name, document.Type, document.ParamId, document.Cfg.PeriodMsec));
        // Parameters directly under the database must name it as their owner and have no group.
        for (const auto &p : text.Params)
            EXPECT_TRUE(p->DB == &text && !p->Group);
        sameParams(text.Params, document.Params);
        sameGroups(text.Groups, document.Groups);
    }
    // A file in windows-1251, as declared.
    Fixture f;
    // Without the third argument the text is stored as windows-1251, matching the declaration. The
    // values are checked directly here, not against a second reading.
    f.project.writeText(std::string("JLogger/") + std::string(kGuid).substr(1, 36) + ".xml",
                        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<DB><Params>" + par(plain) + "</Params></DB>");
    TJDB *db = f.station.AddDB();
    db->GUID = *platform::Guid::tryParse(kGuid);
    ASSERT_TRUE(db->LoadSettings()) << db->LastError;
    ASSERT_EQ(db->Params.size(), 1u);
    EXPECT_EQ(db->Params[0]->Name, "Параметр");
    EXPECT_EQ(db->Params[0]->Key.PsId, 44);
}

TEST(ArchiveConfig, SaveAndLoadBack) {
    Fixture f;
    TJDB *db = f.station.AddDB();
    db->GUID = *platform::Guid::tryParse(kGuid);
    db->MakeUniqueName();
    // The reserve connection is read back only when this is on, so the password check after
    // loading depends on it.
    db->Reserving = true;
    db->IBReservCfg.Password = "пароль";
    db->Cfg.WrOnChanges = true;
    // Day 2 at 0.25 of a day, which is 06:00.
    db->Cfg.Schedule.Items.push_back({2, 0.25});
    db->Cfg.WrOnSchedule = true;
    db->BufferLimitMB = 64;
    // A null parent makes this a top-level group of the database.
    auto g = std::make_unique<TDBGroup>(db, nullptr);
    g->MakeUniqueName();
    g->Params.push_back(std::make_unique<TDBParam>());
    // The first number given out is 1. The counter itself is saved too and is expected as 1 after
    // loading.
    g->Params[0]->ParID = db->NextParamId();
    g->Params[0]->Name = "Давление";
    db->Groups.push_back(std::move(g));
    // The fields above are assigned directly, which sets no flag by itself.
    db->Modified = true;
    f.station.Save();

    auto list = platform::readFile(f.station.Folder + "DBList.xml");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", 0), 0u);
    // The list file holds windows-1251 bytes, so the UTF-8 literal is converted before the search.
    // The settings file is UTF-8 and is searched with the literals as they are.
    EXPECT_NE(list->find(platform::toCp1251("Новая БД 1")), std::string::npos);
    EXPECT_NE(list->find("\n  <DB>"), std::string::npos);
    auto settings = platform::readFile(db->SettingsFileName());
    ASSERT_TRUE(settings);
    // The settings file has neither a declaration nor line breaks between its first elements,
    // unlike the indented list file.
    EXPECT_EQ(settings->rfind("<DB><GUID>" + std::string(kGuid) + "</GUID>", 0), 0u);
    EXPECT_NE(settings->find("Давление"), std::string::npos);
    // The password must not appear as readable text here. The check after loading shows that it
    // still comes back.
    EXPECT_EQ(settings->find("пароль"), std::string::npos);
    EXPECT_NE(settings->find("<BufferLimitMB>64</BufferLimitMB>"), std::string::npos);

    // A second station object, so that everything checked below comes from the files and not from
    // memory.
    TJStation back;
    back.Init(f.project.folder(), 0, "Станция");
    ASSERT_TRUE(back.Load()) << back.LastError;
    const TJDB &b = *back.DBs[0];
    EXPECT_EQ(b.Name, "Новая БД 1");
    EXPECT_TRUE(b.Reserving);
    EXPECT_EQ(b.IBReservCfg.Password, "пароль");
    EXPECT_TRUE(b.Cfg.WrOnChanges);
    ASSERT_EQ(b.Cfg.Schedule.Items.size(), 1u);
    EXPECT_EQ(b.Cfg.Schedule.Items[0].Day, 2);
    EXPECT_NEAR(b.Cfg.Schedule.Items[0].Time, 0.25, 1e-9);
    ASSERT_EQ(b.Groups.size(), 1u);
    EXPECT_EQ(b.Groups[0]->Name, "Группа_1");
    EXPECT_EQ(b.Groups[0]->Params[0]->Name, "Давление");
    EXPECT_EQ(b.ParamId, 1);
    EXPECT_EQ(b.BufferLimitMB, 64);
}

TEST(ArchiveConfig, ModelRules) {
    TJStation st;
    st.Init("/p/", 2, "S");
    EXPECT_EQ(st.Folder, "/p/JLogger/Station_2/");
    // Names 1 and 3 are taken, so the next database gets the free number 2 and not 4.
    for (const char *n : {"Новая БД 1", "Новая БД 3"})
        st.AddDB()->Name = n;
    TJDB *d = st.AddDB();
    d->MakeUniqueName();
    EXPECT_EQ(d->Name, "Новая БД 2");

    // Parameter ids.
    for (int id : {5, 12, 7}) {
        d->Params.push_back(std::make_unique<TDBParam>());
        d->Params.back()->ParID = id;
    }
    EXPECT_EQ(d->NextParamId(), 13);
    // A number counts as used once it is given out, even though no parameter was added with 13.
    EXPECT_EQ(d->NextParamId(), 14);
    // A stored counter above the ids in use wins: 20 gives 21, although the largest id present is
    // 12.
    d->ParamId = 20;
    EXPECT_EQ(d->NextParamId(), 21);

    // Connection strings.
    TDBIBCfg c;
    c.ServerIsStation = false;
    c.ServerName = "S";
    c.FileName = "Base/x.fdb";
    // A relative file name is placed under the project folder, while a full one with a drive
    // letter is kept as it is. An empty name gives an empty string, not a bare server prefix.
    EXPECT_EQ(c.ConnectionString("/p/"), "S:/p/Base/x.fdb");
    c.FileName = "C:\\db\\x.fdb";
    EXPECT_EQ(c.ConnectionString("/p/"), "S:C:\\db\\x.fdb");
    c.FileName.clear();
    EXPECT_EQ(c.ConnectionString("/p/"), "");
    c.FileName = "x.fdb";
    c.ServerName.clear();
    // With no server name the full string names LocalHost, but the client string for station 0 is
    // the bare path.
    EXPECT_EQ(c.ConnectionString("/p/"), "LocalHost:/p/x.fdb");
    EXPECT_EQ(c.ClientConnectionString("/p/", 0), "/p/x.fdb");
    c.ServerIsStation = true;
    c.ServerStationId = 9; // not in the list
    EXPECT_EQ(c.ConnectionString("/nonexistent/"), "");
    // -1 stands for no station chosen, the value the connection frame stores when its list has no
    // selection.
    c.ServerStationId = -1;
    EXPECT_EQ(c.ClientConnectionString("/p/", 0), "");

    // Archive periods: 15 May 2026.
    const double may15 = QDate(1899, 12, 30).daysTo(QDate(2026, 5, 15));
    TDBArchiveCfg a;
    a.Cyclicity = 3;
    // The start is the first day of the period that holds the date: 1 April for the quarter, then
    // 1 January for the year. Cyclicity 0 returns the date unchanged, and 1 gives Monday 11 May,
    // as 15 May 2026 is a Friday.
    EXPECT_EQ(a.PeriodStart(may15), QDate(1899, 12, 30).daysTo(QDate(2026, 4, 1)));
    a.Cyclicity = 4;
    EXPECT_EQ(a.PeriodStart(may15), QDate(1899, 12, 30).daysTo(QDate(2026, 1, 1)));
    a.Cyclicity = 0;
    EXPECT_EQ(a.PeriodStart(may15), may15);
    a.Cyclicity = 1;
    EXPECT_EQ(a.PeriodStart(may15), QDate(1899, 12, 30).daysTo(QDate(2026, 5, 11)));

    // Group names.
    auto g1 = std::make_unique<TDBGroup>(d, nullptr);
    g1->Name = "Группа_1";
    d->Groups.push_back(std::move(g1));
    auto g2 = std::make_unique<TDBGroup>(d, nullptr);
    // Kept before the move, because naming comes after the group has joined the list whose names
    // it must not repeat.
    TDBGroup *raw = g2.get();
    d->Groups.push_back(std::move(g2));
    raw->MakeUniqueName();
    EXPECT_EQ(raw->Name, "Группа_2");
    auto sub = std::make_unique<TDBGroup>(d, raw);
    sub->Name = "Группа_2_1";
    raw->Groups.push_back(std::move(sub));
    auto sub2 = std::make_unique<TDBGroup>(d, raw);
    TDBGroup *s2 = sub2.get();
    raw->Groups.push_back(std::move(sub2));
    s2->MakeUniqueName();
    // A nested group takes its parent's name as the prefix: under Группа_2, with _1 already used,
    // the result is Группа_2_2.
    EXPECT_EQ(s2->Name, "Группа_2_2");
}

// A save deletes only the settings files of databases taken out in this session and the import
// files of imported ones; files of listed databases (whatever the letter case) and the user's
// own files stay.
TEST(ArchiveConfig, SaveRemovesOnlyFilesOfRemovedDatabases) {
    Fixture f;
    TJDB *db = f.station.AddDB();
    db->GUID = *platform::Guid::tryParse(kGuid);
    db->Name = "A";
    const std::string id = std::string(kGuid).substr(1, 36);
    // The leading underscore marks an import file. It is removed only once the GUID is in
    // ImportedDBs, while the lower-case settings file below belongs to a listed database and must
    // stay.
    f.project.writeText("JLogger/_" + id + ".xml", "<DB/>");
    f.project.writeText("JLogger/" + QString::fromStdString(id).toLower().toStdString() + ".xml", "<DB/>");
    TJDB *gone = f.station.AddDB();
    gone->Name = "B";
    // Makes the first Save write the settings file, so that there is something for the second one
    // to delete.
    gone->Modified = true;
    f.station.Save();
    // The path is taken while the database is still in the list, since the pointer is not used
    // after TakeDB.
    const std::string goneFile = gone->SettingsFileName();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(goneFile)));
    f.project.writeText("JLogger/notes.xml", "<notes/>");
    // Differs from the station's own list file only in letter case, and must survive as a user's
    // file.
    f.project.writeText("JLogger/dblist.XML", "<DBList/>");
    f.station.ImportedDBs.push_back(db->GUID);
    EXPECT_TRUE(f.station.TakeDB(gone));
    EXPECT_TRUE(f.station.ListChanged);
    f.station.Save();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(goneFile)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.project.path("JLogger/_" + id + ".xml"))));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(
        f.project.path("JLogger/" + QString::fromStdString(id).toLower().toStdString() + ".xml"))));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(f.project.path("JLogger/notes.xml"))));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(f.project.path("JLogger/dblist.XML"))));
    // TakeDB raised the flag, and a finished save clears it.
    EXPECT_FALSE(f.station.ListChanged);
}

} // namespace
