/*
 * Runs the alarm window and the passport alarm state behind it. Construction restores the
 * settings, subscribes to the stations found in the picker tree and builds the embedded table;
 * destruction saves if Changed is set, unsubscribes and undocks. Client callbacks enter through
 * two static procedures and reach OnAlarm and OnState, which edit AlarmList under Lock;
 * HasPasspAlarm and AckPassport read it under the same lock. SetMode switches between setup, with
 * no subscriptions and an empty list, and work.
 */
#include "Alp_autoload.h"

#include "Alp_list_frm.h"
#include "Alp_main.h"
#include "JVDocking.h"

#include "Platform/Cp1251.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

// Returned by reference so that callers can assign the pointer as well as read it. The alarm
// callbacks compare their window argument with it and drop the call when the two differ.
TfrmAlrmAutoLoad *&AlarmWindow() {
    static TfrmAlrmAutoLoad *window = nullptr;
    return window;
}

TfrmAlrmAutoLoad::TfrmAlrmAutoLoad(pugi::xml_node settings)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), SettingsNode(settings) {
    // A negative entry means that the station has no subscription to cancel.
    Subscriptions.fill(-1);
    setWindowTitle(QStringLiteral("Алармы"));
    setGeometry(364, 236, 740, 183);
    ViewItem = new QAction(QStringLiteral("Алармы"), this);
    ViewItem->setToolTip(QStringLiteral("Алармы"));
    ViewItem->setCheckable(true);
    ViewItem->setChecked(true);
    connect(ViewItem, &QAction::triggered, this, [this] { ToggleView(); });
    SetupItem = new QAction(QStringLiteral("Алармы"), this);
    SetupItem->setToolTip(QStringLiteral("Настройка алармов"));
    connect(SetupItem, &QAction::triggered, this, [this] { MAlrmCfgClick(); });
    PopupMenu = new QMenu(this);
    MPAlrmCfg = PopupMenu->addAction(QStringLiteral("Настройка"));
    MPAlrmCfg->setToolTip(QStringLiteral("Настройка просмотра событий"));
    connect(MPAlrmCfg, &QAction::triggered, this, [this] { MAlrmCfgClick(); });

    // FormCreate
    AlarmObject = new TAlp(nullptr);
    AlarmObject->objtype = TAlp::otTbl;
    // Needs AlarmObject and ViewItem to exist already: it passes the settings on to the object and
    // sets the tick that decides below whether the window is shown.
    LoadSettings();
    SubscribeAll();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AlarmObject->setParent(this);
    layout->addWidget(AlarmObject);
    AlarmObject->Embedded = true;
    // Assigned after LoadSettings, so this font wins over whatever tbl_font held before, and ahead
    // of the ApplyFont call that uses it.
    AlarmObject->tbl_font.Name = QStringLiteral("MS Sans Serif");
    AlarmObject->tbl_font.Size = 8;
    AlarmObject->BuildView();
    if (AlarmObject->Table())
        AlarmObject->Table()->ApplyFont(AlarmObject->tbl_font, 1.0);
    if (ViewItem->isChecked())
        show();
    else
        hide();
}

