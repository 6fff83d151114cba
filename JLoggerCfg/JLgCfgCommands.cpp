// The main window's tree protocol, pages and commands.
#include "JLgCfgMain.h"

#include "ArchivePage.h"
#include "Schedule.h"
#include "WriteCfgPages.h"

#include "Archive/JLgCfgFrames/TDMIB.h"
#include "Archive/JLgCfgFrames/TfrmIBCfg.h"
#include "Archive/JLgCfgFrames/TfrmTypeNewDB.h"

#include "CommonUnits/ParamPickerdll.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <QFileInfo>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

namespace jlgcfg {

namespace {
QString q(const std::string &s) {
    return QString::fromStdString(s);
}
// Indexed by the database type; LoadDBPage limits the index to 4.
const char *kDBTypeCaptions[5] = {"БД регистрации оперативных состояний", "БД регистрации исторических состояний",
                                  "БД АСКУЭ", "Вторичная БД", "БД ручного ввода"};

// Removes the owned object from a list of unique pointers and hands it back.
template <class T> std::unique_ptr<T> takeFrom(std::vector<std::unique_ptr<T>> &list, const T *item) {
    // When the item is not in the list, the list stays as it is and null comes back. Callers
    // either move the result into another list or reset it, which destroys the object. Erasing
    // shifts the later positions, so an index computed earlier has to be corrected.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == item) {
            std::unique_ptr<T> owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    return nullptr;
}
// Answers -1 for an item that is not in the list.
template <class T> int indexIn(const std::vector<std::unique_ptr<T>> &list, const T *item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item)
            return static_cast<int>(i);
    return -1;
}
// Climbs from g through its parents. A group counts as lying inside itself, and a null g gives
// false.
bool insideGroup(const TDBGroup *g, const TDBGroup *container) {
    for (; g; g = g->Parent)
        if (g == container)
            return true;
    return false;
}
} // namespace

// ---- focus ----

TNode *TfrmJLgCfgMain::FocusedNode() const {
    return Focused_;
}

// Selecting the index may leave Focused_ on the old node; in that case FocusChanged is run here,
// so that CurrentDB, CurrentGroup and the pages follow the selection.
void TfrmJLgCfgMain::FocusNode(TJLgTree *tree, TNode *node) {
    auto *model = static_cast<TNodeModel *>(tree->model());
    const QModelIndex i = model->IndexOf(node);
    tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    if (tree == VTDBs && node != Focused_)
        FocusChanged(Focused_, node);
}

// Picks the node to focus after a deletion: the previous sibling, else the next, else the parent.
// With children A, B, C, deleting B leads to A and deleting A leads to B. It must be asked while
// the node is still in the tree; null comes back when the parent is the root.
TNode *TfrmJLgCfgMain::NeighbourNode(TNode *node) const {
    TNode *p = node->Parent;
    const int r = node->Row();
    if (r > 0)
        return p->Children[r - 1].get();
    if (r + 1 < static_cast<int>(p->Children.size()))
        return p->Children[r + 1].get();
    return p == DBTree->Root() ? nullptr : p;
}

// Leaving a node writes its pages back, then the state for the new node is set up. Passing null as
// the new node stores the edits and drops the current pointers, which the delete commands do
// before they destroy the object.
void TfrmJLgCfgMain::FocusChanged(TNode *oldNode, TNode *newNode) {
    // Storing has to come before CurrentDB and CurrentGroup change, because the store methods
    // write to whatever these point at. An unmodified database is not rewritten from the controls.
    if (oldNode && oldNode != newNode && CurrentDB && CurrentDB->Modified) {
        if (oldNode->Kind == nkDB) {
            StoreDBPage();
            StoreArchivePage();
        }
        StoreWriteCfgPages();
    }
    Focused_ = newNode;
    CurrentDB = nullptr;
    CurrentGroup = nullptr;
    // The table lets go of the old list first; for a station or no node it stays empty.
    ParamList->SetList(nullptr);
    if (newNode && newNode->Kind == nkDB) {
        CurrentDB = newNode->DB();
        ParamList->SetList(&CurrentDB->Params);
        LoadDBPage();
        LoadWriteCfgPages();
        LoadArchivePage();
    } else if (newNode && newNode->Kind == nkGroup) {
        CurrentGroup = newNode->Group();
        // With a group focused, CurrentDB is set too. CurrentGroup is what tells a group from its
        // database.
        CurrentDB = CurrentGroup->DB;
        ParamList->SetList(&CurrentGroup->Params);
        LoadWriteCfgPages();
    }
    UpdatePagesAndActions();
    UpdateCounts();
}

void TfrmJLgCfgMain::UpdatePagesAndActions() {
    TJDB *d = CurrentDB;
    const bool loaded = d && d->Loaded;
    // Without a database the type is -1, which matches none of the comparisons below.
    const int t = d ? d->Type : -1;
    const bool g = CurrentGroup != nullptr;
    // The page the user chose comes back whenever it is shown again.
    UpdatingPages_ = true;
    auto show = [this](QWidget *page, bool on) { PageControl->setTabVisible(PageControl->indexOf(page), on); };
    show(tsDBProps, loaded && !g);
    show(tsParams, loaded && t != dbkMetering);
    // Type 4 has write settings on its groups but not on the database itself.
    show(tsWriteCfg, loaded && (t == 0 || t == 1 || t == 3 || (t == 4 && g)));
    show(tsConditions, loaded && (t == 0 || t == 1));
    show(tsReserv, loaded && !g && (t == 0 || t == 1));
    show(tsArchive, loaded && !g && t != dbkDerived);
    // The chosen page may be hidden for this node; the tab widget's own pick then stands, and
    // ChosenPage_ is kept for a later node.
    if (ChosenPage_ && PageControl->isTabVisible(PageControl->indexOf(ChosenPage_)))
        PageControl->setCurrentWidget(ChosenPage_);
    UpdatingPages_ = false;
    actAddDB->setEnabled(Focused_ != nullptr);
    actDelDB->setEnabled(d != nullptr);
    actAddParamGroup->setEnabled(loaded && t != dbkMetering);
    actDelParamGroup->setEnabled(g);
    UpdateIdleActions();
}

