/*
 * Holds the settings and the point list of the values curve and publishes the settings as Qt
 * properties. The setters only store, limiting some values on the way; nothing reaches the chart
 * until ApplyView runs, which AfterRestoreProperties does once a whole set has been restored. The
 * host drives the rest through the interfaces: it restores the points from XML, picks adjust or
 * work mode, registers the passports and then reports their states. Points is shared by all these
 * steps, and its order is the order on the chart.
 */
#pragma once
// The values curve TValuesCurve: the current values of an ordered list of passports as one curve
// (point i is the i-th passport), each point optionally with a set-point passport whose value is
// written above the chart and may be drawn as a second curve.
#include "Emo_TValuesCurveFrame.h"
#include "Emo_common.h"

#include <memory>
#include <vector>

// Points are held through unique_ptr, so a point keeps its address when the list grows or is
// reordered, and removing it from the list destroys it.
class TCurvePoint {
  public:
    TEmoPassp Passp;    // the values passport
    TEmoPassp PasspSet; // the set-point passport, undefined when the point has none
    QString Label;      // the bottom label when the labels are not automatic
};
using TListCurvePoints = std::vector<std::unique_ptr<TCurvePoint>>;

struct TVCAxisTitle {
    QString Text;
    int Angle = 0;
    TFont Font;
};
struct TVCLeftAxis {
    // The title of the vertical axis is turned by 90 degrees by default, while the bottom one
    // keeps the angle 0.
    TVCAxisTitle Title{QString(), 90, TFont()};
    int LblsDec = 2;
    TFont LblsFont;
    bool ScaleAuto = true;
    // The limits matter only while ScaleAuto is off. The step is handed to the axis in both cases.
    double ScaleMin = 0.0;
    double ScaleMax = 100.0;
    double ScaleStep = 0.0;
};
struct TVCBtmAxis {
    TVCAxisTitle Title;
    TFont LblsFont;
};

