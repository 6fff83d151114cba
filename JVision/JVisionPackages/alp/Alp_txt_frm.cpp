/*
 * Builds the settings window of the message label and carries values between its widgets and the
 * object. The constructor creates and connects the widgets, then Fill copies the object's settings
 * into them. Edits stay in the dialog: Something marks them as pending and refreshes dependent
 * controls, and only Apply writes them to the object. Edit runs the whole cycle modally and
 * reports ChangedFlag.
 */
#include "Alp_txt_frm.h"

#include "Alp_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The colour value holds red in its lowest byte, then green, then blue: 0x00FF00 is green and
// 0x0000FF is red, not blue.
QColor toQColor(TColor c) {
    const uint32_t v = static_cast<uint32_t>(c.Value);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}
// A QLabel does not paint its Window colour unless auto-fill is on, so both are set together.
void paintSample(QLabel *l, TColor c) {
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, toQColor(c));
    l->setPalette(p);
}
} // namespace

TfrmAlrmTxt::TfrmAlrmTxt(TAlpTxt *object, bool adding) : QDialog(object ? object->window() : nullptr), object_(object), adding_(adding) {
    setWindowTitle((adding ? QStringLiteral(" Новый объект ") : QStringLiteral(" Свойства объекта ")) +
                   QStringLiteral("\"Сообщение\""));
    auto *main = new QVBoxLayout(this);

    auto *passport = new QGroupBox(QStringLiteral(" Паспорт "), this);
    auto *pg = new QGridLayout(passport);
    const char *labels[] = {"Тип", "Ид.", "Шифр", "Наим."};
    // Addresses of the member pointers, so that one loop can create the four value labels and
    // store each in its own member, in the same order as the captions.
    QLabel **values[] = {&TypeValue, &IdValue, &CipherValue, &NameValue};
    for (int i = 0; i < 4; ++i) {
        pg->addWidget(new QLabel(QString::fromUtf8(labels[i]), passport), i, 0);
        *values[i] = new QLabel(passport);
        pg->addWidget(*values[i], i, 1);
    }
    ChoosePassport = new QPushButton(QStringLiteral("Выбрать"), passport);
    ChoosePassport->setToolTip(QStringLiteral("Выбрать паспорт"));
    InfoButton = new QPushButton(QStringLiteral("Информация"), passport);
    InfoButton->setToolTip(QStringLiteral("Отобразить окно с информацией о паспорте"));
    pg->addWidget(ChoosePassport, 0, 2);
    pg->addWidget(InfoButton, 1, 2);
    main->addWidget(passport);

    auto *bk = new QGroupBox(QStringLiteral(" Цвет фона "), this);
    auto *bl = new QHBoxLayout(bk);
    BkSample = new QLabel(bk);
    BkSample->setFixedSize(40, 20);
    BkChange = new QPushButton(QStringLiteral("Изменить"), bk);
    BkChange->setToolTip(QStringLiteral("Изменить цвет фона"));
    Transparent = new QCheckBox(QStringLiteral(" Прозрачный"), bk);
    bl->addWidget(BkSample);
    bl->addWidget(BkChange);
    bl->addWidget(Transparent);
    main->addWidget(bk);

    auto *tc = new QGroupBox(QStringLiteral(" Цвет текста "), this);
    auto *tl = new QHBoxLayout(tc);
    TextSample = new QLabel(tc);
    TextSample->setMinimumWidth(120);
    TextColorChange = new QPushButton(QStringLiteral("Изменить"), tc);
    tl->addWidget(TextSample);
    tl->addWidget(TextColorChange);
    main->addWidget(tc);

    auto *fg = new QGroupBox(QStringLiteral(" Шрифт "), this);
    auto *fl = new QHBoxLayout(fg);
    FontText = new QLabel(fg);
    FontChange = new QPushButton(QStringLiteral("Изменить"), fg);
    FontChange->setToolTip(QStringLiteral("Изменить шрифт"));
    fl->addWidget(FontText, 1);
    fl->addWidget(FontChange);
    main->addWidget(fg);

    AutoSize = new QCheckBox(QStringLiteral("Автоматический выбор размера"), this);
    main->addWidget(AutoSize);
    AlignGroup = new QGroupBox(QStringLiteral(" Выравнивание "), this);
    auto *ag = new QGridLayout(AlignGroup);
    ag->addWidget(new QLabel(QStringLiteral("По горизонтали"), AlignGroup), 0, 0);
    HAlign = new QComboBox(AlignGroup);
    // The item order must follow TAlignment, since Fill and Apply convert between index and enum
    // by a plain cast: index 1 is taRightJustify.
    HAlign->addItems({QStringLiteral("по левому краю"), QStringLiteral("по правому краю"), QStringLiteral("по центру")});
    ag->addWidget(HAlign, 0, 1);
    ag->addWidget(new QLabel(QStringLiteral("По вертикали"), AlignGroup), 1, 0);
    VAlign = new QComboBox(AlignGroup);
    // Same rule for TTextLayout, where the centre is index 1, between top and bottom.
    VAlign->addItems({QStringLiteral("по верхнему краю"), QStringLiteral("по центру"), QStringLiteral("по нижнему краю")});
    ag->addWidget(VAlign, 1, 1);
    main->addWidget(AlignGroup);

    main->addWidget(new QLabel(QStringLiteral("Текст в режиме настройки"), this));
    TxtEdit = new QLineEdit(this);
    main->addWidget(TxtEdit);

    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    ApplyButton = new QPushButton(QStringLiteral("Применить"), this);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(ApplyButton);
    main->addLayout(buttons);

    // These signals also fire when code changes a widget, so Fill triggers them too; Something
    // ignores those calls while filling_ is set.
    connect(Transparent, &QCheckBox::toggled, this, [this] { Something(); });
    connect(AutoSize, &QCheckBox::toggled, this, [this] { Something(); });
    connect(HAlign, &QComboBox::currentIndexChanged, this, [this] { Something(); });
    connect(VAlign, &QComboBox::currentIndexChanged, this, [this] { Something(); });
    // textEdited comes only from typing, not from setText, so filling the field does not reach
    // this handler.
    connect(TxtEdit, &QLineEdit::textEdited, this, [this](const QString &t) {
        TextSample->setText(t);
        Something();
    });
    connect(BkChange, &QPushButton::clicked, this, [this] {
        // Without a host colour dialog, or when the choice is not confirmed, the sample and the
        // pending state stay as they were.
        if (AlpHost().ColorDialog && AlpHost().ColorDialog->SelectColor(BkColor)) {
            paintSample(BkSample, BkColor);
            Something();
        }
    });
    // The text colour is kept in TextColor, apart from Font, and the two are joined again in
    // Apply.
    connect(TextColorChange, &QPushButton::clicked, this, [this] {
        if (AlpHost().ColorDialog && AlpHost().ColorDialog->SelectColor(TextColor)) {
            QPalette p = TextSample->palette();
            p.setColor(QPalette::WindowText, toQColor(TextColor));
            TextSample->setPalette(p);
            Something();
        }
    });
    connect(FontChange, &QPushButton::clicked, this, [this] {
        if (AlpHost().FontDialog && AlpHost().FontDialog->SelectFontNoEffects(Font)) {
            TextSample->setFont(Font.toQFont());
            Something();
        }
    });
    connect(ChoosePassport, &QPushButton::clicked, this, [this] {
        if (!AlpHost().ParamPicker)
            return;
        TPasspHeadPtrList *list = AlpHost().ParamPicker->SelectPassp(0, &Passport, 1, 0);
        // A null list, an empty list or a null first entry all mean that nothing was chosen, and
        // the old passport stays.
        if (list && !list->empty() && list->front()) {
            // The head is copied by value, so the dialog does not depend on the picker's list
            // afterwards.
            Passport = *list->front();
            ShowPassport();
            // Sets the pending state directly, because no other control depends on the passport
            // and Something would have nothing more to refresh.
            ChangedFlag = true;
            ApplyButton->setEnabled(true);
        }
    });
    connect(InfoButton, &QPushButton::clicked, this, [this] {
        if (AlpHost().ParamPicker) {
            // The information window is placed by screen coordinates, hence the mapping from a
            // point just inside the button.
            const QPoint p = InfoButton->mapToGlobal(QPoint(5, 5));
            AlpHost().ParamPicker->ShowPasspInfo(&Passport, p.x(), p.y());
        }
    });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
    connect(OkButton, &QPushButton::clicked, this, [this] {
        // An enabled Apply button stands for changes not yet written; after a press of Apply there
        // is nothing left to write.
        if (ApplyButton->isEnabled())
            Apply();
        // A new object counts as changed even if its defaults were accepted untouched.
        if (adding_)
            ChangedFlag = true;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        ChangedFlag = false;
        reject();
    });
    // Must come last: it uses the widgets created above and leaves the dialog in its unchanged
    // state.
    Fill();
}

