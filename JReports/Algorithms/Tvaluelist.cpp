/*
 * Builds a table with one row per moment of a time grid and fills it with archived values.
 * PrepareResultSet lays out the columns and remembers them in columns_, which runs parallel to
 * DBParams and Samples. Execute first writes the rows with their moments, then collects samples
 * through a callback, and FillValues puts the nearest sample into each cell. While there are
 * parameters, the Time column holds UTC between those two steps and becomes local in FillValues.
 * RebuildDataSet must follow a change of name, parameters or binding, since column names and alias
 * fields derive from them.
 */
#include "Tvaluelist.h"

#include "ArchiveCalls.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpxml.h"
#include "Texalgoritm.h"
#include "Tvaluelistcfg.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"

#include <QDebug>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace jreports {

namespace rp = platform::report;

namespace {
// One millisecond as a fraction of a day, the unit of the times here.
constexpr double kMs = 1.0 / 86400000.0;

// What the archive hands back through the callback's user pointer. A sample is matched by alias
// and id together, so DBAlias has to be set before each database's query.
struct TTagForCB {
    TValueList *Alg;
    QString DBAlias;
};

uint8_t CollectValueSampleCB(void *user, const TParamDataRecord *sample) {
    auto *tag = static_cast<TTagForCB *>(user);
    // 1 lets the delivery go on and 0 stops it, so a call without data is passed over and does not
    // end the query.
    if (!tag || !sample)
        return 1;
    return tag->Alg->CollectValueSample(tag->DBAlias, *sample) ? 1 : 0;
}
} // namespace

const TAlgClassInfo &TValueList::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TValueList");
        i.ShortName = QStringLiteral("ТаблицаЗнач");
        i.Caption = QStringLiteral("Таблица значений");
        i.ImageIndex = 19;
        i.Outs = {{"НомерСтр", "Номер строки"}, {"МоментВрем", "Момент времени"}};
        i.CmnOuts = {{"ДатаВремяНач", "Начальные дата и время"}, {"ДатаВремяКон", "Конечные дата и время"}};
        return i;
    }();
    return info;
}

TValueList::TValueList() : TAlgoritm(Info()) {
    VisOuts[0] = VisOuts[1] = true;
    ResultSet = MakeSingleResultSet(QStringLiteral("ValueList"), ownSet_);
}

TValueList::~TValueList() {
    FreeSingleResultSet(ResultSet, ownSet_ != nullptr, AliasNode);
    Samples.clear();
}

QString TValueList::DataSetName() const {
    // The short name is cut off by length, so AlgName has to begin with it: "ТаблицаЗнач3" gives
    // "ValueList3".
    return QStringLiteral("ValueList") + AlgName.mid(GetShortName().size());
}

void TValueList::PrepareResultSet(const QString &name) {
    ResultSet->close();
    ResultSet->clearFields();
    RenameSingleResultSet(ResultSet, ownSet_ != nullptr, name);
    // These two must stay first: Execute and FillValues address them as columns 0 and 1.
    ResultSet->addField(QStringLiteral("NmbStr"), rp::FieldType::Integer);
    ResultSet->addField(QStringLiteral("Time"), rp::FieldType::Float);
    columns_.clear();
    for (const TAlgParam &p : DBParams) {
        const QString column = LinkToPsp ? PasspRefIdent(p) : ParamRefIdent(p);
        // Parameters with the same identifier share one column. columns_ still gets an entry for
        // each parameter, which keeps it as long as DBParams.
        if (ResultSet->fieldIndex(column) < 0)
            ResultSet->addField(column, rp::FieldType::Float);
        columns_.push_back(ResultSet->fieldIndex(column));
    }
    ResultSet->createDataSet();
    ResultSet->close();
}

