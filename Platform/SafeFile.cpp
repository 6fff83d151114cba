/*
 * Replaces whole files so that a reader sees either the old or the new content. New data goes to a
 * temporary name beside the target, is flushed, and is renamed over it; the folder is then flushed
 * too. Failures travel through errno: cleanup code saves and restores it, because the message is
 * built from it last.
 */
#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
// Reads errno, so nothing that could change it may run between the failed call and this one. It
// returns false so that callers can return its result directly.
bool fail(std::string *error, const std::string &what) {
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

// write() may take only part of the data, so the loop goes on from where it stopped. A signal that
// interrupts the call is not an error. Empty data succeeds without a write.
bool writeAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool copyFile(const std::string &from, const std::string &to) {
    auto data = readFile(from);
    if (!data)
        return false;
    std::string tmp = to + ".tmp~";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // The flush comes before the rename; otherwise a power failure could leave the final name on a
    // file whose data never reached the disk.
    bool ok = writeAll(fd, *data) && ::fsync(fd) == 0;
    ::close(fd);
    if (ok && ::rename(tmp.c_str(), to.c_str()) == 0)
        return true;
    // A copy that could not be put in place leaves nothing behind.
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
}

// Makes the backup a link to (or a copy of) the file under a temporary name, renamed over the
// older backup: that one stays until the new backup is complete.
bool keepBackup(const std::string &path, const std::string &backup) {
    // A leftover temporary file is removed first, because link() fails on an existing name.
    const std::string tmp = backup + ".tmp~";
    ::unlink(tmp.c_str());
    // A hard link costs no copying. It stays a faithful backup because the original is later
    // replaced by a rename and never written in place, so the old content lives on under the
    // backup's name. Where linking fails, the content is copied.
    if (::link(path.c_str(), tmp.c_str()) != 0)
        return copyFile(path, backup);
    if (::rename(tmp.c_str(), backup.c_str()) == 0)
        return true;
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
}

// Flushing the folder makes a rename in it last through a power failure. The result is not
// reported: by then the file is already in place.
void syncFolderOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}
} // namespace

bool replaceFile(const std::string &path, std::string_view data, const ReplaceOptions &options,
                 std::string *error) {
    struct stat old {};
    bool hadOld = ::stat(path.c_str(), &old) == 0;
    // An explicit mode wins, then the old file's bits, then 0644. It is set again with fchmod()
    // below because open() applies the umask, and after the change of group because that can clear
    // the set-id bits.
    mode_t mode = options.mode >= 0 ? static_cast<mode_t>(options.mode)
                                    : (hadOld ? (old.st_mode & 07777) : 0644);

    std::string tmp = path + ".new~";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        return fail(error, "cannot create " + tmp);
    // The old file's group stays (a file shared by the accounts of a group stays shared).
    struct stat made {};
    if (hadOld && ::fstat(fd, &made) == 0 && made.st_gid != old.st_gid)
        (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fchmod(fd, mode);
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail(error, "cannot write " + tmp);
    }
    ::close(fd);

    // The backup must be taken before the rename, while the path still names the old version.
    if (hadOld && !options.backupPath.empty()) {
        if (!keepBackup(path, options.backupPath)) {
            int saved = errno;
            ::unlink(tmp.c_str());
            errno = saved;
            return fail(error, "cannot keep backup " + options.backupPath);
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail(error, "cannot replace " + path);
    }
    // Make the rename itself durable.
    syncFolderOf(path);
    return true;
}

bool replaceFileWithCopy(const std::string &from, const std::string &to, const ReplaceOptions &options,
                         std::string *error) {
    auto data = readFile(from);
    struct stat st {};
    if (!data || ::stat(from.c_str(), &st) != 0)
        return fail(error, "cannot read " + from);
    // A copy takes the permissions of its source unless told otherwise.
    ReplaceOptions o = options;
    // Only a negative mode means "not given", so an explicit 0 is kept.
    if (o.mode < 0)
        o.mode = static_cast<int>(st.st_mode & 07777);
    return replaceFile(to, *data, o, error);
}

// rename() works only within one file system; across two it fails and the error says so.
bool moveOver(const std::string &from, const std::string &to, std::string *error) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return fail(error, "cannot rename " + from + " to " + to);
    syncFolderOf(to);
    return true;
}

std::optional<std::string> readFile(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // A folder can be opened for reading, so it has to be refused here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Reads until the end instead of relying on the reported size, which can be 0 for files the
    // system generates. An empty file gives an empty string, not nothing.
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

} // namespace platform
