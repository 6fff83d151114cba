/*
 * Keeps the properties and run-time state of an element bound to a main signal and an optional
 * fault signal, and turns polled values into what is painted. AddAllPasspsToGroups obtains the
 * polling handles and PasspsChanged reads them, storing the result in Sost: 1 or 2 for the two
 * positions, 3 for a fault, 4 for an error, with 0 standing for not yet polled. A change of Sost
 * queues a repaint, and paintEvent calls Draw and lays the alarm frame on top. SetWorkMode and
 * SetAdjustMode reset the timers, hints and state between running and editing. Mouse input acts
 * only in work mode on a linked element.
 */
#include "Templay2Signals.h"

#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"

#include <QDialog>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstring>

#include "FormTemplay.h"

namespace {

// Shared by the blink and alarm timers; a full cycle of two phases takes 800 ms.
constexpr int kTimerMs = 400;
// Put in lastSost_ when work mode starts. PasspsChanged only yields 1 to 4, so the first poll
// always counts as a change and repaints.
constexpr uint8_t kFirstPolling = 33;

TDateTime nowDateTime() {
    return JVMOI::FileTimeToDateTime(platform::toFileTime(platform::fileTimeNowUtc()));
}

// Copies the first four bytes of the value unchanged; memcpy avoids reading them through a pointer
// of another type.
uint32_t valueBytes(const TPassp &s) {
    uint32_t v = 0;
    std::memcpy(&v, s.Value.Bytes, 4);
    return v;
}

// Compares the three identifying fields one by one, so padding bytes cannot make equal heads
// differ.
bool sameHead(const TPasspHead &a, const TPasspHead &b) {
    return a.StationID == b.StationID && a.PasspType == b.PasspType && a.PasspID == b.PasspID;
}

// The control is passed as the owner, and the destructor below does not delete these objects
// itself.
TPasspHeadObject *discretePassport(QObject *owner) {
    auto *p = new TPasspHeadObject(owner);
    p->ValueKind = pt_Discret;
    return p;
}

} // namespace

// All four passports are created up front, because the code below dereferences them without a null
// test even when the signal or control set is not in use.
TTemplay2Signals::TTemplay2Signals(QWidget *owner) : TControl(owner) {
    props_.IOPassport = discretePassport(this);
    props_.OOPassport = discretePassport(this);
    props_.C.Passport = discretePassport(this);
    props_.C2.Passport = discretePassport(this);
    resize(30, 27);
}

