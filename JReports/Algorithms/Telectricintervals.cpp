/*
 * Builds a table of power and energy per fixed time step for a list of metering points, with four
 * channels per point and totals over the points. Execute lays out the row times in UTC, binds the
 * channels to archive parameters, and queries the archive once per database alias. The samples
 * come back through IntervalSampleCallback, which puts them into a flat buffer, and Execute then
 * writes that buffer to the data set with local time labels. RebuildDataSet defines the field
 * positions Execute writes to, so it has to run after the points, the name or the time format
 * change.
 */
#include "Telectricintervals.h"

#include "ArchiveCalls.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpxml.h"
#include "Texalgoritm.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Log.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"

#include <QTreeWidget>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace jreports {

namespace rp = platform::report;

// The position here is the channel index j used for bindings, buffer cells, fields and outputs
// alike: j = 2 is A-, stored in field AN with its energy in EAN.
const char *const PowerChannelNames[4] = {"A+", "R+", "A-", "R-"};

namespace {
const char *const kCommonFields[8] = {"Number", "NumberInt", "Date", "Time", "EAP", "ERP", "EAN", "ERN"};
// Each energy stands four places after its power, and Execute relies on that distance.
const char *const kPointFields[8] = {"AP", "RP", "AN", "RN", "EAP", "ERP", "EAN", "ERN"};
// One millisecond as a fraction of a day.
constexpr double kMs = 1.0 / 86400000.0;

uint8_t intervalSample(void *user, const TParamDataRecord *record) {
    auto *tag = static_cast<TTagForCB *>(user);
    return tag->Alg->IntervalSampleCallback(*tag, *record) ? 1 : 0;
}

// Formats the time of day by whole minutes. The small addition keeps a value that rounding left
// just under a minute from showing the minute before, and the remainder turns 24:00 into 00:00. A
// fraction of 0.5208333 gives 750 minutes, shown as 12:30.
QString hhnn(double local) {
    double day = 0;
    const double frac = std::modf(local, &day);
    const int minutes = static_cast<int>(std::floor(std::abs(frac) * 1440.0 + 1e-7)) % 1440;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
// Rounding down keeps the result from 0 up to 1 for negative dates too: -0.25 gives 0.75.
double timeOfDay(double local) {
    return local - std::floor(local);
}
} // namespace

const TAlgClassInfo &TElectricIntervals::Info() {
    static const TAlgClassInfo info{
        QStringLiteral("TElectricIntervals"),
        QStringLiteral("Интервалы"),
        QStringLiteral("Интервальная мощность и энергия"),
        25,
        {{"A+", "Интервальная мощность A+"},
         {"R+", "Интервальная мощность R+"},
         {"A-", "Интервальная мощность A-"},
         {"R-", "Интервальная мощность R-"},
         {"EA+", "Энергия A+ за интервал"},
         {"ER+", "Энергия R+ за интервал"},
         {"EA-", "Энергия A- за интервал"},
         {"ER-", "Энергия R- за интервал"}},
        {{"ПорядкНомер", "Порядковый номер записи"},
         {"ПорядкНомерИнтерв", "Порядковый номер интервала в сутках"},
         {"Дата", "Дата записи"},
         {"Время", "Время записи"},
         {"EA+", "Суммарная энергия A+ всех точек за интервал"},
         {"ER+", "Суммарная энергия R+ всех точек за интервал"},
         {"EA-", "Суммарная энергия A- всех точек за интервал"},
         {"ER-", "Суммарная энергия R- всех точек за интервал"}},
        {}};
    return info;
}

TElectricIntervals::TElectricIntervals() : TAlgoritm(Info()) {
    // Visible by default are the A+ and R+ powers and energies.
    for (int i : {0, 1, 4, 5})
        VisOuts[static_cast<size_t>(i)] = true;
    // Of the common outputs, all but the interval number and the two reverse energies start
    // visible.
    for (int i : {0, 2, 3, 4, 5})
        VisCommonOuts[static_cast<size_t>(i)] = true;
    ResultSet = MakeSingleResultSet(QStringLiteral("ElIntervals"), ownSet_);
}

TElectricIntervals::~TElectricIntervals() {
    FreeSingleResultSet(ResultSet, ownSet_ != nullptr, AliasNode);
}

QString TElectricIntervals::DataSetName() const {
    // The part after the short name is kept: "Интервалы3" gives "ElIntervals3".
    return QStringLiteral("ElIntervals") + AlgName.mid(GetShortName().size());
}

// Lays out the fields as eight common ones, eight per point and DT at the end. With two points the
// second point starts at 16 and DT is field 24. The alias tree is then rebuilt to match.
void TElectricIntervals::RebuildDataSet() {
    ResultSet->close();
    ResultSet->clearFields();
    TAlgHost *host = AlgHost();
    const QString name = DataSetName();
    RenameSingleResultSet(ResultSet, ownSet_ != nullptr, name);
    ResultSet->addField(kCommonFields[0], rp::FieldType::Integer);
    ResultSet->addField(kCommonFields[1], rp::FieldType::Integer);
    ResultSet->addField(kCommonFields[2], rp::FieldType::Date);
    // The text form "00:00-00:30" takes exactly the 11 characters.
    if (TypeTimeOut == 2)
        ResultSet->addField(kCommonFields[3], rp::FieldType::String, 11);
    else
        ResultSet->addField(kCommonFields[3], rp::FieldType::Time);
    for (int i = 4; i < 8; ++i)
        ResultSet->addField(kCommonFields[i], rp::FieldType::Float);
    for (const TTU &tu : TUs)
        for (const char *f : kPointFields)
            ResultSet->addField(TURefIdent(tu) + "_" + f, rp::FieldType::Float);
    ResultSet->addField(QStringLiteral("DT"), rp::FieldType::DateTime);
    ResultSet->createDataSet();
    ResultSet->close();
    // Without a host there is no alias tree to fill, but the data set is already complete.
    if (!host)
        return;
    if (!AliasNode)
        AliasNode = &host->Aliases().addRoot(AlgName);
    // The root node is kept, so AliasNode stays valid, while its children are made anew because
    // the points may have changed.
    AliasNode->deleteChildren();
    AliasNode->setAlias(AlgName);
    const QString set = ResultSet->name() + ".";
    const auto &cmn = GetCmnOuts();
    for (size_t i = 0; i < cmn.size(); ++i)
        AliasNode->addDataField(cmn[i].ShortName, set + kCommonFields[i]);
    const auto &outs = GetOuts();
    for (const TTU &tu : TUs) {
        rp::AliasNode &node = AliasNode->addChild(TURefText(tu), rp::AliasType::Folder);
        // Outputs and point fields are paired by position, so both lists need the same order and
        // length.
        for (size_t j = 0; j < outs.size(); ++j)
            node.addDataField(outs[j].ShortName, set + TURefIdent(tu) + "_" + kPointFields[j]);
    }
}

QString TElectricIntervals::GetOutRefText(const QTreeWidgetItem *item) const {
    switch (ItemKind(item)) {
    case ikOut: {
        // An output item belongs to the point that is its parent in the tree; if no point matches,
        // the reference is empty.
        const TTU *tu = FindTUByItem(const_cast<TListTUs &>(TUs), item->parent());
        return tu ? "[{" + AlgName + "." + TURefText(*tu) + "." + item->text(0) + "}]" : QString();
    }
    case ikCommonOut:
        return "[{" + AlgName + "." + item->text(0) + "}]";
    default:
        return {};
    }
}

void TElectricIntervals::ShowInTree() {
    ShowTUsInTree(*this, TUs);
}

int TElectricIntervals::Configure(bool isNew) {
    const int result = ConfigureElectricIntervals(*this, isNew);
    // Only an accepted dialog can have changed the points or the time format, so a cancelled one
    // leaves the fields alone.
    if (result == mrOk)
        RebuildDataSet();
    return result;
}

void TElectricIntervals::SaveToXml(pugi::xml_node node) const {
    xml::setBool(node, "InheritIntrv", InheritIntrv);
    // Only one of the two forms is written, and the flag tells LoadFromXml which one to read, so
    // it must be read first there.
    if (InheritIntrv)
        SavePeriodToXml(Period, node);
    else
        SaveIntervalToXml(Interval, node);
    xml::setInt(node, "Step", Step);
    SaveTUsToXml(TUs, node);
    SaveVisibleToXml(node);
    xml::setBool(node, "ApplyKT", ApplyKT);
    xml::setInt(node, "TypeDateOut", TypeDateOut);
    xml::setInt(node, "TypeTimeOut", TypeTimeOut);
}

void TElectricIntervals::LoadFromXml(const pugi::xml_node &node, bool readName) {
    if (readName && node.attribute("AlgName"))
        AlgName = xml::text(node.attribute("AlgName"));
    xml::readBool(node, "InheritIntrv", InheritIntrv);
    if (InheritIntrv)
        LoadPeriodFromXml(Period, node);
    else
        LoadIntervalFromXml(Interval, node);
    xml::readInt(node, "Step", Step);
    if (node.child("TUs"))
        LoadTUsFromXml(TUs, node);
    LoadVisibleFromXml(node);
    xml::readBool(node, "ApplyKT", ApplyKT);
    xml::readByte(node, "TypeDateOut", TypeDateOut);
    xml::readByte(node, "TypeTimeOut", TypeTimeOut);
    // Comes last, because the field names and types depend on the name, the points and TypeTimeOut
    // read above.
    RebuildDataSet();
}

// Finds the row whose first half holds the time t, or -1. With rows every 30 minutes from 00:00, a
// sample at 00:40 lies 10 minutes into row 1 and is taken, while one at 00:50 is 20 minutes in and
// gets -1.
int TElectricIntervals::RowOfSample(const std::vector<double> &rows, double begin, double step, double halfStep,
                                    double t) {
    if (rows.empty() || !(step > 0))
        return -1;
    const double k = std::floor((t - begin) / step);
    // The limits leave room for the neighbour test below and keep the value small enough for the
    // cast to int. Written this way, the first condition also turns away a NaN.
    if (!(k > -2) || k > static_cast<double>(rows.size()))
        return -1;
    // The rounding of the division may land one row off: the rows around it decide.
    const int n = static_cast<int>(rows.size());
    for (int r = static_cast<int>(k) - 1; r <= static_cast<int>(k) + 1; ++r)
        if (r >= 0 && r < n && rows[static_cast<size_t>(r)] <= t && t - rows[static_cast<size_t>(r)] < halfStep)
            return r;
    return -1;
}

// Applies the same test to the rows in turn and returns the first that fits, without needing the
// begin or the step.
int TElectricIntervals::RowOfSampleLinear(const std::vector<double> &rows, double halfStep, double t) {
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r] <= t && t - rows[r] < halfStep)
            return static_cast<int>(r);
    return -1;
}

