#pragma once
// Libraries and modules bound at run time by file name, entry points by upper-case name.
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Log.h"

namespace platform {

// Folder of the running program, ending in '/'.
std::string programFolder();
// A Windows file name as the platform's file: "X.dll"/"X.bpl" -> "X.so", "X.exe" -> "X".
std::string platformFileName(std::string_view name);
// A path from a text or a file: backslashes become '/', the file name follows platformFileName.
std::string platformPath(std::string_view path);

class Module {
public:
    Module() = default;
    ~Module();
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;
    Module(Module &&other) noexcept;
    Module &operator=(Module &&other) noexcept;

    enum LoadOption : unsigned {
        NoOptions = 0,
        // The library stays mapped after unload() and dlclose (RTLD_NODELETE): code and static data
        // of a package that handed out classes stay valid until the process ends.
        NoDelete = 1,
        // Only a library this process has loaded already is taken (RTLD_NOLOAD); nothing is mapped.
        // A bare file name then names the loaded library, not a file of the program folder.
        OnlyIfLoaded = 2,
    };

    // Loads a library; a relative path is taken from the program folder. The platform file-name
    // rule is applied. False with error() set when it cannot be loaded.
    bool load(std::string_view path, unsigned options = NoOptions);
    void unload();
    // Keeps the library loaded for the rest of the process (object packages).
    void keepLoaded() { keep_ = true; }

    bool isLoaded() const { return handle_ != nullptr; }
    void *symbol(const char *name) const;
    template <class F> F function(const char *name) const { return reinterpret_cast<F>(symbol(name)); }
    const std::string &path() const { return path_; }
    const std::string &error() const { return error_; }

private:
    void *handle_ = nullptr;
    bool keep_ = false;
    std::string path_;
    std::string error_;
};

// One entry of a binding table: the export's name, whether the binding needs it, and where its
// address goes (set to null when missing).
struct Binding {
    const char *name;
    bool required;
    void **slot;
};
template <class F> void **slotOf(F &fn) { return reinterpret_cast<void **>(&fn); }

// Binds every entry; returns the names of the required ones that are missing.
std::vector<std::string> bindAll(const Module &module, std::initializer_list<Binding> table);
std::vector<std::string> bindAll(const Module &module, const std::vector<Binding> &table);

// Runs f so that no exception leaves it: an exception becomes onError and a log line.
template <class R, class F>
R guardedCall(const char *function, const char *module, R onError, F &&f) noexcept {
    try {
        return f();
    } catch (const std::exception &e) {
        log::error(std::string("Исключение в функции ") + function + " модуля " + module + ": " + e.what());
    } catch (...) {
        log::error(std::string("Неизвестное исключение в функции ") + function + " модуля " + module);
    }
    return onError;
}

} // namespace platform
