// The signal tree: registration, the tree's structure and cells over a scripted picker, the polled
// set against the real parts (the acquisition server with its passport module on loopback, the
// real client library and the real picker), an unbound client library, the settings window and
// the write dialog, and the round trip.
#include "FakeHostPicker.h"
#include "FreePort.h"
#include "HxParamValueCheckBorders.h"
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"
#include "ServerProcess.h"
#include "SignalTreeCfg.h"
#include "SignalTreeUnit.h"
#include "TempProject.h"
#include "TestEnv.h"

#include "AcqSrvClnt.h"
#include "Platform/Cp1251.h"
#include "Platform/Gdi/Gdi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <QVariant>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace signaltree;
using testing_support::FakeHost;
using testing_support::LogCapture;
using testing_support::WhenModal;

namespace {

// Runs the event loop between tries, so timers, repaints and queued signals go on while the test
// waits. The condition is tested before the time, so one that already holds succeeds at once;
// after ms milliseconds the result is false.
bool waitFor(const std::function<bool()> &condition, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Fills the package's global service pointers from the fake host, as the tests here construct the
// tree without registering the package. It must run before a tree is made: the constructor asks
// ModeInfo and RebuildTree asks ParamPicker.
void takeHost(FakeHost &host) {
    ParamPicker = host.GetInterface<IJVParamPicker6>();
    FontDialog = host.GetInterface<IJVFontDialog>();
    ColorDialog = host.GetInterface<IJVColorDialog>();
    PasspErrors = host.GetInterface<IJVPasspErrors2>();
    Transparency = host.GetInterface<IJVTransparency>();
    WritePas = host.GetInterface<IJVWritePas>();
    ModeInfo = host.GetInterface<IJVModeInfo>();
}

// Clears the globals so that none still points into a fake host that is about to be destroyed.
void releaseHost() {
    ParamPicker = nullptr;
    FontDialog = nullptr;
    ColorDialog = nullptr;
    PasspErrors = nullptr;
    Transparency = nullptr;
    WritePas = nullptr;
    ModeInfo = nullptr;
}

void shortMarks(FakeHost &host) {
    // Codes 0 to 4 give no mark, 43, 77 and 254 have marks of their own, and the rest share one
    // text: code 5 gives "ОШ".
    host.handle<void(uint8_t, QString &)>("GetShortErrorString", [](uint8_t code, QString &text) {
        text = code <= 4 ? QString() : code == 43 ? "-" : code == 77 ? "?" : code == 254 ? "#" : "ОШ";
    });
}

// ---------------------------------------------------------------------------------------------
// A scripted picker: a tree of named groups with kinds and passports.

struct ScriptGroup {
    QString name;
    // Passed on by EnumGroup; the structure test expects kind 2 in bold and kind 5 in the normal
    // face.
    uint8_t kind;
    std::vector<ScriptGroup> groups;
    std::vector<std::pair<uint16_t, uint8_t>> passports; // number, value kind
};

// Answers the tree's browsing calls from a ScriptGroup tree and keeps a current position like the
// real picker. The handlers capture this, so the object must stay where it is and live as long as
// the host may call them.
class ScriptedPicker {
  public:
    ScriptedPicker(FakeHost &host, ScriptGroup root) : root_(std::move(root)) {
        // Goes to a path from the root. "Все\Котельная\Насосы" drops the first part, finds the
        // other two level by level and leaves two entries in path_. An unknown part gives false,
        // with path_ holding the groups found so far. The root's name is compared last.
        host.handle<bool(const QString &)>("SetBrowsePos", [this](const QString &path) {
            path_.clear();
            const ScriptGroup *g = &root_;
            if (path.isEmpty())
                return false;
            for (const QString &part : path.split('\\').mid(1)) {
                auto it = std::find_if(g->groups.begin(), g->groups.end(), [&](const auto &x) { return x.name == part; });
                if (it == g->groups.end())
                    return false;
                g = &*it;
                path_.push_back(g);
            }
            return path.split('\\').front() == root_.name;
        });
        // Mode 0 goes one level up and stays at the root without an error; other modes enter the
        // subgroup of the given name, or give false and leave the position alone.
        host.handle<bool(int32_t, const QString &)>("ChangeBrowsePos", [this](int32_t mode, const QString &name) {
            const ScriptGroup *g = here();
            if (mode == 0) {
                if (!path_.empty())
                    path_.pop_back();
                return true;
            }
            for (const ScriptGroup &s : g->groups)
                if (s.name == name) {
                    path_.push_back(&s);
                    return true;
                }
            return false;
        });
        // Lists the subgroups of the current position. The array and the names belong to the
        // picker and hold only until the next call, so the caller has to copy what it keeps.
        host.handle<int32_t(int32_t &, TPickerTreeItem *&)>("EnumGroup", [this](int32_t &count, TPickerTreeItem *&out) {
            const ScriptGroup *g = here();
            names_.clear();
            items_.clear();
            for (const ScriptGroup &s : g->groups)
                names_.push_back(QByteArray::fromStdString(platform::qToCp1251(s.name)));
            // A second loop, because the items point into the byte arrays of names_, which must be
            // complete before their addresses are taken.
            for (size_t i = 0; i < g->groups.size(); ++i)
                items_.push_back({names_[i].constData(), g->groups[i].kind, 0, int32_t(10 + i)});
            count = int32_t(items_.size());
            out = items_.data();
            return 0;
        });
        host.handle<int32_t(int32_t &, TPassp **&, int32_t *&)>(
            "EnumPassp", [this](int32_t &count, TPassp **&out, int32_t *&images) {
                // Counted so that a test can tell whether the tree was rebuilt.
                ++enumPassp;
                const ScriptGroup *g = here();
                // Brought to full size before any address is taken; growing the vector later would
                // move the records and leave pointers_ dangling.
                records_.assign(g->passports.size(), TPassp{});
                pointers_.clear();
                images_.clear();
                for (size_t i = 0; i < g->passports.size(); ++i) {
                    // The last field is the passport's number, which GetPasspInfo below turns into
                    // the cipher: number 4 is shown as P4.
                    records_[i].Head = TPasspHead{0, 1, 1, g->passports[i].first};
                    records_[i].ValueType = g->passports[i].second;
                    pointers_.push_back(&records_[i]);
                    // Image 0 is for analog passports, 1 for the others.
                    images_.push_back(g->passports[i].second == vtAnalog ? 0 : 1);
                }
                count = int32_t(records_.size());
                out = pointers_.data();
                images = images_.data();
                return 0;
            });
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *i) {
            *i = TPasspInfo{};
            i->Cipher = QStringLiteral("P%1").arg(h->PasspID);
            i->Units = QStringLiteral("ед");
            i->UpMeasuringBorder = 100;
            i->DownMeasuringBorder = 0;
            // Number 999 plays the passport without information: the tree must show its
            // replacement text and no units, although the record was filled in.
            return h->PasspID != 999;
        });
    }
    int enumPassp = 0;

