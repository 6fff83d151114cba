/*
 * Shows the voltage classes in a combo box whose closed box and drop-down rows are painted by one
 * routine, CBVClassDrawItem, so that both look alike. Names and swatch colours are looked up by
 * row number, which is therefore also the class index. The frame fills the combo through Init.
 * Init and SetItemIndex change the selection silently, and only a pick made by the user reaches
 * the owner's callback.
 */
#include "FrameComboBoxClassVoltage.h"

#include "SwitchToolsRegisterAllClasses.h"

#include "Platform/Color.h"
#include "Platform/Gdi/Gdi.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kItemHeight = 16;

// Items of the drop-down list, drawn as the closed box draws its current item.
class TVoltClassDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        platform::gdi::PainterCanvas canvas(*painter, option.palette);
        // The row is passed on as the class index. The list keeps the window colour even while the
        // closed box is silver.
        TFrameCBVoltClass::CBVClassDrawItem(canvas, option.rect, index.row(), selected, platform::color::clWindow);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(kItemHeight);
        return s;
    }
};

// Gives an empty name for an index outside the table, so the -1 of a combo without a selection
// never reads the array.
QString className(int index) {
    if (index < 0 || index >= kVoltageClassCount)
        return {};
    return arVoltageClass[index].Name;
}

} // namespace

TVoltClassComboBox::TVoltClassComboBox(QWidget *parent) : QComboBox(parent), boxColor_(platform::color::clWindow) {
    setItemDelegate(new TVoltClassDelegate(this));
}

void TVoltClassComboBox::SetBoxColor(TColor color) {
    boxColor_ = color;
    update();
}

// A disabled combo would resolve system colours from the disabled group. A copy of the palette
// forced to the active group gives them as for an enabled one.
QPalette TVoltClassComboBox::activePalette() const {
    QPalette p = palette();
    p.setCurrentColorGroup(QPalette::Active);
    return p;
}

QColor TVoltClassComboBox::BoxColor() const {
    const QPalette p = activePalette();
    return platform::gdi::ResolveColor(boxColor_, &p);
}

void TVoltClassComboBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style supplies only the frame and the arrow here; the name and the swatch are painted by
    // CBVClassDrawItem below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The box keeps its colours while the combo alone is disabled.
    platform::gdi::PainterCanvas canvas(painter, activePalette());
    canvas.SetBrushColor(boxColor_);
    // Filled before the index is tested, so a box without a selection still shows its background.
    // QRect::right() is the last pixel inside, hence the + 1 for the exclusive edge.
    canvas.FillRect(field.left(), field.top(), field.right() + 1, field.bottom() + 1);
    // The closed box is highlighted only while it has the focus and the list is shut.
    if (currentIndex() >= 0)
        TFrameCBVoltClass::CBVClassDrawItem(canvas, field, currentIndex(), hasFocus() && !view()->isVisible(),
                                            boxColor_);
}

TFrameCBVoltClass::TFrameCBVoltClass(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameCBVoltClass"));
    CBVClass = new TVoltClassComboBox(this);
    CBVClass->setObjectName(QStringLiteral("CBVClass"));
    CBVClass->setMaxVisibleItems(kVoltageClassCount);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CBVClass);
    // activated comes from user picks only, also when the same class is picked again, so the
    // callback does not prove that the index changed.
    connect(CBVClass, &QComboBox::activated, this, [this] {
        if (onChange_)
            onChange_(this);
    });
}

// Can be called again, since the old items are cleared first. Adding the first item to an empty
// combo selects it and would signal, hence the blocker. The index is set last because SetItemIndex
// checks it against the filled count.
void TFrameCBVoltClass::Init(int index) {
    const QSignalBlocker block(CBVClass);
    CBVClass->clear();
    for (int i = 0; i < kVoltageClassCount; ++i)
        CBVClass->addItem(className(i));
    SetItemIndex(index);
}

int TFrameCBVoltClass::GetItemIndex() const {
    return CBVClass->currentIndex();
}

void TFrameCBVoltClass::SetItemIndex(int index) {
    const QSignalBlocker block(CBVClass);
    // Anything out of range clears the selection: with 26 items 25 is accepted, while 26 becomes
    // -1.
    CBVClass->setCurrentIndex(index >= 0 && index < CBVClass->count() ? index : -1);
}

void TFrameCBVoltClass::SetEnabled(bool enabled) {
    CBVClass->setEnabled(enabled);
    CBVClass->SetBoxColor(enabled ? platform::color::clWindow : platform::color::clSilver);
}

// Leaves the box colour as the last SetEnabled set it, so a combo locked this way does not turn
// silver.
void TFrameCBVoltClass::SetItemEnabled(bool enabled) {
    CBVClass->setEnabled(enabled);
}

// Renames the items in place instead of refilling, which keeps the selection. The open list is
// repainted too, because swatch colours are read from the table only while painting.
void TFrameCBVoltClass::Repaint() {
    for (int i = 0; i < CBVClass->count(); ++i)
        CBVClass->setItemText(i, className(i));
    CBVClass->update();
    if (CBVClass->view())
        CBVClass->view()->viewport()->update();
}

void TFrameCBVoltClass::CBVClassDrawItem(platform::gdi::Canvas &canvas, const QRect &rect, int index, bool selected,
                                         TColor background) {
    namespace col = platform::color;
    // Item boxes as rectangles of the canvas: the right and bottom edges exclusive.
    const int left = rect.left(), top = rect.top(), right = rect.right() + 1, bottom = rect.bottom() + 1;
    canvas.SetBrushColor(selected ? col::clHighlight : background.Value);
    canvas.FillRect(left, top, right, bottom);
    platform::gdi::Font font = canvas.GetFont();
    font.Color = selected ? col::clHighlightText : col::clWindowText;
    canvas.SetFont(font);
    canvas.SetBrushClear();
    // The text starts to the right of the swatch. For a rect with left 0, top 16 and height 16,
    // bottom is 32, the name goes to (17, 16) and the swatch spans 17 to 31 vertically.
    canvas.TextOut(left + 17, top, className(index));
    canvas.SetPen(platform::gdi::Pen{col::clBlack, 1});
    canvas.SetBrushColor(VoltageClassTColor(index));
    canvas.Rectangle(left + 1, top + 1, 15, bottom - 1);
}
