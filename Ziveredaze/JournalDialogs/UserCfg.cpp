/*
 * Edits the access rights of users to journal fields and filters: a tree of groups and users on
 * the left, and two trees of journals on the right where clicks set the marks of the selected
 * user. AccessTreeModel holds no rights; it reads journals_ and asks a callback for the selected
 * user's sets, so a new selection needs just a repaint. loadJournal reads lists and rights on
 * demand into journals_ and groups_, and ApplyChanges passes them all to SaveUserSettings. The
 * enabled state of actSave doubles as the mark of unsaved changes, on which updateActions and
 * askToClose rely.
 */
#include "UserCfg.h"

#include "BuildProfile.h"

#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace journaldialogs {

using namespace journaldb::users;

// Wraps the library's function pointers in two callbacks that return UTF-8 strings. They hold
// rights by reference, so the TZuzudaz object must outlive the returned lists. A missing function
// pointer gives an empty list.
RightsLists rightsListsOf(TZuzudaz &rights) {
    auto take = [&rights](int32_t n, char **list) {
        std::vector<std::string> out;
        // A negative count, as used for a missing function, skips the loop. A null entry becomes
        // an empty string, so the number of names stays n.
        for (int32_t i = 0; i < n && list; ++i)
            out.push_back(platform::fromCp1251(list[i] ? list[i] : ""));
        // The strings were copied into out above, so the library's array can go back to the
        // library that allocated it.
        if (list && rights.FREEMEM)
            rights.FREEMEM(&list, n);
        return out;
    };
    RightsLists r;
    r.groups = [&rights, take] {
        char **list = nullptr;
        const int32_t n = rights.GETGROUPLIST ? rights.GETGROUPLIST(&list) : -1;
        return take(n, list);
    };
    r.users = [&rights, take](const std::string &group) {
        char **list = nullptr;
        const std::string g = platform::toCp1251(group);
        // An empty group name is passed as a null pointer; addGroup relies on this to ask for the
        // users of the root.
        const int32_t n = rights.GETUSERLIST ? rights.GETUSERLIST(group.empty() ? nullptr : g.c_str(), &list) : -1;
        return take(n, list);
    };
    return r;
}

namespace {

// MarkNone must stay 0: a cell without a mark returns an invalid QVariant, whose toInt() is 0, and
// MarkDelegate then draws nothing.
enum Mark { MarkNone = 0, MarkSet, MarkClear, MarkFull, MarkPartial, MarkEmpty };
constexpr int MarkRole = Qt::UserRole + 10;
// These two roles belong to the items of the users tree and hold indexes into groups_ and into
// that group's users; a group's own row has -1 as its user.
constexpr int GroupRole = Qt::UserRole + 1;
constexpr int UserRole = Qt::UserRole + 2;

// Turns a journal's summary mark into a box: 1 is full, 2 is partial, and other values are empty.
int boxOf(uint8_t mark) {
    return mark == 1 ? MarkFull : mark == 2 ? MarkPartial : MarkEmpty;
}

QPixmap personPixmap(bool group) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The point is the top centre of the head. At (10, 4) and scale 1 the head spans x 6 to 14 and
    // y 4 to 12, and the body x 3 to 17 and y 13 to 23, so two persons fit in 32 pixels with some
    // overlap.
    auto person = [&p](QPointF at, double scale, QColor c) {
        p.setPen(QPen(c.darker(150), 1));
        p.setBrush(c);
        p.drawEllipse(QRectF(at.x() - 4 * scale, at.y(), 8 * scale, 8 * scale));
        QPainterPath body;
        body.addRoundedRect(QRectF(at.x() - 7 * scale, at.y() + 9 * scale, 14 * scale, 10 * scale), 4 * scale, 4 * scale);
        p.drawPath(body);
    };
    if (group) {
        person(QPointF(10, 4), 1.0, QColor(120, 160, 220));
        person(QPointF(22, 6), 1.0, QColor(90, 180, 120));
    } else {
        person(QPointF(16, 3), 1.3, QColor(220, 170, 90));
    }
    return pm;
}

QPixmap journalPixmap() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 120));
    p.setBrush(QColor(250, 250, 230));
    p.drawRect(2, 1, 11, 13);
    // Gives three text lines, at y 4, 7 and 10.
    for (int y = 4; y <= 11; y += 3)
        p.drawLine(4, y, 11, y);
    return pm;
}

