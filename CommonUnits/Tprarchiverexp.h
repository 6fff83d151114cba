#pragma once
// Binding of the archive-copy library TprArchiver (Mods/TPRArchiver/ below the program folder).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "ModuleShell.h"

// The progress callback of the copy calls: code and object; true from it asks the copy to stop.
struct TTprProgress {
    uint8_t (*Code)(void *object);
    void *Object;
};

class TTprArchiver : public TModuleShell {
  public:
    // Loads the library by absolute path from folder (default: the program folder +
    // "Mods/TPRArchiver/") and binds both entry points. Never raises: failures go to ErrorText.
    explicit TTprArchiver(const std::string &folder = {});
    ~TTprArchiver() override;

    bool Loaded = false;
    std::string ErrorText;

    // Returns the library's answer: empty on success, otherwise the error (UTF-8). Paths are
    // passed as UTF-8, the other texts in windows-1251. cancel is polled by the library's callback.
    std::string MakeDBEvsCopy(const std::string &source, const std::string &archive, const std::string &user,
                              const std::string &password, double begin, double end, bool readOnly,
                              const std::string &categoriesXml, const std::atomic<bool> &cancel);
    std::string MakeJDBCopy(const std::string &source, const std::string &target, const std::string &user,
                            const std::string &password, double begin, double end, bool readOnly,
                            const std::string &parametersXml, const std::atomic<bool> &cancel);

    const char *(*MAKEJDBCOPY)(const char *source, const char *target, const char *user, const char *password,
                               double begin, double end, int32_t readOnly, const char *parameters,
                               TTprProgress progress) = nullptr;
    const char *(*MAKEDBEVSCOPY)(const char *source, const char *archive, const char *user, const char *password,
                                 double begin, double end, uint8_t readOnly, const char *categories,
                                 TTprProgress progress) = nullptr;

    // The library's folder below the program folder.
    static std::string DefaultFolder();

  protected:
    bool BindFunctions() override;
    std::string FailureText(Failure failure) const override;
    bool FreeOnBindFailure() const override { return true; }
};