// The pointers belong to the displayed list and become invalid once their parameters are deleted.
std::vector<TDBParam *> TfrmJLgCfgMain::SelectedParams() const {
    std::vector<TDBParam *> out;
    for (const QModelIndex &i : VTParams->SelectedRows())
        if (TDBParam *p = ParamList->ParamAt(i.row()))
            out.push_back(p);
    return out;
}

// The nodes belong to the pane's model and die when RefreshPassportTree clears it, so callers must
// take what they need from them before that.
std::vector<TNode *> TfrmJLgCfgMain::SelectedPassports() const {
    std::vector<TNode *> out;
    for (const QModelIndex &i : VTPassports->SelectedRows())
        out.push_back(PasspModel->NodeOf(i));
    return out;
}

void TfrmJLgCfgMain::UpdateIdleActions() {
    const bool onParams = PageControl->currentWidget() == tsParams;
    // A selection in the table counts while the parameters page is in front; otherwise the
    // parameter commands would act on rows the user cannot see.
    const size_t params = CurrentDB && onParams ? SelectedParams().size() : 0;
    actDelParam->setEnabled(CurrentDB && onParams && params >= 1);
    actDBParamInfo->setEnabled(CurrentDB && onParams && params == 1);
    const auto pp = SelectedPassports();
    const bool onePassport = pp.size() == 1 && pp[0]->Kind == nkPassport;
    actPasspInfo->setEnabled(onePassport);
    // Filter 2 shows passports without a parameter, so there is no target to jump to.
    actGotoDBParam->setEnabled(PasspTreeFilter != 2 && onePassport && pp[0]->Passport()->Param);
    const bool service = CurrentDB && CurrentDB->Loaded && CurrentDB->Type != dbkDerived;
    actClearDB->setEnabled(service);
    actDBDaysStat->setEnabled(service);
    actMakeArchDB->setEnabled(service);
    // The file is looked up at each update, so the command follows the converter appearing or
    // disappearing while the program runs.
    actImpFromOldDBs->setEnabled(QFileInfo::exists(q(Libs_->ConverterFile())));
}

// Relies on Focused_ and CurrentDB being in step: for a group, the first number is its own list
// and the second is the total of the database around it.
void TfrmJLgCfgMain::UpdateCounts() {
    TNode *n = Focused_;
    if (!n) {
        StatusPanel1->clear();
        return;
    }
    if (n->Kind == nkStation) {
        StatusPanel1->setText(QString::fromUtf8("БД: ") + QString::number(n->Station()->DBs.size()));
        return;
    }
    const size_t own = n->Kind == nkDB ? n->DB()->Params.size() : n->Group()->Params.size();
    StatusPanel1->setText(QString::fromUtf8("Параметров: %1 (всего в БД: %2)").arg(own).arg(CurrentDB->CountParams()));
}

// ---- pages ----

void TfrmJLgCfgMain::LoadDBPage() {
    if (!CurrentDB)
        return;
    // Filling the controls can raise the same change signals as typing does. The save button and
    // the modified flag are therefore remembered here and put back at the end, so merely viewing a
    // database does not mark it as changed.
    const bool save = actSave->isEnabled(), modified = CurrentDB->Modified;
    Loading_ = true;
    TJDB &d = *CurrentDB;
    const uint8_t t = d.Type;
    edDBName->setText(q(d.Name));
    edComments->setPlainText(q(d.Comments));
    // Types above 4 share the last caption instead of reading past the array.
    lblDBType->setText(QString::fromUtf8(kDBTypeCaptions[std::min<int>(t, 4)]));
    BoxMainCfg->setVisible(t != dbkDerived);
    PnlConnectionStr->setVisible(t == dbkDerived);
    ChBoxAutoCreateFileDB->setVisible(t == dbkOrdinary || t == dbkBackLoading);
    PnlLimStorage->setVisible(t != dbkManual);
    chkCompressed->setVisible(t <= dbkMetering);
    ChBoxNoBreakpoints->setVisible(t == dbkOrdinary);
    // A derived database is described by a connection string; the others have the main and reserve
    // connection frames.
    if (t == dbkDerived) {
        EdConnectionStr->setText(q(d.ConnectionStr));
    } else {
        FrameMain->DB = &d;
        FrameMain->LoadCfg(d.IBMainCfg);
        FrameMain->SetFrameEnabled(true);
        ChBoxAutoCreateFileDB->setChecked(d.AutoCreate);
        chkCompressed->setChecked(d.Compressed);
        ChBoxNoBreakpoints->setChecked(d.NoBreakpoints);
        chkReserving->setChecked(d.Reserving);
        FrameReserv->DB = &d;
        // The reserve settings are shown even when reserving is off, with the frame disabled.
        // StoreDBPage writes them back in either case, so switching reserving off does not lose
        // them.
        FrameReserv->LoadCfg(d.IBReservCfg);
        FrameReserv->SetFrameEnabled(d.Reserving);
    }
    chkLimitStorage->setChecked(d.LimitStorage);
    seStorageDays->setValue(d.StorageDays);
    seStorageDays->setEnabled(d.LimitStorage);
    if (auto *days = PnlLimStorage->findChild<QLabel *>("LblStorageDays"))
        days->setEnabled(d.LimitStorage);
    const QString guid = "GUID=" + q(d.GUID.toStdString());
    LblDBGuid->setText(guid);
    LblDBGuid->setToolTip(guid);
    Loading_ = false;
    CurrentDB->Modified = modified;
    actSave->setEnabled(save);
}

