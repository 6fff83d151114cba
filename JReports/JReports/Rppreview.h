#pragma once
// The preview of a formed report or of a saved workbook file (print, page set-up, zoom, save as
// ".grw", exports to ".xlsx", HTML and text, editing once the edit dialog exists), and the export
// dialog of the main window.
#include "Platform/Report/PreviewWindow.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace jreports {

enum class TExportKind { Xls, Html, Txt };

class TfrmRpPreview : public platform::report::PreviewWindow {
    Q_OBJECT
  public:
    TfrmRpPreview(bool formedReport, const QString &fileName, QWidget *parent = nullptr);

    QAction *actSaveAs = nullptr, *actEditWorkbook = nullptr;
    bool FormedMode;
    QString PreviewSaveName;

    void UpdateActions() override;
    void SaveAs();
    void Export(TExportKind kind);
    void EditWorkbook();

  protected:
    void printFailed(const QString &error) override;
};

// Shows the preview of the main window's workbook modally.
void ShowFormedPreview(bool formedReport, const QString &fileName);

class TfrmExport : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmExport(QWidget *parent = nullptr);

    QToolButton *TlBtnExpXls, *TlBtnExpHtml, *TlBtnExpTxt;
    QLineEdit *EdFile;
    QPushButton *BtnSelFile;
    QCheckBox *ChBoxOpen;
    QPushButton *BtnOk, *BtnCancel;

    TExportKind Kind() const;
    void FormCreate();
    void FormatClick(TExportKind kind);
    void EdFileChange();
    void BtnSelFileClick();
    void BtnOkClick();
    void SaveSettings();
};

void ShowExportDialog(QWidget *parent);

// The writer of an export kind on the main window's workbook; the file really written (".xls"
// becomes ".xlsx") in written.
bool WriteExport(TExportKind kind, const QString &file, QString *written, QString *error);

} // namespace jreports
