/*
 * Runs the modal settings dialog of a historical trend on a private copy of its model. The
 * constructor copies Edited into Copy, builds the pages and fills the controls; their slots then
 * write into Copy, and Apply copies it back and redraws the trend. The Ready flag tells user edits
 * from programmatic filling, so the fill routines clear it and restore its former value. Panels
 * and series are addressed by row number, so the lists and the navigation tree must be refilled
 * when the model's order or size changes. LaunchOptions is the entry point.
 */
#include "HistoryTrendOptions.h"

#include "Histlabelprop.h"
#include "HistoryPanelProp.h"
#include "History_Main.h"
#include "Historytrend.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"
#include "Properties.h"
#include "TovHistoryTrend.h"
#include "TrendChartPages.h"
#include "TrendZonePages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace fmt = platform::format;

// Non-null just while LaunchOptions is inside exec(). It points to a form on that function's
// stack, so it must not be stored elsewhere.
TOptionsHistoryForm *ActiveOptionsForm = nullptr;

// ---------------------------------------------------------------------------------------------
// Copying the model.

void CopySerieAxis(const TSerieLeftAxis &source, TSerieLeftAxis &dest) { dest = source; }

// Makes d an independent duplicate of s, and serves both directions: Edited to Copy when the form
// opens, Copy to Edited on Apply. Settings are listed one by one, so a new model field that the
// dialog edits has to be added here or it is lost both ways. FViewMode is not in the list; the
// form carries it separately in cbViewMode.
void CopyTrendSettings(const TTovHistoryTrend &s, TTovHistoryTrend &d) {
    // Copying a trend onto itself has to stop here, because ClearAllPanels below would destroy the
    // source panels before they are read.
    if (&s == &d)
        return;
    d.ClearAllPanels();
    d.TransparentBackground = s.TransparentBackground;
    d.ValueListHeight = s.ValueListHeight;
    d.ValueListAutoSize = s.ValueListAutoSize;
    d.ValueListColor = s.ValueListColor;
    d.ValueListTransparent = s.ValueListTransparent;
    d.BackWallColor = s.BackWallColor;
    d.CursorColor = s.CursorColor;
    d.PaintDiscretBackground = s.PaintDiscretBackground;
    d.DiscretBackgroundColor = s.DiscretBackgroundColor;
    d.ShowPoints = s.ShowPoints;
    d.ShowBorder = s.ShowBorder;
    d.ShowTopPanel = s.ShowTopPanel;
    d.ShowRightPanel = s.ShowRightPanel;
    d.ShowValuesPanel = s.ShowValuesPanel;
    d.ShowTimePanel = s.ShowTimePanel;
    d.ShowWatchModeButton = s.ShowWatchModeButton;
    d.TransparentPanelButton = s.TransparentPanelButton;
    d.TransparentToolButton = s.TransparentToolButton;
    d.WatchMode = s.WatchMode;
    d.WatchModePeriod = s.WatchModePeriod;
    d.GridColor = s.GridColor;
    d.ShowDetailedHint = s.ShowDetailedHint;
    d.FixedListHeight = s.FixedListHeight;
    d.ChangeAxisStyleBoxVisible = s.ChangeAxisStyleBoxVisible;
    d.EnableScaleTrackBar = s.EnableScaleTrackBar;
    d.ClipPoints = s.ClipPoints;
    d.XLSExportEnable = s.XLSExportEnable;
    d.PrintingEnable = s.PrintingEnable;
    d.SeparateDiscretAxis = s.SeparateDiscretAxis;
    d.AddFalsePoints = s.AddFalsePoints;
    d.FixInterval = s.FixInterval;
    d.FixDateTimeMask = s.FixDateTimeMask;
    d.DateTimeMask = s.DateTimeMask;
    d.FTrendBegin = s.FTrendBegin;
    d.FTrendEnd = s.FTrendEnd;
    d.FActivePanelIndex = s.FActivePanelIndex;
    d.FUseLocalTime = s.FUseLocalTime;
    d.FBordersMargins = s.FBordersMargins;
    d.FMarginLeft = s.FMarginLeft;
    d.FMarginRight = s.FMarginRight;
    d.FMarginTop = s.FMarginTop;
    d.FMarginBottom = s.FMarginBottom;
    d.FDiscretAreaTop = s.FDiscretAreaTop;
    d.FButtonCaption = s.FButtonCaption;
    d.FButtonHint = s.FButtonHint;
    d.FButtonFont = s.FButtonFont;
    d.FButtonHeight = s.FButtonHeight;
    d.FButtonWidth = s.FButtonWidth;
    d.FFrameHeight = s.FFrameHeight;
    d.FFrameWidth = s.FFrameWidth;
    d.FButtonsHeight = s.FButtonsHeight;
    d.FButtonsWidth = s.FButtonsWidth;
    d.FButtonsAutoHeight = s.FButtonsAutoHeight;
    d.FButtonsAutoWidth = s.FButtonsAutoWidth;
    d.FWrapable = s.FWrapable;
    d.FGroupPanelPosition = s.FGroupPanelPosition;
    d.FGroupButtonsFont = s.FGroupButtonsFont;
    d.FListPanelPosition = s.FListPanelPosition;
    d.FAxisOnRight = s.FAxisOnRight;
    std::copy(std::begin(s.FColumnWidths), std::end(s.FColumnWidths), std::begin(d.FColumnWidths));

    // InitializePanel gives the new panel zone objects of its own. Their handles are saved before
    // the whole-record assignment, which would otherwise leave dp holding the handles of the
    // source panel.
    for (int i = 0; i < s.PanelsCount(); ++i) {
        const TSeriesPanel &sp = s.FPanels[static_cast<size_t>(i)];
        d.FPanels.emplace_back();
        d.InitializePanel(i);
        TSeriesPanel &dp = d.FPanels.back();
        // Every field of the record, then deep copies of what it shares and the series without
        // their run-time objects.
        auto timeZones = dp.TimeZones;
        auto valueZones = dp.ValueZones;
        dp = sp;
        CopySerieAxis(sp.LeftAxisCommon, dp.LeftAxisCommon);
        dp.CustomAxises.assign(sp.CustomAxises.size(), TSerieLeftAxis());
        for (size_t k = 0; k < sp.CustomAxises.size(); ++k)
            CopySerieAxis(sp.CustomAxises[k], dp.CustomAxises[k]);
        // With its own zone objects back in place, the panel receives the zone contents through
        // AssignTo. If it kept the source's objects, editing zones in the dialog would change the
        // live trend before Apply, and Cancel could not drop the edit.
        dp.TimeZones = timeZones;
        dp.ValueZones = valueZones;
        sp.TimeZones->AssignTo(*dp.TimeZones);
        sp.ValueZones->AssignTo(*dp.ValueZones);
        // DeleteSerie deletes these two pointers, so each must belong to one model. The duplicate
        // starts with null, and the source keeps the objects it has.
        for (SeriesPoints &x : dp.Series) {
            x.PropertyObject = nullptr;
            x.PasspObject = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Shared small pieces.

bool PickColor(TColor &color) {
    // The colour dialog is supplied by the host and may be absent; then nothing is picked and the
    // result is false. The dialog works on a local value, so the caller's colour changes after a
    // confirmed choice and not before. Callers pass a field of Copy directly and repaint their box
    // on true.
    IJVColorDialog *d = HistoryHost().JVColorDialog;
    TColor c = color;
    if (!d || !d->SelectColor(c))
        return false;
    color = c;
    return true;
}

// Same contract as PickColor: false and an untouched font when the host has no font dialog or the
// user cancels.
bool PickFont(TFont &font) {
    IJVFontDialog *d = HistoryHost().JVFontDialog;
    TFont f = font;
    if (!d || !d->SelectFont(f))
        return false;
    font = f;
    return true;
}

namespace {
// A small framed square whose background shows a colour and whose double click runs a callback.
// The callback is a plain std::function, so the class needs no signal of its own and can stay
// local to this file.
class ColorBox : public QFrame {
  public:
    ColorBox(QWidget *parent, std::function<void()> act) : QFrame(parent), act_(std::move(act)) {
        setFrameShape(QFrame::Box);
        setFixedSize(40, 20);
        // Without this the frame would not paint the palette's Window colour, and ShowColor would
        // have no visible effect.
        setAutoFillBackground(true);
    }

  protected:
    void mouseDoubleClickEvent(QMouseEvent *) override {
        if (act_)
            act_();
    }

  private:
    std::function<void()> act_;
};

// TColor keeps red in the lowest byte, then green, then blue. For example 0xFF8000 gives red 0,
// green 128 and blue 255, the reverse of the usual RGB reading of that number.
QColor qcolor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Choices of the interval combo box. The row number in the box is the index in this table, and
// widths are in days, the unit of TDateTime, so they can be subtracted from a time directly: "12
// часов" is 0.5 and "1 минута" is 1/1440.
const struct {
    const char *name;
    double width; // days
} kIntervals[] = {{"1 минута", 1.0 / 1440}, {"3 минуты", 3.0 / 1440}, {"10 минут", 10.0 / 1440},
                  {"30 минут", 30.0 / 1440}, {"1 час", 1.0 / 24},      {"12 часов", 0.5},
                  {"1 сутки", 1.0},           {"3 суток", 3.0}};

// Joins a date picker and a time picker into one local time. Only hours, minutes and seconds are
// taken, so the result falls on a whole second.
TDateTime fromPickers(const QDateEdit *d, const QTimeEdit *t) {
    const QDate date = d->date();
    const QTime time = t->time();
    return fmt::encodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}
// Sets the date and the time in two separate calls, each of which may emit a change signal.
// Callers clear Ready first, so that no slot reads the pickers while one is new and the other old.
void toPickers(TDateTime local, QDateEdit *d, QTimeEdit *t) {
    const QDateTime q = platform::qDateTimeFromDateTime(local, Qt::LocalTime);
    d->setDate(q.date());
    t->setTime(q.time());
}

// The range is set before any slot is connected. With a lower bound of 1 the box moves from its
// initial 0 to 1 here, which must not reach the model.
QSpinBox *spin(QWidget *parent, int lo, int hi) {
    auto *s = new QSpinBox(parent);
    s->setRange(lo, hi);
    return s;
}
} // namespace

// Hands the box out as a plain QFrame, to be used with ShowColor. The Qt parent owns it.
QFrame *MakeColorBox(QWidget *parent, const std::function<void()> &onDoubleClick) {
    return new ColorBox(parent, onDoubleClick);
}

// Paints the box and also keeps the raw TColor in its dynamic property "color", from which the
// exact number can be read without converting the palette colour back.
void ShowColor(QFrame *box, TColor color) {
    QPalette p = box->palette();
    p.setColor(QPalette::Window, qcolor(color));
    box->setPalette(p);
    box->setProperty("color", static_cast<qlonglong>(color));
}

// ---------------------------------------------------------------------------------------------
// The form.

TOptionsHistoryForm::TOptionsHistoryForm(TTovHistoryTrend *edited, QWidget *parent) : QDialog(parent), Edited(edited) {
    // The order of the steps in this constructor matters. Copy has to exist and be filled before
    // buildFrame, because the page builders capture the Copy pointer, and even addresses of its
    // fields, in their slots. For the same reason Copy must not be replaced by another object
    // while the form lives.
    setObjectName(QStringLiteral("OptionsHistoryForm"));
    setWindowTitle(QStringLiteral("Свойства"));
    setMinimumSize(600, 418);
    Copy = new TTovHistoryTrend(nullptr);
    CopyTrendSettings(*Edited, *Copy);
    // The form takes over the host's transparency if the host offers the service and has it
    // switched on. The 0 to 255 alpha becomes Qt's 0.0 to 1.0 opacity, so 204 gives 0.8.
    if (IJVTransparency *t = HistoryHost().JVTransparency; t && t->GetCurrentAlphaBlend())
        setWindowOpacity(t->GetCurrentAlphaBlendValue() / 255.0);

    buildFrame();
    // FormCreate.
    Ready = false;
    OptionsPageControl->setCurrentWidget(PanelSheet);
    FillPanelsList(Copy->FActivePanelIndex);
    FillCommonSettings();
    FillControlTreeView();
    // The view mode is read from Edited, since CopyTrendSettings does not carry it. The combo box
    // has rows 0 to 2; a larger stored number is shown as row 0, and Apply then writes that 0.
    cbViewMode->setCurrentIndex(Edited->FViewMode > 2 ? 0 : Edited->FViewMode);
    UpdateActions();
    // From here on a changed control means a user edit. Everything above ran with Ready cleared,
    // so filling the pages did not write back into Copy.
    Ready = true;

    // The copy on the preview page, as a chart in set-up mode.
    Copy->setParent(PreviewSheet);
    // Copy is at once the edited model and the widget on the preview page. It is forced to mode 0
    // so that the preview shows the chart even when the trend is set to appear as a button; the
    // chosen mode waits in cbViewMode until Apply.
    PreviewSheet->layout()->addWidget(Copy);
    Copy->SetTrendViewMode(0);
    Copy->SetAdjustMode();
    resize(780, 640);
}

TOptionsHistoryForm::~TOptionsHistoryForm() {
    // The timer's slot writes to Copy, so it is stopped before Copy goes. Deleting Copy also takes
    // it out of PreviewSheet's children, so the later destruction of the child widgets does not
    // meet it again. The raw pointers captured by the page slots are dead after this.
    tWatch->stop();
    delete Copy;
    Copy = nullptr;
}

// Builds the navigation tree, the page stack, the buttons and the timers. The pages are built
// before they are put on the stack, and nothing here fills them with values; the constructor does
// that afterwards.
void TOptionsHistoryForm::buildFrame() {
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lay->addLayout(top, 1);
    tvControl = new QTreeWidget(this);
    tvControl->setObjectName(QStringLiteral("tvControl"));
    tvControl->setHeaderHidden(true);
    tvControl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvControl->setMouseTracking(true);
    tvControl->setFixedWidth(170);
    tvControl->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeMenu = new QMenu(this);
    TreeMenu->addAction(QStringLiteral("Раскрыть все"), this, [this] {
        for (int i = 0; i < tvControl->topLevelItemCount(); ++i)
            tvControl->topLevelItem(i)->setExpanded(true);
    });
    TreeMenu->addAction(QStringLiteral("Свернуть все"), this, [this] {
        for (int i = 0; i < tvControl->topLevelItemCount(); ++i)
            tvControl->topLevelItem(i)->setExpanded(false);
    });
    connect(tvControl, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { TreeMenu->popup(tvControl->viewport()->mapToGlobal(p)); });
    // Covers moving through the tree with the keyboard. The signal comes after the current item
    // has changed, so GetActivePanelIndex already answers for the new item.
    connect(tvControl, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *it) {
        if (it && Ready)
            TreeClick(it);
    });
    // Covers a click on the item that is already current, which gives no currentItemChanged. That
    // is how the preview can be refreshed by clicking its node again. A click on another item
    // reaches TreeClick through both signals, so TreeClick has to bear running twice in a row.
    connect(tvControl, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) {
        if (it && Ready)
            TreeClick(it);
    });
    top->addWidget(tvControl);
    OptionsPageControl = new QStackedWidget(this);
    top->addWidget(OptionsPageControl, 1);

    buildPanelSheet();
    buildViewSheet();
    buildStyleSheet();
    buildColorsSheet();
    PreviewSheet = new QWidget(this);
    PreviewSheet->setObjectName(QStringLiteral("PreviewSheet"));
    new QVBoxLayout(PreviewSheet);
    buildSeriesSheet();
    // The order is part of the interface, since LaunchOptions takes a page by its stack index: 0
    // groups, 1 data, 2 appearance, 3 colours and options, 4 preview, 5 the series of a group.
    for (QWidget *w : {PanelSheet, ViewSheet, StyleGeneralSheet, ColorsGeneralSheet, PreviewSheet, SeriesSheet})
        OptionsPageControl->addWidget(w);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    ApplyButton = new QPushButton(QStringLiteral("Применить"), this);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(ApplyButton);
    lay->addLayout(buttons);
    // OK is Apply followed by closing. Cancel merely closes: it does not take back what an earlier
    // press of Apply has already written to the trend.
    connect(OkButton, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyButton, &QPushButton::clicked, this, &TOptionsHistoryForm::Apply);

    // Started by LaunchOptions in create mode. The short delay lets exec() begin its event loop,
    // so the picker opened by AutoCreate appears over a form that is already running.
    tAutoCreate = new QTimer(this);
    tAutoCreate->setSingleShot(true);
    tAutoCreate->setInterval(10);
    connect(tAutoCreate, &QTimer::timeout, this, &TOptionsHistoryForm::AutoCreate);
    // In watch mode this moves the displayed interval to the present once a second, through the
    // same slot as the "Сейчас" button.
    tWatch = new QTimer(this);
    tWatch->setInterval(1000);
    connect(tWatch, &QTimer::timeout, this, &TOptionsHistoryForm::NowClick);
}

void TOptionsHistoryForm::buildPanelSheet() {
    PanelSheet = new QWidget(this);
    PanelSheet->setObjectName(QStringLiteral("PanelSheet"));
    auto *lay = new QVBoxLayout(PanelSheet);
    lay->addWidget(new QLabel(QStringLiteral("Группы"), PanelSheet));
    auto *row = new QHBoxLayout;
    lay->addLayout(row, 1);
    lvPanels = new QTreeWidget(PanelSheet);
    lvPanels->setObjectName(QStringLiteral("lvPanels"));
    lvPanels->setColumnCount(2);
    lvPanels->setHeaderLabels({QStringLiteral("Имя группы"), QStringLiteral("Комментарий")});
    lvPanels->setRootIsDecorated(false);
    lvPanels->setColumnWidth(0, 160);
    row->addWidget(lvPanels, 1);
    auto *col = new QVBoxLayout;
    row->addLayout(col);
    // Creates a button in the right-hand column and returns it. The captures are by reference, so
    // the helper must stay within this function.
    auto button = [&](const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, PanelSheet);
        b->setToolTip(hint);
        col->addWidget(b);
        return b;
    };
    btnPanelAdd = button(QStringLiteral("Добавить"), QStringLiteral("Добавить новую группу"));
    btnPanelDelete = button(QStringLiteral("Удалить"), QStringLiteral("Удалить группу"));
    btnPanelProps = button(QStringLiteral("Свойства"), QStringLiteral("Переименовать группу"));
    btnPanelUp = button(QStringLiteral("Выше"), QString());
    btnPanelDown = button(QStringLiteral("Ниже"), QString());
    btnPanelApply = button(QStringLiteral("Применить"),
                           QStringLiteral("Применить настройки текущей панели для всех остальных групп"));
    col->addStretch(1);
    auto *def = new QHBoxLayout;
    def->addWidget(new QLabel(QStringLiteral("Группа по умолчанию:"), PanelSheet));
    cbDefaultPanel = new QComboBox(PanelSheet);
    cbDefaultPanel->setObjectName(QStringLiteral("cbDefaultPanel"));
    def->addWidget(cbDefaultPanel, 1);
    lay->addLayout(def);
    connect(btnPanelAdd, &QPushButton::clicked, this, &TOptionsHistoryForm::PanelAdd);
    connect(btnPanelDelete, &QPushButton::clicked, this, &TOptionsHistoryForm::PanelDelete);
    connect(btnPanelProps, &QPushButton::clicked, this, &TOptionsHistoryForm::PanelProperties);
    connect(btnPanelUp, &QPushButton::clicked, this, [this] { PanelMove(-1); });
    connect(btnPanelDown, &QPushButton::clicked, this, [this] { PanelMove(1); });
    connect(btnPanelApply, &QPushButton::clicked, this, &TOptionsHistoryForm::PanelApplyToAll);
    connect(lvPanels, &QTreeWidget::itemDoubleClicked, this, [this] { PanelProperties(); });
    connect(lvPanels, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    // Clearing and refilling the box changes its index as well, to -1 and then to 0 with the first
    // item. The Ready test keeps those steps from overwriting the default panel, and the sign test
    // skips the state with no item.
    connect(cbDefaultPanel, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Ready && i >= 0)
            Copy->FActivePanelIndex = i;
    });
}

