/*
 * Collects alarm records from the host's alarm service and shows them as a button or a table, with
 * sound and an optional jump to a mnemo. SetWorkMode walks the picker tree into Stations, links
 * the configured zones and subscribes; the service then calls OnState and OnAlarm, which maintain
 * Alarms and inform the view. Alarms owns the entries and the views get raw pointers, so views are
 * told before an entry is destroyed. SetAdjustMode and the destructor drop the subscriptions.
 * Settings travel to and from XML in matching read and write methods.
 */
#include "Alp_view.h"

#include "Alp_btn.h"
#include "Alp_config.h"
#include "Alp_list_frm.h"
#include "Alp_main.h"

#include "Platform/Cp1251.h"

#include <algorithm>

// Nine visible columns showing contents 0 to 8 in order, with widths 20, 110 and then 100 each,
// 830 in total.
TAlpColumns DefaultColumns() {
    TAlpColumns c;
    for (int i = 0; i < 9; ++i) {
        c[i].Visible = true;
        c[i].Content = static_cast<uint8_t>(i);
        c[i].Width = i == 0 ? 20 : i == 1 ? 110 : 100;
    }
    return c;
}

// The group takes part only for types 222 and 223. Two heads of type 222 with equal station and id
// but groups 1 and 2 differ; with type 5 they would be the same passport.
bool SamePassport(const TPasspHead &a, const TPasspHead &b) {
    if (a.StationID != b.StationID || a.PasspType != b.PasspType || a.PasspID != b.PasspID)
        return false;
    return (a.PasspType != 222 && a.PasspType != 223) || a.GroupID == b.GroupID;
}

// Makes an entry that can outlive the callback: the texts are decoded into strings of its own, and
// a null pointer becomes an empty text.
TAlpAlarm AlarmFromRecord(const TAlrmStr &r) {
    TAlpAlarm a;
    a.Id = r.Id;
    a.Kind = r.Kind;
    a.State = r.State;
    a.Code = r.Code;
    a.Passp = r.Passp;
    a.Prior = r.Prior;
    a.Time = r.Time;
    a.ValueText = platform::qFromCp1251(r.ValueText ? r.ValueText : "");
    a.Message = platform::qFromCp1251(r.Message ? r.Message : "");
    return a;
}

TAlarmBtn *TAlp::Button() const {
    return button_.data();
}

TFrame1 *TAlp::Table() const {
    return table_.data();
}

TAlp::TAlp(QWidget *owner) : TControl(owner) {
    resize(60, 30);
}

// The service keeps this object's address, so unsubscribing has to happen before the members go.
// The catch keeps exceptions from leaving the destructor.
TAlp::~TAlp() {
    try {
        if (AlpHost().ParamPicker)
            AlpHost().ParamPicker->ClosePasspInfo();
        UnsubscribeAll();
        StopCyclicSound();
    } catch (...) {
    }
}

void TAlp::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp("objtype", "Тип объекта");
    list.AddProp("text", "Надпись на кнопке");
    list.AddProp("AlarmText", "Надпись на кнопке при аларме");
    list.AddProp("font1", "Шрифт кнопки");
    list.AddProp("font2", "Шрифт кнопки пои аларме");
    list.AddProp("SoundType", "Тип звучания");
    list.AddProp("SoundName", "Файл мелодии");
    list.AddProp("DecPlace", "Знаков после запятой");
    list.AddProp("wind_width", "Ширина окна");
    list.AddProp("wind_height", "Высота окна");
    list.AddProp("tbl_font", "Шрифт таблицы");
    list.AddProp("active_alrm_only", "Принимать только активные алармы");
}

