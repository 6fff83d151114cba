// The data module: connecting from Ziveredaze.ini with its reports, coming back after the database
// was taken away, the one transaction at a time, the process's database lock, JournalIdOfField.
#include "BuildProfile.h"
#include "DataModule.h"
#include "JournalDbFixture.h"

#include "EmbeddedDb.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using jdb_test::JournalProject;

// The cases differ only in the DataBase value. The first two name one file with either slash and
// must both end in the same absolute DBPath; a path that leaves the project folder is refused with
// a text of its own.
TEST(DataModule, ConnectsWhereTheSettingsSayAndReportsWhatFails) {
    JournalProject p;
    const struct {
        const char *value;
        bool connects;
        const char *message; // the start of the one message shown, when it fails
    } cases[] = {
        {"Base\\Ziveredaze.fdb", true, nullptr},
        {"Base/Ziveredaze.fdb", true, nullptr},
        {"..\\Base\\Ziveredaze.fdb",
         false, "Ошибка!: Ошибка при подключении к БД:\nпуть к БД выходит за папку проекта: ..\\Base\\Ziveredaze.fdb"},
        {"Base/missing.fdb", false, "Ошибка!: Ошибка при подключении к БД:\n"},
        {"C:\\Base\\Ziveredaze.fdb", false, "Ошибка!: Ошибка при подключении к БД:\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        p.project.writeText("Ziveredaze/Ziveredaze.ini",
                            std::string("[DspDataBase]\r\nDataBase=") + c.value + "\r\nUserName=SYSDBA\r\n");
        // Without the disconnect, the connection of the case before could answer for this one and
        // the new settings would go untried.
        p.dm->Disconnect();
        p.dm->ReadDBSettings();
        p.messages.clear();
        // The silent attempt must leave no message, so the single one expected below can only come
        // from the attempt with true.
        EXPECT_EQ(p.dm->CheckConnected(false), c.connects);
        EXPECT_TRUE(p.messages.empty());
        EXPECT_EQ(p.dm->CheckConnected(true), c.connects);
        if (c.connects) {
            EXPECT_TRUE(p.messages.empty());
            EXPECT_TRUE(p.dm->Local);
            EXPECT_EQ(p.dm->DBPath, p.dbFile);
        } else {
            ASSERT_EQ(p.messages.size(), 1u);
            // A search backwards from position 0 can only match at the very start, so this
            // compares the prefix and leaves the rest of the text open.
            EXPECT_EQ(p.messages[0].rfind(c.message, 0), 0u) << p.messages[0];
        }
    }
    int64_t size = 0;
    // The last case left settings that do not connect, so a working path is written again.
    // GetDBFileSize gives 0 and fills size, or -1 once DBPath names a file that is not there.
    p.project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base/Ziveredaze.fdb\r\n");
    p.dm->ReadDBSettings();
    ASSERT_EQ(p.dm->GetDBFileSize(size), 0);
    EXPECT_EQ(size, QFile(QString::fromStdString(p.dbFile)).size());
    p.dm->DBPath += ".none";
    EXPECT_EQ(p.dm->GetDBFileSize(size), -1);
}

TEST(DataModule, ComesBackAfterTheDatabaseWasTakenAwayAndUpgradesAgain) {
    JournalProject p;
    ASSERT_TRUE(p.dm->CheckConnected(true));
    {
        fb::Attachment other;
        other.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
        // With the trigger gone, the count of 1 further down shows that the reconnect ran the
        // upgrade again and put it back.
        other.execImmediate("DROP TRIGGER DOC_FIELDS_BD");
    }
    ASSERT_EQ(testing_support::shutDownDatabase(p.dbFile), "");
    EXPECT_FALSE(p.dm->CheckConnected(true));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при подключении к БД:\n", 0), 0u);
    ASSERT_EQ(testing_support::bringDatabaseOnline(p.dbFile), "");
    EXPECT_TRUE(p.dm->CheckConnected(true));
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'DOC_FIELDS_BD'"),
              std::vector<std::string>{"1"});
    // Written back, the settings read again as they were.
    p.dm->Password = "новый\"пароль";
    ASSERT_TRUE(p.dm->WriteDBSettings());
    // A second module starts without the values of the first, so equal values can only have come
    // through the file. The Cyrillic letters and the quotation mark in the password have to
    // survive the writing.
    TDM again;
    again.ReadDBSettings();
    EXPECT_EQ(again.DBPath, p.dbFile);
    EXPECT_EQ(again.Password, "новый\"пароль");
}

