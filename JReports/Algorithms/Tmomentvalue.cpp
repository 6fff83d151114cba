/*
 * Answers what the bound parameters read at one moment. Execute resolves the moment, makes an
 * empty entry per parameter and queries database by database; the archive's answers reach
 * TakeSample through the callback and fill the matching entry. GetOutValue then serves the
 * template's references from those entries, so Execute has to run first. Sample times stay in UTC
 * inside the entries and become local when an output is read, while ResolvedMoment is local from
 * the start.
 */
#include "Tmomentvalue.h"

#include "ArchiveCalls.h"
#include "Rpglobals.h"
#include "Rpxml.h"
#include "Tmomvaluecfg.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"

namespace jreports {

// The order of Outs is a contract with OutValueOf, which calculates with the index: 0-2 nearest,
// 3-5 left, 6-8 right, 9 the moment itself, 10-11 interpolated value and quality. An output
// inserted in the middle would shift the meaning of those after it.
const TAlgClassInfo &TMomentValue::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TMomentValue");
        i.ShortName = QStringLiteral("МгновЗнач");
        i.Caption = QStringLiteral("Мгновенные значения");
        i.ImageIndex = 16;
        i.Outs = {{"БлижВремя", "Временная метка ближайшего значения"},
                  {"БлижЗнач", "Ближайшее значение"},
                  {"КачБлижЗнач", "Признак качества ближайшего значения"},
                  {"БлижВремяСлева", "Временная метка ближайшего значения слева"},
                  {"БлижЗначСлева", "Ближайшее значение слева"},
                  {"КачБлижЗначСлева", "Признак качества ближайшего значения слева"},
                  {"БлижВремяСправа", "Временная метка ближайшего значения справа"},
                  {"БлижЗначСправа", "Ближайшее значение справа"},
                  {"КачБлижЗначСправа", "Признак качества ближайшего значения справа"},
                  {"ЗадВремя", "Заданная временная метка"},
                  {"ИнтерпЗнач", "Интерполированное значение"},
                  {"КачИнтерпЗнач", "Признак качества интерполированного значения"}};
        i.CmnOuts = {{"ЗадВремя", "Заданный момент времени"}};
        return i;
    }();
    return info;
}

TMomentValue::TMomentValue() : TAlgoritm(Info()) {
    InitMomentSetting(Moment);
    VisOuts[0] = VisOuts[1] = true;
}

int TMomentValue::Configure(bool isNew) {
    TfrmMomValueCfg dlg(*this, isNew);
    return dlg.exec();
}

void TMomentValue::SaveToXml(pugi::xml_node node) const {
    TAlgoritm::SaveToXml(node);
    SaveMomentToXml(Moment, node, "Moment");
    xml::setInt(node, "SearchPeriod", SearchPeriod);
}

void TMomentValue::LoadFromXml(const pugi::xml_node &node, bool readName) {
    TAlgoritm::LoadFromXml(node, readName);
    LoadMomentFromXml(Moment, node, "Moment");
    int32_t v = SearchPeriod;
    try {
        if (xml::readInt(node, "SearchPeriod", v))
            SearchPeriod = v;
    } catch (...) {
        // an unreadable period keeps the one there was
    }
}

namespace {
struct TTagForCBMomVal {
    TMomentValue *Alg;
    QString DBAlias;
    double MomentUTC;
    double SearchDays;
};

uint8_t MomentValueCallback(void *user, const TSampleRecord *record) {
    auto *tag = static_cast<TTagForCBMomVal *>(user);
    // Without a context or a record there is nothing to store, and 1 lets the query go on; 0 is
    // returned once the build is cancelled.
    if (!tag || !record)
        return 1;
    return tag->Alg->TakeSample(tag->DBAlias, tag->MomentUTC, tag->SearchDays, *record) ? 1 : 0;
}
} // namespace

