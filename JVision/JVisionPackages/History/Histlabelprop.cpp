/*
 * Shows and edits the settings of a historical value label, using a second label inside the dialog
 * as the working copy. FillControls loads the controls from that preview; the control handlers
 * then write each change back to it, so the preview is the only store of unsaved settings. Apply
 * copies the preview to the edited label, and "ОК" does the same before closing. FFilling marks
 * changes made by code, which the handlers must ignore. A timer keeps the example request times
 * current while the dialog is open.
 */
#include "Histlabelprop.h"

#include "HistoryLabel.h"
#include "History_Main.h"
#include "Platform/Color.h"
#include "TrendTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

// The position in this list is the stored calculation type, because CalcBox passes its index to
// SetCalcValueType. Reordering or inserting a name would change the meaning of existing labels.
const QStringList &CalcValueNames() {
    static const QStringList names{
        QStringLiteral("Среднее"),
        QStringLiteral("Среднее с учетом разрывов"),
        QStringLiteral("Среднее экстраполированное"),
        QStringLiteral("Интегральное"),
        QStringLiteral("Интегральное с учетом разрывов"),
        QStringLiteral("Интегральное экстраполированное"),
        QStringLiteral("Минимум"),
        QStringLiteral("Максимум"),
        QStringLiteral("Сумма"),
    };
    return names;
}

// A flat list of three names per interval, addressed as 3 * interval + type, with type 0 current,
// 1 previous and 2 last. Interval 2 with type 1 gives index 7, "за предыдущий час".
const QStringList &IntervalTypeNames() {
    static const QStringList names = [] {
        // Accusative forms of the eight intervals: current, previous, last.
        const char *forms[8][3] = {
            {"текущую минуту", "предыдущую минуту", "последнюю минуту"},
            {"текущий получас", "предыдущий получас", "последний получас"},
            {"текущий час", "предыдущий час", "последний час"},
            {"текущие сутки", "предыдущие сутки", "последние сутки"},
            {"текущую неделю", "предыдущую неделю", "последнюю неделю"},
            {"текущий месяц", "предыдущий месяц", "последний месяц"},
            {"текущий квартал", "предыдущий квартал", "последний квартал"},
            {"текущий год", "предыдущий год", "последний год"},
        };
        QStringList l;
        for (const auto &f : forms) {
            // Only the current interval gets the accumulation suffix.
            l << QStringLiteral("за ") + QString::fromUtf8(f[0]) + QStringLiteral(" (накопление)");
            l << QStringLiteral("за ") + QString::fromUtf8(f[1]);
            l << QStringLiteral("за ") + QString::fromUtf8(f[2]);
        }
        return l;
    }();
    return names;
}

namespace {
QLineEdit *readOnlyLine(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(150);
    return e;
}
} // namespace

