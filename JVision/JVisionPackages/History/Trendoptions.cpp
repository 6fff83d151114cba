/*
 * Builds a modal dialog that edits one operative trend, and writes each change straight into the
 * trend, its chart, axes or legend. The constructor creates four tabs and connects their handlers,
 * then fill loads the current state with filling_ raised so that loading does not write back. Rows
 * of the graph list, records in FSeries and chart series share one index, and the add and delete
 * paths keep the three in step. LaunchOptions owns the dialog, runs it, and reports a change only
 * if the settings text differs afterwards.
 */
#include "Trendoptions.h"

#include "History_Main.h"
#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/MessageBox.h"
#include "Properties.h"
#include "TovTrend.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace chart = platform::chart;

namespace trendoptions {

// The dialog now open, or null. LaunchOptions creates and deletes it, so the pointer is valid only
// while its exec call runs.
TOptionsForm *OptionsForm = nullptr;

namespace {
// The trend's own colour fields and the host's colour dialog use TColor, while the chart and the
// widgets use QColor. These two helpers convert at each crossing between them.
QColor qcolor(TColor c) { return platform::color::toQColor(c.Value); }
TColor tcolor(const QColor &c) { return TColor(platform::color::fromQColor(c)); }

// The label needs autoFillBackground, because paintSwatch changes only the palette's Window colour
// and a label does not paint that by default. It has no parent here; the layout it is put into
// gives it one.
QLabel *swatch() {
    auto *l = new QLabel;
    l->setFixedSize(24, 16);
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    return l;
}
void paintSwatch(QLabel *l, const QColor &c) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
}
// The range also limits what fill can show: a value outside lo..hi is clamped by the spin box.
QSpinBox *spin(int lo, int hi, int step = 1) {
    auto *s = new QSpinBox;
    s->setRange(lo, hi);
    s->setSingleStep(step);
    return s;
}
// False means that the host offers no colour dialog or that SelectColor returned false. Callers
// pass a local copy and store it only on true, so a refused choice leaves the trend as it was.
bool pickColor(TColor &c) {
    IJVColorDialog *d = HistoryHost().JVColorDialog;
    return d && d->SelectColor(c);
}
// Same contract as pickColor: work on a copy of the font and apply it only when true comes back.
bool pickFont(TFont &f) {
    IJVFontDialog *d = HistoryHost().JVFontDialog;
    return d && d->SelectFont(f);
}
// Draws the colour cell of the list: a solid bar for a shown graph, an outline for a hidden one.
// With a pen one pixel wide the rectangle covers columns 1 to 34 and rows 1 to 10, which leaves a
// clear pixel on each side of the 36 by 12 picture.
QIcon colorMark(const QColor &c, bool filled) {
    QPixmap pm(36, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(c);
    p.setBrush(filled ? QBrush(c) : QBrush(Qt::NoBrush));
    p.drawRect(1, 1, 33, 9);
    return QIcon(pm);
}
// A number typed with a point or a comma.
bool parseNumber(const QString &text, double &v) {
    // The C locale expects a point, so "12,5" is turned into "12.5" first. A text with both marks,
    // such as "1,234.5", becomes "1.234.5" and is refused.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    v = QLocale::c().toDouble(t, &ok);
    // The conversion can accept texts for infinity and NaN, so finiteness is tested separately. On
    // failure v has been overwritten all the same and must not be used.
    return ok && std::isfinite(v);
}
// Twelve significant digits hide binary rounding noise, so 0.1 + 0.2 reads 0.3. The text always
// uses a point, which parseNumber can read back when it is offered as the default answer.
QString numberText(double v) { return QString::number(v, 'g', 12); }
} // namespace

// Order matters here: the widgets are created and connected page by page, the click targets are
// collected once all swatches exist, and fill comes last because it touches widgets of all the
// pages.
TOptionsForm::TOptionsForm(TTovTrend *trend, QWidget *parent) : QDialog(parent), Trend(trend) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Оперативный тренд"));
    auto *root = new QVBoxLayout(this);
    Pages = new QTabWidget;
    root->addWidget(Pages);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    CloseButton = new QPushButton(QStringLiteral("Закрыть"));
    bottom->addWidget(CloseButton);
    root->addLayout(bottom);
    // Changes are applied as they are made, so closing through reject rolls nothing back.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    // "Графики"
    {
        auto *page = new QWidget;
        auto *lay = new QHBoxLayout(page);
        SeriesList = new QTreeWidget;
        SeriesList->setColumnCount(3);
        SeriesList->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Тип"), QStringLiteral("Цвет")});
        SeriesList->setColumnWidth(0, 150);
        SeriesList->setColumnWidth(1, 100);
        SeriesList->setColumnWidth(2, 43);
        SeriesList->setRootIsDecorated(false);
        // Several rows can be selected for deletion; properties and copy need exactly one, which
        // UpdateActions and the methods themselves check.
        SeriesList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // With this policy the context menu is made from the actions attached to the list, so no
        // separate QMenu is built.
        SeriesList->setContextMenuPolicy(Qt::ActionsContextMenu);
        // Must match the size of the picture made by colorMark.
        SeriesList->setIconSize(QSize(36, 12));
        MenuAdd = new QAction(QStringLiteral("&Добавить"), SeriesList);
        MenuDelete = new QAction(QStringLiteral("&Удалить"), SeriesList);
        MenuProperties = new QAction(QStringLiteral("&Свойства"), SeriesList);
        MenuCopy = new QAction(QStringLiteral("&Копия"), SeriesList);
        SeriesList->addActions({MenuAdd, MenuDelete, MenuProperties, MenuCopy});
        lay->addWidget(SeriesList, 1);
        auto *buttons = new QVBoxLayout;
        AddButton = new QPushButton(QStringLiteral("Д&обавить"));
        AddButton->setShortcut(QKeySequence(Qt::Key_Insert));
        DeleteButton = new QPushButton(QStringLiteral("&Удалить"));
        DeleteButton->setShortcut(QKeySequence(Qt::Key_Delete));
        PropertiesButton = new QPushButton(QStringLiteral("&Свойства"));
        PropertiesButton->setShortcut(QKeySequence(Qt::Key_F3));
        CopyButton = new QPushButton(QStringLiteral("&Копия"));
        CopyButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
        CopyButton->setToolTip(QStringLiteral("Создать график на основе существующего"));
        ShowAllButton = new QPushButton(QStringLiteral("&Показать все"));
        HideAllButton = new QPushButton(QStringLiteral("Ск&рыть все"));
        for (QPushButton *b : {AddButton, DeleteButton, PropertiesButton, CopyButton, ShowAllButton, HideAllButton}) {
            // Push buttons in a QDialog are auto-default, so Enter could press one of these; that
            // is switched off for the whole column.
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        buttons->addStretch();
        lay->addLayout(buttons);
        Pages->addTab(page, QStringLiteral("Графики"));
        // The button and the menu item differ on purpose of wiring: the button opens the multiple
        // choice through MultiAdd, the menu item adds a single graph through AddOne.
        connect(AddButton, &QPushButton::clicked, this, &TOptionsForm::MultiAdd);
        connect(MenuAdd, &QAction::triggered, this, [this] { AddOne(false); });
        connect(CopyButton, &QPushButton::clicked, this, [this] { AddOne(true); });
        connect(MenuCopy, &QAction::triggered, this, [this] { AddOne(true); });
        connect(PropertiesButton, &QPushButton::clicked, this, &TOptionsForm::ChangeSelected);
        connect(MenuProperties, &QAction::triggered, this, &TOptionsForm::ChangeSelected);
        connect(DeleteButton, &QPushButton::clicked, this, &TOptionsForm::DeleteSelected);
        connect(MenuDelete, &QAction::triggered, this, &TOptionsForm::DeleteSelected);
        connect(ShowAllButton, &QPushButton::clicked, this, [this] { ShowAll(true); });
        connect(HideAllButton, &QPushButton::clicked, this, [this] { ShowAll(false); });
        connect(SeriesList, &QTreeWidget::itemSelectionChanged, this, &TOptionsForm::UpdateActions);
        // Reacts to the check box in column 0. The signal also comes for texts and icons set by
        // the program, hence the filling_ test. The row number is used directly as the chart
        // series number, and refreshRow then redraws the mark as filled or hollow.
        connect(SeriesList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
            if (filling_ || column != 0)
                return;
            const int i = SeriesList->indexOfTopLevelItem(item);
            if (i < 0 || i >= Trend->Chart()->seriesCount())
                return;
            Trend->Chart()->series(i)->setActive(item->checkState(0) == Qt::Checked);
            refreshRow(i);
        });
        // Mouse events of an item view arrive at its viewport, not at the view, so the filter for
        // double clicks goes there.
        SeriesList->viewport()->installEventFilter(this);
    }

