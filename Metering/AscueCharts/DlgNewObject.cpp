/*
 * Asks which kind of object to add at the focused tree node and returns the answer as an enum
 * value. The constructor only lays out the controls; AddNewObj decides from the focused node and
 * the two permission flags which radio buttons can be picked and which one starts checked, then
 * runs the dialog modally. The dialog lives on the stack, and DlgNewObj points to it only while
 * AddNewObj runs.
 */
#include "DlgNewObject.h"

#include "VTAscue.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TDlgNewObj *DlgNewObj = nullptr;

TDlgNewObj::TDlgNewObj(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("DlgNewObj"));
    setFixedSize(302, 172);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 8, 286, 122);
    Label1 = new QLabel(QStringLiteral("Укажите тип нового объекта:"), this);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    Label1->setGeometry(18, 14, 270, 20);
    auto radio = [this](const char *name, const QString &text, int y) {
        auto *b = new QRadioButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(28, y, 260, 22);
        return b;
    };
    RBtnUnlinked = radio("RBtnUnlinked", QStringLiteral("структурный объект"), 38);
    RBtnUSPD = radio("RBtnUSPD", QStringLiteral("объект учета (УСПД)"), 60);
    RBtnTU = radio("RBtnTU", QStringLiteral("точка учета внутри объекта учета"), 82);
    RBtnTUclone = radio("RBtnTUclone", QStringLiteral("точка учета на основе выделенной"), 104);
    BitBtn4 = new QPushButton(QStringLiteral("Готово"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setDefault(true);
    BitBtn4->setGeometry(118, 138, 84, 26);
    BitBtn3 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(210, 138, 84, 26);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

TNewObjectsKinds AddNewObj(TVTAscue *VTAscue, bool AllowUSPD, bool AllowTU) {
    TDlgNewObj dlg(VTAscue ? VTAscue->window() : QApplication::activeWindow());
    DlgNewObj = &dlg;
    // Declared after dlg and so destroyed before it: the global is null again before the dialog
    // dies, on each return path and on an exception.
    struct Forget {
        ~Forget() { DlgNewObj = nullptr; }
    } forget;
    // The focused node is read before the selection is cleared and then becomes the selected row,
    // so the highlight matches the node the choice is based on.
    TAscueNode *focused = VTAscue ? VTAscue->FocusedNode() : nullptr;
    if (VTAscue) {
        VTAscue->clearSelection();
        if (focused)
            VTAscue->selectionModel()->select(VTAscue->Model()->indexOf(focused),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        dlg.setWindowTitle(QStringLiteral("Новый объект ") + VTAscue->windowTitle());
    } else {
        dlg.setWindowTitle(QStringLiteral("Новый объект "));
    }
    dlg.RBtnUnlinked->setEnabled(true);
    QRadioButton *checked = dlg.RBtnUnlinked;
    if (VTAscue && VTAscue->IsUSPD(focused)) {
        dlg.RBtnUSPD->setEnabled(AllowUSPD);
        dlg.RBtnTU->setEnabled(AllowTU);
        dlg.RBtnTUclone->setEnabled(false);
        // The most specific permitted kind starts checked: with AllowTU false and AllowUSPD true
        // it is RBtnUSPD, with both false RBtnUnlinked, which stays enabled in each case.
        checked = AllowTU ? dlg.RBtnTU : AllowUSPD ? dlg.RBtnUSPD : dlg.RBtnUnlinked;
    } else if (VTAscue && VTAscue->IsTU(focused)) {
        dlg.RBtnUSPD->setEnabled(false);
        dlg.RBtnTU->setEnabled(AllowTU);
        dlg.RBtnTUclone->setEnabled(AllowTU);
        checked = AllowTU ? dlg.RBtnTUclone : dlg.RBtnUnlinked;
    } else {
        // Any other node, and no focused node: a structural object or a controller.
        dlg.RBtnUSPD->setEnabled(AllowUSPD);
        dlg.RBtnTU->setEnabled(false);
        dlg.RBtnTUclone->setEnabled(false);
    }
    // The radio buttons share the dialog as parent, so Qt keeps them exclusive and at most one
    // test after exec succeeds.
    checked->setChecked(true);
    if (QWidget *o = dlg.parentWidget())
        dlg.move(o->geometry().center() - dlg.rect().center());
    if (dlg.exec() != QDialog::Accepted)
        return nokNothing;
    if (dlg.RBtnUnlinked->isChecked())
        return nokUnlinked;
    if (dlg.RBtnUSPD->isChecked())
        return nokUSPD;
    if (dlg.RBtnTU->isChecked())
        return nokTU;
    if (dlg.RBtnTUclone->isChecked())
        return nokTUclone;
    return nokNothing;
}
