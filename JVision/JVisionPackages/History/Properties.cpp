/*
 * Lets the user edit one series of an array or add a new one, and can also append several series
 * at once. The dialog works on its own Work fields and widgets: the constructor fills them, the
 * handlers change them and call UpdateControls, and the array is written only when Accept runs.
 * Parameter data comes from two services of HistoryHost, the passport picker and the archive
 * access, and archiveMode and the binding box decide which is asked. ChangeProperties checks the
 * index and runs the dialog. MultiAddSerie builds series straight from a multiple selection and
 * opens the dialog when exactly one was added.
 */
#include "Properties.h"

#include "History_Main.h"
#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/MessageBox.h"
#include "SeriesKinds.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace chart = platform::chart;

TPropertiesForm *ActivePropertiesForm = nullptr;

namespace {
QColor qcolor(TColor c) { return platform::color::toQColor(c.Value); }
const char *kLineCaptions[7] = {"База:", "Номер:", "Тип:", "Группа:", "Идентификатор:", "Шифр:", "Наименование:"};
// Row numbers of the label arrays on both parameter pages; they must follow the order of
// kLineCaptions.
enum { lBase, lNumber, lType, lGroup, lId, lCipher, lName };
} // namespace

// Gives an empty string for a type outside 0 to 4, so callers may pass an unchecked value.
QString SeriesTypeName(int type) {
    static const char *names[] = {"Нет", "Линия", "Быстрая линия", "Область", "Точка"};
    return type >= 0 && type <= 4 ? QString::fromUtf8(names[type]) : QString();
}

// Resets s completely before setting the defaults, so nothing from an earlier use survives. The
// colour is chosen from the series already in the array, so call this before appending s.
void InitializeSerie(SeriesPoints &s, const TArrayOfSeries &array) {
    s = SeriesPoints();
    s.SeriesType = 1;
    s.Name = QStringLiteral("График");
    s.UseParameterIDAsSeriesName = true;
    s.LineWidth = 2;
    s.ForePaint = true;
    // Times are kept as fractions of a day, so this is one hour.
    s.ForeTime = 1.0 / 24;
    s.Approximate = true;
    s.PointSize = 3;
    s.PointStyle = 1;
    // -1 marks a series with no archive parameter.
    s.DBParamID = -1;
    s.Visible = true;
    s.SeriesColor = NewSeriesColor(array);
}

