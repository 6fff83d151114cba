/*
 * Reads twelve registers per metering point at both ends of the interval and derives differences,
 * ratios and consumption from them. Execute binds the channels to archive parameters, queries one
 * archive alias at a time, and the archive hands each reading to a callback that stores it in
 * Results; the derived values are computed after the queries. GetOutValue later looks the same
 * slots up by output name. The order of the outputs in Info() is therefore the index layout that
 * the rest of the code relies on.
 */
#include "Tenergy.h"

#include "ArchiveCalls.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpxml.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/Report/Template.h"

#include <QApplication>
#include <QPalette>
#include <QTreeWidget>

namespace jreports {

namespace rp = platform::report;

// The order is fixed: index = channel + 4 * kind, with channels A+, R+, A-, R- and kinds reset,
// month, month start. Index 5 is channel 1 of kind 1, the R+ of the month. Execute and the
// callback use the same index for the result slot.
const char *const EnergyChannelNames[12] = {
    "A0+ со сброса",        "R0+ со сброса",        "A0- со сброса",        "R0- со сброса",
    "A0+ за месяц",         "R0+ за месяц",         "A0- за месяц",         "R0- за месяц",
    "A0+ на начало месяца", "R0+ на начало месяца", "A0- на начало месяца", "R0- на начало месяца"};

namespace {
// The archive takes a plain function and a user pointer, so the tag carries the object to call.
// The tag is a local of Execute and is valid only during the query.
uint8_t energySample(void *user, const TSampleRecord *record) {
    auto *tag = static_cast<TTagForCBEnergy *>(user);
    return tag->Alg->EnergySampleCallback(*tag, *record) ? 1 : 0;
}
} // namespace

// Works in two lookups: the full path gives the passport's key, and the key gives the archive
// alias and parameter number. The output is reset first, so a failure at any step leaves Found
// false, which is what Execute tests.
bool BindTUChannel(const TTU &tu, const QString &channel, TTUDBParam &out) {
    out = TTUDBParam{};
    if (!ParamPicker || !ParamPicker->Loaded() || !TprAccess || !TprAccess->GETDBPARAMBYPASSPEX)
        return false;
    TPasspState state{};
    if (!ParamPicker->GetPasspByFullPath((tu.TUFullName + "\\" + channel).toStdString(), state))
        return false;
    TDBParamRef ref{nullptr, 0};
    // Zero means success for this call. A null name also counts as not bound and is rejected
    // before it is turned into text.
    if (TprAccess->GETDBPARAMBYPASSPEX(state.Head.StationID, state.Head.PasspType, state.Head.GroupID,
                                       state.Head.PasspID, &ref) != 0 ||
        !ref.DBName)
        return false;
    out.Found = true;
    out.DBAlias = ArchText(ref.DBName);
    out.ParamID = ref.ParamID;
    return true;
}

// Rebuilds the algorithm's node from nothing and records the new tree item in each point.
// FindTUOutItem depends on that record, and the items recorded before are deleted here.
void ShowTUsInTree(TAlgoritm &alg, TListTUs &tus) {
    QTreeWidgetItem *item = alg.TreeItem;
    if (!item)
        return;
    QTreeWidget *tree = item->treeWidget();
    // The previous state is remembered so that a caller who had already switched updates off does
    // not find them on again afterwards.
    const bool updates = tree && tree->updatesEnabled();
    if (tree)
        tree->setUpdatesEnabled(false);
    item->setText(0, alg.AlgName);
    QFont f = item->font(0);
    f.setBold(true);
    item->setFont(0, f);
    SetItemKind(item, ikAlgorithm);
    SetItemData(item, &alg);
    SetItemImage(item, alg.GetImageIndex());
    // takeChildren hands the detached items to the caller, so they have to be deleted explicitly.
    qDeleteAll(item->takeChildren());
    for (int c = 1; c < item->columnCount(); ++c)
        item->setText(c, QString());
    item->setText(1, alg.GetCaption());
    alg.AddCmnOutItems(nullptr, item, false);
    const QPalette pal = QApplication::palette();
    for (TTU &tu : tus) {
        auto *it = new QTreeWidgetItem(item, {tu.TUName, tu.TUFullName});
        it->setForeground(0, QColor(0, 0, 128));
        it->setBackground(0, pal.color(QPalette::Base));
        SetItemKind(it, ikParam);
        SetItemData(it, &alg);
        tu.Item = it;
        alg.AddOutItems(nullptr, it, false);
    }
    if (tree && updates)
        tree->setUpdatesEnabled(true);
}

// Tries the whole text against the direct children first, which covers common outputs and plain
// point names. Only then is it split into a point reference and an output name, searched under
// that point's item. If neither matches, the current selection stays.
void FindTUOutItem(TAlgoritm &alg, TListTUs &tus, const QString &rest) {
    QTreeWidgetItem *root = alg.TreeItem;
    if (!root)
        return;
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < root->childCount() && !found; ++i)
        if (root->child(i)->text(0) == rest)
            found = root->child(i);
    if (!found) {
        QString ref, out, message;
        SplitOutRef(rest, ref, out);
        if (const TTU *tu = TAlgoritm::FindTUByRef(tus, ref, message); tu && tu->Item)
            for (int i = 0; i < tu->Item->childCount() && !found; ++i)
                if (tu->Item->child(i)->text(0) == out)
                    found = tu->Item->child(i);
    }
    QTreeWidget *tree = root->treeWidget();
    if (found && tree) {
        tree->setCurrentItem(found);
        found->setSelected(true);
        tree->scrollToItem(found);
    }
}

