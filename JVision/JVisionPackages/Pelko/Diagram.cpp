/*
 * Draws a pie or bar chart from a list of points and feeds it in one of two ways. An operative
 * diagram takes its values from host callbacks in PasspsChanged; a history diagram uses a worker
 * that timers create, poll and join. Both paths end in DiagramRepaint, which switches between the
 * chart and a message shown in the chart's title. Entry i of Points belongs to value i of the
 * first series, so code that changes one must keep the other in step. SetAdjustMode and
 * SetWorkMode move between editing and live data, and the settings travel through XML.
 */
#include "Diagram.h"

#include "BDoptions_form.h"
#include "DiagramThread.h"
#include "Pelko_main.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"

#include <QRandomGenerator>
#include <QResizeEvent>
#include <cmath>

namespace chart = platform::chart;
using namespace pelko;

// ---------------------------------------------------------------------------------------------

void TManualResetEvent::Set() {
    {
        // The inner block ends the lock before notify_all, so a woken thread does not at once
        // block on the mutex.
        std::lock_guard<std::mutex> g(lock_);
        set_ = true;
    }
    cv_.notify_all();
}

// Once set, the event stays set for later waiters too, so it has to be reset before each new round
// of waiting.
void TManualResetEvent::Reset() {
    std::lock_guard<std::mutex> g(lock_);
    set_ = false;
}

void TManualResetEvent::Wait() {
    std::unique_lock<std::mutex> g(lock_);
    // The predicate covers spurious wake-ups and a Set that came before Wait: in the latter case
    // the call returns at once.
    cv_.wait(g, [this] { return set_; });
}

bool TManualResetEvent::IsSet() const {
    std::lock_guard<std::mutex> g(lock_);
    return set_;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Pie is also the fallback for a value outside the enumeration.
chart::SeriesKind kindOf(TDiagView v) {
    switch (v) {
    case dvBar: return chart::SeriesKind::Bar;
    case dvHbar: return chart::SeriesKind::HorizBar;
    default: return chart::SeriesKind::Pie;
    }
}

// Title alignment ordinals of the file: 0 left, 1 right, 2 centre.
chart::TextAlignment chartAlignment(int ordinal) {
    switch (ordinal) {
    case 0: return chart::TextAlignment::Left;
    case 1: return chart::TextAlignment::Right;
    default: return chart::TextAlignment::Center;
    }
}

QFont drawFont(const TFont &f) {
    return f.toQFont();
}

} // namespace

// Inverse of chartAlignment: takes the chart's enumerator as an int and gives the ordinal kept in
// TitleAlignment and in the file. The two mappings must be changed together.
int TDiagram::AlignmentOrdinal(int a) {
    switch (static_cast<chart::TextAlignment>(a)) {
    case chart::TextAlignment::Left: return 0;
    case chart::TextAlignment::Right: return 1;
    default: return 2;
    }
}

