/*
 * Rebuilds a tab bar from a workbook's worksheets, with signals blocked while it does so, and
 * turns an index back into its worksheet after a bounds check.
 */
#include "WorksheetTabs.h"

namespace platform::report {

WorksheetTabs::WorksheetTabs(QWidget *parent) : QTabBar(parent) {
    setShape(QTabBar::RoundedSouth);
    setDrawBase(false);
    hide();
}

void WorksheetTabs::fill(const Workbook *workbook, int current) {
    QSignalBlocker block(this);
    while (count() > 0)
        removeTab(0);
    const int sheets = workbook ? workbook->worksheetCount() : 0;
    for (int i = 0; i < sheets; ++i)
        addTab(workbook->worksheet(i).title());
    // With an index out of range, the tab QTabBar picked itself stays current.
    if (current >= 0 && current < sheets)
        setCurrentIndex(current);
}

Worksheet *worksheetAt(Workbook *workbook, int index) {
    if (!workbook || index < 0 || index >= workbook->worksheetCount())
        return nullptr;
    return &workbook->worksheet(index);
}

} // namespace platform::report
