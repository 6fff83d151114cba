// Typed values through parameters and back through columns, for both connection character sets.
#include "EmbeddedDb.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "TempProject.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using testing_support::EmbeddedDb;

namespace {

// Sends one value at a time into a table with a column for each tested SQL type, reads it back by
// its key, compares it with the expected value, then puts a null in its place. The cases are plain
// data, and the parameterised test runs the whole list once per connection character set, each
// time in a new database. Beside it, one test lets isql read text stored through an attachment,
// and another checks date arithmetic without a database.
const char *kTable = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, C_SMALL SMALLINT, C_INT INTEGER, "
                     "C_BIG BIGINT, C_NUM NUMERIC(18,4), C_DBL DOUBLE PRECISION, C_FLT FLOAT, C_DATE DATE, "
                     "C_TIME TIME, C_TS TIMESTAMP, C_W VARCHAR(300) CHARACTER SET WIN1251, "
                     "C_WCHAR CHAR(8) CHARACTER SET WIN1251, C_NONE VARCHAR(300) CHARACTER SET NONE, "
                     "C_BLOB BLOB SUB_TYPE 0, C_TBLOB BLOB SUB_TYPE 1 CHARACTER SET WIN1251, C_BOOL BOOLEAN)";

// Both ends are included. The counter is an int so that the loop can end after 255, where a
// one-byte counter would wrap to 0. bytesFrom(0x80, 0xFF, 0x98) gives 128 - 1 = 127 bytes.
std::string bytesFrom(int first, int last, int skip = -1) {
    std::string s;
    for (int c = first; c <= last; ++c)
        if (c != skip)
            s.push_back(static_cast<char>(c));
    return s;
}

// The fixed seed gives the same 1,048,576 bytes on each run, so a failure can be repeated; each
// draw is cut to its low byte.
std::string megabyte() {
    std::string s(1 << 20, '\0');
    std::mt19937 gen(7);
    for (char &c : s)
        c = static_cast<char>(gen());
    return s;
}

// in is bound as the parameter, out is what the column must give back; they differ where the
// column changes the value, as when a whole -7 returns from C_NUM as the double -7.0. column is
// pasted into the SQL text, so it must be a name from kTable.
struct Case {
    std::string name;
    const char *column;
    fb::Value in;
    fb::Value out;
};

std::vector<Case> cases() {
    const std::string letters =
        platform::toCp1251("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя№");
    const std::string upper = bytesFrom(0x80, 0xFF, 0x98); // 0x98 has no character in windows-1251
    const std::string big = megabyte();
    using L = std::numeric_limits<int64_t>;
    // Integers and booleans are both written as int64_t, the kind they must come back as. A bare
    // date put in C_TS gets tick 0. Ticks are ten-thousandths of a second, so 123456789 of them
    // are 12345.6789 seconds, or 03:25:45.6789.
    return {
        {"small zero", "C_SMALL", int64_t(0), int64_t(0)},
        {"small min", "C_SMALL", int64_t(-32768), int64_t(-32768)},
        {"small max", "C_SMALL", int64_t(32767), int64_t(32767)},
        {"int min", "C_INT", int64_t(std::numeric_limits<int32_t>::min()),
         int64_t(std::numeric_limits<int32_t>::min())},
        {"int max", "C_INT", int64_t(std::numeric_limits<int32_t>::max()),
         int64_t(std::numeric_limits<int32_t>::max())},
        {"bigint min", "C_BIG", int64_t(L::min()), int64_t(L::min())},
        {"bigint max", "C_BIG", int64_t(L::max()), int64_t(L::max())},
        {"numeric from double", "C_NUM", 12.25, 12.25},
        {"numeric from integer", "C_NUM", int64_t(-7), -7.0},
        {"numeric smallest step", "C_NUM", -0.0001, -0.0001},
        {"double large", "C_DBL", 1e300, 1e300},
        {"double tiny", "C_DBL", -2.5e-300, -2.5e-300},
        {"double decimal", "C_DBL", 0.1, 0.1},
        {"float", "C_FLT", 1.5, 1.5},
        {"date first day", "C_DATE", fb::Date{0}, fb::Date{0}},
        {"date TDateTime zero", "C_DATE", fb::Date{fb::kDateOfTDateTimeZero}, fb::Date{fb::kDateOfTDateTimeZero}},
        {"date 9999-12-31", "C_DATE", fb::Date{2973483}, fb::Date{2973483}},
        {"time midnight", "C_TIME", fb::Time{0}, fb::Time{0}},
        {"time last tick", "C_TIME", fb::Time{fb::kTicksPerDay - 1}, fb::Time{fb::kTicksPerDay - 1}},
        {"timestamp", "C_TS", fb::Timestamp{59000, 123456789}, fb::Timestamp{59000, 123456789}},
        {"timestamp from date", "C_TS", fb::Date{59000}, fb::Timestamp{59000, 0}},
        {"windows-1251 letters", "C_W", letters, letters},
        {"windows-1251 upper half", "C_W", upper, upper},
        {"empty text is not null", "C_W", std::string(), std::string()},
        {"char keeps its blanks", "C_WCHAR", std::string("ab"), std::string("ab      ")},
        {"none column every byte", "C_NONE", bytesFrom(1, 255), bytesFrom(1, 255)},
        {"blob 0 bytes", "C_BLOB", std::string(), std::string()},
        {"blob 1 byte", "C_BLOB", std::string(1, '\0'), std::string(1, '\0')},
        {"blob 1 MiB", "C_BLOB", big, big},
        {"text blob windows-1251", "C_TBLOB", letters, letters},
        {"boolean true", "C_BOOL", int64_t(1), int64_t(1)},
        {"boolean false", "C_BOOL", int64_t(0), int64_t(0)},
    };
}

::testing::AssertionResult same(const fb::Value &a, const fb::Value &b) {
    auto x = std::get_if<double>(&a), y = std::get_if<double>(&b);
    // Two doubles may differ by a relative 1e-12, for 1e300 by 1e288; beyond that control drops to
    // the failure below. Other pairs must agree in kind as well as value, so an integer -7 doesn't
    // match a double -7.0.
    if (x && y) {
        if (std::fabs(*x - *y) <= 1e-12 * std::max(1.0, std::fabs(*x)))
            return ::testing::AssertionSuccess();
    } else if (a == b) {
        return ::testing::AssertionSuccess();
    }
    // Only 60 bytes of each text are shown, which keeps a failing 1 MiB blob out of the log; size
    // and kind index still tell similar openings apart.
    std::string ta = fb::asText(a), tb = fb::asText(b);
    return ::testing::AssertionFailure() << "got '" << ta.substr(0, 60) << "' (" << ta.size() << " bytes, kind "
                                         << a.index() << "), want '" << tb.substr(0, 60) << "' (" << tb.size()
                                         << " bytes, kind " << b.index() << ")";
}

class FirebirdRoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(FirebirdRoundTrip, EveryKindOfValueComesBackAsItWent) {
    testing_support::TempFolder dir;
    // The database has no default character set, so the text columns rely on the sets named in
    // kTable while the connection's own varies.
    EmbeddedDb file(dir.file("types.fdb"), "NONE");
    fb::Attachment db;
    db.attach(file.path(), "SYSDBA", {}, GetParam());
    db.execImmediate(kTable);
    int id = 0;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        ++id;
        db.exec(std::string("INSERT INTO T (ID, ") + c.column + ") VALUES (?, ?)", {int64_t(id), c.in});
        auto rows = db.query(std::string("SELECT ") + c.column + " FROM T WHERE ID = ?", {int64_t(id)});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(same(rows[0][0], c.out));
        // The same column holds a null as well.
        db.exec(std::string("UPDATE T SET ") + c.column + " = ? WHERE ID = ?", {fb::Null{}, int64_t(id)});
        EXPECT_TRUE(
            fb::isNull(db.query(std::string("SELECT ") + c.column + " FROM T WHERE ID = ?", {int64_t(id)})[0][0]));
    }
}