    // "Вид"
    {
        auto *page = new QWidget;
        auto *lay = new QVBoxLayout(page);
        auto *view = new QGroupBox(QStringLiteral("Вид панели"));
        auto *g = new QGridLayout(view);
        DiscretBackgroundBox = new QCheckBox(QStringLiteral("Подсвечивать дискретные параметры"));
        DiscretColorSwatch = swatch();
        DiscretColorButton = new QPushButton(QStringLiteral("..."));
        DiscretColorButton->setFixedWidth(28);
        g->addWidget(DiscretBackgroundBox, 0, 0);
        auto *colorLabel = new QLabel(QStringLiteral("Цвет"));
        // A click on this caption will act as a click on the button; eventFilter does the
        // forwarding.
        clickTargets_[colorLabel] = DiscretColorButton;
        g->addWidget(colorLabel, 0, 1);
        g->addWidget(DiscretColorSwatch, 0, 2);
        g->addWidget(DiscretColorButton, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("Количество знаков после запятой:")), 1, 0);
        PrecisionSpin = spin(0, 20);
        g->addWidget(PrecisionSpin, 1, 1, 1, 3);
        ShowPointsBox = new QCheckBox(QStringLiteral("Показывать точки"));
        ShowBorderBox = new QCheckBox(QStringLiteral("Показывать рамку"));
        AxisVisibleBox = new QCheckBox(QStringLiteral("Показывать оси и сетку"));
        g->addWidget(ShowPointsBox, 2, 0);
        g->addWidget(ShowBorderBox, 3, 0);
        g->addWidget(AxisVisibleBox, 4, 0);
        lay->addWidget(view);
        auto *row = new QHBoxLayout;
        auto *back = new QGroupBox(QStringLiteral("Фон"));
        auto *bl = new QHBoxLayout(back);
        BackColorSwatch = swatch();
        BackColorButton = new QPushButton(QStringLiteral("..."));
        BackColorButton->setFixedWidth(28);
        bl->addWidget(BackColorSwatch);
        bl->addWidget(BackColorButton);
        bl->addStretch();
        row->addWidget(back);
        auto *margins = new QGroupBox(QStringLiteral("Отступы"));
        auto *ml = new QGridLayout(margins);
        MarginTopSpin = spin(0, 100);
        MarginLeftSpin = spin(0, 100);
        MarginRightSpin = spin(0, 100);
        MarginBottomSpin = spin(0, 100);
        const std::pair<const char *, QSpinBox *> ms[] = {
            {"Сверху", MarginTopSpin}, {"Слева", MarginLeftSpin}, {"Справа", MarginRightSpin}, {"Снизу", MarginBottomSpin}};
        // Lays the four margins out two to a line, each as a caption and a spin box. For i = 3 the
        // row is 1, the caption goes to column 2 and the spin box to column 3.
        for (int i = 0; i < 4; ++i) {
            ml->addWidget(new QLabel(QString::fromUtf8(ms[i].first)), i / 2, (i % 2) * 2);
            ml->addWidget(ms[i].second, i / 2, (i % 2) * 2 + 1);
        }
        row->addWidget(margins);
        lay->addLayout(row);
        lay->addStretch();
        Pages->addTab(page, QStringLiteral("Вид"));

