/*
 * Turns the archive profiles of a TProfilsAlg into the lines of a chart. TVProfilList::Refresh
 * drops its items, builds new TVProfil objects for the current mode (copies, sums, differences or
 * percentages), then folds the directions, applies running totals and fills the chart series and
 * their statistics. An item usually holds the forward series in FData1 and the reverse one in
 * FData2, which is drawn with its sign turned. Changing the mode, direction or running total
 * rebuilds everything, so items and their indexes last only until the next Refresh.
 */
#include "VProfile.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "ChartStream.h"
#include "DlgPalette.h"
#include "MyDiags.h"
#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/Format/Format.h"

using platform::chart::SeriesKind;

std::vector<PPhysUnits> DBMeasUnits;
PPhysUnits MuRelBal;

// Fills the unit table that writeUnit searches for base units, and the percent unit of the
// relative imbalance. The physical units are created first because the lookups below depend on
// them; clearing the list keeps a repeated call from doubling it.
void CreateDefaultMeasUnits() {
    CreateDefaultPhysUnits();
    DBMeasUnits.clear();
    for (const char *c : {"кВтч", "кВАрч", "кВт", "кВАр", "кВА", "В", "А", "Гц", " "})
        DBMeasUnits.push_back(GetPhysUnits(c));
    MuRelBal = GetPhysUnits("% введенной энергии");
}

namespace {

// Exact comparison works because the marker is assigned, not computed. Zero is a real value and is
// not null.
bool isNull(double y) { return y == NULL_POINT; }

QColor qcolor(uint32_t c) { return platform::color::toQColor(static_cast<platform::color::TColor>(c)); }

// Meter readings on a periodic grid have to become consumption before they can be summed; other
// profiles are taken as they are.
bool toProfilOf(const TProfil &p, bool periodical) { return p.Kind() == pkTablo && periodical; }

// Strict sum of the reverse series into the forward one: forward - reverse (or + when adding).
void foldInto(TArrDataPoint &d1, bool &empty1, bool &null1, TArrDataPoint &d2, bool &empty2, bool null2, double k) {
    // With nothing in the reverse series the call changes nothing, so folding an item a second
    // time does no harm.
    if (empty2)
        return;
    if (!empty1) {
        DynArrSumOrCopy(d2, d1, k, false, 1);
        null1 = null1 || null2;
    } else {
        // No forward values to add to: the reverse ones, times k, become the forward series. With
        // k = -1 a reverse value of 4 gives -4.
        d1 = DynArrCopy(d2, k, false, 1);
        empty1 = false;
        null1 = null2;
    }
    empty2 = true;
    d2.clear();
}

bool anyValue(const TArrDataPoint &d) {
    return std::any_of(d.begin(), d.end(), [](const TDataPoint &p) { return !isNull(p.Y); });
}

std::string boolText(bool v) { return v ? "-1" : "0"; }

// Accepts any whole number, zero being false, as well as "true" and "false" in any case. Other
// text, including an empty string, counts as a damaged file.
bool textToBool(const std::string &t) {
    const QString s = QString::fromStdString(t).trimmed();
    bool ok = false;
    const long long n = s.toLongLong(&ok);
    if (ok)
        return n != 0;
    if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw EChartStream("damaged chart file");
}

} // namespace

// Period of the points an item holds after re-summing. Kinds without a fixed period give
// apUndefined, so Refresh takes the period of plmTablo items from the algorithm instead.
TArcPrd PrdByProfilKind(TVProfilKind k) {
    switch (k) {
    case vkHhr:
        return ap30MIN;
    case vkDay:
        return ap1DAY;
    case vkMon:
        return ap1MONTH;
    default:
        return apUndefined;
    }
}

// The requested day or month step wins over the archive period, because the data has been
// re-summed to it. Without such a request the archive period decides.
TVProfilKind ProfilKindByPrd(const TArcPrd &prd, THhrDayMon HhrDayMon) {
    if (HhrDayMon == hdmDay)
        return vkDay;
    if (HhrDayMon == hdmMon)
        return vkMon;
    if (SamePeriods(prd, ap30MIN))
        return vkHhr;
    if (SamePeriods(prd, ap1DAY))
        return vkDay;
    if (SamePeriods(prd, ap1MONTH))
        return vkMon;
    return vkUndef;
}

// ---------------------------------------------------------------------------------------------
// TVProfil

TVProfil::TVProfil(TChart *Chart) : FChart(Chart) {
    // Without a chart the item is a plain holder of arrays, which CreateRelDisBal uses for its
    // divisor. The series start inactive, and the second stays out of the legend until Refresh has
    // filled it.
    if (FChart) {
        FSeria1 = FChart->addSeries(SeriesKind::Line);
        FSeria2 = FChart->addSeries(SeriesKind::Line);
        for (TLineSeries *s : {FSeria1, FSeria2}) {
            s->setXDateTime(true);
            s->setActive(false);
        }
        FSeria2->setShowInLegend(false);
    }
    FStat1.Series = FSeria1;
    FStat2.Series = FSeria2;
    applyPen();
}

