/*
 * Edits one TAllPowerVector in a modal dialog. The constructor builds the widgets, loads them from
 * the object and then connects the signals; from there the user's edits live in the widgets and in
 * font_, not in the object. TakeOver writes them back together, on OK or on Apply, and records
 * that it did so. ShowAllPowerVectorCfg runs the dialog and hands that record to its caller.
 */
#include "AllPowerVectorCfg.h"

#include "AllPowerVector.h"
#include "EtMain.h"
#include "FramePassp.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/MessageBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>

namespace et {

namespace {
const QString kName = QStringLiteral("\"Вектор полной мощности\"");
}

TColorSwatch::TColorSwatch(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setFixedSize(28, 21);
    setCursor(Qt::PointingHandCursor);
}

// The inner block ends the QPainter before the base class paints: Qt allows one active painter per
// widget, and QFrame needs its own to draw the box. The frame comes second so that the fill does
// not cover it.
void TColorSwatch::paintEvent(QPaintEvent *event) {
    {
        QPainter p(this);
        p.fillRect(rect(), platform::gdi::ResolveColor(Color, &palette()));
    }
    QFrame::paintEvent(event);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (isEnabled())
        Q_EMIT Released();
}

TfrmAllPowerVectorCfg::TfrmAllPowerVectorCfg(TAllPowerVector *object, bool adding)
    : QDialog(nullptr), object_(object), adding_(adding) {
    setObjectName(QStringLiteral("frmAllPowerVectorCfg"));
    setFont(TFont().toQFont());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(526, 237);
    setWindowTitle((adding ? QStringLiteral("Добавление объекта ") : QStringLiteral("Свойства объекта ")) + kName);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    FramePasspActivePower = new TFramePassp(QStringLiteral(" Паспорт активной мощности P "), this);
    FramePasspReactivePower = new TFramePassp(QStringLiteral(" Паспорт реактивной мощности Q "), this);
    grid->addWidget(FramePasspActivePower, 0, 0);
    grid->addWidget(FramePasspReactivePower, 1, 0);

    // The swatch and button pointers come in by reference, so one call builds a row and fills the
    // two member fields that the loading and connecting code below relies on.
    auto swatchRow = [this](QGridLayout *g, int row, const QString &hint, TColorSwatch *&swatch, QPushButton *&btn) {
        g->addWidget(new QLabel(QStringLiteral("Цвет"), this), row, 0);
        swatch = new TColorSwatch(this);
        g->addWidget(swatch, row, 1);
        btn = new QPushButton(QStringLiteral("Изменить"), this);
        btn->setToolTip(hint);
        g->addWidget(btn, row, 2);
    };
    auto *axes = new QGroupBox(QStringLiteral(" Окружность и оси "), this);
    auto *ga = new QGridLayout(axes);
    ga->addWidget(new QLabel(QStringLiteral("Толщина"), axes), 0, 0);
    RxSpEdAxisWidth = new QSpinBox(axes);
    RxSpEdAxisWidth->setRange(1, 9999);
    ga->addWidget(RxSpEdAxisWidth, 0, 1);
    swatchRow(ga, 1, QStringLiteral("Изменить цвет окружности и осей"), ShpAxisColor, BtnAxisColor);
    ga->addWidget(new QLabel(QStringLiteral("Подписи"), axes), 2, 0);
    BtnAxisFont = new QPushButton(QStringLiteral("Шрифт"), axes);
    BtnAxisFont->setToolTip(QStringLiteral("Выбрать шрифт для подписей"));
    ga->addWidget(BtnAxisFont, 2, 2);
    auto *vector = new QGroupBox(QStringLiteral(" Вектор "), this);
    auto *gv = new QGridLayout(vector);
    gv->addWidget(new QLabel(QStringLiteral("Толщина"), vector), 0, 0);
    RxSpEdVectorWidth = new QSpinBox(vector);
    RxSpEdVectorWidth->setRange(1, 9999);
    gv->addWidget(RxSpEdVectorWidth, 0, 1);
    swatchRow(gv, 1, QStringLiteral("Изменить цвет вектора"), ShpVectorColor, BtnVectorColor);
    auto *back = new QGroupBox(QStringLiteral(" Цвет фона "), this);
    auto *gb = new QGridLayout(back);
    RdBtnBackTransp = new QRadioButton(QStringLiteral("Прозрачный"), back);
    RdBtnColorBack = new QRadioButton(QStringLiteral("Заданный"), back);
    auto *group = new QButtonGroup(back);
    group->addButton(RdBtnBackTransp);
    group->addButton(RdBtnColorBack);
    RdBtnBackTransp->setChecked(true);
    gb->addWidget(RdBtnBackTransp, 0, 0);
    gb->addWidget(RdBtnColorBack, 1, 0);
    ShpColorBack = new TColorSwatch(back);
    gb->addWidget(ShpColorBack, 1, 1);
    BtnColorBack = new QPushButton(QStringLiteral("Изменить"), back);
    BtnColorBack->setToolTip(QStringLiteral("Изменить цвет фона"));
    gb->addWidget(BtnColorBack, 1, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(axes);
    right->addWidget(vector);
    right->addWidget(back);
    grid->addLayout(right, 0, 1, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnApply = new QPushButton(QStringLiteral("Применить"), this);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    buttons->addWidget(BtnApply);
    grid->addLayout(buttons, 2, 0, 1, 2);
    for (QGridLayout *g : {ga, gv, gb}) {
        g->setContentsMargins(6, 2, 6, 4);
        g->setVerticalSpacing(2);
    }
    // The designed 526 x 237, taller where this platform's fonts need it.
    setFixedSize(526, std::max(237, sizeHint().height()));

    // The object's values.
    if (object->AlphaBlend())
        setWindowOpacity(object->AlphaBlendValue() / 255.0);
    // The values are loaded before the signals are connected. setValue emits valueChanged when the
    // number differs, so with the connections made first, opening the dialog could already enable
    // Apply.
    FramePasspActivePower->ShowPassp(object->P().Head->PasspHead);
    FramePasspReactivePower->ShowPassp(object->Q().Head->PasspHead);
    RxSpEdAxisWidth->setValue(object->PAxisWidth());
    RxSpEdVectorWidth->setValue(object->PVectorWidth());
    ShpAxisColor->SetColor(object->PAxisColor);
    ShpVectorColor->SetColor(object->PVectorColor);
    ShpColorBack->SetColor(object->PColorBack);
    font_ = object->PAxisFont;
    (object->PBackTransp ? RdBtnBackTransp : RdBtnColorBack)->setChecked(true);
    // setChecked does not emit clicked, so the enabled state of the background swatch and button
    // is brought in line by hand.
    backClick();
    // A new object can be applied as it stands; an existing one needs a change first.
    BtnApply->setEnabled(adding);

    FramePasspActivePower->SetOnChange([this](QObject *) { enableApply(); });
    FramePasspReactivePower->SetOnChange([this](QObject *) { enableApply(); });
    for (QSpinBox *s : {RxSpEdAxisWidth, RxSpEdVectorWidth})
        connect(s, &QSpinBox::valueChanged, this, [this] { enableApply(); });
    for (auto [swatch, btn] :
         {std::pair{ShpAxisColor, BtnAxisColor}, std::pair{ShpVectorColor, BtnVectorColor}, std::pair{ShpColorBack, BtnColorBack}}) {
        // A plain pointer for the lambdas: before C++20 the language does not let them capture a
        // structured binding.
        TColorSwatch *sw = swatch;
        connect(btn, &QPushButton::clicked, this, [this, sw] { chooseColor(sw); });
        connect(sw, &TColorSwatch::Released, this, [this, sw] { chooseColor(sw); });
    }
    connect(BtnAxisFont, &QPushButton::clicked, this, [this] {
        if (HostFontDialog && HostFontDialog->SelectFont(font_))
            enableApply();
    });
    // clicked, unlike toggled, does not come from setChecked, and the button that loses the choice
    // does not send it, so a switch is handled once.
    connect(RdBtnBackTransp, &QRadioButton::clicked, this, [this] {
        backClick();
        enableApply();
    });
    connect(RdBtnColorBack, &QRadioButton::clicked, this, [this] {
        backClick();
        enableApply();
    });
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        TakeOver();
        accept();
    });
    // Cancel undoes nothing: what an earlier Apply wrote stays in the object, and TakenOver stays
    // true.
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnApply, &QPushButton::clicked, this, [this] {
        TakeOver();
        // The dialog stays open and Apply waits for the next edit. After the first Apply a new
        // object counts as existing, so the title changes to that of the properties.
        BtnApply->setEnabled(false);
        if (adding_)
            setWindowTitle(QStringLiteral("Свойства объекта ") + kName);
    });
}

