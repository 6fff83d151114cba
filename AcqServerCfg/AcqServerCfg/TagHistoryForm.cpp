// The tag history chart and the tag write dialog of the device view.
#include "DeviceView.h"
#include "LiveWindows.h"
#include "Time_vcl.h"

#include "Platform/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using platform::chart::ChartSeries;

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

// Moves the top left corner so that the middle of the window meets the middle of the primary
// screen's free area.
void centre(QWidget *w) {
    if (QScreen *s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}

// A hint "|text": the status bar shows the text after the bar.
void hint(QWidget *w, const char *text) {
    const QString t = u(text);
    w->setStatusTip(t.startsWith('|') ? t.mid(1) : t);
}

// Holds the wait cursor until the scope ends, whichever way it is left.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Signals are blocked because each picker change runs pickerChanged, which reads all the pickers.
// Without this, setting From would overwrite the new End with the old contents of To before To is
// set.
void TDateTimePickers::Set(const QDateTime &dt) {
    const QSignalBlocker a(Date), b(Time);
    Date->setDate(dt.date());
    Time->setTime(dt.time());
}

// Converts to a count of days whose fraction is the time of day: 0.25 of a day is six hours. The
// chart axis and the period arithmetic work in this unit, in local time.
platform::TDateTime LocalDays(const QDateTime &dt) {
    return platform::dateTimeFromQDateTime(dt);
}

QDateTime LocalDateTimeOfDays(platform::TDateTime days) {
    return platform::qDateTimeFromDateTime(days, Qt::LocalTime);
}

// ---- history chart

TfrmTagHistory::TfrmTagHistory(TfrmDeviceView *view) : QDialog(view), View(view) {
    setObjectName("frmTagHistory");
    setWindowTitle(u("Предыстория"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(440, 170);
    // A starting choice; SetChartBounds takes the view's current tag again on each update, as long
    // as one is selected.
    DeviceHandle = view->CurDevHandle;
    TagIndex = view->CurTagIndex;

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 0);
    auto *group = new QGroupBox(u("Отображаемый период"), this);
    auto *grid = new QGridLayout(group);
    auto pickers = [&](TDateTimePickers &p, const char *name) {
        p.Date = new QDateEdit(group);
        p.Date->setObjectName(QString(name) + "Date");
        p.Date->setCalendarPopup(true);
        p.Date->setDisplayFormat("dd.MM.yyyy");
        p.Time = new QTimeEdit(group);
        p.Time->setObjectName(QString(name) + "Time");
        p.Time->setDisplayFormat("HH:mm:ss");
        p.Time->setButtonSymbols(QAbstractSpinBox::NoButtons);
        connect(p.Date, &QDateEdit::dateChanged, this, [this] { pickerChanged(); });
        connect(p.Time, &QTimeEdit::timeChanged, this, [this] { pickerChanged(); });
    };
    pickers(From, "dtpFrom");
    pickers(To, "dtpTo");
    hint(From.Date, "|Дата начала отображаемого периода");
    hint(From.Time, "|Время начала отображаемого периода");
    auto *fillLabel = new QLabel(u("Коэффициент заполнения, %:"), group);
    seFill = new QSpinBox(group);
    seFill->setObjectName("seFill");
    seFill->setRange(1, 32765);
    seFill->setValue(100);
    // Set by hand because the signal that adapts the step is connected after setValue. The step
    // grows with the value: 6 at 100, 21 at 400.
    seFill->setSingleStep(100 / 20 + 1);
    hint(seFill, "|Определяет, сколько точек будет запрошено на каждую экранную точку (100% - 1 точка)");
    connect(seFill, &QSpinBox::valueChanged, this, [this](int v) { seFill->setSingleStep(v / 20 + 1); });
    lblRequested = new QLabel("0", group);
    lblRequested->setObjectName("lblRequested");
    lblRequested->setMinimumWidth(40);
    hint(lblRequested, "|Количество запрошенных точек при последнем обновлении");
    cbPoints = new QCheckBox(u("Отображать точки"), group);
    cbPoints->setObjectName("cbPoints");
    grid->addWidget(new QLabel(u("От:"), group), 0, 0);
    grid->addWidget(From.Date, 0, 1);
    grid->addWidget(From.Time, 0, 2);
    grid->addWidget(fillLabel, 0, 3);
    grid->addWidget(seFill, 0, 4);
    grid->addWidget(new QLabel(u("До:"), group), 1, 0);
    grid->addWidget(To.Date, 1, 1);
    grid->addWidget(To.Time, 1, 2);
    auto *requested = new QHBoxLayout;
    requested->addWidget(new QLabel(u("Запрошено точек:"), group));
    requested->addWidget(lblRequested);
    requested->addStretch(1);
    grid->addLayout(requested, 1, 3, 1, 2);
    grid->setColumnStretch(3, 1);
    auto button = [&](QPushButton *&b, const char *name, const char *text, const char *tip) {
        b = new QPushButton(u(text), group);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 6);
        hint(b, tip);
    };
    button(btnApply, "btnApply", "^", "|Применить изменения");
    button(btnEarlier, "btnEarlier", "<<", "|Более ранний период. (Ctrl+Enter - медленно)");
    button(btnLater, "btnLater", ">>", "|Более поздний период. (Ctrl+Enter - медленно)");
    button(btnZoomInLeft, "btnZoomInLeft", "|<< >>", "|Увеличение. Левая граница не меняется (Ctrl+Enter - медленно)");
    button(btnZoomInRight, "btnZoomInRight", "<< >>|", "|Увеличение. Правая граница не меняется");
    button(btnZoomOutLeft, "btnZoomOutLeft", "| >> <<", "|Уменьшение. Левая граница не меняется");
    button(btnZoomOutRight, "btnZoomOutRight", ">> << |", "|Уменьшение. Правая граница не меняется.");
    button(btnNow, "btnNow", ">>|", "|Переход к текущему времени");
    auto *nav = new QHBoxLayout;
    nav->setSpacing(1);
    for (QPushButton *b :
         {btnApply, btnEarlier, btnLater, btnZoomInLeft, btnZoomInRight, btnZoomOutLeft, btnZoomOutRight, btnNow})
        nav->addWidget(b);
    nav->addStretch(1);
    nav->addWidget(cbPoints);
    grid->addLayout(nav, 2, 0, 1, 5);
    top->addWidget(group);

    Chart1 = new platform::chart::Chart(this);
    Chart1->setObjectName("Chart1");
    Chart1->legend()->setVisible(false);
    Chart1->title()->setVisible(false);
    // Mouse zoom and pan are off, so the visible period changes through the pickers and buttons,
    // which also request the missing points.
    Chart1->setZoomEnabled(false);
    Chart1->setPanEnabled(false);
    Chart1->bottomAxis()->setDateTime(true);
    Series1 = Chart1->addSeries(platform::chart::SeriesKind::Line);
    Series1->setColor(Qt::red);
    Series1->setXDateTime(true);
    Series1->setNullsInRange(false);
    Series1->setPointerStyle(platform::chart::PointerStyle::Circle);
    Series1->setPointerWidth(2);
    Series1->setPointerHeight(2);
    Series1->setPointerVisible(false);
    top->addWidget(Chart1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    top->addWidget(StatusBar1);

    connect(cbPoints, &QCheckBox::toggled, this, [this](bool on) { Series1->setPointerVisible(on); });
    // The modifier is read at the moment of the click, so it works for Ctrl with the mouse as well
    // as for the click made by keyPressEvent.
    auto slow = [] { return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier); };
    connect(btnApply, &QPushButton::clicked, this, [this] { SetChartBounds(); });
    const std::pair<QPushButton *, Navigation> navs[] = {
        {btnNow, navNow},
        {btnEarlier, navEarlier},
        {btnLater, navLater},
        {btnZoomInLeft, navZoomInLeft},
        {btnZoomInRight, navZoomInRight},
        {btnZoomOutLeft, navZoomOutLeft},
        {btnZoomOutRight, navZoomOutRight}};
    // The copy "how = how" gives the lambda its own value; the table it comes from is local to
    // this constructor.
    for (const auto &[b, how] : navs)
        connect(b, &QPushButton::clicked, this, [this, how = how, slow] { Navigate(how, slow()); });

    const QDateTime now = QDateTime::currentDateTime();
    // The first period runs from today's midnight to now.
    Start = LocalDays(QDateTime(now.date(), QTime(0, 0)));
    End = LocalDays(now);
    // Any type other than discrete is requested as analog, and so is a missing or out-of-range tag
    // index.
    if (TagIndex >= 0 && size_t(TagIndex) < view->Module->Tags.size())
        Request.Type = view->Module->Tags[size_t(TagIndex)].type == MDD_TAG_DISCRETE ? MDD_TAG_DISCRETE : MDD_TAG_ANALOG;
    else
        Request.Type = MDD_TAG_ANALOG;
    resize(496, 447);
    centre(this);
}

// Covers a dialog destroyed without a close event, so that the owner window pushed in showEvent is
// still popped once.
TfrmTagHistory::~TfrmTagHistory() {
    if (pushed_)
        PopOwnerWindow();
}

// pushed_ marks both that the owner window is pushed and that this showing is prepared, so
// repeated show events keep the curve. No history is requested here; that waits for Apply or a
// navigation button.
void TfrmTagHistory::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (pushed_)
        return;
    Series1->clear();
    const std::string name =
        TagIndex >= 0 && size_t(TagIndex) < View->Module->Tags.size() ? View->Module->Tags[size_t(TagIndex)].name : "";
    setWindowTitle(u("Тег \"") + QString::fromStdString(name) + u("\" - Предыстория"));
    PickersUpdate();
    PushOwnerWindow(this);
    pushed_ = true;
}

