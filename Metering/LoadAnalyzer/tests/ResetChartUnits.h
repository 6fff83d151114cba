#pragma once
// The chart units, the named units of measure and the palette as the program starts them.
#include "DlgMeasUnits.h"
#include "DlgPalette.h"
#include "LoadAnalyzerChart.h"
#include "PhysUnits.h"

inline void ResetChartUnits() {
    ClearPhysUnits();
    InitChartUnits();
    InitMeasUnitsStrings();
    SetDefaultPalette();
}
