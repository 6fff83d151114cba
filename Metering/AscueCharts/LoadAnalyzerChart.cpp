/*
 * Builds chart windows for metering data from the tree selection and the request in ChartStruct.
 * NewChart goes through InitChart and InitVPL to one of three Start functions, which choose units
 * and parameter codes, create an algorithm object and let StartMakingAlg run a maker that fills it
 * with one profile per point or per point and code. Makers reach the tree through onMain.
 * OpenChart restores a window from a file instead. The request, the tree, the units, the number
 * formats and the hooks are globals, so they must be set before a chart is built.
 */
#include "LoadAnalyzerChart.h"

#include "ChartStream.h"
#include "MyDiags.h"
#include "VTAscue.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Cp1251.h"
#include "Platform/MainThread.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QSpinBox>

#include <climits>
#include <cmath>

TChartStruct ChartStruct;
// The tree that captions and selections are taken from; DropOnChart points it at the dragged tree
// for the length of one drop.
TVTAscue *VTAscue1 = nullptr;

// Host hooks, empty until assigned. FormatChart and RegisterChart are tested before each call,
// while the other four are copied into the window by connectEvents.
std::function<void(TFrmViewData *)> FormatChart;
std::function<void(TFrmViewData *)> RegisterChart;
std::function<void(TVProfilList *)> RefreshChartView;
std::function<void(TChart *)> RefreshChartEditor;
std::function<void(TVProfilList *, int, bool)> HighLightSeries;
std::function<void(int32_t)> GetProfilInfo;

// Number formats in three groups: periodical profiles, other values, and meter readings. TuneChart
// picks the group by the kind of data asked for, OpenChart by what the file contained.
uint8_t GvPrdSignificantDigits = 4, GvPrdPrecisionDigitsMax = 4, GvPrdPrecisionDigitsMin = 0;
uint8_t GvNoPrdSignificantDigits = 4, GvNoPrdPrecisionDigitsMax = 4, GvNoPrdPrecisionDigitsMin = 0;
uint8_t GvTblSignificantDigits = 9, GvTblPrecisionDigitsMax = 4, GvTblPrecisionDigitsMin = 0;
bool GvRefreshConfirmation = false;
TIntervalKind GvSavingIntervalKind = pkAbsolute;

PPhysUnits MuEnrgy, MuEnrgyA, MuEnrgyR, MuPwr, MuPwrA, MuPwrR, MuPwrS, MuV, MuA, MuHz, MuCos, MuPercent, MuRelBalUnits;
PPhysUnits MuDBEnrgyA, MuDBEnrgyR, MuDBPwrA, MuDBPwrR, MuDBPwrS, MuDBV, MuDBA, MuDBHz, MuDBCos;
PPhysUnits *const MainMeasUnits[13] = {&MuEnrgy, &MuEnrgyA, &MuEnrgyR, &MuPwr, &MuPwrA, &MuPwrR, &MuPwrS,
                                       &MuV,     &MuA,      &MuHz,     &MuCos, &MuPercent, &MuRelBalUnits};
std::vector<PPhysUnits> BlockedMeasUnits;

