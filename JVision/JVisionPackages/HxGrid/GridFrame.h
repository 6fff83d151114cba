#pragma once
// THxGridFrame: the visual part of the parameter table. The template workbook, the formed workbook
// and the read-only grid view of the report layer on a panel, with a scroll box around the view.
#include "JVMOI.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"
#include "Platform/Report/WorkbookGrid.h"

#include <QFrame>
#include <QScrollArea>

class THxGridFrame : public TControl {
    Q_OBJECT
  public:
    explicit THxGridFrame(QWidget *owner);
    ~THxGridFrame() override;

    QFrame *BkPanel;
    QScrollArea *WBGScrollBox;
    platform::report::Workbook Workbook;
    platform::report::Template ReportTemplate;
    platform::report::WorkbookGrid *WorkbookGrid;
};
