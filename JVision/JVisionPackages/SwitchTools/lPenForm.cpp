/*
 * Edits a copy of the line's options, work_, and shows the result at once in a preview drawn by
 * the same DrawLine as the element. Handlers of the controls write into work_ and call Changed(),
 * which repaints the preview and enables the apply button. Only Apply() writes work_ back to the
 * element. The constructor builds and connects the controls, and the first show event fills them
 * through LoadControls(). During that filling loading_ is set, so the handlers do not take loaded
 * values for user edits.
 */
#include "lPenForm.h"

#include "FormButtons.h"
#include "SwitchToolsRegisterAllClasses.h"

#include "Platform/Color.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The position in this array is the numeric value of TDirection. The combo box gets its rows in
// the same order and DirectionChange casts the row number back, so reordering the captions would
// give lines the wrong direction.
const char *const kDirectionCaptions[] = {"Горизонтальное",  "Вертикальное",     "Диагональ левая", "Диагональ правая",
                                          "Лев. верх. угол", "Прав. верх. угол", "Прав. ниж. угол", "Лев. ниж. угол"};
// The index is the number stored in LineType and passed on as the pen style, so the order must
// match the styles in SetLinePen.
const char *const kLineTypeCaptions[] = {"Сплошной", "Тире", "Точка", "Тире-точка", "Тире-точка-точка"};

QIcon Picture(int w, int h, const TLineOption &o) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to the icon; a pixmap
        // should not be copied while it is still being painted.
        QPainter p(&pixmap);
        platform::gdi::PainterCanvas canvas(p);
        DrawLine(canvas, w, h, o, 1.0);
    }
    return QIcon(pixmap);
}

QIcon DirectionPicture(TLLines::TDirection d) {
    TLineOption o;
    o.Direction = d;
    o.PenWidth = 2;
    // A thin line drawn in the middle of a 16 x 16 picture.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    {
        QPainter p(&pixmap);
        if (d == TLLines::ddHorizontal)
            p.translate(0, 7);
        else if (d == TLLines::ddVertical)
            p.translate(7, 0);
        platform::gdi::PainterCanvas canvas(p);
        // For a straight line the box is only 2 pixels thick, and the translation above moves it
        // to the middle. A horizontal line lies at y = 1 inside its box, so at 7 + 1 = 8 in the
        // picture.
        DrawLine(canvas, d == TLLines::ddVertical ? 2 : 16, d == TLLines::ddHorizontal ? 2 : 16, o, 1.0);
    }
    return QIcon(pixmap);
}

QIcon LineTypePicture(int type) {
    TLineOption o;
    o.LineType = static_cast<uint8_t>(type);
    return Picture(48, 3, o);
}

QIcon EndPicture(TLLines::TArrowType type, bool first) {
    TLineOption o;
    (first ? o.LeftArrowType : o.RightArrowType) = type;
    o.LeftArrowWidth = o.RightArrowWidth = 8;
    // Heights in TLineOption are half-heights: 4 gives a shape 8 pixels high, which fits the
    // 12-pixel picture from y = 2 to y = 10.
    o.LeftArrowHeight = o.RightArrowHeight = 4;
    return Picture(48, 12, o);
}

QLabel *Label(const QString &text, QWidget *parent) {
    return new QLabel(text, parent);
}

QSpinBox *Spin(const char *name, int low, int high, QWidget *parent) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    return s;
}

} // namespace

