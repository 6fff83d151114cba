/*
 * Builds a fixed-size modal question whose only outcome is accepted or rejected; the
 * acknowledgement itself is left to the caller.
 */
#include "FormAlarmConfirm.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace switchtools {

TFormAlarmConfirm1::TFormAlarmConfirm1(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAlarmConfirm1"));
    setWindowTitle(QStringLiteral("Внимание"));
    // Replaces the whole set of flags, so hints not named here are dropped.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(300, 104);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 12, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("Заквитировать сигнал сигнализации?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(56, 12, 236, 32);
    Label1->setWordWrap(true);

    SpeedButton1 = new TPasspInfoButton(this);
    SpeedButton1->setGeometry(8, 68, 26, 26);
    // The button keeps a pointer to the dialog's own field, so a passport the caller writes there
    // after construction reaches it too.
    SpeedButton1->Head = &PasspHead;

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // The row is placed by hand: 134 + 75 + 8 gives the 217 of the next button, which ends at 292,
    // 8 pixels before the edge.
    OKBtn->setGeometry(134, 68, 75, 26);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(217, 68, 75, 26);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace switchtools
