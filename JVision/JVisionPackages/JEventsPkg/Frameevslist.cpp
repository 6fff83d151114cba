/*
 * Shows logged events as a table. RefreshEvents marks the chosen databases, groups, zones and
 * clients in the model's configuration, lets the model load the events, has makeRow turn them into
 * rows of text and replaces the table's contents in one go. TimerTimer repeats this while the list
 * is active, and the date picker and day buttons trigger it at once. Columns go by a fixed logical
 * index in the cells, widths and settings; their order on screen is known only to the header.
 * Groups, Zones, Clients and StMatchDBs hold plain pointers into the configuration, so the model
 * must outlive them.
 */
#include "Frameevslist.h"

#include "CommonUnits/HxDateTime.h"
#include "EvtFilterFrames.h"
#include "Evscommon.h"
#include "Platform/Format/Format.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Log.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <stdexcept>

using jevpkg::kColumnCount;
using jevpkg::q;

namespace jevpkg {

// An entry's place in this table is the column's logical index, shared with kColAttr, BaseWidths
// and TEvsRow::Cells, so the four must keep the same order. The last number is the place on
// screen: the event text is column 6 but stands at position 11. The positions must be a
// permutation of 0 to 17 for the constructor to place each column once.
const TEvsColumn kColumns[kColumnCount] = {
    {"", "Иконка группы", 20, true, 0},
    {"Имя группы", "Имя группы событий", 100, true, 1},
    {"Описание группы", "Описание группы событий", 100, true, 2},
    {"Клиент", "Идентификатор клиента", 120, true, 3},
    {"Дата", "Дата возникновения события", 120, true, 4},
    {"Время", "Время возникновения события", 120, true, 5},
    {"Текст", "Текст события", 300, true, 11},
    {"Пользователь", "Пользователь", 85, true, 12},
    {"Шифр", "Шифр параметра", 70, false, 8},
    {"Значение", "Значение параметра", 35, false, 9},
    {"Тип аларма", "Тип аларма", 40, false, 13},
    {"Приоритет", "Приоритет аларма", 30, false, 14},
    {"Квитирование", "Отметка о квитировании", 100, false, 15},
    {"Время квитирования", "Время квитирования", 120, false, 16},
    {"Заквитировавший пользователь", "Заквитировавший пользователь", 100, false, 17},
    {"Станция", "Станция производства", 70, false, 6},
    {"Зона", "Зона производства", 70, false, 7},
    {"Время параметра", "Временная метка параметра", 120, false, 10},
};

namespace {
// The attribute stem of each column in the settings.
const char *const kColAttr[kColumnCount] = {"ColIco",     "ColGrpName",  "ColGrpDescrp",  "ColIdCl",      "ColDate",
                                            "ColTime",    "ColTxt",      "ColUser",       "ColACipher",   "ColAVal",
                                            "ColAType",   "ColAPriority", "ColAAck",      "ColAAckTime",  "ColAAckUser",
                                            "ColStnId",   "ColZone",     "ColParTime"};
} // namespace

// Only text and icon are served from here; colours and font style reach the screen through the
// delegate, which reads the row itself.
QVariant TEvsRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const TEvsRow &r = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant() : QVariant(r.Cells[size_t(index.column())]);
    case Qt::DecorationRole:
        // A group's icon number outside the loaded list gives no icon instead of an access past
        // its end.
        if (index.column() == 0 && r.Icon >= 0 && r.Icon < icons_.size())
            return icons_[r.Icon];
        return {};
    default:
        return {};
    }
}

QVariant TEvsRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kColumns[section].Caption);
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(kColumns[section].Hint);
    return {};
}

Qt::ItemFlags TEvsRowsModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The reset makes all earlier indexes invalid and drops the selection, which is why RefreshEvents
// notes the top row by its texts beforehand.
void TEvsRowsModel::Reset(std::vector<TEvsRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Nothing is left to the base class, so background, icon, text, column line and selection must all
// be drawn here, in this order.
void TEvsRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    if (!index.isValid() || index.row() >= int(rows_->Rows().size()))
        return;
    const TEvsRow &r = rows_->Rows()[size_t(index.row())];
    namespace gdi = platform::gdi;
    painter->save();
    gdi::PainterCanvas canvas(*painter, option.palette);
    const QRect c = option.rect;
    // The cell grown by one pixel on each side on the row's background.
    canvas.SetBrushColor(r.BkColor);
    // QRect::right() is the last pixel inside, hence the 2: a cell from 10 to 109 is filled from 9
    // up to, but not including, 111.
    canvas.FillRect(c.left() - 1, c.top() - 1, c.right() + 2, c.bottom() + 2);
    if (index.column() == 0) {
        const QVariant icon = rows_->data(index, Qt::DecorationRole);
        // The icon is 16 pixels high: in a row of 20 it starts 2 pixels below the top.
        if (icon.canConvert<QIcon>())
            canvas.Draw(c.left() + 2, c.top() + (c.height() - 16) / 2, icon.value<QIcon>().pixmap(16, 16).toImage());
    } else {
        gdi::Font f;
        f.Height = gdi::FontHeightFromPoints(FontPoints);
        f.Style = (r.Bold ? gdi::Bold : 0) | (r.Italic ? gdi::Italic : 0) | (r.Underline ? gdi::Underline : 0);
        f.Color = r.Color;
        canvas.SetFont(f);
        canvas.SetBrushClear();
        canvas.TextOut(c.left(), c.top(), r.Cells[size_t(index.column())]);
    }
    // The vertical line between columns.
    canvas.SetPen(gdi::Pen{platform::color::clBtnFace});
    canvas.MoveTo(c.right(), c.top());
    canvas.LineTo(c.right(), c.bottom() + 1);
    // Goes on last and half transparent, so the group's own colours stay visible in a selected
    // row.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(c, QColor(0, 0, 128, 60));
    }
    painter->restore();
}