// Counterpart of LoadDBPage: copies the controls into CurrentDB. It branches on the type in the
// same way, because the controls hidden for a type still hold values of a database shown earlier.
void TfrmJLgCfgMain::StoreDBPage() {
    if (!CurrentDB)
        return;
    TJDB &d = *CurrentDB;
    d.Name = edDBName->text().toStdString();
    d.Comments = edComments->toPlainText().toStdString();
    if (d.Type == dbkDerived) {
        d.ConnectionStr = EdConnectionStr->text().toStdString();
    } else {
        FrameMain->StoreCfg(d.IBMainCfg);
        d.AutoCreate = ChBoxAutoCreateFileDB->isChecked();
        d.Compressed = chkCompressed->isChecked();
        d.NoBreakpoints = ChBoxNoBreakpoints->isChecked();
        d.Reserving = chkReserving->isChecked();
        FrameReserv->StoreCfg(d.IBReservCfg);
    }
    d.LimitStorage = chkLimitStorage->isChecked();
    d.StorageDays = seStorageDays->value();
}

// Takes over just the connection settings, for DelDB, which needs the paths as they stand on the
// page before it deletes files. Unlike StoreDBPage, it leaves the reserve settings alone when
// reserving is off.
void TfrmJLgCfgMain::StoreConnections() {
    if (!CurrentDB)
        return;
    FrameMain->StoreCfg(CurrentDB->IBMainCfg);
    CurrentDB->Reserving = chkReserving->isChecked();
    if (CurrentDB->Reserving)
        FrameReserv->StoreCfg(CurrentDB->IBReservCfg);
}

// A null CurrentGroup makes the page show the settings of the database itself. The flags are
// remembered and restored as in LoadDBPage.
void TfrmJLgCfgMain::LoadWriteCfgPages() {
    if (!CurrentDB)
        return;
    const bool save = actSave->isEnabled(), modified = CurrentDB->Modified;
    Loading_ = true;
    WriteCfg->Load(*CurrentDB, CurrentGroup);
    RefreshConditionsTab();
    Loading_ = false;
    CurrentDB->Modified = modified;
    actSave->setEnabled(save);
}

void TfrmJLgCfgMain::StoreWriteCfgPages() {
    if (!CurrentDB)
        return;
    WriteCfg->Store(*CurrentDB, CurrentGroup);
    // A changed setting can alter the look of nodes below, so the tree is redrawn after the store.
    refreshGreyed();
}

// Greyed nodes follow the settings in force.
void TfrmJLgCfgMain::refreshGreyed() {
    if (!CurrentDB)
        return;
    // A std::function is used because the lambda calls itself. The walk starts at the database
    // node even when a group is being edited, so the whole database is redrawn.
    std::function<void(const TNode *)> refresh = [&](const TNode *n) {
        DBTree->NodeChanged(n);
        for (const auto &c : n->Children)
            refresh(c.get());
    };
    if (TNode *n = FindDBNode(CurrentDB, nullptr))
        refresh(n);
}

void TfrmJLgCfgMain::LoadArchivePage() {
    if (!CurrentDB)
        return;
    // Same protection of the modified state as in LoadDBPage.
    const bool save = actSave->isEnabled(), modified = CurrentDB->Modified;
    Loading_ = true;
    ArchivePage->Load(*CurrentDB);
    Loading_ = false;
    CurrentDB->Modified = modified;
    actSave->setEnabled(save);
}

void TfrmJLgCfgMain::StoreArchivePage() {
    if (CurrentDB)
        ArchivePage->Store(*CurrentDB);
}

// ---- databases and groups ----

TJStation *TfrmJLgCfgMain::StationOfNode(TNode *node) const {
    // The node itself is tried first, so a station answers itself; a null node gives null.
    for (; node; node = node->Parent)
        if (node->Kind == nkStation)
            return node->Station();
    return nullptr;
}

void TfrmJLgCfgMain::AddDB() {
    TNode *n = FocusedNode();
    TJStation *st = StationOfNode(n);
    if (!st)
        return;
    int kind = 0;
    if (SelectNewDBKind(kind, this) != QDialog::Accepted)
        return;
    // Format version by kind: kind 2 gives 12, while kinds 0 and 3 share 10. The clamp keeps an
    // unexpected kind inside the table.
    static const uint8_t versions[5] = {10, 11, 12, 10, 13};
    TJDB *db = st->AddDB();
    db->GUID = platform::Guid::create();
    db->Type = static_cast<uint8_t>(kind);
    db->Version = versions[std::clamp(kind, 0, 4)];
    // A new database has no settings to read first. Without this flag UpdatePagesAndActions would
    // hide its pages and disable its commands.
    db->Loaded = true;
    db->Modified = true;
    db->MakeUniqueName();
    TNode *sn = n;
    // The climb needs no null check, since StationOfNode has already found a station above this
    // node.
    while (sn->Kind != nkStation)
        sn = sn->Parent;
    TNode *dn = DBTree->AddNode(sn, nkDB, db);
    FocusNode(VTDBs, dn);
    VTDBs->scrollTo(DBTree->IndexOf(dn));
    actSave->setEnabled(true);
    WriteEvent("Добавлена новая БД (станция '" + st->Name + "')");
}

