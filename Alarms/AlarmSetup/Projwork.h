#pragma once
// The alarm configurator's project: the first command-line argument, else the user's default
// project, else a project file the user picks (and may make the default). Texts are UTF-8.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace Projwork {

// The project file in use (empty when there is none) and its display name (the caller fills it).
extern std::string ProjectFile;
extern std::string ProjectName;

// Marks an unusable project.
inline constexpr const char *kEmptyProject = "EmptyProject";
inline constexpr const char *kCaption = "Открытие проекта";

// The default project of the settings store; empty when none is set.
std::string ReadDefaultProject();
// [Info] ProjectName of ProjectFile; "EmptyProject" when the file, section or key is missing.
std::string GetProjectName();
// True when ProjectFile is unusable, after the error box that says why.
bool ProjectFileUnusable();
// The open dialog until a usable file is chosen (then the question whether to make it the
// default); false when the dialog is cancelled.
bool ChooseProject();
// Finds the project; args are the command-line arguments after the program's name. ProjectFile
// stays empty when the user gives up.
void GetProjectFile(const QStringList &args);
// Forgets the project (tests).
void Reset();

// The open-file dialog: the chosen file, or an empty text for cancel. Replaced by tests; without
// a person to answer (no display, or message boxes switched off) the dialog is cancelled.
using OpenDialog = std::function<QString(const QString &initialFolder)>;
void SetOpenDialog(OpenDialog dialog);

} // namespace Projwork
