// A stand-in for the controller runtime (VrLogicLibD.so) whose answers the tests choose through
// environment variables, for the cases the real runtime cannot be made to show:
//   JLSTUB_LOG        file that gets one line per call ("SerialTaskProc 0", "GetHistoryST ...")
//   JLSTUB_HISTORY    "grid": half-hour records of the asked interval, at most the capacity;
//                     "outside": records that all lie a day before the asked begin;
//                     "events": records every 10 minutes on the clock, the event code as the first
//                     value byte
//                     "script": the records of the file JLSTUB_SCRIPT in its order, one a line
//                     ("yyyy-MM-dd hh:mm:ss.zzz code", local time, winter flag 1), those of the asked
//                     interval, at most the capacity
//   JLSTUB_BLOCK_MS   SerialTaskProc sleeps that long
//   JLSTUB_LINK       link state of every meter (default 1)
// Built twice: once whole, once without JLRRecvSerialPort (JLSTUB_MISSING).
#include "JLogicLibD.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex lock;

void logLine(const std::string &s) {
    const char *f = std::getenv("JLSTUB_LOG");
    if (!f || !*f)
        return;
    std::lock_guard l(lock);
    if (FILE *out = std::fopen(f, "a")) {
        std::fprintf(out, "%s\n", s.c_str());
        std::fclose(out);
    }
}

std::string env(const char *name) {
    const char *v = std::getenv(name);
    return v ? v : "";
}

QDateTime toQ(const RtDateTime &r) {
    return QDateTime(QDate(r.year, r.month, r.day), QTime(r.hour, r.minute, r.second), Qt::UTC);
}

std::string text(const RtDateTime &r) {
    return toQ(r).toString("yyyy-MM-dd hh:mm:ss").toStdString() + "/" + std::to_string(r.winter);
}

void put(THistRecord &h, const QDateTime &t, float value, uint8_t winter) {
    h = THistRecord{};
    h.value.quality = 0xC0;
    h.value.typeFlags = 0;
    std::memcpy(h.value.value, &value, 4);
    h.year = uint16_t(t.date().year());
    h.month = uint8_t(t.date().month());
    h.day = uint8_t(t.date().day());
    h.hour = uint8_t(t.time().hour());
    h.minute = uint8_t(t.time().minute());
    h.second = uint8_t(t.time().second());
    h.winter = winter;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) bool InitController(const uint8_t *image, int32_t length, uint32_t, uint8_t,
                                                           JLMessageProc, uint32_t, const uint8_t *, uint16_t) {
    logLine("InitController " + std::to_string(length));
    return image && length > 0;
}

__attribute__((visibility("default"))) void StopController(uint8_t release) {
    logLine("StopController " + std::to_string(release));
}

__attribute__((visibility("default"))) bool ReadParam(int32_t index, TCtrlValue *dest) {
    if (!dest || index < 0 || index >= 10000)
        return false;
    *dest = TCtrlValue{};
    // Every parameter 1 of a meter block (the link state) answers; others carry their index.
    dest->quality = 0xC0;
    if (index % 1000 == 1 || index == 1) {
        dest->typeFlags = 1 << 5;
        uint32_t v = env("JLSTUB_LINK").empty() ? 1u : uint32_t(std::atoi(env("JLSTUB_LINK").c_str()));
        std::memcpy(dest->value, &v, 4);
    } else {
        float f = float(index);
        std::memcpy(dest->value, &f, 4);
    }
    return true;
}

__attribute__((visibility("default"))) uint32_t SerialTaskProc(uint32_t task) {
    logLine("SerialTaskProc " + std::to_string(task));
    const int ms = std::atoi(env("JLSTUB_BLOCK_MS").c_str());
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    logLine("SerialTaskProc done");
    return 0;
}

__attribute__((visibility("default"))) bool GetSerialTaskInfo(uint32_t, TSerialTaskInfo *) {
    return false;
}

