/*
 * Declares the time border dialog; true means it was accepted.
 */
#pragma once
#include "TrendTypes.h"

#include <QString>

bool ChangeExtDTValue(TExtDTValue *value, const QString &caption);
