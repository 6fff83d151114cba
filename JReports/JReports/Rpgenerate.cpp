/*
 * Turns the current report's template and algorithm results into the main window's workbook.
 * GenerateReport may first let the user confirm the interval, then either calls
 * RunReportAlgorithms directly or hands it to TfrmWaitFormRep, whose timer starts it once the
 * modal loop is running. The build stays on the calling thread, so the window reacts to input when
 * the build processes events between steps. Two global flags carry the outcome: BuildCancelled is
 * checked between stages, and BuildSucceeded drops to false when the build catches an exception.
 */
#include "Rpgenerate.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Talgoritm.h"
#include "Tinttmp.h"
#include "Treport.h"

#include "Platform/MessageBox.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/TemplateScript.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace jreports {

namespace rp = platform::report;

namespace {
QLabel *nameLabel(QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName("LblRpFullName");
    QFont f = l->font();
    f.setBold(true);
    f.setUnderline(true);
    l->setFont(f);
    return l;
}
} // namespace

// Cuts the text to the longest prefix the loop accepts, measured in the label's own font. With a
// parent 380 wide and the label at x 11, a text wider than 369 gets a label of 349 and a limit of
// 344; characters are added until the prefix reaches 344.
void FitLabelText(QLabel *label) {
    QWidget *parent = label->parentWidget();
    if (!parent)
        return;
    const QString full = label->text();
    if (label->x() + label->sizeHint().width() <= parent->width())
        return;
    // A label starting within 20 pixels of the parent's right edge gets width 0, not a negative
    // one; the limit is then -5, the loop takes no character and just the dots remain.
    label->setFixedWidth(std::max(0, parent->width() - label->x() - 20));
    label->setToolTip(full);
    const QFontMetrics fm(label->font());
    const int limit = label->width() - 5;
    int n = 0;
    while (n < full.size() && fm.horizontalAdvance(full.left(n)) < limit)
        ++n;
    label->setText(full.left(n) + "...");
}

TfrmRpIntAffirm::TfrmRpIntAffirm(QWidget *parent) : QDialog(parent) {
    setObjectName("frmRpIntAffirm");
    setWindowTitle(QStringLiteral("Формирование рапорта"));
    auto *lay = new QVBoxLayout(this);
    LblRpFullName = nameLabel(this);
    Interv = new TfrmInterval(this);
    Interv->setObjectName("Interv");
    Interv->setTitle(QStringLiteral("Временные настройки рапорта"));
    lay->addWidget(LblRpFullName);
    lay->addWidget(Interv);
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCancel));
}

TfrmWaitFormRep::TfrmWaitFormRep(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("frmWaitFormRep");
    setWindowTitle(QStringLiteral("Формирование рапорта"));
    // Creating the window rearms the build: a cancel left over from an earlier one would stop the
    // next at its first check.
    BuildCancelled = false;
    auto *lay = new QVBoxLayout(this);
    LblRpFullName = nameLabel(this);
    LblProgress = new QLabel(QStringLiteral("Идёт запрос данных..."), this);
    LblProgress->setObjectName("LblProgress");
    PrBar = new QProgressBar(this);
    PrBar->setObjectName("PrBar");
    PrBar->setMinimum(0);
    PrBar->setValue(0);
    BtnCncl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCncl->setObjectName("BtnCncl");
    BtnCncl->setDefault(true);
    lay->addWidget(LblRpFullName);
    lay->addWidget(LblProgress);
    lay->addWidget(PrBar);
    lay->addWidget(BtnCncl, 0, Qt::AlignHCenter);
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(10);
    // The timer is connected here but started in FormShow, so the build cannot begin before the
    // window is shown.
    connect(Timer, &QTimer::timeout, this, &TfrmWaitFormRep::TimerTimer);
    connect(BtnCncl, &QPushButton::clicked, this, &TfrmWaitFormRep::BtnCnclClick);
    setMinimumWidth(380);
}

