// The device view with the simulator driver: tree, tag list, editing, callbacks, copy and move,
// save and close.
#include "CfgFixture.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"
#include "Screenshot.h"
#include "SimConfig.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <thread>

using namespace cfgp_test;
using platform::MessageAnswer;

namespace {

// Adds nothing to CfgTest; the empty type just gives these tests a suite name of their own, and
// startWith and withDeviceView come from the base.
class DeviceViewTest : public CfgTest {};

// Direct children only, in display order; deeper levels are not walked. The parent is dereferenced
// at once, so it must not be null.
std::vector<std::string> nodeTexts(QTreeWidgetItem *parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent->childCount(); ++i)
        out.push_back(parent->child(i)->text(0).toStdString());
    return out;
}

// The same for the devices, which are top-level items and so have no parent item that could be
// handed to nodeTexts.
std::vector<std::string> deviceTexts(TfrmDeviceView &v) {
    std::vector<std::string> out;
    for (int i = 0; i < v.TV->topLevelItemCount(); ++i)
        out.push_back(v.TV->topLevelItem(i)->text(0).toStdString());
    return out;
}

// Reads column 0 through the model instead of the array, so the result is in the order the user
// sees, including sorting. Rows are counted by RowCount, which works in list and in virtual mode.
std::vector<std::string> rowNames(TfrmDeviceView &v) {
    std::vector<std::string> out;
    for (int r = 0; r < v.RowCount; ++r)
        out.push_back(v.TagModel->Text(r, 0).toStdString());
    return out;
}

// Clears the old selection first, so that exactly this node ends up both current and selected. The
// tests rely on this to refill the tag list and set CurGrpId, so call it before rowNames.
void select(TfrmDeviceView &v, QTreeWidgetItem *node) {
    v.TV->clearSelection();
    v.TV->setCurrentItem(node);
    node->setSelected(true);
}

// Driver lines wait in a queue until they are moved, so both hand-overs run before the search;
// otherwise a line just written could be missed. It matches a substring over the whole log, so use
// a text that no earlier step has logged.
bool logHas(const std::string &text) {
    MovePendingDriverLines();
    TLog::Instance().AddLogListLines();
    for (const TLog::TLogItem &i : TLog::Instance().Items())
        if (i.Text.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

// Goes from the empty view to a filled one: first which commands are enabled without a device or a
// focused row, then where tags with and without a group name end up.
TEST_F(DeviceViewTest, TheTreeHidesRootGroupsAndShowsTheirTagsUnderTheDevice) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        EXPECT_EQ(v.TV->topLevelItemCount(), 0);
        for (QAction *a : {v.actAddGroup, v.actAddTag, v.actACTags, v.actDeleteNode, v.actCfgItem, v.actTagInfo})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(v.actAddDevice->isEnabled());
        EXPECT_TRUE(v.actACDevs->isEnabled());
        EXPECT_TRUE(v.actCfgLib->isEnabled());
        EXPECT_TRUE(v.actRefreshTagDescr->isVisible());
        for (QAction *a : {v.actViewHistory, v.actViewHistory2, v.actWriteTag, v.actMultiAccessTags})
            EXPECT_FALSE(a->isEnabled()) << "no focused row: " << a->objectName().toStdString();
        for (QAction *a : {v.actStartProcess, v.actWPInfo, v.actSetPeriodOpr})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        // The two tags with a null group go to the device's root group, the two others share one
        // named group. Mixing their order shows that the grouping does not depend on neighbours.
        v.RunAutoCreate("AutoCreateTags", [&] {
            addDevice(v, "Котёл");
            addTag(v, nullptr, "Давление");
            addTag(v, "Насосы", "Насос 1");
            addTag(v, "Насосы", "Насос 2");
            addTag(v, nullptr, "Температура");
            return 0;
        });
        ASSERT_EQ(v.TV->topLevelItemCount(), 1);
        QTreeWidgetItem *dev = v.TV->topLevelItem(0);
        EXPECT_EQ(nodeTexts(dev), std::vector<std::string>{"Насосы"}) << "no node for RootGroup";
        select(v, dev);
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"Давление", "Температура"}));
        // NodeIndex turns a tree node into its position in Module->Devices. The reference holds
        // only as long as no device is added.
        const DeviceTree &d = v.Module->Devices[size_t(v.NodeIndex(dev))];
        EXPECT_EQ(v.CurGrpId, d.rootGroupId);
        EXPECT_EQ(v.Module->Groups[size_t(v.GroupIndexOfId(d.rootGroupId))].name, "RootGroup");
        // A tag added on the device node belongs to the root group.
        v.InsertTag(99, 1, "Уровень", "");
        bool found = false;
        for (const TagTree &t : v.Module->Tags)
            if (t.name == "Уровень") {
                found = true;
                EXPECT_EQ(t.groupId, d.rootGroupId);
            }
        // Without this check the loop above would pass silently if no tag of that name had been
        // inserted.
        EXPECT_TRUE(found);
        select(v, dev->child(0));
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"Насос 1", "Насос 2"}));
        // The focus goes to the tag list before the row is selected and the commands are updated,
        // because the node commands and the tag commands share actions.
        v.lvTagList->setFocus();
        v.SelectRows({0}, 0);
        v.UpdateTagActions();
        EXPECT_TRUE(v.actTagInfo->isEnabled());
        EXPECT_TRUE(v.WriteAvailable) << "set points are writable";
        v.resize(900, 520);
        processEvents(30);
        EXPECT_FALSE(testing_support::grabToPng(&v, "AcqServerCfg-deviceview").empty());
        // The enabled save command stands for unsaved changes. Switching it off lets
        // withDeviceView close the view without a save question, for which no answer is queued
        // here.
        v.actSaveCfg->setEnabled(false);
    });
}

