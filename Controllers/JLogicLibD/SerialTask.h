#pragma once
// Serial tasks: the task record the loader fills, the table of functions through which a
// protocol module plugs into a task, one step of a task, and the helpers protocols share
// (settings readers, module configuration records, exchange start and end).
#include <cstddef>
#include <cstdint>

#include "ParamOps.h"
#include "RtTypes.h"

namespace rt {

constexpr int kMaxSerialTasks = 10;
constexpr uint8_t kMapOutput = 0x01;

struct SerialTask;

// What a protocol module offers the engine. One source file per protocol fills one of these.
struct ProtocolModule {
    uint16_t protocolType;
    const char *name;
    uint32_t (*moduleSize)();
    // Fills the module records from the configuration records [cfg, end).
    int (*setCfgModules)(SerialTask *task, const uint8_t *cfg, const uint8_t *end);
    int (*initSerialTask)(SerialTask *task);
    void (*preStep)(SerialTask *task); // may be empty
    int (*exchange)(SerialTask *task); // may be empty
    int (*history)(uint16_t marker, SerialTask *task, uint16_t param, RtDateTime *from, RtDateTime *to,
                   THistRecord *buffer, uint16_t capacity, uint16_t *count); // may be empty
    void (*stop)(SerialTask *task);                                          // may be empty
    uint8_t protocolFlag;
};

struct SerialTask {
    uint8_t *config = nullptr; // task record in the working copy
    const uint8_t *configEnd = nullptr;
    uint8_t *map = nullptr; // 3-byte entries
    TCtrlValue *pParams = nullptr;
    uint16_t quanParams = 0;
    int taskIndex = -1; // index of the record in the image
    int port = 0;
    uint32_t baud = 0;
    uint32_t dataBits = 0;
    uint32_t parity = 0;
    uint32_t stopBits = 0;
    uint16_t ProtocolType = 0;
    uint8_t protocolByte = 0;
    uint16_t moduleCount = 0;
    uint8_t *pModules = nullptr;
    uint32_t lastDuration = 0;
    uint32_t currentModule = 0;
    uint32_t exchangeCount = 0;
    uint16_t errorCount = 0;
    uint8_t inExchange = 0;
    uint8_t exchangeAllowed = 0;
    uint32_t framePause = 0;
    uint32_t answerTimeout = 0;
    uint8_t *txBuffer = nullptr;
    uint32_t txCapacity = 0;
    uint8_t *rxBuffer = nullptr;
    uint32_t rxCapacity = 0;
    uint32_t stepStart = 0;
    const ProtocolModule *protocol = nullptr;
    const char *protocolName = nullptr;
    uint8_t protocolFlag = 0;
    ChangeQueue *changeQueue = nullptr;
    // Identifier-typed task settings (UniIoTask); none for a plain serial task.
    const uint8_t *settings = nullptr;
    uint8_t settingsCount = 0;
    uint16_t settingsLength = 0;
    void *protocolState = nullptr; // the protocol's own record, from the pool
};

struct SerialTasks {
    SerialTask task[kMaxSerialTasks];
    int count = 0;
};
SerialTasks &serialTasks();
void clearSerialTasks();

// Protocol modules known to the runtime; more can be added (tests, further protocols).
const ProtocolModule *findProtocol(uint16_t protocolType);
void addProtocolModule(const ProtocolModule *module);
// Dispatch of the loader: fills the task's handler table; false when refused.
bool dispatchProtocol(SerialTask &task);

// One step of a serial task; returns its duration in ms.
uint32_t serialTaskStep(SerialTask &task);

uint32_t baudCodeToRate(uint32_t code);
uint32_t framePauseByRate(uint32_t rate);

// Exchange start and end around a protocol's polling; in tunnel mode the start sends the
// tunnel's start command.
int exchangeStart(SerialTask &task);
int exchangeEnd(SerialTask &task);

bool isOutput(const SerialTask &task, int k);
uint16_t globalIndexOf(const SerialTask &task, int k);

// Identifier-typed settings: key, type, value.
struct SettingsList {
    const uint8_t *items = nullptr;
    uint8_t count = 0;
    uint16_t length = 0;
};
// Type of the item with the key (value pointer set), 0 when absent, 255 on a bad list.
int findSetting(const SettingsList &list, uint8_t key, const uint8_t **value);
uint32_t settingSmall(const SettingsList &list, uint8_t key, uint32_t def);
uint32_t settingNumber(const SettingsList &list, uint8_t key, uint32_t def);
const char *settingText(const SettingsList &list, uint8_t key, const char *def);
SettingsList taskSettings(const SerialTask &task);

// A module configuration record (first parameter, count, name, size, settings, data).
struct ModuleConfig {
    uint16_t firstParam = 0;
    uint16_t quanParams = 0;
    char name[11] = {};
    SettingsList settings;
    const uint8_t *data = nullptr;
    const uint8_t *dataEnd = nullptr;
};
// Reads the record at p (bounded by end) and moves p past it; false with a line when damaged.
bool readModuleConfig(const SerialTask &task, int module, const uint8_t *&p, const uint8_t *end, ModuleConfig &out);

} // namespace rt
