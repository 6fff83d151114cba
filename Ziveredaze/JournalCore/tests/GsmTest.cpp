// The GSM route end to end: a scripted modem on a socat pty, and behind it after CONNECT the
// scripted meters of the runtime's tests or a UM-31 device.
#include "PollKit.h"

#include "ModemPeer.h"
#include "TestPeers.h"

#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

using namespace polltest;
using jltest::PtyPair;
using jltest::PythonPeer;

namespace {

// Writes the clock in the order second, minute, hour, a fixed 1, day, month, four-digit year and a
// flag that is 0 in daylight time and 1 otherwise. 09:30:05 on 15 January 2026 in standard time
// gives [5,30,9,1,15,1,2026,1].
std::string clockJson(const QDateTime &d) {
    return "[" + std::to_string(d.time().second()) + "," + std::to_string(d.time().minute()) + "," +
           std::to_string(d.time().hour()) + ",1," + std::to_string(d.date().day()) + "," +
           std::to_string(d.date().month()) + "," + std::to_string(d.date().year()) + "," +
           (d.isDaylightTime() ? "0" : "1") + "]";
}

// Keeps the order of the output and cuts the prefix off, so the result can be compared with a
// whole list of expected commands. A prefix found further inside a line does not count, because
// the search is allowed to match at position 0 only.
std::vector<std::string> linesStarting(const std::string &out, const std::string &prefix) {
    std::vector<std::string> r;
    std::istringstream in(out);
    std::string l;
    while (std::getline(in, l))
        if (l.rfind(prefix, 0) == 0)
            r.push_back(l.substr(prefix.size()));
    return r;
}

class JlogicGsm : public ::testing::Test {
  protected:
    // Runs before each test of the suite, so a test gets the same library folder and emulation
    // setting whatever ran before it.
    void SetUp() override {
        useBinFolder();
        SetJlogicEmulation(false);
    }
};

// Two meter scripts of different types sit on pseudo-terminals of their own, and the modem script
// joins them to the line after CONNECT. One controller reads both in a single call, so the test
// covers the switch from one meter type to the next as well.
TEST_F(JlogicGsm, MetersThroughTheModem) {
    PtyPair m230, set4;
    ASSERT_TRUE(m230.ok() && set4.ok());
    const QDateTime now = QDateTime::currentDateTime();
    // The raw numbers are chosen to come out as the values checked below. Of [129,16,39] the top
    // bit of 129 is the sign and the rest is 1 * 65536 + 39 * 256 + 16 = 75536, hence -755.36.
    // [0,60,90] is 90 * 256 + 60 = 23100, hence 231.00.
    PythonPeer merc("meters_merc230.py",
                    {QString::fromStdString(m230.b()),
                     QString::fromStdString("{\"address\":7,\"password\":\"010101010101\",\"clock\":" + clockJson(now) +
                                            ",\"instant\":{\"0\":[129,16,39],\"17\":[0,60,90]},"
                                            "\"energy\":{\"0,0\":[1500500,0,300000,0],\"64,0\":[12500,0,2500,0]}}")});
    // Here the last two bytes go high byte first, unlike the other meter: [129,2,3] is 65536 + 2 *
    // 256 + 3 = 66051 with the sign bit set, hence -66.051. The password is given as the hex of
    // the characters that tu() gets below.
    PythonPeer set(
        "meters_set4tm.py",
        {QString::fromStdString(set4.b()),
         QString::fromStdString("{\"address\":8,\"password\":\"313233343536\",\"clock\":" + clockJson(now) +
                                ",\"instant\":{\"0\":[129,2,3]},\"energy\":{\"5,0,0\":[10000,0,30000,0]}}")});
    ASSERT_TRUE(merc.ok() && set.ok());
    // The number has to match the port given to the controller, since the modem publishes its
    // pseudo-terminal under that port's environment variable.
    Modem modem(5);
    // The keys are the meters' addresses. The modem gets the a() ends of the pairs because the
    // meter scripts hold the b() ends.
    ASSERT_TRUE(
        modem.start("{\"dials\":[\"CONNECT\"],\"meters\":{\"7\":\"" + m230.a() + "\",\"8\":\"" + set4.a() + "\"}}"));

    // The number is punctuated on purpose: the log shows it as typed, while the dial command must
    // carry only the plus and the digits.
    JLOGIC_USPD u = uspd(1, "+7 (912) 345-67-89");
    TJlogicCntrl c(&u, 5);
    c.SetTiming(shortTiming());
    LogLines log;
    c.SetLogCallback(log.callback());
    JLOGIC_TU m = tu(1, 7, 0x1 | 0x2 | 0x800 | 0x80000), s = tu(3, 8, 0x1 | 0x800, 0, "123456");
    // With 5000 the raw energies 10000 and 30000 come out as 1.0 and 3.0, that is raw / (2 *
    // 5000).
    s.Const = 5000;
    // Entries go in before Build, then come InitController and Run. The address given here is used
    // again for ReadValuesTU, so the descriptors stay in place until the values are read.
    ASSERT_EQ(c.AddTU(&m, 1, nullptr), 0);
    ASSERT_EQ(c.AddTU(&s, 2, nullptr), 0);
    ASSERT_TRUE(c.Build());
    ASSERT_TRUE(c.InitController());
    c.Run();
    // The results are read only after the poll has ended; an assertion stops the test here if it
    // has not.
    ASSERT_TRUE(waitFinished(c));
    EXPECT_TRUE(c.Success()) << log.all();
    EXPECT_EQ(c.LastStatus(), "Опрос завершен");
    EXPECT_TRUE(log.has("Установка соединения с номером +7 (912) 345-67-89"));
    EXPECT_TRUE(log.has("Соединение установлено, начинаем опрос"));
    EXPECT_TRUE(log.has("Опрос счетчиков Меркурий 230"));
    EXPECT_TRUE(log.has("Опрос счетчиков СЭТ-4ТМ"));
    // Each meter type reports its own total, so two types with one meter each give this line twice
    // rather than one "2 из 2".
    EXPECT_EQ(log.count("Получены данные со счетчиков: 1 из 1"), 2) << log.all();

    JLOGIC_VALUES v{};
    ASSERT_TRUE(c.ReadValuesTU(&m, &v, 0, 0));
    EXPECT_EQ(v.Valid, 1);
    EXPECT_NEAR(cellFloat(v.Instant[0]), -755.36f, 1e-3); // P
    EXPECT_NEAR(cellFloat(v.Instant[12]), 231.0f, 1e-3);  // Ua
    EXPECT_EQ(v.Instant[15].Quality, 0);                  // no currents asked
    EXPECT_FLOAT_EQ(cellFloat(v.Energy[0][0]), 1500.5f);
    EXPECT_FLOAT_EQ(cellFloat(v.Energy[0][1]), 300.0f);
    EXPECT_FLOAT_EQ(cellFloat(v.Energy[0][4]), 12.5f);
    // 1500.5 since reset less 12.5 for the day is 1488.0, and for the next cell 300.0 - 2.5 =
    // 297.5.
    EXPECT_FLOAT_EQ(cellFloat(v.Energy[0][16]), 1488.0f); // start of day: since reset less the day
    EXPECT_FLOAT_EQ(cellFloat(v.Energy[0][17]), 297.5f);
    EXPECT_EQ(v.Energy[1][0].Quality, 0);
    EXPECT_EQ(ParamCellText(v.Energy[0][16]), "1488.000");

    JLOGIC_VALUES w{};
    ASSERT_TRUE(c.ReadValuesTU(&s, &w, 0, 0));
    EXPECT_EQ(w.Valid, 1) << modem.finish();
    EXPECT_NEAR(cellFloat(w.Instant[0]), -66.051f, 1e-3);
    EXPECT_FLOAT_EQ(cellFloat(w.Energy[0][0]), 1.0f);
    EXPECT_FLOAT_EQ(cellFloat(w.Energy[0][1]), 3.0f);

    // The output can be fetched once, since finish() lets go of the script, so it is kept for both
    // the comparison and the failure text.
    const std::string out = modem.finish();
    // The whole conversation in order: set-up, dialling, the escape back to command mode, hang-up
    // and reset. The script prints a carriage return as a backslash and an r, hence the doubled
    // backslash.
    EXPECT_EQ(linesStarting(out, "CMD "),
              (std::vector<std::string>{"AT&D2\\r", "ATD+79123456789\\r", "+++", "ATH\\r", "ATZ\\r"}))
        << out;
    // The controller keeps its last command with a real carriage return, not the printed form.
    EXPECT_EQ(c.ModemCommand(), "ATZ\r");
    merc.finish(3000);
    set.finish(3000);
}

// Each row runs a complete poll against a new modem. No meter answers in any of them, so the rows
// differ in the last status, the number of calls and the closing commands.
TEST_F(JlogicGsm, ModemAnswers) {
    struct Row {
        const char *name;
        // The modem's answers, one for each dial. Rows that must give up still have a CONNECT left
        // at the end, so one call too many would connect and show up in the checks.
        std::string dials;
        // Calls are always redials plus one in this table. NO CARRIER and NO DIALTONE are dialled
        // again, up to three calls in all; BUSY, NO ANSWER and silence end the attempt after the
        // first.
        int calls;
        bool connected;
        const char *status; // the last status of the link
        int redials;
    } rows[] = {
        {"connect", "[\"CONNECT\"]", 1, true, "Опрос завершен неудачно", 0},
        {"no carrier twice", "[\"NO CARRIER\",\"NO CARRIER\",\"CONNECT\"]", 3, true, "Опрос завершен неудачно", 2},
        {"no dialtone always", "[\"NO DIALTONE\",\"NO DIALTONE\",\"NO DIALTONE\",\"CONNECT\"]", 3, false,
         "Нет ответа (NO DIALTONE)", 2},
        {"busy", "[\"BUSY\",\"CONNECT\"]", 1, false, "Нет ответа (BUSY)", 0},
        {"no answer", "[\"NO ANSWER\",\"CONNECT\"]", 1, false, "Нет ответа (NO ANSWER)", 0},
        {"silence", "[\"\",\"CONNECT\"]", 1, false, "Вышло время ожидания ответа модема", 0},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.name);
        Modem modem(6);
        ASSERT_TRUE(modem.start("{\"dials\":" + r.dials + "}"));
        JLOGIC_USPD u = uspd(2, "8-900");
        TJlogicCntrl c(&u, 6);
        c.SetTiming(shortTiming());
        LogLines log;
        c.SetLogCallback(log.callback());
        JLOGIC_TU m = tu(1, 7, 0x800); // no meter behind the modem
        ASSERT_EQ(c.AddTU(&m, 1, nullptr), 0);
        ASSERT_TRUE(c.Build());
        ASSERT_TRUE(c.InitController());
        c.Run();
        ASSERT_TRUE(waitFinished(c));
        EXPECT_FALSE(c.Success()); // nothing answered behind the modem either way
        EXPECT_EQ(c.LastStatus(), r.status) << log.all();
        // The text names 10 seconds although shortTiming() cuts the real pause to 50 ms, so the
        // count can be checked without the wait.
        EXPECT_EQ(log.count("Повтор попытки дозвона через 10 сек."), r.redials);
        EXPECT_EQ(log.has("Соединение установлено, начинаем опрос"), r.connected);
        EXPECT_EQ(log.count("Установка соединения с номером 8-900"), r.calls);
        const std::string out = modem.finish();
        const auto cmds = linesStarting(out, "CMD ");
        std::vector<std::string> want{"AT&D2\\r"};
        for (int i = 0; i < r.calls; ++i)
            want.push_back("ATD8900\\r");
        // The escape and the hang-up are expected even when no connection came about; only the
        // reset depends on it.
        want.push_back("+++");
        want.push_back("ATH\\r");
        if (r.connected)
            want.push_back("ATZ\\r");
        EXPECT_EQ(cmds, want) << out;
        // The port was closed: another opener gets it.
        EXPECT_EQ(QProcess::execute("flock", {"-n", QString::fromStdString(modem.line()), "true"}), 0);
    }
}

