/*
 * Reads the archive records of the parameters over the interval and sorts them into one data set
 * per parameter, while counting all and good points. Execute prepares Results and the data sets,
 * then runs one query per database, whose callback feeds TakeSample. GetOutValue later answers
 * from the interval bounds and the counters; the samples themselves are available only as data set
 * rows.
 */
#include "Tdataparam.h"

#include "ArchiveCalls.h"
#include "Rpglobals.h"
#include "Rpxml.h"
#include "Tdataparamcfg.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"

#include <cmath>

namespace jreports {

namespace rp = platform::report;

const TAlgClassInfo &TDataParam::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TDataParam");
        i.ShortName = QStringLiteral("ВыборкаЗнач");
        i.Caption = QStringLiteral("Выборка значений");
        i.ImageIndex = 17;
        // The first five outputs follow the order of Fields(), while 5 and 6 are the counters that
        // GetOutValue returns.
        i.Outs = {{"Время", "Время записи"},
                  {"Значение", "Значение параметра"},
                  {"ВремМетка", "Временная метка"},
                  {"КачТег", "Признак качества тега"},
                  {"КачПасп", "Признак качества паспорта"},
                  {"ОбщКолТоч", "Общее кол-во точек"},
                  {"КолДостТоч", "Кол-во достоверных точек"}};
        i.CmnOuts = {{"ДатаВремяНач", "Начальные дата и время"}, {"ДатаВремяКон", "Конечные дата и время"}};
        i.ParentClass = QStringLiteral("TExAlgoritm");
        return i;
    }();
    return info;
}

TDataParam::TDataParam() : TExAlgoritm(Info()) {
    VisOuts[0] = VisOuts[1] = true;
}

int TDataParam::Configure(bool isNew) {
    TfrmDataParamCfg dlg(*this, isNew);
    return dlg.exec();
}

void TDataParam::SaveToXml(pugi::xml_node node) const {
    TAlgoritm::SaveToXml(node);
    xml::setBool(node, "EmptyCells", EmptyCells);
    xml::setBool(node, "ExcludeRepetVals", ExcludeRepetVals);
}

void TDataParam::LoadFromXml(const pugi::xml_node &node, bool readName) {
    TAlgoritm::LoadFromXml(node, readName);
    // A missing or unreadable attribute leaves the current value of the flag in place.
    for (auto [name, field] : {std::pair{"EmptyCells", &EmptyCells}, std::pair{"ExcludeRepetVals", &ExcludeRepetVals}})
        if (auto v = xml::parseBool(node.attribute(name).value()); node.attribute(name) && v)
            *field = *v;
    UpdateBandAliases();
}

// "ВыборкаЗнач2" gives "DataParam2_".
QString TDataParam::DataSetPrefix() const {
    return QStringLiteral("DataParam") + AlgName.mid(GetShortName().size()) + "_";
}

rp::DataSet *TDataParam::CreateResultSet(const TAlgParam &p, const QString &prefix) {
    return MakeParamDataSet(p, prefix, Fields());
}

void TDataParam::UpdateBandAliases() {
    UpdateParamDataSets(DataSetPrefix(), Fields());
}

// TakeSample addresses these fields by number, and reads 1 and 4 back to find repeats, so the
// order must not change alone.
const std::vector<TExAlgoritm::TBandField> &TDataParam::Fields() {
    static const std::vector<TBandField> fields = {{"Time", rp::FieldType::Float},
                                                   {"Value", rp::FieldType::Float},
                                                   {"TimeStamp", rp::FieldType::Float},
                                                   {"TagQuality", rp::FieldType::Word},
                                                   {"PasspQuality", rp::FieldType::Word}};
    return fields;
}

namespace {
struct TTagForCB {
    TDataParam *Alg;
    QString DBAlias;
};

// A missing tag or sample is skipped without ending the query.
uint8_t DataParamSampleCallback(void *user, const TParamDataRecord *sample) {
    auto *tag = static_cast<TTagForCB *>(user);
    if (!tag || !sample)
        return 1;
    return tag->Alg->TakeSample(tag->DBAlias, *sample) ? 1 : 0;
}
} // namespace