void TfrmWaitFormRep::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmWaitFormRep::FormShow() {
    if (CurrentReport) {
        LblRpFullName->setText(CurrentReport->GetFullName());
        FitLabelText(LblRpFullName);
        const auto &list = CurrentReport->Algoritms;
        const auto known = std::count_if(list.begin(), list.end(), [](const TAlgoritm *a) { return !a->IsUnknown(); });
        // One step per known algorithm plus one for the generation. Common informations share a
        // single step: two queried algorithms and one common information make 2 + 1 + 1 = 4 steps,
        // and the maximum is 3 + 1 = 4.
        PrBar->setMaximum(static_cast<int>(known) + 1);
    }
    Timer->start();
}

void TfrmWaitFormRep::TimerTimer() {
    // Stopped before the build, because the build processes events and the timer would tick again
    // inside it. Should another show event restart it, building_ turns that tick away.
    Timer->stop();
    if (building_)
        return;
    building_ = true;
    if (Build)
        Build();
    building_ = false;
    accept();
}

// Raises the flag and leaves the window open; it closes when the build has noticed the flag and
// returned to TimerTimer. The disabled button also makes further Escape presses do nothing.
void TfrmWaitFormRep::BtnCnclClick() {
    BtnCncl->setEnabled(false);
    BuildCancelled = true;
}

void TfrmWaitFormRep::Step(const QString &text) {
    LblProgress->setText(text);
    PrBar->setValue(PrBar->value() + 1);
    // Paints at once, since the query that follows blocks the event loop.
    repaint();
}

