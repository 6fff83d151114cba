/*
 * Lists the moments when two-state parameters switched, one row per transition, in a data set that
 * a detail band repeats. Execute first asks for the state of each parameter at the start of the
 * interval, then streams the samples through DetectTransition, which compares each with the last
 * state kept in the parameter's SSCfgParams entry. The transitions found are sorted by time,
 * written to the result set by FillResultSet and dropped. SSCfgParams runs parallel to DBParams
 * and points into it, so it must be resized whenever that vector changes.
 */
#include "Tswitchselection.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpxml.h"
#include "Texalgoritm.h"
#include "Tpracs.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"

#include <QTreeWidget>
#include <algorithm>

namespace jreports {

namespace rp = platform::report;

namespace {
// The order is shared by three places: the fields added in RebuildDataSet, the Outs of Info that
// are paired with these names by index, and the column numbers FillResultSet passes to setValue. A
// change in one has to be made in the others.
const char *const kColumns[10] = {"NmbStr", "Time", "PasspId", "PasspTypeName", "PasspCipherName",
                                  "Value", "Text", "GroupText", "RowColor", "RowFont"};

// Answers identify a parameter by its id alone, so the alias of the database being queried travels
// with the call.
struct TCallContext {
    TSwitchSelection *Alg;
    QString Alias;
};

uint8_t storeInitialState(void *user, const TSampleRecord *answer) {
    auto *c = static_cast<TCallContext *>(user);
    return c->Alg->StoreInitialState(c->Alias, *answer) ? 1 : 0;
}

uint8_t detectTransition(void *user, const TParamDataRecord *sample) {
    auto *c = static_cast<TCallContext *>(user);
    return c->Alg->DetectTransition(c->Alias, *sample) ? 1 : 0;
}

bool reliable(const TParamDataRecord &s) {
    return s.PasspQuality < 5;
}
// Any nonzero first byte of the value counts as state 1, so DetectTransition has just 0 and 1 to
// compare.
int32_t stateOf(const TParamDataRecord &s) {
    return reinterpret_cast<const uint8_t *>(&s.Value)[0] != 0 ? 1 : 0;
}

} // namespace

// Copies the whole entry and then puts back the binding and the running state, so a field added to
// the struct is treated as a setting unless it is saved and restored here too.
void TSSCfgParam::CopySettings(const TSSCfgParam &from) {
    TAlgParam *param = Param;
    const int32_t count = SampleCount;
    const TParamDataRecord last = LastSample;
    *this = from;
    Param = param;
    SampleCount = count;
    LastSample = last;
}

const TAlgClassInfo &TSwitchSelection::Info() {
    static const TAlgClassInfo info{
        QStringLiteral("TSwitchSelection"),
        QStringLiteral("ВыборкаПереключ"),
        QStringLiteral("Выборка переключений"),
        23,
        {{"НомерСтр", "Номер строки"},
         {"МоментВрем", "Момент времени"},
         {"ИдПасп", "Идентификатор паспорта"},
         {"ТипПасп", "Тип паспорта"},
         {"ШифрПасп", "Шифр паспорта"},
         {"Значение", "Значение параметра"},
         {"Текст", "Текст значения"},
         {"ТекстГруппы", "Текст группы параметра"},
         {"Цвет", "Цвет строки"},
         {"Шрифт", "Шрифт строки"}},
        {{"ДатаВремяНач", "Начальные дата и время"}, {"ДатаВремяКон", "Конечные дата и время"}},
        {}};
    return info;
}

// The result set starts without fields; they are added by RebuildDataSet, called after a new
// algorithm is accepted in the dialog, after loading, or at the latest by FillResultSet.
TSwitchSelection::TSwitchSelection() : TAlgoritm(Info()) {
    for (int i : {0, 1, 4, 5, 6})
        VisOuts[static_cast<size_t>(i)] = true;
    ResultSet = MakeSingleResultSet(QStringLiteral("SwitchSelection"), ownSet_);
}

TSwitchSelection::~TSwitchSelection() {
    FreeTransitions();
    FreeSingleResultSet(ResultSet, ownSet_ != nullptr, AliasNode);
}

// Carries the tail of the algorithm's name over to the data set: "ВыборкаПереключ2" gives
// "SwitchSelection2". The cut is made by the length of the short name, without comparing the text,
// so AlgName is expected to begin with it.
QString TSwitchSelection::DataSetName() const {
    return QStringLiteral("SwitchSelection") + AlgName.mid(GetShortName().size());
}

// Brings the fields, the set's name and the alias node in line with AlgName. It has to run after
// the name is settled, because both the set and the alias root are named from it. The set is left
// closed, with its structure in place, until FillResultSet opens it.
void TSwitchSelection::RebuildDataSet() {
    ResultSet->close();
    ResultSet->clearFields();
    TAlgHost *host = AlgHost();
    const QString name = DataSetName();
    RenameSingleResultSet(ResultSet, ownSet_ != nullptr, name);
    ResultSet->addField(kColumns[0], rp::FieldType::AutoInc);
    ResultSet->addField(kColumns[1], rp::FieldType::DateTime);
    ResultSet->addField(kColumns[2], rp::FieldType::Integer);
    ResultSet->addField(kColumns[3], rp::FieldType::String, 20);
    ResultSet->addField(kColumns[4], rp::FieldType::String, 50);
    ResultSet->addField(kColumns[5], rp::FieldType::Integer);
    ResultSet->addField(kColumns[6], rp::FieldType::String, 200);
    ResultSet->addField(kColumns[7], rp::FieldType::String, 100);
    ResultSet->addField(kColumns[8], rp::FieldType::String, 50);
    ResultSet->addField(kColumns[9], rp::FieldType::String, 150);
    ResultSet->createDataSet();
    ResultSet->close();
    // Without a host there are no aliases to publish to, and the set kept by the class is all that
    // is needed.
    if (!host)
        return;
    if (!AliasNode)
        AliasNode = &host->Aliases().addRoot(AlgName);
    AliasNode->deleteChildren();
    AliasNode->setAlias(AlgName);
    const auto &outs = GetOuts();
    // The name is read back from the set, not taken from 'name', so the alias points at whatever
    // the set is really called.
    for (size_t i = 0; i < outs.size(); ++i)
        AliasNode->addDataField(outs[i].ShortName, ResultSet->name() + "." + kColumns[i]);
}

// Settings are kept by position, not by parameter: going from 3 entries to 5 keeps the first three
// and gives the last two defaults, and going down to 2 drops the third. Param is then pointed at
// the current elements of DBParams, since the old addresses may be gone after that vector was
// reallocated.
void TSwitchSelection::ResizeSSCfgParams(size_t n) {
    std::vector<TSSCfgParam> fresh(n);
    for (size_t i = 0; i < n && i < SSCfgParams.size(); ++i)
        fresh[i].CopySettings(SSCfgParams[i]);
    SSCfgParams = std::move(fresh);
    for (size_t i = 0; i < n; ++i)
        SSCfgParams[i].Param = i < DBParams.size() ? &DBParams[i] : nullptr;
}

// An output of a row is referred to in braces, as "[{ВыборкаПереключ.Текст}]", and a common output
// without them, as "[ВыборкаПереключ.ДатаВремяНач]". Items of other kinds give an empty text.
QString TSwitchSelection::GetOutRefText(const QTreeWidgetItem *item) const {
    switch (ItemKind(item)) {
    case ikOut:
        return "[{" + AlgName + "." + item->text(0) + "}]";
    case ikCommonOut:
        return "[" + AlgName + "." + item->text(0) + "]";
    default:
        return {};
    }
}

void TSwitchSelection::ShowInTree() {
    ShowAlgItem([this] { AddOutItems(nullptr, TreeItem, false); });
}

int TSwitchSelection::Configure(bool isNew) {
    const int result = ConfigureSwitchSelection(*this, isNew);
    // The constructor left the set without fields, so an accepted new algorithm gets them here;
    // editing an existing one does not rebuild the set.
    if (isNew && result == mrOk)
        RebuildDataSet();
    return result;
}

void TSwitchSelection::SaveToXml(pugi::xml_node node) const {
    TAlgoritm::SaveToXml(node);
    xml::setBool(node, "MarkAllRows", MarkAllRows);
    // The positions matter just when part of the rows is marked, so they are left out otherwise.
    if (!MarkAllRows) {
        xml::setInt(node, "BegMarkPos", BegMarkPos);
        xml::setInt(node, "EndMarkPos", EndMarkPos);
    }
    pugi::xml_node list = node.append_child("SSCfgParams");
    // The entries carry no parameter id: LoadFromXml matches them to DBParams by order.
    for (const TSSCfgParam &s : SSCfgParams) {
        pugi::xml_node e = list.append_child("SSCfgParam");
        xml::setBool(e, "IgnoreErrors", s.IgnoreErrors);
        xml::setBool(e, "OutOnLeadingEdge", s.OutOnLeadingEdge);
        xml::setBool(e, "OutOnFallingEdge", s.OutOnFallingEdge);
        xml::setBool(e, "OutOnFromError", s.OutOnFromError);
        xml::setBool(e, "OutOnToError", s.OutOnToError);
        xml::setText(e, "TxtLeadingEdge", s.TxtLeadingEdge);
        xml::setText(e, "TxtFallingEdge", s.TxtFallingEdge);
        xml::setText(e, "TxtFromError", s.TxtFromError);
        xml::setText(e, "TxtToError", s.TxtToError);
        xml::setBool(e, "MarkColor", s.MarkColor);
        xml::setInt(e, "RowColor", s.RowColor);
        xml::setBool(e, "MarkFont", s.MarkFont);
        xml::setText(e, "FontName", s.Font.FontName);
        xml::setInt(e, "FontSize", s.Font.Size);
        xml::setBool(e, "FontBold", s.Font.Bold);
        xml::setBool(e, "FontItalic", s.Font.Italic);
        xml::setBool(e, "FontUnderline", s.Font.Underline);
        xml::setBool(e, "FontStrikeOut", s.Font.StrikeOut);
        xml::setInt(e, "FontColor", s.Font.Color);
        xml::setText(e, "GrpText", s.GrpText);
    }
}

void TSwitchSelection::LoadFromXml(const pugi::xml_node &node, bool readName) {
    TAlgoritm::LoadFromXml(node, readName);
    xml::readBool(node, "MarkAllRows", MarkAllRows);
    xml::readInt(node, "BegMarkPos", BegMarkPos);
    xml::readInt(node, "EndMarkPos", EndMarkPos);
    // Comes after the base class has read the name, from which the set and the alias node are
    // named.
    RebuildDataSet();
    // Cleared first, so that ResizeSSCfgParams makes default entries instead of carrying over the
    // settings held before the load.
    SSCfgParams.clear();
    ResizeSSCfgParams(DBParams.size());
    const pugi::xml_node list = node.child("SSCfgParams");
    size_t children = 0;
    for (pugi::xml_node e = list.child("SSCfgParam"); e; e = e.next_sibling("SSCfgParam"))
        ++children;
    // Matching by order makes sense just for equal counts. With 3 parameters and 2 stored entries
    // none is read, and all three keep their defaults.
    if (!list || children != SSCfgParams.size())
        return;
    size_t i = 0;
    for (pugi::xml_node e = list.child("SSCfgParam"); e; e = e.next_sibling("SSCfgParam"), ++i) {
        TSSCfgParam &s = SSCfgParams[i];
        xml::readBool(e, "IgnoreErrors", s.IgnoreErrors);
        xml::readBool(e, "OutOnLeadingEdge", s.OutOnLeadingEdge);
        xml::readBool(e, "OutOnFallingEdge", s.OutOnFallingEdge);
        xml::readBool(e, "OutOnFromError", s.OutOnFromError);
        xml::readBool(e, "OutOnToError", s.OutOnToError);
        xml::readText(e, "TxtLeadingEdge", s.TxtLeadingEdge);
        xml::readText(e, "TxtFallingEdge", s.TxtFallingEdge);
        xml::readText(e, "TxtFromError", s.TxtFromError);
        xml::readText(e, "TxtToError", s.TxtToError);
        xml::readBool(e, "MarkColor", s.MarkColor);
        xml::readInt(e, "RowColor", s.RowColor);
        xml::readBool(e, "MarkFont", s.MarkFont);
        xml::readText(e, "FontName", s.Font.FontName);
        xml::readInt(e, "FontSize", s.Font.Size);
        // The font styles are only switched on here: a stored false, or a missing value, leaves
        // the default of the fresh entry.
        bool b = false;
        if (xml::readBool(e, "FontBold", b) && b)
            s.Font.Bold = true;
        b = false;
        if (xml::readBool(e, "FontItalic", b) && b)
            s.Font.Italic = true;
        b = false;
        if (xml::readBool(e, "FontUnderline", b) && b)
            s.Font.Underline = true;
        b = false;
        if (xml::readBool(e, "FontStrikeOut", b) && b)
            s.Font.StrikeOut = true;
        xml::readInt(e, "FontColor", s.Font.Color);
        xml::readText(e, "GrpText", s.GrpText);
    }
}

// Both the alias and the id must match, and entries not bound to a parameter are passed over. Null
// means the answer belongs to no entry, and the callers then ignore it.
TSSCfgParam *TSwitchSelection::entryOf(const QString &alias, int32_t paramId) {
    for (TSSCfgParam &s : SSCfgParams)
        if (s.Param && s.Param->DBAlias == alias && s.Param->ParamID == paramId)
            return &s;
    return nullptr;
}

// The flag for skipping unreliable samples applies to a whole call, so parameters with and without
// IgnoreErrors are asked for separately. UtcBegin must be set before. An error is written to the
// event log, except for code -15, and does not stop the execution: the parameters concerned simply
// start without a known state.
void TSwitchSelection::QueryInitialStates(bool ignore, const QString &alias) {
    std::vector<int32_t> ids;
    for (const TSSCfgParam &s : SSCfgParams)
        if (s.Param && s.IgnoreErrors == ignore && s.Param->DBAlias == alias)
            ids.push_back(s.Param->ParamID);
    if (ids.empty() || !TprAccess || !TprAccess->GETDBPARAMSONESAMPLEEXUTC)
        return;
    TCallContext context{this, alias};
    const QByteArray a = alias.toLocal8Bit();
    const int32_t r = TprAccess->GETDBPARAMSONESAMPLEEXUTC(a.constData(), static_cast<int32_t>(ids.size()), ids.data(),
                                                            UtcBegin, 1, ignore ? 1 : 0, 0, storeInitialState, &context);
    if (r < 0 && r != -15)
        RegisterReportEvent(3, "Ошибка при вызове функции GETDBPARAMSONESAMPLEEXUTC в алгоритме '" + AlgName +
                                   "': " + QString::fromStdString(TPRACCESS::ErrorText(r)) + "!");
}

// The left sample becomes the state to compare with, and SampleCount 1 tells DetectTransition that
// it exists. No row comes from it, but the first sample of the interval can already be a
// transition against it.
bool TSwitchSelection::StoreInitialState(const QString &alias, const TSampleRecord &answer) {
    if (answer.ResultCode == 1 || answer.ResultCode == 3)
        if (TSSCfgParam *s = entryOf(alias, answer.ParamID)) {
            s->SampleCount = 1;
            s->LastSample = answer.Left;
        }
    return !BuildCancelled;
}

// Expects the samples of a parameter in time order. Take a good 0, an unreliable sample and a good
// 1: with IgnoreErrors the middle one is skipped and the last is a leading edge; without it the
// middle one is a change to error and the last a change from error, not an edge. Two unreliable
// samples in a row, or two good ones of equal state, change nothing.
bool TSwitchSelection::DetectTransition(const QString &alias, const TParamDataRecord &sample) {
    TSSCfgParam *s = entryOf(alias, sample.ParamID);
    if (!s)
        return !BuildCancelled;
    const bool good = reliable(sample);
    if (!good && s->IgnoreErrors)
        return !BuildCancelled;
    // With no state known at the start, the first usable sample only sets the base for comparison.
    if (s->SampleCount == 0) {
        s->LastSample = sample;
        s->SampleCount = 1;
        return !BuildCancelled;
    }
    const bool wasGood = reliable(s->LastSample);
    bool change = false, out = false;
    QString text;
    if (wasGood && good) {
        const int32_t before = stateOf(s->LastSample), now = stateOf(sample);
        if (before == 0 && now == 1) {
            change = true;
            out = s->OutOnLeadingEdge;
            text = s->TxtLeadingEdge;
        } else if (before == 1 && now == 0) {
            change = true;
            out = s->OutOnFallingEdge;
            text = s->TxtFallingEdge;
        }
    } else if (!s->IgnoreErrors && !wasGood && good) {
        change = true;
        out = s->OutOnFromError;
        text = s->TxtFromError;
    } else if (!s->IgnoreErrors && wasGood && !good) {
        change = true;
        out = s->OutOnToError;
        text = s->TxtToError;
    }
    if (change) {
        // The new state is kept even when this kind of transition is not wanted in the output,
        // otherwise the next sample would be compared with an outdated state.
        s->LastSample = sample;
        ++s->SampleCount;
        if (out) {
            TSSResultRec rec;
            rec.Param = s->Param;
            rec.SwitchTime = sample.RecordTime;
            rec.Quality = sample.PasspQuality;
            // An unreliable sample has no meaningful state; the 0 is a filler that FillResultSet
            // leaves out by checking Quality.
            rec.NewState = good ? stateOf(sample) : 0;
            rec.RowText = text;
            Transitions.push_back(std::move(rec));
        }
    }
    return !BuildCancelled;
}

void TSwitchSelection::Execute() {
    // The bounds are taken before any exit because GetOutValue answers the common outputs from
    // them.
    GetIntervalBounds(QueryBegin, QueryEnd);
    if (DBParams.empty())
        return;
    // Equal counts are not enough: if DBParams was reallocated, the Param pointers still hold the
    // old addresses, which comparing the first one reveals. Calling front() on DBParams is fine
    // here, as the empty case has returned above.
    if (SSCfgParams.size() != DBParams.size() ||
        (!SSCfgParams.empty() && SSCfgParams.front().Param != &DBParams.front()))
        ResizeSSCfgParams(DBParams.size());
    // Forgets the states of the previous execution, so that its last sample is not compared with
    // the first one of this interval.
    for (TSSCfgParam &s : SSCfgParams)
        s.SampleCount = 0;
    if (!TprAccess || !TprAccess->LOCALTIMETOUTC || !TprAccess->GETDBPARAMSDATAUTC)
        return;
    UtcBegin = TprAccess->LOCALTIMETOUTC(QueryBegin);
    UtcEnd = TprAccess->LOCALTIMETOUTC(QueryEnd);
    const QStringList aliases = GetParamAliases();
    // The starting states have to be in place before any sample of the interval reaches
    // DetectTransition.
    for (const QString &alias : aliases) {
        if (BuildCancelled)
            return;
        QueryInitialStates(true, alias);
        if (BuildCancelled)
            return;
        QueryInitialStates(false, alias);
    }
    for (const QString &alias : aliases) {
        if (BuildCancelled) {
            FreeTransitions();
            return;
        }
        std::vector<int32_t> ids;
        for (const TAlgParam &p : DBParams)
            if (p.DBAlias == alias)
                ids.push_back(p.ParamID);
        TCallContext context{this, alias};
        const QByteArray a = alias.toLocal8Bit();
        TprAccess->GETDBPARAMSDATAUTC(a.constData(), static_cast<int32_t>(ids.size()), ids.data(), UtcBegin, UtcEnd,
                                      detectTransition, &context);
    }
    if (!BuildCancelled) {
        // Transitions come grouped by database, so they are merged into one sequence by time; the
        // stable sort keeps the order of arrival for equal times. A cancelled build skips this and
        // writes no rows.
        std::stable_sort(Transitions.begin(), Transitions.end(),
                         [](const TSSResultRec &a, const TSSResultRec &b) { return a.SwitchTime < b.SwitchTime; });
        FillResultSet();
    }
    // The records hold pointers into DBParams, so they are not kept beyond the execution.
    FreeTransitions();
}

// Column 0 is an auto-increment field and is not set here. A cancelled build stops between
// records, so each row begun is also posted.
void TSwitchSelection::FillResultSet() {
    if (ResultSet->fieldCount() == 0)
        RebuildDataSet();
    ResultSet->open();
    for (const TSSResultRec &r : Transitions) {
        if (BuildCancelled)
            break;
        ResultSet->append();
        const double local = TprAccess && TprAccess->UTCTOLOCALTIME ? TprAccess->UTCTOLOCALTIME(r.SwitchTime) : r.SwitchTime;
        ResultSet->setValue(1, rp::CellValue::dateTime(local));
        // For an unreliable sample the value stays empty instead of showing the filler 0.
        if (r.Quality < 5)
            ResultSet->setValue(5, rp::CellValue::integer(r.NewState));
        ResultSet->setValue(6, rp::CellValue::string(r.RowText));
        if (r.Param) {
            ResultSet->setValue(2, rp::CellValue::integer(r.Param->PspId));
            ResultSet->setValue(3, rp::CellValue::string(r.Param->PasTypeName));
            ResultSet->setValue(4, rp::CellValue::string(r.Param->PasCipherName));
        }
        // Entries are found by the address of their parameter, which works because Execute has
        // bound SSCfgParams to the same DBParams elements. Color and font go into the row as
        // marker texts that AfterGenerate has processed in the finished workbook.
        for (const TSSCfgParam &s : SSCfgParams)
            if (s.Param == r.Param) {
                ResultSet->setValue(7, rp::CellValue::string(s.GrpText));
                if (s.MarkColor && s.RowColor != kNoColor)
                    ResultSet->setValue(8, rp::CellValue::string(RowColorMarker(s.RowColor)));
                if (s.MarkFont)
                    ResultSet->setValue(9, rp::CellValue::string(RowFontMarker(s.Font)));
                break;
            }
        ResultSet->post();
    }
}

// Serves the two common outputs alone; those of a row are read from the result set through the
// alias node, so their names give the error text here.
QVariant TSwitchSelection::GetOutValue(const QString &rest) {
    const auto &c = GetCmnOuts();
    if (rest == c[0].ShortName)
        return QueryBegin;
    if (rest == c[1].ShortName)
        return QueryEnd;
    return QStringLiteral("Некорректный выход алгоритма");
}

void TSwitchSelection::ClearResults() {
    CloseResultSet(ResultSet);
}

// The test mirrors the conditions under which FillResultSet writes markers: when no parameter can
// have produced one, the pass over the workbook is spared.
void TSwitchSelection::AfterGenerate(rp::Workbook &formed) {
    bool any = false;
    for (const TSSCfgParam &s : SSCfgParams)
        if ((s.MarkColor && s.RowColor != kNoColor) || s.MarkFont)
            any = true;
    if (!any)
        return;
    MarkRowMarkers(formed, MarkAllRows, BegMarkPos, EndMarkPos);
}

bool TSwitchSelection::CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    if (kind != ikOut && kind != ikCommonOut && kind != ikAlgorithm)
        return false;
    // A common output is the same for the whole report and does not come from the set's records,
    // hence the false for it.
    return CanDropOnSetBand(pos, ResultSet, kind != ikCommonOut);
}

bool TSwitchSelection::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    if (kind != ikOut && kind != ikCommonOut && kind != ikAlgorithm)
        return false;
    QStringList refs;
    // Dropping the algorithm itself places the references of its child items together, in the
    // order of the tree.
    if (kind == ikAlgorithm)
        for (int i = 0; i < item->childCount(); ++i)
            refs << GetOutRefText(item->child(i));
    else
        refs << GetOutRefText(item);
    return DropOnSetBand(pos, ResultSet, kind != ikCommonOut, refs, kind == ikAlgorithm);
}

} // namespace jreports
