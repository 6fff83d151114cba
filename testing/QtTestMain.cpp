// GoogleTest main for the system's tests: a headless QApplication exists for every test.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 0);
    // What the programs keep in the user's settings (window places, toolbars, options) lives in a
    // folder of this process's own: cases that run side by side never read what another one stored.
    // A case's child process keeps the folder its parent gave it.
    std::unique_ptr<QTemporaryDir> configHome;
    if (!std::getenv("VERAN_TEST_CONFIG_HOME")) {
        const char *shared = std::getenv("XDG_CONFIG_HOME");
        if (shared && *shared && QDir().mkpath(QString::fromLocal8Bit(shared)))
            configHome = std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(shared) + QStringLiteral("/process-XXXXXX"));
        else
            configHome = std::make_unique<QTemporaryDir>();
        if (configHome->isValid()) {
            const QByteArray own = QFile::encodeName(configHome->filePath(QStringLiteral("config")));
            ::setenv("XDG_CONFIG_HOME", own.constData(), 1);
            ::setenv("VERAN_TEST_CONFIG_HOME", own.constData(), 1);
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
