/*
 * Builds and runs the tree window of a project's reports, keeping three things in step: the tree
 * items, the reports they own and the list file on disk. Loading turns the list's nodes into
 * items, then takes in template files the list doesn't mention; saving walks the items back into
 * nodes. Edits change the tree first and then call MarkModified, which writes the list in the
 * interactive face. The globals CurrentReport and RpMain are shared with the other windows: an
 * open report is unloaded before its item is freed, and setup mode of the main window decides
 * which actions are enabled.
 */
#include "Rpstree.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rptreewidget.h"
#include "Talgoritm.h"
#include "Treport.h"

#include "CommonUnits/XmlText.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/SafeFile.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <pugixml.hpp>

namespace jreports {

namespace {

// Settings key for the window geometry: the constructor reads the "Placement" value here and the
// destructor writes it.
const QString kTreeFormKey = QStringLiteral("Software\\VERAN\\JReports\\ReportsTree");

// The hint is split at '|': the part before it becomes the tool tip, the part after it the status
// tip. A hint without a bar, such as "Удалить", serves as both, because the first and the last
// section are then the same text.
QAction *treeAction(QWidget *owner, const char *name, const QString &caption, const QKeySequence &key,
                    const QString &hint, const QIcon &icon) {
    auto *a = new QAction(icon, caption, owner);
    a->setObjectName(name);
    a->setShortcut(key);
    // Limits the shortcut to focus inside this window, so Delete or Ctrl+C pressed in another
    // window doesn't act on the tree.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setToolTip(hint.section('|', 0, 0));
    a->setStatusTip(hint.section('|', -1));
    // The shortcut works only once the action belongs to a widget; a place in the tool bar alone
    // would tie it to the bar's visibility and focus.
    owner->addAction(a);
    return a;
}

// Splits the hint as treeAction does, for actions whose meaning changes with the selected item.
void setHint(QAction *a, const QString &hint) {
    a->setToolTip(hint.section('|', 0, 0));
    a->setStatusTip(hint.section('|', -1));
}

// The walk begins at the item itself, so an item counts as inside itself. A null item gives false.
bool inside(const QTreeWidgetItem *item, const QTreeWidgetItem *ancestor) {
    for (const QTreeWidgetItem *i = item; i; i = i->parent())
        if (i == ancestor)
            return true;
    return false;
}

// Visits the reports below item depth first, in the order the tree shows them; item itself is not
// passed to f. When f returns true, the shared stop flag ends the loops of all outer recursion
// levels too. f must not remove items, since the loop goes by child index.
void forEachReport(QTreeWidgetItem *item, const std::function<bool(QTreeWidgetItem *)> &f, bool *stop) {
    for (int i = 0; i < item->childCount() && !*stop; ++i) {
        QTreeWidgetItem *c = item->child(i);
        if (TfrmReportsTree::Kind(c) == rkReport)
            *stop = f(c);
        else
            forEachReport(c, f, stop);
    }
}

// Gives the first match in tree order, or null when nothing matches or the tree has no root yet.
QTreeWidgetItem *findReport(QTreeWidgetItem *root, const std::function<bool(QTreeWidgetItem *)> &match) {
    QTreeWidgetItem *found = nullptr;
    bool stop = false;
    if (root)
        forEachReport(root, [&](QTreeWidgetItem *i) {
            if (match(i))
                found = i;
            return found != nullptr;
        }, &stop);
    return found;
}

} // namespace

// Order matters here: the actions must exist before the signals are connected and the project is
// loaded, because loading sets the current item, which runs UpdateActions on them.
TfrmReportsTree::TfrmReportsTree(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("frmReportsTree");
    setWindowTitle(QStringLiteral("Дерево рапортов"));
    resize(300, 460);
    ReportsTree = this;
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setIconSize(QSize(16, 16));
    ElTrReports = new TRpTreeWidget(this);
    ElTrReports->setObjectName("ElTrReports");
    ElTrReports->setHeaderHidden(true);
    ElTrReports->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see the tree's key presses before the tree handles them, which is how Enter
    // opens a report.
    ElTrReports->installEventFilter(this);
    lay->addWidget(ToolBar);
    lay->addWidget(ElTrReports, 1);

    QStyle *st = style();
    actAddGroup = treeAction(this, "actAddGroup", "Добавить ветвь", QKeySequence("Ctrl+Insert"),
                             "Добавить ветвь|Добавить новую ветвь в дерево рапортов",
                             st->standardIcon(QStyle::SP_FileDialogNewFolder));
    actAddRep = treeAction(this, "actAddRep", "Добавить рапорт", QKeySequence(Qt::Key_Insert),
                           "Добавить рапорт|Добавить новый рапорт в дерево рапортов",
                           st->standardIcon(QStyle::SP_FileIcon));
    actDel = treeAction(this, "actDel", "Удалить", QKeySequence(Qt::Key_Delete), "Удалить",
                        st->standardIcon(QStyle::SP_TrashIcon));
    actCut = treeAction(this, "actCut", "Вырезать рапорт", QKeySequence("Ctrl+X"),
                        "Вырезать рапорт|Удалить выделенный рапорт и поместить его в буфер обмена",
                        QIcon::fromTheme("edit-cut"));
    actCopy = treeAction(this, "actCopy", "Копировать рапорт", QKeySequence("Ctrl+C"),
                         "Копировать рапорт|Копировать выделенный рапорт в буфер обмена", QIcon::fromTheme("edit-copy"));
    actPaste = treeAction(this, "actPaste", "Вставить рапорт", QKeySequence("Ctrl+V"),
                          "Вставить рапорт|Вставить рапорт из буфера обмена", QIcon::fromTheme("edit-paste"));
    actProps = treeAction(this, "actProps", "Свойства", QKeySequence("Ctrl+E"), "Свойства",
                          st->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QAction *a : {actAddGroup, actAddRep, actDel})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a : {actCut, actCopy, actPaste})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    ToolBar->addAction(actProps);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    for (QAction *a : {actAddGroup, actAddRep, actDel})
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    for (QAction *a : {actCut, actCopy, actPaste})
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    PopupMenu->addAction(actProps);

