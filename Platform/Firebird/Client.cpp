// Attachments, transactions and statements over the client API's status vectors.
#include "Firebird.h"

#include "Platform/Cp1251Text.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/Log.h"
#include "Platform/RuntimeFolder.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <ibase.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fb {
namespace {

using Clock = std::chrono::steady_clock;

bool isConnectionCode(ISC_STATUS code) {
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_shutdown:
    case isc_att_shutdown:
    case isc_shutinprog:
    case isc_bad_db_handle:
    case isc_unavailable:
    case isc_io_error:
        return true;
    default:
        return false;
    }
}

bool anyConnectionCode(const ISC_STATUS *st) {
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && st[i] != isc_arg_end;) {
        ISC_STATUS kind = st[i];
        if (kind == isc_arg_gds && isConnectionCode(st[i + 1]))
            return true;
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The engine hands the texts it was given (exception messages, names) in the attachment's
// character set, or as stored when it cannot convert them: a WIN1251 attachment, or a message
// stored in windows-1251, gives windows-1251 bytes. Error texts are UTF-8, so each line that is
// not valid UTF-8 is taken as windows-1251. The engine cuts long texts at a byte count, maybe
// inside a character: UTF-8 text with its last character cut keeps the whole characters.
std::string statusLine(const char *line) {
    const std::string_view bytes(line);
    if (platform::isValidUtf8(bytes))
        return std::string(bytes);
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const std::string_view whole = bytes.substr(0, bytes.size() - back);
        const bool multibyte =
            std::any_of(whole.begin(), whole.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
        if (need > back && multibyte && platform::isValidUtf8(whole))
            return std::string(whole);
        break;
    }
    return platform::fromCp1251(bytes);
}

std::string statusText(const ISC_STATUS *st) {
    std::string text;
    char buf[8192]; // an exception message of 1021 characters in UTF-8, with its name
    const ISC_STATUS *p = st;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!text.empty())
            text += "; ";
        text += statusLine(buf);
    }
    return text.empty() ? "ошибка Firebird" : text;
}

Error makeError(const ISC_STATUS *st, const char *context, bool connection = false) {
    std::string text = statusText(st);
    if (context && *context)
        text = std::string(context) + ": " + text;
    ErrorKind kind = connection || anyConnectionCode(st) ? ErrorKind::Connection : ErrorKind::Statement;
    return Error(kind, text, st[0] == 1 ? static_cast<long>(st[1]) : 0, static_cast<int>(isc_sqlcode(st)));
}

Error usage(const std::string &text) {
    return Error(ErrorKind::Statement, text);
}

void addDpb(std::string &dpb, char tag, const std::string &value) {
    if (value.size() > 255)
        throw usage("Слишком длинный параметр подключения");
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(value.size()));
    dpb += value;
}

