/*
 * Shows archived process values as a chart with a time cursor, a value list and navigation, and
 * reads them through a background thread. ApplySettings copies a trend's panels into the frame,
 * and SetActivePanel rebuilds the series, axes and list from one of them. A change of window
 * starts tNeedUpdate; its handler passes copies of the loaded points to the reader thread, and
 * tRequestCompleted copies the results back into the chart. The Stop, Done, Go and Ready events
 * keep the two threads apart. The bottom axis limits are the shared time window, in UTC, and are
 * turned into local time for display and input. Initialize sets the defaults and is separate from
 * the constructor, so it belongs before ApplySettings.
 */
#include "Historytrend.h"

#include "History_Main.h"
#include "Intervalset.h"
#include "Platform/Color.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Printtrend.h"
#include "TovHistoryTrend.h"
#include "Xlsexport.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace chart = platform::chart;
namespace fmt = platform::format;

namespace {
// Hands every mouse move over a widget to a callback, in the widget's coordinates.
class MouseMoveWatcher : public QObject {
  public:
    // The parent owns the watcher, so it is deleted together with the widget it watches.
    MouseMoveWatcher(QObject *parent, std::function<void(QPoint)> onMove) : QObject(parent), onMove_(std::move(onMove)) {}
    // Qt calls this for each event of the widget the filter is installed on. MouseMove reaches the
    // callback; the other events pass by untouched.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::MouseMove)
            onMove_(static_cast<QMouseEvent *>(e)->position().toPoint());
        // False leaves the event to the watched widget, so selection and double clicks keep
        // working.
        return false;
    }

  private:
    // Called directly from the event filter, on the thread of the watched widget.
    std::function<void(QPoint)> onMove_;
};


// Times are counted in days, so one second is 1/86400 of the unit.
constexpr double kSecond = 1.0 / 86400.0;
// One minute in days. FBordersMargins is multiplied by this, which makes that setting a number of
// minutes.
constexpr double kMinute = 1.0 / 1440.0;

QColor qcolor(TColor c) { return platform::color::toQColor(c.Value); }

QString fmtDT(const char *mask, TDateTime t) { return QString::fromStdString(fmt::formatDateTime(mask, t)); }

// The colour column: a filled swatch for a shown series, an outline for a hidden one.
class ColorColumnDelegate : public QStyledItemDelegate {
  public:
    // The frame serves both as the Qt parent and as the source of the series that paint looks up.
    ColorColumnDelegate(THistoryTrendFrame *frame) : QStyledItemDelegate(frame), frame_(frame) {}
    // The list row number is used as the index into the active panel's Series. That holds because
    // RefillSeriesList adds one row per series in the same order.
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        if (index.column() != 1) {
            QStyledItemDelegate::paint(p, opt, index);
            return;
        }
        try {
            const TSeriesPanel *panel = frame_->ActivePanel();
            const int row = index.row();
            // A row without a series behind it, or a list without an active panel, is left blank.
            if (!panel || row >= static_cast<int>(panel->Series.size()))
                return;
            const SeriesPoints &s = panel->Series[static_cast<size_t>(row)];
            // The swatch keeps three pixels free on each side of the cell: a 30 by 17 cell gives a
            // 24 by 11 swatch.
            QRect r(opt.rect.left() + 3, opt.rect.top() + 3, opt.rect.width() - 6, opt.rect.height() - 6);
            const QColor c = qcolor(s.SeriesColor);
            p->save();
            if (s.Visible)
                p->fillRect(r, c);
            else {
                p->setPen(c);
                // An outline drawn with a one pixel pen reaches one pixel beyond the rectangle on
                // the right and at the bottom. Shrinking it by one gives it the same size as the
                // filled swatch.
                p->drawRect(r.adjusted(0, 0, -1, -1));
            }
            p->restore();
        } catch (...) {
            platform::showMessageBox(QStringLiteral("Ошибка"),
                                     QStringLiteral("Исключение при попытке прорисовать строку панели значений"));
        }
    }

  private:
    THistoryTrendFrame *frame_;
};

// Reader threads that did not stop in time. Never destroyed: a thread that outlives the package's
// bounded wait keeps its object for as long as it runs.
struct Reaper {
    // Guards threads. The condition variable below is used with it, so a change of the list and
    // its notification belong together.
    std::mutex m;
    std::condition_variable ended;
    std::list<std::unique_ptr<THistoryThread>> threads;
};
// The object is created on first use and left on the heap on purpose: detached joiner threads may
// still lock its mutex while static objects are being destroyed at exit.
Reaper &reaper() {
    static Reaper *r = new Reaper;
    return *r;
}

} // namespace

// Takes ownership of a reader that is still busy and returns at once. The object stays on the
// reaper's list, and a detached helper waits for the reader to end. A null pointer is ignored.
void HandOverStoppedThread(std::unique_ptr<THistoryThread> thread) {
    if (!thread)
        return;
    // Asked again here, so the function works for a caller that has not requested termination yet.
    thread->RequestTerminate();
    // The plain pointer has to be taken before the move below empties the unique_ptr.
    THistoryThread *raw = thread.get();
    {
        // The reader goes on the list before its joiner starts. The joiner therefore finds it
        // there, and JoinStoppedThreads cannot miss one that has already been handed over.
        std::lock_guard<std::mutex> g(reaper().m);
        reaper().threads.push_back(std::move(thread));
    }
    // Join runs without the lock, since it may take long and would otherwise block
    // HandOverStoppedThread and JoinStoppedThreads. The list entry keeps the object alive until
    // the joiner itself removes it.
    std::thread([raw] {
        raw->Join();
        // Joined first, freed and taken off the list under the lock: an empty list means every
        // handed-over reader has ended, its archive connections included.
        Reaper &r = reaper();
        std::lock_guard<std::mutex> g(r.m);
        // Erasing the list element destroys the unique_ptr in it, and with that the reader.
        r.threads.remove_if([raw](const std::unique_ptr<THistoryThread> &t) { return t.get() == raw; });
        r.ended.notify_all();
    }).detach();
}

// Waits until the handed-over readers have ended, at most timeoutMs. Returns true at once when
// there are none, and false when some are still running; those stay on the list and keep their
// objects.
bool JoinStoppedThreads(int timeoutMs) {
    Reaper &r = reaper();
    std::unique_lock<std::mutex> g(r.m);
    if (r.threads.empty())
        return true;
    // The names are collected while the lock is held, because the wait below releases it and the
    // readers may then be freed.
    QStringList names;
    for (const auto &t : r.threads)
        names << t->Describe();
    platform::log::info(("History: ожидание завершения потоков чтения архива: " + names.join(QStringLiteral("; ")))
                            .toStdString());
    QElapsedTimer clock;
    clock.start();
    // wait_for gives the mutex up while it sleeps, which lets the joiners remove their entries.
    // The predicate covers spurious wake-ups and a list that empties just before the wait. The
    // lock is held again on return, so the loop further down sees a stable list.
    if (r.ended.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return r.threads.empty(); })) {
        platform::log::info(("History: потоки чтения архива завершены за " + QString::number(clock.elapsed()) +
                             " мс")
                                .toStdString());
        return true;
    }
    // Those still inside an archive call make no further one.
    names.clear();
    for (const auto &t : r.threads) {
        names << t->Describe();
        t->DropArchive(0);
    }
    platform::log::error(("History: потоки чтения архива не завершились за " + QString::number(timeoutMs) +
                          " мс: " + names.join(QStringLiteral("; ")))
                             .toStdString());
    return false;
}

// ---------------------------------------------------------------------------------------------

int TButtonsList::AddItem(QToolBar *owner, int tag, const std::function<void(int)> &onClick, const QFont &font,
                          bool transparent, const QString &hint, const QString &caption) {
    // The toolbar is the parent and owns the button; items_ just refers to it. The returned number
    // is the position in items_, while tag is the value handed to the click callback.
    auto *b = new QToolButton(owner);
    b->setProperty("Tag", tag);
    b->setText(caption);
    // Without a hint the caption is repeated as the tooltip, which helps when the fixed width cuts
    // the text off.
    b->setToolTip(hint.isEmpty() ? caption : hint);
    b->setCheckable(true);
    b->setAutoRaise(transparent);
    b->setFont(font);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A click toggles a checkable button, so a click on the selected one would switch it off; it
    // is set back to checked first. The button is also the context object, which ends the
    // connection when the button is deleted.
    QObject::connect(b, &QToolButton::clicked, b, [b, onClick, tag] {
        b->setChecked(true);
        if (onClick)
            onClick(tag);
    });
    // The width is that of the caption plus ten pixels, or 100 if measuring fails.
    // CreatePanelButtons replaces it when automatic width is off.
    int w = 100;
    try {
        w = QFontMetrics(font).horizontalAdvance(caption) + 10;
    } catch (...) {
        w = 100;
    }
    b->setFixedWidth(w);
    owner->addWidget(b);
    items_.push_back(b);
    return static_cast<int>(items_.size()) - 1;
}

// An index outside the list gives null, so callers can pass an unchecked number.
QToolButton *TButtonsList::GetItem(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

// deleteLater puts the deletion off until control returns to the event loop, so a button is not
// destroyed while its own click is still being handled. The pointers are dropped at once.
void TButtonsList::Clear() {
    for (QToolButton *b : items_)
        b->deleteLater();
    items_.clear();
}

// ---------------------------------------------------------------------------------------------

std::function<TDateTime()> THistoryTrendFrame::NowUTCProvider;

// A provider, when set, replaces the system clock for everything here that depends on the present:
// the watch window, the limit for scrolling forward and the extension of last values.
TDateTime THistoryTrendFrame::NowUTC() {
    if (NowUTCProvider)
        return NowUTCProvider();
    return platform::dateTimeFromUnixMs(QDateTime::currentMSecsSinceEpoch());
}

// Chart data and the bottom axis hold UTC, and this conversion is applied where a time is shown or
// edited. Without the archive access interface the time comes back unchanged, so local and UTC
// then coincide.
TDateTime THistoryTrendFrame::ToLocal(TDateTime utc) {
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    return a ? a->UTCToLocalTime(utc) : utc;
}

TDateTime THistoryTrendFrame::ToUTC(TDateTime local) {
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    return a ? a->LocalTimeToUTC(local) : local;
}

// Just builds the widgets, with every timer stopped and no reader thread. Defaults come from
// Initialize, data from ApplySettings.
THistoryTrendFrame::THistoryTrendFrame(QWidget *owner) : QFrame(owner) {
    setObjectName(QStringLiteral("HistoryTrendFrame"));
    buildComponents();
    LRequestInProgress->hide();
    tbRefresh->setEnabled(true);
    FMnemoVisible = true;
}

// Runs while the child widgets still exist, since Qt deletes those later in the base class
// destructor. Stopping the thread touches the refresh button and the progress label.
THistoryTrendFrame::~THistoryTrendFrame() { Deinitialize(); }

namespace {
// A small picture of a tool button: its glyph drawn in the middle.
QIcon glyphIcon(const QString &glyph) {
    // Drawn on a transparent pixmap, so the button's own background shows through.
    QPixmap pm(22, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    // Glyphs of more than two characters get the smaller font to fit the 22 pixel width: the three
    // dots are drawn at 9 pixels, the single arrow of the refresh button at 13.
    f.setPixelSize(glyph.size() > 2 ? 9 : 13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 96));
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}
} // namespace

// Creates one button of the top bar. The caption is the key for its glyph, the hint becomes the
// tooltip, and slot is the method to run. With time set, the button joins timeActions, which
// CheckActionList hides in watch mode.
QToolButton *THistoryTrendFrame::addTopButton(const QString &hint, const QString &caption,
                                              void (THistoryTrendFrame::*slot)(), bool time) {
    auto *b = new QToolButton(tbTop);
    b->setText(caption.isEmpty() ? hint : caption);
    b->setToolTip(hint);
    // Keyed by caption. A caption changed at the call without changing it here makes the button
    // show the caption text itself as its picture.
    static const std::map<QString, QString> glyphs = {
        {QStringLiteral("Следящий режим"), QStringLiteral("▶|")}, {QStringLiteral("Обновить"), QStringLiteral("↻")},
        {QStringLiteral("Точки"), QStringLiteral("•••")}, {QStringLiteral("Остановить запрос"), QStringLiteral("■")},
        {QStringLiteral("Развернуть интервал"), QStringLiteral("[↔]")}, {QStringLiteral("Интервал"), QStringLiteral("t…t")},
        {QStringLiteral("Оси"), QStringLiteral("⟲")}, {QStringLiteral("Экспорт"), QStringLiteral("XL")},
        {QStringLiteral("Печать"), QStringLiteral("Pr")}};
    const auto g = glyphs.find(caption);
    // Captions that already are signs have no entry and are drawn as they stand, for example
    // "<<<".
    b->setIcon(glyphIcon(g != glyphs.end() ? g->second : caption));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAutoRepeat(false);
    // The member pointer is captured by value, as the parameter is gone by the time the button is
    // clicked.
    connect(b, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
    // A widget in a QToolBar is shown and hidden through the action that addWidget returns, so
    // that action is what gets stored.
    QAction *a = tbTop->addWidget(b);
    if (time)
        timeActions.push_back(a);
    return b;
}

// Called once, from the constructor. The order matters in places: the progress label needs Chart
// as its parent, layoutChartArea needs all four widgets of the grid, and the signals are connected
// after the start values are set.
void THistoryTrendFrame::buildComponents() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    outer->addWidget(Panel1);
    auto *v = new QVBoxLayout(Panel1);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);

    tbTop = new QToolBar(Panel1);
    tbTop->setObjectName(QStringLiteral("tbTop"));
    tbTop->setIconSize(QSize(16, 16));
    v->addWidget(tbTop);
    tbWatchMode = addTopButton(QStringLiteral("Следящий режим"), QStringLiteral("Следящий режим"),
                               &THistoryTrendFrame::tbWatchModeClick);
    tbWatchMode->setCheckable(true);
    tbRefresh = addTopButton(QStringLiteral("Перечитать данные из базы"), QStringLiteral("Обновить"),
                             &THistoryTrendFrame::UpdateAExecute);
    tbShowPoints = addTopButton(QStringLiteral("Показать/скрыть точки"), QStringLiteral("Точки"),
                                &THistoryTrendFrame::ShowPointsAExecute);
    btnStopRequest = addTopButton(QStringLiteral("Остановить запрос данных"), QStringLiteral("Остановить запрос"),
                                  &THistoryTrendFrame::btnStopRequestClick);
    tbWrapInterval = addTopButton(QStringLiteral("Развернуть выделенный интервал"),
                                  QStringLiteral("Развернуть интервал"), &THistoryTrendFrame::WrapSelectedAExecute,
                                  true);
    tbTop->addSeparator();
    // Stretching the picture means showing less time, so this button calls the zoom-in method
    // although its own name ends in Out. The next button is the opposite pair.
    tbZoomHorizOut = addTopButton(QStringLiteral("Растянуть по горизонтали"), QStringLiteral("↔"),
                                  &THistoryTrendFrame::ZoomInHorizAExecute);
    tbZoomHorizIn = addTopButton(QStringLiteral("Сжать по горизонтали"), QStringLiteral("→←"),
                                 &THistoryTrendFrame::ZoomOutHorizAExecute);
    // Kept in a member so that CheckActionList can hide it together with the time buttons next to
    // it.
    tbTopSeparator = tbTop->addSeparator();
    tbDayBack = addTopButton(QStringLiteral("На сутки назад"), QStringLiteral("<<<"),
                             &THistoryTrendFrame::DayBackAExecute, true);
    tbHourBack = addTopButton(QStringLiteral("На час назад"), QStringLiteral("<<"),
                              &THistoryTrendFrame::HourBackAExecute, true);
    tbMinuteBack = addTopButton(QStringLiteral("На минуту назад"), QStringLiteral("<"),
                                &THistoryTrendFrame::MinuteBackAExecute, true);
    tbMinuteForward = addTopButton(QStringLiteral("На минуту вперед"), QStringLiteral(">"),
                                   &THistoryTrendFrame::MinuteForwardAExecute, true);
    tbHourForward = addTopButton(QStringLiteral("На час вперед"), QStringLiteral(">>"),
                                 &THistoryTrendFrame::HourForwardAExecute, true);
    tbDayForward = addTopButton(QStringLiteral("На сутки вперед"), QStringLiteral(">>>"),
                                &THistoryTrendFrame::DayForwardAExecute, true);
    tbTop->addSeparator();
    ToolButton2 = addTopButton(QStringLiteral("Задать интервал"), QStringLiteral("Интервал"),
                               &THistoryTrendFrame::ToolButton2Click);
    tbRestoreSettings = addTopButton(QStringLiteral("Восстановить настройки осей"), QStringLiteral("Оси"),
                                     &THistoryTrendFrame::DefaultSettingsAExecute);
    tbExport = addTopButton(QStringLiteral("Экспорт"), QStringLiteral("Экспорт"), &THistoryTrendFrame::tbExportClick);
    tbPrint = addTopButton(QStringLiteral("Печать"), QStringLiteral("Печать"), &THistoryTrendFrame::tbPrintClick);
    cbAxisDivideStyle = new QComboBox(tbTop);
    // The order of the entries is the numbering of the axis styles: SetLeftAxisStyle selects the
    // entry by style number, and tAxisStyleChangeTimer passes the entry's index back as the style.
    cbAxisDivideStyle->addItems({QStringLiteral("Разделять горизонтально"), QStringLiteral("Разделять вертикально"),
                                 QStringLiteral("Плавающее масштабирование"), QStringLiteral("Не разделять оси")});
    cbAxisDivideStyle->setCurrentIndex(3);
    // QComboBox emits activated for a choice made by the user and not for setCurrentIndex, so the
    // update done in SetLeftAxisStyle does not come back as a new request.
    connect(cbAxisDivideStyle, &QComboBox::activated, this, [this](int) { cbAxisDivideStyleChange(); });
    cbAxisDivideStyleAction = tbTop->addWidget(cbAxisDivideStyle);

    Splitter1 = new QSplitter(Qt::Vertical, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither the chart nor the list can be dragged down to nothing.
    Splitter1->setChildrenCollapsible(false);
    v->addWidget(Splitter1, 1);

    chartArea = new QWidget(Splitter1);
    chartGrid = new QGridLayout(chartArea);
    chartGrid->setContentsMargins(0, 0, 0, 0);
    chartGrid->setSpacing(0);
    Chart = new chart::Chart(chartArea);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->legend()->setVisible(false);
    Chart->title()->setVisible(false);
    Chart->foot()->setVisible(false);
    // The chart's own zooming and panning stay off, since dragging with the mouse moves the cursor
    // or measures an interval here.
    Chart->setZoomEnabled(false);
    Chart->setPanEnabled(false);
    Chart->setMouseTracking(true);
    Chart->bottomAxis()->setDateTime(true);
    Chart->bottomAxis()->setExactDateTime(true);
    Chart->bottomAxis()->setMinorTickCount(4);
    Chart->leftAxis()->setMinorTickCount(4);
    // Hidden but in use: the discrete series are scaled by the right axis, see AssignSerie and
    // SetDiscretAxis.
    Chart->rightAxis()->setVisible(false);
    Chart->topAxis()->setVisible(false);
    // This hook paints zones and bands underneath the curves. The next one paints cursor, marks
    // and dividing lines on top of them.
    connect(Chart, &chart::Chart::beforeDrawSeries, this, [this](QPainter *p) { ChartBeforeDrawSeries(*p); });
    connect(Chart, &chart::Chart::afterDraw, this, [this](QPainter *p) { ChartAfterDraw(*p); });
    connect(Chart, &chart::Chart::chartMouseDown, this, &THistoryTrendFrame::ChartMouseDown);
    connect(Chart, &chart::Chart::chartMouseMove, this, &THistoryTrendFrame::ChartMouseMove);
    connect(Chart, &chart::Chart::chartMouseUp, this, &THistoryTrendFrame::ChartMouseUp);
    // Axis values are UTC. The handler turns the bottom axis labels into local time and leaves
    // other axes' labels alone.
    Chart->setAxisLabelHandler(
        [this](chart::ChartAxis *axis, double value, const QString &text) { return ChartGetAxisLabel(axis, value, text); });

    // A child of the chart and not part of a layout, so it floats over the plot; resizeEvent keeps
    // it in the corner.
    LRequestInProgress = new QLabel(QStringLiteral("Идет запрос"), Chart);
    QFont lf = LRequestInProgress->font();
    lf.setBold(true);
    lf.setItalic(true);
    LRequestInProgress->setFont(lf);

    tbRightPanel = new QToolBar(chartArea);
    tbRightPanel->setObjectName(QStringLiteral("tbRightPanel"));
    tbRightPanel->setOrientation(Qt::Vertical);
    // The same idea as addTopButton for the bar beside the chart, with the caption shown as text
    // and no action kept.
    auto addRight = [this](const QString &hint, const QString &caption, void (THistoryTrendFrame::*slot)()) {
        auto *b = new QToolButton(tbRightPanel);
        b->setText(caption);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
        tbRightPanel->addWidget(b);
        return b;
    };
    tbZoomVertOut = addRight(QStringLiteral("Растянуть по вертикали"), QStringLiteral("↕"),
                             &THistoryTrendFrame::ZoomInVertAExecute);
    tbZoomVertIn = addRight(QStringLiteral("Сжать по вертикали"), QStringLiteral("↓↑"),
                            &THistoryTrendFrame::ZoomOutVertAExecute);
    tbUndoZoom = addRight(QStringLiteral("Автомасштабирование"), QStringLiteral("А"),
                          &THistoryTrendFrame::UndoZoomAExecute);
    tbMoveUp = addRight(QStringLiteral("Сместить окно вверх"), QStringLiteral("Выше"), &THistoryTrendFrame::MoveUpAExecute);
    tbMoveDown = addRight(QStringLiteral("Сместить окно вниз"), QStringLiteral("Ниже"),
                          &THistoryTrendFrame::MoveDownAExecute);
    tbVertScale = new QSlider(Qt::Vertical, chartArea);
    tbVertScale->setObjectName(QStringLiteral("tbVertScale"));
    tbVertScale->setToolTip(QStringLiteral("Изменить масштаб"));
    // The middle position 0 stands for the configured scale. SetMaxVertScale replaces this range
    // by the panel's own limits.
    tbVertScale->setRange(-10, 10);
    tbVertScale->setValue(0);
    tbVertScale->hide();
    connect(tbVertScale, &QSlider::valueChanged, this, [this](int) { tbVertScaleChange(); });

    tbPanels = new QToolBar(chartArea);
    tbPanels->setObjectName(QStringLiteral("tbPanels"));
    layoutChartArea();

    pValuesPanel = new QWidget(Splitter1);
    pValuesPanel->setObjectName(QStringLiteral("pValuesPanel"));
    auto *vl = new QVBoxLayout(pValuesPanel);
    vl->setContentsMargins(0, 0, 0, 0);
    lvValues = new QTreeWidget(pValuesPanel);
    lvValues->setObjectName(QStringLiteral("lvValues"));
    lvValues->setRootIsDecorated(false);
    lvValues->setHeaderHidden(true);
    // Column 0 has zero width and just holds the check state. Then follow the colour swatch, the
    // name, the full name, the value at the cursor and the time of that value.
    lvValues->setColumnCount(6);
    lvValues->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvValues->setMouseTracking(true);
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(11);
    lvValues->setFont(mono);
    const int widths[6] = {0, 30, 100, 100, 100, 209};
    for (int i = 0; i < 6; ++i)
        lvValues->setColumnWidth(i, widths[i]);
    lvValues->setItemDelegate(new ColorColumnDelegate(this));
    connect(lvValues, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { lvValuesDblClick(lvValues->indexOfTopLevelItem(item)); });
    // Filling or clearing the list also changes the current item. FValueListReady is false during
    // that time, which keeps half-built lists from restyling the series.
    connect(lvValues, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        if (!FValueListReady)
            return;
        const int row = item ? lvValues->indexOfTopLevelItem(item) : -1;
        lvValuesSelectItem(row);
        lvValuesChange(row);
    });
    // A tree widget receives its mouse moves on the viewport, so the filter has to be installed
    // there and not on the list itself.
    lvValues->viewport()->installEventFilter(new MouseMoveWatcher(lvValues->viewport(), [this](QPoint pos) {
        lvValuesMouseMove(pos);
    }));
    vl->addWidget(lvValues);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({300, 50});

    // These timers repeat. Those that wait for a condition are stopped by their own handler once
    // it is met, and until then each tick is another try.
    auto timer = [this](int ms) {
        auto *t = new QTimer(this);
        t->setInterval(ms);
        return t;
    };
    tRequestCompleted = timer(100);
    tNeedUpdate = timer(100);
    tWatchMode = timer(5000);
    tAxisStyleChange = timer(100);
    connect(tRequestCompleted, &QTimer::timeout, this, &THistoryTrendFrame::tRequestCompletedTimer);
    connect(tNeedUpdate, &QTimer::timeout, this, &THistoryTrendFrame::tNeedUpdateTimer);
    connect(tWatchMode, &QTimer::timeout, this, &THistoryTrendFrame::tWatchModeTimer);
    connect(tAxisStyleChange, &QTimer::timeout, this, &THistoryTrendFrame::tAxisStyleChangeTimer);
}