TVProfil::~TVProfil() {
    if (FChart) {
        FChart->removeSeries(FSeria1);
        FChart->removeSeries(FSeria2);
    }
}

// Highlighting widens the line by 2 and the pointers follow: width 1 gives pen 1 and pointer 2,
// highlighted pen 3 and pointer 4. FLineWidth itself is not changed, so the normal look can be
// restored.
void TVProfil::applyPen() {
    const int w = FLineWidth + (FHighlighted ? 2 : 0);
    for (TLineSeries *s : {FSeria1, FSeria2})
        if (s) {
            s->setPenWidth(w);
            s->setPointerWidth(std::max(2, w + 1));
            s->setPointerHeight(std::max(2, w + 1));
        }
}

std::unique_ptr<TVProfil> TVProfil::CreateCopy(TChart *Chart, const TProfil &Prof, THhrDayMon HhrDayMon, bool Invert) {
    auto v = Create(Chart);
    const double k = Invert ? -1 : 1;
    const bool toProfil = toProfilOf(Prof, Prof.Periodical());
    v->FNull1 = Prof.IsNull1();
    v->FNull2 = Prof.IsNull2();
    v->FEmpty1 = Prof.IsEmpty1();
    v->FEmpty2 = Prof.IsEmpty2();
    v->FCaption = Prof.Caption();
    v->FRecId = Prof.RecId();
    v->FAlg = Prof.ProfilsAlg();
    // Scaling, sign and the conversion of readings to consumption happen in this copy; the source
    // profile keeps its data. ChangeProfilKind comes after it because it re-sums the arrays of the
    // item, not those of the profile.
    v->FData1 = DynArrCopy(Prof.Data1(), k, toProfil, Prof.Ktr());
    v->FData2 = DynArrCopy(Prof.Data2(), k, toProfil, Prof.Ktr());
    v->ChangeProfilKind(Prof, HhrDayMon);
    v->FProfilKind = ProfilKindByPrd(Prof.Period(), HhrDayMon);
    if (v->FSeria1) {
        v->FSeria1->setPointerBrushColor(qcolor(Prof.Color() == clWindowColor ? v->FColor : Prof.Color()));
        v->FSeria1->setPointerPenColor(Qt::black);
        v->FSeria1->setPointerStyle(static_cast<platform::chart::PointerStyle>(Prof.Style()));
    }
    return v;
}

std::unique_ptr<TVProfil> TVProfil::CreateCopyTablo(TChart *Chart, const TProfil &Prof) {
    auto v = Create(Chart);
    v->FProfilKind = vkTablo;
    // A profile of another kind still yields an item, with nothing copied into it, so the list
    // keeps one item per profile and the indexes stay in step.
    if (Prof.Kind() != pkTablo)
        return v;
    v->FNull1 = Prof.IsNull1();
    v->FNull2 = Prof.IsNull2();
    v->FEmpty1 = Prof.IsEmpty1();
    v->FEmpty2 = Prof.IsEmpty2();
    v->FCaption = Prof.Caption();
    v->FRecId = Prof.RecId();
    v->FAlg = Prof.ProfilsAlg();
    // Readings are shown as stored: no sign change, no conversion to consumption and no
    // re-summing.
    v->FData1 = Prof.Data1();
    v->FData2 = Prof.Data2();
    return v;
}

// Adds one series of a profile to this item. "second" picks the source series and "intoSecond" the
// target, so a reverse source can feed the forward target. The strict form also adds series
// flagged null; the other form leaves them out of both the sum and the caption.
void TVProfil::addSeries(const TProfil &p, bool second, bool intoSecond, double k, bool toProfil, bool strict) {
    if (::IsEmpty(&p, second))
        return;
    bool &empty = intoSecond ? FEmpty2 : FEmpty1;
    bool &null = intoSecond ? FNull2 : FNull1;
    TArrDataPoint &dst = intoSecond ? FData2 : FData1;
    const TArrDataPoint &src = second ? p.Data2() : p.Data1();
    empty = false;
    const bool srcNull = ::IsNull(&p, second);
    // The target stays null only while all sources added so far are null; one source with values
    // clears the flag.
    null = null && srcNull;
    if (strict) {
        DynArrSumOrCopy(src, dst, k, toProfil, p.Ktr());
    } else if (!srcNull) {
        DynArrSumOrCopy0(src, dst, k, toProfil, p.Ktr());
    }
    // Each name ends with a comma and a space, and the callers cut those two bytes after the last
    // one. Names that go into the second series carry a minus.
    if (strict || !srcNull)
        FCaption += (intoSecond ? "-" : "") + p.Caption() + ", ";
}

