/*
 * Builds and runs the modal dialog that edits one lamp's passport, zones, colours and sizes.
 * ShowPropForm creates the form, InitForm copies the lamp's values into the widgets, and Apply
 * writes them back; nothing reaches the lamp until then. Each text field is paired with an up-down
 * control, and colour panels carry their colour as a widget property that a shared event filter
 * edits. The enabled state of BtnApply doubles as the "has pending changes" flag, which the OK
 * handler tests. InitForm has to run before the event loop starts, because the handlers and the
 * start timer rely on the lamp pointer and the adding flag it stores.
 */
#include "StateLampProp.h"

#include "StateLampUnit.h"

#include "Platform/Gdi/Gdi.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace statelamp {

namespace {

// Dynamic property holding a panel's colour number. Its presence also tells eventFilter that a
// frame is a colour panel, so a panel reacts to clicks only after its first SetPanelColor.
const char *const kColor = "lampColor";

QFrame *panel(QWidget *parent, const char *name) {
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Sunken);
    f->setFixedSize(32, 19);
    // Without this a child frame does not paint its own Window colour, and the colour put in the
    // palette by SetPanelColor would not show.
    f->setAutoFillBackground(true);
    f->setCursor(Qt::PointingHandCursor);
    return f;
}

QLineEdit *field(QWidget *parent, const char *name, int width = 34) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    return e;
}

// The field's number as the class library converts it: the trimmed text as an integer.
bool toInt(const QString &text, int &value) {
    // Surrounding blanks are accepted: " 42 " gives 42. Empty text, letters or a number too large
    // for int return false and leave value at 0, so callers must test the result to tell that from
    // a typed "0".
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// The position starts at the lower limit, so a control with the range 1 to 100 stands at 1 before
// anything is set. The buttons are children of this widget and are destroyed with it.
TUpDown::TUpDown(int min, int max, QWidget *parent) : QWidget(parent), min_(min), max_(max), position_(min) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    Up = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Up->setFixedSize(15, 10);
    Down = new QToolButton(this);
    Down->setArrowType(Qt::DownArrow);
    Down->setFixedSize(15, 10);
    l->addWidget(Up);
    l->addWidget(Down);
    connect(Up, &QToolButton::clicked, this, &TUpDown::StepUp);
    connect(Down, &QToolButton::clicked, this, &TUpDown::StepDown);
}

void TUpDown::SetPosition(int v) {
    // Out-of-range values are pulled to the nearest limit: with 0 to 360, 500 becomes 360. The
    // comparison below uses the clamped value, so a second 500 emits nothing.
    v = std::clamp(v, min_, max_);
    if (v == position_)
        return;
    // Stored before the signal, so a slot that asks for the position already gets the new one.
    position_ = v;
    Q_EMIT Changed(v);
}

// Reads the stored number, not the palette, so the value comes back exactly as it was set. A panel
// that was never given a colour yields 0.
TColor TStateLampPropForm::PanelColor(const QFrame *p) {
    return TColor(p->property(kColor).toInt());
}

void TStateLampPropForm::SetPanelColor(QFrame *p, TColor c) {
    // The unresolved number is kept for PanelColor and Apply, while the palette gets the resolved
    // colour for painting only. Setting one without the other would make the form show a colour
    // different from the one it saves.
    p->setProperty(kColor, int(c.Value));
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, platform::gdi::ResolveColor(c.Value));
    p->setPalette(pal);
}

