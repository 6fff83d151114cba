// The exports of the events library: process-wide state, error reporting, and the requests that
// the worker hands to the events server.
#include "EventsExports.h"

#include "Edselevsgrpdlg.h"
#include "Tevsthread.h"

#include "EvsStations.h"
#include "Evscommon.h"
#include "Jevstypes.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/MainThread.h"
#include "Platform/MessageBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace evs {
std::string resultCodeText(int32_t code);
}

namespace {

// INITIALIZE2 and DEINITIALIZE replace the worker and the cache under the exclusive lock. The
// other exports hold lifetime shared while they use them, so neither disappears in the middle of a
// call. cacheMutex covers cache and icons, chosenMutex covers lastChosen.
struct LibraryState {
    std::shared_mutex lifetime; // exclusive for INITIALIZE2 / DEINITIALIZE
    // Set after the worker is in place and cleared before the worker is stopped. An export has to
    // read it under lifetime before it touches worker or cache.
    bool initialized = false;
    void *owner = nullptr;
    // Decides which errors open a message box: with 0 none, with 1 the important ones, with 2 or
    // more every one.
    int32_t mode = 0;
    void *section = nullptr;
    std::string projectFile;
    // Group ids that ADDEVENT2 refuses. The list is filled under the exclusive lock and read under
    // the shared one, so it needs no mutex of its own.
    std::vector<int32_t> unwritten;
    std::mutex cacheMutex; // the category cache and the icon list
    // Not null while initialized is true; reset by DEINITIALIZE and when the worker fails to
    // start.
    std::unique_ptr<evs::TListEvsCategs> cache;
    evs::TIconList icons;
    std::unique_ptr<evl::TEvsThread> worker;
    std::mutex chosenMutex;
    // Storage behind the pointer that SELECTEVENTSGROUP hands out, in windows-1251.
    std::string lastChosen;
};

LibraryState &state() {
    // A function-local static is built on the first call, and the language makes that safe when
    // several threads arrive at once.
    static LibraryState s;
    return s;
}

const char *const kPrefixInit = "Инициализация - ";
const char *const kPrefixDeinit = "Деинициализация - ";
const char *const kPrefixCreate = "Создание группы - ";
const char *const kPrefixOpen = "Открытие группы - ";
const char *const kPrefixTest = "Проверка группы - ";
const char *const kPrefixClear = "Очистка группы - ";
const char *const kPrefixDescr = "Переименование группы - ";
const char *const kPrefixLast = "Запрос последнего события - ";
const char *const kPrefixAdd = "Добавление события - ";
const char *const kPrefixAck = "Событие квитирования аларма - ";
const char *const kPrefixSelect = "Диалог выбора группы - ";
const char *const kPrefixDescrGet = "Получение описания группы - ";

// Turns an incoming windows-1251 text into the library's own string form. Null gives an empty
// string, so optional arguments need no check of their own.
std::string text(const char *p) {
    return p ? platform::fromCp1251(p) : std::string();
}

// Shows the message or, when the mode does not ask for a box, writes it to the debug log. With
// mode 1 a failed start (important) opens a box, while a failed event (not important) goes to the
// log.
void showLibraryError(const std::string &message, bool important) {
    LibraryState &s = state();
    if ((important && s.mode != 0) || s.mode > 1)
        platform::showMessageBox(QStringLiteral("Библиотека Events.dll - Ошибка!"), QString::fromStdString(message),
                                 platform::MessageIcon::Error);
    else
        platform::log::debug("Events: " + message);
}

// Runs an export body: an exception becomes "Непредвиденная ошибка:\n" + its text and -1.
template <class F> int32_t guardedExport(const char *prefix, F &&f) noexcept {
    // The callers are C code and the function is noexcept, so an exception that left it would end
    // the process.
    try {
        return f();
    } catch (const std::exception &e) {
        // Building or showing the message can raise as well; the inner try keeps the -1 answer
        // even then.
        try {
            showLibraryError(std::string(prefix) + "Непредвиденная ошибка:\n" + e.what(), false);
        } catch (...) {
        }
    } catch (...) {
        try {
            showLibraryError(std::string(prefix) + "Непредвиденная ошибка:\n", false);
        } catch (...) {
        }
    }
    return -1;
}

// Queues a record and waits for it; false (with the message) when it failed.
bool sendAndWait(evl::TEvsMethod &m, const char *prefix) {
    LibraryState &s = state();
    // The record lives on the caller's stack and the worker holds a bare pointer to it. WaitDone
    // returns once the record is answered or withdrawn, so nothing may leave this function between
    // the two calls.
    s.worker->Push(&m);
    s.worker->WaitDone(&m);
    if (m.failed != 0) {
        showLibraryError(prefix + evs::resultCodeText(m.Code()), false);
        return false;
    }
    return true;
}

// The current moment as a date number, taken from the UTC clock, so the local zone plays no part
// in stored times.
double nowUtc() {
    return platform::dateTimeFromUnixMs(QDateTime::currentMSecsSinceEpoch());
}

// Braced upper-case text of a GUID; with Data1 = 0x1A it begins with {0000001A-. ADDEVENT2 sends
// an alarm under this text and ACKALARM names it by the same text, so both must go through here.
std::string guidRegistryText(const TEvsGuid &g) {
    QUuid u(g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
            g.Data4[6], g.Data4[7]);
    return u.toString(QUuid::WithBraces).toUpper().toStdString();
}

TEvsGuid newGuid() {
    QUuid u = QUuid::createUuid();
    TEvsGuid g{};
    g.Data1 = u.data1;
    g.Data2 = u.data2;
    g.Data3 = u.data3;
    // The last eight bytes are an array in both types and are copied in order; the three leading
    // fields are numbers and are assigned one by one.
    std::memcpy(g.Data4, u.data4, 8);
    return g;
}

// FILETIME <-> TDateTime without a zone change; false outside the FILETIME range of dates.
bool fileTimeToDateTime(const platform::FILETIME &ft, double &dt) {
    // The 64 bits are read as signed, so a value with the top bit set comes out negative and is
    // refused. Zero is accepted.
    int64_t v = platform::toInt64(ft);
    if (v < 0)
        return false;
    dt = platform::dateTimeFromFileTime(v);
    return true;
}

// Fills the cache from the XML file or, when that is absent, the unwritten list from the INI file.
// With the XML present the INI is not read. The caller must hold lifetime exclusively, because
// unwritten is filled without a mutex.
void readConfiguration(LibraryState &s) {
    try {
        std::string folder = evs::projectFolder(s.projectFile);
        std::string xml = folder + "JEvents/JEvents.xml";
        if (QFileInfo::exists(QString::fromStdString(xml))) {
            pugi::xml_document doc;
            if (!doc.load_file(xml.c_str()))
                return;
            std::lock_guard<std::mutex> lock(s.cacheMutex);
            s.cache->LoadFromXML(doc.document_element(), s.icons);
        } else {
            platform::IniFile ini(folder + "Configurator/Events.ini");
            ini.load();
            // With Count = 2 the keys Group0 and Group1 are read; with no Count the loop does not
            // run.
            int64_t count = ini.readInteger("UnwrittenGroups", "Count", 0);
            for (int64_t i = 0; i < count; ++i)
                s.unwritten.push_back(
                    static_cast<int32_t>(ini.readInteger("UnwrittenGroups", "Group" + std::to_string(i), 0)));
        }
    } catch (...) {
        // What was read so far stays.
    }
}

// Brings the cache up to date with the server's categories and groups; 0 or a result code.
int32_t refreshCategories() {
    // The caller holds lifetime shared, which keeps the worker alive, and must not hold
    // cacheMutex, which is locked further down and is not recursive.
    LibraryState &s = state();
    evl::TEMGetCtgGrpsLists m;
    // The server is asked before cacheMutex is taken, so threads that add events are not held up
    // by a slow answer.
    s.worker->Push(&m);
    s.worker->WaitDone(&m);
    if (m.failed != 0)
        return m.Code();
    pugi::xml_document doc;
    // A text that does not parse leaves the cache as it was and still counts as success.
    if (!doc.load_string(m.Xml.c_str()))
        return 0;
    // The answer is parsed into local lists first; the lock is then needed for the merge alone.
    evs::TListEvsCategs received;
    evs::TIconList receivedIcons;
    received.LoadFromXML(doc.document_element(), receivedIcons);
    std::lock_guard<std::mutex> lock(s.cacheMutex);
    s.cache->MergeGroups(received, received.CategForNewGroups, receivedIcons, s.icons);
    return 0;
}

// Notes the id the server gave for a group, so that ADDEVENT2 can later find the group by id. The
// lookup uses the upper-case name; a group the cache does not know is passed over.
void rememberGroupId(const std::string &name, int32_t id) {
    LibraryState &s = state();
    std::string upper = QString::fromStdString(name).toUpper().toStdString();
    std::lock_guard<std::mutex> lock(s.cacheMutex);
    if (evs::TEvsGroup *g = s.cache->FindGroupByName(upper))
        g->Id = id;
}

// Common body of OPENEVENTSGROUP and TESTEVENTSGROUP. If the server answers 17, the first returns
// 17 and the second, with returnId false, returns 0. Both store the id in the cache.
int32_t openGroup(const char *name, const char *prefix, bool returnId) {
    LibraryState &s = state();
    // Taken before initialized is read and held until the answer is in, so DEINITIALIZE waits for
    // this call to end.
    std::shared_lock<std::shared_mutex> life(s.lifetime);
    if (!s.initialized)
        return -1;
    if (!name) {
        showLibraryError(std::string(prefix) + "Переданный указатель на имя группы равен нулю!", false);
        return -1;
    }
    evl::TEMOpenGrp m;
    m.Name = text(name);
    if (!sendAndWait(m, prefix))
        return -1;
    rememberGroupId(m.Name, m.GroupId);
    return returnId ? m.GroupId : 0;
}

} // namespace

