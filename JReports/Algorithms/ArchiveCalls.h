#pragma once
// What the archive algorithms share: the failure events of the reader's calls, local/UTC through
// the reader, time and number texts of the test windows.
#include "Talgoritm.h"

#include "CommonUnits/DA_Types.h"

#include <QSet>
#include <QString>
#include <QVariant>

namespace jreports {

// TArchiveCallLog, the failure events of the reader's calls, lives with the algorithm base.

// The reader's conversions (the value unchanged without a reader).
double ArchLocalToUtc(double local);
double ArchUtcToLocal(double utc);
// A FILETIME (UTC) as a TDateTime.
double FileTimeToTDateTime(int64_t fileTime);
// "dd.mm.yy hh:nn:ss.zzz" of a local TDateTime; EmptyDataSymb when it cannot be formatted.
QString ResultTimeText(double local);
// The shortest text that reads back to the same double / single.
QString ShortestText(double v);
QString ShortestText(float v);
// The value of a sample for cells: the single of an analog sample, else 1 or 0 of the first byte.
QVariant SampleValue(const TParamDataRecord &sample);
QString SampleValueText(const TParamDataRecord &sample);
// A text of the archive reader (cp1251).
QString ArchText(const char *text);

} // namespace jreports
