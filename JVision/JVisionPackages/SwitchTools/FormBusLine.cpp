/*
 * Lets the user edit the settings of a bus or line element on a copy, work_, which reaches the
 * element only through ApplyClick. The two passport tabs share one set of controls: TabChanged
 * stores the controls into the half of work_ they were showing, then loads the other half. Edits
 * enable the Apply button, and its enabled state is what tells OkClick that something is still to
 * be written. While loading_ is set, changes made by the code itself do not count as edits. Cancel
 * leaves the element as the last Apply made it.
 */
#include "FormBusLine.h"

#include "FormButtons.h"
#include "FrameBottom.h"
#include "FrameComboBoxClassVoltage.h"
#include "FrameSelectPassp.h"
#include "SwitchToolsRegisterAllClasses.h"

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
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidth = 267;
constexpr int kHeightLinked = 425;
constexpr int kHeightUnlinked = 177;

const char *const kTwoColour = "Двухцветный";

// The pictures of the direction choice: a bar across or down a 24 x 16 box.
QIcon DirectionIcon(bool vertical) {
    QPixmap pixmap(24, 16);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon. Both bars are
        // 3 pixels thick: 11 to 14 across, 7 to 10 down.
        QPainter p(&pixmap);
        platform::gdi::PainterCanvas canvas(p);
        canvas.SetBrushColor(platform::color::clNavy);
        if (vertical)
            canvas.FillRect(11, 1, 14, 15);
        else
            canvas.FillRect(2, 7, 22, 10);
    }
    return QIcon(pixmap);
}

// The widget's row stays while it is hidden, so the page does not jump between its looks.
void RetainSizeWhenHidden(QWidget *w) {
    QSizePolicy keep = w->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    w->setSizePolicy(keep);
}

// The position in the list is the line type number stored in the settings: 0 solid, 1 dashed, 2
// two-colour. New types therefore belong at the end.
QComboBox *LineTypeCombo(QWidget *parent, const char *name, bool twoColour) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItem(QStringLiteral("Сплошной"));
    c->addItem(QStringLiteral("Пунктир"));
    if (twoColour)
        c->addItem(QString::fromUtf8(kTwoColour));
    return c;
}

// A line type the list can show; one it cannot shows no item.
void ShowLineType(QComboBox *c, int type) {
    c->setCurrentIndex(type >= 0 && type < c->count() ? type : -1);
}

// The counterpart of ShowLineType: with no item selected the old number is kept. A stored type 7
// shows as an empty box and is still 7 after Apply.
int ReadLineType(const QComboBox *c, int current) {
    return c->currentIndex() >= 0 ? c->currentIndex() : current;
}

} // namespace

