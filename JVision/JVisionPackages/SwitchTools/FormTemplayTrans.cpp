/*
 * Edits a transformer element through a preview of the same class and supplies the transformer
 * pictures used for the window icon and the direction buttons. The constructor builds the controls
 * and the preview, and the first show loads the values, attaches the handlers and sets the
 * dependent controls, in that order. Each handler then copies the preview's block, changes the
 * copy and gives it back with SetProps, while the passport is changed in place. Changed redraws
 * the preview and enables Apply, which OK reads as the sign that something still has to be copied
 * to the element.
 */
#include "FormTemplayTrans.h"

#include "FormButtons.h"
#include "FrameBottom.h"
#include "FrameChooseAction.h"
#include "FrameComboBoxClassVoltage.h"
#include "FrameElcProps.h"
#include "FrameSelectPassp.h"
#include "SwitchToolsRegisterAllClasses.h"
#include "TU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

using TDirection = TTemplayTrans::TDirection;

// Makes the connection list of one winding. The index is stored directly as a TWinding value, so
// the order of the items has to match that enumeration.
QComboBox *windingList(QWidget *parent, const char *name) {
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QString::fromLatin1(name));
    cb->addItems({QStringLiteral("Не определено"), QStringLiteral("Звезда"), QStringLiteral("Звезда с нулем"),
                  QStringLiteral("Треугольник"), QStringLiteral("Открытый треуг."), QStringLiteral("3 однофазн.")});
    return cb;
}

// Makes a voltage class list that is ready for use: Init fills in its starting state before
// LoadControls selects an item.
TFrameCBVoltClass *classFrame(QWidget *parent, const char *name) {
    auto *f = new TFrameCBVoltClass(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->Init(0);
    return f;
}

} // namespace

// Finds the name in a table and draws a real TTU element with the row's settings, so the picture
// follows the element's own drawing code. An unknown name gives a null icon, which the form's
// constructor takes as the sign to look elsewhere.
QIcon TransGlyph(const QString &name) {
    // The form icon is the two-winding voltage transformer.
    if (name == QLatin1String("TSN"))
        return TransGlyph(QStringLiteral("U2LEFT"));
    struct Glyph {
        const char *name;
        TTemplayTrans::TTransType type;
        TTemplayTrans::TTransVariety variety;
        TDirection direction;
    };
    // A name fixes the angle only through its row. U3UP is drawn at 90 degrees but U2UP at 270,
    // and SetDirectionButtons puts each of them on the button of that same angle. The two-winding
    // voltage kind has just these two rows.
    static const Glyph glyphs[] = {
        {"I3R", TTemplayTrans::tpI, TTemplayTrans::ttThree, TTemplayTrans::ddAngle0},
        {"I3U", TTemplayTrans::tpI, TTemplayTrans::ttThree, TTemplayTrans::ddAngle90},
        {"I3L", TTemplayTrans::tpI, TTemplayTrans::ttThree, TTemplayTrans::ddAngle180},
        {"I3D", TTemplayTrans::tpI, TTemplayTrans::ttThree, TTemplayTrans::ddAngle270},
        {"I2R", TTemplayTrans::tpI, TTemplayTrans::ttTwo, TTemplayTrans::ddAngle0},
        {"I2U", TTemplayTrans::tpI, TTemplayTrans::ttTwo, TTemplayTrans::ddAngle90},
        {"I2L", TTemplayTrans::tpI, TTemplayTrans::ttTwo, TTemplayTrans::ddAngle180},
        {"I2D", TTemplayTrans::tpI, TTemplayTrans::ttTwo, TTemplayTrans::ddAngle270},
        {"U3RIGH", TTemplayTrans::tpU, TTemplayTrans::ttThree, TTemplayTrans::ddAngle0},
        {"U3UP", TTemplayTrans::tpU, TTemplayTrans::ttThree, TTemplayTrans::ddAngle90},
        {"U3LEFT", TTemplayTrans::tpU, TTemplayTrans::ttThree, TTemplayTrans::ddAngle180},
        {"U3DOWN", TTemplayTrans::tpU, TTemplayTrans::ttThree, TTemplayTrans::ddAngle270},
        {"U2LEFT", TTemplayTrans::tpU, TTemplayTrans::ttTwo, TTemplayTrans::ddAngle180},
        {"U2UP", TTemplayTrans::tpU, TTemplayTrans::ttTwo, TTemplayTrans::ddAngle270},
    };
    for (const Glyph &g : glyphs) {
        if (name != QLatin1String(g.name))
            continue;
        // The element at scale 1 drawn once for its size, then into the picture; a class index
        // outside the table draws black.
        auto element = std::make_unique<TTU>(nullptr);
        TTemplayTrans::TBasicPropsInOut props;
        props.ElementType = g.type;
        props.TransVariety = g.variety;
        props.Direction = g.direction;
        props.ClassVoltageIndex = 255;
        element->SetProps(props);
        element->Redraw();
        QImage image(element->size(), QImage::Format_ARGB32_Premultiplied);
        // The image starts with undefined pixels, and the transparent fill lets the button's
        // background show around the symbol.
        image.fill(Qt::transparent);
        {
            // The painter must be finished before the image is scaled below, hence the inner
            // block.
            QPainter p(&image);
            platform::gdi::PainterCanvas canvas(p);
            element->Draw(canvas, element->Props(), false);
        }
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::transparent);
        {
            QPainter q(&pixmap);
            platform::gdi::PainterCanvas canvas(q);
            // Fits the drawing into 20 by 20 with its proportions kept and centres it in the 22 by
            // 22 pixmap. A 40 by 20 image becomes 20 by 10 and is drawn at x = (22 - 20) / 2 = 1
            // and y = (22 - 10) / 2 = 6.
            const QImage fitted = image.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            canvas.Draw((22 - fitted.width()) / 2, (22 - fitted.height()) / 2, fitted);
        }
        return QIcon(pixmap);
    }
    return {};
}