    connect(actAddGroup, &QAction::triggered, this, &TfrmReportsTree::AddBranch);
    connect(actAddRep, &QAction::triggered, this, &TfrmReportsTree::AddReport);
    connect(actDel, &QAction::triggered, this, &TfrmReportsTree::DeleteSelected);
    connect(actCut, &QAction::triggered, this, &TfrmReportsTree::CutReport);
    connect(actCopy, &QAction::triggered, this, &TfrmReportsTree::CopyReport);
    connect(actPaste, &QAction::triggered, this, &TfrmReportsTree::PasteReport);
    connect(actProps, &QAction::triggered, this, &TfrmReportsTree::EditProperties);
    connect(ElTrReports, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    connect(ElTrReports, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { OpenReportItem(item); });
    // The project item is opened again at once, so the top level can't be folded away; branches
    // only switch to the closed folder icon.
    connect(ElTrReports, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (item == root())
            item->setExpanded(true);
        else if (Kind(item) == rkBranch)
            item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    });
    connect(ElTrReports, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (Kind(item) == rkBranch)
            item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    });
    connect(ElTrReports, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (RpMain && RpMain->SetupMode())
            PopupMenu->popup(ElTrReports->viewport()->mapToGlobal(pos));
    });
    // The tree widget asks these callbacks about dragging: canDrop decides whether a target is
    // allowed and dropItem does the move, so the rules about kinds stay in this class.
    ElTrReports->canDrop = [this](QTreeWidgetItem *s, QTreeWidgetItem *t) { return canDrop(s, t); };
    ElTrReports->drop = [this](QTreeWidgetItem *s, QTreeWidgetItem *t) { dropItem(s, t); };
    ElTrReports->lineHint = [](QTreeWidgetItem *item, int) { return item->text(0); };

    // In automation mode neither the geometry nor the list is read here, so the tree stays empty
    // until OpenProjectReports is called.
    if (!AutomationMode) {
        platform::RegistryKey key(kTreeFormKey);
        if (key.contains("Placement"))
            restoreGeometry(key.read("Placement").toByteArray());
        if (!ProjectFile.empty())
            OpenProjectReports();
    }
    // Needed even after a load: without a project nothing has set the actions' state yet.
    UpdateActions();
}

// The list is saved while the items still exist, and the current report is unloaded before clear()
// frees the items together with the reports they own.
TfrmReportsTree::~TfrmReportsTree() {
    if (!AutomationMode) {
        SaveReportList();
        platform::RegistryKey key(kTreeFormKey);
        key.write("Placement", saveGeometry());
        key.sync();
    }
    if (CurrentReport)
        CurrentReport->UnloadReport();
    ElTrReports->clear();
    // The global may already point to a newer window, so it is reset only when it still names this
    // one.
    if (ReportsTree == this)
        ReportsTree = nullptr;
}

