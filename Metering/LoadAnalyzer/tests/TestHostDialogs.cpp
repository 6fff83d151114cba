// The analysis program for the process tests. A login dialog gets the password of
// LOADANALYZER_TEST_PASSWORD typed in and is accepted (without it: cancelled); every other modal
// dialog is closed as a person pressing Cancel would. Each answer is logged.
#include "Platform/Log.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>

namespace {
void answerDialogs() {
    auto *t = new QTimer(QCoreApplication::instance());
    QObject::connect(t, &QTimer::timeout, [] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        const std::string what = std::string(d->metaObject()->className()) + " \"" + d->windowTitle().toStdString() + "\"";
        const char *password = std::getenv("LOADANALYZER_TEST_PASSWORD");
        if (password && std::string(d->metaObject()->className()) == "zuzudaz::LoginDialog") {
            for (QLineEdit *e : d->findChildren<QLineEdit *>())
                if (e->echoMode() == QLineEdit::Password)
                    e->setText(QString::fromUtf8(password));
            platform::log::info("LoadAnalyzer test host: logged in at " + what);
            d->accept();
            return;
        }
        platform::log::info("LoadAnalyzer test host: cancelled " + what);
        d->reject();
    });
    t->start(50);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(answerDialogs)
