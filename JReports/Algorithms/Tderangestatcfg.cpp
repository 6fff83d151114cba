/*
 * Builds the settings dialog of the violation sampling on top of TAlgDialog. It has no controls of
 * its own and only supplies the hooks that prepare, create and show a test algorithm.
 */
#include "Tderangestatcfg.h"

#include "ArifmCfg.h"
#include "Resderangestat.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Tderangestat.h"

namespace jreports {

TfrmDerangeStatCfg::TfrmDerangeStatCfg(TDerangeStat &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::Params, parent ? parent : RpMain) {
    setObjectName("frmDerangeStatCfg");
    HelpContext = 36;
    ResultCaption = QStringLiteral("Выборки нарушений");
    // The edited algorithm passes through this hook unchanged; only a different, temporary one
    // gets result sets here.
    ApplyClassSettings = [this](TAlgoritm &t) {
        // The test's temporary algorithm gets data sets of its own, without alias entries.
        if (&t != &Algorithm)
            for (const TAlgParam &p : t.DBParams)
                static_cast<TDerangeStat &>(t).CreateResultSet(p, QStringLiteral("DerangeStatTst_"));
    };
    CreateTemporary = [] { return std::unique_ptr<TAlgoritm>(new TDerangeStat); };
    ResultModel = [](TAlgoritm &a, QObject *owner) { return ResDerangeStatModel(static_cast<TDerangeStat &>(a), owner); };
    ShowAlgorithm();
    CentreOnMainForm(*this);
}

} // namespace jreports
