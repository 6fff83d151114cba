#include "FrameComboBoxClassVoltage.h"

#include "SwitchToolsRegisterAllClasses.h"

#include "Platform/Color.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QPainter>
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
        TFrameCBVoltClass::CBVClassDrawItem(*painter, option.rect, index.row(), selected, option.palette,
                                            option.palette.color(QPalette::Base));
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(kItemHeight);
        return s;
    }
};

QString className(int index) {
    if (index < 0 || index >= kVoltageClassCount)
        return {};
    return arVoltageClass[index].Name;
}

} // namespace

TVoltClassComboBox::TVoltClassComboBox(QWidget *parent)
    : QComboBox(parent), boxColor_(palette().color(QPalette::Base)) {
    setItemDelegate(new TVoltClassDelegate(this));
}

void TVoltClassComboBox::SetBoxColor(const QColor &color) {
    boxColor_ = color;
    update();
}

void TVoltClassComboBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.fillRect(field, boxColor_);
    if (currentIndex() >= 0)
        TFrameCBVoltClass::CBVClassDrawItem(painter, field, currentIndex(), hasFocus() && !view()->isVisible(),
                                            palette(), boxColor_);
}

TFrameCBVoltClass::TFrameCBVoltClass(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameCBVoltClass"));
    CBVClass = new TVoltClassComboBox(this);
    CBVClass->setObjectName(QStringLiteral("CBVClass"));
    CBVClass->setMaxVisibleItems(kVoltageClassCount);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CBVClass);
    connect(CBVClass, &QComboBox::activated, this, [this] {
        if (onChange_)
            onChange_(this);
    });
}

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
    CBVClass->setCurrentIndex(index >= 0 && index < CBVClass->count() ? index : -1);
}

void TFrameCBVoltClass::SetEnabled(bool enabled) {
    CBVClass->setEnabled(enabled);
    CBVClass->SetBoxColor(enabled ? palette().color(QPalette::Base)
                                  : platform::color::toQColor(platform::color::clSilver));
}

void TFrameCBVoltClass::SetItemEnabled(bool enabled) {
    CBVClass->setEnabled(enabled);
}

void TFrameCBVoltClass::Repaint() {
    for (int i = 0; i < CBVClass->count(); ++i)
        CBVClass->setItemText(i, className(i));
    CBVClass->update();
    if (CBVClass->view())
        CBVClass->view()->viewport()->update();
}

void TFrameCBVoltClass::CBVClassDrawItem(QPainter &painter, const QRect &rect, int index, bool selected,
                                         const QPalette &palette, const QColor &background) {
    painter.save();
    painter.fillRect(rect, selected ? palette.color(QPalette::Highlight) : background);
    painter.setPen(selected ? palette.color(QPalette::Active, QPalette::HighlightedText)
                            : palette.color(QPalette::Active, QPalette::Text));
    painter.drawText(QRect(rect.left() + 17, rect.top(), qMax(0, rect.width() - 17), rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, className(index));
    // The swatch as the old canvas's rectangle: outline in the pen, fill in the class colour, the
    // right and bottom edges exclusive.
    const int x1 = rect.left() + 1, y1 = rect.top() + 1, x2 = 15, y2 = rect.bottom(); // bottom - 1, inclusive
    if (x2 > x1 && y2 > y1) {
        painter.setPen(Qt::black);
        painter.setBrush(VoltageClassColor(index));
        painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
    painter.restore();
}
