// The dialogs of the global objects.
#include "GlobVars.h"

bool GlobalSelectColor(TColor &) { return false; }
bool GlobalSelectFont(TFont &, bool) { return false; }
bool GlobalSelectFile(QString &, const QString &, const QString &, const QString &, bool) { return false; }
QString PictureFileFilter() { return {}; }