  private:
    // An empty path stands for the root, which has no entry of its own in path_.
    const ScriptGroup *here() const { return path_.empty() ? &root_ : path_.back(); }
    ScriptGroup root_;
    // Pointers into root_, valid because root_ is not changed after construction.
    std::vector<const ScriptGroup *> path_;
    std::vector<QByteArray> names_;
    std::vector<TPickerTreeItem> items_;
    std::vector<TPassp> records_;
    std::vector<TPassp *> pointers_;
    std::vector<int32_t> images_;
};

// The tree behind the scripted tests: the root holds two groups and passport 4. "Котельная" holds
// a group with two discrete passports, an empty group, and the passports 1, 2 and 999. Row numbers
// in the tests follow from this order, so a change here moves them.
ScriptGroup sampleTree() {
    return {"Все", 4,
            {{"Котельная", 2,
              {{"Насосы", 3, {}, {{11, vtDiscrete}, {12, vtDiscrete}}}, {"Пустая", 1, {}, {}}},
              {{1, vtAnalog}, {2, vtDiscrete}, {999, vtAnalog}}},
             {"Прочее", 5, {}, {{3, vtAnalog}}}},
            {{4, vtAnalog}}};
}

// Gives each test a fresh host, scripted picker and parent window. A tree made in a test body is
// destroyed before TearDown clears the globals.
class ScriptFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        shortMarks(host);
        takeHost(host);
        mimic.resize(400, 400);
        mimic.show();
    }
    void TearDown() override { releaseHost(); }
    // Restores a tree in the order of a load: properties first, then AfterRestoreProperties, which
    // builds the rows from them. The tree stays in set-up or work mode as its constructor found
    // it, and nothing is polled until a test calls SetWorkMode or MnemoShow.
    std::unique_ptr<TSignalTree> make(const QString &group, bool autoExpand = false) {
        auto t = std::make_unique<TSignalTree>(&mimic);
        t->PPasspGroupName = group;
        t->PAutoExpand = autoExpand;
        t->resize(300, 300);
        t->show();
        t->AfterRestoreProperties(false);
        return t;
    }
    // The names of one level in model order, with "/" after a group, so that a single comparison
    // checks order, kind and text.
    static QStringList rows(TSignalTree *t, const QModelIndex &parent = {}) {
        QStringList out;
        for (int r = 0; r < t->Model->rowCount(parent); ++r) {
            const QModelIndex i = t->Model->index(r, 0, parent);
            out << i.data().toString() + (t->Model->GroupOf(i) ? "/" : "");
        }
        return out;
    }
    testing_support::PrivateSettings settings;
    FakeHost host;
    // Declared after host, which its constructor needs.
    ScriptedPicker picker{host, sampleTree()};
    QWidget mimic;
};

TEST_F(ScriptFixture, GroupsComeFirstBoldKindsAndRootLinesOnlyWithASubgroup) {
    auto t = make("Все");
    EXPECT_EQ(rows(t.get()), (QStringList{"Котельная/", "Прочее/", "P4"}));
    EXPECT_TRUE(t->VTPassports->rootIsDecorated());
    const QModelIndex boiler = t->Model->index(0, 0);
    // The groups come before the passports although the picker is asked for each kind separately;
    // 999 has the text for a missing cipher.
    EXPECT_EQ(rows(t.get(), boiler), (QStringList{"Насосы/", "Пустая/", "P1", "P2", "Шифр не известен"}));
    EXPECT_TRUE(t->Model->index(0, 0).data(Qt::FontRole).value<QFont>().bold()); // kind 2
    EXPECT_FALSE(t->Model->index(1, 0).data(Qt::FontRole).value<QFont>().bold()); // kind 5
    EXPECT_FALSE(t->Model->hasChildren(t->Model->index(1, 0, boiler))); // the empty group
    EXPECT_EQ(t->Model->index(2, 2, boiler).data().toString(), QStringLiteral("ед"));
    EXPECT_TRUE(t->Model->index(4, 2, boiler).data().toString().isEmpty()); // no information
    // Passports only: no root lines; a name the picker does not know: an empty tree.
    auto only = make("Все\\Прочее");
    // The position itself may be a group without subgroups: its passports become the top level and
    // there is nothing to expand.
    EXPECT_EQ(rows(only.get()), QStringList{"P3"});
    EXPECT_FALSE(only->VTPassports->rootIsDecorated());
    auto none = make("");
    EXPECT_TRUE(rows(none.get()).isEmpty());
    EXPECT_FALSE(none->VTPassports->rootIsDecorated());
    // Auto expansion: every branch open at once.
    auto open = make("Все", true);
    EXPECT_TRUE(open->VTPassports->isExpanded(open->Model->index(0, 0)));
    // The second level counts too: "Насосы" inside "Котельная" is open without a click.
    EXPECT_TRUE(open->VTPassports->isExpanded(open->Model->index(0, 0, open->Model->index(0, 0))));
}