void TfrmJLgCfgMain::DelDB() {
    TNode *n = FocusedNode();
    // With a group focused, the command applies to the database that contains it.
    while (n && n->Kind == nkGroup)
        n = n->Parent;
    if (!n || n->Kind != nkDB)
        return;
    TJDB *db = n->DB();
    TJStation *st = db->Station;
    bool withFiles = false;
    // A derived database gets a plain confirmation and no offer to delete files, so withFiles
    // stays false.
    if (db->Type == dbkDerived) {
        if (Message("Удалить выделенную вторичную БД?", "Подтвердите удаление БД", mbQuestion, idNo) != idYes)
            return;
    } else if (ConfirmDeleteDB(withFiles, this) != QDialog::Accepted) {
        return;
    }
    if (withFiles) {
        // Connection edits may still sit in the controls; they are stored first so that the files
        // deleted are the ones the page names.
        if (CurrentDB == db)
            StoreConnections();
        // Paints the window at once, since the deletions below run on this thread and hold up the
        // event loop.
        repaint();
        // True means "go on": either the file was dropped or the user chose to continue after the
        // error. False ends the command with the database still in the list.
        auto drop = [&](const TDBIBCfg &cfg, const char *what, const char *failure) {
            try {
                TDMIB dm(ProjectFolder, LocalStationId);
                dm.DropDB(cfg);
                WriteEvent(std::string(what) + db->Name + "): " + cfg.ConnectionString(ProjectFolder));
                return true;
            } catch (const std::exception &e) {
                return Message(std::string(failure) + e.what() + "\n\nПродолжить?", "Внимание!", mbYesNoQuestion,
                               idNo) == idYes;
            }
        };
        if (!drop(db->IBMainCfg, "Удалён файл БД (", "Произошла ошибка при удалении файла БД:\n"))
            return;
        if (db->Reserving &&
            !drop(db->IBReservCfg, "Удалён файл резервной БД (", "Произошла ошибка при удалении файла резервной БД:\n"))
            return;
    }
    // The successor is chosen while the node still has its siblings.
    TNode *next = NeighbourNode(n);
    if (!next)
        next = n->Parent;
    // Clears CurrentDB and the table's list before their objects go away. The tree node is deleted
    // next, and the database it refers to last.
    FocusChanged(Focused_, nullptr);
    DBTree->DeleteNode(n);
    // Copied because the event is written after the database has left its station, and the name
    // dies with it.
    const std::string name = db->Name;
    std::unique_ptr<TJDB> owned = st->TakeDB(db);
    WriteEvent("Удалена БД '" + name + "' (станция '" + st->Name + "')");
    owned.reset();
    // With a filter on, whether a passport is listed depends on its parameter, so the pane is
    // rebuilt once the database is gone. Without a filter the rows stay the same and a repaint is
    // enough.
    if (PasspTreeFilter != 0)
        RefreshPassportTree();
    else
        PasspModel->dataChanged(PasspModel->index(0, 0), PasspModel->index(PasspModel->rowCount() - 1, 0));
    FocusNode(VTDBs, next);
    actSave->setEnabled(true);
}

// A null group stands for the parameters directly under the database.
TListDBParams &TfrmJLgCfgMain::ListOf(TJDB *db, TDBGroup *group) const {
    return group ? group->Params : db->Params;
}

void TfrmJLgCfgMain::AddParamGroup() {
    if (!CurrentDB || !CurrentDB->Loaded || CurrentDB->Type == dbkMetering)
        return;
    auto g = std::make_unique<TDBGroup>(CurrentDB, CurrentGroup);
    // The group starts without settings of its own and follows those above it.
    g->OwnCfg = false;
    // The plain pointer is taken before ownership moves into the list; g is null afterwards.
    TDBGroup *raw = g.get();
    (CurrentGroup ? CurrentGroup->Groups : CurrentDB->Groups).push_back(std::move(g));
    raw->MakeUniqueName();
    SetModified();
    // The focused node is the right parent in both cases: it is the group or the database whose
    // list has just received the new group.
    TNode *n = DBTree->AddNode(FocusedNode(), nkGroup, raw);
    FocusNode(VTDBs, n);
    VTDBs->scrollTo(DBTree->IndexOf(n));
}

void TfrmJLgCfgMain::DelParamGroup() {
    TNode *n = FocusedNode();
    if (!n || n->Kind != nkGroup)
        return;
    if (Message("Удалить выделенную группу параметров?", "Подтвердите удаление", mbQuestion, idNo) != idYes)
        return;
    TDBGroup *g = n->Group();
    TNode *next = NeighbourNode(n);
    TJDB *db = g->DB;
    // Same order as in DelDB: store and let go of the focus, remove the node, then destroy the
    // group.
    FocusChanged(Focused_, nullptr);
    DBTree->DeleteNode(n);
    takeFrom(g->Parent ? g->Parent->Groups : db->Groups, g).reset();
    // Marked directly, because CurrentDB is null between the two focus changes.
    db->Modified = true;
    if (PasspTreeFilter != 0)
        RefreshPassportTree();
    FocusNode(VTDBs, next);
    SetModified();
}

void TfrmJLgCfgMain::DelParams() {
    if (!CurrentDB)
        return;
    if (Message("Удалить выделенные параметры?", "Подтвердите удаление", mbQuestion, idNo) != idYes)
        return;
    TListDBParams &list = ListOf(CurrentDB, CurrentGroup);
    // The selection is collected once before the first removal, so rows shifting during the loop
    // do not matter.
    for (TDBParam *p : SelectedParams())
        takeFrom(list, p).reset();
    // The table is told after the removal; the rows it knew no longer match the list.
    ParamList->Reset();
    if (PasspTreeFilter != 0)
        RefreshPassportTree();
    else
        PasspModel->dataChanged(PasspModel->index(0, 0), PasspModel->index(PasspModel->rowCount() - 1, 0));
    SetModified();
    UpdateCounts();
}

TNode *TfrmJLgCfgMain::FindDBNode(TJDB *db, TDBGroup *group) const {
    return group ? DBTree->Find(group) : DBTree->Find(db);
}

