// The catalogue itself: names made unique for the paths, broken files, the controller seam.
#include <gtest/gtest.h>

#include "PickerCatalogue.h"
#include "PickerFixture.h"
#include "Platform/Cp1251.h"
#include "TagCatalogue.h"
#include "TempProject.h"

namespace {

using namespace parampicker;

// Every kind of name clash or gap is put into one small project: equal station names, equal group
// names, equal ciphers, and groups or passports without a name. The test expects each to be
// resolved into a distinct path.
TEST(PickerCatalogue, NamesStayUniqueSoEveryPathLeadsToOnePassport) {
    testing_support::TempProject project;
    // The station name contains a backslash, the character that separates the levels of a path.
    // Left as it is, the name would read as two levels, so the catalogue is expected to show it as
    // Back/slash.
    project.writeStations("MyName=Back\\slash\nQuanStations=2\n",
                          "[Station_1]\nOS=1\nID=2\nName=Дубль\n[Station_2]\nOS=1\nID=4\nName=Дубль\n");
    project.writeText("AcqServer/TagCalc.xml",
                      "<TagCalc><PasspType Id=\"1\" Name=\"Т\">"
                      "<Group Id=\"1\" Name=\"Цех\"><Passport Id=\"1\" Cipher=\"X\"/><Passport Id=\"2\" Cipher=\"X\"/>"
                      "<Passport Id=\"3\" Name=\"Без шифра\"/><Passport Id=\"4\"/></Group>"
                      "<Group Id=\"2\" Name=\"Цех\"><Passport Id=\"5\" Cipher=\"Y\"/></Group>"
                      "<Group Id=\"3\"><Passport Id=\"6\" Cipher=\"Z\"/></Group>"
                      "</PasspType></TagCalc>",
                      true);
    // Unparsable XML for one station must not stop the load: it is expected to succeed with a
    // warning, and the station stays in the tree without children.
    project.writeText("AcqServer/Station_2/TagCalc.xml", "<broken", true);
    Catalogue c;
    ASSERT_TRUE(c.load(project.projectFile(), {})) << c.error;
    EXPECT_FALSE(c.warnings.empty()); // the broken file of station 2
    const Node *root = c.nodeByPath("Паспорта");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(root->children[0]->name, "Back/slash");
    EXPECT_EQ(root->children[1]->name, "Дубль");
    // The suffix is the station's ID=4, not its place in the list, which is why the second station
    // of that name is not called Дубль (2).
    EXPECT_EQ(root->children[2]->name, "Дубль (4)");
    EXPECT_TRUE(root->children[1]->children.empty());
    const Node *local = root->children[0].get();
    ASSERT_EQ(local->children.size(), 3u);
    EXPECT_EQ(local->children[0]->name, "Цех");
    EXPECT_EQ(local->children[1]->name, "Цех (2)");
    EXPECT_EQ(local->children[2]->name, "Группа 3");
    std::vector<std::string> labels;
    // The first child is the group and its own first child is the passport type, the level that
    // holds the passports.
    for (const PassportEntry *p : local->children[0]->children[0]->passports)
        labels.push_back(p->label);
    // The label falls back from cipher to name to the id: passport 3 has only a name, passport 4
    // has neither and becomes Паспорт 4.
    EXPECT_EQ(labels, (std::vector<std::string>{"X", "X (2)", "Без шифра", "Паспорт 4"}));
    // Compares addresses, not contents. If two passports shared a path, the look-up would return
    // the same entry for both and one comparison would fail.
    for (const PassportEntry &p : c.passports()) {
        const PassportEntry *back = c.passportByPath(c.fullPath(p));
        EXPECT_EQ(back, &p) << c.fullPath(p);
    }
}

// The two group names differ only in a sign that windows-1251 cannot represent. Names that are
// unique in UTF-8 could therefore become equal once converted, and a caller working in
// windows-1251 would reach the wrong group.
TEST(PickerCatalogue, NamesDifferInWindows1251Too) {
    testing_support::TempProject project;
    project.writeStations("MyName=Станция\nQuanStations=0\n");
    project.writeText("AcqServer/TagCalc.xml",
                      "<TagCalc><PasspType Id=\"1\" Name=\"Т\">"
                      "<Group Id=\"7\" Name=\"Цех ✓\"><Passport Id=\"1\" Cipher=\"A\"/></Group>"
                      "<Group Id=\"8\" Name=\"Цех ✗\"><Passport Id=\"2\" Cipher=\"B\"/></Group>"
                      "</PasspType></TagCalc>",
                      true);
    Catalogue c;
    ASSERT_TRUE(c.load(project.projectFile(), {}));
    const Node *st = c.nodeByPath("Паспорта\\Станция");
    ASSERT_NE(st, nullptr);
    ASSERT_EQ(st->children.size(), 2u);
    // Each name, as a caller hands it back in windows-1251, finds its own group.
    for (const auto &g : st->children) {
        // The round trip loses the sign, so child() is given the damaged name and must still
        // return exactly this group.
        const std::string back = platform::fromCp1251(platform::toCp1251(g->name));
        EXPECT_EQ(st->child(back), g.get()) << g->name;
    }
}

// The source returns one good controller with three passports and one at a station the project
// lacks. The usable parts are expected in the tree, and the rest is expected to cost one warning
// each without failing the load.
TEST(PickerCatalogue, ControllersFromTheSourceGetTheirOwnBranch) {
    testing_support::TempProject project;
    picker_test::writeFixtureProject(project);
    ControllerSource source = [](const std::string &) {
        ControllerEntry c;
        c.station = 3;
        c.address = 5;
        c.name = "ПЛК насосной";
        PassportEntry a;
        // The source leaves station and group at 0. The catalogue is expected to fill them from
        // the controller, which is why the look-ups below use station 3 and group 5.
        a.head = TPasspHead{0, kPasspTypeController, 0, 1};
        a.cipher = "AI1";
        a.name = "Давление на входе";
        PassportEntry t;
        t.head = TPasspHead{0, kPasspTypeControllerTU, 0, 1};
        t.kind = vtDiscrete;
        t.cipher = "DO1";
        PassportEntry local;
        // Type 1 is a type of the stations' own passports, not a controller type, so this entry
        // must be rejected even though its controller is accepted.
        local.head = TPasspHead{0, 1, 0, 99};
        c.passports = {a, t, local};
        c.points = {{1, "Ввод 1", 200, 100}};
        ControllerEntry stray;
        stray.station = 9;
        return std::vector<ControllerEntry>{c, stray};
    };
    Catalogue c;
    ASSERT_TRUE(c.load(project.projectFile(), source));
    EXPECT_EQ(c.warnings.size(), 2u); // the local type and the unknown station
    const Node *ctl = c.nodeByPath("Контроллеры\\Насосная\\ПЛК насосной");
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->kind, gtController);
    EXPECT_EQ(ctl->number, 5);
    EXPECT_EQ(ctl->parent->parent->kind, gtJLogicRoot);
    ASSERT_EQ(ctl->passports.size(), 2u);
    // The controller's number is part of a controller passport's identity.
    const PassportEntry *p = c.find(TPasspHead{3, kPasspTypeController, 5, 1});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->stationName, "Насосная");
    EXPECT_EQ(p->groupName, "ПЛК насосной");
    // The same station, type and passport number under address 6 must find nothing. A look-up that
    // ignored the group byte would wrongly return the passport of controller 5.
    EXPECT_EQ(c.find(TPasspHead{3, kPasspTypeController, 6, 1}), nullptr);
    EXPECT_EQ(c.find(TPasspHead{3, kPasspTypeControllerTU, 5, 1})->kind, vtDiscrete);
    const MeteringPoint *m = c.point(3, 5, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->currentRatio, 200);
    EXPECT_EQ(c.fullPath(*c.controller(3, 5), *m), "Контроллеры\\Насосная\\ПЛК насосной\\Ввод 1");
    // Path to string id and back must give the same path for controller passports too, not only
    // for those of the stations.
    EXPECT_EQ(c.pathByStringId(c.stringIdByPath(c.fullPath(*p))), c.fullPath(*p));
}

} // namespace