// Puts one archive sample into its buffer cell. The result says only whether the query goes on, so
// a sample that is skipped still returns true unless the build is cancelled.
bool TElectricIntervals::IntervalSampleCallback(const TTagForCB &tag, const TParamDataRecord &record) {
    if (record.PasspQuality >= 5)
        return !BuildCancelled;
    for (size_t p = 0; p < TUParams.size(); ++p) {
        const TTUEIParams &e = TUParams[p];
        for (size_t j = 0; j < e.Channels.size(); ++j) {
            const TTUDBParam &c = e.Channels[j];
            // The id alone is not enough, since it is looked up within a database; the alias comes
            // from the tag of the running query.
            if (!c.Found || c.DBAlias != tag.DBAlias || c.ParamID != record.ParamID)
                continue;
            const int row = RowOfSample(rowTimes_, utcBegin_, step_, HalfStep, record.RecordTime);
            if (row >= 0) {
                // The cells run by row, then point, then channel. With two points, row 3, the
                // second point and R+ give (3 * 2 + 1) * 4 + 1 = 29. This needs TUParams in the
                // same order as TUs.
                float &field = values_[(static_cast<size_t>(row) * TUs.size() + p) * 4 + j];
                // NaN marks an empty cell, so the first sample accepted for a row stays and later
                // ones are ignored.
                if (std::isnan(field))
                    field = ApplyKT ? static_cast<float>(e.KT) * record.Value.AsFloat : record.Value.AsFloat;
            }
            return !BuildCancelled;
        }
    }
    return !BuildCancelled;
}

