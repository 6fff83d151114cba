#pragma once
// The acquisition server's system service on this platform: the systemd unit
// "VeranAcqServer.service". Installed = systemd knows the unit; automatic start = enabled. The
// unit file, its environment file and the runtime-folder entry are written and removed only by
// the privileged helper VeranServiceHelper (run through pkexec unless this process is root), which
// also enables and disables the unit; start and stop go to systemctl. Every program runs with an argument list.
// The autorun of the server as a program at logon is the desktop entry VeranAcqServer.desktop of
// the user's autostart folder.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>

namespace platform {

class ServiceError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ServiceSettings {
    QString unitFolder = "/etc/systemd/system";
    QString environmentFile = "/etc/veran/acqserver.conf";
    QString tmpfilesEntry = "/etc/tmpfiles.d/veran.conf";
    QString systemctl = "systemctl";
    QString pkexec = "pkexec";
    QString helper;          // empty: the program folder's VeranServiceHelper
    QString autostartFolder; // empty: the user's configuration folder + "/autostart"
    // The helper runs through pkexec: by default unless this process is root.
    int elevate = -1;
    int timeoutMs = 30000;
};

// What the unit holds.
struct ServiceConfig {
    bool autoStart = false;
    QString executableFolder; // with a trailing '/'
    QString project;          // VERAN_PROJECT of the environment file
    QString dependency;       // the first unit of After= besides the fixed ones
};

class ServiceControl {
  public:
    explicit ServiceControl(ServiceSettings settings = {});
    const ServiceSettings &settings() const { return settings_; }

    QString unitPath() const;
    // True when systemd knows the unit; config then holds what the unit file says.
    bool query(ServiceConfig *config = nullptr) const;
    // VERAN_PROJECT of the environment file, empty when it has none.
    QString defaultProject() const;
    // Writes the unit and its environment file (install and change alike), then enables or
    // disables it.
    void install(const ServiceConfig &config) const;
    // Stops the service (not running is fine) and removes the unit's files.
    void remove() const;
    void start() const;
    void stop() const;

    // The autostart entry: its server command's folder in *folder when it exists.
    bool autostart(QString *folder = nullptr) const;
    void writeAutostart(const QString &executableFolder) const;
    void removeAutostart() const;
    QString autostartPath() const;

    // The server as a program of this account (no service): the executable folder's AcqServer.
    static bool startProgram(const QString &executableFolder, QString *error);

  private:
    // Runs a program with its arguments; its output in *out; throws with its error text unless
    // allowFailure.
    int run(const QString &program, const QStringList &args, QString *out = nullptr, bool allowFailure = false) const;
    void helper(const QStringList &args) const;
    ServiceSettings settings_;
};

} // namespace platform
