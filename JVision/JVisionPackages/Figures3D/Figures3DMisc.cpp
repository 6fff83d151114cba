/*
 * Converts vectors and reals to and from their stored text, finds and copies files of the data
 * folder, and changes the materials of a scene. The text writers go through trunc2 and general,
 * and the readers through ReadReal, so both directions share one number format. The folder lists
 * offer bare names, and ResolveDataFile turns such a name back into a real path before a file is
 * opened. The texture functions act on the last material of the library, while the fill and colour
 * functions act on the whole library.
 */
#include "Figures3DMisc.h"

#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Picture/Picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace figures3d {

namespace {

// Sets the separator to "." in a copy of the format settings, so the text does not depend on them
// and the shared settings stay as they were.
QString general(double v) {
    platform::format::FormatSettings fs = platform::format::formatSettings();
    fs.decimalSeparator = '.';
    return QString::fromStdString(platform::format::formatGeneral(v, 15, 0, fs));
}

double trunc2(float v) {
    // The product taken in single precision, as the stored files have it.
    const float product = v * 100.0f;
    // With v = 0.29 the single-precision product rounds to 29 and the result is 0.29. In double
    // precision it would be 28.9999992 and truncate to 0.28.
    return std::trunc(static_cast<double>(product)) / 100.0;
}

std::optional<float> readComponent(const QString &text) {
    const std::optional<double> v = ReadReal(text);
    if (!v)
        return std::nullopt;
    return static_cast<float>(*v);
}

QStringList namesIn(const QString &folder, const QStringList &extensions) {
    QStringList names;
    // Hidden and system files are listed too.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &fi : entries) {
        const QString name = fi.fileName();
        // The extension starts at the last dot and is compared in lower case, so "a.b.JPG" counts
        // as ".jpg". The extension lists must therefore be lower case with the dot.
        const int dot = name.lastIndexOf('.');
        if (dot < 0)
            continue;
        if (extensions.contains(name.mid(dot).toLower()))
            names << name;
    }
    return names;
}

} // namespace

QString TransVectToStr(const TVector3 &v) {
    return QStringLiteral("{") + general(trunc2(v.x)) + ";" + general(trunc2(v.y)) + ";" + general(trunc2(v.z)) + "}";
}

// Cuts the text at its separators: "{1;2.5;-3}" loses its first character, then gives "1", "2.5"
// and "-3". The first character is dropped without a look at what it is.
std::optional<TVector3> TransStrToVect(const QString &text) {
    QString rest = text.mid(1);
    int p = rest.indexOf(';');
    if (p < 0)
        return std::nullopt;
    const std::optional<float> x = readComponent(rest.left(p));
    rest = rest.mid(p + 1);
    p = rest.indexOf(';');
    if (p < 0)
        return std::nullopt;
    const std::optional<float> y = readComponent(rest.left(p));
    rest = rest.mid(p + 1);
    p = rest.indexOf('}');
    // Without a closing brace the whole rest is read as Z.
    const std::optional<float> z = readComponent(p < 0 ? rest : rest.left(p));
    if (!x || !y || !z)
        return std::nullopt;
    return TVector3{*x, *y, *z};
}

QString TruncReal2(double v) {
    return general(trunc2(static_cast<float>(v)));
}

