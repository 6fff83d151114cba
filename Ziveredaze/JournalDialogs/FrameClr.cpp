/*
 * Offers a fixed table of colours plus one custom entry in a combo box and converts between list
 * rows and colour values. The row number is the key throughout: rows below kColorCount - 1 index
 * kTable, and the last row takes its colour from the frame's custom_. SetColor is the one place
 * that turns a colour into a row, and both Init and CBColorsChange end in it. The delegate and the
 * combo box paint through entryColor, so they follow custom_ without the list being refilled.
 */
#include "FrameClr.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>

namespace journaldialogs {

namespace {

using namespace platform::color;

// The position in the table is the row in the list. Red is in the lowest byte: 0x000000FF is red
// and 0x00FF0000 is blue. Rows 9 and 16 hold the same value, 0x00C0C0C0.
const NamedColor kTable[kColorCount - 1] = {
    {"Прозрачный", clWindow},         {"Желтый", 0x0000FFFF},      {"Зеленый", 0x00008000},
    {"Красный", 0x000000FF},          {"Синий", 0x00FF0000},       {"Красно-коричневый", 0x00000080},
    {"Пурпурный", 0x00800080},        {"Зеленовато-синий", 0x00808000}, {"Серый", 0x00808080},
    {"Серебряный", 0x00C0C0C0},       {"Черный", 0x00000000},      {"Ярко-зеленый", 0x0000FF00},
    {"Оливковый", 0x00008080},        {"Темно-синий", 0x00800000}, {"Лиловый", 0x00FF00FF},
    {"Бирюзовый", 0x00FFFF00},        {"Светло-серый", 0x00C0C0C0}, {"Белый", 0x00FFFFFF},
};

// One slot for the process, returned by reference so that SetColor can assign to it.
TColor &lastCustom() {
    static TColor slot = clWindow;
    return slot;
}

// The entry's name at left + 20, its swatch from (left + 1, top + 2) to (left + 15, bottom - 2).
class SwatchDelegate : public QStyledItemDelegate {
  public:
    SwatchDelegate(TfrmClr *frame) : QStyledItemDelegate(frame), frame_(frame) {}
    TfrmClr *frame_;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const bool selected = o.state & QStyle::State_Selected;
        // Nothing of the base class's painting is used, so the background, selected or not, has to
        // be filled here.
        p->fillRect(o.rect, selected ? o.palette.highlight() : o.palette.base());
        p->setPen(selected ? o.palette.highlightedText().color() : o.palette.text().color());
        p->drawText(o.rect.adjusted(20, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        drawSwatch(p, o.rect, frame_->entryColor(index.row()), o.palette);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The extra 20 pixels are the swatch's column, matching the text offset in paint.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 20, 15);
    }
    static void drawSwatch(QPainter *p, const QRect &r, TColor c, const QPalette &palette) {
        p->setPen(Qt::black);
        p->setBrush(toQColor(c, palette));
        p->drawRect(QRect(QPoint(r.left() + 1, r.top() + 2), QPoint(r.left() + 15, r.bottom() - 2)));
    }
};

// The closed box draws the selected entry as the list does.
class ColorCombo : public QComboBox {
  public:
    ColorCombo(TfrmClr *frame) : QComboBox(frame), frame_(frame) {}
    TfrmClr *frame_;

  protected:
    void paintEvent(QPaintEvent *e) override {
        // The base class draws the frame and the arrow first; its text is then covered by the fill
        // below and drawn again beside the swatch.
        QComboBox::paintEvent(e);
        if (currentIndex() < 0)
            return;
        QPainter p(this);
        QStyleOptionComboBox o;
        initStyleOption(&o);
        const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, this);
        p.fillRect(r, palette().base());
        p.setPen(palette().text().color());
        p.drawText(r.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
        SwatchDelegate::drawSwatch(&p, r.adjusted(0, 1, 0, -1), frame_->entryColor(currentIndex()), palette());
    }
};

} // namespace

NamedColor colorEntry(int index) {
    // An index outside the table, -1 included, gets the custom entry, so kTable is not read out of
    // range.
    if (index >= 0 && index < kColorCount - 1)
        return kTable[index];
    return {"Выбрать...", lastCustom()};
}

TColor customColor() {
    return lastCustom();
}

TColor TfrmClr::entryColor(int index) const {
    // The last row must come from this frame's custom_; colorEntry would give the colour last
    // chosen in some other frame.
    return index == kColorCount - 1 ? custom_ : colorEntry(index).color;
}

TfrmClr::TfrmClr(QWidget *parent) : QFrame(parent) {
    setObjectName("frmClr");
    setMinimumSize(155, 22);
    resize(155, 22);
    setFocusPolicy(Qt::TabFocus);
    CBColors = new ColorCombo(this);
    CBColors->setObjectName("CBColors");
    CBColors->setGeometry(0, 0, 155, 21);
    CBColors->setItemDelegate(new SwatchDelegate(this));
    CBColors->setMaxVisibleItems(18);
    connect(CBColors, &QComboBox::activated, this, [this] {
        CBColorsChange();
        emit colorChanged(GetColor());
    });
}

void TfrmClr::Init(QColorDialog *dialog, TColor color) {
    dialog_ = dialog;
    // While this is set CBColorsChange returns at once, so a host that calls it on index changes
    // does not open the dialog during the filling.
    settling_ = true;
    CBColors->clear();
    for (int i = 0; i < kColorCount; ++i)
        CBColors->addItem(QString::fromUtf8(colorEntry(i).name));
    CBColors->setCurrentIndex(0);
    CBColors->setMaxVisibleItems(kColorCount);
    settling_ = false;
    SetColor(color);
}

TColor TfrmClr::GetColor() const {
    return entryColor(CBColors->currentIndex());
}

void TfrmClr::SetColor(TColor color) {
    settling_ = true;
    // Starts at the custom row, which stays if no table entry matches. 0x00C0C0C0 stops at row 9,
    // while 0x00123456 goes through to row 18.
    int found = kColorCount - 1;
    for (int i = 0; i < kColorCount - 1; ++i)
        if (kTable[i].color == color) {
            found = i;
            break;
        }
    // Just a colour outside the table replaces the custom one; choosing a named colour keeps it
    // for later.
    if (found == kColorCount - 1)
        custom_ = lastCustom() = color;
    // Lets SetColor work on a frame whose Init was not called.
    if (CBColors->count() == 0)
        for (int i = 0; i < kColorCount; ++i)
            CBColors->addItem(QString::fromUtf8(colorEntry(i).name));
    CBColors->setCurrentIndex(found);
    CBColors->update();
    settling_ = false;
}

void TfrmClr::CBColorsChange() {
    if (settling_)
        return;
    const int index = CBColors->currentIndex();
    if (index < 0)
        return;
    if (index != kColorCount - 1) {
        // Going through SetColor moves a duplicate to its first row: choosing row 16 ends on row
        // 9.
        SetColor(kTable[index].color);
        return;
    }
    QColorDialog *dlg = dialog_;
    if (!dlg) {
        // Made on first need and kept for later calls; the frame as its parent deletes it.
        if (!ownDialog_)
            ownDialog_ = new QColorDialog(this);
        dlg = ownDialog_;
    }
    dlg->setCurrentColor(platform::color::toQColor(custom_, palette()));
    if (dlg->exec() == QDialog::Accepted)
        SetColor(platform::color::fromQColor(dlg->currentColor()));
    else
        CBColors->update();
}

} // namespace journaldialogs
