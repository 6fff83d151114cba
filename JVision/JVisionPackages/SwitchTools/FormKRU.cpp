#include "FormKRU.h"

#include "FormButtons.h"
#include "FrameBottom.h"
#include "FrameComboBoxClassVoltage.h"
#include "FrameElcProps.h"
#include "FrameSelectPassp.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

TFormKRU::TFormKRU(TTemplayKRU *element, QWidget *parent) : QDialog(parent), element_(element) {
    setObjectName(QStringLiteral("FormKRU"));
    setWindowTitle(element->FormCaption());
    setWindowIcon(SwitchToolsIcon(element->FormIcon()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FrameElcProp1 = new TFrameElcProp(this);
    FrameElcProp1->setObjectName(QStringLiteral("FrameElcProp1"));

    LabelPos = new QLabel(QStringLiteral("Положение тележки : "), this);
    CBPos = new QComboBox(this);
    CBPos->setObjectName(QStringLiteral("CBPos"));
    LabelPos->setBuddy(CBPos);

    // The passport page: shown as the cell's form has it, bound to nothing (the cell has no
    // passport), so its controls are disabled.
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->addTab(QStringLiteral("Запитана\\В резерве"));
    TabControl1->addTab(QStringLiteral("Неисправность"));
    TabControl1->setDrawBase(true);
    TabPage = new QFrame(this);
    TabPage->setObjectName(QStringLiteral("TabPage"));
    static_cast<QFrame *>(TabPage)->setFrameShape(QFrame::StyledPanel);
    SelectPasspFrame1 = new TSelectPasspFrame(TabPage);
    SelectPasspFrame1->setObjectName(QStringLiteral("SelectPasspFrame1"));
    SelectPasspFrame1->SetValueButtonsVisible(false);
    ChBUse = new QCheckBox(QStringLiteral("Использовать"), TabPage);
    ChBUse->setObjectName(QStringLiteral("ChBUse"));
    ChBUse->setVisible(false);
    GroupBoxAdds = new QGroupBox(QStringLiteral(" Доп. свойства "), TabPage);
    GroupBoxAdds->setObjectName(QStringLiteral("GroupBoxAdds"));
    FrameCBVoltClass2 = new TFrameCBVoltClass(GroupBoxAdds);
    FrameCBVoltClass2->setObjectName(QStringLiteral("FrameCBVoltClass2"));
    FrameCBVoltClass2->Init(0);
    CBLineType = new QComboBox(GroupBoxAdds);
    CBLineType->setObjectName(QStringLiteral("CBLineType"));
    CBLineType->addItems({QStringLiteral("Сплошной"), QStringLiteral("Тире")});
    CBLineType->setCurrentIndex(0);
    auto *adds = new QHBoxLayout(GroupBoxAdds);
    adds->addWidget(FrameCBVoltClass2, 1);
    adds->addWidget(CBLineType);
    auto *page = new QVBoxLayout(TabPage);
    page->addWidget(SelectPasspFrame1);
    page->addWidget(ChBUse);
    page->addWidget(GroupBoxAdds);
    page->addStretch();
    TabPage->setEnabled(false);

    FrameBottom11 = new TFrameBottom1(this);
    FrameBottom11->setObjectName(QStringLiteral("FrameBottom11"));

    const switchtools::TFormButtons buttons = switchtools::MakeFormButtons(this, QStringLiteral("Ok"));
    ButtonOk = buttons.Ok;
    ButtonCancel = buttons.Cancel;
    ButtonApply = buttons.Apply;

    auto *pos = new QHBoxLayout;
    pos->addWidget(LabelPos);
    pos->addWidget(CBPos, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(FrameElcProp1);
    layout->addLayout(pos);
    layout->addWidget(TabControl1);
    layout->addWidget(TabPage, 1);
    layout->addWidget(FrameBottom11);
    layout->addLayout(buttons.Row);
    // 285 x 454, or what the texts need in the desktop's font.
    setFixedSize(sizeHint().expandedTo(QSize(285, 454)));

    // The preview: an element of the same class (a plain cell for a class without its own
    // constructor), owned by the form.
    QWidget *box = FrameElcProp1->PreviewParent();
    QObject *made = element->metaObject()->newInstance(Q_ARG(QWidget *, box));
    preview_ = qobject_cast<TTemplayKRU *>(made);
    if (!preview_) {
        delete made;
        preview_ = new TTemplayKRU(box);
    }
    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview_->SetProps(element->Props());
    preview_->setGeometry(4, 4, element->width(), element->height());
    preview_->show();
    preview_->DrawOnce();
    preview_->update();

    FrameElcProp1->SetOnScaleDirectionChange([this](QObject *) { SomethingChanged(); });
    FrameElcProp1->FrameCBVoltClass1->SetOnChange([this](QObject *) { SomethingChanged(); });
    FrameBottom11->SetOnChange([this](QObject *) { HideInPrintChanged(); });
    connect(CBPos, &QComboBox::currentIndexChanged, this, [this] { SomethingChanged(); });
    connect(ButtonOk, &QPushButton::clicked, this, &TFormKRU::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormKRU::ButtonCancelClick);
    connect(ButtonApply, &QPushButton::clicked, this, &TFormKRU::ButtonApplyClick);
}

TFormKRU::~TFormKRU() = default;

void TFormKRU::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (initialising_)
        FormShow();
}

void TFormKRU::FormShow() {
    JVMOI::BringFormToDisplay(this);
    const TTemplayKRU::TBasicProps &p = preview_->Props();
    const bool horizontal = TTemplayKRU::Horizontal(p.Direction);
    FrameElcProp1->SetDirection(horizontal ? TTemplayKRU::ddAngle180 : TTemplayKRU::ddAngle270);
    FrameElcProp1->SBAngle0->setEnabled(false);
    FrameElcProp1->SBAngle90->setEnabled(false);
    const auto glyph = [this](int direction) {
        QPixmap bitmap(22, 22);
        bitmap.fill(Qt::white);
        {
            QPainter painter(&bitmap);
            platform::gdi::PainterCanvas canvas(painter, QApplication::palette());
            canvas.SetPenColor(platform::color::clBlack);
            preview_->DrawGlyph(canvas, direction);
        }
        return QIcon(bitmap);
    };
    FrameElcProp1->SBAngle180->setIcon(glyph(TTemplayKRU::ddAngle0));
    FrameElcProp1->SBAngle270->setIcon(glyph(TTemplayKRU::ddAngle90));
    FrameElcProp1->SetScale(p.Scale);
    FrameElcProp1->SetUseLink(p.UseLink);
    FrameElcProp1->CheckBoxUseLink->setEnabled(false);
    FrameElcProp1->RxSEWidth->setEnabled(false);
    FrameElcProp1->FrameCBVoltClass1->SetItemIndex(p.ClassVoltageIndex);
    {
        const QSignalBlocker block(CBPos);
        CBPos->clear();
        CBPos->addItems({QStringLiteral("Рабочее"), QStringLiteral("Ремонтное"), QStringLiteral("Испытуемое")});
        CBPos->setCurrentIndex(static_cast<int>(p.Position));
    }
    FrameBottom11->SetHideInPrint(p.IsHideInPrint);
    ButtonApply->setEnabled(false);
    initialising_ = false;
}

void TFormKRU::SomethingChanged() {
    if (initialising_)
        return;
    TTemplayKRU::TBasicProps p = preview_->Props();
    p.Scale = FrameElcProp1->GetScale();
    if (CBPos->currentIndex() >= 0)
        p.Position = static_cast<TTemplayKRU::TPosition>(CBPos->currentIndex());
    const int cls = FrameElcProp1->FrameCBVoltClass1->GetItemIndex();
    if (cls >= 0)
        p.ClassVoltageIndex = static_cast<uint8_t>(cls);
    if (FrameElcProp1->SBAngle180->isChecked())
        p.Direction = TTemplayKRU::ddAngle0;
    else if (FrameElcProp1->SBAngle270->isChecked())
        p.Direction = TTemplayKRU::ddAngle90;
    preview_->SetProps(p);
    preview_->update();
    ButtonApply->setEnabled(true);
}

void TFormKRU::HideInPrintChanged() {
    if (initialising_)
        return;
    TTemplayKRU::TBasicProps p = preview_->Props();
    p.IsHideInPrint = FrameBottom11->GetHideInPrint();
    preview_->SetProps(p);
    // The class editor of the bottom frame may have changed the colours.
    preview_->update();
    FrameElcProp1->FrameCBVoltClass1->Repaint();
    ButtonApply->setEnabled(true);
}

void TFormKRU::ButtonApplyClick() {
    element_->SetProps(preview_->Props());
    element_->DrawOnce();
    element_->update();
    ButtonApply->setEnabled(false);
}

void TFormKRU::ButtonOkClick() {
    if (ButtonApply->isEnabled())
        ButtonApplyClick();
    accept();
}

void TFormKRU::ButtonCancelClick() {
    reject();
}