// Builds the page shown for one group: the series list with its buttons, and the chart and zone
// pages that share its tab widget. The page serves all groups; TreeClick refills it for the group
// selected in the tree.
void TOptionsHistoryForm::buildSeriesSheet() {
    SeriesSheet = new QWidget(this);
    SeriesSheet->setObjectName(QStringLiteral("SeriesSheet"));
    auto *lay = new QVBoxLayout(SeriesSheet);
    PanelTabs = new QTabWidget(SeriesSheet);
    PanelTabs->setObjectName(QStringLiteral("PanelTabs"));
    lay->addWidget(PanelTabs);

    // The series list has to remain tab 0, because TreeClick writes the group's name onto the tab
    // by that index.
    SeriesTab = new QWidget(PanelTabs);
    auto *row = new QHBoxLayout(SeriesTab);
    lvSeries = new QTreeWidget(SeriesTab);
    lvSeries->setObjectName(QStringLiteral("lvSeries"));
    lvSeries->setColumnCount(3);
    lvSeries->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Тип"), QStringLiteral("Цвет")});
    lvSeries->setRootIsDecorated(false);
    lvSeries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvSeries->setColumnWidth(0, 150);
    lvSeries->setColumnWidth(1, 100);
    row->addWidget(lvSeries, 1);
    auto *col = new QVBoxLayout;
    row->addLayout(col);
    auto button = [&](const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, SeriesTab);
        b->setToolTip(hint);
        col->addWidget(b);
        return b;
    };
    btnSeriesAdd = button(QStringLiteral("Д&обавить"), QString());
    btnSeriesDelete = button(QStringLiteral("&Удалить"), QString());
    btnSeriesProps = button(QStringLiteral("&Свойства"), QString());
    btnSeriesCopy = button(QStringLiteral("&Копия"), QStringLiteral("Создать график на основе существующего"));
    btnSeriesUp = button(QStringLiteral("Выше"), QStringLiteral("Поднять график выше"));
    btnSeriesDown = button(QStringLiteral("Ниже"), QStringLiteral("Опустить график ниже"));
    btnShowAll = button(QStringLiteral("&Показать все"), QString());
    btnHideAll = button(QStringLiteral("Ск&рыть все"), QString());
    col->addStretch(1);
    PanelTabs->addTab(SeriesTab, QStringLiteral("Графики"));

    AddMenu = new QMenu(this);
    AddFromDB = AddMenu->addAction(QStringLiteral("С привязкой к базам"));
    AddFromPassports = AddMenu->addAction(QStringLiteral("С привязкой к паспортам"));
    // The choice stays in BindToPassports after the menu closes. The Insert key, a double click on
    // the empty part of the list and "Свойства" with nothing selected call MultiAdd directly and
    // reuse the last choice.
    connect(AddFromDB, &QAction::triggered, this, [this] {
        BindToPassports = false;
        MultiAdd();
    });
    connect(AddFromPassports, &QAction::triggered, this, [this] {
        BindToPassports = true;
        MultiAdd();
    });
    connect(btnSeriesAdd, &QPushButton::clicked, this, [this] { AddMenu->popup(QCursor::pos()); });
    // Gives the list a keyboard command. WidgetShortcut restricts the key to the moment when the
    // list itself has the focus, so Delete or Insert typed in another control does not touch the
    // series. These actions are separate from the buttons, so UpdateActions has to enable and
    // disable both.
    auto action = [&](const QString &text, const QKeySequence &key, void (TOptionsHistoryForm::*slot)()) {
        auto *a = new QAction(text, lvSeries);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        lvSeries->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    MultiAddAction = action(QStringLiteral("Д&обавить"), QKeySequence(Qt::Key_Insert), &TOptionsHistoryForm::MultiAdd);
    DeleteAction = action(QStringLiteral("&Удалить"), QKeySequence(Qt::Key_Delete), &TOptionsHistoryForm::SeriesDelete);
    PropsAction = action(QStringLiteral("&Свойства"), QKeySequence(Qt::Key_F3), &TOptionsHistoryForm::SeriesProperties);
    CopyAction = action(QStringLiteral("&Копия"), QKeySequence(Qt::CTRL | Qt::Key_Insert), &TOptionsHistoryForm::SeriesCopy);
    connect(btnSeriesDelete, &QPushButton::clicked, this, &TOptionsHistoryForm::SeriesDelete);
    connect(btnSeriesProps, &QPushButton::clicked, this, &TOptionsHistoryForm::SeriesProperties);
    connect(btnSeriesCopy, &QPushButton::clicked, this, &TOptionsHistoryForm::SeriesCopy);
    connect(btnSeriesUp, &QPushButton::clicked, this, [this] { SeriesMove(-1); });
    connect(btnSeriesDown, &QPushButton::clicked, this, [this] { SeriesMove(1); });
    connect(btnShowAll, &QPushButton::clicked, this, [this] { SetAllVisible(true); });
    connect(btnHideAll, &QPushButton::clicked, this, [this] { SetAllVisible(false); });
    connect(lvSeries, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    // Reacts to the visibility check box in column 0. The signal also fires for text, icon and
    // data set by code, and refreshSeriesRow clears Ready around those, so its calls do not come
    // back here. The row number is used as the index in Series.
    connect(lvSeries, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *it, int column) {
        TSeriesPanel *p = ActivePanel();
        if (!Ready || !p || column != 0)
            return;
        const int r = lvSeries->indexOfTopLevelItem(it);
        if (r >= 0 && r < static_cast<int>(p->Series.size())) {
            p->Series[static_cast<size_t>(r)].Visible = it->checkState(0) == Qt::Checked;
            refreshSeriesRow(r);
        }
    });
    connect(lvSeries, &QTreeWidget::itemDoubleClicked, this, [this] { SeriesProperties(); });
    // The filter sits on the viewport because an item view receives its mouse events there;
    // itemDoubleClicked reports double clicks on rows alone.
    lvSeries->viewport()->installEventFilter(this);

    ChartPages = new TrendChartPages(this, PanelTabs);
    ZonePages = new TrendZonePages(this, PanelTabs);
}

