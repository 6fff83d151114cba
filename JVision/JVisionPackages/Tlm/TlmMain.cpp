/*
 * Registers the chart object with a host, keeps the host's interfaces in package-wide pointers,
 * and implements the object's modes, property lists and XML settings. Registration fills the
 * pointers, the code that calls them tests them first, and ReleaseTlmHost empties them. Showing
 * and mode changes meet in SetWorkMode, which starts the frame when the object is visible.
 * Settings go from XML into Items and the unit fields and then to the frame through AssignList.
 * Writing goes the opposite way, except after a read that hit the line limit: then the text kept
 * from that read is written back.
 */
#include "TlmMain.h"

#include "Platform/Chart/ChartTypes.h"
#include "Platform/Log.h"
#include "TlmProp.h"

#include <QPainter>
#include <QPixmap>

#include <pugixml.hpp>

#include <sstream>

// Borrowed from the host and shared by the whole package; releasing nulls them and frees nothing.
// Null is a normal state, so test before a call.
IJVTransparency *JVTransparency = nullptr;
IJVParamPicker2 *JVParamPicker2 = nullptr;
IJVParamPicker3 *JVParamPicker3 = nullptr;
IJVParamPicker4 *JVParamPicker4 = nullptr;
IJVColorDialog *JVColorDialog = nullptr;
IJVFontDialog *JVFontDialog = nullptr;
IJVTPR_access4 *JVTPR_access = nullptr;
IJVProjectInfo *JVProjectInfo = nullptr;

namespace {

// ControlXML is outside input: at most this many metering-point lines are read.
constexpr int kMaxTlmLines = 65536;

// The order must match the array in unitField, because reading and writing pair the two by index:
// 3 is Units_for_Q here and UnitQ there.
const char *const kUnitNames[6] = {"Units_for_I", "Units_for_U", "Units_for_P",
                                   "Units_for_Q", "Units_for_S", "Units_for_F"};

// The index must be 0 to 5. The pointer leads into t, so it serves both for reading and for
// assigning.
QString *unitField(TTlm &t, int i) {
    QString *fields[6] = {&t.UnitI, &t.UnitU, &t.UnitP, &t.UnitQ, &t.UnitS, &t.UnitF};
    return fields[i];
}

QString textOf(const pugi::xml_node &n) { return QString::fromUtf8(n.child_value()); }

// A decimal attribute within [0, max]; nothing otherwise.
std::optional<unsigned> fieldOf(const pugi::xml_attribute &a, unsigned max) {
    // Empty, non-numeric or overflowing text leaves ok false and gives nothing, like a value out
    // of range. With max 255, " 17 " gives 17, while "256" and "-1" give nothing.
    bool ok = false;
    const qlonglong v = QString::fromUtf8(a.value()).trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > static_cast<qlonglong>(max))
        return std::nullopt;
    return static_cast<unsigned>(v);
}

// Cuts at the first '=', so a path may hold more of them: "A=B\C=D" gives "B\C=D". A line without
// '=' has an empty path and is all name.
QString pathOfLine(const QString &line) {
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString nameOfLine(const QString &line) {
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

} // namespace

// Drawn on the first call and reused later. A QPixmap needs the GUI application, so that call must
// come after it is created.
QIcon TlmIcon() {
    static const QIcon icon = [] {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 29, 29));
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
        p.drawPolyline(QPolygonF({QPointF(4, 22), QPointF(10, 12), QPointF(16, 18), QPointF(22, 7), QPointF(28, 14)}));
        p.setPen(QPen(QColor(0x20, 0x60, 0xC0), 2));
        p.drawPolyline(QPolygonF({QPointF(4, 27), QPointF(12, 24), QPointF(20, 26), QPointF(28, 21)}));
        // The painter must let go of the pixmap before the icon copies it.
        p.end();
        return QIcon(pm);
    }();
    return icon;
}

// Each required pointer is nulled before its request, so after a refusal or an exception it stays
// null, while those obtained earlier stay set. A null host leaves all pointers as they were and
// just registers the class.
bool RegisterTlmClass(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (host) {
            JVTransparency = nullptr;
            if (!(JVTransparency = host->GetInterface<IJVTransparency>()))
                return false;
            JVParamPicker2 = nullptr;
            if (!(JVParamPicker2 = host->GetInterface<IJVParamPicker2>()))
                return false;
            JVParamPicker3 = nullptr;
            if (!(JVParamPicker3 = host->GetInterface<IJVParamPicker3>()))
                return false;
            JVParamPicker4 = nullptr;
            if (!(JVParamPicker4 = host->GetInterface<IJVParamPicker4>()))
                return false;
            JVColorDialog = nullptr;
            if (!(JVColorDialog = host->GetInterface<IJVColorDialog>()))
                return false;
            JVFontDialog = nullptr;
            if (!(JVFontDialog = host->GetInterface<IJVFontDialog>()))
                return false;
            JVTPR_access = nullptr;
            if (!(JVTPR_access = host->GetInterface<IJVTPR_access4>()))
                return false;
            // May be null without stopping the registration.
            JVProjectInfo = host->GetInterface<IJVProjectInfo>();
        }
        if (!registerProc)
            return false;
        const QIcon icon = TlmIcon();
        // The icon is passed as the address of a local, valid until this call returns.
        return registerProc(TlmGUID, &TTlm::staticMetaObject, QStringLiteral("Телеизмерения"),
                            QStringLiteral("Тренд \"Телеизмерения\""), &icon, QStringLiteral("Тренды"));
    } catch (...) {
        return false;
    }
}

