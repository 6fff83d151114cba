/*
 * Shows an object's alarms in a sortable table with a toolbar, popup menu and status bar, and
 * sends acknowledgements for the selected rows. The model holds plain pointers to alarms, and its
 * Tags say which kind of content each model column shows. Rebuild lays out a working table from
 * the visible columns alone, while SetDesignMode keeps nine columns and hides some, so that a
 * header section number equals an index into the column settings. Between rebuilds the node
 * methods add, drop or repaint rows, then refresh the count and the actions. Acknowledging only
 * calls the alarm client and leaves the rows as they are.
 */
#include "Alp_list_frm.h"

#include "Alp_alarmlist.h"
#include "Alp_btn.h"
#include "Alp_main.h"

#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Indexed by a column's Content value, 0 to 8, not by its position on screen.
const char *kTitles[9] = {"Приоритет", "ДатаВремя", "Тип аларма", "Сервер", "Зона",
                          "Шифр паспорта", "Имя паспорта", "Значение", "Текст"};
// Entry 0 keeps the index equal to the priority; CellText looks up only 1 to 5 and prints "?" for
// the rest.
const char *kPriorities[6] = {"?", "Низкий", "Ниже среднего", "Средний", "Выше среднего", "Высокий"};
const char *kCodes[10] = {"Событие", "ВПУ",        "НПУ",        "ВАУ",          "НАУ",
                          "Норма",   "Выключение", "Включение",  "Переключение", "Текст"};

// For a priority outside 1 to 5 has becomes false, and data() then returns an empty variant, so
// the view paints its usual background.
QColor rowColour(uint8_t prior, bool &has) {
    has = true;
    switch (prior) {
    case 1:
        return QColor(0x80, 0x80, 0x80);
    case 2:
        return QColor(0xC0, 0xDC, 0xC0);
    case 3:
        return QColor(0xFF, 0xFF, 0xFF);
    case 4:
        return QColor(0xFF, 0xFF, 0x00);
    case 5:
        return QColor(0xFF, 0x00, 0x00);
    default:
        has = false;
        return {};
    }
}

// Fixed-point with 7 significant digits and the given decimals.
QString fixedText(double v, int decimals) {
    // NaN and infinity have no digit count, so they leave before the logarithm.
    if (!std::isfinite(v))
        return QString::number(v);
    // Seven significant digits can't show the units of such a number, so it goes to exponent form:
    // 12345678 gives 1.234568E+07.
    if (v != 0 && std::fabs(v) >= 1e7)
        return QString::number(v, 'E', 6);
    // Rounds to seven significant digits first, then prints the decimals. For 1234.5678 digits is
    // 4 and scale 1000, so v becomes 1234.568 and two decimals print 1234.57. Zero is skipped
    // because its logarithm is minus infinity.
    if (v != 0) {
        const int digits = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
        const double scale = std::pow(10.0, 7 - digits);
        v = std::round(v * scale) / scale;
    }
    return QString::number(v, 'f', std::clamp(decimals, 0, 18));
}

} // namespace

// The table is flat: a valid parent is an alarm row, and rows have no children.
int TAlarmTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}
int TAlarmTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Tags.size());
}

