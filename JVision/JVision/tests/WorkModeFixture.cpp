/*
 * Builds a complete throwaway project for the work-mode tests: configuration files, a rights
 * database, a server process and the main window. The constructor writes the files and runs the
 * setup tool; tests then add mimics and options, start the server and call open(), which reads
 * what was written. The event reader queries the project's own database, so tests can compare what
 * was really logged. close() undoes open() and resets global program flags, which outlive a
 * fixture and would leak into the next test.
 */
#include "WorkModeTest.h"

#include "AutoLoadedBpl.h"
#include "MOClasses.h"

#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTimer>
#include <iostream>

namespace wmtest {

namespace {

// The tests rely on these values: passport 2 holds a constant 20, the discrete passport 3 holds 0,
// and passport 1 is a ramp that keeps changing. A counter refers to passport 2 as $00$01$01$0002.
const char *kCatalogue = R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc>
  <PasspType Id="1" Name="Расчётные параметры">
    <Group Id="1" Name="Котельная">
      <Passport Id="1" Cipher="R1" Name="Пила" Kind="1" Signal="ramp" Period="2" Min="0" Max="100" Update="50"/>
      <Passport Id="2" Cipher="W1" Name="Уставка" Kind="1" Value="20"/>
      <Passport Id="3" Cipher="D1" Name="Насос" Kind="2" Value="0"/>
    </Group>
  </PasspType>
</TagCalc>
)";

std::string bin(const std::string &name) { return testing_support::binDir() + "/" + name; }

// The answers to the tool's prompts go through standard input, which is then closed so that a
// further prompt meets end of input instead of waiting. A failed start, a run over 60 seconds or a
// non-zero exit code records a non-fatal test failure with the tool's merged output, and the
// caller continues.
bool zuzudazSetup(const std::string &projectFile, const QStringList &args, const std::string &input) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(bin("ZuzudazSetup")), QStringList{QString::fromStdString(projectFile)} + args);
    p.write(input.data(), qint64(input.size()));
    p.closeWriteChannel();
    const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << p.readAll().toStdString();
    return ok;
}

} // namespace

// The first group carries the whole number in hex, the last two digits only its low byte: 101
// gives {00000065-0000-4000-8000-00000000A065}.
QString guidOf(int n) { return QString::asprintf("{%08X-0000-4000-8000-00000000A0%02X}", n, n & 0xFF); }

QString mimicXml(const MimicSpec &m) {
    // The ampersand goes first, otherwise the one in a fresh &lt; would be escaped again. Only the
    // mimic's name passes through here; extraHead, groups and the counters' texts are inserted as
    // they are and must already be valid XML.
    auto esc = [](QString s) { return s.replace("&", "&amp;").replace("<", "&lt;"); };
    QString x = QStringLiteral("<Mnemo ID=\"") + m.guid + QStringLiteral("\"><Name>") + esc(m.name) +
                QStringLiteral("</Name><Comments></Comments>");
    x += m.extraHead;
    // The head's other elements with their usual values unless the mimic gives its own.
    const std::pair<const char *, const char *> defaults[] = {
        {"BkColor", "16777215"}, {"BkFileName", ""},        {"Engineering", "False"}, {"Width", "400"},
        {"Height", "300"},       {"StretchBk", "False"},    {"Scaleable", "True"},    {"LastEditTime", "46021.5"},
        {"LastEditUser", "Unknown"}, {"NeverStop", "False"}, {"NeverUnload", "False"}, {"PopUp", "False"},
        {"AutoLoad", "False"},   {"ScreenCenter", "False"}, {"PopUpMax", "False"},    {"TileBk", "False"}};
    // The test is for the literal opening tag, so extraHead must write an element as
    // <NeverStop>True</NeverStop> to replace its default.
    for (const auto &[flag, value] : defaults)
        if (!m.extraHead.contains(QLatin1String("<") + QLatin1String(flag) + QLatin1String(">")))
            x += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(flag), QLatin1String(value));
    x += QStringLiteral("<ParamList/><Controls>");
    for (const Counter &c : m.counters)
        x += QStringLiteral("<Control ClassID=\"%1\"><ID>%2</ID><Left>%3</Left><Top>%4</Top><Width>30</Width>"
                            "<Height>20</Height><Name>%5</Name><Properties><Passp>%6</Passp><Group>%7</Group>"
                            "<RefuseStop>%8</RefuseStop></Properties></Control>")
                 .arg(QLatin1String(counterClass()), c.id, QString::number(c.left), QString::number(c.top), c.name,
                      c.passp, QString::number(c.group), c.refuseStop ? "True" : "False");
    x += QStringLiteral("</Controls><Groups>") + m.groups + QStringLiteral("</Groups></Mnemo>");
    return x;
}