QPixmap filterPixmap() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(80, 60, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawPolygon(QPolygonF({QPointF(1, 2), QPointF(15, 2), QPointF(9.5, 8), QPointF(9.5, 14), QPointF(6.5, 12),
                             QPointF(6.5, 8)}));
    return pm;
}

} // namespace

// The journals with their fields or filters, and the marks of the selected user.
class AccessTreeModel : public QAbstractItemModel {
  public:
    // The journals are held by reference, not copied, so the list must outlive the model, and
    // replacing it calls for reset().
    AccessTreeModel(QObject *parent, bool filters, const journal_list_t &journals,
                    std::function<journal_list_set_t *()> sets)
        : QAbstractItemModel(parent), filters_(filters), journals_(journals), sets_(std::move(sets)) {}

    bool loaded(int j) const {
        return filters_ ? !journals_[size_t(j)].filtersNotLoaded : !journals_[size_t(j)].fieldsNotLoaded;
    }
    int childCount(int j) const {
        if (!loaded(j))
            return 1; // the placeholder that makes the row expandable
        return int(filters_ ? journals_[size_t(j)].filters.size() : journals_[size_t(j)].fields.size());
    }

    // Two levels are told apart by the internal id: 0 for a journal, and the journal's row plus 1
    // for its children. A field of the journal in row 2 carries id 3, from which parent() gets row
    // 2 back. The plus 1 keeps the children of row 0 from looking like journals.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override {
        if (!parent.isValid())
            return row >= 0 && size_t(row) < journals_.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
        if (parent.internalId() != 0)
            return {};
        return row >= 0 && row < childCount(parent.row()) ? createIndex(row, column, quintptr(parent.row() + 1))
                                                          : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &child) const override {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        return createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex &parent = {}) const override {
        if (!parent.isValid())
            return int(journals_.size());
        // Children have no rows of their own, and by Qt's convention only column 0 of a journal
        // has any.
        if (parent.internalId() != 0 || parent.column() != 0)
            return 0;
        return childCount(parent.row());
    }
    // The name column plus three access levels for fields or four modes for filters; the header
    // texts in headerData must match in number.
    int columnCount(const QModelIndex & = {}) const override { return filters_ ? 5 : 4; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char *const fields[] = {"Поля журналов", "Нет доступа", "Доступ на чтение", "Полный доступ"};
        static const char *const filters[] = {"Фильтры журналов", "Скрыт выключен", "Скрыт включен", "Всегда включен",
                                              "Полный доступ"};
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return {};
        return QString::fromUtf8(filters_ ? filters[section] : fields[section]);
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return {};
        const bool journalRow = index.internalId() == 0;
        const int j = journalRow ? index.row() : int(index.internalId() - 1);
        const journal_desc &jd = journals_[size_t(j)];
        const int child = journalRow ? -1 : index.row();
        const bool placeholder = !journalRow && !loaded(j);
        // Answered before the placeholder test, so the placeholder row is striped like a real one,
        // though it has no text or marks.
        if (role == Qt::BackgroundRole) {
            if (journalRow)
                return QColor(17, 255, 255);
            if (child % 2 == 0)
                return QColor(238, 238, 255);
            return {};
        }
        // The lists of an unloaded journal must not be indexed below; the placeholder's row 0 has
        // no entry in them.
        if (placeholder)
            return {};
        if (index.column() == 0) {
            if (role == Qt::DisplayRole)
                return QString::fromStdString(journalRow ? jd.name
                                              : filters_ ? jd.filters[size_t(child)].name
                                                         : jd.fields[size_t(child)].name);
            if (role == Qt::DecorationRole) {
                // Function-local statics are built on the first paint, when the QApplication that
                // QPixmap needs already exists.
                static const QPixmap journal = journalPixmap(), filter = filterPixmap();
                if (journalRow)
                    return journal;
                if (filters_)
                    return filter;
            }
            return {};
        }
        if (role != MarkRole)
            return {};
        journal_list_set_t *sets = sets_();
        // No user is selected, or the user's sets are not yet sized to the journals; the mark
        // cells then stay blank.
        if (!sets || size_t(j) >= sets->size())
            return int(MarkNone);
        const journal_set &s = (*sets)[size_t(j)];
        // Column 0 is the name, so mark column 1 is level 0.
        const int c = index.column() - 1;
        if (!filters_) {
            if (journalRow)
                return boxOf(s.fieldMarks[c]);
            // The journal's fields may be loaded while this user's rights to them are not, so the
            // two sizes can differ.
            if (size_t(child) >= s.fields.size())
                return int(MarkNone);
            // The access value is compared with the column directly: access 2 sets the mark in
            // column 3. Filter modes go through ColumnFilterMode instead, since their values need
            // not follow the column order.
            return s.fields[size_t(child)].access == c ? MarkSet : MarkClear;
        }
        if (s.filters.empty())
            return int(MarkNone);
        if (journalRow)
            return boxOf(s.filterMarks[c]);
        if (size_t(child) >= s.filters.size())
            return int(MarkNone);
        return s.filters[size_t(child)].mode == ColumnFilterMode(c) ? MarkSet : MarkClear;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // The children of journal j after its list was loaded (or failed to load).
    void childrenChanged(int j, int before) {
        const QModelIndex parent = index(j, 0);
        // The count from before the load has to be passed in, because childCount() already gives
        // the new one. A first load removes the placeholder, so before is 1.
        if (before > 0) {
            beginRemoveRows(parent, 0, before - 1);
            endRemoveRows();
        }
        const int now = childCount(j);
        if (now > 0) {
            beginInsertRows(parent, 0, now - 1);
            endInsertRows();
        }
    }
    // Announces changed data for both levels and leaves the structure alone, so expanded journals
    // and the current row survive, which reset() would not allow.
    void repaint() {
        if (rowCount() == 0)
            return;
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        // dataChanged covers cells under one parent, so each journal's children need a signal of
        // their own.
        for (int j = 0; j < rowCount(); ++j)
            if (childCount(j) > 0)
                emit dataChanged(index(0, 0, index(j, 0)), index(childCount(j) - 1, columnCount() - 1, index(j, 0)));
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }

  private:
    bool filters_;
    const journal_list_t &journals_;
    std::function<journal_list_set_t *()> sets_;
};

