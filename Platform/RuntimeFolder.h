#pragma once
// The machine-wide runtime folder: every lock and socket that the programs of all accounts must
// see alike (single running copies, the events server, serial-port locks, the embedded engine's
// lock folder) lies there. Accounts that run the system belong to the folder's group "veran".
#include <QString>
#include <sys/types.h>

namespace platform {

// VERAN_RUNTIME_DIR when set (made when missing), else /run/veran; the account's own runtime
// folder only when /run/veran does not exist. No trailing separator.
QString runtimeFolder();
// The account's own runtime folder: XDG_RUNTIME_DIR when it is this account's, else
// /tmp/veran-<uid> (made with mode 0700).
QString accountRuntimeFolder();

// Lets the folder's group read and write a file or folder this account made in the runtime
// folder, whatever the umask (folders keep the set-group-id bit). False when it cannot.
bool shareWithGroup(const QString &path);
// Opens (creating when missing) a lock file for flock(), readable and writable by the group
// (the folder's, or the one given); -1 on failure.
int openSharedLockFile(const QString &path, gid_t group = static_cast<gid_t>(-1));

} // namespace platform
