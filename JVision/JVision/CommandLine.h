#pragma once
// The HMI's command line: the project file first, switches anywhere. A switch is "-" or "/" and a
// name, compared without letter case; an argument beginning with "/" is a switch only when the
// rest is one of the eight names, so an absolute project path stays a project file.
#include <QString>
#include <QStringList>

namespace jv {

inline constexpr const char *kSwitchNames[] = {"ID", "HighPriority", "OneCopy", "NoSound",
                                              "NoSplash", "Log", "RegMO", "RegAL"};

class CommandLine {
  public:
    CommandLine() = default;
    // The arguments after the program name.
    explicit CommandLine(const QStringList &arguments);

    bool hasSwitch(const QString &name) const;
    // The first argument when it is not a switch; empty otherwise.
    QString projectArgument() const;
    // The value after "ID" (only arguments before the last one are looked at); empty without one.
    QString copyId() const;
    const QStringList &arguments() const { return args_; }

    // Whether the argument is a switch (of the eight names when it begins with "/").
    static bool isSwitch(const QString &argument);
    static QString switchName(const QString &argument);

  private:
    QStringList args_;
};

// The process's command line (set at start from the application's arguments).
const CommandLine &commandLine();
void setCommandLine(const CommandLine &line);

} // namespace jv
