/*
 * Declares the drawn side of profiles. One class pairs two data arrays with two chart series and
 * two statistics records, and a list class owns such profiles together with the settings they
 * share. A profile is bound to a chart at construction, comes from the static creators as a
 * unique_ptr and is handed to the list, which owns it from then on. The list reaches the algorithm
 * and the base line through pointers to the window's own variables, so it sees a new value there
 * without being told. News for the window goes out through std::function members.
 */
#pragma once
// Value profiles: what a consumption chart shows, built from the profiles of a profile algorithm
// (a scaled copy of one profile, a sum, a difference or a relative imbalance over the two sets),
// with the forward direction drawn up and the reverse one below zero, and their statistics.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Period.h"
#include "PhysUnits.h"
#include "Profile.h"

namespace platform::chart {
// Only pointers to the chart types are used here, so forward declarations are enough and the
// chart's header stays out of the files that include this one.
class Chart;
class ChartSeries;
} // namespace platform::chart
using TChart = platform::chart::Chart;
using TLineSeries = platform::chart::ChartSeries;
class QWidget;

// vkUndef is the zero value: a new profile starts with it, and a list without profiles reports it
// as its kind.
enum TVProfilKind : uint8_t { vkUndef, vkHhr, vkDay, vkMon, vkTablo };
enum THhrDayMon : uint8_t { hdmNone, hdmDay, hdmMon };
enum TEnDir : uint8_t { edFrwd, edBack, edBoth };
enum TEnCon : uint8_t { ecInto, ecFrom, ecBoth };
enum TVProfileListMode : uint8_t { plmProfs, plmSums, plmDifs, plmRels, plmTablo };

// Units in which the archive holds values, and the unit of relative imbalance.
extern std::vector<PPhysUnits> DBMeasUnits;
extern PPhysUnits MuRelBal;
// The chart building's defaults: the units, DBMeasUnits and MuRelBal.
void CreateDefaultMeasUnits();

// Min and Max start at the NULL_POINT marker while the sums and counters start at 0, so an extreme
// has to be tested against the marker before it is used as a number.
class TStatistics {
  public:
    double Min = NULL_POINT;
    double Max = NULL_POINT;
    double Sum = 0;
    double Dif = 0;
    uint32_t Size = 0;
    uint32_t Nulls = 0;
    uint32_t Holes = 0;
    // Null until set. The struct has no destructor, so it refers to the series without owning it.
    TLineSeries *Series = nullptr;
};

// TVProfilList::Period passes the kind of its first profile here, so vkUndef is an ordinary
// argument: it arrives whenever that list is empty.
TArcPrd PrdByProfilKind(TVProfilKind k);
TVProfilKind ProfilKindByPrd(const TArcPrd &prd, THhrDayMon HhrDayMon);

// One drawn profile made of two parallel halves: the members ending in 1 and those ending in 2
// each hold data, a series, statistics and a null and an empty flag. Copying is deleted, because a
// copy would hold the same raw series pointers as the original.
class TVProfil {
  public:
    explicit TVProfil(TChart *Chart);
    ~TVProfil();
    TVProfil(const TVProfil &) = delete;
    TVProfil &operator=(const TVProfil &) = delete;

    // make_unique calls the constructor from outside the class, so the constructor has to stay
    // public although the static creators are there to make profiles.
    static std::unique_ptr<TVProfil> Create(TChart *Chart) { return std::make_unique<TVProfil>(Chart); }
    static std::unique_ptr<TVProfil> CreateCopy(TChart *Chart, const TProfil &Prof, THhrDayMon HhrDayMon,
                                                bool Invert);
    static std::unique_ptr<TVProfil> CreateCopyTablo(TChart *Chart, const TProfil &Prof);
    static std::unique_ptr<TVProfil> CreateSums(TChart *Chart, const TProfilsAlg &pa, TEnDir dir,
                                                THhrDayMon HhrDayMon, TEnCon Con, bool Invert);
    static std::unique_ptr<TVProfil> CreateDifs(TChart *Chart, const TProfilsAlg &pa, TEnDir Dir,
                                                THhrDayMon HhrDayMon);
    static std::unique_ptr<TVProfil> CreateRelDisBal(TChart *Chart, const TProfilsAlg &pa, THhrDayMon HhrDayMon,
                                                     bool UniDir);