void TElectricIntervals::Execute() {
    double begin = 0, end = 0;
    GetIntervalBounds(begin, end);
    utcBegin_ = ArchLocalToUtc(begin);
    const double utcEnd = ArchLocalToUtc(end);
    int32_t step = Step;
    // Only the local step is corrected; the stored setting keeps its value.
    if (step < 1) {
        platform::log::warning(("JReports: шаг алгоритма '" + AlgName + "' " + QString::number(Step) +
                                " мин. меньше 1, принят 1 мин.")
                                   .toStdString());
        step = 1;
    }
    // Minutes become fractions of a day: a step of 30 gives 1/48, and half of it 1/96.
    step_ = step / 1440.0;
    HalfStep = step / 2880.0;
    // The rows: the UTC begin stepped at a fixed step; the last keeps its full length.
    rowTimes_.clear();
    // Each time is computed from the begin instead of added to the last one, so rounding errors do
    // not pile up over many rows. An empty or inverted interval gives no rows.
    for (int64_t k = 0;; ++k) {
        const double current = utcBegin_ + static_cast<double>(k) * step_;
        if (!(current < utcEnd) || BuildCancelled)
            break;
        // Past the limit the remaining rows are only counted, so that the message can name the
        // full number, and the times are dropped before the throw.
        if (k >= MaxTableRows) {
            int64_t count = k;
            while (utcBegin_ + static_cast<double>(count) * step_ < utcEnd)
                ++count;
            rowTimes_.clear();
            throw std::runtime_error(("Ошибка при запросе данных для алгоритма '" + AlgName +
                                      "':\nслишком много строк таблицы (" + QString::number(count) + ")")
                                         .toStdString());
        }
        rowTimes_.push_back(current);
    }
    const size_t points = TUs.size(), rows = rowTimes_.size();
    // NaN tells a missing sample from a measured zero.
    values_.assign(rows * points * 4, std::numeric_limits<float>::quiet_NaN());

    if (points > 0 && rows > 0) {
        TUParams.clear();
        for (const TTU &tu : TUs) {
            if (BuildCancelled)
                break;
            TTUEIParams e;
            // Points into TUs, so the list must not change until TUParams is cleared after the
            // queries.
            e.TU = &tu;
            if (ApplyKT && ParamPicker && ParamPicker->Loaded() && ParamPicker->GETTUKT) {
                uint16_t ktt = 1, ktn = 1;
                // The cast comes before the product, because two large 16-bit ratios would
                // overflow an int. Ratios of 20 and 100 give 2000; when the call returns 0, KT
                // keeps its default.
                if (ParamPicker->GETTUKT(tu.StnId, tu.JLgAddr, tu.TUAddr, &ktt, &ktn) != 0)
                    e.KT = static_cast<uint32_t>(ktt) * ktn;
            }
            for (int j = 0; j < 4; ++j)
                BindTUChannel(tu, QString::fromUtf8(PowerChannelNames[j]), e.Channels[static_cast<size_t>(j)]);
            TUParams.push_back(std::move(e));
        }
        // Collects each alias once, so that channels in the same database share a single query.
        QStringList aliases;
        for (const TTUEIParams &e : TUParams)
            for (const TTUDBParam &c : e.Channels)
                if (c.Found && !aliases.contains(c.DBAlias))
                    aliases << c.DBAlias;
        TArchiveCallLog log(*this);
        for (const QString &alias : aliases) {
            if (BuildCancelled || !TprAccess || !TprAccess->GETDBPARAMSDATAUTC)
                break;
            // The list cannot be empty, since the alias itself came from a found channel.
            std::vector<int32_t> ids;
            for (const TTUEIParams &e : TUParams)
                for (const TTUDBParam &c : e.Channels)
                    if (c.Found && c.DBAlias == alias)
                        ids.push_back(c.ParamID);
            TTagForCB tag{this, alias};
            const QByteArray a = alias.toLocal8Bit();
            log.Check("GETDBPARAMSDATAUTC",
                      TprAccess->GETDBPARAMSDATAUTC(a.constData(), static_cast<int32_t>(ids.size()), ids.data(),
                                                    utcBegin_, utcEnd, intervalSample, &tag));
        }
        TUParams.clear();
    }

    // The data set: the rows with their labels, the point fields, their energies and the totals.
    if (ResultSet->fieldCount() == 0)
        RebuildDataSet();
    ResultSet->open();
    // Step length in hours, which turns power into energy: for 30 minutes it is 0.5, so a power of
    // 200 gives an energy of 100.
    const float factor = static_cast<float>(step) / 60.0f;
    double localBegin = begin;
    // NaN differs from every day, so the first row gets its date in either date mode.
    double lastDay = std::numeric_limits<double>::quiet_NaN();
    const int firstPointField = 8;
    for (size_t r = 0; r < rows; ++r) {
        if (BuildCancelled)
            break;
        // The added millisecond keeps a conversion that falls just short of a border from being
        // labelled a minute early. It does not build up, as each end is computed from its own row
        // time.
        const double localEnd = ArchUtcToLocal(rowTimes_[r] + step_) + kMs;
        ResultSet->append();
        // Row numbers run through the whole table, while the interval number in the next field
        // starts again each day: with a 30 minute step, a row from 00:30 has interval number 2.
        ResultSet->setValue(0, rp::CellValue::integer(static_cast<int64_t>(r) + 1));
        // Half a millisecond keeps a begin on a step's border from rounding into the step before.
        ResultSet->setValue(1, rp::CellValue::integer(static_cast<int64_t>((timeOfDay(localBegin) + kMs / 2) / step_ + 1)));
        // When rows are labelled by their end, the date follows the end too, so 23:30 to 00:00
        // belongs to the next day.
        const double day = std::floor(TypeTimeOut == 1 ? localEnd : localBegin);
        // With TypeDateOut other than 0 the date is written only where the day changes, and the
        // other rows leave it unset.
        if (TypeDateOut == 0 || day != lastDay) {
            ResultSet->setValue(2, rp::CellValue::dateTime(day));
            lastDay = day;
        }
        if (TypeTimeOut == 0)
            ResultSet->setValue(3, rp::CellValue::dateTime(timeOfDay(localBegin)));
        else if (TypeTimeOut == 1)
            ResultSet->setValue(3, rp::CellValue::dateTime(timeOfDay(localEnd)));
        else
            ResultSet->setValue(3, rp::CellValue::string(hhnn(localBegin) + "-" + hhnn(localEnd)));
        float totals[4] = {0, 0, 0, 0};
        for (size_t p = 0; p < points; ++p)
            for (size_t j = 0; j < 4; ++j) {
                const float power = values_[(r * points + p) * 4 + j];
                // A missing sample leaves both its fields unset and adds nothing to the totals,
                // which are still written, as 0 if no point has data.
                if (std::isnan(power))
                    continue;
                const float energy = power * factor;
                totals[j] += energy;
                // For the second point and A- this is 8 + 8 + 2 = 18, with the energy in field 22.
                const int f = firstPointField + static_cast<int>(p) * 8 + static_cast<int>(j);
                ResultSet->setValue(f, rp::CellValue::number(power));
                ResultSet->setValue(f + 4, rp::CellValue::number(energy));
            }
        for (int j = 0; j < 4; ++j)
            ResultSet->setValue(4 + j, rp::CellValue::number(totals[j]));
        // DT follows the last point field and holds the row's begin in UTC, unlike the local
        // labels.
        ResultSet->setValue(firstPointField + static_cast<int>(points) * 8, rp::CellValue::dateTime(rowTimes_[r]));
        ResultSet->post();
        // The next row starts at exactly the end shown here, so the labels join without gaps.
        localBegin = localEnd;
    }
    rowTimes_.clear();
    values_.clear();
}

