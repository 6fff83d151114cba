// Stand-in archive reader: every export of the library, initialisation logged. The query exports
// below answer as scripted by the environment (unset: 0 and no records):
//   STUB_TPR_RESULT        the answer of every scripted query; "a,b,c" answers the first query a,
//                          the second b and every later one c (counted anew when the text changes);
//   STUB_TPR_RECORD_CODES  "id=code,..." the ResultCode of that parameter's integral record or of
//                          its one-sample record, the answer of the time statistics and of the
//                          violations for it;
//   STUB_TPR_SAMPLES       "id,time,value[,quality[,type]];..." samples at UTC times (TDateTime),
//                          delivered by the data query in this order whatever ids it asked for (a
//                          discrete sample's value is its state byte); the one-sample query takes
//                          the latest at or before the moment as left and the first after it as
//                          right, for the ids it asked for, whatever their quality;
//   STUB_TPR_DERANGES      "id,code,time,value[,text];..." violations, delivered for the id asked
//                          for; a text "-" is none (null).
// A computed integral record of parameter id: Quantity = GoodQuantity = id, Sum = 10 id, Average = id,
// PercentChasmTime = 0.75, Authenticity = 1 / id. Each call is logged with its alias and ids.
#include "StubCommon.h"

#include "DA_Types.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

int32_t scriptedResult() {
    static std::mutex lock;
    static std::string seen;
    static size_t calls = 0;
    const char *v = std::getenv("STUB_TPR_RESULT");
    const std::string text = v ? v : "";
    std::lock_guard<std::mutex> guard(lock);
    if (text != seen) {
        seen = text;
        calls = 0;
    }
    std::vector<int32_t> list;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        list.push_back(std::atoi(item.c_str()));
    if (list.empty())
        return 0;
    return list[std::min(calls++, list.size() - 1)];
}

// The fields of the ';'-separated items of a variable, each split at ','.
std::vector<std::vector<std::string>> scriptedItems(const char *name) {
    std::vector<std::vector<std::string>> items;
    const char *v = std::getenv(name);
    std::stringstream in(v ? v : "");
    for (std::string item; std::getline(in, item, ';');) {
        std::vector<std::string> fields;
        std::stringstream f(item);
        for (std::string field; std::getline(f, field, ',');)
            fields.push_back(field);
        if (fields.size() >= 3)
            items.push_back(fields);
    }
    return items;
}

TParamDataRecord sampleOf(const std::vector<std::string> &f) {
    TParamDataRecord r{};
    r.ParamID = std::atoi(f[0].c_str());
    r.RecordTime = std::strtod(f[1].c_str(), nullptr);
    // FILETIME of the same moment: 100 ns since 1601-01-01.
    r.TimeStamp = static_cast<int64_t>((r.RecordTime + 109205.0) * 864000000000.0);
    r.PasspQuality = f.size() > 3 ? static_cast<uint8_t>(std::atoi(f[3].c_str())) : 0;
    r.ValueType = f.size() > 4 ? static_cast<uint8_t>(std::atoi(f[4].c_str())) : vtAnalog;
    const double value = std::strtod(f[2].c_str(), nullptr);
    if (r.ValueType == vtAnalog)
        r.Value.AsFloat = static_cast<float>(value);
    else
        r.Value.AsByte = static_cast<uint8_t>(value);
    return r;
}

std::vector<TParamDataRecord> scriptedSamples() {
    std::vector<TParamDataRecord> samples;
    for (const auto &f : scriptedItems("STUB_TPR_SAMPLES"))
        samples.push_back(sampleOf(f));
    return samples;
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
using SampleCallback = uint8_t (*)(void *, const TSampleRecord *);
using DerangeCallback = uint8_t (*)(void *, const TDerangeRecord *);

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
// The scripted samples first, then the scripted answer: a failure after part of the data.
STUB_EXPORT int32_t GETDBPARAMSDATAUTC(const char *alias, int32_t count, const int32_t *ids, double, double,
                                       DataCallback callback, void *user) {
    logCall("GETDBPARAMSDATAUTC", alias, count, ids);
    for (const TParamDataRecord &r : scriptedSamples())
        if (callback && !callback(user, &r))
            break;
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
STUB_EXPORT int32_t GETDBPARAMDERANGESTATUTC(const char *alias, int32_t id, double, double, float, float, float, float,
                                             DerangeCallback callback, void *user) {
    logCall("GETDBPARAMDERANGESTATUTC", alias, 1, &id);
    const std::map<int32_t, int32_t> codes = scriptedCodes();
    auto c = codes.find(id);
    const int32_t result = c == codes.end() ? scriptedResult() : c->second;
    for (const auto &f : scriptedItems("STUB_TPR_DERANGES")) {
        if (std::atoi(f[0].c_str()) != id || f.size() < 4)
            continue;
        TDerangeRecord r{};
        r.Code = std::atoi(f[1].c_str());
        const std::string text = f.size() > 4 ? f[4] : "scripted violation";
        r.Text = text == "-" ? nullptr : text.c_str();
        r.Sample = sampleOf({f[0], f[2], f[3]});
        r.Min = r.Sample.Value.AsFloat - 1;
        r.Max = r.Sample.Value.AsFloat + 1;
        r.Average = r.Sample.Value.AsFloat;
        if (callback && !callback(user, &r))
            break;
    }
    return result;
}
STUB_PRESENT(GETDBPARAMBYPASSP)
#ifndef STUB_OMIT_GETDBPARAMBYPASSPEX
STUB_PRESENT(GETDBPARAMBYPASSPEX)
#endif
STUB_PRESENT(GETDBPARAMSONESAMPLE)
STUB_PRESENT(GETDBPARAMSONESAMPLEUTC)
#ifndef STUB_OMIT_GETDBPARAMSONESAMPLEEXUTC
// As a database without the newer procedure answers: neither quality nor the window is kept to.
STUB_EXPORT int32_t GETDBPARAMSONESAMPLEEXUTC(const char *alias, int32_t count, const int32_t *ids, double moment,
                                              int32_t, uint8_t, int32_t, SampleCallback callback, void *user) {
    logCall("GETDBPARAMSONESAMPLEEXUTC", alias, count, ids);
    const int32_t result = scriptedResult();
    if (result < 0)
        return result;
    const std::vector<TParamDataRecord> samples = scriptedSamples();
    const std::map<int32_t, int32_t> codes = scriptedCodes();
    for (int32_t i = 0; i < count; ++i) {
        TSampleRecord r{};
        r.ParamID = ids[i];
        const TParamDataRecord *left = nullptr, *right = nullptr;
        for (const TParamDataRecord &s : samples) {
            if (s.ParamID != ids[i])
                continue;
            if (s.RecordTime <= moment && (!left || s.RecordTime > left->RecordTime))
                left = &s;
            if (s.RecordTime > moment && (!right || s.RecordTime < right->RecordTime))
                right = &s;
        }
        if (left)
            r.Left = *left;
        if (right)
            r.Right = *right;
        r.ResultCode = (left ? 1 : 0) | (right ? 2 : 0);
        r.Interpolated = left ? *left : r.Right;
        if (left && right && left->ValueType == vtAnalog)
            r.Interpolated.Value.AsFloat = static_cast<float>(
                left->Value.AsFloat + (right->Value.AsFloat - left->Value.AsFloat) * (moment - left->RecordTime) /
                                          (right->RecordTime - left->RecordTime));
        r.Interpolated.RecordTime = moment;
        auto c = codes.find(ids[i]);
        if (c != codes.end())
            r.ResultCode = c->second;
        if (callback && !callback(user, &r))
            break;
    }
    return result;
}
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