// Sums whole sets of profiles into one item. dir chooses the set (forward the first, back the
// second) and Con the flow, when both sets exist. With only the first set there are no two sides,
// so dir and Con together choose between its two series.
std::unique_ptr<TVProfil> TVProfil::CreateSums(TChart *Chart, const TProfilsAlg &pa, TEnDir dir, THhrDayMon HhrDayMon,
                                               TEnCon Con, bool Invert) {
    auto v = Create(Chart);
    v->FAlg = &pa;
    const double k = Invert ? -1 : 1;
    const bool frwd = dir == edFrwd || dir == edBoth, back = dir == edBack || dir == edBoth;
    const bool from = Con == ecFrom || Con == ecBoth, into = Con == ecInto || Con == ecBoth;
    const TProfil *last = nullptr;
    auto row = [&](bool set2, bool second, bool intoSecond) {
        const size_t n = set2 ? pa.Set2Count() : pa.Set1Count();
        for (size_t i = 0; i < n; ++i) {
            const TProfil &p = set2 ? *pa.ProfSet2(i) : *pa.ProfSet1(i);
            v->addSeries(p, second, intoSecond, k, toProfilOf(p, pa.Periodical()), false);
            last = &p;
        }
    };
    if (pa.Set2Count() > 0) {
        // With two sides, first series are summed into FData1 and second series into FData2. For
        // edBoth with ecInto this gives the first series of set 2 and the second series of set 1.
        if (frwd && from)
            row(false, false, false);
        if (frwd && into)
            row(false, true, true);
        if (back && into)
            row(true, false, false);
        if (back && from)
            row(true, true, true);
    } else {
        // With one set both flows go into FData1, so FData2 stays unused and each direction needs
        // an item of its own, as plmSums builds them.
        if (back && from)
            row(false, true, false);
        if (frwd && into)
            row(false, false, false);
    }
    if (v->FCaption.size() >= 2)
        v->FCaption.resize(v->FCaption.size() - 2);
    v->FCaption = "Сумма(" + v->FCaption + ")";
    // The last profile only supplies the period and the algorithm for re-summing. With no profile
    // there is no data to re-sum either.
    if (last)
        v->ChangeProfilKind(*last, HhrDayMon);
    v->FProfilKind = ProfilKindByPrd(pa.Period(), HhrDayMon);
    return v;
}

// Builds the imbalance as set 2 minus set 1, forward series in FData1 and reverse ones in FData2.
// Forward sums of 100 in set 1 and 97 in set 2 give -3.
std::unique_ptr<TVProfil> TVProfil::CreateDifs(TChart *Chart, const TProfilsAlg &pa, TEnDir Dir, THhrDayMon HhrDayMon) {
    auto v = Create(Chart);
    v->FAlg = &pa;
    const bool frwd = Dir == edFrwd || Dir == edBoth, back = Dir == edBack || Dir == edBoth;
    const TProfil *last = nullptr;
    for (int set = 0; set < 2; ++set) {
        const size_t n = set ? pa.Set2Count() : pa.Set1Count();
        const double k = set ? 1 : -1;
        for (size_t i = 0; i < n; ++i) {
            const TProfil &p = set ? *pa.ProfSet2(i) : *pa.ProfSet1(i);
            const bool toProfil = toProfilOf(p, pa.Periodical());
            if (frwd)
                v->addSeries(p, false, false, k, toProfil, true);
            if (back)
                v->addSeries(p, true, true, k, toProfil, true);
            last = &p;
        }
    }
    if (v->FCaption.size() >= 2)
        v->FCaption.resize(v->FCaption.size() - 2);
    v->FCaption = "Сумма(" + v->FCaption + ")";
    if (last)
        v->ChangeProfilKind(*last, HhrDayMon);
    v->FProfilKind = ProfilKindByPrd(pa.Period(), HhrDayMon);
    return v;
}

std::unique_ptr<TVProfil> TVProfil::CreateRelDisBal(TChart *Chart, const TProfilsAlg &pa, THhrDayMon HhrDayMon,
                                                    bool UniDir) {
    // The divisor is built without a chart, so it draws nothing and goes away with this call. Both
    // items are already re-summed to the requested step here, so the percentages come from totals
    // and are not themselves added up.
    auto t = CreateSums(nullptr, pa, edBoth, HhrDayMon, ecInto, false);
    auto v = CreateDifs(Chart, pa, edBoth, HhrDayMon);
    if (UniDir) {
        // The directions are joined before the division, since percentages with different divisors
        // cannot be subtracted. Differences of -3 forward and 1 reverse fold to -4; with 150 and
        // 50 brought in, that is -4 of 200, or -2 %.
        v->Fold();
        // The energy brought in: forward plus reverse.
        foldInto(t->FData1, t->FEmpty1, t->FNull1, t->FData2, t->FEmpty2, t->FNull2, 1);
        const int n = DynArrDevide(t->FData1, v->FData1, 100);
        v->FCaption = v->FCaption + "/" + t->FCaption;
        // A result without a single value is dropped and marked empty, so Refresh neither fills
        // nor shows its series.
        if (n == 0 || !anyValue(v->FData1)) {
            v->FData1.clear();
            v->FEmpty1 = true;
        }
    } else {
        // Each direction is divided by its own incoming energy, and either one can turn out empty
        // without affecting the other.
        const int n1 = DynArrDevide(t->FData1, v->FData1, 100);
        const int n2 = DynArrDevide(t->FData2, v->FData2, 100);
        if (n1 == 0 || !anyValue(v->FData1)) {
            v->FData1.clear();
            v->FEmpty1 = true;
        }
        if (n2 == 0 || !anyValue(v->FData2)) {
            v->FData2.clear();
            v->FEmpty2 = true;
        }
    }
    v->FProfilKind = ProfilKindByPrd(pa.Period(), HhrDayMon);
    return v;
}