// Builds the chart child and the timers but starts none of them; SetWorkMode does that. The
// default colours go into the fields first, because the setters and setColor calls below read
// them.
TDiagram::TDiagram(QWidget *owner) : TControl(owner) {
    TitleColor = platform::color::clBtnFace;
    backColor_ = platform::color::clBtnFace;
    legendColor_ = platform::color::clWhite;
    legendFrameColor_ = platform::color::clBlack;
    legendShadowColor_ = platform::color::clBlack;
    resize(250, 200);
    chart_ = new chart::Chart(this);
    chart_->setGeometry(rect());
    chart_->setZoomEnabled(false);
    chart_->setPanEnabled(false);
    chart_->setColor(ToQColor(backColor_));
    chart_->setBevelInner(chart::BevelStyle::None);
    chart_->setBevelOuter(chart::BevelStyle::None);
    chart_->title()->setVisible(false);
    chart_->legend()->setVisible(true);
    chart_->legend()->setListValues(true);
    chart_->legend()->setPieTextStyle(chart::PieLegendStyle::ValueLabel);
    chart::Chart::View3D v = chart_->view3D();
    v.view3D = true;
    chart_->setView3D(v);
    chart_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The chart covers the whole control, so the right click arrives there and its position is in
    // chart coordinates. A null menu means nothing pops up.
    connect(chart_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QMenu *m = PopupMenu())
            m->popup(chart_->mapToGlobal(p));
    });
    // The marks font needs a series; ChangeDiagramType below creates the first one and calls
    // applyFonts again.
    applyFonts();
    SetLegendColor(legendColor_);
    SetLegendFrameColor(legendFrameColor_);
    SetLegendShadowColor(legendShadowColor_);

    refreshMenu_ = new QMenu(this);
    QAction *refresh = refreshMenu_->addAction(QStringLiteral("Обновить!"));
    refresh->setCheckable(false);
    connect(refresh, &QAction::triggered, this, [this] { HistoryTimerTick(); });

    historyTimer_.setInterval(HistRefreshTime * 60000);
    startThreadTimer_.setInterval(10);
    needUpdateTimer_.setInterval(10);
    connect(&historyTimer_, &QTimer::timeout, this, [this] { HistoryTimerTick(); });
    connect(&startThreadTimer_, &QTimer::timeout, this, [this] { StartThreadTimerTick(); });
    connect(&needUpdateTimer_, &QTimer::timeout, this, [this] { NeedUpdateTimerTick(); });

    // Must come before ShowHideAxisWalls, which reads the diagram_view set here. Points is still
    // empty, so this adds a series with four sample values.
    ChangeDiagramType(dvPie);
    ShowHideAxisWalls(true);
    setShowHint(false);
}

// The worker was given a pointer to this object and shares readyEvent_, so it is joined while the
// members still exist. The timers stop first so that no tick can create another worker.
TDiagram::~TDiagram() {
    historyTimer_.stop();
    startThreadTimer_.stop();
    needUpdateTimer_.stop();
    releaseWorker();
}

// The diagram works with one series, the first. Callers must allow for null and should not keep
// the pointer across ChangeDiagramType, which may replace the series.
chart::ChartSeries *TDiagram::Series() const {
    return chart_->seriesCount() > 0 ? chart_->series(0) : nullptr;
}

void TDiagram::resizeEvent(QResizeEvent *e) {
    TControl::resizeEvent(e);
    chart_->setGeometry(rect());
}

// Stores the text even while hints are off; setShowHint(true) then shows the latest one. An empty
// tooltip is how a hint is hidden.
void TDiagram::setHint(const QString &text) {
    hint_ = text;
    chart_->setToolTip(showHint_ ? hint_ : QString());
}

void TDiagram::setShowHint(bool on) {
    showHint_ = on;
    chart_->setToolTip(showHint_ ? hint_ : QString());
}

// Pushes the stored fonts to the chart. The marks font lives in the series, so this has to run
// again whenever a new series is added.
void TDiagram::applyFonts() {
    chart_->legend()->setFont(drawFont(legendFont_));
    chart_->legend()->setFontColor(ToQColor(legendFont_.Color));
    if (chart::ChartSeries *s = Series()) {
        s->setMarksFont(drawFont(marksFont_));
        s->setMarksFontColor(ToQColor(marksFont_.Color));
    }
}

void TDiagram::SetMarksFont(const TFont &f) {
    marksFont_ = f;
    applyFonts();
}

void TDiagram::SetLegendFont(const TFont &f) {
    legendFont_ = f;
    applyFonts();
}

void TDiagram::SetLegendColor(TColor c) {
    legendColor_ = c;
    chart_->legend()->setColor(ToQColor(c));
}

void TDiagram::SetLegendFrameColor(TColor c) {
    legendFrameColor_ = c;
    chart_->legend()->setFrameColor(ToQColor(c));
}

void TDiagram::SetLegendShadowColor(TColor c) {
    legendShadowColor_ = c;
    chart_->legend()->setShadowColor(ToQColor(c));
}

// Colours both the panel and the back wall, so the wall does not stand out when it is drawn opaque
// for bar charts.
void TDiagram::SetBackColor(TColor c) {
    backColor_ = c;
    chart_->setColor(ToQColor(c));
    chart_->setBackWallColor(ToQColor(c));
    update();
}

void TDiagram::SetShowBorder(bool on) {
    chart_->setBevelInner(on ? chart::BevelStyle::Lowered : chart::BevelStyle::None);
    chart_->setBevelOuter(on ? chart::BevelStyle::Raised : chart::BevelStyle::None);
}

