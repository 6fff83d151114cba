/*
 * Builds the journals frame, with journal and filter trees on the left and the record list with
 * its toolbar and status line on the right, and keeps it in step with the current journal. A
 * change of the current row in the journal tree runs OpenJournal, which stores and closes the old
 * journal before it loads filters, print forms, columns and records of the new one. The record
 * list is a replaceable part that talks to the frame through callbacks, and the surrounding
 * program is reached through host_. UpdateFrameActions derives the state of most actions from the
 * current selection, rights and mode, so it has to run after such changes.
 */
#include "JournalsFrame.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspParams.h"
#include "Import.h"
#include "LookSettings.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "PrintData.h"
#include "RecordExport.h"
#include "Schema.h"
#include "SettingsFiles.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

// The order matters. host_ needs an object before UpdateFrameActions asks it for the setup mode;
// the record list and the actions must exist before buildWidgets puts them into bars and menus;
// attachRecordList needs the panel, status bar, search box and menu made there. The built-in host
// stands in until setHost supplies another.
TfrmJournals::TfrmJournals(QWidget *parent) : QWidget(parent), noHost_(std::make_unique<JournalsHost>()) {
    host_ = noHost_.get();
    RecordList = std::make_unique<JournalRecordList>(this);
    buildActions();
    buildWidgets();
    attachRecordList();
    connectSignals();
    connectImportAndPrint();
    connectRecordActions();
    SetJournalTitle(QStringLiteral("Журнал не выбран"));
    UpdateRecordCount();
    UpdateFrameActions();
}

TfrmJournals::~TfrmJournals() {
    // The owner runs ResetFrame while the database is still there; nothing more is written here.
}

