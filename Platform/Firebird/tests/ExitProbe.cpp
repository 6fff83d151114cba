// A process that ends with attachments of the embedded engine still open, as programs do whose
// libraries keep their connections to the end: one held by a thread-local of the main thread, one
// never closed at all, one of a worker thread that has ended, after a number of attach and detach
// cycles with several character sets (the engine's character-set and collation libraries loaded).
//   firebird_exit_probe <database> <cycles> [<file>]
// With a file, it waits (a minute at most) until that file exists before it exits. Exit code 0 when
// every step worked; a crash at exit shows as a signal.
#include "Platform/Firebird/Firebird.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

thread_local std::unique_ptr<fb::Attachment> t_held;

void useCollations(fb::Attachment &db) {
    // Text in the connection's character set and in UTF8 with the ICU collation: loads the
    // character-set library and ICU into the engine.
    db.query("SELECT CAST('abc' AS VARCHAR(10) CHARACTER SET UTF8) COLLATE UNICODE_CI, "
             "UPPER(CAST('abc' AS VARCHAR(10) CHARACTER SET WIN1251) COLLATE PXW_CYRL) FROM RDB$DATABASE");
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    const std::string database = argv[1];
    const int cycles = std::atoi(argv[2]);
    try {
        const char *charsets[] = {"WIN1251", "UTF8", "NONE"};
        for (int i = 0; i < cycles; ++i) {
            fb::Attachment db;
            db.attach(database, "SYSDBA", {}, charsets[i % 3]);
            useCollations(db);
            db.detach();
        }
        std::thread worker([&] {
            // Ended with its thread-local attachment closed by the thread's own end.
            t_held = std::make_unique<fb::Attachment>();
            t_held->attach(database, "SYSDBA", {}, "UTF8");
            useCollations(*t_held);
        });
        worker.join();
        t_held = std::make_unique<fb::Attachment>();
        t_held->attach(database, "SYSDBA", {}, "WIN1251");
        useCollations(*t_held);
        auto *leaked = new fb::Attachment;
        leaked->attach(database, "SYSDBA", {}, "UTF8");
        useCollations(*leaked);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("attachments open\n");
    std::fflush(stdout);
    if (argc > 3)
        for (int i = 0; i < 600 && !std::filesystem::exists(argv[3]); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("exiting with attachments open\n");
    return 0;
}
