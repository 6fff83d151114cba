// The demo's driver configuration: the configurator's core loads the simulator driver, lets it
// create two devices with their tags (through the host's callbacks, as the configurator's automatic
// creation does), saves the configuration "Имитатор" of the demo station and reads each tag once.
// Usage: DemoSimConfig <project file>
#include "Globalvars_new.h"

#include "Platform/Cp1251.h"

#include <QCoreApplication>
#include <cstdio>
#include <algorithm>
#include <map>

namespace {

// The driver callbacks receive no context pointer, so they reach the module being filled through
// this global. It must be set before the driver creates devices.
MODULE *g_module = nullptr;
int32_t g_nextTag = 1, g_nextGroup = 0;
std::map<std::pair<int32_t, std::string>, int32_t> g_groups; // (device id, name) -> group id

// The id is the device's position in Devices: 0 for the first, 1 for the second. The root group
// takes its number from the counter shared by the groups of all devices, so group ids are unique
// across the module.
int32_t addDevice(int32_t handle, const char *name) {
    MODULE &m = *g_module;
    DeviceTree d;
    d.id = static_cast<int32_t>(m.Devices.size());
    d.cfgId = m.ConfigId;
    d.handle = handle;
    d.name = FromDriverText(name);
    d.rootGroupId = g_nextGroup;
    m.Groups.push_back({g_nextGroup++, d.id, kRootGroupName, ""});
    m.Devices.push_back(d);
    return 0;
}

// The tag joins the device added last, so the driver has to announce a device before its tags. A
// null group means the root group.
int32_t addTagDescr(int32_t handle, int32_t type, const char *group, const char *name, const char *descr) {
    MODULE &m = *g_module;
    const DeviceTree &d = m.Devices.back();
    const std::string groupName = group ? FromDriverText(group) : kRootGroupName;
    // A new key gets the value 0, which below means "not created yet". No named group can have
    // that id, since the first device's root group has already taken it. With one device, its
    // first named group gets 1, and later tags naming that group reuse it.
    int32_t &gid = g_groups[{d.id, groupName}];
    if (groupName == kRootGroupName)
        gid = d.rootGroupId;
    else if (gid == 0) {
        gid = g_nextGroup++;
        m.Groups.push_back({gid, d.id, groupName, ""});
    }
    TagTree t;
    t.id = g_nextTag++;
    t.groupId = gid;
    t.handle = handle;
    t.deviceHandle = d.handle;
    t.type = static_cast<uint8_t>(type);
    t.name = FromDriverText(name);
    t.description = FromDriverText(descr);
    // Computed last, once the ids, handles and names it is given are filled in.
    t.source = m.TagSource(t);
    m.Tags.push_back(t);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: DemoSimConfig <project file>\n");
        return 2;
    }
    if (!ReadCommandLine(app.arguments().mid(1))) {
        std::fprintf(stderr, "no project\n");
        return 1;
    }
    // The callbacks are installed before the library is loaded, so they are in place whenever the
    // driver calls the host.
    TMddHost &host = ConfiguratorHost();
    host.AddDevice = &addDevice;
    host.AddTagDescr = &addTagDescr;
    const std::string driver = "Drivers\\Simulator\\SimDriver.so";
    MODULE m;
    g_module = &m;
    m.ConfigId = 0;
    if (!m.InitializeLibrary(driver)) {
        std::fprintf(stderr, "the simulator driver did not load\n");
        return 1;
    }
    // addDevice copies this id into each device, so it has to be set before AUTOCREATEDEVICES.
    m.ConfigId = 0;
    const std::string libraryName = FromDriverText(m.F.GETNAMELIB(0));
    if (m.F.AUTOCREATEDEVICES(0) < 0) {
        std::fprintf(stderr, "AUTOCREATEDEVICES failed\n");
        return 1;
    }
    const ServerConfig cfg{true, 0, "Имитатор", driver, libraryName + " - " + driver};
    // Saved before the station's list is touched, so a failure here leaves that list as it was.
    if (!SaveDeviceConfig(m, cfg)) {
        std::fprintf(stderr, "the configuration was not saved\n");
        return 1;
    }
    // The station's list: this configuration in place of an older one with its id.
    TStationServerFiles &files = CfgGlobals().Files;
    // Loaded first so that the station's other configurations survive the save; only entries with
    // id 0 are dropped, and the new one goes to the front.
    files.loadConfigList();
    files.configList.erase(std::remove_if(files.configList.begin(), files.configList.end(),
                                          [](const ServerConfig &c) { return c.id == 0; }),
                           files.configList.end());
    files.configList.insert(files.configList.begin(), cfg);
    files.saveConfigList();
    std::printf("configuration \"%s\" of %s: %zu devices, %zu tags -> %s\n", cfg.name.c_str(), libraryName.c_str(),
                m.Devices.size(), m.Tags.size(), files.configListXmlPath().c_str());
    for (const DeviceTree &d : m.Devices)
        for (const TagTree &t : m.Tags) {
            // Tags of all devices share one vector, so each device picks out its own by handle.
            if (t.deviceHandle != d.handle)
                continue;
            TTagValue v{};
            v.Type = t.type;
            std::printf("  %s / %s (passport 0:224:%d:%d): %s\n", d.name.c_str(), t.name.c_str(), d.id & 0xFF, t.id,
                        ReadTagValueText(m, d.handle, t.handle, &v).c_str());
        }
    return 0;
}
