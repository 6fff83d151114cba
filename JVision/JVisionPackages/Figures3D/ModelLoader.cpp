/*
 * Loads a model file through assimp into plain meshes and materials that no longer depend on the
 * importer. Checks of the suffix, the file's existence and its size come before any parsing. Then
 * the materials are copied, and vertices and triangles are gathered per mesh while the coordinates
 * are summed. A second pass moves the copied positions to the barycentre and measures the box and
 * the radius; it needs the complete sum, so it cannot be merged into the first.
 */
#include "ModelLoader.h"

#include "Figures3DMisc.h"

#include <QFileInfo>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cmath>

namespace figures3d {

bool LoadModelFile(const QString &path, TLoadedModel &model, QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Cleared before the first check, so a caller that reuses a model gets an empty one, not the
    // old one, when a check or the import fails.
    model = TLoadedModel{};
    const QFileInfo fi(path);
    const QString suffix = QStringLiteral(".") + fi.suffix().toLower();
    if (!ModelExtensions().contains(suffix))
        return fail(QStringLiteral("model format not supported"));
    if (!fi.isFile())
        return fail(QStringLiteral("file not found"));
    if (fi.size() > kMaxModelFileSize)
        return fail(QStringLiteral("model file larger than 64 MiB"));

    Assimp::Importer importer;
    // Together with aiProcess_SortByPType this drops points and lines at import.
    // PreTransformVertices bakes the node transforms into the vertices, which is why mMeshes can
    // be read below without walking the node tree.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const aiScene *scene = importer.ReadFile(QFile::encodeName(fi.absoluteFilePath()).constData(),
                                             aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                                 aiProcess_PreTransformVertices | aiProcess_JoinIdenticalVertices |
                                                 aiProcess_SortByPType | aiProcess_GenUVCoords);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode)
        return fail(QString::fromUtf8(importer.GetErrorString()));

    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        const aiMaterial *m = scene->mMaterials[i];
        scene3d::Material mat;
        aiColor4D c;
        if (m->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
            mat.diffuse = {c.r, c.g, c.b, 1};
        if (m->Get(AI_MATKEY_COLOR_AMBIENT, c) == AI_SUCCESS)
            mat.ambient = {c.r, c.g, c.b, 1};
        model.materials.push_back(mat);
    }
    // Guarantees that material 0 exists, the fallback for a mesh whose material index is out of
    // range.
    if (model.materials.empty())
        model.materials.push_back(scene3d::Material{});

    double sum[3] = {0, 0, 0};
    size_t count = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh *src = scene->mMeshes[i];
        if (!(src->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        scene3d::Mesh mesh;
        mesh.material = src->mMaterialIndex < model.materials.size() ? static_cast<int>(src->mMaterialIndex) : 0;
        for (unsigned v = 0; v < src->mNumVertices; ++v) {
            const aiVector3D &p = src->mVertices[v];
            const aiVector3D n = src->mNormals ? src->mNormals[v] : aiVector3D(0, 1, 0);
            const aiVector3D t = src->mTextureCoords[0] ? src->mTextureCoords[0][v] : aiVector3D(0, 0, 0);
            mesh.positions.insert(mesh.positions.end(), {p.x, p.y, p.z});
            mesh.normals.insert(mesh.normals.end(), {n.x, n.y, n.z});
            mesh.texcoords.insert(mesh.texcoords.end(), {t.x, t.y});
            sum[0] += p.x;
            sum[1] += p.y;
            sum[2] += p.z;
            ++count;
        }
        for (unsigned f = 0; f < src->mNumFaces; ++f) {
            const aiFace &face = src->mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            mesh.indices.insert(mesh.indices.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
        }
        model.triangles += mesh.triangleCount();
        model.meshes.push_back(std::move(mesh));
    }
    // A file without vertices still loads, with a radius of 0, and the divisions by count below
    // are not reached.
    if (count == 0)
        return true;
    // Centred on the barycentre of the vertices.
    const float centre[3] = {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                             static_cast<float>(sum[2] / count)};
    // The start values are inverted so that the first vertex replaces them. Two vertices at x = 0
    // and x = 4 have their centre at 2, move to -2 and 2, and give a radius of 2.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    float r2 = 0;
    for (scene3d::Mesh &mesh : model.meshes)
        for (size_t i = 0; i < mesh.positions.size(); i += 3) {
            float d2 = 0;
            for (int k = 0; k < 3; ++k) {
                float &x = mesh.positions[i + k];
                x -= centre[k];
                lo[k] = std::min(lo[k], x);
                hi[k] = std::max(hi[k], x);
                d2 += x * x;
            }
            r2 = std::max(r2, d2);
        }
    model.min = {lo[0], lo[1], lo[2]};
    model.max = {hi[0], hi[1], hi[2]};
    model.radius = std::sqrt(r2);
    return true;
}

} // namespace figures3d
