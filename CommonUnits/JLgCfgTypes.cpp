/*
 * Reads and writes the archive configuration of a project: stations, their databases, and in each
 * database a tree of groups and parameters. LoadProjectArchiveConfig makes the stations; each one
 * reads DBList.xml and then the settings file of each listed database, and TJStation::Save writes
 * both back. Parameters are tied to passports of the global tree PasspTree, so BuildPassportTree
 * has to run before loading for the links to be found. An element absent from a file generally
 * leaves the field's earlier value, which makes constructor defaults part of the format. Errors
 * reach the user through one global message handler.
 */
#include "JLgCfgTypes.h"

#include "ParamPickerdll.h"
#include "ScramblePassword.h"
#include "Stationid.h"
#include "ZolvarProjectFile.h"

#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SafeFile.h"

#include "XmlScan.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <exception>
#include <pugixml.hpp>
#include <sstream>

namespace {

// Shared by the whole program; while it is empty, messages are dropped and ShowConfigMessage
// returns 0.
TConfigMessageHandler g_messageHandler;
// Borrowed from the caller, who has to keep the list alive while addresses are asked for. Null
// makes ServerAddress go straight to GetStationIP.
const TListStations *g_stations = nullptr;

// ---- value forms ----

std::string trimmed(std::string s) {
    const char *ws = " \t\r\n";
    // For a string of blanks this erases everything; the next line then finds nothing, npos + 1
    // wraps to 0, and the empty string stays empty.
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

// The result tells whether the element exists; an element without text gives true and an empty
// string.
bool childText(const pugi::xml_node &node, const char *name, std::string &out) {
    pugi::xml_node c = node.child(name);
    if (!c)
        return false;
    out = c.text().get();
    return true;
}

void readText(const pugi::xml_node &node, const char *name, std::string &field) {
    // A missing element keeps the field, while an empty one clears it.
    std::string t;
    if (childText(node, name, t))
        field = t;
}

// A decimal integer with optional surrounding blanks and sign; the field stays as it was for
// anything else or a value outside its type.
template <class T> void parseInt(std::string_view t, T &field) {
    // Up to nine digits can't overflow a long long, so this path needs no overflow test while it
    // adds up the digits.
    if (!t.empty() && t.size() < 10) {
        // Plain digits, as the writer puts them.
        long long v = 0;
        size_t i = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            v = v * 10 + (t[i++] - '0');
        // Digits alone are settled here: "300" for a uint8_t is above 255 and leaves the field.
        // "12 " or "-5" goes on to the general path.
        if (i == t.size()) {
            if (v <= static_cast<long long>(std::numeric_limits<T>::max()))
                field = static_cast<T>(v);
            return;
        }
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && blank(t.back()))
        t.remove_suffix(1);
    if (t.empty())
        return;
    // from_chars takes no leading plus, so it is removed. In "+-5" it is left in place, which
    // makes the text invalid instead of reading it as -5.
    if (t.size() > 1 && t[0] == '+' && t[1] != '-')
        t.remove_prefix(1);
    long long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
    // Parsing has to reach the end of the text: "12a" is refused as a whole, not read as 12.
    if (ec != std::errc() || end != t.data() + t.size())
        return;
    // Tested before the cast, which would otherwise cut a large value down to an unrelated one.
    if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
        return;
    field = static_cast<T>(v);
}

template <class T> void readInt(const pugi::xml_node &node, const char *name, T &field) {
    pugi::xml_node c = node.child(name);
    if (c)
        parseInt(c.text().get(), field);
}

void readBool(const pugi::xml_node &node, const char *name, bool &field) {
    std::string t;
    if (!childText(node, name, t))
        return;
    t = trimmed(t);
    // Blank text counts as no answer and keeps the field.
    if (t.empty())
        return;
    std::string low = t;
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return std::tolower(c); });
    // Whatever is not "false" or "0", in either letter case, is true: "True", "1" and also "yes".
    field = !(low == "false" || low == "0");
}

void readReal(const pugi::xml_node &node, const char *name, double &field) {
    std::string t;
    if (!childText(node, name, t))
        return;
    t = trimmed(t);
    if (t.empty())
        return;
    std::istringstream in(t);
    // The classic locale fixes the point as decimal separator, whatever locale the program runs
    // in; addReal writes with the same one.
    in.imbue(std::locale::classic());
    double v;
    in >> v;
    // After trimming, a complete number ends at the end of the text. "1.5x" stops earlier and
    // leaves the field as it was.
    if (!in.fail() && in.eof())
        field = v;
}

// The same function is applied on load and on save, so it has to be its own inverse for a password
// to survive the round trip.
void readPassword(const pugi::xml_node &node, const char *name, std::string &field) {
    std::string t;
    if (childText(node, name, t))
        field = ScrambleCfgPassword(t);
}

pugi::xml_node add(pugi::xml_node parent, const char *name) { return parent.append_child(name); }
// An empty string still creates the element, which readText later takes as an empty value and not
// as a missing one.
void addText(pugi::xml_node parent, const char *name, const std::string &v) {
    add(parent, name).text().set(v.c_str());
}
void addInt(pugi::xml_node parent, const char *name, long long v) { addText(parent, name, std::to_string(v)); }
void addBool(pugi::xml_node parent, const char *name, bool v) { addText(parent, name, v ? "True" : "False"); }
void addReal(pugi::xml_node parent, const char *name, double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Fifteen significant digits keep decimal input readable: 0.1 is written as 0.1, without the
    // tail that 17 digits would show.
    out.precision(15);
    out << v;
    addText(parent, name, out.str());
}

std::string timeText(double dayFraction) {
    // Rounding can reach a full day, which the remainder turns into 0:00:00. A negative fraction
    // is moved up by a day: -0.25 gives -21600000 ms and then 18:00:00.
    int ms = static_cast<int>(std::llround(dayFraction * 86400000.0)) % 86400000;
    if (ms < 0)
        ms += 86400000;
    return QTime::fromMSecsSinceStartOfDay(ms).toString("H:mm:ss").toStdString();
}