// Nets the item to forward minus reverse and empties the second chart series, which would
// otherwise still show the old points.
void TVProfil::Fold() {
    foldInto(FData1, FEmpty1, FNull1, FData2, FEmpty2, FNull2, -1);
    clearSeries2();
}

void TVProfil::clearSeries2() {
    if (FSeria2) {
        FSeria2->clear();
        FSeria2->setActive(false);
    }
}

// Re-sums only towards a coarser step. Half-hour values are power, so the sum is multiplied by
// half an hour: 48 values of 10 add up to 480 and give 240 for the day. Day values are already
// amounts and are added with factor 1. Other combinations leave the data as it is.
void TVProfil::ChangeProfilKind(const TProfil &Prof, THhrDayMon HhrDayMon) {
    const TArcPrd prd = Prof.Period();
    if (SamePeriods(prd, ap30MIN)) {
        if (HhrDayMon == hdmDay)
            ReSumProfil(Prof, ap1DAY, 0.5);
        else if (HhrDayMon == hdmMon)
            ReSumProfil(Prof, ap1MONTH, 0.5);
    } else if (SamePeriods(prd, ap1DAY) && HhrDayMon == hdmMon) {
        ReSumProfil(Prof, ap1MONTH, 1);
    }
}

// Expects arrays that still lie on the grid of pa, because its interval and period are passed as
// the source grid. A second call on data already re-summed would describe that data wrongly.
void TVProfil::ChangeProfilKind(const TProfilsAlg &pa, const TArcPrd &prd, double k) {
    if (!FData1.empty())
        FData1 = ResumByPeriod(FData1, pa.Interval(), pa.Period(), prd, k);
    if (!FData2.empty())
        FData2 = ResumByPeriod(FData2, pa.Interval(), pa.Period(), prd, k);
}

void TVProfil::ReSumProfil(const TProfil &prf, const TArcPrd &prd, double k) {
    // Without an algorithm there is no interval to re-sum over, so the data stays unchanged.
    if (!prf.ProfilsAlg())
        return;
    ChangeProfilKind(*prf.ProfilsAlg(), prd, k);
}

namespace {
// Writes data into a series and gathers its statistics in the same pass, returning the index of
// the last point, or -1 if none was added. sign affects only the drawn values; the statistics keep
// the stored sign. A null series is allowed, and then only the counting is done.
int fill(TLineSeries *seria, const TArrDataPoint &data, TStatistics &st, const TArcPrd &Prd, bool AsProfil,
         double sign) {
    if (seria) {
        seria->setActive(false);
        seria->clear();
    }
    st.Size = st.Nulls = st.Holes = 0;
    // The null marker means "no value yet", so the first value sets both limits. If no value is
    // found both keep the marker and Dif comes out as 0.
    st.Min = st.Max = NULL_POINT;
    st.Sum = 0;
    double prev = NULL_POINT;
    int last = -1;
    auto add = [&](double x, double y) {
        if (seria)
            last = seria->add(x, y);
        else
            ++last;
    };
    for (const TDataPoint &p : data) {
        // Without a periodic grid there are no gaps to show, so each point is added as it stands.
        if (!isNull(p.Y) || !AsProfil) {
            add(p.X, sign * p.Y);
            ++st.Size;
            st.Sum += p.Y;
            // Nulls counts values equal to zero; missing values are counted in Holes.
            if (p.Y == 0)
                ++st.Nulls;
            if (isNull(st.Min) || p.Y < st.Min)
                st.Min = p.Y;
            if (isNull(st.Max) || p.Y > st.Max)
                st.Max = p.Y;
            prev = p.Y;
        } else {
            // A gap of a periodic series: the step ends at x, then the line breaks.
            ++st.Holes;
            if (!isNull(prev))
                add(p.X, sign * prev);
            if (seria)
                last = seria->addNull(p.X);
            else
                ++last;
            // Forgetting the value makes a run of gaps close the step just once. Values 5 at 0:00
            // and null at 0:30 and 1:00 give 5 at 0:00, 5 at 0:30 and then two breaks.
            prev = NULL_POINT;
        }
    }
    // A value holds for its whole period, so the last one is repeated one period later; otherwise
    // the final step would have no width.
    if (!data.empty() && AsProfil && !isNull(prev))
        add(PeriodInc(Prd, data.back().X, 1), sign * prev);
    if (seria) {
        seria->setXDateTime(true);
        seria->setActive(true);
    }
    st.Dif = st.Max - st.Min;
    return last;
}
} // namespace

int TVProfil::FillSeria(TLineSeries *seria, const TArrDataPoint &data, TStatistics &Stat, const TArcPrd &Prd,
                        bool AsProfil) {
    return fill(seria, data, Stat, Prd, AsProfil, 1);
}

