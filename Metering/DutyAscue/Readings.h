#pragma once
// What a poll stores: the day and month-start readings of a metering point (INDICATORS of the
// journal database), every enabled value kind as an archive sample, the half-hour average powers
// as archive samples, and the values of all points of a controller as the poll results document
// (USPDS.LAST_GOOD_POLL_RESULTS).
//
// The savers take the data module and the log from their caller: the meter-polling module passes
// its own, the journals program its own.
#include "ControllerConfig.h"
#include "DataModule.h"
#include "Jlogic.h"

#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

class TPRACCESS;

namespace dutyascue {

struct SaverContext {
    TDM &dm;
    TPRACCESS *archive = nullptr; // null: nothing goes to an archive
    std::function<void(const std::string &)> log; // UTF-8
    double today = 0;             // local date of today (00:00)
};

// One archive parameter of a point.
struct TASCUEParam {
    const JLOGIC_PARAM *slot = nullptr;
    int16_t code = 0;
    int32_t pointId = 0;
    std::string pointName;
    std::string longName;
    std::string shortName;
    uint8_t enabled = 0;
};

// Short and long names of a value-kind code (tariff digit and suffix applied); empty for an
// unknown code.
std::string ShortNameOf(int code);
std::string LongNameOf(int code);
// A short name made into an attribute name: " " -> "_", "+" -> "plus", "-" -> "minus".
std::string AttributeNameOf(const std::string &shortName);
// A slot's float value.
float SlotValue(const JLOGIC_PARAM &slot);
bool SlotGood(const JLOGIC_PARAM &slot); // quality 192 and status below 32

// Writes a day reading (a type-2 point's four-digit register unwrapped against its last reading)
// in the caller's transaction.
void SaveDayReading(TDM::Work &w, const TU_REC &point, float &value, int tariff, double date);
// The day and month-start readings of a point with no reading today, in one transaction. The
// number of readings stored; -1 after a database error (rolled back and logged).
int SavePointReadings(SaverContext &c, const TU_REC &point, const JLOGIC_VALUES &values);
// The point's values as archive samples. 0; -1 when the values are not valid or the controller has
// no archive; -666 after an exception.
int BuildPointParams(SaverContext &c, const USPD_REC &uspd, const TU_REC &point, const JLOGIC_VALUES &values,
                     bool skipStartValues);
// Stores the enabled entries at one time: the number stored or found already there; -1 when the
// batch cannot be had. failed is set when the archive refused a batch (it is not counted).
int SavePointSamples(SaverContext &c, std::vector<TASCUEParam> &entries, double localTime, const USPD_REC &uspd,
                     bool checkExisting, bool goodOnly, bool *failed = nullptr);
// The half-hour slices of the points: the number of samples stored.
int SaveHalfHours(SaverContext &c, const USPD_REC &uspd, const std::vector<JLOGIC_HALFHOUR *> &slices,
                  const PointList &points, uint32_t mask, bool *failed = nullptr);
// The point's element of the poll results document. 0; -1 when the values are not valid.
int MapPointValueCodes(pugi::xml_node element, const JLOGIC_VALUES &values);
// The document into the controller's USPDS row (UTF-8, no declaration). 0; -666 on an error.
int SavePollResultsXml(SaverContext &c, const pugi::xml_document &doc, int32_t uspdId);

// "dd.mm.yyyy hh:nn:ss" of a local date-time.
std::string DateTimeText(double localDateTime);

} // namespace dutyascue
