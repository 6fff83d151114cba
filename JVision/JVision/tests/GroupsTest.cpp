// Object groups: their XML, their edge cases, the visibility rules through a test mimic, the
// selection operations, and the properties dialog driven as a person would.
#include "JVisionTestSupport.h"

#include "Globals.h"
#include "JVisionFakeHost.h"
#include "MOGroupPropForm.h"
#include "Mnemo.h"
#include "SelectPasspFrame.h"
#include "XmlFiles.h"

#include "Platform/SafeFile.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The lamps built below share this class ID, so the objects of a test mimic differ just in ID,
// place and name.
const char *kLampClass = "{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}";

// The number becomes the last digit of the ID, so it must stay a single digit for the GUID to keep
// its length. It also sets the place: lamp 2 stands at left 20, top 10 and measures 20 by 10. The
// bounds check further down counts on these figures.
std::string lamp(int i) {
    return std::string("<Control ClassID=\"") + kLampClass + "\"><ID>{A0000001-0000-4000-8000-00000000000" +
           std::to_string(i) + "}</ID><Left>" + std::to_string(10 * i) + "</Left><Top>" + std::to_string(5 * i) +
           "</Top><Width>20</Width><Height>10</Height><Name>Лампа " + std::to_string(i) + "</Name></Control>";
}

// A group finds its members by ID, so this text must keep the same GUID pattern as lamp(). Number
// 9 has no lamp in the mimic and serves as a member that matches nothing.
std::string member(int i) { return "<Control ID=\"{A0000001-0000-4000-8000-00000000000" + std::to_string(i) + "}\"/>"; }

// A mimic whose passport records the test writes as the client library would.
class TestMimic : public TMnemo {
  public:
    TestMimic() : TMnemo(TGUID::create()) {}
    // Changes the record in place, so a group holding the same handle sees the new answer at its
    // next UpdateVisibility. The value not chosen by isAnalog is ignored, and the discrete branch
    // sets one byte and leaves the other value bytes as they were.
    void write(TPasspHandle h, uint8_t state, float analog, uint8_t discrete, bool isAnalog) {
        auto *r = const_cast<TPasspHandleRecord *>(h);
        r->State.State = state;
        if (isAnalog)
            setAnalogValue(r->State, analog);
        else
            r->State.Value.Bytes[0] = discrete;
    }
};

class Groups : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, so the tests may take the
    // catalogue as loaded. The Mnemos folder has to exist before load() writes its file there.
    void SetUp() override {
        catalogue_ = std::make_unique<jvtest::TestCatalogue>();
        ASSERT_TRUE(catalogue_->loaded);
        mnemos_ = QString::fromStdString(project_.folder()) + "Mnemos/";
        QDir().mkpath(mnemos_);
    }
    // Runs after the mimics local to a test body are gone and before the temporary project goes,
    // so the catalogue outlives the former and not the latter.
    void TearDown() override { catalogue_.reset(); }
    // A mimic of four lamps and the given groups, loaded into mimic.
    void load(TMnemo &mimic, const std::string &groups) {
        // The path is the same at each call, so a later load overwrites the mimic file of the one
        // before. The cases of the visibility test rely on that.
        const QString path = mnemos_ + "A0000001-0000-4000-8000-000000000000.xml";
        platform::replaceFile(QFile::encodeName(path).toStdString(),
                              "<Mnemo ID=\"{A0000001-0000-4000-8000-000000000000}\"><Name>M</Name><BkColor>1</BkColor>"
                              "<Engineering>False</Engineering><Width>300</Width><Height>200</Height><Controls>" +
                                  lamp(1) + lamp(2) + lamp(3) + lamp(4) + "</Controls><Groups>" + groups +
                                  "</Groups></Mnemo>");
        // LoadFromXML takes no path, so the name must be set first.
        mimic.FileName = path;
        ASSERT_TRUE(mimic.LoadFromXML()) << mimic.LoadErrors.join("\n").toStdString();
    }
    // Turns the lamp number, counted from 1, into an index counted from 0. This holds because
    // load() writes the lamps in the order 1 to 4 and they are read in that order.
    QWidget *control(TMnemo &m, int i) { return m.Objects[static_cast<size_t>(i - 1)]->Control; }

    // Declared first and so destroyed last: the project folder is still there while the catalogue
    // is taken down.
    testing_support::TempProject project_;
    std::unique_ptr<jvtest::TestCatalogue> catalogue_;
    QString mnemos_;
};

} // namespace

