/*
 * Builds and runs a chart panel for measured electrical quantities: a check list of items, tool
 * buttons, a time navigation strip and the chart. The quantity and phase buttons give parameter
 * codes, which ChangeChart matches with the database parameters of an item's passport group and
 * hands to vsl_ as series definitions. An item's position in Items is at once its list row, its
 * series Key and its palette index, so these must stay in step. Navigation buttons, pickers and
 * live mode set the time window through SetHistoryLimits. A one-second timer resumes vsl_, moves
 * the live window and refreshes the button states.
 */
#include "TlmFrame.h"

#include "Platform/Color.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Workbook.h"
#include "Platform/Report/Writers.h"
#include "TlmMain.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace fmt = platform::format;
using platform::chart::ChartSeries;

namespace {

// Times are doubles counted in days, so a second is 1/86400 and an hour 1/24; adding kHour to
// 10:00 gives 11:00.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kHour = 1.0 / 24.0;

// Colours handed out by row number. TColor holds red in the low byte, so 0x0000FF is red and
// 0xFF0000 is blue. Entries 5 and 14 are both 0xC0C0C0, so those two rows look alike, as do rows 0
// and 20 after the wrap in tlmPaletteColor.
constexpr TColor kPalette[20] = {0x0000FF, 0x008000, 0xFF0000, 0xFF00FF, 0x00FF00, 0xC0C0C0, 0x808000,
                                 0xFFFF00, 0x800080, 0x0088FF, 0x800000, 0x008080, 0x000080, 0x808080,
                                 0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0x00FFFF, 0xA4A0A0, 0x000000};

QColor qc(TColor c) { return platform::color::toQColor(static_cast<int32_t>(c)); }

double nowLocal() { return platform::dateTimeFromQDateTime(QDateTime::currentDateTime()); }

fmt::DateTimeParts parts(double t) {
    fmt::DateTimeParts p;
    fmt::decodeDateTime(t, p);
    return p;
}

// QDate knows the calendar, so February gives 28 or 29 according to the year.
int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

// Gives midnight of the first day of the month that lies delta months away. The year part divides
// downwards, because C++ division cuts towards zero: for January 2024 and delta -1, m is -1, (m -
// 11) / 12 is -1, the year becomes 2023 and m wraps to 11, which is December. With plain m / 12
// the year would stay 2024.
double addMonths(int year, int month, int delta) {
    int m = month - 1 + delta;
    year += m >= 0 ? m / 12 : (m - 11) / 12;
    m = ((m % 12) + 12) % 12;
    return fmt::encodeDateTime(year, m + 1, 1);
}

// Length of one step in days, used for shifts that do not snap. A month is a flat 30 days here;
// the calendar month is handled apart, by addMonths and oneUnitBack.
double stepOf(TTlm_Frame::TTimeShift k) {
    switch (k) {
    case TTlm_Frame::ttsMinute: return kMinute;
    case TTlm_Frame::ttsHour: return kHour;
    case TTlm_Frame::ttsDay: return 1.0;
    case TTlm_Frame::ttsMonth: return 30.0;
    }
    // Reached by a value outside the four kinds, which then steps by one day.
    return 1.0;
}

// A pixmap with a short text: the button pictures of the package.
QIcon textIcon(const QString &text, const QColor &color, int size = 24) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(color.lighter(170));
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 4, 4);
    QFont f = p.font();
    f.setBold(true);
    // Texts of three or more characters, such as "cos", "ABC" and "XLS", need the smaller letters
    // to fit into the square.
    f.setPixelSize(text.size() > 2 ? 8 : 12);
    p.setFont(f);
    p.setPen(color.darker(200));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return QIcon(pm);
}

// The list rows: a colour bar, the name, grey when disabled.
class TlmListDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws a row from left to right: check box, a 6-pixel bar in the colour of the row's curves,
    // then the name. The base class's paint is not called, so background, selection and focus
    // frame have to be drawn here as well.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        try {
            const bool enabled = index.flags() & Qt::ItemIsEnabled;
            const bool selected = option.state & QStyle::State_Selected;
            const QRect r = option.rect;
            const QPalette &pal = option.palette;
            // Check box as the style draws it, then our own background, bar and text.
            QStyleOptionViewItem box = option;
            // Copies the row's check state and features from the model into box. The style needs
            // them to place the check indicator, and the On or Off state below is taken from them.
            initStyleOption(&box, index);
            const QWidget *w = option.widget;
            QStyle *style = w ? w->style() : QApplication::style();
            const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, w);
            // The check box, then the row as the list draws it: colour bar, background, text.
            const int left = check.right() + 2;
            // The fill starts 8 pixels right of the check box and so leaves the bar's strip out of
            // the selection colour. Its width, r.right() - left - 7, ends exactly on the row's
            // last pixel, since QRect::right() is itself part of the rectangle.
            p->fillRect(QRect(left + 8, r.top(), r.right() - left - 7, r.height()),
                        selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
            QStyleOptionViewItem cb = box;
            cb.rect = check;
            cb.state = cb.state & ~QStyle::State_HasFocus;
            cb.state |= box.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &cb, p, w);
            // The row number picks the same palette entry that ChangeChart gives the item's
            // series, so the bar serves as the chart's legend. A disabled row gets the background
            // colour, which makes its bar vanish.
            const QColor bar = enabled ? qc(tlmPaletteColor(index.row())) : pal.color(QPalette::Base);
            p->fillRect(QRect(left, r.top() + 1, 6, r.height() - 2), bar);
            QColor text = selected ? pal.color(QPalette::HighlightedText)
                                   : (enabled ? pal.color(QPalette::WindowText) : pal.color(QPalette::Disabled, QPalette::Text));
            p->setPen(text);
            p->drawText(QRect(left + 10, r.top(), r.right() - left - 10, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                        index.data().toString());
            if (option.state & QStyle::State_HasFocus) {
                QStyleOptionFocusRect fr;
                fr.rect = r;
                fr.palette = pal;
                style->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, p, w);
            }
        } catch (const std::exception &e) {
            throw std::runtime_error(std::string("CLBDrawItem: ") + e.what());
        }
    }
    // The height is fixed at 16 pixels whatever the font; just the width comes from the base
    // class.
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        return QSize(QStyledItemDelegate::sizeHint(o, i).width(), 16);
    }
};

} // namespace

// The double remainder also brings negative numbers into range: -1 gives 19 and 20 gives 0.
TColor tlmPaletteColor(int index) { return kPalette[((index % 20) + 20) % 20]; }

// ---------------------------------------------------------------------------------------------

TTlm_Frame::TTlm_Frame(QWidget *owner) : TControl(owner) {
    // The clock is a replaceable member, and the time logic of this class reads Now() instead of
    // the system time. It has to be set before the first use further down in this constructor.
    Now = nowLocal;
    setObjectName(QStringLiteral("TTlm_Frame"));
    resize(603, 375);
    buildUi();
    // Needs the chart and the two activity buttons that buildUi creates, so it cannot come
    // earlier. It also receives the address of zommedOrPanned_, which must stay valid for as long
    // as vsl_ exists.
    vsl_ = std::make_unique<TVSL>(chart_, JVTPR_access, BtnSQLQuery, BtnChartPaint, &zommedOrPanned_);
    // Set to a kind other than the one wanted, because SetTimeShift returns at once when nothing
    // changes and would leave the button without icon, caption and hint.
    timeShift_ = ttsMinute;
    SetTimeShift(ttsDay);
    const double now = Now();
    chart_->bottomAxis()->setMinMax(now - kMinute, now);
    chart_->bottomAxis()->setIncrement(kMinute);
    chart_->leftAxis()->setIncrement(0.001);
    SetHistoryLimits(now - kMinute, now);
    // Has to follow SetHistoryLimits, which has just stored one minute as the interval. The chart
    // starts with a one-minute window, and the first live move widens it to these five minutes.
    interval_ = 5.0 / 1440.0;
    // Starting points for the two steps below, again to get past the no-change test in the
    // setters. The maximum goes from fixed to automatic. The minimum goes from fixed to zero, or
    // to automatic while the axis's maximum is not above zero.
    axisMin_ = amnFix;
    axisMax_ = amxFix;
    stepAxisMax();
    stepAxisMin();
    zommedOrPanned_ = false;
    ActLiveChart->setChecked(true);
    // Not from the button, so the window and interval set above are kept.
    SetLiveMode(true, false);
    // A day has 8640 slots of ten seconds. Noting the current one puts off the first window move
    // in TimerTimer until the next ten-second mark.
    lastMoveSlot_ = static_cast<long long>(std::floor(now * 8640.0));
    ChangeUserKind(UserKind());
    timer_->start();
    ActionList1Update();
}

TTlm_Frame::~TTlm_Frame() {
    // The tick handler uses vsl_, so the timer has to stop before vsl_ is released. The chart is a
    // child widget and is deleted later, by the QWidget base.
    timer_->stop();
    vsl_.reset(); // ends the loader before the chart goes
    Items.clear();
}

QToolButton *TTlm_Frame::toolButton(QAction *a, QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setDefaultAction(a);
    b->setFixedSize(31, 30);
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    // Turns an action name into a button name by replacing its first three letters: ActShowPoints
    // becomes BtnShowPoints. buildUi looks that button up by this name, so renaming the action
    // breaks the lookup and the button loses its menu.
    b->setObjectName(QStringLiteral("Btn") + a->objectName().mid(3));
    return b;
}

QToolButton *TTlm_Frame::smallButton(const QString &name, const QString &text, const QString &hint, QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedHeight(22);
    return b;
}

