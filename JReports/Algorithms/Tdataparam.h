#pragma once
// "ВыборкаЗнач": the archived samples of each parameter over the interval, one record per sample
// in the parameter's result data set for the detail bands, with the counts of all and of reliable
// samples; unreliable samples as rows with no value, repeated values left out, on request.
#include "Texalgoritm.h"

#include "CommonUnits/DA_Types.h"

namespace jreports {

struct TResDataParam {
    const TAlgParam *Param = nullptr; // during the execution that made the entry
    std::intptr_t Ident = 0;
    QString DBAlias;
    int32_t ParamID = 0;
    uint32_t PointCount = 0, GoodCount = 0;
};

class TDataParam : public TExAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TDataParam();

    double Begin = 0, End = 0; // local
    bool EmptyCells = false;
    bool ExcludeRepetVals = false;
    std::vector<TResDataParam> Results;

    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    int GetBandOutsCount() const override { return 5; }
    void UpdateBandAliases() override;

    // "DataParam" + the counter part of the name + "_".
    QString DataSetPrefix() const;
    // The parameter's data set (made when missing) named prefix + its identifier, with its fields.
    platform::report::DataSet *CreateResultSet(const TAlgParam &param, const QString &prefix);
    // Time, Value, TimeStamp, TagQuality, PasspQuality.
    static const std::vector<TBandField> &Fields();
    // One sample of the query of an alias; false to stop.
    bool TakeSample(const QString &alias, const TParamDataRecord &sample);
};

} // namespace jreports