namespace {

// The set and clear marks and the full, partial and empty boxes.
class MarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        if (index.column() == 0) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The base class does not paint the mark columns, so the row's background has to be filled
        // here.
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (bg.isValid())
            p->fillRect(option.rect, bg.value<QColor>());
        const int mark = index.data(MarkRole).toInt();
        if (mark == MarkNone)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // A 12-pixel square around the cell's centre: in a cell 105 wide and 20 high at the
        // origin, the centre is (52, 9) and the square starts at (46, 3).
        const QRect box(option.rect.center().x() - 6, option.rect.center().y() - 6, 12, 12);
        p->setPen(QPen(QColor(40, 40, 40), 1));
        switch (mark) {
        case MarkSet:
            p->setBrush(Qt::white);
            p->drawEllipse(box);
            p->setBrush(QColor(0, 120, 0));
            p->drawEllipse(box.adjusted(3, 3, -3, -3));
            break;
        case MarkClear:
            p->setBrush(Qt::white);
            p->drawEllipse(box);
            break;
        case MarkFull:
            p->setBrush(QColor(0, 90, 200));
            p->drawRect(box);
            break;
        case MarkPartial:
            p->setBrush(Qt::white);
            p->drawRect(box);
            // An outline drawn with drawRect reaches one pixel beyond the rectangle on the right
            // and bottom, so margins of 3 and 2 leave equal gaps around the fill.
            p->fillRect(box.adjusted(3, 3, -2, -2), QColor(120, 160, 220));
            break;
        default:
            p->setBrush(Qt::white);
            p->drawRect(box);
        }
        p->restore();
    }
};

QTreeView *accessTree(QWidget *parent, const char *name, AccessTreeModel *model, const std::vector<int> &widths) {
    auto *t = new QTreeView(parent);
    t->setObjectName(name);
    t->setModel(model);
    // One delegate per tree, owned by it; setItemDelegate itself does not take ownership.
    t->setItemDelegate(new MarkDelegate(t));
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->header()->setSectionsClickable(true);
    t->header()->setStretchLastSection(false);
    for (size_t c = 0; c < widths.size(); ++c)
        t->setColumnWidth(int(c), widths[c]);
    return t;
}

} // namespace

