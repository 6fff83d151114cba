// The loaders that hand a configuration's devices and tags to the driver: from DevLibCfg<id>.xml
// and from the binary file DevLibCfg<id>.
#include "MddModule.h"

#include <QBuffer>
#include <QFile>
#include <cstdio>

namespace {

std::string formatted(const char *pattern, const std::string &text) {
    const std::string p = pattern;
    const size_t at = p.find("%s");
    return at == std::string::npos ? p : p.substr(0, at) + text + p.substr(at + 2);
}

} // namespace

void MODULE::LoadDeviceConfig() {
    TDeviceConfig file;
    std::string error;
    if (!devcfg::readXml(XmlFilePath(), ConfigId, file, error))
        throw EDriverError(error);
    std::vector<int32_t> added; // devices the driver took, removed again when the load fails
    const TMddWindow window = OwnerWindow();
    Devices.reserve(Devices.size() + file.Devices.size());
    Groups.reserve(Groups.size() + file.Groups.size());
    if (Tags.empty())
        Tags.swap(file.Tags); // the records stay where they were read; file.Tags[i] is Tags[i]
    else
        Tags.reserve(Tags.size() + file.Tags.size());
    const bool inPlace = file.Tags.empty();
    try {
        for (size_t i = 0; i < file.Devices.size(); ++i) {
            DeviceTree d = std::move(file.Devices[i]);
            const int32_t handle = F.ADDDEVICE ? F.ADDDEVICE(window, d.config.data()) : -1;
            if (handle == -1) {
                // Kept with what the file holds: the next save writes it back, the next load asks again.
                log(9, formatted("Ошибка при добавлении устройства '%s'.^clr_255|", d.name));
                d.refused = true;
            } else {
                d.handle = handle;
                d.config.clear();
                added.push_back(handle);
            }
            const TDeviceConfig::Span groups = file.GroupSpans[i], tags = file.TagSpans[i];
            for (size_t g = groups.first; g < groups.first + groups.count; ++g)
                Groups.push_back(std::move(file.Groups[g]));
            // The file reader gives each device's blocks in one run; a refused tag keeps its own.
            std::string &buffer = file.TagBlocks[i];
            const uint32_t *sizes = file.TagBlockSizes.data() + tags.first;
            std::vector<size_t> offsets;
            auto keepBlock = [&](TagTree &tag, size_t k) {
                if (offsets.empty()) {
                    offsets.assign(tags.count + 1, 0);
                    for (size_t j = 0; j < tags.count; ++j)
                        offsets[j + 1] = offsets[j] + sizes[j];
                }
                tag.config.assign(buffer, offsets[k], sizes[k]);
            };
            const size_t firstTag = inPlace ? tags.first : Tags.size();
            if (!inPlace)
                for (size_t t = tags.first; t < tags.first + tags.count; ++t)
                    Tags.push_back(std::move(file.Tags[t]));
            const bool refused = d.refused;
            const int32_t deviceHandle = d.handle;
            Devices.push_back(std::move(d));
            if (refused) {
                for (size_t k = 0; k < tags.count; ++k) {
                    TagTree &tag = Tags[firstTag + k];
                    tag.refused = true;
                    tag.deviceHandle = -1;
                    keepBlock(tag, k);
                }
                continue;
            }
            std::vector<int32_t> handles(tags.count, -1);
            if (!F.ADDTAGS ||
                F.ADDTAGS(window, deviceHandle, static_cast<int32_t>(tags.count), buffer.data(), handles.data()) == -1)
                log(8, "");
            // One pass over the device's records.
            for (size_t k = 0; k < tags.count; ++k) {
                TagTree &tag = Tags[firstTag + k];
                if (handles[k] == -1) {
                    log(9, formatted("Ошибка при добавлении тега '%s'.^clr_255|", tag.name));
                    tag.refused = true;
                    tag.deviceHandle = -1;
                    keepBlock(tag, k);
                } else {
                    // refused stays false, as every record the file reader makes
                    tag.deviceHandle = deviceHandle;
                    tag.handle = handles[k]; // the driver holds its block now
                }
            }
        }
    } catch (...) {
        // What the driver took goes again, so that the binary file does not add it twice.
        for (int32_t handle : added) {
            try {
                GuardedCall("DeleteDevice", [&] { return F.DELETEDEVICE(window, handle); });
            } catch (const std::exception &e) {
                log(26, e.what());
            }
        }
        ClearConfiguration();
        throw;
    }
}

bool MODULE::ReadLegacyTree(QIODevice &f) {
    TDeviceConfig tree;
    const bool complete = devcfg::readBinaryTree(f, ConfigId, tree);
    const size_t firstTag = Tags.size();
    Devices.reserve(Devices.size() + tree.Devices.size());
    Groups.reserve(Groups.size() + tree.Groups.size());
    Tags.reserve(Tags.size() + tree.Tags.size());
    TagPointers.reserve(TagPointers.size() + tree.TagPointers.size());
    for (DeviceTree &d : tree.Devices)
        Devices.push_back(std::move(d));
    for (GroupTree &g : tree.Groups)
        Groups.push_back(std::move(g));
    for (size_t p : tree.TagPointers)
        TagPointers.push_back(firstTag + p);
    for (TagTree &t : tree.Tags)
        Tags.push_back(std::move(t));
    return complete;
}