void TOptionsHistoryForm::buildViewSheet() {
    ViewSheet = new QWidget(this);
    ViewSheet->setObjectName(QStringLiteral("ViewSheet"));
    auto *lay = new QVBoxLayout(ViewSheet);
    TTovHistoryTrend *c = Copy;

    auto *gi = new QGroupBox(QStringLiteral("Отображаемый интервал"), ViewSheet);
    auto *g = new QGridLayout(gi);
    BegDate = new QDateEdit(gi);
    EndDate = new QDateEdit(gi);
    BegTime = new QTimeEdit(gi);
    EndTime = new QTimeEdit(gi);
    // Each of the four pickers leads to IntervalChanged, which rereads them all together.
    for (QDateEdit *d : {BegDate, EndDate}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        connect(d, &QDateEdit::dateChanged, this, [this] { IntervalChanged(); });
    }
    for (QTimeEdit *t : {BegTime, EndTime}) {
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        connect(t, &QTimeEdit::timeChanged, this, [this] { IntervalChanged(); });
    }
    g->addWidget(new QLabel(QStringLiteral("Начало"), gi), 0, 0);
    g->addWidget(BegDate, 0, 1);
    g->addWidget(BegTime, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Конец"), gi), 1, 0);
    g->addWidget(EndDate, 1, 1);
    g->addWidget(EndTime, 1, 2);
    NowButton = new QPushButton(QStringLiteral("Сейчас"), gi);
    g->addWidget(NowButton, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Выберите интервал:"), gi), 2, 0, 1, 2);
    cbInterval = new QComboBox(gi);
    // The names are added in table order, as the slot below uses the row to index kIntervals. Row
    // 6, chosen next, is one day; it is just the initial display and does not alter the interval,
    // because the slot listens to activated, which user choices alone emit.
    for (const auto &i : kIntervals)
        cbInterval->addItem(QString::fromUtf8(i.name));
    cbInterval->setCurrentIndex(6);
    g->addWidget(cbInterval, 2, 2, 1, 2);
    cbWatchMode = new QCheckBox(QStringLiteral("Следящий режим"), gi);
    g->addWidget(cbWatchMode, 3, 0, 1, 4);
    lay->addWidget(gi);
    connect(NowButton, &QPushButton::clicked, this, &TOptionsHistoryForm::NowClick);
    connect(cbInterval, &QComboBox::activated, this, [this](int i) {
        if (i < 0 || i >= static_cast<int>(std::size(kIntervals)))
            return;
        // The end stays and the beginning moves. With an end of 12:00:00 and "12 часов" the
        // beginning becomes 00:00:00 of the same day. Ready is off while the date and the time are
        // set, so Copy receives the new interval once, from the call below, and never a
        // half-changed one.
        const TDateTime end = fromPickers(EndDate, EndTime);
        const bool was = Ready;
        Ready = false;
        toPickers(end - kIntervals[i].width, BegDate, BegTime);
        Ready = was;
        IntervalChanged();
    });
    // Starts or stops the one-second timer along with the setting. While the form is being filled
    // the guard returns first, so showing a stored WatchMode ticks the box without starting the
    // timer.
    connect(cbWatchMode, &QCheckBox::toggled, this, [this, c](bool on) {
        if (!Ready)
            return;
        c->WatchMode = on;
        if (on)
            tWatch->start();
        else
            tWatch->stop();
    });

    auto *gt = new QGroupBox(QStringLiteral("Выводить данные с временем :"), ViewSheet);
    auto *tl = new QHBoxLayout(gt);
    rbTimeStamp = new QRadioButton(QStringLiteral(" формирования значения"), gt);
    rbRecordTime = new QRadioButton(QStringLiteral("регистрации в базе"), gt);
    tl->addWidget(rbTimeStamp);
    tl->addWidget(rbRecordTime);
    lay->addWidget(gt);
    // The two radio buttons share a parent and exclude each other, so one connection is enough:
    // choosing the other button arrives here with on equal to false.
    connect(rbRecordTime, &QRadioButton::toggled, this, [this, c](bool on) {
        if (Ready)
            c->FUseLocalTime = on;
    });

    auto *go = new QGridLayout;
    lay->addLayout(go);
    cbAddFalsePoints = new QCheckBox(QStringLiteral("Дублировать точки при ошибке"), ViewSheet);
    go->addWidget(cbAddFalsePoints, 0, 0, 1, 2);
    connect(cbAddFalsePoints, &QCheckBox::toggled, this, [this, c](bool on) {
        if (Ready)
            c->AddFalsePoints = on;
    });
    go->addWidget(new QLabel(QStringLiteral("Превышение границ\nзапроса (мин)"), ViewSheet), 1, 0);
    // The upper bound of 100 keeps the value within the uint8_t it is stored in.
    seBordersMargins = spin(ViewSheet, 0, 100);
    go->addWidget(seBordersMargins, 1, 1);
    connect(seBordersMargins, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (Ready)
            c->FBordersMargins = static_cast<uint8_t>(v);
    });
    go->addWidget(new QLabel(QStringLiteral("Частота обновления (сек)"), ViewSheet), 2, 0);
    edWatchPeriod = new QLineEdit(ViewSheet);
    edWatchPeriod->setObjectName(QStringLiteral("edWatchPeriod"));
    go->addWidget(edWatchPeriod, 2, 1);
    // textEdited comes from typing and not from setText, so no Ready test is needed. Text that is
    // empty, negative or not a number leaves the last valid period in place. An entry of 60 is
    // stored as 60000; the work is done in long long, and the limit is applied before multiplying,
    // so the product cannot exceed an int.
    connect(edWatchPeriod, &QLineEdit::textEdited, this, [c](const QString &t) {
        bool ok = false;
        const long long v = t.trimmed().toLongLong(&ok);
        if (!ok || v < 0)
            return;
        // Kept in 32-bit milliseconds: at most 2 147 483 seconds.
        c->WatchModePeriod = static_cast<int>(std::min<long long>(v, kMaxLabelPollingSeconds) * 1000);
    });
    cbFixInterval = new QCheckBox(QStringLiteral("Фиксировать интервал"), ViewSheet);
    go->addWidget(cbFixInterval, 3, 0, 1, 2);
    connect(cbFixInterval, &QCheckBox::toggled, this, [this, c](bool on) {
        if (Ready)
            c->FixInterval = on;
    });
    cbFixMask = new QCheckBox(QStringLiteral("Маска оси времени:"), ViewSheet);
    edDateTimeMask = new QLineEdit(ViewSheet);
    go->addWidget(cbFixMask, 4, 0);
    go->addWidget(edDateTimeMask, 4, 1);
    // The edit is enabled or disabled even while the form is being filled; only the write to the
    // model depends on Ready. Several check boxes below follow the same split between the look of
    // a control and the stored value.
    connect(cbFixMask, &QCheckBox::toggled, this, [this, c](bool on) {
        edDateTimeMask->setEnabled(on);
        if (Ready)
            c->FixDateTimeMask = on;
    });
    // Shows in the tooltip how the mask would print the present local time, so the user can check
    // it before applying.
    auto maskHint = [this] {
        const TDateTime now = THistoryTrendFrame::ToLocal(THistoryTrendFrame::NowUTC());
        edDateTimeMask->setToolTip(QStringLiteral("Выводимое время: ") +
                                   QString::fromStdString(fmt::formatDateTime(edDateTimeMask->text().toStdString(), now)));
    };
    // textChanged rather than textEdited, so that the tooltip is also renewed when the form fills
    // the mask. The Ready test then has to protect the model.
    connect(edDateTimeMask, &QLineEdit::textChanged, this, [this, c, maskHint](const QString &t) {
        if (Ready)
            c->DateTimeMask = t;
        maskHint();
    });

    auto *gb = new QGroupBox(QStringLiteral("Кнопки групп"), ViewSheet);
    auto *bl = new QGridLayout(gb);
    lbButtonsHeight = new QLabel(QStringLiteral("Высота"), gb);
    seButtonsHeight = spin(gb, 1, 100);
    cbButtonsAutoHeight = new QCheckBox(QStringLiteral("Авто"), gb);
    lbButtonsWidth = new QLabel(QStringLiteral("Ширина"), gb);
    seButtonsWidth = spin(gb, 1, 2000);
    cbButtonsAutoWidth = new QCheckBox(QStringLiteral("Авто"), gb);
    bl->addWidget(lbButtonsHeight, 0, 0);
    bl->addWidget(seButtonsHeight, 0, 1);
    bl->addWidget(cbButtonsAutoHeight, 0, 2);
    bl->addWidget(lbButtonsWidth, 1, 0);
    bl->addWidget(seButtonsWidth, 1, 1);
    bl->addWidget(cbButtonsAutoWidth, 1, 2);
    cbTransparentPanelButton = new QCheckBox(QStringLiteral("Прозрачные кнопки"), gb);
    bl->addWidget(cbTransparentPanelButton, 2, 0, 1, 2);
    btnGroupFont = new QPushButton(QStringLiteral("Шрифт"), gb);
    bl->addWidget(btnGroupFont, 2, 2);
    cbOneLine = new QCheckBox(QStringLiteral("Все кнопки в одной строке"), gb);
    bl->addWidget(cbOneLine, 3, 0, 1, 3);
    bl->addWidget(new QLabel(QStringLiteral("Положение панели"), gb), 4, 0);
    cbGroupPanelPosition = new QComboBox(gb);
    // The row is stored as the panel position: 0 bottom, 1 left, 2 right, 3 top. Changing the
    // order of the rows would change the meaning of saved settings.
    cbGroupPanelPosition->addItems({QStringLiteral("снизу"), QStringLiteral("слева"), QStringLiteral("справа"),
                                    QStringLiteral("сверху")});
    bl->addWidget(cbGroupPanelPosition, 4, 1, 1, 2);
    lay->addWidget(gb);
    lay->addStretch(1);
    connect(seButtonsHeight, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (Ready)
            c->FButtonsHeight = v;
    });
    connect(seButtonsWidth, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (Ready)
            c->FButtonsWidth = v;
    });
    connect(cbButtonsAutoHeight, &QCheckBox::toggled, this, [this, c](bool on) {
        lbButtonsHeight->setEnabled(!on);
        seButtonsHeight->setEnabled(!on);
        if (Ready)
            c->FButtonsAutoHeight = on;
    });
    connect(cbButtonsAutoWidth, &QCheckBox::toggled, this, [this, c](bool on) {
        lbButtonsWidth->setEnabled(!on);
        seButtonsWidth->setEnabled(!on);
        if (Ready)
            c->FButtonsAutoWidth = on;
    });
    connect(cbTransparentPanelButton, &QCheckBox::toggled, this, [this, c](bool on) {
        if (Ready)
            c->TransparentPanelButton = on;
    });
    // The font goes straight into Copy. It has no sample on the page, so the result of PickFont is
    // not needed.
    connect(btnGroupFont, &QPushButton::clicked, this, [c] { PickFont(c->FGroupButtonsFont); });
    // The check box states the opposite of the field: ticked means a single line, which is
    // FWrapable equal to false. FillCommonSettings inverts it in the same way.
    connect(cbOneLine, &QCheckBox::toggled, this, [this, c](bool on) {
        if (Ready)
            c->FWrapable = !on;
    });
    connect(cbGroupPanelPosition, &QComboBox::activated, this, [this, c](int i) {
        if (Ready && i >= 0)
            c->FGroupPanelPosition = static_cast<uint8_t>(i);
    });
}

