/*
 * Builds and runs two modal dialogs: one edits the look and polling settings of a TSignalTree, the
 * other writes a new value into one passport. Each has an entry function that creates the form on
 * the stack, calls FormShow to load the data and then exec. In the settings form edits stay in the
 * widgets until ApplySettings copies them to the tree, and filling_ keeps the loading itself from
 * counting as an edit. The write form works on its own State record and hands that to WritePas.
 * Both reach the host through shared interface pointers that may be null, so these are tested
 * before use.
 */
#include "SignalTreeCfg.h"

#include "HxParamValueCheckBorders.h"

#include "Platform/Format/Format.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <charconv>
#include <limits>

namespace signaltree {

namespace {

// Name of the dynamic property in which a swatch frame keeps its colour; setColor writes it and
// colorOf reads it back.
const char *const kColor = "treeColor";

QFrame *swatch(QWidget *parent, const char *name) {
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::Box);
    f->setFixedSize(24, 17);
    f->setAutoFillBackground(true);
    f->setCursor(Qt::PointingHandCursor);
    return f;
}

// Reads the stored value and not the palette, so what goes back to the tree is exactly what
// setColor received. A swatch that was never given a colour yields 0.
TColor colorOf(const QFrame *f) {
    return TColor(f->property(kColor).toInt());
}

// Keeps the raw value in the property and paints with the resolved one. Reading the colour back
// from the palette would lose any value that ResolveColor translates.
void setColor(QFrame *f, TColor c) {
    f->setProperty(kColor, int(c.Value));
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, platform::gdi::ResolveColor(c.Value));
    f->setPalette(pal);
}

QSpinBox *spin(QWidget *parent, const char *name, int min, int max, int step = 1) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setSingleStep(step);
    return s;
}

QPushButton *button(QWidget *parent, const char *name, const char *text, const char *hint = nullptr) {
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (hint)
        b->setToolTip(QString::fromUtf8(hint));
    return b;
}

QCheckBox *check(QWidget *parent, const char *name, const char *text) {
    auto *c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Fades the window to the host's current alpha, scaled from 0..255 to Qt's 0..1: 128 gives about
// 0.5. With no Transparency interface, blending off or an exception, the opacity is left alone,
// since this is only decoration.
void applyTransparency(QWidget *w) {
    try {
        if (Transparency && Transparency->GetCurrentAlphaBlend())
            w->setWindowOpacity(Transparency->GetCurrentAlphaBlendValue() / 255.0);
    } catch (...) {
    }
}

// A border in the general number format, from the float's own shortest digits, with ".".
QString borderText(float v) {
    // Widening a float straight to double exposes its binary error: 0.1f would become
    // 0.10000000149. Printing the shortest digits that identify the float ("0.1") and parsing
    // those as a double gives 0.1, which is what the user should read.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    double shortest = v;
    std::from_chars(buf, r.ptr, shortest);
    return QString::fromStdString(platform::format::formatFloat("", shortest));
}

} // namespace

QString TfrmSignalTreeCfg::CaptionFor(bool adding) {
    return (adding ? QStringLiteral("Добавление объекта ") : QStringLiteral("Свойства объекта ")) +
           QStringLiteral("\"Дерево параметров\"");
}