// The edited label may be null; the preview then keeps its own defaults and Apply has nothing to
// copy to.
THistLabelPropForm::THistLabelPropForm(THistoryLabel *edited, bool creating) : QDialog(nullptr), FEdited(edited) {
    setObjectName(QStringLiteral("HistLabelPropForm"));
    setWindowTitle(creating ? QStringLiteral("Создание исторического значения")
                            : QStringLiteral("Свойства исторического значения"));
    const THistoryHost &h = HistoryHost();
    if (h.JVTransparency && h.JVTransparency->GetCurrentAlphaBlend())
        setWindowOpacity(h.JVTransparency->GetCurrentAlphaBlendValue() / 255.0);

    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    top->addLayout(row);

    // Parameter.
    auto *param = new QGroupBox(QStringLiteral("Параметр"), this);
    auto *pf = new QFormLayout(param);
    BaseEdit = readOnlyLine(param, "BaseEdit");
    NumberEdit = readOnlyLine(param, "NumberEdit");
    TypeEdit = readOnlyLine(param, "TypeEdit");
    GroupEdit = readOnlyLine(param, "GroupEdit");
    IdEdit = readOnlyLine(param, "IdEdit");
    CipherEdit = readOnlyLine(param, "CipherEdit");
    NameEdit = readOnlyLine(param, "NameEdit");
    pf->addRow(QStringLiteral("База:"), BaseEdit);
    pf->addRow(QStringLiteral("Номер:"), NumberEdit);
    pf->addRow(QStringLiteral("Тип:"), TypeEdit);
    pf->addRow(QStringLiteral("Группа:"), GroupEdit);
    pf->addRow(QStringLiteral("Идентификатор:"), IdEdit);
    pf->addRow(QStringLiteral("Шифр:"), CipherEdit);
    pf->addRow(QStringLiteral("Наименование:"), NameEdit);
    auto *pb = new QHBoxLayout;
    SelectButton = new QPushButton(QStringLiteral("Выбрать"), param);
    InfoButton = new QPushButton(QStringLiteral("Информация"), param);
    pb->addWidget(SelectButton);
    pb->addWidget(InfoButton);
    pf->addRow(pb);
    row->addWidget(param);

    auto *col = new QVBoxLayout;
    row->addLayout(col);
    // Processing.
    auto *proc = new QGroupBox(QStringLiteral("Обработка"), this);
    auto *cf = new QFormLayout(proc);
    CalcBox = new QComboBox(proc);
    CalcBox->addItems(CalcValueNames());
    IntervalBox = new QComboBox(proc);
    // Must follow the row order of the forms table in IntervalTypeNames, since the index selects
    // the row there as well.
    IntervalBox->addItems({QStringLiteral("Минута"), QStringLiteral("Получас"), QStringLiteral("Час"),
                           QStringLiteral("Сутки"), QStringLiteral("Неделя"), QStringLiteral("Месяц"),
                           QStringLiteral("Квартал"), QStringLiteral("Год")});
    RangeBox = new QComboBox(proc);
    PeriodSpin = new QSpinBox(proc);
    PeriodSpin->setRange(1, kMaxLabelPollingSeconds);
    // The width follows a fixed minimum of 18 characters instead of the longest item, so long
    // range names do not stretch the form and refilling RangeBox does not resize it.
    for (QComboBox *b : {CalcBox, IntervalBox, RangeBox}) {
        b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        b->setMinimumContentsLength(18);
    }
    cf->addRow(QStringLiteral("Значение:"), CalcBox);
    cf->addRow(QStringLiteral("Интервал:"), IntervalBox);
    cf->addRow(QStringLiteral("Диапазон:"), RangeBox);
    cf->addRow(QStringLiteral("Период запроса данных, сек"), PeriodSpin);
    col->addWidget(proc);

    // Label look.
    auto *look = new QGroupBox(QStringLiteral("Свойства надписи"), this);
    auto *lv = new QVBoxLayout(look);
    auto *df = new QHBoxLayout;
    TotalSpin = new QSpinBox(look);
    TotalSpin->setRange(1, 8);
    DecimalsSpin = new QSpinBox(look);
    DecimalsSpin->setRange(0, 7);
    df->addWidget(new QLabel(QStringLiteral("Значащих цифр"), look));
    df->addWidget(TotalSpin);
    df->addWidget(new QLabel(QStringLiteral("Знаков после запятой"), look));
    df->addWidget(DecimalsSpin);
    lv->addLayout(df);
    auto *lh = new QHBoxLayout;
    auto *align = new QGroupBox(QStringLiteral("Выравнивание"), look);
    auto *af = new QFormLayout(align);
    HorzBox = new QComboBox(align);
    // The index is stored as the alignment. The two boxes differ in order: here centre is 2, in
    // the vertical box it is 1.
    HorzBox->addItems({QStringLiteral("по левому краю"), QStringLiteral("по правому краю"), QStringLiteral("по центру")});
    VertBox = new QComboBox(align);
    VertBox->addItems(
        {QStringLiteral("по верхнему краю"), QStringLiteral("по центру"), QStringLiteral("по нижнему краю")});
    af->addRow(QStringLiteral("Горизонтальное"), HorzBox);
    af->addRow(QStringLiteral("Вертикальное"), VertBox);
    lv->addWidget(align);
    auto *bg = new QGroupBox(QStringLiteral("Фон"), look);
    auto *bv = new QVBoxLayout(bg);
    ColorSwatch = new QFrame(bg);
    ColorSwatch->setFrameShape(QFrame::Box);
    ColorSwatch->setFixedSize(40, 18);
    ColorSwatch->setAutoFillBackground(true);
    ColorButton = new QPushButton(QStringLiteral("Цвет"), bg);
    TransparentBox = new QCheckBox(QStringLiteral("Прозрачный"), bg);
    bv->addWidget(ColorSwatch);
    bv->addWidget(ColorButton);
    bv->addWidget(TransparentBox);
    lh->addWidget(bg);
    auto *out = new QGroupBox(QStringLiteral("Вывод"), look);
    auto *ov = new QVBoxLayout(out);
    StyleNamesBox = new QCheckBox(QStringLiteral("Тип обработки"), out);
    StyleValueBox = new QCheckBox(QStringLiteral("Значение"), out);
    StyleUnitBox = new QCheckBox(QStringLiteral("Ед. измерения"), out);
    ov->addWidget(StyleNamesBox);
    ov->addWidget(StyleValueBox);
    ov->addWidget(StyleUnitBox);
    lh->addWidget(out);
    auto *fb = new QVBoxLayout;
    FontButton = new QPushButton(QStringLiteral("Шрифт"), look);
    FontColorButton = new QPushButton(QStringLiteral("Цвет шрифта"), look);
    fb->addStretch();
    fb->addWidget(FontButton);
    fb->addWidget(FontColorButton);
    lh->addLayout(fb);
    lv->addLayout(lh);
    col->addWidget(look);

    // Preview and the buttons.
    PreviewPanel = new QFrame(this);
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    PreviewPanel->setFrameShape(QFrame::StyledPanel);
    PreviewPanel->setMinimumHeight(40);
    top->addWidget(PreviewPanel);
    DetailedHintBox = new QCheckBox(QStringLiteral("Выводить в подсказке подробности запроса"), this);
    top->addWidget(DetailedHintBox);
    auto *times = new QHBoxLayout;
    BeginText = new QLabel(this);
    EndText = new QLabel(this);
    times->addWidget(new QLabel(QStringLiteral("Начало запроса"), this));
    times->addWidget(BeginText);
    times->addSpacing(16);
    times->addWidget(new QLabel(QStringLiteral("Конец запроса"), this));
    times->addWidget(EndText);
    times->addStretch();
    top->addLayout(times);
    auto *buttons = new QHBoxLayout;
    ApplyButton = new QPushButton(QStringLiteral("Применить"), this);
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addStretch();
    buttons->addWidget(ApplyButton);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    top->addLayout(buttons);

    // The preview: a copy of the edited label, in set-up mode.
    FPreview = new THistoryLabel(PreviewPanel);
    FPreview->move(5, 5);
    // A sample number, so that changes of digits and style have something to show.
    FPreview->FLabelValue = 100.0;
    if (FEdited)
        FPreview->AssignSettings(*FEdited);
    FPreview->SwitchWorkMode(false);

    // Runs before the connections below, so loading the controls cannot write back to the preview.
    // The handlers also rely on the preview already existing.
    FillControls();

    // Wraps a setter into a slot: it does nothing while FFilling is set, otherwise calls the
    // setter and hands the preview its current value again so that the text follows the new
    // setting. The slot takes whatever arguments the signal carries.
    auto preview = [this](auto f) {
        return [this, f](auto... args) {
            if (FFilling)
                return;
            f(args...);
            FPreview->SetLabelValue(FPreview->FLabelValue);
        };
    };
    connect(CalcBox, &QComboBox::currentIndexChanged, this,
            preview([this](int i) { FPreview->SetCalcValueType(static_cast<uint8_t>(std::max(0, i))); }));
    connect(IntervalBox, &QComboBox::currentIndexChanged, this, preview([this](int i) {
                // Saved first because FillRanges clears the box and loses the selection.
                const int type = RangeBox->currentIndex();
                // Must come before FillRanges, which reads the interval from the preview and not
                // from IntervalBox.
                FPreview->SetIntervalValue(static_cast<uint8_t>(std::max(0, i)));
                FillRanges();
                // Restores the kind of range under its new name: with "last" chosen, a switch from
                // hour to day moves from "за последний час" to "за последние сутки".
                RangeBox->setCurrentIndex(type);
            }));
    connect(RangeBox, &QComboBox::currentIndexChanged, this,
            preview([this](int i) { FPreview->SetIntervalType(static_cast<uint8_t>(std::max(0, i))); }));
    connect(HorzBox, &QComboBox::currentIndexChanged, this,
            preview([this](int i) { FPreview->SetHorisontalAlignment(static_cast<uint8_t>(std::max(0, i))); }));
    connect(VertBox, &QComboBox::currentIndexChanged, this,
            preview([this](int i) { FPreview->SetVerticalAlignment(static_cast<uint8_t>(std::max(0, i))); }));
    connect(TotalSpin, &QSpinBox::valueChanged, this,
            preview([this](int v) { FPreview->SetTotalDidgits(static_cast<uint8_t>(v)); }));
    connect(DecimalsSpin, &QSpinBox::valueChanged, this,
            preview([this](int v) { FPreview->SetDidgitsAfterPoint(static_cast<uint8_t>(v)); }));
    connect(PeriodSpin, &QSpinBox::valueChanged, this, preview([this](int v) {
                // The spin box counts seconds and the label milliseconds, so 30 is stored as
                // 30000. The product is formed in 64 bits and capped, so it cannot overflow the
                // 32-bit field.
                FPreview->SetLabelPollingPeriod(
                    static_cast<int32_t>(std::min<long long>(static_cast<long long>(v) * 1000, INT32_MAX)));
            }));
    connect(TransparentBox, &QCheckBox::toggled, this, preview([this](bool v) { FPreview->SetTransparentBackGround(v); }));
    connect(DetailedHintBox, &QCheckBox::toggled, this, preview([this](bool v) { FPreview->SetShowDetailedHint(v); }));
    // Connects a box to one bit of the style mask and leaves the other bits alone: clearing bit 2
    // in style 7 gives 5.
    auto styleBit = [this, preview](QCheckBox *box, uint8_t bit) {
        connect(box, &QCheckBox::toggled, this, preview([this, bit](bool on) {
                    FPreview->SetLabelStyle(on ? (FPreview->FLabelStyle | bit) : (FPreview->FLabelStyle & ~bit));
                }));
    };
    // These bit values must match the ones FillControls tests.
    styleBit(StyleNamesBox, 1);
    styleBit(StyleValueBox, 2);
    styleBit(StyleUnitBox, 4);
    connect(ColorButton, &QPushButton::clicked, this, [this] {
        // The dialog works on a local copy, and the preview takes the colour only when SelectColor
        // reports success.
        TColor c = FPreview->FBackGroundColor;
        if (IJVColorDialog *d = HistoryHost().JVColorDialog; d && d->SelectColor(c))
            FPreview->SetBackGroundColor(c);
        ShowSwatch();
    });
    connect(FontButton, &QPushButton::clicked, this, [this] {
        TFont f = FPreview->FFont;
        // The font dialog starts from the base size, not from the size FFont holds at the moment.
        f.Size = FPreview->FBaseFontSize;
        if (IJVFontDialog *d = HistoryHost().JVFontDialog; d && d->SelectFont(f))
            FPreview->SetLabelFont(f);
    });
    connect(FontColorButton, &QPushButton::clicked, this, [this] {
        TColor c = FPreview->FFont.Color;
        if (IJVColorDialog *d = HistoryHost().JVColorDialog; d && d->SelectColor(c)) {
            TFont f = FPreview->FFont;
            // The base size is passed here too, so that changing only the colour does not hand
            // SetLabelFont a different size.
            f.Size = FPreview->FBaseFontSize;
            f.Color = c;
            FPreview->SetLabelFont(f);
        }
    });
    connect(SelectButton, &QPushButton::clicked, this, &THistLabelPropForm::SelectParameter);
    connect(InfoButton, &QPushButton::clicked, this, [this] {
        if (IJVParamPicker *p = HistoryHost().JVParamPicker) {
            // The passport information is placed at the top left corner of this form, in screen
            // coordinates.
            const QPoint g = frameGeometry().topLeft();
            p->ShowPasspInfo(&FPreview->FPassport.Head, g.x(), g.y());
        }
    });
    connect(ApplyButton, &QPushButton::clicked, this, &THistLabelPropForm::Apply);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        // Applied before accept, so the edited label is up to date by the time exec returns.
        Apply();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The example borders depend on the current time, so they are recalculated every second; the
    // direct call below fills them before the first tick.
    FExampleTimer.setInterval(1000);
    connect(&FExampleTimer, &QTimer::timeout, this, &THistLabelPropForm::UpdateRequestExample);
    FExampleTimer.start();
    UpdateRequestExample();
}