__attribute__((visibility("default"))) int32_t GetHistoryST(uint32_t task, uint16_t param, RtDateTime from,
                                                            RtDateTime to, THistRecord *buffer, uint16_t capacity,
                                                            uint16_t *count) {
    logLine("GetHistoryST " + std::to_string(task) + " " + std::to_string(param) + " " + text(from) + " " + text(to) +
            " " + std::to_string(capacity));
    *count = 0;
    const std::string mode = env("JLSTUB_HISTORY");
    const QDateTime a = toQ(from), b = toQ(to);
    if (!a.isValid() || !b.isValid())
        return 1;
    if (mode == "outside") {
        for (int i = 0; i < capacity && i < 5; ++i)
            put(buffer[(*count)++], a.addDays(-1).addSecs(1800 * i), float(param), 1);
        return 0;
    }
    if (mode == "script") {
        FILE *in = std::fopen(env("JLSTUB_SCRIPT").c_str(), "r");
        if (!in)
            return 1;
        const QDateTime first = a.addMSecs(from.msec), last = b.addMSecs(to.msec);
        char line[128];
        while (*count < capacity && std::fgets(line, sizeof line, in)) {
            char day[16], time[16];
            int code = 0;
            if (std::sscanf(line, "%15s %15s %d", day, time, &code) != 3)
                continue;
            const QDateTime t = QDateTime::fromString(QString(day) + " " + time, "yyyy-MM-dd hh:mm:ss.zzz");
            QDateTime u(t.date(), t.time(), Qt::UTC);
            if (!t.isValid() || u < first || u > last)
                continue;
            put(buffer[*count], u, 0, 1);
            buffer[*count].msec = uint16_t(t.time().msec());
            buffer[*count].value.value[0] = uint8_t(int8_t(code));
            ++*count;
        }
        std::fclose(in);
        return 0;
    }
    if (mode == "events") {
        // Every ten minutes on the clock.
        QDateTime t = a;
        const int late = (t.time().minute() % 10) * 60 + t.time().second();
        if (late)
            t = t.addSecs(600 - late);
        while (t <= b && *count < capacity) {
            put(buffer[*count], t, 0, uint8_t(from.winter));
            buffer[*count].value.value[0] = uint8_t(*count % 26 + (param == 999 ? 4 : 0));
            ++*count;
            t = t.addSecs(600);
        }
        return 0;
    }
    // The grid: the first half-hour at or after the begin, then every half hour up to the end.
    QDateTime t = a;
    const int rest = (t.time().minute() % 30) * 60 + t.time().second();
    if (rest)
        t = t.addSecs(1800 - rest);
    while (t <= b && *count < capacity) {
        put(buffer[*count], t, float(param) * 1000 + float(*count), 1);
        ++*count;
        t = t.addSecs(1800);
    }
    return 0;
}

__attribute__((visibility("default"))) int32_t JLROpenSerialPort(int32_t port, uint32_t, uint32_t, uint32_t, uint32_t,
                                                                 uint32_t) {
    logLine("JLROpenSerialPort " + std::to_string(port));
    return 0;
}

__attribute__((visibility("default"))) int32_t JLRCloseSerialPort(int32_t port) {
    logLine("JLRCloseSerialPort " + std::to_string(port));
    return 0;
}

__attribute__((visibility("default"))) int32_t JLRSendSerialPort(int32_t, const uint8_t *data, uint32_t length) {
    logLine("send " + std::string(reinterpret_cast<const char *>(data), length));
    return 0;
}

#ifndef JLSTUB_MISSING
// The modem answers CONNECT to a dial, nothing else.
__attribute__((visibility("default"))) int32_t JLRRecvSerialPort(int32_t, uint8_t *buffer, uint32_t *length, uint32_t) {
    static bool dialled = false;
    std::lock_guard l(lock);
    if (!dialled && *length >= 9) {
        dialled = true;
        std::memcpy(buffer, "\r\nCONNECT", 9);
        *length = 9;
        return 0;
    }
    *length = 0;
    return 0;
}
#endif
}