// Takes a model column and translates it through Tags, so the same code serves any column order.
// Sort uses these texts as keys too, so a change of format here also changes the sort order.
QString TAlarmTableModel::CellText(const TAlpAlarm *a, int column) const {
    if (!a || column < 0 || column >= static_cast<int>(Tags.size()))
        return {};
    const TPasspHead &h = a->Passp.Head;
    switch (Tags[column]) {
    case 0:
        return QString::fromUtf8(a->Prior >= 1 && a->Prior <= 5 ? kPriorities[a->Prior] : "?");
    case 1: {
        const auto s = platform::format::formatSettings();
        return QString::fromStdString(
            platform::format::formatDateTime(s.shortDateFormat + " " + s.longTimeFormat, a->Time));
    }
    case 2:
        return QString::fromUtf8(a->Code <= 9 ? kCodes[a->Code] : "?");
    // Without a parameter picker the name stays empty, and the cell is blank.
    case 3: {
        QString name;
        if (IJVParamPicker5 *p = AlpHost().ParamPicker)
            p->GetStationName(h.StationID, name);
        return name;
    }
    case 4: {
        QString name;
        if (IJVParamPicker5 *p = AlpHost().ParamPicker)
            p->GetGroupName(h.StationID, h.GroupID, h.PasspType, name);
        return name;
    }
    case 5:
    // Both columns come from one passport lookup, which runs again for each cell asked for.
    case 6: {
        TPasspInfo info;
        if (IJVParamPicker5 *p = AlpHost().ParamPicker)
            p->GetPasspInfo(&h, &info);
        return Tags[column] == 5 ? info.Cipher : info.ParamName;
    }
    // Codes 6 to 9 and value type 2 carry ready text. Other values are formatted as numbers with
    // the object's decimal places, or with 2 when no object is attached.
    case 7:
        if (a->Code >= 6 && a->Code <= 9)
            return a->ValueText;
        if (a->Passp.ValueType == 2)
            return a->ValueText;
        return fixedText(analogValue(a->Passp), Object ? Object->DecPlace : 2);
    case 8:
        return a->Message;
    default:
        return {};
    }
}

QVariant TAlarmTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(Rows.size()))
        return {};
    const TAlpAlarm *a = Rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return CellText(a, index.column());
    case Qt::BackgroundRole: {
        bool has = false;
        const QColor c = rowColour(a->Prior, has);
        return has ? QVariant(c) : QVariant();
    }
    // Alarms whose State is not 1 are struck out in the table font. The rest return nothing here
    // and take the font set on the view.
    case Qt::FontRole:
        if (a->State != 1 && Object) {
            QFont f = Object->tbl_font.toQFont();
            f.setStrikeOut(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant TAlarmTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(Titles.size()))
        return Titles[section];
    return {};
}

// Orders Rows by the text of SortColumn, or by number for the priority column, where the words
// would sort alphabetically. With no valid sort column it returns without a model reset, and the
// rows keep their order.
void TAlarmTableModel::Sort() {
    if (SortColumn < 0 || SortColumn >= static_cast<int>(Tags.size()))
        return;
    const int column = SortColumn;
    const bool priority = Tags[column] == 0;
    // Texts once per row, not per comparison.
    std::vector<std::pair<QString, TAlpAlarm *>> keyed;
    for (TAlpAlarm *a : Rows)
        keyed.push_back({priority ? QString() : CellText(a, column), a});
    auto less = [&](const std::pair<QString, TAlpAlarm *> &x, const std::pair<QString, TAlpAlarm *> &y) {
        int c = priority ? int(int8_t(x.second->Prior)) - int(int8_t(y.second->Prior))
                         : QString::localeAwareCompare(x.first, y.first);
        // Equal keys fall back to time, and Descending turns that round as well: priorities 5 at
        // 10:00, 3 at 10:02 and 5 at 10:05 come out as 5 at 10:05, 5 at 10:00, 3.
        if (c == 0)
            c = x.second->Time < y.second->Time ? -1 : x.second->Time > y.second->Time ? 1 : 0;
        return Descending ? c > 0 : c < 0;
    };
    // Stable, so alarms equal in both key and time don't swap places from one sort to the next.
    std::stable_sort(keyed.begin(), keyed.end(), less);
    // Rows changes only between begin and end, so that the view holds no indexes into the old
    // order. The reset also clears the selection.
    beginResetModel();
    for (size_t i = 0; i < keyed.size(); ++i)
        Rows[i] = keyed[i].second;
    endResetModel();
}

