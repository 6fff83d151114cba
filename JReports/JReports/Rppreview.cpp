/*
 * Shows the main window's shared workbook in a preview window and exports it to xlsx, htm or txt,
 * either from that preview or from a small export dialog. Both routes end in WriteExport, which
 * always writes RpMain->vgrWorkbook, so that workbook must hold the wanted report beforehand. The
 * preview is opened on it as it stands, while the dialog first assigns the current report's
 * FormedReport to it. File selection, workbook editing and opening of results go through function
 * objects that are tested before they are called. Successful exports are recorded with
 * RegisterReportEvent, and failed ones go to ReportError with the reason.
 */
#include "Rppreview.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Treport.h"

#include "CommonUnits/ZuzudazDll.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/WorkbookPreview.h"
#include "Platform/Report/Writers.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace jreports {

namespace rp = platform::report;

namespace {

const QString kPreviewKey = QStringLiteral("Software\\VERAN\\JReports\\PreviewForm");
// FormCreate reads this key and SaveSettings writes it, so the value names in the two must stay
// the same.
const QString kExportKey = QStringLiteral("Software\\VERAN\\JReports\\Export");

// Text is handled after the switch, so the function returns a suffix on every path. The suffix has
// no dot; callers add it themselves.
QString suffixOf(TExportKind k) {
    switch (k) {
    case TExportKind::Xls: return QStringLiteral("xlsx");
    case TExportKind::Html: return QStringLiteral("htm");
    case TExportKind::Txt: break;
    }
    return QStringLiteral("txt");
}

} // namespace

// Writes RpMain->vgrWorkbook, not a workbook of the caller's choice. On success "written" holds
// the name to show or open; on false "error" is meant for the reason.
bool WriteExport(TExportKind kind, const QString &file, QString *written, QString *error) {
    // Preset here because only the xlsx exporter receives this pointer and can put another name in
    // it. For htm and txt it stays equal to "file".
    if (written)
        *written = file;
    rp::WaitCursor cursor;
    switch (kind) {
    case TExportKind::Xls:
        return rp::exportXlsx(RpMain->vgrWorkbook, file, written, error);
    case TExportKind::Html:
        return rp::exportHtml(RpMain->vgrWorkbook, file, error);
    case TExportKind::Txt:
        break;
    }
    return RpMain->ExportFormedToText(file, error);
}

// The preview -------------------------------------------------------------------------------------

TfrmRpPreview::TfrmRpPreview(bool formedReport, const QString &fileName, QWidget *parent)
    : rp::PreviewWindow(RpMain->vgrWorkbook, RpMain->vgrPrintEngine, kPreviewKey, parent), FormedMode(formedReport) {
    setObjectName("frmRpPreview");
    QString caption = QStringLiteral("Предварительный просмотр рапорта - ");
    // A formed report takes its caption and proposed file name from CurrentReport. Otherwise, also
    // when there is no current report, both come from fileName.
    if (formedReport && CurrentReport) {
        caption += CurrentReport->GetFullName();
        PreviewSaveName = FormedFileName(CurrentReport->Name, CurrentReport->GetFormedDate());
    } else {
        caption += fileName;
        const QFileInfo fi(fileName);
        // The suffix and its dot are cut because SaveAs and Export supply their own: for
        // "day.1.grw" the suffix is "grw", so 3 + 1 characters go and "day.1" remains.
        PreviewSaveName = fi.suffix().isEmpty() ? fileName : fileName.chopped(fi.suffix().size() + 1);
    }
    setWindowTitle(caption);
    QStyle *st = style();
    actSaveAs = makeAction("actSaveAs", QStringLiteral("Сохранить как..."), {}, st->standardIcon(QStyle::SP_DialogSaveButton),
                           QKeySequence("Ctrl+S"));
    actEditWorkbook = makeAction("actEditWorkbook", QStringLiteral("Редактировать"), {},
                                 st->standardIcon(QStyle::SP_FileDialogDetailedView));
    // value(0) gives null on an empty toolbar, and inserting before null appends, so this works in
    // both cases.
    ToolBar->insertAction(ToolBar->actions().value(0), actSaveAs);
    // Both calls insert directly before actExpXls, so the resulting order is edit, separator,
    // Excel export.
    ToolBar->insertAction(actExpXls, actEditWorkbook);
    ToolBar->insertSeparator(actExpXls);
    connect(actSaveAs, &QAction::triggered, this, &TfrmRpPreview::SaveAs);
    connect(actEditWorkbook, &QAction::triggered, this, &TfrmRpPreview::EditWorkbook);
    connect(actExpXls, &QAction::triggered, this, [this] { Export(TExportKind::Xls); });
    connect(actExpHtml, &QAction::triggered, this, [this] { Export(TExportKind::Html); });
    connect(actExpTxt, &QAction::triggered, this, [this] { Export(TExportKind::Txt); });
    // Called last because the state of actEditWorkbook can be set only once that action has been
    // made.
    UpdateActions();
}