namespace {

QString q(const std::string &s) { return QString::fromStdString(s); }

// The focused node of the tree when the request started (read on the main thread).
TAscueNode *g_focused = nullptr;

// Callers capture locals by reference and read the results on the next line, so they depend on the
// call having finished when this returns.
template <class F> void onMain(F &&f) { platform::runOnMainThread(std::function<void()>(std::forward<F>(f)), true); }

// Children of a tree node are filled on demand. A maker that walks Children without this call
// would miss everything below a node that has not been initialized yet.
void ensureChildren(TAscueNode *n) {
    if (n && !n->Initialized && VTAscue1)
        onMain([n] { VTAscue1->InitNode(n); });
}

bool isTU(const TAscueNode *n) { return n && n->Data.ObjType == 1; }

// A missing unit gives the factor 1, so the values go through unscaled instead of failing the
// chart.
double koef(const PPhysUnits &from, const PPhysUnits &to) { return from && to ? from->TransKoef(to.get()) : 1.0; }

// Reuses the unit already registered under the caption, so repeated initialization does not create
// it twice. A null base asks for a new base unit.
PPhysUnits unitOrCreate(const char *base, const char *capt) {
    if (PPhysUnits u = GetPhysUnits(capt); u && u->Registered())
        return u;
    if (!base)
        return TPhysUnits::CreateBase(capt, capt);
    return TPhysUnits::Create(base, capt, 1);
}

// The three Gv... values of a settings group.
void tuneEdits(TFrmViewData *w, uint8_t sign, uint8_t fmax, uint8_t fmin) {
    w->EdtFracMax->setValue(fmax);
    w->EdtFracMin->setValue(fmin);
    // A setting of 0 significant digits is raised to 1.
    w->EdtSignDig->setValue(std::max<int>(1, sign));
}

// The hooks are copied, so one replaced later reaches only the windows connected after that.
void connectEvents(TFrmViewData *w) {
    w->OnVPLChanged = RefreshChartView;
    w->OnChartChanged = RefreshChartEditor;
    w->OnSeriesHighLighted = HighLightSeries;
    w->OnProfilInfo = GetProfilInfo;
}

// The two handlers are global and serve all charts, so setting them again for each new window
// changes nothing. A drag from another kind of widget gives a null tree here, DropOnChart refuses
// it, and the drop action stays unaccepted.
void setDragProcedures() {
    DoOnChartDragDrop = [](QWidget *sender, QDropEvent *e) {
        auto *chart = qobject_cast<TChart *>(sender);
        auto *tree = qobject_cast<TVTAscue *>(e->source());
        if (LoadAnalyzerChart::DropOnChart(chart, tree, e->position().toPoint()))
            e->acceptProposedAction();
    };
    DoOnChartDragOver = [](QWidget *sender, QDragMoveEvent *e, bool &accept) {
        if (qobject_cast<TChart *>(sender))
            accept = LoadAnalyzerChart::DragOverChart(qobject_cast<TChart *>(sender), e->source(), e->position().toPoint());
    };
}

TFrmViewData *formOf(QWidget *w) { return qobject_cast<TFrmViewData *>(w); }

// Scope guard of the Start functions: on a normal return and on an exception alike it closes the
// making of the algorithm and pops the whole stack of override cursors, not just the one set by
// the Start function.
struct Finish {
    ~Finish() {
        FinishMakingAlg();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
};

TProfilsAlg *newAlgorithm(const TArcPrd &prd, bool tail) {
    TInterval iv;
    // The interval starts out relative, so the kind is switched first and the two dates are then
    // stored as they stand.
    iv.SetKind(pkAbsolute);
    iv.SetDate1(ChartStruct.BeginDate);
    iv.SetDate2(ChartStruct.EndDate);
    auto *alg = new TProfilsAlg(nullptr, iv, prd, tail);
    alg->GetDBParamsDataUTC = DispAPI.GetDBParamsDataUTC;
    alg->LocalTimeToUTC = DispAPI.LocalTimeToUTC;
    alg->UTCToLocalTime = DispAPI.UTCToLocalTime;
    return alg;
}

// Nothing owns the algorithm yet at this point, so it is freed before EAbort leaves the Start
// function. NewChart turns that exception into a null window.
void connectionOrAbort(TProfilsAlg *alg) {
    if (!TryDispConnect(true, 0)) {
        delete alg;
        MsgDbErr(QStringLiteral("Отсутствует соединение с сервером базы данных."), dbiWarning);
        throw EAbort();
    }
}

std::string nodesCaption(const TNodeList &nodes) {
    std::string c;
    onMain([&] { c = VTAscue1 ? VTAscue1->MakeCaption(nodes, ntCapt, ntNone, 2) : std::string(); });
    return c;
}

std::string nodeText(TAscueNode *n) {
    std::string t;
    onMain([&] { t = VTAscue1 ? VTAscue1->NodeText(n, ntFull) : n->Data.ObjCapt; });
    return t;
}

// Returns 0 when the ratios could not be read. Both outputs start at 1, so a host without the
// function still leaves usable factors behind.
int32_t getKT(int32_t rec, int32_t &ki, int32_t &ku) {
    ki = 1;
    ku = 1;
    if (!DispAPI.GetKT)
        return 0;
    return DispAPI.GetKT(rec, &ki, &ku);
}

} // namespace

// The order matters: кВАч and кВт/кВАр are created before the units that name them as their base.
// NewChart and OpenChart call this while MuPwrA is null, taking that one pointer as the sign for
// the whole set.
void InitChartUnits() {
    MuEnrgy = unitOrCreate(nullptr, "кВАч");
    if (MuEnrgy)
        MuEnrgy->SetPhys("электроэнергия");
    MuEnrgyA = unitOrCreate("кВАч", "кВтч");
    MuEnrgyR = unitOrCreate("кВАч", "кВАрч");
    MuPwr = unitOrCreate(nullptr, "кВт/кВАр");
    if (MuPwr)
        MuPwr->SetPhys("мощность");
    MuPwrA = unitOrCreate("кВт/кВАр", "кВт");
    MuPwrR = unitOrCreate("кВт/кВАр", "кВАр");
    MuPwrS = unitOrCreate("кВт/кВАр", "кВА");
    MuV = GetPhysUnits("В") ? GetPhysUnits("В") : TPhysUnits::CreateBase("напряжение", "В");
    MuA = GetPhysUnits("А") ? GetPhysUnits("А") : TPhysUnits::CreateBase("ток", "А");
    MuHz = GetPhysUnits("Гц") ? GetPhysUnits("Гц") : TPhysUnits::CreateBase("частота", "Гц");
    MuCos = GetPhysUnits(" ") ? GetPhysUnits(" ") : TPhysUnits::CreateBase("коэффициент мощности", " ");
    MuPercent = GetPhysUnits("%%%") ? GetPhysUnits("%%%") : TPhysUnits::CreateBase("проценты", "%%%");
    MuRelBalUnits = unitOrCreate("%%%", "% введенной энергии");
    // Copies the units held at this moment, so it has to follow the assignments above; the list is
    // cleared first so that a repeated call does not double it.
    BlockedMeasUnits.clear();
    for (PPhysUnits *u : MainMeasUnits)
        BlockedMeasUnits.push_back(*u);
    // The database units start as the same objects as the display units, so koef between such a
    // pair converts a unit into itself until one of the two is changed.
    MuDBEnrgyA = MuEnrgyA;
    MuDBEnrgyR = MuEnrgyR;
    MuDBPwrA = MuPwrA;
    MuDBPwrR = MuPwrR;
    MuDBPwrS = MuPwrS;
    MuDBV = MuV;
    MuDBA = MuA;
    MuDBHz = MuHz;
    MuDBCos = MuCos;
    DBMeasUnits = {MuDBEnrgyA, MuDBEnrgyR, MuDBPwrA, MuDBPwrR, MuDBPwrS, MuDBV, MuDBA, MuDBHz, MuDBCos};
    MuRelBal = MuRelBalUnits;
}

namespace LoadAnalyzerChart {

int GetPrmTy(const TArcPrd &prd, TEnergyKind ek, bool Direct) {
    int code = 1100;
    // Column order is active direct, active reverse, reactive direct, reactive reverse. Daily
    // reactive energy in reverse gives 2 + 1 = 3 and so code 119, daily active in reverse gives
    // column 1 and code 118.
    const int col = (ek == ekActive ? 0 : 2) + (Direct ? 0 : 1);
    if (SamePeriods(prd, ap30MIN)) {
        static const int t[4] = {90, 91, 92, 93};
        // Half-hour codes leave here and never pass through the tariff conversion below, which
        // applies to daily and monthly codes only.
        return ek <= ekReactive ? t[col] : 1100;
    }
    if (SamePeriods(prd, ap1DAY)) {
        static const int t[4] = {116, 118, 117, 119};
        code = t[col];
    } else if (SamePeriods(prd, ap1MONTH)) {
        static const int t[4] = {120, 122, 121, 123};
        code = t[col];
    } else {
        return 1100;
    }
    return GetTarifParam(code, ChartStruct.Tarif);
}

TProfilKind GetProfKind(const TArcPrd &prd) { return SamePeriods(prd, ap30MIN) ? pkPwrHhr : pkTablo; }

// A missing host function takes the same path as a failing one: it is thrown inside the try block
// and comes out as EDBConnection with the common prefix. A null alias from the host becomes an
// empty string.
std::string GetDBAlias(int32_t RecId) {
    try {
        if (!DispAPI.GetDBTPGUID)
            throw std::runtime_error("нет функции хоста");
        const char *s = DispAPI.GetDBTPGUID(RecId);
        return s ? platform::fromCp1251(s) : std::string();
    } catch (const std::exception &e) {
        throw EDBConnection(std::string("Ошибка функции GetDBAlias:\n\r") + e.what());
    }
}

// Makes the two-directional profile of one metering point: both parameter ids are resolved in the
// point's own database, the caption is built on the main thread, and the transformer ratios go
// into the multiplier. The caller takes ownership of the result.
TProfil *NodeProfil(TAscueNode *Node, const TArcPrd &prd, TEnergyKind ek, long double Kunits, const std::string &) {
    const int direct = GetPrmTy(prd, ek, true), reverse = GetPrmTy(prd, ek, false);
    const TProfilKind kind = GetProfKind(prd);
    const int32_t rec = Node->Data.ObjLink;
    const std::string alias = GetDBAlias(rec);
    // A point with direction -1 has its two parameters swapped. For daily active energy it gets
    // 118 first and 116 second, where an ordinary point gets 116 and then 118.
    const bool reverted = Node->Data.ObjDir == -1;
    const int32_t par1 = GetParId(reverted ? reverse : direct, rec, alias, false);
    const int32_t par2 = GetParId(reverted ? direct : reverse, rec, alias, false);
    int32_t ki = 1, ku = 1;
    const bool ok = getKT(rec, ki, ku) != 0;
    std::string caption;
    // The count of captions is clamped because it is passed as one byte; without that 300 would
    // wrap to 44 and a negative count would turn into a large one.
    onMain([&] {
        if (VTAscue1)
            caption = VTAscue1->MakeCaption(std::vector<TAscueNode *>{Node}, ntFull, ntCapt,
                                            static_cast<uint8_t>(std::clamp(VTAscue1->CaptionsBetween(Node, g_focused, false), 0, 255)));
        else
            caption = Node->Data.ObjCapt;
    });
    // A ratio that could not be read counts as 1, and the caption says so.
    if (!ok)
        caption += " (Внимание! KTT=" + std::to_string(ki) + ")";
    // With ratios 20 and 100 the multiplier is 2000 times the unit factor. A ratio of zero or less
    // also counts as 1, so it cannot blank the profile or turn its sign.
    const long double k = Kunits * (ok && ki > 0 ? ki : 1) * (ok && ku > 0 ? ku : 1);
    return new TProfil(par1, par2, caption, kind, k, alias, rec);
}

// All profiles of the periodical makers pass through here. The flag sends a point to the second
// set, which holds the inputs of a balance, and otherwise to the first set with the outgoing
// points.
void MakeNodeAlg(TProfilsAlg *pa, const TArcPrd &prd, TEnergyKind ek, long double Kunits, bool AsInputFider,
                 const std::string &capt, TAscueNode *Node) {
    if (!pa)
        throw EAbort();
    CheckMakingAlgCancelled();
    TProfil *p = NodeProfil(Node, prd, ek, Kunits, capt);
    if (AsInputFider)
        pa->AddToSet2(p);
    else
        pa->AddToSet1(p);
}

// Puts each selected point into the first set. One selected object that is not a metering point
// ends the whole request with a message, even if points before it were already added.
void MakeProfilAlg(TProfilsAlg *&pa, const TArcPrd &prd, TEnergyKind ek, const TNodeList &Nodes, const std::string &capt,
                   long double Kunits) {
    if (!pa)
        return;
    for (TAscueNode *n : Nodes) {
        CheckMakingAlgCancelled();
        if (isTU(n)) {
            MakeNodeAlg(pa, prd, ek, Kunits, false, capt, n);
        } else {
            onMain([] { MsgErr(QStringLiteral("Выделенный объект энергоструктуры не является точкой учета электроэнергии.")); });
            throw EAbort();
        }
    }
}

// Adds the nearest metering points below the node to the first set. Other objects are searched
// further down, but the walk stops at a point, so points fed through it are not counted a second
// time.
void MakeFidersAlg(TProfilsAlg *pa, const TArcPrd &prd, TEnergyKind ek, long double Kunits, const std::string &capt,
                   TAscueNode *Node) {
    if (!pa)
        throw EAbort();
    ensureChildren(Node);
    for (size_t i = 0; i < Node->Children.size(); ++i) {
        TAscueNode *c = Node->Children[i].get();
        CheckMakingAlgCancelled();
        if (isTU(c))
            MakeNodeAlg(pa, prd, ek, Kunits, false, capt, c);
        else
            MakeFidersAlg(pa, prd, ek, Kunits, capt, c);
    }
}

// Sets up a balance: a selected point becomes the input and the nearest points below it the
// outgoing ones. Selecting T with points A and B beneath puts T into the second set and A and B
// into the first. A selected object that is not a point contributes only the points below it.
void MakeGroupAlg(TProfilsAlg *&pa, const TArcPrd &prd, TEnergyKind ek, const TNodeList &Nodes, const std::string &capt,
                  long double Kunits) {
    if (!pa)
        return;
    for (TAscueNode *n : Nodes) {
        CheckMakingAlgCancelled();
        if (isTU(n))
            MakeNodeAlg(pa, prd, ek, Kunits, true, capt, n);
        MakeFidersAlg(pa, prd, ek, Kunits, capt, n);
    }
}

namespace {
// Looks below the node for the first metering points on each branch and treats each as an input
// with its own outgoing points. Unlike MakeGroupAlg it never adds the starting node itself, and it
// does not look for further inputs beneath a point it has found.
void subGroups(TProfilsAlg *pa, const TArcPrd &prd, TEnergyKind ek, const std::string &capt, long double Kunits,
               TAscueNode *n) {
    ensureChildren(n);
    for (size_t i = 0; i < n->Children.size(); ++i) {
        TAscueNode *c = n->Children[i].get();
        CheckMakingAlgCancelled();
        if (isTU(c)) {
            MakeNodeAlg(pa, prd, ek, Kunits, true, capt, c);
            MakeFidersAlg(pa, prd, ek, Kunits, capt, c);
        } else {
            subGroups(pa, prd, ek, capt, Kunits, c);
        }
    }
}
} // namespace

void MakeSubGroupsAlg(TProfilsAlg *&pa, const TArcPrd &prd, TEnergyKind ek, const TNodeList &Nodes,
                      const std::string &capt, long double Kunits) {
    if (!pa)
        return;
    for (TAscueNode *n : Nodes)
        subGroups(pa, prd, ek, capt, Kunits, n);
}

// Makes one profile for each pair of point and code, then goes down the tree. The depth limit is
// tested only at metering points: with MaxLevel 0 a selected point stands alone, while a selected
// group is still opened down to its first points. MaxLevel 1 adds the points directly below a
// selected point.
void MakeValueChartAlg(TProfilsAlg *pa, const TValueCodes &params, const TNodeList &Nodes, uint8_t CurLevel,
                       uint8_t MaxLevel, long double Kunits, bool NeedKu, bool NeedKi, std::string capt) {
    if (!pa)
        throw EAbort();
    for (TAscueNode *n : Nodes) {
        CheckMakingAlgCancelled();
        if (isTU(n)) {
            const int32_t rec = n->Data.ObjLink;
            const std::string alias = GetDBAlias(rec);
            for (typeValuesTU P : params) {
                CheckMakingAlgCancelled();
                const int32_t par1 = GetParId(P, rec, alias, false);
                std::string caption;
                // A real caption comes from the recursion, which passes the text of the child
                // node. The lone comma is a marker from the Start functions asking for the node's
                // text, and it is never printed.
                if (!capt.empty() && capt != ",") {
                    caption = CaptionOf(P) + " " + capt;
                } else if (capt == ",") {
                    capt.clear();
                    caption = CaptionOf(P) + " " + nodeText(n);
                } else {
                    caption = Nodes.size() > 1 ? CaptionOf(P) + " " + nodeText(n) : CaptionOf(P);
                }
                int32_t ki = 1, ku = 1;
                // Ratios are read only when the value needs them, so other charts carry no warning
                // about them. A failed read marks the caption, and the profile is still made.
                if (NeedKi || NeedKu) {
                    if (getKT(rec, ki, ku) == 0)
                        caption += NeedKi ? " (Внимание! KTT=" + std::to_string(ki) + ")"
                                          : " (Внимание! KTН=" + std::to_string(ku) + ")";
                }
                const long double fi = ki > 0 ? ki : 1, fu = ku > 0 ? ku : 1;
                // With ratios 20 for current and 100 for voltage, a power is multiplied by 2000, a
                // current by 20, a voltage by 100 and the rest by 1.
                const long double K = NeedKi && NeedKu ? fi * fu : NeedKi ? fi : NeedKu ? fu : 1;
                // A value has no reverse direction, so -1 takes the place of the second parameter
                // id that NodeProfil fills in.
                auto *prof = new TProfil(par1, -1, caption, pkTablo, K * Kunits, alias, rec);
                prof->SetColor(PhaseColorOf(P));
                prof->SetStyle(PQS_Of(P));
                // For meter readings, the other requested registers of the same direction and
                // tariff are attached to this profile. The profile's own register is left out, as
                // it is already the main parameter. With total and daily readings chosen, the
                // total is charted and the daily one is attached here.
                if (IsTabloPrm(P)) {
                    const TEnergyKindDir dir = GetEnergyKindDir(P);
                    const TTabloKind tk = GetTabloKind(P);
                    auto add = [&](TTabloKind kind) {
                        prof->AddAdditionPar1(GetParId(GetTabloPar(dir, kind, ChartStruct.Tarif), rec, alias, false));
                    };
                    if (ChartStruct.TabloPrd.count(tpNoPrd) && tk != tkTotal)
                        add(tkTotal);
                    if (ChartStruct.TabloPrd.count(tpDay) && tk != tkBeginDay)
                        add(tkBeginDay);
                    if (ChartStruct.TabloPrd.count(tpMon) && tk != tkBeginMonth)
                        add(tkBeginMonth);
                }
                pa->AddToSet1(prof);
            }
            if (CurLevel >= MaxLevel)
                continue;
        }
        ensureChildren(n);
        for (size_t i = 0; i < n->Children.size(); ++i) {
            TAscueNode *c = n->Children[i].get();
            MakeValueChartAlg(pa, params, TNodeList{c}, static_cast<uint8_t>(CurLevel + 1), MaxLevel, Kunits, NeedKu,
                              NeedKi, nodeText(c));
        }
    }
}

// Codes 10 to 17 are powers whose unit depends on the mode: code 12 gives the shared кВт/кВАр unit
// in common mode and кВт in separate mode, while code 15 gives кВАр there. Codes outside the
// listed ranges give null.
PPhysUnits UnitsOf(int code, TARdistinct ARDistinct) {
    if (code >= 10 && code <= 17 && ARDistinct == ardCommon)
        return MuPwr;
    if (code >= 10 && code <= 13 && ARDistinct == ardSeparate)
        return MuPwrA;
    if (code >= 14 && code <= 17 && ARDistinct == ardSeparate)
        return MuPwrR;
    if (code >= 18 && code <= 21)
        return MuPwrS;
    if (code >= 50 && code <= 52)
        return MuV;
    if (code >= 53 && code <= 55)
        return MuA;
    if (code >= 70 && code <= 73)
        return MuCos;
    if (code == 74)
        return MuHz;
    return nullptr;
}

// Currents scale by the current ratio and voltages by the voltage ratio. Powers are products of
// both, so they need both; the power factor and the frequency need neither.
void RatioFlagsOf(TValKind kind, bool &NeedKi, bool &NeedKu) {
    NeedKi = kind == vkI || kind == vkP || kind == vkQ || kind == vkS;
    NeedKu = kind == vkU || kind == vkP || kind == vkQ || kind == vkS;
}

// Returns the selected nodes in tree order, whatever order they were clicked in. With
// noDescendants a selected node hides its selected children. Branches not initialized yet are not
// entered, so the walk never creates nodes.
TNodeList GetSortedSelection(TVTAscue *tree, bool noDescendants) {
    TNodeList out;
    if (!tree)
        return out;
    std::function<void(TAscueNode *)> walk = [&](TAscueNode *p) {
        for (const auto &c : p->Children) {
            const bool sel = tree->selectionModel()->isSelected(tree->Model()->indexOf(c.get()));
            if (sel)
                out.push_back(c.get());
            if (sel && noDescendants)
                continue;
            if (c->Initialized)
                walk(c.get());
        }
    };
    walk(tree->Model()->root());
    return out;
}

void StartProfilChart(TChartParams &cp) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    long double Kunits = 1.0;
    cp.KGSum = 1.0;
    const TArcPrd prd = ChartStruct.DataPrd;
    const bool active = ChartStruct.Energy == ekActive;
    std::string text;
    if (SamePeriods(prd, ap30MIN)) {
        cp.Units = active ? MuPwrA : MuPwrR;
        cp.UnitsGSum = cp.UnitsTablo = active ? MuEnrgyA : MuEnrgyR;
        Kunits = active ? koef(MuDBPwrA, MuPwrA) : koef(MuDBPwrR, MuPwrR);
        // The growing sum turns half-hour power into energy: 100 kW held for half an hour is 50
        // kWh, hence the 0.5. Dividing by Kunits takes back the factor already present in the
        // profile values.
        cp.KGSum = (active ? koef(MuDBEnrgyA, MuEnrgyA) : koef(MuDBEnrgyR, MuEnrgyR)) * 0.5 / static_cast<double>(Kunits);
        text = active ? "30-мин. срезы акт. мощности" : "30-мин. срезы реакт. мощности";
    } else if (SamePeriods(prd, ap1DAY) || SamePeriods(prd, ap1MONTH)) {
        // Daily and monthly values are energy already, so they share one unit with the sums and
        // KGSum stays 1.
        cp.Units = cp.UnitsGSum = cp.UnitsTablo = active ? MuEnrgyA : MuEnrgyR;
        Kunits = active ? koef(MuDBEnrgyA, MuEnrgyA) : koef(MuDBEnrgyR, MuEnrgyR);
        const bool day = SamePeriods(prd, ap1DAY);
        text = std::string(day ? "суточное" : "месячное") + " потребление " + (active ? "акт." : "реакт.") + " энергии";
    } else {
        QApplication::restoreOverrideCursor();
        throw EAbort();
    }
    TProfilsAlg *alg = newAlgorithm(prd, SamePeriods(prd, ap30MIN));
    connectionOrAbort(alg);
    // Declared before the making starts, so the cleanup also runs when the maker is cancelled or
    // one of the checks below raises EAbort.
    Finish finish;
    const TNodeList nodes = GetSortedSelection(VTAscue1, false);
    // Must be set before StartMakingAlg, because NodeProfil measures each caption against this
    // node while the maker runs.
    g_focused = VTAscue1 ? VTAscue1->FocusedNode() : nullptr;
    TMakingAlgPrd maker;
    switch (ChartStruct.Grouping) {
    case grOne:
        maker = MakeProfilAlg;
        break;
    case grGroup:
        maker = MakeGroupAlg;
        break;
    case grSubGroups:
        maker = MakeSubGroupsAlg;
        break;
    default:
        delete alg;
        throw EAbort();
    }
    StartMakingAlg(maker, DispAPI, alg, prd, ChartStruct.Energy, nodes, std::string(), Kunits);
    // A pointer that comes back null means there is no algorithm to show, so the request ends like
    // a cancelled one.
    if (!alg)
        throw EAbort();
    cp.ProfAlg = alg;
    cp.Caption = nodesCaption(nodes) + ", " + text;
    if (ChartStruct.Tarif != stSumTarif)
        cp.Caption += " (тариф №" + std::to_string(static_cast<int>(ChartStruct.Tarif)) + ")";
}

// Current, voltage, power factor and frequency exclude one another and are tested in that order,
// so a request with both current and power charts only the current. Active, reactive and apparent
// power may be combined in one chart.
void StartValueChart(TChartParams &cp) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto &V = ChartStruct.Values;
    const auto &Ph = ChartStruct.Phases;
    TValueCodes codes;
    std::string text;
    PPhysUnits units;
    long double Kunits = 1.0;
    // Stays at vkP for every mix of powers, which is enough because all three kinds need the same
    // two ratios.
    TValKind decider = vkP;
    // Adds one code for each chosen phase, then the three-phase code. A negative abc means the
    // quantity has none: power factor with phase A and the total gives 71 and 70, while a current
    // ignores the total.
    auto addPh = [&](typeValuesTU a, typeValuesTU b, typeValuesTU c, int abc) {
        if (Ph.count(phA))
            codes.push_back(a);
        if (Ph.count(phB))
            codes.push_back(b);
        if (Ph.count(phC))
            codes.push_back(c);
        if (abc >= 0 && Ph.count(phABC))
            codes.push_back(static_cast<typeValuesTU>(abc));
    };
    if (V.count(vkI)) {
        decider = vkI;
        addPh(typeValuesTU(53), typeValuesTU(54), typeValuesTU(55), -1);
        text = "фазный ток";
        units = MuA;
        Kunits = koef(MuDBA, MuA);
    } else if (V.count(vkU)) {
        decider = vkU;
        addPh(typeValuesTU(50), typeValuesTU(51), typeValuesTU(52), -1);
        text = "фазное напряжение";
        units = MuV;
        Kunits = koef(MuDBV, MuV);
    } else if (V.count(vkCos)) {
        decider = vkCos;
        addPh(typeValuesTU(71), typeValuesTU(72), typeValuesTU(73), 70);
        text = "коэффициент мощности";
        units = MuCos;
        Kunits = 1.0;
    } else if (V.count(vkF)) {
        decider = vkF;
        // Frequency has a single code, whichever phases are chosen.
        codes.push_back(typeValuesTU(74));
        text = "частота";
        units = MuHz;
        Kunits = koef(MuDBHz, MuHz);
    } else {
        bool any = false;
        if (V.count(vkP)) {
            addPh(typeValuesTU(11), typeValuesTU(12), typeValuesTU(13), 10);
            text = "активная";
            units = MuPwrA;
            // Instantaneous powers are scaled down a thousand times, so a reading of 1500 is
            // charted as 1.5 кВт.
            Kunits = koef(MuDBPwrA, MuPwrA) * 0.001;
            any = true;
        }
        if (V.count(vkQ)) {
            addPh(typeValuesTU(15), typeValuesTU(16), typeValuesTU(17), 14);
            // After active power the factor already set is kept and the unit widens to кВт/кВАр,
            // because the chart has one unit for all of its data.
            if (any) {
                text += ", реактивная";
                units = MuPwr;
            } else {
                text = "реактивная";
                units = MuPwrR;
                Kunits = koef(MuDBPwrR, MuPwrR) * 0.001;
            }
            any = true;
        }
        if (V.count(vkS)) {
            addPh(typeValuesTU(19), typeValuesTU(20), typeValuesTU(21), 18);
            if (any) {
                text += ", полная";
            } else {
                text = "полная";
                Kunits = koef(MuDBPwrS, MuPwrS) * 0.001;
            }
            units = MuPwrS;
        }
    }
    TProfilsAlg *alg = newAlgorithm(apUndefined, false);
    connectionOrAbort(alg);
    Finish finish;
    const TNodeList nodes = GetSortedSelection(VTAscue1, false);
    g_focused = VTAscue1 ? VTAscue1->FocusedNode() : nullptr;
    uint8_t maxLevel = 0;
    std::string capt;
    // Grouping sets how far below a selected point the maker goes: not at all, one level, or 255
    // levels for everything. Other groupings make no sense for values, and the algorithm is freed
    // before the abort since nobody else holds it yet.
    switch (ChartStruct.Grouping) {
    case grOne:
        break;
    case grGroup:
        maxLevel = 1;
        capt = ",";
        break;
    case grAll:
        maxLevel = 255;
        capt = ",";
        break;
    default:
        delete alg;
        throw EAbort();
    }
    bool needKi = false, needKu = false;
    RatioFlagsOf(decider, needKi, needKu);
    StartMakingAlg(
        [](TProfilsAlg *&pa, const TValueCodes &params, const TNodeList &n, const std::string &c, bool ki, bool ku,
           long double k, uint8_t maxL, uint8_t) { MakeValueChartAlg(pa, params, n, 0, maxL, k, ku, ki, c); },
        DispAPI, alg, codes, nodes, capt, needKi, needKu, Kunits, maxLevel);
    if (!alg)
        throw EAbort();
    cp.ProfAlg = alg;
    cp.Caption = nodesCaption(nodes) + ", " + text;
    cp.Units = units;
    cp.UnitsGSum = nullptr;
    cp.UnitsTablo = nullptr;
    cp.KGSum = 1.0;
}

