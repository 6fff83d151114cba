/*
 * Edits one term of a table template: its passport, what is shown of it and, for a value, its own
 * display settings. EditTerm decodes the text into the form's Entry or takes the grid's defaults,
 * loads the widgets, runs the dialog and encodes the entry again if something changed. Inside the
 * form, the handlers for passport, kind, own settings, histogram and hex decide which groups are
 * visible and which widgets are enabled. They all set Changed, including when EditTerm calls them
 * while loading, so that flag is cleared just before the dialog runs.
 */
#include "TermEdit.h"

#include "SelPas.h"

#include "Platform/Color.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A small colour sample. Filling the background must be on for the palette colour given by
// setPanel to be painted.
QFrame *panel(QWidget *parent) {
    auto *p = new QFrame(parent);
    p->setFixedSize(24, 16);
    p->setFrameShape(QFrame::Box);
    p->setAutoFillBackground(true);
    return p;
}

// The number itself is kept in a dynamic property and the palette only displays it, so panelColor
// returns exactly what was stored without converting back from QColor.
void setPanel(QFrame *p, int32_t color) {
    p->setProperty("TColor", color);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, platform::color::toQColor(color));
    p->setPalette(pal);
}

// A panel that was never given a colour has no such property and yields 0.
int32_t panelColor(const QFrame *p) {
    return p->property("TColor").toInt();
}

} // namespace

