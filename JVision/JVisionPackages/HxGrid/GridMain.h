#pragma once
// The parameter table THxGrid: a template workbook whose cell terms name passports; the report
// layer's engine forms the shown workbook from it, and every poll fills the value and time-stamp
// cells from the host's records, coloured by limit zone.
#include "GridFrame.h"

#include "Platform/Report/TemplateScript.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace hxgrid {

extern IJVOpenDialog *JVOpenDialog;
extern IJVProjectInfo *JVProjectInfo;
extern IJVMnemoLoadErrors *JVMnemoLoadErrors;
extern IJVTransparency *JVTransparency;
extern IJVParamPicker *JVParamPicker;
extern IJVColorDialog *JVColorDialog;
extern IJVFontDialog *JVFontDialog;
extern IJVExtensionsSettings *JVExtensionsSettings;
extern IJVWritePas *JVWritePas;
extern IJVPasspErrors *JVPasspErrors;

// The body of REGISTERALLMNEMOCLASSES.
bool RegisterHxGridClass(TRegisterMOClassProc registerProc, TJVControl *host);
void ReleaseHxGridHost();

} // namespace hxgrid

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class THxGrid;

// One passport entry of the table: the decoded form of a term and, for value and time-stamp
// terms, the cell of the formed workbook that shows it.
class THxPassp {
  public:
    enum TViewType : uint8_t { vtValue, vtCipher, vtName, vtMeasure, vtTimeStamp };
    enum THistogType : uint8_t { htNone, htHoriz, htVert };

    int32_t Worksheet = -1;
    int32_t Left = -1, Top = -1, Right = -1, Bottom = -1;
    TPasspHead Head{0, 0, 0, 0};
    uint8_t Kind = vtValue;
    bool Analog = true;
    // The bar drawn over the cell, freed with the entry (null when none).
    QPointer<QWidget> Bar;
    int BarTop = 0, BarMaxWidth = 0, BarMaxHeight = 0;
    bool OwnSettings = false;
    bool AlarmBk = false;
    bool AlarmFont = false;
    uint8_t HistogType = htNone;
    int32_t HistogColor = 0;
    int32_t ZeroBkColor = 0xFFFFFF, ZeroFontColor = 0;
    QString ZeroText = QStringLiteral("0");
    int32_t OneBkColor = 0xFFFFFF, OneFontColor = 0;
    QString OneText = QStringLiteral("1");
    TPasspHandle State = nullptr;
    // The copy of the record the host's get-state callback gave at the last notification.
    TPassp Record{};
    bool HasRecord = false;
    float Upper = 100, Lower = 0;
    bool Hex = false;
    int32_t HexDigits = 4;
    bool Alarming = false;

    THxPassp() = default;
    THxPassp(const THxPassp &) = delete;
    THxPassp &operator=(const THxPassp &) = delete;
    ~THxPassp();
    // Copies what a copy of an entry takes (not the own-settings flag, the bar, limits, record or
    // alarm).
    void Assign(const THxPassp &other);
};

