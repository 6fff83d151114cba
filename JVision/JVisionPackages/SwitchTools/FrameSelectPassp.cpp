/*
 * Shows one passport and lets the user replace it through the host's picker, together with a
 * choice between the values 1 and 0. The head is the frame's own state, and the information shown
 * is fetched from the picker for that head. A new head goes through SetPasspHead, which stores it,
 * refreshes the labels and then tells the owner. The picker may be absent or throw: its calls are
 * guarded, so the frame then goes on with empty information or an unchanged choice.
 */
#include "FrameSelectPassp.h"

#include "SwitchToolsRegisterAllClasses.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace switchtools {

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text = {}) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TSelectPasspFrame::TSelectPasspFrame(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("SelectPasspFrame"));
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

    LabelStation = makeLabel(GroupBox1, "LabelStation");
    LabelPasspType = makeLabel(GroupBox1, "LabelPasspType");
    LabelID = makeLabel(GroupBox1, "LabelID");
    LabelCipher = makeLabel(GroupBox1, "LabelCipher");
    LabelName = makeLabel(GroupBox1, "LabelName");
    LabelName->setWordWrap(true);
    // Lets the user select the passport's texts with the mouse and copy them.
    for (QLabel *l : {LabelStation, LabelPasspType, LabelID, LabelCipher, LabelName})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);

    ChoosePasspBitBtn = new QPushButton(QStringLiteral("Выбрать"), GroupBox1);
    ChoosePasspBitBtn->setObjectName(QStringLiteral("ChoosePasspBitBtn"));
    // In a dialog an auto-default button could be pressed by Enter, which would open the host's
    // choice by accident.
    ChoosePasspBitBtn->setAutoDefault(false);
    PasspInfoBitBtn = new QPushButton(QStringLiteral("Информация"), GroupBox1);
    PasspInfoBitBtn->setObjectName(QStringLiteral("PasspInfoBitBtn"));
    PasspInfoBitBtn->setAutoDefault(false);

    LabelValue = makeLabel(GroupBox1, "LabelValue");
    RadioButton1 = new QRadioButton(QStringLiteral("1"), GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton0 = new QRadioButton(QStringLiteral("0"), GroupBox1);
    RadioButton0->setObjectName(QStringLiteral("RadioButton0"));
    // Checked before the signals are connected, so the initial choice reports nothing. The two
    // buttons exclude each other because they share a parent.
    RadioButton1->setChecked(true);

    auto *info = new QGridLayout;
    info->addWidget(LabelStation, 0, 0, 1, 2);
    info->addWidget(LabelPasspType, 1, 0, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("Идентификатор :"), GroupBox1), 2, 0);
    info->addWidget(LabelID, 2, 1);
    info->addWidget(new QLabel(QStringLiteral("Шифр :"), GroupBox1), 3, 0);
    info->addWidget(LabelCipher, 3, 1);
    info->addWidget(new QLabel(QStringLiteral("Наименование :"), GroupBox1), 4, 0, Qt::AlignTop);
    info->addWidget(LabelName, 4, 1);
    info->setColumnStretch(1, 1);

    auto *value = new QHBoxLayout;
    value->addWidget(LabelValue);
    value->addWidget(RadioButton1);
    value->addWidget(RadioButton0);
    value->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ChoosePasspBitBtn);
    buttons->addWidget(PasspInfoBitBtn);

    auto *box = new QVBoxLayout(GroupBox1);
    box->addLayout(info);
    box->addStretch();
    box->addLayout(value);
    box->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GroupBox1);

    connect(ChoosePasspBitBtn, &QPushButton::clicked, this, &TSelectPasspFrame::ChoosePasspBitBtnClick);
    connect(PasspInfoBitBtn, &QPushButton::clicked, this, &TSelectPasspFrame::PasspInfoBitBtnClick);
    for (QRadioButton *b : {RadioButton1, RadioButton0})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // Switching the choice toggles both buttons. Reacting only to the one turned on gives
            // one callback per change instead of two.
            if (on)
                ShowRadioButtonClick();
        });
    // The head is still all zeros here, so the ID label starts as 0.
    RefreshInfo();
}

