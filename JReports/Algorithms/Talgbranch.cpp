/*
 * Works out which database binding and time range an algorithm branch really has, and reads and
 * writes those settings as XML. A branch either answers for itself or passes the question up
 * through its parents to the report. For time ranges the climb fills a TIntChain, and ChainBounds
 * then narrows the borders period by period. The period arithmetic runs on whole milliseconds
 * counted from 30.12.1899, so calendar steps and comparisons are exact.
 */
#include "Talgbranch.h"

#include "Rpxml.h"
#include "Talgoritm.h"
#include "Treport.h"

#include <chrono>
#include <cmath>

namespace jreports {

namespace {
TAlgBranch::ConfigureHook &configureHook() {
    static TAlgBranch::ConfigureHook h = ConfigureBranch;
    return h;
}

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kMsPerMinute = 60000;
// Days from 30.12.1899 to 01.01.1970.
constexpr int64_t kUnixEpochDays = 25569;

// Rounds down instead of toward zero, so moments before 30.12.1899 fall into the right day: for a
// = -1 and b = 86400000 the plain quotient is 0 and the correction makes it -1.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::chrono::year_month_day dayOf(int64_t ms) {
    using namespace std::chrono;
    return year_month_day(sys_days(days(floorDiv(ms, kMsPerDay) - kUnixEpochDays)));
}

int64_t msOfDay(const std::chrono::year_month_day &ymd) {
    using namespace std::chrono;
    return (static_cast<int64_t>(sys_days(ymd).time_since_epoch().count()) + kUnixEpochDays) * kMsPerDay;
}

// Calendar months added; a day missing in the target month becomes its last day.
int64_t addMonths(int64_t ms, int months) {
    using namespace std::chrono;
    const int64_t day = floorDiv(ms, kMsPerDay) * kMsPerDay;
    const int64_t time = ms - day;
    const year_month_day ymd = dayOf(ms);
    const year_month ym = year_month(ymd.year(), ymd.month()) + std::chrono::months(months);
    const year_month_day_last last(ym.year(), month_day_last(ym.month()));
    const unsigned d = std::min(static_cast<unsigned>(ymd.day()), static_cast<unsigned>(last.day()));
    return msOfDay(year_month_day(ym.year(), ym.month(), std::chrono::day(d))) + time;
}

bool isLastDayOfMonth(int64_t ms) {
    using namespace std::chrono;
    const year_month_day ymd = dayOf(ms);
    return ymd.day() == year_month_day_last(ymd.year(), month_day_last(ymd.month())).day();
}

// The last day of the month at 23:59:59.999.
int64_t endOfMonth(int64_t ms) {
    using namespace std::chrono;
    const year_month_day ymd = dayOf(ms);
    const year_month_day_last last(ymd.year(), month_day_last(ymd.month()));
    return msOfDay(year_month_day(last)) + kMsPerDay - 1;
}

int dayOfMonth(int64_t ms) {
    return static_cast<int>(static_cast<unsigned>(dayOf(ms).day()));
}
} // namespace

const QStringList &PeriodTypes() {
    static const QStringList types = {"минута", "полчаса",  "час",      "день",      "неделя",
                                      "декада", "месяц",    "квартал",  "полугодие", "год"};
    return types;
}

int64_t DateTimeToMs(double dateTime) {
    return static_cast<int64_t>(std::llround(dateTime * static_cast<double>(kMsPerDay)));
}