void TfrmRpPreview::UpdateActions() {
    rp::PreviewWindow::UpdateActions();
    // Editing is offered only while EditWorkbookDialog holds a function. The pointer test covers a
    // call made before the action exists.
    if (actEditWorkbook)
        actEditWorkbook->setEnabled(static_cast<bool>(EditWorkbookDialog));
}

void TfrmRpPreview::printFailed(const QString &error) {
    ReportError(QStringLiteral("Ошибка при печати рапорта:\n") + error);
}

void TfrmRpPreview::SaveAs() {
    TFileDialogRequest request;
    request.title = QStringLiteral("Сохраниить рапорт как");
    request.filter = QStringLiteral("Файлы рапортов (*.grw)|*.grw");
    request.defaultSuffix = QStringLiteral("grw");
    request.fileName = PreviewSaveName;
    // A missing dialog function is treated like a cancelled dialog: the name is empty and nothing
    // is saved.
    const QString file = RunFileDialog ? RunFileDialog(this, request) : QString();
    if (file.isEmpty())
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString error;
    if (!rp::saveGrw(workbook(), file, &error)) {
        ReportError(QStringLiteral("Ошибка при сохранении рапорта в файл '%1':\n").arg(file) + error);
        return;
    }
    // The unsaved mark is cleared only after a successful save, and only when the preview shows
    // the current report. A workbook opened from a file leaves the report's mark alone. The main
    // window then refreshes its actions.
    if (FormedMode && CurrentReport) {
        CurrentReport->FormedUnsaved = false;
        RpMain->UpdateActions();
    }
}

// The first switch prepares the dialog texts and the heading of a possible error; the format
// itself is written by WriteExport.
void TfrmRpPreview::Export(TExportKind kind) {
    TFileDialogRequest request;
    request.fileName = PreviewSaveName;
    request.defaultSuffix = suffixOf(kind);
    // Holds only the heading, chosen before the outcome is known. The reason from WriteExport is
    // appended to it on failure.
    QString error;
    switch (kind) {
    case TExportKind::Xls:
        request.filter = QStringLiteral("Файлы Microsoft Excel (*.xlsx)|*.xlsx");
        request.title = QStringLiteral("Экспортировать в файл Microsoft Excel");
        error = QStringLiteral("Ошибка при экспорте рапорта в файл Microsoft Excel:\n");
        break;
    case TExportKind::Html:
        request.filter = QStringLiteral("Web страница (*.htm)|*.htm");
        request.title = QStringLiteral("Экспортировать в формат HTML");
        error = QStringLiteral("Ошибка при экспорте рапорта в формат HTML:\n");
        break;
    case TExportKind::Txt:
        request.filter = QStringLiteral("Текстовый файл (*.txt)|*.txt");
        request.title = QStringLiteral("Экспортировать в текстовый файл");
        error = QStringLiteral("Ошибка при экспорте рапорта в текстовый файл:\n");
        break;
    }
    const QString file = RunFileDialog ? RunFileDialog(this, request) : QString();
    if (file.isEmpty())
        return;
    // For text no folder is made here; the path goes to ExportFormedToText as it was chosen.
    if (kind != TExportKind::Txt)
        QDir().mkpath(QFileInfo(file).absolutePath());
    QString written, reason;
    const int sheet = vgrWorkbookPreview->activeWorksheet();
    const bool ok = WriteExport(kind, file, &written, &reason);
    // Restored before the result is examined, so the user is back on the same sheet after a
    // failure as well as after a success.
    vgrWorkbookPreview->setActiveWorksheet(sheet);
    if (!ok) {
        ReportError(error + reason);
        return;
    }
    const QString text = QStringLiteral("Успешный экспорт рапорта в файл '%1'.").arg(written);
    RegisterReportEvent(evForm, text);
    // In automation the event above is the only report of success; a question here would wait for
    // an answer.
    if (AutomationMode)
        return;
    // The question is asked even when OpenFile is empty; a "yes" then has no effect. The file
    // opened is "written", which may differ from the name chosen in the dialog.
    if (ReportMessageBox(text + "\nОткрыть полученный файл?", QStringLiteral("Внимание!"),
                         platform::MB_YESNO | platform::MB_ICONINFORMATION) == platform::IDYES &&
        OpenFile)
        OpenFile(written);
}