// The driver tags of the station's configurations: under the device's and the configuration's
// names, beside the catalogue's passports; devices of two configurations with one id apart.
TEST(PickerCatalogue, DriverTagsUnderTheirDevicesAndConfigurations) {
    testing_support::TempProject project;
    project.writeStations("MyName=Станция\nQuanStations=0\n");
    project.writeText("AcqServer/TagCalc.xml",
                      "<TagCalc><PasspType Id=\"1\" Name=\"Т\"><Group Id=\"0\" Name=\"Цех\">"
                      "<Passport Id=\"1\" Cipher=\"A\"/></Group></PasspType></TagCalc>",
                      true);
    project.writeText("AcqServer/AcqServer.xml",
                      "<?xml version=\"1.0\" encoding=\"windows-1251\"?><SDD_Base_cfg>"
                      "<cfg id=\"0\" name=\"Имитатор\" ModuleName=\"Drivers\\Simulator\\SimDriver.so\" Description=\"\" Active=\"True\"/>"
                      "<cfg id=\"2\" name=\"Второй\" ModuleName=\"Drivers\\Simulator\\SimDriver.so\" Description=\"\" Active=\"True\"/>"
                      "<cfg id=\"3\" name=\"Выключен\" ModuleName=\"Drivers\\Simulator\\SimDriver.so\" Description=\"\" Active=\"False\"/>"
                      "</SDD_Base_cfg>");
    const char *devices[] = {"Котёл", "Насос", "Лишний"};
    // The configuration ids are 0, 2 and 3, so the name is picked by 0 for id 0 and by id - 1
    // otherwise: 0, 1 and 2. The three files are alike except for the device name: each has device
    // 0 with tags 5 and 6.
    for (int id : {0, 2, 3})
        project.writeText("AcqServer/DevLibCfg" + std::to_string(id) + ".xml",
                          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><SDD_cnfg><module cfg=\"\"/>"
                                      "<dev id=\"0\" name=\"") + devices[id == 0 ? 0 : id - 1] +
                              "\" descr=\"\" cfg=\"\"><grp id=\"0\" name=\"RootGroup\" descr=\"\">"
                              "<tag id=\"5\" src=\"s\" name=\"Пила\" type=\"1\" descr=\"Пилообразный\" cfg=\"\"/>"
                              "<tag id=\"6\" src=\"s\" name=\"Ключ\" type=\"2\" descr=\"\" cfg=\"\"/>"
                              "</grp></dev></SDD_cnfg>",
                          true);
    Catalogue c;
    ASSERT_TRUE(c.load(project.projectFile(), {})) << c.error;
    const PassportEntry *saw = c.passportByPath("Паспорта\\Станция\\Котёл\\Имитатор\\Пила");
    ASSERT_NE(saw, nullptr);
    // The configuration must show in the type, since the device and tag ids repeat in each file:
    // 224 is expected for configuration 0 and 226 for configuration 2.
    EXPECT_EQ(saw->head.PasspType, 224);
    EXPECT_EQ(saw->head.PasspID, 5);
    EXPECT_EQ(saw->name, "Пилообразный");
    EXPECT_EQ(saw->kind, vtAnalog);
    const PassportEntry *key = c.passportByPath("Паспорта\\Станция\\Насос\\Второй\\Ключ");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->head.PasspType, 226);
    EXPECT_EQ(key->kind, vtDiscrete);
    EXPECT_NE(c.passportByPath("Паспорта\\Станция\\Цех\\Т\\A"), nullptr) << "the catalogue's own";
    EXPECT_EQ(c.passportByPath("Паспорта\\Станция\\Лишний\\Выключен\\Пила"), nullptr) << "inactive";
    // TagCatalogue::save of the station's catalogue never holds them.
    TagCatalogue tags;
    // Reads the station's file on its own: it still holds the single passport written above, so
    // the driver tags were added to the picker's catalogue only.
    ASSERT_TRUE(tags.load(project.path("AcqServer/TagCalc.xml")));
    EXPECT_EQ(tags.passports.size(), 1u);
}
