/*
 * Edits one control record: whether control is allowed, an optional separate passport, and the
 * texts and colours for the values 1 and 0. SetProps loads a record into the widgets without
 * reporting a change, and GetProps collects it back. In between, user edits update the dependent
 * controls and reach the owner through one callback. The colours live in color1_ and color0_,
 * since the panels only display them.
 */
#include "FrameCntrl.h"

#include "SwitchToolsRegisterAllClasses.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace switchtools {

namespace {

QLineEdit *makeEdit(QWidget *parent, const char *name) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// A page of two rows "caption edit [panel]".
QWidget *makePage(QWidget *parent, const QString &caption1, QLineEdit *edit1, QLabel *panel1, const QString &caption0,
                  QLineEdit *edit0, QLabel *panel0) {
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    // Adding a widget to the grid reparents it to the page, though the edits were created with the
    // frame as parent; disabling the page therefore disables them too.
    grid->addWidget(new QLabel(caption1, page), 0, 0);
    grid->addWidget(edit1, 0, 1);
    grid->addWidget(new QLabel(caption0, page), 1, 0);
    grid->addWidget(edit0, 1, 1);
    if (panel1)
        grid->addWidget(panel1, 0, 2);
    if (panel0)
        grid->addWidget(panel0, 1, 2);
    grid->setRowStretch(2, 1);
    return page;
}

} // namespace

TFrameControl::TFrameControl(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameControl"));
    CBEnableControl = new QCheckBox(QStringLiteral("Разрешить управление"), this);
    CBEnableControl->setObjectName(QStringLiteral("CBEnableControl"));
    CBUseControlPassp = new QCheckBox(QStringLiteral("Отдельный управляющий паспорт "), this);
    CBUseControlPassp->setObjectName(QStringLiteral("CBUseControlPassp"));
    FrameControlPassp = new TSelectPasspFrame(this);
    FrameControlPassp->setObjectName(QStringLiteral("FrameControlPassp"));
    FrameControlPassp->Kind = pt_Discret;
    FrameControlPassp->SetValueButtonsVisible(false);
    LabelInfo = new QLabel(QStringLiteral("Текст в окне управления"), this);
    ControlInfoEdit = makeEdit(this, "ControlInfoEdit");
    LabelInfo->setBuddy(ControlInfoEdit);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ControlTxt1Edit = makeEdit(this, "ControlTxt1Edit");
    ControlTxt0Edit = makeEdit(this, "ControlTxt0Edit");
    ControlColor1Panel = new QLabel(this);
    ControlColor1Panel->setObjectName(QStringLiteral("ControlColor1Panel"));
    // ControlColorPanelClick reads this tag to tell the colour for 1 from the colour for 0.
    ControlColor1Panel->setProperty("Tag", 1);
    ControlColor0Panel = new QLabel(this);
    ControlColor0Panel->setObjectName(QStringLiteral("ControlColor0Panel"));
    ControlColor0Panel->setProperty("Tag", 0);
    for (QLabel *panel : {ControlColor1Panel, ControlColor0Panel}) {
        panel->setFixedSize(40, 20);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAutoFillBackground(true);
        panel->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the frame watches its mouse events through
        // eventFilter.
        panel->installEventFilter(this);
    }
    ControlCmd1Edit = makeEdit(this, "ControlCmd1Edit");
    ControlCmd0Edit = makeEdit(this, "ControlCmd0Edit");
    ControlCnf1Edit = makeEdit(this, "ControlCnf1Edit");
    ControlCnf0Edit = makeEdit(this, "ControlCnf0Edit");
    ControlEvt1Edit = makeEdit(this, "ControlEvt1Edit");
    ControlEvt0Edit = makeEdit(this, "ControlEvt0Edit");
    PageControl1->addTab(makePage(PageControl1, QStringLiteral("При 1"), ControlTxt1Edit, ControlColor1Panel,
                                  QStringLiteral("При 0"), ControlTxt0Edit, ControlColor0Panel),
                         QStringLiteral("Текст"));
    PageControl1->addTab(makePage(PageControl1, QStringLiteral("Запись 1"), ControlCmd1Edit, nullptr,
                                  QStringLiteral("Запись 0"), ControlCmd0Edit, nullptr),
                         QStringLiteral("Кнопки"));
    PageControl1->addTab(makePage(PageControl1, QStringLiteral("Запись 1"), ControlCnf1Edit, nullptr,
                                  QStringLiteral("Запись 0"), ControlCnf0Edit, nullptr),
                         QStringLiteral("Подтверждения"));
    PageControl1->addTab(makePage(PageControl1, QStringLiteral("Запись 1"), ControlEvt1Edit, nullptr,
                                  QStringLiteral("Запись 0"), ControlEvt0Edit, nullptr),
                         QStringLiteral("События"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CBEnableControl);
    layout->addWidget(CBUseControlPassp);
    layout->addWidget(FrameControlPassp);
    layout->addWidget(LabelInfo);
    layout->addWidget(ControlInfoEdit);
    layout->addWidget(PageControl1);

    // Dependent controls are updated before the callback, so the listener finds them already in
    // their new state.
    connect(CBEnableControl, &QCheckBox::toggled, this, [this] {
        CBEnableControlClick();
        changed();
    });
    connect(CBUseControlPassp, &QCheckBox::toggled, this, [this] {
        CBUseControlPasspClick();
        changed();
    });
    // textEdited, unlike textChanged, is not emitted by setText, which lets SetProps fill these
    // fields without reporting edits.
    for (QLineEdit *e : {ControlInfoEdit, ControlTxt1Edit, ControlTxt0Edit, ControlCmd1Edit, ControlCmd0Edit,
                         ControlCnf1Edit, ControlCnf0Edit, ControlEvt1Edit, ControlEvt0Edit})
        connect(e, &QLineEdit::textEdited, this, &TFrameControl::changed);
    FrameControlPassp->SetOnChange([this](QObject *) { changed(); });
    showColor(ControlColor1Panel, color1_);
    showColor(ControlColor0Panel, color0_);
    CBEnableControlClick();
}

void TFrameControl::changed() {
    if (onChange_)
        onChange_(this);
}

void TFrameControl::showColor(QLabel *panel, TColor color) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    panel->setPalette(p);
}