bool parseTime(const std::string &t, double &out) {
    // Seconds are optional: both "6:00:00" and "6:00" give 0.25. Text in neither form returns
    // false and leaves out unchanged.
    QTime time = QTime::fromString(QString::fromStdString(trimmed(t)), "H:mm:ss");
    if (!time.isValid())
        time = QTime::fromString(QString::fromStdString(trimmed(t)), "H:mm");
    if (!time.isValid())
        return false;
    out = time.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

void savePassp(pugi::xml_node parent, const TPasspKey &k) {
    pugi::xml_node p = add(parent, "Passp");
    addInt(p, "StId", k.StId);
    addInt(p, "Type", k.Type);
    addInt(p, "GrId", k.GrId);
    addInt(p, "PsId", k.PsId);
}

// Without a Passp element the key stays as it was, and a missing part inside it keeps its own
// value too.
void loadPassp(const pugi::xml_node &parent, TPasspKey &k) {
    pugi::xml_node p = parent.child("Passp");
    if (!p)
        return;
    readInt(p, "StId", k.StId);
    readInt(p, "Type", k.Type);
    readInt(p, "GrId", k.GrId);
    readInt(p, "PsId", k.PsId);
}

// The parameters of a settings file taken straight from its text (see SettingsScan), list by list
// in the order the readers ask for them.
struct PreReadParams {
    // True only when the scan accepted the whole text and the lists have been cut from it;
    // otherwise the parameters are still in the document.
    bool active = false;
    std::vector<TListDBParams> lists;
    // Index of the list the next reader takes. At the end it has to equal the number of lists,
    // which readSettingsFile checks.
    size_t next = 0;
    // Set when the document asks for more lists than the scan found; readSettingsFile then reads
    // the file again without the scan.
    bool mismatch = false;
};

// Needs one writable byte after the text for a terminating zero. When it returns false the text is
// uncut and newSize has not been touched.
bool preReadParams(char *text, size_t size, PreReadParams &pre, size_t &newSize);

// A document's bytes as UTF-8 text: a windows-1251 declaration (or bytes that are no UTF-8)
// are converted. With pre, the parameter lists are read from the text first where it has the
// plain form, and the document is parsed without them.
bool parseFile(const std::string &path, pugi::xml_document &doc, std::string &error, PreReadParams *pre = nullptr) {
    // The file is read into a buffer the document takes over and parses in place; a file in
    // windows-1251 (declared so, or not valid UTF-8) is converted first.
    auto unreadable = [&] {
        error = "Не удалось прочитать файл " + path;
        return false;
    };
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return unreadable();
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // Allocated with pugixml's own function, because the document may take the buffer over and
    // free it with the matching one. The extra byte is for the zero that preReadParams writes.
    char *buffer = size < 0 ? nullptr : static_cast<char *>(pugi::get_memory_allocation_function()(size_t(size) + 1));
    // A short read counts as a failure, so a partly read file never reaches the parser.
    const bool read = buffer && std::fread(buffer, 1, size_t(size), f) == size_t(size);
    std::fclose(f);
    if (!read) {
        if (buffer)
            pugi::get_memory_deallocation_function()(buffer);
        return unreadable();
    }
    const std::string_view text(buffer, size_t(size));
    // The encoding is looked for in the first 200 bytes only, in lower case since its name may be
    // written either way.
    std::string head(text.substr(0, std::min<size_t>(text.size(), 200)));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool cp1251 = head.find("windows-1251") != std::string::npos || !platform::isValidUtf8(text);
    pugi::xml_parse_result r;
    if (cp1251) {
        std::string utf8 = platform::fromCp1251(text);
        // The view named text points into this buffer and must not be used after this line.
        pugi::get_memory_deallocation_function()(buffer);
        size_t n = utf8.size();
        if (pre && preReadParams(utf8.data(), utf8.size(), *pre, n))
            utf8.resize(n);
        // The converted string is local to this branch, so the document has to make its own copy
        // here.
        r = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    } else {
        // If the scan declines, n keeps the full size and the complete text is parsed; that is why
        // the result can be ignored.
        size_t n = size_t(size);
        if (pre)
            preReadParams(buffer, size_t(size), *pre, n);
        // From here the buffer belongs to the document, so this function does not free it,
        // whatever the parse result.
        r = doc.load_buffer_inplace_own(buffer, n, pugi::parse_default, pugi::encoding_utf8);
    }
    if (!r) {
        // The second call passes no pre, so it happens at most once and parses the uncut file.
        if (pre && pre->active) {
            // Not expected of a text that scanned well; the file is read the usual way.
            *pre = PreReadParams();
            return parseFile(path, doc, error);
        }
        error = std::string("Ошибка разбора XML: ") + r.description() + " (" + path + ")";
        return false;
    }
    return true;
}

std::string documentText(const pugi::xml_document &doc, bool indent) {
    // No declaration is written: a settings file is UTF-8, which XML assumes by default, and
    // SaveDBListText puts its own declaration in front.
    std::ostringstream out;
    if (indent)
        doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    else
        doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

std::string lower(std::string s) {
    // The parameter is an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 would become as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Two forms count as absolute: a drive path such as C:\Base and a path that starts with a slash.
bool isAbsoluteFile(const std::string &f) { return f.find(":\\") != std::string::npos || (!f.empty() && f[0] == '/'); }

} // namespace

std::string ScrambleCfgPassword(const std::string &text) { return ScramblePassword(text); }

void SetConfigMessageHandler(TConfigMessageHandler handler) { g_messageHandler = std::move(handler); }

int ShowConfigMessage(const std::string &text, const std::string &caption, int flags) {
    if (g_messageHandler)
        return g_messageHandler(text, "Настройка БД ТП - " + caption, flags);
    return 0;
}

void SetArchiveStations(const TListStations *stations) { g_stations = stations; }

// ---- write settings ----

void TDBGroupCfg::SaveToXML(pugi::xml_node node, uint8_t dbType) const {
    // These two kinds have no group settings, so nothing is written; LoadFromXML skips the same
    // kinds.
    if (dbType == dbkMetering || dbType == dbkManual)
        return;
    // A derived database has a block of its own and shares none of the writing rules below, hence
    // the return at its end.
    if (dbType == dbkDerived) {
        pugi::xml_node d = add(node, "DerCfg");
        addInt(d, "Per", Per);
        addInt(d, "PerType", PerType);
        addBool(d, "UseDelay", UseDelay);
        // A value that depends on a switch is written only while the switch is on. The loader
        // follows the same conditions, so the two functions have to be changed together.
        if (UseDelay)
            addInt(d, "DelayMins", DelayMins);
        addBool(d, "Handling", Handling);
        if (Handling) {
            pugi::xml_node h = add(d, "HandlingCfg");
            addInt(h, "Type", HandlingType);
            addInt(h, "Int", HandlingInt);
            addInt(h, "IntType", HandlingIntType);
            // TimeBeg belongs to handling types 3 to 5; the loader tests the same range.
            if (HandlingType >= 3 && HandlingType <= 5)
                addBool(h, "TimeBeg", TimeBeg);
        }
        addBool(d, "Scaling", Scaling);
        if (Scaling)
            addReal(d, "ScalingX", ScalingX);
        addBool(d, "Shift", Shift);
        if (Shift)
            addReal(d, "ShiftX", ShiftX);
        return;
    }
    // Back loading adds its reading limits and then goes on to the writing rules it shares with
    // ordinary databases.
    if (dbType == dbkBackLoading) {
        pugi::xml_node r = add(node, "ReadCfg");
        addInt(r, "MaxDepthMonths", MaxDepthMonths);
        addInt(r, "MaxDepthDays", MaxDepthDays);
        addInt(r, "MinDepthHours", MinDepthHours);
        addBool(r, "UseStep", UseStep);
        addInt(r, "StepMonths", StepMonths);
        addInt(r, "StepDays", StepDays);
        addInt(r, "StepHours", StepHours);
        addBool(r, "GroupRead", GroupRead);
    }
    addBool(node, "WrOnPeriod", WrOnPeriod);
    if (WrOnPeriod) {
        pugi::xml_node p = add(node, "WrOnPeriodCfg");
        addInt(p, "PeriodMsec", PeriodMsec);
        addBool(p, "WrOnlyChanges", WrOnlyChanges);
        addReal(p, "Sensitivity", PeriodSensitivity);
        addBool(p, "CompareTime", CompareTime);
        addBool(p, "UseMaxPeriod", UseMaxPeriod);
        addInt(p, "MaxPeriodSecs", MaxPeriodSecs);
        addBool(p, "RdUseDelay", RdUseDelay);
        addInt(p, "RdDelayMins", RdDelayMins);
        addInt(p, "RdPeriodMins", RdPeriodMins);
    }
    addBool(node, "WrOnSchedule", WrOnSchedule);
    if (WrOnSchedule) {
        pugi::xml_node s = add(node, "WrOnScheduleCfg");
        addInt(s, "Type", Schedule.Type);
        // An empty schedule writes no Items element; on load that gives an empty list again.
        if (!Schedule.Items.empty()) {
            pugi::xml_node items = add(s, "Items");
            for (const TScheduleItem &it : Schedule.Items) {
                pugi::xml_node i = add(items, "Item");
                addInt(i, "Day", it.Day);
                addText(i, "Time", timeText(it.Time));
            }
        }
    }
    addBool(node, "WrOnEdge", WrOnEdge);
    if (WrOnEdge) {
        pugi::xml_node e = add(node, "WrOnEdgeCfg");
        savePassp(e, EdgePassp);
        addBool(e, "OnLeadingEdge", OnLeadingEdge);
        addBool(e, "OnFallingEdge", OnFallingEdge);
        addBool(e, "OnToError", OnToError);
        addBool(e, "OnFromError", OnFromError);
    }
    // Writing on change exists for ordinary databases alone, here and in the loader.
    if (dbType == dbkOrdinary) {
        addBool(node, "WrOnChanges", WrOnChanges);
        if (WrOnChanges) {
            pugi::xml_node c = add(node, "WrOnChangesCfg");
            addReal(c, "Sensitivity", ChangesSensitivity);
            addBool(c, "IgnrSmTm", IgnrSmTm);
        }
    }
    addBool(node, "WrOnDiscr", WrOnDiscr);
    if (WrOnDiscr) {
        pugi::xml_node d = add(node, "WrOnDiscrCfg");
        savePassp(d, DiscrPassp);
        addBool(d, "WrUnderOne", WrUnderOne);
    }
    addBool(node, "NotWrite", NotWrite);
}

void TDBGroupCfg::LoadFromXML(const pugi::xml_node &node, uint8_t dbType) {
    // A null node is allowed, so callers can pass the result of child() without a test. The
    // settings then stay as the constructor made them.
    if (!node || dbType == dbkMetering || dbType == dbkManual)
        return;
    if (dbType == dbkDerived) {
        pugi::xml_node d = node.child("DerCfg");
        if (!d)
            return;
        readInt(d, "Per", Per);
        readInt(d, "PerType", PerType);
        readBool(d, "UseDelay", UseDelay);
        // Each switch is read before the value it governs, since that decides whether the value is
        // looked for at all.
        if (UseDelay)
            readInt(d, "DelayMins", DelayMins);
        readBool(d, "Handling", Handling);
        if (Handling)
            if (pugi::xml_node h = d.child("HandlingCfg")) {
                // Has to come before the range test below, which uses the type just read.
                readInt(h, "Type", HandlingType);
                readInt(h, "Int", HandlingInt);
                readInt(h, "IntType", HandlingIntType);
                if (HandlingType >= 3 && HandlingType <= 5)
                    readBool(h, "TimeBeg", TimeBeg);
            }
        readBool(d, "Scaling", Scaling);
        if (Scaling)
            readReal(d, "ScalingX", ScalingX);
        readBool(d, "Shift", Shift);
        if (Shift)
            readReal(d, "ShiftX", ShiftX);
        return;
    }
    if (dbType == dbkBackLoading)
        if (pugi::xml_node r = node.child("ReadCfg")) {
            readInt(r, "MaxDepthMonths", MaxDepthMonths);
            readInt(r, "MaxDepthDays", MaxDepthDays);
            readInt(r, "MinDepthHours", MinDepthHours);
            readBool(r, "UseStep", UseStep);
            readInt(r, "StepMonths", StepMonths);
            readInt(r, "StepDays", StepDays);
            readInt(r, "StepHours", StepHours);
            readBool(r, "GroupRead", GroupRead);
        }
    readBool(node, "WrOnPeriod", WrOnPeriod);
    if (WrOnPeriod)
        if (pugi::xml_node p = node.child("WrOnPeriodCfg")) {
            readInt(p, "PeriodMsec", PeriodMsec);
            readBool(p, "WrOnlyChanges", WrOnlyChanges);
            readReal(p, "Sensitivity", PeriodSensitivity);
            readBool(p, "CompareTime", CompareTime);
            readBool(p, "UseMaxPeriod", UseMaxPeriod);
            readInt(p, "MaxPeriodSecs", MaxPeriodSecs);
            readBool(p, "RdUseDelay", RdUseDelay);
            readInt(p, "RdDelayMins", RdDelayMins);
            readInt(p, "RdPeriodMins", RdPeriodMins);
        }
    readBool(node, "WrOnSchedule", WrOnSchedule);
    if (WrOnSchedule)
        if (pugi::xml_node s = node.child("WrOnScheduleCfg")) {
            readInt(s, "Type", Schedule.Type);
            // The file's schedule replaces the old one, so loading twice does not double the
            // items.
            Schedule.Items.clear();
            for (pugi::xml_node i : s.child("Items").children()) {
                // Text between the elements is also a child node and must not become an item.
                if (i.type() != pugi::node_element)
                    continue;
                TScheduleItem it;
                readInt(i, "Day", it.Day);
                std::string t;
                // An unreadable or missing time leaves the item's initial one; the item itself is
                // kept.
                if (childText(i, "Time", t))
                    parseTime(t, it.Time);
                Schedule.Items.push_back(it);
            }
        }
    readBool(node, "WrOnEdge", WrOnEdge);
    if (WrOnEdge)
        if (pugi::xml_node e = node.child("WrOnEdgeCfg")) {
            loadPassp(e, EdgePassp);
            readBool(e, "OnLeadingEdge", OnLeadingEdge);
            readBool(e, "OnFallingEdge", OnFallingEdge);
            readBool(e, "OnToError", OnToError);
            readBool(e, "OnFromError", OnFromError);
        }
    if (dbType == dbkOrdinary) {
        readBool(node, "WrOnChanges", WrOnChanges);
        if (WrOnChanges)
            if (pugi::xml_node c = node.child("WrOnChangesCfg")) {
                readReal(c, "Sensitivity", ChangesSensitivity);
                readBool(c, "IgnrSmTm", IgnrSmTm);
            }
    }
    readBool(node, "WrOnDiscr", WrOnDiscr);
    if (WrOnDiscr)
        if (pugi::xml_node d = node.child("WrOnDiscrCfg")) {
            loadPassp(d, DiscrPassp);
            readBool(d, "WrUnderOne", WrUnderOne);
        }
    readBool(node, "NotWrite", NotWrite);
}

// ---- connections ----

std::string TDBIBCfg::ServerAddress(const std::string &projectFolder) const {
    // With no server name given, the database is taken to be on this computer.
    if (!ServerIsStation)
        return ServerName.empty() ? std::string("LocalHost") : ServerName;
    // The loaded station list is asked first. A station found there settles the matter even with
    // an empty address; GetStationIP is used only for one not in the list.
    if (g_stations)
        if (TJStation *s = g_stations->FindStation(ServerStationId))
            return s->Address;
    if (ServerStationId < 0)
        return {};
    int32_t ip = 0;
    // An exception in the lookup is treated like an unknown address, so the caller gets an empty
    // string.
    try {
        ip = GetStationIP(projectFolder, ServerStationId, false);
    } catch (...) {
        ip = 0;
    }
    // Both 0 and -1 stand for no address and must not be turned into text.
    if (ip == 0 || ip == -1)
        return {};
    return IPToStr(ip);
}

std::string TDBIBCfg::FilePath(const std::string &projectFolder) const {
    if (FileName.empty())
        return {};
    if (isAbsoluteFile(FileName))
        return FileName[0] == '/' ? FileName : FileName;
    // The two parts are joined without a separator, so projectFolder has to end with one.
    return projectFolder + platform::platformPath(FileName);
}

std::string TDBIBCfg::ConnectionString(const std::string &projectFolder) const {
    const std::string server = ServerAddress(projectFolder);
    // An empty result means that no connection can be described; both the server and the file are
    // needed.
    if (server.empty() || FileName.empty())
        return {};
    // A drive path is passed on exactly as entered, others go through FilePath. Server "srv" with
    // "/data/a.fdb" gives "srv:/data/a.fdb".
    return server + ":" + (FileName.find(":\\") != std::string::npos ? FileName : FilePath(projectFolder));
}

// Differs from ConnectionString in that a database on this computer is given as a bare file path,
// without a server part.
std::string TDBIBCfg::ClientConnectionString(const std::string &projectFolder, int32_t localStationId) const {
    const std::string file = FilePath(projectFolder);
    if (file.empty())
        return {};
    bool local = false;
    if (ServerIsStation) {
        if (ServerStationId < 0)
            return {};
        // Station 0 counts as local whatever localStationId is.
        local = ServerStationId == localStationId || ServerStationId == 0;
    } else {
        // The usual names of the own computer are tested first; the address lookup runs only for
        // other names.
        const std::string s = lower(ServerName);
        local = s.empty() || s == "localhost" || s == "127.0.0.1";
        if (!local) {
            TArrayOfLongint ips;
            // If the own addresses can't be obtained, local stays false and the server form is
            // used.
            if (GetCurentIPs(ips) == 0)
                local = ArrayContainsIP(ips, GetIPAddr(ServerName));
        }
    }
    if (local)
        return file;
    const std::string server = ServerAddress(projectFolder);
    return server.empty() ? std::string() : server + ":" + file;
}

void TDBIBCfg::SaveToXML(pugi::xml_node node) const {
    addBool(node, "ServerIsStation", ServerIsStation);
    // Just one of id and name is stored, chosen by the flag, and the loader reads the same one.
    // The other value is not kept in the file.
    if (ServerIsStation)
        addInt(node, "ServerStationId", ServerStationId);
    else
        addText(node, "ServerName", ServerName);
    addText(node, "FileName", FileName);
    addText(node, "UserName", UserName);
    addText(node, "Password", ScrambleCfgPassword(Password));
}

void TDBIBCfg::LoadFromXML(const pugi::xml_node &node) {
    // Lets callers pass a missing IBMainCfg or IBReservCfg element, which leaves the connection at
    // its defaults.
    if (!node)
        return;
    readBool(node, "ServerIsStation", ServerIsStation);
    if (ServerIsStation)
        readInt(node, "ServerStationId", ServerStationId);
    else
        readText(node, "ServerName", ServerName);
    readText(node, "FileName", FileName);
    readText(node, "UserName", UserName);
    readPassword(node, "Password", Password);
}

// ---- archive copies ----

double TDBArchiveCfg::PeriodStart(double date) const {
    // The floor drops the time of day, also for dates before 1899-12-30, where a plain cast would
    // round up towards zero.
    QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(date)));
    QDate r = d;
    switch (Cyclicity) {
    case 1:
        // Qt counts Monday as 1 and Sunday as 7, so a Thursday moves by 1 - 4 = -3 days to its
        // Monday.
        r = d.addDays(1 - d.dayOfWeek());
        break;
    case 2:
        r = QDate(d.year(), d.month(), 1);
        break;
    case 3:
        // Integer division finds the quarter: August gives (8 - 1) / 3 = 2, and 2 * 3 + 1 = 7, so
        // the period starts on 1 July.
        r = QDate(d.year(), ((d.month() - 1) / 3) * 3 + 1, 1);
        break;
    case 4:
        r = QDate(d.year(), d.month() <= 6 ? 1 : 7, 1);
        break;
    case 5:
        r = QDate(d.year(), 1, 1);
        break;
    default:
        // Any other cyclicity has no longer period, so the day itself is the start.
        return std::floor(date);
    }
    return static_cast<double>(QDate(1899, 12, 30).daysTo(r));
}

