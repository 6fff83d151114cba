/*
 * Shows the registered units in a list with the details of the selected one, and lets the user
 * add, edit and delete them as far as LocalOptions permits. List rows mirror AllPhysUnits by
 * index, so the selected unit is found by row number and the list has to be rebuilt after a change
 * to the registry. Each action takes the selection where it needs one, asks through a dialog,
 * changes the registry and ends in Rebuild, which refreshes the details and button states through
 * showSelected.
 */
#include "PhysUnitsView.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "MyDiags.h"
#include "PhysUnitsEdit.h"

namespace {
QString q(const std::string &s) { return QString::fromStdString(s); }
QString koefText(double k) { return q(FloatToStoredText(k)); }
// The enumerator is a bit number, not a mask: puoEdit is 3, so it tests the bit with value 8.
bool allowed(TPhysUnitsOption o) { return (LocalOptions >> o) & 1u; }
QLineEdit *readOnly(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}
} // namespace

TFrmPfysUnitsView::TFrmPfysUnitsView(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FrmPfysUnitsView"));
    setWindowTitle(QStringLiteral("система единиц измерения"));
    LstUnits = new QListWidget(this);
    LstUnits->setObjectName(QStringLiteral("LstUnits"));
    EdtPhys = readOnly(this, "EdtPhys");
    EdtName = readOnly(this, "EdtName");
    EdtBase = readOnly(this, "EdtBase");
    EdtKoef = readOnly(this, "EdtKoef");
    EdtTopBase = readOnly(this, "EdtTopBase");
    EdtTopKoef = readOnly(this, "EdtTopKoef");
    LblDependent = new QLabel(this);
    LblDependent->setObjectName(QStringLiteral("LblDependent"));

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("полный список"), this));
    left->addWidget(LstUnits);
    auto *grid = new QGridLayout;
    // r advances with the last widget of a row, so labels and edits placed before that share the
    // row.
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("измеряемая величина"), this), r, 0);
    grid->addWidget(EdtPhys, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("наименование"), this), r, 0);
    grid->addWidget(EdtName, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("производна от"), this), r, 0);
    grid->addWidget(EdtBase, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("коэффициент"), this), r, 2);
    grid->addWidget(EdtKoef, r++, 3);
    grid->addWidget(new QLabel(QStringLiteral("базовая единица"), this), r, 0);
    grid->addWidget(EdtTopBase, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("коэффициент"), this), r, 2);
    grid->addWidget(EdtTopKoef, r++, 3);
    grid->addWidget(LblDependent, r++, 0, 1, 4);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 1);
    LstUnits->setMinimumWidth(170);

    auto mk = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BtnAddBase = mk("BtnAddBase", QStringLiteral("Новая базовая единица"));
    BtnAdd = mk("BtnAdd", QStringLiteral("Новая производная единица"));
    BtnEdit = mk("BtnEdit", QStringLiteral("Изменить"));
    BtnDel = mk("BtnDel", QStringLiteral("Удалить"));
    BtnClose = mk("BtnClose", QStringLiteral("Закрыть"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BtnAddBase, BtnAdd, BtnEdit, BtnDel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    auto *right = new QVBoxLayout;
    right->addLayout(grid);
    right->addStretch();
    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 2);
    top->addLayout(right, 3);
    top->addLayout(buttons);

    connect(LstUnits, &QListWidget::currentRowChanged, this, [this] { showSelected(); });
    connect(BtnAddBase, &QPushButton::clicked, this, &TFrmPfysUnitsView::AddBase);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmPfysUnitsView::AddDependent);
    connect(BtnEdit, &QPushButton::clicked, this, &TFrmPfysUnitsView::Edit);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmPfysUnitsView::Delete);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 300);
    RestoreFormPlacement(this, QStringLiteral(".PfysUnitsView"));
    // This has to stay last: Rebuild ends in showSelected, which writes to the edits, the label
    // and the buttons created above.
    Rebuild(AllPhysUnits.empty() ? nullptr : AllPhysUnits.front());
}

TFrmPfysUnitsView::~TFrmPfysUnitsView() { SaveFormPlacement(this, QStringLiteral(".PfysUnitsView")); }

// Returns nullptr when no row is current (-1) or the row lies beyond the registry. The row is used
// directly as an index, which holds only while the list has the same order as AllPhysUnits.
PPhysUnits TFrmPfysUnitsView::Selected() const {
    const int row = LstUnits->currentRow();
    return row >= 0 && static_cast<size_t>(row) < AllPhysUnits.size() ? AllPhysUnits[static_cast<size_t>(row)]
                                                                        : nullptr;
}

// Refills the list and picks the current row: the given unit if it is registered, otherwise the
// given row, otherwise the first one. An empty registry leaves no row selected.
void TFrmPfysUnitsView::Rebuild(const PPhysUnits &select, int row) {
    // Clearing and refilling would emit currentRowChanged while the list and AllPhysUnits are out
    // of step. The signals are blocked, and showSelected is called once at the end instead.
    LstUnits->blockSignals(true);
    LstUnits->clear();
    int at = -1;
    for (size_t i = 0; i < AllPhysUnits.size(); ++i) {
        LstUnits->addItem(q(AllPhysUnits[i]->Capt()));
        if (AllPhysUnits[i] == select)
            at = static_cast<int>(i);
    }
    // The row is clamped to the new length: after deleting row 4 of five units, four remain and
    // min(4, 3) selects row 3, the new last one.
    if (at < 0 && LstUnits->count() > 0)
        at = row >= 0 ? std::min(row, LstUnits->count() - 1) : 0;
    LstUnits->setCurrentRow(at);
    LstUnits->blockSignals(false);
    showSelected();
}

