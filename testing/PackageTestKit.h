#pragma once
// What the tests of an HMI object package need besides the fake host: the package loaded and
// registered as the HMI does it, and the round trip of an object through the HMI's own mimic
// code (save, load into a fresh object, save again), which every package runs for each class.
#include "JVMOI.h"
#include "Platform/ModuleLoader.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class PackageUnderTest {
  public:
    struct Class {
        TGUID id;
        const QMetaObject *meta = nullptr;
        QString name, comments, palettePage;
        bool hasIcon = false;
    };

    // Loads the package (kept mapped) and runs its registration without a host.
    explicit PackageUnderTest(const std::string &file);

    bool loaded() const { return module_.isLoaded(); }
    const std::string &error() const { return module_.error(); }
    // The answer of the registration without a host and the classes it registered.
    bool registered() const { return registered_; }
    const std::vector<Class> &classes() const { return classes_; }
    const Class *find(const QString &className) const;

    // The use pass: REGISTERALLMNEMOCLASSES with the host, accepting the classes of the first
    // pass (by name and ID), then INITMOBPL when exported.
    bool registerWithHost(TJVControl *host);
    void deinit(); // DEINITMOBPL when exported

    // A new object of the class with the owner, as the HMI makes it.
    TControl *create(const QString &className, QWidget *owner) const;
    platform::Module &module() { return module_; }

  private:
    platform::Module module_;
    bool registered_ = false;
    std::vector<Class> classes_;
};

// The Control element of an object as the HMI writes it, after setUp made the object; the same
// element read into a fresh object of the class and written again.
struct RoundTrip {
    std::string first;
    std::string second;
};
RoundTrip saveLoadSave(const PackageUnderTest::Class &cls, const std::function<void(TControl *)> &setUp);

// The demo's mimic files (demo/data/JVision of the source tree) copied into the folder (a
// project's "JVision"); false when a file cannot be copied.
bool copyDemoMimics(const QString &jvisionFolder);
// A mimic file's text without the value of LastEditTime, which every save changes; empty when the
// file cannot be read.
std::string mimicTextWithoutEditTime(const QString &path);

} // namespace testing_support