void StartTabloChart(TChartParams &cp) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Reg {
        TEnergyKindDir dir;
        int noPrd, day, mon;
        bool active;
    };
    // Each row holds the total, daily and monthly code of one direction, and whether it counts as
    // active energy when the unit is chosen.
    const Reg regs[4] = {{ekActiveDirect, 100, 116, 120, true},
                         {ekActiveBack, 102, 118, 122, true},
                         {ekReactiveDirect, 101, 117, 121, false},
                         {ekReactiveBack, 103, 119, 123, false}};
    TValueCodes codes;
    bool anyA = false, anyR = false;
    for (const Reg &r : regs) {
        if (!ChartStruct.Tablo.count(r.dir))
            continue;
        // One register per direction becomes the charted one, the first requested in the order
        // total, day, month. Active reverse with day and month chosen charts 118, and
        // MakeValueChartAlg attaches the monthly register. With no period chosen the direction is
        // skipped.
        int code = -1;
        if (ChartStruct.TabloPrd.count(tpNoPrd))
            code = r.noPrd;
        else if (ChartStruct.TabloPrd.count(tpDay))
            code = r.day;
        else if (ChartStruct.TabloPrd.count(tpMon))
            code = r.mon;
        if (code < 0)
            continue;
        codes.push_back(static_cast<typeValuesTU>(GetTarifParam(code, ChartStruct.Tarif)));
        (r.active ? anyA : anyR) = true;
    }
    TProfilsAlg *alg = newAlgorithm(apUndefined, false);
    connectionOrAbort(alg);
    Finish finish;
    const TNodeList nodes = GetSortedSelection(VTAscue1, false);
    g_focused = VTAscue1 ? VTAscue1->FocusedNode() : nullptr;
    uint8_t maxLevel = 0;
    std::string capt;
    switch (ChartStruct.Grouping) {
    case grOne:
        break;
    case grGroup:
        maxLevel = 1;
        capt = ",";
        break;
    case grAll:
        maxLevel = 255;
        capt = ",";
        break;
    default:
        delete alg;
        throw EAbort();
    }
    StartMakingAlg(
        [](TProfilsAlg *&pa, const TValueCodes &params, const TNodeList &n, const std::string &c, bool ki, bool ku,
           long double k, uint8_t maxL, uint8_t) { MakeValueChartAlg(pa, params, n, 0, maxL, k, ku, ki, c); },
        DispAPI, alg, codes, nodes, capt, false, false, 1.0L, maxLevel);
    if (!alg)
        throw EAbort();
    cp.ProfAlg = alg;
    cp.Caption = nodesCaption(nodes) + ", показания счетчика";
    if (ChartStruct.Tarif != stSumTarif)
        cp.Caption += ", тариф №" + std::to_string(static_cast<int>(ChartStruct.Tarif));
    // Active and reactive readings in one chart need a unit common to both; a single kind keeps
    // its own.
    if (anyA && anyR)
        cp.Units = MuDBEnrgyA ? MuDBEnrgyA->CommonUnits(MuDBEnrgyR) : nullptr;
    else if (anyA)
        cp.Units = MuDBEnrgyA;
    else if (anyR)
        cp.Units = MuDBEnrgyR;
    cp.UnitsTablo = cp.Units;
    cp.UnitsGSum = nullptr;
    cp.KGSum = 1.0;
}

