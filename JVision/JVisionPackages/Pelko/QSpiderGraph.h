#pragma once
// TQSpiderGraph, the radar ("spider") chart control: axes radiating from one centre at equal angles,
// the polygon through their ends, any number of lines (one value per axis, drawn closed), axis
// captions, a title, a legend of the lines, a hint box following the mouse over a line, highlighting
// and export to a BMP or JPEG file. It knows nothing of passports or of the host; it draws on the GDI
// canvas into its own buffer, whose pixels the mouse hit test reads.
#include "JVControls.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class TQSpiderGraph;

namespace platform::gdi {
class Canvas;
struct Font;
} // namespace platform::gdi

enum TQBackGround { bgTransparent, bgColored, bgTopBottom, bgBottomTop, bgLeftToRight, bgRightToLeft };
enum TQTitlePosition { qtpTop, qtpBottom };
enum TQBorderStyle { bsNone, bsFlat, bs3D };
enum TQHighlightMode : uint8_t { hmShowPoints = 1, hmWidened = 2, hmColorLine = 4, hmFlashLine = 8 };
using TQHighlightModes = uint8_t;
using TQSingleArray = std::vector<float>;
using TQSummitArray = std::vector<QPoint>;
using TQMouseLineEvt = std::function<void(TQSpiderGraph *sender, int lineIndex)>;

class TQSpiderAxe {
  public:
    explicit TQSpiderAxe(TQSpiderGraph *owner);
    float angle = 0;
    float minimum = 0;
    float maximum = 100;
    int index = -1;
    TQSpiderGraph *owner;
    bool autoSizeMin = false;
    bool autoSizeMax = false;
    QString caption;

    // The minimum only when no plotted value of the axis lies below it (auto-size off).
    void SetMin(float v);
    void SetMax(float v);
    void SetAutoSizeMin(bool on);
    void SetAutoSizeMax(bool on);
    void SetAutoSzBoth(bool on);
    bool GetAutoSzBoth() const { return autoSizeMin || autoSizeMax; }
};

class TQSGLine {
  public:
    explicit TQSGLine(TQSpiderGraph *owner);
    TQSpiderGraph *owner;
    TQSingleArray values;
    TQSummitArray points;
    bool hasValues = false;
    uint16_t basePenWidth = 2, penWidth = 2;
    bool visible = true;
    bool baseShowPoints = false, showPoints = false;
    TColor baseColor, color;
    QString caption = QStringLiteral(" ");

    void SetValues(const TQSingleArray &v);
    // Only the red, green and blue bytes are kept (a system colour is not resolved).
    void SetColor(TColor c);
    void SetPenWidth(uint16_t w);
    void SetShowPoints(bool on);
    void Hide();
    void Show();
};

class TQSpiderGraph : public QWidget {
    Q_OBJECT
  public:
    explicit TQSpiderGraph(QWidget *owner = nullptr);
    ~TQSpiderGraph() override;

    // Axes.
    int axesCount() const { return static_cast<int>(axes_.size()); }
    void SetAxesCount(int n);
    TQSpiderAxe *GetAxesByIndex(int i) const { return axes_[static_cast<size_t>(i)].get(); }
    // Lines.
    int linesCount() const { return static_cast<int>(lines_.size()); }
    void SetLinesCount(int n);
    int AddLine(const TQSingleArray &values);
    bool RemoveLine(int i);
    TQSGLine *GetLinesByIndex(int i) const;
    // The lines holding the smallest (largest) value of the axis; value as the range rule says.
    std::vector<int> GetMinValue(int axis, float &value, bool useLines) const;
    std::vector<int> GetMaxValue(int axis, float &value, bool useLines) const;
    std::vector<int> GetBestLineByArea(bool bigger) const;
    std::vector<int> GetBestLineByAxe(int axis, bool bigger) const;
    void HighlightLineByCrit(int axis, bool bigger);
    void HighlightLineByIndex(int index);
    void HighlightLineByIndex(const std::vector<int> &indices);
    void ResetLinesAppearance();
    // Eight rounds of 50 ms in the highlight colour and 50 ms in the line's own, then a repaint.
    void FlashLine(const std::vector<int> &indices);
    bool Flashing() const { return flashTimer_.isActive(); }
    // Repaints the flashing made so far.
    int FlashFrames() const { return flashFrames_; }
    // The picture of the control as a BMP (asBitmap) or JPEG file.
    bool Save2File(const QString &fileName, bool asBitmap);
    bool Copy2Bitmap(QImage *bitmap);
    void SetMBoxParent(QWidget *control);