TFormUserCfg::TFormUserCfg(QWidget *parent, RightsLists rights) : QDialog(parent), rights_(std::move(rights)) {
    setObjectName("FormUserCfg");
    setWindowTitle(" Настройка прав пользователей");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    resize(847, 664);
    setMinimumSize(400, 300);

    auto mkAction = [this](const char *name, const QString &text, const QString &hint, const QKeySequence &key) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the dialog makes its shortcut work without a button; F5 for actRead
        // depends on this, as the tool bar does not show it.
        addAction(a);
        return a;
    };
    actSave = mkAction("actSave", "Применить", "Применить изменения", QKeySequence("Ctrl+S"));
    actOK = mkAction("actOK", "OK", "Применить и закрыть окно", QKeySequence());
    actClose = mkAction("actClose", "Отмена", "Отмена", QKeySequence(Qt::Key_Escape));
    actExpand = mkAction("actExpand", "Развернуть журналы", "Развернуть журналы", QKeySequence(Qt::Key_F3));
    actCollapse = mkAction("actCollapse", "Свернуть журналы", "Свернуть журналы", QKeySequence(Qt::Key_F4));
    actRead = mkAction("actRead", "Вычитать настройки журналов", "Вычитать настройки журналов", QKeySequence(Qt::Key_F5));
    actExpand->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    actCollapse->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setIconSize(QSize(24, 24));
    ToolBar->addAction(actExpand);
    ToolBar->addAction(actCollapse);
    top->addWidget(ToolBar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    usersModel_ = new QStandardItemModel(this);
    usersModel_->setHorizontalHeaderLabels({"Пользователи"});
    VTU = new QTreeView(splitter);
    VTU->setObjectName("VTU");
    VTU->setModel(usersModel_);
    VTU->setIconSize(QSize(32, 32));
    VTU->setSelectionBehavior(QAbstractItemView::SelectRows);
    VTU->setSelectionMode(QAbstractItemView::SingleSelection);
    VTU->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VTU->setColumnWidth(0, 228);
    VTU->setStyleSheet("QTreeView::item { height: 32px; }");
    PageControl1 = new QTabWidget(splitter);
    PageControl1->setObjectName("PageControl1");
    // Evaluated at each paint, so the models see the current selection without being told of it.
    auto setsOf = [this] { return selectedSets(); };
    fieldsModel_ = new AccessTreeModel(this, false, journals_, setsOf);
    filtersModel_ = new AccessTreeModel(this, true, journals_, setsOf);
    VT = accessTree(PageControl1, "VT", fieldsModel_, {260, 105, 120, 105});
    VTF = accessTree(PageControl1, "VTF", filtersModel_, {194, 100, 100, 100, 100});
    PageControl1->addTab(VT, "Журналы");
    PageControl1->addTab(VTF, "Фильтры");
    splitter->addWidget(VTU);
    splitter->addWidget(PageControl1);
    splitter->setSizes({232, 600});
    top->addWidget(splitter, 1);

    MemoLog = new QPlainTextEdit(this);
    MemoLog->setObjectName("MemoLog");
    MemoLog->setReadOnly(true);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoLog->setFixedHeight(105);
    MemoLog->hide();
    top->addWidget(MemoLog);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 2, 6, 2);
    buttons->addStretch();
    BtnSave = new QPushButton(actSave->text());
    BtnSave->setObjectName("BtnSave");
    BtnClose = new QPushButton(actClose->text());
    BtnClose->setObjectName("BtnClose");
    BtnOK = new QPushButton(actOK->text());
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnClose);
    buttons->addWidget(BtnOK);
    top->addLayout(buttons);

    auto *sb = new QStatusBar(this);
    sb->setObjectName("SB");
    sb->setSizeGripEnabled(true);
    SBPanel0 = new QLabel;
    SBPanel0->setObjectName("SBPanel0");
    SBPanel0->setFixedWidth(200);
    SBPanel1 = new QLabel;
    SBPanel1->setObjectName("SBPanel1");
    sb->addWidget(SBPanel0);
    sb->addWidget(SBPanel1, 1);
    top->addWidget(sb);

    connect(BtnSave, &QPushButton::clicked, actSave, &QAction::trigger);
    connect(BtnClose, &QPushButton::clicked, actClose, &QAction::trigger);
    connect(BtnOK, &QPushButton::clicked, actOK, &QAction::trigger);
    // The buttons are plain push buttons and do not follow their actions, so the enabled state is
    // copied on each change.
    connect(actSave, &QAction::changed, this, [this] { BtnSave->setEnabled(actSave->isEnabled()); });
    connect(actOK, &QAction::changed, this, [this] { BtnOK->setEnabled(actOK->isEnabled()); });
    connect(actSave, &QAction::triggered, this, [this] {
        if (actSave->isEnabled())
            ApplyChanges();
        updateActions();
    });
    connect(actOK, &QAction::triggered, this, [this] {
        if (actSave->isEnabled())
            ApplyChanges();
        cancelMark_ = true;
        // From here usersChange drops the selection and reads no more rights.
        closingMark_ = true;
        QDialog::accept();
    });
    connect(actClose, &QAction::triggered, this, [this] {
        // Cancel and Escape give up the changes without a question; closing by the title bar does
        // not set this mark, so askToClose then asks.
        cancelMark_ = true;
        reject();
    });
    connect(actExpand, &QAction::triggered, this, [this] { expandAll(true); });
    connect(actCollapse, &QAction::triggered, this, [this] { expandAll(false); });
    connect(actRead, &QAction::triggered, this, [this] { readPage(); });
    // Must follow VTU->setModel, which creates the selection model connected here.
    connect(VTU->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { usersChange(); });
    connect(VT, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        // Journal rows have no parent; nothing is to be loaded for other rows.
        if (!i.parent().isValid())
            expandJournal(false, i.row());
    });
    connect(VTF, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (!i.parent().isValid())
            expandJournal(true, i.row());
    });
    connect(VT, &QTreeView::clicked, this, [this](const QModelIndex &i) { ClickCell(false, i); });
    connect(VTF, &QTreeView::clicked, this, [this](const QModelIndex &i) { ClickCell(true, i); });
    connect(VT->header(), &QHeaderView::sectionClicked, this, [this](int c) { ClickHeader(false, c); });
    connect(VTF->header(), &QHeaderView::sectionClicked, this, [this](int c) { ClickHeader(true, c); });
    // readPage loads the visible page alone, so the other page's lists and rights are read when it
    // is opened.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (userSelected())
            readPage();
    });

    const QByteArray geometry = platform::RegistryKey("Software\\VERAN\\Ziveredaze\\UserCfg").read("Geometry").toByteArray();
    // On the first start there is no stored value, and the size set above stays.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    actSave->setEnabled(false);
    updateActions();
}