void TDBArchiveCfg::SaveToXML(pugi::xml_node node) const {
    addBool(node, "ServerIsStation", ServerIsStation);
    if (ServerIsStation)
        addInt(node, "ServerStationId", ServerStationId);
    else
        addText(node, "Server", Server);
    addText(node, "Folder", Folder);
    addText(node, "User", User);
    addText(node, "Password", ScrambleCfgPassword(Password));
    addBool(node, "ReadOnly", ReadOnly);
    addInt(node, "Cyclicity", Cyclicity);
    addInt(node, "DelayHours", DelayHours);
    // Stored as a whole number of days; a time of day in NextStartDate is dropped here.
    addInt(node, "NextStartDate", static_cast<long long>(std::floor(NextStartDate)));
    addBool(node, "LimitStorage", LimitStorage);
    if (LimitStorage)
        addInt(node, "StorageMonths", StorageMonths);
}

void TDBArchiveCfg::LoadFromXML(const pugi::xml_node &node) {
    if (!node)
        return;
    readBool(node, "ServerIsStation", ServerIsStation);
    if (ServerIsStation)
        readInt(node, "ServerStationId", ServerStationId);
    else
        readText(node, "Server", Server);
    readText(node, "Folder", Folder);
    readText(node, "User", User);
    readPassword(node, "Password", Password);
    readBool(node, "ReadOnly", ReadOnly);
    readInt(node, "Cyclicity", Cyclicity);
    readInt(node, "DelayHours", DelayHours);
    // readInt takes integer fields, so the date goes through a day number. The old value goes in
    // first, so a missing element keeps the date, though without its fraction.
    int32_t day = static_cast<int32_t>(NextStartDate);
    readInt(node, "NextStartDate", day);
    NextStartDate = day;
    readBool(node, "LimitStorage", LimitStorage);
    if (LimitStorage)
        readInt(node, "StorageMonths", StorageMonths);
}

// ---- parameters and groups ----

void TDBParam::SaveToXML(pugi::xml_node node) const {
    // The elements follow the order of kParamFields, which SettingsScan expects. Another order
    // still loads, but loses the shortcut of trying the next name first.
    addInt(node, "ParID", ParID);
    addInt(node, "StId", Key.StId);
    addInt(node, "Type", Key.Type);
    addInt(node, "GrId", Key.GrId);
    addInt(node, "PsId", Key.PsId);
    addInt(node, "ValType", ValType);
    addText(node, "TypeName", TypeName);
    addText(node, "Cipher", Cipher);
    addText(node, "Name", Name);
}

namespace {

// The stored fields of a parameter by element name (-1 for any other name), and their reading.
int paramField(std::string_view n) {
    // The first letter narrows the choice to at most two names. The numbers returned are shared
    // with kParamFields and setParamField, so all three have to agree.
    if (n.empty())
        return -1;
    switch (n[0]) {
    case 'P':
        return n == "ParID" ? 0 : n == "PsId" ? 4 : -1;
    case 'S':
        return n == "StId" ? 1 : -1;
    case 'T':
        return n == "Type" ? 2 : n == "TypeName" ? 6 : -1;
    case 'G':
        return n == "GrId" ? 3 : -1;
    case 'V':
        return n == "ValType" ? 5 : -1;
    case 'C':
        return n == "Cipher" ? 7 : -1;
    case 'N':
        return n == "Name" ? 8 : -1;
    default:
        return -1;
    }
}

// The field names by index, in the order the writer puts them.
constexpr std::string_view kParamFields[] = {"ParID", "StId", "Type", "GrId", "PsId", "ValType", "TypeName", "Cipher", "Name"};
// Runs parallel to kParamFields: a new field needs an entry at the same index in both. The words
// are computed once, at compile time, for nameIs.
constexpr uint64_t kParamWords[] = {
    xmlscan::nameWord(kParamFields[0]), xmlscan::nameWord(kParamFields[1]), xmlscan::nameWord(kParamFields[2]),
    xmlscan::nameWord(kParamFields[3]), xmlscan::nameWord(kParamFields[4]), xmlscan::nameWord(kParamFields[5]),
    xmlscan::nameWord(kParamFields[6]), xmlscan::nameWord(kParamFields[7]), xmlscan::nameWord(kParamFields[8])};

// The caller has to rule out -1, since each value outside 0 to 7 ends up in Name. Numbers that
// can't be read keep the field's old value, while texts are replaced even by an empty one.
void setParamField(TDBParam &p, int f, std::string_view t) {
    switch (f) {
    case 0:
        parseInt(t, p.ParID);
        break;
    case 1:
        parseInt(t, p.Key.StId);
        break;
    case 2:
        parseInt(t, p.Key.Type);
        break;
    case 3:
        parseInt(t, p.Key.GrId);
        break;
    case 4:
        parseInt(t, p.Key.PsId);
        break;
    case 5:
        parseInt(t, p.ValType);
        break;
    case 6:
        p.TypeName = t;
        break;
    case 7:
        p.Cipher = t;
        break;
    default:
        p.Name = t;
        break;
    }
}

// A settings file's parameters read straight from its text when the whole text is a well-formed
// document in plain form (an optional declaration, one root element, elements with attributes and
// text, no comments, sections, declarations or instructions). The readers' "Params" lists are
// those of the root and of every element of a read node's first "Groups", recursively; each one
// is the node's first "Params" and comes before its first "Groups", so the lists come in the
// order the readers take them. Each parameter is what TDBParam::LoadFromXML reads from the
// element. The lists' contents are then cut from the text, which the document parser reads
// without them.
class SettingsScan {
  public:
    // The text has to end with a zero byte at its size, which preReadParams puts there. read()
    // leaves the text unchanged; cut() may be called only after read() has returned true.
    SettingsScan(char *text, size_t size, PreReadParams &out) : text_(text), end_(text + size), out_(out) {}

