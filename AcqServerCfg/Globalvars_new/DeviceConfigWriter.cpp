#include "DeviceConfigWriter.h"


#include "CommonUnits/ScramblePassword.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pugixml.hpp>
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

void putInt(std::string &out, int32_t v) {
    out.append(reinterpret_cast<const char *>(&v), 4);
}

void patchInt(std::string &out, size_t at, int32_t v) {
    std::memcpy(out.data() + at, &v, 4);
}

template <class R> void putRecord(std::string &out, const R &r) {
    out.append(reinterpret_cast<const char *>(&r), sizeof(r));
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

// pugixml's output straight into a file, buffered, synced at the end.
class FileWriter : public pugi::xml_writer {
  public:
    explicit FileWriter(const std::string &path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (fd_ < 0)
            error_ = errno;
        buffer_.reserve(kChunk);
    }
    ~FileWriter() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    void write(const void *data, size_t size) override {
        buffer_.append(static_cast<const char *>(data), size);
        if (buffer_.size() >= kChunk)
            flush();
    }
    bool finish(std::string &error) {
        flush();
        if (!error_ && ::fsync(fd_) != 0)
            error_ = errno;
        if (fd_ >= 0 && ::close(fd_) != 0 && !error_)
            error_ = errno;
        fd_ = -1;
        if (error_)
            error = SystemErrorText(error_);
        return !error_;
    }

  private:
    void flush() {
        size_t done = 0;
        while (!error_ && done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error_ = errno;
            else
                done += size_t(n);
        }
        buffer_.clear();
    }
    static constexpr size_t kChunk = 1 << 20;
    int fd_;
    int error_ = 0;
    std::string buffer_;
};

bool writeWhole(const std::string &path, const std::string &data, std::string &error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error = SystemErrorText(errno);
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = SystemErrorText(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced)
        error = SystemErrorText(errno);
    return ::close(fd) == 0 && synced;
}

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

    // Write step: both files under their temporary names.
    std::string bin;
    try {
        std::string library;
        if (m.F.GETCONFIGLIB)
            library = GuardedCall("GetConfigLib", [&] {
                TMddBlob b{};
                if (m.F.GETCONFIGLIB(w, &b) != 0)
                    RaiseDriverError(18, "GetConfigLib");
                return blobBytes(b);
            });
        putInt(bin, static_cast<int32_t>(library.size()));
        bin += library;
        putRecord(bin, TStationServerFiles::toRecord(config));

        std::vector<SavedDevice> order = savedOrder(m, config.id);
        size_t tagCount = 0;
        for (const SavedDevice &d : order)
            for (const SavedGroup &g : d.groups)
                tagCount += g.tags.size();
        bin.reserve(bin.size() + order.size() * 400 + m.Groups.size() * 320 + tagCount * 400);
        putInt(bin, static_cast<int32_t>(order.size()));
        for (const SavedDevice &d : order)
            putRecord(bin, toRecord(*d.device));
        size_t groups = 0;
        for (const SavedDevice &d : order)
            groups += d.groups.size();
        putInt(bin, static_cast<int32_t>(groups));
        for (const SavedDevice &d : order)
            for (const SavedGroup &g : d.groups)
                putRecord(bin, toRecord(*g.group));

        const size_t tagCountAt = bin.size();
        putInt(bin, 0);
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("SDD_cnfg");
        root.append_child("module").append_attribute("cfg") = BytesToHex(library).c_str();
        int32_t tags = 0;
        for (const SavedDevice &sd : order) {
            const DeviceTree &d = *sd.device;
            pugi::xml_node dev = root.append_child("dev");
            dev.append_attribute("id") = d.id;
            dev.append_attribute("name") = d.name.c_str();
            dev.append_attribute("descr") = d.description.c_str();
            dev.append_attribute("cfg") = BytesToHex(deviceBlock(m, w, d)).c_str();
            bool first = true;
            for (const SavedGroup &sg : sd.groups) {
                pugi::xml_node grp = dev.append_child("grp");
                grp.append_attribute("id") = sg.group->id;
                grp.append_attribute("name") = sg.group->name.c_str();
                grp.append_attribute("descr") = sg.group->description.c_str();
                for (const TagTree *t : sg.tags) {
                    pugi::xml_node tag = grp.append_child("tag");
                    tag.append_attribute("id") = t->id;
                    tag.append_attribute("src") = tagSource(m, w, d, *t).c_str();
                    tag.append_attribute("name") = t->name.c_str();
                    tag.append_attribute("type") = int(t->type);
                    tag.append_attribute("descr") = t->description.c_str();
                    tag.append_attribute("cfg") = BytesToHex(tagBlock(m, w, d, *t, first)).c_str();
                    first = false;
                    putRecord(bin, toRecord(*t));
                    ++tags;
                }
            }
        }
        patchInt(bin, tagCountAt, tags);

        {
            FileWriter out(xmlTmp);
            static const char declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
            out.write(declaration, sizeof(declaration) - 1);
            doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
            std::string error;
            if (!out.finish(error))
                RaiseMessage("Не удалось записать файл " + xmlTmp + ": " + error);
        }

        // Part 6: the blocks again, device by device.
        for (const SavedDevice &sd : order) {
            const DeviceTree &d = *sd.device;
            const std::string block = deviceBlock(m, w, d);
            putInt(bin, static_cast<int32_t>(block.size()));
            bin += block;
            const size_t placeholders = bin.size();
            putInt(bin, 0);
            putInt(bin, 0);
            int32_t count = 0, total = 0;
            bool first = true;
            for (const SavedGroup &sg : sd.groups)
                for (const TagTree *t : sg.tags) {
                    const std::string b = tagBlock(m, w, d, *t, first);
                    first = false;
                    bin += b;
                    ++count;
                    total += static_cast<int32_t>(b.size());
                }
            patchInt(bin, placeholders, count);
            patchInt(bin, placeholders + 4, total);
        }
        std::string error;
        if (!writeWhole(tmp, bin, error))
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

    g_lastSize = static_cast<int64_t>(bin.size());
    char text[64];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(bin.size()));
    if (hooks.Event)
        hooks.Event("Сохранена конфигурация \"" + config.name + "\". Размер - " + text + " байт.");
    return true;
}
