#pragma once
// The navigation panel's controls: the background picture (tiled, stretched or centred) and the
// navigation button with its blinking alarm frame.
#include "JVControls.h"
#include "Platform/Gdi/Gdi.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

// The drawing font of a stored font, pinned to 96 pixels per inch.
platform::gdi::Font GdiFontOf(const TFont &font);

// The background picture behind the buttons.
class THxProImage : public QWidget {
    Q_OBJECT
  public:
    explicit THxProImage(QWidget *parent = nullptr);

    const QImage &Picture() const { return picture_; }
    void SetPicture(const QImage &picture); // copies
    bool Tiled() const { return tiled_; }
    void SetTiled(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool IncrementalDisplay() const { return incremental_; }
    void SetIncrementalDisplay(bool v) { incremental_ = v; }

    // The rectangle the picture is drawn into (Stretch wins over Center).
    QRect DestRect() const;
    // The picture as the control paints it, on any canvas.
    void PaintTo(platform::gdi::Canvas &canvas);
    bool Drawing() const { return drawing_; }
    bool Opaque() const { return opaque_; }

  signals:
    void MouseEnter();
    void MouseLeave();

  protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

  private:
    void PictureChanged();

    QImage picture_;
    bool tiled_ = false, stretch_ = false, center_ = false, transparent_ = false, autoSize_ = false,
         incremental_ = false;
    bool drawing_ = false;
    bool opaque_ = false;
};

// The navigation button: glyph and caption, flat and transparent looks, a group whose pressed
// button raises the others, and an alarm frame blinking between two colours.
class THxRxSpeedButton : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kBlinkInterval = 333;
    enum TButtonLayout { blGlyphLeft = 0, blGlyphRight = 1, blGlyphTop = 2, blGlyphBottom = 3 };

    explicit THxRxSpeedButton(QWidget *parent = nullptr);

    int Tag = 0;

    QString Caption() const { return caption_; }
    void SetCaption(const QString &c);
    const QImage &Glyph() const { return glyph_; }
    void SetGlyph(const QImage &g);
    int Layout() const { return layout_; }
    void SetLayout(int l);
    int Spacing() const { return spacing_; }
    void SetSpacing(int s);
    bool Flat() const { return flat_; }
    void SetFlat(bool f);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t);
    const TFont &Font() const { return font_; }
    void SetFont(const TFont &f);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool a) { allowAllUp_ = a; }
    bool Down() const { return down_; }
    // Pressing a grouped button raises the others of its group under the same parent.
    void SetDown(bool d);

    bool Alarm() const { return timer_.isActive(); }
    void SetAlarm(bool a);
    TColor AlarmColor1() const { return alarmColor1_; }
    void SetAlarmColor1(TColor c);
    TColor AlarmColor2() const { return alarmColor2_; }
    void SetAlarmColor2(TColor c);
    TColor FrameColor() const { return frameColor_; }
    // One blink step (the timer's tick).
    void Blink();

    // The size glyph and caption need with the layout and spacing (borders not included).
    QSize ContentSize() const;
    void PaintTo(platform::gdi::Canvas &canvas);

  signals:
    void Click();

  protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

  private:
    platform::gdi::Font gdiFont() const;

    QString caption_;
    QImage glyph_;
    int layout_ = blGlyphLeft;
    int spacing_ = 4;
    bool flat_ = false, transparent_ = false;
    TFont font_;
    TColor color_ = TColor(0x8000000F);
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    bool pressed_ = false, hover_ = false;
    TColor alarmColor1_ = 255;
    TColor alarmColor2_ = 16711680;
    TColor frameColor_ = 255;
    QTimer timer_;
};
