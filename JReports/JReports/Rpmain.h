#pragma once
// TfrmRpMain: the main window. The algorithm tree of the current report on the left, its workbook
// template in the designer pane on the right; the template, the workbook of formed reports, the
// engine's aliases and data sets and the print engine that the whole program shares; the actions
// of both modes, the algorithm copy buffer and the designer binding.
#include "Talgoritm.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/ReportTypes.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"

#include <QByteArray>
#include <QMainWindow>
#include <QMap>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

namespace platform {
class SingleInstance;
}
namespace platform::report {
class WorkbookGrid;
}

namespace jreports {

class TAlgBranch;
class TAlgoritm;
class TfrmGridDesigner;
class TRpTreeWidget;

class TfrmRpMain : public QMainWindow, public TAlgHost {
    Q_OBJECT
  public:
    TfrmRpMain();
    ~TfrmRpMain() override;

    // What the algorithms use of the main window.
    QTreeWidget *AlgTree() override;
    platform::report::Template &ReportTemplate() override { return vgrReportTemplate; }
    platform::report::AliasManager &Aliases() override { return vgrAliasManager; }
    platform::report::DataSetOwner &ResultDataSets() override { return vgrDataSets; }
    platform::report::Workbook &FormedWorkbook() override { return vgrWorkbook; }
    int DesignerWorksheet() const override;
    platform::report::Rect LastSelection() const override;
    void SetSelection(const platform::report::Rect &rect) override;
    bool CellHasItemAt(int x, int y) override;
    int CellItemAt(int x, int y) override;
    QPoint GridToScreen(const QPoint &point) const override;
    void SetSelectionHandlerAttached(bool attached) override;
    QIcon TreeImage(int index) const override;

    // Start-up (Rpstart.cpp): the help file, the project, the single copy, the shared lock and
    // InitReportBuilder; false when the start was abandoned.
    bool Construct(const QStringList &arguments);
    // The create handler: class information, the decimal separator, placement, the start event,
    // the start timer.
    void FormCreate();
    // Showing in the interactive face: the comment column, the reports tree window, the last
    // report; in both faces the user formats of GridReport.ini.
    void FormShow();
    void AbortStart();
    bool Aborting = false;

    void UpdateCaption();
    void UpdateActions();
    void SetSetupMode(bool setup);
    bool SetupMode() const { return setup_; }
    // The mode switch (MReg, F6).
    void SwitchMode();

    // The algorithm tree.
    QTreeWidgetItem *AddTreeItem(const QString &text);
    void InsertNewAlgorithm(TAlgoritm *algorithm, QTreeWidgetItem *previous);
    void StyleBranchItem(QTreeWidgetItem *item, TAlgBranch *branch);
    void ClearAlgorithmTree();
    int ParamItemIndex(QTreeWidgetItem *item) const;
    void AddBranch();
    void AddAlgorithm(const QString &className);
    void DeleteSelected();
    void EditSelected();
    void EditReportProperties();
    int CopyToAlgBuffer(bool setNewName);
    void Cut();
    void Paste();
    void CollapseAll();
    void ClearAlgBuffer();
    bool AlgBufferFilled() const { return !AlgBuffer.isEmpty(); }
    QTreeWidgetItem *DragSource = nullptr;

    // The template and the designer.
    void ResetTemplate();
    void TemplateLoaded();
    void GridvgrWorkbookGridDragOver(const QPoint &pos, const QMimeData *data, bool *accept);
    void GridvgrWorkbookGridDragDrop(const QPoint &pos, const QMimeData *data);
    void GridvgrWorkbookGridSelectionChange();
    void vgrReportTemplateScriptErrorInExpression(const QString &expression, platform::report::CellValue &result);
    void GridvgrWorkbookGridSetInplaceEditValue(const platform::report::Rect &rect, const QString &text,
                                                bool askWordWrap);
    void vgrReportTemplateChanged();
    void GridvgrWorkbookGridSectionDblClick(int worksheet, int band);
    void GridTlBtnScriptClick();
    void CellsFormat();

