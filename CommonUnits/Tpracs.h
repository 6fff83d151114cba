#pragma once
// Binding of the archive-reading library TPR_access.
#include <cstdint>
#include <string>

#include "DA_Types.h"
#include "ModuleShell.h"

// Archive records (those not yet in DA_Types are declared with the archive's own types).
struct TDBInfoRec;
struct TDBParamInfoRec;
struct TDBParamRef;
struct TParamDataRecord;
struct TSampleRecord;
struct TIntegralRecord;
struct TTimeStatRecord;
struct TDerangeRecord;
struct TR_PasspAddr;

// Callbacks of the data exports: (user data, record) -> continue.
typedef uint8_t (*TPRDataCallback)(void *user, const TParamDataRecord *record);
typedef uint8_t (*TPRSampleCallback)(void *user, const TSampleRecord *record);
typedef uint8_t (*TPRIntegralCallback)(void *user, const TIntegralRecord *record);
typedef uint8_t (*TPRDerangeCallback)(void *user, const TDerangeRecord *record);

enum class TPRACCESSVariant {
    Journals,     // 18 names; failures shown by the message mode
    JournalCode,  // the same 18 names
    MeterPolling, // the same 18 names; a load failure raises, a failed INITIALIZE only leaves the flag clear
    ReportBuilder // 16 names, texts of its own; INITIALIZE gets the shared critical section
};

class TPRACCESS : public TModuleShell {
  public:
    // Loads, binds and initialises the library (from folder when given, else the program folder).
    // Raises only in the meter-polling variant's load failure or in message mode 2.
    explicit TPRACCESS(TPRACCESSVariant variant, const std::string &projectFile = {},
                       uint8_t messageMode = mmMessageBox, void *criticalSection = nullptr,
                       const std::string &folder = {}, QWidget *window = nullptr, const std::string &appTitle = {});
    ~TPRACCESS() override;

    // Russian text of a result code of the library; empty for codes it does not know.
    static std::string ErrorText(int32_t code);

    TPRACCESSVariant Variant;
    void *CriticalSection;

    int32_t (*INITIALIZE)(const char *project, void *criticalSection) = nullptr;
    int32_t (*DEINITIALIZE)() = nullptr;
    const char *(*SELECTDB)(const char *alias, uint8_t alphaFlag, uint8_t alpha) = nullptr;
    int32_t (*GETDBINFO)(const char *alias, TDBInfoRec *info) = nullptr;
    int32_t (*SELECTDBPARAMS)(uint8_t multiple, uint8_t kindFilter, const TDBParamRef *initial,
                              TDBParamInfoRec ***result, uint8_t alphaSwitch, uint8_t alpha) = nullptr;
    int32_t (*SELECTDBPARAMSEX)(const char *alias, uint8_t several, uint8_t kindFilter, const TDBParamRef *initial,
                                TDBParamInfoRec ***result, uint8_t alphaSwitch, uint8_t alpha) = nullptr;
    int32_t (*GETDBPARAMINFO)(const char *alias, int32_t id, TDBParamInfoRec *info) = nullptr;
    int32_t (*GETDBPARAMBYPASSPEX)(uint8_t station, uint8_t type, uint8_t group, uint16_t number,
                                   TDBParamRef *ref) = nullptr;
    int32_t (*GETDBPARAMSDATA)(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                               TPRDataCallback callback, void *user) = nullptr;
    int32_t (*GETDBPARAMSDATAUTC)(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                                  TPRDataCallback callback, void *user) = nullptr;
    int32_t (*GETDBPARAMSINTEGRAL)(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                                   TPRIntegralCallback callback, void *user) = nullptr;
    int32_t (*GETDBPARAMSINTEGRALUTC)(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                                      TPRIntegralCallback callback, void *user) = nullptr;
    int32_t (*GETDBPARAMTIMESTATUTC)(const char *alias, int32_t id, double begin, double end, float upper, float lower,
                                     TTimeStatRecord *stat) = nullptr;
    int32_t (*GETDBPARAMDERANGESTATUTC)(const char *alias, int32_t id, double begin, double end, float upper,
                                        float upperDeadBand, float lower, float lowerDeadBand,
                                        TPRDerangeCallback callback, void *user) = nullptr;
    double (*LOCALTIMETOUTC)(double local) = nullptr;
    double (*UTCTOLOCALTIME)(double utc) = nullptr;
    int32_t (*GETDBPARAMSONESAMPLE)(const char *alias, int32_t count, const int32_t *ids, double time, int32_t mode,
                                    TPRSampleCallback callback, void *user) = nullptr;
    int32_t (*GETDBPARAMSONESAMPLEUTC)(const char *alias, int32_t count, const int32_t *ids, double time, int32_t mode,
                                       TPRSampleCallback callback, void *user) = nullptr;
    int32_t (*GETDBPARAMSONESAMPLEEXUTC)(const char *alias, int32_t count, const int32_t *ids, double moment,
                                         int32_t mode, uint8_t onlyGood, int32_t limitMinutes,
                                         TPRSampleCallback callback, void *user) = nullptr;
    int32_t (*GETDBPARAMSLASTSAMPLEUTC)(const char *alias, int32_t count, const int32_t *ids, double timeUtc,
                                        TParamDataRecord *sample) = nullptr;
    int32_t (*R_GETPARAMID)(const char *alias, const TR_PasspAddr *address) = nullptr;
    int32_t (*R_ADDPARAM)(const char *alias, int32_t group, const TR_PasspAddr *address) = nullptr;
    int32_t (*R_CREATEGROUP)(const char *alias, int32_t group, const char *name, uint8_t ignore) = nullptr;
    int32_t (*R_SETPARAMINFO)(const char *alias, const TR_PasspAddr *address, const TDBParamInfoRec *info) = nullptr;
    // samples: count records of 15 bytes each.
    int32_t (*R_ADDSAMPLESUTC)(const char *alias, double timeUtc, int32_t count, const int32_t *ids,
                               const void *samples) = nullptr;

  protected:
    bool BindFunctions() override;
    void InitModule() override;
    void DeinitModule() override;
    std::string FailureText(Failure failure) const override;
    uint8_t FailureMode(Failure failure) const override;
    bool FreeOnBindFailure() const override { return true; }

  private:
    std::string ProjectLib;
};