// Needs a valid element, which is read at once for the caption, the icon and the preview. The
// controls are not given the element's values here; that waits for the first show. If the preview
// cannot be made the form still opens, and the handlers then have nothing to write to.
TFormTemplOne::TFormTemplOne(TTemplayTrans *element, QWidget *parent) : QDialog(parent), element_(element) {
    setObjectName(QStringLiteral("FormTemplOne"));
    setWindowTitle(element->FormCaption());
    QIcon icon = TransGlyph(element->FormIcon());
    // The drawn picture has priority, and the common icon lookup is used only for names that
    // TransGlyph does not know.
    setWindowIcon(icon.isNull() ? SwitchToolsIcon(element->FormIcon()) : icon);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FrameElcProp1 = new TFrameElcProp(this);
    FrameElcProp1->setObjectName(QStringLiteral("FrameElcProp1"));

    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TabSheetView = new QWidget;
    TabSheetView->setObjectName(QStringLiteral("TabSheetView"));
    TabSheetPassp = new QWidget;
    TabSheetPassp->setObjectName(QStringLiteral("TabSheetPassp"));
    PageControl2->addTab(TabSheetView, QStringLiteral("Вид"));
    PageControl2->addTab(TabSheetPassp, QStringLiteral("Паспорт"));

    // "Вид": the kind, the winding count and the windings.
    CBElementType = new QComboBox(TabSheetView);
    CBElementType->setObjectName(QStringLiteral("CBElementType"));
    // The index is used as a TTransType value when loading and storing, so these two items must
    // stay in the order of that enumeration.
    CBElementType->addItems({QStringLiteral("Трансформатор напряжения"), QStringLiteral("Трансформатор тока")});
    LabelWindings = new QLabel(QStringLiteral("Обмоток:"), TabSheetView);
    RBW2 = new QRadioButton(QStringLiteral("Две"), TabSheetView);
    RBW2->setObjectName(QStringLiteral("RBW2"));
    RBW2->setProperty("Tag", 1);
    RBW3 = new QRadioButton(QStringLiteral("Три"), TabSheetView);
    RBW3->setObjectName(QStringLiteral("RBW3"));
    RBW3->setProperty("Tag", 2);
    GroupBox1 = new QGroupBox(QStringLiteral(" Свойства обмоток "), TabSheetView);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CBIndivProps = new QCheckBox(QStringLiteral("Индивидуальные цвета для обмоток"), GroupBox1);
    CBIndivProps->setObjectName(QStringLiteral("CBIndivProps"));
    CBWindings1 = windingList(GroupBox1, "CBWindings1");
    CBWindings2 = windingList(GroupBox1, "CBWindings2");
    CBWindings3 = windingList(GroupBox1, "CBWindings3");
    LabelW1 = new QLabel(QStringLiteral("1:"), GroupBox1);
    LabelW2 = new QLabel(QStringLiteral("2:"), GroupBox1);
    LabelW3 = new QLabel(QStringLiteral("3:"), GroupBox1);
    LabelW3->setObjectName(QStringLiteral("LabelW3"));
    FrameCBVoltClassW1 = classFrame(GroupBox1, "FrameCBVoltClassW1");
    FrameCBVoltClassW2 = classFrame(GroupBox1, "FrameCBVoltClassW2");
    FrameCBVoltClassW3 = classFrame(GroupBox1, "FrameCBVoltClassW3");

    // One row per winding: its label, its connection and its class.
    auto *windings = new QGridLayout(GroupBox1);
    windings->setContentsMargins(2, 2, 2, 2);
    windings->setSpacing(2);
    windings->addWidget(CBIndivProps, 0, 0, 1, 3);
    const std::array<std::tuple<QLabel *, QComboBox *, TFrameCBVoltClass *>, 3> rows = {
        std::tuple{LabelW1, CBWindings1, FrameCBVoltClassW1}, std::tuple{LabelW2, CBWindings2, FrameCBVoltClassW2},
        std::tuple{LabelW3, CBWindings3, FrameCBVoltClassW3}};
    // Puts winding i into grid row i + 1, because row 0 holds the check box across all three
    // columns.
    for (int i = 0; i < 3; ++i) {
        auto [label, list, frame] = rows[i];
        // A list normally asks for the width of its longest item. These settings let it shrink to
        // about eight characters, so that label, list and class frame fit side by side in the
        // fixed-width form.
        list->setMinimumWidth(0);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(8);
        windings->addWidget(label, i + 1, 0);
        windings->addWidget(list, i + 1, 1);
        windings->addWidget(frame, i + 1, 2);
    }
    windings->setColumnStretch(1, 1);
    windings->setColumnStretch(2, 1);
    auto *count = new QHBoxLayout;
    count->addWidget(LabelWindings);
    count->addWidget(RBW2);
    count->addWidget(RBW3);
    count->addStretch();
    auto *view = new QVBoxLayout(TabSheetView);
    view->setContentsMargins(2, 4, 2, 2);
    view->setSpacing(2);
    view->addWidget(CBElementType);
    view->addLayout(count);
    view->addWidget(GroupBox1);
    view->addStretch();

    // "Паспорт": the fault passport and what its fault does.
    FrameSignalPassp = new TSelectPasspFrame(TabSheetPassp);
    FrameSignalPassp->setObjectName(QStringLiteral("FrameSignalPassp"));
    FrameSignalPassp->Kind = pt_Discret;
    FrameActions1 = new TFrameActions(TabSheetPassp);
    FrameActions1->setObjectName(QStringLiteral("FrameActions1"));
    auto *passp = new QVBoxLayout(TabSheetPassp);
    passp->setContentsMargins(2, 2, 2, 2);
    passp->setSpacing(2);
    passp->addWidget(FrameSignalPassp);
    passp->addWidget(FrameActions1);
    passp->addStretch();

    FrameBottom11 = new TFrameBottom1(this);
    FrameBottom11->setObjectName(QStringLiteral("FrameBottom11"));

    const switchtools::TFormButtons buttons = switchtools::MakeFormButtons(this, QStringLiteral("Ok"));
    ButtonOk = buttons.Ok;
    ButtonCancel = buttons.Cancel;
    ButtonApply = buttons.Apply;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    // layout() returns null for a widget without a layout, so the spacing is tightened only where
    // there is one.
    if (QLayout *frame = FrameElcProp1->layout())
        frame->setSpacing(2);
    layout->addWidget(FrameElcProp1);
    layout->addWidget(PageControl2, 1);
    layout->addWidget(FrameBottom11);
    layout->addLayout(buttons.Row);
    // The size is fixed, so hiding the winding group or the passport tab does not resize the
    // dialog.
    setFixedSize(284, 441);

    connect(ButtonOk, &QPushButton::clicked, this, &TFormTemplOne::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormTemplOne::ButtonCancelClick);
    connect(ButtonApply, &QPushButton::clicked, this, &TFormTemplOne::ButtonApplyClick);

    // The preview: an element of the same class with the element's block, in the preview box.
    QObject *made = element->metaObject()->newInstance(Q_ARG(QWidget *, FrameElcProp1->PreviewParent()));
    preview_ = qobject_cast<TTemplayTrans *>(made);
    if (!preview_) {
        delete made;
        return;
    }
    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->SetProps(element->Props());
    // The passport is handed over in a step of its own after the block, and ButtonApplyClick
    // returns it the same way.
    preview_->Passport()->Assign(element->Passport());
    preview_->setGeometry(4, 4, element->width(), element->height());
    preview_->show();
    preview_->Redraw();
}

