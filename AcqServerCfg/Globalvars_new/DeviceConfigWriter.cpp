#include "DeviceConfigWriter.h"


#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unistd.h>

using devcfg::toRecord;

namespace {

thread_local int64_t g_lastSize = 0;

bool exists(const std::string &path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

bool systemRename(const std::string &from, const std::string &to, std::string &error) {
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = SystemErrorText(errno);
    return false;
}

// Makes backup a copy of file (when file exists), replacing an older backup only once the new
// copy is complete: the previous configuration is never without a copy.
bool keepBackup(const std::string &file, const std::string &backup, std::string &error) {
    if (!exists(file))
        return true;
    const std::string fresh = backup + ".new";
    ::unlink(fresh.c_str());
    if (::link(file.c_str(), fresh.c_str()) != 0 &&
        !QFile::copy(QString::fromStdString(file), QString::fromStdString(fresh))) {
        error = "Не удалось сохранить копию " + backup;
        return false;
    }
    return systemRename(fresh, backup, error);
}

std::string blobBytes(const TMddBlob &b) {
    if (!b.Data || b.Size <= 0)
        return {};
    return std::string(static_cast<const char *>(b.Data), static_cast<size_t>(b.Size));
}

// What the save writes of a configuration, in file order.
struct SavedTag {
    TagTree *tag;
};
struct SavedGroup {
    GroupTree *group;
    std::vector<TagTree *> tags;
};
struct SavedDevice {
    DeviceTree *device;
    std::vector<SavedGroup> groups;
};

std::vector<SavedDevice> savedOrder(MODULE &m, int32_t configId) {
    std::unordered_map<int32_t, std::vector<TagTree *>> tagsOfGroup;
    for (TagTree &t : m.Tags)
        if (t.id >= 0)
            tagsOfGroup[t.groupId].push_back(&t);
    std::unordered_map<int32_t, std::vector<GroupTree *>> groupsOfDevice;
    for (GroupTree &g : m.Groups)
        if (g.id >= 0)
            groupsOfDevice[g.deviceId].push_back(&g);
    std::vector<SavedDevice> out;
    for (DeviceTree &d : m.Devices) {
        if (d.id < 0 || d.cfgId != configId)
            continue;
        SavedDevice sd{&d, {}};
        for (GroupTree *g : groupsOfDevice[d.id]) {
            SavedGroup sg{g, {}};
            auto tags = tagsOfGroup.find(g->id);
            if (tags != tagsOfGroup.end())
                sg.tags = tags->second;
            sd.groups.push_back(std::move(sg));
        }
        out.push_back(std::move(sd));
    }
    return out;
}

// The block of a device or tag: the driver's, or what a refused record keeps.
std::string deviceBlock(MODULE &m, TMddWindow w, const DeviceTree &d) {
    if (d.refused)
        return d.config;
    return GuardedCall("GetConfigDevice", [&] {
        TMddBlob b{};
        if (m.F.GETCONFIGDEVICE(w, d.handle, &b) != 0)
            RaiseDriverError(18, "GetConfigDevice");
        return blobBytes(b);
    });
}

// A refused device of the binary file keeps its tag blocks undivided: they travel with its first tag.
std::string tagBlock(MODULE &m, TMddWindow w, const DeviceTree &d, const TagTree &t, bool firstOfDevice) {
    if (d.refused && !d.tagConfigs.empty())
        return firstOfDevice ? d.tagConfigs : std::string();
    if (d.refused || t.refused)
        return t.config;
    return GuardedCall("GetConfigTag", [&] {
        TMddBlob b{};
        if (m.F.GETCONFIGTAG(w, d.handle, t.handle, &b) != 0)
            RaiseDriverError(18, "GetConfigTag");
        return blobBytes(b);
    });
}

std::string tagSource(MODULE &m, TMddWindow w, const DeviceTree &d, const TagTree &t) {
    if (d.refused || t.refused || !m.F.GETNAMETAG)
        return t.source;
    return FromDriverText(m.F.GETNAMETAG(w, d.handle, t.handle));
}

// Output into a file through large buffers. A thread of the file's own writes each full buffer
// while the next one fills, and lets the disk start writing it back; another one syncs the data
// written so far now and then, so that the sync at the end finds little left to do. At the end
// the writer syncs the file and closes it.
class FileOut {
  public:
    FileOut(const std::string &path, int flags) : fd_(::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644)) {
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        buffer_.reserve(kChunk + 4096);
        spare_.reserve(kChunk + 4096);
        try {
            writer_ = std::thread([this] { write(); });
            syncer_ = std::thread([this] { syncData(); });
        } catch (...) {
            stop();
            throw;
        }
    }
    // Without close(), what is still buffered is dropped and the file closed unsynced.
    ~FileOut() { stop(); }
    FileOut(const FileOut &) = delete;
    FileOut &operator=(const FileOut &) = delete;

    void append(const char *data, size_t size) {
        buffer_.append(data, size);
        if (buffer_.size() >= kChunk)
            flush();
    }
    void append(std::string_view s) { append(s.data(), s.size()); }
    template <class R> void record(const R &r) { append(reinterpret_cast<const char *>(&r), sizeof(r)); }
    void int32(int32_t v) { append(reinterpret_cast<const char *>(&v), 4); }
    // Bytes written so far.
    int64_t size() const { return handed_ + static_cast<int64_t>(buffer_.size()); }
    std::string &buffer() { return buffer_; }
    void maybeFlush() {
        if (buffer_.size() >= kChunk)
            flush();
    }
    // Hands what is buffered to the writer, once it is done with the buffer before.
    void flush() {
        if (buffer_.empty())
            return;
        handed_ += static_cast<int64_t>(buffer_.size());
        if (!writer_.joinable()) {
            buffer_.clear(); // the file did not open: its error is kept
            return;
        }
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !full_; });
            spare_.swap(buffer_);
            full_ = true;
        }
        changed_.notify_all();
        buffer_.clear();
    }
    // Hands the rest to the writer, which then syncs the file and closes it.
    void close() {
        flush();
        if (!writer_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
    }
    // True with the system's error text when the file did not open or a write or sync failed so
    // far; does not wait.
    bool failed(std::string &error) {
        std::lock_guard lock(mutex_);
        if (error_)
            error = SystemErrorText(error_);
        return error_ != 0;
    }
    // Waits for the writer after close(); false with the system's error text when the file did
    // not open or a write, a sync or the close failed.
    bool wait(std::string &error) {
        join();
        if (error_)
            error = SystemErrorText(error_);
        return !error_;
    }

  private:
    static constexpr size_t kChunk = 1 << 20;
    // The data is synced whenever this much more was written since the last sync.
    static constexpr int64_t kSyncStep = 8 << 20;

    void stop() {
        if (writer_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                if (!closing_)
                    abandoned_ = closing_ = true;
            }
            changed_.notify_all();
        }
        join();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    void join() {
        if (writer_.joinable())
            writer_.join();
        if (syncer_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stopSync_ = true;
            }
            changed_.notify_all();
            syncer_.join();
        }
    }

    void write() {
        int64_t written = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return full_ || closing_; });
            if (full_ && !abandoned_) {
                const bool failed = error_ != 0;
                lock.unlock();
                int e = 0;
                size_t done = 0;
                while (!failed && !e && done < spare_.size()) {
                    const ssize_t n = ::write(fd_, spare_.data() + done, spare_.size() - done);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0)
                        e = errno;
                    else
                        done += size_t(n);
                }
                if (!failed && !e)
                    (void)::sync_file_range(fd_, written, static_cast<off64_t>(done), SYNC_FILE_RANGE_WRITE);
                written += static_cast<int64_t>(done);
                lock.lock();
                written_ = written;
                if (e && !error_)
                    error_ = e;
                spare_.clear();
                full_ = false;
                changed_.notify_all();
                continue;
            }
            // Closing, with every buffer written: no sync of the data is under way after this.
            stopSync_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !syncing_; });
            const bool sync = !abandoned_ && !error_;
            lock.unlock();
            int e = 0;
            if (sync && ::fsync(fd_) != 0)
                e = errno;
            if (::close(fd_) != 0 && sync && !e)
                e = errno;
            lock.lock();
            fd_ = -1;
            if (e && !error_)
                error_ = e;
            return;
        }
    }

    // A failed sync is kept as the file's error: the sync at the end would not see it again.
    void syncData() {
        int64_t synced = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopSync_ || written_ - synced >= kSyncStep; });
            if (stopSync_)
                return;
            const int64_t upTo = written_;
            syncing_ = true;
            lock.unlock();
            const int e = ::fdatasync(fd_) == 0 ? 0 : errno;
            lock.lock();
            syncing_ = false;
            synced = upTo;
            if (e && !error_)
                error_ = e;
            changed_.notify_all();
        }
    }

    int fd_;
    int64_t handed_ = 0;
    std::string buffer_; // filled by the caller
    std::string spare_;  // being written
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t written_ = 0;
    bool full_ = false, closing_ = false, abandoned_ = false, syncing_ = false, stopSync_ = false;
    int error_ = 0;
    std::thread writer_, syncer_;
};