// Status tips travel from the widget under the mouse up through its parents. While the frame's own
// status bar is visible they end here and appear in panel 0; otherwise the base class lets them go
// on to the window.
bool TfrmJournals::event(QEvent *e) {
    if (e->type() == QEvent::StatusTip && StatusBar && StatusBar->isVisible()) {
        StatusPanels[0]->setText(static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QWidget::event(e);
}

// Null goes back to the built-in host, so host_ can be used without a test. The actions are
// refreshed because the setup mode and the offered functions come from the host.
void TfrmJournals::setHost(JournalsHost *host) {
    host_ = host ? host : noHost_.get();
    UpdateFrameActions();
}

bool TfrmJournals::SetupMode() const { return host_->SetupMode(); }

// Replaces the record list while the frame is in use. A null list is ignored. The old list lives
// until the end of the method, because its actions and panel are still needed for the exchange.
void TfrmJournals::setRecordList(std::unique_ptr<JournalRecordList> list) {
    if (!list)
        return;
    // Remembered first, since attachRecordList overwrites these three members with those of the
    // new list.
    QAction *oldView = actChangeViewAction, *oldForm = actFormView;
    QWidget *oldPanel = PnlRecords;
    std::unique_ptr<JournalRecordList> old = std::move(RecordList);
    RecordList = std::move(list);
    attachRecordList();
    // The new list's actions take the places of the old ones in the bars and menus.
    for (QWidget *w : {static_cast<QWidget *>(TlBarJRecs), static_cast<QWidget *>(PpMenuJrnls)}) {
        for (auto [from, to] : {std::pair{oldView, actChangeViewAction}, std::pair{oldForm, actFormView}})
            if (w->actions().contains(from)) {
                // Inserting the new action before the old one and then removing the old keeps its
                // place in the bar or menu.
                w->insertAction(from, to);
                w->removeAction(from);
            }
    }
    removeAction(oldView);
    removeAction(oldForm);
    if (oldPanel)
        oldPanel->hide();
    // Last step: the calendar built on the old list has been replaced in attachRecordList by now,
    // and no bar or menu touched above holds the old actions any more.
    old.reset();
}

// Puts the record list into the frame: its panel into the layout, its actions and widgets into the
// frame's members, and the frame's callbacks into the list. It runs once from the constructor and
// again for each replacement.
void TfrmJournals::attachRecordList() {
    JournalRecordList &list = *RecordList;
    auto *layout = static_cast<QVBoxLayout *>(Panel3->layout());
    // Inserting at the status bar's index places the panel just above it. At first the title is 0,
    // the toolbar 1 and the status bar 2, so the panel gets 2 and the status bar moves to 3. The
    // stretch of 1 gives the panel the spare height.
    const int at = layout->indexOf(StatusBar);
    list.RecordPanel->setParent(Panel3);
    layout->insertWidget(at, list.RecordPanel, 1);
    list.RecordPanel->show();
    PnlRecords = list.RecordPanel;
    WidgetFrame = list.WidgetFrame;
    MPUndoSort = list.MPUndoSort;
    actChangeViewAction = list.actChangeViewAction;
    actFormView = list.actFormView;
    actChangeViewAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actFormView->setToolTip(QStringLiteral("Форма представления"));
    actFormView->setStatusTip(actFormView->toolTip());
    actChangeViewAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    addAction(actChangeViewAction);
    addAction(actFormView);

    // The record keys (Insert, Delete, Enter, copy, paste, select all) act on the record list only:
    // Delete in the filter tree deletes no records.
    for (QAction *a : {actAddJRec, actDelJRec, actEditJRec, actCopy, actPaste, actSelectAllRecs}) {
        // Replaces the wider context set by makeAction. A WidgetShortcut fires just for a widget
        // that holds the action and has the focus, hence the addAction on the record view.
        a->setShortcutContext(Qt::WidgetShortcut);
        WidgetFrame->VTJRecs->addAction(a);
    }

    // Takes the present links, changes four of them and sets them back, so the others keep their
    // values.
    WidgetFrameLinks view = WidgetFrame->Links();
    view.popupMenu = PpMenuJRecords;
    view.editAction = actEditJRec;
    view.searchEdit = EdFastSearch;
    view.periodButtonPanel = PnlJName;
    WidgetFrame->SetLinks(view);

    RecordListLinks links;
    links.setTitle = [this](const QString &text) { SetJournalTitle(text); };
    // The range check keeps a wrong panel number from reaching past the three labels.
    links.setStatus = [this](int panel, const QString &text) {
        if (panel >= 0 && panel < 3)
            StatusPanels[panel]->setText(text);
    };
    links.buildFiltersXml = [this](QByteArray &xml) { return BuildFiltersXml(xml); };
    links.forgetCopiedRecord = [this] { ForgetCopiedRecord(); };
    links.setFrameEnabled = [this](bool enabled) { setEnabled(enabled); };
    links.updateFrameActions = [this] { UpdateFrameActions(); };
    links.hideAnalysisButtons = [this] { actIndicators->setVisible(false); };
    links.showReadingsAnalysisButton = [this] { actIndicators->setVisible(true); };
    links.updateRunIndicators = [this](bool controllers) { host_->UpdateRunSelected(controllers); };
    links.toggleRunIndicators = [this] { host_->ToggleRunIndicators(); };
    // The charts add-on is told about the selected record only when the host reports it as loaded.
    links.ascueRecordSelected = [this](int32_t recordId) {
        if (host_->AscueAddonLoaded())
            host_->EventAscueChartsAddon(1, recordId, nullptr);
    };
    // The calendar views: installed into the list's frame, their settings read with its columns.
    Calendar = std::make_unique<JournalCalendar>(list, this);
    // The calendar adds its part to the same links object, so this must come before SetLinks hands
    // the object to the list.
    Calendar->AddLinks(links);
    list.SetLinks(links);
    // The list is also the context object of the connection, so the connection ends with the list
    // and the captured reference is not used after a replacement.
    connect(EdFastSearch, &QLineEdit::textChanged, &list, [&list](const QString &t) { list.EdFastSearchChange(t); });
}

// Creates an action, registers it with the frame and gives it the object name under which
// FindAction finds it. A hint with a bar is split: 'Вставить|Вставить запись из буфера обмена'
// gives the first word as tool tip and the rest as status tip. Without a bar both get the whole
// hint.
QAction *TfrmJournals::makeAction(const char *name, const QString &caption, const QString &hint, int helpContext) {
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    const int bar = hint.indexOf(QLatin1Char('|'));
    a->setToolTip(bar < 0 ? hint : hint.left(bar));
    a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    // A context of 0 leaves the property unset.
    if (helpContext > 0)
        a->setProperty("helpContext", helpContext);
    // The frame's shortcuts work while the focus is inside it.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
}

// Creates the actions with their shortcuts and icons, but connects nothing; the connect methods do
// that later. It runs before buildWidgets, which needs the pointers.
void TfrmJournals::buildActions() {
    QStyle *st = style();
    actAddJournal = makeAction("actAddJournal", "Добавить журнал...", "Добавить журнал", 11);
    actDelJournal = makeAction("actDelJournal", "Удалить журнал", "Удалить журнал", 11);
    actEditJournal = makeAction("actEditJournal", "Свойства журнала...", "Свойства журнала", 11);
    actAddJRec = makeAction("actAddJRec", "Добавить запись...", "Добавить запись в журнал", 5);
    actDelJRec = makeAction("actDelJRec", "Удалить записи", "Удалить выделенные записи из журнала", 5);
    actEditJRec = makeAction("actEditJRec", "Изменить запись...", "Редактировать запись журнала", 5);
    actAddFilter = makeAction("actAddFilter", "Добавить фильтр...", "Добавить фильтр", 14);
    actDelFilter = makeAction("actDelFilter", "Удалить фильтр", "Удалить фильтр", 14);
    actEditFilter = makeAction("actEditFilter", "Свойства фильтра...", "Свойства фильтра", 14);
    actDirs = makeAction("actDirs", "Справочники...", "Справочники", 16);
    actPrintTempls =
        makeAction("actPrintTempls", "Печатные формы...", "Печатные формы|Настройка печатных форм журнала", 12);
    actPreview = makeAction("actPreview", "Предварительный просмотр", "Предварительный просмотр", 6);
    actPrint = makeAction("actPrint", "Печать...", "Печать", 7);
    actCopy = makeAction("actCopy", "Копировать", "Копировать|Копировать запись журнала в буфер обмена", 5);
    actPaste = makeAction("actPaste", "Вставить", "Вставить|Вставить запись из буфера обмена", 5);
    actFormEditDesign = makeAction("actFormEditDesign", "Форма редактирования...",
                                   "Форма редактирования|Дизайнер формы редактирования записей журнала", 13);
    actImport = makeAction("actImport", "Импорт записей...", "Импорт записей в журнал из текстового файла", 15);
    actSelectAllRecs = makeAction("actSelectAllRecs", "Выделить всё", "Выделить все записи журнала", 5);
    actDeselectRecs = makeAction("actDeselectRecs", "Отменить выделение", "Отменить выделение записей журнала", 5);
    actClearJournal = makeAction("actClearJournal", "Очистить журнал", "Удалить все записи из журнала", 5);
    actSearchFilter = makeAction("actSearchFilter", "Поиск", "Поиск|Поиск записей", 8);
    actResetSearch = makeAction("actResetSearch", "Отменить поиск", "Отменить поиск|Отменить поиск (перечитать журнал)", 8);
    actIndicators = makeAction("actIndicators", "Анализ данных", "Анализ введенных данных по точкам учета", 0);
    actRecordInfo = makeAction("actRecordInfo", "Информация о записи", "Информация о записи", 0);
    actSaveRecToXML = makeAction("actSaveRecToXML", "Save record to XML", "Save record to XML", 0);
    actASCUE = makeAction("actASCUE", "АСКУЭ", "Работа с деревом точек учета", 0);
    actRunIndicators = makeAction("actRunIndicators", "Сбор показаний",
                                  "Автоматический сбор показаний по точкам учета АСКУЭ", 0);

    actAddJRec->setShortcut(QKeySequence(Qt::Key_Insert));
    actDelJRec->setShortcut(QKeySequence(Qt::Key_Delete));
    // Return and the Enter key of the number pad are different keys in Qt, so both are listed.
    actEditJRec->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    actPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    actPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    actSelectAllRecs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    actSearchFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    actResetSearch->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F));

    actAddJournal->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    actDelJournal->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    actEditJournal->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    actAddFilter->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    actDelFilter->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    actEditFilter->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    actAddJRec->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    actDelJRec->setIcon(st->standardIcon(QStyle::SP_DialogDiscardButton));
    actEditJRec->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    actDirs->setIcon(st->standardIcon(QStyle::SP_DirIcon));
    actPrintTempls->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));
    actPreview->setIcon(st->standardIcon(QStyle::SP_FileDialogInfoView));
    actPrint->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    actSearchFilter->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    actResetSearch->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    actIndicators->setIcon(st->standardIcon(QStyle::SP_ComputerIcon));
    actASCUE->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
    actRunIndicators->setIcon(st->standardIcon(QStyle::SP_MediaPlay));

    // Hidden until the main window shows them; the frame never shows the collection action.
    actASCUE->setVisible(false);
    actRunIndicators->setVisible(false);
    // Shown for a journal with a readings column only.
    actIndicators->setVisible(false);
    // UpdateFrameActions leaves the two search actions alone; OpenJournal and ReloadRecords switch
    // them, so they need a starting state here.
    actResetSearch->setEnabled(false);
    actSearchFilter->setEnabled(false);

    // Made without makeAction, so it is not among the frame's own actions. FindAction therefore
    // has a special case for its name, and Actions() does not contain it.
    MPASCUE = new QAction(QStringLiteral("Опросить контроллеры АСКУЭ"), this);
    MPASCUE->setObjectName(QStringLiteral("MPASCUE"));
    MPASCUE->setToolTip(QStringLiteral("Опросить выделенные объекты через сервер сбора данных"));
    MPASCUE->setStatusTip(MPASCUE->toolTip());
}