// The element must not be null and must outlive the form, because the pointer is used here and
// again in LoadControls() and Apply().
TLinesForm::TLinesForm(TLLines *element, QWidget *parent) : QDialog(parent), element_(element) {
    setObjectName(QStringLiteral("TLinesForm"));
    setWindowTitle(QStringLiteral("Свойства линии"));
    setWindowIcon(SwitchToolsIcon(QStringLiteral("LINES")));
    setMinimumSize(480, 325);
    resize(480, 325);
    work_ = element_->Option;

    auto *root = new QHBoxLayout(this);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The preview keeps the size that PaintPreview() gives it, and the scroll area shows scroll
    // bars when it does not fit.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    PaintBox1 = new QWidget;
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->resize(element_->size());
    // PaintBox1 is a plain QWidget without a paint handler of its own, so eventFilter() catches
    // its paint events and draws the line.
    PaintBox1->installEventFilter(this);
    // The scroll area takes ownership of PaintBox1, which is why it was created without a parent.
    ScrollBox1->setWidget(PaintBox1);
    root->addWidget(ScrollBox1, 1);

    auto *side = new QVBoxLayout;
    root->addLayout(side);

    auto *params = new QGroupBox(QStringLiteral(" Параметры "), this);
    params->setObjectName(QStringLiteral("GroupBoxParams"));
    auto *pg = new QGridLayout(params);
    CBDirection = new QComboBox(params);
    CBDirection->setObjectName(QStringLiteral("CBDirection"));
    for (int i = 0; i < 8; ++i)
        CBDirection->addItem(DirectionPicture(static_cast<TLLines::TDirection>(i)),
                             QString::fromUtf8(kDirectionCaptions[i]));
    CBExLineType = new QComboBox(params);
    CBExLineType->setObjectName(QStringLiteral("CBExLineType"));
    CBExLineType->setIconSize(QSize(48, 3));
    for (int i = 0; i < 5; ++i)
        CBExLineType->addItem(LineTypePicture(i), QString::fromUtf8(kLineTypeCaptions[i]));
    RxSpinEditLineWidth = Spin("RxSpinEditLineWidth", 1, TLLines::kMaxPenWidth, params);
    RxSpinEditLineWidth->setValue(1);
    Shape1 = new QFrame(params);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFixedSize(40, 21);
    Shape1->setAutoFillBackground(true);
    RxSpeedButton1 = new QToolButton(Shape1);
    RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
    RxSpeedButton1->setAutoRaise(true);
    RxSpeedButton1->setCursor(Qt::PointingHandCursor);
    RxSpeedButton1->setGeometry(0, 0, 40, 21);
    RxSpeedButton1->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    pg->addWidget(Label(QStringLiteral("Направление"), params), 0, 0);
    pg->addWidget(CBDirection, 0, 1, 1, 3);
    pg->addWidget(Label(QStringLiteral("Тип"), params), 1, 0);
    pg->addWidget(CBExLineType, 1, 1, 1, 3);
    pg->addWidget(Label(QStringLiteral("Толщина"), params), 2, 0);
    pg->addWidget(RxSpinEditLineWidth, 2, 1);
    pg->addWidget(Label(QStringLiteral("Цвет"), params), 2, 2, Qt::AlignRight);
    pg->addWidget(Shape1, 2, 3);
    side->addWidget(params);

    auto *ends = new QGroupBox(QStringLiteral(" Концы линий "), this);
    ends->setObjectName(QStringLiteral("GroupBoxEnds"));
    auto *eg = new QGridLayout(ends);
    CBExLeftEndLine = new QComboBox(ends);
    CBExLeftEndLine->setObjectName(QStringLiteral("CBExLeftEndLine"));
    CBExRightEndLine = new QComboBox(ends);
    CBExRightEndLine->setObjectName(QStringLiteral("CBExRightEndLine"));
    for (QComboBox *c : {CBExLeftEndLine, CBExRightEndLine}) {
        c->setIconSize(QSize(48, 12));
        // EndTypeChange casts the row number straight back to TArrowType, so the rows must follow
        // the enum from atNone without gaps.
        for (int i = TLLines::atNone; i <= TLLines::atRectArrow; ++i)
            c->addItem(EndPicture(static_cast<TLLines::TArrowType>(i), c == CBExLeftEndLine), QString());
    }
    RxSELArrowWidht = Spin("RxSELArrowWidht", 0, 100, ends);
    RxSERArrowWidth = Spin("RxSERArrowWidth", 0, 100, ends);
    // The height fields show the full height, while the options hold half of it; LoadControls
    // doubles the value and SizeChange halves it.
    RxSELArrowHeight = Spin("RxSELArrowHeight", 0, 100, ends);
    RxSERArrowHeight = Spin("RxSERArrowHeight", 0, 100, ends);
    CBoxLEnd = new QCheckBox(QStringLiteral("Закрашивать"), ends);
    CBoxLEnd->setObjectName(QStringLiteral("CBoxLEnd"));
    CBoxREnd = new QCheckBox(QStringLiteral("Закрашивать"), ends);
    CBoxREnd->setObjectName(QStringLiteral("CBoxREnd"));
    eg->addWidget(Label(QStringLiteral("Длина"), ends), 0, 2);
    eg->addWidget(Label(QStringLiteral("Высота"), ends), 0, 3);
    eg->addWidget(Label(QStringLiteral("Первый"), ends), 1, 0);
    eg->addWidget(CBExLeftEndLine, 1, 1);
    eg->addWidget(RxSELArrowWidht, 1, 2);
    eg->addWidget(RxSELArrowHeight, 1, 3);
    eg->addWidget(CBoxLEnd, 2, 1, 1, 3);
    eg->addWidget(Label(QStringLiteral("Второй"), ends), 3, 0);
    eg->addWidget(CBExRightEndLine, 3, 1);
    eg->addWidget(RxSERArrowWidth, 3, 2);
    eg->addWidget(RxSERArrowHeight, 3, 3);
    eg->addWidget(CBoxREnd, 4, 1, 1, 3);
    side->addWidget(ends);
    side->addStretch(1);

    const switchtools::TFormButtons buttons = switchtools::MakeFormButtons(this, QStringLiteral("Ok"));
    ButtonApply = buttons.Apply;
    ButtonOk = buttons.Ok;
    ButtonCancel = buttons.Cancel;
    side->addLayout(buttons.Row);

    // The connections come after the combo boxes are filled, since adding the first item already
    // changes the current index and would run the handlers.
    connect(CBDirection, &QComboBox::currentIndexChanged, this, [this] { DirectionChange(); });
    connect(CBExLineType, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (loading_)
            return;
        // The index is -1 when no row is current; it is then stored as 0, the solid line.
        work_.LineType = static_cast<uint8_t>(std::max(i, 0));
        Changed();
    });
    connect(RxSpinEditLineWidth, &QSpinBox::valueChanged, this, [this](int v) {
        if (loading_)
            return;
        work_.PenWidth = v;
        Changed();
    });
    connect(RxSpeedButton1, &QToolButton::clicked, this, [this] { ColorClick(); });
    connect(CBExLeftEndLine, &QComboBox::currentIndexChanged, this, [this] { EndTypeChange(true); });
    connect(CBExRightEndLine, &QComboBox::currentIndexChanged, this, [this] { EndTypeChange(false); });
    for (QSpinBox *s : {RxSELArrowWidht, RxSERArrowWidth, RxSELArrowHeight, RxSERArrowHeight})
        connect(s, &QSpinBox::valueChanged, this, [this, s] { SizeChange(s); });
    for (QCheckBox *c : {CBoxLEnd, CBoxREnd})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (loading_)
                return;
            // One handler serves both boxes, so it reads both and does not care which one was
            // toggled.
            work_.LeftArrowFill = CBoxLEnd->isChecked();
            work_.RightArrowFill = CBoxREnd->isChecked();
            Changed();
        });
    connect(ButtonApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        // The enabled state of the apply button doubles as the "unapplied changes" flag, so an
        // untouched form leaves the element alone.
        if (ButtonApply->isEnabled())
            Apply();
        // ShowEditWindow takes 1 alone as success and then calls its notifier; the 2 sent by the
        // cancel button and the 0 from Escape count as no.
        done(1);
    });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TLinesForm::showEvent(QShowEvent *event) {
    // A dialog can get more than one show event. Loading just once keeps a later one from
    // resetting the controls and disabling the apply button in the middle of editing.
    if (!loaded_) {
        loaded_ = true;
        LoadControls();
    }
    QDialog::showEvent(event);
}