    bool read() {
        using namespace xmlscan;
        const char *s = text_;
        if (!declaration(s, end_))
            return false;
        s = skipBlanks(s);
        // Returning false here, as elsewhere in the scan, is no error: the file then goes to the
        // document parser whole.
        if (*s != '<')
            return false;
        ++s;
        std::string_view root;
        bool empty = false;
        if (!name(s, root) || !skipAttributes(s, end_, empty))
            return false;
        if (!empty) {
            // The root is treated like a group: its own Params and Groups are read.
            open_.push_back({root, Kind::Reading, s});
            if (!content(s))
                return false;
        }
        // Only blanks may follow the root. A zero byte inside the text stops the scan early and
        // fails this comparison too.
        return skipBlanks(s) == end_;
    }

    // Removes the lists' contents from the text; its new size.
    size_t cut() {
        // The kept pieces are moved together within the same buffer. The tags stay, so
        // <Params><Par/></Params> becomes <Params></Params> and loadParams still finds an element
        // to take a list for.
        char *to = text_;
        const char *from = text_;
        // The cuts come in text order and don't overlap, because a Params list can't contain
        // another one. A single pass forward is therefore enough.
        for (const auto &[b, e] : cuts_) {
            std::memmove(to, from, size_t(b - from));
            to += b - from;
            from = e;
        }
        std::memmove(to, from, size_t(end_ - from));
        to += end_ - from;
        *to = 0;
        return size_t(to - text_);
    }

  private:
    // Reading marks the root or a group, Groups and Params the two lists, Param one parameter.
    // Within Other only the tags are checked, so nothing inside it is taken.
    enum class Kind : uint8_t { Reading, Groups, Params, Param, Other };
    struct Frame {
        std::string_view name;
        Kind kind;
        const char *content; // where its content starts
        // Set once the element's first Params or Groups has been met; later ones with the same
        // name are passed over, as child() finds only the first.
        bool params = false, groups = false;
    };
    char *text_;
    const char *end_;
    PreReadParams &out_;
    std::vector<Frame> open_;
    std::vector<std::pair<const char *, const char *>> cuts_;
    // The parameter being filled. It moves to the newest list when its element ends.
    std::unique_ptr<TDBParam> param_;
    // One bit for each field index already read, so a repeated element has no effect.
    unsigned seen_ = 0;
    size_t next_ = 0; // the field expected next
    // Holds the decoded text of the current field; a view returned by fieldText may point here and
    // lasts until the next decoding.
    std::string value_;

    // A field's text as the parser gives it: none when it is only blanks, the references decoded.
    bool fieldText(const char *b, const char *e, std::string_view &t) {
        // The parser's default mode drops text made only of blanks, so such a field has to come
        // out empty here as well.
        const char *s = b;
        while (s < e && xmlscan::is(*s, xmlscan::kBlank))
            ++s;
        if (s == e) {
            t = {};
            return true;
        }
        // Without references or carriage returns the parser would leave the text as it is, so a
        // view into the file will do. A carriage return matters because the parser normalises line
        // ends.
        if (std::find_if(b, e, [](char c) { return c == '&' || c == '\r'; }) == e) {
            t = {b, size_t(e - b)};
            return true;
        }
        if (!xmlscan::decodeSimple(b, e, value_)) {
            // What the simple decoder can't handle is wrapped in an element and given to pugixml,
            // so the result is the one the document would have had.
            std::string element = "<a>";
            element.append(b, e);
            element += "</a>";
            pugi::xml_document doc;
            if (!doc.load_buffer(element.data(), element.size(), pugi::parse_default, pugi::encoding_utf8))
                return false;
            value_ = doc.first_child().text().get();
        }
        t = value_;
        return true;
    }

    // The nesting is kept in open_ and not in recursive calls, so the depth of the file does not
    // use up the call stack.
    bool content(const char *&s) {
        using namespace xmlscan;
        for (;;) {
            while (*s != '<') {
                // The end of the text with elements still open means it is not well formed.
                if (!*s)
                    return false;
                ++s;
            }
            // Kept because the contents of a list end at the '<' of its closing tag, which is
            // where a cut has to stop.
            const char *lt = s++;
            if (*s == '/') {
                ++s;
                if (!endNameIs(s, end_, open_.back().name))
                    return false;
                s = skipBlanks(s);
                if (*s != '>')
                    return false;
                ++s;
                // Copied, since pop_back destroys the entry that a reference would name.
                const Frame f = open_.back();
                open_.pop_back();
                if (f.kind == Kind::Params)
                    cuts_.push_back({f.content, lt});
                else if (f.kind == Kind::Param)
                    out_.lists.back().push_back(std::move(param_));
                if (open_.empty())
                    return true;
                continue;
            }
            std::string_view n;
            // A parameter's fields come in the writer's order: the next one is tried first.
            const char *nameStart = s;
            // If the guess is right, s is already behind the name and the lookup in paramField is
            // not needed. After the last field next_ is 9 and no guess is made.
            const bool predicted = open_.back().kind == Kind::Param && next_ < std::size(kParamFields) &&
                                   nameIs(s, end_, kParamFields[next_], kParamWords[next_]);
            if (predicted)
                n = {nameStart, size_t(s - nameStart)}; // names of open elements lie in the text
            else if (!name(s, n))
                return false;
            // A reference into open_, which the push_back at the end of the loop may invalidate;
            // it is used only before that.
            Frame &parent = open_.back();
            Kind kind = Kind::Other;
            switch (parent.kind) {
            case Kind::Reading:
                if (!parent.params && sameName(n, "Params")) {
                    if (parent.groups)
                        return false; // its lists would come before this one
                    parent.params = true;
                    kind = Kind::Params;
                    // Made at the opening tag, so an empty Params also gets a list and the count
                    // agrees with the elements loadParams will meet.
                    out_.lists.emplace_back();
                } else if (!parent.groups && sameName(n, "Groups")) {
                    parent.groups = true;
                    kind = Kind::Groups;
                }
                break;
            case Kind::Groups:
                // Each child element of Groups is a group whatever its name, as in loadGroups. The
                // same holds for the children of Params.
                kind = Kind::Reading;
                break;
            case Kind::Params:
                kind = Kind::Param;
                param_ = std::make_unique_for_overwrite<TDBParam>(); // every member has its initialiser
                seen_ = 0;
                next_ = 0;
                break;
            case Kind::Param: {
                const int f = predicted ? int(next_) : paramField(n);
                // An unknown or repeated field leaves the switch with kind Other, and its content
                // is then skipped like that of any other element.
                if (f < 0 || (seen_ & (1u << f)))
                    break;
                seen_ |= 1u << f;
                // Later guesses follow the field really found: after Type, index 2, GrId with
                // index 3 is tried first, even if StId was missing.
                next_ = size_t(f) + 1;
                bool empty = false;
                if (!skipAttributes(s, end_, empty))
                    return false;
                std::string_view t;
                if (!empty) {
                    // Text only, then the field's end.
                    const char *b = s;
                    // A nested element inside a field fails the test after this loop, and the
                    // whole file is left to the document parser.
                    while (*s != '<') {
                        if (!*s)
                            return false;
                        ++s;
                    }
                    const char *e = s;
                    // The comma first moves s past "</" and then compares the closing name with
                    // the one that was opened.
                    if (s[1] != '/' || !(s += 2, endNameIs(s, end_, n)))
                        return false;
                    s = skipBlanks(s);
                    if (*s != '>')
                        return false;
                    ++s;
                    if (!fieldText(b, e, t))
                        return false;
                }
                // A self-closing field arrives here with an empty view: numbers keep their initial
                // value and texts become empty.
                setParamField(*param_, f, t);
                continue;
            }
            case Kind::Other:
                break;
            }
            bool empty = false;
            if (!skipAttributes(s, end_, empty))
                return false;
            // A self-closing element gets no entry in open_. An empty Par still adds a parameter
            // with default values, as TDBParam::LoadFromXML would leave it.
            if (!empty)
                open_.push_back({n, kind, s});
            else if (kind == Kind::Param)
                out_.lists.back().push_back(std::move(param_));
        }
    }
};

bool preReadParams(char *text, size_t size, PreReadParams &pre, size_t &newSize) {
    pre = PreReadParams();
    text[size] = 0; // the buffer has room for it: every scan stops there
    SettingsScan scan(text, size, pre);
    if (!scan.read()) {
        // The scan may have stored some lists before it gave up; they have to go, or the
        // parameters would be there twice.
        pre = PreReadParams();
        return false;
    }
    // Cutting waits until the whole text has been accepted, because a refused text must reach the
    // parser complete.
    newSize = scan.cut();
    pre.active = true;
    return true;
}

} // namespace

void TDBParam::LoadFromXML(const pugi::xml_node &node) {
    // One pass over the elements (a file holds thousands of parameters); the first element of
    // each name counts.
    unsigned seen = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const int f = paramField(c.name());
        // The same rule as in SettingsScan. Both ways of reading have to give equal parameters, so
        // a change to one needs the same change in the other.
        if (f < 0 || (seen & (1u << f)))
            continue;
        seen |= 1u << f;
        setParamField(*this, f, c.text().get());
    }
}

void SaveParamsToXML(const TListDBParams &list, pugi::xml_node parent) {
    // An empty list writes no element, and loadParams takes a missing Params as an empty list.
    if (list.empty())
        return;
    pugi::xml_node ps = add(parent, "Params");
    for (const auto &p : list)
        p->SaveToXML(add(ps, "Par"));
}

