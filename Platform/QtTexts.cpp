/*
 * Loads Qt's Russian texts and ties them to the running application. A static QPointer remembers
 * the installed translator and turns null once it is destroyed, which tells a repeated call from
 * the first one under a new application.
 */
#include "QtTexts.h"

#include "Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace platform {

bool installQtTranslations() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Owned by the application, so that it is removed with it; a new application gets its own.
    static QPointer<QTranslator> installed;
    if (installed && installed->parent() == app)
        return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *texts = new QTranslator(app);
    if (!texts->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete texts;
        log::warning("Qt's Russian texts (qtbase_ru.qm) not found in " + folder.toStdString() +
                     ": Qt's dialogs and buttons stay in English");
        return false;
    }
    if (!QCoreApplication::installTranslator(texts)) {
        delete texts;
        return false;
    }
    // Set only after loading and installing both worked, so a failed call can be tried again.
    installed = texts;
    return true;
}

} // namespace platform
