#pragma once
// Metering vocabulary shared by every metering program: value kinds of a metering point, tariffs and
// reading kinds, the archive address and sample records, and the API record through which a host
// (the journals program, or the analysis program through the journal-database access package)
// hands its journal database, journal ids and callbacks to the metering code.
//
// The API record crosses module boundaries only between our own modules: natural x86-64 layout,
// C calling convention, C types. Text results are windows-1251 texts owned by the callee, valid on
// the calling thread until its next call. Callbacks catch everything inside.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "DA_Types.h"
#include "HxDateTime.h"
#include "Tpracs.h"

namespace platform {
class IniFile;
}

// Value kinds of a metering point; a stored format (archive group ids), never renumbered.
enum typeValuesTU : uint16_t {
    tuVal_P = 10,
    tuVal_Pa = 11,
    tuVal_Pb = 12,
    tuVal_Pc = 13,
    tuVal_Q = 14,
    tuVal_Qa = 15,
    tuVal_Qb = 16,
    tuVal_Qc = 17,
    tuVal_S = 18,
    tuVal_Sa = 19,
    tuVal_Sb = 20,
    tuVal_Sc = 21,
    tuVal_Ua = 50,
    tuVal_Ub = 51,
    tuVal_Uc = 52,
    tuVal_Ia = 53,
    tuVal_Ib = 54,
    tuVal_Ic = 55,
    tuVal_COS = 70,
    tuVal_COSa = 71,
    tuVal_COSb = 72,
    tuVal_COSc = 73,
    tuVal_F = 74,
    tuVal_Adirect = 90,
    tuVal_Aback = 91,
    tuVal_Rdirect = 92,
    tuVal_Rback = 93,
    // Energy readings: 100 * (tariff + 1) + 4 * reading kind + direction (A+, R+, A-, R-).
    tuVal_EAdirectTotal = 100,
    tuVal_ERdirectTotal = 101,
    tuVal_EAbackTotal = 102,
    tuVal_ERbackTotal = 103,
    tuVal_EAdirectDay = 104,
    tuVal_ERdirectDay = 105,
    tuVal_EAbackDay = 106,
    tuVal_ERbackDay = 107,
    tuVal_EAdirectMonth = 108,
    tuVal_ERdirectMonth = 109,
    tuVal_EAbackMonth = 110,
    tuVal_ERbackMonth = 111,
    tuVal_EAdirectYear = 112,
    tuVal_ERdirectYear = 113,
    tuVal_EAbackYear = 114,
    tuVal_ERbackYear = 115,
    tuVal_EAdirectBeginDay = 116,
    tuVal_ERdirectBeginDay = 117,
    tuVal_EAbackBeginDay = 118,
    tuVal_ERbackBeginDay = 119,
    tuVal_EAdirectBeginMonth = 120,
    tuVal_ERdirectBeginMonth = 121,
    tuVal_EAbackBeginMonth = 122,
    tuVal_ERbackBeginMonth = 123,
    tuVal_EAdirectBeginYear = 124,
    tuVal_ERdirectBeginYear = 125,
    tuVal_EAbackBeginYear = 126,
    tuVal_ERbackBeginYear = 127,
    tuVal_EAdirectTotal1 = 200,
    tuVal_ERdirectTotal1 = 201,
    tuVal_EAbackTotal1 = 202,
    tuVal_ERbackTotal1 = 203,
    tuVal_EAdirectDay1 = 204,
    tuVal_ERdirectDay1 = 205,
    tuVal_EAbackDay1 = 206,
    tuVal_ERbackDay1 = 207,
    tuVal_EAdirectMonth1 = 208,
    tuVal_ERdirectMonth1 = 209,
    tuVal_EAbackMonth1 = 210,
    tuVal_ERbackMonth1 = 211,
    tuVal_EAdirectYear1 = 212,
    tuVal_ERdirectYear1 = 213,
    tuVal_EAbackYear1 = 214,
    tuVal_ERbackYear1 = 215,
    tuVal_EAdirectBeginDay1 = 216,
    tuVal_ERdirectBeginDay1 = 217,
    tuVal_EAbackBeginDay1 = 218,
    tuVal_ERbackBeginDay1 = 219,
    tuVal_EAdirectBeginMonth1 = 220,
    tuVal_ERdirectBeginMonth1 = 221,
    tuVal_EAbackBeginMonth1 = 222,
    tuVal_ERbackBeginMonth1 = 223,
    tuVal_EAdirectBeginYear1 = 224,
    tuVal_ERdirectBeginYear1 = 225,
    tuVal_EAbackBeginYear1 = 226,
    tuVal_ERbackBeginYear1 = 227,
    tuVal_EAdirectTotal2 = 300,
    tuVal_ERdirectTotal2 = 301,
    tuVal_EAbackTotal2 = 302,
    tuVal_ERbackTotal2 = 303,
    tuVal_EAdirectDay2 = 304,
    tuVal_ERdirectDay2 = 305,
    tuVal_EAbackDay2 = 306,
    tuVal_ERbackDay2 = 307,
    tuVal_EAdirectMonth2 = 308,
    tuVal_ERdirectMonth2 = 309,
    tuVal_EAbackMonth2 = 310,
    tuVal_ERbackMonth2 = 311,
    tuVal_EAdirectYear2 = 312,
    tuVal_ERdirectYear2 = 313,
    tuVal_EAbackYear2 = 314,
    tuVal_ERbackYear2 = 315,
    tuVal_EAdirectBeginDay2 = 316,
    tuVal_ERdirectBeginDay2 = 317,
    tuVal_EAbackBeginDay2 = 318,
    tuVal_ERbackBeginDay2 = 319,
    tuVal_EAdirectBeginMonth2 = 320,
    tuVal_ERdirectBeginMonth2 = 321,
    tuVal_EAbackBeginMonth2 = 322,
    tuVal_ERbackBeginMonth2 = 323,
    tuVal_EAdirectBeginYear2 = 324,
    tuVal_ERdirectBeginYear2 = 325,
    tuVal_EAbackBeginYear2 = 326,
    tuVal_ERbackBeginYear2 = 327,
    tuVal_EAdirectTotal3 = 400,
    tuVal_ERdirectTotal3 = 401,
    tuVal_EAbackTotal3 = 402,
    tuVal_ERbackTotal3 = 403,
    tuVal_EAdirectDay3 = 404,
    tuVal_ERdirectDay3 = 405,
    tuVal_EAbackDay3 = 406,
    tuVal_ERbackDay3 = 407,
    tuVal_EAdirectMonth3 = 408,
    tuVal_ERdirectMonth3 = 409,
    tuVal_EAbackMonth3 = 410,
    tuVal_ERbackMonth3 = 411,
    tuVal_EAdirectYear3 = 412,
    tuVal_ERdirectYear3 = 413,
    tuVal_EAbackYear3 = 414,
    tuVal_ERbackYear3 = 415,
    tuVal_EAdirectBeginDay3 = 416,
    tuVal_ERdirectBeginDay3 = 417,
    tuVal_EAbackBeginDay3 = 418,
    tuVal_ERbackBeginDay3 = 419,
    tuVal_EAdirectBeginMonth3 = 420,
    tuVal_ERdirectBeginMonth3 = 421,
    tuVal_EAbackBeginMonth3 = 422,
    tuVal_ERbackBeginMonth3 = 423,
    tuVal_EAdirectBeginYear3 = 424,
    tuVal_ERdirectBeginYear3 = 425,
    tuVal_EAbackBeginYear3 = 426,
    tuVal_ERbackBeginYear3 = 427,
    tuVal_end = 1100,
};

