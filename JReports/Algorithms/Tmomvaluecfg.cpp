/*
 * Builds the settings dialog for the moment values on top of the common algorithm dialog, swapping
 * its range page for one with the moment and the search period. The base class is steered through
 * the function members set in the constructor, which write the controls into an algorithm, make a
 * temporary one and build the result model. The timer of the moment frame keeps its hint in step
 * with the algorithm's interval.
 */
#include "Tmomvaluecfg.h"

#include "ArifmCfg.h"
#include "Framemoment.h"
#include "Resmomvalue.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Tmomentvalue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace jreports {

TfrmMomValueCfg::TfrmMomValueCfg(TMomentValue &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::Params, parent ? parent : RpMain), inheritIntrv_(algorithm.InheritIntrv),
      interval_(algorithm.Interval), period_(algorithm.Period) {
    setObjectName("frmMomValueCfg");
    HelpContext = 34;
    // removeTab takes the page out of the tab control but does not delete it, so TabRange remains
    // a valid, hidden widget.
    PgCtrl->removeTab(PgCtrl->indexOf(TabRange));
    TabRange->hide();
    TabMoment = new QWidget;
    auto *lay = new QVBoxLayout(TabMoment);
    fMoment = new TfrmMoment(TabMoment);
    fMoment->setObjectName("fMoment");
    lay->addWidget(fMoment);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Период запроса данных для поиска ближайших значений:"), TabMoment));
    RxSpEdPeriod = new QSpinBox(TabMoment);
    RxSpEdPeriod->setObjectName("RxSpEdPeriod");
    RxSpEdPeriod->setRange(0, 2880);
    RxSpEdPeriod->setValue(60);
    row->addWidget(RxSpEdPeriod);
    row->addWidget(new QLabel(QStringLiteral("мин."), TabMoment));
    row->addStretch();
    lay->addLayout(row);
    lay->addStretch();
    PgCtrl->insertTab(0, TabMoment, QStringLiteral("Момент времени"));
    DurationCaption = QStringLiteral("Длительность запроса = ");
    ResultCaption = QStringLiteral("Мгновенные значения");
    // The target may be another object than the edited algorithm, so the interval remembered at
    // construction is written into it along with the moment and the period.
    ApplyClassSettings = [this](TAlgoritm &t) {
        t.InheritIntrv = inheritIntrv_;
        t.Interval = interval_;
        t.Period = period_;
        auto &m = static_cast<TMomentValue &>(t);
        fMoment->ReadSetting(m.Moment);
        m.SearchPeriod = RxSpEdPeriod->value();
    };
    CreateTemporary = [] { return std::unique_ptr<TAlgoritm>(new TMomentValue); };
    ResultModel = [](TAlgoritm &a, QObject *owner) { return ResMomValueModel(static_cast<TMomentValue &>(a), owner); };
    connect(fMoment->Timer, &QTimer::timeout, this, &TfrmMomValueCfg::fMomentTimerTimer);
    ShowAlgorithm();
    algorithm.GetIntervalBounds(fMoment->ParentBegin, fMoment->ParentEnd);
    fMoment->ShowSetting(algorithm.Moment);
    // The spin box holds 0 to 2880, so a larger stored period, say 5000, is shown as 2880 and that
    // is what ApplyClassSettings writes.
    RxSpEdPeriod->setValue(algorithm.SearchPeriod);
    PgCtrl->setCurrentWidget(TabMoment);
    CentreOnMainForm(*this);
}

void TfrmMomValueCfg::fMomentTimerTimer() {
    // The bounds are read again on each tick, before the hint is updated from them.
    Algorithm.GetIntervalBounds(fMoment->ParentBegin, fMoment->ParentEnd);
    fMoment->UpdateHint();
}

} // namespace jreports