TEST_F(Groups, ReadWriteAndTheEdgeCases) {
    TestMimic m;
    // The Passp text holds hexadecimal fields: $DE is type 222, $00A1 is passport 161 and the
    // closing $02 is the value kind. The two limits are written with different decimal signs on
    // purpose, since a comma and a point must both be accepted.
    load(m, "<Group ID=\"{B0000001-0000-4000-8000-000000000001}\"><Name>Насосы</Name><Connected>True</Connected>"
            "<Passp>$01$DE$02$00A1$02</Passp><VisibleWhen>2</VisibleWhen><DownAnValue>0,5</DownAnValue>"
            "<UpAnValue>1.5</UpAnValue><HideInDesign>false</HideInDesign>" +
                member(1) + member(2) +
                "</Group>"
                // Members that match no object: the group disappears.
                "<Group ID=\"{B0000001-0000-4000-8000-000000000002}\"><Name>Пустая</Name><Control "
                "ID=\"{A0000001-0000-4000-8000-000000000009}\"/></Group>"
                // A Passp of an unbound group is not read; a group without a name gets a fresh one.
                "<Group ID=\"{B0000001-0000-4000-8000-000000000003}\"><Passp>$05$05$05$0005$02</Passp>" +
                member(3) +
                "</Group>"
                // Connected with an unreadable VisibleWhen: it keeps 0.
                "<Group ID=\"{B0000001-0000-4000-8000-000000000004}\"><Name>группа 1</Name><Connected>True"
                "</Connected><Passp>$01$01$00$0007$01</Passp><VisibleWhen>x</VisibleWhen><UpAnValue>9</UpAnValue>" +
                member(4) + "</Group>");
    // Four groups go in and three stay. The later ones move up, so Item(1) is the third group of
    // the file and Item(2) the fourth.
    ASSERT_EQ(m.Groups.Count(), 3);
    const TMOGroup *a = m.Groups.Item(0);
    EXPECT_EQ(a->ID, TGUID::parse("{B0000001-0000-4000-8000-000000000001}"));
    EXPECT_TRUE(a->Connected);
    EXPECT_EQ(a->Passp.PasspType, 222);
    EXPECT_EQ(a->Passp.PasspID, 0xA1);
    EXPECT_EQ(a->ValueKind, 2);
    EXPECT_EQ(a->VisibleWhen, 2);
    EXPECT_FLOAT_EQ(a->DownAnValue, 0.5f);
    EXPECT_FLOAT_EQ(a->UpAnValue, 1.5f);
    EXPECT_EQ(a->Members.size(), 2);
    const TMOGroup *unbound = m.Groups.Item(1);
    EXPECT_FALSE(unbound->Connected);
    EXPECT_EQ(unbound->Passp.StationID, 0);
    // The fresh name ignores case: "группа 1" is taken.
    EXPECT_EQ(unbound->Name, QStringLiteral("Группа 2"));
    const TMOGroup *bad = m.Groups.Item(2);
    EXPECT_TRUE(bad->Connected);
    EXPECT_EQ(bad->VisibleWhen, 0);
    // The 9 from the file is not taken over either, although that number by itself is readable.
    EXPECT_FLOAT_EQ(bad->UpAnValue, 0);

    // Written as read (the empty group is not written again) and read back the same.
    pugi::xml_document doc;
    m.Groups.WriteGroups(doc.append_child("Groups"), m.Objects);
    const std::string first = jv::xmlText(doc);
    EXPECT_EQ(first.find("Пустая"), std::string::npos);
    EXPECT_NE(first.find("<Passp>$01$DE$02$00A1$02</Passp>"), std::string::npos);
    // The limit was read from "0,5" and is written with a point. The written text therefore
    // differs from the input, which is why the round trip below compares the second writing with
    // the first.
    EXPECT_NE(first.find("<DownAnValue>0.5</DownAnValue>"), std::string::npos);
    TMOGroupList again;
    // Reading against the same objects lets the member IDs find the same controls again; with
    // other objects the groups would come back without members and vanish.
    again.ReadGroups(doc.child("Groups"), m.Objects);
    pugi::xml_document doc2;
    again.WriteGroups(doc2.append_child("Groups"), m.Objects);
    EXPECT_EQ(jv::xmlText(doc2), first);

    // Bounds in base coordinates.
    const TMOGroup::Bounds b = a->GetBounds();
    // Lamp 1 covers 10 to 30 across and 5 to 15 down, lamp 2 covers 20 to 40 and 10 to 20.
    // Together that is 10 to 40 and 5 to 20, hence width 30 and height 15.
    EXPECT_DOUBLE_EQ(b.Left, 10);
    EXPECT_DOUBLE_EQ(b.Top, 5);
    EXPECT_DOUBLE_EQ(b.Width, 30);
    EXPECT_DOUBLE_EQ(b.Height, 15);
}

