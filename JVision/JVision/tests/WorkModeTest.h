#pragma once
// The work mode against the real parts: a project with users (ZuzudazSetup), events on the
// embedded engine (JEventsCom), the acquisition server with TagCalc on loopback, the real
// libraries bound in this process, the test packages, and the main window opening the project.
#include "JVisionTestSupport.h"

#include "AcqSrvClntDLL.h"
#include "GlobVars.h"
#include "Globals.h"
#include "JVControlUnit.h"
#include "MainForm.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "ProjectTree.h"
#include "TPR_access_DLL.h"
#include "XmlFiles.h"

#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ParamPickerdll.h"
#include "EmbeddedDb.h"
#include "FreePort.h"
#include "ServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace wmtest {

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()> &condition, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline void spin(int ms) {
    waitFor([] { return false; }, ms);
}

// The record of a write to passport number of the fixture's station and group.
inline TPassp writeRecord(uint16_t number, bool discrete, float value) {
    TPassp p{};
    p.Head = TPasspHead{0, 1, 1, number};
    p.ValueType = discrete ? 2 : 1;
    if (discrete)
        p.Value.Bytes[0] = value != 0 ? 1 : 0;
    else
        p.Value.AsFloat = value;
    return p;
}

inline const char *counterClass() { return "{3C0B7A51-2E94-4F1D-8C67-5A9E0B1D2F43}"; }

// One counter object of a mimic file.
struct Counter {
    QString id;   // braced GUID
    QString name;
    QString passp = QStringLiteral("$00$01$01$0001");
    int group = 0;
    bool refuseStop = false;
    int left = 10, top = 10;
};

struct MimicSpec {
    QString guid; // braced
    QString name;
    std::vector<Counter> counters;
    QString extraHead; // further head elements
    QString groups;    // the Groups element's content
};

QString mimicXml(const MimicSpec &m);
QString guidOf(int n); // {0000000n-...}

// The fixture project with its server and the bound libraries.
class WorkProject {
  public:
    // userWithAllRights: the default user is the administrator; else an operator without DC, AC
    // and EngMnem.
    explicit WorkProject(bool userWithAllRights = true);
    ~WorkProject();
    void addMimic(const MimicSpec &m);
    void writeOptions(const std::string &options);
    bool startServer();
    void stopServer();
    // Binds the libraries and opens the project through a fresh main window.
    bool open();
    void close();
    std::vector<std::string> events(const std::string &group) const;
    std::vector<std::string> waitForEvents(const std::string &group, size_t count) const;
    TMnemo *mimic(int n) const { return MnemoList().Find(*jv::parseGuid(guidOf(n))); }
    static QObject *counter(TMnemo *m, int index);

    testing_support::TempProject project;
    uint16_t port = 0;
    std::unique_ptr<testing_support::ServerProcess> server;
    std::unique_ptr<jvtest::PackageFolder> packages;
    std::unique_ptr<TMainForm> form;
    bool libraries = false;
    // An archive reader other than the program folder's (a stand-in), bound by open.
    std::string tprLibrary;
    // Dialogs a test does not answer (the rights library's login) are cancelled.
    QTimer modalCanceller;
};

} // namespace wmtest
