/*
 * Edits a switching device through a preview element, so the real element stays as it was until
 * Apply or OK. InitForm fits captions, tabs and visible controls to the element's class and makes
 * the preview, and the first show then loads the controls from the preview's block and attaches
 * the handlers. From there each user change is written into that block, the preview is redrawn and
 * ButtonApply is enabled. That button's enabled state is also the record of unsaved changes which
 * OK checks. While initialising_ is true or preview_ is null, the main change handlers return at
 * once, so InitForm has to run before the form is shown.
 */
#include "FormTemplay.h"

#include "FormButtons.h"
#include "FrameAddsOpt.h"
#include "FrameBottom.h"
#include "FrameChooseAction.h"
#include "FrameCntrl.h"
#include "FrameComboBoxClassVoltage.h"
#include "FrameElcProps.h"
#include "FrameSelectPassp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Draws one direction button's picture with the element's own DrawGlyph. The direction goes in as
// an argument, so one preview can supply the pictures for four angles without its stored Direction
// being edited.
QIcon Glyph(TTemplay2Signals *element, TDirection direction) {
    QPixmap bitmap(24, 24);
    // A new QPixmap holds undefined pixels, so it is filled before drawing.
    bitmap.fill(Qt::white);
    {
        // The inner block ends the canvas and then the painter before the pixmap goes into the
        // icon; a pixmap should not be copied while a painter is still active on it.
        QPainter painter(&bitmap);
        platform::gdi::PainterCanvas canvas(painter, QApplication::palette());
        canvas.SetPenColor(platform::color::clBlack);
        element->DrawGlyph(canvas, direction);
    }
    return QIcon(bitmap);
}

} // namespace

