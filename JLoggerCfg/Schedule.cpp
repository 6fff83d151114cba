/*
 * Edits a write schedule as a list of day and time rows. The rows themselves hold the items:
 * LoadSchedule fills them, the user changes them through the buttons and a small dialog, and
 * StoreSchedule reads them back. The schedule type (0 daily, 1 weekly, 2 monthly) decides what a
 * day number means, so it must be set before rows are filled. User changes call the change
 * callback, loading does not. Rows are sorted by day and minute, and adding or editing does not
 * create a second row for the same day and minute.
 */
#include "Schedule.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace jlgcfg {

namespace {
QString u(const char *s) {
    return QString::fromUtf8(s);
}
const char *kWeekdays[7] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
// Column 0 keeps the day number and column 1 the exact time under this role, beside the shown
// texts.
constexpr int kItemRole = Qt::UserRole;
// Minutes of the day: items compare by their shown time.
int minutes(double time) {
    // Time is a fraction of a day: 0.25 gives 360, shown as 06:00. Whole days are dropped by
    // floor. The final remainder catches rounding up to midnight: 0.9999 gives 1439.856, rounds to
    // 1440 and becomes 0.
    return static_cast<int>(std::llround((time - std::floor(time)) * 1440.0)) % 1440;
}
// The reverse of fillRow. It reads the stored values, not the texts, so the time keeps its full
// precision.
TScheduleItem itemOf(const QTreeWidgetItem *row) {
    TScheduleItem it;
    it.Day = static_cast<uint8_t>(row->data(0, kItemRole).toInt());
    it.Time = row->data(1, kItemRole).toDouble();
    return it;
}
} // namespace