enum TSubTarif : uint8_t { stSumTarif, stTarif1, stTarif2, stTarif3, stTarif4, stTarif5, stTarif6, stTarif7, stTarif8 };
enum TTabloKind : uint8_t { tkTotal, tkDay, tkMonth, tkYear, tkBeginDay, tkBeginMonth, tkBeginYear };
enum TEnergyKind : uint8_t { ekActive, ekReactive };
enum TEnergyKindDir : uint8_t { ekActiveDirect, ekActiveBack, ekReactiveDirect, ekReactiveBack };
enum TARdistinct : uint8_t { ardBoth, ardCommon, ardSeparate };
enum TSbytTarif : uint8_t { stTarifSingle, stTarifDay, stTarifNight, stTarifHalfPeak, stTarifPeak };
// TParamType (pt_Any, pt_Analog, pt_Discret) comes from DA_Types.h.
enum TPasspType : uint8_t { ptAnal, ptDisc };

extern const char *const ArrSbytTarifNames[5];
extern const char *const ArrSbytTarifCodes[5];

inline constexpr double ONE_SECOND = 1.0 / 86400.0;
// Passport type of metering-point parameters in the metering archive.
inline constexpr int16_t ASCUE_PASSP_TYPE = 221;

// The request was stopped after its message was shown (or needs none): callers turn it into an
// empty result. Never thrown across a callback or an export.
class EAbort : public std::runtime_error {
  public:
    explicit EAbort(const std::string &text = {}) : std::runtime_error(text) {}
};

