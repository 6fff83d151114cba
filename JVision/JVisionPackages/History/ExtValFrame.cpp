/*
 * Lets the user switch a zone border between a passport and a typed constant, editing the bound
 * record in place. Bind stores pointers to the border's fields, and from then on the check box,
 * the passport picker and the number edit write through them at once. The bound record must
 * therefore outlive the frame's use, and a caller that wants to cancel has to bind a copy.
 */
#include "ExtValFrame.h"

#include "History_Main.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrExtBorder::TfrExtBorder(QWidget *parent) : QWidget(parent) {
    auto *g = new QGridLayout(this);
    const char *captions[5] = {"Станция:", "Тип:", "Идентификатор:", "Шифр:", "Наименование:"};
    // Addresses of the label members, so the loop can create each one and store it in its field.
    QLabel **texts[5] = {&StationText, &TypeText, &IdText, &CipherText, &NameText};
    for (int i = 0; i < 5; ++i) {
        auto *c = new QLabel(QString::fromUtf8(captions[i]), this);
        *texts[i] = new QLabel(this);
        (*texts[i])->setMinimumWidth(180);
        g->addWidget(c, i, 0);
        g->addWidget(*texts[i], i, 1);
        passportWidgets_ << c << *texts[i];
    }
    SelectButton = new QPushButton(QStringLiteral("..."), this);
    SelectButton->setFixedWidth(30);
    g->addWidget(SelectButton, 0, 2);
    // Everything in this list is enabled only in passport mode; the check box stays out of it so
    // the user can always switch back.
    passportWidgets_ << SelectButton;
    ConstantBox = new QCheckBox(QStringLiteral("Константа:"), this);
    g->addWidget(ConstantBox, 5, 0);
    connect(ConstantBox, &QCheckBox::toggled, this, [this] { ApplyConstantRule(); });
    connect(SelectButton, &QPushButton::clicked, this, &TfrExtBorder::SelectPassport);
}

// Both field pointers must be non-null, as they are dereferenced here; only the editor may be
// null.
void TfrExtBorder::Bind(bool *byPassport, TPassp *passport, QWidget *editor) {
    byPassport_ = byPassport;
    passport_ = passport;
    editor_ = editor;
    FillPassport(*passport);
    // Read before setChecked, whose toggled signal already writes to *byPassport through
    // ApplyConstantRule.
    const bool constant = !*byPassport;
    ConstantBox->setChecked(constant);
    // Needed because toggled is not emitted when the box already has the wanted state, for example
    // when a new frame is bound to a passport border.
    ApplyConstantRule();
}

// Takes the check box as the source of truth: checked enables the editor, disables the passport
// widgets and stores false in the bound flag.
void TfrExtBorder::ApplyConstantRule() {
    const bool constant = ConstantBox->isChecked();
    for (QWidget *w : passportWidgets_)
        w->setEnabled(!constant);
    if (editor_)
        editor_->setEnabled(constant);
    if (byPassport_)
        *byPassport_ = !constant;
}

void TfrExtBorder::FillPassport(const TPassp &passport) {
    TPasspInfo info;
    IJVParamPicker *p = HistoryHost().JVParamPicker;
    if (p && p->GetPasspInfo(&passport.Head, &info)) {
        StationText->setText(info.StationName);
        TypeText->setText(info.PasspTypeName);
        IdText->setText(QString::number(passport.Head.PasspID));
        CipherText->setText(info.Cipher);
        NameText->setText(info.ParamName);
    } else {
        for (QLabel *l : {StationText, TypeText, IdText, CipherText, NameText})
            l->setText(QStringLiteral("<нет данных>"));
    }
}

void TfrExtBorder::SelectPassport() {
    IJVParamPicker *p = HistoryHost().JVParamPicker;
    if (!p || !passport_)
        return;
    TPasspHeadPtrList *list = p->SelectPassp(1, &passport_->Head, 1, 0);
    if (!list || list->empty() || !(*list)[0])
        return;
    // Only the first entry of the selection is used; the value type is then asked for again,
    // because it belongs to the passport just replaced.
    passport_->Head = *(*list)[0];
    passport_->Reserved[0] = 0; // byte 5 of the record
    passport_->ValueType = p->GetPasspValueType(&passport_->Head);
    FillPassport(*passport_);
}

TfrExtAVal::TfrExtAVal(QWidget *parent) : TfrExtBorder(parent) {
    ValueEdit = new QLineEdit(this);
    static_cast<QGridLayout *>(layout())->addWidget(ValueEdit, 5, 1);
    connect(ValueEdit, &QLineEdit::editingFinished, this, [this] { TakeText(); });
}

void TfrExtAVal::InitExtAValueFrame(TExtAValue *value) {
    if (!value)
        return;
    value_ = value;
    ValueEdit->setText(FormatToStr(value->Value));
    // setText above does not emit editingFinished, so the fill is not parsed back into Value.
    Bind(&value->ByPassport, &value->Passport, ValueEdit);
}

bool TfrExtAVal::TakeText() {
    // In passport mode the edit is disabled and its text is not parsed, so leftover text there
    // cannot keep "OK" from closing the form.
    if (!value_ || !ValueEdit->isEnabled())
        return true;
    try {
        // A throw from StrToFormat happens before the assignment, so Value keeps its last good
        // number.
        value_->Value = StrToFormat(ValueEdit->text());
        return true;
    } catch (const std::invalid_argument &) {
        platform::showMessageBox(QStringLiteral("Ошибка"),
                                 QStringLiteral("Число с плавающей точкой записано неправильно: ") + ValueEdit->text(),
                                 platform::MessageIcon::Error);
        ValueEdit->setFocus();
        return false;
    }
}
