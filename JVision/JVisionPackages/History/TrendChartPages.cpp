/*
 * Builds four option tabs (time axis, value axes, titles, legend) and ties their controls to the
 * active panel of the options form. User edits go straight into that panel through signal
 * handlers, while Fill runs the other way and loads the panel into the controls. The form's Ready
 * flag separates the two directions: filling clears it, so the signals raised by setting a control
 * do not write back. Handlers look the panel up at the moment of the event, so after the active
 * panel changes Fill has to run, or the controls show one panel and edit another.
 */
#include "TrendChartPages.h"

#include "History_Main.h"
#include "HistoryTrendOptions.h"
#include "Historytrend.h"
#include "Platform/Format/Format.h"
#include "TovHistoryTrend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace fmt = platform::format;

namespace {
// The range also clips what a fill puts in: a stored label angle of 400 is shown as 360, while the
// panel keeps 400 because its handler is off during the fill.
QSpinBox *spin(QWidget *parent, int lo, int hi, int step = 1) {
    auto *s = new QSpinBox(parent);
    s->setRange(lo, hi);
    s->setSingleStep(step);
    return s;
}
// A fresh QDoubleSpinBox accepts 0 to 99.99, so the range must be widened before axis bounds are
// loaded. The three decimals are a starting value; fillAxisFields replaces them for the axis
// shown.
QDoubleSpinBox *number(QWidget *parent) {
    auto *s = new QDoubleSpinBox(parent);
    s->setRange(-10000000, 10000000);
    s->setDecimals(3);
    return s;
}
// A number typed into an edit; fallback for a text that is no number.
int editNumber(const QString &t, int fallback) {
    // Spaces around the number are accepted, so " 12 " gives 12. An empty text or "12a" fails the
    // conversion and gives the fallback.
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? v : fallback;
}
} // namespace

// The form is the QObject parent, so it deletes this object. Pages and controls belong to the tab
// widget through their Qt parents, and the pointers kept here do not own them. The order of the
// build calls is the order of the tabs.
TrendChartPages::TrendChartPages(TOptionsHistoryForm *form, QTabWidget *tabs)
    : QObject(form), form_(form), dialog_(form) {
    buildTimeAxis(tabs);
    buildValueAxes(tabs);
    buildTitles(tabs);
    buildLegend(tabs);
}

TSeriesPanel *TrendChartPages::panel() const { return form_->ActivePanel(); }
// Guard for handlers that fire both on user input and on a fill. After it returns true the
// handlers may dereference panel(), the title group or the legend without another test, since
// those are null only when there is no panel.
bool TrendChartPages::ready() const { return form_->Ready && panel() != nullptr; }

// ---------------------------------------------------------------------------------------------
// Time axis.