void TTlm_Frame::buildUi() {
    // The object name given here is more than a label: toolButton derives the button's name from
    // it.
    auto action = [this](const char *name, const QString &caption, const QString &hint, const QIcon &icon,
                         bool checkable) {
        auto *a = new QAction(icon, caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setCheckable(checkable);
        return a;
    };
    const QColor q(0x20, 0x60, 0xC0), ph(0x20, 0x90, 0x40);
    ActI = action("ActI", QStringLiteral("i"), QStringLiteral("сила тока"), textIcon("I", q), true);
    ActU = action("ActU", QStringLiteral("u"), QStringLiteral("напряжение"), textIcon("U", q), true);
    ActP = action("ActP", QStringLiteral("P"), QStringLiteral("активная мощность"), textIcon("P", q), true);
    ActQ = action("ActQ", QStringLiteral("Q"), QStringLiteral("реактивная мощность"), textIcon("Q", q), true);
    ActS = action("ActS", QStringLiteral("S"), QStringLiteral("полная мощность"), textIcon("S", q), true);
    ActCos = action("ActCos", QStringLiteral("cosФ"), QStringLiteral("коэффициент мощности"), textIcon("cos", q), true);
    ActF = action("ActF", QStringLiteral("f"), QStringLiteral("частота"), textIcon("f", q), true);
    ActPhA = action("ActPhA", QStringLiteral("A"), QStringLiteral("фаза А"), textIcon("A", ph), true);
    ActPhB = action("ActPhB", QStringLiteral("B"), QStringLiteral("фаза B"), textIcon("B", ph), true);
    ActPhC = action("ActPhC", QStringLiteral("C"), QStringLiteral("фаза C"), textIcon("C", ph), true);
    ActPhABC = action("ActPhABC", QStringLiteral("A + B + C"), QStringLiteral("сумма фаз"), textIcon("ABC", ph), true);
    ActNavi = action("ActNavi", QStringLiteral("панель навигации"), QStringLiteral("вкл./выкл. панель навигации и настройки"),
                     textIcon("<>", Qt::darkGray), true);
    ActShowPoints = action("ActShowPoints", QStringLiteral("вкл./выкл. точки на графиках"),
                           QStringLiteral("вкл./выкл. точки на графике"), textIcon("•", Qt::darkGray), true);
    ActExcel = action("ActExcel", QStringLiteral("экспорт данных в Excel"), QStringLiteral("экспорт данных в Excel"),
                      textIcon("XLS", QColor(0x20, 0x80, 0x20)), false);
    ActRefresh = action("ActRefresh", QString(), QStringLiteral("полностью обновить данные на графике"),
                        textIcon("R", Qt::darkGray, 16), false);
    ActLiveChart = action("ActLiveChart", QString(), QStringLiteral("вкл./выкл. следящий режим графика"), QIcon(), true);
    ActCheckAll = action("ActCheckAll", QStringLiteral("Отметить &все"), QString(), QIcon(), false);
    ActUncheckAll = action("ActUncheckAll", QStringLiteral("&Снять все отметки"), QString(), QIcon(), false);
    ActInvert = action("ActInvert", QStringLiteral("&Инвертировать отметки"), QString(), QIcon(), false);

    // Pictures of the live button: the still one and the strip of the stopped state.
    ImgLiveChart = QPixmap(24, 24);
    // The base picture of the live button. AnimateBtnLiveChart draws its moving line on a copy, so
    // this one has to stay without a curve.
    ImgLiveChart.fill(Qt::white);
    {
        QPainter p(&ImgLiveChart);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40)));
        p.drawRect(0, 0, 23, 23);
        p.drawLine(2, 20, 21, 20);
    }
    // Drawn four times as wide as the button; SetLiveMode scales it down to 24 by 24 for the
    // stopped state.
    ImgLiveChartAll = QPixmap(96, 24);
    ImgLiveChartAll.fill(Qt::white);
    {
        QPainter p(&ImgLiveChartAll);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40)));
        p.drawRect(0, 0, 95, 23);
        p.setPen(QPen(Qt::darkGreen, 2));
        p.drawPolyline(QPolygon({QPoint(4, 16), QPoint(20, 8), QPoint(36, 14), QPoint(52, 6), QPoint(70, 12),
                                 QPoint(90, 5)}));
    }

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter);

    clb_ = new QListWidget(splitter);
    clb_->setObjectName(QStringLiteral("CLB"));
    clb_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    clb_->setItemDelegate(new TlmListDelegate(clb_));
    clb_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events reach the viewport and not the list widget, so the filter that notes Ctrl and
    // Alt for CLBClickCheck has to sit there.
    clb_->viewport()->installEventFilter(this);
    splitter->addWidget(clb_);

    PMnCLB = new QMenu(this);
    PMnCLB->setObjectName(QStringLiteral("PMnCLB"));
    PMnCLB->addAction(ActCheckAll);
    PMnCLB->addAction(ActUncheckAll);
    PMnCLB->addAction(ActInvert);
    // Works out the menu's state from the rows at the moment it opens, so code that changes check
    // marks need not care about it. The conditional below picks which of the two flags to set: a
    // list with a checked and an unchecked row sets both and enables both commands.
    connect(PMnCLB, &QMenu::aboutToShow, this, [this] {
        bool someUnchecked = false, someChecked = false;
        for (int i = 0; i < clb_->count(); ++i)
            (clb_->item(i)->checkState() == Qt::Checked ? someChecked : someUnchecked) = true;
        ActCheckAll->setEnabled(someUnchecked);
        ActUncheckAll->setEnabled(someChecked);
        ActInvert->setEnabled(clb_->count() > 0);
    });
    connect(clb_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PMnCLB->popup(clb_->viewport()->mapToGlobal(p)); });
    connect(ActCheckAll, &QAction::triggered, this, [this] { setAllChecks(1); });
    connect(ActUncheckAll, &QAction::triggered, this, [this] { setAllChecks(0); });
    connect(ActInvert, &QAction::triggered, this, [this] { setAllChecks(2); });
    connect(clb_, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { CLBClick(); });
    // itemChanged also fires when code changes a row's flags or check mark. Code that does so
    // without wanting CLBClickCheck to run must block the signals of clb_, as setAllChecks and
    // ChangeChart do.
    connect(clb_, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) { CLBClickCheck(it); });

    auto *panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("Panel1"));
    splitter->addWidget(panel);
    splitter->setSizes({121, 482});
    splitter->setStretchFactor(1, 1);
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);

    auto *tb = new QWidget(panel);
    tb->setObjectName(QStringLiteral("ToolBar1"));
    auto *tbRows = new QVBoxLayout(tb);
    tbRows->setContentsMargins(0, 0, 0, 0);
    tbRows->setSpacing(0);
    auto *row1 = new QHBoxLayout();
    row1->setSpacing(0);
    auto *row2 = new QHBoxLayout();
    row2->setSpacing(0);
    for (QAction *a : {ActI, ActU, ActP, ActQ, ActS, ActCos, ActF})
        row1->addWidget(toolButton(a, tb));
    row1->addStretch();
    for (QAction *a : {ActPhABC, ActPhA, ActPhB, ActPhC, ActNavi, ActShowPoints, ActExcel})
        row2->addWidget(toolButton(a, tb));
    PMnuPoints = new QMenu(this);
    PMnuPoints->setObjectName(QStringLiteral("PMnuPoints"));
    for (int size = 1; size <= 4; ++size) {
        QAction *a = PMnuPoints->addAction(QStringLiteral("Размер &%1").arg(size));
        a->setCheckable(true);
        a->setData(size);
        // Choosing a size also turns the points on. HighlightSeries then passes the new size to
        // the series.
        connect(a, &QAction::triggered, this, [this, size] {
            vsl_->SetPointsVisible(true);
            vsl_->SetPointSize(static_cast<uint8_t>(size));
            HighlightSeries();
            ActionList1Update();
        });
    }
    // Ticks the current size, and none while points are hidden, although PointSize() still keeps
    // the last choice.
    connect(PMnuPoints, &QMenu::aboutToShow, this, [this] {
        for (QAction *a : PMnuPoints->actions())
            a->setChecked(vsl_->PointsVisible() && a->data().toInt() == vsl_->PointSize());
    });
    // Makes a split button: the main part toggles the points, the arrow opens the size menu. The
    // extra width is room for the arrow.
    if (auto *b = tb->findChild<QToolButton *>(QStringLiteral("BtnShowPoints"))) {
        b->setMenu(PMnuPoints);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setFixedWidth(42);
    }
    BtnLiveChart = new QToolButton(tb);
    BtnLiveChart->setObjectName(QStringLiteral("BtnLiveChart"));
    BtnLiveChart->setCheckable(true);
    BtnLiveChart->setFixedSize(31, 30);
    BtnLiveChart->setIconSize(QSize(24, 24));
    row2->addWidget(BtnLiveChart);
    row2->addStretch();
    tbRows->addLayout(row1);
    tbRows->addLayout(row2);
    col->addWidget(tb);

    auto *title = new QWidget(panel);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(2, 0, 2, 0);
    LblChartTitle = new QLabel(QStringLiteral("параметр электроэнергии не задан"), title);
    LblChartTitle->setObjectName(QStringLiteral("LblChartTitle"));
    QFont bold = LblChartTitle->font();
    bold.setBold(true);
    LblChartTitle->setFont(bold);
    LblTimer = new QLabel(title);
    LblTimer->setObjectName(QStringLiteral("LblTimer"));
    LblTimer->hide();
    BtnError = smallButton(QStringLiteral("BtnError"), QStringLiteral("!"),
                           QStringLiteral("ошибка получения данных\nрекомендуется повторить запрос к БД"), title);
    BtnError->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    BtnUnZoom = smallButton(QStringLiteral("BtnUnZoom"), QStringLiteral("1:1"),
                            QStringLiteral("отменить ручной сдвиг/увеличение графика"), title);
    BtnSQLQuery = smallButton(QStringLiteral("BtnSQLQuery"), QStringLiteral("БД"),
                              QStringLiteral("...запрос к базе данных..."), title);
    BtnChartPaint = smallButton(QStringLiteral("BtnChartPaint"), QStringLiteral("~"),
                                QStringLiteral("...прорисовка графика..."), title);
    BtnError->hide();
    BtnSQLQuery->hide();
    BtnChartPaint->hide();
    titleRow->addWidget(LblChartTitle, 1);
    titleRow->addWidget(LblTimer);
    titleRow->addWidget(BtnError);
    titleRow->addWidget(BtnUnZoom);
    titleRow->addWidget(BtnSQLQuery);
    titleRow->addWidget(BtnChartPaint);
    col->addWidget(title);
    // Clears the error state; the update that follows hides the button again because DataOK is
    // true.
    connect(BtnError, &QToolButton::clicked, this, [this] {
        vsl_->DataOK = true;
        ActionList1Update();
    });
    connect(BtnUnZoom, &QToolButton::clicked, this, [this] { chart_->undoZoom(); });

    PnlNaviHorz = new QWidget(panel);
    PnlNaviHorz->setObjectName(QStringLiteral("PnlNaviHorz"));
    auto *nav = new QHBoxLayout(PnlNaviHorz);
    nav->setContentsMargins(2, 1, 2, 1);
    nav->setSpacing(2);
    BtnShiftLN = smallButton(QStringLiteral("BtnShiftLN"), QStringLiteral("< |"), QStringLiteral("сдвинуть левую границу влево"), PnlNaviHorz);
    DatePickLeft = new QDateEdit(PnlNaviHorz);
    DatePickLeft->setObjectName(QStringLiteral("DatePickLeft"));
    TimePickLeft = new QTimeEdit(PnlNaviHorz);
    TimePickLeft->setObjectName(QStringLiteral("TimePickLeft"));
    BtnShiftRN = smallButton(QStringLiteral("BtnShiftRN"), QStringLiteral("> |"), QStringLiteral("сдвинуть левую границу вправо"), PnlNaviHorz);
    BtnShiftLL = smallButton(QStringLiteral("BtnShiftLL"), QStringLiteral("<<"), QStringLiteral("сдвинуть график влево"), PnlNaviHorz);
    BtnTimeShift = smallButton(QStringLiteral("BtnTimeShift"), QString(), QString(), PnlNaviHorz);
    BtnTimeShift->setFixedSize(48, 24);
    BtnTimeShift->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnShiftRR = smallButton(QStringLiteral("BtnShiftRR"), QStringLiteral(">>"), QStringLiteral("сдвинуть график вправо"), PnlNaviHorz);
    BtnShiftNL = smallButton(QStringLiteral("BtnShiftNL"), QStringLiteral("| <"), QStringLiteral("сдвинуть правую границу влево"), PnlNaviHorz);
    DatePickRight = new QDateEdit(PnlNaviHorz);
    DatePickRight->setObjectName(QStringLiteral("DatePickRight"));
    TimePickRight = new QTimeEdit(PnlNaviHorz);
    TimePickRight->setObjectName(QStringLiteral("TimePickRight"));
    BtnShiftNR = smallButton(QStringLiteral("BtnShiftNR"), QStringLiteral("| >"), QStringLiteral("сдвинуть правую границу вправо"), PnlNaviHorz);
    for (QDateEdit *d : {DatePickLeft, DatePickRight}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yy"));
        d->setCalendarPopup(true);
        d->setMaximumDate(QDate::currentDate());
    }
    for (QTimeEdit *t : {TimePickLeft, TimePickRight})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    // No typing into the pickers (arrows and the calendar only); a double click on a time picker
    // switches it between 00:00 and the current time of day.
    for (QDateTimeEdit *e : std::initializer_list<QDateTimeEdit *>{DatePickLeft, TimePickLeft, DatePickRight, TimePickRight}) {
        // A double click can land on the line edit inside the picker, so both widgets get the
        // filter. eventFilter finds the picker again through the line edit's parent.
        e->installEventFilter(this);
        for (QLineEdit *line : e->findChildren<QLineEdit *>())
            line->installEventFilter(this);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{BtnShiftLN, DatePickLeft, TimePickLeft, BtnShiftRN, BtnShiftLL,
                                                        BtnTimeShift, BtnShiftRR, BtnShiftNL, DatePickRight,
                                                        TimePickRight, BtnShiftNR})
        nav->addWidget(w);
    nav->addStretch();
    col->addWidget(PnlNaviHorz);
    // Read at the moment of the click. Ctrl makes a shift snap to whole units instead of moving by
    // a fixed length.
    auto ctrl = [] { return QApplication::keyboardModifiers().testFlag(Qt::ControlModifier); };
    connect(BtnShiftLN, &QToolButton::clicked, this, [this, ctrl] { ShiftLN(ctrl()); });
    connect(BtnShiftRN, &QToolButton::clicked, this, [this, ctrl] { ShiftRN(ctrl()); });
    connect(BtnShiftLL, &QToolButton::clicked, this, [this, ctrl] { ShiftLL(ctrl()); });
    connect(BtnShiftRR, &QToolButton::clicked, this, [this, ctrl] { ShiftRR(ctrl()); });
    connect(BtnShiftNL, &QToolButton::clicked, this, [this, ctrl] { ShiftNL(ctrl()); });
    connect(BtnShiftNR, &QToolButton::clicked, this, [this, ctrl] { ShiftNR(ctrl()); });
    PMnuTimeShift = new QMenu(this);
    PMnuTimeShift->setObjectName(QStringLiteral("PMnuTimeShift"));
    const QString kinds[] = {QStringLiteral("Минута"), QStringLiteral("Час"), QStringLiteral("Сутки"), QStringLiteral("Месяц")};
    // The order of these entries has to match the values of TTimeShift: the index is cast to the
    // kind here, and SetTimeShift uses the kind as an index into this menu.
    for (int k = 0; k < 4; ++k) {
        QAction *a = PMnuTimeShift->addAction(textIcon(kinds[k].left(1), Qt::darkBlue, 20), kinds[k]);
        a->setData(k);
        connect(a, &QAction::triggered, this, [this, k] { SetTimeShift(static_cast<TTimeShift>(k)); });
    }
    BtnTimeShift->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BtnTimeShift, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PMnuTimeShift->popup(BtnTimeShift->mapToGlobal(p)); });
    connect(BtnTimeShift, &QToolButton::clicked, this, [this] {
        // Adding 3 modulo 4 is one step back without a negative number: from 0 it leads to 3, from
        // 2 to 1.
        const bool back = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
        SetTimeShift(static_cast<TTimeShift>((timeShift_ + (back ? 3 : 1)) % 4));
    });
    // These signals also fire when pickersFollowWindow writes the window into the pickers;
    // settingPickers_ tells the two cases apart.
    connect(DatePickLeft, &QDateEdit::dateChanged, this, [this] { leftPickerChanged(); });
    connect(TimePickLeft, &QTimeEdit::timeChanged, this, [this] { leftPickerChanged(); });
    connect(DatePickRight, &QDateEdit::dateChanged, this, [this] { rightPickerChanged(); });
    connect(TimePickRight, &QTimeEdit::timeChanged, this, [this] { rightPickerChanged(); });

    auto *chartRow = new QHBoxLayout();
    chartRow->setSpacing(0);
    PnlNaviVert = new QWidget(panel);
    PnlNaviVert->setObjectName(QStringLiteral("PnlNaviVert"));
    auto *vert = new QVBoxLayout(PnlNaviVert);
    vert->setContentsMargins(1, 1, 1, 1);
    BtnAxisYmax = smallButton(QStringLiteral("BtnAxisYmax"), QString(), QString(), PnlNaviVert);
    BtnRefresh = new QToolButton(PnlNaviVert);
    BtnRefresh->setObjectName(QStringLiteral("BtnRefresh"));
    BtnRefresh->setDefaultAction(ActRefresh);
    BtnRefresh->setAutoRaise(true);
    BtnChartColor = smallButton(QStringLiteral("BtnChartColor"), QStringLiteral("■"), QStringLiteral("цветной фон графика"), PnlNaviVert);
    BtnAxisYmin = smallButton(QStringLiteral("BtnAxisYmin"), QString(), QString(), PnlNaviVert);
    vert->addWidget(BtnAxisYmax);
    vert->addStretch();
    vert->addWidget(BtnRefresh);
    vert->addWidget(BtnChartColor);
    vert->addStretch();
    vert->addWidget(BtnAxisYmin);
    chartRow->addWidget(PnlNaviVert);
    connect(BtnAxisYmax, &QToolButton::clicked, this, [this] { stepAxisMax(); });
    connect(BtnAxisYmin, &QToolButton::clicked, this, [this] { stepAxisMin(); });
    connect(BtnChartColor, &QToolButton::clicked, this, [this] {
        // A cancelled dialog returns an invalid colour, and the background then stays as it is.
        const QColor c = QColorDialog::getColor(chart_->color(), this, QString());
        if (c.isValid())
            SetColor(platform::color::fromRgb(c.red(), c.green(), c.blue()));
    });

    chart_ = new platform::chart::Chart(panel);
    chart_->setObjectName(QStringLiteral("Chart"));
    chart_->legend()->setVisible(false);
    chart_->title()->setVisible(false);
    chart_->setColor(Qt::white);
    chart_->setBackWallColor(Qt::white);
    chart_->bottomAxis()->setDateTime(true);
    chart_->bottomAxis()->setLabelsMultiLine(true);
    chart_->bottomAxis()->setDateTimeFormat(QStringLiteral("hh:nn:ss dd.mm.yy"));
    chart_->setZoomAnimated(true);
    chart_->setAnimatedZoomSteps(4);
    chart_->setMouseTracking(true);
    chartRow->addWidget(chart_, 1);
    col->addLayout(chartRow, 1);
    // The two handlers work as a pair: axisLabels looks at the whole set of label values and
    // leaves flags behind, which axisLabel reads when it words a single label.
    chart_->setAxisLabelsHandler([this](platform::chart::ChartAxis *a, const std::vector<double> &v) { axisLabels(a, v); });
    chart_->setAxisLabelHandler(
        [this](platform::chart::ChartAxis *a, double v, const QString &t) { return axisLabel(a, v, t); });
    connect(chart_, &platform::chart::Chart::zoomed, this, [this] { chartScroll(); });
    connect(chart_, &platform::chart::Chart::scrolled, this, [this] { chartScroll(); });
    connect(chart_, &platform::chart::Chart::zoomUndone, this, [this] { chartUndoZoom(); });
    connect(chart_, &platform::chart::Chart::pointerClicked, this,
            [this](ChartSeries *s, int i, Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
                vsl_->DoPointerClick(s, i, pos);
            });
    connect(chart_, &platform::chart::Chart::seriesClicked, this,
            [this](ChartSeries *s, int, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { chartClickSeries(s); });
    connect(chart_, &platform::chart::Chart::chartDoubleClicked, this, [this] { chartDoubleClick(); });
    connect(chart_, &platform::chart::Chart::chartMouseMove, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers, QPoint) {
                if (b == Qt::NoButton)
                    chart_->hideHint();
            });

    // triggered comes from a user's action and not from setChecked, so the handlers can set other
    // actions' check marks without starting each other.
    for (QAction *a : {ActI, ActU, ActP, ActQ, ActS, ActCos, ActF})
        connect(a, &QAction::triggered, this, [this, a] { quantityExecuted(a); });
    // Phases can be combined freely and leave the axis modes alone, unlike a change of quantity,
    // which goes through quantityExecuted.
    for (QAction *a : {ActPhA, ActPhB, ActPhC, ActPhABC})
        connect(a, &QAction::triggered, this, [this] {
            ChangeChart();
            ActionList1Update();
        });
    connect(ActNavi, &QAction::triggered, this, [this] { ActionList1Update(); });
    connect(ActShowPoints, &QAction::triggered, this, [this](bool on) {
        vsl_->SetPointsVisible(on);
        HighlightSeries();
        ActionList1Update();
    });
    connect(ActExcel, &QAction::triggered, this, [this] { ActExcelExecute(); });
    // Empties the loaded data and marks each series New, but keeps the series set with its colours
    // and check marks. DataOK is set as well, so the error button goes away.
    connect(ActRefresh, &QAction::triggered, this, [this] {
        vsl_->DataOK = true;
        for (int i = 0; i < vsl_->Count(); ++i) {
            vsl_->Seria(i)->series()->clear();
            vsl_->Seria(i)->New = true;
        }
        ActionList1Update();
    });
    // The button and the action differ in the second argument: the button also returns the window
    // to its initial depth ending now, while the action changes the mode and leaves the window's
    // width alone.
    connect(BtnLiveChart, &QToolButton::clicked, this, [this](bool on) { SetLiveMode(on, true); });
    connect(ActLiveChart, &QAction::triggered, this, [this](bool on) { SetLiveMode(on, false); });

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
}

