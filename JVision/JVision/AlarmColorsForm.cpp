/*
 * Lets the user edit the five alarm zone colours of the project options in a modal dialog. A zone
 * is an index from 0 (emergency maximum) to 4 (emergency minimum), and the captions, option
 * pointers, defaults, buttons and panels all follow that order. Edits go to a working copy that
 * the panels mirror; OK writes it to the options, while Cancel leaves them untouched. Colours are
 * picked through a zone's button or by double-clicking its panel, the latter caught by an event
 * filter.
 */
#include "AlarmColorsForm.h"

#include "DialogUtils.h"
#include "GlobVars.h"
#include "ProjectOptions.h"

#include "Platform/Color.h"
#include "Platform/MessageBox.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The letter after each ampersand is the Alt hot key. The five here differ from one another and
// from those of OK, Cancel and the defaults button, so keep a changed caption free of clashes.
const char *const kCaptions[5] = {"&Аварийный максимум", "Пр&едаварийный максимум", "&Нормальное значение",
                                  "Пре&даварийный минимум", "Авар&ийный минимум"};

// Pointers to the live option fields in zone order, used both to read the colours at opening and
// to write them on OK. Reordering this list alone would attach colours to the wrong captions.
std::array<TColor *, 5> settingSlots() {
    TProjectOptions &o = ProjectOptions();
    return {&o.AMAColor, &o.PMAColor, &o.NormalColor, &o.PMIColor, &o.AMIColor};
}
} // namespace

// Listed from the top zone down: red, fuchsia, lime, aqua, white.
std::array<TColor, 5> DefaultAlarmColors() {
    namespace c = platform::color;
    return {::TColor(c::clRed), ::TColor(c::clFuchsia), ::TColor(c::clLime), ::TColor(c::clAqua), ::TColor(c::clWhite)};
}

