/*
 * Asks the archive, one parameter at a time, how much of an interval was reliable and how much lay
 * between two limits. Execute copies each parameter's identity into a Results entry, then fills in
 * the return code and, on success, the statistics record. GetOutValue and GetReliability later
 * read those entries without going back to the archive, so a result code of 0 is their condition
 * for using Stats.
 */
#include "Ttimestats.h"

#include "ArchiveCalls.h"
#include "Rpglobals.h"
#include "Ttimestatscfg.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"

#include <utility>

namespace jreports {

const TAlgClassInfo &TTimeStats::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TTimeStats");
        i.ShortName = QStringLiteral("ВремСтат");
        i.Caption = QStringLiteral("Временная статистика");
        i.ImageIndex = 15;
        i.Outs = {{"ОбщКолТоч", "Общее кол-во точек"},
                  {"КолДостТоч", "Кол-во достоверных точек"},
                  {"КолТочВУсл", "Кол-во точек, попадающих в условие"},
                  {"ПроцВремДост", "Процент времени достоверности"},
                  {"ПроцВремВУсл", "Процент времени попадания в условие"},
                  {"КД", "Коэффициент достоверности"}};
        i.CmnOuts = {{"ДатаВремяНач", "Начальные дата и время"}, {"ДатаВремяКон", "Конечные дата и время"}};
        return i;
    }();
    return info;
}

TTimeStats::TTimeStats() : TAlgoritm(Info()) {
    // The indexes follow the order of Outs in Info: total points, points meeting the condition and
    // percent of time in the condition are shown by default.
    VisOuts[0] = VisOuts[2] = VisOuts[4] = true;
}

int TTimeStats::Configure(bool isNew) {
    TfrmTimeStatsCfg dlg(*this, isNew);
    return dlg.exec();
}

void TTimeStats::Execute() {
    Results.clear();
    GetIntervalBounds(Begin, End);
    if (DBParams.empty())
        return;
    const double ub = ArchLocalToUtc(Begin), ue = ArchLocalToUtc(End);
    Results.reserve(DBParams.size());
    for (TAlgParam &p : DBParams) {
        // Inverted limits are put right for good.
        if (p.UpValue < p.DownValue)
            std::swap(p.UpValue, p.DownValue);
        TResTimeStats r;
        r.Param = &p;
        r.Ident = p.Ident;
        r.DBAlias = p.DBAlias;
        r.ParamID = p.ParamID;
        Results.push_back(r);
    }
    // After a cancel the entries not yet reached keep their initial code -1, so GetOutValue shows
    // them as errors and GetReliability passes over them.
    for (TResTimeStats &r : Results) {
        if (BuildCancelled)
            break;
        TTimeStatRecord stat{};
        const std::string alias = platform::qToCp1251(r.DBAlias);
        // -4 stands in when the archive interface or this call is not available; Stats then stays
        // zeroed.
        r.ResultCode = TprAccess && TprAccess->GETDBPARAMTIMESTATUTC
                           ? TprAccess->GETDBPARAMTIMESTATUTC(alias.c_str(), r.ParamID, ub, ue, r.Param->UpValue,
                                                              r.Param->DownValue, &stat)
                           : -4;
        if (r.ResultCode == 0)
            r.Stats = stat;
    }
    // The pointers refer to elements of DBParams and would dangle once that list is changed, while
    // Results lives on.
    for (TResTimeStats &r : Results)
        r.Param = nullptr;
}

QVariant TTimeStats::GetOutValue(const QString &rest) {
    QVariant answer;
    if (IntervalOutValue(rest, Begin, End, answer))
        return answer;
    int index = -1;
    const TResTimeStats *res = FindOutResult(rest, Results, index, answer);
    if (!res)
        return answer;
    if (res->ResultCode != 0)
        return QStringLiteral("Ош ") + QString::number(res->ResultCode);
    const TTimeStatRecord &s = res->Stats;
    // index is the position in Info's Outs, so the cases and that list must change together.
    switch (index) {
    case 0: return QVariant::fromValue<quint32>(static_cast<quint32>(s.Quantity));
    case 1: return QVariant::fromValue<quint32>(static_cast<quint32>(s.GoodQuantity));
    case 2: return QVariant::fromValue<quint32>(static_cast<quint32>(s.GoodInCondQuantity));
    case 3: return s.PercentTimeInGood.toDouble();
    case 4: return s.PercentTimeInCond.toDouble();
    case 5: return s.Reliability.toDouble();
    default: return QStringLiteral("Некорректный выход алгоритма");
    }
}

double TTimeStats::GetReliability() const {
    double sum = 0;
    int n = 0;
    for (const TResTimeStats &r : Results)
        if (r.ResultCode == 0) {
            sum += r.Stats.Reliability.toDouble();
            ++n;
        }
    // Failed queries do not lower the mean: 0.8, 0.6 and one error give 0.7. Without a single
    // success the answer is 1.0.
    return n ? sum / n : 1.0;
}

} // namespace jreports
