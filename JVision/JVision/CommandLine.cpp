/*
 * Holds the process's arguments and answers questions about them by scanning the list afresh on
 * each query. Switch recognition sits in isSwitch, which the other queries build on. One shared
 * instance serves the process through commandLine() and is replaced as a whole by
 * setCommandLine().
 */
#include "CommandLine.h"

#include <QCoreApplication>

namespace jv {

namespace {
bool knownName(const QString &name) {
    for (const char *n : kSwitchNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Built on the first call only: without an application object at that moment the list is empty and
// stays so until setCommandLine().
CommandLine &processLine() {
    static CommandLine line = [] {
        QStringList args;
        if (QCoreApplication::instance())
            args = QCoreApplication::arguments().mid(1);
        return CommandLine(args);
    }();
    return line;
}
} // namespace

CommandLine::CommandLine(const QStringList &arguments) : args_(arguments) {}

bool CommandLine::isSwitch(const QString &argument) {
    if (argument.size() < 2)
        return false;
    if (argument.startsWith(QLatin1Char('-')))
        return true;
    // "/nosound" is a switch, "/home/a/project" is not.
    return argument.startsWith(QLatin1Char('/')) && knownName(argument.mid(1));
}

QString CommandLine::switchName(const QString &argument) { return isSwitch(argument) ? argument.mid(1) : QString(); }

bool CommandLine::hasSwitch(const QString &name) const {
    for (const QString &a : args_)
        if (isSwitch(a) && a.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString CommandLine::projectArgument() const {
    if (args_.isEmpty() || isSwitch(args_.first()))
        return {};
    return args_.first();
}

QString CommandLine::copyId() const {
    // Whatever follows ID is taken as its value, even another switch.
    for (qsizetype i = 0; i + 1 < args_.size(); ++i)
        if (isSwitch(args_[i]) && args_[i].mid(1).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            return args_[i + 1];
    return {};
}

const CommandLine &commandLine() { return processLine(); }
void setCommandLine(const CommandLine &line) { processLine() = line; }

} // namespace jv
