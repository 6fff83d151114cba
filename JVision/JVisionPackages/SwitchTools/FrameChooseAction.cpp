/*
 * Pairs a list of fault actions with a voltage class selector and reports user changes in either
 * through one callback. The chosen action decides whether the selector is usable, so each path
 * that changes the action also runs ShowHideOpts.
 */
#include "FrameChooseAction.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace switchtools {

TFrameActions::TFrameActions(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameActions"));
    CBActions = new QComboBox(this);
    CBActions->setObjectName(QStringLiteral("CBActions"));
    CBActions->addItems(
        {QStringLiteral("Изменить цвет"), QStringLiteral("Выдавать ошибку"), QStringLiteral("Мерцание элемента")});
    CBActions->setCurrentIndex(1);
    FrameCBVoltClass1 = new TFrameCBVoltClass(this);
    FrameCBVoltClass1->setObjectName(QStringLiteral("FrameCBVoltClass1"));
    FrameCBVoltClass1->Init(0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CBActions, 1);
    layout->addWidget(FrameCBVoltClass1, 1);
    connect(CBActions, &QComboBox::activated, this, &TFrameActions::CBActionsChange);
    FrameCBVoltClass1->SetOnChange([this](QObject *) { CBVClassChange(); });
    ShowHideOpts();
}

int TFrameActions::GetAction() const {
    return CBActions->currentIndex();
}

void TFrameActions::SetAction(int action) {
    const QSignalBlocker block(CBActions);
    // An index outside the list clears the choice: 5 with three items gives -1, which also leaves
    // the class selector disabled.
    CBActions->setCurrentIndex(action >= 0 && action < CBActions->count() ? action : -1);
    ShowHideOpts();
}

void TFrameActions::CBActionsChange() {
    // The selector is brought up to date first, so the callback sees the frame in its final state.
    ShowHideOpts();
    if (onChange_)
        onChange_(this);
}

void TFrameActions::ShowHideOpts() {
    const int action = CBActions->currentIndex();
    FrameCBVoltClass1->SetEnabled(action == 0 || action == 2);
}

void TFrameActions::CBVClassChange() {
    if (onChange_)
        onChange_(this);
}

} // namespace switchtools