TfrmAlrmAutoLoad::~TfrmAlrmAutoLoad() {
    try {
        // Saving comes first, while AlarmObject and the docked state that it writes still exist.
        if (Changed)
            SaveSettings();
        UnsubscribeAll();
        delete AlarmObject;
        AlarmObject = nullptr;
        if (Docked())
            JVMOI::UndockWindow(this);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// Settings and placement

void TfrmAlrmAutoLoad::LoadSettings() {
    // Docking is the default: without a settings node or a Dock attribute this stays true.
    bool dock = true;
    try {
        if (SettingsNode) {
            if (auto a = SettingsNode.attribute("Dock"))
                dock = alp::TextToBool(QString::fromUtf8(a.value()), true);
            QRect g = geometry();
            if (auto a = SettingsNode.attribute("Left"))
                g.moveLeft(a.as_int(g.left()));
            if (auto a = SettingsNode.attribute("Top"))
                g.moveTop(a.as_int(g.top()));
            if (auto a = SettingsNode.attribute("Width"))
                g.setWidth(a.as_int(g.width()));
            if (auto a = SettingsNode.attribute("Height"))
                g.setHeight(a.as_int(g.height()));
            setGeometry(g);
            if (auto a = SettingsNode.attribute("Visible"))
                ViewItem->setChecked(alp::TextToBool(QString::fromUtf8(a.value()), true));
            AlarmObject->ReadSettings(SettingsNode, true);
        }
    } catch (...) {
    }
    if (dock)
        Dock();
}

void TfrmAlrmAutoLoad::SaveSettings() {
    try {
        if (!SettingsNode)
            return;
        pugi::xml_node n = SettingsNode;
        AlarmObject->WriteSettings(n, true); // removes the children, keeps and sets its attributes
        // Reuses an attribute that is already there, because append_attribute would add a second
        // one of the same name.
        auto attr = [&](const char *name, const QString &v) {
            pugi::xml_attribute a = n.attribute(name);
            if (!a)
                a = n.append_attribute(name);
            a.set_value(v.toUtf8().constData());
        };
        attr("Dock", alp::BoolToText(Docked()));
        const QRect g = geometry();
        attr("Left", QString::number(g.left()));
        attr("Top", QString::number(g.top()));
        attr("Width", QString::number(g.width()));
        attr("Height", QString::number(g.height()));
        attr("Visible", alp::BoolToText(ViewItem->isChecked()));
    } catch (...) {
    }
}

bool TfrmAlrmAutoLoad::Docked() const {
    return JVMOI::IsDocked(this);
}

void TfrmAlrmAutoLoad::Dock() {
    // Without dock sites from the host nothing happens, and the window stays a floating tool
    // window.
    if (IJVDockSites *d = AlpHost().DockSites)
        JVMOI::DockWindow(this, d->GetBottomDockSite(), windowTitle());
}

void TfrmAlrmAutoLoad::Undock() {
    JVMOI::UndockWindow(this);
    if (ViewItem->isChecked())
        show();
}

void TfrmAlrmAutoLoad::ToggleView() {
    // The action flips its own tick before this runs.
    if (ViewItem->isChecked())
        show();
    else
        QWidget::hide();
    Changed = true;
}

void TfrmAlrmAutoLoad::closeEvent(QCloseEvent *event) {
    // setChecked does not emit triggered, so ToggleView does not run from here; the cleared tick
    // is what SaveSettings stores as Visible.
    ViewItem->setChecked(false);
    Changed = true;
    QWidget::closeEvent(event);
}

void TfrmAlrmAutoLoad::contextMenuEvent(QContextMenuEvent *event) {
    if (SetupMode)
        PopupMenu->popup(event->globalPos());
}

void TfrmAlrmAutoLoad::MAlrmCfgClick() {
    if (AlarmObject && AlarmObject->ShowEditWindow(false, 100, 100))
        Changed = true;
}

void TfrmAlrmAutoLoad::ApplyTransparency() {
    if (IJVTransparency *t = AlpHost().Transparency) {
        // Scales an alpha of 0 to 255 to Qt's opacity of 0 to 1: 128 gives about 0.5. With
        // blending off the window is fully opaque.
        const bool on = t->GetCurrentAlphaBlend();
        setWindowOpacity(on ? t->GetCurrentAlphaBlendValue() / 255.0 : 1.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Passport alarm state

void TfrmAlrmAutoLoad::CollectStations(std::array<bool, 256> &marked) {
    // Walks the picker tree depth first from the current position and marks station numbers, which
    // serve as indexes and so must lie in 0 to 255. After each successful step into a group, the
    // picker is moved back before the next sibling is tried.
    IJVParamPicker5 *picker = AlpHost().ParamPicker;
    int32_t count = 0;
    TPickerTreeItem *entries = nullptr;
    if (!picker || picker->EnumGroup(count, entries) != 0 || !entries)
        return;
    // Copied because the recursion enumerates other groups through the same picker, and this loop
    // should not depend on the array lasting that long. Names are converted here; later only Type
    // and Number of the copied entries are read.
    std::vector<std::pair<QString, TPickerTreeItem>> copy;
    for (int32_t i = 0; i < count; ++i)
        copy.push_back({platform::qFromCp1251(entries[i].Name ? entries[i].Name : ""), entries[i]});
    for (const auto &[name, e] : copy) {
        if (e.Type == gtStation) {
            marked[e.Number] = true;
        } else if (picker->ChangeBrowsePos(1, name)) {
            CollectStations(marked);
            picker->ChangeBrowsePos(0, QStringLiteral("0"));
        }
    }
}

void TfrmAlrmAutoLoad::SubscribeAll() {
    // Subscribed keeps repeated calls from subscribing twice, for example when SetMode(false)
    // follows construction directly.
    if (Subscribed)
        return;
    Subscriptions.fill(0);
    std::array<bool, 256> marked{};
    if (IJVParamPicker5 *picker = AlpHost().ParamPicker) {
        picker->ChangeBrowsePos(2, QStringLiteral("0"));
        CollectStations(marked);
    }
    IJVAlarmClient *client = AlpHost().AlarmClient;
    for (int s = 0; s < 256; ++s)
        Subscriptions[s] = marked[s] && client
                               ? client->AlarmsSubscribe(static_cast<uint8_t>(s), &AlarmWinStateProc,
                                                         &AlarmWinAlarmProc, reinterpret_cast<intptr_t>(this))
                               : -1;
    Subscribed = true;
}

void TfrmAlrmAutoLoad::UnsubscribeAll() {
    // Lets the destructor call this even when SetMode(true) has already unsubscribed.
    if (!Subscribed)
        return;
    IJVAlarmClient *client = AlpHost().AlarmClient;
    for (int s = 0; s < 256; ++s)
        if (Subscriptions[s] >= 0 && client)
            client->AlarmsUnsubscribe(static_cast<uint8_t>(s), Subscriptions[s]);
    Subscriptions.fill(-1);
    AlarmList.clear();
    Subscribed = false;
}

void TfrmAlrmAutoLoad::AlarmWinAlarmProc(uint8_t station, const TAlrmStr *record, intptr_t window) {
    // The argument is only compared as an address; the call goes through AlarmWindow(), so a
    // callback meant for another window is dropped.
    if (record && window && reinterpret_cast<TfrmAlrmAutoLoad *>(window) == AlarmWindow())
        AlarmWindow()->OnAlarm(station, *record);
}

void TfrmAlrmAutoLoad::AlarmWinStateProc(uint8_t station, uint8_t connected, intptr_t window) {
    if (window && reinterpret_cast<TfrmAlrmAutoLoad *>(window) == AlarmWindow())
        AlarmWindow()->OnState(station, connected != 0);
}

void TfrmAlrmAutoLoad::NotifyHost() {
    if (AlarmsChangedProc)
        AlarmsChangedProc(0);
}

void TfrmAlrmAutoLoad::OnAlarm(uint8_t, const TAlrmStr &r) {
    if (r.Kind != 1 || SetupMode)
        return;
    {
        std::lock_guard lock(Lock);
        // Keeps at most one entry per alarm id. A nonzero state adds an unknown id and a zero
        // state removes a known one; other combinations leave without telling the host. If id 7
        // arrives twice with State 1, one entry is added and the host is notified once.
        auto it = std::find_if(AlarmList.begin(), AlarmList.end(),
                               [&](const TAlrListItem &i) { return i.AlarmID == r.Id; });
        if (it != AlarmList.end() && r.State == 0)
            AlarmList.erase(it);
        else if (it == AlarmList.end() && r.State != 0)
            AlarmList.push_back({r.Id, r.Passp.Head});
        else
            return;
    }
    NotifyHost();
}

void TfrmAlrmAutoLoad::OnState(uint8_t station, bool connected) {
    if (connected || SetupMode)
        return;
    bool removed = false;
    {
        std::lock_guard lock(Lock);
        // Runs backwards so that an erase does not shift entries still to be checked: removing
        // index 2 of 5 moves only 3 and 4, which were already visited.
        for (size_t i = AlarmList.size(); i-- > 0;)
            if (AlarmList[i].Passp.StationID == station) {
                AlarmList.erase(AlarmList.begin() + static_cast<long>(i));
                removed = true;
            }
    }
    if (removed)
        NotifyHost();
}

bool TfrmAlrmAutoLoad::HasPasspAlarm(const TPasspHead &head) {
    if (SetupMode)
        return false;
    std::lock_guard lock(Lock);
    for (const TAlrListItem &i : AlarmList)
        if (SamePassport(i.Passp, head))
            return true;
    return false;
}

int32_t TfrmAlrmAutoLoad::AckPassport(const TPasspHead &head) {
    if (SetupMode)
        return 0;
    IJVZuzudaz *z = AlpHost().Zuzudaz;
    IJVAlarmClient *client = AlpHost().AlarmClient;
    if (!z || !client)
        return 0;
    // Acknowledging needs the right, as the table's commands do.
    if (!z->ZuzudazCheckAction(QStringLiteral("CheckBackAlarm"), 0, 1))
        return 0;
    TAckStr ack;
    z->ZuzudazGetUserName(ack.User);
    bool any = false;
    std::lock_guard lock(Lock);
    // One passport can have several alarms, and each match is sent separately; one accepted
    // request is enough for a result of 1. The entries stay in AlarmList here, and OnAlarm removes
    // them when State 0 arrives.
    for (const TAlrListItem &i : AlarmList) {
        if (!SamePassport(i.Passp, head))
            continue;
        ack.Id = i.AlarmID;
        if (client->AlarmsAckAlarm(head.StationID, &ack) == 0)
            any = true;
    }
    return any ? 1 : 0;
}

void TfrmAlrmAutoLoad::SetMode(bool setup) {
    SetupMode = setup;
    if (setup) {
        UnsubscribeAll();
        if (AlarmObject->Table()) {
            AlarmObject->Table()->VT->setContextMenuPolicy(Qt::CustomContextMenu);
            // Drops earlier connections of this signal first, so entering setup mode repeatedly
            // does not open the menu several times per click.
            AlarmObject->Table()->VT->disconnect(SIGNAL(customContextMenuRequested(QPoint)));
            connect(AlarmObject->Table()->VT, &QWidget::customContextMenuRequested, this,
                    [this](const QPoint &p) { PopupMenu->popup(AlarmObject->Table()->VT->mapToGlobal(p)); });
        }
        AlarmObject->SetAdjustMode();
    } else {
        SubscribeAll();
        AlarmObject->SetWorkMode();
    }
}