// Built once, on the first call. The push order defines the slots: 0-11 begin, 12-23 end, 24-26
// the ratios, 27-30 the differences, 31-34 the consumption, 35 in all to match TResEnergy::Values.
// For example, the month-start A+ at the end is 12 + 4 * 2 + 0 = 20. Inserting an output in the
// middle shifts the numbers used in the constructor and in Execute.
const TAlgClassInfo &TEnergy::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TEnergy");
        i.ShortName = QStringLiteral("Энергия");
        i.Caption = QStringLiteral("Энергия");
        i.ImageIndex = 24;
        const char *kinds[3][2] = {{"Сброс", "со сброса"}, {"Мес", "за месяц"}, {"НачМес", "на начало месяца"}};
        const char *channels[4] = {"A0+", "R0+", "A0-", "R0-"};
        for (int moment = 0; moment < 2; ++moment)
            for (const auto &k : kinds)
                for (const char *c : channels)
                    i.Outs.push_back({QString::fromUtf8(c) + QString::fromUtf8(k[0]) + (moment ? "К" : "Н"),
                                      QString::fromUtf8(c) + " " + QString::fromUtf8(k[1]) +
                                          (moment ? " (на конец диапазона)" : " (на начало диапазона)")});
        i.Outs.push_back({"Ктт", "Коэффициент трансформации по току"});
        i.Outs.push_back({"Ктн", "Коэффициент трансформации по напряжению"});
        i.Outs.push_back({"КТ", "Коэффициент трансформации"});
        const char *sums[4] = {"A+", "R+", "A-", "R-"};
        for (const char *c : sums)
            i.Outs.push_back({QString::fromUtf8(c) + "Разн", QString::fromUtf8(c) + " Разность"});
        for (const char *c : sums)
            i.Outs.push_back({QString::fromUtf8(c) + "Потр", QString::fromUtf8(c) + " Потребление"});
        i.CmnOuts = {{"ДатаВремяНач", "Начальные дата и время"}, {"ДатаВремяКон", "Конечные дата и время"}};
        return i;
    }();
    return info;
}

