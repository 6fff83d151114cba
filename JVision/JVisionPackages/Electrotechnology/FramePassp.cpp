/*
 * Shows one passport and lets the user choose another through the host's picker. head_ is the
 * single source: ShowPassp and a successful choice set it, refresh derives the four labels from
 * it, and the owning dialog reads it back through Passp. The change notifier runs after a user's
 * choice but not after ShowPassp, so a dialog can load values without marking itself changed.
 */
#include "FramePassp.h"

#include "EtMain.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace et {

TFramePassp::TFramePassp(const QString &caption, QWidget *parent) : QFrame(parent) {
    setFixedSize(260, 100);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    GrpBoxPassp = new QGroupBox(caption, this);
    GrpBoxPassp->setObjectName(QStringLiteral("GrpBoxPassp"));
    outer->addWidget(GrpBoxPassp);
    auto *grid = new QGridLayout(GrpBoxPassp);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    const char *names[] = {"LblPasspType", "LblPasspId", "LblPasspCipher", "LblPasspName"};
    const QString captions[] = {QStringLiteral("Тип"), QStringLiteral("Идентификатор"), QStringLiteral("Шифр"),
                                QStringLiteral("Наименование")};
    // Addresses of the member pointers, so the loop can create the labels and store them in their
    // fields.
    QLabel **values[] = {&LblPasspType, &LblPasspId, &LblPasspCipher, &LblPasspName};
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(captions[row], GrpBoxPassp), row, 0);
        *values[row] = new QLabel(GrpBoxPassp);
        (*values[row])->setObjectName(QString::fromLatin1(names[row]));
        (*values[row])->setFixedWidth(150);
        grid->addWidget(*values[row], row, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnParamPicker = new QPushButton(QStringLiteral("Выбрать"), GrpBoxPassp);
    BtnParamPicker->setToolTip(QStringLiteral("Выбрать паспорт"));
    BtnPasspInfo = new QPushButton(QStringLiteral("Информация"), GrpBoxPassp);
    BtnPasspInfo->setToolTip(QStringLiteral("Отобразить окно с информацией о паспорте"));
    buttons->addWidget(BtnParamPicker);
    buttons->addWidget(BtnPasspInfo);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(BtnParamPicker, &QPushButton::clicked, this, [this] {
        if (!HostPicker)
            return;
        const TPasspHeadPtrList *chosen = HostPicker->SelectPassp(ChoiceFlag, &head_, 0, 1);
        // Anything but exactly one chosen passport leaves head_ and the labels as they were and
        // sends no notice.
        if (!chosen || chosen->size() != 1 || !chosen->front())
            return;
        // head_ is set before the notifier runs, so a listener that calls Passp gets the new
        // passport.
        head_ = *chosen->front();
        refresh();
        if (notifier_)
            notifier_(BtnParamPicker);
    });
    connect(BtnPasspInfo, &QPushButton::clicked, this, [this] {
        if (!HostPicker)
            return;
        const QPoint at = BtnPasspInfo->mapToGlobal(QPoint(0, 0)) + QPoint(5, 5);
        HostPicker->ShowPasspInfo(&head_, at.x(), at.y());
    });
}

// Closes the information window the frame may have opened. Exceptions are caught because one that
// left a destructor would end the program.
TFramePassp::~TFramePassp() {
    try {
        if (HostPicker)
            HostPicker->ClosePasspInfo();
    } catch (...) {
    }
}

void TFramePassp::ShowPassp(const TPasspHead &head) {
    head_ = head;
    refresh();
}

// The labels are cleared first, so a passport the host cannot look up, or a missing picker, shows
// as blank instead of keeping the previous passport's texts.
void TFramePassp::refresh() {
    LblPasspType->clear();
    LblPasspId->clear();
    LblPasspCipher->clear();
    LblPasspName->clear();
    TPasspInfo info;
    if (HostPicker && HostPicker->GetPasspInfo(&head_, &info)) {
        LblPasspType->setText(info.PasspTypeName);
        LblPasspId->setText(QString::number(head_.PasspID));
        LblPasspCipher->setText(info.Cipher);
        LblPasspName->setText(info.ParamName);
    }
}

} // namespace et
