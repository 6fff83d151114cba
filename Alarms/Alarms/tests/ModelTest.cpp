// The alarm configuration model and Alarms.xml: reading, writing, and the lookups.
#include "AlarmsTypes.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/SafeFile.h"
#include "TempProject.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace alarms;

namespace {

// The texts vary on purpose: flags in several spellings, passport numbers stored as negative
// values, an empty and an absent Txt, a group without a name and one with two Cfg elements. There
// are five alarms: two at the root and one in each of the three groups.
const char *kFixture = R"(<Alarms Name="Котельная №1">
  <OwnCfg>True</OwnCfg>
  <Cfg>
    <DsAlrm>1</DsAlrm><DsTxt>Дискрет %n: %v</DsTxt><DsTxtV0>Стоп</DsTxtV0><DsTxtV1>Пуск</DsTxtV1>
    <DsEnbl>True</DsEnbl><Evnt>True</Evnt><Send>True</Send><Type>1</Type><Auto>True</Auto><Prior>5</Prior>
    <LckTyp>0</LckTyp><LckPsp><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>-1</PsId></LckPsp>
    <VAU><Enbl>True</Enbl><Txt>Авария %n</Txt></VAU>
    <VPU><Enbl>1</Enbl><Txt>Предупреждение %n</Txt></VPU>
    <NPU><Enbl>FALSE</Enbl><Txt></Txt></NPU>
    <NAU><Enbl>0</Enbl></NAU>
    <NEnbl>-1</NEnbl><NTxt>Норма %n</NTxt><TxtEnbl>false</TxtEnbl><TxtMess>%t: %v</TxtMess><Enbl>True</Enbl>
  </Cfg>
  <Alarms>
    <Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>1</PsId><ValTyp>1</ValTyp>
      <TypNam>Расчётные</TypNam><Cphr>T_W</Cphr><Nam>Температура воды</Nam></Alarm>
    <Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>-25536</PsId><ValTyp>2</ValTyp><Nam>Насос</Nam></Alarm>
  </Alarms>
  <Groups>
    <Grp Name="Насосная">
      <OwnCfg>False</OwnCfg>
      <Alarms><Alarm><StId>0</StId><Type>222</Type><GrId>7</GrId><PsId>3</PsId><Nam>Контроллер</Nam></Alarm></Alarms>
      <Groups>
        <Grp>
          <OwnCfg>True</OwnCfg>
          <Cfg><Type>0</Type><Prior>1</Prior><Enbl>False</Enbl></Cfg>
          <Cfg><Type>1</Type><Prior>4</Prior></Cfg>
          <Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>0</GrId><PsId>9</PsId></Alarm></Alarms>
          <Groups>
            <Grp Name="Вложенная"><OwnCfg>True</OwnCfg><Cfg><Enbl>True</Enbl></Cfg>
              <Alarms><Alarm><StId>0</StId><Type>1</Type><PsId>10</PsId></Alarm></Alarms></Grp>
          </Groups>
        </Grp>
      </Groups>
    </Grp>
  </Groups>
</Alarms>
)";

// The folder and the build kind are set before Load, which depends on both: the first says where
// Alarms.xml is, the second whether alarms of disabled groups are read.
void loadStation(TStation &st, const std::string &folder, bool module = false) {
    st.Folder = folder;
    st.ModuleBuild = module;
    TVTDXML nav;
    st.Load(nav);
}

// Every stored field of two trees.
void expectSame(const TGroup &a, const TGroup &b, const std::string &path = "/") {
    // Adds the group's path to each failure message, so a mismatch deep in the recursion can be
    // placed.
    SCOPED_TRACE(path);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.OwnCfg, b.OwnCfg);
    // The two notification flags are levelled in copies, so they take no part in the comparison of
    // the whole structure and the trees stay untouched.
    TGroupCfg ca = a.Cfg, cb = b.Cfg;
    ca.SmsNotify = cb.SmsNotify = ca.EMailNotify = cb.EMailNotify = false;
    EXPECT_TRUE(ca == cb);
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
    // call; the comparison of the groups above goes on.
    ASSERT_EQ(a.Alarms.size(), b.Alarms.size());
    for (size_t i = 0; i < a.Alarms.size(); ++i) {
        const TAlarm &x = *a.Alarms[i], &y = *b.Alarms[i];
        EXPECT_TRUE(x.Key == y.Key);
        EXPECT_EQ(x.ValTyp, y.ValTyp);
        EXPECT_EQ(x.TypNam, y.TypNam);
        EXPECT_EQ(x.Cphr, y.Cphr);
        EXPECT_EQ(x.Nam, y.Nam);
    }
    ASSERT_EQ(a.Groups.size(), b.Groups.size());
    for (size_t i = 0; i < a.Groups.size(); ++i)
        expectSame(*a.Groups[i], *b.Groups[i], path + a.Groups[i]->Name + "/");
}

