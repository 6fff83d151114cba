/*
 * Shows the event list as a flat table with sorting by three time columns, and hints for cells
 * that are cut off. The model does not copy events: order_ maps each row to an index in the list
 * given to SetList, and Reset or sort rearranges only that mapping. After SetList or a change in
 * the list, Reset must run to rebuild the rows and icons and to empty the name caches. Cell texts
 * are all made in CellText, which the view's hints use as well. Names of parameters, stations and
 * zones come from picker_ and are kept until the next Reset.
 */
#include "EvtListModel.h"

#include "Evscommon.h"
#include "EvtFilterFrames.h"
#include "HxDateTime.h"
#include "ParamPickerdll.h"

#include "Platform/Color.h"
#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace jev {

namespace {
// Indexed by the logical column number, so the order here must agree with the column constants
// that CellText switches on.
const TEvtColumnInfo kColumns[kColumnCount] = {
    {"Иконка", "Иконка группы", 20, 0},
    {"Клиент", "Идентификатор клиента", 120, 1},
    {"Время", "Время возникновения события", 120, 2},
    {"Текст", "Текст события", 300, 5},
    {"Пользователь", "Пользователь", 90, 6},
    {"Шифр", "Шифр параметра", 120, 9},
    {"Значение", "Значение параметра", 90, 10},
    {"Тип аларма", "Тип аларма", 75, 12},
    {"Приоритет", "Приоритет аларма", 25, 13},
    {"Квитирование", "Отметка о квитировании", 80, 14},
    {"Время квитирования", "Время квитирования", 125, 15},
    {"Заквитировавший пользователь", "Заквитировавший пользователь", 90, 16},
    {"Время параметра", "Временная метка параметра", 125, 11},
    {"Станция", "Станция производства", 120, 7},
    {"Зона", "Зона производства", 120, 8},
    {"БД", "База данных", 75, 3},
    {"Группа", "Группа событий", 100, 4},
};

// Packs the four parts into one number: station from bit 32, type from bit 24, group from bit 16,
// id below. Station 2, type 1, group 3, id 5 give 0x201030005. Keys stay distinct as long as type
// and group fit into 8 bits and the id into 16.
uint64_t headKey(const evs::TEvsEvent &e) {
    return (uint64_t(e.StationId) << 32) | (uint64_t(e.PasspType) << 24) | (uint64_t(e.GroupId) << 16) | e.PasspId;
}

QString q(const std::string &s) {
    return QString::fromStdString(s);
}
} // namespace

// A number out of range yields the first or last column instead of a read outside the table.
const TEvtColumnInfo &columnInfo(int column) {
    return kColumns[std::clamp(column, 0, kColumnCount - 1)];
}

TEvtListModel::TEvtListModel(QObject *parent) : QAbstractTableModel(parent) {}

// Keeps plain pointers, so both lists must live as long as the model uses them. The rows do not
// change until Reset.
void TEvtListModel::SetList(const evs::TListEvents *list, const evs::TIconList *icons) {
    list_ = list;
    iconList_ = icons;
}

// With hidden set, the table has no rows although the list stays assigned. The rows start in list
// order and are then brought into the order last requested through sort.
void TEvtListModel::Reset(bool hidden) {
    beginResetModel();
    order_.clear();
    if (list_ && !hidden) {
        order_.resize(list_->Count());
        std::iota(order_.begin(), order_.end(), 0u);
    }
    icons_.clear();
    if (iconList_)
        for (size_t i = 0; i < iconList_->size(); ++i)
            icons_.push_back(evf::groupIcon(*iconList_, static_cast<int>(i)));
    codes_.clear();
    zones_.clear();
    stations_.clear();
    // The rows in the current sort order.
    auto key = [&](const evs::TEvsEvent &e) {
        // The last branch stands for colParamTime, since the condition below lets only the three
        // time columns through.
        return sortColumn_ == colTime ? e.Time : sortColumn_ == colAckTime ? e.AckTime : e.PasspTime;
    };
    if (list_ && (sortColumn_ == colTime || sortColumn_ == colAckTime || sortColumn_ == colParamTime)) {
        const evs::TListEvents &items = *list_;
        const bool asc = sortOrder_ == Qt::AscendingOrder;
        // A strict comparison, so equal times count as sorted, and stable_sort leaves them in list
        // order.
        auto before = [&](uint32_t a, uint32_t b) {
            return asc ? key(items[a]) < key(items[b]) : key(items[a]) > key(items[b]);
        };
        // The list comes sorted by its time already when that is the sort column.
        if (!std::is_sorted(order_.begin(), order_.end(), before))
            std::stable_sort(order_.begin(), order_.end(), before);
    }
    endResetModel();
}

