/*
 * Turns the XML_ATTRIBUTES blobs of DOC_RECORDS rows into JournalRecord maps and reads whole
 * numbers out of them. readJournalRecords runs the query and hands each blob that is not null to
 * parseJournalRecord, which copies the root's attributes and then, when asked, those of one child
 * element. pollPriority uses the same parser for a single blob. Numbers go through strictInteger,
 * so a text that is only partly numeric counts as no number.
 */
#include "JournalRecords.h"

#include "CommonUnits/VTDXML.h"

#include <charconv>
#include <stdexcept>

namespace journaldb {

std::string JournalRecord::field(int32_t fieldId) const {
    auto it = fields.find("F" + std::to_string(fieldId));
    return it == fields.end() ? std::string() : it->second;
}

std::optional<int64_t> JournalRecord::descriptorInt(const std::string &name) const {
    auto it = descriptor.find(name);
    return it == descriptor.end() ? std::nullopt : strictInteger(it->second);
}

std::optional<int64_t> strictInteger(const std::string &text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    // from_chars accepts a minus sign but no plus, so the plus is stepped over here: " +7 " gives
    // 7.
    if (b < e && text[b] == '+')
        ++b;
    int64_t v = 0;
    const auto r = std::from_chars(text.data() + b, text.data() + e, v);
    // The number must use up the whole trimmed text: "12a" stops at the a and gives nothing, as do
    // blanks alone and a value too large for int64_t.
    if (b == e || r.ec != std::errc() || r.ptr != text.data() + e)
        return std::nullopt;
    return v;
}

JournalRecord parseJournalRecord(int32_t id, const std::string &xmlAttributes, const std::string &descriptorElement) {
    TVTDXML nav;
    nav.ParseMS_(QByteArray(xmlAttributes.data(), static_cast<qsizetype>(xmlAttributes.size())));
    JournalRecord r;
    r.id = id;
    for (const auto &[name, value] : nav.Attributes())
        if (name.size() > 1 && name[0] == 'F')
            r.fields[name] = value;
    // ToElement moves the cursor to the child, so the root's attributes must be copied before this
    // step.
    if (!descriptorElement.empty() && nav.ToElement(FIRST_CHILD, descriptorElement)) {
        r.hasDescriptor = true;
        for (const auto &[name, value] : nav.Attributes())
            r.descriptor[name] = value;
    }
    return r;
}

std::vector<JournalRecord> readJournalRecords(fb::Transaction &tr, int32_t journalId,
                                              const std::string &descriptorElement,
                                              std::vector<std::string> &problems) {
    std::vector<JournalRecord> out;
    for (const fb::Row &row : tr.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY ID",
                                       {int64_t(journalId)})) {
        if (fb::isNull(row[1]))
            continue;
        const auto id = static_cast<int32_t>(fb::asInt(row[0]));
        try {
            out.push_back(parseJournalRecord(id, fb::asText(row[1]), descriptorElement));
        } catch (const std::exception &e) {
            problems.push_back(std::to_string(id) + ": " + e.what());
        }
    }
    return out;
}

std::optional<int> pollPriority(const std::string &xmlAttributes) {
    const JournalRecord r = parseJournalRecord(0, xmlAttributes, "ASCUE_USPD");
    if (!r.hasDescriptor)
        return std::nullopt;
    auto number = [&](const char *name) -> std::optional<int64_t> {
        auto it = r.descriptor.find(name);
        if (it == r.descriptor.end())
            return std::nullopt;
        auto v = strictInteger(it->second);
        if (!v)
            throw std::invalid_argument(std::string("атрибут ") + name + " не является числом: " + it->second);
        return v;
    };
    // Both attributes are read before the range check, so a Priority that is no integer raises
    // even when TypeUSPD lies outside 1 to 4.
    const std::optional<int64_t> type = number("TypeUSPD");
    const std::optional<int64_t> priority = number("Priority");
    if (!type || *type < 1 || *type > 4)
        return -1;
    return static_cast<int>(priority.value_or(0));
}

} // namespace journaldb