void TrendChartPages::buildTimeAxis(QTabWidget *tabs) {
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("TimeAxisTab"));
    auto *g = new QGridLayout(page);
    cbBottomAxisVisible = new QCheckBox(QStringLiteral("Показывать ось времени"), page);
    g->addWidget(cbBottomAxisVisible, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Угол наклона надписи"), page), 1, 0);
    // The arrows move in quarter turns, but any whole angle from 0 to 360 can still be typed.
    seLabelsAngle = spin(page, 0, 360, 90);
    g->addWidget(seLabelsAngle, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Ширина отступа"), page), 2, 0);
    seLabelsSize = spin(page, 0, 100);
    g->addWidget(seLabelsSize, 2, 1);
    btnBottomFont = new QPushButton(QStringLiteral("Выбрать шрифт"), page);
    g->addWidget(btnBottomFont, 3, 0);
    g->setRowStretch(4, 1);
    g->setColumnStretch(2, 1);
    tabs->addTab(page, QStringLiteral("Ось времени"));
    connect(cbBottomAxisVisible, &QCheckBox::toggled, this, [this](bool on) {
        if (ready())
            panel()->BottomAxis.AxisVisible = on;
    });
    connect(seLabelsAngle, &QSpinBox::valueChanged, this, [this](int v) {
        if (ready())
            panel()->BottomAxis.LabelsAngle = v;
    });
    connect(seLabelsSize, &QSpinBox::valueChanged, this, [this](int v) {
        if (ready())
            panel()->BottomAxis.LabelsSize = v;
    });
    // A click is not raised by filling the controls, so the font buttons test for a panel and not
    // for Ready.
    connect(btnBottomFont, &QPushButton::clicked, this, [this] {
        if (TSeriesPanel *p = panel())
            PickFont(p->BottomAxis.Font);
    });
}

// ---------------------------------------------------------------------------------------------
// Value axes.

void TrendChartPages::buildValueAxes(QTabWidget *tabs) {
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("ValueAxisTab"));
    auto *lay = new QVBoxLayout(page);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Разделять оси"), page), 0, 0);
    cbAxisStyle = new QComboBox(page);
    // The position in this list is stored directly as LeftAxisesStyle, so the order of the entries
    // must stay in step with the style numbers.
    cbAxisStyle->addItems({QStringLiteral("Разделять горизонтально"), QStringLiteral("Разделять вертикально"),
                           QStringLiteral("Плавающее масштабирование"), QStringLiteral("Не разделять оси")});
    top->addWidget(cbAxisStyle, 0, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Изменять масштаб не более, чем в "), page), 1, 0);
    seMaxVertScale = spin(page, 1, 1000);
    top->addWidget(seMaxVertScale, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("раз"), page), 1, 2);
    lay->addLayout(top);
    tcAxis = new QTabBar(page);
    tcAxis->setObjectName(QStringLiteral("tcAxis"));
    tcAxis->setExpanding(false);
    lay->addWidget(tcAxis);
    auto *g = new QGridLayout;
    lay->addLayout(g);
    g->addWidget(new QLabel(QStringLiteral("Максимум:"), page), 0, 0);
    edMaximum = number(page);
    g->addWidget(edMaximum, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Минимум:"), page), 1, 0);
    edMinimum = number(page);
    g->addWidget(edMinimum, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Шаг:"), page), 2, 0);
    edIncrement = number(page);
    g->addWidget(edIncrement, 2, 1);
    cbAutomatic = new QCheckBox(QStringLiteral("Автоматический выбор"), page);
    g->addWidget(cbAutomatic, 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Знаков после запятой:"), page), 4, 0);
    seDigits = spin(page, 0, 10);
    g->addWidget(seDigits, 4, 1);
    btnAxisFont = new QPushButton(QStringLiteral("Шрифт"), page);
    g->addWidget(btnAxisFont, 5, 0);
    boxAxisColor = MakeColorBox(page, {});
    g->addWidget(boxAxisColor, 5, 1);
    gbParam = new QGroupBox(QStringLiteral("Параметр"), page);
    auto *pl = new QGridLayout(gbParam);
    lbParamId = new QLabel(gbParam);
    lbParamCipher = new QLabel(gbParam);
    lbParamName = new QLabel(gbParam);
    pl->addWidget(new QLabel(QStringLiteral("Идент.:"), gbParam), 0, 0);
    pl->addWidget(lbParamId, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("Шифр:"), gbParam), 1, 0);
    pl->addWidget(lbParamCipher, 1, 1);
    pl->addWidget(new QLabel(QStringLiteral("Наим.:"), gbParam), 2, 0);
    pl->addWidget(lbParamName, 2, 1);
    btnParamInfo = new QPushButton(QStringLiteral("Информация о параметре"), gbParam);
    pl->addWidget(btnParamInfo, 3, 0, 1, 2);
    g->addWidget(gbParam, 0, 2, 6, 1);
    lay->addStretch(1);
    tabs->addTab(page, QStringLiteral("Ось значений"));

    // activated is raised by a user choice and not by setCurrentIndex, so ShowAxisStyle can
    // correct the combo from inside the handler without calling it again.
    connect(cbAxisStyle, &QComboBox::activated, this, &TrendChartPages::AxisStyleClick);
    connect(seMaxVertScale, &QSpinBox::valueChanged, this, [this](int v) {
        if (ready())
            panel()->MaxVertScale = v;
    });
    // This handler does not look at Ready, because changing the tab loads fields and stores
    // nothing. That is why FillAxisTabs has to block the signals of the tab bar while it rebuilds
    // the tabs.
    connect(tcAxis, &QTabBar::currentChanged, this, [this] {
        if (panel())
            tcAxisChange();
    });
    connect(edMaximum, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (ready())
            if (TSerieLeftAxis *a = ShownAxis())
                a->Maximum = v;
    });
    connect(edMinimum, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (ready())
            if (TSerieLeftAxis *a = ShownAxis())
                a->Minimum = v;
    });
    connect(edIncrement, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // The sign is dropped: typing -5 stores a step of 5.
        if (ready())
            if (TSerieLeftAxis *a = ShownAxis())
                a->Increment = std::fabs(v);
    });
    connect(cbAutomatic, &QCheckBox::toggled, this, [this](bool on) {
        if (ready())
            if (TSerieLeftAxis *a = ShownAxis())
                a->Automatic = on;
    });
    connect(seDigits, &QSpinBox::valueChanged, this, [this](int v) {
        // The edits show one decimal more than the axis has digits, so 2 digits give 3 decimals.
        // This runs during a fill as well. Lowering the precision makes Qt round the values in the
        // edits, and while Ready is set the rounded values reach the axis through the edits' own
        // handlers.
        for (QDoubleSpinBox *e : {edMaximum, edMinimum, edIncrement})
            e->setDecimals(v + 1);
        if (ready())
            if (TSerieLeftAxis *a = ShownAxis())
                a->DigitsAfterPoint = v;
    });
    connect(btnAxisFont, &QPushButton::clicked, this, [this] {
        if (TSerieLeftAxis *a = panel() ? ShownAxis() : nullptr)
            PickFont(a->Font);
    });
    connect(btnParamInfo, &QPushButton::clicked, this, [this] {
        TSeriesPanel *p = panel();
        // The index is -1 when the panel uses the common axis, as there is then no single
        // parameter to describe.
        const int i = GetSerieAxisIndex();
        IJVParamPicker *pk = HistoryHost().JVParamPicker;
        if (!p || i < 0 || i >= static_cast<int>(p->Series.size()) || !pk)
            return;
        const QPoint at = dialog_->geometry().topLeft();
        pk->ShowPasspInfo(&p->Series[static_cast<size_t>(i)].Passport.Head, at.x() + 10, at.y() - 10);
    });
}

