/*
 * Shows one passport and lets the user replace it through the host's picker. A head arrives by
 * Show or by Choose; both store it in head_, refresh the labels and then call OnChange. The picker
 * is looked up anew for each use, and without one the buttons do nothing.
 */
#include "SelectPasspFrame.h"

#include "MOClasses.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSelectPassp_Frame::TSelectPassp_Frame(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SelectPassp_Frame"));
    setMinimumSize(170, 103);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    GroupBox = new QGroupBox(QStringLiteral(" Паспорт "), this);
    outer->addWidget(GroupBox);
    auto *grid = new QGridLayout(GroupBox);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    auto caption = [&](const QString &text, int row) {
        auto *l = new QLabel(text, GroupBox);
        grid->addWidget(l, row, 0);
        return l;
    };
    auto value = [&](int row) {
        auto *l = new QLabel(GroupBox);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(l, row, 1);
        return l;
    };
    // Row 0 has no caption and stays hidden, though RefreshLabels still writes the station name
    // into it.
    StationLabel = value(0);
    StationLabel->hide();
    caption(QStringLiteral("Тип :"), 1);
    TypeLabel = value(1);
    caption(QStringLiteral("Идентификатор :"), 2);
    IdLabel = value(2);
    caption(QStringLiteral("Шифр :"), 3);
    CipherLabel = value(3);
    caption(QStringLiteral("Наименование :"), 4);
    NameLabel = value(4);
    NameLabel->setWordWrap(true);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout();
    SelectButton = new QPushButton(QStringLiteral("Выбрать"), GroupBox);
    SelectButton->setObjectName(QStringLiteral("SelectButton"));
    InfoButton = new QPushButton(QStringLiteral("Информация"), GroupBox);
    InfoButton->setObjectName(QStringLiteral("InfoButton"));
    buttons->addStretch();
    buttons->addWidget(SelectButton);
    buttons->addWidget(InfoButton);
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(SelectButton, &QPushButton::clicked, this, [this] { Choose(); });
    connect(InfoButton, &QPushButton::clicked, this, [this] { ShowInfo(); });
}

// Asks the picker to close its passport window along with the frame, whether or not ShowInfo was
// used.
TSelectPassp_Frame::~TSelectPassp_Frame() {
    if (IJVParamPicker *p = picker())
        p->ClosePasspInfo();
}

IJVParamPicker *TSelectPassp_Frame::picker() const {
    TJVControl *host = MOPackageHost();
    return host ? host->GetInterface<IJVParamPicker>() : nullptr;
}

// OnChange runs even when the head equals the old one, so a handler that calls Show again without
// a condition would recurse endlessly.
void TSelectPassp_Frame::Show(const TPasspHead &head) {
    head_ = head;
    RefreshLabels();
    if (OnChange)
        OnChange();
}

// Without a picker the texts come from a default TPasspInfo, but the number is still right because
// it is read from head_. OnChange is not called here.
void TSelectPassp_Frame::RefreshLabels() {
    TPasspInfo info;
    if (IJVParamPicker *p = picker())
        p->GetPasspInfo(&head_, &info);
    StationLabel->setText(info.StationName);
    TypeLabel->setText(info.PasspTypeName);
    IdLabel->setText(QString::number(head_.PasspID));
    CipherLabel->setText(info.Cipher);
    NameLabel->setText(info.ParamName);
}

void TSelectPassp_Frame::Choose() {
    IJVParamPicker *p = picker();
    if (!p)
        return;
    TPasspHeadPtrList *list = p->SelectPassp(Kind, &head_, 0, 1);
    // A null list, an empty one or a null first entry keeps the present head, and OnChange stays
    // silent. Otherwise the head is copied, so head_ does not depend on the list afterwards.
    if (list && !list->empty() && list->front()) {
        head_ = *list->front();
        RefreshLabels();
        if (OnChange)
            OnChange();
    }
}

void TSelectPassp_Frame::ShowInfo() {
    if (IJVParamPicker *p = picker()) {
        const QPoint at = mapToGlobal(QPoint(0, 0));
        p->ShowPasspInfo(&head_, at.x(), at.y());
    }
}
