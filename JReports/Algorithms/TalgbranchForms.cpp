// The branch dialog and the inherited-interval frame.
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Talgbranch.h"

#include "Platform/Format/Format.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace jreports {

namespace {
// The bounds are kept as numbers beside the displayed text, so periodChanged and ResultBounds can
// take them from a row without parsing dates.
constexpr int kBeginRole = Qt::UserRole + 10;
constexpr int kEndRole = Qt::UserRole + 11;

QString dateTimeText(double t) {
    return QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", t));
}

// Picks the ordinal ending that agrees with the gender of the period's name: 2-я неделя, 2-е
// полугодие, 2-й час.
QString suffixOf(const QString &type) {
    if (type == QStringLiteral("минута") || type == QStringLiteral("неделя") || type == QStringLiteral("декада"))
        return QStringLiteral("-я");
    if (type == QStringLiteral("полчаса") || type == QStringLiteral("полугодие"))
        return QStringLiteral("-е");
    return QStringLiteral("-й");
}

// A border whose TypeBorder is 2 does not count, even if its CurTime flag is set. ShowChain starts
// the timer only when this returns true.
bool usesCurrentTime(const TIntTmp &i) {
    return (i.Beg.TypeBorder != 2 && i.Beg.CurTime) || (i.End.TypeBorder != 2 && i.End.CurTime);
}
} // namespace

QString RangeText(double begin, double end) {
    return dateTimeText(begin) + " - " + dateTimeText(end);
}

// TfrmInhInt ---------------------------------------------------------------------------------------

TfrmInhInt::TfrmInhInt(QWidget *parent) : QGroupBox(QStringLiteral("Временной диапазон"), parent) {
    setObjectName("InhInterv");
    auto *lay = new QVBoxLayout(this);
    ElTreeInh = new QTreeWidget(this);
    ElTreeInh->setObjectName("ElTreeInh");
    ElTreeInh->setHeaderLabels({QStringLiteral("Родительская ветка"), QStringLiteral("Диапазон")});
    ElTreeInh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ElTreeInh->setSelectionMode(QAbstractItemView::NoSelection);
    ElTreeInh->setColumnWidth(0, 170);
    ElTreeInh->setMinimumHeight(110);
    lay->addWidget(ElTreeInh, 1);
    auto *row = new QHBoxLayout;
    ChBoxPeriod = new QCheckBox(QStringLiteral("Период родительского диапазона:"), this);
    ChBoxPeriod->setObjectName("ChBoxPeriod");
    RxSpEdPeriod = new QSpinBox(this);
    RxSpEdPeriod->setObjectName("RxSpEdPeriod");
    // The lower limit matters because ApplyPeriod ignores numbers below 1.
    RxSpEdPeriod->setRange(1, 32767);
    LblPeriod = new QLabel(QStringLiteral("-й"), this);
    LblPeriod->setObjectName("LblPeriod");
    CBoxPeriod = new QComboBox(this);
    CBoxPeriod->setObjectName("CBoxPeriod");
    CBoxPeriod->addItems(PeriodTypes());
    // The starting value is set before the signals are connected, so building the frame does not
    // trigger a recalculation.
    CBoxPeriod->setCurrentText(QStringLiteral("час"));
    row->addWidget(ChBoxPeriod);
    row->addWidget(RxSpEdPeriod);
    row->addWidget(LblPeriod);
    row->addWidget(CBoxPeriod, 1);
    lay->addLayout(row);
    LblResInt = new QLabel(QStringLiteral("Результирующий диапазон:"), this);
    LblResInt->setObjectName("LblResInt");
    LblResInt->setTextFormat(Qt::PlainText);
    lay->addWidget(LblResInt);
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TfrmInhInt::timerTick);
    connect(ChBoxPeriod, &QCheckBox::toggled, this, [this] {
        updateControls();
        periodChanged();
    });
    connect(RxSpEdPeriod, &QSpinBox::valueChanged, this, &TfrmInhInt::periodChanged);
    connect(CBoxPeriod, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        LblPeriod->setText(suffixOf(t));
        periodChanged();
    });
    updateControls();
}

void TfrmInhInt::updateControls() {
    const bool on = ChBoxPeriod->isChecked();
    RxSpEdPeriod->setEnabled(on);
    LblPeriod->setEnabled(on);
    CBoxPeriod->setEnabled(on);
}

