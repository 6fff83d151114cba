#pragma once
// The widget-backed class library of the HMI profile: forms, controls, timers, canvas and the
// dialogs, mapped onto Qt widgets (Languages.md, "Class library").
#include "Platform/Script/Library.h"

#include <memory>

class QWidget;

namespace platform::script::ui {

// Adds the widget classes, the dialogs and their constants (cl*, fs*, mr*, mb*, mt*, MB_*, ID*).
void addClassLibrary(LibraryBuilder &b);

// The HMI profile: the standard library, the widget-free classes with the confined file streams,
// and the widget classes. Built fresh on every call; share the result.
std::shared_ptr<const Library> makeHmiLibrary();

// The widget a script's control stands for (its events and Caption reach it through these
// accessors; a host widget works as well when it has the properties Caption, Flat, Hint, ShowHint).
QWidget *widgetOf(const ObjectRef &ref);

} // namespace platform::script::ui
