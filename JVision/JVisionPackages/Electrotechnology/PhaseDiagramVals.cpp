/*
 * Shows the readings behind a diagram as text in one tool window shared by all diagrams.
 * PhaseDiagramVals creates the window on demand, SetDiagram chooses the source and empties the
 * cells, and FillValues then copies the current readings in. The window keeps a plain pointer to
 * the diagram, so it must be given another one, or null, before that diagram is destroyed.
 * DestroyPhaseDiagramVals ends the window's life.
 */
#include "PhaseDiagramVals.h"

#include "ETPassp.h"
#include "EtMain.h"
#include "PhaseDiagram.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

// The shared values window, as the package's data export names it.
extern "C" {
// C linkage and default visibility export the name unmangled. The type is a plain QWidget pointer,
// but PhaseDiagramVals casts it statically, so nothing except a TfrmPhaseDiagramVals may be stored
// here.
__attribute__((visibility("default"))) QWidget *_frmPhaseDiagramVals = nullptr;
}

namespace et {

TfrmPhaseDiagramVals::TfrmPhaseDiagramVals(QWidget *parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("frmPhaseDiagramVals"));
    setFont(TFont().toQFont());
    setWindowTitle(QStringLiteral("Параметры пофазной векторной диаграммы"));
    resize(208, 146);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    ElTrPDVals = new QTreeWidget(this);
    ElTrPDVals->setObjectName(QStringLiteral("ElTrPDVals"));
    ElTrPDVals->setHeaderLabels({QString(), QStringLiteral("Фаза A"), QStringLiteral("Фаза B"), QStringLiteral("Фаза C")});
    ElTrPDVals->setRootIsDecorated(false);
    ElTrPDVals->setSelectionMode(QAbstractItemView::NoSelection);
    ElTrPDVals->setFocusPolicy(Qt::NoFocus);
    // Row order U, I, P, Q, angle is relied on by FillValues and Cell; it differs from the slot
    // order, which starts with I.
    for (const QString &row : {QStringLiteral("U"), QStringLiteral("I"), QStringLiteral("P"), QStringLiteral("Q"),
                               QStringLiteral("Угол")})
        ElTrPDVals->addTopLevelItem(new QTreeWidgetItem(QStringList{row, QString(), QString(), QString()}));
    ElTrPDVals->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ElTrPDY = new QTreeWidget(this);
    ElTrPDY->setObjectName(QStringLiteral("ElTrPDY"));
    ElTrPDY->setHeaderLabels({QStringLiteral("Yab"), QStringLiteral("Yac"), QStringLiteral("Ybc")});
    ElTrPDY->setRootIsDecorated(false);
    ElTrPDY->setSelectionMode(QAbstractItemView::NoSelection);
    ElTrPDY->setFocusPolicy(Qt::NoFocus);
    ElTrPDY->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), QString(), QString()}));
    ElTrPDY->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ElTrPDY->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setDefault(true);
    layout->addWidget(ElTrPDVals, 1);
    layout->addWidget(ElTrPDY);
    layout->addWidget(BtnOk, 0, Qt::AlignRight);
    // Hides the window without deleting it, so the shared instance can be shown again.
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::hide);
    // The designed 208 x 146, larger where this platform's fonts need it: every row in view.
    const int row = ElTrPDVals->fontMetrics().height() + 4;
    // Room for the header and five rows: with a font height of 16 a row is 20, giving 5 * 20 + 4 =
    // 104 pixels below the header.
    ElTrPDVals->setMinimumHeight(ElTrPDVals->header()->sizeHint().height() + 5 * row + 4);
    ElTrPDY->setFixedHeight(ElTrPDY->header()->sizeHint().height() + row + 4);
    resize(QSize(208, 146).expandedTo(sizeHint()));
}

// Clearing is needed because FillValues skips undefined slots, and the previous diagram's numbers
// would remain in them. Null is accepted and makes FillValues do nothing.
void TfrmPhaseDiagramVals::SetDiagram(TPhaseDiagram *diagram) {
    diagram_ = diagram;
    for (int r = 0; r < ElTrPDVals->topLevelItemCount(); ++r)
        for (int c = 1; c < 4; ++c)
            ElTrPDVals->topLevelItem(r)->setText(c, QString());
    for (int c = 0; c < 3; ++c)
        ElTrPDY->topLevelItem(0)->setText(c, QString());
}

// Phase 0 to 2 maps to column 1 to 3, as column 0 holds the row name. The row must be 0 to 4,
// since the item is used without a null test.
QString TfrmPhaseDiagramVals::Cell(int row, int phase) const { return ElTrPDVals->topLevelItem(row)->text(phase + 1); }

void TfrmPhaseDiagramVals::FillValues() {
    if (!diagram_)
        return;
    // Holds back repainting while the cells change; the matching call at the end must be reached,
    // or the table stays frozen.
    ElTrPDVals->setUpdatesEnabled(false);
    // A status up to 4 shows the number, a higher one the error mark: 1.5 with three decimals
    // reads 1.500, while status 5 gives ErrorMark(5).
    auto text = [](const TETPassp &s, int decimals) {
        return s.Status > 4 ? ErrorMark(s.Status) : QString::number(double(s.Value), 'f', decimals);
    };
    for (int k = 0; k < 3; ++k) {
        TPhase &p = diagram_->Phases[k];
        const TETPassp *rows[4] = {&p.PasspU, &p.PasspI, &p.PasspP, &p.PasspQ};
        // Voltage, row 0, gets two decimals and the other rows three.
        for (int r = 0; r < 4; ++r)
            if (rows[r]->Defined())
                ElTrPDVals->topLevelItem(r)->setText(k + 1, text(*rows[r], r == 0 ? 2 : 3));
        // The angle needs usable P and Q and a non-zero P. atan2 keeps the quadrant: P = 100, Q =
        // 100 gives 45.000, and P = -100, Q = 100 gives 135.000.
        if (p.PasspP.Defined() && p.PasspQ.Defined() && p.PasspP.Status <= 4 && p.PasspQ.Status <= 4 &&
            p.PasspP.Value != 0.0f)
            ElTrPDVals->topLevelItem(4)->setText(
                k + 1, QString::number(std::atan2(double(p.PasspQ.Value), double(p.PasspP.Value)) * 180 / M_PI, 'f', 3));
    }
    const TETPassp *angles[3] = {&diagram_->AngleAB, &diagram_->AngleAC, &diagram_->AngleBC};
    for (int c = 0; c < 3; ++c)
        if (angles[c]->Defined())
            ElTrPDY->topLevelItem(0)->setText(c, text(*angles[c], 2));
    ElTrPDVals->setUpdatesEnabled(true);
}

// With create false the result is null if no window exists yet. The window has no parent, so it
// lives until DestroyPhaseDiagramVals.
TfrmPhaseDiagramVals *PhaseDiagramVals(bool create) {
    if (!_frmPhaseDiagramVals && create)
        _frmPhaseDiagramVals = new TfrmPhaseDiagramVals(nullptr);
    return static_cast<TfrmPhaseDiagramVals *>(_frmPhaseDiagramVals);
}

// The global is cleared before the delete, so code that runs during destruction does not find a
// half-destroyed window. Calling this without a window is harmless, as deleting null does nothing.
void DestroyPhaseDiagramVals() {
    QWidget *w = _frmPhaseDiagramVals;
    _frmPhaseDiagramVals = nullptr;
    delete w;
}

} // namespace et