    // Forming and formed reports.
    void FormReport();
    bool ShowFormedReport();
    void OpenSavedReport();
    void SaveFormedReport();
    // The text export of vgrWorkbook to a file; false and the reason when it cannot be written.
    bool ExportFormedToText(const QString &fileName, QString *error);

    // GridReport.ini.
    QString GridReportIni() const;
    void ReadAddFormats();
    void WriteAddFormats();
    // Closing: the files and the settings store, and the event of the interactive face.
    void FormClose();

    // The help file ("../Help/JReports.chm" beside the program folder).
    QString HelpFile;
    void ShowHelp();

    // Components shared by the whole program.
    platform::report::Template vgrReportTemplate;
    platform::report::AliasManager vgrAliasManager;
    platform::report::DataSetOwner vgrDataSets;
    platform::report::Workbook vgrWorkbook;
    platform::report::PrintEngine vgrPrintEngine{QStringLiteral("Печать рапорта")};
    QByteArray AlgBuffer;
    std::unique_ptr<platform::SingleInstance> Instance;

    // Widgets and actions.
    QToolBar *TlBarMain;
    QWidget *PnlLeft;
    QToolBar *TlBarRpTreeEdit;
    TRpTreeWidget *ElTrReport;
    QSplitter *Splitter;
    QWidget *PnlRight;
    TfrmGridDesigner *Grid;
    platform::report::WorkbookGrid *vgrWorkbookGrid; // the designer's grid
    QAction *TlBtnScript;                              // the designer's script button
    QStatusBar *StatusBar;
    QMenu *MFile, *MEdit, *MView, *MService, *MHelp, *MEditTree, *PMenuRep, *PpMenuTlBtns;
    QAction *actAdd, *actAddAlgBr, *actDel, *actProps, *actCut, *actCopy, *actPaste, *actSave, *actSaveFormedRp,
        *actOpenSavedRp, *actFormReport;
    QMap<QString, QAction *> actAddT; // by class name
    QAction *MExport, *MExit, *MJRpsParams, *MShowComents, *MShowRpsTree, *MReg, *MHelpFile, *MAbout;
    QAction *TlBtnCollapse;
    QAction *actGridCut, *actGridCopy, *actGridPaste, *actCellsFormat; // the designer's actions
    QTimer StartTimer;

  protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void createActions();
    void createMenus();
    void createLayout();
    void bindDesigner();
    void updateHints();
    QTreeWidgetItem *selectedItem() const;
    bool canDropInTree(QTreeWidgetItem *source, QTreeWidgetItem *target) const;
    void dropInTree(QTreeWidgetItem *source, QTreeWidgetItem *target);
    void removeNewItem(QTreeWidgetItem *item, QTreeWidgetItem *previous);
    void markTemplateModified();
    bool designerKey(QKeyEvent *key);
    bool setup_ = false;
    bool selectionHandlerAttached_ = true;
    int selectionHandlerDetached_ = 0;
    int templateListener_ = 0;
};

// The band dialog of the template designers (modal result 1 for OK; tests may replace it).
extern std::function<int(platform::report::Template &, int worksheet, int band, QWidget *parent)> EditBandDialog;
// The settings dialog ("Параметры..."), once it exists.
extern std::function<void(QWidget *parent)> ShowSettingsDialog;
// The editor of a formed workbook ("Редактировать" of the preview), once it exists; true for OK.
extern std::function<bool(platform::report::Workbook &, const QString &caption, QWidget *parent)> EditWorkbookDialog;
// The script window (modal; the lines in and out, true for OK).
extern std::function<bool(QStringList &lines, int caretLine, QWidget *parent)> EditScriptDialog;

// A value of an algorithm as a cell value of the same type.
platform::report::CellValue CellValueOf(const QVariant &value);

} // namespace jreports