// A drop is offered only over the legend. QRect::right() is one less than left plus width, so the
// added 1 takes in the far edge: a legend at 10 with width 100 accepts x from 10 to 110.
bool DragOverChart(TChart *Sender, QObject *Source, const QPoint &pos) {
    if (!Sender)
        return false;
    const QRect r = Sender->legend()->rect();
    const bool inside = pos.x() >= r.left() && pos.x() <= r.right() + 1 && pos.y() >= r.top() && pos.y() <= r.bottom() + 1;
    // Compares the exact class name, so a class derived from the tree would not be accepted here.
    return inside && Source && qstrcmp(Source->metaObject()->className(), "TVTAscue") == 0;
}

bool DropOnChart(TChart *Sender, TVTAscue *Source, const QPoint &) {
    if (!Source || !Sender)
        return false;
    TFrmViewData *w = nullptr;
    // The chart sits somewhere inside the window, so the parents are climbed until the chart
    // window is found.
    for (QWidget *p = Sender->parentWidget(); p && !w; p = p->parentWidget())
        w = qobject_cast<TFrmViewData *>(p);
    if (!w || !w->VPL)
        return false;
    try {
        if (w->VPL->Periodical()) {
            const PPhysUnits data = w->VPL->UnitsData();
            TEnergyKind ek;
            // A dropped point does not say which energy is wanted, so the kind follows from the
            // unit the chart already shows. A unit matching neither active nor reactive power
            // raises EAbort, which comes out as a refused drop.
            if (data && MuDBPwrA && MuDBPwrA->CommonUnits(data) == MuDBPwrA)
                ek = ekActive;
            else if (data && MuDBPwrR && MuDBPwrR->CommonUnits(data) == MuDBPwrR)
                ek = ekReactive;
            else
                throw EAbort();
            // Brings new profiles to the unit the window shows now, from its base unit; with no
            // base unit recorded the factor is 1.
            const long double k = data->GetLastBaseUnits() ? data->GetLastBaseUnits()->TransKoef(data.get()) : 1.0;
            TProfilsAlg *alg = w->ProfilsAlg;
            TAscueNode *saved = g_focused;
            // Captions are built from the global tree and focused node, so both are switched to
            // the drag source. The two local guards put the old values back on every way out,
            // including exceptions.
            g_focused = Source->FocusedNode();
            struct Restore {
                TAscueNode *&f, *v;
                ~Restore() { f = v; }
            } restore{g_focused, saved};
            TVTAscue *savedTree = VTAscue1;
            VTAscue1 = Source;
            struct RestoreTree {
                TVTAscue *v;
                ~RestoreTree() { VTAscue1 = v; }
            } restoreTree{savedTree};
            // Descendants of a selected node are left out, so dropping a branch with its points
            // selected too does not add those points separately.
            MakeProfilAlg(alg, w->VPL->Period(), ek, GetSortedSelection(Source, true), std::string(), k);
        }
        w->InitView();
        return true;
    } catch (const EAbort &) {
        return false;
    }
}

} // namespace LoadAnalyzerChart

