/*
 * Shows the electrical values of a metering point as a grid of five rows and eight columns, in a
 * setup layout with check boxes and column marks or in a work layout without them. An address
 * leads to a point name, the name to passports bound into 32 slots, and the slots to units and
 * cell texts; the slot array belongs to the caller. BuildTable creates the rows and columns, so
 * masks, colours and values only take effect after it, and Relayout then sizes them. Values arrive
 * from the bound slots through ShowLive or from plain records through ShowRecords, and both
 * compute slot 7 from the three phase voltages.
 */
#include "TUTableFrame.h"

#include "EtMain.h"
#include "JVViewCells.h"
#include "Platform/Color.h"
#include "Platform/Gdi/Gdi.h"

#include <QAccessible>
#include <QHeaderView>
#include <QIcon>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <cmath>
#include <random>

namespace {

// The order of both arrays defines the slot numbers: slot = quantity * 4 + phase, so reordering
// them would look up other passports.
const char *const kQuantities[6] = {"I", "U", "COS", "P", "Q", "S"};
const char *const kPhases[4] = {"a", "b", "c", ""};
const char *const kEnergies[8] = {"A0+ со сброса",        "A0- со сброса",        "R0+ со сброса",
                                  "R0- со сброса",        "A0+ на начало месяца", "A0- на начало месяца",
                                  "R0+ на начало месяца", "R0- на начало месяца"};
const char *const kRowNames[5] = {"", "A", "B", "C", "Сум"};

// The table's view. Every cell's height is set by its size hint, so new texts of the values
// repaint their rows without the rows being measured again and every changed cell's place found.
class TUTree : public JVMOI::TKeptCellsView<QTreeWidget> {
  public:
    using TKeptCellsView::TKeptCellsView;
    // True only while the size hints set by Relayout are valid. ClearTable and BuildTable reset
    // it, since their rows have no hints yet.
    bool fixedHeights = false;

  protected:
    // Takes the short way only for a pure text change of top-level cells with known heights. Other
    // roles may alter the layout, and an active accessibility client needs the notifications sent
    // by the base class.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override {
        if (!fixedHeights || roles != QList<int>{Qt::DisplayRole} || topLeft.parent().isValid() ||
            bottomRight.parent().isValid() || QAccessible::isActive()) {
            QTreeWidget::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        // A hidden column has an empty visual rectangle, so the row positions are measured in the
        // first visible column of the changed range.
        int shown = -1;
        for (int c = topLeft.column(); c <= bottomRight.column() && shown < 0; ++c)
            if (!isColumnHidden(c))
                shown = c;
        if (shown < 0)
            return; // none of the cells is shown
        QRect rows;
        for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
            rows |= visualRect(model()->index(r, shown));
        // Repaints one band over the full width from the first to the last changed row.
        if (!rows.isEmpty())
            viewport()->update(QRect(0, rows.top(), viewport()->width(), rows.height()));
    }
};

QIcon markIcon(int mark) {
    return QIcon(mark == TTUTableFrame::kMarkOn ? QStringLiteral(":/Electrotechnology/icons/MARK_13.png")
                                                : QStringLiteral(":/Electrotechnology/icons/MARK_9.png"));
}

// Limits the decimals to 0..10, so -1 prints like 0 and 12 like 10.
QString fixed(double v, int decimals) { return QString::number(v, 'f', std::clamp(decimals, 0, 10)); }

} // namespace

// Slot 6 gives "U" + "c", slot 7 gives "U" with no phase letter, and slot 24 the first energy. The
// slot must lie in 0..31, as the arrays are indexed unchecked.
QString TTUTableFrame::SlotName(int s) {
    if (s >= 24)
        return QString::fromUtf8(kEnergies[s - 24]);
    return QString::fromLatin1(kQuantities[s / 4]) + QString::fromLatin1(kPhases[s % 4]);
}

