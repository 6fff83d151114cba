#include "DocRecCheck.h"

#include "CommonUnits/XmlBytes.h"
#include "JournalFilters.h"

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace tprudf {

namespace {

struct Filter {
    std::string attr; // "F" + field id
    int32_t dataType = 0;
    int32_t kind = 0;
    std::string begin, end;
};

bool knownType(int32_t t) {
    switch (t) {
    case 8:
    case 10:
    case 12:
    case 13:
    case 35:
    case 37:
    case 38:
    case 100:
    case 102:
    case 130: return true;
    default: return false;
    }
}

bool readIntAttr(const pugi::xml_node &n, const char *name, int32_t &out) {
    const pugi::xml_attribute a = n.attribute(name);
    return a && journalfilters::tryReadInt(a.value(), out);
}

// The filter set, parsed once per text: GET_DOC_RECORDS hands the same set for every record.
struct FilterSet {
    std::string bytes;
    bool valid = false;
    std::vector<Filter> filters;
};

bool parseFilters(std::string_view bytes, FilterSet &set) {
    set.bytes.assign(bytes.data(), bytes.size());
    set.filters.clear();
    set.valid = false;
    pugi::xml_document doc;
    std::string error;
    if (!loadXmlBytes(doc, set.bytes, error))
        return false;
    const pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "FILTERS_XML") != 0)
        return false;
    for (pugi::xml_node n = root.child("FILTER"); n; n = n.next_sibling("FILTER")) {
        Filter f;
        int32_t id = 0;
        if (!readIntAttr(n, "IdDocField", id) || !readIntAttr(n, "DataType", f.dataType) ||
            !readIntAttr(n, "FilterType", f.kind))
            return false;
        if (!knownType(f.dataType) || f.kind < journalfilters::Contains || f.kind > journalfilters::NotContains)
            return false;
        f.attr = "F" + std::to_string(id);
        // The filter's own document: its root element, with the bounds Beg and End.
        const pugi::xml_node values = n.find_child([](const pugi::xml_node &c) { return c.type() == pugi::node_element; });
        if (values) {
            f.begin = values.attribute("Beg").value();
            f.end = values.attribute("End").value();
        }
        set.filters.push_back(std::move(f));
    }
    set.valid = true;
    return true;
}

// A reference field holds the ids of the referenced records joined by ","; the filter's Beg is the
// chosen record's id. Contains: Beg is one of them; not contains: it is none of them. -1 when an
// id does not read.
int matchReference(std::string_view value, int32_t kind, std::string_view begin) {
    std::string_view b = begin;
    while (!b.empty() && b.front() == ' ')
        b.remove_prefix(1);
    while (!b.empty() && b.back() == ' ')
        b.remove_suffix(1);
    bool found = false;
    if (b.empty()) {
        // Nothing chosen: like the text test with an empty bound.
        found = false;
    } else {
        int32_t wanted = 0;
        if (!journalfilters::tryReadInt(b, wanted))
            return -1;
        size_t at = 0;
        while (at <= value.size() && !value.empty()) {
            size_t comma = value.find(',', at);
            if (comma == std::string_view::npos)
                comma = value.size();
            int32_t id = 0;
            if (!journalfilters::tryReadInt(value.substr(at, comma - at), id))
                return -1;
            if (id == wanted) {
                found = true;
                break;
            }
            at = comma + 1;
        }
    }
    if (kind == journalfilters::NotContains)
        return b.empty() ? (value.empty() ? 0 : 1) : (found ? 0 : 1);
    if (kind == journalfilters::Contains)
        return b.empty() ? (value.empty() ? 1 : 0) : (found ? 1 : 0);
    // The other kinds compare the id list as text.
    return journalfilters::matchText(value, kind, begin) ? 1 : 0;
}

} // namespace

int checkDocRecord(std::string_view recordXml, std::string_view filtersXml, double now) noexcept {
    try {
        if (recordXml.size() > kMaxDocBlobSize || filtersXml.size() > kMaxDocBlobSize)
            return -1;
        thread_local FilterSet set;
        if (!set.valid || set.bytes.size() != filtersXml.size() ||
            std::memcmp(set.bytes.data(), filtersXml.data(), filtersXml.size()) != 0) {
            if (!parseFilters(filtersXml, set))
                return -1;
        }
        pugi::xml_document doc;
        pugi::xml_node record;
        if (!recordXml.empty()) {
            std::string error;
            if (!loadXmlBytes(doc, std::string(recordXml), error))
                return -1;
            record = doc.document_element();
            if (!record)
                return -1;
        }
        for (const Filter &f : set.filters) {
            const char *value = "";
            if (record) {
                if (f.dataType == 100 || f.dataType == 130)
                    value = record.child(f.attr.c_str()).attribute("Description").value();
                else
                    value = record.attribute(f.attr.c_str()).value();
            }
            int pass = 0;
            if (f.dataType == 102)
                pass = matchReference(value, f.kind, f.begin);
            else
                pass = journalfilters::matchValue(f.dataType, value, f.kind, f.begin, f.end, now) ? 1 : 0;
            if (pass != 1)
                return pass;
        }
        return 1;
    } catch (...) {
        // A value or bound that does not convert, memory, anything else.
        return -1;
    }
}

} // namespace tprudf
