/*
 * Wraps the alarm client library in an object that loads it on construction and shuts it down on
 * destruction. The calls to the library go through the Loaded flag, so with no library the
 * wrappers return -1 instead of calling a null pointer. Texts are converted to windows-1251 on the
 * way in, and the library's own result codes are passed back unchanged.
 */
#include "AlarmClientDll.h"

#include "Platform/Cp1251.h"

TAlarmClient::TAlarmClient() : TAlarmClient(platform::programFolder() + platform::platformFileName("AlarmClient.dll")) {}

TAlarmClient::TAlarmClient(const std::string &file) {
    Loaded = false;
    LoadDLL(file);
}

TAlarmClient::~TAlarmClient() {
    if (Loaded && DEINITIALIZE) {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program; it is swallowed and the library is still released below.
        try {
            DEINITIALIZE();
        } catch (...) {
        }
    }
    FreeDLL();
}

bool TAlarmClient::LoadDLL(const std::string &file) {
    // Lowered first, so that each failing return below leaves the wrappers switched off. LastError
    // is written only on failure and is not reset on success, so go by the returned value.
    Loaded = false;
    if (!module_.load(file)) {
        LastError = "Не удалось загрузить DLL " + platform::platformFileName("AlarmClient.dll");
        return false;
    }
    // All five names are required; a single missing one rejects the whole library.
    const auto missing = platform::bindAll(module_, {
                                                        {"INITIALIZE", true, platform::slotOf(INITIALIZE)},
                                                        {"SUBSCRIBE", true, platform::slotOf(SUBSCRIBE)},
                                                        {"ACKALARM", true, platform::slotOf(ACKALARM)},
                                                        {"UNSUBSCRIBE", true, platform::slotOf(UNSUBSCRIBE)},
                                                        {"DEINITIALIZE", true, platform::slotOf(DEINITIALIZE)},
                                                    });
    if (!missing.empty()) {
        LastError = "Не все функции найдены в библиотеке " + platform::platformFileName("AlarmClient.dll");
        // Names found before the failure have already filled their pointers, which must not
        // outlive the unload below.
        INITIALIZE = nullptr;
        SUBSCRIBE = nullptr;
        ACKALARM = nullptr;
        UNSUBSCRIBE = nullptr;
        DEINITIALIZE = nullptr;
        module_.unload();
        return false;
    }
    LibraryPath = module_.path().substr(0, 256);
    Loaded = true;
    return true;
}

void TAlarmClient::FreeDLL() {
    module_.unload();
    // The path is kept if the module is still loaded after the unload, so it goes on naming what
    // is in memory. Loaded drops either way.
    if (!module_.isLoaded())
        LibraryPath.clear();
    Loaded = false;
}

int32_t TAlarmClient::Initialize(const QString &projectFile) {
    if (!Loaded)
        return -1;
    // The library receives a pointer into this local string, which is valid only until the method
    // returns.
    const std::string file = platform::qToCp1251(projectFile);
    // The -666 given to guardedCall differs from the -1 above, which means that no call was
    // attempted.
    return platform::guardedCall("INITIALIZE", "AlarmClient", int32_t(-666), [&] { return INITIALIZE(file.c_str()); });
}

int32_t TAlarmClient::Subscribe(uint8_t station, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData) {
    if (!Loaded)
        return -1;
    return platform::guardedCall("SUBSCRIBE", "AlarmClient", int32_t(-666),
                                 [&] { return SUBSCRIBE(station, onState, onAlarm, userData); });
}

int32_t TAlarmClient::AckAlarm(uint8_t station, const TAckStr *ack) {
    if (!Loaded || !ack)
        return -1;
    // Both converted texts need named variables: the record holds bare pointers into them, and
    // temporaries would be gone before ACKALARM reads it.
    const std::string user = platform::qToCp1251(ack->User);
    const std::string comment = platform::qToCp1251(ack->Comment);
    const TAlarmAckRecord record{ack->Id, user.c_str(), comment.c_str()};
    return platform::guardedCall("ACKALARM", "AlarmClient", int32_t(-666), [&] { return ACKALARM(station, &record); });
}

int32_t TAlarmClient::Unsubscribe(uint8_t station, int32_t subscription) {
    if (!Loaded)
        return -1;
    return platform::guardedCall("UNSUBSCRIBE", "AlarmClient", int32_t(-666),
                                 [&] { return UNSUBSCRIBE(station, subscription); });
}
