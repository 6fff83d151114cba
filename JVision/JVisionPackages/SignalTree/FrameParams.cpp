/*
 * Fills a tree of parameter groups and passports from the host's picker and shows it in a
 * three-column QTreeView. FillGroup walks the picker and builds the groups under RootGroup, the
 * model turns them into rows on demand, and the delegate paints the cells, reading its settings
 * from the frame at each call. Value cells go through ReadState, then ValueText and FormatAnalog,
 * so an override of ReadState changes both text and colour. Model indexes carry raw group pointers
 * and FillGroup sends no model signals, so refilling a group already on view has to be bracketed
 * by the model's BeginReset and EndReset. Property changes reach the widget through ApplyLook.
 */
#include "FrameParams.h"

#include "Platform/Cp1251.h"
#include "Platform/Gdi/Gdi.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>

namespace signaltree {

// These pointers start null, so code that uses one tests it first: without ParamPicker the tree
// stays empty, without PasspErrors bad states show no text.
IJVParamPicker6 *ParamPicker = nullptr;
IJVFontDialog *FontDialog = nullptr;
IJVColorDialog *ColorDialog = nullptr;
IJVPasspErrors2 *PasspErrors = nullptr;
IJVTransparency *Transparency = nullptr;
IJVWritePas *WritePas = nullptr;
IJVModeInfo *ModeInfo = nullptr;

// Turns NaN and infinities into words first, then picks exponent or fixed notation by magnitude.
// For example 12345678 gives "1.234568E+07", while 123456.789 with 2 decimals is first rounded to
// 123456.8 and gives "123456.80", which hides the digits a float cannot hold.
QString FormatAnalog(float value, int decimals) {
    const double v = value;
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The frame's setter sets no upper limit on the decimals, so it is applied here.
    decimals = std::clamp(decimals, 0, 18);
    if (std::fabs(v) >= 1e7)
        return QString::asprintf("%.6E", v);
    // Seven significant digits, then the decimals.
    const double rounded = QString::number(v, 'g', 7).toDouble();
    QString text = QString::number(rounded, 'f', decimals);
    // A small negative value can round to zero: -0.001 with 2 decimals gives "-0.00". If nothing
    // but minus, zeros and point is present, the sign is dropped and "0.00" remains.
    if (text.startsWith(QLatin1Char('-')) && QString(text).remove(QRegularExpression(QStringLiteral("[-0.]"))).isEmpty())
        text.remove(0, 1);
    return text;
}

namespace {

// Grid lines and the scaled default row height.
class TreeDelegate : public QStyledItemDelegate {
  public:
    explicit TreeDelegate(TFrameParams *frame) : QStyledItemDelegate(frame), frame_(frame) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The base paints first, since its background would otherwise cover the lines.
        QStyledItemDelegate::paint(painter, option, index);
        if (!frame_->PShowHorzGridLines && !frame_->PShowVertGridLines)
            return;
        painter->save();
        painter->setPen(platform::gdi::ResolveColor(frame_->PGridLineColor.Value));
        // Lines run along the bottom and right edges only, inside the cell, so neighbouring cells
        // do not draw a shared border twice.
        const QRect r = option.rect;
        if (frame_->PShowHorzGridLines)
            painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        if (frame_->PShowVertGridLines)
            painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The height depends on the frame alone and not on the index, which is what
        // setUniformRowHeights requires. A base of 17 at scale 1.5 gives 25.
        const int h = int(std::trunc(frame_->BaseNodeHeight * frame_->ScaleFactor));
        s.setHeight(std::max(h, 1));
        return s;
    }

  private:
    TFrameParams *frame_;
};

} // namespace

TSignalTreeModel::TSignalTreeModel(TFrameParams *frame) : QAbstractItemModel(frame), frame_(frame) {}

// An index's internal pointer is the group that holds its row.
QModelIndex TSignalTreeModel::index(int row, int column, const QModelIndex &parent) const {
    // An invalid parent stands for RootGroup, which has no row of its own. A passport as parent
    // yields a null holder and so no children.
    TPasspGroup *holder = parent.isValid() ? GroupOf(parent) : frame_->RootGroup.get();
    if (!holder || row < 0 || row >= holder->Count() || column < 0 || column > 2)
        return {};
    return createIndex(row, column, holder);
}

