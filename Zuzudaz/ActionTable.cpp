/*
 * Loads the table of rights actions that belongs to a program and turns it into an ActionTable
 * with shortened texts and icons as .ico bytes. actionTablePath() works out the file,
 * readActionTable() reads it, and icon names are resolved against the folder that file lies in. A
 * table that can't be loaded comes back with its defaults and loaded false, so callers test that
 * flag. An icon that can't be used is left empty and does not stop the reading.
 */
#include "ActionTable.h"

#include "Platform/IniFile.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace zuzudaz {
namespace {

constexpr const char *kSuffix = ".actions";
// Strings longer than 79 characters are cut.
constexpr qsizetype kMaxStringChars = 79;

// Counts UTF-16 units, not bytes: a Cyrillic letter counts as one although it takes two bytes in
// UTF-8.
std::string cut(const std::string &utf8, qsizetype chars) {
    QString s = QString::fromStdString(utf8);
    return s.size() > chars ? s.left(chars).toStdString() : utf8;
}

// Icon bytes in .ico form from an icon file beside the table; empty when missing or unreadable.
std::string iconBytes(const QString &folder, const std::string &name) {
    if (name.empty())
        return {};
    QString rel = QString::fromStdString(name);
    // cleanPath folds ".." before the comparison. With folder /opt/app the name "../app2/x.ico"
    // becomes /opt/app2/x.ico and is refused; the "/" added to the prefix is what tells app2 from
    // app.
    QString path = QDir::cleanPath(folder + "/" + rel);
    if (QFileInfo(rel).isAbsolute() || !path.startsWith(QDir::cleanPath(folder) + "/"))
        return {}; // stays inside the program's folder
    // An .ico file is passed on byte for byte, which keeps all the sizes it holds.
    if (rel.endsWith(".ico", Qt::CaseInsensitive)) {
        auto data = platform::readFile(path.toStdString());
        return data ? *data : std::string();
    }
    QImage image(path);
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // An .ico picture has at most 256 pixels a side, so 512x300 is scaled to 256x150.
    if (!writer.write(image.width() > 256 || image.height() > 256 ? image.scaled(256, 256, Qt::KeepAspectRatio)
                                                                  : image))
        return {};
    return out.toStdString();
}

} // namespace

// A name that already ends in the suffix is taken as the table itself and gets no folder put
// before it.
std::string actionTablePath(const std::string &programFile) {
    if (QString::fromStdString(programFile).endsWith(kSuffix))
        return programFile;
    std::string path = platform::platformPath(programFile);
    // A relative name is looked up in the program's folder, not in the current directory.
    if (!path.empty() && path[0] != '/')
        path = platform::programFolder() + path;
    return path + kSuffix;
}

ActionTable readActionTable(const std::string &programFile) {
    ActionTable table;
    std::string path = actionTablePath(programFile);
    platform::IniFile ini(path, platform::IniFile::Encoding::Utf8);
    if (!ini.load())
        return table;
    QFileInfo info(QString::fromStdString(path));
    QString folder = info.absolutePath();
    auto str = [&](int id) { return cut(ini.readString("Strings", std::to_string(id)), kMaxStringChars); };

    table.icon = iconBytes(folder, ini.readString("Icons", "0"));
    table.appName = str(1100);
    // Without a name in the table the file name serves: "JVision.exe.actions" loses the suffix,
    // then the last extension, and leaves "JVision".
    if (table.appName.empty()) {
        QString base = info.fileName();
        base.chop(static_cast<qsizetype>(std::char_traits<char>::length(kSuffix)));
        table.appName = QFileInfo(base).completeBaseName().toStdString();
    }
    table.appName = QString::fromStdString(table.appName).toUpper().toStdString();
    table.description = str(1101);
    for (int i = 0; i < kMaxActions; ++i) {
        // Names and descriptions alternate: action 3 reads strings 1108 and 1109, gets id 23 and
        // the icon key ZACT3.
        std::string name = str(1102 + 2 * i);
        // The first gap ends the list, so entries numbered after it are not read.
        if (name.empty())
            break;
        ActionEntry a;
        a.name = name;
        a.description = str(1103 + 2 * i);
        a.id = kFirstActionId + i;
        a.icon = iconBytes(folder, ini.readString("Icons", "ZACT" + std::to_string(i)));
        table.actions.push_back(std::move(a));
    }
    // The mask has a limit of its own, 20 characters.
    table.globActMask = cut(ini.readString("Strings", "1099"), 20);
    table.loaded = true;
    return table;
}

} // namespace zuzudaz