TEST_F(JlogicGsm, APortHeldElsewhereIsRefused) {
    Modem modem(9);
    ASSERT_TRUE(modem.start("{\"dials\":[\"CONNECT\"]}"));
    QProcess holder;
    holder.start("flock", {QString::fromStdString(modem.line()), "sleep", "60"});
    // A started process does not yet mean a held lock, which is why the loop below probes until a
    // second locker fails. It tries at most 200 times with 10 ms between tries, so a lock that
    // never comes cannot hang the test.
    ASSERT_TRUE(holder.waitForStarted());
    // The holder has the lock once a second locker is refused.
    for (int i = 0; i < 200 && QProcess::execute("flock", {"-n", QString::fromStdString(modem.line()), "true"}) == 0;
         ++i)
        QThread::msleep(10);
    JLOGIC_USPD u = uspd(1, "1");
    TJlogicCntrl c(&u, 9);
    c.SetTiming(shortTiming());
    JLOGIC_TU m = tu(1, 7, 0x800);
    ASSERT_EQ(c.AddTU(&m, 1, nullptr), 0);
    ASSERT_TRUE(c.Build());
    ASSERT_TRUE(c.InitController());
    c.Run();
    ASSERT_TRUE(waitFinished(c));
    EXPECT_FALSE(c.Success());
    EXPECT_EQ(c.LastStatus(), "Ошибка при открытии COM-порта 9");
    holder.kill();
    holder.waitForFinished(5000);
    // Refusal has to come before the first modem command, so not even the set-up command may reach
    // the line.
    EXPECT_TRUE(linesStarting(modem.finish(), "CMD ").empty());
}

