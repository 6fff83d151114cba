#pragma once
// The HMI benchmarks' set-up: the test package's three classes registered and loaded from a
// package folder inside dir, with the fake host, in set-up mode.
#include "Globals.h"
#include "JVPaths.h"
#include "JVisionFakeHost.h"
#include "MOClasses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

inline bool loadBenchPackage(const QTemporaryDir &dir, testing_support::FakeHost &host) {
    const QString packages = dir.path() + "/JVisionPackages/";
    QDir().mkpath(packages);
    QFile::link(QStringLiteral(TEST_PACKAGE), packages + "TestObjects.so");
    jv::setPackageFolder(packages);
    jv::setCatalogueFolder(dir.path() + "/catalogue/");
    SetMOPackageHost(&host);
    jv::Program().AdjustMode = true;
    if (!LoadMOClassList() || LoadedMOClasses().Count() != 3) {
        std::fprintf(stderr, "the test package did not register\n");
        return false;
    }
    for (int i = 0; i < 3; ++i)
        LoadedMOClasses().Item(i)->LoadPackage(); // the package's load is not what is measured
    return true;
}
