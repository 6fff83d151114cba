/*
 * Asks the archive for the border violations of each bound parameter and stores them as records in
 * that parameter's data set, counting them for the summary output. Execute prepares the interval,
 * the borders, the result entries and the data sets, then runs one query per parameter. The
 * archive hands each violation to DerangeStatCallback, which passes it to TakeViolation. Field
 * positions are shared between Fields, TakeViolation and the first ten outputs, so a change of
 * order has to be made in all three.
 */
#include "Tderangestat.h"

#include "ArchiveCalls.h"
#include "Rpglobals.h"
#include "Tderangestatcfg.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"

#include <cmath>
#include <utility>

namespace jreports {

namespace rp = platform::report;

const TAlgClassInfo &TDerangeStat::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TDerangeStat");
        i.ShortName = QStringLiteral("ВыборкаНарушен");
        i.Caption = QStringLiteral("Выборка нарушений");
        i.ImageIndex = 18;
        i.Outs = {{"Код", "Код нарушения"},
                  {"Описание", "Описание нарушения"},
                  {"Время", "Время нарушения"},
                  {"Значение", "Значение параметра"},
                  {"ВремМетка", "Временная метка"},
                  {"КачТег", "Признак качества тега"},
                  {"КачПасп", "Признак качества паспорта"},
                  {"Минимум", "Минимум"},
                  {"Максимум", "Максимум"},
                  {"Среднее", "Среднее"},
                  {"Количество", "Количество нарушений"}};
        i.CmnOuts = {{"ДатаВремяНач", "Начальные дата и время"}, {"ДатаВремяКон", "Конечные дата и время"}};
        i.ParentClass = QStringLiteral("TExAlgoritm");
        return i;
    }();
    return info;
}

TDerangeStat::TDerangeStat() : TExAlgoritm(Info()) {
    // Description, time and value are visible by default.
    VisOuts[1] = VisOuts[2] = VisOuts[3] = true;
}

int TDerangeStat::Configure(bool isNew) {
    TfrmDerangeStatCfg dlg(*this, isNew);
    return dlg.exec();
}

void TDerangeStat::LoadFromXml(const pugi::xml_node &node, bool readName) {
    TAlgoritm::LoadFromXml(node, readName);
    UpdateBandAliases();
}

QString TDerangeStat::DataSetPrefix() const {
    // The part of the name after the short name is kept: "ВыборкаНарушен2" gives "DerangeStat2_".
    return QStringLiteral("DerangeStat") + AlgName.mid(GetShortName().size()) + "_";
}

rp::DataSet *TDerangeStat::CreateResultSet(const TAlgParam &p, const QString &prefix) {
    return MakeParamDataSet(p, prefix, Fields());
}

void TDerangeStat::UpdateBandAliases() {
    UpdateParamDataSets(DataSetPrefix(), Fields());
}

const std::vector<TExAlgoritm::TBandField> &TDerangeStat::Fields() {
    static const std::vector<TBandField> fields = {
        {"Code", rp::FieldType::Integer},      {"Text", rp::FieldType::String, 200},
        {"Time", rp::FieldType::Float},        {"Value", rp::FieldType::Float},
        {"TimeStamp", rp::FieldType::Float},   {"TagQuality", rp::FieldType::Word},
        {"PasspQuality", rp::FieldType::Word}, {"Min", rp::FieldType::Float},
        {"Max", rp::FieldType::Float},         {"Average", rp::FieldType::Float}};
    return fields;
}

namespace {
struct TDerangeTag {
    TDerangeStat *Alg;
    const TAlgParam *Param;
};

uint8_t DerangeStatCallback(void *user, const TDerangeRecord *record) {
    auto *tag = static_cast<TDerangeTag *>(user);
    // A call without a tag or a record is skipped, and the query goes on.
    if (!tag || !record)
        return 1;
    return tag->Alg->TakeViolation(*tag->Param, *record) ? 1 : 0;
}
} // namespace

