/*
 * Shows one archive figure, such as an average, an integral or a maximum, for a parameter over a
 * calendar interval, and refreshes it by polling. In work mode the polling timer arms a short
 * ticker that fills FValue, FBegin and FEnd when the worker is ready and sets FGoEvent. The worker
 * queries the archive and sets FDoneEvent, and a second ticker then writes caption and hint on the
 * widget's own thread. FValue has no lock of its own: the events pass it between the two threads,
 * so their order matters. Outside work mode there is no worker and the label shows a sample value.
 * The settings travel through XML and AssignSettings.
 */
#include "HistoryLabel.h"

#include "Histlabelprop.h"
#include "Platform/Color.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "TrendTypes.h"

#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

using namespace trendxml;
namespace fmt = platform::format;

// ---------------------------------------------------------------------------------------------
// Events and the worker thread.

void TManualEvent::Set() {
    {
        std::lock_guard<std::mutex> g(m_);
        set_ = true;
    }
    // Notifying after the lock is released spares the woken thread from blocking on the mutex at
    // once. No wake-up is lost, because the flag was already changed under the lock.
    cv_.notify_all();
}
void TManualEvent::Reset() {
    std::lock_guard<std::mutex> g(m_);
    set_ = false;
}
bool TManualEvent::IsSet() const {
    std::lock_guard<std::mutex> g(m_);
    return set_;
}
// Waiting does not clear the flag: the event stays set until someone calls Reset, so a Set that
// comes before the Wait still counts. The predicate also filters out spurious wake-ups.
void TManualEvent::Wait() {
    std::unique_lock<std::mutex> g(m_);
    cv_.wait(g, [this] { return set_; });
}

// Ready is set before the thread starts, so that the first NeedUpdateTick finds an idle worker.
// The thread is started in the body, when the events it uses have been constructed.
TLabelThread::TLabelThread() {
    FReadyEvent.Set();
    thread_ = std::thread([this] { Execute(); });
}

TLabelThread::~TLabelThread() {
    // The flag goes up before the event, so a worker woken by this Set sees it and leaves the loop
    // instead of querying. The join waits for an archive call still in progress, and the calling
    // thread waits with it.
    terminated_ = true;
    FGoEvent.Set();
    if (thread_.joinable())
        thread_.join();
}

void TLabelThread::Execute() {
    for (;;) {
        FGoEvent.Wait();
        if (terminated_)
            return;
        FDoneEvent.Reset();
        // The event resets only by hand; left set, it would send the loop round again for the same
        // request.
        FGoEvent.Reset();
        // The worker takes Ready down but never raises it again: RequestCompletedTick does so
        // after reading the result, which keeps a finished FValue from being overwritten by the
        // next request.
        FReadyEvent.Reset();
        FBusyEvent.Set();
        // A failure code is in place before anything can fail. ShowLabelError drops the sign, so
        // the user sees "Ош.12345".
        FValue.ResultCode = -12345;
        try {
            IJVTPR_access4 *a = HistoryHost().JVTPR_access;
            // The throw ends in the handler below, so a missing interface is logged and reported
            // like a failed query.
            if (!a)
                throw std::runtime_error("no archive interface");
            // The borders are worked out in local time, because days and months are local calendar
            // units, and turned into UTC only here for the query.
            const TDateTime b = a->LocalTimeToUTC(FBegin);
            const TDateTime e = a->LocalTimeToUTC(FEnd);
            const int32_t id = FValue.ParamID;
            const int32_t r =
                a->GetDBParamsIntegralUTC(FValue.DBAlias, 1, &id, b, e, CB_GetDBParamsIntegralGlobal,
                                          reinterpret_cast<intptr_t>(&self_));
            // Written after the call, so it replaces any code CB_GetDBParamsIntegral stored
            // meanwhile; TakeResult judges by this one.
            FValue.ResultCode = r;
        } catch (const std::exception &ex) {
            FValue.ResultCode = -12345;
            platform::log::warning(std::string("HistoryLabel: ") + ex.what());
        } catch (...) {
            FValue.ResultCode = -12345;
        }
        // Done comes after the last write to FValue, because the widget's thread may read the
        // record as soon as it sees this event.
        FDoneEvent.Set();
        FBusyEvent.Reset();
    }
}

