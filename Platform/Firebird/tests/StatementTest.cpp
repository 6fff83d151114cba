// Prepared statements, transactions, scripts and the two kinds of error.
#include "EmbeddedDb.h"
#include "Platform/Cp1251Text.h"
#include "Platform/Firebird/Firebird.h"
#include "TempProject.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using testing_support::EmbeddedDb;

namespace {

// Runs SQL against a new embedded database for each test and checks results, row counts,
// transaction effects and the kind of error raised. The fixture attaches and runs a script that
// makes one table, a generator and two procedures; its tests then work through the shared
// attachment or through their own Transaction and Statement objects, where values are bound first,
// then the statement is executed, then rows are fetched. Tests without the fixture build what they
// need: databases for exception texts and for blobs passed in segments, and no database for script
// splitting and connection strings.
struct FirebirdStatement : ::testing::Test {
    // The order of the three members matters: file is built from dir, and since members are
    // destroyed in reverse, db goes first, while the database and its folder still exist.
    testing_support::TempFolder dir;
    EmbeddedDb file{dir.file("st.fdb"), "WIN1251"};
    fb::Attachment db;
    void SetUp() override {
        db.attach(file.path(), "SYSDBA", {}, "WIN1251");
        // SET TERM makes ^ the terminator for a while, so the semicolons inside the procedure
        // bodies don't cut them into pieces. The 'a;b' literal puts one inside quotes as well.
        db.runScript("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), V DOUBLE PRECISION);\n"
                     "CREATE GENERATOR G;\n"
                     "SET TERM ^ ;\n"
                     "CREATE PROCEDURE TWICE (X INTEGER) RETURNS (Y INTEGER, S VARCHAR(10)) AS\n"
                     "BEGIN Y = X * 2; S = 'a;b'; END ^\n"
                     "CREATE PROCEDURE UPTO (N INTEGER) RETURNS (I INTEGER) AS\n"
                     "BEGIN I = 1; WHILE (I <= N) DO BEGIN SUSPEND; I = I + 1; END END ^\n"
                     "SET TERM ; ^\n"
                     "COMMIT;\n");
    }
    // where is pasted into the SQL as it stands; the default condition holds for every row. Called
    // outside a started transaction, the query sees only committed rows.
    int64_t count(const std::string &where = "1 = 1") {
        return fb::asInt(db.query("SELECT COUNT(*) FROM T WHERE " + where)[0][0]);
    }
};

TEST_F(FirebirdStatement, PreparedOnceBoundManyTimes) {
    {
        // ins is declared after tr and so is destroyed before it; the commit comes while both are
        // alive.
        fb::Transaction tr(db);
        fb::Statement ins(tr, "INSERT INTO T (ID, NAME, V) VALUES (?, ?, ?)");
        ASSERT_EQ(ins.paramCount(), 3);
        for (int i = 1; i <= 500; ++i) {
            ins.setInt(0, i);
            ins.setText(1, "n" + std::to_string(i));
            // Even rows bind a null over the double left by the odd row before them, so one
            // prepared statement has to switch a parameter between value and null in both
            // directions.
            if (i % 2)
                ins.setDouble(2, i / 4.0);
            else
                ins.setNull(2);
            ins.execute();
            EXPECT_EQ(ins.affectedRows(), 1);
        }
        tr.commit();
    }
    // This transaction begins after the commit above, so it sees the 500 rows. ID > 495 leaves 496
    // to 500: the odd ones hold 497 / 4 = 124.25 and 499 / 4 = 124.75, the even ones null.
    fb::Transaction tr(db, fb::Access::ReadOnly);
    fb::Statement sel(tr, "SELECT ID, NAME, V FROM T WHERE ID > ? ORDER BY ID");
    EXPECT_EQ(sel.columnCount(), 3);
    sel.setInt(0, 495);
    sel.execute();
    int seen = 0;
    while (sel.fetch()) {
        ++seen;
        int64_t id = sel.getInt(0);
        EXPECT_EQ(sel.getText(1), "n" + std::to_string(id));
        EXPECT_EQ(sel.isNull(2), id % 2 == 0);
        if (id % 2) {
            EXPECT_DOUBLE_EQ(sel.getDouble(2), id / 4.0);
        }
    }
    EXPECT_EQ(seen, 5);
    // Executed again with another parameter: a new cursor.
    sel.setInt(0, 499);
    // The first cursor was read to its end. With 499 bound, the only row left is 500, so the
    // second fetch returns false.
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.getInt(0), 500);
    EXPECT_FALSE(sel.fetch());
}

