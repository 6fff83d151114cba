// The program as a process: its start-up failures in both faces, the registration switches, the
// server face with a bodies double, the start and close events, the single running copy and the
// reports list that survives a kill.
#include "JReportsFixture.h"
#include "Rpstart.h"

#include "EmbeddedDb.h"
#include "JReportsIpc.h"
#include "Platform/Cp1251.h"
#include "Platform/Settings.h"
#include "Platform/SingleInstance.h"
#include "ReportsList.h"
#include "RightsProject.h"
#include "TempAccount.h"
#include "rep_IJReportsSrv_merged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRemoteObjectNode>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jreports_test {
namespace {

// The name may hold a subfolder: testmods/picker_full/ParamPicker.so is passed on as it stands and
// gives a path below binDir().
std::string bin(const std::string &name) {
    return testing_support::binDir() + "/" + name;
}

// A program folder: the test host as JReports, its action table and the libraries a case gives.
class ProgramFolder {
  public:
    // The host and its action table are real copies, while the libraries are only links to the
    // built ones, each pair giving the name in the folder first and the target below bin() second.
    // What copy and link return is not looked at, so a file that was not built shows later, as a
    // program that fails to start or reports a library it can't load.
    explicit ProgramFolder(const std::vector<std::pair<std::string, std::string>> &links) {
        const QString program = QString::fromStdString(dir.file("JReports"));
        QFile::copy(QString::fromStdString(bin("JReportsTestHost")), program);
        // Mode 0755: the copy has to be executable whatever mode it got from its source.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QFile::copy(QString::fromStdString(bin("JReports.actions")), QString::fromStdString(dir.file("JReports.actions")));
        for (const auto &[name, target] : links)
            QFile::link(QString::fromStdString(bin(target)), QString::fromStdString(dir.file(name)));
    }
    QString program() const { return QString::fromStdString(dir.file("JReports")); }
    testing_support::TempFolder dir;
};

// The full set for a start that succeeds. The failure cases don't write lists of their own but
// derive them from this one through replaced(), so a library added here reaches them too.
const std::vector<std::pair<std::string, std::string>> kAll = {{"Zuzudaz.so", "Zuzudaz.so"},
                                                               {"Events.so", "Events.so"},
                                                               {"JEventsCom", "JEventsCom"},
                                                               {"TPR_access.so", "TPR_access.so"},
                                                               {"ParamPicker.so", "ParamPicker.so"}};

// With no target the library is left out; with one it keeps its name and its place but links
// elsewhere. So replaced("Zuzudaz.so") gives four pairs, and replaced("ParamPicker.so",
// "testmods/picker_full/ParamPicker.so") gives five, the last under the usual name but with the
// test module behind it. A name that kAll does not hold changes nothing.
std::vector<std::pair<std::string, std::string>> replaced(const std::string &name, const std::string &target = {}) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto &l : kAll)
        if (l.first != name)
            out.push_back(l);
        else if (!target.empty())
            out.push_back({name, target});
    return out;
}

// A project the real libraries work on: users, events, one report.
class RealProject {
  public:
    // The user goes to the rights project. The start-up tests pass "Guest" to get a project on
    // which RunApplication is refused; the other tests keep "ADMIN".
    explicit RealProject(const std::string &user = "ADMIN") : rights(project, "JReports", true, user) {
        project.writeStations("MyName=Центральная\r\nQuanStations=0\r\n");
        project.makeFolder("Base");
        project.makeFolder("JReports/Templates");
        // The one guid names the template file and stands as the ID both in it and in the list
        // below, so the three have to change together.
        project.writeText("JReports/Templates/" + GuidFileName(guid).toStdString() + ".xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report ID=\"" + guid.toStdString() +
                              "\" Name=\"Сменный\" LinkToPsp=\"True\" NeedAffirmInt=\"True\"><Algoritms>"
                              "<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо1\"/></Algoritms></Report>\n",
                          true);
        // The names matter to the tests: the report sits in the branch "Цех", which makes
        // "Цех\Сменный" the name the server test loads by, and the kill test expects to find "Цех"
        // after the branch it adds.
        project.writeText("JReports/Templates/ReportsList.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReportsList><Branch Name=\"Цех\"><Report ID=\"" +
                              guid.toStdString() + "\" Name=\"Сменный\" Comments=\"\"/></Branch></ReportsList>\n",
                          true);
    }
    std::string file() const { return project.projectFile(); }
    QString qfile() const { return QString::fromStdString(file()); }
    // Members are built in the order they are declared here: rights takes project in its
    // initialiser, and the constructor's body writes guid into both files, so project must stay
    // ahead of rights. The text in quotes also appears in kTitle.
    testing_support::TempProject project{"Рапортный проект"};
    testing_support::RightsProject rights;
    const platform::Guid guid = platform::Guid::parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
};

