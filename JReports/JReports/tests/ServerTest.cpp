// The server's own bodies driven from a client process: a real server started with "/Automation"
// on a project with two reports of the real common-information class, every call of the interface
// with its results, the dialogs it shows, and the files it prints, saves and exports read back.
#include "JReportsFixture.h"
#include "ServerFixture.h"

#include "JReportsIpc.h"
#include "Platform/Cp1251.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Workbook.h"
#include "RightsProject.h"
#include "RunProgram.h"
#include "rep_IJReportsSrv_merged.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <pugixml.hpp>
#include <sstream>

namespace jreports_test {
namespace {

namespace rp = platform::report;

class ServerProject {
  public:
    ServerProject() : rights(project, "JReports", true, "ADMIN") {
        project.writeStations("MyName=Центральная\r\nQuanStations=0\r\n");
        project.makeFolder("Base");
        for (const auto &[g, name, affirm] : {std::tuple{shift, "Сменный", true}, std::tuple{daily, "Суточный", false}})
            project.writeText("JReports/Templates/" + GuidFileName(g).toStdString() + ".xml", reportFile(g, name, affirm),
                              true);
        project.writeText("JReports/Templates/ReportsList.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReportsList><Branch Name=\"Цех\"><Report ID=\"" +
                              shift.toStdString() + "\" Name=\"Сменный\" Comments=\"\"/><Report ID=\"" +
                              daily.toStdString() + "\" Name=\"Суточный\" Comments=\"\"/></Branch></ReportsList>\n",
                          true);
        project.writeText("JReports/GridReport.ini", "[AddFormats]\r\nCount=1\r\nCategory0=1\r\nFormat0=0.000 кВт\r\n");
    }
    QString file() const { return QString::fromStdString(project.projectFile()); }
    QString path(const char *relative) const { return QString::fromStdString(project.path(relative)); }
    testing_support::TempProject project{"Рапортный проект"};
    testing_support::RightsProject rights;
    const platform::Guid shift = platform::Guid::parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    const platform::Guid daily = platform::Guid::parse("{1B2C3D4E-5F60-7182-93A4-B5C6D7E8F90A}");
};

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The displayed text of a worksheet cell.
QString cellText(const rp::Workbook &wb, int col, int row) {
    const rp::Worksheet &ws = wb.worksheet(0);
    const int r = ws.rangeIndexAt(col, row);
    return r < 0 ? QString() : ws.displayText(r);
}

// The lines a file gained since the last look.
class Tail {
  public:
    explicit Tail(QString path) : path_(std::move(path)) {}
    QStringList next() {
        const QByteArray all = readAll(path_);
        const QStringList out = QString::fromUtf8(all.mid(seen_)).split('\n', Qt::SkipEmptyParts);
        seen_ = all.size();
        return out;
    }

