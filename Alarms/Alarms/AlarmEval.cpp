/*
 * Decides what a new reading of a passport means for its alarm and carries out the consequences.
 * Evaluate compares the reading with the one remembered in the alarm, chooses an event code from
 * the group's effective settings and calls RaiseEvent, or only ends the active alarm. RaiseEvent
 * expands the code's template, writes the journal first and then hands an entry to the service,
 * because the entry carries the guid given to the journal call. The remembered values live in
 * TAlarm, so the readings of one alarm must arrive in order.
 */
#include "AlarmEval.h"

#include "AlarmService.h"
#include "CommonUnits/HxDateTime.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace alarms {

// The position in the table is the event code used throughout this code, so entries cannot be
// reordered. A code outside 0 to 9 gives "?".
std::string CodeText(int code) {
    static const char *const texts[] = {"Событие", "ВПУ",        "НПУ",       "ВАУ",          "НАУ",
                                        "Норма",   "Выключение", "Включение", "Переключение", "Текст"};
    return code >= 0 && code <= 9 ? texts[code] : "?";
}

// Rounds twice: 12345.678 becomes 1.234568e+04 with seven digits and is then printed as 12345.680.
// The first step hides digits a float does not really hold.
std::string FormatAnalog(float value) {
    const double v = value;
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    // Through the shared number format, so that the text and its decimal separator do not depend
    // on the C library's locale.
    if (std::fabs(v) >= 1e7)
        return platform::format::formatFloat("0.000000E+00", v);
    // Seven significant digits, then three decimals.
    char buf[64];
    // A precision of 6 counts the digits after the point; with the one before it that makes seven.
    const auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific, 6);
    double rounded = v;
    std::from_chars(buf, r.ptr, rounded);
    return platform::format::formatFloat("0.000", rounded);
}

// One pass from left to right. Inserted texts are not scanned again, so a "%v" inside an alarm's
// name comes out as it is.
std::string ExpandTemplate(const std::string &tpl, const TAlarm &alarm, const TGroupCfg &cfg,
                           const std::string &valueText, int code, const TPasspState &state,
                           const std::string &stationName) {
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t p = tpl.find('%', pos);
        if (p == std::string::npos) {
            out.append(tpl, pos, std::string::npos);
            return out;
        }
        out.append(tpl, pos, p - pos);
        // A percent sign at the very end has no letter after it and is kept.
        if (p + 1 >= tpl.size()) {
            out.append(tpl, p, std::string::npos);
            return out;
        }
        switch (tpl[p + 1]) {
        case 's':
            out += stationName;
            break;
        case 'g':
            out += alarm.Group ? alarm.Group->Name : std::string();
            break;
        case 'm':
            out += alarm.Units;
            break;
        case 'n':
            out += alarm.Nam;
            break;
        case 'c':
            out += alarm.Cphr;
            break;
        case 'q': {
            char buf[8];
            // Padded with a space, not a zero: a quality of 10 gives " A".
            std::snprintf(buf, sizeof(buf), "%2X", unsigned(state.Quality));
            out += buf;
            break;
        }
        case 't':
            out += CodeText(code);
            break;
        case 'v':
            // Analog and discrete values are taken from the state itself; valueText serves the
            // other types only.
            if (alarm.ValTyp == vtAnalog)
                out += FormatAnalog(state.Value.AsFloat);
            else if (alarm.ValTyp == vtDiscrete)
                out += state.Value.Bytes[0] != 0 ? cfg.DsTxtV1 : cfg.DsTxtV0;
            else
                out += valueText;
            break;
        default:
            // An unknown letter stops the expansion and the rest is copied unchanged: with the
            // name T, "%n %x %v" gives "T %x %v".
            out.append(tpl, p, std::string::npos);
            return out;
        }
        pos = p + 2;
    }
}

