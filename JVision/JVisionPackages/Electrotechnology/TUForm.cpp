/*
 * Edits the settings of one metering point object in a modal dialog, with a preview table that
 * stands in for the object's own table until the changes are applied. The constructor copies the
 * object's address, decimals, font and background into the controls, and the handlers then alter
 * only the dialog's state. The enabled state of BtnApply doubles as the "something is pending"
 * flag: handlers switch it on, Apply writes everything to the object and switches it off, and OK
 * applies only when it is on. The dialog binds passports into slots of its own, so choosing
 * another point leaves the object's slots alone until Apply.
 */
#include "TUForm.h"

#include "EtMain.h"
#include "etTU.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTreeWidget>

namespace et {

namespace {
// Returns the widget with its concrete type, so creation, naming and positioning fit in one
// assignment. A null name leaves the object name unset, as for the plain captions.
template <class W> W *place(W *w, const char *name, int x, int y, int width, int height) {
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}
} // namespace

TTUForm::TTUForm(TetTU *object) : QDialog(nullptr), object_(object) {
    setObjectName(QStringLiteral("TUForm"));
    setFont(TFont().toQFont());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral(" Свойства объекта \"Точка учета\""));
    setFixedSize(451, 437);
    TUTableFrame1 = place(new TTUTableFrame(this), "TUTableFrame1", 4, 4, 443, 146);
    place(new QLabel(QStringLiteral("Точка учета"), this), nullptr, 4, 163, 200, 15);
    EdPasspGroupName = place(new QLineEdit(this), "EdPasspGroupName", 4, 180, 420, 21);
    EdPasspGroupName->setReadOnly(true);
    BtnPasspGroupName = place(new QPushButton(QStringLiteral("..."), this), "BtnPasspGroupName", 427, 180, 21, 21);
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(13);
    bold.setBold(true);
    BtnPasspGroupName->setFont(bold);
    BtnPasspGroupName->setToolTip(QStringLiteral("Выбрать группу паспортов"));
    ElTree1 = place(new QTreeWidget(this), "ElTree1", 4, 204, 443, 129);
    ElTree1->setHeaderLabels({QStringLiteral("N"), QStringLiteral("Ид-р"), QStringLiteral("Название"), QStringLiteral("Тип"),
                              QStringLiteral("Шифр"), QStringLiteral("Ед.измер")});
    ElTree1->setRootIsDecorated(false);
    const int widths[6] = {48, 48, 130, 100, 45, 50};
    for (int c = 0; c < 6; ++c)
        ElTree1->setColumnWidth(c, widths[c]);
    BtnLblsFont = place(new QPushButton(QStringLiteral("Шрифт"), this), "BtnLblsFont", 4, 353, 62, 23);
    BtnLblsFont->setToolTip(QStringLiteral("Выбрать шрифт для подписей к векторам"));
    auto *scroll = place(new QScrollArea(this), "ScrollBox1", 72, 337, 204, 55);
    StaticText1 = new QLabel(QStringLiteral("Пример надписи"));
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    // The scroll area takes ownership of the label, which was created without a parent. It does
    // not resize its widget by default, so adjustSize has to follow each font change or the longer
    // sample text would be cut.
    scroll->setWidget(StaticText1);
    place(new QLabel(QStringLiteral("Знаков после запятой"), this), nullptr, 285, 343, 118, 15);
    RxSpEdDecimal = place(new QSpinBox(this), "RxSpEdDecimal", 406, 339, 41, 21);
    RxSpEdDecimal->setRange(0, 10);
    CheckBox1 = place(new QCheckBox(QStringLiteral("Цвет фона"), this), "CheckBox1", 286, 370, 84, 17);
    BtnClr = place(new QPushButton(QStringLiteral("Изменить"), this), "BtnClr", 371, 367, 76, 23);
    BtnClr->setEnabled(false);
    BtnOk = place(new QPushButton(QStringLiteral("ОК"), this), "BtnOk", 211, 408, 75, 25);
    BtnOk->setDefault(true);
    BtnCncl = place(new QPushButton(QStringLiteral("Отмена"), this), "BtnCncl", 291, 408, 75, 25);
    BtnApply = place(new QPushButton(QStringLiteral("Применить"), this), "BtnApply", 371, 408, 76, 25);

