#pragma once
// The algorithms' tests: a headless host over the report layer's real template, alias manager,
// data sets and grid widget and a real tree; small classes with fixed outputs in place of the
// classes later issues bring (one plain, one of detail bands); a report to hang them in.
#include "Talgbranch.h"
#include "Talgoritm.h"
#include "Texalgoritm.h"
#include "Treport.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/WorkbookGrid.h"

#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace alg_test {

using namespace jreports;
namespace rp = platform::report;

class FixtureHost : public TAlgHost {
  public:
    FixtureHost();
    ~FixtureHost() override;

    std::unique_ptr<QTreeWidget> tree;
    rp::Template templ;
    rp::AliasManager aliases;
    rp::DataSetOwner sets;
    rp::Workbook formed;
    std::unique_ptr<rp::WorkbookGrid> grid;
    int detachedNow = 0, detachedMost = 0;
    // The item a drag carries: the grid's drop signal hands it to its algorithm, as the main
    // window does; the answer of the last drop.
    QTreeWidgetItem *dragItem = nullptr;
    bool dropped = false;

    QTreeWidget *AlgTree() override { return tree.get(); }
    rp::Template &ReportTemplate() override { return templ; }
    rp::AliasManager &Aliases() override { return aliases; }
    rp::DataSetOwner &ResultDataSets() override { return sets; }
    rp::Workbook &FormedWorkbook() override { return formed; }
    int DesignerWorksheet() const override { return grid->activeWorksheet(); }
    rp::Rect LastSelection() const override { return grid->lastSelection(); }
    void SetSelection(const rp::Rect &rect) override { grid->setSelection(rect); }
    bool CellHasItemAt(int x, int y) override;
    int CellItemAt(int x, int y) override;
    QPoint GridToScreen(const QPoint &point) const override { return grid->viewport()->mapToGlobal(point); }
    void SetSelectionHandlerAttached(bool attached) override;
    QIcon TreeImage(int) const override { return {}; }

    // The viewport point in the middle of a cell, and one on the column header.
    QPoint cellPoint(int col, int row) const;
    QPoint headerPoint(int col) const;
    rp::Worksheet &sheet() { return templ.worksheet(0); }
    QString text(int col, int row);
};

// "Знач" and "Мин" per parameter, "Итог" and "Счёт" once; the plain class shows all of them.
TAlgClassInfo PlainInfo();
class TPlainAlg : public TAlgoritm {
  public:
    explicit TPlainAlg(const TAlgClassInfo &info = PlainInfo());
    int Configure(bool) override { return 1; }
    void Execute() override {}
};

// Band outputs "Время" and "Знач" (the first two) and the single "Итого"; "Число" once.
TAlgClassInfo BandInfo();
class TBandAlg : public TExAlgoritm {
  public:
    TBandAlg();
    int Configure(bool) override { return 1; }
    void Execute() override {}
    int GetBandOutsCount() const override { return 2; }
    // A data set "BandValues<id>" per parameter, with the alias node of the algorithm.
    void UpdateBandAliases() override;
    void MakeDataSets();
};

TAlgParam MakeParam(int32_t id, uint8_t stn, uint8_t type, uint8_t grp, uint16_t psp, const QString &name,
                    const QString &alias = QStringLiteral("ARCH"));

class AlgTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // An algorithm of the report with a tree item under the report's item.
    template <class T> T *add(std::unique_ptr<T> a, const QString &name) {
        T *p = a.get();
        a->AlgName = name;
        a->Report = report.get();
        a->TreeItem = new QTreeWidgetItem(reportItem);
        report->Algoritms.push_back(p);
        owned.push_back(std::move(a));
        return p;
    }
    std::unique_ptr<FixtureHost> host;
    std::unique_ptr<TReport> report;
    QTreeWidgetItem *reportItem = nullptr;
    std::vector<std::unique_ptr<TAlgBranch>> branches;
    std::vector<std::unique_ptr<TAlgoritm>> owned;
};

} // namespace alg_test
