// A process that exits while attachments are still open, after many attach and detach cycles,
// ends normally: the client's end at exit neither crashes nor hangs; also when the Firebird root
// it runs on is made again meanwhile (as every configuration of the build does).
#include "EmbeddedDb.h"
#include "RunProgram.h"
#include "TempProject.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(FirebirdExit, ExitWithOpenAttachmentsEndsNormally) {
    testing_support::TempFolder dir;
    testing_support::EmbeddedDb file(dir.file("exit.fdb"));
    const QString probe = QCoreApplication::applicationDirPath() + "/firebird_exit_probe";
    for (const char *cycles : {"0", "1", "60"})
        for (int run = 0; run < 5; ++run) {
            SCOPED_TRACE(std::string("cycles ") + cycles + ", run " + std::to_string(run));
            int code = -2;
            const QString out =
                testing_support::runProgram(probe, {QString::fromStdString(file.path()), cycles}, &code);
            EXPECT_EQ(code, 0) << out.toStdString();
            EXPECT_TRUE(out.contains("exiting with attachments open")) << out.toStdString();
        }
}

// The engine's character-set library is mapped by the running process; making the root again
// must not rewrite it under the process (which then crashes when the engine unloads it at exit).
TEST(FirebirdExit, TheRootMadeAgainUnderARunningProcess) {
    testing_support::TempFolder dir;
    const QString script = QStringLiteral(VERAN_SOURCE_DIR) + "/setup/make-firebird-root.sh";
    const QString root = QString::fromStdString(dir.file("root"));
    int code = -2;
    const QString made = testing_support::runProgram("bash", {script, root}, &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    testing_support::EmbeddedDb file(dir.file("exit.fdb"));
    const QString go = QString::fromStdString(dir.file("go"));
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", root);
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QCoreApplication::applicationDirPath() + "/firebird_exit_probe",
                {QString::fromStdString(file.path()), "3", go});
    ASSERT_TRUE(probe.waitForStarted());
    QByteArray out;
    for (int i = 0; i < 600 && !out.contains("attachments open"); ++i) {
        probe.waitForReadyRead(100);
        out += probe.readAll();
    }
    ASSERT_TRUE(out.contains("attachments open")) << out.toStdString();
    const QString again = testing_support::runProgram("bash", {script, root}, &code);
    EXPECT_EQ(code, 0) << again.toStdString();
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(probe.waitForFinished(60000));
    out += probe.readAll();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("exiting with attachments open")) << out.toStdString();
}

} // namespace
