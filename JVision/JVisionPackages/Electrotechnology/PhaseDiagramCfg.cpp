/*
 * Builds and runs the modal settings dialog of the diagram. The constructor creates the pages,
 * loads the diagram's current values and then connects most of the handlers, so that loading does
 * not count as an edit. Edits stay in the widgets and in font_ until OK or Apply calls TakeOver,
 * which writes them to the diagram and repaints it. The fifteen frames share their index with the
 * diagram's Slots() and kGroupSuffixes, and both ways of binding passports, by group or one by
 * one, depend on that. The host's pickers are reached through pointers that are tested before use,
 * so without them the buttons do nothing.
 */
#include "PhaseDiagramCfg.h"

#include "AllPowerVectorCfg.h"
#include "EtMain.h"
#include "FramePassp.h"
#include "PhaseDiagram.h"
#include "Platform/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

namespace et {

namespace {
// Shared by both window titles, so the first Apply on a new object changes just the words in front
// of the name.
const QString kName = QStringLiteral("\"Пофазная векторная диаграмма\"");
}

// The diagram must be non-null and outlive the form, because it is read here and written by
// TakeOver. The dialog has no parent, so its creator owns it; ShowPhaseDiagramCfg keeps it on the
// stack.
TfrmPhaseDiagramCfg::TfrmPhaseDiagramCfg(TPhaseDiagram *diagram, bool adding)
    : QDialog(nullptr), diagram_(diagram), adding_(adding) {
    setObjectName(QStringLiteral("frmPhaseDiagramCfg"));
    setFont(TFont().toQFont());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle((adding ? QStringLiteral("Добавление объекта ") : QStringLiteral("Свойства объекта ")) + kName);

    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    ElTrTabs = new QListWidget(this);
    ElTrTabs->setObjectName(QStringLiteral("ElTrTabs"));
    ElTrTabs->setFixedWidth(85);
    // The row number is passed straight to the page stack, so these items must stay in the order
    // in which the pages are added: settings, phases A, B, C, angles.
    ElTrTabs->addItems({QStringLiteral("Настройки"), QStringLiteral("Фаза A"), QStringLiteral("Фаза B"),
                        QStringLiteral("Фаза C"), QStringLiteral("Углы")});
    PageControl = new QStackedWidget(this);
    outer->addWidget(ElTrTabs, 0, 0);
    outer->addWidget(PageControl, 0, 1);

    // Settings.
    auto *common = new QWidget;
    common->setObjectName(QStringLiteral("TbSheetCommon"));
    auto *gc = new QGridLayout(common);
    auto *groupBox = new QGroupBox(common);
    auto *gg = new QGridLayout(groupBox);
    ChBoxFromPasspGroup = new QCheckBox(QStringLiteral("Привязка к группе паспортов"), groupBox);
    EdPasspGroupName = new QLineEdit(groupBox);
    EdPasspGroupName->setReadOnly(true);
    BtnPasspGroupName = new QPushButton(QStringLiteral("..."), groupBox);
    QFont bold = BtnPasspGroupName->font();
    bold.setBold(true);
    BtnPasspGroupName->setFont(bold);
    BtnPasspGroupName->setToolTip(QStringLiteral("Выбрать группу паспортов"));
    BtnPasspGroupName->setFixedWidth(24);
    gg->addWidget(ChBoxFromPasspGroup, 0, 0, 1, 2);
    gg->addWidget(EdPasspGroupName, 1, 0);
    gg->addWidget(BtnPasspGroupName, 1, 1);
    gc->addWidget(groupBox, 0, 0, 1, 3);
    ChBoxShowAxis = new QCheckBox(QStringLiteral("Отображать оси"), common);
    ChBoxShowAxis->setChecked(true);
    gc->addWidget(ChBoxShowAxis, 1, 0, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("Толщина векторов"), common), 2, 0);
    RxSpEdVectorsWidth = new QSpinBox(common);
    // The lower bound agrees with SetPVectorsWidth, which turns anything below 1 into 1.
    RxSpEdVectorsWidth->setRange(1, 9999);
    gc->addWidget(RxSpEdVectorsWidth, 2, 1);
    gc->addWidget(new QLabel(QStringLiteral("Шрифт для подписей"), common), 3, 0);
    BtnLblsFont = new QPushButton(QStringLiteral("Шрифт"), common);
    BtnLblsFont->setToolTip(QStringLiteral("Выбрать шрифт для подписей к векторам"));
    gc->addWidget(BtnLblsFont, 3, 1);
    auto *back = new QGroupBox(QStringLiteral(" Цвет фона "), common);
    auto *gb = new QGridLayout(back);
    RdBtnBackTransp = new QRadioButton(QStringLiteral("Прозрачный"), back);
    RdBtnColorBack = new QRadioButton(QStringLiteral("Заданный"), back);
    auto *radios = new QButtonGroup(back);
    radios->addButton(RdBtnBackTransp);
    radios->addButton(RdBtnColorBack);
    RdBtnBackTransp->setChecked(true);
    ShpColorBack = new TColorSwatch(back);
    BtnColorBack = new QPushButton(QStringLiteral("Изменить"), back);
    BtnColorBack->setToolTip(QStringLiteral("Изменить цвет фона"));
    gb->addWidget(RdBtnBackTransp, 0, 0);
    gb->addWidget(RdBtnColorBack, 1, 0);
    gb->addWidget(ShpColorBack, 1, 1);
    gb->addWidget(BtnColorBack, 1, 2);
    gc->addWidget(back, 4, 0, 1, 3);
    ChBoxShowFrmVals = new QCheckBox(QStringLiteral("Отображать окошко значений по щелчку на объекте"), common);
    ChBoxShowFrmVals->setChecked(true);
    gc->addWidget(ChBoxShowFrmVals, 5, 0, 1, 3);
    gc->setRowStretch(6, 1);
    PageControl->addWidget(common);