// Makes the status line with three labels stored in StatusPanels. Panel 0 gets twice the stretch
// of the others, as it shows the status tips.
QStatusBar *TfrmJournals::makeStatusBar() {
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(bar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        bar->addWidget(StatusPanels[i], i == 0 ? 2 : 1);
    }
    return bar;
}

namespace {

// Makes a flat tree of one column. Single selection matters for reordering, because OrderTree
// takes the current item for the dragged one. The custom menu policy makes the tree emit the
// signal to which connectSignals ties the menus.
OrderTree *makeTree(const char *name, QWidget *parent) {
    auto *t = new OrderTree(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setColumnCount(1);
    t->setHeaderHidden(true);
    t->setRootIsDecorated(false);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    return t;
}

QToolBar *makeToolBar(const char *name, QWidget *parent) {
    auto *b = new QToolBar(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

// Names the button a toolbar made for an action. The action has to be in the bar already;
// otherwise widgetForAction gives null and nothing happens.
void nameButton(QToolBar *bar, QAction *a, const char *name) {
    if (QWidget *w = bar->widgetForAction(a))
        w->setObjectName(QString::fromLatin1(name));
}

} // namespace

// Creates the widgets, bars and menus. It uses the actions and the view actions of RecordList, so
// both must exist by now. The record panel is not placed here; attachRecordList inserts it above
// the status bar.
void TfrmJournals::buildWidgets() {
    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    SplitterMain = new QSplitter(Qt::Horizontal, this);
    SplitterMain->setObjectName(QStringLiteral("SplitterMain"));
    top->addWidget(SplitterMain);

    PnlJrnlsAndFilters = new QWidget(SplitterMain);
    PnlJrnlsAndFilters->setObjectName(QStringLiteral("PnlJrnlsAndFilters"));
    auto *left = new QVBoxLayout(PnlJrnlsAndFilters);
    left->setContentsMargins(0, 0, 0, 0);
    SplitterJrnlsFilters = new QSplitter(Qt::Vertical, PnlJrnlsAndFilters);
    SplitterJrnlsFilters->setObjectName(QStringLiteral("SplitterJrnlsFilters"));
    left->addWidget(SplitterJrnlsFilters);

    // A QSplitter takes in a widget created with it as parent, so the order of construction puts
    // the journals above the filters.
    PnlJrnls = new QWidget(SplitterJrnlsFilters);
    PnlJrnls->setObjectName(QStringLiteral("PnlJrnls"));
    auto *jl = new QVBoxLayout(PnlJrnls);
    jl->setContentsMargins(0, 0, 0, 0);
    jl->setSpacing(0);
    auto *jcap = new QLabel(QStringLiteral("Журналы"), PnlJrnls);
    jcap->setObjectName(QStringLiteral("LblJrnls"));
    jcap->setFrameShape(QFrame::Panel);
    jcap->setFrameShadow(QFrame::Raised);
    jl->addWidget(jcap);
    TlBarJrnls = makeToolBar("TlBarJrnls", PnlJrnls);
    TlBarJrnls->addAction(actAddJournal);
    TlBarJrnls->addAction(actDelJournal);
    TlBarJrnls->addAction(actEditJournal);
    jl->addWidget(TlBarJrnls);
    ElTrJrnls = makeTree("ElTrJrnls", PnlJrnls);
    jl->addWidget(ElTrJrnls);

    PnlFilters = new QWidget(SplitterJrnlsFilters);
    PnlFilters->setObjectName(QStringLiteral("PnlFilters"));
    auto *fl = new QVBoxLayout(PnlFilters);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(0);
    auto *fcap = new QLabel(QStringLiteral("Фильтры"), PnlFilters);
    fcap->setObjectName(QStringLiteral("LblFilters"));
    fcap->setFrameShape(QFrame::Panel);
    fcap->setFrameShadow(QFrame::Raised);
    fl->addWidget(fcap);
    TlBarFilters = makeToolBar("TlBarFilters", PnlFilters);
    TlBarFilters->addAction(actAddFilter);
    TlBarFilters->addAction(actDelFilter);
    TlBarFilters->addAction(actEditFilter);
    fl->addWidget(TlBarFilters);
    ElTrFilters = makeTree("ElTrFilters", PnlFilters);
    fl->addWidget(ElTrFilters);

    Panel3 = new QWidget(SplitterMain);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *rl = new QVBoxLayout(Panel3);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    PnlJName = new QLabel(Panel3);
    PnlJName->setObjectName(QStringLiteral("PnlJName"));
    PnlJName->setFrameShape(QFrame::Panel);
    PnlJName->setFrameShadow(QFrame::Raised);
    PnlJName->setAlignment(Qt::AlignCenter);
    // The font is copied and changed so that the label keeps its family and size and just becomes
    // bold.
    QFont bold = PnlJName->font();
    bold.setBold(true);
    PnlJName->setFont(bold);
    PnlJName->setMinimumHeight(22);
    rl->addWidget(PnlJName);

    TlBarJRecs = makeToolBar("TlBarJRecs", Panel3);
    for (QAction *a : {actAddJRec, actDelJRec, actEditJRec})
        TlBarJRecs->addAction(a);
    TlBarJRecs->addSeparator();
    TlBarJRecs->addAction(actDirs);
    TlBarJRecs->addAction(actPrintTempls);
    TlBarJRecs->addAction(actPreview);
    TlBarJRecs->addAction(actPrint);
    LblPrintTmpls = new QLabel(QStringLiteral("Печатная форма:"), TlBarJRecs);
    LblPrintTmpls->setObjectName(QStringLiteral("LblPrintTmpls"));
    TlBarJRecs->addWidget(LblPrintTmpls);
    CBoxPrintTmpls = new QComboBox(TlBarJRecs);
    CBoxPrintTmpls->setObjectName(QStringLiteral("CBoxPrintTmpls"));
    CBoxPrintTmpls->setMinimumWidth(140);
    TlBarJRecs->addWidget(CBoxPrintTmpls);
    TlBarJRecs->addSeparator();
    TlBarJRecs->addAction(actSearchFilter);
    TlBarJRecs->addAction(actResetSearch);
    LblFastSearch = new QLabel(QStringLiteral(" Переход к "), TlBarJRecs);
    LblFastSearch->setObjectName(QStringLiteral("LblFastSearch"));
    TlBarJRecs->addWidget(LblFastSearch);
    EdFastSearch = new QLineEdit(TlBarJRecs);
    EdFastSearch->setObjectName(QStringLiteral("EdFastSearch"));
    EdFastSearch->setToolTip(QStringLiteral("Панель быстрого поиска"));
    EdFastSearch->setMaximumWidth(160);
    TlBarJRecs->addWidget(EdFastSearch);
    TlBarJRecs->addSeparator();
    TlBarJRecs->addAction(actIndicators);
    TlBarJRecs->addAction(actASCUE);
    TlBarJRecs->addAction(actRunIndicators);
    // Taken from the list directly, because the frame's own actChangeViewAction is not set until
    // attachRecordList runs. The same goes for actFormView in the journal menu below.
    TlBarJRecs->addAction(RecordList->actChangeViewAction);
    nameButton(TlBarJRecs, actAddJRec, "TlBtnAddJRec");
    nameButton(TlBarJRecs, actDelJRec, "TlBtnDelJRec");
    nameButton(TlBarJRecs, actEditJRec, "TlBtnEditJRec");
    nameButton(TlBarJRecs, actDirs, "TlBtnDirs");
    nameButton(TlBarJRecs, actPrintTempls, "TlBtnPrintTempls");
    nameButton(TlBarJRecs, actPreview, "TlBtnPreview");
    nameButton(TlBarJRecs, actPrint, "TlBtnPrint");
    nameButton(TlBarJRecs, actSearchFilter, "TlBtnSearch");
    nameButton(TlBarJRecs, actResetSearch, "TlBtnResetSearch");
    nameButton(TlBarJRecs, actIndicators, "TlBtnIndicators");
    nameButton(TlBarJRecs, actASCUE, "TlBtnASCUE");
    nameButton(TlBarJRecs, actRunIndicators, "TlBtnRunIndicators");
    nameButton(TlBarJRecs, RecordList->actChangeViewAction, "TlBtnChangeView");
    // The button exists once its action is in the bar, so the look-up comes after the actions were
    // added.
    TlBtnDirs = qobject_cast<QToolButton *>(TlBarJRecs->widgetForAction(actDirs));
    rl->addWidget(TlBarJRecs);

    StatusBar = makeStatusBar();
    rl->addWidget(StatusBar);

    SplitterMain->addWidget(PnlJrnlsAndFilters);
    SplitterMain->addWidget(Panel3);
    // Index 1 is the record side, so it takes the extra width when the frame grows.
    SplitterMain->setStretchFactor(1, 1);
    SplitterMain->setSizes({200, 600});

    PpMenuJrnls = new QMenu(this);
    PpMenuJrnls->setObjectName(QStringLiteral("PpMenuJrnls"));
    PpMenuJrnls->addActions({actAddJournal, actDelJournal, actEditJournal});
    PpMenuJrnls->addSeparator();
    PpMenuJrnls->addActions({actPrintTempls, actFormEditDesign, RecordList->actFormView});
    PpMenuJrnls->addSeparator();
    PpMenuJrnls->addAction(actClearJournal);
    PpMenuFilters = new QMenu(this);
    PpMenuFilters->setObjectName(QStringLiteral("PpMenuFilters"));
    PpMenuFilters->addActions({actAddFilter, actDelFilter, actEditFilter});
    PpMenuJRecords = new QMenu(this);
    PpMenuJRecords->setObjectName(QStringLiteral("PpMenuJRecords"));
    PpMenuJRecords->addActions({actAddJRec, actDelJRec, actEditJRec});
    PpMenuJRecords->addSeparator();
    PpMenuJRecords->addActions({actCopy, actPaste});
    PpMenuJRecords->addSeparator();
    PpMenuJRecords->addActions({actSelectAllRecs, actDeselectRecs});
    SepSearch = PpMenuJRecords->addSeparator();
    SepSearch->setObjectName(QStringLiteral("SepSearch"));
    PpMenuJRecords->addActions({actSearchFilter, actResetSearch});
    PpMenuJRecords->addSeparator();
    PpMenuJRecords->addActions({actRecordInfo, actSaveRecToXML});
    PpMenuJRecords->addSeparator();
    PpMenuJRecords->addAction(MPASCUE);
}

// Connects the trees and the journal and filter actions to their methods. Import, printing and the
// record actions are connected elsewhere.
void TfrmJournals::connectSignals() {
    // This is how journals get opened: whatever changes the current row, be it mouse, keyboard,
    // SelectJournal or the deletion of a row, ends in OpenJournal unless the signals are blocked.
    connect(ElTrJrnls, &QTreeWidget::currentItemChanged, this, [this] { OpenJournal(); });
    // Goes through the action rather than calling the method, since trigger() does nothing on a
    // disabled action. A double click thus obeys the same conditions as the menu.
    connect(ElTrJrnls, &QTreeWidget::itemDoubleClicked, this, [this] { actEditJournal->trigger(); });
    connect(ElTrFilters, &QTreeWidget::currentItemChanged, this, [this] { UpdateFrameActions(); });
    connect(ElTrFilters, &QTreeWidget::itemDoubleClicked, this, [this] { actEditFilter->trigger(); });
    // dynamic_cast gives null for a row of another type, and the handler returns on null.
    connect(ElTrFilters, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        ElTrFiltersItemChecked(dynamic_cast<FilterItem *>(item));
    });
    // The trees report positions and the frame does the work, so OrderTree needs to know nothing
    // of journals or filters. The filter tree alone gets a key hook, for switching filters with
    // Space.
    ElTrJrnls->DragOver = [this](int from, int to) { return ElTrJrnlsDragOver(from, to); };
    ElTrJrnls->Drop = [this](int from, int to) { ElTrJrnlsDragDrop(from, to); };
    ElTrFilters->DragOver = [this](int from, int to) { return ElTrFiltersDragOver(from, to); };
    ElTrFilters->Drop = [this](int from, int to) { ElTrFiltersDragDrop(from, to); };
    ElTrFilters->KeyDown = [this](QKeyEvent *e) { return ElTrFiltersKeyDown(e); };
    // The trees' menus pop up in setup mode only.
    connect(ElTrJrnls, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (SetupMode())
            PpMenuJrnls->popup(ElTrJrnls->viewport()->mapToGlobal(pos));
    });
    connect(ElTrFilters, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (SetupMode())
            PpMenuFilters->popup(ElTrFilters->viewport()->mapToGlobal(pos));
    });
    connect(actDelJournal, &QAction::triggered, this, [this] { actDelJournalExecute(); });
    connect(actAddFilter, &QAction::triggered, this, [this] { actAddFilterExecute(); });
    connect(actEditFilter, &QAction::triggered, this, [this] { actEditFilterExecute(); });
    connect(actAddJournal, &QAction::triggered, this, [this] { actAddJournalExecute(); });
    connect(actEditJournal, &QAction::triggered, this, [this] { actEditJournalExecute(); });
    connect(actDelFilter, &QAction::triggered, this, [this] { actDelFilterExecute(); });
}

