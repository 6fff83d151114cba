/*
 * Runs the dialog that picks a unit of measure for each chart quantity, and keeps the sorted text
 * list behind it. InitMeasUnitsStrings must fill MeasUnits before the dialog is constructed,
 * because the constructor makes its rows from that list. The picks stay in the combo boxes until
 * done() looks them up by caption, writes them into the chart-unit variables and rebuilds
 * MeasUnits. Adding or removing a unit acts at once, so after either one closing the dialog counts
 * as accepting it.
 */
#include "DlgMeasUnits.h"

#include "LoadAnalyzerChart.h"
#include "MyDiags.h"
#include "PhysUnitsEdit.h"
#include "VProfile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

std::vector<std::pair<std::string, PPhysUnits>> MeasUnits;

namespace {

// Ties the text of a row to the variable it sets. The unit is held by address, so
// InitMeasUnitsStrings reads its present value and done() can write a new one through it.
struct Quantity {
    const char *name;
    PPhysUnits *unit;
};
const Quantity kQuantities[] = {
    {"электроэнергия активная", &MuEnrgyA}, {"электроэнергия реактивная", &MuEnrgyR},
    {"мощность активная", &MuPwrA},         {"мощность реактивная", &MuPwrR},
    {"мощность полная", &MuPwrS},           {"напряжение", &MuV},
    {"ток", &MuA},                          {"частота", &MuHz},
    {"относительный небаланс", &MuRelBal},
};

// Gives the text before the first '='; with no '=' find() returns npos and the whole line comes
// back. A quantity name must not contain '=', or done() could not match the row to it.
std::string nameOf(const std::string &line) { return line.substr(0, line.find('=')); }

} // namespace

// Each line goes in at the place lower_bound finds, which keeps the list sorted by bytes, and a
// line already present is not inserted again. A null unit gives a line that ends in '='.
void InitMeasUnitsStrings() {
    MeasUnits.clear();
    for (const Quantity &q : kQuantities) {
        const PPhysUnits u = *q.unit;
        const std::string line = std::string(q.name) + "=" + (u ? u->Capt() : std::string());
        auto it = std::lower_bound(MeasUnits.begin(), MeasUnits.end(), line,
                                   [](const auto &e, const std::string &l) { return e.first < l; });
        if (it == MeasUnits.end() || it->first != line)
            MeasUnits.insert(it, {line, u});
    }
}

