#pragma once
// Profiles: the time series of one metering point for one value kind on the grid of the chart's
// archive period, and the profile algorithm that reads all of them from the archive in one
// request per archive database. Also the array functions that turn readings into consumption,
// sum, divide, build running totals and re-sum to a coarser period.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ASCUEaddonUnit.h"
#include "Interval.h"
#include "Period.h"

class TChartReader;
class TChartWriter;

#pragma pack(push, 1)
struct TDataPoint {
    double X;
    double Y;
};
#pragma pack(pop)
static_assert(sizeof(TDataPoint) == 16);
using TArrDataPoint = std::vector<TDataPoint>;

inline constexpr double NULL_POINT = 1e-60;
inline constexpr int32_t NO_PAR = -1;
inline constexpr bool TIMESTAMP_IN_TAIL = true;
inline constexpr bool TIMESTAMP_IN_HEAD = false;
// The system colour of window backgrounds: the chart chooses the colour.
inline constexpr uint32_t clWindowColor = 0x80000005;
// Most additional parameters a profile of a chart file may carry.
inline constexpr int32_t MaxAdditionalPars = 1000000;

enum TProfilKind : uint8_t { pkPwrHhr, pkTablo };

class TProfilsAlg;

class TProfil {
  public:
    TProfil(int32_t Par1, int32_t Par2, const std::string &aCapt, TProfilKind aKind, long double Ktr,
            const std::string &DBAlias, int32_t RecId);

    void AddAdditionPar1(int32_t Par);
    bool IsPar1(int32_t Par) const;
    bool IsPar2(int32_t Par) const { return Par == FPar2; }
    // The empty grid of the interval; the number of slots.
    uint32_t ResetData(const TInterval &pint, const TArcPrd &prd, TProfilKind pk);
    bool SetData1(double dt, double Value);
    bool SetData2(double dt, double Value);
    bool InsertData1(double dt, double Value);
    bool InsertData2(double dt, double Value);
    bool AppendData1(double dt, double Value);
    bool AppendData2(double dt, double Value);
    TDataPoint GetData1(size_t i) const { return FData1.at(i); }
    void MakeUniDir();
    void SaveToStream(TChartWriter &s) const;
    // Fails with EChartStream on a short or damaged record.
    void LoadFromStream(TChartReader &s);
    // Test fill of the interval (no archive read).
    void RefreshData(const TInterval &pint, const TArcPrd &prd, std::mt19937 &random);

    int32_t Par1() const { return FPar1; }
    int32_t Par2() const { return FPar2; }
    const std::vector<int32_t> &AddPar1() const { return FAddPar1; }
    bool IsNull1() const { return FNull1; }
    bool IsNull2() const { return FNull2; }
    bool IsEmpty1() const { return FEmpty1; }
    bool IsEmpty2() const { return FEmpty2; }
    const std::string &Caption() const { return FCaption; }
    void SetCaption(const std::string &c) { FCaption = c; }
    const std::string &DBAlias() const { return FDBAlias; }
    int32_t RecId() const { return FRecId; }
    const TArrDataPoint &Data1() const { return FData1; }
    const TArrDataPoint &Data2() const { return FData2; }
    TArrDataPoint &Data1() { return FData1; }
    TArrDataPoint &Data2() { return FData2; }
    const TInterval *Interval() const;
    TArcPrd Period() const;
    bool Periodical() const;
    TProfilKind Kind() const { return FKind; }
    long double Ktr() const { return FKtr; }
    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t c) { FColor = c; }
    uint8_t Style() const { return FStyle; }
    void SetStyle(uint8_t s) { FStyle = s; }
    TProfilsAlg *ProfilsAlg() const { return FProfilsAlg; }

    // Flags, for the value profiles and the tests.
    void SetFlags(bool null1, bool null2, bool empty1, bool empty2) {
        FNull1 = null1;
        FNull2 = null2;
        FEmpty1 = empty1;
        FEmpty2 = empty2;
    }
    void DropEmptySeries();

  private:
    friend class TProfilsAlg;
    static bool SetData(TArrDataPoint &series, double dt, double Value);
    static bool InsertData(TArrDataPoint &series, double dt, double Value);

    TProfilsAlg *FProfilsAlg = nullptr;
    std::string FCaption;
    TProfilKind FKind = pkPwrHhr;
    std::string FDBAlias;
    int32_t FRecId = 0;
    long double FKtr = 1;
    int32_t FPar1 = NO_PAR;
    int32_t FPar2 = NO_PAR;
    std::vector<int32_t> FAddPar1;
    bool FNull1 = true, FNull2 = true, FEmpty1 = true, FEmpty2 = true;
    TArrDataPoint FData1, FData2;
    uint32_t FColor = clWindowColor;
    uint8_t FStyle = 0;
};

