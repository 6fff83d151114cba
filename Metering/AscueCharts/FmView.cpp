/*
 * Shows value profiles over time as a chart or as a table with statistics, and exports, saves and
 * loads them. InitView has the data source refresh itself; its OnDataRefreshed callback, wired in
 * LoadFromStream, runs RefreshData, which refreshes the profile list, and the list's OnChanged
 * leads to RefreshView, which redoes caption, axis, statistics and table. Table, statistics box
 * and chart refer to the same profile list, and a highlight in one is carried to the others behind
 * guards that stop echoes. Action states are recomputed from the data by UpdateActions, on a timer
 * and after commands.
 */
#include "FmView.h"

#include "ChartStream.h"
#include "FmPreview.h"
#include "MyDiags.h"
#include "MySys.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/Report/Workbook.h"
#include "Platform/Report/Writers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QSaveFile>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace fmt = platform::format;
namespace rp = platform::report;
using platform::chart::ChartAxis;

// Hooks for dragging things onto a chart, shared by all windows. While the first is unset, drags
// are refused; while the second is unset, a drop does nothing.
TChartDragOverProc DoOnChartDragOver;
TChartDragDropProc DoOnChartDragDrop;

namespace {

// Starts from a copy of the program's format settings and overrides two patterns. The copy is made
// once, on first use, so later changes to the program's settings do not reach these windows.
fmt::FormatSettings makeViewSettings() {
    fmt::FormatSettings s = fmt::formatSettings();
    s.shortDateFormat = "dd.mm.yy";
    s.longTimeFormat = "hh:nn";
    return s;
}

fmt::FormatSettings &viewSettings() {
    static fmt::FormatSettings s = makeViewSettings();
    return s;
}

QString q(const std::string &s) { return QString::fromStdString(s); }

// Delphi colours $00BBGGRR as the window gives them.
const QColor kFocusEmpty(0xDA, 0xDA, 0xC0);
const QColor kFocusCell(0xFF, 0xFF, 0xBB);
const QColor kOrange(0xFF, 0x80, 0x40);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kRed(0xFF, 0x00, 0x00);

int textWidth(const QWidget *w, const QString &t) { return w->fontMetrics().horizontalAdvance(t); }

class WaitCursor {
  public:
    // Qt stacks override cursors, so nested instances unwind correctly as long as each one is a
    // local variable. The destructor also runs when an exception leaves the scope.
    explicit WaitCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The glow behind the progress picture: 11 rounded rectangles from the panel colour to white.
class ProgressGlow : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QColor base = palette().color(QPalette::Window);
        for (int i = 0; i <= 10; ++i) {
            // Step 0 has the panel's colour and step 10 is white, each drawn one pixel further in.
            // With a red part of 200, step 5 gives 200 + 55 * 0.5 = 227.
            const double t = i / 10.0;
            QColor c(static_cast<int>(base.red() + (255 - base.red()) * t),
                     static_cast<int>(base.green() + (255 - base.green()) * t),
                     static_cast<int>(base.blue() + (255 - base.blue()) * t));
            p.setPen(c);
            p.setBrush(c);
            p.drawRoundedRect(rect().adjusted(i, i, -i - 1, -i - 1), 10, 10);
        }
        p.setPen(QColor(0x40, 0x80, 0xFF));
        p.setBrush(Qt::NoBrush);
        const QRect r = rect().adjusted(14, 14, -15, -15);
        p.drawRect(r);
        // Three strokes at a quarter, half and three quarters of the width, reaching 2/4, 3/4 and
        // 2/4 of the height.
        for (int k = 1; k < 4; ++k)
            p.drawLine(r.left() + r.width() * k / 4, r.bottom(), r.left() + r.width() * k / 4,
                       r.bottom() - r.height() * (k % 2 ? 2 : 3) / 4);
    }
};

} // namespace

const fmt::FormatSettings &ViewFormatSettings() { return viewSettings(); }
// The settings are shared, so this affects all windows. Cells are formatted when painted and show
// the new separator at their next repaint, which is not requested here.
void SetViewDecimalSeparator(char separator) { viewSettings().decimalSeparator = separator; }

std::string FormatValue(double x, const TValueFormat &f, const fmt::FormatSettings &s) {
    try {
        // Zero is handled apart because it has no logarithm; it is written without decimals
        // whatever FracMin says.
        if (std::fabs(x) == 0)
            return "0";
        const double lg = std::log10(std::fabs(x));
        // Infinity and NaN end up here and are shown as zero.
        if (!std::isfinite(lg))
            return "0";
        // The count of decimals follows from the size of the number. With SignDig 4, FracMax 4 and
        // FracMin 0, 12.3456 has k = 1 + 1 - 4 = -2 and becomes 12.35; 0.00123 would need 6
        // decimals, is held to 4 and becomes 0.0012; 12345 has k = 1 and gets none.
        const int k = static_cast<int>(std::floor(lg)) + 1 - f.SignDig;
        int frac = k < 0 ? std::min(-k, f.FracMax) : 0;
        // FracMin is applied last and wins if it is larger than FracMax. The form's two boxes keep
        // it from being larger.
        frac = std::max(frac, f.FracMin);
        std::string mask = "0";
        if (frac > 0)
            mask += "." + std::string(static_cast<size_t>(frac), '0');
        return fmt::formatFloat(mask, x, s);
    } catch (...) {
        return "0";
    }
}

