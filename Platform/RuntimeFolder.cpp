/*
 * Chooses the folder for locks and sockets and opens or adjusts files in it so that several
 * accounts can use them. The choice goes from the environment variable to the machine folder and
 * then to the account's own folder. The file functions add the group's rights explicitly, because
 * the umask may have removed them at creation. They keep no state between calls; the only state
 * here is a flag that limits one warning to once per process.
 */
#include "RuntimeFolder.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
constexpr const char *kMachineFolder = "/run/veran";

// lstat() does not follow links, so a symbolic link to a folder does not count, even when its
// target belongs to this account.
bool isOwnFolder(const QByteArray &path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}
} // namespace

QString accountRuntimeFolder() {
    if (const char *e = std::getenv("XDG_RUNTIME_DIR"); e && *e && isOwnFolder(QByteArray(e)))
        return QDir::cleanPath(QString::fromLocal8Bit(e));
    // The result of mkdir() is not looked at: it fails when the folder is left from an earlier
    // run, and the ownership test after it covers both cases.
    const QByteArray dir = "/tmp/veran-" + QByteArray::number(::getuid());
    ::mkdir(dir.constData(), 0700);
    if (!isOwnFolder(dir))
        log::error("Папка " + dir.toStdString() + " принадлежит другой учётной записи");
    return QString::fromLocal8Bit(dir);
}

QString runtimeFolder() {
    // A variable that is set but empty counts as not set.
    if (const char *e = std::getenv("VERAN_RUNTIME_DIR"); e && *e) {
        const QString dir = QDir::cleanPath(QString::fromLocal8Bit(e));
        QDir().mkpath(dir);
        return dir;
    }
    struct stat st {};
    if (::stat(kMachineFolder, &st) == 0 && S_ISDIR(st.st_mode)) {
        static std::atomic<bool> warned{false};
        // Making entries in a folder takes both write and search rights. exchange() comes last, so
        // the flag is used up only by a real failure, and of several threads just one logs it.
        if (::access(kMachineFolder, W_OK | X_OK) != 0 && !warned.exchange(true))
            log::error(std::string("Папка ") + kMachineFolder +
                       " недоступна: учётная запись должна входить в группу veran");
        return QString::fromLatin1(kMachineFolder);
    }
    return accountRuntimeFolder();
}

// Only adds bits: a file of mode 0644 becomes 0664 and a folder of 0755 becomes 02775. When the
// wanted bits are already there it succeeds whoever the owner is, since nothing has to be changed.
bool shareWithGroup(const QString &path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0)
        return false;
    mode_t want = S_IRGRP | S_IWGRP;
    if (S_ISDIR(st.st_mode))
        want |= S_IXGRP | S_ISGID;
    if ((st.st_mode & want) == want)
        return true;
    if (st.st_uid != ::getuid() || S_ISLNK(st.st_mode))
        return false;
    return ::chmod(p.constData(), (st.st_mode & 07777) | want) == 0;
}

// Tries to open an existing file first and creates one only when it is missing. The caller owns
// the returned descriptor.
int openSharedLockFile(const QString &path, gid_t group) {
    const QByteArray p = QFile::encodeName(path);
    int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        // Made with its rights and group before it appears, so that no other account finds it
        // with the rights the umask left.
        const int slash = p.lastIndexOf('/');
        // The unnamed file must be made in the target's own folder, as a link cannot cross file
        // systems. "a.lock" gives ".", "/a.lock" gives "/" and "/run/x/a.lock" gives "/run/x".
        const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : p.left(slash);
        const int made = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0660);
        if (made >= 0) {
            ::fchmod(made, 0660);
            if (group != static_cast<gid_t>(-1))
                (void)::fchown(made, static_cast<uid_t>(-1), group);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(made);
            // linkat() never replaces a file. If another process has created the name meanwhile,
            // the call fails, the unnamed file vanishes with its descriptor, and the open below
            // takes the other one.
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, p.constData(), AT_SYMLINK_FOLLOW) == 0)
                return made;
            ::close(made);
        }
        // Made meanwhile, or a file system without unnamed files.
        fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0660);
    }
    if (fd < 0 && errno == EACCES) // another account's file without group write: flock needs no write
        fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat st {};
    // Only the owner may normally change mode and group, so a file of another account is used as
    // it is.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid()) {
        if ((st.st_mode & 0660) != 0660)
            ::fchmod(fd, (st.st_mode & 07777) | 0660);
        if (group != static_cast<gid_t>(-1) && st.st_gid != group)
            (void)::fchown(fd, static_cast<uid_t>(-1), group);
    }
    return fd;
}

} // namespace platform
