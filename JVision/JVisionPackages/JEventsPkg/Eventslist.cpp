/*
 * Fits the event list frame to its life on a mimic: adjust mode freezes the view, work mode lets
 * it refresh, and the settings travel through the object's XML. SetWorkMode and MnemoShow start
 * the timer just when AdjustMode is off and Active is on, so they may be called in either order.
 * Sizes are kept unscaled, and ApplySizes brings them to the view after a load or a change of
 * scale.
 */
#include "Eventslist.h"

#include "Frmevscfg.h"

#include <QScrollBar>
#include <QTimer>

TEventsList::TEventsList(QWidget *owner) : TFrameEvsList(owner) {
    // Removes the name the frame's constructor has set.
    setObjectName(QString());
    // A new object shows the icon, date, time, text and user columns.
    for (int i : {1, 2, 3})
        SetColumnVisible(i, false);
}

TEventsList::~TEventsList() = default;

void TEventsList::SetAdjustMode() {
    AdjustMode = true;
    Timer->stop();
    ElTrEvs->setEnabled(false);
    ElTrEvs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ElTrEvs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TEventsList::SetWorkMode() {
    AdjustMode = false;
    ReloadLocalGroups();
    if (Active)
        Timer->start();
    ElTrEvs->setEnabled(true);
    ElTrEvs->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ElTrEvs->setHorizontalScrollBarPolicy(HideHorzScrollBar ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

bool TEventsList::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    return ShowEvsCfg(this,
                      adding ? QStringLiteral("Добавление объекта \"Список событий\"")
                             : QStringLiteral("Свойства объекта \"Список событий\""),
                      adding, x, y);
}

void TEventsList::MnemoShow(bool shown) {
    Active = shown;
    // The first refresh comes 100 ms after showing; TimerTimer then goes over to RefreshT seconds.
    if (shown)
        Timer->setInterval(100);
    if (!AdjustMode && Active)
        Timer->start();
    else
        Timer->stop();
}

void TEventsList::GetXMLControlData(pugi::xml_node node) {
    SaveSettings(node);
    jevpkg::SetAttr(node, "RefreshT", RefreshT);
    jevpkg::SetAttr(node, "CntEvs", CntEvs);
    jevpkg::SetAttr(node, "ShowMsec", jevpkg::BoolText(ShowMsec));
}

// Whatever was read before an exception stays in force, and ApplySizes runs either way.
void TEventsList::SetXMLControlData(pugi::xml_node node) {
    try {
        LoadSettings(node);
        if (pugi::xml_attribute a = node.attribute("RefreshT")) {
            RefreshT = jevpkg::ParseInt(a.value());
            Timer->setInterval(RefreshT * 1000);
        }
        if (pugi::xml_attribute a = node.attribute("CntEvs"))
            CntEvs = jevpkg::ParseInt(a.value());
        if (pugi::xml_attribute a = node.attribute("ShowMsec"))
            ShowMsec = jevpkg::ParseBool(a.value());
        const jevpkg::TEventsModelPtr &m = Model();
        // These ids belong to the default database. Each is turned into a name, and the name finds
        // the group in the common list; an id or name without a match is skipped. Hits are added
        // to the groups LoadSettings has found.
        if (pugi::xml_node ids = node.child("EvsGroups"); ids && m && m->Config.DBs.DefaultDB) {
            for (pugi::xml_node c : ids.children()) {
                if (c.type() != pugi::node_element)
                    continue;
                const evs::TEvsGroup *own =
                    m->Config.DBs.DefaultDB->Categs.FindGroupById(jevpkg::ParseInt(c.text().get()));
                if (evs::TEvsGroup *g = own ? m->Config.Categs.FindGroupByName(own->Name) : nullptr)
                    Groups.push_back(g);
            }
        }
    } catch (...) {
    }
    ApplySizes();
}

void TEventsList::BaseSizeChanged(int32_t, int32_t) {}

void TEventsList::ScaleChanged(double scale) {
    Scale = scale;
    ApplySizes();
}

void TEventsList::AlphaBlendChanged(bool enabled, uint8_t value) {
    AlphaBlend = enabled;
    AlphaBlendValue = value;
}
