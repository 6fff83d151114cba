// The energy-structure frame over an embedded journal database with a scripted host: the action
// states, new nodes of each kind with the host's user, the lookup-field and class menus, the root
// history, following the host's selection and the chart actions.
#include "FrameAscueCharts.h"

#include "BckThread.h"
#include "BindingTestSupport.h"
#include "Darivevode.h"
#include "LoadAnalyzerChart.h"
#include "ModalWindow.h"
#include "Screenshot.h"
#include "TestEnv.h"
#include "TreeFixture.h"

#include "Platform/Format/Format.h"

#include <QActionGroup>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <set>

namespace {

// What the scripted host is to answer and what it was asked. A negative nextUSPD or nextTU makes
// the host refuse a new record, and otherwise the number counts up with each one. uspdOf maps a
// point to its controller.
struct Script {
    std::vector<std::string> canAddCalls;
    std::vector<std::pair<int32_t, int32_t>> addTUCalls;
    int32_t nextUSPD = 10, nextTU = 500;
    bool fieldsFail = false;
    std::map<int32_t, int32_t> uspdOf;
};
// The host's functions are plain function pointers without a context argument, so they reach the
// script through this global. It points into the fixture and is valid from SetUp to TearDown.
Script *g_script = nullptr;

int32_t addUSPD(int32_t) { return g_script->nextUSPD < 0 ? -1 : g_script->nextUSPD++; }
// The call is recorded before the answer is chosen, so a refused request also appears in the list.
int32_t addTU(int32_t uspd, int32_t copy) {
    g_script->addTUCalls.emplace_back(uspd, copy);
    return g_script->nextTU < 0 ? -1 : g_script->nextTU++;
}
// The name arrives in code page 1251 and is kept as UTF-8 to compare with the literals here. A
// null name counts as empty. The prefix shows which of the two rights was asked for.
uint8_t canAdd(uint8_t uspd, const char *name) {
    g_script->canAddCalls.push_back(std::string(uspd ? "УСПД " : "ТУ ") + platform::fromCp1251(name ? name : ""));
    return 1;
}
// Looks the point up with count first, because operator[] alone would add an entry for an unknown
// point. Such a point gives -1.
int32_t uspdOfTU(int32_t tu) { return g_script->uspdOf.count(tu) ? g_script->uspdOf[tu] : -1; }
// Fills three parallel lists, so index i is one field in all of them. The ids are 20, 21 and 22,
// and the value of 21 has a line break, which the menu test relies on. On failure the lists are
// left untouched.
int32_t recordFields(int32_t, TAscueTextList *names, TAscueTextList *values, TAscueIntList *ids) {
    if (g_script->fieldsFail)
        return -1;
    const char *n[3] = {"Наименование", "Примечание", "Номер"};
    const char *v[3] = {"Ф-1 ввод", "строка 1\nстрока 2", "12345"};
    names->Clear(names->Context);
    values->Clear(values->Context);
    ids->Clear(ids->Context);
    for (int i = 0; i < 3; ++i) {
        // The converted string is a temporary, so its text is valid only until Append returns.
        names->Append(names->Context, platform::toCp1251(n[i]).c_str());
        values->Append(values->Context, platform::toCp1251(v[i]).c_str());
        ids->Append(ids->Context, 20 + i);
    }
    return 0;
}
// Reports success without handing a single point to the callback, so every chart built in these
// tests is without data.
int32_t noData(const char *, int32_t, const int32_t *, double, double, TPRDataCallback, void *) { return 0; }
double same(double d) { return d; }
const char *guid(int32_t) { return "{ARCHIVE}"; }
// Makes a number from group and parameter, for example 2 and 5 give 20005. It is unique as long as
// PasspID stays below 10000.
int32_t paramId(const char *, const TR_PasspAddr *a) { return a->GroupID * 10000 + a->PasspID; }
uint8_t getKT(int32_t, int32_t *ktt, int32_t *ktn) {
    *ktt = 1;
    *ktn = 1;
    return 1;
}

// Returns nothing because ASSERT_TRUE can be used only in a void function. The bytes are written
// unchanged, so the text has to be in the file's code page already.
void writeFile(const std::string &path, const std::string &bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Keeps handling events while it waits, because the results tested here arrive through the event
// loop. It gives up after 60 seconds, and the last call of done decides the result.
template <class F> bool waitFor(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Sets up a small tree: the substation sub holds the controller uspd and the section sec; uspd
// holds the point p, and p holds the reversed point q. The frame itself is made by makeFrame, so
// that a test can prepare files or a library before it.
class Frame : public tree_test::Tree {
  protected:
    void SetUp() override {
        tree_test::Tree::SetUp();
        g_script = &script;
        api.EditMode = 0;
        api.AddUSPD = addUSPD;
        api.AddTU = addTU;
        api.UserCanAddUSPDorTU = canAdd;
        api.GetIdUSPDbyIdTU = uspdOfTU;
        api.GetRecordFields = recordFields;
        api.GetDBParamsDataUTC = noData;
        api.LocalTimeToUTC = same;
        api.UTCToLocalTime = same;
        api.GetDBTPGUID = guid;
        api.GetDBParamID = paramId;
        api.GetKT = getKT;
        // Copies the filled table into the global one that the frame is given, so a function set
        // in api after this line would not reach the frame.
        DispAPI = api;
        // In the calls below the type is 0 for a structural node, 1 for a point and 2 for a
        // controller. The number after it is the host's record, and the last one the direction, -1
        // for reversed.
        sub = insert(0, "ПС Демо", 0, 0, 0, true);
        uspd = insert(sub, "УСПД-1", 2, 10, 0);
        p = insert(uspd, "P", 1, 101, 1);
        q = insert(p, "Q", 1, 102, -1);
        sec = insert(sub, "Секция", 0);
        script.uspdOf = {{101, 10}, {102, 10}};
    }
    void TearDown() override {
        // The frame holds a pointer to DispAPI, and the host functions use the script, so the
        // frame goes before both are cleared.
        frame.reset();
        DispAPI = TASCUEAddonInit{};
        g_script = nullptr;
        tree_test::Tree::TearDown();
    }
    // The class folder is set before the frame is connected to the host. At the end the whole tree
    // is loaded, so that node finds ids in branches nobody has expanded.
    void makeFrame(const std::string &classFolder = {}) {
        frame = std::make_unique<TFrameAscue>(nullptr, true);
        frame->ClassFolder = classFolder;
        frame->resize(338, 500);
        frame->SetDispAPI(&DispAPI);
        load(frame->VTAscue1->Model()->root());
    }
    // Children are read from the database by InitNode, so the recursion can go down only after
    // that call.
    void load(TAscueNode *n) {
        frame->VTAscue1->InitNode(n);
        for (auto &c : n->Children)
            load(c.get());
    }
    // Looks up by the key in the TREE table, not by the host's record number: for the first point
    // that is p, not 101.
    TAscueNode *node(int32_t src) { return frame->VTAscue1->NodeById(src); }
    // Leaves the given node as the focus with no earlier selection, or no focus at all for 0. The
    // action states are refreshed by hand, so a test can check them at once.
    void focus(int32_t src) {
        TVTAscue *t = frame->VTAscue1;
        t->clearSelection();
        t->FocuseNode(src ? node(src) : nullptr);
        if (!src)
            t->setCurrentIndex({});
        frame->UpdateActions();
    }
    // The new-object dialog answered with one of its kinds.
    void addWith(const char *radio, bool topLevel) {
        // The answer is armed before AddNode, because the dialog is modal and the call does not
        // return until it is closed.
        testing_support::WhenModal answer([radio](QWidget *dlg) {
            dlg->findChild<QRadioButton *>(radio)->setChecked(true);
            QTest::mouseClick(dlg->findChild<QPushButton *>("BitBtn4"), Qt::LeftButton);
        });
        frame->AddNode(topLevel);
        // Proves that the dialog really appeared. Without this check an AddNode that does nothing
        // could pass unnoticed.
        EXPECT_TRUE(answer.ran());
    }
    // Gives each item as text#number, so one comparison covers both the caption and the value
    // stored with it. An item without data shows 0, and separators are left out.
    std::vector<std::string> menuTexts(QMenu *m) {
        std::vector<std::string> out;
        for (QAction *a : m->actions())
            if (!a->isSeparator())
                out.push_back(a->text().toStdString() + "#" + std::to_string(a->data().toInt()));
        return out;
    }

    testing_support::PrivateSettings settings;
    Script script;
    std::unique_ptr<TFrameAscue> frame;
    int32_t sub = 0, uspd = 0, p = 0, q = 0, sec = 0;
};

TEST_F(Frame, ActionStatesFollowEditModeFocusAndPendingCopy) {
    makeFrame();
    // One row of the table: the state to set up, then the expected action states. P has a child
    // point and Q has none, which is what separates their balance states. The section is not a
    // point, so the unlink, direction and chart actions do not apply to it.
    struct Case {
        bool E;
        const char *focused; // "", "sub", "P", "Q", "sec"
        bool pending;
        bool newEnabled, insEnabled, pasteEnabled, unlinkVisible, dirVisible, balEnabled, tuEnabled, connectEnabled;
    };
    const Case cases[] = {
        {false, "P", false, false, false, false, true, true, true, true, true},
        {true, "", false, false, false, true, false, false, false, false, false},
        {true, "P", false, true, true, false, true, true, true, true, true},
        {true, "Q", false, true, true, false, true, true, false, true, true},
        {true, "sec", false, true, true, false, false, false, false, false, false},
        {true, "sec", true, true, true, true, false, false, false, false, false},
    };
    std::map<std::string, int32_t> ids{{"sub", sub}, {"P", p}, {"Q", q}, {"sec", sec}};
    // The cases share one frame. The one with a pending copy is last, so that its copy cannot
    // change the result of another row.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.E ? "E " : "- ") + c.focused + (c.pending ? " P" : ""));
        frame->SetEditMode(c.E);
        // The frame writes its mode back into the host's table, so both sides see the same state.
        EXPECT_EQ(DispAPI.EditMode != 0, c.E);
        // The copy is taken from P, and the focus then moves to the section. The pending copy has
        // to outlast that move.
        if (c.pending) {
            focus(ids["P"]);
            frame->VTAscue1->selectionModel()->select(frame->VTAscue1->Model()->indexOf(node(p)),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
            frame->VTAscue1->CopyToClipBoard();
        }
        focus(*c.focused ? ids[c.focused] : 0);
        ASSERT_EQ(frame->VTAscue1->ClipboardPending(), c.pending);
        for (QAction *a : {frame->ActNodeNew, frame->ActNodeIns, frame->ActNodeDel, frame->ActNodeCopy,
                           frame->ActNodeCut, frame->ActNodePaste})
            EXPECT_EQ(a->isVisible(), c.E) << a->objectName().toStdString();
        EXPECT_EQ(frame->ActNodeNew->isEnabled(), c.newEnabled);
        EXPECT_EQ(frame->ActNodeIns->isEnabled(), c.insEnabled);
        EXPECT_EQ(frame->ActNodePaste->isEnabled(), c.pasteEnabled);
        EXPECT_EQ(frame->ActUnLink->isVisible(), c.unlinkVisible);
        // The action is shown in view mode too, but can be used only while editing.
        EXPECT_EQ(frame->ActUnLink->isEnabled(), c.unlinkVisible && c.E);
        EXPECT_EQ(frame->ActDir->isVisible(), c.dirVisible);
        EXPECT_EQ(frame->ActBal->isEnabled(), c.balEnabled);
        EXPECT_EQ(frame->ActPrf->isEnabled(), c.tuEnabled);
        EXPECT_EQ(frame->ActShowLinkTU->isEnabled(), c.tuEnabled);
        EXPECT_EQ(frame->ActConnect->isEnabled(), c.connectEnabled);
        EXPECT_EQ(frame->ActRebuild->isEnabled(), *c.focused != 0);
        EXPECT_EQ(frame->EditImage->isVisibleTo(frame.get()), c.E);
    }
    // Rebuilt from a node, new groups cannot be added at the top.
    frame->SetEditMode(true);
    focus(sec);
    // Makes the focused section the root of the tree. The nodes are created anew, so they are
    // loaded and the section is focused again before the states are read.
    frame->RebuildFrom(0, false);
    load(frame->VTAscue1->Model()->root());
    focus(sec);
    EXPECT_FALSE(frame->ActNodeNew->isEnabled());
    EXPECT_TRUE(frame->ActNodeIns->isEnabled());
}

TEST_F(Frame, NewNodesOfEachKindWithTheHostsUser) {
    // The host has loaded and initialised its rights library in this process.
    struct Unload {
        ~Unload() { FreeDarivevODE(); }
    } unload;
    ASSERT_TRUE(LoadDarivevODEFrom(bindings_test::stubFolder("zuzudaz_full") + "Zuzudaz.so"));
    // Kept in a named variable, because init holds a bare pointer into it that must be valid
    // during the call.
    std::string project = "/tmp/project.vpr";
    TSh_Init init{};
    init.ProjFile = project.c_str();
    init.LibFile = DLL_FileName.c_str();
    init.OkValue = 4711;
    ASSERT_TRUE(Sh_Initialize(&init));
    EXPECT_EQ(HostUserName(), Sh_GetUserName());
    ASSERT_FALSE(HostUserName().empty());

    makeFrame();
    frame->SetEditMode(true);
    TVTAscue *t = frame->VTAscue1;

    // A structural node at the top.
    focus(sec);
    addWith("RBtnUnlinked", true);
    ASSERT_NE(t->FocusedNode(), nullptr);
    EXPECT_EQ(t->FocusedNode()->Data.ObjCapt, "<без названия>");
    EXPECT_EQ(t->FocusedNode()->Data.ObjType, 0);
    // Opening the dialog asks for both rights with the host's user name, first for a controller
    // and then for a point.
    const std::vector<std::string> user{"УСПД " + HostUserName(), "ТУ " + HostUserName()};
    EXPECT_EQ(script.canAddCalls, user);

    // A controller under a structural node, linked to the host's new record.
    focus(sec);
    addWith("RBtnUSPD", false);
    TAscueNode *u = t->FocusedNode();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Data.ObjType, 2);
    // 10 is the first number the script hands out for a controller. The new node is linked to that
    // record and sits under the focused section, since topLevel is false.
    EXPECT_EQ(u->Data.ObjLink, 10);
    EXPECT_EQ(u->Data.ObjDir, 0);
    EXPECT_EQ(u->Parent, node(sec));

    // A point inside a controller, and one beside a point.
    focus(uspd);
    addWith("RBtnTU", false);
    ASSERT_NE(t->FocusedNode(), nullptr);
    EXPECT_EQ(t->FocusedNode()->Data.ObjLink, 500);
    EXPECT_EQ(t->FocusedNode()->Parent, node(uspd));
    // With a point focused, a new point becomes its sibling: the parent is the controller and not
    // the focused point.
    focus(p);
    addWith("RBtnTU", false);
    EXPECT_EQ(t->FocusedNode()->Data.ObjLink, 501);
    EXPECT_EQ(t->FocusedNode()->Parent, node(uspd));

    // Copies of a point: under a reversed point -1, under a plain point +1.
    focus(q);
    addWith("RBtnTUclone", false);
    EXPECT_EQ(t->FocusedNode()->Data.ObjLink, 502);
    EXPECT_EQ(t->FocusedNode()->Parent, node(q));
    EXPECT_EQ(t->FocusedNode()->Data.ObjDir, -1);
    focus(p);
    addWith("RBtnTUclone", false);
    EXPECT_EQ(t->FocusedNode()->Data.ObjDir, 1);
    // Each pair is controller and source point. Inside a controller it is 10 and no source. Beside
    // a point it is no controller and the point 101. For copies it is the controller of the source
    // point, 10, and that point.
    const std::vector<std::pair<int32_t, int32_t>> calls{{10, -1}, {-1, 101}, {10, 102}, {10, 101}};
    EXPECT_EQ(script.addTUCalls, calls);
    // Stored in TREE as shown.
    const auto stored = rows();
    // Looks for the copy made under q by its type 1 and record 502, with the reversed direction in
    // the last column.
    EXPECT_NE(std::find_if(stored.begin(), stored.end(),
                           [](const std::string &r) { return r.find("|1|502|") != std::string::npos &&
                                                             r.substr(r.size() - 3) == "|-1"; }),
              stored.end());

    // A refused record adds nothing.
    script.nextUSPD = -1;
    const size_t before = rows().size();
    focus(sec);
    addWith("RBtnUSPD", false);
    EXPECT_EQ(rows().size(), before);
}

TEST_F(Frame, SelectionAndKeysOfTheTree) {
    makeFrame();
    frame->show();
    TVTAscue *t = frame->VTAscue1;
    // A node in a collapsed branch has no rectangle on screen, so everything is expanded and laid
    // out before the clicks.
    t->expandAll();
    QApplication::processEvents();
    auto click = [&](int32_t src, Qt::KeyboardModifiers mods) {
        const QRect r = t->visualRect(t->Model()->indexOf(node(src)));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, mods, r.center());
    };
    // A set of keys, so the order in which the nodes were selected does not matter.
    auto selected = [&] {
        std::set<int32_t> out;
        for (TAscueNode *n : t->SelectedNodes())
            out.insert(n->Data.ObjSrc);
        return out;
    };
    click(p, Qt::NoModifier);
    EXPECT_EQ(selected(), std::set<int32_t>{p});
    // A child or the parent of a selected node is not added; an unrelated node is.
    click(q, Qt::ControlModifier);
    click(uspd, Qt::ControlModifier);
    EXPECT_EQ(selected(), std::set<int32_t>{p});
    click(sec, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::set<int32_t>{p, sec}));
    // A plain click replaces the selection, also with a child of it.
    click(q, Qt::NoModifier);
    EXPECT_EQ(selected(), std::set<int32_t>{q});