bool TDiagram::BorderShown() const {
    return chart_->bevelInner() != chart::BevelStyle::None;
}

void TDiagram::SetHistRefreshTime(uint16_t minutes) {
    HistRefreshTime = minutes;
    historyTimer_.setInterval(static_cast<int>(HistRefreshTime) * 60000);
}

// Copies the stored title settings to the chart. messageMode overwrites the chart's title but not
// these fields, which is why calling this brings the user's title back.
void TDiagram::ApplyTitle() {
    chart::ChartTitle *t = chart_->title();
    t->setColor(ToQColor(TitleColor));
    t->setAlignment(chartAlignment(TitleAlignment));
    t->setFont(drawFont(TitleFont));
    t->setFontColor(ToQColor(TitleFont.Color));
    t->setLines(TitleStrings);
    t->setVisible(isShownTitle);
    t->setTransparent(TitleBrushStyle == 1);
}

// ---------------------------------------------------------------------------------------------

void TDiagram::BFillSampleValues() {
    // Rebuilds the series from Points with random values from 0 to 199, in the order of Points.
    // This restores the index match setValue relies on and takes over names and colours. With no
    // points the series is left empty.
    chart::ChartSeries *s = Series();
    if (!s)
        return;
    s->clear();
    if (Points.empty())
        return;
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    for (const TParDiagramOptions &p : Points)
        s->add(random.bounded(200), p.SeriesName, ToQColor(p.SeriesColor));
    s->setMarksValueFormat(QStringLiteral("0.00"));
}

// With points and a series present, the kind is changed in place, so the series object and its
// settings survive. Otherwise the series is replaced by a new one with four unnamed samples. Axes
// and walls are not touched here; they depend on diagram_view and need a ShowHideAxisWalls call.
void TDiagram::ChangeDiagramType(TDiagView view) {
    if (!Points.empty() && Series()) {
        Series()->setKind(kindOf(view));
        BFillSampleValues();
    } else {
        chart_->clearSeries();
        chart::ChartSeries *s = chart_->addSeries(kindOf(view));
        QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
        for (int i = 0; i < 4; ++i)
            s->add(random.bounded(200));
        // The new series does not have the stored marks font yet.
        applyFonts();
    }
    diagram_view = view;
}

void TDiagram::ShowHideAxisWalls(bool show) {
    // Three conditions must hold: the caller asks for it, the user's isShowAxis is on, and the
    // view is not a pie. So ShowHideAxisWalls(true) on a pie still hides everything, and callers
    // need not test the view.
    const bool on = show && isShowAxis && diagram_view != dvPie;
    chart::Chart::View3D v = chart_->view3D();
    v.wallsVisible = on;
    chart_->setView3D(v);
    chart_->setBackWallTransparent(!on);
    for (chart::ChartAxis *a : {chart_->leftAxis(), chart_->bottomAxis(), chart_->rightAxis(), chart_->topAxis()})
        a->setVisible(on);
}

bool TDiagram::DeletePieOrBar(int index) {
    if (index < 0 || index >= static_cast<int>(Points.size()))
        return false;
    // The entry and its series value go together; otherwise later values would land one place off.
    // The series may be shorter than Points, hence the separate check against count().
    Points.erase(Points.begin() + index);
    if (chart::ChartSeries *s = Series())
        if (index < s->count())
            s->remove(index);
    return true;
}

// An index the series does not have is ignored, so a caller may walk Points without comparing the
// lengths.
void TDiagram::setValue(int index, double value) {
    chart::ChartSeries *s = Series();
    if (s && index >= 0 && index < s->count())
        s->setY(index, value);
}

// Replaces the picture by a red text on white in the chart's title. The series is only
// deactivated, so its values are kept for the return to normal in DiagramRepaint.
void TDiagram::messageMode(const QString &text) {
    if (chart::ChartSeries *s = Series())
        s->setActive(false);
    ShowHideAxisWalls(false);
    chart::ChartTitle *t = chart_->title();
    t->setTransparent(false);
    t->setColor(Qt::white);
    t->setAlignment(chart::TextAlignment::Left);
    QFont f = font();
    // The text height is 8% of the control's height, at least one pixel: a height of 200 gives 16
    // pixels.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(height() * 0.08))));
    t->setFont(f);
    t->setFontColor(Qt::red);
    t->setLines({text});
    t->setVisible(true);
    ShowingMessage = true;
}