    // The order I, U, P, Q is the slot order inside a phase; changing it would put a caption over
    // another slot's passport.
    const QString captions[4] = {QStringLiteral(" Паспорт тока I "), QStringLiteral(" Паспорт напряжения U "),
                                 QStringLiteral(" Паспорт активной мощности P "),
                                 QStringLiteral(" Паспорт реактивной мощности Q ")};
    const QString titles[3] = {QStringLiteral("Фаза А"), QStringLiteral("Фаза B"), QStringLiteral("Фаза C")};
    // Frame index is 4 * k + i. For k = 1 and i = 2 that is 6, the active power of phase B, placed
    // at grid row 2, column 0, since row 0 holds the title and the colour controls.
    for (int k = 0; k < 3; ++k) {
        auto *page = new QWidget;
        // Gives TbSheetPhaseA, TbSheetPhaseB and TbSheetPhaseC for k = 0, 1, 2.
        page->setObjectName(QStringLiteral("TbSheetPhase%1").arg(QChar('A' + k)));
        auto *g = new QGridLayout(page);
        g->setContentsMargins(2, 2, 2, 2);
        auto *title = new QLabel(titles[k], page);
        QFont f = title->font();
        f.setBold(true);
        f.setUnderline(true);
        title->setFont(f);
        auto *row = new QHBoxLayout;
        row->addWidget(title);
        row->addStretch(1);
        row->addWidget(new QLabel(QStringLiteral("Цвет векторов"), page));
        ShpVectorColor[size_t(k)] = new TColorSwatch(page);
        row->addWidget(ShpVectorColor[size_t(k)]);
        auto *btn = new QPushButton(QStringLiteral("Изменить"), page);
        btn->setToolTip(QStringLiteral("Изменить цвет вектора"));
        row->addWidget(btn);
        g->addLayout(row, 0, 0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            Frames[size_t(4 * k + i)] = new TFramePassp(captions[i], page);
            g->addWidget(Frames[size_t(4 * k + i)], 1 + i / 2, i % 2);
        }
        // A local copy of the pointer, so both lambdas capture this page's swatch by value and do
        // not depend on k after the loop has ended.
        TColorSwatch *sw = ShpVectorColor[size_t(k)];
        connect(btn, &QPushButton::clicked, this, [this, sw] { chooseColor(sw); });
        connect(sw, &TColorSwatch::Released, this, [this, sw] { chooseColor(sw); });
        PageControl->addWidget(page);
    }
    auto *angles = new QWidget;
    angles->setObjectName(QStringLiteral("TbSheetAngles"));
    auto *ga = new QGridLayout(angles);
    ga->setContentsMargins(2, 2, 2, 2);
    const QString angleCaptions[3] = {QStringLiteral(" Паспорт угла м/у напряжениями фаз A и B "),
                                      QStringLiteral(" Паспорт угла м/у напряжениями фаз A и C "),
                                      QStringLiteral(" Паспорт угла м/у напряжениями фаз B и C ")};
    for (int i = 0; i < 3; ++i) {
        // The angles follow the 12 phase frames: index 12 is A-B, 13 is A-C and 14 is B-C, as in
        // the captions above.
        Frames[size_t(12 + i)] = new TFramePassp(angleCaptions[i], angles);
        ga->addWidget(Frames[size_t(12 + i)], i / 2, i % 2);
    }
    PageControl->addWidget(angles);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnApply = new QPushButton(QStringLiteral("Применить"), this);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    buttons->addWidget(BtnApply);
    outer->addLayout(buttons, 1, 0, 1, 2);
    // Has to come after all pages and buttons are in the layout, because the size hint takes them
    // into account. 616 x 277 is the minimum; larger fonts enlarge the dialog.
    setFixedSize(std::max(616, sizeHint().width()), std::max(277, sizeHint().height()));