TFormUserCfg::~TFormUserCfg() {
    ClearUserSets(groups_);
}

void TFormUserCfg::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A dialog can be shown again after being hidden; the placing and the reading of users and
    // journals are done the first time only.
    if (!activated_) {
        activated_ = true;
        // With a parent the stored position gives way to the centre of the parent's window; the
        // stored size is kept.
        if (parentWidget())
            move(parentWidget()->window()->geometry().center() - rect().center());
        formActivate();
    }
}

void TFormUserCfg::updateActions() {
    // OK stays available after an Apply that left nothing unsaved, so the dialog can still be
    // closed as accepted.
    actOK->setEnabled(applied_ > 0 || actSave->isEnabled());
    const bool user = userSelected();
    actExpand->setEnabled(user);
    actCollapse->setEnabled(user);
    actRead->setEnabled(user);
}

void TFormUserCfg::formActivate() {
    closingMark_ = false;
    VTU->hide();
    PageControl1->hide();
    {
        // The inner block ends the busy cursor before the tree is built.
        journaldb::BusyCursor busy;
        readUsers();
    }
    SBPanel1->setText("Чтение списка пользователей");
    usersModel_->removeRows(0, usersModel_->rowCount());
    static const QPixmap groupImage = personPixmap(true), userImage = personPixmap(false);
    auto userItem = [&](int g, int u) {
        auto *item = new QStandardItem(QIcon(userImage), QString::fromStdString(groups_[size_t(g)].users[size_t(u)].name));
        item->setData(g, GroupRole);
        item->setData(u, UserRole);
        return item;
    };
    // Starts at 1 because group 0 is the root, whose users are added below the groups at the top
    // level, without a row for the root.
    for (int g = 1; g < int(groups_.size()); ++g) {
        auto *row = new QStandardItem(QIcon(groupImage), QString::fromStdString(groups_[size_t(g)].name));
        row->setData(g, GroupRole);
        // The -1 marks the row as a group: usersChange then hides the pages.
        row->setData(-1, UserRole);
        for (int u = 0; u < int(groups_[size_t(g)].users.size()); ++u)
            row->appendRow(userItem(g, u));
        usersModel_->appendRow(row);
        VTU->expand(row->index());
    }
    if (!groups_.empty())
        for (int u = 0; u < int(groups_[0].users.size()); ++u)
            usersModel_->appendRow(userItem(0, u));
    VTU->show();
    if (usersModel_->rowCount() > 0)
        VTU->scrollTo(usersModel_->index(0, 0));

    SBPanel1->setText("Чтение списка журналов");
    std::string error;
    {
        journaldb::BusyCursor busy;
        journals_.clear();
        // A failure is shown to the user and the form stays open with whatever journals_ holds.
        if (LoadJournalList(journals_, error) != 0)
            journaldb::showError(error, true);
    }
    // The models read journals_ directly, so both must be reset after it was replaced.
    fieldsModel_->reset();
    filtersModel_->reset();
    SBPanel1->clear();
}