// Pairs each property with a second name that does not follow one pattern: font1 keeps its name,
// while AlarmText goes with ftextalarm. Both columns are therefore spelled out.
void TAlp::GetStoredMOPropList(TMOPropList &list) {
    const char *pairs[][2] = {{"objtype", "fobjtype"},       {"text", "ftext"},
                              {"font1", "font1"},            {"font2", "font2"},
                              {"SoundType", "fsoundtype"},   {"SoundName", "fsoundname"},
                              {"AlarmText", "ftextalarm"},   {"DecPlace", "fdecplace"},
                              {"wind_width", "fwind_width"}, {"wind_height", "fwind_height"},
                              {"tbl_font", "tbl_font"},      {"active_alrm_only", "factive_alrm_only"}};
    for (auto &p : pairs)
        list.AddProp(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
}

void TAlp::AfterRestoreProperties(bool) {
    // An embedded object builds no view of its own here.
    if (Embedded)
        return;
    BuildView();
    ApplySize();
}

// The values are kept even without a button, and an existing one is told at once.
void TAlp::AlphaBlendChanged(bool enabled, uint8_t value) {
    AlphaBlend = enabled;
    AlphaValue = value;
    if (button_)
        button_->ApplyAlphaBlend();
}

void TAlp::BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) {
    BaseHeight = baseHeight;
    BaseWidth = baseWidth;
    ApplySize();
}

void TAlp::ScaleChanged(double scale) {
    Scale = scale;
    ApplySize();
}

// Ensures that only the view for objtype exists. The other one is deleted first, which is harmless
// when it is null, and an existing view of the right sort is reused. Both button types share one
// class and differ only in the flat setting.
void TAlp::BuildView() {
    if (objtype == otBtn || objtype == otFlatBtn) {
        delete table_.data();
        if (!button_)
            button_ = new TAlarmBtn(this);
        button_->setGeometry(0, 0, width(), height());
        button_->SetFlat(objtype == otFlatBtn);
        button_->setText(text);
        button_->show();
    } else if (objtype == otTbl) {
        delete button_.data();
        if (!table_)
            table_ = new TFrame1(this, &Columns, this);
        table_->setGeometry(0, 0, width(), height());
        table_->show();
        table_->Rebuild();
    }
}

// Derives the size from the unscaled base size each time, so repeated scaling does not add up
// rounding: a base width of 250 at 1.25 gives 312, the fraction being cut. A base size of zero
// leaves the geometry alone.
void TAlp::ApplySize() {
    if (!Embedded && BaseWidth > 0 && BaseHeight > 0)
        setGeometry(x(), y(), static_cast<int>(BaseWidth * Scale), static_cast<int>(BaseHeight * Scale));
    if (table_) {
        table_->setGeometry(0, 0, width(), height());
        table_->ApplyFont(tbl_font, Scale);
    }
    if (button_) {
        // In work mode a flat button is a sibling of this object, so it needs the object's
        // position within the parent; as a child it starts at 0, 0.
        if (objtype == otFlatBtn && button_->parentWidget() != this)
            button_->setGeometry(geometry());
        else
            button_->setGeometry(0, 0, width(), height());
    }
}

void TAlp::resizeEvent(QResizeEvent *event) {
    TControl::resizeEvent(event);
    // The view fills the object (a transparent button on the mimic follows it in ApplySize).
    if (table_)
        table_->setGeometry(rect());
    if (button_ && button_->parentWidget() == this)
        button_->setGeometry(rect());
}

// Gives the button types 60 x 30, the same as the constructor, and the table 250 x 200. It only
// sets the base size; ApplySize puts it into effect.
void TAlp::SetDefaultBaseSize() {
    if (objtype == otBtn || objtype == otFlatBtn) {
        BaseWidth = 60;
        BaseHeight = 30;
    } else if (objtype == otTbl) {
        BaseWidth = 250;
        BaseHeight = 200;
    }
}

// ---------------------------------------------------------------------------------------------
// Settings

