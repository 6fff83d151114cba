/*
 * Declares the C interface through which a host program starts the library, opens groups, and
 * writes and acknowledges events. INITIALIZE or INITIALIZE2 comes first and DEINITIALIZE last. The
 * functions that return int32_t answer -1 on failure, and the group ids they take come from
 * CREATEEVENTSGROUP or OPENEVENTSGROUP.
 */
#pragma once
// Exports of the events library Events.so (C calling convention, texts in windows-1251).
#include "CommonUnits/DA_Types.h"
#include "Platform/FileTime.h"

#include <cstdint>

#pragma pack(push, 1)
// Passed by value and by pointer across the library border, so its layout is part of the
// interface: 4 + 2 + 2 + 8 = 16 bytes without padding.
struct TEvsGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
#pragma pack(pop)
static_assert(sizeof(TEvsGuid) == 16);

extern "C" {
int32_t INITIALIZE(void *owner, const char *projectFile, const char *libraryFile, int32_t messageMode);
int32_t INITIALIZE2(void *owner, const char *projectFile, const char *libraryFile, int32_t messageMode,
                    void *criticalSection);
int32_t DEINITIALIZE(void *owner);
void *GETCRITICALSECTION();
int32_t CREATEEVENTSGROUP(const char *name, const char *password, const char *description);
int32_t OPENEVENTSGROUP(const char *name, const char *notUsed);
int32_t TESTEVENTSGROUP(const char *name);
int32_t CLEAREVENTSGROUP(int32_t groupId);
int32_t SETGROUPDESCRIPTION(int32_t groupId, const char *description);
int32_t GETLASTEVENT(int32_t groupId, platform::FILETIME *time);
// The filter may be null; time may not.
int32_t GETLASTEVENTEX(int32_t groupId, double *time, const TPasspHead *filter);
int32_t ADDEVENTTOGROUP(int32_t groupId, const char *text);
int32_t ADDEVENTTOGROUP2(int32_t groupId, const char *text, platform::FILETIME time);
int32_t ADDEVENT(int32_t groupId, const char *text, const char *user, double time);
// alarmGuid may be null for event types 0, 14 and 15 alone.
int32_t ADDEVENT2(int32_t groupId, const char *text, const char *user, double time, uint8_t eventType,
                  const TPasspState *state, TEvsGuid *alarmGuid, uint8_t priority, const char *client);
// The new alarm's GUID goes to *result (the null GUID when the event was refused).
void ADDALARM(TEvsGuid *result, int32_t groupId, const char *text, const char *user, const char *notUsed1, float value,
              const char *notUsed2, uint8_t priority, double time);
int32_t ACKALARM(TEvsGuid alarmGuid, const char *user, double time);
int32_t SELECTEVENTSGROUP(char **name);
// size counts the terminating zero.
int32_t GETGROUPDESCRIPTION(const char *name, char *buffer, int32_t size);
}
