// The remote-control client library: one control connection per calling thread.
#include "AcqSrvCtl.h"
#include "ControlClient.h"

#include "CommonUnits/ZolvarProjectFile.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QFileInfo>
#include <QString>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>

// C linkage keeps the exported names unmangled, so a host program can look them up by the plain
// names the header gives. The visibility attribute exports them even when the library is built
// with hidden symbols.
#define ACQSRVCTL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
using namespace acqctl;

// One budget for the whole of opening a connection: ControlClient::open() spreads it over TCP, TLS
// and the CONNECT exchange.
constexpr int kConnectTimeoutMs = 5000;
constexpr int kCallTimeoutMs = 15000;

// State of one calling thread, reached only through self(), so its fields need no lock.
// errorBuffer and textBuffer are separate so that asking for the error text does not overwrite a
// module tree or log text returned earlier.
struct Connection {
    std::unique_ptr<ControlClient> client;
    TAcqSrvCtlDisconnect onDisconnect = nullptr;
    std::string userId;
    std::string lastError;               // UTF-8
    std::string errorBuffer, textBuffer; // windows-1251 texts handed out
};

Connection &self() {
    // Built on a thread's first call and destroyed when that thread ends, which also closes its
    // connection through the ControlClient destructor. A connection opened in one thread is
    // therefore invisible to the others.
    thread_local Connection c;
    return c;
}

// Guards gProject, which unlike Connection is shared by the threads of the process.
std::mutex gProjectMutex;
std::string gProject;

// Converts a caller's windows-1251 text to the UTF-8 used inside; a null pointer becomes an empty
// string. Project paths must not go through it, since they are handed over as raw file system
// bytes.
std::string fromLib(const char *s) {
    return s ? platform::fromCp1251(s) : std::string();
}

// The projects whose certificates this process trusts: the one set by SETPROJECT, the project
// files on the process's command line and the user's default project.
QList<QSslCertificate> trustedCertificates() {
    // A set, so a project that is both on the command line and set by SETPROJECT under the same
    // path is read once.
    std::set<std::string> projects;
    {
        // The lock covers only the copy of the string and is released before the file reads below.
        std::lock_guard l(gProjectMutex);
        if (!gProject.empty())
            projects.insert(gProject);
    }
    // Linux lists the process's arguments here, each ended by a zero byte.
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t start = 0;
    bool first = true;
    // Runs one step past the end so that a last argument without a terminator is still handled.
    // With "a\0b\0" (4 bytes) arguments end at i = 1 and i = 3, and i = 4 yields an empty string,
    // which the arg.empty() test drops.
    for (size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] != '\0')
            continue;
        std::string arg = all.substr(start, i - start);
        start = i + 1;
        // The first entry is the program itself and not an argument. It is skipped by position, so
        // it is never tested as a project file.
        if (first) {
            first = false;
            continue;
        }
        // The cheap file test comes first, so options and other plain words never reach
        // CheckProjectFile. Relative paths are resolved against the current directory.
        if (!arg.empty() && QFileInfo(QString::fromStdString(arg)).isFile() && CheckProjectFile(arg) == 0)
            projects.insert(QFileInfo(QString::fromStdString(arg)).absoluteFilePath().toStdString());
    }
    std::string def = GetDefaultProjectFile();
    if (!def.empty())
        projects.insert(def);
    // Projects without a certificate add nothing. If the list ends up empty, ControlClient::open()
    // refuses to connect.
    QList<QSslCertificate> out;
    for (const std::string &p : projects)
        out += projectCertificates(p);
    return out;
}

// Common exit for failures: keeps the text for GETLASTERROR, logs it, and shows a box only if the
// caller gave a window. It returns -1 so that exports with an integer result can write "return
// fail(...)".
int32_t fail(intptr_t window, const char *name, const std::string &error) {
    Connection &c = self();
    c.lastError = error;
    platform::log::warning(std::string("AcqSrvCtl ") + name + ": " + error);
    if (window)
        platform::showMessageBox("AcqSrvCtl",
                                 QString::fromUtf8("Ошибка при вызове функции '") + name + "':\n" +
                                     QString::fromStdString(error),
                                 platform::MessageIcon::Error);
    return -1;
}