namespace {

void appendText(pugi::xml_node parent, const char *name, const QString &value) {
    parent.append_child(name).text().set(value.toUtf8().constData());
}
void appendInt(pugi::xml_node parent, const char *name, long long value) {
    appendText(parent, name, QString::number(value));
}
// Reports through present whether the element exists, because a missing element and an empty one
// both give an empty text.
QString childText(pugi::xml_node parent, const char *name, bool &present) {
    pugi::xml_node c = parent.child(name);
    present = bool(c);
    return QString::fromUtf8(c.text().get());
}
// The default stands in for a missing element and also for text that is no integer: " 7 " gives 7,
// while "" and "7a" give the default.
int childInt(pugi::xml_node parent, const char *name, int def) {
    bool present = false;
    const QString t = childText(parent, name, present);
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return present && ok ? v : def;
}
bool childBool(pugi::xml_node parent, const char *name, bool def) {
    bool present = false;
    const QString t = childText(parent, name, present);
    return present ? alp::TextToBool(t, def) : def;
}
// Missing or unreadable text gives a default-constructed TGUID; callers that want to keep their
// old value check for the element first.
TGUID childGuid(pugi::xml_node parent, const char *name) {
    bool present = false;
    const QString t = childText(parent, name, present);
    return TGUID::fromString(t).value_or(TGUID{});
}
QString guidText(const TGUID &g) {
    return g.toString();
}

} // namespace

// With full set, the node itself is rewritten: attributes are replaced and all old children
// removed. Without it, elements are only appended, so the caller must pass a fresh node, as
// GetXMLControlData does.
void TAlp::WriteSettings(pugi::xml_node node, bool full) const {
    if (full) {
        auto attr = [&](const char *name, const QString &v) {
            // Reuses an existing attribute, so writing the same node again does not produce
            // duplicates.
            pugi::xml_attribute a = node.attribute(name);
            if (!a)
                a = node.append_attribute(name);
            a.set_value(v.toUtf8().constData());
        };
        attr("SoundType", QString::number(int(SoundType)));
        attr("SoundName", SoundName);
        attr("DecPlace", QString::number(DecPlace));
        // Has to run before the elements below are appended, otherwise a second save would leave
        // two sets of them.
        while (node.first_child())
            node.remove_child(node.first_child());
    }
    pugi::xml_node columns = node.append_child("Columns");
    for (const TAlpColumn &c : Columns) {
        pugi::xml_node e = columns.append_child("Column");
        appendInt(e, "idx", c.Content);
        appendText(e, "visible", alp::BoolToText(c.Visible));
        appendInt(e, "width", c.Width);
    }
    appendInt(node, "AllGrAlarms", AllGrAlarms);
    // ReadSettings looks for exactly this spelling, as it does for "Stantion"; the two methods
    // must change together.
    pugi::xml_node stations = node.append_child("Stantions");
    for (const auto &z : Zones) {
        pugi::xml_node s = stations.append_child("Stantion");
        appendInt(s, "id", z->StationID);
        appendText(s, "isjlogic", alp::BoolToText(z->IsJLogic));
        appendText(s, "allzones", alp::BoolToText(z->AllZones));
        pugi::xml_node ids = s.append_child("Zones");
        for (int32_t g : z->GroupIDs)
            appendInt(ids, "id", g);
    }
    pugi::xml_node jump = node.append_child("Jump");
    appendText(jump, "use", alp::BoolToText(JumpOnAlarm));
    appendText(jump, "id", guidText(JumpMnemo));
    pugi::xml_node btnJump = node.append_child("BtnJump");
    appendText(btnJump, "use", alp::BoolToText(BtnJump));
    appendText(btnJump, "id", guidText(BtnJumpMnemo));
    appendInt(node, "ToolBar", ToolBar);
    appendText(node, "StatusBar", alp::BoolToText(StatusBar));
    appendText(node, "DblClick", alp::BoolToText(DblClick));
}

