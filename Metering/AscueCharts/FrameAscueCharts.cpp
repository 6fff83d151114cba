/*
 * Puts a tool bar, menus and a status bar around the object tree and turns the user's actions into
 * calls on the tree and on the host's function table, FDispAPI. The constructor builds widgets and
 * actions; SetDispAPI then supplies the database, the object classes, the background worker's tree
 * and the first root. Handlers take the focused node afresh, change it or ask the host, and save
 * through the tree. UpdateActions derives the state of the actions from that node, the edit mode
 * and the worker, on a timer and after commands. Charts are requested through the shared
 * ChartStruct.
 */
#include "FrameAscueCharts.h"

#include "BckThread.h"
#include "DlgNewObject.h"
#include "LoadAnalyzerChart.h"
#include "MyDiags.h"
#include "RegIni.h"
#include "VTAscue.h"

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The position here is the class number kept in a node's ObjClass, so the order must stay: 0 to 5
// substations, 6 to 11 objects in the same voltage order, 12 the line. builtInClassImage relies on
// the same layout.
const char *const kNodeClassCaptions[13] = {
    "подстанция 220кВ",      "подстанция 110кВ",      "подстанция 35кВ", "подстанция 10кВ (РТП)", "подстанция 6кВ (РТП)",
    "подстанция 0,4кВ (ТП)", "объект 220кВ",          "объект 110кВ",    "объект 35кВ",           "объект 10кВ",
    "объект 6кВ",            "объект 0,4кВ",          "ЛЭП"};

namespace {

constexpr int kClassW = 32, kClassH = 16;

// The built-in class pictograms: a substation (a square with a transformer pair), an object (a
// house) or a line, coloured by voltage.
QPixmap builtInClassImage(int index) {
    // Both tables are read by index % 6, in the voltage order of the captions: substation 1 and
    // object 7 both get the second colour and the text 110.
    static const QColor voltage[6] = {QColor(0xC0, 0x00, 0x00), QColor(0x00, 0x60, 0xC0), QColor(0x00, 0x90, 0x00),
                                      QColor(0x80, 0x40, 0x00), QColor(0x80, 0x00, 0x80), QColor(0x40, 0x40, 0x40)};
    static const char *const kv[6] = {"220", "110", "35", "10", "6", "0,4"};
    QPixmap pm(kClassW, kClassH);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);
    // The line has no voltage of its own and must leave before the modulo below: 12 % 6 is 0 and
    // would draw it as a 220 kV object.
    if (index == 12) {
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
        p.drawLine(2, 12, 30, 12);
        p.drawLine(8, 3, 8, 12);
        p.drawLine(24, 3, 24, 12);
        p.drawLine(4, 5, 12, 5);
        p.drawLine(20, 5, 28, 5);
        return pm;
    }
    const QColor c = voltage[index % 6];
    p.setPen(QPen(c, 1));
    if (index < 6) {
        p.drawRect(1, 2, 12, 12);
        p.drawEllipse(QPointF(5.5, 8), 3, 3);
        p.drawEllipse(QPointF(8.5, 8), 3, 3);
    } else {
        const QPointF roof[3] = {{1, 7}, {7, 1}, {13, 7}};
        p.drawPolyline(roof, 3);
        p.drawRect(2, 7, 10, 7);
    }
    // The pictogram takes the left 14 pixels; the text box starts there and is 18 wide, ending at
    // the icon width of 32.
    p.drawText(QRect(14, 0, 18, kClassH), Qt::AlignCenter, QString::fromLatin1(kv[index % 6]));
    return pm;
}

// Keys of the class section: the icon's position when the key is a number of 1000 or more.
int classKeyPosition(const std::string &key) {
    // Key "1005" gives position 5. Text that is no number, or a number below 1000, gives -1, which
    // matches no icon because positions start at 0.
    bool ok = false;
    const int v = QString::fromStdString(key).trimmed().toInt(&ok);
    return ok && v >= 1000 ? v - 1000 : -1;
}

QString tr8(const std::string &cp1251) { return QString::fromStdString(platform::fromCp1251(cp1251)); }

// Lets the host fill a vector through plain function pointers: list() hands out this object as the
// context together with two static callbacks. The collector must therefore stay in place while the
// list is in use. Texts are copied on arrival, and a null becomes an empty string so that
// positions still agree with the parallel lists.
struct TextListCollector {
    std::vector<std::string> items;
    static void clear(void *c) { static_cast<TextListCollector *>(c)->items.clear(); }
    static void append(void *c, const char *t) { static_cast<TextListCollector *>(c)->items.emplace_back(t ? t : ""); }
    TAscueTextList list() { return {this, &clear, &append}; }
};
// The same adapter for integers; the context pointer again ties the list to this object's
// lifetime.
struct IntListCollector {
    std::vector<int32_t> items;
    static void clear(void *c) { static_cast<IntListCollector *>(c)->items.clear(); }
    static void append(void *c, int32_t v) { static_cast<IntListCollector *>(c)->items.push_back(v); }
    TAscueIntList list() { return {this, &clear, &append}; }
};