void TOptionsHistoryForm::buildStyleSheet() {
    StyleGeneralSheet = new QWidget(this);
    StyleGeneralSheet->setObjectName(QStringLiteral("StyleGeneralSheet"));
    TTovHistoryTrend *c = Copy;
    auto *lay = new QGridLayout(StyleGeneralSheet);
    lay->addWidget(new QLabel(QStringLiteral("Вид отображения"), StyleGeneralSheet), 0, 0);
    // This box has no slot. Its row is the trend's view mode and is read by Apply, because Copy
    // itself has to stay in mode 0 for the preview.
    cbViewMode = new QComboBox(StyleGeneralSheet);
    cbViewMode->addItems({QStringLiteral("Тренд на мнемосхеме"), QStringLiteral("Обычная кнопка"),
                          QStringLiteral("Плоская прозрачная кнопка")});
    lay->addWidget(cbViewMode, 0, 1);

    auto *gl = new QGroupBox(QStringLiteral("Список"), StyleGeneralSheet);
    auto *ll = new QGridLayout(gl);
    lvColumns = new QTreeWidget(gl);
    lvColumns->setObjectName(QStringLiteral("lvColumns"));
    lvColumns->setColumnCount(2);
    lvColumns->setHeaderLabels({QStringLiteral("Колонка"), QStringLiteral("Ширина")});
    lvColumns->setRootIsDecorated(false);
    // The five rows match FColumnWidths[0] to [4] by position. FillCommonSettings writes to rows 0
    // to 4 without testing them, so the rows have to exist before it runs.
    for (const char *n : {"Цвет", "Шифр", "Наименование", "Значение", "Время"})
        new QTreeWidgetItem(lvColumns, {QString::fromUtf8(n), QString()});
    lvColumns->setMaximumHeight(130);
    ll->addWidget(lvColumns, 0, 0, 5, 1);
    connect(lvColumns, &QTreeWidget::itemDoubleClicked, this, [this, c](QTreeWidgetItem *it) {
        const int i = lvColumns->indexOfTopLevelItem(it);
        if (i < 0 || i > 4)
            return;
        bool ok = false;
        const QString t = QInputDialog::getText(this, QStringLiteral("Колонка \"%1\"").arg(it->text(0)),
                                                QStringLiteral("Задайте ширину колонки"), QLineEdit::Normal,
                                                QString::number(c->FColumnWidths[i]), &ok);
        if (!ok)
            return;
        // The list shows the width that was stored, not the text that was typed. Input that is not
        // a whole number is dropped without a message, and the old width stays.
        bool num = false;
        const int w = t.trimmed().toInt(&num);
        if (!num)
            return;
        c->FColumnWidths[i] = w;
        it->setText(1, QString::number(w));
    });
    lbListHeight = new QLabel(QStringLiteral("Высота списка"), gl);
    edListHeight = new QLineEdit(gl);
    cbListAuto = new QCheckBox(QStringLiteral("Авто"), gl);
    ll->addWidget(lbListHeight, 0, 1);
    ll->addWidget(edListHeight, 0, 2);
    ll->addWidget(cbListAuto, 0, 3);
    cbFixedListHeight = new QCheckBox(QStringLiteral("Не позволять изменять высоту"), gl);
    ll->addWidget(cbFixedListHeight, 1, 1, 1, 3);
    cbDetailedHint = new QCheckBox(QStringLiteral("Подробная подсказка"), gl);
    ll->addWidget(cbDetailedHint, 2, 1, 1, 3);
    // The lambda reads btnListColor when the box is double-clicked, not now; the button is created
    // on the next line. Going through click() keeps one path for choosing the colour.
    boxListColor = MakeColorBox(gl, [this] { btnListColor->click(); });
    btnListColor = new QPushButton(QStringLiteral("..."), gl);
    cbListTransparent = new QCheckBox(QStringLiteral("Прозрачный"), gl);
    ll->addWidget(boxListColor, 3, 1);
    ll->addWidget(btnListColor, 3, 2);
    ll->addWidget(cbListTransparent, 3, 3);
    ll->addWidget(new QLabel(QStringLiteral("Положение списка"), gl), 4, 1);
    cbListPosition = new QComboBox(gl);
    cbListPosition->addItems({QStringLiteral("снизу"), QStringLiteral("слева"), QStringLiteral("справа"),
                              QStringLiteral("сверху")});
    ll->addWidget(cbListPosition, 4, 2, 1, 2);
    lay->addWidget(gl, 1, 0, 1, 2);
    connect(edListHeight, &QLineEdit::textEdited, this, [c](const QString &t) {
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        if (ok)
            c->ValueListHeight = v;
    });
    connect(cbListAuto, &QCheckBox::toggled, this, [this, c](bool on) {
        edListHeight->setEnabled(!on);
        if (Ready)
            c->ValueListAutoSize = on;
    });
    connect(cbFixedListHeight, &QCheckBox::toggled, this, [this, c](bool on) {
        if (Ready)
            c->FixedListHeight = on;
    });
    connect(cbDetailedHint, &QCheckBox::toggled, this, [this, c](bool on) {
        if (Ready)
            c->ShowDetailedHint = on;
    });
    connect(btnListColor, &QPushButton::clicked, this, [this, c] {
        if (PickColor(c->ValueListColor))
            ShowColor(boxListColor, c->ValueListColor);
    });
    connect(cbListTransparent, &QCheckBox::toggled, this, [this, c](bool on) {
        if (Ready)
            c->ValueListTransparent = on;
    });
    // Besides storing the position, the slot renames the size controls, since a list at the side
    // is sized by width.
    connect(cbListPosition, &QComboBox::activated, this, [this, c](int i) {
        if (Ready && i >= 0)
            c->FListPanelPosition = static_cast<uint8_t>(i);
        applyListPositionLabels();
    });

    auto *gc = new QGroupBox(QStringLiteral("Текст на кнопке"), StyleGeneralSheet);
    auto *cl = new QGridLayout(gc);
    cl->addWidget(new QLabel(QStringLiteral("Надпись"), gc), 0, 0);
    edButtonCaption = new QLineEdit(gc);
    cl->addWidget(edButtonCaption, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("Подсказка"), gc), 1, 0);
    edButtonHint = new QLineEdit(gc);
    cl->addWidget(edButtonHint, 1, 1);
    btnButtonFont = new QPushButton(QStringLiteral("Шрифт"), gc);
    cl->addWidget(btnButtonFont, 0, 2);
    lay->addWidget(gc, 2, 0);
    connect(edButtonCaption, &QLineEdit::textChanged, this, [this, c](const QString &t) {
        if (Ready)
            c->FButtonCaption = t;
    });
    connect(edButtonHint, &QLineEdit::textChanged, this, [this, c](const QString &t) {
        if (Ready)
            c->FButtonHint = t;
    });
    connect(btnButtonFont, &QPushButton::clicked, this, [c] { PickFont(c->FButtonFont); });

    auto *gm = new QGroupBox(QStringLiteral("Отступы"), StyleGeneralSheet);
    auto *ml = new QGridLayout(gm);
    seMarginTop = spin(gm, 0, 100);
    seMarginLeft = spin(gm, 0, 100);
    seMarginRight = spin(gm, 0, 100);
    seMarginBottom = spin(gm, 0, 100);
    const std::pair<const char *, QSpinBox *> margins[] = {
        {"Сверху", seMarginTop}, {"Слева", seMarginLeft}, {"Справа", seMarginRight}, {"Снизу", seMarginBottom}};
    int r = 0;
    // Lays the four boxes out in two rows of label and box pairs: number 0 goes to row 0, columns
    // 0 and 1; number 1 to row 0, columns 2 and 3; number 3 to row 1, columns 2 and 3.
    for (const auto &[text, box] : margins) {
        ml->addWidget(new QLabel(QString::fromUtf8(text), gm), r / 2, (r % 2) * 2);
        ml->addWidget(box, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    lay->addWidget(gm, 2, 1);
    lay->setRowStretch(3, 1);
    connect(seMarginTop, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (Ready)
            c->FMarginTop = v;
    });
    connect(seMarginLeft, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (Ready)
            c->FMarginLeft = v;
    });
    connect(seMarginRight, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (Ready)
            c->FMarginRight = v;
    });
    connect(seMarginBottom, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (Ready)
            c->FMarginBottom = v;
    });
}

