#include "FormButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace switchtools {

TFormButtons MakeFormButtons(QWidget *form, const QString &okText) {
    TFormButtons b;
    b.Ok = new QPushButton(okText, form);
    b.Ok->setObjectName(QStringLiteral("ButtonOk"));
    b.Ok->setDefault(true);
    b.Cancel = new QPushButton(QStringLiteral("Отмена"), form);
    b.Cancel->setObjectName(QStringLiteral("ButtonCancel"));
    b.Apply = new QPushButton(QStringLiteral("Применить"), form);
    b.Apply->setObjectName(QStringLiteral("ButtonApply"));
    b.Row = new QHBoxLayout;
    b.Row->addStretch();
    b.Row->addWidget(b.Ok);
    b.Row->addWidget(b.Cancel);
    b.Row->addWidget(b.Apply);
    return b;
}

} // namespace switchtools