TFrmMeasUnits::TFrmMeasUnits(QWidget *parent) : QDialog(parent) {
    setObjectName("FrmMeasUnits");
    setWindowTitle(QStringLiteral("Единицы измерения"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(450, 230);
    auto *lay = new QVBoxLayout(this);
    ValueListEditor = new QTableWidget(static_cast<int>(MeasUnits.size()), 2, this);
    ValueListEditor->setObjectName("ValueListEditor");
    ValueListEditor->setHorizontalHeaderLabels({QStringLiteral("измеряемая величина"), QStringLiteral("единицы измерения")});
    ValueListEditor->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    ValueListEditor->setColumnWidth(0, 150);
    ValueListEditor->setColumnWidth(1, 133);
    ValueListEditor->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor->verticalHeader()->hide();
    ValueListEditor->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValueListEditor->setSelectionMode(QAbstractItemView::SingleSelection);
    ValueListEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // setLine() writes into lineUnits_ by row index, so the vector needs its full size before the
    // first row is set.
    lineUnits_.resize(MeasUnits.size());
    for (size_t i = 0; i < MeasUnits.size(); ++i) {
        auto *item = new QTableWidgetItem(QString::fromStdString(nameOf(MeasUnits[i].first)));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        ValueListEditor->setItem(static_cast<int>(i), 0, item);
        setLine(static_cast<int>(i), MeasUnits[i].second);
    }
    if (!MeasUnits.empty())
        ValueListEditor->selectRow(0);
    lay->addWidget(ValueListEditor);
    auto *row = new QHBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("Добавить"), this);
    BitBtn3->setObjectName("BitBtn3");
    BitBtn4 = new QPushButton(QStringLiteral("Удалить"), this);
    BitBtn4->setObjectName("BitBtn4");
    BitBtn1 = new QPushButton(QStringLiteral("Готово"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BtnCancel->setObjectName("BtnCancel");
    row->addWidget(BitBtn3);
    row->addWidget(BitBtn4);
    row->addStretch();
    row->addWidget(BitBtn1);
    row->addWidget(BtnCancel);
    lay->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrmMeasUnits::add);
    connect(BitBtn4, &QPushButton::clicked, this, &TFrmMeasUnits::remove);
    if (parent)
        move(parent->geometry().center() - rect().center());
}

// The line's pick list is the family of its unit; only a unit of the list can be chosen.
void TFrmMeasUnits::setLine(int row, const PPhysUnits &unit) {
    // Also serves to refresh an existing row, whose combo box is then replaced. A null unit leaves
    // the box without items, so Shown() returns an empty text for that row.
    lineUnits_[static_cast<size_t>(row)] = unit;
    auto *box = new QComboBox(ValueListEditor);
    box->setEditable(false);
    if (unit)
        for (const PPhysUnits &u : unit->GetFamilyUnits())
            box->addItem(QString::fromStdString(u->Capt()));
    box->setCurrentText(unit ? QString::fromStdString(unit->Capt()) : QString());
    ValueListEditor->setCellWidget(row, 1, box);
}

QString TFrmMeasUnits::Shown(int row) const {
    auto *box = qobject_cast<QComboBox *>(ValueListEditor->cellWidget(row, 1));
    return box ? box->currentText() : QString();
}

void TFrmMeasUnits::add() {
    const int row = ValueListEditor->currentRow();
    if (row < 0 || !lineUnits_[static_cast<size_t>(row)])
        return;
    const PPhysUnits created = DlgCreateDependent(lineUnits_[static_cast<size_t>(row)], "Новая единица измерения", this);
    if (!created)
        return;
    // Rebuilding the row reads the unit family again. The box is not editable, so setCurrentText
    // can select the new unit only if its caption is among the items.
    setLine(row, lineUnits_[static_cast<size_t>(row)]);
    qobject_cast<QComboBox *>(ValueListEditor->cellWidget(row, 1))->setCurrentText(QString::fromStdString(created->Capt()));
    // The unit has been created by now and cancelling would not take it back. SelfModalResult
    // makes done() treat a later Escape or window close as acceptance.
    BtnCancel->setEnabled(false);
    SelfModalResult = QDialog::Accepted;
}

void TFrmMeasUnits::remove() {
    const int row = ValueListEditor->currentRow();
    if (row < 0)
        return;
    const QString capt = Shown(row);
    const PPhysUnits unit = GetPhysUnits(capt.toStdString());
    if (!unit)
        return;
    if (std::find(BlockedMeasUnits.begin(), BlockedMeasUnits.end(), unit) != BlockedMeasUnits.end()) {
        MsgErr(QStringLiteral("Единица измерения \"%1\" не может быть удалена.").arg(capt));
        return;
    }
    if (!MsgYesNo(QStringLiteral("Удалить единицу измерения \"%1\" ?").arg(capt)))
        return;
    // The base unit is fetched before Remove(), and the rows that show the removed caption switch
    // to it, so done() does not look that caption up again.
    const PPhysUnits base = unit->BaseUnits();
    for (int r = 0; r < ValueListEditor->rowCount(); ++r)
        if (Shown(r) == capt)
            setLine(r, base);
    unit->Remove();
    BtnCancel->setEnabled(false);
    SelfModalResult = QDialog::Accepted;
}

// Accept, reject, Escape and the window's close button all end here, which makes it the one place
// where the choices are written.
void TFrmMeasUnits::done(int r) {
    if (r == QDialog::Accepted || SelfModalResult == QDialog::Accepted) {
        for (int row = 0; row < ValueListEditor->rowCount(); ++row) {
            const std::string name = ValueListEditor->item(row, 0)->text().toStdString();
            // A caption that resolves to no unit leaves the variable of that quantity as it was.
            const PPhysUnits u = GetPhysUnits(Shown(row).toStdString());
            for (const Quantity &q : kQuantities)
                if (name == q.name && u)
                    *q.unit = u;
        }
        InitMeasUnitsStrings();
        r = QDialog::Accepted;
    }
    QDialog::done(r);
}
