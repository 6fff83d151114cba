// The archive-copy library through its binding, on real databases of the embedded engine.
#include "Tprarchiverexp.h"

#include "EventsFixture.h"
#include "HxDateTime.h"
#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/ModuleLoader.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using testing_support::FixtureEvent;
using testing_support::utc;

const char *const kCategories = "<ListEvsCategs><EvsCategs/></ListEvsCategs>";

using testing_support::ScopedZone;

double localDate(int y, int m, int d) {
    return utc(y, m, d); // a whole day: the same number in either base
}

// Gives each test a source database of its own with one group inside a category and one group
// without any, and runs the copy through the TTprArchiver binding.
class ArchiveCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ensureFirebirdEnvironment();
        source = std::make_unique<testing_support::EventsDbFixture>(dir.file("Events.fdb"), 2);
        source->addCategory(3, "Система", 1);
        source->addGroup(7, "STARTSTOPGROUP", "Запуск и останов", 3);
        source->addGroup(9, "ALARMS", "Тревоги", std::nullopt);
        // The explicit length of 7 keeps the leading zero byte, at which a plain C string would
        // end. The icon thus shows whether binary data survives the copy.
        source->db().exec("UPDATE GROUPS_LIST SET GROUP_ICO = ? WHERE GROUP_ID = 7", {std::string("\0\1icon\xff", 7)});
    }

    void addEvent(int group, double time, const std::string &text) {
        FixtureEvent e;
        e.groupId = group;
        e.client = "10.0.0.1";
        e.time = time;
        e.text = text;
        source->addEvent(e);
    }

    // Loads the library anew for each call and never sets the cancel flag. Returns the answer of
    // the copy, which is empty on success.
    std::string copy(const std::string &archive, double begin, double end, bool readOnly = true,
                     const std::string &categories = kCategories) {
        TTprArchiver lib;
        EXPECT_TRUE(lib.Loaded) << lib.ErrorText;
        std::atomic<bool> cancel{false};
        return lib.MakeDBEvsCopy(source->path(), archive, "SYSDBA", "", begin, end, readOnly, categories, cancel);
    }

    // Members are destroyed in reverse order, so the database fixture goes before the folder that
    // holds its file, and the time zone is restored last.
    ScopedZone zone{"Europe/Moscow"};
    testing_support::TempFolder dir;
    std::unique_ptr<testing_support::EventsDbFixture> source;
};

// Reads the event texts in UTC order, so a test can compare both which events were copied and
// their sequence.
std::vector<std::string> texts(const std::string &database) {
    fb::Attachment db;
    db.attach(database, "SYSDBA", "");
    fb::Transaction tr(db, fb::Access::ReadOnly);
    std::vector<std::string> r;
    for (auto &row : tr.query("SELECT EVENT_TEXT FROM LIST_EVENTS ORDER BY EVENT_DATE_UTC, EVENT_TIME_UTC"))
        r.push_back(platform::fromCp1251(fb::asText(row[0])));
    tr.commit();
    return r;
}