QSize TEvsRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // The view is set to uniform row heights, so this one value serves the whole table. A new
    // LineHeight shows only after the items are laid out again.
    return {QStyledItemDelegate::sizeHint(option, index).width(), LineHeight};
}

namespace {
// A date-time (days since 1899-12-30) as a QDate and back.
QDate dateOf(double dt) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(dt))); }
double dayStart(const QDate &d) { return static_cast<double>(QDate(1899, 12, 30).daysTo(d)); }

QString formatTime(double local, const std::string &mask) {
    return q(platform::format::formatDateTime(mask, local));
}

QString valueText(float value) {
    // The single float with up to 7 significant digits, in the general form.
    char buf[32];
    // A float widened straight to double would show digits it never had: 0.1f would become
    // 0.100000001490116. Written with 7 digits and parsed again it is 0.1. The longest such text,
    // like -1.234567e-38, has 13 characters, so the buffer always suffices.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    return q(platform::format::formatFloat("", std::strtod(std::string(buf, r.ptr).c_str(), nullptr)));
}

void uncheckZoneTree(evs::TListEvsZones &zones) {
    for (auto &z : zones.Items)
        z->SetChecked(false);
}
} // namespace

} // namespace jevpkg

// ---- TListStMatchDBs ----

void TListStMatchDBs::SetDefaults() {
    Items.clear();
    if (!config_)
        return;
    // A station without a database gets an entry too, since LoadFromXML fills only entries that
    // exist. The entry keeps the address of the station, so the station list must not be rebuilt
    // while entries are in use.
    for (evs::TJStation &st : config_->Stations.Items) {
        auto m = std::make_unique<TStMatchDB>();
        m->Station = &st;
        if (st.DB)
            m->DBs.push_back(st.DB);
        Items.push_back(std::move(m));
    }
}

// Null when no entry has this id; entries without a station are passed over.
TStMatchDB *TListStMatchDBs::FindStation(int id) const {
    for (const auto &m : Items)
        if (m->Station && m->Station->ID == id)
            return m.get();
    return nullptr;
}

// The entries are duplicated, but the stations and databases they point to are shared. The other
// list must be a different object, because Items is emptied before the source is read.
void TListStMatchDBs::CopyFrom(const TListStMatchDBs &other) {
    config_ = other.config_;
    Items.clear();
    for (const auto &m : other.Items)
        Items.push_back(std::make_unique<TStMatchDB>(*m));
}

// Databases are written by GUID, since the pointers mean nothing in another run. An entry without
// a station gets the id 0.
void TListStMatchDBs::SaveToXML(pugi::xml_node element) const {
    for (const auto &m : Items) {
        pugi::xml_node st = element.append_child("St");
        jevpkg::AddText(st, "Id", std::to_string(m->Station ? m->Station->ID : 0));
        pugi::xml_node dbs = st.append_child("DBs");
        for (const evs::TDBEvents *db : m->DBs)
            jevpkg::AddText(dbs, "DB", evs::guidText(db->GUID));
    }
}

// Changes only entries that are already there, so SetDefaults has to come first. A station absent
// from the XML keeps its default databases; one that is present has its list replaced, even by an
// empty one.
void TListStMatchDBs::LoadFromXML(pugi::xml_node element) {
    for (pugi::xml_node st : element.children()) {
        if (st.type() != pugi::node_element)
            continue;
        TStMatchDB *m = FindStation(jevpkg::ParseInt(st.child("Id").text().get()));
        if (!m)
            continue;
        m->DBs.clear();
        for (pugi::xml_node db : st.child("DBs").children()) {
            if (db.type() != pugi::node_element)
                continue;
            const QUuid guid = QUuid::fromString(QString::fromUtf8(db.text().get()).trimmed());
            // A null result stands for text that is not a GUID, and the exception ends the whole
            // load. A well-formed GUID that no configured database has is merely skipped below.
            if (guid.isNull())
                throw std::runtime_error("malformed database GUID");
            if (evs::TDBEvents *found = config_ ? config_->DBs.FindByGUID(guid) : nullptr)
                m->DBs.push_back(found);
        }
    }
}

