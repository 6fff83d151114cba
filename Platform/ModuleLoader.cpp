/*
 * Finds shared libraries by their Windows-style names and binds their entry points. Module::load
 * turns the name into a platform path, anchors it at the program folder where needed and opens it
 * with dlopen; bindAll then looks up a table of exports through Module::symbol and fills the
 * callers' pointers. A Module owns one handle, which moves with the object and is closed by unload
 * unless keep_ is set. Pointers obtained from a module must not be used once its library is
 * unmapped.
 */
#include "ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace platform {

// Worked out once and kept. The link is cut after its last slash, so "/opt/app/main" gives
// "/opt/app/".
std::string programFolder() {
    static const std::string folder = [] {
        char buf[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n <= 0)
            return std::string("./");
        // readlink writes no terminating zero, so the length comes from its return value.
        std::string p(buf, static_cast<size_t>(n));
        return p.substr(0, p.find_last_of('/') + 1);
    }();
    return folder;
}

std::string platformFileName(std::string_view name) {
    auto endsWithNoCase = [&](std::string_view ext) {
        if (name.size() < ext.size())
            return false;
        // Compares from the end and lowers only the name's characters, so ext must be given in
        // lower case.
        for (size_t i = 0; i < ext.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - ext.size() + i])) != ext[i])
                return false;
        return true;
    };
    if (endsWithNoCase(".dll") || endsWithNoCase(".bpl"))
        return std::string(name.substr(0, name.size() - 4)) + ".so";
    if (endsWithNoCase(".exe"))
        return std::string(name.substr(0, name.size() - 4));
    return std::string(name);
}

// Only the last component is renamed: "Plugins\Tool.DLL" becomes "Plugins/Tool.so". Folders and
// the letter case of the stem stay as they are.
std::string platformPath(std::string_view path) {
    std::string p(path);
    for (char &c : p)
        if (c == '\\')
            c = '/';
    size_t slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
    return dir + platformFileName(file);
}

Module::~Module() { unload(); }

Module::Module(Module &&other) noexcept
    : handle_(other.handle_), keep_(other.keep_), path_(std::move(other.path_)), error_(std::move(other.error_)) {
    // The source gives up the handle; otherwise both destructors would close it.
    other.handle_ = nullptr;
}

Module &Module::operator=(Module &&other) noexcept {
    if (this != &other) {
        // The library held so far is released first, under this object's old keep_ flag, before
        // that flag is overwritten.
        unload();
        handle_ = other.handle_;
        keep_ = other.keep_;
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
        other.handle_ = nullptr;
    }
    return *this;
}

bool Module::load(std::string_view path, unsigned options) {
    unload();
    std::string p = platformPath(path);
    // A bare name with OnlyIfLoaded finds the library the process loaded by that name, from wherever.
    if (p.empty() || (p[0] != '/' && !((options & OnlyIfLoaded) && p.find('/') == std::string::npos)))
        p = programFolder() + p;
    // The path is stored before the attempt, so path() names the file tried even after a failure.
    path_ = p;
    error_.clear();
    ::dlerror();
    handle_ = ::dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL | ((options & NoDelete) ? RTLD_NODELETE : 0) |
                                    ((options & OnlyIfLoaded) ? RTLD_NOLOAD : 0));
    if (!handle_) {
        // dlerror was emptied just before dlopen, so a text found here belongs to this attempt.
        const char *e = ::dlerror();
        error_ = e ? e : "dlopen failed";
        log::debug("Module " + p + " not loaded: " + error_);
        return false;
    }
    return true;
}

// With keep_ set the handle is forgotten but not closed, so the library stays mapped. Calling it
// again does nothing, as the handle is null by then.
void Module::unload() {
    if (handle_ && !keep_)
        ::dlclose(handle_);
    handle_ = nullptr;
}

void *Module::symbol(const char *name) const {
    if (!handle_)
        return nullptr;
    return ::dlsym(handle_, name);
}

std::vector<std::string> bindAll(const Module &module, const std::vector<Binding> &table) {
    std::vector<std::string> missing;
    for (const Binding &b : table) {
        void *p = module.symbol(b.name);
        // The slot is written even when the export is missing, so no stale address survives. With
        // an unloaded module all slots become null and every required name is reported.
        if (b.slot)
            *b.slot = p;
        if (!p && b.required)
            missing.emplace_back(b.name);
    }
    return missing;
}

std::vector<std::string> bindAll(const Module &module, std::initializer_list<Binding> table) {
    return bindAll(module, std::vector<Binding>(table));
}

} // namespace platform