    connect(ElTrTabs, &QListWidget::currentRowChanged, PageControl, &QStackedWidget::setCurrentIndex);
    // Connected before the values are loaded. If filling a frame reports a change, the Apply state
    // set at the end of loading overrides it.
    for (TFramePassp *f : Frames)
        f->SetOnChange([this](QObject *) { enableApply(); });

    // The diagram's values.
    if (diagram->AlphaBlend())
        setWindowOpacity(diagram->AlphaBlendValue() / 255.0);
    ElTrTabs->setCurrentRow(0);
    ChBoxFromPasspGroup->setChecked(diagram->PFromPasspGroup);
    EdPasspGroupName->setText(diagram->PPasspGroupName);
    // In group mode the frames show what the group name resolves to now, not the heads held by the
    // slots.
    if (diagram->PFromPasspGroup) {
        FillFromGroup();
    } else {
        // The array holds pointers to the diagram's own slots, and each slot must have a head,
        // since it is dereferenced without a test.
        const auto all = diagram->Slots();
        for (size_t i = 0; i < all.size(); ++i)
            Frames[i]->ShowPassp(all[i]->Head->PasspHead);
    }
    for (int k = 0; k < 3; ++k)
        ShpVectorColor[size_t(k)]->SetColor(diagram->Phases[k].Color);
    // The spin box's valueChanged is connected further down, so setting the stored width here does
    // not enable Apply.
    RxSpEdVectorsWidth->setValue(diagram->PVectorsWidth());
    // A working copy: the font picker changes this one, and the diagram keeps its own until
    // TakeOver.
    font_ = diagram->PLblsFont;
    (diagram->PBackTransp ? RdBtnBackTransp : RdBtnColorBack)->setChecked(true);
    ShpColorBack->SetColor(diagram->PColorBack);
    ShpColorBack->setEnabled(!diagram->PBackTransp);
    BtnColorBack->setEnabled(!diagram->PBackTransp);
    ChBoxShowAxis->setChecked(diagram->PShowAxis);
    ChBoxShowFrmVals->setChecked(diagram->PShowFrmVals);
    const bool fromGroup = ChBoxFromPasspGroup->isChecked();
    EdPasspGroupName->setEnabled(fromGroup);
    BtnPasspGroupName->setEnabled(fromGroup);
    // In group mode the passports follow from the group name, so picking them singly is locked.
    for (TFramePassp *f : Frames)
        f->BtnParamPicker->setEnabled(!fromGroup);
    // Comes after loading to give Apply a known state: a new object can be applied as it stands,
    // an existing one after a first change.
    BtnApply->setEnabled(adding);

    // Uses clicked and not toggled, because clicked is not emitted by setChecked, so setting the
    // box from code does not refill the frames.
    connect(ChBoxFromPasspGroup, &QCheckBox::clicked, this, [this] { groupClick(); });
    connect(BtnPasspGroupName, &QPushButton::clicked, this, [this] {
        if (!HostPicker)
            return;
        QString path;
        // The choice comes back in path. An empty path leaves the name, the frames and the Apply
        // button as they were.
        HostPicker->SelectPassportsGroup(EdPasspGroupName->text(), path);
        if (path.isEmpty())
            return;
        EdPasspGroupName->setText(path);
        FillFromGroup();
        enableApply();
    });
    connect(RxSpEdVectorsWidth, &QSpinBox::valueChanged, this, [this] { enableApply(); });
    connect(ChBoxShowAxis, &QCheckBox::clicked, this, [this] { enableApply(); });
    connect(BtnLblsFont, &QPushButton::clicked, this, [this] {
        if (HostFontDialog && HostFontDialog->SelectFont(font_))
            enableApply();
    });
    for (QRadioButton *r : {RdBtnBackTransp, RdBtnColorBack})
        connect(r, &QRadioButton::clicked, this, [this] {
            // Both radio buttons share this handler. The check state has settled by the time
            // clicked is emitted, so testing one of them is enough whichever was pressed.
            const bool user = RdBtnColorBack->isChecked();
            ShpColorBack->setEnabled(user);
            BtnColorBack->setEnabled(user);
            if (user)
                ShpColorBack->setCursor(Qt::PointingHandCursor);
            else
                ShpColorBack->unsetCursor();
            enableApply();
        });
    connect(BtnColorBack, &QPushButton::clicked, this, [this] { chooseColor(ShpColorBack); });
    connect(ShpColorBack, &TColorSwatch::Released, this, [this] { chooseColor(ShpColorBack); });
    // Writes the values even if Apply has just done so; repeating it stores the same settings
    // again.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        TakeOver();
        accept();
    });
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    // Apply keeps the dialog open. Once a new object has been applied the title changes to the one
    // for existing objects; adding_ itself stays true, so later presses set the same title again.
    connect(BtnApply, &QPushButton::clicked, this, [this] {
        TakeOver();
        BtnApply->setEnabled(false);
        if (adding_)
            setWindowTitle(QStringLiteral("Свойства объекта ") + kName);
    });
}

