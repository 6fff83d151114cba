#pragma once
// The worksheet tabs under a grid or a preview, and the look-up of the shown worksheet.
#include "Platform/Report/Workbook.h"

#include <QTabBar>

namespace platform::report {

class WorksheetTabs : public QTabBar {
  public:
    explicit WorksheetTabs(QWidget *parent);
    // One tab per worksheet, titled by it, the current one chosen; no signal while filling.
    void fill(const Workbook *workbook, int current);
};

// The worksheet of that index, none for no workbook or an index out of range.
Worksheet *worksheetAt(Workbook *workbook, int index);

} // namespace platform::report