void TLinesForm::LoadControls() {
    // Setting values below fires the change signals. Without this flag the first of them would
    // already overwrite parts of work_ that have not been loaded into their controls yet, for
    // example the arrow heights in SizeChange.
    loading_ = true;
    const bool diagonal = IsDiagonal(work_.Direction);
    CBDirection->setCurrentIndex(work_.Direction);
    // A number of 5 or more has no row and is shown as solid, which is also how SetLinePen draws
    // it. The number in work_ stays until the user picks a type.
    CBExLineType->setCurrentIndex(work_.LineType < 5 ? work_.LineType : 0);
    RxSpinEditLineWidth->setValue(work_.PenWidth);
    CBExLeftEndLine->setCurrentIndex(work_.LeftArrowType);
    CBExRightEndLine->setCurrentIndex(work_.RightArrowType);
    RxSELArrowWidht->setValue(work_.LeftArrowWidth);
    RxSERArrowWidth->setValue(work_.RightArrowWidth);
    // A stored half-height of 4 appears as 8.
    RxSELArrowHeight->setValue(2 * work_.LeftArrowHeight);
    RxSERArrowHeight->setValue(2 * work_.RightArrowHeight);
    CBoxLEnd->setChecked(work_.LeftArrowFill);
    CBoxREnd->setChecked(work_.RightArrowFill);
    PaintBox1->resize(element_->width() + 2, element_->height() + 2);
    RxSELArrowHeight->setEnabled(!diagonal);
    RxSERArrowHeight->setEnabled(!diagonal);
    // Only types from atTriangularArrow up can be filled, so this comparison depends on the order
    // of the enum.
    CBoxLEnd->setEnabled(work_.LeftArrowType >= TLLines::atTriangularArrow);
    CBoxREnd->setEnabled(work_.RightArrowType >= TLLines::atTriangularArrow);
    SetSwatch(work_.PenColor);
    ButtonApply->setEnabled(false);
    loading_ = false;
    PaintBox1->update();
}