TEST(AlarmsXml, ReadsEveryElementOfTheFixture) {
    testing_support::TempProject project;
    project.writeText("Alarms/Alarms.xml", kFixture, true);
    TStation st;
    loadStation(st, TStation::StationFolder(project.folder(), 0));
    // Station 0 uses the Alarms folder itself; other stations have a subfolder such as
    // Alarms/Station_3/.
    EXPECT_EQ(st.Folder, project.folder() + "Alarms/");
    EXPECT_EQ(st.Name, ""); // the root's Name attribute is not read
    EXPECT_TRUE(st.OwnCfg);
    const TGroupCfg &c = st.Cfg;
    EXPECT_EQ(c.DsAlrm, 1);
    EXPECT_EQ(c.DsTxt, "Дискрет %n: %v");
    EXPECT_EQ(c.DsTxtV0, "Стоп");
    EXPECT_EQ(c.DsTxtV1, "Пуск");
    EXPECT_TRUE(c.Auto);
    EXPECT_EQ(c.Prior, 5);
    EXPECT_EQ(c.LckTyp, 0);
    EXPECT_EQ(c.LckPsp.GrId, 1);
    // The file holds the number as a signed 16-bit value, and it is read back as unsigned: -1
    // becomes 65535, and the -25536 of the second alarm becomes 65536 - 25536 = 40000.
    EXPECT_EQ(c.LckPsp.PsId, 65535);
    EXPECT_EQ(c.VAU.Txt, "Авария %n");
    EXPECT_TRUE(c.VPU.Enbl);
    EXPECT_FALSE(c.NPU.Enbl);
    EXPECT_EQ(c.NPU.Txt, "%t (%n)"); // an empty element keeps the value
    EXPECT_FALSE(c.NAU.Enbl);
    // Here the Txt element is absent altogether, with the same outcome as the empty one of NPU:
    // the default stays.
    EXPECT_EQ(c.NAU.Txt, "%t (%n)");
    EXPECT_TRUE(c.NEnbl);
    EXPECT_FALSE(c.TxtEnbl);
    EXPECT_EQ(c.TxtMess, "%t: %v");

    ASSERT_EQ(st.Alarms.size(), 2u);
    EXPECT_EQ(st.Alarms[0]->Nam, "Температура воды");
    EXPECT_EQ(st.Alarms[0]->TypNam, "Расчётные");
    EXPECT_EQ(st.Alarms[1]->Key.PsId, 40000);
    EXPECT_EQ(st.Alarms[1]->Group, &st);

    ASSERT_EQ(st.Groups.size(), 1u);
    TGroup &pumps = *st.Groups[0];
    EXPECT_EQ(pumps.Name, "Насосная");
    EXPECT_FALSE(pumps.OwnCfg);
    // The addresses are compared, not the contents: a group without its own settings refers to the
    // station's object itself.
    EXPECT_EQ(&pumps.EffectiveCfg(), &st.Cfg);
    EXPECT_TRUE(pumps.Cfg == st.Cfg); // a copy of the settings above at creation
    EXPECT_EQ(pumps.Station, &st);
    ASSERT_EQ(pumps.Groups.size(), 1u);
    TGroup &unnamed = *pumps.Groups[0];
    EXPECT_EQ(unnamed.Name, "");
    // The nameless group is two levels down, so the search must go through the whole tree.
    EXPECT_TRUE(st.HasEmptyName());
    EXPECT_EQ(unnamed.Cfg.Type, 0); // the first Cfg counts, the second is ignored
    EXPECT_EQ(unnamed.Cfg.Prior, 1);
    EXPECT_EQ(unnamed.Cfg.DsTxt, "Дискрет %n: %v"); // missing keys keep the inherited values
    EXPECT_EQ(unnamed.Alarms.size(), 1u);           // the configurator loads disabled groups' alarms
    // Two at the station and one in each of the three nested groups. The disabled group's alarm
    // counts as well.
    EXPECT_EQ(st.AlarmCount(), 5);
    // Type 1 counts as alarms: the station's two and the one of the inheriting group. Type 0
    // counts as messages: one in the unnamed group and one in the group under it, which together
    // with the 3 makes the 5 above.
    EXPECT_EQ(st.CountAlarms(), 3); // the nested groups took Type 0 from the unnamed group
    EXPECT_EQ(st.CountMessages(), 2);

    // An inheriting group follows later edits of the group above.
    st.Cfg.Prior = 2;
    // The settings are looked up at the call, so the edit shows without copying anything down the
    // tree.
    EXPECT_EQ(pumps.EffectiveCfg().Prior, 2);
}

