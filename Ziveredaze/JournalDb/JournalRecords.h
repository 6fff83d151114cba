#pragma once
// Journal records as the metering readers see them: the field values of XML_ATTRIBUTES (the
// root's attributes "F" + field id) and the attributes of one descriptor element (ASCUE_USPD of a
// controller record, ASCUE_TU of a metering point). One reading of the record blob for the
// journals, the meter poller and the parameter picker.
#include "Platform/Firebird/Firebird.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace journaldb {

struct JournalRecord {
    int32_t id = 0;
    std::map<std::string, std::string> fields; // "F<id>" -> value (UTF-8)
    bool hasDescriptor = false;
    std::map<std::string, std::string> descriptor;

    std::string field(int32_t fieldId) const;
    // A descriptor attribute as a decimal integer; nothing when it is absent or no integer.
    std::optional<int64_t> descriptorInt(const std::string &name) const;
};

// Raises for a document that does not parse.
JournalRecord parseJournalRecord(int32_t id, const std::string &xmlAttributes, const std::string &descriptorElement);

// The records of a journal in id order; a record without XML is left out, one that does not parse
// adds "<id>: <reason>" to problems.
std::vector<JournalRecord> readJournalRecords(fb::Transaction &tr, int32_t journalId,
                                              const std::string &descriptorElement,
                                              std::vector<std::string> &problems);

// A decimal integer with optional sign and blanks around it, nothing else.
std::optional<int64_t> strictInteger(const std::string &text);

// The poll priority of a controller record: nothing without ASCUE_USPD; -1 when its TypeUSPD is
// missing or lies outside 1 to 4; else Priority, 0 without it. Raises when TypeUSPD or Priority is
// present but no integer.
std::optional<int> pollPriority(const std::string &xmlAttributes);

} // namespace journaldb
