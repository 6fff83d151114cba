#pragma once
// A locale generated for one test into a temporary folder (LOCPATH), so that a test can run
// under a locale the machine has not installed. The process's locale and LOCPATH come back when
// the object goes.
#include "TempProject.h"

#include <string>

namespace testing_support {

class ScopedLocale {
  public:
    // name: a locale of /usr/share/i18n/locales with its charmap, e.g. "ru_RU.UTF-8".
    explicit ScopedLocale(const std::string &name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

    // True once the locale is in force for every category.
    bool active() const { return active_; }
    const std::string &error() const { return error_; }
    // The folder that LOCPATH names, for child processes.
    std::string path() const { return dir_.path(); }

  private:
    TempFolder dir_;
    bool active_ = false;
    bool hadPath_ = false;
    std::string oldPath_, oldLocale_, error_;
};

} // namespace testing_support