using namespace LoadAnalyzerChart;

// Runs the Start function for the requested kind, then moves its result into the list: units and
// sum factor, the algorithm, and last the mode and display flags. Returns the caption for the
// window.
std::string InitVPL(TVProfilList &VPL) {
    TChartParams cp;
    switch (ChartStruct.DataKind) {
    case dkProfil:
        StartProfilChart(cp);
        break;
    case dkValue:
        StartValueChart(cp);
        break;
    case dkTablo:
        StartTabloChart(cp);
        break;
    default:
        throw EAbort();
    }
    VPL.SetUnitsData(cp.Units);
    VPL.SetUnitsGSum(cp.UnitsGSum);
    VPL.SetUnitsTablo(cp.UnitsTablo);
    VPL.SetKGSum(cp.KGSum);
    // The algorithm goes into the window's variable before any refresh reads it.
    auto *w = qobject_cast<TFrmViewData *>(VPL.ParentForm());
    if (w)
        w->SetProfilsAlg(cp.ProfAlg);
    else
        delete cp.ProfAlg;
    // Only profile and reading requests set a mode; a value chart keeps the one the list already
    // has.
    const auto setMode = [&](TVProfileListMode m) { VPL.SetMode(m); };
    if (ChartStruct.DataKind == dkProfil) {
        switch (ChartStruct.Profil) {
        case pkProfil:
            setMode(plmProfs);
            break;
        case pkSums:
            setMode(plmSums);
            break;
        case pkDif:
            setMode(plmDifs);
            break;
        case pkRel:
            setMode(plmRels);
            break;
        default:
            throw EAbort();
        }
    } else if (ChartStruct.DataKind == dkTablo) {
        setMode(plmTablo);
    }
    VPL.SetUniDir(!ChartStruct.BiDir);
    VPL.SetGrowingSum(ChartStruct.GrowSum);
    return cp.Caption;
}

