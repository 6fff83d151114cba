/*
 * Thin wrappers that pass script dates to the shared formatter and reader, converting between
 * QString and the std::string those work on.
 */
#include "DateParse.h"

#include "Platform/Format/Format.h"

namespace platform::script {

namespace fmt = platform::format;

QString dateToText(double dt, const fmt::FormatSettings &fs) {
    return QString::fromStdString(fmt::formatDateTime(fs.shortDateFormat, dt, fs));
}

QString timeToText(double dt, const fmt::FormatSettings &fs) {
    // The time uses the long pattern of the settings, while dateToText uses the short date
    // pattern.
    return QString::fromStdString(fmt::formatDateTime(fs.longTimeFormat, dt, fs));
}

QString dateTimeToText(double dt, const fmt::FormatSettings &fs) {
    return QString::fromStdString(fmt::formatDateTime("c", dt, fs));
}

bool textToDateTime(const QString &text, const fmt::FormatSettings &fs, double &out, bool allowDate,
                    bool allowTime) {
    fmt::DateTimeReading how;
    how.date = allowDate;
    how.time = allowTime;
    return fmt::parseDateTime(text.toStdString(), fs, out, how);
}

} // namespace platform::script
