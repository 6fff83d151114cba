#pragma once
// The choice of the limit check box "Проверять выход за границы измерения" that every analog write
// dialog of the HMI shares: the Boolean "HxParamValueCheckBorders" under the user's key
// "Software\VERAN\JVision\JVMObjects\HxStandard".
#include <QString>

namespace HxParamValueCheckBorders {

inline const QString kKey = QStringLiteral("Software\\VERAN\\JVision\\JVMObjects\\HxStandard");
inline const QString kValue = QStringLiteral("HxParamValueCheckBorders");

// The stored choice; current when the value is missing or does not read as a Boolean.
bool Read(bool current);
// Stores the choice; errors are ignored.
void Write(bool checked);

} // namespace HxParamValueCheckBorders