// Chooses between chart and message from a result code. The waiting form shows "#" and ignores the
// code. That "#" also serves as a marker below: it may be replaced by an error, while an error
// already on display stays.
void TDiagram::DiagramRepaint(int code, bool waiting) {
    if (waiting) {
        messageMode(QStringLiteral("#"));
        chart_->update();
        return;
    }
    // The two sources count differently: code 12 is an error for an operative diagram but a
    // success for a history one, where errors are negative.
    const bool good = DiagramType == dtOperative ? code < 10 : code >= 0;
    if (good) {
        // The restore runs just once after a message; ordinary updates skip it and only repaint.
        // The hint is switched off because it was turned on for the error.
        if (ShowingMessage) {
            if (chart::ChartSeries *s = Series())
                s->setActive(true);
            ShowHideAxisWalls(true);
            ApplyTitle();
            setShowHint(false);
            ShowingMessage = false;
        }
        chart_->update();
        return;
    }
    const QStringList lines = chart_->title()->lines();
    // Keeps the first error until a good code arrives: after "Ош254" a following code 12 changes
    // nothing. The isEmpty test also guards front().
    if (ShowingMessage && (lines.isEmpty() || lines.front() != QLatin1String("#")))
        return;
    messageMode(QStringLiteral("Ош") + QString::number(code));
    setShowHint(true);
    chart_->update();
}

// ---------------------------------------------------------------------------------------------

void TDiagram::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    // History diagrams take their values from the worker, so they register nothing with the host.
    if (DiagramType == dtHistory || Points.empty() || !addProc)
        return;
    for (TParDiagramOptions &p : Points)
        p.PasspID = addProc(p.Passp.Head, pgNormal);
}

// Fetches the state of every point in turn and stops at the first bad one. With states 0, 12, 0
// the first value is updated, the second sets the error hint, the third is not looked at, and
// DiagramRepaint gets 12.
void TDiagram::PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                             const TCBGetPasspErrorString &getErrorText) {
    if (group != pgNormal || Points.empty())
        return;
    uint8_t state = 0;
    bool broke = false;
    int64_t lastTime = 0;
    for (size_t i = 0; i < Points.size(); ++i) {
        TParDiagramOptions &p = Points[i];
        TPassp copy{};
        // The record is read into a copy, so a failed call cannot leave p.Passp half overwritten.
        const bool copied = p.PasspID && getState && getState(p.PasspID, copy);
        if (copied) {
            p.Passp = copy;
        } else {
            // A record the host did not give counts as not polled yet.
            p.Passp.State = 254;
        }
        state = p.Passp.State;
        // The same limit as in DiagramRepaint for operative diagrams: 0 to 9 is good, 10 and above
        // is an error. Change both together.
        if (state > 9) {
            setHint(getErrorText && p.PasspID ? getErrorText(p.PasspID) : QStringLiteral("Ошибка!"));
            broke = true;
            break;
        }
        lastTime = p.Passp.Time;
        setValue(static_cast<int>(i), p.Passp.Value.AsFloat);
    }
    if (!broke) {
        // The hint is the time of the last point (each good point's time replaces the one before).
        const TDateTime local = JVMOI::FileTimeToDateTime(platform::toFileTime(lastTime));
        const platform::format::FormatSettings fs = platform::format::formatSettings();
        setHint(QString::fromStdString(
            platform::format::formatDateTime(fs.shortDateFormat + " " + fs.longTimeFormat, local, fs)));
    }
    DiagramRepaint(state, false);
}

// ---------------------------------------------------------------------------------------------

void TDiagram::releaseWorker() {
    if (!worker_)
        return;
    // The event is set before Join so that a worker waiting on it can go on and end; in the other
    // order Join could block for good.
    readyEvent_.Set();
    worker_->Join();
    worker_.reset();
}

