// Module state, configuration reader, station table and the manager's entry points.
#include "Controller.h"

#include "CommonUnits/HxDateTime.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/VTDXML.h"
#include "Platform/SerialPortName.h"
#include "Platform/StationFolder.h"
#include "Platform/Cp1251.h"
#include "Platform/Guid.h"
#include "Platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>

namespace jlogic {

// Loads the controller configurations of a project's stations, makes one station current and runs
// the threads of its controllers. Initialize comes first: it checks the caller's record, loads the
// parameter library, builds the station table and lets LoadStationConfig fill the shared working
// table, which is copied into the station. SetCurrentStation copies a loaded station's table back
// into working and starts the threads; StartController and the Ctrl functions then reach a
// controller through the thread held by its record. This state sits in one Module object, and its
// threads are stopped before its records are released.
Module &module() {
    // A function-local static is built on first use, safely even with several threads calling, and
    // destroyed at exit, which is when ~Module stops threads still running.
    static Module m;
    return m;
}

Module::~Module() {
    // The threads read the records and this state while they run: they end before either goes.
    try {
        // Does nothing unless a station was started. An exception leaving a destructor would end
        // the process, so it is swallowed here.
        shutdownThreads();
    } catch (...) {
    }
}

namespace {
void initializeMarker() {}
} // namespace

void WriteLog(const std::string &text) {
    // Until Initialize has stored the caller's record there is no callback, and messages are
    // dropped silently.
    TSrvAddToLog w = module().record.SrvAddToLog;
    if (!w)
        return;
    // The callback gets CP1251 bytes owned by this local string, so the pointer it receives is
    // good only until the call returns.
    const std::string bytes = platform::toCp1251(text);
    w(bytes.c_str(), reinterpret_cast<const void *>(&initializeMarker));
}

// The text is UTF-8; GetPassportError puts it in brackets after its own message and converts the
// whole. Codes without a case, such as 5, fall to the default and show their number: "Неизвестная
// ошибка (5)".
std::string LinkStatusText(uint8_t code) {
    switch (code) {
    case 0: return "Недостоверное значение параметра";
    case 1: return "Параметр еще не опрашивался";
    case 6: return "Ошибка CRC принятого сообщения";
    case 7: return "Тайм-аут по обмену";
    case 8: return "Переполнение приемного буфера";
    case 9: return "Ошибка при передаче сообщения";
    case 10: return "Ошибка при приеме ответа";
    case 11: return "Ошибка формата блока";
    case 12: return "Код запрашиваемой функции не поддерживается устройством (1)";
    case 13: return "Недопустимый адрес регистра (2)";
    case 14: return "Недопустимое значение данных (3)";
    case 15: return "Нет связи с контроллером";
    case 16: return "Terminate";
    case 17: return "Соединение установлено, но параметр еще не опрошен";
    case 18: return "Неактуальное значение";
    case 19: return "Недействительное значение";
    case 20: return "Переполнение";
    case 21: return "Неизвестный тип параметра";
    case 22: return "Отличаются конфигурации";
    case 23: return "Нет ответа от контроллера";
    case 24: return "Неопознанный ответ от контроллера";
    case 25: return "Некорректный ответ от контроллера";
    case 26: return "Несоответствие адреса контроллера";
    case 27: return "Неизвестный тип связи";
    case 28: return "Неподдерживаемый тип связи";
    case 29: return "Ошибка создания сокета МЭК 104";
    case 30: return "Модем не отвечает";
    case 31: return "Не удалось установить связь по модему";
    case 32: return "От модема поступило BUSY";
    case 33: return "От модема поступило NO_CARRIER";
    case 34: return "От модема поступило NO ANSWER";
    case 35: return "Не указан номер телефона для дозвона";
    case 39: return "Функция не поддержана";
    case 40: return "Ошибка открытия COM порта";
    case 41: return "Ошибка: COM порт уже используется";
    case 50: return "Операция прошла с ошибкой";
    case 55: return "Опрос остановлен";
    case 60: return "Параметра нет в конфигурации";
    case 61: return "Параметр недоступен по записи";
    case 62: return "Параметр не поддерживается";
    case 100: return "Неизвестная ошибка";
    case 192: return "Актуальное значение параметра";
    default: return "Неизвестная ошибка (" + std::to_string(code) + ")";
    }
}

// ---------------------------------------------------------------- configuration

namespace {

bool isGsm(const std::string &group) {
    return QString::fromStdString(group).compare("GSM", Qt::CaseInsensitive) == 0;
}

// An integer key of a controller's settings. A value that does not convert keeps the default, as
// written, and is logged with the controller's name and the key.
int32_t intKey(const TVTDXML &x, const std::string &controller, const char *key, int32_t def) {
    const int32_t v = x.ChildAsInt(key, def);
    // Tells a failed conversion from a value that merely equals the default, by asking again with
    // another default. With def 5000, the text "abc" gives 5000 and then 0, so it is logged; the
    // text "5000" gives 5000 both times and is not. An absent key also returns both defaults, but
    // its text is empty and nothing is logged.
    const int32_t other = def == 0 ? 1 : 0;
    if (v == def && x.ChildAsInt(key, other) == other) {
        const std::string text = x.ChildAsTxt(key, "");
        if (!text.empty())
            WriteLog(controller + ": значение \"" + text + "\" ключа " + key + " не число, взято " +
                     std::to_string(def));
    }
    return v;
}

// Expects the cursor on a PCPort element and c.Name and c.Number already set, since the messages
// and the poll address test use them. Fields are filled in key order, so an exception leaves the
// earlier ones set.
void readPortSettings(TVTDXML &x, TControllerCfg &c) {
    Module &m = module();
    c.ComPort = m.comPort;
    c.DataBits = 8;
    c.Parity = 0;
    c.StopBits = 0;
    auto number = [&](const char *key, int32_t def) { return intKey(x, c.Name, key, def); };
    c.LinkType = uint8_t(number("LinkType", 0));
    const int32_t udpTimeout = number("UDPTimeOutMs", 5000);
    // The field has 16 bits, so a larger value wraps: 70000 is stored as 70000 - 65536 = 4464, and
    // the log names that number.
    if (udpTimeout > 65535)
        WriteLog(c.Name + ": UDPTimeOutMs " + std::to_string(udpTimeout) + " больше 65535, берётся " +
                 std::to_string(udpTimeout & 0xFFFF) + " мс");
    c.UDPTimeOutMs = uint16_t(udpTimeout);
    c.LinkRS232 = x.ChildAsBool("LinkRS232", true);
    c.Speed = number("Speed", 0);
    c.ToutBetwBytesMSec = number("ToutBetwBytesMSec", 100);
    c.InBufferSize = c.OutBufferSize = number("ComBufferSize", 256);
    c.ToutGetParamMSec = uint16_t(number("ToutGetParamMSec", 5000));
    c.UseModem = x.ChildAsBool("UseModem", false);
    std::string phone = x.ChildAsTxt("PhoneString", "");
    // Dashes are only visual grouping in the setting: "12-34-5" is stored as "12345".
    phone.erase(std::remove(phone.begin(), phone.end(), '-'), phone.end());
    c.PhoneString = phone;
    std::string init = x.ChildAsTxt("InitString", "");
    init.erase(std::remove_if(init.begin(), init.end(), [](char ch) { return ch == '\r' || ch == '\n'; }), init.end());
    c.InitString = init;
    c.HangUpSec = number("HangUpSec", 0);
    c.RedialCnt = number("RedialCnt", 0);
    c.TimeOutBRedial = number("TimeOutBRedial", 0);
    c.IPAddress = x.ChildAsTxt("IPAddress", "");
    const std::string port = x.ChildAsTxt("IPPortNumber", "");
    // The port is the one key here whose failed conversion is an error instead of a default. An
    // absent key yields an empty text, which does not convert either. LinkUDP and ModbusAddrPoll
    // come later and are then not read.
    bool ok = false;
    const int p = QString::fromStdString(port).trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(c.Name + ": значение \"" + port +
                                 "\" ключа IPPortNumber не число; контроллер опрашивается с настройками, "
                                 "прочитанными до этого ключа");
    c.IPPortNumber = uint16_t(p);
    c.LinkUDP = x.ChildAsBool("LinkUDP", true);
    const int poll = number("ModbusAddrPoll", -1);
    c.ModbusAddrPoll = uint8_t(poll);
    // The flag is set when the stored byte is neither 0 nor the controller's own number: for
    // controller 5, a value of 5 leaves it clear and 7 sets it.
    c.PollAddressSet = c.ModbusAddrPoll != 0 && c.ModbusAddrPoll != c.Number;
}

} // namespace

// Fills module().working, indexed by controller number, and returns how many controllers were
// stored there. A missing file or one without a Controller element gives 0. Second-port records go
// to module().secondPort, which is not cleared here. The caller must copy working before the next
// call, which empties it.
int32_t LoadStationConfig(int station) {
    Module &m = module();
    m.working.fill(nullptr);
    const std::string folder = jlogiccfg::stationConfigFolder(m.projectFolder, station);
    m.configFolder = folder;
    const std::string file = folder + "/Cfg/cfg.xml";
    if (!QFileInfo::exists(QString::fromStdString(file)))
        return 0;
    int count = 0;
    try {
        TVTDXML x;
        x.ParseFile(file);
        if (!x.ToElement(FIRST_CHILD, "Controller"))
            return 0;
        do {
            // The cursor has not moved when Settings is absent, so continue goes straight to the
            // sibling step in the loop condition.
            if (!x.ToElement(FIRST_CHILD, "Settings"))
                continue;
            try {
                const std::string name = x.ChildAsTxt("Name", "");
                auto key = [&](const char *k, int32_t def) { return intKey(x, name, k, def); };
                const uint8_t number = uint8_t(key("KntrlrNumber", 0));
                // The first controller with a number keeps its slot; a later one with the same
                // number is logged and skipped before a record is made for it.
                if (m.working[number])
                    throw std::runtime_error("Дублирование адресов контроллеров (" + std::to_string(number) + ")");
                auto c = std::make_shared<TControllerCfg>();
                c->Number = number;
                c->Name = name;
                c->Folder = folder;
                c->Groupname = x.ChildAsTxt("Groupname", "");
                const std::string guidText = x.ChildAsTxt("StaticGUID", "");
                auto guid = platform::Guid::tryParse(guidText);
                // Thrown before the record enters working, so a controller with a bad GUID is
                // neither stored nor counted.
                if (!guid)
                    throw std::runtime_error(c->Name + ": значение \"" + guidText + "\" ключа StaticGUID не GUID");
                std::memcpy(c->StaticGUID, &*guid, 16);
                c->ParamQuan = uint16_t(key("ParamQuan", 0));
                c->CntMode = uint8_t(key("CntMode", 0));
                // -999 stands for an absent key. PeriodMsec 1000 sets both periods to 1000 and the
                // separate keys are not looked at; without it each period is read on its own, with
                // 30000 as default.
                const int32_t period = key("PeriodMsec", -999);
                if (period != -999) {
                    c->PeriodTCP = c->PeriodCOM = period;
                } else {
                    c->PeriodTCP = key("PeriodTCP", 30000);
                    c->PeriodCOM = key("PeriodCOM", 30000);
                }
                c->IgnoreErrSec = x.ChildAsBool("IgnoreErr", false) ? key("IgnoreErrSec", 0) : 0;
                c->UseIECtask = x.ChildAsBool("useIECtask", false);
                // Both GSM selections ignore case (the thread kind and the image).
                if (isGsm(c->Groupname)) {
                    QFile f(QString::fromStdString(folder + "/Cfg/" + guid->toStdString() + ".bin"));
                    // A GSM image that cannot be opened is not an error: Image stays empty and
                    // loading goes on.
                    if (f.open(QIODevice::ReadOnly)) {
                        QByteArray b = f.readAll();
                        c->Image.assign(b.begin(), b.end());
                    }
                }
                // The library allocates Items and this function releases it with free on both the
                // success and the failure path. The list starts as null, so free is harmless when
                // the library was never called.
                TPAA list{nullptr, 0};
                const bool got = m.picker && m.picker->SPGETJLOGICADDRLIST &&
                                 m.picker->SPGETJLOGICADDRLIST(uint8_t(station), number, &list);
                if (!got) {
                    std::free(list.Items);
                    throw std::runtime_error("Ошибка при получении списка параметров в конфигурации контроллера '" +
                                             c->Name + "'");
                }
                c->Params.assign(list.Items, list.Items + list.Count);
                std::free(list.Items);
                // Stored and counted before the port settings are read, so a controller whose port
                // section fails stays in the table with what it has.
                m.working[number] = c;
                ++count;
                // One slot for each 16-bit passport ID, so FindParam can index it directly without
                // a search; -1 marks an ID the controller lacks. If two parameters share an ID,
                // the later one wins.
                c->ByPassport.assign(65536, -1);
                for (size_t i = 0; i < c->Params.size(); ++i)
                    c->ByPassport[c->Params[i].PasspID] = int32_t(i);
                const int ports = c->CntMode ? 2 : 1;
                if (x.ToElement(FIRST_CHILD, "PCPort")) {
                    try {
                        readPortSettings(x, *c);
                    } catch (const std::exception &e) {
                        // The cursor must be back on Settings before the exception leaves, because
                        // the step to the parent at the end of the loop climbs one level only. The
                        // rethrow also skips the second port.
                        x.ToElement(PARENT_);
                        throw;
                    }
                    // Needs a nonzero CntMode and another element after the first PCPort.
                    // Otherwise the controller keeps its plain name and gets no second-port
                    // record.
                    if (ports == 2 && x.ToElement(NEXT_SIBLING)) {
                        auto second = std::make_shared<TControllerCfg>();
                        second->Image = c->Image;
                        std::memcpy(second->StaticGUID, c->StaticGUID, 16);
                        second->Name = c->Name;
                        second->Groupname = c->Groupname;
                        second->Folder = c->Folder;
                        second->Number = c->Number;
                        // The second record repeats the controller's identity, parameters and
                        // index; its link settings come from its own element, and its Thread is
                        // not copied.
                        second->Params = c->Params;
                        second->ByPassport = c->ByPassport;
                        second->ParamQuan = c->ParamQuan;
                        second->PeriodTCP = c->PeriodTCP;
                        second->PeriodCOM = c->PeriodCOM;
                        second->IgnoreErrSec = c->IgnoreErrSec;
                        second->UseIECtask = c->UseIECtask;
                        second->CntMode = c->CntMode;
                        try {
                            readPortSettings(x, *second);
                        } catch (const std::exception &e) {
                            // Logged without leaving the block, so the second record is still
                            // stored with the settings read before the failure.
                            WriteLog(e.what());
                        }
                        // The suffixes are added after both ports are read, so messages from
                        // readPortSettings carry the configured name.
                        second->Name += "( Второй )";
                        c->Name += "( Первый )";
                        m.secondPort[number] = second;
                    }
                    x.ToElement(PARENT_);
                }
            } catch (const std::exception &e) {
                // The controller keeps what was read before the failure; the next one is read.
                WriteLog(e.what());
            }
            // Climbs from Settings to Controller, also after a logged failure; otherwise
            // NEXT_SIBLING would walk inside the controller instead of on to the next one.
            x.ToElement(PARENT_);
        } while (x.ToElement(NEXT_SIBLING));
    } catch (...) {
    }
    return count;
}

// ---------------------------------------------------------------- entry points

int32_t Initialize(const TInitRecord *record) {
    Module &m = module();
    if (m.initialised)
        return 0;
    TInitRecord copy{};
    if (!copyInitRecord(record, copy))
        return -1;
    if (!initRecordHas(&copy, Events) || (!copy.Events && !m.serverModule))
        return -1;
    // Stored before the remaining checks because WriteLog takes its callback from here; the
    // failures above leave no log line.
    m.record = copy;
    m.hasEvents = copy.Events != nullptr;
    // Only the two entries the manager calls are taken; the table is not read beyond them.
    m.events = TEventsFunctions{};
    if (copy.Events) {
        m.events.CREATEEVENTSGROUP = copy.Events->CREATEEVENTSGROUP;
        m.events.OPENEVENTSGROUP = copy.Events->OPENEVENTSGROUP;
    }
    // Points the stored record at the module's own table, so later calls do not depend on the
    // caller's table staying in memory.
    m.record.Events = &m.events;
    m.projectFile = copy.ProjectFile ? copy.ProjectFile : "";
    m.stationFilter = initRecordHas(&copy, StationID) ? copy.StationID : kNoStationChosen;
    if (m.projectFile.empty() || !QFileInfo::exists(QString::fromStdString(m.projectFile))) {
        WriteLog("Не найден файл проекта");
        return -2;
    }
    m.projectFolder = QFileInfo(QString::fromStdString(m.projectFile)).absolutePath().toStdString() + "/";
    platform::setSerialPortProject(m.projectFile); // COM<n> devices of this project
    m.picker = std::make_unique<TParamPicker>(m.pickerFolder);
    if (!m.picker->Loaded()) {
        WriteLog(m.picker->LastError);
        // Dropping the library object leaves a null picker, which LoadStationConfig and
        // GetPassportInformation test for.
        m.picker.reset();
        return -5;
    }
    auto init = m.stationFilter == kNoStationChosen ? m.picker->SPINITIALIZEJL2 : m.picker->SPINITIALIZEJL;
    if (!init(0, 0, m.projectFile.c_str())) {
        WriteLog("Ошибка при инициализации библиотеки ParamPicker.dll");
        m.picker.reset();
        return -6;
    }
    m.stations.clear();
    // Index 0 is reserved for the local station, so stations from the ini file start at index 1,
    // as the loading loop below expects.
    m.stations.push_back(STATION{0, "Локальная станция", false, {}});
    try {
        platform::IniFile ini(m.projectFolder + "Configurator/Stations.ini");
        if (ini.load()) {
            const int64_t n = ini.readInteger("Main", "QuanStations", 0);
            for (int64_t i = 1; i <= n; ++i) {
                const std::string sec = "Station_" + std::to_string(i);
                // Gaps in the numbering are allowed: with QuanStations 3 and no Station_2 section,
                // stations 1 and 3 are added.
                if (!ini.hasSection(sec))
                    continue;
                m.stations.push_back(
                    STATION{uint8_t(ini.readInteger(sec, "ID", 0)), ini.readString(sec, "Name", ""), false, {}});
            }
        }
    } catch (...) {
        WriteLog("Ошибка при чтении списка станций!");
    }
    // LoadStationConfig adds to this table without emptying it, so it is cleared once, before the
    // first station loads.
    m.secondPort.fill(nullptr);
    auto logCount = [](int n) {
        WriteLog(n < 1 ? std::string("В конфигурации нет ни одного контроллера")
                       : "Загружено конфигураций контроллеров: " + std::to_string(n));
    };
    if (QFileInfo::exists(QString::fromStdString(m.projectFolder + "VrLogic/Cfg/cfg.xml"))) {
        WriteLog("Инициализация локальной станции");
        logCount(LoadStationConfig(0));
        // working serves as scratch space here; copying it shares the records by pointer and keeps
        // them when the next load clears the table.
        m.stations[0].Controllers = m.working;
        m.stations[0].Loaded = true;
    }
    for (size_t i = 1; i < m.stations.size(); ++i) {
        STATION &s = m.stations[i];
        s.Loaded = false;
        const std::string f = m.projectFolder + "VrLogic/Station_" + std::to_string(s.ID) + "/Cfg/cfg.xml";
        // ID 0 belongs to the local station loaded above. A skipped station stays in the table
        // with Loaded false, and SetCurrentStation then refuses it.
        if (s.ID == 0 || !QFileInfo::exists(QString::fromStdString(f)))
            continue;
        WriteLog("Инициализация станции: " + s.Name + ", ID=" + std::to_string(s.ID));
        logCount(LoadStationConfig(s.ID));
        s.Controllers = m.working;
        s.Loaded = true;
    }
    m.working.fill(nullptr);
    m.currentStation = -1;
    m.initialised = true;
    return 0;
}

namespace {
// Works on the records in working, so it must run before that table is replaced or cleared. Slot 0
// is left out, as it is when threads are started.
void stopAll() {
    Module &m = module();
    for (int i = 1; i < 256; ++i)
        StopControllerThread(m.working[size_t(i)]);
    m.started = false;
    m.currentStation = -1;
    platform::setStationFolder({});
}
} // namespace

void shutdownThreads() {
    Module &m = module();
    if (m.started)
        stopAll();
}

// Returns 0 when s is already current, -1 before Initialize and -100 for an unknown or unloaded
// station. In the -100 case the previous station has already been stopped, so none is current
// afterwards.
int32_t SetCurrentStation(int32_t s) {
    Module &m = module();
    if (!m.initialised)
        return -1;
    if (s == m.currentStation)
        return 0;
    if (m.currentStation != -1)
        stopAll();
    const STATION *found = nullptr;
    for (const STATION &st : m.stations)
        if (st.ID == s && st.Loaded) {
            found = &st;
            break;
        }
    if (!found)
        return -100;
    m.working = found->Controllers;
    m.stationFilter = s;
    // The controller runtime of this process keeps its files in the station's folder.
    platform::setStationFolder(jlogiccfg::stationConfigFolder(m.projectFolder, s));
    // The folder is set before this loop so that threads find it from their first moment. Results
    // are not checked: a controller whose thread fails to start does not hold back the others.
    for (int i = 1; i < 256; ++i)
        StartControllerThread(m.working[size_t(i)]);
    m.started = true;
    m.currentStation = s;
    return 0;
}

namespace {
// STARTCONTROLLER's deadline: 9000 one-second polls (two and a half hours),
// looked at every 200 ms.
constexpr int64_t kStartDeadlineMs = 9000LL * 1000;
// Added to the monotonic clock for the start deadline alone; the sleeps between polls are not
// affected. Advancing it by 9000000 ms makes a waiting StartController give up at its next check.
std::atomic<int64_t> startClockSkew{0};
int64_t startClockMs() {
    return monotonicMs() + startClockSkew.load();
}
} // namespace

void advanceStartControllerClock(int64_t ms) {
    startClockSkew += ms;
}

// Writes 1 to service parameter 2 and waits until the controller reports it back as a good boolean
// 0. Blocks the caller for up to the whole deadline. Returns -1 without a current station, -2 for
// a number outside 1 to 255, -3 when the write is refused and -100 on timeout.
int32_t StartController(int32_t n) {
    Module &m = module();
    if (m.currentStation == -1)
        return -1;
    if (n < 1 || n > 255)
        return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CfgPtr c = m.working[size_t(n)];
    TextValue v;
    v.v.Quality = kGood;
    v.v.setType(jlogiccfg::kBool);
    v.v.setI(1);
    if (CtrlWriteServiceParam(c, 2, v, nowFileTime()) != 0)
        return -3;
    const int64_t deadline = startClockMs() + kStartDeadlineMs;
    for (int i = 0;; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 50 : 200));
        TextValue r;
        int64_t t = 0;
        if (CtrlReadServiceParam(c, 2, r, t) == 0 && r.v.Quality == kGood && r.v.type() == jlogiccfg::kBool &&
            r.v.i() == 0)
            return 0;
        // Tested after the read, so at least one read takes place, and a failed read is simply
        // tried again.
        if (startClockMs() >= deadline)
            return -100;
    }
}