// Runs one command on the thread's connection; the answer when the server did it.
std::optional<ControlMessage> run(intptr_t window, const char *name, ControlMessage req) {
    // Failures have already been reported through fail() when this returns nothing, so callers
    // only pass on their own failure value and must not report again.
    Connection &c = self();
    if (!c.client || !c.client->connected()) {
        fail(window, name, "Нет соединения с сервером");
        return std::nullopt;
    }
    // The id that REGUSER received goes with every later command of this thread until it is
    // cleared. req is taken by value, so the caller's message is not changed.
    if (!c.userId.empty())
        req.set("UserId", c.userId);
    auto answer = c.client->call(req, kCallTimeoutMs);
    if (!answer) {
        fail(window, name, c.client->error());
        return std::nullopt;
    }
    // A refusal by the server leaves the connection open, and the next command can use it. A
    // failed exchange in call() usually closes it instead, and later commands then stop at the
    // connected() test above.
    if (answer->result() != resOk) {
        fail(window, name, answer->attr("Error", "Сервер не выполнил команду"));
        return std::nullopt;
    }
    // Only success clears the error, so GETLASTERROR keeps giving the last failure until a command
    // or CONNECT succeeds.
    c.lastError.clear();
    return answer;
}

// For commands whose answer carries nothing the caller needs: 0 when the server did it, -1
// otherwise.
int32_t simple(intptr_t window, const char *name, ControlMessage req) {
    return run(window, name, std::move(req)) ? 0 : -1;
}

// The pointer must outlive the export that returns it, so the text is kept in the thread's buffer.
// The next keepText() in the same thread replaces it, whichever export makes the call.
const char *keepText(const std::string &utf8) {
    Connection &c = self();
    c.textBuffer = platform::toCp1251(utf8);
    return c.textBuffer.c_str();
}

// Drops the connection and the user id together, because the id must not be sent over a later
// connection. The disconnect callback is neither called nor cleared here; DISCONNECT does that
// itself.
void closeConnection() {
    Connection &c = self();
    if (c.client)
        c.client->close();
    c.client.reset();
    c.userId.clear();
}

// Sends an export's body through the platform wrapper with the export's name and a fallback of its
// return type. The fallbacks follow each export's own convention: -1 or a null pointer for most, 0
// for ISCONNECTED and DISCONNECT, an empty string for GETLASTERROR.
template <class T, class F> T guarded(const char *name, T fallback, F &&f) {
    return platform::guardedCall(name, "AcqSrvCtl", fallback, std::forward<F>(f));
}

} // namespace

ACQSRVCTL_EXPORT const char *GETLASTERROR(intptr_t) {
    return guarded("GETLASTERROR", static_cast<const char *>(""), [&]() -> const char * {
        Connection &c = self();
        // Converted on each request because lastError is held in UTF-8. The error itself is not
        // cleared, so repeated calls give the same text.
        c.errorBuffer = platform::toCp1251(c.lastError);
        return c.errorBuffer.c_str();
    });
}

ACQSRVCTL_EXPORT int32_t ISCONNECTED(intptr_t) {
    return guarded("ISCONNECTED", int32_t(0), [&]() -> int32_t {
        Connection &c = self();
        return c.client && c.client->connected() ? 1 : 0;
    });
}

ACQSRVCTL_EXPORT int32_t SETPROJECT(intptr_t, const char *projectFile) {
    return guarded("SETPROJECT", int32_t(-1), [&]() -> int32_t {
        std::lock_guard l(gProjectMutex);
        // Made absolute now, so a later change of the current directory does not alter which
        // project is meant. A null pointer removes the setting. Certificates are read during
        // CONNECT, so a connection already open is not affected.
        gProject = projectFile ? QFileInfo(QString::fromStdString(projectFile)).absoluteFilePath().toStdString()
                               : std::string();
        return 0;
    });
}

ACQSRVCTL_EXPORT int32_t CONNECT(intptr_t window, const char *host, TAcqSrvCtlDisconnect onDisconnect) {
    return guarded("CONNECT", int32_t(-1), [&]() -> int32_t {
        // The old connection goes first, so after a failed CONNECT the thread has none, even if it
        // had a working one before.
        closeConnection();
        Connection &c = self();
        std::string name;
        uint16_t port = kDefaultPort;
        // A null host is read as an empty one, which splitHost accepts as the local machine. The
        // failure branch is thus reached only with a non-null host, as building the std::string
        // there requires.
        if (!splitHost(host ? host : "", &name, &port))
            return fail(window, "CONNECT", "Неверный адрес сервера: " + std::string(host));
        auto client = std::make_unique<ControlClient>();
        if (!client->open(name, port, trustedCertificates(), kConnectTimeoutMs))
            return fail(window, "CONNECT", client->error());
        // The client is stored only after open() has succeeded, so the thread never holds one that
        // was not fully connected at least once.
        c.client = std::move(client);
        c.onDisconnect = onDisconnect;
        c.lastError.clear();
        return 0;
    });
}