// Arranges a grid with the chart in the middle cell. The panel buttons go left for position 1,
// right for 2, above for 3 and below otherwise. The widgets are taken out first, because addWidget
// alone would leave the old cells in the layout.
void THistoryTrendFrame::layoutChartArea() {
    for (QWidget *w : {static_cast<QWidget *>(Chart), static_cast<QWidget *>(tbRightPanel),
                       static_cast<QWidget *>(tbVertScale), static_cast<QWidget *>(tbPanels)})
        chartGrid->removeWidget(w);
    chartGrid->addWidget(Chart, 1, 1);
    // Column 3 lies between the right bar in column 2 and the panel buttons, which use column 4
    // when they stand on the right.
    chartGrid->addWidget(tbVertScale, 1, 3);
    chartGrid->setRowStretch(1, 1);
    chartGrid->setColumnStretch(1, 1);
    switch (FGroupPanelPosition) {
    case 1:
        tbPanels->setOrientation(Qt::Vertical);
        chartGrid->addWidget(tbPanels, 1, 0);
        chartGrid->addWidget(tbRightPanel, 1, 2);
        break;
    case 2:
        tbPanels->setOrientation(Qt::Vertical);
        chartGrid->addWidget(tbRightPanel, 1, 2);
        chartGrid->addWidget(tbPanels, 1, 4);
        break;
    case 3:
        tbPanels->setOrientation(Qt::Horizontal);
        chartGrid->addWidget(tbPanels, 0, 1);
        chartGrid->addWidget(tbRightPanel, 1, 2);
        break;
    default:
        tbPanels->setOrientation(Qt::Horizontal);
        chartGrid->addWidget(tbPanels, 2, 1);
        chartGrid->addWidget(tbRightPanel, 1, 2);
        break;
    }
}

// Keeps the progress label four pixels from the chart's lower right corner. On a chart smaller
// than the label it sticks to the upper left edge instead of getting a negative position.
void THistoryTrendFrame::resizeEvent(QResizeEvent *e) {
    QFrame::resizeEvent(e);
    if (LRequestInProgress && Chart)
        LRequestInProgress->move(std::max(0, Chart->width() - LRequestInProgress->sizeHint().width() - 4),
                                 std::max(0, Chart->height() - LRequestInProgress->sizeHint().height() - 4));
}

// Puts the chart and the options into a known state without any trend: the last minute up to now,
// a left axis from 0 to 100, no watch mode and no active panel. It loads no data.
void THistoryTrendFrame::Initialize() {
    chart::ChartAxis *b = Chart->bottomAxis();
    // The limits are set by code and must not follow the points, because they define which
    // interval is requested.
    b->setAutomatic(false);
    b->setExactDateTime(true);
    b->setVisible(true);
    b->setDateTime(true);
    b->setDateTimeFormat(QString::fromStdString(fmt::formatSettings().shortDateFormat + " " +
                                                fmt::formatSettings().longTimeFormat));
    const TDateTime now = NowUTC();
    b->setMinMax(now - kMinute, now);
    b->setAxisVisible(false);
    for (chart::ChartAxis *a : {Chart->topAxis(), Chart->rightAxis()}) {
        a->setAutomatic(false);
        a->setVisible(false);
        a->setAxisVisible(false);
    }
    chart::ChartAxis *l = Chart->leftAxis();
    l->setAutomatic(false);
    l->setMinMax(0, 100);
    l->setIncrement(10);
    l->setVisible(true);
    l->setAxisVisible(false);
    Chart->title()->setLines({});
    Chart->foot()->setLines({});
    Chart->setZoomEnabled(false);
    Chart->setPanEnabled(false);
    Chart->setClipPoints(false);
    FCursorX = 0;
    FMeasureMode = false;
    Chart->scheduleRepaint();
    SwitchShowBorder(true);
    ValuePanelOnOff(true);
    TopPanelOnOff(true);
    RightPanelOnOff(true);
    // -1 means no panel. ActivePanel then returns null and methods that need a panel leave early.
    FActivePanel = -1;
    FWatchMode = false;
    FSavedLeftMaximum = FSavedLeftMinimum = 0;
    FWrapable = true;
    FShowDetailedHint = true;
    FFixedListHeight = false;
    FGridSeries = -1;
    SetLeftAxisScale(-1);
    FMarginLeft = FMarginRight = 2;
    SetChangeAxisStyleBoxVisible(false);
    FVertScale = 1.0;
    FAxisOnRight = false;
    SetEnableScaleTrackBar(false);
    FClipPoints = false;
    FListPanelPosition = 0;
    SetPrintingEnable(true);
    // Both areas are percentages of the plot height counted from the top. With discrete series
    // separated, a top of 70 gives the analog curves the upper 70 percent.
    FAnalogAreaEnd = 100;
    FDiscretAreaTop = 70;
    FSeparateDiscretAxis = false;
    FAddFalsePoints = true;
    FFixInterval = false;
    FFixDateTimeMask = false;
    FDateTimeMask = QStringLiteral("dd mmm yyyy hh:nn:ss::zz");
}

// The watch timer stops first so that it cannot ask for new data while the thread is being taken
// down. It can be called repeatedly, because a missing thread and empty lists are accepted.
void THistoryTrendFrame::Deinitialize() {
    if (tWatchMode)
        tWatchMode->stop();
    // Runs from the destructor too, where an escaping exception would end the program.
    try {
        ThreadDestroy();
    } catch (...) {
    }
    FPanels.clear();
    FPanelButtons.Clear();
}

void THistoryTrendFrame::CallChartChanged() {
    if (FOnChartChanged)
        FOnChartChanged();
}

// ---------------------------------------------------------------------------------------------
// Settings.

namespace {
// Style 1 gives the short numeric form, any other value the long one. Both callers check that the
// style is 1 or 2 first.
QString titleTimeLine(uint8_t style, TDateTime local) {
    if (style == 1)
        return fmtDT("dd-mm-yy hh:nn:ss (ddd)", local);
    return fmtDT("dd mmmm yyyy г. hh час nn мин ss сек (dddd)", local);
}
} // namespace

// Copies a trend's settings and panels into the frame, then shows the panel that was active. Later
// changes to visibility or axis style stay in these copies. FTrend is kept as a plain pointer and
// used for requests, printing and the thread's owner name, so the trend has to outlive its use
// here.
void THistoryTrendFrame::ApplySettings(TTovHistoryTrend *trend) {
    FTrend = trend;
    // Cleared before the null check, so passing null leaves a frame without panels.
    FPanels.clear();
    if (!trend) {
        ShowLeftAxisGrid(0);
        CheckActionList();
        return;
    }
    const int active = trend->FActivePanelIndex;
    setToolTip(trend->FButtonHint);
    SetMarginLeft(trend->FMarginLeft);
    SetMarginRight(trend->FMarginRight);
    Chart->setMarginTop(trend->FMarginTop);
    Chart->setMarginBottom(trend->FMarginBottom);
    SwitchShowBorder(trend->ShowBorder);
    RightPanelOnOff(trend->ShowRightPanel);
    TopPanelOnOff(trend->ShowTopPanel);
    ValuePanelOnOff(trend->ShowValuesPanel);
    TimePanelOnOff(trend->ShowTimePanel);
    SwitchTransparentButton(trend->TransparentPanelButton);
    SwitchTransparentToolBar(trend->TransparentToolButton);
    SwitchWatchModeButton(trend->ShowWatchModeButton);
    SetBackWallColor(trend->BackWallColor);
    FCursorColor = trend->CursorColor;
    // A width below one is raised to one pixel, or the cursor could not be seen.
    FCursorWidth = std::max(1, trend->CursorWidth);
    SetGridColor(trend->GridColor);
    FGroupsButtonFont = trend->FGroupButtonsFont;
    FGroupsButtonHeight = trend->FButtonsHeight;
    FGroupsButtonWidth = trend->FButtonsWidth;
    FGroupsButtonAutoHeight = trend->FButtonsAutoHeight;
    FGroupsButtonAutoWidth = trend->FButtonsAutoWidth;
    FWrapable = trend->FWrapable;
    SetGroupPanelPosition(trend->FGroupPanelPosition);
    FPaintDiscretBackground = trend->PaintDiscretBackground;
    FDiscretBackgroundColor = trend->DiscretBackgroundColor;
    FUseLocalTime = trend->FUseLocalTime;
    FTrendBegin = trend->FTrendBegin;
    FTrendEnd = trend->FTrendEnd;
    // An empty or reversed interval is ignored and the window shown so far stays.
    if (FTrendEnd > FTrendBegin)
        Chart->bottomAxis()->setMinMax(FTrendBegin, FTrendEnd);
    // Has to come before the splitter sizes below, since it decides the direction of the splitter
    // and which of the two parts comes first.
    SetListPanelPosition(trend->FListPanelPosition);
    FValueListHeight = std::max(0, trend->ValueListHeight);
    SwitchValueListAutoSize(trend->ValueListAutoSize);
    if (!trend->ValueListAutoSize) {
        // For positions 1 and 2 the list stands beside the chart, so its configured height counts
        // as a width.
        const int total = FListPanelPosition == 1 || FListPanelPosition == 2 ? Splitter1->width() : Splitter1->height();
        QList<int> sizes = Splitter1->sizes();
        const int list = FValueListHeight;
        const bool listFirst = FListPanelPosition == 1 || FListPanelPosition == 3;
        // The chart gets what the list leaves, and at least one pixel. With 600 pixels and a list
        // of 150, position 3 gives the sizes 150 and 450, position 0 gives 450 and 150.
        const int rest = std::max(1, total - list);
        Splitter1->setSizes(listFirst ? QList<int>{list, rest} : QList<int>{rest, list});
        if (FListPanelPosition == 1 || FListPanelPosition == 2)
            pValuesPanel->setMinimumWidth(list), pValuesPanel->setMaximumWidth(FFixedListHeight ? list : QWIDGETSIZE_MAX);
        else
            pValuesPanel->setMinimumHeight(0);
    }
    QPalette pal = lvValues->palette();
    // A transparent list is painted in the back wall colour, which was stored by SetBackWallColor
    // above.
    pal.setColor(QPalette::Base, trend->ValueListTransparent ? qcolor(FBackWallColor) : qcolor(trend->ValueListColor));
    lvValues->setPalette(pal);
    SetClipPoints(trend->ClipPoints);
    // The five configured widths belong to columns 1 to 5; column 0 keeps its zero width.
    for (int i = 0; i < 5; ++i)
        lvValues->setColumnWidth(i + 1, trend->FColumnWidths[i]);
    FShowDetailedHint = trend->ShowDetailedHint;
    SetFixedListHeight(trend->FixedListHeight);
    SetChangeAxisStyleBoxVisible(trend->ChangeAxisStyleBoxVisible);
    SetEnableScaleTrackBar(trend->EnableScaleTrackBar);
    FAxisOnRight = trend->FAxisOnRight;
    SetXlsExportEnable(trend->XLSExportEnable);
    SetPrintingEnable(trend->PrintingEnable);
    FAddFalsePoints = trend->AddFalsePoints;
    FFixInterval = trend->FixInterval;
    FFixDateTimeMask = trend->FixDateTimeMask;
    FDateTimeMask = trend->DateTimeMask;

    const TDateTime nowLocal = ToLocal(NowUTC());
    for (const TSeriesPanel &src : trend->FPanels) {
        TSeriesPanel p = src; // fonts and string lists are values; the zone lists stay shared
        // The frame's copies hold no references to these objects. The same is done again when
        // tNeedUpdateTimer copies the series anew.
        for (SeriesPoints &s : p.Series) {
            s.PropertyObject = nullptr;
            s.PasspObject = nullptr;
        }
        // Titles of style 1 and 2 show a time. They start with the present one and follow the
        // cursor later through ShowCursorTime.
        for (TTitleGroup *t : {&p.Title, &p.Foot}) {
            if (t->TitleTextStyle == 1 || t->TitleTextStyle == 2)
                t->Lines = QStringList{titleTimeLine(t->TitleTextStyle, nowLocal)};
        }
        // The limits are looked up once here and stored in the panel, so that painting does not
        // have to ask for them each time.
        if (p.UseCrashZones)
            GetCrashBorders(p.CrashZonePassport, p.CrashBorders);
        // CustomAxises runs parallel to Series and is indexed by series number without a check in
        // SetLeftAxisStyle, so its length has to match.
        if (p.CustomAxises.size() != p.Series.size())
            p.CustomAxises.resize(p.Series.size());
        FPanels.push_back(std::move(p));
    }
    CreatePanelButtons();
    // SetActivePanel ignores an index outside the list. With -1 set first, a bad stored index
    // leaves no active panel instead of an old one.
    FActivePanel = -1;
    SetActivePanel(active);
    // Comes after the panel is active, because both of these calls lay out the left axes anew and
    // that needs a panel with its series.
    SetDiscretAreaTop(trend->FDiscretAreaTop);
    SetDiscretAxisStyle(trend->SeparateDiscretAxis);
    SwitchShowPoints(trend->ShowPoints);
    FBordersMargins = trend->FBordersMargins;
    // At least 50 ms between two updates. Set before SwitchWatchMode, which copies the value into
    // the timer.
    FWatchModePeriod = std::max(50, trend->WatchModePeriod);
    SwitchWatchMode(trend->WatchMode);
    if (FWorkMode) {
        UpdateAExecute();
    } else {
        // Outside work mode no archive is read, and the series show random sample values instead.
        for (int i = 0; i < Chart->seriesCount(); ++i)
            FillSampleValues(i, 20);
        SetDiscretAxis();
        SetCustomAxisWidth();
    }
    ShowLeftAxisGrid(0);
    CheckActionList();
}

