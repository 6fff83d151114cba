/*
 * Implements a bar widget whose look is one small number, lookState_, worked out from polled
 * signals and turned into pixels by paintEvent. AddAllPasspsToGroups trades the passport heads for
 * handles, PasspsChanged reads records through those handles, and SetLook asks for a repaint when
 * the result differs. Binding has to come first, because PasspsChanged ignores polls while a
 * needed handle is null. The tooltip travels beside the look and explains an error or a broken
 * state.
 */
#include "BusLine.h"

#include "FormBusLine.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

// Upper limits applied by AfterRestoreProperties; the class limit is the highest accepted index,
// not a count.
constexpr uint8_t kMaxBusWidth = 100;
constexpr uint8_t kMaxClassIndex = 25;

const char *const kNotPolled = "Параметр ещё не опрошен";
const char *const kNotAdded = "Паспорт не удалось добавить в группу опроса";

// The pairs of both property lists; the stored list has the last one too.
struct PropText {
    const char *name;
    const char *text;
};
// Names must match the Q_PROPERTY names in the header. They are plain ASCII and go through
// fromLatin1, while the Cyrillic captions need fromUtf8.
const PropText kProps[] = {
    {"DrawDirection", "Направление"},
    {"BusWidth", "Толщина линии"},
    {"ClassVoltageIndex", "Класс напряжения"},
    {"BasicLineType", "Тип линии"},
    {"UseLink", "Привязка к паспорам"},
    {"IsHideInPrint", "Cкрывать при печати"},
    {"Passport1", "Паспорт сигнала1"},
    {"ValueP1Set", "Значение паспорта1"},
    {"VClassIndexP1", "Класс напряжения сигнала1"},
    {"LineTypeP1", "Тип линии сигнала1"},
    {"UsePassp2", "Второй сигнал"},
    {"Passport2", "Паспорт сигнала2"},
    {"ValueP2Set", "Значение паспорта2"},
    {"VClassIndexP2", "Класс напряженя  сигнала2"},
    {"LineTypeP2", "Тип линии сигнала2"},
};
const PropText kStoredOnly = {"VClassIndexP3", "Класс напряженя сигнала1 (2)"};

// Only the first byte of the value counts, and any nonzero byte is true, so 2 matches a ValueP1Set
// of true just as 1 does.
bool BoolValue(const TPassp &p) {
    return p.Value.Bytes[0] != 0;
}

} // namespace

TBusLine::TBusLine(QWidget *owner)
    : TControl(owner), passport1_(new TPasspHeadObject(this)), passport2_(new TPasspHeadObject(this)) {
    // 40 by 1 fits the default settings, horizontal with BusWidth 1, so the first paint needs no
    // resize.
    resize(40, 1);
}

TBusLine::~TBusLine() = default;

TBusLineSettings TBusLine::Settings() const {
    // The heads in s_ may be stale, since the property system edits the passport objects directly;
    // the copy takes them from there.
    TBusLineSettings s = s_;
    s.Passport1 = passport1_->PasspHead;
    s.Passport2 = passport2_->PasspHead;
    return s;
}

void TBusLine::SetSettings(const TBusLineSettings &s) {
    s_ = s;
    passport1_->PasspHead = s.Passport1;
    passport2_->PasspHead = s.Passport2;
    update();
}

void TBusLine::BeforePrint() {
    setVisible(!s_.IsHideInPrint);
}

// Shows the element whatever the flag says, so changing IsHideInPrint between the two calls cannot
// leave it hidden.
void TBusLine::AfterPrint() {
    setVisible(true);
}

// A null handle, an empty callback and an exception all end as false, which makes PasspsChanged
// keep the current look.
bool TBusLine::ReadState(TPasspHandle handle, const TCBGetPasspState &getState, TPassp &state) {
    if (!handle || !getState)
        return false;
    try {
        return getState(handle, state);
    } catch (...) {
        return false;
    }
}

