// SimDriver: the simulator driver. Devices and tags are simulated from their configuration
// blocks (SimConfig.h, README.md); the library block holds switches for tests. Every entry point
// keeps its exceptions in, except the ones a "throw=" switch asks for.
#include "MddDriver.h"
#include "SimConfig.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <utility>
#include <cstdio>
#include <map>
#include <string_view>
#include <memory>
#include <unordered_map>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace simdriver;

namespace {

// Holds the name alone. Tags refer to their device by handle, so whoever erases a device with tags
// must erase those too, as DELETEDEVICE does.
struct Device {
    std::string name; // windows-1251
};

// The handle is the key in State::tags. The configuration (block) and the live value (setPoint)
// are kept apart: a write changes the live value and leaves the configuration as it was loaded.
struct Tag {
    // Handle of the owning device; findTag answers null when the caller names another one.
    int32_t device = -1;
    TagBlock block;
    // Starts at block.initial in setBlock, is changed by write(), and is put back into the saved
    // block by GETCONFIGTAG.
    double setPoint = 0;
    mutable std::string source; // GETNAMETAG, made when first asked after the block changed
};

// The driver's whole shared state. Entry points lock the mutex before they touch it and release it
// before they sleep or show a dialog. The mutex is recursive because enter() locks it again under
// callers that already hold it, and because a host callback run by reportTags may call back into
// the driver on the same thread.
struct State {
    std::recursive_mutex mutex;
    // Successful INITIALIZE calls not yet matched by DEINITIALIZE; the first one reads the
    // switches, the last DEINITIALIZE drops devices and tags.
    int inits = 0;
    // Copy of the record from the latest successful INITIALIZE. Zeroed after the last
    // DEINITIALIZE, so its callbacks are null then and must be tested before use.
    TMddInitRecord host{};
    Switches sw;
    std::map<int32_t, Device> devices;
    std::unordered_map<int32_t, Tag> tags;
    // Handles start at 1 and only go up, even across DEINITIALIZE, so a handle left over from a
    // deleted object doesn't find a newer one.
    int32_t nextDevice = 1, nextTag = 1;
    // Compared with the refuseDevice and refuseTag switches. Both count from 1 after the first
    // INITIALIZE, so a switch left at 0 matches no call.
    int addDeviceCalls = 0, tagsHanded = 0;
    std::map<std::string, int, std::less<>> calls; // looked up by the entry's name without a copy
};

State &state() {
    // Built on the first call, which the language makes thread-safe, so no entry point depends on
    // another having run before it.
    static State s;
    return s;
}

// Texts handed out stay valid until the thread's next call of that entry point.
const char *keep(const char *entry, std::string text) {
    // One slot per entry point and thread. Map nodes stay where they are, so adding a slot for one
    // entry point leaves the pointers handed out by the others valid.
    thread_local std::map<std::string, std::string, std::less<>> texts;
    auto it = texts.find(std::string_view(entry));
    if (it == texts.end())
        it = texts.emplace(entry, std::string()).first;
    std::string &slot = it->second;
    // The former text of this slot ends here. Zero bytes inside a configuration block survive, but
    // then the caller must pass the size along separately.
    slot = std::move(text);
    return slot.c_str();
}

// Literals in this source are UTF-8, while the texts and names given to the host are windows-1251;
// what goes out through a char pointer passes here first.
std::string cp(const char *utf8) {
    return platform::toCp1251(utf8);
}

QString fromCp(const std::string &bytes) {
    return platform::qFromCp1251(bytes);
}

// The host's window handle is a QWidget pointer of the same process. A zero handle gives a null
// owner, which Qt takes as a dialog without parent.
QWidget *owner(TMddWindow w) {
    return reinterpret_cast<QWidget *>(w);
}

// The cast gives null both without an application object and with a plain QCoreApplication, as in
// a service. Check it before making a widget: Qt aborts the process when a QWidget is built
// without a QApplication.
bool haveGui() {
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// Seconds since 1970 with a millisecond fraction, the time scale signalValue expects.
double nowSeconds() {
    return double(platform::unixMsFromFileTime(platform::fileTimeNowUtc())) / 1000.0;
}

// A file time counts 100 ns ticks, 10,000,000 to the second: 15,000,000 ticks after the Unix epoch
// give 1.5.
double secondsOf(int64_t fileTime) {
    return double(fileTime - platform::kFileTimeAtUnixEpoch) / 1e7;
}

// Counts the call, writes the call log and applies the fault switches: a throw, or a result
// code in *code (true).
bool enter(const char *entry, int32_t *code = nullptr) {
    // Takes the mutex itself, so an entry point may call this before or after locking. The order
    // is count, log, fault: a call that is made to fail is still counted and logged.
    State &s = state();
    std::lock_guard lock(s.mutex);
    auto counted = s.calls.find(std::string_view(entry));
    if (counted == s.calls.end())
        counted = s.calls.emplace(entry, 0).first;
    // The first call since the counters were cleared is number 1, which is what "@n" in a fault
    // switch refers to.
    const int n = ++counted->second;
    // Opened and closed for each call, so the line is in the file even if the process dies in the
    // call that follows.
    if (!s.sw.callLog.empty()) {
        if (FILE *f = std::fopen(s.sw.callLog.c_str(), "a")) {
            // The number is a hash of the thread id, good for telling whether two calls came from
            // the same thread, not for finding the thread in system tools.
            std::fprintf(f, "%s %llu\n", entry,
                         static_cast<unsigned long long>(std::hash<std::thread::id>()(std::this_thread::get_id())));
            std::fclose(f);
        }
    }
    // The first fault that matches wins. "result=READTAG:5@3" is parsed to entry READTAG, code 5,
    // call 3: calls 1 and 2 pass, the third returns true with 5 in *code, the fourth passes again.
    // Without "@3" the call number is 0 and the fault hits each call.
    for (const Switches::Fault &f : s.sw.faults) {
        if (f.entry != entry || (f.call != 0 && f.call != n))
            continue;
        // guarded() recognises this exception by the beginning of its text; change the two
        // together, or requested throws are turned into error codes. The lock is released as the
        // exception leaves.
        if (f.raise)
            throw std::runtime_error(std::string("Имитатор: исключение в ") + entry);
        if (code)
            *code = f.code;
        // True even when the caller passed no code pointer. Entry points that ignore the result
        // can therefore be made to throw but not to answer a code.
        return true;
    }
    return false;
}

// The frame around an entry point's body: an exception that isn't asked for must not cross the C
// interface, so it becomes onError, whose type is the body's return type. Each entry point picks
// the value that means failure, or "nothing changed", in its own contract.
template <class F> auto guarded(const char *, decltype(std::declval<F>()()) onError, F &&f) {
    // Faults asked for by "throw=" leave the entry point on purpose.
    try {
        return f();
    } catch (const std::runtime_error &e) {
        // The text decides, not the type: any other runtime_error, say from a library call in the
        // body, ends as onError.
        if (std::string(e.what()).rfind("Имитатор: исключение в ", 0) == 0)
            throw;
        return onError;
    } catch (...) {
        return onError;
    }
}

// Call with the mutex held. The pointer stays good while other tags are added, since unordered_map
// doesn't move its elements, but not past the erasing of this tag; code that let go of the lock
// must look the tag up again.
Tag *findTag(int32_t device, int32_t tag) {
    State &s = state();
    auto it = s.tags.find(tag);
    if (it == s.tags.end() || it->second.device != device)
        return nullptr;
    return &it->second;
}

// Call with the mutex held. Names aren't checked for duplicates; the handle alone tells devices
// apart.
int32_t newDevice(const std::string &name) {
    State &s = state();
    const int32_t h = s.nextDevice++;
    s.devices[h].name = name;
    return h;
}

// Declared ahead because sourceText fills its cache from it.
std::string sourceOf(const Tag &t);

// The one way to change a tag's configuration. It also restarts the live value and drops the
// cached source text; assigning t.block directly would leave both belonging to the old block.
void setBlock(Tag &t, const TagBlock &b) {
    t.block = b;
    t.setPoint = b.initial;
    t.source.clear();
}

// An empty string means "not made yet", which works because sourceOf always begins with "SIM:". It
// writes to the cache of a const tag, so reading a name needs the mutex too.
const std::string &sourceText(const Tag &t) {
    if (t.source.empty())
        t.source = sourceOf(t);
    return t.source;
}

// Call with the mutex held and the device known to exist: the handle is stored unchecked.
int32_t newTag(int32_t device, const TagBlock &b) {
    State &s = state();
    const int32_t h = s.nextTag++;
    Tag &t = s.tags[h];
    t.device = device;
    setBlock(t, b);
    return h;
}

// Fills everything but the time, which the caller sets or has been given. For a ramp or sine the
// result depends on the moment alone, so a history read repeats what a live read gave then. A set
// point has no past: its history shows the present value at every moment.
void fill(const Tag &t, double seconds, TTagValue &v, bool history) {
    v.Type = t.block.kind;
    v.Status = 0;
    v.Status2 = 0;
    // Cleared first because a gap point returns without a value and a discrete tag sets the byte
    // alone.
    v.Value.AsFloat = 0;
    // Live reads skip the gaps. For history, second 1150 gives 1150 mod 600 = 550, which is at
    // least 540, so the point is bad; second 1200 gives 0 and is good.
    if (history && historyGap(seconds)) {
        v.Status = 1;
        return;
    }
    const double value = signalValue(t.block, seconds, t.setPoint);
    if (t.block.kind == MDD_TAG_DISCRETE)
        v.Value.AsByte = value != 0 ? 1 : 0;
    else
        v.Value.AsFloat = static_cast<float>(value);
}

// Answers 0, -1 for an unknown tag or -2 for a tag whose signal is computed and can't be set.
// MULTIWRITETAGS translates these codes, WRITETAG hands them on as they are. Call with the mutex
// held.
int32_t write(int32_t device, int32_t tag, const TTagValue &v) {
    Tag *t = findTag(device, tag);
    if (!t)
        return -1;
    if (t->block.signal != SetPoint)
        return -2;
    // The tag's own kind decides which field is read, not the type the caller put in the value. A
    // discrete tag stores any non-zero byte as 1; the tag's min and max aren't applied.
    t->setPoint = t->block.kind == MDD_TAG_DISCRETE ? (v.Value.AsByte != 0 ? 1 : 0) : double(v.Value.AsFloat);
    return 0;
}

// Plain ASCII words for the source text, which therefore reads the same in any code page.
const char *signalName(uint8_t s) {
    switch (s) {
    case Ramp:
        return "ramp";
    case Sine:
        return "sine";
    case Toggle:
        return "toggle";
    default:
        return "setpoint";
    }
}

// UTF-8, unlike the texts handed to the host: descriptionOf converts it for the host, the process
// window for Qt.
const char *signalCaption(uint8_t s) {
    return s == Ramp ? "пила" : s == Sine ? "синусоида" : s == Toggle ? "меандр" : "уставка";
}

// A ramp from 0 to 100 with a period of 60 s gives "SIM:ramp(0;100;60)". The three numbers are
// written for every signal, also for a set point, which doesn't use them.
std::string sourceOf(const Tag &t) {
    std::string out = std::string("SIM:") + signalName(t.block.signal) + "(";
    char buf[32];
    const float parts[] = {t.block.min, t.block.max, t.block.period};
    for (int i = 0; i < 3; ++i) {
        // to_chars writes the shortest digits that read back to the same float and ignores the
        // locale, so the text never gets a decimal comma. It adds no terminating zero, hence the
        // append up to r.ptr.
        const auto r = std::to_chars(buf, buf + sizeof(buf), parts[i]);
        out.append(buf, r.ptr);
        out += i < 2 ? ";" : ")";
    }
    return out;
}

// Put together in UTF-8 and converted once at the end; converting the parts first would convert
// them twice.
std::string descriptionOf(const TagBlock &b) {
    const char *kind = b.kind == MDD_TAG_DISCRETE ? "Дискретный" : "Аналоговый";
    return cp((std::string(kind) + " тег: " + signalCaption(b.signal)).c_str());
}

// The default tags of a device: ramp, sine and set point analog; toggle and set point discrete.
std::vector<TagBlock> defaultTags() {
    // The order must match defaultTagName, which is indexed by position.
    std::vector<TagBlock> out;
    TagBlock b;
    b.kind = 1;
    b.signal = Ramp;
    b.period = 60;
    b.min = 0;
    b.max = 100;
    out.push_back(b);
    // The same block is changed and pushed again, so fields not set here carry over: the sine
    // keeps the ramp's period of 60 s.
    b.signal = Sine;
    b.min = -10;
    b.max = 10;
    out.push_back(b);
    b.signal = SetPoint;
    b.min = 0;
    b.max = 100;
    b.initial = 50;
    out.push_back(b);
    TagBlock d;
    d.kind = 2;
    d.signal = Toggle;
    d.period = 20;
    d.min = 0;
    d.max = 1;
    out.push_back(d);
    // Keeps the toggle's period of 20 s and its range 0 to 1.
    d.signal = SetPoint;
    d.initial = 0;
    out.push_back(d);
    return out;
}

// Listed in the order of defaultTags; the remainder keeps a larger index inside the array.
const char *defaultTagName(size_t i) {
    static const char *names[] = {"Пила", "Синусоида", "Уставка", "Меандр", "Ключ"};
    return names[i % 5];
}

// Reports a device's default tags through the host's callbacks.
void reportTags(int32_t device) {
    // Call with the mutex held and the device existing. The tag callbacks carry no device handle,
    // so the host has to know from the context whose tags these are.
    State &s = state();
    const std::vector<TagBlock> blocks = defaultTags();
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The tag exists before the host hears of it, so the host can already use the handle
        // inside the callback.
        const int32_t h = newTag(device, blocks[i]);
        const std::string group = cp(blocks[i].kind == MDD_TAG_DISCRETE ? "Дискретные" : "Аналоговые");
        const std::string name = cp(defaultTagName(i)), descr = descriptionOf(blocks[i]);
        int32_t r = -1;
        // The callback with a description is preferred and the plain one is the fallback. With
        // neither, r stays -1 and the tag is taken back below.
        if (s.host.AddTagDescr)
            r = s.host.AddTagDescr(h, blocks[i].kind, group.c_str(), name.c_str(), descr.c_str());
        else if (s.host.AddTag)
            r = s.host.AddTag(h, blocks[i].kind, group.c_str(), name.c_str());
        // Any answer but 0 is a refusal. The handle is then used up and the next tag gets a higher
        // one.
        if (r != 0)
            s.tags.erase(h);
    }
}

// The small dialogs: a form in a dialog with OK and Cancel, owned by the host's window. The body
// stays the caller's.
bool runForm(TMddWindow window, const QString &caption, QWidget *body, const QString &objectName) {
    // On the stack, so the dialog and the children it still has are gone on return.
    QDialog dialog(owner(window));
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    // This makes the dialog the parent of the body for as long as it runs.
    layout->addWidget(body);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // exec runs an event loop of its own, so call this without the mutex: otherwise calls from
    // other threads would stand still until the user answers. Devices and tags can change
    // meanwhile, so callers look them up again afterwards.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Left as a child, the body would be deleted by the dialog's destructor and then a second time
    // by its owner.
    body->setParent(nullptr); // the caller reads it after the dialog is gone
    return accepted;
}

// The tag form: signal, range, period and start value.
struct TagForm {
    // Has no parent at first. runForm lends it to a dialog and takes it back, so the form object
    // owns it before and after.
    QWidget *body = new QWidget;
    QComboBox *signal = new QComboBox;
    QDoubleSpinBox *min = new QDoubleSpinBox, *max = new QDoubleSpinBox, *period = new QDoubleSpinBox,
                   *initial = new QDoubleSpinBox;