namespace {

// Gives an empty string when the host has no such callback or returns null. initRecordHas is asked
// before the pointer is read, so a host record without that member is not read past its end.
std::string readPassportString(TEvalContext &ctx, const TPasspState &state) {
    const TInitRecord *r = ctx.Record;
    if (!r || !initRecordHas(r, SrvReadPassportString) || !r->SrvReadPassportString)
        return {};
    // The callback takes a pointer it may write through, while the caller's state has to stay as
    // it is.
    TPasspState copy = state;
    char *text = r->SrvReadPassportString(&copy);
    if (!text)
        return {};
    // Converted into a string of our own before the host's buffer is given back.
    std::string result = platform::fromCp1251(text);
    if (initRecordHas(r, SrvFreeString) && r->SrvFreeString)
        r->SrvFreeString(text);
    return result;
}

// True when the blocking passport suppresses the event.
bool blocked(TEvalContext &ctx, const TGroupCfg &cfg) {
    // Values beyond lckNone count as no blocking.
    if (cfg.LckTyp == lckNone || cfg.LckTyp > lckNone)
        return false;
    const TInitRecord *r = ctx.Record;
    if (!r || !initRecordHas(r, SrvReadPassport) || !r->SrvReadPassport)
        return false;
    TPasspState b{};
    b.Head = cfg.LckPsp.Head();
    // A blocking passport that cannot be read, or whose state is 10 or more, does not block: the
    // event goes through.
    if (r->SrvReadPassport(&b) != 0 || b.State >= 10)
        return false;
    const bool on = b.Value.Bytes[0] != 0;
    return (cfg.LckTyp == lckWhileNonZero && on) || (cfg.LckTyp == lckWhileZero && !on);
}

// The three switching codes share one template, where "%t" can tell them apart. The pointer leads
// into cfg and is valid only as long as cfg is; an unknown code gives null.
const std::string *templateOf(const TGroupCfg &cfg, int code) {
    switch (code) {
    case 1:
        return &cfg.VPU.Txt;
    case 2:
        return &cfg.NPU.Txt;
    case 3:
        return &cfg.VAU.Txt;
    case 4:
        return &cfg.NAU.Txt;
    case 5:
        return &cfg.NTxt;
    case 6:
    case 7:
    case 8:
        return &cfg.DsTxt;
    case 9:
        return &cfg.TxtMess;
    default:
        return nullptr;
    }
}

void returnToNorm(TEvalContext &ctx, TAlarm &alarm, const TGroupCfg &cfg) {
    if (ctx.Service)
        ctx.Service->ReturnToNorm(&alarm, cfg);
}

} // namespace

void RaiseEvent(TEvalContext &ctx, TAlarm &alarm, const TGroupCfg &cfg, const std::string &valueText, int code,
                const TPasspState &state) {
    // Comes before the blocking check, so the passport's earlier alarm ends even when the new
    // event is suppressed.
    returnToNorm(ctx, alarm, cfg);
    if (blocked(ctx, cfg))
        return;
    // One moment in two forms: the journal gets UTC, the entry for the clients local time.
    const platform::TDateTime utc = platform::dateTimeFromFileTime(platform::fileTimeNowUtc());
    const platform::TDateTime local = HxDateTime::UTCToLocalTime(utc);
    TEventGuid guid{};
    const std::string *tpl = templateOf(cfg, code);
    if (!tpl)
        return;
    const std::string message = ExpandTemplate(*tpl, alarm, cfg, valueText, code, state, ctx.StationName);
    // The return to norm (code 5) is a message even in a group of type 1.
    const bool isAlarm = cfg.Type == 1 && code != 5;
    if (cfg.Evnt && ctx.Record && ctx.Record->Events && ctx.Record->Events->ADDEVENT2) {
        const std::string text = platform::toCp1251(message);
        ctx.Record->Events->ADDEVENT2(isAlarm ? ctx.AlarmsGroup : ctx.MessagesGroup, text.c_str(), nullptr, utc,
                                      static_cast<uint8_t>(code), &state, &guid, cfg.Prior, nullptr);
        // Cleared for messages so that HasGuid() is false and the service does not acknowledge
        // them in the journal.
        if (!isAlarm)
            guid = TEventGuid{};
    }
    if (cfg.Send && ctx.Service) {
        auto entry = std::make_unique<TAl>();
        alrmprot::TAlrm &a = entry->Alrm;
        a.Kind = code == 5 ? uint8_t(aotMessage) : cfg.Type;
        a.State = asActive;
        a.Code = static_cast<uint8_t>(code);
        a.Passp = state;
        a.Prior = cfg.Prior;
        a.Time = local;
        alrmprot::setText(a.Message, platform::toCp1251(message));
        // Stays empty for analog alarms; their value travels in the passport state.
        std::string value;
        if (alarm.ValTyp == vtDiscrete)
            value = state.Value.Bytes[0] != 0 ? cfg.DsTxtV1 : cfg.DsTxtV0;
        else if (alarm.ValTyp == vtText)
            value = valueText;
        alrmprot::setText(a.ValueText, platform::toCp1251(value));
        entry->JournalGuid = guid;
        entry->Alarm = &alarm;
        ctx.Service->Add(std::move(entry));
    }
    // Counted even when both Evnt and Send are off; a blocked event has already returned above.
    if (ctx.Service) {
        if (isAlarm)
            ++ctx.Service->AlarmTotal;
        else
            ++ctx.Service->MessageTotal;
    }
}

