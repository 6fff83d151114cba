#pragma once
// The dialogs of one zone border: a working copy edited in the border frame, copied back on "OK".
#include "TrendTypes.h"

#include <QString>

class QDialog;
class QWidget;

// The modal form around a border frame, with "OK" (default) and "Отмена".
QDialog *MakeBorderForm(const QString &objectName, const QString &caption, QWidget *frame);

bool ChangeExtAValue(TExtAValue *value, const QString &caption);
