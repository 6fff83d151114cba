// Processes that open and close one database through the embedded engine (Classic mode) at the
// same moments share the engine's lock table: none is left alone with a lock table that another
// one removed, and every row a writer committed meanwhile stays (a reader left with another lock
// table takes a writer's open transaction for a dead one and removes its rows).
#include "EmbeddedDb.h"
#include "TempAccount.h"
#include "TempProject.h"

#include "Platform/Firebird/Firebird.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Way {
    SameName,     // both by one path
    AnotherName,  // the writer by a second name of the file (a hard link)
    OtherAccounts // two other accounts, the lock folder not made yet
};

struct SharingCase {
    const char *name;
    Way way;
};

void PrintTo(const SharingCase &c, std::ostream *os) {
    *os << c.name;
}

class FirebirdSharing : public ::testing::TestWithParam<SharingCase> {};

TEST_P(FirebirdSharing, ProcessesAttachingAtOnceShareOneLockTableAndKeepEveryCommittedRow) {
    const Way way = GetParam().way;
    testing_support::TempFolder dir;
    std::unique_ptr<testing_support::TempAccount> writerAccount, readerAccount;
    gid_t veran = 0;
    if (way == Way::OtherAccounts) {
        const group *g = ::getgrnam("veran");
        if (::geteuid() != 0 || !g)
            GTEST_SKIP() << "needs root and group veran to make temporary accounts";
        veran = g->gr_gid;
        writerAccount = std::make_unique<testing_support::TempAccount>();
        readerAccount = std::make_unique<testing_support::TempAccount>();
        ASSERT_TRUE(writerAccount->made() && readerAccount->made()) << "useradd failed";
    }
    testing_support::EmbeddedDb file(dir.file("shared.fdb"));
    {
        fb::Attachment db;
        db.attach(file.path(), "SYSDBA", {});
        db.execImmediate("CREATE TABLE T (P INTEGER NOT NULL, N INTEGER NOT NULL)");
    }
    std::string writerPath = file.path();
    if (way == Way::AnotherName) {
        writerPath = dir.file("other-name.fdb");
        ASSERT_EQ(::link(file.path().c_str(), writerPath.c_str()), 0);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::string lockFolder = dir.file("locks");
    if (way == Way::OtherAccounts) {
        // The engine's lock folder is made by whichever of them opens the database first.
        env.insert("FIREBIRD_LOCK", QString::fromStdString(lockFolder));
        testing_support::giveToGroup(dir.path(), veran);
    }
    const QString probe = QCoreApplication::applicationDirPath() + "/firebird_share_probe";
    if (writerAccount) {
        QProcess look;
        readerAccount->adopt(look);
        look.start("/bin/test", {"-x", probe});
        look.waitForFinished(10000);
        if (look.exitCode() != 0)
            GTEST_SKIP() << "the program folder is closed to other accounts";
    }
    std::vector<std::unique_ptr<QProcess>> processes;
    // Two processes: the database's last one is often closing it while the other opens it.
    for (const char *mode : {"write", "read"}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setProcessEnvironment(env);
        const bool writer = std::string(mode) == "write";
        if (writerAccount) // as a desktop session leaves it for one, a stricter one for the other
            writer ? writerAccount->adopt(*p, 022) : readerAccount->adopt(*p, 077);
        p->start(probe, {QString::fromStdString(writer ? writerPath : file.path()), mode, "5000"});
        processes.push_back(std::move(p));
    }
    long long committed = 0;
    for (auto &p : processes) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString out = QString::fromUtf8(p->readAll()).trimmed();
        SCOPED_TRACE(out.toStdString());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        // Every open and close took its locks (a lock not taken is logged).
        EXPECT_FALSE(out.contains(QString::fromUtf8("не взята"))) << "a lock was not taken";
        const QStringList words = out.split('\n').last().split(' ');
        ASSERT_GE(words.size(), 6);
        EXPECT_GT(words[1].toLong(), 0) << "turns";
        EXPECT_EQ(words[5].toLong(), 0) << "turns with a lock table that was removed from the lock folder";
        committed += words[3].toLongLong();
    }
    fb::Attachment db;
    db.attach(file.path(), "SYSDBA", {});
    EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM T")[0][0]), committed);
    if (way == Way::OtherAccounts) {
        struct stat st {};
        ASSERT_EQ(::stat(lockFolder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0770u) << "as the engine makes its lock folder";
        // The locks' files go with their last holder.
        EXPECT_EQ(QDir(QString::fromStdString(lockFolder)).entryList({"veran-*"}, QDir::Files).join(' ').toStdString(),
                  "");
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, FirebirdSharing,
                         ::testing::Values(SharingCase{"SameName", Way::SameName},
                                           SharingCase{"AnotherNameOfTheFile", Way::AnotherName},
                                           SharingCase{"TwoOtherAccountsWithoutTheLockFolder", Way::OtherAccounts}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
