#pragma once
// The voltage class combo box of the property forms: the 26 classes of the package's table, each
// item drawn as a swatch of the class colour and the class name.
#include "FrameEvents.h"
#include "JVControls.h"
#include "Platform/Gdi/Gdi.h"

#include <QComboBox>
#include <QFrame>

// The combo itself: the closed box is drawn like a list item, on the frame's colour.
class TVoltClassComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TVoltClassComboBox(QWidget *parent = nullptr);
    // Background of the closed box: the window colour, silver while the frame is disabled.
    void SetBoxColor(TColor color);
    // As drawn (a system colour from the palette).
    QColor BoxColor() const;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QPalette activePalette() const;

    TColor boxColor_;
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

    // One item: its box filled (the highlight colour when selected), the name at (left + 17, top)
    // and a swatch of the class colour from (left + 1, top + 1) to (15, bottom - 1).
    static void CBVClassDrawItem(platform::gdi::Canvas &canvas, const QRect &rect, int index, bool selected,
                                 TColor background);

    TVoltClassComboBox *CBVClass = nullptr;

  private:
    TFrameChangeEvent onChange_;
};
