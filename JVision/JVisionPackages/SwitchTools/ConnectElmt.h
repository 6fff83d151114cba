/*
 * Declares the element together with its settings, which live in one plain struct, Props, and are
 * reached by name through Qt properties. The getters and setters only pass values to and from
 * Props; the limits kMinScale and kMaxClassIndex are applied in AfterRestoreProperties. The host
 * scale and the drawing unit are kept outside Props, so copying or comparing settings never
 * involves them.
 */
#pragma once
// "Соединение": a crossing of two lines that are not connected (a line with a half-circle hop) or
// a connection point (a small circle), in the colour of its voltage class.
#include "JVMOI.h"
#include "Platform/Gdi/Gdi.h"

class TElcConnect : public TControl, public IMOPrint, public IMOAdjust, public IMOResize, public IMOProperties {
    Q_OBJECT
    Q_INTERFACES(IMOPrint IMOAdjust IMOResize IMOProperties)
  public:
    enum TConnectType { ctNotCrossing, ctPoint };
    Q_ENUM(TConnectType)
    enum TDirection { ddAngle0, ddAngle180, ddAngle270, ddAngle90 };
    // The order is 0, 180, 270, 90, so the number of a direction is not its angle divided by 90:
    // ddAngle90 is 3.
    Q_ENUM(TDirection)
    enum TPointStyle { bsClear, bsSolid };
    Q_ENUM(TPointStyle)

    // The element's settings, which the property form copies as a whole.
    struct TConnectProps {
        TConnectType ConnectType = ctNotCrossing;
        // Used for a crossing only; a point looks the same in each direction.
        TDirection Direction = ddAngle0;
        // Used for a point only: bsSolid fills the circle, bsClear leaves its inside empty.
        TPointStyle PointStyle = bsClear;
        double Scale = 1.0;
        uint8_t ClassVoltageIndex = 0;
        bool IsHideInPrint = false;
        // Compares member by member, so a setting added to the struct takes part without a change
        // here.
        friend bool operator==(const TConnectProps &, const TConnectProps &) = default;
    };

    static constexpr double kMinScale = 0.1;
    static constexpr int kMaxClassIndex = 25;

  private:
    Q_PROPERTY(TConnectType ConnectType READ GetConnectType WRITE SetConnectType NOTIFY PropertyChanged)
    Q_PROPERTY(TDirection Direction READ GetDirection WRITE SetDirection NOTIFY PropertyChanged)
    Q_PROPERTY(TPointStyle PointStyle READ GetPointStyle WRITE SetPointStyle NOTIFY PropertyChanged)
    Q_PROPERTY(double Scale READ GetScale WRITE SetScale NOTIFY PropertyChanged)
    Q_PROPERTY(quint8 ClassVoltageIndex READ GetClassVoltageIndex WRITE SetClassVoltageIndex NOTIFY PropertyChanged)
    Q_PROPERTY(bool IsHideInPrint READ GetIsHideInPrint WRITE SetIsHideInPrint NOTIFY PropertyChanged)

  public:
    // Q_INVOKABLE lets the meta-object create the element by newInstance, with the owner as the
    // only argument.
    Q_INVOKABLE explicit TElcConnect(QWidget *owner);

    TConnectProps Props;

    TConnectType GetConnectType() const { return Props.ConnectType; }
    void SetConnectType(TConnectType v) { Props.ConnectType = v; }
    TDirection GetDirection() const { return Props.Direction; }
    void SetDirection(TDirection v) { Props.Direction = v; }
    TPointStyle GetPointStyle() const { return Props.PointStyle; }
    void SetPointStyle(TPointStyle v) { Props.PointStyle = v; }
    double GetScale() const { return Props.Scale; }
    void SetScale(double v) { Props.Scale = v; }
    quint8 GetClassVoltageIndex() const { return Props.ClassVoltageIndex; }
    void SetClassVoltageIndex(quint8 v) { Props.ClassVoltageIndex = v; }
    bool GetIsHideInPrint() const { return Props.IsHideInPrint; }
    void SetIsHideInPrint(bool v) { Props.IsHideInPrint = v; }

    void BeforePrint() override;
    void AfterPrint() override;
    // Nothing to do here or in the other empty overrides: the look and the size come from Props
    // and the host scale alone.
    void SetAdjustMode() override {}
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override {}
    void BaseSizeChanged(int32_t, int32_t) override {}
    void ScaleChanged(double scale) override;
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;

    // Draws the element and sets its size (the unit u is recomputed).
    void DrawElement(platform::gdi::Canvas &canvas);
    // The element's size for its settings and the host's scale.
    QSize ElementSize() const;
    // The unit of the last DrawElement; after a change of scale it stays old until the next paint.
    double Unit() const { return unit_; }

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    double unit_ = 3.0;
    // Zero until the first ScaleChanged, which keeps the element without area until then.
    double hostScale_ = 0;
};
