// Reads the last minutes of every archived parameter of a project through TPR_access.so and prints
// them: the demo's look at what the archive logger stored.
#include "CommonUnits/JLgCfgTypes.h"
#include "TPR_access.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/ModuleLoader.h"

#include <QDateTime>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Series {
    std::vector<TParamDataRecord> samples;
};

// Keeps a copy of each record and returns 1, so the read runs to the end of the range.
uint8_t collect(void *user, const TParamDataRecord *r) {
    static_cast<Series *>(user)->samples.push_back(*r);
    return 1;
}

std::string timeText(double utc) {
    return platform::qDateTimeFromDateTime(utc, Qt::UTC).toString("yyyy-MM-dd hh:mm:ss.zzz").toStdString() + " UTC";
}

// Quality 255 is printed as a break with no value. Otherwise an analog value is printed as a float
// and other types as 0 or 1 from their first byte; a quality of 43 would add "(состояние 43)".
std::string valueText(const TParamDataRecord &r) {
    if (r.PasspQuality == 255)
        return "разрыв";
    std::string v = r.ValueType == vtAnalog ? std::to_string(r.Value.AsFloat) : std::to_string(int(r.Value.Bytes[0] != 0));
    if (r.PasspQuality != 0)
        v += " (состояние " + std::to_string(r.PasspQuality) + ")";
    return v;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ArchiveDemoRead <project file> [minutes]\n");
        return 2;
    }
    // Comes before the library is loaded, so that the environment is already set when it starts to
    // use Firebird.
    platform::ensureFirebirdEnvironment();
    const std::string project = argv[1];
    const int minutes = argc > 2 ? std::atoi(argv[2]) : 5;
    platform::Module m;
    if (!m.load(platform::programFolder() + "TPR_access.so")) {
        std::fprintf(stderr, "TPR_access.so: %s\n", m.error().c_str());
        return 1;
    }
    auto init = m.function<decltype(&::INITIALIZE)>("INITIALIZE");
    auto deinit = m.function<decltype(&::DEINITIALIZE)>("DEINITIALIZE");
    auto info = m.function<decltype(&::GETDBINFO)>("GETDBINFO");
    auto data = m.function<decltype(&::GETDBPARAMSDATAUTC)>("GETDBPARAMSDATAUTC");
    if (int r = init(project.c_str(), nullptr); r != 0) {
        std::fprintf(stderr, "INITIALIZE: %d\n", r);
        return 1;
    }
    TListStations stations;
    // The exports used here do not list databases or parameters, so the project configuration is
    // read separately to find them.
    LoadProjectArchiveConfig(project, stations);
    const double now = platform::dateTimeFromFileTime(platform::fileTimeNowUtc());
    // Date-times count in days of 1440 minutes, so 5 minutes are about 0.00347. The window is
    // fixed once and is the same for all parameters.
    const double from = now - minutes / 1440.0;
    int total = 0;
    for (auto &st : stations)
        for (auto &db : st->DBs) {
            const std::string alias = db->GUID.toStdString();
            TDBInfoRec rec{};
            // A database that cannot be described is left out and adds nothing to the total.
            if (info(alias.c_str(), &rec) != 0)
                continue;
            std::printf("archive database %s \"%s\" (%s), version %d\n", alias.c_str(),
                        platform::fromCp1251(rec.Name).c_str(), rec.FileName, rec.Version);
            db->ForEachParam([&](const TDBParam &p, const TDBGroupCfg &) {
                Series s;
                const int32_t ids[] = {p.ParID};
                // On failure n is a negative code. It is printed as it stands but kept out of the
                // total below.
                int32_t n = data(alias.c_str(), 1, ids, from, now, collect, &s);
                std::printf("  %s \"%s\": %d samples in the last %d min", p.Cipher.c_str(), p.Name.c_str(), n, minutes);
                if (!s.samples.empty()) {
                    const auto &a = s.samples.front(), &b = s.samples.back();
                    std::printf(": first %s = %s, last %s = %s", timeText(a.RecordTime).c_str(), valueText(a).c_str(),
                                timeText(b.RecordTime).c_str(), valueText(b).c_str());
                }
                std::printf("\n");
                if (n > 0)
                    total += n;
            });
        }
    deinit();
    std::printf("samples read back: %d\n", total);
    // Success means that at least one sample was read back, so a script can tell an empty archive
    // from a working one.
    return total > 0 ? 0 : 1;
}