bool TDerangeStat::TakeViolation(const TAlgParam &param, const TDerangeRecord &r) {
    // A record of another parameter is neither stored nor counted, but it does not stop the query;
    // only a cancelled build does.
    if (r.Sample.ParamID != param.ParamID)
        return !BuildCancelled;
    // Without a data set the record is not stored, yet the violation is still counted below.
    if (rp::DataSet *d = DataSetOf(param)) {
        const TParamDataRecord &s = r.Sample;
        d->append();
        d->setValue(0, rp::CellValue::integer(r.Code));
        d->setValue(1, rp::CellValue::string(ArchText(r.Text)));
        d->setValue(2, rp::CellValue::number(ArchUtcToLocal(s.RecordTime)));
        // Analog values keep their number; other types are stored as 0 or 1, so a byte of 5
        // becomes 1.
        d->setValue(3, s.ValueType == vtAnalog ? rp::CellValue::number(s.Value.AsFloat)
                                               : rp::CellValue::integer(s.Value.AsByte != 0 ? 1 : 0));
        const double ts = ArchUtcToLocal(FileTimeToTDateTime(s.TimeStamp));
        // A time stamp that does not convert to a finite number leaves the field unset.
        if (std::isfinite(ts))
            d->setValue(4, rp::CellValue::number(ts));
        d->setValue(5, rp::CellValue::integer(s.TagQuality));
        d->setValue(6, rp::CellValue::integer(s.PasspQuality));
        d->setValue(7, rp::CellValue::number(r.Min));
        d->setValue(8, rp::CellValue::number(r.Max));
        d->setValue(9, rp::CellValue::number(r.Average));
        d->post();
    }
    // Entries are matched by Ident, and Execute adds them before the first query, so the counter
    // exists when violations arrive.
    for (TResDerangeStat &e : Results)
        if (e.Ident == param.Ident) {
            ++e.Count;
            break;
        }
    return !BuildCancelled;
}

void TDerangeStat::Execute() {
    Results.clear();
    // The bounds are taken before the early return, so the interval outputs have values even with
    // no parameters bound.
    GetIntervalBounds(Begin, End);
    if (DBParams.empty())
        return;
    const double ub = ArchLocalToUtc(Begin), ue = ArchLocalToUtc(End);
    for (TAlgParam &p : DBParams) {
        // Inverted borders are put right for good; the dead bands stay.
        if (p.UpValue < p.DownValue)
            std::swap(p.UpValue, p.DownValue);
        Results.push_back({p.Ident, 0});
    }
    // The sets have to be ready before the queries, because the callback appends to them while a
    // query runs.
    ReopenDataSets();
    TArchiveCallLog log(*this);
    for (const TAlgParam &p : DBParams) {
        if (BuildCancelled)
            break;
        // The tag lives on the stack and points into DBParams, so the list must not change during
        // the call.
        TDerangeTag tag{this, &p};
        // This code goes to the log as it is when the archive library or its function is not
        // available.
        int32_t code = -4;
        if (TprAccess && TprAccess->GETDBPARAMDERANGESTATUTC)
            code = TprAccess->GETDBPARAMDERANGESTATUTC(platform::qToCp1251(p.DBAlias).c_str(), p.ParamID, ub, ue, p.UpValue,
                                                       p.UpDeadBand, p.DownValue, p.DownDeadBand, DerangeStatCallback, &tag);
        log.Check("GETDBPARAMDERANGESTATUTC", code);
    }
}

QVariant TDerangeStat::GetOutValue(const QString &rest) {
    QVariant answer;
    if (IntervalOutValue(rest, Begin, End, answer))
        return answer;
    int index = -1;
    const TResDerangeStat *res = FindOutResult(rest, Results, index, answer);
    if (!res)
        return answer;
    // The first ten outputs are fields of the detail records with one value per violation, so
    // there is no single value to return. Index 10 is the count.
    if (index >= 0 && index < 10)
        return QVariant();
    if (index == 10)
        return QVariant::fromValue<quint32>(res->Count);
    return QStringLiteral("Некорректный выход алгоритма");
}

} // namespace jreports