namespace {

// What a loaded parameter takes from outside its file: outside the import its catalogue passport
// (found by findPassport, which only reads the catalogue); then, on the main thread in load order,
// the parameter picker's texts and the passport's link to it (a later database's parameter of the
// same passport takes the link over; derived databases link none).
void findPassport(TDBParam &p) {
    // In import mode the link is left open; LinkImportedParams makes it later, when it can drop
    // parameters whose passport is already taken.
    const TJDB *db = p.DB;
    if (PasspTree && !(db && db->Station && db->Station->ImportMode))
        p.Passport = PasspTree->FindPassport(p);
}

void attachPassport(TDBParam &p) {
    // Replaces the texts read from the file when the picker answers, and leaves them when it does
    // not.
    p.FillPassportInfo();
    if (p.Passport && p.DB && p.DB->Type != dbkDerived)
        p.Passport->Param = &p;
}

void attachPassports(TListDBParams &params, TListDBGroups &groups) {
    // A node's own parameters come before those of its groups, the order in which they were
    // loaded. This order decides which of two parameters with the same passport holds the link in
    // the end.
    for (auto &p : params)
        attachPassport(*p);
    for (auto &g : groups)
        attachPassports(g->Params, g->Groups);
}

// The readers of parameters and groups; `attach` false leaves attachPassport to the caller. With
// pre, the parameters were read from the file's text already: a list is taken for each "Params".
void loadParams(TListDBParams &list, const pugi::xml_node &node, TJDB *db, TDBGroup *group, bool attach,
                PreReadParams *pre = nullptr) {
    const pugi::xml_node params = node.child("Params");
    if (pre) {
        if (!params)
            return;
        // Running out of lists is noted, not reported: the caller drops what was loaded and starts
        // again from the document.
        if (pre->next >= pre->lists.size()) {
            pre->mismatch = true;
            return;
        }
        // Each list is handed out once; the reader has to ask in the order of the text, the node's
        // own parameters before its groups.
        TListDBParams &read = pre->lists[pre->next++];
        list.reserve(list.size() + read.size());
        for (auto &p : read) {
            // Set before findPassport, which looks through DB at the station's import mode.
            p->DB = db;
            p->Group = group;
            findPassport(*p);
            if (attach)
                attachPassport(*p);
            list.push_back(std::move(p));
        }
        read.clear();
        return;
    }
    size_t n = 0;
    // Counts text nodes as well, which does no harm as the number only reserves room. With no
    // Params element both loops have nothing to visit.
    for (pugi::xml_node c = params.first_child(); c; c = c.next_sibling())
        ++n;
    list.reserve(list.size() + n);
    for (pugi::xml_node c : params.children()) {
        if (c.type() != pugi::node_element)
            continue;
        auto p = std::make_unique<TDBParam>();
        p->DB = db;
        p->Group = group;
        p->LoadFromXML(c);
        findPassport(*p);
        if (attach)
            attachPassport(*p);
        list.push_back(std::move(p));
    }
}

void loadGroups(TListDBGroups &list, const pugi::xml_node &node, TJDB *db, TDBGroup *parent, bool attach,
                PreReadParams *pre = nullptr);

void loadGroup(TDBGroup &g, const pugi::xml_node &node, bool attach, PreReadParams *pre = nullptr) {
    readText(node, "Name", g.Name);
    readBool(node, "OwnCfg", g.OwnCfg);
    // Without settings of its own the group keeps the copy its constructor took, and EffectiveCfg
    // passes over it.
    if (g.OwnCfg)
        g.Cfg.LoadFromXML(node.child("Cfg"), g.DB->Type);
    // Parameters before groups: with pre the lists are numbered in that order, and swapping the
    // two calls would give groups each other's parameters.
    loadParams(g.Params, node, g.DB, &g, attach, pre);
    loadGroups(g.Groups, node, g.DB, &g, attach, pre);
}

void loadGroups(TListDBGroups &list, const pugi::xml_node &node, TJDB *db, TDBGroup *parent, bool attach,
                PreReadParams *pre) {
    for (pugi::xml_node c : node.child("Groups").children()) {
        if (c.type() != pugi::node_element)
            continue;
        auto g = std::make_unique<TDBGroup>(db, parent);
        // Stays valid while the list grows, because the vector moves the owning pointers and not
        // the groups themselves.
        TDBGroup *raw = g.get();
        list.push_back(std::move(g));
        loadGroup(*raw, c, attach, pre);
    }
}

} // namespace

// For callers outside the file reading: passports and picker texts are attached at once, so this
// belongs on the main thread.
void LoadParamsFromXML(TListDBParams &list, const pugi::xml_node &node, TJDB *db, TDBGroup *group) {
    loadParams(list, node, db, group, true);
}

void SaveGroupsToXML(const TListDBGroups &list, pugi::xml_node parent) {
    if (list.empty())
        return;
    pugi::xml_node gs = add(parent, "Groups");
    for (const auto &g : list)
        g->SaveToXML(add(gs, "Grp"));
}

void LoadGroupsFromXML(TListDBGroups &list, const pugi::xml_node &node, TJDB *db, TDBGroup *parent) {
    loadGroups(list, node, db, parent, true);
}

// Takes a copy as the starting point for own settings. Later changes to the parent or database
// don't reach the copy; EffectiveCfg follows those while OwnCfg is false.
TDBGroup::TDBGroup(TJDB *db, TDBGroup *parent) : DB(db), Parent(parent) {
    if (parent)
        Cfg = parent->Cfg;
    else if (db)
        Cfg = db->Cfg;
}

// The nearest group upwards with OwnCfg decides, and the database if there is none. The reference
// points into that group or database, and DB must not be null for the last step.
const TDBGroupCfg &TDBGroup::EffectiveCfg() const {
    if (OwnCfg)
        return Cfg;
    if (Parent)
        return Parent->EffectiveCfg();
    return DB->Cfg;
}

void TDBGroup::MakeUniqueName() {
    const TListDBGroups &siblings = Parent ? Parent->Groups : DB->Groups;
    // Under a parent "A" with a child "A_1" the next name is "A_2"; at the top level the prefix is
    // a fixed word.
    const std::string base = Parent ? Parent->Name + "_" : std::string("Группа_");
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        // The group itself is left out, so it can keep its own name when it is already in the
        // list. Names are compared among siblings only.
        bool used = std::any_of(siblings.begin(), siblings.end(),
                                [&](const auto &g) { return g.get() != this && g->Name == name; });
        if (!used) {
            Name = name;
            return;
        }
    }
}

// Looks through all levels, so one unnamed subgroup is enough for true.
bool TDBGroup::HasUnnamed() const {
    if (Name.empty())
        return true;
    return std::any_of(Groups.begin(), Groups.end(), [](const auto &g) { return g->HasUnnamed(); });
}

// Has to run before RenumberParams when a group moves to another database, since the new numbers
// come from DB.
void TDBGroup::SetDB(TJDB *db) {
    DB = db;
    for (auto &p : Params)
        p->DB = db;
    for (auto &g : Groups)
        g->SetDB(db);
}

void TDBGroup::ClearParamIds() {
    // While the database's counter is 0, NextParamId starts from the highest ParID in its tree, so
    // ids left from elsewhere would raise the start.
    for (auto &p : Params)
        p->ParID = 0;
    for (auto &g : Groups)
        g->ClearParamIds();
}

void TDBGroup::RenumberParams() {
    // Numbers run through the group's own parameters first and then through each subgroup in turn.
    for (auto &p : Params)
        p->ParID = DB->NextParamId();
    for (auto &g : Groups)
        g->RenumberParams();
}

void TDBGroup::SaveToXML(pugi::xml_node node) const {
    addText(node, "Name", Name);
    addBool(node, "OwnCfg", OwnCfg);
    // DB has to be set here, because its type decides which settings are written.
    if (OwnCfg)
        Cfg.SaveToXML(add(node, "Cfg"), DB->Type);
    SaveParamsToXML(Params, node);
    SaveGroupsToXML(Groups, node);
}

void TDBGroup::LoadFromXML(const pugi::xml_node &node) {
    loadGroup(*this, node, true);
}

// ---- database ----

TJDB::TJDB(TJStation *station) : Station(station) {
    // Without a station the paths and station ids keep their defaults. The main and reserve files
    // get different names, so the two connections don't point to one file.
    if (station) {
        Comments = "База данных проекта \"" + station->ProjectName + "\"";
        IBMainCfg.ServerStationId = station->ID;
        IBReservCfg.ServerStationId = station->ID;
        IBMainCfg.FileName = station->ProjectFolder + "Base/jdb.fdb";
        IBReservCfg.FileName = station->ProjectFolder + "Base/jdb_r.fdb";
        ArchiveCfg.ServerStationId = station->ID;
        ArchiveCfg.Folder = station->ProjectFolder + "Archives";
    }
    // First day of the month before the current one.
    QDate today = QDate::currentDate();
    // Going to day 1 first avoids trouble with short months: 15 January leads to 1 December of the
    // year before.
    QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    // Stored as days since 1899-12-30, the day count PeriodStart also uses.
    ArchiveCfg.NextStartDate = static_cast<double>(QDate(1899, 12, 30).daysTo(first));
}

void TJDB::MakeUniqueName() {
    for (int n = 1;; ++n) {
        std::string name = "Новая БД " + std::to_string(n);
        // Without a station there is nothing to compare with, so the first number is taken.
        bool used = Station && std::any_of(Station->DBs.begin(), Station->DBs.end(),
                                           [&](const auto &d) { return d.get() != this && d->Name == name; });
        if (!used) {
            Name = name;
            return;
        }
    }
}

std::string TJDB::SettingsFileName() const {
    // The GUID's text is in braces; the 36 characters between them make the file name.
    // TJStation::Save puts the braces back when it matches files with databases.
    std::string g = GUID.toStdString();
    return (Station ? Station->Folder : std::string()) + g.substr(1, 36) + ".xml";
}

bool TJDB::HasUnnamed() const {
    if (Name.empty())
        return true;
    return std::any_of(Groups.begin(), Groups.end(), [](const auto &g) { return g->HasUnnamed(); });
}

namespace {
int32_t countIn(const TListDBGroups &groups) {
    int32_t n = 0;
    for (const auto &g : groups)
        n += static_cast<int32_t>(g->Params.size()) + countIn(g->Groups);
    return n;
}
int32_t maxIn(const TListDBParams &params, const TListDBGroups &groups) {
    // Starts from 0, so an empty tree gives 0 and the first id handed out is 1.
    int32_t m = 0;
    for (const auto &p : params)
        m = std::max(m, p->ParID);
    for (const auto &g : groups)
        m = std::max(m, maxIn(g->Params, g->Groups));
    return m;
}
// Each group's parameters come with the settings in force for that group; those directly under the
// database come with the settings passed in.
void walk(const TListDBParams &params, const TListDBGroups &groups, const TDBGroupCfg &cfg,
          const std::function<void(const TDBParam &, const TDBGroupCfg &)> &f) {
    for (const auto &p : params)
        f(*p, cfg);
    for (const auto &g : groups)
        walk(g->Params, g->Groups, g->EffectiveCfg(), f);
}
} // namespace

int32_t TJDB::CountParams() const { return static_cast<int32_t>(Params.size()) + countIn(Groups); }