// Most values keep their current setting when the element is missing or unreadable. AllGrAlarms
// and the zone list are the exceptions: the first falls back to 3 and the second is emptied.
void TAlp::ReadSettings(pugi::xml_node node, bool full) {
    if (full) {
        if (pugi::xml_attribute a = node.attribute("SoundType")) {
            const int v = a.as_int(int(SoundType));
            // The number is checked before the cast, so an unknown value leaves the sound type as
            // it was.
            if (v >= sttNone && v <= sttCycly)
                SoundType = static_cast<TSoundType>(v);
        }
        if (pugi::xml_attribute a = node.attribute("SoundName"))
            SoundName = QString::fromUtf8(a.value());
        if (pugi::xml_attribute a = node.attribute("DecPlace"))
            DecPlace = a.as_int(DecPlace);
    }
    if (pugi::xml_node columns = node.child("Columns")) {
        int i = 0;
        // Reads at most nine columns; if fewer are stored, the rest stay as they are. The content
        // index is forced into 0 to 8, so a stored 12 becomes 8.
        for (pugi::xml_node c = columns.child("Column"); c && i < 9; c = c.next_sibling("Column"), ++i) {
            Columns[i].Content = static_cast<uint8_t>(std::clamp(childInt(c, "idx", Columns[i].Content), 0, 8));
            Columns[i].Visible = childBool(c, "visible", Columns[i].Visible);
            Columns[i].Width = childInt(c, "width", Columns[i].Width);
        }
    }
    // Bit 1 accepts all alarms of types 222 and 223, bit 2 all others, so the default 3 accepts
    // both.
    AllGrAlarms = childInt(node, "AllGrAlarms", 3);
    Zones.clear();
    if (pugi::xml_node stations = node.child("Stantions")) {
        for (pugi::xml_node s = stations.child("Stantion"); s; s = s.next_sibling("Stantion")) {
            auto z = std::make_unique<TAlpZone>();
            z->StationID = childInt(s, "id", 0);
            z->IsJLogic = childBool(s, "isjlogic", false);
            z->AllZones = childBool(s, "allzones", false);
            // A station without a Zones element simply yields no loop pass, as pugixml lets a null
            // node be queried. Ids that are not numbers are skipped.
            for (pugi::xml_node id = s.child("Zones").child("id"); id; id = id.next_sibling("id")) {
                bool ok = false;
                const int g = QString::fromUtf8(id.text().get()).trimmed().toInt(&ok);
                if (ok)
                    z->GroupIDs.push_back(g);
            }
            Zones.push_back(std::move(z));
        }
    }
    if (pugi::xml_node jump = node.child("Jump")) {
        JumpOnAlarm = childBool(jump, "use", JumpOnAlarm);
        if (jump.child("id"))
            JumpMnemo = childGuid(jump, "id");
    }
    if (pugi::xml_node jump = node.child("BtnJump")) {
        BtnJump = childBool(jump, "use", BtnJump);
        // The target is replaced only when an id element is present, so switching the jump on or
        // off alone keeps the old target.
        if (jump.child("id"))
            BtnJumpMnemo = childGuid(jump, "id");
    }
    ToolBar = childInt(node, "ToolBar", ToolBar);
    StatusBar = childBool(node, "StatusBar", StatusBar);
    DblClick = childBool(node, "DblClick", DblClick);
}

void TAlp::WriteImages(pugi::xml_node node) const {
    pugi::xml_node images = node.append_child("Images");
    for (const TAlpImage &i : Images) {
        pugi::xml_node e = images.append_child("image");
        appendText(e, "name", i.FileName);
        appendInt(e, "spacing", i.Spacing);
        appendInt(e, "layout", i.Layout);
    }
}

void TAlp::ReadImages(pugi::xml_node node) {
    int i = 0;
    // There are two image slots; further elements are ignored, and a slot without an element is
    // left unchanged.
    for (pugi::xml_node e = node.child("Images").child("image"); e && i < 2; e = e.next_sibling("image"), ++i) {
        bool present = false;
        const QString name = childText(e, "name", present);
        if (present)
            Images[i].FileName = name;
        Images[i].Spacing = childInt(e, "spacing", Images[i].Spacing);
        Images[i].Layout = childInt(e, "layout", Images[i].Layout);
    }
}

void TAlp::GetXMLControlData(pugi::xml_node node) {
    pugi::xml_node root = node.append_child("Alp");
    WriteSettings(root, false);
    WriteImages(root);
}

// Data without an "Alp" element changes nothing, so the present settings remain. SoundType,
// SoundName and DecPlace are not read on this path.
void TAlp::SetXMLControlData(pugi::xml_node node) {
    pugi::xml_node root = node.child("Alp");
    if (!root)
        return;
    ReadSettings(root, false);
    ReadImages(root);
}

// ---------------------------------------------------------------------------------------------
// Modes and subscriptions

