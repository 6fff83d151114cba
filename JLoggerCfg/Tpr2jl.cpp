/*
 * Runs the converter library through three bound functions: the constructor loads, binds and
 * initialises it, Convert does the conversion, and the destructor shuts it down. Initialized links
 * them: it turns true after a non-negative INIT answer, and without it neither Convert nor the
 * destructor calls into the library.
 */
#include "Tpr2jl.h"

#include "CommonUnits/JLgCfgTypes.h"

#include <QFileInfo>

namespace jlgcfg {

namespace {
const char *kLibraryName = "tpr2jl.so";
}

TTpr2jl::TTpr2jl(bool showMessages, const std::string &libraryFile, const std::string &projectFile) {
    if (!Lib_.load(libraryFile)) {
        if (showMessages)
            ShowConfigMessage(std::string("Ошибка при загрузке библиотеки ") + kLibraryName + "!", "Ошибка!", 16);
        return;
    }
    const auto missing = platform::bindAll(Lib_, {{"INIT", true, platform::slotOf(INIT)},
                                                  {"DEINIT", true, platform::slotOf(DEINIT)},
                                                  {"TPR2JL", true, platform::slotOf(TPR2JL)}});
    if (!missing.empty()) {
        if (showMessages)
            ShowConfigMessage(std::string("Не все функции найдены в библиотеке ") + kLibraryName + "!", "Ошибка!",
                              16);
        return;
    }
    std::string file;
    // An empty project name reaches INIT as an empty string instead of being resolved against the
    // current directory.
    if (!projectFile.empty())
        file = QFileInfo(QString::fromStdString(projectFile)).absoluteFilePath().toStdString();
    InitResult = platform::guardedCall("INIT", kLibraryName, int32_t(-1), [&] { return INIT(file.c_str()); });
    Initialized = InitResult >= 0;
}

TTpr2jl::~TTpr2jl() {
    if (Lib_.isLoaded() && Initialized)
        platform::guardedCall("DEINIT", kLibraryName, 0, [&] {
            DEINIT();
            return 0;
        });
}

bool TTpr2jl::Convert(int32_t &count, TImportEntry *&list) {
    // Unlike a refused conversion, this exit leaves count and list as the caller set them.
    if (!Initialized)
        return false;
    const uint32_t r = platform::guardedCall("TPR2JL", kLibraryName, 0u, [&] { return TPR2JL(&count, &list); });
    // The low byte alone carries the verdict, so 0x100 would count as a refusal.
    if ((r & 0xFF) == 0 || count <= 0 || !list) {
        count = 0;
        list = nullptr;
        return false;
    }
    return true;
}

} // namespace jlgcfg
