/*
 * Runs the FbWriter helper as separate processes against an embedded database file and checks the
 * result through isql. One test lets two writers insert into the same file together; the other
 * writes code page bytes and reads them back as UTF-8. Each test has its own temporary folder and
 * creates table T first, because the helper only inserts.
 */
#include "EmbeddedDb.h"
#include "Platform/Cp1251.h"
#include "TempProject.h"

#include <QProcess>
#include <gtest/gtest.h>

using testing_support::EmbeddedDb;

namespace {
QString writerPath() { return QString::fromStdString(testing_support::binDir() + "/testmods/FbWriter"); }

int countRows(const EmbeddedDb &db, const std::string &where) {
    std::string out = db.isql("SET HEADING OFF;\nSELECT COUNT(*) FROM T WHERE " + where + ";");
    // isql puts blank lines and padding before the number, so parsing starts at the first digit:
    // "\n   300\n" gives 300.
    return std::atoi(out.c_str() + out.find_first_of("0123456789"));
}
} // namespace

TEST(Firebird, TwoProcessesWriteOneEmbeddedFileAtOnce) {
    testing_support::TempFolder dir;
    EmbeddedDb db(dir.file("shared.fdb"));
    db.isql("CREATE TABLE T (TAG VARCHAR(20), N INTEGER);");

    QProcess a, b;
    // Both are started before either is waited for, so that their inserts can overlap.
    a.start(writerPath(), {QString::fromStdString(db.path()), "A", "300"});
    b.start(writerPath(), {QString::fromStdString(db.path()), "B", "300"});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    EXPECT_EQ(countRows(db, "TAG = 'A'"), 300);
    EXPECT_EQ(countRows(db, "TAG = 'B'"), 300);
}

TEST(Firebird, Win1251TextsRoundTrip) {
    testing_support::TempFolder dir;
    EmbeddedDb db(dir.file("cyr.fdb"));
    db.isql("CREATE TABLE T (TAG VARCHAR(20), N INTEGER);");
    const std::string text = "Подстанция №1";
    const std::string bytes = platform::toCp1251(text);

    // A client with the WIN1251 connection character set writes the code page's bytes ...
    QProcess w;
    // As hex the bytes travel through the command line as plain ASCII: "По" becomes "hex:cfee",
    // which the helper turns back into the bytes CF EE.
    w.start(writerPath(), {QString::fromStdString(db.path()),
                           "hex:" + QString::fromLatin1(QByteArray::fromStdString(bytes).toHex()), "1"});
    w.waitForFinished(60000);
    if (w.exitCode() != 0) {
        FAIL() << w.readAllStandardError().toStdString();
    }
    // ... and a UTF-8 client reads the same characters back.
    std::string out = db.isql("SET HEADING OFF;\nSELECT TAG FROM T;");
    EXPECT_NE(out.find(text), std::string::npos) << out;
    EXPECT_EQ(countRows(db, "TAG = '" + text + "'"), 1);
}
