#pragma once
// Evaluation of a passport's new state against its alarm's group settings: analog zones,
// discrete switching, text messages and the return to norm; raising an event expands its
// template, records it in the events journal and puts it into the active list.
#include <cstdint>
#include <string>

#include "AlarmsTypes.h"
#include "CommonUnits/ProcessingModule.h"

namespace alarms {

class TAlarmsThread;

// What evaluation needs of the module.
struct TEvalContext {
    const TInitRecord *Record = nullptr; // callbacks and the events table (checked at INITIALIZE)
    int32_t AlarmsGroup = -1;
    int32_t MessagesGroup = -1;
    TAlarmsThread *Service = nullptr;
    std::string StationName; // "%s"
};

// The text of "%t" for an event code.
std::string CodeText(int code);
// "%v" of an analog value: fixed point, 3 decimals, 7 significant digits.
std::string FormatAnalog(float value);
// Expands the placeholders of a template (the module's own scanner; nothing else reads it).
std::string ExpandTemplate(const std::string &tpl, const TAlarm &alarm, const TGroupCfg &cfg,
                           const std::string &valueText, int code, const TPasspState &state,
                           const std::string &stationName);

// The caller holds the module lock.
void Evaluate(TEvalContext &ctx, TAlarm &alarm, const TPasspState &state);
void RaiseEvent(TEvalContext &ctx, TAlarm &alarm, const TGroupCfg &cfg, const std::string &valueText, int code,
                const TPasspState &state);

} // namespace alarms