TTemplay2Signals::~TTemplay2Signals() {
    DelTimer();
    delete alarmTimer_;
    alarmTimer_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Properties.

void TTemplay2Signals::SetDirection(TDirection v) {
    // The setters store the value and call update(), which only queues a paint, so a run of
    // property changes normally ends in a single repaint.
    props_.Direction = v;
    update();
}
void TTemplay2Signals::SetScale(double v) {
    props_.Scale = v;
    update();
}
void TTemplay2Signals::SetElWidth(quint8 v) {
    props_.ElWidth = v;
    update();
}
void TTemplay2Signals::SetUseLink(bool v) {
    props_.UseLink = v;
    update();
}
void TTemplay2Signals::SetClassVoltageIndex(quint8 v) {
    props_.ClassVoltageIndex = v;
    update();
}
void TTemplay2Signals::SetDefaultSost(quint8 v) {
    props_.DefaultSost = v;
    // With a link the shown state comes from polling, so the default must not overwrite it.
    if (!props_.UseLink)
        props_.Sost = v;
    update();
}
void TTemplay2Signals::SetIOVClassIndexOn(quint8 v) {
    props_.IOVClassIndexOn = v;
    update();
}
void TTemplay2Signals::SetIOVClassIndexOff(quint8 v) {
    props_.IOVClassIndexOff = v;
    update();
}
void TTemplay2Signals::SetOOAction(TActions v) {
    props_.OOAction = v;
    update();
}
void TTemplay2Signals::SetOOClrClassIndex(quint8 v) {
    props_.OOClrClassIndex = v;
    update();
}
void TTemplay2Signals::SetUseDiagInNOffSost(bool v) {
    props_.UseDiagInNOffSost = v;
    update();
}
void TTemplay2Signals::SetState(quint8 v) {
    props_.State = v;
    update();
}

// Copies the settings only. The polling handles, the last values with their times, and Sost remain
// this control's own.
void TTemplay2Signals::CopyProps(const TTemplay2Signals &source) {
    const TBasicPropsInOut &s = source.props_;
    TBasicPropsInOut &d = props_;
    d.Scale = s.Scale;
    d.ElWidth = s.ElWidth;
    d.Direction = s.Direction;
    d.UseLink = s.UseLink;
    d.ClassVoltageIndex = s.ClassVoltageIndex;
    d.IsHideInPrint = s.IsHideInPrint;
    // Assign copies the contents; copying the pointer would leave two controls sharing one
    // passport object.
    d.IOPassport->Assign(s.IOPassport);
    d.IOValueSet = s.IOValueSet;
    d.IOVClassIndexOn = s.IOVClassIndexOn;
    d.IOVClassIndexOff = s.IOVClassIndexOff;
    d.IOAlarmUse = s.IOAlarmUse;
    d.IOAlarmViewState = s.IOAlarmViewState;
    d.IOAlarmViewColor = s.IOAlarmViewColor;
    d.IOAlarmCanFixit = s.IOAlarmCanFixit;
    d.UseOutOrder = s.UseOutOrder;
    d.OOPassport->Assign(s.OOPassport);
    d.OOValueSet = s.OOValueSet;
    d.OOAction = s.OOAction;
    d.OOClrClassIndex = s.OOClrClassIndex;
    d.State = s.State;
    d.UseDiagInNOffSost = s.UseDiagInNOffSost;
    d.NeedConfirm = s.NeedConfirm;
    d.DefaultSost = s.DefaultSost;
    // The whole-struct assignment also overwrites the passport pointer, the polling handle and the
    // polled marks, so these are saved first and put back after it.
    for (auto [to, from] : {std::pair{&d.C, &s.C}, std::pair{&d.C2, &s.C2}}) {
        TPasspHeadObject *passport = to->Passport;
        const TPasspHandle rec = to->StateRec;
        const uint8_t p1 = to->Polled1, p2 = to->Polled2;
        *to = *from;
        // The pointer must be restored before Assign. Otherwise the source's passport would be
        // assigned to itself and both controls would keep using it.
        to->Passport = passport;
        to->Passport->Assign(from->Passport);
        to->StateRec = rec;
        to->Polled1 = p1;
        to->Polled2 = p2;
    }
    update();
}

// Appends the 14 rows of one control set. The flag second picks the C2 names, and prefixText goes
// in front of each caption so that two sets can be told apart in one list.
void TTemplay2Signals::AddControlSetRows(TMOPropList &list, bool second, const QString &prefixText) {
    struct Row {
        const char *first;
        const char *second;
        const char *text;
    };
    // The first two rows must stay first: both list builders below take them by index 0 and 1 and
    // the remainder from index 2.
    static const Row rows[] = {
        {"CanControlBaseParam", "C2CanControlBaseParam", "Разрешить управление паспортом"},
        {"UseControlPassp", "C2UseControlPassp", "Отдельный управляющий паспорт"},
        {"CPassport", "C2Passport", "Управляющий паспорт"},
        {"CInfo", "C2Info", "Текст в окне управления"},
        {"CTxt1", "C2Txt1", "Текст при 1"},
        {"CClr1", "C2Clr1", "Цвет текста при 1"},
        {"CTxt0", "C2Txt0", "Текст при 0"},
        {"CClr0", "C2Clr0", "Цвет текста при 0"},
        {"CCmd1", "C2Cmd1", "Текст на кнопке записи 1"},
        {"CCmd0", "C2Cmd0", "Текст на кнопке записи 0"},
        {"CCnf1", "C2Cnf1", "Текст подверждения записи 1"},
        {"CCnf0", "C2Cnf0", "Текст подверждения записи 0"},
        {"CEvt1", "C2Evt1", "Текст в БД событий при записи 1"},
        {"CEvt0", "C2Evt0", "Текст в БД событий при записи 0"},
    };
    // The names are plain ASCII property names, while the captions are Cyrillic and need UTF-8.
    for (const Row &r : rows)
        list.AddProp(QString::fromLatin1(second ? r.second : r.first), prefixText + QString::fromUtf8(r.text));
}

namespace {

struct PropRow {
    const char *name;
    const char *text;
};

// Rows 1 to 16 of both lists (DefaultSost at 8).
const PropRow kHeadRows[] = {
    {"Direction", "Направление"},
    {"Scale", "Масштаб"},
    {"ElWidth", "Толщина"},
    {"UseLink", "Использовать привязку к паспорам"},
    {"UseOutOrder", "Использовать сигнал неисправности"},
    {"ClassVoltageIndex", "Класс напряжения"},
    {"IsHideInPrint", "Cкрывать при печати"},
    {"DefaultSost", "Состояние по умолчанию"},
    {"IOPassport", "Паспорт"},
    {"IOValueSet", "Значение паспорта при установки"},
    {"IOVClassIndexOn", "Класс напряжения во вкл. режиме"},
    {"IOVClassIndexOff", "Класс напряжения в откл. режиме"},
    {"IOAlarmUse", "Отображать аварийную ситуацию"},
    {"IOAlarmViewState", "Вид отображения аварийной ситуации"},
    {"IOAlarmViewColor", "Цвет аварийного отображения"},
    {"IOAlarmCanFixit", "Разрешить квитировать аварийный сигнал"},
};

// Kept apart from the head rows because the two lists place them at different positions relative
// to the control permissions.
const PropRow kFaultRows[] = {
    {"OOPassport", "Паспорт для сигнала неисправности"},
    {"OOValueSet", "Значение паспорта сигнала неисправности"},
    {"OOAction", "Действие на сигнал неисправности"},
    {"OOClrClassIndex", "Класс напряжения для неисправности"},
};

const PropRow kNeedConfirm = {"NeedConfirm", "Запрашивать подтверждение при записи"};

void add(TMOPropList &list, const PropRow &r) {
    list.AddProp(QString::fromLatin1(r.name), QString::fromUtf8(r.text));
}

// DefaultSost is left out by name, giving 15 rows instead of 16, so the table can be reordered
// without touching this test.
void addHead(TMOPropList &list, bool withDefaultSost) {
    for (const PropRow &r : kHeadRows)
        if (withDefaultSost || qstrcmp(r.name, "DefaultSost") != 0)
            add(list, r);
}

} // namespace

// The list for display, in which both optional parts follow the element's flags. With both set it
// has 16 + 14 + 4 + 1 = 35 rows, without the control set 21.
void TTemplay2Signals::GetPublishedMOPropList(TMOPropList &list) {
    addHead(list, listDefaultSost_);
    if (listControlSet_) {
        // CPassport ... CEvt0, then CanControlBaseParam and UseControlPassp.
        TMOPropList set;
        // Built in a temporary list so that the two permission rows can be moved behind the
        // others.
        AddControlSetRows(set, false, QString());
        for (int i = 2; i < set.Count(); ++i)
            list.AddProp(set.GetItem(i)->Name, set.GetItem(i)->Text);
        list.AddProp(set.GetItem(0)->Name, set.GetItem(0)->Text);
        list.AddProp(set.GetItem(1)->Name, set.GetItem(1)->Text);
    }
    for (const PropRow &r : kFaultRows)
        add(list, r);
    add(list, kNeedConfirm);
}

// Unlike the published list, this one includes the control set whatever listControlSet_ says, and
// the fault rows come before the two permission rows. Keep the two orders separate when adding a
// property.
void TTemplay2Signals::GetStoredMOPropList(TMOPropList &list) {
    addHead(list, listDefaultSost_);
    TMOPropList set;
    AddControlSetRows(set, false, QString());
    for (int i = 2; i < set.Count(); ++i)
        list.AddProp(set.GetItem(i)->Name, set.GetItem(i)->Text);
    for (const PropRow &r : kFaultRows)
        add(list, r);
    list.AddProp(set.GetItem(0)->Name, set.GetItem(0)->Text);
    list.AddProp(set.GetItem(1)->Name, set.GetItem(1)->Text);
    add(list, kNeedConfirm);
}

void TTemplay2Signals::AfterRestoreProperties(bool) {
    // Restored properties can change the drawn size, so Draw is run at once instead of waiting for
    // the next paint.
    Redraw();
}

// ---------------------------------------------------------------------------------------------
// Host interfaces.

TPasspHead *TTemplay2Signals::GetPassp() {
    // The pointer leads into this control's own passport, so it is valid only as long as the
    // control lives; null means not linked.
    return props_.UseLink ? &props_.IOPassport->PasspHead : nullptr;
}

// Returns true only when the passport really changed. A null head, a kind other than discrete and
// the passport already set all give false and change nothing.
bool TTemplay2Signals::SetPassp(const TPasspHead *head, uint8_t valueKind) {
    if (!head || valueKind != pt_Discret)
        return false;
    if (sameHead(*head, props_.IOPassport->PasspHead))
        return false;
    props_.IOPassport->PasspHead = *head;
    return true;
}

void TTemplay2Signals::BeforePrint() {
    setVisible(!props_.IsHideInPrint);
}

void TTemplay2Signals::AfterPrint() {
    // Shows the element again without asking whether BeforePrint had hidden it.
    setVisible(true);
}

void TTemplay2Signals::BaseSizeChanged(int32_t, int32_t) {}

void TTemplay2Signals::ScaleChanged(double scale) {
    // DrawPart multiplies both the unit and the pen width by this, so lines thicken along with the
    // shape.
    hostScale_ = scale;
    update();
}

// Shows the frame only for an alarm that is active and not acknowledged, with IOAlarmUse set.
// Acknowledging it therefore removes the frame at the next call.
void TTemplay2Signals::AlarmsChanged(TGetAlarmFunc getAlarm) {
    TAlarm alarm{0, 0};
    bool found = false;
    try {
        found = getAlarm && getAlarm(props_.IOPassport->PasspHead, alarm);
    } catch (...) {
        // A failing host call counts as no alarm, which also takes down a frame already shown.
        found = false;
    }
    SetAlarm(found && props_.IOAlarmUse && alarm.Active != 0 && alarm.Acknowledged == 0);
}

// Must run before PasspsChanged can read anything. Old handles are dropped first, so an element
// that is no longer linked leaves with null handles.
void TTemplay2Signals::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    TBasicPropsInOut &p = props_;
    p.IOState = nullptr;
    p.OOState = nullptr;
    p.C.StateRec = nullptr;
    p.C2.StateRec = nullptr;
    if (!p.UseLink)
        return;
    // Set in advance as the code for the error mark, should one of the additions below fail.
    errorCode_ = 254;
    auto addOne = [&](TPasspHeadObject *passport) -> TPasspHandle {
        TPasspHandle h = nullptr;
        try {
            if (addProc)
                h = addProc(passport->PasspHead, pgNormal);
        } catch (...) {
            h = nullptr;
        }
        // One failed passport is enough to put the element in the error state, but the remaining
        // ones are still added.
        if (!h) {
            setHint(QStringLiteral("Паспорт не удалось добавить в группу опроса"));
            setHintsOn(true);
            p.Sost = 4;
        }
        return h;
    };
    p.IOState = addOne(p.IOPassport);
    if (p.IOState) {
        // Start values with the current time, in place until the first poll replaces them.
        p.IOValue = 1;
        p.IOTime = nowDateTime();
    }
    auto addSet = [&](TCntrl &set, TPasspHeadObject *signal) {
        // Without a separate passport the set follows the signal itself, so the same passport is
        // then added a second time and the set holds its own handle.
        set.StateRec = addOne(set.UseSeparate ? set.Passport : signal);
        if (set.StateRec) {
            set.Polled1 = 254;
            set.Polled2 = 1;
        }
    };
    if (p.C.Use)
        addSet(p.C, p.IOPassport);
    if (p.UseOutOrder) {
        p.OOState = addOne(p.OOPassport);
        if (p.OOState) {
            p.OOValue = 1;
            p.OOTime = nowDateTime();
        }
    }
    // The second set falls back on the fault passport, where the first one uses the main passport.
    // It depends on its own Use flag, not on UseOutOrder.
    if (p.C2.Use)
        addSet(p.C2, p.OOPassport);
    update();
}