// ---- TFrameEvsList ----

QDate TFrameEvsList::Today() { return jevpkg::dateOf(HxDateTime::UTCToLocalTime(jevpkg::NowUTC()())); }
int TFrameEvsList::DayNumber(const QDate &d) { return static_cast<int>(QDate(1899, 12, 30).daysTo(d)); }

TFrameEvsList::TFrameEvsList(QWidget *owner) : TControl(owner) {
    setObjectName(QStringLiteral("FrameEvsList"));
    resize(504, 172);
    model_ = jevpkg::AcquireModel();
    // The model may be null, and then the list works with an empty configuration. This must come
    // before SetDefaults further down, which takes the stations from the configuration given here.
    StMatchDBs = TListStMatchDBs(model_ ? &model_->Config : nullptr);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    TlBtnDayBefore = new QToolButton(ToolBar);
    TlBtnDayBefore->setObjectName(QStringLiteral("TlBtnDayBefore"));
    TlBtnDayBefore->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    TlBtnDayBefore->setAutoRaise(true);
    TlBtnDayBefore->setToolTip(QStringLiteral("На день назад"));
    TlBtnDayBefore->setStatusTip(QStringLiteral("Просмотр событий предыдущего дня"));
    DatePicker = new QDateEdit(ToolBar);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setCalendarPopup(true);
    DatePicker->setDisplayFormat(QLocale(QLocale::Russian).dateFormat(QLocale::LongFormat));
    TlBtnDayAfter = new QToolButton(ToolBar);
    TlBtnDayAfter->setObjectName(QStringLiteral("TlBtnDayAfter"));
    TlBtnDayAfter->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    TlBtnDayAfter->setAutoRaise(true);
    TlBtnDayAfter->setToolTip(QStringLiteral("На день вперёд"));
    TlBtnDayAfter->setStatusTip(QStringLiteral("Просмотр событий следующего дня"));
    TlBtnDayAfter->setEnabled(false);
    ToolBar->addWidget(TlBtnDayBefore);
    ToolBar->addWidget(DatePicker);
    ToolBar->addWidget(TlBtnDayAfter);
    // Stays hidden until UpdateToolBar finds the query by day, TypeQuery 2.
    ToolBar->setVisible(false);
    layout->addWidget(ToolBar);

    ElTrEvs = new QTreeView(this);
    ElTrEvs->setObjectName(QStringLiteral("ElTrEvs"));
    rows_ = new jevpkg::TEvsRowsModel(this);
    delegate_ = new jevpkg::TEvsRowDelegate(this, rows_);
    ElTrEvs->setModel(rows_);
    ElTrEvs->setItemDelegate(delegate_);
    ElTrEvs->setRootIsDecorated(false);
    ElTrEvs->setItemsExpandable(false);
    ElTrEvs->setUniformRowHeights(true);
    ElTrEvs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ElTrEvs->setSelectionBehavior(QAbstractItemView::SelectRows);
    ElTrEvs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *h = ElTrEvs->header();
    h->setStretchLastSection(false);
    // Without this the style's minimum width would win over narrow columns at a small scale.
    h->setMinimumSectionSize(0);
    // Stops dragging by the user only; MoveColumn can still move sections from code.
    h->setSectionsMovable(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionResizeMode(0, QHeaderView::Fixed);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(ElTrEvs);

    for (int i = 0; i < kColumnCount; ++i) {
        BaseWidths[size_t(i)] = jevpkg::kColumns[i].Width;
        ElTrEvs->setColumnWidth(i, jevpkg::kColumns[i].Width);
    }
    // The design order of the columns.
    for (int position = 0; position < kColumnCount; ++position)
        for (int i = 0; i < kColumnCount; ++i)
            if (jevpkg::kColumns[i].Position == position)
                MoveColumn(i, position);
    for (int i = 0; i < kColumnCount; ++i)
        SetColumnVisible(i, jevpkg::kColumns[i].Shown);

    // The timer is created stopped. Showing the mimic, work mode or the date picker starts it.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(5000);
    connect(Timer, &QTimer::timeout, this, &TFrameEvsList::TimerTimer);

    connect(TlBtnDayBefore, &QToolButton::clicked, this, &TFrameEvsList::TlBtnDayBeforeClick);
    connect(TlBtnDayAfter, &QToolButton::clicked, this, &TFrameEvsList::TlBtnDayAfterClick);
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] { DatePickerChange(); });
    for (QScrollBar *bar : {ElTrEvs->verticalScrollBar(), ElTrEvs->horizontalScrollBar()}) {
        // This signal comes from the user's actions on the bar, not from scrollTo, so the list's
        // own positioning is not taken for scrolling. The numbers are the codes ElTrEvsScroll
        // sorts; 4, the release of the slider, has a signal of its own below.
        connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: ElTrEvsScroll(0); break;
            case QAbstractSlider::SliderSingleStepAdd: ElTrEvsScroll(1); break;
            case QAbstractSlider::SliderPageStepSub: ElTrEvsScroll(2); break;
            case QAbstractSlider::SliderPageStepAdd: ElTrEvsScroll(3); break;
            case QAbstractSlider::SliderMove: ElTrEvsScroll(5); break;
            case QAbstractSlider::SliderToMinimum: ElTrEvsScroll(6); break;
            case QAbstractSlider::SliderToMaximum: ElTrEvsScroll(7); break;
            default: break;
            }
        });
        connect(bar, &QScrollBar::sliderReleased, this, [this] { ElTrEvsScroll(4); });
    }

    // The list's design sizes.
    ApplySizes();
    StMatchDBs.SetDefaults();
    const QDate today = Today();
    CurrentDay = DayNumber(today);
    {
        // The change handler is already connected: without the blocker, setting the date would
        // start the timer and read events in the middle of construction.
        const QSignalBlocker b(DatePicker);
        DatePicker->setMaximumDate(today);
        DatePicker->setDate(today);
    }
}

