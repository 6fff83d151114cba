/*
 * Builds and runs the modal settings dialog of one event list frame. The constructor creates the
 * pages, connects the signals and lets FormShow copy the frame's settings into the controls;
 * nothing goes back to the frame until ApplySettings, which OK and Apply reach through
 * BtnApplyClick. Station-to-database matches are edited in the copy Work, and the database ticks
 * on screen belong to the current station, so they are read back into Work before another station
 * is shown. The flag filling_ keeps changes made by the code itself from enabling Apply. Updating
 * the groups is different: it works on the shared model at once.
 */
#include "Frmevscfg.h"

#include "EvtFilterFrames.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using jevpkg::kColumnCount;
using jevpkg::q;

namespace {

// Item data roles: kIndexRole holds a column's logical index, kWidthRole its base width, and
// kStationRole the position of a station's entry in Work.Items. Column rows can be reordered
// freely because the index travels with the item.
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kWidthRole = Qt::UserRole + 2;
constexpr int kStationRole = Qt::UserRole + 3;

// The range is set before the value because a new QSpinBox stops at 99: the 100 given for
// RxSpEdCntEvs would otherwise be cut to 99.
QSpinBox *spin(QWidget *parent, const char *name, int min, int value) {
    auto *e = new QSpinBox(parent);
    e->setObjectName(QLatin1String(name));
    e->setRange(min, 9999); // at most four digits
    e->setValue(value);
    return e;
}

// The column list: an item dropped on another item takes its place.
class TColumnTree : public QTreeWidget {
  public:
    // InternalMove limits drags to rows of this list; the reordering itself is left to dropEvent
    // and the dialog.
    explicit TColumnTree(TfrmEvsCfg *dialog) : QTreeWidget(dialog), dialog_(dialog) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::InternalMove);
    }

  protected:
    // The dialog moves the row, so the drop is reported as IgnoreAction. With a move result the
    // view would remove the dragged row itself once the drag ends, after DropColumn has already
    // placed it. A drop on empty space, or on the dragged row, changes nothing.
    void dropEvent(QDropEvent *event) override {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        QTreeWidgetItem *dragged = currentItem();
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (target && dragged && target != dragged)
            dialog_->DropColumn(dragged, target);
    }

  private:
    TfrmEvsCfg *dialog_;
};

} // namespace