void InitChart(TFrmViewData *AChart) {
    const std::string caption = InitVPL(*AChart->VPL);
    // The cut is made on QString characters. Cutting the UTF-8 text at 255 bytes could split a
    // Cyrillic letter, which takes two bytes.
    AChart->FormCaption = q(caption).left(255).toStdString();
    // Passed as a pointer, so a later change of the confirmation setting reaches open windows,
    // whereas the interval kind on the next line is copied.
    AChart->pRefreshConfirmation = &GvRefreshConfirmation;
    AChart->SavingIntervalKind = GvSavingIntervalKind;
    // The callback holds a plain pointer to the window, so the window must outlive any refresh of
    // the algorithm.
    if (AChart->ProfilsAlg)
        AChart->ProfilsAlg->OnDataRefreshed = [AChart](TProfilsAlg *) { AChart->RefreshData(); };
    AChart->UpdateActions();
}

void TuneChart(TFrmViewData *AChart) {
    switch (ChartStruct.DataKind) {
    case dkProfil:
        tuneEdits(AChart, GvPrdSignificantDigits, GvPrdPrecisionDigitsMax, GvPrdPrecisionDigitsMin);
        break;
    case dkTablo:
        tuneEdits(AChart, GvTblSignificantDigits, GvTblPrecisionDigitsMax, GvTblPrecisionDigitsMin);
        break;
    default:
        tuneEdits(AChart, GvNoPrdSignificantDigits, GvNoPrdPrecisionDigitsMax, GvNoPrdPrecisionDigitsMin);
    }
}