void TrendChartPages::ShowAxisStyle() {
    if (TSeriesPanel *p = panel()) {
        const bool was = form_->Ready;
        form_->Ready = false;
        // The list has entries 0 to 3, so a larger stored style is shown as the last one.
        cbAxisStyle->setCurrentIndex(std::min<int>(p->LeftAxisesStyle, 3));
        form_->Ready = was;
    }
}

void TrendChartPages::AxisStyleClick(int index) {
    TSeriesPanel *p = panel();
    if (!p || !form_->Ready)
        return;
    const int i = form_->GetActivePanelIndex();
    // Separate axes need at least one analog series. For an empty panel, or one without analog
    // series, the choice is replaced by the common axis.
    if (form_->Copy->SeriesCount(i) > 0 && form_->Copy->AnalogSeriesCount(i) > 0)
        p->LeftAxisesStyle = static_cast<uint8_t>(index);
    else
        p->LeftAxisesStyle = lasCommon;
    // The combo is set again from the stored style, because the check above may have overruled the
    // choice. The tabs come next since their number depends on the style.
    ShowAxisStyle();
    FillAxisTabs();
    form_->UpdateActions();
}

void TrendChartPages::FillAxisTabs() {
    TSeriesPanel *p = panel();
    // The previous value is saved and put back instead of being set to true, because Fill calls
    // this with Ready already cleared. Setting it to true here would let the rest of Fill write
    // half-loaded controls into the panel.
    const bool was = form_->Ready;
    form_->Ready = false;
    // Without the blocker, removing and adding tabs would run tcAxisChange for intermediate
    // states, when the tabs do not yet match the series.
    const QSignalBlocker block(tcAxis);
    while (tcAxis->count() > 0)
        tcAxis->removeTab(0);
    if (p && p->LeftAxisesStyle != lasCommon && !p->CustomAxises.empty()) {
        for (const SeriesPoints &s : p->Series)
            if (s.ValueKind() == 1)
                tcAxis->addTab(s.Name);
    }
    // Reached for the common axis, and also when separate axes are chosen but no series has value
    // kind 1. In the second case the tab has no axis behind it and ShownAxis returns null.
    if (tcAxis->count() == 0)
        tcAxis->addTab(QStringLiteral("Все графики"));
    tcAxis->setCurrentIndex(0);
    form_->Ready = was;
    // Called by hand because the blocker swallowed the change of the current tab.
    if (p)
        tcAxisChange();
}

// Turns the current tab into an index in Series, which is also the index in CustomAxises. The two
// differ because series of other kinds have no tab: with kinds 1, 2, 1 the second tab (t = 1)
// skips series 1 and gives 2. The result is -1 for the common axis, for a tab without a series and
// for a series that has no entry in CustomAxises.
int TrendChartPages::GetSerieAxisIndex() const {
    TSeriesPanel *p = panel();
    if (!p || p->LeftAxisesStyle == lasCommon || p->CustomAxises.empty())
        return -1;
    const int t = tcAxis->currentIndex();
    int k = 0;
    for (size_t i = 0; i < p->Series.size(); ++i) {
        if (p->Series[i].ValueKind() != 1)
            continue;
        if (k == t)
            return static_cast<int>(i) < static_cast<int>(p->CustomAxises.size()) ? static_cast<int>(i) : -1;
        ++k;
    }
    return -1;
}