    // Ctrl+Left collapses the focused node with its descendants, Ctrl+Right expands them all,
    // Enter toggles it.
    const QModelIndex top = t->Model()->indexOf(node(sub));
    // The keys act on the focused node, so the top node gets the focus first.
    t->FocuseNode(node(sub));
    QTest::keyClick(t, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FALSE(t->isExpanded(top));
    EXPECT_FALSE(t->isExpanded(t->Model()->indexOf(node(uspd))));
    QTest::keyClick(t, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(t->isExpanded(top));
    EXPECT_TRUE(t->isExpanded(t->Model()->indexOf(node(p))));
    // The node was expanded just before, so Enter collapses it.
    QTest::keyClick(t, Qt::Key_Return);
    EXPECT_FALSE(t->isExpanded(top));
}

TEST_F(Frame, WithoutARightsLibraryTheNameStaysEmpty) {
    // Relies on no rights library being loaded in the process. The test that loads one unloads it
    // again.
    EXPECT_EQ(HostUserName(), "");
}

TEST_F(Frame, LookupFieldMenuLeavesOutMultiLineValues) {
    makeFrame();
    frame->SetEditMode(true);
    focus(p);
    // Rebuilds the menus for the focused node, so it has to be called again after the stored field
    // or the host's answer has changed.
    frame->PrepareMenus();
    const auto items = menuTexts(frame->MnuLkpFld);
    // Field 21 is left out because of its line break, and 22 keeps its number. The number stored
    // with an item is the host's field id and not the position in the menu.
    const std::vector<std::string> expected{"по умолчанию#0", "Ф-1 ввод#20", "12345#22"};
    EXPECT_EQ(items, expected);
    EXPECT_TRUE(frame->MnuLkpFld->actions().front()->isChecked()); // the node uses the default field
    EXPECT_EQ(frame->MnuLkpFld->actions().back()->toolTip(), QStringLiteral("поле \"Номер\""));
    // Choosing a field asks, then stores it.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    frame->ChooseLookupField(22);
    EXPECT_EQ(node(p)->Data.ObjFld, 22);
    frame->PrepareMenus();
    EXPECT_FALSE(frame->MnuLkpFld->actions().front()->isChecked());
    EXPECT_TRUE(frame->MnuLkpFld->actions().back()->isChecked());

    // When the host cannot give the fields, there is nothing to choose from, so the menu and the
    // default action are both disabled.
    script.fieldsFail = true;
    frame->PrepareMenus();
    EXPECT_FALSE(frame->MnuLkpFld->isEnabled());
    EXPECT_FALSE(frame->ActLkpFldDefault->isEnabled());
}

TEST_F(Frame, ClassesFromTheClassFiles) {
    const std::string folder = dir.path();
    // Three pictures in a strip 96 pixels wide, one for every 32 pixels. With the 13 built-in
    // classes this makes the 16 state images expected below.
    QImage strip(96, 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter pt(&strip);
    pt.fillRect(2, 2, 10, 10, Qt::red);
    pt.fillRect(34, 2, 10, 10, Qt::green);
    pt.fillRect(66, 2, 10, 10, Qt::blue);
    // Painting has to be finished before the picture is saved.
    pt.end();
    ASSERT_TRUE(strip.save(QString::fromStdString(folder + "NodeClasses.img"), "PNG"));
    // The line with the key x gives no menu item, but class number 14 stays unused. Position and
    // class number therefore differ: Щит is item 14 and carries class 15.
    writeFile(folder + "NodeClasses.ini", platform::toCp1251("[Классы]\n1000=Ячейка\nx=Второй\n1002=Щит\n"));
    makeFrame(folder);
    std::vector<std::string> items = menuTexts(frame->MnuClasses);
    ASSERT_EQ(items.size(), 13u + 2 + 1);
    EXPECT_EQ(items[13], "Ячейка#13");
    EXPECT_EQ(items[14], "Щит#15");
    EXPECT_EQ(items[15], "вне классов#-1");
    EXPECT_EQ(frame->VTAscue1->StateImages.size(), 16u);
    // White is transparent.
    EXPECT_EQ(frame->VTAscue1->StateImages[13].toImage().pixelColor(0, 0).alpha(), 0);

    // Choosing a class in edit mode stores it; the status text names file classes and class 0 too.
    frame->SetEditMode(true);
    focus(p);
    frame->ChooseClass(15);
    EXPECT_EQ(node(p)->Data.ObjClass, 15);
    EXPECT_EQ(frame->StatusText->text(), QStringLiteral("Щит (точка учета)"));
    // 0 is a real class with its own name and -1 means no class, so a check for zero would not do
    // as a test for an unclassed node.
    frame->ChooseClass(0);
    EXPECT_EQ(frame->NodeStatusText(node(p)), QStringLiteral("подстанция 220кВ (точка учета)"));
    frame->ChooseClass(-1);
    EXPECT_EQ(frame->NodeStatusText(node(p)), QStringLiteral("точка учета"));
    EXPECT_EQ(frame->NodeStatusText(node(sec)), QStringLiteral("подстанция 110кВ"));
    focus(sec);
    frame->ChooseClass(-1);
    // A structural node without a class has neither a class name nor a kind to show, so the text
    // is a single blank and not empty.
    EXPECT_EQ(frame->NodeStatusText(node(sec)), QStringLiteral(" "));
    // Reads the database and not the node. p was set to -1 before the focus moved on, so the
    // choice made there has to have been saved.
    EXPECT_EQ(fb::asInt(db.query("select CLS from TREE where SRC = ?", {int64_t{p}}).front()[0]), -1);
}

TEST_F(Frame, UnreadableClassFilesHideTheClassMenu) {
    writeFile(dir.file("NodeClasses.img"), "not a picture");
    // The picture file exists but cannot be read. The menu is then hidden altogether and no images
    // are kept, not even for the built-in classes.
    makeFrame(dir.path());
    EXPECT_FALSE(frame->MnuClasses->menuAction()->isVisible());
    EXPECT_TRUE(frame->VTAscue1->StateImages.empty());
}

TEST_F(Frame, RootHistoryGetsOneItemPerNode) {
    makeFrame();
    // The history starts with one entry, the top node of the tree.
    const size_t roots = menuTexts(frame->MnuRebuild).size();
    EXPECT_EQ(roots, 1u); // "ПС Демо"
    focus(sec);
    frame->RebuildFrom(0, false);
    load(frame->VTAscue1->Model()->root());
    // Rebuilds from the same node a second time. The menu must grow by one item and not by two.
    focus(sec);
    frame->RebuildFrom(0, false);
    auto items = menuTexts(frame->MnuRebuild);
    ASSERT_EQ(items.size(), roots + 1);
    EXPECT_EQ(items.back(), "Секция#" + std::to_string(sec));
    EXPECT_EQ(menuTexts(frame->MnuRebuildBtn).size(), roots + 1);
    // Goes back to the full tree, where the root value is 0. This step adds no history item.
    frame->RebuildFrom(0, true);
    EXPECT_EQ(menuTexts(frame->MnuRebuild).size(), roots + 1);
    EXPECT_EQ(frame->VTAscue1->RootValue(), 0);
    // A history item rebuilds from its node.
    frame->MnuRebuild->actions().back()->trigger();
    EXPECT_EQ(frame->VTAscue1->RootValue(), sec);
}

TEST_F(Frame, FollowingTheHostsSelection) {
    makeFrame();
    host.journalTU = true;
    // With the action unchecked nothing is searched, but the id is remembered. Checking the action
    // later uses it.
    EXPECT_FALSE(frame->Lookup(102));
    EXPECT_EQ(frame->LkpLink, 102);
    EXPECT_EQ(frame->VTAscue1->FocusedNode() ? frame->VTAscue1->FocusedNode()->Data.ObjLink : 0, 0);
    // Checking the action searches for the stored id at once.
    focus(sec);
    frame->ActLookup->setChecked(true);
    // The search finishes later, through the event loop, so the test waits both for its end and
    // for the focus to arrive.
    ASSERT_TRUE(waitFor([&] {
        return !frame->VTAscue1->LookupBusy() && frame->VTAscue1->FocusedNode() &&
               frame->VTAscue1->FocusedNode()->Data.ObjLink == 102;
    }));
    // An id of 0 or less clears the selection and starts nothing.
    EXPECT_FALSE(frame->Lookup(0));
    EXPECT_TRUE(frame->VTAscue1->SelectedNodes().empty());
    EXPECT_TRUE(frame->Lookup(101));
    // Read before any events are handled, so the text still shows a running search.
    EXPECT_EQ(frame->StatusText->text(), QStringLiteral("идет поиск..."));
    // Lets the search finish before the frame is taken down.
    ASSERT_TRUE(waitFor([&] { return !frame->VTAscue1->LookupBusy(); }));
}

TEST_F(Frame, ChartActionsFillTheRequest) {
    makeFrame();
    std::vector<TFrmViewData *> registered;
    // Takes over the registration of new chart windows, to count them and show them.
    RegisterChart = [&](TFrmViewData *w) {
        registered.push_back(w);
        w->show();
    };
    int opened = 0, empty = 0;
    // The frame passes a null window when the chart had no data, so the two counters separate
    // opened charts from empty ones.
    frame->OnChartOpened = [&](TFrmViewData *w) { w ? ++opened : ++empty; };
    // Dates are day numbers counted from 30 December 1899, so 1 January 1900 is 2. The frame's
    // dates are compared as such numbers, with no time part.
    const double today = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    struct Case {
        QAction *action;
        int period;
        TDataKind kind;
        TGrouping grouping;
        TProfKind profil;
        TArcPrd prd;
        double begin;
        size_t tablo, tabloPrd;
    };
    const double month = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate().addMonths(-6)));
    // Periods 0, 1 and 2 cover 2, 7 and 14 days with today included, so the start is today minus
    // 1, 6 and 13. Period 4 goes back six calendar months and switches to monthly data. The
    // balance asks for group sums, and the table request is the one that fills the lists of
    // readings.
    const Case cases[] = {
        {frame->ActPrf, 0, dkProfil, grOne, pkProfil, ap30MIN, today - 1, 0, 0},
        {frame->ActBal, 2, dkProfil, grGroup, pkSums, ap30MIN, today - 13, 0, 0},
        {frame->ActTbl, 1, dkTablo, grOne, pkProfil, apUndefined, today - 6, 4, 3},
        {frame->ActPrf, 4, dkProfil, grOne, pkProfil, ap1MONTH, month, 0, 0},
    };
    // Asks for both directions, which is why BiDir is expected in every request.
    frame->SetPeretoks(true);
    focus(p);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action->text().toStdString() + " " + std::to_string(c.period));
        // The period has to be set before the action runs, because the action fills the request
        // from it.
        frame->SetPeriod(c.period);
        c.action->trigger();
        EXPECT_EQ(ChartStruct.DataKind, c.kind);
        EXPECT_EQ(ChartStruct.Grouping, c.grouping);
        EXPECT_EQ(ChartStruct.Profil, c.profil);
        EXPECT_EQ(ChartStruct.DataPrd.Units, c.prd.Units);
        EXPECT_EQ(ChartStruct.DataPrd.Value, c.prd.Value);
        EXPECT_EQ(ChartStruct.BeginDate, c.begin);
        EXPECT_EQ(ChartStruct.EndDate, today);
        EXPECT_EQ(ChartStruct.Tablo.size(), c.tablo);
        EXPECT_EQ(ChartStruct.TabloPrd.size(), c.tabloPrd);
        EXPECT_TRUE(ChartStruct.BiDir);
        EXPECT_FALSE(ChartStruct.GrowSum);
    }
    EXPECT_EQ(frame->ActPrd->text(), QStringLiteral("Период: 6 месяцев"));
    // Each request built its window; without archive data every one was closed again.
    EXPECT_EQ(registered.size(), 4u);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(empty, 4);
    // The hook is global and refers to local variables of this test, so it is cleared before they
    // go out of scope.
    RegisterChart = nullptr;
    frame->SetEditMode(true);
    focus(p);
    frame->show();
    QApplication::processEvents();
    testing_support::grabToPng(frame.get(), "AscueCharts-frame-edit-mode");
}

} // namespace
