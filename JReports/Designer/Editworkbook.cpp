/*
 * Lets the user edit a finished workbook in a modal dialog built around the designer grid, with
 * its band and script buttons hidden. EditFormedWorkbook lends the caller's workbook to the grid,
 * runs the dialog and detaches it again; the result tells whether the dialog was accepted. Once
 * shown, a listener on the workbook reapplies the edit mode after changes, and an application-wide
 * filter offers key presses to the grid first.
 */
#include "Editworkbook.h"

#include "Framegriddesigner.h"
#include "Rpglobals.h"
#include "Rpmain.h"

#include "Platform/Report/Workbook.h"
#include "Platform/Report/WorkbookGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace jreports {

namespace rp = platform::report;

TfrmEditWorkbook::TfrmEditWorkbook(QWidget *parent) : QDialog(parent) {
    setObjectName("frmEditWorkbook");
    setWindowTitle(QStringLiteral("Редактирование рапорта"));
    setProperty("helpContext", kHelpContext);
    setSizeGripEnabled(true);
    setMinimumSize(420, 300);
    resize(820, 560);
    auto *lay = new QVBoxLayout(this);
    Grid = new TfrmGridDesigner(this);
    Grid->EditMode = true;
    // No bands in a formed workbook and no script.
    Grid->TlBtnAddDetailBand->setVisible(false);
    Grid->TlBtnAddDataBand->setVisible(false);
    Grid->SepBands->setVisible(false);
    Grid->TlBtnScript->setVisible(false);
    Grid->ApplyEditMode();
    lay->addWidget(Grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCncl->setObjectName("BtnCncl");
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    lay->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    qApp->installEventFilter(this);
}

TfrmEditWorkbook::~TfrmEditWorkbook() {
    qApp->removeEventFilter(this);
    unlisten();
}

// Works on the remembered workbook, since EditFormedWorkbook has already detached the grid when
// the destructor runs. Clearing both fields makes a second call do nothing.
void TfrmEditWorkbook::unlisten() {
    if (listened_)
        listened_->removeChangeListener(listener_);
    listened_ = nullptr;
    listener_ = 0;
}

// Subscribes here because the workbook is assigned after construction. A repeated show first drops
// the old listener, so it is not registered twice.
void TfrmEditWorkbook::showEvent(QShowEvent *event) {
    unlisten();
    if (rp::Workbook *wb = Grid->vgrWorkbookGrid->workbook()) {
        listened_ = wb;
        listener_ = wb->addChangeListener([this] { Grid->ApplyEditMode(); });
    }
    QDialog::showEvent(event);
}

bool TfrmEditWorkbook::eventFilter(QObject *watched, QEvent *event) {
    // The filter sees events of the whole application; the window check leaves keys of other
    // windows alone, including dialogs opened from this one.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this && Grid->DesignerKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool EditFormedWorkbook(rp::Workbook &workbook, const QString &caption, QWidget *parent) {
    TfrmEditWorkbook dlg(parent);
    dlg.Grid->SetWorkbook(&workbook);
    if (workbook.activeWorksheet() >= 0 && workbook.activeWorksheet() < workbook.worksheetCount())
        dlg.Grid->vgrWorkbookGrid->setActiveWorksheet(workbook.activeWorksheet());
    dlg.setWindowTitle(caption);
    // With neither a visible main window nor a parent, the dialog is not moved.
    if (QWidget *centre = RpMain && RpMain->isVisible() ? static_cast<QWidget *>(RpMain) : parent)
        dlg.move(centre->geometry().center() - dlg.rect().center());
    const bool ok = dlg.exec() == QDialog::Accepted;
    dlg.Grid->SetWorkbook(nullptr);
    return ok;
}

} // namespace jreports