void MODULE::DeactivateDevice(size_t index) {
    DeviceTree &d = Devices[index];
    for (GroupTree &g : Groups) {
        if (g.deviceId != d.id || g.id < 0)
            continue;
        for (size_t p : TagPointers)
            if (Tags[p].groupId == g.id)
                Tags[p].id = -1;
        g.id = -1;
    }
    d.id = -1;
    log(6, "Устройство" + d.name + " деактивизировано");
}

int32_t MODULE::LoadLegacyConfig() {
    const std::string path = BinaryFilePath();
    if (host_->CheckWritable)
        host_->CheckWritable(path);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: the many small reads then ask no file size of the system.
    QByteArray bytes = file.readAll();
    file.close();
    QBuffer f(&bytes);
    f.open(QIODevice::ReadOnly);
    ReadLegacyTree(f);
    const TMddWindow window = OwnerWindow();
    auto removeDevice = [&](int32_t handle) {
        try {
            GuardedCall("DeleteDevice", [&] { return F.DELETEDEVICE(window, handle); });
        } catch (const std::exception &e) {
            log(26, e.what());
        }
    };
    for (size_t i = 0; i < Devices.size(); ++i) {
        DeviceTree &d = Devices[i];
        int32_t length = 0;
        std::string config;
        if (!devcfg::readBinaryInt(f, length) || !devcfg::readBinaryBytes(f, length, config)) {
            DeactivateDevice(i);
            continue;
        }
        int32_t h = -1;
        try {
            h = GuardedCall("AddDevice (модуль " + LibraryFile + ")",
                            [&] { return F.ADDDEVICE ? F.ADDDEVICE(window, config.data()) : -1; });
        } catch (const std::exception &e) {
            log(26, e.what());
            h = -1;
        }
        d.handle = h;
        bool refused = h == -1;
        if (!refused)
            log(10, "устройство \"" + d.name + "\"");
        int32_t n = 0, total = 0;
        std::string tagBytes;
        if (!devcfg::readBinaryInt(f, n) || !devcfg::readBinaryInt(f, total) || n < 0 ||
            (n > 0 && !devcfg::readBinaryBytes(f, total, tagBytes))) {
            // A device the driver took does not stay there behind a deactivated record.
            if (h != -1)
                removeDevice(h);
            d.handle = -1;
            DeactivateDevice(i);
            continue;
        }
        std::vector<int32_t> handles(static_cast<size_t>(n), -1);
        if (!refused && n > 0) {
            try {
                if (GuardedCall("AddTags (модуль " + LibraryFile + ")", [&] {
                        return F.ADDTAGS ? F.ADDTAGS(window, h, n, tagBytes.data(), handles.data()) : -1;
                    }) == -1)
                    log(8, "");
            } catch (const std::exception &e) {
                log(26, e.what());
                removeDevice(h);
                refused = true;
            }
        }
        if (refused) {
            // Kept with what the file holds; its tag blocks travel undivided with it.
            log(6, "Устройство" + d.name + " деактивизировано");
            d.refused = true;
            d.handle = -1;
            d.config = config;
            d.tagConfigs = tagBytes;
            for (const GroupTree &g : Groups)
                if (g.deviceId == d.id && g.id >= 0)
                    for (size_t p : TagPointers)
                        if (Tags[p].groupId == g.id && Tags[p].id >= 0)
                            Tags[p].refused = true;
            continue;
        }
        // Records are matched to the handles in order; also without tag blocks, so that no record
        // stays without a handle.
        size_t k = 0;
        int assigned = 0;
        for (const GroupTree &g : Groups) {
            if (g.deviceId != d.id || g.id < 0)
                continue;
            for (size_t p : TagPointers) {
                TagTree &t = Tags[p];
                if (t.groupId != g.id || t.id < 0)
                    continue;
                if (k >= handles.size() || handles[k] == -1) {
                    // The binary file does not delimit tag blocks: such a tag cannot keep its own.
                    t.id = -1;
                    log(9, formatted("Тег \"%s\" деактивирован.^clr_255|", t.name));
                } else {
                    t.handle = handles[k];
                    t.deviceHandle = h;
                    ++assigned;
                }
                ++k;
            }
        }
        log(10, std::to_string(assigned) + " тегов");
        if (k < handles.size()) {
            for (size_t j = k; j < handles.size(); ++j) {
                if (handles[j] == -1)
                    continue;
                try {
                    GuardedCall("DeleteTag", [&] { return F.DELETETAG(window, h, handles[j]); });
                } catch (const std::exception &e) {
                    log(26, e.what());
                }
            }
            log(109, formatted("Некорректная конфигурация устройства \"%s\".\n", d.name) +
                         std::to_string(handles.size() - k) + " тегов деактивировано.^clr_255|");
        }
    }
    return 0;
}

int32_t MODULE::LoadConfiguration() {
    ClearConfiguration();
    int32_t result = 0;
    try {
        LoadDeviceConfig();
    } catch (const std::exception &) {
        result = LoadLegacyConfig();
    }
    RefreshDeviceNames();
    RefreshTagNames();
    return result;
}