    // The object's values.
    TUTableFrame1->SetAddress(object->PStationID, object->PJLogicAddr, object->PTUAddr);
    // Needs the address set just before, because the passport paths are built from the point's
    // name.
    TUTableFrame1->BindPassports(&slots_);
    TUTableFrame1->Decimals = object->PDecimal;
    RxSpEdDecimal->setValue(object->PDecimal);
    sampleFont_ = object->PFont;
    StaticText1->setFont(sampleFont_.toQFont());
    StaticText1->adjustSize();
    CheckBox1->setChecked(object->PUseBkColor);
    BtnClr->setEnabled(object->PUseBkColor);
    TUTableFrame1->SetTableFont(sampleFont_);
    TUTableFrame1->PUseBkColor = object->PUseBkColor;
    TUTableFrame1->PBkColor = object->PBkColor;
    FillPassportList();
    // A new object starts with Apply enabled, so pressing OK at once still writes the settings to
    // it.
    BtnApply->setEnabled(object->NewObject);

    // Connected only after the controls have their initial values; otherwise setValue above could
    // enable Apply for an object nobody has changed.
    connect(RxSpEdDecimal, &QSpinBox::valueChanged, this, [this] { SomethingChange(); });
    connect(TUTableFrame1->ElTree1, &QTreeWidget::itemClicked, this, [this] { SomethingChange(); });
    connect(TUTableFrame1->ElTree1->header(), &QHeaderView::sectionClicked, this, [this](int) { SomethingChange(); });
    connect(BtnPasspGroupName, &QPushButton::clicked, this, [this] {
        if (!HostPicker)
            return;
        // Local copies whose addresses go to the picker as integers. The frame keeps its old
        // address when the picker returns false, and takes the three values over only on success.
        uint8_t station = TUTableFrame1->Station(), controller = TUTableFrame1->Controller();
        uint16_t point = TUTableFrame1->Point();
        if (!HostPicker->SelectTU(reinterpret_cast<intptr_t>(&station), reinterpret_cast<intptr_t>(&controller),
                                  reinterpret_cast<intptr_t>(&point)))
            return;
        TUTableFrame1->SetAddress(station, controller, point);
        TUTableFrame1->BindPassports(&slots_);
        FillPassportList();
        BtnApply->setEnabled(true);
    });
    connect(BtnLblsFont, &QPushButton::clicked, this, [this] {
        if (!HostFontDialog || !HostFontDialog->SelectFont(sampleFont_))
            return;
        StaticText1->setFont(sampleFont_.toQFont());
        StaticText1->adjustSize();
        TUTableFrame1->SetTableFont(sampleFont_);
        SomethingChange();
    });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        BtnClr->setEnabled(CheckBox1->isChecked());
        TUTableFrame1->PUseBkColor = CheckBox1->isChecked();
        TUTableFrame1->ApplyRowColours();
        BtnApply->setEnabled(true);
    });
    // The picker works on a copy of the colour, so a cancelled choice leaves the preview's
    // background as it was.
    connect(BtnClr, &QPushButton::clicked, this, [this] {
        TColor c = TUTableFrame1->PBkColor;
        if (!HostColorDialog || !HostColorDialog->SelectColor(c))
            return;
        SomethingChange();
        TUTableFrame1->PBkColor = c;
        TUTableFrame1->PUseBkColor = CheckBox1->isChecked();
        TUTableFrame1->ApplyRowColours();
    });
    connect(BtnApply, &QPushButton::clicked, this, [this] { Apply(); });
    // With nothing pending the object is not rebuilt, yet the dialog still ends as accepted.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (BtnApply->isEnabled())
            Apply();
        accept();
    });
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
}