void TfrmTagHistory::closeEvent(QCloseEvent *event) {
    if (pushed_) {
        PopOwnerWindow();
        // Cleared so that the destructor does not pop again and the next show prepares the window
        // afresh.
        pushed_ = false;
    }
    QDialog::closeEvent(event);
}

// Qt sends status tips up from the child widgets to the window. A plain dialog has no status bar
// to show them, so they are passed to StatusBar1; an empty tip clears the text.
bool TfrmTagHistory::event(QEvent *event) {
    if (event->type() == QEvent::StatusTip) {
        StatusBar1->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void TfrmTagHistory::keyPressEvent(QKeyEvent *event) {
    // Ctrl+Enter clicks the focused button, so that Ctrl divides its step.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ControlModifier)) {
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()))
            b->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmTagHistory::PickersUpdate() {
    From.Set(LocalDateTimeOfDays(Start));
    To.Set(LocalDateTimeOfDays(End));
}

// Only takes over the new period. The chart follows when SetChartBounds runs, so the user can set
// all four pickers before any request is made.
void TfrmTagHistory::pickerChanged() {
    Start = LocalDays(From.Value());
    End = LocalDays(To.Value());
}

// Changes the period and redraws. The span is measured once, before either bound moves, and slow
// divides the step by ten. For a period of one day, Earlier moves back 4.8 hours, or 28.8 minutes
// with Ctrl.
void TfrmTagHistory::Navigate(Navigation how, bool slow) {
    const double span = End - Start;
    const double divisor = slow ? 10 : 1;
    // Zooming in needs more than 0.1 s (compared in whole milliseconds).
    const bool zoomable = std::llround(span * 86400000.0) > 100;
    switch (how) {
    case navNow:
        End = LocalDays(QDateTime::currentDateTime());
        Start = End - span;
        break;
    case navEarlier:
        Start -= span * 0.2 / divisor;
        // The end is derived from the new start, so the length of the period is kept.
        End = Start + span;
        break;
    case navLater:
        Start += span * 0.2 / divisor;
        End = Start + span;
        break;
    // Zooming in leaves 70 % of the span and zooming out makes it 150 %, so the two are not exact
    // inverses: 10 hours become 7 and then 10.5.
    case navZoomInLeft:
        if (zoomable)
            End -= span * 0.3 / divisor;
        break;
    case navZoomInRight:
        if (zoomable)
            Start += span * 0.3 / divisor;
        break;
    case navZoomOutLeft:
        End += span * 0.5 / divisor;
        break;
    case navZoomOutRight:
        Start -= span * 0.5 / divisor;
        break;
    }
    // Setting the pickers does not change Start and End, because their signals are blocked, so the
    // chart uses the values computed above.
    PickersUpdate();
    SetChartBounds();
}

// Requests only the points that the series lacks for the chosen period and scales the value axis
// to the result. Returns false without a request when the period is not positive or no valid tag
// is selected. A failed read does not stop the update; it becomes a gap.
bool TfrmTagHistory::SetChartBounds() {
    if (View && View->CurTagIndex >= 0) {
        DeviceHandle = View->CurDevHandle;
        TagIndex = View->CurTagIndex;
    }
    // Equal bounds are refused too, so the step computed below is positive.
    if (!(End > Start)) {
        platform::showMessageBox(windowTitle(), u("Неправильно задан временной интервал"), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return false;
    }
    if (TagIndex < 0 || size_t(TagIndex) >= View->Module->Tags.size())
        return false;
    MODULE &module = *View->Module;
    const int32_t tagHandle = module.Tags[size_t(TagIndex)].handle;
    Chart1->bottomAxis()->setMinMax(Start, End);
    Chart1->toImage(); // lays the chart out for its current size

    // Steps in local FILETIME ticks, so that equal steps of shifted periods meet exactly.
    const int64_t startTicks = platform::fileTimeFromDateTime(Start);
    const int64_t endTicks = platform::fileTimeFromDateTime(End);
    // At least one pixel, because the step divides by the width.
    const int width = std::max(1, Chart1->plotRect().width());
    // The time between two requests. One hour on a plot 400 pixels wide gives 9 seconds at 100 %
    // and 4.5 seconds at 200 %.
    const double step = double(endTicks - startTicks) * (100.0 / seFill->value()) / width;
    const platform::chart::SeriesData &data = Series1->data();
    // The index i walks through the points already in the series while k walks through the steps,
    // so one pass compares both.
    int i = data.lowerBound(Start);
    const int existing = data.count();
    // New points are collected apart and added after the loop, because inserting them at once
    // would shift the indexes that i and existing rely on.
    struct NewPoint {
        double x, y;
        bool gap;
    };
    std::vector<NewPoint> added;
    int count = 0;
    const TMddWindow window = WindowHandle(this);
    {
        WaitCursor wait;
        // Step k covers the time from k - 1 to k and is sampled at its end. The loop stops when a
        // step would begin at or after the end of the period. Each time is computed from k, not by
        // repeated addition, so rounding errors do not build up.
        for (int64_t k = 1;; ++k) {
            if (startTicks + std::llround(double(k - 1) * step) >= endTicks)
                break;
            const int64_t x = startTicks + std::llround(double(k) * step);
            const double xDays = platform::dateTimeFromFileTime(x);
            // A step that already holds a stored point is skipped, along with all further points
            // up to its end. Stored gaps count as points here. After Later moves a 400-step period
            // by a fifth, only about 80 steps are requested. The last stored point does not
            // trigger a skip.
            if (i >= 0 && i <= existing - 2 && data.x(i) <= xDays) {
                while (i < existing && data.x(i) <= xDays)
                    ++i;
                continue;
            }
            // The chart works in local time, but the module is asked in UTC.
            platform::FILETIME utc;
            LocalFileTimeToUTC(platform::toFileTime(x), utc);
            Request.Time = platform::toInt64(utc);
            int32_t result = -1;
            try {
                result = GuardedCall("ReadHistoryTag",
                                     [&] { return module.F.READHISTORYTAG(window, DeviceHandle, tagHandle, &Request); });
            } catch (const std::exception &) {
                AddLogLine(7, "ReadHistoryTag");
                // An exception is logged and handled like an error code, so one bad read costs one
                // point and not the whole curve.
                result = -1;
            }
            ++count;
            // A value needs both result 0 and a clear lowest status bit: status 2 is drawn, status
            // 1 or 3 is stored as a gap.
            if (result == 0 && (Request.Status & 1) == 0)
                added.push_back({xDays,
                                 Request.Type == MDD_TAG_DISCRETE ? double(Request.Value.AsByte)
                                                                  : double(Request.Value.AsFloat),
                                 false});
            else
                added.push_back({xDays, GapValue, true});
        }
    }
    // Counts the calls made, including those that failed; skipped steps are not included.
    Requested = count;
    lblRequested->setText(QString::number(count));
    platform::chart::SeriesData &points = Series1->data();
    for (const NewPoint &p : added) {
        if (p.gap)
            points.addNull(p.x);
        else
            points.add(p.x, p.y);
    }
    // Gaps at both ends are dropped, so those times are requested again at the next update. Gaps
    // between values stay and interrupt the line.
    while (points.count() > 0 && points.isNull(0))
        points.remove(0);
    while (points.count() > 0 && points.isNull(points.count() - 1))
        points.remove(points.count() - 1);
    double lo = 0, hi = 0;
    if (points.yRange(lo, hi, false)) {
        // A tenth of the range is added on both sides: values from 10 to 20 give an axis from 9 to
        // 21. A constant 50 gives 45 to 55, and a constant 0 gives -0.1 to 0.1.
        double margin = (hi - lo) * 0.1;
        if (hi == lo)
            margin = lo != 0 ? lo * 0.1 : 0.1;
        const double a = lo - margin, b = hi + margin;
        // For a constant negative value the margin is negative as well: -50 gives a = -45 and b =
        // -55, so the bounds have to be put in order.
        Chart1->leftAxis()->setMinMax(std::min(a, b), std::max(a, b));
    } else {
        // Without a single value there is no range to compute, so the axis scales itself.
        Chart1->leftAxis()->setAutomatic(true);
    }
    Series1->changedData();
    Chart1->scheduleRepaint();
    return true;
}

// ---- write dialog

TfrmWriteTag::TfrmWriteTag(TfrmDeviceView *view) : QDialog(nullptr), View(view) {
    setObjectName("frmWriteTag");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Device and tag are fixed when the dialog opens, so a later selection in the view does not
    // redirect the write.
    DeviceHandle = view->CurDevHandle;
    std::string name;
    if (view->CurTagIndex >= 0 && size_t(view->CurTagIndex) < view->Module->Tags.size()) {
        const TagTree &tag = view->Module->Tags[size_t(view->CurTagIndex)];
        TagHandle = tag.handle;
        TagType = tag.type == MDD_TAG_DISCRETE ? MDD_TAG_DISCRETE : MDD_TAG_ANALOG;
        name = tag.name;
    }
    setWindowTitle(u("Тег \"") + QString::fromStdString(name) + u("\" - Запись"));
    Record.Type = TagType;

    auto *top = new QVBoxLayout(this);
    auto *group = new QGroupBox(u("Параметры записи"), this);
    auto *grid = new QGridLayout(group);
    auto label = [&](const char *name) {
        auto *l = new QLabel(group);
        l->setObjectName(name);
        l->setMinimumWidth(200);
        return l;
    };
    lblValue = label("lblValue");
    lblQuality = label("lblQuality");
    lblResult = label("lblResult");
    edtValue = new QLineEdit(group);
    edtValue->setObjectName("edtValue");
    edtValue->setMaxLength(20);
    // The pickers start at the current time and are not advanced by the timer, so the write uses
    // the time shown.
    Time.Date = new QDateEdit(QDate::currentDate(), group);
    Time.Date->setObjectName("dtpDate");
    Time.Date->setCalendarPopup(true);
    Time.Date->setDisplayFormat("dd.MM.yyyy");
    Time.Time = new QTimeEdit(QTime::currentTime(), group);
    Time.Time->setObjectName("dtpTime");
    Time.Time->setDisplayFormat("HH:mm:ss");
    auto *when = new QHBoxLayout;
    when->addWidget(Time.Date);
    when->addWidget(Time.Time);
    grid->addWidget(new QLabel(u("Текущее значение:"), group), 0, 0);
    grid->addWidget(lblValue, 0, 1);
    grid->addWidget(new QLabel(u("Признак качества:"), group), 1, 0);
    grid->addWidget(lblQuality, 1, 1);
    grid->addWidget(new QLabel(u("Новое значение:"), group), 2, 0);
    grid->addWidget(edtValue, 2, 1);
    grid->addWidget(new QLabel(u("Время:"), group), 3, 0);
    grid->addLayout(when, 3, 1);
    grid->addWidget(new QLabel(u("Результат:"), group), 4, 0);
    grid->addWidget(lblResult, 4, 1);
    top->addWidget(group);
    auto *buttons = new QHBoxLayout;
    btnWrite = new QPushButton(u("Запись"), this);
    btnWrite->setObjectName("btnWrite");
    btnWrite->setDefault(true);
    btnExit = new QPushButton(u("Выход"), this);
    btnExit->setObjectName("btnExit");
    buttons->addStretch(1);
    buttons->addWidget(btnWrite);
    buttons->addWidget(btnExit);
    top->addLayout(buttons);
    connect(btnWrite, &QPushButton::clicked, this, [this] { Write(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { TimerTick(); });
    Timer1->start();
    // The first reading is made at once instead of a second after opening.
    TimerTick();
    adjustSize();
    centre(this);
}

// Refreshes the displayed value once a second. It reads into the same Record that Write sends, so
// Write has to set every field it depends on again before its call.
void TfrmWriteTag::TimerTick() {
    MODULE &module = *View->Module;
    int32_t result = -1;
    const std::string text = ReadTagValueText(module, DeviceHandle, TagHandle, &Record, &result);
    lblValue->setText(QString::fromStdString(text));
    // After a failed read the quality label keeps its last text, while the value label shows the
    // text returned for this read.
    if (result == 0) {
        // The status appears as two hex digits, so 26 becomes "1Ah"; upper case is applied before
        // the suffix is added. For the error text Status2 forms the high byte: status 5 with
        // Status2 2 looks up 0x0205.
        const QString quality = QString("%1").arg(Record.Status, 2, 16, QChar('0')).toUpper() + "h (" +
                                QString::fromStdString(module.GetErrorText(Record.Status | (Record.Status2 << 8))) +
                                ")";
        lblQuality->setText(quality);
        lblQuality->setToolTip(quality);
    }
}

// Returns false only when the entered value is refused. A write that fails or throws still returns
// true; its outcome is shown in the result label or in a message box.
bool TfrmWriteTag::Write() {
    const QString text = edtValue->text().trimmed();
    bool ok = false;
    if (TagType == MDD_TAG_DISCRETE) {
        // A discrete value is a byte: 0 off, anything else on; out of range is refused.
        const int v = text.toInt(&ok);
        ok = ok && v >= 0 && v <= 255;
        if (ok)
            Record.Value.AsByte = uint8_t(v);
    } else {
        QString number = text;
        number.replace(',', '.');
        const double v = number.toDouble(&ok);
        ok = ok && std::isfinite(v);
        if (ok)
            Record.Value.AsFloat = float(v);
    }
    if (!ok) {
        platform::showMessageBox(u("Запись тега"), u("Некорректное значение"), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return false;
    }
    Record.Type = TagType;
    // The pickers show local time, while the record carries UTC.
    Record.Time = LocalDateTimeToUTC(LocalDays(Time.Value()));
    WaitCursor wait;
    btnWrite->setEnabled(false);
    // Cleared because the timer leaves the status of its last read here; what is shown afterwards
    // then belongs to the write.
    Record.Status = 0;
    Record.Status2 = 0;
    MODULE &module = *View->Module;
    const TMddWindow window = WindowHandle(this);
    try {
        const int32_t result =
            GuardedCall("WriteTag", [&] { return module.F.WRITETAG(window, DeviceHandle, TagHandle, &Record); });
        QString shown;
        // A negative result shows its number. Any other result shows the status that the record
        // holds after the call.
        if (result < 0)
            shown = u("Ошибка ") + QString::number(result);
        else
            shown = QString("%1").arg(Record.Status, 2, 16, QChar('0')).toUpper() + "h (" +
                    QString::fromStdString(module.GetErrorText(Record.Status)) + ")";
        lblResult->setText(shown);
        lblResult->setToolTip(shown);
    } catch (const std::exception &e) {
        platform::showMessageBox(u("Запись тега"), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
    }
    // Outside the try block, so the button also comes back after an exception.
    btnWrite->setEnabled(true);
    return true;
}

// Runs the write dialog modally. The owner window is pushed for exactly the time of exec, and push
// and pop must stay paired; the history window does the same through its show and close events.
void ShowWriteTagDialog(TfrmDeviceView *view) {
    TfrmWriteTag dialog(view);
    PushOwnerWindow(&dialog);
    dialog.exec();
    PopOwnerWindow();
}