// Headless, message boxes as log lines, and every other modal dialog answered with Cancel.
QProcessEnvironment programEnvironment() {
    // The copy starts from this process's own environment, so variables set here before the call
    // reach the started program as well.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VERAN_NO_MESSAGE_BOXES", "1");
    env.insert("JREPORTS_TEST_REJECT_DIALOGS", "1");
    return env;
}

struct RunResult {
    // False after a timeout and also when the program could not be started. A crash counts as
    // ended. The code says something only when this is true.
    bool ended = false;
    int code = -1;
    std::string output;
};

// Blocks without running this process's event loop, so it does not suit a test in which an object
// of this process has to answer the program meanwhile; waitForEnd() is for that. Both output
// channels arrive in one string in the order they are read.
RunResult run(const QString &program, const QStringList &args, const QProcessEnvironment &env, int timeoutMs = 90000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    RunResult r;
    r.ended = p.waitForFinished(timeoutMs);
    if (!r.ended) {
        // The second wait lets the killed process really finish, so that its output can be
        // collected and no running process is left when p is destroyed.
        p.kill();
        p.waitForFinished(5000);
    }
    r.code = p.exitCode();
    r.output = p.readAll().toStdString();
    return r;
}

// Runs until the output holds the text (or the process ends, or the time is up).
bool waitForOutput(QProcess &p, std::string &out, const std::string &text, int timeoutMs = 90000) {
    // The caller's string is kept and added to, never cleared. A text that an earlier call already
    // read is found at once, and the same string can be passed again to wait for a later line of
    // the same process.
    QElapsedTimer t;
    t.start();
    while (out.find(text) == std::string::npos && p.state() != QProcess::NotRunning && t.elapsed() < timeoutMs) {
        // Short waits of 100 ms, so that the end of the process and the time limit are noticed
        // even when nothing is written.
        p.waitForReadyRead(100);
        out += p.readAll().toStdString();
    }
    // The loop can stop because the process has ended, with its last lines still unread; without
    // this read a text written just before the end would be missed.
    out += p.readAll().toStdString();
    return out.find(text) != std::string::npos;
}

// Unlike run(), this keeps the test process's events going while it waits. The test with another
// account needs that, as its SingleInstance lives in this process.
bool waitForEnd(QProcess &p, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < timeoutMs)
        processEvents(20);
    return p.state() == QProcess::NotRunning;
}

// The texts of the events of a group in the project's events database, each with its length in
// bytes (the texts are stored in windows-1251, so a trailing blank shows in the length).
std::vector<std::string> groupEvents(const std::string &db, const std::string &group) {
    std::vector<std::string> out;
    // A database that does not exist yet counts as one without events, so waitForEvents() may
    // start asking before the file is there.
    if (!QFile::exists(QString::fromStdString(db)))
        return out;
    // LIST mode prints each column on a line of its own, as name, blanks and value, which is what
    // the loop below takes apart. The group name goes into the statement unchanged, so it must
    // hold no quote.
    const std::string text = platform::fromCp1251(testing_support::runIsql(
        db, "SET LIST ON;\nSELECT e.EVENT_TEXT, OCTET_LENGTH(e.EVENT_TEXT) AS L FROM LIST_EVENTS e JOIN GROUPS_LIST g"
            " ON g.GROUP_ID = e.GROUP_ID WHERE g.GROUP_NAME = '" + group + "' ORDER BY e.NUMBER;\n"));
    // Carries the text from one line to the next: a row prints EVENT_TEXT first and L after it,
    // and the L line completes the entry. Swapping the columns in the query would pair each length
    // with the text of the row before.
    std::string eventText;
    for (const QString &line : QString::fromStdString(text).split('\n')) {
        // Cuts the column name at the first blank and trims the padding. The trimming also takes a
        // blank that belongs to the text, hence the separate length.
        const QString value = line.section(' ', 1).trimmed();
        if (line.startsWith("EVENT_TEXT"))
            eventText = value.toStdString();
        else if (line.startsWith("L "))
            out.push_back(eventText + " / " + value.toStdString());
    }
    return out;
}