// The information window opened from the dialog is closed together with it.
TfrmAlrmTxt::~TfrmAlrmTxt() {
    if (AlpHost().ParamPicker)
        AlpHost().ParamPicker->ClosePasspInfo();
}

// Loads the object's settings into the widgets and working copies. filling_ keeps the change
// signals from marking the dialog as edited.
void TfrmAlrmTxt::Fill() {
    filling_ = true;
    Transparent->setChecked(object_->GetBkTransparent());
    BkColor = object_->GetBkClr();
    paintSample(BkSample, BkColor);
    Font = object_->GetFont();
    TextColor = Font.Color;
    TextSample->setFont(Font.toQFont());
    TextSample->setText(object_->GetTxt());
    AutoSize->setChecked(object_->GetAutoSz());
    TxtEdit->setText(object_->GetTxt());
    HAlign->setCurrentIndex(int(object_->GetAlign()));
    VAlign->setCurrentIndex(int(object_->GetLayout()));
    Passport = object_->GetPasspHead()->PasspHead;
    // While an object is being added the four passport fields stay blank until a passport is
    // picked.
    if (!adding_)
        ShowPassport();
    filling_ = false;
    // Something was held back during filling, so what it would refresh is brought up to date here
    // by hand.
    ShowFontText();
    BkSample->setEnabled(!Transparent->isChecked());
    BkChange->setEnabled(!Transparent->isChecked());
    AlignGroup->setEnabled(!AutoSize->isChecked());
    ChangedFlag = false;
    ApplyButton->setEnabled(false);
}