// Shows the A+ and R+ slots of each register kind at both moments, with their differences and
// consumption; the A-, R- and ratio slots are left as the base set them. The indexes follow
// Info(), and VisOuts must already be sized by the base constructor.
TEnergy::TEnergy() : TAlgoritm(Info()) {
    for (int i : {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 27, 28, 31, 32})
        VisOuts[static_cast<size_t>(i)] = true;
}

// A point's output is found through its parent item, which stands for the point. An unknown point
// or another kind of item gives an empty string.
QString TEnergy::GetOutRefText(const QTreeWidgetItem *item) const {
    switch (ItemKind(item)) {
    case ikOut: {
        const TTU *tu = FindTUByItem(const_cast<TListTUs &>(TUs), item->parent());
        return tu ? "[" + AlgName + "." + TURefText(*tu) + "." + item->text(0) + "]" : QString();
    }
    case ikCommonOut:
        return "[" + AlgName + "." + item->text(0) + "]";
    default:
        return {};
    }
}

void TEnergy::ShowInTree() {
    ShowTUsInTree(*this, TUs);
}

int TEnergy::Configure(bool isNew) {
    return ConfigureEnergy(*this, isNew);
}

// Only one of period and interval is written, chosen by the flag, so LoadFromXml has to read the
// flag before it can pick the matching reader.
void TEnergy::SaveToXml(pugi::xml_node node) const {
    xml::setBool(node, "InheritIntrv", InheritIntrv);
    if (InheritIntrv)
        SavePeriodToXml(Period, node);
    else
        SaveIntervalToXml(Interval, node);
    xml::setInt(node, "SearchPeriod", SearchPeriod);
    SaveTUsToXml(TUs, node);
    SaveVisibleToXml(node);
}

void TEnergy::LoadFromXml(const pugi::xml_node &node, bool readName) {
    if (readName && node.attribute("AlgName"))
        AlgName = xml::text(node.attribute("AlgName"));
    xml::readBool(node, "InheritIntrv", InheritIntrv);
    if (InheritIntrv)
        LoadPeriodFromXml(Period, node);
    else
        LoadIntervalFromXml(Interval, node);
    xml::readInt(node, "SearchPeriod", SearchPeriod);
    LoadTUsFromXml(TUs, node);
    // Results refer to points by address, and the list they pointed into has just been reloaded.
    Results.clear();
    LoadVisibleFromXml(node);
}

