#pragma once
// TfrmClr: a combo box of eighteen named colours, each drawn with its swatch, and a last entry
// "Выбрать..." that opens the colour dialog and keeps the colour chosen there. Each frame keeps its
// own custom colour, so that several frames of one dialog show their own colours; new frames start
// with the last custom colour of the process.
#include "Platform/Color.h"

#include <QFrame>

class QColorDialog;
class QComboBox;

namespace journaldialogs {

using platform::color::TColor;

struct NamedColor {
    const char *name;
    TColor color;
};
// The 19 entries; the last one's colour is the process's last custom colour.
constexpr int kColorCount = 19;
NamedColor colorEntry(int index);
TColor customColor();

class TfrmClr : public QFrame {
    Q_OBJECT
  public:
    explicit TfrmClr(QWidget *parent = nullptr);

    // The list filled and the colour selected; the dialog is not owned (one is made when null).
    void Init(QColorDialog *dialog, TColor color);
    TColor GetColor() const;
    void SetColor(TColor color);
    TColor GetCustomColor() const { return custom_; }
    // The colour of an entry of this frame's list.
    TColor entryColor(int index) const;
    // The list's change: a named entry selects its colour (the first of equal ones), the last one
    // asks the dialog. Hosts that handle the change themselves call it first.
    void CBColorsChange();

    QComboBox *CBColors;

  signals:
    // After a change by the user has settled.
    void colorChanged(TColor color);

  private:
    QColorDialog *dialog_ = nullptr;
    QColorDialog *ownDialog_ = nullptr;
    bool settling_ = false;
    TColor custom_ = customColor();
};

} // namespace journaldialogs
