/*
 * Compiles a locale into a temporary folder and makes it the locale of the whole process until the
 * object goes. Scopes that overlap must end in reverse order, as each restores what it found.
 */
#include "Locale.h"

#include <QProcess>
#include <clocale>
#include <cstdlib>

namespace testing_support {

ScopedLocale::ScopedLocale(const std::string &name) {
    const auto dot = name.find('.');
    // ru_RU.CP1251 splits into ru_RU and CP1251; a name without a dot is used whole, with UTF-8.
    const std::string lang = name.substr(0, dot);
    const std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
    QProcess def;
    def.start("localedef", {"-i", QString::fromStdString(lang), "-f", QString::fromStdString(charmap),
                            QString::fromStdString(dir_.file(name))});
    if (!def.waitForFinished(60000) || def.exitStatus() != QProcess::NormalExit || def.exitCode() != 0) {
        error_ = "localedef failed: " + def.readAllStandardError().toStdString();
        return;
    }
    if (const char *p = std::getenv("LOCPATH")) {
        hadPath_ = true;
        oldPath_ = p;
    }
    // Copied at once, because the next setlocale may overwrite the returned string.
    if (const char *l = std::setlocale(LC_ALL, nullptr))
        oldLocale_ = l;
    ::setenv("LOCPATH", dir_.path().c_str(), 1);
    // LOCPATH has to be set by now, since setlocale looks there for the compiled folder.
    if (!std::setlocale(LC_ALL, name.c_str())) {
        error_ = "setlocale(" + name + ") failed";
        return;
    }
    active_ = true;
}

ScopedLocale::~ScopedLocale() {
    std::setlocale(LC_ALL, oldLocale_.empty() ? "C" : oldLocale_.c_str());
    if (hadPath_)
        ::setenv("LOCPATH", oldPath_.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
}

} // namespace testing_support