// Builds the controls for every supported class at once, with the class-specific ones hidden.
// InitForm later shows what the element needs, and only the three bottom buttons are connected
// here because the other handlers must wait until the values are loaded.
TFormTempl::TFormTempl(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormTempl"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FrameElcProp1 = new TFrameElcProp(this);
    FrameElcProp1->setObjectName(QStringLiteral("FrameElcProp1"));
    // The icon size equals the 24 by 24 pixmap made by Glyph, so the pictures are shown unscaled.
    for (int d = 0; d < 4; ++d)
        FrameElcProp1->DirectionButton(d)->setIconSize(QSize(24, 24));

    GroupBoxColors = new QGroupBox(QStringLiteral(" Цвет "), this);
    GroupBoxColors->setObjectName(QStringLiteral("GroupBoxColors"));
    LabelOn = new QLabel(QStringLiteral("Включен : "), GroupBoxColors);
    LabelOn->setObjectName(QStringLiteral("LabelOn"));
    FrameCBVoltClassOn = new TFrameCBVoltClass(GroupBoxColors);
    FrameCBVoltClassOn->setObjectName(QStringLiteral("FrameCBVoltClassOn"));
    FrameCBVoltClassOn->Init(0);
    LabelOff = new QLabel(QStringLiteral("Откючен : "), GroupBoxColors);
    LabelOff->setObjectName(QStringLiteral("LabelOff"));
    FrameCBVoltClassOff = new TFrameCBVoltClass(GroupBoxColors);
    FrameCBVoltClassOff->setObjectName(QStringLiteral("FrameCBVoltClassOff"));
    FrameCBVoltClassOff->Init(0);
    auto *colors = new QGridLayout(GroupBoxColors);
    colors->addWidget(LabelOn, 0, 0);
    colors->addWidget(FrameCBVoltClassOn, 0, 1);
    colors->addWidget(LabelOff, 1, 0);
    colors->addWidget(FrameCBVoltClassOff, 1, 1);
    colors->setColumnStretch(1, 1);

    CBDiag = new QCheckBox(QStringLiteral("Показывать диагонали при НО"), this);
    CBDiag->setObjectName(QStringLiteral("CBDiag"));

    RGPosition = new QGroupBox(QStringLiteral(" Положение "), this);
    RGPosition->setObjectName(QStringLiteral("RGPosition"));
    RBClosed = new QRadioButton(QStringLiteral("Замкнут"), RGPosition);
    RBClosed->setObjectName(QStringLiteral("RBClosed"));
    RBOpen = new QRadioButton(QStringLiteral("Разомнут"), RGPosition);
    RBOpen->setObjectName(QStringLiteral("RBOpen"));
    auto *position = new QHBoxLayout(RGPosition);
    position->addWidget(RBClosed);
    position->addWidget(RBOpen);
    position->addStretch();
    // The group makes the two buttons exclusive, and ShowPosition reaches it through
    // RBClosed->group() to clear both of them.
    auto *positions = new QButtonGroup(RGPosition);
    positions->addButton(RBClosed, 0);
    positions->addButton(RBOpen, 1);
    // Stays hidden unless InitForm finds a TCutOff.
    RGPosition->setVisible(false);

    LabelKRU = new QLabel(QStringLiteral("Положение тележки : "), this);
    LabelKRU->setObjectName(QStringLiteral("LabelKRU"));
    CBKRU = new QComboBox(this);
    CBKRU->setObjectName(QStringLiteral("CBKRU"));
    // The order of the items matters: the index plus one is stored as State, so the first item is
    // 1 and the second is 2.
    CBKRU->addItems({QStringLiteral("Вкачено"), QStringLiteral("Выкачено")});
    LabelKRU->setBuddy(CBKRU);
    LabelKRU->setVisible(false);
    CBKRU->setVisible(false);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Every tab in sight: the form is as wide as its tabs.
    PageControl->setUsesScrollButtons(false);

    TabSheetPassp = new QWidget;
    TabSheetPassp->setObjectName(QStringLiteral("TabSheetPassp"));
    SelectPasspFrameIO = new TSelectPasspFrame(TabSheetPassp);
    SelectPasspFrameIO->setObjectName(QStringLiteral("SelectPasspFrameIO"));
    SelectPasspFrameIO->Kind = pt_Discret;
    SelectPasspFrameIO->SetValueCaption(QStringLiteral("Включен при :"));
    FrameAddsOpt11 = new TFrameAddsOpt1(TabSheetPassp);
    FrameAddsOpt11->setObjectName(QStringLiteral("FrameAddsOpt11"));
    auto *passp = new QVBoxLayout(TabSheetPassp);
    passp->addWidget(SelectPasspFrameIO);
    passp->addWidget(FrameAddsOpt11);
    passp->addStretch();
    PageControl->addTab(TabSheetPassp, QStringLiteral("Паспорта"));

    TabSheetControl = new QWidget;
    TabSheetControl->setObjectName(QStringLiteral("TabSheetControl"));
    FrameControl1 = new TFrameControl(TabSheetControl);
    FrameControl1->setObjectName(QStringLiteral("FrameControl1"));
    auto *control = new QVBoxLayout(TabSheetControl);
    control->addWidget(FrameControl1);
    control->addStretch();
    PageControl->addTab(TabSheetControl, QStringLiteral("Управление"));

    TabSheetFault = new QWidget;
    TabSheetFault->setObjectName(QStringLiteral("TabSheetFault"));
    ChBUseOutOrder = new QCheckBox(QStringLiteral("Использовать"), TabSheetFault);
    ChBUseOutOrder->setObjectName(QStringLiteral("ChBUseOutOrder"));
    SelectPasspFrameOO = new TSelectPasspFrame(TabSheetFault);
    SelectPasspFrameOO->setObjectName(QStringLiteral("SelectPasspFrameOO"));
    SelectPasspFrameOO->Kind = pt_Discret;
    FrameActions1 = new TFrameActions(TabSheetFault);
    FrameActions1->setObjectName(QStringLiteral("FrameActions1"));
    auto *fault = new QVBoxLayout(TabSheetFault);
    fault->addWidget(ChBUseOutOrder);
    fault->addWidget(SelectPasspFrameOO);
    fault->addWidget(FrameActions1);
    fault->addStretch();
    PageControl->addTab(TabSheetFault, QStringLiteral("Неисправность"));

    TabSheetControl2 = new QWidget;
    TabSheetControl2->setObjectName(QStringLiteral("TabSheetControl2"));
    FrameControl2 = new TFrameControl(TabSheetControl2);
    FrameControl2->setObjectName(QStringLiteral("FrameControl2"));
    auto *control2 = new QVBoxLayout(TabSheetControl2);
    control2->addWidget(FrameControl2);
    control2->addStretch();
    PageControl->addTab(TabSheetControl2, QStringLiteral("Управление тележкой"));

    FrameBottom11 = new TFrameBottom1(this);
    FrameBottom11->setObjectName(QStringLiteral("FrameBottom11"));

    const switchtools::TFormButtons buttons = switchtools::MakeFormButtons(this, QStringLiteral("OK"));
    ButtonOk = buttons.Ok;
    ButtonCancel = buttons.Cancel;
    ButtonApply = buttons.Apply;

    auto *kru = new QHBoxLayout;
    kru->addWidget(LabelKRU);
    kru->addWidget(CBKRU, 1);
    auto *look = new QVBoxLayout;
    look->addWidget(GroupBoxColors);
    look->addWidget(CBDiag);
    look->addWidget(RGPosition);
    look->addLayout(kru);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(FrameElcProp1);
    layout->addLayout(look);
    layout->addWidget(PageControl, 1);
    layout->addWidget(FrameBottom11);
    layout->addLayout(buttons.Row);

    connect(ButtonOk, &QPushButton::clicked, this, &TFormTempl::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormTempl::ButtonCancelClick);
    connect(ButtonApply, &QPushButton::clicked, this, &TFormTempl::ButtonApplyClick);
}

