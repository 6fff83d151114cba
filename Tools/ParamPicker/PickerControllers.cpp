// The controllers of a project for the catalogue's controller branch (passports of types 222/223)
// and the parameter lists the controller manager asks for: both from the controllers'
// configuration files (VrLogic/Cfg/cfg.xml, VrLogic/Station_<N>/Cfg/cfg.xml); their metering
// points from the metering configuration (PickerMetering.h).
#include "PickerCatalogue.h"
#include "PickerMetering.h"

#include "Controllers/JLogicMngrD/JLogicCfg.h"
#include "Platform/Log.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace parampicker {

namespace {
// Guards lastProject, which the source below writes and jlogicAddrList reads. Both hold the lock
// only while they copy the string, so the slow reading of the configuration files never runs under
// it.
std::mutex lastLock;
std::string lastProject;

// The controller's service parameters as passports of type 223.
const struct {
    // Becomes the last field of the head {station, 223, address, number}. The numbers have a gap
    // (7 is followed by 10), so they are written out and must not be derived from the position in
    // the table.
    uint16_t number;
    const char *name;
    uint8_t kind;
} kService[] = {
    {1, "Выбор канала связи", vtAnalog},   {2, "Запрос опроса", vtDiscrete},
    {3, "Длительность опроса, мс", vtAnalog}, {4, "Связь в норме", vtDiscrete},
    {5, "Опрос остановлен", vtDiscrete},     {6, "Имитация", vtDiscrete},
    {7, "Период опроса, с", vtAnalog},       {10, "Есть недостоверные параметры", vtDiscrete},
};
} // namespace

// The project is remembered when the returned function runs, not when it is created, so
// jlogicAddrList answers for the project whose controllers were read last.
ControllerSource projectControllers() {
    return [](const std::string &projectFile) {
        {
            std::lock_guard l(lastLock);
            lastProject = projectFile;
        }
        std::vector<ControllerEntry> out;
        for (const jlogiccfg::ControllerText &c : jlogiccfg::readProject(projectFile)) {
            ControllerEntry e;
            e.station = uint8_t(c.station);
            e.address = uint8_t(c.number);
            e.name = c.name;
            for (const jlogiccfg::ParamText &p : c.params) {
                PassportEntry pe;
                pe.head = TPasspHead{e.station, 222, e.address, p.item.PasspID};
                pe.kind = p.item.PasspKind;
                pe.name = p.name;
                pe.cipher = p.cipher;
                pe.unit = p.unit;
                pe.typeName = "Параметры контроллера";
                // Ties the parameter to a metering point of its controller. The service passports
                // built below keep the default -1 and so belong to no point.
                pe.point = p.tuAddr;
                e.passports.push_back(std::move(pe));
            }
            for (const auto &s : kService) {
                PassportEntry pe;
                pe.head = TPasspHead{e.station, 223, e.address, s.number};
                pe.kind = s.kind;
                pe.name = s.name;
                pe.typeName = "Служебные параметры контроллера";
                e.passports.push_back(std::move(pe));
            }
            out.push_back(std::move(e));
        }
        // Their metering points, from the metering configuration; a controller that only the
        // metering configuration names is listed with its points alone.
        std::vector<std::string> warnings;
        for (MeteringController &m : readMeteringPoints(projectFile, warnings)) {
            // An address identifies a controller only within its station, so both must match.
            auto it = std::find_if(out.begin(), out.end(), [&](const ControllerEntry &e) {
                return e.station == m.station && e.address == m.address;
            });
            if (it == out.end()) {
                ControllerEntry e;
                e.station = uint8_t(m.station);
                e.address = uint8_t(m.address);
                e.name = m.name;
                out.push_back(std::move(e));
                // push_back may move the whole vector and invalidate the iterator, so it is taken
                // again before the points are added.
                it = out.end() - 1;
            }
            for (MeteringPoint &p : m.points) {
                // The first point with a number wins. The check runs on the list already gathered,
                // so a repeat is also caught when the metering configuration names the same
                // controller twice.
                const bool taken = std::any_of(it->points.begin(), it->points.end(),
                                               [&](const MeteringPoint &q) { return q.number == p.number; });
                if (taken)
                    warnings.push_back("Точка учёта " + std::to_string(p.number) + " контроллера " +
                                       std::to_string(m.address) + " станции " + std::to_string(m.station) +
                                       " повторяется");
                else
                    it->points.push_back(std::move(p));
            }
        }
        // Holds the reader's own warnings as well as the repeats found above; neither kind stops
        // the load.
        for (const std::string &w : warnings)
            platform::log::warning("ParamPicker: " + w);
        return out;
    };
}

// The parameter list of one controller for SPGETJLOGICADDRLIST; false when the project has no
// such controller.
bool jlogicAddrList(uint8_t station, uint8_t controller, void *list) {
    auto *paa = static_cast<TPAA *>(list);
    if (!paa)
        return false;
    // Cleared before anything can fail, so each later false return leaves the caller an empty list
    // instead of old values.
    paa->Items = nullptr;
    paa->Count = 0;
    std::string project;
    {
        std::lock_guard l(lastLock);
        project = lastProject;
    }
    if (project.empty())
        return false;
    // The station reader gets the folder with a closing slash: for "/p/a.xml" this gives "/p/".
    const std::string folder = QFileInfo(QString::fromStdString(project)).absolutePath().toStdString() + "/";
    // The station's configuration is read again at each call, so the list follows the files as
    // they are now, not the catalogue loaded earlier.
    for (const jlogiccfg::ControllerText &c : jlogiccfg::readStation(folder, station)) {
        if (c.number != controller)
            continue;
        if (!c.params.empty()) {
            // Ownership passes to the caller, who has to release the array with free, not delete.
            // The items are plain copies and do not refer to the configuration read here.
            paa->Items = static_cast<TPAAItem *>(std::malloc(c.params.size() * sizeof(TPAAItem)));
            if (!paa->Items)
                return false;
            for (size_t i = 0; i < c.params.size(); ++i)
                paa->Items[i] = c.params[i].item;
        }
        // Set only once the items are filled. A known controller without parameters gives true
        // with a null array and count 0, while an unknown one gives false.
        paa->Count = int32_t(c.params.size());
        return true;
    }
    return false;
}

} // namespace parampicker