// Checks the round trip twice over: the tree read back must equal the one saved, and saving it
// again must give the same text.
TEST(AlarmsXml, SaveAndLoadAgainGivesTheSameTree) {
    testing_support::TempProject project;
    project.writeText("Alarms/Station_3/Alarms.xml", kFixture, true);
    TStation st;
    st.StationId = 3;
    loadStation(st, TStation::StationFolder(project.folder(), 3));
    ASSERT_EQ(st.Folder, project.folder() + "Alarms/Station_3/");
    // The loader does not read the root's name, so it is set by hand here and again for the second
    // tree; otherwise the saved texts would differ.
    st.Name = "Котельная №1";
    // The mark is set on a subgroup and asked of the station, so IsModified must look below the
    // root, and Save must clear the mark there too.
    st.Groups[0]->Modified = true;
    ASSERT_TRUE(st.IsModified());
    st.Save();
    EXPECT_FALSE(st.IsModified());

    const std::string text = *platform::readFile(st.FileName());
    // UTF-8 with its declaration (the fixture read above has none).
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Alarms Name=\"Котельная №1\">", 0), 0u) << text;
    // The numbers 40000 and 65535 held in memory go back to the file in their signed form.
    EXPECT_NE(text.find("<PsId>-25536</PsId>"), std::string::npos);
    EXPECT_NE(text.find("<PsId>-1</PsId>"), std::string::npos);
    // An inheriting group writes no Cfg; a group without alarms or subgroups no lists.
    EXPECT_NE(text.find("<Grp Name=\"Насосная\">\n      <OwnCfg>False</OwnCfg>\n      <Alarms>"), std::string::npos)
        << text;

    TStation again;
    loadStation(again, st.Folder);
    again.Name = st.Name;
    expectSame(st, again);

    // Saved again from the second tree, the text is the same.
    again.Save();
    EXPECT_EQ(*platform::readFile(st.FileName()), text);
}

// A missing file is no error: the station keeps its defaults, with its own settings switched on
// and both lists empty. Save must then create the folder as well as the file.
TEST(AlarmsXml, MissingFileGivesAnEmptyStationAndSaveWritesOne) {
    testing_support::TempProject project;
    TStation st;
    loadStation(st, TStation::StationFolder(project.folder(), 5));
    EXPECT_TRUE(st.Alarms.empty());
    EXPECT_TRUE(st.Groups.empty());
    EXPECT_TRUE(st.OwnCfg);
    EXPECT_TRUE(st.Cfg == TGroupCfg());
    st.Save(); // creates Alarms/Station_5/
    EXPECT_TRUE(QFile::exists(QString::fromStdString(project.path("Alarms/Station_5/Alarms.xml"))));
    TStation again;
    loadStation(again, st.Folder);
    expectSame(st, again);
}

// The OwnCfg element is never closed. Unlike a missing file, a malformed one must raise, so that
// it is not taken for an empty station.
TEST(AlarmsXml, AFileThatCannotBeParsedRaises) {
    testing_support::TempProject project;
    project.writeText("Alarms/Alarms.xml", "<Alarms><OwnCfg>True</Alarms>", true);
    TStation st;
    EXPECT_THROW(loadStation(st, project.folder() + "Alarms/"), EVTDXML);
}

