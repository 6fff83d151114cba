/*
 * Cuts the report interval into steps of equal length and asks the archive for integral statistics
 * of the parameters over each step, giving one data set row per step. RebuildDataSet lays out the
 * fields and notes in fieldBase_ where each parameter's block begins. Execute then appends a row,
 * runs the queries and posts it, while the callback passes each record to TakeRecord, which writes
 * into the row still being edited. The layout must therefore match DBParams before the first query
 * starts. The alias tree built along with the fields is what ties the output names to them.
 */
#include "Taveragetable.h"

#include "ArchiveCalls.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpxml.h"
#include "TArifm.h"
#include "Taveragetablecfg.h"
#include "Texalgoritm.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"

#include <QDebug>
#include <cmath>
#include <stdexcept>

namespace jreports {

namespace rp = platform::report;

namespace {
// One millisecond as a fraction of a day, since times here are counted in days.
constexpr double kMs = 1.0 / 86400000.0;
const char *const kCommonFields[3] = {"NmbStr", "Time1", "Time2"};

// Travels through the archive call as its untyped user pointer. The alias is needed because
// TakeRecord matches a record by database as well as by ParamID.
struct TTagForCB {
    TAverageTable *Alg;
    QString DBAlias;
};

// A missing tag or record is skipped with 1, so it does not end the query; 0 is returned only when
// TakeRecord asks to stop.
uint8_t AverageIntegralCallback(void *user, const TIntegralRecord *record) {
    auto *tag = static_cast<TTagForCB *>(user);
    if (!tag || !record)
        return 1;
    return tag->Alg->TakeRecord(tag->DBAlias, *record) ? 1 : 0;
}
} // namespace

const TAlgClassInfo &TAverageTable::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TAverageTable");
        i.ShortName = QStringLiteral("ТаблицаСредн");
        i.Caption = QStringLiteral("Таблица средних");
        i.ImageIndex = 20;
        // The outputs of the arithmetic processing, per step.
        i.Outs = TArifm::Info().Outs;
        // Paired by position with kCommonFields when the aliases are built, so both lists must
        // keep the same order.
        i.CmnOuts = {{"НомерСтр", "Номер строки"},
                     {"НачМомент", "Начальный момент периода в таблице"},
                     {"КонМомент", "Конечный момент периода в таблице"}};
        return i;
    }();
    return info;
}

// The position is the contract: suffix j names the field that receives output j of IntegralOutput
// and the alias of output j. TakeRecord writes 13 values per parameter, so the length of this list
// and that loop must change together.
const QStringList &TAverageTable::FieldSuffixes() {
    static const QStringList s = {"Sum",     "Average", "AverageNotExtra", "AverageChasm", "Integral",  "IntegralNotExtra",
                                  "IntegralChasm", "MinTime", "MinVal", "MaxTime", "MaxVal", "ChasmTime", "KD"};
    return s;
}

TAverageTable::TAverageTable() : TAlgoritm(Info()) {
    // By FieldSuffixes these are Sum, Average and Integral.
    VisOuts[0] = VisOuts[1] = VisOuts[4] = true;
    VisCommonOuts.assign(VisCommonOuts.size(), true);
    ResultSet = MakeSingleResultSet(QStringLiteral("AverageTable"), ownSet_);
}

TAverageTable::~TAverageTable() {
    FreeSingleResultSet(ResultSet, ownSet_ != nullptr, AliasNode);
}

// Swaps the short name at the front of AlgName for "AverageTable", so "ТаблицаСредн2" gives
// "AverageTable2". Only the length of the short name is cut off, its text is not compared.
QString TAverageTable::DataSetName() const {
    return QStringLiteral("AverageTable") + AlgName.mid(GetShortName().size());
}