bool IsNull(const TProfil *p, bool second);
bool IsEmpty(const TProfil *p, bool second);

class TProfilsAlg {
  public:
    TProfilsAlg(void *AOwner, const TInterval &pint, const TArcPrd &prd, bool TimeStampToTail);
    // Reads an algorithm from a chart file; the archive functions come from DispAPI. Fails with
    // EChartStream on a short or damaged file.
    TProfilsAlg(void *AOwner, TChartReader &s);
    ~TProfilsAlg();
    TProfilsAlg(const TProfilsAlg &) = delete;
    TProfilsAlg &operator=(const TProfilsAlg &) = delete;

    int AddToSet1(TProfil *p);
    int AddToSet2(TProfil *p);
    void SetPeriod(const TArcPrd &prd);
    // Reads every profile from the archive; false when a refresh is running already.
    bool RefreshData();
    // Fills every profile with test values.
    void RefreshData2();
    void SaveToStream(TChartWriter &s) const;
    void SetRandomSeed(uint32_t seed) { FRandom.seed(seed); }

    bool TimeStampInTail() const { return FTimeStampInTail; }
    TInterval &Interval() { return FInterval; }
    const TInterval &Interval() const { return FInterval; }
    const TArcPrd &Period() const { return FPeriod; }
    bool Periodical() const { return FPeriodical; }
    TProfil *ProfSet1(size_t i) const { return FSet1.at(i).get(); }
    TProfil *ProfSet2(size_t i) const { return FSet2.at(i).get(); }
    size_t Set1Count() const { return FSet1.size(); }
    size_t Set2Count() const { return FSet2.size(); }
    bool NoData() const { return FNoData; }
    bool Refreshing() const { return FRefreshing; }

    TAscueGetDBParamsDataUTCFn GetDBParamsDataUTC = nullptr;
    TAscueDateFn LocalTimeToUTC = nullptr;
    TAscueDateFn UTCToLocalTime = nullptr;
    std::function<void(TProfilsAlg *)> OnDataRefreshed;
    std::function<void(uint8_t Percent, const std::string &Alias)> OnProfilRefreshed;

  private:
    struct Refresh;
    static uint8_t CB_GetData(void *tag, const TParamDataRecord *record);
    static uint8_t CB_GetDataNoPrd(void *tag, const TParamDataRecord *record);
    void readProfiles(TChartReader &s, std::vector<std::unique_ptr<TProfil>> &set);

    bool FTimeStampInTail = false;
    TInterval FInterval;
    TArcPrd FPeriod = apUndefined;
    std::vector<std::unique_ptr<TProfil>> FSet1, FSet2;
    bool FPeriodical = false;
    bool FNoData = true;
    bool FRefreshing = false;
    std::mt19937 FRandom{std::random_device{}()};
};

// Array functions; null means NULL_POINT.
TArrDataPoint DynArrProfil(const TArrDataPoint &arr, double k);
TArrDataPoint DynArrCopy(const TArrDataPoint &arr, double k, bool toProfil, long double Ktr);
void DynArrSumOrCopy(const TArrDataPoint &src, TArrDataPoint &dst, double k, bool toProfil, long double Ktr);
void DynArrSumOrCopy0(const TArrDataPoint &src, TArrDataPoint &dst, double k, bool toProfil, long double Ktr);
int DynArrDevide(const TArrDataPoint &src, TArrDataPoint &dst, double k);
void CalcGrowingSum(TArrDataPoint &dst, double k);
TArrDataPoint ResumByPeriod(const TArrDataPoint &src, const TInterval &pint, const TArcPrd &prd1,
                            const TArcPrd &prd2, double k);