// ---- UM-31 ----

struct Um31Run {
    std::string out;
    // In the order of the serials; the entry of the other kind, when asked for, is the last.
    std::vector<JLOGIC_VALUES> values;
    bool success = false;
    std::string status;
    std::string log;
};

// Runs one whole poll of a UM-31 behind the modem and copies out everything the tests check,
// because the modem and the controller end with this function. It uses EXPECT throughout, as
// ASSERT needs a function that returns nothing.
Um31Run runUm31(int port, const std::string &um31Json, const std::string &password, std::vector<uint32_t> serials,
                bool otherEntry = false) {
    Um31Run r;
    Modem modem(port);
    EXPECT_TRUE(modem.start("{\"dials\":[\"CONNECT\"],\"um31\":" + um31Json + "}"));
    // The device's password travels in the concentrator address field of the descriptor.
    JLOGIC_USPD u = uspd(4, "555", password);
    TJlogicCntrl c(&u, port);
    c.SetTiming(shortTiming());
    LogLines log;
    c.SetLogCallback(log.callback());
    std::vector<JLOGIC_TU> tus;
    tus.reserve(serials.size() + 1);
    for (uint32_t s : serials) {
        tus.push_back(tu(5, 0, 0x800 | 0x200000));
        tus.back().Um31Serial = s;
    }
    if (otherEntry)
        tus.push_back(tu(1, 1, 0x800));
    // Addresses are taken only after the last push_back, so the vector can no longer move the
    // entries the controller was given.
    for (auto &t : tus)
        EXPECT_EQ(c.AddTU(&t, 1, nullptr), 0);
    EXPECT_TRUE(c.Build());
    EXPECT_TRUE(c.InitController());
    c.Run();
    EXPECT_TRUE(waitFinished(c));
    r.success = c.Success();
    r.status = c.LastStatus();
    for (auto &t : tus) {
        JLOGIC_VALUES v{};
        // The read succeeds for a failed poll too; whether there is data shows in Valid and in the
        // Quality of the cells.
        EXPECT_TRUE(c.ReadValuesTU(&t, &v, 0, 0));
        r.values.push_back(v);
    }
    r.out = modem.finish();
    r.log = log.all();
    return r;
}