INSTANTIATE_TEST_SUITE_P(ConnectionCharset, FirebirdRoundTrip, ::testing::Values("NONE", "WIN1251"));

TEST(FirebirdRoundTrip, TextsReadBackByAnotherClientAsTheSameCharacters) {
    testing_support::TempFolder dir;
    EmbeddedDb file(dir.file("cyr.fdb"), "WIN1251");
    file.isql("CREATE TABLE T (S VARCHAR(100));");
    fb::Attachment db;
    db.attach(file.path(), "SYSDBA", {}, "WIN1251");
    db.exec("INSERT INTO T (S) VALUES (?)", {platform::toCp1251("Подстанция №1 «Юг»")});
    db.detach();
    // isql reads it as UTF-8: the engine took the bytes as windows-1251 characters.
    std::string out = file.isql("SET HEADING OFF;\nSELECT S FROM T;");
    EXPECT_NE(out.find("Подстанция №1 «Юг»"), std::string::npos) << out;
}

TEST(FirebirdRoundTrip, DateTimeConversions) {
    // -1.25 shows that the day is rounded down, not towards zero: day -2 plus three quarters of a
    // day, 18:00. The ticks thus stay positive for negative values.
    struct {
        double dt;
        fb::Timestamp ts;
    } table[] = {{0.0, {fb::kDateOfTDateTimeZero, 0}},
                 {45000.5, {fb::kDateOfTDateTimeZero + 45000, fb::kTicksPerDay / 2}},
                 {-1.25, {fb::kDateOfTDateTimeZero - 2, fb::kTicksPerDay * 3 / 4}}};
    for (auto &c : table) {
        EXPECT_EQ(fb::timestampOfDateTime(c.dt), c.ts) << c.dt;
        EXPECT_DOUBLE_EQ(fb::dateTimeOfTimestamp(c.ts), c.dt);
    }
    // At 10000 ticks a second, 3723 seconds are 1 hour, 2 minutes and 3 seconds.
    EXPECT_EQ(fb::asText(fb::Timestamp{fb::kDateOfTDateTimeZero + 45000, 10000 * 3723}), "2023-03-15 01:02:03");
    EXPECT_EQ(fb::asText(fb::Date{0}), "1858-11-17");
}

} // namespace