TEST_F(FirebirdStatement, ProceduresReturningAndChangedRows) {
    auto r = db.query("EXECUTE PROCEDURE TWICE(?)", {int64_t(21)});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(fb::asInt(r[0][0]), 42);
    EXPECT_EQ(fb::asText(r[0][1]), "a;b");
    // UPTO gives out a row at each SUSPEND, so it is selected from like a table, while TWICE has
    // no SUSPEND and returns its single row through EXECUTE PROCEDURE.
    EXPECT_EQ(db.query("SELECT I FROM UPTO(?)", {int64_t(4)}).size(), 4u);
    // A new generator stands at 0, so GEN_ID(G, 1) gives 1. That leaves ID 2 free for the next
    // insert, and the two rows together explain the count of 2 from the UPDATE.
    auto ret = db.query("INSERT INTO T (ID, NAME) VALUES (GEN_ID(G, 1), ?) RETURNING ID", {std::string("x")});
    ASSERT_EQ(ret.size(), 1u);
    EXPECT_EQ(fb::asInt(ret[0][0]), 1);
    db.exec("INSERT INTO T (ID, NAME) VALUES (2, 'y')");
    EXPECT_EQ(db.exec("UPDATE T SET V = 1"), 2);
    // A statement that matches no row is no error; it reports 0.
    EXPECT_EQ(db.exec("DELETE FROM T WHERE ID = 7"), 0);
    // Text parameters are converted by the engine to the column's type.
    EXPECT_EQ(fb::asInt(db.query("SELECT ID FROM T WHERE ID = ?", {std::string("2")})[0][0]), 2);
}

TEST_F(FirebirdStatement, CurrentTransactionAndOwnTransactions) {
    db.start();
    db.exec("INSERT INTO T (ID) VALUES (1)");
    EXPECT_TRUE(db.inTransaction());
    db.rollback();
    EXPECT_EQ(count(), 0);

    db.start();
    db.exec("INSERT INTO T (ID) VALUES (2)");
    db.commit();
    // Outside a transaction every statement is committed at once: another attachment sees it.
    db.exec("INSERT INTO T (ID) VALUES (3)");
    fb::Attachment other;
    other.attach(file.path(), "SYSDBA", {});
    // Rows 2 and 3 are counted; row 1 went with the rollback.
    EXPECT_EQ(fb::asInt(other.query("SELECT COUNT(*) FROM T")[0][0]), 2);

    // An own transaction lives beside the attachment's current one: its read-only access limits
    // what runs through ro, not what runs through db.
    fb::Transaction ro(db, fb::Access::ReadOnly);
    try {
        ro.execute("INSERT INTO T (ID) VALUES (4)");
        FAIL() << "a read-only transaction wrote";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::ErrorKind::Statement);
    }
}

TEST_F(FirebirdStatement, StatementErrorsLeaveTheConnectionWorking) {
    db.exec("INSERT INTO T (ID) VALUES (1)");
    struct {
        const char *name;
        std::string sql;
        fb::Params params;
        // What isDuplicate() and isMissingObject() must answer; the syntax, parameter count and
        // conversion cases expect false from both.
        bool duplicate, missing;
    } table[] = {
        {"syntax", "SELEC 1 FROM RDB$DATABASE", {}, false, false},
        {"duplicate key", "INSERT INTO T (ID) VALUES (?)", {int64_t(1)}, true, false},
        {"missing table", "SELECT * FROM NO_SUCH_TABLE", {}, false, true},
        {"parameter count", "SELECT ID FROM T WHERE ID = ?", {}, false, false},
        {"bad conversion", "SELECT ID FROM T WHERE ID = ?", {std::string("abc")}, false, false},
    };
    for (auto &c : table) {
        SCOPED_TRACE(c.name);
        try {
            db.query(c.sql, c.params);
            ADD_FAILURE() << "no error";
        } catch (const fb::Error &e) {
            EXPECT_EQ(e.kind(), fb::ErrorKind::Statement) << e.what();
            EXPECT_FALSE(e.connectionLost());
            EXPECT_EQ(e.isDuplicate(), c.duplicate) << e.what();
            EXPECT_EQ(e.isMissingObject(), c.missing) << e.what();
        }
        // The count is taken after each failure to prove that the same attachment still answers
        // and that the failed insert left no row.
        EXPECT_EQ(count(), 1);
    }
    // Had a statement error been taken for a lost connection, the attachment would have been
    // renewed and this count raised.
    EXPECT_EQ(db.reattachCount(), 0);
}