TEST_F(DeviceViewTest, AutomaticTagCreationMakesEachGroupOnce) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        // The group names arrive as A, A, B, A and null. The second and the fourth tag must find
        // the existing A, although B was made in between, so the device gets two nodes and not
        // three or four.
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "D");
            addTag(v, "A", "a1");
            addTag(v, "A", "a2");
            addTag(v, "B", "b1");
            addTag(v, "A", "a3");
            addTag(v, nullptr, "root");
            return 0;
        });
        QTreeWidgetItem *dev = v.TV->topLevelItem(0);
        ASSERT_NE(dev, nullptr);
        EXPECT_EQ(nodeTexts(dev), (std::vector<std::string>{"A", "B"}));
        select(v, dev->child(0));
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"a1", "a2", "a3"}));
        select(v, dev->child(1));
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"b1"}));
        select(v, dev);
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"root"}));
        EXPECT_FALSE(v.Bulk);
        // Outside an automatic creation the add callbacks answer -1 with a red line.
        EXPECT_EQ(v.Module->Record.AddTag(1, 1, nullptr, "late"), -1);
        EXPECT_EQ(v.Module->Record.AddDevice(1, "late"), -1);
        // Starts at 0 so that the -1 checked below can only have come from the callback. The join
        // comes before the check, so the plain variable needs no lock.
        int32_t fromThread = 0;
        std::thread([&] {
            fromThread = v.Module->Record.AddTag(1, 1, nullptr, "thread");
        }).join();
        EXPECT_EQ(fromThread, -1);
        // The refusals are logged through the pending queue, one of them from another thread, so
        // they have to be moved into the log before its items are searched.
        MovePendingDriverLines();
        bool red = false;
        for (const TLog::TLogItem &i : TLog::Instance().Items())
            red = red || (i.Text.find("CfgAddTag") != std::string::npos && i.Color == 255);
        EXPECT_TRUE(red);
        // The simulator's own automatic creation: 2 devices with 5 tags each.
        v.actACDevs->trigger();
        // Device D from above plus the two that the driver makes itself.
        EXPECT_EQ(v.TV->topLevelItemCount(), 3);
        // rfind with start position 0 tests for a prefix: it returns 0 only when the text begins
        // with it.
        EXPECT_EQ(deviceTexts(v).back().rfind("Имитатор ", 0), 0u);
        EXPECT_TRUE(v.actSaveCfg->isEnabled());
        v.actSaveCfg->setEnabled(false);
    });
}