// Returns a finished window or null. Any exception on the way, a cancelled request included,
// deletes the half-built window and is not passed on, so callers have to test the result.
TFrmViewData *NewChart() {
    if (!MuPwrA)
        InitChartUnits();
    auto *w = new TFrmViewData(nullptr);
    try {
        if (FormatChart)
            FormatChart(w);
        InitChart(w);
        TuneChart(w);
        // The hooks are connected only after the list and number formats are set, and before
        // InitView.
        connectEvents(w);
        if (RegisterChart)
            RegisterChart(w);
        else
            w->show();
        w->InitView();
        setDragProcedures();
        return w;
    } catch (...) {
        delete w;
        return nullptr;
    }
}

// A file that cannot be opened raises an error with its name and the system's reason, before any
// window exists. Failures after that, such as a bad stream, delete the window and give null.
TFrmViewData *OpenChart(const QString &FileName) {
    if (!MuPwrA)
        InitChartUnits();
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Не удалось открыть файл " + FileName.toStdString() + ": " + f.errorString().toStdString());
    const QByteArray bytes = f.readAll();
    f.close();
    auto *w = new TFrmViewData(nullptr);
    try {
        // The reader works on a view of these bytes, so the array has to stay alive until the
        // loading is done.
        TChartReader r(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        w->LoadFromStream(r);
        // The number format by the loaded list, as a new chart of that kind gets it.
        if (w->VPL->Mode() == plmTablo)
            tuneEdits(w, GvTblSignificantDigits, GvTblPrecisionDigitsMax, GvTblPrecisionDigitsMin);
        else if (w->ProfilsAlg && w->ProfilsAlg->Periodical())
            tuneEdits(w, GvPrdSignificantDigits, GvPrdPrecisionDigitsMax, GvPrdPrecisionDigitsMin);
        else
            tuneEdits(w, GvNoPrdSignificantDigits, GvNoPrdPrecisionDigitsMax, GvNoPrdPrecisionDigitsMin);
        w->pRefreshConfirmation = &GvRefreshConfirmation;
        w->SavingIntervalKind = GvSavingIntervalKind;
        connectEvents(w);
        if (RegisterChart)
            RegisterChart(w);
        w->InitView();
        setDragProcedures();
        return w;
    } catch (...) {
        delete w;
        return nullptr;
    }
}

// Generates a getter that accepts any widget and gives null when it is not a chart window, so the
// host can ask about whatever window is active.
#define ACTION_GETTER(name, field)                                                                                     \
    QAction *name(QWidget *Form) {                                                                                     \
        TFrmViewData *w = formOf(Form);                                                                                \
        return w ? w->field : nullptr;                                                                                 \
    }
ACTION_GETTER(GetActSave, ActSaveToFile)
ACTION_GETTER(GetActPrint, ActChartPreview)
ACTION_GETTER(GetActExcel, ActChartToExcel)
ACTION_GETTER(GetActRefresh, ActViewRefresh)
ACTION_GETTER(GetActViewChart, ActViewChart)
ACTION_GETTER(GetActViewGrid, ActViewGrid)
ACTION_GETTER(GetActToHhr, ActViewHhr)
ACTION_GETTER(GetActToDay, ActViewDay)
ACTION_GETTER(GetActToMon, ActViewMon)
ACTION_GETTER(GetActGrowSum, ActSum)
ACTION_GETTER(GetActPeretoks, ActBiDir)
ACTION_GETTER(GetActProf, ActProf)
ACTION_GETTER(GetActBal, ActBal)
ACTION_GETTER(GetActDif, ActDif)
ACTION_GETTER(GetActRel, ActRel)
#undef ACTION_GETTER

TVProfilList *GetVPL(QWidget *Form) {
    TFrmViewData *w = formOf(Form);
    return w ? w->VPL.get() : nullptr;
}

// Lines up the plot areas of several charts. The first pass draws each one to measure axis labels
// and legend positions, the second draws it again with the common values forced. Widgets that are
// not chart windows are ignored.
void AllignHorz(const std::vector<QWidget *> &Forms) {
    std::vector<TFrmViewData *> charts;
    for (QWidget *f : Forms)
        if (TFrmViewData *w = formOf(f))
            charts.push_back(w);
    auto refresh = [](TFrmViewData *w) {
        w->Chart->toImage();
        w->Chart->toImage(); // the label width decided by the first drawing
    };
    // la tracks the legend side: 3 while no side legend was seen, 2 once left and right are mixed,
    // otherwise the side they share. This needs the enum values of Left and Right to differ from 2
    // and 3.
    int j = 0, la = 3, l = INT_MAX, r = 0;
    for (TFrmViewData *w : charts) {
        refresh(w);
        j = std::max(j, w->Chart->leftAxis()->labelsSize());
        const auto al = w->Chart->legend()->alignment();
        if (al == platform::chart::LegendAlignment::Left || al == platform::chart::LegendAlignment::Right) {
            const int a = static_cast<int>(al);
            la = la == 3 || la == a ? a : 2;
            l = std::min(l, w->Chart->legend()->rect().left());
            // Together these span all side legends, from the smallest left edge to the largest
            // right one.
            r = std::max(r, w->Chart->legend()->rect().right() + 1);
        }
    }
    for (TFrmViewData *w : charts) {
        // Mixed sides have no common position, so only the axis labels are aligned then. Without
        // any side legend both values passed are 0, the same as in the reset below.
        if (la != 2) {
            w->ForcedLeftLegendPos = l == INT_MAX ? 0 : l;
            w->ForcedRightLegendPos = r;
        }
        // Only narrower axes are widened: with label widths 40 and 55 the first chart is forced to
        // 55 and the second is left as it is.
        if (w->Chart->leftAxis()->labelsSize() < j)
            w->ForcedLeftAxisLabelsWidth = j;
        // A failed drawing is swallowed so that the forced values are still cleared below and the
        // remaining charts get their turn.
        try {
            refresh(w);
        } catch (...) {
        }
        w->ForcedLeftLegendPos = 0;
        w->ForcedRightLegendPos = 0;
        w->ForcedLeftAxisLabelsWidth = 0;
    }
}