TEST_F(ScriptFixture, CellTextsMarksAndSetUpMode) {
    auto t = make("Все\\Котельная");
    t->PTrueText = QStringLiteral("Вкл");
    t->PFalseText = QStringLiteral("Выкл");
    t->PMarkDiscrParams = true;
    t->PTrueFontColor = 0x0000FF;
    t->PFalseFontColor = 0x00FF00;
    // Rows 0 and 1 are the two subgroups, so the passports begin at row 2: passport 1 is analog,
    // passport 2 discrete. Column 1 is the value.
    const QModelIndex analog = t->Model->index(2, 1), discrete = t->Model->index(3, 1);
    TPTPassport *a = t->Model->PassportOf(analog);
    TPTPassport *d = t->Model->PassportOf(discrete);
    ASSERT_TRUE(a && d);
    EXPECT_EQ(analog.data().toString(), QStringLiteral("#")); // not polled yet
    struct Case {
        TPTPassport *p;
        uint8_t state;
        float value;
        int digits;
        const char *text;
        int colour; // -1: the normal font colour
    };
    // A state up to 4 shows the value, a higher one its mark. 12.75 with one digit becomes "12.8",
    // and state 3 still shows -0.50. Discrete passports get a colour only with a value: state 4
    // with 1 is coloured, 43 and 254 are not.
    const std::vector<Case> cases = {
        {a, 0, 12.75f, 1, "12.8", -1},     {a, 3, -0.5f, 2, "-0.50", -1},  {a, 0, 1234567.0f, 0, "1234567", -1},
        {a, 0, 0.0004f, 2, "0.00", -1},    {a, 77, 1, 2, "?", -1},         {a, 5, 1, 2, "ОШ", -1},
        {d, 0, 0, 2, "Выкл", 0x00FF00},   {d, 4, 1, 2, "Вкл", 0x0000FF},  {d, 43, 1, 2, "-", -1},
        {d, 254, 1, 2, "#", -1},
    };
    for (const Case &c : cases) {
        c.p->State->State = c.state;
        // The whole value is cleared first, because a discrete case sets only its first byte and
        // the rest would keep the previous case's bits. Writing to the record directly works
        // because the passport is not polled, so ReadState takes the record as it is.
        c.p->State->Value.AsInt = 0;
        if (c.p == a)
            c.p->State->Value.AsFloat = c.value;
        else
            c.p->State->Value.Bytes[0] = uint8_t(c.value);
        t->PDigitsAfterPoint = c.digits;
        const QModelIndex i = c.p == a ? analog : discrete;
        EXPECT_EQ(i.data().toString(), QString::fromUtf8(c.text)) << c.text;
        const QVariant fg = i.data(Qt::ForegroundRole);
        // Without a foreground of its own the cell returns no colour, and the view uses its normal
        // one.
        if (c.colour < 0)
            EXPECT_FALSE(fg.isValid()) << c.text;
        else
            EXPECT_EQ(fg.value<QBrush>().color(), platform::gdi::ResolveColor(c.colour)) << c.text;
    }
    // Set-up mode: zero and the text for 0, whatever the records hold.
    t->PDigitsAfterPoint = 2;
    // These records would show "?" and "Вкл" in work mode, so the texts below can only come from
    // the set-up mode branch of ReadState.
    a->State->State = 77;
    d->State->State = 0;
    d->State->Value.Bytes[0] = 1;
    t->SetAdjustMode();
    EXPECT_EQ(analog.data().toString(), QStringLiteral("0.00"));
    EXPECT_EQ(discrete.data().toString(), QStringLiteral("Выкл"));
}

TEST_F(ScriptFixture, SettersCorrectWhatTheyStore) {
    TSignalTree t(&mimic);
    struct Case {
        const char *property;
        int value, stored;
    };
    // The period has a floor of 100: 50 is stored as 100, while 100 and 101 stay. Negative digits
    // and column widths become 0, and a valid width is kept.
    const std::vector<Case> cases = {{"PPollingPeriod", 50, 100},  {"PPollingPeriod", 100, 100},
                                     {"PPollingPeriod", 101, 101}, {"PDigitsAfterPoint", -3, 0},
                                     {"PColParamWidth", -1, 0},    {"PColValWidth", -1, 0},
                                     {"PColMsrUnitsWidth", -1, 0}, {"PColParamWidth", 77, 77}};
    for (const Case &c : cases) {
        // Set by name through the meta-object, the way a loaded project or an editor would do it,
        // so the property's own setter is what runs.
        t.setProperty(c.property, c.value);
        EXPECT_EQ(t.property(c.property).toInt(), c.stored) << c.property << " " << c.value;
    }
    TMOPropList published, stored;
    t.GetPublishedMOPropList(published);
    t.GetStoredMOPropList(stored);
    // The stored list has one entry more: the group name is saved but not published.
    EXPECT_EQ(published.Count(), 20);
    EXPECT_EQ(stored.Count(), 21);
    // The first and the last entry fix both ends of the stored order.
    EXPECT_EQ(stored.GetItem(0)->Name, QStringLiteral("PPasspGroupName"));
    EXPECT_EQ(stored.GetItem(20)->Name, QStringLiteral("PAllowWritePassp"));
}

