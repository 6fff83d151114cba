// The multi-access test of tags: tags collected from the device view, the driver's group reads
// and writes on them, and the history table of several tags.
#include "DeviceView.h"
#include "LiveWindows.h"
#include "Time_vcl.h"

#include "Platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

QIcon typeIcon(int type) {
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setBrush(type == MDD_TAG_DISCRETE ? QColor(0, 140, 0) : QColor(0, 80, 200));
    painter.setPen(Qt::NoPen);
    if (type == MDD_TAG_DISCRETE)
        painter.drawRect(2, 2, 8, 8);
    else
        painter.drawEllipse(1, 1, 10, 10);
    return QIcon(p);
}

} // namespace

// Reads the owner's Items directly and keeps no rows of its own, so a change to that vector must
// be followed by reset() before the view asks for data again.
class TfrmMultiAccessTags::Model : public QAbstractTableModel {
  public:
    explicit Model(TfrmMultiAccessTags *owner) : QAbstractTableModel(owner), owner_(owner) {}
    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(owner_->Items.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return owner_->Text(index.row(), index.column());
        if (role == Qt::DecorationRole && index.column() == 0) {
            // The icons are built on first use and then shared; a QPixmap needs the running
            // application, so they cannot be made at static initialisation.
            static const QIcon analog = typeIcon(MDD_TAG_ANALOG), discrete = typeIcon(MDD_TAG_DISCRETE);
            return owner_->Items[size_t(index.row())].Value.Type == MDD_TAG_DISCRETE ? discrete : analog;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char *const all[] = {"Имя тега", "Источник", "Значение", "Результат", "Качество", "Время",
                                          "Описание"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 7)
            return u(all[section]);
        return {};
    }
    // A full reset also clears the view's selection and current row, which is why Delete and
    // EditValue select a row again afterwards.
    void reset() {
        beginResetModel();
        endResetModel();
    }

  private:
    TfrmMultiAccessTags *owner_;
};

// The dialog has no Qt parent, so the device view does not free it; closing it does. The view is
// only linked through View and its MultiAccess pointer.
TfrmMultiAccessTags::TfrmMultiAccessTags(TfrmDeviceView *view)
    : QDialog(nullptr), View(view), Module(view->Module) {
    setObjectName("frmMultiAccessTags");
    setWindowTitle(u("Множественный доступ к тегам"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Esc and "Выход" end the dialog as the close button does: it is freed with its arrays.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setMinimumSize(357, 190);

    // Adds each action to the dialog itself as well as storing it in its member; with an empty
    // hint no status tip is set and the tool tip falls back to the action's text.
    auto make = [this](QAction *&a, const char *name, const char *text, const char *hint) {
        a = new QAction(u(text), this);
        a->setObjectName(name);
        if (*hint)
            a->setStatusTip(u(hint));
        a->setToolTip(u(*hint ? hint : text));
        addAction(a);
    };
    make(actAdd, "actAdd", "Добавить", "Добавить выделенные теги");
    make(actDelete, "actDelete", "Удалить", "Удалить выделенные теги");
    make(actSelectAll, "actSelectAll", "Выделить все", "");
    actSelectAll->setShortcut(QKeySequence("Ctrl+A"));
    make(actExit, "actExit", "Выход", "");
    make(actReadCache, "actReadCache", "Чтение из кэша", "Множественное чтение из кэша ( функция MultiReadTags )");
    make(actReadDevice, "actReadDevice", "Чтение из устройства",
         "Множественное чтение из устройства ( функция MultiReadHistoryTags )");
    make(actReadHistory, "actReadHistory", "Чтение истории",
         "Множественное чтение истории из устройства ( функция MultiReadHistoryTags2 )");
    make(actWrite, "actWrite", "Запись", "Множественная запись тегов (функция MultiWriteTags )");
    // A group function missing from the driver's table is null and its action is greyed out;
    // GroupCall and ReadHistory test the pointer again before using it.
    actReadCache->setEnabled(Module->F.MULTIREADTAGS != nullptr);
    actReadDevice->setEnabled(Module->F.MULTIREADHISTORYTAGS != nullptr);
    actReadHistory->setEnabled(Module->F.MULTIREADHISTORYTAGS2 != nullptr);
    actWrite->setEnabled(Module->F.MULTIWRITETAGS != nullptr);
    connect(actAdd, &QAction::triggered, this, [this] { Add(); });
    connect(actDelete, &QAction::triggered, this, [this] { Delete(); });
    connect(actSelectAll, &QAction::triggered, this, [this] { SelectAll(); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(actReadCache, &QAction::triggered, this, [this] { GroupCall(acReadCache); });
    connect(actReadDevice, &QAction::triggered, this, [this] { GroupCall(acReadDevice); });
    connect(actReadHistory, &QAction::triggered, this, [this] { ReadHistory(); });
    connect(actWrite, &QAction::triggered, this, [this] { GroupCall(acWrite); });

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto *bar1 = new QToolBar(this);
    bar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {actAdd, actDelete, actSelectAll, actExit})
        bar1->addAction(a);
    auto *bar2 = new QToolBar(this);
    bar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {actReadCache, actReadDevice, actReadHistory, actWrite})
        bar2->addAction(a);
    top->addWidget(bar1);
    top->addWidget(bar2);
    lvTags = new QTableView(this);
    lvTags->setObjectName("lvTags");
    model_ = new Model(this);
    lvTags->setModel(model_);
    lvTags->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTags->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvTags->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTags->verticalHeader()->hide();
    lvTags->verticalHeader()->setDefaultSectionSize(lvTags->fontMetrics().height() + 4);
    lvTags->setShowGrid(false);
    lvTags->setWordWrap(false);
    const int widths[] = {150, 80, 80, 100, 60, 140, 250};
    for (int c = 0; c < 7; ++c)
        lvTags->setColumnWidth(c, widths[c]);
    lvTags->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    menu->addAction(actAdd);
    menu->addAction(actDelete);
    menu->addSeparator();
    for (QAction *a : {actReadCache, actReadDevice, actReadHistory, actWrite})
        menu->addAction(a);
    menu->addSeparator();
    menu->addAction(actSelectAll);
    // The requested position is in viewport coordinates, hence the mapping through the viewport
    // and not the table. popup() returns at once, so the menu belongs to the dialog and is reused.
    connect(lvTags, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(lvTags->viewport()->mapToGlobal(p)); });
    connect(lvTags, &QAbstractItemView::doubleClicked, this, [this] { EditValue(); });
    top->addWidget(lvTags, 1);
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    auto *caption = new QLabel(u("Результат:"), status);
    caption->setFixedWidth(80);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblResult = new QLabel(status);
    lblResult->setObjectName("lblResult");
    status->addWidget(caption);
    status->addWidget(lblResult, 1);
    top->addWidget(status);
    resize(717, 439);
    // Centres on the main window, so it must follow resize(): at 717 x 439 the own centre is (358,
    // 219), and a main window centred at (600, 400) puts the corner at (242, 181).
    if (QWidget *main = view->parentWidget() ? view->parentWidget()->window() : view)
        move(main->geometry().center() - rect().center());
}

TfrmMultiAccessTags::~TfrmMultiAccessTags() {
    // A later dialog may have replaced the view's pointer by now; only the dialog still registered
    // there clears it.
    if (View && View->MultiAccess == this)
        View->MultiAccess = nullptr;
}

// Items and TagIndexes are parallel: entry n of both describes row n. An index outside the
// module's tags leaves name, source and description blank, while value, result, quality and time
// still come from the item.
QString TfrmMultiAccessTags::Text(int row, int column) const {
    if (row < 0 || size_t(row) >= Items.size())
        return {};
    const TMDDTag &item = Items[size_t(row)];
    const int32_t index = TagIndexes[size_t(row)];
    const TagTree *tag = index >= 0 && size_t(index) < Module->Tags.size() ? &Module->Tags[size_t(index)] : nullptr;
    switch (column) {
    case 0:
        return tag ? QString::fromStdString(tag->name) : QString();
    case 1:
        return tag ? QString::fromStdString(tag->source) : QString();
    case 2: {
        // Formatting works on a copy: the item keeps both status bytes the driver gave.
        TTagValue copy = item.Value;
        return QString::fromStdString(TagValueText(0, &copy));
    }
    case 3:
        try {
            // This runs while the view paints, and an exception must not pass through Qt's event
            // handling, so its message becomes the cell's text.
            return ItemResultText(*Module, WindowHandle(const_cast<TfrmMultiAccessTags *>(this)), item);
        } catch (const std::exception &e) {
            return QString::fromStdString(e.what());
        }
    case 4:
        // Status is the low byte and Status2 the high one, shown as four hex digits: 0xC0 and 0x01
        // give 0x01C0, shown as "01C0".
        return QString("%1").arg(unsigned(item.Value.Status | (item.Value.Status2 << 8)), 4, 16, QChar('0')).toUpper();
    case 5: {
        const QDateTime dt = LocalDateTimeOfDays(UTCToLocalDateTime(item.Value.Time));
        return dt.isValid() ? dt.toString("hh:mm:ss.zzz dd.MM.yy") : QString();
    }
    case 6:
        return tag ? QString::fromStdString(tag->description) : QString();
    default:
        return {};
    }
}

std::vector<int> TfrmMultiAccessTags::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex &i : lvTags->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // The selection model gives no row order to rely on; Delete needs ascending rows for its
    // backward pass and for taking the first one.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfrmMultiAccessTags::refresh() {
    model_->reset();
}

// Copies the device and tag handles of the rows selected in the device view into new zeroed items.
// Duplicates are not filtered, so a tag added twice takes two rows. A type other than discrete is
// stored as analog.
void TfrmMultiAccessTags::Add() {
    if (!View)
        return;
    const std::vector<int> rows = View->SelectedRows();
    if (rows.empty())
        return;
    for (int row : rows) {
        // A row of the view is not a tag number: it is first translated to an index into
        // Module->Tags, and that index is kept so that Text can find the name later.
        const int32_t index = View->Rows[size_t(row)].TagIndex;
        const TagTree &tag = Module->Tags[size_t(index)];
        TMDDTag item{};
        item.Device = tag.deviceHandle;
        item.Tag = tag.handle;
        item.Value.Type = tag.type == MDD_TAG_DISCRETE ? MDD_TAG_DISCRETE : MDD_TAG_ANALOG;
        Items.push_back(item);
        TagIndexes.push_back(index);
    }
    // Older items lose the result of their last call too, so the whole list reads as not
    // processed; their values, status and time stay.
    for (TMDDTag &item : Items)
        item.Result = int32_t(MDD_E_NOTPROCESSED);
    refresh();
}

void TfrmMultiAccessTags::Delete() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Erases from the highest row down, since each removal shifts the rows behind it. For rows 1
    // and 3, removing 1 first would move the old row 3 to 2. Both vectors are cut together to stay
    // parallel.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        Items.erase(Items.begin() + *it);
        TagIndexes.erase(TagIndexes.begin() + *it);
    }
    refresh();
    if (Items.empty())
        return;
    // Selects the row that moved into the first gap, or the last one left: deleting rows 3 and 4
    // of five gives min(3, 2) = 2.
    const int row = std::min(rows.front(), int(Items.size()) - 1);
    lvTags->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmMultiAccessTags::SelectAll() {
    lvTags->selectAll();
}