void TEnergy::Execute() {
    Results.clear();
    GetIntervalBounds(RangeBegin, RangeEnd);
    if (TUs.empty())
        return;
    const double utcBegin = ArchLocalToUtc(RangeBegin), utcEnd = ArchLocalToUtc(RangeEnd);
    // Each point gets a result row, even if nothing is read for it later. The address of the list
    // element serves as the key, so TUs must not be changed while the results are in use.
    for (const TTU &tu : TUs) {
        TResEnergy r;
        r.TU = &tu;
        Results.push_back(r);
    }
    TTagForCBEnergy tag;
    tag.Alg = this;
    // The search period is kept in hours: 100 becomes about 4.17 days for comparing times and 6000
    // minutes for the query limit.
    tag.SearchDays = SearchPeriod / 24.0;
    const int32_t limit = SearchPeriod * 60;
    TUParams.clear();
    for (const TTU &tu : TUs) {
        TTUEParams e;
        e.TU = &tu;
        // A failed binding needs no handling here, since the entry keeps Found false and is
        // skipped below.
        for (int j = 0; j < 12 && !BuildCancelled; ++j)
            BindTUChannel(tu, QString::fromUtf8(EnergyChannelNames[j]), e.Channels[static_cast<size_t>(j)]);
        TUParams.push_back(std::move(e));
        if (BuildCancelled)
            break;
    }
    // Points may share an archive, so the aliases are collected without duplicates and each one is
    // queried once per moment for all its parameters together.
    QStringList aliases;
    for (const TTUEParams &e : TUParams)
        for (const TTUDBParam &c : e.Channels)
            if (c.Found && !aliases.contains(c.DBAlias))
                aliases << c.DBAlias;
    TArchiveCallLog log(*this);
    for (const QString &alias : aliases) {
        if (BuildCancelled || !TprAccess || !TprAccess->GETDBPARAMSONESAMPLEEXUTC)
            break;
        std::vector<int32_t> ids;
        for (const TTUEParams &e : TUParams)
            for (const TTUDBParam &c : e.Channels)
                if (c.Found && c.DBAlias == alias)
                    ids.push_back(c.ParamID);
        // The byte array must outlive both calls, because constData() points into it.
        const QByteArray a = alias.toLocal8Bit();
        tag.DBAlias = alias;
        for (const bool atBegin : {true, false}) {
            if (BuildCancelled)
                break;
            // One tag serves both queries, so its moment fields have to be set before each call;
            // the callback reads them to choose the slot.
            tag.AtBegin = atBegin;
            tag.Moment = atBegin ? utcBegin : utcEnd;
            log.Check("GETDBPARAMSONESAMPLEEXUTC",
                      TprAccess->GETDBPARAMSONESAMPLEEXUTC(a.constData(), static_cast<int32_t>(ids.size()), ids.data(),
                                                           tag.Moment, 2, 1, limit, energySample, &tag));
        }
    }
    // The bindings were needed only for matching samples in the callback.
    TUParams.clear();

    auto visible = [this](int k) { return VisOuts[static_cast<size_t>(k)]; };
    for (TResEnergy &r : Results) {
        if (BuildCancelled)
            break;
        auto &v = r.Values;
        for (int c = 0; c < 4; ++c)
            for (int base : {0, 12}) {
                // Month start = reset register - month register, so 1500 and 200 give 1300. For
                // channel 1 at the end the slots are 13, 17 and 21. This replaces a month-start
                // value read from the archive, but only when both sources are visible and valid;
                // otherwise the read value stays.
                const int reset = base + c, month = base + 4 + c, start = base + 8 + c;
                if (visible(reset) && visible(month) && v[reset].Valid && v[month].Valid)
                    v[start] = {true, static_cast<float>(v[reset].Value - v[month].Value)};
            }
        // Both ratios start as a valid 1, so the product and the consumption can be computed
        // without a picker.
        v[24] = {true, 1.0f};
        v[25] = {true, 1.0f};
        if ((visible(24) || visible(25)) && ParamPicker && ParamPicker->Loaded() && ParamPicker->GETTUKT) {
            uint16_t ktt = 1, ktn = 1;
            // Here a nonzero return means success, unlike the archive calls. Only a visible ratio
            // replaces its 1: with 20 visible and 100 hidden, the product in slot 26 is 20.
            if (ParamPicker->GETTUKT(r.TU->StnId, r.TU->JLgAddr, r.TU->TUAddr, &ktt, &ktn) != 0) {
                if (visible(24))
                    v[24].Value = ktt;
                if (visible(25))
                    v[25].Value = ktn;
            }
        }
        v[26] = {true, static_cast<float>(v[25].Value * v[24].Value)};
        if (BuildCancelled)
            break;
        for (int c = 0; c < 4; ++c) {
            // The month-start pair is preferred when both outputs are visible and valid, and the
            // reset registers are the fallback. Readings of 1300 and 1350 give a difference of 50
            // and, with a ratio of 20, a consumption of 1000. Without a complete pair both slots
            // stay invalid and are shown as empty.
            TEnergyValue &diff = v[27 + c];
            if (visible(8 + c) && visible(20 + c) && v[8 + c].Valid && v[20 + c].Valid)
                diff = {true, static_cast<float>(v[20 + c].Value - v[8 + c].Value)};
            else if (v[c].Valid && v[12 + c].Valid)
                diff = {true, static_cast<float>(v[12 + c].Value - v[c].Value)};
            if (diff.Valid)
                v[31 + c] = {true, static_cast<float>(diff.Value * v[26].Value)};
        }
    }
}