TFormTemplOne::~TFormTemplOne() = default;

// Loading comes before the handlers are attached, so it cannot count as a user change. Apply is
// disabled last, after everything that might enable it. The loaded_ flag keeps a second show from
// discarding edits or connecting the handlers twice.
void TFormTemplOne::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        LoadControls();
        AttachHandlers();
        SetDependentControls();
        ButtonApply->setEnabled(false);
    }
    JVMOI::BringFormToDisplay(this);
}

// The lists are set straight from the enumeration values, the reverse of the casts in
// SomethingChange. There is no guard flag as none of the change handlers is attached yet.
void TFormTemplOne::LoadControls() {
    if (!preview_)
        return;
    const auto &p = preview_->Props();
    FrameElcProp1->SetDirection(p.Direction);
    FrameElcProp1->SetScale(p.Scale);
    FrameElcProp1->SetElWidth(p.PenWidth);
    FrameElcProp1->SetUseLink(p.UseLink);
    FrameElcProp1->FrameCBVoltClass1->SetItemIndex(p.ClassVoltageIndex);
    CBElementType->setCurrentIndex(p.ElementType);
    (p.TransVariety == TTemplayTrans::ttThree ? RBW3 : RBW2)->setChecked(true);
    CBIndivProps->setChecked(p.UseColorWindings);
    CBWindings1->setCurrentIndex(p.Winding1);
    CBWindings2->setCurrentIndex(p.Winding2);
    CBWindings3->setCurrentIndex(p.Winding3);
    FrameCBVoltClassW1->SetItemIndex(p.WindingVI1);
    FrameCBVoltClassW2->SetItemIndex(p.WindingVI2);
    FrameCBVoltClassW3->SetItemIndex(p.WindingVI3);
    FrameSignalPassp->Kind = pt_Discret;
    FrameSignalPassp->SetPasspHead(preview_->Passport()->PasspHead);
    FrameSignalPassp->SetValue(p.ValueSet);
    FrameActions1->SetAction(p.SignalAction);
    FrameActions1->SetClassIndex(p.SignalClrClassIndex);
    FrameBottom11->SetHideInPrint(p.IsHideInPrint);
}

