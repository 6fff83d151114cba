/*
 * Builds the main window of a load-chart program and keeps it in step with its MDI children, which
 * are chart windows and poll-task windows. Activating a child fills the view-settings page from
 * its chart and profile list; edits on that page go back to the top chart, and with Ctrl also to
 * the other charts. A timer rebinds the toolbar buttons to the actions of the top chart. Chart
 * code reaches the window through hooks that BindChartHooks installs after construction.
 * SaveSettings and RestoreSettings carry the window state, fonts, units and formats between runs.
 */
#include "FmMain.h"

#include "ASCUEaddonUnit.h"
#include "AskValue.h"
#include "DatePicker.h"
#include "DatePickerEdit.h"
#include "DlgMeasUnits.h"
#include "DlgNewChart.h"
#include "DlgPalette.h"
#include "DlgSettings.h"
#include "DutyDbAccessUnit.h"
#include "FmPreview.h"
#include "FmView.h"
#include "LoadAnalyzerChart.h"
#include "MyDiags.h"
#include "PhysUnits.h"
#include "RegIni.h"
#include "Rpt_Plugins.h"
#include "VProfile.h"
#include "VTAscue.h"
#include "BckThread.h"
#include "FrameAscueCharts.h"
#include "FrmTask.h"
#include "ToolPictures.h"
#include "VeranAbout.h"
#include "Darivevode.h"
#include "Zuzudaz_accessUnit.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDate>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProxyStyle>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// SaveSettings and RestoreSettings both open this key, so a change here leaves earlier stored
// settings unread and the defaults apply.
const char *const kLoadAnalyzerKey = "Software\\VERAN\\LoadAnalyzer";
// Set at the end of the constructor, when the window is fully built, and cleared by the destructor
// only if it still points to that same window.
TFrmMain *FrmMain = nullptr;

namespace {
// The id is a dynamic property because onChildDestroyed receives a bare QObject: the form's own
// class is already gone by then, but the property can still be read.
const char kChildIdProperty[] = "veranWindowListId";
// The index is also the radio button id. Ids 0 to 3 are cast straight to the chart's
// LegendAlignment, and 4 hides the legend, so the order of these texts has to follow that
// enumeration.
const QString kFeatureTitle = QStringLiteral("Энергетическая структура");
const QString kLegendItems[5] = {QStringLiteral("слева"), QStringLiteral("справа"), QStringLiteral("сверху"),
                                 QStringLiteral("снизу"), QStringLiteral("нет")};

// Day numbers of the date-time scale (days since 1899-12-30).
double today() { return DateToDay(QDate::currentDate()); }

QString valueText(double v) {
    QString s = QString::number(v, 'f', 5);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// The whole part gives the day and the fraction gives milliseconds: 45000.75 is 15.03.23 plus
// 64800000 ms, shown as "15.03.23 18:00". Using floor keeps the fraction positive for negative
// values too, and a fraction that rounds up to a full day carries into the next date.
QString timeText(double v) {
    const QDateTime t = QDateTime(DayToDate(std::floor(v)), QTime(0, 0)).addMSecs(qint64(std::llround((v - std::floor(v)) * 86400000.0)));
    return t.toString(QStringLiteral("dd.MM.yy HH:mm"));
}

// Gives null for a null widget and for a child that is not a chart, such as a poll task, so
// callers can pass TopChild() without a check of their own.
TFrmViewData *chartOf(QWidget *w) { return qobject_cast<TFrmViewData *>(w); }

// The data interval of a chart: its algorithm's, which its queries follow.
TInterval *chartInterval(TFrmViewData *ch) {
    if (!ch)
        return nullptr;
    // The result belongs to the chart or its algorithm and is not to be deleted or kept. It is
    // null when there is no algorithm and the chart has no interval of its own, so callers test
    // it.
    return ch->ProfilsAlg ? &ch->ProfilsAlg->Interval() : ch->Interval.get();
}

QColor qcolor(uint32_t c) { return platform::color::toQColor(static_cast<platform::color::TColor>(c)); }

// Menu items of disabled actions drawn by the window: the highlight (selected) or menu colour from
// x = 27, the item's picture at left + 2, the caption in the inactive-caption colour (bold for
// the default item) from 29 pixels in and the shortcut 12 pixels from the right edge.
class DisabledMenuItemStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *p,
                     const QWidget *widget) const override {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // Enabled items, separators and other control elements go to the base style unchanged; the
        // drawing below is for disabled items alone.
        if (element != CE_MenuItem || !item || (item->state & State_Enabled) ||
            item->menuItemType == QStyleOptionMenuItem::Separator) {
            QProxyStyle::drawControl(element, option, p, widget);
            return;
        }
        const QRect r = item->rect;
        const QRect back(r.left() + 27, r.top(), std::max(0, r.width() - 27), r.height());
        // The whole row is cleared first, so the picture strip on the left does not keep the
        // highlight when the selection moves away. The highlight or menu colour then covers just
        // the part to the right of it.
        p->fillRect(r, item->palette.color(QPalette::Window));
        p->fillRect(back, (item->state & State_Selected) ? item->palette.color(QPalette::Highlight)
                                                          : platform::color::toQColor(platform::color::systemColor(platform::color::Menu)));
        if (!item->icon.isNull()) {
            const int size = pixelMetric(PM_SmallIconSize, option, widget);
            // The Normal mode is asked for on purpose: the Disabled mode would give a greyed
            // picture, while here only the caption colour marks the item as disabled.
            const QPixmap pm = item->icon.pixmap(size, QIcon::Normal);
            p->drawPixmap(r.left() + 2, r.top() + (r.height() - size) / 2, pm);
        }
        QFont f = item->font;
        f.setBold(item->menuItemType == QStyleOptionMenuItem::DefaultItem);
        p->setFont(f);
        p->setPen(platform::color::toQColor(platform::color::systemColor(platform::color::InactiveCaption)));
        // Qt passes the caption and the shortcut in one text divided by a tab, so "Open\tCtrl+O"
        // gives "Open" here and "Ctrl+O" below. Without a tab the shortcut is empty and is not
        // drawn.
        const QString caption = item->text.section(QLatin1Char('\t'), 0, 0);
        const QString shortcut = item->text.section(QLatin1Char('\t'), 1);
        const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
        p->drawText(QRect(r.left() + 29, r.top(), std::max(0, r.width() - 29), r.height()), flags | Qt::AlignLeft, caption);
        if (!shortcut.isEmpty())
            p->drawText(QRect(r.left(), r.top(), std::max(0, r.width() - 12), r.height()), flags | Qt::AlignRight, shortcut);
    }
};

// Sets a flag for the life of the object and gives it back its value after.
struct Flag {
    // The old value is taken before the flag is raised, so guards can nest: when an inner one ends
    // inside an outer one, the flag goes back to true, and only the outermost gives back false.
    explicit Flag(bool &f) : flag(f), old(f) { flag = true; }
    ~Flag() { flag = old; }
    bool &flag;
    const bool old;
};

// The data of a view-settings row, kept in its first column.
enum ChartEditorRole { kIdx = Qt::UserRole, kVis1, kVis2, kEmp1, kEmp2, kClr };

// Columns 1 and 2 draw a check box, disabled for a series without data; column 3 the colour.
class ChartEditorDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &i) const override {
        if (i.column() == 0) {
            QStyledItemDelegate::paint(p, opt, i);
            return;
        }
        const QWidget *w = opt.widget;
        QStyle *st = w ? w->style() : QApplication::style();
        QStyleOptionViewItem o(opt);
        initStyleOption(&o, i);
        o.text.clear();
        st->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, w);
        // The roles are stored in column 0 of the row whichever column is being painted, so the
        // data is read from that sibling and not from the painted index.
        const QModelIndex first = i.siblingAtColumn(0);
        if (i.column() == 3) {
            p->fillRect(opt.rect.adjusted(1, 2, -1, -2), first.data(kClr).value<QColor>());
            return;
        }
        const bool on = first.data(i.column() == 1 ? kVis1 : kVis2).toBool();
        const bool empty = first.data(i.column() == 1 ? kEmp1 : kEmp2).toBool();
        QStyleOptionButton b;
        const int size = st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
        // The indicator has the style's own size and is centred in the cell, so it keeps its shape
        // however wide the column or high the row is.
        b.rect = QRect(0, 0, size, size);
        b.rect.moveCenter(opt.rect.adjusted(1, 2, -1, -2).center());
        // Leaving out State_Enabled is what makes the style draw the box greyed; ChartEditorClick
        // refuses to toggle the same empty directions.
        b.state = (on ? QStyle::State_On : QStyle::State_Off) | (empty ? QStyle::State_None : QStyle::State_Enabled);
        st->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, w);
    }
    // The rows carry the editable flag as a whole, so it is this null result that keeps the
    // check-box and colour columns from opening a text editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        return i.column() == 0 ? QStyledItemDelegate::createEditor(parent, o, i) : nullptr;
    }
};
} // namespace

// Holds the manual-input library and its entry point. The type is complete only in this source,
// and m_input owns it through a unique_ptr, so code that destroys the window's members has to stay
// where this definition is visible.
struct TFrmMain::Input {
    platform::Module module;
    using TProcDlgInput = int32_t (*)(TASCUEAddonInit *api, int32_t record, double *date);
    // Stays null until ActInputExecute has loaded the library, and also when the library has no
    // such export.
    TProcDlgInput Execute = nullptr;
};