// Takes from the archive's record the one figure that CalcType asks for, together with the number
// of samples. A null record is refused with false and leaves FValue as it was.
bool TLabelThread::CB_GetDBParamsIntegral(const TIntegralRecord *r) {
    if (!r)
        return false;
    switch (FValue.CalcType) {
    case 0: FValue.Value = r->Average.toDouble(); break;
    case 1: FValue.Value = r->AverageChasm.toDouble(); break;
    case 2: FValue.Value = r->AverageExtra.toDouble(); break;
    case 3: FValue.Value = r->Integral.toDouble(); break;
    case 4: FValue.Value = r->IntegralChasm.toDouble(); break;
    case 5: FValue.Value = r->IntegralExtra.toDouble(); break;
    case 6: FValue.Value = r->Min.Value.AsFloat; break;
    case 7: FValue.Value = r->Max.Value.AsFloat; break;
    case 8: FValue.Value = r->Sum.toDouble(); break;
    default: FValue.Value = 0; break;
    }
    FValue.SamplesCount = r->Quantity;
    FValue.ResultCode = r->ResultCode;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The label.

std::function<TDateTime()> THistoryLabel::NowProvider;

namespace {
// NowProvider, when set, replaces the system clock both for the request borders and for
// LabelTimeText, which makes the results repeatable.
TDateTime nowLocal() {
    if (THistoryLabel::NowProvider)
        return THistoryLabel::NowProvider();
    return platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
}

constexpr int32_t kMaxPollingMs = 2147483 * 1000; // the longest period the ms field holds
} // namespace

// Zero stands for the current moment, not for the zero date.
QString LabelTimeText(TDateTime t) {
    if (t == 0)
        t = nowLocal();
    return QString::fromStdString(fmt::formatDateTime("dd-mm-yy hh:nn:ss (ddd)", t));
}

THistoryLabel::THistoryLabel(QWidget *owner) : TControl(owner) {
    FText = new QLabel(this);
    // Units come from the archive or XML, so plain text keeps characters such as "<" from being
    // taken for markup.
    FText->setTextFormat(Qt::PlainText);
    // Clicks on the text must pass through to this control, or mouseReleaseEvent would not see the
    // right button.
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    FBaseFontSize = FFont.Size;
    for (QTimer *t : {&tNeedUpdateTimer, &tRequestCompletedTimer})
        t->setInterval(100);
    tPollingTimer.setInterval(FLabelPollingPeriod);
    connect(&tNeedUpdateTimer, &QTimer::timeout, this, [this] { NeedUpdateTick(); });
    connect(&tRequestCompletedTimer, &QTimer::timeout, this, [this] { RequestCompletedTick(); });
    // A polling tick sends no request itself, it only arms the 100 ms ticker, which waits until
    // the worker is ready. Periods that run out during a long query therefore merge into one
    // request instead of queueing up.
    connect(&tPollingTimer, &QTimer::timeout, this, [this] {
        // Enabling a running timer must not restart it.
        if (FWorkMode && !tNeedUpdateTimer.isActive())
            tNeedUpdateTimer.start();
    });
    JVMOI::SetControlCursor(this, JVMOI::crAn);
    ApplyLook();
    SetCaption(QStringLiteral("----"));
}

THistoryLabel::~THistoryLabel() {
    // EndThread leaves the polling timer running, so it is stopped here first.
    tPollingTimer.stop();
    EndThread();
}

QString THistoryLabel::Caption() const { return FText->text(); }

// The control takes the size of its text, and resizeEvent then stretches the inner label over it.
// A size set from outside lasts only until the next caption.
void THistoryLabel::SetCaption(const QString &text) {
    FText->setText(text);
    FText->adjustSize();
    resize(FText->size());
}

void THistoryLabel::resizeEvent(QResizeEvent *e) {
    TControl::resizeEvent(e);
    FText->setGeometry(rect());
}

void THistoryLabel::ApplyLook() {
    FText->setAutoFillBackground(!FTransparentBackGround);
    QPalette pal = FText->palette();
    if (!FTransparentBackGround)
        pal.setColor(QPalette::Window, platform::color::toQColor(FBackGroundColor, pal));
    // A colour that gives no valid QColor leaves the palette's own text colour in place.
    const QColor fc = platform::color::toQColor(FFont.Color, pal);
    if (fc.isValid())
        pal.setColor(QPalette::WindowText, fc);
    FText->setPalette(pal);
    QFont f = FFont.toQFont();
    TFont scaled = FFont;
    // Scaling starts from the unscaled base size and goes into a copy, so repeated calls do not
    // add up: base 10 at scale 1.25 gives 12.5, rounded to 13, and returning to scale 1 gives 10
    // again.
    scaled.Size = static_cast<int>(std::lround(FBaseFontSize * FScale));
    f = scaled.toQFont();
    FText->setFont(f);
    // The two codes are ordered differently: horizontally 0 is left, 1 right and 2 centre, while
    // vertically 0 is top, 1 centre and 2 bottom.
    Qt::Alignment a = FHorisontalAlignment == 1 ? Qt::AlignRight : FHorisontalAlignment == 2 ? Qt::AlignHCenter
                                                                                             : Qt::AlignLeft;
    a |= FVerticalAlignment == 0 ? Qt::AlignTop : FVerticalAlignment == 2 ? Qt::AlignBottom : Qt::AlignVCenter;
    FText->setAlignment(a);
    // Setting the same text again measures it in the new font and resizes the control.
    SetCaption(FText->text());
}

void THistoryLabel::SetBackGroundColor(TColor c) {
    FBackGroundColor = c;
    ApplyLook();
}
void THistoryLabel::SetTransparentBackGround(bool v) {
    FTransparentBackGround = v;
    ApplyLook();
}
void THistoryLabel::SetHorisontalAlignment(uint8_t v) {
    FHorisontalAlignment = std::min<uint8_t>(v, 2);
    ApplyLook();
}
void THistoryLabel::SetVerticalAlignment(uint8_t v) {
    FVerticalAlignment = std::min<uint8_t>(v, 2);
    ApplyLook();
}

void THistoryLabel::SetLabelPollingPeriod(int32_t ms) {
    // Zero and negative periods are ignored and the former period stays.
    if (ms <= 0)
        return;
    // 2147483647 becomes 2147483000, the same whole number of seconds as the form's
    // kMaxLabelPollingSeconds.
    FLabelPollingPeriod = std::min(ms, kMaxPollingMs);
    tPollingTimer.setInterval(FLabelPollingPeriod);
}

void THistoryLabel::SetLabelFont(const TFont &font) {
    FFont = font;
    FBaseFontSize = font.Size;
    ApplyLook();
}

void THistoryLabel::SetLabelScale(double scale) {
    FScale = scale;
    ApplyLook();
}

QString THistoryLabel::FormatToStr(double v) const {
    const std::string fixed = "0." + std::string(FDidgitsAfterPoint, '0');
    std::string s = fmt::formatFloat(fixed, v);
    // The limit counts every character, sign and separator included. With two decimals and a limit
    // of 6, 12345.678 takes 8 characters and changes to exponent form, whose own length is not
    // checked again.
    if (QString::fromStdString(s).size() > FTotalDidgits)
        s = fmt::formatFloat(fixed + "e+0", v);
    return QString::fromStdString(s);
}

QString THistoryLabel::NamesText() const {
    const QStringList &calc = CalcValueNames();
    const QStringList &ranges = IntervalTypeNames();
    // Day (3) with type 1 gives text 10. An index outside either list yields an empty part instead
    // of a read past the end.
    const int ri = 3 * FIntervalValue + FIntervalType;
    return (FCalcValueType < calc.size() ? calc[FCalcValueType] : QString()) + QLatin1Char(' ') +
           (ri >= 0 && ri < ranges.size() ? ranges[ri] : QString());
}

// FLabelStyle is a bit mask: 1 adds the names, 2 the value and 4 the units, so 6 shows value and
// units. ResetCaption must keep the same bits and order.
void THistoryLabel::SetLabelValue(double v) {
    FLabelValue = v;
    QStringList parts;
    if (FLabelStyle & 1)
        parts << NamesText();
    if (FLabelStyle & 2)
        parts << FormatToStr(v);
    if (FLabelStyle & 4)
        parts << FMeasureUnits;
    SetCaption(parts.join(QLatin1Char(' ')));
}

void THistoryLabel::ResetCaption() {
    QStringList parts;
    if (FLabelStyle & 1)
        parts << NamesText();
    // The placeholder has one "#" for each decimal, so two decimals give "#.##" until the first
    // result arrives.
    if (FLabelStyle & 2)
        parts << QStringLiteral("#.") + QString(FDidgitsAfterPoint, QLatin1Char('#'));
    if (FLabelStyle & 4)
        parts << FMeasureUnits;
    SetCaption(parts.join(QLatin1Char(' ')));
}

void THistoryLabel::ShowLabelError(int32_t code) {
    // Widened before the sign is dropped, because the smallest 32-bit value has no positive
    // counterpart in 32 bits.
    SetCaption(QStringLiteral("Ош.") + QString::number(std::llabs(static_cast<long long>(code))));
}

namespace {
// Calendar months back from a date, the day clamped to the month's length.
void monthsBack(fmt::DateTimeParts &p, int months) {
    // Counting months from year zero makes the borrow across years plain division. One month back
    // from 31 March 2024 is 24290 - 1 = 24289, hence year 2024, month 2, and the day is cut from
    // 31 to 29.
    int m = p.year * 12 + (p.month - 1) - months;
    p.year = m / 12;
    p.month = m % 12 + 1;
    static const int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = len[p.month - 1];
    if (p.month == 2 && ((p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0))
        days = 29;
    p.day = std::min(p.day, days);
}
TDateTime encode(const fmt::DateTimeParts &p) {
    return fmt::encodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
}
// Whole milliseconds, so that steps of minutes and hours come out exact.
TDateTime minusMs(TDateTime t, long long ms) {
    // Most times of day have no exact binary fraction, so the subtraction is done on integers;
    // half an hour is 1800000.
    const long long v = std::llround(t * 86400000.0) - ms;
    return static_cast<double>(v) / 86400000.0;
}
} // namespace

// Cuts the current time down to the start of its interval, then picks the borders by type. It
// returns false, with begin and end untouched, for an unknown interval or type or a time that
// cannot be decoded.
bool THistoryLabel::CalcRequestBorders(TDateTime now, TDateTime &begin, TDateTime &end) const {
    if (FIntervalValue > 7 || FIntervalType > 2)
        return false;
    fmt::DateTimeParts p;
    if (!fmt::decodeDateTime(now, p))
        return false;
    fmt::DateTimeParts s = p;
    s.second = s.millisecond = 0;
    long long stepMs = 0; // fixed steps; 0 for calendar months
    int stepMonths = 0;
    switch (FIntervalValue) {
    case 0: stepMs = 60000; break;
    // 10:47 goes back to 10:30, and 10:12 to 10:00.
    case 1: s.minute = s.minute < 30 ? 0 : 30; stepMs = 1800000; break;
    case 2: s.minute = 0; stepMs = 3600000; break;
    case 3: s.minute = s.hour = 0; stepMs = 86400000; break;
    case 4: s.minute = s.hour = 0; stepMs = 7 * 86400000LL; break;
    case 5: s.minute = s.hour = 0; s.day = 1; stepMonths = 1; break;
    // Integer division finds the quarter's first month: for August, (8 - 1) / 3 * 3 + 1 = 7, so
    // July.
    case 6: s.minute = s.hour = 0; s.day = 1; s.month = (s.month - 1) / 3 * 3 + 1; stepMonths = 3; break;
    case 7: s.minute = s.hour = 0; s.day = 1; s.month = 1; stepMonths = 12; break;
    }
    TDateTime start = encode(s);
    // The week starts on the day numbered 1: a dayOfWeek of 4 takes three days off today's
    // midnight.
    if (FIntervalValue == 4)
        start = minusMs(start, (p.dayOfWeek - 1) * 86400000LL);
    auto back = [&](TDateTime t) {
        if (stepMs)
            return minusMs(t, stepMs);
        // Months differ in length, so the step is made on the calendar fields, and the time of day
        // is kept.
        fmt::DateTimeParts q;
        fmt::decodeDateTime(t, q);
        monthsBack(q, stepMonths);
        return encode(q);
    };
    // For the hour interval at 14:20, type 0 gives 14:00 to 14:20 (the current hour so far), type
    // 1 gives 13:00 to 14:00 (the last full hour), and type 2 gives 13:20 to 14:20 (a sliding
    // hour).
    switch (FIntervalType) {
    case 0: begin = start; end = now; break;
    case 1: end = start; begin = back(start); break;
    default: end = now; begin = back(now); break;
    }
    return true;
}

void THistoryLabel::SwitchWorkMode(bool work) {
    FWorkMode = work;
    if (work) {
        ResetCaption();
        setToolTip(NamesText() + QLatin1Char('|'));
        JVMOI::SetControlCursor(this, FPassport.ValueType == vtDiscrete ? JVMOI::crDis : JVMOI::crAn);
        // Switching on twice in a row is allowed: the old worker is joined before a new one
        // replaces it.
        EndThread();
        FThread = std::make_unique<TLabelThread>();
        tPollingTimer.setInterval(FLabelPollingPeriod);
        tPollingTimer.start();
        // Starting the ticker as well sends the first request in about 100 ms rather than after a
        // whole polling period.
        tNeedUpdateTimer.start();
    } else {
        setToolTip(QString());
        tPollingTimer.stop();
        EndThread();
        // A sample figure that lets the layout be seen without a query.
        SetLabelValue(100.0);
    }
}

// Stops both tickers and joins the worker, so it can block while a query runs. The polling timer
// is left to the callers.
void THistoryLabel::EndThread() {
    tNeedUpdateTimer.stop();
    tRequestCompletedTimer.stop();
    FThread.reset();
}

void THistoryLabel::NeedUpdateTick() {
    // The ticker keeps running while the worker is busy and tries again at the next tick.
    if (!FThread || !FThread->FReadyEvent.IsSet())
        return;
    tNeedUpdateTimer.stop();
    TLabelValue &v = FThread->FValue;
    v.DBAlias = FDBAlias;
    v.ParamID = FDBParamID;
    v.CalcType = FCalcValueType;
    v.ResultCode = 0;
    v.SamplesCount = 0;
    TDateTime b = 0, e = 0;
    if (CalcRequestBorders(nowLocal(), b, e)) {
        FThread->FBegin = b;
        FThread->FEnd = e;
        // Done may still be set from the previous query. Unless it is cleared before Go, the
        // completion ticker could take the old state for the new answer.
        FThread->FDoneEvent.Reset();
        FThread->FGoEvent.Set();
        tRequestCompletedTimer.start();
    } else {
        // No request was sent, so the worker stays ready and the next polling tick tries again.
        v.ResultCode = 123;
        ShowLabelError(123);
    }
}

void THistoryLabel::RequestCompletedTick() {
    if (!FThread || !FThread->FDoneEvent.IsSet())
        return;
    tRequestCompletedTimer.stop();
    FThread->FReadyEvent.Reset();
    try {
        TakeResult();
    } catch (...) {
    }
    // Reached even when TakeResult throws; without it Ready would stay down and no further request
    // would go out.
    FThread->FReadyEvent.Set();
}

void THistoryLabel::TakeResult() {
    const TLabelValue &v = FThread->FValue;
    const QString crlf = QStringLiteral("\r\n");
    QString hint;
    // Here 1 means success, whereas GetDBParamInfo reports success with 0.
    if (v.ResultCode == 1) {
        SetLabelValue(v.Value);
        if (FShowDetailedHint)
            hint = PassportInfoToStr() + NamesText() + QStringLiteral(": ") + FormatToStr(v.Value) + QLatin1Char(' ') +
                   FMeasureUnits + crlf + QStringLiteral("начало запроса: ") + LabelTimeText(FThread->FBegin) + crlf +
                   QStringLiteral("конец  запроса: ") + LabelTimeText(FThread->FEnd) + crlf +
                   QStringLiteral("количество точек: ") + QString::number(v.SamplesCount);
    } else {
        ShowLabelError(v.ResultCode);
        if (FShowDetailedHint) {
            QString err;
            if (IJVPasspErrors *pe = HistoryHost().JVPasspErrors)
                pe->GetPasspErrorString(&FPassport, err);
            hint = PassportInfoToStr() + err;
        }
    }
    if (!FShowDetailedHint)
        hint = QStringLiteral("Историческое значение");
    setToolTip(hint + QLatin1Char('|'));
}

bool THistoryLabel::GetDBParamSettings() {
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    if (!a)
        return false;
    TDBParamInfoRec info{};
    // On failure the passport and units stay untouched, which lets readSettings fall back to the
    // copy in the XML.
    if (a->GetDBParamInfo(FDBAlias, FDBParamID, info) != 0)
        return false;
    FPassport.Head.StationID = info.StationID;
    FPassport.Head.PasspType = info.PasspType;
    FPassport.Head.GroupID = info.GroupID;
    FPassport.Head.PasspID = info.PasspID;
    FPassport.ValueType = info.ValueType;
    FMeasureUnits = ArchiveText(info.Unit);
    return true;
}

// Asks the archive afresh each time and gives an empty string on failure. The text ends with a
// line break, so callers append straight to it.
QString THistoryLabel::PassportInfoToStr() const {
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    TDBParamInfoRec info{};
    if (!a || a->GetDBParamInfo(FDBAlias, FDBParamID, info) != 0)
        return QString();
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Тип: ") + ArchiveText(info.PasspTypeName) + crlf + QStringLiteral("Идентификатор: ") +
           QString::number(info.PasspID) + crlf + QStringLiteral("Шифр: ") + ArchiveText(info.Cipher) + crlf +
           QStringLiteral("Группа: ") + ArchiveText(info.GroupName) + crlf + QStringLiteral("Наименование: ") +
           ArchiveText(info.FullName) + crlf;
}

// Copies settings only: the work mode, worker, scale and last value remain this label's own. In
// work mode the caption is not rebuilt with a value here but waits for the next result.
void THistoryLabel::AssignSettings(const THistoryLabel &src) {
    FCalcValueType = src.FCalcValueType;
    FIntervalType = src.FIntervalType;
    FIntervalValue = src.FIntervalValue;
    FTotalDidgits = src.FTotalDidgits;
    FDidgitsAfterPoint = src.FDidgitsAfterPoint;
    FBackGroundColor = src.FBackGroundColor;
    FTransparentBackGround = src.FTransparentBackGround;
    FHorisontalAlignment = src.FHorisontalAlignment;
    FVerticalAlignment = src.FVerticalAlignment;
    FMeasureUnits = src.FMeasureUnits;
    FDBAlias = src.FDBAlias;
    FDBParamID = src.FDBParamID;
    FPassport = src.FPassport;
    SetLabelPollingPeriod(src.FLabelPollingPeriod);
    FLabelStyle = src.FLabelStyle;
    FShowDetailedHint = src.FShowDetailedHint;
    FFont = src.FFont;
    FBaseFontSize = src.FBaseFontSize;
    SettingsChanged();
    ApplyLook();
    if (!FWorkMode)
        SetLabelValue(FLabelValue);
}

bool THistoryLabel::ShowEditWindow(bool creating, int32_t x, int32_t y) {
    return HistLabelOptions(this, creating, x, y);
}

void THistoryLabel::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::RightButton) {
        if (IJVParamPicker *p = HistoryHost().JVParamPicker) {
            const QPoint g = e->globalPosition().toPoint();
            p->ShowPasspInfo(&FPassport.Head, g.x(), g.y());
        }
        // The right button is consumed even when there is no picker to show the passport.
        return;
    }
    TControl::mouseReleaseEvent(e);
}