    ~TagForm() { delete body; }
    // A copy would share the body pointer and delete it a second time.
    TagForm(const TagForm &) = delete;
    TagForm &operator=(const TagForm &) = delete;
    // The kind is fixed by the caller and can't be edited. It decides which signals are offered:
    // ramp and sine are left out for discrete tags, since decodeTag refuses such blocks.
    TagForm(uint8_t kind, const TagBlock &b) {
        auto *form = new QFormLayout(body);
        signal->setObjectName("signal");
        if (kind == MDD_TAG_DISCRETE) {
            // The Signal value travels as item data, so result() depends neither on the caption
            // nor on the order of the list.
            signal->addItem(QString::fromUtf8("Меандр"), int(Toggle));
            signal->addItem(QString::fromUtf8("Уставка"), int(SetPoint));
        } else {
            signal->addItem(QString::fromUtf8("Пила"), int(Ramp));
            signal->addItem(QString::fromUtf8("Синусоида"), int(Sine));
            signal->addItem(QString::fromUtf8("Уставка"), int(SetPoint));
        }
        // findData answers -1 for a signal this kind doesn't offer; the first entry is chosen
        // then.
        signal->setCurrentIndex(std::max(0, signal->findData(int(b.signal))));
        for (QDoubleSpinBox *box : {min, max, initial}) {
            // Range and decimals come before setValue below: a spin box clamps and rounds to the
            // limits in force, and Qt's default maximum is 99.99, which would cut a value of 100.
            box->setRange(-1e9, 1e9);
            box->setDecimals(3);
        }
        // Keeps the period above 0, since signalValue divides by it and decodeTag refuses a block
        // without a positive one. The upper end is one day.
        period->setRange(0.1, 86400);
        min->setObjectName("min");
        max->setObjectName("max");
        period->setObjectName("period");
        initial->setObjectName("initial");
        min->setValue(b.min);
        max->setValue(b.max);
        period->setValue(b.period);
        initial->setValue(b.initial);
        form->addRow(QString::fromUtf8("Сигнал"), signal);
        // A discrete tag has no range to edit; result() gives it 0 and 1 whatever these boxes
        // hold.
        if (kind != MDD_TAG_DISCRETE) {
            form->addRow(QString::fromUtf8("Минимум"), min);
            form->addRow(QString::fromUtf8("Максимум"), max);
        }
        form->addRow(QString::fromUtf8("Период, с"), period);
        form->addRow(QString::fromUtf8("Начальное значение"), initial);
    }
    // Reads the widgets, so it works after the dialog has closed, as long as the form object
    // lives.
    TagBlock result(uint8_t kind) const {
        TagBlock b;
        b.kind = kind;
        b.signal = static_cast<uint8_t>(signal->currentData().toInt());
        b.min = kind == MDD_TAG_DISCRETE ? 0 : float(min->value());
        b.max = kind == MDD_TAG_DISCRETE ? 1 : float(max->value());
        b.period = float(period->value());
        b.initial = float(initial->value());
        return b;
    }
};

// Given to the host together with the points of both history entry points that allocate. Their
// buffers come from this library's malloc or calloc, so they must come back here rather than to
// the host's own allocator.
void freePoints(void *points) {
    enter("FREEPOINTS");
    std::free(points);
}

// The status bytes the switches give live reads.
void liveStatus(TTagValue &v) {
    // Call after fill(), which resets both bytes, and with the mutex held. The single-tag and
    // ranged history reads don't use it, so their only bad status is the gap.
    v.Status = static_cast<uint8_t>(state().sw.readStatus);
    v.Status2 = static_cast<uint8_t>(state().sw.readStatus2);
}

// Items of the multi-tag entry points; the overall result.
int32_t eachItem(int32_t count, TMDDTag *items, const std::function<uint32_t(TMDDTag &)> &f) {
    // A count of 0 is valid, even with a null array, and ends in MDD_S_OK.
    if (count < 0 || (count > 0 && !items))
        return int32_t(MDD_E_INVALIDARG);
    // A failing item doesn't stop the rest. With three items of which the second has an unknown
    // handle, items one and three get MDD_S_OK, the second its error, and the whole answers
    // MDD_S_FALSE.
    bool all = true;
    for (int32_t i = 0; i < count; ++i) {
        items[i].Result = static_cast<int32_t>(f(items[i]));
        all = all && items[i].Result == int32_t(MDD_S_OK);
    }
    return int32_t(all ? MDD_S_OK : MDD_S_FALSE);
}

int32_t readItems(const char *entry, int32_t count, TMDDTag *items) {
    int32_t code = 0;
    // Called without the lock so that the wait below doesn't hold up others. The fault is only
    // remembered here and answered after the delay, as a slow device that then fails would do.
    const bool fault = enter(entry, &code);
    int delay = 0;
    {
        // Copied under the lock, slept without it: other threads go on calling the driver
        // meanwhile.
        std::lock_guard lock(state().mutex);
        delay = state().sw.readDelayMs;
    }
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (fault)
        return code;
    std::lock_guard lock(state().mutex);
    // One moment for the whole batch, so tags with the same signal and period agree with each
    // other.
    const int64_t now = platform::fileTimeNowUtc();
    return eachItem(count, items, [&](TMDDTag &item) -> uint32_t {
        const Tag *t = findTag(item.Device, item.Tag);
        if (!t)
            return MDD_E_INVALIDHANDLE;
        item.Value.Time = now;
        fill(*t, secondsOf(now), item.Value, false);
        liveStatus(item.Value);
        return MDD_S_OK;
    });
}

} // namespace