// Builds the widgets, sets their starting state and connects the signals last, so the defaults set
// here do not reach changed(). The tree is only remembered, not read; FormShow loads its values.
// The tree is not owned and must outlive the form.
TfrmSignalTreeCfg::TfrmSignalTreeCfg(TSignalTree *tree, bool adding, QWidget *parent)
    : QDialog(parent), Tree(tree), Adding(adding) {
    setObjectName(QStringLiteral("frmSignalTreeCfg"));
    setWindowTitle(CaptionFor(false));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Группа параметров"), this), 0, 0);
    EdPasspGroupName = new QLineEdit(this);
    EdPasspGroupName->setObjectName(QStringLiteral("EdPasspGroupName"));
    EdPasspGroupName->setReadOnly(true);
    top->addWidget(EdPasspGroupName, 0, 1, 1, 3);
    BtnPasspGroupName = button(this, "BtnPasspGroupName", "...", "Выбрать группу параметров");
    BtnPasspGroupName->setFixedWidth(30);
    top->addWidget(BtnPasspGroupName, 0, 4);
    top->addWidget(new QLabel(QStringLiteral("Период опроса"), this), 1, 0);
    // The spin box clamps to its range, so 100 is the shortest period this form can show or store:
    // a tree holding 50 is displayed as 100, and applying writes 100 back.
    RxSpEdPollingPeriod = spin(this, "RxSpEdPollingPeriod", 100, std::numeric_limits<int>::max(), 100);
    RxSpEdPollingPeriod->setValue(500);
    top->addWidget(RxSpEdPollingPeriod, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("мсек"), this), 1, 2);
    ChBoxAutoExpand = check(this, "ChBoxAutoExpand", "Раскрывать все ветки автоматически");
    ChBoxAllowWritePassp = check(this, "ChBoxAllowWritePassp", "Разрешить запись значений в паспорта");
    top->addWidget(ChBoxAutoExpand, 2, 0, 1, 5);
    top->addWidget(ChBoxAllowWritePassp, 3, 0, 1, 5);
    outer->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *grpAnalog = new QGroupBox(QStringLiteral(" Аналоговые параметры "), this);
    auto *ga = new QHBoxLayout(grpAnalog);
    ga->addWidget(new QLabel(QStringLiteral("Знаков после запятой"), grpAnalog));
    RxSpEdDigitsAfterPoint = spin(grpAnalog, "RxSpEdDigitsAfterPoint", 0, 18);
    RxSpEdDigitsAfterPoint->setValue(2);
    ga->addWidget(RxSpEdDigitsAfterPoint);
    left->addWidget(grpAnalog);
    auto *grpDiscr = new QGroupBox(QStringLiteral(" Дискретные параметры "), this);
    auto *gd = new QGridLayout(grpDiscr);
    ChBoxMarkDiscrParams = check(grpDiscr, "ChBoxMarkDiscrParams", "Выделять цветом");
    gd->addWidget(ChBoxMarkDiscrParams, 0, 0, 1, 4);
    CmbBoxTrueText = new QComboBox(grpDiscr);
    CmbBoxTrueText->setObjectName(QStringLiteral("CmbBoxTrueText"));
    CmbBoxTrueText->setEditable(true);
    CmbBoxTrueText->addItems({"1", "Вкл", "Откр", "Да", "True"});
    CmbBoxFalseText = new QComboBox(grpDiscr);
    CmbBoxFalseText->setObjectName(QStringLiteral("CmbBoxFalseText"));
    CmbBoxFalseText->setEditable(true);
    CmbBoxFalseText->addItems({"0", "Выкл", "Закр", "Нет", "False"});
    BtnTrueFontColor = button(grpDiscr, "BtnTrueFontColor", "Цвет шрифта", "Изменить цвет шрифта при 1");
    BtnFalseFontColor = button(grpDiscr, "BtnFalseFontColor", "Цвет шрифта", "Изменить цвет шрифта при 0");
    ShpTrueFontColor = swatch(grpDiscr, "ShpTrueFontColor");
    ShpFalseFontColor = swatch(grpDiscr, "ShpFalseFontColor");
    gd->addWidget(new QLabel(QStringLiteral("Текст при 1"), grpDiscr), 1, 0);
    gd->addWidget(CmbBoxTrueText, 1, 1);
    gd->addWidget(BtnTrueFontColor, 1, 2);
    gd->addWidget(ShpTrueFontColor, 1, 3);
    gd->addWidget(new QLabel(QStringLiteral("Текст при 0"), grpDiscr), 2, 0);
    gd->addWidget(CmbBoxFalseText, 2, 1);
    gd->addWidget(BtnFalseFontColor, 2, 2);
    gd->addWidget(ShpFalseFontColor, 2, 3);
    left->addWidget(grpDiscr);
    middle->addLayout(left);

    auto *grpTree = new QGroupBox(QStringLiteral(" Оформление "), this);
    auto *gt = new QGridLayout(grpTree);
    BtnBackColor = button(grpTree, "BtnBackColor", "Цвет фона", "Изменить цвет фона");
    ShpBackColor = swatch(grpTree, "ShpBackColor");
    BtnTreeFont = button(grpTree, "BtnTreeFont", "Шрифт", "Выбрать шрифт");
    ChBoxShowTreeLines = check(grpTree, "ChBoxShowTreeLines", "Линии дерева");
    ChBoxShowBorder = check(grpTree, "ChBoxShowBorder", "Граница");
    gt->addWidget(BtnBackColor, 0, 0);
    gt->addWidget(ShpBackColor, 0, 1);
    gt->addWidget(BtnTreeFont, 1, 0);
    gt->addWidget(ChBoxShowTreeLines, 2, 0, 1, 2);
    gt->addWidget(ChBoxShowBorder, 3, 0, 1, 2);
    auto *grpGrid = new QGroupBox(QStringLiteral(" Линии сетки "), grpTree);
    auto *gg = new QGridLayout(grpGrid);
    ChBoxShowHorzGridLines = check(grpGrid, "ChBoxShowHorzGridLines", "Горизонтальные");
    ChBoxShowVertGridLines = check(grpGrid, "ChBoxShowVertGridLines", "Вертикальные");
    BtnGridLineColor = button(grpGrid, "BtnGridLineColor", "Цвет", "Изменить цвет линий");
    ShpGridLineColor = swatch(grpGrid, "ShpGridLineColor");
    gg->addWidget(ChBoxShowHorzGridLines, 0, 0, 1, 2);
    gg->addWidget(ChBoxShowVertGridLines, 1, 0, 1, 2);
    gg->addWidget(BtnGridLineColor, 2, 0);
    gg->addWidget(ShpGridLineColor, 2, 1);
    gt->addWidget(grpGrid, 0, 2, 4, 1);
    middle->addWidget(grpTree);
    outer->addLayout(middle);

    auto *grpCols = new QGroupBox(QStringLiteral(" Ширина колонок "), this);
    auto *gc = new QHBoxLayout(grpCols);
    RxSpEdColParamWidth = spin(grpCols, "RxSpEdColParamWidth", 0, 10000);
    RxSpEdColValWidth = spin(grpCols, "RxSpEdColValWidth", 0, 10000);
    RxSpEdColMsrUnitsWidth = spin(grpCols, "RxSpEdColMsrUnitsWidth", 0, 10000);
    ChBoxShowColMsrUnits = check(grpCols, "ChBoxShowColMsrUnits", "Ед. измерения");
    gc->addWidget(new QLabel(QStringLiteral("Параметр"), grpCols));
    gc->addWidget(RxSpEdColParamWidth);
    gc->addWidget(new QLabel(QStringLiteral("Значение"), grpCols));
    gc->addWidget(RxSpEdColValWidth);
    gc->addWidget(ChBoxShowColMsrUnits);
    gc->addWidget(RxSpEdColMsrUnitsWidth);
    outer->addWidget(grpCols);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = button(this, "BtnOk", "ОК");
    BtnOk->setDefault(true);
    // OK and Apply start disabled because a tree without a parameter group cannot be confirmed;
    // the text handler of the group field unlocks them.
    BtnOk->setEnabled(false);
    BtnCncl = button(this, "BtnCncl", "Отмена");
    BtnApply = button(this, "BtnApply", "Применить");
    BtnApply->setEnabled(false);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    buttons->addWidget(BtnApply);
    outer->addLayout(buttons);
    resize(489, 269);

    // These match check boxes that start unchecked. markClicked, gridClicked and unitsClicked
    // later keep each set in step with its box.
    for (QWidget *w : std::initializer_list<QWidget *>{BtnTrueFontColor, ShpTrueFontColor, BtnFalseFontColor,
                                                       ShpFalseFontColor, BtnGridLineColor, ShpGridLineColor,
                                                       RxSpEdColMsrUnitsWidth})
        w->setEnabled(false);
    // A QFrame has no clicked signal, so its mouse events are caught in eventFilter.
    for (QFrame *f : {ShpTrueFontColor, ShpFalseFontColor, ShpBackColor, ShpGridLineColor})
        f->installEventFilter(this);
    TimerStart.setInterval(10);

    // The field is read-only, so its text changes only through setText, from FormShow or the group
    // picker. OK depends on the text alone, while Apply also needs a pending edit.
    connect(EdPasspGroupName, &QLineEdit::textChanged, this, [this] {
        BtnOk->setEnabled(!EdPasspGroupName->text().isEmpty());
        changed();
    });
    connect(BtnPasspGroupName, &QPushButton::clicked, this, &TfrmSignalTreeCfg::BtnPasspGroupNameClick);
    connect(&TimerStart, &QTimer::timeout, this, [this] {
        // A QTimer repeats until stopped. Stopping it before the click makes the picker open once,
        // even if the picker runs an event loop of its own in which further ticks would arrive.
        TimerStart.stop();
        BtnPasspGroupName->click();
    });
    for (QSpinBox *s : {RxSpEdPollingPeriod, RxSpEdDigitsAfterPoint, RxSpEdColParamWidth, RxSpEdColValWidth,
                        RxSpEdColMsrUnitsWidth})
        connect(s, &QSpinBox::valueChanged, this, &TfrmSignalTreeCfg::changed);
    for (QComboBox *c : {CmbBoxTrueText, CmbBoxFalseText})
        connect(c, &QComboBox::currentTextChanged, this, &TfrmSignalTreeCfg::changed);
    for (QCheckBox *c : {ChBoxShowBorder, ChBoxShowTreeLines, ChBoxAllowWritePassp, ChBoxAutoExpand})
        connect(c, &QCheckBox::toggled, this, &TfrmSignalTreeCfg::changed);
    connect(ChBoxMarkDiscrParams, &QCheckBox::toggled, this, &TfrmSignalTreeCfg::markClicked);
    connect(ChBoxShowHorzGridLines, &QCheckBox::toggled, this, &TfrmSignalTreeCfg::gridClicked);
    connect(ChBoxShowVertGridLines, &QCheckBox::toggled, this, &TfrmSignalTreeCfg::gridClicked);
    connect(ChBoxShowColMsrUnits, &QCheckBox::toggled, this, &TfrmSignalTreeCfg::unitsClicked);
    connect(BtnTrueFontColor, &QPushButton::clicked, this, [this] { chooseColor(ShpTrueFontColor); });
    connect(BtnFalseFontColor, &QPushButton::clicked, this, [this] { chooseColor(ShpFalseFontColor); });
    connect(BtnBackColor, &QPushButton::clicked, this, [this] { chooseColor(ShpBackColor); });
    connect(BtnGridLineColor, &QPushButton::clicked, this, [this] { chooseColor(ShpGridLineColor); });
    // The picked font goes into the TreeFont member, as no widget here holds it; ApplySettings
    // takes it from there. A missing interface or an exception counts as no choice.
    connect(BtnTreeFont, &QPushButton::clicked, this, [this] {
        bool chosen = false;
        try {
            chosen = FontDialog && FontDialog->SelectFont(TreeFont);
        } catch (...) {
            chosen = false;
        }
        if (chosen)
            changed();
    });
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        ApplySettings();
        accept();
    });
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnApply, &QPushButton::clicked, this, &TfrmSignalTreeCfg::BtnApplyClick);
}

