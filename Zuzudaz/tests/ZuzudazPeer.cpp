// Test peer: ZuzudazPeer <project file> <application>. Initialises the rights library, prints
// "READY <user>", then "CHANGED <user> MAIN=<1|0>" for the first user change it is told about.
#include "Platform/ModuleLoader.h"
#include "ZuzudazExports.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <string>

namespace {
QThread *mainThread = nullptr;
void onUserChange(const char *name) {
    std::printf("CHANGED %s MAIN=%d\n", name ? name : "", QThread::currentThread() == mainThread ? 1 : 0);
    // Standard output is a pipe under the tests and so is buffered in blocks; without the flush
    // the parent would not see the line in time.
    std::fflush(stdout);
    // The quit is queued to the application's thread, so it works from whichever thread the
    // callback runs on, and also when the event loop has not started yet.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    mainThread = QThread::currentThread();
    if (argc < 3)
        return 3;
    platform::Module lib;
    if (!lib.load("../Zuzudaz.so")) {
        std::fprintf(stderr, "%s\n", lib.error().c_str());
        return 4;
    }
    auto init = lib.function<TZuzudazInitialize>("INITIALIZE");
    auto deinit = lib.function<TZuzudazDeinitialize>("DEINITIALIZE");
    auto base = lib.function<TZuzudazGetUserName>("GETBASEUSERNAME");
    // The init record points into these strings, so they are locals of main() and live until after
    // deinit.
    std::string project = argv[1], appName = argv[2], libFile = lib.path();
    TSh_Init rec{};
    rec.ProjFile = project.c_str();
    rec.LibFile = libFile.c_str();
    rec.Appl_ID = appName.c_str();
    rec.CB_UserChange = onUserChange;
    rec.OkValue = 1;
    if (init(0, &rec) != 0)
        return 5;
    std::printf("READY %s\n", base(0));
    std::fflush(stdout);
    // Ends the peer with code 2 when no change arrives, so a failed test leaves no process behind.
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(2); });
    int rc = app.exec();
    deinit(0);
    return rc;
}