// The bytes an attribute value does not carry as they are (NUL ends it).
struct AttributeSpecials {
    bool of[256] = {};
    constexpr AttributeSpecials() {
        for (int c = 0; c < 32; ++c)
            of[c] = true;
        of[int('&')] = of[int('<')] = of[int('"')] = true;
    }
};
constexpr AttributeSpecials kSpecial{};

// The XML file written as it goes, byte for byte as pugixml writes the same document with an
// indent of two blanks: attribute values with &, < and " as entities and the bytes below 32 as
// "&#NN;", each value ending at a NUL like the C string it is set from.
class XmlOut {
  public:
    explicit XmlOut(FileOut &out) : out_(out) {}
    // "<name" at the depth's indent.
    void open(int depth, std::string_view name) {
        std::string &b = out_.buffer();
        b.append(size_t(depth) * 2, ' ');
        b += '<';
        b.append(name);
    }
    void attribute(std::string_view name, const std::string &value) { attribute(name, value.c_str()); }
    void attribute(std::string_view name, const char *value) {
        start(name);
        std::string &b = out_.buffer();
        const auto *s = reinterpret_cast<const unsigned char *>(value);
        for (;;) {
            const unsigned char *p = s;
            while (!kSpecial.of[*p])
                ++p;
            b.append(reinterpret_cast<const char *>(s), size_t(p - s));
            const unsigned char c = *p;
            if (c == 0)
                break;
            if (c == '&')
                b.append("&amp;", 5);
            else if (c == '<')
                b.append("&lt;", 4);
            else if (c == '"')
                b.append("&quot;", 6);
            else {
                const char e[] = {'&', '#', char('0' + c / 10), char('0' + c % 10), ';'};
                b.append(e, 5);
            }
            s = p + 1;
        }
        b += '"';
    }
    void attribute(std::string_view name, int32_t value) {
        start(name);
        char text[16];
        const auto r = std::to_chars(text, text + sizeof(text), value);
        std::string &b = out_.buffer();
        b.append(text, r.ptr);
        b += '"';
    }
    // Two upper-case hexadecimal digits per byte.
    void hexAttribute(std::string_view name, std::string_view bytes) {
        start(name);
        std::string &b = out_.buffer();
        const size_t at = b.size();
        b.resize(at + bytes.size() * 2);
        char *o = b.data() + at;
        static const char digits[] = "0123456789ABCDEF";
        for (unsigned char c : bytes) {
            *o++ = digits[c >> 4];
            *o++ = digits[c & 15];
        }
        b += '"';
    }
    // Ends the start tag of an element with children, or the whole element without any.
    void endOpen(bool children) {
        out_.buffer().append(children ? ">\n" : " />\n");
        out_.maybeFlush();
    }
    void close(int depth, std::string_view name) {
        std::string &b = out_.buffer();
        b.append(size_t(depth) * 2, ' ');
        b.append("</", 2);
        b.append(name);
        b.append(">\n", 2);
        out_.maybeFlush();
    }

