/*
 * Turns the cfg.xml files of a project into lists of controllers with their parameters.
 * readProject takes the folder of the project file, reads station 0 and then the numbered station
 * folders, and joins the results. For each station readStation moves one XML cursor through
 * Controller, Settings and Params, and readParam converts the element the cursor stands on. The
 * cursor is shared state: every step down has to be undone before the next sibling is sought.
 * Missing values get defaults, and a file that is absent yields no controllers.
 */
#include "JLogicCfg.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Guid.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace jlogiccfg {

std::string stationConfigFolder(const std::string &projectFolder, int station) {
    std::string f = projectFolder + "VrLogic";
    if (station >= 1)
        f += "/Station_" + std::to_string(station);
    return f;
}

uint8_t kindFromText(const std::string &text) {
    std::string t = QString::fromStdString(text).trimmed().toUpper().toStdString();
    if (t == "FLOAT")
        return kFloat;
    if (t == "BOOL")
        return kBool;
    if (t == "INT")
        return kInt;
    if (t == "DATETIME")
        return kDateTime;
    if (t == "STRING")
        return kString;
    // Numbers are accepted only when they name a supported kind: "4" gives kDateTime, while "3"
    // and "5" give kUnknown.
    bool ok = false;
    int n = QString::fromStdString(t).toInt(&ok);
    if (ok && (n == kFloat || n == kBool || n == kInt || n == kDateTime || n == kString))
        return uint8_t(n);
    return kUnknown;
}

namespace {

float realOf(const TVTDXML &x, const char *name, float def) {
    return float(x.ChildAsReal(name, def));
}

ParamText readParam(const TVTDXML &x) {
    ParamText p;
    TPAAItem &it = p.item;
    std::memset(&it, 0, sizeof(it));
    it.Address = uint16_t(x.ChildAsInt("Address", 0));
    // Address must be read first, as it is the default for the passport number.
    it.PasspID = uint16_t(x.ChildAsInt("PasspID", it.Address));
    it.Kind = kindFromText(x.ChildAsTxt("Kind", "FLOAT"));
    // Everything that is neither BOOL nor STRING is catalogued as analog, including DATETIME and
    // an unknown kind.
    it.PasspKind = it.Kind == kBool ? 2 : it.Kind == kString ? 3 : 1;
    it.Scale = realOf(x, "Scale", 1.0f);
    it.Offset = realOf(x, "Offset", 0.0f);
    it.Invert = x.ChildAsBool("Invert", false) ? 1 : 0;
    it.HistSelector = uint8_t(x.ChildAsInt("HistorySelector", 0));
    // A GUID text that does not parse leaves the zeros from memset, which stand for a parameter
    // without history.
    if (auto g = platform::Guid::tryParse(x.ChildAsTxt("HistoryGUID", "")))
        std::memcpy(it.HistGuid, &*g, 16);
    // The defaults 1 and 0 form an empty band, since no value is both >= 1 and <= 0, so the dead
    // band is off unless configured.
    it.DeadLow = realOf(x, "DeadLow", 1.0f);
    it.DeadHigh = realOf(x, "DeadHigh", 0.0f);
    it.DeadValue = realOf(x, "DeadValue", 0.0f);
    p.name = x.ChildAsTxt("Name", "");
    p.cipher = x.ChildAsTxt("Cipher", "");
    p.unit = x.ChildAsTxt("Unit", "");
    const int tu = x.ChildAsInt("TUAddr", -1);
    p.tuAddr = tu >= 0 && tu <= 65535 ? tu : -1;
    return p;
}

} // namespace

std::vector<ControllerText> readStation(const std::string &projectFolder, int station) {
    std::vector<ControllerText> out;
    const std::string file = stationConfigFolder(projectFolder, station) + "/Cfg/cfg.xml";
    if (!QFileInfo::exists(QString::fromStdString(file)))
        return out;
    try {
        TVTDXML x;
        x.ParseFile(file);
        if (!x.ToElement(FIRST_CHILD, "Controller"))
            return out;
        do {
            if (!x.ToElement(FIRST_CHILD, "Settings"))
                continue;
            ControllerText c;
            c.station = station;
            // Keeps the number within 0..255; 257 would become 1.
            c.number = x.ChildAsInt("KntrlrNumber", 0) & 0xFF;
            c.name = x.ChildAsTxt("Name", "");
            c.groupname = x.ChildAsTxt("Groupname", "");
            // Back to the Controller element, because Params is a sibling of Settings and not its
            // child.
            x.ToElement(PARENT_);
            if (x.ToElement(FIRST_CHILD, "Params")) {
                if (x.ToElement(FIRST_CHILD, "Param")) {
                    do {
                        c.params.push_back(readParam(x));
                    } while (x.ToElement(NEXT_SIBLING));
                    x.ToElement(PARENT_);
                }
                // The cursor must stand on the Controller again here, or NEXT_SIBLING below would
                // search the wrong level.
                x.ToElement(PARENT_);
            }
            out.push_back(std::move(c));
        } while (x.ToElement(NEXT_SIBLING));
    } catch (...) {
        // A file that does not parse has no controllers for the catalogue.
    }
    return out;
}

std::vector<ControllerText> readProject(const std::string &projectFile) {
    std::vector<ControllerText> out;
    if (projectFile.empty())
        return out;
    std::string folder = QFileInfo(QString::fromStdString(projectFile)).absolutePath().toStdString() + "/";
    out = readStation(folder, 0);
    QDir dir(QString::fromStdString(folder + "VrLogic"));
    std::vector<int> numbers;
    for (const QString &name : dir.entryList({"Station_*"}, QDir::Dirs)) {
        bool ok = false;
        // Skips the 8 characters of "Station_", so "Station_12" gives 12. Number 0 is refused
        // because station 0 has its own folder, read above.
        int n = name.mid(8).toInt(&ok);
        if (ok && n >= 1 && n <= 255)
            numbers.push_back(n);
    }
    // Sorting the numbers puts station 2 before 10, which an order by folder name would not.
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers) {
        auto more = readStation(folder, n);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

} // namespace jlogiccfg