namespace evs {
// Text for a code from the worker, from the server or from this library. The worker sets 100 when
// no server could be reached or no answer came in time, so such calls end up with the first text.
// An unlisted code gets the general one.
std::string resultCodeText(int32_t code) {
    switch (code) {
    case 100:
        return "Не удалось создать COM-объект!";
    case -100:
        return "Неизвестное исключение!";
    case -10:
        return "Библиотека уже была инициализирована!";
    case -6:
        return "Библиотека не инициализирована!";
    case -5:
        return "Ошибка при выполнении запроса!";
    case -4:
        return "Не удалось подключиться ни к основной, ни к резервной БД событий!";
    case -3:
        return "Возникло исключение при чтении конфигурации!";
    case -2:
        return "В проекте не найден конфигурационный файл для БД событий!";
    case -1:
        return "Ошибка при инициализации клиента Firebird!";
    default:
        return "Непредвиденная ошибка!";
    }
}
} // namespace evs

extern "C" {

// Checks the arguments, reads the configuration, starts the worker and waits until it is connected
// to the server. Answers 0, or -1 with a message. A failed call leaves initialized false, so it
// can be repeated.
int32_t INITIALIZE2(void *owner, const char *projectFile, const char *libraryFile, int32_t messageMode,
                    void *criticalSection) {
    return guardedExport(kPrefixInit, [&]() -> int32_t {
        LibraryState &s = state();
        // Waits until the running exports have released their shared locks, and keeps new ones out
        // until the state is complete.
        std::unique_lock<std::shared_mutex> life(s.lifetime);
        // Tested before anything is stored, so a second call leaves the owner, mode and section of
        // the running library alone.
        if (s.initialized) {
            showLibraryError(std::string(kPrefixInit) + evs::resultCodeText(-10), true);
            return -1;
        }
        // Stored ahead of the argument checks, because showLibraryError reads the mode to decide
        // how the messages below appear.
        s.owner = owner;
        s.mode = messageMode;
        s.section = criticalSection;
        if (!projectFile) {
            showLibraryError(std::string(kPrefixInit) + "Переданный указатель на файл проекта равен нулю!", true);
            return -1;
        }
        if (!libraryFile) {
            showLibraryError(std::string(kPrefixInit) + "Переданный указатель на файл библиотеки равен нулю!", true);
            return -1;
        }
        std::string project = text(projectFile);
        if (!QFileInfo(QString::fromStdString(project)).isFile()) {
            showLibraryError(std::string(kPrefixInit) + "Файл проекта не найден!", true);
            return -1;
        }
        if (!QFileInfo::exists(QString::fromStdString(text(libraryFile)))) {
            showLibraryError(std::string(kPrefixInit) + "Файл библиотеки Events.dll не найден!", true);
            return -1;
        }
        s.projectFile = project;
        // A library that was closed and opened again must not keep the groups of the previous
        // project.
        s.unwritten.clear();
        {
            std::lock_guard<std::mutex> lock(s.cacheMutex);
            s.cache = std::make_unique<evs::TListEvsCategs>();
            s.icons.clear();
        }
        std::string folder = evs::projectFolder(project);
        // Either file is enough; the call stops here when both are absent. The code -2 is reported
        // as not important, so mode 1 sends it to the log, not to a box.
        if (!QFileInfo::exists(QString::fromStdString(folder + "JEvents/JEvents.xml")) &&
            !QFileInfo::exists(QString::fromStdString(folder + "Configurator/Events.ini"))) {
            showLibraryError(std::string(kPrefixInit) + evs::resultCodeText(-2), false);
            return -1;
        }
        // Must follow the creation of the cache above, which it fills.
        readConfiguration(s);
        auto worker = std::make_unique<evl::TEvsThread>(project);
        // Returns when the first attempt to reach the server has ended, well or badly; Failed
        // tells which.
        worker->StartAndWait();
        if (worker->Failed()) {
            // Read while the object still exists; the thread is then joined before the object is
            // destroyed.
            int32_t code = worker->ErrorCode();
            worker->TerminateAndWait();
            worker.reset();
            showLibraryError(std::string(kPrefixInit) + evs::resultCodeText(code), true);
            // Taken after the message, so the cache is not locked while a box may be open.
            std::lock_guard<std::mutex> lock(s.cacheMutex);
            s.cache.reset();
            s.icons.clear();
            return -1;
        }
        // The worker is published before the flag, so that initialized implies a usable worker.
        s.worker = std::move(worker);
        s.initialized = true;
        return 0;
    });
}

// The form without a critical section; the section is then stored as null.
int32_t INITIALIZE(void *owner, const char *projectFile, const char *libraryFile, int32_t messageMode) {
    return INITIALIZE2(owner, projectFile, libraryFile, messageMode, nullptr);
}

// The exclusive lock is granted after the running exports have finished, so no caller is waiting
// on a record when the worker stops. Calling it without an initialized library gives -1 and no
// message.
int32_t DEINITIALIZE(void *) {
    return guardedExport(kPrefixDeinit, [&]() -> int32_t {
        LibraryState &s = state();
        std::unique_lock<std::shared_mutex> life(s.lifetime);
        if (!s.initialized)
            return -1;
        s.initialized = false;
        // Lets the worker finish and say goodbye to the server; the thread must have ended before
        // the object goes.
        s.worker->TerminateAndWait();
        s.worker.reset();
        std::lock_guard<std::mutex> lock(s.cacheMutex);
        s.cache.reset();
        s.icons.clear();
        return 0;
    });
}

// Gives back the pointer passed to INITIALIZE2 unchanged. The library does not lock it itself, and
// DEINITIALIZE does not clear it.
void *GETCRITICALSECTION() {
    return state().section;
}

// Answers the id of the new group, zero or above, or -1 after a message. A null password or
// description is sent as an empty text; a null name is refused.
int32_t CREATEEVENTSGROUP(const char *name, const char *password, const char *description) {
    return guardedExport(kPrefixCreate, [&]() -> int32_t {
        LibraryState &s = state();
        std::shared_lock<std::shared_mutex> life(s.lifetime);
        if (!s.initialized)
            return -1;
        if (!name) {
            showLibraryError(std::string(kPrefixCreate) + "Переданный указатель на имя группы равен нулю!", false);
            return -1;
        }
        evl::TEMCreateGrp m;
        m.Name = text(name);
        m.Password = text(password);
        m.Description = text(description);
        if (!sendAndWait(m, kPrefixCreate))
            return -1;
        return m.GroupId;
    });
}

// The second argument is ignored. The answer is the id that the other exports take as groupId.
int32_t OPENEVENTSGROUP(const char *name, const char *) {
    return guardedExport(kPrefixOpen, [&]() { return openGroup(name, kPrefixOpen, true); });
}

// Opens the group just as OPENEVENTSGROUP does but answers 0 for success, so the result says
// whether it opened and not its id.
int32_t TESTEVENTSGROUP(const char *name) {
    return guardedExport(kPrefixTest, [&]() { return openGroup(name, kPrefixTest, false); });
}

int32_t CLEAREVENTSGROUP(int32_t groupId) {
    return guardedExport(kPrefixClear, [&]() -> int32_t {
        LibraryState &s = state();
        std::shared_lock<std::shared_mutex> life(s.lifetime);
        if (!s.initialized)
            return -1;
        // Ids from the server are zero or above. This also stops a caller who passes on the -1 of
        // a failed open.
        if (groupId < 0) {
            showLibraryError(std::string(kPrefixClear) + "Переданный хендл группы меньше нуля!", false);
            return -1;
        }
        evl::TEMClearGrp m;
        m.GroupId = groupId;
        return sendAndWait(m, kPrefixClear) ? 0 : -1;
    });
}

int32_t SETGROUPDESCRIPTION(int32_t groupId, const char *description) {
    return guardedExport(kPrefixDescr, [&]() -> int32_t {
        LibraryState &s = state();
        std::shared_lock<std::shared_mutex> life(s.lifetime);
        if (!s.initialized)
            return -1;
        if (groupId < 0) {
            showLibraryError(std::string(kPrefixDescr) + "Переданный хендл группы меньше нуля!", false);
            return -1;
        }
        evl::TEMSetGrpDescrp m;
        m.GroupId = groupId;
        // A null description is sent as an empty text.
        m.Description = text(description);
        return sendAndWait(m, kPrefixDescr) ? 0 : -1;
    });
}

// Writes *time on success alone; on -1 the caller's value is untouched.
int32_t GETLASTEVENTEX(int32_t groupId, double *time, const TPasspHead *filter) {
    return guardedExport(kPrefixLast, [&]() -> int32_t {
        LibraryState &s = state();
        std::shared_lock<std::shared_mutex> life(s.lifetime);
        if (!s.initialized)
            return -1;
        if (groupId < 0) {
            showLibraryError(std::string(kPrefixLast) + "Переданный хендл группы меньше нуля!", false);
            return -1;
        }
        if (!time) {
            showLibraryError(std::string(kPrefixLast) + "Переданный указатель на время равен нулю!", false);
            return -1;
        }
        evl::TEMGetLastEvent m;
        m.GroupId = groupId;
        // Without a filter the four fields keep the defaults of the record.
        if (filter) {
            m.Station = filter->StationID;
            m.PasspType = filter->PasspType;
            m.Group = filter->GroupID;
            m.PasspId = filter->PasspID;
        }
        if (!sendAndWait(m, kPrefixLast))
            return -1;
        *time = m.LastEvent;
        return 0;
    });
}

// Converts the answer of GETLASTEVENTEX to a FILETIME. It takes no lifetime lock of its own
// because the inner call takes one, and one thread may not lock a shared_mutex twice.
int32_t GETLASTEVENT(int32_t groupId, platform::FILETIME *fileTime) {
    return guardedExport(kPrefixLast, [&]() -> int32_t {
        if (!fileTime) {
            showLibraryError(std::string(kPrefixLast) + "Переданный указатель на время равен нулю!", false);
            return -1;
        }
        double t = 0;
        int32_t r = GETLASTEVENTEX(groupId, &t, nullptr);
        if (r != 0)
            return r;
        // A group without events answers -1 ("none") without a message.
        if (t <= 0)
            return -1;
        *fileTime = platform::toFileTime(platform::fileTimeFromDateTime(t));
        return 0;
    });
}

// Common path of the event and alarm exports: it checks that the group may be written, fills one
// record and waits until the server has answered for it. An optional pointer left null leaves its
// fields at their defaults or empty.
int32_t ADDEVENT2(int32_t groupId, const char *eventText, const char *user, double time, uint8_t eventType,
                  const TPasspState *passpState, TEvsGuid *alarmGuid, uint8_t priority, const char *client) {
    return guardedExport(kPrefixAdd, [&]() -> int32_t {
        LibraryState &s = state();
        std::shared_lock<std::shared_mutex> life(s.lifetime);
        if (!s.initialized) {
            showLibraryError(std::string(kPrefixAdd) + "Библиотека не инициализирована!", false);
            return -1;
        }
        if (groupId < 0) {
            showLibraryError(std::string(kPrefixAdd) + "Переданный хендл группы меньше нуля!", false);
            return -1;
        }
        // The list from the INI file is checked first, then the NotWrite marks of the cache.
        if (std::find(s.unwritten.begin(), s.unwritten.end(), groupId) != s.unwritten.end()) {
            showLibraryError(std::string(kPrefixAdd) + "Незаписываемая группа!", false);
            return -1;
        }
        {
            std::lock_guard<std::mutex> lock(s.cacheMutex);
            // A group unknown to the cache follows the category for new groups. If id 40 is not
            // cached and that category has NotWrite set, the event is refused; without such a
            // category it goes through.
            evs::TEvsGroup *g = s.cache ? s.cache->FindGroupById(groupId) : nullptr;
            bool notWrite =
                g ? g->NotWrite : (s.cache && s.cache->CategForNewGroups && s.cache->CategForNewGroups->NotWrite);
            if (notWrite) {
                showLibraryError(std::string(kPrefixAdd) + "Незаписываемая группа!", false);
                return -1;
            }
        }
        // Types 0, 14 and 15 are plain events and need no GUID. Any other type, such as the 1 sent
        // by ADDALARM, is an alarm and must have alarmGuid. The priority is passed on for alarms
        // alone.
        bool alarm = eventType != 0 && eventType != 14 && eventType != 15;
        evl::TEMAddEvent m;
        if (alarm) {
            if (!alarmGuid) {
                showLibraryError(std::string(kPrefixAdd) + "Переданный указатель на AlarmGUID равен нулю!", false);
                return -1;
            }
            *alarmGuid = newGuid();
            // The caller's GUID is written before the event is sent, so it is filled even when
            // sending fails; the return value decides whether it counts.
            m.AlarmGuid = guidRegistryText(*alarmGuid);
            m.Priority = priority;
        }
        m.EventText = text(eventText);
        // The stored text carries double quotes in place of apostrophes: 'ab' becomes "ab".
        std::replace(m.EventText.begin(), m.EventText.end(), '\'', '"');
        m.GroupId = groupId;
        m.UserName = text(user);
        m.ClientText = text(client);
        m.EventType = eventType;
        // A time of exactly 0 means now; ADDEVENTTOGROUP and ADDALARM callers rely on it when they
        // have no time.
        m.EventTime = time == 0 ? nowUtc() : time;
        if (passpState) {
            m.Station = passpState->Head.StationID;
            m.PasspType = passpState->Head.PasspType;
            m.Group = passpState->Head.GroupID;
            m.PasspId = passpState->Head.PasspID;
            double pt = 0;
            // A time that cannot be converted is replaced by the present moment, so the event is
            // not lost because of it.
            if (!fileTimeToDateTime(platform::toFileTime(passpState->Time), pt))
                pt = nowUtc();
            m.PasspTime = pt;
            // Anything but an analog value is reduced to its first byte: 0 gives 0.0 and any other
            // byte, 5 for instance, gives 1.0.
            m.Value = passpState->ValueType == vtAnalog ? passpState->Value.AsFloat
                                                        : (passpState->Value.Bytes[0] != 0 ? 1.0f : 0.0f);
            m.Quality = passpState->Quality;
        }
        return sendAndWait(m, kPrefixAdd) ? 0 : -1;
    });
}

// A plain event of type 0, stamped with the present time and without user or client.
int32_t ADDEVENTTOGROUP(int32_t groupId, const char *eventText) {
    return ADDEVENT2(groupId, eventText, nullptr, 0, 0, nullptr, nullptr, 0, nullptr);
}

int32_t ADDEVENTTOGROUP2(int32_t groupId, const char *eventText, platform::FILETIME time) {
    return guardedExport(kPrefixAdd, [&]() -> int32_t {
        {
            // The lock ends with this block on purpose: ADDEVENT2 takes it again, and locking it
            // twice on one thread is undefined. ADDEVENT2 also repeats the check, since the
            // library may be closed in between.
            std::shared_lock<std::shared_mutex> life(state().lifetime);
            if (!state().initialized)
                return -1;
        }
        double t = 0;
        if (!fileTimeToDateTime(time, t)) {
            showLibraryError(std::string(kPrefixAdd) + "Ошибка при вызове функции FileTimeToSystemTime!", false);
            return -1;
        }
        return ADDEVENT2(groupId, eventText, nullptr, t, 0, nullptr, nullptr, 0, nullptr);
    });
}

int32_t ADDEVENT(int32_t groupId, const char *eventText, const char *user, double time) {
    return ADDEVENT2(groupId, eventText, user, time, 0, nullptr, nullptr, 0, nullptr);
}

void ADDALARM(TEvsGuid *result, int32_t groupId, const char *eventText, const char *user, const char *, float value,
              const char *, uint8_t priority, double time) {
    // A refused event leaves the null GUID.
    TEvsGuid g{};
    // The alarm carries its value in a state record built here; the head is filled with fixed
    // numbers because the caller names no parameter.
    TPasspState st{};
    st.Head = {255, 255, 255, 0xFFFF};
    setAnalogValue(st, value);
    // ADDEVENT2 fills g before it sends, so after a failure g has to be zeroed by hand.
    if (ADDEVENT2(groupId, eventText, user, time, 1, &st, &g, priority, nullptr) != 0)
        g = TEvsGuid{};
    if (result)
        *result = g;
}

// Acknowledges the alarm whose GUID came from ADDALARM or ADDEVENT2. A time of 0 means now.
int32_t ACKALARM(TEvsGuid alarmGuid, const char *user, double time) {
    return guardedExport(kPrefixAck, [&]() -> int32_t {
        LibraryState &s = state();
        std::shared_lock<std::shared_mutex> life(s.lifetime);
        if (!s.initialized)
            return -1;
        evl::TEMAckAlarm m;
        m.AlarmGuid = guidRegistryText(alarmGuid);
        m.UserName = text(user);
        m.Time = time == 0 ? nowUtc() : time;
        return sendAndWait(m, kPrefixAck) ? 0 : -1;
    });
}

// On success *name points into the library's own storage. The caller must not free it and has to
// copy the text before the next call, which clears it.
int32_t SELECTEVENTSGROUP(char **name) {
    return guardedExport(kPrefixSelect, [&]() -> int32_t {
        LibraryState &s = state();
        {
            std::lock_guard<std::mutex> lock(s.chosenMutex);
            s.lastChosen.clear();
        }
        std::string preselect;
        // The dialog shows a copy, so that other threads' events are not held up while it is open,
        // and no library lock is held while it waits for the operator.
        evs::TListEvsCategs shown;
        evs::TIconList shownIcons;
        {
            std::shared_lock<std::shared_mutex> life(s.lifetime);
            if (!s.initialized)
                return -1;
            if (!name) {
                showLibraryError(std::string(kPrefixSelect) + "Переданный указатель равен нулю!", false);
                return -1;
            }
            // Has to come before cacheMutex is locked, because it locks that mutex itself.
            int32_t code = refreshCategories();
            if (code != 0) {
                showLibraryError(std::string(kPrefixSelect) + evs::resultCodeText(code), false);
                return -1;
            }
            preselect = *name ? text(*name) : std::string();
            std::lock_guard<std::mutex> lock(s.cacheMutex);
            // The copy is made by writing the cache to XML and reading it back, so the dialog
            // shares no group or icon with the cache.
            pugi::xml_document doc;
            pugi::xml_node root = doc.append_child("EventsCategsList");
            s.cache->SaveToXML(root, s.icons);
            shown.LoadFromXML(root, shownIcons);
        }
        std::string chosen;
        bool ok = false;
        // Widgets belong to the main thread, while an export may be called from any. The lambda
        // works on locals by reference, and they are read right after the call.
        platform::runOnMainThread([&] {
            evl::TfrmSelGrpDlg dlg(shown, shownIcons, preselect);
            ok = dlg.exec() == QDialog::Accepted;
            if (ok)
                chosen = dlg.ChosenName();
        });
        // Cancelling is not an error and gives -1 without a message; *name keeps its value.
        if (!ok)
            return -1;
        std::lock_guard<std::mutex> lock(s.chosenMutex);
        s.lastChosen = platform::toCp1251(chosen);
        *name = s.lastChosen.data();
        return 0;
    });
}

// Looks in the cache first and asks the server when the name is missing there. A group that is
// unknown even then gives -1 without a message and leaves the buffer alone.
int32_t GETGROUPDESCRIPTION(const char *name, char *buffer, int32_t size) {
    return guardedExport(kPrefixDescrGet, [&]() -> int32_t {
        LibraryState &s = state();
        std::shared_lock<std::shared_mutex> life(s.lifetime);
        if (!s.initialized)
            return -1;
        if (!name || !buffer || size < 1) {
            showLibraryError(std::string(kPrefixDescrGet) + "Некорректные входные параметры!", false);
            return -1;
        }
        std::string upper = QString::fromStdString(text(name)).toUpper().toStdString();
        // Copies the text under the lock, since a merge on another thread may change the group
        // once the lock is released.
        auto find = [&](std::string &descr) {
            std::lock_guard<std::mutex> lock(s.cacheMutex);
            evs::TEvsGroup *g = s.cache->FindGroupByName(upper);
            if (g)
                descr = g->Descrp;
            return g != nullptr;
        };
        std::string descr;
        if (!find(descr)) {
            int32_t code = refreshCategories();
            if (code != 0) {
                showLibraryError(std::string(kPrefixDescrGet) + evs::resultCodeText(code), false);
                return -1;
            }
            if (!find(descr))
                return -1;
        }
        std::string bytes = platform::toCp1251(descr);
        std::memset(buffer, 0, static_cast<size_t>(size));
        // At most size - 1 bytes are copied after the buffer is zeroed, so the text is always
        // terminated: with size 8 a description of 20 bytes is cut to 7. The limit works in bytes
        // because windows-1251 has one byte per character.
        std::memcpy(buffer, bytes.data(), std::min(bytes.size(), static_cast<size_t>(size - 1)));
        return 0;
    });
}

} // extern "C"