TEST(AlarmsXml, FlagTexts) {
    // Among these texts only "0" and "false", in any of the letter cases tried, switch a flag off;
    // the rest, even "-1" and "yes", switch it on.
    const struct {
        const char *text;
        bool value;
    } cases[] = {{"0", false}, {"false", false}, {"FALSE", false}, {"False", false},
                 {"1", true},  {"True", true},   {"-1", true},     {"yes", true}};
    for (const auto &c : cases) {
        TVTDXML nav;
        nav.ParseXML(std::string("<Cfg><Auto>") + c.text + "</Auto><Evnt>" + c.text + "</Evnt></Cfg>");
        TGroupCfg cfg;
        // Both flags start at the opposite value, so a reader that left them untouched would fail.
        cfg.Auto = !c.value;
        cfg.Evnt = !c.value;
        cfg.ReadXml(nav);
        EXPECT_EQ(cfg.Auto, c.value) << c.text;
        EXPECT_EQ(cfg.Evnt, c.value) << c.text;
    }
}

TEST(AlarmsXml, ModuleBuildSkipsTheAlarmsOfDisabledGroups) {
    testing_support::TempProject project;
    project.writeText("Alarms/Alarms.xml", kFixture, true);
    TStation st;
    // The station gets no picker and no passport tree, so the alarms can rely only on what the
    // file says.
    loadStation(st, project.folder() + "Alarms/", true);
    TGroup &unnamed = *st.Groups[0]->Groups[0];
    EXPECT_FALSE(unnamed.EffectiveCfg().Enbl);
    // Only the disabled group's own alarm is left out. The group beneath it has its own settings
    // with Enbl set to True, so its alarm is read.
    EXPECT_TRUE(unnamed.Alarms.empty());
    ASSERT_EQ(unnamed.Groups.size(), 1u); // its subgroups are read
    EXPECT_EQ(unnamed.Groups[0]->Alarms.size(), 1u);
    // One fewer than the five that the configurator's load gives for the same file.
    EXPECT_EQ(st.AlarmCount(), 4);
    // Without a picker the names and kinds of the file stay and the borders are unset.
    EXPECT_EQ(st.Alarms[0]->Nam, "Температура воды");
    EXPECT_FALSE(st.Alarms[0]->AlarmBordersSet);
}

TEST(AlarmsModel, FindAlarmDepthFirstAndControllerGroups) {
    TStation st;
    TGroup *a = st.AddGroup();
    TGroup *b = st.AddGroup();
    // The keys list station, type, group and passport. For an ordinary type the group is ignored,
    // so the alarms in a and b answer to the same key and the first subgroup wins.
    TAlarm *inA = a->AddAlarm({0, 1, 5, 7});
    TAlarm *inB = b->AddAlarm({0, 1, 6, 7});
    TAlarm *ctl = b->AddAlarm({0, 222, 3, 7});
    EXPECT_EQ(st.FindAlarm({0, 1, 9, 7}), inA); // the group does not count for ordinary types
    (void)inB;
    // For type 222 the group takes part in the match: group 3 is found, and the same passport
    // under group 4 is not.
    EXPECT_EQ(st.FindAlarm({0, 222, 3, 7}), ctl);
    EXPECT_EQ(st.FindAlarm({0, 222, 4, 7}), nullptr);
    // The station must match as well, whatever the type.
    EXPECT_EQ(st.FindAlarm({1, 1, 5, 7}), nullptr);
    // Three alarms now fit this key. The station's own is found first although it was added last,
    // so the place in the tree decides and not the order of creation.
    TAlarm *own = st.AddAlarm({0, 1, 0, 7});
    EXPECT_EQ(st.FindAlarm({0, 1, 0, 7}), own); // own alarms before subgroups
}