void TfrmJLgCfgMain::GotoDBParam() {
    const auto pp = SelectedPassports();
    if (pp.size() != 1 || pp[0]->Kind != nkPassport || !pp[0]->Passport()->Param)
        return;
    TDBParam *p = pp[0]->Passport()->Param;
    // The tree is touched only when the parameter lies in another list than the one shown.
    if (p->DB != CurrentDB || p->Group != CurrentGroup) {
        TNode *n = FindDBNode(p->DB, p->Group);
        if (!n)
            return;
        // Opens the branches above the node so that it can be scrolled to.
        for (TNode *a = n->Parent; a && a != DBTree->Root(); a = a->Parent)
            VTDBs->expand(DBTree->IndexOf(a));
        FocusNode(VTDBs, n);
        VTDBs->scrollTo(DBTree->IndexOf(n), QAbstractItemView::PositionAtCenter);
    }
    PageControl->setCurrentWidget(tsParams);
    VTParams->setFocus();
    // Looked up after the focus change, when the table shows the list that holds the parameter; a
    // negative row means it is not shown there.
    const int row = ParamList->RowOf(p);
    VTParams->selectionModel()->clearSelection();
    if (row >= 0) {
        const QModelIndex i = ParamList->index(row, 0);
        VTParams->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        VTParams->scrollTo(i, QAbstractItemView::PositionAtCenter);
    }
}

namespace {
void showPassportInfo(const TPasspHead &head, const QPoint &at) {
    TParamPicker *picker = ParamPicker;
    // The passport window comes from a loaded module. If the module or its entry is not available,
    // the command does nothing.
    if (!picker || !picker->Loaded() || !picker->SPSHOWPASSPORTINFOBLEND)
        return;
    picker->SPSHOWPASSPORTINFOBLEND(&head, at.x(), at.y(), 255);
}
} // namespace

void TfrmJLgCfgMain::PasspInfo() {
    const auto pp = SelectedPassports();
    if (pp.size() != 1 || pp[0]->Kind != nkPassport)
        return;
    const TJLgPassport &p = *pp[0]->Passport();
    // The window is placed near the top left corner of the pane, in screen coordinates.
    showPassportInfo(TPasspHead{p.StId, p.Type, p.GrId, p.PsId}, VTPassports->mapToGlobal(QPoint(5, 5)));
}

void TfrmJLgCfgMain::DBParamInfo() {
    const auto params = SelectedParams();
    if (params.size() != 1)
        return;
    const TPasspKey &k = params[0]->Key;
    showPassportInfo(TPasspHead{k.StId, k.Type, k.GrId, k.PsId}, VTParams->mapToGlobal(QPoint(5, 5)));
}