TEST_F(Groups, SelectionOperations) {
    TestMimic m;
    load(m, "<Group ID=\"{B0000001-0000-4000-8000-000000000001}\"><Name>Группа 1</Name>" + member(3) + member(4) +
                "</Group>");
    QWidget *c1 = control(m, 1), *c2 = control(m, 2), *c3 = control(m, 3), *c4 = control(m, 4);
    // One member is enough here: the question is whether the selected controls share a group, not
    // whether the group is complete.
    EXPECT_TRUE(AllSelectedInOneGroup({c3}, m.Groups));
    EXPECT_FALSE(AllSelectedInOneGroup({c1, c3}, m.Groups));
    // The reverse question: both members of the group are selected, and the extra lamp 1 does not
    // spoil the answer.
    EXPECT_TRUE(AnyGroupFullySelected({c1, c3, c4}, m.Groups));
    EXPECT_FALSE(AnyGroupFullySelected({c3}, m.Groups));
    EXPECT_EQ(GroupIndexOf(c4, m.Groups), 0);
    EXPECT_EQ(GroupIndexOf(c1, m.Groups), -1);

    GroupSelection({c1}, m.Groups); // one control: nothing
    EXPECT_EQ(m.Groups.Count(), 1);
    // Three controls of which one belongs to another group: that group goes entirely.
    GroupSelection({c2, c1, c3}, m.Groups);
    // Lamp 4 was not selected, yet it loses its group as well. The old group is gone before the
    // new one is named, so "Группа 1" is free to be used again.
    ASSERT_EQ(m.Groups.Count(), 1);
    EXPECT_EQ(m.Groups.Item(0)->Name, QStringLiteral("Группа 1"));
    ASSERT_EQ(m.Groups.Item(0)->Members.size(), 3);
    // Members keep the order of the selection, not that of the objects on the mimic.
    EXPECT_EQ(m.Groups.Item(0)->Members[0], c2);
    EXPECT_EQ(GroupIndexOf(c4, m.Groups), -1);
    // Lamp 1 sits in the group just made, so that group is dissolved in turn, and again one group
    // is left.
    GroupSelection({c4, c1}, m.Groups);
    ASSERT_EQ(m.Groups.Count(), 1);
    EXPECT_EQ(m.Groups.Item(0)->Name, QStringLiteral("Группа 1"));
    EXPECT_EQ(m.Groups.FreshName(), QStringLiteral("Группа 2"));
    // One selected member is enough to dissolve the whole group; lamp 1 is freed too.
    UngroupSelection({c4}, m.Groups);
    EXPECT_EQ(m.Groups.Count(), 0);
}