TEST_F(DeviceViewTest, UnnamedGroupsTakeTheLowestFreeIds) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "D0");
            addDevice(v, "D1");
            return 0;
        });
        // Group ids 0 and 1 are the root groups; freeing D0's root group is not possible, so
        // the next two ids are 2 and 3.
        select(v, v.TV->topLevelItem(1));
        v.actAddGroup->trigger();
        // The name "0" is replaced by a generated one: the command above took id 2, so this call
        // yields ГРУППА_3. The return value is the new group's index in Module->Groups, here the
        // last.
        const int zero = v.InsertGroup("0");
        EXPECT_EQ(zero, int(v.Module->Groups.size() - 1));
        QTreeWidgetItem *dev = v.TV->topLevelItem(1);
        EXPECT_EQ(nodeTexts(dev), (std::vector<std::string>{"ГРУППА_2", "ГРУППА_3"}));
        EXPECT_TRUE(v.actSaveCfg->isEnabled());
        // Identifiers: the smallest free one, also beyond 9999, never twice.
        std::vector<GroupTree> saved = v.Module->Groups;
        // The real groups are swapped for made-up records to test the id search alone. The tree
        // still shows the old ones, so nothing may touch the nodes until the saved array is put
        // back.
        v.Module->Groups.clear();
        for (int i = 0; i < 10000; ++i) {
            GroupTree g;
            g.id = i;
            v.Module->Groups.push_back(g);
        }
        // With 2 as its argument NewItemId searches the group ids. The ids 0 to 9999 are taken, so
        // the answer is 10000; the call reserves nothing, which is why 10000 is then added by
        // hand.
        EXPECT_EQ(v.NewItemId(2), 10000);
        GroupTree g;
        g.id = 10000;
        v.Module->Groups.push_back(g);
        EXPECT_EQ(v.NewItemId(2), 10001);
        // An id of -1 marks a free record. Number 7 is now the smallest gap, and it wins over
        // 10001 although the array is full beyond it.
        v.Module->Groups[7].id = -1;
        EXPECT_EQ(v.NewItemId(2), 7);
        v.Module->Groups = saved;
        v.actSaveCfg->setEnabled(false);
    });
}

TEST_F(DeviceViewTest, DraggingDevicesAndGroupsReordersTreeAndFile) {
    startWith("autoDevices=3");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.actACDevs->trigger();
        ASSERT_EQ(deviceTexts(v), (std::vector<std::string>{"Имитатор 1", "Имитатор 2", "Имитатор 3"}));
        // The first argument is the dragged node, the second the target. The dragged device takes
        // the target's place and the others move down: 1, 2, 3 becomes 3, 1, 2.
        v.DropTreeNode(v.TV->topLevelItem(2), v.TV->topLevelItem(0));
        EXPECT_EQ(deviceTexts(v), (std::vector<std::string>{"Имитатор 3", "Имитатор 1", "Имитатор 2"}));
        // The node must still lead to its own record after the move; a tree reordered without its
        // indices would show one device and edit another.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(v.Module->Devices[size_t(v.NodeIndex(v.TV->topLevelItem(i)))].name, deviceTexts(v)[size_t(i)]);
        // A group onto another device's group does nothing.
        QTreeWidgetItem *g1 = v.TV->topLevelItem(0)->child(0), *g2 = v.TV->topLevelItem(1)->child(1);
        // A copy, not a reference, because the drop works on the live array that it is compared
        // with.
        const std::vector<GroupTree> before = v.Module->Groups;
        v.DropTreeNode(g1, g2);
        EXPECT_EQ(v.Module->Groups.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(v.Module->Groups[i].name, before[i].name);
        // A group onto a group of its own device swaps them.
        QTreeWidgetItem *dev = v.TV->topLevelItem(0);
        // Dropping the second group on the first exchanges their places; the save that follows
        // must carry the new device order into the file.
        v.DropTreeNode(dev->child(1), dev->child(0));
        EXPECT_EQ(nodeTexts(dev), (std::vector<std::string>{"Дискретные", "Аналоговые"}));
        ASSERT_TRUE(v.SaveDeviceConfig());
        v.actSaveCfg->setEnabled(false);
    });
    // Read after the view has closed, from the disk, so the comparison of the text positions below
    // tests what was stored and not what the tree shows.
    const std::string xml = readFile(project->server() + "DevLibCfg0.xml");
    const size_t d3 = xml.find("Имитатор 3"), d1 = xml.find("Имитатор 1"), d2 = xml.find("Имитатор 2");
    ASSERT_NE(d3, std::string::npos) << xml;
    EXPECT_LT(d3, d1);
    EXPECT_LT(d1, d2);
}

