#pragma once
// Installation settings that are never compiled into the programs: the database logins of the
// system. They come from one protected file, installation.ini, made by the set-up beside the
// programs (owner root, group veran, mode 0640); /etc/veran/installation.ini serves when the
// program folder has none, and VERAN_INSTALL_SETTINGS names another file. Section [Database]:
//   AdminUser, AdminPassword     the database server's default administrator login
//   ReaderUser, ReaderPassword   the archive reader's read-only login (TPR)
//   UsersDbUser, UsersDbPassword the users database's default login
// Section [Metering]: Um31DefaultPassword and Merc230DefaultPassword, the passwords the metering
// poll uses for a device or meter whose settings hold none.
// Section [About]: WebAddress, the web address the about box shows (empty hides it).
// Section [Events]: BatchReplyMilliseconds, the time the events server may take to answer a
// batch of requests (the events library's calls wait at most its start time plus that).
// Without the file a password is empty and missingText() says which file is missing; the
// database work that needs it is refused.
#include <string>

namespace install {

// The file in use; empty when there is none.
std::string settingsFile();
// The file a program looks for first (the one a message names when none is there).
std::string expectedFile();
bool available();
// "Нет файла установочных настроек <file>", or empty when the file is there. Logged once.
std::string missingText();

std::string adminUser();
std::string adminPassword();
std::string readerUser();
std::string readerPassword();
std::string usersDbUser();
std::string usersDbPassword();

std::string aboutWebAddress();

// A text setting of the file, or def without the file or the key.
std::string text(const char *section, const char *key, const char *def);
// An integer setting of the file: its value when it is a number of at least min, else def.
int integer(const char *section, const char *key, int def, int min);

} // namespace install