        // Connected to clicked, which setChecked does not emit, so fill can set the box without a
        // filling_ test here.
        connect(DiscretBackgroundBox, &QCheckBox::clicked, this, [this](bool on) {
            Trend->FPaintDiscretBackground = on;
            Trend->Chart()->scheduleRepaint();
        });
        auto discretColor = [this] {
            TColor c = Trend->FDiscretBackgroundColor;
            if (pickColor(c)) {
                Trend->FDiscretBackgroundColor = c;
                paintSwatch(DiscretColorSwatch, qcolor(c));
                Trend->Chart()->scheduleRepaint();
            }
        };
        connect(DiscretColorButton, &QPushButton::clicked, this, discretColor);
        // Setting a value from code emits valueChanged too. The filling_ test here, as in the
        // other handlers of this kind, keeps fill from writing the loaded state back into the
        // trend.
        connect(PrecisionSpin, &QSpinBox::valueChanged, this, [this](int v) {
            if (filling_)
                return;
            Trend->FValuePrecision = static_cast<uint8_t>(std::clamp(v, 0, 20));
            Trend->UpdateLegend();
            Trend->Chart()->scheduleRepaint();
        });
        connect(ShowPointsBox, &QCheckBox::toggled, this, [this](bool on) {
            if (!filling_)
                Trend->SetShowPoints(on);
        });
        connect(ShowBorderBox, &QCheckBox::toggled, this, [this](bool on) {
            if (filling_)
                return;
            // The frame is a pair of bevels, lowered inside and raised outside, switched together.
            // fill looks at the inner one alone to decide whether the box is ticked.
            Trend->Chart()->setBevelInner(on ? chart::BevelStyle::Lowered : chart::BevelStyle::None);
            Trend->Chart()->setBevelOuter(on ? chart::BevelStyle::Raised : chart::BevelStyle::None);
        });
        connect(AxisVisibleBox, &QCheckBox::toggled, this, [this](bool on) {
            if (filling_)
                return;
            Trend->FAxisVisible = on;
            Trend->ApplyAxesVisible();
        });
        connect(BackColorButton, &QPushButton::clicked, this, [this] {
            // The chart holds a QColor but the host dialog takes a TColor, so the colour is
            // converted on the way in and again on the way out.
            TColor c = tcolor(Trend->Chart()->color());
            if (pickColor(c)) {
                Trend->Chart()->setColor(qcolor(c));
                paintSwatch(BackColorSwatch, qcolor(c));
            }
        });
        // Connects one spin box to one margin setter of the chart, passed as a pointer to member,
        // so the four margins share a single handler body.
        auto margin = [this](QSpinBox *s, void (chart::Chart::*set)(double)) {
            connect(s, &QSpinBox::valueChanged, this, [this, set](int v) {
                if (!filling_)
                    (Trend->Chart()->*set)(v);
            });
        };
        margin(MarginLeftSpin, &chart::Chart::setMarginLeft);
        margin(MarginTopSpin, &chart::Chart::setMarginTop);
        margin(MarginRightSpin, &chart::Chart::setMarginRight);
        margin(MarginBottomSpin, &chart::Chart::setMarginBottom);
    }

    // "Оси"
    {
        auto *page = new QWidget;
        auto *lay = new QHBoxLayout(page);
        auto *value = new QGroupBox(QStringLiteral("Ось значений"));
        auto *g = new QGridLayout(value);
        AutoAllBox = new QCheckBox(QStringLiteral("Автоматический выбор"));
        g->addWidget(AutoAllBox, 0, 0, 1, 4);
        AutoMaxBox = new QCheckBox(QStringLiteral("Авто"));
        AutoMinBox = new QCheckBox(QStringLiteral("Авто"));
        MaxLabel = new QLabel;
        MinLabel = new QLabel;
        StepLabel = new QLabel;
        MaxButton = new QPushButton(QStringLiteral("..."));
        MinButton = new QPushButton(QStringLiteral("..."));
        StepButton = new QPushButton(QStringLiteral("..."));
        g->addWidget(new QLabel(QStringLiteral("Максимум:")), 1, 0);
        g->addWidget(MaxLabel, 1, 1);
        g->addWidget(MaxButton, 1, 2);
        g->addWidget(AutoMaxBox, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Минимум:")), 2, 0);
        g->addWidget(MinLabel, 2, 1);
        g->addWidget(MinButton, 2, 2);
        g->addWidget(AutoMinBox, 2, 3);
        g->addWidget(new QLabel(QStringLiteral("Шаг:")), 3, 0);
        g->addWidget(StepLabel, 3, 1);
        g->addWidget(StepButton, 3, 2);
        for (QPushButton *b : {MaxButton, MinButton, StepButton})
            b->setFixedWidth(28);
        LogarithmicBox = new QCheckBox(QStringLiteral("Логарифмическая"));
        InvertedBox = new QCheckBox(QStringLiteral("Инвертировать"));
        LeftFontButton = new QPushButton(QStringLiteral("Выбрать шрифт"));
        g->addWidget(LogarithmicBox, 4, 0, 1, 4);
        g->addWidget(InvertedBox, 5, 0, 1, 4);
        g->addWidget(LeftFontButton, 6, 0, 1, 4);
        g->setRowStretch(7, 1);
        lay->addWidget(value);

        auto *time = new QGroupBox(QStringLiteral("Ось времени"));
        auto *t = new QGridLayout(time);
        t->addWidget(new QLabel(QStringLiteral("Глубина тренда (чч:мм:сс):")), 0, 0);
        DepthEdit = new QTimeEdit;
        DepthEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        t->addWidget(DepthEdit, 0, 1);
        t->addWidget(new QLabel(QStringLiteral("Ширина отступа")), 1, 0);
        LabelsSizeSpin = spin(0, 1000);
        t->addWidget(LabelsSizeSpin, 1, 1);
        t->addWidget(new QLabel(QStringLiteral("Угол наклона надписи")), 2, 0);
        LabelsAngleSpin = spin(0, 360, 90);
        t->addWidget(LabelsAngleSpin, 2, 1);
        BottomFontButton = new QPushButton(QStringLiteral("Выбрать шрифт"));
        t->addWidget(BottomFontButton, 3, 0, 1, 2);
        BottomVisibleBox = new QCheckBox(QStringLiteral("Показывать ось времени"));
        t->addWidget(BottomVisibleBox, 4, 0, 1, 2);
        t->setRowStretch(5, 1);
        lay->addWidget(time);
        Pages->addTab(page, QStringLiteral("Оси"));

        // Applies one end's automatic flag, then takes FAutomaticBorders from the axis rather than
        // from the boxes, because the axis decides whether it counts as automatic. The labels are
        // reread last, since switching an end may change the limits shown.
        auto autoEnd = [this](bool maximum) {
            if (filling_)
                return;
            chart::ChartAxis *l = Trend->Chart()->leftAxis();
            if (maximum)
                l->setAutomaticMaximum(AutoMaxBox->isChecked());
            else
                l->setAutomaticMinimum(AutoMinBox->isChecked());
            Trend->FAutomaticBorders = l->automatic();
            // AutoAllBox is connected to clicked, so ticking it from code does not start its own
            // handler.
            if (AutoMaxBox->isChecked() && AutoMinBox->isChecked())
                AutoAllBox->setChecked(true);
            refreshAxisValues();
        };
        // One click drives both ends. While the overall choice is on, the two single boxes are
        // ticked and disabled; when it is off they are cleared and can be used again.
        connect(AutoAllBox, &QCheckBox::clicked, this, [this, autoEnd](bool on) {
            // Turning the automatic choice off releases both ends.
            for (QCheckBox *b : {AutoMaxBox, AutoMinBox}) {
                // Without the blocker each setChecked would run autoEnd through toggled while the
                // other box still held its old state and before the axis was switched as a whole.
                QSignalBlocker block(b);
                b->setChecked(on);
                b->setEnabled(!on);
            }
            Trend->Chart()->leftAxis()->setAutomatic(on);
            Trend->Chart()->scheduleRepaint();
            // As the signals were blocked, both ends are applied by hand here. This also updates
            // FAutomaticBorders and the limit labels.
            autoEnd(true);
            autoEnd(false);
        });
        connect(AutoMaxBox, &QCheckBox::toggled, this, [autoEnd] { autoEnd(true); });
        connect(AutoMinBox, &QCheckBox::toggled, this, [autoEnd] { autoEnd(false); });
        connect(LogarithmicBox, &QCheckBox::toggled, this, [this](bool on) {
            if (filling_)
                return;
            chart::ChartAxis *l = Trend->Chart()->leftAxis();
            // The switch is refused if either end of the axis is negative, and the axis is then
            // left untouched.
            if (on && (l->minimum() < 0 || l->maximum() < 0)) {
                platform::showMessageBox(QStringLiteral("Ошибка"),
                                         QStringLiteral("Значения логарифмической оси\n\rдолжны быть положительными!"),
                                         platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
                // The tick is taken back under a blocker so that clearing it does not run this
                // handler again.
                QSignalBlocker b(LogarithmicBox);
                LogarithmicBox->setChecked(false);
                return;
            }
            l->setLogarithmic(on);
        });
        connect(InvertedBox, &QCheckBox::toggled, this, [this](bool on) {
            if (!filling_)
                Trend->Chart()->leftAxis()->setInverted(on);
        });
        // The numbers select what AskAxisValue edits: 0 is the minimum, 1 the maximum, 2 the step.
        connect(MinButton, &QPushButton::clicked, this, [this] { AskAxisValue(0); });
        connect(MaxButton, &QPushButton::clicked, this, [this] { AskAxisValue(1); });
        connect(StepButton, &QPushButton::clicked, this, [this] { AskAxisValue(2); });
        connect(LeftFontButton, &QPushButton::clicked, this, [this] {
            TFont f = Trend->FLeftAxisFont;
            if (pickFont(f))
                Trend->SetLeftAxisFont(f);
        });
        // The interval width is kept as a fraction of a day, so milliseconds are divided by the
        // 86400000 in a day. For example, 01:30:00 is 5400000 ms and gives 0.0625.
        connect(DepthEdit, &QTimeEdit::timeChanged, this, [this](const QTime &t) {
            if (!filling_)
                Trend->SetIntervalWidth(t.msecsSinceStartOfDay() / 86400000.0);
        });
        connect(LabelsSizeSpin, &QSpinBox::valueChanged, this, [this](int v) {
            if (!filling_)
                Trend->Chart()->bottomAxis()->setLabelsSize(v);
        });
        // The spin box allows 360, which is the same direction as 0 and is passed on as 0; 270
        // stays 270.
        connect(LabelsAngleSpin, &QSpinBox::valueChanged, this, [this](int v) {
            if (!filling_)
                Trend->Chart()->bottomAxis()->setLabelsAngle(v % 360);
        });
        connect(BottomFontButton, &QPushButton::clicked, this, [this] {
            TFont f = Trend->FBottomAxisFont;
            if (pickFont(f))
                Trend->SetBottomAxisFont(f);
        });
        connect(BottomVisibleBox, &QCheckBox::toggled, this, [this](bool on) {
            if (filling_)
                return;
            Trend->FBottomAxisVisible = on;
            Trend->ApplyAxesVisible();
        });
    }

    // "Легенда"
    {
        auto *page = new QWidget;
        auto *lay = new QGridLayout(page);
        LegendVisibleBox = new QCheckBox(QStringLiteral("Включить"));
        lay->addWidget(LegendVisibleBox, 0, 0);
        // Creates a spin box and a slider that follow each other. The two connections do not loop,
        // because valueChanged is emitted only on a real change: 40 in the spin box moves the
        // slider to 40, which sets the spin box to 40 and stops. Both pointers are references to
        // members, filled before they are connected.
        auto pair = [&](const char *caption, QSpinBox *&s, QSlider *&slider, int row) {
            lay->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
            s = spin(0, 100);
            slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            lay->addWidget(s, row, 1);
            lay->addWidget(slider, row, 2);
            connect(s, &QSpinBox::valueChanged, slider, &QSlider::setValue);
            connect(slider, &QSlider::valueChanged, s, &QSpinBox::setValue);
        };
        pair("Положение (%)", LegendTopSpin, LegendTopSlider, 1);
        pair("Цвет (%)", LegendColorWidthSpin, LegendColorWidthSlider, 2);
        LegendFontButton = new QPushButton(QStringLiteral("Шрифт"));
        lay->addWidget(LegendFontButton, 3, 0);
        auto *pos = new QGroupBox(QStringLiteral("Положение"));
        auto *pl = new QVBoxLayout(pos);
        // The order of the captions must follow the ordinals of the legend alignment: the handler
        // turns the button's index into an alignment, and fill turns the alignment into an index.
        const char *positions[] = {"Слева", "Справа", "Сверху", "Снизу"};
        for (int i = 0; i < 4; ++i) {
            LegendPosition[i] = new QRadioButton(QString::fromUtf8(positions[i]));
            pl->addWidget(LegendPosition[i]);
        }
        lay->addWidget(pos, 4, 0);
        auto *resize = new QGroupBox(QStringLiteral("Изменять"));
        auto *rl = new QVBoxLayout(resize);
        LegendResizeBox = new QCheckBox(QStringLiteral("размеры панели"));
        rl->addWidget(LegendResizeBox);
        LegendInvertedBox = new QCheckBox(QStringLiteral("Инвертировать"));
        rl->addWidget(LegendInvertedBox);
        auto *ol = new QHBoxLayout;
        ol->addWidget(new QLabel(QStringLiteral("Отступ")));
        LegendMarginSpin = spin(0, 1000);
        ol->addWidget(LegendMarginSpin);
        rl->addLayout(ol);
        lay->addWidget(resize, 4, 1, 1, 2);
        auto *show = new QGroupBox(QStringLiteral("Показывать в легенде:"));
        auto *sl = new QVBoxLayout(show);
        const char *shows[] = {"Шифр и значение параметра", "Только шифр параметра", "Только значение параметра"};
        for (int i = 0; i < 3; ++i) {
            LegendShow[i] = new QRadioButton(QString::fromUtf8(shows[i]));
            sl->addWidget(LegendShow[i]);
        }
        lay->addWidget(show, 5, 0);
        // Builds a group with an optional check box, a swatch and its button. The check box is
        // passed by value and must exist before the call, while the swatch and the button are
        // returned through references, so code that uses them must come after it.
        auto colorGroup = [&](const char *caption, QCheckBox *box, QLabel *&sw, QPushButton *&button) {
            auto *gb = new QGroupBox(QString::fromUtf8(caption));
            auto *l = new QHBoxLayout(gb);
            if (box)
                l->addWidget(box);
            sw = swatch();
            button = new QPushButton(QStringLiteral("..."));
            button->setFixedWidth(28);
            l->addWidget(sw);
            l->addWidget(button);
            return gb;
        };
        LegendTransparentBox = new QCheckBox(QStringLiteral("Прозрачный"));
        LegendFrameBox = new QCheckBox(QStringLiteral("Включить"));
        auto *groups = new QVBoxLayout;
        groups->addWidget(colorGroup("Фон", LegendTransparentBox, LegendColorSwatch, LegendColorButton));
        groups->addWidget(colorGroup("Рамка", LegendFrameBox, LegendFrameColorSwatch, LegendFrameColorButton));
        QGroupBox *shadow = colorGroup("Тень", nullptr, LegendShadowColorSwatch, LegendShadowColorButton);
        // The shadow group has no check box; its size field is appended to the row that colorGroup
        // has just laid out.
        shadow->layout()->addWidget(new QLabel(QStringLiteral("Размер")));
        LegendShadowSizeSpin = spin(0, 100);
        shadow->layout()->addWidget(LegendShadowSizeSpin);
        groups->addWidget(shadow);
        lay->addLayout(groups, 5, 1, 1, 2);
        lay->setRowStretch(6, 1);
        Pages->addTab(page, QStringLiteral("Легенда"));

        // The handlers below keep this pointer, so the chart must keep the same legend object for
        // as long as the dialog lives.
        chart::ChartLegend *lg = Trend->Chart()->legend();
        connect(LegendVisibleBox, &QCheckBox::toggled, this, [this, lg](bool on) {
            if (!filling_)
                lg->setVisible(on);
        });
        for (int i = 0; i < 4; ++i)
            connect(LegendPosition[i], &QRadioButton::toggled, this, [this, lg, i](bool on) {
                // Choosing another radio button emits toggled twice, once for the button that goes
                // off and once for the one that goes on. Only the second is acted upon.
                if (filling_ || !on)
                    return;
                lg->setAlignment(chart::legendAlignmentFromOrdinal(i));
                // Side positions use the horizontal margin and top or bottom the vertical one, so
                // the margin field must show the other value after a move.
                setLegendMarginFromPosition();
            });
        // One field edits two margins. The current alignment decides which of them receives the
        // value, and the other keeps its own.
        connect(LegendMarginSpin, &QSpinBox::valueChanged, this, [this, lg](int v) {
            if (filling_)
                return;
            if (lg->alignment() == chart::LegendAlignment::Left || lg->alignment() == chart::LegendAlignment::Right)
                lg->setHorizMargin(v);
            else
                lg->setVertMargin(v);
        });
        connect(LegendResizeBox, &QCheckBox::toggled, this, [this, lg](bool on) {
            if (!filling_)
                lg->setResizeChart(on);
        });
        connect(LegendInvertedBox, &QCheckBox::toggled, this, [this, lg](bool on) {
            if (!filling_)
                lg->setInverted(on);
        });
        connect(LegendFontButton, &QPushButton::clicked, this, [this] {
            TFont f = Trend->FLegendFont;
            if (pickFont(f))
                Trend->SetLegendFont(f);
        });
        connect(LegendTransparentBox, &QCheckBox::clicked, this, [lg](bool on) { lg->setTransparent(on); });
        connect(LegendFrameBox, &QCheckBox::toggled, this, [this, lg](bool on) {
            if (!filling_)
                lg->setFrameVisible(on);
        });
        // Gives a colour button its behaviour from a getter and a setter. The getter runs at each
        // click, so the dialog opens with the legend's present colour and not with the one from
        // when the page was built.
        auto colorButton = [this](QPushButton *b, QLabel *sw, auto get, auto set) {
            connect(b, &QPushButton::clicked, this, [sw, get, set] {
                TColor c = tcolor(get());
                if (pickColor(c)) {
                    set(qcolor(c));
                    paintSwatch(sw, qcolor(c));
                }
            });
        };
        colorButton(LegendColorButton, LegendColorSwatch, [lg] { return lg->color(); },
                    [lg](const QColor &c) { lg->setColor(c); });
        colorButton(LegendFrameColorButton, LegendFrameColorSwatch, [lg] { return lg->frameColor(); },
                    [lg](const QColor &c) { lg->setFrameColor(c); });
        colorButton(LegendShadowColorButton, LegendShadowColorSwatch, [lg] { return lg->shadowColor(); },
                    [lg](const QColor &c) { lg->setShadowColor(c); });
        connect(LegendShadowSizeSpin, &QSpinBox::valueChanged, this, [this, lg](int v) {
            if (!filling_)
                lg->setShadowSize(v);
        });
        connect(LegendTopSpin, &QSpinBox::valueChanged, this, [this, lg](int v) {
            if (!filling_)
                lg->setTopPos(v);
        });
        connect(LegendColorWidthSpin, &QSpinBox::valueChanged, this, [this, lg](int v) {
            if (!filling_)
                lg->setColorWidth(v);
        });
        // The index of the button is the stored mode: 0 shows cipher and value, 1 the cipher only,
        // 2 the value only.
        for (int i = 0; i < 3; ++i)
            connect(LegendShow[i], &QRadioButton::toggled, this, [this, i](bool on) {
                if (filling_ || !on)
                    return;
                Trend->FWhatShowInLegend = static_cast<uint8_t>(i);
                Trend->UpdateLegend();
            });
    }

    // Makes each swatch a second way to press its button. The table can be built only here, after
    // all pages have filled in these pointers.
    const std::pair<QLabel *, QPushButton *> swatches[] = {{DiscretColorSwatch, DiscretColorButton},
                                                           {BackColorSwatch, BackColorButton},
                                                           {LegendColorSwatch, LegendColorButton},
                                                           {LegendFrameColorSwatch, LegendFrameColorButton},
                                                           {LegendShadowColorSwatch, LegendShadowColorButton}};
    for (const auto &[sw, button] : swatches)
        clickTargets_[sw] = button;
    for (const auto &[target, button] : clickTargets_)
        target->installEventFilter(this);

    THistoryHost &h = HistoryHost();
    // The host's blend value is scaled from 0..255 to the 0..1 that Qt expects; 204, for instance,
    // gives an opacity of 0.8. Without transparency support, or with it off, the window stays
    // opaque.
    if (h.JVTransparency && h.JVTransparency->GetCurrentAlphaBlend())
        setWindowOpacity(h.JVTransparency->GetCurrentAlphaBlendValue() / 255.0);
    resize(560, 400);
    fill();
}

// Serves two kinds of watched widgets: captions and swatches that stand in for a button, and the
// viewport of the graph list.
bool TOptionsForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto it = clickTargets_.find(watched); it != clickTargets_.end()) {
            // The click goes through the button itself, so the button's own handler runs and a
            // disabled button ignores it.
            it->second->click();
            return true;
        }
    }
    if (watched == SeriesList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QTreeWidgetItem *item = SeriesList->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // A double click on a selected row edits it; on empty space, or on a row that is not
        // selected, it opens the multiple add instead.
        if (item && item->isSelected())
            ChangeSelected();
        else
            MultiAdd();
        // The event is consumed, so the tree does not add its own reaction to the double click.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Loads every page from the trend and its chart. filling_ stays raised to the end, because nearly
// every setter below emits a signal whose handler would otherwise write to the trend.
void TOptionsForm::fill() {
    filling_ = true;
    Pages->setCurrentIndex(0);
    SeriesList->clear();
    // One row per record, in order, so that row i stands for record i.
    for (int i = 0; i < static_cast<int>(Trend->FSeries.size()); ++i)
        addRow(i);
    chart::Chart *c = Trend->Chart();
    AxisVisibleBox->setChecked(Trend->FAxisVisible);
    LabelsSizeSpin->setValue(c->bottomAxis()->labelsSize());
    LabelsAngleSpin->setValue(c->bottomAxis()->labelsAngle());
    BottomVisibleBox->setChecked(Trend->FBottomAxisVisible);
    refreshAxisValues();
    const double w = Trend->IntervalWidth();
    // Only the part of the width below one day fits the time field: 0.0625 shows 01:30:00, and
    // 1.25 shows 06:00:00. The remainder is needed because a fraction just under 1 can round up to
    // 86400000 ms, which is not a valid time of day; it becomes 0 instead.
    DepthEdit->setTime(QTime::fromMSecsSinceStartOfDay(
        static_cast<int>(std::llround((w - std::floor(w)) * 86400000.0) % 86400000)));
    chart::ChartAxis *l = c->leftAxis();
    AutoAllBox->setChecked(l->automatic());
    AutoMaxBox->setChecked(l->automaticMaximum());
    AutoMinBox->setChecked(l->automaticMinimum());
    AutoMaxBox->setEnabled(!l->automatic());
    AutoMinBox->setEnabled(!l->automatic());
    LogarithmicBox->setChecked(l->logarithmic());
    InvertedBox->setChecked(l->inverted());
    chart::ChartLegend *lg = c->legend();
    LegendVisibleBox->setChecked(lg->visible());
    // The stored mode is limited to 2, so a larger number selects the last button and does not
    // index past the array.
    LegendShow[std::min<int>(Trend->FWhatShowInLegend, 2)]->setChecked(true);
    LegendPosition[static_cast<int>(lg->alignment())]->setChecked(true);
    setLegendMarginFromPosition();
    LegendResizeBox->setChecked(lg->resizeChart());
    LegendInvertedBox->setChecked(lg->inverted());
    LegendTransparentBox->setChecked(lg->transparent());
    paintSwatch(LegendColorSwatch, lg->color());
    LegendFrameBox->setChecked(lg->frameVisible());
    paintSwatch(LegendFrameColorSwatch, lg->frameColor());
    // The link between spin box and slider does not look at filling_, so the slider moves along
    // during loading as well.
    LegendTopSpin->setValue(lg->topPos());
    paintSwatch(LegendShadowColorSwatch, lg->shadowColor());
    LegendShadowSizeSpin->setValue(lg->shadowSize());
    LegendColorWidthSpin->setValue(lg->colorWidth());
    paintSwatch(BackColorSwatch, c->color());
    PrecisionSpin->setValue(Trend->FValuePrecision);
    DiscretBackgroundBox->setChecked(Trend->FPaintDiscretBackground);
    paintSwatch(DiscretColorSwatch, qcolor(Trend->FDiscretBackgroundColor));
    ShowPointsBox->setChecked(Trend->FShowPoints);
    // The chart keeps margins as doubles and the field shows whole numbers: 2.6 appears as 3, but
    // the chart keeps 2.6 until the field is edited.
    MarginLeftSpin->setValue(static_cast<int>(std::lround(c->marginLeft())));
    MarginTopSpin->setValue(static_cast<int>(std::lround(c->marginTop())));
    MarginRightSpin->setValue(static_cast<int>(std::lround(c->marginRight())));
    MarginBottomSpin->setValue(static_cast<int>(std::lround(c->marginBottom())));
    ShowBorderBox->setChecked(c->bevelInner() != chart::BevelStyle::None);
    UpdateActions();
    filling_ = false;
}

// Shows the margin that belongs to the current alignment. It is called both inside fill and from a
// radio button handler, so it restores the previous filling_ value; simply clearing it would let
// handlers write during the rest of fill.
void TOptionsForm::setLegendMarginFromPosition() {
    chart::ChartLegend *lg = Trend->Chart()->legend();
    const bool horiz = lg->alignment() == chart::LegendAlignment::Left || lg->alignment() == chart::LegendAlignment::Right;
    const bool was = filling_;
    filling_ = true;
    LegendMarginSpin->setValue(horiz ? lg->horizMargin() : lg->vertMargin());
    filling_ = was;
}

// Rereads the limits and the step from the axis, so the labels show what the axis holds and not
// what was typed.
void TOptionsForm::refreshAxisValues() {
    chart::ChartAxis *l = Trend->Chart()->leftAxis();
    MaxLabel->setText(numberText(l->maximum()));
    MinLabel->setText(numberText(l->minimum()));
    StepLabel->setText(numberText(l->increment()));
}

// The new item always lands at the end of the list, so index must be the number of the last row
// once it is added. Callers therefore add rows in ascending order.
void TOptionsForm::addRow(int index) {
    const bool was = filling_;
    filling_ = true;
    auto *item = new QTreeWidgetItem(SeriesList);
    // Changing the flags emits itemChanged, which is why filling_ is raised around it.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    filling_ = was;
    refreshRow(index);
}

// Rewrites one row from its record and its chart series. It does nothing if the row or the record
// does not exist, and restores filling_ afterwards because it may run inside fill.
void TOptionsForm::refreshRow(int index) {
    QTreeWidgetItem *item = SeriesList->topLevelItem(index);
    if (!item || index >= static_cast<int>(Trend->FSeries.size()))
        return;
    const bool was = filling_;
    filling_ = true;
    const SeriesPoints &s = Trend->FSeries[static_cast<size_t>(index)];
    // A record may not have a chart series yet. Such a row is shown unticked and takes its colour
    // from the record instead of the series.
    const bool shown = index < Trend->Chart()->seriesCount() && Trend->Chart()->series(index)->active();
    item->setCheckState(0, shown ? Qt::Checked : Qt::Unchecked);
    item->setText(0, s.Name);
    QString type;
    TPasspInfo info;
    // The type comes from the host's parameter picker by the head of the passport; with no picker
    // or no answer the column stays empty.
    if (IJVParamPicker *p = HistoryHost().JVParamPicker; p && p->GetPasspInfo(&s.Passport.Head, &info))
        type = info.PasspTypeName;
    item->setText(1, type);
    const QColor c = index < Trend->Chart()->seriesCount() ? Trend->Chart()->series(index)->color() : qcolor(s.SeriesColor);
    item->setIcon(2, colorMark(c, shown));
    filling_ = was;
}

// Returns the rows in ascending order, which DeleteSelected relies on when it walks them
// backwards.
QList<int> TOptionsForm::selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < SeriesList->topLevelItemCount(); ++i)
        if (SeriesList->topLevelItem(i)->isSelected())
            rows << i;
    return rows;
}