void TFormTemplOne::AttachHandlers() {
    FrameElcProp1->SetOnScaleDirectionChange([this](QObject *) { ScaleDirectionChange(); });
    FrameElcProp1->SetOnUseLink([this](QObject *) { UseLinkChange(); });
    // One lambda is copied into every frame, because SomethingChange reads all the controls and
    // need not know which one changed.
    auto other = [this](QObject *) { SomethingChange(); };
    FrameElcProp1->FrameCBVoltClass1->SetOnChange(other);
    for (TFrameCBVoltClass *f : {FrameCBVoltClassW1, FrameCBVoltClassW2, FrameCBVoltClassW3})
        f->SetOnChange(other);
    FrameSignalPassp->SetOnChange(other);
    FrameActions1->SetOnChange(other);
    FrameBottom11->SetOnChange(other);
    // The activated and clicked signals come from the user, not from setCurrentIndex or
    // setChecked, so setting these controls in code does not call back into SomethingChange.
    for (QComboBox *cb : {CBElementType, CBWindings1, CBWindings2, CBWindings3})
        connect(cb, &QComboBox::activated, this, [this] { SomethingChange(); });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{RBW2, RBW3, CBIndivProps})
        connect(b, &QAbstractButton::clicked, this, [this] { SomethingChange(); });
}