// Null gives -1, which matches no kind. An item without a stored kind would read as 0, the same as
// rkProject, so each new item needs its SetItemKind call.
int TfrmReportsTree::Kind(const QTreeWidgetItem *item) {
    return item ? item->data(0, kItemKindRole).toInt() : -1;
}

// The kind is checked before the cast because only report items carry a TReport pointer. Branches,
// the project item and null give null.
TReport *TfrmReportsTree::ItemReport(const QTreeWidgetItem *item) {
    return Kind(item) == rkReport ? static_cast<TReport *>(ItemData(item)) : nullptr;
}

// The project item is the only top-level item LoadReportsTree makes; before the first load this is
// null.
QTreeWidgetItem *TfrmReportsTree::root() const {
    return ElTrReports->topLevelItemCount() > 0 ? ElTrReports->topLevelItem(0) : nullptr;
}

// The root itself is not counted. With one branch holding two reports under the project, rkReport
// gives 2, rkBranch gives 1 and rkProject gives 0.
int TfrmReportsTree::CountItems(int kind) const {
    int n = 0;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *i) {
        for (int c = 0; c < i->childCount(); ++c) {
            if (Kind(i->child(c)) == kind)
                ++n;
            walk(i->child(c));
        }
    };
    if (root())
        walk(root());
    return n;
}

// Loading and saving --------------------------------------------------------------------------------

bool TfrmReportsTree::OpenProjectReports() {
    const QString project = QString::fromStdString(ProjectFile);
    // Set before loading, since LoadReportsTree takes both the list file and the folder of
    // templates to scan from ListPath.
    ListPath = reportsListPath(project);
    QDir().mkpath(templatesFolder(project));
    const bool ok = LoadReportsTree();
    if (ok)
        ElTrReports->setRootIsDecorated(false);
    return ok;
}

// The item comes without a parent and without a report. The caller has to insert it, hand it a
// TReport through own() and store that pointer with SetItemData before ItemReport can be used on
// it.
QTreeWidgetItem *TfrmReportsTree::newReportItem(const QString &text) {
    auto *item = new TRpTreeItem;
    item->setText(0, text);
    SetItemKind(item, rkReport);
    return item;
}

// Recreates the nested nodes as items in the same order, calling itself for each branch's
// children.
void TfrmReportsTree::loadItems(const std::vector<ReportsListNode> &nodes, QTreeWidgetItem *parent) {
    for (const ReportsListNode &n : nodes) {
        if (n.branch) {
            auto *b = new TRpTreeItem(parent);
            b->setText(0, n.name);
            SetItemKind(b, rkBranch);
            b->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
            loadItems(n.children, b);
        } else {
            auto *item = static_cast<TRpTreeItem *>(newReportItem(n.name));
            parent->addChild(item);
            // The item takes ownership of the report; r is only a borrowed pointer that dies with
            // the item.
            TReport *r = item->own(std::make_unique<TReport>());
            SetItemData(item, r);
            r->TreeItem = item;
            r->GUID = n.id;
            // Comes after the GUID is set and before TemplateFile is read, as everywhere a report
            // is created in this class.
            r->TemplatePath();
            r->Name = n.name;
            r->Comments = n.comments;
            // A listed report whose template file is absent stays in the tree and is shown in
            // italics.
            if (!QFile::exists(r->TemplateFile)) {
                QFont f = item->font(0);
                f.setItalic(true);
                item->setFont(0, f);
            }
        }
    }
}