class THxGrid : public THxGridFrame,
                public IMOAlarms,
                public IMOMnemoShowHide,
                public IMOPassp,
                public IMOResize,
                public IMOChangePassp,
                public IMOSaveRestore,
                public IMOProperties,
                public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOAlarms IMOMnemoShowHide IMOPassp IMOResize IMOChangePassp IMOSaveRestore IMOProperties IMOAdjust)
  public:
    enum TAlarmMode { amBackground, amFont, amNone };
    Q_ENUM(TAlarmMode)
    enum THistogTypeProp { htNone, htHoriz, htVert };
    Q_ENUM(THistogTypeProp)

  private:
    Q_PROPERTY(TColor BkColor READ BkColor WRITE SetBkColor)
    Q_PROPERTY(TColor GridColor READ GridColor WRITE SetGridColor)
    Q_PROPERTY(bool ColsVisible READ ColsVisible WRITE SetColsVisible)
    Q_PROPERTY(TColor ColsBkColor READ ColsBkColor WRITE SetColsBkColor)
    Q_PROPERTY(TColor ColsGridColor READ ColsGridColor WRITE SetColsGridColor)
    Q_PROPERTY(TFont ColsFont MEMBER ColsFont)
    Q_PROPERTY(bool RowsVisible READ RowsVisible WRITE SetRowsVisible)
    Q_PROPERTY(TColor RowsBkColor READ RowsBkColor WRITE SetRowsBkColor)
    Q_PROPERTY(TColor RowsGridColor READ RowsGridColor WRITE SetRowsGridColor)
    Q_PROPERTY(TFont RowsFont MEMBER RowsFont)
    Q_PROPERTY(TAlarmMode AlarmMode MEMBER AlarmMode)
    Q_PROPERTY(THistogTypeProp HistogType MEMBER HistogType)
    Q_PROPERTY(TColor HistogColor MEMBER HistogColor)
    Q_PROPERTY(TColor D0BkColor MEMBER D0BkColor)
    Q_PROPERTY(TColor D0FontColor MEMBER D0FontColor)
    Q_PROPERTY(QString D0Text MEMBER D0Text)
    Q_PROPERTY(TColor D1BkColor MEMBER D1BkColor)
    Q_PROPERTY(TColor D1FontColor MEMBER D1FontColor)
    Q_PROPERTY(QString D1Text MEMBER D1Text)
    Q_PROPERTY(QString Err43Text MEMBER Err43Text)
    Q_PROPERTY(bool Hex MEMBER Hex)
    Q_PROPERTY(int HexDigits MEMBER HexDigits)
    Q_PROPERTY(bool Menu MEMBER Menu)
    Q_PROPERTY(bool ParamInfo MEMBER ParamInfo)
    Q_PROPERTY(bool WriteParam MEMBER WriteParam)
    Q_PROPERTY(bool ExportPrint MEMBER ExportPrint)
    Q_PROPERTY(bool ExportExcel MEMBER ExportExcel)
    Q_PROPERTY(bool Exporthtml MEMBER ExportHtml)
    Q_PROPERTY(bool Border READ Border WRITE SetBorder)
    Q_PROPERTY(bool ScrollBox READ GetScrollBox WRITE SetScrollBox)
    Q_PROPERTY(bool ShowAlarm MEMBER ShowAlarm)
    Q_PROPERTY(TColor AlarmingColor MEMBER AlarmingColor)
    Q_PROPERTY(bool UseBkColor MEMBER UseBkColor)
    Q_PROPERTY(bool UseScript MEMBER UseScript)

  public:
    Q_INVOKABLE explicit THxGrid(QWidget *owner);
    ~THxGrid() override;

    // IMOAlarms
    void AlarmsChanged(TGetAlarmFunc getAlarm) override;
    // IMOMnemoShowHide
    void MnemoShow(bool shown) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorString) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    // IMOChangePassp
    TPasspHead *GetPassp() override;
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;
    // IMOSaveRestore
    void GetControlData(QIODevice &stream) override;
    void SetControlData(QIODevice &stream) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    // Terms.
    static QString PasspHeadToStr(const TPasspHead &head);
    void EncodeTerm(QString &text, const THxPassp *entry) const;
    // text without its brackets; false when it is not a term.
    bool DecodeTerm(const QString &text, THxPassp &entry) const;
    // Decodes; for value and time-stamp terms appends an entry and answers its index (-1 else).
    bool ParseExpression(const QString &expression, TPasspHead &head, int &index, uint8_t &kind);
    void SetDefaulHxPasspValues(THxPassp &entry) const;
    // The engine's hook for an expression it could not evaluate.
    void ReportTemplateScriptErrorInExpression(const QString &expression, platform::report::CellValue &result);
    void GenerateHxReportTemplate();
    void SetPasspValues();

    const std::vector<std::unique_ptr<THxPassp>> &Passps() const { return passps_; }
    bool Generated() const { return generated_; }
    bool AdjustModeOn() const { return adjust_; }
    void SetAdjustModeFlag(bool on) { adjust_ = on; }
    bool BlinkPhase() const { return blinkPhase_; }
    void SetBlinkPhase(bool on) { blinkPhase_ = on; }
    QTimer &BlinkTimer() { return blinkTimer_; }
    // The stored bytes kept while the template is not edited (a document the layer refused).
    const QByteArray &KeptControlData() const { return keptData_; }
    void ForgetKeptControlData() { keptData_.clear(); }

    // Pointing: the entry under a point of the scroll box (a copy; no host state when none).
    void PointAt(QPoint scrollBoxPos, bool remember);
    const THxPassp &Pointed() const { return pointed_; }
    QString PointedHint() const;
    int PointedCursor() const;
    QPoint PressPoint() const { return pressPoint_; }
    void WorkbookGridActiveWorksheetChanged();
    void SetWorksheetsPanel();
    // Set-up mode: paints the view into the still picture the scroll box shows.
    void CorrectAdjustModeView();
    // The still picture of set-up mode (null in work mode) and the hidden panel the live view
    // waits in meanwhile.
    QLabel *Snapshot = nullptr;
    QWidget *AntiGluckPanel;
    void SetHistogsPosSize();
    void SetHistogPosSize(THxPassp &entry, float value);
    void WriteActionExecute();
    void InfoActionExecute();
    void PrintActionExecute();
    // Export of the formed workbook; false when it was not written (the message was shown).
    bool ExcelActionExecute();
    bool HtmlActionExecute();
    // The file the user chooses in the save dialog (title, filter "text|patterns|...", proposed
    // name, default extension); empty when cancelled. Replaced in tests.
    std::function<QString(const QString &, const QString &, const QString &, const QString &)> AskSaveFile;
    // Called instead of showing the preview window (tests); null: the window is shown.
    std::function<void(platform::report::Workbook &)> OnPreview;
    void PopulateMenu();

    QMenu *HxMenu;
    QAction *WriteAction, *InfoAction, *Separator, *PrintAction, *ExcelAction, *HtmlAction;
    QWidget *WorksheetsPanel;
    std::vector<QToolButton *> WorksheetButtons;

    TColor BkColor() const { return WorkbookGrid->backgroundColor(); }
    void SetBkColor(TColor c) { WorkbookGrid->setBackgroundColor(c.Value); }
    TColor GridColor() const { return WorkbookGrid->gridColor(); }
    void SetGridColor(TColor c) { WorkbookGrid->setGridColor(c.Value); }
    bool ColsVisible() const { return WorkbookGrid->columnHeadersVisible(); }
    void SetColsVisible(bool v) { WorkbookGrid->setColumnHeadersVisible(v); }
    TColor ColsBkColor() const { return WorkbookGrid->columnHeaderColor(); }
    void SetColsBkColor(TColor c) { WorkbookGrid->setColumnHeaderColor(c.Value); }
    TColor ColsGridColor() const { return WorkbookGrid->columnHeaderGridColor(); }
    void SetColsGridColor(TColor c) { WorkbookGrid->setColumnHeaderGridColor(c.Value); }
    bool RowsVisible() const { return WorkbookGrid->rowHeadersVisible(); }
    void SetRowsVisible(bool v) { WorkbookGrid->setRowHeadersVisible(v); }
    TColor RowsBkColor() const { return WorkbookGrid->rowHeaderColor(); }
    void SetRowsBkColor(TColor c) { WorkbookGrid->setRowHeaderColor(c.Value); }
    TColor RowsGridColor() const { return WorkbookGrid->rowHeaderGridColor(); }
    void SetRowsGridColor(TColor c) { WorkbookGrid->setRowHeaderGridColor(c.Value); }
    bool Border() const { return border_; }
    void SetBorder(bool on);
    bool GetScrollBox() const { return ScrollBox; }
    // Scroll bars appear when the table is larger than the object.
    void SetScrollBox(bool on);

    TFont ColsFont, RowsFont;
    TAlarmMode AlarmMode = amNone;
    THistogTypeProp HistogType = htNone;
    TColor HistogColor = 0;
    TColor D0BkColor = 0xFFFFFF, D0FontColor = 0;
    QString D0Text = QStringLiteral("0");
    TColor D1BkColor = 0xFFFFFF, D1FontColor = 0;
    QString D1Text = QStringLiteral("1");
    QString Err43Text = QStringLiteral("-");
    bool Hex = false;
    int HexDigits = 4;
    bool Menu = false, ParamInfo = false, WriteParam = false;
    bool ExportPrint = true, ExportExcel = true, ExportHtml = true;
    bool ScrollBox = true, ShowAlarm = true;
    TColor AlarmingColor = 255;
    bool UseBkColor = true, UseScript = false;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The template script host (created with the first script run).
    platform::report::TemplateScript *Script() const { return script_.get(); }
    // A script failure: one message a generation in set-up mode, a log line in work mode.
    void ReportScriptError(const QString &error);

  private:
    bool exportTo(bool excel);
    void runAfterSetPasspValues();
    void sizeViewToActiveSheet();
    void blinkTick();
    void fillEntry(THxPassp &entry, platform::report::Worksheet &sheet, int rangeIndex,
                   const platform::report::Style *templStyle);

    std::vector<std::unique_ptr<THxPassp>> passps_;
    THxPassp scratch_;
    THxPassp pointed_;
    QPoint pressPoint_;
    double scale_ = 1.0;
    bool adjust_ = false;
    bool shown_ = true;
    bool generated_ = false;
    bool border_ = false;
    bool blinkPhase_ = true;
    QTimer blinkTimer_;
    QByteArray keptData_;
    std::unique_ptr<platform::report::TemplateScript> script_;
    bool scriptErrorFlag_ = true;
    bool templateRefused_ = false;
};