TEditTermForm::TEditTermForm(QWidget *owner) : QDialog(owner) {
    setObjectName("EditTermForm");
    setWindowTitle(QStringLiteral(" Вставка терма"));
    setFixedWidth(252);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(2);
    SelectPasspFrame = new hxgrid::TSelectPasspFrame(this);
    main->addWidget(SelectPasspFrame);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Тип"), this));
    TypeComboBox = new QComboBox(this);
    // The order matters: the index is stored as the entry's Kind and compared with
    // THxPassp::vtValue, so moving an item would change the meaning of existing terms.
    TypeComboBox->addItems({QStringLiteral("Значение"), QStringLiteral("Шифр"), QStringLiteral("Наименование"),
                            QStringLiteral("Единицы измерения"), QStringLiteral("Временная метка")});
    typeRow->addWidget(TypeComboBox, 1);
    main->addLayout(typeRow);
    OwnCheckBox = new QCheckBox(QStringLiteral("Собственные настройки отображения "), this);
    main->addWidget(OwnCheckBox);

    AnalogGroup = new QGroupBox(QStringLiteral(" Аналоговый параметр "), this);
    auto *a = new QVBoxLayout(AnalogGroup);
    a->setContentsMargins(4, 2, 4, 2);
    a->setSpacing(0);
    AlarmBkRadio = new QRadioButton(QStringLiteral("Сигнализирующие цвета фона"), AnalogGroup);
    AlarmFontRadio = new QRadioButton(QStringLiteral("Сигнализирующие цвета шрифта"), AnalogGroup);
    NoAlarmRadio = new QRadioButton(QStringLiteral("Не использовать сигнализирующие цвета"), AnalogGroup);
    NoAlarmRadio->setChecked(true);
    a->addWidget(AlarmBkRadio);
    a->addWidget(AlarmFontRadio);
    a->addWidget(NoAlarmRadio);
    // Radio buttons exclude each other within one parent. This separate frame keeps horizontal and
    // vertical from clearing the three alarm choices above.
    auto *barPanel = new QFrame(AnalogGroup);
    auto *b = new QGridLayout(barPanel);
    b->setContentsMargins(0, 0, 0, 0);
    b->setVerticalSpacing(0);
    HistogCheckBox = new QCheckBox(QStringLiteral("В виде гистограммы"), barPanel);
    HorizRadio = new QRadioButton(QStringLiteral("Горизонтальной"), barPanel);
    VertRadio = new QRadioButton(QStringLiteral("Вертикальной"), barPanel);
    HorizRadio->setChecked(true);
    HistogColorButton = new QPushButton(QStringLiteral("Цвет гистограммы"), barPanel);
    HistogColorPanel = panel(barPanel);
    b->addWidget(HistogCheckBox, 0, 0, 1, 2);
    b->addWidget(HorizRadio, 1, 0);
    b->addWidget(VertRadio, 1, 1);
    b->addWidget(HistogColorButton, 2, 0);
    b->addWidget(HistogColorPanel, 2, 1);
    a->addWidget(barPanel);
    auto *hexRow = new QHBoxLayout;
    HexCheckBox = new QCheckBox(QStringLiteral("Шестнадцатиричный вид"), AnalogGroup);
    HexSpin = new QSpinBox(AnalogGroup);
    HexSpin->setRange(1, 16);
    HexSpin->setEnabled(false);
    HexLabel = new QLabel(QStringLiteral("Мин.             зн."), AnalogGroup);
    hexRow->addWidget(HexCheckBox);
    hexRow->addWidget(HexSpin);
    hexRow->addWidget(HexLabel);
    a->addLayout(hexRow);
    main->addWidget(AnalogGroup);

    DiscreteGroup = new QGroupBox(QStringLiteral(" Дискретный параметр "), this);
    auto *d = new QGridLayout(DiscreteGroup);
    d->setContentsMargins(4, 2, 4, 2);
    d->setVerticalSpacing(1);
    d->addWidget(new QLabel(QStringLiteral("При нуле"), DiscreteGroup), 0, 0, 1, 2);
    d->addWidget(new QLabel(QStringLiteral("При единице"), DiscreteGroup), 0, 2, 1, 2);
    ZeroBkButton = new QPushButton(QStringLiteral("Цвет фона"), DiscreteGroup);
    ZeroFontButton = new QPushButton(QStringLiteral("Цвет шрифта"), DiscreteGroup);
    OneBkButton = new QPushButton(QStringLiteral("Цвет фона"), DiscreteGroup);
    OneFontButton = new QPushButton(QStringLiteral("Цвет шрифта"), DiscreteGroup);
    ZeroBkPanel = panel(DiscreteGroup);
    ZeroFontPanel = panel(DiscreteGroup);
    OneBkPanel = panel(DiscreteGroup);
    OneFontPanel = panel(DiscreteGroup);
    d->addWidget(ZeroBkButton, 1, 0);
    d->addWidget(ZeroBkPanel, 1, 1);
    d->addWidget(OneBkButton, 1, 2);
    d->addWidget(OneBkPanel, 1, 3);
    d->addWidget(ZeroFontButton, 2, 0);
    d->addWidget(ZeroFontPanel, 2, 1);
    d->addWidget(OneFontButton, 2, 2);
    d->addWidget(OneFontPanel, 2, 3);
    d->addWidget(new QLabel(QStringLiteral("Текст"), DiscreteGroup), 3, 0);
    ZeroTextEdit = new QLineEdit(DiscreteGroup);
    OneTextEdit = new QLineEdit(DiscreteGroup);
    d->addWidget(ZeroTextEdit, 4, 0, 1, 2);
    d->addWidget(OneTextEdit, 4, 2, 1, 2);
    main->addWidget(DiscreteGroup);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    OkButton->setDefault(true);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    main->addLayout(buttons);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(TypeComboBox, &QComboBox::currentIndexChanged, this, [this](int) { KindHandling(); });
    connect(OwnCheckBox, &QCheckBox::toggled, this, [this](bool) { OwnHandling(); });
    // The alarm radios are included because the histogram's colour button depends on
    // AlarmFontRadio.
    for (QAbstractButton *w : std::initializer_list<QAbstractButton *>{HistogCheckBox, AlarmBkRadio, AlarmFontRadio,
                                                                        NoAlarmRadio, HorizRadio, VertRadio})
        connect(w, &QAbstractButton::toggled, this, [this](bool) { BarRules(); });
    connect(HexCheckBox, &QCheckBox::toggled, this, [this](bool) { HexRule(); });
    connect(HexSpin, &QSpinBox::valueChanged, this, [this](int) { Changed = true; });
    // textEdited comes only from the user's typing, so the setText inside does not call this
    // again. Typing "a.b" gives "a_b"; the cursor is put back because setText moves it to the end.
    connect(ZeroTextEdit, &QLineEdit::textEdited, this, [this](const QString &t) {
        // "." separates the fields of a term.
        if (t.contains('.')) {
            const int pos = ZeroTextEdit->cursorPosition();
            ZeroTextEdit->setText(QString(t).replace('.', '_'));
            ZeroTextEdit->setCursorPosition(pos);
        }
        Changed = true;
    });
    connect(OneTextEdit, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.contains('.')) {
            const int pos = OneTextEdit->cursorPosition();
            OneTextEdit->setText(QString(t).replace('.', '_'));
            OneTextEdit->setCursorPosition(pos);
        }
        Changed = true;
    });
    connect(HistogColorButton, &QPushButton::clicked, this, [this] { colorClick(HistogColorPanel); });
    connect(ZeroBkButton, &QPushButton::clicked, this, [this] { colorClick(ZeroBkPanel); });
    connect(ZeroFontButton, &QPushButton::clicked, this, [this] { colorClick(ZeroFontPanel); });
    connect(OneBkButton, &QPushButton::clicked, this, [this] { colorClick(OneBkPanel); });
    connect(OneFontButton, &QPushButton::clicked, this, [this] { colorClick(OneFontPanel); });
    SelectPasspFrame->SetOnPassportChange([this](hxgrid::TSelectPasspFrame *) { PasspHandling(); });
    // Started before exec, the timer fires once the dialog's event loop runs, so a new term opens
    // the passport choice at once without a click.
    StartTimer.setInterval(1);
    StartTimer.setSingleShot(true);
    connect(&StartTimer, &QTimer::timeout, this, [this] {
        if (NewTerm)
            SelectPasspFrame->ChooseClick();
    });
    SelectPasspFrame->ChooseButton->setFocus();
}

