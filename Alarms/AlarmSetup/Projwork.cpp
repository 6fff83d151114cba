/*
 * Keeps the path of the project in use in one module-wide string that the checks read, so a
 * candidate is stored first and judged afterwards. GetProjectFile tries the argument, then the
 * default, then asks the user through ChooseProject in a loop. ProjectFileUnusable is the common
 * test of all three and shows its own error box. Without a person to answer, the dialog counts as
 * cancelled and the question defaults to No, which ends the search.
 */
#include "Projwork.h"

#include "CommonUnits/Projectwork.h"
#include "CommonUnits/ZolvarProjectFile.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>

namespace Projwork {

std::string ProjectFile;
std::string ProjectName;

namespace {

// It is enough that the variable exists; an empty value switches the boxes off too.
bool interactive() {
    return platform::guiAvailable() && !qEnvironmentVariableIsSet("VERAN_NO_MESSAGE_BOXES");
}

QString q(const std::string &s) {
    return QString::fromStdString(s);
}

QString runDialog(const QString &initialFolder) {
    if (!interactive())
        return {};
    QFileDialog dialog(nullptr, QString::fromUtf8(kCaption), initialFolder, "*.vpr *.VPR");
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

OpenDialog &dialogHook() {
    static OpenDialog d;
    return d;
}

void message(const std::string &text, platform::MessageIcon icon) {
    platform::askMessageBox(QString::fromUtf8(kCaption), q(text), icon, platform::MessageButtons::Ok);
}

// Yes/No; without a person to answer, No (nothing is chosen or written on a guess).
bool askYes(const std::string &caption, const std::string &text) {
    const auto def = interactive() ? platform::MessageAnswer::Yes : platform::MessageAnswer::No;
    return platform::askMessageBox(q(caption), q(text), platform::MessageIcon::Question,
                                   platform::MessageButtons::YesNo, nullptr, def) == platform::MessageAnswer::Yes;
}

} // namespace

void SetOpenDialog(OpenDialog dialog) {
    dialogHook() = std::move(dialog);
}

void Reset() {
    ProjectFile.clear();
    ProjectName.clear();
}

std::string ReadDefaultProject() {
    return GetDefaultProjectFile();
}

std::string GetProjectName() {
    if (ProjectFile.empty())
        return kEmptyProject;
    // The file is read anew on each call, so the answer follows ProjectFile as it stands now.
    platform::IniFile ini(ProjectFile);
    if (!ini.load())
        return kEmptyProject;
    return ini.value("Info", "ProjectName").value_or(kEmptyProject);
}

bool ProjectFileUnusable() {
    if (GetProjectName() != kEmptyProject)
        return false;
    if (ProjectFile.empty())
        message("Не задан файл проекта", platform::MessageIcon::Error);
    else
        message("Файл \"" + ProjectFile + "\"\nне найден или не является файлом проекта", platform::MessageIcon::Error);
    return true;
}

bool ChooseProject() {
    const std::string def = ReadDefaultProject();
    // The dialog opens in the default project's folder, or with an empty folder when there is no
    // default.
    const QString folder = def.empty() ? QString() : QFileInfo(q(def)).absolutePath();
    for (;;) {
        const QString chosen = dialogHook() ? dialogHook()(folder) : runDialog(folder);
        if (chosen.isEmpty())
            return false;
        // Stored before the check because ProjectFileUnusable judges ProjectFile; a refused file
        // brings the dialog up again.
        ProjectFile = chosen.toStdString();
        if (!ProjectFileUnusable())
            break;
    }
    if (askYes("Проект \"" + GetProjectName() + "\"", "Сделать его проектом по умолчанию?"))
        SetDefaultProjectFile(ProjectFile);
    return true;
}

void GetProjectFile(const QStringList &args) {
    // A project found earlier is kept and the arguments are not looked at.
    if (!ProjectFile.empty())
        return;
    if (!args.isEmpty()) {
        const QString first = args.front();
        ProjectFile = first.toStdString();
        // An argument such as "a=b" or "/Automation" is not taken for a path: it leads to the
        // default project with no error box.
        if (!first.isEmpty() && !first.contains('=') && first != "/Automation") {
            if (!ProjectFileUnusable()) {
                CurrentProjectFile = ProjectFile;
                return;
            }
            message("Используем файл проекта по умолчанию", platform::MessageIcon::Information);
        }
    }
    ProjectFile = ReadDefaultProject();
    while (ProjectFileUnusable()) {
        if (!askYes(kCaption, "Хотите открыть проект самостоятельно?")) {
            ProjectFile.clear();
            return;
        }
        // The result is not needed, since the loop's condition tests ProjectFile again.
        ChooseProject();
    }
    CurrentProjectFile = ProjectFile;
}

} // namespace Projwork