// The parent of a row is the row of its holder group, found by searching the group one level up.
// For a passport inside the second subgroup of the root, the holder is that subgroup and the
// result is row 1, column 0, held by the root.
QModelIndex TSignalTreeModel::parent(const QModelIndex &child) const {
    if (!child.isValid())
        return {};
    auto *holder = static_cast<TPasspGroup *>(child.internalPointer());
    if (!holder || holder == frame_->RootGroup.get() || !holder->ParentGroup)
        return {};
    TPasspGroup *up = holder->ParentGroup;
    for (size_t i = 0; i < up->Groups.size(); ++i)
        if (up->Groups[i].get() == holder)
            return createIndex(int(i), 0, up);
    return {};
}

int TSignalTreeModel::rowCount(const QModelIndex &parent) const {
    // Children hang on column 0 only, matching the column that parent() returns.
    if (parent.column() > 0)
        return 0;
    TPasspGroup *g = parent.isValid() ? GroupOf(parent) : frame_->RootGroup.get();
    return g ? g->Count() : 0;
}

bool TSignalTreeModel::hasChildren(const QModelIndex &parent) const {
    return rowCount(parent) > 0;
}

TPasspGroup *TSignalTreeModel::GroupOf(const QModelIndex &index) const {
    if (!index.isValid())
        return nullptr;
    auto *holder = static_cast<TPasspGroup *>(index.internalPointer());
    return index.row() < int(holder->Groups.size()) ? holder->Groups[index.row()].get() : nullptr;
}

TPTPassport *TSignalTreeModel::PassportOf(const QModelIndex &index) const {
    if (!index.isValid())
        return nullptr;
    auto *holder = static_cast<TPasspGroup *>(index.internalPointer());
    // Subgroups take the first rows, so passport numbers start after them. With 2 subgroups and 3
    // passports, row 3 is Passports[1]; rows 0 and 1 give a negative number and null.
    const int i = index.row() - int(holder->Groups.size());
    return i >= 0 && i < int(holder->Passports.size()) ? holder->Passports[i].get() : nullptr;
}

QVariant TSignalTreeModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    TPasspGroup *g = GroupOf(index);
    TPTPassport *p = g ? nullptr : PassportOf(index);
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (g)
            return col == 0 ? g->GroupName : QString();
        if (p)
            return col == 0 ? p->ParamCode : col == 1 ? frame_->ValueText(*p) : p->Units;
        return {};
    case Qt::DecorationRole: {
        if (col != 0)
            return {};
        const int image = g ? g->ImageIndex : p ? p->ImageIndex : -1;
        const QList<QIcon> *icons = nullptr;
        // A picker that throws here costs the row its icon; the exception must not escape into
        // Qt's painting.
        try {
            icons = ParamPicker ? ParamPicker->GetImageList(0, 0) : nullptr;
        } catch (...) {
            icons = nullptr;
        }
        if (icons && image >= 0 && image < icons->size())
            return icons->at(image);
        return {};
    }
    case Qt::FontRole:
        if (g && g->GroupKind <= 3) {
            // Starting from the view's own font keeps the scaled size that ApplyScale set.
            QFont f = frame_->VTPassports->font();
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        if (p && col == 1 && frame_->PMarkDiscrParams) {
            const TPassp s = frame_->ReadState(*p);
            // States above 4 carry no usable value, so those cells keep the normal text colour, as
            // do analog ones.
            if (s.ValueType == vtDiscrete && s.State <= 4)
                return QBrush(platform::gdi::ResolveColor(
                    (s.Value.Bytes[0] != 0 ? frame_->PTrueFontColor : frame_->PFalseFontColor).Value));
        }
        return {};
    case Qt::ToolTipRole:
        if (p && col == 1)
            return frame_->ValueHint(*p);
        return {};
    default:
        return {};
    }
}

QVariant TSignalTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    static const char *const captions[3] = {"Параметр", "Значение", "Ед. изм."};
    static const char *const hints[3] = {"Параметр", "Значение", "Единицы измерения"};
    if (section < 0 || section > 2)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(captions[section]);
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(hints[section]);
    return {};
}