void TValueList::RebuildDataSet() {
    PrepareResultSet(DataSetName());
    TAlgHost *host = AlgHost();
    if (!host)
        return;
    if (!AliasNode)
        AliasNode = &host->Aliases().addRoot(AlgName);
    // Old entries go first, otherwise each rebuild would add the fields once more.
    AliasNode->deleteChildren();
    AliasNode->setAlias(AlgName);
    const QString set = ResultSet->name() + ".";
    AliasNode->addDataField(GetOuts()[0].ShortName, set + "NmbStr");
    AliasNode->addDataField(GetOuts()[1].ShortName, set + "Time");
    for (const TAlgParam &p : DBParams)
        AliasNode->addDataField(ParamRef(p), set + (LinkToPsp ? PasspRefIdent(p) : ParamRefIdent(p)));
}

// For example 15 "минут" give 15/1440, about 0.0104 of a day.
double TValueList::StepDays(int32_t count, const QString &unit) {
    double u = 1.0;
    if (unit == QStringLiteral("секунд"))
        u = 1.0 / 86400;
    else if (unit == QStringLiteral("минут"))
        u = 1.0 / 1440;
    else if (unit == QStringLiteral("часов"))
        u = 1.0 / 24;
    return count * u;
}

QString TValueList::GetOutRefText(const QTreeWidgetItem *item) const {
    switch (ItemKind(item)) {
    case ikOut: {
        for (const TAlgOut &o : GetOuts())
            if (item->text(0) == o.ShortName)
                return "[{" + AlgName + "." + o.ShortName + "}]";
        // ShowInTree marks parameter leaves as ikOut too, so an item that matches no output name
        // is looked up as a parameter.
        const TAlgParam *p = const_cast<TValueList *>(this)->FindParamByItem(item);
        return p ? "[{" + AlgName + "." + ParamRef(*p) + "}]" : QString();
    }
    case ikCommonOut:
        return "[" + AlgName + "." + item->text(0) + "]";
    default:
        return {};
    }
}

void TValueList::ShowInTree() {
    // The two outputs always, then the parameters as leaves.
    ShowAlgItem([this] {
        AddOutItems(nullptr, TreeItem, true);
        for (TAlgParam &p : DBParams) {
            auto *it = new QTreeWidgetItem(TreeItem, {ParamItemText(p)});
            SetItemKind(it, ikOut);
            SetItemData(it, this);
            SetItemImage(it, ParamImageIndex(p.PasType));
            p.Item = it;
        }
    });
}

int TValueList::Configure(bool isNew) {
    TfrmValueListCfg dlg(*this, isNew);
    return dlg.exec();
}

void TValueList::SaveToXml(pugi::xml_node node) const {
    TAlgoritm::SaveToXml(node);
    xml::setInt(node, "SimplePeriod", SimplePeriod);
    xml::setText(node, "TypeSimplPeriod", TypeSimplPeriod);
}

void TValueList::LoadFromXml(const pugi::xml_node &node, bool readName) {
    TAlgoritm::LoadFromXml(node, readName);
    xml::readInt(node, "SimplePeriod", SimplePeriod);
    xml::readText(node, "TypeSimplPeriod", TypeSimplPeriod);
    // Comes last because the columns need the parameters and binding, and the set's name needs
    // AlgName.
    RebuildDataSet();
}

bool TValueList::CollectValueSample(const QString &alias, const TParamDataRecord &s) {
    // Samples of quality 5 and above are dropped here, so the later search sees reliable ones
    // only. A sample goes to the first matching entry.
    if (s.PasspQuality < 5)
        for (size_t i = 0; i < DBParams.size() && i < Samples.size(); ++i)
            if (DBParams[i].DBAlias == alias && DBParams[i].ParamID == s.ParamID) {
                Samples[i].push_back(s);
                break;
            }
    return !BuildCancelled;
}