TEST_F(DeviceViewTest, RemovalStopsAtTheDriversRefusal) {
    // The simulator is told to answer -1 to the third DELETETAG call and to the first DELETEDEVICE
    // call. Of t1 to t4 the first two are therefore gone when the removal stops at t3.
    startWith("result=DELETETAG:-1@3\nresult=DELETEDEVICE:-1@1");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "D");
            for (const char *n : {"t1", "t2", "t3", "t4"})
                addTag(v, "G", n);
            return 0;
        });
        QTreeWidgetItem *dev = v.TV->topLevelItem(0);
        select(v, dev->child(0));
        // The delete command acts on the part of the window that has the focus: with the tree
        // focused it removes the node, with the tag list focused the selected rows.
        v.TV->setFocus();
        // The answer has to be queued before the trigger, since the question is asked while the
        // trigger is still running.
        platform::queueMessageAnswer(MessageAnswer::Yes);
        v.actDeleteNode->trigger();
        EXPECT_EQ(nodeTexts(dev), std::vector<std::string>{"G"}) << "the group and its node stay";
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"t3", "t4"}));
        EXPECT_TRUE(logHas("Невозможно удалить  тег t3") || logHas("тег t3"));
        EXPECT_TRUE(logHas("группу G"));
        // The first device removal is refused: node and records stay.
        select(v, dev);
        v.TV->setFocus();
        platform::queueMessageAnswer(MessageAnswer::Yes);
        v.actDeleteNode->trigger();
        ASSERT_EQ(v.TV->topLevelItemCount(), 1);
        EXPECT_TRUE(logHas("устройство D"));
        EXPECT_GE(v.Module->Devices[0].id, 0);
        // A removed tag frees its id and slot for the next one.
        const int32_t freedId = [&] {
            // A removed tag keeps its record and its name and gets the id -1, so it can still be
            // found by name.
            for (const TagTree &t : v.Module->Tags)
                if (t.name == "t1")
                    return t.id;
            // Differs from -1, so a record that has vanished cannot be taken for one that was
            // freed.
            return -2;
        }();
        EXPECT_EQ(freedId, -1);
        v.actSaveCfg->setEnabled(false);
    });
}

TEST_F(DeviceViewTest, TagIdsAreReusedAndTheTagAddressFollowsTheArrays) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        std::vector<int32_t> handles;
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "D");
            for (int i = 0; i < 10; ++i)
                handles.push_back(addTag(v, "G", "t" + std::to_string(i)));
            return 0;
        });
        TMddTagAddr a{};
        // Ids are given out from 0 in the order of creation, so the handle of "t7" must lead to id
        // 7.
        ASSERT_EQ(CfgGetTagAddrLocked(v.CurDevHandle, handles[7], &a), 0);
        EXPECT_EQ(a.Computer, 0);
        EXPECT_EQ(a.ConfigId, 0);
        EXPECT_EQ(a.TagId, 7);
        EXPECT_EQ(a.GroupId, v.CurGrpId);
        EXPECT_EQ(a.Type, 1);
        // Remove tag 7 (row 7): its id and slot are reused, the address is gone.
        int index7 = -1;
        // RemoveTag takes a position in the array, not an id or a handle, so the position is
        // looked up first. It is kept to prove later that the same slot is used again.
        for (size_t i = 0; i < v.Module->Tags.size(); ++i)
            if (v.Module->Tags[i].id == 7)
                index7 = int(i);
        ASSERT_TRUE(v.RemoveTag(index7, true));
        EXPECT_EQ(CfgGetTagAddrLocked(v.CurDevHandle, handles[7], &a), -1);
        // From another thread, while the view changes the arrays: every answer is the right one.
        std::atomic<bool> stop{false};
        std::atomic<int> answers{0}, wrong{0};
        // A copy for the reader thread, so that it does not read a member of the view while the
        // main thread works on it.
        const int32_t device = v.CurDevHandle;
        // Asks for tag 2, which exists during the whole run, so a failed call is as wrong as a
        // foreign id. A lookup that read the arrays while they were being moved would show up
        // here.
        std::thread reader([&] {
            TMddTagAddr x{};
            while (!stop) {
                if (CfgGetTagAddrLocked(device, handles[2], &x) == 0)
                    ++(x.TagId == 2 ? answers : wrong);
                else
                    ++wrong;
            }
        });
        QElapsedTimer waited;
        waited.start();
        // Waits for the first right answer, so that the reader is surely running when the arrays
        // start to change. The 20 seconds keep a reader that never succeeds from hanging the test.
        while (answers == 0 && waited.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        v.RunAutoCreate("AutoCreateTags", [&] {
            addTag(v, "G", "new");
            // Growing the array again and again gives its storage many chances to move under the
            // reader.
            for (int i = 0; i < 200; ++i)
                v.GrowTagArray(50);
            return 0;
        });
        // The flag goes first, or the join would wait forever. The counters are final only after
        // the join.
        stop = true;
        reader.join();
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_GT(answers.load(), 0);
        for (size_t i = 0; i < v.Module->Tags.size(); ++i)
            if (v.Module->Tags[i].name == "new") {
                EXPECT_EQ(v.Module->Tags[i].id, 7) << "the lowest free id";
                EXPECT_EQ(int(i), index7) << "the freed slot";
            }
        v.actSaveCfg->setEnabled(false);
    });
}

