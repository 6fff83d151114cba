#include "MOGroupPropForm.h"

#include "DialogUtils.h"
#include "MOClasses.h"
#include "MOGroups.h"
#include "Mnemo.h"
#include "SelectPasspFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMOGroupPropForm::TMOGroupPropForm(TMOGroup *group, const QPoint &at, QWidget *parent)
    : QDialog(parent), group_(group) {
    setObjectName(QStringLiteral("MOGroupPropForm"));
    setWindowTitle(QStringLiteral("Свойства группы объектов"));
    auto *layout = new QVBoxLayout(this);
    auto *nameLabel = new QLabel(QStringLiteral("Имя группы"), this);
    GroupNameEdit = new QLineEdit(this);
    GroupNameEdit->setObjectName(QStringLiteral("GroupNameEdit"));
    layout->addWidget(nameLabel);
    layout->addWidget(GroupNameEdit);
    ConnectedCheckBox = new QCheckBox(QStringLiteral("Привязка к параметру "), this);
    ConnectedCheckBox->setObjectName(QStringLiteral("ConnectedCheckBox"));
    layout->addWidget(ConnectedCheckBox);
    PasspFrame = new TSelectPassp_Frame(this);
    PasspFrame->Kind = 2;
    PasspFrame->OnChange = [] {};
    layout->addWidget(PasspFrame);
    auto *whenRow = new QHBoxLayout();
    VisibleWhenLabel = new QLabel(QStringLiteral("Группа отображается при"), this);
    VisibleWhenComboBox = new QComboBox(this);
    VisibleWhenComboBox->setObjectName(QStringLiteral("VisibleWhenComboBox"));
    VisibleWhenComboBox->addItems({QStringLiteral("единице"), QStringLiteral("нуле"), QStringLiteral("ошибке")});
    whenRow->addWidget(VisibleWhenLabel);
    whenRow->addWidget(VisibleWhenComboBox, 1);
    layout->addLayout(whenRow);
    jv::addDialogButtons(layout, this, OkButton, CancelButton);

    GroupNameEdit->setText(group->Name);
    ConnectedCheckBox->setChecked(group->Connected);
    VisibleWhenComboBox->setCurrentIndex(group->VisibleWhen <= 2 ? group->VisibleWhen : 0);
    PasspFrame->Show(group->Passp);

    connect(ConnectedCheckBox, &QCheckBox::clicked, this, [this] { ConnectedClicked(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    jv::applyTranslucency(this);
    jv::makeDraggable(this);
    adjustSize();
    move(at);
    JVMOI::BringFormToDisplay(this);
    // The check box's state applied as if clicked.
    ConnectedClicked();
}

void TMOGroupPropForm::applyEnabling() {
    const bool on = ConnectedCheckBox->isChecked();
    PasspFrame->setEnabled(on);
    VisibleWhenComboBox->setEnabled(on);
    VisibleWhenLabel->setEnabled(on);
}

void TMOGroupPropForm::ConnectedClicked() {
    applyEnabling();
    const TPasspHead &h = PasspFrame->Head();
    if (ConnectedCheckBox->isChecked() && h.StationID == 0 && h.PasspType == 0 && h.GroupID == 0 && h.PasspID == 0)
        PasspFrame->Choose();
}

void TMOGroupPropForm::Confirm() {
    group_->Name = GroupNameEdit->text();
    group_->Passp = PasspFrame->Head();
    TJVControl *host = MOPackageHost();
    IJVParamPicker *picker = host ? host->GetInterface<IJVParamPicker>() : nullptr;
    group_->ValueKind = picker ? picker->GetPasspValueType(&group_->Passp) : 0;
    group_->Connected = ConnectedCheckBox->isChecked();
    group_->VisibleWhen = static_cast<uint8_t>(std::max(0, VisibleWhenComboBox->currentIndex()));
    accept();
}

bool ShowGroupProperties(TMOGroup *group) {
    if (!group)
        return false;
    const TMOGroup::Bounds b = group->GetBounds();
    const QPoint at = MnemoPointToScreen(QPoint(RoundCoord(b.Left), RoundCoord(b.Top)));
    TMOGroupPropForm form(group, at);
    return form.exec() == QDialog::Accepted;
}