WorkProject::WorkProject(bool userWithAllRights) {
    port = testing_support::freeUdpPortPair();
    project.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) + "\r\nTimeOut=300");
    project.writeText("AcqServer/TagCalc.xml", kCatalogue);
    project.writeEventsConfig();
    project.makeFolder("Base");
    project.makeFolder("JVision/Mnemos");
    const std::string pf = project.projectFile();
    // The order matters: the database and its administrator must exist before --as can use that
    // account, and the program is registered before rights on it are granted.
    zuzudazSetup(pf, {"--create-database", "DB\\Users.fdb", "--add-user", "Админ", "--admin"}, "админ-пароль\n");
    zuzudazSetup(pf, {"--as", "Админ", "--register", QString::fromStdString(bin("JVision"))}, "админ-пароль\n");
    if (userWithAllRights)
        zuzudazSetup(pf, {"--default-user", "Админ"}, "админ-пароль\n");
    else {
        QStringList ops{"--as", "Админ", "--add-user", "Оператор"};
        // Everything but DC, AC and EngMnem.
        for (const char *a : {"RunApplication", "RunCopy", "CloseApplication", "EditMode", "EditAdvancedMode", "ScrMode"})
            ops << "--grant" << "JVision" << a << "Оператор";
        ops << "--default-user" << "Оператор";
        zuzudazSetup(pf, ops, "админ-пароль\nоператор\nоператор\n");
    }
    packages = std::make_unique<jvtest::PackageFolder>(std::vector<std::string>{"TestLive"});
    // A modal dialog would block a test in its nested event loop. The timer still fires inside
    // that loop and rejects the dialog, so code under test sees a cancelled answer.
    modalCanceller.setInterval(100);
    QObject::connect(&modalCanceller, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    modalCanceller.start();
}

WorkProject::~WorkProject() {
    close();
    stopServer();
}

void WorkProject::addMimic(const MimicSpec &m) {
    // Drops the braces: the 36 characters after the first one name the file.
    const QString file = "JVision/Mnemos/" + m.guid.mid(1, 36) + ".xml";
    project.writeText(file.toStdString(), mimicXml(m).toStdString(), true);
}

void WorkProject::writeOptions(const std::string &options) {
    QFile f(QString::fromStdString(project.projectFile()));
    f.open(QIODevice::Append);
    f.write(("\r\n[Options]\r\n" + options + "\r\n").c_str());
}

bool WorkProject::startServer() {
    // The new process is created before the old pointer is released, so call stopServer() first
    // when restarting on the same port.
    server = std::make_unique<testing_support::ServerProcess>(project.projectFile());
    return server->waitStarted();
}

void WorkProject::stopServer() { server.reset(); }