// Asks at most 150 times with 200 ms between, so about 30 seconds plus the queries. When the time
// is up it returns what there is, and the caller's comparison then shows the difference. More
// events than asked for are returned too, so a surplus one is not hidden.
std::vector<std::string> waitForEvents(const std::string &db, const std::string &group, size_t count) {
    std::vector<std::string> got;
    for (int i = 0; i < 150 && got.size() < count; ++i) {
        got = groupEvents(db, group);
        if (got.size() < count)
            processEvents(200);
    }
    return got;
}

// The title of a message box as the log shows it, with the project's name from RealProject. The
// picker's failures come under the title "JReports - Ошибка!" instead, so their cases below spell
// it out.
const std::string kTitle = "JReports - Рапортный проект: ";

TEST(JReportsProgram, StartUpFailuresOfTheUsersFace) {
    testing_support::PrivateSettings settings;
    const QProcessEnvironment env = programEnvironment();
    // Both projects serve several cases, which hold only pointers to them, so they have to outlive
    // the table.
    RealProject real, guest("Guest");
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> links;
        const RealProject *project;
        std::string message; // empty: none of the program's own
    } cases[] = {
        {"no rights library", replaced("Zuzudaz.so"), &real,
         kTitle + "Ошибка при загрузке библиотеки \"Zuzudaz.so\"."},
        {"RunApplication refused", kAll, &guest, ""},
        {"no events library", replaced("Events.so"), &real,
         kTitle + "Ошибка при выполнении опреации \"инициализация модуля \"Events.so\"\":\nОшибка при загрузке "
                  "библиотеки \"Events.so\"."},
        {"no archive reader", replaced("TPR_access.so"), &real, kTitle + "Ошибка при загрузке библиотеки TPR_access.so!"},
        {"no picker", replaced("ParamPicker.so"), &real,
         "JReports - Ошибка!: Ошибка при загрузке библиотеки выбора паспортов:\nНе удалось загрузить DLL ParamPicker.so"},
        {"picker not initialised", replaced("ParamPicker.so", "testmods/picker_full/ParamPicker.so"), &real,
         "JReports - Ошибка!: Ошибка при инициализации библиотеки выбора паспортов!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no link of the case before remains in it.
        ProgramFolder folder(c.links);
        const RunResult r = run(folder.program(), {c.project->qfile()}, env);
        ASSERT_TRUE(r.ended) << r.output;
        // The host writes this line once its window is up; its absence shows that the start was
        // given up before that, whichever message came with it.
        EXPECT_EQ(r.output.find("the window is shown"), std::string::npos) << r.output;
        // With no message given, the output must hold no box title of the program at all, not
        // merely a different text.
        if (!c.message.empty())
            EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        else
            EXPECT_EQ(r.output.find("JReports - "), std::string::npos) << r.output;
    }
}

// A client of the server face on a program folder.
struct Client {
    explicit Client(const QString &program) : client(program) {}
    jreports::JReportsClient client;
    // A reply that does not come in 120 seconds is recorded as a failure, yet the test goes on
    // with a default value. For an int that is 0, the same as a success, so the expectation here
    // is what tells the two apart.
    template <class R> R wait(QRemoteObjectPendingReply<R> reply) {
        EXPECT_TRUE(reply.waitForFinished(120000));
        return reply.returnValue();
    }
};

