#pragma once
// The print preview of the events report held in the main window's workbook: tool bar, scale
// box, page status, print, page set-up and exports to .xlsx, .htm and .txt.
#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QStatusBar;
class QToolBar;

namespace platform::report {
class MultiPageButton;
class Workbook;
class WorkbookPreview;
} // namespace platform::report

namespace jev {

class TfrmJEvsMain;

class TfrmPreviewEvs : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmPreviewEvs(TfrmJEvsMain &main, QWidget *parent = nullptr);
    ~TfrmPreviewEvs() override;

    QToolBar *ToolBar;
    platform::report::WorkbookPreview *vgrWorkbookPreview;
    platform::report::MultiPageButton *vgrMultiPageButton;
    QComboBox *CBoxScalePercent;
    QStatusBar *StatusBar;
    QAction *actPrint, *actEditPageParams, *actNoneTool, *actHandTool, *actZoomInTool, *actZoomOutTool,
        *actZoomPageWidth, *actZoomWholePage, *actZoom100Percent, *actZoomTwoPages, *actFirstPage, *actPriorPage,
        *actNextPage, *actLastPage, *actExpXls, *actExpHtml, *actExpTxt;

    enum class ExportKind { Xls, Html, Txt };
    // The save dialog of an export (tests replace it): the chosen path or empty.
    std::function<QString(ExportKind)> ChooseFile;
    // The print set-up dialog (tests replace it): true when confirmed.
    std::function<bool()> PrintSetup;
    // The page set-up dialog on the active sheet (tests replace it).
    std::function<bool()> PageSetup;
    // Opens an exported file (tests replace it).
    std::function<bool(const QString &)> OpenFile;

    void UpdateActions();
    void UpdateStatus();
    void UpdateScaleBox();
    // Reads the scale box as a percent and zooms when it is a number.
    void ApplyScaleBox();
    void Print();
    void EditPageParams();
    void Export(ExportKind kind);
    // The text export of the workbook (merges undone while it writes, then the workbook reloaded).
    static bool SaveWorkbookAsText(platform::report::Workbook &wb, const QString &file, QString *error);

    void RestoreSettings();
    void SaveSettings();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

  private:
    TfrmJEvsMain &main_;
};

// Shows the preview of the main window's workbook modally.
int ShowEventsPreview(TfrmJEvsMain &main, const std::function<void(TfrmPreviewEvs &)> &prepare = {});

} // namespace jev