// Id 0 means that no record has been copied. Paste is switched off at once, so the state is right
// even before the next UpdateFrameActions.
void TfrmJournals::ForgetCopiedRecord() {
    CopiedRecordId = 0;
    actPaste->setEnabled(false);
}

// Reads the records of the open journal again with the present filters, keeping the columns. The
// copied record is forgotten, and the title and the search actions go back to those of a journal
// without a search. Callers refresh the other actions themselves.
void TfrmJournals::ReloadRecords() {
    ForgetCopiedRecord();
    if (CurrentJournal())
        SetJournalTitle(QStringLiteral("Журнал '%1'").arg(CurrentJournalName()));
    if (CurrentJournal())
        RecordList->LoadJournalRecords();
    actSearchFilter->setEnabled(CurrentJournal() != nullptr);
    actResetSearch->setEnabled(false);
    UpdateRecordCount();
}

// Closes the previous journal and opens the one that is now current, or shows the empty state if
// there is none. When it runs the current row has already changed, while the filters, rows and
// columns still belong to the previous journal.
void TfrmJournals::OpenJournal() {
    ForgetCopiedRecord();
    {
        const QSignalBlocker block(ElTrFilters);
        // Must come before clear(), because the modes are read from the rows. The blocker keeps
        // the emptying of the tree from calling back into the frame.
        SaveFilterActivity();
        ElTrFilters->clear();
    }
    FilterGroups.clear();
    CBoxPrintTmpls->clear();
    WidgetFrame->ClearRows();
    // The columns are closed before SetJournal below, while the list still has the previous
    // journal's id.
    RecordList->CloseJournalColumns();
    actIndicators->setVisible(false);
    UpdateRecordCount();
    JournalItem *j = CurrentJournal();
    // With no current journal the list gets the id -1 and an empty name, the same state ResetFrame
    // sets.
    RecordList->SetJournal(j ? j->Journal.JournalId : -1, j ? j->text(0) : QString());
    if (!j) {
        SetJournalTitle(QStringLiteral("Журнал не выбран"));
        actSearchFilter->setEnabled(false);
        actResetSearch->setEnabled(false);
        UpdateFrameActions();
        return;
    }
    SetJournalTitle(QStringLiteral("Журнал '%1'").arg(j->text(0)));
    // The filters have to be in place before the records are read, since the list asks for the
    // switched-on ones through buildFiltersXml.
    LoadFilterTree();
    journalsframe::LoadPrintTemplateList(*this);
    // Paints at once, so that the new title and filters are visible during the loading, which
    // keeps the event loop waiting.
    repaint();
    // Records need their columns: any result other than 0 leaves the list without records.
    if (RecordList->LoadJournalColumns() == 0)
        RecordList->LoadJournalRecords();
    actSearchFilter->setEnabled(true);
    actResetSearch->setEnabled(false);
    // The focus goes to the table just when it is shown; another view of the list may have taken
    // its place.
    if (WidgetFrame->VTJRecs->isVisible())
        WidgetFrame->VTJRecs->setFocus();
    UpdateFrameActions();
}