// Draws the reverse direction on the other side of zero, while Stat keeps the values with their
// stored sign.
int TVProfil::FillSeriaInvert(TLineSeries *seria, const TArrDataPoint &data, TStatistics &Stat, const TArcPrd &Prd,
                              bool AsProfil) {
    return fill(seria, data, Stat, Prd, AsProfil, -1);
}

void TVProfil::SetColor(uint32_t Value) {
    // clWindowColor goes on even when unchanged; RefreshSeries then leaves the series their own
    // colour and just signals changed data.
    if (Value == FColor && Value != clWindowColor)
        return;
    FColor = Value;
    RefreshSeries();
}

void TVProfil::RefreshSeries() {
    for (TLineSeries *s : {FSeria1, FSeria2})
        if (s) {
            if (FColor != clWindowColor)
                s->setColor(qcolor(FColor));
            s->changedData();
        }
}

void TVProfil::SetLineWidth(uint8_t Value) {
    FLineWidth = Value;
    applyPen();
}

bool TVProfil::Visible_1() const { return FSeria1 && FSeria1->active(); }
bool TVProfil::Visible_2() const { return FSeria2 && FSeria2->active(); }

void TVProfil::SetVisible1(bool v) {
    // No notification when nothing changes, so a handler that sets the same state again does not
    // start a loop.
    if (!FSeria1 || FSeria1->active() == v)
        return;
    FSeria1->setActive(v);
    if (OnChanged)
        OnChanged(this, FSeria1);
}

void TVProfil::SetVisible2(bool v) {
    if (!FSeria2 || FSeria2->active() == v)
        return;
    FSeria2->setActive(v);
    if (OnChanged)
        OnChanged(this, FSeria2);
}

void TVProfil::Highlight(bool Value) {
    // The early return makes OnHighlight fire only on a real change, which the list relies on when
    // it switches off items that may already be off.
    if (FHighlighted == Value)
        return;
    FHighlighted = Value;
    applyPen();
    if (OnHighlight)
        OnHighlight(this, Value);
}

// Replaces the name inside the titles instead of setting them anew, so a direction arrow added by
// Refresh survives. FCaption is updated last because the old name is needed for the search; an
// empty old name cannot be searched for, and the titles then stay.
void TVProfil::SetCaption(const std::string &Value) {
    const QString old = QString::fromStdString(FCaption), now = QString::fromStdString(Value);
    for (TLineSeries *s : {FSeria1, FSeria2})
        if (s && !old.isEmpty()) {
            QString t = s->title();
            t.replace(old, now);
            s->setTitle(t);
        }
    FCaption = Value;
}

// ---------------------------------------------------------------------------------------------
// TVProfilList

TVProfilList::TVProfilList() = default;

TVProfilList::~TVProfilList() {
    // Items go first and take their series off the chart. FBaseLine points to a pointer kept
    // outside the list, so that pointer is cleared too and does not keep naming a removed series.
    FItems.clear();
    if (FBaseLine && *FBaseLine && FChart) {
        FChart->removeSeries(*FBaseLine);
        *FBaseLine = nullptr;
    }
}

// Takes ownership and returns the index. Colours repeat when the palette runs out: with 8 colours
// the item at index 9 gets colour 1.
int TVProfilList::Add(std::unique_ptr<TVProfil> p) {
    const size_t i = FItems.size();
    p->SetColor(Palette.empty() ? 0 : Palette[i % Palette.size()]);
    TVProfil *raw = p.get();
    // The index is looked up when the event arrives, through the series, so the handler does not
    // carry a position of its own.
    raw->OnHighlight = [this](TVProfil *v, bool on) {
        const int idx = GetIndexOfSeries(v->Seria1());
        if (OnProfilHighlighted)
            OnProfilHighlighted(this, idx, on);
    };
    raw->OnChanged = [this](TVProfil *, TLineSeries *s) {
        if (OnProfilChanged)
            OnProfilChanged(s, GetIndexOfSeries(s));
    };
    FItems.push_back(std::move(p));
    return static_cast<int>(i);
}

// Destroying the items also removes their series from the chart.
void TVProfilList::Clear() { FItems.clear(); }

void TVProfilList::progress(int percent) {
    // Clamped before the cast, because a value outside 0 to 255 would wrap in the byte.
    if (OnVProfilRefreshed)
        OnVProfilRefreshed(static_cast<uint8_t>(std::clamp(percent, 0, 100)), {});
}

// Without an algorithm the request is dropped and the old mode stays. The same holds for the
// running total and direction setters below, and Refresh may still override those two flags to
// suit the mode.
void TVProfilList::SetMode(TVProfileListMode v) {
    if (!ProfilsAlg())
        return;
    FMode = v;
    Refresh();
}

void TVProfilList::SetGrowingSum(bool v) {
    if (!ProfilsAlg())
        return;
    FGrowingSum = v;
    Refresh();
}

void TVProfilList::SetUniDir(bool v) {
    if (!ProfilsAlg())
        return;
    FUniDir = v;
    Refresh();
}

