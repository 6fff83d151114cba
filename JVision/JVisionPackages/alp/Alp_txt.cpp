/*
 * Shows one alarm message in a label and keeps it current through the host's alarm service. The
 * setters store a property and refresh the label through ApplyLook or SetCaption, and both end in
 * FitText. SetWorkMode subscribes for the station of the passport, after which the static
 * callbacks hand each call to OnState or OnAlarm; SetAdjustMode and the destructor end the
 * subscription. The design text stays in txt_ while the label shows other captions.
 */
#include "Alp_txt.h"

#include "Alp_main.h"
#include "Alp_txt_frm.h"

#include "Platform/Cp1251.h"

#include <QLabel>
#include <QVBoxLayout>

TAlpTxt::TAlpTxt(QWidget *owner) : TControl(owner), passphead_(new TPasspHeadObject(this)) {
    passphead_->PasspHead = {0, 1, 0, 0};
    label_ = new QLabel(this);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(label_);
    label_->setText(txt_);
    resize(80, 20);
    ApplyLook();
}

// The service holds this object's address as its callback argument, so the subscription must end
// before the object is gone; an exception must not leave a destructor.
TAlpTxt::~TAlpTxt() {
    try {
        if (subscription_ >= 0 && AlpHost().AlarmClient)
            AlpHost().AlarmClient->AlarmsUnsubscribe(passphead_->PasspHead.StationID, subscription_);
        subscription_ = -1;
    } catch (...) {
    }
}

// Colours keep red in the low byte: 0xFF8000 gives red 0, green 128, blue 255. The background
// colour is set even when transparent, since only the auto-fill flag decides whether it is
// painted.
void TAlpTxt::ApplyLook() {
    label_->setAutoFillBackground(!bktransparent_);
    QPalette p = label_->palette();
    const uint32_t c = static_cast<uint32_t>(bkclr_.Value);
    p.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    const uint32_t t = static_cast<uint32_t>(font_.Color.Value);
    // A colour with a non-zero high byte is no plain RGB value, so the palette keeps the text
    // colour it had.
    if ((t & 0xFF000000u) == 0)
        p.setColor(QPalette::WindowText, QColor(t & 0xFF, (t >> 8) & 0xFF, (t >> 16) & 0xFF));
    label_->setPalette(p);
    Qt::Alignment a = align_ == taLeftJustify ? Qt::AlignLeft : align_ == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter;
    a |= layout_ == tlTop ? Qt::AlignTop : layout_ == tlBottom ? Qt::AlignBottom : Qt::AlignVCenter;
    label_->setAlignment(a);
    FitText();
}

// Takes the larger of hint and 4 in each direction, so an empty caption cannot shrink the control
// to nothing: a hint of 0 x 17 becomes 4 x 17.
void TAlpTxt::FitText() {
    if (autosz_)
        resize(label_->sizeHint().expandedTo(QSize(4, 4)));
}

void TAlpTxt::SetBkTransparent(bool v) {
    bktransparent_ = v;
    ApplyLook();
}
void TAlpTxt::SetBkClr(TColor v) {
    bkclr_ = v;
    ApplyLook();
}
void TAlpTxt::SetFont(const TFont &f) {
    font_ = f;
    // Only the copy is scaled, and the fraction is cut: size 9 at scale 1.25 gives 11. font_ keeps
    // 9 for the property and for later scaling.
    TFont scaled = f;
    scaled.Size = static_cast<int>(f.Size * scale_);
    label_->setFont(scaled.toQFont());
    ApplyLook();
}
void TAlpTxt::SetAutoSz(bool v) {
    autosz_ = v;
    ApplyLook();
}
void TAlpTxt::SetTxt(const QString &v) {
    txt_ = v;
    SetCaption(v);
}
void TAlpTxt::SetAlign(TAlignment v) {
    align_ = v;
    ApplyLook();
}
void TAlpTxt::SetLayout(TTextLayout v) {
    layout_ = v;
    ApplyLook();
}

QString TAlpTxt::Caption() const {
    return label_->text();
}

// Changes only what is displayed; txt_ is left alone, so SetAdjustMode can bring the design text
// back after any alarm.
void TAlpTxt::SetCaption(const QString &text) {
    label_->setText(text);
    FitText();
}

