/*
 * Builds the dialog's controls, reads and writes the search settings through them, and turns
 * button clicks into signals. The replacement field and the two replace buttons are made only in
 * Replace mode, so their pointers stay null in Find mode and the methods that use them test for
 * that. The widgets themselves hold the texts and options: getters read them and setters write
 * them, with no second copy to keep in step. Every change of the search text, typed or set by
 * code, runs updateButtons, which disables the request buttons while that text is empty.
 */
#include "Platform/FindDialog/FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace platform {

FindDialog::FindDialog(QWidget *parent, Mode mode) : QDialog(parent), mode_(mode) {
    const bool replacing = mode == Mode::Replace;
    setObjectName(replacing ? "ReplaceDialog" : "FindDialog");
    setWindowTitle(replacing ? "Заменить" : "Найти");
    setModal(false);

    auto *fields = new QGridLayout;
    auto *lblFind = new QLabel("&Что:", this);
    EdFind = new QLineEdit(this);
    EdFind->setObjectName("EdFind");
    lblFind->setBuddy(EdFind);
    fields->addWidget(lblFind, 0, 0);
    fields->addWidget(EdFind, 0, 1);
    if (replacing) {
        lblReplace_ = new QLabel("Ч&ем:", this);
        EdReplace = new QLineEdit(this);
        EdReplace->setObjectName("EdReplace");
        lblReplace_->setBuddy(EdReplace);
        fields->addWidget(lblReplace_, 1, 0);
        fields->addWidget(EdReplace, 1, 1);
    }

    ChBoxWholeWord = new QCheckBox("Только слово &целиком", this);
    ChBoxWholeWord->setObjectName("ChBoxWholeWord");
    ChBoxMatchCase = new QCheckBox("С учетом &регистра", this);
    ChBoxMatchCase->setObjectName("ChBoxMatchCase");
    GrBoxDirection = new QGroupBox("Направление", this);
    GrBoxDirection->setObjectName("GrBoxDirection");
    // Both radio buttons need the group box as their parent: Qt makes radio buttons with the same
    // parent exclusive, which setOptions relies on.
    RBtnUp = new QRadioButton("&Вверх", GrBoxDirection);
    RBtnUp->setObjectName("RBtnUp");
    RBtnDown = new QRadioButton("Вн&из", GrBoxDirection);
    RBtnDown->setObjectName("RBtnDown");
    RBtnDown->setChecked(true);
    auto *dir = new QHBoxLayout(GrBoxDirection);
    dir->addWidget(RBtnUp);
    dir->addWidget(RBtnDown);

    auto *checks = new QVBoxLayout;
    checks->addWidget(ChBoxWholeWord);
    checks->addWidget(ChBoxMatchCase);
    auto *optionsRow = new QHBoxLayout;
    optionsRow->addLayout(checks);
    optionsRow->addWidget(GrBoxDirection);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(optionsRow);
    left->addStretch();

    BtnFindNext = new QPushButton("&Найти далее", this);
    BtnFindNext->setObjectName("BtnFindNext");
    // Enter pressed in a text field clicks this button, as long as it is enabled.
    BtnFindNext->setDefault(true);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BtnFindNext);
    if (replacing) {
        BtnReplace = new QPushButton("&Заменить", this);
        BtnReplace->setObjectName("BtnReplace");
        BtnReplaceAll = new QPushButton("Заменить &все", this);
        BtnReplaceAll->setObjectName("BtnReplaceAll");
        buttons->addWidget(BtnReplace);
        buttons->addWidget(BtnReplaceAll);
        connect(BtnReplace, &QPushButton::clicked, this, &FindDialog::replace);
        connect(BtnReplaceAll, &QPushButton::clicked, this, &FindDialog::replaceAll);
    }
    BtnCancel = new QPushButton("Отмена", this);
    BtnCancel->setObjectName("BtnCancel");
    buttons->addWidget(BtnCancel);
    buttons->addStretch();

    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    connect(BtnFindNext, &QPushButton::clicked, this, &FindDialog::findNext);
    // Rejecting only hides the dialog, so the texts and options are still there at the next
    // execute().
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EdFind, &QLineEdit::textChanged, this, &FindDialog::updateButtons);
    // The field is still empty and textChanged has not fired, so the first disabled state is set
    // by hand.
    updateButtons();
}

void FindDialog::updateButtons() {
    const bool any = !EdFind->text().isEmpty();
    BtnFindNext->setEnabled(any);
    // The two replace buttons are created together, so one null test covers both.
    if (BtnReplace) {
        BtnReplace->setEnabled(any);
        BtnReplaceAll->setEnabled(any);
    }
}

QString FindDialog::findText() const {
    return EdFind->text();
}
void FindDialog::setFindText(const QString &text) {
    EdFind->setText(text);
}
QString FindDialog::replaceText() const {
    // An empty result means either Find mode or an empty replacement; mode() tells them apart.
    return EdReplace ? EdReplace->text() : QString();
}
void FindDialog::setReplaceText(const QString &text) {
    if (EdReplace)
        EdReplace->setText(text);
}

FindDialog::Options FindDialog::options() const {
    Options o;
    if (RBtnDown->isChecked())
        o |= Down;
    if (ChBoxMatchCase->isChecked())
        o |= MatchCase;
    if (ChBoxWholeWord->isChecked())
        o |= WholeWord;
    // isHidden tells whether the control itself was hidden, so the flag is right even while the
    // dialog is closed; isVisible would be false for every control then.
    if (ChBoxMatchCase->isHidden())
        o |= HideMatchCase;
    if (ChBoxWholeWord->isHidden())
        o |= HideWholeWord;
    if (GrBoxDirection->isHidden())
        o |= HideUpDown;
    return o;
}

void FindDialog::setOptions(Options o) {
    // Without Down this call has no effect if RBtnDown is checked, since Qt does not uncheck the
    // checked button of an exclusive set; checking RBtnUp on the next line is what clears it.
    RBtnDown->setChecked(o.testFlag(Down));
    RBtnUp->setChecked(!o.testFlag(Down));
    ChBoxMatchCase->setChecked(o.testFlag(MatchCase));
    ChBoxWholeWord->setChecked(o.testFlag(WholeWord));
    ChBoxMatchCase->setHidden(o.testFlag(HideMatchCase));
    ChBoxWholeWord->setHidden(o.testFlag(HideWholeWord));
    GrBoxDirection->setHidden(o.testFlag(HideUpDown));
}

bool FindDialog::matchCase() const {
    return ChBoxMatchCase->isChecked();
}
bool FindDialog::wholeWord() const {
    return ChBoxWholeWord->isChecked();
}
bool FindDialog::searchDown() const {
    return RBtnDown->isChecked();
}

void FindDialog::execute() {
    show();
    // For a dialog already open show() changes nothing; these two calls bring it to the front.
    raise();
    activateWindow();
    EdFind->setFocus();
    EdFind->selectAll();
}

} // namespace platform
