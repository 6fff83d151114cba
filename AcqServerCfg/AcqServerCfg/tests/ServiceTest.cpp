// The service properties against a unit folder of their own, a recording fake systemctl and
// pkexec, the real privileged helper, and (for the state) the real server on a loopback port.
#include "CfgFixture.h"
#include "ServerDialogs.h"

#include "FreePort.h"
#include "Platform/ServiceUnit.h"
#include "Screenshot.h"
#include "ServerProcess.h"
#include "TempAccount.h"
#include "TempProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QElapsedTimer>
#include <QFileInfo>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cfgp_test;

namespace {

const char *kFakeSystemctl = R"(#!/bin/sh
echo "systemctl $*" >> "$FAKE_LOG"
case "$1" in
  show) if [ -f "$FAKE_UNITS/VeranAcqServer.service" ]; then echo loaded; else echo not-found; fi ;;
  is-enabled) if [ -f "$FAKE_STATE/enabled" ]; then echo enabled; else echo disabled; exit 1; fi ;;
  is-active) if [ -f "$FAKE_STATE/active" ]; then echo active; else echo inactive; exit 3; fi ;;
  enable) touch "$FAKE_STATE/enabled" ;;
  disable) rm -f "$FAKE_STATE/enabled" ;;
  start) touch "$FAKE_STATE/active" ;;
  stop) rm -f "$FAKE_STATE/active" ;;
esac
exit 0
)";

const char *kFakePkexec = R"(#!/bin/sh
echo "pkexec $*" >> "$FAKE_LOG"
exec "$@"
)";

void writeScript(const std::string &path, const char *text) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
}

std::string text(const std::string &path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = dir.path();
        QDir().mkpath(QString::fromStdString(root + "etc/systemd/system"));
        QDir().mkpath(QString::fromStdString(root + "state"));
        // The server's folder has a blank in its name; its AcqServer only says it ran.
        bin = root + "opt/veran bin/";
        QDir().mkpath(QString::fromStdString(bin));
        writeScript(bin + "AcqServer", "#!/bin/sh\necho \"AcqServer $*\" >> \"$FAKE_LOG\"\n");
        writeScript(root + "systemctl", kFakeSystemctl);
        writeScript(root + "pkexec", kFakePkexec);
        ::setenv("FAKE_LOG", (root + "calls.log").c_str(), 1);
        ::setenv("FAKE_UNITS", (root + "etc/systemd/system").c_str(), 1);
        ::setenv("FAKE_STATE", (root + "state").c_str(), 1);
        options.ProjectFile = project.projectFile();
        options.ProgramFolder = bin;
        options.ControlLibraryFolder = noLibrary.path();
        options.Service.unitFolder = QString::fromStdString(root + "etc/systemd/system");
        options.Service.environmentFile = QString::fromStdString(root + "etc/veran/acqserver.conf");
        options.Service.tmpfilesEntry = QString::fromStdString(root + "etc/tmpfiles.d/veran.conf");
        options.Service.systemctl = QString::fromStdString(root + "systemctl");
        options.Service.pkexec = QString::fromStdString(root + "pkexec");
        options.Service.helper = QString::fromStdString(std::string(VERAN_BIN_DIR) + "/VeranServiceHelper");
        options.Service.autostartFolder = QString::fromStdString(root + "autostart");
        options.Service.elevate = 1;
    }
    void TearDown() override {
        for (const char *v : {"FAKE_LOG", "FAKE_UNITS", "FAKE_STATE"})
            ::unsetenv(v);
    }
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const QString &l : QString::fromStdString(text(root + "calls.log")).split('\n', Qt::SkipEmptyParts))
            out.push_back(l.toStdString());
        return out;
    }
    void clearCalls() const { QFile::remove(QString::fromStdString(root + "calls.log")); }
    std::string unit() const { return text(root + "etc/systemd/system/VeranAcqServer.service"); }
    std::string helper() const { return options.Service.helper.toStdString(); }

    testing_support::TempFolder dir, noLibrary;
    testing_support::TempProject project;
    std::string root, bin;
    TfrmSvcCtrl::Options options;
    LogCapture log;
};