void addDpbInt(std::string &dpb, char tag, int32_t value) {
    dpb.push_back(tag);
    dpb.push_back(4);
    for (int i = 0; i < 4; ++i)
        dpb.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string loginDpb(const ConnectParams &p) {
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    if (!p.user.empty())
        addDpb(dpb, isc_dpb_user_name, p.user);
    if (!p.password.empty())
        addDpb(dpb, isc_dpb_password, p.password);
    if (!p.role.empty())
        addDpb(dpb, isc_dpb_sql_role_name, p.role);
    addDpb(dpb, isc_dpb_lc_ctype, p.charset.empty() ? std::string("NONE") : p.charset);
    if (p.connectTimeout > 0)
        addDpbInt(dpb, isc_dpb_connect_timeout, p.connectTimeout);
    return dpb;
}

struct Sqlda {
    explicit Sqlda(int n = 1) { alloc(n); }
    void alloc(int n) {
        n = std::max(n, 1);
        raw.assign(XSQLDA_LENGTH(n), 0);
        da()->version = SQLDA_VERSION1;
        da()->sqln = static_cast<ISC_SHORT>(n);
    }
    XSQLDA *da() { return reinterpret_cast<XSQLDA *>(raw.data()); }
    const XSQLDA *da() const { return reinterpret_cast<const XSQLDA *>(raw.data()); }
    std::vector<char> raw;
};

struct Described {
    ISC_SHORT type, len, scale, subtype;
};

// The embedded engine in Classic mode keeps the lock table of a database in a file of its lock
// folder (FIREBIRD_LOCK), fb_lock_<id> with the id made of the database file's device and inode,
// made by the first process that opens the database and removed by the last one that closes it. A
// process that opens the database while the last other one is closing it can be left with the
// removed file while the processes after it make a new one: two lock tables for one database, in
// which each side takes the other's transactions for dead ones and removes their rows. Every open
// and close of an embedded database is therefore done under locks of that database in the lock
// folder, taken by every process of this system: one per file (device and inode, as the engine
// names its table), and for opening, creating and dropping one per name too (the canonical
// folder's device and inode, and the file name), so that a create meets an open of the same path.
// Where several are taken, they are taken in the order of their names (the name locks first).

// A connection string without a host: the file is opened by the engine in this process.
bool embedded(const std::string &database) {
    return !database.empty() && (database[0] == '/' || database.find(':') == std::string::npos);
}

// The bytes of the device and inode numbers in memory order, as the engine writes its ids.
std::string fileId(dev_t dev, ino_t ino) {
    const uint64_t numbers[2] = {static_cast<uint64_t>(dev), static_cast<uint64_t>(ino)};
    const auto *bytes = reinterpret_cast<const unsigned char *>(numbers);
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (size_t i = 0; i < sizeof numbers; ++i) {
        id += digits[bytes[i] >> 4];
        id += digits[bytes[i] & 15];
    }
    return id;
}

// The group (and, for root, the owner) the engine gives its files in the lock folder.
struct EngineOwner {
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
};
const EngineOwner &engineOwner() {
    static const EngineOwner owner = [] {
        EngineOwner o;
        if (const group *g = ::getgrnam("firebird"))
            o.gid = g->gr_gid;
        if (const passwd *pw = ::getpwnam("firebird"); pw && ::geteuid() == 0)
            o.uid = pw->pw_uid;
        return o;
    }();
    return owner;
}

// The engine's lock folder, made as the engine makes it when missing (rights 0770 whatever the
// umask, given to the engine's group); empty when none is set.
std::string lockFolder() {
    const char *env = std::getenv("FIREBIRD_LOCK");
    if (!env || !*env)
        return {};
    std::string folder = env;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (::mkdir(folder.c_str(), 0770) == 0) {
        const EngineOwner &o = engineOwner();
        if (o.gid != static_cast<gid_t>(-1) && ::chown(folder.c_str(), o.uid, o.gid) != 0)
            (void)::chown(folder.c_str(), static_cast<uid_t>(-1), o.gid);
        ::chmod(folder.c_str(), 0770);
    }
    return folder;
}

// The engine's id of the database file as it is now; empty when it cannot be seen.
std::string fileIdOf(const std::string &database) {
    struct stat st {};
    return ::stat(database.c_str(), &st) == 0 ? fileId(st.st_dev, st.st_ino) : std::string();
}

// The lock of the database file with that id.
std::string fileLock(const std::string &folder, const std::string &id) {
    return folder.empty() || id.empty() ? std::string() : folder + "/veran-open-" + id + ".lock";
}

// The lock of the database's name: its canonical folder (device and inode) and the file name
// (symbolic links followed); empty when the folder cannot be seen.
std::string nameLock(const std::string &folder, const std::string &database) {
    if (folder.empty())
        return {};
    auto canonical = [](const std::string &path) {
        std::string out;
        if (char *real = ::realpath(path.c_str(), nullptr)) {
            out = real;
            std::free(real);
        }
        return out;
    };
    std::string full = canonical(database);
    if (full.empty()) { // not made yet
        const size_t slash = database.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : database.substr(0, slash);
        const std::string parent = canonical(dir);
        if (parent.empty())
            return {};
        full = (parent == "/" ? "" : parent) + "/" + database.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    const size_t slash = full.find_last_of('/');
    const std::string dir = slash == 0 ? "/" : full.substr(0, slash);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return {};
    uint64_t hash = 1469598103934665603ull; // FNV-1a of the name
    for (size_t i = slash + 1; i < full.size(); ++i)
        hash = (hash ^ static_cast<unsigned char>(full[i])) * 1099511628211ull;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return folder + "/veran-name-" + fileId(st.st_dev, st.st_ino) + "-" + name + ".lock";
}

// The locks to open, create or drop a database by its connection string (none for a server's).
std::vector<std::string> openLocks(const std::string &database) {
    if (!embedded(database))
        return {};
    const std::string folder = lockFolder();
    return {nameLock(folder, database), fileLock(folder, fileIdOf(database))};
}

// Locks of one open or close in the lock folder, held until the object ends. A lock file is
// removed by its holder when it lets go (a waiter that then holds a removed file takes the new
// one), so that the folder keeps no file per database ever opened. A holder that hangs is not
// waited for longer than 30 s: the call then goes ahead without the lock, and says so in the log.
class OpenCloseGuard {
  public:
    OpenCloseGuard() = default;
    // Quiet: at the exit of the process, when the log may be gone already.
    explicit OpenCloseGuard(std::vector<std::string> paths, bool quiet = false) : quiet_(quiet) {
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        for (const std::string &p : paths)
            take(p);
    }
    ~OpenCloseGuard() {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            ::unlink(it->first.c_str());
            ::close(it->second); // releases the lock
        }
    }
    OpenCloseGuard(const OpenCloseGuard &) = delete;
    OpenCloseGuard &operator=(const OpenCloseGuard &) = delete;

    // Takes one more lock; callers keep the order of the names.
    void take(const std::string &path) {
        if (path.empty() || std::any_of(held_.begin(), held_.end(), [&](const auto &h) { return h.first == path; }))
            return;
        const auto until = Clock::now() + std::chrono::seconds(30);
        const char *why = "занята другим процессом";
        for (;;) {
            const int fd = platform::openSharedLockFile(QFile::decodeName(path.c_str()), engineOwner().gid);
            if (fd < 0) {
                why = std::strerror(errno);
                break;
            }
            struct stat own {};
            struct stat now {};
            bool locked = false;
            while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && (errno == EWOULDBLOCK || errno == EINTR) &&
                   Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (locked && ::fstat(fd, &own) == 0 && ::stat(path.c_str(), &now) == 0 && own.st_dev == now.st_dev &&
                own.st_ino == now.st_ino) {
                held_.emplace_back(path, fd);
                return;
            }
            if (!locked && errno != EWOULDBLOCK && errno != EINTR)
                why = std::strerror(errno);
            ::close(fd);
            if (!locked || Clock::now() >= until)
                break;
        }
        if (!quiet_)
            platform::log::warning("Firebird: блокировка открытия и закрытия БД " + path + " не взята (" + why +
                                   "), действие выполняется без неё");
    }

  private:
    std::vector<std::pair<std::string, int>> held_;
    bool quiet_ = false;
};

// The file locks of the embedded databases this process has open, one entry per attachment.
struct OpenFiles {
    std::mutex mutex;
    std::multiset<std::string> locks;
    void add(const std::string &lock) {
        std::lock_guard<std::mutex> g(mutex);
        locks.insert(lock);
    }
    void remove(const std::string &lock) {
        std::lock_guard<std::mutex> g(mutex);
        if (auto it = locks.find(lock); it != locks.end())
            locks.erase(it);
    }
    std::vector<std::string> all() {
        std::lock_guard<std::mutex> g(mutex);
        return {locks.begin(), locks.end()};
    }
};
OpenFiles &openFiles() {
    static auto *files = new OpenFiles; // used by the handler at exit
    return *files;
}

// True when this process has the engine's lock table of the database id mapped from a file that
// was removed from the lock folder.
bool lockTableRemoved(const std::string &id) {
    std::ifstream maps("/proc/self/maps");
    const std::string name = "/fb_lock_" + id + " (deleted)";
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
            return true;
    return false;
}

// The client ends its engine (the embedded engine's database threads with it) at the exit of the
// process, before its own clean-up unloads the engine: otherwise the exit can unmap the engine
// while those threads still end the databases that the last attachments (the per-thread ones
// closed by their thread-local destructors) left. Registered after the client's first call, so
// it runs before the handlers the client registered then.
void endClientAtExit() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit([] {
            // Closes the databases that attachments left open.
            OpenCloseGuard guard(openFiles().all(), true);
            fb_shutdown(5000, fb_shutrsn_app_stopped);
        });
    });
}

} // namespace

Error statusError(const ISC_STATUS *status, const char *context, bool connection) {
    return makeError(status, context, connection);
}