void TBusLine::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    // Handles from an earlier binding are dropped before anything else, so turning UseLink off
    // also stops reaction to polls.
    state1_ = nullptr;
    state2_ = nullptr;
    bindFailed_ = false;
    if (!s_.UseLink)
        return;
    // An empty callback, a null result and an exception count alike as a refusal: flag, hint and
    // error mark are set together.
    auto add = [&](TPasspHeadObject *passport) -> TPasspHandle {
        TPasspHandle h = nullptr;
        try {
            if (addProc)
                h = addProc(passport->PasspHead, pgNormal);
        } catch (...) {
            h = nullptr;
        }
        if (!h) {
            bindFailed_ = true;
            SetHint(QString::fromUtf8(kNotAdded), true);
            SetLook(4);
        }
        return h;
    };
    state1_ = add(passport1_);
    if (!state1_)
        return;
    // Must precede the second binding; afterwards it would wipe the error mark that a refused
    // second passport has just set.
    SetLook(0);
    if (s_.UsePassp2)
        state2_ = add(passport2_);
}

void TBusLine::PasspsChanged(TPasGroup, const TCBGetPasspState &getState, const TCBGetPasspErrorString &getErrorText) {
    // A second signal that is in use but unbound blocks the first one too, so the error mark from
    // binding stays.
    if (!state1_ || (s_.UsePassp2 && !state2_))
        return;
    TPassp p1{};
    if (!ReadState(state1_, getState, p1))
        return;
    // Both records are read before the look is touched, so a failed read never leaves a
    // half-applied update.
    TPassp p2{};
    if (state2_ && !ReadState(state2_, getState, p2))
        return;
    auto errorText = [&](TPasspHandle h) {
        try {
            return getErrorText ? getErrorText(h) : QString();
        } catch (...) {
            return QString();
        }
    };
    // The second signal takes priority. With State 0 and the value equal to ValueP2Set the bar is
    // broken whatever the first signal says; with State 0 and the other value, or State 1 to 4,
    // the first signal decides.
    if (state2_) {
        if (p2.State == 0 && BoolValue(p2) == s_.ValueP2Set) {
            SetHint(errorText(state2_), true);
            SetLook(3);
            return;
        }
        if (p2.State > 4) {
            SetHint(errorText(state2_), true);
            SetLook(4);
            return;
        }
    }
    // State 0 gives look 1 or 2, above 4 gives the error mark, and 1 to 4 change nothing, so the
    // last look remains.
    if (p1.State == 0) {
        SetHint(QString(), false);
        SetLook(BoolValue(p1) == s_.ValueP1Set ? 1 : 2);
    } else if (p1.State > 4) {
        SetHint(errorText(state1_), true);
        SetLook(4);
    }
}

void TBusLine::MovingObject(const TCBMOMovedOrResized &notifier) {
    moved_ = notifier;
}

void TBusLine::BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) {
    baseHeight_ = baseHeight;
    baseWidth_ = baseWidth;
}

void TBusLine::ScaleChanged(double scale) {
    scale_ = scale;
}

void TBusLine::GetPublishedMOPropList(TMOPropList &list) {
    for (const PropText &p : kProps)
        list.AddProp(QString::fromLatin1(p.name), QString::fromUtf8(p.text));
}

void TBusLine::GetStoredMOPropList(TMOPropList &list) {
    GetPublishedMOPropList(list);
    list.AddProp(QString::fromLatin1(kStoredOnly.name), QString::fromUtf8(kStoredOnly.text));
}

void TBusLine::AfterRestoreProperties(bool) {
    // A width of 0 would draw nothing and leave the dash loop without a step.
    s_.BusWidth = std::clamp<uint8_t>(s_.BusWidth, 1, kMaxBusWidth);
    s_.ClassVoltageIndex = std::min(s_.ClassVoltageIndex, kMaxClassIndex);
    update();
}

void TBusLine::SetAdjustMode() {
    // Forgets a refusal, so a later SetWorkMode without a new binding shows the not polled hint.
    bindFailed_ = false;
    SetLook(0);
}

void TBusLine::SetWorkMode() {
    if (!s_.UseLink) {
        SetLook(0);
        return;
    }
    // A passport the host refused keeps its reason as the hint.
    if (!bindFailed_)
        SetHint(QString::fromUtf8(kNotPolled), true);
    // The error mark stands until a poll delivers a usable state.
    SetLook(4);
}

