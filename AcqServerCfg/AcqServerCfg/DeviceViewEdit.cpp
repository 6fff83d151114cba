// The device view's editing commands, the driver callbacks, copying and moving tags and copying
// devices.
#include "DeviceView.h"

#include "CfgDialogs.h"

#include "Platform/MessageBox.h"

#include <QApplication>
#include <QThread>
#include <cstring>
#include <mutex>

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

// With no application object the answer is false, so a callback arriving before or after the
// application's life is treated like one from another thread.
bool onMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Guards g_pending, which drivers fill from any thread. It is held just for one push or a swap, so
// a logging thread waits briefly at most.
std::mutex g_pendingMutex;
std::vector<TLog::TLogItem> g_pending;

} // namespace

// ---- editing

int TfrmDeviceView::InsertDevice(int32_t handle, const std::string &name) {
    // Slots and ids are picked before the lock is taken. A std::shared_mutex can't be locked again
    // by the thread that holds it, so the locked block should do nothing but assign fields.
    const int d = FreeItemSlot(1);
    const int id = NewItemId(1);
    const int g = FreeItemSlot(2);
    const int gid = NewItemId(2);
    {
        std::unique_lock lock(ArrayLock());
        DeviceTree &dev = Module->Devices[size_t(d)];
        // The slot may have belonged to a removed device, so the whole record is reset first;
        // otherwise its old description and other fields would show up in the new one.
        dev = DeviceTree();
        dev.id = id;
        dev.cfgId = Config.id;
        dev.handle = handle;
        dev.name = name;
        GroupTree &root = Module->Groups[size_t(g)];
        root = GroupTree();
        root.id = gid;
        root.deviceId = id;
        root.name = kRootGroupName;
        dev.rootGroupId = gid;
    }
    auto *node = new QTreeWidgetItem(TV, {QString::fromStdString(name)});
    // The node carries the record's index in Module->Devices, not its id. Code that starts from a
    // node gets the index by NodeIndex and reads the id from the record.
    node->setData(0, RoleIndex, d);
    node->setData(0, RoleKind, int(nkDevice));
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    ++DeviceCount;
    // The root group counts as a group too, so one new device raises both counters.
    ++GroupCount;
    TV->clearSelection();
    // The new node becomes the current one. InsertGroup picks its device from the current node, so
    // CopyDevice relies on this step to get the copied groups under the new device.
    TV->setCurrentItem(node);
    node->setSelected(true);
    SetModified();
    return d;
}

