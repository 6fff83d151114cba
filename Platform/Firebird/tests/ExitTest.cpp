// A process that exits while attachments are still open, after many attach and detach cycles,
// ends normally: the client's end at exit neither crashes nor hangs.
#include "EmbeddedDb.h"
#include "RunProgram.h"
#include "TempProject.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(FirebirdExit, ExitWithOpenAttachmentsEndsNormally) {
    testing_support::TempFolder dir;
    testing_support::EmbeddedDb file(dir.file("exit.fdb"));
    const QString probe = QCoreApplication::applicationDirPath() + "/firebird_exit_probe";
    for (const char *cycles : {"0", "1", "60"})
        for (int run = 0; run < 5; ++run) {
            SCOPED_TRACE(std::string("cycles ") + cycles + ", run " + std::to_string(run));
            int code = -2;
            const QString out =
                testing_support::runProgram(probe, {QString::fromStdString(file.path()), cycles}, &code);
            EXPECT_EQ(code, 0) << out.toStdString();
            EXPECT_TRUE(out.contains("exiting with attachments open")) << out.toStdString();
        }
}

} // namespace