#if defined(SIM_ONLY_REQUIRED)
// With SIM_ONLY_REQUIRED defined, the library exports only the entry points outside the
// SIM_OPTIONAL blocks, so a host can be tried against a driver that lacks the others.
#define SIM_OPTIONAL 0
#else
#define SIM_OPTIONAL 1
#endif

extern "C" {

// Reads the record into a full-size copy, takes the switches on the first call, then counts
// itself. The lock is held throughout, so another thread doesn't see switches and counters half
// replaced.
MDD_DRIVER_EXPORT int32_t INITIALIZE(TMddWindow, TMddInitRecord *record) {
    return guarded("INITIALIZE", int32_t(-1), [&]() -> int32_t {
        State &s = state();
        std::lock_guard lock(s.mutex);
        // Zeroed, so fields beyond the end of a shorter record read as null or 0.
        TMddInitRecord copy{};
        // The record's own Size limits the copy: a shorter record fills just the front, a longer
        // one is cut at the size known here, and one that claims fewer than 8 bytes is ignored.
        if (record && record->Size >= 8)
            std::memcpy(&copy, record, std::min<size_t>(record->Size, sizeof(copy)));
        std::string block;
        if (copy.LibraryConfig) {
            int32_t length = 0;
            // The length of the library block is the 32-bit number in the four bytes before its
            // data. It is copied out because the address need not be aligned. With 0 or less the
            // block stays empty and the switches keep their defaults.
            std::memcpy(&length, copy.LibraryConfig - 4, 4);
            if (length > 0)
                block.assign(reinterpret_cast<const char *>(copy.LibraryConfig), static_cast<size_t>(length));
        }
        // Only when no earlier INITIALIZE is outstanding: a nested call keeps the switches and
        // counters in use. A failed call leaves inits at 0, so the next attempt starts afresh.
        if (s.inits == 0) {
            s.sw = parseSwitches(block);
            s.calls.clear();
            s.addDeviceCalls = s.tagsHanded = 0;
        }
        // After the switches are read, so that this call is number 1 and goes to the log file they
        // name. The result isn't looked at: failInit makes this entry point fail, "result="
        // doesn't.
        enter("INITIALIZE");
        if (!s.sw.callLog.empty()) {
            // The record as the driver sees it.
            bool zero = true;
            for (uint8_t b : copy.Reserved)
                zero = zero && b == 0;
            // Follows the line enter() has just written, so the log holds the call first and then
            // its record.
            if (FILE *f = std::fopen(s.sw.callLog.c_str(), "a")) {
                std::fprintf(f,
                             "RECORD size=%u version=%u host=%d station=%d window=%d events=%d reserved=%s "
                             "callbacks=%d%d%d%d%d project=%s library=%s\n",
                             copy.Size, copy.Version, copy.HostKind, copy.Station, copy.Window != 0,
                             copy.Events != nullptr, zero ? "zero" : "set", copy.AddDevice != nullptr,
                             copy.AddTag != nullptr, copy.GetTagAddr != nullptr, copy.AddToLog != nullptr,
                             copy.AddTagDescr != nullptr, copy.ProjectFile ? copy.ProjectFile : "(null)",
                             copy.LibraryPath ? copy.LibraryPath : "(null)");
                std::fclose(f);
            }
        }
        // Before host and inits are touched, so a failed call needs no DEINITIALIZE to balance it.
        if (s.sw.failInit)
            return -1;
        // The latest successful call sets the callbacks, also for devices made under an earlier
        // one.
        s.host = copy;
        ++s.inits;
        return 0;
    });
}

MDD_DRIVER_EXPORT int32_t DEINITIALIZE(TMddWindow) {
    return guarded("DEINITIALIZE", int32_t(-1), [&]() -> int32_t {
        State &s = state();
        std::lock_guard lock(s.mutex);
        enter("DEINITIALIZE");
        // Calls in excess of INITIALIZE change nothing and still answer 0. Switches, call counters
        // and handle counters outlive the last one; the next INITIALIZE replaces the switches and
        // clears the call counters.
        if (s.inits > 0 && --s.inits == 0) {
            s.devices.clear();
            s.tags.clear();
            s.host = TMddInitRecord{};
        }
        return 0;
    });
}

#if SIM_OPTIONAL
// Answers 0 when the switches changed and 1 when they didn't, which includes Cancel and a process
// without windows.
MDD_DRIVER_EXPORT int32_t CONFIGLIB(TMddWindow window) {
    return guarded("CONFIGLIB", int32_t(1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("CONFIGLIB", &code))
            return code;
        if (!haveGui())
            return 1;
        State &s = state();
        std::string text;
        {
            std::lock_guard lock(s.mutex);
            // A copy, so the lock isn't held while the dialog is open.
            text = s.sw.text;
        }
        std::unique_ptr<QPlainTextEdit> edit(new QPlainTextEdit(fromCp(text)));
        edit->setObjectName("switches");
        if (!runForm(window, QString::fromUtf8("Настройки имитатора"), edit.get(), "SimLibraryDialog"))
            return 1;
        std::lock_guard lock(s.mutex);
        const std::string changed = platform::qToCp1251(edit->toPlainText());
        if (changed == s.sw.text)
            return 1;
        // In force at once, but the counters go on: a fault for call 3 of an entry point already
        // called five times won't hit until the next first INITIALIZE.
        s.sw = parseSwitches(changed);
        return 0;
    });
}