void TOptionsHistoryForm::buildColorsSheet() {
    ColorsGeneralSheet = new QWidget(this);
    ColorsGeneralSheet->setObjectName(QStringLiteral("ColorsGeneralSheet"));
    TTovHistoryTrend *c = Copy;
    auto *lay = new QGridLayout(ColorsGeneralSheet);
    // Builds one colour group and returns its layout so that the caller can add to it. field
    // points into Copy, and box and button are references to the form's own members, which are set
    // here. The slots capture local copies of the two pointers, because the reference parameters
    // end with this call.
    auto colorGroup = [&](const QString &title, TColor *field, QFrame *&box, QPushButton *&button, int row) {
        auto *g = new QGroupBox(title, ColorsGeneralSheet);
        auto *l = new QHBoxLayout(g);
        button = new QPushButton(QStringLiteral("Изменить"), g);
        QPushButton *b = button;
        box = MakeColorBox(g, [b] { b->click(); });
        l->addWidget(box);
        l->addWidget(button);
        QFrame *bx = box;
        connect(button, &QPushButton::clicked, this, [field, bx] {
            if (PickColor(*field))
                ShowColor(bx, *field);
        });
        lay->addWidget(g, row, 0);
        return l;
    };
    colorGroup(QStringLiteral("Визир"), &c->CursorColor, boxCursorColor, btnCursorColor, 0);
    colorGroup(QStringLiteral("Фон"), &c->BackWallColor, boxBackColor, btnBackColor, 1);
    QHBoxLayout *dl = colorGroup(QStringLiteral("Дискретные параметры"), &c->DiscretBackgroundColor, boxDiscretColor,
                                 btnDiscretColor, 2);
    colorGroup(QStringLiteral("Сетка"), &c->GridColor, boxGridColor, btnGridColor, 3);
    // The discrete group gets more controls than the others, so its parent group box is fetched to
    // own them. removeWidget below takes the colour box and the button out of the layout but does
    // not delete them, so they can be put into a row of their own.
    QWidget *dg = boxDiscretColor->parentWidget();
    auto *dv = new QVBoxLayout;
    cbPaintDiscret = new QCheckBox(QStringLiteral("Подсвечивать "), dg);
    cbSeparateDiscret = new QCheckBox(QStringLiteral("Отдельно от аналоговых"), dg);
    auto *ah = new QHBoxLayout;
    ah->addWidget(new QLabel(QStringLiteral("Высота области"), dg));
    seDiscretArea = spin(dg, 1, 99);
    ah->addWidget(seDiscretArea);
    dv->addWidget(cbPaintDiscret);
    dv->addWidget(cbSeparateDiscret);
    dv->addLayout(ah);
    // The switches above the colour row.
    dl->removeWidget(boxDiscretColor);
    dl->removeWidget(btnDiscretColor);
    dl->setDirection(QBoxLayout::TopToBottom);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(boxDiscretColor);
    colorRow->addWidget(btnDiscretColor);
    dl->addLayout(dv);
    dl->addLayout(colorRow);
    connect(cbPaintDiscret, &QCheckBox::toggled, this, [this, c](bool on) {
        if (Ready)
            c->PaintDiscretBackground = on;
    });
    connect(cbSeparateDiscret, &QCheckBox::toggled, this, [this, c](bool on) {
        seDiscretArea->setEnabled(on);
        if (Ready)
            c->SeparateDiscretAxis = on;
    });
    // The user enters the height of the area, the model keeps its top counted from the other side:
    // a height of 30 is stored as 70. The range 1 to 99 keeps the stored value between 1 and 99
    // too.
    connect(seDiscretArea, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (Ready)
            c->FDiscretAreaTop = 100 - v;
    });

    auto *gs = new QGroupBox(QStringLiteral("Показывать:"), ColorsGeneralSheet);
    auto *sl = new QVBoxLayout(gs);
    // Pairs of caption and Copy field. The boxes array below has to follow the same order and
    // length, and so do the two arrays in FillCommonSettings; an entry added in one place alone
    // would tie a check box to the wrong setting.
    const std::pair<const char *, bool *> shows[] = {
        {"Верхнюю панель инструментов", &c->ShowTopPanel},
        {"Правую панель инструментов", &c->ShowRightPanel},
        {"Панель групп", &c->ShowTimePanel},
        {"Список параметров", &c->ShowValuesPanel},
        {"Рамку вокруг тренда", &c->ShowBorder},
        {"Отдельные точки", &c->ShowPoints},
        {"Кнопку следящего режима", &c->ShowWatchModeButton},
        {"Прозрачные кнопки управления", &c->TransparentToolButton},
        {"Варианты разделения осей", &c->ChangeAxisStyleBoxVisible},
        {"Ползунок изменения масштаба", &c->EnableScaleTrackBar},
        {"Располагать оси справа", &c->FAxisOnRight},
        {"Обрезать графики по осям", &c->ClipPoints},
        {"Разрешить экспорт данных", &c->XLSExportEnable},
        {"Разрешить печать тренда", &c->PrintingEnable}};
    QCheckBox **boxes[] = {&cbShowTopPanel, &cbShowRightPanel, &cbShowTimePanel, &cbShowValuesPanel, &cbShowBorder,
                           &cbShowPoints, &cbShowWatchButton, &cbTransparentToolButton, &cbAxisStyleBox,
                           &cbScaleTrackBar, &cbAxisOnRight, &cbClipPoints, &cbExportEnable, &cbPrintingEnable};
    for (size_t i = 0; i < std::size(shows); ++i) {
        auto *b = new QCheckBox(QString::fromUtf8(shows[i].first), gs);
        *boxes[i] = b;
        sl->addWidget(b);
        // The pointer is copied into the slot by value, because the shows array is gone when this
        // function returns. The bool it points to lives in Copy.
        bool *field = shows[i].second;
        connect(b, &QCheckBox::toggled, this, [this, field](bool on) {
            if (Ready)
                *field = on;
        });
    }
    lay->addWidget(gs, 0, 1, 5, 1);
    lay->setRowStretch(4, 1);
}

