/*
 * Shows the alarm state of one object on a button and passes changes of its alarm list on to the
 * list window, if there is one. SetAlarm starts or stops the timer whose ticks repaint the
 * blinking frame, and ShowState swaps picture, caption and font. The list window is created on the
 * first click and kept for later ones; ButtonClick refills its table whenever it shows the window.
 */
#include "Alp_btn.h"

#include "Alp_alarmlist.h"
#include "Alp_list_frm.h"
#include "Alp_main.h"
#include "Alp_view.h"

#include "Platform/Picture/Picture.h"

#include <QPainter>
#include <QStyleOptionButton>

TAlarmBtn::TAlarmBtn(TAlp *object) : QPushButton(object), object_(object) {
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, [this] { update(); });
    connect(this, &QPushButton::clicked, this, [this] {
        if (workMode_)
            ButtonClick();
    });
    UpdateHint();
}

TFrmAlmList *TAlarmBtn::ListWindow() const {
    return list_.data();
}

TAlarmBtn::~TAlarmBtn() {
    timer_.stop();
    // The list window is parented to the object's top-level window, not to this button, so it has
    // to be deleted here. The QPointer is null if that parent has already destroyed it.
    delete list_.data();
}

void TAlarmBtn::UpdateHint() {
    setToolTip(QStringLiteral("Обнаружено алармов: ") + QString::number(object_->Alarms.size()));
}

void TAlarmBtn::SetAlarm(bool on) {
    if (on == alarm_)
        return;
    alarm_ = on;
    if (on) {
        timer_.start();
        ShowState(1);
    } else {
        timer_.stop();
        update();
        setToolTip(QStringLiteral("Обнаружено алармов: 0"));
        ShowState(0);
    }
}

void TAlarmBtn::ShowState(int i) {
    try {
        const TAlpImage &image = object_->Images[i];
        if (!loaded_[i]) {
            // Set before reading, so a missing or unreadable picture is tried once and not again
            // until SetWorkMode(true) resets the cache.
            loaded_[i] = true;
            pictures_[i] = QImage();
            const QString path = alp::ProjectFile(QStringLiteral("JVision/Images/"), image.FileName);
            if (!path.isEmpty())
                pictures_[i] = platform::picture::readPicture(path);
        }
        setIcon(pictures_[i].isNull() ? QIcon() : QIcon(QPixmap::fromImage(pictures_[i])));
        if (!pictures_[i].isNull())
            setIconSize(pictures_[i].size());
        setText(i == 1 ? object_->AlarmText : object_->text);
        TFont f = i == 1 ? object_->font2 : object_->font1;
        // The cast cuts off the fraction: size 9 at scale 1.5 gives 13.5 and becomes 13.
        f.Size = static_cast<int>(f.Size * object_->Scale);
        setFont(f.toQFont());
    } catch (...) {
        setIcon(QIcon());
    }
}

void TAlarmBtn::SetWorkMode(bool on) {
    workMode_ = on;
    if (on) {
        setCursor(Qt::PointingHandCursor);
        pictures_ = {};
        loaded_ = {false, false};
    } else {
        if (list_)
            list_->close();
        unsetCursor();
    }
    ShowState(0);
    setToolTipDuration(on ? -1 : 0);
}

void TAlarmBtn::SetFlat(bool flat) {
    flat_ = flat;
    setFlat(flat);
    setAttribute(Qt::WA_TranslucentBackground, flat);
    setAutoFillBackground(!flat);
}

void TAlarmBtn::ApplyAlphaBlend() {
    if (list_)
        list_->setWindowOpacity(object_->AlphaBlend ? object_->AlphaValue / 255.0 : 1.0);
}

void TAlarmBtn::AddEntry(TAlpAlarm *alarm) {
    if (list_ && list_->Frame())
        list_->Frame()->AddAlarmNode(alarm);
    UpdateHint();
    if (!alarm_)
        SetAlarm(true);
}

void TAlarmBtn::RemoveEntry(TAlpAlarm *alarm) {
    // A hidden list can be skipped, because the next click rebuilds it from the object.
    if (list_ && list_->isVisible() && list_->Frame())
        list_->Frame()->DeleteAlarmNode(alarm);
    // The alarm must already be gone from object_->Alarms when this runs, otherwise removing the
    // last one would leave the button blinking.
    if (object_->Alarms.empty())
        SetAlarm(false);
    UpdateHint();
}

void TAlarmBtn::RepaintAlarm(TAlpAlarm *alarm) {
    if (list_ && list_->isVisible() && list_->Frame())
        list_->Frame()->RepaintAlarmNode(alarm);
}

void TAlarmBtn::RemoveStation(int32_t station) {
    if (list_ && list_->Frame())
        list_->Frame()->DeleteStationNodes(station);
}

void TAlarmBtn::AlarmsChanged() {
    if (object_->Alarms.empty())
        SetAlarm(false);
    UpdateHint();
}

void TAlarmBtn::ClearEntries() {
    if (list_ && list_->Frame())
        list_->Frame()->ClearNodes();
    SetAlarm(false);
}

void TAlarmBtn::UpdateServerPanels() {
    if (list_ && list_->isVisible() && list_->Frame())
        list_->Frame()->UpdateServerPanels(object_);
}

void TAlarmBtn::ButtonClick() {
    if (object_->BtnJump) {
        // In jump mode no list window opens; a null GUID or a mimic the host does not know makes
        // the click do nothing.
        if (object_->BtnJumpMnemo.isNull())
            return;
        if (IJVMnemoDialog2 *m = AlpHost().MnemoDialog)
            if (m->MnemoExists(object_->BtnJumpMnemo))
                m->GoToMnemo(object_->BtnJumpMnemo);
        return;
    }
    if (!list_) {
        list_ = new TFrmAlmList(object_);
        // Needed at creation, since ApplyAlphaBlend skips its work while there is no window.
        ApplyAlphaBlend();
    }
    if (list_->isVisible()) {
        list_->activateWindow();
        list_->raise();
    } else {
        list_->resize(object_->wind_width, object_->wind_height);
        list_->show();
    }
    list_->Frame()->Attach(object_);
    list_->Frame()->Rebuild();
}

void TAlarmBtn::paintEvent(QPaintEvent *event) {
    QPushButton::paintEvent(event);
    if (!alarm_)
        return;
    QPainter p(this);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(red_ ? QColor(255, 0, 0) : QColor(255, 255, 0), 2));
    p.drawRect(QRect(QPoint(1, 1), QPoint(width() - 1, height() - 1)).adjusted(0, 0, -1, -1));
    // Each paint in alarm flips the colour, so at 500 ms per tick a red and yellow cycle takes
    // about one second.
    red_ = !red_;
}