// The index keeps the depth-first search's answer where keys repeat: own passports before
// subgroups, the first subgroup first; the group byte counts for controller passports only.
TEST(AlarmsPassportTree, IndexFindsTheFirstPassportMetDepthFirst) {
    TPasspGroup root(nullptr);
    // The passport is held through a pointer, so the address returned stays valid when the list
    // grows. The same goes for the groups made by the next helper.
    auto add = [](TPasspGroup &g, TPasspKey k) {
        g.Passports.push_back(std::make_unique<TJLPassp>(&g));
        g.Passports.back()->Key = k;
        return g.Passports.back().get();
    };
    auto sub = [](TPasspGroup &g) {
        g.Groups.push_back(std::make_unique<TPasspGroup>(&g));
        return g.Groups.back().get();
    };
    // Makes a and b under the root, in that order, and aa under a. The order matters, as it
    // decides which of several equal keys is met first.
    TPasspGroup *a = sub(root), *b = sub(root), *aa = sub(*a);
    TJLPassp *deep = add(*aa, {0, 1, 1, 5});
    TJLPassp *own = add(*a, {0, 1, 2, 5}); // same passport as deep, met first
    add(*b, {0, 1, 3, 5});
    TJLPassp *c1 = add(*b, {0, 222, 1, 9});
    TJLPassp *c2 = add(*b, {0, 222, 2, 9});
    TJLPassp *other = add(*b, {4, 1, 1, 5});
    const TPasspIndex index(root);
    // Six passports go in, but the three of station 0, type 1, number 5 differ only in the group
    // and share one entry. With the two controller passports and the one of station 4 that makes
    // four.
    EXPECT_EQ(index.Size(), 4u);
    // In turn: a foreign group ignored for an ordinary type, two controllers told apart by group,
    // a controller group that does not exist, another station, and a type that does not occur.
    const std::vector<TPasspKey> keys{{0, 1, 9, 5}, {0, 222, 1, 9}, {0, 222, 2, 9}, {0, 222, 3, 9}, {4, 1, 0, 5},
                                      {0, 2, 1, 5}};
    const std::vector<TJLPassp *> expected{own, c1, c2, nullptr, other, nullptr};
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(index.Find(keys[i]), expected[i]) << i;
        // The search is held to the same answers, so that the index and the search cannot drift
        // apart.
        EXPECT_EQ(index.Find(keys[i]), root.FindPassp(keys[i])) << i;
    }
    (void)deep;
}

// A default name is the parent's name, or "Группа" under the unnamed station, followed by an
// underscore and a number.
TEST(AlarmsModel, DefaultGroupNames) {
    TStation st;
    TGroup *g1 = st.AddGroup();
    g1->MakeDefaultName();
    EXPECT_EQ(g1->Name, "Группа_1");
    TGroup *g2 = st.AddGroup();
    g2->MakeDefaultName();
    EXPECT_EQ(g2->Name, "Группа_2");
    // Renaming the first group frees "Группа_1", so the third group takes that name and not
    // "Группа_3": the number is the lowest free one, not a count of groups.
    g1->Name = "Котлы";
    TGroup *g3 = st.AddGroup();
    g3->MakeDefaultName();
    EXPECT_EQ(g3->Name, "Группа_1");
    TGroup *sub = g1->AddGroup();
    sub->MakeDefaultName();
    EXPECT_EQ(sub->Name, "Котлы_1");
}

} // namespace

#include "CommonUnits/ParamPickerdll.h"
#include "TestHost.h"

