// The GSM polling thread: runs the controller's configuration image in the outside GSM runtime
// library ("VrLogicGsmLink.so") over a dialled modem.
#include "Controller.h"

#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SerialPortName.h"

#include <cstring>
#include <map>

namespace jlogic {

namespace {
extern "C" {
using FInit = bool (*)(const uint8_t *, int32_t, const char *, uint8_t, void (*)(uint32_t, const char *), uint32_t,
                       const uint8_t *, uint16_t);
using FStop = void (*)(uint8_t);
using FArr = bool (*)(uint16_t, TCtrlValue *);
using FSetArr = bool (*)(uint16_t, const TCtrlValue *);
using FStep = int32_t (*)(uint32_t);
using FOpen = int32_t (*)(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using FClose = int32_t (*)(int32_t);
using FSend = int32_t (*)(int32_t, const uint8_t *, uint32_t);
using FRecv = int32_t (*)(int32_t, uint8_t *, uint32_t *, uint32_t);
using FAny = void *;
}
struct GsmLib {
    platform::Module module;
    bool bound = false;
    FInit InitController = nullptr;
    FStop StopController = nullptr;
    FAny ReadParam = nullptr, SerialTaskProc = nullptr, GetSerialTaskInfo = nullptr, JLSetSP = nullptr,
         JLResetSP = nullptr;
    FStep FullOpros = nullptr, FullUTStep = nullptr;
    FArr GetGlobArray = nullptr;
    FSetArr SetGlobArray = nullptr;
    FOpen JLROpenSerialPort = nullptr;
    FClose JLRCloseSerialPort = nullptr;
    FSend JLRSendSerialPort = nullptr;
    FRecv JLRRecvSerialPort = nullptr;
};
std::mutex gsmLock;    // one GSM session at a time in the process
std::mutex bindLock;
GsmLib lib;
const char *kLibrary = "VrLogicGsmLink.so";

bool bindLibrary() {
    std::lock_guard l(bindLock);
    if (lib.bound)
        return true;
    if (!lib.module.load(kLibrary))
        return false;
    auto missing = platform::bindAll(
        lib.module, {{"InitController", true, platform::slotOf(lib.InitController)},
                     {"StopController", true, platform::slotOf(lib.StopController)},
                     {"ReadParam", true, platform::slotOf(lib.ReadParam)},
                     {"SerialTaskProc", true, platform::slotOf(lib.SerialTaskProc)},
                     {"FullOpros", true, platform::slotOf(lib.FullOpros)},
                     {"FullUTStep", true, platform::slotOf(lib.FullUTStep)},
                     {"GetGlobArray", true, platform::slotOf(lib.GetGlobArray)},
                     {"SetGlobArray", true, platform::slotOf(lib.SetGlobArray)},
                     {"GetSerialTaskInfo", true, platform::slotOf(lib.GetSerialTaskInfo)},
                     {"JLROpenSerialPort", true, platform::slotOf(lib.JLROpenSerialPort)},
                     {"JLRCloseSerialPort", true, platform::slotOf(lib.JLRCloseSerialPort)},
                     {"JLRSendSerialPort", true, platform::slotOf(lib.JLRSendSerialPort)},
                     {"JLRRecvSerialPort", true, platform::slotOf(lib.JLRRecvSerialPort)},
                     {"JLSetSP", true, platform::slotOf(lib.JLSetSP)},
                     {"JLResetSP", true, platform::slotOf(lib.JLResetSP)}});
    if (!missing.empty()) {
        lib.module.unload();
        return false;
    }
    lib.bound = true;
    return true;
}

std::mutex contextLock;
std::map<uint32_t, TGSMthread *> contexts;
uint32_t nextContext = 1;
} // namespace

void TGSMthread::onMessage(uint32_t context, const char *text) {
    if (!text)
        return;
    std::lock_guard l(contextLock);
    auto it = contexts.find(context);
    if (it != contexts.end() && it->second->logFlag_)
        it->second->LogLine(platform::fromCp1251(text));
}

TGSMthread::TGSMthread(TControllerCfg &cfg) : TController(cfg) {
    if (!bindLibrary())
        return; // never resumed: reads and writes answer -1
    bound_ = true;
    const size_t need = 46 + size_t(cfg.ParamQuan) * 6;
    if (!cfg.Image.empty() && cfg.Image.size() >= need)
        array_ = reinterpret_cast<TCtrlValue *>(cfg.Image.data() + 46);
    Module &m = module();
    if (m.hasEvents && m.events.OPENEVENTSGROUP) {
        const std::string name = "VrLogicMngr-GSM";
        eventGroup_ = m.events.OPENEVENTSGROUP(name.c_str(), nullptr);
        if (eventGroup_ < 0 && m.events.CREATEEVENTSGROUP) {
            std::string d = platform::toCp1251("Библиотека VrLogicMngr - GSM");
            eventGroup_ = m.events.CREATEEVENTSGROUP(name.c_str(), "", d.c_str());
        }
    }
    startThread();
}

TGSMthread::~TGSMthread() {
    terminate();
}

int TGSMthread::ReadParam(int index, uint16_t, TextValue &v, int64_t &time) {
    if (!array_ || index < 0 || index >= cfg_.ParamQuan)
        return -1;
    std::lock_guard l(paramLock_);
    v.v = array_[index];
    time = pollTime_;
    return 0;
}

int TGSMthread::WriteParam(int index, uint16_t, const TextValue &v, int64_t &) {
    if (!array_ || index < 0 || index >= cfg_.ParamQuan)
        return -1;
    {
        std::lock_guard l(paramLock_);
        array_[index] = v.v;
        array_[index].Kind |= 0x04;
    }
    SetServiceValue(2, 1);
    stop_.wake();
    return 0;
}

int TGSMthread::ReadServiceParam(int n, TextValue &v, int64_t &time) {
    if (n == 2 || n == 6 || n == 8 || n == 9)
        return TController::ReadServiceParam(n, v, time);
    if (n >= 1 && n <= 10) {
        std::lock_guard l(serviceLock_);
        v.v.Kind = service_[n].v.Kind;
    }
    v.v.Quality = 62;
    time = nowFileTime();
    return 0;
}

void TGSMthread::Execute() {
    uint32_t context;
    {
        std::lock_guard l(contextLock);
        context = nextContext++;
        contexts[context] = this;
    }
    struct Unregister {
        uint32_t c;
        ~Unregister() {
            std::lock_guard l(contextLock);
            contexts.erase(c);
        }
    } unregister{context};
    while (!stopped()) {
        if (!IsServiceSet(2)) {
            WaitRequest(1000);
            continue;
        }
        std::unique_lock session(gsmLock);
        const std::string &folder = cfg_.Folder; // the controller's own station
        bool ready = false;
        if (array_) {
            try {
                ready = lib.InitController(cfg_.Image.data(), int32_t(cfg_.Image.size()),
                                           folder.empty() ? nullptr : folder.c_str(), 0, &TGSMthread::onMessage, context,
                                           nullptr, 0);
            } catch (...) {
                LogLine("------------- ИСКЛЮЧЕНИЕ при вызове GSMInitController()");
                return;
            }
        }
        if (!ready) {
            LogLine(std::string("Не удалось инициализировать ") + kLibrary);
            return;
        }
        if (GsmConnect()) {
            {
                std::lock_guard l(paramLock_);
                lib.SetGlobArray(cfg_.ParamQuan, array_);
            }
            lib.FullUTStep(10);
            logFlag_ = true;
            lib.FullOpros(1000);
            logFlag_ = false;
            lib.FullUTStep(10);
            {
                std::lock_guard l(paramLock_);
                lib.GetGlobArray(cfg_.ParamQuan, array_);
                pollTime_ = nowFileTime();
            }
            GsmDisconnect();
        } else {
            std::lock_guard l(paramLock_);
            for (int i = 0; i < cfg_.ParamQuan; ++i)
                array_[i].Kind &= uint8_t(~0x04);
            lib.GetGlobArray(cfg_.ParamQuan, array_);
        }
        lib.StopController(0);
        session.unlock();
        SetServiceValue(2, 0);
    }
}

namespace {
std::string digitsOf(const std::string &s) {
    std::string d;
    for (char c : s)
        if (std::isdigit(uint8_t(c)))
            d += c;
    return d;
}
} // namespace

bool TGSMthread::GsmConnect() {
    if (!cfg_.LinkRS232) {
        LogLine("ОШИБКА - не выбран последовательный тип соединения (RS232)");
        return false;
    }
    if (!cfg_.UseModem) {
        LogLine("ОШИБКА - для объекта нет настроек модема!");
        return false;
    }
    const int port = cfg_.ComPort;
    // The wait for the port ends when the thread is stopped.
    if (ports::LockPort(port, 3600000, &stop_) != 0) {
        if (!stopped())
            LogLine("Не удалось занять COM-порт");
        return false;
    }
    auto send = [&](const std::string &t) {
        lib.JLRSendSerialPort(port, reinterpret_cast<const uint8_t *>(t.data()), uint32_t(t.size()));
    };
    auto recv = [&](std::string &into, uint32_t max, uint32_t timeout) {
        std::vector<uint8_t> b(max);
        uint32_t n = max;
        if (lib.JLRRecvSerialPort(port, b.data(), &n, timeout) == 0 && n <= max)
            into.append(reinterpret_cast<char *>(b.data()), n);
    };
    const int attempts = std::max(1, cfg_.RedialCnt);
    for (int i = 1; !stopped(); ++i) {
        LogLine("Попытка дозвона " + std::to_string(i) + " из " + std::to_string(cfg_.RedialCnt));
        if (lib.JLROpenSerialPort(port, uint32_t(cfg_.Speed), 8, 0, 0, uint32_t(cfg_.ToutBetwBytesMSec)) != 0) {
            unsigned speed = 0;
            if (!platform::lineSpeed(cfg_.Speed, speed))
                LogLine(ports::badSpeedText(cfg_.Speed, port));
            LogLine("Ошибка при открытии COM-порта " + std::to_string(port));
            break;
        }
        const std::string init = cfg_.InitString.empty() ? "AT&D2\r" : cfg_.InitString + "\r";
        LogLine("Инициализация модема: " + init);
        send(init);
        std::string answer;
        recv(answer, 200, 1000);
        LogLine(answer);
        if (answer.find("OK") == std::string::npos) {
            LogLine("Ошибка инициализация модема");
            break;
        }
        LogLine("Установка соединения...");
        send("ATD" + digitsOf(cfg_.PhoneString) + "\r");
        std::string text;
        bool connected = false, ended = false;
        const int64_t until = monotonicMs() + int64_t(cfg_.HangUpSec) * 1000;
        while (!stopped() && monotonicMs() < until && !ended) {
            if (text.size() < 1000)
                recv(text, uint32_t(1000 - text.size()), 2000);
            if (text.find("CONNECT") != std::string::npos) {
                connected = true;
                break;
            }
            for (const char *w : {"NO CARRIER", "NO DIALTONE", "NO ANSWER", "BUSY"})
                if (text.find(w) != std::string::npos) {
                    LogLine(std::string("Нет ответа (") + w + ")");
                    ended = true;
                    break;
                }
        }
        if (connected) {
            LogLine("Соединение установлено, начинаем опрос");
            return true;
        }
        if (!ended)
            LogLine("Вышло время ожидания ответа модема");
        for (int k = 0; k < 3; ++k) {
            send("+");
            WaitMs(500);
        }
        send("ATH\r");
        if (i >= attempts || stopped())
            break;
        lib.JLRCloseSerialPort(port);
        LogLine("Пауза " + std::to_string(cfg_.TimeOutBRedial) + " секунд...");
        if (WaitMs(cfg_.TimeOutBRedial * 1000))
            break;
    }
    lib.JLRCloseSerialPort(port);
    ports::UnlockPort(port);
    return false;
}

void TGSMthread::GsmDisconnect() {
    const int port = cfg_.ComPort;
    LogLine("Опрос завершён, разрываем соединение");
    auto send = [&](const char *t) {
        lib.JLRSendSerialPort(port, reinterpret_cast<const uint8_t *>(t), uint32_t(std::strlen(t)));
    };
    for (int k = 0; k < 3; ++k) {
        send("+");
        WaitMs(1000);
    }
    send("ATH\r");
    WaitMs(2000);
    send("ATZ\r");
    WaitMs(1000);
    lib.JLRCloseSerialPort(port);
    WaitMs(1000);
    ports::UnlockPort(port);
}

} // namespace jlogic