void TfrmAllPowerVectorCfg::enableApply() { BtnApply->setEnabled(true); }

// Lets the background colour be edited only while the fixed colour is chosen. The swatch keeps its
// colour when the background turns transparent, so switching back brings it up again.
void TfrmAllPowerVectorCfg::backClick() {
    const bool user = RdBtnColorBack->isChecked();
    ShpColorBack->setEnabled(user);
    BtnColorBack->setEnabled(user);
    if (user)
        ShpColorBack->setCursor(Qt::PointingHandCursor);
    else
        ShpColorBack->unsetCursor();
}

// Both the button and the swatch of a row end up here. The host's dialog edits a copy, which
// reaches the swatch only when SelectColor returns true; without the host service a click has no
// effect.
void TfrmAllPowerVectorCfg::chooseColor(TColorSwatch *swatch) {
    if (!HostColorDialog || !swatch->isEnabled())
        return;
    TColor c = swatch->Color;
    if (HostColorDialog->SelectColor(c)) {
        swatch->SetColor(c);
        enableApply();
    }
}

// Copies the whole dialog state, changed or not, then asks for a repaint. PColorBack is written
// even for a transparent background, so the chosen colour is not lost. takenOver_ is set last, so
// an exception on the way leaves it as it was.
void TfrmAllPowerVectorCfg::TakeOver() {
    object_->P().SetHead(FramePasspActivePower->Passp());
    object_->Q().SetHead(FramePasspReactivePower->Passp());
    object_->SetPAxisWidth(RxSpEdAxisWidth->value());
    object_->SetPVectorWidth(RxSpEdVectorWidth->value());
    object_->PAxisColor = ShpAxisColor->Color;
    object_->PVectorColor = ShpVectorColor->Color;
    object_->PAxisFont = font_;
    object_->PBackTransp = RdBtnBackTransp->isChecked();
    object_->PColorBack = ShpColorBack->Color;
    object_->update();
    takenOver_ = true;
}

// Blocks until the dialog closes. The result tells whether TakeOver ran, not which button closed
// the window. An exception becomes a message box and false.
bool ShowAllPowerVectorCfg(TAllPowerVector *object, bool adding, int x, int y) {
    const QString caption = QStringLiteral("Вектор полной мощности - Ошибка!");
    try {
        TfrmAllPowerVectorCfg form(object, adding);
        form.move(x + 2, y + 2);
        JVMOI::BringFormToDisplay(&form);
        form.exec();
        return form.TakenOver();
    } catch (const std::exception &e) {
        platform::showMessageBox(caption, QStringLiteral("Ошибка при настройке объекта:\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        platform::showMessageBox(caption, QStringLiteral("Ошибка при настройке объекта:\n"));
    }
    return false;
}

} // namespace et