// Evaluates the fault signal first and the main signal second, since a fault or a bad fault signal
// can settle the state alone. The repaint test at the end compares the result with that of the
// previous poll.
void TTemplay2Signals::PasspsChanged(TPasGroup, const TCBGetPasspState &getState,
                                     const TCBGetPasspErrorString &getErrorText) {
    TBasicPropsInOut &p = props_;
    if (!p.UseLink)
        return;
    // Runs inside the host's callback, so an exception becomes an empty text and goes no further.
    auto errorText = [&](TPasspHandle h) -> QString {
        try {
            return getErrorText ? getErrorText(h) : QString();
        } catch (...) {
            return QString();
        }
    };
    // A null handle, an absent callback and an exception are all reported as no data.
    auto read = [&](TPasspHandle h, TPassp &s) -> bool {
        if (!h || !getState)
            return false;
        try {
            return getState(h, s);
        } catch (...) {
            return false;
        }
    };

    TPassp io{};
    TPassp oo{};
    const bool haveIo = read(p.IOState, io);
    // The fault signal is read only when in use, so an unused one cannot cause the error state.
    const bool haveOo = p.UseOutOrder && read(p.OOState, oo);
    if (!haveIo || (p.UseOutOrder && !haveOo)) {
        p.Sost = 4;
        setHint(errorText(p.IOState));
        errorCode_ = 255;
    } else {
        bool evaluateMain = true;
        if (p.UseOutOrder) {
            // States from 5 up are treated as errors, lower ones as carrying a usable value. An
            // unreadable fault signal hides the main position.
            if (oo.State >= 5) {
                setHint(errorText(p.OOState));
                errorCode_ = oo.State;
                p.Sost = 4;
                p.State = 0;
                evaluateMain = false;
            } else if (discreteValue(oo) == p.OOValueSet) {
                setHint(errorText(p.OOState));
                p.Sost = 3;
                p.State = 1;
                // Ordinary elements stop here with Sost 3. With truckCell_ the main signal is
                // evaluated too and replaces the 3 by 1, 2 or 4, and the fault remains visible in
                // State as 1.
                evaluateMain = truckCell_;
            } else {
                p.State = 2;
            }
            p.OOTime = JVMOI::FileTimeToDateTime(platform::toFileTime(oo.Time));
            p.OOSost = oo.State;
            p.OOValue = valueBytes(oo);
        }
        if (evaluateMain) {
            if (io.State >= 5) {
                p.Sost = 4;
                errorCode_ = io.State;
                setHint(errorText(p.IOState));
            } else {
                const bool value = discreteValue(io);
                // 1 means the value equals IOValueSet, not that the signal is on. With IOValueSet
                // false, a signal of 0 gives Sost 1 while the hint still ends in (0).
                p.Sost = value == p.IOValueSet ? 1 : 2;
                p.IOValue = valueBytes(io);
                // SetAlarm does not rebuild the hint, so this line appears or disappears with the
                // next poll.
                QString hint = alarmShown_ ? QStringLiteral("Сигнализация не заквитирована\n\r") : QString();
                const TDateTime t = JVMOI::FileTimeToDateTime(platform::toFileTime(io.Time));
                hint += QString::fromStdString(platform::format::formatDateTime("", t));
                hint += value ? QStringLiteral(" (1)") : QStringLiteral(" (0)");
                setHint(hint);
            }
            p.IOTime = JVMOI::FileTimeToDateTime(platform::toFileTime(io.Time));
        }
    }

    // A new value or time with the same Sost only refreshes the hint. A truck cell also repaints
    // on a change of State, because its fault does not show in Sost.
    if (p.Sost != lastSost_ || (truckCell_ && p.State != p.PrevState)) {
        update();
        if (p.Sost == 4)
            setHintsOn(true);
    }
    // Updated after the comparison; moved above it, no change would ever be seen.
    lastSost_ = p.Sost;
    p.PrevState = p.State;
}