void TVProfilList::SetLineWidth(uint8_t w) {
    FLineWidth = w;
    for (const auto &p : FItems)
        p->SetLineWidth(w); // a highlighted item stays highlighted
}

void TVProfilList::SetHhrDayMon(THhrDayMon v) {
    if (v == FHhrDayMon)
        return;
    FHhrDayMon = v;
    // Runs the handler for new archive data instead of calling Refresh here, so whoever listens
    // reacts as after a read, without the archive being read again.
    if (TProfilsAlg *a = ProfilsAlg(); a && a->OnDataRefreshed)
        a->OnDataRefreshed(a);
}

void TVProfilList::Refresh() {
    Clear();
    TProfilsAlg *alg = ProfilsAlg();
    if (!alg)
        return;
    const bool periodical = alg->Periodical();
    // Sums, differences and percentages switch to a single direction when either set is empty. The
    // change is written to the member, so it remains after a later change of mode.
    const bool setEmpty = alg->Set1Count() == 0 || alg->Set2Count() == 0;
    if (!FUniDir && (FMode == plmSums || FMode == plmDifs || FMode == plmRels) && setEmpty)
        FUniDir = true;
    if (FMode == plmTablo)
        FUniDir = false;
    // A running total of percentages or of meter readings has no meaning, so the flag is switched
    // off for these modes.
    if (FMode == plmRels || FMode == plmTablo)
        FGrowingSum = false;

    // Moves the reverse series of a difference into a new item, negated, so that each direction
    // has its own line, caption and index. The source loses that series, otherwise it would be
    // drawn twice.
    auto reverseOf = [this](TVProfil &src) {
        auto v = TVProfil::Create(FChart);
        v->FProfilKind = src.FProfilKind;
        v->FAlg = src.FAlg;
        v->FData1 = DynArrCopy(src.FData2, -1, false, 1);
        v->FEmpty1 = src.FEmpty2;
        v->FNull1 = src.FNull2;
        if (!v->FData1.empty()) {
            v->FEmpty1 = false;
            v->FNull1 = false;
        }
        src.FData2.clear();
        src.FEmpty2 = true;
        src.clearSeries2();
        return v;
    };

    const size_t all = alg->Set1Count() + alg->Set2Count();
    switch (FMode) {
    case plmProfs:
    case plmTablo: {
        size_t done = 0;
        // The second set comes first in the list: with 2 profiles there and 3 in the first set,
        // the first profile of set 1 has index 2.
        for (int set = 1; set >= 0; --set) {
            const size_t n = set ? alg->Set2Count() : alg->Set1Count();
            for (size_t i = 0; i < n; ++i) {
                const TProfil &p = set ? *alg->ProfSet2(i) : *alg->ProfSet1(i);
                Add(FMode == plmProfs ? TVProfil::CreateCopy(FChart, p, FHhrDayMon, false)
                                      : TVProfil::CreateCopyTablo(FChart, p));
                ++done;
                progress(static_cast<int>(std::lround(done * 100.0 / static_cast<double>(all))));
            }
        }
        if (FMode == plmProfs)
            FCaption.clear();
        FUnits = FMode == plmProfs ? FUnitsData : FUnitsTablo;
        break;
    }
    case plmSums: {
        progress(50);
        // The order fixes the indexes that the captions below rely on: item 0 is the back sum,
        // item 1 the forward one.
        Add(TVProfil::CreateSums(FChart, *alg, edBack, FHhrDayMon, ecBoth, false));
        Add(TVProfil::CreateSums(FChart, *alg, edFrwd, FHhrDayMon, ecBoth, false));
        TVProfil &a = *FItems[0], &b = *FItems[1];
        // A balance needs both sides: without a second set the items are the two directions.
        if (alg->Set2Count() > 0 && !a.IsEmpty() && !b.IsEmpty()) {
            FCaption = "баланс";
            a.FCaption = "прием";
            b.FCaption = "отпуск";
        } else {
            a.FCaption = b.FCaption = "потребление";
            FCaption = a.IsEmpty_2() == b.IsEmpty_2() ? "суммарное потребление" : "суммарное потребление/баланс";
        }
        FUnits = FUnitsData;
        break;
    }
    case plmDifs:
    case plmRels: {
        progress(33);
        const bool rel = FMode == plmRels;
        Add(rel ? TVProfil::CreateRelDisBal(FChart, *alg, FHhrDayMon, FUniDir)
                : TVProfil::CreateDifs(FChart, *alg, edBoth, FHhrDayMon));
        const std::string name = rel ? "отн. небаланс" : "небаланс";
        FCaption = name;
        FItems[0]->FCaption = name;
        if (!FUniDir) {
            progress(67);
            // The new item is complete before Add appends it, and FItems holds pointers, so
            // growing the list does not move item 0.
            Add(reverseOf(*FItems[0]));
            FItems[0]->FCaption = name + " отпуска";
            FItems[1]->FCaption = name + " приема";
        }
        FUnits = rel ? MuRelBal : FUnitsData;
        break;
    }
    }

    // Re-summing half-hour power to days or months yields an amount, so the unit has to change
    // with it. Percentages keep their unit, which is why plmRels is not listed.
    const bool hhrResummed = SamePeriods(alg->Period(), ap30MIN) && FHhrDayMon != hdmNone &&
                             (FMode == plmProfs || FMode == plmSums || FMode == plmDifs);
    if (periodical && (FGrowingSum || hhrResummed))
        FUnits = FUnitsGSum;
    RefreshBaseLine();

    for (const auto &item : FItems) {
        TVProfil &p = *item;
        p.SetLineWidth(FLineWidth);
        // Folding comes before the running total, so the total runs over the net values, and
        // before filling, so the chart gets the folded data.
        if (FUniDir && periodical) {
            p.Fold();
            if (p.FSeria1)
                p.FSeria1->setTitle(QString::fromStdString(p.FCaption));
        }
        if (FGrowingSum && periodical) {
            // Re-summed half-hour data has already been multiplied by 0.5, and doubling the factor
            // cancels that. With FKGSum = 0.5 the total then adds the day values with factor 1.
            const double k = hhrResummed ? FKGSum * 2 : FKGSum;
            CalcGrowingSum(p.FData1, k);
            CalcGrowingSum(p.FData2, k);
            FUnits = FUnitsGSum;
        }
        // fill lengthens the last step by this period, so it must match the points after
        // re-summing, not the archive.
        const TArcPrd prd = FMode == plmTablo ? alg->Period() : PrdByProfilKind(p.FProfilKind);
        if (!p.FEmpty1) {
            TVProfil::FillSeria(p.FSeria1, p.FData1, p.FStat1, prd, periodical);
            if (p.FSeria1) {
                if (!FUniDir)
                    p.FSeria1->setTitle(QString::fromStdString(p.FCaption) + QStringLiteral(" -->"));
                // Periodic values hold for a whole slot and are drawn as steps; separate readings
                // are joined by a line with visible pointers.
                p.FSeria1->setStairs(periodical);
                p.FSeria1->setPointerVisible(!periodical);
            }
        }
        if (!p.FEmpty2 && periodical) {
            TVProfil::FillSeriaInvert(p.FSeria2, p.FData2, p.FStat2, prd, periodical);
            if (p.FSeria2) {
                if (!FUniDir)
                    p.FSeria2->setTitle(QString::fromStdString(p.FCaption) + QStringLiteral(" <--"));
                p.FSeria2->setStairs(true);
                p.FSeria2->setShowInLegend(true);
            }
        }
        // Readings off a periodic grid have no reverse line. The second series is dropped and the
        // title loses the arrow it was given above.
        if (!periodical) {
            if (p.FSeria1)
                p.FSeria1->setTitle(QString::fromStdString(p.FCaption));
            p.FData2.clear();
            p.FEmpty2 = true;
            p.clearSeries2();
        }
        // Must follow the filling, which switches the series on regardless of content. Here the
        // flags decide, and null or empty series are hidden.
        if (p.FSeria1)
            p.FSeria1->setActive(!p.FNull1 && !p.FEmpty1);
        if (p.FSeria2)
            p.FSeria2->setActive(!p.FNull2 && !p.FEmpty2);
        p.RefreshSeries();
    }
    if (FGrowingSum && periodical)
        FCaption = FCaption.empty() ? "нарастающий итог" : FCaption + ", нарастающий итог";
    progress(100);
    if (OnChanged)
        OnChanged(this);
}