// Filters one sample and stores it in the slot of its point and channel. A rejected sample does
// not end the delivery; only a cancelled build returns false.
bool TEnergy::EnergySampleCallback(const TTagForCBEnergy &tag, const TSampleRecord &record) {
    if (record.ResultCode != 2 && record.ResultCode != 3)
        return !BuildCancelled;
    // A zero window means no limit. Otherwise a reading later than the moment plus the window is
    // too far away to stand for it.
    if (tag.SearchDays != 0 && record.Right.RecordTime > tag.Moment + tag.SearchDays)
        return !BuildCancelled;
    // Only reliable readings (an old archive's fallback query does not keep to them).
    if (record.Right.PasspQuality >= 5)
        return !BuildCancelled;
    for (const TTUEParams &e : TUParams)
        for (size_t j = 0; j < e.Channels.size(); ++j) {
            // The parameter number is matched together with the alias, because numbers are only
            // looked up within one archive.
            const TTUDBParam &c = e.Channels[j];
            if (!c.Found || c.DBAlias != tag.DBAlias || c.ParamID != record.ParamID)
                continue;
            for (TResEnergy &r : Results)
                if (r.TU == e.TU) {
                    // Channel j goes to slot j at the begin and to j + 12 at the end, so channel 4
                    // lands in 4 or 16.
                    r.Values[j + (tag.AtBegin ? 0 : 12)] = {true, record.Right.Value.AsFloat};
                    break;
                }
            return !BuildCancelled;
        }
    return !BuildCancelled;
}

// Checks the two common outputs first, in the order Info() lists them, then resolves the point and
// the output. An unresolved point returns the message from the search; a point without a valid
// value returns the empty-data symbol.
QVariant TEnergy::GetOutValue(const QString &rest) {
    const auto &c = GetCmnOuts();
    if (rest == c[0].ShortName)
        return RangeBegin;
    if (rest == c[1].ShortName)
        return RangeEnd;
    QString ref, out, message;
    SplitOutRef(rest, ref, out);
    const TTU *tu = FindTUByRef(TUs, ref, message);
    if (!tu)
        return message;
    for (const TResEnergy &r : Results) {
        if (r.TU != tu)
            continue;
        const auto &outs = GetOuts();
        for (size_t k = 0; k < outs.size(); ++k)
            if (outs[k].ShortName == out) {
                if (r.Values[k].Valid)
                    return r.Values[k].Value;
                break;
            }
        break;
    }
    return EmptyDataSymb;
}

void TEnergy::FindParamItem(const QString &rest) {
    FindTUOutItem(*this, TUs, rest);
}

// A single output is written as one reference into the cell. The algorithm or a point becomes a
// table starting at that cell, after the user has chosen its direction; cancelling that question
// leaves the sheet unchanged and returns false.
bool TEnergy::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    TAlgHost *host = AlgHost();
    if (!host || !host->CellHasItemAt(pos.x(), pos.y()))
        return false;
    const int kind = ItemKind(item);
    const int sheet = host->DesignerWorksheet();
    rp::Template &t = host->ReportTemplate();
    const int index = host->CellItemAt(pos.x(), pos.y());
    if (index < 0 || sheet < 0 || sheet >= t.worksheetCount())
        return false;
    const rp::Rect cell = t.worksheet(sheet).range(index).rect;
    if (kind == ikOut || kind == ikCommonOut) {
        rp::Workbook::UpdateGuard guard(t);
        t.worksheet(sheet).setValue(index, rp::CellValue::string(GetOutRefText(item)));
        return true;
    }
    if (kind != ikAlgorithm && kind != ikParam)
        return false;
    const QPoint screen = host->GridToScreen(pos);
    int direction = 0;
    bool withCodes = false;
    if (AskDropAction(screen.x(), screen.y(), !TUs.empty(), false, direction, withCodes) != mrOk)
        return false;
    WriteDropTable(BuildDropTable(item, withCodes), cell.left, cell.top, direction == 1);
    return true;
}

} // namespace jreports