// ---------------------------------------------------------------------------------------------
// Modes.

void TTemplay2Signals::SetAdjustMode() {
    // Both timers go before the state is reset, so no later tick can bring back a blink or frame
    // while editing.
    DelTimer();
    delete alarmTimer_;
    alarmTimer_ = nullptr;
    alarmPhase_ = false;
    alarmShown_ = false;
    alarmFrameDrawn_ = false;
    workMode_ = false;
    hover_ = false;
    setHintsOn(false);
    // A linked element shows the unpolled state 0 in the editor, an unlinked one its default.
    props_.Sost = props_.UseLink ? 0 : props_.DefaultSost;
    unsetCursor();
    setVisible(true);
    update();
}

void TTemplay2Signals::SetWorkMode() {
    DelTimer();
    workMode_ = true;
    lastSost_ = kFirstPolling;
    // Unlinked elements have nothing polled to report, so their hint stays off.
    setHintsOn(props_.UseLink);
    if (props_.UseLink) {
        setHint(QStringLiteral("Параметр ещё не опрошен"));
        props_.Sost = 0;
    } else {
        props_.Sost = props_.DefaultSost;
    }
    setVisible(true);
    // Drops an alarm left from an earlier run; the frame returns when AlarmsChanged reports it
    // again.
    SetAlarm(false);
    update();
}

