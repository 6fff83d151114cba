#pragma once
// "ВыборкаНарушен": the violations of the borders of each parameter over the interval as the
// archive reports them, one record per violation in the parameter's result data set for the
// detail bands, with their number.
#include "Texalgoritm.h"

#include "CommonUnits/DA_Types.h"

namespace jreports {

struct TResDerangeStat {
    std::intptr_t Ident = 0;
    uint32_t Count = 0;
};

class TDerangeStat : public TExAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TDerangeStat();

    double Begin = 0, End = 0; // local
    std::vector<TResDerangeStat> Results;

    int Configure(bool isNew) override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    int GetBandOutsCount() const override { return 10; }
    void UpdateBandAliases() override;

    QString DataSetPrefix() const;
    platform::report::DataSet *CreateResultSet(const TAlgParam &param, const QString &prefix);
    // Code, Text, Time, Value, TimeStamp, TagQuality, PasspQuality, Min, Max, Average.
    static const std::vector<TBandField> &Fields();
    // One violation of the query of a parameter; false to stop.
    bool TakeViolation(const TAlgParam &param, const TDerangeRecord &record);
};

} // namespace jreports
