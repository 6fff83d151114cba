#pragma once
// Registration of the project file type for the user's desktop: a desktop entry that opens a
// project with the launcher, the MIME description of "*.vpr" and its icon, all in the user's data
// folder.
#include <QString>

inline constexpr const char *kProjectMimeType = "application/x-veran-project";
inline constexpr const char *kDesktopEntryName = "veran-integrator.desktop";
inline constexpr const char *kMimePackageName = "veran-project.xml";
inline constexpr const char *kProjectIconName = "application-x-veran-project";

// The Exec line's program: the path in double quotes, with the characters the desktop entry
// format reserves inside quotes escaped.
QString DesktopExecQuoted(const QString &path);

// Writes the desktop entry, the MIME description and the icon under dataHome (the user's data
// folder when empty), then runs update-mime-database and update-desktop-database when they exist.
// A step that fails is skipped without a message.
void RegisterProjectFileType(const QString &launcherPath, const QString &dataHome = {});