TEST_F(ArchiveCopy, CopiesExactlyTheLocalIntervalWithGroupsTimesAndGenerators) {
    // Moscow is UTC+3: local February 2024 is [31.01 21:00, 29.02 21:00) UTC.
    addEvent(7, utc(2024, 1, 31, 20, 59, 59), "before");
    // Exactly on the lower bound, which belongs to the interval.
    addEvent(7, utc(2024, 1, 31, 21, 0, 0), "first");
    // One millisecond before the upper bound. The next event lies exactly on that bound and must
    // stay out.
    addEvent(9, utc(2024, 2, 29, 20, 59, 59, 999), "last");
    addEvent(7, utc(2024, 2, 29, 21, 0, 0), "after");
    // A time with 1/10000 s, as the events server stores it.
    source->db().exec("INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_TIMESTAMP, EVENT_DATE_UTC, EVENT_TIME_UTC, "
                      "EVENT_DATE_LOCAL, EVENT_TIME_LOCAL, EVENT_TEXT) VALUES (9, 'x', CURRENT_TIMESTAMP, ?, ?, ?, ?, "
                      "'exact')",
                      {fb::Date{fb::timestampOfDateTime(utc(2024, 2, 15)).days}, fb::Time{432001234},
                       fb::Date{fb::timestampOfDateTime(utc(2024, 2, 15)).days}, fb::Time{540001234}});
    // Values set by hand, so that the archive matches them only if the generators themselves are
    // copied.
    source->db().execImmediate("SET GENERATOR GEN_GROUPS_LIST_ID TO 41");
    source->db().execImmediate("SET GENERATOR GEN_CATEGORIES_LIST_ID TO 12");
    source->db().detach();

    std::string archive = dir.file("arch/Feb.fdb");
    // The localhost prefix must be recognised as this computer: the archive is then opened below
    // by its bare path.
    ASSERT_EQ(copy("localhost:" + archive, localDate(2024, 2, 1), localDate(2024, 3, 1)), "");
    EXPECT_EQ(texts(archive), (std::vector<std::string>{"first", "exact", "last"}));

    // Categories, groups (icon bytes, NULL category) and generators as in the source; times kept.
    std::string src = testing_support::dumpEventsDb(source->path());
    std::string arc = testing_support::dumpEventsDb(archive);
    // Cuts the dump from one marker up to the next. The events are left out of the comparison
    // because the archive holds only part of them.
    auto section = [](const std::string &dump, const std::string &from, const std::string &to) {
        return dump.substr(dump.find(from), dump.find(to) - dump.find(from));
    };
    EXPECT_EQ(section(arc, "CATEGORIES_LIST", "LIST_EVENTS"), section(src, "CATEGORIES_LIST", "LIST_EVENTS"));
    EXPECT_EQ(arc.substr(arc.find("GEN_")), src.substr(src.find("GEN_")));
    // Firebird times count 1/10000 s: 432001234 is 12:00:00.1234 UTC and 540001234 is
    // 15:00:00.1234 in Moscow. A conversion through milliseconds would lose the last digit.
    EXPECT_NE(arc.find("|T432001234|"), std::string::npos);
    EXPECT_NE(arc.find("|T540001234|"), std::string::npos);
    // The source keeps its rows.
    EXPECT_EQ(texts(source->path()).size(), 5u);

    // Read-only: an insert is refused.
    fb::Attachment db;
    db.attach(archive, "SYSDBA", "");
    // The archive was copied with the default readOnly of true, so the engine itself has to refuse
    // the write.
    EXPECT_THROW(db.exec("INSERT INTO CATEGORIES_LIST (CATEGORY_IDENT, CATEGORY_DESCRIPTION) VALUES (99, 'x')"),
                 fb::Error);
}

TEST_F(ArchiveCopy, WritableWhenNotReadOnlyAndRefusesAnExistingFile) {
    addEvent(7, utc(2024, 2, 10, 12), "inside");
    source->db().detach();
    std::string archive = dir.file("Feb.fdb");
    ASSERT_EQ(copy(archive, localDate(2024, 2, 1), localDate(2024, 3, 1), false), "");
    {
        fb::Attachment db;
        db.attach(archive, "SYSDBA", "");
        // One deleted row shows both that the archive accepts writes and that the single event
        // arrived.
        EXPECT_EQ(db.exec("DELETE FROM LIST_EVENTS"), 1);
    }
    // The size is compared around the second copy to show that the refusal leaves the existing
    // archive alone.
    qint64 size = QFileInfo(QString::fromStdString(archive)).size();
    EXPECT_EQ(copy(archive, localDate(2024, 2, 1), localDate(2024, 3, 1)), "Файл архивной БД уже существует");
    EXPECT_EQ(QFileInfo(QString::fromStdString(archive)).size(), size);
}

