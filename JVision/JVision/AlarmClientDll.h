#pragma once
// The HMI's binding of the alarm client library AlarmClient: loaded for the whole life of the
// program, initialised at each project open; the HMI runs without it when it is missing.
#include "Alarms/AlarmClient/AlarmClient.h" // the library's exports and records
#include "JVMOI.h"
#include "Platform/ModuleLoader.h"

#include <string>

// The acknowledgement ACKALARM takes: the alarm's id and two windows-1251 texts.
using TAlarmAckRecord = TAckRec;

class TAlarmClient {
  public:
    using TInitialize = TAlarmClientInitialize;
    using TSubscribe = TAlarmClientSubscribe;
    using TAckAlarm = TAlarmClientAckAlarm;
    using TUnsubscribe = TAlarmClientUnsubscribe;
    using TDeinitialize = TAlarmClientDeinitialize;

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