TSelectPasspFrame::~TSelectPasspFrame() {
    // An exception leaving a destructor would end the program, so a failure of the host is
    // swallowed.
    try {
        if (IJVParamPicker *picker = JVParamPicker)
            picker->ClosePasspInfo();
    } catch (...) {
    }
}

void TSelectPasspFrame::changed() {
    if (onChange_)
        onChange_(this);
}

void TSelectPasspFrame::SetPasspHead(const TPasspHead &head) {
    head_ = head;
    // Refreshed before the callback, so an owner that calls GetPasspInfo from it gets the
    // information taken for the new head.
    RefreshInfo();
    changed();
}

void TSelectPasspFrame::RefreshInfo() {
    // Cleared first, so that without a picker the previous passport's texts do not stay beside the
    // new ID.
    info_ = TPasspInfo();
    try {
        if (IJVParamPicker *picker = JVParamPicker)
            picker->GetPasspInfo(&head_, &info_);
    } catch (...) {
    }
    LabelStation->setText(info_.StationName);
    LabelPasspType->setText(info_.PasspTypeName);
    // The ID is taken from the head and not from the host's information, so it is shown even when
    // that information could not be had.
    LabelID->setText(QString::number(head_.PasspID));
    LabelCipher->setText(info_.Cipher);
    LabelName->setText(info_.ParamName);
}

void TSelectPasspFrame::ChoosePasspBitBtnClick() {
    IJVParamPicker *picker = JVParamPicker;
    if (!picker)
        return;
    TPasspHead chosen{};
    bool got = false;
    try {
        // The host gets a pointer to a copy, so head_ changes only through SetPasspHead.
        const TPasspHead preset = head_;
        // A null list, an empty list and a null first entry all leave the current passport as it
        // is, and the owner is not called.
        if (TPasspHeadPtrList *list = picker->SelectPassp(Kind, &preset, 1, 0))
            if (!list->empty() && list->front()) {
                // The head is copied by value, so the list is not needed after this block.
                chosen = *list->front();
                got = true;
            }
    } catch (...) {
        got = false;
    }
    // Done outside the try block, so an exception from the owner's callback is not swallowed
    // together with the host's errors.
    if (got)
        SetPasspHead(chosen);
}

void TSelectPasspFrame::PasspInfoBitBtnClick() {
    try {
        if (IJVParamPicker *picker = JVParamPicker) {
            // The host is given screen coordinates, so the corner of the frame has to be
            // converted.
            const QPoint at = mapToGlobal(QPoint(0, 0));
            picker->ShowPasspInfo(&head_, at.x(), at.y());
        }
    } catch (...) {
    }
}

void TSelectPasspFrame::ShowRadioButtonClick() {
    changed();
}

bool TSelectPasspFrame::GetValue() const {
    return RadioButton1->isChecked();
}

void TSelectPasspFrame::SetValue(bool one) {
    // Both buttons are blocked because checking one also unchecks the other, and each has its
    // toggled signal connected.
    const QSignalBlocker b1(RadioButton1), b0(RadioButton0);
    (one ? RadioButton1 : RadioButton0)->setChecked(true);
}

// Hiding does not alter the choice; GetValue still returns the checked button.
void TSelectPasspFrame::SetValueButtonsVisible(bool visible) {
    LabelValue->setVisible(visible);
    RadioButton1->setVisible(visible);
    RadioButton0->setVisible(visible);
}

void TSelectPasspFrame::SetValueCaption(const QString &text) {
    LabelValue->setText(text);
}

void TSelectPasspFrame::SetEnabled(bool enabled) {
    // Searching the children also reaches the caption labels that have no member. Each child's own
    // enabled state is overwritten, so a button disabled separately is enabled again by
    // SetEnabled(true).
    for (QWidget *w : GroupBox1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(enabled);
    GroupBox1->setEnabled(enabled);
}

} // namespace switchtools