void TAlarmTableModel::Reset() {
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------------------------------------

TFrame1::TFrame1(QWidget *parent, TAlpColumns *columns, TAlp *object)
    : QFrame(parent), columns_(columns), object_(object) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    actFix = new QAction(QStringLiteral("Квитировать"), this);
    actFix->setToolTip(QStringLiteral("Квитировать выделенные алармы"));
    actFix->setShortcut(QKeySequence(Qt::Key_Delete));
    // Delete works while the focus is in the frame or one of its children. For this the action
    // must also be added to the frame itself, as done below.
    actFix->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actFixAll = new QAction(QStringLiteral("Квитировать все"), this);
    actFixAll->setToolTip(QStringLiteral("Квитировать все алармы"));
    actShowInfo = new QAction(QStringLiteral("Информация"), this);
    actShowInfo->setToolTip(QStringLiteral("Отобразить информацию о серверах"));
    connect(actFix, &QAction::triggered, this, [this] { actFixExecute(); });
    connect(actFixAll, &QAction::triggered, this, [this] { actFixAllExecute(); });
    connect(actShowInfo, &QAction::triggered, this, [this] { actShowInfoExecute(); });
    addAction(actFix);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setIconSize(QSize(30, 30));
    ToolBar1->addAction(actFixAll);
    ToolBar1->addAction(actFix);
    ToolBar1->addAction(actShowInfo);
    layout->addWidget(ToolBar1);

    Model = new TAlarmTableModel(this);
    Model->Object = object;
    VT = new QTreeView(this);
    VT->setModel(Model);
    VT->setRootIsDecorated(false);
    VT->setUniformRowHeights(true);
    VT->setAllColumnsShowFocus(true);
    VT->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VT->setSelectionBehavior(QAbstractItemView::SelectRows);
    VT->header()->setSectionsClickable(true);
    VT->header()->setSortIndicatorShown(true);
    VT->header()->setStretchLastSection(false);
    connect(VT->header(), &QHeaderView::sectionClicked, this, [this](int c) { HeaderClick(c); });
    // Stores a width dragged by the user, in design mode only, where the section number is also
    // the settings index. resizing_ filters out the resizes this class makes itself.
    connect(VT->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!design_ || resizing_ || logical < 0 || logical >= 9 || !columns_)
            return;
        (*columns_)[logical].Width = size;
        if (changed_)
            changed_();
    });
    connect(VT, &QTreeView::doubleClicked, this, [this] {
        if (!design_ && object_ && object_->DblClick)
            actFixExecute();
    });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(actFix);
    layout->addWidget(VT, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    const int widths[4] = {100, 170, 250, 250};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(StatusBar);
        panels_[i]->setFixedWidth(widths[i]);
        StatusBar->addWidget(panels_[i]);
    }
    layout->addWidget(StatusBar);
    // Must follow setModel, which creates the selection model this connects to.
    connect(VT->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

// The frame and the model each keep the object pointer, so both have to be switched together.
void TFrame1::Attach(TAlp *object) {
    object_ = object;
    Model->Object = object;
}

void TFrame1::UpdateActions() {
    actFix->setEnabled(VT->selectionModel() && VT->selectionModel()->hasSelection());
    actFixAll->setEnabled(!Model->Rows.empty());
}

// The index must be 0 to 3; it is used without a check, unlike in PanelText.
void TFrame1::SetPanel(int i, const QString &text) {
    panels_[i]->setText(text);
}

QString TFrame1::PanelText(int i) const {
    return i >= 0 && i < 4 ? panels_[i]->text() : QString();
}

// Builds the working table anew from the column settings and the object's alarms. Hidden columns
// are left out altogether: with the second of three columns hidden, section 1 shows the third.
void TFrame1::Rebuild() {
    if (!columns_)
        return;
    VT->setUpdatesEnabled(false);
    Model->beginResetModel();
    Model->Rows.clear();
    Model->Tags.clear();
    Model->Titles.clear();
    // Stays -1 if the priority column is hidden; the rows then keep the order of the object's
    // alarm list.
    Model->SortColumn = -1;
    std::vector<int> widths;
    for (const TAlpColumn &c : *columns_) {
        if (!c.Visible)
            continue;
        if (c.Content == 0)
            Model->SortColumn = static_cast<int>(Model->Tags.size());
        Model->Tags.push_back(c.Content);
        Model->Titles.push_back(QString::fromUtf8(c.Content <= 8 ? kTitles[c.Content] : ""));
        widths.push_back(c.Width);
    }
    Model->Descending = true;
    // The object owns the alarms and Rows only borrows them, so a row has to go before its alarm
    // is freed.
    if (object_)
        for (auto &a : object_->Alarms)
            Model->Rows.push_back(a.get());
    // This reset has to end first: Sort starts its own, and the header has the new sections to
    // resize only after it.
    Model->endResetModel();
    Model->Sort();
    resizing_ = true;
    // Stored widths are unscaled: 100 at scale 1.5 gives a section of 150 pixels.
    for (size_t i = 0; i < widths.size(); ++i)
        VT->header()->resizeSection(static_cast<int>(i), static_cast<int>(widths[i] * (object_ ? object_->Scale : 1.0)));
    resizing_ = false;
    if (Model->SortColumn >= 0)
        VT->header()->setSortIndicator(Model->SortColumn, Qt::DescendingOrder);
    else
        VT->header()->setSortIndicator(-1, Qt::DescendingOrder);
    VT->setUpdatesEnabled(true);
    const bool status = object_ && object_->StatusBar;
    StatusBar->setVisible(status);
    if (status && object_) {
        UpdateServerPanels(object_);
        UpdateCountPanel();
    }
    const int tb = object_ ? object_->ToolBar : 1;
    ToolBar1->setVisible(tb != 0);
    if (auto *l = qobject_cast<QBoxLayout *>(layout())) {
        if (tb == 2) {
            ToolBar1->setOrientation(Qt::Vertical);
            l->setDirection(QBoxLayout::LeftToRight);
        } else {
            ToolBar1->setOrientation(Qt::Horizontal);
            l->setDirection(QBoxLayout::TopToBottom);
        }
        // Taking the widgets out and adding them again fixes their order whatever the earlier
        // layout was. removeWidget only detaches them; it deletes nothing.
        l->removeWidget(StatusBar);
        l->removeWidget(VT);
        l->removeWidget(ToolBar1);
        l->addWidget(ToolBar1);
        l->addWidget(VT, 1);
        if (tb != 2)
            l->addWidget(StatusBar);
    }
    if (tb == 2) // the status bar stays under the whole frame
        static_cast<QBoxLayout *>(layout())->addWidget(StatusBar);
    UpdateActions();
}

// Adds the alarm and sorts the whole table again. The pointer must stay valid until the matching
// row is removed.
void TFrame1::AddAlarmNode(TAlpAlarm *alarm) {
    Model->Rows.push_back(alarm);
    // Needed for when Sort returns early for lack of a sort column; the view would otherwise not
    // learn of the new row.
    Model->Reset();
    Model->Sort();
    UpdateCountPanel();
    // A model reset drops the selection without emitting selectionChanged, so the actions are
    // refreshed by hand.
    UpdateActions();
}

// Finds the row by pointer alone. Removing one row, rather than resetting, keeps the selection of
// the others; an alarm not in the table is ignored.
void TFrame1::DeleteAlarmNode(TAlpAlarm *alarm) {
    auto it = std::find(Model->Rows.begin(), Model->Rows.end(), alarm);
    if (it != Model->Rows.end()) {
        const int row = static_cast<int>(it - Model->Rows.begin());
        Model->beginRemoveRows({}, row, row);
        Model->Rows.erase(it);
        Model->endRemoveRows();
    }
    UpdateCountPanel();
    UpdateActions();
}

// Redraws the row's text, colour and strike-out where it stands. It doesn't sort, so a changed key
// moves the row only at the next sort.
void TFrame1::RepaintAlarmNode(TAlpAlarm *alarm) {
    auto it = std::find(Model->Rows.begin(), Model->Rows.end(), alarm);
    if (it == Model->Rows.end())
        return;
    const int row = static_cast<int>(it - Model->Rows.begin());
    emit Model->dataChanged(Model->index(row, 0), Model->index(row, std::max(0, Model->columnCount() - 1)));
}

// Reads the station from each alarm, so it must run before that station's alarms are freed.
void TFrame1::DeleteStationNodes(int32_t station) {
    Model->beginResetModel();
    Model->Rows.erase(std::remove_if(Model->Rows.begin(), Model->Rows.end(),
                                     [&](TAlpAlarm *a) { return a->Passp.Head.StationID == station; }),
                      Model->Rows.end());
    Model->endResetModel();
    UpdateCountPanel();
    UpdateActions();
}

void TFrame1::ClearNodes() {
    Model->beginResetModel();
    Model->Rows.clear();
    Model->endResetModel();
    UpdateCountPanel();
    UpdateActions();
}

void TFrame1::UpdateCountPanel() {
    // isHidden is asked rather than isVisible, which would also be false while the parent window
    // is not on screen.
    if (!StatusBar->isHidden() || (object_ && object_->StatusBar))
        SetPanel(0, QStringLiteral("Алармов: ") + QString::number(Model->Rows.size()));
}

// Attaches the object even when its status bar is off, so later calls work on this object.
void TFrame1::UpdateServerPanels(TAlp *object) {
    Attach(object);
    if (!object || !object->StatusBar)
        return;
    int connected = 0;
    // Connected adds as 0 or 1: two of three stations online show "2 из 3".
    for (const TAlpStation &s : object->Stations)
        connected += s.Connected;
    SetPanel(1, QStringLiteral("Активных серверов ") + QString::number(connected) + QStringLiteral(" из ") +
                    QString::number(object->Stations.size()));
    SetPanel(2, object->active_alrm_only ? QStringLiteral("Режим: только активные алармы")
                                         : QStringLiteral("Режим: все алармы"));
}

void TFrame1::ApplyFont(const TFont &font, double scale) {
    const QFont f = font.toQFont();
    VT->setFont(f);
    VT->header()->setFont(f);
    // Row and header height is the font size plus a scaled margin: size 12 at scale 1.5 gives 27
    // pixels.
    nodeHeight_ = static_cast<int>(font.Size + 10 * scale);
    VT->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(nodeHeight_));
    VT->header()->setFixedHeight(nodeHeight_);
    if (columns_) {
        resizing_ = true;
        int shown = 0;
        // In design mode section i is settings column i. In a working table sections exist for
        // visible columns only, so shown counts them: if column 0 is hidden, column 1 goes to
        // section 0.
        for (int i = 0; i < 9; ++i) {
            const TAlpColumn &c = (*columns_)[i];
            if (design_) {
                if (c.Visible)
                    VT->header()->resizeSection(i, static_cast<int>(c.Width * scale));
            } else if (c.Visible) {
                VT->header()->resizeSection(shown++, static_cast<int>(c.Width * scale));
            }
        }
        resizing_ = false;
    }
    VT->viewport()->update();
}

