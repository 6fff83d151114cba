/*
 * Lets the user edit the settings of a TDiagnCodes object. ShowDiagnCodesCfg creates the form, the
 * constructor builds the widgets and calls FormShow to load the object's settings, and only then
 * connects the signals. Changes stay in the widgets and in font_ until OK or Apply calls
 * ApplySettings, which checks the codes file, writes the settings to the object and refreshes its
 * view. Applied() then tells the caller whether the object was changed, whichever way the form was
 * closed.
 */
#include "Emo_TDiagnCodesCfg.h"

#include "ColorSquare.h"
#include "Emo_FramePasspList.h"
#include "Emo_TDiagnCodes.h"
#include "Emo_main.h"
#include "Emo_common.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <exception>

namespace emo {

namespace {

const QString kObjectName = QStringLiteral("\"Коды диагностики\"");
const QString kError = QStringLiteral("Коды диагностики - Ошибка!");

// Returns the same pointer with its own type, so a widget can be created, placed and stored in one
// expression.
template <class W> W *place(W *w, const char *name, int x, int y, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

QLabel *label(QWidget *parent, const QString &text, int x, int y, int width) {
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, width, 15);
    return l;
}

QSpinBox *spin(QWidget *parent, const char *name, int x, int y, int min, int max) {
    auto *s = place(new QSpinBox(parent), name, x, y, 60, 21);
    // The range also limits values set by code: a stored width of 12000 would show as 9999 and be
    // written back as 9999 on apply.
    s->setRange(min, max); // at most four characters
    return s;
}

} // namespace

// The form does not own the object, which must outlive it. The widgets belong to the form or to
// its group boxes and are deleted with it.
TfrmDiagnCodesCfg::TfrmDiagnCodesCfg(TDiagnCodes *object, bool adding) : QDialog(nullptr), object_(object), adding_(adding) {
    setObjectName(QStringLiteral("frmDiagnCodesCfg"));
    UseFormFont(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(526, 343);
    setWindowTitle((adding ? QStringLiteral("Добавление объекта ") : QStringLiteral("Свойства объекта ")) + kObjectName);

    framePasspList = place(new TframePasspList(this), "framePasspList", 4, 4, 260, 285);
    framePasspList->GrpBoxPassps->setGeometry(0, 0, 260, 285);
    framePasspList->ElTrPassps->setGeometry(36, 62, 216, 215);

    label(this, QStringLiteral("Файл, содержащий коды диагностики"), 272, 6, 250);
    EdDCFileName = place(new QLineEdit(this), "EdDCFileName", 272, 22, 222, 21);
    BtnDCFileName = place(new QPushButton(QStringLiteral("..."), this), "BtnDCFileName", 498, 22, 22, 21);
    BtnDCFileName->setToolTip(QStringLiteral("Выбрать файл"));
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    BtnDCFileName->setFont(bold);
    label(this, QStringLiteral("Сообщение при неопределённом коде"), 272, 48, 250);
    // This text, like the check marks and numbers set further down, is only a starting value:
    // FormShow replaces it with the object's setting.
    EdNotDefCodeMess = place(new QLineEdit(QStringLiteral("Неопределённый код диагностики"), this), "EdNotDefCodeMess",
                             272, 64, 248, 21);

    GrpBoxNullCode = place(new QGroupBox(QStringLiteral(" Нулевой код "), this), "GrpBoxNullCode", 272, 88, 248, 53);
    ChBoxOutError = place(new QCheckBox(QStringLiteral("При ошибках в паспортах"), GrpBoxNullCode), "ChBoxOutError",
                          8, 16, 236, 17);
    ChBoxOutError->setChecked(true);
    ChBoxOutError->setToolTip(QStringLiteral("Добавлять в список текущих кодов диагностики\n"
                                             "нулевой код - наличие ошибочных значений в паспортах"));
    ChBoxOutNullVals = place(new QCheckBox(QStringLiteral("При нулевых значениях паспортов"), GrpBoxNullCode),
                             "ChBoxOutNullVals", 8, 32, 236, 17);
    ChBoxOutNullVals->setChecked(true);

    GrpBoxGrid = place(new QGroupBox(QStringLiteral(" Таблица "), this), "GrpBoxGrid", 272, 143, 248, 134);
    label(GrpBoxGrid, QStringLiteral("Цвет фона"), 8, 20, 66);
    ShpBackColor = place(new ColorSquare(GrpBoxGrid), "ShpBackColor", 74, 17, 28, 21);
    BtnBackColor = place(new QPushButton(QStringLiteral("Изменить"), GrpBoxGrid), "BtnBackColor", 106, 16, 70, 23);
    BtnBackColor->setToolTip(QStringLiteral("Изменить цвет фона"));
    BtnGridFont = place(new QPushButton(QStringLiteral("Шрифт"), GrpBoxGrid), "BtnGridFont", 180, 16, 62, 23);
    BtnGridFont->setToolTip(QStringLiteral("Выбрать шрифт"));
    label(GrpBoxGrid, QStringLiteral("Цвет сетки"), 8, 46, 66);
    ShpGridColor = place(new ColorSquare(GrpBoxGrid), "ShpGridColor", 74, 43, 28, 21);
    BtnGridColor = place(new QPushButton(QStringLiteral("Изменить"), GrpBoxGrid), "BtnGridColor", 106, 42, 70, 23);
    BtnGridColor->setToolTip(QStringLiteral("Изменить цвет сетки"));
    ChBoxBorder = place(new QCheckBox(QStringLiteral("Граница"), GrpBoxGrid), "ChBoxBorder", 178, 46, 68, 17);
    ChBoxBorder->setChecked(true);
    GrpBoxColWidth =
        place(new QGroupBox(QStringLiteral(" Ширина колонок "), GrpBoxGrid), "GrpBoxColWidth", 6, 66, 236, 42);
    label(GrpBoxColWidth, QStringLiteral("Код"), 8, 18, 30);
    RxSpEdColCodeWidth = spin(GrpBoxColWidth, "RxSpEdColCodeWidth", 40, 14, 0, 9999);
    RxSpEdColCodeWidth->setValue(40);
    label(GrpBoxColWidth, QStringLiteral("Текст"), 110, 18, 40);
    RxSpEdColMessWidth = spin(GrpBoxColWidth, "RxSpEdColMessWidth", 152, 14, 0, 9999);
    RxSpEdColMessWidth->setValue(310);
    ChBoxAutoLineHeight = place(new QCheckBox(QStringLiteral("Автоподбор высоты строк"), GrpBoxGrid),
                                "ChBoxAutoLineHeight", 8, 112, 170, 17);
    ChBoxAutoLineHeight->setChecked(true);
    RxSpEdBaseLineHeight = spin(GrpBoxGrid, "RxSpEdBaseLineHeight", 180, 110, 1, 9999);
    RxSpEdBaseLineHeight->setValue(18);
    // Shown only while automatic line height is off; FormShow and the toggled handler below keep
    // the two in step.
    RxSpEdBaseLineHeight->hide();

    ChBoxHexCodeFormat =
        place(new QCheckBox(QStringLiteral("Шестнадцатеричный вид кодов"), this), "ChBoxHexCodeFormat", 8, 294, 210, 17);
    LblMinCntDigits = label(this, QStringLiteral("Минимальное число знаков"), 24, 318, 160);
    LblMinCntDigits->setObjectName(QStringLiteral("LblMinCntDigits"));
    RxSpEdMinCntDigits = spin(this, "RxSpEdMinCntDigits", 188, 315, 0, 9);
    RxSpEdMinCntDigits->setValue(4);
    // The minimum number of digits applies to hexadecimal codes only, so the label and the field
    // follow ChBoxHexCodeFormat.
    LblMinCntDigits->setEnabled(false);
    RxSpEdMinCntDigits->setEnabled(false);
    label(this, QStringLiteral("Выводить коды"), 272, 279, 248);
    CmbBoxTypeOut = place(new QComboBox(this), "CmbBoxTypeOut", 272, 294, 248, 22);
    // The order must match TDCTypeOut, because the index is converted to it directly: 0
    // dcAllAndCur, 1 dcOnlyCur, 2 dcOnlyAll.
    CmbBoxTypeOut->addItems({QStringLiteral("По выбору пользователя"), QStringLiteral("Только текущие"),
                             QStringLiteral("Только все")});

    BtnOk = place(new QPushButton(QStringLiteral("ОК"), this), "BtnOk", 282, 319, 75, 23);
    BtnCncl = place(new QPushButton(QStringLiteral("Отмена"), this), "BtnCncl", 362, 319, 75, 23);
    BtnApply = place(new QPushButton(QStringLiteral("Применить"), this), "BtnApply", 442, 319, 78, 23);
    BtnOk->setDefault(true);
    BtnApply->setEnabled(false);

    // Must come before the connections: loading the values would otherwise fire toggled and
    // valueChanged and enable Apply with nothing changed by the user.
    FormShow();

    auto enable = [this] { EnableApply(); };
    framePasspList->SetOnChange(enable);
    // textEdited reports typing only, not setText, so code that fills this field has to call
    // EnableApply itself, as the file button does.
    connect(EdDCFileName, &QLineEdit::textEdited, this, enable);
    connect(EdNotDefCodeMess, &QLineEdit::textEdited, this, enable);
    for (QCheckBox *c : {ChBoxOutError, ChBoxOutNullVals, ChBoxBorder})
        connect(c, &QCheckBox::clicked, this, enable);
    // Uses toggled, not clicked, so the height field follows the check box however its state
    // changes.
    connect(ChBoxAutoLineHeight, &QCheckBox::toggled, this, [this](bool on) {
        RxSpEdBaseLineHeight->setVisible(!on);
        EnableApply();
    });
    connect(ChBoxHexCodeFormat, &QCheckBox::toggled, this, [this](bool on) {
        LblMinCntDigits->setEnabled(on);
        RxSpEdMinCntDigits->setEnabled(on);
        EnableApply();
    });
    for (QSpinBox *s : {RxSpEdColCodeWidth, RxSpEdColMessWidth, RxSpEdBaseLineHeight, RxSpEdMinCntDigits})
        connect(s, &QSpinBox::valueChanged, this, enable);
    // activated fires on a choice by the user, even if the same item is picked again, so reopening
    // the list can enable Apply too.
    connect(CmbBoxTypeOut, &QComboBox::activated, this, enable);
    for (auto [square, btn] : {std::pair{ShpBackColor, BtnBackColor}, std::pair{ShpGridColor, BtnGridColor}}) {
        // A plain copy of the pointer for the lambdas: a structured binding cannot be captured
        // before C++20.
        ColorSquare *s = square;
        connect(btn, &QPushButton::clicked, this, [this, s] { ChooseColor(s); });
        // Clicking the colour square does the same as pressing the button beside it.
        connect(s, &ColorSquare::Released, this, [this, s] { ChooseColor(s); });
    }
    connect(BtnGridFont, &QPushButton::clicked, this, [this] {
        // The dialog works on font_, the form's own copy; the object keeps its font until
        // ApplySettings. Without a host dialog the button does nothing.
        if (HostFontDialog && HostFontDialog->SelectFont(font_))
            EnableApply();
    });
    connect(BtnDCFileName, &QPushButton::clicked, this, [this] {
        if (!HostOpenDialog)
            return;
        QString name = EdDCFileName->text();
        if (HostOpenDialog->SelectFile(name, QStringLiteral("Коды диагностики (*.dat)|*.dat"), QString(), QString())) {
            EdDCFileName->setText(name);
            EnableApply();
        }
    });
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        // When the settings are refused the form stays open, with the input intact, so the user
        // can correct it.
        if (ApplySettings())
            accept();
    });
    // Closes without writing, but does not undo what Apply has already written.
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnApply, &QPushButton::clicked, this, [this] {
        if (!ApplySettings())
            return;
        BtnApply->setEnabled(false);
        // Once applied, the object counts as added, so the title changes to that of editing.
        // adding_ itself stays as it was.
        if (adding_)
            setWindowTitle(QStringLiteral("Свойства объекта ") + kObjectName);
    });
}