// Gives the expected command as the modem script prints it, with each newline turned into a
// backslash and an n. Kind 0 asks for the current values and a month number from 1 to 12 for that
// month.
std::string cmdText(const std::string &password, int kind) {
    std::string t;
    Um31Command(password, kind, t);
    std::string r;
    for (char ch : t)
        r += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    return r;
}

TEST_F(JlogicGsm, Um31CurrentAndMonthValues) {
    // The first serial has leading zeros and must still match the entry 312. Its tariff 1 value is
    // there to show that an unrequested tariff is left out.
    const std::string current =
        um31Answer(um31Block("0000312", "<A+0\n1500500<\n<R+0\n250<\n<A+1\n7<\n") + um31Block("777", "<A+0\n9<\n"));
    // The month value comes under the tag MA+0 in one block and A+0 in the other; both must end in
    // the same cell, 1400000 as 1400.0 and 8 as 0.008.
    const std::string month = um31Answer(um31Block("312", "<MA+0\n1400000<\n") + um31Block("777", "<A+0\n8<\n"));
    Um31Run r =
        runUm31(11, "{\"current\":" + jsonText(current) + ",\"month\":" + jsonText(month) + "}", "pw", {312, 777});
    EXPECT_TRUE(r.success) << r.log;
    EXPECT_EQ(r.status, "Опрос завершен");
    const auto cmds = linesStarting(r.out, "UM31 ");
    ASSERT_EQ(cmds.size(), 3u) << r.out;
    EXPECT_EQ(cmds[0].rfind("pw,SETDATETIME=", 0), 0u);
    EXPECT_EQ(cmds[1], cmdText("pw", 0));
    EXPECT_EQ(cmds[2], cmdText("pw", QDate::currentDate().month()));
    EXPECT_TRUE(r.log.find("Получены данные с 2 из 2 устройств") != std::string::npos) << r.log;
    const JLOGIC_VALUES &a = r.values[0];
    EXPECT_EQ(a.Valid, 1);
    // The read time is the one in the header of the device's answer, not the time of the poll, and
    // is compared without a time zone shift.
    EXPECT_EQ(platform::qDateTimeFromDateTime(a.ReadTime), QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58), Qt::UTC));
    EXPECT_FLOAT_EQ(cellFloat(a.Energy[0][0]), 1500.5f);
    EXPECT_FLOAT_EQ(cellFloat(a.Energy[0][1]), 0.25f);
    EXPECT_FLOAT_EQ(cellFloat(a.Energy[0][20]), 1400.0f); // the month's A+ from the month answer
    EXPECT_EQ(a.Energy[1][0].Quality, 0);                 // no tariff blocks asked
    for (auto &cell : a.Instant)
        EXPECT_EQ(cell.Quality, 0);
    EXPECT_EQ(a.ClockDiff.Quality, 0);
    EXPECT_FLOAT_EQ(cellFloat(r.values[1].Energy[0][0]), 0.009f);
    EXPECT_FLOAT_EQ(cellFloat(r.values[1].Energy[0][20]), 0.008f);
}