namespace {

// The configurator's passport tree over the picker's catalogue of a project.
TEST(AlarmsPassportTree, BuildsFromThePickerAndBindsAlarms) {
    alarmtest::Host host;
    host.makeProject("<Alarms Name=\"Станция\"><OwnCfg>True</OwnCfg><Alarms>"
                     "<Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>1</PsId><Nam>Старое имя</Nam></Alarm>"
                     "</Alarms><Groups><Grp Name=\"Г\"><OwnCfg>False</OwnCfg></Grp></Groups></Alarms>");
    TParamPicker picker;
    // Each step needs the one before: the picker's library must be loaded, then opened on the
    // project, before the tree can be built from its catalogue.
    ASSERT_TRUE(picker.Loaded()) << picker.LastError;
    ASSERT_TRUE(picker.SPINITIALIZE(0, 0, host.projectFile.c_str()));
    std::string error;
    std::unique_ptr<TPasspGroup> tree = BuildPasspTree(picker, &error);
    ASSERT_TRUE(tree) << error;
    EXPECT_EQ(tree->FirstStationId(), 0);
    TJLPassp *temperature = tree->FindPassp({0, 1, 7, 1}); // the group byte does not count here
    ASSERT_TRUE(temperature);
    EXPECT_EQ(temperature->Cipher, "T_W");
    EXPECT_EQ(temperature->ValueKind, vtAnalog);
    ASSERT_TRUE(tree->FindPassp({0, 1, 1, 3}));
    EXPECT_EQ(tree->FindPassp({0, 1, 1, 3})->ValueKind, vtText);
    EXPECT_FALSE(tree->FindPassp({0, 1, 1, 77}));
    // The index finds what the depth-first search finds.
    const TPasspIndex index(*tree);
    for (const TPasspKey &k : std::vector<TPasspKey>{{0, 1, 7, 1}, {0, 1, 1, 3}, {0, 1, 1, 77}, {0, 1, 1, 2}, {1, 1, 1, 1}})
        EXPECT_EQ(index.Find(k), tree->FindPassp(k)) << int(k.PsId);
    // The five passports are the base for the four counted further down, once one of them has an
    // alarm.
    std::vector<TJLPassp *> all;
    tree->CollectPassports(all, pvAll);
    EXPECT_EQ(all.size(), 5u);
    // No station has been loaded yet, so no passport is bound, although the project's file already
    // lists an alarm.
    EXPECT_FALSE(tree->HasMatching(pvWithAlarm));

    {
        // The station lives in a block of its own so that its destruction can be checked
        // afterwards. It keeps plain pointers to the picker, the tree and the index, which must
        // therefore outlive it.
        TStation st;
        st.Folder = host.project.folder() + "Alarms/";
        // The picker, tree and index are set before Load, because the alarms are tied to their
        // passports while the file is read.
        st.Picker = &picker;
        st.PasspTree = tree.get();
        st.PasspIndex = &index;
        TVTDXML nav;
        st.Load(nav);
        ASSERT_EQ(st.Alarms.size(), 1u);
        // The link runs both ways: the alarm knows its passport and the passport its alarm. Code
        // that moves or deletes either side must keep both in step.
        EXPECT_EQ(st.Alarms[0]->PasspEntry, temperature);
        EXPECT_EQ(temperature->Alarm, st.Alarms[0].get());
        EXPECT_TRUE(tree->HasMatching(pvWithAlarm));
        std::vector<TJLPassp *> without;
        tree->CollectPassports(without, pvWithoutAlarm);
        EXPECT_EQ(without.size(), 4u);

        // A bound passport moves its alarm; another one gets a new alarm from the picker.
        TGroup &g = *st.Groups[0];
        // The alarm object itself is moved: the pointer stays the same, the station's list loses
        // it and its Group becomes the new owner. The same passport is thus never listed twice.
        TAlarm *moved = BindPassport(g.Alarms, *temperature, g);
        EXPECT_EQ(moved, temperature->Alarm);
        EXPECT_TRUE(st.Alarms.empty());
        ASSERT_EQ(g.Alarms.size(), 1u);
        EXPECT_EQ(moved->Group, &g);
        TJLPassp *pump = tree->FindPassp({0, 1, 1, 2});
        ASSERT_TRUE(pump);
        // This passport has no alarm yet, so one is created, with its cipher, name and value kind
        // taken from the catalogue.
        TAlarm *made = BindPassport(st.Alarms, *pump, st);
        EXPECT_EQ(made->Cphr, "PUMP");
        EXPECT_EQ(made->Nam, "Насос");
        EXPECT_EQ(made->ValTyp, vtDiscrete);
        EXPECT_EQ(pump->Alarm, made);
        // Binding again in the same list returns the existing alarm and adds nothing.
        EXPECT_EQ(BindPassport(st.Alarms, *pump, st), made); // at most one alarm per passport
        EXPECT_EQ(st.Alarms.size(), 1u);
    }
    // The station's alarms are gone: the passports are unbound.
    EXPECT_EQ(temperature->Alarm, nullptr);
    EXPECT_FALSE(tree->HasMatching(pvWithAlarm));
    tree.reset();
}

} // namespace
