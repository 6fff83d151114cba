#pragma once
// A server program started for its clients: its own session (a terminal's signals do not reach
// it), no descriptor of the starting process but the standard ones, and reaped by this process
// when it ends while this process still runs, so that it never stays a zombie here.
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace platform {

// Starts the program; its pid, or -1 when it could not be started.
pid_t startServerProcess(const QString &program, const QStringList &arguments);

} // namespace platform