bool TBusLine::ShowEditWindow(bool, int32_t, int32_t) {
    TFormBusLine form(this);
    switchtools::ApplyHostTransparency(&form);
    return form.exec() == TFormBusLine::mrOk;
}

void TBusLine::SetHint(const QString &text, bool shown) {
    hint_ = text;
    showHint_ = shown;
    setToolTip(shown ? text : QString());
}

void TBusLine::SetLook(uint8_t state) {
    // Repeated polls with the same result cost no repaint. The tooltip is set separately by
    // SetHint and can change while the look stays.
    if (state == lookState_)
        return;
    lookState_ = state;
    update();
}

void TBusLine::paintEvent(QPaintEvent *) {
    {
        // The inner block ends the painter before the widget is resized below. The error mark
        // returns early, so no resize happens in that look.
        QPainter p(this);
        platform::gdi::PainterCanvas canvas(p);
        canvas.SetBrushClear();
        if (lookState_ == 4) {
            DrawErrorMark(canvas);
            return;
        }
        DrawBar(canvas);
    }
    // The bar keeps its thickness: the cross size follows the width.
    const int thickness = std::max<int>(1, s_.BusWidth);
    if (GetDrawDirection() == ddHorizontal) {
        // Resizing only on a difference matters: the resize causes another paint, which then finds
        // the sizes equal and stops.
        if (height() != thickness)
            resize(width(), thickness);
    } else if (width() != thickness) {
        resize(thickness, height());
    }
}

void TBusLine::DrawBar(platform::gdi::Canvas &canvas) {
    uint8_t classIndex = s_.ClassVoltageIndex;
    int type = s_.BasicLineType;
    if (lookState_ == 2) {
        classIndex = s_.VClassIndexP1;
        type = s_.LineTypeP1;
    } else if (lookState_ == 3) {
        classIndex = s_.VClassIndexP2;
        type = s_.LineTypeP2;
    }
    // The setter stores any width, so the lower bound is repeated here; with 0 the dash loop would
    // never advance.
    const int w = std::max<int>(1, s_.BusWidth);
    // For this type the whole widget is filled first, so the gaps show this second colour; with
    // ltDash they stay unpainted.
    if (lineType(type) == ltClrDash) {
        canvas.SetBrushColor(VoltageClassTColor(s_.VClassIndexP3));
        canvas.FillRect(0, 0, width(), height());
    }
    // The line along the middle, BusWidth thick; its dashes end flat, each the box of its length.
    const bool horizontal = GetDrawDirection() == ddHorizontal;
    const int length = horizontal ? width() : height();
    // Centres the bar: height 9 and w 3 give 4 - 1 = 3, so rows 3 to 5 are filled.
    const int near = (horizontal ? height() : width()) / 2 - w / 2;
    canvas.SetBrushColor(VoltageClassTColor(classIndex));
    auto segment = [&](int from, int to) {
        if (horizontal)
            canvas.FillRect(from, near, to, near + w);
        else
            canvas.FillRect(near, from, near + w, to);
    };
    if (lineType(type) == ltSolid) {
        segment(0, length);
        return;
    }
    // Dash and gap are each three widths long, and a dash that would not fit is left out. With w 4
    // and length 40 the dashes cover 0 to 12 and 24 to 36.
    const int dash = 3 * w;
    for (int x = 0; x <= length - dash; x += 2 * dash)
        segment(x, x + dash);
}

void TBusLine::DrawErrorMark(platform::gdi::Canvas &canvas) {
    namespace gdi = platform::gdi;
    canvas.SetBrushColor(platform::color::clSilver);
    // The font is changed as a local value and takes effect only through SetFont.
    gdi::Font font = canvas.GetFont();
    font.Height = -10;
    font.Pitch = gdi::FontPitch::Variable;
    font.Color = platform::color::clRed;
    canvas.SetFont(font);
    canvas.TextRect(0, 0, width(), height(), 0, 0, switchtools::ShortErrorString(255));
}