// Handles the three values that SomethingChange leaves out: scale, line width and direction. The
// work is done on a copy, and the element sees the new values together in one SetProps call.
void TFormTemplOne::ScaleDirectionChange() {
    if (!preview_)
        return;
    auto p = preview_->Props();
    p.Scale = FrameElcProp1->GetScale();
    p.PenWidth = FrameElcProp1->GetElWidth();
    const int d = FrameElcProp1->GetDirection();
    // A negative number means that no button is pressed, and the copy then keeps its old
    // direction.
    if (d >= 0)
        p.Direction = static_cast<TDirection>(d);
    preview_->SetProps(p);
    Changed();
}

// Rebuilds the rest of the block from the controls and starts from the current one, so fields
// without a control here keep their values. The dependent controls are updated before Changed
// redraws, since the kind or the winding count may be what changed.
void TFormTemplOne::SomethingChange() {
    if (!preview_)
        return;
    auto p = preview_->Props();
    p.UseLink = FrameElcProp1->GetUseLink();
    p.ClassVoltageIndex = static_cast<uint8_t>(FrameElcProp1->FrameCBVoltClass1->GetItemIndex());
    // A list with no selection reports -1, which max turns into 0, the first item, so the cast
    // does not produce a value outside the enumeration.
    p.ElementType = static_cast<TTemplayTrans::TTransType>(std::max(0, CBElementType->currentIndex()));
    p.TransVariety = RBW3->isChecked() ? TTemplayTrans::ttThree : TTemplayTrans::ttTwo;
    p.UseColorWindings = CBIndivProps->isChecked();
    p.Winding1 = static_cast<TTemplayTrans::TWinding>(std::max(0, CBWindings1->currentIndex()));
    p.Winding2 = static_cast<TTemplayTrans::TWinding>(std::max(0, CBWindings2->currentIndex()));
    p.Winding3 = static_cast<TTemplayTrans::TWinding>(std::max(0, CBWindings3->currentIndex()));
    p.WindingVI1 = static_cast<uint8_t>(FrameCBVoltClassW1->GetItemIndex());
    p.WindingVI2 = static_cast<uint8_t>(FrameCBVoltClassW2->GetItemIndex());
    p.WindingVI3 = static_cast<uint8_t>(FrameCBVoltClassW3->GetItemIndex());
    // The head goes directly into the preview's own passport and not into the copied block; the
    // element's passport receives it only on Apply.
    preview_->Passport()->PasspHead = FrameSignalPassp->GetPasspHead();
    p.ValueSet = FrameSignalPassp->GetValue();
    p.SignalAction = static_cast<TTemplayTrans::TActions>(std::max(0, FrameActions1->GetAction()));
    p.SignalClrClassIndex = static_cast<uint8_t>(FrameActions1->GetClassIndex());
    p.IsHideInPrint = FrameBottom11->GetHideInPrint();
    preview_->SetProps(p);
    SetDependentControls();
    Changed();
}

// The first call makes the controls follow the link box even when there is no preview, since
// SomethingChange returns early in that case. With a preview, SomethingChange stores the flag and
// repeats the update.
void TFormTemplOne::UseLinkChange() {
    SetDependentControls();
    SomethingChange();
}

// Common end of the change handlers. The class lists are repainted along with the preview because
// they draw colours as well, and Apply then marks the form as having unsaved changes.
void TFormTemplOne::Changed() {
    if (preview_)
        preview_->Redraw();
    for (TFrameCBVoltClass *f : {FrameElcProp1->FrameCBVoltClass1, FrameCBVoltClassW1, FrameCBVoltClassW2,
                                 FrameCBVoltClassW3, FrameActions1->FrameCBVoltClass1})
        f->Repaint();
    ButtonApply->setEnabled(true);
}

