#include "Tprarchiverexp.h"

#include "Platform/Cp1251.h"

namespace {

uint8_t cancelRequested(void *object) {
    return static_cast<const std::atomic<bool> *>(object)->load() ? 1 : 0;
}

} // namespace

std::string TTprArchiver::DefaultFolder() {
    return platform::programFolder() + "Mods/TPRArchiver/";
}

TTprArchiver::TTprArchiver(const std::string &folder) : TModuleShell("TprArchiver.dll", std::string()) {
    MessageMode = mmSilent;
    SetLibraryFolder(folder.empty() ? DefaultFolder() : folder);
    try {
        Loaded = Connect();
    } catch (...) {
        Loaded = false;
    }
    ErrorText = Loaded ? std::string() : LastError;
}

TTprArchiver::~TTprArchiver() = default;

bool TTprArchiver::BindFunctions() {
    return BindTable({Export("MAKEJDBCOPY", true, MAKEJDBCOPY), Export("MAKEDBEVSCOPY", true, MAKEDBEVSCOPY)});
}

std::string TTprArchiver::FailureText(Failure failure) const {
    const std::string name = LibraryDisplayName();
    if (failure == Failure::Load)
        return "Ошибка при загрузке библиотеки " + name;
    return "Не все функции найдены в библиотеке " + name;
}

std::string TTprArchiver::MakeDBEvsCopy(const std::string &source, const std::string &archive, const std::string &user,
                                        const std::string &password, double begin, double end, bool readOnly,
                                        const std::string &categoriesXml, const std::atomic<bool> &cancel) {
    if (!Loaded)
        return ErrorText;
    std::string u = ToLib(user), p = ToLib(password), c = ToLib(categoriesXml);
    TTprProgress progress{&cancelRequested, const_cast<std::atomic<bool> *>(&cancel)};
    std::string answer = platform::guardedCall("MAKEDBEVSCOPY", "TprArchiver", std::string("Неизвестная ошибка"), [&] {
        return FromLib(MAKEDBEVSCOPY(source.c_str(), archive.c_str(), u.c_str(), p.c_str(), begin, end,
                                     readOnly ? 1 : 0, c.c_str(), progress));
    });
    std::fill(p.begin(), p.end(), '\0');
    return answer;
}

std::string TTprArchiver::MakeJDBCopy(const std::string &source, const std::string &target, const std::string &user,
                                      const std::string &password, double begin, double end, bool readOnly,
                                      const std::string &parametersXml, const std::atomic<bool> &cancel) {
    if (!Loaded)
        return ErrorText;
    std::string u = ToLib(user), p = ToLib(password), x = ToLib(parametersXml);
    TTprProgress progress{&cancelRequested, const_cast<std::atomic<bool> *>(&cancel)};
    std::string answer = platform::guardedCall("MAKEJDBCOPY", "TprArchiver", std::string("Неизвестная ошибка"), [&] {
        return FromLib(MAKEJDBCOPY(source.c_str(), target.c_str(), u.c_str(), p.c_str(), begin, end, readOnly ? 1 : 0,
                                   x.c_str(), progress));
    });
    std::fill(p.begin(), p.end(), '\0');
    return answer;
}
