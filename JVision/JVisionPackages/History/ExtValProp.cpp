/*
 * Builds the shared modal form for border frames and runs it for an analog border. The edit works
 * on a copy that goes back to the caller only when the dialog is accepted.
 */
#include "ExtValProp.h"

#include "ExtValFrame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The caller owns the returned dialog. The dialog becomes the parent of the frame and so deletes
// it; the frame must not be deleted separately.
QDialog *MakeBorderForm(const QString &objectName, const QString &caption, QWidget *frame) {
    auto *d = new QDialog(nullptr);
    d->setObjectName(objectName);
    d->setWindowTitle(caption);
    auto *v = new QVBoxLayout(d);
    frame->setParent(d);
    v->addWidget(frame);
    auto *b = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), d);
    // ChangeExtAValue finds the button by this name to replace its click handler, so the two
    // strings must stay equal.
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), d);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(cancel);
    v->addLayout(b);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return d;
}

bool ChangeExtAValue(TExtAValue *value, const QString &caption) {
    if (!value)
        return false;
    // Must outlive the form, since the frame holds pointers into it until the dialog is gone.
    TExtAValue work;
    value->AssignTo(work);
    auto *frame = new TfrExtAVal(nullptr);
    std::unique_ptr<QDialog> form(MakeBorderForm(QStringLiteral("fExtAVal"), caption, frame));
    frame->InitExtAValueFrame(&work);
    // "OK" takes the typed number first; a text that is no number keeps the form open.
    QObject::disconnect(form->findChild<QPushButton *>(QStringLiteral("OkButton")), nullptr, form.get(), nullptr);
    // The captured references stay valid because the handler can run only during exec below, while
    // this function's locals exist.
    QObject::connect(form->findChild<QPushButton *>(QStringLiteral("OkButton")), &QPushButton::clicked, form.get(),
                     [&] {
                         if (frame->TakeText())
                             form->accept();
                     });
    if (form->exec() != QDialog::Accepted)
        return false;
    // Reached only after TakeText succeeded, so the copy holds the typed number or the passport
    // choice.
    work.AssignTo(*value);
    return true;
}