// Writes name, size and style flags as one line. Bold italic at size 10 ends in "10  [ Жирный
// Курсив ]"; a style of 0 shows "Обычный" instead. Each part brings its own trailing space, so the
// bracket closes evenly.
void TfrmAlrmTxt::ShowFontText() {
    QString t = Font.Name + QStringLiteral(", ") + QString::number(Font.Size) + QStringLiteral("  [ ");
    if (!Font.Style)
        t += QStringLiteral("Обычный ");
    if (Font.Style & fsBold)
        t += QStringLiteral("Жирный ");
    if (Font.Style & fsStrikeOut)
        t += QStringLiteral("StrikeOut ");
    if (Font.Style & fsItalic)
        t += QStringLiteral("Курсив ");
    if (Font.Style & fsUnderline)
        t += QStringLiteral("Underline ");
    FontText->setText(t + QStringLiteral("]"));
}

// The id comes from the chosen head and the other three texts from the host. If the host is absent
// or does not know the passport, all four are cleared so that no details of an earlier one remain.
void TfrmAlrmTxt::ShowPassport() {
    TPasspInfo info;
    if (AlpHost().ParamPicker && AlpHost().ParamPicker->GetPasspInfo(&Passport, &info)) {
        TypeValue->setText(info.PasspTypeName);
        IdValue->setText(QString::number(Passport.PasspID));
        CipherValue->setText(info.Cipher);
        NameValue->setText(info.ParamName);
    } else {
        for (QLabel *l : {TypeValue, IdValue, CipherValue, NameValue})
            l->clear();
    }
}

// Common handler for edits. A transparent background makes the colour choice pointless and
// automatic size does the same for alignment, so those controls are disabled accordingly.
void TfrmAlrmTxt::Something() {
    if (filling_)
        return;
    BkSample->setEnabled(!Transparent->isChecked());
    BkChange->setEnabled(!Transparent->isChecked());
    AlignGroup->setEnabled(!AutoSize->isChecked());
    ShowFontText();
    ChangedFlag = true;
    ApplyButton->setEnabled(true);
}

// Writes every setting, changed or not. The setters refresh the label as they go, so the result is
// visible while the dialog is still open.
void TfrmAlrmTxt::Apply() {
    object_->SetBkTransparent(Transparent->isChecked());
    object_->SetBkClr(BkColor);
    TFont f = Font;
    // Puts the separately chosen colour into the font, overriding whatever colour the font copy
    // carried.
    f.Color = TextColor;
    object_->SetFont(f);
    // Assigned through the pointer because the object has no setter for its passport.
    object_->GetPasspHead()->PasspHead = Passport;
    object_->SetAutoSz(AutoSize->isChecked());
    object_->SetTxt(TxtEdit->text());
    object_->SetAlign(static_cast<TAlpTxt::TAlignment>(HAlign->currentIndex()));
    object_->SetLayout(static_cast<TAlpTxt::TTextLayout>(VAlign->currentIndex()));
    // Marks everything as written, so that OK does not apply a second time.
    ApplyButton->setEnabled(false);
    ChangedFlag = true;
}

bool TfrmAlrmTxt::Edit(TAlpTxt *object, bool adding, int x, int y) {
    TfrmAlrmTxt dialog(object, adding);
    dialog.move(x + 2, y + 2);
    JVMOI::BringFormToDisplay(&dialog);
    dialog.exec();
    // The answer is the flag, not the result of exec, because settings may already have been
    // written by Apply before the dialog closes.
    return dialog.ChangedFlag;
}
