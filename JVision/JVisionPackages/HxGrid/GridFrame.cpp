/*
 * Builds the table's nested widgets, a grid view in a scroll box on a panel, and seeds one
 * worksheet in both the formed workbook and the template. The view is bound to the workbook only;
 * the template is the source it gets formed from.
 */
#include "GridFrame.h"

#include <QVBoxLayout>

THxGridFrame::THxGridFrame(QWidget *owner) : TControl(owner) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BkPanel = new QFrame(this);
    BkPanel->setObjectName("BkPanel");
    BkPanel->setFrameShape(QFrame::NoFrame);
    layout->addWidget(BkPanel);
    auto *inner = new QVBoxLayout(BkPanel);
    inner->setContentsMargins(0, 0, 0, 0);
    WBGScrollBox = new QScrollArea(BkPanel);
    WBGScrollBox->setObjectName("WBGScrollBox");
    WBGScrollBox->setFrameShape(QFrame::NoFrame);
    inner->addWidget(WBGScrollBox);
    // Created without a parent: setWidget below hands the view to the scroll box, which then owns
    // it.
    WorkbookGrid = new platform::report::WorkbookGrid;
    WorkbookGrid->setObjectName("WorkbookGrid");
    WorkbookGrid->setReadOnly(true);
    WorkbookGrid->setColumnHeadersVisible(false);
    WorkbookGrid->setRowHeadersVisible(false);
    WorkbookGrid->setScrollBarsVisible(false);
    WorkbookGrid->setFormulaPanelVisible(false);
    WorkbookGrid->setUsedAreaMarksVisible(false);
    WorkbookGrid->setWorksheetTabsVisible(false);
    WorkbookGrid->setBorder(false);
    WorkbookGrid->setColumnHeaderGridColor(platform::color::clBtnShadow);
    WorkbookGrid->setRowHeaderGridColor(platform::color::clBtnShadow);
    // Mouse input reaches the scroll box.
    WorkbookGrid->setEnabled(false);
    WBGScrollBox->setWidget(WorkbookGrid);
    WBGScrollBox->setWidgetResizable(true);

    Workbook.clear();
    Workbook.addWorksheet().setTitle(QStringLiteral("Sheet1"));
    Workbook.setActiveWorksheet(0);
    ReportTemplate.clear();
    platform::report::Worksheet &t = ReportTemplate.addWorksheet();
    t.setName(QStringLiteral("TemplateWorksheet1"));
    t.setTitle(QStringLiteral("Лист1"));
    ReportTemplate.setActiveWorksheet(0);
    WorkbookGrid->setWorkbook(&Workbook);
}

THxGridFrame::~THxGridFrame() {
    // Workbook is a member and dies before the base class deletes the child widgets, so the view
    // must let go of it first.
    WorkbookGrid->setWorkbook(nullptr);
}