// The lists are emptied here, while model_ still holds the configuration they point into; members
// are destroyed only after this body.
TFrameEvsList::~TFrameEvsList() {
    Timer->stop();
    rows_->Reset({});
    Groups.clear();
    Zones.clear();
    Clients.clear();
    StMatchDBs.Clear();
}

bool TFrameEvsList::ColumnVisible(int index) const { return !ElTrEvs->header()->isSectionHidden(index); }

void TFrameEvsList::SetColumnVisible(int index, bool shown) { ElTrEvs->header()->setSectionHidden(index, !shown); }

int TFrameEvsList::ColumnPosition(int index) const { return ElTrEvs->header()->visualIndex(index); }

// Callers fill the positions from the left in rising order, so a move shifts only columns at or
// right of the target and those already placed stay put. In the constructor column 15 goes from
// place 15 to 6, which pushes places 6 to 14 one to the right. Numbers out of range, as damaged
// settings may hold, are ignored.
void TFrameEvsList::MoveColumn(int index, int position) {
    if (index < 0 || index >= kColumnCount || position < 0 || position >= kColumnCount)
        return;
    QHeaderView *h = ElTrEvs->header();
    const int from = h->visualIndex(index);
    if (from != position)
        h->moveSection(from, position);
}

void TFrameEvsList::UpdateToolBar() { ToolBar->setVisible(TypeQuery == 2); }

QDate TFrameEvsList::MaxDate() const { return DatePicker->maximumDate(); }

// A station without an entry is passed on as null, which differs from an entry whose database list
// is empty.
std::vector<evs::TDBEvents *> TFrameEvsList::LocalStationDBs() const {
    if (!model_)
        return {};
    const TStMatchDB *local = StMatchDBs.FindStation(model_->Config.LocalStationId);
    return model_->LocalDatabases(local ? &local->DBs : nullptr);
}

void TFrameEvsList::ReloadLocalGroups() {
    if (model_)
        model_->ReloadGroups(LocalStationDBs());
}