// A sample is good when its PasspQuality is below 5. Others are left out of the rows unless
// EmptyCells is set, in which case they get a row with no value.
bool TDataParam::TakeSample(const QString &alias, const TParamDataRecord &s) {
    const bool good = s.PasspQuality < 5;
    rp::DataSet *target = nullptr;
    for (rp::DataSet *d : DataSets)
        for (const TAlgParam &p : DBParams)
            if (p.Ident == d->tag() && p.DBAlias == alias && p.ParamID == s.ParamID) {
                target = d;
                // Leaves both loops at the first data set whose parameter matches by alias and
                // ParamID.
                goto found;
            }
found:
    if (target && (good || EmptyCells)) {
        // Any type other than analog is reduced to 0 or 1.
        const float v = s.ValueType == vtAnalog ? s.Value.AsFloat : (s.Value.AsByte != 0 ? 1.0f : 0.0f);
        bool repeat = false;
        if (ExcludeRepetVals && good && target->recordCount() > 0) {
            // Looks back past rows of poor quality to the latest good one, so a gap between two
            // equal values does not hide the repeat.
            for (int r = target->recordCount() - 1; r >= 0; --r) {
                if (target->value(r, 4).toInteger() >= 5)
                    continue;
                const float w = static_cast<float>(target->value(r, 1).toDouble());
                // An equal whole part is enough: 5.2 after 5.9 is a repeat, 6.0 after 5.9 is not.
                repeat = v == w || std::trunc(v) == std::trunc(w);
                break;
            }
            target->last();
        }
        if (!repeat) {
            target->append();
            target->setValue(0, rp::CellValue::number(ArchUtcToLocal(s.RecordTime)));
            const double ts = ArchUtcToLocal(FileTimeToTDateTime(s.TimeStamp));
            // A time stamp that does not convert to a finite number leaves its cell empty.
            if (std::isfinite(ts))
                target->setValue(2, rp::CellValue::number(ts));
            target->setValue(3, rp::CellValue::integer(s.TagQuality));
            target->setValue(4, rp::CellValue::integer(s.PasspQuality));
            if (good)
                target->setValue(1, s.ValueType == vtAnalog ? rp::CellValue::number(v)
                                                            : rp::CellValue::integer(static_cast<int64_t>(v)));
            target->post();
        }
    }
    // Counts the sample even if no row was written for it, be it poor or a repeat. With a
    // parameter listed twice only the first entry is counted.
    for (TResDataParam &r : Results)
        if (r.DBAlias == alias && r.ParamID == s.ParamID) {
            ++r.PointCount;
            if (good)
                ++r.GoodCount;
            break;
        }
    return !BuildCancelled;
}

void TDataParam::Execute() {
    Results.clear();
    // Done before the early return, so that the interval outputs have their bounds even with no
    // parameters.
    GetIntervalBounds(Begin, End);
    if (DBParams.empty())
        return;
    const double ub = ArchLocalToUtc(Begin), ue = ArchLocalToUtc(End);
    // Holds pointers into DBParams, valid only while that list is unchanged; they are cleared
    // after the queries so that none outlives it.
    for (const TAlgParam &p : DBParams)
        Results.push_back({&p, p.Ident, p.DBAlias, p.ParamID, 0, 0});
    ReopenDataSets();
    TTagForCB tag{this, QString()};
    TArchiveCallLog log(*this);
    CallPerDatabase(log, "GETDBPARAMSDATAUTC", [&](const QString &alias, const char *a, int32_t n, int32_t *ids) {
        // Set before each call, since TakeSample needs the alias to tell apart equal ParamIDs of
        // different databases.
        tag.DBAlias = alias;
        return TprAccess && TprAccess->GETDBPARAMSDATAUTC
                   ? TprAccess->GETDBPARAMSDATAUTC(a, n, ids, ub, ue, DataParamSampleCallback, &tag)
                   : -4;
    });
    for (TResDataParam &r : Results)
        r.Param = nullptr;
}

QVariant TDataParam::GetOutValue(const QString &rest) {
    QVariant answer;
    // The interval outputs are tried first, as they name no parameter.
    if (IntervalOutValue(rest, Begin, End, answer))
        return answer;
    int index = -1;
    const TResDataParam *res = FindOutResult(rest, Results, index, answer);
    if (!res)
        return answer;
    // These outputs have one value per sample, so there is no single answer outside the rows.
    if (index >= 0 && index < 5)
        return QVariant();
    if (index == 5)
        return QVariant::fromValue<quint32>(res->PointCount);
    if (index == 6)
        return QVariant::fromValue<quint32>(res->GoodCount);
    return QStringLiteral("Некорректный выход алгоритма");
}

} // namespace jreports
