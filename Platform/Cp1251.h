#pragma once
// Code page 1251 at the boundaries (files, database columns, wires, C exports);
// everything inside the programs is UTF-8.
#include "Cp1251Text.h"

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString qFromCp1251(std::string_view bytes);
std::string qToCp1251(const QString &text);

} // namespace platform