// Edits the shared workbook in place, so cancelling has to undo the changes from a copy taken
// beforehand.
void TfrmRpPreview::EditWorkbook() {
    // CheckReportAction comes last, so it is not asked when there is no editor to open.
    if (!EditWorkbookDialog || !Zuzudaz || !CheckReportAction("EditWorkbook", true))
        return;
    const int sheet = vgrWorkbookPreview->activeWorksheet();
    vgrWorkbookPreview->hide();
    // Must be taken before the dialog runs, since the editor receives the live workbook by
    // reference.
    const rp::Workbook saved = workbook();
    QString caption = QStringLiteral("Редактирование рапорта");
    caption += " [" + QString::fromStdString(CurrentUserName()) + "]";
    if (!EditWorkbookDialog(workbook(), caption, this)) {
        workbook() = saved;
        // The range test skips a remembered index that is negative or not below the sheet count,
        // such as -1 or 3 in a workbook of 3 sheets.
        if (sheet >= 0 && sheet < workbook().worksheetCount())
            workbook().setActiveWorksheet(sheet);
    } else if (FormedMode && CurrentReport) {
        // The report keeps its own workbook. Without this copy the export dialog, which reloads
        // vgrWorkbook from FormedReport, would write the report as it was before the edit.
        CurrentReport->FormedReport = std::make_unique<rp::Workbook>(workbook());
        RegisterReportEvent(evForm,
                            QStringLiteral("Внесены изменения в сформированный рапорт '%1'").arg(CurrentReport->Name));
    }
    vgrWorkbookPreview->show();
    vgrWorkbookPreview->setActiveWorksheet(sheet);
    UpdateStatus();
}

// Runs the preview modally and returns when it is closed. Nothing here fills vgrWorkbook, so the
// caller must do that first.
void ShowFormedPreview(bool formedReport, const QString &fileName) {
    TfrmRpPreview dlg(formedReport, fileName, RpMain);
    dlg.exec();
}

// The export dialog ---------------------------------------------------------------------------------