// Adds one line for a slot of the dialog's own set. The tint follows the phase, slot % 4: slot 5
// (Ub) gives 1, the green of phase B, while a remainder of 3 has an invalid colour and stays
// untinted.
void TTUForm::addRow(int slot, bool tint) {
    const QColor tints[4] = {QColor(255, 255, 128), QColor(128, 255, 128), QColor(255, 128, 128), QColor()};
    auto *item = new QTreeWidgetItem(ElTree1);
    item->setText(0, TTUTableFrame::SlotName(slot));
    TPasspInfo info;
    const TETPassp &p = slots_[size_t(slot)];
    if (HostPicker && p.Defined() && HostPicker->GetPasspInfo(&p.Head->PasspHead, &info)) {
        item->setText(1, QString::number(p.Head->PasspHead.PasspID));
        item->setText(2, info.ParamName);
        item->setText(3, info.PasspTypeName);
        item->setText(4, info.Cipher);
        item->setText(5, info.Units);
        if (tint && tints[slot % 4].isValid())
            for (int c = 0; c < 6; ++c)
                item->setBackground(c, tints[slot % 4]);
    } else {
        // The slot's name stays in column 0, so a passport that was not found can still be
        // identified.
        for (int c = 1; c < 6; ++c)
            item->setText(c, QStringLiteral("?"));
    }
}

// Rebuilds the preview and the list for the frame's current address. The masks must follow
// BuildTable, which turns every column mark off and every row on, and Relayout must follow the
// masks because they decide what is shown. The masks come from the object, not from marks clicked
// in the dialog.
void TTUForm::FillPassportList() {
    TUTableFrame1->ClearTable();
    EdPasspGroupName->setText(TUTableFrame1->MeteringPointName());
    TUTableFrame1->BuildTable(true);
    TUTableFrame1->ApplyColumnMask(object_->PCheckCols());
    TUTableFrame1->ApplyRowMask(object_->PCheckRows());
    TUTableFrame1->Relayout();
    TUTableFrame1->ShowSample();
    ElTree1->clear();
    // Slots 3 and 7 are left out: the table shows no text for 3 and computes 7 from the three
    // phase voltages. That leaves 22 lines here and 8 energies below.
    for (int s = 0; s < 24; ++s)
        if (s != 3 && s != 7)
            addRow(s, true);
    for (int s = 24; s < 32; ++s)
        addRow(s, false);
}

// Decimals has to reach the frame before ShowSample, which formats the numbers with it.
void TTUForm::SomethingChange() {
    TUTableFrame1->Decimals = RxSpEdDecimal->value();
    TUTableFrame1->ShowSample();
    BtnApply->setEnabled(true);
}

// Writes the dialog's state to the object in dependency order: the address first, since binding
// looks passports up by the point's name, then the slots, since BuildTable reads the units from
// them, then the masks, since they act on the rebuilt rows and columns. Font and visibility come
// before Relayout, which measures them, and FitColumns then hands out the pixels Relayout left
// over.
void TTUForm::Apply() {
    TetTU *e = object_;
    e->ClearTable();
    e->SetAddress(TUTableFrame1->Station(), TUTableFrame1->Controller(), TUTableFrame1->Point());
    e->PStationID = TUTableFrame1->Station();
    e->PJLogicAddr = TUTableFrame1->Controller();
    e->PTUAddr = TUTableFrame1->Point();
    // The object binds its own slots by a fresh lookup; nothing is copied from the dialog's
    // slots_.
    e->BindPassports(&e->OwnSlots());
    e->BuildTable(false);
    e->SetPCheckCols(TUTableFrame1->ColumnMask());
    e->SetPCheckRows(TUTableFrame1->RowMask());
    e->PDecimal = quint8(RxSpEdDecimal->value());
    e->Decimals = e->PDecimal;
    e->PUseBkColor = CheckBox1->isChecked();
    e->PBkColor = TUTableFrame1->PBkColor;
    e->NewObject = false;
    e->ApplyRowColours();
    e->SetTableFont(sampleFont_);
    e->ShowSample();
    e->Relayout();
    e->FitColumns();
    BtnApply->setEnabled(false);
}

// Runs the dialog modally near the given point and returns true only for OK. Settings already
// written with the Apply button stay in the object even if the dialog is then cancelled.
bool ShowTUForm(TetTU *object, int x, int y) {
    TTUForm form(object);
    form.move(x + 2, y + 2);
    JVMOI::BringFormToDisplay(&form);
    const bool ok = form.exec() == QDialog::Accepted;
    if (ok)
        object->ShowSample();
    return ok;
}

} // namespace et
