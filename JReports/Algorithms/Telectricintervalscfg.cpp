/*
 * Builds the settings dialog for the interval algorithm on top of the tabs and buttons that
 * TAlgDialog supplies. The constructor adds its own controls, gives the base two hooks (where the
 * point list is, how to copy control values into an algorithm), and then loads the current
 * settings. Button ids and combo indexes are the same numbers as the stored type codes, so the
 * order of the choices is part of the data format.
 */
#include "Telectricintervalscfg.h"

#include "ArifmCfg.h"
#include "FrameTUs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Telectricintervals.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace jreports {

TfrmElectricIntervalsCfg::TfrmElectricIntervalsCfg(TElectricIntervals &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::TUs, parent ? parent : RpMain) {
    setObjectName("frmElectricIntervalsCfg");
    HelpContext = 87;
    BtnTest->hide();
    BtnCancel->setObjectName("BtnCncl");
    TabRange->setObjectName("TbSheetInt");
    TabParams->setObjectName("TbSheetTUs");
    TabOuts->setObjectName("TbSheetOuts");
    TabCmnOuts->setObjectName("TbSheetCmnOuts");
    frameTUs->setObjectName("frmTUs");

    // The base must give TabRange a box layout, because the cast below is unchecked. Index 3
    // places the row after the first three entries of that layout.
    auto *row = new QHBoxLayout;
    LblStep = new QLabel(QStringLiteral("Шаг интервала"), TabRange);
    LblStep->setObjectName("LblStep");
    RxSpEdStep = new QSpinBox(TabRange);
    RxSpEdStep->setObjectName("RxSpEdStep");
    RxSpEdStep->setRange(1, 9999);
    RxSpEdStep->setValue(30);
    LblStepMins = new QLabel(QStringLiteral("мин."), TabRange);
    LblStepMins->setObjectName("LblStepMins");
    LblStep->setBuddy(RxSpEdStep);
    row->addWidget(LblStep);
    row->addWidget(RxSpEdStep);
    row->addWidget(LblStepMins);
    row->addStretch(1);
    static_cast<QBoxLayout *>(TabRange->layout())->insertLayout(3, row);

    ChBoxApplyKT = new QCheckBox(QStringLiteral("Производить умножение на коэффициент трансформации"), TabOuts);
    ChBoxApplyKT->setObjectName("ChBoxApplyKT");
    ChBoxApplyKT->setChecked(true);
    TabOuts->layout()->addWidget(ChBoxApplyKT);

    RdGrpTypeDateOut = new QGroupBox(QStringLiteral(" Заполнять дату "), TabCmnOuts);
    RdGrpTypeDateOut->setObjectName("RdGrpTypeDateOut");
    auto *dates = new QHBoxLayout(RdGrpTypeDateOut);
    TypeDateOutButtons = new QButtonGroup(this);
    const char *dateItems[2] = {"Всегда", "При смене суток"};
    // The loop index becomes the button id, so checkedId() yields the TypeDateOut code directly: 0
    // for every row, 1 for a change of day.
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(dateItems[i]), RdGrpTypeDateOut);
        b->setObjectName(QStringLiteral("RdBtnTypeDateOut%1").arg(i));
        TypeDateOutButtons->addButton(b, i);
        dates->addWidget(b);
    }
    TabCmnOuts->layout()->addWidget(RdGrpTypeDateOut);
    auto *times = new QHBoxLayout;
    LblTypeTimeOut = new QLabel(QStringLiteral("Заполнять время"), TabCmnOuts);
    CmbBoxTypeTimeOut = new QComboBox(TabCmnOuts);
    CmbBoxTypeTimeOut->setObjectName("CmbBoxTypeTimeOut");
    // Item order must stay begin, end, range, since the index is stored as TypeTimeOut.
    CmbBoxTypeTimeOut->addItems({QStringLiteral("Начало интервала"), QStringLiteral("Конец интервала"),
                                 QStringLiteral("Временной диапазон")});
    LblTypeTimeOut->setBuddy(CmbBoxTypeTimeOut);
    times->addWidget(LblTypeTimeOut);
    times->addWidget(CmbBoxTypeTimeOut, 1);
    static_cast<QBoxLayout *>(TabCmnOuts->layout())->addLayout(times);

    TUsOf = [](TAlgoritm &a) { return &static_cast<TElectricIntervals &>(a).TUs; };
    // The values go into the algorithm passed in, which need not be the one the constructor
    // received. The hook captures this, so it can be used only while the dialog exists.
    ApplyClassSettings = [this](TAlgoritm &t) {
        auto &e = static_cast<TElectricIntervals &>(t);
        e.Step = RxSpEdStep->value();
        e.ApplyKT = ChBoxApplyKT->isChecked();
        e.TypeDateOut = TypeDateOutButtons->checkedId() != 0 ? 1 : 0;
        const int time = CmbBoxTypeTimeOut->currentIndex();
        e.TypeTimeOut = time == 0 ? 0 : time == 1 ? 1 : 2;
    };
    ShowAlgorithm();
    // These setters replace the provisional values given at creation. The spin box clamps to
    // 1..9999, so a stored step of 0 is shown as 1 and is written back as 1.
    RxSpEdStep->setValue(algorithm.Step);
    ChBoxApplyKT->setChecked(algorithm.ApplyKT);
    // Folding any nonzero code to 1 keeps button() from returning null for an id that was not
    // added.
    TypeDateOutButtons->button(algorithm.TypeDateOut != 0 ? 1 : 0)->setChecked(true);
    CmbBoxTypeTimeOut->setCurrentIndex(algorithm.TypeTimeOut == 0 ? 0 : algorithm.TypeTimeOut == 1 ? 1 : 2);
    setMinimumSize(424, 334);
    resize(560, 460);
    CentreOnMainForm(*this);
}

int ConfigureElectricIntervals(TElectricIntervals &algorithm, bool adding) {
    TfrmElectricIntervalsCfg dialog(algorithm, adding);
    return dialog.exec();
}

} // namespace jreports