// Fields 0 to 2 are common, then come 13 for each distinct parameter. Two different parameters
// give fieldBase_ {3, 16}, and a third that repeats the first adds -1. The entry is pushed even
// for a repeat, so that fieldBase_ stays parallel to DBParams.
void TAverageTable::RebuildDataSet() {
    ResultSet->close();
    ResultSet->clearFields();
    const QString name = DataSetName();
    RenameSingleResultSet(ResultSet, ownSet_ != nullptr, name);
    ResultSet->addField(kCommonFields[0], rp::FieldType::Integer);
    ResultSet->addField(kCommonFields[1], rp::FieldType::Float);
    ResultSet->addField(kCommonFields[2], rp::FieldType::Float);
    fieldBase_.clear();
    for (const TAlgParam &p : DBParams) {
        const QString prefix = (LinkToPsp ? PasspRefIdent(p) : ParamRefIdent(p)) + "_";
        if (ResultSet->fieldIndex(prefix + FieldSuffixes()[0]) >= 0) {
            fieldBase_.push_back(-1);
            continue;
        }
        fieldBase_.push_back(ResultSet->fieldCount());
        for (const QString &suffix : FieldSuffixes())
            ResultSet->addField(prefix + suffix, rp::FieldType::Float);
    }
    ResultSet->createDataSet();
    ResultSet->close();
    TAlgHost *host = AlgHost();
    if (!host)
        return;
    // The root node is made once and reused; its children are dropped below so that removed
    // parameters leave no stale aliases.
    if (!AliasNode)
        AliasNode = &host->Aliases().addRoot(AlgName);
    AliasNode->deleteChildren();
    AliasNode->setAlias(AlgName);
    const QString set = ResultSet->name() + ".";
    for (int i = 0; i < 3; ++i)
        AliasNode->addDataField(GetCmnOuts()[static_cast<size_t>(i)].ShortName, set + kCommonFields[i]);
    const auto &outs = GetOuts();
    // A repeated parameter gets its own folder too, and its aliases lead to the fields of the
    // first one, because the prefix is the same.
    for (const TAlgParam &p : DBParams) {
        const QString prefix = set + (LinkToPsp ? PasspRefIdent(p) : ParamRefIdent(p)) + "_";
        rp::AliasNode &n = AliasNode->addChild(ParamRef(p), rp::AliasType::Folder);
        for (size_t j = 0; j < outs.size(); ++j)
            n.addDataField(outs[j].ShortName, prefix + FieldSuffixes()[static_cast<int>(j)]);
    }
}

QString TAverageTable::GetOutRefText(const QTreeWidgetItem *item) const {
    switch (ItemKind(item)) {
    case ikOut: {
        const TAlgParam *p = const_cast<TAverageTable *>(this)->FindParamByItem(item->parent());
        return p ? "[{" + AlgName + "." + ParamRef(*p) + "." + item->text(0) + "}]" : QString();
    }
    case ikCommonOut:
        return "[{" + AlgName + "." + item->text(0) + "}]";
    default:
        return {};
    }
}

int TAverageTable::Configure(bool isNew) {
    TfrmAverageTableCfg dlg(*this, isNew);
    return dlg.exec();
}

void TAverageTable::SaveToXml(pugi::xml_node node) const {
    TAlgoritm::SaveToXml(node);
    xml::setInt(node, "Step", Step);
    xml::setInt(node, "TypeStep", TypeStep);
    xml::setBool(node, "TrimRightBorders", TrimRightBorders);
}

void TAverageTable::LoadFromXml(const pugi::xml_node &node, bool readName) {
    TAlgoritm::LoadFromXml(node, readName);
    xml::readInt(node, "Step", Step);
    xml::readInt(node, "TypeStep", TypeStep);
    xml::readBool(node, "TrimRightBorders", TrimRightBorders);
    // Comes last, as the field and set names are derived from what has just been loaded.
    RebuildDataSet();
}

// Stores one record in the current row. A record with a non-zero ResultCode leaves its cells unset
// but does not stop the query; only cancelling the build does.
bool TAverageTable::TakeRecord(const QString &alias, const TIntegralRecord &record) {
    if (record.ResultCode != 0)
        return !BuildCancelled;
    for (size_t i = 0; i < DBParams.size() && i < fieldBase_.size(); ++i) {
        if (DBParams[i].DBAlias != alias || DBParams[i].ParamID != record.ParamID)
            continue;
        const int base = fieldBase_[i];
        if (base >= 0)
            for (int j = 0; j < 13; ++j)
                ResultSet->setValue(base + j, rp::CellValue::number(IntegralOutput(record, j, !LocalMode).toDouble()));
        break;
    }
    return !BuildCancelled;
}