// Turns a mouse release on a swatch into a click on its paired button, so both share one path to
// chooseColor.
bool TfrmSignalTreeCfg::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const std::pair<QFrame *, QPushButton *> pairs[] = {{ShpTrueFontColor, BtnTrueFontColor},
                                                            {ShpFalseFontColor, BtnFalseFontColor},
                                                            {ShpBackColor, BtnBackColor},
                                                            {ShpGridLineColor, BtnGridLineColor}};
        for (const auto &[s, b] : pairs)
            if (watched == s) {
                // The filter sees the event before the widget does, so Qt's own refusal of mouse
                // input on disabled widgets has not acted yet and the state must be tested here.
                // The event is consumed either way.
                if (s->isEnabled())
                    b->click();
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// Common end of every edit: it enables Apply unless the form is being filled or no group is
// chosen. It compares nothing with the tree, so changing a value and changing it back still leaves
// Apply enabled.
void TfrmSignalTreeCfg::changed() {
    if (filling_)
        return;
    BtnApply->setEnabled(!EdPasspGroupName->text().isEmpty());
}

void TfrmSignalTreeCfg::chooseColor(QFrame *s) {
    // SelectColor gets a copy to start from, so a cancelled or failed choice leaves the swatch
    // untouched.
    TColor c = colorOf(s);
    bool chosen = false;
    try {
        chosen = ColorDialog && ColorDialog->SelectColor(c);
    } catch (...) {
        chosen = false;
    }
    if (!chosen)
        return;
    setColor(s, c);
    changed();
}

void TfrmSignalTreeCfg::markClicked() {
    const bool on = ChBoxMarkDiscrParams->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{BtnTrueFontColor, ShpTrueFontColor, BtnFalseFontColor,
                                                       ShpFalseFontColor})
        w->setEnabled(on);
    changed();
}