// Returns a pointer into FPanels, or null when none is active. It becomes invalid when FPanels is
// cleared or refilled, so it is fetched anew in each method.
const TSeriesPanel *THistoryTrendFrame::ActivePanel() const {
    return FActivePanel >= 0 && FActivePanel < PanelsCount() ? &FPanels[static_cast<size_t>(FActivePanel)] : nullptr;
}
TSeriesPanel *THistoryTrendFrame::ActivePanel() {
    return FActivePanel >= 0 && FActivePanel < PanelsCount() ? &FPanels[static_cast<size_t>(FActivePanel)] : nullptr;
}

int THistoryTrendFrame::GetActivePanel() const { return FPanels.empty() ? -1 : FActivePanel; }

// A panel number outside the list counts as an empty panel.
int THistoryTrendFrame::SeriesCount(int panel) const {
    if (panel < 0 || panel >= PanelsCount())
        return 0;
    return static_cast<int>(FPanels[static_cast<size_t>(panel)].Series.size());
}

int THistoryTrendFrame::ActiveSeriesCount(int panel) const {
    if (panel < 0 || panel >= PanelsCount())
        return 0;
    int n = 0;
    for (const SeriesPoints &s : FPanels[static_cast<size_t>(panel)].Series)
        n += s.Visible ? 1 : 0;
    return n;
}

// Counts the visible series that are not discrete, which is kind 2. Vertical axes, dividing lines
// and the axis style box depend on this number.
int THistoryTrendFrame::AnalogSeriesCount(int panel) const {
    if (panel < 0 || panel >= PanelsCount())
        return 0;
    int n = 0;
    for (const SeriesPoints &s : FPanels[static_cast<size_t>(panel)].Series)
        n += s.Visible && s.ValueKind() != 2 ? 1 : 0;
    return n;
}

// Makes another panel the shown one and rebuilds all that depends on it. An index outside the list
// changes nothing.
void THistoryTrendFrame::SetActivePanel(int index) {
    if (index < 0 || index >= PanelsCount())
        return;
    // The reader's results are tied to chart series by number. The thread has to go before the
    // series are replaced, or old results would land in the new panel's curves. SwitchWorkMode at
    // the end starts a new one.
    ThreadDestroy();
    FActivePanel = index;
    TSeriesPanel &p = FPanels[static_cast<size_t>(index)];
    Chart->leftAxis()->setValueFormat(GetFormatString(p.LeftAxisCommon.DigitsAfterPoint));
    // The series and their axis slots must exist before the axis style is applied, since
    // SetLeftAxisStyle works on both.
    RefillSeriesList(false);
    // -1 differs from every style, so the layout is done in full even if the new panel has the
    // same style as the last.
    FLeftAxisesStyle = -1;
    SetLeftAxisStyle(p.LeftAxisesStyle);
    SetAxisOnRight(FAxisOnRight);
    SetMaxVertScale(p.MaxVertScale);
    if (FValueListAutoSize)
        SwitchValueListAutoSize(true);
    // Buttons exist for two or more panels, see CreatePanelButtons.
    if (PanelsCount() > 1)
        if (QToolButton *b = FPanelButtons.GetItem(index))
            b->setChecked(true);
    if (p.AxisVisible) {
        Chart->bottomAxis()->setVisible(p.BottomAxis.AxisVisible);
        // Just the floating and the common style use the chart's own left axis. In the other two
        // each series has an axis of its own.
        Chart->leftAxis()->setVisible(p.LeftAxisesStyle == lasFloating || p.LeftAxisesStyle == lasCommon);
    } else {
        Chart->bottomAxis()->setVisible(false);
        Chart->leftAxis()->setVisible(false);
    }
    Chart->bottomAxis()->setLabelsFont(p.BottomAxis.Font.toQFont());
    Chart->bottomAxis()->setLabelsSize(p.BottomAxis.LabelsSize);
    // The integer division rounds to a multiple of 90 degrees and the remainder drops full turns:
    // 135 becomes 90, and 450 becomes 90 as well.
    Chart->bottomAxis()->setLabelsAngle(p.BottomAxis.LabelsAngle / 90 * 90 % 360);
    auto applyTitle = [](chart::ChartTitle *t, const TTitleGroup &g) {
        t->setVisible(g.Visible);
        // 0 is left, 1 is right and everything else is centred.
        t->setAlignment(g.Alignment == 0   ? chart::TextAlignment::Left
                        : g.Alignment == 1 ? chart::TextAlignment::Right
                                           : chart::TextAlignment::Center);
        t->setColor(qcolor(g.Color));
        t->setTransparent(g.TransparentBackGround);
        t->setFrameVisible(g.FrameVisible);
        t->setFrameColor(qcolor(g.FrameColor));
        t->setFont(g.Font.toQFont());
        t->setFontColor(qcolor(g.Font.Color));
        t->setLines(g.Lines);
    };
    applyTitle(Chart->title(), p.Title);
    applyTitle(Chart->foot(), p.Foot);
    chart::ChartLegend *l = Chart->legend();
    l->setVisible(p.Legend.Visible);
    l->setFont(p.Legend.Font.toQFont());
    l->setTopPos(p.Legend.TopPos);
    l->setColorWidth(p.Legend.ColorWidth);
    l->setAlignment(chart::legendAlignmentFromOrdinal(p.Legend.Alignment));
    l->setResizeChart(p.Legend.ResizeChart);
    l->setInverted(p.Legend.Inverted);
    l->setHorizMargin(p.Legend.HorizMargin);
    l->setVertMargin(p.Legend.VertMargin);
    l->setColor(qcolor(p.Legend.LegendColor));
    l->setTransparent(p.Legend.Transparent);
    l->setFrameVisible(p.Legend.FrameVisible);
    l->setFrameColor(qcolor(p.Legend.FrameColor));
    l->setShadowColor(qcolor(p.Legend.ShadowColor));
    l->setShadowSize(p.Legend.ShadowSize);
    SetDiscretAxis();
    // Clears the series and then either requests archive data and creates the reader, or fills in
    // samples. It must follow the creation of the series above.
    SwitchWorkMode(FWorkMode);
    CheckActionList();
}

// Builds one button per panel, with the panel's index as its tag. A single panel needs no choice,
// so the bar is hidden then.
void THistoryTrendFrame::CreatePanelButtons() {
    FPanelButtons.Clear();
    tbPanels->clear();
    if (PanelsCount() < 2) {
        tbPanels->setVisible(false);
        return;
    }
    tbPanels->setVisible(FTimePanelVisible);
    const QFont f = FGroupsButtonFont.toQFont();
    int maxH = 0;
    for (int i = 0; i < PanelsCount(); ++i) {
        const TSeriesPanel &p = FPanels[static_cast<size_t>(i)];
        const int k = FPanelButtons.AddItem(tbPanels, i, [this](int tag) { SetActivePanel(tag); }, f,
                                            FTransparentButtons, p.Comment, p.PanelName);
        QToolButton *b = FPanelButtons.GetItem(k);
        if (!FGroupsButtonAutoWidth)
            b->setFixedWidth(FGroupsButtonWidth);
        maxH = std::max(maxH, QFontMetrics(f).height() + 4);
        // With FWrapable set, a one pixel spacer stands between neighbouring buttons; there is
        // none after the last.
        if (FWrapable && i + 1 < PanelsCount()) {
            auto *sep = new QWidget(tbPanels);
            sep->setObjectName(QStringLiteral("PanelSeparator"));
            sep->setFixedWidth(1);
            tbPanels->addWidget(sep);
        }
    }
    // The height is applied in a second pass, when the greatest text height is known.
    for (int i = 0; i < FPanelButtons.Count(); ++i)
        FPanelButtons.GetItem(i)->setFixedHeight(FGroupsButtonAutoHeight ? maxH : FGroupsButtonHeight);
}

// Rebuilds the rows of the value list. With keepSeries false the chart series and their axes are
// made anew as well; with true the loaded points stay and the titles are refreshed.
void THistoryTrendFrame::RefillSeriesList(bool keepSeries) {
    TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    // Blocks the handler of the current item and RedrawCursorValues until the rows are complete.
    FValueListReady = false;
    lvValues->setUpdatesEnabled(false);
    lvValues->clear();
    if (!keepSeries) {
        // The series go before the custom axes, since they may still be attached to them.
        Chart->clearSeries();
        // No increment on purpose: each removal moves the next axis to index 0, and the loop ends
        // when none is left.
        for (int i = 0; i < Chart->customAxisCount();)
            Chart->removeCustomAxis(Chart->customAxis(i));
        FSeriesAxes.clear();
    }
    int index = 0;
    for (const SeriesPoints &s : p->Series) {
        if (!keepSeries)
            CreateNewSerie(s);
        else if (index < Chart->seriesCount())
            Chart->series(index)->setTitle(s.Name); // names filled in later (archive information)
        ++index;
        // The last two texts are the value and its time, filled in later by RedrawCursorValues.
        auto *item = new QTreeWidgetItem(QStringList{QString(), QString(), s.Name, s.FullName, QString(), QString()});
        item->setCheckState(0, s.Visible ? Qt::Checked : Qt::Unchecked);
        lvValues->addTopLevelItem(item);
    }
    lvValues->setUpdatesEnabled(true);
    FValueListReady = true;
}

