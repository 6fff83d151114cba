// The history tables: the focused tag's points (READHISTORYTAG2) and the points of the
// multi-access items (MULTIREADHISTORYTAGS2). The buffers stay the driver's and go back to it
// through the routine it handed out with them.
#include "DeviceView.h"
#include "LiveWindows.h"
#include "Time_vcl.h"

#include "Platform/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {

// Turns a UTF-8 literal into a QString, so the Russian captions come out right whatever the
// system's 8-bit encoding.
QString u(const char *text) {
    return QString::fromUtf8(text);
}

// Pads with zeros up to the given width and upper-cases the digits: value 10 with two digits gives
// "0A". A longer number is not cut.
QString hex(unsigned value, int digits) {
    return QString("%1").arg(value, digits, 16, QChar('0')).toUpper();
}

// Status becomes the low byte and Status2 the high one: 0x12 and 0x34 give 0x3412, shown as "3412"
// in the table.
uint16_t statusWord(const TTagValue &v) {
    return uint16_t(v.Status | (v.Status2 << 8));
}

// The value columns of a point: status word, float, byte.
void valueColumns(const TTagValue &v, QStringList &columns) {
    // The column order must match the headers the two windows pass to the base constructor. Both
    // readings of the value are shown whatever the tag's own type is, and the float is rounded to
    // three decimals, so 0.0004 appears as 0.000.
    columns << hex(statusWord(v), 4);
    columns << QString::number(double(v.Value.AsFloat), 'f', 3);
    columns << hex(v.Value.Bytes[0], 2);
}

// Call it after resize(), because the offset is taken from the widget's current size. The parent's
// top-level window wins over the active one; a window without a parent, such as TfrmHist2, is
// centred on whichever window is active at that moment.
void centreOnMain(QWidget *w) {
    QWidget *main = QApplication::activeWindow();
    if (w->parentWidget())
        main = w->parentWidget()->window();
    if (main && main != w)
        w->move(main->geometry().center() - w->rect().center());
}

} // namespace

// Throws std::range_error when the time can't be shown; Row() turns that into an error text in the
// first column.
QString PointTimeText(int64_t utc) {
    const platform::TDateTime local = UTCToLocalDateTime(utc);
    // The finiteness test is needed beside the limits: a NaN makes both comparisons false and
    // would pass them.
    if (!std::isfinite(local) || local < -657434.0 || local > 2958465.0)
        throw std::range_error("time");
    const QDateTime dt = LocalDateTimeOfDays(local);
    if (!dt.isValid())
        throw std::range_error("time");
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // In a Qt format 't' stands for the time zone. Removing it leaves a space at one end, which
    // the trim takes off.
    timeFormat.remove('t');
    timeFormat = timeFormat.trimmed();
    const QString date = locale.toString(dt.date(), QLocale::ShortFormat);
    // The whole part of the value is the day and the fraction the time. So 45000.0 gives the date
    // alone, 45000.5 the date and the time, and 0.25, being below 1, the time alone. A point taken
    // exactly at midnight therefore shows no time.
    const bool whole = std::floor(local) == local;
    if (local >= 1 && whole)
        return date;
    if (local >= 1)
        return date + ' ' + dt.time().toString(timeFormat);
    return dt.time().toString(timeFormat);
}

// For result 1 the text comes from the driver, looked up by the status word of the item's value;
// other results, or a driver without GETSTRINGERROR, get the general text of the result code. The
// caller decides which value counts by what it puts into item.Value.
QString ItemResultText(MODULE &module, TMddWindow window, const TMDDTag &item) {
    if (item.Result == 1 && module.F.GETSTRINGERROR) {
        const int32_t code = statusWord(item.Value);
        return QString::fromStdString(
            FromDriverText(GuardedCall("GetStringError", [&] { return module.F.GETSTRINGERROR(window, code); })));
    }
    return QString::fromStdString(HResultText(uint32_t(item.Result)));
}

// ---- common part