// ---------------------------------------------------------------------------------------------
// ControlXML.

void THistoryLabel::GetXMLControlData(pugi::xml_node node) {
    // After a load that broke off, the original element is written back whole, so saving does not
    // replace it with half-read settings.
    if (FKeptXML) {
        node.append_copy(FKeptXML->first_child());
        return;
    }
    pugi::xml_node g = node.append_child("HistoryLabel").append_child("General");
    add(g, "DBAlias", FDBAlias);
    addInt(g, "DBParamID", FDBParamID);
    addInt(g, "LabelPollingPeriod", FLabelPollingPeriod);
    pugi::xml_node p = g.append_child("Passport");
    addInt(p, "StationID", FPassport.Head.StationID);
    addInt(p, "PassportType", FPassport.Head.PasspType);
    addInt(p, "ValueType", FPassport.ValueType);
    addInt(p, "PassportID", FPassport.Head.PasspID);
    addInt(p, "GroupID", FPassport.Head.GroupID);
    add(p, "MeasureUnits", FMeasureUnits);
    addInt(g, "LabelStyle", FLabelStyle);
    addInt(g, "CalcValueType", FCalcValueType);
    addInt(g, "IntervalType", FIntervalType);
    addInt(g, "IntervalValue", FIntervalValue);
    addInt(g, "TotalDidgits", FTotalDidgits);
    addInt(g, "DidgitsAfterPoint", FDidgitsAfterPoint);
    addInt(g, "BackGroundColor", static_cast<int32_t>(FBackGroundColor));
    addBool(g, "TransparentBackGround", FTransparentBackGround);
    addInt(g, "HorisontalAlignment", FHorisontalAlignment);
    addInt(g, "VerticalAlignment", FVerticalAlignment);
    addBool(g, "ShowDetailedHint", FShowDetailedHint);
    TFont f = FFont;
    // The unscaled size is stored, so the zoom in force while saving does not get into the file.
    f.Size = FBaseFontSize;
    writeFont(g, f);
}