THistLabelPropForm::~THistLabelPropForm() = default;

// Remembers the requested point as well as moving there, because showEvent needs the original
// position to fit the form on the screen.
void THistLabelPropForm::PlaceAt(int x, int y) {
    FPlace = QPoint(x, y);
    move(x, y);
}

// The fit is done here because the layout settles the size only when the form is shown. A
// requested point outside every screen falls back to the primary one.
void THistLabelPropForm::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Kept on the screen: against the right and bottom edges once the size is known.
    if (QScreen *screen = QGuiApplication::screenAt(FPlace) ? QGuiApplication::screenAt(FPlace)
                                                             : QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        const QSize size = frameGeometry().size();
        // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide starting
        // at 0, a form 600 wide requested at x = 1500 moves to 1320. The left edge is applied
        // last, so a form wider than the screen keeps its left side visible; the next line does
        // the same for the top.
        const int x = std::max(s.left(), std::min(FPlace.x(), s.right() + 1 - size.width()));
        const int y = std::max(s.top(), std::min(FPlace.y(), s.bottom() + 1 - size.height()));
        move(x, y);
    }
    FPreview->SetLabelValue(FPreview->FLabelValue);
}

// Refills the three range names for the preview's interval. The caller must set the selection
// afterwards, as the refill leaves the first item current.
void THistLabelPropForm::FillRanges() {
    const bool filling = FFilling;
    // Clearing and refilling emits index changes; unguarded, they would reset the preview's
    // interval type to 0.
    FFilling = true;
    RangeBox->clear();
    const int i = FPreview->FIntervalValue;
    for (int k = 0; k < 3; ++k)
        RangeBox->addItem(IntervalTypeNames().value(3 * i + k));
    // The earlier state is restored instead of false, because FillControls calls this in the
    // middle of its own fill.
    FFilling = filling;
}

