// Runs CheckConfigWritable on one file (as the account it is started as); the exit code is the
// number of warnings shown.
#include "CfgGlobals.h"

#include "Platform/MessageBox.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 100;
    CheckConfigWritable(argv[1]);
    return platform::messageBoxesAsked();
}
