#pragma once
// The voltage class combo box of the property forms: the 26 classes of the package's table, each
// item drawn as a swatch of the class colour and the class name.
#include "FrameEvents.h"

#include <QComboBox>
#include <QFrame>

class QPainter;

// The combo itself: the closed box is drawn like a list item, on the frame's colour.
class TVoltClassComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TVoltClassComboBox(QWidget *parent = nullptr);
    // Background of the closed box: the window colour, silver while the frame is disabled.
    void SetBoxColor(const QColor &color);
    QColor BoxColor() const { return boxColor_; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QColor boxColor_;
};

class TFrameCBVoltClass : public QFrame {
    Q_OBJECT
  public:
    explicit TFrameCBVoltClass(QWidget *parent = nullptr);

    // Fills the combo with the 26 class names and selects the index.
    void Init(int index);
    int GetItemIndex() const;
    void SetItemIndex(int index);
    // Enables the combo; its colour is the window colour when enabled and silver when not.
    void SetEnabled(bool enabled);
    // Enables the combo only.
    void SetItemEnabled(bool enabled);
    // Called after the user picks a class.
    void SetOnChange(TFrameChangeEvent onChange) { onChange_ = std::move(onChange); }
    // Repaints the combo (after the class table changed).
    void Repaint();

    // One item: the name at (left + 17, top) and a swatch of the class colour from
    // (left + 1, top + 1) to (15, bottom - 1).
    static void CBVClassDrawItem(QPainter &painter, const QRect &rect, int index, bool selected,
                                 const QPalette &palette, const QColor &background);

    TVoltClassComboBox *CBVClass = nullptr;

  private:
    TFrameChangeEvent onChange_;
};