// Takes a copy of the chain, puts the object's own period (the first in Periods) into the controls
// and rebuilds the tree. A chain without periods leaves the period controls as they were. May be
// called again for a new chain; the timer is then started or stopped to suit it.
void TfrmInhInt::ShowChain(const TIntChain &chain) {
    chain_ = chain;
    {
        loading_ = true;
        // Blocked signals keep periodChanged from running halfway, against the tree of the
        // previous chain. The handlers' other work, the ordinal ending and the enabled state, is
        // therefore done by hand below.
        const QSignalBlocker b1(ChBoxPeriod), b2(RxSpEdPeriod), b3(CBoxPeriod);
        if (!chain_.Periods.empty()) {
            const TPeriod &own = chain_.Periods.front();
            ChBoxPeriod->setChecked(own.On);
            RxSpEdPeriod->setValue(std::clamp(own.PeriodValue, 1, 32767));
            const int i = CBoxPeriod->findText(own.PeriodType);
            // A period type missing from the list is shown as "час".
            CBoxPeriod->setCurrentIndex(i >= 0 ? i : CBoxPeriod->findText(QStringLiteral("час")));
        }
        LblPeriod->setText(suffixOf(CBoxPeriod->currentText()));
        loading_ = false;
    }
    updateControls();
    buildTree();
    if (usesCurrentTime(chain_.Borders))
        Timer->start();
    else
        Timer->stop();
}

// Rows go from the outermost level down, each nested in the one before. For Names {A, B, report}
// and Periods {pA, pB} the top row is the report with the plain borders, then B narrowed by pB,
// then A narrowed by pA.
void TfrmInhInt::buildTree() {
    ElTreeInh->clear();
    double b = 0, e = 0;
    CalcIntervalBounds(chain_.Borders, b, e);
    // b and e are captured by reference, so each row shows and stores the bounds as narrowed up to
    // that moment.
    auto row = [&](QTreeWidgetItem *parent, const QString &name) {
        auto *it = parent ? new QTreeWidgetItem(parent, {name, RangeText(b, e)})
                          : new QTreeWidgetItem(ElTreeInh, {name, RangeText(b, e)});
        it->setData(1, kBeginRole, b);
        it->setData(1, kEndRole, e);
        if (parent)
            parent->setExpanded(true);
        ElTreeInh->scrollToItem(it);
        return it;
    };
    QTreeWidgetItem *last = row(nullptr, chain_.Names.isEmpty() ? QString() : chain_.Names.last());
    for (int i = static_cast<int>(chain_.Periods.size()) - 1; i >= 0; --i) {
        ApplyPeriod(chain_.Periods[static_cast<size_t>(i)], b, e);
        last = row(last, i < chain_.Names.size() ? chain_.Names[i] : QString());
    }
    LblResInt->setText(QStringLiteral("Результирующий диапазон: ") + RangeText(b, e));
}

// Recalculates just the innermost row, since the controls hold only the object's own period and
// the rows above do not depend on it. The stored chain is not changed here: the controls' values
// go into a copy.
void TfrmInhInt::periodChanged() {
    if (loading_ || chain_.Periods.empty())
        return;
    // The innermost row again from the row above it and the controls' period.
    QTreeWidgetItem *last = ElTreeInh->topLevelItem(0);
    // Each row has at most one child, so following the first child leads to the innermost level.
    while (last && last->childCount() > 0)
        last = last->child(0);
    if (!last || !last->parent())
        return;
    QTreeWidgetItem *above = last->parent();
    double b = above->data(1, kBeginRole).toDouble(), e = above->data(1, kEndRole).toDouble();
    TPeriod p = chain_.Periods.front();
    ReadPeriod(p);
    ApplyPeriod(p, b, e);
    last->setText(1, RangeText(b, e));
    last->setData(1, kBeginRole, b);
    last->setData(1, kEndRole, e);
    LblResInt->setText(QStringLiteral("Результирующий диапазон: ") + RangeText(b, e));
}

// The controls are read into the chain before the rebuild; otherwise each tick would bring back
// the period from the last ShowChain and drop what the user has since chosen.
void TfrmInhInt::timerTick() {
    if (!chain_.Periods.empty())
        ReadPeriod(chain_.Periods.front());
    buildTree();
}