    void ChangeProfilKind(const TProfil &Prof, THhrDayMon HhrDayMon);
    void ChangeProfilKind(const TProfilsAlg &pa, const TArcPrd &prd, double k);
    void ReSumProfil(const TProfil &prf, const TArcPrd &prd, double k);
    // Fills a chart series; the index of the last point added (-1 when none).
    static int FillSeria(TLineSeries *seria, const TArrDataPoint &data, TStatistics &Stat, const TArcPrd &Prd,
                         bool AsProfil);
    // Static like FillSeria: series, data and statistics all come as arguments and no profile is
    // touched, so either half of a profile can be passed.
    static int FillSeriaInvert(TLineSeries *seria, const TArrDataPoint &data, TStatistics &Stat,
                               const TArcPrd &Prd, bool AsProfil);
    // Folds the reverse series into the forward one (forward minus reverse).
    void Fold();
    // at() throws std::out_of_range for an index past the end. The point is returned by value, so
    // the stored data cannot be changed through it.
    TDataPoint GetData1(size_t i) const { return FData1.at(i); }
    TDataPoint GetData2(size_t i) const { return FData2.at(i); }
    void SetColor(uint32_t Value);
    void SetLineWidth(uint8_t Value);
    void SetVisible1(bool v);
    void SetVisible2(bool v);
    void Highlight(bool Value);
    void SetCaption(const std::string &Value);
    void RefreshSeries();

    uint32_t Color() const { return FColor; }
    uint8_t LineWidth() const { return FLineWidth; }
    bool Visible_1() const;
    bool Visible_2() const;
    bool IsNull_1() const { return FNull1; }
    bool IsNull_2() const { return FNull2; }
    // True only when both halves are null; one half with data is enough to make it false. IsEmpty
    // follows the same rule.
    bool IsNull() const { return FNull1 && FNull2; }
    bool IsEmpty_1() const { return FEmpty1; }
    bool IsEmpty_2() const { return FEmpty2; }
    bool IsEmpty() const { return FEmpty1 && FEmpty2; }
    TVProfilKind ProfilKind() const { return FProfilKind; }
    const TArrDataPoint &Data1() const { return FData1; }
    const TArrDataPoint &Data2() const { return FData2; }
    // Hands out the array itself. A write through this reference leaves the statistics, the flags
    // and the drawn series as they were until they are worked out again.
    TArrDataPoint &Data1() { return FData1; }
    TArrDataPoint &Data2() { return FData2; }
    const std::string &Caption() const { return FCaption; }
    TStatistics &Stat1() { return FStat1; }
    TStatistics &Stat2() { return FStat2; }
    bool Highlighted() const { return FHighlighted; }
    uint32_t Count1() const { return static_cast<uint32_t>(FData1.size()); }
    uint32_t Count2() const { return static_cast<uint32_t>(FData2.size()); }
    int32_t RecId() const { return FRecId; }
    TLineSeries *Seria1() const { return FSeria1; }
    TLineSeries *Seria2() const { return FSeria2; }

    std::function<void(TVProfil *, bool)> OnHighlight;
    std::function<void(TVProfil *, TLineSeries *)> OnChanged;

  private:
    // The list can reach the private fields, so a change to them has to be checked against the
    // code of TVProfilList as well.
    friend class TVProfilList;
    void addSeries(const TProfil &p, bool second, bool intoSecond, double k, bool toProfil, bool strict);
    void clearSeries2();
    void applyPen();

    TChart *FChart = nullptr;
    std::string FCaption;
    int32_t FRecId = 0;
    // All four flags start as true, so a profile counts as null and empty until data is put in.
    bool FNull1 = true, FNull2 = true, FEmpty1 = true, FEmpty2 = true;
    TArrDataPoint FData1, FData2;
    // Both series pointers start as null, and Seria1 and Seria2 return them as they are.
    TLineSeries *FSeria1 = nullptr;
    TLineSeries *FSeria2 = nullptr;
    TStatistics FStat1, FStat2;
    uint32_t FColor = clWindowColor;
    TVProfilKind FProfilKind = vkUndef;
    uint8_t FLineWidth = 2;
    bool FHighlighted = false;
    // The interval and period the data were re-summed for (profiles of an algorithm).
    const TProfilsAlg *FAlg = nullptr;
};

class TChartReader;
class TChartWriter;

// Owns its profiles through unique_ptr, so pointers obtained from Items() end with the entry or
// with the list.
class TVProfilList {
  public:
    TVProfilList();
    ~TVProfilList();
    TVProfilList(const TVProfilList &) = delete;
    TVProfilList &operator=(const TVProfilList &) = delete;

