#pragma once
// The pictures of the main window's toolbar, drawn at 32 x 32.
#include <QIcon>
#include <QString>

// One of: "NewChart", "Tree", "Edit", "Open", "Save", "Print", "Excel", "Refresh", "Chart",
// "Grid", "ToHhr", "ToDay", "ToMon", "Prof", "Bal", "Dif", "Rel", "GrowSum", "Peretoks", "Task",
// "Input", "Cascade", "Horz", "Vert", "Minimize", "Close". Any other name gives an empty icon.
QIcon ToolPicture(const QString &name);
