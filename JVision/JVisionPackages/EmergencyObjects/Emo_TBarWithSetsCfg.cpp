/*
 * Builds the modal settings dialog of the bar with set-points and carries its choices back. The
 * constructor creates the controls, FormShow fills them from the bar, and only then are the
 * signals connected. Edits stay in the controls and in two font copies until ApplySettings writes
 * them to the bar, rebuilds its set-points and redraws it with demo values. ShowBarWithSetsCfg
 * runs the dialog and reports whether anything was applied.
 */
#include "Emo_TBarWithSetsCfg.h"

#include "ColorSquare.h"
#include "Emo_FramePassp.h"
#include "Emo_FramePasspList.h"
#include "Emo_TBarWithSets.h"
#include "Emo_main.h"
#include "Emo_common.h"
#include "Platform/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <exception>

namespace emo {

namespace {

const QString kObjectName = QStringLiteral("\"Гистограмма с уставками\"");

QString propertiesCaption() { return QStringLiteral("Свойства объекта ") + kObjectName; }
QString addingCaption() { return QStringLiteral("Добавление объекта ") + kObjectName; }

// Returns the widget it was given, so creation, naming and placing fit in one assignment. The
// parent passed to the widget's constructor owns it.
template <class W> W *place(W *w, const char *name, int x, int y, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// The default width makes a caption at x 8 end at 126, where the colour squares begin; rows
// without a square pass 148 and end just before the controls at 158.
QLabel *caption(QWidget *parent, const QString &text, int x, int y, int width = 118) {
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, width, 15);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint, int x, int y) {
    auto *b = place(new QPushButton(text, parent), name, x, y, 75, 23);
    b->setToolTip(hint);
    return b;
}

} // namespace

// The bar is held by plain pointer and must outlive the dialog. The dialog has no parent, so its
// lifetime is up to the code that creates it.
TfrmBarWithSetsCfg::TfrmBarWithSetsCfg(TBarWithSets *bar, bool adding) : QDialog(nullptr), bar_(bar), adding_(adding) {
    setObjectName(QStringLiteral("frmBarWithSetsCfg"));
    UseFormFont(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(513, 316);
    setWindowTitle(adding ? addingCaption() : propertiesCaption());

    framePasspCur = place(new TframePassp(this), "framePasspCur", 4, 4, 260, 100);
    framePasspList = place(new TframePasspList(this), "framePasspList", 4, 106, 260, 182);

    GrpBoxBar = place(new QGroupBox(QStringLiteral(" Гистограмма "), this), "GrpBoxBar", 270, 4, 239, 274);
    RdBtnBarSmooth = place(new QRadioButton(QStringLiteral("Плавная"), GrpBoxBar), "RdBtnBarSmooth", 8, 20, 100, 17);
    RdBtnBarStepped =
        place(new QRadioButton(QStringLiteral("Ступенями"), GrpBoxBar), "RdBtnBarStepped", 120, 20, 110, 17);
    // All four radio buttons share one parent, and Qt would treat them as a single exclusive set.
    // The two button groups keep the bar type and the background choice independent.
    auto *barType = new QButtonGroup(this);
    barType->addButton(RdBtnBarSmooth);
    barType->addButton(RdBtnBarStepped);
    RdBtnBarSmooth->setChecked(true);

    caption(GrpBoxBar, QStringLiteral("Цвет фона"), 8, 46);
    RdBtnBackColorTransp =
        place(new QRadioButton(QStringLiteral("Прозрачный"), GrpBoxBar), "RdBtnBackColorTransp", 8, 62, 105, 17);
    RdBtnBackColorUsr =
        place(new QRadioButton(QStringLiteral("Заданный"), GrpBoxBar), "RdBtnBackColorUsr", 8, 80, 105, 17);
    auto *backType = new QButtonGroup(this);
    backType->addButton(RdBtnBackColorTransp);
    backType->addButton(RdBtnBackColorUsr);
    RdBtnBackColorTransp->setChecked(true);
    ShpBackColor = place(new ColorSquare(GrpBoxBar), "ShpBackColor", 126, 70, 28, 21);
    BtnBackColor =
        button(GrpBoxBar, "BtnBackColor", QStringLiteral("Изменить"), QStringLiteral("Изменить цвет фона"), 158, 69);
    // Matches the transparent choice checked above; the square and its button come alive only with
    // a user-defined background.
    ShpBackColor->SetActive(false);
    BtnBackColor->setEnabled(false);

    caption(GrpBoxBar, QStringLiteral("Цвет гистограммы"), 8, 108);
    ShpBarColor = place(new ColorSquare(GrpBoxBar), "ShpBarColor", 126, 104, 28, 21);
    BtnBarColor = button(GrpBoxBar, "BtnBarColor", QStringLiteral("Изменить"),
                         QStringLiteral("Изменить цвет гистограммы"), 158, 103);
    caption(GrpBoxBar, QStringLiteral("Цвет сетки"), 8, 136);
    ShpGridColor = place(new ColorSquare(GrpBoxBar), "ShpGridColor", 126, 132, 28, 21);
    BtnGridColor =
        button(GrpBoxBar, "BtnGridColor", QStringLiteral("Изменить"), QStringLiteral("Изменить цвет сетки"), 158, 131);

    caption(GrpBoxBar, QStringLiteral("Толщина сетки"), 8, 164, 148);
    RxSpEdGridWidth = place(new QSpinBox(GrpBoxBar), "RxSpEdGridWidth", 158, 160, 50, 21);
    RxSpEdGridWidth->setRange(1, 99); // at most two characters
    caption(GrpBoxBar, QStringLiteral("Шрифт для уставок"), 8, 192, 148);
    BtnGridFont =
        button(GrpBoxBar, "BtnGridFont", QStringLiteral("Шрифт"), QStringLiteral("Выбрать шрифт для уставок"), 158, 187);
    auto *curFontLabel = caption(GrpBoxBar, QStringLiteral("Шрифт для текущего значения"), 8, 214);
    // This caption needs two lines, so the 15 pixel height set by the helper is replaced with 30.
    curFontLabel->setWordWrap(true);
    curFontLabel->setGeometry(8, 212, 146, 30);
    BtnCurValFont = button(GrpBoxBar, "BtnCurValFont", QStringLiteral("Шрифт"),
                           QStringLiteral("Выбрать шрифт для текущего значения"), 158, 215);
    caption(GrpBoxBar, QStringLiteral("Знаков после запятой"), 8, 248, 148);
    RxSpEdDec = place(new QSpinBox(GrpBoxBar), "RxSpEdDec", 158, 244, 50, 21);
    // The same limits as SetPDec, so the number shown is the one the bar will use.
    RxSpEdDec->setRange(0, 8);

    BtnOk = place(new QPushButton(QStringLiteral("ОК"), this), "BtnOk", 272, 287, 75, 25);
    BtnOk->setDefault(true);
    BtnCncl = place(new QPushButton(QStringLiteral("Отмена"), this), "BtnCncl", 352, 287, 75, 25);
    BtnApply = place(new QPushButton(QStringLiteral("Применить"), this), "BtnApply", 432, 287, 75, 25);
    BtnApply->setEnabled(false);

    // Must come after all controls exist and before the connections: setting the spin boxes emits
    // valueChanged, which would enable the Apply button without any edit by the user.
    FormShow();

    auto enable = [this] { EnableApply(); };
    framePasspCur->SetOnChange([this](QObject *) { EnableApply(); });
    framePasspList->SetOnChange(enable);
    // The clicked signal is not sent by setChecked, so these react to the user and not to code
    // that sets the buttons.
    connect(RdBtnBarSmooth, &QRadioButton::clicked, this, enable);
    connect(RdBtnBarStepped, &QRadioButton::clicked, this, enable);
    connect(RdBtnBackColorTransp, &QRadioButton::clicked, this, [this] { BackColorTypeClick(); });
    connect(RdBtnBackColorUsr, &QRadioButton::clicked, this, [this] { BackColorTypeClick(); });
    connect(RxSpEdGridWidth, &QSpinBox::valueChanged, this, enable);
    connect(RxSpEdDec, &QSpinBox::valueChanged, this, enable);
    // Clicking a button and releasing the mouse on its square lead to the same colour choice. The
    // lambdas capture the pointer by value, because the loop variables are gone when a click
    // arrives.
    for (auto [square, btn] : {std::pair{ShpBackColor, BtnBackColor}, std::pair{ShpBarColor, BtnBarColor},
                               std::pair{ShpGridColor, BtnGridColor}}) {
        ColorSquare *s = square;
        connect(btn, &QPushButton::clicked, this, [this, s] { ChooseColor(s); });
        connect(s, &ColorSquare::Released, this, [this, s] { ChooseColor(s); });
    }
    connect(BtnGridFont, &QPushButton::clicked, this, [this] { ChooseFont(gridFont_); });
    connect(BtnCurValFont, &QPushButton::clicked, this, [this] { ChooseFont(curValFont_); });
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (ApplySettings())
            accept();
    });
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    // Applies without closing. Once an object being added has been applied, the dialog carries on
    // under the properties title, and a later Cancel does not take the applied settings back.
    connect(BtnApply, &QPushButton::clicked, this, [this] {
        if (ApplySettings())
            BtnApply->setEnabled(false);
        if (adding_)
            setWindowTitle(propertiesCaption());
    });
}