TEST_F(DeviceViewTest, CopyAndPasteNamesAndDescriptions) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "D");
            for (const char *n : {"a", "b", "c", "d", "e"})
                addTag(v, "G", n);
            return 0;
        });
        // Records with a negative id are free slots and are left out.
        for (TagTree &t : v.Module->Tags)
            if (t.id >= 0)
                t.description = "описание " + t.name;
        select(v, v.TV->topLevelItem(0)->child(0));
        v.SelectRows({0, 1, 2}, 0);
        v.actCopy->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QString::fromUtf8("a\tописание a\r\nb\tописание b\r\nc\tописание c\r\n"));
        v.SelectRows({3, 4}, 3);
        v.UpdateTagActions();
        // Triggering a disabled QAction does nothing, so the command is enabled by hand and the
        // paste does not depend on when the clipboard state was last looked at.
        v.actPaste->setEnabled(true);
        // Three lines meet two selected rows: d and e become a and b, and the third line is
        // dropped.
        v.actPaste->trigger();
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"a", "b", "c", "a", "b"}));
        EXPECT_EQ(v.TagModel->Text(4, 5), QString::fromUtf8("описание b"));
        EXPECT_TRUE(v.actSaveCfg->isEnabled());
        // One line without a tab carries a name only. With rows 2 and 3 selected, row 2 becomes
        // "A" and keeps its description, while row 3 has no line of its own and stays as it is.
        QGuiApplication::clipboard()->setText("A");
        v.SelectRows({2, 3}, 2);
        v.UpdateTagActions();
        v.actPaste->trigger();
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"a", "b", "A", "a", "b"}));
        EXPECT_EQ(v.TagModel->Text(2, 5), QString::fromUtf8("описание c")) << "the description stays";
        v.actSaveCfg->setEnabled(false);
    });
}