// With the box off, only On is written, so the number and type remembered in the period survive.
void TfrmInhInt::ReadPeriod(TPeriod &period) const {
    period.On = ChBoxPeriod->isChecked();
    if (period.On) {
        period.PeriodValue = RxSpEdPeriod->value();
        period.PeriodType = CBoxPeriod->currentText();
    }
}

void TfrmInhInt::SetObjectName(const QString &name) {
    if (!chain_.Names.isEmpty())
        chain_.Names.front() = name;
    QTreeWidgetItem *last = ElTreeInh->topLevelItem(0);
    while (last && last->childCount() > 0)
        last = last->child(0);
    // A row without a parent stands for the outermost level, so it takes the object's name only
    // when the chain has no other level.
    if (last && (last->parent() || chain_.Names.size() == 1))
        last->setText(0, name);
}

void TfrmInhInt::ResultBounds(double &begin, double &end) const {
    QTreeWidgetItem *last = ElTreeInh->topLevelItem(0);
    while (last && last->childCount() > 0)
        last = last->child(0);
    // Without rows the caller's values stay untouched, so they should be set beforehand.
    if (!last)
        return;
    begin = last->data(1, kBeginRole).toDouble();
    end = last->data(1, kEndRole).toDouble();
}

// TfrmAlgBranch ------------------------------------------------------------------------------------

TfrmAlgBranch::TfrmAlgBranch(TAlgBranch &branch, bool isNew, QWidget *parent) : QDialog(parent), branch_(branch) {
    // The controls are created first, then filled from the branch, and connected last, so that
    // filling them does not run the handlers. For this reason visibility and enabled states are
    // set explicitly as well.
    setObjectName("frmAlgBranch");
    setWindowTitle(isNew ? QStringLiteral("Добавление ветви алгоритмов") : QStringLiteral("Свойства ветви алгоритмов"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    EdName = new QLineEdit(this);
    EdName->setObjectName("EdName");
    EdName->setToolTip(QStringLiteral("Название ветви дерева рапортов"));
    form->addRow(QStringLiteral("Имя ветви:"), EdName);
    lay->addLayout(form);
    ChBoxInheritLink = new QCheckBox(QStringLiteral("Наследование привязки параметров"), this);
    ChBoxInheritLink->setObjectName("ChBoxInheritLink");
    ChBoxLinkToPsp = new QCheckBox(QStringLiteral("Привязка параметров к паспортам"), this);
    ChBoxLinkToPsp->setObjectName("ChBoxLinkToPsp");
    auto *indent = new QHBoxLayout;
    indent->addSpacing(20);
    indent->addWidget(ChBoxLinkToPsp);
    lay->addWidget(ChBoxInheritLink);
    lay->addLayout(indent);
    frmSelDB = new TFrameSelDB(this);
    lay->addWidget(frmSelDB);
    ChBoxInheritInt = new QCheckBox(QStringLiteral("Наследование временного диапазона родительской ветки"), this);
    ChBoxInheritInt->setObjectName("ChBoxInheritInt");
    lay->addWidget(ChBoxInheritInt);
    Interv = new TfrmInterval(this);
    Interv->setObjectName("Interv");
    InhInterv = new TfrmInhInt(this);
    lay->addWidget(Interv);
    lay->addWidget(InhInterv);
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCncl));
    BtnOk->setObjectName("BtnOk");
    BtnCncl->setObjectName("BtnCncl");
    BtnOk->setEnabled(false);
    frmSelDB->hide();

    // Showing: the branch's values.
    EdName->setText(branch.Name);
    ChBoxInheritLink->setChecked(branch.InheritDBAl);
    ChBoxLinkToPsp->setEnabled(!branch.InheritDBAl);
    frmSelDB->EdDBAlias->setEnabled(!branch.InheritDBAl);
    frmSelDB->BtnSelDB->setEnabled(!branch.InheritDBAl);
    // Shows the value in force, which for an inheriting branch comes from a parent or the report
    // and not from the branch's own field.
    ChBoxLinkToPsp->setChecked(branch.ResolveLinkToPsp(branch.InheritDBAl));
    frmSelDB->setVisible(!ChBoxLinkToPsp->isChecked());
    frmSelDB->Alias = branch.ResolveDBAlias(branch.InheritDBAl);
    ShowDBAlias(*frmSelDB);
    ChBoxInheritInt->setChecked(branch.InheritIntrv);
    TIntChain chain;
    // The chain is built as if the branch inherited, even when it has its own interval, so the
    // inherited view is ready as soon as the box is ticked.
    branch.BuildIntervalChain(true, chain);
    InhInterv->ShowChain(chain);
    // For an inheriting branch the hidden interval frame starts with the borders found at the end
    // of the chain, without the periods. Clearing the box then offers these as the starting point.
    IntervalToFrame(*Interv, branch.InheritIntrv ? chain.Borders : branch.Interval);
    Interv->setVisible(!branch.InheritIntrv);
    InhInterv->setVisible(branch.InheritIntrv);

    connect(ChBoxInheritLink, &QCheckBox::toggled, this, [this](bool inherited) {
        ChBoxLinkToPsp->setEnabled(!inherited);
        frmSelDB->EdDBAlias->setEnabled(!inherited);
        frmSelDB->BtnSelDB->setEnabled(!inherited);
        // Clearing the box returns to the values stored in the branch, ticking it to those of the
        // parents. If the check state changes, the handler below also shows or hides the database
        // frame.
        ChBoxLinkToPsp->setChecked(branch_.ResolveLinkToPsp(inherited));
        frmSelDB->Alias = branch_.ResolveDBAlias(inherited);
        ShowDBAlias(*frmSelDB);
        UpdateOkButton();
    });
    connect(ChBoxLinkToPsp, &QCheckBox::toggled, this, [this](bool on) {
        ShowSelDB(!on);
        UpdateOkButton();
    });
    connect(ChBoxInheritInt, &QCheckBox::toggled, this, [this](bool inherit) {
        Interv->setVisible(!inherit);
        InhInterv->setVisible(inherit);
        adjustSize();
    });
    connect(EdName, &QLineEdit::textChanged, this, [this](const QString &name) {
        InhInterv->SetObjectName(name);
        UpdateOkButton();
    });
    connect(frmSelDB, &TFrameSelDB::aliasChanged, this, &TfrmAlgBranch::UpdateOkButton);
    connect(frmSelDB->EdDBAlias, &QLineEdit::textChanged, this, &TfrmAlgBranch::UpdateOkButton);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmAlgBranch::Apply);
    // The finished signal comes on acceptance and on rejection alike, so both timers stop however
    // the dialog is closed.
    connect(this, &QDialog::finished, this, [this] {
        InhInterv->Timer->stop();
        Interv->Timer->stop();
    });
    UpdateOkButton();
    adjustSize();
}

