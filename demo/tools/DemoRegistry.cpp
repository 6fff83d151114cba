// Writes one value of the settings store for the demo when it has none yet, or always with -f:
//   DemoRegistry [-f] <key path> <name> <value>
#include "Platform/Settings.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool force = argc > 1 && QByteArray(argv[1]) == "-f";
    if (force) {
        --argc;
        ++argv;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: DemoRegistry [-f] <key path> <name> <value>\n");
        return 2;
    }
    platform::RegistryKey key(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (force || !key.contains(name)) {
        key.writeString(name, QString::fromLocal8Bit(argv[3]));
        key.sync();
    }
    return 0;
}