// Fills the cells by logical index, with times turned from UTC to local. A cell whose data is
// absent or cannot be looked up stays empty.
jevpkg::TEvsRow TFrameEvsList::makeRow(const evs::TEvsEvent &e, const QString &timeFormat) const {
    jevpkg::TEvsRow r;
    const std::string tf = timeFormat.toStdString();
    const double local = HxDateTime::UTCToLocalTime(e.Time);
    // A time on the event's local day in the time format, else with its date.
    auto stamp = [&](double utc) {
        const double l = HxDateTime::UTCToLocalTime(utc);
        // The whole part of a date-time is its day. An event at 45000.99, shortly before midnight,
        // acknowledged at 45001.01 shows the acknowledgement with its date, although only half an
        // hour lies between them.
        if (std::floor(l) == std::floor(local))
            return jevpkg::formatTime(l, tf);
        return jevpkg::formatTime(l, "dd.mm.yyyy " + tf);
    };
    // An event without a group keeps the default colours and style of TEvsRow.
    if (e.Group) {
        r.Cells[1] = q(e.Group->Name);
        r.Cells[2] = q(e.Group->Descrp);
        r.Icon = e.Group->IconIndex;
        r.Italic = e.Group->Italic;
        r.Bold = e.Group->Bold;
        r.Underline = e.Group->Underline;
        r.Color = e.Group->Color;
        r.BkColor = e.Group->BkColor;
    }
    r.Cells[3] = q(e.ClientName);
    r.Cells[4] = jevpkg::formatTime(local, "dd.mm.yyyy");
    r.Cells[5] = jevpkg::formatTime(local, tf);
    r.Cells[6] = q(e.Text);
    r.Cells[7] = q(e.UserName);
    IJVParamPicker5 *picker = model_ ? model_->Picker : nullptr;
    // With 255 as the station no question goes to the picker, so cipher, station and zone can come
    // only from the event itself.
    const bool passport = e.StationId != 255;
    TPasspHead head{e.StationId, e.PasspType, e.GroupId, e.PasspId};
    // These two event types bring their cipher along, so it shows even without a picker.
    if (e.EventType == 14 || e.EventType == 15) {
        r.Cells[8] = q(e.Cipher);
    } else if (picker && passport) {
        TPasspInfo info;
        if (picker->GetPasspInfo(&head, &info))
            r.Cells[8] = info.Cipher;
    }
    if (e.HasValue)
        r.Cells[9] = jevpkg::valueText(e.Value);
    r.Cells[10] = q(evs::EventTypeText(static_cast<int8_t>(e.EventType)));
    r.Cells[11] = q(evs::PriorityText(static_cast<int8_t>(e.Priority)));
    if (e.Acked) {
        r.Cells[12] = QStringLiteral("Заквитирован");
        r.Cells[13] = stamp(e.AckTime);
        r.Cells[14] = q(e.AckUser);
    }
    if (picker && passport) {
        QString name;
        picker->GetStationName(e.StationId, name);
        r.Cells[15] = name;
    }
    // Type 15 also brings the zone's text along. For other types the name is asked for only when
    // neither the passport type nor the group is 255.
    if (e.EventType == 15) {
        r.Cells[16] = q(e.CipherHead);
    } else if (picker && passport && e.PasspType != 255 && e.GroupId != 255) {
        QString name;
        picker->GetGroupName(e.StationId, e.GroupId, e.PasspType, name);
        r.Cells[16] = name;
    }
    // Zero means no time here; formatted, it would appear as a date around the end of 1899.
    if (e.PasspTime > 0)
        r.Cells[17] = stamp(e.PasspTime);
    return r;
}

void TFrameEvsList::positionView() {
    const int n = rows_->rowCount();
    if (n == 0)
        return;
    // With SortDir 1 the list rests on its first row, with any other value on its last. The view
    // can scroll no further than its end, so the last row then appears at the bottom of a full
    // table.
    const int row = SortDir == 1 ? 0 : n - 1;
    ElTrEvs->scrollTo(rows_->index(row, 0), QAbstractItemView::PositionAtTop);
}