// For a column without a time only the request is recorded and the rows stay where they are. A
// time column is sorted again even when nothing in the request changed.
void TEvtListModel::sort(int column, Qt::SortOrder order) {
    if (column == sortColumn_ && order == sortOrder_ && column != colTime && column != colAckTime &&
        column != colParamTime)
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    if (column != colTime && column != colAckTime && column != colParamTime)
        return; // every other column compares equal: the order stays
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as those of the selection, must follow their events and not their
    // row numbers. The event behind each is noted before sorting, while order_ still has the old
    // rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<uint32_t> eventOfBefore;
    for (const QModelIndex &i : before)
        eventOfBefore.push_back(order_[static_cast<size_t>(i.row())]);
    const evs::TListEvents &items = *list_;
    auto key = [&](uint32_t i) {
        const evs::TEvsEvent &e = items[i];
        return column == colTime ? e.Time : column == colAckTime ? e.AckTime : e.PasspTime;
    };
    const bool asc = order == Qt::AscendingOrder;
    std::stable_sort(order_.begin(), order_.end(),
                     [&](uint32_t a, uint32_t b) { return asc ? key(a) < key(b) : key(a) > key(b); });
    if (!before.isEmpty()) {
        // Inverts order_, from event to row. If order_ went from 0 1 2 to 2 0 1, rowOf[0] is 1, so
        // an index on event 0 moves from row 0 to row 1.
        std::vector<int> rowOf(items.Count(), -1);
        for (size_t r = 0; r < order_.size(); ++r)
            rowOf[order_[r]] = static_cast<int>(r);
        QModelIndexList after;
        for (int k = 0; k < before.size(); ++k)
            after << index(rowOf[eventOfBefore[static_cast<size_t>(k)]], before[k].column());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Only stores the settings; TimesChanged tells the views to fetch the texts again.
void TEvtListModel::SetFormats(bool milliseconds, bool dayMode) {
    msec_ = milliseconds;
    dayMode_ = dayMode;
}

// Announces new texts for the time columns without a reset, so selection and scroll position
// survive. An empty table has no last row to name, hence the early return.
void TEvtListModel::TimesChanged() {
    if (order_.empty())
        return;
    const int last = static_cast<int>(order_.size()) - 1;
    for (int c : {colTime, colAckTime, colParamTime})
        emit dataChanged(index(0, c), index(last, c), {Qt::DisplayRole});
}

// Cells have no children, so any valid parent has zero rows; a tree view relies on this.
int TEvtListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int TEvtListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// Does not check the row: it must lie within order_, which data makes sure of before calling.
const evs::TEvsEvent &TEvtListModel::Event(int row) const {
    return (*list_)[order_[static_cast<size_t>(row)]];
}

// In day mode the event's own time is shown without a date. Any other time drops its date only if
// it falls on the same local day as the event: for an event at 23:50, an acknowledgement at 00:05
// the next day keeps its date. The whole part of the value is the day, hence the comparison by
// floor.
QString TEvtListModel::timeText(double utc, double eventUtc, bool eventTime) const {
    namespace pf = platform::format;
    const std::string time = msec_ ? "hh:nn:ss.zzz" : "hh:nn:ss";
    const std::string dateTime = "dd.mm.yyyy " + time;
    const double local = HxDateTime::UTCToLocalTime(utc);
    bool shortForm = dayMode_;
    if (!eventTime && shortForm)
        shortForm = std::floor(local) == std::floor(HxDateTime::UTCToLocalTime(eventUtc));
    return q(pf::formatDateTime(shortForm ? time : dateTime, local));
}

// The code is asked for once per parameter, and an empty answer is kept too, so a failing lookup
// is not repeated on each repaint. While the picker is not ready nothing is stored, so codes can
// still appear once it is.
std::string TEvtListModel::paramCode(const evs::TEvsEvent &e) const {
    if (!picker_ || !picker_->Loaded() || !picker_->SPGETPASSPORTINFORMATION)
        return {};
    const uint64_t key = headKey(e);
    auto it = codes_.find(key);
    if (it != codes_.end())
        return it->second;
    TPasspState state{};
    state.Head = {e.StationId, e.PasspType, e.GroupId, e.PasspId};
    TPassportInfo info{};
    std::string code = platform::guardedCall("SPGETPASSPORTINFORMATION", "ParamPicker", std::string(), [&] {
        // Cipher is read only after a successful call, and a null pointer gives an empty code. The
        // text is converted from Windows-1251.
        return picker_->SPGETPASSPORTINFORMATION(&state, &info) && info.Cipher ? platform::fromCp1251(info.Cipher)
                                                                               : std::string();
    });
    return codes_.emplace(key, code).first->second;
}

std::string TEvtListModel::stationName(int station) const {
    if (!picker_)
        return {};
    auto it = stations_.find(station);
    if (it != stations_.end())
        return it->second;
    return stations_.emplace(station, picker_->GetStationName(station)).first->second;
}

std::string TEvtListModel::zoneName(const evs::TEvsEvent &e) const {
    if (!picker_)
        return {};
    // Dropping the low 16 bits removes the parameter id, so all parameters with the same station,
    // type and group share one entry: 0x201030005 becomes 0x20103.
    const uint64_t key = headKey(e) >> 16;
    auto it = zones_.find(key);
    if (it != zones_.end())
        return it->second;
    return zones_.emplace(key, picker_->GetGroupName(e.StationId, e.GroupId, e.PasspType)).first->second;
}

QString TEvtListModel::CellText(int row, int column) const {
    return CellText(Event(row), column);
}

QString TEvtListModel::CellText(const evs::TEvsEvent &e, int column) const {
    switch (column) {
    case colClient:
        return q(e.ClientName);
    case colTime:
        return timeText(e.Time, e.Time, true);
    case colText:
        return q(e.Text);
    case colUser:
        return q(e.UserName);
    case colCipher:
        // Events of these two types carry their code themselves; for the others it is looked up by
        // the parameter's key.
        if (e.EventType == 14 || e.EventType == 15)
            return q(e.Cipher);
        return q(paramCode(e));
    case colValue: {
        if (!e.HasValue)
            return {};
        // The single float with up to 7 significant digits.
        char buf[32];
        // Widening a float directly would show its binary error: 0.1 would become 0.10000000149.
        // Written with 7 digits and read back it is 0.1 again. to_chars adds no terminating zero,
        // so r.ptr marks the end.
        auto r = std::to_chars(buf, buf + sizeof buf, e.Value, std::chars_format::general, 7);
        double shown = std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
        return q(platform::format::formatFloat("", shown));
    }
    case colType:
        return q(evs::EventTypeText(static_cast<int8_t>(e.EventType)));
    case colPriority:
        return q(evs::PriorityText(static_cast<int8_t>(e.Priority)));
    case colAck:
        return e.Acked ? QString("Заквитирован") : QString();
    case colAckTime:
        // The event's time goes along so that timeText can compare the two days.
        return e.Acked ? timeText(e.AckTime, e.Time, false) : QString();
    case colAckUser:
        return e.Acked ? q(e.AckUser) : QString();
    case colParamTime:
        // A time of zero or less counts as absent and leaves the cell empty.
        return e.PasspTime > 0 ? timeText(e.PasspTime, e.Time, false) : QString();
    case colStation:
        return e.StationId != 255 ? q(stationName(e.StationId)) : QString();
    case colZone:
        if (e.EventType == 15)
            return q(e.CipherHead);
        // The value 255 in any of the three parts means there is no zone to look up.
        if (e.StationId != 255 && e.GroupId != 255 && e.PasspType != 255)
            return q(zoneName(e));
        return {};
    case colDB:
        return e.DB ? q(e.DB->Name) : QString();
    case colGroup:
        return e.Group ? q(e.Group->Descrp) : QString();
    default:
        return {};
    }
}

// The group's flags replace those of the base font in both directions, so a bold base turns normal
// when the group is not bold.
QFont TEvtListModel::RowFont(const evs::TEvsEvent &e, const QFont &base) const {
    QFont f = base;
    if (e.Group) {
        f.setItalic(e.Group->Italic);
        f.setBold(e.Group->Bold);
        f.setUnderline(e.Group->Underline);
    }
    return f;
}

QVariant TEvtListModel::data(const QModelIndex &index, int role) const {
    // Rows exist only while a list is set, so this check also covers the use of the list in Event.
    if (!index.isValid() || index.row() >= static_cast<int>(order_.size()))
        return {};
    const evs::TEvsEvent &e = Event(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == colIcon ? QVariant() : QVariant(CellText(e, index.column()));
    case Qt::DecorationRole:
        // The index comes from the group's settings and may not fit the icons loaded by Reset;
        // then no icon is drawn.
        if (index.column() == colIcon && e.Group && e.Group->IconIndex >= 0 &&
            e.Group->IconIndex < static_cast<int>(icons_.size()))
            return icons_[static_cast<size_t>(e.Group->IconIndex)];
        return {};
    case Qt::FontRole:
        // Without any of the three attributes no font is returned, and the view keeps its own.
        if (e.Group && (e.Group->Italic || e.Group->Bold || e.Group->Underline))
            return RowFont(e, QApplication::font());
        return {};
    case Qt::ForegroundRole:
        if (e.Group)
            return platform::color::toQColor(e.Group->Color, QApplication::palette());
        return {};
    case Qt::BackgroundRole:
        if (e.Group)
            return platform::color::toQColor(e.Group->BkColor, QApplication::palette());
        return {};
    default:
        return {};
    }
}

// The icon column shows no caption in the header, but Qt::UserRole still delivers it, which the
// columns dialog needs to name its row.
QVariant TEvtListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return section == colIcon ? QString() : QString(kColumns[section].Caption);
    if (role == Qt::ToolTipRole)
        return QString(kColumns[section].Hint);
    if (role == Qt::UserRole)
        return QString(kColumns[section].Caption);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

TEvtListView::TEvtListView(QWidget *parent) : QTreeView(parent) {
    setObjectName("ElTrEvs");
    setRootIsDecorated(false);
    // Spares the view from measuring each row, which matters in long lists; it requires all rows
    // to have the same height.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // From here on a click on a header section reaches the model's sort.
    setSortingEnabled(true);
    header()->setSectionsMovable(true);
    header()->setMinimumSectionSize(0);
    header()->setMaximumSectionSize(10000);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Returns a text only if the cell cuts it off. It is measured in the row's own font, since bold
// text is wider, and the two added spaces allow for the cell's margins. At a column width of 120,
// a measured 130 gives a hint and 118 gives none.
QString TEvtListView::HintAt(const QPoint &pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.column() == colIcon)
        return {};
    const QString text = ListModel()->CellText(index.row(), index.column());
    if (text.isEmpty())
        return {};
    const QFont f = ListModel()->RowFont(ListModel()->Event(index.row()), font());
    if (QFontMetrics(f).horizontalAdvance(text + "  ") <= columnWidth(index.column()))
        return {};
    return text;
}

// Handled at the viewport because the event's position is then in the coordinates indexAt expects.
// An empty hint hides the one left from the previous cell, and returning true keeps the standard
// tooltip handling out.
bool TEvtListView::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString hint = HintAt(help->pos());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos() + QPoint(0, 15), hint, viewport());
        return true;
    }
    return QTreeView::viewportEvent(event);
}

} // namespace jev
