#pragma once
// Folders of the HMI: the program folder, the package folder beside the program and the writable
// catalogue folder, and the checks a package file passes before it is loaded.
#include <QString>

namespace jv {

// The program folder (the folder of the executable's real file), ending in '/'.
QString programFolder();
// "<program folder>/JVisionPackages/": packages, ErrStr.ini. (Not "JVision/": that name is the
// program file's.)
QString packageFolder();
// The folder of MOClassList.xml and AutoLoadedBplList.xml: [JVision] CatalogueFolder of the
// installation settings, else the package folder; ending in '/'.
QString catalogueFolder();

// Test seams: another package or catalogue folder for this process (empty: the default).
void setPackageFolder(const QString &folder);
void setCatalogueFolder(const QString &folder);

// A plain file name: not empty, no '/', not "." or "..".
bool isPlainFileName(const QString &name);
// True when folder + fileName may be loaded as a package: a plain name of a regular file directly
// in the folder, neither the file nor the folder writable by group or others, both owned by root
// or by the owner of the program file. Otherwise false and the reason in why.
bool packageFileTrusted(const QString &folder, const QString &fileName, QString *why = nullptr);

} // namespace jv
