/*
 * Builds the tabbed dialog in which an algorithm's settings are edited, and can try those settings
 * out on a throwaway algorithm. The constructor only creates the tabs; ShowAlgorithm fills them
 * from the algorithm, and Apply writes them into whichever algorithm it is given. OK applies them
 * to the edited algorithm, while the test applies them to a temporary one, runs it and shows the
 * result with its duration. Function hooks such as TUsOf, ResultModel and ApplyClassSettings adapt
 * the dialog to a class of algorithm; they may be empty and are checked before use.
 */
#include "AlgDialogs.h"

#include "FrameParams.h"
#include "FrameTUs.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

namespace jreports {

// Loads no data: the caller sets the hooks it needs and then calls ShowAlgorithm. The algorithm is
// the caller's and must outlive the dialog.
TAlgDialog::TAlgDialog(TAlgoritm &algorithm, bool adding, Binding binding, QWidget *parent)
    : QDialog(parent), Algorithm(algorithm) {
    setObjectName("frmAlgDialog");
    setWindowTitle((adding ? QStringLiteral("Добавление") : QStringLiteral("Свойства")) + QStringLiteral(" алгоритма '") +
                   algorithm.AlgName + "'");
    auto *lay = new QVBoxLayout(this);
    PgCtrl = new QTabWidget(this);
    PgCtrl->setObjectName("PgCtrl");
    lay->addWidget(PgCtrl, 1);

    TabRange = new QWidget;
    auto *range = new QVBoxLayout(TabRange);
    ChBoxInheritInt = new QCheckBox(QStringLiteral("Наследование временного диапазона родительской ветки"), TabRange);
    ChBoxInheritInt->setObjectName("ChBoxInheritInt");
    Interv = new TfrmInterval(TabRange);
    Interv->setObjectName("Interv");
    InhInterv = new TfrmInhInt(TabRange);
    range->addWidget(ChBoxInheritInt);
    range->addWidget(Interv);
    range->addWidget(InhInterv, 1);
    range->addStretch();
    PgCtrl->addTab(TabRange, QStringLiteral("Диапазон"));

    // Stays null for an algorithm with no binding, which then has three tabs. At most one of
    // frameParams and frameTUs is created, and the other methods test these pointers to learn
    // which kind of dialog this is.
    TabParams = nullptr;
    if (binding == Binding::Params) {
        TabParams = new QWidget;
        auto *l = new QVBoxLayout(TabParams);
        frameParams = new TfrmParams(TabParams);
        l->addWidget(frameParams);
        PgCtrl->addTab(TabParams, QStringLiteral("Параметры"));
        frameParams->SetOnChange([this](QObject *, QObject *) { UpdateButtons(); }, this);
    } else if (binding == Binding::TUs) {
        TabParams = new QWidget;
        auto *l = new QVBoxLayout(TabParams);
        frameTUs = new TfrmTUs(TabParams);
        l->addWidget(frameTUs);
        PgCtrl->addTab(TabParams, QStringLiteral("Точки учёта"));
        // Whether there are rows decides if a test is possible, so the buttons follow each
        // insertion and removal in the list.
        connect(frameTUs->ElTrTUs->model(), &QAbstractItemModel::rowsInserted, this, &TAlgDialog::UpdateButtons);
        connect(frameTUs->ElTrTUs->model(), &QAbstractItemModel::rowsRemoved, this, &TAlgDialog::UpdateButtons);
    }
    TabOuts = new QWidget;
    auto *outs = new QVBoxLayout(TabOuts);
    frmOuts = new TframeOuts(TabOuts);
    frmOuts->setObjectName("frmOuts");
    outs->addWidget(frmOuts);
    PgCtrl->addTab(TabOuts, QStringLiteral("Выходы"));
    TabCmnOuts = new QWidget;
    auto *cmn = new QVBoxLayout(TabCmnOuts);
    cmn->addWidget(new QLabel(QStringLiteral("Отображаемые общие выходы алгоритма:"), TabCmnOuts));
    frmCmnOuts = new TframeOuts(TabCmnOuts);
    frmCmnOuts->setObjectName("frmCmnOuts");
    cmn->addWidget(frmCmnOuts);
    PgCtrl->addTab(TabCmnOuts, QStringLiteral("Общие выходы"));

    auto *box = new QDialogButtonBox(this);
    BtnTest = box->addButton(QStringLiteral("Тест"), QDialogButtonBox::ActionRole);
    BtnTest->setObjectName("BtnTest");
    BtnOk = box->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BtnCancel->setObjectName("BtnCancel");
    lay->addWidget(box);
    connect(BtnOk, &QPushButton::clicked, this, &TAlgDialog::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnTest, &QPushButton::clicked, this, &TAlgDialog::BtnTestClick);
    connect(ChBoxInheritInt, &QCheckBox::toggled, this, [this](bool inherit) {
        Interv->setVisible(!inherit);
        InhInterv->setVisible(inherit);
    });
    // The default makes a blank algorithm of the same class; a caller can replace it when that is
    // not enough.
    CreateTemporary = [this] { return TAlgClassRegistry::instance().create(Algorithm.ClassName()); };
    PgCtrl->setCurrentWidget(TabRange);
    setMinimumSize(560, 460);
}

TAlgDialog::~TAlgDialog() = default;

void TAlgDialog::ShowAlgorithm() {
    TAlgoritm &a = Algorithm;
    ChBoxInheritInt->setChecked(a.InheritIntrv);
    // Set directly as well, because toggled is emitted only on a change: a new box is unchecked,
    // so setting it to false would emit nothing and leave both frames visible.
    Interv->setVisible(!a.InheritIntrv);
    InhInterv->setVisible(a.InheritIntrv);
    TIntChain chain;
    // The inherited chain is built even when the algorithm has its own interval, so that its tab
    // content is ready if the user ticks the box.
    a.BuildIntervalChain(true, chain);
    InhInterv->ShowChain(chain);
    TIntChain own = chain;
    if (!a.InheritIntrv) {
        // Starts from an empty chain so that no borders of the inherited one remain in it.
        own = TIntChain();
        a.BuildIntervalChain(false, own);
    }
    IntervalToFrame(*Interv, own.Borders);
    if (frameParams) {
        frameParams->Algorithm = &a;
        frameParams->LoadFromAlgorithm();
    }
    if (frameTUs && TUsOf)
        if (TListTUs *list = TUsOf(a))
            frameTUs->LoadFromList(*list);
    // Cleared first, so a second call doesn't double the rows. The ticks come after AddOutItems
    // because they are set on existing items.
    frmOuts->ElTrOuts->clear();
    a.AddOutItems(frmOuts->ElTrOuts, nullptr, true);
    frmOuts->SetChecked(a.VisOuts);
    frmCmnOuts->ElTrOuts->clear();
    a.AddCmnOutItems(frmCmnOuts->ElTrOuts, nullptr, true);
    frmCmnOuts->SetChecked(a.VisCommonOuts);
    UpdateButtons();
}

void TAlgDialog::UpdateButtons() {
    // With no binding frame both stay true and both buttons are enabled. An empty list of metering
    // points blocks only the test; incomplete parameters block OK too. TestAlwaysEnabled overrides
    // both conditions for the test button alone.
    bool complete = true, rows = true;
    if (frameParams) {
        complete = frameParams->BindingComplete();
        rows = frameParams->RowCount() > 0;
        // Enter and Escape belong to a limit's editor while it is open.
        BtnOk->setDefault(!frameParams->Editing);
    } else if (frameTUs) {
        rows = frameTUs->RowCount() > 0;
    }
    BtnOk->setEnabled(complete);
    BtnTest->setEnabled(TestAlwaysEnabled || (complete && rows));
}

// Writes to t and never directly to the member Algorithm, which is what lets the test reuse it on
// a temporary object.
void TAlgDialog::Apply(TAlgoritm &t) {
    t.InheritIntrv = ChBoxInheritInt->isChecked();
    // Only the chosen one of Period and Interval is written; the other keeps its old value.
    if (t.InheritIntrv)
        InhInterv->ReadPeriod(t.Period);
    else
        FrameToInterval(*Interv, t.Interval);
    if (frameParams)
        frameParams->SaveToAlgorithm(t);
    if (frameTUs && TUsOf)
        if (TListTUs *list = TUsOf(t))
            frameTUs->SaveToList(*list);
    // The flags must match the number of outputs before the ticks are read into them. On a
    // mismatch, as with 2 flags for 5 outputs, they restart as all false.
    if (t.VisOuts.size() != t.GetOuts().size())
        t.VisOuts.assign(t.GetOuts().size(), false);
    if (t.VisCommonOuts.size() != t.GetCmnOuts().size())
        t.VisCommonOuts.assign(t.GetCmnOuts().size(), false);
    frmOuts->GetChecked(t.VisOuts);
    frmCmnOuts->GetChecked(t.VisCommonOuts);
    // Runs last, so the settings of the class can override what the frames wrote.
    if (ApplyClassSettings)
        ApplyClassSettings(t);
}

void TAlgDialog::BtnOkClick() {
    // The slot can also be reached by a direct call, so the button's state is checked here too.
    if (!BtnOk->isEnabled())
        return;
    // The tree and the cell references are refreshed after Apply so that they work from the new
    // values.
    Apply(Algorithm);
    Algorithm.ShowInTree();
    Algorithm.UpdateCellRefs();
    done(mrOk);
}

void TAlgDialog::BtnTestClick() {
    if (BtnTest->isEnabled())
        RunAlgorithmTest(*this);
}

void TAlgDialog::keyPressEvent(QKeyEvent *event) {
    // QDialog would take Escape as a cancel and Enter as a click on the default button, closing
    // the dialog in the middle of an edit. UpdateButtons withdraws the default from OK for the
    // same reason.
    const bool editing = frameParams && frameParams->Editing;
    if (editing && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// OK, accept and reject all end here, so this one place covers every result. The search is
// recursive and reaches timers deep inside the frames, which would otherwise keep ticking if the
// dialog object is kept after closing.
void TAlgDialog::done(int result) {
    // The frames' timers stop with their dialog.
    for (QTimer *t : findChildren<QTimer *>())
        t->stop();
    QDialog::done(result);
}

TfrmAlgResult::TfrmAlgResult(const QString &caption, QAbstractItemModel *model, const QString &duration, QWidget *parent)
    : QDialog(parent) {
    setObjectName("frmAlgResult");
    setWindowTitle(caption);
    auto *lay = new QVBoxLayout(this);
    Grid = new QTableView(this);
    Grid->setObjectName("Grid");
    // The view doesn't take ownership of the model, so the model must outlive this window. A null
    // model just gives an empty grid.
    Grid->setModel(model);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    lay->addWidget(Grid, 1);
    LblDuration = new QLabel(duration, this);
    LblDuration->setObjectName("LblDuration");
    lay->addWidget(LblDuration);
    auto *box = new QDialogButtonBox(this);
    BtnClose = box->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    BtnClose->setObjectName("BtnClose");
    BtnClose->setDefault(true);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    lay->addWidget(box);
    resize(720, 420);
}

// Returns the run time in milliseconds, or -1 if no temporary algorithm could be made or the run
// failed. A quick run can return 0, which is a success.
int64_t RunAlgorithmTest(TAlgDialog &dialog) {
    std::unique_ptr<TAlgoritm> temp = dialog.CreateTemporary ? dialog.CreateTemporary() : nullptr;
    if (!temp)
        return -1;
    temp->AlgName = dialog.Algorithm.AlgName;
    temp->Report = dialog.Algorithm.Report;
    temp->Branch = dialog.Algorithm.Branch;
    // The temporary algorithm is no member of the report's list.
    struct Leave {
        // Cleans up on every way out, including an exception. The result model and its window are
        // declared later and so are destroyed first, before the results they may show are cleared.
        // Report is reset before the object dies, since the report never listed it.
        std::unique_ptr<TAlgoritm> &a;
        ~Leave() {
            if (a) {
                a->ClearResults();
                a->Report = nullptr;
                a.reset();
            }
        }
    } leave{temp};
    dialog.Apply(*temp);
    // Clears a cancellation left from an earlier build, which could otherwise affect this run.
    BuildCancelled = false;
    int64_t ms = 0;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The steady clock is not moved by changes of the system time. Only Execute is measured,
        // and the value is cut to whole milliseconds.
        const auto t0 = std::chrono::steady_clock::now();
        temp->Execute();
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        // Restored before the message, so the error box doesn't appear under a wait cursor.
        QApplication::restoreOverrideCursor();
        ReportError(QStringLiteral("Ошибка при выполнении алгоритма '%1':\n").arg(temp->AlgName) + QString::fromUtf8(e.what()));
        return -1;
    }
    // Offered to ResultModel as the parent for the model. Being declared before the window, it is
    // destroyed after it, so the grid never outlives a model parented to it.
    QObject owner;
    QAbstractItemModel *model = dialog.ResultModel ? dialog.ResultModel(*temp, &owner) : nullptr;
    TfrmAlgResult window(dialog.ResultCaption.isEmpty() ? dialog.windowTitle() : dialog.ResultCaption, model,
                         dialog.DurationCaption + QString::number(ms) + QStringLiteral(" мс"), &dialog);
    window.exec();
    return ms;
}

} // namespace jreports
