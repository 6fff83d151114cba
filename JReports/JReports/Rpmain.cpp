/*
 * Runs the main window of the report designer: a tree of report branches and algorithms on the
 * left, a workbook grid for the template on the right, and the commands that act on both. User
 * commands change the tree or template, set CurrentReport->TemplateModified, and end in
 * UpdateActions, which recomputes what is enabled and visible from the selection, the setup_ flag
 * and the current report. Tree items own their branch or algorithm objects, while the report keeps
 * plain pointers to the algorithms. Formed or opened reports are placed in vgrWorkbook and shown
 * in a preview. Formats and window state are read in FormShow and written in FormClose.
 */
#include "Rpmain.h"

#include "CommonUnits/BandDlg.h"

#include "Editworkbook.h"
#include "Framegriddesigner.h"

#include "Rpdialogs.h"
#include "Jrpsparams.h"
#include "Rpscript.h"
#include "Rpgenerate.h"
#include "Rpglobals.h"
#include "Rppreview.h"
#include "Rpstree.h"
#include "Rptreewidget.h"
#include "Rpxml.h"
#include "Talgbranch.h"
#include "Talgoritm.h"
#include "Treport.h"

#include "CommonUnits/VeranAbout.h"
#include "CommonUnits/XmlText.h"
#include "CommonUnits/ZuzudazDll.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/CellPropertiesDialog.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/ScriptEdit.h"
#include "Platform/Report/ScriptSkeleton.h"
#include "Platform/Report/WorkbookGrid.h"
#include "Platform/Report/Writers.h"
#include "Platform/Settings.h"
#include "Platform/SingleInstance.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <sstream>