// The frame must have a model, since its Config is used right away and by the filter frames;
// ShowEvsCfg checks this before it creates the dialog. The signals are connected before FormShow
// runs, so filling the controls already triggers the handlers.
TfrmEvsCfg::TfrmEvsCfg(TFrameEvsList *frame, bool adding, QWidget *parent)
    : QDialog(parent), frame_(frame), adding_(adding) {
    setObjectName(QStringLiteral("frmEvsCfg"));
    setWindowTitle(QStringLiteral("Настройка просмотра событий"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(352, 400);
    setMinimumSize(315, 329);
    evs::TEvsConfig &cfg = frame->Model()->Config;
    // Work is bound to the configuration here and gets its entries later, when FormShow copies the
    // frame's matches.
    Work = TListStMatchDBs(&cfg);

    auto *main = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    main->addWidget(PageControl);

    // "Общие"
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("TbShGeneral"));
    auto *g = new QGridLayout(general);
    g->addWidget(new QLabel(QStringLiteral("Период обновления"), general), 0, 0);
    RxSpEdRefreshT = spin(general, "RxSpEdRefreshT", 1, 5);
    g->addWidget(RxSpEdRefreshT, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("сек"), general), 0, 2);
    auto *box = new QGroupBox(QStringLiteral(" Выводить события "), general);
    auto *bg = new QGridLayout(box);
    RdBtnLastHours = new QRadioButton(QStringLiteral("За последние"), box);
    RdBtnLastHours->setObjectName(QStringLiteral("RdBtnLastHours"));
    RxSpEdCntHours = spin(box, "RxSpEdCntHours", 1, 24);
    RdBtnLastEvs = new QRadioButton(QStringLiteral("Последние"), box);
    RdBtnLastEvs->setObjectName(QStringLiteral("RdBtnLastEvs"));
    RxSpEdCntEvs = spin(box, "RxSpEdCntEvs", 1, 100);
    RdBtnByDays = new QRadioButton(QStringLiteral("По суткам"), box);
    RdBtnByDays->setObjectName(QStringLiteral("RdBtnByDays"));
    bg->addWidget(RdBtnLastHours, 0, 0);
    bg->addWidget(RxSpEdCntHours, 0, 1);
    bg->addWidget(new QLabel(QStringLiteral("час"), box), 0, 2);
    bg->addWidget(RdBtnLastEvs, 1, 0);
    bg->addWidget(RxSpEdCntEvs, 1, 1);
    bg->addWidget(new QLabel(QStringLiteral("событий"), box), 1, 2);
    bg->addWidget(RdBtnByDays, 2, 0);
    g->addWidget(box, 1, 0, 1, 3);
    ChBoxMsec = new QCheckBox(QStringLiteral("Выводить миллисекунды"), general);
    ChBoxMsec->setObjectName(QStringLiteral("ChBoxMsec"));
    g->addWidget(ChBoxMsec, 2, 0, 1, 3);
    auto *sortBox = new QGroupBox(QStringLiteral(" Сортировка событий по времени "), general);
    sortBox->setObjectName(QStringLiteral("RdGrpSort"));
    auto *sl = new QHBoxLayout(sortBox);
    RdBtnSortAsc = new QRadioButton(QStringLiteral("По возрастанию"), sortBox);
    RdBtnSortDesc = new QRadioButton(QStringLiteral("По убыванию"), sortBox);
    sl->addWidget(RdBtnSortAsc);
    sl->addWidget(RdBtnSortDesc);
    g->addWidget(sortBox, 3, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Высота заголовка"), general), 4, 0);
    RxSpEdHHeight = spin(general, "RxSpEdHHeight", 0, 16);
    g->addWidget(RxSpEdHHeight, 4, 1);
    ChBoxHideHorzScrollBar = new QCheckBox(QStringLiteral("Скрывать горизонтальную полосу прокрутки"), general);
    ChBoxHideHorzScrollBar->setObjectName(QStringLiteral("ChBoxHideHorzScrollBar"));
    g->addWidget(ChBoxHideHorzScrollBar, 5, 0, 1, 3);
    g->setRowStretch(6, 1);
    PageControl->addTab(general, QStringLiteral("Общие"));

    // "Колонки"
    auto *colsPage = new QWidget;
    colsPage->setObjectName(QStringLiteral("TbShCols"));
    auto *cl = new QGridLayout(colsPage);
    ElTrCols = new TColumnTree(this);
    ElTrCols->setObjectName(QStringLiteral("ElTrCols"));
    ElTrCols->setHeaderHidden(true);
    ElTrCols->setRootIsDecorated(false);
    cl->addWidget(ElTrCols, 0, 0, 1, 2);
    auto *moves = new QToolBar(colsPage);
    moves->setOrientation(Qt::Vertical);
    TlBtnUp = new QToolButton(moves);
    TlBtnUp->setObjectName(QStringLiteral("TlBtnUp"));
    TlBtnUp->setArrowType(Qt::UpArrow);
    TlBtnUp->setToolTip(QStringLiteral("Переместить вверх"));
    TlBtnUp->setEnabled(false);
    TlBtnDown = new QToolButton(moves);
    TlBtnDown->setObjectName(QStringLiteral("TlBtnDown"));
    TlBtnDown->setArrowType(Qt::DownArrow);
    TlBtnDown->setToolTip(QStringLiteral("Переместить вниз"));
    TlBtnDown->setEnabled(false);
    moves->addWidget(TlBtnUp);
    moves->addWidget(TlBtnDown);
    cl->addWidget(moves, 0, 2, Qt::AlignTop);
    LblColWidth = new QLabel(QStringLiteral("Ширина колонки"), colsPage);
    RxSpEdColWidth = spin(colsPage, "RxSpEdColWidth", 0, 0);
    // The width editor stays hidden until a column with a logical index other than 0 becomes
    // current.
    LblColWidth->setVisible(false);
    RxSpEdColWidth->setVisible(false);
    cl->addWidget(LblColWidth, 1, 0);
    cl->addWidget(RxSpEdColWidth, 1, 1);
    PageControl->addTab(colsPage, QStringLiteral("Колонки"));

    // "Базы"
    auto *dbsPage = new QWidget;
    dbsPage->setObjectName(QStringLiteral("TbShDBs"));
    auto *dl = new QVBoxLayout(dbsPage);
    ChBoxDefaultSelDB = new QCheckBox(QStringLiteral("По умолчанию"), dbsPage);
    ChBoxDefaultSelDB->setObjectName(QStringLiteral("ChBoxDefaultSelDB"));
    ChBoxDefaultSelDB->setChecked(true);
    dl->addWidget(ChBoxDefaultSelDB);
    auto *split = new QSplitter(Qt::Horizontal, dbsPage);
    split->setChildrenCollapsible(false);
    auto *left = new QWidget(split);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("Станции"), left));
    ElTrStations = new QTreeWidget(left);
    ElTrStations->setObjectName(QStringLiteral("ElTrStations"));
    ElTrStations->setHeaderHidden(true);
    ElTrStations->setRootIsDecorated(false);
    ll->addWidget(ElTrStations);
    left->setMinimumWidth(115);
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(QStringLiteral("Соответствующие БД"), right));
    frameEvtDBs = new evf::TframeEvtDBs(cfg, right);
    frameEvtDBs->setObjectName(QStringLiteral("frameEvtDBs"));
    rl->addWidget(frameEvtDBs);
    right->setMinimumWidth(115);
    dl->addWidget(split);
    PageControl->addTab(dbsPage, QStringLiteral("Базы"));

    // "Группы"
    auto *grpPage = new QWidget;
    grpPage->setObjectName(QStringLiteral("TbShGroups"));
    auto *gl = new QVBoxLayout(grpPage);
    auto *gbar = new QToolBar(grpPage);
    actUpdateGrps = new QAction(QStringLiteral("Обновить"), this);
    actUpdateGrps->setObjectName(QStringLiteral("actUpdateGrps"));
    actUpdateGrps->setToolTip(QStringLiteral("Обновить список групп, используя БД, выбранные для локальной станции"));
    actUpdateGrps->setEnabled(false);
    gbar->addAction(actUpdateGrps);
    gl->addWidget(gbar);
    frameEvtCtgGrps = new evf::TframeEvtCtgGrps(cfg, evf::TframeEvtCtgGrps::GroupText::Name, grpPage);
    frameEvtCtgGrps->setObjectName(QStringLiteral("frameEvtCtgGrps"));
    gl->addWidget(frameEvtCtgGrps);
    PageControl->addTab(grpPage, QStringLiteral("Группы"));

    // The frames on the last three pages are created without a parent; addTab hands them to the
    // tab widget, which then owns them.
    frameZones = new evf::TframeZones(cfg);
    frameZones->setObjectName(QStringLiteral("frameZones"));
    PageControl->addTab(frameZones, QStringLiteral("Зоны"));
    frameEvtTypes = new evf::TframeEvtTypes;
    frameEvtTypes->setObjectName(QStringLiteral("frameEvtTypes"));
    PageControl->addTab(frameEvtTypes, QStringLiteral("События"));
    frameEvtClntAliases = new evf::TframeEvtClntAliases(cfg);
    frameEvtClntAliases->setObjectName(QStringLiteral("frameEvtClntAliases"));
    PageControl->addTab(frameEvtClntAliases, QStringLiteral("Клиенты"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new QPushButton(QStringLiteral("ОК"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnApply = new QPushButton(QStringLiteral("Применить"), this);
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    BtnApply->setEnabled(false);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnApply);
    main->addLayout(buttons);

    // OK applies the settings even when nothing was edited and Apply is disabled, so Applied is
    // true after it.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        BtnApplyClick();
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnApply, &QPushButton::clicked, this, &TfrmEvsCfg::BtnApplyClick);
    // The signal is clicked, not toggled, so setChecked in FormShow does not run this handler;
    // FormShow calls typeQueryClicked itself.
    for (QRadioButton *b : {RdBtnLastHours, RdBtnLastEvs, RdBtnByDays})
        connect(b, &QRadioButton::clicked, this, [this] {
            typeQueryClicked();
            changed();
        });
    for (QSpinBox *e : {RxSpEdRefreshT, RxSpEdCntHours, RxSpEdCntEvs, RxSpEdHHeight})
        connect(e, &QSpinBox::valueChanged, this, [this] { changed(); });
    for (QCheckBox *c : {ChBoxMsec, ChBoxHideHorzScrollBar})
        connect(c, &QCheckBox::toggled, this, [this] { changed(); });
    for (QRadioButton *b : {RdBtnSortAsc, RdBtnSortDesc})
        connect(b, &QRadioButton::toggled, this, [this] { changed(); });
    // Column 0 has no editable width, so the editor appears for the other columns only. Loading
    // the width of the new row raises valueChanged; filling_ keeps that from being taken for an
    // edit and enabling Apply.
    connect(ElTrCols, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur) {
        const bool width = cur && cur->data(0, kIndexRole).toInt() != 0;
        LblColWidth->setVisible(width);
        RxSpEdColWidth->setVisible(width);
        if (width) {
            filling_ = true;
            RxSpEdColWidth->setValue(cur->data(0, kWidthRole).toInt());
            filling_ = false;
        }
        UpdateMoveButtons();
    });
    // A typed width is stored in the current row at once, so it survives a change of row and waits
    // there for ApplySettings.
    connect(RxSpEdColWidth, &QSpinBox::valueChanged, this, [this](int v) {
        if (filling_)
            return;
        if (QTreeWidgetItem *cur = ElTrCols->currentItem()) {
            cur->setData(0, kWidthRole, v);
            changed();
        }
    });
    // itemChanged reports ticks on the check boxes and also data written to a row, including the
    // rows FormShow sets up; changed() ignores the latter through filling_.
    connect(ElTrCols, &QTreeWidget::itemChanged, this, [this] { changed(); });
    connect(TlBtnUp, &QToolButton::clicked, this, [this] { MoveSelectedColumn(-1); });
    connect(TlBtnDown, &QToolButton::clicked, this, [this] { MoveSelectedColumn(1); });
    // Reacts to the user's click only. FormShow sets this box with setChecked, which must not
    // reset the matches it has just copied to Work.
    connect(ChBoxDefaultSelDB, &QCheckBox::clicked, this, [this] {
        ChBoxDefaultSelDBClick();
        changed();
    });
    connect(ElTrStations, &QTreeWidget::currentItemChanged, this, &TfrmEvsCfg::ElTrStationsItemSelectedChange);
    // The list type is spelled out because the frames have different classes and the compiler
    // could not deduce one common element type from them.
    for (evf::TEvtFilterFrame *f : std::initializer_list<evf::TEvtFilterFrame *>{
             frameEvtDBs, frameEvtCtgGrps, frameZones, frameEvtTypes, frameEvtClntAliases})
        connect(f, &evf::TEvtFilterFrame::itemChecked, this, [this] {
            changed();
            actUpdateGrpsUpdate();
        });
    connect(actUpdateGrps, &QAction::triggered, this, &TfrmEvsCfg::actUpdateGrpsExecute);
    // The action's state follows the dialog while it is idle.
    auto *idle = new QTimer(this);
    idle->setInterval(200);
    connect(idle, &QTimer::timeout, this, &TfrmEvsCfg::actUpdateGrpsUpdate);
    idle->start();

    FormShow();
}