void Evaluate(TEvalContext &ctx, TAlarm &alarm, const TPasspState &state) {
    // Such a reading leaves the remembered values alone, so the next usable one is compared with
    // the last usable one.
    if (state.State >= 10)
        return;
    if (alarm.ValTyp == vtText)
        alarm.CurText = readPassportString(ctx, state);
    const bool on = state.Value.Bytes[0] != 0;
    const float value = state.Value.AsFloat;
    // On the first pass nothing is remembered yet, so the reading is evaluated whatever its value.
    if (!alarm.FirstPass) {
        if (alarm.ValTyp == vtDiscrete && on == alarm.LastDiscrete)
            return;
        if (alarm.ValTyp == vtAnalog && value == alarm.LastAnalog)
            return;
        if (alarm.ValTyp == vtText && alarm.CurText == alarm.LastText)
            return;
    }
    // An alarm without a group is evaluated with default settings.
    const TGroupCfg cfg = alarm.Group ? alarm.Group->EffectiveCfg() : TGroupCfg();
    switch (alarm.ValTyp) {
    case vtAnalog: {
        int code = 5;
        // The order decides when zones overlap, and the limits themselves belong to the zone. With
        // Pma 80 and Ama 90, a value of 95 meets both and gets code 3, 85 gets 1; with VAU
        // switched off, 95 gets 1 as well.
        if (cfg.VAU.Enbl && alarm.AlarmBordersSet && value >= alarm.Ama)
            code = 3;
        else if (cfg.VPU.Enbl && alarm.WarnBordersSet && value >= alarm.Pma)
            code = 1;
        else if (cfg.NAU.Enbl && alarm.AlarmBordersSet && value <= alarm.Ami)
            code = 4;
        else if (cfg.NPU.Enbl && alarm.WarnBordersSet && value <= alarm.Pmi)
            code = 2;
        alarm.LastAnalog = value;
        if (code == 5) {
            // Back to norm: the alarm always ends; the event only with NEnbl.
            if (alarm.LastCode >= 1 && alarm.LastCode <= 4) {
                // RaiseEvent ends the alarm itself, so only the branch without an event has to do
                // it separately.
                if (cfg.NEnbl)
                    RaiseEvent(ctx, alarm, cfg, std::string(), 5, state);
                else
                    returnToNorm(ctx, alarm, cfg);
            }
        } else if (code != alarm.LastCode) {
            // Raised on entering a zone, not on each reading: with those limits 85 then 95 raises
            // 1 then 3, while a following 96 raises nothing.
            RaiseEvent(ctx, alarm, cfg, std::string(), code, state);
        }
        alarm.LastCode = code;
        break;
    }
    case vtDiscrete:
        if (cfg.DsEnbl) {
            if (cfg.DsAlrm == dsAlarmOnOff) {
                if (!on)
                    RaiseEvent(ctx, alarm, cfg, std::string(), 6, state);
                else
                    returnToNorm(ctx, alarm, cfg);
            } else if (cfg.DsAlrm == dsAlarmOnOn) {
                if (on)
                    RaiseEvent(ctx, alarm, cfg, std::string(), 7, state);
                else
                    returnToNorm(ctx, alarm, cfg);
            } else if (!alarm.FirstPass) {
                // A switch-over needs an earlier state to differ from, so the first reading raises
                // nothing here, unlike in the two modes above.
                RaiseEvent(ctx, alarm, cfg, std::string(), 8, state);
            }
        }
        // Remembered even with DsEnbl off, so the comparison above keeps working on the latest
        // state.
        alarm.LastDiscrete = on;
        break;
    case vtText:
        if (cfg.TxtEnbl)
            RaiseEvent(ctx, alarm, cfg, alarm.CurText, 9, state);
        alarm.LastText = alarm.CurText;
        break;
    default:
        break;
    }
    alarm.FirstPass = false;
}

} // namespace alarms