void TAverageTable::Execute() {
    double begin = 0, end = 0;
    GetIntervalBounds(begin, end);
    const double ub = ArchLocalToUtc(begin), ue = ArchLocalToUtc(end);
    // Day steps are laid in local time when the interval has a different length in UTC, as across
    // a clock change. Two local days over a one-hour forward shift last 47 hours in UTC, and local
    // steps keep each row starting at the same clock time.
    LocalMode = (ue - ub) != (end - begin) && TypeStep == 3;
    if (!LocalMode) {
        begin = ub;
        end = ue;
    }
    int32_t count = Step;
    if (count < 1) {
        // Only an edited template holds such a step; an endless table is no answer to it.
        qWarning().noquote() << QStringLiteral("%1: шаг таблицы %2 принят равным 1").arg(AlgName).arg(Step);
        count = 1;
    }
    // A TypeStep outside 0 to 2 counts as days.
    const double unit = TypeStep == 0 ? 1.0 / 86400 : TypeStep == 1 ? 1.0 / 1440 : TypeStep == 2 ? 1.0 / 24 : 1.0;
    const double step = count * unit;
    // Counted in whole milliseconds, so that rounding adds no sliver of a step.
    const int64_t spanMs = std::llround((end - begin) / kMs), stepMs = std::max<int64_t>(1, std::llround(step / kMs));
    // Rounds up, so a partial step still gets a row: one hour in steps of 25 minutes is (3600000 +
    // 1499999) / 1500000 = 3 rows, the last covering 10 minutes. An empty or reversed interval
    // gives none.
    const double steps = spanMs > 0 ? static_cast<double>((spanMs + stepMs - 1) / stepMs) : 0;
    // Checked before the data set is opened or the archive is called, so an oversized table fails
    // early.
    if (steps > MaxTableRows)
        throw std::runtime_error((QStringLiteral("Ошибка при запросе данных для алгоритма '") + AlgName +
                                  QStringLiteral("':\nслишком много строк таблицы (") + QString::number(steps, 'f', 0) + ")")
                                     .toStdString());
    // Catches a set that was never laid out, or a parameter count that no longer fits fieldBase_.
    if (ResultSet->fieldCount() < 3 || fieldBase_.size() != DBParams.size())
        RebuildDataSet();
    ResultSet->open();
    TTagForCB tag{this, QString()};
    TArchiveCallLog log(*this);
    const bool useLocal = LocalMode;
    const char *function = useLocal ? "GETDBPARAMSINTEGRAL" : "GETDBPARAMSINTEGRALUTC";
    auto integral = useLocal ? (TprAccess ? TprAccess->GETDBPARAMSINTEGRAL : nullptr)
                             : (TprAccess ? TprAccess->GETDBPARAMSINTEGRALUTC : nullptr);
    for (int64_t k = 0; k < static_cast<int64_t>(steps) && !BuildCancelled; ++k) {
        // Both borders are multiplied out from begin instead of being summed up, so rounding
        // errors do not grow with the row number. The last row ends exactly at the end of the
        // interval.
        const double cur = begin + static_cast<double>(k) * step;
        const double next = k + 1 < static_cast<int64_t>(steps) ? begin + static_cast<double>(k + 1) * step : end;
        ResultSet->append();
        ResultSet->setValue(0, rp::CellValue::integer(ResultSet->recordCount() + 1));
        ResultSet->setValue(1, rp::CellValue::number(useLocal ? cur : ArchUtcToLocal(cur)));
        ResultSet->setValue(2, rp::CellValue::number(useLocal ? next : ArchUtcToLocal(next)));
        if (!DBParams.empty()) {
            // Neighbouring steps do not share their border sample.
            double queryEnd = next < end ? next - kMs : next;
            // Shortens only the query, not the Time2 already written: at 14:20 the row 14:00 to
            // 15:00 is queried up to 14:20 but still shows 15:00. Rows that start in the future
            // keep their end.
            if (TrimRightBorders) {
                const double now = useLocal ? IntervalNow() : ArchLocalToUtc(IntervalNow());
                if (cur < now && queryEnd > now)
                    queryEnd = now;
            }
            CallPerDatabase(log, function, [&](const QString &alias, const char *a, int32_t n, int32_t *ids) {
                // Must be set before the call, because the callback reads the alias from the tag.
                // Without the archive function the result is -4.
                tag.DBAlias = alias;
                return integral ? integral(a, n, ids, cur, queryEnd, AverageIntegralCallback, &tag) : -4;
            });
        }
        // Posted only after the last database has been queried, since all of them fill the same
        // row.
        ResultSet->post();
    }
}

bool TAverageTable::CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    // A parameter without child outputs is refused, as its drop would produce no references.
    if (!((kind == ikParam && item->childCount() > 0) || kind == ikOut || kind == ikCommonOut))
        return false;
    return CanDropOnSetBand(pos, ResultSet, true);
}

bool TAverageTable::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    if (kind != ikParam && kind != ikOut && kind != ikCommonOut)
        return false;
    QStringList refs;
    // Dropping a parameter inserts one reference for each of its child outputs.
    if (kind == ikParam)
        for (int i = 0; i < item->childCount(); ++i)
            refs << GetOutRefText(item->child(i));
    else
        refs << GetOutRefText(item);
    return DropOnSetBand(pos, ResultSet, true, refs, kind == ikParam);
}

void TAverageTable::ClearResults() {
    CloseResultSet(ResultSet);
}

void TAverageTable::UpdateCellRefs() {
    TAlgoritm::UpdateCellRefs();
    // Field prefixes and aliases contain the parameter references, so they are laid out anew once
    // those are updated.
    RebuildDataSet();
}

} // namespace jreports