TEST_F(ScriptFixture, LookAndScaleFollowTheSettings) {
    auto t = make("Все\\Котельная");
    struct Case {
        double scale;
        bool border, units;
        int col0, col1, col2, rowHeight;
    };
    // The widths 130, 50 and 35 and the row height 17 are multiplied by the scale and the fraction
    // is dropped: at 1.5, 35 gives 52.5 and becomes 52, and 17 gives 25.5 and becomes 25.
    const std::vector<Case> cases = {{1.0, true, false, 130, 50, 35, 17},
                                     {2.0, false, true, 260, 100, 70, 34},
                                     {1.5, true, true, 195, 75, 52, 25}};
    for (const Case &c : cases) {
        t->PShowBorder = c.border;
        t->PShowColMsrUnits = c.units;
        t->ApplyLook();
        t->ScaleChanged(c.scale);
        EXPECT_EQ(t->VTPassports->frameShape() != QFrame::NoFrame, c.border) << c.scale;
        EXPECT_EQ(t->VTPassports->isColumnHidden(2), !c.units) << c.scale;
        EXPECT_EQ(t->VTPassports->columnWidth(0), c.col0) << c.scale;
        EXPECT_EQ(t->VTPassports->columnWidth(1), c.col1) << c.scale;
        if (c.units) // a hidden column has no width in the view
            EXPECT_EQ(t->VTPassports->columnWidth(2), c.col2) << c.scale;
        // Row 2 is passport 1, after the two subgroups.
        EXPECT_EQ(t->VTPassports->visualRect(t->Model->index(2, 0)).height(), c.rowHeight) << c.scale;
    }
}

// Runs the tree with a library that could not be bound: the structure must still be built, and the
// methods that would use the group must return without a call.
TEST(SignalTreeUnbound, ALibraryLackingAnExportGivesNoGroupAndNoCalls) {
    FakeHost host;
    shortMarks(host);
    takeHost(host);
    ScriptedPicker picker(host, sampleTree());
    LogCapture log;
    // The load must fail here, or the constructor would take its normal branch.
    EXPECT_FALSE(AcqSrvClnt::LoadAcqSrvClntDLL(STUB_CLIENT_DIR));
    QWidget mimic;
    // Declared after mimic, so it is destroyed first and leaves its parent's child list before the
    // parent goes.
    TSignalTree t(&mimic);
    EXPECT_FALSE(t.HasPollingGroup());
    // One warning for the tree, written by the constructor; later calls stay silent.
    EXPECT_EQ(log.count("the acquisition client library is not bound"), 1);
    t.PPasspGroupName = QStringLiteral("Все\\Котельная");
    t.resize(300, 300);
    t.show();
    t.AfterRestoreProperties(false);
    // SetWorkMode and MnemoShow both reach RefreshPolledSet, which must stop at its first test.
    t.SetWorkMode();
    t.MnemoShow(true);
    EXPECT_TRUE(t.Polled().empty());
    // A passport that was never polled keeps the mark of state 254.
    EXPECT_EQ(t.Model->index(2, 1).data().toString(), QStringLiteral("#"));
    releaseHost();
}

// ---------------------------------------------------------------------------------------------
// The real parts.

std::string catalogue() {
    // Three groups of 100 passports with the ids 1 to 300. Each tenth one (10, 20 and so on) is
    // discrete with the value 1; the others are analog and their value equals their id. The
    // borders are 0 and 100, so T101 starts out above its upper border, which the write test uses.
    std::string x = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n";
    x += "  <PasspType Id=\"1\" Name=\"Расчёт\">\n";
    int id = 1;
    for (const char *group : {"Котельная", "Насосная", "Склад"}) {
        // The group id comes from the next passport id: 1 gives 1, 101 gives 2 and 201 gives 3.
        x += std::string("    <Group Id=\"") + std::to_string(id / 100 + 1) + "\" Name=\"" + group + "\">\n";
        for (int i = 0; i < 100; ++i, ++id) {
            const bool discrete = i % 10 == 9;
            x += "      <Passport Id=\"" + std::to_string(id) + "\" Cipher=\"T" + std::to_string(id) + "\" Name=\"Т" +
                 std::to_string(id) + "\" Kind=\"" + (discrete ? "2" : "1") + "\" Value=\"" +
                 std::to_string(discrete ? 1 : id) + "\" Min=\"0\" Max=\"100\"/>\n";
        }
        x += "    </Group>\n";
    }
    x += "  </PasspType>\n</TagCalc>\n";
    return x; // written in windows-1251 by the project
}