// Handles two kinds of watched widgets: the four date and time pickers with their inner line
// edits, and the list's viewport. Returning true swallows the event; whatever is not handled goes
// on to the base class.
bool TTlm_Frame::eventFilter(QObject *watched, QEvent *event) {
    QDateTimeEdit *picker = nullptr;
    for (QDateTimeEdit *e : std::initializer_list<QDateTimeEdit *>{DatePickLeft, TimePickLeft, DatePickRight, TimePickRight})
        if (e && (watched == e || watched->parent() == e))
            picker = e;
    if (picker && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Tab:
        case Qt::Key_Backtab: case Qt::Key_Escape: case Qt::Key_F4: case Qt::Key_PageUp: case Qt::Key_PageDown:
            break;
        // Digits and letters end here. The keys listed above still move between sections, step the
        // value or open the calendar.
        default:
            return true; // typed text is not taken
        }
    }
    if (picker && event->type() == QEvent::MouseButtonDblClick && (picker == TimePickLeft || picker == TimePickRight)) {
        auto *time = static_cast<QTimeEdit *>(picker);
        const QTime shown = time->time();
        // Hour and minute decide, since the picker shows no seconds. 13:25 becomes 00:00, and the
        // next double click brings the current time back. setTime emits timeChanged, so the window
        // follows through the picker handlers.
        if (shown.hour() == 0 && shown.minute() == 0) {
            const QDateTime now = platform::qDateTimeFromDateTime(Now(), Qt::LocalTime);
            // Seconds are dropped, so with today's date the new value is the start of the current
            // minute and does not run ahead of the clock.
            time->setTime(QTime(now.time().hour(), now.time().minute()));
        } else {
            time->setTime(QTime(0, 0));
        }
        return true;
    }
    // itemChanged carries no modifier keys, so they are noted here, before the list handles the
    // click. The event itself is passed on, otherwise the list would not react to the mouse.
    if (watched == clb_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        clickMods_ = static_cast<QMouseEvent *>(event)->modifiers();
    return TControl::eventFilter(watched, event);
}