// Both kinds of grid line share one colour, so its controls stay enabled while at least one box is
// checked.
void TfrmSignalTreeCfg::gridClicked() {
    const bool on = ChBoxShowHorzGridLines->isChecked() || ChBoxShowVertGridLines->isChecked();
    BtnGridLineColor->setEnabled(on);
    ShpGridLineColor->setEnabled(on);
    changed();
}

void TfrmSignalTreeCfg::unitsClicked() {
    RxSpEdColMsrUnitsWidth->setEnabled(ChBoxShowColMsrUnits->isChecked());
    changed();
}

// Opens the host's group picker with the current group as the starting point. An empty result
// covers cancelling, a missing picker and an exception alike, and leaves the group as it is;
// picking the same group again is not an edit.
void TfrmSignalTreeCfg::BtnPasspGroupNameClick() {
    QString chosen;
    try {
        if (ParamPicker)
            ParamPicker->SelectPassportsGroup(EdPasspGroupName->text(), chosen);
    } catch (...) {
        chosen.clear();
    }
    if (!chosen.isEmpty() && chosen != EdPasspGroupName->text()) {
        EdPasspGroupName->setText(chosen);
        changed();
    }
}

// Copies the tree's properties into the widgets. The entry function calls it before exec, and it
// must run before ApplySettings, which writes back every widget, including those the user never
// touched.
void TfrmSignalTreeCfg::FormShow() {
    applyTransparency(this);
    const TSignalTree &t = *Tree;
    EdPasspGroupName->setText(t.PPasspGroupName);
    // From here to the reset below the setters' signals still run their slots, but changed()
    // returns at once.
    filling_ = true;
    RxSpEdPollingPeriod->setValue(t.PPollingPeriod);
    ChBoxAutoExpand->setChecked(t.PAutoExpand);
    RxSpEdDigitsAfterPoint->setValue(t.PDigitsAfterPoint);
    ChBoxMarkDiscrParams->setChecked(t.PMarkDiscrParams);
    CmbBoxTrueText->setCurrentText(t.PTrueText);
    CmbBoxFalseText->setCurrentText(t.PFalseText);
    setColor(ShpTrueFontColor, t.PTrueFontColor);
    setColor(ShpFalseFontColor, t.PFalseFontColor);
    TreeFont = t.PTreeFont;
    setColor(ShpBackColor, t.PBackColor);
    ChBoxShowTreeLines->setChecked(t.PShowTreeLines);
    ChBoxShowBorder->setChecked(t.PShowBorder);
    RxSpEdColParamWidth->setValue(t.PColParamWidth);
    RxSpEdColValWidth->setValue(t.PColValWidth);
    RxSpEdColMsrUnitsWidth->setValue(t.PColMsrUnitsWidth);
    ChBoxShowColMsrUnits->setChecked(t.PShowColMsrUnits);
    ChBoxShowHorzGridLines->setChecked(t.PShowHorzGridLines);
    ChBoxShowVertGridLines->setChecked(t.PShowVertGridLines);
    setColor(ShpGridLineColor, t.PGridLineColor);
    ChBoxAllowWritePassp->setChecked(t.PAllowWritePassp);
    // toggled fires only when a box really changes, so the dependent controls are brought in line
    // explicitly, whatever the loaded values were.
    markClicked();
    gridClicked();
    unitsClicked();
    filling_ = false;
    BtnOk->setEnabled(!EdPasspGroupName->text().isEmpty());
    // Set last because filling in the group name above happens outside the guard and may already
    // have enabled Apply.
    BtnApply->setEnabled(false);
    // For a new object the group picker opens by itself. The timer can fire only once exec is
    // running the event loop, so the picker comes after the form has been set up and not in the
    // middle of FormShow.
    if (Adding)
        TimerStart.start();
}