// Replaces the base line, an invisible series of zeros with a point at each period start across
// the whole interval, independent of gaps in the profiles. It also sets the step of the bottom
// axis. Returns the index of the last point, or -1 without a chart, a place for the series or an
// algorithm.
int TVProfilList::RefreshBaseLine() {
    if (!FBaseLine || !FChart)
        return -1;
    if (*FBaseLine)
        FChart->removeSeries(*FBaseLine);
    TLineSeries *b = FChart->addSeries(SeriesKind::Line);
    *FBaseLine = b;
    b->setXDateTime(true);
    b->setStairs(true);
    b->setColor(Qt::black);
    b->setPenVisible(false);
    b->setPenWidth(0);
    b->setShowInLegend(false);
    b->setActive(false);
    TProfilsAlg *alg = ProfilsAlg();
    if (!alg)
        return -1;
    const TArcPrd prd = FMode == plmTablo ? alg->Period() : Period();
    const double d1 = alg->Interval().Date1(), d2 = alg->Interval().Date2();
    int last = -1;
    if (prd.Units != puUndefined) {
        const double end = PeriodEnd(prd, d2);
        // The second of tolerance absorbs rounding that builds up when x is advanced repeatedly:
        // half an hour is 1/48 of a day and has no exact binary form, so the last boundary could
        // be missed.
        for (double x = PeriodStart(prd, d1); x <= end + ONE_SECOND; x = PeriodInc(prd, x, 1))
            last = b->add(x, 0);
        // Measured in days; above one day it is rounded to whole days, so 30.4 would become 30.
        double step = PeriodAsFloat(prd);
        if (step > 1)
            step = std::round(step);
        FChart->bottomAxis()->setIncrement(step);
    } else {
        // Without a period two points mark the interval. The end lies one day after Date2, so
        // equal dates still span a day, and the axis step is one minute.
        b->add(d1, 0);
        last = b->add(d2 + 1, 0);
        FChart->bottomAxis()->setIncrement(1.0 / 1440);
    }
    b->setActive(b->count() > 0);
    return last;
}

