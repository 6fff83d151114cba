/*
 * A widget that shows one selected record in a group box and lets the user pick another or open
 * its details. Both SetPasspHead and the choose button store a new PasspHead, refill the labels
 * through RefreshInfo and then call the notifier. Lookups and dialogs go through the global
 * JVParamPicker; without it the buttons do nothing, and exceptions from it are swallowed here.
 */
#include "lSelectPassp.h"

#include "MainFigures3D.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using figures3d::JVParamPicker;

TSelectPasspFrame::TSelectPasspFrame(QWidget *parent) : QWidget(parent) {
    setObjectName("TSelectPasspFrame");
    resize(170, 108);
    setMinimumSize(170, 103);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PasspInfoGroupBox = new QGroupBox(QStringLiteral(" Паспорт "), this);
    outer->addWidget(PasspInfoGroupBox);
    auto *grid = new QGridLayout(PasspInfoGroupBox);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(1);
    auto pair = [&](int row, const char *caption, QLabel *&name, QLabel *&value) {
        name = new QLabel(QString::fromUtf8(caption), PasspInfoGroupBox);
        value = new QLabel(QStringLiteral("________"), PasspInfoGroupBox);
        value->setMinimumWidth(10);
        // The ignored width hint keeps a long value from widening the frame; the stretch on column
        // 1 gives it the space left.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row, 1);
    };
    pair(0, "Имя станции :", StationNameLabel_, StationNameLabel);
    pair(1, "Тип :", PasspTypeNameLabel_, PasspTypeNameLabel);
    pair(2, "Идентификатор :", PasspIDLabel_, PasspIDLabel);
    pair(3, "Шифр :", ParametrIDLabel_, ParametrIDLabel);
    pair(4, "Наименование :", FullNameLabel_, FullNameLabel);
    // The station row is hidden but must exist, because RefreshInfo still writes to it.
    StationNameLabel_->hide();
    StationNameLabel->hide();
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ChoosePasspBitBtn = new QPushButton(QStringLiteral("Выбрать"), PasspInfoGroupBox);
    PasspInfoBitBtn = new QPushButton(QStringLiteral("Информация"), PasspInfoGroupBox);
    buttons->addWidget(ChoosePasspBitBtn);
    buttons->addWidget(PasspInfoBitBtn);
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(ChoosePasspBitBtn, &QPushButton::clicked, this, &TSelectPasspFrame::ChoosePasspBitBtnClick);
    connect(PasspInfoBitBtn, &QPushButton::clicked, this, &TSelectPasspFrame::PasspInfoBitBtnClick);
}

// Runs whether or not this frame opened the info window. An exception leaving a destructor would
// end the program, hence the catch.
TSelectPasspFrame::~TSelectPasspFrame() {
    try {
        if (JVParamPicker)
            JVParamPicker->ClosePasspInfo();
    } catch (...) {
    }
}

// Notifies even for an unchanged head, so a notifier that calls this unconditionally would recurse
// without end.
void TSelectPasspFrame::SetPasspHead(const TPasspHead &head) {
    PasspHead = head;
    RefreshInfo();
    if (notifier_)
        notifier_(this);
}

void TSelectPasspFrame::RefreshInfo() {
    // Cleared first, so a failed lookup does not leave the previous record's texts on display.
    PasspInfo = TPasspInfo{};
    try {
        if (JVParamPicker)
            JVParamPicker->GetPasspInfo(&PasspHead, &PasspInfo);
    } catch (...) {
    }
    StationNameLabel->setText(PasspInfo.StationName);
    PasspTypeNameLabel->setText(PasspInfo.PasspTypeName);
    // Taken from the head itself, so the number appears even when the lookup fails.
    PasspIDLabel->setText(QString::number(PasspHead.PasspID));
    ParametrIDLabel->setText(PasspInfo.Cipher);
    FullNameLabel->setText(PasspInfo.ParamName);
}

void TSelectPasspFrame::ChoosePasspBitBtnClick() {
    if (!JVParamPicker)
        return;
    try {
        TPasspHeadPtrList *list = JVParamPicker->SelectPassp(ValueKind, &PasspHead, 0, 1);
        // No list, an empty one or a null first entry counts as no choice: the old head stays and
        // nobody is notified.
        if (!list || list->empty() || !list->front())
            return;
        // Only the first entry is used, and it is copied, so no pointer into the list is kept.
        PasspHead = *list->front();
    } catch (...) {
        return;
    }
    // Refreshed before notifying, so the listener finds PasspInfo and the labels up to date.
    RefreshInfo();
    if (notifier_)
        notifier_(this);
}

void TSelectPasspFrame::PasspInfoBitBtnClick() {
    if (!JVParamPicker)
        return;
    // The frame's top left corner in screen coordinates.
    const QPoint p = mapToGlobal(QPoint(0, 0));
    try {
        JVParamPicker->ShowPasspInfo(&PasspHead, p.x(), p.y());
    } catch (...) {
    }
}