// Stops live work and shows the diagram for editing. The timers stop before the worker is
// released, since a later tick of startThreadTimer_ would create a new one.
void TDiagram::SetAdjustMode() {
    historyTimer_.stop();
    startThreadTimer_.stop();
    needUpdateTimer_.stop();
    releaseWorker();
    popupAttached_ = false;
    // Without points the chart would be blank, so four samples give the user something to see
    // while setting it up.
    if (Points.empty()) {
        chart::ChartSeries *s = Series();
        if (s) {
            s->clear();
            QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
            for (int i = 0; i < 4; ++i)
                s->add(random.bounded(200));
        }
    }
    // Forces DiagramRepaint into its restore branch. SetWorkMode can blank a diagram without
    // points and leave this flag off, and then the series, axes and title would stay hidden. Code
    // 0 is good for both diagram types.
    ShowingMessage = true;
    setHint(QString());
    DiagramRepaint(0, false);
}

void TDiagram::SetWorkMode() {
    // With points, "#" stands until the first result comes. Without points there is nothing to
    // wait for, so series, axes and title are hidden.
    if (!Points.empty()) {
        DiagramRepaint(0, true);
    } else {
        if (chart::ChartSeries *s = Series())
            s->setActive(false);
        ShowHideAxisWalls(false);
        chart_->title()->setVisible(false);
    }
    if (DiagramType == dtHistory) {
        popupAttached_ = true;
        // Asks for data right away; the timer alone would leave the diagram waiting for a whole
        // refresh period.
        HistoryTimerTick();
        historyTimer_.start();
    } else {
        popupAttached_ = false;
        historyTimer_.stop();
    }
}

bool TDiagram::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    const bool changed = LaunchOptions(this, adding, x, y);
    // A newly added diagram counts as changed even if the user altered nothing in the dialog.
    return changed || adding;
}

// ---------------------------------------------------------------------------------------------

void TDiagram::HistoryTimerTick() {
    if (!Points.empty())
        startThreadTimer_.start();
}

void TDiagram::StartThreadTimerTick() {
    // A previous query is still under way. The timer is left running, so the attempt repeats about
    // every 10 ms until the old worker is gone, and the two never overlap.
    if (worker_)
        return;
    startThreadTimer_.stop();
    worker_ = std::make_unique<TDiagramThread>(this);
    // The event is still set from the last release, and a worker waiting on it would not be held.
    // It and the ready flag are therefore cleared before Start, which comes last.
    readyEvent_.Reset();
    worker_->ClearDataReady();
    setHint(QStringLiteral("Данные запрашиваются..."));
    needUpdateTimer_.start();
    worker_->Start();
}

// Polls for the result from a timer, so that the chart is updated on the widget's own thread, as
// Qt requires.
void TDiagram::NeedUpdateTimerTick() {
    if (!worker_ || !worker_->DataReady())
        return;
    needUpdateTimer_.stop();
    // Reads the results out of worker_, so it must run before the worker is let go and destroyed
    // below.
    RefreshHDiagram();
    readyEvent_.Set();
    worker_->Join();
    worker_.reset();
}

void TDiagram::RefreshHDiagram() {
    // The lengths may differ, for instance if points were added or removed during the query; the
    // shorter one sets the limit.
    for (size_t i = 0; i < Points.size() && i < worker_->Values.size(); ++i)
        setValue(static_cast<int>(i), static_cast<double>(worker_->Values[i]));
    DiagramRepaint(worker_->ResultCode, false);
    const bool failed = worker_->ResultCode < 0;
    // DiagramRepaint returns early when an older error is on display, so the hint is set here in
    // either case and the tooltip carries the newest error text.
    setShowHint(failed);
    setHint(failed ? worker_->ResultText : QString());
}

// ---------------------------------------------------------------------------------------------
// ControlXML

