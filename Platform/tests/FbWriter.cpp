// Test helper: inserts rows into an embedded database from its own process.
//   FbWriter <database> <tag> <rows> [after-sigterm]
// With "after-sigterm" it attaches, says "attached", and inserts the rows when SIGTERM arrives.
#include "Platform/FirebirdEnv.h"
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ibase.h>
#include <string>

static void fail(const ISC_STATUS *status, const char *what) {
    char buf[512];
    const ISC_STATUS *p = status;
    std::fprintf(stderr, "%s:", what);
    while (fb_interpret(buf, sizeof(buf), &p))
        std::fprintf(stderr, " %s", buf);
    std::fprintf(stderr, "\n");
    std::exit(2);
}

int main(int argc, char **argv) {
    if (argc < 4)
        return 1;
    platform::ensureFirebirdEnvironment();
    const char *db_name = argv[1];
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
    platform::TerminationSignals stop({SIGTERM});
    QObject::connect(&stop, &platform::TerminationSignals::received, &app, &QCoreApplication::quit);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    char dpb[64];
    char *d = dpb;
    *d++ = isc_dpb_version1;
    *d++ = isc_dpb_user_name;
    *d++ = 6;
    std::memcpy(d, "SYSDBA", 6);
    d += 6;
    *d++ = isc_dpb_lc_ctype;
    *d++ = 7;
    std::memcpy(d, "WIN1251", 7);
    d += 7;
    if (isc_attach_database(status, 0, db_name, &db, static_cast<short>(d - dpb), dpb))
        fail(status, "attach");
    if (afterSignal) {
        std::printf("attached\n");
        std::fflush(stdout);
        app.exec();
    }
    for (int i = 0; i < rows; ++i) {
        isc_tr_handle tr = 0;
        if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr))
            fail(status, "start");
        std::string sql = "INSERT INTO T (TAG, N) VALUES ('" + tag + "', " + std::to_string(i) + ")";
        if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr))
            fail(status, "insert");
        if (isc_commit_transaction(status, &tr))
            fail(status, "commit");
    }
    isc_detach_database(status, &db);
    return 0;
}