// Adds a group to the device of the current node and makes the group current; returns its index in
// Module->Groups, or -1 when the tree has no current node. It doesn't mark the configuration
// modified; that is left to the caller.
int TfrmDeviceView::InsertGroup(std::string name) {
    QTreeWidgetItem *node = currentNode();
    if (!node)
        return -1;
    // Groups don't nest: with a group node current, the new group becomes its sibling under the
    // same device.
    QTreeWidgetItem *deviceNode = NodeKindOf(node) == nkGroup ? node->parent() : node;
    const DeviceTree &dev = Module->Devices[size_t(NodeIndex(deviceNode))];
    const int g = FreeItemSlot(2);
    const int id = NewItemId(2);
    // An empty name or "0" is replaced by one built from the new id, so id 7 gives "ГРУППА_7". The
    // id therefore has to be taken before the name is settled.
    if (name.empty() || name == "0")
        name = "ГРУППА_" + std::to_string(id);
    {
        std::unique_lock lock(ArrayLock());
        GroupTree &grp = Module->Groups[size_t(g)];
        grp = GroupTree();
        grp.id = id;
        grp.deviceId = dev.id;
        grp.name = name;
    }
    auto *child = new QTreeWidgetItem(deviceNode, {QString::fromStdString(name)});
    child->setData(0, RoleIndex, g);
    child->setData(0, RoleKind, int(nkGroup));
    child->setFlags(child->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    deviceNode->setExpanded(true);
    ++GroupCount;
    TV->clearSelection();
    TV->setCurrentItem(child);
    child->setSelected(true);
    return g;
}

// Writes a tag the driver already knows into the records. The device and group come from
// CurDevHandle and CurGrpId, so the right node must be current before the call; AddTagCallback
// selects the group first for this reason. Marking the configuration modified is left to the
// caller.
void TfrmDeviceView::InsertTag(int32_t handle, int type, const std::string &name, const std::string &description) {
    const int t = takeTagRecord();
    {
        std::unique_lock lock(ArrayLock());
        TagTree &tag = Module->Tags[size_t(t)];
        tag.deviceHandle = CurDevHandle;
        tag.handle = handle;
        tag.groupId = CurGrpId;
        tag.name = name;
        tag.type = uint8_t(type);
        tag.description = description;
        // Keeps the driver's name apart from tag.name, which the user may change later.
        // ConfigureTag shows it as the source when the driver has no GETNAMETAG.
        tag.source = name;
    }
    ++TagCount;
    // In an automatic creation no row is added per tag; RunAutoCreate refills the list once after
    // Bulk is cleared.
    if (!Bulk)
        AddTagRow(t);
}

void TfrmDeviceView::AddDevice() {
    if (!Module->F.NEWDEVICE)
        return;
    int32_t handle = -1;
    std::string name;
    try {
        // The handle and the name leave through the captured variables, since the lambda's own
        // result is a plain 0. Asking for the name inside the same guarded call means an exception
        // from either driver function ends in the handler below, before any record is made.
        GuardedCall("NewDevice", [&] {
            handle = Module->F.NEWDEVICE(window());
            if (handle != -1)
                name = Module->F.GETNAMEDEVICE ? FromDriverText(Module->F.GETNAMEDEVICE(window(), handle))
                                               : std::string("Устройство");
            return 0;
        });
    } catch (const std::exception &e) {
        platform::showMessageBox(u(kDeviceViewCaption), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return;
    }
    // A handle of -1 means the driver made no device, so the command ends without a message and
    // without a change.
    if (handle == -1)
        return;
    InsertDevice(handle, name);
}

void TfrmDeviceView::CreateTag(int type) {
    // A tag needs both a device and a group to belong to, because InsertTag copies these two
    // members into the record.
    if (CurDevHandle < 0 || CurGrpId < 0 || !Module->F.NEWTAG)
        return;
    int32_t handle = -1;
    try {
        handle = GuardedCall("NewTag", [&] { return Module->F.NEWTAG(window(), CurDevHandle, type); });
    } catch (const std::exception &e) {
        platform::showMessageBox(u(kDeviceViewCaption), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return;
    }
    if (handle == -1)
        return;
    // The driver created the tag under this handle, so its name and description are read back by
    // handle. A driver without these functions yields empty texts.
    const std::string name =
        Module->F.GETNAMETAG ? FromDriverText(Module->F.GETNAMETAG(window(), CurDevHandle, handle)) : std::string();
    const std::string description =
        Module->F.GETDESCRTAG ? FromDriverText(Module->F.GETDESCRTAG(window(), CurDevHandle, handle)) : std::string();
    InsertTag(handle, type, name, description);
    SetModified();
}

void TfrmDeviceView::ConfigureItem() {
    // The pane with the focus decides what is configured: the list means the tag, and any other
    // focus falls back to the current tree node, whose kind selects the group or the device
    // dialog.
    if (listFocused())
        ConfigureTag();
    else if (treeFocused() || !listFocused()) {
        QTreeWidgetItem *node = currentNode();
        if (node && NodeKindOf(node) == nkGroup)
            ConfigureGroup();
        else if (node)
            ConfigureDevice();
    }
    ShowItemInfo();
}

void TfrmDeviceView::ConfigureDevice() {
    if (CurDevHandle == -1)
        return;
    QTreeWidgetItem *node = currentNode();
    if (!node)
        return;
    // With a group node current, the device edited is the group's parent.
    QTreeWidgetItem *deviceNode = NodeKindOf(node) == nkGroup ? node->parent() : node;
    DeviceTree &dev = Module->Devices[size_t(NodeIndex(deviceNode))];
    TfrmCfgDevice dlg(Module, CurDevHandle, this);
    dlg.edName->setText(deviceNode->text(0));
    dlg.edDescription->setText(QString::fromStdString(dev.description));
    dlg.btnConfig->setEnabled(Module->F.CONFIGDEVICE != nullptr);
    // The push must be matched by a pop on every path, so the pop comes straight after exec,
    // before the dialog's result is tested.
    PushOwnerWindow(&dlg);
    const int result = dlg.exec();
    PopOwnerWindow();
    if (result != QDialog::Accepted)
        return;
    // These items can be edited in place, and setText emits the same itemChanged signal as a
    // user's edit. Blocking the tree's signals keeps this update from being taken for one.
    TV->blockSignals(true);
    deviceNode->setText(0, dlg.edName->text());
    TV->blockSignals(false);
    {
        // The dialog runs without the lock and just the two assignments are made under it, so
        // address lookups from other threads aren't held up while the user types.
        std::unique_lock lock(ArrayLock());
        dev.name = dlg.edName->text().toStdString();
        dev.description = dlg.edDescription->text().toStdString();
    }
    SetModified();
}

void TfrmDeviceView::ConfigureGroup() {
    QTreeWidgetItem *node = currentNode();
    if (!node || NodeKindOf(node) != nkGroup)
        return;
    GroupTree &grp = Module->Groups[size_t(NodeIndex(node))];
    TfrmCfgGroup dlg(this);
    dlg.edName->setText(node->text(0));
    dlg.edDescription->setText(QString::fromStdString(grp.description));
    if (dlg.exec() != QDialog::Accepted)
        return;
    TV->blockSignals(true);
    node->setText(0, dlg.edName->text());
    TV->blockSignals(false);
    {
        std::unique_lock lock(ArrayLock());
        grp.name = dlg.edName->text().toStdString();
        grp.description = dlg.edDescription->text().toStdString();
    }
    SetModified();
}

void TfrmDeviceView::ConfigureTag() {
    // With no current tag remembered, the focused row supplies it; with no focused row either,
    // there is nothing to edit.
    if (CurTagIndex == -1) {
        const int row = FocusedRow();
        if (row < 0)
            return;
        CurTagIndex = Rows[size_t(row)].TagIndex;
    }
    const int tagIndex = CurTagIndex;
    TagTree &tag = Module->Tags[size_t(tagIndex)];
    const QString word = tag.type == MDD_TAG_DISCRETE ? u("дискретного") : u("аналогового");
    TfrmCfgTag dlg(Module, CurDevHandle, tag.handle, word, this);
    dlg.edName->setText(QString::fromStdString(tag.name));
    // The source is asked from the driver each time, since the tag's settings there may have
    // changed; the stored text serves drivers without GETNAMETAG.
    const std::string source =
        Module->F.GETNAMETAG ? FromDriverText(Module->F.GETNAMETAG(window(), CurDevHandle, tag.handle)) : tag.source;
    dlg.edSource->setText(QString::fromStdString(source));
    dlg.edDescription->setText(QString::fromStdString(tag.description));
    dlg.btnConfig->setEnabled(Module->F.CONFIGTAG != nullptr);
    PushOwnerWindow(&dlg);
    const int result = dlg.exec();
    PopOwnerWindow();
    if (result != QDialog::Accepted)
        return;
    {
        std::unique_lock lock(ArrayLock());
        tag.name = dlg.edName->text().toStdString();
        tag.description = dlg.edDescription->text().toStdString();
    }
    const int focused = FocusedRow();
    if (focused >= 0) {
        // The source goes into the cached row, not into the record, so the list shows what the
        // dialog ended with.
        Rows[size_t(focused)].Source = dlg.edSource->text();
        TagModel->RowsChanged(focused, focused);
    }
    const std::vector<int> selected = SelectedRows();
    // With several rows selected, the driver's settings of the edited tag can be handed to the
    // others. This needs both the get and the set function, as the bytes pass through unread.
    // Names and descriptions are not spread.
    if (selected.size() > 1 && Module->F.SETCONFIGTAG && Module->F.GETCONFIGTAG &&
        platform::askMessageBox(u(kDeviceViewCaption), u("Применить дополнительные настройки ко всем выделенным?"),
                                platform::MessageIcon::Question, platform::MessageButtons::YesNo, this,
                                platform::MessageAnswer::Yes) == platform::MessageAnswer::Yes) {
        TMddBlob blob{};
        if (Module->F.GETCONFIGTAG(window(), CurDevHandle, tag.handle, &blob) == 0) {
            // The driver's bytes stay valid until its next call: keep a copy.
            const std::string data(static_cast<const char *>(blob.Data), blob.Data ? size_t(std::max(blob.Size, 0)) : 0);
            for (int r : selected) {
                if (r == focused)
                    continue;
                const TagTree &other = Module->Tags[size_t(Rows[size_t(r)].TagIndex)];
                Module->F.SETCONFIGTAG(window(), CurDevHandle, other.handle, data.data());
                RefreshTagRow(r);
            }
        }
    }
    SetModified();
}

void TfrmDeviceView::ConfigureLibrary() {
    if (!Module->F.CONFIGLIB)
        return;
    int32_t r = -1;
    try {
        r = GuardedCall("ConfigLib", [&] { return Module->F.CONFIGLIB(window()); });
    } catch (const std::exception &e) {
        platform::showMessageBox(u(kDeviceViewCaption), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return;
    }
    // A result of 0 is what marks the configuration modified; any other value leaves it as it was.
    if (r == 0)
        SetModified();
}

void TfrmDeviceView::ShowTagInfo() {
    const int row = FocusedRow();
    if (row < 0)
        return;
    const TagTree &tag = Module->Tags[size_t(Rows[size_t(row)].TagIndex)];
    TfrmTagInfo info(Module, CurDevHandle, tag.handle, QString::fromStdString(tag.name), this);
    info.exec();
}

// Bulk does two things here: it lets the CfgAdd... callbacks through bulkView, and it keeps
// InsertTag from adding rows one by one. It must be cleared on both ways out, before FillTagList.
// A negative driver result is logged and returned, an exception is shown and returned as -1.
int32_t TfrmDeviceView::RunAutoCreate(const char *label, const std::function<int32_t()> &call) {
    // Drops the group remembered from an earlier run, so the first tag of this one looks its group
    // up again.
    LastGroupName.clear();
    Bulk = true;
    int32_t r = -1;
    try {
        r = GuardedCall(label, call);
    } catch (const std::exception &e) {
        Bulk = false;
        FillTagList();
        platform::showMessageBox(u(kDeviceViewCaption), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        SetModified(); // what was added before the exception stays
        return -1;
    }
    Bulk = false;
    FillTagList();
    if (r < 0)
        AddLogLine(18, label);
    return r;
}

void TfrmDeviceView::AutoCreateDevices() {
    if (!Module->F.AUTOCREATEDEVICES)
        return;
    RunAutoCreate("AutoCreateDevices", [this] { return Module->F.AUTOCREATEDEVICES(window()); });
    SetModified();
}

void TfrmDeviceView::AutoCreateTags() {
    // The tags arrive through AddTagCallback, which files them under the current device, so one
    // must be selected.
    if (CurDevHandle < 0 || !Module->F.AUTOCREATETAGS)
        return;
    const int32_t device = CurDevHandle;
    const int32_t r = RunAutoCreate("AutoCreateTags", [this, device] { return Module->F.AUTOCREATETAGS(window(), device); });
    if (r >= 0)
        SetModified();
}

void TfrmDeviceView::RefreshTagDescriptions() {
    if (!Module->F.GETDESCRTAG)
        return;
    bool changed = false;
    for (int r = 0; r < RowCount; ++r) {
        TagTree &tag = Module->Tags[size_t(Rows[size_t(r)].TagIndex)];
        // The driver is called before the lock is taken. CfgGetTagAddrLocked takes the same lock
        // shared, so a driver looking up an address on this thread during the call would block
        // forever if the lock were already held.
        const std::string d = FromDriverText(Module->F.GETDESCRTAG(window(), tag.deviceHandle, tag.handle));
        // Unchanged texts take no lock and don't mark the configuration modified.
        if (d != tag.description) {
            std::unique_lock lock(ArrayLock());
            tag.description = d;
            changed = true;
        }
    }
    TagModel->RowsChanged(0, RowCount - 1);
    if (changed)
        SetModified();
}

// ---- callbacks

int32_t TfrmDeviceView::AddDeviceCallback(int32_t handle, const std::string &name) {
    // Group names are looked up per device. Without this, if two devices both had a group "A", the
    // first tag of the second device would match the remembered name and skip the lookup.
    LastGroupName.clear();
    return InsertDevice(handle, name) >= 0 ? 0 : -1;
}

// Files one tag reported by the driver. The group is searched for, or created, just when its name
// differs from the previous tag's: for tags in groups A, A, B the lookup runs for the first and
// the third. A null group means the device's root group.
int32_t TfrmDeviceView::AddTagCallback(int32_t handle, int32_t type, const char *group, const std::string &name,
                                       const std::string &description) {
    try {
        const bool root = group == nullptr;
        const std::string groupName = root ? std::string(kRootGroupName) : FromDriverText(group);
        if (groupName != LastGroupName || LastGroupName.empty()) {
            int found = -1;
            for (size_t g = 0; g < Module->Groups.size(); ++g)
                if (Module->Groups[g].id >= 0 && Module->Groups[g].deviceId == CurDevId &&
                    Module->Groups[g].name == groupName) {
                    found = int(g);
                    break;
                }
            if (found >= 0) {
                const int d = DeviceIndexOfId(CurDevId);
                QTreeWidgetItem *deviceNode = DeviceNode(d);
                QTreeWidgetItem *target = nullptr;
                if (root)
                    target = deviceNode;
                else if (deviceNode)
                    for (int i = 0; i < deviceNode->childCount(); ++i)
                        if (NodeIndex(deviceNode->child(i)) == found)
                            target = deviceNode->child(i);
                // Selecting the node is how the group reaches InsertTag, which takes no group
                // argument. A new group is selected by InsertGroup itself.
                if (target) {
                    TV->clearSelection();
                    TV->setCurrentItem(target);
                    target->setSelected(true);
                }
            } else {
                InsertGroup(groupName);
            }
            LastGroupName = groupName;
        }
        InsertTag(handle, type, name, description);
        return 0;
    } catch (const std::exception &e) {
        AddLogLine(109, e.what());
        return -1;
    }
}

namespace {

// The gate for the callbacks that add records: a view must be open, an automatic creation running
// and the call made on the main thread, as widgets and records are changed directly. Otherwise
// null is returned and the refusal is queued, not logged at once, because the caller may be on
// another thread.
TfrmDeviceView *bulkView(const char *callback) {
    TfrmDeviceView *v = TfrmDeviceView::Current();
    if (v && v->Bulk && onMainThread())
        return v;
    TLog::TLogItem item;
    item.Color = 255;
    item.Text = std::string("Вызов ") + callback + " вне автоматического создания отклонён";
    std::lock_guard lock(g_pendingMutex);
    g_pending.push_back(item);
    return nullptr;
}

} // namespace

extern "C" int32_t CfgAddDevice(int32_t device, const char *name) {
    try {
        TfrmDeviceView *v = bulkView("CfgAddDevice");
        return v ? v->AddDeviceCallback(device, FromDriverText(name)) : -1;
    } catch (...) {
        return -1;
    }
}

extern "C" int32_t CfgAddTag(int32_t tag, int32_t type, const char *group, const char *name) {
    try {
        TfrmDeviceView *v = bulkView("CfgAddTag");
        return v ? v->AddTagCallback(tag, type, group, FromDriverText(name), {}) : -1;
    } catch (...) {
        return -1;
    }
}

extern "C" int32_t CfgAddTagDescr(int32_t tag, int32_t type, const char *group, const char *name,
                                  const char *description) {
    try {
        TfrmDeviceView *v = bulkView("CfgAddTagDescr");
        return v ? v->AddTagCallback(tag, type, group, FromDriverText(name), FromDriverText(description)) : -1;
    } catch (...) {
        return -1;
    }
}

// Callable from any thread, since it touches just the queue; MovePendingDriverLines brings the
// line into the log later. It returns 0 even if the line could not be queued.
extern "C" int32_t CfgAddToLogQueued(const char *text, int32_t) {
    try {
        TLog::TLogItem item;
        item.Color = 255;
        item.Text = FromDriverText(text);
        if (MODULE *m = CurrentModule())
            item.LibraryFile = m->LibraryFile;
        // The text is converted before the mutex is taken, so other logging threads wait for the
        // push alone.
        std::lock_guard lock(g_pendingMutex);
        g_pending.push_back(std::move(item));
    } catch (...) {
    }
    return 0;
}

extern "C" int32_t CfgGetTagAddrLocked(int32_t device, int32_t tag, TMddTagAddr *address) {
    try {
        MODULE *m = CurrentModule();
        if (!m || !address)
            return -1;
        // Shared mode lets several threads look up addresses at once while keeping them out during
        // the view's exclusive edits.
        std::shared_lock lock(TfrmDeviceView::ArrayLock());
        TMddTagAddr a;
        // The lookup works on a local copy, so the caller's structure stays untouched when it
        // fails. Copying by bytes also makes no demand on the alignment of the driver's pointer.
        std::memcpy(&a, address, sizeof(a));
        if (!m->TagAddress(device, tag, a))
            return -1;
        std::memcpy(address, &a, sizeof(a));
        return 0;
    } catch (...) {
        return -1;
    }
}

void MovePendingDriverLines() {
    std::vector<TLog::TLogItem> items;
    {
        std::lock_guard lock(g_pendingMutex);
        // The queue is emptied by a swap and the log is filled after the mutex is released.
        // Drivers can go on logging meanwhile; their lines wait for the next call, and the order
        // is kept.
        items.swap(g_pending);
    }
    for (const TLog::TLogItem &item : items)
        TLog::Instance().AddItem(item);
}

void InstallDeviceViewCallbacks() {
    TMddHost &host = ConfiguratorHost();
    host.AddDevice = &CfgAddDevice;
    host.AddTag = &CfgAddTag;
    host.AddTagDescr = &CfgAddTagDescr;
    host.AddToLog = &CfgAddToLogQueued;
    host.GetTagAddr = &CfgGetTagAddrLocked;
}


// ---- copy and move

QString TfrmDeviceView::CopyMoveMessage(bool copy, int count, const QString &from, const QString &to) {
    // Picks the Russian word form by number; 0 stands for "тегов". 1 and 21 give "тег", 3 and 104
    // give "тега", while 12 falls in the 5 to 20 range and 25 ends in 5, so both keep 0. The index
    // never exceeds 4, the last entry of the table.
    int word = 0;
    if ((count % 100 < 5 || count % 100 > 20) && count % 10 < 5)
        word = count % 10;
    static const char *const words[] = {"тегов", "тег", "тега", "тега", "тега"};
    return u("Успешно %1%2 %3 %4 из группы \"%5\" в группу \"%6\"")
        .arg(copy ? u("скопирован") : u("перенесен"))
        .arg(word == 1 ? QString() : u("о"))
        .arg(count)
        .arg(u(words[word]))
        .arg(from, to);
}

// Three cases: a move within one device changes just the group id; a copy makes the driver create
// a second tag from the first one's settings and adds a record; a move to another device creates
// the tag there, deletes the old one and redirects the existing record.
void TfrmDeviceView::CopyMoveTags(bool copy) {
    QTreeWidgetItem *source = currentNode();
    QTreeWidgetItem *target = DropTarget;
    // The drop target serves one command. Clearing it at once keeps a later call from acting on an
    // old node.
    DropTarget = nullptr;
    if (!source || !target || source == target)
        return;
    const int targetDevice = deviceIndexOfNode(target);
    const int sourceDevice = deviceIndexOfNode(source);
    const DeviceTree targetDev = Module->Devices[size_t(targetDevice)];
    // A drop on the device node itself means the device's root group.
    const int32_t targetGroup =
        NodeKindOf(target) == nkGroup ? Module->Groups[size_t(NodeIndex(target))].id : targetDev.rootGroupId;
    const bool sameDevice = targetDevice == sourceDevice;
    int handled = 0;
    const std::vector<int> rows = SelectedRows();
    // The rows are turned into tag indexes up front, so the loop doesn't depend on row numbers,
    // which a refill of the list may change.
    std::vector<int> tags;
    for (int r : rows)
        tags.push_back(Rows[size_t(r)].TagIndex);
    // Does not return: it throws after logging and refilling, so the lines after each call of it
    // run only when the driver accepted the step. The label names the refused driver function, and
    // the handler below shows the message.
    auto fail = [this](const char *label) {
        AddLogLine(18, label);
        SetModified(); // the records changed before the refusal stay changed
        FillTagList();
        throw EDriverError("Сбой при переносе тегов. Операция прервана.");
    };
    try {
        for (int t : tags) {
            CurTagIndex = t;
            // A copy of the record, not a reference, so it stays valid whatever takeTagRecord does
            // to the array.
            TagTree src = Module->Tags[size_t(t)];
            if (sameDevice && !copy) {
                std::unique_lock lock(ArrayLock());
                Module->Tags[size_t(t)].groupId = targetGroup;
                ++handled;
                continue;
            }
            TMddBlob blob{};
            const int32_t configDevice = sameDevice ? targetDev.handle : src.deviceHandle;
            if (Module->F.GETCONFIGTAG(window(), configDevice, src.handle, &blob) != 0)
                fail("GetConfigTag");
            // The bytes must be copied because ADDTAGS is the driver's next call. A negative size
            // counts as 0; cast straight to size_t it would become a huge length.
            const std::string data(static_cast<const char *>(blob.Data), blob.Data ? size_t(std::max(blob.Size, 0)) : 0);
            int32_t newHandle = -1;
            if (!Module->F.ADDTAGS || Module->F.ADDTAGS(window(), targetDev.handle, 1, data.data(), &newHandle) < 0)
                fail("AddTags");
            if (copy) {
                const int n = takeTagRecord();
                std::unique_lock lock(ArrayLock());
                TagTree &dst = Module->Tags[size_t(n)];
                // The assignment of src overwrites the whole record, id included, so the new id is
                // saved and put back; otherwise two tags would share one.
                const int32_t id = dst.id;
                dst = src;
                dst.id = id;
                dst.groupId = targetGroup;
                dst.handle = newHandle;
                dst.deviceHandle = targetDev.handle;
                ++TagCount;
            } else {
                // The old tag is deleted after the new one exists, so a refusal by ADDTAGS leaves
                // the source tag in place. The record keeps its id, and TagCount doesn't change.
                if (Module->F.DELETETAG(window(), src.deviceHandle, src.handle) < 0)
                    fail("DeleteTag");
                std::unique_lock lock(ArrayLock());
                TagTree &rec = Module->Tags[size_t(t)];
                rec.deviceHandle = targetDev.handle;
                rec.handle = newHandle;
                rec.groupId = targetGroup;
            }
            ++handled;
        }
    } catch (const EDriverError &e) {
        platform::showMessageBox(u(kDeviceViewCaption), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return;
    }
    SetModified();
    const QString from = source->text(0), to = target->text(0);
    TV->clearSelection();
    TV->setCurrentItem(target);
    target->setSelected(true);
    FillTagList();
    platform::showMessageBox(u(kDeviceViewCaption), CopyMoveMessage(copy, handled, from, to),
                             platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
}

void TfrmDeviceView::CopyDevice() {
    QTreeWidgetItem *node = currentNode();
    if (!node)
        return;
    const int sourceIndex = deviceIndexOfNode(node);
    // Copied by value, since InsertDevice below works on the same array and may disturb a
    // reference into it.
    const DeviceTree source = Module->Devices[size_t(sourceIndex)];
    const int32_t sourceHandle = source.handle;
    try {
        TMddBlob blob{};
        if (!Module->F.GETCONFIGDEVICE || Module->F.GETCONFIGDEVICE(window(), sourceHandle, &blob) != 0)
            RaiseDriverError(18, "GetConfigDevice");
        const int32_t length = blob.Data ? std::max(blob.Size, 0) : 0;
        // The buffer holds a 4-byte length followed by the settings, and the driver gets a pointer
        // just past the length. For 10 bytes of settings the buffer is 14 bytes long and the
        // pointer is at offset 4. With no settings the device call gets null.
        deviceBuffer_.assign(reinterpret_cast<const char *>(&length), 4);
        if (length > 0)
            deviceBuffer_.append(static_cast<const char *>(blob.Data), size_t(length));
        const int32_t newHandle =
            Module->F.ADDDEVICE ? Module->F.ADDDEVICE(window(), length > 0 ? deviceBuffer_.data() + 4 : nullptr) : -1;
        if (newHandle == -1)
            RaiseDriverError(18, "AddDevice");
        const int newIndex = InsertDevice(newHandle, source.name);
        const DeviceTree newDev = Module->Devices[size_t(newIndex)];
        // The sizes are fixed before anything is added, so appended records are not visited. Those
        // that land in freed slots inside the range are passed over because they belong to the new
        // device and its groups.
        const size_t groupCount = Module->Groups.size(), tagCount = Module->Tags.size();
        for (size_t g = 0; g < groupCount; ++g) {
            const GroupTree grp = Module->Groups[g];
            if (grp.id < 0 || grp.deviceId != source.id)
                continue;
            // InsertDevice has already made a root group, so tags of the source's root group go
            // there; each other group gets a new one of the same name.
            int32_t targetGroup = newDev.rootGroupId;
            if (grp.id != source.rootGroupId) {
                const int gi = InsertGroup(grp.name);
                targetGroup = Module->Groups[size_t(gi)].id;
            }
            for (size_t t = 0; t < tagCount; ++t) {
                const TagTree src = Module->Tags[t];
                if (src.id < 0 || src.groupId != grp.id)
                    continue;
                TMddBlob tb{};
                if (Module->F.GETCONFIGTAG(window(), sourceHandle, src.handle, &tb) != 0)
                    RaiseDriverError(18, "GetConfigTag");
                const int32_t n = tb.Data ? std::max(tb.Size, 0) : 0;
                deviceBuffer_.assign(reinterpret_cast<const char *>(&n), 4);
                if (n > 0)
                    deviceBuffer_.append(static_cast<const char *>(tb.Data), size_t(n));
                int32_t tagHandle = -1;
                if (!Module->F.ADDTAGS ||
                    Module->F.ADDTAGS(window(), newHandle, 1, deviceBuffer_.data() + 4, &tagHandle) < 0)
                    RaiseDriverError(18, "AddTags");
                // Success without a handle skips this tag with a log line and the copying goes on,
                // whereas a negative result above ends it.
                if (tagHandle == -1) {
                    AddLogLine(9, "Ошибка при добавлении тега. Тег не добавлен.");
                    continue;
                }
                const int k = takeTagRecord();
                std::unique_lock lock(ArrayLock());
                TagTree &dst = Module->Tags[size_t(k)];
                const int32_t id = dst.id;
                dst = src;
                dst.id = id;
                dst.groupId = targetGroup;
                dst.handle = tagHandle;
                dst.deviceHandle = newHandle;
                ++TagCount;
            }
        }
    } catch (const std::exception &e) {
        platform::showMessageBox(u(kDeviceViewCaption), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
    }
    FillTagList();
}
