#include "FormClickActions.h"

#include "SwitchToolsRegisterAllClasses.h"

#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace switchtools {

TPasspInfoButton::TPasspInfoButton(QWidget *parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("SpeedButton1"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    setIconSize(QSize(16, 16));
    setToolTip(QStringLiteral("Информация о паспорте"));
}

void TPasspInfoButton::mousePressEvent(QMouseEvent *event) {
    QToolButton::mousePressEvent(event);
    IJVParamPicker *picker = JVParamPicker;
    if (!picker || !Head)
        return;
    const QPoint at = event->globalPosition().toPoint();
    try {
        picker->ShowPasspInfo(Head, at.x(), at.y());
    } catch (...) {
    }
}

TFormClickAction::TFormClickAction(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormClickAction"));
    setWindowTitle(QStringLiteral(" Выберите действие"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(262, 122);

    RadioGroup1 = new QGroupBox(QStringLiteral(" Действие "), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(6, 4, 250, 70);
    RadioWrite = new QRadioButton(QStringLiteral("Записать значение"), RadioGroup1);
    RadioWrite->setObjectName(QStringLiteral("RadioWrite"));
    RadioWrite->setGeometry(10, 20, 232, 18);
    RadioAck = new QRadioButton(QStringLiteral("Заквитировать звуковой сигнал"), RadioGroup1);
    RadioAck->setObjectName(QStringLiteral("RadioAck"));
    RadioAck->setGeometry(10, 44, 232, 18);
    RadioWrite->setChecked(true);

    SpeedButton1 = new TPasspInfoButton(this);
    SpeedButton1->setGeometry(6, 86, 26, 26);
    SpeedButton1->Head = &PasspHead;

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(96, 86, 75, 26);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(181, 86, 75, 26);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormClickAction::ItemIndex() const {
    if (RadioWrite->isChecked())
        return 0;
    return RadioAck->isChecked() ? 1 : -1;
}

} // namespace switchtools