// The rows are built aside and handed over by finish, which each way out calls, so the old table
// stays complete until the new one is ready. If the user has not scrolled, the view goes back to
// its resting end; otherwise the former top row is looked for and brought back to the top.
void TFrameEvsList::RefreshEvents() {
    ElTrEvs->setToolTip(QString());
    bool remembered = false;
    QString rDate, rTime, rText;
    std::vector<jevpkg::TEvsRow> rows;
    auto finish = [&] {
        rows_->Reset(std::move(rows));
        if (!Scrolled) {
            positionView();
        } else if (remembered) {
            const auto &all = rows_->Rows();
            // The first match wins when several events share date, time and text. If the event has
            // left the query, nothing is scrolled to.
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i].Cells[4] == rDate && all[i].Cells[5] == rTime && all[i].Cells[6] == rText) {
                    ElTrEvs->scrollTo(rows_->index(int(i), 0), QAbstractItemView::PositionAtTop);
                    break;
                }
        }
    };
    try {
        if (Scrolled) {
            // The point lies just inside the viewport's corner and so hits the topmost visible
            // row; an empty table gives an invalid index. The texts are copied because the row
            // numbers shift as events come in and the old rows are gone after the reset.
            const QModelIndex top = ElTrEvs->indexAt(QPoint(1, 1));
            if (top.isValid()) {
                const jevpkg::TEvsRow &r = rows_->Rows()[size_t(top.row())];
                rDate = r.Cells[4];
                rTime = r.Cells[5];
                rText = r.Cells[6];
                remembered = true;
            }
        }
        const QString timeFormat = ShowMsec ? QStringLiteral("hh:nn:ss.zzz") : QStringLiteral("hh:nn:ss");
        if (!model_) {
            finish();
            return;
        }
        evs::TEvsConfig &cfg = model_->Config;
        // The number of icons is the only sign of a change; the pictures themselves are not
        // compared.
        if (rows_->Icons().size() != int(cfg.Icons.size())) {
            QList<QIcon> icons;
            for (size_t i = 0; i < cfg.Icons.size(); ++i)
                icons.push_back(evf::groupIcon(cfg.Icons, int(i)));
            rows_->SetIcons(icons);
        }
        // The databases the local station reads.
        for (size_t i = 0; i < cfg.DBs.Count(); ++i)
            cfg.DBs[i]->Checked = false;
        // The marks stay in the configuration between refreshes, so clearing has to come first: a
        // database no longer chosen would otherwise remain marked. The same holds for groups,
        // zones and clients below.
        for (evs::TDBEvents *db : LocalStationDBs())
            db->Checked = true;
        // The filters.
        for (size_t c = 0; c < cfg.Categs.Count(); ++c)
            for (size_t g = 0; g < cfg.Categs[c]->Groups.Count(); ++g)
                cfg.Categs[c]->Groups[g]->Checked = false;
        for (evs::TEvsGroup *g : Groups)
            g->Checked = true;
        jevpkg::uncheckZoneTree(cfg.Zones);
        for (evs::TEvsZone *z : Zones)
            z->Checked = true;
        for (evs::TEvsClntAlias &a : cfg.Aliases.Items)
            a.Checked = false;
        for (evs::TEvsClntAlias *a : Clients)
            a->Checked = true;

        // Read once, so both ends of the period rest on the same moment.
        const double now = jevpkg::NowUTC()();
        // 0 asks for the last CntHours hours, so 6 hours start at now - 0.25; 1 asks for CntEvs
        // events without a period; any other value asks for the picked day. Only case 1 passes a
        // count other than 0.
        switch (TypeQuery) {
        case 0:
            model_->LoadEvents(now - CntHours / 24.0, now, SortDir == 0, 0, EvtTypes);
            break;
        case 1:
            model_->LoadEvents(0, 0, false, CntEvs, EvtTypes);
            break;
        default: {
            const QDate day = DatePicker->date();
            // Event times are UTC, so the day runs from its local midnight to the next one, both
            // converted.
            const double from = HxDateTime::LocalTimeToUTC(jevpkg::dayStart(day));
            const double till = HxDateTime::LocalTimeToUTC(jevpkg::dayStart(day.addDays(1)));
            model_->LoadEvents(from, till, SortDir == 0, 0, EvtTypes);
            break;
        }
        }
        // The query by count passes the same direction whatever SortDir says, so for SortDir 0 the
        // order is made here by turning the rows round. The other queries pass SortDir on and need
        // no turning.
        const bool atTop = TypeQuery == 1 && SortDir == 0;
        rows.reserve(cfg.Events.Count());
        for (size_t i = 0; i < cfg.Events.Count(); ++i)
            rows.push_back(makeRow(cfg.Events[i], timeFormat));
        if (atTop)
            std::reverse(rows.begin(), rows.end());
        // Compares with the rows still on show, so it must stand before finish replaces them. A
        // refresh that finds the same number of events logs nothing.
        if (rows.size() != size_t(rows_->rowCount()))
            platform::log::info("JEventsPkg: событий в списке: " + std::to_string(rows.size()));
        finish();
    } catch (const std::exception &) {
        // Rows made before the exception are still shown, and after a failed load the table is
        // empty. The tip set next stays until the following refresh clears it.
        finish();
        ElTrEvs->setToolTip(QStringLiteral("Ошибка при чтении событий!"));
    }
}

// Sizes are always worked out from the base values, which are never overwritten, so repeated
// scaling adds up no rounding: a width of 35 becomes 17 at 0.5 and is 35 again at 1.0. The icon
// column is left out because its picture keeps 16 pixels at any scale.
void TFrameEvsList::ApplySizes() {
    auto scaled = [this](int v) { return static_cast<int>(v * Scale); };
    ElTrEvs->setColumnWidth(0, jevpkg::kColumns[0].Width);
    for (int i = 1; i < kColumnCount; ++i)
        ElTrEvs->setColumnWidth(i, scaled(BaseWidths[size_t(i)]));
    ElTrEvs->header()->setFixedHeight(scaled(HeaderHeight));
    TFont f;
    // The cast cuts off the fraction, so a base of 8 at a scale of 0.1 would give 0; the line
    // height below is held at 1 or more for the same reason.
    f.Size = std::max(1, scaled(BaseFontSize));
    ElTrEvs->setFont(f.toQFont());
    ElTrEvs->header()->setFont(f.toQFont());
    delegate_->FontPoints = f.Size;
    delegate_->LineHeight = std::max(1, scaled(BaseLineHeight));
    ElTrEvs->verticalScrollBar()->setFixedWidth(scaled(BaseScrollWidth));
    ElTrEvs->horizontalScrollBar()->setFixedHeight(scaled(BaseScrollWidth));
    ScrollButtonSize = scaled(BaseScrollButton);
    // The delegate's new line height takes effect only when the view asks for size hints again. As
    // rows then move, an unscrolled list is put back to its resting end afterwards.
    ElTrEvs->doItemsLayout();
    if (!Scrolled && rows_->rowCount() > 0)
        positionView();
}

