#pragma once
// The HMI's binding of the alarm client library AlarmClient: loaded for the whole life of the
// program, initialised at each project open; the HMI runs without it when it is missing.
#include "JVMOI.h"
#include "Platform/ModuleLoader.h"

#include <string>

// The acknowledgement ACKALARM takes: the alarm's id and two windows-1251 texts (a record of
// pointers, laid out naturally: it only passes between our own modules).
struct TAlarmAckRecord {
    int32_t Id;
    const char *User;
    const char *Comment;
};

class TAlarmClient {
  public:
    using TInitialize = int32_t (*)(const char *projectFile);
    using TSubscribe = int32_t (*)(uint8_t station, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData);
    using TAckAlarm = int32_t (*)(uint8_t station, const TAlarmAckRecord *ack);
    using TUnsubscribe = int32_t (*)(uint8_t station, int32_t subscription);
    using TDeinitialize = int32_t (*)();

    // Loads "AlarmClient.dll" from the program folder (or the file given).
    TAlarmClient();
    explicit TAlarmClient(const std::string &file);
    ~TAlarmClient();

    bool LoadDLL(const std::string &file);
    void FreeDLL();

    bool Loaded = false;
    std::string LibraryPath;
    std::string LastError;
    TInitialize INITIALIZE = nullptr;
    TSubscribe SUBSCRIBE = nullptr;
    TAckAlarm ACKALARM = nullptr;
    TUnsubscribe UNSUBSCRIBE = nullptr;
    TDeinitialize DEINITIALIZE = nullptr;

    // The host's calls: -1 when the library is not loaded (or no record).
    int32_t Initialize(const QString &projectFile);
    int32_t Subscribe(uint8_t station, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData);
    int32_t AckAlarm(uint8_t station, const TAckStr *ack);
    int32_t Unsubscribe(uint8_t station, int32_t subscription);

  private:
    platform::Module module_;
};
