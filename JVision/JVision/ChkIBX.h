#pragma once
// The check that the database client can be used, before anything needs it.
#include <QString>

// True when the client loads and its objects can be made; otherwise the message box
// "Для работы программы необходимо установить Firebird Client ..." has been shown.
bool CheckFirebirdClient();
