/*
 * Supplies algorithm tests with a host that has a real tree, workbook and grid, plus two sample
 * algorithms, one of which builds data sets and aliases. The test base installs the host globally
 * before it creates a report, and algorithm code then reaches it through AlgHost(). Drops on the
 * grid are routed to the algorithm behind the dragged tree item, and the host records the result
 * for tests to inspect. Teardown undoes this in reverse, so the global host pointer is cleared
 * before the host dies.
 */
#include "AlgFixture.h"

#include "Framegriddesigner.h"
#include "Rpglobals.h"

#include "TestEnv.h"

#include <QApplication>
#include <QMimeData>

namespace alg_test {

FixtureHost::FixtureHost() : tree(std::make_unique<QTreeWidget>()), grid(std::make_unique<rp::WorkbookGrid>()) {
    tree->setColumnCount(2);
    templ.setAliasManager(&aliases);
    rp::Worksheet &ws = templ.addWorksheet();
    ws.setTitle(QStringLiteral("Лист1"));
    templ.setActiveWorksheet(0);
    grid->setWorkbook(&templ);
    grid->setActiveWorksheet(0);
    // Using the grid as context ends the connection with the grid. If the dragged item belongs to
    // no algorithm, dropped keeps its earlier value.
    QObject::connect(grid.get(), &rp::WorkbookGrid::dropped, grid.get(), [this](const QPoint &pos, const QMimeData *) {
        if (TAlgoritm *a = ItemAlgorithm(dragItem))
            dropped = a->DropOnCell(dragItem, pos);
    });
    // The grid is sized, shown and given time to process events so that cell rectangles are laid
    // out before tests ask for points.
    grid->resize(900, 600);
    grid->show();
    testing_support::processEvents(20);
}

// Detaches the workbook first, so the grid never holds a pointer to a destroyed templ, whatever
// the order of the members.
FixtureHost::~FixtureHost() {
    grid->setWorkbook(nullptr);
}

// The namespace qualifier is needed: unqualified, the name would find this member and not the free
// function that takes a grid.
bool FixtureHost::CellHasItemAt(int x, int y) {
    return jreports::CellHasItemAt(*grid, x, y);
}

int FixtureHost::CellItemAt(int x, int y) {
    return jreports::CellItemAt(*grid, x, y);
}

// Tracks nesting depth and its peak: detach, detach, attach leaves detachedNow at 1 and
// detachedMost at 2. A balanced caller brings detachedNow back to 0.
void FixtureHost::SetSelectionHandlerAttached(bool attached) {
    detachedNow += attached ? -1 : 1;
    detachedMost = std::max(detachedMost, detachedNow);
}

QPoint FixtureHost::cellPoint(int col, int row) const {
    return grid->cellRect(rp::Rect::cell(col, row)).center();
}

// Goes up from the top of row 0 by half the header height, so row 0 must be directly below the
// header: top 20 and height 20 give y = 10.
QPoint FixtureHost::headerPoint(int col) const {
    const QRect r = grid->cellRect(rp::Rect::cell(col, 0));
    return QPoint(r.center().x(), r.top() - grid->columnHeaderHeight() / 2);
}

// A negative index means no range covers the cell; the result is then the same empty string as for
// a range without text.
QString FixtureHost::text(int col, int row) {
    const int i = sheet().rangeIndexAt(col, row);
    return i < 0 ? QString() : sheet().text(i);
}

TAlgClassInfo PlainInfo() {
    TAlgClassInfo i;
    i.ClassName = QStringLiteral("TPlain");
    i.ShortName = QStringLiteral("Арифм");
    i.Caption = QStringLiteral("Простой");
    i.ImageIndex = 13;
    i.Outs = {{"Знач", "Значение"}, {"Мин", "Минимум"}};
    i.CmnOuts = {{"Итог", "Итог"}, {"Счёт", "Счёт"}};
    return i;
}

// std::fill changes existing flags but adds none, so the base constructor must already have sized
// both vectors from info.
TPlainAlg::TPlainAlg(const TAlgClassInfo &info) : TAlgoritm(info) {
    std::fill(VisOuts.begin(), VisOuts.end(), true);
    std::fill(VisCommonOuts.begin(), VisCommonOuts.end(), true);
}

TAlgClassInfo BandInfo() {
    TAlgClassInfo i;
    i.ClassName = QStringLiteral("TBand");
    i.ShortName = QStringLiteral("ВыборкаЗнач");
    i.Caption = QStringLiteral("Выборка");
    i.ImageIndex = 17;
    i.Outs = {{"Время", "Время"}, {"Знач", "Значение"}, {"Итого", "Итого"}};
    i.CmnOuts = {{"Число", "Число"}};
    i.ParentClass = QStringLiteral("TExAlgoritm");
    return i;
}

TBandAlg::TBandAlg() : TExAlgoritm(BandInfo()) {
    std::fill(VisOuts.begin(), VisOuts.end(), true);
    std::fill(VisCommonOuts.begin(), VisCommonOuts.end(), true);
}

// Old sets are freed first so a repeated call does not pile them up, and aliases come last because
// they look the new sets up. Parameter 7 gets the set "BandValues7"; a null result is skipped.
void TBandAlg::MakeDataSets() {
    FreeDataSets();
    for (const TAlgParam &p : DBParams)
        if (rp::DataSet *d = AddDataSet("BandValues" + QString::number(p.ParamID), p)) {
            d->addField("Время", rp::FieldType::DateTime);
            d->addField("Знач", rp::FieldType::Float);
        }
    UpdateBandAliases();
}

// The root node is created once and reused; renaming it and rebuilding its children keeps it in
// step with AlgName and DBParams. Parameters without a data set get no folder.
void TBandAlg::UpdateBandAliases() {
    TAlgHost *h = AlgHost();
    if (!AliasNode)
        AliasNode = &h->Aliases().addRoot(AlgName);
    AliasNode->setAlias(AlgName);
    AliasNode->deleteChildren();
    for (const TAlgParam &p : DBParams)
        if (const rp::DataSet *d = DataSetOf(p)) {
            rp::AliasNode &n = AliasNode->addChild(ParamRef(p), rp::AliasType::Folder);
            n.addDataField("Время", d->name() + ".Время");
            n.addDataField("Знач", d->name() + ".Знач");
        }
}

TAlgParam MakeParam(int32_t id, uint8_t stn, uint8_t type, uint8_t grp, uint16_t psp, const QString &name,
                    const QString &alias) {
    TAlgParam p;
    p.DBAlias = alias;
    p.ParamID = id;
    p.StnId = stn;
    p.PasType = type;
    p.GrpId = grp;
    p.PspId = psp;
    p.PasFullName = name;
    p.PasCipherName = "Ш" + QString::number(id);
    return p;
}

void AlgTest::SetUp() {
    ResetProcessState();
    host = std::make_unique<FixtureHost>();
    SetAlgHost(host.get());
    report = std::make_unique<TReport>();
    report->Name = QStringLiteral("Сменный");
    report->LinkToPsp = false;
    report->DBAlias = QStringLiteral("ARCH");
    // The host's tree is the parent and so owns the item, which is why teardown does not delete
    // it.
    reportItem = new QTreeWidgetItem(host->tree.get(), {report->Name});
    SetItemKind(reportItem, ikReport);
}

// Algorithms and branches go while the report and host still exist, and the empty clock removes
// any that a test installed.
void AlgTest::TearDown() {
    owned.clear();
    branches.clear();
    report.reset();
    SetAlgHost(nullptr);
    host.reset();
    SetIntervalClock({});
}

} // namespace alg_test
