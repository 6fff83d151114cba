// VeranServiceHelper: writes or removes the data access server's systemd unit, its environment
// file and the runtime-folder entry, then reloads systemd and enables or disables the unit.
//
//   VeranServiceHelper install <executable folder> <project file> <dependency> enable|disable
//   VeranServiceHelper remove
//
// It runs as root through pkexec. It takes no file name and no command from its caller: the
// executable folder and the project must be absolute paths of an existing folder holding
// AcqServer and of an existing file, the dependency a unit name (letters, digits, ":_.@-") or
// empty. The files it writes are fixed; only when it is not run by pkexec (tests, an
// administrator at a shell) may the environment name other places for them.
#include "Platform/ServiceUnit.h"
#include "ShippedUnit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace platform::service;

namespace {

struct Paths {
    std::string unitFolder = "/etc/systemd/system";
    std::string environmentFile = "/etc/veran/acqserver.conf";
    std::string tmpfilesEntry = "/etc/tmpfiles.d/veran.conf";
    std::string systemctl = "/usr/bin/systemctl";
};

Paths paths() {
    Paths p;
    if (std::getenv("PKEXEC_UID"))
        return p;
    auto take = [](const char *name, std::string &into) {
        const char *v = std::getenv(name);
        if (v && *v)
            into = v;
    };
    take("VERAN_SERVICE_UNIT_FOLDER", p.unitFolder);
    take("VERAN_SERVICE_ENVIRONMENT_FILE", p.environmentFile);
    take("VERAN_SERVICE_SYSTEMCTL", p.systemctl);
    take("VERAN_SERVICE_TMPFILES", p.tmpfilesEntry);
    return p;
}

int fail(const std::string &text, int code = 1) {
    std::fprintf(stderr, "VeranServiceHelper: %s\n", text.c_str());
    return code;
}

// Writes the file through a temporary one in the same folder (mode 0644).
bool writeFile(const std::string &path, const std::string &text, std::string &error) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    const char *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            error = path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Runs systemctl with the arguments (no shell); its exit code.
int systemctl(const Paths &p, const std::vector<std::string> &args) {
    std::vector<char *> argv;
    std::string program = p.systemctl;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (program.find('/') != std::string::npos)
            ::execv(program.c_str(), argv.data());
        else
            ::execvp(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isAbsoluteClean(const std::string &path) {
    if (path.empty() || path[0] != '/' || !printable(path))
        return false;
    for (const auto &part : fs::path(path))
        if (part == "..")
            return false;
    return true;
}

int install(const Paths &p, const std::string &folder, const std::string &project, const std::string &dependency,
            const std::string &start) {
    std::error_code ec;
    if (!isAbsoluteClean(folder) || !fs::is_directory(folder, ec))
        return fail("the executable folder must be an absolute path of an existing folder", 2);
    const std::string program = withSlash(folder) + kServerProgram;
    if (!fs::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0)
        return fail("no executable " + std::string(kServerProgram) + " in " + folder, 2);
    if (!isAbsoluteClean(project) || !fs::is_regular_file(project, ec))
        return fail("the project must be an absolute path of an existing file", 2);
    if (!validDependency(dependency))
        return fail("the dependency must be a unit name", 2);
    if (start != "enable" && start != "disable")
        return fail("the start type must be enable or disable", 2);
    std::string error;
    const std::string unit = renderUnit(kShippedUnit, folder, dependency, p.environmentFile);
    const std::string environment =
        "# The data access server's service (written by VeranServiceHelper).\nVERAN_PROJECT=" +
        environmentQuote(project) + "\n";
    if (!writeFile(p.unitFolder + "/" + kUnitName, unit, error) || !writeFile(p.environmentFile, environment, error) ||
        !writeFile(p.tmpfilesEntry, kShippedTmpfiles, error))
        return fail(error);
    if (systemctl(p, {"daemon-reload"}) != 0)
        return fail("systemctl daemon-reload failed");
    if (systemctl(p, {start, kUnitName}) != 0)
        return fail("systemctl " + start + " failed");
    return 0;
}

int remove(const Paths &p) {
    systemctl(p, {"disable", kUnitName});
    for (const std::string &file : {p.unitFolder + "/" + kUnitName, p.environmentFile})
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            return fail(file + ": " + std::strerror(errno));
    if (systemctl(p, {"daemon-reload"}) != 0)
        return fail("systemctl daemon-reload failed");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    ::umask(022);
    const Paths p = paths();
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "install" && argc == 6)
        return install(p, argv[2], argv[3], argv[4], argv[5]);
    if (command == "remove" && argc == 2)
        return remove(p);
    return fail("usage: VeranServiceHelper install <folder> <project> <dependency> enable|disable | remove", 2);
}