void TfrmJLgCfgMain::SelectPassportOfRow() {
    if (PageControl->currentWidget() != tsParams)
        return;
    const auto params = SelectedParams();
    if (params.size() != 1 || !params[0]->Passport)
        return;
    TJLgPassport *passport = params[0]->Passport;
    // Filter 1 shows passports with a parameter, filter 2 those without. A passport the filter
    // hides cannot be selected, so the method stops before rebuilding the pane.
    if (PasspTreeFilter != 0 && (PasspTreeFilter == 1) != (passport->Param != nullptr))
        return;
    // Without a filter the pane shows every passport already.
    if (PasspTreeFilter != 0)
        RefreshPassportTree();
    // Searched after the rebuild, because that replaces the nodes.
    TNode *n = PasspModel->Find(passport);
    if (!n)
        return;
    for (TNode *a = n->Parent; a && a != PasspModel->Root(); a = a->Parent)
        VTPassports->expand(PasspModel->IndexOf(a));
    const QModelIndex i = PasspModel->IndexOf(n);
    VTPassports->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    VTPassports->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

// ---- passport pane ----

void TfrmJLgCfgMain::FillPasspNode(TNode *node, TPasspGroup &group) {
    // Subgroups come before passports on each level. With a filter on, a subgroup for which
    // IsShown is false is left out together with its contents.
    for (auto &g : group.Groups)
        if (PasspTreeFilter == 0 || g->IsShown())
            FillPasspNode(PasspModel->AddNode(node, nkPasspGroup, g.get()), *g);
    for (auto &p : group.Passports) {
        // Both sides are compared as booleans: under filter 2 a passport without a parameter gives
        // false == false and is listed.
        const bool fits = PasspTreeFilter == 0 || (PasspTreeFilter == 1) == (p->Param != nullptr);
        if (fits)
            PasspModel->AddNode(node, nkPassport, p.get());
    }
}

// Rebuilds the pane from PasspTree. Clear invalidates node pointers held by callers, but passport
// pointers stay good, as the passports belong to PasspTree. Painting is suspended meanwhile to
// avoid flicker.
void TfrmJLgCfgMain::RefreshPassportTree() {
    VTPassports->setUpdatesEnabled(false);
    PasspModel->Clear();
    if (PasspTree)
        FillPasspNode(PasspModel->Root(), *PasspTree);
    for (const auto &top : PasspModel->Root()->Children)
        VTPassports->expand(PasspModel->IndexOf(top.get()));
    VTPassports->setUpdatesEnabled(true);
}

void TfrmJLgCfgMain::SetPasspFilter(int filter) {
    if (PasspTreeFilter == filter)
        return;
    PasspTreeFilter = filter;
    // Keeps the checked menu entry in line when the filter is set from code; filter serves as the
    // index and must fit the array.
    actFilter[filter]->setChecked(true);
    RefreshPassportTree();
}

// Shared by the drag feedback and the drop itself, so both follow one rule. Metering databases do
// not take passports this way.
bool TfrmJLgCfgMain::PassportsDropAccepted(TJDB *db) const {
    if (!db || !db->Loaded || db->Type == dbkMetering)
        return false;
    return !SelectedPassports().empty();
}

namespace {
// Relative to the receiving database: a primary one takes passports not archived yet, a derived
// one passports that are archived.
bool conforms(const TJLgPassport &p, const TJDB &db) {
    return db.Type == dbkDerived ? p.Param != nullptr : p.Param == nullptr;
}
} // namespace

// Answers idYes without a question when all passports conform. Otherwise Yes takes the whole set,
// No drops the ones that do not conform, and Cancel ends the drop.
int TfrmJLgCfgMain::AskConformity(const std::vector<TJLgPassport *> &passports, TJDB *db) {
    if (std::all_of(passports.begin(), passports.end(), [&](TJLgPassport *p) { return conforms(*p, *db); }))
        return idYes;
    const char *text = db->Type == dbkDerived
                           ? "В списке переносимых паспортов присутствуют паспорта,\nдля которых ещё не созданы "
                             "параметры в первичных БД!\n\nСоздать для данных паспортов параметры во вторичной БД?"
                           : "В списке переносимых паспортов\nприсутствуют паспорта,\nдля которых уже созданы "
                             "параметры БД!\n\nПерепривязать данные паспорта?";
    return Message(text, "Внимание!", 48 | 3, idNo);
}

std::vector<TJLgPassport *> TfrmJLgCfgMain::CollectDropped() const {
    std::vector<TJLgPassport *> out;
    // A selected group is replaced by its passports, so the result holds passports alone.
    for (TNode *n : SelectedPassports()) {
        if (n->Kind == nkPassport)
            out.push_back(n->Passport());
        else
            n->PasspGroup()->CollectPassports(out);
    }
    return out;
}

// Recreates a passport group and its subgroups as parameter groups. It reads LastDropAnswer, so
// the caller must have put the question first.
TDBGroup *TfrmJLgCfgMain::AddPasspGroupAsDBGroup(const TPasspGroup &source, TJDB *db, TDBGroup *parent,
                                                   TNode *parentNode) {
    auto g = std::make_unique<TDBGroup>(db, parent);
    g->Name = source.Name;
    TDBGroup *raw = g.get();
    (parent ? parent->Groups : db->Groups).push_back(std::move(g));
    TNode *node = DBTree->AddNode(parentNode, nkGroup, raw);
    const bool shownOnly = PasspTreeFilter != 0;
    for (const auto &p : source.Passports) {
        // The copy follows the pane: passports the filter hides are not carried over.
        const bool shown = !shownOnly || (PasspTreeFilter == 1) == (p->Param != nullptr);
        if (shown && (conforms(*p, *db) || LastDropAnswer != idNo))
            AddPassport(raw->Params, p.get(), db, raw);
    }
    for (const auto &s : source.Groups)
        AddPasspGroupAsDBGroup(*s, db, raw, node);
    db->Modified = true;
    return raw;
}

void TfrmJLgCfgMain::DropPassports(TJDB *db, TDBGroup *group) {
    if (!PassportsDropAccepted(db))
        return;
    std::vector<TJLgPassport *> passports = CollectDropped();
    if (passports.empty())
        return;
    const int answer = AskConformity(passports, db);
    if (answer == idCancel)
        return;
    // After No, the list shrinks to the conforming passports; it may become empty, and then
    // nothing changes.
    if (answer == idNo)
        passports.erase(std::remove_if(passports.begin(), passports.end(),
                                       [&](TJLgPassport *p) { return !conforms(*p, *db); }),
                        passports.end());
    if (passports.empty())
        return;
    TListDBParams &list = ListOf(db, group);
    for (TJLgPassport *p : passports)
        AddPassport(list, p, db, group);
    VTPassports->selectionModel()->clearSelection();
    // The new parameters change which passports the filter lets through. The passports were
    // collected beforehand, so clearing the selection does not affect the loop below.
    RefreshPassportTree();
    ParamList->Reset();
    VTParams->selectionModel()->clearSelection();
    // Selects the rows of the parameters just added. Those not in the displayed list have no row
    // and are skipped.
    for (TJLgPassport *p : passports)
        if (TDBParam *param = FindByPassport(list, p)) {
            const int row = ParamList->RowOf(param);
            if (row >= 0)
                VTParams->selectionModel()->select(ParamList->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    VTParams->setFocus();
    UpdateCounts();
    SetModified();
}

// The target must be a database or a group node. Groups become new parameter groups under it,
// while single passports go straight into its list.
void TfrmJLgCfgMain::DropPassportsOnTree(TNode *target) {
    TJDB *db = target->Kind == nkDB ? target->DB() : target->Group()->DB;
    TDBGroup *group = target->Kind == nkGroup ? target->Group() : nullptr;
    if (!PassportsDropAccepted(db))
        return;
    const std::vector<TJLgPassport *> passports = CollectDropped();
    if (passports.empty())
        return;
    // Kept in a member because AddPasspGroupAsDBGroup consults it on every level of its recursion.
    LastDropAnswer = AskConformity(passports, db);
    if (LastDropAnswer == idCancel)
        return;
    TNode *last = nullptr;
    for (TNode *n : SelectedPassports()) {
        if (n->Kind == nkPasspGroup) {
            AddPasspGroupAsDBGroup(*n->PasspGroup(), db, group, target);
            // The new node was added without a position and is read back as the last child of the
            // target.
            last = target->Children.back().get();
            VTDBs->expand(DBTree->IndexOf(target));
        } else if (conforms(*n->Passport(), *db) || LastDropAnswer != idNo) {
            AddPassport(ListOf(db, group), n->Passport(), db, group);
        }
    }
    if (db->Modified)
        actSave->setEnabled(true);
    VTPassports->selectionModel()->clearSelection();
    // Must follow the loop, which still walks nodes of the pane.
    RefreshPassportTree();
    // If the target already has the focus, FocusNode does not reload its list, so the table is
    // refreshed here.
    if (target == Focused_)
        ParamList->Reset();
    FocusNode(VTDBs, last ? last : target);
    VTDBs->setFocus();
    UpdateCounts();
}

void TfrmJLgCfgMain::MoveParams(TJDB *db, TDBGroup *group) {
    if (!CurrentDB)
        return;
    TListDBParams &target = ListOf(db, group);
    TListDBParams &source = ListOf(CurrentDB, CurrentGroup);
    // Dropping onto the list the parameters already belong to changes nothing.
    if (&target == &source)
        return;
    const bool toDerived = db->Type == dbkDerived, fromDerived = CurrentDB->Type == dbkDerived;
    for (TDBParam *p : SelectedParams()) {
        if (toDerived && !fromDerived) {
            // Copied: the derived database's own parameter of the same passport.
            if (p->Passport)
                AddPassport(target, p->Passport, db, group);
            continue;
        }
        // A real move: ownership passes from one list to the other and the object keeps its
        // address.
        std::unique_ptr<TDBParam> owned = takeFrom(source, p);
        // Ids are handed out by each database, so a parameter gets a new one when it changes
        // database and keeps its own when it only changes group.
        if (db != CurrentDB)
            owned->ParID = db->NextParamId();
        owned->DB = db;
        owned->Group = group;
        target.push_back(std::move(owned));
    }
    // SetModified alone would not cover a target in another database.
    db->Modified = true;
    CurrentDB->Modified = true;
    ParamList->Reset();
    SetModified();
    UpdateCounts();
}

// ---- drags inside the database tree ----

bool TfrmJLgCfgMain::DBTreeDragOver(const QString &source, TNode *target, TDropMode mode) const {
    // Answers whether a drop would be accepted, without changing anything. DBTreeDrop asks again
    // before it acts.
    if (!target || mode == TDropMode::Nowhere)
        return false;
    if (source == "VTPassports") {
        TJDB *db = target->Kind == nkDB ? target->DB() : target->Kind == nkGroup ? target->Group()->DB : nullptr;
        return mode == TDropMode::On && PassportsDropAccepted(db);
    }
    if (source == "VTParams") {
        if (mode != TDropMode::On || SelectedParams().empty())
            return false;
        TJDB *db = target->Kind == nkDB ? target->DB() : target->Kind == nkGroup ? target->Group()->DB : nullptr;
        if (!db || !db->Loaded || db->Type == dbkMetering)
            return false;
        // Parameters of a derived database may not go to a primary one, and the focused node
        // already holds them.
        return !(CurrentDB->Type == dbkDerived && db->Type != dbkDerived) && target != Focused_;
    }
    if (source != "VTDBs")
        return false;
    TNode *dragged = Focused_;
    if (!dragged || dragged == target || dragged->Kind == nkStation)
        return false;
    // The dragged node's neighbours are needed to recognise drops that would leave the order as it
    // is.
    TNode *next = nullptr, *prev = nullptr;
    {
        TNode *p = dragged->Parent;
        const int r = dragged->Row();
        if (r + 1 < static_cast<int>(p->Children.size()))
            next = p->Children[r + 1].get();
        if (r > 0)
            prev = p->Children[r - 1].get();
    }
    // With A, B, C and B being dragged, "above C" and "below A" both mean its present place and
    // are refused.
    const bool siblingRule = (mode == TDropMode::Above && target != next) || (mode == TDropMode::Below && target != prev);
    if (dragged->Kind == nkDB) {
        if (target->Kind == nkStation)
            return mode == TDropMode::On;
        // Databases do not nest: next to another one is allowed, onto it is not.
        if (target->Kind == nkDB)
            return mode != TDropMode::On && siblingRule;
        return false;
    }
    // A group.
    const TDBGroup *g = dragged->Group();
    if (target->Kind == nkDB) {
        const TJDB *db = target->DB();
        return mode == TDropMode::On && db->Loaded && db->Type != dbkMetering &&
               !(g->DB->Type == dbkDerived && db->Type != dbkDerived);
    }
    if (target->Kind == nkGroup) {
        const TDBGroup *t = target->Group();
        if (g->DB->Type == dbkDerived && t->DB->Type != dbkDerived)
            return false;
        // A group cannot go into itself or its own descendants; that would cut the branch off from
        // the database.
        if (insideGroup(t, g))
            return false;
        // Dropping onto a group puts the dragged one inside it; the sibling test applies to drops
        // beside it.
        return mode == TDropMode::On || siblingRule;
    }
    return false;
}

// Builds a copy in the derived database and leaves the source untouched. Parameters without a
// passport are skipped, since the copy is created from the passport.
TDBGroup *TfrmJLgCfgMain::CopyGroupToDerivedDB(const TDBGroup &source, TJDB *db, TDBGroup *parent) {
    TListDBGroups &list = parent ? parent->Groups : db->Groups;
    auto g = std::make_unique<TDBGroup>(db, parent);
    g->Name = source.Name;
    TDBGroup *raw = g.get();
    list.insert(list.begin(), std::move(g));
    for (const auto &p : source.Params)
        if (p->Passport)
            AddPassport(raw->Params, p->Passport, db, raw);
    // Each copy is inserted at the front, so the subgroups are taken backwards: for X, Y first Y
    // goes in, then X before it, and the order X, Y is kept.
    for (auto it = source.Groups.rbegin(); it != source.Groups.rend(); ++it)
        CopyGroupToDerivedDB(**it, db, raw);
    return raw;
}

void TfrmJLgCfgMain::DBTreeDrop(const QString &source, TNode *target, TDropMode mode) {
    if (!DBTreeDragOver(source, target, mode))
        return;
    TJDB *targetDB = target->Kind == nkDB ? target->DB() : target->Kind == nkGroup ? target->Group()->DB : nullptr;
    TDBGroup *targetGroup = target->Kind == nkGroup ? target->Group() : nullptr;
    if (source == "VTPassports") {
        DropPassportsOnTree(target);
        return;
    }
    if (source == "VTParams") {
        MoveParams(targetDB, targetGroup);
        return;
    }
    TNode *dragged = Focused_;
    // A drop onto a node makes it the first child there; a drop beside it uses the target's
    // parent. For a target in row 2, "above" gives position 2 and "below" gives 3.
    TNode *newParent = mode == TDropMode::On ? target : target->Parent;
    int pos = mode == TDropMode::On ? 0 : target->Row() + (mode == TDropMode::Below ? 1 : 0);
    if (dragged->Kind == nkDB) {
        TJDB *db = dragged->DB();
        TJStation *from = db->Station;
        TJStation *to = newParent->Station();
        int index = mode == TDropMode::On ? 0 : indexIn(to->DBs, target->DB()) + (mode == TDropMode::Below ? 1 : 0);
        std::unique_ptr<TJDB> owned;
        if (from == to) {
            const int old = indexIn(from->DBs, db);
            owned = takeFrom(from->DBs, db);
            // Taking the item out moves the later ones up by one. Moving A below C in A, B, C
            // starts with index 3, which becomes 2, and the result is B, C, A.
            if (old < index)
                --index;
            to->DBs.insert(to->DBs.begin() + index, std::move(owned));
            // Reordering within a station enables saving but does not mark the database itself as
            // modified.
            actSave->setEnabled(true);
        } else {
            owned = from->TakeDB(db);
            to->DBs.insert(to->DBs.begin() + index, std::move(owned));
            db->Station = to;
            db->Modified = true; // its settings file is written in the new folder
            to->ListChanged = true;
            SetModified();
        }
        DBTree->MoveNode(dragged, newParent, pos);
        VTDBs->selectionModel()->setCurrentIndex(DBTree->IndexOf(dragged), QItemSelectionModel::ClearAndSelect);
        VTDBs->scrollTo(DBTree->IndexOf(dragged));
        UpdateCounts();
        return;
    }
    if (!targetDB->Loaded)
        return;
    TDBGroup *g = dragged->Group();
    // Going from a primary to a derived database copies the group; the original stays where it is.
    if (targetDB->Type == dbkDerived && g->DB->Type != dbkDerived) {
        TDBGroup *copy = CopyGroupToDerivedDB(*g, targetDB, targetGroup);
        // Position 0 matches the place the copy took at the front of the group list.
        TNode *n = DBTree->AddNode(target, nkGroup, copy, 0);
        FillGroupNode(*DBTree, n, *copy);
        targetDB->Modified = true;
        FocusNode(VTDBs, n);
        actSave->setEnabled(true);
        return;
    }
    // Null here means the top level of the database, either because the drop was on its node or
    // because the target group has no parent.
    TDBGroup *parentGroup = mode == TDropMode::On ? targetGroup : targetGroup ? targetGroup->Parent : nullptr;
    TListDBGroups &to = parentGroup ? parentGroup->Groups : targetDB->Groups;
    TListDBGroups &from = g->Parent ? g->Parent->Groups : g->DB->Groups;
    int index = mode == TDropMode::On ? 0 : indexIn(to, targetGroup) + (mode == TDropMode::Below ? 1 : 0);
    TJDB *oldDB = g->DB;
    // Comparing the addresses of the lists tells a reordering from a move to another parent. A
    // reordering needs no change of owner or ids.
    if (&from == &to) {
        const int old = indexIn(from, g);
        std::unique_ptr<TDBGroup> owned = takeFrom(from, g);
        if (old < index)
            --index;
        to.insert(to.begin() + index, std::move(owned));
        DBTree->MoveNode(dragged, newParent, pos);
        SetModified();
    } else {
        std::unique_ptr<TDBGroup> owned = takeFrom(from, g);
        to.insert(to.begin() + std::clamp<int>(index, 0, static_cast<int>(to.size())), std::move(owned));
        g->SetDB(targetDB);
        g->Parent = parentGroup;
        // Ids belong to the database, so they are cleared and assigned anew when it changes. A
        // move within one database keeps them.
        if (targetDB != oldDB) {
            g->ClearParamIds();
            g->RenumberParams();
        }
        // The old database has lost the group and must be saved as well; the new one is covered by
        // SetModified once CurrentDB points to it.
        oldDB->Modified = true;
        DBTree->MoveNode(dragged, newParent, pos);
        // The dragged group keeps the focus, so FocusChanged does not run and these pointers are
        // updated by hand.
        CurrentDB = targetDB;
        CurrentGroup = g;
        ParamList->Reset();
        // A group without its own settings now follows those of its new surroundings, so the page
        // has to be reloaded.
        if (!g->OwnCfg)
            LoadWriteCfgPages();
        SetModified();
    }
    VTDBs->expand(DBTree->IndexOf(newParent));
    VTDBs->selectionModel()->setCurrentIndex(DBTree->IndexOf(dragged), QItemSelectionModel::ClearAndSelect);
    VTDBs->scrollTo(DBTree->IndexOf(dragged));
    // The look of the moved nodes can depend on inherited settings, so the whole branch is
    // redrawn.
    std::function<void(const TNode *)> refresh = [&](const TNode *n) {
        DBTree->NodeChanged(n);
        for (const auto &c : n->Children)
            refresh(c.get());
    };
    refresh(dragged);
    UpdateCounts();
}

} // namespace jlgcfg