MDD_DRIVER_EXPORT int32_t GETCONFIGLIB(TMddWindow, TMddBlob *block) {
    return guarded("GETCONFIGLIB", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("GETCONFIGLIB", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        // The block points into this thread's slot, so the host must copy it before it asks again
        // on the same thread.
        const char *text = keep("GETCONFIGLIB", s.sw.text);
        block->Data = text;
        block->Size = static_cast<int32_t>(s.sw.text.size());
        return 0;
    });
}
#endif

MDD_DRIVER_EXPORT const char *GETNAMELIB(TMddWindow) {
    return guarded("GETNAMELIB", static_cast<const char *>(nullptr), [&]() -> const char * {
        enter("GETNAMELIB");
#if defined(SIM_THROW_NAMELIB)
        // This build throws on every call, without any switch. The text begins like the one in
        // enter(), so guarded() lets it out.
        throw std::runtime_error("Имитатор: исключение в GETNAMELIB");
#endif
        return keep("GETNAMELIB", cp("Имитатор устройств"));
    });
}

#if SIM_OPTIONAL
MDD_DRIVER_EXPORT int32_t ABOUTLIB(TMddWindow window) {
    return guarded("ABOUTLIB", int32_t(-1), [&]() -> int32_t {
        enter("ABOUTLIB");
        // Nothing to show isn't an error here, while NEWDEVICE, which must produce a handle,
        // answers -1.
        if (!haveGui())
            return 0;
        QMessageBox box(QMessageBox::Information, QString::fromUtf8("О драйвере"),
                        QString::fromUtf8("Имитатор устройств\nАналоговые и дискретные теги от функции времени"),
                        QMessageBox::Ok, owner(window));
        box.setObjectName("SimAboutBox");
        box.exec();
        return 0;
    });
}