// Stores the user's settings without closing anything. Each part checks for itself whether it has
// something to write.
void TfrmJournals::SaveFrameSettings() {
    SaveFilterActivity();
    RecordList->SaveColumnSettings();
    SaveLastJournal();
}

// Stores the settings and empties the frame. The database must still be connected, since the
// saving steps need it. Saving comes before clearing in each case: the filter modes are read from
// the filter rows and the last journal from the current row.
void TfrmJournals::ResetFrame() {
    CBoxPrintTmpls->clear();
    SaveFilterActivity();
    {
        const QSignalBlocker block(ElTrFilters);
        ElTrFilters->clear();
    }
    FilterGroups.clear();
    WidgetFrame->ClearRows();
    RecordList->CloseJournalColumns();
    SaveLastJournal();
    {
        // Unblocked, clearing the tree would change the current row and start OpenJournal in the
        // middle of the reset.
        const QSignalBlocker block(ElTrJrnls);
        ElTrJrnls->clear();
    }
    RecordList->SetJournal(-1, {});
    RecordList->LongValues.clear();
    ForgetCopiedRecord();
    UpdateRecordCount();
    SetJournalTitle(QStringLiteral("Журнал не выбран"));
    UpdateFrameActions();
}

void TfrmJournals::connectImportAndPrint() {
    // Import, record export and printing connect their actions here.
    connect(actImport, &QAction::triggered, this, [this] {
        // Asks the host at the moment of the click, as the action's enabled state does not depend
        // on OffersImport.
        if (host_->OffersImport())
            journalsframe::ImportJournalRecords(*this);
    });
    connect(actSaveRecToXML, &QAction::triggered, this, [this] {
        const std::vector<RecordRow *> rows = WidgetFrame->SelectedRows();
        // Exactly one record can be saved. The action stays enabled for any selection, so the test
        // has to be made here.
        if (rows.size() == 1)
            journalsframe::SaveRecordToXml(rows.front()->recordId, this);
    });
    connect(actPreview, &QAction::triggered, this, [this] { journalsframe::PreviewJournal(*this); });
    connect(actPrint, &QAction::triggered, this, [this] { journalsframe::PrintJournal(*this); });
    connect(actPrintTempls, &QAction::triggered, this, [this] {
        if (!host_->OffersPrintTemplates())
            return;
        host_->OpenPrintTemplates(1);
        // The set of print forms may differ after the host's window, so the list is read again,
        // and the print actions follow it.
        journalsframe::LoadPrintTemplateList(*this);
        UpdateFrameActions();
    });
    connect(CBoxPrintTmpls, &QComboBox::currentIndexChanged, this,
            [this] { journalsframe::PrintTemplateChosen(*this); });
}