TEST(DeviceViewRules, ValueComparisonAndColours) {
    // Two numbers compare by value, so "2" comes before "10" and "1.5" equals "1.50". A number
    // comes before a text, and two texts compare without regard to case.
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {{"2", "10", -1}, {"10", "2", 1}, {"1.5", "1.50", 0}, {"-3", "2", -1},
                 {"5", "Ошибка 3", -1}, {"Ошибка 3", "5", 1}, {"abc", "ABD", -1}, {"x", "X", 0}};
    for (const Case &c : cases) {
        const int r = TfrmDeviceView::CompareValueTexts(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Reduces the result to -1, 0 or 1, because only its sign matters.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    // Blue needs a status that is present and zero; an empty text is red like an error.
    struct Colour {
        const char *status;
        Qt::GlobalColor colour;
    } colours[] = {{"00", Qt::blue}, {"0", Qt::blue}, {"0A", Qt::red}, {"", Qt::red}, {"01", Qt::red}};
    for (const Colour &c : colours)
        EXPECT_EQ(TfrmDeviceView::StatusColour(c.status), QColor(c.colour)) << "\"" << c.status << "\"";
}

TEST_F(DeviceViewTest, SortingByValueAndTheVirtualList) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "D");
            for (const char *n : {"w", "x", "y", "z"})
                addTag(v, "G", n);
            return 0;
        });
        select(v, v.TV->topLevelItem(0)->child(0));
        // Set by hand so that the readings written into Rows below count as polled values without
        // any polling being started. It is reset before the rows are rebuilt.
        v.Polling = true;
        const struct {
            int32_t result;
            float value;
        } readings[] = {{0, 10}, {3, 0}, {0, 2}, {0, 5}};
        // Row x gets the read result 3, so its value column holds an error text and its value 0
        // plays no part in the sorting.
        for (int r = 0; r < 4; ++r) {
            v.Rows[size_t(r)].ReadResult = readings[r].result;
            v.Rows[size_t(r)].Value.Type = 1;
            v.Rows[size_t(r)].Value.Value.AsFloat = readings[r].value;
        }
        v.miSort->setChecked(true);
        // Starts from another column, so the first call on column 4 sorts upwards: y 2, z 5, w 10,
        // then the error of x. The second call on the same column turns the order round.
        v.SortColumn = 0;
        v.SortByColumn(4);
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"y", "z", "w", "x"})) << "numbers by value, then texts";
        v.SortByColumn(4);
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"x", "w", "z", "y"})) << "descending";
        v.miSort->setChecked(false);
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"w", "x", "y", "z"})) << "array order again";
        v.Polling = false;

        // 1201 tags: the list turns virtual, the sort command is disabled and unchecked.
        v.miSort->setChecked(true);
        v.RunAutoCreate("AutoCreateTags", [&] {
            // Calls the driver's callback directly with handles from 1000 up. Together with the
            // four tags from above this makes 1201 rows, one more than the list mode takes; 0
            // means that the tag was accepted.
            for (int i = 0; i < 1197; ++i)
                EXPECT_EQ(v.Module->Record.AddTag(1000 + i, 1, "G", ("n" + std::to_string(i)).c_str()), 0);
            return 0;
        });
        EXPECT_EQ(v.RowCount, 1201);
        EXPECT_TRUE(v.Virtual());
        EXPECT_FALSE(v.miSort->isEnabled());
        EXPECT_FALSE(v.miSort->isChecked());
        EXPECT_EQ(v.TagModel->Text(1200, 2), QString("n1196")) << "the source column shows the name";
        EXPECT_EQ(v.TagModel->rowCount(), 1201);
        // Removing a row refills below the limit: list mode again.
        v.lvTagList->setFocus();
        v.SelectRows({0}, 0);
        platform::queueMessageAnswer(MessageAnswer::Yes);
        // With the focus in the tag list this removes the selected row, not the group. The 1200
        // rows left are the most that list mode holds, so sorting becomes available again.
        v.DeleteNode();
        EXPECT_EQ(v.RowCount, 1200);
        EXPECT_FALSE(v.Virtual());
        EXPECT_TRUE(v.miSort->isEnabled());
        v.actSaveCfg->setEnabled(false);
    });
}

TEST_F(DeviceViewTest, ConfiguringOneOfFiveSelectedTagsAppliesItsSettingsToTheOthers) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        std::vector<int32_t> h;
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "D");
            for (int i = 0; i < 5; ++i)
                h.push_back(addTag(v, "G", "t" + std::to_string(i), float(i + 1)));
            return 0;
        });
        select(v, v.TV->topLevelItem(0)->child(0));
        // Asks the driver for the tag's block and decodes it, so the test sees the settings the
        // driver really holds and not the view's copy.
        auto initial = [&](int32_t tag) {
            TMddBlob b{};
            v.Module->F.GETCONFIGTAG(0, v.CurDevHandle, tag, &b);
            simdriver::TagBlock t;
            EXPECT_TRUE(simdriver::decodeTag(b.Data, t));
            return t.initial;
        };
        // The refusal comes first: it must leave the values 1 to 5 untouched, so the second round
        // still starts from different values and can show that they all become 3.
        for (const bool yes : {false, true}) {
            v.lvTagList->setFocus();
            // All five rows are selected, but row 2 has the focus: its tag is the one the dialog
            // edits, and its initial value 3 is the one handed on.
            v.SelectRows({0, 1, 2, 3, 4}, 2);
            v.UpdateTagActions();
            // Must exist before the trigger, which does not return while the modal dialog is open.
            // It fires once, hence a new one in each round.
            DialogAction dialog("frmCfgTag", [&](QDialog *d) {
                auto *dlg = static_cast<TfrmCfgTag *>(d);
                EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("Конфигурирование аналогового тега"));
                EXPECT_FALSE(dlg->edSource->isEnabled());
                dlg->edName->setText(yes ? "второй" : "первый");
                if (yes)
                    testing_support::grabToPng(dlg, "AcqServerCfg-tagdialog");
                QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
            });
            platform::queueMessageAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);
            v.actCfgItem->trigger();
            ASSERT_TRUE(dialog.fired());
            EXPECT_EQ(v.TagModel->Text(2, 0).toStdString(), yes ? "второй" : "первый");
            for (int i : {0, 1, 3, 4})
                EXPECT_FLOAT_EQ(initial(h[size_t(i)]), yes ? 3.0f : float(i + 1)) << i;
        }
        EXPECT_TRUE(v.actSaveCfg->isEnabled());
        v.actSaveCfg->setEnabled(false);
    });
}

