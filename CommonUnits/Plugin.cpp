#include "Plugin.h"

void PLUGIN::clear() {
    INITIALIZE = nullptr;
    DEINITIALIZE = nullptr;
    WINDOWINFOPROCESS = nullptr;
    STOPPROCESS = nullptr;
    STARTPROCESS = nullptr;
    ONPARAMCHANGED = nullptr;
    ABOUTMOD = nullptr;
    CONFIGMOD = nullptr;
    READPASSPORT = nullptr;
    READPASSPORTS = nullptr;
    READPASSPORTSTRING = nullptr;
    WRITEPASSPORT = nullptr;
    WRITEPASSPORTSTRING = nullptr;
    GETPASSPORTERROR = nullptr;
    FREESTRING = nullptr;
}

bool PLUGIN::Load(const std::string &path) {
    Unload();
    error_.clear();
    if (!module_.load(path)) {
        error_ = module_.error();
        fullPath_ = module_.path();
        return false;
    }
    fullPath_ = module_.path();
    const std::string folder = platform::programFolder();
    relativePath_ = fullPath_.compare(0, folder.size(), folder) == 0 ? fullPath_.substr(folder.size()) : fullPath_;
    size_t slash = fullPath_.find_last_of('/');
    name_ = slash == std::string::npos ? fullPath_ : fullPath_.substr(slash + 1);
    if (name_.size() > 3 && name_.compare(name_.size() - 3, 3, ".so") == 0)
        name_.resize(name_.size() - 3);

    std::vector<std::string> missing =
        platform::bindAll(module_, {
                                       {"INITIALIZE", true, platform::slotOf(INITIALIZE)},
                                       {"DEINITIALIZE", true, platform::slotOf(DEINITIALIZE)},
                                       {"WINDOWINFOPROCESS", true, platform::slotOf(WINDOWINFOPROCESS)},
                                       {"STOPPROCESS", true, platform::slotOf(STOPPROCESS)},
                                       {"STARTPROCESS", true, platform::slotOf(STARTPROCESS)},
                                       {"ONPARAMCHANGED", false, platform::slotOf(ONPARAMCHANGED)},
                                       {"ABOUTMOD", false, platform::slotOf(ABOUTMOD)},
                                       {"CONFIGMOD", false, platform::slotOf(CONFIGMOD)},
                                       {"READPASSPORT", false, platform::slotOf(READPASSPORT)},
                                       {"READPASSPORTS", false, platform::slotOf(READPASSPORTS)},
                                       {"READPASSPORTSTRING", false, platform::slotOf(READPASSPORTSTRING)},
                                       {"WRITEPASSPORT", false, platform::slotOf(WRITEPASSPORT)},
                                       {"WRITEPASSPORTSTRING", false, platform::slotOf(WRITEPASSPORTSTRING)},
                                       {"GETPASSPORTERROR", false, platform::slotOf(GETPASSPORTERROR)},
                                       {"FREESTRING", false, platform::slotOf(FREESTRING)},
                                   });
    if (!missing.empty()) {
        error_ = "Не все функции найдены в библиотеке " + fullPath_ + ":";
        for (const std::string &m : missing)
            error_ += " " + m;
        module_.unload();
        clear();
        return false;
    }
    return true;
}

void PLUGIN::Unload() {
    module_.unload();
    clear();
}
