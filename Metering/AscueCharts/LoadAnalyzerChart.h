#pragma once
// Chart building: a chart request (what, which metering points of the energy-structure tree, the
// interval, period, energy, tariff, values and phases, the combination) turned into a profile
// algorithm built on the worker of the waiting window, its units and a chart window, handed to the
// host through hooks. Also chart files, the chart windows' actions for the host, the alignment of
// several windows and metering points dropped from the tree onto a chart's legend.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FmCancelWaiting.h"
#include "FmView.h"
#include "PhysUnits.h"

class QAction;
class QWidget;
class TVTAscue;
struct TAscueNode;

enum TDataKind : uint8_t { dkProfil, dkValue, dkTablo };
enum TGrouping : uint8_t { grOne, grGroup, grSubGroups, grAll };
enum TTabloPrd : uint8_t { tpDay, tpMon, tpNoPrd };
enum TValKind : uint8_t { vkI, vkU, vkCos, vkF, vkP, vkQ, vkS };
enum TPhases : uint8_t { phA, phB, phC, phABC };
enum TProfKind : uint8_t { pkProfil, pkSums, pkDif, pkRel };

struct TChartStruct {
    TDataKind DataKind = dkProfil;
    TGrouping Grouping = grOne;
    double BeginDate = 0;
    double EndDate = 0;
    TArcPrd DataPrd = ap30MIN;
    TEnergyKind Energy = ekActive;
    std::set<TEnergyKindDir> Tablo;
    std::set<TTabloPrd> TabloPrd;
    TSubTarif Tarif = stSumTarif;
    std::set<TValKind> Values;
    std::set<TPhases> Phases;
    TProfKind Profil = pkProfil;
    bool GrowSum = false;
    bool BiDir = false;
};

struct TChartParams {
    std::string Caption;
    PPhysUnits Units;
    PPhysUnits UnitsGSum;
    PPhysUnits UnitsTablo;
    double KGSum = 1.0;
    TProfilsAlg *ProfAlg = nullptr;
    TVProfileListMode VplMode = plmProfs;
    TInterval *pint = nullptr;
};

// The request of the next NewChart (the hosts fill it).
extern TChartStruct ChartStruct;
// The structure tree the builders read.
extern TVTAscue *VTAscue1;

// Hooks of the host; each may be empty.
extern std::function<void(TFrmViewData *ChildForm)> FormatChart;
extern std::function<void(TFrmViewData *ChildForm)> RegisterChart;
extern std::function<void(TVProfilList *VPL)> RefreshChartView;
extern std::function<void(TChart *Chart)> RefreshChartEditor;
extern std::function<void(TVProfilList *Sender, int Index, bool Highlighted)> HighLightSeries;
extern std::function<void(int32_t RecId)> GetProfilInfo;

// Number formats by data kind, the refresh confirmation and the saving kind.
extern uint8_t GvPrdSignificantDigits, GvPrdPrecisionDigitsMax, GvPrdPrecisionDigitsMin;
extern uint8_t GvNoPrdSignificantDigits, GvNoPrdPrecisionDigitsMax, GvNoPrdPrecisionDigitsMin;
extern uint8_t GvTblSignificantDigits, GvTblPrecisionDigitsMax, GvTblPrecisionDigitsMin;
extern bool GvRefreshConfirmation;
extern TIntervalKind GvSavingIntervalKind;

// Units of the charts (hosts may replace what a variable refers to) and of the archive.
extern PPhysUnits MuEnrgy, MuEnrgyA, MuEnrgyR, MuPwr, MuPwrA, MuPwrR, MuPwrS, MuV, MuA, MuHz, MuCos, MuPercent;
extern PPhysUnits MuDBEnrgyA, MuDBEnrgyR, MuDBPwrA, MuDBPwrR, MuDBPwrS, MuDBV, MuDBA, MuDBHz, MuDBCos;
extern PPhysUnits *const MainMeasUnits[13];
extern std::vector<PPhysUnits> BlockedMeasUnits;
// Registers the 13 units (once per registry) and sets the archive units and the value-profile
// unit's references.
void InitChartUnits();