// Writes the whole form to the tree, then asks it for the least work needed. Used by both OK and
// Apply, so it may run several times while one form is open.
void TfrmSignalTreeCfg::ApplySettings() {
    TSignalTree &t = *Tree;
    // Compared before the assignment below, as afterwards the two texts are always equal;
    // expandChanged follows the same order.
    const bool groupChanged = EdPasspGroupName->text() != t.PPasspGroupName;
    t.PPasspGroupName = EdPasspGroupName->text();
    // Stored as the editors hold them, without the setters' corrections.
    t.PPollingPeriod = RxSpEdPollingPeriod->value();
    t.PDigitsAfterPoint = RxSpEdDigitsAfterPoint->value();
    t.PColParamWidth = RxSpEdColParamWidth->value();
    t.PColValWidth = RxSpEdColValWidth->value();
    t.PColMsrUnitsWidth = RxSpEdColMsrUnitsWidth->value();
    const bool expandChanged = ChBoxAutoExpand->isChecked() != t.PAutoExpand;
    t.PAutoExpand = ChBoxAutoExpand->isChecked();
    t.PMarkDiscrParams = ChBoxMarkDiscrParams->isChecked();
    t.PTrueText = CmbBoxTrueText->currentText();
    t.PFalseText = CmbBoxFalseText->currentText();
    t.PTrueFontColor = colorOf(ShpTrueFontColor);
    t.PFalseFontColor = colorOf(ShpFalseFontColor);
    t.PTreeFont = TreeFont;
    t.PBackColor = colorOf(ShpBackColor);
    t.PShowTreeLines = ChBoxShowTreeLines->isChecked();
    t.PShowBorder = ChBoxShowBorder->isChecked();
    t.PShowColMsrUnits = ChBoxShowColMsrUnits->isChecked();
    t.PShowHorzGridLines = ChBoxShowHorzGridLines->isChecked();
    t.PShowVertGridLines = ChBoxShowVertGridLines->isChecked();
    t.PGridLineColor = colorOf(ShpGridLineColor);
    t.PAllowWritePassp = ChBoxAllowWritePassp->isChecked();
    // A new group calls for a full rebuild, which takes precedence; re-expanding is requested only
    // when the group stayed the same. ApplyLook runs in either case because fonts, colours, lines
    // and widths may have changed with neither flag set.
    if (groupChanged)
        t.RebuildTree();
    else if (expandChanged)
        t.ReexpandTree();
    t.ApplyLook();
    // Never reset, so pressing Apply and then Cancel still reports a change to the caller.
    Applied = true;
}

