/*
 * Carries text between QString and cp1251 bytes, with UTF-8 std::string midway.
 */
#include "Cp1251.h"

namespace platform {

QString qFromCp1251(std::string_view bytes) { return QString::fromStdString(fromCp1251(bytes)); }
std::string qToCp1251(const QString &text) { return toCp1251(text.toStdString()); }

} // namespace platform
