#pragma once
// Installation settings that must not be compiled into the programs: the database server's
// administrator password and the archive reader's password. They come from one protected file
// (installation.ini beside the programs, or the file named by VERAN_INSTALL_SETTINGS, or
// /etc/veran/installation.ini), section [Database]; the defaults stand when the file is missing.
#include <string>

namespace install {

std::string settingsFile();
// Default administrator login of the database server.
std::string adminUser();
std::string adminPassword();
// Login of the reader user TPR.
std::string readerUser();
std::string readerPassword();

} // namespace install
