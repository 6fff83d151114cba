/*
 * Edits the quantity, name and factor of one unit in a modal dialog, and keeps form positions in
 * stored settings between runs. The caller fills the line edits before exec; a text change
 * re-evaluates whether the OK button is enabled, so an accepted dialog holds a readable factor and
 * non-empty names. DlgCreateDependent follows this path for a new dependent unit and registers the
 * result. The placement helpers also serve other forms, told apart by suffix.
 */
#include "PhysUnitsEdit.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "RegIni.h"

namespace {
const QString kKey = QStringLiteral("Software\\VERAN\\LoadAnalyzer");
}

// Moves the form only when both stored texts are integers; otherwise the position stays as it was.
void RestoreFormPlacement(QWidget *form, const QString &suffix) {
    TRegIniFile reg(kKey);
    const QString sec = QApplication::applicationName() + suffix;
    bool okL = false, okT = false;
    const int l = reg.ReadString(sec, QStringLiteral("Left")).toInt(&okL);
    const int t = reg.ReadString(sec, QStringLiteral("Top")).toInt(&okT);
    if (okL && okT)
        form->move(l, t);
}

// The section name has to be built as in RestoreFormPlacement, or the saved position is not found
// again.
void SaveFormPlacement(QWidget *form, const QString &suffix) {
    TRegIniFile reg(kKey);
    const QString sec = QApplication::applicationName() + suffix;
    reg.WriteString(sec, QStringLiteral("Left"), QString::number(form->x()));
    reg.WriteString(sec, QStringLiteral("Top"), QString::number(form->y()));
    reg.WriteString(sec, QStringLiteral("Width"), QString::number(form->width()));
    reg.WriteString(sec, QStringLiteral("Height"), QString::number(form->height()));
}

TFrmPhysUnitsEdit::TFrmPhysUnitsEdit(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FrmPhysUnitsEdit"));
    setWindowTitle(QStringLiteral("единица измерения"));
    auto *form = new QFormLayout;
    EdtPhys = new QLineEdit(this);
    EdtPhys->setObjectName(QStringLiteral("EdtPhys"));
    EdtPhys->setReadOnly(true);
    EdtBaseUnits = new QLineEdit(this);
    EdtBaseUnits->setObjectName(QStringLiteral("EdtBaseUnits"));
    EdtBaseUnits->setReadOnly(true);
    EdtUnits = new QLineEdit(this);
    EdtUnits->setObjectName(QStringLiteral("EdtUnits"));
    EdtKoef = new QLineEdit(this);
    EdtKoef->setObjectName(QStringLiteral("EdtKoef"));
    form->addRow(QStringLiteral("измеряемая величина"), EdtPhys);
    form->addRow(QStringLiteral("наименование"), EdtUnits);
    form->addRow(QStringLiteral("производна от"), EdtBaseUnits);
    form->addRow(QStringLiteral("коэффициент"), EdtKoef);
    BtnOk = new QPushButton(QStringLiteral("Готово"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // EdtBaseUnits is left out because its text plays no part in whether the dialog can be
    // accepted.
    for (QLineEdit *e : {EdtPhys, EdtUnits, EdtKoef})
        connect(e, &QLineEdit::textChanged, this, [this] { EdtChange(); });
    resize(320, sizeHint().height());
    RestoreFormPlacement(this, QStringLiteral(".PfysUnitsEdit"));
    // The fields are still empty here, so OK starts disabled until the caller's setText calls
    // trigger the check again.
    EdtChange();
}

// Saving in the destructor keeps the position after both accepting and cancelling.
TFrmPhysUnitsEdit::~TFrmPhysUnitsEdit() { SaveFormPlacement(this, QStringLiteral(".PfysUnitsEdit")); }

bool TFrmPhysUnitsEdit::Koef(double &k) const { return StoredTextToFloat(EdtKoef->text().toStdString(), k); }

// With the quantity filled and the factor "1", an empty name keeps the button off and the first
// typed character turns it on.
void TFrmPhysUnitsEdit::EdtChange() {
    double k = 0;
    BtnOk->setEnabled(Koef(k) && !EdtUnits->text().isEmpty() && !EdtPhys->text().isEmpty());
}

// Quantity and base come from the given unit and stay read-only, so the user supplies just the
// name and the factor. The result can be nullptr even after acceptance, because Create refuses a
// caption that is already taken.
PPhysUnits DlgCreateDependent(const PPhysUnits &base, const std::string &Title, QWidget *owner) {
    if (!base)
        return nullptr;
    TFrmPhysUnitsEdit dlg(owner ? owner : QApplication::activeWindow());
    if (!Title.empty())
        dlg.setWindowTitle(QString::fromStdString(Title));
    dlg.EdtPhys->setText(QString::fromStdString(base->GetPhys()));
    dlg.EdtBaseUnits->setText(QString::fromStdString(base->Capt()));
    dlg.EdtKoef->setText(QStringLiteral("1"));
    dlg.EdtUnits->clear();
    if (dlg.exec() != QDialog::Accepted)
        return nullptr;
    double k = 1;
    // OK was enabled, so the factor parses here and replaces the initial 1.
    dlg.Koef(k);
    return TPhysUnits::Create(base, dlg.EdtUnits->text().toStdString(), k);
}