void ReleaseTlmHost() {
    JVTransparency = nullptr;
    JVParamPicker2 = nullptr;
    JVParamPicker3 = nullptr;
    JVParamPicker4 = nullptr;
    JVColorDialog = nullptr;
    JVFontDialog = nullptr;
    JVTPR_access = nullptr;
    JVProjectInfo = nullptr;
}

// Called across the library boundary, so an exception becomes false and does not leave the module.
JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return RegisterTlmClass(registerProc, host);
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        ReleaseTlmHost();
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------

static_assert(TTlm::dtNone == static_cast<int>(platform::chart::DateTimeStep::None));
// stepDays casts between the two enums by number. Checking SixMonths (23) and None (25) catches a
// step added or removed before them.
static_assert(TTlm::dtSixMonths == static_cast<int>(platform::chart::DateTimeStep::SixMonths));

// While the base constructor runs, virtual calls do not reach this class's overrides, so the
// interval is set here, after the members have their values.
TTlm::TTlm(QWidget *owner) : TTlm_Frame(owner) {
    setObjectName(QString());
    adjust_ = false;
    initialHistoryDepth_ = dtFiveMinutes;
    userKind_ = ukTelemech;
    SetInterval(stepDays(dtFiveMinutes));
}

TTlm::~TTlm() = default;

double TTlm::stepDays(TDateTimeStep step) {
    return platform::chart::dateTimeStepDays(static_cast<platform::chart::DateTimeStep>(step));
}

// The same step again returns at once, so an interval or shift unit changed since then survives.
// Otherwise the shift unit follows the enum order: dtSixHours gives hours, dtTwelveHours days,
// dtHalfMonth months; dtNone leaves the unit alone.
void TTlm::SetInitialHistoryDepth(TDateTimeStep step) {
    if (step == initialHistoryDepth_)
        return;
    initialHistoryDepth_ = step;
    SetInterval(stepDays(step));
    if (step <= dtFifteenMinutes)
        SetTimeShift(ttsMinute);
    else if (step <= dtSixHours)
        SetTimeShift(ttsHour);
    else if (step <= dtOneWeek)
        SetTimeShift(ttsDay);
    else if (step <= dtOneYear)
        SetTimeShift(ttsMonth);
}

// visible_ is set first because SetWorkMode tests it. Hiding keeps adjust_, so the next showing
// returns to the same mode.
void TTlm::MnemoShow(bool visible) {
    visible_ = visible;
    if (!visible)
        SetActive(false);
    else if (adjust_)
        SetAdjustMode();
    else
        SetWorkMode();
}

void TTlm::SetAdjustMode() { adjust_ = true; }

// On a hidden object this just records the mode; MnemoShow(true) calls it again and the chart
// starts then.
void TTlm::SetWorkMode() {
    adjust_ = false;
    if (visible_) {
        SetActive(true);
        ChangeChart();
    }
}

// Modal: the form lives on the stack until exec returns. True means that settings were applied at
// least once, even if the form was then closed with the close button.
bool TTlm::ShowEditWindow(bool newObject, int32_t x, int32_t y) {
    TTlmPropForm form(nullptr);
    form.InitForm(x, y, this, newObject);
    // Scales 0..255 to Qt's 0..1, so 204 gives 0.8.
    if (JVTransparency && JVTransparency->GetCurrentAlphaBlend())
        form.setWindowOpacity(JVTransparency->GetCurrentAlphaBlendValue() / 255.0);
    return form.exec() == QDialog::Accepted;
}

void TTlm::GetPublishedMOPropList(TMOPropList &list) { list.AddProp(QStringLiteral("Color"), QStringLiteral("Цвет фона")); }

// The names must equal the Q_PROPERTY names. The interval is not listed, since
// SetInitialHistoryDepth derives it from the step.
void TTlm::GetStoredMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Color"), QStringLiteral("Цвет фона"));
    list.AddProp(QStringLiteral("InitialHistoryDepth"), QStringLiteral("Временной диапазон"));
    list.AddProp(QStringLiteral("UserKind"), QStringLiteral("Тип пользователя"));
}

void TTlm::settingsChanged() { truncatedXml_.clear(); }