// Takes effect for configurations read afterwards, since readPortSettings copies the value into
// each record; call it before Initialize. Zero and negative numbers are returned but not stored.
int32_t SetComPortD(int32_t p) {
    if (p > 0)
        module().comPort = p;
    return p;
}

// Threads are stopped before the records and the library are dropped, because they read both the
// records and the module state. Without a prior Initialize it does nothing and returns 0.
int32_t Deinitialize() {
    Module &m = module();
    if (!m.initialised)
        return 0;
    if (m.started)
        stopAll();
    m.working.fill(nullptr);
    m.secondPort.fill(nullptr);
    m.stations.clear();
    if (m.picker) {
        if (m.picker->SPDEINITIALIZE)
            m.picker->SPDEINITIALIZE(0);
        m.picker.reset();
    }
    m.initialised = false;
    return 0;
}

// ---------------------------------------------------------------- thread control

int32_t StartControllerThread(const CfgPtr &c) {
    if (!c)
        return 0;
    if (c->thread())
        StopControllerThread(c);
    try {
        std::shared_ptr<TController> t;
        if (isGsm(c->Groupname))
            t = std::make_shared<TGSMthread>(*c);
        else
            t = std::make_shared<TWorkThread>(*c);
        // The thread object is built outside the lock, which is held just long enough to publish
        // the pointer.
        std::lock_guard l(c->ThreadMutex);
        c->Thread = t;
        return 0;
    } catch (...) {
        return -666;
    }
}

