#pragma once
// "МгновЗнач": the values of the parameters at one moment: the nearest reliable sample on the left,
// on the right, the nearer of them and the value interpolated at the moment, searched within a
// window of minutes on each side; one query per database.
#include "Framemoment.h"
#include "Talgoritm.h"

#include "CommonUnits/DA_Types.h"

namespace jreports {

struct TMomSample {
    int32_t Status = -1; // 0 a sample is present
    TParamDataRecord Sample{};
};

struct TResMomVal {
    const TAlgParam *Param = nullptr; // during the execution that made the entry
    std::intptr_t Ident = 0;
    QString DBAlias;
    int32_t ParamID = 0;
    TMomSample Nearest, Left, Right, Interp;
};

class TMomentValue : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TMomentValue();

    TMomentSetting Moment;
    int32_t SearchPeriod = 60; // minutes each side, 0 without limit
    double ResolvedMoment = 0; // local
    std::vector<TResMomVal> Results;

    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;

    // The value of output index for an entry (EmptyDataSymb for a missing sample).
    QVariant OutValueOf(const TResMomVal &entry, int index) const;
    // One answer of the archive for the query of an alias; false to stop.
    bool TakeSample(const QString &alias, double momentUtc, double searchDays, const TSampleRecord &record);
};

} // namespace jreports