// The axis that the fields on the page edit. The pointer leads into the panel's own data, so it is
// fetched anew for each event and not kept: a change of the panel or of its axis list could leave
// an old one dangling. Callers must expect null.
TSerieLeftAxis *TrendChartPages::ShownAxis() {
    TSeriesPanel *p = panel();
    if (!p)
        return nullptr;
    if (p->LeftAxisesStyle == lasCommon || p->CustomAxises.empty())
        return &p->LeftAxisCommon;
    const int i = GetSerieAxisIndex();
    return i >= 0 ? &p->CustomAxises[static_cast<size_t>(i)] : nullptr;
}

// Ready must be cleared by the caller. The edits still hold the previous axis when the precision
// changes, and with Ready set their rounded values would be written into the axis now shown.
void TrendChartPages::fillAxisFields() {
    TSerieLeftAxis *a = ShownAxis();
    if (!a)
        return;
    seDigits->setValue(a->DigitsAfterPoint);
    // The handler of seDigits does this too, but only when its value changes. For a first axis
    // with 0 digits the spin box already stands at 0, no signal comes, and the edits would keep 3
    // decimals instead of 1. The precision is set before the values, which would otherwise be
    // rounded to the old one.
    for (QDoubleSpinBox *e : {edMaximum, edMinimum, edIncrement})
        e->setDecimals(a->DigitsAfterPoint + 1);
    edMaximum->setValue(a->Maximum);
    edMinimum->setValue(a->Minimum);
    edIncrement->setValue(a->Increment);
    cbAutomatic->setChecked(a->Automatic);
}

void TrendChartPages::tcAxisChange() {
    TSeriesPanel *p = panel();
    if (!p)
        return;
    // Everything below sets controls from the axis, so writing back is switched off, and the
    // earlier state is restored for nested calls from Fill.
    const bool was = form_->Ready;
    form_->Ready = false;
    const int i = GetSerieAxisIndex();
    if (i >= 0 && i < static_cast<int>(p->Series.size())) {
        const SeriesPoints &s = p->Series[static_cast<size_t>(i)];
        ShowColor(boxAxisColor, s.SeriesColor);
        gbParam->show();
        lbParamId->setText(QString::number(s.Passport.Head.PasspID));
        lbParamCipher->setText(s.Name);
        lbParamName->setText(s.FullName);
    } else {
        // The common axis has no series colour, so the box shows the grid colour and the parameter
        // group is hidden.
        ShowColor(boxAxisColor, form_->Copy->GridColor);
        gbParam->hide();
    }
    fillAxisFields();
    form_->Ready = was;
}

// ---------------------------------------------------------------------------------------------
// Titles.

