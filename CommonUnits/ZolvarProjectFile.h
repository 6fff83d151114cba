#pragma once
// Finding, checking and naming the project a program works on. None of these routines throws;
// each reports failure by its result. Texts are UTF-8.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// The settings key and values of the default project and of the choice dialog's folder.
inline constexpr const char *kVeranRegKey = "Software\\VERAN";
inline constexpr const char *kDefaultProjectValue = "DefaultProject";
inline constexpr const char *kChooseProjectInitialDirValue = "ChooseProjectInitialDir";

// The two accepted first lines of a project file.
inline constexpr const char *kProjectFileMarker = "VERAN project file";
inline constexpr const char *kOldProjectFileMarker = "ZOLVAR project file";

// Full path of this user's default project file; empty when there is none.
std::string GetDefaultProjectFile();
bool SetDefaultProjectFile(const std::string &fileName);

// The project this process works on, without asking anybody: the project a program has chosen
// (CurrentProjectFile), else its first command-line argument when that is a project file, else
// the default project when it is one; empty when there is none.
std::string ProcessProjectFile();

// 0 a project file; -1 cannot be opened; -2 the first line is missing or is neither marker;
// -4 an unexpected failure; -5 an empty file name.
int32_t CheckProjectFile(const std::string &fileName);

// [Info] ProjectName of the file; empty when missing.
std::string GetProjectName(const std::string &fileName);
bool SetProjectName(const std::string &fileName, const std::string &name);

// Shows the project-file open dialog; true when the user chose a project file, which is then
// stored in fileName (unchanged otherwise). The chosen file's folder is remembered for the next
// time.
bool ChooseProjectFile(QWidget *owner, std::string &fileName);

// The same with the dialog replaced: openDialog(initial folder, preset file) gives the chosen
// path, or an empty text for cancel.
using ProjectFileDialog = std::function<std::string(const std::string &initialDir, const std::string &preset)>;
bool ChooseProjectFile(QWidget *owner, std::string &fileName, const ProjectFileDialog &openDialog);
