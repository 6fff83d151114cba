/*
 * Turns raw archive data into values and texts for display: times through the reader's conversion
 * calls or by arithmetic, samples into cell values, cp1251 bytes into QString. The functions keep
 * no state of their own, and the time conversions look up the shared reader TprAccess on each
 * call.
 */
#include "ArchiveCalls.h"

#include "Rpglobals.h"
#include "Talgoritm.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"

#include <charconv>
#include <cmath>

namespace jreports {

double ArchLocalToUtc(double local) {
    return TprAccess && TprAccess->LOCALTIMETOUTC ? TprAccess->LOCALTIMETOUTC(local) : local;
}

double ArchUtcToLocal(double utc) {
    return TprAccess && TprAccess->UTCTOLOCALTIME ? TprAccess->UTCTOLOCALTIME(utc) : utc;
}

// A FILETIME counts 100 ns ticks, 864000000000 to a day. For 1970-01-01 it is 116444736000000000,
// which gives 134774 - 109205 = 25569.
double FileTimeToTDateTime(int64_t fileTime) {
    // 109205 days lie between 1601-01-01 and 1899-12-30.
    return static_cast<double>(fileTime) / 864000000000.0 - 109205.0;
}

QString ResultTimeText(double local) {
    // NaN needs the isfinite test, because both range comparisons are false for it.
    if (!std::isfinite(local) || local < -693593.0 || local > 2958466.0)
        return EmptyDataSymb;
    try {
        return QString::fromStdString(platform::format::formatDateTime("dd.mm.yy hh:nn:ss.zzz", local));
    } catch (...) {
        return EmptyDataSymb;
    }
}

QString ShortestText(double v) {
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, v).ptr = '\0';
    return QString::fromLatin1(buf);
}

// The separate overload matters: 0.1f gives "0.1" here, but widened to double it would print as
// 0.10000000149011612.
QString ShortestText(float v) {
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, v).ptr = '\0';
    return QString::fromLatin1(buf);
}

QVariant SampleValue(const TParamDataRecord &sample) {
    if (sample.ValueType == vtAnalog)
        return QVariant::fromValue<float>(sample.Value.AsFloat);
    return QVariant::fromValue<qint32>(sample.Value.AsByte != 0 ? 1 : 0);
}

QString SampleValueText(const TParamDataRecord &sample) {
    if (sample.ValueType == vtAnalog)
        return ShortestText(sample.Value.AsFloat);
    return sample.Value.AsByte != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

QString ArchText(const char *text) {
    return text ? platform::qFromCp1251(text) : QString();
}

} // namespace jreports