TEST_F(FirebirdStatement, AttachFailureIsAConnectionError) {
    fb::Attachment none;
    try {
        none.attach(dir.file("missing.fdb"), "SYSDBA", "secret-word");
        FAIL();
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::ErrorKind::Connection);
        // The password must not leak into the message, which may end up in a log or on a screen.
        EXPECT_EQ(std::string(e.what()).find("secret-word"), std::string::npos);
    }
    EXPECT_FALSE(none.attached());
    EXPECT_THROW(none.query("SELECT 1 FROM RDB$DATABASE"), fb::Error);
}

TEST_F(FirebirdStatement, CreateAndDrop) {
    fb::Attachment made;
    std::string path = dir.file("made.fdb");
    // The last two arguments are the page size and the default character set of the new database,
    // read back below from its system tables. That set is separate from the NONE among the
    // connection's parameters.
    made.create({path, "SYSDBA", {}, "NONE", {}}, 4096, "WIN1251");
    auto r = made.query("SELECT MON$PAGE_SIZE FROM MON$DATABASE");
    EXPECT_EQ(fb::asInt(r[0][0]), 4096);
    // The name is stored in a blank-padded CHAR column, so without TRIM it would not equal
    // \"WIN1251\".
    auto cs = made.query("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE");
    EXPECT_EQ(fb::asText(cs[0][0]), "WIN1251");
    made.setForcedWrites(true);
    // Dropping also ends the attachment and deletes the file, so no detach follows.
    made.drop();
    EXPECT_FALSE(made.attached());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

// Exception texts in Russian, defined the way the system's scripts define them (windows-1251 through
// a WIN1251 attachment) and the way isql-fb does (UTF-8), reach the error text as UTF-8 through
// every connection character set, on a database without a default character set and on one in
// WIN1251.
TEST(FirebirdErrorText, EngineTextsComeOutAsUtf8) {
    // Я takes two bytes in UTF-8, so this text is 2000 bytes long, and a cut at an odd byte would
    // split a letter.
    std::string yaYa;
    for (int i = 0; i < 1000; ++i)
        yaYa += "Я";
    struct {
        const char *procedure;
        std::string text;
    } raised[] = {
        {"P_STORED_1251", "Запись закрыта"},   // stored message, defined through WIN1251
        {"P_DYNAMIC_1251", "Нельзя удалить"},  // text given at the raise, defined through WIN1251
        {"P_STORED_UTF8", "Журнал занят"},     // stored message, defined by isql-fb in UTF-8
        {"P_ASCII", "record is locked"},       // plain ASCII passes unchanged
        {"P_LONG", yaYa},                      // a long one the engine cuts keeps whole characters
    };
    // Two database sets, three connection sets and five procedures make 30 raised exceptions; the
    // traces name the combination that failed.
    for (const char *dbCharset : {"NONE", "WIN1251"}) {
        SCOPED_TRACE(dbCharset);
        testing_support::TempFolder dir;
        EmbeddedDb file{dir.file("texts.fdb"), dbCharset};
        {
            fb::Attachment db;
            db.attach(file.path(), "SYSDBA", {}, "WIN1251");
            // The whole script is converted first because this attachment declares its bytes to be
            // windows-1251; the source literals are UTF-8.
            db.runScript(platform::toCp1251("CREATE EXCEPTION E_1251 'Запись закрыта';\n"
                                            "CREATE EXCEPTION E_ASCII 'record is locked';\n"
                                            "SET TERM ^ ;\n"
                                            "CREATE PROCEDURE P_STORED_1251 AS BEGIN EXCEPTION E_1251; END ^\n"
                                            "CREATE PROCEDURE P_DYNAMIC_1251 AS BEGIN EXCEPTION E_1251 'Нельзя удалить'; END ^\n"
                                            "CREATE PROCEDURE P_ASCII AS BEGIN EXCEPTION E_ASCII; END ^\n"
                                            "SET TERM ; ^\n"
                                            "COMMIT;\n"));
        }
        const std::string out = file.isql("CREATE EXCEPTION E_UTF8 'Журнал занят';\n"
                                          "SET TERM ^ ;\n"
                                          "CREATE PROCEDURE P_STORED_UTF8 AS BEGIN EXCEPTION E_UTF8; END ^\n"
                                          "CREATE PROCEDURE P_LONG AS BEGIN EXCEPTION E_UTF8 '" + yaYa + "'; END ^\n"
                                          "SET TERM ; ^\n"
                                          "COMMIT;\n");
        // isql reports a failed statement in its output. Stopping here keeps a missing procedure
        // from showing up later as a puzzling wrong error text.
        ASSERT_EQ(out.find("Statement failed"), std::string::npos) << out;
        for (const char *connection : {"WIN1251", "UTF8", "NONE"}) {
            SCOPED_TRACE(connection);
            fb::Attachment db;
            db.attach(file.path(), "SYSDBA", {}, connection);
            for (const auto &c : raised) {
                SCOPED_TRACE(c.procedure);
                try {
                    db.exec(std::string("EXECUTE PROCEDURE ") + c.procedure);
                    ADD_FAILURE() << "no error";
                } catch (const fb::Error &e) {
                    const std::string what = e.what();
                    EXPECT_EQ(e.kind(), fb::ErrorKind::Statement);
                    EXPECT_TRUE(platform::isValidUtf8(what)) << what;
                    // Of the long text only the first 400 letters, 800 bytes, are required, as the
                    // engine cuts it somewhere later. The short ones are searched with the
                    // separators on both sides, so extra characters at either end would fail.
                    if (c.text == yaYa)
                        EXPECT_NE(what.find("E_UTF8; " + c.text.substr(0, 400 * 2)), std::string::npos) << what;
                    else
                        EXPECT_NE(what.find("; " + c.text + ";"), std::string::npos) << what;
                    EXPECT_NE(what.find(std::string("At procedure '") + c.procedure + "'"), std::string::npos) << what;
                }
            }
        }
    }
}

TEST(FirebirdScript, SplitsStatements) {
    // The splitter drops the terminators, leading comments and SET TERM lines themselves, and
    // keeps a last statement that has no terminator, like B in the second entry. The last entry
    // covers a lower-case command and a terminator of two characters.
    struct {
        const char *script;
        std::vector<std::string> statements;
    } table[] = {
        {"A; B;", {"A", "B"}},
        {"-- a comment; with a semicolon\nA;\n/* block; */ B", {"A", "B"}},
        {"INSERT INTO X VALUES ('a;b', \"c;d\");", {"INSERT INTO X VALUES ('a;b', \"c;d\")"}},
        {"SELECT 'it''s; here' FROM D;", {"SELECT 'it''s; here' FROM D"}},
        {"SET TERM ^ ;\nCREATE P AS BEGIN X; Y; END^\nSET TERM ; ^\nZ;", {"CREATE P AS BEGIN X; Y; END", "Z"}},
        {"set term !! ;A;B!!", {"A;B"}},
    };
    for (auto &c : table)
        EXPECT_EQ(fb::splitScript(c.script), c.statements) << c.script;
}

TEST(FirebirdConnectionString, LocalServerOpensTheFile) {
    // The host is put in front only when there is one and the last argument is false; otherwise
    // the path stands alone.
    EXPECT_EQ(fb::connectionString("", "/d/a.fdb", false), "/d/a.fdb");
    EXPECT_EQ(fb::connectionString("srv", "/d/a.fdb", true), "/d/a.fdb");
    EXPECT_EQ(fb::connectionString("srv", "/d/a.fdb", false), "srv:/d/a.fdb");
}

} // namespace