void TAlp::BuildStationList(int kind) {
    IJVParamPicker5 *picker = AlpHost().ParamPicker;
    if (!picker)
        return;
    int32_t count = 0;
    TPickerTreeItem *entries = nullptr;
    // A non-zero result or a null array ends this branch of the walk without touching the stations
    // found so far.
    if (picker->EnumGroup(count, entries) != 0 || !entries)
        return;
    struct Entry {
        QString name;
        uint8_t type, number;
    };
    // The recursion below enumerates again through the same picker, so the entries are copied,
    // with decoded names, before the browse position moves.
    std::vector<Entry> copy;
    for (int32_t i = 0; i < count; ++i)
        copy.push_back({platform::qFromCp1251(entries[i].Name ? entries[i].Name : ""), entries[i].Type,
                        entries[i].Number});
    for (const Entry &e : copy) {
        // A station is a leaf of the walk. Found under both roots it stays a single entry with the
        // bits joined: 2 from the passport root and 1 from the JLogic root give 3.
        if (e.type == gtStation) {
            auto it = std::find_if(Stations.begin(), Stations.end(),
                                   [&](const TAlpStation &s) { return s.StationID == e.number; });
            if (it != Stations.end())
                it->Kinds |= kind;
            else {
                TAlpStation s;
                s.StationID = e.number;
                s.Kinds = kind;
                Stations.push_back(s);
            }
            continue;
        }
        // The kind is set at a root entry and handed down to everything below; other folders pass
        // on what they received.
        int below = kind;
        if (e.type == gtPasspRoot)
            below = 2;
        else if (e.type == gtJLogicRoot)
            below = 1;
        // Descend only if the picker really moved, and go back afterwards, so that the loop
        // continues at the level its entries came from.
        if (picker->ChangeBrowsePos(1, e.name)) {
            BuildStationList(below);
            picker->ChangeBrowsePos(0, QStringLiteral("0"));
        }
    }
}

// Prepares the sound and the view, rebuilds the station list and then subscribes. It may be called
// again, since the old subscriptions are dropped on the way.
void TAlp::SetWorkMode() {
    WorkMode = true;
    if (button_)
        button_->SetWorkMode(true);
    // The sound is loaded once here, so alarms need no file access. If there is no name or the
    // file is refused, the data stays empty and OnAlarm plays nothing.
    SoundData.clear();
    if (!SoundName.isEmpty())
        SoundData = alp::ReadProjectFile(QStringLiteral("JVision/Sounds/"), SoundName);
    JVMOI::SetControlCursor(this, JVMOI::crHand);
    // The flat button moves out to the parent while this object hides. It takes over geometry(),
    // which is already in the parent's coordinates, and needs show() because setParent hides a
    // widget.
    if (objtype == otFlatBtn && button_ && parentWidget()) {
        hide();
        button_->setParent(parentWidget());
        button_->setGeometry(geometry());
        button_->show();
    }
    if (table_)
        table_->SetWorkPopup();
    // What an earlier work-mode start subscribed is dropped first: no subscription stays in force
    // that the object no longer records.
    UnsubscribeAll();
    // Only after UnsubscribeAll, which needs the subscription ids stored in these entries.
    Stations.clear();
    if (IJVParamPicker5 *picker = AlpHost().ParamPicker) {
        // The walk starts from the position set here, with kind 0 until a root entry supplies a
        // bit.
        picker->ChangeBrowsePos(2, QStringLiteral("0"));
        BuildStationList(0);
    }
    // Each station gets plain pointers to zones that the Zones list owns. If two zones name the
    // same station and kind, the later one wins.
    for (const auto &z : Zones)
        for (TAlpStation &s : Stations)
            if (s.StationID == z->StationID)
                (z->IsJLogic ? s.JLogicZone : s.PasspZone) = z.get();
    if (IJVAlarmClient *client = AlpHost().AlarmClient) {
        for (size_t i = 0; i < Stations.size(); ++i) {
            TAlpStation &s = Stations[i];
            if (s.Subscribed)
                continue;
            // Subscribes only where an alarm could be accepted. With AllGrAlarms 2, a station of
            // kind 1 and no zone is left out; a configured zone brings it back in.
            const bool wanted = ((AllGrAlarms & 1) && (s.Kinds & 1)) || ((AllGrAlarms & 2) && (s.Kinds & 2)) ||
                                s.JLogicZone || s.PasspZone;
            if (!wanted)
                continue;
            const int32_t id = client->AlarmsSubscribe(static_cast<uint8_t>(s.StationID), &TAlp::AlarmObjStateProc,
                                                       &TAlp::AlarmObjAlarmProc, reinterpret_cast<intptr_t>(this));
            Stations[i].SubscriptionID = id;
            Stations[i].Subscribed = true;
        }
    }
    UpdateStatus();
}

