#pragma once
// The record test of the journal database (CHECK_DOC_REC): one record's XML_ATTRIBUTES against a
// filter set (FILTERS_XML) as the journals frame builds it. Plain C++ over pugixml and the
// journals' filter unit, so that the server-function library links no Qt.
#include <cstddef>
#include <string_view>

namespace tprudf {

// Largest blob the test reads (record and filter set alike).
inline constexpr size_t kMaxDocBlobSize = 16u * 1024 * 1024;

// 1 when the record passes every filter (also with no FILTER element), 0 when one fails, -1 on
// any error: a malformed or too large document, a value or bound that does not convert, a data
// type or filter kind the filter unit does not know. An empty record stands for a record without
// values. 'now' is the moment kinds 8 and 9 compare with (date-time number). Never raises.
int checkDocRecord(std::string_view recordXml, std::string_view filtersXml, double now) noexcept;

} // namespace tprudf