void TDiagram::GetXMLControlData(pugi::xml_node node) {
    pugi::xml_node root = node.append_child("Diagram");
    pugi::xml_node general = root.append_child("General");
    WriteInt(general, "diagram_view", diagram_view);
    WriteBool(general, "isShowAxis", isShowAxis);
    WriteInt(general, "DiagramType", DiagramType);
    WriteInt(general, "HistDiagQueryType", HistDiagQueryType);
    WriteInt(general, "HistDiagQueryGapType", HistDiagQueryGapType);
    WriteReal(general, "HistGap", HistGap);
    WriteInt(general, "HistRefreshTime", HistRefreshTime);

    chart::ChartSeries *s = Series();
    pugi::xml_node options = general.append_child("Options");
    WriteBool(options, "MarksVisible", s && s->marksVisible());
    WriteInt(options, "MarksStyle", s ? static_cast<int>(s->marksStyle()) : 0);
    WriteFont(options, "Font", marksFont_);
    // Stored as the ordinal of the inner bevel, not as a flag; loading turns the border on for 1
    // only.
    WriteInt(options, "ShowBorder", static_cast<int>(chart_->bevelInner()));
    WriteColor(options, "BackColor", backColor_);

    chart::ChartLegend *lg = chart_->legend();
    pugi::xml_node legend = general.append_child("Legend");
    WriteBool(legend, "LegendVisible", lg->visible());
    WriteInt(legend, "LegendTextStyle", static_cast<int>(lg->pieTextStyle()));
    WriteInt(legend, "LegendAlignment", static_cast<int>(lg->alignment()));
    WriteColor(legend, "LegendColor", legendColor_);
    WriteColor(legend, "LegendFrameColor", legendFrameColor_);
    WriteColor(legend, "LegendShadowColor", legendShadowColor_);
    WriteFont(legend, "Font", legendFont_);

    pugi::xml_node title = general.append_child("Title");
    WriteBool(title, "isShownTitle", isShownTitle);
    WriteInt(title, "TitleAlignment", TitleAlignment);
    WriteColor(title, "TitleColor", TitleColor);
    WriteInt(title, "TitleBrushStyle", TitleBrushStyle);
    QString text;
    for (const QString &line : TitleStrings)
        text += line + QStringLiteral("\r\n");
    // Each line is closed by CR LF. An empty title is written as the word TDiagram and so comes
    // back as a title of that one line.
    WriteText(title, "TitleStrings", TitleStrings.isEmpty() ? QStringLiteral("TDiagram") : text);
    WriteFont(title, "Font", TitleFont);

    // Either Bar or Pie is written, never both. The loader chooses by diagram_view in the same
    // way, so the two tests must agree.
    if (diagram_view != dvPie) {
        pugi::xml_node bar = general.append_child("Bar");
        WriteInt(bar, "BarStyle", s ? static_cast<int>(s->barStyle()) : 0);
    } else {
        pugi::xml_node pie = general.append_child("Pie");
        WriteBool(pie, "Circled", s && s->circled());
    }

    const chart::Chart::View3D &v = chart_->view3D();
    pugi::xml_node v3 = general.append_child("View3D");
    WriteBool(v3, "View3D", v.view3D);
    WriteBool(v3, "Orthogonal", v.orthogonal);
    WriteBool(v3, "ZoomText", v.zoomText != 0);
    WriteInt(v3, "Chart3dPercent", v.chart3dPercent);
    WriteInt(v3, "Zoom", v.zoom);
    WriteInt(v3, "Rotation", v.rotation);
    WriteInt(v3, "Elevation", v.elevation);
    WriteInt(v3, "Perspective", v.perspective);

    pugi::xml_node points = root.append_child("Points");
    for (const TParDiagramOptions &p : Points) {
        pugi::xml_node pt = points.append_child("Point");
        pt.append_attribute("Name") = p.SeriesName.toUtf8().constData();
        pugi::xml_node passport = pt.append_child("Passport");
        WriteInt(passport, "StationID", p.Passp.Head.StationID);
        WriteInt(passport, "PassportType", p.Passp.Head.PasspType);
        WriteInt(passport, "ValueType", p.Passp.ValueType);
        WriteInt(passport, "PassportID", p.Passp.Head.PasspID);
        WriteInt(passport, "GroupID", p.Passp.Head.GroupID);
        WriteText(pt, "MeasureUnits", p.MeasureUnits);
        WriteBool(pt, "UseParameterIDAsSeriesName", p.UseParameterIDAsSeriesName);
        WriteColor(pt, "SeriesColor", p.SeriesColor);
        WriteText(pt, "DBAlias", p.DBAlias);
        WriteInt(pt, "DBParamID", p.DBParamID);
    }
}