void TfrmWaitFormRep::closeEvent(QCloseEvent *event) {
    // Closed by the build only.
    if (building_ || Timer->isActive())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// QDialog would reject on Escape and end the modal loop under a running build, so the key is
// turned into a cancel request.
void TfrmWaitFormRep::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        if (BtnCncl->isEnabled())
            BtnCnclClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

int AffirmReportInterval(TReport &report) {
    TfrmRpIntAffirm dlg(RpMain);
    dlg.LblRpFullName->setText(report.GetFullName());
    dlg.adjustSize();
    FitLabelText(dlg.LblRpFullName);
    IntervalToFrame(*dlg.Interv, report.Interval);
    if (dlg.exec() != QDialog::Accepted)
        return mrCancel;
    FrameToInterval(*dlg.Interv, report.Interval);
    return mrOk;
}

// Leaves out zero minutes and seconds but always writes the milliseconds. Minutes do not roll over
// into hours: 3725040 gives 62 min, 5 sec, 40 msec.
QString FormedEventText(const QString &name, uint32_t elapsed) {
    QString t = QStringLiteral("Рапорт '%1' сформирован за").arg(name);
    if (elapsed / 60000 != 0)
        t += QStringLiteral(" %1 мин.").arg(elapsed / 60000);
    if ((elapsed / 1000) % 60 != 0)
        t += QStringLiteral(" %1 сек.").arg((elapsed / 1000) % 60);
    t += QStringLiteral(" %1 мсек.").arg(elapsed % 1000);
    return t;
}

void RunReportAlgorithms(TfrmWaitFormRep *wait, bool showProgress) {
    TReport &report = *CurrentReport;
    TfrmRpMain &main = *RpMain;
    const bool progress = showProgress && wait;
    // Copies the pointers, not the algorithms: the loops keep walking the same list, but the
    // algorithms must outlive the build.
    const std::vector<TAlgoritm *> algorithms = report.Algoritms;
    auto step = [&](const QString &text) {
        if (progress)
            wait->Step(text);
    };
    auto pump = [&] {
        if (progress)
            QApplication::processEvents();
    };
    auto clearAll = [&] {
        for (TAlgoritm *a : algorithms)
            a->ClearResults();
    };
    try {
        const double formationTime = IntervalNow();
        const uint32_t start = TickCount();
        double reliability = 0;
        int counted = 0;
        std::vector<TAlgoritm *> commonInfos;
        for (TAlgoritm *a : algorithms) {
            if (BuildCancelled)
                break;
            if (a->IsUnknown())
                continue;
            ++counted;
            // Common informations wait until the other queries are done, because the facts they
            // show include the mean reliability and the query time. Their own reliability already
            // counts in that mean.
            if (a->IsCommonInfo()) {
                commonInfos.push_back(a);
                reliability += a->GetReliability();
                continue;
            }
            step(QStringLiteral("Идёт запрос данных для алгоритма '%1'...").arg(a->AlgName));
            a->Execute();
            reliability += a->GetReliability();
            pump();
        }
        const uint32_t queryEnd = TickCount();
        if (!BuildCancelled && !commonInfos.empty()) {
            step(QStringLiteral("Идёт запрос данных для алгоритма '%1'...").arg(commonInfos.back()->AlgName));
            TBuildFacts facts;
            CalcIntervalBounds(report.Interval, facts.Begin, facts.End);
            facts.Reliability = counted > 0 ? reliability / counted : 1.0;
            facts.FormationTime = formationTime;
            // Covers the queries alone, while the event text below also includes the generation.
            // Unsigned subtraction survives a wrap of the tick count: 200 - 4294967000 gives 496.
            facts.Duration = static_cast<int32_t>(queryEnd - start);
            facts.UserName = QString::fromStdString(CurrentUserName());
            // Every common information shows the build's facts, not only the last one.
            for (TAlgoritm *c : commonInfos)
                c->SetBuildFacts(facts);
            pump();
        }
        if (!BuildCancelled) {
            step(QStringLiteral("Идёт генерация рапорта..."));
            main.vgrWorkbook.clear();
            rp::TemplateScript script(rp::TemplateScriptLimits::fromSettings(), main.vgrReportTemplate.formatSettings());
            rp::GenerateRequest request;
            request.templ = &main.vgrReportTemplate;
            request.target = &main.vgrWorkbook;
            request.dataSets = main.vgrDataSets.sets();
            request.aliases = &main.vgrAliasManager;
            request.hook = [&main](const QString &expression, rp::CellValue &result) {
                main.vgrReportTemplateScriptErrorInExpression(expression, result);
            };
            request.script = &script;
            request.cancel = &BuildCancelled;
            const rp::GenerateResult r = rp::generate(request);
            // Thrown so that a failed generation takes the same way out as a failing query,
            // skipping AfterGenerate and the formed copy.
            if (r.status == rp::GenerateResult::Status::Failed)
                throw std::runtime_error(r.message.toStdString());
            pump();
        }
        // Runs after a cancel too, and must come before clearAll drops the results.
        for (TAlgoritm *a : algorithms)
            a->AfterGenerate(main.vgrWorkbook);
        if (!BuildCancelled) {
            // The report keeps its own copy, so clearing the main window's workbook for the next
            // build does not touch it.
            report.FormedReport = std::make_unique<rp::Workbook>(main.vgrWorkbook);
            report.FormedUnsaved = true;
            const uint32_t elapsed = TickCount() - start;
            RegisterReportEvent(evForm, FormedEventText(report.Name, elapsed));
            main.UpdateActions();
        }
        clearAll();
    } catch (const std::exception &e) {
        clearAll();
        BuildSucceeded = false;
        ReportError(QStringLiteral("Ошибка при формировании рапорта '%1':\n").arg(report.Name) +
                    QString::fromUtf8(e.what()));
    }
}

// A cancelled build also returns true; callers that must tell it from a finished one have to look
// at BuildCancelled. False means an error, no report or no main window.
bool GenerateReport(bool showProgress, bool withoutAffirm) {
    TReport *report = CurrentReport;
    if (!report || !RpMain)
        return false;
    BuildSucceeded = true;
    // An interval changed in the confirmation dialog holds for this build and is put back
    // afterwards.
    const TIntTmp saved = report->Interval;
    if (!withoutAffirm && report->NeedAffirmInt && AffirmReportInterval(*report) != mrOk) {
        BuildCancelled = true;
        return BuildSucceeded;
    }
    {
        // Created for silent builds as well, though never shown then: its constructor clears
        // BuildCancelled.
        TfrmWaitFormRep wait(RpMain);
        if (showProgress) {
            wait.Build = [&wait] { RunReportAlgorithms(&wait, true); };
            wait.exec();
        } else {
            RunReportAlgorithms(&wait, false);
        }
    }
    report->Interval = saved;
    return BuildSucceeded;
}

} // namespace jreports
