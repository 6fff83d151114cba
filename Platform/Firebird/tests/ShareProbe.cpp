// A process that shares one database with others through the embedded engine, attaching and
// detaching in a loop for a time:
//   firebird_share_probe <database> read <ms>    counts the table T through a new attachment each turn
//   firebird_share_probe <database> write <ms>   each turn a new attachment inserts rows into T in
//                                                a transaction kept open a while, and commits them
// After every attach and before every detach it looks whether the engine's lock table of the
// database that it has mapped is still the one in the lock folder (not a removed file). Prints
// "turns <n> committed <rows> orphaned <turns>"; exit code 0 when every statement worked.
#include "Platform/Firebird/Firebird.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// True when a lock table mapped by this process was removed from the lock folder.
bool orphanedLockTable() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/fb_lock_") != std::string::npos && line.find("(deleted)") != std::string::npos)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4)
        return 2;
    const std::string database = argv[1], mode = argv[2];
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[3]));
    long turns = 0, committed = 0, orphaned = 0;
    try {
        while (std::chrono::steady_clock::now() < until) {
            fb::Attachment db;
            db.attach(database, "SYSDBA", {});
            bool lost = orphanedLockTable();
            if (mode == "write") {
                db.start();
                for (int i = 0; i < 20; ++i)
                    db.exec("INSERT INTO T (P, N) VALUES (?, ?)", {int64_t(::getpid()), int64_t(i)});
                // Open while the readers scan the table.
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
                for (int i = 20; i < 40; ++i)
                    db.exec("INSERT INTO T (P, N) VALUES (?, ?)", {int64_t(::getpid()), int64_t(i)});
                db.commit();
                committed += 40;
            } else {
                db.query("SELECT COUNT(*) FROM T");
            }
            lost = orphanedLockTable() || lost;
            orphaned += lost ? 1 : 0;
            db.detach();
            ++turns;
        }
    } catch (const std::exception &e) {
        std::printf("turns %ld committed %ld orphaned %ld failed: %s\n", turns, committed, orphaned, e.what());
        return 1;
    }
    std::printf("turns %ld committed %ld orphaned %ld\n", turns, committed, orphaned);
    return 0;
}
