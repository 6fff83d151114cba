/*
 * Fills a report data set with the events of a time range, chosen by database, group, zone, client
 * and event type. The choices are pointers into one event model shared by the process, which Model
 * loads on first need; in XML they are stored as keys and looked up again on loading. Execute
 * turns the choices into check marks in the model, loads the matching events and copies them row
 * by row. BuildResultSet must have defined the fields and their aliases first. Once the workbook
 * is formed, AfterGenerate paints it by the font and colour markers written into the rows.
 */
#include "Talglistevents.h"

#include "ArchiveCalls.h"
#include "RowMarkers.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpxml.h"
#include "Texalgoritm.h"

#include "CommonUnits/ParamPickerdll.h"
#include "Evscommon.h"
#include "Platform/MessageBox.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"

#include <QTreeWidget>

namespace jreports {

namespace rp = platform::report;

namespace {
struct FieldSpec {
    const char *name;
    rp::FieldType type;
    int size;
};
// The position in this table is a contract: it equals the position of the output in Info() and the
// field number used in Execute. Index 7, for example, is "Txt" here, "Текст" there and text(7,
// ...) in the loop. Changing the order means changing all three.
const FieldSpec kFields[18] = {
    {"NmbStr", rp::FieldType::AutoInc, 0},     {"Grp", rp::FieldType::String, 255},
    {"Client", rp::FieldType::String, 50},     {"Stn", rp::FieldType::String, 50},
    {"Zone", rp::FieldType::String, 50},       {"DB", rp::FieldType::String, 50},
    {"Time", rp::FieldType::DateTime, 0},      {"Txt", rp::FieldType::String, 1000},
    {"User", rp::FieldType::String, 50},       {"Par", rp::FieldType::String, 50},
    {"ParVal", rp::FieldType::Float, 0},       {"ParTime", rp::FieldType::DateTime, 0},
    {"AlType", rp::FieldType::String, 20},     {"AlPrior", rp::FieldType::String, 20},
    {"AlAck", rp::FieldType::String, 12},      {"AlAckTime", rp::FieldType::DateTime, 0},
    {"AlAckUser", rp::FieldType::String, 50},  {"EvtFontColor", rp::FieldType::String, 70}};

// The model this class loaded (none when another part of the process made it).
bool &modelLoadedHere() {
    static bool loaded = false;
    return loaded;
}
// Limits loading to one attempt, so a missing model is not created again on each call. The
// callback set in Model resets it.
bool &modelTried() {
    static bool tried = false;
    return tried;
}

QString q(const std::string &s) {
    return QString::fromStdString(s);
}

// Rebuilds the model's zone tree by walking ParamPicker's groups. Without a loaded ParamPicker or
// either of the two functions, the existing zones stay as they are.
void buildZones(evs::TEvsConfig &config) {
    if (!ParamPicker || !ParamPicker->Loaded() || !ParamPicker->CHANGEBROWSEPOSITION || !ParamPicker->ENUMGROUPS2)
        return;
    TParamPicker &p = *ParamPicker;
    auto browse = [&](int32_t mode, const char *name) {
        return platform::guardedCall("CHANGEBROWSEPOSITION", "ParamPicker", int32_t(-1),
                                     [&] { return p.CHANGEBROWSEPOSITION(mode, name); });
    };
    browse(2, nullptr);
    evs::ZonePicker zp;
    zp.enumGroups = [&](std::vector<evs::ZonePicker::Group> &groups) {
        return platform::guardedCall("ENUMGROUPS2", "ParamPicker", -1, [&] {
            int32_t count = 0;
            TPickerTreeItem *items = nullptr;
            const int32_t r = p.ENUMGROUPS2(&count, &items);
            if (r != 0)
                return int(r);
            // The test of items covers a positive count that comes with a null list. Names are
            // converted from code page 1251, and a null name becomes an empty string.
            for (int32_t i = 0; i < count && items; ++i)
                groups.push_back({platform::fromCp1251(items[i].Name ? items[i].Name : ""), items[i].Type,
                                  items[i].Number, items[i].ImageIndex});
            return 0;
        });
    };
    zp.changeBrowsePosition = [&](int down, const std::string &name) {
        // The converted name needs its own variable because browse receives a bare pointer into
        // it, which must stay valid during the call.
        const std::string n = platform::toCp1251(name);
        return browse(down, down ? n.c_str() : nullptr);
    };
    config.Zones.Items.clear();
    config.Zones.BuildZoneTree(zp, -1);
    browse(2, nullptr);
}

// Clears marks through the whole tree, but only on kinds 3 and 4, the same kinds FindZone can
// return. Marks on other nodes are kept.
void uncheckZones(evs::TListEvsZones &zones) {
    for (auto &z : zones.Items) {
        if (z->Kind == 3 || z->Kind == 4)
            z->Checked = false;
        if (z->Children)
            uncheckZones(*z->Children);
    }
}


} // namespace

// Searches depth first and returns the first node of kind 3 or 4 with both numbers equal, or null.
// The node still belongs to the tree, so the pointer is good only until the zone list is rebuilt.
evs::TEvsZone *TAlgListEvents::FindZone(evs::TListEvsZones &zones, int station, int zone) {
    for (auto &z : zones.Items) {
        if ((z->Kind == 3 || z->Kind == 4) && z->StationId == station && z->GroupId == zone)
            return z.get();
        if (z->Children)
            if (evs::TEvsZone *found = FindZone(*z->Children, station, zone))
                return found;
    }
    return nullptr;
}

// Returns the model that already exists, or creates and loads one. Null is possible, namely when
// an earlier attempt was made and no model exists now, so callers have to check.
evs::TEvsConfig *TAlgListEvents::Model() {
    if (evs::TEvsConfig *c = evs::EvsConfig())
        return c;
    if (modelTried())
        return nullptr;
    modelTried() = true;
    evs::TEvsConfig *c = evs::CreateEvsLists(ProjectFile);
    modelLoadedHere() = true;
    // The model's boxes follow the program's rule: none while it serves a client.
    evs::SetEvsMessageBoxHandler([](const std::string &text, const std::string &caption, unsigned flags) -> int {
        // In automation mode nobody can answer a box, so the text goes to the log and the report
        // events, and the default button is returned: a yes/no question with MB_DEFBUTTON2 gives
        // IDNO, without it IDYES, and other kinds give IDOK.
        if (!AutomationMode)
            return platform::messageBoxByFlags(QString::fromStdString("События - " + caption),
                                               QString::fromStdString(text), flags);
        platform::log::warning("JReports: События - " + caption + ": " + text);
        RegisterReportEvent(evDebug, QString::fromStdString(text));
        const unsigned kind = flags & 0xF;
        if (kind == platform::MB_YESNO || kind == platform::MB_YESNOCANCEL)
            return (flags & platform::MB_DEFBUTTON2) ? platform::IDNO : platform::IDYES;
        return platform::IDOK;
    });
    // Registered before the configuration is read, so the clean-up is in place even if reading
    // fails. It frees the lists only if they were created here, and resets both flags so that a
    // later call can load the model again.
    SetEventModelListsFree([] {
        evs::SetEvsMessageBoxHandler({});
        if (modelLoadedHere())
            evs::FreeEvsLists();
        modelLoadedHere() = false;
        modelTried() = false;
    });
    // A failed read is reported but does not discard the model: the zones are still built and the
    // caller gets whatever was loaded.
    try {
        c->LoadEvsConfig();
    } catch (const std::exception &e) {
        const QString text = QStringLiteral("Ошибка чтения настроек событий: ") + QString::fromUtf8(e.what());
        if (AutomationMode) {
            platform::log::warning(("JReports: " + text).toStdString());
            RegisterReportEvent(evDebug, text);
        } else {
            ReportMessageBox(text, QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
        }
    }
    buildZones(*c);
    return c;
}

const TAlgClassInfo &TAlgListEvents::Info() {
    static const TAlgClassInfo info{
        QStringLiteral("TAlgListEvents"),
        QStringLiteral("СписокСобытий"),
        QStringLiteral("Список событий"),
        26,
        {{"НомерСтр", "Номер строки"},
         {"Группа", "Группа событий"},
         {"Клиент", "IP-адрес клиента или его псевдоним"},
         {"Станция", "Станция производства"},
         {"Зона", "Зона производства"},
         {"БД", "БД событий"},
         {"Время", "Время возникновения события"},
         {"Текст", "Текст события"},
         {"Польз", "Пользователь"},
         {"ШифрПар", "Шифр параметра"},
         {"ЗначПар", "Значение параметра"},
         {"ВремяПар", "Временная метка параметра"},
         {"ТипАл", "Тип аларма"},
         {"ПриорАл", "Приоритет аларма"},
         {"КвитирАл", "Отметка о квитировании аларма"},
         {"ВремяКвитирАл", "Время квитирования аларма"},
         {"ПользКвитирАл", "Пользователь, заквитировавший аларм"},
         {"ЦветШрифт", "Цвет и шрифт для события"}},
        {{"ДатаВремяНач", "Дата и время начала диапазона"}, {"ДатаВремяКон", "Дата и время конца диапазона"}},
        {}};
    return info;
}

TAlgListEvents::TAlgListEvents() : TAlgoritm(Info()) {
    // Outputs 6 and 7, the time and the text of the event, are switched on from the start.
    VisOuts[6] = VisOuts[7] = true;
    // ownSet_ is filled in by this call, and whether it is null later tells the rename and the
    // release if the set belongs to this object.
    EventsSet = MakeSingleResultSet(QStringLiteral("ListEvents"), ownSet_);
    if (evs::TEvsConfig *m = Model(); m && m->DBs.DefaultDB)
        DBs.push_back(m->DBs.DefaultDB);
}

TAlgListEvents::~TAlgListEvents() {
    FreeSingleResultSet(EventsSet, ownSet_ != nullptr, AliasNode);
}

// Keeps what follows the short name in AlgName: with the short name "СписокСобытий",
// "СписокСобытий2" gives "ListEvents2". The prefix is cut by length and not compared.
QString TAlgListEvents::DataSetName() const {
    return QStringLiteral("ListEvents") + AlgName.mid(GetShortName().size());
}

// Defines the data set anew under the current algorithm name and leaves it closed; Execute opens
// it. Can be repeated, since the old fields and alias entries are removed first. Without a host
// only the data set is prepared, not the aliases.
void TAlgListEvents::BuildResultSet() {
    EventsSet->close();
    EventsSet->clearFields();
    TAlgHost *host = AlgHost();
    const QString name = DataSetName();
    RenameSingleResultSet(EventsSet, ownSet_ != nullptr, name);
    for (const FieldSpec &f : kFields)
        EventsSet->addField(QString::fromLatin1(f.name), f.type, f.size);
    EventsSet->createDataSet();
    EventsSet->close();
    if (!host)
        return;
    if (!AliasNode)
        AliasNode = &host->Aliases().addRoot(AlgName);
    AliasNode->deleteChildren();
    AliasNode->setAlias(AlgName);
    const auto &outs = GetOuts();
    // Ties the output's visible name to the data set field at the same index, so there may be no
    // more outputs than entries in kFields.
    for (size_t i = 0; i < outs.size(); ++i)
        AliasNode->addDataField(outs[i].ShortName, EventsSet->name() + "." + kFields[i].name);
}

// An output with a value per row is written in braces, as [{Name.Output}], a common one without
// them, as [Name.Output]. Other tree items give an empty string.
QString TAlgListEvents::GetOutRefText(const QTreeWidgetItem *item) const {
    switch (ItemKind(item)) {
    case ikOut:
        return "[{" + AlgName + "." + item->text(0) + "}]";
    case ikCommonOut:
        return "[" + AlgName + "." + item->text(0) + "]";
    default:
        return {};
    }
}

void TAlgListEvents::ShowInTree() {
    ShowAlgItem([this] { AddOutItems(nullptr, TreeItem, false); });
}

int TAlgListEvents::Configure(bool isNew) {
    const int result = ConfigureListEvents(*this, isNew);
    // Only a newly added and accepted algorithm needs the set built here, as LoadFromXml does it
    // for one that is read from a file.
    if (isNew && result == mrOk)
        BuildResultSet();
    return result;
}

void TAlgListEvents::SaveToXml(pugi::xml_node node) const {
    xml::setBool(node, "InheritIntrv", InheritIntrv);
    if (InheritIntrv)
        SavePeriodToXml(Period, node);
    else
        SaveIntervalToXml(Interval, node);
    SaveVisibleToXml(node);
    xml::setInt(node, "SortType", SortType);
    xml::setBool(node, "PaintAllRows", PaintAllRows);
    if (!PaintAllRows) {
        xml::setInt(node, "BegPaintPos", BegPaintPos);
        xml::setInt(node, "EndPaintPos", EndPaintPos);
    }
    pugi::xml_node dbs = node.append_child("DBs");
    // The selections are written as lasting keys, not as the pointers held in memory: GUID for a
    // database, name for a group, two numbers for a zone, IP address for a client. LoadFromXml
    // searches the model by the same keys.
    for (const evs::TDBEvents *db : DBs)
        dbs.append_child("DB").append_child("GUID").text().set(evs::guidText(db->GUID).c_str());
    pugi::xml_node groups = node.append_child("Groups");
    for (const evs::TEvsGroup *g : Groups)
        groups.append_child("Group").append_child("Name").text().set(g->Name.c_str());
    pugi::xml_node zones = node.append_child("Zones");
    for (const evs::TEvsZone *z : Zones) {
        pugi::xml_node e = zones.append_child("Zone");
        e.append_child("StnId").text().set(z->StationId);
        e.append_child("ZoneId").text().set(z->GroupId);
    }
    pugi::xml_node types = node.append_child("EvtTypes");
    for (int t : EvtTypes)
        types.append_child("EvtType").text().set(t);
    pugi::xml_node clients = node.append_child("Clients");
    for (const evs::TEvsClntAlias *c : Clients)
        clients.append_child("Client").append_attribute("IPaddr") = c->IPAddr.c_str();
}

// Replaces the current selections. Entries whose key is no longer found in the model are dropped
// without a message, and without a model only the event types are read, as they are plain numbers.
void TAlgListEvents::LoadFromXml(const pugi::xml_node &node, bool readName) {
    if (readName && node.attribute("AlgName"))
        AlgName = xml::text(node.attribute("AlgName"));
    xml::readBool(node, "InheritIntrv", InheritIntrv);
    if (InheritIntrv)
        LoadPeriodFromXml(Period, node);
    else
        LoadIntervalFromXml(Interval, node);
    LoadVisibleFromXml(node);
    xml::readByte(node, "SortType", SortType);
    xml::readBool(node, "PaintAllRows", PaintAllRows);
    if (!PaintAllRows) {
        xml::readInt(node, "BegPaintPos", BegPaintPos);
        xml::readInt(node, "EndPaintPos", EndPaintPos);
    }
    evs::TEvsConfig *m = Model();
    DBs.clear();
    Groups.clear();
    Zones.clear();
    EvtTypes.clear();
    Clients.clear();
    if (m) {
        for (pugi::xml_node e = node.child("DBs").child("DB"); e; e = e.next_sibling("DB"))
            if (evs::TDBEvents *db = m->DBs.FindByGUID(evs::guidFromText(e.child("GUID").text().get())))
                DBs.push_back(db);
        // Has to come after the databases are chosen and before the groups are looked up: groups
        // are merged into the model from the chosen databases, and FindGroupByName searches that
        // merged list.
        ReloadGroups();
        for (pugi::xml_node e = node.child("Groups").child("Group"); e; e = e.next_sibling("Group"))
            if (evs::TEvsGroup *g = m->Categs.FindGroupByName(e.child("Name").text().get()))
                Groups.push_back(g);
        for (pugi::xml_node e = node.child("Zones").child("Zone"); e; e = e.next_sibling("Zone"))
            if (evs::TEvsZone *z = FindZone(m->Zones, e.child("StnId").text().as_int(-1),
                                            e.child("ZoneId").text().as_int(-1)))
                Zones.push_back(z);
        for (pugi::xml_node e = node.child("Clients").child("Client"); e; e = e.next_sibling("Client"))
            if (evs::TEvsClntAlias *c = m->Aliases.FindByIP(e.attribute("IPaddr").value()))
                Clients.push_back(c);
    }
    for (pugi::xml_node e = node.child("EvtTypes").child("EvtType"); e; e = e.next_sibling("EvtType")) {
        bool ok = false;
        const int t = QString::fromUtf8(e.text().get()).trimmed().toInt(&ok);
        if (ok)
            EvtTypes.push_back(t);
    }
    // Comes last because the data set's name is derived from AlgName, which may have been read
    // above.
    BuildResultSet();
}

void TAlgListEvents::ReloadGroups() const {
    evs::TEvsConfig *m = Model();
    if (!m)
        return;
    for (evs::TDBEvents *db : DBs) {
        db->LoadCategsFromDB(nullptr);
        m->Categs.MergeDBGroups(*db, m->Icons);
    }
}

// Runs in three stages: mark the selections in the shared model, load the events, copy them into
// the data set. Without a model it ends after computing the range, and the set is not opened.
void TAlgListEvents::Execute() {
    GetIntervalBounds(RangeBeg, RangeEnd);
    // Events are requested in UTC, while RangeBeg and RangeEnd stay in local time for GetOutValue.
    // Event times are converted back when the rows are written.
    const double utcBegin = ArchLocalToUtc(RangeBeg), utcEnd = ArchLocalToUtc(RangeEnd);
    evs::TEvsConfig *m = Model();
    if (!m)
        return;
    ReloadGroups();
    // The marks belong to the shared model, so those left by another algorithm or a window are
    // cleared before this algorithm's own are set. The same two steps follow for groups, zones and
    // clients.
    for (size_t i = 0; i < m->DBs.Count(); ++i)
        m->DBs[i]->Checked = false;
    for (evs::TDBEvents *db : DBs)
        db->Checked = true;
    for (size_t c = 0; c < m->Categs.Count(); ++c)
        for (size_t g = 0; g < m->Categs[c]->Groups.Count(); ++g)
            m->Categs[c]->Groups[g]->Checked = false;
    for (evs::TEvsGroup *g : Groups)
        g->Checked = true;
    uncheckZones(m->Zones);
    for (evs::TEvsZone *z : Zones)
        z->Checked = true;
    for (evs::TEvsClntAlias &a : m->Aliases.Items)
        a.Checked = false;
    for (evs::TEvsClntAlias *a : Clients)
        a->Checked = true;
    m->Events.Clear();
    m->Events.Load(utcBegin, utcEnd, true, SortType == 0, nullptr, nullptr, nullptr, 0, EvtTypes);

    if (EventsSet->fieldCount() == 0)
        BuildResultSet();
    EventsSet->open();
    const bool picker = ParamPicker && ParamPicker->Loaded();
    for (size_t i = 0; i < m->Events.Count(); ++i) {
        // Checked before each row, so a cancelled build keeps the complete rows already posted and
        // still reaches the clearing of the events below.
        if (BuildCancelled)
            break;
        const evs::TEvsEvent &e = m->Events[i];
        EventsSet->append();
        auto text = [this](int field, const std::string &s) { EventsSet->setValue(field, rp::CellValue::string(q(s))); };
        if (e.Group)
            text(1, e.Group->Descrp);
        text(2, e.ClientName);
        // The value 255 in a station, group or passport type number means there is nothing to look
        // up, and the field stays unset. Lookups also need a loaded ParamPicker.
        if (e.StationId != 255 && picker)
            text(3, ParamPicker->GetStationName(e.StationId));
        if (e.EventType == 15)
            text(4, e.CipherHead);
        else if (e.StationId != 255 && e.PasspType != 255 && e.GroupId != 255 && picker)
            text(4, ParamPicker->GetGroupName(e.StationId, e.GroupId, e.PasspType));
        if (e.DB)
            text(5, e.DB->Name);
        EventsSet->setValue(6, rp::CellValue::dateTime(ArchUtcToLocal(e.Time)));
        text(7, e.Text);
        text(8, e.UserName);
        // Types 14 and 15 carry the cipher in the event itself. For the others it is asked from
        // ParamPicker by the four numbers of the passport; a zero result or a null cipher leaves
        // the field unset.
        if (e.EventType == 14 || e.EventType == 15) {
            text(9, e.Cipher);
        } else if (picker && ParamPicker->SPGETPASSPORTINFORMATION) {
            TPasspState state{};
            state.Head = TPasspHead{e.StationId, e.PasspType, e.GroupId, e.PasspId};
            TPassportInfo info{};
            if (platform::guardedCall("SPGETPASSPORTINFORMATION", "ParamPicker", int32_t(0),
                                      [&] { return ParamPicker->SPGETPASSPORTINFORMATION(&state, &info); }) != 0 &&
                info.Cipher)
                EventsSet->setValue(9, rp::CellValue::string(QString::fromStdString(platform::fromCp1251(info.Cipher))));
        }
        // A separate flag is tested, not the number, so a real value of 0 is written and a missing
        // one leaves the cell unset.
        if (e.HasValue)
            EventsSet->setValue(10, rp::CellValue::number(e.Value));
        if (e.PasspTime > 0)
            EventsSet->setValue(11, rp::CellValue::dateTime(ArchUtcToLocal(e.PasspTime)));
        text(12, evs::EventTypeText(static_cast<int8_t>(e.EventType)));
        text(13, evs::PriorityText(static_cast<int8_t>(e.Priority)));
        if (e.Acked) {
            text(14, "Заквитирован");
            EventsSet->setValue(15, rp::CellValue::dateTime(ArchUtcToLocal(e.AckTime)));
            text(16, e.AckUser);
        }
        // The group's appearance travels as a marker string in field 17, which AfterGenerate turns
        // into fonts and colours once the workbook exists. An event without a group gets no
        // marker.
        if (e.Group) {
            TEvtFontColor style;
            style.Italic = e.Group->Italic;
            style.Bold = e.Group->Bold;
            style.Underline = e.Group->Underline;
            style.StrikeOut = e.Group->NotWrite;
            style.Color = e.Group->Color;
            style.BkColor = e.Group->BkColor;
            EventsSet->setValue(17, rp::CellValue::string(EvtFontColorMarker(style)));
        }
        EventsSet->post();
    }
    // The rows now hold copies of the texts and values, so the shared list can be emptied.
    m->Events.Clear();
}

// Serves just the two bounds of the range, as computed by the last Execute. Values that differ
// from row to row come from the data set, and another name returns an error text instead of a
// value.
QVariant TAlgListEvents::GetOutValue(const QString &rest) {
    const auto &c = GetCmnOuts();
    if (rest == c[0].ShortName)
        return RangeBeg;
    if (rest == c[1].ShortName)
        return RangeEnd;
    return QStringLiteral("Некорректный выход алгоритма");
}

void TAlgListEvents::ClearResults() {
    CloseResultSet(EventsSet);
}

void TAlgListEvents::AfterGenerate(rp::Workbook &formed) {
    PaintEvtFontColors(formed, PaintAllRows, BegPaintPos, EndPaintPos);
}

bool TAlgListEvents::CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    return CanDropOnSetBand(pos, EventsSet, ItemKind(item) != ikCommonOut);
}

bool TAlgListEvents::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    if (kind != ikOut && kind != ikCommonOut && kind != ikAlgorithm)
        return false;
    QStringList refs;
    // Dropping the algorithm itself inserts references for the outputs listed under it in the
    // tree, in their order there; dropping a single output inserts one reference.
    if (kind == ikAlgorithm)
        for (int i = 0; i < item->childCount(); ++i)
            refs << GetOutRefText(item->child(i));
    else
        refs << GetOutRefText(item);
    return DropOnSetBand(pos, EventsSet, kind != ikCommonOut, refs, kind == ikAlgorithm);
}

} // namespace jreports
