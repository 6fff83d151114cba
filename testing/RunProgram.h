#pragma once
#include <QString>
#include <QStringList>

namespace testing_support {
// Runs a program to its end (killed after two minutes) and returns its standard output followed by
// its standard error; exitCode gets its exit code, -1 when it crashed or was killed.
QString runProgram(const QString &program, const QStringList &args, int *exitCode);
} // namespace testing_support