// The preview may already be gone through OK or Cancel; FreePreview then finds a null pointer and
// does nothing. Closing the window in another way leaves the work to this call.
TFormTempl::~TFormTempl() {
    FreePreview();
}

// Works in two stages: general settings from the element's FormProps first, then overrides by
// class. The class is tested by name with inherits(), which also accepts derived classes. A class
// outside the known set still gets a form, but no preview, and FormShow then keeps Apply disabled.
void TFormTempl::InitForm(int x, int y, TTemplay2Signals *element) {
    // Stays true until the end of FormShow, so a handler fired by the setup cannot write
    // half-loaded controls into the preview.
    initialising_ = true;
    element_ = element;
    const TFormProps &fp = element->FormProps();
    setWindowTitle(fp.Caption);
    setWindowIcon(SwitchToolsIcon(fp.IconName));
    GroupBoxColors->setVisible(fp.ColorBoxVisible);
    PageControl->setTabText(PageControl->indexOf(TabSheetPassp), fp.PasspTabCaption);
    const bool diagonals = element->inherits("TSwitch") || element->inherits("TKRUswitch");
    CBDiag->setVisible(diagonals);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetControl2), false);
    // This handler is attached before the values are loaded, unlike those in FormShow; the
    // initialising_ flag makes it harmless until then.
    FrameControl1->SetOnChange([this](QObject *) { SomethingChanged(); });

    cutOff_ = element->inherits("TCutOff");
    kru_ = element->inherits("TKRUswitch");
    const bool known = diagonals || cutOff_ || element->inherits("TGround") || element->inherits("TProtector");
    if (element->inherits("TSwitch") || kru_) {
        LabelOn->setText(QStringLiteral("Включен : "));
        LabelOff->setText(QStringLiteral("Откючен : "));
        SelectPasspFrameIO->SetValueCaption(QStringLiteral("Включен при :"));
    }
    // Runs after the FormProps captions were set, so for this class the passport tab's caption is
    // replaced. It is also the one branch that shows RGPosition, whose choice is stored as
    // DefaultSost.
    if (cutOff_) {
        PageControl->setTabText(PageControl->indexOf(TabSheetPassp), QStringLiteral("Замкнут\\разомкнут"));
        LabelOn->setText(QStringLiteral("Замкнут : "));
        LabelOff->setText(QStringLiteral("Разомкнут : "));
        SelectPasspFrameIO->SetValueCaption(QStringLiteral("Замкнут при :"));
        RGPosition->setVisible(true);
    }
    if (element->inherits("TProtector")) {
        PageControl->setTabText(PageControl->indexOf(TabSheetPassp), QStringLiteral("Установлен\\снят"));
        SelectPasspFrameIO->SetValueCaption(QStringLiteral("Установлен при :"));
    }
    // The truck cell reuses the fault page for the truck's position: the page and its value get
    // new captions and the action frame is taken away. SomethingChanged matches this by leaving
    // OOAction and OOClrClassIndex alone when kru_ is set. The second control page edits the
    // separate block C2.
    if (kru_) {
        PageControl->setTabText(PageControl->indexOf(TabSheetControl), QStringLiteral("Управление выключателем"));
        PageControl->setTabVisible(PageControl->indexOf(TabSheetControl2), true);
        FrameControl2->SetOnChange([this](QObject *) { SomethingChanged(); });
        SelectPasspFrameOO->SetValueCaption(QStringLiteral("Вкачаен при :"));
        PageControl->setTabText(PageControl->indexOf(TabSheetFault), QStringLiteral("Положение тележки"));
        FrameActions1->setVisible(false);
        FrameActions1->setEnabled(false);
        LabelKRU->setVisible(true);
        CBKRU->setVisible(true);
    }
    // The pair 0, 0 means that no position was asked for, and the dialog stays where Qt puts it.
    if (x != 0 || y != 0)
        move(x, y);
    if (!known)
        return;

    // The preview: an element of the same class showing the edited block, without mouse handling.
    QWidget *box = FrameElcProp1->PreviewParent();
    // Creates the object through the meta-object, so the form need not know the concrete class.
    // This works only if that class has an invokable constructor taking a QWidget pointer;
    // otherwise the result is null, the cast gives null as well, and the form goes on without a
    // preview.
    QObject *made = element->metaObject()->newInstance(Q_ARG(QWidget *, box));
    preview_ = qobject_cast<TTemplay2Signals *>(made);
    if (!preview_) {
        delete made;
        return;
    }
    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->CopyProps(*element);
    // Set after CopyProps, which could otherwise overwrite it with the element's own state.
    preview_->Props().Sost = 2;
    preview_->setGeometry(4, 4, element->width(), element->height());
    preview_->SetMouseHandling(false, false, false);
    preview_->show();
    preview_->Redraw();
}

