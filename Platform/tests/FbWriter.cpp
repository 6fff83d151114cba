// Test helper: inserts rows into an embedded database from its own process.
//   FbWriter <database> <tag> <rows> [after-sigterm]
// With "after-sigterm" it attaches, says "attached", and inserts the rows when SIGTERM arrives.
#include "Platform/Firebird/Firebird.h"
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv) {
    if (argc < 4)
        return 1;
    std::string tag = argv[2];
    if (tag.rfind("hex:", 0) == 0) { // bytes given as hex, so that any code page passes unchanged
        std::string raw;
        for (size_t i = 4; i + 1 < tag.size(); i += 2)
            raw.push_back(static_cast<char>(std::stoi(tag.substr(i, 2), nullptr, 16)));
        tag = raw;
    }
    int rows = std::atoi(argv[3]);
    const bool afterSignal = argc > 4 && std::strcmp(argv[4], "after-sigterm") == 0;
    QCoreApplication app(argc, argv);
    fb::settleClientSignalHandlers();
    platform::TerminationSignals stop({SIGTERM});
    QObject::connect(&stop, &platform::TerminationSignals::received, &app, &QCoreApplication::quit);
    try {
        fb::Attachment db;
        db.attach(argv[1], "SYSDBA", {}, "WIN1251");
        if (afterSignal) {
            std::printf("attached\n");
            std::fflush(stdout);
            app.exec();
        }
        for (int i = 0; i < rows; ++i)
            db.exec("INSERT INTO T (TAG, N) VALUES (?, ?)", {tag, static_cast<int64_t>(i)});
        db.detach();
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