TEST_F(JlogicGsm, Um31Failures) {
    const std::string good = um31Answer(um31Block("312", "<A+0\n1000<\n"));
    struct Row {
        const char *name;
        std::string um31;
        std::string password;
        // An unusable answer is asked for again: four times for the current values and three for
        // the month. The comma row expects none, because a comma separates the password from the
        // command and such a password is refused before anything is sent.
        int currentTries, monthTries;
        const char *log;
    } rows[] = {
        {"silent device", "{}", "pw", 4, 3, "Получены данные с 0 из 1 устройств"},
        {"wrong checksum", "{\"badcrc\":true,\"current\":" + jsonText(good) + ",\"month\":" + jsonText(good) + "}",
         "pw", 4, 3, "Получены данные с 0 из 1 устройств"},
        {"serial 12 is not 312", "{\"current\":" + jsonText(good) + ",\"month\":" + jsonText(good) + "}", "pw", 4, 3,
         "Получены данные с 0 из 1 устройств"},
        {"comma in the password", "{\"current\":" + jsonText(good) + "}", "pw,SETDATETIME=", 0, 0,
         "Недопустимый пароль УМ-31"},
    };
    for (auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The serial is picked by the row's name, so renaming that row changes what it tests. 12
        // is the tail of 312 and must not match it.
        const uint32_t serial = std::string(row.name).find("12 is") != std::string::npos ? 12 : 312;
        Um31Run r = runUm31(12, row.um31, row.password, {serial});
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.status, "Опрос завершен неудачно");
        EXPECT_NE(r.log.find(row.log), std::string::npos) << r.log;
        const auto cmds = linesStarting(r.out, "UM31 ");
        int cur = 0, mon = 0;
        for (auto &c : cmds) {
            cur += c.find("READCURR") != std::string::npos;
            mon += c.find("READMONTH=") != std::string::npos;
        }
        EXPECT_EQ(cur, row.currentTries);
        EXPECT_EQ(mon, row.monthTries);
        EXPECT_EQ(r.values[0].Valid, 0);
        EXPECT_EQ(r.values[0].Energy[0][0].Quality, 0);
        // No command carries more than the one password field.
        for (auto &c : cmds)
            EXPECT_EQ(c.find("SETDATETIME=", c.find("SETDATETIME=") + 1), std::string::npos);
    }
    // An entry of another kind after the UM-31 entry is not polled.
    Um31Run r = runUm31(12, "{\"current\":" + jsonText(good) + ",\"month\":" + jsonText(good) + "}", "", {312}, true);
    EXPECT_NE(r.log.find("Неправильный тип протокола"), std::string::npos) << r.log;
    // Index 1, because the command that sets the clock comes first.
    EXPECT_EQ(linesStarting(r.out, "UM31 ").at(1), cmdText("36925814", 0)); // the default password
    // The refused entry does not spoil the result of the UM-31 entry before it.
    EXPECT_TRUE(r.success);
}

} // namespace