// The signal spans the top-level rows, because index() is called without a parent. Rows inside
// expanded subgroups are refreshed by the viewport update, which makes the view ask data() again.
void TSignalTreeModel::Changed() {
    // The value column of the rows the view shows is read afresh.
    Q_EMIT dataChanged(index(0, 1), index(std::max(rowCount() - 1, 0), 1));
    if (frame_->VTPassports)
        frame_->VTPassports->viewport()->update();
}

} // namespace signaltree

using namespace signaltree;

TFrameParams::TFrameParams(QWidget *owner) : TControl(owner), RootGroup(std::make_unique<TPasspGroup>()) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    VTPassports = new QTreeView(this);
    VTPassports->setObjectName(QStringLiteral("VTPassports"));
    VTPassports->setMinimumWidth(50);
    VTPassports->setUniformRowHeights(true);
    VTPassports->setSelectionMode(QAbstractItemView::NoSelection);
    VTPassports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, moves arrive only while a button is held, and eventFilter could not change
    // the cursor on hover.
    VTPassports->setMouseTracking(true);
    VTPassports->header()->setFixedHeight(17);
    VTPassports->header()->setStretchLastSection(false);
    VTPassports->header()->setSectionsMovable(false);
    VTPassports->setItemDelegate(new TreeDelegate(this));
    Model = new TSignalTreeModel(this);
    VTPassports->setModel(Model);
    // Widths can be set only after setModel, since the header has no sections before that.
    VTPassports->setColumnWidth(0, 130);
    VTPassports->setColumnWidth(1, 50);
    VTPassports->setColumnWidth(2, 35);
    VTPassports->setColumnHidden(2, true);
    // Mouse events go to the viewport and not to the tree widget itself, so the filter sits there.
    VTPassports->viewport()->installEventFilter(this);
    layout->addWidget(VTPassports);
    // The defaults from the tree control.
    PTreeFont.Name = QStringLiteral("MS Sans Serif");
    PTreeFont.Size = 8;
    BaseNodeHeight = 17;
    resize(220, 200);
}

// RootGroup is destroyed before QObject deletes the child view, so the model is detached while the
// groups its indexes point to still exist.
TFrameParams::~TFrameParams() {
    VTPassports->setModel(nullptr);
}

// Needs a non-null State, which FillGroup gives each passport. In set-up mode the type is kept, so
// an analog cell with 2 decimals reads "0.00" and a discrete one shows PFalseText.
TPassp TFrameParams::ReadState(const TPTPassport &p) const {
    TPassp s = *p.State;
    if (AdjustMode) {
        s.State = 0;
        s.Value.AsInt = 0;
    }
    return s;
}

// States 0 to 4 show the value; higher ones show the short error text, or nothing if PasspErrors
// is absent or throws.
QString TFrameParams::ValueText(const TPTPassport &p) const {
    const TPassp s = ReadState(p);
    if (s.State <= 4) {
        if (s.ValueType == vtAnalog)
            return FormatAnalog(s.Value.AsFloat, PDigitsAfterPoint);
        return s.Value.Bytes[0] != 0 ? PTrueText : PFalseText;
    }
    QString text;
    try {
        if (PasspErrors)
            PasspErrors->GetShortErrorString(s.State, text);
    } catch (...) {
        text.clear();
    }
    return text;
}

QString TFrameParams::ValueHint(const TPTPassport &) const {
    return {};
}