// Lists the host fills: append one item each call; Clear empties the list.
typedef struct TAscueTextList {
    void *Context;
    void (*Clear)(void *context);
    void (*Append)(void *context, const char *text); // windows-1251
} TAscueTextList;
typedef struct TAscueIntList {
    void *Context;
    void (*Clear)(void *context);
    void (*Append)(void *context, int32_t value);
} TAscueIntList;

extern "C" {
typedef int32_t (*TAscueRecordFn)(int32_t recId);
typedef uint8_t (*TAscueQueryFn)(void);
typedef const char *(*TAscueRecordTextFn)(int32_t recId);
typedef int32_t (*TAscueGetRecordFieldsFn)(int32_t recId, TAscueTextList *names, TAscueTextList *values,
                                           TAscueIntList *ids);
typedef const char *(*TAscueGetRecFieldValueFn)(int32_t recId, int32_t fieldId);
typedef int32_t (*TAscueGetListTUFn)(int32_t uspdId, TAscueIntList *list);
typedef int32_t (*TAscueGetDBParamsDataUTCFn)(const char *alias, int32_t count, const int32_t *ids, double begin,
                                              double end, TPRDataCallback callback, void *user);
typedef double (*TAscueDateFn)(double);
typedef int32_t (*TAscueGetDBParamIDFn)(const char *alias, const TR_PasspAddr *address);
typedef uint8_t (*TAscueGetKTFn)(int32_t recId, int32_t *ktt, int32_t *ktn);
typedef int32_t (*TAscueAddSamplesUTCFn)(const char *alias, double timeUtc, int32_t count, const int32_t *ids,
                                         const void *samples);
typedef int32_t (*TAscueAddParamFn)(const char *alias, int32_t group, const TR_PasspAddr *address);
typedef int32_t (*TAscueAddTUFn)(int32_t uspdId, int32_t copyId);
typedef uint8_t (*TAscueUserCanAddFn)(uint8_t uspd, const char *userName);
}