int TValueList::FindNearestSample(const std::vector<TParamDataRecord> &v, double t) {
    const int n = static_cast<int>(v.size());
    if (n == 0)
        return -1;
    if (n == 1 || t <= v.front().RecordTime)
        return 0;
    if (t >= v.back().RecordTime)
        return n - 1;
    int lo = 0, hi = n - 1;
    // Inside the loop t lies strictly between the times at lo and hi, the ends having been
    // answered above. It stops when the two are neighbours. With samples at 10 and 20, t = 15
    // gives 5 < 5, which is false, so the later one is taken.
    while (hi > lo + 1) {
        const int mid = (lo + hi) / 2;
        const double m = v[static_cast<size_t>(mid)].RecordTime;
        if (m == t)
            return mid;
        if (t < m)
            hi = mid;
        else
            lo = mid;
    }
    return t - v[static_cast<size_t>(lo)].RecordTime < v[static_cast<size_t>(hi)].RecordTime - t ? lo : hi;
}

void TValueList::Execute() {
    GetIntervalBounds(QueryBegin, QueryEnd);
    const double ub = ArchLocalToUtc(QueryBegin), ue = ArchLocalToUtc(QueryEnd);
    // The columns are laid out again if they are missing or no longer match the number of
    // parameters.
    if (ResultSet->fieldCount() < 2 || columns_.size() != DBParams.size())
        PrepareResultSet(ResultSet->name());
    ResultSet->open();
    int32_t count = SimplePeriod;
    if (count < 1) {
        // Only an edited template holds such a step; an endless grid is no answer to it.
        qWarning().noquote() << QStringLiteral("%1: шаг таблицы %2 принят равным 1").arg(AlgName).arg(SimplePeriod);
        count = 1;
    }
    Step = StepDays(count, TypeSimplPeriod);
    // True for a step in days over an interval whose local and UTC lengths differ, such as two
    // local days lasting 47 hours. The grid then steps in local time, so that rows keep their time
    // of day across the clock change.
    const bool local = StepDays(1, TypeSimplPeriod) == 1.0 && (QueryEnd - QueryBegin) != (ue - ub);
    // The extra millisecond keeps rounding from losing the row at the interval's end: one hour in
    // steps of 15 minutes gives a quotient just above 4 and so 5 rows.
    const double first = local ? QueryBegin : ub, last = (local ? QueryEnd : ue) + kMs;
    const double rows = last >= first ? std::floor((last - first) / Step) + 1 : 0;
    // Tested before the first row is appended, so a tiny step over a long interval fails at once.
    if (rows > MaxTableRows)
        throw std::runtime_error((QStringLiteral("Ошибка при запросе данных для алгоритма '") + AlgName +
                                  QStringLiteral("':\nслишком много строк таблицы (") + QString::number(rows, 'f', 0) + ")")
                                     .toStdString());
    const bool params = !DBParams.empty();
    for (int64_t k = 0; k < static_cast<int64_t>(rows); ++k) {
        // Multiplying instead of adding Step repeatedly keeps rounding errors from building up
        // along the table.
        const double m = first + static_cast<double>(k) * Step;
        ResultSet->append();
        ResultSet->setValue(0, rp::CellValue::integer(k + 1));
        // With parameters the row must hold UTC, because FillValues compares it with archive
        // times; without them it gets its final local time here. In the two remaining combinations
        // m is already in the right form.
        double t = m;
        if (local && params)
            t = ArchLocalToUtc(m);
        else if (!local && !params)
            t = ArchUtcToLocal(m);
        ResultSet->setValue(1, rp::CellValue::number(t));
        ResultSet->post();
    }
    if (!params)
        return;
    Samples.assign(DBParams.size(), {});
    TTagForCB tag{this, QString()};
    TArchiveCallLog log(*this);
    CallPerDatabase(log, "GETDBPARAMSDATAUTC", [&](const QString &alias, const char *a, int32_t n, int32_t *ids) {
        tag.DBAlias = alias;
        return TprAccess && TprAccess->GETDBPARAMSDATAUTC
                   ? TprAccess->GETDBPARAMSDATAUTC(a, n, ids, ub, ue, CollectValueSampleCB, &tag)
                   : -4;
    });
    // The nearest-sample search needs each parameter's samples in time order; a reader that
    // delivers them otherwise gets them sorted (equal times keep their order).
    auto earlier = [](const TParamDataRecord &a, const TParamDataRecord &b) { return a.RecordTime < b.RecordTime; };
    for (std::vector<TParamDataRecord> &v : Samples)
        if (!std::is_sorted(v.begin(), v.end(), earlier))
            std::stable_sort(v.begin(), v.end(), earlier);
    if (!BuildCancelled)
        FillValues();
    Samples.clear();
    Samples.shrink_to_fit();
}