// A statement prepared on an attachment: its descriptions and its bound and fetched buffers.
struct Prepared {
    isc_stmt_handle handle = 0;
    Sqlda in, out;
    std::vector<Described> inDesc;
    std::vector<std::vector<char>> inBuf, outBuf;
    std::vector<short> inInd, outInd;
    int type = 0;
    bool cursorOpen = false;
    long affected = -1;
    // Statement objects only: blob parameters written from a source in segments, and blob columns
    // left unread on fetch (their ids kept for reading in segments).
    std::map<int, BlobSource> blobSources;
    bool deferBlobs = false;
    std::vector<ISC_QUAD> blobIds;
    std::vector<char> blobHeld;

    bool isSelect() const { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }
    bool isDdl() const { return type == isc_info_sql_stmt_ddl; }
    void free() noexcept {
        ISC_STATUS_ARRAY st{};
        if (handle)
            isc_dsql_free_statement(st, &handle, DSQL_drop);
        handle = 0;
    }
};

struct Attachment::Impl {
    Attachment &self;
    isc_db_handle db = 0;
    ConnectParams params;
    bool open = false;
    std::string lostReason;
    ReattachPolicy policy;
    Clock::time_point nextAttempt{};
    std::chrono::milliseconds delay{0};
    int reattaches = 0;
    long long prepares = 0;
    unsigned generation = 0;
    std::map<std::string, std::unique_ptr<Prepared>, std::less<>> cache;
    std::vector<Transaction::Impl *> live;
    std::unique_ptr<Transaction> current;
    // The lock to close the embedded database file that db has open (empty for a server's).
    std::string closeLock;

    explicit Impl(Attachment &a) : self(a) {}

    // The engine attachment h of params.database is made: what closes it is known.
    void opened(isc_db_handle h) {
        db = h;
        ++generation;
        closeLock = embedded(params.database) ? fileLock(lockFolder(), fileIdOf(params.database)) : std::string();
        if (!closeLock.empty())
            openFiles().add(closeLock);
    }
    void closed() {
        db = 0;
        if (!closeLock.empty())
            openFiles().remove(closeLock);
        closeLock.clear();
    }

    void attachHandle() {
        platform::ensureFirebirdEnvironment();
        std::string dpb = loginDpb(params);
        ISC_STATUS_ARRAY st{};
        isc_db_handle h = 0;
        bool failed;
        {
            OpenCloseGuard guard(openLocks(params.database));
            failed =
                isc_attach_database(st, 0, params.database.c_str(), &h, static_cast<short>(dpb.size()), dpb.data());
            if (!failed)
                opened(h);
        }
        endClientAtExit();
        if (failed)
            throw makeError(st, "", true);
    }

    // A usable engine attachment, or an Error of kind Connection.
    void ensure() {
        if (!open)
            throw Error(ErrorKind::Connection, "Нет подключения к БД", isc_bad_db_handle);
        if (db)
            return;
        const std::string what = "Нет подключения к БД " + params.database;
        if (!policy.enabled)
            throw Error(ErrorKind::Connection, what + ": " + lostReason, isc_bad_db_handle);
        Clock::time_point now = Clock::now();
        if (now < nextAttempt)
            throw Error(ErrorKind::Connection, what + ": " + lostReason, isc_bad_db_handle);
        try {
            attachHandle();
        } catch (const Error &e) {
            lostReason = e.what();
            delay = delay.count() == 0 ? policy.firstDelay : std::min(delay * 2, policy.maxDelay);
            nextAttempt = now + delay;
            throw Error(ErrorKind::Connection, what + ": " + lostReason, e.gdsCode(), e.sqlCode());
        }
        delay = std::chrono::milliseconds(0);
        lostReason.clear();
        ++reattaches;
    }

    void clearCache() noexcept {
        for (auto &entry : cache)
            entry.second->free();
        cache.clear();
    }

    // Ends every transaction and the engine attachment; what was bound to them is gone.
    void dropHandles() noexcept;

    // The connection is gone: the next use attaches again.
    void markLost(const std::string &why) noexcept {
        if (!db)
            return;
        dropHandles();
        lostReason = why;
        nextAttempt = Clock::now();
    }

    // Runs f (which starts its own transaction) again once when it failed with a lost connection
    // before anything was committed.
    template <class F> auto withRetry(F &&f) {
        for (int attempt = 0;; ++attempt) {
            try {
                return f();
            } catch (const Error &e) {
                if (!e.connectionLost() || attempt > 0 || !policy.enabled || !open)
                    throw;
            }
        }
    }
};

struct Transaction::Impl {
    Attachment::Impl &att;
    isc_tr_handle tr = 0;
    unsigned generation = 0;
    explicit Impl(Attachment::Impl &a) : att(a) {}

    void check() const {
        if (!tr || generation != att.generation || !att.db)
            throw Error(ErrorKind::Connection, "Транзакция потеряна вместе с подключением к БД", isc_bad_db_handle);
    }
    void forget() noexcept {
        tr = 0;
        att.live.erase(std::remove(att.live.begin(), att.live.end(), this), att.live.end());
    }
    // An error of a call in this transaction; a lost connection is noted on the attachment.
    [[noreturn]] void raise(const ISC_STATUS *st, const char *context) {
        Error e = makeError(st, context);
        if (e.connectionLost())
            att.markLost(e.what());
        throw e;
    }
};

void Attachment::Impl::dropHandles() noexcept {
    ISC_STATUS_ARRAY st{};
    clearCache();
    for (Transaction::Impl *t : std::vector<Transaction::Impl *>(live)) {
        if (t->tr)
            isc_rollback_transaction(st, &t->tr);
        t->forget();
    }
    // The current transaction object stays (inactive) until its owner ends it.
    if (db) {
        OpenCloseGuard guard({closeLock});
        isc_detach_database(st, &db);
        closed();
    }
}