// Differs from the user's face in two ways: a failure comes back as 1 from Init while the process
// itself still ends with code 0, and a missing events library does not stop the server, so that
// case expects 0.
TEST(JReportsProgram, StartUpFailuresOfTheServerFace) {
    testing_support::PrivateSettings settings;
    RealProject real, guest("Guest");
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> links;
        const RealProject *project;
        int init;
    } cases[] = {
        {"no rights library", replaced("Zuzudaz.so"), &real, 1},
        {"RunApplication refused", kAll, &guest, 1},
        {"no events library: the server goes on", replaced("Events.so"), &real, 0},
        {"no archive reader", replaced("TPR_access.so"), &real, 1},
        {"no picker", replaced("ParamPicker.so"), &real, 1},
        {"picker not initialised", replaced("ParamPicker.so", "testmods/picker_full/ParamPicker.so"), &real, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder(c.links);
        Client cl(folder.program());
        // The environment and the channel mode take effect when the process is launched, so both
        // are set before start().
        cl.client.process().setProcessEnvironment(programEnvironment());
        cl.client.process().setProcessChannelMode(QProcess::MergedChannels);
        QString error;
        ASSERT_TRUE(cl.client.start(&error)) << error.toStdString();
        EXPECT_EQ(cl.wait(cl.client.server()->Init(c.project->qfile())), c.init);
        QProcess &p = cl.client.process();
        // Closed before the output is read, so that what the server writes on its way out is
        // searched as well.
        EXPECT_TRUE(cl.client.close());
        const std::string out = p.readAll().toStdString();
        EXPECT_EQ(p.exitCode(), 0) << out;
        // The bindings show nothing in this face.
        for (const char *shown : {"Ошибка при загрузке библиотеки \"", "Ошибка при выполнении опреации",
                                  "Ошибка при загрузке библиотеки TPR_access.so!"})
            EXPECT_EQ(out.find(std::string(kTitle) + shown), std::string::npos) << out;
    }
}

TEST(JReportsProgram, TheServerFaceHandsItsCallsToItsBodiesAndEndsWithItsClient) {
    testing_support::PrivateSettings settings;
    RealProject real;
    testing_support::TempFolder work;
    ProgramFolder folder(kAll);
    QProcessEnvironment env = programEnvironment();
    const QString journalFile = QString::fromStdString(work.file("journal.txt"));
    // Each call that reaches a body leaves a line with its arguments in this file; the end of the
    // test compares the whole list.
    env.insert("JREPORTS_TEST_JOURNAL", journalFile);
    Client cl(folder.program());
    cl.client.process().setProcessEnvironment(env);
    QString error;
    ASSERT_TRUE(cl.client.start(&error)) << error.toStdString();
    IJReportsSrvReplica *s = cl.client.server();
    const QString id = real.guid.toString();
    // A second client on the same socket is refused.
    {
        // Two outcomes pass: the connection is not made at all, or it is made but no source of the
        // server object appears within 2 seconds. The socket is declared before the node, so it is
        // destroyed after the node that uses it.
        QLocalSocket second;
        second.connectToServer(cl.client.socketPath());
        if (second.waitForConnected(2000)) {
            QRemoteObjectNode node;
            node.addClientSideConnection(&second);
            std::unique_ptr<IJReportsSrvReplica> other(node.acquire<IJReportsSrvReplica>(jreports::kJReportsSrvObject));
            EXPECT_FALSE(other->waitForSource(2000)) << "the second connection gets no server object";
        }
    }
    EXPECT_EQ(cl.wait(s->Init(real.qfile())), 0);
    EXPECT_EQ(cl.wait(s->LoadReport(id)), 0);
    EXPECT_EQ(cl.wait(s->GenerateLoadedReportWoA(0)), 0);
    // 42 for 41 shows that the argument got to the body and that both fields of the reply came
    // back through the socket.
    const ApplHandleReply h = cl.wait(s->GetApplHandle(41));
    EXPECT_EQ(h.Result(), 0);
    EXPECT_EQ(h.ApplHandle(), 42);
    EXPECT_EQ(cl.wait(s->LoadReportByString(id)), 0);
    EXPECT_EQ(cl.wait(s->LoadReportByName("Цех\\Сменный")), 0);
    // Answers of 1 among those of 0 show that the result really comes from the body and is not a
    // fixed value of the server face.
    EXPECT_EQ(cl.wait(s->LoadReportByName("Нет такого")), 1);
    EXPECT_EQ(cl.wait(s->ShowFormedReport()), 1);
    EXPECT_EQ(cl.wait(s->PrintFormedReport()), 1);
    EXPECT_EQ(cl.wait(s->SaveFormedRpToFile("/tmp/x.grw")), 0);
    EXPECT_EQ(cl.wait(s->ExpFormedRpToXLS("/tmp/x.xls", 2)), 0);
    EXPECT_EQ(cl.wait(s->ExpFormedRpToHTML("", 1)), 1);
    EXPECT_EQ(cl.wait(s->ExpFormedRpToTXT("/tmp/x.txt", 1)), 1) << "a body that raises answers 1";
    // The report asks for its interval even here; declined, the build answers 0 with nothing formed.
    EXPECT_EQ(cl.wait(s->GenerateLoadedReport(0)), 0);
    QProcess &p = cl.client.process();
    // Has to be read while the server runs: after the end QProcess gives 0.
    const qint64 pid = p.processId();
    cl.client.close();
    EXPECT_EQ(p.state(), QProcess::NotRunning) << "the server ends with its client";
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_NE(pid, 0);
    QFile j(journalFile);
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(j.readAll()).split('\n', Qt::SkipEmptyParts);
    // Order and arguments both count. The empty file name given to ExpFormedRpToHTML leaves two
    // blanks before its 1. Calls that answered 1 are listed like the others, and so is the one
    // whose body raised.
    EXPECT_EQ(lines, (QStringList{"Init " + real.qfile(), "LoadReport " + id, "GenerateLoadedReportWoA 0",
                                  "GetApplHandle 41", "LoadReportByString " + id, "LoadReportByName Цех\\Сменный",
                                  "LoadReportByName Нет такого", "ShowFormedReport", "PrintFormedReport",
                                  "SaveFormedRpToFile /tmp/x.grw", "ExpFormedRpToXLS /tmp/x.xls 2",
                                  "ExpFormedRpToHTML  1", "ExpFormedRpToTXT /tmp/x.txt 1", "GenerateLoadedReport 0"}));
    EXPECT_FALSE(QFile::exists(cl.client.socketPath()));
}