int32_t StopControllerThread(const CfgPtr &c) {
    if (!c)
        return 0;
    std::shared_ptr<TController> t;
    {
        // The pointer is taken out under the lock and terminated outside it. New calls find no
        // thread at once and return -1, while a call already holding its own shared pointer keeps
        // the object alive until it ends.
        std::lock_guard l(c->ThreadMutex);
        t.swap(c->Thread);
    }
    if (!t)
        return 0;
    try {
        t->terminate();
        return 0;
    } catch (...) {
        return -666;
    }
}

int32_t CtrlReadParam(const CfgPtr &c, uint16_t address, uint16_t passp, TextValue &v, int64_t &time) {
    auto t = c ? c->thread() : nullptr;
    if (!t)
        return -1;
    // Preset so that a read that brings nothing back leaves quality 100 and a zero value, not what
    // the caller's variable held.
    v.v.Quality = 100;
    std::memset(v.v.Value, 0, 4);
    // The offline path has first say: true means it has answered and the controller is not asked.
    if (t->ReadParamOffline(address, passp, v, time))
        return 0;
    return t->ReadParam(address, passp, v, time);
}

int32_t CtrlWriteParam(const CfgPtr &c, uint16_t address, uint16_t passp, TextValue &v, int64_t &time) {
    auto t = c ? c->thread() : nullptr;
    if (!t)
        return -1;
    if (t->WriteParamOffline(address, passp, v, time))
        return 0;
    return t->WriteParam(address, passp, v, time);
}