// Loads the controls on the first show only. Later show events, for example after the dialog was
// hidden, must not load them again or attach the handlers a second time.
void TFormTempl::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Copies the preview's block into the controls, then attaches the handlers, then disables Apply
// and clears initialising_. The order matters, since some of the calls used here also enable
// Apply.
void TFormTempl::FormShow() {
    JVMOI::BringFormToDisplay(this);
    PageControl->setCurrentWidget(TabSheetPassp);
    // Without a preview there is nothing to edit, so the form is shown with default controls, no
    // further handlers and Apply disabled.
    if (!preview_ || !element_) {
        ButtonApply->setEnabled(false);
        initialising_ = false;
        return;
    }
    // A reference to the live block and not a copy, so it must not be used once the preview is
    // freed.
    const TBasicPropsInOut &p = preview_->Props();
    const TFormProps &fp = preview_->FormProps();
    if (fp.AllDirections) {
        FrameElcProp1->SetDirection(p.Direction);
        FrameElcProp1->SBAngle0->setEnabled(true);
        FrameElcProp1->SBAngle90->setEnabled(true);
        FrameElcProp1->SBAngle0->setIcon(Glyph(preview_, TTemplay2Signals::ddAngle0));
        FrameElcProp1->SBAngle90->setIcon(Glyph(preview_, TTemplay2Signals::ddAngle90));
    } else {
        // An element with two directions is shown by axis: angles 0 and 180 both select the 180
        // button, angles 90 and 270 both select the 270 button. Only the buttons are set here; a
        // stored angle of 0 remains 0 until ScaleDirectionChanged runs, which then stores the 180
        // of the selected button.
        const bool horizontal =
            p.Direction == TTemplay2Signals::ddAngle0 || p.Direction == TTemplay2Signals::ddAngle180;
        FrameElcProp1->SetDirection(horizontal ? TTemplay2Signals::ddAngle180 : TTemplay2Signals::ddAngle270);
        FrameElcProp1->SBAngle0->setEnabled(false);
        FrameElcProp1->SBAngle90->setEnabled(false);
    }
    FrameElcProp1->SBAngle180->setIcon(Glyph(preview_, TTemplay2Signals::ddAngle180));
    FrameElcProp1->SBAngle270->setIcon(Glyph(preview_, TTemplay2Signals::ddAngle270));

    FrameElcProp1->SetScale(p.Scale);
    // A stored width of 0 is shown as 1. The block keeps its 0 until ScaleDirectionChanged writes
    // the width back.
    FrameElcProp1->SetElWidth(p.ElWidth == 0 ? 1 : p.ElWidth);
    FrameElcProp1->SetUseLink(p.UseLink);
    FrameElcProp1->FrameCBVoltClass1->SetItemIndex(p.ClassVoltageIndex);
    FrameCBVoltClassOn->SetItemIndex(p.IOVClassIndexOn);
    FrameCBVoltClassOff->SetItemIndex(p.IOVClassIndexOff);
    if (p.IOPassport)
        SelectPasspFrameIO->SetPasspHead(p.IOPassport->PasspHead);
    SelectPasspFrameIO->SetValue(p.IOValueSet);
    if (p.OOPassport)
        SelectPasspFrameOO->SetPasspHead(p.OOPassport->PasspHead);
    SelectPasspFrameOO->SetValue(p.OOValueSet);
    FrameActions1->SetAction(p.OOAction);
    FrameActions1->SetClassIndex(p.OOClrClassIndex);
    FrameAddsOpt11->SetAlarmUse(p.IOAlarmUse);
    FrameAddsOpt11->SetViewState(p.IOAlarmViewState);
    FrameAddsOpt11->SetViewColor(p.IOAlarmViewColor);
    FrameAddsOpt11->SetCanFixit(p.IOAlarmCanFixit);
    {
        // State counts from 1 and the list from 0. State 2 selects index 1, and State 0 gives
        // index -1, which is no selection; SomethingChanged adds the one again, so the value
        // survives the round trip.
        const QSignalBlocker block(CBKRU);
        CBKRU->setCurrentIndex(int(p.State) - 1);
    }
    {
        const QSignalBlocker block(ChBUseOutOrder);
        ChBUseOutOrder->setChecked(p.UseOutOrder);
    }
    // Called directly to bring the fault controls in line with the box just loaded. It also
    // enables Apply, which is undone at the end of this method.
    ChBUseOutOrderClick();
    FrameBottom11->SetHideInPrint(p.IsHideInPrint);
    {
        const QSignalBlocker block(CBDiag);
        CBDiag->setChecked(p.UseDiagInNOffSost);
    }
    FrameControl1->SetProps(p.C);
    if (kru_)
        FrameControl2->SetProps(p.C2);
    // For a TCutOff this also loads the position buttons, through ShowPosition.
    ShowLinkState(p.UseLink);

    // The handlers are attached only now, so that loading the values above does not call them.
    FrameElcProp1->SetOnUseLink([this](QObject *) { LinkChanged(); });
    FrameElcProp1->SetOnScaleDirectionChange([this](QObject *) { ScaleDirectionChanged(); });
    const auto changed = [this](QObject *) { SomethingChanged(); };
    FrameElcProp1->FrameCBVoltClass1->SetOnChange(changed);
    FrameCBVoltClassOn->SetOnChange(changed);
    FrameCBVoltClassOff->SetOnChange(changed);
    SelectPasspFrameIO->SetOnChange(changed);
    SelectPasspFrameOO->SetOnChange(changed);
    FrameActions1->SetOnChange(changed);
    FrameAddsOpt11->SetOnSomethingChange(changed);
    FrameBottom11->SetOnChange([this](QObject *) { ChBHideInPrintClick(); });
    // This signal also fires when code changes the index, which is why the index was set earlier
    // under a blocker. The clicked signals below come from the user and not from setChecked.
    connect(CBKRU, &QComboBox::currentIndexChanged, this, [this] { SomethingChanged(); });
    connect(CBDiag, &QCheckBox::clicked, this, [this] { SomethingChanged(); });
    connect(RBClosed, &QRadioButton::clicked, this, [this] { SomethingChanged(); });
    connect(RBOpen, &QRadioButton::clicked, this, [this] { SomethingChanged(); });
    connect(ChBUseOutOrder, &QCheckBox::clicked, this, [this] { ChBUseOutOrderClick(); });

    // Has to follow the ChBUseOutOrderClick call above; otherwise an untouched form would open
    // with Apply enabled and OK would write to the element.
    ButtonApply->setEnabled(false);
    initialising_ = false;
}