TEST(DeviceViewRules, TheCopyMoveMessageWordForms) {
    // The last digit picks the word form: 1 and 21 take the singular, 3 the form for few, 25 the
    // form for many. The exceptions are 11 and 12, which take the form for many although they end
    // in 1 and 2.
    struct Case {
        bool copy;
        int count;
        const char *text;
    } cases[] = {
        {true, 1, "Успешно скопирован 1 тег из группы \"A\" в группу \"B\""},
        {false, 3, "Успешно перенесено 3 тега из группы \"A\" в группу \"B\""},
        {true, 11, "Успешно скопировано 11 тегов из группы \"A\" в группу \"B\""},
        {true, 12, "Успешно скопировано 12 тегов из группы \"A\" в группу \"B\""},
        {true, 21, "Успешно скопирован 21 тег из группы \"A\" в группу \"B\""},
        {false, 25, "Успешно перенесено 25 тегов из группы \"A\" в группу \"B\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfrmDeviceView::CopyMoveMessage(c.copy, c.count, "A", "B").toStdString(), c.text);
}

TEST_F(DeviceViewTest, CopyAndMoveTagsByDrop) {
    testing_support::TempFolder callDir;
    // This local hides the fixture's log member, which is why the log capture is reached through
    // this->log below.
    const std::string log = callDir.file("calls.log");
    startWith("callLog=" + log);
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "D1");
            for (const char *n : {"a", "b", "c"})
                addTag(v, "Src", n);
            addTag(v, "Dst", "z");
            addDevice(v, "D2");
            addTag(v, "Other", "q");
            return 0;
        });
        QTreeWidgetItem *d1 = v.TV->topLevelItem(0), *d2 = v.TV->topLevelItem(1);
        QTreeWidgetItem *src = d1->child(0), *dst = d1->child(1);
        // Move three tags inside one device: no driver entry point is called.
        select(v, src);
        v.SelectRows({0, 1, 2}, 0);
        // Empties the call log after the set-up, so that only calls made by the move itself can be
        // found in it.
        platform::replaceFile(log, "");
        // The drop opens a menu and leaves the choice to it. The test closes the menu and triggers
        // the command directly: N37 moves, N36 copies.
        v.DropTagRows(dst, QPoint(10, 10));
        v.pmMoveTags->close();
        v.N37->trigger();
        for (const char *entry : {"GETCONFIGTAG", "ADDTAGS", "DELETETAG"})
            EXPECT_EQ(readFile(log).find(entry), std::string::npos) << readFile(log);
        EXPECT_TRUE(this->log->contains("Успешно перенесено 3 тега из группы \"Src\" в группу \"Dst\""))
            << this->log->all();
        EXPECT_EQ(v.TV->currentItem(), dst);
        // The moved tags stand before z because they were created earlier and a move inside the
        // device leaves them in their array slots.
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"a", "b", "c", "z"}));
        // Copy one tag to the other device's group: a new tag of that device, the source stays.
        v.SelectRows({3}, 3);
        v.DropTagRows(d2->child(0), QPoint(10, 10));
        v.pmMoveTags->close();
        v.N36->trigger();
        EXPECT_TRUE(this->log->contains("Успешно скопирован 1 тег из группы \"Dst\" в группу \"Other\""));
        EXPECT_EQ(rowNames(v), (std::vector<std::string>{"q", "z"}));
        int copies = 0;
        // Counts the live records named z, the source and its copy, and checks that each can be
        // reached through its own device and tag handles.
        for (const TagTree &t : v.Module->Tags)
            if (t.id >= 0 && t.name == "z") {
                ++copies;
                TMddTagAddr a{};
                EXPECT_EQ(CfgGetTagAddrLocked(t.deviceHandle, t.handle, &a), 0);
            }
        EXPECT_EQ(copies, 2);
        // Dropping rows onto their own group does nothing.
        v.SelectRows({0}, 0);
        // Compares the number of message boxes before and after, which shows that the ignored drop
        // did not even ask a question.
        const int asked = platform::messageBoxesAsked();
        v.DropTagRows(v.TV->currentItem(), QPoint(10, 10));
        v.pmMoveTags->close();
        v.N37->trigger();
        EXPECT_EQ(platform::messageBoxesAsked(), asked);
        v.actSaveCfg->setEnabled(false);
    });
}