// Returns to set-up: subscriptions and alarms go, a flat button that was moved out comes back as a
// child, and this object is shown again.
void TAlp::SetAdjustMode() {
    WorkMode = false;
    UnsubscribeAll();
    UpdateStatus();
    if (button_) {
        button_->SetWorkMode(false);
        if (objtype == otFlatBtn && button_->parentWidget() != this) {
            button_->setParent(this);
            button_->setGeometry(0, 0, width(), height());
            button_->show();
            show();
        }
    }
    StopCyclicSound();
    SoundData.clear();
    unsetCursor();
}

// Forgets the ids even when there is no client, so nothing is unsubscribed twice. The alarms go as
// well, since no further record would update them.
void TAlp::UnsubscribeAll() {
    IJVAlarmClient *client = AlpHost().AlarmClient;
    for (TAlpStation &s : Stations) {
        if (s.SubscriptionID >= 0 && client)
            client->AlarmsUnsubscribe(static_cast<uint8_t>(s.StationID), s.SubscriptionID);
        s.SubscriptionID = -1;
        s.Subscribed = false;
    }
    ClearAlarms();
}

// Counts real ids only; a negative one adds 0.
int TAlp::SubscriptionCount() const {
    int n = 0;
    for (const TAlpStation &s : Stations)
        n += s.SubscriptionID >= 0;
    return n;
}

void TAlp::UpdateStatus() {
    if (table_)
        table_->UpdateServerPanels(this);
    if (button_)
        button_->UpdateServerPanels();
}

void TAlp::StopCyclicSound() {
    // Only the looped sound needs stopping; a sound played once is left to finish.
    if (SoundType == sttCycly)
        alp::Player().Stop();
}

// ---------------------------------------------------------------------------------------------
// Alarms

void TAlp::AlarmObjAlarmProc(uint8_t station, const TAlrmStr *record, intptr_t object) {
    // The last argument is the this pointer given to AlarmsSubscribe, turned back into the object.
    if (record && object)
        reinterpret_cast<TAlp *>(object)->OnAlarm(station, *record);
}

void TAlp::AlarmObjStateProc(uint8_t station, uint8_t connected, intptr_t object) {
    if (object)
        reinterpret_cast<TAlp *>(object)->OnState(station, connected != 0);
}

// Decides whether a record belongs to this object. Records of another kind or from an unlisted
// station are refused. After that the AllGrAlarms bit for the passport type is enough; otherwise
// the station's zone for that type must cover the group.
bool TAlp::Accepts(uint8_t station, const TAlrmStr &r) const {
    if (r.Kind != 1)
        return false;
    auto it = std::find_if(Stations.begin(), Stations.end(), [&](const TAlpStation &s) { return s.StationID == station; });
    if (it == Stations.end())
        return false;
    const bool controller = r.Passp.Head.PasspType == 222 || r.Passp.Head.PasspType == 223;
    if ((AllGrAlarms & 1) && controller)
        return true;
    if ((AllGrAlarms & 2) && !controller)
        return true;
    // With AllGrAlarms 1, a type 222 record has already passed, while a type 5 record arrives here
    // and needs PasspZone with AllZones or its group in the list.
    const TAlpZone *zone = controller ? it->JLogicZone : it->PasspZone;
    if (!zone)
        return false;
    return zone->AllZones ||
           std::find(zone->GroupIDs.begin(), zone->GroupIDs.end(), r.Passp.Head.GroupID) != zone->GroupIDs.end();
}