// For an existing index the series there is shown; with adding set it serves as the template for a
// new one. Any other index, or a null array, gives the defaults of an empty series. The array is
// kept by pointer and must outlive the dialog.
TPropertiesForm::TPropertiesForm(TArrayOfSeries *array, int index, bool adding, bool archiveMode, QWidget *parent)
    : QDialog(parent), ArrayOfSeriesPtr(array), ArchiveMode(archiveMode), Adding(adding), SeriesIndex(index) {
    setObjectName(QStringLiteral("PropertiesForm"));
    // Holds UpdateControls back while the widgets are created and filled. The point style buttons
    // are connected early and would otherwise trigger it before the controls it reads exist.
    filling_ = true;
    auto *v = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Имя:"), this), 0, 0);
    NameEdit = new QLineEdit(this);
    top->addWidget(NameEdit, 0, 1, 1, 3);
    TypeButton = new QToolButton(this);
    TypeButton->setCheckable(true);
    TypeButton->setChecked(true);
    TypeButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TypeButton->setIconSize(QSize(32, 24));
    top->addWidget(TypeButton, 1, 0, 2, 1);
    ExampleChart = new chart::Chart(this);
    ExampleChart->setFixedSize(220, 110);
    ExampleChart->legend()->setVisible(false);
    // The preview has this single series, which UpdateControls restyles as series 0.
    ExampleChart->addSeries(chart::SeriesKind::Line);
    top->addWidget(ExampleChart, 1, 1, 2, 2);
    top->addWidget(new QLabel(QStringLiteral("Цвет:"), this), 3, 0);
    ColorSwatch = new QLabel(this);
    ColorSwatch->setFixedSize(40, 18);
    ColorSwatch->setAutoFillBackground(true);
    top->addWidget(ColorSwatch, 3, 1);
    ChangeColorButton = new QPushButton(QStringLiteral("Изменить"), this);
    top->addWidget(ChangeColorButton, 3, 2);
    ApproximateBox = new QCheckBox(QStringLiteral("Линейная аппроксимация"), this);
    InvertStairsBox = new QCheckBox(QStringLiteral("Инвертированные ступеньки"), this);
    top->addWidget(ApproximateBox, 4, 0, 1, 2);
    top->addWidget(InvertStairsBox, 4, 2, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Толщина линии"), this), 5, 0);
    LineWidthEdit = new QSpinBox(this);
    LineWidthEdit->setMinimum(1);
    // Accept stores the width in a byte, so the range stops at 255; the point size below has the
    // same limit.
    LineWidthEdit->setMaximum(255);
    top->addWidget(LineWidthEdit, 5, 1);
    ForePaintBox = new QCheckBox(QStringLiteral("Продлять значение"), this);
    ForeTimeEdit = new QTimeEdit(this);
    ForeTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    top->addWidget(ForePaintBox, 6, 0, 1, 2);
    top->addWidget(ForeTimeEdit, 6, 2);
    v->addLayout(top);

    Pages = new QTabWidget(this);
    // Builds one parameter page and hands its labels and buttons back through the arguments, so
    // both passport pages share the same rows and can be filled by the same row numbers.
    auto makePage = [this](QLabel **lines, QLabel **captions, QPushButton *&choose, QPushButton *&info,
                           const QString &infoText) {
        auto *page = new QWidget(Pages);
        auto *g = new QGridLayout(page);
        for (int i = 0; i < 7; ++i) {
            captions[i] = new QLabel(QString::fromUtf8(kLineCaptions[i]), page);
            lines[i] = new QLabel(page);
            g->addWidget(captions[i], i, 0);
            g->addWidget(lines[i], i, 1);
        }
        choose = new QPushButton(QStringLiteral("Выбрать параметр"), page);
        info = new QPushButton(infoText, page);
        g->addWidget(choose, 7, 0);
        g->addWidget(info, 7, 1);
        return page;
    };
    Pages->addTab(makePage(Lines1, Captions1, ChooseButton1, InfoButton1,
                           QStringLiteral("Дополнительная информация &о параметре")),
                  QStringLiteral("Паспорт"));
    auto *more = new QWidget(Pages);
    auto *mg = new QVBoxLayout(more);
    auto *points = new QGroupBox(QStringLiteral("Точки"), more);
    auto *pg = new QGridLayout(points);
    pg->addWidget(new QLabel(QStringLiteral("Размер точек"), points), 0, 0);
    PointSizeEdit = new QSpinBox(points);
    PointSizeEdit->setMinimum(1);
    PointSizeEdit->setMaximum(255);
    pg->addWidget(PointSizeEdit, 0, 1);
    auto *styles = new QGroupBox(QStringLiteral("Стиль точек"), points);
    auto *sg = new QVBoxLayout(styles);
    const char *styleNames[] = {"Квадрат", "Круг", "Треугольник", "Перевернутый треугольник", "Крестик",
                                "Диагональный крестик", "Звезда"};
    // The position in PointStyles is the stored PointStyle, so this order must agree with
    // pointerStyleFromOrdinal. The default style 1 selects the second button, for example.
    for (const char *n : styleNames) {
        auto *r = new QRadioButton(QString::fromUtf8(n), styles);
        PointStyles.push_back(r);
        sg->addWidget(r);
        connect(r, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    }
    pg->addWidget(styles, 1, 0, 1, 2);
    mg->addWidget(points);
    Pages->addTab(more, QStringLiteral("Дополнительно"));
    // This has to remain the third tab, because its visibility is switched by index 2.
    Pages->addTab(makePage(Lines2, Captions2, ChooseButton2, InfoButton2,
                           QStringLiteral("Дополнительная информация &о паспорте")),
                  QStringLiteral("Паспорт2"));
    v->addWidget(Pages);
    NameFromCipherBox = new QCheckBox(QStringLiteral("Использовать в качестве имени шифр параметра"), this);
    SecondDBBox = new QCheckBox(QStringLiteral("Привязать параметр ко второй базе"), this);
    BindBox = new QCheckBox(QStringLiteral("Привязывать к паспорту"), this);
    v->addWidget(NameFromCipherBox);
    v->addWidget(SecondDBBox);
    v->addWidget(BindBox);
    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    v->addLayout(buttons);

    setWhatsThis(QString::number(archiveMode ? 2090 : 2230));
    SecondDBBox->setVisible(archiveMode);
    // The base and number rows describe an archive parameter, so they are hidden on both pages
    // outside archive mode.
    for (QLabel **set : {Lines1, Captions1, Lines2, Captions2}) {
        set[lBase]->setVisible(archiveMode);
        set[lNumber]->setVisible(archiveMode);
    }
    THistoryHost &h = HistoryHost();
    // Turns the 0 to 255 blend value into Qt's 0 to 1 opacity; 204 gives 0.8.
    if (h.JVTransparency && h.JVTransparency->GetCurrentAlphaBlend())
        setWindowOpacity(h.JVTransparency->GetCurrentAlphaBlendValue() / 255.0);

    const bool valid = array && index >= 0 && index < static_cast<int>(array->size());
    if (valid) {
        const SeriesPoints &s = (*array)[static_cast<size_t>(index)];
        // The Work fields must be set before fillFrom, which uses the passports and archive
        // references in them for its lookups.
        WorkPassport = s.Passport;
        WorkPassport2 = s.Passport2;
        // A template used outside archive mode passes on its passports but not its archive
        // references. The borders and unit are in either case renewed by the lookups in fillFrom.
        if (!adding || archiveMode) {
            WorkAlias = s.DBAlias;
            WorkParamID = s.DBParamID;
            WorkAlias2 = s.DB2Alias;
            WorkParamID2 = s.DB2ParamID;
            WorkBorders[0] = s.UpValueBorder;
            WorkBorders[1] = s.DownValueBorder;
            WorkBorders[2] = s.UpPrecrashBorder;
            WorkBorders[3] = s.DownPrecrashBorder;
            WorkBorders[4] = s.UpCrashBorder;
            WorkBorders[5] = s.DownCrashBorder;
            WorkUnit = s.MeasureUnits;
        }
        fillFrom(s);
        if (adding) {
            // Comes after fillFrom, which has just put the template's colour into WorkColor.
            WorkColor = 0x00FFFF;
            setWindowTitle(QStringLiteral("Создание графика на основе"));
        } else {
            setWindowTitle(QStringLiteral("Просмотр графика \"") + s.Name + QLatin1Char('"'));
        }
        SecondDBBox->setChecked(archiveMode && s.UseSecondDB);
    } else {
        NameEdit->setText(QStringLiteral("Новый график ") + QString::number(array ? array->size() : 0));
        WorkType = 1;
        WorkColor = 0x00FFFF;
        ShowReferPassportInfo();
        ApproximateBox->setChecked(true);
        InvertStairsBox->setChecked(false);
        NameFromCipherBox->setChecked(true);
        ForePaintBox->setChecked(false);
        ForeTimeEdit->setTime(QTime(0, 0));
        LineWidthEdit->setValue(2);
        PointSizeEdit->setValue(3);
        PointStyles[2]->setChecked(true);
        setWindowTitle(QStringLiteral("Добавление нового графика"));
    }
    Pages->setCurrentIndex(0);
    // The box is not connected yet, so ticking it above did not switch the tab; that is done here
    // by hand.
    Pages->setTabVisible(2, SecondDBBox->isChecked());
    filling_ = false;

    // Most handlers are attached after filling, so setting the initial values does not run them.
    // The explicit UpdateControls at the end brings the dialog up to date once.
    connect(TypeButton, &QToolButton::clicked, this, [this] { ChangeType(); });
    connect(ChangeColorButton, &QPushButton::clicked, this, [this] {
        if (IJVColorDialog *d = HistoryHost().JVColorDialog) {
            TColor c = WorkColor;
            if (d->SelectColor(c))
                WorkColor = c;
        }
        UpdateControls();
    });
    for (QCheckBox *b : {ApproximateBox, InvertStairsBox, ForePaintBox, NameFromCipherBox, BindBox})
        connect(b, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(SecondDBBox, &QCheckBox::toggled, this, [this](bool on) {
        Pages->setTabVisible(2, on);
        UpdateControls();
    });
    connect(LineWidthEdit, &QSpinBox::valueChanged, this, [this] { UpdateControls(); });
    connect(PointSizeEdit, &QSpinBox::valueChanged, this, [this] { UpdateControls(); });
    // textEdited fires for typing but not for setText, so UpdateControls can write the name itself
    // without calling itself again.
    connect(NameEdit, &QLineEdit::textEdited, this, [this] { UpdateControls(); });
    connect(ChooseButton1, &QPushButton::clicked, this, [this] { ChooseParameter(false); });
    connect(ChooseButton2, &QPushButton::clicked, this, [this] { ChooseParameter(true); });
    for (QPushButton *b : {InfoButton1, InfoButton2})
        connect(b, &QPushButton::clicked, this, [this] {
            if (IJVParamPicker *p = HistoryHost().JVParamPicker)
                p->ShowPasspInfo(&WorkPassport.Head, geometry().left(), geometry().top());
        });
    connect(OkButton, &QPushButton::clicked, this, [this] { Accept(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    UpdateControls();
}

// Loads a series into the widgets. An unknown type is reported, but the value is kept and the rest
// is still filled in.
void TPropertiesForm::fillFrom(const SeriesPoints &s) {
    NameEdit->setText(s.Name);
    WorkType = s.SeriesType;
    if (WorkType < 0 || WorkType > 4)
        platform::showMessageBox(QStringLiteral("Ошибка"),
                                 QStringLiteral("Ошибочный тип графика : ") + QString::number(WorkType),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    WorkColor = s.SeriesColor;
    // Set before the archive lookups, because they read this box to decide which rows to blank
    // when nothing is found.
    BindBox->setChecked(s.BindToPassport);
    if (ArchiveMode) {
        ShowDBParamInfo();
        ShowDBParamInfo2();
        // For a bound series the passport data goes over the archive data in the shared rows, so
        // it has to be written second.
        if (s.BindToPassport) {
            ShowReferPassportInfo();
            ShowReferPassportInfo2();
        }
    } else {
        ShowReferPassportInfo();
    }
    ForePaintBox->setChecked(s.ForePaint);
    // Day fraction to whole seconds: 1/24 gives 3600 and shows as 01:00:00. Rounding absorbs
    // floating point error, and the remainder turns a full day into 00:00:00, since QTime has no
    // 24:00:00.
    const int secs = static_cast<int>(std::lround(s.ForeTime * 86400)) % 86400;
    ForeTimeEdit->setTime(QTime(0, 0).addSecs(secs));
    if (s.SeriesType == 1 || s.SeriesType == 3 || s.SeriesType == 4) {
        ApproximateBox->setChecked(s.Approximate);
        InvertStairsBox->setChecked(s.InvertStairs);
    }
    NameFromCipherBox->setChecked(s.UseParameterIDAsSeriesName);
    // Zero in a stored series is replaced by a usable value, 1 for the line width and 3 for the
    // point size.
    LineWidthEdit->setValue(std::max<int>(1, s.LineWidth));
    PointSizeEdit->setValue(s.PointSize == 0 ? 3 : s.PointSize);
    // A style beyond the list leaves the buttons as they are; with none checked, style 0 is used.
    if (s.PointStyle < PointStyles.size())
        PointStyles[s.PointStyle]->setChecked(true);
}

// Brings the preview, the enabled states and the name in line with the Work fields and widgets.
// The handlers call it after a change instead of updating single controls themselves.
void TPropertiesForm::UpdateControls() {
    if (filling_)
        return;
    TypeButton->setText(SeriesTypeName(WorkType));
    TypeButton->setIcon(SeriesKindIcon(WorkType));
    QPalette pal = ColorSwatch->palette();
    pal.setColor(QPalette::Window, qcolor(WorkColor));
    ColorSwatch->setPalette(pal);
    chart::ChartSeries *cs = ExampleChart->series(0);
    // Types without a kind of their own here, including 0, are previewed as a plain line.
    cs->setKind(WorkType == 2 ? chart::SeriesKind::FastLine
                : WorkType == 3 ? chart::SeriesKind::Area
                : WorkType == 4 ? chart::SeriesKind::Point
                                : chart::SeriesKind::Line);
    cs->setColor(qcolor(WorkColor));
    cs->setPenWidth(LineWidthEdit->value());
    // Without linear approximation the value is held until the next point, which is drawn as
    // stairs.
    cs->setStairs(!ApproximateBox->isChecked());
    cs->setInvertedStairs(InvertStairsBox->isChecked());
    cs->setPointerVisible(true);
    int style = 0;
    for (size_t i = 0; i < PointStyles.size(); ++i)
        if (PointStyles[i]->isChecked())
            style = static_cast<int>(i);
    cs->setPointerStyle(chart::pointerStyleFromOrdinal(style));
    cs->setPointerWidth(std::max(1, PointSizeEdit->value()));
    cs->setPointerHeight(std::max(1, PointSizeEdit->value()));
    // The sample points are added on the first call; later calls find ten points and change only
    // the style.
    if (cs->count() == 0) {
        const double sample[10] = {3, 5, 4, 7, 6, 8, 5, 6, 9, 7};
        for (int i = 0; i < 10; ++i)
            cs->add(i, sample[i]);
    }
    ExampleChart->title()->setText(SeriesTypeName(WorkType));
    // The same three kinds for which fillFrom loads these two boxes.
    const bool stairsKind = WorkType == 1 || WorkType == 3 || WorkType == 4;
    ApproximateBox->setVisible(stairsKind);
    InvertStairsBox->setVisible(stairsKind);
    // Inverting has a meaning only while stairs are drawn.
    InvertStairsBox->setEnabled(!ApproximateBox->isChecked());
    ForeTimeEdit->setEnabled(ForePaintBox->isChecked());
    // A series can be accepted once it has a type and a passport; a passport type of 0 counts as
    // not chosen.
    OkButton->setEnabled(WorkType != 0 && WorkPassport.Head.PasspType != 0 && LineWidthEdit->value() != 0);
    // While the box is ticked the name follows the cipher row of the first page, and text typed by
    // the user is replaced at once.
    if (NameFromCipherBox->isChecked())
        NameEdit->setText(Lines1[lCipher]->text());
}

// Looks up WorkPassport and fills the first page, the borders and the unit. If there is no picker
// or it does not know the passport, the rows get placeholder texts, the borders become 0 and the
// unit is emptied, so nothing stays from the previous parameter. The base and number rows are left
// alone.
void TPropertiesForm::ShowReferPassportInfo() {
    TPasspInfo info;
    IJVParamPicker *picker = HistoryHost().JVParamPicker;
    if (picker && picker->GetPasspInfo(&WorkPassport.Head, &info)) {
        Lines1[lType]->setText(info.PasspTypeName);
        Lines1[lId]->setText(QString::number(WorkPassport.Head.PasspID));
        Lines1[lCipher]->setText(info.Cipher);
        Lines1[lGroup]->setText(info.GroupName);
        Lines1[lName]->setText(info.ParamName);
        // Pairs of upper and lower limits: measuring, warning, alarm. The constructor and
        // showArchiveLines fill WorkBorders in the same order.
        const double b[6] = {info.UpMeasuringBorder, info.DownMeasuringBorder, info.UpWarningBorder,
                             info.DownWarningBorder, info.UpAlarmBorder, info.DownAlarmBorder};
        std::copy(b, b + 6, WorkBorders);
        WorkUnit = info.Units;
    } else {
        Lines1[lType]->setText(QStringLiteral("не задан"));
        Lines1[lId]->setText(QStringLiteral("не задан"));
        Lines1[lCipher]->setText(QStringLiteral("не задан"));
        Lines1[lGroup]->setText(QStringLiteral("нет"));
        Lines1[lName]->setText(QStringLiteral("нет"));
        std::fill(WorkBorders, WorkBorders + 6, 0.0);
        WorkUnit.clear();
    }
}

// Fills rows only. The borders and unit shown belong to the first parameter and must not be
// replaced from here.
void TPropertiesForm::ShowReferPassportInfo2() {
    TPasspInfo info;
    IJVParamPicker *picker = HistoryHost().JVParamPicker;
    if (picker && picker->GetPasspInfo(&WorkPassport2.Head, &info)) {
        Lines2[lType]->setText(info.PasspTypeName);
        Lines2[lId]->setText(QString::number(WorkPassport2.Head.PasspID));
        Lines2[lCipher]->setText(info.Cipher);
        Lines2[lGroup]->setText(info.GroupName);
        Lines2[lName]->setText(info.ParamName);
    } else {
        Lines2[lType]->setText(QStringLiteral("не задан"));
        Lines2[lId]->setText(QStringLiteral("не задан"));
        Lines2[lCipher]->setText(QStringLiteral("не задан"));
        Lines2[lGroup]->setText(QStringLiteral("нет"));
        Lines2[lName]->setText(QStringLiteral("нет"));
    }
}

namespace {
// Shared by both parameter pages. A null borders pointer leaves borders and unit untouched; when
// borders is given, unit must be given too, as it is written without a check. GetDBParamInfo
// reports success with 0.
void showArchiveLines(QLabel **lines, const QString &alias, int32_t id, bool bound, double *borders, QString *unit) {
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    TDBParamInfoRec p{};
    if (a && a->GetDBParamInfo(alias, id, p) == 0) {
        lines[lBase]->setText(alias);
        lines[lNumber]->setText(QString::number(id));
        lines[lGroup]->setText(ArchiveText(p.GroupName));
        lines[lType]->setText(ArchiveText(p.PasspTypeName));
        lines[lId]->setText(QString::number(p.PasspID));
        lines[lCipher]->setText(ArchiveText(p.Cipher));
        lines[lName]->setText(ArchiveText(p.FullName));
        if (borders) {
            const double b[6] = {p.UpMeasuringBorder, p.DownMeasuringBorder, p.PMA, p.PMI, p.AMA, p.AMI};
            std::copy(b, b + 6, borders);
            *unit = ArchiveText(p.Unit);
        }
        return;
    }
    for (int i : {lBase, lNumber, lGroup})
        lines[i]->setText(QStringLiteral("нет данных"));
    // For a bound series the passport rows, borders and unit are kept, because the caller fills
    // them from the passport lookup that follows. An unbound series has no other source, so they
    // are cleared.
    if (!bound) {
        for (int i : {lType, lId, lCipher, lName})
            lines[i]->setText(QStringLiteral("нет данных"));
        if (borders) {
            std::fill(borders, borders + 6, 0.0);
            unit->clear();
        }
    }
}
} // namespace

void TPropertiesForm::ShowDBParamInfo() {
    showArchiveLines(Lines1, WorkAlias, WorkParamID, BindBox->isChecked(), WorkBorders, &WorkUnit);
}

void TPropertiesForm::ShowDBParamInfo2() {
    showArchiveLines(Lines2, WorkAlias2, WorkParamID2, BindBox->isChecked(), nullptr, nullptr);
}

// The three references pick the first or second parameter, so one body serves both buttons. A
// bound series, or one outside archive mode, is chosen as a passport and its archive parameter is
// looked up from that; otherwise an archive parameter is chosen and the passport is taken from its
// record.
void TPropertiesForm::ChooseParameter(bool second) {
    THistoryHost &h = HistoryHost();
    TPassp &passport = second ? WorkPassport2 : WorkPassport;
    QString &alias = second ? WorkAlias2 : WorkAlias;
    int32_t &id = second ? WorkParamID2 : WorkParamID;
    if (BindBox->isChecked() || !ArchiveMode) {
        if (!h.JVParamPicker)
            return;
        // An empty result means nothing was selected; leaving here keeps the previous parameter
        // and display.
        TPasspHeadPtrList *list = h.JVParamPicker->SelectPassp(0, &passport.Head, 1, 0);
        if (!list || list->empty() || !(*list)[0])
            return;
        passport.Head = *(*list)[0];
        passport.ValueType = h.JVParamPicker->GetPasspValueType(&passport.Head);
        // The archive reference has to follow the new passport. If the archive has no parameter
        // for it, alias and number are reset so that the old reference does not stay behind.
        if (ArchiveMode) {
            TDBParamRef ref{};
            if (h.JVTPR_access && h.JVTPR_access->GetDBParamByPasspEx(&passport.Head, ref) == 0) {
                alias = ArchiveText(ref.DBName);
                id = ref.ParamID;
            } else {
                alias.clear();
                id = -1;
            }
            // Archive rows first and passport rows after, the same order as in fillFrom.
            second ? ShowDBParamInfo2() : ShowDBParamInfo();
        }
        second ? ShowReferPassportInfo2() : ShowReferPassportInfo();
    } else {
        if (!h.JVTPR_access)
            return;
        // cur keeps a bare pointer into this string, so it must live until SelectDBParams returns.
        const std::string a8 = alias.toStdString();
        TDBParamRef cur{a8.c_str(), id};
        TDBParamInfoRec **chosen = nullptr;
        // The result is the number of chosen records, so less than 1 means there is nothing to
        // take.
        if (h.JVTPR_access->SelectDBParams(false, 0, &cur, chosen, false, 255) < 1 || !chosen || !chosen[0])
            return;
        const TDBParamInfoRec &p = *chosen[0];
        alias = ArchiveText(p.Alias);
        id = p.ParamID;
        passport.Head = {p.StationID, p.PasspType, p.GroupID, p.PasspID};
        passport.ValueType = p.ValueType;
        second ? ShowDBParamInfo2() : ShowDBParamInfo();
    }
    UpdateControls();
}

// Both accept and reject end up here, so the passport information window is closed however the
// dialog ends.
void TPropertiesForm::done(int result) {
    if (IJVParamPicker *p = HistoryHost().JVParamPicker)
        p->ClosePasspInfo();
    QDialog::done(result);
}

// The selector works on a byte copy, and WorkType changes only if a choice was confirmed.
void TPropertiesForm::ChangeType() {
    unsigned char kind = static_cast<unsigned char>(WorkType);
    if (SelectSeriesType(kind))
        WorkType = kind;
    // A click toggles a checkable button, so it is pressed again to keep it looking selected.
    TypeButton->setChecked(true);
    UpdateControls();
}

// Writes the Work fields and widgets into the array and closes the dialog. Without a new series
// being added, SeriesIndex must be valid; ChangeProperties checks that before opening the form. A
// null array leaves the dialog open.
void TPropertiesForm::Accept() {
    if (!ArrayOfSeriesPtr)
        return;
    if (Adding) {
        SeriesPoints s;
        InitializeSerie(s, *ArrayOfSeriesPtr);
        ArrayOfSeriesPtr->push_back(s);
    }
    // Taken after push_back, since growing the array may move its elements.
    SeriesPoints &s = Adding ? ArrayOfSeriesPtr->back() : (*ArrayOfSeriesPtr)[static_cast<size_t>(SeriesIndex)];
    s.Visible = true;
    s.Passport = WorkPassport;
    s.Passport2 = WorkPassport2;
    if (ArchiveMode) {
        s.DBAlias = WorkAlias;
        s.DBParamID = WorkParamID;
        s.DB2Alias = WorkAlias2;
        s.DB2ParamID = WorkParamID2;
        s.UseSecondDB = SecondDBBox->isChecked();
        s.BindToPassport = BindBox->isChecked();
        IJVTPR_access4 *a = HistoryHost().JVTPR_access;
        TDBParamInfoRec p{};
        // Uses the record p as last filled by GetDBParamInfo, so call it only after a successful
        // lookup. It also renews WorkUnit, which is why the unit is stored in the series further
        // down.
        auto take = [&](TPassp &passport) {
            passport.Head = {p.StationID, p.PasspType, p.GroupID, p.PasspID};
            passport.ValueType = p.ValueType;
            const double b[6] = {p.UpMeasuringBorder, p.DownMeasuringBorder, p.PMA, p.PMI, p.AMA, p.AMI};
            std::copy(b, b + 6, WorkBorders);
            WorkUnit = ArchiveText(p.Unit);
            s.FullName = ArchiveText(p.FullName);
        };
        if (a && a->GetDBParamInfo(s.DBAlias, s.DBParamID, p) == 0) {
            take(s.Passport);
            FillDBInformation(s.DBAlias, s.DBSavePeriod, s.DBName, s.DBFileName);
        } else {
            // The parameter is not in the archive, so the details of an earlier database are
            // removed instead of being kept with the new reference.
            s.DBSavePeriod = 0;
            s.DBName.clear();
            s.DBFileName.clear();
        }
        if (a && a->GetDBParamInfo(s.DB2Alias, s.DB2ParamID, p) == 0)
            take(s.Passport2);
        FillDBInformation(s.DB2Alias, s.DB2SavePeriod, s.DB2Name, s.DB2FileName);
    }
    s.Name = NameEdit->text();
    s.SeriesType = static_cast<uint8_t>(WorkType);
    s.UseParameterIDAsSeriesName = NameFromCipherBox->isChecked();
    s.LineWidth = static_cast<uint8_t>(std::max(1, LineWidthEdit->value()));
    s.Approximate = ApproximateBox->isChecked();
    s.InvertStairs = InvertStairsBox->isChecked();
    s.MeasureUnits = WorkUnit;
    s.ForePaint = ForePaintBox->isChecked();
    // The reverse of the conversion in fillFrom: 01:30:00 is 5400 seconds and is stored as 0.0625.
    s.ForeTime = QTime(0, 0).secsTo(ForeTimeEdit->time()) / 86400.0;
    s.PointSize = static_cast<uint8_t>(PointSizeEdit->value());
    // The button's position becomes the stored style; if none is checked it is 0.
    int style = 0;
    for (size_t i = 0; i < PointStyles.size(); ++i)
        if (PointStyles[i]->isChecked())
            style = static_cast<int>(i);
    s.PointStyle = static_cast<uint8_t>(style);
    s.SeriesColor = WorkColor;
    s.UpValueBorder = WorkBorders[0];
    s.DownValueBorder = WorkBorders[1];
    // Qt's own accept, which ends exec with Accepted through done.
    accept();
}

// Returns true only if the user confirmed. The index is not checked when adding, because it then
// names just a template, and the constructor falls back to defaults for an invalid one.
bool ChangeProperties(TArrayOfSeries *array, int index, bool adding, bool archiveMode) {
    if (!array)
        return false;
    if (!adding && (index < 0 || index >= static_cast<int>(array->size()))) {
        platform::showMessageBox(QStringLiteral("Ошибка"),
                                 QStringLiteral("График с индексом ") + QString::number(index) +
                                     QStringLiteral(" не существует!"));
        return false;
    }
    TPropertiesForm f(array, index, adding, archiveMode);
    // Set only for the time exec runs, so the pointer never outlives the form on the stack.
    ActivePropertiesForm = &f;
    const bool ok = f.exec() == QDialog::Accepted;
    ActivePropertiesForm = nullptr;
    return ok;
}

// Returns the number of series appended, 0 if the array or the needed service is missing or
// nothing was selected. Passports are the source outside archive mode or on request; otherwise
// archive records are.
int MultiAddSerie(TArrayOfSeries *array, bool archiveMode, bool fromPassports) {
    if (!array)
        return 0;
    THistoryHost &h = HistoryHost();
    int added = 0;
    if (!archiveMode || fromPassports) {
        if (!h.JVParamPicker)
            return 0;
        TPasspHeadPtrList *list = h.JVParamPicker->SelectPassp(0, nullptr, 1, 1);
        if (!list)
            return 0;
        // The heads are copied out, skipping null entries, so the loop does not depend on the
        // picker's list while it calls the picker again.
        const std::vector<TPasspHead> heads = [&] {
            std::vector<TPasspHead> v;
            for (TPasspHead *p : *list)
                if (p)
                    v.push_back(*p);
            return v;
        }();
        for (const TPasspHead &head : heads) {
            SeriesPoints s;
            // The array already holds the series appended in earlier rounds, so the colour choice
            // can take them into account.
            InitializeSerie(s, *array);
            s.Visible = true;
            s.Passport.Head = head;
            s.Passport.ValueType = h.JVParamPicker->GetPasspValueType(&head);
            s.SeriesType = 1;
            s.UseParameterIDAsSeriesName = true;
            s.LineWidth = 1;
            TPasspInfo info;
            if (h.JVParamPicker->GetPasspInfo(&head, &info)) {
                s.Name = info.Cipher;
                s.FullName = info.ParamName;
            } else {
                s.Name.clear();
                s.FullName.clear();
            }
            // The series is bound to its passport even if the archive has no parameter for it; it
            // is then still added, with DBParamID left at -1.
            if (archiveMode) {
                s.BindToPassport = true;
                TDBParamRef ref{};
                if (h.JVTPR_access && h.JVTPR_access->GetDBParamByPasspEx(&head, ref) == 0) {
                    s.DBAlias = ArchiveText(ref.DBName);
                    s.DBParamID = ref.ParamID;
                    FillDBInformation(s.DBAlias, s.DBSavePeriod, s.DBName, s.DBFileName);
                    s.DB2Alias.clear();
                    s.DB2ParamID = -1;
                    s.UseSecondDB = false;
                }
            }
            array->push_back(s);
            ++added;
        }
    } else {
        if (!h.JVTPR_access)
            return 0;
        TDBParamInfoRec **chosen = nullptr;
        const bool blend = h.JVTransparency && h.JVTransparency->GetCurrentAlphaBlend();
        // Without the transparency service the selection window is asked for with blending off and
        // the full value 255.
        const uint8_t value = h.JVTransparency ? h.JVTransparency->GetCurrentAlphaBlendValue() : 255;
        const int n = h.JVTPR_access->SelectDBParams(true, 0, nullptr, chosen, blend, value);
        // Stops at the reported count or at the first null entry, whichever comes first, so a
        // short list is not read past its end.
        for (int i = 0; i < n && chosen && chosen[i]; ++i) {
            const TDBParamInfoRec &p = *chosen[i];
            SeriesPoints s;
            InitializeSerie(s, *array);
            s.Name = ArchiveText(p.Cipher);
            s.FullName = ArchiveText(p.FullName);
            s.DBAlias = ArchiveText(p.Alias);
            s.DBParamID = p.ParamID;
            s.Passport.Head = {p.StationID, p.PasspType, p.GroupID, p.PasspID};
            s.Passport.ValueType = p.ValueType;
            s.UpValueBorder = p.UpMeasuringBorder;
            s.DownValueBorder = p.DownMeasuringBorder;
            s.UpPrecrashBorder = p.PMA;
            s.DownPrecrashBorder = p.PMI;
            s.UpCrashBorder = p.AMA;
            s.DownCrashBorder = p.AMI;
            s.MeasureUnits = ArchiveText(p.Unit);
            FillDBInformation(s.DBAlias, s.DBSavePeriod, s.DBName, s.DBFileName);
            s.DB2Alias.clear();
            s.DB2ParamID = -1;
            s.UseSecondDB = false;
            array->push_back(s);
            ++added;
        }
    }
    // A single new series is opened for editing straight away, as an existing one. Cancelling that
    // dialog does not remove it, and the result is still 1.
    if (added == 1)
        ChangeProperties(array, static_cast<int>(array->size()) - 1, false, archiveMode);
    return added;
}
