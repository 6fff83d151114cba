/*
 * Loads the database-creation library for one call and passes it the connection, user and password
 * as windows-1251 texts. The return value tells only whether the library could be bound.
 */
#include "JLoggerDBCall.h"

#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

namespace evs {

bool createEventsDatabase(const std::string &connection, const std::string &user, const std::string &password,
                          bool createReader, std::string &error) {
    using CreateEvents = const char *(*)(const char *, const char *, const char *, uint8_t);
    using CreateArchive = void *;
    platform::Module module;
    if (!module.load(platform::programFolder() + "JLoggerDB.so")) {
        error = "Ошибка при загрузке библиотеки JLoggerDB.dll";
        return false;
    }
    CreateEvents createEvents = nullptr;
    CreateArchive createArchive = nullptr;
    auto missing = platform::bindAll(
        module, {{"CREATEDBIB", true, &createArchive}, {"CREATEDBEVENTSIB", true, platform::slotOf(createEvents)}});
    if (!missing.empty()) {
        error = "Не все функции найдены в библиотеке JLoggerDB.dll";
        return false;
    }
    // The converted strings are named variables so that their c_str() pointers stay valid during
    // the call.
    std::string c = platform::toCp1251(connection), u = platform::toCp1251(user), p = platform::toCp1251(password);
    const char *answer = createEvents(c.c_str(), u.c_str(), p.c_str(), createReader ? 1 : 0);
    // The answer is converted to an own string while module is still loaded, since its text may
    // belong to the library.
    error = answer ? platform::fromCp1251(answer) : std::string();
    return true;
}

} // namespace evs