namespace {
uint8_t byteOf(pugi::xml_node n, const char *name, int max = 255) {
    // Clamping comes before narrowing: 300 becomes 255, where a bare cast would give 44.
    return static_cast<uint8_t>(std::clamp<long long>(readInt(n, name), 0, max));
}
} // namespace

void THistoryLabel::readSettings(pugi::xml_node root) {
    pugi::xml_node g = child(child(root, "HistoryLabel"), "General");
    FDBAlias = text(g, "DBAlias");
    FDBParamID = static_cast<int32_t>(std::clamp<long long>(readInt(g, "DBParamID"), INT32_MIN, INT32_MAX));
    SetLabelPollingPeriod(
        static_cast<int32_t>(std::clamp<long long>(readInt(g, "LabelPollingPeriod"), INT32_MIN, INT32_MAX)));
    pugi::xml_node p = child(g, "Passport");
    // Alias and parameter number must be read by now, since the archive is asked with them. Its
    // answer takes precedence, and the passport saved in the XML serves only when the archive
    // gives none.
    if (!GetDBParamSettings()) {
        // Filled as a copy and assigned at the end, so an exception halfway does not leave a mixed
        // passport.
        TPassp q = FPassport;
        q.Head.StationID = byteOf(p, "StationID");
        q.Head.PasspType = byteOf(p, "PassportType");
        q.ValueType = byteOf(p, "ValueType");
        q.Head.PasspID = static_cast<uint16_t>(std::clamp<long long>(readInt(p, "PassportID"), 0, 65535));
        q.Head.GroupID = byteOf(p, "GroupID");
        FPassport = q;
        FMeasureUnits = text(p, "MeasureUnits");
    }
    // Without this element the current style stays, rather than turning into 0, which would show
    // an empty caption.
    if (g.child("LabelStyle"))
        SetLabelStyle(byteOf(g, "LabelStyle", 7));
    FCalcValueType = byteOf(g, "CalcValueType", 8);
    FIntervalType = byteOf(g, "IntervalType", 2);
    FIntervalValue = byteOf(g, "IntervalValue", 7);
    FTotalDidgits = byteOf(g, "TotalDidgits");
    FDidgitsAfterPoint = byteOf(g, "DidgitsAfterPoint", 15);
    FBackGroundColor = static_cast<int32_t>(readInt(g, "BackGroundColor"));
    FTransparentBackGround = readBool(g, "TransparentBackGround");
    FHorisontalAlignment = byteOf(g, "HorisontalAlignment", 2);
    FVerticalAlignment = byteOf(g, "VerticalAlignment", 2);
    FShowDetailedHint = g.child("ShowDetailedHint") ? readBool(g, "ShowDetailedHint") : true;
    TFont scratch, f;
    readFont(g, scratch, f);
    SetLabelFont(f);
}

void THistoryLabel::SetXMLControlData(pugi::xml_node node) {
    // Dropped before reading, so that after a successful load the XML is written from the fields
    // again.
    FKeptXML.reset();
    try {
        readSettings(node);
    } catch (const std::exception &e) {
        // The load ended early: what was read stays, and the element given is written back as it was.
        if (pugi::xml_node root = node.child("HistoryLabel")) {
            FKeptXML = std::make_unique<pugi::xml_document>();
            FKeptXML->append_copy(root);
        }
        platform::log::warning(std::string("HistoryLabel: ") + e.what());
    }
    // Needed after a full and a broken load alike, because readSettings sets many fields directly,
    // without redrawing.
    ApplyLook();
    if (!FWorkMode)
        SetLabelValue(FLabelValue);
}