TFrmViewData *NewChart();
// Raises when the file cannot be opened; nullptr when its content cannot be loaded.
TFrmViewData *OpenChart(const QString &FileName);
std::string InitVPL(TVProfilList &VPL);
void InitChart(TFrmViewData *AChart);
void TuneChart(TFrmViewData *AChart);

QAction *GetActSave(QWidget *Form);
QAction *GetActPrint(QWidget *Form);
QAction *GetActExcel(QWidget *Form);
QAction *GetActRefresh(QWidget *Form);
QAction *GetActViewChart(QWidget *Form);
QAction *GetActViewGrid(QWidget *Form);
QAction *GetActToHhr(QWidget *Form);
QAction *GetActToDay(QWidget *Form);
QAction *GetActToMon(QWidget *Form);
QAction *GetActGrowSum(QWidget *Form);
QAction *GetActPeretoks(QWidget *Form);
QAction *GetActProf(QWidget *Form);
QAction *GetActBal(QWidget *Form);
QAction *GetActDif(QWidget *Form);
QAction *GetActRel(QWidget *Form);
TVProfilList *GetVPL(QWidget *Form);
void AllignHorz(const std::vector<QWidget *> &Forms);

// The builders' internals, for the hosts and the tests.
namespace LoadAnalyzerChart {
void StartProfilChart(TChartParams &cp);
void StartValueChart(TChartParams &cp);
void StartTabloChart(TChartParams &cp);
int GetPrmTy(const TArcPrd &prd, TEnergyKind ek, bool Direct);
TProfilKind GetProfKind(const TArcPrd &prd);
std::string GetDBAlias(int32_t RecId);
TProfil *NodeProfil(TAscueNode *Node, const TArcPrd &prd, TEnergyKind ek, long double Kunits, const std::string &capt);
void MakeProfilAlg(TProfilsAlg *&pa, const TArcPrd &prd, TEnergyKind ek, const TNodeList &Nodes,
                   const std::string &capt, long double Kunits);
void MakeGroupAlg(TProfilsAlg *&pa, const TArcPrd &prd, TEnergyKind ek, const TNodeList &Nodes,
                  const std::string &capt, long double Kunits);
void MakeSubGroupsAlg(TProfilsAlg *&pa, const TArcPrd &prd, TEnergyKind ek, const TNodeList &Nodes,
                      const std::string &capt, long double Kunits);
void MakeFidersAlg(TProfilsAlg *pa, const TArcPrd &prd, TEnergyKind ek, long double Kunits, const std::string &capt,
                   TAscueNode *Node);
void MakeNodeAlg(TProfilsAlg *pa, const TArcPrd &prd, TEnergyKind ek, long double Kunits, bool AsInputFider,
                 const std::string &capt, TAscueNode *Node);
void MakeValueChartAlg(TProfilsAlg *pa, const TValueCodes &params, const TNodeList &Nodes, uint8_t CurLevel,
                       uint8_t MaxLevel, long double Kunits, bool NeedKu, bool NeedKi, std::string capt);
// This unit's unit objects of a value kind (nullptr for the cases the builders do not use).
PPhysUnits UnitsOf(int code, TARdistinct ARDistinct);
// The ratio flags of a value kind: currents take ki, voltages ku, powers both.
void RatioFlagsOf(TValKind kind, bool &NeedKi, bool &NeedKu);
// Selected nodes in tree order (without nodes below another selected one when asked).
TNodeList GetSortedSelection(TVTAscue *tree, bool noDescendants);
// Dropping the tree's selection on a chart at a chart point (the drop handler's work).
bool DropOnChart(TChart *Sender, TVTAscue *Source, const QPoint &pos);
bool DragOverChart(TChart *Sender, QObject *Source, const QPoint &pos);
} // namespace LoadAnalyzerChart