class TValuesCurve : public TframeValsCurve,
                     public IMOAdjust,
                     public IMOFormTransparency,
                     public IMOXMLSaveRestore,
                     public IMOProperties,
                     public IMOPassp {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOFormTransparency IMOXMLSaveRestore IMOProperties IMOPassp)
  public:
    enum TVCGraphType { vcgtLine, vcgtBar };
    Q_ENUM(TVCGraphType)
    // The chart's pointer styles by their stored names.
    enum TSeriesPointerStyle { psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar,
                               // ApplyView casts these to the chart's own pointer styles by
                               // number, so the order here must stay the same as there.
                               psDiamond, psSmallDot };
    // Registers the names with Qt's meta-object system, so that a value can be converted to and
    // from its name.
    Q_ENUM(TSeriesPointerStyle)

    struct TVCGraph {
        TVCGraphType Type = vcgtLine;
        // Left without a default because the two graphs differ; the constructor sets it.
        TColor LineColor;
        // Thickness for a line, percentage of bar width for bars.
        int LineWidth = 1;
        TSeriesPointerStyle PtrStyle = psCircle;
        int LblsDec = 2;
        TFont LblsFont;
    };

  private:
    // The property names are repeated in the kProps table of the source file, so one added or
    // renamed here has to be changed there as well. MEMBER properties are written straight into
    // the field, without a limiting setter.
    Q_PROPERTY(bool PShowSettings MEMBER PShowSettings)
    Q_PROPERTY(bool PAutoBottomAxisLabels MEMBER PAutoBottomAxisLabels)
    Q_PROPERTY(QString PLeftAxTitle READ PLeftAxTitle WRITE SetPLeftAxTitle)
    Q_PROPERTY(int PLeftAxTitleAngle READ PLeftAxTitleAngle WRITE SetPLeftAxTitleAngle)
    Q_PROPERTY(TFont PLeftAxTitleFont READ PLeftAxTitleFont WRITE SetPLeftAxTitleFont)
    Q_PROPERTY(int PLeftAxLblsDec READ PLeftAxLblsDec WRITE SetPLeftAxLblsDec)
    Q_PROPERTY(TFont PLeftAxLblsFont READ PLeftAxLblsFont WRITE SetPLeftAxLblsFont)
    Q_PROPERTY(bool PLeftAxScaleAuto READ PLeftAxScaleAuto WRITE SetPLeftAxScaleAuto)
    Q_PROPERTY(double PLeftAxScaleMin READ PLeftAxScaleMin WRITE SetPLeftAxScaleMin)
    Q_PROPERTY(double PLeftAxScaleMax READ PLeftAxScaleMax WRITE SetPLeftAxScaleMax)
    Q_PROPERTY(double PLeftAxScaleStep READ PLeftAxScaleStep WRITE SetPLeftAxScaleStep)
    Q_PROPERTY(QString PBtmAxTitle READ PBtmAxTitle WRITE SetPBtmAxTitle)
    Q_PROPERTY(int PBtmAxTitleAngle READ PBtmAxTitleAngle WRITE SetPBtmAxTitleAngle)
    Q_PROPERTY(TFont PBtmAxTitleFont READ PBtmAxTitleFont WRITE SetPBtmAxTitleFont)
    Q_PROPERTY(TFont PBtmAxLblsFont READ PBtmAxLblsFont WRITE SetPBtmAxLblsFont)
    Q_PROPERTY(TColor PBackColor MEMBER PBackColor)
    Q_PROPERTY(TVCGraphType PGrValsType READ PGrValsType WRITE SetPGrValsType)
    Q_PROPERTY(TColor PGrValsLineColor READ PGrValsLineColor WRITE SetPGrValsLineColor)
    Q_PROPERTY(int PGrValsLineWidth READ PGrValsLineWidth WRITE SetPGrValsLineWidth)
    Q_PROPERTY(TSeriesPointerStyle PGrValsPtrStyle READ PGrValsPtrStyle WRITE SetPGrValsPtrStyle)
    Q_PROPERTY(int PGrValsLblsDec READ PGrValsLblsDec WRITE SetPGrValsLblsDec)
    Q_PROPERTY(TFont PGrValsLblsFont READ PGrValsLblsFont WRITE SetPGrValsLblsFont)
    Q_PROPERTY(bool PShowGraphSets MEMBER PShowGraphSets)
    Q_PROPERTY(TVCGraphType PGrSetsType READ PGrSetsType WRITE SetPGrSetsType)
    Q_PROPERTY(TColor PGrSetsLineColor READ PGrSetsLineColor WRITE SetPGrSetsLineColor)
    Q_PROPERTY(int PGrSetsLineWidth READ PGrSetsLineWidth WRITE SetPGrSetsLineWidth)
    Q_PROPERTY(TSeriesPointerStyle PGrSetsPtrStyle READ PGrSetsPtrStyle WRITE SetPGrSetsPtrStyle)
    Q_PROPERTY(int PGrSetsLblsDec READ PGrSetsLblsDec WRITE SetPGrSetsLblsDec)
    Q_PROPERTY(TFont PGrSetsLblsFont READ PGrSetsLblsFont WRITE SetPGrSetsLblsFont)

  public:
    // Q_INVOKABLE lets the object be created through its meta-object, without the class being
    // known at compile time.
    Q_INVOKABLE explicit TValuesCurve(QWidget *owner);
    ~TValuesCurve() override;

    // Governs the set-points as a whole: their series, their registration with the host and their
    // updating. PShowGraphSets only decides whether they are drawn as a second curve as well.
    bool PShowSettings = false;
    bool PAutoBottomAxisLabels = true;
    TVCLeftAxis LeftAxis;
    TVCBtmAxis BtmAxis;
    TColor PBackColor = int32_t(0x8000000F); // clBtnFace
    TVCGraph GraphVals;
    bool PShowGraphSets = false;
    TVCGraph GraphSets;
    // After a change call BuildNullCurve or BuildDemoCurve, since the series are addressed by the
    // index in this list, and ApplyView, since the horizontal range comes from its size.
    TListCurvePoints Points;

    QString PLeftAxTitle() const { return LeftAxis.Title.Text; }
    void SetPLeftAxTitle(const QString &v) { LeftAxis.Title.Text = v; }
    int PLeftAxTitleAngle() const { return LeftAxis.Title.Angle; }
    // A negative angle becomes 0; there is no upper limit.
    void SetPLeftAxTitleAngle(int v) { LeftAxis.Title.Angle = std::max(v, 0); }
    TFont PLeftAxTitleFont() const { return LeftAxis.Title.Font; }
    void SetPLeftAxTitleFont(const TFont &v) { LeftAxis.Title.Font = v; }
    int PLeftAxLblsDec() const { return LeftAxis.LblsDec; }
    // Keeps the decimals within 0 to 8: 12 becomes 8 and -1 becomes 0. The two graphs' label
    // decimals are limited in the same way.
    void SetPLeftAxLblsDec(int v) { LeftAxis.LblsDec = std::clamp(v, 0, 8); }
    TFont PLeftAxLblsFont() const { return LeftAxis.LblsFont; }
    void SetPLeftAxLblsFont(const TFont &v) { LeftAxis.LblsFont = v; }
    bool PLeftAxScaleAuto() const { return LeftAxis.ScaleAuto; }
    void SetPLeftAxScaleAuto(bool v) { LeftAxis.ScaleAuto = v; }
    double PLeftAxScaleMin() const { return LeftAxis.ScaleMin; }
    // Not compared with the maximum, because the two are set one after the other and may cross for
    // a moment; AfterRestoreProperties settles the pair.
    void SetPLeftAxScaleMin(double v) { LeftAxis.ScaleMin = v; }
    double PLeftAxScaleMax() const { return LeftAxis.ScaleMax; }
    void SetPLeftAxScaleMax(double v) { LeftAxis.ScaleMax = v; }
    double PLeftAxScaleStep() const { return LeftAxis.ScaleStep; }
    // A negative step becomes 0, and so does a NaN, since it fails the comparison.
    void SetPLeftAxScaleStep(double v) { LeftAxis.ScaleStep = v > 0 ? v : 0; }
    QString PBtmAxTitle() const { return BtmAxis.Title.Text; }
    void SetPBtmAxTitle(const QString &v) { BtmAxis.Title.Text = v; }
    int PBtmAxTitleAngle() const { return BtmAxis.Title.Angle; }
    void SetPBtmAxTitleAngle(int v) { BtmAxis.Title.Angle = std::max(v, 0); }
    TFont PBtmAxTitleFont() const { return BtmAxis.Title.Font; }
    void SetPBtmAxTitleFont(const TFont &v) { BtmAxis.Title.Font = v; }
    TFont PBtmAxLblsFont() const { return BtmAxis.LblsFont; }
    void SetPBtmAxLblsFont(const TFont &v) { BtmAxis.LblsFont = v; }
    TVCGraphType PGrValsType() const { return GraphVals.Type; }
    void SetPGrValsType(TVCGraphType v) { GraphVals.Type = v; }
    TColor PGrValsLineColor() const { return GraphVals.LineColor; }
    void SetPGrValsLineColor(TColor v) { GraphVals.LineColor = v; }
    int PGrValsLineWidth() const { return GraphVals.LineWidth; }
    // Zero and negative widths become 1. The upper limit of 100 is applied only in ApplyView and
    // only for bars, so a wide line keeps its width.
    void SetPGrValsLineWidth(int v) { GraphVals.LineWidth = v > 0 ? v : 1; }
    TSeriesPointerStyle PGrValsPtrStyle() const { return GraphVals.PtrStyle; }
    void SetPGrValsPtrStyle(TSeriesPointerStyle v) { GraphVals.PtrStyle = v; }
    int PGrValsLblsDec() const { return GraphVals.LblsDec; }
    void SetPGrValsLblsDec(int v) { GraphVals.LblsDec = std::clamp(v, 0, 8); }
    TFont PGrValsLblsFont() const { return GraphVals.LblsFont; }
    void SetPGrValsLblsFont(const TFont &v) { GraphVals.LblsFont = v; }
    TVCGraphType PGrSetsType() const { return GraphSets.Type; }
    void SetPGrSetsType(TVCGraphType v) { GraphSets.Type = v; }
    TColor PGrSetsLineColor() const { return GraphSets.LineColor; }
    void SetPGrSetsLineColor(TColor v) { GraphSets.LineColor = v; }
    int PGrSetsLineWidth() const { return GraphSets.LineWidth; }
    void SetPGrSetsLineWidth(int v) { GraphSets.LineWidth = v > 0 ? v : 1; }
    TSeriesPointerStyle PGrSetsPtrStyle() const { return GraphSets.PtrStyle; }
    void SetPGrSetsPtrStyle(TSeriesPointerStyle v) { GraphSets.PtrStyle = v; }
    int PGrSetsLblsDec() const { return GraphSets.LblsDec; }
    void SetPGrSetsLblsDec(int v) { GraphSets.LblsDec = std::clamp(v, 0, 8); }
    TFont PGrSetsLblsFont() const { return GraphSets.LblsFont; }
    void SetPGrSetsLblsFont(const TFont &v) { GraphSets.LblsFont = v; }

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    // Replaces the whole list rather than adding to it.
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    // The flag is not used: the view is applied in the same way whoever restored the properties.
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    // Looks at all points whatever the group, and shows a short error mark instead of asking for
    // the error text.
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;

    // Safe to repeat after any change of settings: it writes the settings to the chart and leaves
    // the points' values alone.
    void ApplyView();
    void BuildNullCurve();
    // Overwrites the values held in the passports with demo ones, so it belongs to adjust mode.
    void BuildDemoCurve();
    bool AdjustMode() const { return adjust_; }
    bool AlphaBlend() const { return alphaBlend_; }
    uint8_t AlphaBlendValue() const { return alphaValue_; }

  protected:
    void ChartResize() override;
    void ChartBeforeDrawAxes() override;

  private:
    QString bottomLabel(int i) const;
    void applyKind(platform::chart::ChartSeries *s, TVCGraphType type);

    // Set on entering work mode and cleared at the end of the next PasspsChanged.
    bool refresh_ = false;
    // Tells AfterRestoreProperties whether to build the demo curve again.
    bool adjust_ = false;
    bool alphaBlend_ = false;
    uint8_t alphaValue_ = 0;
};