TEST(JReportsProgram, SigtermEndsAServerAndTheFolderOfItsSocketIsTheUsersOwn) {
    testing_support::PrivateSettings settings;
    ProgramFolder folder(kAll);
    Client cl(folder.program());
    cl.client.process().setProcessEnvironment(programEnvironment());
    QString error;
    ASSERT_TRUE(cl.client.start(&error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFileInfo(cl.client.socketPath()).absolutePath().toLocal8Bit().constData(), &st), 0);
    // The mask keeps the permission bits only, without the file type. 0700 means that no other
    // account can get through the folder to the socket.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::kill(static_cast<pid_t>(cl.client.process().processId()), SIGTERM);
    EXPECT_TRUE(cl.client.process().waitForFinished(30000));
    // SIGTERM is expected to lead to an orderly end with code 0.
    EXPECT_EQ(cl.client.process().exitCode(), 0);
}

TEST(JReportsProgram, RegistrationRecordWrittenRefreshedAndRemoved) {
    testing_support::PrivateSettings settings;
    const QProcessEnvironment env = programEnvironment();
    // The program itself, not the test host in a ProgramFolder: the record has to hold exactly
    // this path.
    const QString program = QString::fromStdString(bin("JReports"));
    const QString cls = "Software\\Classes\\CLSID\\{EF3C287B-8904-4FF9-80A0-7E852BB5D342}";
    for (const char *sw : {"/REGSERVER", "-regserver"}) {
        // Removed before each spelling of the switch; otherwise the second one would pass on the
        // record that the first one wrote.
        platform::RegistryKey("Software\\Classes").remove("CLSID/{EF3C287B-8904-4FF9-80A0-7E852BB5D342}");
        const RunResult r = run(program, {sw}, env);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(platform::RegistryKey(cls).readString("(Default)"), "ZOLVAR JReports COM-server") << sw;
        EXPECT_EQ(platform::RegistryKey(cls + "\\LocalServer32").readString("(Default)"), program + " /Automation");
        EXPECT_EQ(platform::RegistryKey(cls + "\\LocalServer32").readString("ThreadingModel"), "Apartment");
        EXPECT_EQ(platform::RegistryKey(cls + "\\ProgID").readString("(Default)"), "JReports.JReportsSrv");
        EXPECT_EQ(platform::RegistryKey(cls + "\\Version").readString("(Default)"), "1.0");
        EXPECT_EQ(platform::RegistryKey(cls + "\\Typelib").readString("(Default)"),
                  "{A87CF107-BB5F-4E6F-AF11-37ED0DD61691}");
        EXPECT_EQ(platform::RegistryKey("Software\\Classes\\JReports.JReportsSrv\\CLSID").readString("(Default)"),
                  "{EF3C287B-8904-4FF9-80A0-7E852BB5D342}");
        // The argument is not what comes back here: the registered program is. The record holds
        // the path followed by " /Automation", and the answer is the path alone.
        EXPECT_EQ(jreports::jreportsServerProgram("/nowhere"), program);
    }
    const RunResult u = run(program, {"/UNREGSERVER"}, env);
    EXPECT_EQ(u.code, 0);
    EXPECT_FALSE(platform::RegistryKey("Software\\Classes").subKeys().contains("JReports.JReportsSrv"));
    EXPECT_TRUE(platform::RegistryKey(cls).valueNames().isEmpty());
    EXPECT_TRUE(platform::RegistryKey(cls + "\\LocalServer32").valueNames().isEmpty());
    // A user's start refreshes the record (and ends here: no project).
    const RunResult start = run(program, {}, env);
    EXPECT_TRUE(start.ended);
    // The value was gone after /UNREGSERVER, so it can only have been written by the plain start,
    // which was given no switch.
    EXPECT_EQ(platform::RegistryKey(cls + "\\LocalServer32").readString("(Default)"), program + " /Automation");
}