void THistLabelPropForm::ShowSwatch() {
    QPalette pal = ColorSwatch->palette();
    // The frame fills its background from the Window role, so that is the role to change.
    pal.setColor(QPalette::Window, platform::color::toQColor(FPreview->FBackGroundColor, pal));
    ColorSwatch->setPalette(pal);
}

// Loads every control from the preview, never from the edited label, so what is shown includes
// changes not yet applied.
void THistLabelPropForm::FillControls() {
    FFilling = true;
    THistoryLabel *p = FPreview;
    CalcBox->setCurrentIndex(p->FCalcValueType);
    ShowSwatch();
    TotalSpin->setValue(p->FTotalDidgits);
    DecimalsSpin->setValue(p->FDidgitsAfterPoint);
    TransparentBox->setChecked(p->FTransparentBackGround);
    HorzBox->setCurrentIndex(p->FHorisontalAlignment);
    VertBox->setCurrentIndex(p->FVerticalAlignment);
    p->SetLabelValue(p->FLabelValue);
    IntervalBox->setCurrentIndex(p->FIntervalValue);
    FillRanges();
    // Has to follow FillRanges: an empty box would not accept the index.
    RangeBox->setCurrentIndex(p->FIntervalType);
    FillParamLines();
    // Milliseconds are rounded to whole seconds and kept within the spin box range: 1500 shows as
    // 2, while 400 rounds to 0 and shows as 1. The preview keeps its exact period until the user
    // changes the number.
    PeriodSpin->setValue(static_cast<int>(
        std::clamp<long long>(std::llround(p->FLabelPollingPeriod / 1000.0), 1, kMaxLabelPollingSeconds)));
    StyleNamesBox->setChecked(p->FLabelStyle & 1);
    StyleValueBox->setChecked(p->FLabelStyle & 2);
    StyleUnitBox->setChecked(p->FLabelStyle & 4);
    DetailedHintBox->setChecked(p->FShowDetailedHint);
    FFilling = false;
}

