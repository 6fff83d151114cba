/*
 * Turns the XML catalogue of a station's passports into a list of records and back, and rates a
 * value against a record's borders. Reading runs from the file's bytes through conversion to UTF-8
 * into one parser, which walks types, groups and passports and appends each accepted one to the
 * shared list. A faulty entry costs only itself and a warning; an unreadable file or document
 * stops the load with an error text. Writing rebuilds the tree from the list in its present order,
 * so passports of one type and group should stand next to each other.
 */
#include "TagCatalogue.h"

#include "DA_Types.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/SafeFile.h"

#include <charconv>
#include <pugixml.hpp>
#include <set>
#include <sstream>

namespace {

// Accepts a decimal comma or point, so "2,5" and "2.5" both give 2.5. The whole text must be the
// number: "5 mm", a leading space and an empty text all fail. from_chars ignores the locale, so
// the result does not depend on the computer's regional settings.
bool parseDouble(const char *text, double &out) {
    std::string s(text);
    for (char &c : s)
        if (c == ',')
            c = '.';
    const char *b = s.data();
    const char *e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && b != e;
}

bool parseInt(const char *text, long &out) {
    auto v = platform::IniFile::parseInteger(text);
    if (!v)
        return false;
    out = static_cast<long>(*v);
    return true;
}

// Tells an absent attribute from a malformed one: absent gives nullopt and leaves bad alone,
// malformed gives nullopt and sets bad. bad is never cleared here, so a caller can pass one flag
// through many reads and test it once. An attribute that is present but empty counts as malformed.
std::optional<double> optionalNumber(const pugi::xml_node &n, const char *name, bool &bad) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        return std::nullopt;
    double v = 0;
    if (!parseDouble(a.value(), v)) {
        bad = true;
        return std::nullopt;
    }
    return v;
}

// The classic locale keeps the decimal point and leaves out digit grouping, which parseDouble
// could not read back. Nine significant digits are kept: 1234567.891 is written as 1234567.89.
std::string numberText(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(9);
    out << v;
    return out.str();
}

} // namespace

// Plain joining: the folder must already end with its separator.
std::string TagCatalogue::fileName(const std::string &stationFolder) {
    return stationFolder + "TagCalc.xml";
}

// These names go into the Signal attribute and must match the ones loadFromText compares with, or
// a saved signal would be refused on the next load. None gives an empty text.
const char *TagCatalogue::signalName(TagSignal s) {
    switch (s) {
    case TagSignal::Ramp:
        return "ramp";
    case TagSignal::Sine:
        return "sine";
    case TagSignal::Toggle:
        return "toggle";
    case TagSignal::None:
        break;
    }
    return "";
}

// Alarm borders are tested first because a value beyond them is usually beyond the warning borders
// too. With High1 = 80 and High2 = 90, 95 gives psAboveAlarm and 85 gives psAboveWarning.
// Comparisons are strict, so 80 itself is still psNormal, and a border that is not set is not
// tested.
uint8_t TagCatalogue::statusOf(const TagPassport &p, double value) {
    if (p.alarm.low && value < *p.alarm.low)
        return psBelowAlarm;
    if (p.alarm.high && value > *p.alarm.high)
        return psAboveAlarm;
    if (p.warning.low && value < *p.warning.low)
        return psBelowWarning;
    if (p.warning.high && value > *p.warning.high)
        return psAboveWarning;
    return psNormal;
}

bool TagCatalogue::load(const std::string &path) {
    // Cleared here as well as in loadFromText, because a file that cannot be read returns before
    // that call and would leave the previous catalogue in place.
    passports.clear();
    warnings.clear();
    error.clear();
    auto bytes = platform::readFile(path);
    if (!bytes) {
        error = "Файл " + path + " не найден";
        return false;
    }
    // windows-1251 as the declaration says; a UTF-8 file is taken as it is.
    std::string text = platform::isValidUtf8(*bytes) ? *bytes : platform::fromCp1251(*bytes);
    return loadFromText(text);
}