// Rebuilds the whole tree from disk. Errors are shown to the user and turned into a false result,
// while updates are switched on again in either case.
bool TfrmReportsTree::LoadReportsTree() {
    ElTrReports->setUpdatesEnabled(false);
    bool ok = true;
    QString error;
    try {
        // The items about to be cleared own the reports, so the open one has to be let go first.
        if (CurrentReport)
            CurrentReport->UnloadReport();
        ElTrReports->clear();
        auto *top = new QTreeWidgetItem(ElTrReports);
        top->setText(0, QString::fromStdString(ProjectName));
        QFont f = top->font(0);
        f.setBold(true);
        f.setUnderline(true);
        top->setFont(0, f);
        top->setForeground(0, QColor(Qt::blue));
        top->setBackground(0, ElTrReports->palette().base());
        SetItemKind(top, rkProject);
        top->setExpanded(true);
        ElTrReports->setCurrentItem(top);
        // A missing list is no error: the tree then starts with the project item alone and is
        // filled from the template files.
        if (QFile::exists(ListPath)) {
            ReportsList list;
            const bool read = readReportsList(ListPath, list, &error);
            // Whatever was read is put into the tree even when reading failed. The throw that
            // follows skips the scan below, whose MarkModified could otherwise overwrite the list
            // file with a partial tree.
            loadItems(list.items, top);
            if (!read)
                throw std::runtime_error(error.toStdString());
        }
        // Runs after the list is loaded, because a file counts as stray only when no report in the
        // tree has its GUID. The list file itself is also .xml in this folder and is left out.
        const QStringList files = QDir(QFileInfo(ListPath).absolutePath()).entryList(QDir::Files, QDir::Name);
        for (const QString &file : files)
            if (file.endsWith(".xml", Qt::CaseInsensitive) && file.compare(kReportsListFile, Qt::CaseInsensitive) != 0)
                AdoptStrayTemplate(file);
    } catch (const std::exception &e) {
        ok = false;
        ReportError(QStringLiteral("Ошибка при чтении дерева рапортов:\n") + QString::fromUtf8(e.what()));
    }
    ElTrReports->setUpdatesEnabled(true);
    UpdateActions();
    return ok;
}

// Adds a report item for a template file that no report in the tree claims. Files that can't be
// parsed, or yield no GUID at all, are passed over without stopping the load.
void TfrmReportsTree::AdoptStrayTemplate(const QString &fileName) {
    auto known = [this](const platform::Guid &g) {
        return findReport(root(), [&](QTreeWidgetItem *i) { return ItemReport(i)->GUID == g; }) != nullptr;
    };
    // Templates belong to their reports by the GUID in the file name, whatever its letter case.
    const auto byName = GuidOfFileName(fileName);
    // Settles the usual case by the file name alone, without parsing the file.
    if (byName && known(*byName))
        return;
    const QString path = QFileInfo(ListPath).absolutePath() + "/" + fileName;
    pugi::xml_document doc;
    std::string error;
    if (!loadXmlFile(doc, path.toStdString(), error)) {
        platform::log::warning("JReports: " + path.toStdString() + " not read: " + error);
        return;
    }
    const pugi::xml_node r = doc.document_element();
    if (!r)
        return;
    // The ID inside the file takes precedence over the file name, which is only the fallback.
    auto id = platform::Guid::fromString(QString::fromUtf8(r.attribute("ID").value()));
    if (!id)
        id = byName;
    // Checked again because the ID may differ from the name: a file under a new name that still
    // holds a listed report's ID is not added, which keeps GUIDs from appearing twice.
    if (!id || known(*id))
        return;
    auto *item = static_cast<TRpTreeItem *>(newReportItem(QString::fromUtf8(r.attribute("Name").value())));
    root()->addChild(item);
    TReport *report = item->own(std::make_unique<TReport>());
    SetItemData(item, report);
    report->TreeItem = item;
    report->GUID = *id;
    report->TemplatePath();
    // When the file isn't where the report's own path points, the report uses the file that was
    // actually found.
    if (!QFile::exists(report->TemplateFile))
        report->TemplateFile = path;
    report->Name = item->text(0);
    report->Comments = QString::fromUtf8(r.attribute("Comments").value());
    MarkModified();
}

// The reverse of loadItems. A branch takes its name from the item's text, a report from its
// TReport, so a renamed report must have its Name updated before saving. Empty branches are kept.
void TfrmReportsTree::saveItems(QTreeWidgetItem *item, std::vector<ReportsListNode> &out) const {
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *c = item->child(i);
        ReportsListNode n;
        if (Kind(c) == rkBranch) {
            n.branch = true;
            n.name = c->text(0);
            saveItems(c, n.children);
        } else if (TReport *r = ItemReport(c)) {
            n.id = r->GUID;
            n.name = r->Name;
            n.comments = r->Comments;
        } else {
            continue;
        }
        out.push_back(std::move(n));
    }
}

// Does nothing when the tree is unchanged, not yet loaded or has no list path.
void TfrmReportsTree::SaveReportList() {
    if (!Modified || !root() || ListPath.isEmpty())
        return;
    ReportsList list;
    list.projectName = root()->text(0);
    saveItems(root(), list.items);
    QString error;
    // On failure Modified stays true, so the next change or the destructor tries the write again.
    if (!writeReportsList(ListPath, list, &error)) {
        ReportError(QStringLiteral("Ошибка при сохранении дерева рапортов:\n") + error);
        return;
    }
    Modified = false;
}

