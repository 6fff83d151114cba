/*
 * Shows the details of one passport and lets the user pick another. Whether the head comes from
 * SetPasspHead or from the picker, it is stored in head_ and RefreshInfo asks HostPicker for the
 * texts to show. Only a pick by the user reaches the change handler. Without HostPicker the value
 * labels stay empty and the buttons do nothing.
 */
#include "Emo_FramePassp.h"

#include "Emo_main.h"
#include "Platform/Color.h"
#include "Platform/Gdi/Gdi.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace emo {

namespace {
QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y, int w) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 15);
    return l;
}
} // namespace

TframePassp::TframePassp(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("framePassp"));
    resize(260, 100);
    GrpBoxPassp = new QGroupBox(QStringLiteral(" Паспорт "), this);
    GrpBoxPassp->setObjectName(QStringLiteral("GrpBoxPassp"));
    GrpBoxPassp->setGeometry(0, 0, 260, 100);
    // Captions stand at x = 6 and their values at 6 + 98 = 104, in rows 16 pixels apart.
    LblPasspTypeC = label(GrpBoxPassp, "LblPasspTypeC", QStringLiteral("Тип"), 6, 18, 98);
    LblPasspIdC = label(GrpBoxPassp, "LblPasspIdC", QStringLiteral("Идентификатор"), 6, 34, 98);
    LblPasspCipherC = label(GrpBoxPassp, "LblPasspCipherC", QStringLiteral("Шифр"), 6, 50, 98);
    LblPasspNameC = label(GrpBoxPassp, "LblPasspNameC", QStringLiteral("Наименование"), 6, 66, 98);
    LblPasspType = label(GrpBoxPassp, "LblPasspType", QString(), 104, 18, 150);
    LblPasspId = label(GrpBoxPassp, "LblPasspId", QString(), 104, 34, 150);
    LblPasspCipher = label(GrpBoxPassp, "LblPasspCipher", QString(), 104, 50, 150);
    LblPasspName = label(GrpBoxPassp, "LblPasspName", QString(), 104, 66, 150);
    BtnParamPicker = new QPushButton(QStringLiteral("Выбрать"), GrpBoxPassp);
    BtnParamPicker->setObjectName(QStringLiteral("BtnParamPicker"));
    BtnParamPicker->setToolTip(QStringLiteral("Выбрать паспорт"));
    BtnParamPicker->setGeometry(96, 80, 75, 18);
    BtnPasspInfo = new QPushButton(QStringLiteral("Информация"), GrpBoxPassp);
    BtnPasspInfo->setObjectName(QStringLiteral("BtnPasspInfo"));
    BtnPasspInfo->setToolTip(QStringLiteral("Отобразить окно с информацией о паспорте"));
    BtnPasspInfo->setGeometry(176, 80, 78, 18);
    connect(BtnParamPicker, &QPushButton::clicked, this, [this] { BtnParamPickerClick(); });
    connect(BtnPasspInfo, &QPushButton::clicked, this, [this] { BtnPasspInfoClick(); });
}

void TframePassp::SetCaption(const QString &caption) { GrpBoxPassp->setTitle(caption); }

void TframePassp::SetPasspHead(const TPasspHead &head) {
    head_ = head;
    RefreshInfo();
}

void TframePassp::RefreshInfo() {
    // Cleared first, so a failed lookup leaves blanks and not the texts of the previous passport.
    for (QLabel *l : {LblPasspType, LblPasspId, LblPasspCipher, LblPasspName})
        l->clear();
    TPasspInfo info;
    if (!HostPicker || !HostPicker->GetPasspInfo(&head_, &info))
        return;
    LblPasspType->setText(info.PasspTypeName);
    // The number comes from head_ itself, yet it appears only when the lookup succeeds.
    LblPasspId->setText(QString::number(head_.PasspID));
    LblPasspCipher->setText(info.Cipher);
    LblPasspName->setText(info.ParamName);
}

void TframePassp::BtnParamPickerClick() {
    if (!HostPicker)
        return;
    const TPasspHeadPtrList *list = HostPicker->SelectPassp(ChoiceFlag, &head_, 1, 0);
    // Exactly one head that is not null is accepted; an empty list or two heads leave the current
    // passport as it was.
    if (!list || list->size() != 1 || !list->front())
        return;
    // Copied by value, so the frame does not depend on the picker's list afterwards.
    head_ = *list->front();
    RefreshInfo();
    if (onChange_)
        onChange_(BtnParamPicker);
}

void TframePassp::BtnPasspInfoClick() {
    if (!HostPicker)
        return;
    // The window is placed 5 pixels right of and below the button's top left corner: a button at
    // (400, 300) on the screen gives (405, 305).
    const QPoint p = BtnPasspInfo->mapToGlobal(QPoint(0, 0));
    HostPicker->ShowPasspInfo(&head_, p.x() + 5, p.y() + 5);
}

void TframePassp::SetFrameEnabled(bool enabled) {
    setEnabled(enabled);
    GrpBoxPassp->setEnabled(enabled);
    // Qt keeps a widget that was disabled explicitly disabled when its parent is enabled again, so
    // each child must be switched in both directions.
    for (QWidget *w : GrpBoxPassp->findChildren<QWidget *>())
        w->setEnabled(enabled);
    // Starting from the parent's palette on each call is what drops the inactive text colour when
    // the frame is enabled again.
    QPalette p = GrpBoxPassp->parentWidget() ? GrpBoxPassp->parentWidget()->palette() : palette();
    if (!enabled)
        p.setColor(QPalette::WindowText, platform::gdi::ResolveColor(platform::color::systemColor(platform::color::InactiveCaption)));
    GrpBoxPassp->setPalette(p);
}

} // namespace emo