TEST_F(Groups, VisibilityRules) {
    struct Case {
        // Rule 0 shows the members at value one, rule 1 at value zero, rule 2 at an error. States
        // 77 and 254 hide them under rules 0 and 1 and show them under rule 2, whereas state 3
        // does not count as an error for rule 2.
        uint8_t when;
        uint8_t kind; // value kind of the group's passport
        float analog;
        uint8_t discrete;
        uint8_t state;
        bool visible;
    } cases[] = {
        {0, 2, 0, 1, 0, true},    {0, 2, 0, 0, 0, false},   {0, 2, 0, 1, 77, false}, {0, 2, 0, 1, 254, false},
        {1, 2, 0, 0, 0, true},    {1, 2, 0, 1, 0, false},   {1, 2, 0, 0, 77, false}, {1, 2, 0, 0, 254, false},
        {2, 2, 0, 1, 0, false},   {2, 2, 0, 0, 77, true},   {2, 2, 0, 1, 254, true}, {2, 2, 0, 0, 3, false},
        // An analog 0.5: byte 20 is 0, the value is "one".
        {0, 1, 0.5f, 0, 0, true}, {1, 1, 0.5f, 0, 0, false}, {1, 1, 0.0f, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.when) + " kind " + std::to_string(c.kind) + " value " +
                     std::to_string(c.analog) + "/" + std::to_string(c.discrete) + " state " + std::to_string(c.state));
        jv::Program().AdjustMode = false;
        // A new mimic for each case, so no group carries over the answer it remembers from the
        // case before.
        TestMimic m;
        char passp[32];
        // Puts the value kind into the last field: kind 1 gives $01$01$00$0007$01, which is 17
        // characters and fits the buffer.
        std::snprintf(passp, sizeof passp, "$01$01$00$0007$%02X", c.kind);
        load(m, "<Group ID=\"{B0000001-0000-4000-8000-000000000001}\"><Name>Г</Name><Connected>True</Connected><Passp>" +
                    std::string(passp) + "</Passp><VisibleWhen>" + std::to_string(c.when) + "</VisibleWhen>" +
                    member(1) + member(2) + "</Group>");
        TMOGroup *g = m.Groups.Item(0);
        // write() dereferences this record, so the case must stop here if the group got none.
        ASSERT_NE(g->Record, nullptr);
        // Bound with a record: off the mimic until the first poll decides.
        EXPECT_FALSE(m.IsOnMimic(control(m, 1)));
        EXPECT_TRUE(m.IsOnMimic(control(m, 3)));
        // A first answer that differs from what the group remembers, then the case's own.
        m.write(g->Record, c.state == 5 ? 6 : 5, 1.0f, 1, c.kind != 2);
        g->UpdateVisibility(&m);
        m.write(g->Record, c.state, c.analog, c.discrete, c.kind != 2);
        g->UpdateVisibility(&m);
        EXPECT_EQ(m.IsOnMimic(control(m, 1)), c.visible);
        EXPECT_EQ(m.IsOnMimic(control(m, 2)), c.visible);
    }
    jv::Program().AdjustMode = false;
    // Unbound groups show their members in work mode; HideInDesign hides them in set-up mode.
    TestMimic m;
    load(m, "<Group ID=\"{B0000001-0000-4000-8000-000000000001}\"><Name>Г</Name><HideInDesign>True</HideInDesign>" +
                member(1) + "</Group><Group ID=\"{B0000001-0000-4000-8000-000000000002}\"><Name>Ошибка</Name>"
                            "<Connected>True</Connected><Passp>$01$01$00$0007$02</Passp><VisibleWhen>2</VisibleWhen>" +
                member(2) + "</Group>");
    EXPECT_TRUE(m.IsOnMimic(control(m, 1)));
    // Called directly while AdjustMode stays false, so the check covers the group's own set-up
    // rule apart from the program's mode switch.
    m.Groups.Item(0)->ShowForSetUp(&m);
    EXPECT_FALSE(m.IsOnMimic(control(m, 1)));
    m.Groups.Item(1)->ShowForSetUp(&m);
    EXPECT_TRUE(m.IsOnMimic(control(m, 2)));
    // Connected, no record, "at error": on the mimic in work mode.
    m.Groups.Item(1)->Record = nullptr;
    m.Groups.Item(1)->ShowForWork(&m);
    EXPECT_TRUE(m.IsOnMimic(control(m, 2)));
}