void TfrmSignalTreeCfg::BtnApplyClick() {
    ApplySettings();
    BtnApply->setEnabled(false);
    // After the first Apply the new object has its settings, so the caption changes from adding to
    // editing.
    if (Adding)
        setWindowTitle(CaptionFor(false));
}

// Runs the settings form at the given position and tells the caller whether the tree was modified.
// The answer comes from Applied and not from the exec result: Apply followed by Cancel gives true,
// Cancel alone gives false. An exception gives false, with a message when it carries a text.
bool ShowSettings(TSignalTree *tree, bool adding, int x, int y) {
    try {
        TfrmSignalTreeCfg form(tree, adding);
        if (adding)
            form.setWindowTitle(TfrmSignalTreeCfg::CaptionFor(true));
        form.move(x, y);
        JVMOI::BringFormToDisplay(&form);
        form.FormShow();
        form.exec();
        return form.Applied;
    } catch (const std::exception &e) {
        platform::showMessageBox(QStringLiteral("Дерево параметров - Ошибка!"),
                                 QStringLiteral("Ошибка при настройке объекта:\n") + QString::fromUtf8(e.what()),
                                 platform::MessageIcon::Error);
        return false;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

TfrmPasspWrite::TfrmPasspWrite(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPasspWrite"));
    setWindowTitle(QStringLiteral("Управление аналоговым параметром"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(330, 118);
    GrpBox = new QGroupBox(QStringLiteral(" Параметр не известен "), this);
    GrpBox->setObjectName(QStringLiteral("GrpBox"));
    GrpBox->setGeometry(4, 2, 322, 76);
    RxSpEdVal = new QDoubleSpinBox(GrpBox);
    RxSpEdVal->setObjectName(QStringLiteral("RxSpEdVal"));
    RxSpEdVal->setGeometry(8, 18, 150, 22);
    // The C locale fixes "." as the decimal separator whatever the system settings are, and
    // dropping the group separator keeps large numbers free of commas: 12345.5 and not 12,345.5.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    RxSpEdVal->setLocale(c);
    // The editor works in double, but the value is stored as a float, so its range ends where the
    // cast to float would overflow.
    RxSpEdVal->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    LblMeasure = new QLabel(GrpBox);
    LblMeasure->setObjectName(QStringLiteral("LblMeasure"));
    LblMeasure->setGeometry(166, 20, 150, 17);
    RdBtnTrue = new QRadioButton(QStringLiteral("1"), GrpBox);
    RdBtnTrue->setObjectName(QStringLiteral("RdBtnTrue"));
    RdBtnTrue->setGeometry(8, 20, 140, 18);
    // Checked by default, so FormShow has to act only when the stored discrete value is zero.
    RdBtnTrue->setChecked(true);
    RdBtnTrue->hide();
    RdBtnFalse = new QRadioButton(QStringLiteral("0"), GrpBox);
    RdBtnFalse->setObjectName(QStringLiteral("RdBtnFalse"));
    RdBtnFalse->setGeometry(160, 20, 140, 18);
    RdBtnFalse->hide();
    ChBoxCheckBorders = new QCheckBox(QStringLiteral("Проверять выход за границы измерения"), GrpBox);
    ChBoxCheckBorders->setObjectName(QStringLiteral("ChBoxCheckBorders"));
    ChBoxCheckBorders->setGeometry(8, 46, 310, 20);
    ChBoxCheckBorders->setChecked(true);
    LblWait = new QLabel(QStringLiteral("Пожалуйста, подождите..."), this);
    LblWait->setObjectName(QStringLiteral("LblWait"));
    LblWait->setStyleSheet(QStringLiteral("color: red"));
    LblWait->setGeometry(8, 90, 160, 16);
    LblWait->hide();
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnOk->setGeometry(170, 86, 75, 25);
    BtnCncl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCncl->setObjectName(QStringLiteral("BtnCncl"));
    BtnCncl->setGeometry(251, 86, 75, 25);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmPasspWrite::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    applyTransparency(this);
}

// Adapts the form to State, which must be filled beforehand: the value type picks the editors and
// the current value preloads them.
void TfrmPasspWrite::FormShow() {
    if (State.ValueType == vtAnalog) {
        // The border check concerns analog values only, so its remembered choice is read just for
        // them; BtnOkClick writes it back after a successful write.
        ChBoxCheckBorders->setChecked(HxParamValueCheckBorders::Read(ChBoxCheckBorders->isChecked()));
    } else if (State.ValueType == vtDiscrete) {
        setWindowTitle(QStringLiteral("Управление дискретным параметром"));
        RdBtnTrue->show();
        RdBtnFalse->show();
        RxSpEdVal->hide();
        ChBoxCheckBorders->hide();
    }
    // With State.State above 4 the held value is not shown: the number editor stays at 0 and the
    // "true" button stays selected.
    if (State.State <= 4) {
        if (State.ValueType == vtAnalog)
            RxSpEdVal->setValue(double(State.Value.AsFloat));
        else if (State.Value.Bytes[0] == 0)
            RdBtnFalse->setChecked(true);
    }
}

// Checks the value, locks the form, puts the value and the current time into State and writes it
// through the host. The form closes only on success; after a rejected value or a failed write it
// stays open for another try.
void TfrmPasspWrite::BtnOkClick() {
    if (State.ValueType == vtAnalog && ChBoxCheckBorders->isChecked()) {
        TPasspInfo info;
        bool known = false;
        try {
            // The borders count only if the lookup succeeds. With no picker, a false result or an
            // exception, known stays false and the write goes ahead without the range check.
            known = ParamPicker && ParamPicker->GetPasspInfo(&State.Head, &info);
        } catch (...) {
            known = false;
        }
        // Narrowed to float before comparing, so the number tested is the same one that is stored
        // in State further down.
        const float v = static_cast<float>(RxSpEdVal->value());
        const float lower = info.DownMeasuringBorder, upper = info.UpMeasuringBorder;
        if (known && (v < lower || v > upper)) {
            platform::showMessageBox(QStringLiteral("Управление параметром - Ошибка!"),
                                     QStringLiteral("Значение параметра должно быть в диапазоне от ") +
                                         borderText(lower) + QStringLiteral(" до ") + borderText(upper),
                                     platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
            // The value is known to be out of range here, so not being below the lower border
            // means it is above the upper one. With borders 0 and 100, 120 becomes 100 and -5
            // becomes 0. The corrected number is only offered: the user has to press OK again.
            RxSpEdVal->setValue(v >= lower ? upper : lower);
            RxSpEdVal->setFocus();
            return;
        }
    }
    // The write runs inside this handler, so the form is locked and the wait state shown
    // beforehand.
    BtnOk->setEnabled(false);
    BtnCncl->setEnabled(false);
    GrpBox->setEnabled(false);
    JVMOI::SetGlobalCursor(JVMOI::crACWait);
    cursorSet_ = true;
    LblWait->show();
    // Paints at once. An ordinary update would wait for the event loop, which gets control back
    // only after the write has finished, and the notice would come too late.
    repaint();
    if (State.ValueType == vtAnalog) {
        State.Value.AsInt = 0;
        State.Value.AsFloat = static_cast<float>(RxSpEdVal->value());
    } else {
        // The integer view is zeroed before the first byte is set to 1 or 0; FormShow tests that
        // same byte when it loads a discrete value.
        State.Value.AsInt = 0;
        State.Value.Bytes[0] = RdBtnTrue->isChecked() ? 1 : 0;
    }
    // Stamped at the moment of writing, replacing the time that came with the copied state.
    const TDateTime now = platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
    State.Time = platform::toInt64(JVMOI::DateTimeToFileTime(now));
    QString error;
    bool ok = false;
    try {
        // A missing interface, a false result and an exception all lead to the same failure
        // message; error stays empty if the call never got to fill it.
        ok = WritePas && WritePas->WritePas(&State, error, 1);
    } catch (...) {
        ok = false;
    }
    // Unlocks the form on both outcomes. cursorSet_ ties each SetGlobalCursor to exactly one
    // restore.
    auto undo = [this] {
        BtnOk->setEnabled(true);
        BtnCncl->setEnabled(true);
        GrpBox->setEnabled(true);
        if (cursorSet_) {
            JVMOI::RestoreGlobalCursor();
            cursorSet_ = false;
        }
    };
    if (ok) {
        undo();
        LblWait->hide();
        // The choice is remembered only after an analog value has really been written, so
        // cancelled or failed attempts leave the stored setting alone.
        if (State.ValueType == vtAnalog)
            HxParamValueCheckBorders::Write(ChBoxCheckBorders->isChecked());
        accept();
        return;
    }
    LblWait->hide();
    platform::showMessageBox(QStringLiteral("Управление параметром - Ошибка!"),
                             QStringLiteral("Не удалось записать значение в паспорт:\n") + error,
                             platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    // Comes after the message, so the controls are enabled again only when that call has returned,
    // and the user can then retry or cancel.
    undo();
}

// Prepares the write form for one passport and runs it at the given point. No result is returned,
// and an exception at any step ends the attempt silently. The tree supplies the texts and
// precision, and the passport must already have its State record, since the head is read from it.
void ShowWriteDialog(TSignalTree *tree, const TPTPassport &passport, QPoint at) {
    try {
        TfrmPasspWrite dialog;
        dialog.move(at);
        JVMOI::BringFormToDisplay(&dialog);
        dialog.GrpBox->setTitle(QLatin1Char(' ') + passport.ParamCode + QLatin1Char(' '));
        dialog.LblMeasure->setText(passport.Units);
        // Must precede FormShow, because the spin box rounds on setValue: with 3 digits 3.14159
        // loads as 3.142, while the default of 2 would cut it to 3.14. The settings form allows up
        // to 18 digits, limited here to 15, about what a double can hold.
        dialog.RxSpEdVal->setDecimals(std::clamp(tree->PDigitsAfterPoint, 0, 15));
        dialog.RdBtnTrue->setText(tree->PTrueText);
        dialog.RdBtnFalse->setText(tree->PFalseText);
        // The copy: the tree's record changes only by polling.
        dialog.State = tree->ReadState(passport);
        dialog.State.Head = passport.State->Head;
        // Called once State is complete, as it chooses the editors by State.ValueType.
        dialog.FormShow();
        dialog.exec();
    } catch (...) {
    }
}

} // namespace signaltree