// Tells whether a reading is not lower than the one before it. NaN marks an empty cell and is
// skipped: in 100, NaN, 99.5 the last value is compared with 100 and fails. Empty cells, rows out
// of range and the first value of a column pass.
bool TabloOK(const std::vector<double> &column, int row) {
    if (row < 0 || static_cast<size_t>(row) >= column.size() || std::isnan(column[static_cast<size_t>(row)]))
        return true;
    for (int r = row - 1; r >= 0; --r) {
        const double prev = column[static_cast<size_t>(r)];
        if (std::isnan(prev))
            continue;
        // Comparing as float ignores differences below its precision of about seven digits, so
        // 1000.00001 followed by 1000 does not count as a fall.
        return static_cast<float>(prev) <= static_cast<float>(column[static_cast<size_t>(row)]);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Table model

TViewTableModel::TViewTableModel(TFrmViewData *form) : QAbstractTableModel(form), m_form(form) {}

int TViewTableModel::rowCount(const QModelIndex &parent) const {
    // A valid parent means the view asks for the children of a row; answering 0 keeps the table
    // flat inside the tree view.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TViewTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

void TViewTableModel::Clear() {
    beginResetModel();
    m_rows.clear();
    m_columns.clear();
    m_focusRow = m_focusCol = -1;
    endResetModel();
}

void TViewTableModel::BeginFill(bool periodic) {
    // Opens a model reset that stays open until EndFill, so rows and columns can be added without
    // a notice for each. Each BeginFill needs its EndFill, or the views never learn of the new
    // content.
    beginResetModel();
    m_rows.clear();
    m_columns.clear();
    m_periodic = periodic;
    // The focus indexes belong to the old rows and columns, so they are dropped with them.
    m_focusRow = m_focusCol = -1;
}

void TViewTableModel::EndFill() { endResetModel(); }

QString TViewTableModel::CellText(int row, int col) const {
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= m_rows.size() || static_cast<size_t>(col) >= m_columns.size())
        return {};
    if (col == 0)
        return m_form->TimeText(row);
    TVProfilList *vpl = m_form->VPL.get();
    // The tag carries both profile and direction: a value from 0 up is the forward side of that
    // profile, a negative one is the complement of the index for the reverse side. So ~0 is -1 and
    // ~2 is -3, and profile 0 still has two distinct tags.
    const int tag = m_columns[static_cast<size_t>(col)].Tag;
    const size_t i = static_cast<size_t>(tag >= 0 ? tag : ~tag);
    // The columns are refilled separately from the list, so a tag may for a while point past the
    // list's end; such cells stay blank.
    if (!vpl || i >= vpl->Count())
        return {};
    const TVProfil *p = vpl->Items(i);
    const Row &r = m_rows[static_cast<size_t>(row)];
    try {
        if (m_periodic) {
            // A side reported as null shows this text in all of its rows, while CellValue returns
            // NaN for it.
            if (tag >= 0 ? p->IsNull_1() : p->IsNull_2())
                return QStringLiteral("000");
            const TDataPoint pt = tag >= 0 ? p->GetData1(static_cast<size_t>(r.Idx)) : p->GetData2(static_cast<size_t>(r.Idx));
            if (pt.Y == NULL_POINT)
                return {};
            return m_form->Format(pt.Y);
        }
        // In a table without a period each row holds one point index per profile, and -1 means
        // that the profile has no point at that second.
        const int k = i < r.LST.size() ? r.LST[i] : -1;
        if (k < 0)
            return {};
        return m_form->Format(p->GetData1(static_cast<size_t>(k)).Y);
    } catch (const std::out_of_range &) {
        // A row beyond a profile's own points surfaces as out_of_range and leaves the cell blank.
        return {};
    }
}

// The numeric twin of CellText, used for comparing cells. Both must pick the same point for a
// cell, or the colours will not fit the text. NaN stands for no value, and the time column gives
// NaN too.
double TViewTableModel::CellValue(int row, int col) const {
    if (col <= 0 || static_cast<size_t>(col) >= m_columns.size() || row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return NAN;
    TVProfilList *vpl = m_form->VPL.get();
    const int tag = m_columns[static_cast<size_t>(col)].Tag;
    const size_t i = static_cast<size_t>(tag >= 0 ? tag : ~tag);
    if (!vpl || i >= vpl->Count())
        return NAN;
    const TVProfil *p = vpl->Items(i);
    const Row &r = m_rows[static_cast<size_t>(row)];
    try {
        if (m_periodic) {
            if (tag >= 0 ? p->IsNull_1() : p->IsNull_2())
                return NAN;
            const TDataPoint pt = tag >= 0 ? p->GetData1(static_cast<size_t>(r.Idx)) : p->GetData2(static_cast<size_t>(r.Idx));
            return pt.Y == NULL_POINT ? NAN : pt.Y;
        }
        const int k = i < r.LST.size() ? r.LST[i] : -1;
        return k < 0 ? NAN : p->GetData1(static_cast<size_t>(k)).Y;
    } catch (const std::out_of_range &) {
        return NAN;
    }
}

// Applies the rule of TabloOK to the live table through CellValue. The walk upwards ends at the
// first value found, so it is long only where many empty cells lie above.
bool TViewTableModel::CellTabloOK(int row, int col) const {
    // Walk back over the empty cells of the column; compare with the nearest value.
    const double cur = CellValue(row, col);
    if (std::isnan(cur))
        return true;
    for (int r = row - 1; r >= 0; --r) {
        const double prev = CellValue(r, col);
        if (std::isnan(prev))
            continue;
        return static_cast<float>(prev) <= static_cast<float>(cur);
    }
    return true;
}

// Picks the background in order of rank: the cross of focused row and column first, then empty
// cells, then readings that fall below the previous one. Inside the cross a falling reading gets
// its own colour, so it can still be told apart. An invalid colour means the view's normal
// background.
QColor TViewTableModel::CellColor(int row, int col) const {
    const bool tablo = m_form->VPL && m_form->VPL->Mode() == plmTablo;
    const bool empty = CellEmpty(row, col);
    // With the focused column hidden the cross is not drawn at all, not even along the row.
    const bool focusVisible = m_focusCol >= 0 && !m_form->Tree->isColumnHidden(m_focusCol);
    if (focusVisible && (row == m_focusRow || col == m_focusCol)) {
        if (empty)
            return kFocusEmpty;
        if (tablo && col > 0)
            return CellTabloOK(row, col) ? kFocusCell : kOrange;
        return kFocusCell;
    }
    if (empty)
        return kSilver;
    if (tablo && col > 0 && !CellTabloOK(row, col))
        return kRed;
    return {};
}

QVariant TViewTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Text and colour are worked out on demand and not stored, so a changed number format or
        // focus needs only a repaint of the viewport, no refill.
        return CellText(index.row(), index.column());
    case Qt::BackgroundRole: {
        const QColor c = CellColor(index.row(), index.column());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TViewTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || static_cast<size_t>(section) >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[static_cast<size_t>(section)].Caption;
    if (role == Qt::ToolTipRole)
        return m_columns[static_cast<size_t>(section)].Hint;
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

namespace {

// Widens a column that is not at its minimum width when a painted text needs more room.
class WideningDelegate : public QStyledItemDelegate {
  public:
    WideningDelegate(TViewTable *view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const auto &cols = m_view->Model()->Columns();
        const int c = index.column();
        if (c < 0 || static_cast<size_t>(c) >= cols.size())
            return;
        const int need = option.fontMetrics.horizontalAdvance(index.data().toString()) + 16;
        QHeaderView *h = m_view->header();
        const int width = h->sectionSize(c);
        const auto &col = cols[static_cast<size_t>(c)];
        // A column at exactly its minimum is left narrow, which is how a header click keeps it
        // collapsed; FillTree starts columns one pixel wider to let them grow. A MaxWidth of 0
        // means no limit. The resize is queued because it must not happen inside painting, and it
        // checks the width again, as several cells may have queued one before the first runs.
        if (width > col.MinWidth && width < need && (col.MaxWidth <= 0 || need <= col.MaxWidth))
            QMetaObject::invokeMethod(h, [h, c, need] { if (h->sectionSize(c) < need) h->resizeSection(c, need); },
                                      Qt::QueuedConnection);
    }

  private:
    TViewTable *m_view;
};

} // namespace

TViewTable::TViewTable(TFrmViewData *form) : QTreeView(form), m_form(form), m_model(new TViewTableModel(form)) {
    setItemDelegate(new WideningDelegate(this));
    setObjectName(QStringLiteral("Tree"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(m_model);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    // Only a low floor for all columns; the real limits of each column are enforced by the
    // sectionResized handler in the window.
    header()->setMinimumSectionSize(8);
}

void TViewTable::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTreeView::currentChanged(current, previous);
    // The model must know the new focus before the repaint, since CellColor reads it. The form
    // comes last, because SelectStatistics may move the current cell and so enter this method
    // again.
    m_model->SetFocus(current.row(), current.column());
    viewport()->update();
    m_form->TableFocusChanged(current.row(), current.column());
}

// ---------------------------------------------------------------------------------------------
// The window

TFrmViewData::TFrmViewData(QWidget *owner) : QMainWindow(owner) {
    setObjectName(QStringLiteral("FrmViewData"));
    // Closing the window deletes it, so it must be created with new, and no pointer to it may be
    // used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(760, 520);

    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    setCentralWidget(central);

    PnlChart = new QWidget(central);
    PnlChart->setObjectName(QStringLiteral("PnlChart"));
    auto *cl = new QVBoxLayout(PnlChart);
    cl->setContentsMargins(0, 0, 0, 0);
    Chart = new TChart(PnlChart);
    Chart->setObjectName(QStringLiteral("Chart"));
    cl->addWidget(Chart);
    lay->addWidget(PnlChart);

    PnlGrid = new QWidget(central);
    PnlGrid->setObjectName(QStringLiteral("PnlGrid"));
    auto *gl = new QHBoxLayout(PnlGrid);
    gl->setContentsMargins(0, 0, 0, 0);
    Tree = new TViewTable(this);
    // The table's constructor takes the form, which it also needs for callbacks, so the widget is
    // moved into its panel afterwards.
    Tree->setParent(PnlGrid);
    gl->addWidget(Tree, 1);
    buildStatPanel();
    gl->addWidget(PnlStat);
    lay->addWidget(PnlGrid);
    PnlGrid->hide();

    // Progress panel over the client area.
    PnlProgress = new QFrame(central);
    // The panel is in no layout: it floats over the content and is centred by positionProgress.
    PnlProgress->setObjectName(QStringLiteral("PnlProgress"));
    static_cast<QFrame *>(PnlProgress)->setFrameShape(QFrame::Box);
    PnlProgress->setAutoFillBackground(true);
    PnlProgress->resize(320, 110);
    auto *pl = new QHBoxLayout(PnlProgress);
    auto *glow = new ProgressGlow(PnlProgress);
    glow->setFixedSize(72, 72);
    pl->addWidget(glow);
    auto *pr = new QVBoxLayout;
    LblProgress = new QLabel(PnlProgress);
    LblProgress->setObjectName(QStringLiteral("LblProgress"));
    QFont bf = LblProgress->font();
    bf.setBold(true);
    LblProgress->setFont(bf);
    LblDB = new QLabel(PnlProgress);
    LblDB->setObjectName(QStringLiteral("LblDB"));
    ProgressBar = new QProgressBar(PnlProgress);
    ProgressBar->setRange(0, 100);
    pr->addWidget(LblProgress);
    pr->addWidget(LblDB);
    pr->addWidget(ProgressBar);
    pl->addLayout(pr, 1);
    PnlProgress->hide();

    // The chart.
    Chart->setMinimumSize(200, 150);
    Chart->title()->setText(QStringLiteral("график"));
    Chart->title()->setVisible(false);
    Chart->setZoomAnimated(true);
    Chart->setView3D({});
    ChartAxis *bottom = Chart->bottomAxis();
    bottom->setDateTime(true);
    bottom->setDateTimeFormat(QStringLiteral("dd.mm.yy hh:mm"));
    bottom->setLabelsAngle(90);
    bottom->setValueFormat(QStringLiteral("#,##0.000"));
    bottom->setMinorTicksVisible(false);
    ChartAxis *left = Chart->leftAxis();
    left->setValueFormat(QStringLiteral("0.###"));
    left->setIncrement(0.001);
    left->setMinorTickCount(4);
    left->setAxisVisible(false);
    left->setTitle(QStringLiteral("параметр электроэнергии"));
    left->setTitleAngle(90);
    Chart->rightAxis()->setVisible(false);
    Chart->topAxis()->setVisible(false);
    auto *lg = Chart->legend();
    lg->setAlignment(platform::chart::LegendAlignment::Left);
    lg->setMaxRows(100);
    lg->setFrameVisible(false);
    lg->setShadowSize(0);
    lg->setHorizMargin(41);
    lg->setVertMargin(1);
    lg->setDividingLinesColor(kOrange);

    Chart->setAxisLabelsHandler([this](ChartAxis *axis, const std::vector<double> &) {
        // Starts a new measurement of the left labels. The width is zeroed here, raised by the
        // label handler below and applied in afterChartDraw.
        if (axis == Chart->leftAxis())
            LeftAxisLabelsWidth = 0;
    });
    Chart->setAxisLabelHandler([this](ChartAxis *axis, double value, const QString &text) -> QString {
        if (axis == Chart->bottomAxis()) {
            const QString t = q(fmt::formatDateTime("dd.mm.yy hh:mm", value, viewSettings()));
            // A full text has 14 characters, with the date in the first 8 and the time from
            // position 9. So 05.03.24 10:30 is shown as 10:30, and 05.03.24 00:00 as the date,
            // which marks where a day begins.
            if (t.size() < 14)
                return t;
            if (t.mid(9, 5) != QStringLiteral("00:00"))
                return t.mid(9, 5);
            return t.left(8) + QStringLiteral("  ");
        }
        if (axis == Chart->leftAxis()) {
            const auto f = [](double v) { return q(fmt::formatFloat("0.###", v, viewSettings())); };
            const QString t = f(value);
            const double lo = axis->minimum(), hi = axis->maximum();
            // Labels at either end of the axis, or reading the same as one of them, are left out
            // of the measurement, so only the inner labels decide the width.
            if (t != f(hi) && t != f(lo) && value > lo && value < hi)
                LeftAxisLabelsWidth = std::max(LeftAxisLabelsWidth, QFontMetrics(axis->labelsFont()).horizontalAdvance(t));
            return t;
        }
        return text;
    });
    connect(Chart, &TChart::afterDraw, this, [this](QPainter *) { afterChartDraw(); });
    connect(Chart, &TChart::zoomed, this, [this](Qt::KeyboardModifiers mods) {
        // Putting an axis back on automatic cancels the zoom in that direction: Ctrl leaves only
        // the time axis zoomed, Shift only the value axis.
        if (mods & Qt::ControlModifier)
            Chart->leftAxis()->setAutomatic(true);
        if (mods & Qt::ShiftModifier)
            Chart->bottomAxis()->setAutomatic(true);
    });
    connect(Chart, &TChart::zoomUndone, this, [this](Qt::KeyboardModifiers) {
        // Leaving the zoom must bring back the axis rule found by CheckLeftAxisZeroBased2, where
        // an end that is not automatic stands at zero.
        Chart->leftAxis()->setAutomaticMinimum(LAxisAutoMin);
        Chart->leftAxis()->setAutomaticMaximum(LAxisAutoMax);
        if (!LAxisAutoMin)
            Chart->leftAxis()->setMinimum(0);
        if (!LAxisAutoMax)
            Chart->leftAxis()->setMaximum(0);
    });
    connect(Chart, &TChart::seriesClicked, this,
            [this](platform::chart::ChartSeries *s, int, Qt::MouseButton, Qt::KeyboardModifiers mods, QPoint) {
                SeriesClicked(s, mods);
            });
    connect(Chart, &TChart::legendClicked, this,
            [this](int item, Qt::MouseButton, Qt::KeyboardModifiers mods) { LegendClicked(item, mods); });
    Chart->setAcceptDrops(true);
    connect(Chart, &TChart::dragEntered, this, [this](QDragEnterEvent *e) {
        bool accept = false;
        if (DoOnChartDragOver)
            DoOnChartDragOver(Chart, e, accept);
        if (accept)
            e->acceptProposedAction();
        else
            e->ignore();
    });
    // Qt asks again on each move during a drag, so the hook decides here as it does on entry.
    connect(Chart, &TChart::dragMoved, this, [this](QDragMoveEvent *e) {
        bool accept = false;
        if (DoOnChartDragOver)
            DoOnChartDragOver(Chart, e, accept);
        if (accept)
            e->acceptProposedAction();
        else
            e->ignore();
    });
    connect(Chart, &TChart::dropped, this, [this](QDropEvent *e) {
        if (DoOnChartDragDrop)
            DoOnChartDragDrop(Chart, e);
    });

    // The list of value profiles.
    VPL = std::make_unique<TVProfilList>();
    VPL->SetChart(Chart);
    // The list gets the addresses of these two pointers, not their values, since both are set or
    // replaced later. The members must therefore outlive the list.
    VPL->SetProfilsAlg(&ProfilsAlg);
    VPL->SetBaseLine(&BaseLine);
    VPL->OnChanged = [this](TVProfilList *) { doVPLChanged(); };
    VPL->OnProfilHighlighted = [this](TVProfilList *, int index, bool on) { ProfilHighlighted(index, on); };
    VPL->OnProfilChanged = [this](TLineSeries *s, int index) { SeriesShownOrHidden(s, index); };
    Interval = std::make_unique<TInterval>();

    connect(Tree->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { HeaderClicked(c, QGuiApplication::keyboardModifiers()); });
    connect(Tree->header(), &QHeaderView::sectionResized, this, [this](int c, int, int w) {
        const auto &cols = Tree->Model()->Columns();
        if (c < 0 || static_cast<size_t>(c) >= cols.size())
            return;
        const auto &col = cols[static_cast<size_t>(c)];
        int nw = std::max(w, col.MinWidth);
        if (col.MaxWidth > 0)
            nw = std::min(nw, col.MaxWidth);
        // The resize calls this handler again, now with a width inside the limits, and the chain
        // ends there. Width 0 is left alone, as hidden sections have it.
        if (nw != w && w > 0)
            Tree->header()->resizeSection(c, nw);
    });

    createActions();
    CBxCaption->view()->installEventFilter(this);
    // State that the actions depend on can change without any action of this window, so it is
    // polled four times a second.
    auto *idle = new QTimer(this);
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TFrmViewData::UpdateActions);
    idle->start();
    UpdateActions();
}

TFrmViewData::~TFrmViewData() {
    try {
        // The interval's callback leads to InitView, so it is cut off before anything is taken
        // apart.
        if (ProfilsAlg)
            ProfilsAlg->Interval().OnChanged = nullptr;
        // The list holds the address of ProfilsAlg and goes first; the object behind that pointer
        // is deleted after it.
        VPL.reset();
        Interval.reset();
        delete ProfilsAlg;
        ProfilsAlg = nullptr;
    } catch (...) {
        MsgError(QStringLiteral("Ошибка процедуры TFrmViewData.FormDestroy"));
    }
}

void TFrmViewData::buildStatPanel() {
    PnlStat = new QGroupBox(QStringLiteral(" статистика профиля "), PnlGrid);
    PnlStat->setObjectName(QStringLiteral("PnlStat"));
    PnlStat->setFixedWidth(210);
    auto *v = new QVBoxLayout(PnlStat);
    CBxCaption = new QComboBox(PnlStat);
    CBxCaption->setObjectName(QStringLiteral("CBxCaption"));
    CBxCaption->setMaxVisibleItems(20);
    CBxCaption->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CBxCaption->setMinimumContentsLength(12);
    v->addWidget(CBxCaption);
    auto *form = new QFormLayout;
    // The order of these captions is tied to the label indexes that SelectStatistics fills, from 0
    // for the count to 6 for the integral.
    const char *names[7] = {"значений :", "нулевых :", "пропущенных :", "минимум :", "максимум :", "перепад :", "интеграл :"};
    for (int i = 0; i < 7; ++i) {
        LblStat[i] = new QLabel(QStringLiteral("---"), PnlStat);
        LblStat[i]->setObjectName(QStringLiteral("LblStat%1").arg(i));
        LblStat[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(QString::fromUtf8(names[i]), LblStat[i]);
    }
    v->addLayout(form);
    auto *fb = new QGroupBox(QStringLiteral("формат чисел"), PnlStat);
    auto *ff = new QFormLayout(fb);
    auto spin = [&](const char *name) {
        auto *s = new QSpinBox(fb);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 9);
        // Values are set before the signals are connected below, so building the panel does not
        // run ApplyValueFormat.
        s->setValue(4);
        return s;
    };
    EdtSignDig = spin("EdtSignDig");
    EdtSignDig->setMinimum(1);
    EdtFracMax = spin("EdtFracMax");
    EdtFracMin = spin("EdtFracMin");
    ff->addRow(QStringLiteral("значащих цифр, минимально"), EdtSignDig);
    ff->addRow(QStringLiteral("дробных цифр, максимально"), EdtFracMax);
    ff->addRow(QStringLiteral("дробных цифр, минимально"), EdtFracMin);
    v->addWidget(fb);
    v->addStretch(1);

    connect(CBxCaption, &QComboBox::currentIndexChanged, this, [this](int i) { SelectStatistics(i); });
    connect(EdtSignDig, &QSpinBox::valueChanged, this, [this](int) { ApplyValueFormat(); });
    connect(EdtFracMax, &QSpinBox::valueChanged, this, [this](int v) {
        // Each box pushes the other to keep minimum at or below maximum: lowering the maximum from
        // 4 to 2 with a minimum of 4 sets the minimum to 2. The other handler then finds the pair
        // in order, so the calls do not go round in circles.
        if (EdtFracMin->value() > v)
            EdtFracMin->setValue(v);
        ApplyValueFormat();
    });
    connect(EdtFracMin, &QSpinBox::valueChanged, this, [this](int v) {
        if (EdtFracMax->value() < v)
            EdtFracMax->setValue(v);
        ApplyValueFormat();
    });
}

void TFrmViewData::createActions() {
    MenuData = menuBar()->addMenu(QStringLiteral("Данные"));
    auto act = [this](const char *name, const QString &caption, const QKeySequence &key) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the window makes its shortcut work even when it is in no menu, as
        // with ActBiDir, ActSum and ActViewChartSecret.
        addAction(a);
        return a;
    };
    ActViewRefresh = act("ActViewRefresh", QStringLiteral("Обновить данные"), Qt::Key_F5);
    ActChartPreview = act("ActChartPreview", QStringLiteral("Предварительный просмотр..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    ActChartToExcel = act("ActChartToExcel", QStringLiteral("Экспорт в Excel"), QKeySequence(Qt::CTRL | Qt::Key_E));
    ActViewChart = act("ActViewChart", QStringLiteral("График"), Qt::Key_F7);
    ActViewGrid = act("ActViewGrid", QStringLiteral("Таблица"), Qt::Key_F8);
    ActViewHhr = act("ActViewHhr", QStringLiteral("30-минутный профиль"), QKeySequence(Qt::ALT | Qt::Key_F1));
    ActViewDay = act("ActViewDay", QStringLiteral("Суточный профиль"), QKeySequence(Qt::ALT | Qt::Key_F2));
    ActViewMon = act("ActViewMon", QStringLiteral("Месячный профиль"), QKeySequence(Qt::ALT | Qt::Key_F3));
    ActBiDir = act("ActBiDir", QStringLiteral("Перетоки"), QKeySequence(Qt::ALT | Qt::Key_F10));
    ActSum = act("ActSum", QStringLiteral("Нарастающий итог"), QKeySequence(Qt::ALT | Qt::Key_F9));
    ActProf = act("ActProf", QStringLiteral("Профиль нагрузки"), QKeySequence(Qt::ALT | Qt::Key_F5));
    ActBal = act("ActBal", QStringLiteral("Суммарное потребление/баланс"), QKeySequence(Qt::ALT | Qt::Key_F6));
    ActDif = act("ActDif", QStringLiteral("Небаланс абсолютный"), QKeySequence(Qt::ALT | Qt::Key_F7));
    ActRel = act("ActRel", QStringLiteral("Небаланс относительный"), QKeySequence(Qt::ALT | Qt::Key_F8));
    ActSaveToFile = act("ActSaveToFile", QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S));
    ActViewChartSecret = act("ActViewChartSecret", QStringLiteral("ActViewChartSecret"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7));
    for (QAction *a : {ActViewChart, ActViewGrid, ActViewHhr, ActViewDay, ActViewMon, ActBiDir, ActSum, ActProf, ActBal,
                       ActDif, ActRel})
        a->setCheckable(true);

    MenuData->addAction(ActViewRefresh);
    MenuData->addSeparator();
    MenuData->addAction(ActViewChart);
    MenuData->addAction(ActViewGrid);
    MenuData->addSeparator();
    MenuData->addAction(ActViewHhr);
    MenuData->addAction(ActViewDay);
    MenuData->addAction(ActViewMon);
    MenuData->addSeparator();
    MenuBiDir = new QAction(QStringLiteral("Обработка перетоков"), this);
    MenuBiDir->setCheckable(true);
    MenuBiDir->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // The menu entry is a stand-alone twin that only triggers ActBiDir. Its own check mark is put
    // right by UpdateActions, which also hides it while ActBiDir is disabled. MenuSum works the
    // same way with ActSum.
    connect(MenuBiDir, &QAction::triggered, ActBiDir, &QAction::trigger);
    MenuData->addAction(MenuBiDir);
    MenuSum = MenuData->addAction(QStringLiteral("Нарастающий итог"));
    MenuSum->setCheckable(true);
    connect(MenuSum, &QAction::triggered, ActSum, &QAction::trigger);
    MenuConsumption = MenuData->addMenu(QStringLiteral("Потребление"));
    MenuConsumption->addAction(ActProf);
    auto *bal = MenuConsumption->addAction(QStringLiteral("Баланс/Суммарное потребление"));
    bal->setCheckable(true);
    connect(bal, &QAction::triggered, ActBal, &QAction::trigger);
    // This twin copies state directly whenever ActBal changes, so UpdateActions does not have to
    // know it.
    connect(ActBal, &QAction::changed, bal, [this, bal] {
        bal->setEnabled(ActBal->isEnabled());
        bal->setChecked(ActBal->isChecked());
    });
    MenuConsumption->addAction(ActDif);
    MenuConsumption->addAction(ActRel);
    MenuData->addSeparator();
    MenuData->addAction(ActChartPreview);
    MenuData->addAction(ActChartToExcel);
    MenuData->addAction(ActSaveToFile);

    connect(ActViewRefresh, &QAction::triggered, this, [this] {
        // The question is asked only if the pointer is set and the flag behind it is true.
        if (pRefreshConfirmation && *pRefreshConfirmation &&
            !MsgDbYesNo(QStringLiteral("Обновить данные?"), dbiExchange, this))
            return;
        try {
            // EAbort is caught apart and stays silent, since it stands for a cancelled operation;
            // other exceptions are shown to the user.
            InitView();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            MsgError(QString::fromUtf8(e.what()));
        }
    });
    connect(ActChartPreview, &QAction::triggered, this, [this] {
        const Qt::WindowStates st = windowState();
        showMaximized();
        {
            TFrmPreview preview(nullptr);
            FrmPreview = &preview;
            // The chart has to be set before the title text, because setText runs the preview's
            // handler, which writes the line into the chart. The preview only borrows the chart;
            // exec is modal, and the inner block ends the dialog before the window state is
            // restored.
            preview.Chart = Chart;
            preview.Edit->setText(Chart->title()->lines().value(0));
            preview.setWindowState(Qt::WindowMaximized);
            preview.exec();
            FrmPreview = nullptr;
        }
        setWindowState(st);
        // The preview may have changed the title and switches colours while painting, so the chart
        // is drawn afresh.
        Chart->scheduleRepaint();
    });
    connect(ActChartToExcel, &QAction::triggered, this, &TFrmViewData::ChartToExcel);
    connect(ActViewChart, &QAction::triggered, this, [this] {
        SetActiveView(avChart);
        UpdateActions();
    });
    connect(ActViewGrid, &QAction::triggered, this, [this] {
        SetActiveView(avGrid);
        UpdateActions();
    });
    // Runs a command with the usual error handling and then calls UpdateActions in any case. That
    // is needed after a failure too, because a checkable action has already flipped its mark
    // although the list may not have changed.
    auto guarded = [this](const std::function<void()> &f) {
        try {
            f();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            MsgError(QString::fromUtf8(e.what()));
        }
        UpdateActions();
    };
    connect(ActViewHhr, &QAction::triggered, this, [this, guarded] { guarded([this] { VPL->SetHhrDayMon(hdmNone); }); });
    connect(ActViewDay, &QAction::triggered, this, [this, guarded] {
        guarded([this] {
            // Half-hour data is summed up to days; data of another period is shown as it is.
            VPL->SetHhrDayMon(ProfilsAlg && SamePeriods(ProfilsAlg->Period(), ap30MIN) ? hdmDay : hdmNone);
        });
    });
    connect(ActViewMon, &QAction::triggered, this, [this, guarded] {
        guarded([this] {
            // Monthly source data needs no summing, so the mode is switched off for it; shorter
            // periods are summed up to months.
            VPL->SetHhrDayMon(ProfilsAlg && SamePeriods(ProfilsAlg->Period(), ap1MONTH) ? hdmNone : hdmMon);
        });
    });
    connect(ActBiDir, &QAction::triggered, this, [this, guarded](bool checked) {
        guarded([this, checked] {
            // The action means both directions are treated, while the list stores the opposite,
            // hence the negation.
            VPL->SetUniDir(!checked);
            notifyAfterAction();
        });
    });
    connect(ActSum, &QAction::triggered, this, [this, guarded](bool checked) {
        guarded([this, checked] {
            VPL->SetGrowingSum(checked);
            notifyAfterAction();
        });
    });
    connect(ActProf, &QAction::triggered, this, [this, guarded] { guarded([this] { modeAction(plmProfs); }); });
    connect(ActBal, &QAction::triggered, this, [this, guarded] { guarded([this] { modeAction(plmSums); }); });
    connect(ActDif, &QAction::triggered, this, [this, guarded] { guarded([this] { modeAction(plmDifs); }); });
    connect(ActRel, &QAction::triggered, this, [this, guarded] { guarded([this] { modeAction(plmRels); }); });
    connect(ActSaveToFile, &QAction::triggered, this, [this] {
        try {
            if (ProfilsAlg)
                ProfilsAlg->Interval().SetKind(SavingIntervalKind);
            SaveToFile();
        } catch (const std::exception &e) {
            MsgError(QString::fromUtf8(e.what()));
        }
    });
    connect(ActViewChartSecret, &QAction::triggered, this, [this] {
        // Swaps the panels directly and passes by SetActiveView, so the chart appears even when
        // m_chartEnabled is false.
        const bool show = !PnlChart->isVisible();
        PnlChart->setVisible(show);
        PnlGrid->setVisible(!show);
    });
}

void TFrmViewData::modeAction(TVProfileListMode m) {
    VPL->SetMode(m);
    notifyAfterAction();
}

void TFrmViewData::notifyAfterAction() {
    // While the chart is on view, afterChartDraw tells the listener after each drawing. With the
    // chart hidden that does not happen, so the listener is told from here.
    if (!ActViewChart->isChecked())
        ConnectToChartEditor();
}

void TFrmViewData::SetProfilsAlg(TProfilsAlg *alg) {
    // This window owns the object it is given. Passing the current one must do nothing, as it
    // would otherwise be deleted and then kept in use.
    if (alg == ProfilsAlg)
        return;
    delete ProfilsAlg;
    ProfilsAlg = alg;
}

void TFrmViewData::positionProgress() {
    QWidget *c = centralWidget();
    PnlProgress->move((c->width() - PnlProgress->width()) / 2, (c->height() - PnlProgress->height()) / 2);
    PnlProgress->raise();
}

void TFrmViewData::SetProgressBarValue(uint8_t percent, const std::string &msg) {
    positionProgress();
    PnlProgress->show();
    const QString m = q(msg);
    // Called from long work that does not return to the event loop, so a new text is painted at
    // once. An unchanged text is skipped to avoid needless repaints.
    if (m != LblDB->text()) {
        LblDB->setText(m);
        LblDB->repaint();
    }
    // The caller's byte can go up to 255, so it is held to the bar's range.
    ProgressBar->setValue(std::min<int>(percent, 100));
}

void TFrmViewData::InitView() {
    if (!ProfilsAlg)
        return;
    // Paints the window before the long call, during which no ordinary repaint gets a turn.
    repaint();
    WaitCursor cursor(Qt::BusyCursor);
    // From now on a change of the interval reloads the data by itself.
    ProfilsAlg->Interval().OnChanged = [this](TInterval *) { InitView(); };
    LblProgress->setText(QStringLiteral("извлечение данных..."));
    positionProgress();
    PnlProgress->show();
    ProfilsAlg->OnProfilRefreshed = [this](uint8_t p, const std::string &m) { SetProgressBarValue(p, m); };
    // Cleans up on each way out, exceptions included. ProfilsAlg is tested again because it may
    // have been replaced or cleared while the refresh ran.
    struct Finally {
        TFrmViewData *w;
        ~Finally() {
            if (w->ProfilsAlg)
                w->ProfilsAlg->OnProfilRefreshed = nullptr;
            w->PnlProgress->hide();
        }
    } fin{this};
    ProfilsAlg->RefreshData();
}

void TFrmViewData::RefreshData() {
    LblProgress->setText(QStringLiteral("построение графика..."));
    ProgressBar->repaint();
    // The callback is in place only during the refresh; the guard below removes it and hides the
    // panel even if the refresh throws.
    VPL->OnVProfilRefreshed = [this](uint8_t p, const std::string &m) { SetProgressBarValue(p, m); };
    struct Finally {
        TFrmViewData *w;
        ~Finally() {
            w->ProgressBar->setValue(100);
            w->VPL->OnVProfilRefreshed = nullptr;
            w->LblProgress->setText(QStringLiteral("построение графика завершено"));
            w->PnlProgress->hide();
        }
    } fin{this};
    VPL->Refresh();
}

void TFrmViewData::doVPLChanged() {
    // The outside listener runs first, so anything it changes in the list is already in effect
    // when the view is rebuilt.
    if (OnVPLChanged)
        OnVPLChanged(VPL.get());
    RefreshView();
}

void TFrmViewData::RefreshView() {
    WaitCursor cursor(Qt::WaitCursor);
    struct Finally {
        TFrmViewData *w;
        ~Finally() { w->PnlProgress->hide(); }
    } fin{this};
    LblProgress->setText(QStringLiteral("настройка графика..."));
    positionProgress();
    PnlProgress->show();
    // The combo box holds raw pointers to the profiles' statistics, so it is emptied before
    // anything can select an old entry.
    ClearStatistics();
    // In this mode there is only a table: the chart is disabled, the table is brought up, and
    // SetActiveView refuses the chart until the mode changes.
    m_chartEnabled = VPL->Mode() != plmTablo;
    PnlChart->setEnabled(m_chartEnabled);
    if (!m_chartEnabled)
        SetActiveView(avGrid);
    LblProgress->setText(QStringLiteral("обработка данных..."));
    const std::string descr = ProfilsAlg ? ProfilsAlg->Interval().Descr(viewSettings()) : std::string();
    // The list's own caption goes in brackets between the form's caption and the interval's
    // description, and is left out with its brackets when empty.
    QString caption = VPL->Caption().empty() ? q(FormCaption) + QLatin1Char(' ') + q(descr)
                                             : q(FormCaption) + QStringLiteral(" (") + q(VPL->Caption()) +
                                                   QStringLiteral(") ") + q(descr);
    if (VPL->HhrDayMon() == hdmDay)
        caption += QStringLiteral(" [просуммировано по суткам]");
    else if (VPL->HhrDayMon() == hdmMon)
        caption += QStringLiteral(" [просуммировано по месяцам]");
    setWindowTitle(caption);
    if (VPL->Units())
        Chart->leftAxis()->setTitle(q(VPL->Units()->Capt()));
    // Only the first title line belongs to this method, so any further lines survive a refresh.
    QStringList lines = Chart->title()->lines();
    if (lines.isEmpty() || (lines.size() == 1 && lines[0].isEmpty()))
        lines = QStringList{caption};
    else
        lines[0] = caption;
    Chart->title()->setLines(lines);
    CheckLeftAxisZeroBased2();
    if (CBxCaption->count() > 0) {
        CBxCaption->setCurrentIndex(0);
        SelectStatistics(0);
    }
    LblProgress->setText(QStringLiteral("заполнение таблицы данными..."));
    // Periodic data gets one row for each interval of the base line; other data gets one row for
    // each distinct second that has a point.
    if (ProfilsAlg && ProfilsAlg->Periodical())
        FillTree();
    else
        FillTreeNoPrd();
    raise();
    UpdateActions();
}

void TFrmViewData::CheckLeftAxisZeroBased2() {
    // Both extremes start at zero, so the range includes zero in any case. Profiles from 3 to 8
    // leave lower at 0, so the axis is pinned to 0 below and stays automatic above.
    double upper = 0, lower = 0;
    for (size_t i = 0; i < VPL->Count(); ++i) {
        TVProfil *p = VPL->Items(i);
        if (p->Visible_1() && p->Stat1().Max != NULL_POINT && p->Stat1().Min != NULL_POINT) {
            upper = std::max(upper, p->Stat1().Max);
            lower = std::min(lower, p->Stat1().Min);
        }
        if (p->Visible_2() && p->Stat2().Max != NULL_POINT && p->Stat2().Min != NULL_POINT) {
            // The reverse side counts as negative, so its signs change and its extremes trade
            // places: values from 2 to 5 cover -5 to -2.
            lower = std::min(lower, -p->Stat2().Max);
            upper = std::max(upper, -p->Stat2().Min);
        }
    }
    ChartAxis *a = Chart->leftAxis();
    // Kept in members because undoing a zoom has to restore the same rule.
    LAxisAutoMin = lower < 0;
    LAxisAutoMax = upper > 0;
    if (!LAxisAutoMin)
        a->setMinimum(0);
    if (!LAxisAutoMax)
        a->setMaximum(0);
    a->setAutomaticMinimum(LAxisAutoMin);
    a->setAutomaticMaximum(LAxisAutoMax);
    Chart->scheduleRepaint();
}

void TFrmViewData::afterChartDraw() {
    // Changing the axis or legend below could lead to another drawing, and the flag keeps that
    // from entering here again.
    if (m_inAfterDraw)
        return;
    m_inAfterDraw = true;
    bool redraw = false;
    ChartAxis *a = Chart->leftAxis();
    // The forced width can only widen the label column; labels that need more room still get it.
    const int w = std::max(LeftAxisLabelsWidth, ForcedLeftAxisLabelsWidth);
    if (w != a->labelsSize() || (a->positionPercent() > 0 && a->labelsPosition() - w < a->titlePosition())) {
        if (w != a->labelsSize()) {
            a->setLabelsSize(w);
            redraw = true;
        }
    }
    auto *lg = Chart->legend();
    // Zero or less means that no position is forced, which the legend expresses as an empty
    // optional.
    const std::optional<int> fl = ForcedLeftLegendPos > 0 ? std::optional<int>(ForcedLeftLegendPos) : std::nullopt;
    const std::optional<int> fr = ForcedRightLegendPos > 0 ? std::optional<int>(ForcedRightLegendPos) : std::nullopt;
    if (lg->forcedLeft() != fl) {
        lg->setForcedLeft(fl);
        redraw = true;
    }
    if (lg->forcedRight() != fr) {
        lg->setForcedRight(fr);
        redraw = true;
    }
    // A correction shows only in the next drawing. Asking for one only after a real change lets
    // the drawings settle; without that test each would cause the next.
    if (redraw)
        Chart->scheduleRepaint();
    ConnectToChartEditor();
    m_inAfterDraw = false;
}

void TFrmViewData::ConnectToChartEditor() {
    if (OnChartChanged)
        OnChartChanged(Chart);
}

// isHidden reports the panel's own state and is false before the window is first shown, where
// isVisible would also be false and make the chart look inactive.
TActiveView TFrmViewData::ActiveView() const { return PnlChart->isHidden() ? avGrid : avChart; }

void TFrmViewData::SetActiveView(TActiveView v) {
    if (v == avChart) {
        // A request for the chart while it is disabled leaves the panels as they were. The table
        // is then shown exactly when the chart panel is hidden, so one of the two is on view.
        if (m_chartEnabled)
            PnlChart->show();
    } else {
        PnlChart->hide();
    }
    PnlGrid->setVisible(PnlChart->isHidden());
}

// Derives each action's state from mode, kind, period and interval instead of tracking changes.
// Setting a check mark does not emit triggered, so no command is run from here. It is called by
// the timer, and an exception is swallowed so that it does not come up four times a second.
void TFrmViewData::UpdateActions() {
    try {
        const TVProfileListMode mode = VPL->Mode();
        const bool tablo = mode == plmTablo;
        const TVProfilKind kind = VPL->ProfilKind();
        const TArcPrd prd = ProfilsAlg ? ProfilsAlg->Period() : apUndefined;
        const double d1 = ProfilsAlg ? ProfilsAlg->Interval().Date1() : 0;
        const double d2 = ProfilsAlg ? ProfilsAlg->Interval().Date2() : 0;
        ActViewGrid->setChecked(ActiveView() == avGrid || tablo);
        ActViewChart->setVisible(!tablo);
        ActViewChart->setChecked(!ActViewGrid->isChecked());
        ActViewHhr->setVisible(!tablo && SamePeriods(prd, ap30MIN));
        ActViewHhr->setChecked(ActViewHhr->isVisible() && kind == vkHhr);
        // Daily sums need half-hour or daily source data and an interval that spans more than a
        // single date.
        ActViewDay->setVisible(!tablo && (SamePeriods(prd, ap30MIN) || SamePeriods(prd, ap1DAY)) && d1 < d2);
        ActViewDay->setChecked(ActViewDay->isVisible() && kind == vkDay);
        ActViewMon->setVisible(!tablo && !SamePeriods(prd, apUndefined) && d1 < d2 && FirstDatesBetween(d1, d2 + 1) > 0);
        ActViewMon->setChecked(ActViewMon->isVisible() && kind == vkMon);
        ActBiDir->setVisible(kind != vkUndef);
        // Sums and both kinds of imbalance take a second set of profiles; without one, the choice
        // of direction is disabled in these modes.
        const bool secondNeeded = mode == plmSums || mode == plmDifs || mode == plmRels;
        ActBiDir->setEnabled(ActBiDir->isVisible() && !tablo && kind != vkTablo &&
                             (!secondNeeded || (ProfilsAlg && ProfilsAlg->Set2Count() > 0)));
        ActBiDir->setChecked(ActBiDir->isVisible() && !VPL->UniDir());
        MenuBiDir->setVisible(ActBiDir->isEnabled());
        MenuBiDir->setChecked(ActBiDir->isChecked());
        ActChartPreview->setEnabled(!tablo);
        ActSum->setVisible(kind != vkUndef);
        ActSum->setEnabled(ActSum->isVisible() && mode != plmRels && !tablo);
        ActSum->setChecked(VPL->GrowingSum());
        MenuSum->setVisible(ActSum->isEnabled());
        MenuSum->setChecked(ActSum->isChecked());
        const bool modes = !tablo && kind != vkUndef;
        ActProf->setEnabled(modes);
        ActBal->setEnabled(modes);
        ActDif->setEnabled(modes);
        ActRel->setEnabled(modes);
        ActProf->setChecked(modes && mode == plmProfs);
        ActBal->setChecked(modes && mode == plmSums);
        ActDif->setChecked(modes && mode == plmDifs);
        ActRel->setChecked(modes && mode == plmRels);
        MenuConsumption->menuAction()->setVisible(modes);
        MenuData->setEnabled(!isMinimized());
    } catch (...) {
    }
}

int TFrmViewData::ProfileOfLegendItem(int item, bool *reverse) const {
    // Counts entries as the legend lists them: for each profile its visible forward line, then its
    // visible reverse line. With both lines of profile 0 and the forward line of profile 1 on
    // view, item 1 is the reverse of 0 and item 2 is profile 1. When nothing matches, the result
    // is -1 and reverse is left untouched.
    int n = 0;
    for (size_t i = 0; i < VPL->Count(); ++i) {
        const TVProfil *p = VPL->Items(i);
        if (p->Visible_1()) {
            if (n++ == item) {
                if (reverse)
                    *reverse = false;
                return static_cast<int>(i);
            }
        }
        if (!VPL->UniDir() && p->Visible_2()) {
            if (n++ == item) {
                if (reverse)
                    *reverse = true;
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

void TFrmViewData::LegendClicked(int item, Qt::KeyboardModifiers mods) {
    bool reverse = false;
    const int i = ProfileOfLegendItem(item, &reverse);
    if (i < 0)
        return;
    TVProfil *p = VPL->Items(static_cast<size_t>(i));
    // A click in the legend toggles the highlight. With Ctrl it also asks for details, but only
    // for a forward entry whose profile has a positive record number.
    VPL->Highlight(i, !p->Highlighted());
    if (!reverse && (mods & Qt::ControlModifier) && p->RecId() > 0 && OnProfilInfo)
        OnProfilInfo(p->RecId());
}

void TFrmViewData::SeriesClicked(TLineSeries *series, Qt::KeyboardModifiers mods) {
    VPL->Highlight(series);
    if (mods & Qt::ControlModifier) {
        // The lookup can fail with -1 for a series that is not in the list, in which case no
        // details are asked for.
        const int i = VPL->GetIndexOfSeries(series);
        if (i >= 0 && VPL->Items(static_cast<size_t>(i))->RecId() > 0 && OnProfilInfo)
            OnProfilInfo(VPL->Items(static_cast<size_t>(i))->RecId());
    }
}

// ---------------------------------------------------------------------------------------------
// Table

QString TFrmViewData::Format(double x) const { return q(FormatValue(x, m_format, viewSettings())); }

QString TFrmViewData::TimeText(int row) const {
    const auto &rows = Tree->Model()->Rows();
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        return {};
    const auto &s = viewSettings();
    // Without a period each row carries its own moment, shown down to the second.
    if (!Tree->Model()->Periodic())
        return q(fmt::formatDateTime("dd.mm.yy hh:nn:ss", rows[static_cast<size_t>(row)].DT, s));
    if (!BaseLine)
        return {};
    const auto &d = BaseLine->data();
    const int idx = rows[static_cast<size_t>(row)].Idx;
    if (idx < 0 || idx >= d.count())
        return {};
    const double b = d.x(idx);
    // An interval ends where the next base line point begins; the last point has no successor and
    // counts as its own end.
    const double e = idx + 1 < d.count() ? d.x(idx + 1) : b;
    switch (VPL->ProfilKind()) {
    case vkHhr: {
        QString t = q(fmt::formatDateTime("dd.mm.yy hh:nn", b, s));
        // An interval ending at midnight is written as 24:00 of its own day, so the last half hour
        // reads 05.03.24 23:30-24:00 and not 00:00. Times are fractions of a day and rounding may
        // put midnight just below or above a whole number, hence the test on both sides.
        const double frac = e - std::floor(e);
        if (std::fabs(frac) < 1e-9 || std::fabs(frac - 1) < 1e-9)
            return t + QStringLiteral("-24:00");
        return t + QLatin1Char('-') + q(fmt::formatDateTime("hh:nn", b + 30.0 / 1440, s));
    }
    case vkMon:
        return q(fmt::formatDateTime("mm.yyyy", b, s));
    default:
        return q(fmt::formatDateTime("c", b, s));
    }
}

void TFrmViewData::ClearStatistics() {
    // Clearing the box would otherwise signal a changed index and run SelectStatistics in the
    // middle of the clean-up.
    QSignalBlocker block(CBxCaption);
    CBxCaption->clear();
    m_statSelected = false;
    for (QLabel *l : LblStat)
        l->setText(QStringLiteral("---"));
}

QString TFrmViewData::StatLabelText(int label) const { return label >= 0 && label < 7 ? LblStat[label]->text() : QString(); }

void TFrmViewData::SelectStatistics(int entry) {
    static thread_local bool busy = false;
    // Choosing an entry moves the table's focus, and moving the focus chooses an entry. The flag
    // breaks this circle; it is shared by all windows of the thread, and Reset clears it on each
    // return.
    if (busy)
        return;
    busy = true;
    struct Reset {
        ~Reset() { busy = false; }
    } reset;
    // Needed when the call comes from the table: the box is brought in line without signalling
    // back.
    if (CBxCaption->currentIndex() != entry) {
        QSignalBlocker block(CBxCaption);
        CBxCaption->setCurrentIndex(entry);
    }
    const QString text = CBxCaption->currentText();
    CBxCaption->setToolTip(CBxCaption->fontMetrics().horizontalAdvance(text) > CBxCaption->width() ? text : QString());
    // Entry -1 comes from the time column, which has no statistics, so the labels are emptied.
    if (CBxCaption->count() == 0 || entry < 0) {
        for (QLabel *l : LblStat)
            l->clear();
        return;
    }
    // The entry holds a plain pointer into a profile and is good only as long as that profile
    // lives, which is why each refill clears the box first.
    auto *st = static_cast<TStatistics *>(CBxCaption->itemData(entry).value<void *>());
    if (!st)
        return;
    m_statSelected = true;
    LblStat[0]->setText(QString::number(st->Size));
    LblStat[1]->setText(QString::number(st->Nulls));
    LblStat[2]->setText(QString::number(st->Holes));
    LblStat[3]->setText(st->Min == NULL_POINT ? QString() : Format(st->Min));
    LblStat[4]->setText(st->Max == NULL_POINT ? QString() : Format(st->Max));
    LblStat[5]->setText(Format(st->Dif));
    const TVProfilKind k = VPL->ProfilKind();
    // An integral is shown only for half-hour, daily and monthly values that are not already a
    // running total.
    LblStat[6]->setText((k == vkHhr || k == vkDay || k == vkMon) && !VPL->GrowingSum() ? Format(st->Sum)
                                                                                         : QStringLiteral("---"));
    // Entry 0 belongs to column 1, as column 0 is the time. This holds because both fill methods
    // add a column and its entry in the same order.
    const int col = entry + 1;
    QModelIndex cur = Tree->currentIndex();
    if (cur.column() != col && col < Tree->Model()->columnCount())
        Tree->setCurrentIndex(Tree->Model()->index(std::max(cur.row(), 0), col));
}

void TFrmViewData::ApplyValueFormat() {
    m_format.SignDig = std::max(1, EdtSignDig->value());
    m_format.FracMax = EdtFracMax->value();
    m_format.FracMin = EdtFracMin->value();
    // Selecting the same entry again formats its numbers anew; the table cells only need a
    // repaint.
    if (CBxCaption->count() > 0 && CBxCaption->currentIndex() >= 0)
        SelectStatistics(CBxCaption->currentIndex());
    Tree->viewport()->update();
}

void TFrmViewData::FillTree() {
    TViewTableModel *m = Tree->Model();
    ClearStatistics();
    m->BeginFill(true);
    const QString units = VPL->Units() ? q(VPL->Units()->Capt()) : QString();
    TViewTableModel::Column c0;
    c0.Caption = (VPL->ProfilKind() == vkTablo ? QStringLiteral("время") : QStringLiteral("интервал")) +
                 QStringLiteral(" \\ ") + units;
    c0.MinWidth = textWidth(Tree, c0.Caption) + 16;
    m->AddColumn(c0);
    // A run of nines as long as the significant digits serves as the sample for the narrowest
    // useful column.
    const int w = textWidth(Tree, QString(m_format.SignDig, QLatin1Char('9')));
    std::vector<std::pair<QString, TStatistics *>> stats;
    for (size_t i = 0; i < VPL->Count(); ++i) {
        TVProfil *p = VPL->Items(i);
        const QString cap = q(p->Caption());
        // Each direction that has data gets a column and, in the same step, an entry for the box.
        // Adding one without the other would shift the match between entry and column in
        // SelectStatistics.
        if (!p->IsEmpty_1()) {
            TViewTableModel::Column c;
            c.Tag = static_cast<int>(i);
            c.Caption = VPL->UniDir() ? cap : cap + QStringLiteral(" -->");
            c.MinWidth = std::max(50, w + 16);
            c.Hint = c.Caption;
            c.Stat = &p->Stat1();
            m->AddColumn(c);
            stats.push_back({c.Caption, c.Stat});
        }
        if (!p->IsEmpty_2()) {
            TViewTableModel::Column c;
            // The complement marks the reverse side of the profile; CellText and CellValue undo
            // it.
            c.Tag = ~static_cast<int>(i);
            c.Caption = VPL->UniDir() ? cap : cap + QStringLiteral(" <--");
            c.MinWidth = std::max(50, w + 16);
            c.Hint = c.Caption;
            c.Stat = &p->Stat2();
            m->AddColumn(c);
            stats.push_back({c.Caption, c.Stat});
        }
    }
    // The last base line point only closes the last interval, so 49 points make 48 rows. An empty
    // base line gives -1, which the tests below treat like zero.
    const int n = BaseLine ? BaseLine->data().count() - 1 : 0;
    for (int r = 0; r < n; ++r) {
        TViewTableModel::Row row;
        row.Idx = r;
        m->AddRow(row);
        // Progress is reported on every tenth row only, as each report may repaint. The current
        // text is passed back so that it stays unchanged.
        if (r % 10 == 0)
            SetProgressBarValue(static_cast<uint8_t>(std::lround(r * 100.0 / n)), LblDB->text().toStdString());
    }
    m->EndFill();
    {
        // Filling the box must not select anything yet; the entry is chosen further down, when the
        // table's focus is set.
        QSignalBlocker block(CBxCaption);
        for (auto &[cap, st] : stats)
            CBxCaption->addItem(cap, QVariant::fromValue(static_cast<void *>(st)));
        CBxCaption->setCurrentIndex(-1);
    }
    // Widths: data columns at their minimum; the time column fits its texts.
    auto &cols = m->Columns();
    int tw = 0;
    // The first two rows stand for the whole column, as all rows of one kind are formatted alike.
    for (int r = 0; r < std::min(n, 2); ++r)
        tw = std::max(tw, textWidth(Tree, TimeText(r)));
    if (n > 0)
        cols[0].MinWidth = std::max(cols[0].MinWidth, tw + 15);
    Tree->header()->resizeSection(0, cols[0].MinWidth + 1);
    // Data columns start one pixel above their minimum, so that their texts widen them.
    for (size_t c = 1; c < cols.size(); ++c)
        Tree->header()->resizeSection(static_cast<int>(c), cols[c].MinWidth + 1);
    if (n > 0) {
        // The time column is the fallback when all data columns are hidden; otherwise the focus
        // moves on to the first visible one, which also selects its statistics.
        Tree->setCurrentIndex(m->index(0, 0));
        for (int c = 1; c < m->columnCount(); ++c)
            if (!Tree->isColumnHidden(c)) {
                Tree->setCurrentIndex(m->index(0, c));
                break;
            }
    }
}

void TFrmViewData::FillTreeNoPrd() {
    TViewTableModel *m = Tree->Model();
    ClearStatistics();
    m->BeginFill(false);
    const QString units = VPL->Units() ? q(VPL->Units()->Capt()) : QString();
    TViewTableModel::Column c0;
    c0.Caption = QStringLiteral("время \\ ") + units;
    // Equal limits give the time column a fixed width; the header's resize handler puts it back if
    // the user drags it.
    c0.MinWidth = c0.MaxWidth = textWidth(Tree, c0.Caption) + 16;
    m->AddColumn(c0);
    const int w = textWidth(Tree, QString(m_format.SignDig, QLatin1Char('9')));
    std::vector<std::pair<QString, TStatistics *>> stats;
    const size_t np = VPL->Count();
    // Empty profiles get a column as well, so that profile i stays in column i + 1 and at index i
    // of each row's list.
    for (size_t i = 0; i < np; ++i) {
        TVProfil *p = VPL->Items(i);
        TViewTableModel::Column c;
        c.Tag = static_cast<int>(i);
        c.Caption = q(p->Caption());
        c.MinWidth = std::max(60, w + 16);
        c.MaxWidth = std::max(w, textWidth(Tree, c.Caption)) + 16;
        c.Hint = c.Caption;
        c.Stat = &p->Stat1();
        m->AddColumn(c);
        stats.push_back({c.Caption, c.Stat});
    }
    // Merge the forward points by whole seconds.
    std::vector<int> cursor(np, 0);
    size_t total = 0, placed = 0;
    // A cursor of -1 marks a profile with nothing left to place. The total of all points is only
    // used for the progress figure.
    for (size_t i = 0; i < np; ++i) {
        if (VPL->Items(i)->IsEmpty_1())
            cursor[i] = -1;
        else
            total += VPL->Items(i)->Count1();
    }
    auto roundToSec = [](double t) {
        // Rounding to milliseconds comes first, because a time of 10:00:05 stored a hair too low
        // would otherwise be cut to 10:00:04. Then the fraction of the second is dropped.
        const double ms = std::floor(t * 86400000.0 + 0.5);
        return std::floor(ms / 1000.0) * 1000.0 / 86400000.0;
    };
    std::vector<double> times(np, 0);
    // Each pass takes the earliest second among the profiles' next points and makes one row of it.
    // If A has points at 10:00:00 and 10:05:00 and B at 10:00:00.4 and 10:06:00, the first row
    // holds both and two rows with one value each follow. The rows come out in order only if each
    // profile's points are in order.
    for (;;) {
        double best = 0;
        bool found = false;
        for (size_t i = 0; i < np; ++i) {
            if (cursor[i] < 0)
                continue;
            const auto &d = VPL->Items(i)->Data1();
            if (static_cast<size_t>(cursor[i]) >= d.size()) {
                cursor[i] = -1;
                continue;
            }
            times[i] = roundToSec(d[static_cast<size_t>(cursor[i])].X);
            if (times[i] > 0 && (!found || times[i] < best)) {
                best = times[i];
                found = true;
            }
        }
        if (!found)
            break;
        TViewTableModel::Row row;
        row.DT = best;
        row.LST.assign(np, -1);
        for (size_t i = 0; i < np; ++i)
            if (cursor[i] >= 0 && times[i] == best) {
                // Comparing for equality works here since both values went through the same
                // rounding. A cursor moves by one point per row, so two points of a profile within
                // one second give two rows with the same time.
                row.LST[i] = cursor[i]++;
                ++placed;
            }
        m->AddRow(row);
        if (total > 0)
            SetProgressBarValue(static_cast<uint8_t>(std::lround(placed * 100.0 / static_cast<double>(total))),
                                LblDB->text().toStdString());
    }
    m->EndFill();
    {
        QSignalBlocker block(CBxCaption);
        for (auto &[cap, st] : stats)
            CBxCaption->addItem(cap, QVariant::fromValue(static_cast<void *>(st)));
        CBxCaption->setCurrentIndex(-1);
    }
    auto &cols = m->Columns();
    const int rows = m->rowCount();
    for (size_t c = 0; c < cols.size(); ++c) {
        for (int r = 0; r < rows; ++r) {
            const int tw = textWidth(Tree, m->CellText(r, static_cast<int>(c)));
            // Measures every cell, so the widest text sets the upper limit. The time column's
            // minimum is raised with it to keep its width fixed.
            if (tw > cols[c].MaxWidth) {
                cols[c].MaxWidth = tw + 16;
                if (c == 0)
                    cols[c].MinWidth = tw + 16;
            }
        }
    }
    // The time column's caption spans it.
    {
        QString cap = QStringLiteral("время");
        const QString tail = QStringLiteral(" \\ ") + units;
        // Spaces are added until one more would no longer fit, which pushes the units to the right
        // edge of the column.
        while (textWidth(Tree, cap + QLatin1Char(' ') + tail) + 16 <= cols[0].MinWidth)
            cap += QLatin1Char(' ');
        cols[0].Caption = cap + tail;
    }
    Tree->header()->resizeSection(0, cols[0].MinWidth);
    // These columns start at their full width, unlike those of FillTree, which start near the
    // minimum and grow when painted.
    for (size_t c = 1; c < cols.size(); ++c)
        Tree->header()->resizeSection(static_cast<int>(c), cols[c].MaxWidth);
    if (rows > 0) {
        Tree->setCurrentIndex(m->index(0, 0));
        if (m->columnCount() > 1)
            Tree->setCurrentIndex(m->index(0, 1));
    }
}

void TFrmViewData::HeaderClicked(int column, Qt::KeyboardModifiers mods) {
    auto &cols = Tree->Model()->Columns();
    if (column < 0 || static_cast<size_t>(column) >= cols.size())
        return;
    // A click toggles the width: a column at its minimum is widened to fit, a wider one collapses.
    // With Ctrl all data columns follow the state of the one clicked. The loop starts at 1, so the
    // time column is not resized.
    const bool atMin = Tree->header()->sectionSize(column) <= cols[static_cast<size_t>(column)].MinWidth;
    for (size_t c = 1; c < cols.size(); ++c) {
        if (!(mods & Qt::ControlModifier) && static_cast<int>(c) != column)
            continue;
        int w = cols[c].MinWidth;
        if (atMin) {
            w = std::max(cols[c].MinWidth, textWidth(Tree, cols[c].Caption) + 16);
            // Then as wide as the texts shown need.
            const int rows = std::min(Tree->Model()->rowCount(), 2000);
            for (int r = 0; r < rows; ++r)
                w = std::max(w, textWidth(Tree, Tree->Model()->CellText(r, static_cast<int>(c))) + 16);
            if (cols[c].MaxWidth > 0)
                w = std::min(w, cols[c].MaxWidth);
        }
        Tree->header()->resizeSection(static_cast<int>(c), w);
    }
}

void TFrmViewData::TableFocusChanged(int row, int column) {
    if (row < 0 || column < 0)
        return;
    const auto &cols = Tree->Model()->Columns();
    // Without a highlighted profile, a focused data cell leaves no row selected; in other cases
    // the row of the focused cell is selected.
    if (VPL->Highlighted() < 0 && column != 0)
        Tree->clearSelection();
    else
        Tree->selectionModel()->select(Tree->Model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Tree->viewport()->update();
    // Turns the column into an entry of the box; the time column gives -1, which empties the
    // labels.
    SelectStatistics(column - 1);
    // Filling the table moves the focus as well. With the chart on view such moves stop here, so a
    // refill does not highlight a line in it.
    if (!ActViewGrid->isChecked())
        return;
    // The time column belongs to no profile, so going there takes the present highlight away.
    if (column == 0) {
        const int h = VPL->Highlighted();
        if (h >= 0)
            VPL->Highlight(h, false);
        return;
    }
    if (static_cast<size_t>(column) >= cols.size())
        return;
    const int tag = cols[static_cast<size_t>(column)].Tag;
    const int i = tag >= 0 ? tag : ~tag;
    if (static_cast<size_t>(i) >= VPL->Count())
        return;
    VPL->Highlight(i, true);
    const TVProfil *p = VPL->Items(static_cast<size_t>(i));
    // The keyboard is queried directly because this call comes from a focus change and carries no
    // modifiers of its own.
    if ((QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) && p->RecId() > 0 && OnProfilInfo)
        OnProfilInfo(p->RecId());
}

void TFrmViewData::ProfilHighlighted(int index, bool highlighted) {
    const auto &cols = Tree->Model()->Columns();
    const QModelIndex cur = Tree->currentIndex();
    const int fc = cur.column();
    auto shows = [&](int c) {
        if (c <= 0 || static_cast<size_t>(c) >= cols.size())
            return false;
        const int tag = cols[static_cast<size_t>(c)].Tag;
        return (tag >= 0 ? tag : ~tag) == index;
    };
    // If the focus is already on either direction of the profile it stays there. Otherwise it
    // moves to the forward column in the same row; a profile without one leaves the focus where it
    // is.
    if (highlighted && !shows(fc)) {
        for (size_t c = 1; c < cols.size(); ++c)
            if (cols[c].Tag == index) {
                const int row = std::max(cur.row(), 0);
                if (row < Tree->Model()->rowCount()) {
                    // With the model's signals blocked, currentChanged does not run and cannot
                    // highlight again from here. The table's own focus mark therefore has to be
                    // set by hand, and the repaint follows below.
                    QSignalBlocker block(Tree->selectionModel());
                    Tree->selectionModel()->setCurrentIndex(Tree->Model()->index(row, static_cast<int>(c)),
                                                            QItemSelectionModel::NoUpdate);
                    Tree->Model()->SetFocus(row, static_cast<int>(c));
                    Tree->selectionModel()->select(Tree->Model()->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                }
                break;
            }
    } else if (!highlighted && fc > 0) {
        // A highlight taken away clears the row selection, except when the focus is in the time
        // column.
        Tree->clearSelection();
    }
    Tree->viewport()->update();
    if (OnSeriesHighLighted)
        OnSeriesHighLighted(VPL.get(), index, highlighted);
}

void TFrmViewData::SeriesShownOrHidden(TLineSeries *series, int index) {
    if (!series || index < 0 || static_cast<size_t>(index) >= VPL->Count())
        return;
    const TVProfil *p = VPL->Items(static_cast<size_t>(index));
    const auto &cols = Tree->Model()->Columns();
    for (size_t c = 1; c < cols.size(); ++c) {
        // Each direction's column follows the visibility of its own line, matched by the tag or
        // its complement. The statistics box keeps its entries, so hidden columns do not upset
        // their numbering.
        if (cols[c].Tag == index)
            Tree->setColumnHidden(static_cast<int>(c), !p->Visible_1());
        else if (cols[c].Tag == ~index)
            Tree->setColumnHidden(static_cast<int>(c), !p->Visible_2());
    }
}

bool TFrmViewData::ExportTable(const QString &path, QString *error) const {
    const TViewTableModel *m = Tree->Model();
    const int cols = m->columnCount(), rows = m->rowCount();
    rp::Workbook wb;
    // Brings the workbook to exactly one sheet, whatever it starts with.
    if (wb.worksheetCount() == 0)
        wb.addWorksheet();
    while (wb.worksheetCount() > 1)
        wb.removeWorksheet(wb.worksheetCount() - 1);
    rp::Worksheet &ws = wb.worksheet(0);
    ws.setTitle(QStringLiteral("данные LoadAnalyzerа"));
    const int a1 = ws.ensureCell(0, 0);
    ws.setValue(a1, rp::CellValue::string(windowTitle()));
    ws.modifyStyle(rp::Rect::cell(0, 0), [](rp::Style &s) { s.font.size = 12; });
    const auto &settings = viewSettings();
    const QString thousands = q(settings.thousandSeparator);
    // The window's title stands in the first row, the second stays empty, and the headers go into
    // the third, as rows count from 0.
    const int top = 2;
    for (int c = 0; c < cols; ++c)
        ws.setCellValue(c, top, rp::CellValue::string(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
    for (int r = 0; r < rows; ++r) {
        ws.setCellValue(0, top + 1 + r, rp::CellValue::string(m->CellText(r, 0)));
        for (int c = 1; c < cols; ++c) {
            QString t = m->CellText(r, c);
            if (!thousands.isEmpty())
                t.remove(thousands);
            if (settings.decimalSeparator != '.')
                t.replace(QLatin1Char(settings.decimalSeparator), QLatin1Char('.'));
            bool ok = false;
            const double v = t.toDouble(&ok);
            ws.setCellValue(c, top + 1 + r, ok ? rp::CellValue::number(v) : rp::CellValue());
        }
    }
    if (cols > 0) {
        auto borders = [](rp::Style &s) {
            for (rp::Border &b : s.borders) {
                b.style = rp::LineSolid;
                b.width = 1;
                b.color = platform::color::clBlack;
            }
        };
        auto fill = [](rp::Style &s, int r, int g, int b) {
            s.fill.pattern = rp::FillSolid;
            s.fill.backColor = platform::color::fromRgb(r, g, b);
        };
        // The fills overlap and the last one wins: the whole table first, then the time column,
        // then the header row, which also takes the corner.
        ws.modifyStyle(rp::Rect{0, top, cols - 1, top + rows}, [&](rp::Style &s) {
            fill(s, 0xFF, 0xFF, 0xCC);
            borders(s);
        });
        ws.modifyStyle(rp::Rect{0, top, 0, top + rows}, [&](rp::Style &s) { fill(s, 0xCC, 0xFF, 0xCC); });
        ws.modifyStyle(rp::Rect{0, top, cols - 1, top}, [&](rp::Style &s) { fill(s, 0xCC, 0xCC, 0xFF); });
        ws.autoFitColumns(0, cols - 1);
    }
    // Set after the automatic fit, which would otherwise size this column as well.
    ws.setColumnWidth(0, rp::units::pixelsToTwips(110));
    QString written;
    return rp::exportXlsx(wb, path, &written, error);
}

void TFrmViewData::ChartToExcel() {
    if (!IsOLEObjectInstalled(QStringLiteral("Excel.Application"))) {
        MsgError(QStringLiteral("MS Excel не установлен"));
        return;
    }
    QString path;
    QString error;
    bool ok = false;
    {
        // The block ends the wait cursor before any message box can appear.
        WaitCursor cursor(Qt::WaitCursor);
        QString name = windowTitle();
        // Drops characters that Windows does not allow in file names, and also plus and
        // apostrophe.
        for (QChar ch : QStringLiteral("/\\:*?\"<>|+'"))
            name.remove(ch);
        name = name.simplified();
        if (name.isEmpty())
            name = QStringLiteral("LoadAnalyzer");
        // The title is cut to 120 characters to keep the path short, and the time of day makes
        // repeated exports differ. If the name is still taken, the loop below tries (2), (3) and
        // so on.
        name = name.left(120) + QLatin1Char(' ') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        path = QDir(dir).filePath(name + QStringLiteral(".xlsx"));
        for (int k = 2; QFileInfo::exists(path); ++k)
            path = QDir(dir).filePath(name + QStringLiteral(" (%1).xlsx").arg(k));
        ok = ExportTable(path, &error);
    }
    if (!ok) {
        MsgError(QStringLiteral("Ошибка экспорта в Excel: ") + error);
        return;
    }
    LastExportFile = path;
    // A hook, when set, takes the place of the desktop's default program. If opening fails the
    // file is still there, so the user is told where.
    const bool opened = OpenExportedFile ? OpenExportedFile(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        MsgInfo(QStringLiteral("Файл сохранён: ") + path);
}

// ---------------------------------------------------------------------------------------------
// Files

void TFrmViewData::SaveToStream(TChartWriter &s) const {
    // The order of writing is the file format: caption, colour, data source, profile list.
    // LoadFromStream reads in the same order, so the two must change together.
    s.shortString(FormCaption);
    s.u32(static_cast<uint32_t>(platform::color::fromQColor(Chart->color())));
    if (ProfilsAlg)
        ProfilsAlg->SaveToStream(s);
    VPL->SaveToStream(s);
}

void TFrmViewData::LoadFromStream(TChartReader &s) {
    FormCaption = s.shortString();
    const QColor c = platform::color::toQColor(static_cast<platform::color::TColor>(s.u32()));
    // An unusable colour leaves the three parts as they are; otherwise chart, legend and title
    // share one colour.
    if (c.isValid()) {
        Chart->setColor(c);
        Chart->legend()->setColor(c);
        Chart->title()->setColor(c);
    }
    // The new object is read completely before it replaces the old one, so an exception while
    // reading leaves the present source in place. SetProfilsAlg then takes ownership.
    auto *alg = new TProfilsAlg(this, s);
    SetProfilsAlg(alg);
    // Set before the list is loaded, so that a later InitView can lead on to RefreshData and the
    // table.
    ProfilsAlg->OnDataRefreshed = [this](TProfilsAlg *) { RefreshData(); };
    VPL->LoadFromStream(s);
    VPL->SetProfilsAlg(&ProfilsAlg);
}

QString TFrmViewData::ProposedFileName() const {
    QString name = windowTitle();
    for (QChar ch : {QLatin1Char('/'), QLatin1Char('+'), QLatin1Char('"'), QLatin1Char('\'')})
        name.remove(ch);
    return name;
}

void TFrmViewData::SaveToFile() {
    if (isMinimized())
        showNormal();
    const QString proposed = ProposedFileName();
    QString name;
    // A hook, when set, replaces the file dialog. An empty name from either means the user
    // cancelled.
    if (AskFileName) {
        name = AskFileName(proposed);
    } else {
        name = QFileDialog::getSaveFileName(this, QStringLiteral("Укажите файл графика"),
                                            QDir(SaveDir).filePath(proposed),
                                            QStringLiteral("Файлы графиков LoadAnalyzerа (*.cla)"));
    }
    if (name.isEmpty())
        return;
    SaveToFileName(name);
}

bool TFrmViewData::SaveToFileName(QString name) {
    if (!name.contains(QStringLiteral(".cla")))
        name += QStringLiteral(".cla");
    // The folder is remembered for the next dialog even if the user then refuses to replace the
    // file.
    SaveDir = QFileInfo(name).absolutePath();
    if (QFileInfo::exists(name) &&
        !MsgYesNo(QStringLiteral("Файл ") + name + QStringLiteral(" уже существует. Заменить его?")))
        return false;
    // Everything is serialised in memory first. QSaveFile then writes a temporary file and puts it
    // in place only on commit, so a failure on the way leaves an existing file whole. Failures are
    // thrown, while false means only that the user declined.
    TChartWriter w;
    SaveToStream(w);
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(w.bytes().data(), static_cast<qint64>(w.bytes().size())) != static_cast<qint64>(w.bytes().size()) ||
        !f.commit())
        throw std::runtime_error(("Не удалось записать файл " + name + ": " + f.errorString()).toStdString());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

void TFrmViewData::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F4 && e->modifiers() == Qt::ControlModifier) {
        close();
        return;
    }
    if (e->key() == Qt::Key_F4 && e->modifiers() == Qt::ShiftModifier) {
        // Shift+F4 minimises all visible top-level windows of the program, not just this one.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->showMinimized();
        return;
    }
    if (e->key() == Qt::Key_F8 && e->modifiers() == Qt::NoModifier) {
        // Flips between the two views, unlike ActViewGrid, which only goes to the table.
        SetActiveView(ActiveView() == avChart ? avGrid : avChart);
        UpdateActions();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TFrmViewData::resizeEvent(QResizeEvent *e) {
    QMainWindow::resizeEvent(e);
    positionProgress();
    // The menu is built late in the constructor, so the pointer is tested in case a resize comes
    // earlier.
    if (MenuData)
        MenuData->setEnabled(!isMinimized());
}

void TFrmViewData::changeEvent(QEvent *e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && MenuData)
        MenuData->setEnabled(!isMinimized());
}

void TFrmViewData::closeEvent(QCloseEvent *e) { QMainWindow::closeEvent(e); }

bool TFrmViewData::eventFilter(QObject *o, QEvent *e) {
    // The drop-down list is made twice as wide as the box each time it opens, so that long profile
    // captions can be read.
    if (CBxCaption && o == CBxCaption->view() && e->type() == QEvent::Show)
        CBxCaption->view()->setMinimumWidth(CBxCaption->width() * 2);
    return QMainWindow::eventFilter(o, e);
}