TfrmEvsCfg::~TfrmEvsCfg() { Work.Clear(); }

// Called for edits of any kind. While filling_ is set the values come from the code, and Apply
// keeps its state.
void TfrmEvsCfg::changed() {
    if (!filling_)
        BtnApply->setEnabled(true);
}

// Only the count that belongs to the chosen query can be edited; with the query by days both are
// disabled.
void TfrmEvsCfg::typeQueryClicked() {
    RxSpEdCntHours->setEnabled(RdBtnLastHours->isChecked());
    RxSpEdCntEvs->setEnabled(RdBtnLastEvs->isChecked());
}

// Maps a station row to its entry in Work through the stored position. Returns null for no row or
// a position outside Work.Items, so callers test the result before use. The pointer belongs to
// Work and must not be kept after Work is refilled.
TStMatchDB *TfrmEvsCfg::workEntryOf(QTreeWidgetItem *stationItem) const {
    if (!stationItem)
        return nullptr;
    const int i = stationItem->data(0, kStationRole).toInt();
    return i >= 0 && i < int(Work.Items.size()) ? Work.Items[size_t(i)].get() : nullptr;
}

// Loads the frame's state into the controls. The whole fill runs under filling_, and Apply gets
// its starting state only at the end.
void TfrmEvsCfg::FormShow() {
    filling_ = true;
    TFrameEvsList &f = *frame_;
    evs::TEvsConfig &cfg = f.Model()->Config;
    PageControl->setCurrentIndex(0);
    // A translucent frame gives the dialog the same opacity; a value of 51 becomes 51 / 255 = 0.2.
    if (f.AlphaBlend)
        setWindowOpacity(f.AlphaBlendValue / 255.0);
    RxSpEdRefreshT->setValue(f.RefreshT);
    (f.TypeQuery == 0 ? RdBtnLastHours : f.TypeQuery == 1 ? RdBtnLastEvs : RdBtnByDays)->setChecked(true);
    typeQueryClicked();
    RxSpEdCntHours->setValue(f.CntHours);
    RxSpEdCntEvs->setValue(f.CntEvs);
    ChBoxMsec->setChecked(f.ShowMsec);
    (f.SortDir == 0 ? RdBtnSortAsc : RdBtnSortDesc)->setChecked(true);
    RxSpEdHHeight->setValue(f.HeaderHeight);
    ChBoxHideHorzScrollBar->setChecked(f.HideHorzScrollBar);

    ElTrCols->clear();
    QHeaderView *h = f.ElTrEvs->header();
    // Rows follow the order on screen, while the data is keyed by logical index. If logical column
    // 3 is shown first, row 0 carries index 3 and takes caption, width and visibility from it.
    for (int position = 0; position < kColumnCount; ++position) {
        const int index = h->logicalIndex(position);
        auto *item = new QTreeWidgetItem(ElTrCols);
        const QString caption = QString::fromUtf8(jevpkg::kColumns[index].Caption);
        // A column without a caption is listed by its hint, so that its row is not blank.
        item->setText(0, caption.isEmpty() ? QString::fromUtf8(jevpkg::kColumns[index].Hint) : caption);
        item->setData(0, kIndexRole, index);
        // The 0 stored for column 0 is only a filler: the width editor is hidden for that row and
        // ApplySettings does not write it back.
        item->setData(0, kWidthRole, index == 0 ? 0 : f.BaseWidths[size_t(index)]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(0, f.ColumnVisible(index) ? Qt::Checked : Qt::Unchecked);
    }

    frameEvtDBs->Fill();
    // Edits go to this copy, so Cancel leaves the frame's matches as they were at the last apply.
    Work.CopyFrom(f.StMatchDBs);
    ChBoxDefaultSelDB->setChecked(f.DefSelDB);
    // Set here as well, because setChecked above does not run ChBoxDefaultSelDBClick.
    frameEvtDBs->setEnabled(!f.DefSelDB);
    ElTrStations->clear();
    const QIcon stationIcon = frameEvtDBs->ImgLstDBs.size() > 1 ? frameEvtDBs->ImgLstDBs[1] : QIcon();
    // The first row whose station is the local one is preselected; if there is none, the first row
    // is. An entry without a station is still listed, with an empty name, so that every position
    // in Work.Items has its row.
    QTreeWidgetItem *local = nullptr;
    for (size_t i = 0; i < Work.Items.size(); ++i) {
        auto *item = new QTreeWidgetItem(ElTrStations);
        const evs::TJStation *st = Work.Items[i]->Station;
        item->setText(0, st ? q(st->Name) : QString());
        item->setIcon(0, stationIcon);
        item->setData(0, kStationRole, int(i));
        if (st && st->ID == cfg.LocalStationId && !local)
            local = item;
    }
    if (!local && ElTrStations->topLevelItemCount() > 0)
        local = ElTrStations->topLevelItem(0);
    if (local) {
        ElTrStations->setCurrentItem(local);
        if (TStMatchDB *m = workEntryOf(local))
            frameEvtDBs->SetSelection(m->DBs);
    }

    frameEvtCtgGrps->Fill();
    frameEvtCtgGrps->SetSelection(f.Groups);
    // Zone images come from the picker, and without one the zones are listed without them.
    if (f.Model()->Picker)
        frameZones->SetImages(f.Model()->Picker->GetImageList(0, 0));
    frameZones->Fill();
    frameZones->SetSelection(f.Zones);
    frameEvtTypes->SetSelection(f.EvtTypes);
    frameEvtClntAliases->Fill();
    frameEvtClntAliases->SetSelection(f.Clients);
    // When an object is being added, Apply is enabled from the start, so the proposed settings can
    // be applied without an edit.
    BtnApply->setEnabled(adding_);
    filling_ = false;
    actUpdateGrpsUpdate();
}

// Up is off on the first row and Down on the last; without a current row both are off.
void TfrmEvsCfg::UpdateMoveButtons() {
    QTreeWidgetItem *cur = ElTrCols->currentItem();
    const int i = cur ? ElTrCols->indexOfTopLevelItem(cur) : -1;
    TlBtnUp->setEnabled(cur && i > 0);
    TlBtnDown->setEnabled(cur && i >= 0 && i < ElTrCols->topLevelItemCount() - 1);
}

// Moves the current row by delta, -1 for up and 1 for down; a step past either end is ignored.
// Taking the row out makes the view choose another current row, so the moved one is made current
// again, which lets the user click the button repeatedly.
void TfrmEvsCfg::MoveSelectedColumn(int delta) {
    QTreeWidgetItem *cur = ElTrCols->currentItem();
    if (!cur)
        return;
    const int i = ElTrCols->indexOfTopLevelItem(cur);
    const int to = i + delta;
    if (to < 0 || to >= ElTrCols->topLevelItemCount())
        return;
    ElTrCols->takeTopLevelItem(i);
    ElTrCols->insertTopLevelItem(to, cur);
    ElTrCols->setCurrentItem(cur);
    UpdateMoveButtons();
    changed();
}

// Both rows are looked up before anything moves, and the dragged row ends at the target's old
// position in either direction. With A B C D, dropping A on C gives B C A D, and dropping D on B
// gives A D B C. The insert position stays valid, since it is at most the number of rows left
// after the removal.
void TfrmEvsCfg::DropColumn(QTreeWidgetItem *dragged, QTreeWidgetItem *target) {
    const int to = ElTrCols->indexOfTopLevelItem(target);
    const int from = ElTrCols->indexOfTopLevelItem(dragged);
    if (to < 0 || from < 0 || to == from)
        return;
    ElTrCols->takeTopLevelItem(from);
    ElTrCols->insertTopLevelItem(to, dragged);
    ElTrCols->setCurrentItem(dragged);
    UpdateMoveButtons();
    changed();
}

// Ticking the box replaces the lists of all stations in Work by the station's own database, or by
// an empty list when it has none; lists picked by hand are lost there. Clearing the box keeps the
// lists and only opens them for editing.
void TfrmEvsCfg::ChBoxDefaultSelDBClick() {
    const bool def = ChBoxDefaultSelDB->isChecked();
    frameEvtDBs->setEnabled(!def);
    if (def) {
        for (auto &m : Work.Items) {
            m->DBs.clear();
            if (m->Station && m->Station->DB)
                m->DBs.push_back(m->Station->DB);
        }
        // The database frame still shows the old ticks, so it is refreshed for the current
        // station.
        if (TStMatchDB *m = workEntryOf(ElTrStations->currentItem()))
            frameEvtDBs->SetSelection(m->DBs);
    }
    actUpdateGrpsUpdate();
}

// The ticks of the station being left are read first, because SetSelection below replaces them
// with those of the new one. In default mode the user cannot edit them, so nothing is read back.
void TfrmEvsCfg::ElTrStationsItemSelectedChange(QTreeWidgetItem *current, QTreeWidgetItem *previous) {
    if (previous && !ChBoxDefaultSelDB->isChecked())
        if (TStMatchDB *m = workEntryOf(previous))
            frameEvtDBs->GetSelection(m->DBs);
    if (TStMatchDB *m = workEntryOf(current))
        frameEvtDBs->SetSelection(m->DBs);
}

// Called by the timer, by the handlers and at the end of FormShow. It first brings the current
// station's entry up to date, since the check below may concern that very entry.
void TfrmEvsCfg::actUpdateGrpsUpdate() {
    if (!ChBoxDefaultSelDB->isChecked())
        if (TStMatchDB *m = workEntryOf(ElTrStations->currentItem()))
            frameEvtDBs->GetSelection(m->DBs);
    const TStMatchDB *local = Work.FindStation(frame_->Model()->Config.LocalStationId);
    // A local station without an entry leaves the action enabled, as the update then falls back on
    // the default database. An entry with an empty list disables it, as there would be nothing to
    // read.
    actUpdateGrps->setEnabled(!local || !local->DBs.empty());
}

// Rereads the groups from the databases chosen for the local station in Work, whether or not they
// have been applied.
void TfrmEvsCfg::actUpdateGrpsExecute() {
    evs::TEvsConfig &cfg = frame_->Model()->Config;
    const TStMatchDB *local = Work.FindStation(cfg.LocalStationId);
    const std::vector<evs::TDBEvents *> dbs = frame_->Model()->LocalDatabases(local ? &local->DBs : nullptr);
    // This loop and the next leave exactly the databases in dbs checked in the shared
    // configuration.
    for (size_t i = 0; i < cfg.DBs.Count(); ++i)
        cfg.DBs[i]->Checked = false;
    for (evs::TDBEvents *db : dbs)
        db->Checked = true;
    // The reload may have to connect to a database and blocks the interface meanwhile, hence the
    // wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<evs::TEvsGroup *> ticked;
    // The ticks are read before Fill rebuilds the list and put back afterwards, so the update
    // keeps the user's choice.
    frameEvtCtgGrps->GetSelection(ticked);
    frame_->Model()->ReloadGroups(dbs);
    frameEvtCtgGrps->Fill();
    frameEvtCtgGrps->SetSelection(ticked);
    QApplication::restoreOverrideCursor();
}

// Writes all pages to the frame, whether changed or not. Apply can call it repeatedly while the
// dialog stays open.
void TfrmEvsCfg::ApplySettings() {
    TFrameEvsList &f = *frame_;
    f.RefreshT = RxSpEdRefreshT->value();
    // The period is entered in seconds and the timer takes milliseconds: 5 becomes 5000.
    f.Timer->setInterval(f.RefreshT * 1000);
    f.TypeQuery = RdBtnLastHours->isChecked() ? 0 : RdBtnLastEvs->isChecked() ? 1 : 2;
    f.UpdateToolBar();
    f.CntHours = RxSpEdCntHours->value();
    f.CntEvs = RxSpEdCntEvs->value();
    f.ShowMsec = ChBoxMsec->isChecked();
    f.SortDir = RdBtnSortDesc->isChecked() ? 1 : 0;
    f.HeaderHeight = RxSpEdHHeight->value();
    f.HideHorzScrollBar = ChBoxHideHorzScrollBar->isChecked();
    // Rows are applied from the top, each giving its column the row's number as position: a row 2
    // that carries index 5 leads to MoveColumn(5, 2).
    for (int position = 0; position < ElTrCols->topLevelItemCount(); ++position) {
        QTreeWidgetItem *item = ElTrCols->topLevelItem(position);
        const int index = item->data(0, kIndexRole).toInt();
        f.MoveColumn(index, position);
        f.SetColumnVisible(index, item->checkState(0) == Qt::Checked);
        if (index > 0)
            f.BaseWidths[size_t(index)] = item->data(0, kWidthRole).toInt();
    }
    // Called after the loop so that the new widths, as well as the header height and scroll bar
    // setting above, are already in place.
    f.ApplySizes();
    f.DefSelDB = ChBoxDefaultSelDB->isChecked();
    if (f.DefSelDB) {
        // In default mode the frame rebuilds its own matches and Work is not copied.
        f.StMatchDBs.SetDefaults();
    } else {
        // The current station's ticks may not have reached Work yet, since otherwise they are
        // saved on a change of station or by actUpdateGrpsUpdate.
        if (TStMatchDB *m = workEntryOf(ElTrStations->currentItem()))
            frameEvtDBs->GetSelection(m->DBs);
        // Entries are paired by position, which works because Work was copied from this very list;
        // the loop ends with the shorter of the two.
        for (size_t i = 0; i < f.StMatchDBs.Items.size() && i < Work.Items.size(); ++i)
            f.StMatchDBs.Items[i]->DBs = Work.Items[i]->DBs;
    }
    frameEvtCtgGrps->GetSelection(f.Groups);
    frameZones->GetSelection(f.Zones);
    frameEvtTypes->GetSelection(f.EvtTypes);
    frameEvtClntAliases->GetSelection(f.Clients);
}

// Applied stays true from here on, even if the dialog is then cancelled. After the first apply in
// adding mode the title names the properties of the object instead of the caption given by the
// caller.
void TfrmEvsCfg::BtnApplyClick() {
    ApplySettings();
    BtnApply->setEnabled(false);
    Applied = true;
    if (adding_)
        setWindowTitle(QStringLiteral("Свойства объекта \"Список событий\""));
}

// Runs the dialog modally and returns false at once if there is no frame or no model. The given
// caption replaces the title set by the constructor.
bool ShowEvsCfg(TFrameEvsList *frame, const QString &caption, bool adding, int x, int y) {
    if (!frame || !frame->Model())
        return false;
    TfrmEvsCfg dialog(frame, adding, frame->window());
    dialog.setWindowTitle(caption);
    if (x > 0 && y > 0) {
        dialog.move(x + 2, y + 2);
        JVMOI::BringFormToDisplay(&dialog);
    }
    // The result of exec is not used: a user who pressed Apply and then Cancel has still changed
    // the frame, and Applied tells the caller so.
    dialog.exec();
    return dialog.Applied;
}