int32_t TJDB::NextParamId() {
    // A counter of 0 means not yet known. With ids 3 and 7 in the tree it becomes 7, and the calls
    // return 8, then 9.
    if (ParamId == 0)
        ParamId = maxIn(Params, Groups);
    // The counter is saved with the settings, so after a reload it goes on from there and does not
    // hand out the id of a deleted parameter again.
    return ++ParamId;
}

void TJDB::ForEachParam(const std::function<void(const TDBParam &, const TDBGroupCfg &)> &f) const {
    walk(Params, Groups, Cfg, f);
}

std::string TJDB::SaveSettingsText() const {
    pugi::xml_document doc;
    pugi::xml_node db = doc.append_child("DB");
    addText(db, "GUID", GUID.toStdString());
    addText(db, "Name", Name);
    addText(db, "Comments", Comments);
    addInt(db, "Type", Type);
    if (Type == dbkOrdinary || Type == dbkBackLoading)
        addBool(db, "AutoCreate", AutoCreate);
    // A derived database has a connection string in place of server connections, a reserve and a
    // version.
    if (Type == dbkDerived)
        addText(db, "ConnectionStr", ConnectionStr);
    else {
        IBMainCfg.SaveToXML(add(db, "IBMainCfg"));
        addBool(db, "Reserving", Reserving);
        if (Reserving)
            IBReservCfg.SaveToXML(add(db, "IBReservCfg"));
        addInt(db, "Version", Version);
    }
    if (Type != dbkDerived && Type != dbkManual)
        addBool(db, "Compressed", Compressed);
    if (Type != dbkManual) {
        addBool(db, "LimitStorage", LimitStorage);
        addInt(db, "StorageDays", StorageDays);
    }
    if (Type == dbkOrdinary)
        addBool(db, "NoBreakpoints", NoBreakpoints);
    // Written only when it differs from the default; a missing element then leaves that default on
    // load.
    if ((Type == dbkOrdinary || Type == dbkBackLoading) && BufferLimitMB != kDefaultBufferLimitMB)
        addInt(db, "BufferLimitMB", BufferLimitMB);
    if (Type == dbkOrdinary || Type == dbkBackLoading || Type == dbkDerived)
        Cfg.SaveToXML(add(db, "Cfg"), Type);
    addBool(db, "CreateArchives", CreateArchives);
    if (CreateArchives)
        ArchiveCfg.SaveToXML(add(db, "ArchiveCfg"));
    addInt(db, "ParamId", ParamId);
    // Parameters have to precede the groups: SettingsScan gives up on a node where Groups comes
    // first, and the file would be read the slower way.
    SaveParamsToXML(Params, db);
    SaveGroupsToXML(Groups, db);
    return documentText(doc, false);
}

void TJDB::SaveSettings() {
    std::string error;
    platform::ReplaceOptions options;
    // Access for the file's owner only, since the text can hold the connections with their
    // scrambled passwords.
    options.mode = 0600;
    if (!platform::replaceFile(SettingsFileName(), SaveSettingsText(), options, &error))
        throw std::runtime_error(error);
    // Cleared only after the file has been replaced. If that throws, the database stays marked and
    // the next Save tries again.
    Modified = false;
}

namespace {

// Keeps the error in the database, tells the user, and returns false so that callers can pass the
// result straight on.
bool settingsFailed(TJDB &db, const std::string &text) {
    db.LastError = text;
    const std::string stationName = db.Station ? db.Station->Name : std::string();
    ShowConfigMessage("Ошибка при чтении настроек БД '" + db.Name + "' (станция '" + stationName + "'):\n" + text,
                      "Ошибка!", 16);
    return false;
}

// Reads the settings file into the database, its groups and parameters (with their passports
// found), leaving out what attachPassports adds; changes nothing outside the database. False with
// the error text.
bool readSettingsFile(TJDB &d, std::string &error, bool fromText = true) {
    std::string file = d.SettingsFileName();
    // An imported database is read from a second file beside the usual one, with "_" before its
    // name. TJStation::Save removes that file later.
    if (d.Station && d.Station->ImportMode) {
        QFileInfo fi(QString::fromStdString(file));
        file = (fi.path() + "/_" + fi.fileName()).toStdString();
    }
    if (!QFileInfo::exists(QString::fromStdString(file))) {
        error = "Не найден файл конфигурации БД\n" + file;
        return false;
    }
    pugi::xml_document doc;
    PreReadParams pre;
    if (!parseFile(file, doc, error, fromText ? &pre : nullptr))
        return false;
    // Null when the scan declined; the loaders then take the parameters from the document.
    PreReadParams *lists = pre.active ? &pre : nullptr;
    pugi::xml_node db = doc.document_element();
    std::string guidText;
    // A missing or invalid GUID keeps the one already set, which LoadDBList has taken from the
    // station's list.
    if (childText(db, "GUID", guidText))
        if (auto g = platform::Guid::tryParse(trimmed(guidText)))
            d.GUID = *g;
    readText(db, "Name", d.Name);
    readText(db, "Comments", d.Comments);
    // In normal loading the connections come from DBList.xml; only an import takes them from the
    // settings file.
    if (d.Station && d.Station->ImportMode) {
        d.IBMainCfg.LoadFromXML(db.child("IBMainCfg"));
        readBool(db, "Reserving", d.Reserving);
        if (d.Reserving)
            d.IBReservCfg.LoadFromXML(db.child("IBReservCfg"));
    }
    // Read before everything below that depends on the kind of database.
    readInt(db, "Type", d.Type);
    if (d.Type == dbkOrdinary || d.Type == dbkBackLoading)
        readBool(db, "AutoCreate", d.AutoCreate);
    if (d.Type == dbkDerived)
        readText(db, "ConnectionStr", d.ConnectionStr);
    else {
        readInt(db, "Version", d.Version);
        readBool(db, "Compressed", d.Compressed);
    }
    readBool(db, "LimitStorage", d.LimitStorage);
    readInt(db, "StorageDays", d.StorageDays);
    if (d.Type == dbkOrdinary)
        readBool(db, "NoBreakpoints", d.NoBreakpoints);
    if (d.Type == dbkOrdinary || d.Type == dbkBackLoading) {
        readInt(db, "BufferLimitMB", d.BufferLimitMB);
        // Zero and negative sizes become 1, so the limit is at least one megabyte.
        d.BufferLimitMB = std::max<int32_t>(1, d.BufferLimitMB);
    }
    if (d.Type != dbkMetering && d.Type != dbkManual)
        d.Cfg.LoadFromXML(db.child("Cfg"), d.Type);
    readBool(db, "CreateArchives", d.CreateArchives);
    if (d.CreateArchives)
        d.ArchiveCfg.LoadFromXML(db.child("ArchiveCfg"));
    readInt(db, "ParamId", d.ParamId);
    // Without this a second load, or the retry below, would add the parameters to those already
    // there.
    d.Params.clear();
    d.Groups.clear();
    loadParams(d.Params, db, &d, nullptr, false, lists);
    loadGroups(d.Groups, db, &d, nullptr, false, lists);
    // Too few lists set mismatch and too many leave next short of the end. Either way parameters
    // may sit in the wrong groups, so none of them are kept.
    if (lists && (lists->mismatch || lists->next != lists->lists.size())) {
        // Not expected of the scan; the file is read the usual way.
        d.Params.clear();
        d.Groups.clear();
        // With fromText false no scan is made and lists is null, so the retry can't lead to
        // another one.
        return readSettingsFile(d, error, false);
    }
    return true;
}

} // namespace

bool TJDB::LoadSettings() {
    LastError.clear();
    std::string error;
    if (!readSettingsFile(*this, error))
        return settingsFailed(*this, error);
    // Follows only a successful read, so parameters of a file that failed do not take over
    // passport links.
    attachPassports(Params, Groups);
    Loaded = true;
    return true;
}

// ---- station ----

std::string TJStation::StationFolder(const std::string &projectFolder, int32_t id) {
    // Station 0 uses the common folder itself; station 3 gets JLogger/Station_3/ inside it.
    // projectFolder has to end with a separator.
    if (id == 0)
        return projectFolder + "JLogger/";
    return projectFolder + "JLogger/Station_" + std::to_string(id) + "/";
}

void TJStation::Init(const std::string &projectFolder, int32_t id, const std::string &name) {
    ProjectFolder = projectFolder;
    ID = id;
    Name = name;
    Folder = StationFolder(projectFolder, id);
}

// The station owns the database. The pointer stays valid when more are added, because only the
// owning pointers move.
TJDB *TJStation::AddDB() {
    DBs.push_back(std::make_unique<TJDB>(this));
    return DBs.back().get();
}

bool TJStation::LoadDBList() {
    LastError.clear();
    const std::string file = Folder + "DBList.xml";
    // A station without a list has no databases yet, which is not an error.
    if (!QFileInfo::exists(QString::fromStdString(file)))
        return true;
    auto fail = [&](const std::string &text) {
        LastError = text;
        ShowConfigMessage("Ошибка при чтении списка БД для станции '" + Name + "':\n" + text, "Ошибка!", 16);
        return false;
    };
    pugi::xml_document doc;
    std::string error;
    if (!parseFile(file, doc, error))
        return fail(error);
    // Entries are added to DBs, which is not cleared here, so the list is meant to be read into a
    // station that has none.
    for (pugi::xml_node c : doc.document_element().children()) {
        if (c.type() != pugi::node_element)
            continue;
        TJDB *db = AddDB();
        std::string g;
        if (childText(c, "GUID", g)) {
            auto guid = platform::Guid::tryParse(trimmed(g));
            // A wrong GUID ends the reading, since the settings file could not be found without
            // it. Databases read before it stay in the list.
            if (!guid)
                return fail("Неверный GUID БД: " + g);
            db->GUID = *guid;
        } else {
            // An entry without a GUID gets a new one, and with it a new settings file name.
            db->GUID = platform::Guid::create();
        }
        readText(c, "Name", db->Name);
        readInt(c, "Type", db->Type);
        // Derived databases have no server connections, in this file as in the settings.
        if (db->Type == dbkDerived)
            continue;
        db->IBMainCfg.LoadFromXML(c.child("IBMainCfg"));
        readBool(c, "Reserving", db->Reserving);
        if (db->Reserving)
            db->IBReservCfg.LoadFromXML(c.child("IBReservCfg"));
    }
    return true;
}