bool TagCatalogue::loadFromText(const std::string &utf8) {
    passports.clear();
    warnings.clear();
    error.clear();
    pugi::xml_document doc;
    // The text is UTF-8 already: the declaration's encoding is not applied again.
    pugi::xml_parse_result ok = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!ok) {
        // The offset counts bytes of the UTF-8 text, not of the file: a Cyrillic letter takes one
        // byte in windows-1251 and two here, so the position can lie further on than in the file.
        error = std::string("Неверный XML: ") + ok.description() + " (позиция " + std::to_string(ok.offset) + ")";
        return false;
    }
    pugi::xml_node root = doc.child("TagCalc");
    if (!root) {
        error = "Нет корневого элемента TagCalc";
        return false;
    }
    // Back to the default before the attribute is looked at, so that a reused object does not keep
    // the interval of an earlier catalogue.
    driverPollMs = 1000;
    if (pugi::xml_attribute poll = root.attribute("DriverPoll")) {
        long ms = 0;
        if (!parseInt(poll.value(), ms) || ms < 10 || ms > 3600000)
            warnings.push_back(std::string("DriverPoll \"") + poll.value() + "\" пропущен: от 10 до 3600000 мс");
        else
            driverPollMs = int(ms);
    }
    // Shared by all types and groups, so a number repeated in another group of the same type is
    // found as well.
    std::set<uint32_t> seen;
    for (pugi::xml_node t : root.children("PasspType")) {
        long type = 0;
        // The range is checked on the wide integer before narrowing; otherwise 300 would turn into
        // type 44. A missing Id reads as an empty text. A refused type drops all its groups and
        // passports with a single warning.
        if (!parseInt(t.attribute("Id").value(), type) || type < 0 || type > 255 ||
            isControllerPassport(uint8_t(type))) {
            warnings.push_back(std::string("Тип паспорта \"") + t.attribute("Id").value() + "\" пропущен");
            continue;
        }
        for (pugi::xml_node g : t.children("Group")) {
            long group = 0;
            if (!parseInt(g.attribute("Id").value(), group) || group < 0 || group > 255) {
                warnings.push_back(std::string("Группа \"") + g.attribute("Id").value() + "\" пропущена");
                continue;
            }
            for (pugi::xml_node n : g.children("Passport")) {
                TagPassport p;
                p.type = uint8_t(type);
                p.typeName = t.attribute("Name").value();
                p.group = uint8_t(group);
                p.groupName = g.attribute("Name").value();
                long number = 0;
                // Holds the Id as written, so that the warning about an unusable number can still
                // quote it.
                const std::string where = "паспорт " + std::to_string(type) + "/" + n.attribute("Id").value();
                if (!parseInt(n.attribute("Id").value(), number) || number < 0 || number > 65535) {
                    warnings.push_back(where + ": неверный номер");
                    continue;
                }
                p.number = uint16_t(number);
                p.cipher = n.attribute("Cipher").value();
                p.name = n.attribute("Name").value();
                p.unit = n.attribute("Unit").value();
                long kind = 1;
                // A missing Kind means analog (1), but one that is present and outside 1 to 3
                // drops the passport.
                if (n.attribute("Kind") && (!parseInt(n.attribute("Kind").value(), kind) || kind < 1 || kind > 3)) {
                    warnings.push_back(where + ": неверный вид значения");
                    continue;
                }
                p.kind = uint8_t(kind);
                // Collects the faults of all optional attributes below; one malformed number drops
                // the whole passport at the common check.
                bool bad = false;
                p.warning = {optionalNumber(n, "Low1", bad), optionalNumber(n, "High1", bad)};
                p.alarm = {optionalNumber(n, "Low2", bad), optionalNumber(n, "High2", bad)};
                p.scale = {optionalNumber(n, "Low3", bad), optionalNumber(n, "High3", bad)};
                // Only "0" and "false" in any letter case make the passport read-only; any other
                // text leaves it writable.
                if (pugi::xml_attribute w = n.attribute("Writable")) {
                    std::string v = w.value();
                    p.writable = !(v == "0" || platform::IniFile::equalNoCase(v, "false"));
                }
                // For a text passport Value is taken literally; for the other kinds it must be a
                // number, and 0 stays when it is absent.
                if (p.kind == vtText)
                    p.initialText = n.attribute("Value").value();
                else if (auto v = optionalNumber(n, "Value", bad))
                    p.initial = *v;
                std::string signal = n.attribute("Signal").value();
                if (signal.empty())
                    p.signal = TagSignal::None;
                else if (platform::IniFile::equalNoCase(signal, "ramp"))
                    p.signal = TagSignal::Ramp;
                else if (platform::IniFile::equalNoCase(signal, "sine"))
                    p.signal = TagSignal::Sine;
                else if (platform::IniFile::equalNoCase(signal, "toggle"))
                    p.signal = TagSignal::Toggle;
                else
                    bad = true;
                if (auto v = optionalNumber(n, "Period", bad))
                    p.period = *v;
                if (auto v = optionalNumber(n, "Min", bad))
                    p.min = *v;
                if (auto v = optionalNumber(n, "Max", bad))
                    p.max = *v;
                // The fraction is cut off before the limit is checked: 9.9 becomes 9 and is
                // refused.
                if (auto v = optionalNumber(n, "Update", bad))
                    p.updateMs = int(*v);
                // Period and Update are checked even when no signal is set. A text passport may
                // have no signal, a discrete one only toggle, an analog one any of them.
                if (bad || p.period <= 0 || p.updateMs < 10 || (p.kind == vtText && p.signal != TagSignal::None) ||
                    (p.kind == vtDiscrete && (p.signal == TagSignal::Ramp || p.signal == TagSignal::Sine))) {
                    warnings.push_back(where + ": неверные атрибуты");
                    continue;
                }
                // Type in the upper half, number in the lower: type 5, number 12 gives 5 * 65536 +
                // 12 = 327692. The key is entered only after the other checks, so a refused entry
                // does not occupy its number, and of two valid ones the first stays.
                uint32_t key = (uint32_t(p.type) << 16) | p.number;
                if (!seen.insert(key).second) {
                    warnings.push_back(where + ": номер уже занят");
                    continue;
                }
                passports.push_back(std::move(p));
            }
        }
    }
    // Skipped entries do not make the load fail; the caller has to look at warnings.
    return true;
}