    // Takes ownership: the caller has to move its unique_ptr in and is left with an empty one.
    int Add(std::unique_ptr<TVProfil> p);
    void Clear();
    void Refresh();
    int RefreshBaseLine();
    void SetMode(TVProfileListMode v);
    void SetGrowingSum(bool v);
    void SetUniDir(bool v);
    // The window's variable that holds the algorithm (read at every refresh).
    void SetProfilsAlg(TProfilsAlg *const *alg) { FProfilsAlg = alg; }
    void SetChart(TChart *c) { FChart = c; }
    void SetLineWidth(uint8_t w);
    void SetHhrDayMon(THhrDayMon v);
    // Takes the address of the owner's variable, not the series. BaseLine() reads it at each call,
    // so the variable must live as long as the list uses it.
    void SetBaseLine(TLineSeries **b) { FBaseLine = b; }
    int Highlighted();
    void Highlight(int i, bool Value);
    void Highlight(TLineSeries *Series);
    int GetIndexOfSeries(const TLineSeries *Series) const;
    void SaveToStream(TChartWriter &s) const;
    // Fails with EChartStream on a short file; raises EAbort after the message of an unknown unit.
    void LoadFromStream(TChartReader &s);

    size_t Count() const { return FItems.size(); }
    TVProfil *Items(size_t i) const { return FItems.at(i).get(); }
    TVProfileListMode Mode() const { return FMode; }
    bool GrowingSum() const { return FGrowingSum; }
    bool UniDir() const { return FUniDir; }
    PPhysUnits Units() const { return FUnits; }
    PPhysUnits UnitsData() const { return FUnitsData; }
    PPhysUnits UnitsGSum() const { return FUnitsGSum; }
    PPhysUnits UnitsTablo() const { return FUnitsTablo; }
    // The three unit setters only store the value; they neither refresh the list nor call
    // OnChanged.
    void SetUnitsData(PPhysUnits u) { FUnitsData = std::move(u); }
    void SetUnitsGSum(PPhysUnits u) { FUnitsGSum = std::move(u); }
    void SetUnitsTablo(PPhysUnits u) { FUnitsTablo = std::move(u); }
    // The first profile speaks for the whole list, so in a list of mixed kinds the front one
    // decides both this and Period().
    TVProfilKind ProfilKind() const { return FItems.empty() ? vkUndef : FItems.front()->ProfilKind(); }
    TArcPrd Period() const { return PrdByProfilKind(ProfilKind()); }
    // Two pointers can be null here: the address when no variable was given, and the variable
    // itself when the window has no algorithm. Both cases give nullptr, so callers need one test.
    TProfilsAlg *ProfilsAlg() const { return FProfilsAlg ? *FProfilsAlg : nullptr; }
    TChart *Chart() const { return FChart; }
    QWidget *ParentForm() const;
    uint8_t LineWidth() const { return FLineWidth; }
    double KGSum() const { return FKGSum; }
    void SetKGSum(double k) { FKGSum = k; }
    const std::string &Caption() const { return FCaption; }
    bool Periodical() const { return ProfilsAlg() && ProfilsAlg()->Periodical(); }
    THhrDayMon HhrDayMon() const { return FHhrDayMon; }
    TLineSeries *BaseLine() const { return FBaseLine ? *FBaseLine : nullptr; }
    // The widget is neither stored nor read; the call only tells the owner that the editor
    // changed. The test is needed because calling an empty std::function throws
    // std::bad_function_call.
    void SetEditor(QWidget *) {
        if (OnEditorChanged)
            OnEditorChanged(this);
    }

    std::function<void(TVProfilList *)> OnChanged;
    std::function<void(uint8_t Percent, const std::string &Alias)> OnVProfilRefreshed;
    std::function<void(TVProfilList *, int, bool)> OnProfilHighlighted;
    std::function<void(TVProfilList *)> OnEditorChanged;
    std::function<void(TLineSeries *, int)> OnProfilChanged;

  private:
    void progress(int percent);
    TVProfileListMode FMode = plmProfs;
    bool FGrowingSum = false;
    TProfilsAlg *const *FProfilsAlg = nullptr;
    TChart *FChart = nullptr;
    uint8_t FLineWidth = 2;
    bool FUniDir = true;
    double FKGSum = 1.0;
    PPhysUnits FUnits, FUnitsData, FUnitsGSum, FUnitsTablo;
    std::string FCaption;
    TLineSeries **FBaseLine = nullptr;
    THhrDayMon FHhrDayMon = hdmNone;
    // Order matters: the position is the index Items() takes, and the front entry decides the
    // list's kind and period.
    std::vector<std::unique_ptr<TVProfil>> FItems;
};