// Looks up the parameter by base alias and number and shows its description. The measurement unit
// is also passed to the preview, which is then given its value again so the text can use the unit.
void THistLabelPropForm::FillParamLines() {
    THistoryLabel *p = FPreview;
    TDBParamInfoRec info{};
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    // A result of 0 means the parameter was found; a missing access service takes the same branch
    // as a failed lookup.
    if (a && a->GetDBParamInfo(p->FDBAlias, p->FDBParamID, info) == 0) {
        BaseEdit->setText(p->FDBAlias);
        NumberEdit->setText(QString::number(p->FDBParamID));
        TypeEdit->setText(ArchiveText(info.PasspTypeName));
        IdEdit->setText(QString::number(info.PasspID));
        CipherEdit->setText(ArchiveText(info.Cipher));
        GroupEdit->setText(ArchiveText(info.GroupName));
        NameEdit->setText(ArchiveText(info.FullName));
        p->FMeasureUnits = ArchiveText(info.Unit);
        p->SetLabelValue(p->FLabelValue);
    } else {
        for (QLineEdit *e : {BaseEdit, NumberEdit, TypeEdit, IdEdit, CipherEdit})
            e->setText(QStringLiteral("не задан"));
        GroupEdit->setText(QStringLiteral("нет"));
        NameEdit->setText(QStringLiteral("нет"));
    }
}

