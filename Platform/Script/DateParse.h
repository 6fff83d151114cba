#pragma once
// Date and time texts of the scripts (DateToStr, StrToDate...) by the formatting settings.
#include <QString>

namespace platform::format {
struct FormatSettings;
}

namespace platform::script {

QString dateToText(double dateTime, const platform::format::FormatSettings &fs);
QString timeToText(double dateTime, const platform::format::FormatSettings &fs);
// The date, and the time unless it is midnight.
QString dateTimeToText(double dateTime, const platform::format::FormatSettings &fs);

// Reads a date, a time or both by the settings (platform::format::parseDateTime, the one date-time
// reader of the system). False when it does not read.
bool textToDateTime(const QString &text, const platform::format::FormatSettings &fs, double &out, bool allowDate,
                    bool allowTime);

} // namespace platform::script
