#pragma once
// "ТаблицаСредн": the interval cut into steps of a fixed length, and for every step and parameter
// the archive's integral statistics (sums, averages, integrals, minimum and maximum, time in gaps,
// reliability), one row per step in a data set the template walks through a detail band.
#include "Talgoritm.h"

#include "CommonUnits/DA_Types.h"

#include <memory>

namespace platform::report {
class AliasNode;
class DataSet;
} // namespace platform::report

namespace jreports {

class TAverageTable : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TAverageTable();
    ~TAverageTable() override;

    platform::report::AliasNode *AliasNode = nullptr;
    int32_t Step = 1;
    int32_t TypeStep = 1; // 0 seconds, 1 minutes, 2 hours, 3 days
    bool TrimRightBorders = false;
    bool LocalMode = false; // the steps of the last Execute were laid in local time
    platform::report::DataSet *ResultSet = nullptr;

    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    bool CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void ClearResults() override;
    void UpdateCellRefs() override;
    platform::report::DataSet *SingleResultDataSet() const override { return ResultSet; }

    // "AverageTable" + the counter part of the name.
    QString DataSetName() const;
    // The fields for the parameters and binding, the data set's name, the alias node.
    void RebuildDataSet();
    // The field suffixes of the outputs, in output order.
    static const QStringList &FieldSuffixes();
    // One record of the current step's query of an alias; false to stop.
    bool TakeRecord(const QString &alias, const TIntegralRecord &record);

  private:
    std::vector<int> fieldBase_; // each parameter's first field, -1 for a repeated parameter
    std::unique_ptr<platform::report::DataSet> ownSet_; // without a host
};

} // namespace jreports