namespace {

std::string readBlob(isc_db_handle *db, isc_tr_handle *tr, ISC_QUAD id, Transaction::Impl &t) {
    ISC_STATUS_ARRAY st{};
    isc_blob_handle blob = 0;
    if (isc_open_blob2(st, db, tr, &blob, &id, 0, nullptr))
        t.raise(st, "чтение blob");
    std::string data;
    char seg[32768];
    for (;;) {
        unsigned short got = 0;
        ISC_STATUS r = isc_get_segment(st, &blob, &got, sizeof seg, seg);
        if (r == 0 || r == isc_segment) {
            data.append(seg, got);
            continue;
        }
        if (r == isc_segstr_eof)
            break;
        Error e = makeError(st, "чтение blob");
        ISC_STATUS_ARRAY st2{};
        isc_close_blob(st2, &blob);
        if (e.connectionLost())
            t.att.markLost(e.what());
        throw e;
    }
    isc_close_blob(st, &blob);
    return data;
}

ISC_QUAD writeBlob(isc_db_handle *db, isc_tr_handle *tr, std::string_view bytes, Transaction::Impl &t) {
    ISC_STATUS_ARRAY st{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    if (isc_create_blob2(st, db, tr, &blob, &id, 0, nullptr))
        t.raise(st, "запись blob");
    size_t pos = 0;
    while (pos < bytes.size()) {
        unsigned short n = static_cast<unsigned short>(std::min<size_t>(32768, bytes.size() - pos));
        if (isc_put_segment(st, &blob, n, bytes.data() + pos)) {
            Error e = makeError(st, "запись blob");
            ISC_STATUS_ARRAY st2{};
            isc_cancel_blob(st2, &blob);
            if (e.connectionLost())
                t.att.markLost(e.what());
            throw e;
        }
        pos += n;
    }
    if (isc_close_blob(st, &blob))
        t.raise(st, "запись blob");
    return id;
}

ISC_QUAD writeBlobFrom(isc_db_handle *db, isc_tr_handle *tr, const BlobSource &source, Transaction::Impl &t) {
    ISC_STATUS_ARRAY st{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    if (isc_create_blob2(st, db, tr, &blob, &id, 0, nullptr))
        t.raise(st, "запись blob");
    auto cancel = [&]() noexcept {
        ISC_STATUS_ARRAY st2{};
        isc_cancel_blob(st2, &blob);
    };
    std::vector<char> seg(32768);
    for (;;) {
        size_t n;
        try {
            n = source(seg.data(), seg.size());
        } catch (...) {
            cancel();
            throw;
        }
        if (n == 0)
            break;
        if (isc_put_segment(st, &blob, static_cast<unsigned short>(std::min(n, seg.size())), seg.data())) {
            Error e = makeError(st, "запись blob");
            cancel();
            if (e.connectionLost())
                t.att.markLost(e.what());
            throw e;
        }
    }
    if (isc_close_blob(st, &blob))
        t.raise(st, "запись blob");
    return id;
}

void readBlobInto(isc_db_handle *db, isc_tr_handle *tr, ISC_QUAD id, Transaction::Impl &t, const BlobSink &sink) {
    ISC_STATUS_ARRAY st{};
    isc_blob_handle blob = 0;
    if (isc_open_blob2(st, db, tr, &blob, &id, 0, nullptr))
        t.raise(st, "чтение blob");
    auto close = [&]() noexcept {
        ISC_STATUS_ARRAY st2{};
        isc_close_blob(st2, &blob);
    };
    std::vector<char> seg(32768);
    for (;;) {
        unsigned short got = 0;
        ISC_STATUS r = isc_get_segment(st, &blob, &got, static_cast<unsigned short>(seg.size()), seg.data());
        if (r == 0 || r == isc_segment) {
            try {
                sink(seg.data(), got);
            } catch (...) {
                close();
                throw;
            }
            continue;
        }
        if (r == isc_segstr_eof)
            break;
        Error e = makeError(st, "чтение blob");
        close();
        if (e.connectionLost())
            t.att.markLost(e.what());
        throw e;
    }
    close();
}

std::unique_ptr<Prepared> prepare(Transaction::Impl &t, std::string_view sqlText) {
    t.check();
    ++t.att.prepares;
    std::string sql(sqlText);
    auto p = std::make_unique<Prepared>();
    ISC_STATUS_ARRAY st{};
    if (isc_dsql_allocate_statement(st, &t.att.db, &p->handle))
        t.raise(st, "подготовка запроса");
    p->out.alloc(20);
    if (isc_dsql_prepare(st, &t.tr, &p->handle, 0, sql.c_str(), SQL_DIALECT_V6, p->out.da())) {
        Error e = makeError(st, "");
        p->free();
        if (e.connectionLost())
            t.att.markLost(e.what());
        throw e;
    }
    auto fail = [&](const char *context) {
        Error e = makeError(st, context);
        p->free();
        if (e.connectionLost())
            t.att.markLost(e.what());
        throw e;
    };
    if (p->out.da()->sqld > p->out.da()->sqln) {
        p->out.alloc(p->out.da()->sqld);
        if (isc_dsql_describe(st, &p->handle, SQL_DIALECT_V6, p->out.da()))
            fail("описание столбцов");
    }
    p->in.alloc(10);
    if (isc_dsql_describe_bind(st, &p->handle, SQL_DIALECT_V6, p->in.da()))
        fail("описание параметров");
    if (p->in.da()->sqld > p->in.da()->sqln) {
        p->in.alloc(p->in.da()->sqld);
        if (isc_dsql_describe_bind(st, &p->handle, SQL_DIALECT_V6, p->in.da()))
            fail("описание параметров");
    }
    for (int i = 0; i < p->in.da()->sqld; ++i) {
        const XSQLVAR &v = p->in.da()->sqlvar[i];
        p->inDesc.push_back({v.sqltype, v.sqllen, v.sqlscale, v.sqlsubtype});
    }
    static const char item[] = {isc_info_sql_stmt_type};
    char res[16] = {};
    if (isc_dsql_sql_info(st, &p->handle, sizeof item, item, sizeof res, res))
        fail("вид запроса");
    if (res[0] == isc_info_sql_stmt_type) {
        short len = static_cast<short>(isc_vax_integer(res + 1, 2));
        p->type = static_cast<int>(isc_vax_integer(res + 3, len));
    }
    // Output buffers: the described types, nullable from our side.
    XSQLDA *out = p->out.da();
    p->outBuf.resize(out->sqld);
    p->outInd.assign(out->sqld, 0);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &v = out->sqlvar[i];
        size_t len = static_cast<size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        p->outBuf[i].assign(std::max<size_t>(len, 8), 0);
        v.sqldata = p->outBuf[i].data();
        v.sqlind = &p->outInd[i];
        v.sqltype = static_cast<ISC_SHORT>(v.sqltype | 1);
    }
    p->inBuf.resize(p->inDesc.size());
    p->inInd.assign(p->inDesc.size(), 0);
    return p;
}

// Puts the values into the input descriptors: each value is sent as its own type and the engine
// converts it; a text for a blob parameter becomes a blob.
void bindAll(Prepared &p, Transaction::Impl &t, const Params &params) {
    XSQLDA *in = p.in.da();
    if (static_cast<size_t>(in->sqld) != params.size())
        throw usage("Число параметров запроса не совпадает: " + std::to_string(in->sqld) + " / " +
                    std::to_string(params.size()));
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR &var = in->sqlvar[i];
        const Described &d = p.inDesc[i];
        std::vector<char> &buf = p.inBuf[i];
        const Value &v = params[i];
        var.sqltype = d.type;
        var.sqllen = d.len;
        var.sqlscale = d.scale;
        var.sqlsubtype = d.subtype;
        var.sqlind = &p.inInd[i];
        const int described = d.type & ~1;
        auto put = [&](short type, const void *data, size_t n) {
            buf.assign(static_cast<const char *>(data), static_cast<const char *>(data) + n);
            var.sqltype = static_cast<ISC_SHORT>(type | 1);
            var.sqllen = static_cast<ISC_SHORT>(n);
            var.sqlscale = 0;
            var.sqlsubtype = 0;
            var.sqldata = buf.data();
        };
        if (isNull(v)) {
            p.inInd[i] = -1;
            buf.assign(static_cast<size_t>(std::max<int>(d.len, 0)) + 8, 0);
            var.sqltype = static_cast<ISC_SHORT>(d.type | 1);
            var.sqldata = buf.data();
            continue;
        }
        p.inInd[i] = 0;
        if (described == SQL_BLOB) {
            auto source = p.blobSources.find(i);
            ISC_QUAD id = source != p.blobSources.end() ? writeBlobFrom(&t.att.db, &t.tr, source->second, t)
                                                        : writeBlob(&t.att.db, &t.tr, asText(v), t);
            buf.assign(reinterpret_cast<const char *>(&id), reinterpret_cast<const char *>(&id) + sizeof id);
            var.sqltype = SQL_BLOB | 1;
            var.sqllen = sizeof(ISC_QUAD);
            var.sqldata = buf.data();
        } else if (auto x = std::get_if<int64_t>(&v)) {
            if (described == SQL_BOOLEAN) {
                char b = *x ? 1 : 0;
                put(SQL_BOOLEAN, &b, 1);
            } else {
                ISC_INT64 n = *x;
                put(SQL_INT64, &n, sizeof n);
            }
        } else if (auto x = std::get_if<double>(&v)) {
            double n = *x;
            put(SQL_DOUBLE, &n, sizeof n);
        } else if (auto x = std::get_if<std::string>(&v)) {
            if (x->size() > 32765)
                throw usage("Слишком длинный текст параметра " + std::to_string(i + 1));
            buf.resize(2 + x->size());
            uint16_t n = static_cast<uint16_t>(x->size());
            std::memcpy(buf.data(), &n, 2);
            std::memcpy(buf.data() + 2, x->data(), x->size());
            var.sqltype = SQL_VARYING | 1;
            var.sqllen = static_cast<ISC_SHORT>(x->size());
            var.sqlscale = 0;
            var.sqlsubtype = 0;
            var.sqldata = buf.data();
        } else if (auto x = std::get_if<Date>(&v)) {
            ISC_DATE n = x->days;
            put(SQL_TYPE_DATE, &n, sizeof n);
        } else if (auto x = std::get_if<Time>(&v)) {
            ISC_TIME n = x->ticks;
            put(SQL_TYPE_TIME, &n, sizeof n);
        } else if (auto x = std::get_if<Timestamp>(&v)) {
            ISC_TIMESTAMP n{x->days, x->ticks};
            put(SQL_TIMESTAMP, &n, sizeof n);
        }
    }
}

double scaled(int64_t raw, int scale) {
    double x = static_cast<double>(raw);
    for (int s = 0; s < -scale; ++s)
        x /= 10;
    for (int s = 0; s < scale; ++s)
        x *= 10;
    return x;
}

Row readRow(Prepared &p, Transaction::Impl &t) {
    const XSQLDA *out = p.out.da();
    Row row;
    row.reserve(out->sqld);
    if (p.deferBlobs) {
        p.blobIds.assign(static_cast<size_t>(out->sqld), ISC_QUAD{});
        p.blobHeld.assign(static_cast<size_t>(out->sqld), 0);
    }
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR &var = out->sqlvar[i];
        if (p.outInd[i] < 0) {
            row.emplace_back(Null{});
            continue;
        }
        const char *d = var.sqldata;
        auto integer = [&](int64_t raw) {
            if (var.sqlscale != 0)
                row.emplace_back(scaled(raw, var.sqlscale));
            else
                row.emplace_back(raw);
        };
        switch (var.sqltype & ~1) {
        case SQL_SHORT: {
            int16_t x;
            std::memcpy(&x, d, 2);
            integer(x);
            break;
        }
        case SQL_LONG: {
            int32_t x;
            std::memcpy(&x, d, 4);
            integer(x);
            break;
        }
        case SQL_INT64: {
            int64_t x;
            std::memcpy(&x, d, 8);
            integer(x);
            break;
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, d, 4);
            row.emplace_back(static_cast<double>(x));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, d, 8);
            row.emplace_back(x);
            break;
        }
        case SQL_TEXT:
            row.emplace_back(std::string(d, static_cast<size_t>(var.sqllen)));
            break;
        case SQL_VARYING: {
            uint16_t n;
            std::memcpy(&n, d, 2);
            row.emplace_back(std::string(d + 2, n));
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, d, 4);
            row.emplace_back(Date{x});
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, d, 4);
            row.emplace_back(Time{x});
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x;
            std::memcpy(&x, d, 8);
            row.emplace_back(Timestamp{x.timestamp_date, x.timestamp_time});
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, d, sizeof id);
            if (p.deferBlobs) {
                p.blobIds[i] = id;
                p.blobHeld[i] = 1;
                row.emplace_back(std::string());
                break;
            }
            row.emplace_back(readBlob(&t.att.db, &t.tr, id, t));
            break;
        }
        case SQL_BOOLEAN:
            row.emplace_back(static_cast<int64_t>(d[0] != 0));
            break;
        default:
            row.emplace_back(Null{});
        }
    }
    return row;
}