// Changing a window flag makes Qt hide the window, so a visible one must be shown again; when the
// flag already has the wanted state, nothing is touched and there is no flicker.
void TfrmMultiAccessTags::setOnTop(bool on) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

// Changes the value only in the collected item; nothing reaches the driver until
// GroupCall(acWrite) passes the items on.
bool TfrmMultiAccessTags::EditValue() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return false;
    // With several rows selected, the current one is edited if it belongs to the selection,
    // otherwise the topmost selected row.
    const int row = lvTags->currentIndex().isValid() && lvTags->selectionModel()->isRowSelected(lvTags->currentIndex().row(), {})
                        ? lvTags->currentIndex().row()
                        : rows.front();
    // The flag is dropped while the input and message boxes are open, so that this window cannot
    // cover them; the common exit below restores it.
    setOnTop(false);
    QString text = Text(row, 2);
    bool changed = false;
    if (InputQuery(this, "ValueBox", u("Новое значение"), u("введите новое значение для\n'") + Text(row, 0) + "'",
                   text)) {
        bool ok = false;
        // The user's locale is tried first, then the C locale: under a Russian locale "1,5" passes
        // the first attempt and "1.5" the second. Text such as "inf" can parse, so finiteness is
        // checked separately.
        double v = QLocale().toDouble(text.trimmed(), &ok);
        if (!ok)
            v = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(v)) {
            platform::showMessageBox(windowTitle(), u("'%1' - недопустимое число").arg(text),
                                     platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
        } else {
            TMDDTag &item = Items[size_t(row)];
            // A discrete tag takes only 0 or 1: 0.5 and -2 both become 1, and magnitudes up to
            // 1e-10 count as 0. An analog value is narrowed to float, keeping about seven
            // significant digits.
            if (item.Value.Type == MDD_TAG_DISCRETE)
                item.Value.Value.AsByte = std::fabs(v) > 1e-10 ? 1 : 0;
            else
                item.Value.Value.AsFloat = float(v);
            changed = true;
            refresh();
        }
    }
    setOnTop(true);
    // refresh() has cleared the selection after a change, so the edited row is selected again; the
    // other rows of a multiple selection are dropped in any case.
    lvTags->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return changed;
}