TrendChartPages::TitleControls TrendChartPages::buildTitleGroup(QWidget *page, const QString &caption, bool top) {
    // Makes one group of title controls; top decides whether its handlers work on the panel's
    // Title or Foot. The page must already have a layout, because the group is added to it here.
    TitleControls c;
    auto *g = new QGroupBox(caption, page);
    auto *l = new QGridLayout(g);
    c.Visible = new QCheckBox(QStringLiteral("Включить"), g);
    l->addWidget(c.Visible, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Показывать в заголовке:"), g), 1, 0);
    c.TextStyle = new QComboBox(g);
    c.TextStyle->addItems({QStringLiteral("Заданный текст"), QStringLiteral("Краткое время"), QStringLiteral("Полное время")});
    l->addWidget(c.TextStyle, 1, 1, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Выравнивание"), g), 2, 0);
    c.Alignment = new QComboBox(g);
    c.Alignment->addItems({QStringLiteral("По левому краю"), QStringLiteral("По правому краю"), QStringLiteral("По центру")});
    l->addWidget(c.Alignment, 2, 1, 1, 2);
    c.Font = new QPushButton(QStringLiteral("Шрифт"), g);
    l->addWidget(c.Font, 0, 2);
    auto *fon = new QGroupBox(QStringLiteral("Фон"), g);
    auto *fl = new QHBoxLayout(fon);
    c.Transparent = new QCheckBox(QStringLiteral("Прозрачный"), fon);
    c.ColorButton = new QPushButton(QStringLiteral("..."), fon);
    // The callback takes a copy of the button pointer, since c is a local variable that is gone
    // once this method returns.
    QPushButton *cb = c.ColorButton;
    c.ColorBox = MakeColorBox(fon, [cb] { cb->click(); });
    fl->addWidget(c.Transparent);
    fl->addWidget(c.ColorBox);
    fl->addWidget(c.ColorButton);
    l->addWidget(fon, 3, 0, 1, 2);
    auto *frame = new QGroupBox(QStringLiteral("Рамка"), g);
    auto *rl = new QHBoxLayout(frame);
    c.FrameVisible = new QCheckBox(QStringLiteral("Включить"), frame);
    c.FrameColorButton = new QPushButton(QStringLiteral("..."), frame);
    QPushButton *fb = c.FrameColorButton;
    c.FrameColorBox = MakeColorBox(frame, [fb] { fb->click(); });
    rl->addWidget(c.FrameVisible);
    rl->addWidget(c.FrameColorBox);
    rl->addWidget(c.FrameColorButton);
    l->addWidget(frame, 3, 2);
    c.Text = new QPlainTextEdit(g);
    c.Text->setMaximumHeight(48);
    l->addWidget(c.Text, 4, 0, 1, 3);
    page->layout()->addWidget(g);

    // Looked up on each call and not stored, so the same controls follow whichever panel is
    // active.
    auto group = [this, top]() -> TTitleGroup * {
        TSeriesPanel *p = panel();
        return p ? (top ? &p->Title : &p->Foot) : nullptr;
    };
    // A copy of the widget pointers for the handlers, which outlive c.
    const TitleControls cc = c;
    connect(c.Visible, &QCheckBox::toggled, this, [this, group](bool on) {
        if (ready())
            group()->Visible = on;
    });
    connect(c.TextStyle, &QComboBox::activated, this, [this, group, cc](int i) {
        if (!ready() || i < 0)
            return;
        group()->TitleTextStyle = static_cast<uint8_t>(i);
        showTitleText(cc, *group());
    });
    connect(c.Alignment, &QComboBox::activated, this, [this, group](int i) {
        if (ready() && i >= 0)
            group()->Alignment = static_cast<uint8_t>(i);
    });
    connect(c.Font, &QPushButton::clicked, this, [this, group, cc] {
        // The text box doubles as a preview, so a newly picked font is applied to it at once.
        if (TTitleGroup *t = group(); t && PickFont(t->Font))
            cc.Text->setFont(t->Font.toQFont());
    });
    connect(c.Transparent, &QCheckBox::toggled, this, [this, group](bool on) {
        if (ready())
            group()->TransparentBackGround = on;
    });
    connect(c.ColorButton, &QPushButton::clicked, this, [group, cc] {
        if (TTitleGroup *t = group(); t && PickColor(t->Color))
            ShowColor(cc.ColorBox, t->Color);
    });
    connect(c.FrameVisible, &QCheckBox::toggled, this, [this, group](bool on) {
        if (ready())
            group()->FrameVisible = on;
    });
    connect(c.FrameColorButton, &QPushButton::clicked, this, [group, cc] {
        if (TTitleGroup *t = group(); t && PickColor(t->FrameColor))
            ShowColor(cc.FrameColorBox, t->FrameColor);
    });
    // Text typed here is not stored by a signal but by eventFilter, which recognises the two boxes
    // by comparing them with Top.Text and Bottom.Text.
    c.Text->installEventFilter(this);
    c.Text->setProperty("titleTop", top);
    return c;
}

void TrendChartPages::buildTitles(QTabWidget *tabs) {
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("TitlesTab"));
    auto *lay = new QVBoxLayout(page);
    Top = buildTitleGroup(page, QStringLiteral("Верхний"), true);
    Bottom = buildTitleGroup(page, QStringLiteral("Нижний"), false);
    lay->addStretch(1);
    tabs->addTab(page, QStringLiteral("Заголовки"));
}

bool TrendChartPages::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const std::pair<QObject *, QPushButton *> boxes[] = {
            {boxLegendColor, btnLegendColor}, {boxFrameColor, btnFrameColor}, {boxShadowColor, btnShadowColor}};
        // The three legend colour boxes act through their buttons, so box and button share one
        // handler. Returning true ends the event here, and the box does not handle the release
        // itself.
        for (const auto &[box, button] : boxes)
            if (watched == box) {
                button->click();
                return true;
            }
    }
    // Key release stores the text while it is typed; loss of focus catches changes made without a
    // key, such as pasting with the mouse.
    if ((event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut) &&
        (watched == Top.Text || watched == Bottom.Text)) {
        TSeriesPanel *p = panel();
        if (p && form_->Ready) {
            TTitleGroup &g = watched == Top.Text ? p->Title : p->Foot;
            // The reverse of the join in showTitleText. An emptied box gives a list with one empty
            // line, not an empty list.
            g.Lines = static_cast<QPlainTextEdit *>(watched)->toPlainText().split(QLatin1Char('\n'));
        }
    }
    return QObject::eventFilter(watched, event);
}

