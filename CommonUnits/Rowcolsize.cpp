#include "Rowcolsize.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

TfrmRowColSize::TfrmRowColSize(bool row, QWidget *parent) : QDialog(parent) {
    setObjectName("frmRowColSize");
    setWindowTitle(row ? QStringLiteral("Высота строки") : QStringLiteral("Ширина столбца"));
    HelpContext = row ? 46 : 45;
    auto *lay = new QVBoxLayout(this);
    auto *line = new QHBoxLayout;
    LblSize = new QLabel(row ? QStringLiteral("Высота строки:") : QStringLiteral("Ширина столбца:"), this);
    LblSize->setObjectName("LblSize");
    RxSpEdSize = new QSpinBox(this);
    RxSpEdSize->setObjectName("RxSpEdSize");
    RxSpEdSize->setRange(0, 32767);
    LblSize->setBuddy(RxSpEdSize);
    line->addWidget(LblSize);
    line->addWidget(RxSpEdSize, 1);
    lay->addLayout(line);
    auto *box = new QDialogButtonBox(this);
    BtnOk = box->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BtnCancel->setObjectName("BtnCancel");
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

int AskRowColSize(bool row, int &size, QWidget *parent) {
    TfrmRowColSize dlg(row, parent);
    dlg.RxSpEdSize->setValue(std::clamp(size, 0, 32767));
    if (dlg.exec() != QDialog::Accepted)
        return 2;
    size = dlg.RxSpEdSize->value();
    return 1;
}
