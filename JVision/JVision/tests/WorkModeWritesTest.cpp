// Passport writes through the host against the real server and rights.
#include "WorkModeTest.h"

#include "ProjectOptions.h"

#include <atomic>
#include <cmath>

using namespace wmtest;

namespace {

TPasspHead head(uint16_t number) { return TPasspHead{0, 1, 1, number}; }
int prop(QObject *o, const char *name) { return o ? o->property(name).toInt() : -1; }

} // namespace

namespace {

std::string namesOf(uint16_t number, std::string *cipher = nullptr) {
    TPasspInfo info;
    const TPasspHead h = head(number);
    const bool known = JVControl()->GetPasspInfo(&h, &info);
    if (cipher)
        *cipher = info.Cipher.toStdString();
    if (!known)
        return {};
    return (info.StationName + "/" + info.PasspTypeName + "/" + QString::number(number)).toStdString();
}

} // namespace

TEST(WorkMode, WritesThroughTheHostWithTheRealServer) {
    WorkProject w;
    // A long period: only the re-poll after a write can bring the new value soon.
    w.writeOptions("ControlTimeOut=2\r\nPollingPeriod=60000");
    w.addMimic({guidOf(1), "A", {{guidOf(101), "Уставка", "$00$01$01$0002", 0}}, {}, {}});
    ASSERT_TRUE(w.startServer()) << w.server->output();
    ASSERT_TRUE(w.open());
    ProjectTreeForm()->TryShowMnemo(w.mimic(1)->ID);
    QObject *setpoint = w.counter(w.mimic(1), 0);
    ASSERT_TRUE(waitFor([&] { return prop(setpoint, "LastState") == 0; }));
    T_JVControl *host = JVControl();

    struct Case {
        const char *name;
        std::function<bool(TPassp *, QString &)> write;
        bool discrete;
        float value;
        const char *valueText;
    } cases[] = {
        {"WritePassport", [host](TPassp *p, QString &r) { return host->WritePassport(p, r); }, false, 35.5f, "35.5"},
        {"WritePasWOPM", [host](TPassp *p, QString &r) { return host->WritePasWOPM(p, r, 0); }, false, 0.1f, "0.1"},
        {"WriteP skip, login mode 1", [host](TPassp *p, QString &r) { return host->WriteP(p, r, 1, true); }, false,
         42.f, "42"},
        {"WritePassport discrete", [host](TPassp *p, QString &r) { return host->WritePassport(p, r); }, true, 1,
         "\"1\""},
    };
    size_t expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t number = c.discrete ? 3 : 2;
        TPassp p = writeRecord(number, c.discrete, c.value);
        QString result;
        const int before = prop(setpoint, "NormalCount");
        EXPECT_TRUE(c.write(&p, result));
        EXPECT_EQ(result, QStringLiteral("OK"));
        std::string cipher;
        const std::string names = namesOf(number, &cipher);
        const auto events = w.waitForEvents("Zolvar_Control", ++expected);
        ASSERT_EQ(events.size(), expected);
        EXPECT_EQ(events.back().substr(0, events.back().find(" (")),
                  "В паспорт \"" + cipher + "\" записано значение " + c.valueText);
        if (!c.discrete) {
            // Polled again at once: the new value shows without waiting for the period.
            EXPECT_TRUE(waitFor([&] { return std::abs(setpoint->property("LastValue").toDouble() - c.value) < 1e-4; }, 20000));
            EXPECT_GT(prop(setpoint, "NormalCount"), before);
        }
    }

    // From another thread: no rights dialog, the write on the calling thread.
    std::atomic<int> outcome{-1};
    std::thread worker([&] {
        TPassp p = writeRecord(2, false, 7.25f);
        outcome = host->WritePassportFromThread(&p) ? 1 : 0;
    });
    ASSERT_TRUE(waitFor([&] { return outcome.load() >= 0; }));
    worker.join();
    EXPECT_EQ(outcome.load(), 1);
    EXPECT_EQ(w.waitForEvents("Zolvar_Control", ++expected).size(), expected);

    // History view refuses; the box of a FromThread call becomes a log line off the main thread.
    jv::Program().PlaybackMode = true;
    jv::Program().PlaybackModeMirror = true;
    TPassp p = writeRecord(2, false, 1);
    QString result;
    EXPECT_FALSE(host->WritePassport(&p, result));
    EXPECT_EQ(result, QStringLiteral("В режиме просмотра истории управление запрещено"));
    {
        jvtest::LogLines log;
        std::thread t([&] { EXPECT_FALSE(host->WritePassportFromThread(&p)); });
        t.join();
        EXPECT_TRUE(log.contains("В режиме просмотра истории управление запрещено"));
    }
    jv::Program().PlaybackMode = false;
    jv::Program().PlaybackModeMirror = false;

    // A time-out of 0 fails in the client library, with a debug event.
    ProjectOptions().ControlTimeOut = 0;
    EXPECT_FALSE(host->WritePassport(&p, result));
    EXPECT_EQ(result, QStringLiteral("Время ожидания ответа задано меньше 1 секунды"));
    ASSERT_FALSE(w.waitForEvents("Zolvar_Debug", 1).empty());
    EXPECT_NE(w.events("Zolvar_Debug").back().find("(Время ожидания ответа задано меньше 1 секунды)"), std::string::npos);
    ProjectOptions().ControlTimeOut = 1;

    // An unknown passport fails in the station-number form when the picker does not know it.
    ASSERT_TRUE(namesOf(99).empty()) << "the project's picker knows passport 99";
    TPassp unknown = writeRecord(99, false, 1);
    EXPECT_FALSE(host->WritePassport(&unknown, result));
    const auto debug = w.waitForEvents("Zolvar_Debug", 2);
    ASSERT_GE(debug.size(), 2u);
    EXPECT_EQ(debug.back().rfind("В паспорт (Станция 0/Тип 1/Идентификатор 99) не удалось записать 1 (", 0), 0u)
        << debug.back();

    // The server gone: no answer.
    w.stopServer();
    EXPECT_FALSE(host->WritePassport(&p, result));
    EXPECT_EQ(result, QStringLiteral("Нет ответа от СДД"));
}

TEST(WorkMode, WritesOfAUserWithoutControlRights) {
    WorkProject w(false);
    w.addMimic({guidOf(1), "A", {}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    T_JVControl *host = JVControl();
    TPassp p = writeRecord(2, false, 5);
    QString result;
    // Refused silently with login mode 1; the login offered otherwise is cancelled.
    EXPECT_FALSE(host->WritePas(&p, result, 1));
    EXPECT_EQ(result, QStringLiteral("Аутентификация - Управление запрещено"));
    EXPECT_FALSE(host->WritePassport(&p, result));
    EXPECT_EQ(result, QStringLiteral("Аутентификация - Управление запрещено"));
    // Without the rights check the write goes through, and is logged with its passport.
    jvtest::LogLines log;
    EXPECT_TRUE(host->WriteP(&p, result, 1, true));
    EXPECT_TRUE(log.contains("write without a rights check to passport $00$01$01$0002"));
    EXPECT_FALSE(host->WritePFromThread(&p, 1, false));
}
