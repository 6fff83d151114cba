// The analysis program for the process tests. A login dialog gets the password of
// LOADANALYZER_TEST_PASSWORD typed in and is accepted (without it: cancelled); every other modal
// dialog is closed as a person pressing Cancel would. Each answer is logged, and so is every new
// caption of the main window. LOADANALYZER_TEST_INVOKE names main-window operations (comma
// separated) called one after another once the window is shown.
#include "Platform/Log.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace {
QMainWindow *mainWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMainWindow *>(w); m && m->isVisible())
            return m;
    return nullptr;
}

void answerDialogs() {
    auto *t = new QTimer(QCoreApplication::instance());
    auto caption = std::make_shared<QString>();
    auto invoke = std::make_shared<QStringList>(
        QString::fromLocal8Bit(qgetenv("LOADANALYZER_TEST_INVOKE")).split(QLatin1Char(','), Qt::SkipEmptyParts));
    QObject::connect(t, &QTimer::timeout, [caption, invoke] {
        QMainWindow *m = mainWindow();
        if (m && m->windowTitle() != *caption) {
            *caption = m->windowTitle();
            platform::log::info("LoadAnalyzer test host: caption \"" + caption->toStdString() + "\"");
        }
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d) {
            if (m && !invoke->isEmpty()) {
                const QString op = invoke->takeFirst();
                platform::log::info("LoadAnalyzer test host: " + op.toStdString());
                QMetaObject::invokeMethod(m, op.toLatin1().constData(), Qt::QueuedConnection);
            }
            return;
        }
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