bool TJStation::Load() {
    if (!LoadDBList())
        return false;
    // The settings files are read first, one after another; the messages, the parameter picker
    // and the passport links follow, database by database in list order. (More threads would
    // save time but cost more processor time than they save: each one's allocator arena makes
    // its memory afresh.)
    struct Read {
        bool ok = false;
        std::string error;
        // Holds an exception from the reading until the database's turn comes in the second loop.
        std::exception_ptr raised;
    };
    std::vector<Read> reads(DBs.size());
    for (size_t i = 0; i < DBs.size(); ++i) {
        try {
            reads[i].ok = readSettingsFile(*DBs[i], reads[i].error);
        } catch (...) {
            // Caught so that the other files are still read, and the databases before this one are
            // completed first.
            reads[i].raised = std::current_exception();
        }
    }
    bool ok = true;
    for (size_t i = 0; i < DBs.size(); ++i) {
        TJDB &db = *DBs[i];
        db.LastError.clear();
        // Raised at its place in the list: earlier databases are then loaded and reported, later
        // ones are left without links.
        if (reads[i].raised)
            std::rethrow_exception(reads[i].raised);
        if (!reads[i].ok) {
            // settingsFailed returns false and nothing sets ok to true again, so one failure
            // decides the result while the remaining databases are still completed.
            ok = settingsFailed(db, reads[i].error);
            continue;
        }
        // Done in list order, because a later database's parameter takes the link of a shared
        // passport.
        attachPassports(db.Params, db.Groups);
        db.Loaded = true;
    }
    return ok;
}

std::string TJStation::SaveDBListText() const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("DBList");
    for (const auto &db : DBs) {
        pugi::xml_node n = add(root, "DB");
        addText(n, "GUID", db->GUID.toStdString());
        addText(n, "Name", db->Name);
        addInt(n, "Type", db->Type);
        // Matches the loader: for a derived database the entry ends after its type.
        if (db->Type == dbkDerived)
            continue;
        db->IBMainCfg.SaveToXML(add(n, "IBMainCfg"));
        addBool(n, "Reserving", db->Reserving);
        if (db->Reserving)
            db->IBReservCfg.SaveToXML(add(n, "IBReservCfg"));
        addInt(n, "Version", db->Version);
    }
    // The declaration and the conversion belong together: parseFile finds the encoding's name at
    // the start and converts the text back to UTF-8.
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + platform::toCp1251(documentText(doc, true));
}

void TJStation::Save() {
    // Creates missing parent folders as well, and succeeds when the folder is already there.
    if (!QDir().mkpath(QString::fromStdString(Folder)))
        throw std::runtime_error("Не удалось создать папку " + Folder);
    std::string error;
    platform::ReplaceOptions options;
    options.mode = 0600;
    // If this throws, the databases are still marked Modified and ListChanged is still set, so a
    // later Save repeats the work.
    if (!platform::replaceFile(Folder + "DBList.xml", SaveDBListText(), options, &error))
        throw std::runtime_error(error);
    for (auto &db : DBs)
        if (db->Modified)
            db->SaveSettings();
    // Old files are deleted after the new ones are written, so a failed write leaves them on disk.
    if (ListChanged) {
        auto listed = [&](const platform::Guid &g) {
            return std::any_of(DBs.begin(), DBs.end(), [&](const auto &d) { return d->GUID == g; });
        };
        auto in = [](const std::vector<platform::Guid> &v, const platform::Guid &g) {
            return std::find(v.begin(), v.end(), g) != v.end();
        };
        QDir dir(QString::fromStdString(Folder));
        for (const QString &f : dir.entryList(QDir::Files)) {
            if (!f.endsWith(".xml", Qt::CaseInsensitive))
                continue;
            // The last four characters are ".xml", in whatever letter case.
            QString base = f.left(f.size() - 4);
            // Remembered before the mark is removed, since the two sorts of file follow different
            // rules below.
            const bool import = base.startsWith('_');
            if (import)
                base.remove(0, 1);
            auto guid = platform::Guid::tryParse(("{" + base + "}").toStdString());
            // Names that are no GUID, such as DBList.xml, don't belong to a single database and
            // are left alone.
            if (!guid)
                continue;
            // An import file goes once its database has been imported. A settings file goes only
            // if its database was removed and is not in the list again, so one that was taken out
            // and put back keeps its file.
            const bool drop = import ? in(ImportedDBs, *guid) : (in(RemovedDBs, *guid) && !listed(*guid));
            if (drop)
                QFile::remove(dir.filePath(f));
        }
        // Forgotten only now; a Save that threw earlier still has the lists for the next attempt.
        RemovedDBs.clear();
        ImportedDBs.clear();
        ListChanged = false;
    }
}

std::unique_ptr<TJDB> TJStation::TakeDB(TJDB *db) {
    for (auto it = DBs.begin(); it != DBs.end(); ++it)
        if (it->get() == db) {
            // Moved out before the erase, which would otherwise destroy the database.
            std::unique_ptr<TJDB> owned = std::move(*it);
            DBs.erase(it);
            // The settings file stays on disk until the next Save, which uses this entry to find
            // it.
            RemovedDBs.push_back(owned->GUID);
            ListChanged = true;
            return owned;
        }
    // Null means the database is not in this station, and nothing has changed.
    return nullptr;
}

bool TJStation::HasUnnamed() const {
    return std::any_of(DBs.begin(), DBs.end(), [](const auto &d) { return d->HasUnnamed(); });
}

bool TJStation::HasDuplicateNames() const {
    // Compares each pair once; the names have to be equal in every byte, so a difference in letter
    // case makes them distinct.
    for (size_t i = 0; i < DBs.size(); ++i)
        for (size_t j = i + 1; j < DBs.size(); ++j)
            if (DBs[i]->Name == DBs[j]->Name)
                return true;
    return false;
}

// The station found stays owned by the list, so the pointer ends with the list's entry.
TJStation *TListStations::FindStation(int32_t id) const {
    for (const auto &s : *this)
        if (s->ID == id)
            return s.get();
    return nullptr;
}

void LoadProjectArchiveConfig(const std::string &projectFile, TListStations &stations) {
    // Destroys the stations of the project loaded before, so pointers to them and to their
    // databases are invalid afterwards.
    stations.clear();
    const std::string folder = ProjectFolderOf(projectFile);
    std::string projectName;
    // Failing to read the name or the list below does not stop the loading: the name stays empty,
    // and station 0 is there in any case.
    try {
        projectName = GetProjectName(projectFile);
    } catch (...) {
    }
    TStationList list;
    try {
        FillStationsList(projectFile, list);
    } catch (...) {
    }
    // The project's own folder belongs to station 0, so that station is put in front when the list
    // has none.
    if (std::none_of(list.begin(), list.end(), [](const TStationListItem &i) { return i.ID == 0; }))
        list.insert(list.begin(), TStationListItem{"", 0});
    for (const TStationListItem &item : list) {
        // The first entry with an id counts; a second station with the same id would read the same
        // folder again.
        if (stations.FindStation(item.ID))
            continue;
        auto s = std::make_unique<TJStation>();
        s->Init(folder, item.ID, item.Name);
        // Has to be set before Load, because each new TJDB builds its default comment from it.
        s->ProjectName = projectName;
        int32_t ip = 0;
        try {
            ip = GetStationIP(folder, item.ID, false);
        } catch (...) {
        }
        if (ip != 0 && ip != -1)
            s->Address = IPToStr(ip);
        // The result is not needed here: errors have been shown already, and the station joins the
        // list even if some of its databases failed.
        s->Load();
        stations.push_back(std::move(s));
    }
}

// ---- passport catalogue ----

TPasspGroup *PasspTree = nullptr;
// Selects passports for CollectPassports and the visibility tests: 0 takes all, 1 those with a
// parameter, 2 those without one.
int PasspTreeFilter = 0;

TDBParam::~TDBParam() {
    // The passport may be linked to another parameter by now, so the link is cleared only if it
    // still points here.
    if (Passport && Passport->Param == this)
        Passport->Param = nullptr;
}

TJLgPassport::~TJLgPassport() {
    // The reverse of the parameter's destructor: together they let either of two linked objects go
    // first.
    if (Param && Param->Passport == this)
        Param->Passport = nullptr;
}

void TDBParam::FillPassportInfo() {
    if (!ParamPicker || !ParamPicker->Loaded() || !ParamPicker->SPGETPASSPORTINFORMATION)
        return;
    // The picker writes the value type into this state, which is read further down; the head tells
    // it which passport is meant.
    TPasspState state{};
    state.Head = {Key.StId, Key.Type, Key.GrId, Key.PsId};
    TPassportInfo info{};
    // When the picker does not know the passport, the texts and value type from the file stay as
    // they are.
    if (!ParamPicker->SPGETPASSPORTINFORMATION(&state, &info))
        return;
    auto text = [](const char *t) { return t ? platform::fromCp1251(t) : std::string(); };
    ValType = state.ValueType;
    TypeName = text(info.PasspTypeName);
    Cipher = text(info.Cipher);
    Name = text(info.ParamName);
    ZoneName = ParamPicker->GetGroupName(Key.StId, Key.GrId, Key.Type);
}

namespace {
bool matches(const TJLgPassport &p, int filter) {
    return filter == 0 || (filter == 1 && p.Param) || (filter == 2 && !p.Param);
}
// The list that owns the parameter, found through its Group and DB. It gives the old place only as
// long as those two have not been changed.
TListDBParams &listOf(TDBParam &p) { return p.Group ? p.Group->Params : p.DB->Params; }
} // namespace

int32_t TPasspGroup::Count() const { return static_cast<int32_t>(Groups.size() + Passports.size()); }

namespace {
uint64_t passportKey(uint8_t st, uint8_t type, uint8_t group, uint16_t id) {
    // The group takes part in the identity only for types 222 and 223; for the others, passports
    // that differ in group alone are the same.
    const bool controller = type == 222 || type == 223;
    // Each part has its own bits: station from 40, type from 32, group from 16, id below. Station
    // 1, type 222, group 5, id 7 give 0x1DE00050007; with type 2 the group is left out and the key
    // is 0x10200000007.
    return (uint64_t(st) << 40) | (uint64_t(type) << 32) | (uint64_t(controller ? group : 0) << 16) | id;
}
void indexInto(const TPasspGroup &g, std::unordered_map<uint64_t, TJLgPassport *> &index) {
    // emplace keeps the first passport of a key. Own passports come before those of subgroups, so
    // the index finds the same one as the search in FindPassport.
    for (const auto &p : g.Passports)
        index.emplace(passportKey(p->StId, p->Type, p->GrId, p->PsId), p.get());
    for (const auto &s : g.Groups)
        indexInto(*s, index);
}
} // namespace

// To be called when the tree is complete: passports added afterwards are not found until it runs
// again.
void TPasspGroup::BuildIndex() {
    Index_.clear();
    indexInto(*this, Index_);
    Indexed_ = true;
}

