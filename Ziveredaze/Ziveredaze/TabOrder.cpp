#include "TabOrder.h"

#include "EditDesigner.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kControlRole = Qt::UserRole + 1;

// A dragged item dropped onto another takes that item's place.
class OrderList : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    void dragEnterEvent(QDragEnterEvent *e) override { accept(e); }
    void dragMoveEvent(QDragMoveEvent *e) override { accept(e); }
    void dropEvent(QDropEvent *e) override {
        const int from = currentRow();
        QListWidgetItem *onto = itemAt(e->position().toPoint());
        const int to = onto ? row(onto) : count() - 1;
        // Reported as a copy: the view's drag must not remove the item it moved here.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        if (from < 0 || from == to)
            return;
        QListWidgetItem *item = takeItem(from);
        insertItem(to, item);
        setCurrentRow(to);
    }

  private:
    void accept(QDragMoveEvent *e) {
        if (e->mimeData()->hasFormat(model()->mimeTypes().value(0)) && currentRow() >= 0) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else
            e->ignore();
    }
};
} // namespace

TfrmTabOrder::TfrmTabOrder(TfrmEditDesigner *designer, QWidget *parent) : QDialog(parent), designer_(designer) {
    setObjectName("frmTabOrder");
    setWindowTitle("Порядок табуляции");
    auto *v = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    LstControls = new OrderList(this);
    LstControls->setObjectName("LstControls");
    LstControls->setDragEnabled(true);
    LstControls->setAcceptDrops(true);
    LstControls->setDropIndicatorShown(true);
    LstControls->setDragDropMode(QAbstractItemView::DragDrop);
    LstControls->setDefaultDropAction(Qt::CopyAction);
    LstControls->setSelectionMode(QAbstractItemView::SingleSelection);
    row->addWidget(LstControls, 1);
    auto *side = new QVBoxLayout;
    BtnUp = new QToolButton(this);
    BtnUp->setObjectName("BtnUp");
    BtnUp->setArrowType(Qt::UpArrow);
    BtnUp->setToolTip("Вверх");
    BtnDown = new QToolButton(this);
    BtnDown->setObjectName("BtnDown");
    BtnDown->setArrowType(Qt::DownArrow);
    BtnDown->setToolTip("Вниз");
    side->addStretch();
    side->addWidget(BtnUp);
    side->addWidget(BtnDown);
    side->addStretch();
    row->addLayout(side);
    v->addLayout(row, 1);
    v->addLayout(OkCancelRow(this, BtnOk, BtnCancel));

    if (designer_)
        for (QWidget *w : designer_->TabOrderList()) {
            TDspField *f = TfrmEditDesigner::FieldOf(w);
            if (!f)
                continue;
            auto *item = new QListWidgetItem(QString::fromStdString(f->Name), LstControls);
            item->setData(kControlRole, QVariant::fromValue(static_cast<QObject *>(w)));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    connect(LstControls, &QListWidget::currentRowChanged, this, [this] {
        updateButtons();
        const QList<QWidget *> c = Controls();
        const int row = LstControls->currentRow();
        if (designer_ && row >= 0 && row < c.size())
            designer_->Designer.setSelection({c[row]});
    });
    connect(BtnUp, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(BtnDown, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
    resize(260, 300);
}

QList<QWidget *> TfrmTabOrder::Controls() const {
    QList<QWidget *> out;
    for (int i = 0; i < LstControls->count(); ++i)
        if (auto *w = qobject_cast<QWidget *>(LstControls->item(i)->data(kControlRole).value<QObject *>()))
            out << w;
    return out;
}

void TfrmTabOrder::MoveSelected(int step) {
    const int row = LstControls->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= LstControls->count())
        return;
    QListWidgetItem *item = LstControls->takeItem(row);
    LstControls->insertItem(to, item);
    LstControls->setCurrentRow(to);
    updateButtons();
}

void TfrmTabOrder::Apply() {
    if (designer_)
        designer_->SetTabOrderList(Controls());
}

void TfrmTabOrder::updateButtons() {
    const int row = LstControls->currentRow();
    BtnUp->setEnabled(row > 0);
    BtnDown->setEnabled(row >= 0 && row < LstControls->count() - 1);
}
