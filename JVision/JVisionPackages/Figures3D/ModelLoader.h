#pragma once
// Model files of the imported 3-D object, read with assimp through an allow-list of formats
// (".3ds", ".md2", ".obj", ".stl", ".ply"): triangles with smooth normals, centred on their
// barycentre, the file's materials kept (textures the file names are not loaded).
#include "Scene3D.h"

#include <QString>

namespace figures3d {

inline constexpr qint64 kMaxModelFileSize = 64ll * 1024 * 1024;

struct TLoadedModel {
    std::vector<scene3d::Mesh> meshes;
    std::vector<scene3d::Material> materials;
    scene3d::Vec3 min, max;   // extents after centring
    float radius = 0;         // bounding sphere about the centre
    size_t triangles = 0;
};

// False with the reason when the format is not allowed, the file is too large or does not read.
bool LoadModelFile(const QString &path, TLoadedModel &model, QString *error = nullptr);

} // namespace figures3d
