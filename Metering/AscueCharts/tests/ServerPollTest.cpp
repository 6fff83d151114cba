// The poll task window end to end: its requests are served by the acquisition server, which loads
// the meter poller through MODS.ini and polls the controller with the real driver in emulation.
#include "FrmTask.h"

#include "PassKit.h"
#include "Screenshot.h"
#include "ServerProcess.h"

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace duty_test;

namespace {

int32_t uspdOf(int32_t tu) { return tu == 11 || tu == 12 ? 1 : 0; }

std::string g_text;
const char *recordText(int32_t rec, int32_t) {
    g_text = platform::toCp1251(rec == 1 ? "УСПД 1" : rec == 11 ? "Ввод 1" : rec == 12 ? "Ввод 2" : "?");
    return g_text.c_str();
}
const char *pointName(int32_t rec) { return recordText(rec, 3); }

QString statusOf(TFmTask *w, int point) {
    for (size_t i = 0; i < w->Nodes().size(); ++i)
        if (w->Nodes()[i]->PointId == point)
            return w->Tree->topLevelItem(static_cast<int>(i))->text(2);
    return {};
}

TEST(PollTaskServer, RequestsOfTheWindowArePolledByTheServersMeterPoller) {
    PassProject p("EMULATE_GET_DATA=1\r\nCOMPort=1", "MaskTypSignal=-2144860160");
    p.prepareServer();

    fb::Attachment db;
    db.attach(p.f.dbFile, "SYSDBA", {}, "WIN1251");
    DispAPI = TASCUEAddonInit{};
    DispAPI.IBDBDisp = &db;
    DispAPI.GetIdUSPDbyIdTU = uspdOf;
    DispAPI.GetRecFieldValue = recordText;
    DispAPI.GetDefaultNameTU = pointName;
    DispAPI.IDFieldNameTU = 3;
    DispAPI.IDFieldNameUSPD = 1;

    testing_support::ServerProcess server(p.f.project.projectFile(), {"nosplash", "/ASCUECOM=3"});
    ASSERT_TRUE(server.waitStarted(30000)) << server.output();
    // The poller's first pass by its schedule, then the window's request.
    QElapsedTimer first;
    first.start();
    auto pollRow = [&] { return p.f.rows("SELECT POLL_STATE, POLL_RESULT, LAST_GOOD_POLL_TIME FROM USPDS WHERE ID_DOC_RECORD = 1"); };
    std::vector<std::string> before;
    while (first.elapsed() < 60000 && server.process().state() == QProcess::Running) {
        before = pollRow();
        if (!before.empty() && before[0].rfind("0|1|", 0) == 0)
            break;
        QThread::msleep(200);
    }
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before[0].rfind("0|1|", 0), 0u) << before[0] << "\n" << server.output();
    QPointer<TFmTask> w = FrmTask::Execute("11,12");
    ASSERT_TRUE(w);
    w->show();
    w->ActPollAll->trigger();
    w->TimerTimer();
    EXPECT_EQ(statusOf(w, 11), QStringLiteral("в очереди"));
    EXPECT_EQ(statusOf(w, 12), QStringLiteral("в очереди"));
    EXPECT_EQ(w->Tree->topLevelItem(0)->text(1) + "," + w->Tree->topLevelItem(1)->text(1), "Ввод 1,Ввод 2");

    // The window's own refresh follows the request until the server has polled it.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000 && w->IfTaskActive() && server.process().state() == QProcess::Running) {
        QThread::msleep(200);
        w->TimerTimer();
        QApplication::processEvents();
    }
    const std::string out = server.output();
    ASSERT_FALSE(w->IfTaskActive())
        << out << "\n"
        << p.f.rows("SELECT FORCED_POLL_REQ, POLL_STATE, COALESCE(POLL_RESULT, -9), COALESCE(POLL_PRIORITY, -9) FROM USPDS")
               .at(0);
    EXPECT_EQ(statusOf(w, 11), QStringLiteral("опрошен")) << out;
    EXPECT_EQ(statusOf(w, 12), QStringLiteral("опрошен")) << out;
    EXPECT_FALSE(w->Tree->topLevelItem(0)->text(3).isEmpty()); // the time of the poll
    EXPECT_EQ(w->Panels[2]->text(), QStringLiteral("опрошено: 2"));
    EXPECT_NE(QString::fromStdString(out).indexOf(QString::fromUtf8("Модуль DutyAscue загружен")), -1) << out;
    // The request is gone from the queue, the controller's poll is a good one and today's readings
    // of both points are stored.
    EXPECT_EQ(p.f.rows("SELECT FORCED_POLL_REQ, POLL_STATE, POLL_RESULT FROM USPDS WHERE ID_DOC_RECORD = 1"),
              (std::vector<std::string>{"0|0|1"}));
    const std::vector<std::string> after = pollRow();
    ASSERT_FALSE(after.empty());
    EXPECT_GT(after[0], before[0]) << before[0]; // a later good poll than the scheduled one
    EXPECT_FALSE(p.samples(100, 11).empty());
    testing_support::grabToPng(w.data(), "AscueCharts-poll-task-server");
    delete w.data();
    DispAPI = TASCUEAddonInit{};
    db.detach();
}

} // namespace