// The host API record, in the field order of the metering programs.
struct TASCUEAddonInit {
    uint8_t EditMode;
    void *IBDBDisp; // fb::Attachment of the host's journal data module
    TAscueRecordFn ShowDocRecord;
    TAscueQueryFn ActiveJournalIsTU;
    TAscueRecordTextFn GetDefaultNameTU;
    TAscueGetRecordFieldsFn GetRecordFields;
    TAscueGetRecFieldValueFn GetRecFieldValue;
    TAscueQueryFn ActiveJournalIsUSPD;
    TAscueGetListTUFn GetListTUfromUSPD;
    int32_t IDFieldNameUSPD;
    int32_t IDFieldNameTU;
    TAscueGetDBParamsDataUTCFn GetDBParamsDataUTC;
    TAscueDateFn LocalTimeToUTC;
    TAscueDateFn UTCToLocalTime;
    TAscueGetDBParamIDFn GetDBParamID;
    TAscueRecordTextFn GetDBTPGUID;
    TAscueGetKTFn GetKT;
    TAscueRecordFn TestUSPD;
    TAscueAddSamplesUTCFn AddSamplesUTC;
    TAscueRecordFn GetIdUSPDbyIdTU;
    TAscueAddParamFn TPR_AddParam;
    TAscueRecordFn AddUSPD;
    TAscueAddTUFn AddTU;
    TAscueUserCanAddFn UserCanAddUSPDorTU;
    TAscueRecordFn GetIdPotrByIdTU;
    int32_t IDJrnlUSPD;
    int32_t IDJrnlTU;
    int32_t IDFieldRefUSPD;
    int32_t IDFieldRefPotr;
    int32_t IDFieldKTT;
    int32_t IDFieldKTN;
    int32_t IDFieldWNumber;
    int32_t IDJrnlPotr;
    int32_t IDFieldPotrName;
    int32_t IDFieldPotrDogovor;
    int32_t IDFieldPotrINN;
};
static_assert(offsetof(TASCUEAddonInit, IBDBDisp) == 8);
static_assert(offsetof(TASCUEAddonInit, ShowDocRecord) == 16);
static_assert(offsetof(TASCUEAddonInit, GetListTUfromUSPD) == 64);
static_assert(offsetof(TASCUEAddonInit, IDFieldNameUSPD) == 72);
static_assert(offsetof(TASCUEAddonInit, IDFieldNameTU) == 76);
static_assert(offsetof(TASCUEAddonInit, GetDBParamsDataUTC) == 80);
static_assert(offsetof(TASCUEAddonInit, GetIdPotrByIdTU) == 184);
static_assert(offsetof(TASCUEAddonInit, IDJrnlUSPD) == 192);
static_assert(offsetof(TASCUEAddonInit, IDFieldPotrINN) == 232);
static_assert(sizeof(TASCUEAddonInit) == 240);

// The process-wide record; a host overwrites it whole before any metering window or thread runs.
extern TASCUEAddonInit DispAPI;

void SetVeranProjectFile(const std::string &name);
std::string GetVeranProjectFile();
// The settings file "Ziveredaze/AscueCharts.ini" of the project, or nullptr when it did not exist.
platform::IniFile *GetVeranProjectIniFile();
// Releases the settings object and forgets the project file.
void ResetVeranProjectFile();

// The host connection DispAPI.IBDBDisp answers (connecting it when it is closed); no message.
bool TryDispConnect(bool flag = false, int cursor = 0);

std::string CaptionOf(int code);
std::string TitleOf(int code, bool withTarif);
// Raises EAbort outside 90..93.
std::string TitleOfAsEnergy(int code);
std::string UnitsOf(int code, TARdistinct mode);
uint32_t PhaseColorOf(int code);
uint8_t PQS_Of(int code);
int GetTarifParam(int code, TSubTarif tarif);
// Raises std::runtime_error for codes of 1000 and above.
TSubTarif GetTarif(int code);
bool IsTabloPrm(int code);
TEnergyKind GetEnergyKind(int code);
TEnergyKindDir GetEnergyKindDir(int code);
TTabloKind GetTabloKind(int code);
int GetTabloPar(TEnergyKindDir dir, TTabloKind kind, TSubTarif tarif);
int GetNextParam(int code);
// Archive parameter id of a value kind of a metering point; -1 when none.
int32_t GetParId(int code, int32_t pointId, const std::string &dbId, bool create);
double FileTimeToDateTime(const platform::FILETIME &ft);
std::string GetRecordFieldValue(int32_t recId, const std::string &fieldName);
std::string GetRecordFieldValue(int32_t recId, int32_t fieldId);
int32_t GetRecordFieldIndex(int32_t recId, const std::string &fieldName);
std::string TarifCaption(TSubTarif t);