// Runs after each change of selection: deletion needs at least one row, properties and copy
// exactly one, and adding is possible at all times.
void TOptionsForm::UpdateActions() {
    const int n = static_cast<int>(selectedRows().size());
    AddButton->setEnabled(true);
    MenuAdd->setEnabled(true);
    DeleteButton->setEnabled(n >= 1);
    MenuDelete->setEnabled(n >= 1);
    for (QPushButton *b : {PropertiesButton, CopyButton})
        b->setEnabled(n == 1);
    MenuProperties->setEnabled(n == 1);
    MenuCopy->setEnabled(n == 1);
}

// Chart series for the records from `from` on that have none yet.
void TOptionsForm::giveChartSeries(int from) {
    // Starts from the number of chart series, not from `from`, and goes on until each record has
    // one.
    for (int i = Trend->Chart()->seriesCount(); i < static_cast<int>(Trend->FSeries.size()); ++i) {
        if (!Trend->CreateNewSerie(true)) {
            // If a series cannot be created, the records left without one are dropped, so both
            // lists end with the same length. With 3 graphs and 2 new records, a failure at the
            // second leaves 4 records when the chart holds 4 series.
            Trend->FSeries.resize(static_cast<size_t>(Trend->Chart()->seriesCount()));
            break;
        }
        Trend->AssignSerie(i);
        // The discrete series before a new discrete one move up one band.
        if (Trend->FSeries[static_cast<size_t>(i)].ValueKind() == 2)
            Trend->DisplaceDiscretSeries(i);
        Trend->SetDiscretAxis();
    }
    // Rows come only after the series exist, because refreshRow takes the tick and the colour from
    // the series. Records dropped above get no row.
    for (int i = from; i < static_cast<int>(Trend->FSeries.size()); ++i) {
        addRow(i);
        Trend->FillSampleValues(i, 20);
    }
    Trend->SetDiscretAxis();
    UpdateActions();
    Trend->UpdateLegend();
}

