#pragma once
// "Интервальная мощность и энергия": one row per interval of Step minutes across the interval,
// stepped in UTC; for every metering point the average powers A+, R+, A-, R- read from the archive
// (the first sample of each interval's first half) and the energies from them; the totals over
// the points. The rows fill a data set the template walks through a detail band.
#include "Tenergy.h"

#include <memory>
#include <vector>

namespace platform::report {
class AliasNode;
class DataSet;
} // namespace platform::report

namespace jreports {

struct TTUEIParams {
    const TTU *TU = nullptr;
    uint32_t KT = 1;
    std::array<TTUDBParam, 4> Channels{};
};

struct TTagForCB {
    class TElectricIntervals *Alg = nullptr;
    QString DBAlias;
};

extern const char *const PowerChannelNames[4];

class TElectricIntervals : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TElectricIntervals();
    ~TElectricIntervals() override;

    platform::report::AliasNode *AliasNode = nullptr;
    TListTUs TUs;
    int32_t Step = 30; // minutes
    bool ApplyKT = true;
    uint8_t TypeDateOut = 0; // 0 every row, 1 at a change of day
    uint8_t TypeTimeOut = 2; // 0 begin, 1 end, 2 "hh:nn-hh:nn"
    platform::report::DataSet *ResultSet = nullptr;
    double HalfStep = 0; // days
    std::vector<TTUEIParams> TUParams;

    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    void ShowInTree() override;
    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    void FindParamItem(const QString &rest) override;
    bool CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void ClearResults() override;
    void UpdateCellRefs() override {}
    void RefreshDBAlias() override {}
    platform::report::DataSet *SingleResultDataSet() const override { return ResultSet; }

    void RebuildDataSet();
    QString DataSetName() const;

    // One sample of the archive; false stops the delivery.
    bool IntervalSampleCallback(const TTagForCB &tag, const TParamDataRecord &record);
    // The row a sample at t (UTC) belongs to among rows stepped from begin (UTC, days), -1 none:
    // by index, and the search from the first row.
    static int RowOfSample(const std::vector<double> &rows, double begin, double step, double halfStep, double t);
    static int RowOfSampleLinear(const std::vector<double> &rows, double halfStep, double t);

  private:
    // The rows of the current execution: begin in UTC, the point fields (NaN empty).
    std::vector<double> rowTimes_;
    std::vector<float> values_; // row-major, 4 per point
    double utcBegin_ = 0, step_ = 0;
    std::unique_ptr<platform::report::DataSet> ownSet_; // without a host
};

int ConfigureElectricIntervals(TElectricIntervals &algorithm, bool adding);

} // namespace jreports