// Also the place where button states are decided, so it has to run with no selection too; the
// fields are then blank and only adding a base unit can stay enabled.
void TFrmPfysUnitsView::showSelected() {
    const PPhysUnits u = Selected();
    EdtPhys->setText(u ? q(u->GetPhys()) : QString());
    EdtName->setText(u ? q(u->Capt()) : QString());
    EdtBase->setText(u && u->BaseUnits() ? q(u->BaseUnits()->Capt()) : QString());
    // The factor to the direct base is left blank for a base unit, which has none.
    EdtKoef->setText(u && u->BaseUnits() ? koefText(u->Koef()) : QString());
    const PPhysUnits top = u ? u->GetLastBaseUnits() : nullptr;
    EdtTopBase->setText(top ? q(top->Capt()) : QString());
    // GetKoef goes to the top of the chain, while Koef above stops at the direct base, so the two
    // can differ for a unit derived from a derived one.
    EdtTopKoef->setText(top ? koefText(u->GetKoef()) : QString());
    LblDependent->setText(!u ? QString()
                          : u->HasDependent() ? QStringLiteral("(имеет производные единицы)")
                                              : QStringLiteral("(не имеет производных единиц)"));
    BtnAddBase->setEnabled(allowed(puoAddBase));
    BtnAdd->setEnabled(allowed(puoAdd) && u);
    // Base and dependent units have separate permission bits, so the button can change state as
    // the selection moves between them.
    BtnEdit->setEnabled(u && allowed(u->IsBase() ? puoEditBase : puoEdit));
    BtnDel->setEnabled(u && allowed(u->IsBase() ? puoDelBase : puoDel));
}

// The editor is turned round for a base unit: the quantity becomes editable, while the factor is
// fixed at 1, which also satisfies the check behind the OK button.
void TFrmPfysUnitsView::AddBase() {
    TFrmPhysUnitsEdit dlg(this);
    dlg.EdtPhys->setReadOnly(false);
    dlg.EdtBaseUnits->setText(QStringLiteral("нет"));
    dlg.EdtKoef->setText(QStringLiteral("1"));
    dlg.EdtKoef->setReadOnly(true);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // CreateBase gives nullptr for a caption that is taken; Rebuild then falls back to the first
    // row.
    Rebuild(TPhysUnits::CreateBase(dlg.EdtPhys->text().toStdString(), dlg.EdtUnits->text().toStdString()));
}

void TFrmPfysUnitsView::AddDependent() {
    const PPhysUnits base = Selected();
    if (!base)
        return;
    PPhysUnits u = DlgCreateDependent(base, {}, this);
    // After a cancelled dialog or a refused caption the selection returns to the base unit.
    Rebuild(u ? u : base);
}

void TFrmPfysUnitsView::Edit() {
    const PPhysUnits u = Selected();
    if (!u)
        return;
    TFrmPhysUnitsEdit dlg(this);
    dlg.EdtPhys->setText(q(u->GetPhys()));
    // The quantity can be changed only on a base unit; a dependent one shows it for information.
    dlg.EdtPhys->setReadOnly(!u->IsBase());
    dlg.EdtUnits->setText(q(u->Capt()));
    dlg.EdtBaseUnits->setText(u->BaseUnits() ? q(u->BaseUnits()->Capt()) : QStringLiteral("нет"));
    dlg.EdtKoef->setText(u->IsBase() ? QStringLiteral("1") : koefText(u->Koef()));
    dlg.EdtKoef->setReadOnly(u->IsBase());
    if (dlg.exec() != QDialog::Accepted)
        return;
    u->SetPhys(dlg.EdtPhys->text().toStdString());
    u->SetCapt(dlg.EdtUnits->text().toStdString());
    double k = 1;
    // A base unit keeps its factor untouched, since the 1 shown in the dialog is just a
    // placeholder.
    if (!u->IsBase() && dlg.Koef(k))
        u->SetKoef(k);
    // The unit object is changed in place, so the same pointer finds its row again under the new
    // caption.
    Rebuild(u);
}

void TFrmPfysUnitsView::Delete() {
    const PPhysUnits u = Selected();
    if (!u)
        return;
    QString text = QStringLiteral("Удалить единицу измерения \"") + q(u->Capt()) + QStringLiteral("\"?");
    // The question tells the user what happens to the derived units: with a base above, they are
    // to be attached to it; without one, they are to be deleted too.
    if (u->HasDependent()) {
        text += QStringLiteral("\n\r");
        if (u->BaseUnits())
            text += QStringLiteral("Производные единицы будет соотнесены с единицей \"") + q(u->BaseUnits()->Capt()) +
                    QStringLiteral("\".");
        else
            text += QStringLiteral("Производные единицы будут также удалены.");
    }
    if (!MsgYesNo(text))
        return;
    // The row is read before the removal because Rebuild clears the list; it keeps the selection
    // near the deleted unit.
    const int row = LstUnits->currentRow();
    u->Remove();
    Rebuild(nullptr, row);
}

// The options have to be set before the dialog is constructed, because its constructor already
// computes the button states from them. They stay in LocalOptions after the dialog closes.
void Execute(QWidget *Form, TPhysUnitsOptions Options) {
    LocalOptions = Options;
    TFrmPfysUnitsView dlg(Form);
    dlg.exec();
}