// The half step becomes a whole number of milliseconds: for one minute 30000, so a sample 30000 ms
// away is accepted and one 30001 ms away is not.
void TValueList::FillValues() {
    // Archive times are whole milliseconds: the half step is compared in them.
    const int64_t tolerance = std::llround(Step * 0.5 / kMs);
    const int rows = ResultSet->recordCount();
    for (int r = 0; r < rows && !BuildCancelled; ++r) {
        ResultSet->setRecNo(r + 1);
        const double t = ResultSet->value(1).toDouble();
        ResultSet->edit();
        for (size_t i = 0; i < Samples.size() && i < columns_.size(); ++i) {
            const std::vector<TParamDataRecord> &v = Samples[i];
            const int k = FindNearestSample(v, t);
            // The cell gets no value when the parameter has no samples or the nearest one is too
            // far away.
            if (k < 0 || std::llround(std::fabs(v[static_cast<size_t>(k)].RecordTime - t) / kMs) > tolerance)
                continue;
            const TParamDataRecord &s = v[static_cast<size_t>(k)];
            ResultSet->setValue(columns_[i], s.ValueType == vtAnalog ? rp::CellValue::number(s.Value.AsFloat)
                                                                     : rp::CellValue::integer(s.Value.AsByte != 0 ? 1 : 0));
        }
        // The row's time turns from UTC to local exactly once; a second pass over the same rows
        // would take local times for UTC.
        ResultSet->setValue(1, rp::CellValue::number(ArchUtcToLocal(t)));
        ResultSet->post();
    }
}

QVariant TValueList::GetOutValue(const QString &rest) {
    QVariant answer;
    if (IntervalOutValue(rest, QueryBegin, QueryEnd, answer))
        return answer;
    // Row number and moment are not answered here: they are fields of the data set, reached
    // through the alias node.
    return QStringLiteral("Некорректный выход алгоритма");
}

void TValueList::FindParamItem(const QString &rest) {
    if (!TreeItem)
        return;
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < TreeItem->childCount() && !found; ++i)
        if (TreeItem->child(i)->text(0) == rest)
            found = TreeItem->child(i);
    QString message;
    // The text of a leaf is tried first; a reference form such as an id is resolved through the
    // parameter list, whose Item pointers ShowInTree has set.
    if (!found)
        if (const TAlgParam *p = FindParamByRef(rest, message))
            found = p->Item;
    SelectTreeItem(found);
}

bool TValueList::CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    if (!((kind == ikAlgorithm && item->childCount() > 0) || kind == ikOut || kind == ikCommonOut))
        return false;
    return CanDropOnSetBand(pos, ResultSet, kind != ikCommonOut);
}

bool TValueList::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    if (kind != ikAlgorithm && kind != ikOut && kind != ikCommonOut)
        return false;
    QStringList refs;
    // Dropping the algorithm itself writes a reference for each child in tree order.
    if (kind == ikAlgorithm)
        for (int i = 0; i < item->childCount(); ++i)
            refs << GetOutRefText(item->child(i));
    else
        refs << GetOutRefText(item);
    return DropOnSetBand(pos, ResultSet, kind != ikCommonOut, refs, kind == ikAlgorithm);
}

void TValueList::ClearResults() {
    CloseResultSet(ResultSet);
}

void TValueList::UpdateCellRefs() {
    TAlgoritm::UpdateCellRefs();
    // The column names depend on LinkToPsp, so the set and its alias fields are laid out again in
    // the form the cells now use.
    RebuildDataSet();
}

} // namespace jreports
