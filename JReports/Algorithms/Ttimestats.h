#pragma once
// "ВремСтат": per parameter the archive's counts of samples, reliable samples and reliable samples
// inside the band of its two limits, the shares of time reliable and inside the band, and the
// reliability; one query per parameter.
#include "Talgoritm.h"

#include "CommonUnits/DA_Types.h"

namespace jreports {

struct TResTimeStats {
    const TAlgParam *Param = nullptr; // during the execution that made the entry
    std::intptr_t Ident = 0;
    QString DBAlias;
    int32_t ParamID = 0;
    int32_t ResultCode = -1;
    TTimeStatRecord Stats{};
};

class TTimeStats : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TTimeStats();

    double Begin = 0, End = 0; // local
    std::vector<TResTimeStats> Results;

    int Configure(bool isNew) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    double GetReliability() const override;
};

} // namespace jreports