// Tests against a real server process and the real client library. Both are started once for the
// whole suite because they are slow to set up; host, picker and parent window are new for each
// test.
class LiveFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        project = new testing_support::TempProject;
        const uint16_t port = testing_support::freeUdpPortPair();
        project->writeStations("MyName=Станция\r\nMyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) + "\r\nTimeOut=300");
        // The project's files have to be complete before the server starts, since it is given this
        // project.
        project->writeText("AcqServer/TagCalc.xml", catalogue());
        server = new testing_support::ServerProcess(project->projectFile());
        ASSERT_TRUE(server->waitStarted()) << server->output();
        ASSERT_TRUE(AcqSrvClnt::LoadAcqSrvClntDLL(testing_support::binDir()));
        file = project->projectFile();
        library = testing_support::binDir() + "/AcqSrvClnt.so";
        // The structure only borrows the two strings, so they are static members that stay alive
        // with the suite.
        const AcqSrvClnt::TAcqSrvClntInit init{0, file.c_str(), library.c_str()};
        ASSERT_EQ(AcqSrvClnt::InitAcqSrvClnt(0, &init), 0);
    }
    static void TearDownTestSuite() {
        // The set-up may have stopped at a failed assertion before the library was loaded.
        if (AcqSrvClnt::AcqSrvClntLoaded())
            AcqSrvClnt::DeinitAcqSrvClnt(0);
        AcqSrvClnt::FreeAcqSrvClntDLL();
        // The server goes before the project whose files it runs on.
        delete server;
        delete project;
    }
    void SetUp() override {
        ASSERT_TRUE(picker.ok()) << picker.error();
        // Must come before the handler below, which takes the place of the forwarder's own
        // GetPasspInfo.
        picker.forwardBrowsing(host);
        // The borders of the catalogue's passports (the forwarder passes the texts only).
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *i) {
            *i = TPasspInfo{};
            i->Cipher = QStringLiteral("T%1").arg(h->PasspID);
            i->DownMeasuringBorder = 0;
            i->UpMeasuringBorder = 100;
            // Type 1 is the only passport type the catalogue defines.
            return h->PasspType == 1;
        });
        shortMarks(host);
        takeHost(host);
        mimic.resize(400, 400);
        mimic.show();
    }
    void TearDown() override { releaseHost(); }
    std::unique_ptr<TSignalTree> make(const QString &group) {
        auto t = std::make_unique<TSignalTree>(&mimic);
        t->PPasspGroupName = group;
        // Small enough that only some of a group's 100 rows fit, which the tests of the polled set
        // depend on.
        t->resize(260, 200);
        t->show();
        t->AfterRestoreProperties(false);
        return t;
    }
    // A set, so that it compares directly with Polled(), whatever the order of the rows.
    static std::set<TPTPassport *> visible(TSignalTree *t) {
        const auto v = t->VisiblePassports();
        return {v.begin(), v.end()};
    }
    static int groupRecords(TSignalTree *t) {
        // Starts at -1 so that a call that fills in nothing cannot pass for an empty group.
        int32_t cycle = 0, records = -1, errors = 0;
        AcqSrvClnt::GetPollingInfo(0, t->PollingGroup, &cycle, &records, &errors);
        return records;
    }

    static inline testing_support::TempProject *project = nullptr;
    static inline testing_support::ServerProcess *server = nullptr;
    static inline std::string file, library;
    testing_support::PrivateSettings settings;
    FakeHost host;
    testing_support::FakeHostPicker picker{host, project->projectFile()};
    QWidget mimic;
};

// Follows one passport, the first row, through its life in the group: polled, scrolled out, back
// in with the mark, answered, hidden and shown, and kept in set-up mode.
TEST_F(LiveFixture, ThePolledSetFollowsTheVisibleRows) {
    auto t = make("Паспорта\\Станция\\Котельная\\Расчёт");
    ASSERT_EQ(t->Model->rowCount(), 100);
    t->SetWorkMode();
    const auto first = visible(t.get());
    // With fewer than 20 of the 100 rows visible, polling the whole tree instead of the view would
    // be noticed.
    ASSERT_GT(first.size(), 3u);
    ASSERT_LT(first.size(), 20u);
    EXPECT_EQ(t->Polled(), first);
    EXPECT_EQ(groupRecords(t.get()), int(first.size()));
    // Answers arrive: the values of the catalogue.
    TPTPassport *top = t->Model->PassportOf(t->Model->index(0, 1));
    ASSERT_TRUE(waitFor([&] { return t->ReadState(*top).State == 0; }));
    // The first passport of the catalogue has the id and the value 1.
    EXPECT_EQ(t->Model->index(0, 1).data().toString(), QStringLiteral("1.00"));
    ASSERT_TRUE(waitFor([&] { return t->Repaints() > 0; }));
    // Scrolled to the end: the first rows leave the group, the last enter it.
    QTest::keyClick(t->VTPassports, Qt::Key_End);
    // The scroll bar's signal runs RefreshPolledSet directly, so the new set can be read in the
    // next lines without waiting.
    t->VTPassports->verticalScrollBar()->setValue(t->VTPassports->verticalScrollBar()->maximum());
    const auto last = visible(t.get());
    EXPECT_EQ(t->Polled(), last);
    // The library counts its record slots, freed ones too: those of the rows that left are reused.
    EXPECT_GE(groupRecords(t.get()), int(last.size()));
    // The rows that left must be removed before the new ones are added; in the opposite order the
    // group would grow to nearly twice the view.
    EXPECT_LE(groupRecords(t.get()), int(first.size() + 1));
    EXPECT_FALSE(top->Polled);
    // Back at the top: the first passport is in again, marked until its answer. The server is held
    // meanwhile, so that no answer comes before the marks are read.
    const auto serverPid = static_cast<pid_t>(server->process().processId());
    // A stopped process keeps its sockets but answers nothing, so the record can be read directly
    // below without an answer replacing the mark.
    ASSERT_EQ(::kill(serverPid, SIGSTOP), 0);
    t->VTPassports->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(top->Polled);
    EXPECT_EQ(top->State->State, 254);
    EXPECT_EQ(t->Model->index(0, 1).data().toString(), QStringLiteral("#"));
    EXPECT_EQ(t->Model->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("Параметр ещё не опрошен!"));
    ASSERT_EQ(::kill(serverPid, SIGCONT), 0);
    // The same record gets its value again after the server goes on, which shows that it really is
    // back in the group.
    ASSERT_TRUE(waitFor([&] { return t->ReadState(*top).State == 0; }));
    EXPECT_TRUE(t->Model->index(0, 1).data(Qt::ToolTipRole).toString().isEmpty());
    // Hidden: the refresh stops; shown again: the visible set with its marks.
    t->MnemoShow(false);
    EXPECT_FALSE(t->RefreshTimerActive());
    t->MnemoShow(true);
    EXPECT_TRUE(t->RefreshTimerActive());
    EXPECT_EQ(t->Polled(), visible(t.get()));
    // Set-up mode polls nothing new.
    t->SetAdjustMode();
    // RefreshPolledSet returns at once in set-up mode, so the first passport stays in the group
    // although its row has left the view.
    t->VTPassports->verticalScrollBar()->setValue(t->VTPassports->verticalScrollBar()->maximum());
    EXPECT_TRUE(top->Polled);
}