void TLinesForm::SetSizeSpinsEnabled(bool ends, bool heights) {
    CBExLeftEndLine->setEnabled(ends);
    CBExRightEndLine->setEnabled(ends);
    RxSELArrowWidht->setEnabled(ends);
    RxSERArrowWidth->setEnabled(ends);
    RxSELArrowHeight->setEnabled(heights);
    RxSERArrowHeight->setEnabled(heights);
}

void TLinesForm::DirectionChange() {
    if (loading_)
        return;
    // Has to be stored before the end types are reset, because the handlers that the reset
    // triggers already work with the new direction.
    work_.Direction = static_cast<TLLines::TDirection>(std::max(CBDirection->currentIndex(), 0));
    if (IsDiagonal(work_.Direction)) {
        SetSizeSpinsEnabled(false, false);
        // The reset reaches work_ through the combo's signal: EndTypeChange stores atNone and
        // clears the fill box. Turning back to a straight line enables the controls but does not
        // bring the old ends back.
        CBExLeftEndLine->setCurrentIndex(TLLines::atNone);
        CBExRightEndLine->setCurrentIndex(TLLines::atNone);
    } else {
        SetSizeSpinsEnabled(true, true);
    }
    PaintBox1->resize(50, 50);
    directionPending_ = true;
    Changed();
}

void TLinesForm::EndTypeChange(bool first) {
    if (loading_)
        return;
    QComboBox *combo = first ? CBExLeftEndLine : CBExRightEndLine;
    QCheckBox *fill = first ? CBoxLEnd : CBoxREnd;
    const auto type = static_cast<TLLines::TArrowType>(std::max(combo->currentIndex(), 0));
    (first ? work_.LeftArrowType : work_.RightArrowType) = type;
    if (type >= TLLines::atTriangularArrow) {
        fill->setEnabled(true);
    } else {
        // Unchecking sends toggled, and that handler clears the fill in work_, so no fill remains
        // for a type that cannot have one.
        fill->setChecked(false);
        fill->setEnabled(false);
    }
    Changed();
}