TfrmShdItem::TfrmShdItem(QWidget *parent) : QDialog(parent) {
    setObjectName("frmShdItem");
    setWindowTitle(u("Редактирование пункта расписания"));
    auto *form = new QFormLayout(this);
    lblDay = new QLabel(u("День"));
    cbDay = new QComboBox;
    cbDay->setObjectName("cbDay");
    form->addRow(lblDay, cbDay);
    dtpTime = new QTimeEdit(QTime(0, 0));
    dtpTime->setObjectName("dtpTime");
    dtpTime->setDisplayFormat("HH:mm");
    form->addRow(u("Время"), dtpTime);
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(u("ОК"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(u("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Returns the dialog's result; item is written on acceptance only, so after a cancel the caller's
// copy is unchanged.
int TfrmShdItem::EditItem(bool adding, uint8_t type, TScheduleItem &item, QWidget *parent) {
    TfrmShdItem dlg(parent);
    if (type == 1)
        for (const char *d : kWeekdays)
            dlg.cbDay->addItem(u(d));
    else
        for (int d = 1; d <= 31; ++d)
            dlg.cbDay->addItem(QString::number(d));
    dlg.cbDay->setCurrentIndex(0);
    // A daily schedule has no day to choose. The box stays filled but disabled, so a new daily
    // item gets Day 1.
    dlg.lblDay->setEnabled(type != 0);
    dlg.cbDay->setEnabled(type != 0);
    if (adding) {
        dlg.setWindowTitle(u("Добавление пункта расписания"));
    } else {
        // Days count from 1, the box from 0. Clamping brings a day outside the list to its nearest
        // end: Day 31 in a weekly schedule selects the seventh entry.
        dlg.cbDay->setCurrentIndex(std::clamp(int(item.Day) - 1, 0, dlg.cbDay->count() - 1));
        dlg.dtpTime->setTime(QTime(0, 0).addSecs(minutes(item.Time) * 60));
    }
    const int result = dlg.exec();
    if (result == QDialog::Accepted) {
        item.Day = static_cast<uint8_t>(dlg.cbDay->currentIndex() + 1);
        // Back to a fraction of a day: 06:30 is 23400000 ms, about 0.27083, which minutes() turns
        // into 390 again.
        item.Time = dlg.dtpTime->time().msecsSinceStartOfDay() / 86400000.0;
    }
    return result;
}

TframeShedule::TframeShedule(QWidget *parent) : QWidget(parent) {
    setObjectName("frameShedule");
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(u("Расписание")));
    auto *types = new QHBoxLayout;
    const char *names[3] = {"На сутки", "На неделю", "На месяц"};
    for (int i = 0; i < 3; ++i) {
        rbType[i] = new QRadioButton(u(names[i]));
        types->addWidget(rbType[i]);
        // The clicked signal is used because setChecked does not send it. With toggled,
        // LoadSchedule's own setChecked would run SetType, which clears the list and reports a
        // change.
        connect(rbType[i], &QRadioButton::clicked, this, [this, i] { SetType(static_cast<uint8_t>(i)); });
    }
    rbType[0]->setChecked(true);
    v->addLayout(types);
    auto *h = new QHBoxLayout;
    lvItems = new QTreeWidget;
    lvItems->setObjectName("lvItems");
    lvItems->setRootIsDecorated(false);
    lvItems->setHeaderLabels({u("День"), u("Время")});
    // The widget would sort by text, placing day 10 before day 2; sortRows keeps the order
    // instead.
    lvItems->setSortingEnabled(false);
    h->addWidget(lvItems, 1);
    auto *bv = new QVBoxLayout;
    btnAdd = new QPushButton(u("Добавить"));
    btnAdd->setToolTip(u("Добавить пункт"));
    btnAdd->setStatusTip(u("Добавить пункт в расписание"));
    btnDelete = new QPushButton(u("Удалить"));
    btnDelete->setToolTip(u("Удалить пункт"));
    btnDelete->setStatusTip(u("Удалить выделенный пункт из расписания"));
    btnEdit = new QPushButton(u("Изменить"));
    btnEdit->setToolTip(u("Редактировать пункт"));
    btnEdit->setStatusTip(u("Редактировать выделенный пункт расписания"));
    for (QPushButton *b : {btnAdd, btnDelete, btnEdit})
        bv->addWidget(b);
    bv->addStretch();
    h->addLayout(bv);
    v->addLayout(h);
    connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(lvItems, &QTreeWidget::itemDoubleClicked, this, [this] { Edit(); });
    connect(lvItems, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    UpdateButtons();
}

// The callback is optional; without one, changes go unreported.
void TframeShedule::changed() {
    if (OnChange_)
        OnChange_();
}

void TframeShedule::fillRow(QTreeWidgetItem *row, const TScheduleItem &item) const {
    row->setData(0, kItemRole, int(item.Day));
    row->setData(1, kItemRole, item.Time);
    // The text depends on Type_, so rows filled under another type would show wrong days. Clamping
    // protects the weekday table from a day outside 1 to 7, while the stored day stays as it was.
    row->setText(0, Type_ == 1 ? u(kWeekdays[std::clamp(int(item.Day), 1, 7) - 1]) : QString::number(item.Day));
    row->setText(1, QTime(0, 0).addSecs(minutes(item.Time) * 60).toString("HH:mm"));
}

void TframeShedule::sortRows() {
    // Taking the rows out does not delete them, so pointers held by Add and Edit stay valid. The
    // selection is lost, however, and callers select their row again afterwards.
    QList<QTreeWidgetItem *> rows = lvItems->invisibleRootItem()->takeChildren();
    std::stable_sort(rows.begin(), rows.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        const TScheduleItem x = itemOf(a), y = itemOf(b);
        // Compares by minute, as the rows are shown, so times differing by seconds within one
        // minute keep their relative order.
        return x.Day != y.Day ? x.Day < y.Day : minutes(x.Time) < minutes(y.Time);
    });
    lvItems->addTopLevelItems(rows);
}

// Equality is by day and shown minute: 0.25 and 0.2501 are both 06:00 and count as the same. Edit
// passes its own row as except, or an unchanged item would match itself.
QTreeWidgetItem *TframeShedule::findSame(const TScheduleItem &item, const QTreeWidgetItem *except) const {
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lvItems->topLevelItem(i);
        const TScheduleItem other = itemOf(row);
        if (row != except && other.Day == item.Day && minutes(other.Time) == minutes(item.Time))
            return row;
    }
    return nullptr;
}

void TframeShedule::UpdateButtons() {
    const bool selected = !lvItems->selectedItems().isEmpty() && isEnabled();
    btnDelete->setEnabled(selected);
    btnEdit->setEnabled(selected);
    // In a daily schedule the day has no meaning, so its column is hidden.
    lvItems->setColumnHidden(0, Type_ == 0);
}

void TframeShedule::Add() {
    TScheduleItem item;
    item.Day = 1;
    item.Time = 0;
    if (TfrmShdItem::EditItem(true, Type_, item, this) != QDialog::Accepted)
        return;
    // The item exists already: its row is selected and no change is reported, since the list is as
    // before.
    if (QTreeWidgetItem *same = findSame(item, nullptr)) {
        lvItems->setCurrentItem(same);
        lvItems->scrollToItem(same);
        return;
    }
    auto *row = new QTreeWidgetItem;
    fillRow(row, item);
    // Must come before sortRows, which rearranges the rows already in the widget.
    lvItems->addTopLevelItem(row);
    sortRows();
    lvItems->setCurrentItem(row);
    lvItems->scrollToItem(row);
    changed();
}

void TframeShedule::Edit() {
    QTreeWidgetItem *row = lvItems->currentItem();
    // The current row can be left without being selected, and the buttons follow the selection, so
    // both are checked.
    if (!row || !row->isSelected())
        return;
    TScheduleItem item = itemOf(row);
    if (TfrmShdItem::EditItem(false, Type_, item, this) != QDialog::Accepted)
        return;
    if (QTreeWidgetItem *same = findSame(item, row)) {
        // The edited item now equals another row, so the two merge into that one. Deleting an item
        // also removes it from the widget. The list got shorter, so the change is still reported
        // below.
        delete row;
        lvItems->setCurrentItem(same);
        lvItems->scrollToItem(same);
    } else {
        fillRow(row, item);
        sortRows();
        lvItems->setCurrentItem(row);
        lvItems->scrollToItem(row);
    }
    changed();
}

void TframeShedule::Delete() {
    QTreeWidgetItem *row = lvItems->currentItem();
    if (!row || !row->isSelected())
        return;
    delete row;
    UpdateButtons();
    changed();
}

// Drops all items, because days do not carry over between types: day 15 of a month is no weekday.
// The type must be 0 to 2, as it indexes the radio buttons.
void TframeShedule::SetType(uint8_t type) {
    Type_ = type;
    rbType[type]->setChecked(true);
    lvItems->clear();
    UpdateButtons();
    changed();
}

void TframeShedule::LoadSchedule(const TWrOnScheduleCfg &cfg) {
    // A larger stored type is taken as 2, which keeps the button index in range; StoreSchedule
    // then writes back 2. Set before the loop because fillRow reads it.
    Type_ = std::min<uint8_t>(cfg.Type, 2);
    rbType[Type_]->setChecked(true);
    lvItems->clear();
    for (const TScheduleItem &item : cfg.Items) {
        auto *row = new QTreeWidgetItem;
        fillRow(row, item);
        lvItems->addTopLevelItem(row);
    }
    // Stored items may come in any order. No change is reported here, so showing a schedule does
    // not count as an edit.
    sortRows();
    UpdateButtons();
}

// Items come out in row order, that is by day and minute.
std::vector<TScheduleItem> TframeShedule::Items() const {
    std::vector<TScheduleItem> out;
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i)
        out.push_back(itemOf(lvItems->topLevelItem(i)));
    return out;
}

// Replaces the type and the whole item list of cfg; its other fields are left alone.
void TframeShedule::StoreSchedule(TWrOnScheduleCfg &cfg) const {
    cfg.Type = Type_;
    cfg.Items = Items();
}

void TframeShedule::EnableSchedule(bool on) {
    // The frame goes first, because UpdateButtons below asks isEnabled().
    setEnabled(on);
    for (QWidget *w : findChildren<QWidget *>())
        w->setEnabled(on);
    // The loop has just enabled Delete and Edit as well; this turns them off again when no row is
    // selected.
    if (on)
        UpdateButtons();
    lvItems->setSelectionMode(on ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
}

} // namespace jlgcfg