// Returns the names and ids in the order of the combo box; the id is the item's data.
std::vector<std::pair<std::string, int32_t>> TfrmJournals::PrintTemplates() const {
    std::vector<std::pair<std::string, int32_t>> out;
    for (int i = 0; i < CBoxPrintTmpls->count(); ++i)
        out.emplace_back(CBoxPrintTmpls->itemText(i).toStdString(), CBoxPrintTmpls->itemData(i).toInt());
    return out;
}

void TfrmJournals::PrintWithTemplate(int32_t templateId) { journalsframe::PrintRecordsWithTemplate(*this, templateId); }

// Looks through the frame's own actions by object name, then tries the two that are not registered
// with the frame. An unknown name gives null.
QAction *TfrmJournals::FindAction(const QString &objectName) const {
    for (QAction *a : QWidget::actions())
        if (a->objectName() == objectName)
            return a;
    return objectName == QLatin1String("MPASCUE") ? MPASCUE
           : objectName == QLatin1String("MPUndoSort") ? MPUndoSort
                                                       : nullptr;
}

QList<QAction *> TfrmJournals::Actions() const { return QWidget::actions(); }

// Switches an action off for good: once it is in locked_, enable() refuses to switch it on,
// whatever UpdateFrameActions works out. Code that calls setEnabled directly, as for the search
// actions, does not go through that check. A null action is ignored, and a second lock adds no
// duplicate.
void TfrmJournals::LockAction(QAction *action, bool hide) {
    if (!action)
        return;
    if (!locked_.contains(action))
        locked_.push_back(action);
    action->setEnabled(false);
    if (hide)
        action->setVisible(false);
}

