/*
 * Declares a Qt widget that a host drives through small interfaces for properties, passports, the
 * time range, XML, and adjust or work mode. Settings come in by two ways: Qt properties, which
 * mostly write public fields directly, and the XML handled by readSettings and writeSettings. The
 * model lies in plain fields, with the series in FPanels, addressed by panel number and then by
 * position in the panel. What the user sees hangs on two pointers, a frame and a button. The
 * element of an incomplete load lives in FKeptXML until it is dropped.
 */
#pragma once
// The mimic object "Исторический тренд": archived values of process parameters as curves over a
// time interval, in panels of series; shown as a chart frame on the mimic or as a button that
// opens the chart in a window of its own. The object owns the whole settings model.
#include "IJHistory.h"
#include "TrendTypes.h"

#include <QToolButton>
#include <memory>
#include <pugixml.hpp>

// A forward declaration is enough, as the header only keeps and returns a pointer; code that uses
// the frame must include its full class.
class THistoryTrendFrame;

// TControl comes first because Qt needs the QObject base ahead of the interfaces. An interface
// must stand both in the base list and in Q_INTERFACES: without the second, qobject_cast to it
// yields null. The MEMBER properties write their fields directly and run no method on a change,
// while BeginDateTime and EndDateTime go through setters.
class TTovHistoryTrend : public TControl,
                         public IMOProperties2,
                         public IMOProperties,
                         public TIJHistory,
                         public IMOPassp,
                         public IMOChangePassp,
                         public IMOResize,
                         public IMOMnemoShowHide,
                         public IMOXMLSaveRestore,
                         public IMOFormTransparency,
                         public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOProperties2 IMOProperties TIJHistory IMOPassp IMOChangePassp IMOResize IMOMnemoShowHide
                     IMOXMLSaveRestore IMOFormTransparency IMOAdjust)
    Q_PROPERTY(bool TransparentBackground MEMBER TransparentBackground)
    Q_PROPERTY(int ValueListHeight MEMBER ValueListHeight)
    Q_PROPERTY(bool ValueListAutoSize MEMBER ValueListAutoSize)
    Q_PROPERTY(TColor ValueListColor MEMBER ValueListColor)
    Q_PROPERTY(bool ValueListTransparent MEMBER ValueListTransparent)
    Q_PROPERTY(TColor BackWallColor MEMBER BackWallColor)
    Q_PROPERTY(TColor CursorColor MEMBER CursorColor)
    Q_PROPERTY(int CursorWidth MEMBER CursorWidth)
    Q_PROPERTY(bool PaintDiscretBackground MEMBER PaintDiscretBackground)
    Q_PROPERTY(TColor DiscretBackgroundColor MEMBER DiscretBackgroundColor)
    Q_PROPERTY(bool ShowPoints MEMBER ShowPoints)
    Q_PROPERTY(bool ShowBorder MEMBER ShowBorder)
    Q_PROPERTY(bool ShowTopPanel MEMBER ShowTopPanel)
    Q_PROPERTY(bool ShowRightPanel MEMBER ShowRightPanel)
    Q_PROPERTY(bool ShowValuesPanel MEMBER ShowValuesPanel)
    Q_PROPERTY(bool ShowTimePanel MEMBER ShowTimePanel)
    Q_PROPERTY(bool ShowWatchModeButton MEMBER ShowWatchModeButton)
    Q_PROPERTY(bool TransparentPanelButton MEMBER TransparentPanelButton)
    Q_PROPERTY(bool TransparentToolButton MEMBER TransparentToolButton)
    Q_PROPERTY(bool WatchMode MEMBER WatchMode)
    Q_PROPERTY(int WatchModePeriod MEMBER WatchModePeriod)
    Q_PROPERTY(TColor GridColor MEMBER GridColor)
    Q_PROPERTY(bool ShowDetailedHint MEMBER ShowDetailedHint)
    Q_PROPERTY(bool FixedListHeight MEMBER FixedListHeight)
    Q_PROPERTY(bool ChangeAxisStyleBoxVisible MEMBER ChangeAxisStyleBoxVisible)
    Q_PROPERTY(bool EnableScaleTrackBar MEMBER EnableScaleTrackBar)
    Q_PROPERTY(bool ClipPoints MEMBER ClipPoints)
    Q_PROPERTY(bool XLSExportEnable MEMBER XLSExportEnable)
    Q_PROPERTY(bool PrintingEnable MEMBER PrintingEnable)
    Q_PROPERTY(bool SeparateDiscretAxis MEMBER SeparateDiscretAxis)
    Q_PROPERTY(bool AddFalsePoints MEMBER AddFalsePoints)
    Q_PROPERTY(bool FixInterval MEMBER FixInterval)
    Q_PROPERTY(bool FixDateTimeMask MEMBER FixDateTimeMask)
    Q_PROPERTY(QString DateTimeMask MEMBER DateTimeMask)
    Q_PROPERTY(double BeginDateTime READ GetBeginDateTime WRITE SetBeginDateTime)
    Q_PROPERTY(double EndDateTime READ GetEndDateTime WRITE SetEndDateTime)
  public:
    // Q_INVOKABLE lets the object be created through its meta object, with the owner widget as the
    // single argument.
    Q_INVOKABLE explicit TTovHistoryTrend(QWidget *owner);
    ~TTovHistoryTrend() override;

    // Published settings.
    bool TransparentBackground = false;
    int ValueListHeight = 50;
    bool ValueListAutoSize = true;
    // Three equal bytes give a light grey whatever the order of the colour bytes; the same holds
    // for the mid grey of GridColor.
    TColor ValueListColor = 0xC0C0C0;
    bool ValueListTransparent = true;
    TColor BackWallColor = 0xC0C0C0;
    TColor CursorColor = 0;
    int CursorWidth = 0;
    bool PaintDiscretBackground = false;
    TColor DiscretBackgroundColor = 0;
    bool ShowPoints = false;
    bool ShowBorder = false;
    bool ShowTopPanel = true, ShowRightPanel = true, ShowValuesPanel = true, ShowTimePanel = true,
         ShowWatchModeButton = true;
    bool TransparentPanelButton = true;
    bool TransparentToolButton = true;
    bool WatchMode = false;
    int WatchModePeriod = 5000;
    TColor GridColor = 0x808080;
    bool ShowDetailedHint = true;
    bool FixedListHeight = false;
    bool ChangeAxisStyleBoxVisible = false;
    bool EnableScaleTrackBar = false;
    bool ClipPoints = false;
    bool XLSExportEnable = true;
    bool PrintingEnable = true;
    bool SeparateDiscretAxis = false;
    bool AddFalsePoints = true;
    bool FixInterval = false;
    bool FixDateTimeMask = false;
    QString DateTimeMask = QStringLiteral("dd mmm yyyy hh:nn:ss::zz");

    // The rest of the model.
    uint8_t FViewMode = 255;
    bool FWorkMode = true;
    bool FDBInfoRequested = false;
    // Times count in days, so an hour is 1/24. Both start at 0, and the properties BeginDateTime
    // and EndDateTime read them through the getters below.
    TDateTime FTrendBegin = 0, FTrendEnd = 0;
    int FActivePanelIndex = 0;
    bool FUseLocalTime = false;
    uint8_t FBordersMargins = 10;
    int FMarginLeft = 2, FMarginRight = 2, FMarginTop = 2, FMarginBottom = 2;
    int FDiscretAreaTop = 70;
    QString FButtonCaption, FButtonHint;
    TFont FButtonFont;
    int FButtonHeight = 30, FButtonWidth = 30;
    int FFrameHeight = 300, FFrameWidth = 200;
    int FButtonsHeight = 15, FButtonsWidth = 50;
    bool FButtonsAutoHeight = true, FButtonsAutoWidth = true;
    bool FWrapable = true;
    uint8_t FGroupPanelPosition = 0;
    TFont FGroupButtonsFont;
    uint8_t FListPanelPosition = 0;
    bool FAxisOnRight = false;
    // Fixed at five entries, so an index must lie in 0 to 4; the last width starts at 0.
    int FColumnWidths[5] = {30, 100, 80, 150, 0};
    TSeriesPanels FPanels;

    // Either pointer may be null, as both start that way, so test before use.
    THistoryTrendFrame *Frame() const { return FFrame; }
    QToolButton *HistoryButton() const { return FHistoryButton; }

    int PanelsCount() const;
    int SeriesCount(int panel) const;
    int AnalogSeriesCount(int panel) const;
    int AddPanel(const QString &name, const QString &comment);
    void InitializePanel(int panel);
    static void InitSeriesAxis(TSerieLeftAxis &axis);
    void ClearAllPanels();
    // The mode is a uint8_t and must lie in 0 to 255; 256 would arrive as 0. FViewMode starts at
    // 255.
    void SetTrendViewMode(uint8_t mode);
    void UpdateTrend();
    bool GetPassportSettings(SeriesPoints &series);
    bool GetDBParamSettings(SeriesPoints &series);
    void RequestDBInformation(bool on);
    int GetLeftAxisesCount() const;
    void SetLeftAxisesCount(int n);
    void SetDiscretAxis(int panel);
    void SqueezeDiscretSeries(int panel, int index);
    void DisplaceDiscretSeries(int panel, int index);
    TDateTime GetBeginDateTime() const { return FTrendBegin; }
    void SetBeginDateTime(TDateTime v);
    TDateTime GetEndDateTime() const { return FTrendEnd; }
    void SetEndDateTime(TDateTime v);
    void OnHistoryButtonClick();

    // True while the object keeps the element of a load that ended early (written back as read).
    bool HasKeptControlXML() const { return static_cast<bool>(FKeptXML); }
    // The settings changed through the options dialog, dropped or removed passports or SetPassp:
    // the kept element of an incomplete load is dropped.
    void SettingsChanged();

    // IMOProperties2
    bool GetGroupObjects(QList<QObject *> &objects, QStringList &names) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // TIJHistory
    bool Init_New_Chart() override;
    // Null tells the caller that there is no such frame here, so the result must be tested;
    // GetToolbar does the same.
    void *GetSettingFrame() override { return nullptr; }
    bool New_Passport(const TPassp *passports, int count, bool unused) override;
    bool Remove_Passport(int index) override;
    void *GetToolbar() override { return nullptr; }
    // Both times are non-const references: the caller must pass variables and be ready to find
    // other values in them afterwards.
    bool SetStartEndTime(TDateTime &begin, TDateTime &end) override;
    bool PutCBChartChanged(TCBChartChanged callback) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOChangePassp
    TPasspHead *GetPassp() override;
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;
    // IMOResize
    void BaseSizeChanged(int32_t, int32_t) override { update(); }
    void ScaleChanged(double) override { update(); }
    // IMOMnemoShowHide
    void MnemoShow(bool shown) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOFormTransparency
    void AlphaBlendChanged(bool on, uint8_t value) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    // The options dialog of the trend (set by the package that brings it; none: ShowEditWindow
    // answers false).
    using TEditWindowHook = bool (*)(TTovHistoryTrend *trend, bool adding, int x, int y);
    // One plain function pointer for all trends, as it is static. A capturing lambda does not fit,
    // so the trend comes as an argument.
    static TEditWindowHook EditWindowHook;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void freeSeriesObjects(SeriesPoints &s);
    void readSettings(pugi::xml_node root);
    // The const covers the trend alone. pugi::xml_node is a light handle, so the copy passed by
    // value still names the element in the caller's document, and what is added through it lands
    // there.
    void writeSettings(pugi::xml_node root) const;

    THistoryTrendFrame *FFrame = nullptr;
    QToolButton *FHistoryButton = nullptr;
    TCBChartChanged FChartChanged;
    // Null means that nothing is kept, and HasKeptControlXML tests just this pointer. A reset or
    // the end of the trend frees the document.
    std::unique_ptr<pugi::xml_document> FKeptXML; // the element of a load that ended early
};
