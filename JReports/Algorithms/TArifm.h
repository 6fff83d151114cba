#pragma once
// "Арифм": the archive's statistics of each parameter over the interval (sums, averages, integrals,
// minimum and maximum with their times, time in gaps, reliability), one integral query per
// database.
#include "Talgoritm.h"

#include "CommonUnits/DA_Types.h"

namespace jreports {

struct TResArifm {
    const TAlgParam *Param = nullptr; // during the execution that made the entry
    std::intptr_t Ident = 0;          // the parameter's identity, for later look-ups
    QString DBAlias;
    TIntegralRecord Rec{};
};

// Output 'index' of the arithmetic outputs from an integral record: the ten-byte values as double,
// the minimum and maximum times (local, converted from UTC when 'utcTimes') and values, the share of
// time in gaps as 1 - PercentChasmTime (the archive's share of reliable time), the reliability;
// "Некорректный выход алгоритма" for an unknown index.
QVariant IntegralOutput(const TIntegralRecord &rec, int index, bool utcTimes);

class TArifm : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TArifm();

    double Begin = 0, End = 0; // local, after trimming
    bool TrimRightBorder = false;
    std::vector<TResArifm> Results;

    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    double GetReliability() const override;

    // Hands one record to its entry (the integral callback's work); false to stop.
    bool TakeRecord(const QString &alias, const TIntegralRecord &record);
};

} // namespace jreports