void TFormUserCfg::readUsers() {
    // The sets are cleared while groups_ still holds the users they belong to.
    ClearUserSets(groups_);
    groups_.clear();
    // The root has to come first: formActivate and usersChange take index 0 for it.
    addGroup({}, true);
    if (rights_.groups)
        for (const std::string &g : rights_.groups())
            addGroup(g, false);
}

void TFormUserCfg::addGroup(const std::string &name, bool root) {
    group_t g;
    g.name = root ? "root" : name;
    // The name "root" is just a label here; the query uses an empty name, since a group really
    // called "root" would be another one.
    if (rights_.users)
        for (const std::string &u : rights_.users(root ? std::string() : name))
            g.users.push_back(user_t{u, {}});
    groups_.push_back(std::move(g));
}

// The pointer goes into groups_ and holds until groups_ or its users are rebuilt; callers fetch it
// anew for each operation. Null means that no user is selected.
journal_list_set_t *TFormUserCfg::selectedSets() {
    if (selGroup_ < 0 || size_t(selGroup_) >= groups_.size())
        return nullptr;
    group_t &g = groups_[size_t(selGroup_)];
    if (selUser_ < 0)
        return nullptr; // a group carries no rights
    return size_t(selUser_) < g.users.size() ? &g.users[size_t(selUser_)].journals : nullptr;
}

user_t *TFormUserCfg::selectedUser() {
    if (!userSelected() || size_t(selGroup_) >= groups_.size() || size_t(selUser_) >= groups_[size_t(selGroup_)].users.size())
        return nullptr;
    return &groups_[size_t(selGroup_)].users[size_t(selUser_)];
}

void TFormUserCfg::usersChange() {
    const QModelIndex cur = VTU->currentIndex();
    // Also met while the dialog closes; both indexes go to -1 together, so selectedSets and
    // userSelected find no user.
    if (!cur.isValid() || closingMark_) {
        selGroup_ = selUser_ = -1;
        PageControl1->hide();
        SBPanel1->clear();
        updateActions();
        return;
    }
    selGroup_ = cur.data(GroupRole).toInt();
    selUser_ = cur.data(UserRole).toInt();
    // The indexes come from items that formActivate built from groups_, so the tree and groups_
    // must be rebuilt together.
    group_t &g = groups_[size_t(selGroup_)];
    if (selUser_ < 0) {
        SBPanel0->setText(QString::fromStdString(g.name));
        g.journals.resize(journals_.size());
    } else {
        // A user u1 of group g1 is shown as g1, a backslash and u1; for a user of the root a space
        // takes the group's place.
        SBPanel0->setText(QString::fromStdString(selGroup_ == 0 ? std::string(" ") : g.name) + "\\" +
                          QString::fromStdString(g.users[size_t(selUser_)].name));
        // Gives the user one set per journal, at the same index as in journals_. Sets already read
        // or changed are kept when the user is selected again.
        g.users[size_t(selUser_)].journals.resize(journals_.size());
    }
    updateActions();
    if (selUser_ >= 0) {
        // Needs the selection and the sized sets from above, because loadJournal gets both through
        // selectedSets.
        readPage();
        fieldsModel_->repaint();
        filtersModel_->repaint();
        if (fieldsModel_->rowCount() > 0) {
            VT->setCurrentIndex(fieldsModel_->index(0, 0));
            VTF->setCurrentIndex(filtersModel_->index(0, 0));
        }
    }
    PageControl1->setVisible(selUser_ >= 0);
}