void TFrameEvsList::TimerTimer() {
    // Stopped for the length of the refresh and started again at the end, so a slow read cannot
    // make ticks pile up. An inactive list returns stopped, and MnemoShow starts it again.
    Timer->stop();
    if (!Active)
        return;
    const QDate today = Today();
    // Only a list standing on the latest day moves on when midnight has passed; a user looking at
    // an earlier day is left there.
    if (TypeQuery == 2 && DatePicker->date() == MaxDate() && MaxDate() != today) {
        const QSignalBlocker b(DatePicker);
        // The maximum is raised first, or the picker would hold the new date back at the old
        // limit. The blocker keeps DatePickerChange from refreshing once more besides the call
        // below.
        DatePicker->setMaximumDate(today);
        DatePicker->setDate(today);
        CurrentDay = DayNumber(today);
        TlBtnDayAfter->setEnabled(false);
    }
    RefreshEvents();
    Timer->setInterval(RefreshT * 1000);
    // A past day is not read again, so the timer stays off; DatePickerChange starts it when the
    // latest day is picked.
    if (!(TypeQuery == 2 && DatePicker->date() < MaxDate()))
        Timer->start();
}

// Reached through the picker's signal and directly from the day buttons. It refreshes at once,
// whereas the timer goes on only for the latest day.
void TFrameEvsList::DatePickerChange() {
    const QDate picked = DatePicker->date();
    if (DayNumber(picked) != CurrentDay)
        CurrentDay = DayNumber(picked);
    TlBtnDayAfter->setEnabled(picked < MaxDate());
    if (picked == MaxDate())
        Timer->start();
    else
        Timer->stop();
    RefreshEvents();
}

void TFrameEvsList::TlBtnDayBeforeClick() {
    // With the signal let through, DatePickerChange would run twice and read the events twice.
    const QSignalBlocker b(DatePicker);
    DatePicker->setDate(DatePicker->date().addDays(-1));
    DatePickerChange();
}

void TFrameEvsList::TlBtnDayAfterClick() {
    const QSignalBlocker b(DatePicker);
    // The picker holds a date past its maximum at that maximum, so this cannot go beyond the
    // latest day.
    DatePicker->setDate(DatePicker->date().addDays(1));
    DatePickerChange();
}

void TFrameEvsList::ElTrEvsScroll(int code) {
    // Steps, pages and dragging make refreshes keep the user's place. Releasing the slider (4) or
    // jumping to either end (6, 7) clears the flag, and the next refresh returns to the end chosen
    // by SortDir.
    Scrolled = code == 0 || code == 1 || code == 2 || code == 3 || code == 5;
}

// ---- settings ----

void TFrameEvsList::SaveSettings(pugi::xml_node node) const {
    using jevpkg::SetAttr;
    for (int i = 0; i < kColumnCount; ++i) {
        const std::string stem = jevpkg::kColAttr[i];
        SetAttr(node, (stem + "Vis").c_str(), jevpkg::BoolText(ColumnVisible(i)));
        // The width is stored unscaled, so it does not depend on the scale at the time of saving.
        // The icon column has no width to store, since it is fixed.
        if (i > 0)
            SetAttr(node, (stem + "Width").c_str(), BaseWidths[size_t(i)]);
    }
    pugi::xml_node cols = node.append_child("Cols");
    QHeaderView *h = ElTrEvs->header();
    // Written from left to right, each with its logical index. The design order gives 5, 15, 16, 8
    // for positions 5 to 8, and LoadSettings replays the list in the same direction.
    for (int position = 0; position < kColumnCount; ++position)
        jevpkg::AddText(cols.append_child("Col"), "Idx", std::to_string(h->logicalIndex(position)));
    jevpkg::AddText(node, "TypeQuery", std::to_string(TypeQuery));
    SetAttr(node, "HeaderHeight", HeaderHeight);
    SetAttr(node, "HideHorzScrollBar", jevpkg::BoolText(HideHorzScrollBar));
    SetAttr(node, "SortDir", SortDir);
    SetAttr(node, "CntHours", CntHours);
    jevpkg::AddText(node, "DefSelDB", jevpkg::BoolText(DefSelDB));
    if (!DefSelDB)
        StMatchDBs.SaveToXML(node.append_child("StMatchDBs"));
    pugi::xml_node groups = node.append_child("Groups");
    // Groups are kept by name, zones by their two ids and clients by address, which LoadSettings
    // uses to find the objects again.
    for (const evs::TEvsGroup *g : Groups)
        jevpkg::AddText(groups.append_child("Group"), "Name", g->Name);
    pugi::xml_node zones = node.append_child("Zones");
    for (const evs::TEvsZone *z : Zones) {
        pugi::xml_node zn = zones.append_child("Zone");
        jevpkg::AddText(zn, "StnId", std::to_string(z->StationId));
        jevpkg::AddText(zn, "ZoneId", std::to_string(z->GroupId));
    }
    pugi::xml_node types = node.append_child("EvtTypes");
    for (int t : EvtTypes)
        jevpkg::AddText(types, "EvtType", std::to_string(t));
    pugi::xml_node clients = node.append_child("Clients");
    for (const evs::TEvsClntAlias *a : Clients)
        clients.append_child("Client").append_attribute("IPaddr").set_value(a->IPAddr.c_str());
}