void TrendChartPages::showTitleText(const TitleControls &c, const TTitleGroup &g) {
    const TDateTime now = THistoryTrendFrame::ToLocal(THistoryTrendFrame::NowUTC());
    // Styles 1 and 2 fill the box with the current local time as a sample. It is taken once per
    // call and does not run on. Any other style shows the stored lines.
    QString text;
    if (g.TitleTextStyle == 1)
        text = QString::fromStdString(fmt::formatDateTime("dd-mm-yy hh:nn:ss (ddd)", now));
    else if (g.TitleTextStyle == 2)
        text = QString::fromStdString(fmt::formatDateTime("dd mmmm yyyy г. hh час nn мин ss сек (dddd)", now));
    else
        text = g.Lines.join(QLatin1Char('\n'));
    c.Text->setPlainText(text);
    c.Text->setFont(g.Font.toQFont());
}

void TrendChartPages::fillTitle(const TitleControls &c, const TTitleGroup &g) {
    c.Visible->setChecked(g.Visible);
    // Stored values beyond the last entry are shown as the last one, here and for the alignment;
    // the panel itself is not changed.
    c.TextStyle->setCurrentIndex(std::min<int>(g.TitleTextStyle, 2));
    c.Alignment->setCurrentIndex(std::min<int>(g.Alignment, 2));
    c.Transparent->setChecked(g.TransparentBackGround);
    ShowColor(c.ColorBox, g.Color);
    c.FrameVisible->setChecked(g.FrameVisible);
    ShowColor(c.FrameColorBox, g.FrameColor);
    showTitleText(c, g);
}

// ---------------------------------------------------------------------------------------------
// Legend.