// Starts one level higher, where passports lie two branches deep, so that only expanding and
// collapsing can change the polled set.
TEST_F(LiveFixture, ExpandingAndCollapsingMoveThePolledSet) {
    auto t = make("Паспорта\\Станция");
    EXPECT_TRUE(t->VTPassports->rootIsDecorated());
    t->SetWorkMode();
    EXPECT_TRUE(t->Polled().empty()); // groups only
    const QModelIndex boiler = t->Model->index(0, 0);
    ASSERT_EQ(boiler.data().toString(), QStringLiteral("Котельная"));
    t->VTPassports->setFocus();
    t->VTPassports->setCurrentIndex(boiler);
    // A key press instead of setExpanded takes the user's path through the view to the expanded
    // signal.
    QTest::keyClick(t->VTPassports, Qt::Key_Right);
    ASSERT_TRUE(t->VTPassports->isExpanded(boiler));
    EXPECT_TRUE(t->Polled().empty()); // its passport type
    const QModelIndex type = t->Model->index(0, 0, boiler);
    t->VTPassports->setCurrentIndex(type);
    QTest::keyClick(t->VTPassports, Qt::Key_Right);
    ASSERT_TRUE(t->VTPassports->isExpanded(type));
    EXPECT_FALSE(t->Polled().empty());
    EXPECT_EQ(t->Polled(), visible(t.get()));
    // Exact here, unlike after scrolling: the group was empty before, so there are no freed slots
    // to count.
    EXPECT_EQ(groupRecords(t.get()), int(t->Polled().size()));
    t->VTPassports->setCurrentIndex(boiler);
    // Closing the outer branch hides the passports of the inner one, which itself stays marked as
    // open; the set must follow what is visible, not what is expanded.
    QTest::keyClick(t->VTPassports, Qt::Key_Left);
    EXPECT_FALSE(t->VTPassports->isExpanded(boiler));
    EXPECT_TRUE(t->Polled().empty());
}

// Writes to the real server through a host handler and waits for polling to bring the new value
// back, so the tree's record changes by that route alone.
TEST_F(LiveFixture, TheWriteDialogWritesACopyThroughTheHost) {
    // Stands in for the host's write service: result 0 of the client library means written, any
    // other becomes the error text.
    host.handle<bool(TPassp *, QString &, uint8_t)>("WritePas", [](TPassp *p, QString &error, uint8_t) {
        const int32_t r = AcqSrvClnt::WritePassport(0, p);
        error = r == 0 ? QString() : QStringLiteral("код %1").arg(r);
        return r == 0;
    });
    auto t = make("Паспорта\\Станция\\Насосная\\Расчёт");
    t->PAllowWritePassp = true;
    // Applied after the permission to write is set, and before the click on the value further
    // down.
    t->ApplyLook();
    t->SetWorkMode();
    TPTPassport *p = t->Model->PassportOf(t->Model->index(0, 1)); // T101, 101
    ASSERT_TRUE(waitFor([&] { return t->ReadState(*p).State == 0; }));
    // Taken before any write, for the comparison of the record's head after the cases.
    const TPassp before = *p->State;
    struct Case {
        double value;
        double shown; // the editor after OK; NaN: written
    };
    const double written = std::numeric_limits<double>::quiet_NaN();
    // Both borders belong to the range: 0 and 100 are written, while 150 and -5 are refused and
    // the editor is set to the nearest border, 100 or 0.
    const std::vector<Case> cases = {{150, 100}, {-5, 0}, {0, written}, {100, written}};
    for (const Case &c : cases) {
        LogCapture log;
        TfrmPasspWrite dialog;
        // The dialog is driven without being shown: it gets its copy of the record and FormShow is
        // called by hand, in that order, because FormShow fills the controls from State.
        dialog.State = t->ReadState(*p);
        dialog.FormShow();
        // The first case sees the value 101 from the catalogue, which the editor must show
        // although it lies above the border. Later cases follow writes, so the start value is not
        // fixed for them.
        EXPECT_DOUBLE_EQ(dialog.RxSpEdVal->value(), c.value == 150 ? 101 : dialog.RxSpEdVal->value());
        dialog.RxSpEdVal->setValue(c.value);
        dialog.BtnOkClick();
        if (std::isnan(c.shown)) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.value;
        } else {
            EXPECT_DOUBLE_EQ(dialog.RxSpEdVal->value(), c.shown);
            EXPECT_TRUE(log.contains(
                "Управление параметром - Ошибка!: Значение параметра должно быть в диапазоне от 0 до 100"));
        }
    }
    // The tree's record changed by polling only: the dialog wrote its own copy.
    EXPECT_EQ(std::memcmp(&before.Head, &p->State->Head, sizeof before.Head), 0);
    // The last case wrote 100; the value has to travel to the server and back through a polling
    // cycle.
    ASSERT_TRUE(waitFor([&] { return std::fabs(t->ReadState(*p).Value.AsFloat - 100) < 1e-4; }));
    // A click on the value opens the dialog with the cell's passport.
    const QRect cell = t->VTPassports->visualRect(t->Model->index(0, 1));
    {
        // Prepared before the click, because the click does not return until the modal dialog is
        // closed, and this handler is what closes it.
        WhenModal answer([](QWidget *w) {
            auto *d = static_cast<TfrmPasspWrite *>(w);
            EXPECT_EQ(d->GrpBox->title(), QStringLiteral(" T101 "));
            testing_support::grabToPng(d, "SignalTree_write_analog");
            d->BtnCncl->click();
        });
        // The middle of the value cell, in the viewport's coordinates that visualRect gives.
        QTest::mouseClick(t->VTPassports->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(answer.ran());
    }
    // The check box's choice is shared with the other write dialogs.
    HxParamValueCheckBorders::Write(false);
    // Written before the dialog is made, so that the new dialog has to take the choice from the
    // shared setting.
    TfrmPasspWrite again;
    again.State = t->ReadState(*p);
    again.FormShow();
    EXPECT_FALSE(again.ChBoxCheckBorders->isChecked());
    // Stops the refresh timer before the picture is taken.
    t->MnemoShow(false);
    testing_support::grabToPng(t.get(), "SignalTree_live");
}