// The record carries the parameter id but not its database, so the alias has to come from the tag.
// An answer that matches no entry is dropped without stopping the query. An entry whose samples
// are both refused keeps Status -1 and reads as empty.
bool TMomentValue::TakeSample(const QString &alias, double momentUtc, double searchDays, const TSampleRecord &rec) {
    TResMomVal *e = nullptr;
    for (TResMomVal &r : Results)
        if (r.DBAlias == alias && r.ParamID == rec.ParamID) {
            e = &r;
            break;
        }
    if (!e)
        return !BuildCancelled;
    // Samples of quality 5 and above are not reliable, whatever query delivered them.
    bool left = false, right = false;
    // ResultCode 1 brings a left sample, 2 a right one, 3 both. The window is in days: a
    // SearchPeriod of 60 gives 60 / 1440 = 0.0417, so a left sample more than an hour before the
    // moment is refused.
    if ((rec.ResultCode == 1 || rec.ResultCode == 3) && rec.Left.PasspQuality < 5 &&
        (searchDays == 0 || rec.Left.RecordTime >= momentUtc - searchDays)) {
        e->Left = {0, rec.Left};
        left = true;
    }
    if ((rec.ResultCode == 2 || rec.ResultCode == 3) && rec.Right.PasspQuality < 5 &&
        (searchDays == 0 || rec.Right.RecordTime <= momentUtc + searchDays)) {
        e->Right = {0, rec.Right};
        right = true;
    }
    // With one side accepted, that sample also serves as nearest and interpolated; the archive's
    // own interpolation is taken just when both sides passed the checks above.
    if (left && !right) {
        e->Interp = e->Left;
        e->Nearest = e->Interp;
    } else if (right && !left) {
        e->Interp = e->Right;
        e->Nearest = e->Interp;
    } else if (left && right) {
        // Equal distances go to the left: moment 10.0 with samples at 9.75 and 10.25 compares 0.25
        // <= 0.25.
        e->Nearest = momentUtc - e->Left.Sample.RecordTime <= e->Right.Sample.RecordTime - momentUtc ? e->Left : e->Right;
        e->Interp = {0, rec.Interpolated};
    }
    // A side copied into Interp brought its own time along, so the moment is put back.
    e->Interp.Sample.RecordTime = momentUtc;
    return !BuildCancelled;
}

void TMomentValue::Execute() {
    Results.clear();
    double begin = 0, end = 0;
    GetIntervalBounds(begin, end);
    ResolvedMoment = ResolveMoment(Moment, begin, end);
    // ResolvedMoment is set before this exit, so the common output has an answer even without
    // parameters.
    if (DBParams.empty())
        return;
    const double utc = ArchLocalToUtc(ResolvedMoment);
    Results.reserve(DBParams.size());
    for (const TAlgParam &p : DBParams) {
        TResMomVal r;
        r.Param = &p;
        r.Ident = p.Ident;
        r.DBAlias = p.DBAlias;
        r.ParamID = p.ParamID;
        r.Interp.Sample.RecordTime = utc;
        Results.push_back(r);
    }
    TTagForCBMomVal tag{this, QString(), utc, SearchPeriod / 1440.0};
    TArchiveCallLog log(*this);
    CallPerDatabase(log, "GETDBPARAMSONESAMPLEEXUTC", [&](const QString &alias, const char *a, int32_t n, int32_t *ids) {
        // Set before each query, because TakeSample finds the entry by this alias.
        tag.DBAlias = alias;
        return TprAccess && TprAccess->GETDBPARAMSONESAMPLEEXUTC
                   ? TprAccess->GETDBPARAMSONESAMPLEEXUTC(a, n, ids, utc, 3, 1, SearchPeriod, MomentValueCallback, &tag)
                   : -4;
    });
    // Param points into DBParams and would dangle if that vector changed later; Ident, DBAlias and
    // ParamID stay for finding the entry.
    for (TResMomVal &r : Results)
        r.Param = nullptr;
}

// index / 3 picks the sample and index % 3 the part: 7 gives Right and its value. Indexes 10 and
// 11 reach Interp through the default branch, where index - 9 gives parts 1 and 2.
QVariant TMomentValue::OutValueOf(const TResMomVal &e, int index) const {
    if (index == 9)
        return ResolvedMoment;
    const TMomSample *s = nullptr;
    switch (index / 3) {
    case 0: s = &e.Nearest; break;
    case 1: s = &e.Left; break;
    case 2: s = &e.Right; break;
    default: s = &e.Interp; break;
    }
    if (index < 0 || index > 11)
        return QStringLiteral("Некорректный выход алгоритма");
    if (s->Status != 0)
        return EmptyDataSymb;
    // Parts: time, value, quality; the interpolated sample has value and quality only.
    const int part = index < 9 ? index % 3 : index - 9;
    if (part == 0)
        return ArchUtcToLocal(s->Sample.RecordTime);
    if (part == 1) {
        if (s->Sample.ValueType == vtAnalog)
            return static_cast<double>(s->Sample.Value.AsFloat);
        return QVariant::fromValue<qint32>(s->Sample.Value.AsByte != 0 ? 1 : 0);
    }
    return QVariant::fromValue<quint8>(s->Sample.PasspQuality);
}

QVariant TMomentValue::GetOutValue(const QString &rest) {
    if (rest == GetCmnOuts()[0].ShortName)
        return ResolvedMoment;
    QVariant answer;
    int index = -1;
    const TResMomVal *res = FindOutResult(rest, Results, index, answer);
    if (!res)
        return answer;
    if (index >= 0)
        return OutValueOf(*res, index);
    return QStringLiteral("Некорректный выход алгоритма");
}

} // namespace jreports