void TfrmJournals::enable(QAction *action, bool enabled) { action->setEnabled(enabled && !locked_.contains(action)); }

// Null when no row is current, and also before buildWidgets has made the tree.
JournalItem *TfrmJournals::CurrentJournal() const {
    return ElTrJrnls ? dynamic_cast<JournalItem *>(ElTrJrnls->currentItem()) : nullptr;
}

// The id -1 stands for no journal; callers can pass it on to SetJournal or compare it without a
// test for null.
int32_t TfrmJournals::CurrentJournalId() const {
    const JournalItem *j = CurrentJournal();
    return j ? j->Journal.JournalId : -1;
}

QString TfrmJournals::CurrentJournalName() const {
    const JournalItem *j = CurrentJournal();
    return j ? j->text(0) : QString();
}

// Answers null for a journal that is not in the tree, which includes one this user does not get to
// see. The pointer is good until the tree is next rebuilt.
JournalItem *TfrmJournals::FindJournalItem(int32_t journalId) const {
    for (int i = 0; i < ElTrJrnls->topLevelItemCount(); ++i)
        if (auto *j = dynamic_cast<JournalItem *>(ElTrJrnls->topLevelItem(i)); j && j->Journal.JournalId == journalId)
            return j;
    return nullptr;
}

// The filter rows in the order shown, hidden ones included. FilterGroups refers to filters by
// their index in this list.
QList<FilterItem *> TfrmJournals::FilterItems() const {
    QList<FilterItem *> out;
    for (int i = 0; i < ElTrFilters->topLevelItemCount(); ++i)
        if (auto *f = dynamic_cast<FilterItem *>(ElTrFilters->topLevelItem(i)))
            out.push_back(f);
    return out;
}

void TfrmJournals::SetJournalTitle(const QString &text) { PnlJName->setText(text); }

// Answers -1 without a data module, otherwise the result of the schema upgrade.
int TfrmJournals::UpgradeTables() { return DM ? journaldb::schema::UpgradeTables(*DM) : -1; }

void TfrmJournals::ApplyLookSettings() {
    const journaldb::TSettings &s = journaldb::settings();
    journaldialogs::ApplyToVirtualTree(s, WidgetFrame->VTJRecs);
    journaldialogs::ApplyToTree(s, ElTrJrnls);
    journaldialogs::ApplyToTree(s, ElTrFilters);
}

// Fills the print template and the sorting of the listed journals from the ini file, so the
// journal tree must be loaded first. A journal without an entry gets 0 for each. A missing or
// unreadable file leaves the values as they are.
void TfrmJournals::ReadJournalIniSettings() {
    const std::string &path = journaldb::dspIniPath();
    if (path.empty())
        return;
    platform::IniFile ini(path);
    if (!ini.load())
        return;
    for (int i = 0; i < ElTrJrnls->topLevelItemCount(); ++i) {
        auto *j = dynamic_cast<JournalItem *>(ElTrJrnls->topLevelItem(i));
        if (!j)
            continue;
        const std::string key = std::to_string(j->Journal.JournalId);
        // The section names must stay letter for letter the same as in WriteJournalIniSettings, or
        // stored values are no longer found.
        j->Journal.PrintTemplateId = static_cast<int32_t>(ini.readInteger("PrintTemlates", key, 0));
        j->Journal.SortField = static_cast<int32_t>(ini.readInteger("DocSortFields", key, 0));
        j->Journal.SortMode = static_cast<int32_t>(ini.readInteger("DocSortModes", key, 0));
    }
}