TEST(SignalTreeDialogs, DiscretePreselection) {
    struct Case {
        uint8_t state, value;
        bool falseChecked;
    };
    // "False" is preselected only for a valid value of 0. State 254 with the byte 0 must not
    // select it, because that 0 is not an answer from the server.
    for (const Case &c : std::vector<Case>{{0, 0, true}, {0, 1, false}, {254, 0, false}}) {
        TfrmPasspWrite d;
        d.State.ValueType = vtDiscrete;
        d.State.State = c.state;
        d.State.Value.Bytes[0] = c.value;
        d.FormShow();
        EXPECT_EQ(d.RdBtnFalse->isChecked(), c.falseChecked) << int(c.state) << int(c.value);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Управление дискретным параметром"));
        // The number editor and the border check belong to analog passports.
        EXPECT_TRUE(d.RxSpEdVal->isHidden());
        EXPECT_TRUE(d.ChBoxCheckBorders->isHidden());
    }
}

// Goes through the window three times on the same tree: cancelled without a group, applied and
// then cancelled, and closed with OK after a change of the period alone.
TEST_F(ScriptFixture, SettingsWindowForANewObjectAndAfterApply) {
    auto t = make("");
    // The group choice opens by itself, once; cancelled: OK and Apply stay off, Cancel ends with false.
    int asked = 0;
    host.handle<void(const QString &, QString &)>("SelectPassportsGroup",
                                                  [&asked](const QString &, QString &r) {
                                                      ++asked;
                                                      // An empty result means that the choice was
                                                      // cancelled.
                                                      r.clear();
                                                  });
    {
        WhenModal answer([&](QWidget *w) {
            auto *f = static_cast<TfrmSignalTreeCfg *>(w);
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Добавление объекта \"Дерево параметров\""));
            // The window asks for the group a moment after it is shown, so the test waits up to
            // about a second for the first question, and then 50 ms more in which a second one
            // would show up in asked.
            for (int i = 0; i < 100 && asked == 0; ++i)
                QTest::qWait(10);
            QTest::qWait(50);
            EXPECT_FALSE(f->BtnOk->isEnabled());
            EXPECT_FALSE(f->BtnApply->isEnabled());
            // A changed setting alone must not enable Apply while no group is chosen.
            f->RxSpEdDigitsAfterPoint->setValue(4);
            EXPECT_FALSE(f->BtnApply->isEnabled());
            f->BtnCncl->click();
        });
        EXPECT_FALSE(t->ShowEditWindow(true, 10, 10));
    }
    EXPECT_EQ(asked, 1);
    // Chosen, applied, then cancelled: true, the caption changed, the tree rebuilt.
    host.handle<void(const QString &, QString &)>("SelectPassportsGroup",
                                                  [](const QString &, QString &r) { r = QStringLiteral("Все"); });
    {
        WhenModal answer([](QWidget *w) {
            auto *f = static_cast<TfrmSignalTreeCfg *>(w);
            // Waits for the name to arrive in the edit field, which happens after the window has
            // opened.
            for (int i = 0; i < 100 && f->EdPasspGroupName->text().isEmpty(); ++i)
                QTest::qWait(10);
            EXPECT_TRUE(f->BtnOk->isEnabled());
            // The check box switches the controls that depend on it: here the font colours, below
            // the width of the units column.
            f->ChBoxMarkDiscrParams->click();
            EXPECT_TRUE(f->BtnTrueFontColor->isEnabled());
            f->ChBoxShowColMsrUnits->click();
            EXPECT_TRUE(f->RxSpEdColMsrUnitsWidth->isEnabled());
            testing_support::grabToPng(f, "SignalTree_settings");
            // After Apply the object counts as existing, so the caption turns from adding to
            // properties, and the Cancel that follows still ends with true.
            f->BtnApply->click();
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Свойства объекта \"Дерево параметров\""));
            f->BtnCncl->click();
        });
        EXPECT_TRUE(t->ShowEditWindow(true, 10, 10));
    }
    EXPECT_EQ(t->PPasspGroupName, QStringLiteral("Все"));
    // The top level of "Все": two groups and passport 4.
    EXPECT_EQ(t->Model->rowCount(), 3);
    EXPECT_TRUE(t->PMarkDiscrParams);
    EXPECT_FALSE(t->VTPassports->isColumnHidden(2));
    // Only the period: nothing rebuilt, the period stored.
    const int enumerations = picker.enumPassp;
    {
        WhenModal answer([](QWidget *w) {
            auto *f = static_cast<TfrmSignalTreeCfg *>(w);
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Свойства объекта \"Дерево параметров\""));
            f->RxSpEdPollingPeriod->setValue(700);
            f->BtnOk->click();
        });
        EXPECT_TRUE(t->ShowEditWindow(false, 10, 10));
    }
    EXPECT_EQ(picker.enumPassp, enumerations);
    EXPECT_EQ(t->PPollingPeriod, 700);
}

