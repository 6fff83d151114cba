/*
 * Shows a table of passports that the user cannot edit and brings it up to date twice a second.
 * The constructor builds the table, starts a timer and fills the rows once. Each tick then runs
 * refresh(), which asks the callback given by the creator for a new list of rows and writes it
 * into the cells. The window keeps no rows between ticks, so the callback must stay usable for as
 * long as the window lives.
 */
#include "TagCalcWindow.h"

#include "Platform/FileTime.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tagcalc {

TagCalcWindow::TagCalcWindow(Snapshot snapshot, QWidget *parent) : QWidget(parent), snapshot_(std::move(snapshot)) {
    setObjectName("TagCalcWindow");
    setWindowTitle(QString::fromUtf8("TagCalc - локальные паспорта"));
    resize(820, 360);
    table_ = new QTableWidget(this);
    table_->setObjectName("tblPassports");
    table_->setColumnCount(8);
    table_->setHorizontalHeaderLabels({QString::fromUtf8("Паспорт"), QString::fromUtf8("Шифр"),
                                       QString::fromUtf8("Наименование"), QString::fromUtf8("Значение"),
                                       QString::fromUtf8("Ед. изм."), QString::fromUtf8("Состояние"),
                                       QString::fromUtf8("Время"), QString::fromUtf8("Вид")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &TagCalcWindow::refresh);
    timer_->start(500);
    refresh();
    // Widths are fitted once, after the first fill; later refreshes leave them alone, so columns
    // the user has dragged keep their size.
    table_->resizeColumnsToContents();
}

void TagCalcWindow::refresh() {
    // Calling an empty std::function throws, so a window without a callback gets an empty list
    // instead.
    const std::vector<PassportRow> rows = snapshot_ ? snapshot_() : std::vector<PassportRow>{};
    table_->setRowCount(static_cast<int>(rows.size()));
    static const char *kinds[] = {"", "аналоговый", "дискретный", "текстовый"};
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const PassportRow &p = rows[static_cast<size_t>(r)];
        const QString time =
            p.fileTimeUtc > 0
                ? platform::qDateTimeFromFileTime(p.fileTimeUtc).toLocalTime().toString("dd.MM.yy hh:mm:ss")
                : QString();
        // The kind picks its word by index: 2 gives "дискретный", while anything outside 1 to 3,
        // such as 0 or 7, falls back to the blank entry.
        const QStringList cells{QString("%1:%2:%3").arg(p.type).arg(p.group).arg(p.number),
                                QString::fromStdString(p.cipher),
                                QString::fromStdString(p.name),
                                QString::fromStdString(p.value),
                                QString::fromStdString(p.unit),
                                QString::number(p.status),
                                time,
                                QString::fromUtf8(kinds[p.kind >= 1 && p.kind <= 3 ? p.kind : 0])};
        for (int c = 0; c < cells.size(); ++c) {
            // Cells of newly added rows have no item yet. Once created, an item belongs to the
            // table and is reused on later ticks, so the selection survives.
            QTableWidgetItem *item = table_->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(r, c, item);
            }
            item->setText(cells[c]);
        }
    }
}

} // namespace tagcalc