TfrmExport::TfrmExport(QWidget *parent) : QDialog(parent) {
    setObjectName("frmExport");
    setWindowTitle(QStringLiteral("Экспорт сформированного рапорта"));
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName("ToolBar");
    // A QButtonGroup is exclusive by default, so checking one format releases the other two.
    auto *group = new QButtonGroup(this);
    auto button = [&](const char *name, const QString &hint, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        bar->addWidget(b);
        group->addButton(b);
        return b;
    };
    TlBtnExpXls = button("TlBtnExpXls", QStringLiteral("Экспорт в Excel"), QStyle::SP_DriveFDIcon);
    TlBtnExpHtml = button("TlBtnExpHtml", QStringLiteral("Экспорт в HTML"), QStyle::SP_DriveNetIcon);
    TlBtnExpTxt = button("TlBtnExpTxt", QStringLiteral("Экспорт в текстовый файл"), QStyle::SP_FileLinkIcon);
    TlBtnExpXls->setChecked(true);
    lay->addWidget(bar);
    lay->addWidget(new QLabel(QStringLiteral("Имя файла:"), this));
    auto *row = new QHBoxLayout;
    EdFile = new QLineEdit(this);
    EdFile->setObjectName("EdFile");
    BtnSelFile = new QPushButton(QStringLiteral("..."), this);
    BtnSelFile->setObjectName("BtnSelFile");
    BtnSelFile->setFixedWidth(32);
    row->addWidget(EdFile, 1);
    row->addWidget(BtnSelFile);
    lay->addLayout(row);
    ChBoxOpen = new QCheckBox(QStringLiteral("Открыть документ после создания"), this);
    ChBoxOpen->setObjectName("ChBoxOpen");
    ChBoxOpen->setChecked(true);
    lay->addWidget(ChBoxOpen);
    // "ОК" exports first; the dialog closes only after a success.
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCancel, false));
    // These use "clicked", which setChecked does not emit, so restoring the stored format in
    // FormCreate does not rewrite the file name.
    connect(TlBtnExpXls, &QToolButton::clicked, this, [this] { FormatClick(TExportKind::Xls); });
    connect(TlBtnExpHtml, &QToolButton::clicked, this, [this] { FormatClick(TExportKind::Html); });
    connect(TlBtnExpTxt, &QToolButton::clicked, this, [this] { FormatClick(TExportKind::Txt); });
    connect(EdFile, &QLineEdit::textChanged, this, &TfrmExport::EdFileChange);
    connect(BtnSelFile, &QPushButton::clicked, this, &TfrmExport::BtnSelFileClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmExport::BtnOkClick);
    resize(440, sizeHint().height());
    // Comes after the widgets are built and connected, because it sets their values and a restored
    // name reaches EdFileChange, which needs BtnOk.
    FormCreate();
    // Needed when no name was restored: the text stays empty, textChanged is not emitted, and OK
    // would otherwise keep its initial state.
    EdFileChange();
}

// Excel is the fallback, so a format is returned even if no button is checked.
TExportKind TfrmExport::Kind() const {
    if (TlBtnExpHtml->isChecked())
        return TExportKind::Html;
    if (TlBtnExpTxt->isChecked())
        return TExportKind::Txt;
    return TExportKind::Xls;
}

void TfrmExport::FormCreate() {
    platform::RegistryKey key(kExportKey);
    // One stored flag is enough to apply all three; with none, the Excel choice made in the
    // constructor stays. With Html false, Txt true and Xls false stored, checking Txt releases
    // Excel through the group, and the last call changes nothing.
    if (key.contains("TlBtnExpHtml.Down") || key.contains("TlBtnExpTxt.Down") || key.contains("TlBtnExpXls.Down")) {
        TlBtnExpHtml->setChecked(key.readBool("TlBtnExpHtml.Down"));
        TlBtnExpTxt->setChecked(key.readBool("TlBtnExpTxt.Down"));
        TlBtnExpXls->setChecked(key.readBool("TlBtnExpXls.Down"));
    }
    if (key.contains("EdFile.Text"))
        EdFile->setText(key.readString("EdFile.Text"));
    if (key.contains("ChBoxOpen.Checked"))
        ChBoxOpen->setChecked(key.readBool("ChBoxOpen.Checked"));
}

// Called only after a successful export, so a cancelled or failed one leaves the earlier choices
// stored.
void TfrmExport::SaveSettings() {
    platform::RegistryKey key(kExportKey);
    key.writeBool("TlBtnExpHtml.Down", TlBtnExpHtml->isChecked());
    key.writeBool("TlBtnExpTxt.Down", TlBtnExpTxt->isChecked());
    key.writeBool("TlBtnExpXls.Down", TlBtnExpXls->isChecked());
    key.writeString("EdFile.Text", EdFile->text());
    key.writeBool("ChBoxOpen.Checked", ChBoxOpen->isChecked());
    key.sync();
}

