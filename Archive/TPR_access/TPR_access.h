/*
 * Declares the C-linkage functions through which a program opens archive databases, looks up their
 * parameters, reads, adds and deletes samples, and gets statistics. Calls take a database alias
 * together with parameter ids or passport addresses, so ids found by the selection and lookup
 * calls feed the reading ones. Bulk results come back through a callback, single records through
 * memory the caller supplies. Times are doubles, and many queries exist in two forms, one of them
 * with the UTC suffix.
 */
#pragma once
// Exports of the archive reader TPR_access.so. Texts are windows-1251, paths the file system's
// bytes. Texts and arrays the library hands out stay valid until the next call of the same
// thread. Every export may be called from any thread.
#include <cstdint>

#include "CommonUnits/DA_Types.h"
#include "CommonUnits/Tpracs.h"

#pragma pack(push, 1)
// A sample as ADDSAMPLEUTC takes it: the 15 stored bytes and one more.
struct TArchiveSample16 {
    // Passed by value to ADDSAMPLEUTC, so its packed size of exactly 16 bytes is part of the
    // binary interface and must not change.
    uint8_t Bytes[16];
};
#pragma pack(pop)

extern "C" {
// C linkage leaves argument types out of the exported name: a caller built against an older
// signature still finds the function and then passes wrong arguments. Change a declaration
// together with its callers.
int32_t INITIALIZE(const char *project, void *criticalSection);
int32_t DEINITIALIZE();
const char *SELECTDB(const char *alias, uint8_t alphaFlag, uint8_t alpha);
int32_t GETDBINFO(const char *alias, TDBInfoRec *info);
// The caller passes the address of its own TDBParamInfoRec ** variable and receives an array of
// pointers. The array belongs to the library, so copy what is needed later.
int32_t SELECTDBPARAMS(uint8_t multiple, uint8_t kindFilter, const TDBParamRef *initial, TDBParamInfoRec ***result,
                       uint8_t alphaSwitch, uint8_t alpha);
int32_t SELECTDBPARAMSEX(const char *alias, uint8_t several, uint8_t kindFilter, const TDBParamRef *initial,
                         TDBParamInfoRec ***result, uint8_t alphaSwitch, uint8_t alpha);
int32_t GETDBPARAMINFO(const char *alias, int32_t id, TDBParamInfoRec *info);
int32_t GETDBPARAMBYPASSP(uint8_t station, uint8_t type, uint16_t number, TDBParamRef *ref);
int32_t GETDBPARAMBYPASSPEX(uint8_t station, uint8_t type, uint8_t group, uint16_t number, TDBParamRef *ref);
int32_t GETDBPARAMSDATA(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                        TPRDataCallback callback, void *user);
// The argument list equals that of GETDBPARAMSDATA, so the compiler cannot catch local times
// passed here.
int32_t GETDBPARAMSDATAUTC(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                           TPRDataCallback callback, void *user);
int32_t GETDBPARAMSLIMITEDDATA(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                               int32_t points, TPRDataCallback callback, void *user);
int32_t GETDBPARAMSLIMITEDDATAUTC(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                                  int32_t points, TPRDataCallback callback, void *user);
int32_t GETDBPARAMSINTEGRAL(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                            TPRIntegralCallback callback, void *user);
int32_t GETDBPARAMSINTEGRALUTC(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                               TPRIntegralCallback callback, void *user);
int32_t GETDBPARAMTIMESTAT(const char *alias, int32_t id, double begin, double end, float upper, float lower,
                           TTimeStatRecord *stat);
int32_t GETDBPARAMTIMESTATUTC(const char *alias, int32_t id, double begin, double end, float upper, float lower,
                              TTimeStatRecord *stat);
// Each limit is followed by its own dead band, unlike the plain upper, lower order of
// GETDBPARAMTIMESTAT. All four are floats, so swapped arguments compile.
int32_t GETDBPARAMDERANGESTAT(const char *alias, int32_t id, double begin, double end, float upper,
                              float upperDeadBand, float lower, float lowerDeadBand, TPRDerangeCallback callback,
                              void *user);
int32_t GETDBPARAMDERANGESTATUTC(const char *alias, int32_t id, double begin, double end, float upper,
                                 float upperDeadBand, float lower, float lowerDeadBand, TPRDerangeCallback callback,
                                 void *user);
int32_t GETDBPARAMSONESAMPLE(const char *alias, int32_t count, const int32_t *ids, double time, int32_t mode,
                             TPRSampleCallback callback, void *user);
int32_t GETDBPARAMSONESAMPLEUTC(const char *alias, int32_t count, const int32_t *ids, double time, int32_t mode,
                                TPRSampleCallback callback, void *user);
int32_t GETDBPARAMSONESAMPLEEXUTC(const char *alias, int32_t count, const int32_t *ids, double moment, int32_t mode,
                                  uint8_t onlyGood, int32_t limitMinutes, TPRSampleCallback callback, void *user);
// Takes a list of ids like the callback queries, but answers into memory the caller must provide.
int32_t GETDBPARAMSLASTSAMPLEUTC(const char *alias, int32_t count, const int32_t *ids, double timeUtc,
                                 TParamDataRecord *sample);
int32_t GETDBDAYSSTAT();
int32_t ADDSAMPLEUTC(const char *alias, int32_t id, double timeUtc, TArchiveSample16 sample);
int32_t DELETESAMPLEUTC(const char *alias, int32_t id, double timeUtc);
// When clocks are set back, one local hour occurs twice, so a local time there does not name a
// single UTC moment.
double LOCALTIMETOUTC(double local);
double UTCTOLOCALTIME(double utc);
int32_t R_GETPARAMID(const char *alias, const TR_PasspAddr *address);
int32_t R_ADDPARAM(const char *alias, int32_t group, const TR_PasspAddr *address);
int32_t R_CREATEGROUP(const char *alias, int32_t group, const char *name, uint8_t ignore);
int32_t R_SETPARAMINFO(const char *alias, const TR_PasspAddr *address, const TDBParamInfoRec *info);
// One time applies to the whole list of ids. The samples pointer is untyped, so nothing checks the
// layout at compile time.
int32_t R_ADDSAMPLESUTC(const char *alias, double timeUtc, int32_t count, const int32_t *ids, const void *samples);
}