// Updates a known alarm or adds a new one. State 0 removes an entry, and so does state 2 when only
// active alarms are wanted; any other new state is stored and repainted.
void TAlp::OnAlarm(uint8_t station, const TAlrmStr &r) {
    if (!Accepts(station, r))
        return;
    for (size_t i = 0; i < Alarms.size(); ++i) {
        TAlpAlarm &a = *Alarms[i];
        // The id alone does not identify an alarm, the passport has to match too.
        if (a.Id != r.Id || !SamePassport(a.Passp.Head, r.Passp.Head))
            continue;
        if (r.State == 0 || (r.State == 2 && active_alrm_only))
            RemoveAlarm(i);
        else if (a.State != r.State) {
            a.State = r.State;
            if (table_)
                table_->RepaintAlarmNode(&a);
            if (button_)
                button_->RepaintAlarm(&a);
        }
        // A known alarm ends here, so a mere change of state neither sounds nor jumps.
        return;
    }
    // An unknown alarm that is already over is not added. With active_alrm_only, state 1 is the
    // only one that creates an entry.
    if (r.State == 0 || (active_alrm_only && r.State != 1))
        return;
    if (!SoundData.isEmpty()) {
        if (SoundType == sttEvery)
            alp::Player().PlayOnce(SoundData);
        else if (SoundType == sttCycly && Alarms.empty())
            alp::Player().PlayLooped(SoundData);
    }
    Alarms.push_back(std::make_unique<TAlpAlarm>(AlarmFromRecord(r)));
    // The entry lives on the heap, so this pointer stays valid for the views when the vector
    // grows.
    TAlpAlarm *added = Alarms.back().get();
    if (table_)
        table_->AddAlarmNode(added);
    if (button_)
        button_->AddEntry(added);
    if (JumpOnAlarm && !JumpMnemo.isNull())
        if (IJVMnemoDialog2 *m = AlpHost().MnemoDialog)
            if (m->MnemoExists(JumpMnemo))
                m->GoToMnemo(JumpMnemo);
}

void TAlp::OnState(uint8_t station, bool connected) {
    auto it = std::find_if(Stations.begin(), Stations.end(), [&](const TAlpStation &s) { return s.StationID == station; });
    if (it == Stations.end())
        return;
    it->Connected = connected;
    // A lost connection drops the station's alarms, as no records could end them meanwhile.
    if (!connected)
        RemoveStationAlarms(station);
    UpdateStatus();
}

void TAlp::RemoveAlarm(size_t index) {
    if (index >= Alarms.size())
        return;
    // The entry is moved out and kept alive until the end of the method, so the views can still
    // use the pointer while the list is already without it.
    std::unique_ptr<TAlpAlarm> gone = std::move(Alarms[index]);
    Alarms.erase(Alarms.begin() + static_cast<long>(index));
    if (table_)
        table_->DeleteAlarmNode(gone.get());
    if (button_)
        button_->RemoveEntry(gone.get());
    // The looped sound lasts as long as there is an alarm, so removing the last one ends it.
    if (SoundType == sttCycly && Alarms.empty())
        alp::Player().Stop();
}

void TAlp::RemoveStationAlarms(int32_t station) {
    // The views let go of their nodes first, because the erase below destroys the entries they
    // point to.
    if (table_)
        table_->DeleteStationNodes(station);
    if (button_)
        button_->RemoveStation(station);
    Alarms.erase(std::remove_if(Alarms.begin(), Alarms.end(),
                                [&](const std::unique_ptr<TAlpAlarm> &a) { return a->Passp.Head.StationID == station; }),
                 Alarms.end());
    // A second notice to the button, sent when the list has its final content.
    if (button_)
        button_->AlarmsChanged();
    if (SoundType == sttCycly && Alarms.empty())
        alp::Player().Stop();
}

// Views are emptied before the list for the same reason of ownership, then a looped sound is
// stopped.
void TAlp::ClearAlarms() {
    if (table_)
        table_->ClearNodes();
    if (button_)
        button_->ClearEntries();
    Alarms.clear();
    if (SoundType == sttCycly)
        alp::Player().Stop();
}

// An exception in the dialog counts as no change and does not reach the host.
bool TAlp::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    try {
        return TfrmAlrmCfg::Edit(this, adding, x, y);
    } catch (...) {
        return false;
    }
}