// A kept text from a shortened read takes precedence, so saving does not drop the lines beyond the
// limit. If it does not parse, the list is written from Items.
void TTlm::GetXMLControlData(pugi::xml_node node) {
    if (!truncatedXml_.empty()) {
        pugi::xml_document doc;
        if (doc.load_string(truncatedXml_.c_str())) {
            for (pugi::xml_node n : doc.children())
                node.append_copy(n);
            return;
        }
    }
    pugi::xml_node list = node.append_child("Tlm_TUList");
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TTlmItem &it = Items[i];
        pugi::xml_node tu = list.append_child(("TU_" + std::to_string(i)).c_str());
        tu.text().set(it.line().toUtf8().constData());
        if (it.addr) {
            tu.append_attribute("StationID") = static_cast<unsigned>(it.addr->StationID);
            tu.append_attribute("JLogicAddr") = static_cast<unsigned>(it.addr->JLogicAddr);
            tu.append_attribute("TUAddr") = static_cast<unsigned>(it.addr->TUAddr);
        }
    }
    pugi::xml_node units = node.append_child("Tlm_UnitsOfMeasurement");
    for (int i = 0; i < 6; ++i)
    {
        // The element is written even for an empty unit; it reads back as an empty string.
        pugi::xml_node u = units.append_child(kUnitNames[i]);
        if (!unitField(*this, i)->isEmpty())
            u.text().set(unitField(*this, i)->toUtf8().constData());
    }
}

// Replaces the whole list and all units. A point whose address cannot be established stays in the
// list without one.
void TTlm::SetXMLControlData(pugi::xml_node node) {
    truncatedXml_.clear();
    Items.clear();
    bool truncated = false;
    const pugi::xml_node list = node.child("Tlm_TUList");
    int lines = 0;
    for (pugi::xml_node tu : list.children()) {
        // Document order decides the place in the list; the number after "TU_" is not read.
        if (tu.type() != pugi::node_element || std::string_view(tu.name()).substr(0, 3) != "TU_")
            continue;
        if (lines >= kMaxTlmLines) {
            truncated = true;
            platform::log::warning("Tlm: more than " + std::to_string(kMaxTlmLines) +
                                   " metering points in the object's settings; the rest are not read");
            break;
        }
        ++lines;
        TTlmItem item;
        const QString line = textOf(tu);
        item.name = nameOfLine(line);
        item.path = pathOfLine(line);
        const pugi::xml_attribute st = tu.attribute("StationID"), jl = tu.attribute("JLogicAddr"),
                                  ad = tu.attribute("TUAddr");
        try {
            // With all three attributes present but one out of range, the point gets no address
            // and the lookup by path is not tried.
            if (st && jl && ad) {
                const auto s = fieldOf(st, 255), j = fieldOf(jl, 255), a = fieldOf(ad, 65535);
                if (s && j && a) {
                    TTlmPointAddr addr{static_cast<uint8_t>(*s), static_cast<uint8_t>(*j), static_cast<uint16_t>(*a)};
                    // The picker's name for the address replaces the saved path; without a picker
                    // the saved path stays.
                    if (JVParamPicker3) {
                        QString path;
                        JVParamPicker3->GetJLogicTUName(addr.StationID, addr.JLogicAddr, addr.TUAddr, 1, path);
                        item.path = path;
                    }
                    item.addr = addr;
                }
            } else if (JVParamPicker3) {
                // A line saved before addresses were kept: resolve it through its link passport.
                TPasspHead head{};
                const QString full = item.path + QStringLiteral("\\Связь");
                bool resolved = false;
                if (JVParamPicker3->GetPasspByFullPath(full, &head) != 0) {
                    TTlmPointAddr addr{head.StationID, head.GroupID, head.PasspID};
                    QString path;
                    JVParamPicker3->GetJLogicTUName(addr.StationID, addr.JLogicAddr, addr.TUAddr, 1, path);
                    // The address is accepted only if it leads back to the same path.
                    if (path == item.path) {
                        item.addr = addr;
                        resolved = true;
                    }
                }
                if (!resolved)
                    platform::log::warning("Tlm: the metering point \"" + item.path.toStdString() +
                                           "\" is not known to the parameter picker; kept without its address");
            }
        } catch (...) {
            // An exception from the picker costs this point its address, not the rest of the list.
            item.addr.reset();
        }
        Items.push_back(std::move(item));
    }
    // Cleared first, so a unit missing from the XML does not keep its previous value.
    for (int i = 0; i < 6; ++i)
        unitField(*this, i)->clear();
    const pugi::xml_node units = node.child("Tlm_UnitsOfMeasurement");
    for (int i = 0; i < 6; ++i)
        if (pugi::xml_node u = units.child(kUnitNames[i]))
            *unitField(*this, i) = textOf(u);
    // Copied from the source node and not from Items, so it includes the lines that were not read.
    if (truncated) {
        std::ostringstream out;
        for (pugi::xml_node n : node.children())
            if (std::string_view(n.name()) == "Tlm_TUList" || std::string_view(n.name()) == "Tlm_UnitsOfMeasurement")
                n.print(out, "", pugi::format_raw);
        truncatedXml_ = out.str();
    }
    // Comes last, when Items and the units are complete.
    AssignList();
}