void TfrmAlgBranch::ShowSelDB(bool show) {
    // Visibility is asked relative to the dialog, which also works while the dialog itself is not
    // shown. Without this early return a repeated call would change the height a second time.
    if (frmSelDB->isVisibleTo(this) == show)
        return;
    const int h = frmSelDB->sizeHint().height() + layout()->spacing();
    frmSelDB->setVisible(show);
    resize(width(), std::max(minimumSizeHint().height(), height() + (show ? h : -h)));
}

void TfrmAlgBranch::UpdateOkButton() {
    BtnOk->setEnabled(!EdName->text().isEmpty() && (ChBoxLinkToPsp->isChecked() || !frmSelDB->Alias.isEmpty()));
}

// Writes to the branch only here, so cancelling leaves it as it was. Of the period and the
// interval only the one in use is stored; the other keeps its former value.
void TfrmAlgBranch::Apply() {
    const bool oldLink = branch_.LinkToPsp;
    const QString oldAlias = branch_.DBAlias;
    branch_.Name = EdName->text();
    if (branch_.TreeItem)
        branch_.TreeItem->setText(0, branch_.Name);
    branch_.InheritDBAl = ChBoxInheritLink->isChecked();
    branch_.LinkToPsp = ChBoxLinkToPsp->isChecked();
    branch_.DBAlias = frmSelDB->Alias;
    branch_.InheritIntrv = ChBoxInheritInt->isChecked();
    if (branch_.InheritIntrv)
        InhInterv->ReadPeriod(branch_.Period);
    else
        FrameToInterval(*Interv, branch_.Interval);
    // Compared with the values saved on entry, so that renaming the branch or changing its
    // interval does not refresh the algorithms below it.
    if (branch_.LinkToPsp != oldLink || branch_.DBAlias != oldAlias)
        branch_.ApplyInheritance();
}

int ConfigureBranch(TAlgBranch &branch, bool isNew) {
    TfrmAlgBranch dlg(branch, isNew, RpMain);
    return dlg.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

} // namespace jreports