// Call it after the change is complete, since the tree is written as it stands at that moment. In
// automation mode only the flag is set, and the destructor doesn't save either.
void TfrmReportsTree::MarkModified() {
    Modified = true;
    // A crash or a kill loses nothing of the tree: the list is written after every change.
    if (!AutomationMode)
        SaveReportList();
}

// Actions --------------------------------------------------------------------------------------------

void TfrmReportsTree::UpdateActions() {
    // Without a main window in setup mode every action is disabled, the tool bar is hidden and
    // dragging is off. The handlers test these enabled states again, so this must run after a
    // change of selection, buffer or mode.
    const bool setup = RpMain && RpMain->SetupMode();
    QTreeWidgetItem *sel = ElTrReports->currentItem();
    actAddGroup->setEnabled(setup);
    actAddRep->setEnabled(setup);
    actDel->setEnabled(setup && sel && sel != root());
    const bool report = Kind(sel) == rkReport;
    actCut->setEnabled(setup && report);
    actCopy->setEnabled(setup && report);
    // Pasting depends on the buffer and not on the selection, as AddTreeItem finds a place next to
    // or inside any kind of item.
    actPaste->setEnabled(setup && !RpBuffer.isEmpty());
    actProps->setEnabled(setup);
    ToolBar->setVisible(setup);
    ElTrReports->dragsAllowed = setup;
    updateHints();
}

// Only the delete and properties actions change their hints with the kind of the selected item;
// with nothing selected the previous hints stay.
void TfrmReportsTree::updateHints() {
    switch (Kind(ElTrReports->currentItem())) {
    case rkProject:
        setHint(actDel, QStringLiteral("Удалить"));
        setHint(actProps, QStringLiteral("Свойства проекта|Показать информацию о проекте"));
        break;
    case rkBranch:
        setHint(actDel, QStringLiteral("Удалить|Удалить выделенную ветвь"));
        setHint(actProps, QStringLiteral("Свойства ветви|Переименовать ветвь"));
        break;
    case rkReport:
        setHint(actDel, QStringLiteral("Удалить|Удалить выделенный рапорт"));
        setHint(actProps, QStringLiteral("Свойства рапорта|Показать окно со свойствами рапорта"));
        break;
    default:
        break;
    }
}

// Inserts a new item relative to the selection and makes it current. For rkReport the caller still
// has to attach the TReport; the UpdateActions call this triggers looks only at the item's kind,
// so it works before that.
QTreeWidgetItem *TfrmReportsTree::AddTreeItem(int kind, const QString &text) {
    QTreeWidgetItem *sel = ElTrReports->currentItem();
    if (!sel)
        sel = root();
    QTreeWidgetItem *item = kind == rkReport ? newReportItem(text) : new TRpTreeItem;
    item->setText(0, text);
    SetItemKind(item, kind);
    if (kind == rkBranch)
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // A report can't hold children, so the new item becomes its next sibling: with the selected
    // report at index 2, it goes in at index 3. In a branch or the project it becomes the first
    // child.
    if (Kind(sel) == rkReport) {
        QTreeWidgetItem *parent = sel->parent();
        parent->insertChild(parent->indexOfChild(sel) + 1, item);
    } else {
        sel->insertChild(0, item);
        sel->setExpanded(true);
    }
    ElTrReports->setCurrentItem(item);
    return item;
}

// Makes the item's report the current one. Reopening the current report is a success without a
// reload; null, a branch or the project gives false.
bool TfrmReportsTree::OpenReportItem(QTreeWidgetItem *item) {
    TReport *r = ItemReport(item);
    if (!r)
        return false;
    if (CurrentReport == r)
        return true;
    // In the interactive face the open report is saved first, and if SaveTemplate returns false it
    // stays open and the switch is called off. In automation mode it is unloaded without saving.
    if (CurrentReport) {
        if (!AutomationMode && !CurrentReport->SaveTemplate(true))
            return false;
        CurrentReport->UnloadReport();
    }
    return r->LoadReport();
}

bool TfrmReportsTree::FindReportByGUID(const platform::Guid &guid) {
    QTreeWidgetItem *i = findReport(root(), [&](QTreeWidgetItem *c) { return ItemReport(c)->GUID == guid; });
    return i && OpenReportItem(i);
}

