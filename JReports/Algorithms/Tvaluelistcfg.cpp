/*
 * Extends the shared algorithm dialog with the step of the value table, a count and a unit placed
 * on the interval page. The constructor builds the controls, installs the callbacks, lets
 * ShowAlgorithm fill the common pages and then loads the step. ApplyClassSettings carries the step
 * back, either into the edited algorithm or into a temporary one for a test.
 */
#include "Tvaluelistcfg.h"

#include "ArifmCfg.h"
#include "Resvaluelist.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Tvaluelist.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jreports {

const QStringList &SamplePeriodUnits() {
    // The texts are stored in the algorithm and compared by TValueList::StepDays, so a changed
    // spelling there would count as days.
    static const QStringList units = {QStringLiteral("секунд"), QStringLiteral("минут"), QStringLiteral("часов"),
                                      QStringLiteral("дней")};
    return units;
}

TfrmValueListCfg::TfrmValueListCfg(TValueList &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::Params, parent ? parent : RpMain) {
    setObjectName("frmValueListCfg");
    HelpContext = 37;
    PgCtrl->removeTab(PgCtrl->indexOf(TabOuts));
    // removeTab takes the page out of the tabs without deleting it, so it is hidden as well.
    TabOuts->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Период следования данных в таблице:"), TabRange));
    RxSpEdSimplePeriod = new QSpinBox(TabRange);
    RxSpEdSimplePeriod->setObjectName("RxSpEdSimplePeriod");
    RxSpEdSimplePeriod->setRange(1, 32767);
    RxSpEdSimplePeriod->setValue(1);
    row->addWidget(RxSpEdSimplePeriod);
    CBoxSamplePeriod = new QComboBox(TabRange);
    CBoxSamplePeriod->setObjectName("CBoxSamplePeriod");
    CBoxSamplePeriod->addItems(SamplePeriodUnits());
    CBoxSamplePeriod->setCurrentIndex(1);
    row->addWidget(CBoxSamplePeriod);
    row->addStretch();
    // Relies on the page having a vertical layout; the cast is not checked.
    static_cast<QVBoxLayout *>(TabRange->layout())->insertLayout(3, row);
    TestAlwaysEnabled = true;
    ResultCaption = QStringLiteral("Таблица значений");
    ApplyClassSettings = [this](TAlgoritm &t) {
        auto &a = static_cast<TValueList &>(t);
        a.SimplePeriod = RxSpEdSimplePeriod->value();
        a.TypeSimplPeriod = CBoxSamplePeriod->currentText();
        // The test's temporary table has a name of its own and no alias entries.
        if (&t != &Algorithm)
            a.PrepareResultSet(QStringLiteral("ValueListTst"));
    };
    CreateTemporary = [] { return std::unique_ptr<TAlgoritm>(new TValueList); };
    ResultModel = [](TAlgoritm &a, QObject *owner) { return ResValueListModel(static_cast<TValueList &>(a), owner); };
    setMinimumSize(424, 335);
    ShowAlgorithm();
    RxSpEdSimplePeriod->setValue(algorithm.SimplePeriod);
    const int unit = SamplePeriodUnits().indexOf(algorithm.TypeSimplPeriod);
    // A unit that is not in the list is shown as index 1, minutes.
    CBoxSamplePeriod->setCurrentIndex(unit >= 0 ? unit : 1);
    PgCtrl->setCurrentWidget(TabRange);
    CentreOnMainForm(*this);
}

} // namespace jreports