TJLgPassport *TPasspGroup::FindPassport(const TDBParam &param) const {
    // With an index its answer is final, also when it is null; the subgroups are not searched.
    if (Indexed_) {
        auto it = Index_.find(passportKey(param.Key.StId, param.Key.Type, param.Key.GrId, param.Key.PsId));
        return it == Index_.end() ? nullptr : it->second;
    }
    // The search has to follow the same rule about groups as passportKey, or results would change
    // once the index is built.
    const bool controller = param.Key.Type == 222 || param.Key.Type == 223;
    for (const auto &p : Passports)
        if (p->StId == param.Key.StId && p->Type == param.Key.Type && p->PsId == param.Key.PsId &&
            (!controller || p->GrId == param.Key.GrId))
            return p.get();
    for (const auto &g : Groups)
        if (TJLgPassport *p = g->FindPassport(param))
            return p;
    return nullptr;
}

// Adds to the list without clearing it, which the recursion relies on, and obeys the global
// filter.
void TPasspGroup::CollectPassports(std::vector<TJLgPassport *> &list) const {
    for (const auto &p : Passports)
        if (matches(*p, PasspTreeFilter))
            list.push_back(p.get());
    for (const auto &g : Groups)
        g->CollectPassports(list);
}

bool TPasspGroup::HasMatching(int filter) const {
    for (const auto &p : Passports)
        if (matches(*p, filter))
            return true;
    for (const auto &g : Groups)
        if (g->HasMatching(filter))
            return true;
    return false;
}

bool TPasspGroup::IsShown() const {
    // Groups with one of these images stay visible even when no passport in them passes the
    // filter.
    if (PasspTreeFilter == 0 || ImageIndex == 7 || ImageIndex == 106 || ImageIndex == 109)
        return true;
    return HasMatching(PasspTreeFilter);
}

// Differs from HasMatching in that a subgroup shown because of its image counts as content too.
bool TPasspGroup::HasShownContent() const {
    for (const auto &g : Groups)
        if (g->IsShown())
            return true;
    return HasMatching(PasspTreeFilter);
}

TDBParam *FindByPassport(const TListDBParams &list, const TJLgPassport *passport) {
    // The test for null matters: parameters without a passport would otherwise match a null
    // argument.
    for (const auto &p : list)
        if (passport && p->Passport == passport)
            return p.get();
    return nullptr;
}

void AddPassport(TListDBParams &list, TJLgPassport *passport, TJDB *db, TDBGroup *group) {
    if (!passport || !db)
        return;
    const bool derived = db->Type == dbkDerived;
    // Outside derived databases a passport has one linked parameter, so adding it a second time
    // moves that parameter instead of making another.
    if (!derived && passport->Param) {
        TDBParam *p = passport->Param;
        if (p->DB != db) {
            // The old database loses the parameter, so its settings have to be saved as well.
            if (p->DB)
                p->DB->Modified = true;
            // Ids are counted separately in each database, so the old number could collide in the
            // new one. A move within one database keeps the id.
            p->ParID = db->NextParamId();
        }
        // Has to come before DB and Group are changed below, as they lead to the list the
        // parameter is in now.
        TListDBParams &from = listOf(*p);
        if (&from != &list) {
            auto it = std::find_if(from.begin(), from.end(), [&](const auto &x) { return x.get() == p; });
            if (it != from.end()) {
                // Ownership is taken before the erase, so the parameter survives the move and the
                // pointer p stays valid.
                std::unique_ptr<TDBParam> owned = std::move(*it);
                from.erase(it);
                list.push_back(std::move(owned));
            }
        }
        p->DB = db;
        p->Group = group;
    } else {
        // A derived database may hold passports that others store, but each one only once in a
        // list.
        if (derived && FindByPassport(list, passport))
            return;
        auto p = std::make_unique<TDBParam>();
        p->DB = db;
        p->Group = group;
        p->ParID = db->NextParamId();
        p->Key = {passport->StId, passport->Type, passport->GrId, passport->PsId};
        p->ValType = passport->ValueType;
        p->Cipher = passport->Cipher;
        // The catalogue's value type and cipher set above remain if the picker can't answer;
        // otherwise its own replace them.
        p->FillPassportInfo();
        p->Passport = passport;
        // A derived database leaves the link free, so the passport can still be given to a
        // database that stores it.
        if (!derived)
            passport->Param = p.get();
        list.push_back(std::move(p));
    }
    db->Modified = true;
}

namespace {
int32_t linkImported(TListDBParams &list) {
    int32_t dropped = 0;
    for (auto it = list.begin(); it != list.end();) {
        TJLgPassport *passport = PasspTree ? PasspTree->FindPassport(**it) : nullptr;
        // A parameter already linked wins over the imported one. This also covers two imported
        // parameters with one passport, of which the first visited stays.
        if (passport && passport->Param) {
            // erase returns the next position, so the iterator is advanced here or at the end of
            // the loop, but not twice.
            it = list.erase(it);
            ++dropped;
            continue;
        }
        (*it)->Passport = passport;
        // Linked at once, so that the following parameters see the passport as taken. A parameter
        // with no catalogue passport is kept without a link.
        if (passport)
            passport->Param = it->get();
        ++it;
    }
    return dropped;
}
int32_t linkImportedGroups(TListDBGroups &groups) {
    int32_t dropped = 0;
    for (auto &g : groups) {
        dropped += linkImported(g->Params);
        dropped += linkImportedGroups(g->Groups);
    }
    return dropped;
}
} // namespace

int32_t TJDB::LinkImportedParams() {
    // The parameters were loaded in import mode without links, so this is the step that ties them
    // to the catalogue.
    const int32_t dropped = linkImported(Params) + linkImportedGroups(Groups);
    if (dropped > 0)
        ShowConfigMessage("При импорте БД '" + Name + "'\n(станция '" + (Station ? Station->Name : std::string()) +
                              "')\n" + std::to_string(dropped) +
                              " параметров не импортировано, т.к.\nдля соответствующих паспортов уже созданы "
                              "параметры в других БД!",
                          "Внимание!", 48);
    return dropped;
}

namespace {
// Fills a group from the picker's browse position; false with the text on an error.
bool fillGroup(TParamPicker &picker, TPasspGroup &group, std::string &error) {
    int32_t count = 0;
    TPasspState **states = nullptr;
    int32_t *images = nullptr;
    // This function reports success with a nonzero result, while ENUMGROUPS2 further down reports
    // it with zero.
    if (picker.ENUMPASSPORTS(&count, &states, &images) == 0 && states) {
        for (int32_t i = 0; i < count; ++i) {
            if (!states[i])
                continue;
            auto p = std::make_unique<TJLgPassport>();
            const TPasspHead &h = states[i]->Head;
            p->StId = h.StationID;
            p->Type = h.PasspType;
            p->GrId = h.GroupID;
            p->PsId = h.PasspID;
            p->ImageIndex = images ? images[i] : -1;
            p->Parent = &group;
            if (picker.SPGETPASSPORTINFORMATION) {
                // A fresh state for the question, because the picker stores the value type in it
                // and the enumerated one should stay as it is.
                TPasspState st{};
                st.Head = h;
                TPassportInfo info{};
                if (picker.SPGETPASSPORTINFORMATION(&st, &info)) {
                    if (info.Cipher)
                        p->Cipher = platform::fromCp1251(info.Cipher);
                    p->ValueType = st.ValueType;
                }
            }
            group.Passports.push_back(std::move(p));
        }
    }
    int32_t groups = 0;
    TPickerTreeItem *items = nullptr;
    // No subgroups, or no answer about them, makes this a group without children and not an error.
    if (picker.ENUMGROUPS2(&groups, &items) != 0 || !items || groups <= 0)
        return true;
    // Remembers where the new subgroups begin, so that only these are entered below.
    const size_t first = group.Groups.size();
    // All subgroups are copied out before the first is entered, since the recursion calls
    // ENUMGROUPS2 again and the items belong to the picker.
    for (int32_t i = 0; i < groups; ++i) {
        auto g = std::make_unique<TPasspGroup>();
        g->Name = items[i].Name ? platform::fromCp1251(items[i].Name) : std::string();
        g->Kind = items[i].Type;
        g->ImageIndex = items[i].ImageIndex;
        g->Parent = &group;
        group.Groups.push_back(std::move(g));
    }
    for (size_t i = first; i < group.Groups.size(); ++i) {
        TPasspGroup &child = *group.Groups[i];
        // The picker is addressed with the name in its own encoding, so the stored UTF-8 text is
        // converted back.
        const std::string name = platform::toCp1251(child.Name);
        // A group that can't be entered stays in the tree without content, and the others are
        // still read.
        if (picker.CHANGEBROWSEPOSITION(1, name.c_str()) != 0)
            continue;
        const bool ok = fillGroup(picker, child, error);
        // The way back is tried even after an error in the child, whose text is then kept. Without
        // it the next group would be looked for in the wrong place, so a failure here ends the
        // reading.
        if (picker.CHANGEBROWSEPOSITION(0, nullptr) != 0 && ok) {
            error = "не удалось вернуться из группы '" + child.Name + "'";
            return false;
        }
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

int32_t BuildPassportTree(TParamPicker &picker) {
    std::string error;
    // The functions are tested before the old tree is freed, so a picker that lacks one leaves the
    // present tree in use.
    if (!picker.CHANGEBROWSEPOSITION || !picker.ENUMPASSPORTS || !picker.ENUMGROUPS2)
        error = "библиотека выбора параметров не загружена";
    else {
        picker.CHANGEBROWSEPOSITION(2, nullptr);
        // The passports' destructors clear the links held by their parameters, so parameters
        // loaded earlier have to be linked again after a rebuild.
        FreePassportTree();
        PasspTree = new TPasspGroup();
        try {
            const bool ok = fillGroup(picker, *PasspTree, error);
            // Built even after an error, so the part of the tree that was read can be searched
            // too.
            PasspTree->BuildIndex();
            if (ok)
                return 0;
        } catch (const std::exception &ex) {
            // The tree stays without an index in this case, and FindPassport falls back to walking
            // through the groups.
            error = ex.what();
        }
    }
    ShowConfigMessage("Ошибка при построении дерева паспортов:\n" + error, "Ошибка!", 16);
    return -1;
}

int32_t BuildPassportTree() { return BuildPassportTree(ParamPickerInstance()); }

void FreePassportTree() {
    delete PasspTree;
    // Loading tests this pointer to see whether there is a catalogue, so it must not keep the
    // address of the deleted tree.
    PasspTree = nullptr;
}
