/*
 * Lets the user reorder and hide the columns of a header view through a check list. The
 * constructor copies the header's present state into rows, each carrying its logical column
 * number. Dragging, the arrow buttons and Space then change only these rows. BtnOkClick writes
 * order and visibility back, so cancelling leaves the header as it was. The header is not owned
 * and must outlive the dialog.
 */
#include "Colscfg.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace jev {

TColsCheckList::TColsCheckList(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

// Space is consumed even without a current row, so it does not travel on to the dialog. With a
// modifier held it gets the usual list handling.
void TColsCheckList::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (QListWidgetItem *item = currentItem())
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// The signal follows the base class call, so receivers already see the new row order.
void TColsCheckList::dropEvent(QDropEvent *event) {
    QListWidget::dropEvent(event);
    emit rowsMoved();
}

TfrmColsCfg::TfrmColsCfg(QHeaderView *header, QWidget *parent) : QDialog(parent), header_(header) {
    setObjectName("frmColsCfg");
    setWindowTitle("Отображаемые колонки");
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto *label = new QLabel("Отображаемые колонки списка событий", this);
    ChLstCols = new TColsCheckList(this);
    ChLstCols->setObjectName("ChLstCols");
    auto *bar = new QToolBar(this);
    bar->setOrientation(Qt::Vertical);
    TlBtnUp = new QToolButton(bar);
    TlBtnUp->setObjectName("TlBtnUp");
    TlBtnUp->setToolTip("Переместить вверх");
    TlBtnUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    TlBtnDown = new QToolButton(bar);
    TlBtnDown->setObjectName("TlBtnDown");
    TlBtnDown->setToolTip("Переместить вниз");
    TlBtnDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    bar->addWidget(TlBtnUp);
    bar->addWidget(TlBtnDown);
    TlBtnUp->setEnabled(false);
    TlBtnDown->setEnabled(false);

    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    auto *middle = new QHBoxLayout;
    middle->addWidget(ChLstCols);
    middle->addWidget(bar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    resize(330, 400);
    setFixedSize(size());

    // One row per column in display order.
    for (int pos = 0; pos < header_->count(); ++pos) {
        // The logical number stays with a column wherever it is shown. Stored in the row, it still
        // identifies the column after the rows have been moved.
        const int column = header_->logicalIndex(pos);
        // The caption (also of a column whose header shows none).
        QString text = header_->model()->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
        if (text.isEmpty())
            text = header_->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        auto *item = new QListWidgetItem(text, ChLstCols);
        item->setData(kColumnRole, column);
        // Rows refuse drops onto themselves, so a dragged row can only land between others and
        // never overwrites one.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
        item->setCheckState(header_->isSectionHidden(column) ? Qt::Unchecked : Qt::Checked);
    }
    connect(ChLstCols, &QListWidget::currentRowChanged, this, &TfrmColsCfg::UpdateMoveButtons);
    connect(ChLstCols, &TColsCheckList::rowsMoved, this, &TfrmColsCfg::UpdateMoveButtons);
    connect(TlBtnUp, &QToolButton::clicked, this, &TfrmColsCfg::TlBtnUpClick);
    connect(TlBtnDown, &QToolButton::clicked, this, &TfrmColsCfg::TlBtnDownClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmColsCfg::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
}

// A row can be current without being selected, hence both tests. Among 17 rows, row 0 can only go
// down and row 16 only up.
void TfrmColsCfg::UpdateMoveButtons() {
    const int row = ChLstCols->currentRow();
    const bool selected = row >= 0 && ChLstCols->currentItem() && ChLstCols->currentItem()->isSelected();
    TlBtnUp->setEnabled(selected && row > 0);
    TlBtnDown->setEnabled(selected && row < ChLstCols->count() - 1);
}

// The target counts in the list without the taken row: moving 0 to 1 in A B C leaves B C, and
// inserting at 1 gives B A C. takeItem hands over ownership, so the item must be inserted again or
// deleted. Taking it out also changes the current row, which is therefore set anew.
void TfrmColsCfg::moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= ChLstCols->count() || to >= ChLstCols->count())
        return;
    QListWidgetItem *item = ChLstCols->takeItem(from);
    ChLstCols->insertItem(to, item);
    ChLstCols->setCurrentItem(item);
    item->setSelected(true);
    UpdateMoveButtons();
}

// On the first row, or with no current row, the target is negative and moveRow does nothing.
void TfrmColsCfg::TlBtnUpClick() {
    moveRow(ChLstCols->currentRow(), ChLstCols->currentRow() - 1);
}

void TfrmColsCfg::TlBtnDownClick() {
    moveRow(ChLstCols->currentRow(), ChLstCols->currentRow() + 1);
}

// Places are filled from the left, and each later move starts at or beyond i, so finished places
// stay put. With columns A B C and rows C A B, the first step brings C from 2 to 0 and the rest
// already fits. visualIndex must be asked anew each time, because every move shifts other columns.
void TfrmColsCfg::BtnOkClick() {
    for (int i = 0; i < ChLstCols->count(); ++i) {
        QListWidgetItem *item = ChLstCols->item(i);
        const int column = item->data(kColumnRole).toInt();
        header_->moveSection(header_->visualIndex(column), i);
        header_->setSectionHidden(column, item->checkState() != Qt::Checked);
    }
    accept();
}

} // namespace jev