void TElectricIntervals::FindParamItem(const QString &rest) {
    FindTUOutItem(*this, TUs, rest);
}

void TElectricIntervals::ClearResults() {
    CloseResultSet(ResultSet);
}

bool TElectricIntervals::CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    // A point can be dropped only if it has outputs below it, as it stands for all of them.
    const bool fit = kind == ikAlgorithm || kind == ikOut || kind == ikCommonOut ||
                     (kind == ikParam && item->childCount() > 0);
    return fit && CanDropOnSetBand(pos, ResultSet, true);
}

// Gathers the references an item stands for: an output gives its own, a point those of its
// outputs, and the algorithm those of its common outputs and all its points.
bool TElectricIntervals::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    QStringList refs;
    auto pointRefs = [&](QTreeWidgetItem *p) {
        for (int i = 0; i < p->childCount(); ++i)
            refs << GetOutRefText(p->child(i));
    };
    if (kind == ikOut || kind == ikCommonOut)
        refs << GetOutRefText(item);
    else if (kind == ikParam)
        pointRefs(item);
    else
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *c = item->child(i);
            if (ItemKind(c) == ikParam)
                pointRefs(c);
            else
                refs << GetOutRefText(c);
        }
    // The last argument is true when a point or the whole algorithm is dropped and false for a
    // single output.
    return DropOnSetBand(pos, ResultSet, true, refs, kind != ikOut && kind != ikCommonOut);
}

} // namespace jreports
