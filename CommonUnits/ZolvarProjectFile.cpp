#include "ZolvarProjectFile.h"

#include "Projectwork.h"

#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

bool interactive() {
    return platform::guiAvailable() && !qEnvironmentVariableIsSet("VERAN_NO_MESSAGE_BOXES");
}

std::string runOpenDialog(QWidget *owner, const std::string &initialDir, const std::string &preset) {
    if (!interactive())
        return {};
    QFileDialog dialog(owner, QString::fromUtf8(" Выберите файл проекта SCADA-системы \"ВЕРАН\""));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix("vpr");
    dialog.setNameFilter(QString::fromUtf8("Файлы проектов SCADA-системы \"ВЕРАН\" (*.vpr)"));
    if (!initialDir.empty())
        dialog.setDirectory(QString::fromStdString(initialDir));
    if (!preset.empty())
        dialog.selectFile(QString::fromStdString(preset));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

std::string GetDefaultProjectFile() {
    try {
        platform::RegistryKey key(kVeranRegKey);
        QVariant v = key.read(kDefaultProjectValue);
        if (!v.isValid() || !v.canConvert<QString>())
            return {};
        return v.toString().toStdString();
    } catch (...) {
        return {};
    }
}

std::string ProcessProjectFile() {
    try {
        if (!CurrentProjectFile.empty())
            return CurrentProjectFile;
        std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
        std::string program, first;
        std::getline(cmdline, program, '\0');
        std::getline(cmdline, first, '\0');
        if (!first.empty() && CheckProjectFile(first) == 0)
            return QFileInfo(QString::fromStdString(first)).absoluteFilePath().toStdString();
        const std::string def = GetDefaultProjectFile();
        return CheckProjectFile(def) == 0 ? def : std::string();
    } catch (...) {
        return {};
    }
}

bool SetDefaultProjectFile(const std::string &fileName) {
    try {
        platform::RegistryKey key(kVeranRegKey);
        key.writeString(kDefaultProjectValue, QString::fromStdString(fileName));
        key.sync();
        return true;
    } catch (...) {
        return false;
    }
}

int32_t CheckProjectFile(const std::string &fileName) {
    if (fileName.empty())
        return -5;
    try {
        if (QFileInfo(QString::fromStdString(fileName)).isDir())
            return -1;
        std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(fileName.c_str(), "rb"), &std::fclose);
        if (!f)
            return -1;
        // Only the first line matters; anything longer than the longer marker is no marker.
        const size_t limit = std::strlen(kOldProjectFileMarker) + 1;
        std::string line;
        int c;
        while (line.size() <= limit && (c = std::fgetc(f.get())) != EOF && c != '\r' && c != '\n')
            line.push_back(static_cast<char>(c));
        if (std::ferror(f.get()))
            return -2;
        return line == kOldProjectFileMarker || line == kProjectFileMarker ? 0 : -2;
    } catch (...) {
        return -4;
    }
}

std::string GetProjectName(const std::string &fileName) {
    try {
        if (fileName.empty())
            return {};
        platform::IniFile ini(fileName);
        if (!ini.load())
            return {};
        return ini.readString("Info", "ProjectName");
    } catch (...) {
        return {};
    }
}

bool SetProjectName(const std::string &fileName, const std::string &name) {
    try {
        if (fileName.empty())
            return false;
        platform::IniFile ini(fileName);
        if (!ini.load() && QFileInfo::exists(QString::fromStdString(fileName))) {
            platform::log::warning("SetProjectName: cannot read " + fileName); // never overwrite it blind
            return false;
        }
        ini.writeString("Info", "ProjectName", name);
        std::string error;
        if (!ini.save(&error)) {
            platform::log::warning("SetProjectName: " + error);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool ChooseProjectFile(QWidget *owner, std::string &fileName) {
    return ChooseProjectFile(owner, fileName, [owner](const std::string &dir, const std::string &preset) {
        return runOpenDialog(owner, dir, preset);
    });
}

bool ChooseProjectFile(QWidget *owner, std::string &fileName, const ProjectFileDialog &openDialog) {
    bool result = false;
    try {
        std::string initialDir;
        try {
            platform::RegistryKey key(kVeranRegKey);
            initialDir = key.readString(kChooseProjectInitialDirValue).toStdString();
        } catch (...) {
        }
        std::string chosen = openDialog ? openDialog(initialDir, fileName) : std::string();
        if (chosen.empty())
            return false;
        if (CheckProjectFile(chosen) < 0) {
            platform::showMessageBox(QString::fromUtf8(" Ошибка !"),
                                     QString::fromUtf8("Файл \"") + QString::fromStdString(chosen) +
                                         QString::fromUtf8("\" не является файлом проекта."),
                                     platform::MessageIcon::Error, platform::MessageButtons::Ok, owner);
            return false;
        }
        fileName = chosen;
        result = true;
        try {
            QFileInfo info(QString::fromStdString(chosen));
            QString folder = info.absolutePath();
            if (!folder.endsWith('/'))
                folder += '/';
            platform::RegistryKey key(kVeranRegKey);
            key.writeString(kChooseProjectInitialDirValue, folder);
        } catch (...) {
        }
    } catch (...) {
    }
    return result;
}
