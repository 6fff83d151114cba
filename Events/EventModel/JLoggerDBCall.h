#pragma once
// Creation of an events database through the database-creation library JLoggerDB.so, kept
// behind one function until the shared binding is used here.
#include <string>

namespace evs {
// False when the library cannot be bound (error = the binding's text); otherwise true with
// error = the library's answer (empty on success).
bool createEventsDatabase(const std::string &connection, const std::string &user, const std::string &password,
                          bool createReader, std::string &error);
} // namespace evs
