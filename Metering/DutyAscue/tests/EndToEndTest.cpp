// End to end: the acquisition server loads DutyAscue through MODS.ini beside the events server and
// the archive reader on the embedded databases; the real controller driver in emulation polls one
// controller with two metering points.
#include "PassKit.h"

#include "EmbeddedDb.h"
#include "ServerProcess.h"
#include "PollQueue.h"

#include "Platform/Cp1251.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

using namespace duty_test;

namespace {

TEST(DutyAscueEndToEnd, TheServerPollsAnEmulatedControllerAndStoresItsValues) {
    PassProject p("EMULATE_GET_DATA=1\r\nCOMPort=1", "MaskTypSignal=-2144860160");
    p.prepareServer();

    bool polled = false;
    std::string output;
    {
        testing_support::ServerProcess server(p.f.project.projectFile(), {"nosplash", "/ASCUECOM=3"});
        ASSERT_TRUE(server.waitStarted(30000)) << server.output();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 90000 && !polled && server.process().state() == QProcess::Running) {
            QThread::msleep(200);
            const auto r = p.f.rows("SELECT POLL_STATE, POLL_RESULT FROM USPDS WHERE ID_DOC_RECORD = 1");
            polled = !r.empty() && r[0] == "0|1";
        }
        QThread::msleep(300);
        output = server.output();
    }
    const QString out = QString::fromStdString(output);
    ASSERT_TRUE(polled) << output;
    EXPECT_TRUE(out.contains(QString::fromUtf8("Модуль DutyAscue загружен"))) << output;

    // The queue row, the document and today's readings of both points.
    EXPECT_EQ(p.f.rows("SELECT POLL_RESULT, POLL_COM_PORT, LAST_GOOD_POLL_TIME IS NOT NULL FROM USPDS"),
              (std::vector<std::string>{"1|3|1"}));
    fb::Attachment db;
    db.attach(p.f.dbFile, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    const std::string doc = dutyascue::ReadPollResults(tr, 1);
    EXPECT_NE(doc.find("<Indications><TU_11 DateTime=\""), std::string::npos) << doc;
    EXPECT_NE(doc.find("<TU_12 DateTime=\""), std::string::npos) << doc;
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    const auto rows = p.f.rows("SELECT DISTINCT ID_DOC_RECORD FROM INDICATORS WHERE IND_DATE = ? ORDER BY 1",
                               {fb::Date{int32_t(std::floor(dutyascue::dutyClock().Now())) + fb::kDateOfTDateTimeZero}});
    EXPECT_EQ(rows, (std::vector<std::string>{"11", "12"})) << today;
    // Archive samples at {0, 221, 100, point}.
    EXPECT_FALSE(p.samples(100, 11).empty());
    EXPECT_FALSE(p.samples(100, 12).empty());
    // The module's group in the events database (names kept upper-case there) carries the port.
    fb::Attachment ev;
    ev.attach(p.f.project.path("Base/Events.fdb"), "SYSDBA", {}, "NONE");
    std::string groups;
    for (const fb::Row &r : ev.query("SELECT GROUP_NAME, GROUP_DESCRIPTION FROM GROUPS_LIST ORDER BY GROUP_NAME"))
        groups += platform::fromCp1251(fb::asText(r[0]) + "|" + fb::asText(r[1])) + "\n";
    EXPECT_NE(groups.find("DUTYASCUE3|Диспетчер-АСКУЭ (COM3)\n"), std::string::npos) << groups;
    EXPECT_NE(groups.find("TUEVENTS|Журнал событий счётчиков\n"), std::string::npos) << groups;
}

} // namespace