// The widgets are created first and the handlers connected afterwards, so building the form
// triggers none of them. Values arrive later through InitForm, whose assignments do run the
// connected handlers.
TStateLampPropForm::TStateLampPropForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StateLampPropForm"));
    setWindowTitle(QStringLiteral("Свойства индикатора"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QIcon icon;
    icon.addFile(QStringLiteral(":/StateLamp/icons/statelamp_32.png"));
    setWindowIcon(icon);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    // Passport.
    auto *gPassp = new QGroupBox(QStringLiteral(" Паспорт "), this);
    auto *gp = new QGridLayout(gPassp);
    LblStation = new QLabel(QStringLiteral("________"), gPassp);
    LblType = new QLabel(QStringLiteral("________"), gPassp);
    LblId = new QLabel(QStringLiteral("________"), gPassp);
    LblCipher = new QLabel(QStringLiteral("________"), gPassp);
    LblName = new QLabel(QStringLiteral("________"), gPassp);
    LblType->setObjectName(QStringLiteral("LblType"));
    LblId->setObjectName(QStringLiteral("LblId"));
    LblCipher->setObjectName(QStringLiteral("LblCipher"));
    LblName->setObjectName(QStringLiteral("LblName"));
    auto *stationCaption = new QLabel(QStringLiteral("Имя станции :"), gPassp);
    // The station labels are in no layout. Left visible, they would appear at the group's top left
    // corner, over its other contents.
    stationCaption->hide();
    LblStation->hide();
    const std::pair<const char *, QLabel *> rows[] = {
        {"Тип :", LblType}, {"Идентификатор :", LblId}, {"Шифр :", LblCipher}, {"Наименование :", LblName}};
    int r = 0;
    for (const auto &[caption, value] : rows) {
        gp->addWidget(new QLabel(QString::fromUtf8(caption), gPassp), r, 0);
        gp->addWidget(value, r, 1);
        ++r;
    }
    BtnSelect = new QPushButton(QStringLiteral("Выбрать"), gPassp);
    BtnSelect->setObjectName(QStringLiteral("BtnSelect"));
    BtnInfo = new QPushButton(QStringLiteral("Информация"), gPassp);
    BtnInfo->setObjectName(QStringLiteral("BtnInfo"));
    // Each button spans two of the four caption rows: BtnSelect rows 0 and 1, BtnInfo rows 2 and
    // 3. A change in the number of rows needs new spans here.
    gp->addWidget(BtnSelect, 0, 2, 2, 1);
    gp->addWidget(BtnInfo, 2, 2, 2, 1);
    gp->setColumnStretch(1, 1);
    outer->addWidget(gPassp);

    // Zones.
    auto *gZones = new QGroupBox(QStringLiteral("Зоны шкалы"), this);
    auto *gz = new QGridLayout(gZones);
    EdTotal = field(gZones, "EdTotal");
    EdTotal->setMaxLength(3);
    UdTotal = new TUpDown(0, 360, gZones);
    EdUpAlarm = field(gZones, "EdUpAlarm");
    UdUpAlarm = new TUpDown(0, 360, gZones);
    EdUpPre = field(gZones, "EdUpPre");
    UdUpPre = new TUpDown(0, 360, gZones);
    EdDownPre = field(gZones, "EdDownPre");
    UdDownPre = new TUpDown(0, 360, gZones);
    EdDownAlarm = field(gZones, "EdDownAlarm");
    UdDownAlarm = new TUpDown(0, 360, gZones);
    PnlZone1 = panel(gZones, "PnlZone1");
    PnlZone4 = panel(gZones, "PnlZone4");
    PnlZone5 = panel(gZones, "PnlZone5");
    PnlZone3 = panel(gZones, "PnlZone3");
    PnlZone2 = panel(gZones, "PnlZone2");
    // Rows follow the order on screen, while panel numbers follow the lamp's zone fields, hence 1,
    // 4, 5, 3, 2 from top to bottom. InitForm and Apply pair panels with ColorNzone by that
    // number, not by row.
    const std::tuple<const char *, QLineEdit *, TUpDown *, QFrame *> zoneRows[] = {
        {"Вся шкала (x°) ", EdTotal, UdTotal, PnlZone1},
        {"Верхняя аварийная граница (%)", EdUpAlarm, UdUpAlarm, PnlZone4},
        {"Верхняя предаварийная граница (%)", EdUpPre, UdUpPre, PnlZone5},
        {"Нижняя предаварийная граница (%)", EdDownPre, UdDownPre, PnlZone3},
        {"Нижняя аварийная граница (%)", EdDownAlarm, UdDownAlarm, PnlZone2},
    };
    r = 0;
    for (const auto &[caption, e, u, p] : zoneRows) {
        gz->addWidget(new QLabel(QString::fromUtf8(caption), gZones), r, 0);
        gz->addWidget(e, r, 1);
        gz->addWidget(u, r, 2);
        gz->addWidget(p, r, 3);
        ++r;
    }
    // After the loop r is 5, the first free row, so the check boxes move down by themselves when a
    // zone row is added.
    ChBoxAlarmColors = new QCheckBox(QStringLiteral("Аварийные цвета"), gZones);
    ChBoxAlarmColors->setObjectName(QStringLiteral("ChBoxAlarmColors"));
    ChBoxFromPassp = new QCheckBox(QStringLiteral("Данные из паспорта"), gZones);
    ChBoxFromPassp->setObjectName(QStringLiteral("ChBoxFromPassp"));
    gz->addWidget(ChBoxAlarmColors, r, 0);
    gz->addWidget(ChBoxFromPassp, r, 1, 1, 3);
    outer->addWidget(gZones);

    auto *middleRow = new QHBoxLayout;
    auto *gLayout = new QGroupBox(QStringLiteral("Шкала"), this);
    auto *gl = new QVBoxLayout(gLayout);
    // The three buttons share one parent, which makes them mutually exclusive: checking one
    // unchecks the other two. InitForm depends on this.
    RbTop = new QRadioButton(QStringLiteral("Сверху"), gLayout);
    RbLeft = new QRadioButton(QStringLiteral("Слева"), gLayout);
    RbRight = new QRadioButton(QStringLiteral("Справа"), gLayout);
    RbTop->setObjectName(QStringLiteral("RbTop"));
    RbLeft->setObjectName(QStringLiteral("RbLeft"));
    RbRight->setObjectName(QStringLiteral("RbRight"));
    gl->addWidget(RbTop);
    gl->addWidget(RbLeft);
    gl->addWidget(RbRight);
    middleRow->addWidget(gLayout);
    auto *gColours = new QGroupBox(QStringLiteral("Цвета"), this);
    auto *gc = new QGridLayout(gColours);
    PnlNeedle = panel(gColours, "PnlNeedle");
    PnlCenter = panel(gColours, "PnlCenter");
    PnlBack = panel(gColours, "PnlBack");
    PnlRim = panel(gColours, "PnlRim");
    const std::pair<const char *, QFrame *> colourRows[] = {
        {"Стрелка", PnlNeedle}, {"Центр", PnlCenter}, {"Фон", PnlBack}, {"Ободок", PnlRim}};
    r = 0;
    for (const auto &[caption, p] : colourRows) {
        gc->addWidget(new QLabel(QString::fromUtf8(caption), gColours), r, 0);
        gc->addWidget(p, r, 1);
        ++r;
    }
    middleRow->addWidget(gColours);
    auto *gSizes = new QGroupBox(QStringLiteral("Величины "), this);
    auto *gs = new QGridLayout(gSizes);
    EdScale = field(gSizes, "EdScale", 28);
    UdScale = new TUpDown(0, 100, gSizes);
    EdCenter = field(gSizes, "EdCenter", 28);
    UdCenter = new TUpDown(0, 100, gSizes);
    EdNeedle = field(gSizes, "EdNeedle", 28);
    // The only up-down whose lower limit is 1, so the needle value that Apply takes from it is at
    // least 1.
    UdNeedle = new TUpDown(1, 100, gSizes);
    EdIndent = field(gSizes, "EdIndent", 28);
    UdIndent = new TUpDown(0, 100, gSizes);
    EdRim = field(gSizes, "EdRim", 28);
    UdRim = new TUpDown(0, 100, gSizes);
    const std::tuple<const char *, QLineEdit *, TUpDown *> sizeRows[] = {{"Шкала ", EdScale, UdScale},
                                                                         {"Центр ", EdCenter, UdCenter},
                                                                         {"Стрелка ", EdNeedle, UdNeedle},
                                                                         {"Отступ", EdIndent, UdIndent},
                                                                         {"Ободок", EdRim, UdRim}};
    r = 0;
    for (const auto &[caption, e, u] : sizeRows) {
        gs->addWidget(new QLabel(QString::fromUtf8(caption), gSizes), r, 0);
        gs->addWidget(e, r, 1);
        gs->addWidget(u, r, 2);
        ++r;
    }
    middleRow->addWidget(gSizes);
    outer->addLayout(middleRow);

    auto *bottom = new QHBoxLayout;
    ChBoxTransparent = new QCheckBox(QStringLiteral("Прозрачность фона"), this);
    ChBoxTransparent->setObjectName(QStringLiteral("ChBoxTransparent"));
    bottom->addWidget(ChBoxTransparent);
    bottom->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnApply = new QPushButton(QStringLiteral("Применить"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    BtnOk->setDefault(true);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    bottom->addWidget(BtnApply);
    outer->addLayout(bottom);
    resize(318, 470);

    // Handlers.
    link(EdTotal, UdTotal, true);
    link(EdUpAlarm, UdUpAlarm, true);
    link(EdUpPre, UdUpPre, true);
    // This field gets no digit validator, so other characters can be typed into it; text that is
    // not a number is stopped by the conversion in Apply.
    link(EdDownPre, UdDownPre, false);
    link(EdDownAlarm, UdDownAlarm, true);
    link(EdScale, UdScale, true);
    link(EdCenter, UdCenter, true);
    link(EdNeedle, UdNeedle, true);
    link(EdIndent, UdIndent, true);
    link(EdRim, UdRim, true);
    for (QFrame *p : {PnlZone1, PnlZone2, PnlZone3, PnlZone4, PnlZone5, PnlNeedle, PnlCenter, PnlBack, PnlRim})
        p->installEventFilter(this);
    // clicked is emitted for the user's action but not for setChecked, so filling the form does
    // not count as a change. The cast below holds only because each widget listed is a button;
    // another kind of widget must not be added to this list.
    for (QWidget *w : std::initializer_list<QWidget *>{RbTop, RbLeft, RbRight, ChBoxTransparent})
        connect(static_cast<QAbstractButton *>(w), &QAbstractButton::clicked, this,
                [this] { BtnApply->setEnabled(true); });
    // toggled, unlike clicked, is also emitted when setChecked changes the state. InitForm uses
    // that to run both handlers for a lamp whose flags are set; for a cleared flag the box stays
    // unchecked and no handler runs.
    connect(ChBoxAlarmColors, &QCheckBox::toggled, this, &TStateLampPropForm::alarmColorsClicked);
    connect(ChBoxFromPassp, &QCheckBox::toggled, this, &TStateLampPropForm::fromPasspClicked);
    connect(BtnSelect, &QPushButton::clicked, this, [this] {
        TPasspHeadPtrList *list = nullptr;
        // Exceptions end here because Qt does not support them passing through its signal
        // delivery. A failure is treated like an empty choice: the list becomes null and Head
        // keeps the passport it had.
        try {
            list = ParamPicker ? ParamPicker->SelectPassp(1, &Head, 1, 0) : nullptr;
        } catch (...) {
            list = nullptr;
        }
        // Only the first entry is used, after the list, its size and the entry itself have been
        // checked. BtnApply is enabled below even when nothing was chosen.
        if (list && !list->empty() && list->front())
            SetPasspHead(*list->front());
        BtnApply->setEnabled(true);
    });
    connect(BtnInfo, &QPushButton::clicked, this, [this] {
        const QPoint p = mapToGlobal(QPoint(0, 0));
        try {
            if (ParamPicker)
                ParamPicker->ShowPasspInfo(&Head, p.x(), p.y());
        } catch (...) {
        }
    });
    connect(BtnApply, &QPushButton::clicked, this, &TStateLampPropForm::Apply);
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        // Pending changes are applied first, and a failed Apply keeps the dialog open for
        // correction. With nothing pending the form just closes with the result of earlier
        // applies.
        if (BtnApply->isEnabled() && !Apply())
            return;
        done(applied_ ? QDialog::Accepted : QDialog::Rejected);
    });
    // Cancel does not undo what Apply has already written to the lamp, so after a successful Apply
    // it still reports Accepted to the caller.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(applied_ ? QDialog::Accepted : QDialog::Rejected); });
    // Started with the form: its first tick opens the passport choice of a new indicator.
    StartTimer.setInterval(1);
    connect(&StartTimer, &QTimer::timeout, this, [this] {
        // Stopped before the click, since a selection that runs its own event loop could otherwise
        // let the timer fire again and open a second one.
        StartTimer.stop();
        if (adding_)
            BtnSelect->click();
    });
    // Starting it here is early enough: a tick needs a running event loop, and ShowPropForm enters
    // that only after InitForm has set adding_.
    StartTimer.start();
}

// Keeps a text field and its up-down in step in both directions. Each direction blocks the signals
// of the side it writes to; otherwise a typed value would come back through Changed and rewrite
// the text under the user's cursor.
void TStateLampPropForm::link(QLineEdit *e, TUpDown *u, bool digitsOnly) {
    // The validator limits typing only; setText bypasses it. It also accepts an empty field, which
    // is why Apply still has to check the conversion.
    if (digitsOnly)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    connect(e, &QLineEdit::textChanged, this, [this, e, u] {
        int v = 0;
        // Unreadable text counts as 0, which SetPosition then clamps. Typing 500 into EdTotal
        // moves its up-down to 360 and leaves the text at 500.
        if (!toInt(e->text(), v))
            v = 0;
        const QSignalBlocker block(u);
        u->SetPosition(v);
        BtnApply->setEnabled(true);
    });
    connect(u, &TUpDown::Changed, this, [this, e](int v) {
        const QSignalBlocker block(e);
        e->setText(QString::number(v));
        BtnApply->setEnabled(true);
    });
}

// Opens the colour choice when a mouse button is released over a colour panel. Every other event
// goes on to QDialog.
bool TStateLampPropForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto *p = qobject_cast<QFrame *>(watched); p && p->property(kColor).isValid()) {
            // A panel disabled by the alarm colours option ignores the click, but the event is
            // still consumed by the return below.
            if (p->isEnabled()) {
                // The dialog starts from the panel's present colour, and the panel is repainted
                // only when a choice was confirmed. A missing dialog or an exception counts as no
                // choice.
                TColor c = PanelColor(p);
                bool chosen = false;
                try {
                    chosen = ColorDialog && ColorDialog->SelectColor(c);
                } catch (...) {
                    chosen = false;
                }
                if (chosen)
                    SetPanelColor(p, c);
                BtnApply->setEnabled(true);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TStateLampPropForm::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // The distance from the frame's corner to the cursor. With the frame at (400, 250) and a
        // press at (500, 300) it is (100, 50); moving the cursor to (520, 310) then puts the frame
        // at (420, 260). The frame position is used because move() also places the frame, not the
        // client area.
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void TStateLampPropForm::mouseMoveEvent(QMouseEvent *event) {
    // There is no release handler: the flag is dropped at the first move that arrives without the
    // left button. Testing the flag as well keeps a drag from using an offset that no press has
    // set.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    else
        dragging_ = false;
    QDialog::mouseMoveEvent(event);
}

// The arguments go by zone number, 2 to 5: lower alarm, lower pre-alarm, upper alarm, upper
// pre-alarm. Each changed text also moves its up-down and enables BtnApply through link.
void TStateLampPropForm::setPercentFields(int down2, int down3, int up4, int up5) {
    EdDownAlarm->setText(QString::number(down2));
    EdDownPre->setText(QString::number(down3));
    EdUpAlarm->setText(QString::number(up4));
    EdUpPre->setText(QString::number(up5));
}

void TStateLampPropForm::alarmColorsClicked() {
    // Checked, the zone panels are locked and show the project's alarm colours; unchecked, they
    // get the fixed colours below, not the ones they had before. Apply saves whatever the panels
    // show at that moment.
    const bool alarm = ChBoxAlarmColors->isChecked();
    QFrame *zones[5] = {PnlZone1, PnlZone2, PnlZone3, PnlZone4, PnlZone5};
    for (QFrame *p : zones)
        p->setEnabled(!alarm);
    if (alarm) {
        // Without ProjectInfo, or when it throws, the colour is 0, so each panel still gets a
        // defined value.
        auto colour = [](uint8_t state) {
            try {
                return ProjectInfo ? ProjectInfo->GetAlarmColor(state) : TColor(0);
            } catch (...) {
                return TColor(0);
            }
        };
        // State numbers do not match zone numbers: 0 goes to the whole scale, 1 and 2 to the lower
        // and upper pre-alarm zones, 3 and 4 to the lower and upper alarm zones.
        SetPanelColor(PnlZone1, colour(0));
        SetPanelColor(PnlZone5, colour(2));
        SetPanelColor(PnlZone4, colour(4));
        SetPanelColor(PnlZone3, colour(1));
        SetPanelColor(PnlZone2, colour(3));
    } else {
        SetPanelColor(PnlZone1, platform::color::clMaroon);
        SetPanelColor(PnlZone2, platform::color::clGreen);
        SetPanelColor(PnlZone3, platform::color::clNavy);
        SetPanelColor(PnlZone4, platform::color::clSilver);
        SetPanelColor(PnlZone5, platform::color::clYellow);
    }
    BtnApply->setEnabled(true);
}

void TStateLampPropForm::fromPasspClicked() {
    const bool fromPassp = ChBoxFromPassp->isChecked();
    // Both halves of each pair are disabled together, since either one could change the value.
    // EdTotal stays editable.
    for (QWidget *w : std::initializer_list<QWidget *>{EdUpAlarm, UdUpAlarm, EdUpPre, UdUpPre, EdDownPre, UdDownPre,
                                                       EdDownAlarm, UdDownAlarm})
        w->setEnabled(!fromPassp);
    // The lamp's borders are shown as percentages without conversion. Unchecking brings in fixed
    // numbers and does not restore what was typed earlier.
    if (fromPassp && Object)
        setPercentFields(Object->DownBorder1, Object->DownPreBorder, Object->UpBorder1, Object->UpPreBorder);
    else
        setPercentFields(20, 40, 20, 40);
    BtnApply->setEnabled(true);
}

void TStateLampPropForm::SetPasspHead(const TPasspHead &head) {
    // Changes only the form's own copy; the lamp receives it in Apply. The labels are refreshed at
    // once so that they match the new head.
    Head = head;
    RefreshInfo();
}

void TStateLampPropForm::RefreshInfo() {
    // If there is no picker or the call throws, the labels are filled from info as it stands. The
    // identifier is taken from Head and does not depend on the call.
    TPasspInfo info;
    try {
        if (ParamPicker)
            ParamPicker->GetPasspInfo(&Head, &info);
    } catch (...) {
    }
    LblType->setText(info.PasspTypeName);
    LblId->setText(QString::number(Head.PasspID));
    LblCipher->setText(info.Cipher);
    LblName->setText(info.ParamName);
}

// Expects a lamp that is not null, has a passport and outlives the form, since only the pointer is
// kept. The form does not own the lamp.
void TStateLampPropForm::InitForm(int x, int y, TStateLamp *lamp, bool adding) {
    // Stored before any widget is filled, because fromPasspClicked, run by setChecked further
    // down, reads the borders through it.
    Object = lamp;
    adding_ = adding;
    move(x, y);
    JVMOI::BringFormToDisplay(this);
    if (adding)
        setWindowTitle(QStringLiteral("Новый регулятор"));
    SetPasspHead(*lamp->GetPassp());
    SetPanelColor(PnlZone1, lamp->Color1zone);
    SetPanelColor(PnlZone2, lamp->Color2zone);
    SetPanelColor(PnlZone3, lamp->Color3zone);
    SetPanelColor(PnlZone4, lamp->Color4zone);
    SetPanelColor(PnlZone5, lamp->Color5zone);
    SetPanelColor(PnlNeedle, lamp->StrelkaColor);
    SetPanelColor(PnlCenter, lamp->centerColor);
    SetPanelColor(PnlBack, lamp->fonColor);
    SetPanelColor(PnlRim, lamp->rimcolor);
    const int total = lamp->scale1zone;
    // The lamp stores zones in the units of the whole scale and the form shows percentages of it:
    // 54 out of 270 gives 20. The division drops the fraction, and a zero total gives 0 instead of
    // a division by zero.
    auto percent = [total](int z) { return total == 0 ? 0 : z * 100 / total; };
    EdTotal->setText(QString::number(total));
    setPercentFields(percent(lamp->scale2zone), percent(lamp->scale3zone), percent(lamp->scale4zone),
                     percent(lamp->scale5zone));
    EdScale->setText(QString::number(lamp->scale));
    EdCenter->setText(QString::number(lamp->center));
    EdNeedle->setText(QString::number(lamp->Strelka));
    EdIndent->setText(QString::number(lamp->ScaleSize));
    EdRim->setText(QString::number(lamp->rim));
    // The buttons exclude one another, so the last one checked wins. The choice by rasp comes last
    // and decides: with right set and rasp equal to trleft, RbLeft ends up checked.
    if (lamp->right)
        RbRight->setChecked(true);
    if (lamp->left)
        RbLeft->setChecked(true);
    if (lamp->middle)
        RbTop->setChecked(true);
    (lamp->rasp == TStateLamp::trleft ? RbLeft : lamp->rasp == TStateLamp::trright ? RbRight : RbTop)->setChecked(true);
    ChBoxTransparent->setChecked(lamp->ClearFon);
    // Last: their handlers run when the state changes.
    ChBoxAlarmColors->setChecked(lamp->AlarmColor);
    ChBoxFromPassp->setChecked(lamp->PaspValue);
    // Must follow all the assignments above, because the field and check box handlers have enabled
    // the button by now. A new lamp keeps it enabled, so OK applies the values even if nothing was
    // edited.
    BtnApply->setEnabled(adding);
    applied_ = false;
}

// Returns true only when everything was written. On false, BtnApply and applied_ stay as they
// were, which is how the OK handler knows to keep the dialog open.
bool TStateLampPropForm::Apply() {
    TStateLamp *o = Object;
    if (!o)
        return false;
    o->Color1zone = PanelColor(PnlZone1);
    o->Color2zone = PanelColor(PnlZone2);
    o->Color3zone = PanelColor(PnlZone3);
    o->Color4zone = PanelColor(PnlZone4);
    o->Color5zone = PanelColor(PnlZone5);
    o->StrelkaColor = PanelColor(PnlNeedle);
    o->centerColor = PanelColor(PnlCenter);
    o->fonColor = PanelColor(PnlBack);
    o->rimcolor = PanelColor(PnlRim);
    // Each field in turn: one that is not a number stops here, with what came before assigned.
    auto number = [this](QLineEdit *e, int &v) {
        if (toInt(e->text(), v))
            return true;
        platform::showMessageBox(QStringLiteral("Ошибка"),
                                 QStringLiteral("'") + e->text() + QStringLiteral("' is not a valid integer value"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return false;
    };
    // Converted before the zones, since each of their percentages is taken from this total.
    int total = 0;
    if (!number(EdTotal, total))
        return false;
    o->scale1zone = total;
    const std::pair<QLineEdit *, int *> zones[] = {
        {EdDownAlarm, &o->scale2zone}, {EdDownPre, &o->scale3zone}, {EdUpAlarm, &o->scale4zone}, {EdUpPre, &o->scale5zone}};
    // Each percentage is written as a share of the total through the field's address: 20 with a
    // total of 270 gives 20 * 270 / 100 = 54. Integer division drops any fraction. It is the
    // inverse of the percent conversion in InitForm, so the two have to change together.
    for (const auto &[e, z] : zones) {
        int percent = 0;
        if (!number(e, percent))
            return false;
        *z = percent * total / 100;
    }
    o->rasp = RbLeft->isChecked() ? TStateLamp::trleft : RbRight->isChecked() ? TStateLamp::trright : TStateLamp::trmiddle;
    // The sizes come from the up-down positions, which are already clamped, so unlike the zone
    // texts they cannot fail. An emptied EdNeedle counts as 0, is raised to the lower limit and
    // gives 1.
    o->Strelka = UdNeedle->Position();
    o->center = UdCenter->Position();
    o->scale = UdScale->Position();
    o->ScaleSize = UdIndent->Position();
    o->rim = UdRim->Position();
    o->ClearFon = ChBoxTransparent->isChecked();
    o->update();
    *o->GetPassp() = Head;
    o->PaspValue = ChBoxFromPassp->isChecked();
    o->AlarmColor = ChBoxAlarmColors->isChecked();
    // Stays set until the form closes, so a later Cancel still reports the change. Disabling
    // BtnApply next marks that nothing is pending and keeps OK from applying a second time.
    applied_ = true;
    BtnApply->setEnabled(false);
    return true;
}

// Blocks until the dialog closes. True from OK or Cancel means that Apply succeeded at least once;
// an exception that gets out of the form is turned into false instead of reaching the caller.
bool ShowPropForm(TStateLamp *lamp, bool adding, int x, int y) {
    try {
        TStateLampPropForm form;
        form.InitForm(x, y, lamp, adding);
        return form.exec() == QDialog::Accepted;
    } catch (...) {
        return false;
    }
}

} // namespace statelamp