// Adds a chart series and its slot in FSeriesAxes, so both lists stay equally long. If that fails
// the user gets a message and the result is false.
bool THistoryTrendFrame::CreateNewSerie(const SeriesPoints &s) {
    try {
        chart::ChartSeries *cs = Chart->addSeries(chart::SeriesKind::Line);
        cs->setActive(s.Visible);
        cs->setXDateTime(true);
        // The slot starts empty, and has to exist before AssignSerie looks for the series' own
        // axis.
        FSeriesAxes.push_back(nullptr);
        AssignSerie(Chart->seriesCount() - 1, s, s.LineWidth);
        return true;
    } catch (...) {
        platform::showMessageBox(QStringLiteral("Ошибка"), QStringLiteral("Невозможно добавить график"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return false;
    }
}

// Transfers type, colour, points and axis of one series to the chart. The line width is a separate
// parameter so that lvValuesSelectItem can draw the selected series thicker without changing its
// settings.
void THistoryTrendFrame::AssignSerie(int index, const SeriesPoints &s, int lineWidth) {
    if (index < 0 || index >= Chart->seriesCount())
        return;
    chart::ChartSeries *cs = Chart->series(index);
    // 2 is a fast line, 3 an area, 4 single points; any other number gives a normal line.
    // SeriesType maps the kinds back.
    switch (s.SeriesType) {
    case 2:
        cs->setKind(chart::SeriesKind::FastLine);
        break;
    case 3:
        cs->setKind(chart::SeriesKind::Area);
        break;
    case 4:
        cs->setKind(chart::SeriesKind::Point);
        break;
    default:
        cs->setKind(chart::SeriesKind::Line);
        break;
    }
    cs->setColor(qcolor(s.SeriesColor));
    cs->setTitle(s.Name);
    cs->setPenWidth(std::max(1, lineWidth));
    if (s.SeriesType != 2) {
        // A series of single points would be invisible without its markers, so type 4 shows them
        // whatever FShowPoints says.
        cs->setPointerVisible(FShowPoints || s.SeriesType == 4);
        cs->setPointerStyle(chart::pointerStyleFromOrdinal(s.PointStyle));
        // Size 0 counts as not set and gives three pixels.
        const int size = s.PointSize == 0 ? 3 : s.PointSize;
        cs->setPointerWidth(size);
        cs->setPointerHeight(size);
    }
    // Discrete series share the right axis, where each has a band of its own, and change in steps
    // because a state holds until the next one.
    if (s.ValueKind() == 2) {
        cs->setVertAxis(chart::VertAxis::Right);
        cs->setStairs(true);
        cs->setInvertedStairs(false);
    } else {
        // A series that has its own axis keeps it when it is assigned again, for example on
        // selection in the list.
        chart::ChartAxis *custom =
            index < static_cast<int>(FSeriesAxes.size()) ? FSeriesAxes[static_cast<size_t>(index)] : nullptr;
        if (custom)
            cs->setCustomVertAxis(custom);
        else
            cs->setVertAxis(chart::VertAxis::Left);
        // Without approximation the curve is drawn in steps instead of sloping lines. InvertStairs
        // then says whether a step takes the value of the point before or after it.
        cs->setStairs(!s.Approximate);
        cs->setInvertedStairs(s.InvertStairs);
    }
}

// The reverse of the mapping in AssignSerie. Zero stands for no series or an unknown kind.
int THistoryTrendFrame::SeriesType(const chart::ChartSeries *series) {
    if (!series)
        return 0;
    switch (series->kind()) {
    case chart::SeriesKind::Line:
        return 1;
    case chart::SeriesKind::FastLine:
        return 2;
    case chart::SeriesKind::Area:
        return 3;
    case chart::SeriesKind::Point:
        return 4;
    default:
        return 0;
    }
}

// Brings buttons and axes in line with the current state. Called after changes of panel, watch
// mode, selection or visibility.
void THistoryTrendFrame::CheckActionList() {
    const bool series = Chart->seriesCount() > 0;
    // Moving through time by hand makes no sense while the window follows the clock, so those
    // buttons go away in watch mode.
    const bool time = !FWatchMode && series;
    for (QAction *a : timeActions) {
        a->setVisible(time);
        a->setEnabled(time);
    }
    tbTopSeparator->setVisible(time);
    for (QToolButton *b : {tbMoveUp, tbMoveDown, tbZoomVertIn, tbZoomVertOut, tbUndoZoom, tbRefresh, tbShowPoints,
                           tbWatchMode, tbZoomHorizOut, tbZoomHorizIn, tbRestoreSettings, tbExport})
        b->setEnabled(series);
    const TSeriesPanel *p = ActivePanel();
    // Without a visible series there is nothing to scale and both axes are hidden.
    if (series && p && ActiveSeriesCount(FActivePanel) > 0) {
        Chart->bottomAxis()->setVisible(p->BottomAxis.AxisVisible && p->AxisVisible);
    } else {
        Chart->bottomAxis()->setVisible(false);
        Chart->leftAxis()->setVisible(false);
    }
}

// Gives the band of a discrete series by counting the discrete series after it, hidden ones
// included. With the kinds 2, 1, 2, 2 the first series gets band 2 and the last gets band 0. The
// first one thus lies on top.
int THistoryTrendFrame::GetDiscretSerieIndex(int index) const {
    const TSeriesPanel *p = ActivePanel();
    if (!p || index < 0 || index >= static_cast<int>(p->Series.size()))
        return 0;
    int k = 0;
    for (size_t i = static_cast<size_t>(index) + 1; i < p->Series.size(); ++i)
        if (p->Series[i].ValueKind() == 2)
            ++k;
    return k;
}

// Scales the right axis so that all bands fit. A series in band k moves between DiscretBandStep *
// k and one above it, and half a unit divided by n is left free at both ends. For two series the
// axis runs from -0.25 to DiscretBandStep + 1.25.
void THistoryTrendFrame::SetDiscretAxis() {
    const TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    int n = 0;
    for (const SeriesPoints &s : p->Series)
        n += s.ValueKind() == 2 ? 1 : 0;
    if (n <= 0)
        return;
    chart::ChartAxis *r = Chart->rightAxis();
    r->setAutomatic(false);
    r->setMinMax(-0.5 / n, DiscretBandStep * (n - 1) + 1 + 0.5 / n);
}

// Spreads count random points evenly over the window, the first and last on its edges. At least
// two are needed, because the step divides by count - 1.
void THistoryTrendFrame::FillSampleValues(int index, int count) {
    const TSeriesPanel *p = ActivePanel();
    if (!p || index < 0 || index >= Chart->seriesCount() || index >= static_cast<int>(p->Series.size()) || count < 2)
        return;
    const SeriesPoints &s = p->Series[static_cast<size_t>(index)];
    chart::ChartSeries *cs = Chart->series(index);
    cs->clear();
    const double lo = Chart->bottomAxis()->minimum(), hi = Chart->bottomAxis()->maximum();
    const double step = (hi - lo) / (count - 1);
    double down = s.DownValueBorder, up = s.UpValueBorder;
    // Equal borders mean that no range was configured, and 0 to 100 is used.
    if (up == down) {
        down = 0;
        up = 100;
    }
    // bounded needs a positive number. A range below one, or one with its borders reversed, is
    // therefore treated as one.
    int r = static_cast<int>(std::trunc(up - down));
    if (r <= 0)
        r = 1;
    QRandomGenerator *g = QRandomGenerator::global();
    for (int i = 0; i < count; ++i) {
        double y;
        // A discrete sample sits on the base of its band and is raised by one, its on state, in
        // about a third of the cases.
        if (s.ValueKind() == 2)
            y = GetDiscretSerieIndex(index) * DiscretBandStep + (g->bounded(3) == 0 ? 1 : 0);
        else
            y = down + g->bounded(r);
        cs->add(lo + i * step, y);
    }
}

// Switches between real archive data and samples. The present points are dropped in both
// directions, as they mean nothing in the other mode.
void THistoryTrendFrame::SwitchWorkMode(bool work) {
    FWorkMode = work;
    for (int i = 0; i < Chart->seriesCount(); ++i)
        Chart->series(i)->clear();
    if (work) {
        // The request just starts tNeedUpdate, whose handler waits until a thread exists, so the
        // reader may be created two lines later.
        UpdateAExecute();
        // Repeats the current state, because the watch timer runs in work mode and FWorkMode has
        // just changed.
        SwitchWatchMode(FWatchMode);
        ThreadCreate();
    } else {
        tWatchMode->stop();
        ThreadDestroy();
        for (int i = 0; i < Chart->seriesCount(); ++i)
            FillSampleValues(i, 20);
        SetDiscretAxis();
    }
    Chart->scheduleRepaint();
}

// Layout switches.

void THistoryTrendFrame::SwitchShowPoints(bool on) {
    FShowPoints = on;
    TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    for (int i = 0; i < Chart->seriesCount() && i < static_cast<int>(p->Series.size()); ++i) {
        SeriesPoints &s = p->Series[static_cast<size_t>(i)];
        // Applies to normal lines. Series of single points keep their markers, and the fast line
        // has none.
        if (s.SeriesType != 1)
            continue;
        // The default size is written into the frame's copy of the panel, not into the trend.
        if (s.PointSize == 0)
            s.PointSize = 3;
        chart::ChartSeries *cs = Chart->series(i);
        cs->setPointerVisible(on);
        cs->setPointerStyle(chart::pointerStyleFromOrdinal(s.PointStyle));
        cs->setPointerWidth(s.PointSize);
        cs->setPointerHeight(s.PointSize);
    }
}

void THistoryTrendFrame::SwitchShowBorder(bool on) {
    FShowBorder = on;
    Panel1->setFrameStyle(on ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}
void THistoryTrendFrame::TopPanelOnOff(bool on) {
    FTopPanelVisible = on;
    tbTop->setVisible(on);
}
void THistoryTrendFrame::RightPanelOnOff(bool on) {
    FRightPanelVisible = on;
    tbRightPanel->setVisible(on);
}
void THistoryTrendFrame::ValuePanelOnOff(bool on) {
    FValuesPanelVisible = on;
    pValuesPanel->setVisible(on);
    // The splitter handle depends on the visibility of the list too, so it is set again with the
    // unchanged option.
    SetFixedListHeight(FFixedListHeight);
}
void THistoryTrendFrame::TimePanelOnOff(bool on) {
    FTimePanelVisible = on;
    // A bar with a single button or none stays hidden even when the option is on.
    tbPanels->setVisible(on && PanelsCount() > 1);
}
void THistoryTrendFrame::SwitchWatchModeButton(bool on) {
    FWatchModeButtonVisible = on;
    tbWatchMode->setVisible(on);
    // Hiding the button alone is not enough inside a QToolBar; the action that wraps it decides.
    // It is found by comparing the widget of each action. The export and print buttons are handled
    // the same way.
    for (QAction *a : tbTop->actions())
        if (tbTop->widgetForAction(a) == tbWatchMode)
            a->setVisible(on);
}
void THistoryTrendFrame::SwitchTransparentButton(bool on) {
    FTransparentButtons = on;
    for (int i = 0; i < FPanelButtons.Count(); ++i)
        FPanelButtons.GetItem(i)->setAutoRaise(on);
}
void THistoryTrendFrame::SwitchTransparentToolBar(bool on) {
    FTransparentToolBar = on;
    for (QToolBar *bar : {tbTop, tbRightPanel})
        for (QToolButton *b : bar->findChildren<QToolButton *>())
            b->setAutoRaise(on || true);
}
// The colour goes to both the panel and the chart, and drawCursorOverlay uses the stored one to
// work out the cursor's pen.
void THistoryTrendFrame::SetBackWallColor(TColor c) {
    FBackWallColor = c;
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, qcolor(c));
    Panel1->setPalette(pal);
    Chart->setColor(qcolor(c));
}
void THistoryTrendFrame::SetGridColor(TColor c) {
    FGridColor = c;
    for (chart::ChartAxis *a : {Chart->leftAxis(), Chart->bottomAxis()}) {
        a->setGridColor(qcolor(c));
        a->setAxisColor(qcolor(c));
    }
}
// Values outside 0 to 3 are ignored and the old position stays.
void THistoryTrendFrame::SetGroupPanelPosition(int pos) {
    if (pos < 0 || pos > 3)
        return;
    FGroupPanelPosition = pos;
    layoutChartArea();
}
// 0 puts the list below the chart, 1 left, 2 right and 3 above. The chart gets the stretch factor
// 1 in each case, so extra space goes to it and the list keeps its size.
void THistoryTrendFrame::SetListPanelPosition(int pos) {
    if (pos < 0 || pos > 3)
        return;
    FListPanelPosition = pos;
    const bool horizontal = pos == 1 || pos == 2;
    Splitter1->setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
    const bool listFirst = pos == 1 || pos == 3;
    // insertWidget on a widget already in the splitter moves it, and the chart takes the other
    // place.
    Splitter1->insertWidget(listFirst ? 0 : 1, pValuesPanel);
    Splitter1->setStretchFactor(listFirst ? 1 : 0, 1);
    Splitter1->setStretchFactor(listFirst ? 0 : 1, 0);
}
// The handle is removed if the height is fixed, and also when the list is hidden, since there is
// nothing to drag then. Handle 1 is the one between the two parts and may be missing.
void THistoryTrendFrame::SetFixedListHeight(bool on) {
    FFixedListHeight = on;
    const bool enabled = FValuesPanelVisible && !on;
    if (QSplitterHandle *h = Splitter1->handle(1)) {
        h->setEnabled(enabled);
        h->setVisible(enabled);
    }
}
// Sizes the list so that its last row just fits. An empty list keeps its size and gets it with the
// next call from SetActivePanel.
void THistoryTrendFrame::SwitchValueListAutoSize(bool on) {
    FValueListAutoSize = on;
    if (!on || lvValues->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *last = lvValues->topLevelItem(lvValues->topLevelItemCount() - 1);
    const int bottom = lvValues->visualItemRect(last).bottom();
    int h = bottom + lvValues->frameWidth() * 2 + 3;
    // Before the list has been laid out the row position is not usable, and the height is
    // estimated from the font: five rows with a font height of 13 give 5 * 17 + 6 = 91 pixels.
    if (bottom <= 0)
        h = lvValues->topLevelItemCount() * (QFontMetrics(lvValues->font()).height() + 4) + 6;
    int screen = 768;
    if (QScreen *s = QGuiApplication::primaryScreen())
        screen = s->geometry().height();
    // A long list stops short of the screen height; the rest is reached by scrolling. 768 is
    // assumed when no screen is known.
    h = std::min(h, screen - 20);
    const int total = Splitter1->height();
    Splitter1->setSizes({std::max(1, total - h), h});
}
void THistoryTrendFrame::SetMarginLeft(int v) {
    FMarginLeft = v;
    Chart->setMarginLeft(v);
}
void THistoryTrendFrame::SetMarginRight(int v) {
    FMarginRight = v;
    Chart->setMarginRight(v);
}
void THistoryTrendFrame::SetClipPoints(bool on) {
    FClipPoints = on;
    Chart->setClipPoints(on);
}
void THistoryTrendFrame::SetXlsExportEnable(bool on) {
    FXLSExportEnable = on;
    for (QAction *a : tbTop->actions())
        if (tbTop->widgetForAction(a) == tbExport)
            a->setVisible(on);
}
void THistoryTrendFrame::SetPrintingEnable(bool on) {
    FPrintingEnable = on;
    for (QAction *a : tbTop->actions())
        if (tbTop->widgetForAction(a) == tbPrint)
            a->setVisible(on);
}
void THistoryTrendFrame::SetEnableScaleTrackBar(bool on) {
    FEnableScaleTrackBar = on;
    tbVertScale->setVisible(on);
}
void THistoryTrendFrame::SetChangeAxisStyleBoxVisible(bool on) {
    FChangeAxisStyleBoxVisible = on;
    // There is nothing to divide unless at least one analog series is visible.
    cbAxisDivideStyleAction->setVisible(on && AnalogSeriesCount(FActivePanel) > 0);
}
// With separate set, the analog axes end where the discrete area begins: for 70 they cover 0 to 70
// percent of the height from the top and the right axis covers 70 to 100. Otherwise both use the
// full height on top of each other.
void THistoryTrendFrame::SetDiscretAxisStyle(bool separate) {
    FSeparateDiscretAxis = separate;
    chart::ChartAxis *r = Chart->rightAxis();
    if (separate) {
        FAnalogAreaEnd = FDiscretAreaTop;
        r->setStartPosition(FDiscretAreaTop);
        r->setEndPosition(100);
    } else {
        FAnalogAreaEnd = 100;
        r->setStartPosition(0);
        r->setEndPosition(100);
    }
    Chart->leftAxis()->setStartPosition(0);
    Chart->leftAxis()->setEndPosition(FAnalogAreaEnd);
    // The axes take their new end position in SetLeftAxisStyle. Setting -1 makes it run in full
    // for the unchanged style; a negative style, meaning none applied yet, becomes the common one.
    const int style = FLeftAxisesStyle;
    FLeftAxisesStyle = -1;
    SetLeftAxisStyle(style < 0 ? lasCommon : style);
}
void THistoryTrendFrame::SetDiscretAreaTop(int percent) {
    // Kept within 0 to 100 percent. The style call makes the new border take effect at once.
    FDiscretAreaTop = std::clamp(percent, 0, 100);
    SetDiscretAxisStyle(FSeparateDiscretAxis);
}

// ---------------------------------------------------------------------------------------------
// Geometry helpers.

double THistoryTrendFrame::leftPx() const {
    // Before the first paint the plot rectangle is empty. Asking for the image makes the chart lay
    // itself out, after which the position is known.
    if (Chart->plotRect().isEmpty())
        Chart->backingImage();
    return Chart->plotRect().left();
}

double THistoryTrendFrame::rightPx() const {
    if (Chart->plotRect().isEmpty())
        Chart->backingImage();
    return Chart->plotRect().right();
}

// Linear mapping of the window onto the plot. With a window of one day and a plot from pixel 100
// to 300, noon lies at 200. Times outside the window give pixels outside the plot, and an empty
// window gives the left edge.
int THistoryTrendFrame::xOfTime(TDateTime t) const {
    const double lo = Chart->bottomAxis()->minimum(), hi = Chart->bottomAxis()->maximum();
    const double l = leftPx(), r = rightPx();
    if (hi <= lo)
        return static_cast<int>(l);
    return static_cast<int>(std::lround(l + (t - lo) / (hi - lo) * (r - l)));
}

// The inverse of xOfTime, without limiting x. In the same example pixel 150 is a quarter of the
// day, 06:00. A plot without width gives the start of the window.
TDateTime THistoryTrendFrame::timeOfX(double x) const {
    const double lo = Chart->bottomAxis()->minimum(), hi = Chart->bottomAxis()->maximum();
    const double l = leftPx(), r = rightPx();
    if (r <= l)
        return lo;
    return lo + (x - l) / (r - l) * (hi - lo);
}

// The window limits may come in either order and are swapped if needed, so the rest of the code
// can rely on a width that is not negative.
void THistoryTrendFrame::setWindow(TDateTime lo, TDateTime hi) {
    if (hi < lo)
        std::swap(lo, hi);
    Chart->bottomAxis()->setMinMax(lo, hi);
}

// ---------------------------------------------------------------------------------------------
// Requests.

void THistoryTrendFrame::UpdateAExecute() {
    // A full reload: the running request is stopped and the points are dropped. RequestNewData
    // alone keeps them, and PrepareSeries then passes them on to the reader.
    StopRequest();
    for (int i = 0; i < Chart->seriesCount(); ++i)
        Chart->series(i)->clear();
    Chart->scheduleRepaint();
    RequestNewData();
}

// Just starts the timer. Starting a running QTimer restarts it, so several scroll steps in quick
// succession end up in one request.
void THistoryTrendFrame::RequestNewData() {
    RequestInProgress(true);
    tNeedUpdate->start();
}

void THistoryTrendFrame::RequestInProgress(bool on) {
    tbRefresh->setEnabled(!on);
    LRequestInProgress->setVisible(on);
    if (on)
        LRequestInProgress->raise();
}

// Ends a running request from the GUI side. It waits at most 100 ms for the reader, which keeps
// the window usable if an archive call takes longer.
void THistoryTrendFrame::StopRequest() {
    if (FThread) {
        FThread->FStopEvent.Set();
        FThread->FDoneEvent.Wait(100);
    }
    RequestInProgress(false);
    tNeedUpdate->stop();
    if (FThread) {
        // Go is withdrawn so that a request not yet picked up does not start. Ready lets the next
        // request through, which still has to wait for Done, so a slow reader delays it instead of
        // running into it.
        FThread->FGoEvent.Reset();
        FThread->FReadyEvent.Set();
    }
}

// Unlike StopRequest this leaves the timers alone. When the reader reports Done,
// tRequestCompletedTimer takes over whatever had been read until then.
void THistoryTrendFrame::btnStopRequestClick() {
    if (FThread) {
        FThread->FStopEvent.Set();
        FThread->FDoneEvent.Wait(100);
    }
}

// Does nothing when a reader exists already, so there is at most one per frame.
void THistoryTrendFrame::ThreadCreate() {
    if (FThread)
        return;
    FThread = std::make_unique<THistoryThread>(HistoryHost().JVTPR_access);
    // Set before Start, because from then on the reader runs in parallel.
    FThread->Owner = FTrend ? FTrend->objectName() : objectName();
    FThread->Start();
}

// Stops the reader without holding the user interface for long. One that ends within about 200 ms
// is freed here; a slower one goes to HandOverStoppedThread.
void THistoryTrendFrame::ThreadDestroy() {
    if (!FThread)
        return;
    try {
        // Both request timers stop along with the reader, since their handlers work on FThread.
        FThread->FStopEvent.Set();
        tNeedUpdate->stop();
        tRequestCompleted->stop();
        FThread->RequestTerminate();
        // A long archive call would keep the HMI waiting: such a thread is joined elsewhere.
        QElapsedTimer t;
        // Finished is polled every 2 ms, with a limit of 200 ms.
        t.start();
        while (!FThread->Finished() && t.elapsed() < 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (FThread->Finished())
            FThread.reset();
        else
            HandOverStoppedThread(std::move(FThread));
    } catch (...) {
    }
    // After both branches above the pointer is null already. This one counts if an exception came
    // in between.
    FThread.reset();
    RequestInProgress(false);
}


// Starts the actual request once the reader is idle. As long as the thread is missing, still at
// work or being taken over, the tick is skipped and the next one tries again 100 ms later.
void THistoryTrendFrame::tNeedUpdateTimer() {
    if (!FThread || !FThread->FReadyEvent.IsSet() || !FThread->FDoneEvent.IsSet())
        return;
    tNeedUpdate->stop();
    RequestInProgress(true);
    // The first request fills in the archive details of the trend, and the frame then copies the
    // series again. Names that were unknown when the panels were copied reach the list this way.
    if (FTrend && !FTrend->FDBInfoRequested) {
        FTrend->RequestDBInformation(true);
        for (size_t pi = 0; pi < FPanels.size() && pi < FTrend->FPanels.size(); ++pi) {
            TArrayOfSeries &dst = FPanels[pi].Series;
            const TArrayOfSeries &src = FTrend->FPanels[pi].Series;
            for (size_t i = 0; i < dst.size() && i < src.size(); ++i) {
                // The user may have hidden or shown series meanwhile, so that one field is kept
                // from the frame's copy.
                const bool visible = dst[i].Visible;
                dst[i] = src[i];
                dst[i].Visible = visible;
                dst[i].PropertyObject = nullptr;
                dst[i].PasspObject = nullptr;
            }
        }
        // True keeps the chart series and their points; just titles and rows are renewed.
        RefillSeriesList(true);
    }
    const double lo = Chart->bottomAxis()->minimum(), hi = Chart->bottomAxis()->maximum();
    const double span = hi - lo;
    const double margin = FBordersMargins * kMinute;
    THistoryThread &t = *FThread;
    // The interval is wider than the window by the margin, so that curves run on to the edges. In
    // watch mode it is counted back from now, not from the window: with a span of one hour and a
    // margin of 5 minutes it begins 65 minutes ago.
    if (FWatchMode) {
        t.FRequestBegin = NowUTC() - span - margin;
        t.FRequestEnd = 0;
    } else {
        t.FRequestBegin = lo - margin;
        t.FRequestEnd = hi + margin;
    }
    // Fills the reader's list while the reader waits, before Go is set.
    PrepareSeries();
    // Takes the plot width in pixels as the number of points, or the chart's width before the
    // first layout, and at least one.
    t.FPointsBudget = std::max(1, Chart->plotRect().isEmpty() ? Chart->width() : Chart->plotRect().width());
    t.FVisibleBegin = lo;
    t.FVisibleEnd = hi;
    // A Stop left over from the last request would end this one, and a Done still set would make
    // tRequestCompletedTimer take it for finished. Both are cleared before Go wakes the reader.
    t.FStopEvent.Reset();
    t.FDoneEvent.Reset();
    t.FGoEvent.Set();
    FRequestTime = 0;
    FLongestTakeOverUs = 0;
    tRequestCompleted->start();
}

// Builds the reader's work list: one entry per series, holding a copy of the loaded points that
// fall into the window plus margin. Series with a second archive get one more entry. Without a
// panel or thread nothing is changed.
void THistoryTrendFrame::PrepareSeries() {
    if (!FThread)
        return;
    try {
        TSeriesPanel *p = ActivePanel();
        TValueSeries items;
        if (!p)
            return;
        const double lo = Chart->bottomAxis()->minimum() - FBordersMargins * kMinute;
        const double hi = Chart->bottomAxis()->maximum() + FBordersMargins * kMinute;
        const int n = std::min(Chart->seriesCount(), static_cast<int>(p->Series.size()));
        std::vector<std::shared_ptr<chart::SeriesData>> results(static_cast<size_t>(n));
        for (int i = n - 1; i >= 0; --i) {
            const SeriesPoints &s = p->Series[static_cast<size_t>(i)];
            // The reader works on this private copy while the chart goes on drawing its own data;
            // copyTakeOver brings the result back.
            auto data = std::make_shared<chart::SeriesData>();
            const chart::SeriesData &src = Chart->series(i)->data();
            // The range is half open: from is the first point not before lo, to is one past the
            // last point not after hi. Points outside are not passed on.
            const int from = src.lowerBound(lo), to = src.upperBound(hi);
            data->reserve(std::max(0, to - from));
            for (int k = from; k < to; ++k) {
                const int j = data->add(src.x(k), src.y(k), src.label(k), src.color(k));
                // The null mark is not among the arguments of add, so it is copied separately.
                if (src.isNull(k))
                    data->setNull(j, true);
            }
            results[static_cast<size_t>(i)] = data;
            TValueSerie e;
            e.Series = data;
            e.Color = qcolor(s.SeriesColor);
            // Shifted by one so that 0 can stand for an analog series: the lowest band, index 0,
            // is passed as 1.
            e.DiscretIndex = s.ValueKind() == 2 ? GetDiscretSerieIndex(i) + 1 : 0;
            e.UseLocalTime = FUseLocalTime;
            e.WatchMode = FWatchMode;
            e.DBAlias = s.DBAlias;
            e.ParamID = s.DBParamID;
            e.SeriesIndex = i;
            items.push_back(e);
        }
        for (int i = 0; i < n; ++i) {
            const SeriesPoints &s = p->Series[static_cast<size_t>(i)];
            if (!s.UseSecondDB)
                continue;
            // The second entry starts as a copy of the first and thus shares its point data, so
            // the points of both archives end up in one curve. Alias and parameter number are then
            // replaced.
            TValueSerie e;
            for (const TValueSerie &x : items)
                if (x.SeriesIndex == i)
                    e = x;
            e.DBAlias = s.DB2Alias;
            e.ParamID = s.DB2ParamID;
            e.Requested = false;
            items.push_back(e);
        }
        // The list is put in place once it is complete; if building it fails, the previous one
        // stays.
        FThread->FValueSeries = std::move(items);
    } catch (...) {
    }
}

// Copies the reader's points into the chart. With locked true the reader is still adding points,
// so each series is copied under its lock and as it is. With false the reader is done, and the
// points are corrected first.
void THistoryTrendFrame::copyTakeOver(bool locked) {
    if (!FThread)
        return;
    QElapsedTimer t;
    t.start();
    // A series with two archives has two entries on the same data and must be handled once.
    std::vector<bool> done(static_cast<size_t>(Chart->seriesCount()), false);
    for (TValueSerie &e : FThread->FValueSeries) {
        if (e.SeriesIndex < 0 || e.SeriesIndex >= Chart->seriesCount() || done[static_cast<size_t>(e.SeriesIndex)] ||
            !e.Series)
            continue;
        done[static_cast<size_t>(e.SeriesIndex)] = true;
        if (locked) {
            std::lock_guard<std::mutex> g(FThread->FSeriesLock);
            Chart->series(e.SeriesIndex)->assign(*e.Series);
        } else {
            // Changing the shared points needs no lock here, because this branch runs after Done.
            // The error points get their values first; SetFalsePoints then adds points in front of
            // them.
            CorrectNullValues(*e.Series);
            if (FAddFalsePoints)
                SetFalsePoints(*e.Series);
            Chart->series(e.SeriesIndex)->assign(*e.Series);
        }
    }
    // The longest time spent in one take-over since the request began, in microseconds.
    FLongestTakeOverUs = std::max<qint64>(FLongestTakeOverUs, t.nsecsElapsed() / 1000);
}

// Runs every 100 ms during a request. While the reader works it shows the partial result about
// once a second; when Done is set it takes over the final one and ends the request.
void THistoryTrendFrame::tRequestCompletedTimer() {
    FRequestTime += 100;
    if (!FThread) {
        tRequestCompleted->stop();
        RequestInProgress(false);
        return;
    }
    if (!FThread->FDoneEvent.IsSet()) {
        // FRequestTime counts milliseconds since the last partial result, so 1000 is reached after
        // ten ticks.
        if (FRequestTime >= 1000 && Chart->seriesCount() > 0) {
            copyTakeOver(true);
            FRequestTime = 0;
        }
        return;
    }
    tRequestCompleted->stop();
    // Ready is down while the list is taken over and cleared. tNeedUpdateTimer and
    // tAxisStyleChangeTimer act when it is set.
    FThread->FReadyEvent.Reset();
    try {
        copyTakeOver(false);
        if (FWatchMode) {
            // The right edge is the present or the newest point, whichever is later, so a point
            // slightly ahead of this machine's clock stays in view. The width of the window does
            // not change.
            double r = NowUTC();
            for (int i = 0; i < Chart->seriesCount(); ++i)
                if (Chart->series(i)->count() > 0)
                    r = std::max(r, Chart->series(i)->maxX());
            TDateTime lo = 0, hi = 0;
            WatchWindow(r, Chart->bottomAxis()->maximum() - Chart->bottomAxis()->minimum(), FFixInterval, lo, hi);
            setWindow(lo, hi);
        }
    } catch (...) {
    }
    // The reader's list is emptied before Ready allows the next request to fill it.
    FThread->FValueSeries.clear();
    RequestInProgress(false);
    FThread->FReadyEvent.Set();
    // New values may have wider or narrower labels, so the space for the axes is worked out again.
    SetCustomAxisWidth();
    Chart->scheduleRepaint();
}

// A non-empty label marks a point that carries an error or break code instead of a value. Such
// points get the value of the last good one before them, and those at the start get the first good
// one: error, 5, error, 7 becomes 5, 5, 5, 7. If no point is good, nothing changes.
void THistoryTrendFrame::CorrectNullValues(chart::SeriesData &s) {
    int first = -1;
    for (int i = 0; i < s.count(); ++i)
        if (s.label(i).isEmpty()) {
            first = i;
            break;
        }
    if (first < 0)
        return;
    double last = s.y(first);
    for (int i = 0; i < s.count(); ++i) {
        if (!s.label(i).isEmpty())
            s.setY(i, last);
        else
            last = s.y(i);
    }
}

// Adds a good point 10 ms before each change from a good value to an error. valueTexts reports an
// error as soon as the next point has one, so without this the whole stretch would read as faulty.
// A value at 10:00:00 and an error at 10:00:05 get a further point at 10:00:04.990.
void THistoryTrendFrame::SetFalsePoints(chart::SeriesData &s) {
    if (s.count() < 2)
        return;
    constexpr double k15ms = 0.015 / 86400.0, k10ms = 0.010 / 86400.0;
    int i = 1;
    while (i < s.count()) {
        const QString prev = s.label(i - 1), cur = s.label(i);
        // Breaks, label 255, get no such point. Neither do gaps of up to 15 ms, nor places where a
        // point already exists at that time.
        if (!cur.isEmpty() && cur != QLatin1String("255") && prev.isEmpty() && s.x(i) - s.x(i - 1) > k15ms &&
            s.indexOfX(s.x(i) - k10ms) < 0) {
            s.add(s.x(i) - k10ms, s.y(i - 1), QString(), s.color(i - 1));
            // The new point now sits at i and the error at i + 1, so the next pair to look at ends
            // at i + 2.
            i += 2;
        } else {
            ++i;
        }
    }
}

// Works out the window that belongs to the moment r. Normally it just ends at r. With a fixed
// interval it ends on the next multiple of the span since local midnight, so it stands still until
// that border is passed.
void THistoryTrendFrame::WatchWindow(TDateTime r, double span, bool fixInterval, TDateTime &lo, TDateTime &hi) {
    if (!fixInterval || span <= 0) {
        lo = r - span;
        hi = r;
        return;
    }
    const TDateTime start = ToUTC(std::floor(ToLocal(r)));
    // Spans of a day or more move on day by day. At 10:20 a span of one hour gives 10:00 to 11:00,
    // while two days give midnight yesterday to midnight tonight.
    const double step = span >= 1.0 ? 1.0 : span;
    // The small amount taken off keeps a moment exactly on a border, such as 10:00, from being
    // pushed to the next step by rounding.
    const double k = std::ceil((r - start) / step - 1e-9);
    hi = start + k * step;
    lo = hi - span;
}

// ---------------------------------------------------------------------------------------------
// Time navigation.

void THistoryTrendFrame::ZoomInHorizAExecute() {
    // Narrows the window around the cursor in several small steps. The share d to the left of the
    // cursor is kept, so the time under the cursor stays at its pixel.
    if (!FTopPanelVisible || rightPx() <= leftPx())
        return;
    double lo = Chart->bottomAxis()->minimum(), hi = Chart->bottomAxis()->maximum();
    // A window shorter than a second is not narrowed further.
    if (hi - lo < kSecond)
        return;
    const double d = std::clamp((FCursorX - leftPx()) / (rightPx() - leftPx()), 0.0, 1.0);
    const double p = ChartZoomFactor / static_cast<double>(AnimatedZoomSteps);
    for (int i = 0; i < AnimatedZoomSteps; ++i) {
        // Dividing by 100 + p makes this the exact opposite of ZoomOutHorizAExecute: with p = 10,
        // a width of 110 shrinks to 100, and zooming out brings it back to 110.
        const double g = (hi - lo) * p / (100 + p);
        lo += d * g;
        hi -= (1 - d) * g;
        setWindow(lo, hi);
        Chart->scheduleRepaint();
    }
    // A full reload, whereas zooming out keeps the loaded points and asks for more.
    UpdateAExecute();
    CallChartChanged();
}

// Widens the window around the cursor, with the same number of steps and the same fixed time under
// the cursor as zooming in.
void THistoryTrendFrame::ZoomOutHorizAExecute() {
    if (!FTopPanelVisible || rightPx() <= leftPx())
        return;
    double lo = Chart->bottomAxis()->minimum(), hi = Chart->bottomAxis()->maximum();
    const double d = std::clamp((FCursorX - leftPx()) / (rightPx() - leftPx()), 0.0, 1.0);
    const double p = ChartZoomFactor / static_cast<double>(AnimatedZoomSteps);
    for (int i = 0; i < AnimatedZoomSteps; ++i) {
        const double g = (hi - lo) * p / 100;
        lo -= d * g;
        hi += (1 - d) * g;
        setWindow(lo, hi);
        Chart->scheduleRepaint();
    }
    RequestNewData();
    CallChartChanged();
}

// Moves the window and the cursor by a fixed time. Going back is not limited; going forward stops
// when the right edge reaches the present. In watch mode the window belongs to the clock and
// nothing happens.
void THistoryTrendFrame::TimeStep(double step, bool forward) {
    if (FWatchMode || !FTopPanelVisible)
        return;
    const double lo = Chart->bottomAxis()->minimum(), hi = Chart->bottomAxis()->maximum();
    double scroll = step;
    if (forward) {
        // If the window ends five minutes before now, a step of one hour moves it by five minutes.
        // A window that already reaches past now does not move.
        const double room = NowUTC() - hi;
        if (scroll > room)
            scroll = std::max(0.0, room);
        // The pixel of the new cursor time is worked out in the old window, so SetCursorX has to
        // run before setWindow. A cursor that would leave the plot is held just inside its edge.
        // Drawing later derives the pixel in the new window from the stored time.
        int x = xOfTime(FCursorTime + step);
        if (x > rightPx())
            x = static_cast<int>(rightPx()) - 1;
        SetCursorX(x);
        setWindow(lo + scroll, hi + scroll);
    } else {
        int x = xOfTime(FCursorTime - step);
        if (x <= leftPx())
            x = static_cast<int>(leftPx()) + 1;
        SetCursorX(x);
        setWindow(lo - step, hi - step);
    }
    Chart->scheduleRepaint();
    RequestNewData();
    CallChartChanged();
}

// Shifts the window with its width unchanged. A positive delta is cut so that the right edge does
// not pass the present; a negative one is taken in full.
void THistoryTrendFrame::ScrollWindow(double delta, bool request) {
    const double lo = Chart->bottomAxis()->minimum(), hi = Chart->bottomAxis()->maximum();
    if (delta > 0)
        delta = std::max(0.0, std::min(delta, NowUTC() - hi));
    setWindow(lo + delta, hi + delta);
    Chart->scheduleRepaint();
    if (request)
        RequestNewData();
}

// This and the next method scroll by ScreenOffset percent of the window, the two page methods by
// its full width.
void THistoryTrendFrame::MoveLeftAExecute() {
    if (FWatchMode || !FTopPanelVisible)
        return;
    const double span = Chart->bottomAxis()->maximum() - Chart->bottomAxis()->minimum();
    ScrollWindow(-span * ScreenOffset / 100.0);
}
void THistoryTrendFrame::MoveRightAExecute() {
    if (FWatchMode || !FTopPanelVisible)
        return;
    const double span = Chart->bottomAxis()->maximum() - Chart->bottomAxis()->minimum();
    ScrollWindow(span * ScreenOffset / 100.0);
}
void THistoryTrendFrame::MovePageLeftAExecute() {
    if (FWatchMode || !FTopPanelVisible)
        return;
    ScrollWindow(-(Chart->bottomAxis()->maximum() - Chart->bottomAxis()->minimum()));
}
void THistoryTrendFrame::MovePageRightAExecute() {
    if (FWatchMode || !FTopPanelVisible)
        return;
    ScrollWindow(Chart->bottomAxis()->maximum() - Chart->bottomAxis()->minimum());
}

// Moves the cursor by FVizirStep pixels. If that would leave the plot, the window scrolls first
// and the cursor goes on from the same time at its new pixel.
void THistoryTrendFrame::MoveVizirLeftAExecute() {
    if (FWatchMode || !FTopPanelVisible)
        return;
    int x = FCursorX - FVizirStep;
    if (x < leftPx()) {
        // The time is remembered because after scrolling the old pixel stands for a different
        // moment.
        const TDateTime t = FCursorTime;
        const double span = Chart->bottomAxis()->maximum() - Chart->bottomAxis()->minimum();
        ScrollWindow(-span * ScreenOffset / 100.0);
        FCursorX = xOfTime(t);
        FCursorTime = t;
        x = FCursorX - FVizirStep;
    }
    SetCursorX(x);
    Chart->scheduleRepaint();
}

void THistoryTrendFrame::MoveVizirRightAExecute() {
    if (FWatchMode || !FTopPanelVisible)
        return;
    int x = FCursorX + FVizirStep;
    if (x > rightPx()) {
        const TDateTime t = FCursorTime;
        const double span = Chart->bottomAxis()->maximum() - Chart->bottomAxis()->minimum();
        ScrollWindow(span * ScreenOffset / 100.0);
        FCursorX = xOfTime(t);
        FCursorTime = t;
        x = FCursorX + FVizirStep;
    }
    SetCursorX(x);
    Chart->scheduleRepaint();
}

// Puts the right edge at the present and keeps the width. Without work mode there is no archive to
// follow.
void THistoryTrendFrame::GoToNow() {
    if (!FWorkMode)
        return;
    const double span = Chart->bottomAxis()->maximum() - Chart->bottomAxis()->minimum();
    const TDateTime now = NowUTC();
    setWindow(now - span, now);
    Chart->scheduleRepaint();
    RequestNewData();
}

// Makes the interval measured with the mouse the new window. Without a measured width it does
// nothing.
void THistoryTrendFrame::WrapSelectedAExecute() {
    if (!FTopPanelVisible || FMeasureStartX == FMeasureEndX)
        return;
    // Both times are taken before the window changes, since timeOfX depends on it. Dragging to the
    // left gives them in reverse order, hence min and max.
    const TDateTime a = timeOfX(FMeasureStartX), b = timeOfX(FMeasureEndX);
    setWindow(std::min(a, b), std::max(a, b));
    // The marks are pixels of the old window and would stand for other times in the new one.
    FMeasureStartX = FMeasureEndX = 0;
    FMeasured = false;
    SetCursorX(static_cast<int>((leftPx() + rightPx()) / 2));
    Chart->scheduleRepaint();
    CallChartChanged();
}

void THistoryTrendFrame::ShowPointsAExecute() {
    if (!FTopPanelVisible)
        return;
    SwitchShowPoints(!FShowPoints);
    Chart->scheduleRepaint();
    CallChartChanged();
}

void THistoryTrendFrame::DefaultSettingsAExecute() {
    RestoreSettings();
    RequestNewData();
    CallChartChanged();
}

// Returns the axes to their configured limits and the time window to its configured width.
void THistoryTrendFrame::RestoreSettings() {
    try {
        TSeriesPanel *p = ActivePanel();
        if (!p)
            return;
        // Has to come first: it switches the axes to fixed limits around their present middle,
        // which the configured ones then replace.
        SetVertScale(1.0);
        chart::ChartAxis *l = Chart->leftAxis();
        if (p->LeftAxisCommon.Automatic)
            l->setAutomatic(true);
        else {
            l->setAutomatic(false);
            l->setMinMax(p->LeftAxisCommon.Minimum, p->LeftAxisCommon.Maximum);
        }
        // In these two styles each analog series has an axis of its own, and those are reset as
        // well.
        if (FLeftAxisesStyle == lasHorizontal || FLeftAxisesStyle == lasVertical) {
            for (size_t i = 0; i < FSeriesAxes.size() && i < p->CustomAxises.size(); ++i) {
                chart::ChartAxis *a = FSeriesAxes[i];
                if (!a)
                    continue;
                const TSerieLeftAxis &rec = p->CustomAxises[i];
                if (rec.Automatic)
                    a->setAutomatic(true);
                else {
                    a->setAutomatic(false);
                    a->setMinMax(rec.Minimum, rec.Maximum);
                }
            }
        }
        if (FWatchMode) {
            // Sets the configured width; GoToNow below then moves the window to the present
            // without changing that width.
            setWindow(FTrendBegin, FTrendEnd);
        } else {
            const double lo = Chart->bottomAxis()->minimum(), hi = Chart->bottomAxis()->maximum();
            const double configured = FTrendEnd - FTrendBegin;
            const double width = rightPx() - leftPx();
            const double share = width > 0 ? (FCursorX - leftPx()) / width : 0;
            // The time under the cursor keeps its place. For 10:00 to 14:00 with the cursor at
            // 11:00, a quarter of the way, a configured width of two hours gives 10:30 to 12:30,
            // where 11:00 is again a quarter of the way.
            const double newLo = lo + ((hi - lo) - configured) * share;
            setWindow(newLo, newLo + configured);
            // Same pixel, but the call works out the cursor time again for the new window.
            SetCursorX(FCursorX);
        }
        Chart->scheduleRepaint();
        if (FWatchMode) {
            SetCursorToWatchPosition();
            GoToNow();
        }
    } catch (...) {
    }
}

// In watch mode the window follows the clock, the cursor rests at the right edge and data is
// requested periodically. Switching it off stops the timer and leaves the window where it is.
void THistoryTrendFrame::SwitchWatchMode(bool on) {
    tbWatchMode->setChecked(on);
    if (on) {
        // Set before RestoreSettings, which takes a different path in watch mode.
        FWatchMode = true;
        RestoreSettings();
        Chart->unsetCursor();
        SetCursorToWatchPosition();
        tWatchMode->setInterval(FWatchModePeriod);
        // Outside work mode the state is stored but the timer stays off; SwitchWorkMode calls this
        // again later.
        if (FWorkMode)
            tWatchMode->start();
        if (Chart->seriesCount() > 0)
            GoToNow();
    } else {
        FWatchMode = false;
        tWatchMode->stop();
    }
}

void THistoryTrendFrame::tbWatchModeClick() {
    SwitchWatchMode(!FWatchMode);
    CheckActionList();
    CallChartChanged();
}

// Updates just while the picture is visible, so hidden trends do not load the archive.
void THistoryTrendFrame::tWatchModeTimer() {
    if (FWorkMode && FMnemoVisible)
        RequestNewData();
}

void THistoryTrendFrame::SetCursorToWatchPosition() {
    const int r = static_cast<int>(rightPx());
    if (r > 0 && r != FCursorX)
        SetCursorX(r);
}

// Pixel and time of the cursor are set together. The time is derived from the present window, so
// the order of this call and setWindow matters.
void THistoryTrendFrame::SetCursorX(int x) {
    FCursorX = x;
    FCursorTime = timeOfX(x);
}

// Turns a width in days into words by reading it as a date. Day 2 of the date scale is 1 January
// 1900, so the width plus 2 gives the parts as offsets from that date. A width of 1.5 days becomes
// 2 January 1900, 12:00, and reads as 1 day 12:00:00. The sign of the width is ignored.
QString THistoryTrendFrame::MeasureHintText(double width) {
    fmt::DateTimeParts d;
    fmt::decodeDateTime(std::fabs(width) + 2, d);
    const int years = d.year - 1900, months = d.month - 1, days = d.day - 1;
    QString s = QStringLiteral("Ширина интервала: ");
    if (years > 0)
        s += QString::number(years) + QStringLiteral(" г. ");
    // Once a larger unit is shown the smaller ones follow even if they are zero.
    if (months > 0 || years > 0)
        s += QString::number(months) + QStringLiteral(" мес. ");
    if (days > 0 || months > 0 || years > 0)
        s += QString::number(days) + QStringLiteral(" д. ");
    s += QString::asprintf("%02d:%02d:%02d", d.hour, d.minute, d.second);
    return s;
}

// Draws the cursor line, or the dashed frame while measuring. Drawing the same shape twice removes
// it, so a move consists of one call before the cursor changes and one after it.
void THistoryTrendFrame::drawCursorOverlay() {
    const QRect pr = Chart->plotRect();
    QColor back = qcolor(FBackWallColor);
    const QColor c = qcolor(FCursorColor);
    // The pen is the background XOR the cursor colour, so XOR over the background gives the cursor
    // colour: on white, red needs a cyan pen.
    const QColor pen(back.red() ^ c.red(), back.green() ^ c.green(), back.blue() ^ c.blue());
    const int x = FCursorX, start = FMeasureStartX;
    const bool measure = FMeasureMode && FDragCursor;
    Chart->drawOverlay([&](QPainter &p) {
        p.setPen(QPen(pen, std::max(1, FCursorWidth), measure ? Qt::DashLine : Qt::SolidLine));
        if (measure)
            p.drawRect(QRect(QPoint(std::min(start, x), pr.top() + 1), QPoint(std::max(start, x), pr.bottom() - 1)));
        else
            p.drawLine(x, pr.top(), x, pr.bottom());
    });
}

// A left press in the plot takes hold of the cursor; with Ctrl it starts to measure. Presses with
// Shift, outside the plot or in watch mode are ignored.
void THistoryTrendFrame::ChartMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos) {
    if (FWatchMode || Chart->seriesCount() == 0 || button != Qt::LeftButton || (mods & Qt::ShiftModifier))
        return;
    if (!Chart->plotRect().contains(pos))
        return;
    drawCursorOverlay(); // erase
    SetCursorX(pos.x());
    FDragCursor = true;
    FMeasured = false;
    if (mods & Qt::ControlModifier) {
        FMeasureMode = true;
        FMeasureStartX = pos.x();
    } else {
        // A plain click removes the interval measured earlier. WrapSelectedAExecute treats equal
        // start and end as nothing selected.
        FMeasureStartX = FMeasureEndX = 0;
    }
    drawCursorOverlay(); // draw
    Chart->setCursor(Qt::SplitHCursor);
    Chart->setToolTip(QString());
}

// Drags the cursor or the measuring frame. Without a button held it just shows a different mouse
// pointer within three pixels of the cursor line.
void THistoryTrendFrame::ChartMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint pos) {
    if (FWatchMode || Chart->seriesCount() == 0)
        return;
    if (!FDragCursor) {
        if (Chart->plotRect().contains(pos))
            Chart->setCursor(std::abs(pos.x() - FCursorX) <= 3 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    // Without a change of pixel there is nothing to redraw.
    if (pos.x() == FCursorX)
        return;
    // The first call removes the old line and needs the old FCursorX; the second draws it at the
    // new place.
    drawCursorOverlay();
    // The mouse may leave the plot during a drag, but the cursor stops at its edges.
    SetCursorX(std::clamp(pos.x(), static_cast<int>(leftPx()), static_cast<int>(rightPx())));
    drawCursorOverlay();
    if (!FMeasureMode) {
        ShowCursorPosHint();
    } else {
        const QString h = MeasureHintText(timeOfX(FCursorX) - timeOfX(FMeasureStartX));
        Chart->setToolTip(h);
    }
    RedrawCursorValues();
}

// Ends a drag. After measuring it fixes the end of the interval, which then stays marked on the
// chart, and shows its width for ten seconds.
void THistoryTrendFrame::ChartMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos) {
    Chart->setCursor(Qt::ArrowCursor);
    if (FWatchMode || Chart->seriesCount() == 0 || button != Qt::LeftButton || (mods & Qt::ShiftModifier))
        return;
    if (FDragCursor || FMeasureMode) {
        FDragCursor = false;
        if (!FMeasureMode)
            Chart->setToolTip(QString());
        SetCursorX(std::clamp(pos.x(), static_cast<int>(leftPx()), static_cast<int>(rightPx())));
        if (FMeasureMode) {
            FMeasureEndX = FCursorX;
            // Marks the interval as valid for MeasuredInterval and for the highlighted area in
            // ChartAfterDraw.
            FMeasured = true;
            const QString h = MeasureHintText(timeOfX(FMeasureEndX) - timeOfX(FMeasureStartX));
            Chart->setToolTip(h);
            Chart->showHint(h, pos, 10000);
        }
        Chart->scheduleRepaint();
    }
    FDragCursor = false;
    FMeasureMode = false;
    RedrawCursorValues();
}

// Shows the details of the row under the mouse. The tip is shown again only when its text differs
// from the last one, so it does not flicker while the mouse moves within a row.
void THistoryTrendFrame::lvValuesMouseMove(QPoint pos) {
    if (!FShowDetailedHint)
        return;
    QTreeWidgetItem *item = lvValues->itemAt(pos);
    if (!item) {
        FValueListHint.clear();
        QToolTip::hideText();
        return;
    }
    const QString h = ValueHintText(lvValues->indexOfTopLevelItem(item));
    if (h != FValueListHint) {
        FValueListHint = h;
        QToolTip::showText(lvValues->viewport()->mapToGlobal(pos), h, lvValues->viewport(), QRect(), 10000);
    }
}

// If a visible title or foot shows the time, it is updated and no hint appears. Otherwise the
// local time is shown as a hint in the upper left corner of the plot.
void THistoryTrendFrame::ShowCursorPosHint() {
    const TSeriesPanel *p = ActivePanel();
    auto showsTime = [](const TTitleGroup &g) { return g.Visible && g.TitleTextStyle != 0; };
    if (p && (showsTime(p->Title) || showsTime(p->Foot))) {
        ShowCursorTime(FCursorTime);
        return;
    }
    const QString h = fmtDT("dd mmm yyyy hh:nn:ss", ToLocal(FCursorTime));
    if (h != Chart->toolTip()) {
        Chart->setToolTip(h);
        Chart->showHint(h, Chart->plotRect().topLeft(), 10000);
    }
}

void THistoryTrendFrame::RedrawCursor() { Chart->scheduleRepaint(); }

// Writes the time into those titles that are visible and of style 1 or 2. Lines that already read
// the same are left alone, which saves setting the title again for each pixel of a drag.
void THistoryTrendFrame::ShowCursorTime(TDateTime t) {
    TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    const TDateTime local = ToLocal(t);
    auto apply = [&](TTitleGroup &g, chart::ChartTitle *title) {
        if (!g.Visible || (g.TitleTextStyle != 1 && g.TitleTextStyle != 2))
            return;
        const QString line = titleTimeLine(g.TitleTextStyle, local);
        if (g.Lines.isEmpty() || g.Lines[0] != line) {
            g.Lines = QStringList{line};
            title->setLines(g.Lines);
        }
    };
    apply(p->Title, Chart->title());
    apply(p->Foot, Chart->foot());
}

// Takes local times, as the interval dialog gives them. In watch mode with a fixed interval the
// end is moved to the next step and just the width is kept. An empty interval is ignored.
void THistoryTrendFrame::SetInterval(TDateTime begin, TDateTime end) {
    if (begin == end)
        return;
    if (FWatchMode && FFixInterval) {
        TDateTime lo = 0, hi = 0;
        WatchWindow(ToUTC(end), std::fabs(end - begin), true, lo, hi);
        setWindow(lo, hi);
    } else {
        setWindow(ToUTC(begin), ToUTC(end));
    }
    Chart->scheduleRepaint();
    UpdateAExecute();
}

// Also takes local times, but uses them exactly as given, without the rounding to steps done by
// SetInterval.
void THistoryTrendFrame::ApplyIntervalSettings(TDateTime begin, TDateTime end) {
    setWindow(ToUTC(begin), ToUTC(end));
    Chart->scheduleRepaint();
    UpdateAExecute();
}

// ---------------------------------------------------------------------------------------------
// Value list.

int THistoryTrendFrame::GetNearestLeftPointIndex(int series, TDateTime t) const {
    const TSeriesPanel *p = ActivePanel();
    if (!p || series < 0 || series >= Chart->seriesCount() || series >= static_cast<int>(p->Series.size()))
        return -1;
    const chart::SeriesData &d = Chart->series(series)->data();
    // upperBound gives the first point after t, so the one before it is the last point at or
    // before t. If t lies before all points the result is -1.
    int i = d.upperBound(t) - 1;
    if (i < 0 || d.x(i) <= 0)
        return -1;
    // The last point has no successor to end its validity, so it counts just for a limited time:
    // ForeTime, or twice the save period, or twice the distance to the point before. A save period
    // of 60 s keeps it valid for 120 s. Single points and fixed intervals are exempt.
    if (!FFixInterval && i == d.count() - 1 && d.count() >= 2) {
        const SeriesPoints &s = p->Series[static_cast<size_t>(series)];
        const double dist = std::fabs(t - d.x(i));
        bool valid;
        // A break, label 255, goes on holding when the limit comes from a setting. If the limit is
        // merely estimated from the last distance, it expires like any other point.
        bool breakStays = true;
        if (s.ForePaint)
            valid = dist <= std::fabs(s.ForeTime);
        else if (s.DBSavePeriod != 0)
            valid = dist <= 2.0 * std::abs(s.DBSavePeriod) * kSecond;
        else {
            valid = dist <= 2.0 * (d.x(i) - d.x(i - 1));
            breakStays = false;
        }
        if (!valid && !(breakStays && d.label(i) == QLatin1String("255")))
            return -1;
    }
    return i;
}

// The counterpart for inverted steps: the first point at or after t, skipping points without a
// positive time. The age limits for the last point are the same as on the left.
int THistoryTrendFrame::GetNearestRightPointIndex(int series, TDateTime t) const {
    const TSeriesPanel *p = ActivePanel();
    if (!p || series < 0 || series >= Chart->seriesCount() || series >= static_cast<int>(p->Series.size()))
        return -1;
    const chart::SeriesData &d = Chart->series(series)->data();
    int i = d.lowerBound(t);
    while (i < d.count() && d.x(i) <= 0)
        ++i;
    if (i >= d.count())
        return -1;
    if (!FFixInterval && i == d.count() - 1 && d.count() >= 2) {
        const SeriesPoints &s = p->Series[static_cast<size_t>(series)];
        const double dist = std::fabs(t - d.x(i));
        bool valid;
        bool breakStays = true;
        if (s.ForePaint)
            valid = dist <= std::fabs(s.ForeTime);
        else if (s.DBSavePeriod != 0)
            valid = dist <= 2.0 * std::abs(s.DBSavePeriod) * kSecond;
        else {
            valid = dist <= 2.0 * (d.x(i) - d.x(i - 1));
            breakStays = false;
        }
        if (!valid && !(breakStays && d.label(i) == QLatin1String("255")))
            return -1;
    }
    return i;
}

QString THistoryTrendFrame::FormatToStr(int series, double value) const {
    const TSeriesPanel *p = ActivePanel();
    // Two digits are the fallback. In the common style all series use the digits of the shared
    // axis; in the other styles each uses those of its own axis.
    int digits = 2;
    if (p) {
        if (p->LeftAxisesStyle == lasCommon)
            digits = p->LeftAxisCommon.DigitsAfterPoint;
        else if (series >= 0 && series < static_cast<int>(p->CustomAxises.size()))
            digits = p->CustomAxises[static_cast<size_t>(series)].DigitsAfterPoint;
    }
    digits = std::clamp(digits, 0, 15);
    // Zeros in the mask keep the number of decimals constant, so two digits give the mask "0.00"
    // and the values in the list line up.
    const std::string mask = digits > 0 ? "0." + std::string(static_cast<size_t>(digits), '0') : "0";
    return QString::fromStdString(fmt::formatFloat(mask, value));
}

// Returns the value text at time t and sets timeText to the time of the point used, or to nothing
// if there is none. Panel and series number are not checked here; RedrawCursorValues limits them.
QString THistoryTrendFrame::valueTexts(int i, TDateTime t, QString &timeText) const {
    timeText.clear();
    const TSeriesPanel *p = ActivePanel();
    const SeriesPoints &s = p->Series[static_cast<size_t>(i)];
    const chart::SeriesData &d = Chart->series(i)->data();
    // With inverted steps a stretch takes the value of the point at its end, so that point is
    // looked up instead of the one before t.
    const int k = s.InvertStairs && !s.Approximate ? GetNearestRightPointIndex(i, t) : GetNearestLeftPointIndex(i, t);
    // Remembered for ValueHintText, which needs the full error code of this point.
    const_cast<SeriesPoints &>(s).CursorPointIndex = k;
    if (k < 0) {
        // Behind the last point, or without points, there is no data. Otherwise the first point
        // decides whether the cursor lies in a break.
        if (d.count() == 0 || t > d.x(d.count() - 1))
            return QStringLiteral("Нет данных");
        return d.label(0) == QLatin1String("255") ? QStringLiteral("Разрыв в базе") : QStringLiteral("Нет данных");
    }
    timeText = fmtDT("hh:nn:ss", ToLocal(d.x(k)));
    const QString label = d.label(k);
    const QString next = k + 1 < d.count() ? d.label(k + 1) : QString();
    if (!label.isEmpty()) {
        if (label == QLatin1String("255") || next == QLatin1String("255"))
            return QStringLiteral("Разрыв в базе");
        // The label holds the error code in its low byte and a detail above it: 299 is 256 + 43
        // and is shown as error 43.
        return QStringLiteral("Ошибка ") + QString::number(label.toInt() % 256);
    }
    // A good point followed by a faulty one counts as faulty up to that next point. SetFalsePoints
    // shortens this to the last 10 ms.
    if (!next.isEmpty()) {
        if (next == QLatin1String("255"))
            return QStringLiteral("Разрыв в базе");
        return QStringLiteral("Ошибка ") + QString::number(next.toInt() % 256);
    }
    if (s.ValueKind() == 1)
        return FormatToStr(i, d.y(k)) + QLatin1Char(' ') + s.MeasureUnits;
    if (s.ValueKind() == 2) {
        const int band = GetDiscretSerieIndex(i);
        // A discrete series is on when its point lies one above the base of its band; the
        // tolerance covers rounding.
        return std::fabs(d.y(k) - DiscretBandStep * band - 1) < 1e-9 ? QStringLiteral("Вкл.") : QStringLiteral("Откл.");
    }
    return QString();
}

void THistoryTrendFrame::RedrawCursorValues() {
    const TSeriesPanel *p = ActivePanel();
    if (!p || Chart->seriesCount() == 0 || !FValuesPanelVisible || !FValueListReady)
        return;
    // With a fixed interval the window reaches beyond the present, so the cursor at its right edge
    // would ask for a time that has no data yet.
    const TDateTime t = FWatchMode && FFixInterval ? NowUTC() : FCursorTime;
    const int n = std::min({Chart->seriesCount(), static_cast<int>(p->Series.size()), lvValues->topLevelItemCount()});
    for (int i = n - 1; i >= 0; --i) {
        QString timeText;
        const QString value = valueTexts(i, t, timeText);
        QTreeWidgetItem *item = lvValues->topLevelItem(i);
        // Cells are written when their text changes, which avoids needless repaints of the list.
        if (item->text(4) != value)
            item->setText(4, value);
        if (item->text(5) != timeText)
            item->setText(5, timeText);
    }
}

// Used by ValueHintText when the error interface is absent or gives no text. Unlisted codes get a
// general message.
QString THistoryTrendFrame::BuiltInErrorText(int code) {
    switch (code) {
    case 0: return QStringLiteral("Нет ошибок");
    case 10: return QStringLiteral("Паспорт не существует");
    case 11: return QStringLiteral("Значение ни разу не вычислялось");
    case 20: return QStringLiteral("Неправильный тип паспорта");
    case 30: return QStringLiteral("Неправильный тип коррекции");
    case 40: return QStringLiteral("Не удалось получить оперативное значение тега");
    case 41: return QStringLiteral("Не удалось получить историческое значение тега");
    case 43: return QStringLiteral("Недостоверное значение тега");
    case 45: return QStringLiteral("Не удалось произвести запись в тег");
    case 47: return QStringLiteral("ReadHistory возвратила ошибку");
    case 50: return QStringLiteral("Полученный код меньше минимального");
    case 60: return QStringLiteral("Полученный код больше максимального");
    case 70: return QStringLiteral("Запрошенное значение лежит за пределами базы");
    case 80: return QStringLiteral("Ноль в знаменателе");
    case 90: return QStringLiteral("Отрицательное подкоренное выражение");
    case 93: return QStringLiteral("Неизвестная функция");
    case 95: return QStringLiteral("Значение аргумента функции вне допустимых границ");
    case 100: return QStringLiteral("Неизвестная ошибка обсчета параметра");
    case 110: return QStringLiteral("Запрещена запись в паспорт");
    case 120: return QStringLiteral("Управление параметром заблокировано");
    case 255: return QStringLiteral("Разрыв в базе");
    default: return QStringLiteral("Незарегистрированная ошибка");
    }
}

// An absent picker or an unknown passport gives an empty text, which leaves an empty line in the
// hint.
QString THistoryTrendFrame::PassportInfoToStr(const TPasspHead &head) const {
    TPasspInfo info;
    IJVParamPicker *picker = HistoryHost().JVParamPicker;
    if (!picker || !picker->GetPasspInfo(&head, &info))
        return QString();
    return QStringLiteral("Станция: ") + info.StationName + QStringLiteral("\r\nТип: ") + info.PasspTypeName +
           QStringLiteral("\r\nИдентификатор: ") + QString::number(head.PasspID) + QStringLiteral("\r\nШифр: ") +
           info.Cipher + QStringLiteral("\r\nНаименование: ") + info.ParamName;
}

QString THistoryTrendFrame::ParametrInfoToStr(const QString &alias, int id) const {
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    // Zeroed first; a return value other than zero means the archive did not supply the parameter.
    TDBParamInfoRec p{};
    if (!a || a->GetDBParamInfo(alias, id, p) != 0)
        return QString();
    return QStringLiteral("Тип: ") + ArchiveText(p.PasspTypeName) + QStringLiteral("\r\nИдентификатор: ") +
           QString::number(p.PasspID) + QStringLiteral("\r\nШифр: ") + ArchiveText(p.Cipher) +
           QStringLiteral("\r\nГруппа: ") + ArchiveText(p.GroupName) + QStringLiteral("\r\nНаименование: ") +
           ArchiveText(p.FullName) + QStringLiteral("\r\n");
}

// Puts the hint for one row together from the texts already in the list, the parameter's
// description and the database details. It therefore describes the cursor position of the last
// RedrawCursorValues.
QString THistoryTrendFrame::ValueHintText(int row) const {
    const TSeriesPanel *p = ActivePanel();
    if (!p || row < 0 || row >= static_cast<int>(p->Series.size()) || row >= lvValues->topLevelItemCount())
        return QString();
    const SeriesPoints &s = p->Series[static_cast<size_t>(row)];
    const QTreeWidgetItem *item = lvValues->topLevelItem(row);
    const QString value = item->text(4), time = item->text(5);
    QStringList lines;
    // A series is tied to a passport or to a parameter in an archive, and the description comes
    // from the matching source. Used for both parameters of a series.
    auto describe = [&](bool bound, const TPassp &passport, const QString &alias, int id) {
        if (bound)
            lines << QStringLiteral("Параметр привязан к паспорту:") << PassportInfoToStr(passport.Head);
        else
            lines << ParametrInfoToStr(alias, id);
    };
    describe(s.BindToPassport, s.Passport, s.DBAlias, s.DBParamID);
    const int at = value.indexOf(QStringLiteral("Ошибка "));
    if (at >= 0) {
        bool ok = false;
        // The marker is seven characters long including the space, and the number follows it.
        int code = value.mid(at + 7).trimmed().toInt(&ok);
        if (!ok)
            code = -1;
        // The list shows just the low byte of the code. For 43 the detail matters too, so the full
        // number is read from the point again.
        if (code == 43 && row < Chart->seriesCount()) {
            // The full code (with its detail byte) of the point the text came from: the cursor's
            // point, or the one after it when the cursor's point is good.
            const chart::SeriesData &d = Chart->series(row)->data();
            const int k = s.CursorPointIndex;
            if (k >= 0 && k < d.count()) {
                const QString label = d.label(k).isEmpty() && k + 1 < d.count() ? d.label(k + 1) : d.label(k);
                bool full = false;
                const int c = label.toInt(&full);
                if (full)
                    code = c;
            }
        }
        // The passport copy receives the code split into two bytes: 299 gives State 43 and Quality
        // 1. The stored passport stays as it is.
        TPassp rec = s.Passport;
        rec.State = static_cast<uint8_t>(code % 256);
        rec.Quality = static_cast<uint8_t>(code / 256);
        QString text;
        if (IJVPasspErrors *e = HistoryHost().JVPasspErrors)
            e->GetPasspErrorString(&rec, text);
        if (text.isEmpty())
            text = BuiltInErrorText(code % 256);
        lines << QStringLiteral("Ошибка: ") + text;
    } else {
        lines << QStringLiteral("Значение: ") + value;
    }
    if (!time.isEmpty())
        lines << QStringLiteral("Время: ") + time;
    lines << QStringLiteral("Имя базы данных: ") + s.DBName << QStringLiteral("Файл базы данных: ") + s.DBFileName
          << QStringLiteral("Номер параметра в базе: ") + QString::number(s.DBParamID)
          << QStringLiteral("Период обязательной записи: ") + QString::number(s.DBSavePeriod) + QStringLiteral(" сек");
    if (s.UseSecondDB) {
        lines << QString() << QStringLiteral("Второй параметр:") << QString();
        describe(s.BindToPassport, s.Passport2, s.DB2Alias, s.DB2ParamID);
        lines << QStringLiteral("Имя базы данных2: ") + s.DB2Name << QStringLiteral("Файл базы данных: ") + s.DB2FileName
              << QStringLiteral("Номер параметра в базе: ") + QString::number(s.DB2ParamID)
              << QStringLiteral("Период обязательной записи: ") + QString::number(s.DB2SavePeriod) +
                     QStringLiteral(" сек");
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Shows or hides a series. The last visible one cannot be hidden, since the chart would be left
// without anything to scale.
void THistoryTrendFrame::lvValuesDblClick(int row) {
    TSeriesPanel *p = ActivePanel();
    if (!p || row < 0 || row >= static_cast<int>(p->Series.size()) || row >= Chart->seriesCount())
        return;
    SeriesPoints &s = p->Series[static_cast<size_t>(row)];
    if (s.Visible && ActiveSeriesCount(FActivePanel) <= 1)
        return;
    s.Visible = !s.Visible;
    Chart->series(row)->setActive(s.Visible);
    if (QTreeWidgetItem *item = lvValues->topLevelItem(row))
        item->setCheckState(0, s.Visible ? Qt::Checked : Qt::Unchecked);
    lvValues->viewport()->update();
    const int style = FLeftAxisesStyle;
    FLeftAxisesStyle = -2; // lay the axes out again without resetting the scale
    SetLeftAxisStyle(style);
    // Another number of axes needs a different margin, so the widths are measured again.
    SetCustomAxisWidth();
    CheckActionList();
}

// Draws the selected series three times as thick. All series are assigned anew, which also returns
// the one selected before to its normal width.
void THistoryTrendFrame::lvValuesSelectItem(int row) {
    const TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    for (int i = 0; i < Chart->seriesCount() && i < static_cast<int>(p->Series.size()); ++i) {
        const SeriesPoints &s = p->Series[static_cast<size_t>(i)];
        AssignSerie(i, s, i == row ? s.LineWidth * 3 : s.LineWidth);
    }
}

// With axes side by side the grid follows the selected series. In the floating style the left axis
// takes its scale instead, and returns to the common scale for a discrete series or no selection.
void THistoryTrendFrame::lvValuesChange(int row) {
    const TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    if (FLeftAxisesStyle == lasHorizontal)
        ShowLeftAxisGrid(row < 0 ? 0 : row);
    else if (FLeftAxisesStyle == lasFloating) {
        const bool analog = row >= 0 && row < static_cast<int>(p->Series.size()) &&
                            p->Series[static_cast<size_t>(row)].ValueKind() != 2;
        SetLeftAxisScale(analog ? row : -1);
    }
    CheckActionList();
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void THistoryTrendFrame::GetCrashBorders(const TPassp &passport, double limits[6]) const {
    // Zeroed first, so that a missing passport leaves equal pairs; ChartBeforeDrawSeries draws
    // nothing for those. The order is upper before lower for the measuring, warning and alarm
    // limits.
    for (int i = 0; i < 6; ++i)
        limits[i] = 0;
    TPasspInfo info;
    IJVParamPicker *picker = HistoryHost().JVParamPicker;
    if (!picker || !picker->GetPasspInfo(&passport.Head, &info))
        return;
    limits[0] = info.UpMeasuringBorder;
    limits[1] = info.DownMeasuringBorder;
    limits[2] = info.UpWarningBorder;
    limits[3] = info.DownWarningBorder;
    limits[4] = info.UpAlarmBorder;
    limits[5] = info.DownAlarmBorder;
}

void THistoryTrendFrame::ChartBeforeDrawSeries(QPainter &p) {
    // Paints the background before the curves: discrete bands, time zones, value zones, then
    // warning and alarm areas. Each layer covers the ones before it.
    const TSeriesPanel *panel = ActivePanel();
    if (!panel)
        return;
    try {
        const QRect pr = Chart->plotRect();
        p.save();
        p.setPen(Qt::NoPen);
        if (FPaintDiscretBackground) {
            chart::ChartAxis *r = Chart->rightAxis();
            for (int i = 0; i < static_cast<int>(panel->Series.size()); ++i) {
                if (panel->Series[static_cast<size_t>(i)].ValueKind() != 2)
                    continue;
                const int k = GetDiscretSerieIndex(i);
                // The band reaches from the off level to the on level of the series.
                const double y1 = r->calcPosValue(DiscretBandStep * k + 1), y2 = r->calcPosValue(DiscretBandStep * k);
                p.setBrush(QBrush(qcolor(FDiscretBackgroundColor), Qt::DiagCrossPattern));
                p.drawRect(QRectF(pr.left() + 1, std::min(y1, y2), pr.width() - 2, std::fabs(y2 - y1)));
            }
        }
        chart::ChartAxis *b = Chart->bottomAxis();
        const double lo = b->minimum(), hi = b->maximum();
        if (panel->UseTimeZones) {
            // Time zones repeat daily, so each is drawn for every day the window touches. Just the
            // time of day of its bounds is used: 0.25 stands for six hours after the start of each
            // day on the axis.
            for (double day = std::floor(lo); day <= std::floor(hi); day += 1) {
                // Going backwards paints the first zone last, so it lies on top where zones
                // overlap. The value zones are handled likewise.
                for (int z = panel->TimeZones->GetCount() - 1; z >= 0; --z) {
                    const TTimeZone *tz = panel->TimeZones->GetItem(z);
                    double v1 = tz->LeftBound.GetValue(), v2 = tz->RightBound.GetValue();
                    double zb = day + (v1 - std::floor(v1)), ze = day + (v2 - std::floor(v2));
                    if (zb > ze)
                        std::swap(zb, ze);
                    if (ze < lo || zb > hi)
                        continue;
                    // Cut to the window, so the part outside is not painted over the margins.
                    zb = std::max(zb, lo);
                    ze = std::min(ze, hi);
                    const int x1 = b->calcXPosValue(zb), x2 = b->calcXPosValue(ze);
                    if (x1 == x2)
                        continue;
                    p.setBrush(QBrush(qcolor(tz->ZoneColor),
                                      chart::qtBrushStyle(chart::fillStyleFromOrdinal(tz->BrushStyle))));
                    // A QRect includes both of its corner points. One pixel less on the right
                    // keeps neighbouring zones from overlapping.
                    p.drawRect(QRect(QPoint(std::min(x1, x2), pr.top()), QPoint(std::max(x1, x2) - 1, pr.bottom())));
                }
            }
        }
        chart::ChartAxis *l = Chart->leftAxis();
        if (panel->UseValueZones) {
            for (int z = panel->ValueZones->GetCount() - 1; z >= 0; --z) {
                const TValueZone *vz = panel->ValueZones->GetItem(z);
                const int yt = static_cast<int>(std::lround(l->calcPosValue(vz->TopBound.GetValue())));
                if (vz->IsLine) {
                    const int w = std::max<int>(1, vz->LineWidth);
                    p.setBrush(qcolor(vz->ZoneColor));
                    // The line is centred on its value: a width of 3 covers one pixel above and
                    // one below it.
                    p.drawRect(QRect(pr.left(), yt - (w - 1) / 2, pr.width(), w));
                } else {
                    const int yb = static_cast<int>(std::lround(l->calcPosValue(vz->BottomBound.GetValue()))) + 1;
                    p.setBrush(QBrush(qcolor(vz->ZoneColor),
                                      chart::qtBrushStyle(chart::fillStyleFromOrdinal(vz->BrushStyle))));
                    p.drawRect(QRect(QPoint(pr.left(), std::min(yt, yb)), QPoint(pr.right(), std::max(yt, yb) - 1)));
                }
            }
        }
        if (panel->UseCrashZones) {
            const double *c = panel->CrashBorders;
            IJVProjectInfo *info = HistoryHost().JVProjectInfo;
            // Red is used when the project's colours are not available.
            auto color = [&](uint8_t k) { return info ? qcolor(info->GetAlarmColor(k)) : QColor(Qt::red); };
            // Fills the plot from a limit down to the bottom or up to the top. A limit outside the
            // plot gives a rectangle that is cut to the visible part or dropped when nothing is
            // left.
            auto area = [&](double from, bool below, uint8_t k) {
                const int y = static_cast<int>(std::lround(l->calcPosValue(from)));
                QRect r = below ? QRect(QPoint(pr.left(), y), QPoint(pr.right(), pr.bottom()))
                                : QRect(QPoint(pr.left(), pr.top()), QPoint(pr.right(), y));
                r = r.intersected(pr);
                if (r.isEmpty())
                    return;
                p.setBrush(QBrush(color(k), Qt::DiagCrossPattern));
                p.drawRect(r);
            };
            // Equal limits mean that none are set. The warning areas come first and the alarm
            // areas are painted over them.
            if (c[2] != c[3]) {
                area(c[3], true, 1);
                area(c[2], false, 2);
            }
            if (c[4] != c[5]) {
                area(c[5], true, 3);
                area(c[4], false, 4);
            }
        }
        p.restore();
    } catch (...) {
    }
}

void THistoryTrendFrame::ChartAfterDraw(QPainter &p) {
    // Everything here goes on top of the finished curves: the cursor or the watch marks, extended
    // last values and the dividing lines.
    if (Chart->seriesCount() == 0)
        return;
    try {
        const QRect pr = Chart->plotRect();
        if (FWatchMode) {
            // The cursor stays at the right edge while the window moves under it.
            SetCursorX(static_cast<int>(rightPx()));
        } else {
            // The time is what the cursor keeps when the window moves or the size changes, so its
            // pixel is derived again for each paint. Zero means that no time has been set yet.
            if (FCursorTime != 0)
                FCursorX = xOfTime(FCursorTime);
            // A cursor that the window has left behind is placed in the middle and takes the time
            // found there.
            if (FCursorX < pr.left() || FCursorX > pr.right())
                SetCursorX((pr.left() + pr.right()) / 2);
        }
        p.save();
        if (FWatchMode) {
            // Self-writer marks.
            for (int i = 0; i < Chart->seriesCount(); ++i) {
                chart::ChartSeries *cs = Chart->series(i);
                if (!cs->active() || cs->count() == 0)
                    continue;
                const chart::SeriesData &d = cs->data();
                const int last = d.count() - 1;
                chart::ChartAxis *axis = cs->verticalAxis();
                const double y = axis->calcPosValue(d.y(last));
                const double lx = Chart->bottomAxis()->calcPosValue(d.x(last));
                // The last good value is drawn on to the cursor, as it is still the current one.
                // After an error, or with a fixed interval whose edge lies in the future, it is
                // not.
                if (d.label(last).isEmpty() && d.x(last) >= Chart->bottomAxis()->minimum() && !FFixInterval) {
                    p.setPen(QPen(cs->color(), cs->penWidth()));
                    p.drawLine(QPointF(lx, y), QPointF(FCursorX, y));
                }
                p.setPen(Qt::NoPen);
                p.setBrush(cs->color());
                // A small triangle just right of the cursor, pointing at the last value in the
                // colour of the series.
                const QPointF tri[3] = {{FCursorX + 1.0, y}, {FCursorX + 8.0, y - 4}, {FCursorX + 8.0, y + 4}};
                p.drawPolygon(tri, 3);
            }
        } else {
            QColor back = qcolor(FBackWallColor);
            const QColor c = qcolor(FCursorColor);
            const QColor pen(back.red() ^ c.red(), back.green() ^ c.green(), back.blue() ^ c.blue());
            // The same XOR drawing as in drawCursorOverlay, so that the first overlay call of a
            // drag can remove this line. The mode has to be set back before the normal drawing
            // below.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(QPen(pen, std::max(1, FCursorWidth)));
            p.drawLine(FCursorX, pr.top(), FCursorX, pr.bottom());
            if (FMeasured && FMeasureStartX != FMeasureEndX) {
                p.setPen(Qt::NoPen);
                // XOR with yellow turns a white background blue and leaves the curves recognisable
                // under the mark.
                p.setBrush(QColor(0xFF, 0xFF, 0x00));
                p.drawRect(QRect(QPoint(std::min(FMeasureStartX, FMeasureEndX), pr.top() + 1),
                                 QPoint(std::max(FMeasureStartX, FMeasureEndX), pr.bottom() - 1)));
            }
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        // Forward extension of the last values.
        const TSeriesPanel *panel = ActivePanel();
        // Outside watch mode this extends series with ForePaint, in place of the line to the
        // cursor drawn above.
        if (panel && !FWatchMode) {
            const TDateTime now = NowUTC();
            chart::ChartAxis *b = Chart->bottomAxis();
            for (int i = 0; i < Chart->seriesCount() && i < static_cast<int>(panel->Series.size()); ++i) {
                const SeriesPoints &s = panel->Series[static_cast<size_t>(i)];
                chart::ChartSeries *cs = Chart->series(i);
                if (!s.ForePaint || !cs->active() || cs->count() == 0)
                    continue;
                const chart::SeriesData &d = cs->data();
                const int last = d.count() - 1;
                const double lx = d.x(last);
                // Just a good last point inside the window and before the present is extended.
                if (lx < b->minimum() || lx > b->maximum() || !d.label(last).isEmpty() || lx >= now)
                    continue;
                // The extension ends with ForeTime, the present or the window, whichever is first.
                // A last point at 10:00 with five minutes of ForeTime is drawn to 10:03 if it is
                // 10:03 now.
                const double end = std::min({lx + s.ForeTime, now, b->maximum()});
                const double y = cs->verticalAxis()->calcPosValue(d.y(last));
                p.setPen(QPen(cs->color(), std::max(1, cs->penWidth()), Qt::SolidLine));
                p.drawLine(QPointF(b->calcPosValue(lx), y), QPointF(b->calcPosValue(end), y));
            }
        }
        const int analog = AnalogSeriesCount(FActivePanel);
        p.setPen(QPen(Qt::black, 1));
        if (FLeftAxisesStyle == lasVertical && analog > 0) {
            // The same integer share as in SetLeftAxisStyle, so the lines meet the borders of the
            // axes: three series on the full height give lines at 33 and 66 percent.
            const int a = FAnalogAreaEnd / analog;
            for (int k = 1; k < analog; ++k) {
                const int y = pr.top() + pr.height() * k * a / 100;
                p.drawLine(pr.left(), y, pr.right(), y);
            }
        }
        if (FSeparateDiscretAxis && analog > 0) {
            const int y = pr.top() + pr.height() * FAnalogAreaEnd / 100;
            p.drawLine(pr.left(), y, pr.right(), y);
        }
        p.restore();
        // Changing the list texts is put off until this paint is over, because it triggers
        // painting of another widget.
        QTimer::singleShot(0, this, [this] { RedrawCursorValues(); });
    } catch (...) {
    }
}

// The shorter the window, the finer the label: milliseconds under five seconds, then minutes and
// seconds, then hours and minutes under a day, then day and hour, and the plain date from five
// days on.
QString THistoryTrendFrame::CalculateDateTimeFormat(double span) {
    if (span < 5 * kSecond)
        return QStringLiteral("ss::zz");
    if (span < 5 * kMinute)
        return QStringLiteral("nn:ss");
    if (span < 1)
        return QStringLiteral("hh:nn");
    if (span < 5)
        return QStringLiteral("dd mmm hh ч");
    return QStringLiteral("dd mmm yyyy");
}

QString THistoryTrendFrame::ChartGetAxisLabel(chart::ChartAxis *axis, double value, const QString &text) {
    // Other axes keep the text the chart has made for them.
    if (axis != Chart->bottomAxis())
        return text;
    const double span = axis->maximum() - axis->minimum();
    // Spans under five minutes step by whole seconds.
    if (!FFixDateTimeMask && span < 5 * kMinute && axis->increment() != kSecond)
        axis->setIncrement(kSecond);
    try {
        // A fixed mask from the settings overrides the one that fits the span.
        const QString mask = FFixDateTimeMask ? FDateTimeMask : CalculateDateTimeFormat(span);
        return QString::fromStdString(fmt::formatDateTime(mask.toStdString(), ToLocal(value)));
    } catch (...) {
        return QString();
    }
}

// ---------------------------------------------------------------------------------------------
// Vertical axes.

QString THistoryTrendFrame::GetFormatString(int digits) {
    // Here the decimals are optional places, so the axis drops trailing zeros: 3 digits give the
    // mask "0.###". FormatToStr uses zeros instead.
    return QStringLiteral("0.") + QString(std::clamp(digits, 0, 15), QLatin1Char('#'));
}

// Applies the stored settings of an axis and shows it in the given colour. The sign of the
// increment is dropped, as a negative step has no meaning on an axis.
void THistoryTrendFrame::AssignSerieAxis(chart::ChartAxis *axis, const TSerieLeftAxis &rec, TColor color) {
    if (!axis)
        return;
    if (rec.Automatic)
        axis->setAutomatic(true);
    else {
        axis->setAutomatic(false);
        axis->setMinMax(rec.Minimum, rec.Maximum);
    }
    axis->setIncrement(std::fabs(rec.Increment));
    axis->setLabelsFont(rec.Font.toQFont());
    axis->setValueFormat(GetFormatString(rec.DigitsAfterPoint));
    axis->setAxisColor(qcolor(color));
    axis->setAxisVisible(true);
    axis->setVisible(true);
}

// Lays out the vertical axes: one per series side by side, one per series in stacked bands, or a
// single left axis for the other two styles. Two special previous values steer it: -1 forces a
// full new layout, and -2 rearranges the axes without resetting the scale.
void THistoryTrendFrame::SetLeftAxisStyle(int style) {
    TSeriesPanel *p = ActivePanel();
    if (!p || style < 0 || style > 3)
        return;
    const int previous = FLeftAxisesStyle;
    const int n = std::min(Chart->seriesCount(), static_cast<int>(p->Series.size()));
    FSeriesAxes.resize(static_cast<size_t>(Chart->seriesCount()), nullptr);
    // A real change of style starts with the normal scale and without the series' own axes.
    if (style != previous && previous != -2) {
        FVertScale = 1.0;
        // Moving the slider would otherwise call SetVertScale through its signal in the middle of
        // this layout.
        tbVertScale->blockSignals(true);
        tbVertScale->setValue(0);
        tbVertScale->blockSignals(false);
        for (int i = 0; i < n; ++i) {
            if (chart::ChartAxis *a = FSeriesAxes[static_cast<size_t>(i)]) {
                // The series returns to the left axis before its own axis is removed, so it does
                // not refer to a deleted one.
                if (p->Series[static_cast<size_t>(i)].ValueKind() != 2)
                    Chart->series(i)->setVertAxis(chart::VertAxis::Left);
                Chart->removeCustomAxis(a);
                FSeriesAxes[static_cast<size_t>(i)] = nullptr;
            }
        }
    }
    Chart->scheduleRepaint();
    cbAxisDivideStyleAction->setVisible(FChangeAxisStyleBoxVisible && AnalogSeriesCount(FActivePanel) > 0);
    // Creates a series' axis when it is first needed and gives it its configured limits. An
    // existing one is returned as it is, so zoom and shift survive.
    auto axisOf = [&](int i) {
        chart::ChartAxis *&a = FSeriesAxes[static_cast<size_t>(i)];
        if (!a) {
            a = Chart->addCustomAxis(false);
            if (static_cast<size_t>(i) < p->CustomAxises.size())
                AssignSerieAxis(a, p->CustomAxises[static_cast<size_t>(i)], p->Series[static_cast<size_t>(i)].SeriesColor);
        }
        return a;
    };
    std::vector<int> analog;
    for (int i = 0; i < n; ++i)
        if (p->Series[static_cast<size_t>(i)].Visible && p->Series[static_cast<size_t>(i)].ValueKind() != 2)
            analog.push_back(i);
    // Hidden series give their axes up.
    for (int i = 0; i < n; ++i) {
        const bool isAnalog = std::find(analog.begin(), analog.end(), i) != analog.end();
        if (!isAnalog && FSeriesAxes[static_cast<size_t>(i)] && (style == lasHorizontal || style == lasVertical))
            FSeriesAxes[static_cast<size_t>(i)]->setVisible(false);
    }
    if (style == lasHorizontal) {
        const int w = Chart->width() > 0 ? Chart->width() : 100;
        int offset = 0;
        for (int i : analog) {
            chart::ChartAxis *a = axisOf(i);
            a->setVisible(true);
            const TSerieLeftAxis &rec = p->CustomAxises[static_cast<size_t>(i)];
            // The share of the chart width one axis needs, in percent, rounded and with one
            // percent added: 46 pixels on a chart of 800 are 5.75 percent and give 7.
            const int share = static_cast<int>(
                std::trunc((a->labelWidth(rec.Maximum - rec.Minimum) + a->tickExtent()) * 100.0 / w + 1.5));
            a->setStartPosition(0);
            a->setEndPosition(FAnalogAreaEnd);
            // A negative position lies outside the plot, so each further axis stands beyond the
            // one before it.
            a->setPositionPercent(-offset);
            a->setOtherSide(FAxisOnRight);
            offset += share;
            Chart->series(i)->setCustomVertAxis(a);
        }
        Chart->leftAxis()->setVisible(false);
        // The margin makes room for all axes together. SetCustomAxisWidth refines it when the real
        // label widths are known.
        Chart->setMarginLeft(offset + FMarginLeft);
        ShowLeftAxisGrid(analog.empty() ? -1 : 0);
    } else if (style == lasVertical) {
        const int count = static_cast<int>(analog.size());
        const int band = count < 1 ? FAnalogAreaEnd : FAnalogAreaEnd / count;
        int start = 0;
        for (int k = 0; k < count; ++k) {
            const int i = analog[static_cast<size_t>(k)];
            chart::ChartAxis *a = axisOf(i);
            a->setVisible(true);
            a->setStartPosition(start);
            // The last band takes what integer division leaves over: three series on the full
            // height get 0 to 33, 33 to 66 and 66 to 100.
            a->setEndPosition(k == count - 1 ? FAnalogAreaEnd : start + band);
            a->setPositionPercent(0);
            a->setOtherSide(FAxisOnRight);
            start += band;
            Chart->series(i)->setCustomVertAxis(a);
        }
        Chart->leftAxis()->setVisible(false);
    } else {
        // Coming from a style with separate axes, or from a forced layout, the series go back to
        // the shared left axis and their own axes are removed.
        if (previous == lasHorizontal || previous == lasVertical || previous < 0) {
            for (int i = 0; i < n; ++i) {
                if (p->Series[static_cast<size_t>(i)].ValueKind() == 2)
                    continue;
                Chart->series(i)->setVertAxis(chart::VertAxis::Left);
                if (chart::ChartAxis *a = FSeriesAxes[static_cast<size_t>(i)]) {
                    Chart->removeCustomAxis(a);
                    FSeriesAxes[static_cast<size_t>(i)] = nullptr;
                }
            }
        }
        Chart->leftAxis()->setOtherSide(FAxisOnRight);
        AssignSerieAxis(Chart->leftAxis(), p->LeftAxisCommon, 0);
        Chart->leftAxis()->setEndPosition(FAnalogAreaEnd);
        Chart->leftAxis()->setVisible(p->AxisVisible);
        // Set ahead of the end of the method, because SetLeftAxisScale acts just for the floating
        // style and checks this field.
        FLeftAxisesStyle = style;
        SetLeftAxisScale(-1);
    }
    cbAxisDivideStyle->setCurrentIndex(style);
    FLeftAxisesStyle = style;
}

// Sets the chart margins to the space the axis labels take up. Called when the labels may have
// changed: after new data, a new scale or a change of visible series.
void THistoryTrendFrame::SetCustomAxisWidth() {
    const TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    Chart->backingImage(); // the labels' widths of the current layout
    const int w = Chart->width() > 0 ? Chart->width() : 100;
    int m = 0;
    if (FLeftAxisesStyle == lasHorizontal || FLeftAxisesStyle == lasVertical) {
        int offset = 0, count = 0, widest = 0;
        for (int i = 0; i < static_cast<int>(FSeriesAxes.size()) && i < static_cast<int>(p->Series.size()); ++i) {
            chart::ChartAxis *a = FSeriesAxes[static_cast<size_t>(i)];
            const SeriesPoints &s = p->Series[static_cast<size_t>(i)];
            if (!a || !s.Visible || s.ValueKind() == 2)
                continue;
            // Label, ticks and ten pixels of distance, as a rounded percentage of the chart width.
            const int share =
                static_cast<int>(std::trunc((a->maxLabelWidth() + a->tickExtent() + 10) * 100.0 / w + 0.5));
            widest = std::max(widest, share);
            if (FLeftAxisesStyle == lasHorizontal) {
                a->setStartPosition(0);
                a->setEndPosition(FAnalogAreaEnd);
                // Axes already at the right place are left alone.
                if (a->positionPercent() != -offset) {
                    a->setPositionPercent(-offset);
                    Chart->series(i)->setCustomVertAxis(a);
                }
                offset += share;
                ++count;
            }
        }
        // Side by side, the sum is cut by 3 percent per axis: three axes with 30 percent together
        // give 27. Stacked axes share one column, so 80 percent of the widest is taken.
        m = FLeftAxisesStyle == lasHorizontal ? static_cast<int>(std::trunc((1 - 0.03 * count) * offset))
                                              : static_cast<int>(std::trunc(0.8 * widest));
        // The space goes to the side where the axes stand, and the other side returns to its
        // configured margin.
        if (FAxisOnRight) {
            Chart->setMarginRight(m + FMarginRight);
            Chart->setMarginLeft(FMarginLeft);
        } else {
            Chart->setMarginLeft(m + FMarginLeft);
            Chart->setMarginRight(FMarginRight);
        }
    } else {
        Chart->setMarginLeft(FMarginLeft);
        Chart->setMarginRight(FMarginRight);
    }
}

// Grid lines of several axes would cross each other, so just the axis with this index draws its
// grid. A negative index turns it off for all.
void THistoryTrendFrame::ShowLeftAxisGrid(int index) {
    if (Chart->seriesCount() == 0 || index >= Chart->seriesCount())
        return;
    FGridSeries = index;
    if (FLeftAxisesStyle != lasHorizontal)
        return;
    for (size_t i = 0; i < FSeriesAxes.size(); ++i)
        if (FSeriesAxes[i])
            FSeriesAxes[i]->setGridVisible(static_cast<int>(i) == index);
}

// For the floating style: gives the left axis the limits and the colour of one series, or the
// common ones for an index outside the series. In other styles the choice is merely remembered in
// FScaleSeries.
void THistoryTrendFrame::SetLeftAxisScale(int index) {
    const TSeriesPanel *p = ActivePanel();
    if (!p)
        return;
    FScaleSeries = index;
    if (FLeftAxisesStyle != lasFloating)
        return;
    chart::ChartAxis *l = Chart->leftAxis();
    if (index < 0 || index >= Chart->seriesCount() || index >= static_cast<int>(p->CustomAxises.size())) {
        l->setIncrement(p->LeftAxisCommon.Increment);
        if (p->LeftAxisCommon.Automatic)
            l->setAutomatic(true);
        else {
            l->setAutomatic(false);
            l->setMinMax(p->LeftAxisCommon.Minimum, p->LeftAxisCommon.Maximum);
        }
        l->setAxisColor(Qt::black);
        return;
    }
    const TSerieLeftAxis &rec = p->CustomAxises[static_cast<size_t>(index)];
    l->setIncrement(rec.Increment);
    l->setAutomatic(false);
    const chart::SeriesData &d = Chart->series(index)->data();
    double lo = rec.Minimum, hi = rec.Maximum;
    // With an automatic axis the limits come from the loaded points: yRange writes them into lo
    // and hi.
    if (rec.Automatic && d.count() > 0 && d.yRange(lo, hi, false)) {
    }
    // An axis without height cannot be drawn, so a constant series gets a range of one unit.
    if (hi <= lo)
        hi = lo + 1;
    l->setMinMax(lo, hi);
    l->setAxisColor(qcolor(p->Series[static_cast<size_t>(index)].SeriesColor));
}

void THistoryTrendFrame::SetAxisOnRight(bool on) {
    FAxisOnRight = on;
    if (FLeftAxisesStyle == lasHorizontal || FLeftAxisesStyle == lasVertical) {
        for (chart::ChartAxis *a : FSeriesAxes)
            if (a)
                a->setOtherSide(on);
    } else {
        Chart->leftAxis()->setOtherSide(on);
    }
}

// Multiplies the configured range of the axis by factor: 2 shows twice the range and flattens the
// curve, 0.5 stretches it. Zero, negative factors and charts without analog series are ignored.
void THistoryTrendFrame::SetVertScale(double factor) {
    const TSeriesPanel *p = ActivePanel();
    if (!p || AnalogSeriesCount(FActivePanel) == 0 || Chart->seriesCount() == 0 || factor <= 0)
        return;
    FVertScale = factor;
    // The slider shows factors above one as positive numbers and those below as negative
    // reciprocals: 3 gives 3, 0.25 gives -4 and 1 gives 0.
    const int pos = factor > 1 ? static_cast<int>(std::lround(factor))
                    : factor < 1 ? -static_cast<int>(std::lround(1 / factor))
                                 : 0;
    tbVertScale->blockSignals(true);
    tbVertScale->setValue(pos);
    tbVertScale->blockSignals(false);
    chart::ChartAxis *l = Chart->leftAxis();
    // Starts from the configured range and not the present one, so repeated calls do not add up.
    // The present middle is kept, and with it any shift: 20 to 120 with a configured range of 100
    // and factor 2 becomes -30 to 170.
    const double r = (p->LeftAxisCommon.Maximum - p->LeftAxisCommon.Minimum) * factor;
    const double before = l->maximum() - l->minimum();
    const double c = (l->maximum() + l->minimum()) / 2;
    l->setAutomatic(false);
    l->setMinMax(c - r / 2, c + r / 2);
    if (FLeftAxisesStyle == lasFloating || FLeftAxisesStyle == lasCommon) {
        l->setIncrement(p->LeftAxisCommon.Increment);
    } else {
        for (chart::ChartAxis *a : FSeriesAxes) {
            if (!a)
                continue;
            // The series' own axes change in the same ratio as the left one. If that goes from 100
            // to 200, an axis from 0 to 10 becomes -5 to 15. Ranges of zero are replaced by 100 to
            // avoid dividing by zero or staying at zero.
            double cur = a->maximum() - a->minimum();
            double rr = r;
            double lb = before;
            if (cur == 0) {
                cur = 100;
                if (rr == 0)
                    rr = 100;
            }
            if (lb == 0)
                lb = 100;
            const double half = cur * (rr / lb) / 2;
            const double mid = (a->maximum() + a->minimum()) / 2;
            a->setAutomatic(false);
            a->setMinMax(mid - half, mid + half);
        }
    }
    SetCustomAxisWidth();
    Chart->scheduleRepaint();
}

void THistoryTrendFrame::tbVertScaleChange() {
    const int pos = tbVertScale->value();
    // The reverse of the mapping in SetVertScale: -4 gives a quarter, 4 gives four. Positions -1,
    // 0 and 1 all mean the normal scale.
    const double factor = pos == 0 ? 1.0 : pos < 0 ? 1.0 / -pos : pos;
    SetVertScale(factor);
    CallChartChanged();
}

// The slider runs equally far both ways, between 1 and 1000 steps.
void THistoryTrendFrame::SetMaxVertScale(int k) {
    FMaxVertScale = std::clamp(k, 1, 1000);
    tbVertScale->setRange(-FMaxVertScale, FMaxVertScale);
}

void THistoryTrendFrame::ZoomInVertAExecute() {
    if (!FRightPanelVisible || tbVertScale->value() <= tbVertScale->minimum())
        return;
    const int p = tbVertScale->value();
    // Positions -1, 0 and 1 have the same effect, so from any of them the step goes straight to
    // -2. Changing the slider does the rest through its signal.
    tbVertScale->setValue(std::abs(p) > 1 ? p - 1 : -2);
}

void THistoryTrendFrame::ZoomOutVertAExecute() {
    if (!FRightPanelVisible || tbVertScale->value() >= tbVertScale->maximum())
        return;
    const int p = tbVertScale->value();
    // Mirror image of zooming in: from the three neutral positions it goes straight to 2.
    tbVertScale->setValue(std::abs(p) > 1 ? p + 1 : 2);
}

// Works as a switch. The first press remembers the limits and lets the axis follow the data; the
// second puts the remembered limits back.
void THistoryTrendFrame::UndoZoomAExecute() {
    if (!FRightPanelVisible)
        return;
    chart::ChartAxis *l = Chart->leftAxis();
    if (FAutoScale) {
        FAutoScale = false;
        l->setAutomatic(false);
        // Two zeros mean that nothing has been saved.
        if (FSavedLeftMaximum != 0 || FSavedLeftMinimum != 0)
            l->setMinMax(FSavedLeftMinimum, FSavedLeftMaximum);
    } else {
        FSavedLeftMinimum = l->minimum();
        FSavedLeftMaximum = l->maximum();
        FAutoScale = true;
        Chart->scheduleRepaint();
    }
    if (!FWatchMode)
        l->setAutomatic(FAutoScale);
    Chart->scheduleRepaint();
    CallChartChanged();
}

// Raises the limits of all vertical axes by ScreenOffset percent of their range. The shown part
// moves up and the curves move down in it.
void THistoryTrendFrame::MoveUpAExecute() {
    if (!FRightPanelVisible)
        return;
    for (chart::ChartAxis *a : std::vector<chart::ChartAxis *>{Chart->leftAxis()}) {
        const double d = (a->maximum() - a->minimum()) * ScreenOffset / 100.0;
        // Fixed limits are needed, as an automatic axis would return to the range of its data.
        a->setAutomatic(false);
        a->setMinMax(a->minimum() + d, a->maximum() + d);
    }
    for (chart::ChartAxis *a : FSeriesAxes)
        if (a) {
            const double d = (a->maximum() - a->minimum()) * ScreenOffset / 100.0;
            a->setAutomatic(false);
            a->setMinMax(a->minimum() + d, a->maximum() + d);
        }
    Chart->scheduleRepaint();
    CallChartChanged();
}

// The same shift with the limits lowered.
void THistoryTrendFrame::MoveDownAExecute() {
    if (!FRightPanelVisible)
        return;
    for (chart::ChartAxis *a : std::vector<chart::ChartAxis *>{Chart->leftAxis()}) {
        const double d = (a->maximum() - a->minimum()) * ScreenOffset / 100.0;
        a->setAutomatic(false);
        a->setMinMax(a->minimum() - d, a->maximum() - d);
    }
    for (chart::ChartAxis *a : FSeriesAxes)
        if (a) {
            const double d = (a->maximum() - a->minimum()) * ScreenOffset / 100.0;
            a->setAutomatic(false);
            a->setMinMax(a->minimum() - d, a->maximum() - d);
        }
    Chart->scheduleRepaint();
    CallChartChanged();
}

void THistoryTrendFrame::cbAxisDivideStyleChange() {
    // The new style is applied by the timer and not here, since results may just be being taken
    // over from the reader.
    tAxisStyleChange->start();
    CallChartChanged();
}

// Waits until Ready is set, then applies the chosen style. The style is also stored in the panel,
// so that it is found again when the user returns to that panel.
void THistoryTrendFrame::tAxisStyleChangeTimer() {
    if (!ActivePanel() || (FThread && !FThread->FReadyEvent.IsSet()))
        return;
    tAxisStyleChange->stop();
    SetLeftAxisStyle(cbAxisDivideStyle->currentIndex());
    if (TSeriesPanel *p = ActivePanel())
        p->LeftAxisesStyle = static_cast<uint8_t>(FLeftAxisesStyle);
    Chart->scheduleRepaint();
    SetCustomAxisWidth();
    QTreeWidgetItem *cur = lvValues->currentItem();
    // The grid returns to the selected series, or to the first one when nothing is selected.
    ShowLeftAxisGrid(cur ? lvValues->indexOfTopLevelItem(cur) : 0);
}

void THistoryTrendFrame::ToolButton2Click() {
    if (!FTopPanelVisible)
        return;
    // The dialog works with local times, and SetInterval turns them back into UTC.
    TDateTime begin = ToLocal(Chart->bottomAxis()->minimum()), end = ToLocal(Chart->bottomAxis()->maximum());
    if (DefineInterval(begin, end, this)) {
        SetInterval(begin, end);
        CallChartChanged();
    }
}

void THistoryTrendFrame::tbPrintClick() {
    // Passes the interval on the screen, which may differ from the one configured in the trend.
    if (FTrend)
        PrintHistoryTrend(FTrend, Chart->bottomAxis()->minimum(), Chart->bottomAxis()->maximum());
}

// Gives the measured interval in UTC, or false if there is none. The first time may be the later
// one, because the user can drag to the left.
bool THistoryTrendFrame::MeasuredInterval(TDateTime &a, TDateTime &b) const {
    if (!FMeasured || FMeasureStartX == FMeasureEndX)
        return false;
    a = timeOfX(FMeasureStartX);
    b = timeOfX(FMeasureEndX);
    return true;
}

void THistoryTrendFrame::tbExportClick() {
    if (FXLSExportEnable)
        ExportSeriesToXLS(this);
}