// Turns the frame into a preview for editing columns; changed is called after the user drags a
// width. The column settings must be present, as they are read here without a check.
void TFrame1::SetDesignMode(std::function<void()> changed) {
    design_ = true;
    changed_ = std::move(changed);
    ToolBar1->hide();
    StatusBar->hide();
    VT->setContextMenuPolicy(Qt::NoContextMenu);
    Model->beginResetModel();
    Model->Tags.clear();
    Model->Titles.clear();
    // Hidden columns get a section too and are hidden later by ShowColumn, so sections and
    // settings share their numbering.
    for (int i = 0; i < 9; ++i) {
        Model->Tags.push_back((*columns_)[i].Content);
        Model->Titles.push_back(QString::fromUtf8(kTitles[std::min<int>((*columns_)[i].Content, 8)]));
    }
    Model->Rows.clear();
    if (object_)
        for (auto &a : object_->Alarms)
            Model->Rows.push_back(a.get());
    Model->SortColumn = -1;
    for (int i = 0; i < 9; ++i)
        if ((*columns_)[i].Content == 0)
            Model->SortColumn = i;
    Model->endResetModel();
    Model->Sort();
    ApplyColumns();
    if (object_)
        ApplyFont(object_->tbl_font, 1.0);
}

// Works only on a model with nine columns; after a Rebuild with hidden columns it does nothing. It
// writes the tag and title without telling the view, which is why ApplyColumns ends with a reset.
void TFrame1::ApplyColumn(int index) {
    if (index < 0 || index >= 9 || static_cast<int>(Model->Tags.size()) != 9)
        return;
    const TAlpColumn &c = (*columns_)[index];
    Model->Tags[index] = c.Content;
    Model->Titles[index] = QString::fromUtf8(kTitles[std::min<int>(c.Content, 8)]);
    ShowColumn(index);
}

