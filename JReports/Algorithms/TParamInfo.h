#pragma once
// "ПарамИнфо": the description of each archive parameter (station, passport, names, unit, limits)
// for template cells; no interval.
#include "Talgoritm.h"

namespace jreports {

struct TResParInfo {
    const TAlgParam *Param = nullptr; // during the execution that made the entry
    std::intptr_t Ident = 0;
    QString DBAlias;
    int32_t ParamID = 0;
    int32_t ResultCode = -1;
    QString PasStationName;
    uint16_t PasID = 0;
    QString PasTypeName, PasCipherName, PasFullName, PasGroupName, PasMeasureUnitName;
    float PasUpBorder = 0, PasDownBorder = 0, PasPMA = 0, PasPMI = 0, PasAMA = 0, PasAMI = 0;
};

class TParamInfo : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TParamInfo();

    std::vector<TResParInfo> Results;

    int Configure(bool isNew) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
};

} // namespace jreports