// Counts the refusals as well as sounding them, so that they can be observed without hearing.
void TTlm_Frame::beep() {
    ++beeps_;
    QApplication::beep();
}

// ---------------------------------------------------------------------------------------------
// Quantities, phases and the series set.

void TTlm_Frame::ChangeUserKind(TUserKind kind) {
    // Resets the buttons to current on phase A, or on the three phases for ukAnalit. setChecked
    // does not emit triggered, so no series are rebuilt; a caller that already has items must run
    // ChangeChart itself.
    for (QAction *a : {ActI, ActU, ActP, ActQ, ActS, ActCos, ActF, ActPhA, ActPhB, ActPhC, ActPhABC})
        a->setChecked(false);
    ActI->setChecked(true);
    ActPhA->setChecked(true);
    if (kind == ukAnalit) {
        ActPhB->setChecked(true);
        ActPhC->setChecked(true);
    }
}

void TTlm_Frame::AsRadioGroup(QAction *a) {
    if (UserKind() == ukTelemech) {
        if (a == ActI || a == ActU) {
            ActPhA->setChecked(true);
            ActPhB->setChecked(false);
            ActPhC->setChecked(false);
        }
        // Has to run before the loop that clears I, U, cos and f, because it asks whether one of
        // them was still on. Adding Q to a P that is already shown therefore leaves the phase
        // choice alone.
        if ((a == ActP || a == ActQ || a == ActS) && a->isChecked() &&
            (ActI->isChecked() || ActU->isChecked() || ActCos->isChecked() || ActF->isChecked()))
            ActPhABC->setChecked(true);
    }
    // Also checks the clicked action again if the click had switched it off, so one of these four
    // cannot be turned off by clicking it twice. If a is P, Q or S, the four are cleared.
    for (QAction *x : {ActI, ActU, ActCos, ActF})
        x->setChecked(x == a);
    if (a != ActP && a != ActQ && a != ActS)
        for (QAction *x : {ActP, ActQ, ActS})
            x->setChecked(false);
    if (a == ActI || a == ActU || a == ActCos)
        ActPhABC->setChecked(false);
    // Frequency has no phases: with the sum selected FillParIdList gives the plain code "f"
    // instead of "fa".
    if (ActF->isChecked())
        ActPhABC->setChecked(true);
}

// A new quantity has another range of values, so manual limits are dropped. Voltage, frequency and
// power factor get an automatic minimum, the others start at zero where SetAxisMin allows it. The
// axis modes are set before the series are exchanged.
void TTlm_Frame::quantityExecuted(QAction *a) {
    AsRadioGroup(a);
    SetAxisMax(amxAuto);
    SetAxisMin(a == ActU || a == ActF || a == ActCos ? amnAuto : amnZero);
    ChangeChart();
    ActionList1Update();
}

// Combines the quantities with the phases, the quantity in the outer loop: P and Q with phases A
// and B give Pa, Pb, Qa, Qb. With the sum selected the phase marks are ignored and the result is
// P, Q. The list is empty if no quantity is chosen, or if neither a phase nor the sum is.
int TTlm_Frame::FillParIdList(QStringList &codes) const {
    codes.clear();
    QStringList bases;
    if (ActI->isChecked())
        bases << QStringLiteral("I");
    else if (ActU->isChecked())
        bases << QStringLiteral("U");
    else if (ActCos->isChecked())
        bases << QStringLiteral("Cos");
    else if (ActF->isChecked())
        bases << QStringLiteral("f");
    else {
        if (ActP->isChecked())
            bases << QStringLiteral("P");
        if (ActQ->isChecked())
            bases << QStringLiteral("Q");
        if (ActS->isChecked())
            bases << QStringLiteral("S");
    }
    for (const QString &b : bases) {
        if (ActPhABC->isChecked()) {
            codes << b;
            continue;
        }
        if (ActPhA->isChecked())
            codes << b + QLatin1Char('a');
        if (ActPhB->isChecked())
            codes << b + QLatin1Char('b');
        if (ActPhC->isChecked())
            codes << b + QLatin1Char('c');
    }
    return static_cast<int>(codes.size());
}

// Lists the group's passports that have a database parameter, one text each in the form
// code=ID***database. A cipher " Ia " with parameter 12 in the database Main gives "ia=12***Main".
// The list is also empty when one of the two host interfaces is missing.
int TTlm_Frame::FillParDBList(QStringList &out, const QString &groupPath) const {
    out.clear();
    if (!JVParamPicker2 || !JVTPR_access)
        return 0;
    // The host refills its list at its next call: copy the heads first.
    std::vector<TPasspHead> heads;
    if (TPasspHeadPtrList *list = JVParamPicker2->GetPassportsInGroup(groupPath))
        for (TPasspHead *h : *list)
            if (h)
                heads.push_back(*h);
    for (const TPasspHead &h : heads) {
        TPasspInfo info;
        QString code;
        // If the passport's details cannot be read, code stays empty. The entry may still be
        // added, but it matches none of the codes from FillParIdList.
        if (JVParamPicker2->GetPasspInfo(&h, &info))
            code = info.Cipher.trimmed().toLower();
        TDBParamRef ref{};
        // Here zero means success, whereas GetPasspInfo above reports success with a true value.
        if (JVTPR_access->GetDBParamByPasspEx(&h, ref) == 0)
            out << code + QLatin1Char('=') + QString::number(ref.ParamID) + QStringLiteral("***") +
                       QString::fromLatin1(ref.DBName ? ref.DBName : "");
    }
    return static_cast<int>(out.size());
}

// Rebuilds the series definitions of the items from the current buttons. The codes are worked out
// once, then for each item the group's parameters are read, matched with the codes and handed to
// vsl_ under the item's index as Key. AssignList should have filled the list before, since row i
// is taken to belong to Items[i].
void TTlm_Frame::ChangeChart() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList codes;
    FillParIdList(codes);
    for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
        QStringList list;
        FillParDBList(list, Items[static_cast<std::size_t>(i)].path);
        if (QListWidgetItem *row = clb_->item(i)) {
            const QSignalBlocker block(clb_);
            // A row is enabled when its group has at least one database parameter, even if none
            // fits the chosen quantity. The signals are blocked because setFlags would otherwise
            // set off CLBClickCheck.
            row->setFlags(list.isEmpty() ? (row->flags() & ~Qt::ItemIsEnabled) : (row->flags() | Qt::ItemIsEnabled));
        }
        TVSeriaDefList defs;
        for (const QString &code : codes) {
            for (const QString &line : list) {
                // Takes the text of FillParDBList apart again. In "ia=12***Main" eq is 2 and "ia"
                // matches the code Ia regardless of case; rest is "12***Main", stars is 2, the ID
                // is 12 and the name starts at position 5.
                const int eq = line.indexOf(QLatin1Char('='));
                if (line.left(eq).compare(code, Qt::CaseInsensitive) != 0)
                    continue;
                const QString rest = line.mid(eq + 1);
                const int stars = rest.indexOf(QStringLiteral("***"));
                TVSeriaDef d;
                d.Key = i;
                d.ParamID = rest.left(stars).toInt();
                // The database name is cut to 38 characters.
                d.DBName = rest.mid(stars + 3).left(38);
                d.Title = code;
                d.Color = tlmPaletteColor(i);
                d.PointerColor = 0xFFFFFF;
                // A one-letter code such as "P" has no phase and keeps the white points. "Cos"
                // without a phase ends in s and stays white too. Otherwise a, b and c give yellow,
                // green and red, with red in the low byte as in the palette.
                if (code.size() >= 2) {
                    const QChar last = code.back().toLower();
                    d.PointerColor = last == QLatin1Char('a') ? 0x00FFFF
                                     : last == QLatin1Char('b') ? 0x00FF00
                                     : last == QLatin1Char('c') ? 0x0000FF
                                                                : 0xFFFFFF;
                }
                // Active and apparent power get point shapes of their own, the rest share style 0,
                // so P, Q and S curves of the same item, which have the same line colour, can be
                // told apart.
                const QChar first = code.front().toUpper();
                d.PointerStyle = first == QLatin1Char('P') ? 3 : first == QLatin1Char('S') ? 2 : 0;
                defs.Add(d);
                // The first passport that matches a code wins; further ones with the same cipher
                // are passed over, so a code adds at most one series per item.
                break;
            }
        }
        // Called with an empty list as well, so that vsl_ also learns of items that have nothing
        // to show for the new codes.
        vsl_->ChangeSeriesSet(i, defs);
        QListWidgetItem *row = clb_->item(i);
        ActivateSeries(i, row && row->checkState() == Qt::Checked);
    }
    // ActivateSeries looked at the check marks alone. This call adds the selected rows and sets
    // the line widths.
    HighlightSeries();
    QApplication::restoreOverrideCursor();
}