int32_t CtrlReadServiceParam(const CfgPtr &c, int number, TextValue &v, int64_t &time) {
    auto t = c ? c->thread() : nullptr;
    if (!t)
        return -1;
    return t->ReadServiceParam(number, v, time);
}

// Numbers 14 and 15 are both sent as service parameter 5: 14 to the controller itself, 15 to its
// second-port record. A missing record or thread gives -1, an exception -666.
int32_t CtrlWriteServiceParam(const CfgPtr &c, int number, TextValue &v, int64_t time) {
    try {
        CfgPtr target = c;
        if (number == 14) {
            number = 5;
        } else if (number == 15) {
            // Stopping the second port is not supported: its record never has a thread.
            number = 5;
            target = c ? module().secondPort[c->Number] : nullptr;
        }
        auto t = target ? target->thread() : nullptr;
        if (!t)
            return -1;
        return t->WriteServiceParam(number, v, time);
    } catch (...) {
        return -666;
    }
}

int32_t CtrlHistorySession(const CfgPtr &c, bool open) {
    auto t = c ? c->thread() : nullptr;
    if (!t)
        return -1;
    return open ? t->BeginHistory() : t->EndHistory();
}

int32_t CtrlReadHistory(const CfgPtr &c, uint16_t passp, const uint8_t *guid, uint8_t selector, const TDateRec &start,
                        int maxCount, THistRec *buffer) {
    auto t = c ? c->thread() : nullptr;
    if (!t)
        return -1;
    return t->ReadHistory(guid, selector, passp, start, maxCount, buffer);
}

} // namespace jlogic