// As with the bar itself, an exception must not leave the destructor, so a failing host call is
// dropped.
TfrmBarWithSetsCfg::~TfrmBarWithSetsCfg() {
    try {
        if (HostPicker)
            HostPicker->ClosePasspInfo();
    } catch (...) {
    }
}

void TfrmBarWithSetsCfg::FormShow() {
    // Gives the dialog the bar's transparency, turning 0 to 255 into Qt's 0.0 to 1.0: a value of
    // 51 becomes 0.2.
    if (bar_->AlphaBlend())
        setWindowOpacity(bar_->AlphaBlendValue() / 255.0);
    framePasspCur->SetPasspHead(bar_->PPasspCurHeadObj()->PasspHead);
    // The group name goes in first, so that it is already in its field when the check box is set
    // and the list is filled.
    framePasspList->EdPasspGroupName->setText(bar_->PPasspGroupName);
    framePasspList->SetFromGroup(bar_->PSetsFromPasspGroup);
    if (bar_->PSetsFromPasspGroup) {
        framePasspList->FillFromGroup();
    } else {
        // Shows the bar's own entries in their present order. The items get copies of the heads,
        // so editing the list does not touch the bar before it is applied.
        framePasspList->ElTrPassps->clear();
        for (const auto &e : bar_->SetPoints())
            framePasspList->AddItem(e->Head->PasspHead);
    }
    framePasspList->UpdateActions();
    (bar_->PBarSmooth ? RdBtnBarSmooth : RdBtnBarStepped)->setChecked(true);
    const bool user = bar_->PBackColorType == TBarWithSets::bwsbcUser;
    (user ? RdBtnBackColorUsr : RdBtnBackColorTransp)->setChecked(true);
    ShpBackColor->SetActive(user);
    BtnBackColor->setEnabled(user);
    ShpBackColor->SetColor(bar_->PBackColor);
    ShpBarColor->SetColor(bar_->PBarColor);
    ShpGridColor->SetColor(bar_->PGridColor);
    RxSpEdGridWidth->setValue(bar_->PGridWidth());
    // Working copies: the font buttons change these, and closing with Cancel simply drops them.
    gridFont_ = bar_->PGridFont;
    curValFont_ = bar_->PCurValFont;
    RxSpEdDec->setValue(bar_->PDec());
    // Undoes any enabling during the filling. A new object can be applied at once with its
    // starting settings, an existing one only after a change.
    BtnApply->setEnabled(adding_);
}