// Answers the new handle, or -1 on Cancel or without windows.
MDD_DRIVER_EXPORT int32_t NEWDEVICE(TMddWindow window) {
    return guarded("NEWDEVICE", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("NEWDEVICE", &code))
            return code;
        if (!haveGui())
            return -1;
        State &s = state();
        auto *name = new QLineEdit;
        name->setObjectName("name");
        {
            std::lock_guard lock(s.mutex);
            // A proposal only: the number is the next handle now, but another device may take it
            // while the dialog is open.
            name->setText(QString::fromUtf8("Имитатор ") + QString::number(s.nextDevice));
        }
        std::unique_ptr<QWidget> body(new QWidget);
        auto *form = new QFormLayout(body.get());
        form->addRow(QString::fromUtf8("Имя устройства"), name);
        if (!runForm(window, QString::fromUtf8("Новое устройство"), body.get(), "SimDeviceDialog"))
            return -1;
        std::lock_guard lock(s.mutex);
        // The line edit is a child of body, which outlives the dialog, so the text can still be
        // read.
        return newDevice(platform::qToCp1251(name->text()));
    });
}
#endif

#if SIM_OPTIONAL && !defined(SIM_NO_NAMES)
MDD_DRIVER_EXPORT const char *GETNAMEDEVICE(TMddWindow, int32_t device) {
    return guarded("GETNAMEDEVICE", static_cast<const char *>(nullptr), [&]() -> const char * {
        enter("GETNAMEDEVICE");
        State &s = state();
        std::lock_guard lock(s.mutex);
        auto it = s.devices.find(device);
        // The name is copied into the thread's slot, so the pointer survives a later rename or
        // removal of the device.
        return it == s.devices.end() ? nullptr : keep("GETNAMEDEVICE", it->second.name);
    });
}
#endif

#if SIM_OPTIONAL
// Answers 0 after OK, even with the name left as it was, 1 after Cancel and -1 for an unknown
// device or without windows.
MDD_DRIVER_EXPORT int32_t CONFIGDEVICE(TMddWindow window, int32_t device) {
    return guarded("CONFIGDEVICE", int32_t(-1), [&]() -> int32_t {
        enter("CONFIGDEVICE");
        if (!haveGui())
            return -1;
        State &s = state();
        auto *name = new QLineEdit;
        name->setObjectName("name");
        {
            std::lock_guard lock(s.mutex);
            auto it = s.devices.find(device);
            if (it == s.devices.end())
                return -1;
            name->setText(fromCp(it->second.name));
        }
        std::unique_ptr<QWidget> body(new QWidget);
        auto *form = new QFormLayout(body.get());
        form->addRow(QString::fromUtf8("Имя устройства"), name);
        if (!runForm(window, QString::fromUtf8("Устройство имитатора"), body.get(), "SimDeviceDialog"))
            return 1;
        std::lock_guard lock(s.mutex);
        // Looked up again: the lock was free during the dialog, so the earlier iterator may be
        // stale.
        auto it = s.devices.find(device);
        if (it != s.devices.end())
            it->second.name = platform::qToCp1251(name->text());
        return 0;
    });
}
#endif

MDD_DRIVER_EXPORT int32_t GETCONFIGDEVICE(TMddWindow, int32_t device, TMddBlob *block) {
    return guarded("GETCONFIGDEVICE", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("GETCONFIGDEVICE", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        auto it = s.devices.find(device);
        if (it == s.devices.end())
            return -1;
        // Six bytes of head plus the name: a name of 3 characters gives 9 bytes. ADDDEVICE takes
        // the same block back.
        const std::string bytes = encodeDevice(it->second.name);
        const char *kept = keep("GETCONFIGDEVICE", bytes);
        block->Data = kept;
        // The size is needed because the head contains a zero byte, so the block can't be measured
        // as a C string.
        block->Size = static_cast<int32_t>(bytes.size());
        return 0;
    });
}

MDD_DRIVER_EXPORT int32_t DELETEDEVICE(TMddWindow, int32_t device) {
    return guarded("DELETEDEVICE", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("DELETEDEVICE", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        if (!s.devices.erase(device))
            return -1;
        // Tags don't go with the device by themselves. erase returns the next element, so the loop
        // must not also step over it.
        for (auto it = s.tags.begin(); it != s.tags.end();)
            it = it->second.device == device ? s.tags.erase(it) : std::next(it);
        return 0;
    });
}

#if SIM_OPTIONAL
MDD_DRIVER_EXPORT int32_t ADDDEVICE(TMddWindow, const void *config) {
    return guarded("ADDDEVICE", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("ADDDEVICE", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        // Counted before the block is looked at, so malformed blocks count too. With
        // refuseDevice=2 the second call answers -1 and the third works again.
        ++s.addDeviceCalls;
        std::string name;
        if (!decodeDevice(config, name) || s.addDeviceCalls == s.sw.refuseDevice)
            return -1;
        return newDevice(name);
    });
}

MDD_DRIVER_EXPORT int32_t AUTOCREATEDEVICES(TMddWindow) {
    return guarded("AUTOCREATEDEVICES", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("AUTOCREATEDEVICES", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        if (!s.host.AddDevice)
            return -1;
        for (int i = 0; i < s.sw.autoDevices; ++i) {
            // Must come before newDevice, which moves the counter on; this way the number in the
            // name equals the handle.
            const std::string name = cp("Имитатор ") + std::to_string(s.nextDevice);
            const int32_t h = newDevice(name);
            if (s.host.AddDevice(h, name.c_str()) != 0) {
                // The host refused it, so it goes again, but its number is spent: if device 1 is
                // refused, device 2 keeps the name ending in 2.
                s.devices.erase(h);
                continue;
            }
            // Directly after the device is accepted, before the next one is announced, so that the
            // host can tell whose tags these are.
            reportTags(h);
        }
        return 0;
    });
}