void TOptionsForm::MultiAdd() {
    // The old size is noted before the call, as the dialog receives the list itself and may extend
    // it. Everything from this index on is new.
    const int before = static_cast<int>(Trend->FSeries.size());
    const int n = MultiAddSerie(&Trend->FSeries, false, true);
    if (n >= 1)
        giveChartSeries(before);
}

void TOptionsForm::AddOne(bool copy) {
    // -1 means that there is no graph to start from; for a copy it is replaced by the selected
    // row.
    int index = -1;
    if (copy) {
        const QList<int> rows = selectedRows();
        if (rows.size() != 1)
            return;
        index = rows.front();
    }
    const int before = static_cast<int>(Trend->FSeries.size());
    if (ChangeProperties(&Trend->FSeries, index, true, false))
        giveChartSeries(before);
}

void TOptionsForm::ChangeSelected() {
    const QList<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    const int i = rows.front();
    // The kind is read beforehand, because ChangeProperties edits the record in place and the old
    // kind would be lost.
    const uint8_t kindBefore = Trend->FSeries[static_cast<size_t>(i)].ValueKind();
    if (!ChangeProperties(&Trend->FSeries, i, false, false))
        return;
    refreshRow(i);
    Trend->AssignSerie(i);
    const uint8_t kindNow = Trend->FSeries[static_cast<size_t>(i)].ValueKind();
    // Kind 2 is the discrete one, and discrete series share bands that must be rearranged when one
    // leaves or joins. A change from 2 to another kind only squeezes, a change to 2 only
    // displaces, and a change between two other kinds does neither.
    if (kindNow != kindBefore) {
        if (kindBefore == 2)
            Trend->SqueezeDiscretSeries(i);
        if (kindNow == 2)
            Trend->DisplaceDiscretSeries(i);
    }
    Trend->FillSampleValues(i, 20);
    Trend->SetDiscretAxis();
    Trend->UpdateLegend();
}

