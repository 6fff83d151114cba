#pragma once
// Binding of the database-creation library JLoggerDB.
#include <cstdint>
#include <string>

#include "EventsDll.h"
#include "ModuleShell.h"

enum class TJLoggerDBVariant {
    EventsServer, // failures raise EModuleShell
    Viewer        // failures are kept as the binding's error text
};

class TJLoggerDB : public TModuleShell {
  public:
    // Loads the library (from folder when given, else the program folder) and binds both names.
    explicit TJLoggerDB(TJLoggerDBVariant variant = TJLoggerDBVariant::Viewer, const std::string &folder = {});
    ~TJLoggerDB() override;

    bool Loaded() const { return Connected; }

    // Empty text on success, else the library's error text (UTF-8).
    std::string CreateDBIB(const std::string &connection, const std::string &user, const std::string &password,
                           const TEventGuid &guid, const std::string &name, int32_t typeCode,
                           const std::string &comments, bool createTprUser);
    std::string CreateDBEventsIB(const std::string &connection, const std::string &user, const std::string &password,
                                 bool createTprUser);

    // The instance a caller makes current while it uses the binding.
    static TJLoggerDB *Current;

    TJLoggerDBVariant Variant;
    const char *(*CREATEDBIB)(const char *connection, const char *user, const char *password, TEventGuid guid,
                              const char *name, int32_t typeCode, const char *comments,
                              uint8_t createTprUser) = nullptr;
    const char *(*CREATEDBEVENTSIB)(const char *connection, const char *user, const char *password,
                                    uint8_t createTprUser) = nullptr;

  protected:
    bool BindFunctions() override;
    std::string FailureText(Failure failure) const override;
    bool FreeOnBindFailure() const override { return true; }
};
