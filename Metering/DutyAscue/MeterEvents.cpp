#include "MeterEvents.h"

#include "CommonUnits/HxDateTime.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <set>

namespace dutyascue {

namespace {

const char *const kKinds[25] = {"Включение",
                                "Выключение",
                                "Коррекция часов (до)",
                                "Коррекция часов (после)",
                                "Включение фазы 1",
                                "Выключение фазы 1",
                                "Включение фазы 2",
                                "Выключение фазы 2",
                                "Включение фазы 3",
                                "Выключение фазы 3",
                                "Начало превышения лимита мощности",
                                "Окончание превышения лимита мощности",
                                "Коррекция тарифного расписания",
                                "Коррекция тарифного расписания праздничных дней",
                                "Сброс регистров накопленной энергии",
                                "Инициализации массива средних мощностей",
                                "Превышение лимита энергии по тарифу 1",
                                "Превышение лимита энергии по тарифу 2",
                                "Превышение лимита энергии по тарифу 3",
                                "Превышение лимита энергии по тарифу 4",
                                "Коррекция параметров контроля за превышением лимита мощности",
                                "Коррекция параметров контроля за превышением лимита энергии",
                                "Коррекция параметров учета технических потерь",
                                "вскрытие прибора",
                                "закрытие прибора"};

constexpr int kPage = 50;

// The record's time; false when its fields are no date.
bool timeOf(const THistRecord &h, double &t) {
    const QDate d(h.year, h.month, h.day);
    const QTime tm(h.hour, h.minute, h.second, h.msec);
    if (!d.isValid() || !tm.isValid())
        return false;
    t = platform::dateTimeFromQDateTime(QDateTime(d, tm, Qt::UTC));
    return true;
}

} // namespace

std::string MeterEventText(int kind) {
    return kind >= 0 && kind <= 24 ? kKinds[kind] : "Неизвестное событие";
}

TPasspState MeterEventKey(uint8_t station, int32_t pointId) {
    TPasspState s;
    std::memset(&s, 0, sizeof s);
    auto *bytes = reinterpret_cast<uint8_t *>(&s);
    bytes[0] = station;
    std::memcpy(bytes + 1, &pointId, 4);
    return s;
}

int32_t OpenMeterEventGroup(const TEventsTable &events) {
    int32_t id = events.OPENEVENTSGROUP ? events.OPENEVENTSGROUP("TUEvents", nullptr) : -1;
    if (id <= 0 && events.CREATEEVENTSGROUP)
        id = events.CREATEEVENTSGROUP("TUEvents", "", platform::toCp1251("Журнал событий счётчиков").c_str());
    return id;
}

double LastMeterEventTime(const MeterEventTarget &target, int32_t pointId) {
    if (!target.events || !target.events->GETLASTEVENTEX)
        return 0;
    const TPasspState key = MeterEventKey(target.station, pointId);
    double utc = 0;
    target.events->GETLASTEVENTEX(target.group, &utc, &key.Head);
    return utc > 0 ? HxDateTime::UTCToLocalTime(utc) : 0;
}

bool FileMeterEvent(const MeterEventTarget &target, int32_t pointId, const std::string &pointName, int kind,
                    double localTime) {
    if (!target.events || !target.events->ADDEVENT2)
        return false;
    const TPasspState key = MeterEventKey(target.station, pointId);
    const std::string text = platform::toCp1251(MeterEventText(kind));
    const std::string cipher = platform::toCp1251("|" + pointName);
    return target.events->ADDEVENT2(target.group, text.c_str(), nullptr, HxDateTime::LocalTimeToUTC(localTime), 15,
                                    &key, nullptr, 0, cipher.c_str()) >= 0;
}

TJlogicEventReader MakeMeterEventReader(MeterEventWriter writer, std::function<double()> now) {
    return [writer, now](const JlogicEventContext &ctx) -> int {
        bool standard = HxDateTime::GetLocalTimeZL(0);
        int j = 0;
        for (const JLOGIC_PROTOCOL &pr : ctx.Protocols) {
            for (const JLOGIC_TU2 &p : pr.Points) {
                if (ctx.StopRequested && ctx.StopRequested())
                    return 0;
                const JLOGIC_TU &tu = p.Caller ? *p.Caller : p.Tu;
                const uint16_t channel = uint16_t(p.FirstParam + HalfHourParamOffset(p.Tu.ValueMask, 0x20));
                const std::string name = JlogicFieldText(tu.Name, sizeof tu.Name);
                double start = tu.EventsSince;
                std::set<std::string> filed; // raw records already filed in this read
                for (;;) {
                    const double end = now();
                    ctx.Log("Чтение журнала событий для точки учёта " + std::to_string(j));
                    THistRecord buf[kPage];
                    std::memset(buf, 0, sizeof buf);
                    uint16_t count = 0;
                    try {
                        if (!ctx.GetHistoryST || pr.TaskIndex < 0 ||
                            ctx.GetHistoryST(uint32_t(uint8_t(pr.TaskIndex)), channel, JlogicRtDateTime(start, standard ? 1 : 0),
                                             JlogicRtDateTime(end, standard ? 1 : 0), buf, kPage, &count) != 0)
                            count = 0;
                    } catch (const std::exception &e) {
                        ctx.Log(std::string("ИСКЛЮЧЕНИЕ при вызове JLGetHistoryST():") + e.what());
                        count = 0;
                    }
                    if (count > kPage)
                        count = kPage;
                    ctx.Log("Получено записей: " + std::to_string(count));
                    bool any = false;
                    double newest = 0;
                    for (int i = 0; i < count; ++i) {
                        const THistRecord &h = buf[i];
                        double t = 0;
                        if (!timeOf(h, t))
                            continue;
                        standard = h.winter != 0;
                        if (t < start || t > end)
                            continue;
                        const std::string raw(reinterpret_cast<const char *>(&h), sizeof h);
                        if (filed.insert(raw).second) {
                            const int kind = int(reinterpret_cast<const int8_t *>(&h)[2]);
                            writer(tu.Id, name, kind, t);
                        }
                        if (!any || t > newest)
                            newest = t;
                        any = true;
                    }
                    // A page that brings nothing later than its start ends the point, unless it
                    // was full: more records share that second than a page holds, and as a window
                    // starts on a whole second the read goes on from the next one.
                    if (!any || newest <= start) {
                        if (!any || count != kPage)
                            break;
                        start = (std::floor(start * 86400.0 + 1e-6) + 1.0) / 86400.0;
                        if (start > end)
                            break;
                        continue;
                    }
                    start = newest;
                    if (count != kPage)
                        break;
                }
                ++j;
            }
        }
        return 0;
    };
}

} // namespace dutyascue