TEST(JReportsProgram, TheUsersFaceNeverListensAndRegistersItsStartAndClose) {
    testing_support::PrivateSettings settings;
    RealProject real;
    ProgramFolder folder(kAll);
    testing_support::TempFolder work;
    const QString socket = QString::fromStdString(work.file("srv.sock"));
    QProcess p;
    p.setProcessEnvironment(programEnvironment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The socket is asked for on purpose: with the option on the command line, a missing file
    // shows that the user's face does not act on it.
    p.start(folder.program(), {real.qfile(), "--socket", socket});
    std::string out;
    ASSERT_TRUE(waitForOutput(p, out, "the window is shown")) << out;
    // Looked at only after the window line, when a listening program would already have made its
    // socket.
    EXPECT_FALSE(QFile::exists(socket)) << "an interactive copy serves no client";
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    // The close event is written as the program ends, so the database is read after that.
    ASSERT_TRUE(p.waitForFinished(60000));
    const std::vector<std::string> events =
        waitForEvents(real.rights.eventsFile(), "JREPORTS_START_STOP", 2);
    // "JReports - запуск " with its trailing blank: 18 bytes.
    EXPECT_EQ(events, (std::vector<std::string>{"JReports - запуск / 18", "JReports - закрытие приложения / 30"}));
}

TEST(JReportsProgram, AChangeOfTheTreeSurvivesAKill) {
    testing_support::PrivateSettings settings;
    RealProject real;
    ProgramFolder folder(kAll);
    QProcessEnvironment env = programEnvironment();
    // Makes the host add a branch by itself and then write the line waited for below. Killing
    // before that line would prove nothing.
    env.insert("JREPORTS_TEST_SCENARIO", "add-branch");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(folder.program(), {real.qfile()});
    std::string out;
    ASSERT_TRUE(waitForOutput(p, out, "the branch is added")) << out;
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    // SIGKILL can't be caught, so nothing can be saved on the way out: what the file holds now was
    // written when the branch was added.
    ASSERT_TRUE(p.waitForFinished(30000));
    // The next start reads the change.
    jreports::ReportsList list;
    ASSERT_TRUE(jreports::readReportsList(
        QString::fromStdString(real.project.path("JReports/Templates/ReportsList.xml")), list));
    // Two, because only the top level is counted; the report stays inside its branch. The new
    // branch comes first, ahead of "Цех".
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_TRUE(list.items[0].branch);
    EXPECT_EQ(list.items[0].name, "Добавлена");
    EXPECT_EQ(list.items[1].name, "Цех");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(real.project.path("JReports/Templates/ReportsList.~xml"))));
}