TEST_F(DeviceViewTest, ADeviceCopyWhoseSecondTagIsRefusedCopiesTheRest) {
    // The simulator refuses the fifth tag it is asked to add. The set-up uses up three, so in the
    // copy r1 is the fourth, a1 the fifth and b1 the sixth.
    startWith("refuseTag=5");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "Котёл");
            addTag(v, nullptr, "r1");
            addTag(v, "A", "a1");
            addTag(v, "B", "b1");
            return 0;
        });
        // A group node is selected on purpose: the command still copies the whole device to which
        // it belongs.
        select(v, v.TV->topLevelItem(0)->child(1));
        v.actCopyDevice->trigger();
        ASSERT_EQ(v.TV->topLevelItemCount(), 2);
        QTreeWidgetItem *copy = v.TV->topLevelItem(1);
        EXPECT_EQ(copy->text(0), QString::fromUtf8("Котёл"));
        // Group A is made although its only tag was refused.
        EXPECT_EQ(nodeTexts(copy), (std::vector<std::string>{"A", "B"}));
        EXPECT_TRUE(logHas("Ошибка при добавлении тега. Тег не добавлен."));
        std::vector<std::string> copied;
        // Taken after the copy, because adding a device can move the array and leave an older
        // reference dangling.
        const DeviceTree &nd = v.Module->Devices[size_t(v.NodeIndex(copy))];
        for (const TagTree &t : v.Module->Tags)
            if (t.id >= 0 && t.deviceHandle == nd.handle)
                copied.push_back(t.name);
        EXPECT_EQ(copied, (std::vector<std::string>{"r1", "b1"}));
        EXPECT_NE(nd.rootGroupId, v.Module->Devices[0].rootGroupId);
        v.actSaveCfg->setEnabled(false);
    });
}

TEST_F(DeviceViewTest, AFailingSaveAndTheCloseQuestion) {
    startWith();
    bool stayed = false;
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.RunAutoCreate("AutoCreateDevices", [&] {
            addDevice(v, "D");
            return 0;
        });
        EXPECT_TRUE(v.actSaveCfg->isEnabled());
        // Makes the last step of the save fail, and the Retry hook below declines another attempt,
        // so the error reaches the log and the changes stay unsaved.
        v.SaveHooks.Rename = [](const std::string &, const std::string &, std::string &error) {
            error = "нет места";
            return false;
        };
        v.SaveHooks.Retry = [](const std::string &, const std::string &) { return false; };
        v.actSaveCfg->trigger();
        EXPECT_TRUE(log->contains("Не удается сохранить конфигурацию")) << log->all();
        EXPECT_TRUE(v.actSaveCfg->isEnabled());
        platform::queueMessageAnswer(MessageAnswer::Yes); // save
        platform::queueMessageAnswer(MessageAnswer::No);  // do not leave
        // Escape asks to close and uses both answers in turn: Yes starts a save that fails through
        // the hooks, and No to the following question keeps the view open.
        QTest::keyClick(v.TV, Qt::Key_Escape);
        processEvents(20);
        stayed = v.isVisible();
        EXPECT_TRUE(log->contains("Конфигурация не была сохранена. Выходить?"));
        // Now it saves: Yes closes.
        v.SaveHooks = {};
        // One answer is enough now: the save succeeds, so the question about leaving without
        // saving does not come.
        platform::queueMessageAnswer(MessageAnswer::Yes);
        v.close();
        EXPECT_FALSE(v.isVisible());
        EXPECT_TRUE(v.Module->Devices.empty()) << "the arrays are emptied at close";
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(fileExists(project->server() + "DevLibCfg0.xml"));
    EXPECT_EQ(configRow(0)->text(2), QString()) << "the row shows tags present after the save";
}

TEST_F(DeviceViewTest, DriverLogLinesFromAnotherThreadReachTheLogPane) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        // The driver interface takes Cp1251 text while the log keeps UTF-8, so the line is
        // converted here and compared in its UTF-8 form below.
        std::thread([&] { v.Module->Record.AddToLog(platform::toCp1251("строка драйвера").c_str(), 0); }).join();
        // Unlike logHas this moves nothing by hand: the event loop runs long enough for the view
        // to fetch the queued line itself.
        processEvents(1300);
        bool shown = false;
        for (const TLog::TLogItem &i : v.LogModel->Items())
            shown = shown || (i.Text == "строка драйвера" && i.Color == 255 && i.LibraryFile == "SimDriver.so");
        EXPECT_TRUE(shown);
    });
}
