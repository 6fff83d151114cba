#include "Projectwork.h"

#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <exception>

std::string CurrentProjectFile;

namespace {

bool interactive() {
    return platform::guiAvailable() && !qEnvironmentVariableIsSet("VERAN_NO_MESSAGE_BOXES");
}

QString q(const std::string &s) {
    return QString::fromStdString(s);
}

} // namespace

TZolvarProject::TZolvarProject(const QStringList &args) {
    for (const QString &a : args)
        Args.push_back(a.toStdString());
}

void TZolvarProject::UseJournalsVariant() {
    Variant = TZolvarProjectVariant::Journals;
    MakeDefaultText = "Сделать его проектом по умолчанию?";
}

std::string TZolvarProject::MessageText(int code, const std::string &text) const {
    if (code == 11 && Variant == TZolvarProjectVariant::Journals)
        return "Используем файл проекта по умолчанию";
    return ProjectMessageText(code, text);
}

std::string TZolvarProject::ProjectMessageText(int code, const std::string &text) {
    switch (code) {
    case 1:
        return text;
    case 2:
        return "Не задан файл проекта";
    case 3:
        return "Файл \"" + text + "\"\nне найден или не является файлом проекта";
    case 11:
        return "Используем файл проекта по-умолчанию";
    default:
        return {};
    }
}

void TZolvarProject::ShowProjectMessage(int code, const std::string &text) {
    if (code == 0)
        return;
    platform::MessageIcon icon = platform::MessageIcon::Error;
    switch (code / 10) {
    case 1:
        icon = platform::MessageIcon::Question;
        break;
    case 2:
        icon = platform::MessageIcon::Warning;
        break;
    case 3:
        icon = platform::MessageIcon::Information;
        break;
    default:
        break;
    }
    platform::showMessageBox(q(Caption), q(MessageText(code, text)), icon, platform::MessageButtons::Ok, Owner);
}

bool TZolvarProject::IsProjectArgument(const std::string &arg) const {
    if (arg.empty())
        return false;
    if (Variant == TZolvarProjectVariant::Journals)
        return arg.find('=') == std::string::npos;
    QString suffix = QFileInfo(q(arg)).suffix().toUpper();
    return suffix == "ZPR" || suffix == "VPR";
}

bool TZolvarProject::AskYesNo(const std::string &text, const std::string &caption) {
    if (!interactive())
        return false;
    return platform::showMessageBox(q(caption), q(text), platform::MessageIcon::Question,
                                    platform::MessageButtons::YesNo, Owner) == 1;
}

std::string TZolvarProject::RunOpenDialog(const std::string &initialDir) {
    if (!interactive())
        return {};
    QString chosen = QFileDialog::getOpenFileName(Owner, q(Caption), q(initialDir), "*.vpr *.VPR (*.vpr *.VPR)");
    return chosen.toStdString();
}

std::string TZolvarProject::GetProjectFile() {
    if (!FileName.empty())
        return FileName;
    if (Args.size() > 1) {
        FileName = Args[1];
        if (IsProjectArgument(FileName)) {
            if (CheckProjectFile()) {
                Args.erase(Args.begin() + 1);
                FromCommandLine = true;
                CurrentProjectFile = FileName;
                return FileName;
            }
            ShowProjectMessage(11);
        }
    }
    FileName = ReadDefaultProject();
    for (;;) {
        if (CheckProjectFile()) {
            CurrentProjectFile = FileName;
            return FileName;
        }
        if (!AskYesNo("Хотите открыть проект самостоятельно?", Caption)) {
            FileName.clear();
            return {};
        }
        ChooseProject();
    }
}

std::string TZolvarProject::GetProjectName() const {
    if (FileName.empty())
        return {};
    platform::IniFile ini(FileName);
    if (!ini.load())
        return {};
    return ini.readString("Info", "ProjectName");
}

bool TZolvarProject::CheckProjectFile() {
    if (FileName.empty()) {
        ShowProjectMessage(2);
        return false;
    }
    if (GetProjectName().empty()) {
        ShowProjectMessage(3, FileName);
        return false;
    }
    return true;
}

bool TZolvarProject::ChooseProject() {
    std::string initialDir;
    std::string def = ReadDefaultProject();
    if (!def.empty())
        initialDir = QFileInfo(q(def)).absolutePath().toStdString();
    for (;;) {
        std::string chosen = RunOpenDialog(initialDir);
        if (chosen.empty())
            return false;
        FileName = chosen;
        if (CheckProjectFile())
            break;
    }
    if (AskYesNo(MakeDefaultText, "Проект \"" + GetProjectName() + "\""))
        WriteDefaultProject(FileName);
    return true;
}

std::string TZolvarProject::ReadDefaultProject() {
    try {
        platform::RegistryKey key(q(RegKey));
        return key.readString(q(RegValue)).toStdString();
    } catch (const std::exception &e) {
        ShowProjectMessage(1, e.what());
        return {};
    }
}

void TZolvarProject::WriteDefaultProject(const std::string &file) {
    try {
        platform::RegistryKey key(q(RegKey));
        key.writeString(q(RegValue), q(file));
        key.sync();
    } catch (const std::exception &e) {
        ShowProjectMessage(1, e.what());
    }
}
