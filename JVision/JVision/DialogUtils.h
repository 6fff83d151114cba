#pragma once
// What every HMI dialog and tool window shares: translucency from the options, dragging by the
// client area, and the "short|long" hints of actions.
#include <QString>

class QAction;
class QBoxLayout;
class QPushButton;
class QWidget;

namespace jv {

// Whether the platform offers translucent windows (xcb and wayland).
bool layeredWindowsOffered();
// The window translucent with AlphaBlendValue while AlphaBlend is on (and offered), else opaque.
void applyTranslucency(QWidget *window);
void applyTranslucency(QWidget *window, bool on, int value);
// A press anywhere on the window's client area moves it as if on its caption.
void makeDraggable(QWidget *window);
// "short|long": the part before "|" is the tool tip, the part after it the status text.
void setHint(QAction *action, const QString &hint);
void setHint(QWidget *widget, const QString &hint);
// The right-aligned button row of a dialog added to outer: "ОК" (the default) and "Отмена", and
// "Применить" when apply is given, named OkButton, CancelButton and ApplyButton.
void addDialogButtons(QBoxLayout *outer, QWidget *dialog, QPushButton *&ok, QPushButton *&cancel,
                      QPushButton **apply = nullptr);

} // namespace jv