// Makes the typed name follow the chosen format. An empty field is left empty, since otherwise it
// would become a bare ".xlsx" and enable OK.
void TfrmExport::FormatClick(TExportKind kind) {
    if (EdFile->text().isEmpty())
        return;
    const QFileInfo fi(EdFile->text());
    // Only the part after the last dot is replaced: "a.b.xlsx" loses 4 + 1 characters and becomes
    // "a.b.htm" for HTML. A name without a suffix just gains one.
    const QString base = fi.suffix().isEmpty() ? EdFile->text() : EdFile->text().chopped(fi.suffix().size() + 1);
    EdFile->setText(base + "." + suffixOf(kind));
}

void TfrmExport::EdFileChange() {
    BtnOk->setEnabled(!EdFile->text().isEmpty());
}

void TfrmExport::BtnSelFileClick() {
    TFileDialogRequest request;
    request.title = QStringLiteral("Сохранить как");
    const TExportKind kind = Kind();
    request.defaultSuffix = suffixOf(kind);
    request.filter = kind == TExportKind::Xls    ? QStringLiteral("Книга Excel (*.xlsx)|*.xlsx")
                     : kind == TExportKind::Html ? QStringLiteral("Web страница (*.htm)|*.htm")
                                                 : QStringLiteral("Текстовый файл (*.txt)|*.txt");
    const QString file = RunFileDialog ? RunFileDialog(this, request) : QString();
    if (file.isEmpty())
        return;
    const QFileInfo fi(file);
    const QString base = fi.suffix().isEmpty() ? file : file.chopped(fi.suffix().size() + 1);
    // The suffix of the checked format wins over the one picked: "day.xlsx" chosen while HTML is
    // checked becomes "day.htm".
    EdFile->setText(base + "." + suffixOf(kind));
}

void TfrmExport::BtnOkClick() {
    const QString file = EdFile->text();
    if (file.isEmpty() || !CurrentReport || !CurrentReport->FormedReport)
        return;
    // Any answer but "yes" returns to the open dialog, where another name can be entered.
    if (QFile::exists(file) &&
        ReportMessageBox(QStringLiteral("Файл '%1' уже существует.\nХотите заменить его?").arg(file),
                         QStringLiteral("Сохранить как"), platform::MB_YESNO | platform::MB_ICONINFORMATION) !=
            platform::IDYES)
        return;
    // WriteExport reads the shared workbook, which may hold something else by now, so the current
    // report is put there first. This replaces the previous content of vgrWorkbook.
    RpMain->vgrWorkbook = *CurrentReport->FormedReport;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString written, error;
    if (!WriteExport(Kind(), file, &written, &error)) {
        ReportError(QStringLiteral("Ошибка при экспорте рапорта '%1':\n").arg(CurrentReport->Name) + error);
        // The dialog stays open with its fields intact, so the user can change the name or format
        // and try again.
        return;
    }
    const QString text = QStringLiteral("Успешный экспорт рапорта '%1' в файл: '%2'").arg(CurrentReport->Name, written);
    RegisterReportEvent(evForm, text);
    // Opening the document takes the place of the success message; the message appears only when
    // the box is unchecked.
    if (ChBoxOpen->isChecked()) {
        if (OpenDocument)
            OpenDocument(written);
    } else {
        ReportMessageBox(text, QStringLiteral("Внимание!"), platform::MB_ICONINFORMATION);
    }
    SaveSettings();
    accept();
}

// Does nothing without a formed report, the same condition BtnOkClick needs before it can export.
void ShowExportDialog(QWidget *parent) {
    if (!CurrentReport || !CurrentReport->FormedReport)
        return;
    TfrmExport dlg(parent);
    dlg.exec();
}

} // namespace jreports