  private:
    QString path_;
    qsizetype seen_ = 0;
};

template <class R> R wait(QRemoteObjectPendingReply<R> reply) {
    EXPECT_TRUE(reply.waitForFinished(120000));
    return reply.returnValue();
}

TEST(JReportsServer, TheThirteenCallsOnARealProjectFromAClientProcess) {
    testing_support::PrivateSettings settings;
    ServerProject p;
    ServerFolder folder;
    testing_support::TempFolder work;
    const QString out = QString::fromStdString(work.path());
    const QString journalFile = out + "journal.txt", marker = out + "opened.txt", pdf = out + "print.pdf";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VERAN_NO_MESSAGE_BOXES", "1");
    env.insert("JREPORTS_TEST_REAL_BODIES", "1");
    // The test closes the confirmation and the preview; the progress window runs its build.
    env.insert("JREPORTS_TEST_REJECT_DIALOGS", "frmRpIntAffirm,frmRpPreview");
    env.insert("JREPORTS_TEST_JOURNAL", journalFile);
    env.insert("JREPORTS_TEST_OPEN_MARKER", marker);
    env.insert("JREPORTS_TEST_PRINT_PDF", pdf);
    const QByteArray gridIni = readAll(p.path("JReports/GridReport.ini"));

    jreports::JReportsClient client(folder.program());
    client.process().setProcessEnvironment(env);
    QString error;
    ASSERT_TRUE(client.start(&error)) << error.toStdString();
    IJReportsSrvReplica *s = client.server();
    Tail shown(journalFile), opened(marker);

    EXPECT_EQ(wait(s->LoadReport(p.shift.toString())), 1) << "nothing before Init";
    ASSERT_EQ(wait(s->Init(p.file())), 0);

    // The three loads: unknown GUIDs and names, a text that is no GUID.
    struct Load {
        const char *name;
        std::function<QRemoteObjectPendingReply<int>()> call;
        int result;
    } loads[] = {
        {"not a GUID", [&] { return s->LoadReportByString("abc"); }, 1},
        {"unknown GUID", [&] { return s->LoadReport(platform::Guid::create().toString()); }, 1},
        {"unknown name", [&] { return s->LoadReportByName("Нет такого"); }, 1},
        {"by string", [&] { return s->LoadReportByString(p.shift.toString()); }, 0},
        {"by caption", [&] { return s->LoadReportByName("Сменный"); }, 0},
        {"by path", [&] { return s->LoadReportByName("Цех\\Суточный"); }, 0},
    };
    for (const Load &l : loads)
        EXPECT_EQ(wait(l.call()), l.result) << l.name;

    // Nothing formed yet: every show, print, save and export answers 1.
    const QString grw = out + "a/b/c/рапорт.grw";
    auto formedCalls = [&] {
        return std::vector<int>{wait(s->ShowFormedReport()), wait(s->PrintFormedReport()),
                                wait(s->SaveFormedRpToFile(grw)), wait(s->ExpFormedRpToXLS(out + "x.xls", 2)),
                                wait(s->ExpFormedRpToHTML(out + "x.html", 2)), wait(s->ExpFormedRpToTXT(out + "x.txt", 2))};
    };
    EXPECT_EQ(formedCalls(), std::vector<int>(6, 1));
    EXPECT_FALSE(QFile::exists(grw));

    // The client's window in, the server's out: the same window each time.
    const ApplHandleReply h1 = wait(s->GetApplHandle(0));
    const ApplHandleReply h2 = wait(s->GetApplHandle(0x5A00001));
    EXPECT_EQ(h1.Result(), 0);
    EXPECT_EQ(h2.Result(), 0);
    EXPECT_NE(h1.ApplHandle(), 0);
    EXPECT_EQ(h1.ApplHandle(), h2.ApplHandle());

    // Only ShowProgress 1 shows the progress window; "Суточный" asks no confirmation.
    shown.next();
    for (int flag : {0, 1, 2}) {
        EXPECT_EQ(wait(s->GenerateLoadedReport(flag)), 0) << flag;
        EXPECT_EQ(shown.next(), flag == 1 ? QStringList{"shown frmWaitFormRep"} : QStringList{}) << flag;
    }

    // Show (the preview closed by the test), print, save and the three exports.
    EXPECT_EQ(wait(s->ShowFormedReport()), 0);
    EXPECT_EQ(shown.next(), QStringList{"shown frmRpPreview"});
    EXPECT_EQ(wait(s->PrintFormedReport()), 0);
    int code = -1;
    const QString printed = testing_support::runProgram("/usr/bin/pdftotext", {pdf, "-"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(printed.contains("Суточный")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("ADMIN")) << printed.toStdString();

    EXPECT_EQ(wait(s->SaveFormedRpToFile("")), 1);
    EXPECT_EQ(wait(s->SaveFormedRpToFile(grw)), 0);
    rp::Workbook back;
    ASSERT_TRUE(rp::loadGrw(grw, back, &error)) << error.toStdString();
    EXPECT_EQ(cellText(back, 0, 0), "Суточный");
    EXPECT_EQ(cellText(back, 1, 1), "ADMIN");

    struct Export {
        const char *name;
        std::function<QRemoteObjectPendingReply<int>(const QString &, int)> call;
        QString file, written;
        int openDoc;
    } exports[] = {
        {"spreadsheet", [&](const QString &f, int o) { return s->ExpFormedRpToXLS(f, o); }, out + "x/y/рапорт.xls",
         out + "x/y/рапорт.xlsx", 2},
        {"html", [&](const QString &f, int o) { return s->ExpFormedRpToHTML(f, o); }, out + "h/рапорт.html",
         out + "h/рапорт.html", 1},
        {"text", [&](const QString &f, int o) { return s->ExpFormedRpToTXT(f, o); }, out + "t/u/рапорт.txt",
         out + "t/u/рапорт.txt", 1},
    };
    for (const Export &e : exports) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(wait(e.call(QString(), 1)), 1);
        EXPECT_EQ(wait(e.call(e.file, e.openDoc)), 0);
        EXPECT_TRUE(QFile::exists(e.written));
        EXPECT_EQ(opened.next(), e.openDoc == 1 ? QStringList{e.written} : QStringList{});
    }
    const QJsonObject cells = xlsxCells(out + "x/y/рапорт.xlsx");
    EXPECT_EQ(cells.value("A1").toString(), "Суточный");
    EXPECT_EQ(cells.value("B2").toString(), "ADMIN");
    EXPECT_EQ(testing_support::runProgram("/usr/bin/xmllint", {"--html", "--noout", out + "h/рапорт.html"}, &code), "");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readAll(out + "t/u/рапорт.txt"), QByteArray::fromStdString(platform::toCp1251("Суточный\r\nПользователь\tADMIN\r\n")));

    // A failed export answers 1 and leaves what was there: the target is a folder with a file.
    QDir().mkpath(out + "busy.html");
    QFile keep(out + "busy.html/keep");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("kept");
    keep.close();
    EXPECT_EQ(wait(s->ExpFormedRpToHTML(out + "busy.html", 2)), 1);
    EXPECT_EQ(readAll(out + "busy.html/keep"), "kept");

    // Another report loaded: nothing formed. Formed without its confirmation, then the current
    // report loaded again keeps what it formed; a declined confirmation keeps it too.
    EXPECT_EQ(wait(s->LoadReport(p.shift.toString())), 0);
    EXPECT_EQ(formedCalls(), std::vector<int>(6, 1));
    shown.next();
    EXPECT_EQ(wait(s->GenerateLoadedReportWoA(0)), 0);
    EXPECT_EQ(shown.next(), QStringList{}) << "never asked";
    EXPECT_EQ(wait(s->LoadReport(p.shift.toString())), 0);
    EXPECT_EQ(wait(s->SaveFormedRpToFile(grw)), 0);
    EXPECT_EQ(wait(s->GenerateLoadedReport(0)), 0);
    EXPECT_EQ(shown.next(), QStringList{"shown frmRpIntAffirm"});
    EXPECT_EQ(wait(s->ShowFormedReport()), 0) << "the earlier result stays";
    ASSERT_TRUE(rp::loadGrw(grw, back, &error));
    EXPECT_EQ(cellText(back, 0, 0), "Сменный");

    QProcess &proc = client.process();
    EXPECT_TRUE(client.close());
    EXPECT_EQ(proc.exitCode(), 0);
    // The project's user formats were read at Init, so the end of the session keeps them.
    EXPECT_EQ(readAll(p.path("JReports/GridReport.ini")), gridIni);
}

} // namespace
} // namespace jreports_test
