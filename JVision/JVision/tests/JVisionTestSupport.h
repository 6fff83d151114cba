#pragma once
// Shared pieces of the HMI's tests: a package folder of chosen test packages, a catalogue folder,
// and log capture.
#include "Globals.h"
#include "JVPaths.h"
#include "JVisionFakeHost.h"
#include "MOClasses.h"
#include "TempProject.h"

#include "Platform/Log.h"

#include <QDir>
#include <QFile>
#include <mutex>
#include <string>
#include <vector>

namespace jvtest {

inline std::string testPackage(const std::string &name) {
    return std::string(VERAN_BIN_DIR) + "/testpkgs/JVision/" + name + ".so";
}

// A package folder holding links to the named test packages, and a catalogue folder, both set
// for the process while the object lives.
class PackageFolder {
  public:
    explicit PackageFolder(const std::vector<std::string> &packages) {
        QDir().mkpath(packageFolder());
        QDir().mkpath(catalogueFolder());
        for (const std::string &p : packages)
            add(p);
        jv::setPackageFolder(packageFolder());
        jv::setCatalogueFolder(catalogueFolder());
    }
    ~PackageFolder() {
        jv::setPackageFolder({});
        jv::setCatalogueFolder({});
    }
    void add(const std::string &package, const std::string &as = {}) {
        const QString target = QString::fromStdString(testPackage(package));
        QFile::link(target, packageFolder() + QString::fromStdString((as.empty() ? package : as) + ".so"));
    }
    QString packageFolder() const { return QString::fromStdString(dir_.path()) + "JVisionPackages/"; }
    QString catalogueFolder() const { return QString::fromStdString(dir_.path()) + "catalogue/"; }
    std::string root() const { return dir_.path(); }

  private:
    testing_support::TempFolder dir_;
};

// The catalogue of the test packages in a package folder of their own, the fake host as the
// packages' host, set-up mode; all undone when the object goes.
class TestCatalogue {
  public:
    explicit TestCatalogue(const std::vector<std::string> &packages = {"TestObjects"}) : folder(packages) {
        loaded = LoadMOClassList();
        SetMOPackageHost(&host);
        jv::Program().AdjustMode = true;
    }
    ~TestCatalogue() {
        DeinitAllMOBPLs();
        SetMOPackageHost(nullptr);
        jv::Program().AdjustMode = false;
    }
    PackageFolder folder;
    testing_support::FakeHost host;
    bool loaded = false;
};

class LogLines {
  public:
    LogLines() {
        id_ = platform::log::addSink([this](platform::log::Level, const std::string &line) {
            std::lock_guard<std::mutex> g(m_);
            lines_.push_back(line);
        });
    }
    ~LogLines() { platform::log::removeSink(id_); }
    bool contains(const std::string &text) const {
        std::lock_guard<std::mutex> g(m_);
        for (const auto &l : lines_)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> g(m_);
        return lines_;
    }

  private:
    int id_ = 0;
    mutable std::mutex m_;
    std::vector<std::string> lines_;
};

// Whether a file of that name is mapped into this process.
inline bool mappedInProcess(const std::string &fileName) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(QByteArray::fromStdString("/" + fileName));
}

inline std::string fixture(const std::string &name) {
    return std::string(VERAN_SOURCE_DIR) + "/JVision/JVision/tests/fixtures/" + name;
}

} // namespace jvtest