TEditTermForm::~TEditTermForm() = default;

// With no colour dialog, a cancelled one or an exception, the panel and Changed stay as they were.
void TEditTermForm::colorClick(QFrame *p) {
    if (!hxgrid::JVColorDialog)
        return;
    TColor c(panelColor(p));
    bool ok = false;
    try {
        ok = hxgrid::JVColorDialog->SelectColor(c);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return;
    setPanel(p, c.Value);
    Changed = true;
}

void TEditTermForm::PasspHandling() {
    uint8_t kind = 0;
    try {
        if (hxgrid::JVParamPicker)
            kind = hxgrid::JVParamPicker->GetPasspValueType(&SelectPasspFrame->PasspHead);
    } catch (...) {
        kind = 0;
    }
    // Only type 1 is analog. Any other type counts as discrete, and so does the 0 left when the
    // picker is missing or throws.
    Analog = kind == 1;
    const bool value = TypeComboBox->currentIndex() == THxPassp::vtValue;
    AnalogGroup->setVisible(value && Analog);
    DiscreteGroup->setVisible(value && !Analog);
    // The fixed height follows the visible group: 163 with neither, 369 with the analog one, 327
    // with the discrete one. A change to either group's layout needs its number adjusted.
    setFixedHeight(!value ? 163 : Analog ? 369 : 327);
    Changed = true;
}

// Own display settings exist only for the value kind; the groups and the height are then left to
// PasspHandling.
void TEditTermForm::KindHandling() {
    OwnCheckBox->setVisible(TypeComboBox->currentIndex() == THxPassp::vtValue);
    PasspHandling();
}

// A child disabled on its own stays disabled when its parent is enabled, so every descendant is
// set too. That also enables widgets the histogram rules forbid, so BarRules must follow: with own
// settings on and no histogram it disables the two direction radios again.
void TEditTermForm::OwnHandling() {
    const bool on = OwnCheckBox->isChecked();
    for (QGroupBox *g : {AnalogGroup, DiscreteGroup}) {
        g->setEnabled(on);
        for (QWidget *w : g->findChildren<QWidget *>())
            w->setEnabled(on);
    }
    BarRules();
    Changed = true;
}

// Histogram and hex view exclude each other. With own settings, histogram and AlarmFontRadio all
// on, the direction can be chosen, but the histogram colour and the hex widgets are disabled.
// AlarmFontRadio then gets a caption about the histogram's colours, so one flag serves both
// displays.
void TEditTermForm::BarRules() {
    const bool bar = HistogCheckBox->isChecked();
    const bool own = OwnCheckBox->isChecked();
    HorizRadio->setEnabled(own && bar);
    VertRadio->setEnabled(own && bar);
    HistogColorButton->setEnabled(own && bar && !AlarmFontRadio->isChecked());
    HistogColorPanel->setEnabled(own && bar && !AlarmFontRadio->isChecked());
    HexCheckBox->setEnabled(own && !bar);
    HexSpin->setEnabled(own && !bar && HexCheckBox->isChecked());
    HexLabel->setEnabled(own && !bar && HexCheckBox->isChecked());
    AlarmFontRadio->setText(bar ? QStringLiteral("Сигнализирующие цвета гистограммы")
                                : QStringLiteral("Сигнализирующие цвета шрифта"));
    Changed = true;
}

void TEditTermForm::HexRule() {
    // The enabled state counts as well: a ticked box that BarRules has disabled for a histogram
    // must not free the digit count.
    const bool on = HexCheckBox->isChecked() && HexCheckBox->isEnabled();
    HexSpin->setEnabled(on);
    HexLabel->setEnabled(on);
    Changed = true;
}

// False for a null grid or a cancelled dialog, with text unchanged. True means OK, which does not
// imply that text differs.
bool EditTerm(THxGrid *grid, QString &text, QWidget *owner) {
    if (!grid)
        return false;
    TEditTermForm form(owner);
    THxPassp &e = form.Entry;
    // The first and last characters enclose the term and are dropped before decoding: from 10
    // characters the 8 starting at index 1 remain. Text that is too short or cannot be decoded is
    // treated as a new term.
    if (text.size() >= 2 && grid->DecodeTerm(text.mid(1, text.size() - 2), e)) {
        form.setWindowTitle(QStringLiteral(" Редактирование терма"));
        form.NewTerm = false;
    } else {
        form.NewTerm = true;
        grid->SetDefaulHxPasspValues(e);
    }
    form.SelectPasspFrame->ValueKind = 0;
    if (!form.NewTerm)
        form.SelectPasspFrame->SetPasspHead(e.Head);
    // Needed for a new term, where SetPasspHead was not called and so the handler has not chosen a
    // group yet.
    form.PasspHandling();
    form.TypeComboBox->setCurrentIndex(e.Kind);
    // currentIndexChanged is not emitted when the index stays the same, so the rules are applied
    // by hand. The same holds for the check boxes and the direct calls after them.
    form.KindHandling();
    form.OwnCheckBox->setChecked(e.OwnSettings);
    form.OwnHandling();
    form.HistogCheckBox->setChecked(e.HistogType != THxPassp::htNone);
    (e.HistogType == THxPassp::htVert ? form.VertRadio : form.HorizRadio)->setChecked(true);
    form.BarRules();
    setPanel(form.HistogColorPanel, e.HistogColor);
    setPanel(form.ZeroBkPanel, e.ZeroBkColor);
    setPanel(form.ZeroFontPanel, e.ZeroFontColor);
    setPanel(form.OneBkPanel, e.OneBkColor);
    setPanel(form.OneFontPanel, e.OneFontColor);
    form.ZeroTextEdit->setText(e.ZeroText);
    form.OneTextEdit->setText(e.OneText);
    // The radios exclude each other, so the last one set wins: an entry with both AlarmBk and
    // AlarmFont comes up with the font choice.
    form.NoAlarmRadio->setChecked(true);
    if (e.AlarmBk)
        form.AlarmBkRadio->setChecked(true);
    if (e.AlarmFont)
        form.AlarmFontRadio->setChecked(true);
    form.HexCheckBox->setChecked(e.Hex);
    form.HexRule();
    // Brings the count into the spin's range: 0 becomes 1 and 20 becomes 16.
    form.HexSpin->setValue(std::clamp<int>(e.HexDigits, 1, 16));
    // Must come after all the loading above, which sets the flag; otherwise each OK would encode
    // the term anew.
    form.Changed = false;
    form.StartTimer.start();
    if (form.exec() != QDialog::Accepted)
        return false;
    // OK without a change keeps the text exactly as it was passed in.
    if (!form.Changed)
        return true;
    e.Head = form.SelectPasspFrame->PasspHead;
    e.Kind = static_cast<uint8_t>(form.TypeComboBox->currentIndex());
    e.Analog = form.Analog;
    // The box may still be ticked while hidden for another kind, so the kind is checked too. The
    // remaining settings are collected even from a group that is not visible.
    e.OwnSettings = e.Kind == THxPassp::vtValue && form.OwnCheckBox->isChecked();
    e.ZeroBkColor = panelColor(form.ZeroBkPanel);
    e.ZeroFontColor = panelColor(form.ZeroFontPanel);
    e.OneBkColor = panelColor(form.OneBkPanel);
    e.OneFontColor = panelColor(form.OneFontPanel);
    e.ZeroText = form.ZeroTextEdit->text();
    e.OneText = form.OneTextEdit->text();
    e.AlarmBk = form.AlarmBkRadio->isChecked();
    e.AlarmFont = form.AlarmFontRadio->isChecked();
    // One of the direction radios is checked even without a histogram, so the check box is asked
    // first.
    e.HistogType = !form.HistogCheckBox->isChecked() ? THxPassp::htNone
                   : form.VertRadio->isChecked()    ? THxPassp::htVert
                                                     : THxPassp::htHoriz;
    e.HistogColor = panelColor(form.HistogColorPanel);
    e.Hex = form.HexCheckBox->isChecked();
    e.HexDigits = form.HexSpin->value();
    grid->EncodeTerm(text, &e);
    return true;
}