void TFrame1::ShowColumn(int index) {
    if (index < 0 || index >= 9)
        return;
    // Hiding a section makes the header report a resize to 0; without this flag that would
    // overwrite the stored width.
    resizing_ = true;
    const TAlpColumn &c = (*columns_)[index];
    VT->header()->setSectionHidden(index, !c.Visible);
    if (c.Visible)
        VT->header()->resizeSection(index, c.Width);
    resizing_ = false;
}

void TFrame1::ApplyColumns() {
    for (int i = 0; i < 9; ++i)
        ApplyColumn(i);
    Model->Reset();
    VT->viewport()->update();
}

// A new column starts as descending and is flipped at once, so its first click sorts ascending and
// the second descending. After Rebuild the priority column is already descending, so its first
// click also gives ascending.
void TFrame1::HeaderClick(int column) {
    if (column != Model->SortColumn) {
        Model->SortColumn = column;
        Model->Descending = true;
    }
    Model->Descending = !Model->Descending;
    Model->Sort();
    VT->header()->setSortIndicator(column, Model->Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFrame1::SetWorkPopup() {
    VT->setContextMenuPolicy(Qt::CustomContextMenu);
    // Drops the earlier handler, so repeated calls don't open the menu several times for one
    // click.
    VT->disconnect(SIGNAL(customContextMenuRequested(QPoint)));
    connect(VT, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(VT->viewport()->mapToGlobal(p)); });
}

void TFrame1::actFixExecute() {
    IJVZuzudaz *z = AlpHost().Zuzudaz;
    IJVAlarmClient *client = AlpHost().AlarmClient;
    // Both services must be there and the user must be allowed the action; otherwise nothing is
    // sent.
    if (!z || !client || !z->ZuzudazCheckAction(QStringLiteral("CheckBackAlarm"), 0, 1))
        return;
    TAckStr ack;
    z->ZuzudazGetUserName(ack.User);
    ack.Comment = QStringLiteral("Квитирование выделенных алармов");
    // Alarms are collected before the first send, so the loop doesn't rely on row numbers that a
    // change to the table would shift.
    std::vector<TAlpAlarm *> chosen;
    for (const QModelIndex &i : VT->selectionModel()->selectedRows())
        if (i.row() < static_cast<int>(Model->Rows.size()))
            chosen.push_back(Model->Rows[i.row()]);
    for (TAlpAlarm *a : chosen) {
        ack.Id = a->Id;
        client->AlarmsAckAlarm(a->Passp.Head.StationID, &ack);
    }
    UpdateCountPanel();
}

// Goes through the selection, so the same permission check applies, and the rows stay selected
// afterwards.
void TFrame1::actFixAllExecute() {
    VT->selectAll();
    actFixExecute();
}

void TFrame1::actShowInfoExecute() {
    if (!object_)
        return;
    QString text;
    for (const TAlpStation &s : object_->Stations) {
        QString name;
        if (IJVParamPicker5 *p = AlpHost().ParamPicker)
            p->GetStationName(s.StationID, name);
        text += QStringLiteral("\"") + name + QStringLiteral("\"") +
                (s.Connected ? QStringLiteral(" - доступен") : QStringLiteral(" - недоступен")) + QStringLiteral("\n");
    }
    if (object_->Stations.empty())
        text = QStringLiteral("Нет выбранных зон");
    // The message belongs to the button's list window when that is open, so it appears over the
    // list and not behind it; otherwise to the object itself.
    QWidget *owner = object_;
    if (TAlarmBtn *b = object_->Button())
        if (b->ListWindow() && b->ListWindow()->isVisible())
            owner = b->ListWindow();
    platform::showMessageBox(QStringLiteral("Информация о серверах  "), text, platform::MessageIcon::Information,
                             platform::MessageButtons::Ok, owner);
}
