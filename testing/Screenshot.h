#pragma once
#include <string>
#include <string_view>

class QWidget;

namespace testing_support {
// Grabs the widget to <build>/screenshots/<name>.png and returns the path (empty on failure).
std::string grabToPng(QWidget *widget, std::string_view name);
} // namespace testing_support