// Works from the controls and not from the preview, so it can run before the new values are
// stored. It changes only visibility, enabled state and the current tab; values of hidden controls
// stay and are still read by SomethingChange.
void TFormTemplOne::SetDependentControls() {
    // The winding group and the line width apply only to the voltage kind, so they go away or are
    // disabled for the current kind.
    const bool voltage = CBElementType->currentIndex() == TTemplayTrans::tpU;
    GroupBox1->setVisible(voltage);
    FrameElcProp1->RxSEWidth->setEnabled(voltage);
    FrameElcProp1->LabelWidth->setEnabled(voltage);

    const bool three = RBW3->isChecked();
    CBWindings3->setEnabled(three);
    LabelW3->setEnabled(three);
    const bool indiv = CBIndivProps->isChecked();
    FrameCBVoltClassW1->setVisible(indiv);
    FrameCBVoltClassW2->setVisible(indiv);
    // The third class list needs both conditions: with individual colours on and two windings,
    // only the first two lists are shown.
    FrameCBVoltClassW3->setVisible(indiv && three);

    const bool linked = FrameElcProp1->GetUseLink();
    // Tab 1 is the passport page, in the order the constructor added the tabs. Without the link it
    // is hidden and the first page is selected, so the hidden page does not remain current.
    PageControl2->setTabVisible(1, linked);
    FrameSignalPassp->setVisible(linked);
    FrameActions1->setVisible(linked);
    if (!linked)
        PageControl2->setCurrentIndex(0);
    SetDirectionButtons();
}

// Offers only the directions that the chosen kind can be drawn in and gives each button the
// matching picture.
void TFormTemplOne::SetDirectionButtons() {
    const bool current = CBElementType->currentIndex() == TTemplayTrans::tpI;
    const bool three = RBW3->isChecked();
    // A voltage transformer with two windings has only the 180 and 270 buttons; the current kind,
    // or three windings, brings back all four.
    const bool all = current || three;
    for (QToolButton *b : {FrameElcProp1->SBAngle0, FrameElcProp1->SBAngle90}) {
        b->setEnabled(all);
        b->setVisible(all);
    }
    // Taken from the preview, so the marked button shows the stored direction again after the set
    // of buttons has changed.
    if (preview_)
        FrameElcProp1->SetDirection(preview_->Props().Direction);
    // Glyphs for the buttons of angle 0, 90, 180 and 270.
    QStringList names;
    if (current && three)
        names = {"I3R", "I3U", "I3L", "I3D"};
    else if (current)
        names = {"I2R", "I2U", "I2L", "I2D"};
    else if (three)
        names = {"U3RIGH", "U3UP", "U3LEFT", "U3DOWN"};
    else
        names = {"", "", "U2LEFT", "U2UP"};
    QToolButton *buttons[] = {FrameElcProp1->SBAngle0, FrameElcProp1->SBAngle90, FrameElcProp1->SBAngle180,
                              FrameElcProp1->SBAngle270};
    // An empty name stands for a hidden button and gets an empty icon without a search of the
    // table. Each other icon is drawn afresh by TransGlyph on every call.
    for (int i = 0; i < 4; ++i)
        buttons[i]->setIcon(names[i].isEmpty() ? QIcon() : TransGlyph(names[i]));
}

// Copies the preview into the element: the block first, then the passport, and the redraw last so
// that it uses both. The link flag is read once more from its control, while the other values were
// stored by their handlers as they changed.
void TFormTemplOne::ButtonApplyClick() {
    if (!preview_)
        return;
    auto p = preview_->Props();
    p.UseLink = FrameElcProp1->GetUseLink();
    element_->SetProps(p);
    element_->Passport()->Assign(preview_->Passport());
    element_->Redraw();
    element_->update();
    ButtonApply->setEnabled(false);
}

// Applies only if changes are pending, and must do so before the preview is deleted, as it is the
// source of the copy. The pointer is cleared because the dialog object may outlive this call.
void TFormTemplOne::ButtonOkClick() {
    if (ButtonApply->isEnabled())
        ButtonApplyClick();
    delete preview_;
    preview_ = nullptr;
    // The result 1 equals QDialog::Accepted.
    done(1);
}

// The element is not touched, so only what was applied earlier remains. The result is 2, not the 0
// of QDialog::Rejected, so a caller should test for 1 to recognise OK.
void TFormTemplOne::ButtonCancelClick() {
    done(2);
}
