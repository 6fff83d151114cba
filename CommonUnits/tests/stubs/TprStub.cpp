// Stand-in archive reader: every export of the library, initialisation logged. The query exports
// below answer as scripted by the environment (unset: 0 and no records):
//   STUB_TPR_RESULT        the answer of every scripted query;
//   STUB_TPR_RECORD_CODES  "id=code,..." the ResultCode of that parameter's integral record, and the
//                          answer of the time statistics for it.
// A computed integral record of parameter id: Quantity = GoodQuantity = id, Sum = 10 id, Average = id,
// PercentChasmTime = 0.75, Authenticity = 1 / id. Each call is logged with its alias and ids.
#include "StubCommon.h"

#include "DA_Types.h"

#include <map>
#include <string>

namespace {

int32_t scriptedResult() {
    const char *v = std::getenv("STUB_TPR_RESULT");
    return v ? std::atoi(v) : 0;
}

std::map<int32_t, int32_t> scriptedCodes() {
    std::map<int32_t, int32_t> codes;
    const char *v = std::getenv("STUB_TPR_RECORD_CODES");
    for (const char *p = v; p && *p;) {
        char *end = nullptr;
        const long id = std::strtol(p, &end, 10);
        if (end == p || *end != '=')
            break;
        p = end + 1;
        codes[int32_t(id)] = int32_t(std::strtol(p, &end, 10));
        p = *end == ',' ? end + 1 : end;
        if (*end != ',')
            break;
    }
    return codes;
}

void logCall(const char *name, const char *alias, int32_t count, const int32_t *ids) {
    std::string line = std::string(name) + " " + (alias ? alias : "");
    for (int32_t i = 0; ids && i < count; ++i)
        line += " " + std::to_string(ids[i]);
    stubLog(line.c_str());
}

using IntegralCallback = uint8_t (*)(void *, const TIntegralRecord *);
using DataCallback = uint8_t (*)(void *, const TParamDataRecord *);

int32_t integral(const char *name, const char *alias, int32_t count, const int32_t *ids, IntegralCallback callback,
                 void *user) {
    logCall(name, alias, count, ids);
    const int32_t result = scriptedResult();
    if (result < 0 || !callback)
        return result;
    const std::map<int32_t, int32_t> codes = scriptedCodes();
    for (int32_t i = 0; i < count; ++i) {
        TIntegralRecord r{};
        r.ParamID = ids[i];
        auto c = codes.find(ids[i]);
        r.ResultCode = c == codes.end() ? 0 : c->second;
        r.ResultText = r.ResultCode ? "scripted error" : "";
        if (r.ResultCode == 0) {
            r.Quantity = r.GoodQuantity = ids[i];
            r.Sum = TExtended80::fromDouble(10.0 * ids[i]);
            r.Average = TExtended80::fromDouble(ids[i]);
            r.PercentChasmTime = TExtended80::fromDouble(0.75);
            r.Authenticity = TExtended80::fromDouble(1.0 / ids[i]);
        }
        if (!callback(user, &r))
            break;
    }
    return result;
}

} // namespace

STUB_EXPORT int32_t INITIALIZE(const char *project, void *cs) {
    stubLog((std::string("INITIALIZE ") + (project ? project : "") + (cs ? " cs" : " none")).c_str());
    return stubInitResult();
}
STUB_EXPORT int32_t DEINITIALIZE() {
    stubLog("DEINITIALIZE");
    return 0;
}
STUB_EXPORT double LOCALTIMETOUTC(double t) {
    return t - 1.0 / 24;
}
STUB_EXPORT double UTCTOLOCALTIME(double t) {
    return t + 1.0 / 24;
}
STUB_PRESENT(SELECTDB)
STUB_PRESENT(GETDBINFO)
STUB_PRESENT(SELECTDBPARAMS)
STUB_PRESENT(SELECTDBPARAMSEX)
STUB_PRESENT(GETDBPARAMINFO)
STUB_PRESENT(GETDBPARAMSDATA)
STUB_EXPORT int32_t GETDBPARAMSDATAUTC(const char *alias, int32_t count, const int32_t *ids, double, double,
                                       DataCallback, void *) {
    logCall("GETDBPARAMSDATAUTC", alias, count, ids);
    return scriptedResult();
}
STUB_PRESENT(GETDBPARAMSLIMITEDDATA)
STUB_PRESENT(GETDBPARAMSLIMITEDDATAUTC)
#ifndef STUB_OMIT_GETDBPARAMSINTEGRAL
STUB_EXPORT int32_t GETDBPARAMSINTEGRAL(const char *alias, int32_t count, const int32_t *ids, double, double,
                                        IntegralCallback callback, void *user) {
    return integral("GETDBPARAMSINTEGRAL", alias, count, ids, callback, user);
}
#endif
STUB_EXPORT int32_t GETDBPARAMSINTEGRALUTC(const char *alias, int32_t count, const int32_t *ids, double, double,
                                           IntegralCallback callback, void *user) {
    return integral("GETDBPARAMSINTEGRALUTC", alias, count, ids, callback, user);
}
STUB_PRESENT(GETDBPARAMTIMESTAT)
STUB_EXPORT int32_t GETDBPARAMTIMESTATUTC(const char *alias, int32_t id, double, double, float, float,
                                          TTimeStatRecord *stat) {
    logCall("GETDBPARAMTIMESTATUTC", alias, 1, &id);
    const std::map<int32_t, int32_t> codes = scriptedCodes();
    auto c = codes.find(id);
    const int32_t result = c == codes.end() ? scriptedResult() : c->second;
    if (result == 0 && stat) {
        *stat = TTimeStatRecord{};
        stat->Quantity = stat->GoodQuantity = id;
        stat->GoodInCondQuantity = id - 1;
        stat->Reliability = TExtended80::fromDouble(1.0 / id);
    }
    return result;
}
STUB_PRESENT(GETDBPARAMDERANGESTAT)
STUB_PRESENT(GETDBPARAMDERANGESTATUTC)
STUB_PRESENT(GETDBPARAMBYPASSP)
#ifndef STUB_OMIT_GETDBPARAMBYPASSPEX
STUB_PRESENT(GETDBPARAMBYPASSPEX)
#endif
STUB_PRESENT(GETDBPARAMSONESAMPLE)
STUB_PRESENT(GETDBPARAMSONESAMPLEUTC)
#ifndef STUB_OMIT_GETDBPARAMSONESAMPLEEXUTC
STUB_PRESENT(GETDBPARAMSONESAMPLEEXUTC)
#endif
STUB_PRESENT(GETDBPARAMSLASTSAMPLEUTC)
#ifndef STUB_OMIT_ADDSAMPLEUTC
STUB_PRESENT(ADDSAMPLEUTC)
#endif
STUB_PRESENT(DELETESAMPLEUTC)
#ifndef STUB_OMIT_GETDBDAYSSTAT
STUB_PRESENT(GETDBDAYSSTAT)
#endif
STUB_PRESENT(R_GETPARAMID)
STUB_PRESENT(R_ADDPARAM)
STUB_PRESENT(R_CREATEGROUP)
STUB_PRESENT(R_SETPARAMINFO)
#ifndef STUB_OMIT_R_ADDSAMPLESUTC
STUB_PRESENT(R_ADDSAMPLESUTC)
#endif
