/*
 * Checks where the runtime folder is placed, what rights its lock files and folders get, and that
 * the locks work between processes. Each test works in a temporary folder and steers the code
 * through environment variables, which EnvVar puts back at the end of its scope. The last two
 * tests start helper programs from the testmods folder and follow them through the lines they
 * print.
 */
#include "EmbeddedDb.h"
#include "Platform/RuntimeFolder.h"
#include "TempProject.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one scope.
class EnvVar {
  public:
    // Takes the old value before setenv overwrites it, as a copy that outlives the change.
    EnvVar(const char *name, const std::string &value) : name_(name) {
        if (const char *old = std::getenv(name))
            old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char *name_;
    std::string old_;
    // Tells a variable that was set to an empty text from one that was not set at all.
    bool had_ = false;
};

// Gives the whole st_mode with the file type bits, so callers mask it. A path that cannot be read
// gives 0, which fails the comparisons made here.
mode_t modeOf(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

QString tool(const char *name) { return QString::fromStdString(testing_support::binDir() + "/testmods/" + name); }

TEST(RuntimeFolder, TheOverrideIsMadeWhenMissingAndTakenAsItStands) {
    testing_support::TempFolder dir;
    EnvVar e("VERAN_RUNTIME_DIR", dir.file("a/b/"));
    // The slash at the end of the override is dropped, and both missing levels, a and b, are
    // created.
    EXPECT_EQ(platform::runtimeFolder().toStdString(), dir.file("a/b"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file("a/b"))).isDir());
}

TEST(RuntimeFolder, AnotherAccountsRuntimeFolderIsNotTaken) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another account";
    testing_support::TempFolder dir;
    const std::string foreign = dir.file("foreign");
    ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    {
        EnvVar e("XDG_RUNTIME_DIR", foreign);
        // The folder belongs to account 65534, so the fallback is used; its name ends in 0 because
        // the test runs as root.
        EXPECT_EQ(platform::accountRuntimeFolder().toStdString(), "/tmp/veran-0");
    }
    EnvVar e("XDG_RUNTIME_DIR", dir.file("own"));
    ::mkdir(dir.file("own").c_str(), 0700);
    EXPECT_EQ(platform::accountRuntimeFolder().toStdString(), dir.file("own"));
}

TEST(RuntimeFolder, LockFilesAndFoldersAreOpenToTheGroupWhateverTheUmask) {
    testing_support::TempFolder dir;
    // Under this umask a plain open with mode 0660 would give 0600, so the 0660 expected below
    // shows that the rights are set apart from the umask. The old umask is put back before the
    // first ASSERT can leave the test.
    const mode_t old = ::umask(077);
    const int fd = platform::openSharedLockFile(QString::fromStdString(dir.file("ploxmutex3.lock")));
    ::mkdir(dir.file("sub").c_str(), 0700);
    const bool shared = platform::shareWithGroup(QString::fromStdString(dir.file("sub")));
    ::umask(old);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    EXPECT_EQ(modeOf(dir.file("ploxmutex3.lock")) & 0777, 0660u);
    EXPECT_TRUE(shared);
    // The leading 2 is the set-group-ID bit, which makes new files in the folder take its group.
    EXPECT_EQ(modeOf(dir.file("sub")) & 07777, 02770u);
}

TEST(RuntimeFolder, ALockExcludesAnotherProcessUntilReleased) {
    testing_support::TempFolder dir;
    EnvVar e("VERAN_RUNTIME_DIR", dir.path());
    const int fd = platform::openSharedLockFile(platform::runtimeFolder() + "/ploxmutex5.lock");
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    QProcess probe;
    probe.start(tool("LockProbe"), {"ploxmutex5.lock"});
    ASSERT_TRUE(probe.waitForReadyRead(5000));
    EXPECT_EQ(probe.readLine().trimmed(), "waiting");
    // Half a second of silence stands for a blocked lock. Closing fd, the one descriptor of that
    // open file, then releases it.
    EXPECT_FALSE(probe.waitForReadyRead(500)) << "the lock is held";
    ::close(fd);
    ASSERT_TRUE(probe.waitForReadyRead(5000));
    EXPECT_EQ(probe.readLine().trimmed(), "locked");
    probe.closeWriteChannel();
    EXPECT_TRUE(probe.waitForFinished(5000));
}

// The embedded engine's lock folder lies in the runtime folder, and a SIGTERM caught by the program
// leaves its attachments working: the client library's own shutdown does not run first.
TEST(RuntimeFolder, EngineLocksThereAndAttachmentsOutliveSigterm) {
    testing_support::TempFolder dir;
    testing_support::EmbeddedDb db(dir.file("db/t.fdb"));
    db.isql("CREATE TABLE T (TAG VARCHAR(20), N INTEGER);");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited FIREBIRD_LOCK could send the lock files to another folder than the one tested.
    env.remove("FIREBIRD_LOCK");
    env.insert("VERAN_RUNTIME_DIR", QString::fromStdString(dir.file("run")));
    QProcess writer;
    writer.setProcessEnvironment(env);
    writer.start(tool("FbWriter"), {QString::fromStdString(db.path()), "AFTER", "3", "after-sigterm"});
    ASSERT_TRUE(writer.waitForReadyRead(20000)) << writer.readAllStandardError().toStdString();
    EXPECT_EQ(writer.readLine().trimmed(), "attached");
    const std::string lockFolder = dir.file("run/firebird");
    EXPECT_EQ(modeOf(lockFolder) & 02770, 02770u);
    bool engineFiles = false;
    for (const QString &f : QDir(QString::fromStdString(lockFolder)).entryList(QDir::Files))
        engineFiles = engineFiles || f.startsWith("fb_lock_");
    EXPECT_TRUE(engineFiles) << "the engine keeps its lock table in the runtime folder";
    ::kill(static_cast<pid_t>(writer.processId()), SIGTERM);
    ASSERT_TRUE(writer.waitForFinished(20000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    std::string out = db.isql("SET HEADING OFF;\nSELECT COUNT(*) FROM T WHERE TAG = 'AFTER';");
    // Blanks come before the number in the output, so parsing starts at the first digit.
    EXPECT_EQ(std::atoi(out.c_str() + out.find_first_of("0123456789")), 3) << out;
}

} // namespace