// Destructors are noexcept by default, so an exception from the host leaving this one would end
// the program; it is swallowed instead.
TfrmDiagnCodesCfg::~TfrmDiagnCodesCfg() {
    try {
        if (HostPicker)
            HostPicker->ClosePasspInfo();
    } catch (...) {
    }
}

// Copies the object's settings into the widgets. The signals are not connected yet, so the states
// of dependent fields, such as the line height and the digit count, are set here by hand.
void TfrmDiagnCodesCfg::FormShow() {
    // Follows the transparency last reported to the object. The 0..255 value becomes Qt's 0.0..1.0
    // opacity, so 128 gives about 0.5.
    if (object_->AlphaBlend())
        setWindowOpacity(object_->AlphaBlendValue() / 255.0);
    framePasspList->EdPasspGroupName->setText(object_->PPasspGroupName);
    framePasspList->SetFromGroup(object_->PFromPasspGroup);
    if (object_->PFromPasspGroup) {
        framePasspList->FillFromGroup();
    } else {
        framePasspList->ElTrPassps->clear();
        // The heads are added to the form's own list, so removing a passport there leaves the
        // object alone until the settings are applied.
        for (const auto &e : object_->Passps())
            framePasspList->AddItem(e->Head->PasspHead);
    }
    framePasspList->UpdateActions();
    CmbBoxTypeOut->setCurrentIndex(int(object_->PTypeOut()));
    EdDCFileName->setText(object_->CodesFilePath());
    EdNotDefCodeMess->setText(object_->NotDefCodeMess);
    ChBoxOutError->setChecked(object_->POutError);
    ChBoxOutNullVals->setChecked(object_->POutNullVals);
    ShpBackColor->SetColor(object_->BackColor);
    ShpGridColor->SetColor(object_->GridColor);
    font_ = object_->GridFont;
    ChBoxBorder->setChecked(object_->Border);
    RxSpEdColCodeWidth->setValue(object_->ColCodeWidth);
    RxSpEdColMessWidth->setValue(object_->ColMessWidth);
    ChBoxAutoLineHeight->setChecked(object_->AutoLineHeight);
    RxSpEdBaseLineHeight->setVisible(!object_->AutoLineHeight);
    RxSpEdBaseLineHeight->setValue(object_->LineHeight);
    ChBoxHexCodeFormat->setChecked(object_->HexCodeFormat);
    LblMinCntDigits->setEnabled(object_->HexCodeFormat);
    RxSpEdMinCntDigits->setEnabled(object_->HexCodeFormat);
    RxSpEdMinCntDigits->setValue(object_->MinCntDigits);
    // When adding, Apply is available at once so that the defaults can be accepted unchanged; when
    // editing, it waits for the first change.
    BtnApply->setEnabled(adding_);
}