void closeCursor(Prepared &p) noexcept {
    if (!p.cursorOpen)
        return;
    ISC_STATUS_ARRAY st{};
    isc_dsql_free_statement(st, &p.handle, DSQL_close);
    p.cursorOpen = false;
}

long affectedRows(Prepared &p) {
    static const char items[] = {isc_info_sql_records};
    char res[64] = {};
    ISC_STATUS_ARRAY st{};
    if (isc_dsql_sql_info(st, &p.handle, sizeof items, items, sizeof res, res) || res[0] != isc_info_sql_records)
        return -1;
    long total = 0;
    const char *q = res + 3;
    while (q < res + sizeof res - 3 && *q != isc_info_end) {
        char item = *q++;
        short len = static_cast<short>(isc_vax_integer(q, 2));
        q += 2;
        long n = isc_vax_integer(q, len);
        q += len;
        if (item == isc_info_req_update_count || item == isc_info_req_delete_count || item == isc_info_req_insert_count)
            total += n;
    }
    return total;
}

// Executes with the parameters; answers the singleton row of a procedure or RETURNING into
// *single when there is one.
void run(Prepared &p, Transaction::Impl &t, const Params &params, Row *single) {
    t.check();
    closeCursor(p);
    bindAll(p, t, params);
    ISC_STATUS_ARRAY st{};
    XSQLDA *in = p.inDesc.empty() ? nullptr : p.in.da();
    p.affected = -1;
    if (p.isSelect()) {
        if (isc_dsql_execute(st, &t.tr, &p.handle, SQL_DIALECT_V6, in))
            t.raise(st, "");
        p.cursorOpen = true;
        return;
    }
    if (p.out.da()->sqld > 0) {
        if (isc_dsql_execute2(st, &t.tr, &p.handle, SQL_DIALECT_V6, in, p.out.da()))
            t.raise(st, "");
        if (single)
            *single = readRow(p, t);
    } else if (isc_dsql_execute(st, &t.tr, &p.handle, SQL_DIALECT_V6, in)) {
        t.raise(st, "");
    }
    p.affected = affectedRows(p);
}