class THistoryTableBase::Model : public QAbstractTableModel {
  public:
    Model(THistoryTableBase *owner, QStringList columns)
        : QAbstractTableModel(owner), owner_(owner), columns_(std::move(columns)) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : owner_->rowCount_; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(columns_.size()); }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole) {
            // Columns are recognised by their header text, so a header changed in a window's
            // constructor must be changed here as well, or its column goes back to left alignment.
            static const QStringList right = {u("Признак"), u("Значение float"), u("Значение byte")};
            return right.contains(columns_[index.column()]) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                             : int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (role != Qt::DisplayRole)
            return {};
        // The view asks for one cell at a time, while Row() forms a whole row and may call the
        // driver for it. Keeping the last row means that the six cells of one row, drawn in turn,
        // cost one call and not six.
        if (cachedRow_ != index.row()) {
            cached_ = owner_->Row(index.row());
            cachedRow_ = index.row();
        }
        // A row that failed part way has fewer columns than the header; the missing cells are
        // shown empty.
        return index.column() < cached_.size() ? cached_[index.column()] : QString();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
            return columns_[section];
        return {};
    }
    void reset() {
        beginResetModel();
        // After a new request the same row number means another point, so the kept row must be
        // dropped or the old text would be drawn again.
        cachedRow_ = -1;
        endResetModel();
    }

  private:
    THistoryTableBase *owner_;
    QStringList columns_;
    mutable int cachedRow_ = -1;
    mutable QStringList cached_;
};

// Builds the part both windows share and leaves the table empty: points are read only when the
// button calls Get(), which reaches the derived window's request(). The column list fixes the
// order in which formRow() must append its texts.
THistoryTableBase::THistoryTableBase(QWidget *parent, const QString &caption, const QStringList &columns)
    : QDialog(parent) {
    setWindowTitle(caption);
    setMinimumSize(422, 130);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 0);
    auto *group = new QGroupBox(u("Отображаемый период"), this);
    auto *row = new QHBoxLayout(group);
    row->setSpacing(3);
    auto pickers = [&](TDateTimePickers &p, const char *date, const char *time) {
        p.Date = new QDateEdit(group);
        p.Date->setObjectName(date);
        p.Date->setCalendarPopup(true);
        p.Date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        p.Date->setMinimumDate(QDate(2000, 1, 1));
        p.Date->setStatusTip(u("Дата начала отображаемого периода"));
        p.Time = new QTimeEdit(group);
        p.Time->setObjectName(time);
        p.Time->setDisplayFormat("HH:mm:ss");
        p.Time->setButtonSymbols(QAbstractSpinBox::NoButtons);
        p.Time->setStatusTip(u("Время начала отображаемого периода"));
    };
    pickers(From, "d1", "t1");
    pickers(To, "d2", "t2");
    row->addWidget(new QLabel(u("от"), group));
    row->addWidget(From.Date);
    row->addWidget(From.Time);
    row->addWidget(new QLabel(u("до"), group));
    row->addWidget(To.Date);
    row->addWidget(To.Time);
    btnGet = new QPushButton(u("Получить"), group);
    btnGet->setObjectName("btnGet");
    // Push buttons in a QDialog are auto-default, so without this Enter pressed in a date field
    // could start a request.
    btnGet->setAutoDefault(false);
    row->addWidget(btnGet);
    edtCount = new QLineEdit(group);
    edtCount->setObjectName("edtCount");
    edtCount->setReadOnly(true);
    edtCount->setAlignment(Qt::AlignRight);
    edtCount->setMaximumWidth(48);
    row->addWidget(edtCount);
    row->addWidget(new QLabel(u(" - количество полученных точек."), group));
    row->addStretch(1);
    top->addWidget(group);
    lvPoints = new QTableView(this);
    lvPoints->setObjectName("lvPoints");
    model_ = new Model(this, columns);
    lvPoints->setModel(model_);
    lvPoints->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPoints->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPoints->verticalHeader()->hide();
    lvPoints->verticalHeader()->setDefaultSectionSize(lvPoints->fontMetrics().height() + 4);
    lvPoints->setShowGrid(false);
    lvPoints->setWordWrap(false);
    top->addWidget(lvPoints, 1);

    // Today from midnight to now; a date change keeps the time of day.
    const QDateTime now = QDateTime::currentDateTime();
    From.Set(QDateTime(now.date(), QTime(0, 0)));
    To.Set(now);
    connect(btnGet, &QPushButton::clicked, this, [this] { Get(); });
}

// The derived destructors have released the buffer already; a repeated Release() finds no routine
// and does nothing.
THistoryTableBase::~THistoryTableBase() {
    Release();
}

