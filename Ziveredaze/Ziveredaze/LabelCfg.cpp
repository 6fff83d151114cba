/*
 * Lets the user type the text of a label in a small modal dialog and hands it back through the
 * caller's string, which changes only on OK.
 */
#include "LabelCfg.h"

#include "EditDesigner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLabelCfg::TfrmLabelCfg(QWidget *parent) : QDialog(parent) {
    setObjectName("frmLabelCfg");
    setWindowTitle("Свойства надписи");
    auto *v = new QVBoxLayout(this);
    auto *caption = new QLabel("Текст:", this);
    EdText = new QLineEdit("Новая надпись", this);
    EdText->setObjectName("EdText");
    caption->setBuddy(EdText);
    v->addWidget(caption);
    v->addWidget(EdText);
    v->addLayout(OkCancelRow(this, BtnOk, BtnCancel));
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // An empty text disables OK. This also covers an empty text from the caller, because replacing
    // the preset with it fires this signal.
    connect(EdText, &QLineEdit::textChanged, this, [this](const QString &t) { BtnOk->setEnabled(!t.isEmpty()); });
    resize(300, sizeHint().height());
}

int EditLabelText(int x, int y, bool adding, QString &text) {
    TfrmLabelCfg dlg;
    if (adding)
        dlg.setWindowTitle("Добавить надпись");
    else
        dlg.EdText->setText(text);
    dlg.EdText->selectAll();
    dlg.move(x, y);
    // Runs after the move, since it corrects the position the window already has.
    FitToWorkArea(&dlg);
    const int r = dlg.exec() == QDialog::Accepted ? 1 : 2;
    if (r == 1)
        text = dlg.EdText->text();
    return r;
}
