#pragma once
// The launcher's own controls: the clickable tile TOsGroupBox, the top-bar button TOsSpeedButton
// and the tick component TRotation.
#include <QColor>
#include <QGroupBox>
#include <QObject>
#include <QToolButton>

class QTimer;

class TOsGroupBox : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QColor ColorHot READ ColorHot WRITE SetColorHot)
    Q_PROPERTY(QColor ColorClicked READ ColorClicked WRITE SetColorClicked)
    Q_PROPERTY(qint16 EdgeBlur READ EdgeBlur WRITE SetEdgeBlur)
    Q_PROPERTY(qint16 EdgeRound READ EdgeRound WRITE SetEdgeRound)
  public:
    explicit TOsGroupBox(QWidget *parent = nullptr);

    QColor ColorHot() const { return ColorHot_; }
    void SetColorHot(const QColor &c);
    QColor ColorClicked() const { return ColorClicked_; }
    void SetColorClicked(const QColor &c);
    qint16 EdgeBlur() const { return EdgeBlur_; }
    void SetEdgeBlur(qint16 v);
    qint16 EdgeRound() const { return EdgeRound_; }
    void SetEdgeRound(qint16 v);

    void SetPressed(bool state);
    bool Hot() const { return Hot_; }
    bool Pressed() const { return Pressed_; }
    bool Focused() const { return Focused_; }
    // Design time: painted with the hot colour.
    bool DesignMode = false;
    // Whether the stock group box draws its frame (the launcher's tiles have none).
    bool DrawEdges = true;

    // Children (the tile's image and labels) pass their mouse input to the tile.
    void AdoptChild(QWidget *child);

  signals:
    void OnClick();
    void OnMouseEnter();
    void OnMouseLeave();
    void OnFocusChanged();

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    void Release(bool inside);
    QColor ColorHot_, ColorClicked_;
    qint16 EdgeBlur_ = 0;
    qint16 EdgeRound_ = 0;
    bool Hot_ = false, Pressed_ = false, Focused_ = false;
};

// A flat button that is enabled only while the mouse is over it (drawn disabled elsewhere).
class TOsSpeedButton : public QToolButton {
    Q_OBJECT
  public:
    explicit TOsSpeedButton(QWidget *parent = nullptr);

  protected:
    bool event(QEvent *event) override;
};

// A periodic tick; at design time it has no timer.
class TRotation : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
  public:
    explicit TRotation(QObject *parent = nullptr, bool designTime = false);
    int Interval() const { return Interval_; }
    void SetInterval(int ms);
    QTimer *Timer() const { return Timer_; }

  signals:
    void OnTimer(TRotation *sender);

  private:
    int Interval_ = 1000;
    QTimer *Timer_ = nullptr;
};