TEST(DataModule, ASettingsFileThatCannotBeWrittenIsReported) {
    JournalProject p;
    p.project.writeText("Blocked", "a file where a folder should be");
    // Blocked is a plain file, so no settings file can be made below it and the write has to fail.
    journaldb::setProjectFile(p.project.path("Blocked/x.vpr"));
    EXPECT_FALSE(p.dm->WriteDBSettings());
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при записи в файл настройки БД диспетчера:\n", 0), 0u);
}

TEST(DataModule, JournalOfAField) {
    JournalProject p;
    ASSERT_TRUE(p.dm->CheckConnected(true));
    p.dm->IBDb.exec("INSERT INTO DOC_TYPES (ID, NAME) VALUES (5, 'A')");
    p.dm->IBDb.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (50, 5, 'F', 0, 37)");
    EXPECT_EQ(journaldb::JournalIdOfField(50), 5);
    EXPECT_TRUE(p.messages.empty());
    // An unknown field gives -1. The message box gets the text under a caption, the debug event
    // gets it bare, and the failed lookup must not leave a transaction open.
    EXPECT_EQ(journaldb::JournalIdOfField(99), -1);
    const std::string text = "Ошибка при чтении идентификатора журнала из БД:\nПоле журнала с идентификатором '99' не найдено";
    EXPECT_EQ(p.messages, std::vector<std::string>{"Ошибка!: " + text});
    EXPECT_EQ(p.events, std::vector<std::string>{text});
    EXPECT_FALSE(p.dm->InTransaction());
}

TEST(DataModule, TheProcessLockIsHeldForEveryStepAndNeverWhileAMessageWaits) {
    JournalProject p;
    std::recursive_mutex lock;
    journaldb::buildProfile().databaseLock = &lock;
    // A recursive mutex lets its own thread in again, so try_lock on this thread would succeed
    // even while the lock is held. Only another thread can tell, and join makes sure that its
    // answer is there before free is read.
    auto freeInAnotherThread = [&] {
        bool free = false;
        std::thread([&] {
            if (lock.try_lock()) {
                free = true;
                lock.unlock();
            }
        }).join();
        return free;
    };
    bool freeWhileAsking = false;
    // Takes the place of the fixture's box, so p.messages gets nothing from here on; it notes
    // whether the lock is free while the box is up.
    journaldb::buildProfile().messageBox = [&](const std::string &, const std::string &, int) {
        freeWhileAsking = freeInAnotherThread();
        return 1;
    };
    ASSERT_TRUE(p.dm->CheckConnected(true));
    {
        TDM::Work w = p.dm->IBTr();
        EXPECT_FALSE(freeInAnotherThread());
        w.commit();
        EXPECT_FALSE(freeInAnotherThread()); // until the step is over
    }
    EXPECT_TRUE(freeInAnotherThread());
    // The failing lookup brings the box up. As freeWhileAsking starts out false, the test also
    // fails if no box is shown.
    EXPECT_EQ(journaldb::JournalIdOfField(99), -1);
    EXPECT_TRUE(freeWhileAsking);
    EXPECT_TRUE(freeInAnotherThread());

    // Another thread that holds the lock keeps the module's step waiting.
    std::atomic<bool> released{false};
    std::thread holder([&] {
        // The 50 ms pause of the main thread lets this one take the lock first. released is set
        // while the lock is still held, so an IBTr that really waits finds it true.
        std::lock_guard<std::recursive_mutex> g(lock);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        TDM::Work w = p.dm->IBTr();
        EXPECT_TRUE(released.load());
    }
    holder.join();
}

TEST(DataModuleDeathTest, AnOperationInsideAnotherEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    JournalProject p;
    ASSERT_TRUE(p.dm->CheckConnected(true));
    // The child runs this test again from the start and dies without its destructors: its
    // temporary folders go below this project, which this process removes.
    const QByteArray tmp = qgetenv("TMPDIR");
    const std::string childTmp = p.project.path("death-child-tmp");
    QDir().mkpath(QString::fromStdString(childTmp));
    qputenv("TMPDIR", QByteArray::fromStdString(childTmp));
    EXPECT_DEATH(
        {
            TDM::Work outer = p.dm->IBTr();
            TDM::Work inner = p.dm->IBTr();
        },
        "IBTr is started while another operation holds it");
    // qgetenv gives a null array for a variable that was not set, and that state is restored too,
    // since later tests in this process find their temporary folder by it.
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    // The second transaction beside the first is the module's own way.
    TDM::Work outer = p.dm->IBTr();
    TDM::Work second = p.dm->IBTrans_TROVEL();
    EXPECT_TRUE(outer.active());
    EXPECT_TRUE(second.active());
}

} // namespace