namespace {

// Blob bodies in segments: a body far larger than one segment written from a source and read
// back through a sink, never held whole; the failures of either side.
TEST(FirebirdBlobStreams, SegmentsBothWays) {
    testing_support::TempFolder dir;
    EmbeddedDb file{dir.file("blob.fdb"), "WIN1251"};
    fb::Attachment db;
    db.attach(file.path(), "SYSDBA", {}, "WIN1251");
    db.runScript("CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, BODY BLOB SUB_TYPE 0);\nCOMMIT;\n");
    // 40 MiB of a known sequence, handed over in odd-sized pieces.
    const size_t total = 40u * 1024 * 1024 + 7;
    // i * 131 alone repeats every 256 bytes; adding i / 4099 shifts the pattern, so that misplaced
    // segments can be noticed. Byte 3 is 137, while byte 4099, which would otherwise equal it, is
    // 138.
    auto byteAt = [](size_t i) { return static_cast<char>((i * 131 + i / 4099) & 0xFF); };
    {
        fb::Transaction tr(db);
        fb::Statement ins(tr, "INSERT INTO B (ID, BODY) VALUES (?, ?)");
        ins.setInt(0, 1);
        size_t pos = 0, largest = 0;
        // The source fills at most cap bytes and returns how many it wrote; 0, reached when pos
        // equals total, ends the body. It runs during execute(), so the variables it captures by
        // reference must live until then.
        ins.setBlobStream(1, [&](char *buf, size_t cap) {
            largest = std::max(largest, cap);
            const size_t n = std::min({cap, total - pos, size_t(12345)});
            for (size_t k = 0; k < n; ++k)
                buf[k] = byteAt(pos + k);
            pos += n;
            return n;
        });
        ins.execute();
        EXPECT_LE(largest, 65535u);
        ins.setInt(0, 2);
        // The null replaces the stream bound for row 1, so the source isn't asked again and row 2
        // has no body.
        ins.setNull(1);
        ins.execute();
        tr.commit();
    }
    // The engine counts the bytes here, which checks the writing side apart from readBlob.
    EXPECT_EQ(fb::asInt(db.query("SELECT OCTET_LENGTH(BODY) FROM B WHERE ID = 1")[0][0]), static_cast<int64_t>(total));
    {
        fb::Transaction tr(db, fb::Access::ReadOnly);
        fb::Statement sel(tr, "SELECT ID, BODY FROM B ORDER BY ID");
        // Called before execute, so that fetch leaves the bodies unread and readBlob can pass them
        // on in pieces.
        sel.deferBlobs();
        sel.execute();
        ASSERT_TRUE(sel.fetch());
        EXPECT_EQ(sel.getText(1), ""); // not read on fetch
        size_t pos = 0, segments = 0, largest = 0;
        bool same = true;
        EXPECT_TRUE(sel.readBlob(1, [&](const char *d, size_t n) {
            ++segments;
            largest = std::max(largest, n);
            // Comparing stops at the first wrong byte, but pos still counts every byte, so content
            // and length are judged separately.
            for (size_t k = 0; k < n && same; ++k)
                same = d[k] == byteAt(pos + k);
            pos += n;
        }));
        EXPECT_TRUE(same);
        EXPECT_EQ(pos, total);
        // With at most 65535 bytes a segment, 41943047 bytes need at least 641 of them.
        EXPECT_GT(segments, 100u);
        EXPECT_LE(largest, 65535u);
        // A sink that stops: its exception passes, the statement goes on.
        EXPECT_THROW(sel.readBlob(1, [](const char *, size_t) { throw std::runtime_error("disk full"); }),
                     std::runtime_error);
        ASSERT_TRUE(sel.fetch());
        // Row 2 has a null body: readBlob returns false and must not call the sink at all.
        EXPECT_FALSE(sel.readBlob(1, [](const char *, size_t) { FAIL(); }));
        EXPECT_FALSE(sel.fetch());
        EXPECT_THROW(sel.readBlob(0, [](const char *, size_t) {}), fb::Error); // not a blob column
    }
    {
        // A source that fails: nothing is stored, the transaction stands.
        fb::Transaction tr(db);
        fb::Statement ins(tr, "INSERT INTO B (ID, BODY) VALUES (?, ?)");
        ins.setInt(0, 3);
        // Three full buffers are delivered before the fourth call throws, so the failure comes
        // with part of the body already handed over.
        int calls = 0;
        ins.setBlobStream(1, [&](char *buf, size_t cap) -> size_t {
            if (++calls > 3)
                throw std::runtime_error("read error");
            std::fill(buf, buf + cap, 'x');
            return cap;
        });
        // The source's own exception type comes out of execute(), not wrapped in an fb::Error, and
        // the commit that follows stores no row 3.
        EXPECT_THROW(ins.execute(), std::runtime_error);
        EXPECT_TRUE(tr.active());
        tr.commit();
    }
    EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM B WHERE ID = 3")[0][0]), 0);
    // Without deferring, the whole blob as before.
    EXPECT_EQ(fb::asText(db.query("SELECT BODY FROM B WHERE ID = 1")[0][0]).size(), total);
}

} // namespace