void TOptionsForm::DeleteSelected() {
    // The rows are copied before anything is removed, since the loop below changes the selection.
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const QString text = rows.size() == 1
                             ? QStringLiteral("Удалить график \"") + Trend->FSeries[static_cast<size_t>(rows.front())].Name +
                                   QStringLiteral("\"?")
                             : QStringLiteral("Удалить графики (") + QString::number(rows.size()) + QStringLiteral(")?");
    // Yes is the preselected answer; any other answer leaves the graphs alone.
    if (platform::askMessageBox(QStringLiteral("Удаление"), text, platform::MessageIcon::Question,
                                platform::MessageButtons::YesNoCancel, this,
                                platform::MessageAnswer::Yes) != platform::MessageAnswer::Yes)
        return;
    // Goes from the highest row down, so a removal does not shift the rows still waiting. With
    // rows 1 and 3 selected, 3 goes first and 1 still means the same graph.
    for (int k = static_cast<int>(rows.size()) - 1; k >= 0; --k) {
        const int i = rows[k];
        Trend->DeleteSerie(i);
        // Taking an item out of the tree hands its ownership to the caller, so it is deleted here.
        // The row must go together with the series to keep the numbering equal.
        delete SeriesList->takeTopLevelItem(i);
        const int count = SeriesList->topLevelItemCount();
        if (count > 0) {
            SeriesList->clearSelection();
            // Selects the graph that moved into the gap, or the last one if the end was removed.
            // Of 4 rows, deleting row 1 selects row 1 again, and deleting row 3 selects row 2.
            QTreeWidgetItem *next = SeriesList->topLevelItem(std::min(i, count - 1));
            next->setSelected(true);
            SeriesList->setCurrentItem(next);
        }
    }
    UpdateActions();
    Trend->UpdateLegend();
}