// Hands the points back through the routine that came with them. Only the routine is tested, so it
// is called even when the buffer pointer is null.
void THistoryTableBase::Release() {
    if (release_) {
        TMddFreePoints f = release_;
        void *b = buffer_;
        // Both fields are cleared before the call, so a routine that throws, or a second
        // Release(), can't lead to the same buffer being freed twice.
        release_ = nullptr;
        buffer_ = nullptr;
        try {
            f(b);
        } catch (...) {
            // the driver's routine broke its contract; the buffer is forgotten
        }
    }
}

// A negative count becomes 0. The reset makes the view read its rows again, so the buffer and the
// derived window's own count must be set before this call.
void THistoryTableBase::setRowCount(int n) {
    rowCount_ = std::max(0, n);
    model_->reset();
}

void THistoryTableBase::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void THistoryTableBase::Get() {
    const QDateTime from = From.Value(), to = To.Value();
    // Equal ends are accepted; only a start later than the end is refused, and then the points
    // already shown stay.
    if (from > to) {
        platform::showMessageBox(windowTitle(), u("Некорректный временной диапазон"), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return;
    }
    const int64_t start = LocalDateTimeToUTC(LocalDays(from));
    const int64_t end = LocalDateTimeToUTC(LocalDays(to));
    btnGet->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The old buffer goes back first, because request() overwrites both the pointer and its
        // routine. Emptying the table next means that a request that throws leaves no rows
        // pointing at released points.
        Release();
        setRowCount(0);
        request(start, end);
    } catch (const std::exception &e) {
        platform::showMessageBox(windowTitle(), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
    }
    QApplication::restoreOverrideCursor();
    btnGet->setEnabled(true);
}

// Runs while the view is drawing, so no exception may leave it. Texts appended before the failure
// are kept except the first: if a point's time fails in the several-tags table, the tag name gives
// way to the error text and the remaining cells are empty.
QStringList THistoryTableBase::Row(int row) const {
    QStringList columns;
    try {
        formRow(row, columns);
    } catch (...) {
        if (columns.isEmpty())
            columns << QString();
        columns[0] = u("Ошибка преобразования");
    }
    return columns;
}

// ---- one tag

TfrmHist2::TfrmHist2(TfrmDeviceView *view)
    : THistoryTableBase(nullptr, u("История тега"),
                        {u("Время"), u("Признак"), u("Значение float"), u("Значение byte")}),
      Module(view->Module), DeviceHandle(view->CurDevHandle), TagIndex(view->CurTagIndex) {
    setObjectName("frmHist2");
    std::string name;
    // With an index outside the tag list the window still opens, with an empty name in its title;
    // request() then refuses to read.
    if (TagIndex >= 0 && size_t(TagIndex) < Module->Tags.size())
        name = Module->Tags[size_t(TagIndex)].name;
    setWindowTitle(u("История тега \"") + QString::fromStdString(name) + "\"");
    const int widths[] = {130, 60, 100, 100};
    for (int c = 0; c < 4; ++c)
        lvPoints->setColumnWidth(c, widths[c]);
    resize(511, 372);
    centreOnMain(this);
}

TfrmHist2::~TfrmHist2() {
    Release();
}

bool TfrmHist2::request(int64_t start, int64_t end) {
    if (TagIndex < 0 || size_t(TagIndex) >= Module->Tags.size() || !Module->F.READHISTORYTAG2)
        throw std::runtime_error("Ошибка при вызове функции 'ReadHistoryTag2'");
    // The index is looked up in the module's tag list again at each request, since the driver
    // wants the tag's handle and not its position.
    const int32_t tag = Module->Tags[size_t(TagIndex)].handle;
    const TMddWindow window = WindowHandle(this);
    TTagValue *points = nullptr;
    TMddFreePoints release = nullptr;
    const int32_t n = GuardedCall("ReadHistoryTag2", [&] {
        return Module->F.READHISTORYTAG2(window, DeviceHandle, tag, start, end, &points, &release);
    });
    // Stored before the count is checked: if the driver reports a failure yet has handed out a
    // buffer, the next Release() still returns it.
    buffer_ = points;
    release_ = release;
    Count = n;
    if (n < 0)
        throw std::runtime_error("Ошибка при вызове функции 'ReadHistoryTag2'");
    edtCount->setText(QString::number(n));
    // Without a buffer the table stays empty, though the count field shows the number the driver
    // reported.
    setRowCount(points ? n : 0);
    return true;
}

void TfrmHist2::formRow(int row, QStringList &columns) const {
    const auto *points = static_cast<const TTagValue *>(buffer_);
    // Count can be negative after a failed request, and then this test rejects any row.
    if (!points || row < 0 || row >= Count)
        throw std::out_of_range("row");
    const TTagValue &p = points[row];
    columns << PointTimeText(p.Time);
    valueColumns(p, columns);
}

// ---- several tags

TfrmMultiHist2::TfrmMultiHist2(MODULE *module, int32_t itemCount, TMDDTag *items, QWidget *parent)
    : THistoryTableBase(parent, u("История тегов"),
                        {u("Тег"), u("Время"), u("Признак"), u("Значение float"), u("Значение byte"), u("Результат")}),
      Module(module), ItemCount(itemCount), Items(items) {
    setObjectName("frmMultiHist2");
    const int widths[] = {120, 130, 60, 85, 85, 80};
    for (int c = 0; c < 6; ++c)
        lvPoints->setColumnWidth(c, widths[c]);
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    auto *caption = new QLabel(u("Результат:"), statusBar_);
    caption->setFixedWidth(80);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblResult = new QLabel(statusBar_);
    lblResult->setObjectName("lblResult");
    lblResult->setMinimumWidth(50);
    statusBar_->addWidget(caption);
    statusBar_->addWidget(lblResult, 1);
    // layout() is the vertical layout made by the base constructor, so the status bar lands below
    // the table.
    layout()->addWidget(statusBar_);
    resize(593, 393);
    centreOnMain(this);
}

TfrmMultiHist2::~TfrmMultiHist2() {
    Release();
}

// Unlike the one-tag window, a failing result doesn't throw here: its text goes to the status bar,
// and the points that came with it are still listed. Items is read here and again for each row
// drawn, so the array must outlive the window.
bool TfrmMultiHist2::request(int64_t start, int64_t end) {
    if (!Module->F.MULTIREADHISTORYTAGS2)
        throw std::runtime_error("Ошибка при вызове функции 'MultiReadHistoryTags2'");
    const TMddWindow window = WindowHandle(this);
    TMddHistoryPoint *points = nullptr;
    int32_t count = 0;
    TMddFreePoints release = nullptr;
    const int32_t result = GuardedCall("MultiReadHistoryTags2", [&] {
        return Module->F.MULTIREADHISTORYTAGS2(window, ItemCount, Items, start, end, &points, &count, &release);
    });
    buffer_ = points;
    release_ = release;
    // A null buffer or a negative count gives 0 rows, which keeps formRow() within the buffer.
    PointCount = points ? std::max(0, count) : 0;
    lblResult->setText(QString::fromStdString(HResultText(uint32_t(result))));
    edtCount->setText(QString::number(count));
    setRowCount(PointCount);
    return true;
}

void TfrmMultiHist2::formRow(int row, QStringList &columns) const {
    const auto *points = static_cast<const TMddHistoryPoint *>(buffer_);
    if (!points || row < 0 || row >= PointCount)
        throw std::out_of_range("row");
    const TMddHistoryPoint &p = points[row];
    // Item is the driver's zero-based index into Items: with ItemCount 3, the values 0 to 2 pass
    // and 3 makes the row an error row.
    if (p.Item < 0 || p.Item >= ItemCount || !Items)
        throw std::out_of_range("item");
    const TMDDTag &item = Items[p.Item];
    // The cast is needed because formRow() is const while WindowHandle() takes a non-const window.
    const TMddWindow window = WindowHandle(const_cast<TfrmMultiHist2 *>(this));
    if (!Module->F.GETNAMETAG)
        throw std::runtime_error("GetNameTag");
    const char *name = GuardedCall("GetNameTag", [&] { return Module->F.GETNAMETAG(window, item.Device, item.Tag); });
    columns << QString::fromStdString(FromDriverText(name));
    columns << PointTimeText(p.Value.Time);
    valueColumns(p.Value, columns);
    // The item's result with the point's own status word.
    TMDDTag shown = item;
    // Done on a copy, so the array passed to the driver keeps its own values. With result 1, two
    // points of one item can thus show different texts, each from its own status word.
    shown.Value = p.Value;
    columns << ItemResultText(*Module, window, shown);
}
