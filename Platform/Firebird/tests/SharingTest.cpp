// Processes that open and close one database through the embedded engine (Classic mode) at the
// same moments share the engine's lock table: none is left alone with a lock table that another
// one removed, and every row a writer committed meanwhile stays (a reader left with another lock
// table takes a writer's open transaction for a dead one and removes its rows).
#include "EmbeddedDb.h"
#include "TempProject.h"

#include "Platform/Firebird/Firebird.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(FirebirdSharing, ProcessesAttachingAtOnceShareOneLockTableAndKeepEveryCommittedRow) {
    testing_support::TempFolder dir;
    testing_support::EmbeddedDb file(dir.file("shared.fdb"));
    {
        fb::Attachment db;
        db.attach(file.path(), "SYSDBA", {});
        db.execImmediate("CREATE TABLE T (P INTEGER NOT NULL, N INTEGER NOT NULL)");
    }
    const QString probe = QCoreApplication::applicationDirPath() + "/firebird_share_probe";
    std::vector<std::unique_ptr<QProcess>> processes;
    // Two processes: the database's last one is often closing it while the other opens it.
    for (const char *mode : {"write", "read"}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(probe, {QString::fromStdString(file.path()), mode, "5000"});
        processes.push_back(std::move(p));
    }
    long long committed = 0;
    for (auto &p : processes) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString out = QString::fromUtf8(p->readAll()).trimmed();
        SCOPED_TRACE(out.toStdString());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        const QStringList words = out.split(' ');
        ASSERT_GE(words.size(), 6);
        EXPECT_GT(words[1].toLong(), 0) << "turns";
        EXPECT_EQ(words[5].toLong(), 0) << "turns with a lock table that was removed from the lock folder";
        committed += words[3].toLongLong();
    }
    fb::Attachment db;
    db.attach(file.path(), "SYSDBA", {});
    EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM T")[0][0]), committed);
}

} // namespace
