/*
 * Shows one passport and lets the user replace it or look at its details through the host's
 * JVParamPicker. PasspHead is the state everything starts from: SetPasspHead and ChooseClick
 * change it, RefreshInfo turns it into label texts, and then the owner's handler is told. The
 * picker may be absent or throw, so each call to it is preceded by a null check and wrapped in a
 * try block.
 */
#include "SelPas.h"

#include "GridMain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hxgrid {

TSelectPasspFrame::TSelectPasspFrame(QWidget *parent) : QWidget(parent) {
    setMinimumSize(170, 103);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new QGroupBox(QStringLiteral(" Паспорт "), this);
    outer->addWidget(box);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(0);
    const char *captions[5] = {"Имя станции :", "Тип :", "Идентификатор :", "Шифр :", "Наименование :"};
    // Addresses of the label members, so the loop can create each label and store it in its
    // member. The order must match captions: index 3 is the cipher in both.
    QLabel **values[5] = {&StationName, &TypeName, &PasspID, &Cipher, &FullName};
    for (int i = 0; i < 5; ++i) {
        auto *caption = new QLabel(QString::fromUtf8(captions[i]), box);
        *values[i] = new QLabel(QStringLiteral("________"), box);
        (*values[i])->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(caption, i, 0);
        grid->addWidget(*values[i], i, 1);
        // The station row stays hidden, yet its label must exist because RefreshInfo writes to it.
        if (i == 0) {
            caption->hide();
            StationName->hide();
        }
    }
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ChooseButton = new QPushButton(QStringLiteral("Выбрать"), box);
    InfoButton = new QPushButton(QStringLiteral("Информация"), box);
    buttons->addWidget(ChooseButton);
    buttons->addWidget(InfoButton);
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(ChooseButton, &QPushButton::clicked, this, &TSelectPasspFrame::ChooseClick);
    connect(InfoButton, &QPushButton::clicked, this, &TSelectPasspFrame::InfoClick);
}

// An exception leaving a destructor would end the program, hence the catch around closing the
// information window.
TSelectPasspFrame::~TSelectPasspFrame() {
    try {
        if (hxgrid::JVParamPicker)
            hxgrid::JVParamPicker->ClosePasspInfo();
    } catch (...) {
    }
}

// The labels are refreshed before the handler runs, so it already sees the new PasspInfo. It is
// called even when the head is the same as before.
void TSelectPasspFrame::SetPasspHead(const TPasspHead &head) {
    PasspHead = head;
    RefreshInfo();
    if (handler_)
        handler_(this);
}

void TSelectPasspFrame::RefreshInfo() {
    // Cleared first so that a missing picker does not leave the previous passport's texts on
    // display. The number is taken from PasspHead and is shown either way.
    PasspInfo = TPasspInfo{};
    try {
        if (hxgrid::JVParamPicker)
            hxgrid::JVParamPicker->GetPasspInfo(&PasspHead, &PasspInfo);
    } catch (...) {
    }
    StationName->setText(PasspInfo.StationName);
    TypeName->setText(PasspInfo.PasspTypeName);
    PasspID->setText(QString::number(PasspHead.PasspID));
    Cipher->setText(PasspInfo.Cipher);
    FullName->setText(PasspInfo.ParamName);
}

void TSelectPasspFrame::ChooseClick() {
    if (!hxgrid::JVParamPicker)
        return;
    try {
        TPasspHeadPtrList *list = hxgrid::JVParamPicker->SelectPassp(ValueKind, &PasspHead, 1, 0);
        // No list, an empty list or a null first entry means nothing was chosen: the head stays
        // and the handler is not called. Otherwise the first head is copied, so the list is not
        // needed afterwards.
        if (!list || list->empty() || !list->front())
            return;
        PasspHead = *list->front();
    } catch (...) {
        return;
    }
    RefreshInfo();
    if (handler_)
        handler_(this);
}

void TSelectPasspFrame::InfoClick() {
    if (!hxgrid::JVParamPicker)
        return;
    // The picker takes screen coordinates, here those of the frame's top left corner.
    const QPoint p = mapToGlobal(QPoint(0, 0));
    try {
        hxgrid::JVParamPicker->ShowPasspInfo(&PasspHead, p.x(), p.y());
    } catch (...) {
    }
}

} // namespace hxgrid
