#pragma once
// Values of metering points without a chart: half-hour powers, instantaneous values and meter
// readings from the metering archive, scaled by the point's ratios; controllers and their points
// from the journal database; journal-record fields. Everything goes through DispAPI, which a
// host fills before any call. Not re-entrant: one call at a time, on the calling thread.
#include "ASCUEaddonUnit.h"
#include "ValElement.h"

#include "Platform/Firebird/Firebird.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RPARAM {
    uint8_t Quality; // 192 a value is present, 0 none
    uint8_t Flags;
    int32_t Ty;
    union {
        float AsFloat;
        uint8_t AsBoolean;
        int32_t AsInteger;
        double AsDateTime;
    };
};
static_assert(sizeof(RPARAM) == 16);
static_assert(offsetof(RPARAM, AsFloat) == 8);

inline constexpr RPARAM HISTORY_HOLE{};

struct THistoryValue {
    double ValueDateTime = 0; // local time
    RPARAM AdirectValue{}, AbackValue{}, RdirectValue{}, RbackValue{};
};
static_assert(sizeof(THistoryValue) == 72);

using THistoryList = std::vector<THistoryValue>;

struct THistoryStruct {
    int32_t RecId = 0;
    TSubTarif Tarif = stSumTarif;
    int32_t ParAd = 0, ParAb = 0, ParRd = 0, ParRb = 0;
    THistoryValue *PHV = nullptr;
};

// Owning list of THistoryStruct with their values.
class TRecIdValues {
  public:
    TRecIdValues() = default;
    TRecIdValues(const TRecIdValues &) = delete;
    TRecIdValues &operator=(const TRecIdValues &) = delete;
    ~TRecIdValues();
    int Add(int32_t recId, TSubTarif tarif);
    THistoryStruct &Get(int index) { return *items_[static_cast<size_t>(index)]; }
    int GetCount() const { return static_cast<int>(items_.size()); }

  private:
    std::vector<THistoryStruct *> items_;
};

struct TRecDate {
    int32_t RecId = 0;
    std::string Caption;
    double DataTime = 0;
    bool Done = false;
};

enum TTypeValuesTUGroup { tugAll, tugHhr, tugTablo, tuTabloTrf, tuCurrent };
enum TStartOf { soStartOfDay, soStartOfMonth, soStartOfYear, soTotal };

// Progress of a list: (index, text).
using TVrProgress = std::function<void(int, const std::string &)>;

// One typed condition of GetUSPDList: a USPDS column, an operator and a bound value.
struct TUSPDFilter {
    std::string Column; // one of UspdsColumns()
    std::string Op;     // "=", "<>", "<", "<=", ">", ">=", "IS NULL", "IS NOT NULL"
    fb::Value Value;
};

// Columns of USPDS a filter or GetUSPDFields may name.
const std::vector<std::string> &UspdsColumns();

// Empties the list.
void ClearDataList(THistoryList &list);
int RetrieveHhr(int32_t point, double first, double last, THistoryList &list, bool applyRatios);
int RetrieveValues(int32_t point, int kind, double first, double last, THistoryList &list, bool currentRatio,
                   bool voltageRatio);
int RetrieveValues(int32_t point, double first, double last, TValStruct &values);
int GetTabloOnStart(TRecIdValues &list, double date, TStartOf start);
int GetTabloOnStartOfDay(int32_t point, double date, THistoryValue &value, TSubTarif tarif);
int GetTabloOnStartOfMonth(int32_t point, double date, THistoryValue &value, TSubTarif tarif);
int GetTabloOnStartOfYear(int32_t point, double date, THistoryValue &value, TSubTarif tarif);
int GetTabloFromStartOfDay(int32_t point, double date, THistoryValue &value, TSubTarif tarif);
int GetTabloFromStartOfMonth(int32_t point, double date, THistoryValue &value, TSubTarif tarif);
int GetTabloFromStartOfYear(int32_t point, double date, THistoryValue &value, TSubTarif tarif);
int GetTabloTotal(int32_t point, double date, THistoryValue &value, TSubTarif tarif);
// Newest sample of the group within the last days; kind gets the value kind of its parameter.
double GetLastFoundData(int32_t point, TTypeValuesTUGroup group, uint32_t days, int &kind);
bool GetLastFoundData(int32_t point, const std::vector<int32_t> &ids, double date, uint32_t days, float &value);
bool GetUSPDList(std::vector<std::string> &list, bool idsOnly, const TVrProgress &progress = {},
                 const std::vector<TUSPDFilter> &filters = {});
int GetTUList(const std::vector<std::string> &controllers, std::vector<std::string> &points,
              const TVrProgress &progress = {});
std::string GetUSPDName(int32_t point);
std::string GetFieldValue(int32_t recId, const std::string &fieldName);
// Column name -> the value as a number in text form; unreadable columns are left out.
bool GetUSPDFields(int32_t controller, const std::vector<std::string> &columns,
                   std::map<std::string, std::string> &values);

// Progress of the day report: the number of report sheets so far.
typedef void (*TCBProgressFunc)(uint32_t count);
// Most report sheets in one book.
extern int SHEETS_COUNT_LIMIT;

// The day report of each record into a copy of the .xlsx template's first sheet. With saveAs the
// book is written there, else into a new file of the temporary folder that the desktop opens.
// Number of report sheets, or -2 (no template), -5 (saving failed), -10 (other failure), with the
// reason in error.
int ToExcel(std::vector<TRecDate> &records, const std::string &templateFile, const std::string &saveAs,
            std::string &error, TCBProgressFunc progress = nullptr);

// Clock of the day-by-day searches (the current local date-time); tests replace it.
void SetVrDbNow(std::function<double()> now);
