// Any record blob against any filter set: the record test answers -1, 0 or 1 and never crashes,
// reads out of bounds or runs away. The input is the record, a NUL byte, then the filter set; an
// input without a NUL is tried as both.
#include "Archive/tpr_udf/DocRecCheck.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view all(reinterpret_cast<const char *>(data), size);
    const size_t nul = all.find('\0');
    const std::string_view record = nul == std::string_view::npos ? all : all.substr(0, nul);
    const std::string_view filters = nul == std::string_view::npos ? all : all.substr(nul + 1);
    const double now = 46000.5;
    const int r = tprudf::checkDocRecord(record, filters, now);
    if (r < -1 || r > 1)
        std::abort();
    // The same filter set again (the parsed set is kept per thread) must answer the same.
    if (tprudf::checkDocRecord(record, filters, now) != r)
        std::abort();
    // A well-formed filter set over the fuzzed record.
    static const std::string_view fixed =
        "<FILTERS_XML><FILTER IdDocField=\"1\" DataType=\"8\" FilterType=\"7\"><FILTER_XML Beg=\"1\" End=\"9\"/></FILTER>"
        "<FILTER IdDocField=\"2\" DataType=\"37\" FilterType=\"1\"><FILTER_XML Beg=\"сос\"/></FILTER>"
        "<FILTER IdDocField=\"3\" DataType=\"102\" FilterType=\"10\"><FILTER_XML Beg=\"12\"/></FILTER>"
        "<FILTER IdDocField=\"4\" DataType=\"35\" FilterType=\"9\"><FILTER_XML/></FILTER></FILTERS_XML>";
    const int f = tprudf::checkDocRecord(record, fixed, now);
    if (f < -1 || f > 1)
        std::abort();
    return 0;
}