double MsToDateTime(int64_t ms) {
    return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

// Computes the sub-period's start s and end e counted from begin, and only then cuts them to the
// given range. Hour 3 of a day starting at 00:00 gives s = 02:00 and e = 03:00, so the result is
// 02:00:00.000 to 02:59:59.999. A period that is off, a number below 1, an unknown type or an
// already empty range changes nothing.
void ApplyPeriod(const TPeriod &period, double &begin, double &end) {
    const int64_t n = period.PeriodValue;
    if (!period.On || n <= 0 || !(begin < end))
        return;
    const int64_t b = DateTimeToMs(begin);
    int64_t e0 = DateTimeToMs(end);
    int64_t s = 0, e = 0;
    const QString &t = period.PeriodType;
    auto monthly = [&](int k) {
        // Quarter 2 from 1 January: s is 1 April, and e goes from 1 July back to 30 June and then
        // to the end of that day. From 15 January, s is 15 April and e is 15 July.
        s = addMonths(b, static_cast<int>(k * (n - 1)));
        if (dayOfMonth(s) == 1) {
            // From the first of a month: one day before the next start, moved to the month's end
            // when that is the month's last day.
            e = addMonths(s, k) - kMsPerDay;
            if (isLastDayOfMonth(e))
                e = endOfMonth(e);
        } else {
            e = addMonths(s, k);
        }
    };
    if (t == QStringLiteral("минута")) {
        s = b + (n - 1) * kMsPerMinute;
        e = s + kMsPerMinute;
    } else if (t == QStringLiteral("полчаса")) {
        s = b + (30 * n - 30) * kMsPerMinute;
        e = s + 30 * kMsPerMinute;
    } else if (t == QStringLiteral("час")) {
        s = b + (n - 1) * 60 * kMsPerMinute;
        e = s + 60 * kMsPerMinute;
    } else if (t == QStringLiteral("день")) {
        s = b + (n - 1) * kMsPerDay;
        e = s + kMsPerDay;
    } else if (t == QStringLiteral("неделя")) {
        s = b + (n - 1) * 7 * kMsPerDay;
        e = s + 7 * kMsPerDay;
    } else if (t == QStringLiteral("декада")) {
        s = b + (10 * n - 10) * kMsPerDay;
        // Counted from the 1st, number 2 runs from the 11th to the 21st, while number 3 starts on
        // the 21st and lasts to the month's end, whatever the month's length.
        e = dayOfMonth(s) < 20 ? s + 10 * kMsPerDay : endOfMonth(s);
    } else if (t == QStringLiteral("месяц")) {
        monthly(1);
    } else if (t == QStringLiteral("квартал")) {
        monthly(3);
    } else if (t == QStringLiteral("полугодие")) {
        monthly(6);
    } else if (t == QStringLiteral("год")) {
        monthly(12);
    } else {
        return;
    }
    int64_t b1 = b;
    if (s >= e0) {
        end = begin;
        return;
    }
    if (s >= b1)
        b1 = s;
    // One millisecond comes off so that neighbouring sub-periods share no moment. When e lies past
    // the range's end, the range keeps its own end.
    if (e <= e0 && e > b1)
        e0 = e - 1;
    begin = MsToDateTime(b1);
    end = MsToDateTime(e0);
}

void ChainBounds(const TIntChain &chain, bool applyPeriods, double &begin, double &end) {
    CalcIntervalBounds(chain.Borders, begin, end);
    if (!applyPeriods)
        return;
    // The order matters. With "день" 2 outside and "час" 3 inside, a month gives 02:00 to
    // 02:59:59.999 on the 2nd; the other way round, day 2 would start after the chosen hour had
    // ended and the range would be empty.
    for (auto it = chain.Periods.rbegin(); it != chain.Periods.rend(); ++it)
        ApplyPeriod(*it, begin, end);
}

void AppendReportToChain(const TReport *report, TIntChain &chain) {
    if (report) {
        chain.Borders = report->Interval;
        chain.Names.append(report->Name);
    } else {
        InitIntervalSetting(chain.Borders);
        chain.Names.append(QString());
    }
}

void SavePeriodToXml(const TPeriod &period, pugi::xml_node node) {
    xml::setBool(node, "Period", period.On);
    if (period.On) {
        pugi::xml_node p = node.append_child("Period");
        xml::setInt(p, "PeriodValue", period.PeriodValue);
        xml::setText(p, "PeriodType", period.PeriodType);
    }
}

void LoadPeriodFromXml(TPeriod &period, const pugi::xml_node &node) {
    const auto on = xml::parseBool(node.attribute("Period").value());
    if (!node.attribute("Period") || !on)
        return;
    period.On = *on;
    if (!*on)
        return;
    const pugi::xml_node p = node.child("Period");
    if (const auto v = xml::parseInteger(p.attribute("PeriodValue").value()); v && p.attribute("PeriodValue"))
        period.PeriodValue = static_cast<int32_t>(*v);
    if (p.attribute("PeriodType"))
        period.PeriodType = xml::text(p.attribute("PeriodType"));
}

TAlgBranch::TAlgBranch(TReport *report, TAlgBranch *parent) : Report(report), Parent(parent) {
    InitIntervalSetting(Interval);
}

int TAlgBranch::Configure(bool isNew) {
    return configureHook() ? configureHook()(*this, isNew) : 2;
}

// The argument replaces this branch's own InheritDBAl, which lets the dialog ask about a setting
// not stored yet. Further up, each parent's own flag decides, so the nearest parent that does not
// inherit answers, or else the report.
bool TAlgBranch::ResolveLinkToPsp(bool inherit) const {
    if (!inherit)
        return LinkToPsp;
    if (Parent)
        return Parent->ResolveLinkToPsp(Parent->InheritDBAl);
    return Report ? Report->LinkToPsp : LinkToPsp;
}

QString TAlgBranch::ResolveDBAlias(bool inherit) const {
    if (!inherit)
        return DBAlias;
    if (Parent)
        return Parent->ResolveDBAlias(Parent->InheritDBAl);
    return Report ? Report->DBAlias : DBAlias;
}

// Each inheriting level adds a name and a period, while the level that supplies the borders adds
// only a name. Names therefore ends up one longer than Periods, and the same index in both means
// the same level.
void TAlgBranch::BuildIntervalChain(bool inherit, TIntChain &chain) const {
    chain.Names.append(Name);
    if (!inherit) {
        chain.Borders = Interval;
        return;
    }
    chain.Periods.push_back(Period);
    if (Parent)
        Parent->BuildIntervalChain(Parent->InheritIntrv, chain);
    else
        AppendReportToChain(Report, chain);
}

bool TAlgBranch::Contains(const TAlgBranch *branch) const {
    for (const TAlgBranch *b = branch; b; b = b->Parent)
        if (b == this)
            return true;
    return false;
}

void TAlgBranch::ApplyInheritance() {
    LinkToPsp = ResolveLinkToPsp(InheritDBAl);
    // With a passport link in force the alias is left as it was, not resolved.
    if (!LinkToPsp)
        DBAlias = ResolveDBAlias(InheritDBAl);
    if (!Report)
        return;
    TCellRewriteBracket bracket;
    // The loop runs over a copy of the list, so it does not depend on Report->Algoritms staying
    // unchanged during the refresh.
    for (TAlgoritm *a : std::vector<TAlgoritm *>(Report->Algoritms))
        if (Contains(a->Branch))
            a->RefreshDBAlias();
}

void TAlgBranch::SetConfigureHook(ConfigureHook configure) {
    configureHook() = configure ? std::move(configure) : ConfigureHook(ConfigureBranch);
}

bool TAlgBranch::HasConfigureHook() {
    return static_cast<bool>(configureHook());
}

void TAlgBranch::SaveToXml(pugi::xml_node node) const {
    xml::setBool(node, "InheritDBAl", InheritDBAl);
    if (!InheritDBAl) {
        xml::setBool(node, "LinkToPsp", LinkToPsp);
        if (!LinkToPsp)
            xml::setText(node, "DBAlias", DBAlias);
    }
    xml::setBool(node, "InheritIntrv", InheritIntrv);
    if (InheritIntrv)
        SavePeriodToXml(Period, node);
    else
        SaveIntervalToXml(Interval, node);
}

void TAlgBranch::LoadFromXml(const pugi::xml_node &node) {
    xml::readBool(node, "InheritDBAl", InheritDBAl);
    if (!InheritDBAl) {
        LinkToPsp = false;
        xml::readBool(node, "LinkToPsp", LinkToPsp);
        if (!LinkToPsp)
            xml::readText(node, "DBAlias", DBAlias);
    }
    // An unreadable InheritIntrv does not stop the loading, unlike the values read above. The flag
    // has to be settled here because it selects whether a period or an interval is read next.
    try {
        xml::readBool(node, "InheritIntrv", InheritIntrv);
    } catch (const xml::EXmlValue &) {
    }
    if (InheritIntrv)
        LoadPeriodFromXml(Period, node);
    else
        LoadIntervalFromXml(Interval, node);
}

} // namespace jreports