// Accepts either the item's plain text or the report's full name. When several reports share a
// name, the first in tree order is opened.
bool TfrmReportsTree::FindReportByName(const QString &name) {
    QTreeWidgetItem *i = findReport(root(), [&](QTreeWidgetItem *c) {
        return c->text(0) == name || ItemReport(c)->GetFullName() == name;
    });
    return i && OpenReportItem(i);
}

bool TfrmReportsTree::OpenFirstReport() {
    QTreeWidgetItem *i = findReport(root(), [](QTreeWidgetItem *) { return true; });
    return i && OpenReportItem(i);
}

// Deletes the templates of all reports at any depth below the branch but leaves the items in
// place, so the caller must remove the branch afterwards. The callback returns false so that the
// walk never stops early.
void TfrmReportsTree::DeleteBranchTemplates(QTreeWidgetItem *branch) {
    bool stop = false;
    forEachReport(branch, [](QTreeWidgetItem *i) {
        TReport *r = ItemReport(i);
        if (CurrentReport == r)
            r->UnloadReport();
        r->DeleteTemplate();
        return false;
    }, &stop);
}

// Deleting the item also detaches it and frees its children and their reports, so the parent has
// to be fetched first. A branch left empty is folded.
void TfrmReportsTree::removeItem(QTreeWidgetItem *item) {
    QTreeWidgetItem *parent = item->parent();
    delete item;
    if (parent && Kind(parent) == rkBranch && parent->childCount() == 0)
        parent->setExpanded(false);
}

void TfrmReportsTree::AddBranch() {
    if (!actAddGroup->isEnabled())
        return;
    QString name = QStringLiteral("Новая ветвь");
    if (EditBranchName(name, true) != 1)
        return;
    AddTreeItem(rkBranch, name);
    MarkModified();
    RegisterReportEvent(evAdjust, QStringLiteral("В дерево рапортов добавлена ветвь '%1'").arg(name));
}

// The item and its report are put into the tree before the properties dialog opens, and are taken
// out again if the dialog isn't confirmed. The list is written only after confirmation.
void TfrmReportsTree::AddReport() {
    if (!actAddRep->isEnabled())
        return;
    QTreeWidgetItem *previous = ElTrReports->currentItem();
    auto report = std::make_unique<TReport>();
    report->GUID = platform::Guid::create();
    report->TemplatePath();
    report->Name = QStringLiteral("Новый рапорт");
    auto *item = static_cast<TRpTreeItem *>(AddTreeItem(rkReport, report->Name));
    TReport *r = item->own(std::move(report));
    SetItemData(item, r);
    r->TreeItem = item;
    if (r->EditProperties(true) == 1) {
        item->setText(0, r->Name);
        MarkModified();
        RegisterReportEvent(evAdjust, QStringLiteral("В дерево рапортов добавлен рапорт '%1'").arg(r->Name));
    } else {
        ElTrReports->setUpdatesEnabled(false);
        // Frees the report along with the item; afterwards the selection goes back to where it was
        // before the insertion.
        delete item;
        ElTrReports->setUpdatesEnabled(true);
        ElTrReports->setCurrentItem(previous);
    }
}

