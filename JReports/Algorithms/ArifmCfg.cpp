/*
 * Adds a check box for trimming the range's end to the shared dialog and supplies the class hooks
 * that OK and the test run use. The constructor installs the hooks and captions, lets
 * ShowAlgorithm fill the shared pages, and then sets its own box from the algorithm.
 */
#include "ArifmCfg.h"

#include "ResArifm.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "TArifm.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace jreports {

void CentreOnMainForm(QWidget &dialog) {
    if (RpMain)
        dialog.move(RpMain->geometry().center() - dialog.rect().center());
}

TfrmArifmCfg::TfrmArifmCfg(TArifm &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::Params, parent ? parent : RpMain) {
    setObjectName("frmArifmCfg");
    HelpContext = 31;
    ChBoxTrimRightBorder = new QCheckBox(QStringLiteral("Ограничивать конец диапазона текущим моментом времени"), TabRange);
    ChBoxTrimRightBorder->setObjectName("ChBoxTrimRightBorder");
    ChBoxTrimRightBorder->setToolTip(
        QStringLiteral("Сдвигать конец диапазона до текущего момента времени, в случае его превышения"));
    static_cast<QVBoxLayout *>(TabRange->layout())->insertWidget(3, ChBoxTrimRightBorder);
    DurationCaption = QStringLiteral("Длительность обработки = ");
    ResultCaption = QStringLiteral("Результаты арифметической обработки");
    // The cast relies on each target being a TArifm, which holds for the edited algorithm and for
    // the one made by CreateTemporary below.
    ApplyClassSettings = [this](TAlgoritm &t) { static_cast<TArifm &>(t).TrimRightBorder = ChBoxTrimRightBorder->isChecked(); };
    CreateTemporary = [] { return std::unique_ptr<TAlgoritm>(new TArifm); };
    ResultModel = [](TAlgoritm &a, QObject *owner) { return ResArifmModel(static_cast<TArifm &>(a), owner); };
    setMinimumSize(424, 334);
    ShowAlgorithm();
    // The shared pages do not know this box, so it is loaded here by hand.
    ChBoxTrimRightBorder->setChecked(algorithm.TrimRightBorder);
    CentreOnMainForm(*this);
}

} // namespace jreports
