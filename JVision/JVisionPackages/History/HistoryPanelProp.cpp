/*
 * Asks for a panel's name and comment in a small modal form and hands them back through the
 * caller's own strings. The form just holds the two edits and the accept and reject buttons;
 * ChangePanelProperties fills them, runs the form and copies the text back.
 */
#include "HistoryPanelProp.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TPanelPropForm::TPanelPropForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PanelPropForm"));
    setWindowTitle(QStringLiteral("Свойства группы"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    NameEdit = new QLineEdit(this);
    NameEdit->setToolTip(QStringLiteral("        Имя группы выводится на кнопке,\nпоэтому желательно, чтобы оно было кратким"));
    CommentEdit = new QLineEdit(this);
    CommentEdit->setToolTip(QStringLiteral("Комментарий к группе. Он будет появляться \nво сплывающей подсказке при "
                                           "наведении \nкурсора мыши на соответствующую кнопку."));
    form->addRow(QStringLiteral("Имя группы"), NameEdit);
    form->addRow(QStringLiteral("Комментарий"), CommentEdit);
    v->addLayout(form);
    auto *b = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(cancel);
    v->addLayout(b);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool ChangePanelProperties(QString &name, QString &comment) {
    TPanelPropForm f;
    f.NameEdit->setText(name);
    f.CommentEdit->setText(comment);
    // Cancel, Esc or closing the window leaves both strings as the caller passed them, so a caller
    // can prepare a suggested name first. An accepted empty name is returned as it is.
    if (f.exec() != QDialog::Accepted)
        return false;
    name = f.NameEdit->text();
    comment = f.CommentEdit->text();
    return true;
}
