/*
 * Creates databases through two functions bound by name from an external library. The constructor
 * does the loading and binding, so an instance is either connected or holds the failure text in
 * LastError from then on. Each create call converts its texts to windows-1251, calls the bound
 * pointer through platform::guardedCall and turns the answer back into UTF-8.
 */
#include "JLoggerDBDll.h"

TJLoggerDB *TJLoggerDB::Current = nullptr;

TJLoggerDB::TJLoggerDB(TJLoggerDBVariant variant, const std::string &folder)
    : TModuleShell("JLoggerDB.dll", std::string()), Variant(variant) {
    // Must be set before Connect, which reads it to choose how a failure is reported. With
    // EventsServer a failed connection throws out of this constructor, so the caller gets no
    // object.
    MessageMode = variant == TJLoggerDBVariant::EventsServer ? mmRaise : mmSilent;
    if (!folder.empty())
        SetLibraryFolder(folder);
    Connect();
}

TJLoggerDB::~TJLoggerDB() {
    // Destroying an instance that is not the current one leaves Current alone.
    if (Current == this)
        Current = nullptr;
}

bool TJLoggerDB::BindFunctions() {
    return BindTable({Export("CREATEDBIB", true, CREATEDBIB), Export("CREATEDBEVENTSIB", true, CREATEDBEVENTSIB)});
}

std::string TJLoggerDB::FailureText(Failure failure) const {
    const std::string name = LibraryDisplayName();
    if (failure == Failure::Load)
        return "Ошибка при загрузке библиотеки " + name;
    return "Не все функции найдены в библиотеке " + name;
}

std::string TJLoggerDB::CreateDBIB(const std::string &connection, const std::string &user, const std::string &password,
                                   const TEventGuid &guid, const std::string &name, int32_t typeCode,
                                   const std::string &comments, bool createTprUser) {
    if (!Loaded())
        return LastError;
    // The named strings keep the converted buffers alive until the library call returns; the
    // c_str() pointers refer to them.
    const std::string c = ToLib(connection), u = ToLib(user), p = ToLib(password), n = ToLib(name), k = ToLib(comments);
    return platform::guardedCall("CREATEDBIB", "JLoggerDB", std::string("Неизвестная ошибка"), [&] {
        return FromLib(
            CREATEDBIB(c.c_str(), u.c_str(), p.c_str(), guid, n.c_str(), typeCode, k.c_str(), createTprUser ? 1 : 0));
    });
}

std::string TJLoggerDB::CreateDBEventsIB(const std::string &connection, const std::string &user,
                                         const std::string &password, bool createTprUser) {
    if (!Loaded())
        return LastError;
    const std::string c = ToLib(connection), u = ToLib(user), p = ToLib(password);
    return platform::guardedCall("CREATEDBEVENTSIB", "JLoggerDB", std::string("Неизвестная ошибка"), [&] {
        return FromLib(CREATEDBEVENTSIB(c.c_str(), u.c_str(), p.c_str(), createTprUser ? 1 : 0));
    });
}
