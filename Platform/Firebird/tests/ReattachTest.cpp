// A lost connection: the attachment comes back on its own, in the same process, once the
// database is back; a statement outside a transaction is retried once, one inside is not.
#include "EmbeddedDb.h"
#include "FirebirdServer.h"
#include "Platform/Firebird/Firebird.h"
#include "TempProject.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

fb::ErrorKind kindOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const fb::Error &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return fb::ErrorKind::Statement;
}

// Tries f until it succeeds (the back-off lets attempts through); false after the limit.
bool succeedsWithin(std::chrono::milliseconds limit, const std::function<void()> &f) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limit.count()) {
        try {
            f();
            return true;
        } catch (const fb::Error &e) {
            if (!e.connectionLost())
                throw;
        }
        QThread::msleep(20);
    }
    return false;
}

const fb::ReattachPolicy kQuick{true, 50ms, 200ms};

TEST(FirebirdReattach, EmbeddedDatabaseShutDownAndBackOnline) {
    testing_support::TempFolder dir;
    testing_support::EmbeddedDb file(dir.file("shut.fdb"));
    file.isql("CREATE TABLE T (N INTEGER);");
    fb::Attachment db;
    db.attach(file.path(), "SYSDBA", {});
    db.setReattachPolicy(kQuick);
    db.exec("INSERT INTO T (N) VALUES (1)");

    // Shut down and straight back online between two uses: the next statement finds its
    // attachment gone, reattaches and is retried once, so the caller sees no error at all.
    ASSERT_EQ(testing_support::shutDownDatabase(file.path()), "");
    ASSERT_EQ(testing_support::bringDatabaseOnline(file.path()), "");
    EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM T")[0][0]), 1);
    EXPECT_EQ(db.reattachCount(), 1);

    // While the database is down every use fails as a lost connection, quickly.
    ASSERT_EQ(testing_support::shutDownDatabase(file.path()), "");
    EXPECT_EQ(kindOf([&] { db.query("SELECT COUNT(*) FROM T"); }), fb::ErrorKind::Connection);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(kindOf([&] { db.exec("INSERT INTO T (N) VALUES (2)"); }), fb::ErrorKind::Connection);
    EXPECT_LT(t.elapsed(), 2000);
    ASSERT_EQ(testing_support::bringDatabaseOnline(file.path()), "");
    EXPECT_TRUE(succeedsWithin(5s, [&] { db.exec("INSERT INTO T (N) VALUES (3)"); }));
    EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM T")[0][0]), 2);

    // A transaction the caller had started is not retried: its work is gone with the connection.
    db.start();
    db.exec("INSERT INTO T (N) VALUES (4)");
    ASSERT_EQ(testing_support::shutDownDatabase(file.path()), "");
    ASSERT_EQ(testing_support::bringDatabaseOnline(file.path()), "");
    EXPECT_EQ(kindOf([&] { db.exec("INSERT INTO T (N) VALUES (5)"); }), fb::ErrorKind::Connection);
    EXPECT_FALSE(db.inTransaction());
    db.rollback();
    EXPECT_TRUE(succeedsWithin(5s, [&] { db.query("SELECT 1 FROM RDB$DATABASE"); }));
    EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM T WHERE N >= 4")[0][0]), 0);
}

TEST(FirebirdReattach, DetachedAttachmentDoesNotComeBack) {
    testing_support::TempFolder dir;
    testing_support::EmbeddedDb file(dir.file("d.fdb"));
    fb::Attachment db;
    db.attach(file.path(), "SYSDBA", {});
    db.detach();
    EXPECT_EQ(kindOf([&] { db.query("SELECT 1 FROM RDB$DATABASE"); }), fb::ErrorKind::Connection);
    EXPECT_EQ(db.reattachCount(), 0);
}

TEST(FirebirdReattach, ServerKilledAndStartedAgain) {
    if (!testing_support::FirebirdServer::installed())
        GTEST_SKIP() << "firebird3.0-server is not installed";
    testing_support::FirebirdServer server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string database = server.database(server.dataFolder() + "remote.fdb");
    {
        fb::Attachment maker;
        maker.create({database, "SYSDBA", server.password(), "NONE", {}});
        maker.execImmediate("CREATE TABLE T (N INTEGER)");
    }
    fb::Attachment db;
    db.attach(database, "SYSDBA", server.password());
    db.setReattachPolicy(kQuick);
    db.exec("INSERT INTO T (N) VALUES (1)");
    fb::Transaction open(db);
    open.execute("INSERT INTO T (N) VALUES (2)");

    server.kill();
    EXPECT_EQ(kindOf([&] { db.query("SELECT COUNT(*) FROM T"); }), fb::ErrorKind::Connection);
    EXPECT_FALSE(open.active());
    EXPECT_EQ(kindOf([&] { open.commit(); }), fb::ErrorKind::Connection);
    EXPECT_EQ(kindOf([&] { db.query("SELECT COUNT(*) FROM T"); }), fb::ErrorKind::Connection);

    ASSERT_TRUE(server.start(&error)) << error;
    EXPECT_TRUE(succeedsWithin(5s, [&] { db.exec("INSERT INTO T (N) VALUES (3)"); }));
    auto rows = db.query("SELECT N FROM T ORDER BY N");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(fb::asInt(rows[1][0]), 3);

    // Killed and started again between two uses: the statement is retried on the new attachment.
    server.kill();
    ASSERT_TRUE(server.start(&error)) << error;
    int before = db.reattachCount();
    EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM T")[0][0]), 2);
    EXPECT_EQ(db.reattachCount(), before + 1);
}

} // namespace
