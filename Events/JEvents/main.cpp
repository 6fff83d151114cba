// The event viewer: JEvents [<project file>] [-config]
#include "Jevsmain.h"

#include "Platform/FirebirdEnv.h"
#include "Platform/Format/Format.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/QtTexts.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <QLocale>
#include <csignal>

namespace {

// The system locale's short date format (in the mask letters) and its decimal separator.
void applySystemFormats() {
    namespace pf = platform::format;
    // Starts from the current settings, so whatever the locale does not supply keeps its value.
    pf::FormatSettings fs = pf::formatSettings();
    const QLocale locale = QLocale::system();
    QString qt = locale.dateFormat(QLocale::ShortFormat);
    QString mask;
    // Qt writes the month as M, the mask as m: "dd.MM.yyyy" becomes "dd.mm.yyyy".
    for (QChar c : qt)
        mask += c == 'M' ? QChar('m') : c;
    if (!mask.isEmpty())
        fs.shortDateFormat = mask.toStdString();
    // The first character that is not a letter becomes the separator: "." in the mask above, "/"
    // in "m/d/yy".
    for (QChar c : mask)
        if (!c.isLetter()) {
            fs.dateSeparator = QString(c).toStdString();
            break;
        }
    const QString point = locale.decimalPoint();
    // The setting is a single char, so a longer or non-ASCII decimal point is ignored.
    if (point.size() == 1 && point[0].unicode() < 128)
        fs.decimalSeparator = static_cast<char>(point[0].unicode());
    pf::setFormatSettings(fs);
}

} // namespace

int main(int argc, char **argv) {
    platform::ensureFirebirdEnvironment();
    QApplication app(argc, argv);
    platform::installQtTranslations();
    QApplication::setApplicationName("Просмотр событий");
    applySystemFormats();
    fb::settleClientSignalHandlers();
    platform::TerminationSignals stop({SIGTERM, SIGINT});
    jev::TJEvsStartOptions options;
    // Taken from QApplication, which has removed the options it handles itself; mid(1) drops the
    // program name.
    options.Args = QApplication::arguments().mid(1);
    jev::TfrmJEvsMain window(options);
    // The event loop is never entered here; the exit code is 0 only if HandedOver is set.
    if (window.StartAborted)
        return window.HandedOver ? 0 : 1;
    QObject::connect(&stop, &platform::TerminationSignals::received, &window, [&] {
        window.close();
        QApplication::quit();
    });
    window.show();
    return QApplication::exec();
}