    // Properties.
    TColor axesColor = 0x800000;
    bool axesCaptionsFramed = false;
    bool axesAutoSized() const { return axesAutoSized_; }
    void setAxesAutoSized(bool on);
    bool polygonFill = false;
    TColor polygonColor = 0xFFFFE6; // red 230, green 255, blue 255
    TQBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TQBorderStyle s);
    TQBackGround backGround = bgTransparent;
    TColor backGroundColor = 0xFFFFFF;
    TColor backGStartColor = 0xE6E6E6;
    TColor backGFinalColor = 0xFFFFFF;
    QString titleCaption() const { return titleCaption_; }
    void setTitleCaption(const QString &t);
    TQTitlePosition titlePosition() const { return titlePosition_; }
    void setTitlePosition(TQTitlePosition p);
    uint16_t defaultPenWidth() const { return defaultPenWidth_; }
    void setDefaultPenWidth(int w);
    void setShowLinesPoints(bool on);
    bool showLinesPoints() const { return showLinesPoints_; }
    bool showLinesCaption() const { return showLinesCaption_; }
    void setShowLinesCaption(bool on);
    bool linesBoxTransparent() const { return linesBoxTransparent_; }
    void setLinesBoxTransparent(bool on);
    TColor linesBoxColor() const { return linesBoxColor_; }
    void setLinesBoxColor(TColor c);
    bool showMouseBox() const { return showMouseBox_; }
    void setShowMouseBox(bool on);
    TColor mBoxForColor() const { return mBoxForColor_; }
    void setMBoxForColor(TColor c);
    TColor mBoxBackColor() const { return mBoxBackColor_; }
    void setMBoxBackColor(TColor c);
    bool mBoxUsesLnColor() const { return mBoxUsesLnColor_; }
    void setMBoxUsesLnColor(bool on);
    TColor highlightColor = 0x00FFFF;
    bool trackMouseMoves() const { return trackMouseMoves_; }
    void setTrackMouseMoves(bool on);
    TQHighlightModes highlightModes = hmShowPoints | hmFlashLine;
    TQMouseLineEvt OnMouseEnterLine;
    TQMouseLineEvt OnMouseExitLine;

    // Fonts: axis captions, title (blue, bold, 12), legend.
    TFont axesFont;
    TFont titleFont;
    TFont legendFont;

    // Layout of the last paint.
    QRect chartArea() const { return area_; }
    QPoint centre() const { return centre_; }
    int radius() const { return radius_; }
    const TQSummitArray &summits() const { return summits_; }
    QRect titleRect() const { return titleRect_; }
    QPoint legendPos() const { return legendPos_; }
    int legendHeight() const { return legendHeight_; }
    const QImage &legendBitmap() const { return legend_; }
    // The layout and summits for the current size (what a paint does first).
    void DefineDrawSpace();
    void InitSummits();
    QPoint GetLinePoint(float minimum, float maximum, float value, float angle) const;
    QRect GetCaptionRect(int axis, const QSize &text) const;
    int GetLinesCaptionHeight();
    void DefineLinesInfoBox(int line);
    // The hint box of a line (nullptr outside the lines) and the line under the mouse (-1: none).
    QLabel *HintBox(int line) const;
    int CurrentLine() const { return current_; }
    // The whole picture drawn into the buffer, as a paint does it.
    const QImage &Render();
    // The buffer of the last paint.
    const QImage &Buffer() const { return buffer_; }
    int paintCount() const { return paintCount_; }
    void MouseTrack(int x, int y);

    friend class TQSpiderAxe;
    friend class TQSGLine;

  protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

  private:
    void draw(platform::gdi::Canvas &canvas, QPainter &painter);
    void addHintBox();
    void invalidateLegend() { legendValid_ = false; }
    void hideBoxes();
    void unbuildBoxes();
    void autoSize(TQSpiderAxe &a, bool minOn, bool maxOn);
    int borderWidth() const { return borderStyle_ == bsNone ? 0 : borderStyle_ == bsFlat ? 1 : 2; }
    void flashStep();

    std::vector<std::unique_ptr<TQSpiderAxe>> axes_;
    std::vector<std::unique_ptr<TQSGLine>> lines_;
    std::vector<QLabel *> boxes_;
    std::vector<bool> boxBuilt_;
    QWidget *boxParent_ = nullptr;
    bool axesAutoSized_ = false;
    TQBorderStyle borderStyle_ = bsNone;
    QString titleCaption_;
    TQTitlePosition titlePosition_ = qtpTop;
    uint16_t defaultPenWidth_ = 2;
    bool showLinesPoints_ = false;
    bool showLinesCaption_ = false;
    bool linesBoxTransparent_ = false;
    TColor linesBoxColor_ = 0xFFFFFF;
    bool showMouseBox_ = true;
    TColor mBoxForColor_ = 0;
    TColor mBoxBackColor_ = static_cast<int32_t>(0x80000018u);
    bool mBoxUsesLnColor_ = false;
    bool trackMouseMoves_ = true;

    QRect area_;
    QPoint centre_;
    int radius_ = 0;
    TQSummitArray summits_;
    float angleStep_ = 0;
    QRect titleRect_;
    QImage legend_;
    bool legendValid_ = false;
    int legendHeight_ = 0;
    QPoint legendPos_;
    bool mouseOver_ = false;
    int current_ = -1;
    bool rangesApplied_ = false;
    QImage buffer_;
    int paintCount_ = 0;

    QTimer flashTimer_;
    std::vector<int> flashing_;
    int flashStep_ = 0;
    int flashFrames_ = 0;
};