// Applies the settings in file order as they are read. Without a Diagram element nothing is
// touched, not even the sample values.
void TDiagram::SetXMLControlData(pugi::xml_node node) {
    pugi::xml_node root = node.child("Diagram");
    if (!root)
        return;
    try {
        pugi::xml_node general = Child(root, "General");
        // Held in a local until the other general values are read: if one of them throws,
        // diagram_view still matches the kind of the existing series.
        const auto view = static_cast<TDiagView>(ReadInt(general, "diagram_view", 0, 2));
        isShowAxis = ReadBool(general, "isShowAxis");
        DiagramType = static_cast<TDiagType>(ReadInt(general, "DiagramType", 0, 1));
        HistDiagQueryType = static_cast<THistDiagQueryType>(ReadInt(general, "HistDiagQueryType", 0, 5));
        HistDiagQueryGapType = static_cast<THistDiagQueryGapType>(ReadInt(general, "HistDiagQueryGapType", 0, 1));
        HistGap = ReadReal(general, "HistGap");
        // Goes through the setter so that the timer's interval follows the field.
        SetHistRefreshTime(static_cast<uint16_t>(ReadInt(general, "HistRefreshTime", 0, 65535)));
        // ShowHideAxisWalls tests diagram_view, so it is set here ahead of ChangeDiagramType,
        // which sets it only at its end.
        diagram_view = view;
        ShowHideAxisWalls(true);
        ChangeDiagramType(view);

        pugi::xml_node options = Child(general, "Options");
        // Fetched after ChangeDiagramType, which may have deleted the former series; a pointer
        // taken earlier could dangle.
        chart::ChartSeries *s = Series();
        const bool marksVisible = ReadBool(options, "MarksVisible");
        const int marksStyle = static_cast<int>(ReadInt(options, "MarksStyle", INT32_MIN, INT32_MAX));
        if (s) {
            s->setMarksVisible(marksVisible);
            s->setMarksStyle(chart::marksStyleFromOrdinal(marksStyle));
        }
        ReadFont(options, "Font", marksFont_);
        applyFonts();
        SetShowBorder(ReadInt(options, "ShowBorder", INT32_MIN, INT32_MAX) == 1);
        SetBackColor(ReadColor(options, "BackColor"));

        pugi::xml_node legend = Child(general, "Legend");
        chart::ChartLegend *lg = chart_->legend();
        lg->setVisible(ReadBool(legend, "LegendVisible"));
        lg->setPieTextStyle(chart::pieLegendStyleFromOrdinal(
            static_cast<int>(ReadInt(legend, "LegendTextStyle", INT32_MIN, INT32_MAX))));
        lg->setAlignment(chart::legendAlignmentFromOrdinal(
            static_cast<int>(ReadInt(legend, "LegendAlignment", INT32_MIN, INT32_MAX))));
        SetLegendColor(ReadColor(legend, "LegendColor"));
        SetLegendFrameColor(ReadColor(legend, "LegendFrameColor"));
        SetLegendShadowColor(ReadColor(legend, "LegendShadowColor"));
        ReadFont(legend, "Font", legendFont_);
        applyFonts();

        pugi::xml_node title = Child(general, "Title");
        isShownTitle = ReadBool(title, "isShownTitle");
        TitleAlignment = static_cast<int>(ReadInt(title, "TitleAlignment", INT32_MIN, INT32_MAX));
        // An unknown ordinal becomes 2, centred, instead of stopping the load.
        if (TitleAlignment < 0 || TitleAlignment > 2)
            TitleAlignment = 2;
        TitleColor = ReadColor(title, "TitleColor");
        TitleBrushStyle = static_cast<int>(ReadInt(title, "TitleBrushStyle", INT32_MIN, INT32_MAX));
        QString text = ReadText(title, "TitleStrings");
        // All line ends become a plain LF before the split. "A\r\nB\r\n" turns into "A\nB\n",
        // splits into "A", "B" and an empty piece, and removeLast drops that piece, giving two
        // lines.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QStringList lines = text.split(QLatin1Char('\n'));
        if (text.endsWith(QLatin1Char('\n')))
            lines.removeLast();
        // Splitting an empty string gives one empty line, so the empty title is handled apart.
        TitleStrings = text.isEmpty() ? QStringList() : lines;
        ReadFont(title, "Font", TitleFont);
        ApplyTitle();

        if (diagram_view != dvPie) {
            pugi::xml_node bar = Child(general, "Bar");
            const int style = static_cast<int>(ReadInt(bar, "BarStyle", INT32_MIN, INT32_MAX));
            if (s)
                s->setBarStyle(chart::barStyleFromOrdinal(style));
        } else {
            pugi::xml_node pie = Child(general, "Pie");
            const bool circled = ReadBool(pie, "Circled");
            if (s)
                s->setCircled(circled);
        }

        pugi::xml_node v3 = Child(general, "View3D");
        // Works on a copy that is handed over in one piece: a read error halfway leaves the
        // chart's 3-D view as it was.
        chart::Chart::View3D v = chart_->view3D();
        v.view3D = ReadBool(v3, "View3D");
        v.orthogonal = ReadBool(v3, "Orthogonal");
        // The file holds just on or off, while the chart holds a number. A value of 50 is saved as
        // on and comes back as 100.
        v.zoomText = ReadBool(v3, "ZoomText") ? 100 : 0;
        v.chart3dPercent = static_cast<int>(ReadInt(v3, "Chart3dPercent", INT32_MIN, INT32_MAX));
        v.zoom = static_cast<int>(ReadInt(v3, "Zoom", INT32_MIN, INT32_MAX));
        v.rotation = static_cast<int>(ReadInt(v3, "Rotation", INT32_MIN, INT32_MAX));
        v.elevation = static_cast<int>(ReadInt(v3, "Elevation", INT32_MIN, INT32_MAX));
        v.perspective = static_cast<int>(ReadInt(v3, "Perspective", INT32_MIN, INT32_MAX));
        chart_->setView3D(v);

        pugi::xml_node points = Child(root, "Points");
        std::vector<pugi::xml_node> children;
        // Takes element nodes of whatever name and skips comments and text, so the count equals
        // the number of points.
        for (pugi::xml_node c = points.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                children.push_back(c);
        // A file without points leaves the present list as it is.
        if (!children.empty()) {
            // A point never read from the file keeps its defaults.
            Points.assign(children.size(), TParDiagramOptions{});
            // The list already has its full length here. If reading fails in the third of five
            // points, the first two are complete, the third is partly filled, and the last two
            // have defaults.
            for (size_t i = 0; i < children.size(); ++i) {
                pugi::xml_node c = children[i];
                TParDiagramOptions &p = Points[i];
                p.SeriesName = QString::fromUtf8(c.attribute("Name").value());
                pugi::xml_node passport = Child(c, "Passport");
                // The bounds given to ReadInt match the width of the target field, so the casts
                // lose nothing.
                p.Passp.Head.StationID = static_cast<uint8_t>(ReadInt(passport, "StationID", 0, 255));
                p.Passp.Head.PasspType = static_cast<uint8_t>(ReadInt(passport, "PassportType", 0, 255));
                p.Passp.ValueType = static_cast<uint8_t>(ReadInt(passport, "ValueType", 0, 255));
                p.Passp.Head.PasspID = static_cast<uint16_t>(ReadInt(passport, "PassportID", 0, 65535));
                p.Passp.Head.GroupID = static_cast<uint8_t>(ReadInt(passport, "GroupID", 0, 255));
                p.UseParameterIDAsSeriesName = ReadBool(c, "UseParameterIDAsSeriesName");
                p.SeriesColor = ReadColor(c, "SeriesColor");
                // The database fields belong to history diagrams. For an operative one they are
                // reset without being read, so those elements may be absent.
                if (DiagramType == dtHistory) {
                    p.DBAlias = ReadText(c, "DBAlias");
                    p.DBParamID = static_cast<int32_t>(ReadInt(c, "DBParamID", INT32_MIN, INT32_MAX));
                } else {
                    p.DBAlias.clear();
                    p.DBParamID = 0;
                }
            }
        }
    } catch (const TReadError &) {
        // What was read stays; the look follows it below.
    }
    // Runs after a failed read too. ChangeDiagramType filled the series before the new points were
    // known, so it is rebuilt here to give each point its value, name and colour.
    BFillSampleValues();
}