// Ties the cursor to a scope, so an early return or an exception restores it too. Qt stacks
// override cursors, which lets these scopes nest.
struct WaitCursor {
    explicit WaitCursor(Qt::CursorShape s = Qt::WaitCursor) { QApplication::setOverrideCursor(s); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Asks the rights module for the user's name, but only when the process has that module loaded
// already. A module not loaded, a function not found or a null answer gives an empty name. The
// host's text is cp1251 and is converted for use inside the program.
std::string HostUserName() {
    platform::Module rights;
    if (!rights.load("Zuzudaz.so", platform::Module::OnlyIfLoaded))
        return {};
    using TGetText = const char *(*)(intptr_t);
    auto get = rights.function<TGetText>("GETUSERNAME");
    if (!get)
        return {};
    return platform::guardedCall("GETUSERNAME", "Zuzudaz.so", std::string(), [&] {
        const char *t = get(0);
        return t ? platform::fromCp1251(t) : std::string();
    });
}

TFrameAscue::TFrameAscue(QWidget *owner, bool bplVariant) : QWidget(owner), FBpl(bplVariant) {
    setMinimumWidth(330);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(16, 16));
    VTAscue1 = new TVTAscue(this);
    VTAscue1->setObjectName(QStringLiteral("VTAscue1"));
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    EditImage = new QLabel(StatusBar);
    EditImage->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    StatusIndicator = new QLabel(QStringLiteral(" "), StatusBar);
    StatusText = new QLabel(StatusBar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusBar->addWidget(EditImage);
    StatusBar->addWidget(StatusIndicator);
    StatusBar->addWidget(StatusText, 1);
    StatusBar->hide();
    lay->addWidget(ToolBar);
    lay->addWidget(VTAscue1, 1);
    lay->addWidget(StatusBar);

    // Has to follow the creation of the tool bar, to which createActions adds its buttons.
    createActions();
    ::VTAscue1 = VTAscue1;

    // Without a focused node there is nothing for the menu to act on, so none is shown.
    // PrepareMenus runs before the popup so that check marks and enabled states belong to the node
    // under the menu.
    VTAscue1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VTAscue1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (!VTAscue1->FocusedNode())
            return;
        PrepareMenus();
        PopupMenu->popup(VTAscue1->viewport()->mapToGlobal(p));
    });
    // Both objects are watched because key presses reach the tree itself while mouse presses reach
    // its viewport.
    VTAscue1->installEventFilter(this);
    VTAscue1->viewport()->installEventFilter(this);
    // Only a node added to the selection (Ctrl or Shift) is held to the rule; a plain click
    // replaces the selection.
    VTAscue1->OnBeforeNodeSelect = [this](TVTAscue *, TAscueNode *n, bool &allowed) {
        if (!(m_lastModifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
            return;
        // Refuses a node that lies above or below one already selected, so a selection extended by
        // modifier keys does not hold a branch together with a part of it.
        for (TAscueNode *s : VTAscue1->SelectedNodes())
            if (s != n && (VTAscue1->IsSubChild(n, s) || VTAscue1->IsSubChild(s, n))) {
                allowed = false;
                return;
            }
    };
    VTAscue1->OnAfterNodeSelect = [this](TVTAscue *, TAscueNode *n) { afterNodeSelect(n); };
    VTAscue1->OnSearchMessage = [this](TVTAscue *, const std::string &m) { SetStatusText(QString::fromStdString(m)); };
    // The search window opens with the text, position and case flag of its last use. OnSearchClose
    // writes them back to RectSearchDlg, which ReadSettings and WriteSettings carry between
    // sessions.
    VTAscue1->OnSearchOpen = [this](TVTAscue *, QString &text, QString &, int &left, int &top, bool &cs) {
        text = RectSearchDlg.Text;
        left = RectSearchDlg.X;
        top = RectSearchDlg.Y;
        cs = RectSearchDlg.CaseSensitive;
    };
    VTAscue1->OnSearchClose = [this](TVTAscue *, const QString &text, int left, int top, bool cs) {
        RectSearchDlg = {text, left, top, cs};
    };

    // Must exist before the timer below first fires, because UpdateActions asks the worker whether
    // it is active.
    FBackThread = std::make_unique<TBackThread>();
    FUpdateTimer = new QTimer(this);
    FUpdateTimer->setInterval(250);
    connect(FUpdateTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
    FUpdateTimer->start();
    // Comes last, so a handler finds the widgets, the actions and the worker in place.
    if (OnCreate)
        OnCreate();
}

TFrameAscue::~TFrameAscue() {
    // The global pointer is cleared only while it still names this frame's tree; a frame created
    // later has put its own tree there, and that one must stay.
    if (::VTAscue1 == VTAscue1)
        ::VTAscue1 = nullptr;
    // The worker reads the tree: stopped before the tree goes.
    FBackThread.reset();
}

void TFrameAscue::createActions() {
    // Creates an action and adds it to the frame itself. A shortcut needs that to work whatever
    // menu or button the action is in. The last argument marks the add-on's actions and is true
    // unless the caller says otherwise.
    auto make = [this](const char *name, const QString &caption, const QKeySequence &key, bool bpl = true) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        // Keys such as Insert and Delete act only while the focus is in the frame or its children
        // and do not take them from the rest of the window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Category "FOR BPL": shown only in the add-on's frame.
        a->setProperty("bpl", bpl);
        addAction(a);
        return a;
    };
    const QStyle *st = style();
    ActNodeIns = make("ActNodeIns", QStringLiteral("Вставить объект"), QKeySequence(Qt::Key_Insert));
    ActNodeIns->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    ActNodeNew = make("ActNodeNew", QStringLiteral("Новая группа объектов"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    ActNodeNew->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    ActNodeDel = make("ActNodeDel", QStringLiteral("Удалить объект"), QKeySequence(Qt::Key_Delete));
    ActNodeDel->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    ActNodeCopy = make("ActNodeCopy", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
    ActNodeCut = make("ActNodeCut", QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X));
    ActNodePaste = make("ActNodePaste", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V));
    ActRebuild = make("ActRebuild", QStringLiteral("Перестроить от объекта"), QKeySequence(Qt::CTRL | Qt::Key_F5), false);
    ActRebuild->setIcon(st->standardIcon(QStyle::SP_ArrowDown));
    ActRoots = make("ActRoots", QStringLiteral("Полная структура"), QKeySequence(Qt::SHIFT | Qt::Key_F5), false);
    ActRoots->setIcon(st->standardIcon(QStyle::SP_DirHomeIcon));
    ActLkpFldDefault = make("ActLkpFldDefault", QStringLiteral("по умолчанию"), QKeySequence(Qt::ALT | Qt::Key_F12));
    ActShowLinkTU = make("ActShowLinkTU", QStringLiteral("Учетная информация по точке учета"),
                         QKeySequence(Qt::CTRL | Qt::Key_F12));
    ActShowLinkUSPD = make("ActShowLinkUSPD", QStringLiteral("Учетная информация по объекту учета/УСПД"),
                           QKeySequence(Qt::Key_F12));
    ActUnLink = make("ActUnLink", QStringLiteral("Удалить привязку к АИИС"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12));
    ActDir = make("ActDir", QStringLiteral("Включение счетчика"), QKeySequence(Qt::Key_F11));
    ActDir->setProperty("tag", 20);
    ActConnect = make("ActConnect", QStringLiteral("Опросить УСПД"), QKeySequence(Qt::SHIFT | Qt::Key_F12));
    ActSearch = make("ActSearch", QStringLiteral("Поиск по энергетической структуре"), QKeySequence(Qt::CTRL | Qt::Key_F), false);
    ActSearch->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    ActStructEdit = make("ActStructEdit", QStringLiteral("Редактирование структуры"), QKeySequence(Qt::Key_F6));
    ActStructEdit->setCheckable(true);
    ActStructEdit->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    ActPrf = make("ActPrf", QStringLiteral("Нагрузка"), {});
    ActBal = make("ActBal", QStringLiteral("Баланс"), {});
    ActTbl = make("ActTbl", QStringLiteral("Показания"), {});
    ActPrd = make("ActPrd", QStringLiteral("Период: 2 дня"), {});
    ActLookup = make("ActLookup", QStringLiteral("Синхронизировать с журналом"), {});
    ActLookup->setCheckable(true);
    ActLookup->setProperty("tag", -1);

    // Only the actions of the add-on's category are shown in its frame; ActLookup (tag -1) stays hidden.
    for (QAction *a : actions())
        if (a->property("bpl").toBool() && !FBpl)
            a->setVisible(false);
    // Hidden in both variants, yet still in use: its checked state decides whether Lookup searches
    // at all.
    ActLookup->setVisible(false);

    // The argument is topLevel: false places the new node by the focused one, true puts it at the
    // top of the tree.
    connect(ActNodeIns, &QAction::triggered, this, [this] { AddNode(false); });
    connect(ActNodeNew, &QAction::triggered, this, [this] { AddNode(true); });
    connect(ActNodeDel, &QAction::triggered, this, [this] { DeleteNodes(); });
    // Works only while the tree itself has the focus, as do cut and paste below. An open node is
    // closed for the copy and opened again afterwards, so the user's view is left as it was.
    connect(ActNodeCopy, &QAction::triggered, this, [this] {
        if (!VTAscue1->hasFocus())
            return;
        TAscueNode *n = VTAscue1->FocusedNode();
        const QModelIndex i = n ? VTAscue1->Model()->indexOf(n) : QModelIndex();
        const bool expanded = i.isValid() && VTAscue1->isExpanded(i);
        if (expanded)
            VTAscue1->collapse(i);
        VTAscue1->CopyToClipBoard();
        if (expanded)
            VTAscue1->expand(i);
    });
    connect(ActNodeCut, &QAction::triggered, this, [this] {
        if (VTAscue1->hasFocus())
            VTAscue1->CutToClipBoard();
    });
    connect(ActNodePaste, &QAction::triggered, this, [this] {
        if (!VTAscue1->hasFocus())
            return;
        VTAscue1->PasteFromClipboard();
        VTAscue1->viewport()->update();
    });
    // A tag of 0 names no root, so RebuildFrom goes by the flag: false rebuilds from the focused
    // node, true shows the full structure.
    connect(ActRebuild, &QAction::triggered, this, [this] { RebuildFrom(0, false); });
    connect(ActRoots, &QAction::triggered, this, [this] { RebuildFrom(0, true); });
    connect(ActLkpFldDefault, &QAction::triggered, this, [this] { ChooseLookupField(-1); });
    connect(ActShowLinkTU, &QAction::triggered, this, [this] { showRecord(false); });
    connect(ActShowLinkUSPD, &QAction::triggered, this, [this] { showRecord(true); });
    connect(ActUnLink, &QAction::triggered, this, [this] {
        TAscueNode *n = VTAscue1->FocusedNode();
        if (n && MsgYesNo(QStringLiteral("Удалить связь выделенного объекта с точкой учета?")))
            VTAscue1->UnlinkNode(n);
    });
    // Turns the sign of the direction, 1 to -1 and back. A direction of 0 means the node has none
    // and is left alone. The node is saved first, then the model is told to redraw it.
    connect(ActDir, &QAction::triggered, this, [this] {
        TAscueNode *n = VTAscue1->FocusedNode();
        if (!n || n->Data.ObjDir == 0)
            return;
        if (!MsgYesNo(QStringLiteral("Изменить положительное направление энергии на противоположное?")))
            return;
        n->Data.ObjDir = static_cast<int8_t>(n->Data.ObjDir > 0 ? -1 : 1);
        VTAscue1->SaveNodeData(n);
        VTAscue1->Model()->nodeChanged(n);
    });
    connect(ActConnect, &QAction::triggered, this, [this] {
        TAscueNode *n = VTAscue1->FocusedNode();
        if (!n || !FDispAPI || !FDispAPI->TestUSPD)
            return;
        // TestUSPD takes a controller's id. A controller node holds it in ObjLink; for other nodes
        // it is looked up from the metering point. If the host does not offer that lookup, ObjLink
        // is passed as it is.
        const int32_t id = VTAscue1->IsUSPD(n) || !FDispAPI->GetIdUSPDbyIdTU ? n->Data.ObjLink
                                                                              : FDispAPI->GetIdUSPDbyIdTU(n->Data.ObjLink);
        FDispAPI->TestUSPD(id);
    });
    connect(ActSearch, &QAction::triggered, this, [this] { VTAscue1->Search(); });
    // Connected to triggered, which setChecked does not emit, so the changes made by UpdateActions
    // and SetEditMode do not come back here. In the add-on's frame the mode lives in
    // FDispAPI->EditMode and the handler is called only on a real change; in the other frame the
    // check mark itself is the mode.
    connect(ActStructEdit, &QAction::triggered, this, [this](bool checked) {
        if (!FDispAPI)
            return;
        if (FBpl && (FDispAPI->EditMode != 0) != checked) {
            FDispAPI->EditMode = checked ? 1 : 0;
            if (OnModeChanged)
                OnModeChanged(VTAscue1);
        } else if (!FBpl && OnModeChanged) {
            OnModeChanged(VTAscue1);
        }
        UpdateActions();
    });
    for (QAction *a : {ActPrf, ActBal, ActTbl})
        connect(a, &QAction::triggered, this, [this, a] { OpenChart(a); });
    // Turning synchronisation on repeats the search for the last id, which Lookup stores even
    // while synchronisation is off. It runs only if the host says that the active journal is the
    // one of metering points. An exception from the host is dropped here, so that it does not pass
    // through Qt's signal code.
    connect(ActLookup, &QAction::toggled, this, [this](bool on) {
        if (!on || !FDispAPI || !FDispAPI->ActiveJournalIsTU)
            return;
        try {
            if (FDispAPI->ActiveJournalIsTU())
                Lookup(LkpLink);
        } catch (...) {
        }
    });

    // Period menu.
    MnuPeriod = new QMenu(QStringLiteral("Период: 2 дня"), this);
    // The group keeps one period checked at a time. The index of an entry is also the tag that
    // SetPeriod and PeriodBeginDate expect, so a change of order here has to be made there too.
    auto *periods = new QActionGroup(this);
    static const char *const kPeriods[6] = {"2 дня", "1 неделя", "2 недели", "1 месяц", "6 месяцев", "1 год"};
    for (int i = 0; i < 6; ++i) {
        QAction *p = MnuPeriod->addAction(QString::fromUtf8(kPeriods[i]));
        p->setCheckable(true);
        p->setData(i);
        p->setChecked(i == 0);
        periods->addAction(p);
        connect(p, &QAction::triggered, this, [this, i] { SetPeriod(i); });
    }
    ActPrd->setMenu(MnuPeriod);

    // Tool bar.
    ToolBar->addAction(ActStructEdit);
    ToolBar->addSeparator();
    ToolBar->addAction(ActNodeNew);
    ToolBar->addAction(ActNodeIns);
    ToolBar->addAction(ActNodeDel);
    ToolBar->addSeparator();
    // A click on the button rebuilds from the focused node, while its arrow opens the menu of
    // roots and of earlier rebuilds.
    BtnRebuild = new QToolButton(ToolBar);
    BtnRebuild->setDefaultAction(ActRebuild);
    MnuRebuildBtn = new QMenu(BtnRebuild);
    BtnRebuild->setMenu(MnuRebuildBtn);
    BtnRebuild->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar->addWidget(BtnRebuild);
    ToolBar->addAction(ActRoots);
    ToolBar->addAction(ActSearch);
    ToolBar->addSeparator();
    MnuLkpFld = new QMenu(QStringLiteral("Отображаемое поле"), this);
    BtnLkpFldDefault = new QToolButton(ToolBar);
    BtnLkpFldDefault->setDefaultAction(ActLkpFldDefault);
    BtnLkpFldDefault->setCheckable(true);
    auto *lkpBtnMenu = new QMenu(BtnLkpFldDefault);
    BtnLkpFldDefault->setMenu(lkpBtnMenu);
    BtnLkpFldDefault->setPopupMode(QToolButton::MenuButtonPopup);
    // Filled at the moment of opening, because the entries are the field values of the node
    // focused at that time.
    connect(lkpBtnMenu, &QMenu::aboutToShow, this, [this, lkpBtnMenu] { buildLookupMenu(lkpBtnMenu); });
    ToolBar->addWidget(BtnLkpFldDefault)->setObjectName(QStringLiteral("BtnLkpFldDefault"));
    ToolBar->addSeparator();
    ToolBar->addAction(ActPrf);
    ToolBar->addAction(ActBal);
    ToolBar->addAction(ActTbl);
    auto *prdBtn = new QToolButton(ToolBar);
    prdBtn->setDefaultAction(ActPrd);
    // ActPrd has no handler of its own, so a click anywhere on the button opens the period menu.
    prdBtn->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addWidget(prdBtn);

    // Context menu.
    PopupMenu = new QMenu(this);
    PopupMenu->addAction(ActNodeIns);
    PopupMenu->addAction(ActNodeNew);
    PopupMenu->addAction(ActNodeDel);
    PopupMenu->addSeparator();
    PopupMenu->addAction(ActNodeCopy);
    PopupMenu->addAction(ActNodeCut);
    PopupMenu->addAction(ActNodePaste);
    PopupMenu->addSeparator();
    PopupMenu->addAction(ActRebuild);
    // Twin of MnuRebuildBtn: LoadTreeRoots and addHistoryItem fill both menus with the same
    // entries.
    MnuRebuild = PopupMenu->addMenu(QStringLiteral("Перестроить от ..."));
    PopupMenu->addAction(ActRoots);
    PopupMenu->addSeparator();
    PopupMenu->addMenu(MnuLkpFld);
    MnuClasses = new QMenu(QStringLiteral("Класс объекта"), this);
    PopupMenu->addMenu(MnuClasses);
    PopupMenu->addAction(ActDir);
    PopupMenu->addAction(ActUnLink);
    PopupMenu->addSeparator();
    PopupMenu->addAction(ActShowLinkTU);
    PopupMenu->addAction(ActShowLinkUSPD);
    PopupMenu->addAction(ActConnect);
    PopupMenu->addSeparator();
    PopupMenu->addAction(ActPrf);
    PopupMenu->addAction(ActBal);
    PopupMenu->addAction(ActTbl);
    PopupMenu->addAction(ActLookup);
    connect(MnuLkpFld, &QMenu::aboutToShow, this, [this] { buildLookupMenu(MnuLkpFld); });
}

// Connects the frame to the host, or disconnects it when api is null. The tree gets the function
// table and the database before SetRootValue, which then fills it from the top. Passing the same
// pointer again does nothing, so the tree keeps its current root.
void TFrameAscue::SetDispAPI(TASCUEAddonInit *api) {
    if (api == FDispAPI)
        return;
    FDispAPI = api;
    VTAscue1->AscueInitPtr = api;
    VTAscue1->SetDatabase(api ? static_cast<fb::Attachment *>(api->IBDBDisp) : nullptr);
    loadNodeClasses();
    FBackThread->SetVTAscue(VTAscue1);
    // An empty message means that the worker is still running, and the step picks one of four
    // signs in turn: step 5 gives 5 % 4 = 1, the dash. A message with text ends the animation and
    // leaves a tooltip.
    FBackThread->OnNextStep = [this](uint32_t step, const std::string &msg) {
        static const char *const seq[4] = {"/", "–", "\\", "|"};
        if (msg.empty()) {
            StatusIndicator->setText(QString::fromUtf8(seq[step % 4]));
            StatusIndicator->setToolTip({});
        } else {
            StatusIndicator->setText(QStringLiteral(" "));
            StatusIndicator->setToolTip(QStringLiteral("процедура статистического анализа завершена"));
        }
    };
    VTAscue1->SetRootValue(0);
    // Two roots and their separator already make 3 entries, so a menu filled that way is kept
    // together with the history below it; an empty one is loaded.
    if (MnuRebuild->actions().size() < 3)
        LoadTreeRoots();
    UpdateActions();
}

bool TFrameAscue::GetEditMode() const { return ActStructEdit->isChecked(); }

// setChecked does not emit triggered, so the handler of ActStructEdit stays silent: the host's
// flag is written here directly, and OnModeChanged is not called for a change made by code.
void TFrameAscue::SetEditMode(bool v) {
    if (v == ActStructEdit->isChecked())
        return;
    ActStructEdit->setChecked(v);
    if (FDispAPI)
        FDispAPI->EditMode = v ? 1 : 0;
    UpdateActions();
}

// Finds the node linked to an id of the host's journal. The id is stored before the checks, so
// that ActLookup can search for it when it is switched on later. An id of 0 or less only clears
// the selection. True means that a search was started, not that it found something.
bool TFrameAscue::Lookup(int32_t id) {
    LkpLink = id;
    if (!ActLookup->isChecked())
        return false;
    VTAscue1->clearSelection();
    if (id <= 0)
        return false;
    SetStatusText(QStringLiteral("идет поиск..."));
    VTAscue1->Lookup(id, [this](const std::string &m) { SetStatusText(QString::fromStdString(m)); });
    return true;
}

void TFrameAscue::SetStatusText(const QString &text) {
    StatusText->setText(text);
    // In edit mode the bar stays visible even without text, since it also carries the edit
    // picture.
    const bool edit = FBpl ? (FDispAPI && FDispAPI->EditMode) : ActStructEdit->isChecked();
    StatusBar->setVisible(!text.isEmpty() || edit);
}

// Joins the class caption with the kind of link; a node without a class shows the kind alone. A
// node with neither gives a single space, which is not empty and so keeps the status bar open,
// whereas no node gives an empty text and lets it close.
QString TFrameAscue::NodeStatusText(const TAscueNode *n) const {
    if (!n)
        return {};
    QString cls;
    // The class may be -1 for none, or a number from a class list longer than the one loaded now.
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (n->Data.ObjClass >= 0 && static_cast<size_t>(n->Data.ObjClass) < ClassCaptions.size())
        cls = ClassCaptions[static_cast<size_t>(n->Data.ObjClass)];
    const bool tu = n->Data.ObjType == 1, uspd = n->Data.ObjType == 2;
    if (!cls.isEmpty())
        return cls + (tu ? QStringLiteral(" (точка учета)") : uspd ? QStringLiteral(" (УСПД)") : QString());
    if (tu)
        return QStringLiteral("точка учета");
    if (uspd)
        return QStringLiteral("УСПД");
    return QStringLiteral(" ");
}

void TFrameAscue::afterNodeSelect(TAscueNode *n) {
    SetStatusText(NodeStatusText(n));
    UpdateActions();
}

// Works out the state of the actions from scratch, so calling it too often does no harm. E is the
// edit mode, N the focused node, F whether there is one and P whether the clipboard holds
// something pending. An exception is swallowed, since this also runs from a timer every 250 ms;
// the actions not yet reached then keep their former state.
void TFrameAscue::UpdateActions() {
    try {
        const bool E = FBpl ? (FDispAPI && FDispAPI->EditMode) : ActStructEdit->isChecked();
        TAscueNode *N = VTAscue1->FocusedNode();
        const bool F = N != nullptr;
        const bool P = VTAscue1->ClipboardPending();
        const bool linked = VTAscue1->IsNodeLinked(N);
        const bool busy = FBackThread->Active();
        // The host can change its edit flag by itself, and the check mark follows it here.
        if (FBpl && ActStructEdit->isChecked() != E)
            ActStructEdit->setChecked(E);
        for (QAction *a : {ActNodeNew, ActNodeIns, ActNodeDel, ActNodeCopy, ActNodeCut, ActNodePaste})
            a->setVisible(E);
        // A new group goes to the top level, so it is offered only while the tree shows the full
        // structure, whose root value is 0.
        ActNodeNew->setEnabled(E && F && VTAscue1->RootValue() == 0);
        ActNodeIns->setEnabled(E && F);
        ActNodeDel->setEnabled(E && F);
        ActNodeCopy->setEnabled(E && F);
        ActNodeCut->setEnabled(E && F);
        ActNodePaste->setEnabled(E && F == P);
        // While the worker is active the tree must not be rebuilt, as the worker reads it.
        ActRebuild->setEnabled(F && !busy);
        ActRoots->setEnabled(!busy);
        BtnLkpFldDefault->setVisible(E);
        ActLkpFldDefault->setEnabled(E && linked);
        // A negative ObjFld stands for the default field; buildLookupMenu uses the same rule for
        // its check marks.
        BtnLkpFldDefault->setChecked(N && N->Data.ObjFld < 0);
        ActShowLinkTU->setEnabled(VTAscue1->IsTU(N));
        ActShowLinkUSPD->setEnabled(linked);
        ActConnect->setEnabled(VTAscue1->IsUSPD(N) || linked);
        ActUnLink->setVisible(linked);
        ActUnLink->setEnabled(E && linked);
        ActDir->setVisible(linked && N && N->Data.ObjDir != 0);
        ActDir->setEnabled(E && linked);
        if (!ActDir->isEnabled())
            ActDir->setIcon({});
        else
            ActDir->setIcon(style()->standardIcon(N->Data.ObjDir > 0 ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
        ActPrf->setEnabled(VTAscue1->IsTU(N));
        ActTbl->setEnabled(VTAscue1->IsTU(N));
        // A balance needs nodes below the metering point. For a node not yet Initialized an empty
        // child list proves nothing, so it passes this part and the model's hasChildren decides.
        ActBal->setEnabled(VTAscue1->IsTU(N) && N && (!N->Initialized || !N->Children.empty()) &&
                           VTAscue1->Model()->hasChildren(VTAscue1->Model()->indexOf(N)));
        EditImage->setVisible(E);
        // Outside edit mode the picture's width goes down to 0 as well, so that the text moves to
        // the left edge.
        EditImage->setFixedWidth(E ? EditImage->pixmap().width() + 2 : 0);
        if (E)
            StatusBar->show();
        else if (StatusText->text().isEmpty())
            StatusBar->hide();
    } catch (...) {
    }
}

std::string TFrameAscue::userName() const { return HostUserName(); }

// Creates a node of the kind chosen in a dialog. For linked kinds the host makes its record first
// and the node is added only when an id comes back, so a refused record leaves the tree unchanged.
void TFrameAscue::AddNode(bool topLevel) {
    if (!FDispAPI)
        return;
    const std::string name = userName();
    const std::string name1251 = platform::toCp1251(name);
    // The first argument selects the right asked for: 1 for a controller, 0 for a metering point.
    // A function that the host does not offer counts as no right.
    const bool canUSPD = FDispAPI->UserCanAddUSPDorTU && FDispAPI->UserCanAddUSPDorTU(1, name1251.c_str());
    const bool canTU = FDispAPI->UserCanAddUSPDorTU && FDispAPI->UserCanAddUSPDorTU(0, name1251.c_str());
    TAscueNode *focused = VTAscue1->FocusedNode();
    const TNewObjectsKinds kind = AddNewObj(VTAscue1, canUSPD, canTU);
    TAscueNode *added = nullptr;
    switch (kind) {
    case nokNothing:
        return;
    case nokUnlinked:
        added = VTAscue1->InsNode(topLevel ? nullptr : focused, true, topLevel, "<без названия>");
        break;
    case nokUSPD: {
        if (!FDispAPI->AddUSPD)
            return;
        // A controller is not nested in the focused controller but placed beside it, under the
        // same parent. If the focused one stands at the top, its parent is the model's invisible
        // root, and the focused node itself is taken instead.
        TAscueNode *parent = topLevel ? nullptr
                             : (VTAscue1->IsUSPD(focused) && focused && focused->Parent &&
                                focused->Parent != VTAscue1->Model()->root())
                                 ? focused->Parent
                                 : focused;
        const int32_t id = FDispAPI->AddUSPD(-1);
        // A negative id means that no record was made; the same test follows the AddTU calls
        // below.
        if (id < 0)
            return;
        added = VTAscue1->AddNewLinkedNode(parent, id, 2);
        // A controller has no energy direction, so ObjDir is 0, which also hides ActDir for it.
        // The fields are set after the node was added and need a save of their own.
        if (added) {
            added->Data.ObjType = 2;
            added->Data.ObjDir = 0;
            VTAscue1->SaveNodeData(added);
        }
        if (parent)
            VTAscue1->expand(VTAscue1->Model()->indexOf(parent));
        break;
    }
    case nokTU: {
        if (!FDispAPI->AddTU || !focused)
            return;
        TAscueNode *parent = nullptr;
        int32_t id = -1;
        // AddTU takes a controller and a metering point, with -1 for the one not given. On a
        // controller the call is (its ObjLink, -1), and the new point goes under it. On a point it
        // is (-1, its ObjLink), and the new point goes beside it.
        if (VTAscue1->IsUSPD(focused)) {
            id = FDispAPI->AddTU(focused->Data.ObjLink, -1);
            parent = topLevel ? nullptr : focused;
        } else if (VTAscue1->IsTU(focused)) {
            id = FDispAPI->AddTU(-1, focused->Data.ObjLink);
            parent = topLevel ? nullptr
                     : (focused->Parent && focused->Parent != VTAscue1->Model()->root()) ? focused->Parent
                                                                                          : focused;
        } else {
            return;
        }
        if (id < 0)
            return;
        added = VTAscue1->AddNewLinkedNode(parent, id, 1);
        if (parent)
            VTAscue1->expand(VTAscue1->Model()->indexOf(parent));
        break;
    }
    case nokTUclone: {
        if (!FDispAPI->AddTU || !VTAscue1->IsTU(focused))
            return;
        // A clone passes both the controller of the focused point and the point itself, and is
        // placed under that point, not beside it.
        const int32_t uspd = FDispAPI->GetIdUSPDbyIdTU ? FDispAPI->GetIdUSPDbyIdTU(focused->Data.ObjLink) : -1;
        const int32_t id = FDispAPI->AddTU(uspd, focused->Data.ObjLink);
        if (id < 0)
            return;
        TAscueNode *parent = topLevel ? nullptr : focused;
        added = VTAscue1->AddNewLinkedNode(parent, id, 1);
        if (added) {
            // The clone starts reversed when the point above it is reverted, otherwise forward.
            added->Data.ObjDir = static_cast<int8_t>(parent && VTAscue1->IsTUReverted(parent) ? -1 : 1);
            VTAscue1->SaveNodeData(added);
        }
        if (parent)
            VTAscue1->expand(VTAscue1->Model()->indexOf(parent));
        break;
    }
    }
    // The old selection is dropped first, so that the next command applies to the new node alone.
    if (added) {
        VTAscue1->clearSelection();
        VTAscue1->FocuseNode(added);
    }
    UpdateActions();
}

void TFrameAscue::DeleteNodes() {
    std::vector<TAscueNode *> sel = VTAscue1->SelectedNodes();
    if (sel.empty())
        return;
    if (sel.size() == 1) {
        if (!MsgDbYesNo(QStringLiteral("Удалить выделенный объект?"), dbiUnknown))
            return;
        if (TAscueNode *n = VTAscue1->FocusedNode())
            VTAscue1->DelNode(n);
        return;
    }
    if (!MsgDbYesNo(QStringLiteral("Удалить выделенные объекты?"), dbiUnknown))
        return;
    // Goes from the last selected node to the first and asks the tree each time whether the node
    // is still there: deleting a node removes its children too, and a pointer to one of them must
    // not be used afterwards.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
        if (VTAscue1->ContainsNode(*it))
            VTAscue1->DelNode(*it);
}

// Has three cases in order of priority: a positive tag becomes the root, wholeStructure returns to
// root 0, and otherwise the tree is rebuilt from the focused node. The resulting root is then read
// back from the tree and recorded in the history menus.
void TFrameAscue::RebuildFrom(int32_t historyTag, bool wholeStructure) {
    if (historyTag > 0)
        VTAscue1->SetRootValue(historyTag);
    else if (wholeStructure)
        VTAscue1->SetRootValue(0);
    else
        VTAscue1->Rebuild(VTAscue1->FocusedNode());
    // The full structure is turned into -1 and so fails the root > 0 test below: it gets no
    // history entry, as ActRoots already leads to it.
    const int32_t root = VTAscue1->RootValue() == 0 ? -1 : VTAscue1->RootValue();
    // The first node at the top gives the history entry its caption. An empty tree gives an empty
    // one.
    TAscueNode *top = VTAscue1->Model()->root()->Children.empty() ? nullptr
                                                                    : VTAscue1->Model()->root()->Children.front().get();
    const QString caption = top ? QString::fromStdString(VTAscue1->NodeText(top, ntFull)) : QString();
    if (OnTreeRebuilt)
        OnTreeRebuilt(VTAscue1);
    BtnRebuild->setEnabled(true);
    if (root > 0)
        addHistoryItem(root, caption);
    UpdateActions();
}

// Adds the root to each menu that does not have it yet. The roots put in by LoadTreeRoots carry
// their id in the same data field, so going back to one of them adds no second entry.
void TFrameAscue::addHistoryItem(int32_t root, const QString &caption) {
    for (QMenu *m : {MnuRebuildBtn, MnuRebuild}) {
        bool found = false;
        for (QAction *a : m->actions())
            if (!a->isSeparator() && a->data().toInt() == root)
                found = true;
        if (found)
            continue;
        QAction *a = m->addAction(caption);
        a->setData(root);
        connect(a, &QAction::triggered, this, [this, root] { RebuildFrom(root, false); });
    }
    MnuRebuild->setEnabled(true);
}

// Fills both menus anew, which also drops their history. The separator at the end divides the
// roots from the entries that addHistoryItem appends later.
void TFrameAscue::LoadTreeRoots() {
    QStringList roots;
    VTAscue1->GetRoots(roots);
    for (QMenu *m : {MnuRebuildBtn, MnuRebuild}) {
        m->clear();
        for (const QString &line : roots) {
            // A line has the form id=caption and is cut at the first sign, so a caption may
            // contain more of them: "15=A=B" gives id 15 and "A=B".
            const int eq = line.indexOf(QLatin1Char('='));
            const int32_t id = line.left(eq).toInt();
            QAction *a = m->addAction(line.mid(eq + 1));
            a->setData(id);
            connect(a, &QAction::triggered, this, [this, id] { RebuildFrom(id, false); });
        }
        m->addSeparator();
    }
    MnuRebuild->setEnabled(!roots.isEmpty());
}

// Builds the class menu, the captions and the node pictures in step: one number is the menu tag,
// the index in ClassCaptions and the index in the images. The 13 built-in classes come first, and
// those from the files continue the numbering. It can be called again, because the old menu
// entries, the pointers to them and their group are dropped at the start.
void TFrameAscue::loadNodeClasses() {
    MnuClasses->clear();
    ClassActions.clear();
    ClassCaptions.clear();
    delete FClassGroup;
    FClassGroup = new QActionGroup(this);
    std::vector<QPixmap> images;
    for (int i = 0; i < 13; ++i) {
        images.push_back(builtInClassImage(i));
        ClassCaptions.push_back(QString::fromUtf8(kNodeClassCaptions[i]));
    }
    auto addItem = [this](int tag, const QString &caption, const QPixmap &image) {
        QAction *a = MnuClasses->addAction(caption);
        a->setCheckable(true);
        a->setData(tag);
        if (!image.isNull())
            a->setIcon(QIcon(image));
        FClassGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { ChooseClass(tag); });
        // The entry for no class has tag -1 and stays out of ClassActions.
        if (tag >= 0)
            ClassActions.push_back(a);
        return a;
    };
    for (int i = 0; i < 13; ++i)
        addItem(i, ClassCaptions[static_cast<size_t>(i)], images[static_cast<size_t>(i)]);
    try {
        // The file names are appended directly, so the folder must end with a path separator.
        const std::string folder = ClassFolder.empty() ? platform::programFolder() : ClassFolder;
        const QString ini = QString::fromStdString(folder + "NodeClasses.ini");
        const QString img = QString::fromStdString(folder + "NodeClasses.img");
        std::vector<std::pair<std::string, std::string>> lines;
        // A file that is not there is no error, since the built-in classes are enough. One that
        // exists but cannot be read ends in the handler below.
        if (QFileInfo::exists(ini)) {
            platform::IniFile f(ini.toStdString());
            if (!f.load())
                throw std::runtime_error("NodeClasses.ini: не прочитан");
            for (const std::string &key : f.keys("Классы"))
                lines.emplace_back(key, f.readString("Классы", key, "без названия"));
        }
        // Captions from the ini file take effect only together with this picture strip, as the
        // loop below runs over its icons.
        if (QFileInfo::exists(img)) {
            QImage strip(img);
            if (strip.isNull() || strip.height() < kClassH || strip.width() < kClassW)
                throw std::runtime_error("NodeClasses.img: не прочитан");
            const QImage masked = strip.convertToFormat(QImage::Format_ARGB32);
            // Only whole icons count: a strip 100 pixels wide gives 3, and the last 4 pixels are
            // ignored.
            const int count = masked.width() / kClassW;
            MnuClasses->menuAction()->setVisible(true);
            for (int pos = 0; pos < count; ++pos) {
                QImage icon = masked.copy(pos * kClassW, 0, kClassW, kClassH);
                // Pure white serves as the background and becomes transparent. The mask leaves the
                // alpha byte out of the comparison, and the conversion to ARGB32 above is what
                // lets a pixel value of 0 mean transparent.
                for (int y = 0; y < icon.height(); ++y)
                    for (int x = 0; x < icon.width(); ++x)
                        if ((icon.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                            icon.setPixel(x, y, 0);
                const QPixmap pm = QPixmap::fromImage(icon);
                images.push_back(pm);
                // Key 1002 belongs to the icon at position 2 and so becomes class 15. If several
                // keys lead to the same position, the last one read gives the caption.
                const int index = 13 + pos;
                QString caption;
                bool has = false;
                for (const auto &[key, value] : lines)
                    if (classKeyPosition(key) == pos) {
                        caption = QString::fromStdString(value);
                        has = true;
                    }
                // An icon without a caption still takes its number, so later classes do not shift.
                // It gets an empty caption and no menu entry, but nodes that already have this
                // class can still show the picture.
                while (ClassCaptions.size() <= static_cast<size_t>(index))
                    ClassCaptions.emplace_back();
                ClassCaptions[static_cast<size_t>(index)] = caption;
                if (has)
                    addItem(index, caption, pm);
            }
        }
        MnuClasses->addSeparator();
        addItem(-1, QStringLiteral("вне классов"), {});
        // Handed over only when everything was read, so the tree does not get a partly filled
        // list.
        VTAscue1->StateImages = images;
        FBuiltInImages = 13;
    } catch (const std::exception &e) {
        // A damaged file costs the class menu and the pictures but not the frame. The captions are
        // cut back to the 13 built-in ones, so NodeStatusText can still name those classes.
        platform::log::warning(std::string("Классы объектов не загружены: ") + e.what());
        MnuClasses->menuAction()->setVisible(false);
        for (QAction *a : MnuClasses->actions())
            a->setIcon({});
        VTAscue1->StateImages.clear();
        ClassCaptions.resize(13);
    }
}

// Gives the focused node a class, or takes it out of the classes with tag -1. The edit mode is
// tested here because the class entries are not disabled outside it. Choosing the present class
// only beeps and saves nothing.
void TFrameAscue::ChooseClass(int tag) {
    TAscueNode *n = VTAscue1->FocusedNode();
    const bool E = FBpl ? (FDispAPI && FDispAPI->EditMode) : ActStructEdit->isChecked();
    if (!n || !E)
        return;
    if (n->Data.ObjClass == tag) {
        QApplication::beep();
        return;
    }
    n->Data.ObjClass = tag;
    VTAscue1->SaveNodeData(n);
    VTAscue1->Model()->nodeChanged(n);
    SetStatusText(NodeStatusText(n));
}

// Brings the menus in line with the focused node just before they open. A node without a class
// matches the entry with tag -1.
void TFrameAscue::PrepareMenus() {
    TAscueNode *n = VTAscue1->FocusedNode();
    for (QAction *a : MnuClasses->actions())
        if (!a->isSeparator())
            a->setChecked(n && a->data().toInt() == n->Data.ObjClass);
    UpdateActions();
    buildLookupMenu(MnuLkpFld);
}

// Offers the fields of the node's record as its display text. The default entry comes first; for a
// node without a link, or a host that cannot list fields, it remains the only one.
void TFrameAscue::buildLookupMenu(QMenu *menu) {
    TAscueNode *n = VTAscue1->FocusedNode();
    const bool E = FBpl ? (FDispAPI && FDispAPI->EditMode) : ActStructEdit->isChecked();
    menu->clear();
    QAction *def = menu->addAction(QStringLiteral("по умолчанию"));
    def->setCheckable(true);
    def->setEnabled(E);
    connect(def, &QAction::triggered, this, [this] { ChooseLookupField(-1); });
    menu->addSeparator();
    // An earlier call may have left the menu disabled after a failed read, so it is enabled again
    // first.
    menu->setEnabled(true);
    if (!n || !VTAscue1->IsNodeLinked(n) || !FDispAPI || !FDispAPI->GetRecordFields)
        return;
    WaitCursor wait;
    TextListCollector names, values;
    IntListCollector ids;
    // These structures point back into the collectors, which therefore have to live until the host
    // call has returned.
    TAscueTextList ln = names.list(), lv = values.list();
    TAscueIntList li = ids.list();
    if (FDispAPI->GetRecordFields(n->Data.ObjLink, &ln, &lv, &li) < 0) {
        menu->setEnabled(false);
        ActLkpFldDefault->setEnabled(false);
        return;
    }
    const bool isDefault = n->Data.ObjFld < 0;
    def->setChecked(isDefault);
    menu->addSeparator();
    // The lists belong together by position. The shortest one sets the limit: 5 names, 4 values
    // and 5 ids give 4 entries, and no list is read past its end.
    const size_t count = std::min({names.items.size(), values.items.size(), ids.items.size()});
    for (size_t i = 0; i < count; ++i) {
        const std::string &value = values.items[i];
        // An entry shows the value itself, with the field's name in the tooltip, so an empty value
        // or one of several lines cannot serve as a caption.
        if (value.empty() || value.find('\n') != std::string::npos)
            continue;
        QAction *a = menu->addAction(tr8(value));
        const int32_t id = ids.items[i];
        a->setData(id);
        a->setToolTip(QStringLiteral("поле \"") + tr8(names.items[i]) + QLatin1Char('"'));
        a->setStatusTip(a->toolTip());
        a->setCheckable(true);
        a->setChecked(!isDefault && n->Data.ObjFld == id);
        a->setEnabled(E);
        connect(a, &QAction::triggered, this, [this, id] { ChooseLookupField(id); });
    }
}

void TFrameAscue::ChooseLookupField(int fieldId) {
    TAscueNode *n = VTAscue1->FocusedNode();
    if (!n)
        return;
    // A negative id selects the default field, and the question differs accordingly. Nothing is
    // stored before the user agrees.
    const QString q = fieldId < 0 ? QStringLiteral("Использовать для отображения данного объекта поле по умолчанию?")
                                  : QStringLiteral("Использовать для отображения данного объекта новое поле?");
    if (!MsgYesNo(q))
        return;
    VTAscue1->SetLookupFld(n, fieldId);
    UpdateActions();
}

// Opens the host's record of the focused node. With ofController a metering point's id is first
// exchanged for that of its controller; a controller's own link is used directly.
void TFrameAscue::showRecord(bool ofController) {
    TAscueNode *n = VTAscue1->FocusedNode();
    if (!n || !FDispAPI || !FDispAPI->ShowDocRecord)
        return;
    int32_t id = n->Data.ObjLink;
    if (ofController && VTAscue1->IsTU(n) && FDispAPI->GetIdUSPDbyIdTU)
        id = FDispAPI->GetIdUSPDbyIdTU(id);
    // After a positive answer the name is fetched again and the node redrawn, since the record may
    // have changed.
    if (FDispAPI->ShowDocRecord(id) > 0) {
        VTAscue1->NodeSetObjName(n);
        VTAscue1->Model()->nodeChanged(n);
    }
}

// Makes a period current, whether it was clicked or set by code: the group unchecks the former
// entry, and the button and the menu title take the new text. Tags outside 0 to 5 are ignored,
// which keeps the list index valid.
void TFrameAscue::SetPeriod(int tag) {
    if (tag < 0 || tag > 5)
        return;
    FPeriodTag = tag;
    const QList<QAction *> items = MnuPeriod->actions();
    items[tag]->setChecked(true);
    const QString caption = QStringLiteral("Период: ") + items[tag]->text();
    ActPrd->setText(caption);
    MnuPeriod->setTitle(caption);
}

// Dates are day numbers counted from 30.12.1899, and a time of day in today is cut off. Both ends
// belong to the period, so a week goes back 6 days: 45000 gives 44994. A month goes by the
// calendar: 45000 is 15.03.2023 and gives 44972, 15.02.2023. Where the earlier month is shorter,
// QDate takes its last day.
double TFrameAscue::PeriodBeginDate(int tag, double today) {
    const QDate base = QDate(1899, 12, 30).addDays(static_cast<qint64>(today));
    QDate d;
    switch (tag) {
    case 0: d = base.addDays(-1); break;
    case 1: d = base.addDays(-6); break;
    case 2: d = base.addDays(-13); break;
    case 3: d = base.addMonths(-1); break;
    case 4: d = base.addMonths(-6); break;
    default: d = base.addMonths(-12); break;
    }
    return static_cast<double>(QDate(1899, 12, 30).daysTo(d));
}

// Describes the wanted chart in a TChartStruct and opens it for the focused metering point. The
// action pressed decides between load, balance and readings; the period comes from SetPeriod.
void TFrameAscue::OpenChart(QAction *which) {
    TAscueNode *n = VTAscue1->FocusedNode();
    if (!VTAscue1->IsTU(n))
        return;
    const double today = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    TChartStruct cs;
    cs.DataKind = which == ActTbl ? dkTablo : dkProfil;
    cs.Grouping = which == ActBal ? grGroup : grOne;
    cs.BeginDate = PeriodBeginDate(FPeriodTag, today);
    cs.EndDate = today;
    // Readings leave the step undefined and list their periods below. Load and balance use
    // half-hour values up to one month, tags 0 to 3, and monthly values for six months and a year.
    if (which == ActTbl)
        cs.DataPrd = apUndefined;
    else
        cs.DataPrd = FPeriodTag <= 3 ? ap30MIN : ap1MONTH;
    cs.Energy = ekActive;
    if (which == ActTbl) {
        cs.Tablo = {ekActiveDirect, ekActiveBack, ekReactiveDirect, ekReactiveBack};
        cs.TabloPrd = {tpDay, tpMon, tpNoPrd};
    }
    cs.Tarif = stSumTarif;
    cs.Profil = which == ActBal ? pkSums : pkProfil;
    cs.GrowSum = false;
    cs.BiDir = FPeretoks;
    // NewChart takes no arguments, so the request is put into the shared structure before the
    // call.
    ChartStruct = cs;
    TFrmViewData *w = NewChart();
    // A window without data is closed at once, and the handler below then gets null. deleteLater
    // leaves the destruction to the event loop, after pending events of the window.
    if (w && w->NoData()) {
        w->close();
        w->deleteLater();
        w = nullptr;
    }
    if (OnChartOpened)
        OnChartOpened(w);
}

bool TFrameAscue::eventFilter(QObject *o, QEvent *e) {
    // Noted before the tree handles the event, so that OnBeforeNodeSelect sees the modifiers of
    // the very press that causes the selection.
    if ((o == VTAscue1 || o == VTAscue1->viewport()) &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress))
        m_lastModifiers = static_cast<QInputEvent *>(e)->modifiers();
    if (o == VTAscue1 && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        const bool handled = (ctrl && (k->key() == Qt::Key_Right || k->key() == Qt::Key_Left)) ||
                             (k->modifiers() == Qt::NoModifier && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter));
        // These keys are taken over only while the worker is suspended; otherwise they go on to
        // the tree as usual.
        if (handled && FBackThread->Suspended()) {
            TAscueNode *n = VTAscue1->FocusedNode();
            if (!n)
                return true;
            // The worker's timer is stopped so that it does not fire while branches open and
            // close, and is started again only if it was running before. The inner block ends
            // first, so the normal cursor is back by then.
            const bool timer = FBackThread->Timer()->isActive();
            FBackThread->Timer()->stop();
            {
                WaitCursor wait;
                const QModelIndex i = VTAscue1->Model()->indexOf(n);
                if (k->key() == Qt::Key_Right && ctrl)
                    VTAscue1->expandRecursively(i);
                else if (k->key() == Qt::Key_Left && ctrl) {
                    // Closes the children before the node itself, so that opening the node again
                    // shows a single level. It is a std::function because the lambda has to call
                    // itself by name.
                    std::function<void(const QModelIndex &)> collapseAll = [&](const QModelIndex &x) {
                        for (int r = 0; r < VTAscue1->Model()->rowCount(x); ++r)
                            collapseAll(VTAscue1->Model()->index(r, 0, x));
                        VTAscue1->collapse(x);
                    };
                    collapseAll(i);
                } else
                    VTAscue1->setExpanded(i, !VTAscue1->isExpanded(i));
            }
            if (timer)
                FBackThread->Timer()->start();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Loads the digit settings of the three kinds of display, the state of the search window and the
// user's options. Each value has a default, so a first start without stored settings works too.
void TFrameAscue::ReadSettings(const QString &key) {
    TRegIniFile reg(key);
    // Numbers are stored as text; a missing value or one that is no number gives the default.
    auto num = [&](const char *sec, const char *name, int def) {
        bool ok = false;
        const int v = reg.ReadString(QString::fromUtf8(sec), QString::fromUtf8(name), QString::number(def)).toInt(&ok);
        return ok ? v : def;
    };
    GvPrdSignificantDigits = static_cast<uint8_t>(num("Formats", "PrdSignificantDigits", 3));
    GvPrdPrecisionDigitsMax = static_cast<uint8_t>(num("Formats", "PrdPrecisionDigitsMax", 9));
    GvPrdPrecisionDigitsMin = static_cast<uint8_t>(num("Formats", "PrdPrecisionDigitsMin", 0));
    GvNoPrdSignificantDigits = static_cast<uint8_t>(num("Formats", "NoPrdSignificantDigits", 6));
    GvNoPrdPrecisionDigitsMax = static_cast<uint8_t>(num("Formats", "NoPrdPrecisionDigitsMax", 3));
    GvNoPrdPrecisionDigitsMin = static_cast<uint8_t>(num("Formats", "NoPrdPrecisionDigitsMin", 3));
    GvTblSignificantDigits = static_cast<uint8_t>(num("Formats", "TblSignificantDigits", 0));
    GvTblPrecisionDigitsMax = static_cast<uint8_t>(num("Formats", "TblPrecisionDigitsMax", 2));
    GvTblPrecisionDigitsMin = static_cast<uint8_t>(num("Formats", "TblPrecisionDigitsMin", 2));
    // OpenChart passes this flag on as BiDir.
    FPeretoks = num("DlgNewChart", "ActPrfDir", 0) == 1;
    RectSearchDlg.Text = reg.ReadString(QStringLiteral("DlgSearch"), QStringLiteral("SearchString"));
    RectSearchDlg.X = num("DlgSearch", "PosX", -1);
    RectSearchDlg.Y = num("DlgSearch", "PosY", -1);
    RectSearchDlg.CaseSensitive = num("DlgSearch", "CaseSensitive", 0) == 1;
    // Here any number except 0 means yes, while the two flags above need exactly 1.
    StructEditConfirmation = num("User Settings", "StructEditConfirmation", 1) != 0;
}

// Stores only the search window's state; the formats and options that ReadSettings loads are not
// written here. The case flag is written as 1 or 0 to suit the comparison with 1 on reading.
void TFrameAscue::WriteSettings(const QString &key) const {
    TRegIniFile reg(key);
    reg.WriteString(QStringLiteral("DlgSearch"), QStringLiteral("SearchString"), RectSearchDlg.Text);
    reg.WriteString(QStringLiteral("DlgSearch"), QStringLiteral("PosX"), QString::number(RectSearchDlg.X));
    reg.WriteString(QStringLiteral("DlgSearch"), QStringLiteral("PosY"), QString::number(RectSearchDlg.Y));
    reg.WriteString(QStringLiteral("DlgSearch"), QStringLiteral("CaseSensitive"),
                    RectSearchDlg.CaseSensitive ? QStringLiteral("1") : QStringLiteral("0"));
    reg.Sync();
}