std::string TagCatalogue::toText() const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("TagCalc");
    if (driverPollMs != 1000)
        root.append_attribute("DriverPoll") = driverPollMs;
    pugi::xml_node type, group;
    // -1 matches no uint8_t, so the first passport always opens a type and a group.
    int lastType = -1, lastGroup = -1;
    auto setOpt = [](pugi::xml_node n, const char *name, const std::optional<double> &v) {
        if (v)
            n.append_attribute(name) = numberText(*v).c_str();
    };
    // A new element starts whenever the type or group differs from the passport before; nothing is
    // sorted. Types 1, 1, 2, 1 give three PasspType elements, which loadFromText accepts. The
    // names come from the first passport of each run.
    for (const TagPassport &p : passports) {
        if (p.type != lastType) {
            type = root.append_child("PasspType");
            type.append_attribute("Id") = p.type;
            type.append_attribute("Name") = p.typeName.c_str();
            lastType = p.type;
            // The next type may begin with the same group number; without the reset its passport
            // would land in the previous type's Group element.
            lastGroup = -1;
        }
        if (p.group != lastGroup) {
            group = type.append_child("Group");
            group.append_attribute("Id") = p.group;
            group.append_attribute("Name") = p.groupName.c_str();
            lastGroup = p.group;
        }
        pugi::xml_node n = group.append_child("Passport");
        n.append_attribute("Id") = p.number;
        n.append_attribute("Cipher") = p.cipher.c_str();
        n.append_attribute("Name") = p.name.c_str();
        n.append_attribute("Kind") = p.kind;
        n.append_attribute("Unit") = p.unit.c_str();
        setOpt(n, "Low1", p.warning.low);
        setOpt(n, "High1", p.warning.high);
        setOpt(n, "Low2", p.alarm.low);
        setOpt(n, "High2", p.alarm.high);
        setOpt(n, "Low3", p.scale.low);
        setOpt(n, "High3", p.scale.high);
        n.append_attribute("Writable") = p.writable ? "1" : "0";
        n.append_attribute("Value") = p.kind == vtText ? p.initialText.c_str() : numberText(p.initial).c_str();
        // Without a signal these attributes are left out, and a reload gives the defaults for
        // them.
        if (p.signal != TagSignal::None) {
            n.append_attribute("Signal") = signalName(p.signal);
            n.append_attribute("Period") = numberText(p.period).c_str();
            n.append_attribute("Min") = numberText(p.min).c_str();
            n.append_attribute("Max") = numberText(p.max).c_str();
            n.append_attribute("Update") = p.updateMs;
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    // The header names the encoding of the file that save writes, while the returned text is still
    // UTF-8. pugixml's own declaration is switched off so that there is only one.
    std::string head = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";
    return head + out.str();
}

bool TagCatalogue::save(const std::string &path, std::string *errorOut) const {
    return platform::replaceFile(path, platform::toCp1251(toText()), {}, errorOut);
}
