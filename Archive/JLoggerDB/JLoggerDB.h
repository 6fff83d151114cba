#pragma once
// Exports of the database-creation library JLoggerDB.so. Texts are windows-1251; the answer is
// empty on success, otherwise the error text, valid until the next call of the same thread.
#include <cstdint>

#pragma pack(push, 1)
struct JLoggerGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
#pragma pack(pop)
static_assert(sizeof(JLoggerGuid) == 16);

extern "C" {
const char *CREATEDBIB(const char *connection, const char *user, const char *password, JLoggerGuid guid,
                       const char *name, int32_t typeCode, const char *comments, uint8_t createTprUser);
const char *CREATEDBEVENTSIB(const char *connection, const char *user, const char *password, uint8_t createTprUser);
}