MDD_DRIVER_EXPORT int32_t NEWTAG(TMddWindow window, int32_t device, int32_t type) {
    return guarded("NEWTAG", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("NEWTAG", &code))
            return code;
        State &s = state();
        {
            std::lock_guard lock(s.mutex);
            // Checked before the dialog, so the user isn't asked to fill in a form that can't lead
            // to a tag.
            if (!s.devices.count(device) || (type != MDD_TAG_ANALOG && type != MDD_TAG_DISCRETE))
                return -1;
        }
        if (!haveGui())
            return -1;
        TagBlock initial;
        initial.kind = static_cast<uint8_t>(type);
        // The first signal each kind's list offers.
        initial.signal = type == MDD_TAG_DISCRETE ? Toggle : Ramp;
        TagForm form(initial.kind, initial);
        if (!runForm(window, QString::fromUtf8("Новый тег имитатора"), form.body, "SimTagDialog"))
            return -1;
        std::lock_guard lock(s.mutex);
        // The device may have been deleted while the dialog was open; a tag made now would be left
        // without an owner.
        if (!s.devices.count(device))
            return -1;
        return newTag(device, form.result(initial.kind));
    });
}
#endif

#if SIM_OPTIONAL && !defined(SIM_NO_NAMES)
MDD_DRIVER_EXPORT const char *GETNAMETAG(TMddWindow, int32_t device, int32_t tag) {
    return guarded("GETNAMETAG", static_cast<const char *>(nullptr), [&]() -> const char * {
        enter("GETNAMETAG");
        std::lock_guard lock(state().mutex);
        const Tag *t = findTag(device, tag);
        // A copy of the cached text is handed out, so a later setBlock, which clears the cache,
        // doesn't spoil the host's pointer.
        return t ? keep("GETNAMETAG", sourceText(*t)) : nullptr;
    });
}
#endif

#if SIM_OPTIONAL
MDD_DRIVER_EXPORT const char *GETDESCRTAG(TMddWindow, int32_t device, int32_t tag) {
    return guarded("GETDESCRTAG", static_cast<const char *>(nullptr), [&]() -> const char * {
        enter("GETDESCRTAG");
        std::lock_guard lock(state().mutex);
        const Tag *t = findTag(device, tag);
        return t ? keep("GETDESCRTAG", descriptionOf(t->block)) : nullptr;
    });
}

// Answers 0 when the block changed and 1 when it didn't, be it by Cancel, an unknown tag or an OK
// without edits.
MDD_DRIVER_EXPORT int32_t CONFIGTAG(TMddWindow window, int32_t device, int32_t tag) {
    return guarded("CONFIGTAG", int32_t(1), [&]() -> int32_t {
        enter("CONFIGTAG");
        if (!haveGui())
            return 1;
        State &s = state();
        TagBlock b;
        {
            std::lock_guard lock(s.mutex);
            const Tag *t = findTag(device, tag);
            if (!t)
                return 1;
            // A copy for the form to start from; the tag itself may be changed or deleted while
            // the dialog is open.
            b = t->block;
        }
        TagForm form(b.kind, b);
        if (!runForm(window, QString::fromUtf8("Тег имитатора"), form.body, "SimTagDialog"))
            return 1;
        std::lock_guard lock(s.mutex);
        Tag *t = findTag(device, tag);
        if (!t)
            return 1;
        const TagBlock changed = form.result(b.kind);
        // Comparing the encoded bytes covers all six fields at once. An OK without edits must not
        // reach setBlock, which would throw the written set point back to its start value.
        if (encodeTag(changed) == encodeTag(t->block))
            return 1;
        setBlock(*t, changed);
        return 0;
    });
}
#endif

MDD_DRIVER_EXPORT int32_t GETCONFIGTAG(TMddWindow, int32_t device, int32_t tag, TMddBlob *block) {
    return guarded("GETCONFIGTAG", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("GETCONFIGTAG", &code))
            return code;
        std::lock_guard lock(state().mutex);
        const Tag *t = findTag(device, tag);
        if (!t)
            return -1;
        // A copy, so the start value in the tag itself stays. If a set point starts at 50 and 72.5
        // has been written, the saved block says 72.5, and a tag loaded from it through ADDTAGS
        // resumes there.
        TagBlock b = t->block;
        if (b.signal == SetPoint)
            b.initial = static_cast<float>(t->setPoint); // a set point keeps the value written
        const std::string bytes = encodeTag(b);
        block->Data = keep("GETCONFIGTAG", bytes);
        block->Size = static_cast<int32_t>(bytes.size());
        return 0;
    });
}

MDD_DRIVER_EXPORT int32_t DELETETAG(TMddWindow, int32_t device, int32_t tag) {
    return guarded("DELETETAG", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("DELETETAG", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        // With the failDeleteTag switch the tag stays and remains usable; the host sees the same
        // -1 as for an unknown tag.
        if (s.sw.failDeleteTag || !findTag(device, tag))
            return -1;
        s.tags.erase(tag);
        return 0;
    });
}

#if SIM_OPTIONAL
// The blocks lie back to back, 20 bytes each. The answer is 0 even if some were refused; the host
// must look for -1 among the handles.
MDD_DRIVER_EXPORT int32_t ADDTAGS(TMddWindow, int32_t device, int32_t count, const void *configs, int32_t *tags) {
    return guarded("ADDTAGS", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("ADDTAGS", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        if (!s.devices.count(device) || count < 0 || (count > 0 && (!configs || !tags)))
            return -1;
        const auto *p = static_cast<const unsigned char *>(configs);
        for (int32_t i = 0; i < count; ++i) {
            // Counts on across calls. With refuseTag=3 and two tags handed over in a first call,
            // the first tag of the second call is the one refused.
            ++s.tagsHanded;
            TagBlock b;
            // The index is widened before the multiplication, so a large count can't overflow 32
            // bits in the offset.
            if (s.tagsHanded == s.sw.refuseTag || !decodeTag(p + size_t(i) * kTagBlockSize, b)) {
                tags[i] = -1;
                continue;
            }
            tags[i] = newTag(device, b);
        }
        return 0;
    });
}

MDD_DRIVER_EXPORT int32_t AUTOCREATETAGS(TMddWindow, int32_t device) {
    return guarded("AUTOCREATETAGS", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("AUTOCREATETAGS", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        if (!s.devices.count(device))
            return -1;
        // Nothing is replaced: calling it twice for a device reports a second set of tags under
        // new handles.
        reportTags(device);
        return 0;
    });
}
#endif

MDD_DRIVER_EXPORT int32_t GETINFOTAG(TMddWindow, int32_t device, int32_t tag, TTagInfo *info) {
    return guarded("GETINFOTAG", int32_t(-1), [&]() -> int32_t {
        enter("GETINFOTAG");
        std::lock_guard lock(state().mutex);
        const Tag *t = findTag(device, tag);
        if (!t || !info)
            return -1;
        // The host may pass uninitialised memory; fields not set below must read as 0.
        std::memset(info, 0, sizeof(*info));
        info->TYPE_TAG = t->block.kind;
        info->ReadAccess = 1;
        // Must agree with write(), which answers -2 for the other signals.
        info->WriteAccess = t->block.signal == SetPoint ? 1 : 0;
        info->UseScaling = 0;
        info->HighLimit = t->block.max;
        info->LowLimit = t->block.min;
        info->HistoryOneMay = 1;
        return 0;
    });
}