ACQSRVCTL_EXPORT int32_t DISCONNECT(intptr_t) {
    return guarded("DISCONNECT", int32_t(0), [&]() -> int32_t {
        Connection &c = self();
        // Asks whether a client is held, not whether it is still connected. After the link broke
        // during a command the client object remains, so the callback is still called here; after
        // RESTART or STOP it is gone and the callback is not called.
        const bool had = c.client != nullptr;
        closeConnection();
        TAcqSrvCtlDisconnect cb = c.onDisconnect;
        // The state is cleared before the callback runs. A callback that calls ISCONNECTED gets 0,
        // and one that calls DISCONNECT again does not cause a second call.
        c.onDisconnect = nullptr;
        if (had && cb)
            cb();
        return 0;
    });
}

ACQSRVCTL_EXPORT int32_t GETSTATUS(intptr_t window, TAcqSrvCtlStatus *status) {
    return guarded("GETSTATUS", int32_t(-1), [&]() -> int32_t {
        if (!status)
            return fail(window, "GETSTATUS", "Не передана запись состояния");
        auto a = run(window, "GETSTATUS", request("GETSTATUS"));
        if (!a)
            return -1;
        // The caller's record is touched only once an answer is there; on failure it keeps its old
        // contents.
        std::memset(status, 0, sizeof(*status));
        status->Running = static_cast<int32_t>(a->number("Running"));
        status->Station = static_cast<int32_t>(a->number("Station"));
        status->Modules = static_cast<int32_t>(a->number("Modules"));
        const std::string role = a->attr("Role");
        // 1 is master, 2 is reserve, and any other role text gives 0.
        status->Reserving = role == "master" ? 1 : role == "reserve" ? 2 : 0;
        status->Active = static_cast<int32_t>(a->number("Active"));
        status->Users = static_cast<int32_t>(a->number("Users"));
        status->StartedUtc = a->number("Started");
        const std::string project = a->attr("Project");
        // Copies at most one byte less than the field holds. The memset above has zeroed the last
        // byte, so the text is terminated even when a long path is cut.
        std::strncpy(status->ProjectFile, project.c_str(), sizeof(status->ProjectFile) - 1);
        return 0;
    });
}

ACQSRVCTL_EXPORT int32_t REGUSER(intptr_t window, const char *user, const char *passwordForm, const char *password) {
    return guarded("REGUSER", int32_t(-1), [&]() -> int32_t {
        Connection &c = self();
        (void)passwordForm; // the stored form never leaves the users database: the server checks the password
        if (!user || !*user)
            return fail(window, "REGUSER", "Не задано имя пользователя");
        if (!password || !*password)
            return fail(window, "REGUSER", "Не задан пароль пользователя");
        ControlMessage req = request("REGUSER");
        req.set("User", fromLib(user));
        req.set("Password", fromLib(password));
        // Cleared before run(), which would otherwise attach the previous user's id to this
        // request. If registration fails, the thread stays without a user.
        c.userId.clear();
        auto a = run(window, "REGUSER", req);
        if (!a)
            return -1;
        c.userId = a->attr("UserId");
        return 0;
    });
}

ACQSRVCTL_EXPORT int32_t UNREGUSER(intptr_t window) {
    return guarded("UNREGUSER", int32_t(-1), [&]() -> int32_t {
        int32_t r = simple(window, "UNREGUSER", request("UNREGUSER"));
        // Cleared only after success: run() needs the id to send it with the request, and after a
        // refusal the user is still registered.
        if (r == 0)
            self().userId.clear();
        return r;
    });
}

