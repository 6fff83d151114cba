#pragma once
// The HMI's binding of the archive reader library: 27 names, all required, bound once at start by
// absolute path from the program folder. The host forwards the archive calls to these.
#include "CommonUnits/Tpracs.h"

#include <string>

struct TArchiveSample16;

namespace TPR_access_DLL {

extern decltype(TPRACCESS::INITIALIZE) INITIALIZE;
extern decltype(TPRACCESS::DEINITIALIZE) DEINITIALIZE;
extern decltype(TPRACCESS::SELECTDB) SELECTDB;
extern decltype(TPRACCESS::GETDBINFO) GETDBINFO;
extern decltype(TPRACCESS::SELECTDBPARAMS) SELECTDBPARAMS;
extern decltype(TPRACCESS::SELECTDBPARAMSEX) SELECTDBPARAMSEX;
extern decltype(TPRACCESS::GETDBPARAMINFO) GETDBPARAMINFO;
extern decltype(TPRACCESS::GETDBPARAMSDATA) GETDBPARAMSDATA;
extern decltype(TPRACCESS::GETDBPARAMSDATAUTC) GETDBPARAMSDATAUTC;
using TLimitedData = int32_t (*)(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                                 int32_t points, TPRDataCallback callback, void *user);
extern TLimitedData GETDBPARAMSLIMITEDDATA;
extern TLimitedData GETDBPARAMSLIMITEDDATAUTC;
extern decltype(TPRACCESS::GETDBPARAMSINTEGRAL) GETDBPARAMSINTEGRAL;
extern decltype(TPRACCESS::GETDBPARAMSINTEGRALUTC) GETDBPARAMSINTEGRALUTC;
extern decltype(TPRACCESS::GETDBPARAMTIMESTATUTC) GETDBPARAMTIMESTAT;
extern decltype(TPRACCESS::GETDBPARAMTIMESTATUTC) GETDBPARAMTIMESTATUTC;
extern decltype(TPRACCESS::GETDBPARAMDERANGESTATUTC) GETDBPARAMDERANGESTAT;
extern decltype(TPRACCESS::GETDBPARAMDERANGESTATUTC) GETDBPARAMDERANGESTATUTC;
using TParamByPassp = int32_t (*)(uint8_t station, uint8_t type, uint16_t number, TDBParamRef *ref);
extern TParamByPassp GETDBPARAMBYPASSP;
extern decltype(TPRACCESS::GETDBPARAMBYPASSPEX) GETDBPARAMBYPASSPEX;
extern decltype(TPRACCESS::GETDBPARAMSONESAMPLE) GETDBPARAMSONESAMPLE;
extern decltype(TPRACCESS::GETDBPARAMSONESAMPLEUTC) GETDBPARAMSONESAMPLEUTC;
extern decltype(TPRACCESS::GETDBPARAMSONESAMPLEEXUTC) GETDBPARAMSONESAMPLEEXUTC;
// sample: the 16 bytes by value.
using TAddSample = int32_t (*)(const char *alias, int32_t id, double timeUtc, TArchiveSample16 sample);
extern TAddSample ADDSAMPLEUTC;
using TDeleteSample = int32_t (*)(const char *alias, int32_t id, double timeUtc);
extern TDeleteSample DELETESAMPLEUTC;
extern decltype(TPRACCESS::LOCALTIMETOUTC) LOCALTIMETOUTC;
extern decltype(TPRACCESS::UTCTOLOCALTIME) UTCTOLOCALTIME;
using TDaysStat = int32_t (*)();
extern TDaysStat GETDBDAYSSTAT;

// Loads TPR_access.so of the program folder and binds every name; false when the library or a
// name is missing (nothing is shown).
bool BindTprAccess();
bool BindTprAccessFrom(const std::string &file);
// Frees the library (DEINITIALIZE is the project close's); true when it is unloaded.
bool UnbindTprAccess();
bool Bound();

} // namespace TPR_access_DLL