#if !defined(SIM_NO_READTAG)
MDD_DRIVER_EXPORT int32_t READTAG(TMddWindow, int32_t device, int32_t tag, TTagValue *value) {
    return guarded("READTAG", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        // Same order as readItems: note the fault, wait without the lock, then answer the fault.
        const bool fault = enter("READTAG", &code);
        int delay = 0;
        {
            std::lock_guard lock(state().mutex);
            delay = state().sw.readDelayMs;
        }
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (fault)
            return code;
        std::lock_guard lock(state().mutex);
        const Tag *t = findTag(device, tag);
        // 2 is the code GETSTRINGERROR words as an unknown tag; a missing value pointer gets the
        // same one.
        if (!t || !value)
            return 2;
        value->Time = platform::fileTimeNowUtc();
        fill(*t, nowSeconds(), *value, false);
        // After fill(), which would set both bytes back to 0.
        liveStatus(*value);
        return 0;
    });
}
#endif

#if SIM_OPTIONAL
MDD_DRIVER_EXPORT int32_t WRITETAG(TMddWindow, int32_t device, int32_t tag, TTagValue *value) {
    return guarded("WRITETAG", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("WRITETAG", &code))
            return code;
        std::lock_guard lock(state().mutex);
        // Passes on the codes of write(): -1 for an unknown tag, -2 for one that can't be set.
        return value ? write(device, tag, *value) : -1;
    });
}

MDD_DRIVER_EXPORT int32_t READHISTORYTAG(TMddWindow, int32_t device, int32_t tag, TTagValue *value) {
    return guarded("READHISTORYTAG", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("READHISTORYTAG", &code))
            return code;
        std::lock_guard lock(state().mutex);
        const Tag *t = findTag(device, tag);
        if (!t || !value)
            return 2;
        // The time in the value is input here: it names the moment wanted and is left as it is.
        // The other fields are output.
        fill(*t, secondsOf(value->Time), *value, true);
        return 0;
    });
}
#endif

// There is nothing to start, since values are worked out from the clock at each read, and reads
// work without it. It is here for the host's sequence of calls and for the fault switches.
MDD_DRIVER_EXPORT int32_t STARTPROCESS(TMddWindow) {
    return guarded("STARTPROCESS", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("STARTPROCESS", &code))
            return code;
        return 0;
    });
}

MDD_DRIVER_EXPORT int32_t STOPPROCESS(TMddWindow) {
    return guarded("STOPPROCESS", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("STOPPROCESS", &code))
            return code;
        return 0;
    });
}

#if SIM_OPTIONAL
MDD_DRIVER_EXPORT int32_t SUSPENDPROCESS(TMddWindow) {
    return guarded("SUSPENDPROCESS", int32_t(-1), [&]() -> int32_t {
        // The result is ignored, so only a "throw=" switch has an effect here.
        enter("SUSPENDPROCESS");
        return 0;
    });
}

MDD_DRIVER_EXPORT int32_t WINDOWINFOPROCESS(TMddWindow window) {
    return guarded("WINDOWINFOPROCESS", int32_t(-1), [&]() -> int32_t {
        enter("WINDOWINFOPROCESS");
        if (!haveGui())
            return 0;
        auto *table = new QTableWidget;
        table->setObjectName("tags");
        table->setColumnCount(4);
        table->setHorizontalHeaderLabels({QString::fromUtf8("Устройство"), QString::fromUtf8("Тег"),
                                          QString::fromUtf8("Сигнал"), QString::fromUtf8("Значение")});
        {
            State &s = state();
            // Held just while the table is filled; the dialog below runs without it. The window
            // therefore shows one moment and doesn't refresh.
            std::lock_guard lock(s.mutex);
            const double now = nowSeconds();
            // In the order of the hash map, not sorted by handle.
            for (const auto &[h, t] : s.tags) {
                const int row = table->rowCount();
                table->insertRow(row);
                auto dev = s.devices.find(t.device);
                table->setItem(row, 0, new QTableWidgetItem(dev == s.devices.end() ? QString() : fromCp(dev->second.name)));
                table->setItem(row, 1, new QTableWidgetItem(QString::number(h)));
                table->setItem(row, 2, new QTableWidgetItem(QString::fromUtf8(signalCaption(t.block.signal))));
                table->setItem(row, 3, new QTableWidgetItem(QString::number(signalValue(t.block, now, t.setPoint))));
            }
        }
        table->horizontalHeader()->setStretchLastSection(true);
        table->setMinimumSize(420, 220);
        QDialog dialog(owner(window));
        dialog.setObjectName("SimProcessDialog");
        dialog.setWindowTitle(QString::fromUtf8("Процесс имитатора"));
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(table);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
        // Qt reports a Close button as rejected, so this one connection is enough to end the
        // dialog.
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        dialog.exec();
        return 0;
    });
}

MDD_DRIVER_EXPORT const char *GETSTRINGERROR(TMddWindow, int32_t code) {
    return guarded("GETSTRINGERROR", static_cast<const char *>(nullptr), [&]() -> const char * {
        enter("GETSTRINGERROR");
        // Codes 1 and 2 have texts of their own; any other code, negative ones included, is put
        // into the general text as a number.
        switch (code) {
        case 0:
            return keep("GETSTRINGERROR", cp("Нет ошибки"));
        case 1:
            return keep("GETSTRINGERROR", cp("Нет связи с устройством (имитация)"));
        case 2:
            return keep("GETSTRINGERROR", cp("Неизвестный тег"));
        default:
            return keep("GETSTRINGERROR", cp("Ошибка имитатора №") + std::to_string(code));
        }
    });
}

MDD_DRIVER_EXPORT int32_t SETCONFIGTAG(TMddWindow, int32_t device, int32_t tag, const void *config) {
    return guarded("SETCONFIGTAG", int32_t(-1), [&]() -> int32_t {
        enter("SETCONFIGTAG");
        std::lock_guard lock(state().mutex);
        Tag *t = findTag(device, tag);
        TagBlock b;
        // The kind is fixed for the life of a tag: an analog block for a discrete tag is refused
        // and the tag stays as it was.
        if (!t || !decodeTag(config, b) || b.kind != t->block.kind)
            return -1;
        // Also sets the live value to the start value of the new block, so a value written before
        // is lost.
        setBlock(*t, b);
        return 0;
    });
}

