/*
 * Fits the shared algorithm dialog to the time statistics by setting its captions, help number and
 * the callbacks for a test run.
 */
#include "Ttimestatscfg.h"

#include "ArifmCfg.h"
#include "Restimestats.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Ttimestats.h"

namespace jreports {

TfrmTimeStatsCfg::TfrmTimeStatsCfg(TTimeStats &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::Params, parent ? parent : RpMain) {
    setObjectName("frmTimeStatsCfg");
    HelpContext = 33;
    DurationCaption = QStringLiteral("Длительность запроса = ");
    ResultCaption = QStringLiteral("Временная статистика");
    CreateTemporary = [] { return std::unique_ptr<TAlgoritm>(new TTimeStats); };
    // The cast is unchecked: the algorithm passed in must be a TTimeStats, as CreateTemporary
    // makes.
    ResultModel = [](TAlgoritm &a, QObject *owner) { return ResTimeStatsModel(static_cast<TTimeStats &>(a), owner); };
    ShowAlgorithm();
    CentreOnMainForm(*this);
}

} // namespace jreports