TEST_F(ServiceTest, InstallChangeAndRemoveThroughTheHelper) {
    {
        TfrmSvcCtrl d(options);
        d.show();
        EXPECT_EQ(d.lblState->text(), "НЕДОСТУПНО") << "no control library";
        EXPECT_FALSE(d.btnStart->isEnabled());
        EXPECT_TRUE(d.cbService->isEnabled()) << "the service part still works";
        EXPECT_FALSE(d.cbService->isChecked());
        EXPECT_FALSE(d.btnApply->isEnabled());
        EXPECT_EQ(d.edtFolder->text().toStdString(), bin);
        EXPECT_EQ(d.edtProject->text().toStdString(), project.projectFile());
        EXPECT_EQ(d.cbDependency->currentText(), "firebird3.0.service");

        QTest::mouseClick(d.cbService, Qt::LeftButton, {}, QPoint(6, d.cbService->height() / 2));
        EXPECT_TRUE(d.cbAuto->isChecked()) << "a service starts with the system";
        EXPECT_TRUE(d.btnApply->isEnabled());
        clearCalls();
        QTest::mouseClick(d.btnApply, Qt::LeftButton);
        EXPECT_TRUE(d.Installed);
        EXPECT_FALSE(d.btnApply->isEnabled());
        const std::vector<std::string> c = calls();
        ASSERT_GE(c.size(), 4u);
        EXPECT_EQ(c[0], "pkexec " + helper() + " install " + bin + " " + project.projectFile() +
                            " firebird3.0.service enable");
        EXPECT_EQ(c[1], "systemctl daemon-reload");
        EXPECT_EQ(c[2], "systemctl enable VeranAcqServer.service");
        testing_support::grabToPng(&d, "service_dialog");
    }
    const std::string u = unit();
    EXPECT_NE(u.find("ExecStart=\"" + bin + "AcqServer\" \"${VERAN_PROJECT}\" DBConnectsCount=30 /service\n"),
              std::string::npos)
        << u;
    EXPECT_NE(u.find("After=network-online.target firebird3.0.service systemd-tmpfiles-setup.service\n"),
              std::string::npos);
    EXPECT_NE(u.find("Wants=network-online.target firebird3.0.service\n"), std::string::npos);
    EXPECT_NE(u.find("User=veran\n"), std::string::npos) << "its own unprivileged user, no desktop";
    EXPECT_NE(u.find("Type=notify\n"), std::string::npos);
    EXPECT_EQ(text(root + "etc/veran/acqserver.conf").find("VERAN_PROJECT=\"" + project.projectFile() + "\""),
              text(root + "etc/veran/acqserver.conf").find("VERAN_PROJECT="));
    EXPECT_NE(text(root + "etc/tmpfiles.d/veran.conf").find("d /run/veran 2770 root veran -"), std::string::npos);

    // Change: another dependency, no automatic start.
    {
        TfrmSvcCtrl d(options);
        d.show();
        EXPECT_TRUE(d.cbService->isChecked());
        EXPECT_TRUE(d.cbAuto->isChecked());
        EXPECT_EQ(d.edtFolder->text().toStdString(), bin) << "the folder part of the unit's command";
        d.cbDependency->setCurrentText("firebird.service");
        d.cbAuto->setChecked(false);
        clearCalls();
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        EXPECT_EQ(calls().front(), "pkexec " + helper() + " install " + bin + " " + project.projectFile() +
                                       " firebird.service disable");
    }
    EXPECT_NE(unit().find("After=network-online.target firebird.service systemd-tmpfiles-setup.service\n"),
              std::string::npos);

    // Remove: unchecking the service with automatic start writes the autostart entry instead.
    {
        TfrmSvcCtrl d(options);
        d.show();
        EXPECT_FALSE(d.cbAuto->isChecked());
        EXPECT_EQ(d.cbDependency->currentText(), "firebird.service");
        QTest::mouseClick(d.cbService, Qt::LeftButton, {}, QPoint(6, d.cbService->height() / 2));
        d.cbAuto->setChecked(true);
        clearCalls();
        QTest::mouseClick(d.btnApply, Qt::LeftButton);
        EXPECT_FALSE(d.Installed);
        EXPECT_EQ(calls()[0], "systemctl is-active VeranAcqServer.service");
        EXPECT_EQ(calls()[1], "pkexec " + helper() + " remove");
    }
    EXPECT_TRUE(unit().empty()) << "the unit file is gone";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(root + "etc/veran/acqserver.conf")));
    const std::string entry = text(root + "autostart/VeranAcqServer.desktop");
    EXPECT_NE(entry.find("Exec=\"" + bin + "AcqServer\" DBConnectsCount=30\n"), std::string::npos) << entry;
    // Opened again: not a service, starting at logon from the entry's folder.
    TfrmSvcCtrl d(options);
    d.show();
    EXPECT_FALSE(d.cbService->isChecked());
    EXPECT_TRUE(d.cbAuto->isChecked());
    EXPECT_EQ(d.edtFolder->text().toStdString(), bin);
}