// Loads the built package the way a host does, instead of calling the class directly as the other
// tests do.
TEST(SignalTreePackage, RegistersItsClassAndTakesSevenServices) {
    testing_support::PackageUnderTest package(SIGNALTREE_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 1u);
    const auto &c = package.classes().front();
    EXPECT_EQ(c.id, TGUID::parse("{AED8FF12-C194-4292-826E-71DCC45383CB}"));
    EXPECT_STREQ(c.meta->className(), "TSignalTree");
    EXPECT_EQ(c.name, QStringLiteral("Дерево параметров"));
    EXPECT_EQ(c.palettePage, QStringLiteral("Стандартные"));
    EXPECT_TRUE(c.hasIcon);
    EXPECT_NE(package.module().symbol("INITMOBPL"), nullptr);
    EXPECT_NE(package.module().symbol("DEINITMOBPL"), nullptr);
    // The empty identifier refuses nothing and must succeed; with any one of the listed services
    // refused, registration must fail.
    for (const auto &[refused, result] : std::vector<std::pair<TGUID, bool>>{
             {TGUID(), true},
             {IJVParamPicker6::IID, false},
             {IJVFontDialog::IID, false},
             {IJVPasspErrors2::IID, false},
             {IJVWritePas::IID, false},
             {IJVModeInfo::IID, false}}) {
        // A new host for each turn, so that one refusal does not carry over to the next.
        FakeHost host;
        if (!refused.isNull())
            host.refuse(refused);
        EXPECT_EQ(package.registerWithHost(&host), result) << refused.toString().toStdString();
    }
    package.deinit();
}

// Saves an object, loads the text into another and saves that one: a property that is lost or
// altered on the way makes the two texts differ.
TEST(SignalTreeRoundTrip, EveryStoredPropertySurvivesByteForByte) {
    testing_support::PackageUnderTest package(SIGNALTREE_FILE);
    ASSERT_TRUE(package.loaded());
    const auto *cls = package.find(QStringLiteral("TSignalTree"));
    ASSERT_NE(cls, nullptr);
    // Sets each of the 21 stored properties, so a property added to the stored list needs a line
    // here as well.
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        TFont f;
        f.Name = QStringLiteral("Tahoma");
        f.Size = 10;
        f.Style = fsBold;
        c->setProperty("PPasspGroupName", "Паспорта\\Станция\\Котельная");
        c->setProperty("PPollingPeriod", 750);
        c->setProperty("PAutoExpand", true);
        c->setProperty("PAllowWritePassp", true);
        c->setProperty("PDigitsAfterPoint", 3);
        c->setProperty("PMarkDiscrParams", true);
        c->setProperty("PTrueText", "Вкл");
        // Wrapped with fromValue so that the property receives a TColor and not a plain int.
        c->setProperty("PTrueFontColor", QVariant::fromValue(TColor(0x0000FF)));
        c->setProperty("PFalseText", "Выкл");
        c->setProperty("PFalseFontColor", QVariant::fromValue(TColor(0x00FF00)));
        c->setProperty("PBackColor", QVariant::fromValue(TColor(0xEEEEEE)));
        c->setProperty("PTreeFont", QVariant::fromValue(f));
        c->setProperty("PShowTreeLines", false);
        c->setProperty("PShowBorder", false);
        c->setProperty("PShowHorzGridLines", true);
        c->setProperty("PShowVertGridLines", true);
        c->setProperty("PGridLineColor", QVariant::fromValue(TColor(0x808080)));
        c->setProperty("PColParamWidth", 150);
        c->setProperty("PColValWidth", 70);
        c->setProperty("PShowColMsrUnits", true);
        c->setProperty("PColMsrUnitsWidth", 40);
    });
    EXPECT_EQ(trip.first, trip.second);
    // Two equal texts could both lack a property, so a few entries are looked up in the first: a
    // Cyrillic path with backslashes, a number, a part of the font and a boolean.
    for (const char *expected : {"<PPasspGroupName>Паспорта\\Станция\\Котельная</", "<PPollingPeriod>750</",
                                 "<PTreeFont.Name>Tahoma</", "<PAllowWritePassp>True</"})
        EXPECT_NE(trip.first.find(expected), std::string::npos) << expected << "\n" << trip.first;
}

} // namespace