// The three driver functions share one signature, so the choice comes down to a pointer and a name
// for the log. The call works on Items in place: the driver gets the vector's own storage, which
// must not be resized while it runs.
void TfrmMultiAccessTags::GroupCall(Access which) {
    struct Entry {
        TMDD_MULTIREADTAGS call;
        const char *name;
    };
    const Entry entry = which == acReadCache    ? Entry{Module->F.MULTIREADTAGS, "'MultiReadTags'"}
                        : which == acReadDevice ? Entry{Module->F.MULTIREADHISTORYTAGS, "'MultiReadHistoryTags'"}
                                                : Entry{Module->F.MULTIWRITETAGS, "'MultiWriteTags'"};
    int32_t result = int32_t(MDD_E_FAIL);
    setOnTop(false);
    // Marked before the call, so an item the driver leaves alone shows as not processed and not
    // with the result of an earlier call.
    for (TMDDTag &item : Items)
        item.Result = int32_t(MDD_E_NOTPROCESSED);
    if (Items.empty() || !entry.call) {
        setOnTop(true);
        return;
    }
    // Taken after setOnTop, because changing window flags can recreate the native window and make
    // an earlier handle stale.
    const TMddWindow window = WindowHandle(this);
    try {
        result = entry.call(window, int32_t(Items.size()), Items.data());
    } catch (const std::exception &e) {
        // An exception from the driver is logged with the function's name and turned into a
        // failure code, so the code below still updates the label, the rows and the on-top flag.
        AddLogLine(107, std::string(entry.name) + ":\n" + e.what(), platform::MessageIcon::Error, this);
        result = int32_t(MDD_E_FAIL);
    } catch (...) {
        AddLogLine(107, entry.name, platform::MessageIcon::Error, this);
        result = int32_t(MDD_E_FAIL);
    }
    // This is the result of the call as a whole; the result of each item is in its own row.
    lblResult->setText(QString::fromStdString(HResultText(uint32_t(result))));
    refresh();
    setOnTop(true);
}

void TfrmMultiAccessTags::ReadHistory() {
    if (Items.empty() || !Module->F.MULTIREADHISTORYTAGS2)
        return;
    setOnTop(false);
    {
        // The table works on this dialog's items through a bare pointer. Running it modally keeps
        // the user from adding or deleting tags meanwhile, which could move the vector, and the
        // block destroys the table before the rows are redrawn.
        TfrmMultiHist2 table(Module, int32_t(Items.size()), Items.data(), this);
        table.exec();
    }
    refresh();
    setOnTop(true);
}

// Each call opens a new dialog that frees itself on closing. MultiAccess is a plain reference to
// the latest one, reset by that dialog's destructor, so it must not be deleted through a second
// owner.
void TfrmDeviceView::MultiAccessTags() {
    auto *dialog = new TfrmMultiAccessTags(this);
    MultiAccess = dialog;
    dialog->show();
}