// Makes journal j ready in two steps: first its list of fields or filters, shared by all users,
// then the selected user's rights to them. Returns false just when the list cannot be loaded;
// failed reading of the rights is reported in the log and still gives true.
bool TFormUserCfg::loadJournal(bool filters, int j, bool) {
    journal_desc &jd = journals_[size_t(j)];
    AccessTreeModel *model = filters ? filtersModel_ : fieldsModel_;
    const bool wasLoaded = filters ? !jd.filtersNotLoaded : !jd.fieldsNotLoaded;
    if (!wasLoaded) {
        // Taken before the load, while the row still counts its placeholder.
        const int before = model->childCount(j);
        std::string error;
        int r;
        {
            journaldb::BusyCursor busy;
            r = filters ? LoadJournalFilters(jd, error) : LoadJournalFields(jd, error);
        }
        if (r != 0) {
            showLogLine(error);
            return false;
        }
        model->childrenChanged(j, before);
    }
    journal_list_set_t *sets = selectedSets();
    user_t *user = selectedUser();
    // With no user selected the list alone is enough.
    if (!sets || !user || size_t(j) >= sets->size())
        return true;
    journal_set &s = (*sets)[size_t(j)];
    int r = 0;
    // Unequal sizes mean that this user's rights are not read yet. Equal sizes skip the read,
    // which keeps changes not yet saved from being overwritten each time a page is opened.
    if (!filters && s.fields.size() != jd.fields.size()) {
        // The entries get their starting values before the read, one for each field at the field's
        // index.
        s.fields.assign(jd.fields.size(), field_set{NoAccess, 100, StateAbsent});
        journaldb::BusyCursor busy;
        r = ReadFieldAccess(user->name, jd, s, &messages_);
    } else if (filters && s.filters.size() != jd.filters.size()) {
        s.filters.assign(jd.filters.size(), filter_set{StateAbsent, 0, FilterFull});
        journaldb::BusyCursor busy;
        r = ReadFilterModes(user->name, jd, s, &messages_);
    } else if (!filters && jd.fields.empty()) {
        // A journal without fields has no rights to read, but its summary boxes still have to be
        // computed.
        UpdateFieldMarks(s);
    }
    if (r != 0)
        showMessages(messages_);
    return true;
}

void TFormUserCfg::expandJournal(bool filters, int j) {
    QTreeView *tree = filters ? VTF : VT;
    AccessTreeModel *model = filters ? filtersModel_ : fieldsModel_;
    if (!userSelected()) {
        // Without a user there are no marks to show, so the row is closed again.
        tree->collapse(model->index(j, 0));
        return;
    }
    // The list did not load, so only the placeholder could be shown.
    if (!loadJournal(filters, j, true))
        tree->collapse(model->index(j, 0));
    model->repaint();
}

void TFormUserCfg::readPage() {
    const bool filters = PageControl1->currentIndex() == 1;
    QTreeView *tree = filters ? VTF : VT;
    tree->setUpdatesEnabled(false);
    // The result is not needed: a journal that fails is logged by loadJournal, and the others are
    // still read.
    for (int j = 0; j < int(journals_.size()); ++j)
        loadJournal(filters, j, false);
    (filters ? filtersModel_ : fieldsModel_)->repaint();
    tree->setUpdatesEnabled(true);
}

void TFormUserCfg::expandAll(bool expand) {
    if (!userSelected())
        return;
    ToolBar->setEnabled(false);
    const bool filters = PageControl1->currentIndex() == 1;
    QTreeView *tree = filters ? VTF : VT;
    AccessTreeModel *model = filters ? filtersModel_ : fieldsModel_;
    for (int j = 0; j < model->rowCount(); ++j) {
        const QModelIndex i = model->index(j, 0);
        // Rows already in the wanted state are skipped. Expanding emits expanded(), which brings
        // each journal to expandJournal for loading.
        if (tree->isExpanded(i) != expand)
            tree->setExpanded(i, expand);
    }
    if (model->rowCount() > 0) {
        tree->setCurrentIndex(model->index(0, 0));
        tree->scrollTo(model->index(0, 0));
    }
    ToolBar->setEnabled(true);
}

void TFormUserCfg::ClickCell(bool filters, const QModelIndex &index) {
    // The name column carries no mark, and without a user there is nothing to change.
    if (!index.isValid() || index.column() == 0 || !userSelected())
        return;
    journal_list_set_t *sets = selectedSets();
    const bool journalRow = !index.parent().isValid();
    const int j = journalRow ? index.row() : index.parent().row();
    if (!sets || size_t(j) >= sets->size())
        return;
    journal_set &s = (*sets)[size_t(j)];
    const int c = index.column() - 1;
    const journal_desc &jd = journals_[size_t(j)];
    if (!filters) {
        if (journalRow) {
            // A full box means that the whole journal already has this level, so the click does
            // not count as a change. The size test refuses a journal whose rights are not read for
            // this user.
            if (s.fieldMarks[c] == 1 || s.fields.size() != jd.fields.size())
                return;
            SetJournalAccess(s, uint8_t(c));
        } else {
            // Keeps a click on the placeholder, or on a field without a rights entry, from
            // indexing s.fields.
            if (jd.fieldsNotLoaded || size_t(index.row()) >= s.fields.size())
                return;
            SetFieldAccess(s, size_t(index.row()), uint8_t(c));
        }
    } else {
        // Covers both a journal without filters and one whose modes are not read; data() shows no
        // marks for either.
        if (s.filters.empty())
            return;
        const uint8_t mode = ColumnFilterMode(c);
        if (journalRow) {
            if (s.filterMarks[c] == 1)
                return;
            SetJournalFilterMode(s, mode);
        } else {
            if (jd.filtersNotLoaded || size_t(index.row()) >= s.filters.size())
                return;
            SetFilterMode(s, size_t(index.row()), mode);
        }
    }
    (filters ? filtersModel_ : fieldsModel_)->repaint();
    // Marks the form as changed, whichever kind of cell was clicked.
    actSave->setEnabled(true);
    updateActions();
}

