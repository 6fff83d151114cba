/*
 * Asks the archive for integral statistics of the configured parameters and serves them as outputs
 * for template cells. Execute makes one entry per parameter and then queries database by database;
 * the library reports through IntegralCallback, and TakeRecord files each record under its alias
 * and parameter number. GetOutValue and GetReliability read those entries afterwards. The interval
 * is kept in local time, sent as UTC, and record times are turned back to local on output.
 */
#include "TArifm.h"

#include "ArchiveCalls.h"
#include "ArifmCfg.h"
#include "Rpglobals.h"
#include "Rpxml.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"

namespace jreports {

const TAlgClassInfo &TArifm::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TArifm");
        i.ShortName = QStringLiteral("Арифм");
        i.Caption = QStringLiteral("Арифметическая обработка");
        i.ImageIndex = 13;
        // The positions match the case numbers in IntegralOutput and the indexes of VisOuts.
        // "Среднее" is at 1, for example, and case 1 returns AverageExtra, so a new output in the
        // middle shifts all three.
        i.Outs = {{"Сумма", "Сумма"},
                  {"Среднее", "Среднее"},
                  {"СреднееБезЭкстр", "Среднее без экстраполяции"},
                  {"СреднееРазр", "Среднее с учётом разрывов"},
                  {"Интеграл", "Интеграл"},
                  {"ИнтегралБезЭкстр", "Интеграл без экстраполяции"},
                  {"ИнтегралРазр", "Интеграл с учётом разрывов"},
                  {"МинВремя", "Временная метка минимума"},
                  {"МинЗнач", "Значение минимума"},
                  {"МаксВремя", "Временная метка максимума"},
                  {"МаксЗнач", "Значение максимума"},
                  {"ПроцВремВРазр", "Процент времени нахождения в разрывах"},
                  {"КД", "Коэффициент достоверности"}};
        i.CmnOuts = {{"ДатаВремяНач", "Начальные дата и время"}, {"ДатаВремяКон", "Конечные дата и время"}};
        return i;
    }();
    return info;
}

TArifm::TArifm() : TAlgoritm(Info()) {
    VisOuts[0] = VisOuts[1] = VisOuts[4] = true;
}

int TArifm::Configure(bool isNew) {
    TfrmArifmCfg dlg(*this, isNew);
    return dlg.exec();
}

void TArifm::SaveToXml(pugi::xml_node node) const {
    TAlgoritm::SaveToXml(node);
    xml::setBool(node, "TrimRightBorder", TrimRightBorder);
}

void TArifm::LoadFromXml(const pugi::xml_node &node, bool readName) {
    TAlgoritm::LoadFromXml(node, readName);
    xml::readBool(node, "TrimRightBorder", TrimRightBorder);
}

namespace {
struct TTagForCB {
    TArifm *Alg;
    QString Alias;
};

uint8_t IntegralCallback(void *user, const TIntegralRecord *record) {
    auto *tag = static_cast<TTagForCB *>(user);
    // 1 tells the library to go on, so a missing record is passed over without ending the query.
    if (!tag || !record)
        return 1;
    return tag->Alg->TakeRecord(tag->Alias, *record) ? 1 : 0;
}
} // namespace

bool TArifm::TakeRecord(const QString &alias, const TIntegralRecord &record) {
    // Both parts of the key are needed, as two databases can use the same number. Param is read
    // here, so this works just while Execute is running. A record that matches no entry is
    // dropped.
    for (TResArifm &r : Results)
        if (r.DBAlias == alias && r.Param->ParamID == record.ParamID) {
            r.Rec = record;
            break;
        }
    return !BuildCancelled;
}

void TArifm::Execute() {
    Results.clear();
    // The bounds are set before the early return, so they are up to date even with no parameters.
    GetIntervalBounds(Begin, End);
    if (DBParams.empty())
        return;
    if (TrimRightBorder) {
        const double now = IntervalNow();
        // The end is cut only when now lies inside the interval: 08:00 to 20:00 at 14:30 becomes
        // 08:00 to 14:30. An interval wholly in the past or the future stays as it is.
        if (Begin < now && End > now)
            End = now;
    }
    const double ub = ArchLocalToUtc(Begin), ue = ArchLocalToUtc(End);
    Results.reserve(DBParams.size());
    for (const TAlgParam &p : DBParams) {
        TResArifm r;
        // Points into DBParams, which must not change until the pointers are cleared at the end of
        // this method.
        r.Param = &p;
        r.Ident = p.Ident;
        r.DBAlias = p.DBAlias;
        r.Rec.ParamID = p.ParamID;
        // Stays -1 until a record arrives, so a parameter the archive did not answer for shows "Ош
        // -1".
        r.Rec.ResultCode = -1;
        Results.push_back(r);
    }
    TArchiveCallLog log(*this);
    TTagForCB tag{this, QString()};
    CallPerDatabase(log, "GETDBPARAMSINTEGRALUTC", [&](const QString &alias, const char *a, int32_t n, int32_t *ids) {
        // The callback receives the record without its database, so the alias is put in the tag
        // before each call.
        tag.Alias = alias;
        // Without the library or this entry point, the call counts as failed with -4.
        return TprAccess && TprAccess->GETDBPARAMSINTEGRALUTC
                   ? TprAccess->GETDBPARAMSINTEGRALUTC(a, n, ids, ub, ue, IntegralCallback, &tag)
                   : -4;
    });
    for (TResArifm &r : Results)
        r.Param = nullptr;
}

QVariant TArifm::GetOutValue(const QString &rest) {
    QVariant answer;
    // The interval's own outputs come first, as they need no result entry.
    if (IntervalOutValue(rest, Begin, End, answer))
        return answer;
    int index = -1;
    const TResArifm *res = FindOutResult(rest, Results, index, answer);
    if (!res)
        return answer;
    const TIntegralRecord &rec = res->Rec;
    if (rec.ResultCode != 0)
        return QStringLiteral("Ош ") + QString::number(rec.ResultCode);
    return IntegralOutput(rec, index, true);
}

QVariant IntegralOutput(const TIntegralRecord &rec, int index, bool utcTimes) {
    auto time = [utcTimes](double t) { return utcTimes ? ArchUtcToLocal(t) : t; };
    switch (index) {
    case 0: return rec.Sum.toDouble();
    case 1: return rec.AverageExtra.toDouble();
    case 2: return rec.Average.toDouble();
    case 3: return rec.AverageChasm.toDouble();
    case 4: return rec.IntegralExtra.toDouble();
    case 5: return rec.Integral.toDouble();
    case 6: return rec.IntegralChasm.toDouble();
    case 7: return time(rec.Min.RecordTime);
    case 8: return SampleValue(rec.Min);
    case 9: return time(rec.Max.RecordTime);
    case 10: return SampleValue(rec.Max);
    // With PercentChasmTime at 0.75 this gives 0.25.
    case 11: return 1.0 - rec.PercentChasmTime.toDouble();
    case 12: return rec.Authenticity.toDouble();
    default: return QStringLiteral("Некорректный выход алгоритма");
    }
}

// The mean over the entries that succeeded: 0.9, 0.7 and one failed entry give 0.8. With no
// success at all the answer is 1.0, which also avoids dividing by zero.
double TArifm::GetReliability() const {
    double sum = 0;
    int n = 0;
    for (const TResArifm &r : Results)
        if (r.Rec.ResultCode == 0) {
            sum += r.Rec.Authenticity.toDouble();
            ++n;
        }
    return n ? sum / n : 1.0;
}

} // namespace jreports