void TfrmPhaseDiagramCfg::enableApply() { BtnApply->setEnabled(true); }

// Switching the group off leaves the frames as they are, so passports found through the group
// become the starting point for choosing them singly.
void TfrmPhaseDiagramCfg::groupClick() {
    const bool on = ChBoxFromPasspGroup->isChecked();
    EdPasspGroupName->setEnabled(on);
    BtnPasspGroupName->setEnabled(on);
    for (TFramePassp *f : Frames)
        f->BtnParamPicker->setEnabled(!on);
    if (on)
        FillFromGroup();
    enableApply();
}

// Looks up one passport per frame and changes just the frames; the diagram is untouched until
// TakeOver. The suffix is appended directly to the group name, so any separator has to be part of
// the suffix.
void TfrmPhaseDiagramCfg::FillFromGroup() {
    for (size_t i = 0; i < Frames.size(); ++i) {
        // An all-zero head stands for no passport here. It is what a frame gets when there is no
        // picker or the name is not found.
        TPasspHead head{0, 0, 0, 0};
        if (HostPicker &&
            !HostPicker->GetPasspByFullPath(EdPasspGroupName->text() + QString::fromLatin1(TPhaseDiagram::kGroupSuffixes[i]),
                                            &head))
            head = TPasspHead{0, 0, 0, 0};
        Frames[i]->ShowPassp(head);
    }
}

// Serves the phase colours and the background. The enabled test matters for the background swatch,
// which is disabled while the background is transparent.
void TfrmPhaseDiagramCfg::chooseColor(TColorSwatch *swatch) {
    if (!HostColorDialog || !swatch->isEnabled())
        return;
    // The dialog works on a copy, so a cancelled choice leaves the swatch and Apply unchanged.
    TColor c = swatch->Color;
    if (HostColorDialog->SelectColor(c)) {
        swatch->SetColor(c);
        enableApply();
    }
}

// Writes the whole form to the diagram, whether or not a given field was edited. In group mode the
// frames are not read; in single mode the diagram's old group name is kept.
void TfrmPhaseDiagramCfg::TakeOver() {
    diagram_->PFromPasspGroup = ChBoxFromPasspGroup->isChecked();
    if (diagram_->PFromPasspGroup) {
        // The name has to be stored before the lookup, which takes no argument and works from the
        // diagram's own state.
        diagram_->PPasspGroupName = EdPasspGroupName->text();
        diagram_->FindPasspsInGroup();
    } else {
        const auto all = diagram_->Slots();
        for (size_t i = 0; i < all.size(); ++i)
            all[i]->SetHead(Frames[i]->Passp());
    }
    for (int k = 0; k < 3; ++k)
        diagram_->Phases[k].Color = ShpVectorColor[size_t(k)]->Color;
    // Goes through the setter to keep the lower limit of 1.
    diagram_->SetPVectorsWidth(RxSpEdVectorsWidth->value());
    diagram_->PLblsFont = font_;
    diagram_->PBackTransp = RdBtnBackTransp->isChecked();
    diagram_->PColorBack = ShpColorBack->Color;
    diagram_->PShowAxis = ChBoxShowAxis->isChecked();
    diagram_->PShowFrmVals = ChBoxShowFrmVals->isChecked();
    // The assignments above do not repaint, so a single update here covers them all.
    diagram_->update();
    // Nothing sets this back to false, so Apply followed by Cancel still counts as a change.
    takenOver_ = true;
}

// Blocks until the dialog closes. The result is true if settings were written at least once, even
// when the user then cancelled; an exception is shown in a message box and gives false.
bool ShowPhaseDiagramCfg(TPhaseDiagram *diagram, bool adding, int x, int y) {
    const QString caption = QStringLiteral("Пофазная векторная диаграмма - Ошибка!");
    try {
        TfrmPhaseDiagramCfg form(diagram, adding);
        // Shifts the dialog by two pixels from the given point: 100, 50 becomes 102, 52.
        form.move(x + 2, y + 2);
        JVMOI::BringFormToDisplay(&form);
        form.exec();
        // Read while the form still exists; it is destroyed on leaving the try block.
        return form.TakenOver();
    } catch (const std::exception &e) {
        platform::showMessageBox(caption, QStringLiteral("Ошибка при настройке объекта:\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        platform::showMessageBox(caption, QStringLiteral("Ошибка при настройке объекта:\n"));
    }
    return false;
}

} // namespace et
