/*
 * Adds the step length, its unit and the clipping of period ends to the range tab of the common
 * algorithm dialog. The constructor fills the controls from the algorithm, and ApplyClassSettings
 * carries their values back.
 */
#include "Taveragetablecfg.h"

#include "ArifmCfg.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Taveragetable.h"
#include "Tvaluelistcfg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace jreports {

TfrmAverageTableCfg::TfrmAverageTableCfg(TAverageTable &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::Params, parent ? parent : RpMain) {
    setObjectName("frmAverageTableCfg");
    HelpContext = 80;
    BtnTest->hide();
    auto *row = new QHBoxLayout;
    LblStep = new QLabel(QStringLiteral("Период следования данных в таблице"), TabRange);
    row->addWidget(LblStep);
    RxSpEdStep = new QSpinBox(TabRange);
    RxSpEdStep->setObjectName("RxSpEdStep");
    // The lower bound keeps a step chosen here from reaching the fallback to 1 in Execute.
    RxSpEdStep->setRange(1, 9999);
    RxSpEdStep->setValue(1);
    row->addWidget(RxSpEdStep);
    CBoxTypeStep = new QComboBox(TabRange);
    CBoxTypeStep->setObjectName("CBoxTypeStep");
    // The list index is stored as TypeStep, so the units must run seconds, minutes, hours, days.
    CBoxTypeStep->addItems(SamplePeriodUnits());
    CBoxTypeStep->setCurrentIndex(1);
    row->addWidget(CBoxTypeStep);
    row->addStretch();
    auto *range = static_cast<QVBoxLayout *>(TabRange->layout());
    // Inserted at 3, with the check box following at 4, so it sits right below the step row.
    range->insertLayout(3, row);
    ChBoxTrimRightBorders = new QCheckBox(QStringLiteral("Ограничивать концы периодов текущим моментом времени"), TabRange);
    ChBoxTrimRightBorders->setObjectName("ChBoxTrimRightBorders");
    ChBoxTrimRightBorders->setToolTip(
        QStringLiteral("Сдвигать концы получаемых периодов до текущего момента времени, в случае его превышения"));
    range->insertWidget(4, ChBoxTrimRightBorders);
    // Works on the algorithm passed in, which must be a TAverageTable because the cast is
    // unchecked.
    ApplyClassSettings = [this](TAlgoritm &t) {
        auto &a = static_cast<TAverageTable &>(t);
        a.Step = RxSpEdStep->value();
        a.TypeStep = CBoxTypeStep->currentIndex();
        a.TrimRightBorders = ChBoxTrimRightBorders->isChecked();
    };
    resize(416, 325);
    setMinimumSize(424, 359);
    ShowAlgorithm();
    // The spin box clamps to its range, so a stored 0 appears as 1.
    RxSpEdStep->setValue(algorithm.Step);
    // An unknown unit is shown as days, which is also how Execute treats it.
    CBoxTypeStep->setCurrentIndex(algorithm.TypeStep >= 0 && algorithm.TypeStep < 4 ? algorithm.TypeStep : 3);
    ChBoxTrimRightBorders->setChecked(algorithm.TrimRightBorders);
    PgCtrl->setCurrentWidget(TabRange);
    CentreOnMainForm(*this);
}

} // namespace jreports