void TFormTempl::ShowPosition(bool link) {
    // The disconnector's default position: none while the passports are bound.
    RGPosition->setEnabled(!link);
    auto *group = RBClosed->group();
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // both are cleared and then restored.
    group->setExclusive(false);
    RBClosed->setChecked(false);
    RBOpen->setChecked(false);
    group->setExclusive(true);
    if (!link && preview_) {
        // A DefaultSost of 2 selects RBOpen; 1 and any other value select RBClosed.
        const uint8_t sost = preview_->Props().DefaultSost;
        (sost == 2 ? RBOpen : RBClosed)->setChecked(true);
    }
}

// Passport-bound controls and hand-set ones exclude each other: with the link on, the pages are
// enabled and the truck list is disabled, with it off the reverse holds. Used both when loading
// and from LinkChanged.
void TFormTempl::ShowLinkState(bool link) {
    PageControl->setEnabled(link);
    // A widget disabled by its own call stays disabled when its parent is enabled again, so the
    // direct children are switched with the same flag in both directions.
    for (QWidget *w : TabSheetPassp->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(link);
    if (!link)
        PageControl->setCurrentWidget(TabSheetPassp);
    if (cutOff_)
        ShowPosition(link);
    CBKRU->setEnabled(!link);
}

void TFormTempl::EnableApply() {
    ButtonApply->setEnabled(true);
}

// Collects the controls into the preview in one pass, whichever of them changed. Scale, width and
// direction are not read here; they belong to ScaleDirectionChanged. UseOutOrder is written by
// ChBUseOutOrderClick.
void TFormTempl::SomethingChanged() {
    if (initialising_ || !preview_)
        return;
    TBasicPropsInOut &p = preview_->Props();
    // A class list without a selection reports a negative index, and the old value is then kept.
    // With -1 and an old value of 3 the result is 3, where a plain cast to uint8_t would give 255.
    const auto index = [](const TFrameCBVoltClass *f, uint8_t old) {
        const int i = f->GetItemIndex();
        return i >= 0 ? static_cast<uint8_t>(i) : old;
    };
    p.ClassVoltageIndex = index(FrameElcProp1->FrameCBVoltClass1, p.ClassVoltageIndex);
    p.IOVClassIndexOn = index(FrameCBVoltClassOn, p.IOVClassIndexOn);
    p.IOVClassIndexOff = index(FrameCBVoltClassOff, p.IOVClassIndexOff);
    // The block may have no passport object, so the head is written only where one exists.
    if (p.IOPassport)
        p.IOPassport->PasspHead = SelectPasspFrameIO->GetPasspHead();
    p.IOValueSet = SelectPasspFrameIO->GetValue();
    FrameControl1->GetProps(p.C);
    if (p.OOPassport)
        p.OOPassport->PasspHead = SelectPasspFrameOO->GetPasspHead();
    p.OOValueSet = SelectPasspFrameOO->GetValue();
    // In the truck form the action frame is hidden, so its contents are not taken over and the
    // stored values stay.
    if (!kru_) {
        p.OOAction = static_cast<TActions>(FrameActions1->GetAction());
        p.OOClrClassIndex = index(FrameActions1->FrameCBVoltClass1, p.OOClrClassIndex);
    }
    if (cutOff_) {
        // No item is shown while the passports are bound: the stored position stays.
        if (RBClosed->isChecked())
            p.DefaultSost = 1;
        else if (RBOpen->isChecked())
            p.DefaultSost = 2;
    }
    // The reverse of the loading step: index 0 is stored as 1, index 1 as 2 and no selection as 0.
    if (kru_) {
        FrameControl2->GetProps(p.C2);
        p.State = static_cast<uint8_t>(CBKRU->currentIndex() + 1);
    }
    p.IOAlarmUse = FrameAddsOpt11->GetAlarmUse();
    p.IOAlarmCanFixit = FrameAddsOpt11->GetCanFixit();
    p.IOAlarmViewState = static_cast<TAlarmActions>(FrameAddsOpt11->GetViewState());
    p.IOAlarmViewColor = FrameAddsOpt11->GetViewColor();
    p.UseLink = FrameElcProp1->GetUseLink();
    p.UseDiagInNOffSost = CBDiag->isChecked();
    p.IsHideInPrint = FrameBottom11->GetHideInPrint();
    preview_->Redraw();
    FrameElcProp1->FrameCBVoltClass1->Repaint();
    FrameCBVoltClassOn->Repaint();
    FrameCBVoltClassOff->Repaint();
    EnableApply();
}

// Stores the flag before calling ShowLinkState. For a TCutOff, switching the link on clears both
// position buttons, and switching it off restores them from DefaultSost, which was kept in the
// preview meanwhile.
void TFormTempl::LinkChanged() {
    if (initialising_ || !preview_)
        return;
    const bool link = FrameElcProp1->GetUseLink();
    preview_->Props().UseLink = link;
    preview_->Redraw();
    ShowLinkState(link);
    EnableApply();
}

void TFormTempl::ScaleDirectionChanged() {
    if (initialising_ || !preview_)
        return;
    TBasicPropsInOut &p = preview_->Props();
    p.Scale = FrameElcProp1->GetScale();
    p.ElWidth = static_cast<uint8_t>(FrameElcProp1->GetElWidth());
    // A negative value means that no direction button is pressed, and the stored direction is then
    // kept.
    const int d = FrameElcProp1->GetDirection();
    if (d >= 0)
        p.Direction = static_cast<TDirection>(d);
    preview_->Redraw();
    EnableApply();
}

// Has no initialising_ check because FormShow calls it to set the enabled states. Writing
// UseOutOrder at that moment changes nothing, as the box was just loaded from the same field.
void TFormTempl::ChBUseOutOrderClick() {
    const bool use = ChBUseOutOrder->isChecked();
    if (preview_)
        preview_->Props().UseOutOrder = use;
    SelectPasspFrameOO->SetEnabled(use);
    FrameActions1->CBActions->setEnabled(use);
    // With the box on, the action frame sets its own options through ShowHideOpts; with it off,
    // the class list is disabled directly.
    if (use)
        FrameActions1->ShowHideOpts();
    else
        FrameActions1->FrameCBVoltClass1->SetEnabled(false);
    EnableApply();
}

// Repaints the class lists even without a preview, since they show colours of their own.
void TFormTempl::ChBHideInPrintClick() {
    if (preview_)
        preview_->Props().IsHideInPrint = FrameBottom11->GetHideInPrint();
    // The class editor of the bottom frame may have changed the colours.
    if (preview_)
        preview_->Redraw();
    FrameElcProp1->FrameCBVoltClass1->Repaint();
    FrameCBVoltClassOn->Repaint();
    FrameCBVoltClassOff->Repaint();
    EnableApply();
}

// Reads the controls once more before copying, so a value whose handler has not run is included.
// SomethingChanged enables Apply, so the button must be disabled last; otherwise OK would apply
// the same values again.
void TFormTempl::ButtonApplyClick() {
    if (!preview_ || !element_)
        return;
    SomethingChanged();
    element_->CopyProps(*preview_);
    element_->Redraw();
    ButtonApply->setEnabled(false);
}

// Applies only when something is pending, so OK on an unchanged form leaves the element untouched.
// The preview is freed afterwards, because applying copies from it.
void TFormTempl::ButtonOkClick() {
    if (ButtonApply->isEnabled())
        ButtonApplyClick();
    FreePreview();
    accept();
}

// Nothing has to be undone: changes since the last Apply exist only in the preview, while earlier
// applied ones remain in the element.
void TFormTempl::ButtonCancelClick() {
    FreePreview();
    reject();
}

void TFormTempl::FreePreview() {
    if (!preview_)
        return;
    // The member is cleared before the object is hidden and deleted, so a handler that runs
    // meanwhile sees null and returns. It also makes a second call, such as the one from the
    // destructor, do nothing.
    TTemplay2Signals *p = std::exchange(preview_, nullptr);
    p->hide();
    p->setParent(nullptr);
    delete p;
}