namespace jreports {

namespace rp = platform::report;

// These are replaceable hooks, so callers in this file test them for being empty before use. The
// leading :: is needed here because inside the namespace the plain name would already mean the
// variable being initialised.
std::function<int(rp::Template &, int, int, QWidget *)> EditBandDialog = ::EditBandDialog;
std::function<void(QWidget *)> ShowSettingsDialog = RunJRpsParams;
std::function<bool(rp::Workbook &, const QString &, QWidget *)> EditWorkbookDialog = EditFormedWorkbook;
std::function<bool(QStringList &, int, QWidget *)> EditScriptDialog = EditTemplateScript;

// Maps a script or algorithm result to a cell value by its stored type, so numbers stay numbers in
// the cell. An invalid QVariant gives an empty cell value, and types without a case of their own,
// dates for instance, become their toString() text.
rp::CellValue CellValueOf(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return rp::CellValue::number(v.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return rp::CellValue::integer(v.toLongLong());
    case QMetaType::Bool:
        return rp::CellValue::boolean(v.toBool());
    case QMetaType::UnknownType:
        return rp::CellValue();
    default:
        return rp::CellValue::string(v.toString());
    }
}

namespace {

// Two registry keys: the first holds the GUID of the last loaded report, the second the window
// layout such as column widths and panel size.
const QString kMainKey = QStringLiteral("Software\\VERAN\\JReports");
const QString kMainFormKey = QStringLiteral("Software\\VERAN\\JReports\\MainForm");

// A hint may have two parts split by '|': the part before the first bar becomes the tooltip, the
// part after the last one the status bar text. Without a bar both get the whole text, and an empty
// hint falls back to the caption.
QAction *makeAction(QObject *owner, const char *name, const QString &caption, const QString &hint = {},
                    const QKeySequence &key = {}, const QIcon &icon = {}) {
    auto *a = new QAction(icon, caption, owner);
    a->setObjectName(name);
    const QString tip = hint.isEmpty() ? caption : hint;
    a->setToolTip(tip.section('|', 0, 0));
    a->setStatusTip(tip.section('|', -1));
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

// Uses the same '|' convention as makeAction but leaves the caption and shortcut alone, so it
// suits hints that follow the selection or mode.
void setHint(QAction *a, const QString &hint) {
    a->setToolTip(hint.section('|', 0, 0));
    a->setStatusTip(hint.section('|', -1));
}

// Works for inner items of an algorithm as well as its own item, since ItemAlgorithm is asked
// rather than the item kind. Items without an algorithm give false.
bool isCommonInfoItem(const QTreeWidgetItem *item) {
    const TAlgoritm *a = ItemAlgorithm(item);
    return a && a->IsCommonInfo();
}

bool isUnknownItem(const QTreeWidgetItem *item) {
    const TAlgoritm *a = ItemAlgorithm(item);
    return a && a->IsUnknown();
}

// The algorithm's own item for any of its items.
QTreeWidgetItem *algorithmItem(QTreeWidgetItem *item) {
    // Relies on the item kinds being ordered, with everything inside an algorithm ranking above
    // ikAlgorithm. A parameter item climbs to its algorithm, a branch or report item is returned
    // unchanged, and null stays null.
    while (item && ItemKind(item) > ikAlgorithm)
        item = item->parent();
    return item;
}

// Walks up the parents starting at the item itself, so an item counts as being inside itself.
// canDropInTree depends on this to stop a branch from landing in its own subtree.
bool inside(const QTreeWidgetItem *item, const QTreeWidgetItem *ancestor) {
    for (const QTreeWidgetItem *i = item; i; i = i->parent())
        if (i == ancestor)
            return true;
    return false;
}

} // namespace

TfrmRpMain::TfrmRpMain() {
    setObjectName("frmRpMain");
    resize(980, 640);
    // The global pointer and the algorithm host are registered before the widgets are built; the
    // destructor clears them again if they still point here.
    RpMain = this;
    SetAlgHost(this);
    vgrReportTemplate.setAliasManager(&vgrAliasManager);
    // The order matters: menus and toolbars take the actions made first, bindDesigner needs the
    // grid built by createLayout, and UpdateActions at the end touches widgets from all of these
    // steps.
    createActions();
    createMenus();
    createLayout();
    bindDesigner();
    // The timer is configured here but not started. Once started, its handler runs from the event
    // loop, after construction is complete, and shows the window unless the program works in
    // automation mode.
    StartTimer.setSingleShot(true);
    StartTimer.setInterval(1);
    connect(&StartTimer, &QTimer::timeout, this, [this] {
        StartTimer.stop();
        if (!AutomationMode) {
            show();
            raise();
            activateWindow();
            FormShow();
        }
        CloseStartSplash();
    });
    // The filter is set on the application, not on the window, because key presses are delivered
    // to whichever child widget has the focus.
    qApp->installEventFilter(this);
    UpdateActions();
}

// Takes the window apart in dependency order. The filter and the template listener go first, so
// that unloading the report cannot call back into an object that is being destroyed.
TfrmRpMain::~TfrmRpMain() {
    qApp->removeEventFilter(this);
    vgrReportTemplate.removeChangeListener(templateListener_);
    if (CurrentReport)
        CurrentReport->UnloadReport();
    // The grid is a child widget and is deleted by the base class destructor, after this body has
    // finished. It must let go of the workbook before then.
    Grid->SetWorkbook(nullptr);
    FreeEventModelLists();
    AddedFormats.clear();
    FreeBindings();
    AlgBuffer.clear();
    Instance.reset();
    // Cleared only when it still refers to this window, so that another instance registered
    // meanwhile is not lost.
    if (RpMain == this)
        RpMain = nullptr;
    if (AlgHost() == this)
        SetAlgHost(nullptr);
}

QTreeWidget *TfrmRpMain::AlgTree() {
    return ElTrReport;
}

int TfrmRpMain::DesignerWorksheet() const {
    return vgrWorkbookGrid->activeWorksheet();
}

rp::Rect TfrmRpMain::LastSelection() const {
    return vgrWorkbookGrid->lastSelection();
}

void TfrmRpMain::SetSelection(const rp::Rect &rect) {
    vgrWorkbookGrid->setSelection(rect);
}

bool TfrmRpMain::CellHasItemAt(int x, int y) {
    // The qualification is required: the member function hides the free function of the same name,
    // and an unqualified call would look up the member.
    return jreports::CellHasItemAt(*vgrWorkbookGrid, x, y);
}

int TfrmRpMain::CellItemAt(int x, int y) {
    return jreports::CellItemAt(*vgrWorkbookGrid, x, y);
}

// Takes a point in viewport coordinates, that is, relative to the scrolled cell area and not to
// the outer frame of the grid widget.
QPoint TfrmRpMain::GridToScreen(const QPoint &point) const {
    return vgrWorkbookGrid->viewport()->mapToGlobal(point);
}

// Keeps a count of detach requests so that they can nest. After two detaches and one attach the
// count is 1 and the handler is still off; a surplus attach is held at 0 and cannot cancel a later
// detach.
void TfrmRpMain::SetSelectionHandlerAttached(bool attached) {
    selectionHandlerDetached_ = std::max(0, selectionHandlerDetached_ + (attached ? -1 : 1));
}

QIcon TfrmRpMain::TreeImage(int) const {
    return QIcon();
}

void TfrmRpMain::createActions() {
    QStyle *st = style();
    actAdd = makeAction(this, "actAdd", "Добавить", {}, {}, st->standardIcon(QStyle::SP_FileDialogNewFolder));
    actAddAlgBr = makeAction(this, "actAddAlgBr", "Ветвь");
    // Algorithm actions come from the class table and are stored under the class name.
    // createMenus, UpdateActions and the triggered handlers use that same name as the key.
    for (const TAddActionClass &c : AddActionClasses())
        actAddT[c.ClassName] = makeAction(this, c.ActionName, QString::fromUtf8(c.Caption));
    actDel = makeAction(this, "actDel", "Удалить", {}, {}, st->standardIcon(QStyle::SP_TrashIcon));
    actProps = makeAction(this, "actProps", "Свойства", {}, QKeySequence("Ctrl+E"),
                          st->standardIcon(QStyle::SP_FileDialogDetailedView));
    actCut = makeAction(this, "actCut", "Вырезать", {}, {}, QIcon::fromTheme("edit-cut"));
    actCopy = makeAction(this, "actCopy", "Копировать", {}, {}, QIcon::fromTheme("edit-copy"));
    actPaste = makeAction(this, "actPaste", "Вставить", {}, {}, QIcon::fromTheme("edit-paste"));
    actSave = makeAction(this, "actSave", "Сохранить шаблон", {}, QKeySequence("Ctrl+S"),
                         st->standardIcon(QStyle::SP_DialogSaveButton));
    actSaveFormedRp = makeAction(this, "actSaveFormedRp", "Сохранить рапорт", {}, {},
                                 st->standardIcon(QStyle::SP_DriveFDIcon));
    actOpenSavedRp = makeAction(this, "actOpenSavedRp", "Открыть рапорт", {}, QKeySequence("Ctrl+O"),
                                st->standardIcon(QStyle::SP_DialogOpenButton));
    actFormReport = makeAction(this, "actFormReport", "Сформировать рапорт", {}, QKeySequence(Qt::Key_F9),
                               st->standardIcon(QStyle::SP_MediaPlay));
    actFormReport->setIconText(QStringLiteral("Сформировать"));
    MExport = makeAction(this, "MExport", "Экспортировать рапорт...");
    MExit = makeAction(this, "MExit", "Выход", {}, QKeySequence("Alt+X"));
    MJRpsParams = makeAction(this, "MJRpsParams", "Параметры...");
    MShowComents = makeAction(this, "MShowComents", "Комментарии в дереве рапорта",
                              "Скрыть комментарии в дереве рапорта");
    MShowComents->setCheckable(true);
    // Checked before the toggled signals are connected below. The handler for the comments column
    // uses ElTrReport, which does not exist until createLayout has run.
    MShowComents->setChecked(true);
    MShowRpsTree = makeAction(this, "MShowRpsTree", "Дерево рапортов", "Скрыть дерево рапортов",
                              QKeySequence(Qt::Key_F3));
    MShowRpsTree->setCheckable(true);
    MShowRpsTree->setChecked(true);
    MReg = makeAction(this, "MReg", "Режим настройки", "Перейти в режим редактирования", QKeySequence(Qt::Key_F6));
    MHelpFile = makeAction(this, "MHelpFile", "Помощь", {}, QKeySequence(Qt::Key_F1));
    MAbout = makeAction(this, "MAbout", "О программе");
    TlBtnCollapse = makeAction(this, "TlBtnCollapse", "Свернуть все", "Свернуть все алгоритмы", {},
                               st->standardIcon(QStyle::SP_ArrowUp));
    // An action's shortcut works only through a widget the action belongs to. Adding these to the
    // window itself keeps the keys independent of menus that may be hidden, such as the edit menu
    // in work mode.
    for (QAction *a : {actProps, actSave, actOpenSavedRp, actFormReport, MExit, MShowRpsTree, MReg, MHelpFile})
        addAction(a);

    connect(actAddAlgBr, &QAction::triggered, this, &TfrmRpMain::AddBranch);
    for (auto it = actAddT.begin(); it != actAddT.end(); ++it) {
        // The class name is copied into the lambda, because the iterator is gone by the time the
        // action is triggered.
        const QString cls = it.key();
        connect(it.value(), &QAction::triggered, this, [this, cls] { AddAlgorithm(cls); });
    }
    connect(actDel, &QAction::triggered, this, &TfrmRpMain::DeleteSelected);
    connect(actProps, &QAction::triggered, this, &TfrmRpMain::EditSelected);
    connect(actCut, &QAction::triggered, this, &TfrmRpMain::Cut);
    // A copy asks for new names on pasting, whereas Cut passes false so that the moved items can
    // keep theirs.
    connect(actCopy, &QAction::triggered, this, [this] { CopyToAlgBuffer(true); });
    connect(actPaste, &QAction::triggered, this, &TfrmRpMain::Paste);
    connect(actSave, &QAction::triggered, this, [this] {
        if (!CurrentReport)
            actSave->setEnabled(false);
        else
            CurrentReport->SaveTemplate(false);
    });
    connect(actSaveFormedRp, &QAction::triggered, this, &TfrmRpMain::SaveFormedReport);
    connect(actOpenSavedRp, &QAction::triggered, this, &TfrmRpMain::OpenSavedReport);
    connect(actFormReport, &QAction::triggered, this, &TfrmRpMain::FormReport);
    connect(MExport, &QAction::triggered, this, [this] { ShowExportDialog(this); });
    connect(MExit, &QAction::triggered, this, &QWidget::close);
    connect(MJRpsParams, &QAction::triggered, this, [this] {
        if (ShowSettingsDialog)
            ShowSettingsDialog(this);
    });
    // Column 1 holds the comments. The hint names the next action, so it switches together with
    // the check mark.
    connect(MShowComents, &QAction::toggled, this, [this](bool on) {
        ElTrReport->setColumnHidden(1, !on);
        setHint(MShowComents, on ? QStringLiteral("Скрыть комментарии в дереве рапорта")
                                 : QStringLiteral("Показать комментарии в дереве рапорта"));
    });
    connect(MShowRpsTree, &QAction::toggled, this, [](bool on) {
        if (ReportsTree)
            ReportsTree->setVisible(on);
    });
    connect(MReg, &QAction::triggered, this, &TfrmRpMain::SwitchMode);
    connect(MHelpFile, &QAction::triggered, this, &TfrmRpMain::ShowHelp);
    connect(MAbout, &QAction::triggered, this, [this] { ShowAboutWindow(this, 255, false); });
    connect(TlBtnCollapse, &QAction::triggered, this, &TfrmRpMain::CollapseAll);
}

void TfrmRpMain::createMenus() {
    // Fills one menu with the add commands and is used for the edit menu, the context menu and the
    // toolbar popup. They share the same QAction objects, so enabling an action in UpdateActions
    // takes effect in all three.
    auto fillAdd = [this](QMenu *menu) {
        menu->addAction(actAddAlgBr);
        QMenu *alg = menu->addMenu(QStringLiteral("Алгоритм"));
        // The names listed below must be keys of actAddT, since value() returns a null pointer for
        // an absent key.
        auto add = [&](QMenu *m, const char *cls) { m->addAction(actAddT.value(cls)); };
        for (const char *c : {"TArifm", "TParamInfo", "TTimeStats", "TMomentValue"})
            add(alg, c);
        alg->addSeparator();
        for (const char *c : {"TDataParam", "TDerangeStat", "TSwitchSelection", "TValueList", "TAverageTable"})
            add(alg, c);
        alg->addSeparator();
        QMenu *dsp = alg->addMenu(QStringLiteral("Оперативный журнал"));
        add(dsp, "TDspAlg");
        add(dsp, "TDspValAlg");
        QMenu *el = alg->addMenu(QStringLiteral("Электроэнергетика"));
        add(el, "TEnergy");
        add(el, "TElectricIntervals");
        alg->addSeparator();
        add(alg, "TAlgListEvents");
    };
    // Builds the full set of tree editing commands, with the add commands as a submenu, once for
    // the main menu and once for the context menu.
    auto fillEdit = [this, fillAdd](QMenu *menu) {
        QMenu *add = menu->addMenu(QStringLiteral("Добавить"));
        fillAdd(add);
        menu->addAction(actDel);
        menu->addAction(actProps);
        menu->addSeparator();
        menu->addAction(actCut);
        menu->addAction(actCopy);
        menu->addAction(actPaste);
    };
    MFile = menuBar()->addMenu(QStringLiteral("Ф&айл"));
    MFile->addAction(actSave);
    MFile->addSeparator();
    MFile->addAction(actSaveFormedRp);
    MFile->addAction(MExport);
    MFile->addAction(actOpenSavedRp);
    MFile->addSeparator();
    MFile->addAction(MExit);
    MEdit = menuBar()->addMenu(QStringLiteral("&Правка"));
    MEditTree = MEdit->addMenu(QStringLiteral("Дерево рапорта"));
    fillEdit(MEditTree);
    MEdit->addSeparator();
    MEdit->addAction(MJRpsParams);
    MView = menuBar()->addMenu(QStringLiteral("&Вид"));
    MView->addAction(MShowComents);
    MView->addAction(MShowRpsTree);
    MService = menuBar()->addMenu(QStringLiteral("&Сервис"));
    MService->addAction(MReg);
    MService->addSeparator();
    MService->addAction(actFormReport);
    MHelp = menuBar()->addMenu(QStringLiteral("П&омощь"));
    MHelp->addAction(MHelpFile);
    MHelp->addAction(MAbout);
    PMenuRep = new QMenu(this);
    PMenuRep->setObjectName("PMenuRep");
    fillEdit(PMenuRep);
    PpMenuTlBtns = new QMenu(this);
    PpMenuTlBtns->setObjectName("PpMenuTlBtns");
    fillAdd(PpMenuTlBtns);
    actAdd->setMenu(PpMenuTlBtns);
}

void TfrmRpMain::createLayout() {
    TlBarMain = addToolBar(QStringLiteral("Главная"));
    TlBarMain->setObjectName("TlBarMain");
    TlBarMain->setIconSize(QSize(24, 24));
    TlBarMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TlBarMain->setMovable(false);
    for (QAction *a : {actSave, actFormReport, actSaveFormedRp, actOpenSavedRp})
        TlBarMain->addAction(a);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName("Splitter");
    PnlLeft = new QWidget(Splitter);
    PnlLeft->setObjectName("PnlLeft");
    auto *left = new QVBoxLayout(PnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    TlBarRpTreeEdit = new QToolBar(PnlLeft);
    TlBarRpTreeEdit->setObjectName("TlBarRpTreeEdit");
    TlBarRpTreeEdit->setIconSize(QSize(16, 16));
    TlBarRpTreeEdit->addAction(actAdd);
    // actAdd has no handler of its own and serves just to carry the popup menu, so the button has
    // to open the menu at once when clicked.
    if (auto *b = qobject_cast<QToolButton *>(TlBarRpTreeEdit->widgetForAction(actAdd)))
        b->setPopupMode(QToolButton::InstantPopup);
    for (QAction *a : {actDel, actProps})
        TlBarRpTreeEdit->addAction(a);
    TlBarRpTreeEdit->addSeparator();
    for (QAction *a : {actCut, actCopy, actPaste})
        TlBarRpTreeEdit->addAction(a);
    TlBarRpTreeEdit->addSeparator();
    TlBarRpTreeEdit->addAction(TlBtnCollapse);
    ElTrReport = new TRpTreeWidget(PnlLeft);
    ElTrReport->setObjectName("ElTrReport");
    ElTrReport->setColumnCount(2);
    ElTrReport->setHeaderLabels({QStringLiteral("Дерево рапорта"), QStringLiteral("Комментарии")});
    ElTrReport->setColumnWidth(0, 200);
    ElTrReport->setColumnWidth(1, 160);
    ElTrReport->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(TlBarRpTreeEdit);
    left->addWidget(ElTrReport, 1);

    PnlRight = new QWidget(Splitter);
    PnlRight->setObjectName("PnlRight");
    auto *right = new QVBoxLayout(PnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    Grid = new TfrmGridDesigner(PnlRight);
    vgrWorkbookGrid = Grid->vgrWorkbookGrid;
    vgrWorkbookGrid->setAcceptDrops(true);
    TlBtnScript = Grid->TlBtnScript;
    TlBtnScript->setVisible(true);
    actGridCut = Grid->actCut;
    actGridCopy = Grid->actCopy;
    actGridPaste = Grid->actPaste;
    actCellsFormat = Grid->actCellsFormat;
    connect(TlBtnScript, &QAction::triggered, this, &TfrmRpMain::GridTlBtnScriptClick);
    right->addWidget(Grid);
    Splitter->addWidget(PnlLeft);
    Splitter->addWidget(PnlRight);
    // Extra width goes to the designer pane when the window grows, while the tree keeps its size.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({360, 620});
    setCentralWidget(Splitter);
    StatusBar = statusBar();
    StatusBar->setObjectName("StatusBar");

    // The tree widget leaves the decisions to this window: canDropInTree says whether a move is
    // allowed and dropInTree carries it out.
    ElTrReport->canDrop = [this](QTreeWidgetItem *s, QTreeWidgetItem *t) { return canDropInTree(s, t); };
    ElTrReport->drop = [this](QTreeWidgetItem *s, QTreeWidgetItem *t) { dropInTree(s, t); };
    // While a tree item is being dragged, selection changes in the grid must not trigger a search
    // for the matching parameter in the tree. The flag is separate from the counter used by
    // SetSelectionHandlerAttached, and both must permit the handler.
    ElTrReport->dragStarted = [this](QTreeWidgetItem *s) {
        DragSource = s;
        selectionHandlerAttached_ = false;
    };
    ElTrReport->dragEnded = [this] {
        DragSource = nullptr;
        selectionHandlerAttached_ = true;
    };
    // Offers the comment text as a hint for column 1; other columns and empty comments give an
    // empty string.
    ElTrReport->lineHint = [this](QTreeWidgetItem *item, int column) {
        if (column != 1 || item->text(1).isEmpty())
            return QString();
        return item->text(1);
    };
    connect(ElTrReport, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    // A double click opens properties from here for the report item alone, and only in setup mode.
    connect(ElTrReport, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (setup_ && ItemKind(item) == ikReport)
            EditReportProperties();
    });
    connect(ElTrReport, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (setup_)
            PMenuRep->popup(ElTrReport->viewport()->mapToGlobal(pos));
    });
}

void TfrmRpMain::bindDesigner() {
    Grid->SetWorkbook(&vgrReportTemplate);
    using G = rp::WorkbookGrid;
    // After the designer's own handling.
    connect(Grid, &TfrmGridDesigner::selectionChanged, this, [this] {
        // The actions are refreshed on each selection change, even when the tree search below is
        // switched off by a drag or by a detach request.
        UpdateActions();
        if (selectionHandlerAttached_ && selectionHandlerDetached_ == 0)
            GridvgrWorkbookGridSelectionChange();
    });
    connect(vgrWorkbookGrid, &G::dragMoved, this, &TfrmRpMain::GridvgrWorkbookGridDragOver);
    connect(vgrWorkbookGrid, &G::dropped, this, &TfrmRpMain::GridvgrWorkbookGridDragDrop);
    connect(vgrWorkbookGrid, &G::inplaceEditValueSet, this, &TfrmRpMain::GridvgrWorkbookGridSetInplaceEditValue);
    connect(vgrWorkbookGrid, &G::bandDoubleClicked, this, &TfrmRpMain::GridvgrWorkbookGridSectionDblClick);
    // The returned handle is kept because the destructor needs it to unregister the callback.
    templateListener_ = vgrReportTemplate.addChangeListener([this] { vgrReportTemplateChanged(); });
}

// Modes and actions --------------------------------------------------------------------------------

void TfrmRpMain::UpdateCaption() {
    setWindowTitle(QStringLiteral("Рапорта - ") + QString::fromStdString(ProjectName) + ModeText + " [" +
                   QString::fromStdString(UserName) + "]");
}

QTreeWidgetItem *TfrmRpMain::selectedItem() const {
    return ElTrReport->currentItem();
}

// The single place that changes setup_. The flag is set first because UpdateActions reads it to
// decide about editing, the edit menu, the tree toolbar and dragging. The text of MReg names the
// mode that the next click leads to.
void TfrmRpMain::SetSetupMode(bool setup) {
    setup_ = setup;
    ModeText = setup ? QStringLiteral(" (Режим настройки)") : QString();
    MReg->setText(setup ? QStringLiteral("Рабочий режим") : QStringLiteral("Режим настройки"));
    setHint(MReg, setup ? QStringLiteral("Перейти в режим работы") : QStringLiteral("Перейти в режим редактирования"));
    UpdateCaption();
    UpdateActions();
    if (ReportsTree)
        ReportsTree->UpdateActions();
}

void TfrmRpMain::SwitchMode() {
    if (!setup_) {
        // Setup mode only for a user the rights library grants "EditMode".
        if (!CheckReportAction("EditMode", true))
            return;
        SetSetupMode(true);
        RegisterReportEvent(evAdjust, QStringLiteral("Переход в режим редактирования"));
    } else {
        // Returning to work mode needs no permission. TemplateModified is not reset here, so
        // saving remains available for changes made during setup.
        SetSetupMode(false);
        RegisterReportEvent(evAdjust, QStringLiteral("Переход в режим работы"));
    }
}

// Derives the state of the commands and panes from the selection, the mode and the current report,
// without remembering anything between calls. It should run after a change to one of these;
// setting the current tree item triggers it through currentItemChanged.
void TfrmRpMain::UpdateActions() {
    QTreeWidgetItem *sel = selectedItem();
    const int kind = ItemKind(sel);
    const bool common = isCommonInfoItem(sel), unknown = isUnknownItem(sel);
    actAdd->setEnabled(setup_ && sel);
    // Adding depends on the configuration support being present: the branch hook here, and a
    // registered class for each algorithm below. The setup mode and selection are checked through
    // actAdd and again in the add methods.
    actAddAlgBr->setEnabled(TAlgBranch::HasConfigureHook());
    for (auto it = actAddT.begin(); it != actAddT.end(); ++it)
        it.value()->setEnabled(TAlgClassRegistry::instance().find(it.key()) != nullptr);
    // A branch can be deleted, and so can an algorithm unless it is the common information one.
    // Cut and copy are stricter and also refuse unknown algorithms, which can still be deleted.
    const bool deletable = setup_ && (kind == ikBranch || (kind == ikAlgorithm && !common));
    actDel->setEnabled(deletable);
    // A report or branch item can be edited in setup mode. From ikAlgorithm upwards the item
    // belongs to an algorithm, and common or unknown algorithms have no properties to open.
    actProps->setEnabled(setup_ && sel && !(kind >= ikAlgorithm && (common || unknown)));
    actCut->setEnabled(deletable && !unknown);
    actCopy->setEnabled(deletable && !unknown);
    actPaste->setEnabled(actAdd->isEnabled() && AlgBufferFilled());
    // Follows the report's own flag and not the mode, so an unsaved template can also be saved in
    // work mode.
    actSave->setEnabled(CurrentReport && CurrentReport->TemplateModified);
    actSaveFormedRp->setEnabled(CurrentReport && CurrentReport->FormedReport && CurrentReport->FormedUnsaved);
    actOpenSavedRp->setEnabled(true);
    actFormReport->setEnabled(CurrentReport != nullptr);
    MExport->setEnabled(CurrentReport && CurrentReport->FormedReport);
    TlBtnCollapse->setEnabled(setup_ && CurrentReport);
    MJRpsParams->setEnabled(static_cast<bool>(ShowSettingsDialog));
    MEdit->menuAction()->setVisible(setup_);
    TlBarRpTreeEdit->setVisible(setup_);
    ElTrReport->dragsAllowed = setup_;
    // The grid is hidden when no report is loaded. EditMode must be set before ApplyEditMode,
    // which puts it into effect.
    Grid->setVisible(CurrentReport != nullptr);
    Grid->EditMode = setup_;
    Grid->ApplyEditMode();
    TlBtnScript->setEnabled(setup_ && CurrentReport);
    updateHints();
}

// Adds the kind of the selected item to the hints, for instance "Удалить" becomes "Удалить
// алгоритм" on an algorithm or one of its inner items. The paste hint is left out because it
// depends on the buffer and is set by CopyToAlgBuffer and ClearAlgBuffer.
void TfrmRpMain::updateHints() {
    const int kind = ItemKind(selectedItem());
    QString suffix, propsSuffix;
    if (kind == ikReport) {
        propsSuffix = QStringLiteral(" рапорта");
    } else if (kind == ikBranch) {
        suffix = QStringLiteral(" ветвь алгоритмов");
        propsSuffix = QStringLiteral(" ветви алгоритмов");
    } else if (kind >= ikAlgorithm) {
        suffix = QStringLiteral(" алгоритм");
        propsSuffix = QStringLiteral(" алгоритма");
    }
    setHint(actDel, QStringLiteral("Удалить") + suffix);
    setHint(actCut, QStringLiteral("Вырезать") + suffix);
    setHint(actCopy, QStringLiteral("Копировать") + suffix);
    setHint(actProps, QStringLiteral("Свойства") + propsSuffix);
}

// The algorithm tree -------------------------------------------------------------------------------

QTreeWidgetItem *TfrmRpMain::AddTreeItem(const QString &text) {
    QTreeWidgetItem *sel = selectedItem();
    auto *item = new TRpTreeItem;
    item->setText(0, text);
    const int kind = ItemKind(sel);
    if (kind == ikReport || kind == ikBranch) {
        sel->insertChild(0, item);
        sel->setExpanded(true);
    } else if (QTreeWidgetItem *alg = algorithmItem(sel); alg && alg->parent()) {
        QTreeWidgetItem *parent = alg->parent();
        parent->insertChild(parent->indexOfChild(alg) + 1, item);
    } else {
        ElTrReport->addTopLevelItem(item);
    }
    ElTrReport->scrollToItem(item);
    return item;
}

// Links both ways: the item data points to the branch and the branch keeps its TreeItem. The kind
// must be set before the item is made current, because UpdateActions decides by it.
void TfrmRpMain::StyleBranchItem(QTreeWidgetItem *item, TAlgBranch *branch) {
    item->setText(0, branch->Name);
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    QFont f = item->font(0);
    f.setUnderline(true);
    item->setFont(0, f);
    SetItemKind(item, ikBranch);
    SetItemData(item, branch);
    branch->TreeItem = item;
}

// Undoes an insertion that the user did not confirm. Deleting the item also destroys the branch or
// algorithm it owns, so pointers to that object must not be used afterwards. The earlier selection
// is restored explicitly, as the tree would otherwise choose another current item.
void TfrmRpMain::removeNewItem(QTreeWidgetItem *item, QTreeWidgetItem *previous) {
    ElTrReport->setUpdatesEnabled(false);
    delete item;
    ElTrReport->setUpdatesEnabled(true);
    if (previous)
        ElTrReport->setCurrentItem(previous);
    UpdateActions();
}

void TfrmRpMain::markTemplateModified() {
    if (!CurrentReport)
        return;
    CurrentReport->TemplateModified = true;
    UpdateActions();
}

void TfrmRpMain::AddBranch() {
    QTreeWidgetItem *sel = selectedItem();
    if (!sel || !CurrentReport || !setup_)
        return;
    // Finds the enclosing branch: the selected branch itself, or the one holding the selected
    // algorithm. It stays null for a branch placed directly under the report.
    TAlgBranch *parent = nullptr;
    if (ItemKind(sel) == ikBranch)
        parent = ItemBranch(sel);
    else if (QTreeWidgetItem *alg = algorithmItem(sel); alg && ItemKind(sel) >= ikAlgorithm)
        parent = ItemBranch(alg->parent());
    auto branch = std::make_unique<TAlgBranch>(CurrentReport, parent);
    auto *item = static_cast<TRpTreeItem *>(AddTreeItem(branch->Name));
    // Ownership passes to the tree item here; the raw pointer is valid as long as the item exists.
    TAlgBranch *b = item->own(std::move(branch));
    StyleBranchItem(item, b);
    ElTrReport->setCurrentItem(item);
    // The item is already in the tree while the dialog is open. An answer other than 1 takes it
    // out again and leaves the template unmodified.
    if (b->Configure(true) == 1) {
        item->setText(0, b->Name);
        markTemplateModified();
    } else {
        removeNewItem(item, sel);
    }
}

void TfrmRpMain::AddAlgorithm(const QString &className) {
    QTreeWidgetItem *sel = selectedItem();
    if (!sel || !CurrentReport || !setup_)
        return;
    // An unregistered class name yields no object and the command ends without changing the tree.
    std::unique_ptr<TAlgoritm> alg = TAlgClassRegistry::instance().create(className);
    if (!alg)
        return;
    // The name is chosen before the algorithm joins the report's list, so it is compared with the
    // other algorithms and not with itself.
    alg->MakeUniqueName(CurrentReport->Algoritms);
    auto *item = static_cast<TRpTreeItem *>(AddTreeItem(alg->AlgName));
    TAlgoritm *a = item->own(std::move(alg));
    a->TreeItem = item;
    InsertNewAlgorithm(a, sel);
}

// Expects TreeItem to be set and the item to be in the tree already, since the branch is taken
// from the item's parent. The report, branch, kind and data are filled in before the item becomes
// current and before the dialog opens, because both steps use them.
void TfrmRpMain::InsertNewAlgorithm(TAlgoritm *a, QTreeWidgetItem *previous) {
    QTreeWidgetItem *item = a->TreeItem;
    CurrentReport->Algoritms.push_back(a);
    a->Report = CurrentReport;
    a->Branch = ItemBranch(item->parent());
    item->setIcon(0, QIcon());
    QFont f = item->font(0);
    f.setBold(true);
    item->setFont(0, f);
    SetItemKind(item, ikAlgorithm);
    SetItemData(item, a);
    a->ShowInTree();
    ElTrReport->setCurrentItem(item);
    if (a->Configure(true) == 1)
        markTemplateModified();
    else
        removeNewItem(item, previous);
}

void TfrmRpMain::ClearAlgorithmTree() {
    ElTrReport->setUpdatesEnabled(false);
    ElTrReport->clear();
    ElTrReport->setUpdatesEnabled(true);
}

// Gives the position among parameter items alone, as MoveParam expects, and not the child index.
// With the children output, parameter, parameter, the last one has child index 2 but the result is
// 1. Anything that is not a parameter with a parent gives -1.
int TfrmRpMain::ParamItemIndex(QTreeWidgetItem *item) const {
    if (ItemKind(item) != ikParam || !item->parent())
        return -1;
    int index = 0;
    QTreeWidgetItem *alg = item->parent();
    for (int i = 0; i < alg->childCount(); ++i) {
        if (alg->child(i) == item)
            return index;
        if (ItemKind(alg->child(i)) == ikParam)
            ++index;
    }
    return -1;
}

void TfrmRpMain::DeleteSelected() {
    QTreeWidgetItem *sel = selectedItem();
    const int kind = ItemKind(sel);
    if (!actDel->isEnabled() || !(kind == ikBranch || kind == ikAlgorithm))
        return;
    // Deleting a branch is confirmed in every case, because its whole subtree goes with it; for a
    // single algorithm the question depends on AffirmDelAlg. The second button, No, is the
    // default, and Cancel counts as No.
    if (kind == ikBranch || AffirmDelAlg) {
        const QString q = kind == ikBranch ? QStringLiteral("Вы действительно желаете удалить выделенную ветвь алгоритмов?")
                                           : QStringLiteral("Вы действительно желаете удалить выделенный алгоритм?");
        if (ReportMessageBox(q, QStringLiteral("Подтвердите удаление"),
                             platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
            platform::IDYES)
            return;
    }
    // The parent has to be read before the deletion, since the item is gone afterwards. A branch
    // left without children is collapsed.
    QTreeWidgetItem *parent = sel->parent();
    delete sel;
    if (parent && ItemKind(parent) == ikBranch && parent->childCount() == 0)
        parent->setExpanded(false);
    markTemplateModified();
}

void TfrmRpMain::EditSelected() {
    QTreeWidgetItem *sel = selectedItem();
    if (!sel || !setup_)
        return;
    const int kind = ItemKind(sel);
    // Zero stands for "nothing changed", so an item with neither branch nor algorithm falls
    // through without marking the template.
    int answer = 0;
    if (kind == ikReport) {
        EditReportProperties();
        return;
    }
    if (TAlgBranch *b = ItemBranch(sel)) {
        answer = b->Configure(false);
        if (answer == 1)
            sel->setText(0, b->Name);
    } else if (TAlgoritm *a = ItemAlgorithm(sel)) {
        // Repeats the test from UpdateActions, so the rule also holds when the method is called
        // directly and not through the action.
        if (a->IsCommonInfo() || a->IsUnknown())
            return;
        answer = a->Configure(false);
    }
    if (answer == 1)
        markTemplateModified();
}

void TfrmRpMain::EditReportProperties() {
    TReport *r = CurrentReport;
    if (!r || r->EditProperties(false) != 1)
        return;
    // The name appears in two trees, at the top of the algorithm tree and in the list of reports,
    // and both are updated. The change is recorded with ReportsTree->MarkModified and not as a
    // template modification.
    if (ElTrReport->topLevelItemCount() > 0) {
        ElTrReport->topLevelItem(0)->setText(0, r->Name);
        ElTrReport->topLevelItem(0)->setText(1, r->Comments);
    }
    if (r->TreeItem)
        r->TreeItem->setText(0, r->Name);
    if (ReportsTree)
        ReportsTree->MarkModified();
    RegisterReportEvent(evAdjust, QStringLiteral("Изменены настройки рапорта '%1'").arg(r->Name));
}

// Serialises the selected subtree to XML in AlgBuffer and returns 0, or -1 after reporting an
// error. The setNewName flag travels inside the XML, so Paste knows later whether the content came
// from a copy or a cut. The buffer is assigned after serialisation, so a failure while building
// the XML leaves its previous content in place.
int TfrmRpMain::CopyToAlgBuffer(bool setNewName) {
    QTreeWidgetItem *sel = selectedItem();
    const int kind = ItemKind(sel);
    try {
        // Thrown to reach the common error message below, which also covers failures while saving
        // the subtree.
        if (kind != ikBranch && kind != ikAlgorithm)
            throw std::runtime_error("не выбрана ветвь или алгоритм");
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("RpBuffer");
        xml::setBool(root, "setNewName", setNewName);
        TReport::SaveAlgTreeItem(sel, root);
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
        AlgBuffer = QByteArray::fromStdString(out.str());
        const QString what = kind == ikBranch ? QStringLiteral("ветвь алгоритмов") : QStringLiteral("алгоритм");
        setHint(actPaste, QStringLiteral("Вставить ") + what + "|Вставить " + what + " из буфера обмена");
        // Paste becomes available through the buffer, so the actions must be refreshed after it is
        // filled.
        UpdateActions();
        return 0;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Ошибка при копировании алгоритмов:\n") + QString::fromUtf8(e.what()));
        return -1;
    }
}

void TfrmRpMain::Cut() {
    // The items are removed only after they have been stored successfully; a failed copy leaves
    // the tree as it was. Unlike DeleteSelected this asks no question, since the content can be
    // pasted back.
    if (!actCut->isEnabled() || CopyToAlgBuffer(false) != 0)
        return;
    QTreeWidgetItem *sel = selectedItem();
    QTreeWidgetItem *parent = sel->parent();
    delete sel;
    if (parent && ItemKind(parent) == ikBranch && parent->childCount() == 0)
        parent->setExpanded(false);
    markTemplateModified();
}

void TfrmRpMain::Paste() {
    QTreeWidgetItem *sel = selectedItem();
    if (!actPaste->isEnabled() || !sel || !CurrentReport)
        return;
    try {
        pugi::xml_document doc;
        std::string error;
        if (!loadXmlBytes(doc, AlgBuffer.toStdString(), error))
            throw std::runtime_error(error);
        const pugi::xml_node root = doc.document_element();
        if (root) {
            // New names are the default if the buffer does not carry the flag, which avoids
            // clashes with algorithms already in the report.
            bool setNewName = true;
            xml::readBool(root, "setNewName", setNewName);
            QTreeWidgetItem *parent;
            int position;
            // Follows the same placement as AddTreeItem: first inside a report or branch,
            // otherwise directly after the selected algorithm, even if one of its inner items is
            // selected.
            if (ItemKind(sel) == ikReport || ItemKind(sel) == ikBranch) {
                parent = sel;
                position = 0;
            } else {
                QTreeWidgetItem *alg = algorithmItem(sel);
                parent = alg->parent();
                position = parent->indexOfChild(alg) + 1;
            }
            CurrentReport->LoadAlgorithms(root, parent, setNewName, position);
            parent->setExpanded(true);
            markTemplateModified();
        }
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Ошибка при вставке алгоритмов:\n") + QString::fromUtf8(e.what()));
        // The load may have added some items before it failed, so the template is treated as
        // changed here too.
        markTemplateModified();
    }
}

void TfrmRpMain::ClearAlgBuffer() {
    AlgBuffer.clear();
    setHint(actPaste, QStringLiteral("Вставить"));
    UpdateActions();
}

// Goes down through reports and branches, and stops at algorithms, which are collapsed. Branches
// keep their state, so the algorithms in open branches remain visible as single lines.
void TfrmRpMain::CollapseAll() {
    // A std::function is used because the lambda has to call itself by name.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *c = item->child(i);
            if (ItemKind(c) == ikAlgorithm)
                c->setExpanded(false);
            else
                walk(c);
        }
    };
    for (int i = 0; i < ElTrReport->topLevelItemCount(); ++i)
        walk(ElTrReport->topLevelItem(i));
}

// Decides which moves the tree offers; dropInTree relies on it and does not repeat the checks.
// Targets outside the range from ikReport to ikParam are refused, as is dropping an item on
// itself.
bool TfrmRpMain::canDropInTree(QTreeWidgetItem *s, QTreeWidgetItem *t) const {
    const int sk = ItemKind(s), tk = ItemKind(t);
    if (!setup_ || !CurrentReport || tk < ikReport || tk > ikParam || s == t)
        return false;
    switch (sk) {
    case ikBranch:
        // A branch may not go into its own subtree, which would cut that subtree off from the
        // tree.
        return tk != ikParam && !inside(t, s);
    case ikAlgorithm:
        return tk != ikParam;
    case ikParam: {
        const TAlgoritm *a = ItemAlgorithm(s);
        // Parameters can only be reordered within their own algorithm, so both items must have the
        // same parent.
        return tk == ikParam && t->parent() == s->parent() && a && a->ParamCount() > 0;
    }
    default:
        return false;
    }
}

void TfrmRpMain::dropInTree(QTreeWidgetItem *s, QTreeWidgetItem *t) {
    const int sk = ItemKind(s), tk = ItemKind(t);
    if (sk == ikParam) {
        TAlgoritm *a = ItemAlgorithm(s);
        const int from = ParamItemIndex(s), to = ParamItemIndex(t);
        if (from >= 0 && to >= 0 && from != to) {
            QTreeWidgetItem *alg = s->parent();
            // The target index is taken before the source is removed, so the source ends up in the
            // target's old place. With P0, P1, P2, dragging P0 onto P2 gives P1, P2, P0 and
            // MoveParam(0, 2); dragging P2 onto P0 gives P2, P0, P1. The tree and the parameter
            // list must be changed together.
            const int target = alg->indexOfChild(t);
            alg->takeChild(alg->indexOfChild(s));
            alg->insertChild(target, s);
            a->MoveParam(from, to);
        }
    } else {
        QTreeWidgetItem *newParent;
        int position;
        if (tk == ikReport || tk == ikBranch) {
            newParent = t;
            position = 0;
        } else {
            newParent = t->parent();
            position = -1; // before the target, once the source is out
        }
        QTreeWidgetItem *oldParent = s->parent();
        // Taking the item out makes the tree choose another current item, so it is noted here and
        // restored after the move.
        const bool wasCurrent = ElTrReport->currentItem() == s;
        oldParent->takeChild(oldParent->indexOfChild(s));
        // The index is looked up after the removal because taking out an earlier sibling shifts
        // the target. Dropping A on C in A, B, C finds C at index 1 and gives B, A, C.
        if (position < 0)
            position = newParent->indexOfChild(t);
        newParent->insertChild(position, s);
        if (tk == ikReport || tk == ikBranch)
            t->setExpanded(true);
        TAlgBranch *branch = ItemBranch(newParent);
        if (TAlgBranch *b = ItemBranch(s)) {
            // Inherited settings are refreshed only if the owner really changed; a move within the
            // same branch alters the order and nothing else.
            if (b->Parent != branch) {
                b->Parent = branch;
                b->ApplyInheritance();
            }
        } else if (TAlgoritm *a = ItemAlgorithm(s)) {
            if (a->Branch != branch) {
                a->Branch = branch;
                a->RefreshDBAlias();
            }
        }
        if (wasCurrent)
            ElTrReport->setCurrentItem(s);
    }
    markTemplateModified();
    DragSource = nullptr;
}

// The template and the designer --------------------------------------------------------------------

void TfrmRpMain::ResetTemplate() {
    // The guard lives until the function returns and so spans the whole rebuild. After clear() a
    // sheet has to be added before worksheet(0) may be used.
    rp::Workbook::UpdateGuard guard(vgrReportTemplate);
    vgrReportTemplate.clear();
    vgrReportTemplate.addWorksheet();
    vgrReportTemplate.setScriptLanguage(QStringLiteral("VBScript"));
    vgrReportTemplate.worksheet(0).setTitle(QStringLiteral("Лист1"));
    vgrReportTemplate.setActiveWorksheet(0);
}

// Attaches the same workbook object again, so the grid takes up the contents that were loaded into
// it.
void TfrmRpMain::TemplateLoaded() {
    Grid->SetWorkbook(&vgrReportTemplate);
    UpdateActions();
}

void TfrmRpMain::vgrReportTemplateChanged() {
    // Changes count as edits only in setup mode with a report present. Work mode must not turn a
    // template modification into an unsaved template.
    if (!setup_ || !CurrentReport)
        return;
    CurrentReport->TemplateModified = true;
    // Sets the one action affected by the change directly instead of running the whole of
    // UpdateActions for each change of the template.
    actSave->setEnabled(true);
    Grid->UpdateEditState();
}

// Must fill in *accept on each path. The kind is checked before ItemAlgorithm is dereferenced,
// since a report or branch item has no algorithm; the algorithm then decides whether the item fits
// the cell.
void TfrmRpMain::GridvgrWorkbookGridDragOver(const QPoint &pos, const QMimeData *data, bool *accept) {
    QTreeWidgetItem *item = ElTrReport->dragSource();
    const int kind = ItemKind(item);
    if (!data || !data->hasFormat(kTreeItemMimeType) || kind < ikAlgorithm || kind > ikCommonOut || !CurrentReport) {
        *accept = false;
        return;
    }
    *accept = ItemAlgorithm(item)->CanDropOnCell(item, pos);
}

// Tests the same conditions again before asking the algorithm to write to the cell. The template
// is marked only if DropOnCell reports success, but the viewport is repainted in both cases to
// remove traces of the drag.
void TfrmRpMain::GridvgrWorkbookGridDragDrop(const QPoint &pos, const QMimeData *data) {
    QTreeWidgetItem *item = ElTrReport->dragSource();
    const int kind = ItemKind(item);
    if (data && data->hasFormat(kTreeItemMimeType) && kind >= ikAlgorithm && kind <= ikCommonOut && CurrentReport &&
        ItemAlgorithm(item)->DropOnCell(item, pos)) {
        vgrWorkbookGrid->setFocus();
        markTemplateModified();
    }
    vgrWorkbookGrid->viewport()->update();
    DragSource = nullptr;
}

// Connects the grid with the tree: if the cell text is a reference such as "[A.b]" or "[{A.b}]",
// the algorithm with that name is asked to find the item for its designation. Other texts and
// unknown names are ignored.
void TfrmRpMain::GridvgrWorkbookGridSelectionChange() {
    if (!CurrentReport)
        return;
    const QString text = vgrWorkbookGrid->selectedText();
    if (!text.startsWith('[') || !text.contains('.'))
        return;
    // For "[{A.b}]" the name starts at 2 and the dot is at 3, which gives "A" and "b}]", and the
    // last two characters are removed. For "[A.b]" the start is 1 and a single bracket is cut off.
    // The first dot separates, so further dots stay in the designation.
    const bool braced = text.size() > 1 && text[1] == '{';
    const int start = braced ? 2 : 1;
    const int point = text.indexOf('.', start);
    if (point < 0)
        return;
    const QString name = text.mid(start, point - start);
    QString designation = text.mid(point + 1);
    if (braced && designation.endsWith("}]"))
        designation.chop(2);
    else if (designation.endsWith(']'))
        designation.chop(1);
    for (TAlgoritm *a : CurrentReport->Algoritms)
        if (a->AlgName == name) {
            a->FindParamItem(designation);
            return;
        }
}

// Gives expressions that the script could not evaluate a second chance as algorithm references.
// "{A.b}" loses its braces and is split at the first dot into "A" and "b", and the output value of
// that algorithm becomes the result.
void TfrmRpMain::vgrReportTemplateScriptErrorInExpression(const QString &expression, rp::CellValue &result) {
    // The fallback is the expression text itself, which stays in place if there is no report or no
    // dot. Once the text has been split, a message that the algorithm was not found replaces it
    // until a match is found.
    result = rp::CellValue::string(expression);
    if (!CurrentReport || expression.isEmpty() || !expression.contains('.'))
        return;
    QString e = expression;
    if (e.startsWith('{')) {
        e.remove(0, 1);
        if (e.endsWith('}'))
            e.chop(1);
    }
    const int point = e.indexOf('.');
    const QString name = e.left(point);
    const QString designation = e.mid(point + 1);
    result = rp::CellValue::string(QStringLiteral("Алгоритм \"%1\" не найден").arg(name));
    for (TAlgoritm *a : CurrentReport->Algoritms)
        if (a->AlgName == name) {
            result = CellValueOf(a->GetOutValue(designation));
            return;
        }
}

void TfrmRpMain::GridvgrWorkbookGridSetInplaceEditValue(const rp::Rect &rect, const QString &text, bool askWordWrap) {
    rp::Worksheet *ws = vgrWorkbookGrid->activeSheet();
    if (!ws || !askWordWrap)
        return;
    // Wrapping follows the text in both directions: a line break turns it on, and text without one
    // turns it off for the whole rectangle.
    const bool wrap = text.contains('\r') || text.contains('\n');
    ws->modifyStyle(rect, [wrap](rp::Style &s) { s.wordWrap = wrap; });
}

void TfrmRpMain::GridvgrWorkbookGridSectionDblClick(int worksheet, int band) {
    if (!setup_ || !CurrentReport || !EditBandDialog)
        return;
    // The indexes come from a grid signal and are checked against the template before they are
    // used.
    if (worksheet < 0 || worksheet >= vgrReportTemplate.worksheetCount())
        return;
    const auto &bands = vgrReportTemplate.worksheet(worksheet).bands();
    if (band < 0 || band >= static_cast<int>(bands.size()))
        return;
    // The name is copied and the band is fetched anew after the dialog, because the dialog edits
    // the template and may invalidate references into its band list.
    const QString before = bands[static_cast<size_t>(band)].name;
    if (EditBandDialog(vgrReportTemplate, worksheet, band, this) == 1 &&
        vgrReportTemplate.worksheet(worksheet).bands()[static_cast<size_t>(band)].name != before)
        markTemplateModified();
}

void TfrmRpMain::GridTlBtnScriptClick() {
    if (!setup_ || !CurrentReport || !EditScriptDialog)
        return;
    // The dialog edits a copy of the script text. It is written to the template only after the
    // dialog is confirmed, so cancelling leaves the script unchanged.
    rp::ScriptSkeleton text = rp::scriptWindowText(vgrReportTemplate);
    if (EditScriptDialog(text.lines, text.caretLine, this))
        rp::acceptScriptWindowText(vgrReportTemplate, text.lines);
}

void TfrmRpMain::CellsFormat() {
    if (setup_ && CurrentReport)
        Grid->CellsFormat();
}

bool TfrmRpMain::designerKey(QKeyEvent *key) {
    return Grid->DesignerKey(key);
}

// The filter sees the events of the whole application, so it is limited to key presses in widgets
// of this window. Dialogs are windows of their own and keep their keys. Returning true stops the
// key from reaching the focused widget.
bool TfrmRpMain::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this && designerKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Forming and formed reports -------------------------------------------------------------------------

void TfrmRpMain::FormReport() {
    // A build can return successfully and still have been cancelled, so both are checked before
    // the result is shown.
    if (GenerateReport(true, false) && !BuildCancelled)
        ShowFormedReport();
}

bool TfrmRpMain::ShowFormedReport() {
    if (!CurrentReport || !CurrentReport->FormedReport)
        return false;
    // The preview works from vgrWorkbook. OpenSavedReport loads into the same object, so it holds
    // whichever report was shown or opened last.
    vgrWorkbook = *CurrentReport->FormedReport;
    ShowFormedPreview(true, {});
    return true;
}

void TfrmRpMain::OpenSavedReport() {
    TFileDialogRequest request;
    request.save = false;
    request.title = QStringLiteral("Открыть ранее сформированный рапорт");
    request.filter = QStringLiteral("Файлы рапортов (*.grw)|*.grw");
    request.defaultSuffix = QStringLiteral("grw");
    // Without a dialog hook the file name is empty, which is handled in the same way as a
    // cancelled dialog.
    const QString file = RunFileDialog ? RunFileDialog(this, request) : QString();
    if (file.isEmpty())
        return;
    QString error;
    if (!rp::loadGrw(file, vgrWorkbook, &error)) {
        ReportError(QStringLiteral("Ошибка при открытии рапорта '%1':\n").arg(file) + error);
        return;
    }
    // The first argument tells the preview that this report was opened from a file and not formed
    // just now; the file name goes with it.
    ShowFormedPreview(false, file);
}

void TfrmRpMain::SaveFormedReport() {
    if (!CurrentReport) {
        actSaveFormedRp->setEnabled(false);
        return;
    }
    CurrentReport->SaveFormedAs();
}

// Exports vgrWorkbook, the workbook of the preview, and not the current report's FormedReport. The
// wait cursor is kept on a stack by Qt, so each set needs its restore, and an early return between
// them would leave it on.
bool TfrmRpMain::ExportFormedToText(const QString &fileName, QString *error) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = rp::exportText(vgrWorkbook, fileName, ExpTxtDevider, error);
    QApplication::restoreOverrideCursor();
    return ok;
}

// GridReport.ini ------------------------------------------------------------------------------------

QString TfrmRpMain::GridReportIni() const {
    return QFileInfo(QString::fromStdString(ProjectFile)).absolutePath() + "/JReports/GridReport.ini";
}

void TfrmRpMain::ReadAddFormats() {
    if (ProjectFile.empty())
        return;
    platform::IniFile ini(GridReportIni().toStdString());
    if (!ini.load() || !ini.hasSection("AddFormats"))
        return;
    const int64_t count = ini.readInteger("AddFormats", "Count", 0);
    // The upper limit keeps a damaged Count value from making the loop run almost endlessly.
    for (int64_t i = 0; i < count && i < 100000; ++i) {
        const std::string n = std::to_string(i);
        TAddFormat f;
        f.Category = static_cast<int>(ini.readInteger("AddFormats", "Category" + n, 0));
        f.Format = QString::fromStdString(ini.readString("AddFormats", "Format" + n));
        // The entry is kept even if its category or format is unusable, so it is written back on
        // closing. Only entries with a category in range and a non-empty format are registered,
        // which also makes the cast to FormatCategory valid.
        AddedFormats.push_back(f);
        if (f.Category >= 0 && f.Category < rp::kFormatCategoryCount && !f.Format.isEmpty())
            rp::FormatRegistry::instance().registerFormat(static_cast<rp::FormatCategory>(f.Category), f.Format);
    }
}

void TfrmRpMain::WriteAddFormats() {
    if (ProjectFile.empty())
        return;
    const QString path = GridReportIni();
    // An empty list is expressed by the absence of the file, so no empty section is left behind.
    if (AddedFormats.empty()) {
        QFile::remove(path);
        return;
    }
    platform::IniFile ini(path.toStdString());
    // The existing file is loaded first so that its other sections survive. The old section is
    // then erased, because with fewer formats than before, say 3 instead of 5, Format3 and Format4
    // would otherwise remain.
    ini.load();
    ini.eraseSection("AddFormats");
    ini.writeInteger("AddFormats", "Count", static_cast<int64_t>(AddedFormats.size()));
    for (size_t i = 0; i < AddedFormats.size(); ++i) {
        ini.writeInteger("AddFormats", "Category" + std::to_string(i), AddedFormats[i].Category);
        ini.writeString("AddFormats", "Format" + std::to_string(i), AddedFormats[i].Format.toStdString());
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::string error;
    // A write failure is only logged, so it does not hold up the closing of the window.
    if (!ini.save(&error))
        platform::log::warning("JReports: " + path.toStdString() + " not written: " + error);
}

// Showing and closing --------------------------------------------------------------------------------

void TfrmRpMain::FormShow() {
    if (!AutomationMode) {
        ElTrReport->setColumnHidden(1, !MShowComents->isChecked());
        if (ReportsTree)
            ReportsTree->setVisible(MShowRpsTree->isChecked());
        platform::RegistryKey main(kMainKey), form(kMainFormKey);
        const QString last = main.readString("LastLoadedRpID");
        bool ok = false;
        // A missing value reads as -1 and leaves the width from createLayout; zero is refused as
        // well, since the column would become invisible.
        const int w1 = static_cast<int>(form.readInteger("RpCol1Width", -1));
        if (w1 > 0)
            ElTrReport->setColumnWidth(0, w1);
        const int w2 = static_cast<int>(form.readInteger("RpCol2Width", -1));
        if (w2 > 0)
            ElTrReport->setColumnWidth(1, w2);
        if (ReportsTree) {
            // If the stored GUID is absent, malformed or no longer found in the tree of reports,
            // the first report is opened instead.
            if (const auto guid = platform::Guid::fromString(last))
                ok = ReportsTree->FindReportByGUID(*guid);
            if (!ok)
                ReportsTree->OpenFirstReport();
        }
    }
    ReadAddFormats();
}

void TfrmRpMain::FormClose() {
    // The formats are saved in automation mode too; the layout, the last report and the closing
    // event belong to interactive work.
    WriteAddFormats();
    if (AutomationMode)
        return;
    platform::RegistryKey form(kMainFormKey);
    form.write("Placement", saveGeometry());
    form.writeBool("MShowRpsTree.Checked", MShowRpsTree->isChecked());
    form.writeBool("MShowComents.Checked", MShowComents->isChecked());
    form.writeInteger("PnlLeft.Width", PnlLeft->width());
    form.writeInteger("RpCol1Width", ElTrReport->columnWidth(0));
    form.writeInteger("RpCol2Width", ElTrReport->columnWidth(1));
    platform::RegistryKey main(kMainKey);
    // With no report loaded the value is removed, so the next start opens the first report and not
    // an outdated one.
    if (CurrentReport)
        main.writeString("LastLoadedRpID", CurrentReport->GUID.toString());
    else
        main.remove("LastLoadedRpID");
    main.sync();
    RegisterReportEvent(evStartStop, QStringLiteral("JReports - закрытие приложения"));
}

void TfrmRpMain::closeEvent(QCloseEvent *event) {
    // The template gets its chance to be saved before anything is shut down. A false result from
    // SaveTemplate refuses the close and leaves the window as it was, which is why FormClose, with
    // its closing event, comes later.
    if (!AutomationMode && CurrentReport && !CurrentReport->SaveTemplate(true)) {
        event->ignore();
        return;
    }
    FormClose();
    if (ReportsTree)
        ReportsTree->hide();
    event->accept();
}

void TfrmRpMain::ShowHelp() {
    // Needs both the help file and a way to open documents; if either is absent the request ends
    // in a log entry without a message to the user.
    if (QFile::exists(HelpFile) && OpenDocument) {
        OpenDocument(HelpFile);
        return;
    }
    platform::log::info("JReports: нет файла справки " + HelpFile.toStdString());
}

} // namespace jreports
