#include "TempAccount.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {
namespace {
int run(const QStringList &cmd) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(cmd.first(), cmd.mid(1));
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

TempAccount::TempAccount(Group group) {
    static int made = 0;
    name_ = "vrntest" + std::to_string(::getpid()) + static_cast<char>('a' + made++ % 26);
    // Also in group firebird when that group exists (the embedded engine's files).
    QStringList cmd{"/usr/sbin/useradd", "--no-create-home", "--shell", "/usr/sbin/nologin"};
    if (group == Group::Veran)
        cmd << "--gid"
            << "veran";
    else
        cmd << "--user-group";
    if (::getgrnam("firebird"))
        cmd << "--groups"
            << "firebird";
    cmd << QString::fromStdString(name_);
    if (run(cmd) != 0)
        return;
    if (const passwd *pw = ::getpwnam(name_.c_str())) {
        uid_ = pw->pw_uid;
        gid_ = pw->pw_gid;
    }
}

TempAccount::~TempAccount() {
    if (uid_ == 0)
        return;
    endProcesses();
    run({"/usr/sbin/userdel", QString::fromStdString(name_)});
}

void TempAccount::adopt(QProcess &p, mode_t umask) const {
    const uid_t uid = uid_;
    const gid_t gid = gid_;
    const group *fbGroup = ::getgrnam("firebird");
    const gid_t fb = fbGroup ? fbGroup->gr_gid : gid;
    p.setChildProcessModifier([uid, gid, fb, umask] {
        const gid_t groups[] = {gid, fb};
        if (::setgroups(2, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
        ::umask(umask);
    });
}

std::vector<pid_t> TempAccount::processes() const {
    std::vector<pid_t> out;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        struct stat st {};
        if (number && ::stat(("/proc/" + entry.toStdString()).c_str(), &st) == 0 && st.st_uid == uid_)
            out.push_back(pid);
    }
    return out;
}

void TempAccount::endProcesses() const {
    for (pid_t pid : processes())
        ::kill(pid, SIGKILL);
}

void giveToGroup(const std::string &folder, gid_t group) {
    ::chown(folder.c_str(), 0, group);
    ::chmod(folder.c_str(), 02770);
    QDirIterator it(QString::fromStdString(folder), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray p = QFile::encodeName(it.next());
        ::chown(p.constData(), 0, group);
        ::chmod(p.constData(), it.fileInfo().isDir() ? 02770 : 0660);
    }
}

} // namespace testing_support