// Runs the property window modally and returns true only when it was accepted; on cancel nothing
// is redrawn here.
bool TTemplay2Signals::ShowEditWindow(bool, int32_t x, int32_t y) {
    TFormTempl form(nullptr);
    form.InitForm(x, y, this);
    switchtools::ApplyHostTransparency(&form);
    if (form.exec() != QDialog::Accepted)
        return false;
    // A default of 0 leaves the shown state as it is.
    if (props_.DefaultSost > 0)
        props_.Sost = props_.DefaultSost;
    Redraw();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Hints, timers and the alarm frame.

void TTemplay2Signals::setHint(const QString &text) {
    // The text is kept even while hints are off, so setHintsOn(true) can show the latest one.
    hint_ = text;
    setToolTip(hintsOn_ ? hint_ : QString());
}

void TTemplay2Signals::setHintsOn(bool on) {
    hintsOn_ = on;
    setToolTip(hintsOn_ ? hint_ : QString());
}

// Safe to repeat, as a running timer is left alone. The two colours are taken once at the start,
// so a changed class shows in the blink only after DelTimer and a new start.
void TTemplay2Signals::InsTimer() {
    if (blinkTimer_)
        return;
    blinkColors_ = {VoltageClassTColor(props_.ClassVoltageIndex), VoltageClassTColor(props_.OOClrClassIndex)};
    blinkPhase_ = true;
    blinkColor_ = blinkColors_[0];
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setInterval(kTimerMs);
    connect(blinkTimer_, &QTimer::timeout, this, &TTemplay2Signals::blinkTick);
    blinkTimer_->start();
}

void TTemplay2Signals::DelTimer() {
    delete blinkTimer_;
    blinkTimer_ = nullptr;
}

void TTemplay2Signals::blinkTick() {
    // The first tick repeats the colour set by InsTimer: the class colour lasts from 0 to 800 ms,
    // then the fault colour to 1200 ms, and they alternate every 400 ms from there.
    blinkColor_ = blinkPhase_ ? blinkColors_[0] : blinkColors_[1];
    blinkPhase_ = !blinkPhase_;
    update();
}

void TTemplay2Signals::SetAlarm(bool on) {
    // Repeated reports of the same state must not restart the timer, or frequent calls could keep
    // the first tick from ever coming.
    if (on == alarmShown_)
        return;
    alarmShown_ = on;
    if (on) {
        if (!alarmTimer_) {
            alarmTimer_ = new QTimer(this);
            alarmTimer_->setInterval(kTimerMs);
            connect(alarmTimer_, &QTimer::timeout, this, &TTemplay2Signals::alarmTick);
        }
        // The frame first appears at the first tick, 400 ms after the alarm.
        alarmPhase_ = true;
        alarmTimer_->start();
    } else {
        delete alarmTimer_;
        alarmTimer_ = nullptr;
        alarmPhase_ = false;
        alarmFrameDrawn_ = false;
        // Without this repaint the last frame drawn would stay on the screen.
        update();
    }
}

void TTemplay2Signals::alarmTick() {
    // The phase set draws the frame over the element, the other one repaints it without.
    alarmFrameDrawn_ = alarmPhase_;
    alarmPhase_ = !alarmPhase_;
    update();
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void TTemplay2Signals::DrawPart(platform::gdi::Canvas &canvas, const TBasicPropsInOut &props) {
    // Prepares the canvas and the unit u_, so it has to run before DoLine, which scales by u_.
    canvas.SetBrushClear();
    // Width 0 is drawn as 1. With width 3 and a host scale of 1.5 the product 4.5 rounds to the
    // even 4.
    const int width = switchtools::Round((props.ElWidth == 0 ? 1 : props.ElWidth) * hostScale_);
    canvas.SetPen(platform::gdi::Pen{VoltageClassTColor(props.ClassVoltageIndex), width});
    u_ = 3.0 * props.Scale * hostScale_;
}

void TTemplay2Signals::WriteError(platform::gdi::Canvas &canvas) {
    switchtools::DrawErrorMark(canvas, width(), height(), errorCode_);
}

void TTemplay2Signals::DoLine(platform::gdi::Canvas &canvas, double x1, double y1, double x2, double y2) {
    using switchtools::Round;
    // Each end is rounded from its own unit position, so lines that share a point in units meet in
    // the same pixel. With u_ = 4.5, x = 3 becomes 13.5 and then 14.
    switchtools::Line(canvas, Round(x1 * u_), Round(y1 * u_), Round(x2 * u_), Round(y2 * u_));
}

// Takes pixels as they are, for positions already scaled by the caller.
void TTemplay2Signals::DoLine2(platform::gdi::Canvas &canvas, int x1, int y1, int x2, int y2) {
    switchtools::Line(canvas, x1, y1, x2, y2);
}

// Resizing only on a real difference lets a draw that sets its own size come to rest instead of
// causing a further paint each time.
void TTemplay2Signals::SetDrawnSize(int w, int h) {
    if (w != width() || h != height())
        resize(w, h);
}

// Runs Draw on a throwaway image for its side effects, such as a new size, then queues the visible
// paint.
void TTemplay2Signals::Redraw() {
    // At least 1 x 1, because a QImage with a zero side is null and cannot be painted on.
    QImage scratch(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        QPainter p(&scratch);
        platform::gdi::PainterCanvas canvas(p);
        Draw(canvas, props_);
    }
    update();
}

void TTemplay2Signals::paintEvent(QPaintEvent *) {
    // Keeps a paint event that arrives in the middle of drawing from entering Draw again.
    if (drawing_)
        return;
    drawing_ = true;
    QPainter p(this);
    platform::gdi::PainterCanvas canvas(p);
    Draw(canvas, props_);
    // Drawn last so the frame lies over the element; the clear brush keeps its inside from being
    // filled.
    if (alarmFrameDrawn_) {
        canvas.SetBrushClear();
        canvas.SetPen(platform::gdi::Pen{props_.IOAlarmViewColor, 2});
        canvas.Rectangle(1, 1, width(), height() - 1);
    }
    drawing_ = false;
}

void TTemplay2Signals::CalcMessBoxPosition(QWidget *form) {
    if (!form)
        return;
    // A QPoint of (0, 0) is null, so a click on the very corner pixel is treated like no click and
    // centres the window.
    if (clickPos_.isNull()) {
        QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect r = screen->geometry();
            // On a 1920 x 1080 screen at the origin the centre is (959, 539), so a window of 300 x
            // 200 goes to (809, 439).
            form->move(r.center() - QPoint(form->width() / 2, form->height() / 2));
        }
    } else {
        form->move(mapToGlobal(clickPos_));
    }
    // Done after the move, as a position taken from the click may reach past the screen edge.
    JVMOI::BringFormToDisplay(form);
}

// ---------------------------------------------------------------------------------------------
// Mouse.

void TTemplay2Signals::SetMouseHandling(bool click, bool mouseDown, bool hover) {
    handlesClick_ = click;
    handlesMouseDown_ = mouseDown;
    handlesHover_ = hover;
    // Once hover is off, MouseLeave is no longer called, so the highlight and cursor must be
    // cleared here.
    if (!hover) {
        hover_ = false;
        unsetCursor();
    }
}

void TTemplay2Signals::MouseEnter() {
    const TBasicPropsInOut &p = props_;
    // The element reacts only if a click could do something: control through the first set, or a
    // shown alarm that may be acknowledged.
    if (p.UseLink && workMode_ && (p.C.Use || (p.IOAlarmUse && p.IOAlarmCanFixit && alarmShown_))) {
        hover_ = true;
        if (alarmShown_)
            setCursor(Qt::PointingHandCursor);
        else
            JVMOI::SetControlCursor(this, JVMOI::crDC);
        update();
    } else {
        unsetCursor();
    }
}

void TTemplay2Signals::MouseLeave() {
    hover_ = false;
    update();
}

void TTemplay2Signals::MouseDown(Qt::MouseButton button, const QPoint &pos) {
    if (!props_.UseLink || !workMode_)
        return;
    // Remembered for CalcMessBoxPosition, which opens a window at this spot. Elements that do not
    // handle the mouse press leave it unset and get a centred window.
    clickPos_ = pos;
    if (button == Qt::RightButton && JVParamPicker) {
        const QPoint g = mapToGlobal(pos);
        // A failure in the host's information window must not escape into Qt's event handling.
        try {
            JVParamPicker->ShowPasspInfo(&props_.IOPassport->PasspHead, g.x(), g.y());
        } catch (...) {
        }
    }
}

void TTemplay2Signals::onClick() {
    // Repeats the link and mode test, since the release handler checks only for work mode.
    if (!handlesClick_ || !props_.UseLink || !workMode_)
        return;
    ChangePasspValue(this);
}

void TTemplay2Signals::mousePressEvent(QMouseEvent *event) {
    // In set-up mode the editor handles every input.
    if (!workMode_) {
        event->ignore();
        return;
    }
    // Any other button clears the flag: pressing right while left is held cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    if (handlesMouseDown_)
        MouseDown(event->button(), event->position().toPoint());
    event->accept();
}

void TTemplay2Signals::mouseReleaseEvent(QMouseEvent *event) {
    if (!workMode_) {
        pressed_ = false;
        event->ignore();
        return;
    }
    // A click needs the left button pressed and released within the element, so dragging off it
    // before letting go cancels the action.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The press is closed and the event accepted before onClick, so that whatever it starts finds
    // no half-finished click.
    pressed_ = false;
    event->accept();
    if (click)
        onClick();
}

void TTemplay2Signals::enterEvent(QEnterEvent *event) {
    // The flag only skips the element's own reaction; the base class receives the event in either
    // case.
    if (handlesHover_)
        MouseEnter();
    TControl::enterEvent(event);
}

void TTemplay2Signals::leaveEvent(QEvent *event) {
    if (handlesHover_)
        MouseLeave();
    TControl::leaveEvent(event);
}