// Builds one unchecked row per item, in the order of Items, and selects the first, so a new list
// shows one item's curves at once. The signals are blocked meanwhile; the series are not touched
// here, which takes a ChangeChart afterwards.
void TTlm_Frame::AssignList() {
    const QSignalBlocker block(clb_);
    clb_->clear();
    for (const TTlmItem &it : Items) {
        auto *row = new QListWidgetItem(it.name, clb_);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    if (clb_->count() > 0) {
        clb_->setCurrentRow(0);
        clb_->item(0)->setSelected(true);
    }
}

void TTlm_Frame::ActivateSeries(int key, bool active) {
    for (int i = 0; i < vsl_->Count(); ++i)
        if (vsl_->Seria(i)->Key == key)
            vsl_->Seria(i)->series()->setActive(active);
}

// Brings the curves in line with the list. A curve is visible if its row is selected or checked,
// and the selected one is drawn two pixels wide. A Key without a row counts as neither, so its
// curve is hidden.
void TTlm_Frame::HighlightSeries() {
    for (int i = 0; i < vsl_->Count(); ++i) {
        TVSeria *s = vsl_->Seria(i);
        QListWidgetItem *row = clb_->item(s->Key);
        const bool selected = row && row->isSelected();
        const bool checked = row && row->checkState() == Qt::Checked;
        s->series()->setActive(selected || checked);
        s->Show(vsl_->PointsVisible() ? vsl_->PointSize() : 0, selected, true);
        if (vsl_->PointsVisible())
            s->series()->setPointerVisible(true);
        s->Show(vsl_->PointSize(), selected, true);
        s->series()->setPenWidth(selected ? 2 : 1);
    }
}

void TTlm_Frame::CleanChart() { vsl_->DelAllSeries(); }

void TTlm_Frame::CLBClick() { HighlightSeries(); }

// Mode 0 clears the marks, 1 sets them, 2 inverts them. With the signals blocked CLBClickCheck
// does not run once per row; a single HighlightSeries follows when the marks are done.
void TTlm_Frame::setAllChecks(int mode) {
    {
        const QSignalBlocker block(clb_);
        for (int i = 0; i < clb_->count(); ++i) {
            QListWidgetItem *it = clb_->item(i);
            const bool on = mode == 2 ? it->checkState() != Qt::Checked : mode == 1;
            it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    HighlightSeries();
}

// Runs after a check mark has changed. With Ctrl the rows take over the state of the current row,
// with Alt the marks are inverted, otherwise the change stands alone. The flag keeps the handler
// from entering itself while it changes rows.
void TTlm_Frame::CLBClickCheck(QListWidgetItem *item) {
    if (inCheckHandler_ || !item)
        return;
    inCheckHandler_ = true;
    // The noted modifiers cover a mouse click even if the key is already released; the current
    // ones cover a mark toggled from the keyboard.
    const Qt::KeyboardModifiers mods = clickMods_ | QApplication::keyboardModifiers();
    QListWidgetItem *selected = clb_->currentItem() ? clb_->currentItem() : item;
    if (mods.testFlag(Qt::ControlModifier)) {
        setAllChecks(selected->checkState() == Qt::Checked ? 1 : 0);
    } else if (mods.testFlag(Qt::AltModifier)) {
        {
            const QSignalBlocker block(clb_);
            // Takes back the click's own change first, because the inversion below covers this row
            // too and would otherwise flip it twice. A row that was unchecked is put back to
            // unchecked and then inverted to checked, together with the others.
            const bool nowChecked = item->checkState() == Qt::Checked;
            item->setCheckState(nowChecked ? Qt::Unchecked : Qt::Checked);
            // The row was checked before the click and ends unchecked. It is deselected as well,
            // since a selected row keeps its curve visible.
            if (!nowChecked)
                item->setSelected(false);
        }
        setAllChecks(2);
    } else {
        for (int i = 0; i < clb_->count(); ++i) {
            QListWidgetItem *it = clb_->item(i);
            // Unchecking a selected row is meant to hide its curve, but selection alone would keep
            // it on the chart, so the selection is taken away too.
            if (it->isSelected() && it->checkState() != Qt::Checked)
                it->setSelected(false);
            ActivateSeries(i, it->checkState() == Qt::Checked);
        }
        HighlightSeries();
    }
    // Forgets the modifiers, so that a later change without a mouse click is not taken for a Ctrl
    // or Alt click.
    clickMods_ = {};
    inCheckHandler_ = false;
}

// If at least one row is checked, the current row is unchecked; if none is, it becomes checked. In
// both cases it loses its selection, so afterwards its curve is visible exactly when its mark is
// set.
void TTlm_Frame::chartDoubleClick() {
    bool any = false;
    for (int i = 0; i < clb_->count(); ++i)
        any = any || clb_->item(i)->checkState() == Qt::Checked;
    if (QListWidgetItem *sel = clb_->currentItem()) {
        const QSignalBlocker block(clb_);
        sel->setCheckState(any ? Qt::Unchecked : Qt::Checked);
        sel->setSelected(false);
    }
    HighlightSeries();
}

// Makes the clicked curve's row the selected one. Rows that were visible through selection alone
// are checked first, otherwise their curves would vanish when the selection moves. A series that
// vsl_ does not know leaves the list unchanged.
void TTlm_Frame::chartClickSeries(ChartSeries *clicked) {
    int key = -1;
    for (int i = 0; i < vsl_->Count(); ++i)
        if (vsl_->Seria(i)->series() == clicked)
            key = vsl_->Seria(i)->Key;
    if (key < 0)
        return;
    {
        const QSignalBlocker block(clb_);
        for (int i = 0; i < clb_->count(); ++i) {
            QListWidgetItem *it = clb_->item(i);
            if (i != key && it->isSelected() && it->checkState() != Qt::Checked)
                it->setCheckState(Qt::Checked);
        }
    }
    clb_->setCurrentRow(key, QItemSelectionModel::ClearAndSelect);
    // Needed here because setCurrentRow does not emit itemClicked, the signal that leads to
    // CLBClick.
    HighlightSeries();
}

void TTlm_Frame::ChartCaption() {
    QString quantity;
    auto withUnit = [](const QString &text, const QString &unit) {
        return unit.isEmpty() ? text : text + QStringLiteral(", ") + unit;
    };
    if (ActI->isChecked())
        quantity = withUnit(QStringLiteral("сила тока"), UnitI);
    else if (ActU->isChecked())
        quantity = withUnit(QStringLiteral("напряжение"), UnitU);
    else if (ActCos->isChecked())
        quantity = QStringLiteral("коэффициент мощности");
    else if (ActF->isChecked())
        quantity = withUnit(QStringLiteral("частота"), UnitF);
    else {
        QStringList partsList;
        auto part = [&](QAction *a, const QString &text, const QString &unit) {
            if (a->isChecked())
                partsList << (unit.isEmpty() ? text : text + QStringLiteral(" (") + unit + QLatin1Char(')'));
        };
        part(ActP, QStringLiteral("активная"), UnitP);
        part(ActQ, QStringLiteral("реактивная"), UnitQ);
        part(ActS, QStringLiteral("полная"), UnitS);
        if (!partsList.isEmpty())
            quantity = QStringLiteral("мощность ") + partsList.join(QStringLiteral(", "));
    }
    QString phase;
    // A single space stands for the sum: it adds no words, but counts as a chosen phase in the
    // test for an empty text below.
    if (ActPhABC->isChecked())
        phase = QStringLiteral(" ");
    else {
        QStringList letters;
        if (ActPhA->isChecked())
            letters << QStringLiteral("A");
        if (ActPhB->isChecked())
            letters << QStringLiteral("B");
        if (ActPhC->isChecked())
            letters << QStringLiteral("C");
        if (letters.size() == 1)
            phase = QStringLiteral(" (фаза ") + letters[0] + QLatin1Char(')');
        else if (letters.size() > 1)
            phase = QStringLiteral(" (фазы ") + letters.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    const QString caption = !quantity.isEmpty() && !phase.isEmpty()
                                ? QStringLiteral("  ") + quantity + phase
                                : QStringLiteral("  параметр электроэнергии не задан");
    // This runs on each timer tick, so the label is touched just when its text really differs.
    if (LblChartTitle->text() != caption)
        LblChartTitle->setText(caption);
}

// Derives the state of buttons, panels and title from the current modes. It is called after user
// actions and on each timer tick, so a state that changes with time, such as a border that the
// clock has passed, is caught within a second.
void TTlm_Frame::ActionList1Update() {
    const bool abc = ActPhABC->isChecked();
    for (QAction *a : {ActPhA, ActPhB, ActPhC})
        a->setEnabled(!abc);
    ChartCaption();
    PnlNaviHorz->setVisible(ActNavi->isChecked());
    PnlNaviVert->setVisible(ActNavi->isChecked());
    ActShowPoints->setChecked(vsl_->PointsVisible());
    ActExcel->setEnabled(true);
    // A zoomed chart must not run away under the user, so a zoom ends live mode. This has to come
    // before live is read for the buttons below.
    if (chart_->isZoomed() && liveMode())
        SetLiveMode(false, false);
    const bool live = liveMode();
    const double now = Now();
    const double min = chart_->bottomAxis()->minimum(), max = chart_->bottomAxis()->maximum();
    // In live mode the right border follows the clock, so the controls that move it are switched
    // off. The left border can still be moved, which changes the width of the running window.
    for (QWidget *w : std::initializer_list<QWidget *>{BtnShiftLL, BtnShiftNL, DatePickRight, TimePickRight})
        w->setEnabled(!live);
    // Forward shifts are allowed while the border in question is not ahead of the clock. For a
    // window from 10:00 to 11:00 at 10:30, moving the whole window is possible but moving the
    // right border alone is not.
    BtnShiftRR->setEnabled(!live && now >= min);
    BtnShiftNR->setEnabled(!live && now >= max);
    BtnShiftRN->setEnabled(now >= min);
    BtnUnZoom->setEnabled(zommedOrPanned_);
    BtnError->setVisible(!vsl_->DataOK);
}

// ---------------------------------------------------------------------------------------------
// Time window.

void TTlm_Frame::SetHistoryLimits(double min, double max) {
    // Keeps the axis, interval_ and the pickers in agreement; changing the axis alone would leave
    // the next live move with an old width. Expects min below max, which ShiftRN and ShiftNL test
    // before they call.
    chart_->bottomAxis()->setMinMax(min, max);
    interval_ = max - min;
    chart_->bottomAxis()->setDateTimeFormat(QStringLiteral("hh:nn:ss dd.mm.yy"));
    pickersFollowWindow();
}

// Moves the right border and keeps the width, so the left border follows.
void TTlm_Frame::SetHistoryDepth(double max) { SetHistoryLimits(max - interval_, max); }

// Changes the width and holds the right border: a window from 08:00 to 12:00 set to 1/24 becomes
// 11:00 to 12:00. interval_ is stored first because SetHistoryDepth takes the width from there.
void TTlm_Frame::SetInterval(double w) {
    if (w == interval_)
        return;
    interval_ = w;
    SetHistoryDepth(chart_->bottomAxis()->maximum());
}

void TTlm_Frame::pickersFollowWindow() {
    // Four pickers are set one after another, and each may emit a change. Without the flag the
    // handlers would run halfway, with a new date and an old time, and write that mixture back
    // into the axis.
    settingPickers_ = true;
    const QDateTime l = platform::qDateTimeFromDateTime(chart_->bottomAxis()->minimum(), Qt::LocalTime);
    const QDateTime r = platform::qDateTimeFromDateTime(chart_->bottomAxis()->maximum(), Qt::LocalTime);
    DatePickLeft->setDate(l.date());
    TimePickLeft->setTime(l.time());
    DatePickRight->setDate(r.date());
    TimePickRight->setTime(r.time());
    settingPickers_ = false;
}

// Takes a new left border from the pickers. One that is not before the present is refused with a
// beep, and the pickers return to the window.
void TTlm_Frame::leftPickerChanged() {
    if (settingPickers_)
        return;
    const double l = platform::dateTimeFromQDateTime(QDateTime(DatePickLeft->date(), TimePickLeft->time()));
    const double now = Now();
    if (l >= now) {
        beep();
        pickersFollowWindow();
        return;
    }
    double r = platform::dateTimeFromQDateTime(QDateTime(DatePickRight->date(), TimePickRight->time()));
    // If the left border has passed the right one, the window moves along with its width, but not
    // beyond the present. With 10:00 to 11:00 and a left border of 12:00 the right one becomes
    // 13:00; at a present time of 12:30 it becomes 12:30.
    if (l > r)
        r = std::min(l + interval_, now);
    SetHistoryLimits(l, r);
}

// The counterpart for the right border. If it falls before the left one, the left one is moved to
// keep the width: 10:00 to 11:00 with a right border of 09:00 becomes 08:00 to 09:00. The present
// sets no limit there, since the left border moves into the past.
void TTlm_Frame::rightPickerChanged() {
    if (settingPickers_)
        return;
    const double r = platform::dateTimeFromQDateTime(QDateTime(DatePickRight->date(), TimePickRight->time()));
    if (r >= Now()) {
        beep();
        pickersFollowWindow();
        return;
    }
    double l = platform::dateTimeFromQDateTime(QDateTime(DatePickLeft->date(), TimePickLeft->time()));
    if (l > r)
        l = r - interval_;
    SetHistoryLimits(l, r);
}

// Moves a time back by one step, or with snap to the start of its unit. A time just after such a
// start goes one unit further, otherwise the click would hardly move anything: with minutes
// 12:30:45 gives 12:30 and 12:30:05 gives 12:29; with hours 12:30 gives 12:00 and 12:01 gives
// 11:00.
double TTlm_Frame::ShiftTimeBck(double t, TTimeShift kind, bool snap) {
    if (!snap)
        return t - stepOf(kind);
    const fmt::DateTimeParts p = parts(t);
    switch (kind) {
    case ttsMinute: {
        double r = fmt::encodeDateTime(p.year, p.month, p.day, p.hour, p.minute);
        return p.second < 10 ? r - kMinute : r;
    }
    case ttsHour: {
        double r = fmt::encodeDateTime(p.year, p.month, p.day, p.hour);
        return p.minute < 2 ? r - kHour : r;
    }
    case ttsDay: {
        double r = fmt::encodeDateTime(p.year, p.month, p.day);
        return p.hour < 2 ? r - 1.0 : r;
    }
    case ttsMonth:
        // On the first day of a month, at whatever time, the result is the first of the month
        // before; on a later day it is the first of the same month.
        return p.day == 1 ? addMonths(p.year, p.month, -1) : addMonths(p.year, p.month, 0);
    }
    return t;
}

// With snap the time is first cut to the start of its unit, or raised to the next start if it is
// almost there, and then moved on one step. With minutes 12:30:20 gives 12:31, while 12:30:55
// counts as 12:31 and gives 12:32.
double TTlm_Frame::ShiftTimeFwd(double t, TTimeShift kind, bool snap) {
    if (snap) {
        const fmt::DateTimeParts p = parts(t);
        switch (kind) {
        case ttsMinute:
            t = fmt::encodeDateTime(p.year, p.month, p.day, p.hour, p.minute) + (p.second > 50 ? kMinute : 0);
            break;
        case ttsHour:
            t = fmt::encodeDateTime(p.year, p.month, p.day, p.hour) + (p.minute > 58 ? kHour : 0);
            break;
        case ttsDay:
            t = fmt::encodeDateTime(p.year, p.month, p.day) + (p.hour > 22 ? 1.0 : 0);
            break;
        case ttsMonth:
            t = addMonths(p.year, p.month, p.day >= daysInMonth(p.year, p.month) - 1 ? 1 : 0);
            break;
        }
    }
    // Shared by both ways: without snap the step is added to the unchanged time.
    return t + stepOf(kind);
}

// Goes back by one unit and keeps the time of day, with real months instead of 30 days. The day is
// limited to the length of the target month: 31 March 14:00 becomes 28 or 29 February 14:00, and
// January leads to December of the year before.
static double oneUnitBack(double t, TTlm_Frame::TTimeShift kind) {
    if (kind != TTlm_Frame::ttsMonth)
        return t - stepOf(kind);
    fmt::DateTimeParts p = parts(t);
    const double timeOfDay = t - std::floor(t);
    int y = p.year, m = p.month - 1;
    if (m < 1) {
        m = 12;
        --y;
    }
    return fmt::encodeDateTime(y, m, std::min(p.day, daysInMonth(y, m))) + timeOfDay;
}

// The left border moves into the past, so the window can just grow and needs no test against the
// right border.
bool TTlm_Frame::ShiftLN(bool ctrl) {
    SetHistoryLimits(ShiftTimeBck(chart_->bottomAxis()->minimum(), timeShift_, ctrl), chart_->bottomAxis()->maximum());
    return true;
}

// Shrinks the window from the left. If the new border would reach or pass the right one, nothing
// changes and the result is false. ShiftNL does the same from the other side.
bool TTlm_Frame::ShiftRN(bool ctrl) {
    const double min = ShiftTimeFwd(chart_->bottomAxis()->minimum(), timeShift_, ctrl);
    const double max = chart_->bottomAxis()->maximum();
    if (min >= max) {
        beep();
        return false;
    }
    SetHistoryLimits(min, max);
    return true;
}

bool TTlm_Frame::ShiftNL(bool ctrl) {
    const double min = chart_->bottomAxis()->minimum();
    const double max = ShiftTimeBck(chart_->bottomAxis()->maximum(), timeShift_, ctrl);
    if (max <= min) {
        beep();
        return false;
    }
    SetHistoryLimits(min, max);
    return true;
}

bool TTlm_Frame::ShiftNR(bool ctrl) {
    SetHistoryLimits(chart_->bottomAxis()->minimum(), ShiftTimeFwd(chart_->bottomAxis()->maximum(), timeShift_, ctrl));
    return true;
}

// Moves both borders back. With snap both can land on the same point: in hours 12:10 to 12:40
// gives 12:00 twice. The left border is then put one unit earlier, and the window becomes 11:00 to
// 12:00.
bool TTlm_Frame::ShiftLL(bool ctrl) {
    double min = ShiftTimeBck(chart_->bottomAxis()->minimum(), timeShift_, ctrl);
    const double max = ShiftTimeBck(chart_->bottomAxis()->maximum(), timeShift_, ctrl);
    if (max - min < kSecond) {
        // Without snap both borders move by the same length, so a width below one second was there
        // before the shift, and the shift is refused.
        if (!ctrl) {
            beep();
            return false;
        }
        min = oneUnitBack(min, timeShift_);
    }
    SetHistoryLimits(min, max);
    return true;
}

// The forward counterpart of ShiftLL: in hours 12:10 to 12:40 gives 13:00 twice, and the left
// border goes back to 12:00.
bool TTlm_Frame::ShiftRR(bool ctrl) {
    double min = ShiftTimeFwd(chart_->bottomAxis()->minimum(), timeShift_, ctrl);
    const double max = ShiftTimeFwd(chart_->bottomAxis()->maximum(), timeShift_, ctrl);
    // Compares with a tolerance of a millisecond, because two times that mean the same moment may
    // differ in their last bits after the additions.
    if (std::fabs(max - min) < kSecond / 1000) {
        if (!ctrl) {
            beep();
            return false;
        }
        min = oneUnitBack(min, timeShift_);
    }
    SetHistoryLimits(min, max);
    return true;
}

// Stores the kind and shows it on the button. Hints, captions and menu entries are read by the
// kind's number, so a change of the enum's order must be made in these places as well.
void TTlm_Frame::SetTimeShift(TTimeShift k) {
    if (k == timeShift_)
        return;
    timeShift_ = k;
    static const char *const hints[] = {"сдвиг на минуту", "сдвиг на час", "сдвиг на сутки", "сдвиг на месяц"};
    static const char *const captions[] = {"мин.", "час", "сут.", "мес."};
    const QList<QAction *> items = PMnuTimeShift->actions();
    if (k < items.size()) {
        PMnuTimeShift->setDefaultAction(items[k]);
        BtnTimeShift->setIcon(items[k]->icon());
    }
    BtnTimeShift->setToolTip(QString::fromUtf8(hints[k]));
    BtnTimeShift->setText(QString::fromUtf8(captions[k]));
}

// ---------------------------------------------------------------------------------------------
// Value axis.

void TTlm_Frame::SetAxisMax(TAxisMax m) {
    if (m == axisMax_)
        return;
    axisMax_ = m;
    auto *axis = chart_->leftAxis();
    if (m == amxAuto) {
        BtnAxisYmax->setText(QStringLiteral("A"));
        BtnAxisYmax->setToolTip(QStringLiteral("максимум - автоматический"));
        axis->setAutomaticMaximum(true);
    } else {
        BtnAxisYmax->setText(QStringLiteral("="));
        BtnAxisYmax->setToolTip(QStringLiteral("максимум - зафиксирован"));
        // The shown maximum is read before the automatic mode is switched off and then written
        // back, so the scale stays where the user sees it.
        const double max = axis->maximum();
        axis->setAutomaticMaximum(false);
        axis->setMaximum(max);
    }
}

void TTlm_Frame::SetAxisMin(TAxisMin m) {
    if (m == axisMin_)
        return;
    auto *axis = chart_->leftAxis();
    // A zero minimum makes sense just below a positive maximum; with a maximum of 0 or -5 the axis
    // would have no range or be upside down. The mode then becomes automatic, which is why the
    // comparison with the present mode is repeated below.
    if (m == amnZero && !(axis->maximum() > 0))
        m = amnAuto;
    if (m == axisMin_)
        return;
    axisMin_ = m;
    switch (m) {
    case amnAuto:
        BtnAxisYmin->setText(QStringLiteral("A"));
        BtnAxisYmin->setToolTip(QStringLiteral("минимум - автоматический"));
        axis->setAutomaticMinimum(true);
        // Keeps the stored minimum from lying above the maximum: for a maximum of 10 it is 0, for
        // -5 it is -5.
        axis->setMinimum(std::min(axis->maximum(), 0.0));
        break;
    case amnFix: {
        BtnAxisYmin->setText(QStringLiteral("="));
        BtnAxisYmin->setToolTip(QStringLiteral("минимум - зафиксирован"));
        const double min = axis->minimum();
        axis->setAutomaticMinimum(false);
        axis->setMinimum(min);
        break;
    }
    case amnZero:
        BtnAxisYmin->setText(QStringLiteral("0"));
        BtnAxisYmin->setToolTip(QStringLiteral("минимум - нуль"));
        axis->setAutomaticMinimum(false);
        axis->setMinimum(0);
        break;
    }
}

void TTlm_Frame::stepAxisMax() { SetAxisMax(axisMax_ == amxAuto ? amxFix : amxAuto); }

// Steps from automatic to fixed to zero and back to automatic. While the maximum is not above
// zero, SetAxisMin turns the zero step into automatic, so the button then goes between two modes.
void TTlm_Frame::stepAxisMin() {
    SetAxisMin(axisMin_ == amnAuto ? amnFix : axisMin_ == amnFix ? amnZero : amnAuto);
}

// ---------------------------------------------------------------------------------------------
// Zoom, live mode, timer.

void TTlm_Frame::chartScroll() {
    try {
        pickersFollowWindow();
        // The state to return to is saved at the first zoom or pan and not at later ones, which
        // would find live mode off and the limits fixed by this very method. For the same reason
        // it is saved before the changes below.
        if (!zommedOrPanned_) {
            savedLive_ = liveMode();
            savedMin_ = axisMin_;
            savedMax_ = axisMax_;
        }
        zommedOrPanned_ = true;
        if (liveMode())
            SetLiveMode(false, false);
        SetAxisMin(amnFix);
        SetAxisMax(amxFix);
        ActionList1Update();
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("ChartScroll: ") + e.what());
    }
}

// Restores live mode and the two axis modes saved by chartScroll. The flag is cleared at the end,
// after which the next zoom saves a new state, and ActionList1Update disables the 1:1 button.
void TTlm_Frame::chartUndoZoom() {
    pickersFollowWindow();
    if (savedLive_ && !liveMode())
        SetLiveMode(true, false);
    SetAxisMin(savedMin_);
    SetAxisMax(savedMax_);
    zommedOrPanned_ = false;
    ActionList1Update();
}

// The action's check mark is the store of the mode; there is no separate flag that could disagree
// with it.
bool TTlm_Frame::liveMode() const { return ActLiveChart->isChecked(); }

// Sets the mode and brings action, button, picture and hint into agreement. setChecked does not
// lead back here, since the connections use clicked and triggered.
void TTlm_Frame::SetLiveMode(bool on, bool fromButton) {
    ActLiveChart->setChecked(on);
    BtnLiveChart->setChecked(on);
    if (on) {
        // Undoing the zoom leads to chartUndoZoom through the chart's signal, which also brings
        // back the axis modes saved before the zoom.
        if (chart_->isZoomed() && zommedOrPanned_)
            chart_->undoZoom();
        BtnLiveChart->setIcon(QIcon(ImgLiveChart));
        ActLiveChart->setToolTip(QStringLiteral("остановить следящий режим графика"));
        if (fromButton) {
            interval_ = initialDepthDays();
            SetHistoryDepth(Now());
            // Marks the current ten-second slot as done, because the window has just been moved to
            // the present; TimerTimer then waits for the next mark.
            lastMoveSlot_ = static_cast<long long>(std::floor(Now() * 8640.0));
        }
    } else {
        BtnLiveChart->setIcon(QIcon(ImgLiveChartAll.scaled(24, 24)));
        ActLiveChart->setToolTip(QStringLiteral("восстановить исходное состояние графика и следящий режим"));
    }
    BtnLiveChart->setToolTip(ActLiveChart->toolTip());
}

void TTlm_Frame::AnimateBtnLiveChart() {
    try {
        // Draws a zigzag one pixel further left on each call, on a copy of the still picture. One
        // wave is 2 + 4 + 2 + 4 = 12 pixels wide and four make 48, so even at an offset of -23 the
        // line reaches 25 and covers the 24-pixel picture. As 24 is two waves, the wrap back to 0
        // shows no jump.
        ++animation_;
        QPixmap glyph = ImgLiveChart;
        QPainter p(&glyph);
        p.setPen(QPen(Qt::red, 1));
        QPolygon line;
        int x = -(animation_ % ImgLiveChart.width()), y = 4 + 6;
        line << QPoint(x, y);
        for (int rep = 0; rep < 4; ++rep)
            for (const QPoint &step : {QPoint(2, 0), QPoint(4, 6), QPoint(2, 0), QPoint(4, -6)}) {
                x += step.x();
                y += step.y();
                line << QPoint(x, y);
            }
        p.drawPolyline(line);
        // The painter has to let go of the pixmap before an icon is made from it.
        p.end();
        BtnLiveChart->setIcon(QIcon(glyph));
        BtnLiveChart->update();
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("AnimateBtnLiveChart: ") + e.what());
    }
}

bool TTlm_Frame::GetActive() const { return timer_->isActive(); }

// Stopping the timer halts more than the clock label: vsl_ is no longer resumed, the live window
// stands still and the button states are not refreshed by time.
void TTlm_Frame::SetActive(bool on) {
    if (on)
        timer_->start();
    else
        timer_->stop();
}

// The TColor is kept as given, while the chart gets it converted, for its surface and for the wall
// behind the curves.
void TTlm_Frame::SetColor(TColor c) {
    color_ = c;
    chart_->setColor(qc(c));
    chart_->setBackWallColor(qc(c));
}

// The one-second tick. Clock label, live animation and button states are served in any mode;
// resuming vsl_ and moving the window are left out in adjust mode.
void TTlm_Frame::TimerTimer() {
    const double now = Now();
    LblTimer->setText(QString::fromStdString(fmt::formatDateTime("dd.mm.yy hh:nn:ss", now)));
    if (liveMode())
        AnimateBtnLiveChart();
    if (!inAdjustMode()) {
        vsl_->Resume();
        // The window moves whenever a ten-second mark has passed since the last move.
        const long long slot = static_cast<long long>(std::floor(now * 8640.0 + 1e-7));
        // The slot number grows by one every ten seconds: 12:00:09 is still in the old slot,
        // 12:00:10 opens a new one. The small addition makes a time that lies on the mark count as
        // new even if rounding left it a hair below. Testing for a difference copes with late
        // ticks that skip a slot and with a clock set back.
        if (liveMode() && slot != lastMoveSlot_) {
            lastMoveSlot_ = slot;
            if (liveMode() && !chart_->isZoomed())
                SetHistoryDepth(now);
        }
    }
    ActionList1Update();
}

// ---------------------------------------------------------------------------------------------
// Bottom-axis labels.

void TTlm_Frame::axisLabels(platform::chart::ChartAxis *axis, const std::vector<double> &values) {
    if (axis != chart_->bottomAxis())
        return;
    // Prepares the flags for one round of labels. someTime_ tells that a label lies off midnight,
    // allTimes_ that none lies on it. Labels at 00:00 with whatever seconds count as midnight and
    // leave an empty time.
    someTime_ = false;
    allTimes_ = true;
    firstTime_.clear();
    lastTime_.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QString text = QString::fromStdString(fmt::formatDateTime("hh:nn:ss dd.mm.yy", values[i]));
        QString time = text.section(QLatin1Char(' '), 0, 0);
        if (time.startsWith(QStringLiteral("00:00")))
            time.clear();
        if (!time.isEmpty())
            someTime_ = true;
        else
            allTimes_ = false;
        if (i == 0)
            firstTime_ = time;
        lastTime_ = time;
    }
    // Below ten minutes the labels show seconds and may stand one second apart; for longer windows
    // the step is at least a minute, to suit labels without seconds.
    shortWindow_ = axis->maximum() - axis->minimum() < 10 * kMinute;
    const double inc = shortWindow_ ? kSecond : kMinute;
    // The axis is written just on a real change, since this handler runs again for each round of
    // labels.
    if (axis->increment() != inc)
        axis->setIncrement(inc);
    // The font's size in whole points (at 96 pixels per inch).
    const double points = std::round(axis->labelsFont().pixelSize() > 0 ? axis->labelsFont().pixelSize() * 72.0 / 96.0
                                                                        : axis->labelsFont().pointSizeF());
    // Labels with a time get 3.3 font heights, pure dates 1.7. A pixel size of 11 is 8.25 points,
    // rounded to 8, which gives 26 or 14.
    const int size = static_cast<int>(std::lround(points * (someTime_ ? 3.3 : 1.7)));
    if (axis->labelsSize() != size)
        axis->setLabelsSize(size);
}

// Words one label from the flags left by axisLabels. Without a time in the whole round just the
// date is shown; a midnight label shows 00:00 with its date; others show the time, with seconds in
// a short window.
QString TTlm_Frame::axisLabel(platform::chart::ChartAxis *axis, double value, const QString &text) {
    if (axis != chart_->bottomAxis())
        return text;
    try {
        const QString full = QString::fromStdString(fmt::formatDateTime("hh:nn:ss dd.mm.yy", value));
        const QString timePart = full.section(QLatin1Char(' '), 0, 0);
        const QString date = full.section(QLatin1Char(' '), 1).left(8);
        const QString shortTime = timePart.left(5);
        const QString shown = shortWindow_ ? timePart : shortTime;
        if (!someTime_)
            return date;
        if (shortTime == QStringLiteral("00:00"))
            return QStringLiteral("00:00 ") + date;
        // If no label lies on midnight, the date would not appear at all, so it is added to a
        // label with the first or last time. Clearing allTimes_ limits this to one label per
        // round: 10:00, 11:00, 12:00 in this order gives the date at 10:00 alone. axisLabels sets
        // the flag again.
        if (allTimes_ && (timePart == firstTime_ || timePart == lastTime_)) {
            allTimes_ = false;
            return shown + QLatin1Char(' ') + date;
        }
        return shown;
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("ChartGetAxisLabel: ") + e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Export.

TlmExportTable buildTlmExportTable(const QStringList &seriesHeaders, std::vector<TlmExportPoint> points) {
    // Merges the points of several series into rows of one second each, sorted by time, with a
    // column per series. The points come by value because they are sorted here. A cell without a
    // point stays empty instead of becoming zero.
    TlmExportTable t;
    t.headers << QStringLiteral("время");
    t.headers << seriesHeaders;
    const std::size_t columns = static_cast<std::size_t>(seriesHeaders.size());
    std::stable_sort(points.begin(), points.end(),
                     [](const TlmExportPoint &a, const TlmExportPoint &b) { return a.x < b.x; });
    for (const TlmExportPoint &p : points) {
        // Cuts the time to whole seconds, so 10:00:05.2 from one series and 10:00:05.8 from
        // another share the row 10:00:05. The small addition keeps a time stored a hair below its
        // second from slipping into the one before. The same second yields the same double, so the
        // exact comparison below is sufficient.
        const double x = std::floor(p.x * 86400.0 + 1e-6) / 86400.0;
        if (t.times.empty() || x != t.times.back()) {
            t.times.push_back(x);
            t.values.emplace_back(columns);
        }
        // If a column has several points within one second, the latest replaces the earlier ones,
        // which the stable sort keeps in their order.
        if (p.column >= 0 && static_cast<std::size_t>(p.column) < columns)
            t.values.back()[static_cast<std::size_t>(p.column)] = p.y;
    }
    return t;
}

bool writeTlmExport(const TlmExportTable &table, const QString &path, QString *writtenPath, QString *error) {
    namespace rep = platform::report;
    rep::Workbook wb;
    rep::Worksheet &ws = wb.addWorksheet();
    ws.setTitle(QStringLiteral("данные телеизмерений"));
    const int cols = static_cast<int>(table.headers.size());
    // One more than the number of times, for the header row; table row r holds times[r - 1].
    const int rows = static_cast<int>(table.times.size()) + 1;
    // The four cell styles: the table's fill (colour 19) and number format, the time column's
    // (colour 35) and the header row's fill (colour 24), all with continuous borders.
    rep::Style value;
    value.fill.pattern = rep::FillSolid;
    value.fill.backColor = 0xCCFFFF; // FFFFCC
    for (rep::Border &b : value.borders) {
        b.style = rep::LineSolid;
        b.width = 1;
        b.color = platform::color::clBlack;
    }
    value.format.category = rep::FormatCategory::Number;
    value.format.mask = QStringLiteral("#,###.00");
    // Copied after the borders were set, so the styles derived from value share them and change
    // just fill and format.
    rep::Style time = value;
    time.fill.backColor = 0xCCFFCC; // CCFFCC
    time.format.category = rep::FormatCategory::DateTime;
    time.format.mask = QStringLiteral("dd.mm.yy hh:nn:ss");
    rep::Style header = value;
    header.fill.backColor = 0xFFCCCC; // CCCCFF
    rep::Style corner = time;
    corner.fill.backColor = header.fill.backColor;
    const std::uint32_t sValue = wb.styles().intern(value), sTime = wb.styles().intern(time),
                        sHeader = wb.styles().intern(header), sCorner = wb.styles().intern(corner);
    // The widest texts of each column, for the column widths.
    std::vector<double> lo(static_cast<std::size_t>(cols), 0), hi(static_cast<std::size_t>(cols), 0);
    {
        // Groups the cell writes into one update of the workbook; the block ends it before the
        // widths are set and the file is written.
        rep::Workbook::UpdateGuard guard(wb);
        for (int c = 0; c < cols; ++c) {
            const int i = ws.ensureCell(c, 0);
            ws.setValue(i, rep::CellValue::string(table.headers[c]));
            ws.setStyleIndex(i, c == 0 ? sCorner : sHeader);
        }
        for (int r = 1; r < rows; ++r) {
            const int t = ws.ensureCell(0, r);
            ws.setValue(t, rep::CellValue::dateTime(table.times[static_cast<std::size_t>(r - 1)]));
            ws.setStyleIndex(t, sTime);
            const auto &vals = table.values[static_cast<std::size_t>(r - 1)];
            for (int c = 1; c < cols; ++c) {
                const int i = ws.ensureCell(c, r);
                // Cells without a value get the style too, so the table's fill and borders have no
                // holes.
                ws.setStyleIndex(i, sValue);
                const std::size_t k = static_cast<std::size_t>(c - 1);
                if (k < vals.size() && vals[k]) {
                    ws.setValue(i, rep::CellValue::number(*vals[k]));
                    // The extremes start at zero, so for a column of positive numbers lo stays 0.
                    // The largest value and the most negative one, with its minus sign, stand in
                    // for the longest texts of the column.
                    lo[static_cast<std::size_t>(c)] = std::min(lo[static_cast<std::size_t>(c)], *vals[k]);
                    hi[static_cast<std::size_t>(c)] = std::max(hi[static_cast<std::size_t>(c)], *vals[k]);
                }
            }
        }
    }
    // Column widths fitted to the texts: measured by the layer on a sheet of the widest ones.
    {
        rep::Workbook probe;
        rep::Worksheet &p = probe.addWorksheet();
        // Style numbers belong to the workbook that issued them, so the styles are entered again
        // here instead of reusing the numbers from wb.
        const std::uint32_t pv = probe.styles().intern(value), pt = probe.styles().intern(time),
                            ph = probe.styles().intern(header);
        for (int c = 0; c < cols; ++c) {
            const int h = p.ensureCell(c, 0);
            p.setValue(h, rep::CellValue::string(table.headers[c]));
            p.setStyleIndex(h, ph);
            // Without data rows there is no first time to read, and the header alone decides the
            // width.
            if (rows > 1) {
                // One time is enough to measure the first column, as the mask gives texts of the
                // same length for each of them.
                if (c == 0) {
                    const int t = p.ensureCell(0, 1);
                    p.setValue(t, rep::CellValue::dateTime(table.times.front()));
                    p.setStyleIndex(t, pt);
                    continue;
                }
                const int a = p.ensureCell(c, 1), b = p.ensureCell(c, 2);
                p.setValue(a, rep::CellValue::number(hi[static_cast<std::size_t>(c)]));
                p.setValue(b, rep::CellValue::number(lo[static_cast<std::size_t>(c)]));
                p.setStyleIndex(a, pv);
                p.setStyleIndex(b, pv);
            }
        }
        // Measures at most three rows however long the export is; the widths found are then copied
        // to the real sheet.
        p.autoFitColumns(0, cols - 1);
        for (int c = 0; c < cols; ++c)
            if (p.hasColumnRecord(c))
                ws.setColumnWidth(c, p.columnWidth(c));
    }
    return rep::exportXlsx(wb, path, writtenPath, error);
}

// Collects what the chart shows at present: hidden series are left out, so selection and check
// marks decide the columns. A heading is the row's name with the series title, which is the
// parameter code.
TlmExportTable TTlm_Frame::exportTable() const {
    QStringList headers;
    std::vector<TlmExportPoint> points;
    for (int i = 0; i < vsl_->Count(); ++i) {
        TVSeria *s = vsl_->Seria(i);
        if (!s->series()->active())
            continue;
        // Taken before the heading is added, so it is the index of the column about to be created.
        // The loop index i would not do, because skipped series leave no column.
        const int column = static_cast<int>(headers.size());
        const QListWidgetItem *row = clb_->item(s->Key);
        headers << (row ? row->text() : QString()) + QLatin1Char(' ') + s->series()->title();
        const auto &d = s->series()->data();
        for (int p = 0; p < d.count(); ++p)
            if (!d.isNull(p))
                points.push_back({d.x(p), d.y(p), column});
    }
    return buildTlmExportTable(headers, std::move(points));
}

// Gives the project's export folder with a closing slash and creates it if needed. An empty result
// means there is no usable project folder, and the caller then suggests the home directory.
QString TTlm_Frame::exportFolder() const {
    if (!JVProjectInfo)
        return {};
    QString folder;
    JVProjectInfo->GetProjectFolder(folder);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || !QDir(folder).exists())
        return {};
    QDir project(folder);
    if (!project.mkpath(QStringLiteral("History/Exported")))
        return {};
    return project.absoluteFilePath(QStringLiteral("History/Exported")) + QLatin1Char('/');
}

// Exports the visible series and opens the file. The number of columns is tested first, so that
// the user is not asked for a file name in vain.
void TTlm_Frame::ActExcelExecute() {
    int shown = 0;
    for (int i = 0; i < vsl_->Count(); ++i)
        shown += vsl_->Seria(i)->series()->active() ? 1 : 0;
    if (shown > kTlmMaxExportColumns) {
        platform::showMessageBox(QStringLiteral("Ошибка"),
                                 QStringLiteral("Показано рядов: %1. Лист принимает не более %2 столбцов данных.")
                                     .arg(shown)
                                     .arg(kTlmMaxExportColumns),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    const QString folder = exportFolder();
    const QString suggested = (folder.isEmpty() ? QDir::homePath() + QLatin1Char('/') : folder) +
                              QStringLiteral("данные телеизмерений.xlsx");
    // AskExportFile, when set, takes the place of the dialog, as OpenFile does for opening the
    // result; both allow a run without user interaction. An empty answer cancels the export
    // without a message.
    const QString chosen = AskExportFile ? AskExportFile(suggested)
                                         : QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт данных"), suggested,
                                                                        QStringLiteral("Книга Excel (*.xlsx)"));
    if (chosen.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString written, error;
    bool ok = false;
    // Exceptions are caught here so that the wait cursor is taken back in each case and the reason
    // appears in the message below.
    try {
        ok = writeTlmExport(exportTable(), chosen, &written, &error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        platform::showMessageBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось записать файл ") + chosen +
                                                                (error.isEmpty() ? QString() : QStringLiteral(": ") + error),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    // Stored just after a successful write, with the path reported by the writer.
    LastExportFile = written;
    const bool opened = OpenFile ? OpenFile(written) : QDesktopServices::openUrl(QUrl::fromLocalFile(written));
    // The export itself has succeeded at this point, so a failure to open the file is no error;
    // the message tells the user where the data is.
    if (!opened)
        platform::showMessageBox(QStringLiteral("Экспорт данных"), QStringLiteral("Данные записаны в файл ") + written,
                                 platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
}
