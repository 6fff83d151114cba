#pragma once
// The event journals of the meters: the reader that the controller driver runs at the end of its
// poll (page by page through the controller library's history read), and the writer that files
// each new meter event into the group "TUEvents" of the event journal through the server's events
// table.
#include "Jlogic.h"

#include "CommonUnits/ProcessingModule.h"

#include <cstdint>
#include <functional>
#include <string>

namespace dutyascue {

// Text under which an event kind is filed ("Неизвестное событие" outside 0..24).
std::string MeterEventText(int kind);

// Where meter events go.
struct MeterEventTarget {
    const TEventsTable *events = nullptr; // null: nothing is filed
    int32_t group = 0;                    // the group "TUEvents"
    uint8_t station = 0;                  // first byte of the passport key
};

// The passport key of a point's events: the station byte, then the point's record id (int32).
TPasspState MeterEventKey(uint8_t station, int32_t pointId);

// Opens the group "TUEvents" (or creates it); the id, or 0 or less when neither worked.
int32_t OpenMeterEventGroup(const TEventsTable &events);
// The local time of the newest stored event of a point; 0 when there is none.
double LastMeterEventTime(const MeterEventTarget &target, int32_t pointId);
// Files one event (time: the meter's local record time).
bool FileMeterEvent(const MeterEventTarget &target, int32_t pointId, const std::string &pointName, int kind,
                    double localTime);

// Files a point's event. Answers true when filed.
using MeterEventWriter = std::function<bool(int32_t pointId, const std::string &pointName, int kind, double localTime)>;
// The reader for TJlogicCntrl::SetEventReader: every point of the plan from its TU_CFG's newest
// stored event time on, 50 records a page, each record filed once through the writer. now gives
// the local time that ends each window.
TJlogicEventReader MakeMeterEventReader(MeterEventWriter writer, std::function<double()> now);

} // namespace dutyascue