// Not a pure query: it returns the first highlighted item and switches off any others, which fires
// their OnHighlight. Gives -1 when none is highlighted.
int TVProfilList::Highlighted() {
    int first = -1;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (!FItems[i]->Highlighted())
            continue;
        if (first < 0)
            first = static_cast<int>(i);
        else
            FItems[i]->Highlight(false);
    }
    return first;
}

void TVProfilList::Highlight(int i, bool Value) {
    // The others go off before item i changes, so handlers never see two items switched on by this
    // call. An index outside the list, such as -1, just clears all highlights.
    for (size_t j = 0; j < FItems.size(); ++j)
        if (static_cast<int>(j) != i)
            FItems[j]->Highlight(false);
    if (i >= 0 && static_cast<size_t>(i) < FItems.size())
        FItems[static_cast<size_t>(i)]->Highlight(Value);
}

// Works as a toggle: a second call with the same series removes the highlight. A series that
// belongs to no item, such as the base line, is ignored.
void TVProfilList::Highlight(TLineSeries *Series) {
    const int i = GetIndexOfSeries(Series);
    if (i < 0)
        return;
    Highlight(i, !FItems[static_cast<size_t>(i)]->Highlighted());
}

int TVProfilList::GetIndexOfSeries(const TLineSeries *Series) const {
    // Items without a chart have null series, so a null argument would otherwise match the first
    // of them.
    if (!Series)
        return -1;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Seria1() == Series || FItems[i]->Seria2() == Series)
            return static_cast<int>(i);
    return -1;
}

QWidget *TVProfilList::ParentForm() const { return FChart ? FChart->window() : nullptr; }

namespace {
void writeUnit(TChartWriter &s, const PPhysUnits &u) {
    // A missing unit is written as one empty string with no base or factor after it. readUnit
    // stops at the same point, and the two must stay in step.
    if (!u) {
        s.shortString("");
        return;
    }
    s.shortString(u->Capt());
    // The base unit is looked up in DBMeasUnits. Without one, an empty name and factor 1 keep the
    // record the same length in fields.
    const PPhysUnits base = u->FindBaseUnits(DBMeasUnits);
    s.shortString(base ? base->Capt() : "");
    s.f64(base ? u->TransKoef(base.get()) : 1.0);
}

PPhysUnits readUnit(TChartReader &s) {
    const std::string capt = s.shortString();
    if (capt.empty())
        return nullptr;
    // Base and factor are read even when the caption is known, to bring the stream to the next
    // field. Their values serve only for the message about an unknown unit.
    const std::string base = s.shortString();
    const double k = s.f64();
    if (PPhysUnits u = GetPhysUnits(capt))
        return u;
    MsgDbErr(QStringLiteral("Неизвестная единица измерения \"") + QString::fromStdString(capt) +
                 QStringLiteral("\", производная от \"") + QString::fromStdString(base) +
                 QStringLiteral("\" с коэффициентом ") + QString::fromStdString(platform::format::formatFloat("", k)) +
                 QStringLiteral("."),
             dbiWarning);
    // Ends the load after the user has been told, before the list has changed any of its settings.
    throw EAbort();
}
} // namespace

// The order and types of the fields are the file format and must match LoadFromStream. FHhrDayMon
// is not written, so a loaded list keeps the step it had.
void TVProfilList::SaveToStream(TChartWriter &s) const {
    s.u8(static_cast<uint8_t>(FMode));
    s.shortString(boolText(FGrowingSum));
    s.shortString(boolText(FUniDir));
    s.u8(FLineWidth);
    writeUnit(s, FUnitsData);
    writeUnit(s, FUnitsGSum);
    writeUnit(s, FUnitsTablo);
    s.f64(FKGSum);
}

void TVProfilList::LoadFromStream(TChartReader &s) {
    // Everything is read into locals first, so a damaged or short file throws while the list still
    // has its old settings. The items are not rebuilt here; that takes a Refresh once the
    // algorithm is in place.
    const uint8_t mode = s.u8();
    if (mode > plmTablo)
        throw EChartStream("damaged chart file");
    const bool growing = textToBool(s.shortString());
    const bool uniDir = textToBool(s.shortString());
    const uint8_t width = s.u8();
    // The three units are read from left to right, in the order they were written.
    PPhysUnits data = readUnit(s), gsum = readUnit(s), tablo = readUnit(s);
    const double kg = s.f64();
    FMode = static_cast<TVProfileListMode>(mode);
    FGrowingSum = growing;
    FUniDir = uniDir;
    FLineWidth = width;
    FUnitsData = std::move(data);
    FUnitsGSum = std::move(gsum);
    FUnitsTablo = std::move(tablo);
    FKGSum = kg;
}