TEST_F(ArchiveCopy, FailuresAndCancelLeaveNoFile) {
    // 2500 events one second apart cover less than 42 minutes of 10 February, so all lie inside
    // the interval and the row counter passes 1000 and 2000.
    std::vector<FixtureEvent> many(2500);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].groupId = 7;
        many[i].client = "c";
        many[i].time = utc(2024, 2, 10) + double(i) / 86400.0;
        many[i].text = "e";
    }
    source->addEvents(many.data(), many.size());
    source->db().detach();
    std::string archive = dir.file("Feb.fdb");

    // The callback answers true at its second call (after 2000 rows).
    TTprArchiver lib;
    ASSERT_TRUE(lib.Loaded);
    int calls = 0;
    // A lambda without captures converts to the plain function pointer the library expects. The
    // counter reaches it through the object pointer.
    TTprProgress progress{[](void *o) -> uint8_t { return ++*static_cast<int *>(o) >= 2; }, &calls};
    const char *answer = lib.MAKEDBEVSCOPY(source->path().c_str(), archive.c_str(), "SYSDBA", "", localDate(2024, 2, 1),
                                           localDate(2024, 3, 1), 1, kCategories, progress);
    EXPECT_EQ(platform::fromCp1251(answer), "Создание архивной копии прервано");
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(archive)));

    // The first case fails while the XML is parsed, before any file is made. The second fails on
    // attaching the source, when the archive already exists, and so tests that it is dropped
    // again.
    struct Case {
        std::string source, categories, expected;
    } cases[] = {
        {source->path(), "<ListEvsCategs><EvsCategs>", "Неверный формат списка категорий событий"},
        {dir.file("missing.fdb"), kCategories, "missing.fdb"},
    };
    for (const Case &c : cases) {
        std::atomic<bool> cancel{false};
        std::string r = lib.MakeDBEvsCopy(c.source, archive, "SYSDBA", "", localDate(2024, 2, 1), localDate(2024, 3, 1),
                                          true, c.categories, cancel);
        // Searched as a part of the answer, since the text for the missing source comes from the
        // engine and only the file name in it is known here.
        EXPECT_NE(r.find(c.expected), std::string::npos) << r;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(archive))) << c.expected;
    }
}

TEST(TprArchiverBinding, RefusesMissingOrIncompleteLibrariesAndAnswersTheOtherCopy) {
    // The argument is the folder to load the library from. A folder that does not exist must give
    // a load error, not a crash.
    TTprArchiver missing(platform::programFolder() + "testmods/no_such_folder/");
    EXPECT_FALSE(missing.Loaded);
    EXPECT_EQ(missing.ErrorText, "Ошибка при загрузке библиотеки TprArchiver.so");

    TTprArchiver incomplete(platform::programFolder() + "testmods/tprarchiver_noevs/");
    EXPECT_FALSE(incomplete.Loaded);
    EXPECT_EQ(incomplete.ErrorText, "Не все функции найдены в библиотеке TprArchiver.so");
    std::atomic<bool> cancel{false};
    // A binding that failed to load answers a copy call with its own error text.
    EXPECT_EQ(incomplete.MakeDBEvsCopy("a", "b", "u", "p", 0, 1, true, kCategories, cancel), incomplete.ErrorText);

    TTprArchiver lib;
    ASSERT_TRUE(lib.Loaded) << lib.ErrorText;
    // Refusals before anything is made: a parameter list that is no XML, a target that exists.
    EXPECT_EQ(lib.MakeJDBCopy("a", "b", "u", "p", 0, 1, true, "not xml", cancel), "Неверный формат списка параметров");
    testing_support::TempFolder dir;
    const std::string existing = dir.file("exists.fdb");
    {
        // An empty file is enough, because the refusal looks only at whether the path exists.
        std::FILE *f = std::fopen(existing.c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    // The empty DB element passes the format check, so the target check is reached. It refuses
    // before anything is attached, so the source and user need not exist.
    EXPECT_EQ(lib.MakeJDBCopy("a", "localhost:" + existing, "u", "p", 0, 1, true, "<DB/>", cancel),
              "Файл архивной БД уже существует");
}

} // namespace
