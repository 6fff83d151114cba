/*
 * Turns a binary configuration image into a working copy, a global parameter array and a table of
 * ready serial tasks. LoadAndPrepare empties the table and calls LoadConfig, which copies the
 * image, checks its lengths and walks the task records, passing serial and UniIo records to
 * buildTask. Once all records are accepted, LoadAndPrepare runs each protocol's initSerialTask in
 * table order. The global array and the tasks point into the working copy instead of owning their
 * data, so that copy must outlive them. RMemInit() has to come first, since the memory is taken
 * with RMemGet.
 */
#include "CfgLoader.h"

#include <cstring>
#include <string>

#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"
#include "SerialTask.h"

namespace rt {
namespace {

// Values of byte 11 of a task record. They belong to the image format and cannot be renumbered
// freely.
enum TaskType : uint8_t { TaskNone = 0, TaskSerial = 1, TaskUser = 3, TaskUniIo = 11 };

// Result of building one task: built or skipped (the load goes on), or failed.
enum class Build { Ok, Skipped, Failed };

// Fills the next free slot of the task table from one record. Skipped leaves the count alone, so
// the next record reuses the slot; Failed makes LoadConfig give up the whole image.
Build buildTask(int i, uint8_t *rec, uint32_t size, bool uniIo) {
    Runtime &r = runtime();
    SerialTasks &st = serialTasks();
    msgLine(uniIo ? "Task %d: UniIoTask" : "Task %d: Serial communication", i);
    if (st.count >= kMaxSerialTasks) {
        msgLine("Quan serial tasks limited %d! Task skipped...", kMaxSerialTasks);
        return Build::Skipped;
    }
    // The slot lies just past the counted ones and joins the table only at ++st.count, so an early
    // return never exposes a half-filled task.
    SerialTask &t = st.task[st.count];
    t = SerialTask{};
    const uint16_t quan = getLe16(rec + 12);
    if (quan == 0) {
        msgLine("Task %d config error! QuanParams = 0. Break....", i);
        return Build::Failed;
    }
    // Offset of the settings: a 14-byte record header, then 3 bytes of map per parameter. With
    // quan = 10 they start at 44.
    const uint32_t p = 14u + 3u * quan;
    if (p > size) {
        msgLine("Task %d config error! QuanParams=%d do not fit the task size %u. Break....", i, quan, size);
        return Build::Failed;
    }
    // These point into the working copy; configEnd is the bound for whatever is parsed later.
    t.config = rec;
    t.configEnd = rec + size;
    t.map = rec + 14;
    t.quanParams = quan;
    t.taskIndex = i;
    msgLine("Task %d: QuanParams=%d", i, quan);
    // Needs quanGlob, which LoadConfig sets before it reaches the tasks. An index equal to
    // quanGlob is already one past the end.
    for (int k = 0; k < quan; ++k)
        if (globalIndexOf(t, k) >= r.quanGlob) {
            msgLine("Task %d config error! Param %d: index %d >= QuanParamsInGlobArray %d. Break....", i, k,
                    globalIndexOf(t, k), r.quanGlob);
            return Build::Failed;
        }
    uint16_t moduleCount;
    const uint8_t *modules;
    if (!uniIo) {
        // The fixed part takes 10 bytes: five single-byte line settings, a 2-byte protocol type,
        // one protocol byte and a 2-byte module count.
        if (p + 10 > size) {
            msgLine("Task %d config error! Serial settings past the task end. Break....", i);
            return Build::Failed;
        }
        const uint8_t *s = rec + p;
        const uint32_t port = s[0], baud = s[1], data = s[2], stop = s[4];
        uint32_t parity = s[3];
        // The image and the port layer number parities 1 and 2 the other way round. The else keeps
        // a value just swapped from being swapped back.
        if (parity == 1)
            parity = 2;
        else if (parity == 2)
            parity = 1;
        if (port > kMaxPort) {
            msgLine("Invalid COM-port number !  Port=%d", int(port));
            return Build::Failed;
        }
        // This is a code from 1 to 10, not a rate; baudCodeToRate() converts it below, so the
        // range must be checked first.
        if (baud < 1 || baud > 10) {
            msgLine("Invalid Baud !  Baud=%lu", (unsigned long)baud);
            return Build::Failed;
        }
        if (data != 7 && data != 8) {
            msgLine("Invalid Data !  Data=%d", int(data));
            return Build::Failed;
        }
        if (parity > 4) {
            msgLine("Invalid Parity !  Parity=%d", int(parity));
            return Build::Failed;
        }
        if (stop > 2) {
            msgLine("Invalid Stop !  Stop=%d", int(stop));
            return Build::Failed;
        }
        t.port = int(port);
        t.baud = baudCodeToRate(baud);
        t.dataBits = data;
        t.parity = parity;
        t.stopBits = stop;
        t.ProtocolType = getLe16(s + 5);
        t.protocolByte = s[7];
        moduleCount = getLe16(s + 8);
        modules = s + 10;
    } else {
        // The five fixed bytes must be present before the length at s + 3 can be read.
        if (p + 5 > size) {
            msgLine("Task %d config error! Task settings past the task end. Break....", i);
            return Build::Failed;
        }
        const uint8_t *s = rec + p;
        const uint16_t len = getLe16(s + 3);
        // 7 is the five fixed bytes plus the 2-byte module count that follows the settings: len =
        // 20 needs 27 bytes from p.
        if (p + 7u + len > size) {
            msgLine("Task %d config error! Task settings past the task end. Break....", i);
            return Build::Failed;
        }
        t.ProtocolType = getLe16(s);
        t.settingsCount = s[2];
        t.settingsLength = len;
        t.settings = s + 5;
        moduleCount = getLe16(s + 5 + len);
        modules = s + 7 + len;
    }
    // Must come before the allocations, because the module size is asked from t.protocol. An
    // unknown type costs this task alone, not the load.
    if (!dispatchProtocol(t)) {
        msgLine("Unsupported ProtocolType !  ProtocolType=%d", t.ProtocolType);
        msgLine("Serial task skipped...");
        t = SerialTask{};
        return Build::Skipped;
    }
    t.moduleCount = moduleCount;
    t.pParams = static_cast<TCtrlValue *>(RMemGet(sizeof(TCtrlValue) * quan));
    if (!t.pParams) {
        msgLine("Error RMemGet for pParams !  Break....");
        return Build::Failed;
    }
    t.pModules = static_cast<uint8_t *>(RMemGet(size_t(t.protocol->moduleSize()) * moduleCount));
    if (!t.pModules) {
        msgLine("Error RMemGet for pModules !  Break....");
        return Build::Failed;
    }
    if (t.protocol->setCfgModules(&t, modules, t.configEnd) != 0) {
        msgLine("Error STSetCfgModules() !  Break....");
        return Build::Failed;
    }
    ++st.count;
    return Build::Ok;
}

int LoadConfig() {
    Runtime &r = runtime();
    // Cleared first, so that a failed load leaves no pointers to an earlier configuration.
    r.glob = nullptr;
    r.quanGlob = 0;
    r.work = nullptr;
    const uint32_t len = uint32_t(r.imageLength);
    uint8_t *w = static_cast<uint8_t *>(RMemGet(len));
    if (!w)
        return -1;
    std::memcpy(w, r.image, len);
    r.work = w;
    // The image begins with its own total length, which must equal the length given by the caller.
    // The test for 4 bytes comes first to keep the read inside the copy.
    if (len < 4 || getLe32(w) != len) {
        msgLine("Wrong file_size!");
        return -1;
    }
    if (len < uint32_t(kHeaderSize)) {
        msgLine("Configuration too short (%u bytes)!", len);
        return -1;
    }
    r.linkMode = int32_t(getLe32(w + 24));
    // The array holds three groups whose sizes are stored separately: 100, 20 and 5 give 125
    // parameters.
    const uint16_t quan = uint16_t(getLe16(w + 40) + getLe16(w + 42) + getLe16(w + 44));
    if (quan == 0) {
        msgLine("Error! QuanParamsInGlobArray = 0 !");
        return -1;
    }
    msgLine("QuanParamsInGlobArray = %d", quan);
    // Each global parameter takes 6 bytes after the header, so 125 of them put the task count at
    // 46 + 750 = 796.
    const uint32_t tasksAt = uint32_t(kHeaderSize) + 6u * quan;
    if (tasksAt + 2 > len) {
        msgLine("Configuration too short (%u bytes) for %d parameters!", len, quan);
        return -1;
    }
    // The array is used in place, so writing a parameter changes the working copy and not the
    // caller's image.
    r.glob = reinterpret_cast<TCtrlValue *>(w + kHeaderSize);
    r.quanGlob = quan;
    msgLine("---------------------------------------");
    const uint16_t quanTasks = getLe16(w + tasksAt);
    if (quanTasks == 0) {
        msgLine("Error! QuanTasks in configuration = 0");
        return -1;
    }
    msgLine("QuanTasks = %d", quanTasks);
    uint32_t off = tasksAt + 2;
    for (int i = 0; i < quanTasks; ++i) {
        // The first test keeps the unsigned len - off from wrapping; 14 is the size of a record
        // header.
        if (off > len || len - off < 14) {
            msgLine("Task %d config error! Task record past the end of the configuration. Break....", i);
            return -1;
        }
        uint8_t *rec = w + off;
        const uint32_t size = getLe32(rec);
        // The size counts the header too. The lower bound also guarantees that the loop moves
        // forward, as a size of 0 would read the same record again.
        if (size < 14 || size > len - off) {
            msgLine("Task %d config error! Task size=%u. Break....", i, size);
            return -1;
        }
        const uint16_t number = getLe16(rec + 4);
        if (number < 1 || number > quanTasks) {
            msgLine("Task %d config error! Task number=%d, QuanTasks=%d. Break....", i, number, quanTasks);
            return -1;
        }
        switch (rec[11]) {
        case TaskNone:
        case TaskUser:
            break;
        case TaskSerial:
        case TaskUniIo:
            // Skipped is treated like Ok here; the walk goes on by the record's own size.
            if (buildTask(i, rec, size, rec[11] == TaskUniIo) == Build::Failed)
                return -1;
            break;
        default:
            msgLine("Task %d is unknown! Task skipped...", i);
            break;
        }
        off += size;
    }
    msgLine("-----------------------------------------------");
    msgLine("%s", "");
    msgLine("LoadAndPrepare: Configuration loaded successfully");
    msgLine("LoadAndPrepare: Free memory pool = %lu bytes", poolSizeReport());
    return 0;
}

} // namespace

int LoadAndPrepare() {
    clearSerialTasks();
    msgLine("LoadAndPrepare: Free memory pool = %lu bytes", poolSizeReport());
    msgLine("LoadAndPrepare: Loading configuration...");
    if (LoadConfig() != 0 || runtime().fatal) {
        msgLine("LoadAndPrepare: LoadConfig() error!");
        return -1;
    }
    msgLine("LoadAndPrepare: Initialize serial tasks...");
    SerialTasks &st = serialTasks();
    for (int n = 1; n <= st.count; ++n) {
        SerialTask &t = st.task[n - 1];
        msgLine("LoadAndPrepare: InitSerialTask(%d)", n);
        // A protocol without an init function fails the load just as an init error does. The fatal
        // flag is tested as well, so a failure raised only there is not missed.
        if (!t.protocol->initSerialTask || t.protocol->initSerialTask(&t) != 0 || runtime().fatal) {
            msgLine("LoadAndPrepare: Error InitSerialTask(%d)", n);
            return -1;
        }
    }
    msgLine("LoadAndPrepare: Serial tasks ok.");
    msgLine("LoadAndPrepare: Free memory pool = %lu bytes", poolSizeReport());
    msgLine("Load complete");
    msgLine("%s", std::string(73, '#').c_str());
    return 0;
}

} // namespace rt
