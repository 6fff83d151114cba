/*
 * Builds the settings dialog for the energy algorithm by adding a search-period row to the common
 * algorithm dialog. The constructor sets the hooks, shows the algorithm and then loads the period;
 * ConfigureEnergy runs the dialog modally.
 */
#include "Tenergycfg.h"

#include "ArifmCfg.h"
#include "FrameTUs.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Tenergy.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <limits>

namespace jreports {

TfrmTEnergyCfg::TfrmTEnergyCfg(TEnergy &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::TUs, parent ? parent : RpMain) {
    setObjectName("frmTEnergyCfg");
    HelpContext = 86;
    BtnTest->hide();
    BtnCancel->setObjectName("BtnCncl");
    PgCtrl->widget(0)->setObjectName("TbSheetInt");
    TabParams->setObjectName("TbSheetTUs");
    TabOuts->setObjectName("TbSheetOuts");
    TabCmnOuts->setObjectName("TbSheetCmnOuts");
    frameTUs->setObjectName("frmTUs");

    auto *row = new QHBoxLayout;
    LblPeriod = new QLabel(QStringLiteral("Период запроса данных для поиска ближайших значений"), TabRange);
    LblPeriod->setObjectName("LblPeriod");
    RxSpEdPeriod = new QSpinBox(TabRange);
    RxSpEdPeriod->setObjectName("RxSpEdPeriod");
    // Execute multiplies the hours by 60 in 32-bit arithmetic, and this upper limit keeps the
    // product in range. Zero is allowed and switches the limit off.
    RxSpEdPeriod->setRange(0, std::numeric_limits<int32_t>::max() / 60);
    RxSpEdPeriod->setValue(100);
    LblPHours = new QLabel(QStringLiteral("час."), TabRange);
    LblPHours->setObjectName("LblPHours");
    LblPeriod->setBuddy(RxSpEdPeriod);
    row->addWidget(LblPeriod, 1);
    row->addWidget(RxSpEdPeriod);
    row->addWidget(LblPHours);
    // Relies on TabRange having a box layout; the cast is not checked.
    static_cast<QBoxLayout *>(TabRange->layout())->insertLayout(3, row);

    TUsOf = [](TAlgoritm &a) { return &static_cast<TEnergy &>(a).TUs; };
    ApplyClassSettings = [this](TAlgoritm &t) {
        auto &e = static_cast<TEnergy &>(t);
        e.SearchPeriod = RxSpEdPeriod->value();
        // Results hold addresses of points, so they must not survive a replacement of the list.
        e.Results.clear(); // they name the points replaced
    };
    ShowAlgorithm();
    // Replaces the provisional 100 with the stored period.
    RxSpEdPeriod->setValue(algorithm.SearchPeriod);
    setMinimumSize(424, 334);
    resize(560, 460);
    CentreOnMainForm(*this);
}

int ConfigureEnergy(TEnergy &algorithm, bool adding) {
    TfrmTEnergyCfg dialog(algorithm, adding);
    return dialog.exec();
}

} // namespace jreports
