/*
 * Builds passports for a station's driver tags from its stored configuration alone. Each active
 * configuration is read, its tags are traced through their group to a device, and those that pass
 * the id and duplicate checks become read-only passports. Ids outside the passport's number ranges
 * and clashes with the given catalogue produce warnings, while free, orphaned and repeated tags
 * are dropped silently.
 */
#include "DriverCatalogue.h"

#include "DeviceConfigFiles.h"
#include "StationServerFiles.h"

#include <QBuffer>
#include <QFile>
#include <set>

namespace {

// The configuration's devices and tags: its XML file, else its binary file.
TDeviceConfig readConfiguration(const std::string &base, int32_t id) {
    TDeviceConfig c;
    std::string error;
    if (devcfg::readXml(base + ".xml", id, c, error))
        return c;
    // A failed XML read may have left records behind; they must not mix with those of the binary
    // file.
    c = TDeviceConfig();
    QFile file(QString::fromStdString(base));
    if (!file.open(QIODevice::ReadOnly))
        return c;
    QByteArray bytes = file.readAll();
    QBuffer f(&bytes);
    f.open(QIODevice::ReadOnly);
    // The result is ignored on purpose of keeping what a short read delivered; with neither file
    // readable the configuration is simply empty.
    devcfg::readBinaryTree(f, id, c);
    return c;
}

} // namespace

std::vector<TagPassport> ReadDriverPassports(const std::string &projectFile, int station,
                                             const std::vector<TagPassport> &catalogue,
                                             std::vector<std::string> *warnings) {
    auto warn = [&](const std::string &text) {
        if (warnings)
            warnings->push_back(text);
    };
    std::set<uint32_t> taken;
    for (const TagPassport &p : catalogue)
        taken.insert((uint32_t(p.type) << 16) | p.number);
    // Type and number packed into one key: type 227 (0xE3) with tag 258 (0x102) gives 0x00E30102.
    std::vector<TagPassport> out;
    TStationServerFiles files(projectFile, station);
    files.loadConfigList(false);
    for (const ServerConfig &c : files.configList) {
        if (c.id < 0 || !c.active)
            continue;
        // Id 31 gives 255, the last type that fits the passport's byte; 32 gives -1.
        const int type = driverPassportType(c.id);
        if (type < 0) {
            warn("Конфигурация \"" + c.name + "\" (" + std::to_string(c.id) +
                 ") не обслуживается: номер конфигурации больше " + std::to_string(kMaxDriverConfigId));
            continue;
        }
        const TDeviceConfig config = readConfiguration(files.configFileBase(c.id), c.id);
        std::set<int32_t> seen;
        for (const TagTree &t : config.Tags) {
            if (t.id < 0)
                continue;
            const GroupTree *group = nullptr;
            // The id >= 0 test keeps a tag with groupId -1 from matching a free group record.
            for (const GroupTree &g : config.Groups)
                if (g.id == t.groupId && g.id >= 0) {
                    group = &g;
                    break;
                }
            const DeviceTree *device = nullptr;
            if (group)
                for (const DeviceTree &d : config.Devices)
                    if (d.id == group->deviceId && d.id >= 0) {
                        device = &d;
                        break;
                    }
            if (!device)
                continue;
            // Checked after the device lookup, so an orphaned tag causes no warning. It also keeps
            // the id within the key's low 16 bits.
            if (t.id > kMaxDriverTagId) {
                warn("Тег \"" + t.name + "\" (" + std::to_string(t.id) + ") конфигурации \"" + c.name +
                     "\" не обслуживается: номер тега больше " + std::to_string(kMaxDriverTagId));
                continue;
            }
            // Of tags sharing an id within a configuration, the first in file order wins.
            if (!seen.insert(t.id).second)
                continue;
            const uint32_t key = (uint32_t(type) << 16) | uint32_t(t.id);
            if (taken.count(key)) {
                warn("Паспорт " + std::to_string(type) + "/" + std::to_string(t.id) + " тега \"" + t.name +
                     "\" конфигурации \"" + c.name + "\" есть в каталоге TagCalc.xml: тег не обслуживается");
                continue;
            }
            TagPassport p;
            p.type = static_cast<uint8_t>(type);
            p.typeName = c.name;
            // Only the low byte is kept: device 300 becomes group 44.
            p.group = static_cast<uint8_t>(device->id & 0xFF);
            p.groupName = device->name;
            p.number = static_cast<uint16_t>(t.id);
            p.cipher = t.name;
            p.name = t.description;
            p.kind = t.type == 2 ? 2 : 1;
            p.writable = false;
            out.push_back(std::move(p));
        }
    }
    return out;
}