bool WorkProject::open() {
    // Binding happens once and lasts until close(); a second open() only replaces the form.
    if (!libraries) {
        CreateJVControl(std::string(VERAN_BIN_DIR) + "/testmods/none/AlarmClient.so");
        SetMOPackageHost(JVControl());
        CreateGlobVars();
        if (!LoadDarivevODE() || !EventsDLL::LoadEventsDLL() || !ParamPickerInstance().Loaded() ||
            !AcqSrvClntDLL::BindAcqSrvClnt() ||
            !(tprLibrary.empty() ? TPR_access_DLL::BindTprAccess() : TPR_access_DLL::BindTprAccessFrom(tprLibrary)))
            return false;
        libraries = true;
    }
    jv::Program().FirstCopy = true;
    // Destroys the previous form before the next is constructed, so two never exist together.
    form.reset();
    form = std::make_unique<TMainForm>();
    // The project is opened by the explicit call below, whose result the test needs, not by the
    // form's timer.
    form->StartTimer.stop();
    form->resize(1000, 700);
    jvtest::LogLines log;
    const bool ok = form->OpenProject(QString::fromStdString(project.projectFile()));
    if (!ok)
        for (const std::string &l : log.lines())
            std::cerr << l << "\n";
    if (ok) {
        form->show();
        jv::Program().StartupComplete = true;
    }
    return ok;
}

void WorkProject::close() {
    if (form) {
        form->CloseProject();
        form.reset();
    }
    // A test that closed the main window ended the program (the application's exit); outside a
    // running application loop that leaves every later event loop of this process, and so every
    // modal dialog, returning at once. One application loop that ends at once clears it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    jv::Program().StartupComplete = false;
    jv::Program().AdjustMode = false;
    jv::Program().PlaybackMode = false;
    jv::Program().PlaybackModeMirror = false;
    if (libraries) {
        // Roughly the reverse of the binding in open(). The host group is deleted while the
        // acquisition client is still bound, and the package host pointer is cleared before the
        // control it points to is freed.
        FreeParamPicker();
        TPR_access_DLL::UnbindTprAccess();
        if (JVControl())
            JVControl()->DeleteHostGroup();
        AcqSrvClntDLL::UnbindAcqSrvClnt();
        EventsDLL::FreeEventsDLL();
        FreeDarivevODE();
        FreeGlobVars();
        SetMOPackageHost(nullptr);
        FreeJVControl();
        libraries = false;
    }
}

std::vector<std::string> WorkProject::events(const std::string &group) const {
    std::vector<std::string> out;
    const std::string db = project.path("Base/Events.fdb");
    // The database may not exist yet; an empty result lets waitForEvents() keep polling.
    if (!QFile::exists(QString::fromStdString(db)))
        return out;
    const std::string text = platform::fromCp1251(testing_support::runIsql(
        db, "SET LIST ON;\nSELECT e.EVENT_TEXT, e.USER_NAME FROM LIST_EVENTS e JOIN GROUPS_LIST g"
            " ON g.GROUP_ID = e.GROUP_ID WHERE UPPER(g.GROUP_NAME) = UPPER('" +
                group + "') ORDER BY e.NUMBER;\n"));
    std::string eventText;
    for (const QString &line : QString::fromStdString(text).split('\n')) {
        // LIST mode prints one column per line as a name, padding and the value. Cutting at the
        // first space and trimming leaves the value; USER_NAME comes second in the SELECT, so it
        // completes the entry as "text / user".
        const QString value = line.section(' ', 1).trimmed();
        if (line.startsWith("EVENT_TEXT"))
            eventText = value.toStdString();
        else if (line.startsWith("USER_NAME"))
            out.push_back(eventText + " / " + value.toStdString());
    }
    return out;
}

std::vector<std::string> WorkProject::waitForEvents(const std::string &group, size_t count) const {
    std::vector<std::string> got;
    // Gives up after 100 tries with 200 ms pauses, about 20 seconds plus query time. The result
    // may then be shorter than count, so callers check its size.
    for (int i = 0; i < 100 && got.size() < count; ++i) {
        got = events(group);
        if (got.size() < count)
            spin(200);
    }
    return got;
}

// The index follows the order of the mimic's objects and must not be negative. A null mimic or an
// index past the end, as with an unloaded mimic's empty list, gives null.
QObject *WorkProject::counter(TMnemo *m, int index) {
    if (!m || index >= int(m->Objects.size()))
        return nullptr;
    return m->Objects[size_t(index)]->Control;
}

} // namespace wmtest
