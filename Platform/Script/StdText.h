#pragma once
// Text helpers of the standard library: Format, FormatMaskText, and the class set.
#include "Library.h"

#include <QString>

#include <vector>

namespace platform::script {

// Format with %d %u %e %f %g %n %m %p %s %x, index ("%1:s"), "-", width, precision and "*".
QString formatText(const QString &format, const std::vector<Value> &args, CallContext &ctx);
// The general form of a real with sig significant digits (FloatToStr, %g).
QString generalFloat(double x, int sig, const platform::format::FormatSettings &fs);
// The edit mask rules: 0 9 # L l A a C c, > < <>, \ literal, "!" and the ";1;_" sections.
QString formatMaskText(const QString &mask, const QString &value);
// TObject, Exception, TStrings/TStringList, TComponent; streams in the HMI profile.
void addCoreClasses(LibraryBuilder &b, bool hmiProfile);

} // namespace platform::script