TEST(JReportsProgram, TheSingleRunningCopy) {
    testing_support::PrivateSettings settings;
    RealProject real;
    ProgramFolder folder(kAll);
    const QProcessEnvironment env = programEnvironment();
    EXPECT_EQ(jreports::InstanceName(real.file()).left(4), "JRep");
    {
        // OneCopy on: the second start ends at once and brings the first to the front.
        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(folder.program(), {real.qfile()});
        std::string out;
        ASSERT_TRUE(waitForOutput(first, out, "the window is shown")) << out;
        // The first copy goes on running during this call. The second has to end by itself: a
        // timeout would leave ended false.
        const RunResult second = run(folder.program(), {real.qfile()}, env, 60000);
        EXPECT_TRUE(second.ended);
        EXPECT_EQ(second.code, 0) << second.output;
        EXPECT_EQ(second.output.find("the window is shown"), std::string::npos) << second.output;
        // The same string is used again, so the output read so far is kept and only new lines are
        // waited for.
        EXPECT_TRUE(waitForOutput(first, out, "brought to the front by another start", 20000)) << out;
        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        // The first copy must be gone before the next block starts its own on the same project, or
        // that one would be refused.
        first.waitForFinished(60000);
    }
    {
        // OneCopy cleared in the running copy's settings dialog: written, yet a second start is
        // still refused while that copy, started under the rule, runs.
        QProcessEnvironment scenario = env;
        // Only the first copy gets the scenario; the second start below uses the plain
        // environment.
        scenario.insert("JREPORTS_TEST_SCENARIO", "clear-one-copy");
        QProcess first;
        first.setProcessEnvironment(scenario);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(folder.program(), {real.qfile()});
        std::string out;
        ASSERT_TRUE(waitForOutput(first, out, "the window is shown")) << out;
        // There is no further wait for this line, so it has to be written no later than the one
        // about the window.
        EXPECT_NE(out.find("the settings are written, OneCopy off"), std::string::npos) << out;
        QFile ini(QString::fromStdString(real.project.path("JReports/JReports.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        // The file stays in the project, and the next block relies on it, so the blocks can't
        // change places.
        EXPECT_TRUE(ini.readAll().contains("OneCopy=0\r\n"));
        const RunResult second = run(folder.program(), {real.qfile()}, env, 60000);
        EXPECT_TRUE(second.ended);
        EXPECT_EQ(second.code, 0) << second.output;
        EXPECT_EQ(second.output.find("the window is shown"), std::string::npos) << second.output;
        EXPECT_TRUE(waitForOutput(first, out, "brought to the front by another start", 20000)) << out;
        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        first.waitForFinished(60000);
    }
    {
        // After the restart the cleared rule is in force: both run (so also with the file's own "False").
        for (const char *value : {"", "False"}) {
            // The empty value leaves the file as the block before wrote it, with OneCopy=0.
            // "False" replaces the file, so that the word is tried as well as the digit.
            SCOPED_TRACE(value);
            if (*value)
                real.project.writeText("JReports/JReports.ini", std::string("[JRpsParams]\r\nOneCopy=") + value + "\r\n");
            // QProcess can be neither copied nor moved, so the vector holds pointers.
            std::vector<std::unique_ptr<QProcess>> copies;
            for (int i = 0; i < 2; ++i) {
                copies.push_back(std::make_unique<QProcess>());
                copies.back()->setProcessEnvironment(env);
                copies.back()->setProcessChannelMode(QProcess::MergedChannels);
                copies.back()->start(folder.program(), {real.qfile()});
                std::string out;
                EXPECT_TRUE(waitForOutput(*copies.back(), out, "the window is shown")) << out;
            }
            // The first copy is looked at after the second has shown its window, so both were up
            // together.
            for (auto &c : copies) {
                EXPECT_EQ(c->state(), QProcess::Running);
                ::kill(static_cast<pid_t>(c->processId()), SIGTERM);
                c->waitForFinished(60000);
            }
        }
    }
    // Two paths that differ only in letter case are two projects.
    testing_support::TempFolder base;
    for (const char *d : {"Proj", "proj"})
        QDir().mkpath(QString::fromStdString(base.path() + d));
    EXPECT_NE(jreports::InstanceName(base.path() + "Proj/p.vpr"), jreports::InstanceName(base.path() + "proj/p.vpr"));
    // Only the last 250 characters count.
    std::string longPart;
    // 13 parts of 20 letters with 12 slashes make 272 characters, and "/p.vpr" brings them to 278.
    // The A or B in front therefore lies outside the last 250, and the two names come out equal.
    for (int i = 0; i < 13; ++i)
        longPart += (i ? "/" : "") + std::string(20, char('a' + i));
    QDir().mkpath(QString::fromStdString(base.path() + "A/" + longPart));
    QDir().mkpath(QString::fromStdString(base.path() + "B/" + longPart));
    EXPECT_EQ(jreports::InstanceName(base.path() + "A/" + longPart + "/p.vpr"),
              jreports::InstanceName(base.path() + "B/" + longPart + "/p.vpr"));
    // "JRep" and the 250 characters kept: 254.
    EXPECT_EQ(jreports::InstanceName(base.path() + "A/" + longPart + "/p.vpr").size(), 4 + 250);
}

TEST(JReportsProgram, AStartOfAnotherAccountOnTheSameProjectIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a temporary account";
    const group *veran = ::getgrnam("veran");
    ASSERT_TRUE(veran) << "group veran is made by the set-up";
    testing_support::TempAccount account;
    ASSERT_TRUE(account.made());
    testing_support::TempFolder base;
    const std::string project = base.path() + "P/p.vpr";
    QDir().mkpath(QString::fromStdString(base.path() + "P"));
    {
        QFile f(QString::fromStdString(project));
        f.open(QIODevice::WriteOnly);
        f.write("VERAN project file\r\n[Info]\r\nProjectName=P\r\n");
    }
    // The other account reaches the project through its group. Without this its start could fail
    // on file access and never come to the check under test.
    testing_support::giveToGroup(base.path(), veran->gr_gid);
    // When a runtime folder is set, it has to be open to the group as well, since the started
    // program inherits the same variable.
    const std::string runtime = qEnvironmentVariable("VERAN_RUNTIME_DIR").toStdString();
    if (!runtime.empty())
        testing_support::giveToGroup(runtime, veran->gr_gid);
    // This process plays the first copy: it takes the name that the program works out for the same
    // project file.
    platform::SingleInstance first(jreports::InstanceName(project));
    ASSERT_TRUE(first.acquire());
    int messages = 0;
    QObject::connect(&first, &platform::SingleInstance::messageReceived, [&] { ++messages; });
    const std::string home = base.file("home");
    ::mkdir(home.c_str(), 0700);
    ::chown(home.c_str(), account.uid(), veran->gr_gid);
    QProcessEnvironment env = programEnvironment();
    // The inherited values belong to root, so the account gets its own home, with the
    // configuration and runtime folders in it.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home));
    env.insert("HOME", QString::fromStdString(home));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    account.adopt(p);
    p.start(QString::fromStdString(bin("JReports")), {QString::fromStdString(project)});
    // The wait runs this process's events, so a message sent to the first copy would be received
    // and counted.
    ASSERT_TRUE(waitForEnd(p, 60000));
    // A little more time for a message still on its way; without it the count of 0 could be taken
    // too early.
    processEvents(200);
    const std::string out = p.readAll().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out;
    EXPECT_EQ(messages, 0);
    // The account named is the one that holds the instance, here root, as the test is skipped for
    // anyone else.
    EXPECT_NE(out.find("the project is open under the account root"), std::string::npos) << out;
}

TEST(JReportsProgram, AutomationShowsNoMessageAndAnswersYes) {
    testing_support::PrivateSettings settings;
    // AutomationMode is shared by the whole process. The state is reset before the test, so that
    // earlier ones don't affect it, and again at the end, so that later ones don't start in
    // automation mode.
    ResetProcessState();
    AutomationMode = true;
    // Taken before the call: an unchanged count afterwards shows that no box was asked for, while
    // the text still went to the log under its title.
    const int asked = platform::messageBoxesAsked();
    testing_support::LogCapture lines;
    EXPECT_EQ(ReportMessageBox("Текст", "Ошибка!", platform::MB_YESNOCANCEL | platform::MB_ICONERROR), platform::IDYES);
    EXPECT_EQ(platform::messageBoxesAsked(), asked);
    EXPECT_TRUE(lines.contains("JReports - Ошибка!: Текст"));
    ResetProcessState();
}

} // namespace
} // namespace jreports_test