ACQSRVCTL_EXPORT int32_t RESTART(intptr_t window, const char *projectFile) {
    return guarded("RESTART", int32_t(-1), [&]() -> int32_t {
        ControlMessage req = request("RESTART");
        // Without a path the attribute is left out instead of being sent empty.
        if (projectFile && *projectFile)
            req.set("Project", projectFile);
        int32_t r = simple(window, "RESTART", req);
        // Closed whatever the result, so the caller has to CONNECT again, and REGUSER again, even
        // when the server refused.
        closeConnection();
        return r;
    });
}

ACQSRVCTL_EXPORT int32_t STOP(intptr_t window) {
    return guarded("STOP", int32_t(-1), [&]() -> int32_t {
        int32_t r = simple(window, "STOP", request("STOP"));
        closeConnection();
        return r;
    });
}

ACQSRVCTL_EXPORT int32_t ACTIVATE(intptr_t window, int32_t active) {
    return guarded("ACTIVATE", int32_t(-1), [&]() -> int32_t {
        ControlMessage req = request("ACTIVATE");
        // Any non-zero value is sent as 1, so the server sees just 0 or 1.
        req.set("Active", active ? 1 : 0);
        return simple(window, "ACTIVATE", req);
    });
}

ACQSRVCTL_EXPORT int32_t RESETPASSPS(intptr_t window) {
    return guarded("RESETPASSPS", int32_t(-1), [&] { return simple(window, "RESETPASSPS", request("RESETPASSPS")); });
}

ACQSRVCTL_EXPORT int32_t RESCAN(intptr_t window) {
    return guarded("RESCAN", int32_t(-1), [&] { return simple(window, "RESCAN", request("RESCAN")); });
}

ACQSRVCTL_EXPORT const char *GETMODULESTREE(intptr_t window) {
    return guarded("GETMODULESTREE", static_cast<const char *>(nullptr), [&]() -> const char * {
        auto a = run(window, "GETMODULESTREE", request("GETMODULESTREE"));
        if (!a)
            return nullptr;
        // One line per module: slot, started (0/1), file, description, tab-separated.
        std::string text;
        for (const ControlItem &m : a->items) {
            if (m.name != "Module")
                continue;
            // A missing attribute becomes an empty column, which keeps the others in place: slot
            // 2, started, no file, description "ADC" gives "2\t1\t\tADC\r\n". An answer without
            // modules gives an empty text, while a null pointer means failure.
            auto at = [&](const char *k) {
                auto it = m.attributes.find(k);
                return it == m.attributes.end() ? std::string() : it->second;
            };
            text += at("Slot") + "\t" + at("Started") + "\t" + at("File") + "\t" + at("Description") + "\r\n";
        }
        return keepText(text);
    });
}

ACQSRVCTL_EXPORT int32_t ACTIVATEMODULE(intptr_t window, int32_t slot, int32_t active) {
    return guarded("ACTIVATEMODULE", int32_t(-1), [&]() -> int32_t {
        ControlMessage req = request("ACTIVATEMODULE");
        req.set("Slot", slot);
        req.set("Active", active ? 1 : 0);
        return simple(window, "ACTIVATEMODULE", req);
    });
}

ACQSRVCTL_EXPORT int32_t RESUMEMODULE(intptr_t window, int32_t slot) {
    return guarded("RESUMEMODULE", int32_t(-1), [&]() -> int32_t {
        ControlMessage req = request("RESUMEMODULE");
        req.set("Slot", slot);
        return simple(window, "RESUMEMODULE", req);
    });
}

ACQSRVCTL_EXPORT int32_t GETCONTROL(intptr_t window) {
    return guarded("GETCONTROL", int32_t(-1), [&]() -> int32_t {
        auto a = run(window, "GETCONTROL", request("GETCONTROL"));
        // Three outcomes: 1 or 0 from the server's "Active", and -1 when the command failed, so
        // callers must not treat every non-zero result as true.
        return a ? (a->number("Active") ? 1 : 0) : -1;
    });
}

ACQSRVCTL_EXPORT const char *GETLOG(intptr_t window, int32_t lines) {
    return guarded("GETLOG", static_cast<const char *>(nullptr), [&]() -> const char * {
        ControlMessage req = request("GETLOG");
        req.set("Lines", lines);
        auto a = run(window, "GETLOG", req);
        if (!a)
            return nullptr;
        std::string text;
        // Items with other names are skipped, and the lines keep the order in which the server
        // sent them.
        for (const ControlItem &l : a->items)
            if (l.name == "Line")
                text += l.text + "\r\n";
        return keepText(text);
    });
}