// A missing attribute leaves the current value alone, but groups, zones, event types and clients
// are emptied even when their element is absent. Widths go only to BaseWidths, so the caller must
// run ApplySizes afterwards; visibility and order act at once.
void TFrameEvsList::LoadSettings(pugi::xml_node node) {
    using jevpkg::ParseBool;
    using jevpkg::ParseInt;
    for (int i = 0; i < kColumnCount; ++i) {
        const std::string stem = jevpkg::kColAttr[i];
        if (pugi::xml_attribute a = node.attribute((stem + "Vis").c_str()))
            SetColumnVisible(i, ParseBool(a.value()));
        if (i > 0)
            if (pugi::xml_attribute a = node.attribute((stem + "Width").c_str()))
                BaseWidths[size_t(i)] = ParseInt(a.value());
    }
    if (pugi::xml_node cols = node.child("Cols")) {
        int position = 0;
        for (pugi::xml_node col : cols.children()) {
            if (col.type() != pugi::node_element)
                continue;
            // The position counts on even when MoveColumn ignores an index out of range.
            MoveColumn(ParseInt(col.child("Idx").text().get()), position);
            ++position;
        }
    }
    // The element takes precedence. Without it the attribute chooses between hours (true gives 0)
    // and count (false gives 1), and with neither the value stays.
    if (pugi::xml_node t = node.child("TypeQuery"))
        TypeQuery = static_cast<uint8_t>(ParseInt(t.text().get()));
    else if (pugi::xml_attribute a = node.attribute("EvsForLastHours"))
        TypeQuery = ParseBool(a.value()) ? 0 : 1;
    UpdateToolBar();
    if (pugi::xml_attribute a = node.attribute("HeaderHeight"))
        HeaderHeight = ParseInt(a.value());
    if (pugi::xml_attribute a = node.attribute("HideHorzScrollBar"))
        HideHorzScrollBar = ParseBool(a.value());
    if (pugi::xml_attribute a = node.attribute("SortDir"))
        SortDir = static_cast<uint8_t>(ParseInt(a.value()));
    if (pugi::xml_attribute a = node.attribute("CntHours"))
        CntHours = ParseInt(a.value());
    if (pugi::xml_node d = node.child("DefSelDB"))
        DefSelDB = ParseBool(d.text().get());
    if (!DefSelDB)
        if (pugi::xml_node m = node.child("StMatchDBs"))
            StMatchDBs.LoadFromXML(m);
    // Stands between the two on purpose: it needs the station databases read above, and the names
    // below are looked up in the groups it loads.
    ReloadLocalGroups();
    evs::TEvsConfig *cfg = model_ ? &model_->Config : nullptr;
    Groups.clear();
    for (pugi::xml_node g : node.child("Groups").children()) {
        if (g.type() != pugi::node_element)
            continue;
        // A name the configuration no longer knows is dropped, and so the next save leaves it out;
        // zones and clients are treated alike.
        if (evs::TEvsGroup *found = cfg ? cfg->Categs.FindGroupByName(g.child("Name").text().get()) : nullptr)
            Groups.push_back(found);
    }
    Zones.clear();
    for (pugi::xml_node z : node.child("Zones").children()) {
        if (z.type() != pugi::node_element)
            continue;
        const int station = ParseInt(z.child("StnId").text().get());
        const int zone = ParseInt(z.child("ZoneId").text().get());
        if (evs::TEvsZone *found = cfg ? cfg->Zones.FindZone(station, zone) : nullptr)
            Zones.push_back(found);
    }
    EvtTypes.clear();
    for (pugi::xml_node t : node.child("EvtTypes").children())
        if (t.type() == pugi::node_element)
            EvtTypes.push_back(ParseInt(t.text().get()));
    Clients.clear();
    for (pugi::xml_node c : node.child("Clients").children()) {
        if (c.type() != pugi::node_element)
            continue;
        if (evs::TEvsClntAlias *found = cfg ? cfg->Aliases.FindByIP(c.attribute("IPaddr").value()) : nullptr)
            Clients.push_back(found);
    }
}