TEST_F(ServiceTest, StartAppliesPendingChangesFirst) {
    platform::ServiceControl svc(options.Service);
    platform::ServiceConfig c{false, QString::fromStdString(bin), QString::fromStdString(project.projectFile()),
                              "firebird3.0.service"};
    svc.install(c);
    TfrmSvcCtrl d(options);
    d.show();
    ASSERT_TRUE(d.Installed);
    clearCalls();
    EXPECT_FALSE(d.btnStart->isEnabled()) << "no control library: the state group is disabled";
    d.Start();
    std::vector<std::string> cl = calls();
    ASSERT_GE(cl.size(), 2u);
    EXPECT_EQ(cl.front().rfind("pkexec " + helper() + " install", 0), 0u) << "applied, even with Применить off";
    EXPECT_EQ(cl.back(), "systemctl start VeranAcqServer.service");

    // Not a service: "Пуск" starts the folder's AcqServer as a program.
    svc.remove();
    TfrmSvcCtrl p(options);
    p.show();
    ASSERT_FALSE(p.Installed);
    clearCalls();
    p.Start();
    for (int i = 0; i < 50 && calls().empty(); ++i)
        processEvents(20);
    EXPECT_EQ(calls(), (std::vector<std::string>{"AcqServer DBConnectsCount=30"}));
    p.Stop();
    EXPECT_TRUE(log.contains("Функция не реализована"));
}

