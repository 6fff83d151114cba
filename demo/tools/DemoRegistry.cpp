// Writes one value of the settings store for the demo when it has none yet:
//   DemoRegistry <key path> <name> <value>
#include "Platform/Settings.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: DemoRegistry <key path> <name> <value>\n");
        return 2;
    }
    platform::RegistryKey key(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (!key.contains(name)) {
        key.writeString(name, QString::fromLocal8Bit(argv[3]));
        key.sync();
    }
    return 0;
}
