/*
 * Builds the settings dialog of the value sampling on top of TAlgDialog. It adds two check boxes
 * to the outputs tab and gives the base class three hooks: one copies the boxes into an algorithm,
 * one makes a temporary algorithm, one turns results into a model. The hooks are set before
 * ShowAlgorithm runs, and the boxes take their state from the edited algorithm after it.
 */
#include "Tdataparamcfg.h"

#include "ArifmCfg.h"
#include "Resdataparam.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Tdataparam.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace jreports {

TfrmDataParamCfg::TfrmDataParamCfg(TDataParam &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::Params, parent ? parent : RpMain) {
    setObjectName("frmDataParamCfg");
    HelpContext = 35;
    ChBoxEmptyCells = new QCheckBox(QStringLiteral("Создавать пустые ячейки в случае недостоверных данных"), TabOuts);
    ChBoxEmptyCells->setObjectName("ChBoxEmptyCells");
    ChBoxExclRepetVals = new QCheckBox(QStringLiteral("Исключать повторяющиеся значения"), TabOuts);
    ChBoxExclRepetVals->setObjectName("ChBoxExclRepetVals");
    auto *outs = static_cast<QVBoxLayout *>(TabOuts->layout());
    // Both boxes go in at index 0, so the one inserted last, for empty cells, ends up on top.
    outs->insertWidget(0, ChBoxExclRepetVals);
    outs->insertWidget(0, ChBoxEmptyCells);
    ResultCaption = QStringLiteral("Выборки значений");
    ApplyClassSettings = [this](TAlgoritm &t) {
        auto &a = static_cast<TDataParam &>(t);
        a.EmptyCells = ChBoxEmptyCells->isChecked();
        a.ExcludeRepetVals = ChBoxExclRepetVals->isChecked();
        // The test's temporary algorithm gets data sets of its own, without alias entries.
        if (&t != &Algorithm)
            for (const TAlgParam &p : a.DBParams)
                a.CreateResultSet(p, QStringLiteral("DataParamTst_"));
    };
    CreateTemporary = [] { return std::unique_ptr<TAlgoritm>(new TDataParam); };
    ResultModel = [](TAlgoritm &a, QObject *owner) { return ResDataParamModel(static_cast<TDataParam &>(a), owner); };
    ShowAlgorithm();
    ChBoxEmptyCells->setChecked(algorithm.EmptyCells);
    ChBoxExclRepetVals->setChecked(algorithm.ExcludeRepetVals);
    CentreOnMainForm(*this);
}

} // namespace jreports
