#pragma once
// "Линия": one static line inside the element's rectangle (horizontal, vertical, a diagonal or an
// L along two edges), with a colour, a width, a dash style and a shape at each end.
#include "JVMOI.h"
#include "Platform/Gdi/Gdi.h"

class TLLines : public TControl, public IMOMovingObject, public IMOResize, public IMOAdjust, public IMOProperties {
    Q_OBJECT
    Q_INTERFACES(IMOMovingObject IMOResize IMOAdjust IMOProperties)
  public:
    enum TElementType { etLine };
    Q_ENUM(TElementType)
    enum TDirection {
        ddHorizontal,
        ddVertical,
        ddLeftDiagonal,
        ddRightDiagonal,
        ddLUCorner,
        ddRUCorner,
        ddLDCorner,
        ddRDCorner
    };
    Q_ENUM(TDirection)
    enum TArrowType { atNone, atSimpleArrow, atTriangularArrow, atPolyArrow, atEllipticArrow, atRectArrow };
    Q_ENUM(TArrowType)

    // The settings the drawing routine takes and the property form copies as a whole.
    struct TLineOption {
        TDirection Direction = ddHorizontal;
        TArrowType LeftArrowType = atNone;
        TArrowType RightArrowType = atNone;
        TColor PenColor = 0;
        int PenWidth = 1;
        uint8_t LineType = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
        int LeftArrowWidth = 10;
        int LeftArrowHeight = 5;
        int RightArrowWidth = 10;
        int RightArrowHeight = 5;
        bool LeftArrowFill = false;
        bool RightArrowFill = false;

        bool HasEnds() const { return LeftArrowType != atNone || RightArrowType != atNone; }
        friend bool operator==(const TLineOption &, const TLineOption &) = default;
    };

    static constexpr int kMaxPenWidth = 25;

  private:
    Q_PROPERTY(TElementType ElementType MEMBER ElementType NOTIFY PropertyChanged)
    Q_PROPERTY(TDirection Direction READ GetDirection WRITE SetDirection NOTIFY PropertyChanged)
    Q_PROPERTY(int PenWidth READ GetPenWidth WRITE SetPenWidth NOTIFY PropertyChanged)
    Q_PROPERTY(TColor PenColor READ GetPenColor WRITE SetPenColor NOTIFY PropertyChanged)
    Q_PROPERTY(quint8 LineType READ GetLineType WRITE SetLineType NOTIFY PropertyChanged)
    Q_PROPERTY(TArrowType LeftArrowType READ GetLeftArrowType WRITE SetLeftArrowType NOTIFY PropertyChanged)
    Q_PROPERTY(int LeftArrowWidth READ GetLeftArrowWidth WRITE SetLeftArrowWidth NOTIFY PropertyChanged)
    Q_PROPERTY(int LeftArrowHeight READ GetLeftArrowHeight WRITE SetLeftArrowHeight NOTIFY PropertyChanged)
    Q_PROPERTY(bool LeftArrowFill READ GetLeftArrowFill WRITE SetLeftArrowFill NOTIFY PropertyChanged)
    Q_PROPERTY(TArrowType RightArrowType READ GetRightArrowType WRITE SetRightArrowType NOTIFY PropertyChanged)
    Q_PROPERTY(int RightArrowWidth READ GetRightArrowWidth WRITE SetRightArrowWidth NOTIFY PropertyChanged)
    Q_PROPERTY(int RightArrowHeight READ GetRightArrowHeight WRITE SetRightArrowHeight NOTIFY PropertyChanged)
    Q_PROPERTY(bool RightArrowFill READ GetRightArrowFill WRITE SetRightArrowFill NOTIFY PropertyChanged)

  public:
    Q_INVOKABLE explicit TLLines(QWidget *owner);

    TElementType ElementType = etLine;
    TLineOption Option;

    TDirection GetDirection() const { return Option.Direction; }
    void SetDirection(TDirection v) { Option.Direction = v; }
    int GetPenWidth() const { return Option.PenWidth; }
    void SetPenWidth(int v) { Option.PenWidth = v; }
    TColor GetPenColor() const { return Option.PenColor; }
    void SetPenColor(TColor v) { Option.PenColor = v; }
    quint8 GetLineType() const { return Option.LineType; }
    void SetLineType(quint8 v) { Option.LineType = v; }
    TArrowType GetLeftArrowType() const { return Option.LeftArrowType; }
    void SetLeftArrowType(TArrowType v) { Option.LeftArrowType = v; }
    int GetLeftArrowWidth() const { return Option.LeftArrowWidth; }
    void SetLeftArrowWidth(int v) { Option.LeftArrowWidth = v; }
    int GetLeftArrowHeight() const { return Option.LeftArrowHeight; }
    void SetLeftArrowHeight(int v) { Option.LeftArrowHeight = v; }
    bool GetLeftArrowFill() const { return Option.LeftArrowFill; }
    void SetLeftArrowFill(bool v) { Option.LeftArrowFill = v; }
    TArrowType GetRightArrowType() const { return Option.RightArrowType; }
    void SetRightArrowType(TArrowType v) { Option.RightArrowType = v; }
    int GetRightArrowWidth() const { return Option.RightArrowWidth; }
    void SetRightArrowWidth(int v) { Option.RightArrowWidth = v; }
    int GetRightArrowHeight() const { return Option.RightArrowHeight; }
    void SetRightArrowHeight(int v) { Option.RightArrowHeight = v; }
    bool GetRightArrowFill() const { return Option.RightArrowFill; }
    void SetRightArrowFill(bool v) { Option.RightArrowFill = v; }

    // Set by the property form when the user applied another direction; the next paint resets
    // the size and clears it.
    void MarkDirectionChanged() { directionChanged_ = true; }
    TDirection LastDirection() const { return lastDirection_; }

    void MovingObject(const TCBMOMovedOrResized &notifier) override;
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    void SetAdjustMode() override {}
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override {}
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    // The size rules of each paint; returns the new size.
    QSize SizeForPaint() const;

    double scale_ = 1.0;
    int baseHeight_ = 0;
    int baseWidth_ = 0;
    TCBMOMovedOrResized notifier_;
    TDirection lastDirection_ = ddHorizontal;
    bool directionChanged_ = false;
};

using TLineOption = TLLines::TLineOption;

// Draws the line and its end shapes in a W x H box at scale s.
void DrawLine(platform::gdi::Canvas &canvas, int width, int height, const TLineOption &option, double scale);

// The height of a horizontal line and the width of a vertical one for these settings at scale s.
int HorizontalLineHeight(const TLineOption &option, double scale);
int VerticalLineWidth(const TLineOption &option, double scale);
inline bool IsDiagonal(TLLines::TDirection d) {
    return d == TLLines::ddLeftDiagonal || d == TLLines::ddRightDiagonal;
}
