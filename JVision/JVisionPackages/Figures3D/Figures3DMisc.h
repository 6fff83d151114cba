#pragma once
// Helpers shared by the 3-D objects and their editors: vector texts of ControlXML, the package's
// data folder and the files in it, the copy of a chosen file into it, textures and the material
// settings of a scene.
#include "Scene3D.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace figures3d {

using TVector3 = scene3d::Vec3;

// "{X;Y;Z}", each component truncated toward zero to two decimals, "." as the separator.
QString TransVectToStr(const TVector3 &v);
// The first character is skipped, then X up to ";", Y up to the next ";", Z up to "}"; nothing
// when a part is not a number.
std::optional<TVector3> TransStrToVect(const QString &text);
// A real truncated toward zero to two decimals, as ControlXML writes it.
QString TruncReal2(double v);
// A real of ControlXML ("." or ","); nothing when it is not one.
std::optional<double> ReadReal(const QString &text);

// The data folder of a project folder: "<project>JVision/GLScene/".
QString DataFolderOf(const QString &projectFolder);
// The path of a file named in a mimic inside the data folder; empty when the name is not a bare
// file name, when the file is missing, or when its real path lies outside the folder.
QString ResolveDataFile(const QString &dataFolder, const QString &name);

// Picture extensions of the texture list (lower case, with the dot).
const QStringList &TextureExtensions();
// An empty entry, then the names of the files in the folder with a texture extension, by name.
void GetNameImagesInFolder(const QString &folder, QStringList &list);
// Model extensions the importer reads: ".3ds", ".md2", ".obj", ".stl", ".ply".
const QStringList &ModelExtensions();
// An empty entry, then the names of the model files in the folder, by name.
void GetProxyInFolder(const QString &folder, QStringList &list);
// The file dialog's filter of the model formats ("text|patterns|...").
QString ModelDialogFilter();

// Copies source to target (asking before overwriting an existing target: any answer but Yes keeps
// it and answers true); the folder is made when missing, the copy is left readable and writable
// by its owner (0644). False after the error box when the copy fails.
bool CopyFileHx(const QString &source, const QString &target, QWidget *parent = nullptr);

// The largest texture picture taken, in pixels.
inline constexpr qint64 kMaxTexturePixels = 64ll * 1000 * 1000;

// Reads the texture of the file into the library's last material (enabled) and, when preview is
// given, into it; false with the reason when there is no material or the picture does not load.
bool DoLoadTexture(std::vector<scene3d::Material> &library, const QString &path, QImage *preview = nullptr,
                   QString *error = nullptr);
// Disables the texture of the last material.
void DoTextureClear(std::vector<scene3d::Material> &library);
// Filled faces on every material; mode 0 filled, 1 wire frame.
void DoFill(std::vector<scene3d::Material> &library);
void SetWireFillFrame(int mode, std::vector<scene3d::Material> &library);
void SetMaterialAmbient(std::vector<scene3d::Material> &library, int32_t color);
void SetMaterialDiffuse(std::vector<scene3d::Material> &library, int32_t color);
// The node and its direct children (not the grandchildren) take the material.
void SetMaterialToFigure(scene3d::Node *node, int material);

} // namespace figures3d