// The sender is not needed: all four fields are read again on each change.
void TLinesForm::SizeChange(QSpinBox *) {
    if (loading_)
        return;
    if (IsDiagonal(work_.Direction)) {
        // The heights are set by code here, and the blockers keep that from calling SizeChange
        // again from inside itself.
        const QSignalBlocker b1(RxSELArrowHeight), b2(RxSERArrowHeight);
        // On a diagonal only these two types have a shape, and their height follows the length. A
        // length of 20 sets the height field to 10, which is stored below as a half-height of 5.
        auto boxEnd = [](TLLines::TArrowType t) { return t == TLLines::atEllipticArrow || t == TLLines::atRectArrow; };
        if (boxEnd(work_.LeftArrowType))
            RxSELArrowHeight->setValue(switchtools::Round(RxSELArrowWidht->value() / 2.0));
        if (boxEnd(work_.RightArrowType))
            RxSERArrowHeight->setValue(switchtools::Round(RxSERArrowWidth->value() / 2.0));
    }
    work_.LeftArrowWidth = RxSELArrowWidht->value();
    work_.RightArrowWidth = RxSERArrowWidth->value();
    work_.LeftArrowHeight = switchtools::Round(RxSELArrowHeight->value() / 2.0);
    work_.RightArrowHeight = switchtools::Round(RxSERArrowHeight->value() / 2.0);
    Changed();
}

void TLinesForm::ColorClick() {
    TColor color = work_.PenColor;
    bool chosen = false;
    try {
        // Stays false if there is no colour dialog, if SelectColor returns false or if it throws,
        // and the line then keeps its colour.
        chosen = JVColorDialog && JVColorDialog->SelectColor(color);
    } catch (...) {
    }
    if (!chosen)
        return;
    work_.PenColor = color;
    SetSwatch(color);
    Changed();
}

void TLinesForm::SetSwatch(TColor color) {
    QPalette pal = Shape1->palette();
    // The window colour is visible because Shape1 fills its own background and the button over it
    // is transparent.
    pal.setColor(QPalette::Window, platform::color::toQColor(color));
    Shape1->setPalette(pal);
}

void TLinesForm::Changed() {
    if (loading_)
        return;
    PaintBox1->update();
    ButtonApply->setEnabled(true);
}

bool TLinesForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == PaintBox1 && event->type() == QEvent::Paint) {
        PaintPreview();
        // Returning true ends the handling of the event here. Painting on PaintBox1 is allowed at
        // this point because its paint event is still being delivered.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TLinesForm::PaintPreview() {
    // Starts from the present size and changes only what the direction dictates: the height of a
    // horizontal line, the width of a vertical one. Corner lines keep both.
    int w = PaintBox1->width(), h = PaintBox1->height();
    switch (work_.Direction) {
    case TLLines::ddHorizontal:
        h = HorizontalLineHeight(work_, 1.0);
        break;
    case TLLines::ddVertical:
        w = VerticalLineWidth(work_, 1.0);
        break;
    case TLLines::ddLeftDiagonal:
    case TLLines::ddRightDiagonal: {
        const int longest = std::max(work_.LeftArrowWidth, work_.RightArrowWidth);
        if (h < longest)
            h = 2 * work_.PenWidth + longest;
        break;
    }
    default:
        break;
    }
    if (QSize(w, h) != PaintBox1->size())
        PaintBox1->resize(w, h);
    QPainter p(PaintBox1);
    platform::gdi::PainterCanvas canvas(p);
    DrawLine(canvas, w, h, work_, 1.0);
}

void TLinesForm::Apply() {
    work_.LeftArrowFill = CBoxLEnd->isChecked();
    work_.RightArrowFill = CBoxREnd->isChecked();
    // Must be worked out before Option is overwritten, or both directions would be equal. Choosing
    // another direction and then returning to the first one does not count as a turn.
    const bool turned = directionPending_ && work_.Direction != element_->Option.Direction;
    element_->Option = work_;
    if (turned)
        element_->MarkDirectionChanged();
    directionPending_ = false;
    // The repaint is also what makes the element take its new size, since paintEvent computes it.
    element_->update();
    ButtonApply->setEnabled(false);
}
