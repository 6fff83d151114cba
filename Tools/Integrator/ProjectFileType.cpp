/*
 * Registers .vpr project files with a freedesktop desktop, so that opening one can start the
 * launcher. Icons, a MIME description and a desktop entry go below one data folder, tied together
 * by a shared icon name and MIME type. The two database tools run last, because they index the
 * files just written.
 */
#include "ProjectFileType.h"

#include "Platform/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace {

void writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The explicit length matters for the icons: PNG data contains zero bytes, which would end a
    // plain C string early.
    platform::replaceFile(path.toStdString(), std::string_view(data.constData(), size_t(data.size())));
}

// The project icon: a document with the system's mark, drawn here so that no picture file is needed.
QByteArray iconPng() {
    QImage image(48, 48, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the area around the page has to be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 120), 2));
    p.setBrush(QColor(250, 250, 255));
    p.drawRoundedRect(QRectF(8, 3, 32, 42), 3, 3);
    p.setBrush(QColor(30, 90, 200));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(12, 10, 24, 10));
    p.setPen(QColor(255, 255, 255));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(9);
    p.setFont(f);
    p.drawText(QRectF(12, 10, 24, 10), Qt::AlignCenter, "VPR");
    p.setPen(QPen(QColor(120, 130, 160), 1.5));
    for (int y = 26; y <= 38; y += 4)
        p.drawLine(QPointF(13, y), QPointF(35, y));
    // The painter must let go of the image before it is encoded.
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// A value of the desktop entry: backslash and line ends escaped.
QString entryValue(QString text) {
    // Backslashes go first; otherwise the one added for a line end would be doubled too.
    text.replace('\\', "\\\\");
    text.replace('\n', "\\n");
    return text;
}

void runTool(const QString &tool, const QStringList &args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(exe, args);
    // The caller is blocked while the tool runs, up to 30 seconds; after that the tool is killed
    // and given one more second to exit.
    if (!p.waitForFinished(30000))
        p.kill(), p.waitForFinished(1000);
}

} // namespace

// Quotes a path as one argument of an Exec line. entryValue escapes the result again: /a$b becomes
// "/a\$b" here and "/a\\$b" in the file.
QString DesktopExecQuoted(const QString &path) {
    QString out = "\"";
    for (QChar c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void RegisterProjectFileType(const QString &launcherPath, const QString &dataHome) {
    QString home = dataHome;
    // An empty dataHome means the user's own data folder; if that is unknown as well, nothing is
    // registered.
    if (home.isEmpty())
        home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty())
        return;
    const QDir dir(home);

    // Drawing text needs an application object; without one the icons are skipped and the rest is
    // still written.
    if (QGuiApplication::instance()) {
        const QByteArray png = iconPng();
        writeFile(dir.filePath(QString("icons/hicolor/48x48/mimetypes/%1.png").arg(kProjectIconName)), png);
        writeFile(dir.filePath(QString("icons/hicolor/48x48/apps/%1.png").arg(kProjectIconName)), png);
    }

    const QString mime = QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                 "  <mime-type type=\"%1\">\n"
                                 "    <comment>Файл проекта системы ВЕРАН</comment>\n"
                                 "    <icon name=\"%2\"/>\n"
                                 "    <glob pattern=\"*.vpr\"/>\n"
                                 "  </mime-type>\n"
                                 "</mime-info>\n")
                             .arg(kProjectMimeType, kProjectIconName);
    writeFile(dir.filePath(QString("mime/packages/") + kMimePackageName), mime.toUtf8());

    // The absolute path keeps the entry independent of the working folder. %f is no arg()
    // placeholder, so it stays in the text for the desktop to replace with the opened file.
    const QString entry = QString("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=ВЕРАН Интегратор\n"
                                  "Comment=Файл проекта системы ВЕРАН\n"
                                  "Exec=%1 %f\n"
                                  "Icon=%2\n"
                                  "MimeType=%3;\n"
                                  "Terminal=false\n"
                                  "Categories=Utility;\n")
                              .arg(entryValue(DesktopExecQuoted(QFileInfo(launcherPath).absoluteFilePath())),
                                   kProjectIconName, kProjectMimeType);
    writeFile(dir.filePath(QString("applications/") + kDesktopEntryName), entry.toUtf8());

    runTool("update-mime-database", {dir.filePath("mime")});
    runTool("update-desktop-database", {dir.filePath("applications")});
}