// Answers the number of points, or -1. When there are points, the host owns the array and gives it
// back through *release.
MDD_DRIVER_EXPORT int32_t READHISTORYTAG2(TMddWindow, int32_t device, int32_t tag, int64_t from, int64_t to,
                                          TTagValue **points, TMddFreePoints *release) {
    return guarded("READHISTORYTAG2", int32_t(-1), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("READHISTORYTAG2", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        const Tag *t = findTag(device, tag);
        if (!t || !points || !release)
            return -1;
        *points = nullptr;
        *release = nullptr;
        // An empty range is no error: no points, and both outputs stay null, so there is nothing
        // to release.
        if (to < from)
            return 0;
        // In file time ticks: 60 s are 600,000,000. parseSwitches keeps historyStep above 0, so
        // the division below is defined.
        const int64_t step = int64_t(s.sw.historyStep) * 10000000;
        // Both ends count: three minutes at 60 s give 3 + 1 = 4 points. A longer range is cut at
        // 100000 points, counted from its beginning.
        const int64_t n = std::min<int64_t>((to - from) / step + 1, 100000);
        // From the C allocator because freePoints calls free; memory from new must not go there.
        auto *out = static_cast<TTagValue *>(std::calloc(size_t(n), sizeof(TTagValue)));
        if (!out)
            return -1;
        for (int64_t i = 0; i < n; ++i) {
            // Points start at the requested time itself, not at a round multiple of the step, and
            // rise from there.
            out[i].Time = from + i * step;
            fill(*t, secondsOf(out[i].Time), out[i], true);
        }
        *points = out;
        *release = &freePoints;
        return static_cast<int32_t>(n);
    });
}

#if !defined(SIM_NO_MULTI)
MDD_DRIVER_EXPORT int32_t MULTIWRITETAGS(TMddWindow, int32_t count, TMDDTag *items) {
    return guarded("MULTIWRITETAGS", int32_t(MDD_E_FAIL), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("MULTIWRITETAGS", &code))
            return code;
        // Held over the batch, so a read on another thread sees either none or all of these
        // writes.
        std::lock_guard lock(state().mutex);
        return eachItem(count, items, [](TMDDTag &item) -> uint32_t {
            const int32_t r = write(item.Device, item.Tag, item.Value);
            // Turns the private codes of write() into those of the multi-tag interface: -2 means
            // the tag exists but can't be written, -1 that it wasn't found.
            return r == 0 ? MDD_S_OK : r == -2 ? MDD_E_BADRIGHTS : MDD_E_INVALIDHANDLE;
        });
    });
}
#endif

#if !defined(SIM_NO_MULTI)
MDD_DRIVER_EXPORT int32_t MULTIREADTAGS(TMddWindow, int32_t count, TMDDTag *items) {
    return guarded("MULTIREADTAGS", int32_t(MDD_E_FAIL), [&] { return readItems("MULTIREADTAGS", count, items); });
}
#endif

#if !defined(SIM_NO_MULTI)
MDD_DRIVER_EXPORT int32_t MULTIREADHISTORYTAGS(TMddWindow, int32_t count, TMDDTag *items) {
    return guarded("MULTIREADHISTORYTAGS", int32_t(MDD_E_FAIL),
                   [&] { return readItems("MULTIREADHISTORYTAGS", count, items); });
}
#endif

#if !defined(SIM_NO_MULTI)
// Points of all items come in one array, grouped in the order of the items; each point names its
// item by index. Each item's Result tells whether its tag was found.
MDD_DRIVER_EXPORT int32_t MULTIREADHISTORYTAGS2(TMddWindow, int32_t count, TMDDTag *items, int64_t from, int64_t to,
                                                TMddHistoryPoint **points, int32_t *pointCount,
                                                TMddFreePoints *release) {
    return guarded("MULTIREADHISTORYTAGS2", int32_t(MDD_E_FAIL), [&]() -> int32_t {
        int32_t code = 0;
        if (enter("MULTIREADHISTORYTAGS2", &code))
            return code;
        State &s = state();
        std::lock_guard lock(s.mutex);
        if (!points || !pointCount || !release || count < 0 || (count > 0 && !items))
            return int32_t(MDD_E_INVALIDARG);
        *points = nullptr;
        *pointCount = 0;
        *release = nullptr;
        const int64_t step = int64_t(s.sw.historyStep) * 10000000;
        // With to before from each item gets 0 points, but the loop still runs, so unknown handles
        // are reported all the same.
        const int64_t perItem = to < from ? 0 : std::min<int64_t>((to - from) / step + 1, 100000);
        std::vector<TMddHistoryPoint> out;
        const int32_t overall = eachItem(count, items, [&](TMDDTag &item) -> uint32_t {
            const Tag *t = findTag(item.Device, item.Tag);
            if (!t)
                return MDD_E_INVALIDHANDLE;
            // The limit of 100000 is for all items together. If two items would have 60000 points
            // each, the first gets all of them and the second 40000, and both answer MDD_S_OK.
            for (int64_t i = 0; i < perItem && out.size() < 100000; ++i) {
                TMddHistoryPoint p{};
                p.Value.Time = from + i * step;
                fill(*t, secondsOf(p.Value.Time), p.Value, true);
                // The index comes from the item's address, which works because eachItem passes a
                // reference into the array and not a copy.
                p.Item = static_cast<int32_t>(&item - items);
                out.push_back(p);
            }
            return MDD_S_OK;
        });
        // Without points the outputs stay null and 0, so the host must test *release before
        // calling it.
        if (!out.empty()) {
            // The vector frees its memory on return, so the points move to a malloc buffer that
            // freePoints can release.
            auto *buffer = static_cast<TMddHistoryPoint *>(std::malloc(out.size() * sizeof(TMddHistoryPoint)));
            if (!buffer)
                return int32_t(MDD_E_OUTOFMEMORY);
            std::memcpy(buffer, out.data(), out.size() * sizeof(TMddHistoryPoint));
            *points = buffer;
            *pointCount = static_cast<int32_t>(out.size());
            *release = &freePoints;
        }
        return overall;
    });
}
#endif

// Answers 1 when it put a new name into the record and 0 when the host should keep its own, which
// is also the answer without the rename switch.
MDD_DRIVER_EXPORT int32_t SETNAMETAG(TMddWindow, int32_t device, int32_t tag, TagName *name) {
    return guarded("SETNAMETAG", int32_t(0), [&]() -> int32_t {
        enter("SETNAMETAG");
        State &s = state();
        std::lock_guard lock(s.mutex);
        const Tag *t = findTag(device, tag);
        if (!s.sw.rename || !t || !name)
            return 0;
        const std::string &source = sourceText(*t);
        // Once the host has taken the name over, the next call finds it equal and answers 0, so
        // the tag isn't reported as renamed again.
        if (name->Name && source == name->Name)
            return 0;
        name->Name = keep("SETNAMETAG", source);
        return 1;
    });
}

MDD_DRIVER_EXPORT const char *SETNAMEDEVICE(TMddWindow, int32_t device) {
    return guarded("SETNAMEDEVICE", static_cast<const char *>(nullptr), [&]() -> const char * {
        enter("SETNAMEDEVICE");
        State &s = state();
        std::lock_guard lock(s.mutex);
        auto it = s.devices.find(device);
        if (it == s.devices.end())
            return nullptr;
        if (!s.sw.rename)
            return keep("SETNAMEDEVICE", it->second.name);
        // The suffix goes into the answer only. The stored name stays as it is, so repeated calls
        // don't pile up suffixes and GETCONFIGDEVICE saves the name without one.
        return keep("SETNAMEDEVICE", it->second.name + cp(" (имитатор)"));
    });
}
#endif

} // extern "C"
