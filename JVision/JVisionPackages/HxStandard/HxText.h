/*
 * Declares a caption control whose look is held in public fields that are also Qt properties. The
 * properties share one notify signal, so one slot is enough to react to a change in them.
 */
#pragma once
// "Текст": a caption on the mimic.
#include "HxControl.h"

class THxText : public THxControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption NOTIFY PropertyChanged)
    Q_PROPERTY(TFont Font MEMBER Font NOTIFY PropertyChanged)
    Q_PROPERTY(TColor Color MEMBER Color NOTIFY PropertyChanged)
    Q_PROPERTY(bool Transparent MEMBER Transparent NOTIFY PropertyChanged)
    Q_PROPERTY(THxControl::TAlignment Alignment MEMBER Alignment NOTIFY PropertyChanged)
    Q_PROPERTY(THxControl::TTextLayout Layout MEMBER Layout NOTIFY PropertyChanged)
    Q_PROPERTY(bool WordWrap MEMBER WordWrap NOTIFY PropertyChanged)
    Q_PROPERTY(bool FrameVisible MEMBER FrameVisible NOTIFY PropertyChanged)
    Q_PROPERTY(TColor FrameColor MEMBER FrameColor NOTIFY PropertyChanged)
  public:
    // Q_INVOKABLE lets the control be constructed through its meta-object, which is what the
    // package hands over at registration.
    Q_INVOKABLE explicit THxText(QWidget *owner);

    QString Caption = QStringLiteral("Текст");
    TFont Font = DefaultFont();
    // Not painted while Transparent is true, as it is by default.
    TColor Color = 0xFFFFFF;
    bool Transparent = true;
    TAlignment Alignment = taLeftJustify;
    TTextLayout Layout = tlCenter;
    bool WordWrap = false;
    bool FrameVisible = false;
    TColor FrameColor = 0;

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    std::vector<std::pair<const char *, QString>> PropertyTable() const override;
    void PropertiesChanged() override;
    void paintEvent(QPaintEvent *event) override;
};

// Identifies the class at registration, so a new value would make it a different class for whoever
// looks it up by id.
inline constexpr TGUID kHxTextId = TGUID::parse("{A787F9AB-A0FC-4BC6-AEEF-006814E4BAE2}");