void TFrameControl::SetProps(const TCntrl &set) {
    set_ = set;
    // The passport's contents go into the frame's own object and set_ is pointed at it, so a later
    // GetProps() without an argument writes the chosen head there, not into the caller's passport.
    passport_.Assign(set.Passport);
    set_.Passport = &passport_;
    {
        // These blockers end with the inner braces; they stop both toggled handlers from reporting
        // a half-loaded frame.
        const QSignalBlocker b1(CBEnableControl), b2(CBUseControlPassp);
        CBEnableControl->setChecked(set.Use);
        CBUseControlPassp->setChecked(set.UseSeparate);
    }
    // The passport selector has its own callback into changed(), so onChange_ is emptied while the
    // head is loaded and put back afterwards. changed() does nothing with an empty callback.
    const TFrameChangeEvent keep = std::exchange(onChange_, {});
    FrameControlPassp->SetPasspHead(passport_.PasspHead);
    onChange_ = keep;
    ControlInfoEdit->setText(set.Info);
    ControlTxt1Edit->setText(set.Txt1);
    ControlTxt0Edit->setText(set.Txt0);
    ControlCmd1Edit->setText(set.Cmd1);
    ControlCmd0Edit->setText(set.Cmd0);
    ControlCnf1Edit->setText(set.Cnf1);
    ControlCnf0Edit->setText(set.Cnf0);
    ControlEvt1Edit->setText(set.Evt1);
    ControlEvt0Edit->setText(set.Evt0);
    color1_ = set.Clr1;
    color0_ = set.Clr0;
    showColor(ControlColor1Panel, color1_);
    showColor(ControlColor0Panel, color0_);
    // The blocked toggles skipped this step, so the enabled states are worked out here from the
    // loaded boxes.
    CBEnableControlClick();
}

TCntrl TFrameControl::GetProps() const {
    // Starting from the stored record carries over any field that has no control here.
    TCntrl set = set_;
    GetProps(set);
    return set;
}

void TFrameControl::GetProps(TCntrl &set) const {
    set.Use = CBEnableControl->isChecked();
    set.UseSeparate = CBUseControlPassp->isChecked();
    // A record with no passport is filled in all the same, only without the chosen head.
    if (set.Passport)
        set.Passport->PasspHead = FrameControlPassp->GetPasspHead();
    set.Info = ControlInfoEdit->text();
    set.Txt1 = ControlTxt1Edit->text();
    set.Clr1 = color1_;
    set.Txt0 = ControlTxt0Edit->text();
    set.Clr0 = color0_;
    set.Cmd1 = ControlCmd1Edit->text();
    set.Cmd0 = ControlCmd0Edit->text();
    set.Cnf1 = ControlCnf1Edit->text();
    set.Cnf0 = ControlCnf0Edit->text();
    set.Evt1 = ControlEvt1Edit->text();
    set.Evt0 = ControlEvt0Edit->text();
}

void TFrameControl::CBEnableControlClick() {
    const bool use = CBEnableControl->isChecked();
    CBUseControlPassp->setEnabled(use);
    // The pages are disabled one by one instead of the tab widget, so the tabs can still be
    // switched to read the settings.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setEnabled(use);
    LabelInfo->setEnabled(use);
    ControlInfoEdit->setEnabled(use);
    CBUseControlPasspClick();
}

void TFrameControl::CBUseControlPasspClick() {
    // The passport row needs both boxes. With control off and the separate passport ticked, on is
    // false, but the tick itself stays and takes effect again once control is enabled.
    const bool on = CBEnableControl->isChecked() && CBUseControlPassp->isChecked();
    FrameControlPassp->SetEnabled(on);
    FrameControlPassp->ChoosePasspBitBtn->setEnabled(on);
    FrameControlPassp->PasspInfoBitBtn->setEnabled(on);
}

void TFrameControl::ControlColorPanelClick(QLabel *panel) {
    // Event filters see the mouse release before the label does, even a disabled one, so a click
    // on a page switched off by CBEnableControlClick is refused here.
    if (!panel->isEnabled())
        return;
    const bool one = panel->property("Tag").toInt() == 1;
    TColor color = one ? color1_ : color0_;
    bool chosen = false;
    try {
        if (IJVColorDialog *dialog = JVColorDialog)
            chosen = dialog->SelectColor(color);
    } catch (...) {
        // An exception counts as a cancelled choice: the local color is dropped and the stored one
        // stays.
        chosen = false;
    }
    if (!chosen)
        return;
    (one ? color1_ : color0_) = color;
    showColor(panel, color);
    changed();
}

bool TFrameControl::eventFilter(QObject *watched, QEvent *event) {
    // A left-button release delivered to either panel is taken as a click and consumed; other
    // events go on to the base class.
    if ((watched == ControlColor1Panel || watched == ControlColor0Panel) &&
        event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ControlColorPanelClick(static_cast<QLabel *>(watched));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace switchtools
