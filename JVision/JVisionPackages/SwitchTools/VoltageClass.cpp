/*
 * Builds a modal dialog whose list rows stand for the entries of arVoltageClass, the row number
 * being the array index. Selecting a row runs ListBox1Click, which fills the name field and the
 * swatch from the table; typing runs Edit1Change and the colour button runs RxSpeedButton1Click,
 * and both write straight into the shared array. The form keeps no working copy, so reject() has
 * to reload the table before the dialog closes.
 */
#include "VoltageClass.h"

#include "SwitchToolsRegisterAllClasses.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kItemHeight = 16;

// A list item: its rectangle filled, the name at (left + 20, top + 1) and a swatch of the row's
// colour from (left + 1, top + 2) to (left + 15, bottom - 2).
class ClassItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        namespace col = platform::color;
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        // QRect::right() and bottom() give the last pixel inside the rectangle, while the drawing
        // below works with the edge one past it. A row with top 32 and height 16 has bottom() 47,
        // so bottom becomes 48.
        const int left = r.left(), top = r.top(), right = r.right() + 1, bottom = r.bottom() + 1;
        platform::gdi::PainterCanvas canvas(*p, option.palette);
        canvas.SetBrushColor(selected ? col::clHighlight : col::clWindow);
        canvas.FillRect(left, top, right, bottom);
        platform::gdi::Font font = canvas.GetFont();
        font.Color = selected ? col::clHighlightText : col::clWindowText;
        canvas.SetFont(font);
        canvas.SetBrushClear();
        canvas.TextOut(left + 20, top + 1, index.data().toString());
        canvas.SetPen(platform::gdi::Pen{col::clBlack, 1});
        // The colour is looked up by row number and is not held in the item, so the list must stay
        // in the table's order.
        canvas.SetBrushColor(VoltageClassTColor(index.row()));
        canvas.Rectangle(left + 1, top + 2, left + 15, bottom - 2);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The extra 20 pixels are the offset at which paint() starts the name, past the swatch.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 20, kItemHeight);
    }
};

// The colour swatch: outlined in black, filled with the colour.
class Swatch : public QWidget {
  public:
    using QWidget::QWidget;
    TColor color = platform::color::clWhite;

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        platform::gdi::PainterCanvas canvas(p);
        canvas.SetPen(platform::gdi::Pen{platform::color::clBlack, 1});
        canvas.SetBrushColor(color);
        canvas.Rectangle(0, 0, width(), height());
    }
};

} // namespace

TFormClassVoltage::TFormClassVoltage(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormClassVoltage"));
    setWindowTitle(QStringLiteral("Классы напряжения"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    ListBox1->setItemDelegate(new ClassItemDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    // Half of the 26 rows stay visible at the least: 26 * 16 / 2 = 208 pixels, or 13 rows.
    ListBox1->setMinimumSize(260, 26 * kItemHeight / 2);

    auto *swatch = new Swatch(this);
    Shape1 = swatch;
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFixedSize(40, 23);
    // The button is a child of the swatch and covers it completely. Its transparent style lets the
    // colour show through while it receives the clicks.
    RxSpeedButton1 = new QToolButton(Shape1);
    RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
    RxSpeedButton1->setAutoRaise(true);
    RxSpeedButton1->setToolTip(QStringLiteral("Задать цвет"));
    RxSpeedButton1->setGeometry(0, 0, 40, 23);
    RxSpeedButton1->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("Название"));
    Edit1->setMaxLength(kVoltageClassNameLength);

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setAutoDefault(false);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Enter goes to "Отмена"; with auto-default off, OK does not become the default button when it
    // gets the focus.
    ButtonCancel->setDefault(true);

    auto *editRow = new QHBoxLayout;
    editRow->addWidget(Shape1);
    editRow->addWidget(Edit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(editRow);
    layout->addLayout(buttons);
    resize(300, 520);

    // The rows are added before the signals are connected, so filling the list does not call
    // ListBox1Click.
    for (const TVoltageClass &row : arVoltageClass)
        ListBox1->addItem(row.Name);

    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { RxSpeedButton1Click(); });
    connect(Edit1, &QLineEdit::textEdited, this, &TFormClassVoltage::Edit1Change);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFormClassVoltage::RxSpeedButton1Click);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormClassVoltage::ButtonCancelClick);

    ListBox1->setCurrentRow(0);
    // The direct call fills the controls even if setCurrentRow changed nothing and so sent no
    // signal. Running it twice does no harm, as it only copies the row into the controls.
    ListBox1Click();

    // Centred on the main window (or the screen).
    QWidget *main = parent ? parent->window() : QApplication::activeWindow();
    const QRect area = main ? main->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                : QRect(0, 0, 1024, 768));
    // Uses the size set by resize() above, so it must come after it. For the 1024 x 768 fallback
    // the centre is (511, 383), and a 300 x 520 dialog goes to (361, 123).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TFormClassVoltage::setShapeColor(TColor c) {
    // The cast holds because the constructor makes Shape1 a Swatch; putting another widget there
    // would break it.
    static_cast<Swatch *>(Shape1)->color = c;
    Shape1->update();
}

void TFormClassVoltage::ListBox1Click() {
    const int row = ListBox1->currentRow();
    // Marks the text changes below as the form's own, so that Edit1Change ignores them.
    filling_ = true;
    // currentRow() is -1 when nothing is selected; the controls are then blanked and the name
    // field is locked.
    if (row < 0 || row >= kVoltageClassCount) {
        setShapeColor(platform::color::clWhite);
        Edit1->clear();
        Edit1->setEnabled(false);
    } else {
        setShapeColor(VoltageClassTColor(row));
        Edit1->setText(arVoltageClass[row].Name);
        // This is the only guard on the fixed names: Edit1Change itself does not compare the row
        // with kFirstUserVoltageClass.
        Edit1->setEnabled(row >= kFirstUserVoltageClass);
    }
    filling_ = false;
}

void TFormClassVoltage::Edit1Change(const QString &text) {
    const int row = ListBox1->currentRow();
    if (filling_ || row < 0 || row >= kVoltageClassCount)
        return;
    arVoltageClass[row].Name = text;
    ListBox1->item(row)->setText(text);
}

void TFormClassVoltage::RxSpeedButton1Click() {
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= kVoltageClassCount)
        return;
    // Works on a copy, so if SelectColor throws, the row's old colour is put back and stored
    // unchanged.
    TColor color = arVoltageClass[row].Color;
    if (JVColorDialog) {
        try {
            JVColorDialog->SelectColor(color);
        } catch (...) {
            color = arVoltageClass[row].Color;
        }
    }
    arVoltageClass[row].Color = color;
    setShapeColor(VoltageClassTColor(row));
    // The model knows nothing of the colour, so changing it causes no repaint by itself. The
    // delegate reads the new one when the viewport is painted again.
    ListBox1->viewport()->update();
}

void TFormClassVoltage::ButtonCancelClick() {
    // Goes through reject(), the same path as Escape and the close button, so the table is
    // reloaded however the dialog is cancelled.
    reject();
}

void TFormClassVoltage::reject() {
    // Every edit made here is undone by reading the file again.
    ReadFileReporting(this);
    QDialog::reject();
}
