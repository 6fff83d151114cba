#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
bool fail(std::string *error, const std::string &what) {
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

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
} // namespace

bool replaceFile(const std::string &path, std::string_view data, const ReplaceOptions &options,
                 std::string *error) {
    struct stat old {};
    bool hadOld = ::stat(path.c_str(), &old) == 0;
    mode_t mode = options.mode >= 0 ? static_cast<mode_t>(options.mode)
                                    : (hadOld ? (old.st_mode & 07777) : 0644);

    std::string tmp = path + ".new~";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        return fail(error, "cannot create " + tmp);
    ::fchmod(fd, mode);
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail(error, "cannot write " + tmp);
    }
    ::close(fd);

    if (hadOld && !options.backupPath.empty()) {
        ::unlink(options.backupPath.c_str());
        if (::link(path.c_str(), options.backupPath.c_str()) != 0 && !copyFile(path, options.backupPath)) {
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
    std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<std::string> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace platform