void TOptionsForm::ShowAll(bool on) {
    // Only the ticks are set here; the itemChanged handler then shows or hides each series. Rows
    // already in the wanted state emit nothing.
    for (int i = 0; i < SeriesList->topLevelItemCount(); ++i)
        SeriesList->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// which must be 0, 1 or 2, since it indexes the captions directly.
void TOptionsForm::AskAxisValue(int which) {
    static const char *captions[] = {"Изменение минимума", "Изменение максимума", "Изменение шага"};
    chart::ChartAxis *l = Trend->Chart()->leftAxis();
    const double current = which == 0 ? l->minimum() : which == 1 ? l->maximum() : l->increment();
    bool ok = false;
    const QString answer = QInputDialog::getText(this, QString::fromUtf8(captions[which]),
                                                 QStringLiteral("Введите новое значение"), QLineEdit::Normal,
                                                 numberText(current), &ok);
    // Cancel and an empty answer both end quietly, without an error message.
    if (!ok || answer.isEmpty())
        return;
    double v = 0;
    if (!parseNumber(answer, v)) {
        platform::showMessageBox(QStringLiteral("Ошибка"), QStringLiteral("Выражение ") + answer +
                                                               QStringLiteral(" не является\n\rчислом с плавающей точкой!"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    // A new minimum is checked against the present maximum, and a new maximum against the present
    // minimum. An equal value passes both tests.
    if (which == 0 && v > l->maximum()) {
        platform::showMessageBox(QStringLiteral("Ошибка"),
                                 QStringLiteral("Значение минимума на должно превышать значения максимума!"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    if (which == 1 && v < l->minimum()) {
        platform::showMessageBox(QStringLiteral("Ошибка"),
                                 QStringLiteral("Значение максимума не должно быть меньше минимума!"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    // The automatic flags stay as the "Авто" boxes set them.
    const bool autoMin = l->automaticMinimum(), autoMax = l->automaticMaximum();
    if (which == 0)
        l->setMinimum(v);
    else if (which == 1)
        l->setMaximum(v);
    l->setAutomaticMinimum(autoMin);
    l->setAutomaticMaximum(autoMax);
    if (which == 2)
        l->setIncrement(v);
    refreshAxisValues();
}

// Opens the dialog for a trend and returns once it is closed, so the trend must outlive that whole
// time. A dialog left from before is removed first; with a null trend that is all that happens.
void LaunchOptions(TTovTrend *trend, int pageIndex) {
    delete OptionsForm;
    OptionsForm = nullptr;
    if (!trend)
        return;
    // Changes go straight into the trend, so the settings text is taken before the dialog is
    // built, to have something to compare with at the end.
    const std::string before = trend->SettingsText();
    OptionsForm = new TOptionsForm(trend);
    // The page is chosen after construction, because fill goes to the first tab. The index is
    // limited to the four tabs: -1 opens the first and 9 the last.
    OptionsForm->Pages->setCurrentIndex(std::clamp(pageIndex, 0, OptionsForm->Pages->count() - 1));
    OptionsForm->exec();
    delete OptionsForm;
    OptionsForm = nullptr;
    // Equal texts mean that nothing was changed, or that it was changed back, and SettingsChanged
    // is then not called.
    if (trend->SettingsText() != before)
        trend->SettingsChanged();
}

} // namespace trendoptions