TStdAlarmColorsAdjustForm::TStdAlarmColorsAdjustForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StdAlarmColorsAdjustForm"));
    setWindowTitle(QStringLiteral("Настройка сигнализирующих цветов"));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(kCaptions[i]), this);
        b->setObjectName(QStringLiteral("ZoneButton%1").arg(i));
        auto *p = new QFrame(this);
        p->setObjectName(QStringLiteral("ColorPanel%1").arg(i));
        p->setFrameShape(QFrame::Box);
        // Without this the frame wouldn't paint the palette's Window colour that SetPanelColor
        // sets.
        p->setAutoFillBackground(true);
        // The panels narrow from the top zone down, drawing the zones as a scale.
        p->setFixedSize(150 - i * 20, 22);
        // QFrame has no click signals, so double clicks reach the dialog through eventFilter. For
        // i = 0 to 4 the widths set above are 150, 130, 110, 90 and 70.
        p->installEventFilter(this);
        grid->addWidget(b, i, 0);
        grid->addWidget(p, i, 1, Qt::AlignLeft);
        // The index is captured by value because the loop variable is gone by the time a click
        // arrives.
        connect(b, &QPushButton::clicked, this, [this, i] { ChooseColor(i); });
        ZoneButtons[size_t(i)] = b;
        Panels[size_t(i)] = p;
    }
    outer->addLayout(grid);
    DefaultsLabel =
        new QLabel(QStringLiteral("<a href=\"#\"><u>В</u>осстановить значения цветов<br>по умолчанию</a>"), this);
    DefaultsLabel->setObjectName(QStringLiteral("DefaultsLabel"));
    DefaultsLabel->setTextFormat(Qt::RichText);
    DefaultsLabel->installEventFilter(this);
    connect(DefaultsLabel, &QLabel::linkActivated, this, [this] { RestoreDefaults(); });
    outer->addWidget(DefaultsLabel);
    // The hot key В of the label.
    DefaultsButton = new QPushButton(QStringLiteral("&В"), this);
    DefaultsButton->setObjectName(QStringLiteral("DefaultsButton"));
    // Shrunk to nothing rather than hidden, since Qt doesn't fire the hot key of a hidden button.
    DefaultsButton->setFixedSize(0, 0);
    DefaultsButton->setFlat(true);
    connect(DefaultsButton, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("&ОК"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("О&тмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        // Storing comes before accept(), so the options already hold the new colours when exec()
        // returns to the caller.
        Store();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    jv::applyTranslucency(this);
    jv::makeDraggable(this);

    // Filled last because SetPanelColor needs the panels to exist. The trailing underscore avoids
    // Qt's slots macro.
    const auto slots_ = settingSlots();
    for (int i = 0; i < 5; ++i)
        SetPanelColor(i, *slots_[size_t(i)]);
}

// Changes the working colour and its panel together; going through here keeps what is shown equal
// to what OK will store. The zone must be 0 to 4, as it is not checked.
void TStdAlarmColorsAdjustForm::SetPanelColor(int zone, TColor color) {
    colors_[size_t(zone)] = color;
    QFrame *p = Panels[size_t(zone)];
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, platform::color::toQColor(color.Value));
    p->setPalette(pal);
}

void TStdAlarmColorsAdjustForm::ChooseColor(int zone) {
    // The picker works on a copy, so a cancelled choice leaves the zone as it was.
    TColor c = colors_[size_t(zone)];
    if (GlobalSelectColor(c) && c != colors_[size_t(zone)])
        SetPanelColor(zone, c);
}

// Resets the working copy only; the options change when OK is pressed, and Cancel still drops the
// reset.
void TStdAlarmColorsAdjustForm::RestoreDefaults() {
    const auto d = DefaultAlarmColors();
    if (d == colors_)
        return;
    for (int i = 0; i < 5; ++i)
        SetPanelColor(i, d[size_t(i)]);
}

// Writes all five zones, including those the user didn't touch.
void TStdAlarmColorsAdjustForm::Store() {
    const auto slots_ = settingSlots();
    for (int i = 0; i < 5; ++i)
        *slots_[size_t(i)] = colors_[size_t(i)];
}

bool TStdAlarmColorsAdjustForm::eventFilter(QObject *watched, QEvent *event) {
    for (int i = 0; i < 5; ++i)
        if (watched == Panels[size_t(i)] && event->type() == QEvent::MouseButtonDblClick) {
            ChooseColor(i);
            // Returning true ends the handling of this double click; other panel events go on to
            // the default path.
            return true;
        }
    if (watched == DefaultsLabel) {
        // A shadow while the mouse is over the label, shifted while pressed.
        switch (event->type()) {
        case QEvent::Enter: {
            auto *shadow = new QGraphicsDropShadowEffect(DefaultsLabel);
            shadow->setOffset(1, 1);
            shadow->setBlurRadius(2);
            // The label takes ownership of the effect and deletes the one it had, so repeated
            // entries don't pile up effects. Passing nullptr on leaving deletes it too.
            DefaultsLabel->setGraphicsEffect(shadow);
            break;
        }
        case QEvent::Leave:
            DefaultsLabel->setGraphicsEffect(nullptr);
            break;
        case QEvent::MouseButtonPress:
            // The cast gives null when no shadow is set, for example on a press with no Enter
            // before it, and then nothing moves.
            if (auto *s = qobject_cast<QGraphicsDropShadowEffect *>(DefaultsLabel->graphicsEffect()))
                s->setOffset(2, 2);
            break;
        case QEvent::MouseButtonRelease:
            if (auto *s = qobject_cast<QGraphicsDropShadowEffect *>(DefaultsLabel->graphicsEffect()))
                s->setOffset(1, 1);
            break;
        default:
            break;
        }
    }
    // The label's events are passed on even after the shadow has been adjusted: swallowing the
    // press or release would keep linkActivated from firing.
    return QDialog::eventFilter(watched, event);
}

// Returns true only after OK, when the options have been updated. False covers both a cancelled
// dialog and one that couldn't be created, the latter after a message box.
bool AdjustAlarmColors(QWidget *parent) {
    // Declared outside the try block so that the dialog survives it; the pointer destroys the
    // dialog on return, even though parent is also its Qt parent.
    std::unique_ptr<TStdAlarmColorsAdjustForm> form;
    try {
        form = std::make_unique<TStdAlarmColorsAdjustForm>(parent);
    } catch (...) {
        platform::showMessageBox(QStringLiteral("Ошибка !"),
                                 QStringLiteral("Не удалось создать окно для редактирования цветов"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, parent);
        return false;
    }
    return form->exec() == QDialog::Accepted;
}
