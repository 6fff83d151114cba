#pragma once
// The report builder's host for the algorithm benchmarks: a tree, a template, aliases and the
// owner of the result data sets, without a designer.
#include "Talgoritm.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"

#include <QTreeWidget>

namespace bench {

class BenchHost : public jreports::TAlgHost {
  public:
    QTreeWidget tree;
    platform::report::Template templ;
    platform::report::AliasManager aliases;
    platform::report::DataSetOwner sets;
    platform::report::Workbook formed;
    QTreeWidget *AlgTree() override { return &tree; }
    platform::report::Template &ReportTemplate() override { return templ; }
    platform::report::AliasManager &Aliases() override { return aliases; }
    platform::report::DataSetOwner &ResultDataSets() override { return sets; }
    platform::report::Workbook &FormedWorkbook() override { return formed; }
    int DesignerWorksheet() const override { return -1; }
    platform::report::Rect LastSelection() const override { return {}; }
    void SetSelection(const platform::report::Rect &) override {}
    bool CellHasItemAt(int, int) override { return false; }
    int CellItemAt(int, int) override { return -1; }
    QPoint GridToScreen(const QPoint &p) const override { return p; }
    void SetSelectionHandlerAttached(bool) override {}
    QIcon TreeImage(int) const override { return {}; }
};

} // namespace bench