// Writes the same values back. It takes them from the rows of the journal tree, so it has to run
// before ResetFrame empties it; with an empty tree it returns without touching the file.
void TfrmJournals::WriteJournalIniSettings() {
    const std::string &path = journaldb::dspIniPath();
    if (path.empty() || ElTrJrnls->topLevelItemCount() == 0)
        return;
    platform::IniFile ini(path);
    if (!ini.load())
        return; // the file holds the database settings: never made here
    for (int i = 0; i < ElTrJrnls->topLevelItemCount(); ++i) {
        auto *j = dynamic_cast<JournalItem *>(ElTrJrnls->topLevelItem(i));
        if (!j)
            continue;
        const std::string key = std::to_string(j->Journal.JournalId);
        // A template id of 0 is not written, so an entry already in the file stays. The sort
        // values are written even when they are 0.
        if (j->Journal.PrintTemplateId != 0)
            ini.writeInteger("PrintTemlates", key, j->Journal.PrintTemplateId);
        ini.writeInteger("DocSortFields", key, j->Journal.SortField);
        ini.writeInteger("DocSortModes", key, j->Journal.SortMode);
    }
    std::string error;
    // A failed save is logged and the program goes on; the user sees no message.
    if (!ini.save(&error))
        platform::log::warning("Ziveredaze.ini not written: " + error);
}

void TfrmJournals::UpdateRecordCount() { RecordList->UpdateRecordCount(); }

void TfrmJournals::UpdateSelectedCount() { RecordList->UpdateSelectedCount(); }

QString TfrmJournals::RecordCountText() const { return StatusPanels[1]->text(); }

// Works out the state of the actions anew from the current journal, its fields, the rights, the
// selection and the setup mode. It keeps no state of its own, so it may be called at any time and
// as often as needed. Switching goes through enable(), so locked actions stay off.
void TfrmJournals::UpdateFrameActions() {
    const bool setup = SetupMode();
    const bool journal = CurrentJournal() != nullptr;
    const bool fields = Fields().Count() > 0;
    // The rights are bits that can be set together, so each is tested by itself.
    const uint8_t marks = AccessMarks();
    const bool full = marks & fieldlist_t::AccessEdit;
    const bool readOnly = marks & fieldlist_t::AccessView;
    const bool hidden = marks & fieldlist_t::AccessHidden;
    const int selected = WidgetFrame->SelectedCount();
    const bool filter = dynamic_cast<FilterItem *>(ElTrFilters->currentItem()) != nullptr;
    const bool templ = CBoxPrintTmpls->currentIndex() >= 0;

    enable(actAddJournal, setup);
    enable(actDelJournal, setup && journal);
    enable(actEditJournal, setup && journal);
    const bool add = journal && fields && full;
    enable(actAddJRec, add);
    // Deleting needs more than adding: the edit right, at least one selected record, and neither
    // the view nor the hidden mark. A journal with both the edit and the view mark still allows
    // adding but not deleting.
    enable(actDelJRec, add && selected >= 1 && !hidden && !readOnly);
    // Does not ask for the edit right, because without it the same action shows the record; its
    // caption is changed further down.
    enable(actEditJRec, selected == 1);
    enable(actAddFilter, setup && journal && fields);
    enable(actDelFilter, setup && journal && filter);
    enable(actEditFilter, setup && journal && filter);
    // Passing true still has a purpose: enable() keeps the action off if it has been locked.
    enable(actDirs, true);
    enable(actPrintTempls, setup && journal && host_->OffersPrintTemplates());
    enable(actPreview, journal && templ);
    enable(actPrint, journal && templ);
    enable(actCopy, selected == 1);
    // The copied record must still be among the rows shown, and pasting needs the edit right.
    enable(actPaste, CopiedRecordId != 0 && WidgetFrame->RowOfRecord(CopiedRecordId) && full);
    enable(actFormEditDesign, setup && journal);
    enable(actImport, add);
    enable(actClearJournal, setup && journal);
    enable(actFormView, setup && journal);
    enable(actIndicators, true);
    enable(actSaveRecToXML, true);
    // Selecting and deselecting the records as a whole is offered in the table view alone, not in
    // a calendar view.
    const bool table = WidgetFrame->CalendarMode() == 0;
    enable(actSelectAllRecs, table && journal && WidgetFrame->HasUnselectedRow());
    enable(actDeselectRecs, table && selected >= 1);
    enable(actRecordInfo, selected == 1);

    TlBarJrnls->setVisible(setup);
    TlBarFilters->setVisible(setup);
    // Outside setup mode the rows cannot be dragged at all; the DragOver methods test the mode
    // again.
    ElTrJrnls->SetDragEnabled(setup);
    ElTrFilters->SetDragEnabled(setup);
    if (full) {
        actEditJRec->setText(QStringLiteral("Изменить запись..."));
        actEditJRec->setToolTip(QStringLiteral("Редактировать запись журнала"));
    } else {
        actEditJRec->setText(QStringLiteral("Просмотреть запись"));
        actEditJRec->setToolTip(QStringLiteral("Просмотреть запись журнала"));
    }
    // Repeated after each change of caption, as the status tip does not follow the tool tip by
    // itself.
    actEditJRec->setStatusTip(actEditJRec->toolTip());
}