void TfrmBarWithSetsCfg::EnableApply() { BtnApply->setEnabled(true); }

// Serves both background buttons, so it reads which one is checked instead of relying on who sent
// the click.
void TfrmBarWithSetsCfg::BackColorTypeClick() {
    const bool user = RdBtnBackColorUsr->isChecked();
    ShpBackColor->SetActive(user);
    BtnBackColor->setEnabled(user);
    EnableApply();
}

void TfrmBarWithSetsCfg::ChooseColor(ColorSquare *square) {
    if (!HostColorDialog)
        return;
    // The host's dialog works on a copy, and the square changes only if a colour was accepted.
    TColor c = square->Color();
    if (HostColorDialog->SelectColor(c)) {
        square->SetColor(c);
        EnableApply();
    }
}

void TfrmBarWithSetsCfg::ChooseFont(TFont &font) {
    if (HostFontDialog && HostFontDialog->SelectFont(font))
        EnableApply();
}

// The order of steps matters. Passport and set-points come first, then the plain properties, and
// last the values derived from them: the scale from the passport, the format from the decimals,
// the demo values from scale and set-points.
bool TfrmBarWithSetsCfg::ApplySettings() {
    bar_->PPasspCurHeadObj()->PasspHead = framePasspCur->PasspHead();
    bar_->PSetsFromPasspGroup = framePasspList->ChBoxFromPasspGroup->isChecked();
    if (bar_->PSetsFromPasspGroup) {
        // LoadSetsFromGroup looks the group up by this property, so it is written before the call.
        // In the hand-edited case the bar keeps its former group name.
        bar_->PPasspGroupName = framePasspList->EdPasspGroupName->text();
        bar_->LoadSetsFromGroup();
    } else {
        auto &sets = bar_->SetPoints();
        // Destroys the bar's old entries, so pointers to them become invalid. The new ones receive
        // the head alone; their values come from MakeDemoValues below.
        sets.clear();
        for (int r = 0; r < framePasspList->ItemCount(); ++r) {
            auto e = std::make_unique<TBWSPassp>();
            e->Head->PasspHead = framePasspList->Item(r)->Entry->Head->PasspHead;
            sets.push_back(std::move(e));
        }
    }
    bar_->PBarSmooth = RdBtnBarSmooth->isChecked();
    bar_->PBackColorType = RdBtnBackColorTransp->isChecked() ? TBarWithSets::bwsbcTransp : TBarWithSets::bwsbcUser;
    bar_->PBackColor = ShpBackColor->Color();
    bar_->PBarColor = ShpBarColor->Color();
    bar_->PGridColor = ShpGridColor->Color();
    bar_->SetPGridWidth(RxSpEdGridWidth->value());
    bar_->PGridFont = gridFont_;
    bar_->PCurValFont = curValFont_;
    bar_->SetPDec(RxSpEdDec->value());
    bar_->ReadScale();
    bar_->UpdateValueFormat();
    bar_->MakeDemoValues();
    bar_->update();
    applied_ = true;
    return true;
}

// Returns true if settings were applied at least once, even if the dialog was then cancelled. An
// exception from building or running it ends in a message box and false, and does not reach the
// caller.
bool ShowBarWithSetsCfg(TBarWithSets *bar, bool adding, int x, int y) {
    try {
        TfrmBarWithSetsCfg form(bar, adding);
        form.move(x + 2, y + 2);
        // Called after the move, since it has to work on the position the dialog was just given.
        JVMOI::BringFormToDisplay(&form);
        form.exec();
        return form.Applied();
    } catch (const std::exception &e) {
        platform::showMessageBox(QStringLiteral("Гистограмма с уставками - Ошибка!"),
                                 QStringLiteral("Ошибка при настройке объекта:\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        platform::showMessageBox(QStringLiteral("Гистограмма с уставками - Ошибка!"),
                                 QStringLiteral("Ошибка при настройке объекта:\n"));
    }
    return false;
}

} // namespace emo

// Defined beside the dialog, so the bar's own source needs none of the dialog's headers.
bool TBarWithSets::ShowEditWindow(bool adding, int32_t x, int32_t y) { return emo::ShowBarWithSetsCfg(this, adding, x, y); }