bool fetchRow(Prepared &p, Transaction::Impl &t, Row &row) {
    if (!p.cursorOpen)
        return false;
    t.check();
    ISC_STATUS_ARRAY st{};
    ISC_STATUS r = isc_dsql_fetch(st, &p.handle, SQL_DIALECT_V6, p.out.da());
    if (r == 100) {
        closeCursor(p);
        return false;
    }
    if (r) {
        p.cursorOpen = false;
        t.raise(st, "");
    }
    row = readRow(p, t);
    return true;
}

// The cached statement of an SQL text (DDL is never kept, and drops what is kept).
Prepared &cached(Transaction::Impl &t, std::string_view sql, std::unique_ptr<Prepared> &uncached) {
    Attachment::Impl &a = t.att;
    if (auto it = a.cache.find(sql); it != a.cache.end())
        return *it->second;
    std::unique_ptr<Prepared> p = prepare(t, sql);
    if (p->isDdl()) {
        a.clearCache();
        uncached = std::move(p);
        return *uncached;
    }
    if (a.cache.size() >= 64)
        a.clearCache();
    Prepared &ref = *p;
    a.cache.emplace(std::string(sql), std::move(p));
    return ref;
}

struct FreeOnExit {
    std::unique_ptr<Prepared> &p;
    ~FreeOnExit() {
        if (p)
            p->free();
    }
};

} // namespace

// ---- Attachment ----

Attachment::Attachment() : d_(std::make_unique<Impl>(*this)) {}
Attachment::~Attachment() {
    detach();
}

void Attachment::attach(const ConnectParams &params) {
    detach();
    d_->params = params;
    d_->attachHandle();
    d_->open = true;
    d_->lostReason.clear();
    d_->delay = std::chrono::milliseconds(0);
}

void Attachment::attach(const std::string &database, const std::string &user, const std::string &password,
                        const std::string &charset) {
    attach(ConnectParams{database, user, password, charset, {}});
}

void Attachment::create(const ConnectParams &params, int pageSize, const std::string &defaultCharset) {
    detach();
    platform::ensureFirebirdEnvironment();
    std::string dpb = loginDpb(params);
    addDpbInt(dpb, isc_dpb_page_size, pageSize);
    addDpbInt(dpb, isc_dpb_sql_dialect, 3);
    addDpb(dpb, isc_dpb_set_db_charset, defaultCharset.empty() ? std::string("NONE") : defaultCharset);
    ISC_STATUS_ARRAY st{};
    isc_db_handle h = 0;
    const bool local = embedded(params.database);
    const std::string folder = local ? lockFolder() : std::string();
    OpenCloseGuard guard({nameLock(folder, params.database)});
    const bool failed =
        isc_create_database(st, 0, params.database.c_str(), &h, static_cast<short>(dpb.size()), dpb.data(), 0);
    endClientAtExit();
    if (failed)
        throw makeError(st, "", true);
    d_->params = params;
    if (local) {
        // The new file may have the inode of a file just closed elsewhere, whose lock table the
        // engine here took while its last user removed it: then it opens the database again.
        const std::string id = fileIdOf(params.database);
        guard.take(fileLock(folder, id));
        if (!id.empty() && lockTableRemoved(id)) {
            isc_detach_database(st, &h);
            const std::string login = loginDpb(params);
            h = 0;
            if (isc_attach_database(st, 0, params.database.c_str(), &h, static_cast<short>(login.size()), login.data()))
                throw makeError(st, "", true);
        }
    }
    d_->opened(h);
    d_->open = true;
}

void Attachment::detach() noexcept {
    d_->dropHandles();
    d_->current.reset();
    d_->open = false;
    d_->lostReason.clear();
}

void Attachment::drop() {
    d_->ensure();
    d_->clearCache();
    ISC_STATUS_ARRAY st{};
    for (Transaction::Impl *t : std::vector<Transaction::Impl *>(d_->live)) {
        if (t->tr)
            isc_rollback_transaction(st, &t->tr);
        t->forget();
    }
    d_->current.reset();
    bool failed;
    {
        const std::string &database = d_->params.database;
        OpenCloseGuard guard({embedded(database) ? nameLock(lockFolder(), database) : std::string(), d_->closeLock});
        failed = isc_drop_database(st, &d_->db);
    }
    if (failed) {
        Error e = makeError(st, "удаление БД");
        if (e.connectionLost())
            d_->markLost(e.what());
        throw e;
    }
    d_->closed();
    d_->open = false;
}