// Appends to the group without clearing it, so a second call on the same group would duplicate its
// rows. The picker must already stand at the position that belongs to the group.
void TFrameParams::FillGroup(TPasspGroup &group) {
    if (!ParamPicker)
        return;
    int32_t count = 0;
    TPassp **records = nullptr;
    int32_t *images = nullptr;
    if (ParamPicker->EnumPassp(count, records, images) == 0 && count > 0 && records) {
        // The picker's arrays are valid until its next EnumPassp: copied at once.
        std::vector<TPassp> heads;
        heads.reserve(count);
        std::vector<int> imageIndexes;
        for (int i = 0; i < count; ++i) {
            // A null record still takes a place, which keeps the heads in step with the image
            // numbers.
            heads.push_back(records[i] ? *records[i] : TPassp{});
            imageIndexes.push_back(images ? images[i] : -1);
        }
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<TPTPassport>();
            p->OwnerGroup = &group;
            p->State = std::make_unique<TPassp>();
            p->State->Head = heads[i].Head;
            p->State->ValueType = heads[i].ValueType;
            // Being above 4, this state makes ValueText show an error text instead of a zero that
            // looks like a reading.
            p->State->State = 254; // not polled yet
            p->ImageIndex = imageIndexes[i];
            TPasspInfo info;
            // If the lookup fails, the passport stays in the tree with its default ParamCode and
            // empty units.
            if (ParamPicker->GetPasspInfo(&p->State->Head, &info)) {
                p->ParamCode = info.Cipher;
                p->Units = info.Units;
            }
            group.Passports.push_back(std::move(p));
        }
    }
    TPickerTreeItem *entries = nullptr;
    count = 0;
    if (ParamPicker->EnumGroup(count, entries) == 0 && count > 0 && entries) {
        for (int i = 0; i < count; ++i) {
            auto g = std::make_unique<TPasspGroup>();
            g->ParentGroup = &group;
            // The picker's names are windows-1251.
            g->GroupName = entries[i].Name ? platform::qFromCp1251(entries[i].Name) : QString();
            g->ImageIndex = entries[i].ImageIndex;
            g->GroupKind = entries[i].Type;
            group.Groups.push_back(std::move(g));
        }
    }
    // Descent starts only once the subgroups are copied, because nested calls enumerate through
    // the same picker again.
    for (auto &sub : group.Groups) {
        if (ParamPicker->ChangeBrowsePos(1, sub->GroupName)) {
            FillGroup(*sub);
            // Undoes the step down, and only after one that succeeded; otherwise the next sibling
            // would be looked up from the wrong level. A subgroup that cannot be entered stays as
            // an empty branch.
            ParamPicker->ChangeBrowsePos(0, QStringLiteral("0"));
        }
    }
}

// The property setters only store values, so this has to be called after they change.
void TFrameParams::ApplyLook() {
    VTPassports->setFont(PTreeFont.toQFont());
    QPalette pal = VTPassports->palette();
    pal.setColor(QPalette::Base, platform::gdi::ResolveColor(PBackColor.Value));
    pal.setColor(QPalette::Text, platform::gdi::ResolveColor(PTreeFont.Color.Value));
    VTPassports->setPalette(pal);
    VTPassports->setFrameShape(PShowBorder ? QFrame::StyledPanel : QFrame::NoFrame);
    VTPassports->setIndentation(PShowTreeLines ? 16 : 12);
    VTPassports->setColumnHidden(2, !PShowColMsrUnits);
    ApplyScale();
    VTPassports->viewport()->update();
}

// The point size is truncated after scaling, then converted to pixels at 96 per inch: size 8 at
// scale 1.5 gives 12 points and 16 pixels.
void TFrameParams::ApplyScale() {
    QFont f = PTreeFont.toQFont();
    const int size = int(std::trunc(PTreeFont.Size * ScaleFactor));
    f.setPixelSize(std::max(1, int(std::lround(size * 96.0 / 72.0))));
    VTPassports->setFont(f);
    VTPassports->setColumnWidth(0, int(std::trunc(PColParamWidth * ScaleFactor)));
    VTPassports->setColumnWidth(1, int(std::trunc(PColValWidth * ScaleFactor)));
    VTPassports->setColumnWidth(2, int(std::trunc(PColMsrUnitsWidth * ScaleFactor)));
    // Row heights come from the delegate, and the view is not told when ScaleFactor changes, so
    // the layout is redone here.
    VTPassports->doItemsLayout();
}

bool TFrameParams::eventFilter(QObject *watched, QEvent *event) {
    if (watched == VTPassports->viewport() && PAllowWritePassp && !AdjustMode) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex index = VTPassports->indexAt(at);
            // Group rows, other columns and empty space all give null, which restores the normal
            // cursor and ignores clicks.
            TPTPassport *p = index.column() == 1 ? Model->PassportOf(index) : nullptr;
            if (event->type() == QEvent::MouseMove) {
                if (p)
                    JVMOI::SetControlCursor(VTPassports->viewport(),
                                            p->State->ValueType == vtAnalog ? JVMOI::crAC : JVMOI::crDC);
                else
                    VTPassports->viewport()->unsetCursor();
            } else if (p && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                ValueClicked(*p, VTPassports->viewport()->mapToGlobal(at));
                // The handled release is kept from the tree; moves and other events pass on.
                return true;
            }
        }
    }
    return TControl::eventFilter(watched, event);
}