// The steps depend on each other. The tree frame comes before the menus, which show its actions;
// the actions come before the toolbar and the menus; the toolbar comes before its buttons, which
// are its children. The chart hooks are not installed here but by BindChartHooks.
TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent), m_input(std::make_unique<Input>()) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("LoadAnalyzer"));
    resize(903, 615);
    setMinimumWidth(850);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    // The plain title is kept as the base from which DrawCaption builds the caption anew, so the
    // user and group texts do not pile up.
    FCaption = windowTitle();

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TFrmMain::onChildActivated);

    // Structure window: the tree page and the view-settings page.
    WndStruct = new QDockWidget(QStringLiteral("Структура"), this);
    WndStruct->setObjectName(QStringLiteral("WndStruct"));
    WndStruct->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    WndStruct->setMinimumSize(265, 200);
    PgCtrl = new QTabWidget(WndStruct);
    PgCtrl->setObjectName(QStringLiteral("PgCtrl"));
    PgTree = new QWidget(PgCtrl);
    auto *treeLayout = new QVBoxLayout(PgTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    FrameAscue = new TFrameAscue(PgTree, false);
    FrameAscue->setObjectName(QStringLiteral("FrameAscue"));
    FrameAscue->setMinimumWidth(0);
    DispAPI.EditMode = 0;
    FrameAscue->SetDispAPI(&DispAPI);
    FrameAscue->BackThread()->OnNextStep = [this](uint32_t step, const std::string &msg) { BackTreadIndicator(step, msg); };
    FrameAscue->OnTreeRebuilt = [this](TVTAscue *) { DrawCaption(); };
    Tree = FrameAscue->VTAscue1;
    Tree->AscueInitPtr = &DispAPI;
    // The connection is optional. Without it m_db stays empty, and the empty name is what
    // SaveSettings and RestoreSettings use to tell that there is no database.
    if (auto *db = static_cast<fb::Attachment *>(DispAPI.IBDBDisp)) {
        Tree->SetDatabase(db);
        m_db = db->database();
    }
    treeLayout->addWidget(FrameAscue);
    PgCtrl->addTab(PgTree, kFeatureTitle);
    PgEdit = new QWidget(PgCtrl);
    PgCtrl->addTab(PgEdit, QStringLiteral("Настройки просмотра"));
    // Needs PgEdit, the parent of the controls made there, and has to precede the font pass
    // further down, which walks the children of that page.
    buildViewSettings();
    WndStruct->setWidget(PgCtrl);
    addDockWidget(Qt::LeftDockWidgetArea, WndStruct);
    PgCtrl->setCurrentWidget(PgTree);

    // Actions.
    ActNewChart = makeAction(QStringLiteral("Новый график"), Qt::Key_F2);
    ActTree = makeAction(kFeatureTitle, Qt::Key_F3);
    ActEdit = makeAction(QStringLiteral("Настройки просмотра"), Qt::Key_F4);
    ActTree->setCheckable(true);
    ActEdit->setCheckable(true);
    ActOpen = makeAction(QStringLiteral("Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O));
    ActPrinter = makeAction(QStringLiteral("Принтер..."), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    ActIntervals = makeAction(QStringLiteral("Интервалы времени"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    ActMeasUnits = makeAction(QStringLiteral("Единицы измерения"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    ActPalette = makeAction(QStringLiteral("Набор красок"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    ActSettings = makeAction(QStringLiteral("Пользовательские настройки"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    ActTask = makeAction(QStringLiteral("Задание опроса"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
    ActInput = makeAction(QStringLiteral("Ввод показаний счетчика"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    ActCascade = makeAction(QStringLiteral("Расположить каскадом"), {});
    ActVert = makeAction(QStringLiteral("Расположить вертикально"), {});
    ActHorz = makeAction(QStringLiteral("Расположить горизонтально"), {});
    ActMinimize = makeAction(QStringLiteral("Свернуть все"), {});
    ActClose = makeAction(QStringLiteral("Закрыть все"), {});
    ActInfo = makeAction(QStringLiteral("О программе..."), {});
    ActQuit = makeAction(QStringLiteral("Закрыть"), QKeySequence(Qt::ALT | Qt::Key_F4));
    ActSave = makeAction(QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S));
    ActPreview = makeAction(QStringLiteral("Печать (предварительный просмотр)"), QKeySequence(Qt::CTRL | Qt::Key_P));
    ActExcel = makeAction(QStringLiteral("Excel"), {});
    ActRefresh = makeAction(QStringLiteral("Обновить"), Qt::Key_F5);
    ActViewChart = makeAction(QStringLiteral("График"), Qt::Key_F7);
    ActViewGrid = makeAction(QStringLiteral("Таблица"), Qt::Key_F8);
    ActToHhr = makeAction(QStringLiteral("Получасовки"), QKeySequence(Qt::ALT | Qt::Key_F1));
    ActToDay = makeAction(QStringLiteral("Сутки"), QKeySequence(Qt::ALT | Qt::Key_F2));
    ActToMon = makeAction(QStringLiteral("Месяцы"), QKeySequence(Qt::ALT | Qt::Key_F3));
    ActPeretoks = makeAction(QStringLiteral("Обработка перетоков"), {});
    ActProf = makeAction(QStringLiteral("Профиль нагрузки"), QKeySequence(Qt::ALT | Qt::Key_F5));
    ActBal = makeAction(QStringLiteral("Баланс/Суммарное потребление"), QKeySequence(Qt::ALT | Qt::Key_F6));
    ActDif = makeAction(QStringLiteral("Небаланс абсолютный"), QKeySequence(Qt::ALT | Qt::Key_F7));
    ActRel = makeAction(QStringLiteral("Небаланс относительный"), QKeySequence(Qt::ALT | Qt::Key_F8));
    ActGrowSum = makeAction(QStringLiteral("Нарастающий итог"), QKeySequence(Qt::ALT | Qt::Key_F9));
    // These actions are placeholders for the toolbar while no chart is on top. They stay disabled;
    // when a chart comes to the top, bindButton puts that chart's own actions in their place.
    for (QAction *a : {ActSave, ActPreview, ActExcel, ActRefresh, ActViewChart, ActViewGrid, ActToHhr, ActToDay,
                       ActToMon, ActPeretoks, ActProf, ActBal, ActDif, ActRel, ActGrowSum}) {
        a->setEnabled(false);
        a->setShortcutContext(Qt::WidgetShortcut); // the chart window's own actions take the keys
    }

    // The toolbar's pictures.
    const std::pair<QAction *, const char *> pictures[] = {
        {ActNewChart, "NewChart"}, {ActTree, "Tree"},         {ActEdit, "Edit"},         {ActOpen, "Open"},
        {ActSave, "Save"},         {ActPreview, "Print"},     {ActExcel, "Excel"},       {ActRefresh, "Refresh"},
        {ActViewChart, "Chart"},   {ActViewGrid, "Grid"},     {ActToHhr, "ToHhr"},       {ActToDay, "ToDay"},
        {ActToMon, "ToMon"},       {ActProf, "Prof"},         {ActBal, "Bal"},           {ActDif, "Dif"},
        {ActRel, "Rel"},           {ActGrowSum, "GrowSum"},   {ActPeretoks, "Peretoks"}, {ActTask, "Task"},
        {ActInput, "Input"},       {ActCascade, "Cascade"},   {ActHorz, "Horz"},         {ActVert, "Vert"},
        {ActMinimize, "Minimize"}, {ActClose, "Close"}};
    for (const auto &[action, picture] : pictures)
        action->setIcon(ToolPicture(QString::fromLatin1(picture)));

    // Toolbar.
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setMovable(false);
    ToolBar->addAction(ActNewChart);
    ToolBar->addSeparator();
    ToolBar->addAction(ActTree);
    ToolBar->addAction(ActEdit);
    ToolBar->addSeparator();
    ToolBar->addAction(ActOpen);
    // These go in as separate buttons and not with addAction, because the action behind such a
    // button changes with the top chart while its place and picture stay the same.
    BtnSave = mirrorButton(ActSave, false);
    BtnPrint = mirrorButton(ActPreview, false);
    BtnExcel = mirrorButton(ActExcel, false);
    ToolBar->addSeparator();
    BtnRefresh = mirrorButton(ActRefresh, false);
    BtnChart = mirrorButton(ActViewChart, true);
    BtnGrid = mirrorButton(ActViewGrid, true);
    ToolBar->addSeparator();
    BtnToHhr = mirrorButton(ActToHhr, true);
    BtnToDay = mirrorButton(ActToDay, true);
    BtnToMon = mirrorButton(ActToMon, true);
    ToolBar->addSeparator();
    BtnProf = mirrorButton(ActProf, true);
    BtnBal = mirrorButton(ActBal, true);
    BtnDif = mirrorButton(ActDif, true);
    BtnRel = mirrorButton(ActRel, true);
    ToolBar->addSeparator();
    BtnGrowSum = mirrorButton(ActGrowSum, true);
    BtnPeretoks = mirrorButton(ActPeretoks, true);
    ToolBar->addSeparator();
    ToolBar->addAction(ActTask);
    ToolBar->addAction(ActInput);
    ToolBar->addSeparator();
    ToolBar->addAction(ActCascade);
    ToolBar->addAction(ActHorz);
    ToolBar->addAction(ActVert);
    ToolBar->addSeparator();
    ToolBar->addAction(ActMinimize);
    ToolBar->addAction(ActClose);

    // Takes the actions made above and those of FrameAscue, so it cannot run earlier in the
    // constructor.
    buildMenus();

    // The desktop's fonts: the menu font for the structure window and the headers of its lists,
    // the status-bar font for the frame's status bar, and the menu font a point smaller (above 8
    // points) for the labels, edits and radio buttons of the view-settings page that have no font
    // of their own.
    const QFont menuFont = QApplication::font("QMenu");
    WndStruct->setFont(menuFont);
    Tree->header()->setFont(menuFont);
    CET->header()->setFont(menuFont);
    FrameAscue->StatusBar->setFont(QApplication::font("QStatusBar"));
    QFont smaller = menuFont;
    // A font sized in pixels reports -1 here and is left as it is, as is a font of 8 points or
    // less.
    if (smaller.pointSizeF() > 8)
        smaller.setPointSizeF(smaller.pointSizeF() - 1);
    for (QWidget *w : PgEdit->findChildren<QWidget *>())
        if ((qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
             qobject_cast<QRadioButton *>(w) || qobject_cast<QGroupBox *>(w)) &&
            !w->testAttribute(Qt::WA_SetFont))
            w->setFont(smaller);

    // Does nothing until BindChartHooks has supplied the dialog. The tree is handed over again at
    // each opening, so the dialog works on this window's tree.
    connect(ActNewChart, &QAction::triggered, this, [this] {
        if (!FrmNewChart)
            return;
        FrmNewChart->VTAscue = Tree;
        if (FrmNewChart->exec() != QDialog::Accepted)
            return;
        // The choice has to be written to ChartStruct before NewChart runs, since that call gets
        // no arguments.
        FrmNewChart->FillChartStruct(ChartStruct);
        NewChart();
    });
    // Connected to triggered and not to toggled: ActionListUpdate sets the check marks from code
    // many times a second, and setChecked emits only toggled, so those updates do not show or hide
    // the dock. ActEdit below relies on the same rule.
    connect(ActTree, &QAction::triggered, this, [this](bool on) {
        WndStruct->setVisible(on);
        if (on)
            PgCtrl->setCurrentWidget(PgTree);
        ActEdit->setChecked(false);
    });
    connect(ActEdit, &QAction::triggered, this, [this](bool on) {
        WndStruct->setVisible(on);
        if (on)
            PgCtrl->setCurrentWidget(PgEdit);
        ActTree->setChecked(false);
    });
    connect(ActOpen, &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Укажите файл графика"), QString(),
                                                          QStringLiteral("Файлы графиков LoadAnalyzerа (*.cla)"));
        if (file.isEmpty())
            return;
        // The override cursor is a stack, so each set needs its restore. Catching the error in
        // between lets a failed opening still reach the restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            OpenChart(file);
        } catch (const std::exception &e) {
            MsgErr(e, QStringLiteral("Ошибка открытия файла графика"));
        }
        QApplication::restoreOverrideCursor();
    });
    connect(ActIntervals, &QAction::triggered, this, [this] {
        if (!DatePickers)
            return;
        DatePickers->Edit(this);
        if (FrmNewChart)
            FrmNewChart->SetDTPs();
    });
    connect(ActMeasUnits, &QAction::triggered, this, [this] {
        TFrmMeasUnits d(this);
        d.exec();
    });
    connect(ActPalette, &QAction::triggered, this, [this] {
        TFrmPalette d(this);
        d.exec();
    });
    connect(ActSettings, &QAction::triggered, this, [this] {
        TFrmSettings d(QuitConfirmation, FrameAscue->StructEditConfirmation, Tree, kFeatureTitle.toLower(), this);
        d.exec();
    });
    connect(ActInput, &QAction::triggered, this, &TFrmMain::ActInputExecute);
    connect(ActTask, &QAction::triggered, this, &TFrmMain::ActTaskExecute);
    connect(ActCascade, &QAction::triggered, MdiArea, &QMdiArea::cascadeSubWindows);
    connect(ActHorz, &QAction::triggered, MdiArea, &QMdiArea::tileSubWindows);
    connect(ActVert, &QAction::triggered, this, [this] {
        // The tiling runs first, then AllignHorz arranges the charts that are not minimized. The
        // minimized state belongs to the sub-window around the form, hence the question to
        // parentWidget() and not to the form.
        MdiArea->tileSubWindows();
        std::vector<QWidget *> normal;
        for (QWidget *c : Children())
            if (chartOf(c) && !(c->parentWidget()->windowState() & Qt::WindowMinimized))
                normal.push_back(c);
        AllignHorz(normal);
    });
    connect(ActMinimize, &QAction::triggered, this, [this] {
        const auto list = MdiArea->subWindowList(QMdiArea::CreationOrder);
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            (*it)->showMinimized();
    });
    connect(ActClose, &QAction::triggered, this, [this] {
        try {
            // The loop runs over a copy of the list, so windows that close and leave the area do
            // not disturb it. The newest child is asked first.
            const auto list = MdiArea->subWindowList(QMdiArea::CreationOrder);
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                (*it)->close();
        } catch (...) {
            MsgError(QStringLiteral("Ошибка процедуры TFrmMain.ActCloseExecute"));
        }
    });
    connect(ActInfo, &QAction::triggered, this, [this] { ShowAboutWindow(this, 255, false); });
    connect(ActQuit, &QAction::triggered, this, &QWidget::close);

    // The idle update of the actions.
    m_idle = new QTimer(this);
    m_idle->setInterval(100);
    connect(m_idle, &QTimer::timeout, this, &TFrmMain::ActionListUpdate);
    m_idle->start();

    // The input action: granted and the library beside the program.
    ActInput->setVisible(DarivevODEBound() && Sh_CheckAction("InputIndicators", 0, 0) &&
                         QFileInfo::exists(QString::fromStdString(InputPluginPath())));

    // Brings the view-settings page to its state without a chart: dates at today, axis controls
    // disabled. The action update below then runs once at once, so the window does not wait for
    // the first timer tick.
    DoOnChartChanged(nullptr);
    ActionListUpdate();
    FrmMain = this;
}

TFrmMain::~TFrmMain() {
    // The global pointer is cleared only if it still means this window, so destroying one window
    // does not cut off another that has taken its place.
    if (FrmMain == this)
        FrmMain = nullptr;
    // Children go before the hooks that reach this window.
    MdiArea->closeAllSubWindows();
}

// The action is owned by the window and also added to it, which makes its shortcut work even where
// the action sits in no menu or toolbar. An empty key sequence gives an action without a shortcut.
QAction *TFrmMain::makeAction(const QString &caption, const QKeySequence &key) {
    auto *a = new QAction(caption, this);
    a->setShortcut(key);
    addAction(a);
    return a;
}

// The button starts with its placeholder action and remembers it in a property. That property is
// how bindButton finds the way back when no chart is on top.
QToolButton *TFrmMain::mirrorButton(QAction *placeholder, bool checkable) {
    auto *b = new QToolButton(ToolBar);
    b->setAutoRaise(true);
    b->setIconSize(QSize(32, 32));
    b->setCheckable(checkable);
    b->setDefaultAction(placeholder);
    b->setProperty("placeholder", QVariant::fromValue<QObject *>(placeholder));
    ToolBar->addWidget(b);
    return b;
}

// A null action means that no chart offers one, and the remembered placeholder comes back.
// ActionListUpdate calls this for its mirrored buttons at each tick, so the part that swaps
// actions runs only on a real change.
void TFrmMain::bindButton(QToolButton *button, QAction *action) {
    if (!action)
        action = qobject_cast<QAction *>(button->property("placeholder").value<QObject *>());
    if (button->defaultAction() != action) {
        // setDefaultAction replaces the button's picture with that of the new action, so the
        // toolbar picture is saved here and put back afterwards.
        const QIcon icon = button->icon();
        // A tool button keeps its earlier actions in its list when the default changes. They are
        // removed so that actions of former charts do not gather on the button.
        for (QAction *old : button->actions())
            button->removeAction(old);
        button->setDefaultAction(action);
        if (!icon.isNull())
            button->setIcon(icon);
    }
    if (button->isCheckable())
        button->setChecked(action->isChecked());
    // A hidden action does not hide the button; it only disables it in the next line. The toolbar
    // thus keeps its layout whichever chart is on top.
    button->setVisible(true);
    button->setEnabled(action->isVisible() && action->isEnabled());
}

void TFrmMain::buildViewSettings() {
    auto *v = new QVBoxLayout(PgEdit);
    v->setContentsMargins(2, 2, 2, 2);
    CET = new QTreeWidget(PgEdit);
    CET->setObjectName(QStringLiteral("CET"));
    CET->setHeaderLabels({QStringLiteral("график"), QStringLiteral("-->"), QStringLiteral("<--"), QStringLiteral("цвет")});
    CET->setRootIsDecorated(false);
    CET->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the edit key starts renaming through the view itself. The double click is handled in
    // eventFilter, because there it means different things in different columns.
    CET->setEditTriggers(QAbstractItemView::EditKeyPressed);
    CET->setItemDelegate(new ChartEditorDelegate(CET));
    CET->header()->setStretchLastSection(false);
    CET->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        CET->header()->resizeSection(c, 34);
    // Mouse events of an item view arrive at its viewport and not at the view, so the filter has
    // to sit there.
    CET->viewport()->installEventFilter(this);
    // itemChanged also comes from texts and roles set by code, and those roles live in column 0
    // too. ChartEditorCaption therefore drops calls made while m_cetFilling is set.
    connect(CET, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int column) {
        if (column == 0)
            ChartEditorCaption(row);
    });
    // Moving with the keys highlights the new row's profile.
    connect(CET, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *row, QTreeWidgetItem *) {
        TVProfilList *l = editedList();
        if (m_cetFilling || !l || !rowProfil(row))
            return;
        // Highlight may come back through the HighLightSeries hook to DoOnProfilFocused, which
        // sets the current row. With the flag raised this handler leaves at its first check and
        // the two do not call each other in a loop.
        const Flag filling(m_cetFilling);
        row->setSelected(true);
        l->Highlight(row->data(0, kIdx).toInt(), true);
    });
    v->addWidget(CET, 1);
    auto *pnl = new QWidget(PgEdit);
    pnl->setObjectName(QStringLiteral("PnlAxis"));
    auto *pv = new QVBoxLayout(pnl);
    pv->setContentsMargins(0, 0, 0, 0);
    // Data interval.
    auto *gi = new QGroupBox(QStringLiteral(" временной интервал данных "), pnl);
    auto *gil = new QHBoxLayout(gi);
    DTP1 = new TDragDateEdit(gi);
    DTP2 = new TDragDateEdit(gi);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP2->setObjectName(QStringLiteral("DTP2"));
    DTP1->setDisplayFormat(QStringLiteral("dd.MM.yy"));
    DTP2->setDisplayFormat(QStringLiteral("dd.MM.yy"));
    gil->addWidget(DTP1);
    gil->addWidget(DTP2);
    // Ctrl held at the moment of the pick extends the new dates from the top chart to the other
    // open charts.
    DTP1->OnPicked = [this](TDragDateEdit *e) { DatePicked(e, QApplication::keyboardModifiers() & Qt::ControlModifier); };
    DTP2->OnPicked = DTP1->OnPicked;
    pv->addWidget(gi);
    // Axes.
    auto axisBox = [&](const QString &title, QLabel *&eMax, QLabel *&eMin, QToolButton *&bMax, QToolButton *&bMin,
                       QCheckBox *&cMax, QCheckBox *&cMin) {
        auto *g = new QGroupBox(title, pnl);
        auto *l = new QGridLayout(g);
        l->setContentsMargins(4, 2, 4, 2);
        eMax = new QLabel(g);
        eMin = new QLabel(g);
        bMax = new QToolButton(g);
        bMin = new QToolButton(g);
        bMax->setText(QStringLiteral("..."));
        bMin->setText(QStringLiteral("..."));
        cMax = new QCheckBox(QStringLiteral("авто"), g);
        cMin = new QCheckBox(QStringLiteral("авто"), g);
        l->addWidget(new QLabel(QStringLiteral("макс."), g), 0, 0);
        l->addWidget(eMax, 0, 1);
        l->addWidget(bMax, 0, 2);
        l->addWidget(cMax, 0, 3);
        l->addWidget(new QLabel(QStringLiteral("мин."), g), 1, 0);
        l->addWidget(eMin, 1, 1);
        l->addWidget(bMin, 1, 2);
        l->addWidget(cMin, 1, 3);
        l->setColumnStretch(1, 1);
        for (QToolButton *b : {bMax, bMin})
            connect(b, &QToolButton::clicked, this, [this, b] { askLimit(b); });
        // clicked comes from the user and not from setChecked, so DoOnChartChanged can set the
        // boxes without starting this. One click writes the four automatic flags together and then
        // refreshes the limits shown.
        for (QCheckBox *c : {cMax, cMin})
            connect(c, &QCheckBox::clicked, this, [this] {
                TFrmViewData *top = chartOf(TopChild());
                if (!top || !top->Chart)
                    return;
                top->Chart->leftAxis()->setAutomaticMaximum(CBxYMax->isChecked());
                top->Chart->leftAxis()->setAutomaticMinimum(CBxYMin->isChecked());
                top->Chart->bottomAxis()->setAutomaticMaximum(CBxXMax->isChecked());
                top->Chart->bottomAxis()->setAutomaticMinimum(CBxXMin->isChecked());
                DoOnChartChanged(top->Chart);
            });
        pv->addWidget(g);
    };
    axisBox(QStringLiteral(" ось Y "), EdtYmax, EdtYmin, BtnYmax, BtnYmin, CBxYMax, CBxYMin);
    axisBox(QStringLiteral(" ось X "), EdtXmax, EdtXmin, BtnXmax, BtnXmin, CBxXMax, CBxXMin);
    // Appearance.
    auto *ga = new QGroupBox(QStringLiteral(" оформление "), pnl);
    auto *gal = new QGridLayout(ga);
    EdtColor = new QLineEdit(ga);
    EdtColor->setReadOnly(true);
    EdtColor->setObjectName(QStringLiteral("EdtColor"));
    // The style sheet only shows the colour; the value that the rest of the code reads is the
    // "color" property. Whoever changes one has to change the other.
    EdtColor->setStyleSheet(QStringLiteral("background: #ffffff"));
    EdtColor->setProperty("color", QColor(Qt::white));
    BtnColor = new QToolButton(ga);
    BtnColor->setText(QStringLiteral("..."));
    EdtLine = new QSpinBox(ga);
    EdtLine->setRange(1, 6);
    EdtLine->setValue(2);
    EdtFont = new QLineEdit(ga);
    EdtFont->setReadOnly(true);
    BtnFont = new QToolButton(ga);
    BtnFont->setText(QStringLiteral("..."));
    gal->addWidget(new QLabel(QStringLiteral("фон"), ga), 0, 0);
    gal->addWidget(EdtColor, 0, 1);
    gal->addWidget(BtnColor, 0, 2);
    gal->addWidget(new QLabel(QStringLiteral("линия"), ga), 1, 0);
    gal->addWidget(EdtLine, 1, 1);
    gal->addWidget(new QLabel(QStringLiteral("шрифт"), ga), 2, 0);
    gal->addWidget(EdtFont, 2, 1);
    gal->addWidget(BtnFont, 2, 2);
    auto *legend = new QGroupBox(QStringLiteral("легенда"), ga);
    auto *ll = new QGridLayout(legend);
    // The ids equal the loop index, and the buttons stand three to a row: id 4 goes to row 1,
    // column 1.
    RGrLegend = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto *r = new QRadioButton(kLegendItems[i], legend);
        RGrLegend->addButton(r, i);
        ll->addWidget(r, i / 3, i % 3);
    }
    RGrLegend->button(1)->setChecked(true);
    // idClicked is emitted for user clicks only, so checking a button from DoOnVPLChanged or
    // RestoreSettings shows the state without writing it to a chart.
    connect(RGrLegend, &QButtonGroup::idClicked, this,
            [this](int id) { LegendClicked(id, QApplication::keyboardModifiers() & Qt::ControlModifier); });
    gal->addWidget(legend, 3, 0, 1, 3);
    connect(BtnColor, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(EdtColor->property("color").value<QColor>(), this);
        // An invalid colour is how the dialog reports Cancel; the page and the charts then stay as
        // they are.
        if (!c.isValid())
            return;
        EdtColor->setProperty("color", c);
        EdtColor->setStyleSheet(QStringLiteral("background: ") + c.name());
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        for (TFrmViewData *ch : charts(true, ctrl))
            if (ch->Chart) {
                ch->Chart->setColor(c);
                ch->Chart->legend()->setColor(c);
                ch->Chart->title()->setColor(c);
            }
    });
    // valueChanged also fires for setValue from code. DoOnVPLChanged and RestoreSettings block the
    // signals for that reason, otherwise showing a value would write it into the charts.
    connect(EdtLine, &QSpinBox::valueChanged, this, [this](int w) {
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        for (TFrmViewData *ch : charts(true, ctrl))
            if (ch->VPL)
                ch->VPL->SetLineWidth(static_cast<uint8_t>(w));
    });
    connect(BtnFont, &QToolButton::clicked, this, [this] {
        bool ok = false;
        // The family comes from the text before the comma and the size from the "tag" property:
        // "Arial, 9" with tag 9 opens at Arial of 9 points. The edit's own font may be sized in
        // pixels, so its point size is not relied on.
        QFont start = EdtFont->font();
        start.setFamily(EdtFont->text().section(QLatin1Char(','), 0, 0));
        start.setPointSize(std::max(1, EdtFont->property("tag").toInt()));
        const QFont nf = QFontDialog::getFont(&ok, start, this);
        if (!ok)
            return;
        EdtFont->setFont(nf);
        EdtFont->setProperty("tag", nf.pointSize());
        EdtFont->setText(nf.family() + QStringLiteral(", ") + QString::number(nf.pointSize()));
        // The top chart takes the whole font, the others (with Ctrl) its name and size.
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        const QWidget *top = TopChild();
        for (TFrmViewData *ch : charts(true, ctrl))
            if (ch->Chart) {
                auto take = [&](QFont f) {
                    if (ch == top)
                        return nf;
                    f.setFamily(nf.family());
                    f.setPointSize(nf.pointSize());
                    return f;
                };
                ch->Chart->legend()->setFont(take(ch->Chart->legend()->font()));
                ch->Chart->title()->setFont(take(ch->Chart->title()->font()));
                ch->Chart->leftAxis()->setTitleFont(take(ch->Chart->leftAxis()->titleFont()));
            }
    });
    pv->addWidget(ga);
    v->addWidget(pnl);
    // The font shown: the form's.
    EdtFont->setProperty("tag", std::max(1, font().pointSize() > 0 ? font().pointSize() : 9));
    // The window font was set to 12 pixels, so its point size is reported as -1 and the tag falls
    // back to 9; the text shown is then the family followed by ", 9".
    EdtFont->setText(font().family() + QStringLiteral(", ") + EdtFont->property("tag").toString());
}

void TFrmMain::buildMenus() {
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addActions({ActNewChart, ActOpen, ActTree, ActEdit});
    file->addSeparator();
    file->addAction(ActQuit);
    MnStruct = menuBar()->addMenu(kFeatureTitle);
    MnStruct->addAction(FrameAscue->ActStructEdit);
    MnStruct->addSeparator();
    MnStruct->addActions({FrameAscue->ActShowLinkUSPD, FrameAscue->ActShowLinkTU, FrameAscue->ActConnect});
    MnStruct->addSeparator();
    QMenu *fields = MnStruct->addMenu(QStringLiteral("Отображаемое поле"));
    fields->setObjectName(QStringLiteral("MainMnLookupFields"));
    // The submenu is refilled from the frame's popup menu at each opening, after PrepareMenus has
    // brought that one up to date. The actions still belong to the frame's menu, so clear() takes
    // them out here without deleting them.
    connect(fields, &QMenu::aboutToShow, this, [this, fields] {
        FrameAscue->PrepareMenus();
        fields->clear();
        fields->addActions(FrameAscue->MnuLkpFld->actions());
    });
    MnStruct->addActions({FrameAscue->ActDir, FrameAscue->ActUnLink});
    QMenu *classes = MnStruct->addMenu(QStringLiteral("Класс объекта"));
    classes->setObjectName(QStringLiteral("MainMnClass"));
    connect(classes, &QMenu::aboutToShow, this, [this, classes] {
        FrameAscue->PrepareMenus();
        classes->clear();
        classes->addActions(FrameAscue->MnuClasses->actions());
    });
    MnStruct->addSeparator();
    MnStruct->addActions({FrameAscue->ActNodeIns, FrameAscue->ActNodeNew, FrameAscue->ActNodeDel});
    MnStruct->addSeparator();
    MnStruct->addActions({FrameAscue->ActNodeCopy, FrameAscue->ActNodeCut, FrameAscue->ActNodePaste});
    MnStruct->addSeparator();
    MnStruct->addAction(FrameAscue->ActRebuild);
    MainMnRebuildFrom = MnStruct->addMenu(QStringLiteral("Перестроить от..."));
    QAction *full = MainMnRebuildFrom->addAction(QStringLiteral("Полная структура"));
    // -1 marks the fixed item for the whole structure; the handler below turns a negative number
    // into root value 0. The other items carry the root value itself.
    full->setData(-1);
    full->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    connect(MainMnRebuildFrom, &QMenu::triggered, this, [this](QAction *a) {
        const int root = a->data().toInt();
        Tree->SetRootValue(root < 0 ? 0 : root);
        DrawCaption();
    });
    // The roots are read again at each opening of the structure menu, so the list follows changes
    // in the database.
    connect(MnStruct, &QMenu::aboutToShow, this, &TFrmMain::RebuildRootsMenu);
    MnReports = menuBar()->addMenu(QStringLiteral("Отчеты"));
    MnService = menuBar()->addMenu(QStringLiteral("Сервис"));
    MnService->addActions({ActPrinter, ActIntervals, ActMeasUnits, ActPalette, ActSettings, ActTask, ActInput});
    MnWindow = menuBar()->addMenu(QStringLiteral("Окно"));
    MnWindow->addActions({ActCascade, ActVert, ActHorz, ActMinimize, ActClose});
    connect(MnWindow, &QMenu::aboutToShow, this, &TFrmMain::MnWindowPopup);
    QMenu *info = menuBar()->addMenu(QStringLiteral("Инфо"));
    info->addAction(ActInfo);
    connect(MnService, &QMenu::aboutToShow, this, &TFrmMain::UpdatePrinterAction);
    connect(ActPrinter, &QAction::triggered, this, &TFrmMain::ActPrinterExecute);
    UpdatePrinterAction();

    // Static because its address, not its value, is passed to AddSubmenu: a pointer kept by the
    // report items stays valid after this function returns.
    static TVTAscue *treeRef = nullptr;
    treeRef = Tree;
    AddSubmenu(MnReports, &treeRef, &DispAPI, GetVeranProjectFile(), this);
    MnReports->menuAction()->setVisible(IfAnyReport());
    // The proxy is made on the name of the application's current style, so enabled items look as
    // elsewhere. A widget does not take ownership of the style set on it, hence the parent, which
    // deletes it with the window.
    auto *menuStyle = new DisabledMenuItemStyle(QApplication::style()->name());
    menuStyle->setParent(this);
    for (QMenu *m : menuBar()->findChildren<QMenu *>())
        m->setStyle(menuStyle);
}

// The tree roots of "Перестроить от...", after its fixed item.
void TFrmMain::RebuildRootsMenu() {
    // Without a database there are no roots to ask for, and the menu keeps what it had.
    if (!Tree->Database())
        return;
    QStringList roots;
    Tree->GetRoots(roots);
    const auto items = MainMnRebuildFrom->actions();
    // Starts at 1 to keep the fixed first item. The list is a copy, so removing actions from the
    // menu does not shift the indexes of the loop.
    for (int i = 1; i < items.size(); ++i) {
        MainMnRebuildFrom->removeAction(items[i]);
        delete items[i];
    }
    for (const QString &r : roots) {
        // A root comes as "number=caption": "17=North" gives an item "North" with data 17. The cut
        // is at the first sign, so the caption may contain more of them. Text without the sign
        // becomes the caption with data 0, the whole structure.
        const int eq = static_cast<int>(r.indexOf(QLatin1Char('=')));
        QAction *a = MainMnRebuildFrom->addAction(eq >= 0 ? r.mid(eq + 1) : r);
        a->setData(eq >= 0 ? r.left(eq).toInt() : 0);
    }
}

// The chart building's hooks.

void TFrmMain::BindChartHooks(TFrmNewChart *dialog) {
    // The hooks below hold a bare pointer to this window, so they may be called only while it
    // lives; UnbindChartHooks empties them. Until this runs, the new-chart action has no dialog
    // and does nothing.
    FrmNewChart = dialog;
    if (dialog)
        dialog->VTAscue = Tree;
    ::OnUserChanged = [this](const std::string &user) { this->OnUserChanged(QString::fromStdString(user)); };
    FormatChart = [this](TFrmViewData *f) { FormatNewChild(f); };
    RegisterChart = [this](TFrmViewData *f) { RegisterNewChild(f); };
    RefreshChartEditor = [this](TChart *c) { DoOnChartChanged(c); };
    RefreshChartView = [this](TVProfilList *v) { DoOnVPLChanged(v); };
    HighLightSeries = [this](TVProfilList *s, int i, bool h) { DoOnProfilFocused(s, i, h); };
    GetProfilInfo = [this](int32_t id) { DoOnProfilSelected(id); };
    VTAscue1 = Tree;
}

// Takes back what BindChartHooks set. The dialog is only forgotten here and not deleted, and the
// new-chart action stops responding.
void TFrmMain::UnbindChartHooks() {
    ::OnUserChanged = nullptr;
    FormatChart = nullptr;
    RegisterChart = nullptr;
    RefreshChartEditor = nullptr;
    RefreshChartView = nullptr;
    HighLightSeries = nullptr;
    GetProfilInfo = nullptr;
    VTAscue1 = nullptr;
    FrmNewChart = nullptr;
}

// Caption, user and structure root.

void TFrmMain::OnUserChanged(const QString &NewUser) {
    FCurrentUser = NewUser;
    DrawCaption();
}

// Rebuilds the whole title, for example "LoadAnalyzer [user]", and adds the name of the structure
// group when the tree is shown from a root above 0. If no node is found for the root, the quotes
// stay empty.
void TFrmMain::DrawCaption() {
    QString c = FCaption + QStringLiteral(" [") + FCurrentUser + QStringLiteral("]");
    if (Tree->RootValue() > 0) {
        std::atomic<int32_t> cell{Tree->RootValue()};
        TAscueNode *n = Tree->NodeBySRC(Tree->RootValue(), cell, nullptr, false, false);
        c += QStringLiteral(" :  cтруктурная группа \"") + (n ? Tree->Model()->displayText(n, 0) : QString()) +
             QStringLiteral("\"");
    }
    setWindowTitle(c);
}

// MDI children.

int TFrmMain::ChildId(const QWidget *child) { return child ? child->property(kChildIdProperty).toInt() : 0; }

// Returns the forms inside the sub-windows, oldest first, and skips a sub-window that holds no
// form.
QList<QWidget *> TFrmMain::Children() const {
    QList<QWidget *> out;
    for (QMdiSubWindow *w : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (w->widget())
            out << w->widget();
    return out;
}

// The area names no active child while the main window is inactive, for example during a dialog.
// The last entry of the stacking order is the topmost one and stands in for it; null comes back
// only when no form is found.
QWidget *TFrmMain::TopChild() const {
    QMdiSubWindow *w = MdiArea->activeSubWindow();
    if (!w) {
        const auto list = MdiArea->subWindowList(QMdiArea::StackingOrder);
        w = list.isEmpty() ? nullptr : list.last();
    }
    return w ? w->widget() : nullptr;
}

void TFrmMain::RegisterNewChild(QWidget *ChildForm) {
    if (!ChildForm)
        return;
    // The window list's id stays with the child; the tag only says whether it is active.
    const int id = MaxChildIdx++;
    ChildForm->setProperty(kChildIdProperty, id);
    ChildForm->setProperty("tag", 0);
    ChildForm->setAttribute(Qt::WA_DeleteOnClose);
    // The size and the active sub-window are read before addSubWindow, because adding the form may
    // resize it and change which child is active.
    const QSize want = ChildForm->size();
    QMdiSubWindow *previous = MdiArea->activeSubWindow();
    QMdiSubWindow *sub = MdiArea->addSubWindow(ChildForm);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The menu item is removed when the form is really destroyed and not when closing is asked
    // for, so a child that refuses to close keeps its item.
    connect(ChildForm, &QObject::destroyed, this, &TFrmMain::onChildDestroyed);
    // The separator comes with the first child and goes with the last one. Its -1 keeps it apart
    // from the children, whose ids have to be above 0 because the menu code skips other values.
    if (!m_windowSeparator) {
        m_windowSeparator = MnWindow->addSeparator();
        m_windowSeparator->setData(-1);
    }
    QAction *item = MnWindow->addAction(ChildForm->windowTitle());
    item->setCheckable(true);
    item->setData(id);
    // The item remembers the id and not the window, so a click can only reach a child that is
    // still in the area.
    connect(item, &QAction::triggered, this, [this, id] { ShowChildById(id); });
    sub->show();
    // A child that was given a size keeps it, within the area.
    if (ChildForm->testAttribute(Qt::WA_Resized) && want.isValid()) {
        // The frame is measured as the difference of the two sizes. A form of 600 x 400 in a frame
        // taking 8 x 30 asks for 608 x 430, cut to the area but not below the sub-window's
        // smallest size.
        const QSize extra = sub->size() - ChildForm->size();
        sub->resize((want + extra).boundedTo(MdiArea->viewport()->size()).expandedTo(sub->minimumSizeHint()));
    }
    // Each new child a step below and right of the one on top, back to the corner when it would
    // not fit.
    if (previous && !previous->isMinimized() && !previous->isMaximized()) {
        // In an area of 900 x 500 a window of 600 x 400 after one at (48, 48) goes to (72, 72).
        // After one at (96, 96) it would start at (120, 120) and pass the lower edge, so it goes
        // to (0, 0).
        const QPoint step = previous->pos() + QPoint(24, 24);
        const QRect room = MdiArea->viewport()->rect();
        sub->move(room.contains(QRect(step, sub->size())) ? step : QPoint(0, 0));
    }
    MdiArea->setActiveSubWindow(sub);
    // Called directly as well, so the page is filled even if the area sends no activation signal
    // while the main window is inactive. A second run only fills it again from the same child.
    onChildActivated(sub);
}

void TFrmMain::onChildActivated(QMdiSubWindow *w) {
    // The area reports no active child while the main window itself is inactive (a dialog is
    // open, another program has the focus): the top child stays the one shown.
    if (!w && !MdiArea->subWindowList().isEmpty())
        return;
    QWidget *child = w ? w->widget() : nullptr;
    // m_lastActive empties itself when its form is destroyed, so the old child is touched only
    // while it exists. Its tag goes to 0 before the new child gets 1.
    if (m_lastActive && m_lastActive != child) {
        m_lastActive->setProperty("tag", 0);
        if (!chartOf(child))
            DoOnVPLChanged(nullptr);
    }
    m_lastActive = child;
    if (!child)
        return;
    child->setProperty("tag", 1);
    if (TFrmViewData *ch = chartOf(child)) {
        // The order matters for a chart without a profile list: DoOnVPLChanged then resets the
        // dates and axis controls to their empty state, and the next call fills them from the
        // chart.
        DoOnVPLChanged(ch->VPL.get());
        DoOnChartChanged(ch->Chart);
    } else {
        DoOnVPLChanged(nullptr);
        if (auto *task = qobject_cast<TFmTask *>(child)) {
            task->Tree->setFocus();
            task->Tree->viewport()->update();
        }
    }
}

void TFrmMain::onChildDestroyed(QObject *form) {
    try {
        const int id = form->property(kChildIdProperty).toInt();
        // Both tests are needed: the guarded pointer may already have been cleared by the
        // destruction or may still point to this form. In either case the page must let go of the
        // profile list, which goes with the form.
        if (m_lastActive == nullptr || m_lastActive.data() == form)
            DoOnVPLChanged(nullptr);
        removeWindowItem(id);
    } catch (...) {
        MsgError(QStringLiteral("Ошибка процедуры TFrmMain.OnMDIChildClose"));
    }
}

void TFrmMain::removeWindowItem(int id) {
    bool anyLeft = false;
    // The loop runs over a copy of the action list, so an item can be deleted inside it. Actions
    // without data count as 0 and the separator has -1, so neither is taken for a child.
    for (QAction *a : MnWindow->actions()) {
        const int d = a->data().isValid() ? a->data().toInt() : 0;
        if (d > 0 && d == id)
            MnWindow->removeAction(a), delete a;
        else if (d > 0)
            anyLeft = true;
    }
    if (!anyLeft && m_windowSeparator) {
        MnWindow->removeAction(m_windowSeparator);
        delete m_windowSeparator;
        // Set to null so that RegisterNewChild makes a new separator for the next child.
        m_windowSeparator = nullptr;
    }
}

// Titles and the check mark are refreshed at opening time, since a child may have changed its
// title after it was registered. Items with an id of 0 or less are the fixed ones and are passed
// over.
void TFrmMain::MnWindowPopup() {
    const int top = ChildId(TopChild());
    const QList<QWidget *> kids = Children();
    for (QAction *a : MnWindow->actions()) {
        const int d = a->data().isValid() ? a->data().toInt() : 0;
        if (d <= 0)
            continue;
        a->setChecked(d == top);
        for (QWidget *c : kids)
            if (ChildId(c) == d) {
                a->setText(c->windowTitle());
                break;
            }
    }
}

void TFrmMain::ShowChildById(int id) {
    for (QMdiSubWindow *w : MdiArea->subWindowList()) {
        if (ChildId(w->widget()) != id)
            continue;
        // A minimized child opens maximized when the current one is maximized, so the area stays
        // in that mode; otherwise it gets its normal size. An id that matches no window changes
        // nothing.
        if (w->isMinimized()) {
            QMdiSubWindow *cur = MdiArea->activeSubWindow();
            if (cur && cur->isMaximized())
                w->showMaximized();
            else
                w->showNormal();
        }
        MdiArea->setActiveSubWindow(w);
        return;
    }
}

// Picks the charts an edit applies to. With (true, ctrl) that is the top chart, and with Ctrl the
// others too, minimized ones included. If the top child is a poll task and Ctrl is up, the result
// is empty.
std::vector<TFrmViewData *> TFrmMain::charts(bool includeTop, bool others) const {
    std::vector<TFrmViewData *> out;
    QWidget *top = TopChild();
    for (QWidget *c : Children())
        if (TFrmViewData *ch = chartOf(c))
            if ((c == top && includeTop) || (c != top && others))
                out.push_back(ch);
    return out;
}

// The chart hooks.

void TFrmMain::FormatNewChild(TFrmViewData *ChildForm) {
    // Works in the opposite direction to DoOnVPLChanged: here the page's current legend, colour,
    // line width and font are given to a new chart.
    if (!ChildForm || !ChildForm->Chart)
        return;
    TChart *c = ChildForm->Chart;
    // Gives -1 when no button is checked; that and id 4 both leave the legend hidden, and its
    // alignment is not touched.
    const int legend = RGrLegend->checkedId();
    c->legend()->setVisible(legend >= 0 && legend < 4);
    if (legend >= 0 && legend < 4)
        c->legend()->setAlignment(static_cast<platform::chart::LegendAlignment>(legend));
    const QColor bg = EdtColor->property("color").value<QColor>();
    c->setColor(bg);
    c->legend()->setColor(bg);
    c->title()->setColor(bg);
    if (ChildForm->VPL)
        ChildForm->VPL->SetLineWidth(static_cast<uint8_t>(EdtLine->value()));
    QFont f = EdtFont->font();
    f.setFamily(EdtFont->text().section(QLatin1Char(','), 0, 0));
    f.setPointSize(std::max(1, EdtFont->property("tag").toInt()));
    c->legend()->setFont(f);
    c->title()->setFont(f);
    c->leftAxis()->setTitleFont(f);
}

void TFrmMain::DoOnVPLChanged(TVProfilList *VPL) {
    // Held to the end of the function: clearing and filling the rows changes the current item and
    // the texts, which would otherwise be taken for highlighting and renaming by the user.
    const Flag filling(m_cetFilling);
    CET->clear();
    // Set before the rows are made, because refreshRow finds its profile through this pointer.
    // Rows get their contents only if the list is that of the top chart.
    m_cetList = VPL;
    QPalette pal = CET->palette();
    pal.setColor(QPalette::Base, QApplication::palette().color(VPL ? QPalette::Base : QPalette::Button));
    CET->setPalette(pal);
    if (!VPL) {
        DoOnChartChanged(nullptr);
        return;
    }
    TChart *chart = VPL->Chart();
    // A list with one direction needs a single check-box column, so the second is hidden and the
    // first loses its arrow heading.
    CET->setColumnHidden(2, VPL->UniDir());
    CET->headerItem()->setText(1, VPL->UniDir() ? QString() : QStringLiteral("-->"));
    CET->setColumnHidden(3, !(chart && chart->isEnabled()));
    for (size_t i = 0; i < VPL->Count(); ++i) {
        // Empty places in the list get no row, so a row's position may differ from the profile's
        // index. The index is therefore stored in kIdx and looked up from there.
        TVProfil *p = VPL->Items(i);
        if (!p)
            continue;
        auto *row = new QTreeWidgetItem(CET);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        row->setData(0, kIdx, static_cast<int>(i));
        refreshRow(row);
        if (p->Highlighted()) {
            CET->setCurrentItem(row);
            row->setSelected(true);
        }
    }
    // Showing the chart's dates is no pick of the user's.
    const QSignalBlocker b1(DTP1), b2(DTP2);
    DTP1->setMaximumDate(QDate::currentDate());
    DTP2->setMaximumDate(QDate::currentDate());
    TFrmViewData *top = chartOf(TopChild());
    // The interval is read only when the list belongs to the top chart; for another list the dates
    // stay as they are.
    if (TInterval *iv = top && top->VPL.get() == VPL ? chartInterval(top) : nullptr) {
        DTP1->setDate(DayToDate(std::floor(iv->Date1())));
        DTP2->setDate(DayToDate(std::floor(iv->Date2())));
    }
    if (chart) {
        // A hidden legend is shown as id 4, whatever alignment it keeps.
        const int legend = chart->legend()->visible() ? static_cast<int>(chart->legend()->alignment()) : 4;
        if (QAbstractButton *b = RGrLegend->button(legend))
            b->setChecked(true);
        EdtColor->setProperty("color", chart->color());
        EdtColor->setStyleSheet(QStringLiteral("background: ") + chart->color().name());
        const QFont f = chart->legend()->font();
        // A font sized in pixels has no point size, so its pixel size is taken as the number to
        // show, with 1 as the lower bound.
        const int size = f.pointSize() > 0 ? f.pointSize() : std::max(1, f.pixelSize());
        EdtFont->setFont(f);
        EdtFont->setProperty("tag", size);
        EdtFont->setText(f.family() + QStringLiteral(", ") + QString::number(size));
    }
    // Without the block, showing the list's width would run the spin box handler and write that
    // width back to charts, with Ctrl held to the other ones too.
    EdtLine->blockSignals(true);
    EdtLine->setValue(VPL->LineWidth());
    EdtLine->blockSignals(false);
}

// m_cetList is a bare pointer to something a chart owns. It is compared with the list of the top
// chart before use, so a pointer left from a closed or covered chart yields null and is not
// followed.
TVProfilList *TFrmMain::editedList() const {
    TFrmViewData *top = chartOf(TopChild());
    return m_cetList && top && top->VPL.get() == m_cetList ? m_cetList : nullptr;
}

// The index is checked against the present length, because the list may have become shorter since
// the row was made. Null means that the row no longer stands for a profile.
TVProfil *TFrmMain::rowProfil(QTreeWidgetItem *row) const {
    TVProfilList *l = editedList();
    if (!l || !row)
        return nullptr;
    const int i = row->data(0, kIdx).toInt();
    return i >= 0 && static_cast<size_t>(i) < l->Count() ? l->Items(static_cast<size_t>(i)) : nullptr;
}

// The row of a profile index (the rows are made again when the chart reports a changed list).
static QTreeWidgetItem *rowOf(QTreeWidget *cet, int idx) {
    for (int i = 0; i < cet->topLevelItemCount(); ++i)
        if (cet->topLevelItem(i)->data(0, kIdx).toInt() == idx)
            return cet->topLevelItem(i);
    return nullptr;
}

void TFrmMain::refreshRow(QTreeWidgetItem *row) {
    TVProfil *p = rowProfil(row);
    if (!p)
        return;
    // Without the flag, setText on column 0 would come back through itemChanged as a rename by the
    // user.
    const Flag filling(m_cetFilling);
    row->setText(0, QString::fromStdString(p->Caption()));
    row->setData(0, kVis1, p->Visible_1());
    row->setData(0, kVis2, p->Visible_2());
    row->setData(0, kEmp1, p->IsEmpty_1());
    row->setData(0, kEmp2, p->IsEmpty_2());
    row->setData(0, kClr, qcolor(p->Color()));
}

void TFrmMain::ChartEditorClick(QTreeWidgetItem *row, int column) {
    TVProfilList *l = editedList();
    TVProfil *p = rowProfil(row);
    if (!l || !p)
        return;
    // The index is kept because the calls below may make the chart report a changed list and so
    // rebuild the rows, after which the row pointer is no longer valid. The row is looked up by
    // index again at the end.
    const int idx = row->data(0, kIdx).toInt();
    {
    const Flag filling(m_cetFilling);
    if (column == 0) {
        // A click on the row that is already current and selected takes the highlight off; a click
        // on another row moves it there.
        if (CET->currentItem() == row && row->isSelected()) {
            row->setSelected(false);
            l->Highlight(idx, false);
        } else {
            CET->setCurrentItem(row);
            row->setSelected(true);
            l->Highlight(idx, true);
        }
    } else if (column == 1 || column == 2) {
        // A direction without data cannot be switched, in line with the greyed box the delegate
        // draws for it.
        if (!(column == 1 ? p->IsEmpty_1() : p->IsEmpty_2())) {
            if (column == 1)
                p->SetVisible1(!p->Visible_1());
            else
                p->SetVisible2(!p->Visible_2());
        }
    }
    }
    if ((row = rowOf(CET, idx)))
        refreshRow(row);
    CET->viewport()->update();
}

void TFrmMain::ChartEditorColor(QTreeWidgetItem *row) {
    TVProfil *p = rowProfil(row);
    if (!p)
        return;
    // The palette from its fifth entry gives the custom colours while the dialog has none.
    const int custom = std::min(QColorDialog::customCount(), std::max(0, static_cast<int>(Palette.size()) - 4));
    // White in all custom slots is taken to mean that nobody has filled them yet. Colours the user
    // has put there are not overwritten.
    bool none = true;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        none = none && QColorDialog::customColor(i) == QColor(Qt::white);
    // Slot i takes palette entry 4 + i. A palette of 12 entries offers 8 colours, and one of 4 or
    // fewer offers none.
    if (none)
        for (int i = 0; i < custom; ++i)
            QColorDialog::setCustomColor(i, qcolor(Palette[static_cast<size_t>(4 + i)]));
    // Kept for finding the row again after the dialog, whose event loop lets charts and the timer
    // go on working.
    const int idx = row->data(0, kIdx).toInt();
    QColorDialog dlg(this);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setCurrentColor(qcolor(p->Color()));
    // The rows may be made again while the dialog is open.
    if (dlg.exec() != QDialog::Accepted || !(row = rowOf(CET, idx)) || !(p = rowProfil(row)))
        return;
    p->SetColor(static_cast<uint32_t>(platform::color::fromQColor(dlg.selectedColor())));
    // The custom slots go back to the palette only after the dialog is accepted, and SaveSettings
    // then stores them with the palette.
    for (int i = 0; i < custom; ++i)
        Palette[static_cast<size_t>(4 + i)] = static_cast<uint32_t>(platform::color::fromQColor(QColorDialog::customColor(i)));
    if ((row = rowOf(CET, idx)))
        refreshRow(row);
    CET->viewport()->update();
}

void TFrmMain::ChartEditorCaption(QTreeWidgetItem *row) {
    // Changes made by the code itself arrive here too, through itemChanged, and are dropped; only
    // an edit by the user goes on to rename the profile.
    if (m_cetFilling)
        return;
    TVProfilList *l = editedList();
    TVProfil *p = rowProfil(row);
    if (!l || !p)
        return;
    const int idx = row->data(0, kIdx).toInt();
    // The index was taken before this call, as renaming, refreshing the series and highlighting
    // may each lead to new rows.
    p->SetCaption(row->text(0).toStdString());
    p->RefreshSeries();
    {
        const Flag filling(m_cetFilling);
        l->Highlight(idx, true);
    }
    if ((row = rowOf(CET, idx)))
        refreshRow(row);
}

bool TFrmMain::eventFilter(QObject *o, QEvent *e) {
    if (o == CET->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        auto *m = static_cast<QMouseEvent *>(e);
        QTreeWidgetItem *row = CET->itemAt(m->position().toPoint());
        // Returning false hands the event on to the view, so other buttons and the space below the
        // rows keep their usual behaviour.
        if (m->button() != Qt::LeftButton || !row)
            return false;
        // Only column 0 moves the focus; the other columns act on their row where it is.
        const int column = CET->columnAt(m->position().toPoint().x());
        // The first press of a double click has already gone through ChartEditorClick. The second
        // is consumed here, so a double click on a check box switches it once and not twice.
        if (e->type() == QEvent::MouseButtonDblClick) {
            if (column == 3)
                ChartEditorColor(row);
            else if (column == 0)
                CET->editItem(row, 0);
            return true;
        }
        ChartEditorClick(row, column);
        // The view does not see the press, so it does not move the selection by itself;
        // ChartEditorClick has done what the column calls for.
        return true;
    }
    return QMainWindow::eventFilter(o, e);
}

void TFrmMain::BackTreadIndicator(uint32_t Step, const std::string &Msg) {
    static const char *const cycle[4] = {"/", "–", "\\", "|"};
    // 0xFFFFFFFF reports an error and 0 the end; other steps turn the indicator through its four
    // signs, step 5 giving 5 % 4 = 1, the dash. The function sets widgets directly, so it has to
    // be called in the GUI thread. An empty message leaves the last text in place.
    if (Step == 0xFFFFFFFFu) {
        FrameAscue->StatusIndicator->setText(QStringLiteral("e"));
        FrameAscue->StatusBar->setToolTip(QStringLiteral("процедура статистического анализа вызвала ошибку"));
    } else if (Step == 0) {
        FrameAscue->StatusIndicator->setText(QStringLiteral(" "));
        FrameAscue->StatusBar->setToolTip(QStringLiteral("процедура статистического анализа завершена"));
    } else {
        FrameAscue->StatusIndicator->setText(QString::fromUtf8(cycle[Step % 4]));
        FrameAscue->StatusBar->show();
    }
    if (!Msg.empty())
        FrameAscue->StatusText->setText(QString::fromStdString(Msg));
}

void TFrmMain::DoOnChartChanged(TChart *Chart) {
    // The dates can be changed for a chart window even while its chart is disabled, for example to
    // choose another range; the axis controls need an enabled chart.
    const bool on = Chart != nullptr && Chart->isEnabled();
    DTP1->setEnabled(Chart != nullptr);
    DTP2->setEnabled(Chart != nullptr);
    // Showing the chart's dates is no pick of the user's.
    const QSignalBlocker b1(DTP1), b2(DTP2);
    DTP1->setMaximumDate(QDate::currentDate());
    DTP2->setMaximumDate(QDate::currentDate());
    TFrmViewData *top = chartOf(TopChild());
    // Dates are taken only when the chart is the one of the top window. For another chart they
    // stay as they are, and for none they go to today.
    if (TInterval *iv = Chart && top && top->Chart == Chart ? chartInterval(top) : nullptr) {
        DTP1->setDate(DayToDate(std::floor(iv->Date1())));
        DTP2->setDate(DayToDate(std::floor(iv->Date2())));
    } else if (!Chart) {
        DTP1->setDate(QDate::currentDate());
        DTP2->setDate(QDate::currentDate());
    }
    // One row for each limit, so the four follow the same rules; isMax and isY choose the axis and
    // the end to read.
    const struct {
        QCheckBox *box;
        QToolButton *button;
        QLabel *label;
        bool isMax, isY;
    } rows[] = {{CBxYMax, BtnYmax, EdtYmax, true, true},
                {CBxYMin, BtnYmin, EdtYmin, false, true},
                {CBxXMax, BtnXmax, EdtXmax, true, false},
                {CBxXMin, BtnXmin, EdtXmin, false, false}};
    for (const auto &r : rows) {
        r.box->blockSignals(true);
        r.box->setEnabled(on);
        if (on) {
            auto *axis = r.isY ? Chart->leftAxis() : Chart->bottomAxis();
            r.box->setChecked(r.isMax ? axis->automaticMaximum() : axis->automaticMinimum());
            const double v = r.isMax ? axis->maximum() : axis->minimum();
            r.label->setText(r.isY ? valueText(v) : timeText(v));
        } else {
            // The half-checked state stands for no value while there is no enabled chart to read
            // from.
            r.box->setCheckState(Qt::PartiallyChecked);
            r.label->clear();
        }
        r.box->blockSignals(false);
        // The button for typing a limit is offered only while that limit is not automatic.
        r.button->setVisible(on && !r.box->isChecked());
        r.label->setVisible(on);
    }
}

void TFrmMain::DoOnProfilFocused(TVProfilList *, int Index, bool Highlighted) {
    // The highlight comes from the chart here, so the flag keeps the change of the current row
    // from being sent back to the chart as a new highlight.
    const Flag filling(m_cetFilling);
    for (int i = 0; i < CET->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = CET->topLevelItem(i);
        if (row->data(0, kIdx).toInt() == Index) {
            row->setSelected(Highlighted);
            if (Highlighted)
                CET->setCurrentItem(row);
        }
    }
}

void TFrmMain::DoOnProfilSelected(int32_t RecId) {
    // With the tree page in view the record is shown as a node there, and if no node is found
    // nothing happens. Otherwise the record is opened through the API, provided that function is
    // set.
    if (WndStruct->isVisible() && PgCtrl->currentWidget() == PgTree) {
        if (TAscueNode *n = Tree->FindNodeByLink(RecId))
            Tree->FocuseNode(n);
    } else if (DispAPI.ShowDocRecord) {
        DispAPI.ShowDocRecord(RecId);
    }
}

// The view-settings page.

void TFrmMain::askLimit(QToolButton *button) {
    TFrmViewData *top = chartOf(TopChild());
    if (!top || !top->Chart)
        return;
    const bool isY = button == BtnYmax || button == BtnYmin;
    const bool isMax = button == BtnYmax || button == BtnXmax;
    auto *axis = isY ? top->Chart->leftAxis() : top->Chart->bottomAxis();
    double v = isMax ? axis->maximum() : axis->minimum();
    const QString title = isY ? (isMax ? QStringLiteral("Максимум по оси Y") : QStringLiteral("Минимум по оси Y"))
                              : (isMax ? QStringLiteral("Максимум по оси X:") : QStringLiteral("Минимум по оси X"));
    bool ok;
    if (isY) {
        // The value is rounded to the text the page shows, so 12.3456789 is offered as 12.34568
        // and accepting the dialog unchanged sets that figure.
        v = valueText(v).toDouble();
        try {
            // A result of 1 counts as accepted. Text that is not a number arrives as
            // invalid_argument and is treated as a cancel after the message.
            ok = AskRealValue(v, QStringLiteral("Ввод числа"), title) == 1;
        } catch (const std::invalid_argument &) {
            MsgError(QStringLiteral("Введено не число"));
            ok = false;
        }
    } else {
        ok = AskDateTimeValue(v, QStringLiteral("Ввод даты и времени"), title) == 1;
    }
    if (ok)
        ApplyAxisLimit(button, v);
}

// Sets one end of an axis, chosen by the button, and refuses a value that would cross the other
// end: with a minimum of 10, a maximum of 8 shows a message, leaves the axis alone and returns
// false, while 10 is accepted. On success the page is refreshed from the chart.
bool TFrmMain::ApplyAxisLimit(QToolButton *button, double value) {
    TFrmViewData *top = chartOf(TopChild());
    if (!top || !top->Chart)
        return false;
    const bool isY = button == BtnYmax || button == BtnYmin;
    const bool isMax = button == BtnYmax || button == BtnXmax;
    auto *axis = isY ? top->Chart->leftAxis() : top->Chart->bottomAxis();
    auto text = [isY](double v) { return isY ? valueText(v) : timeText(v); };
    if (isMax) {
        if (value < axis->minimum()) {
            MsgError(QStringLiteral("Введенное значение максимума меньше текущего значения минимума ") +
                     text(axis->minimum()));
            return false;
        }
        axis->setMaximum(value);
    } else {
        if (value > axis->maximum()) {
            MsgError(QStringLiteral("Введенное значение минимума больше текущего значения максимума ") +
                     text(axis->maximum()));
            return false;
        }
        axis->setMinimum(value);
    }
    DoOnChartChanged(top->Chart);
    return true;
}

void TFrmMain::DatePicked(TDragDateEdit *edit, bool ctrl) {
    // The date just picked wins and the other one follows: with the 10th picked as begin and the
    // 5th as end, the end becomes the 10th. The begin therefore does not pass the end.
    const bool begin = edit == DTP1;
    if (begin && DTP2->date() < DTP1->date())
        DTP2->setDate(DTP1->date());
    if (!begin && DTP1->date() > DTP2->date())
        DTP1->setDate(DTP2->date());
    const double d1 = DateToDay(DTP1->date()), d2 = DateToDay(DTP2->date());
    for (TFrmViewData *ch : charts(true, ctrl)) {
        TInterval *iv = chartInterval(ch);
        if (!iv)
            continue;
        // The zoom is undone first, as it refers to the range being replaced.
        if (ch->Chart)
            ch->Chart->undoZoom();
        // The date that was not picked is set with OnChangedEnabled off and the picked one with it
        // on, so the change is reported when both ends already hold their new values and not
        // halfway.
        iv->OnChangedEnabled = false;
        if (begin)
            iv->SetDate2(d2);
        else
            iv->SetDate1(d1);
        iv->OnChangedEnabled = true;
        if (begin)
            iv->SetDate1(d1);
        else
            iv->SetDate2(d2);
    }
}

void TFrmMain::LegendClicked(int item, bool ctrl) {
    for (TFrmViewData *ch : charts(true, ctrl)) {
        if (!ch->Chart)
            continue;
        // Choosing a side also shows a hidden legend. Id 4 only hides it, so the chart keeps the
        // last alignment.
        if (item >= 0 && item < 4) {
            ch->Chart->legend()->setAlignment(static_cast<platform::chart::LegendAlignment>(item));
            ch->Chart->legend()->setVisible(true);
        } else {
            ch->Chart->legend()->setVisible(false);
        }
    }
}

// Actions.

void TFrmMain::ActionListUpdate() {
    // Runs from a timer slot, and Qt does not support exceptions leaving a slot, so errors end
    // here in a message.
    try {
        const QList<QMdiSubWindow *> subs = MdiArea->subWindowList();
        // Minimized windows do not count: arranging needs at least two visible ones and minimizing
        // at least one, while closing needs just an existing window.
        int shown = 0;
        for (QMdiSubWindow *w : subs)
            if (!w->isMinimized())
                ++shown;
        ActClose->setEnabled(!subs.isEmpty());
        ActMinimize->setEnabled(shown > 0);
        ActCascade->setEnabled(shown > 1);
        ActVert->setEnabled(shown > 1);
        ActHorz->setEnabled(shown > 1);

        // With everything minimized no chart counts as the top one, and the buttons go back to
        // their placeholders.
        QWidget *top = shown > 0 ? TopChild() : nullptr;
        TFrmViewData *chart = chartOf(top);
        // Pairs each toolbar button with the function that fetches the matching action of a chart.
        // A new mirrored button needs its entry here, or it would stay on its disabled
        // placeholder.
        const std::pair<QToolButton *, QAction *(*)(QWidget *)> mirrored[] = {
            {BtnSave, GetActSave},       {BtnExcel, GetActExcel},       {BtnPrint, GetActPrint},
            {BtnRefresh, GetActRefresh}, {BtnChart, GetActViewChart},   {BtnGrid, GetActViewGrid},
            {BtnToHhr, GetActToHhr},     {BtnToDay, GetActToDay},       {BtnToMon, GetActToMon},
            {BtnGrowSum, GetActGrowSum}, {BtnPeretoks, GetActPeretoks}, {BtnProf, GetActProf},
            {BtnBal, GetActBal},         {BtnDif, GetActDif},           {BtnRel, GetActRel}};
        for (const auto &[button, getter] : mirrored)
            bindButton(button, chart ? getter(chart) : nullptr);
        // Three cases: a disabled button shows just the name of the function, a pressed one says
        // that the two flows are kept apart, a released one that they are summed.
        QString hint = !BtnPeretoks->isEnabled()   ? QStringLiteral("обработка перетоков")
                       : BtnPeretoks->isChecked() ? QStringLiteral("прямой и обратный потоки энергии обрабатываются отдельно")
                                                  : QStringLiteral("прямой и обратный потоки энергии суммируются");
        if (BtnPeretoks->toolTip() != hint)
            BtnPeretoks->setToolTip(hint);

        const bool treeShown = WndStruct->isVisible() && PgCtrl->currentWidget() == PgTree;
        ActTree->setChecked(treeShown);
        ActEdit->setChecked(WndStruct->isVisible() && PgCtrl->currentWidget() == PgEdit);
        MnStruct->setEnabled(ActTree->isChecked());
        MnReports->setEnabled(Allow != 0);
        TAscueNode *focused = Tree->FocusedNode();
        ActInput->setEnabled(treeShown && Tree->IsTU(focused));
        ActTask->setEnabled(treeShown);
        // A new chart needs the tree page in view, a focused node that is a TU or has children,
        // and a selection that yields something to draw.
        ActNewChart->setEnabled(treeShown && focused && (Tree->IsTU(focused) || Tree->Model()->hasChildren(Tree->Model()->indexOf(focused))) &&
                                !LoadAnalyzerChart::GetSortedSelection(Tree, false).empty());
    } catch (...) {
        MsgError(QStringLiteral("Ошибка функции TFrmMain.ActionList1Update"));
    }
}

// Poll task windows.

void TFrmMain::ActTaskExecute() {
    // The ids go to the task as one comma-separated text, such as "12,15,20". A null result means
    // that no task window was made.
    QStringList ids;
    Tree->GetTUs(ids, 0);
    TFmTask *task = FrmTask::Execute(ids.join(QLatin1Char(',')).toStdString());
    if (!task)
        return;
    const std::vector<TAscueNode *> selected = Tree->SelectedNodes();
    QString name;
    // One selected node gives its own displayed text; for several, or none, MakeCaption puts the
    // name together.
    if (selected.size() == 1)
        name = Tree->Model()->displayText(selected.front(), 0);
    else
        name = QString::fromStdString(Tree->MakeCaption(selected, ntCapt, ntNone, 1));
    // The number in the title is the count of task windows now open plus one, so it is a label and
    // not a lasting id.
    int open = 0;
    for (QWidget *c : Children())
        open += qobject_cast<TFmTask *>(c) != nullptr;
    task->setWindowTitle(QStringLiteral("Задание опроса \"") + name + QStringLiteral("\" №") + QString::number(open + 1));
    // Comes after the title is set, because the window menu takes its item text from the title at
    // registration. It also puts the form into the sub-window that is then narrowed below.
    RegisterNewChild(task);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(task->parentWidget()))
        sub->resize(task->minimumSizeHint().width(), sub->height());
}

// Manual input.

std::string TFrmMain::InputPluginPath() { return platform::programFolder() + platform::platformFileName("InputDialogPlugin.dll"); }

void TFrmMain::ActInputExecute() {
    // The library is loaded at the first use and kept for later calls. The entry point is cleared
    // before each attempt, so a failed load leaves no old pointer behind.
    if (!m_input->module.isLoaded()) {
        m_input->Execute = nullptr;
        if (!m_input->module.load(InputPluginPath())) {
            MsgInfo(QStringLiteral("Не установлен модуль ручного ввода показаний счетчиков \"") +
                    QString::fromStdString(platform::platformFileName("InputDialogPlugin.dll")) + QStringLiteral("\"."));
            return;
        }
        m_input->Execute = m_input->module.function<Input::TProcDlgInput>("Execute");
    }
    if (!m_input->Execute)
        return;
    TAscueNode *n = Tree->FocusedNode();
    if (!n)
        return;
    // The node is fetched before the selection is cleared and then focused again, so the tree
    // shows just the node whose record the dialog gets.
    Tree->clearSelection();
    Tree->FocuseNode(n);
    // The date goes by address, so the plugin can change it; the value left there is used for the
    // next call and stored by SaveSettings.
    m_input->Execute(&DispAPI, n->Data.ObjLink, &FDlgInputDate);
}

// The printer.

void TFrmMain::UpdatePrinterAction() {
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    ActPrinter->setEnabled(!printers.isEmpty());
    QString name;
    if (!printers.isEmpty()) {
        // The order of preference is the printer chosen in the program if it is still installed,
        // then the system default, then the first in the list. With no printers the name stays
        // empty and the hint says so.
        name = QPrinterInfo::defaultPrinter().printerName();
        for (const QPrinterInfo &p : printers)
            if (p.printerName() == SelectedPrinterName())
                name = p.printerName();
        if (name.isEmpty())
            name = printers.front().printerName();
    }
    ActPrinter->setToolTip(name.isEmpty() ? QStringLiteral("принтер: не найден") : QStringLiteral("принтер: ") + name);
}

void TFrmMain::ActPrinterExecute() {
    // The list is read again first, since printers may have come or gone since the last look;
    // without one the dialog is not opened.
    UpdatePrinterAction();
    if (!ActPrinter->isEnabled())
        return;
    // This printer object serves the dialog alone. What lasts is the name, kept through the
    // reference that SelectedPrinterName returns.
    QPrinter printer;
    if (!SelectedPrinterName().isEmpty())
        printer.setPrinterName(SelectedPrinterName());
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Принтер"));
    if (dlg.exec() == QDialog::Accepted)
        SelectedPrinterName() = printer.printerName();
    UpdatePrinterAction();
}

// Structure window.

int TFrmMain::StructTag() const {
    // 0 is floating, 1 the left side and 2 the right side; DockStruct takes the same codes, and
    // they are what the settings store.
    if (WndStruct->isFloating())
        return 0;
    return dockWidgetArea(WndStruct) == Qt::RightDockWidgetArea ? 2 : 1;
}

// The reverse of StructTag. Values other than 1 and 2 make the window float, so an unknown stored
// code still gives a usable window.
void TFrmMain::DockStruct(int tag) {
    if (tag == 1 || tag == 2) {
        WndStruct->setFloating(false);
        addDockWidget(tag == 1 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, WndStruct);
    } else {
        WndStruct->setFloating(true);
    }
}

// Settings.

void TFrmMain::SaveSettings() {
    // Section and value names here have to match those in RestoreSettings, where a value that is
    // not found silently falls back to its default.
    TRegIniFile reg(QString::fromLatin1(kLoadAnalyzerKey));
    const QString m = QStringLiteral("MainForm");
    auto put = [&](const QString &sec, const QString &name, const QVariant &v) { reg.WriteString(sec, name, v.toString()); };
    put(m, QStringLiteral("Left"), geometry().left());
    put(m, QStringLiteral("Top"), geometry().top());
    put(m, QStringLiteral("Width"), geometry().width());
    put(m, QStringLiteral("Height"), geometry().height());
    put(m, QStringLiteral("State"), isMaximized() ? 2 : isMinimized() ? 1 : 0);
    put(m, QStringLiteral("WndStruct.Tag"), StructTag());
    put(m, QStringLiteral("WndStruct.Width"), WndStruct->width());
    put(m, QStringLiteral("WndStruct.Height"), WndStruct->height());
    put(m, QStringLiteral("WndStruct.Left"), WndStruct->x());
    put(m, QStringLiteral("WndStruct.Top"), WndStruct->y());
    // Asks whether the dock would be visible with the main window shown, so a main window that is
    // hidden or minimized at this moment does not store the dock as closed.
    put(m, QStringLiteral("WndStruct.Visible"), WndStruct->isVisibleTo(this) ? 1 : 0);
    // With no printer installed the stored name is left alone, so it can be found again once the
    // printer is back.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        put(m, QStringLiteral("WndStruct.Printer"),
            SelectedPrinterName().isEmpty() ? QPrinterInfo::defaultPrinter().printerName() : SelectedPrinterName());
    put(m, QStringLiteral("RootValue"), Tree->RootValue());
    // The database is stored with the root value because a root number has meaning only within its
    // own database; RestoreSettings compares the two.
    put(m, QStringLiteral("DB"), QString::fromStdString(m_db.empty() ? std::string("nothing") : m_db));
    put(m, QStringLiteral("SaveDialog"), property("saveDir").toString());
    put(m, QStringLiteral("OpenDialog"), property("openDir").toString());
    PaletteSaveIni(reg);
    put(m, QStringLiteral("Chart.LinePenWidth"), EdtLine->value());
    // The mask drops the alpha byte: white is stored as 16777215 and red as 16711680.
    put(m, QStringLiteral("Chart.Color"), static_cast<qint64>(EdtColor->property("color").value<QColor>().rgb() & 0xFFFFFF));
    put(m, QStringLiteral("Chart.FontSize"), EdtFont->property("tag").toInt());
    put(m, QStringLiteral("Chart.FontName"), EdtFont->text().section(QLatin1Char(','), 0, 0));
    put(m, QStringLiteral("Chart.FontStyleBold"), EdtFont->font().bold() ? 1 : 0);
    put(m, QStringLiteral("Chart.FontStyleItalic"), EdtFont->font().italic() ? 1 : 0);
    put(m, QStringLiteral("Chart.LegendAlignment"), RGrLegend->checkedId());
    // Units of the display quantities, then the user-defined units.
    const QString mu = QStringLiteral("MeasuringUnits");
    // A quantity whose unit is among MeasUnits is written by the loop after this one under its
    // name there. This loop writes only the remaining ones, under the name of the quantity.
    for (PPhysUnits *q : MainMeasUnits) {
        if (!*q)
            continue;
        bool named = false;
        for (const auto &[name, unit] : MeasUnits)
            named = named || unit == *q;
        if (!named)
            put(mu, QString::fromStdString((*q)->GetPhys()), QString::fromStdString((*q)->Capt()));
    }
    // The key is the part of the name before the equals sign, or the whole name when it has none.
    // RestoreSettings cuts it in the same way.
    for (const auto &[name, unit] : MeasUnits)
        if (unit)
            put(mu, QString::fromStdString(name.substr(0, name.find('='))), QString::fromStdString(unit->Capt()));
    PhysUnitsSaveRegIni(reg, "MeasuringUnits");
    const QString fm = QStringLiteral("Formats");
    put(fm, QStringLiteral("PrdSignificantDigits"), GvPrdSignificantDigits);
    put(fm, QStringLiteral("PrdPrecisionDigitsMax"), GvPrdPrecisionDigitsMax);
    put(fm, QStringLiteral("PrdPrecisionDigitsMin"), GvPrdPrecisionDigitsMin);
    put(fm, QStringLiteral("NoPrdSignificantDigits"), GvNoPrdSignificantDigits);
    put(fm, QStringLiteral("NoPrdPrecisionDigitsMax"), GvNoPrdPrecisionDigitsMax);
    put(fm, QStringLiteral("NoPrdPrecisionDigitsMin"), GvNoPrdPrecisionDigitsMin);
    put(fm, QStringLiteral("TblSignificantDigits"), GvTblSignificantDigits);
    put(fm, QStringLiteral("TblPrecisionDigitsMax"), GvTblPrecisionDigitsMax);
    put(fm, QStringLiteral("TblPrecisionDigitsMin"), GvTblPrecisionDigitsMin);
    const QString ds = QStringLiteral("DlgSearch");
    put(ds, QStringLiteral("SearchString"), FrameAscue->RectSearchDlg.Text);
    put(ds, QStringLiteral("PosX"), FrameAscue->RectSearchDlg.X);
    put(ds, QStringLiteral("PosY"), FrameAscue->RectSearchDlg.Y);
    put(ds, QStringLiteral("CaseSensitive"), FrameAscue->RectSearchDlg.CaseSensitive ? 1 : 0);
    const QString us = QStringLiteral("User Settings");
    put(us, QStringLiteral("QuitConfirmation"), QuitConfirmation ? 1 : 0);
    put(us, QStringLiteral("StructEditConfirmation"), FrameAscue->StructEditConfirmation ? 1 : 0);
    put(us, QStringLiteral("RefreshConfirmation"), GvRefreshConfirmation ? 1 : 0);
    put(us, QStringLiteral("GvSavingIntervalKind"), static_cast<int>(GvSavingIntervalKind));
    const QFont tf = Tree->font();
    put(us, QStringLiteral("Tree.FontName"), tf.family());
    put(us, QStringLiteral("Tree.FontSize"), tf.pointSize());
    put(us, QStringLiteral("Tree.FontStyleBold"), tf.bold() ? 1 : 0);
    put(us, QStringLiteral("Tree.FontStyleItalic"), tf.italic() ? 1 : 0);
    // Today is stored as 0.
    const double day = std::floor(FDlgInputDate);
    // Storing 0 lets the next run begin with its own current day. Storing the number itself would
    // bring back the day of this run. Another chosen day is kept as its day number.
    put(QStringLiteral("DlgInput"), QStringLiteral("DlgInputDate"), day == today() ? 0 : static_cast<qint64>(day));
    reg.Sync();
}

void TFrmMain::RestoreSettings() {
    TRegIniFile reg(QString::fromLatin1(kLoadAnalyzerKey));
    const QString m = QStringLiteral("MainForm");
    // A missing value and text that is not a whole number both give the default, so a damaged
    // entry does not turn into 0.
    auto num = [&](const QString &sec, const QString &name, qint64 def) {
        bool ok = false;
        const qint64 v = reg.ReadString(sec, name).toLongLong(&ok);
        return ok ? v : def;
    };
    // The stored width serves as the sign that a geometry was saved before; at a first start the
    // size from the constructor stays.
    if (reg.ValueExists(m, QStringLiteral("Width"))) {
        setGeometry(static_cast<int>(num(m, QStringLiteral("Left"), x())), static_cast<int>(num(m, QStringLiteral("Top"), y())),
                    static_cast<int>(num(m, QStringLiteral("Width"), width())),
                    static_cast<int>(num(m, QStringLiteral("Height"), height())));
    }
    const int tag = static_cast<int>(num(m, QStringLiteral("WndStruct.Tag"), 1));
    // Docking comes before sizing because the two states are sized in different ways: a docked
    // window through resizeDocks, with its width only, and a floating one by its own position and
    // size.
    DockStruct(tag);
    const int w = static_cast<int>(num(m, QStringLiteral("WndStruct.Width"), WndStruct->minimumWidth()));
    const int h = static_cast<int>(num(m, QStringLiteral("WndStruct.Height"), WndStruct->minimumHeight()));
    if (tag == 1 || tag == 2) {
        resizeDocks({WndStruct}, {std::max(w, WndStruct->minimumWidth())}, Qt::Horizontal);
    } else {
        WndStruct->move(static_cast<int>(num(m, QStringLiteral("WndStruct.Left"), 0)),
                        static_cast<int>(num(m, QStringLiteral("WndStruct.Top"), ToolBar->height() + 1)));
        WndStruct->resize(w, h);
    }
    WndStruct->setVisible(num(m, QStringLiteral("WndStruct.Visible"), 1) != 0);
    // The stored printer, while it is still installed.
    const QString printer = reg.ReadString(m, QStringLiteral("WndStruct.Printer"));
    if (!printer.isEmpty())
        for (const QPrinterInfo &p : QPrinterInfo::availablePrinters())
            if (p.printerName() == printer)
                SelectedPrinterName() = printer;
    UpdatePrinterAction();
    // The root is used only if the stored database name equals the present one and is not empty;
    // otherwise the tree is shown from 0. The word "nothing" takes the place of an empty name.
    const QString db = reg.ReadString(m, QStringLiteral("DB"), QStringLiteral("nothing"));
    const int root = db == QString::fromStdString(m_db) && !m_db.empty() ? static_cast<int>(num(m, QStringLiteral("RootValue"), 0)) : 0;
    // Without a journal database there is no structure to show.
    if (!m_db.empty() && root != Tree->RootValue())
        Tree->SetRootValue(root);
    setProperty("saveDir", reg.ReadString(m, QStringLiteral("SaveDialog")));
    setProperty("openDir", reg.ReadString(m, QStringLiteral("OpenDialog")));
    PaletteLoadIni(reg);
    // The signals are blocked so that loading the width does not count as an edit and reach open
    // charts.
    EdtLine->blockSignals(true);
    EdtLine->setValue(static_cast<int>(num(m, QStringLiteral("Chart.LinePenWidth"), EdtLine->value())));
    EdtLine->blockSignals(false);
    const QColor bg = QColor::fromRgb(static_cast<QRgb>(
        num(m, QStringLiteral("Chart.Color"), EdtColor->property("color").value<QColor>().rgb() & 0xFFFFFF)));
    EdtColor->setProperty("color", bg);
    EdtColor->setStyleSheet(QStringLiteral("background: ") + bg.name());
    QFont ef = EdtFont->font();
    ef.setFamily(reg.ReadString(m, QStringLiteral("Chart.FontName"), EdtFont->text().section(QLatin1Char(','), 0, 0)));
    const int fsize = static_cast<int>(num(m, QStringLiteral("Chart.FontSize"), EdtFont->property("tag").toInt()));
    ef.setPointSize(std::max(1, fsize));
    ef.setBold(num(m, QStringLiteral("Chart.FontStyleBold"), 0) != 0);
    ef.setItalic(num(m, QStringLiteral("Chart.FontStyleItalic"), 0) != 0);
    EdtFont->setFont(ef);
    EdtFont->setProperty("tag", fsize);
    EdtFont->setText(ef.family() + QStringLiteral(", ") + QString::number(fsize));
    const int legend = static_cast<int>(num(m, QStringLiteral("Chart.LegendAlignment"), RGrLegend->checkedId()));
    // A stored id without a button gives null here, and the present choice stays.
    if (QAbstractButton *b = RGrLegend->button(legend))
        b->setChecked(true);
    // Units: a known caption replaces the quantity's unit.
    PhysUnitsLoadRegIni(reg, "MeasuringUnits");
    const QString mu = QStringLiteral("MeasuringUnits");
    for (PPhysUnits *q : MainMeasUnits) {
        if (!*q)
            continue;
        QString name = QString::fromStdString((*q)->GetPhys());
        // Finds the name under which SaveSettings wrote the unit; a unit that is not in MeasUnits
        // keeps the name of its quantity.
        for (const auto &[n, unit] : MeasUnits)
            if (unit == *q)
                name = QString::fromStdString(n.substr(0, n.find('=')));
        const QString capt = reg.ReadString(mu, name, QString::fromStdString((*q)->Capt()));
        // The unit is replaced only when the stored caption differs and GetPhysUnits knows it; an
        // unknown caption leaves the quantity with the unit it has.
        if (capt.toStdString() != (*q)->Capt())
            if (PPhysUnits known = GetPhysUnits(capt.toStdString()))
                *q = known;
    }
    // Runs after the units have been exchanged, so that it works from the restored ones.
    InitMeasUnitsStrings();
    const QString fm = QStringLiteral("Formats");
    auto u8 = [&](const QString &name, uint8_t def) { return static_cast<uint8_t>(num(fm, name, def)); };
    GvPrdSignificantDigits = u8(QStringLiteral("PrdSignificantDigits"), 3);
    GvPrdPrecisionDigitsMax = u8(QStringLiteral("PrdPrecisionDigitsMax"), 9);
    GvPrdPrecisionDigitsMin = u8(QStringLiteral("PrdPrecisionDigitsMin"), 0);
    GvNoPrdSignificantDigits = u8(QStringLiteral("NoPrdSignificantDigits"), 6);
    GvNoPrdPrecisionDigitsMax = u8(QStringLiteral("NoPrdPrecisionDigitsMax"), 3);
    GvNoPrdPrecisionDigitsMin = u8(QStringLiteral("NoPrdPrecisionDigitsMin"), 3);
    GvTblSignificantDigits = u8(QStringLiteral("TblSignificantDigits"), 0);
    GvTblPrecisionDigitsMax = u8(QStringLiteral("TblPrecisionDigitsMax"), 2);
    GvTblPrecisionDigitsMin = u8(QStringLiteral("TblPrecisionDigitsMin"), 2);
    const QString ds = QStringLiteral("DlgSearch");
    FrameAscue->RectSearchDlg = {reg.ReadString(ds, QStringLiteral("SearchString")),
                                 static_cast<int>(num(ds, QStringLiteral("PosX"), -1)),
                                 static_cast<int>(num(ds, QStringLiteral("PosY"), -1)),
                                 num(ds, QStringLiteral("CaseSensitive"), 0) != 0};
    const QString us = QStringLiteral("User Settings");
    QuitConfirmation = num(us, QStringLiteral("QuitConfirmation"), 1) != 0;
    FrameAscue->StructEditConfirmation = num(us, QStringLiteral("StructEditConfirmation"), 1) != 0;
    GvRefreshConfirmation = num(us, QStringLiteral("RefreshConfirmation"), 1) != 0;
    // Only a stored 1 selects pkRelative; another number or a missing value gives pkAbsolute.
    GvSavingIntervalKind = num(us, QStringLiteral("GvSavingIntervalKind"), 0) == 1 ? pkRelative : pkAbsolute;
    const int treeSize = static_cast<int>(num(us, QStringLiteral("Tree.FontSize"), 0));
    // A missing size leaves the tree font untouched, family and style included. The same holds for
    // a font sized in pixels, for which SaveSettings stored -1.
    if (treeSize > 0) {
        QFont tf(reg.ReadString(us, QStringLiteral("Tree.FontName"), Tree->font().family()));
        tf.setPointSize(treeSize);
        tf.setBold(num(us, QStringLiteral("Tree.FontStyleBold"), 0) != 0);
        tf.setItalic(num(us, QStringLiteral("Tree.FontStyleItalic"), 0) != 0);
        Tree->setFont(tf);
    }
    // 0 stands for today.
    const qint64 input = num(QStringLiteral("DlgInput"), QStringLiteral("DlgInputDate"), 0);
    // The stored number is a whole day, so a time of day in the input date does not last from one
    // run to the next.
    FDlgInputDate = input == 0 ? today() : static_cast<double>(input);
}

// Showing and closing.

void TFrmMain::showEvent(QShowEvent *e) {
    QMainWindow::showEvent(e);
    DrawCaption();
}

void TFrmMain::closeEvent(QCloseEvent *e) {
    // The question is asked only if the user setting wants it and the close does not come from
    // CloseWithoutQuestion. A refusal ends here, before anything is saved or closed.
    if (QuitConfirmation && !m_noQuestion &&
        !MsgDbYesNo(QStringLiteral("Завершить \"LoadAnalyzer\" ?"), dbiChart, this)) {
        e->ignore();
        return;
    }
    // Saved before the children close: as they go, another chart may become active and put its own
    // colour, font and line width on the page, and those would then be stored.
    SaveSettings();
    MdiArea->closeAllSubWindows();
    e->accept();
}

// close() runs closeEvent before it returns, so the flag is needed just for this call and is
// lowered again right after it. A later close by the user asks as usual.
void TFrmMain::CloseWithoutQuestion() {
    m_noQuestion = true;
    close();
    m_noQuestion = false;
}