void TAlpTxt::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp("bktransparent", "Прозрачный фон");
    list.AddProp("bkclr", "Цвет фона");
    list.AddProp("font", "Шрифт надписи");
    list.AddProp("passphead", "Паспорт");
    list.AddProp("autosz", "Автом. размер");
    list.AddProp("txt", "Текст в режиме настройки");
    list.AddProp("align", "Гор. выравнивание");
    list.AddProp("layout", "Верт. выравнивание");
}

// The first name repeats the Q_PROPERTY name in the class, so renaming a property means changing
// it here and in the published list too.
void TAlpTxt::GetStoredMOPropList(TMOPropList &list) {
    list.AddProp("bktransparent", "fbktransparent");
    list.AddProp("bkclr", "fbkclr");
    list.AddProp("font", "ff");
    list.AddProp("passphead", "fpassphead");
    list.AddProp("autosz", "fautosize");
    list.AddProp("txt", "ftxt");
    list.AddProp("align", "falign");
    list.AddProp("layout", "flayout");
}

// Shows "?" until a mode is chosen and rebuilds the label font from the restored font_ and the
// current scale.
void TAlpTxt::AfterRestoreProperties(bool) {
    SetCaption(QStringLiteral("?"));
    TFont scaled = font_;
    scaled.Size = static_cast<int>(font_.Size * scale_);
    label_->setFont(scaled.toQFont());
    ApplyLook();
}

void TAlpTxt::ScaleChanged(double scale) {
    if (scale == scale_)
        return;
    // Scaling the shown font would add up: size 10 goes to 5 at 0.5 and then to 20 at 2.0, not to
    // 10.
    TFont scaled = font_; // from the stored font, not the shown one
    scaled.Size = static_cast<int>(font_.Size * scale);
    label_->setFont(scaled.toQFont());
    scale_ = scale;
    FitText();
}

void TAlpTxt::SetAdjustMode() {
    if (subscription_ >= 0 && AlpHost().AlarmClient)
        AlpHost().AlarmClient->AlarmsUnsubscribe(passphead_->PasspHead.StationID, subscription_);
    subscription_ = -1;
    SetCaption(txt_);
}

void TAlpTxt::SetWorkMode() {
    SetCaption(QStringLiteral("?"));
    // A second work-mode start drops the subscription it made before.
    if (subscription_ >= 0 && AlpHost().AlarmClient)
        AlpHost().AlarmClient->AlarmsUnsubscribe(passphead_->PasspHead.StationID, subscription_);
    // Reset first, so that without an alarm client the id stays at -1, meaning not subscribed.
    subscription_ = -1;
    if (IJVAlarmClient *c = AlpHost().AlarmClient)
        subscription_ = c->AlarmsSubscribe(passphead_->PasspHead.StationID, &TAlpTxt::MessageStateProc,
                                           &TAlpTxt::MessageAlarmProc, reinterpret_cast<intptr_t>(this));
}

void TAlpTxt::MessageStateProc(uint8_t station, uint8_t connected, intptr_t object) {
    if (object)
        reinterpret_cast<TAlpTxt *>(object)->OnState(station, connected != 0);
}

void TAlpTxt::MessageAlarmProc(uint8_t station, const TAlrmStr *record, intptr_t object) {
    if (object && record)
        reinterpret_cast<TAlpTxt *>(object)->OnAlarm(station, *record);
}

// Either change of state blanks the caption, which removes both the initial "?" and a message from
// before the change.
void TAlpTxt::OnState(uint8_t station, bool connected) {
    if (station != passphead_->PasspHead.StationID)
        return;
    connected_ = connected;
    SetCaption(QString());
}

void TAlpTxt::OnAlarm(uint8_t station, const TAlrmStr &r) {
    // Records in another state are ignored, so the last active message stays until a newer one or
    // a state change replaces it.
    if (r.State != 1)
        return;
    const TPasspHead &h = passphead_->PasspHead;
    const TPasspHead &p = r.Passp.Head;
    // All four values must agree. The station is the one the callback reports, not the one inside
    // the record's head.
    if (station == h.StationID && p.PasspType == h.PasspType && p.GroupID == h.GroupID && p.PasspID == h.PasspID)
        SetCaption(platform::qFromCp1251(r.Message ? r.Message : ""));
}

bool TAlpTxt::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    try {
        return TfrmAlrmTxt::Edit(this, adding, x, y);
    } catch (...) {
        return false;
    }
}
