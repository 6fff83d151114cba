#pragma once
// "ТаблицаЗнач": a time table of archived values, one row per moment of a regular grid over the
// interval, one column per parameter holding its reliable sample nearest to the moment within half
// a step; the template walks the table through a detail band.
#include "Talgoritm.h"

#include "CommonUnits/DA_Types.h"

#include <memory>

namespace platform::report {
class AliasNode;
class DataSet;
} // namespace platform::report

namespace jreports {

class TValueList : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TValueList();
    ~TValueList() override;

    platform::report::AliasNode *AliasNode = nullptr;
    double QueryBegin = 0, QueryEnd = 0; // local
    double Step = 0;                     // days
    int32_t SimplePeriod = 1;
    QString TypeSimplPeriod = QStringLiteral("минут");
    platform::report::DataSet *ResultSet = nullptr;
    // Each parameter's reliable samples in delivery order, during Execute only.
    std::vector<std::vector<TParamDataRecord>> Samples;

    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    void ShowInTree() override;
    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    void FindParamItem(const QString &rest) override;
    bool CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void ClearResults() override;
    void UpdateCellRefs() override;
    platform::report::DataSet *SingleResultDataSet() const override { return ResultSet; }

    // "ValueList" + the counter part of the name.
    QString DataSetName() const;
    // The table's columns under the given name, empty and closed.
    void PrepareResultSet(const QString &name);
    // PrepareResultSet with DataSetName, then the alias node and its fields.
    void RebuildDataSet();
    // The grid step in days of a count of units ("секунд", "минут", "часов", anything else days).
    static double StepDays(int32_t count, const QString &unit);
    // One sample of the query of an alias; false to stop.
    bool CollectValueSample(const QString &alias, const TParamDataRecord &sample);
    // The sample nearest to t (UTC) of one parameter's samples in ascending time; a tie goes to the
    // later one; -1 without samples.
    static int FindNearestSample(const std::vector<TParamDataRecord> &samples, double t);
    void FillValues();

  private:
    std::vector<int> columns_; // the data-set column of each parameter
    std::unique_ptr<platform::report::DataSet> ownSet_; // without a host
};

} // namespace jreports