// Removes a report or a whole branch with its template files. The second button, No, is the
// default answer, and only Yes goes on.
void TfrmReportsTree::DeleteSelected() {
    QTreeWidgetItem *sel = ElTrReports->currentItem();
    if (!actDel->isEnabled() || !sel || sel == root())
        return;
    const bool report = Kind(sel) == rkReport;
    const QString q = QStringLiteral("Вы действительно желаете удалить ") + (report ? "рапорт " : "ветвь ") + "'" +
                      sel->text(0) + "'?";
    if (ReportMessageBox(q, QStringLiteral("Подтвердите удаление"),
                         platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
        platform::IDYES)
        return;
    // Templates are deleted while the items still exist, because the report pointers live in them;
    // the event texts also need the names before removeItem.
    if (TReport *r = ItemReport(sel)) {
        if (CurrentReport == r)
            r->UnloadReport();
        r->DeleteTemplate();
        RegisterReportEvent(evAdjust, QStringLiteral("Из дерева рапортов удалён рапорт '%1'").arg(r->Name));
    } else {
        DeleteBranchTemplates(sel);
        RegisterReportEvent(evAdjust, QStringLiteral("Из дерева рапортов удалена ветвь '%1'").arg(sel->text(0)));
    }
    removeItem(sel);
    MarkModified();
}

// Copies the template file as it is on disk, so callers save an open report first. Returns 0 on
// success and -1 otherwise; on failure the buffer keeps its former content.
int TfrmReportsTree::CopyReportToBuffer() {
    TReport *r = ItemReport(ElTrReports->currentItem());
    if (!r)
        return -1;
    try {
        const auto bytes = platform::readFile(r->TemplateFile.toStdString());
        if (!bytes)
            throw std::runtime_error("не удалось прочитать файл '" + r->TemplateFile.toStdString() + "'");
        // The parsed document is thrown away; parsing only makes sure that no malformed XML gets
        // into the buffer.
        pugi::xml_document doc;
        std::string error;
        if (!loadXmlBytes(doc, *bytes, error))
            throw std::runtime_error(error);
        RpBuffer = QByteArray::fromStdString(*bytes);
        UpdateActions();
        return 0;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Ошибка при копировании рапорта '%1':\n").arg(r->Name) + QString::fromUtf8(e.what()));
        return -1;
    }
}

// The steps run from the recoverable to the final: save and unload the open report, copy the file
// to the buffer, and only then delete the template and the item.
void TfrmReportsTree::CutReport() {
    QTreeWidgetItem *sel = ElTrReports->currentItem();
    TReport *r = ItemReport(sel);
    if (!actCut->isEnabled() || !r)
        return;
    if (ReportMessageBox(QStringLiteral("Вы действительно желаете вырезать рапорт'%1'").arg(r->Name),
                         QStringLiteral("Подтвердите удаление"),
                         platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    if (CurrentReport == r) {
        if (!r->SaveTemplate(true))
            return;
        r->UnloadReport();
    }
    // If the copy failed the report stays in the tree with its file, since the buffer would not
    // hold it.
    if (CopyReportToBuffer() != 0)
        return;
    r->DeleteTemplate();
    RegisterReportEvent(evAdjust, QStringLiteral("Из дерева рапортов вырезан рапорт '%1'").arg(r->Name));
    removeItem(sel);
    MarkModified();
}

void TfrmReportsTree::CopyReport() {
    TReport *r = ItemReport(ElTrReports->currentItem());
    if (!actCopy->isEnabled() || !r)
        return;
    // The buffer is filled from the file, so unsaved edits of the open report would be missing
    // from the copy.
    if (CurrentReport == r && !r->SaveTemplate(true))
        return;
    CopyReportToBuffer();
}

// Creates a report from the buffer. The buffer is not emptied, so it can be pasted repeatedly.
void TfrmReportsTree::PasteReport() {
    if (!actPaste->isEnabled() || RpBuffer.isEmpty())
        return;
    pugi::xml_document doc;
    std::string error;
    QString name;
    try {
        // Parsing comes before AddTreeItem, so an unreadable buffer leaves the tree untouched.
        if (!loadXmlBytes(doc, RpBuffer.toStdString(), error))
            throw std::runtime_error(error);
        const pugi::xml_node root = doc.document_element();
        if (!root)
            return;
        // A report named "Смена" is pasted as "Копия Смена", and a copy of that copy gets the
        // prefix twice.
        name = QStringLiteral("Копия ") + QString::fromUtf8(root.attribute("Name").value());
        auto *item = static_cast<TRpTreeItem *>(AddTreeItem(rkReport, name));
        TReport *r = item->own(std::make_unique<TReport>());
        SetItemData(item, r);
        r->TreeItem = item;
        r->Name = name;
        // A fresh GUID gives the copy a template file of its own, so it doesn't share one with the
        // source report.
        r->GUID = platform::Guid::create();
        r->TemplatePath();
        std::string writeError;
        if (!platform::replaceFile(r->TemplateFile.toStdString(), RpBuffer.toStdString(), {}, &writeError))
            throw std::runtime_error(writeError);
        // These work on the template file, so they come after the buffer has been written to it.
        r->ReadMainInfo();
        r->SaveMainInfo();
        MarkModified();
        RegisterReportEvent(evAdjust, QStringLiteral("В дерево рапортов вставлен рапорт '%1'").arg(name));
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Ошибка при вставке рапорта '%1' в дерево рапортов:\n").arg(name) +
                    QString::fromUtf8(e.what()));
    }
}

void TfrmReportsTree::EditProperties() {
    QTreeWidgetItem *sel = ElTrReports->currentItem();
    if (!actProps->isEnabled() || !sel)
        return;
    switch (Kind(sel)) {
    case rkProject:
        ShowProjectInfo();
        break;
    case rkBranch: {
        const QString old = sel->text(0);
        QString name = old;
        // Confirming an unchanged name neither logs an event nor rewrites the list.
        if (EditBranchName(name, false) == 1 && name != old) {
            RegisterReportEvent(evAdjust,
                                QStringLiteral("В дереве рапортов ветвь '%1' переименована в '%2'").arg(old, name));
            sel->setText(0, name);
            MarkModified();
        }
        break;
    }
    case rkReport: {
        TReport *r = ItemReport(sel);
        if (r->EditProperties(false) != 1)
            break;
        sel->setText(0, r->Name);
        MarkModified();
        RegisterReportEvent(evAdjust, QStringLiteral("Изменены настройки рапорта '%1'").arg(r->Name));
        // The top row of the main window's own tree shows the open report's name and comments, so
        // it is refreshed when that report is the one edited.
        if (CurrentReport == r && RpMain && RpMain->ElTrReport->topLevelItemCount() > 0) {
            RpMain->ElTrReport->topLevelItem(0)->setText(0, r->Name);
            RpMain->ElTrReport->topLevelItem(0)->setText(1, r->Comments);
        }
        break;
    }
    default:
        break;
    }
}

// Reports may be dropped on any other item. A branch may not go into its own subtree, which would
// cut it off from the root, and the project item can't be moved.
bool TfrmReportsTree::canDrop(QTreeWidgetItem *s, QTreeWidgetItem *t) const {
    if (!RpMain || !RpMain->SetupMode() || !t || s == t)
        return false;
    switch (Kind(s)) {
    case rkReport:
        return true;
    case rkBranch:
        return !inside(t, s);
    default:
        return false;
    }
}

// Relies on canDrop having accepted the pair: the source then has a parent and the target isn't
// inside it.
void TfrmReportsTree::dropItem(QTreeWidgetItem *s, QTreeWidgetItem *t) {
    QTreeWidgetItem *old = s->parent();
    const bool wasCurrent = ElTrReports->currentItem() == s;
    old->takeChild(old->indexOfChild(s));
    if (Kind(t) == rkReport) {
        QTreeWidgetItem *parent = t->parent();
        // The target's index is looked up after the source was taken out. Dropping A on C in A, B,
        // C finds C at 1 and gives B, A, C; the dropped item lands before the target report,
        // unlike AddTreeItem, which inserts after it.
        parent->insertChild(parent->indexOfChild(t), s);
    } else {
        t->insertChild(0, s);
        t->setExpanded(true);
    }
    // Taking the item out moves the current selection elsewhere, so it is put back on the moved
    // item.
    if (wasCurrent)
        ElTrReports->setCurrentItem(s);
    MarkModified();
}

void TfrmReportsTree::ShowReportItem(QTreeWidgetItem *item) {
    ElTrReports->setCurrentItem(item);
    ElTrReports->scrollToItem(item);
}

// Changes only the bold flag of the existing font, so the italics of a report without a template
// file survive.
void TfrmReportsTree::SetLoadedMark(QTreeWidgetItem *item, bool loaded) {
    QFont f = item->font(0);
    f.setBold(loaded);
    item->setFont(0, f);
}

void TfrmReportsTree::showEvent(QShowEvent *event) {
    KeepOnScreen(this);
    if (RpMain) {
        RpMain->MShowRpsTree->setToolTip(QStringLiteral("Скрыть дерево рапортов"));
        RpMain->MShowRpsTree->setStatusTip(QStringLiteral("Скрыть дерево рапортов"));
    }
    QWidget::showEvent(event);
}

// Brings the main window's button in line when this window is closed by other means than that
// button. It is left alone while the main window itself is hidden.
void TfrmReportsTree::hideEvent(QHideEvent *event) {
    if (RpMain && !RpMain->isHidden()) {
        // Unchecking would otherwise emit the button's signals as if the user had clicked it,
        // while this window is already hiding.
        const QSignalBlocker block(RpMain->MShowRpsTree);
        RpMain->MShowRpsTree->setChecked(false);
        RpMain->MShowRpsTree->setToolTip(QStringLiteral("Показать дерево рапортов"));
        RpMain->MShowRpsTree->setStatusTip(QStringLiteral("Показать дерево рапортов"));
    }
    QWidget::hideEvent(event);
}

bool TfrmReportsTree::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ElTrReports && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenReportItem(ElTrReports->currentItem());
            // Enter is consumed even when the current item is a branch and nothing was opened, so
            // the tree's own handling of the key never runs.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace jreports