void TrendChartPages::buildLegend(QTabWidget *tabs) {
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("LegendTab"));
    auto *g = new QGridLayout(page);
    cbLegendVisible = new QCheckBox(QStringLiteral("Включить"), page);
    g->addWidget(cbLegendVisible, 0, 0);
    btnLegendFont = new QPushButton(QStringLiteral("Шрифт"), page);
    g->addWidget(btnLegendFont, 0, 1);
    // The controls are passed as references to pointers, so this fills the members named in the
    // call. Spin box and slider get the same range of 0 to 100, which lets them copy each other's
    // value without one clipping the other.
    auto slider = [&](const QString &caption, int row, QLineEdit *&edit, QSpinBox *&ud, QSlider *&bar) {
        g->addWidget(new QLabel(caption, page), row, 0);
        edit = new QLineEdit(page);
        ud = spin(page, 0, 100);
        bar = new QSlider(Qt::Horizontal, page);
        bar->setRange(0, 100);
        g->addWidget(edit, row, 1);
        g->addWidget(ud, row, 2);
        g->addWidget(bar, row, 3);
    };
    slider(QStringLiteral("Положение (%)"), 1, edTopPos, udTopPos, tbTopPos);
    slider(QStringLiteral("Цвет (%)"), 2, edColorWidth, udColorWidth, tbColorWidth);
    g->addWidget(new QLabel(QStringLiteral("Положение"), page), 3, 0);
    cbLegendAlignment = new QComboBox(page);
    cbLegendAlignment->addItems({QStringLiteral("Слева"), QStringLiteral("Справа"), QStringLiteral("Сверху"),
                                 QStringLiteral("Снизу")});
    g->addWidget(cbLegendAlignment, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Отступ"), page), 4, 0);
    edMargin = new QLineEdit(page);
    udMargin = spin(page, 0, 1000);
    g->addWidget(edMargin, 4, 1);
    g->addWidget(udMargin, 4, 2);
    cbResizeChart = new QCheckBox(QStringLiteral("Изменять размер панели"), page);
    cbInverted = new QCheckBox(QStringLiteral("Инвертировать"), page);
    g->addWidget(cbResizeChart, 5, 0, 1, 2);
    g->addWidget(cbInverted, 5, 2, 1, 2);
    // check is null for a row without a check box, as for the shadow. The row layout is returned
    // so that the caller can add more controls to it, which the shadow row does for its size.
    auto colorRow = [&](const QString &caption, int row, QCheckBox **check, const QString &checkText, QFrame *&box,
                        QPushButton *&button) {
        auto *gb = new QGroupBox(caption, page);
        auto *l = new QHBoxLayout(gb);
        if (check) {
            *check = new QCheckBox(checkText, gb);
            l->addWidget(*check);
        }
        button = new QPushButton(QStringLiteral("..."), gb);
        box = MakeColorBox(gb, {}); // a single click acts like the button (eventFilter)
        box->installEventFilter(this);
        l->addWidget(box);
        l->addWidget(button);
        g->addWidget(gb, row, 0, 1, 4);
        return l;
    };
    colorRow(QStringLiteral("Фон"), 6, &cbLegendTransparent, QStringLiteral("Прозрачный"), boxLegendColor, btnLegendColor);
    colorRow(QStringLiteral("Рамка"), 7, &cbLegendFrame, QStringLiteral("Включить"), boxFrameColor, btnFrameColor);
    QHBoxLayout *shadow = colorRow(QStringLiteral("Тень"), 8, nullptr, QString(), boxShadowColor, btnShadowColor);
    shadow->addWidget(new QLabel(QStringLiteral("Размер"), page));
    edShadowSize = new QLineEdit(page);
    udShadowSize = spin(page, 0, 100);
    shadow->addWidget(edShadowSize);
    shadow->addWidget(udShadowSize);
    g->setRowStretch(9, 1);
    tabs->addTab(page, QStringLiteral("Легенда"));

    auto legend = [this]() -> TLegendGroup * {
        TSeriesPanel *p = panel();
        return p ? &p->Legend : nullptr;
    };
    connect(cbLegendVisible, &QCheckBox::toggled, this, [this, legend](bool on) {
        if (ready())
            legend()->Visible = on;
    });
    connect(btnLegendFont, &QPushButton::clicked, this, [legend] {
        if (TLegendGroup *l = legend())
            PickFont(l->Font);
    });
    // The edit writes the field and moves the slider; the slider moves the up-down; the up-down
    // moves the slider.
    auto wire = [this, legend](QLineEdit *edit, QSpinBox *ud, QSlider *bar, int32_t TLegendGroup::*field) {
        // Typing 40 while the slider stands at 20 stores 40 and moves the slider; that sets the
        // spin box, whose handler sets the slider again, rewrites the edit and stores 40 once
        // more. The chain ends there, because Qt sends no valueChanged for an equal value and
        // setText does not raise textEdited.
        connect(edit, &QLineEdit::textEdited, this, [this, legend, bar, field](const QString &t) {
            if (!ready())
                return;
            legend()->*field = editNumber(t, 0);
            bar->setValue(legend()->*field);
        });
        connect(bar, &QSlider::valueChanged, ud, &QSpinBox::setValue);
        // Slider and edit are updated even when Ready is cleared; only the write to the panel is
        // guarded. Fill can therefore set the spin box alone and the other two follow.
        connect(ud, &QSpinBox::valueChanged, this, [this, legend, bar, edit, field](int v) {
            bar->setValue(v);
            edit->setText(QString::number(v));
            if (ready())
                legend()->*field = v;
        });
    };
    wire(edTopPos, udTopPos, tbTopPos, &TLegendGroup::TopPos);
    wire(edColorWidth, udColorWidth, tbColorWidth, &TLegendGroup::ColorWidth);
    connect(cbLegendAlignment, &QComboBox::activated, this, [this, legend](int i) {
        if (!ready() || i < 0)
            return;
        legend()->Alignment = static_cast<uint8_t>(i);
        // The margin controls serve two fields. Going from left to top, for example, switches them
        // from HorizMargin to VertMargin, so the other value has to be loaded.
        showMargin();
    });
    auto marginField = [legend]() -> int32_t * {
        TLegendGroup *l = legend();
        if (!l)
            return nullptr;
        // Alignments 0 and 1 are left and right and use the horizontal margin; 2 and 3 are top and
        // bottom and use the vertical one. showMargin makes the same choice and must be kept in
        // step.
        return l->Alignment <= 1 ? &l->HorizMargin : &l->VertMargin;
    };
    connect(edMargin, &QLineEdit::textEdited, this, [this, marginField](const QString &t) {
        if (!ready())
            return;
        *marginField() = editNumber(t, 0);
        // Without the blocker the spin box handler would rewrite the text during typing: clearing
        // the edit gives 0, and a "0" would at once appear in the emptied field.
        const QSignalBlocker b(udMargin);
        udMargin->setValue(*marginField());
    });
    connect(udMargin, &QSpinBox::valueChanged, this, [this, marginField](int v) {
        if (!ready())
            return;
        *marginField() = v;
        edMargin->setText(QString::number(v));
    });
    connect(cbResizeChart, &QCheckBox::toggled, this, [this, legend](bool on) {
        if (ready())
            legend()->ResizeChart = on;
    });
    connect(cbInverted, &QCheckBox::toggled, this, [this, legend](bool on) {
        if (ready())
            legend()->Inverted = on;
    });
    connect(cbLegendTransparent, &QCheckBox::toggled, this, [this, legend](bool on) {
        if (ready())
            legend()->Transparent = on;
    });
    connect(cbLegendFrame, &QCheckBox::toggled, this, [this, legend](bool on) {
        if (ready())
            legend()->FrameVisible = on;
    });
    // The member pointer names the colour field, so one handler body serves background, frame and
    // shadow. The box is repainted only when PickColor returns true.
    auto colour = [this, legend](QPushButton *b, QFrame *box, TColor TLegendGroup::*field) {
        connect(b, &QPushButton::clicked, this, [legend, box, field] {
            if (TLegendGroup *l = legend(); l && PickColor(l->*field))
                ShowColor(box, l->*field);
        });
    };
    colour(btnLegendColor, boxLegendColor, &TLegendGroup::LegendColor);
    colour(btnFrameColor, boxFrameColor, &TLegendGroup::FrameColor);
    colour(btnShadowColor, boxShadowColor, &TLegendGroup::ShadowColor);
    connect(edShadowSize, &QLineEdit::textEdited, this, [this, legend](const QString &t) {
        if (!ready())
            return;
        legend()->ShadowSize = editNumber(t, 0);
        // Blocked for the same reason as the margin: the spin box must not write into the edit the
        // user is typing in.
        const QSignalBlocker b(udShadowSize);
        udShadowSize->setValue(legend()->ShadowSize);
    });
    connect(udShadowSize, &QSpinBox::valueChanged, this, [this, legend](int v) {
        if (!ready())
            return;
        legend()->ShadowSize = v;
        edShadowSize->setText(QString::number(v));
    });
}

