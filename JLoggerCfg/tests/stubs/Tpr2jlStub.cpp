// Stand-in of the old-settings converter. The "old settings" of a project are the files
// old/<station id>_<GUID>.xml of its folder, each already in the layout of an import file.
// INIT counts them; TPR2JL leaves out the configured GUIDs it is given (unless old/answer.txt
// says "all"), "shows its dialog" (old/answer.txt "cancel" cancels it) and copies the others
// into the station folders as _<GUID>.xml. Every call is logged in old/tpr2jl.log.
#include "Platform/Guid.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace fs = std::filesystem;

namespace {

#pragma pack(push, 1)
struct Entry {
    uint8_t StationId;
    platform::Guid GUID;
};
#pragma pack(pop)
static_assert(sizeof(Entry) == 17);

struct Old {
    Entry entry;
    fs::path file;
};

fs::path g_folder;
std::vector<Old> g_old;
std::vector<Entry> g_result;

void log(const std::string &line) {
    std::ofstream(g_folder / "old" / "tpr2jl.log", std::ios::app) << line << "\n";
}

std::string answer() {
    std::ifstream in(g_folder / "old" / "answer.txt");
    std::string a;
    in >> a;
    return a;
}

} // namespace

STUB_EXPORT int32_t INIT(const char *project) {
    g_old.clear();
    g_result.clear();
    const fs::path file = project ? project : "";
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec))
        return -1;
    g_folder = file.parent_path();
    log("INIT " + file.string());
    const fs::path dir = g_folder / "old";
    if (!fs::is_directory(dir, ec))
        return 0;
    for (const auto &f : fs::directory_iterator(dir, ec)) {
        const std::string name = f.path().filename().string();
        const auto us = name.find('_');
        if (f.path().extension() != ".xml" || us == std::string::npos)
            continue;
        const std::string stem = f.path().stem().string();
        auto guid = platform::Guid::tryParse("{" + stem.substr(us + 1) + "}");
        if (!guid)
            continue;
        g_old.push_back({{static_cast<uint8_t>(std::stoi(name.substr(0, us))), *guid}, f.path()});
    }
    return static_cast<int32_t>(g_old.size());
}

STUB_EXPORT void DEINIT() {
    log("DEINIT");
    g_old.clear();
    g_result.clear();
}

#ifndef STUB_OMIT_TPR2JL
STUB_EXPORT uint32_t TPR2JL(int32_t *count, Entry **list) {
    std::ostringstream line;
    line << "TPR2JL " << *count << (*list ? " list" : " none");
    std::vector<platform::Guid> configured;
    for (int32_t i = 0; *list && i < *count; ++i) {
        configured.push_back((*list)[i].GUID);
        line << " " << int((*list)[i].StationId) << ":" << (*list)[i].GUID.toStdString();
    }
    log(line.str());
    const std::string a = answer();
    *count = 0;
    *list = nullptr;
    if (a == "cancel")
        return 0xFFFFFF00u; // the low byte is the answer
    g_result.clear();
    for (const Old &o : g_old) {
        bool known = false;
        for (const auto &g : configured)
            known = known || g == o.entry.GUID;
        if (known && a != "all")
            continue;
        const fs::path station = o.entry.StationId == 0
                                     ? g_folder / "JLogger"
                                     : g_folder / "JLogger" / ("Station_" + std::to_string(o.entry.StationId));
        std::error_code ec;
        fs::create_directories(station, ec);
        fs::copy_file(o.file, station / ("_" + o.entry.GUID.toStdString().substr(1, 36) + ".xml"),
                      fs::copy_options::overwrite_existing, ec);
        g_result.push_back(o.entry);
    }
    *count = static_cast<int32_t>(g_result.size());
    *list = g_result.empty() ? nullptr : g_result.data();
    return 1;
}
#endif
