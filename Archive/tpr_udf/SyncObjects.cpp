// Named locks shared by every process that reaches a database (the engines of Classic mode, a
// server): one file per lock in the folder "sync" of the machine's runtime folder, named by the
// SHA-256 of the lock name, holding the expiry and the owner, read and changed under flock.
// The runtime folder follows the system's rule (VERAN_RUNTIME_DIR, else /run/veran, else the
// account's runtime folder), repeated here in plain C++: the engine loads no Qt.
#include "SyncObjects.h"

#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tprudf {
namespace {

constexpr size_t kMaxName = 512;
constexpr size_t kMaxOwner = 255;
constexpr long long kMaxWaitMs = 10LL * 60 * 1000;

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool isOwnFolder(const std::string &path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool isFolder(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void makeFolders(const std::string &path, mode_t mode) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), mode);
    ::mkdir(path.c_str(), mode);
}

std::string runtimeFolder() {
    if (const char *e = std::getenv("VERAN_RUNTIME_DIR"); e && *e) {
        std::string dir(e);
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        makeFolders(dir, 0770);
        return dir;
    }
    if (isFolder("/run/veran"))
        return "/run/veran";
    if (const char *e = std::getenv("XDG_RUNTIME_DIR"); e && *e && isOwnFolder(e))
        return e;
    const std::string dir = "/tmp/veran-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    return isOwnFolder(dir) ? dir : std::string();
}

// The folder of the lock files; the group of the runtime folder shares it.
std::string syncFolder() {
    const std::string base = runtimeFolder();
    if (base.empty())
        return {};
    const std::string dir = base + "/sync";
    if (::mkdir(dir.c_str(), 02770) == 0 || errno == EEXIST) {
        struct stat st {};
        if (::lstat(dir.c_str(), &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 02770) != 02770)
            ::chmod(dir.c_str(), (st.st_mode & 07777) | 02770);
    }
    return isFolder(dir) ? dir : std::string();
}

std::string sha256Hex(const std::string &text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1 || size != 32)
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// A text the caller gave, when it stays within the bound.
bool boundedText(const char *p, size_t max, std::string &out) {
    if (!p)
        return false;
    const size_t n = ::strnlen(p, max + 1);
    if (n > max)
        return false;
    out.assign(p, n);
    return true;
}

struct LockState {
    long long expiryMs = 0;
    std::string owner;
    bool held = false;
};

// "<expiry in ms since 1970>\n<owner>"; anything else reads as a free lock.
LockState readState(int fd) {
    LockState s;
    std::string bytes;
    char buf[1024];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n <= 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
        at += n;
        if (bytes.size() > 64 + kMaxOwner)
            return s;
    }
    const size_t eol = bytes.find('\n');
    if (eol == std::string::npos || eol == 0 || eol > 20)
        return s;
    long long v = 0;
    for (size_t i = 0; i < eol; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return s;
        v = v * 10 + (bytes[i] - '0');
    }
    s.expiryMs = v;
    s.owner = bytes.substr(eol + 1);
    s.held = true;
    return s;
}

bool writeState(int fd, const LockState &s) {
    const std::string bytes = s.held ? std::to_string(s.expiryMs) + "\n" + s.owner : std::string();
    if (::ftruncate(fd, 0) != 0)
        return false;
    return bytes.empty() || ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
}

// The open lock file of the name, shared with the group; -1 when it cannot be had.
int openLockFile(const std::string &name) {
    const std::string folder = syncFolder();
    const std::string hash = sha256Hex(name);
    if (folder.empty() || hash.empty())
        return -1;
    const std::string path = folder + "/" + hash;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0660);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 0660) != 0660)
        ::fchmod(fd, (st.st_mode & 07777) | 0660);
    return fd;
}

// Runs step(fd, state) under the file's lock, polling until the deadline while the step answers
// -1 (not yet); its other answers end the wait. 1 when the deadline passes.
template <class Step> int withLockFile(const std::string &name, long long waitMs, Step step) {
    const int fd = openLockFile(name);
    if (fd < 0)
        return 1;
    const long long deadline = nowMs() + (waitMs < 0 ? 0 : waitMs > kMaxWaitMs ? kMaxWaitMs : waitMs);
    int result = 1;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const int r = step(fd, readState(fd));
            ::flock(fd, LOCK_UN);
            if (r >= 0) {
                result = r;
                break;
            }
        }
        const long long left = deadline - nowMs();
        if (left <= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(left < 20 ? left : 20));
    }
    ::close(fd);
    return result;
}

} // namespace

int waitForSyncObject(const char *name, const char *owner, int lifetimeSec, int waitMs) noexcept {
    try {
        std::string n, o;
        if (!boundedText(name, kMaxName, n) || !boundedText(owner, kMaxOwner, o) || n.empty() || o.empty())
            return 1;
        const long long lifetimeMs = lifetimeSec > 0 ? static_cast<long long>(lifetimeSec) * 1000 : 0;
        return withLockFile(n, waitMs, [&](int fd, const LockState &s) {
            const long long now = nowMs();
            if (s.held && s.expiryMs > now && s.owner != o)
                return -1; // another owner's lock that still holds: wait
            LockState mine;
            mine.held = true;
            mine.owner = o;
            mine.expiryMs = now + lifetimeMs;
            return writeState(fd, mine) ? 0 : 1;
        });
    } catch (...) {
        return 1;
    }
}

int releaseSyncObject(const char *name, const char *owner, int waitSec) noexcept {
    try {
        std::string n, o;
        if (!boundedText(name, kMaxName, n) || !boundedText(owner, kMaxOwner, o) || n.empty() || o.empty())
            return 1;
        const long long waitMs = waitSec > 0 ? static_cast<long long>(waitSec) * 1000 : 0;
        return withLockFile(n, waitMs, [&](int fd, const LockState &s) {
            if (!s.held || s.owner != o)
                return 1;
            return writeState(fd, LockState{}) ? 0 : 1;
        });
    } catch (...) {
        return 1;
    }
}

} // namespace tprudf