bool TOptionsHistoryForm::eventFilter(QObject *watched, QEvent *event) {
    // A double click on the series list off its rows adds series.
    if (watched == lvSeries->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The event's position is already in viewport coordinates, which is what itemAt expects.
        // The selection is cleared first, and returning true ends the handling of this click.
        const auto *m = static_cast<QMouseEvent *>(event);
        if (!lvSeries->itemAt(m->position().toPoint())) {
            lvSeries->clearSelection();
            MultiAdd();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Filling.

void TOptionsHistoryForm::FillControlTreeView() {
    // Rebuilds the whole tree from Copy. The items are new, so the current item is lost and there
    // is no active panel until one is selected again. Ready is cleared so that the rebuild does
    // not switch pages, and its former value is restored instead of true, because the constructor
    // calls this while still filling.
    const bool was = Ready;
    Ready = false;
    tvControl->clear();
    // Puts the navigation data on an item: the page to show under UserRole, and the panel index
    // under UserRole + 1, with -1 for nodes that stand for no panel. GetActivePanelIndex and
    // TreeClick read them back.
    auto node = [](QTreeWidgetItem *item, QWidget *page, int panel) {
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(page)));
        item->setData(0, Qt::UserRole + 1, panel);
    };
    // This node has to be the first top-level item and its children have to follow the order of
    // FPanels, as SetActivePanelIndex finds a panel's node by position.
    auto *groups = new QTreeWidgetItem(tvControl, {QStringLiteral("Группы")});
    node(groups, PanelSheet, -1);
    for (int i = 0; i < Copy->PanelsCount(); ++i) {
        auto *p = new QTreeWidgetItem(groups, {Copy->FPanels[static_cast<size_t>(i)].PanelName});
        node(p, SeriesSheet, i);
    }
    groups->setExpanded(true);
    auto *data = new QTreeWidgetItem(tvControl, {QStringLiteral("Данные")});
    node(data, ViewSheet, -1);
    auto *style = new QTreeWidgetItem(tvControl, {QStringLiteral("Оформление")});
    node(style, StyleGeneralSheet, -1);
    auto *colors = new QTreeWidgetItem(style, {QStringLiteral("Цвета и опции")});
    node(colors, ColorsGeneralSheet, -1);
    style->setExpanded(true);
    auto *preview = new QTreeWidgetItem(tvControl, {QStringLiteral("Просмотр")});
    node(preview, PreviewSheet, -1);
    Ready = was;
}

// Refills the list of groups and the default group box, and sets the default. Items are replaced,
// so the selection in lvPanels is lost and callers that need it select the row again. The current
// default has to be passed in, since the box forgets it when cleared.
void TOptionsHistoryForm::FillPanelsList(int defaultPanel) {
    const bool was = Ready;
    Ready = false;
    lvPanels->clear();
    cbDefaultPanel->clear();
    for (const TSeriesPanel &p : Copy->FPanels) {
        new QTreeWidgetItem(lvPanels, {p.PanelName, p.Comment});
        cbDefaultPanel->addItem(p.PanelName);
    }
    // An index out of range falls back to the first panel, or to -1 when there are none: with 3
    // panels, 5 becomes 0. The model gets 0 where the box gets -1, so FActivePanelIndex does not
    // go negative. It is written here because the box's own slot is muted by Ready.
    if (defaultPanel < 0 || defaultPanel >= Copy->PanelsCount())
        defaultPanel = Copy->PanelsCount() > 0 ? 0 : -1;
    Copy->FActivePanelIndex = std::max(0, defaultPanel);
    cbDefaultPanel->setCurrentIndex(defaultPanel);
    Ready = was;
}

// Loads the settings that do not belong to a single panel from Copy into the controls. Setting a
// control emits the same signals as a user edit, hence the cleared Ready; slots that just adjust
// the look of other controls still act.
void TOptionsHistoryForm::FillCommonSettings() {
    const bool was = Ready;
    Ready = false;
    TTovHistoryTrend *c = Copy;
    ShowInterval();
    cbWatchMode->setChecked(c->WatchMode);
    (c->FUseLocalTime ? rbRecordTime : rbTimeStamp)->setChecked(true);
    cbAddFalsePoints->setChecked(c->AddFalsePoints);
    seBordersMargins->setValue(c->FBordersMargins);
    // Shown in whole seconds: 1500 ms appears as 2. The stored 1500 remains until the user types
    // in the field, since setText does not trigger its slot.
    edWatchPeriod->setText(QString::number(std::lround(c->WatchModePeriod / 1000.0)));
    cbFixInterval->setChecked(c->FixInterval);
    cbFixMask->setChecked(c->FixDateTimeMask);
    // Set explicitly, because toggled is not emitted when the box already has the wanted state.
    // The height, width and discrete area controls are treated alike for the same reason.
    edDateTimeMask->setEnabled(c->FixDateTimeMask);
    edDateTimeMask->setText(c->DateTimeMask);
    seButtonsHeight->setValue(c->FButtonsHeight);
    seButtonsWidth->setValue(c->FButtonsWidth);
    cbButtonsAutoHeight->setChecked(c->FButtonsAutoHeight);
    cbButtonsAutoWidth->setChecked(c->FButtonsAutoWidth);
    for (QWidget *w : {static_cast<QWidget *>(lbButtonsHeight), static_cast<QWidget *>(seButtonsHeight)})
        w->setEnabled(!c->FButtonsAutoHeight);
    for (QWidget *w : {static_cast<QWidget *>(lbButtonsWidth), static_cast<QWidget *>(seButtonsWidth)})
        w->setEnabled(!c->FButtonsAutoWidth);
    cbTransparentPanelButton->setChecked(c->TransparentPanelButton);
    cbOneLine->setChecked(!c->FWrapable);
    // A stored position above 3 shows as an empty choice instead of a wrong one, and stays in the
    // model until the user picks a row.
    cbGroupPanelPosition->setCurrentIndex(c->FGroupPanelPosition <= 3 ? c->FGroupPanelPosition : -1);

    for (int i = 0; i < 5; ++i)
        lvColumns->topLevelItem(i)->setText(1, QString::number(c->FColumnWidths[i]));
    edListHeight->setText(QString::number(c->ValueListHeight));
    cbListAuto->setChecked(c->ValueListAutoSize);
    edListHeight->setEnabled(!c->ValueListAutoSize);
    cbFixedListHeight->setChecked(c->FixedListHeight);
    cbDetailedHint->setChecked(c->ShowDetailedHint);
    ShowColor(boxListColor, c->ValueListColor);
    cbListTransparent->setChecked(c->ValueListTransparent);
    cbListPosition->setCurrentIndex(c->FListPanelPosition <= 3 ? c->FListPanelPosition : -1);
    applyListPositionLabels();
    edButtonCaption->setText(c->FButtonCaption);
    edButtonHint->setText(c->FButtonHint);
    seMarginTop->setValue(c->FMarginTop);
    seMarginLeft->setValue(c->FMarginLeft);
    seMarginRight->setValue(c->FMarginRight);
    seMarginBottom->setValue(c->FMarginBottom);

    ShowColor(boxCursorColor, c->CursorColor);
    ShowColor(boxBackColor, c->BackWallColor);
    ShowColor(boxDiscretColor, c->DiscretBackgroundColor);
    ShowColor(boxGridColor, c->GridColor);
    cbPaintDiscret->setChecked(c->PaintDiscretBackground);
    cbSeparateDiscret->setChecked(c->SeparateDiscretAxis);
    seDiscretArea->setEnabled(c->SeparateDiscretAxis);
    // Turns the stored top back into a height and fits it to the box: 70 shows as 30, while a
    // stored 0 would give 100 and shows as 99. The model keeps its own number until the box is
    // edited.
    seDiscretArea->setValue(std::clamp(100 - c->FDiscretAreaTop, 1, 99));
    // The same order as the pairs in buildColorsSheet; values and boxes are matched by index.
    const bool shows[] = {c->ShowTopPanel,     c->ShowRightPanel,      c->ShowTimePanel,
                          c->ShowValuesPanel,  c->ShowBorder,          c->ShowPoints,
                          c->ShowWatchModeButton, c->TransparentToolButton, c->ChangeAxisStyleBoxVisible,
                          c->EnableScaleTrackBar, c->FAxisOnRight,     c->ClipPoints,
                          c->XLSExportEnable,  c->PrintingEnable};
    QCheckBox *boxes[] = {cbShowTopPanel, cbShowRightPanel, cbShowTimePanel, cbShowValuesPanel, cbShowBorder,
                          cbShowPoints, cbShowWatchButton, cbTransparentToolButton, cbAxisStyleBox,
                          cbScaleTrackBar, cbAxisOnRight, cbClipPoints, cbExportEnable, cbPrintingEnable};
    for (size_t i = 0; i < std::size(boxes); ++i)
        boxes[i]->setChecked(shows[i]);
    Ready = was;
}

// Rows 1 and 2 place the list at the left or right, where the size that matters is its width. The
// controls and the stored field stay the same, only the wording changes. An empty choice (-1)
// counts as not at the side.
void TOptionsHistoryForm::applyListPositionLabels() {
    const int i = cbListPosition->currentIndex();
    const bool side = i == 1 || i == 2;
    lbListHeight->setText(side ? QStringLiteral("Ширина списка") : QStringLiteral("Высота списка"));
    cbFixedListHeight->setText(side ? QStringLiteral("Не позволять изменять ширину")
                                    : QStringLiteral("Не позволять изменять высоту"));
}

// Copy keeps the interval in UTC and the pickers work in local time. Ready is off because setting
// four pickers one after another would otherwise store mixed intervals.
void TOptionsHistoryForm::ShowInterval() {
    const bool was = Ready;
    Ready = false;
    toPickers(THistoryTrendFrame::ToLocal(Copy->FTrendBegin), BegDate, BegTime);
    toPickers(THistoryTrendFrame::ToLocal(Copy->FTrendEnd), EndDate, EndTime);
    Ready = was;
}

void TOptionsHistoryForm::IntervalChanged() {
    if (!Ready)
        return;
    const TDateTime begin = THistoryTrendFrame::ToUTC(fromPickers(BegDate, BegTime));
    TDateTime end = THistoryTrendFrame::ToUTC(fromPickers(EndDate, EndTime));
    // An end before the beginning is pulled up to it: 10:00 to 09:00 becomes 10:00 to 10:00. The
    // pickers are then shown again so that the user sees the corrected end.
    if (end < begin) {
        end = begin;
        Copy->FTrendBegin = begin;
        Copy->FTrendEnd = end;
        ShowInterval();
        return;
    }
    Copy->FTrendBegin = begin;
    Copy->FTrendEnd = end;
}

// Moves the interval so that it ends now and keeps its length. The length comes from the pickers,
// so it is a whole number of seconds. The pickers are updated through ShowInterval with Ready off,
// so Copy keeps the exact time and does not get it back rounded to a second.
void TOptionsHistoryForm::NowClick() {
    const double width = fromPickers(EndDate, EndTime) - fromPickers(BegDate, BegTime);
    Copy->FTrendEnd = THistoryTrendFrame::NowUTC();
    Copy->FTrendBegin = Copy->FTrendEnd - width;
    ShowInterval();
}

// The active panel is whatever the tree's current item stands for; it is not stored anywhere else.
// The search goes up through the parents until an item carries an index of 0 or more. The result
// is -1 for the common pages, for no current item, and for an index that Copy no longer has.
int TOptionsHistoryForm::GetActivePanelIndex() const {
    for (QTreeWidgetItem *it = tvControl->currentItem(); it; it = it->parent()) {
        bool ok = false;
        const int p = it->data(0, Qt::UserRole + 1).toInt(&ok);
        if (ok && p >= 0)
            return p < Copy->PanelsCount() ? p : -1;
    }
    return -1;
}

// Returns null when the tree is not on a panel, so callers test it. The pointer refers to an
// element of FPanels and must not be kept over adding, removing or reordering panels.
TSeriesPanel *TOptionsHistoryForm::ActivePanel() {
    const int i = GetActivePanelIndex();
    return i >= 0 ? &Copy->FPanels[static_cast<size_t>(i)] : nullptr;
}

// Selects the panel's node and opens its page. The tree must already match Copy, so callers run
// FillControlTreeView first; an index the tree does not have yet is ignored.
void TOptionsHistoryForm::SetActivePanelIndex(int i) {
    if (i < 0 || i >= Copy->PanelsCount())
        return;
    QTreeWidgetItem *groups = tvControl->topLevelItem(0);
    if (!groups || i >= groups->childCount())
        return;
    // The signal is muted and TreeClick is called by hand, so the page is filled exactly once,
    // even if the node was current already and no signal would come.
    const bool was = Ready;
    Ready = false;
    tvControl->setCurrentItem(groups->child(i));
    Ready = was;
    TreeClick(groups->child(i));
}

// Opens the page of a tree node after bringing its contents up to date. The common pages need no
// refresh, as they were filled on opening and write straight to Copy.
void TOptionsHistoryForm::TreeClick(QTreeWidgetItem *item) {
    auto *page = static_cast<QWidget *>(item->data(0, Qt::UserRole).value<void *>());
    // The preview chart does not follow the edits by itself: the settings collected in Copy are
    // passed to its frame each time the node is chosen. The frame may be missing, and then the
    // page is just shown.
    if (page == PreviewSheet) {
        if (THistoryTrendFrame *f = Copy->Frame()) {
            f->ApplySettings(Copy);
            f->SwitchWorkMode(false);
        }
    } else if (GetActivePanelIndex() >= 0) {
        FillPanelSettings(GetActivePanelIndex());
        PanelTabs->setTabText(0, item->text(0));
    }
    if (page)
        OptionsPageControl->setCurrentWidget(page);
    UpdateActions();
}

// i is checked for range but does not select the panel: FillSeriesList reads ActivePanel(). The
// tree therefore has to stand on panel i before the call, as it does in TreeClick.
void TOptionsHistoryForm::FillPanelSettings(int i) {
    if (i < 0 || i >= Copy->PanelsCount())
        return;
    const bool was = Ready;
    Ready = false;
    setWindowTitle(QStringLiteral("Исторический тренд"));
    FillSeriesList();
    ChartPages->Fill();
    ZonePages->Fill();
    Ready = was;
    UpdateActions();
}

namespace {
// Draws the colour mark of a series row: a filled bar for a visible series, an empty outline for a
// hidden one, so both the colour and the state can be read from the column.
QIcon swatch(TColor c, bool filled) {
    QPixmap pm(30, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(qcolor(c));
    if (filled)
        p.setBrush(qcolor(c));
    p.drawRect(1, 1, 27, 9);
    return QIcon(pm);
}
} // namespace

// Rewrites one existing row from the model and leaves the selection alone. Nothing happens when
// there is no active panel or the row is missing in the list or in Series. Ready is cleared
// because each set call below can raise itemChanged, whose slot would call this method again.
void TOptionsHistoryForm::refreshSeriesRow(int row) {
    TSeriesPanel *p = ActivePanel();
    QTreeWidgetItem *it = lvSeries->topLevelItem(row);
    if (!p || !it || row >= static_cast<int>(p->Series.size()))
        return;
    const SeriesPoints &s = p->Series[static_cast<size_t>(row)];
    const bool was = Ready;
    Ready = false;
    it->setText(0, s.Name);
    QString type;
    // The type name is looked up by the host from the head of the series' passport. Without that
    // service, or when the lookup fails, the column stays empty.
    if (IJVParamPicker *pk = HistoryHost().JVParamPicker) {
        TPasspInfo info;
        if (pk->GetPasspInfo(&s.Passport.Head, &info))
            type = info.PasspTypeName;
    }
    it->setText(1, type);
    it->setIcon(2, swatch(s.SeriesColor, s.Visible));
    it->setData(2, Qt::UserRole, s.Visible);
    it->setCheckState(0, s.Visible ? Qt::Checked : Qt::Unchecked);
    Ready = was;
}

void TOptionsHistoryForm::FillSeriesList() {
    const bool was = Ready;
    Ready = false;
    lvSeries->clear();
    if (TSeriesPanel *p = ActivePanel()) {
        for (size_t i = 0; i < p->Series.size(); ++i) {
            // The item is attached to the list before it is filled, since refreshSeriesRow finds
            // it by row number. Rows are made in the order of Series, which is what lets the other
            // methods use a row as an index.
            auto *it = new QTreeWidgetItem(lvSeries);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            refreshSeriesRow(static_cast<int>(i));
        }
    }
    Ready = was;
}

// The rows are sorted because selectedItems does not promise list order. SeriesDelete depends on
// it: it takes the last entry as the highest row and deletes from the end.
QList<int> TOptionsHistoryForm::selectedSeriesRows() const {
    QList<int> rows;
    for (QTreeWidgetItem *it : lvSeries->selectedItems())
        rows << lvSeries->indexOfTopLevelItem(it);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A row that does not exist, such as -1 for an empty list, leaves nothing selected.
void TOptionsHistoryForm::selectSeriesRow(int row) {
    lvSeries->clearSelection();
    if (QTreeWidgetItem *it = lvSeries->topLevelItem(row)) {
        it->setSelected(true);
        lvSeries->setCurrentItem(it);
    }
}

// Brings the enabled state of the commands in line with the selections. It also runs from the
// selection signals regardless of Ready, so it has to cope with lists that are just being
// refilled. Properties, copying and moving need exactly one selected series, deletion at least
// one.
void TOptionsHistoryForm::UpdateActions() {
    const QList<QTreeWidgetItem *> panelSel = lvPanels->selectedItems();
    const int pr = panelSel.isEmpty() ? -1 : lvPanels->indexOfTopLevelItem(panelSel.first());
    btnPanelDelete->setEnabled(pr >= 0);
    btnPanelProps->setEnabled(pr >= 0);
    btnPanelApply->setEnabled(pr >= 0);
    // Moving up needs a row above and moving down a row below. With 3 groups, row 0 can just go
    // down, row 2 just up, and row 1 both ways.
    btnPanelUp->setEnabled(pr > 0);
    btnPanelDown->setEnabled(pr >= 0 && pr < lvPanels->topLevelItemCount() - 1);

    const QList<int> rows = selectedSeriesRows();
    btnSeriesDelete->setEnabled(!rows.isEmpty());
    DeleteAction->setEnabled(!rows.isEmpty());
    btnSeriesProps->setEnabled(rows.size() == 1);
    PropsAction->setEnabled(rows.size() == 1);
    btnSeriesCopy->setEnabled(rows.size() == 1);
    CopyAction->setEnabled(rows.size() == 1);
    btnSeriesUp->setEnabled(rows.size() == 1 && rows[0] > 0);
    btnSeriesDown->setEnabled(rows.size() == 1 && rows[0] < lvSeries->topLevelItemCount() - 1);

    const int ap = GetActivePanelIndex();
    // This step changes the model, not just the buttons: a panel without series, or without analog
    // ones, goes back to the common axis. Doing it here covers adding, deleting and property
    // changes alike, as those methods end with this call.
    if (ap >= 0 && (Copy->SeriesCount(ap) == 0 || Copy->AnalogSeriesCount(ap) == 0)) {
        Copy->FPanels[static_cast<size_t>(ap)].LeftAxisesStyle = lasCommon;
        ChartPages->ShowAxisStyle();
    }
    ZonePages->UpdateActions();
}

// ---------------------------------------------------------------------------------------------
// Panels.

void TOptionsHistoryForm::PanelAdd() {
    // The suggested name uses the next number, "Группа 4" when there are 3 panels. It can repeat
    // an existing name after deletions, which does no harm to the lookup, because panels are found
    // by index.
    QString name = QStringLiteral("Группа ") + QString::number(Copy->PanelsCount() + 1);
    QString comment;
    if (!ChangePanelProperties(name, comment))
        return;
    Copy->AddPanel(name, comment);
    // The very first panel becomes the default one; otherwise the default stays where it was. The
    // box is read while the arguments are evaluated, before FillPanelsList clears it.
    FillPanelsList(Copy->PanelsCount() == 1 ? 0 : cbDefaultPanel->currentIndex());
    FillControlTreeView();
    UpdateActions();
}

void TOptionsHistoryForm::PanelDelete() {
    const QList<QTreeWidgetItem *> sel = lvPanels->selectedItems();
    if (sel.isEmpty())
        return;
    const int r = lvPanels->indexOfTopLevelItem(sel.first());
    // At least one panel has to remain, so the last one is refused before any question is asked.
    if (Copy->PanelsCount() <= 1) {
        platform::showMessageBox(QStringLiteral("Ошибка"), QStringLiteral("Нельзя удалить все панели!"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    const QString name = Copy->FPanels[static_cast<size_t>(r)].PanelName;
    if (platform::askMessageBox(QStringLiteral("Удаление"), QStringLiteral("Удалить панель \"%1\"?").arg(name),
                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this,
                                platform::MessageAnswer::Yes) != platform::MessageAnswer::Yes)
        return;
    // The series go first, from the last to the first, so that DeleteSerie can free the objects
    // they own and the remaining indices stay valid. Erasing the panel alone would not run that
    // code.
    for (int i = Copy->SeriesCount(r) - 1; i >= 0; --i)
        DeleteSerie(r, i);
    Copy->FPanels.erase(Copy->FPanels.begin() + r);
    // Keeps the default on the same panel although the indices shift: with default 2 and panel 0
    // deleted it becomes 1. If the default panel itself was deleted, the first one takes its
    // place.
    int def = cbDefaultPanel->currentIndex();
    if (def == r)
        def = 0;
    else if (def > r)
        --def;
    FillPanelsList(def);
    FillControlTreeView();
    UpdateActions();
}

void TOptionsHistoryForm::PanelProperties() {
    const QList<QTreeWidgetItem *> sel = lvPanels->selectedItems();
    if (sel.isEmpty())
        return;
    const int r = lvPanels->indexOfTopLevelItem(sel.first());
    TSeriesPanel &p = Copy->FPanels[static_cast<size_t>(r)];
    // The dialog edits local strings, so a cancelled dialog leaves the panel as it was.
    QString name = p.PanelName, comment = p.Comment;
    if (!ChangePanelProperties(name, comment))
        return;
    p.PanelName = name;
    p.Comment = comment;
    const int def = cbDefaultPanel->currentIndex();
    // The name appears in the list, the default group box and the tree, so all three are rebuilt.
    // The refill drops the selection, and the row is selected again so that the buttons stay
    // usable.
    FillPanelsList(def);
    lvPanels->topLevelItem(r)->setSelected(true);
    FillControlTreeView();
    UpdateActions();
}

// delta is -1 for up and 1 for down. The panels change places as whole records, including their
// series and zones.
void TOptionsHistoryForm::PanelMove(int delta) {
    const QList<QTreeWidgetItem *> sel = lvPanels->selectedItems();
    if (sel.isEmpty())
        return;
    const int r = lvPanels->indexOfTopLevelItem(sel.first()), to = r + delta;
    if (to < 0 || to >= Copy->PanelsCount())
        return;
    std::swap(Copy->FPanels[static_cast<size_t>(r)], Copy->FPanels[static_cast<size_t>(to)]);
    // The default follows its panel and not its position: when rows 1 and 2 change places, a
    // default of 2 becomes 1 and a default of 1 becomes 2.
    int def = cbDefaultPanel->currentIndex();
    if (def == r)
        def = to;
    else if (def == to)
        def = r;
    FillPanelsList(def);
    lvPanels->topLevelItem(to)->setSelected(true);
    lvPanels->setCurrentItem(lvPanels->topLevelItem(to));
    FillControlTreeView();
    UpdateActions();
}

void TOptionsHistoryForm::PanelApplyToAll() {
    if (lvPanels->selectedItems().isEmpty())
        return;
    // The question only: the panels stay as they are whatever the answer.
    platform::askMessageBox(QStringLiteral("Копирование свойств панели"),
                            QStringLiteral("Все свойства текущей панели будут применены ко всем остальным. Продолжить?"),
                            platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this,
                            platform::MessageAnswer::Yes);
}

// ---------------------------------------------------------------------------------------------
// Series.

void TOptionsHistoryForm::MultiAdd() {
    TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    // The old size is the index of the first new series, as the new ones are expected at the end.
    // It has to be taken before MultiAddSerie runs.
    const size_t before = p->Series.size();
    const int n = MultiAddSerie(&p->Series, true, BindToPassports);
    if (n > 0) {
        // CustomAxises runs parallel to Series by index, so the n new series get n axes at the
        // same place. With 3 series and 3 axes, adding 2 creates axes 3 and 4. When there are
        // fewer axes than series, the new ones go to the end of the axis list, since inserting
        // past it would be invalid.
        const size_t at = std::min(before, p->CustomAxises.size());
        p->CustomAxises.insert(p->CustomAxises.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(n),
                               TSerieLeftAxis());
        // InitSeriesAxis is applied to the inserted axes alone; the axes of existing series keep
        // their settings.
        for (size_t k = at; k < at + static_cast<size_t>(n); ++k)
            TTovHistoryTrend::InitSeriesAxis(p->CustomAxises[k]);
        FillSeriesList();
        ChartPages->Fill();
    }
    UpdateActions();
}

// Removes one series with its axis and returns false for an index that does not exist. The later
// series move down by one, so a caller deleting several must go from the highest index. It does
// not refresh the lists; that is left to the caller. An exception is turned into false instead of
// leaving the slot.
bool TOptionsHistoryForm::DeleteSerie(int panel, int index) {
    try {
        if (panel < 0 || panel >= Copy->PanelsCount())
            return false;
        TSeriesPanel &p = Copy->FPanels[static_cast<size_t>(panel)];
        if (index < 0 || index >= static_cast<int>(p.Series.size()))
            return false;
        // The axis at the same index goes too, otherwise the axes after it would belong to the
        // wrong series. The axis list may be shorter than Series, hence its own test.
        if (index < static_cast<int>(p.CustomAxises.size()))
            p.CustomAxises.erase(p.CustomAxises.begin() + index);
        SeriesPoints &s = p.Series[static_cast<size_t>(index)];
        // The series owns these two objects, and erasing the record does not free them. They may
        // be null, for example after CopyTrendSettings, and deleting null does nothing.
        delete s.PropertyObject;
        delete s.PasspObject;
        p.Series.erase(p.Series.begin() + index);
        // Without any custom axis left, the panel can do nothing but use the common one.
        if (p.CustomAxises.empty())
            p.LeftAxisesStyle = lasCommon;
        return true;
    } catch (...) {
        return false;
    }
}

void TOptionsHistoryForm::SeriesDelete() {
    TSeriesPanel *p = ActivePanel();
    const QList<int> rows = selectedSeriesRows();
    if (!p || rows.isEmpty())
        return;
    const QString q = rows.size() == 1
                          ? QStringLiteral("Удалить график \"%1\"?").arg(p->Series[static_cast<size_t>(rows[0])].Name)
                          : QStringLiteral("Удалить графики (%1)?").arg(rows.size());
    if (platform::askMessageBox(QStringLiteral("Удаление"), q, platform::MessageIcon::Question,
                                platform::MessageButtons::YesNoCancel, this,
                                platform::MessageAnswer::Yes) != platform::MessageAnswer::Yes)
        return;
    const int panel = GetActivePanelIndex();
    // Finds the row to select afterwards. For rows 1 and 3, row 3 is deleted first, then row 1,
    // and next ends as 1: the series that has moved into the place of the first deleted one. The
    // minimum below handles deletion at the end of the list, and gives -1 when the list is empty.
    int next = rows.back();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (DeleteSerie(panel, *it))
            next = *it;
    FillSeriesList();
    selectSeriesRow(std::min(next, lvSeries->topLevelItemCount() - 1));
    ChartPages->Fill();
    UpdateActions();
}

void TOptionsHistoryForm::SeriesProperties() {
    TSeriesPanel *p = ActivePanel();
    const QList<int> rows = selectedSeriesRows();
    if (!p) {
        return;
    }
    // With nothing selected the command adds series instead. With several selected it does
    // nothing, as the property dialog handles one series at a time.
    if (rows.isEmpty()) {
        MultiAdd();
        return;
    }
    if (rows.size() != 1)
        return;
    // The third argument is false to edit the series in place; SeriesCopy passes true to get a new
    // one. Only the affected row is redrawn, so the selection survives.
    if (ChangeProperties(&p->Series, rows[0], false, true)) {
        refreshSeriesRow(rows[0]);
        ChartPages->Fill();
    }
    UpdateActions();
}

void TOptionsHistoryForm::SeriesCopy() {
    TSeriesPanel *p = ActivePanel();
    const QList<int> rows = selectedSeriesRows();
    if (!p || rows.size() != 1)
        return;
    if (!ChangeProperties(&p->Series, rows[0], true, true))
        return;
    // The copy is taken to be the last series, and its axis goes to the matching position, or to
    // the end if the axis list is shorter. This keeps the two lists parallel.
    const size_t last = p->Series.size() - 1;
    const size_t at = std::min(last, p->CustomAxises.size());
    p->CustomAxises.insert(p->CustomAxises.begin() + static_cast<std::ptrdiff_t>(at), TSerieLeftAxis());
    FillSeriesList();
    selectSeriesRow(static_cast<int>(last));
    ChartPages->Fill();
    UpdateActions();
}

void TOptionsHistoryForm::SeriesMove(int delta) {
    TSeriesPanel *p = ActivePanel();
    const QList<int> rows = selectedSeriesRows();
    if (!p || rows.size() != 1)
        return;
    const int r = rows[0], to = r + delta;
    if (to < 0 || to >= static_cast<int>(p->Series.size()))
        return;
    // The series and its axis have to move together. If either row has no axis of its own, the
    // axis list is left as it is, because a swap would reach past its end.
    std::swap(p->Series[static_cast<size_t>(r)], p->Series[static_cast<size_t>(to)]);
    if (r < static_cast<int>(p->CustomAxises.size()) && to < static_cast<int>(p->CustomAxises.size()))
        std::swap(p->CustomAxises[static_cast<size_t>(r)], p->CustomAxises[static_cast<size_t>(to)]);
    FillSeriesList();
    selectSeriesRow(to);
    ChartPages->Fill();
    UpdateActions();
}

void TOptionsHistoryForm::SetAllVisible(bool on) {
    TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    // Changes hidden and visible series alike in Copy and then rebuilds the list, which also
    // clears the selection.
    for (SeriesPoints &s : p->Series)
        s.Visible = on;
    FillSeriesList();
}

// ---------------------------------------------------------------------------------------------
// Apply and create mode.

void TOptionsHistoryForm::Apply() {
    // The same copying as on opening, in the other direction. The settings go first, then the view
    // mode, which the copy does not include, and the redraw comes last so that it sees both. An
    // empty choice (-1) counts as mode 0.
    CopyTrendSettings(*Copy, *Edited);
    Edited->SetTrendViewMode(static_cast<uint8_t>(std::max(0, cbViewMode->currentIndex())));
    Edited->UpdateTrend();
    // Never reset while the form lives, so LaunchOptions reports a change even if the user presses
    // Cancel after Apply.
    Applied = true;
}

void TOptionsHistoryForm::AutoCreate() {
    tAutoCreate->stop();
    // Gives a new trend its first group without asking for a name, then opens it. The tree has to
    // be rebuilt before SetActivePanelIndex, which looks for the group's node, and a panel has to
    // be active before MultiAdd, which does nothing without one.
    Copy->AddPanel(QStringLiteral("Группа"), QString());
    FillPanelsList(cbDefaultPanel->currentIndex());
    FillControlTreeView();
    SetActivePanelIndex(0);
    PanelTabs->setCurrentWidget(SeriesTab);
    MultiAdd();
}

// Runs the dialog modally and returns true if settings were written to the trend at least once. In
// create mode page is not used; the form opens on the groups page and AutoCreate takes over. A
// null trend gives false.
bool LaunchOptions(TTovHistoryTrend *trend, bool create, uint8_t page) {
    if (!trend)
        return false;
    // window() returns the widget itself when it is top-level. Such a trend is not made the
    // parent, and the form opens without one.
    TOptionsHistoryForm f(trend, trend->window() != trend ? trend->window() : nullptr);
    if (create) {
        f.setWindowTitle(QStringLiteral("Создание исторического тренда"));
        f.tAutoCreate->start();
    } else {
        f.setWindowTitle(QStringLiteral("Свойства исторического тренда"));
        // page is an index in the order used by buildFrame. For a number without a page widget()
        // returns null, and the form stays on the groups page.
        if (QWidget *w = f.OptionsPageControl->widget(page))
            f.OptionsPageControl->setCurrentWidget(w);
    }
    ActiveOptionsForm = &f;
    f.exec();
    ActiveOptionsForm = nullptr;
    return f.Applied;
}

namespace {
// The trend's ShowEditWindow opens this dialog.
bool editWindow(TTovHistoryTrend *trend, bool adding, int, int) { return LaunchOptions(trend, adding, 0); }
// The variable exists for its initialiser, which installs the hook while the module's static
// objects are set up. The trend can thus open the dialog through a function pointer, without
// calling this code by name.
const bool kEditWindowHooked = [] {
    TTovHistoryTrend::EditWindowHook = &editWindow;
    return true;
}();
} // namespace