TEST_F(ServiceTest, TheHelperTakesOnlyCheckedArguments) {
    const std::string file = project.projectFile();
    const struct {
        std::vector<std::string> args;
        int code;
        const char *why;
    } cases[] = {
        {{"install", "opt/veran bin", file, "", "enable"}, 2, "a relative folder"},
        {{"install", root + "no such", file, "", "enable"}, 2, "a folder that does not exist"},
        {{"install", root, file, "", "enable"}, 2, "a folder without AcqServer"},
        {{"install", bin, root + "none.vpr", "", "enable"}, 2, "a project that does not exist"},
        {{"install", bin, bin + "../veran bin/../../" + "x", "", "enable"}, 2, "a path with .."},
        {{"install", bin, file, "a;b", "enable"}, 2, "a dependency that is no unit name"},
        {{"install", bin, file, "x y", "enable"}, 2, "a blank in the dependency"},
        {{"install", bin, file, "", "mask"}, 2, "another start type"},
        {{"install", bin, file + "\nExecStartPre=/bin/sh", "", "enable"}, 2, "a line break"},
        {{"remove", "/etc/passwd"}, 2, "remove takes nothing"},
        {{"exec", "/bin/sh"}, 2, "no other command"},
        {{"install", bin, file, "", "enable"}, 0, "an empty dependency is none"},
    };
    for (const auto &c : cases) {
        QStringList args;
        for (const std::string &a : c.args)
            args << QString::fromStdString(a);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VERAN_SERVICE_UNIT_FOLDER", options.Service.unitFolder);
        env.insert("VERAN_SERVICE_ENVIRONMENT_FILE", options.Service.environmentFile);
        env.insert("VERAN_SERVICE_SYSTEMCTL", options.Service.systemctl);
        env.insert("VERAN_SERVICE_TMPFILES", options.Service.tmpfilesEntry);
        p.setProcessEnvironment(env);
        p.start(options.Service.helper, args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), c.code) << c.why << ": " << p.readAllStandardError().toStdString();
        if (c.code != 0)
            EXPECT_TRUE(unit().empty()) << c.why;
    }
    EXPECT_NE(unit().find("After=network-online.target systemd-tmpfiles-setup.service\n"), std::string::npos);

    // Under pkexec the environment names no other place.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PKEXEC_UID", "1000");
    env.insert("VERAN_SERVICE_UNIT_FOLDER", QString::fromStdString(root + "elsewhere"));
    env.insert("VERAN_SERVICE_SYSTEMCTL", "/bin/false");
    p.setProcessEnvironment(env);
    p.start(options.Service.helper, {"install", "relative", "x", "", "enable"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
}

TEST_F(ServiceTest, TheRenderedUnitPassesSystemdsCheck) {
    platform::ServiceControl svc(options.Service);
    svc.install({true, QString::fromStdString(bin), QString::fromStdString(project.projectFile()), "firebird3.0.service"});
    if (QStandardPaths::findExecutable("systemd-analyze").isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("systemd-analyze", {"verify", QString::fromStdString(root + "etc/systemd/system/VeranAcqServer.service")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(p.readAll());
    // Only the lines about this unit count (the host's own units may have their own complaints).
    QStringList ours;
    for (const QString &l : out.split('\n'))
        if (l.contains("VeranAcqServer.service") && !l.contains("firebird3.0.service"))
            ours << l;
    EXPECT_TRUE(ours.isEmpty()) << out.toStdString();
}

// Debian's polkitd on a private system bus: the bus is dbus-daemon --system on an address of
// this test (DBUS_SYSTEM_BUS_ADDRESS), the daemon runs in a mount namespace of its own where the
// folders it reads hold the system's actions with the server's policy, and the server's rule.
class PrivatePolkit {
  public:
    ~PrivatePolkit() {
        for (QProcess *p : {&daemon_, &bus_}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
    }
    // False with the reason when the bus or the daemon does not come up.
    bool start(const QString &policy, const QString &rules, std::string &why) {
        ::chmod(dir_.path().c_str(), 0755); // the bus's and the daemon's accounts pass through
        const std::string actions = dir_.file("actions"), rulesDir = dir_.file("rules");
        QDir().mkpath(QString::fromStdString(actions));
        QDir().mkpath(QString::fromStdString(rulesDir));
        for (const QString &f : QDir("/usr/share/polkit-1/actions").entryList({"*.policy"}))
            QFile::copy("/usr/share/polkit-1/actions/" + f, QString::fromStdString(actions) + "/" + f);
        QFile::copy(policy, QString::fromStdString(actions) + "/" + QFileInfo(policy).fileName());
        QFile::copy(rules, QString::fromStdString(rulesDir) + "/" + QFileInfo(rules).fileName());
        for (const std::string &d : {actions, rulesDir}) {
            ::chmod(d.c_str(), 0755);
            for (const QString &f : QDir(QString::fromStdString(d)).entryList(QDir::Files))
                ::chmod((d + "/" + f.toStdString()).c_str(), 0644);
        }
        address_ = "unix:path=" + QString::fromStdString(dir_.file("system_bus_socket"));
        bus_.setProcessChannelMode(QProcess::MergedChannels);
        bus_.start("dbus-daemon", {"--system", "--nofork", "--nopidfile", "--address=" + address_});
        if (!bus_.waitForStarted(10000)) {
            why = "dbus-daemon does not start";
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
        daemon_.setProcessEnvironment(env);
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.setChildProcessModifier([actions, rulesDir] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(actions.c_str(), "/usr/share/polkit-1/actions", nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(rulesDir.c_str(), "/etc/polkit-1/rules.d", nullptr, MS_BIND, nullptr) != 0)
                ::_exit(126);
        });
        daemon_.start("/usr/lib/polkit-1/polkitd", {"--no-debug"});
        if (!daemon_.waitForStarted(10000)) {
            why = "polkitd does not start";
            return false;
        }
        // Up once it answers for the server's action.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && daemon_.state() == QProcess::Running) {
            if (run("pkaction", {"--action-id", "org.veran.acqserver.service-helper"}) == 0)
                return true;
            QThread::msleep(100);
        }
        why = "polkitd does not answer (exit code " + std::to_string(daemon_.exitCode()) +
              "): " + QString::fromUtf8(daemon_.readAll() + bus_.readAll()).toStdString();
        return false;
    }
    // pkcheck's exit code for the process and the action (0 authorised).
    int check(const QString &action, qint64 pid, const QStringList &details) const {
        QStringList args{"--action-id", action, "--process", QString::number(pid)};
        for (int i = 0; i + 1 < details.size(); i += 2)
            args << "--detail" << details[i] << details[i + 1];
        return run("pkcheck", args);
    }

  private:
    int run(const QString &program, const QStringList &args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        return p.exitCode();
    }
    testing_support::TempFolder dir_;
    QString address_;
    QProcess bus_, daemon_;
};

TEST_F(ServiceTest, PolkitdLetsTheGroupVeranRestartTheServerAndNoOneElse) {
    const QString policy = QString::fromStdString(std::string(VERAN_BIN_DIR) + "/polkit/org.veran.acqserver.service.policy");
    const QString rules = QString::fromStdString(std::string(VERAN_BIN_DIR) + "/polkit/49-veran-acqserver.rules");
    ASSERT_TRUE(QFile::exists(policy));
    ASSERT_TRUE(QFile::exists(rules));
    QProcess x;
    x.setProcessChannelMode(QProcess::MergedChannels);
    x.start("xmllint", {"--noout", "--dtdvalid", "/usr/share/polkit-1/policyconfig-1.dtd", policy});
    ASSERT_TRUE(x.waitForFinished(10000));
    EXPECT_EQ(x.exitCode(), 0) << x.readAll().toStdString();

    // The rule evaluated by polkitd for a member of group veran and for another account.
    ASSERT_EQ(::geteuid(), 0u) << "the accounts and the daemon's mount namespace need root";
    PrivatePolkit polkit;
    std::string why;
    ASSERT_TRUE(polkit.start(policy, rules, why)) << why;
    testing_support::TempAccount member, other(testing_support::TempAccount::Group::Own);
    ASSERT_TRUE(member.made() && other.made()) << "useradd failed";
    QProcess memberProcess, otherProcess;
    member.adopt(memberProcess);
    other.adopt(otherProcess);
    for (QProcess *p : {&memberProcess, &otherProcess}) {
        p->start("/bin/sleep", {"60"});
        ASSERT_TRUE(p->waitForStarted(5000));
    }
    const QString helper = "org.veran.acqserver.service-helper", units = "org.freedesktop.systemd1.manage-units";
    const struct {
        const char *name;
        const QString &action;
        QProcess &subject;
        QStringList details;
        bool allowed;
    } cases[] = {
        {"the helper, a member of veran", helper, memberProcess, {}, true},
        {"the helper, another account", helper, otherProcess, {}, false},
        {"restart of the server's unit, a member", units, memberProcess,
         {"unit", "VeranAcqServer.service", "verb", "restart"}, true},
        {"stop of the server's unit, a member", units, memberProcess, {"unit", "VeranAcqServer.service", "verb", "stop"},
         true},
        {"reload of the server's unit, a member", units, memberProcess,
         {"unit", "VeranAcqServer.service", "verb", "reload"}, false},
        {"restart of another unit, a member", units, memberProcess, {"unit", "ssh.service", "verb", "restart"}, false},
        {"restart of the server's unit, another account", units, otherProcess,
         {"unit", "VeranAcqServer.service", "verb", "restart"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int code = polkit.check(c.action, c.subject.processId(), c.details);
        if (c.allowed)
            EXPECT_EQ(code, 0);
        else // not authorised, or only with the administrator's password
            EXPECT_TRUE(code == 1 || code == 2) << code;
    }
    for (QProcess *p : {&memberProcess, &otherProcess}) {
        p->kill();
        p->waitForFinished(5000);
    }
}

// The state label against the real server: "ЗАПУСК..." for at most ten ticks, then the probe's
// answer; the probe thread ends when the dialog closes.
class ServiceStateTest : public CfgTest {};

TEST_F(ServiceStateTest, StateOfARunningAndOfAStoppedServer) {
    const uint16_t udp = testing_support::freeUdpPortPair(), tcp = testing_support::freeTcpPort();
    options.stationsMain =
        "MyName=Диспетчерская\r\nMyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(udp) + "\r\nQuanStations=0\r\n";
    options.stationSections.clear();
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "Имитатор", true));
    testing_support::TempFolder units;
    TfrmSvcCtrl::Options o;
    o.ProjectFile = project->file();
    o.ProgramFolder = std::string(VERAN_BIN_DIR) + "/";
    o.ControlHost = "127.0.0.1:" + std::to_string(tcp);
    o.Service.unitFolder = QString::fromStdString(units.path());
    o.Service.systemctl = "/bin/false";
    o.Service.autostartFolder = QString::fromStdString(units.path() + "autostart");
    {
        TfrmSvcCtrl d(o);
        d.show();
        ASSERT_TRUE(d.Probe) << "the control library is there";
        for (int i = 0; i < 100 && d.Probe->Probes == 0; ++i)
            processEvents(20);
        d.ShowServerState();
        EXPECT_EQ(d.lblState->text(), "НЕ ЗАПУЩЕН");
        // "ЗАПУСК..." holds ten ticks while nobody answers.
        d.Countdown = 10;
        d.lblState->setText("ЗАПУСК...");
        for (int i = 0; i < 10; ++i) {
            d.ShowServerState();
            EXPECT_EQ(d.lblState->text(), "ЗАПУСК...") << i;
        }
        d.ShowServerState();
        EXPECT_EQ(d.lblState->text(), "НЕ ЗАПУЩЕН");
        d.reject();
        EXPECT_FALSE(d.Probe) << "the probe thread ended with the dialog";
    }
    testing_support::ServerProcess server(project->file(),
                                          QStringList{"nosplash", "port=" + QString::number(tcp), "DBConnectsCount=2"});
    ASSERT_TRUE(server.waitStarted(30000)) << server.output();
    TfrmSvcCtrl d(o);
    d.show();
    for (int i = 0; i < 250 && !d.Probe->Reachable; ++i)
        processEvents(20);
    d.Countdown = 10;
    d.ShowServerState();
    EXPECT_EQ(d.lblState->text(), "РАБОТАЕТ") << "an answer ends the countdown";
    EXPECT_EQ(d.lblState->palette().color(QPalette::WindowText), QColor(0, 127, 0));
}

} // namespace
