#pragma once
// The print preview window the programs share: a tool bar with print, page set-up, mouse tools,
// scale modes, the multi-page chooser, the scale box, page navigation and the three exports; a
// status line "Страница N из M"; its scale settings under a section of the settings store. A
// program sets the caption, adds its own actions and does the exports.
#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QStatusBar;
class QToolBar;

namespace platform::report {

class MultiPageButton;
class PrintEngine;
class Workbook;
class WorkbookPreview;

// The hourglass cursor while the object lives.
struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

class PreviewWindow : public QDialog {
    Q_OBJECT
  public:
    // settingsKey: the section of the settings store ("Software\VERAN\...\PreviewForm").
    PreviewWindow(Workbook &workbook, PrintEngine &engine, const QString &settingsKey, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    QToolBar *ToolBar;
    WorkbookPreview *vgrWorkbookPreview;
    MultiPageButton *vgrMultiPageButton;
    QComboBox *CBoxScalePercent;
    QStatusBar *StatusBar;
    QAction *actPrint, *actEditPageParams, *actNoneTool, *actHandTool, *actZoomInTool, *actZoomOutTool,
        *actZoomPageWidth, *actZoomWholePage, *actZoom100Percent, *actZoomTwoPages, *actFirstPage, *actPriorPage,
        *actNextPage, *actLastPage, *actExpXls, *actExpHtml, *actExpTxt;

    // The print set-up dialog (tests replace it): true when confirmed.
    std::function<bool()> PrintSetup;
    // The page set-up dialog on the active sheet (tests replace it).
    std::function<bool()> PageSetup;
    // Opens an exported file (tests replace it).
    std::function<bool(const QString &)> OpenFile;

    virtual void UpdateActions();
    void UpdateStatus();
    void UpdateScaleBox();
    // Reads the scale box as a percent and zooms when it is a number.
    void ApplyScaleBox();
    void Print();
    void EditPageParams();
    void RestoreSettings();
    void SaveSettings();

    Workbook &workbook() const { return workbook_; }

  protected:
    // A printing that failed, with its reason.
    virtual void printFailed(const QString &error) = 0;
    QAction *makeAction(const char *name, const QString &caption, const QString &hint, const QIcon &icon,
                        const QKeySequence &key = {});
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

  private:
    Workbook &workbook_;
    PrintEngine &engine_;
    QString settingsKey_;
};

} // namespace platform::report