// Changes the preview only, so the edited label gets the new parameter through Apply. When nothing
// is chosen, the previous parameter stays.
void THistLabelPropForm::SelectParameter() {
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    if (!a)
        return;
    // Held in a named string because initial keeps only a pointer to its characters, which must
    // stay valid during the selection call.
    const std::string alias = FPreview->FDBAlias.toStdString();
    const TDBParamRef initial{alias.c_str(), FPreview->FDBParamID};
    TDBParamInfoRec **chosen = nullptr;
    // The call returns the number of chosen records and sets the pointer to them; only the first
    // is used.
    const int n = a->SelectDBParams(false, 0, &initial, chosen, false, 0);
    if (n < 1 || !chosen || !chosen[0])
        return;
    const TDBParamInfoRec &c = *chosen[0];
    FPreview->FDBAlias = ArchiveText(c.Alias);
    FPreview->FDBParamID = c.ParamID;
    // The passport is set along with the alias and number so that "Информация" and the label refer
    // to the same parameter.
    FPreview->FPassport.Head = {c.StationID, c.PasspType, c.GroupID, c.PasspID};
    FPreview->FPassport.ValueType = c.ValueType;
    // Reads the description again through the new alias and number, which also updates the
    // preview's unit.
    FillParamLines();
}

void THistLabelPropForm::UpdateRequestExample() {
    TDateTime b = 0, e = 0;
    const TDateTime now = platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
    // NowProvider, when set, replaces the system clock, so the example can be calculated for a
    // given moment.
    if (FPreview->CalcRequestBorders(THistoryLabel::NowProvider ? THistoryLabel::NowProvider() : now, b, e)) {
        BeginText->setText(LabelTimeText(b));
        EndText->setText(LabelTimeText(e));
    } else {
        BeginText->setText(QStringLiteral("<ошибка при вычислении>"));
        EndText->setText(QStringLiteral("<ошибка при вычислении>"));
    }
}

// Can run several times in one session. FApplied is never cleared here, so closing with "Отмена"
// afterwards does not undo the settings already copied.
void THistLabelPropForm::Apply() {
    FApplied = true;
    if (FEdited)
        FEdited->AssignSettings(*FPreview);
}

bool HistLabelOptions(THistoryLabel *label, bool creating, int x, int y) {
    THistLabelPropForm form(label, creating);
    form.PlaceAt(x, y);
    // The delay lets exec start its event loop first, so the parameter selection opens over a
    // visible form. With the form as context, the call is dropped if the form is destroyed
    // earlier.
    if (creating)
        QTimer::singleShot(10, &form, &THistLabelPropForm::SelectParameter);
    form.exec();
    // The exec result is not used, because "Применить" followed by "Отмена" rejects the dialog
    // although the label has already been changed.
    return form.Applied();
}
