/*
 * Sets up the shared algorithm dialog for TParamInfo by dropping the pages it has no use for and
 * supplying the callbacks that apply settings, create a temporary algorithm and build its result
 * model.
 */
#include "ParamInfoCfg.h"

#include "ArifmCfg.h"
#include "ResParInfo.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "TParamInfo.h"

#include <QTabWidget>
#include <QTreeWidget>

namespace jreports {

TfrmParInfoCfg::TfrmParInfoCfg(TParamInfo &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::Params, parent ? parent : RpMain), inheritIntrv_(algorithm.InheritIntrv),
      interval_(algorithm.Interval), period_(algorithm.Period) {
    setObjectName("frmParInfoCfg");
    HelpContext = 32;
    // removeTab takes a page out of the tab bar but does not delete it, so both pages are hidden
    // explicitly below.
    PgCtrl->removeTab(PgCtrl->indexOf(TabCmnOuts));
    PgCtrl->removeTab(PgCtrl->indexOf(TabRange));
    TabCmnOuts->hide();
    TabRange->hide();
    DurationCaption = QStringLiteral("Длительность запроса = ");
    ResultCaption = QStringLiteral("Информация о параметрах");
    ApplyClassSettings = [this](TAlgoritm &t) {
        t.InheritIntrv = inheritIntrv_;
        t.Interval = interval_;
        t.Period = period_;
    };
    CreateTemporary = [] { return std::unique_ptr<TAlgoritm>(new TParamInfo); };
    // The cast requires a TParamInfo, which is what CreateTemporary makes.
    ResultModel = [](TAlgoritm &a, QObject *owner) { return ResParInfoModel(static_cast<TParamInfo &>(a), owner); };
    setMinimumSize(388, 340);
    ShowAlgorithm();
    // expandAll affects only items already in the tree, so it stays after ShowAlgorithm.
    frmOuts->ElTrOuts->expandAll();
    frmOuts->ElTrOuts->setRootIsDecorated(false);
    PgCtrl->setCurrentWidget(TabParams);
    CentreOnMainForm(*this);
}

} // namespace jreports