TEST_F(Groups, PropertiesDialogDrivenByHand) {
    TestMimic m;
    load(m, "<Group ID=\"{B0000001-0000-4000-8000-000000000001}\"><Name>Освещение</Name>" + member(1) + member(2) +
                "</Group>");
    TMOGroup *g = m.Groups.Item(0);
    // The picker "chooses" one discrete passport.
    TPasspHead chosen{1, 1, 0, 42};
    // The fake host hands out a pointer to this list, and the list points to chosen. Both must
    // therefore live as long as the forms below.
    TPasspHeadPtrList chosenList{&chosen};
    catalogue_->host.answer("SelectPassp", &chosenList);
    catalogue_->host.answer("GetPasspValueType", uint8_t(2));
    // An empty or missing passport still gets its type name, but no cipher or name, and the answer
    // is false. The frame thus meets both outcomes, before and after the choice.
    catalogue_->host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *info) {
        info->PasspTypeName = QStringLiteral("Дискретные сигналы");
        info->Cipher = h && h->PasspID ? QStringLiteral("DI-42") : QString();
        info->ParamName = h && h->PasspID ? QStringLiteral("Освещение цеха") : QString();
        return h && h->PasspID != 0;
    });

    {
        TMOGroupPropForm form(g, QPoint(40, 30));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства группы объектов"));
        EXPECT_EQ(form.GroupNameEdit->text(), QStringLiteral("Освещение"));
        EXPECT_FALSE(form.PasspFrame->isEnabled());
        EXPECT_FALSE(form.VisibleWhenComboBox->isEnabled());
        EXPECT_TRUE(catalogue_->host.callsOf("SelectPassp").empty());
        // Ticking with an empty passport opens the chooser at once.
        form.ConnectedCheckBox->click();
        EXPECT_EQ(catalogue_->host.callsOf("SelectPassp").size(), 1u);
        EXPECT_EQ(catalogue_->host.callsOf("SelectPassp")[0].args.value(0), QStringLiteral("2")); // kind 2
        EXPECT_TRUE(form.PasspFrame->isEnabled());
        EXPECT_EQ(form.PasspFrame->IdLabel->text(), QStringLiteral("42"));
        EXPECT_EQ(form.PasspFrame->CipherLabel->text(), QStringLiteral("DI-42"));
        form.GroupNameEdit->setText(QStringLiteral("Свет цеха"));
        form.VisibleWhenComboBox->setCurrentIndex(1);
        form.show();
        testing_support::grabToPng(&form, "JVision-MOGroupPropForm");
        testing_support::grabToPng(form.PasspFrame, "JVision-SelectPassp_Frame");
        // Cancel changes nothing.
        form.CancelButton->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(g->Name, QStringLiteral("Освещение"));
    EXPECT_FALSE(g->Connected);
    {
        TMOGroupPropForm form(g, QPoint(40, 30));
        // The cancelled form left the passport empty, so this tick asks the picker again and gets
        // passport 42 once more.
        form.ConnectedCheckBox->click();
        form.GroupNameEdit->setText(QStringLiteral("Свет цеха"));
        form.VisibleWhenComboBox->setCurrentIndex(1);
        form.OkButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(g->Name, QStringLiteral("Свет цеха"));
    EXPECT_TRUE(g->Connected);
    EXPECT_EQ(g->Passp.PasspID, 42);
    EXPECT_EQ(g->ValueKind, 2);
    // The rule is the index in the combo box, so the order of its items must match the numbers
    // used in the XML.
    EXPECT_EQ(g->VisibleWhen, 1);
    // The information button opens the picker's window at the frame's corner.
    {
        // The group is connected by now, so opening the form enables the frame without another
        // tick.
        TMOGroupPropForm form(g, QPoint(40, 30));
        EXPECT_TRUE(form.PasspFrame->isEnabled()); // applied as if clicked
        form.PasspFrame->InfoButton->click();
        EXPECT_EQ(catalogue_->host.callsOf("ShowPasspInfo").size(), 1u);
    }
    EXPECT_FALSE(catalogue_->host.callsOf("ClosePasspInfo").empty()); // the frame closes the window when it goes
}