bool Attachment::attached() const {
    return d_->open;
}
bool Attachment::connected() const {
    return d_->db != 0;
}
const ConnectParams &Attachment::params() const {
    return d_->params;
}
const std::string &Attachment::database() const {
    return d_->params.database;
}
void Attachment::setReattachPolicy(const ReattachPolicy &policy) {
    d_->policy = policy;
}
int Attachment::reattachCount() const {
    return d_->reattaches;
}

long long Attachment::statementsPrepared() const {
    return d_->prepares;
}

bool Attachment::ping() noexcept {
    if (!d_->db)
        return false;
    ISC_STATUS_ARRAY st{};
    char items[] = {isc_info_ods_version, isc_info_end};
    char result[64];
    if (isc_database_info(st, &d_->db, sizeof items, items, sizeof result, result)) {
        if (anyConnectionCode(st))
            d_->markLost(statusText(st));
        return false;
    }
    return true;
}

void Attachment::start(Access access) {
    if (inTransaction())
        return;
    d_->current.reset();
    d_->current = std::make_unique<Transaction>(*this, access);
}

void Attachment::commit() {
    if (!d_->current)
        return;
    std::unique_ptr<Transaction> tr = std::move(d_->current);
    tr->commit();
}

void Attachment::commitRetaining() {
    if (d_->current)
        d_->current->commitRetaining();
}

void Attachment::rollback() noexcept {
    if (d_->current) {
        d_->current->rollback();
        d_->current.reset();
    }
}

bool Attachment::inTransaction() const {
    return d_->current && d_->current->active();
}

std::vector<Row> Attachment::query(std::string_view sql, const Params &params) {
    if (d_->current) {
        if (!d_->current->active())
            throw Error(ErrorKind::Connection, "Транзакция потеряна вместе с подключением к БД", isc_bad_db_handle);
        return d_->current->query(sql, params);
    }
    std::unique_ptr<Transaction> tr;
    std::vector<Row> rows = d_->withRetry([&] {
        tr = std::make_unique<Transaction>(*this);
        return tr->query(sql, params);
    });
    tr->commit();
    return rows;
}

long Attachment::exec(std::string_view sql, const Params &params) {
    if (d_->current) {
        if (!d_->current->active())
            throw Error(ErrorKind::Connection, "Транзакция потеряна вместе с подключением к БД", isc_bad_db_handle);
        return d_->current->execute(sql, params);
    }
    std::unique_ptr<Transaction> tr;
    long n = d_->withRetry([&] {
        tr = std::make_unique<Transaction>(*this);
        return tr->execute(sql, params);
    });
    tr->commit();
    return n;
}

void Attachment::execImmediate(std::string_view sqlText) {
    std::string sql(sqlText);
    std::unique_ptr<Transaction> tr;
    d_->withRetry([&] {
        // Prepared statements must not hold the objects a definition changes.
        d_->clearCache();
        tr = std::make_unique<Transaction>(*this);
        Transaction::Impl &t = tr->impl();
        ISC_STATUS_ARRAY st{};
        if (isc_dsql_execute_immediate(st, &d_->db, &t.tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr))
            t.raise(st, "");
        return 0;
    });
    tr->commit();
}

void Attachment::runScript(std::string_view script) {
    for (const std::string &statement : splitScript(script)) {
        std::string u = statement;
        std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return std::toupper(c); });
        if (u == "COMMIT" || u == "COMMIT WORK")
            continue;
        try {
            execImmediate(statement);
        } catch (const Error &e) {
            throw Error(e.kind(), std::string(e.what()) + "\n" + statement.substr(0, 200), e.gdsCode(), e.sqlCode());
        }
    }
}

void Attachment::setForcedWrites(bool on) {
    std::string dpb = loginDpb(d_->params);
    dpb.push_back(static_cast<char>(isc_dpb_force_write));
    dpb.push_back(1);
    dpb.push_back(on ? 1 : 0);
    ISC_STATUS_ARRAY st{};
    isc_db_handle h = 0;
    OpenCloseGuard guard(openLocks(d_->params.database));
    if (isc_attach_database(st, 0, d_->params.database.c_str(), &h, static_cast<short>(dpb.size()), dpb.data()))
        throw makeError(st, "режим принудительной записи", true);
    isc_detach_database(st, &h);
}

// ---- Transaction ----