void TrendChartPages::showMargin() {
    TSeriesPanel *p = panel();
    if (!p)
        return;
    // With Ready set, a margin above 1000 would be clipped by the spin box and the clipped value
    // stored in the panel.
    const bool was = form_->Ready;
    form_->Ready = false;
    const int v = p->Legend.Alignment <= 1 ? p->Legend.HorizMargin : p->Legend.VertMargin;
    udMargin->setValue(v);
    // Set explicitly, because the spin box handler returns early while Ready is cleared and does
    // not update the edit.
    edMargin->setText(QString::number(v));
    form_->Ready = was;
}

// ---------------------------------------------------------------------------------------------

void TrendChartPages::Fill() {
    TSeriesPanel *p = panel();
    if (!p)
        return;
    // Ready stays cleared across all the controls below, so that setting one does not store a
    // clipped or rounded value in the panel.
    const bool was = form_->Ready;
    form_->Ready = false;
    cbBottomAxisVisible->setChecked(p->BottomAxis.AxisVisible);
    seLabelsAngle->setValue(p->BottomAxis.LabelsAngle);
    seLabelsSize->setValue(p->BottomAxis.LabelsSize);
    cbAxisStyle->setCurrentIndex(std::min<int>(p->LeftAxisesStyle, 3));
    seMaxVertScale->setValue(p->MaxVertScale);
    // Must follow the choice of the panel's axis style; it also loads the fields of the first tab
    // through tcAxisChange.
    FillAxisTabs();
    fillTitle(Top, p->Title);
    fillTitle(Bottom, p->Foot);
    const TLegendGroup &l = p->Legend;
    cbLegendVisible->setChecked(l.Visible);
    udTopPos->setValue(l.TopPos);
    udColorWidth->setValue(l.ColorWidth);
    cbLegendAlignment->setCurrentIndex(std::min<int>(l.Alignment, 3));
    cbResizeChart->setChecked(l.ResizeChart);
    cbInverted->setChecked(l.Inverted);
    cbLegendTransparent->setChecked(l.Transparent);
    ShowColor(boxLegendColor, l.LegendColor);
    cbLegendFrame->setChecked(l.FrameVisible);
    ShowColor(boxFrameColor, l.FrameColor);
    ShowColor(boxShadowColor, l.ShadowColor);
    udShadowSize->setValue(l.ShadowSize);
    // Unlike the position and colour width, the shadow size has a handler that does nothing while
    // Ready is cleared, so the edit is filled here.
    edShadowSize->setText(QString::number(l.ShadowSize));
    form_->Ready = was;
    // Clears and restores Ready by itself, so it can run after the flag is back.
    showMargin();
}