void TfrmDiagnCodesCfg::EnableApply() { BtnApply->setEnabled(true); }

void TfrmDiagnCodesCfg::ChooseColor(ColorSquare *square) {
    if (!HostColorDialog)
        return;
    TColor c = square->Color();
    if (HostColorDialog->SelectColor(c)) {
        square->SetColor(c);
        EnableApply();
    }
}

// Returns false only from the file check, which comes before the first write, so refused settings
// leave the object as it was.
bool TfrmDiagnCodesCfg::ApplySettings() {
    const QString name = EdDCFileName->text();
    bool usable = false;
    // The typed name is resolved against the project folder for the check, while the name as typed
    // is what gets stored in DCFileName.
    const QString path = ResolveCodesPath(name, ProjectFolder, &usable);
    if (!usable || !QFileInfo(path).isFile()) {
        platform::showMessageBox(kError, QStringLiteral("Файл \"") + name + QStringLiteral("\"\nне найден!"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return false;
    }
    object_->PFromPasspGroup = framePasspList->ChBoxFromPasspGroup->isChecked();
    if (object_->PFromPasspGroup) {
        // The name has to be stored before loading, because LoadPasspsFromGroup reads it from the
        // object.
        object_->PPasspGroupName = framePasspList->EdPasspGroupName->text();
        object_->LoadPasspsFromGroup();
    } else {
        auto &list = object_->Passps();
        // The entries are built anew from the form's list, even for passports that were there
        // before, so states taken earlier are dropped. PPasspGroupName keeps its value in this
        // mode.
        list.clear();
        for (int r = 0; r < framePasspList->ItemCount(); ++r) {
            auto e = std::make_unique<TEmoPassp>();
            CopyPasspHead(*e, *framePasspList->Item(r)->Entry);
            list.push_back(std::move(e));
        }
    }
    object_->SetPTypeOut(TDiagnCodes::TDCTypeOut(CmbBoxTypeOut->currentIndex()));
    object_->DCFileName = name;
    object_->NotDefCodeMess = EdNotDefCodeMess->text();
    object_->POutError = ChBoxOutError->isChecked();
    object_->POutNullVals = ChBoxOutNullVals->isChecked();
    object_->BackColor = ShpBackColor->Color();
    object_->GridFont = font_;
    object_->GridColor = ShpGridColor->Color();
    object_->Border = ChBoxBorder->isChecked();
    // These values go through the setters to keep their limits in one place, though the spin boxes
    // already stay within them.
    object_->SetPColCodeWidth(RxSpEdColCodeWidth->value());
    object_->SetPColMessWidth(RxSpEdColMessWidth->value());
    object_->AutoLineHeight = ChBoxAutoLineHeight->isChecked();
    object_->SetPLineHeight(RxSpEdBaseLineHeight->value());
    object_->HexCodeFormat = ChBoxHexCodeFormat->isChecked();
    object_->SetPMinCntDigits(RxSpEdMinCntDigits->value());
    // One refresh after the last field is written, since neither the setters nor the direct
    // assignments redraw the object.
    object_->ApplyView();
    // Never reset, so cancelling after Apply still reports a change.
    applied_ = true;
    return true;
}

// Runs the form until it is closed. Exceptions are shown to the user and end in false, so none of
// them reaches the host through ShowEditWindow.
bool ShowDiagnCodesCfg(TDiagnCodes *object, bool adding, int x, int y) {
    try {
        TfrmDiagnCodesCfg form(object, adding);
        form.move(x + 2, y + 2);
        JVMOI::BringFormToDisplay(&form);
        form.exec();
        // Applied() is returned and not the result of exec(): Apply followed by Cancel rejects the
        // dialog although the object has changed.
        return form.Applied();
    } catch (const std::exception &e) {
        platform::showMessageBox(kError, QStringLiteral("Ошибка при настройке объекта:\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        platform::showMessageBox(kError, QStringLiteral("Ошибка при настройке объекта:\n"));
    }
    return false;
}

} // namespace emo

// Stands outside the namespace because TDiagnCodes is a global class. The result tells the host
// whether settings were applied at least once.
bool TDiagnCodes::ShowEditWindow(bool adding, int32_t x, int32_t y) { return emo::ShowDiagnCodesCfg(this, adding, x, y); }