Transaction::Transaction(Attachment &attachment, Access access, std::chrono::seconds lockTimeout)
    : att_(attachment), d_(std::make_unique<Impl>(attachment.impl())) {
    std::string tpb = {isc_tpb_version3, static_cast<char>(access == Access::ReadOnly ? isc_tpb_read : isc_tpb_write),
                       isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    if (lockTimeout.count() > 0) {
        int32_t seconds = static_cast<int32_t>(lockTimeout.count());
        tpb.push_back(isc_tpb_lock_timeout);
        tpb.push_back(4);
        for (int i = 0; i < 4; ++i)
            tpb.push_back(static_cast<char>((seconds >> (8 * i)) & 0xFF));
    }
    Attachment::Impl &a = d_->att;
    for (int attempt = 0;; ++attempt) {
        a.ensure();
        ISC_STATUS_ARRAY st{};
        isc_tr_handle tr = 0;
        if (!isc_start_transaction(st, &tr, 1, &a.db, static_cast<unsigned short>(tpb.size()), tpb.data())) {
            d_->tr = tr;
            d_->generation = a.generation;
            a.live.push_back(d_.get());
            return;
        }
        Error e = makeError(st, "начало транзакции");
        if (!e.connectionLost())
            throw e;
        a.markLost(e.what());
        if (attempt > 0 || !a.policy.enabled)
            throw e;
    }
}

Transaction::~Transaction() {
    rollback();
}

void Transaction::commit() {
    d_->check();
    ISC_STATUS_ARRAY st{};
    if (isc_commit_transaction(st, &d_->tr))
        d_->raise(st, "фиксация транзакции");
    d_->forget();
}

void Transaction::prepare() {
    d_->check();
    ISC_STATUS_ARRAY st{};
    if (isc_prepare_transaction(st, &d_->tr))
        d_->raise(st, "подготовка транзакции");
}

void commitTogether(const std::vector<Transaction *> &transactions) {
    try {
        for (Transaction *t : transactions)
            t->prepare();
    } catch (...) {
        for (Transaction *t : transactions)
            t->rollback();
        throw;
    }
    for (Transaction *t : transactions)
        t->commit();
}

void Transaction::commitRetaining() {
    d_->check();
    ISC_STATUS_ARRAY st{};
    if (isc_commit_retaining(st, &d_->tr))
        d_->raise(st, "фиксация транзакции");
}

void Transaction::rollback() noexcept {
    if (!d_->tr)
        return;
    if (d_->generation == d_->att.generation && d_->att.db) {
        ISC_STATUS_ARRAY st{};
        if (isc_rollback_transaction(st, &d_->tr) && anyConnectionCode(st))
            d_->att.markLost(statusText(st));
    }
    d_->forget();
}

bool Transaction::active() const {
    return d_->tr != 0 && d_->generation == d_->att.generation && d_->att.db != 0;
}

std::vector<Row> Transaction::query(std::string_view sql, const Params &params) {
    std::unique_ptr<Prepared> uncached;
    FreeOnExit guard{uncached};
    d_->check();
    Prepared &p = cached(*d_, sql, uncached);
    std::vector<Row> rows;
    Row single;
    run(p, *d_, params, &single);
    if (!p.isSelect()) {
        if (p.out.da()->sqld > 0)
            rows.push_back(std::move(single));
        return rows;
    }
    struct Close {
        Prepared &p;
        ~Close() { closeCursor(p); }
    } close{p};
    Row row;
    while (fetchRow(p, *d_, row))
        rows.push_back(std::move(row));
    return rows;
}

long Transaction::execute(std::string_view sql, const Params &params) {
    std::unique_ptr<Prepared> uncached;
    FreeOnExit guard{uncached};
    d_->check();
    Prepared &p = cached(*d_, sql, uncached);
    Row single;
    run(p, *d_, params, &single);
    if (p.isSelect()) {
        closeCursor(p);
        return -1;
    }
    return p.affected;
}

// ---- Statement ----

struct Statement::Impl {
    Transaction::Impl &tr;
    Attachment::Impl &att;
    std::unique_ptr<Prepared> p;
    unsigned generation;
    Params params;
    Row row;
    explicit Impl(Transaction::Impl &t) : tr(t), att(t.att), generation(t.att.generation) {}
    const Value &col(int c) const {
        if (c < 0 || c >= static_cast<int>(row.size()))
            throw usage("Нет столбца " + std::to_string(c) + " в строке результата");
        return row[c];
    }
};

Statement::Statement(Transaction &tr, std::string_view sql) : d_(std::make_unique<Impl>(tr.impl())) {
    d_->p = prepare(tr.impl(), sql);
    d_->params.assign(d_->p->inDesc.size(), Null{});
}

Statement::~Statement() {
    if (d_->p && d_->generation == d_->att.generation && d_->att.db)
        d_->p->free();
}

int Statement::paramCount() const {
    return static_cast<int>(d_->params.size());
}
int Statement::columnCount() const {
    return d_->p->out.da()->sqld;
}

void Statement::bind(int i, const Value &v) {
    if (i < 0 || i >= paramCount())
        throw usage("Нет параметра " + std::to_string(i) + " в запросе");
    d_->params[i] = v;
}

void Statement::execute() {
    if (d_->generation != d_->tr.att.generation)
        throw Error(ErrorKind::Connection, "Запрос потерян вместе с подключением к БД", isc_bad_db_handle);
    d_->row.clear();
    run(*d_->p, d_->tr, d_->params, &d_->row);
}

bool Statement::fetch() {
    if (!d_->p->isSelect() || d_->generation != d_->tr.att.generation)
        return false;
    return fetchRow(*d_->p, d_->tr, d_->row);
}

void Statement::setBlobStream(int i, BlobSource source) {
    if (i < 0 || i >= paramCount())
        throw usage("Нет параметра " + std::to_string(i) + " в запросе");
    d_->p->blobSources[i] = std::move(source);
    d_->params[i] = std::string();
}

void Statement::deferBlobs(bool on) {
    d_->p->deferBlobs = on;
}

bool Statement::readBlob(int col, const BlobSink &sink) {
    d_->col(col);
    Prepared &p = *d_->p;
    if (d_->generation != d_->tr.att.generation)
        throw Error(ErrorKind::Connection, "Запрос потерян вместе с подключением к БД", isc_bad_db_handle);
    if (fb::isNull(d_->row[col]))
        return false;
    if (!p.deferBlobs || col >= static_cast<int>(p.blobHeld.size()) || !p.blobHeld[col])
        throw usage("Столбец " + std::to_string(col) + " не отложенный blob");
    readBlobInto(&d_->tr.att.db, &d_->tr.tr, p.blobIds[col], d_->tr, sink);
    return true;
}

long Statement::affectedRows() const {
    return d_->p->affected;
}

const Row &Statement::row() const {
    return d_->row;
}
const Value &Statement::value(int col) const {
    return d_->col(col);
}

int64_t Statement::getInt(int col) const {
    const Value &v = d_->col(col);
    if (auto p = std::get_if<std::string>(&v))
        try {
            return std::stoll(*p);
        } catch (...) {
            throw usage("Столбец " + std::to_string(col) + " не число");
        }
    return asInt(v);
}
double Statement::getDouble(int col) const {
    return asDouble(d_->col(col));
}
std::string Statement::getText(int col) const {
    return asText(d_->col(col));
}
Date Statement::getDate(int col) const {
    const Value &v = d_->col(col);
    if (auto p = std::get_if<Timestamp>(&v))
        return {p->days};
    if (auto p = std::get_if<Date>(&v))
        return *p;
    return {};
}
Time Statement::getTime(int col) const {
    const Value &v = d_->col(col);
    if (auto p = std::get_if<Timestamp>(&v))
        return {p->ticks};
    if (auto p = std::get_if<Time>(&v))
        return *p;
    return {};
}
Timestamp Statement::getTimestamp(int col) const {
    const Value &v = d_->col(col);
    if (auto p = std::get_if<Timestamp>(&v))
        return *p;
    if (auto p = std::get_if<Date>(&v))
        return {p->days, 0};
    return {};
}

} // namespace fb

namespace fb {

void settleClientSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int numbers[] = {SIGTERM, SIGINT};
        struct sigaction saved[2]{}, dfl{};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (int i = 0; i < 2; ++i)
            ::sigaction(numbers[i], &dfl, &saved[i]);
        // A malformed parameter block: refused at once, after the handlers are in place.
        ISC_STATUS_ARRAY status{};
        isc_db_handle db = 0;
        const char dpb = 0x7f;
        isc_attach_database(status, 0, "", &db, 1, &dpb);
        for (int i = 0; i < 2; ++i)
            ::sigaction(numbers[i], &saved[i], nullptr);
    });
}

} // namespace fb