void TFormUserCfg::ClickHeader(bool filters, int column) {
    // The header of the name column stands for no level.
    if (column <= 0 || !userSelected())
        return;
    const QString text = filters ? "Действительно изменить права на доступ для всех фильтров журналов?"
                                 : "Действительно изменить права на доступ для всех журналов?";
    // Cancel is the default answer, because one click here changes the rights to all journals of
    // the user.
    if (platform::askMessageBox("Внимание", text, platform::MessageIcon::Question, platform::MessageButtons::OkCancel,
                                this, platform::MessageAnswer::Cancel) != platform::MessageAnswer::Ok)
        return;
    const int page = PageControl1->currentIndex();
    PageControl1->setCurrentIndex(filters ? 1 : 0);
    // The rights of the journals on this page are read before the change, since readPage works on
    // the page that is current.
    readPage();
    if (page != PageControl1->currentIndex())
        PageControl1->setCurrentIndex(page);
    // Fetched after the reading, so the pointer reflects the selection as it is now.
    journal_list_set_t *sets = selectedSets();
    if (!sets)
        return;
    if (filters)
        SetFilterModeForAllJournals(journals_, *sets, ColumnFilterMode(column - 1));
    else
        SetAccessForAllJournals(journals_, *sets, uint8_t(column - 1));
    actSave->setEnabled(true);
    updateActions();
    (filters ? filtersModel_ : fieldsModel_)->repaint();
}

bool TFormUserCfg::ApplyChanges() {
    Messages messages;
    int r;
    {
        journaldb::BusyCursor busy;
        // Saves all groups and users, not just the selected one, since changes to several users
        // may be waiting.
        r = SaveUserSettings(groups_, journals_, &messages);
    }
    if (r != 0) {
        showMessages(messages);
        updateActions();
        return false;
    }
    // Reached only when the save succeeded: it clears the mark of unsaved changes, and the counter
    // keeps OK enabled.
    actSave->setEnabled(false);
    ++applied_;
    updateActions();
    return true;
}

void TFormUserCfg::showLogLine(const std::string &line) {
    MemoLog->appendPlainText(QString::fromStdString(line));
    // The log is hidden by the constructor and appears with the first line.
    MemoLog->show();
    actSave->setEnabled(false);
    updateActions();
}

void TFormUserCfg::showMessages(Messages &messages) {
    for (const std::string &m : messages)
        showLogLine(m);
    // Emptied after showing, so a list used again, as messages_ is, does not repeat old lines.
    messages.clear();
}

bool TFormUserCfg::askToClose() {
    // Nothing to ask when the user chose Cancel or OK, or when no change is waiting.
    if (cancelMark_ || !actSave->isEnabled())
        return true;
    const platform::MessageAnswer a =
        platform::askMessageBox("Внимание", "Были внесены изменения. Сохранить?", platform::MessageIcon::Question,
                                platform::MessageButtons::YesNoCancel, this, platform::MessageAnswer::Yes);
    if (a == platform::MessageAnswer::Cancel)
        return false;
    // A failed save returns false, so the dialog stays open with the changes still in memory.
    if (a == platform::MessageAnswer::Yes)
        return ApplyChanges();
    return true;
}

void TFormUserCfg::closeEvent(QCloseEvent *e) {
    // If the user refuses, done() returns without hiding the dialog, and QDialog then ignores the
    // close event because the dialog is still visible.
    QDialog::closeEvent(e); // reject() asks
}

void TFormUserCfg::done(int r) {
    // Both reject() and accept() end here. The question is asked for rejection alone, because OK
    // has already gone through its own saving step.
    if (r != QDialog::Accepted && !askToClose())
        return;
    closingMark_ = true;
    platform::RegistryKey key("Software\\VERAN\\Ziveredaze\\UserCfg");
    // Stored for either result, but not when the closing was refused above.
    key.write("Geometry", saveGeometry());
    QDialog::done(r);
}

} // namespace journaldialogs