// The element is read at once and written at Apply, so it must not be null and must outlive the
// dialog, which does not own it.
TFormBusLine::TFormBusLine(TBusLine *element, QWidget *parent) : QDialog(parent), element_(element) {
    setObjectName(QStringLiteral("FormBusLine"));
    setWindowTitle(QStringLiteral("Свойства элемента \"Шина, Линия\""));
    setWindowIcon(SwitchToolsIcon(QStringLiteral("BUS")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The compact dialog font the sizes are made for.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);
    work_ = element_->Settings();

    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    CBDirection = new QComboBox(this);
    CBDirection->setObjectName(QStringLiteral("CBDirection"));
    CBDirection->addItem(DirectionIcon(false), QStringLiteral("Горизонтальное"));
    CBDirection->addItem(DirectionIcon(true), QStringLiteral("Вертикальное"));
    // The basic line has no two-colour choice; that one belongs to the first passport tab alone.
    CBBasicType = LineTypeCombo(this, "CBBasicType", false);
    RxSEBusWidth = new QSpinBox(this);
    RxSEBusWidth->setObjectName(QStringLiteral("RxSEBusWidth"));
    RxSEBusWidth->setRange(1, 100);
    RxSEBusWidth->setValue(3);
    FrameCBVoltClass1 = new TFrameCBVoltClass(this);
    FrameCBVoltClass1->setObjectName(QStringLiteral("FrameCBVoltClass1"));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->addWidget(label("Направление:"), 0, 0);
    grid->addWidget(CBDirection, 0, 1, 1, 3);
    grid->addWidget(label("Тип:"), 1, 0);
    grid->addWidget(CBBasicType, 1, 1);
    grid->addWidget(label("Толщина:"), 1, 2, Qt::AlignRight);
    grid->addWidget(RxSEBusWidth, 1, 3);
    grid->addWidget(label("Раб. напряж-е:"), 2, 0);
    grid->addWidget(FrameCBVoltClass1, 2, 1, 1, 3);
    grid->setColumnStretch(1, 1);

    CheckBoxUseLink = new QCheckBox(QStringLiteral("Использовать привязку к паспортам"), this);
    CheckBoxUseLink->setObjectName(QStringLiteral("CheckBoxUseLink"));

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->addTab(QStringLiteral("Паспорт1 - Запитана"));
    TabControl1->addTab(QStringLiteral("Паспорт2 - Разрыв"));
    TabControl1->setExpanding(false);
    TabControl1->setDrawBase(false);
    TabPage = new QWidget(this);
    TabPage->setObjectName(QStringLiteral("TabPage"));
    SelectPasspFrame1 = new TSelectPasspFrame(TabPage);
    SelectPasspFrame1->setObjectName(QStringLiteral("SelectPasspFrame1"));
    SelectPasspFrame1->Kind = pt_Discret;
    ChBUseOutOrder = new QCheckBox(QStringLiteral("Использовать"), TabPage);
    ChBUseOutOrder->setObjectName(QStringLiteral("ChBUseOutOrder"));
    RetainSizeWhenHidden(ChBUseOutOrder);
    GBAdds = new QGroupBox(TabPage);
    GBAdds->setObjectName(QStringLiteral("GBAdds"));
    CBLineType = LineTypeCombo(GBAdds, "CBLineType", true);
    FrameCBVoltClass2 = new TFrameCBVoltClass(GBAdds);
    FrameCBVoltClass2->setObjectName(QStringLiteral("FrameCBVoltClass2"));
    FrameCBVoltClass3 = new TFrameCBVoltClass(GBAdds);
    FrameCBVoltClass3->setObjectName(QStringLiteral("FrameCBVoltClass3"));
    RetainSizeWhenHidden(FrameCBVoltClass3);
    auto *adds = new QGridLayout(GBAdds);
    adds->setContentsMargins(4, 2, 4, 4);
    adds->setSpacing(2);
    adds->addWidget(CBLineType, 0, 0);
    adds->addWidget(FrameCBVoltClass2, 0, 1);
    adds->addWidget(FrameCBVoltClass3, 1, 1);
    adds->setColumnStretch(1, 1);
    auto *page = new QVBoxLayout(TabPage);
    page->setContentsMargins(4, 2, 4, 2);
    page->setSpacing(2);
    page->addWidget(ChBUseOutOrder);
    page->addWidget(SelectPasspFrame1);
    page->addWidget(GBAdds);
    page->addStretch();
    TabPage->setAutoFillBackground(true);
    TabPage->setBackgroundRole(QPalette::Base);

    FrameBottom11 = new TFrameBottom1(this);
    FrameBottom11->setObjectName(QStringLiteral("FrameBottom11"));
    const switchtools::TFormButtons row = switchtools::MakeFormButtons(this, QStringLiteral("Ok"));
    ButtonOk = row.Ok;
    ButtonCancel = row.Cancel;
    ButtonApply = row.Apply;
    row.Row->setSpacing(4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addLayout(grid);
    layout->addWidget(CheckBoxUseLink);
    layout->addWidget(TabControl1);
    layout->addWidget(TabPage, 1);
    // Takes up the spare height when the passport page is hidden, so the bottom rows stay at the
    // lower edge.
    layout->addStretch();
    layout->addWidget(FrameBottom11);
    layout->addLayout(row.Row);

    connect(ButtonApply, &QPushButton::clicked, this, &TFormBusLine::ApplyClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormBusLine::OkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Comes last, because it fills and connects the controls created above.
    LoadControls();
}

TFormBusLine::~TFormBusLine() = default;

void TFormBusLine::showEvent(QShowEvent *event) {
    // The controls are polished now: their room is known.
    ShowPassportPages(TabPage->isVisibleTo(this));
    QDialog::showEvent(event);
    JVMOI::BringFormToDisplay(this);
}

// Fills the controls first and connects them afterwards. It makes the connections itself, so a
// second call would have each change handled twice.
void TFormBusLine::LoadControls() {
    loading_ = true;
    CBDirection->setCurrentIndex(work_.DrawDirection == TBusLine::ddVertical ? 1 : 0);
    ShowLineType(CBBasicType, work_.BasicLineType);
    // A width outside the spin box's range is brought into it: 0 shows as 1, and 1 is what the
    // next Apply writes if the user leaves it.
    RxSEBusWidth->setValue(std::clamp<int>(work_.BusWidth, 1, 100));
    FrameCBVoltClass1->Init(work_.ClassVoltageIndex);
    FrameCBVoltClass2->Init(work_.VClassIndexP1);
    FrameCBVoltClass3->Init(work_.VClassIndexP3);
    FrameBottom11->SetHideInPrint(work_.IsHideInPrint);
    CheckBoxUseLink->setChecked(work_.UseLink);
    ChBUseOutOrder->setChecked(work_.UsePassp2);
    page_ = 0;
    TabControl1->setCurrentIndex(0);
    LoadPage(0);

    connect(CBDirection, &QComboBox::currentIndexChanged, this, &TFormBusLine::SomethingChanged);
    connect(CBBasicType, &QComboBox::currentIndexChanged, this, &TFormBusLine::SomethingChanged);
    connect(RxSEBusWidth, &QSpinBox::valueChanged, this, &TFormBusLine::SomethingChanged);
    for (TFrameCBVoltClass *f : {FrameCBVoltClass1, FrameCBVoltClass2, FrameCBVoltClass3})
        f->SetOnChange([this](QObject *) { SomethingChanged(); });
    SelectPasspFrame1->SetOnChange([this](QObject *) { SomethingChanged(); });
    FrameBottom11->SetOnChange([this](QObject *) { SomethingChanged(); });
    connect(CBLineType, &QComboBox::currentIndexChanged, this, &TFormBusLine::LineTypeChanged);
    connect(TabControl1, &QTabBar::currentChanged, this, &TFormBusLine::TabChanged);
    // clicked, unlike toggled, answers the user only, so setChecked in code does not run the
    // handler.
    connect(CheckBoxUseLink, &QCheckBox::clicked, this, &TFormBusLine::UseLinkClick);
    connect(ChBUseOutOrder, &QCheckBox::clicked, this, &TFormBusLine::UseOutOrderClick);

    ShowPassportPages(work_.UseLink);
    WriteGroupCaption();
    // Nothing differs from the element yet, so Ok without an edit writes nothing.
    ButtonApply->setEnabled(false);
    loading_ = false;
}

// The common end of nearly all edits: it refreshes what depends on them and enables Apply. Most
// values stay in the controls until StorePage or ApplyClick collects them.
void TFormBusLine::SomethingChanged() {
    if (loading_)
        return;
    WriteGroupCaption();
    work_.IsHideInPrint = FrameBottom11->GetHideInPrint();
    for (TFrameCBVoltClass *f : {FrameCBVoltClass1, FrameCBVoltClass2, FrameCBVoltClass3})
        f->Repaint();
    ButtonApply->setEnabled(true);
}

void TFormBusLine::WriteGroupCaption() {
    if (TabControl1->currentIndex() == 0) {
        // The caption names the value that means "not energized", the opposite of the one set: a
        // true value gives 0, a false one gives 1.
        const int notEnergized = SelectPasspFrame1->GetValue() ? 0 : 1;
        GBAdds->setTitle(QStringLiteral(" При %1 (если не запитана) ").arg(notEnergized));
    } else {
        GBAdds->setTitle(QStringLiteral(" При разрыве "));
    }
}

void TFormBusLine::LineTypeChanged() {
    // The third voltage class is the second colour of a two-colour line, so it shows only on the
    // first tab with that type chosen.
    FrameCBVoltClass3->setVisible(page_ == 0 && CBLineType->currentText() == QString::fromUtf8(kTwoColour));
    SomethingChanged();
}

// Takes the page as an argument because the controls may still show the old tab when the tab bar
// is already on the new one. The check box for the second passport is not stored here but in
// ApplyClick.
void TFormBusLine::StorePage(int page) {
    const TPasspHead head = SelectPasspFrame1->GetPasspHead();
    const bool value = SelectPasspFrame1->GetValue();
    if (page == 0) {
        work_.Passport1 = head;
        work_.ValueP1Set = value;
        work_.VClassIndexP1 = static_cast<uint8_t>(FrameCBVoltClass2->GetItemIndex());
        work_.LineTypeP1 = ReadLineType(CBLineType, work_.LineTypeP1);
        work_.VClassIndexP3 = static_cast<uint8_t>(FrameCBVoltClass3->GetItemIndex());
    } else {
        work_.Passport2 = head;
        work_.ValueP2Set = value;
        work_.VClassIndexP2 = static_cast<uint8_t>(FrameCBVoltClass2->GetItemIndex());
        work_.LineTypeP2 = ReadLineType(CBLineType, work_.LineTypeP2);
    }
}

void TFormBusLine::LoadPage(int page) {
    // LoadControls calls this while it is loading itself; putting back the earlier value keeps its
    // guard up until it has finished.
    const bool wasLoading = loading_;
    loading_ = true;
    const bool first = page == 0;
    SelectPasspFrame1->SetPasspHead(first ? work_.Passport1 : work_.Passport2);
    const bool value = first ? work_.ValueP1Set : work_.ValueP2Set;
    SelectPasspFrame1->SetValue(value);
    FrameCBVoltClass2->SetItemIndex(first ? work_.VClassIndexP1 : work_.VClassIndexP2);
    if (first) {
        // The shared list holds three types on the first tab and two on the second. The count is
        // checked so that loading the same page again neither adds the item twice nor removes
        // another.
        if (CBLineType->count() == 2)
            CBLineType->addItem(QString::fromUtf8(kTwoColour));
        ShowLineType(CBLineType, work_.LineTypeP1);
        FrameCBVoltClass3->SetItemIndex(work_.VClassIndexP3);
        FrameCBVoltClass3->setVisible(CBLineType->currentText() == QString::fromUtf8(kTwoColour));
    } else {
        if (CBLineType->count() == 3)
            CBLineType->removeItem(2);
        ShowLineType(CBLineType, work_.LineTypeP2);
        FrameCBVoltClass3->setVisible(false);
    }
    ChBUseOutOrder->setVisible(!first);
    ChBUseOutOrder->setEnabled(!first);
    // Reads page_, not the argument, so page_ must already name the page being loaded.
    EnablePage();
    loading_ = wasLoading;
}

void TFormBusLine::EnablePage() {
    // The first passport is always open to editing, the second only while its check box is set.
    const bool on = page_ == 0 || ChBUseOutOrder->isChecked();
    SelectPasspFrame1->SetEnabled(on);
    GBAdds->setEnabled(on);
    CBLineType->setEnabled(on);
    for (TFrameCBVoltClass *f : {FrameCBVoltClass2, FrameCBVoltClass3})
        f->SetEnabled(on);
}

void TFormBusLine::TabChanged(int index) {
    // The order matters: store under the old page_, then switch it, then load. With page_ changed
    // first, the values of one passport would land in the other. Changing tabs is no edit, so
    // Apply keeps its state.
    StorePage(page_);
    page_ = index;
    LoadPage(index);
    WriteGroupCaption();
}

void TFormBusLine::UseLinkClick() {
    ShowPassportPages(CheckBoxUseLink->isChecked());
    ButtonApply->setEnabled(true);
}

// Shows or hides both parts of the tab area and fits the form to what is left.
void TFormBusLine::ShowPassportPages(bool on) {
    TabControl1->setVisible(on);
    TabPage->setVisible(on);
    // The form's heights, taller only where this platform's controls need more room.
    layout()->invalidate();
    // Measured after the visibility is set, since hidden widgets take no room in the layout. With
    // the page shown, a need of 440 gives 440, while a need of 400 gives 425.
    const int needed = layout()->minimumSize().height();
    setFixedSize(kClientWidth, std::max(on ? kHeightLinked : kHeightUnlinked, needed));
}

void TFormBusLine::UseOutOrderClick() {
    EnablePage();
    // The box is a setting of its own: Ok must not drop it.
    SomethingChanged();
}

// Collects the controls into work_ and hands it over as a whole.
void TFormBusLine::ApplyClick() {
    work_.DrawDirection = CBDirection->currentIndex() == 1 ? TBusLine::ddVertical : TBusLine::ddHorizontal;
    work_.BusWidth = static_cast<uint8_t>(RxSEBusWidth->value());
    work_.ClassVoltageIndex = static_cast<uint8_t>(FrameCBVoltClass1->GetItemIndex());
    work_.BasicLineType = ReadLineType(CBBasicType, work_.BasicLineType);
    // Only the tab in view is still unsaved; the other was stored when the user left it.
    StorePage(page_);
    work_.IsHideInPrint = FrameBottom11->GetHideInPrint();
    work_.UseLink = CheckBoxUseLink->isChecked();
    work_.UsePassp2 = ChBUseOutOrder->isChecked();
    element_->SetSettings(work_);
    element_->update();
    // Marks the edits as written, so a following Ok does not write them again.
    ButtonApply->setEnabled(false);
}

void TFormBusLine::OkClick() {
    if (ButtonApply->isEnabled())
        ApplyClick();
    // Closes with mrOk even when nothing was changed.
    done(mrOk);
}