  private:
    void start(std::string_view name) {
        std::string &b = out_.buffer();
        b += ' ';
        b.append(name);
        b.append("=\"", 2);
    }
    FileOut &out_;
};

} // namespace

int64_t LastSavedConfigSize() {
    return g_lastSize;
}

bool SaveDeviceConfig(MODULE &m, const ServerConfig &config, const TSaveDeviceConfigHooks &hooks) {
    const std::string base = m.Host().ConfigFilePrefix + std::to_string(config.id);
    const std::string tmp = base + ".tmp", xmlTmp = base + ".xml.tmp";
    const TMddWindow w = hooks.Window;
    auto retry = [&](const std::string &error) {
        const std::string prefix = "Файл " + tmp + ":\n";
        return hooks.Retry ? hooks.Retry(prefix, error) : ErrorRetryBox(prefix, error) == platform::MessageAnswer::Retry;
    };
    auto report = [&](const std::string &text) {
        if (hooks.Log)
            hooks.Log(126, text);
        else if (m.Host().Log)
            m.Host().Log(126, text, platform::MessageIcon::Error);
    };
    auto rename = [&](const std::string &from, const std::string &to, std::string &error) {
        return hooks.Rename ? hooks.Rename(from, to, error) : systemRename(from, to, error);
    };

    // Create step.
    for (;;) {
        ::unlink(tmp.c_str());
        ::unlink(xmlTmp.c_str());
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (!retry(SystemErrorText(errno)))
            return false;
    }

    // Write step: both files under their temporary names, each written as it is made.
    int64_t binarySize = 0;
    try {
        FileOut bin(tmp, O_TRUNC);
        std::string library;
        if (m.F.GETCONFIGLIB)
            library = GuardedCall("GetConfigLib", [&] {
                TMddBlob b{};
                if (m.F.GETCONFIGLIB(w, &b) != 0)
                    RaiseDriverError(18, "GetConfigLib");
                return blobBytes(b);
            });
        bin.int32(static_cast<int32_t>(library.size()));
        bin.append(library);
        bin.record(TStationServerFiles::toRecord(config));

        const std::vector<SavedDevice> order = savedOrder(m, config.id);
        size_t groups = 0, tags = 0;
        for (const SavedDevice &d : order) {
            groups += d.groups.size();
            for (const SavedGroup &g : d.groups)
                tags += g.tags.size();
        }
        bin.int32(static_cast<int32_t>(order.size()));
        for (const SavedDevice &d : order)
            bin.record(toRecord(*d.device));
        bin.int32(static_cast<int32_t>(groups));
        for (const SavedDevice &d : order)
            for (const SavedGroup &g : d.groups)
                bin.record(toRecord(*g.group));
        bin.int32(static_cast<int32_t>(tags));

        FileOut file(xmlTmp, O_CREAT | O_TRUNC);
        file.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        XmlOut xml(file);
        xml.open(0, "SDD_cnfg");
        xml.endOpen(true);
        xml.open(1, "module");
        xml.hexAttribute("cfg", library);
        xml.endOpen(false);
        for (const SavedDevice &sd : order) {
            const DeviceTree &d = *sd.device;
            xml.open(1, "dev");
            xml.attribute("id", d.id);
            xml.attribute("name", d.name);
            xml.attribute("descr", d.description);
            xml.hexAttribute("cfg", deviceBlock(m, w, d));
            xml.endOpen(!sd.groups.empty());
            bool first = true;
            for (const SavedGroup &sg : sd.groups) {
                xml.open(2, "grp");
                xml.attribute("id", sg.group->id);
                xml.attribute("name", sg.group->name);
                xml.attribute("descr", sg.group->description);
                xml.endOpen(!sg.tags.empty());
                for (const TagTree *t : sg.tags) {
                    xml.open(3, "tag");
                    xml.attribute("id", t->id);
                    xml.attribute("src", tagSource(m, w, d, *t));
                    xml.attribute("name", t->name);
                    xml.attribute("type", int32_t(t->type));
                    xml.attribute("descr", t->description);
                    xml.hexAttribute("cfg", tagBlock(m, w, d, *t, first));
                    xml.endOpen(false);
                    first = false;
                    bin.record(toRecord(*t));
                }
                if (!sg.tags.empty())
                    xml.close(2, "grp");
            }
            if (!sd.groups.empty())
                xml.close(1, "dev");
        }
        xml.close(0, "SDD_cnfg");
        // Synced while part 6 is made; an error known already ends the step before it.
        file.close();
        std::string error;
        if (file.failed(error))
            RaiseMessage("Не удалось записать файл " + xmlTmp + ": " + error);

        // Part 6: the blocks again, device by device.
        std::string blocks;
        for (const SavedDevice &sd : order) {
            const DeviceTree &d = *sd.device;
            const std::string block = deviceBlock(m, w, d);
            bin.int32(static_cast<int32_t>(block.size()));
            bin.append(block);
            int32_t count = 0;
            bool first = true;
            blocks.clear();
            for (const SavedGroup &sg : sd.groups)
                for (const TagTree *t : sg.tags) {
                    blocks += tagBlock(m, w, d, *t, first);
                    first = false;
                    ++count;
                }
            bin.int32(count);
            bin.int32(static_cast<int32_t>(blocks.size()));
            bin.append(blocks);
        }
        binarySize = bin.size();
        bin.close();
        if (!file.wait(error))
            RaiseMessage("Не удалось записать файл " + xmlTmp + ": " + error);
        if (!bin.wait(error))
            RaiseMessage("Не удалось записать файл " + tmp + ": " + error);
    } catch (const std::exception &e) {
        report(e.what());
        return false;
    }

    // Swap step: the backups first, then the new XML and binary files over the old ones.
    for (;;) {
        std::string error;
        bool ok = keepBackup(base + ".xml", base + ".xmlbak", error) && keepBackup(base, base + ".bak", error);
        if (ok) {
            const bool hadXml = exists(base + ".xml");
            if (!rename(xmlTmp, base + ".xml", error)) {
                ok = false;
            } else if (!rename(tmp, base, error)) {
                // The pair stays as it was: the new XML file goes back under its temporary name.
                ok = false;
                std::string ignored;
                systemRename(base + ".xml", xmlTmp, ignored);
                if (hadXml && ::link((base + ".xmlbak").c_str(), (base + ".xml").c_str()) != 0)
                    QFile::copy(QString::fromStdString(base + ".xmlbak"), QString::fromStdString(base + ".xml"));
            }
        }
        if (ok)
            break;
        if (!retry(error))
            return false;
    }

    g_lastSize = binarySize;
    char text[64];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(binarySize));
    if (hooks.Event)
        hooks.Event("Сохранена конфигурация \"" + config.name + "\". Размер - " + text + " байт.");
    return true;
}