TTUTableFrame::TTUTableFrame(QWidget *owner) : TControl(owner) {
    ElTree1 = new TUTree(this);
    ElTree1->setObjectName(QStringLiteral("ElTree1"));
    ElTree1->setFrameShape(QFrame::NoFrame);
    ElTree1->setRootIsDecorated(false);
    ElTree1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ElTree1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ElTree1->setSelectionMode(QAbstractItemView::NoSelection);
    ElTree1->setFocusPolicy(Qt::NoFocus);
    ElTree1->setItemDelegate(new JVMOI::TKeptCellsDelegate(ElTree1));
    ElTree1->header()->setSectionsMovable(false);
    // Allows the very narrow columns that Relayout and FitColumns may ask for; the style's larger
    // minimum would widen them and spoil the sum of the widths.
    ElTree1->header()->setMinimumSectionSize(1);
    ElTree1->header()->setStretchLastSection(false);
    ElTree1->header()->setSectionResizeMode(QHeaderView::Fixed);
    ElTree1->header()->setFixedHeight(headerHeight_);
    ElTree1->header()->setSectionsClickable(true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    ElTree1->setFont(f);
    PFont.Name = QStringLiteral("Arial");
    PFont.Size = 10;
    PFont.Charset = 204;
    // Marks can be flipped by a click only in the setup layout, and column 0, which holds the
    // check boxes, has no mark.
    connect(ElTree1->header(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (setup_ && col > 0)
            flipMark(col);
    });
    resize(356, 170);
}

TTUTableFrame::~TTUTableFrame() = default;

void TTUTableFrame::SetAddress(uint8_t station, uint8_t controller, uint16_t point) {
    station_ = station;
    controller_ = controller;
    point_ = point;
}

QString TTUTableFrame::MeteringPointName() const {
    QString name;
    if (et::HostPicker)
        et::HostPicker->GetJLogicTUName(station_, controller_, point_, 1, name);
    return name;
}

// Looks each slot up as the point's name, a backslash and the slot's name, so SetAddress has to
// come first. A null array just detaches the frame from its slots.
void TTUTableFrame::BindPassports(TTUSlots *passports) {
    slots_ = passports;
    if (!slots_)
        return;
    // Resets all heads before the lookup, so a slot whose name is not found does not keep the
    // passport of the previous address.
    for (TETPassp &s : *slots_)
        s.SetHead(TPasspHead{0, 0, 0, 0});
    if (!et::HostPicker)
        return;
    const QString name = MeteringPointName();
    for (int s = 0; s < 32; ++s) {
        TPasspHead head{0, 0, 0, 0};
        if (et::HostPicker->GetPasspByFullPath(name + QLatin1Char('\\') + SlotName(s), &head))
            (*slots_)[size_t(s)].SetHead(head);
    }
}

// With no columns left, IsColumnOn answers false and Relayout returns early until BuildTable runs
// again.
void TTUTableFrame::ClearTable() {
    static_cast<TUTree *>(ElTree1)->fixedHeights = false;
    ElTree1->clear();
    ElTree1->setColumnCount(0);
    for (QString &u : units_)
        u.clear();
}

// Builds the grid from scratch for one layout. Row checks and column marks return to their
// defaults, so callers apply the masks again afterwards.
void TTUTableFrame::BuildTable(bool setup) {
    ElTree1->setUpdatesEnabled(false);
    static_cast<TUTree *>(ElTree1)->fixedHeights = false; // new rows, no heights yet
    setup_ = setup;
    ElTree1->clear();
    QStringList captions{QString(), QString()};
    for (const char *q : kQuantities)
        captions << QString::fromLatin1(q);
    for (int c = 0; c < 8; ++c) {
        units_[c].clear();
        if (c >= 2 && slots_) {
            TPasspInfo info;
            // The phase A slot supplies the unit for its whole column: column 3 reads slot (3 - 2)
            // * 4 = 4, which is Ua.
            const TETPassp &a = (*slots_)[size_t((c - 2) * 4)];
            if (a.Defined() && et::HostPicker && et::HostPicker->GetPasspInfo(&a.Head->PasspHead, &info) &&
                !info.Units.isEmpty()) {
                units_[c] = info.Units;
                captions[c] += QStringLiteral(",") + info.Units;
            }
        }
    }
    ElTree1->setColumnCount(8);
    ElTree1->setHeaderLabels(captions);
    QTreeWidgetItem *header = ElTree1->headerItem();
    for (int c = 0; c < 8; ++c) {
        header->setTextAlignment(c, Qt::AlignCenter);
        header->setData(c, Qt::UserRole, c == 0 ? 0 : kMarkOff);
        header->setIcon(c, c == 0 ? QIcon() : markIcon(kMarkOff));
    }
    for (int r = 0; r < 5; ++r) {
        auto *item = new QTreeWidgetItem(ElTree1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setText(1, QString::fromUtf8(kRowNames[r]));
        for (int c = 1; c < 8; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
        // The first row repeats the captions because the work layout pushes the real header out of
        // view.
        if (r == 0)
            for (int c = 1; c < 8; ++c)
                item->setText(c, captions[c]);
    }
    ApplyRowColours();
    ElTree1->setColumnHidden(0, !setup);
    ElTree1->setUpdatesEnabled(true);
}

QString TTUTableFrame::Cell(int row, int column) const {
    QTreeWidgetItem *item = ElTree1->topLevelItem(row);
    return item ? item->text(column) : QString();
}

int TTUTableFrame::ColumnMark(int column) const {
    return ElTree1->headerItem()->data(column, Qt::UserRole).toInt();
}

bool TTUTableFrame::IsRowOn(int row) const {
    QTreeWidgetItem *item = ElTree1->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

// The check state keeps the choice in both layouts, which lets RowMask read it the same way in
// each. A row that does not exist is ignored.
void TTUTableFrame::SetRowOn(int row, bool on) {
    QTreeWidgetItem *item = ElTree1->topLevelItem(row);
    if (!item)
        return;
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    // Hidden rows disappear in the work layout only.
    item->setHidden(!setup_ && !on);
}

// The setup layout shows all columns, so the mark holds the choice there; the work layout reads
// the actual visibility. Column 0 has mark 0 and thus counts as off in setup, so a mask taken
// there hides the check boxes in the work layout.
bool TTUTableFrame::IsColumnOn(int column) const {
    if (column < 0 || column >= ElTree1->columnCount())
        return false;
    return setup_ ? ColumnMark(column) == kMarkOn : !ElTree1->isColumnHidden(column);
}

void TTUTableFrame::SetColumnOn(int column, bool on) {
    if (column < 0 || column >= ElTree1->columnCount())
        return;
    const int mark = column == 0 ? 0 : on ? kMarkOn : kMarkOff;
    ElTree1->headerItem()->setData(column, Qt::UserRole, mark);
    ElTree1->headerItem()->setIcon(column, mark ? markIcon(mark) : QIcon());
    ElTree1->setColumnHidden(column, setup_ ? false : !on);
}

void TTUTableFrame::flipMark(int column) {
    SetColumnOn(column, ColumnMark(column) != kMarkOn);
}

// Bit r stands for row r: with rows 0, 1 and 4 on the mask is 1 + 2 + 16 = 19.
uint8_t TTUTableFrame::RowMask() const {
    uint8_t m = 0;
    for (int r = 0; r < 5; ++r)
        if (IsRowOn(r))
            m |= uint8_t(1u << r);
    return m;
}

void TTUTableFrame::ApplyRowMask(uint8_t mask) {
    for (int r = 0; r < ElTree1->topLevelItemCount() && r < 8; ++r)
        SetRowOn(r, mask & (1u << r));
}

// Bit c stands for column c: with columns 1, 2 and 3 on the mask is 2 + 4 + 8 = 14.
uint8_t TTUTableFrame::ColumnMask() const {
    uint8_t m = 0;
    for (int c = 0; c < std::min(8, ElTree1->columnCount()); ++c)
        if (IsColumnOn(c))
            m |= uint8_t(1u << c);
    return m;
}

void TTUTableFrame::ApplyColumnMask(uint8_t mask) {
    for (int c = 0; c < std::min(8, ElTree1->columnCount()); ++c)
        SetColumnOn(c, mask & (1u << c));
}

// Phase tints and a chosen background exclude each other. With PUseBkColor set the cells get empty
// brushes, so the palette's base colour shows through. The tints are indexed by row, so the array
// must grow with any rows added in BuildTable.
void TTUTableFrame::ApplyRowColours() {
    const QColor tints[5] = {QColor(), QColor(255, 255, 128), QColor(128, 255, 128), QColor(255, 128, 128), QColor()};
    for (int r = 0; r < ElTree1->topLevelItemCount(); ++r) {
        QTreeWidgetItem *item = ElTree1->topLevelItem(r);
        for (int c = 0; c < ElTree1->columnCount(); ++c)
            item->setBackground(c, !PUseBkColor && tints[r].isValid() ? QBrush(tints[r]) : QBrush());
    }
    QPalette p = ElTree1->palette();
    p.setColor(QPalette::Base, platform::gdi::ResolveColor(PUseBkColor ? PBkColor : TColor(int32_t(0x80000005)), &p));
    ElTree1->setPalette(p);
}

// PFont keeps the unscaled font, so repeated calls do not multiply the scale. The scaled size is
// cut to a whole number: 10 at a scale of 1.25 gives 12.
void TTUTableFrame::SetTableFont(const TFont &font) {
    PFont = font;
    TFont scaled = font;
    scaled.Size = int(font.Size * Scale);
    ElTree1->setFont(scaled.toQFont());
    QPalette p = ElTree1->palette();
    p.setColor(QPalette::Text, platform::gdi::ResolveColor(font.Color, &p));
    ElTree1->setPalette(p);
}

void TTUTableFrame::resizeEvent(QResizeEvent *event) {
    TControl::resizeEvent(event);
    Relayout();
}

// Fits columns and rows to the frame's size. In the work layout the tree is moved up by the
// header's height and made taller by the same amount, so the frame clips the header away.
void TTUTableFrame::Relayout() {
    const int W = width(), H = height();
    if (setup_)
        ElTree1->setGeometry(0, 0, W, H);
    else
        ElTree1->setGeometry(0, -headerHeight_, W, H + headerHeight_);
    // Resize events can arrive before BuildTable or after ClearTable, when there are no columns to
    // size.
    if (ElTree1->columnCount() < 8)
        return;
    ElTree1->setColumnWidth(0, 30);
    const QFontMetrics fm(ElTree1->font());
    int widest = 0;
    int shownRows = 0;
    for (int r = 0; r < ElTree1->topLevelItemCount(); ++r) {
        const bool shown = setup_ || IsRowOn(r);
        if (!shown)
            continue;
        ++shownRows;
        widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8(kRowNames[r])));
    }
    ElTree1->setColumnWidth(1, 10 + widest);
    int n = 0;
    for (int c = 2; c < 8; ++c)
        n += setup_ || !ElTree1->isColumnHidden(c) ? 1 : 0;
    // The value columns share equally what columns 0 and 1 leave. With a width of 356, column 0
    // hidden and column 1 at 40, each of six columns gets 316 / 6 = 52, and 4 pixels remain for
    // FitColumns.
    int rest = W;
    for (int c = 0; c < 2; ++c)
        if (!ElTree1->isColumnHidden(c))
            rest -= ElTree1->columnWidth(c);
    // Everything masked off: widths and line height stay as they are.
    if (n > 0)
        for (int c = 2; c < 8; ++c)
            ElTree1->setColumnWidth(c, rest / n);
    if (shownRows > 0) {
        // In setup the header takes its part of the height: (170 - 21) / 5 = 29 for five rows. In
        // the work layout four shown rows get 170 / 4 = 42. At least 1 pixel is kept for very low
        // frames.
        const int line = std::max(1, (H - (setup_ ? headerHeight_ : 0)) / shownRows);
        for (int r = 0; r < ElTree1->topLevelItemCount(); ++r)
            for (int c = 0; c < ElTree1->columnCount(); ++c)
                ElTree1->topLevelItem(r)->setSizeHint(c, QSize(0, line));
        static_cast<TUTree *>(ElTree1)->fixedHeights = true;
    }
    ElTree1->viewport()->update();
}

// Closes the gap that the integer division in Relayout leaves, so it has to run after it. The
// difference goes to column 1, or to the last visible column when column 1 is hidden, and it may
// be negative.
void TTUTableFrame::FitColumns() {
    if (ElTree1->columnCount() == 0)
        return;
    // Visibility stays as it is; in the work layout this brings column 1's mark and icon in line
    // with it.
    SetColumnOn(1, IsColumnOn(1));
    int sum = 0, last = -1;
    for (int c = 0; c < ElTree1->columnCount(); ++c)
        if (!ElTree1->isColumnHidden(c)) {
            sum += ElTree1->columnWidth(c);
            last = c;
        }
    const int stretch = !ElTree1->isColumnHidden(1) ? 1 : last;
    if (stretch >= 0)
        ElTree1->setColumnWidth(stretch, std::max(1, ElTree1->columnWidth(stretch) + width() - sum));
    ElTree1->viewport()->update();
}

QString TTUTableFrame::CellText(int s, int decimals) const { return CellText(s, decimals, IsRowOn(0)); }

// The checks run in order of priority: slot 3 is blank, a defined slot shows "#" while waiting,
// and an undefined one is blank. Slot 7 is exempt from the last check because its value is
// computed and needs no passport.
QString TTUTableFrame::CellText(int s, int decimals, bool captions) const {
    if (s == 3)
        return QString();
    if (Waiting && slots_ && (*slots_)[size_t(s)].Defined())
        return QStringLiteral("#");
    if (!slots_ || (!(*slots_)[size_t(s)].Defined() && s != 7))
        return QString();
    const TETPassp &p = (*slots_)[size_t(s)];
    QString text;
    // Once a time is known the number is shown, with a star for a status of 5 or more. Before that
    // only the status is shown, as a mark.
    if (TimeKnown) {
        text = fixed(p.Value, decimals);
        if (p.Status >= 5)
            text += QLatin1Char('*');
    } else {
        switch (p.Status) {
        case 0: break;
        case 43: text = QStringLiteral("-"); break;
        case 77: text = QStringLiteral("?"); break;
        default: text = et::ErrorMark(p.Status); break;
        }
    }
    const int column = s / 4 + 2;
    // The caption row carries the units, so they are added to the cells only when it is off. The
    // test s < 24 must come first: slot 31 would give column 9, past the end of units_.
    if (s < 24 && !captions && !units_[column].isEmpty())
        text += QLatin1Char(' ') + units_[column];
    return text;
}

// Computes slot 7, settles whether a time is known, then updates the cells and finally the hint
// source. The time must be settled before the texts are made, because CellText chooses between
// numbers and status marks by TimeKnown.
void TTUTableFrame::ShowLive() {
    if (ElTree1->topLevelItemCount() == 0)
        return;
    if (!Waiting && slots_) {
        TETPassp &sum = (*slots_)[7];
        const TETPassp &a = (*slots_)[4], &b = (*slots_)[5], &c = (*slots_)[6];
        if (!a.Defined() || !b.Defined() || !c.Defined()) {
            sum.Status = 43;
        } else {
            // The mean phase voltage times the root of three: three phases of 220 give 660 /
            // 1.732, about 381. The sum is formed in double to keep the rounding to the final
            // conversion.
            sum.Value = float((double(a.Value) + b.Value + c.Value) / std::sqrt(3.0));
            // The first bad phase status, so that a bad phase B or C shows too.
            sum.Status = 0;
            for (const TETPassp *p : {&a, &b, &c})
                if (p->Status > 4) {
                    sum.Status = p->Status;
                    break;
                }
        }
        sum.Update(lastSum_);
    }
    auto order = [](int s) { return s != 3 && s != 7; };
    if (!Waiting && !TimeKnown && slots_)
        for (int s = 0; s < 24; ++s) {
            const TETPassp &p = (*slots_)[size_t(s)];
            // A slot that never took a record over has no time to give.
            if (order(s) && p.Defined() && p.Status <= 4 && p.Time != 0) {
                DataTime = platform::toFileTime(p.Time);
                TimeKnown = true;
                break;
            }
        }
    QString texts[24];
    bool changed = false;
    const bool captions = IsRowOn(0);
    for (int s = 0; s < 24; ++s) {
        texts[s] = CellText(s, Decimals, captions);
        // Slot 6 lands in row 6 % 4 + 1 = 3 and column 6 / 4 + 2 = 3, the cell of Uc. Unchanged
        // texts cause no repaint at all.
        changed = changed || ElTree1->topLevelItem(s % 4 + 1)->text(s / 4 + 2) != texts[s];
    }
    if (changed) {
        // One change for the block of cells: a change of each cell would lay its row out again and
        // mark a rectangle of its own to repaint.
        QAbstractItemModel *model = ElTree1->model();
        {
            const QSignalBlocker quiet(model);
            for (int s = 0; s < 24; ++s)
                ElTree1->topLevelItem(s % 4 + 1)->setText(s / 4 + 2, texts[s]);
        }
        // Must stay outside the blocker's scope, or the view would never hear of the new texts.
        // Naming only the display role is what lets TUTree take its short way.
        emit model->dataChanged(model->index(1, 2), model->index(4, 7), {Qt::DisplayRole});
    }
    // The hint comes from the first defined slot other than 3 and 7, whatever its status, and
    // stays null while waiting. The time is taken from that slot only if its status is at most 4
    // and its time is set.
    HintSource = nullptr;
    if (!Waiting && slots_)
        for (int s = 0; s < 24; ++s) {
            const TETPassp &p = (*slots_)[size_t(s)];
            if (order(s) && p.Defined()) {
                HintSource = p.State;
                if (p.Status <= 4 && p.Time != 0) {
                    DataTime = platform::toFileTime(p.Time);
                    TimeKnown = true;
                }
                break;
            }
        }
}

// Record statuses have their own meaning here, unlike the passport codes in CellText: 0 is a plain
// number, 1 a dash, and anything else a number with a star.
QString TTUTableFrame::RecordText(const TTUValueRec &r) const {
    if (r.Undefined)
        return QString();
    if (r.Status == 0)
        return fixed(r.Value, Decimals);
    if (r.Status == 1)
        return QStringLiteral("-");
    return fixed(r.Value, Decimals) + QLatin1Char('*');
}

// The caller's array must hold at least 24 records, and record 7 is overwritten. An undefined or
// dashed phase makes the line voltage undefined, so its cell stays empty rather than showing a
// partial sum.
void TTUTableFrame::ShowRecords(TTUValueRec *records) {
    if (ElTree1->topLevelItemCount() == 0)
        return;
    TTUValueRec &sum = records[7];
    const TTUValueRec &a = records[4], &b = records[5], &c = records[6];
    if (a.Undefined || b.Undefined || c.Undefined || a.Status == 1 || b.Status == 1 || c.Status == 1) {
        sum.Undefined = 1;
    } else {
        sum.Value = float((double(a.Value) + b.Value + c.Value) / std::sqrt(3.0));
        // A phase with any other nonzero status still counts in the sum, but the result is given
        // status 2 and so gets a star.
        sum.Status = (a.Status || b.Status || c.Status) ? 2 : 0;
        sum.Undefined = 0;
    }
    for (int i = 0; i < 24; ++i)
        ElTree1->topLevelItem(i % 4 + 1)->setText(i / 4 + 2, RecordText(records[i]));
}

// Fills the cells with made-up numbers so that font, decimals and widths can be judged; the bound
// slots are not touched. The generator is shared by all frames and keeps running, so each call
// shows new numbers.
void TTUTableFrame::ShowSample() {
    if (ElTree1->topLevelItemCount() == 0)
        return;
    static std::mt19937 random(20240101u);
    TTUValueRec records[32];
    // Values run from 0 to 99 * 0.023 = 2.277. Record 3 is undefined and leaves its cell blank,
    // and record 7 is replaced by the computed voltage.
    for (int i = 0; i < 32; ++i)
        records[i] = TTUValueRec{float(int(random() % 100) * 0.023), 0, uint8_t(i == 3 ? 1 : 0)};
    const bool waiting = Waiting, known = TimeKnown;
    Waiting = false;
    TimeKnown = true;
    ShowRecords(records);
    Waiting = waiting;
    TimeKnown = known;
}
