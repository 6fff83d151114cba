// DemoReportsClient: a client of the report builder's server, as the HMI's report button drives
// it: Init on the project, the report by its GUID, formed without asking its interval, exported to
// .xlsx and .txt under the project's "JReports/Results"; the text is printed.
//   DemoReportsClient <project file> <report GUID>
#include "JReportsIpc.h"
#include "Platform/Cp1251.h"
#include "rep_IJReportsSrv_merged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

template <class R> R answer(QRemoteObjectPendingReply<R> reply, R failed) {
    return reply.waitForFinished(120000) ? reply.returnValue() : failed;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: DemoReportsClient <project file> <report GUID>\n");
        return 2;
    }
    const QString project = args[1], report = args[2];
    const QString results = QFileInfo(project).absolutePath() + "/JReports/Results/";
    jreports::JReportsClient client;
    QString error;
    if (!client.start(&error)) {
        std::fprintf(stderr, "the server did not start: %s\n", error.toUtf8().constData());
        return 1;
    }
    IJReportsSrvReplica *s = client.server();
    struct Step {
        const char *name;
        int result;
    } steps[] = {
        {"Init", answer(s->Init(project), 1)},
        {"LoadReport", answer(s->LoadReport(report), 1)},
        {"GenerateLoadedReportWoA", answer(s->GenerateLoadedReportWoA(0), 1)},
        {"ExpFormedRpToXLS", answer(s->ExpFormedRpToXLS(results + "Сменный рапорт.xlsx", 2), 1)},
        {"ExpFormedRpToTXT", answer(s->ExpFormedRpToTXT(results + "Сменный рапорт.txt", 2), 1)},
    };
    int rc = 0;
    for (const Step &st : steps) {
        std::printf("%s: %d\n", st.name, st.result);
        if (st.result != 0)
            rc = 1;
    }
    client.close();
    QFile text(results + "Сменный рапорт.txt");
    if (rc == 0 && text.open(QIODevice::ReadOnly)) {
        std::printf("%s\n", (results + "Сменный рапорт.xlsx").toUtf8().constData());
        std::printf("%s", platform::fromCp1251(text.readAll().toStdString()).c_str());
    }
    return rc;
}
