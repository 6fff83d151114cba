#pragma once
// The archive reader TPR_access.so bound into an API record, and one day of half-hour samples
// written through it, for the tests that build charts from a real archive.
#include "ASCUEaddonUnit.h"
#include "Period.h"

#include "DA_Types.h"

#include "Platform/FileTime.h"
#include "Platform/ModuleLoader.h"

#include <functional>

namespace archive_reader {

// The reader's read and time functions in the record; false when one is missing.
inline bool bind(platform::Module &reader, TASCUEAddonInit &api) {
    api.GetDBParamID = reader.function<TAscueGetDBParamIDFn>("R_GETPARAMID");
    api.GetDBParamsDataUTC = reader.function<TAscueGetDBParamsDataUTCFn>("GETDBPARAMSDATAUTC");
    api.LocalTimeToUTC = reader.function<TAscueDateFn>("LOCALTIMETOUTC");
    api.UTCToLocalTime = reader.function<TAscueDateFn>("UTCTOLOCALTIME");
    return api.GetDBParamID && api.GetDBParamsDataUTC && api.LocalTimeToUTC && api.UTCToLocalTime;
}

// The 48 half-hours of the day (local time), value(i) in the i-th, good quality; false when the
// archive refused one.
inline bool writeDay(platform::Module &reader, const TASCUEAddonInit &api, const char *alias, int32_t param,
                     double day, const std::function<float(int)> &value) {
    auto addSamples = reader.function<TAscueAddSamplesUTCFn>("R_ADDSAMPLESUTC");
    if (!addSamples)
        return false;
    for (int i = 0; i < 48; ++i) {
        const double utc = api.LocalTimeToUTC(PeriodInc(ap30MIN, day, i + 1));
        TArchiveSample s{};
        s.TimeStamp = platform::fileTimeFromDateTime(utc);
        s.TagQuality = 192;
        s.ValueType = 1;
        s.Value.AsFloat = value(i);
        if (addSamples(alias, utc, 1, &param, &s) != 0)
            return false;
    }
    return true;
}

} // namespace archive_reader