std::optional<double> ReadReal(const QString &text) {
    QString t = text.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString DataFolderOf(const QString &projectFolder) {
    // An empty project folder stays empty, so that callers can tell that there is no data folder;
    // otherwise the result would be a relative path.
    if (projectFolder.isEmpty())
        return QString();
    QString folder = projectFolder;
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + QStringLiteral("JVision/GLScene/");
}

QString ResolveDataFile(const QString &dataFolder, const QString &name) {
    if (dataFolder.isEmpty() || name.isEmpty() || name == "." || name == ".." || name.contains('/') ||
        name.contains('\\') || QDir::isAbsolutePath(name))
        return QString();
    // The canonical path has links resolved and is empty when the folder does not exist. Both
    // paths have to be canonical for the prefix comparison below to mean anything.
    const QString folder = QFileInfo(dataFolder).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    const QFileInfo file(QDir(dataFolder).filePath(name));
    if (!file.exists() || !file.isFile())
        return QString();
    const QString real = file.canonicalFilePath();
    // A link inside the folder may lead elsewhere, so the resolved path is compared. The added "/"
    // keeps a neighbour such as "GLScene2" from matching "GLScene".
    if (!real.startsWith(folder + '/'))
        return QString();
    return real;
}

const QStringList &TextureExtensions() {
    static const QStringList list = {".jpg", ".jpeg", ".gif", ".pcx", ".emf", ".wmf", ".bmp", ".ico"};
    return list;
}

void GetNameImagesInFolder(const QString &folder, QStringList &list) {
    list.clear();
    // The empty entry at index 0 stands for no texture in the list.
    list << QString();
    list << namesIn(folder, TextureExtensions());
}

const QStringList &ModelExtensions() {
    static const QStringList list = {".3ds", ".md2", ".obj", ".stl", ".ply"};
    return list;
}

void GetProxyInFolder(const QString &folder, QStringList &list) {
    list.clear();
    list << QString();
    list << namesIn(folder, ModelExtensions());
}

QString ModelDialogFilter() {
    return QStringLiteral("Все модели (*.3ds;*.md2;*.obj;*.stl;*.ply)|*.3ds;*.md2;*.obj;*.stl;*.ply|"
                          "3D Studio (*.3ds)|*.3ds|Quake II (*.md2)|*.md2|Wavefront (*.obj)|*.obj|"
                          "Stereolithography (*.stl)|*.stl|Stanford (*.ply)|*.ply");
}

bool CopyFileHx(const QString &source, const QString &target, QWidget *parent) {
    if (QFileInfo::exists(target)) {
        const platform::MessageAnswer answer = platform::askMessageBox(
            QStringLiteral("Переписать файл ?"),
            QStringLiteral("Файл ") + target + QStringLiteral(" существует\n\rПереписать существующий файл ?"),
            platform::MessageIcon::Question, platform::MessageButtons::YesNo, parent, platform::MessageAnswer::Yes);
        // Keeping the existing file is not a failure: the caller goes on with the target that is
        // already there.
        if (answer != platform::MessageAnswer::Yes)
            return true;
    }
    bool ok = QDir().mkpath(QFileInfo(target).absolutePath());
    if (ok) {
        // The copy is written under a temporary name first, so if copying breaks off, the existing
        // target has not been touched yet.
        const QString temporary = target + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a leftover from an earlier attempt would make it
        // fail. The target is removed before the rename for the same reason.
        QFile::remove(temporary);
        ok = QFile::copy(source, temporary);
        if (ok) {
            // Sets the permissions explicitly, so that a read-only source does not leave a
            // read-only copy.
            QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            QFile::remove(target);
            ok = QFile::rename(temporary, target);
        }
        if (!ok)
            QFile::remove(temporary);
    }
    if (!ok) {
        platform::log::warning("Figures3D: cannot copy " + source.toStdString() + " to " + target.toStdString());
        platform::showMessageBox(QStringLiteral("Ошибка !"),
                                 QStringLiteral("Не удалось скопировать файл ") + source + QStringLiteral("\n\r в файл ") +
                                     target,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, parent);
    }
    return ok;
}

// The library is changed after the last check has passed, so a failed load leaves the material
// with its former texture and flag.
bool DoLoadTexture(std::vector<scene3d::Material> &library, const QString &path, QImage *preview, QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (library.empty())
        return fail(QStringLiteral("no material"));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fail(QStringLiteral("file not found"));
    QString why;
    const QImage image = platform::picture::readPicture(path, &why);
    if (image.isNull())
        return fail(why);
    // The width is widened to 64 bits before multiplying, because 50000 x 50000 does not fit an
    // int. A picture of exactly the limit, such as 8000 x 8000, is still accepted.
    if (static_cast<qint64>(image.width()) * image.height() > kMaxTexturePixels)
        return fail(QStringLiteral("picture too large"));
    library.back().texture = image;
    library.back().textureEnabled = true;
    if (preview)
        *preview = image;
    return true;
}

void DoTextureClear(std::vector<scene3d::Material> &library) {
    // The picture stays in the material; only its use is switched off.
    if (!library.empty())
        library.back().textureEnabled = false;
}

void DoFill(std::vector<scene3d::Material> &library) {
    SetWireFillFrame(0, library);
}

void SetWireFillFrame(int mode, std::vector<scene3d::Material> &library) {
    // Any mode other than 1 gives filled faces.
    for (scene3d::Material &m : library)
        m.wireFrame = mode == 1;
}

void SetMaterialAmbient(std::vector<scene3d::Material> &library, int32_t color) {
    for (scene3d::Material &m : library)
        m.ambient = scene3d::fromTColor(color);
}

void SetMaterialDiffuse(std::vector<scene3d::Material> &library, int32_t color) {
    for (scene3d::Material &m : library)
        m.diffuse = scene3d::fromTColor(color);
}

void SetMaterialToFigure(scene3d::Node *node, int material) {
    if (!node)
        return;
    for (scene3d::Mesh &mesh : node->meshes)
        mesh.material = material;
    for (auto &child : node->children)
        for (scene3d::Mesh &mesh : child->meshes)
            mesh.material = material;
}

} // namespace figures3d
