/*
 * Draws a scene of nested nodes, meshes, materials and one light into a square QImage with
 * software OpenGL. The library is loaded at run time by ensure; each render then binds a fresh
 * pixel buffer, draws into it and copies it out as an image. Matrices are column-major as OpenGL
 * expects, and a node's world matrix is the product of all the matrices above it, starting with
 * the camera view. The context, buffer and last failure text belong to a single shared Impl, which
 * is why rendering is confined to the main thread.
 */
#include "Scene3D.h"

#include "Platform/Color.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <QThread>
#include <QCoreApplication>
#include <cmath>
#include <dlfcn.h>

namespace scene3d {

namespace {

Vec3 sub(const Vec3 &a, const Vec3 &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Right-handed product: X cross Y gives Z. The axes built in placement and in the camera code
// depend on this order of arguments.
Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vec3 &a, const Vec3 &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float length(const Vec3 &a) {
    return std::sqrt(dot(a, a));
}
// A zero vector comes back unchanged instead of causing a division by zero, so callers can detect
// it by its length.
Vec3 normalized(const Vec3 &a) {
    const float l = length(a);
    return l > 0 ? Vec3{a.x / l, a.y / l, a.z / l} : a;
}

} // namespace

// Applies the right operand first: parent * local takes a point from local space to the parent's
// space.
Mat4 Mat4::operator*(const Mat4 &o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Element (row, column) lies at m[column * 4 + row].
            for (int k = 0; k < 4; ++k)
                s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

// Transforms a point, translation included. The fourth coordinate is not computed, so this suits
// placements but not perspective matrices.
Vec3 Mat4::apply(const Vec3 &p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Builds a matrix that scales, then turns local Z to the direction, then moves to the position.
// Direction (0,0,1) with up (0,1,0) gives X = (1,0,0) and Y = (0,1,0), that is, no rotation.
Mat4 placement(const Vec3 &position, const Vec3 &direction, const Vec3 &up, const Vec3 &scale) {
    Vec3 z = normalized(direction);
    Vec3 x = normalized(cross(up, direction));
    // A zero vector, or an up vector parallel to the direction, leaves no usable X axis. The world
    // axes are used then, while position and scale still apply.
    if (length(z) < 1e-6f || length(x) < 1e-6f) {
        z = {0, 0, 1};
        x = {1, 0, 0};
    }
    // Z and X are perpendicular unit vectors, so Y needs no normalizing. It may differ from the
    // given up vector, which only fixes the plane.
    const Vec3 y = cross(z, x);
    Mat4 r;
    r.m = {x.x * scale.x, x.y * scale.x, x.z * scale.x, 0, y.x * scale.y, y.y * scale.y, y.z * scale.y, 0,
           z.x * scale.z, z.y * scale.z, z.z * scale.z, 0, position.x,    position.y,    position.z,    1};
    return r;
}

uint32_t Mesh::addVertex(const Vec3 &p, const Vec3 &n, float s, float t) {
    // Taken before the arrays grow, so it is the index of the vertex being added.
    const uint32_t index = static_cast<uint32_t>(vertexCount());
    positions.insert(positions.end(), {p.x, p.y, p.z});
    normals.insert(normals.end(), {n.x, n.y, n.z});
    texcoords.insert(texcoords.end(), {s, t});
    return index;
}

// Orders the corners so that the face looks to the side its vertex normals point to. All three
// vertices must already have been added.
void Mesh::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    auto pos = [this](uint32_t i) { return Vec3{positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]}; };
    auto nor = [this](uint32_t i) { return Vec3{normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]}; };
    const Vec3 face = cross(sub(pos(b), pos(a)), sub(pos(c), pos(a)));
    const Vec3 na = nor(a), nb = nor(b), nc = nor(c);
    const Vec3 n{na.x + nb.x + nc.x, na.y + nb.y + nc.y, na.z + nb.z + nc.z};
    // Two-sided lighting picks the side by winding, so a wrong order would light the face with
    // reversed normals. Corners (0,0,0), (1,0,0), (0,1,0) with normals (0,0,-1) give a face vector
    // of (0,0,1) and a product of -3, so b and c are swapped.
    if (dot(face, n) < 0)
        std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

Node *Node::addChild(const std::string &childName) {
    children.push_back(std::make_unique<Node>());
    children.back()->name = childName;
    // The node lives behind its own unique pointer, so the returned address stays valid when more
    // children are added. The parent keeps the ownership.
    return children.back().get();
}

// Counts the whole subtree, including nodes that are not visible.
size_t Node::triangleCount() const {
    size_t n = 0;
    for (const Mesh &m : meshes)
        n += m.triangleCount();
    for (const auto &c : children)
        n += c->triangleCount();
    return n;
}

Rgba fromTColor(int32_t color) {
    const QColor q = platform::color::toQColor(color);
    // A colour that cannot be converted becomes opaque black; alpha is 1 in either case.
    if (!q.isValid())
        return {0, 0, 0, 1};
    return {static_cast<float>(q.redF()), static_cast<float>(q.greenF()), static_cast<float>(q.blueF()), 1};
}

double halfFieldTangent(double focalLength) {
    // Half the reference picture (50 pixels) at 96 dots per inch, in millimetres, over the focal length.
    const double halfFilm = 50.0 / 96.0 * 25.4;
    // The half film is about 13.23 mm, so a focal length of 50 gives 0.265 and 100 gives 0.132, a
    // narrower view. A focal length of zero or less is treated as 50.
    return focalLength > 0 ? halfFilm / focalLength : halfFilm / 50.0;
}

// ---------------------------------------------------------------------------------------------

struct Renderer::Impl {
    using CreateContextExt = OSMesaContext (*)(GLenum, GLint, GLint, GLint, OSMesaContext);
    using MakeCurrent = GLboolean (*)(OSMesaContext, void *, GLenum, GLsizei, GLsizei);
    using PixelStore = void (*)(GLint, GLint);
    using GetProcAddress = OSMESAproc (*)(const char *);
    using DestroyContext = void (*)(OSMesaContext);

    void *library = nullptr;
    // Stays null when loading fails at any step; ensure uses this as the sign of failure.
    OSMesaContext context = nullptr;
    CreateContextExt createContextExt = nullptr;
    MakeCurrent makeCurrent = nullptr;
    PixelStore pixelStore = nullptr;
    GetProcAddress getProcAddress = nullptr;
    DestroyContext destroyContext = nullptr;
    // Text of the latest failure, handed to the caller by ensure and render.
    QString failure;
    // OpenGL draws straight into this memory, so it must not be resized between bind and readBack.
    std::vector<uint8_t> buffer;
    // Zero until the first bind, because the limit can be queried only with a current context.
    int textureLimit = 0;

    // The GL table.
    void (*Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*ClearColor)(GLclampf, GLclampf, GLclampf, GLclampf) = nullptr;
    void (*Clear)(GLbitfield) = nullptr;
    void (*Enable)(GLenum) = nullptr;
    void (*Disable)(GLenum) = nullptr;
    void (*MatrixMode)(GLenum) = nullptr;
    void (*LoadMatrixf)(const GLfloat *) = nullptr;
    void (*LoadIdentity)() = nullptr;
    void (*Lightfv)(GLenum, GLenum, const GLfloat *) = nullptr;
    void (*Lightf)(GLenum, GLenum, GLfloat) = nullptr;
    void (*LightModelfv)(GLenum, const GLfloat *) = nullptr;
    void (*LightModeli)(GLenum, GLint) = nullptr;
    void (*Materialfv)(GLenum, GLenum, const GLfloat *) = nullptr;
    void (*PolygonMode)(GLenum, GLenum) = nullptr;
    void (*ShadeModel)(GLenum) = nullptr;
    void (*DepthFunc)(GLenum) = nullptr;
    void (*EnableClientState)(GLenum) = nullptr;
    void (*DisableClientState)(GLenum) = nullptr;
    void (*VertexPointer)(GLint, GLenum, GLsizei, const GLvoid *) = nullptr;
    void (*NormalPointer)(GLenum, GLsizei, const GLvoid *) = nullptr;
    void (*TexCoordPointer)(GLint, GLenum, GLsizei, const GLvoid *) = nullptr;
    void (*DrawElements)(GLenum, GLsizei, GLenum, const GLvoid *) = nullptr;
    void (*GenTextures)(GLsizei, GLuint *) = nullptr;
    void (*DeleteTextures)(GLsizei, const GLuint *) = nullptr;
    void (*BindTexture)(GLenum, GLuint) = nullptr;
    void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid *) = nullptr;
    void (*TexParameteri)(GLenum, GLenum, GLint) = nullptr;
    void (*TexEnvi)(GLenum, GLenum, GLint) = nullptr;
    void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid *) = nullptr;
    void (*Finish)() = nullptr;
    void (*GetIntegerv)(GLenum, GLint *) = nullptr;
    GLenum (*GetError)() = nullptr;
    void (*PixelStorei)(GLenum, GLint) = nullptr;
    void (*Color4f)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;

    // Fetches one OpenGL function and records its name if it is absent.
    template <class F> bool take(F &f, const char *name) {
        f = reinterpret_cast<F>(getProcAddress(name));
        if (!f)
            failure = QStringLiteral("OpenGL entry point %1 missing").arg(QString::fromLatin1(name));
        return f != nullptr;
    }

    // Loads the library, then its context functions, then the OpenGL table, and creates the
    // context last. Each failure leaves its reason in failure.
    bool load() {
        // RTLD_LOCAL keeps the library's own gl functions from being used to resolve symbols of
        // libraries loaded later. That is why each function is fetched by pointer.
        library = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            library = dlopen("libOSMesa.so", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failure = QStringLiteral("libOSMesa cannot be loaded: ") + QString::fromLocal8Bit(dlerror());
            return false;
        }
        createContextExt = reinterpret_cast<CreateContextExt>(dlsym(library, "OSMesaCreateContextExt"));
        makeCurrent = reinterpret_cast<MakeCurrent>(dlsym(library, "OSMesaMakeCurrent"));
        pixelStore = reinterpret_cast<PixelStore>(dlsym(library, "OSMesaPixelStore"));
        getProcAddress = reinterpret_cast<GetProcAddress>(dlsym(library, "OSMesaGetProcAddress"));
        destroyContext = reinterpret_cast<DestroyContext>(dlsym(library, "OSMesaDestroyContext"));
        if (!createContextExt || !makeCurrent || !pixelStore || !getProcAddress || !destroyContext) {
            failure = QStringLiteral("libOSMesa lacks its context functions");
            return false;
        }
        // The chain stops at the first missing function, so failure names exactly that one.
        const bool all = take(Viewport, "glViewport") && take(ClearColor, "glClearColor") && take(Clear, "glClear") &&
                         take(Enable, "glEnable") && take(Disable, "glDisable") && take(MatrixMode, "glMatrixMode") &&
                         take(LoadMatrixf, "glLoadMatrixf") && take(LoadIdentity, "glLoadIdentity") &&
                         take(Lightfv, "glLightfv") && take(Lightf, "glLightf") &&
                         take(LightModelfv, "glLightModelfv") && take(LightModeli, "glLightModeli") &&
                         take(Materialfv, "glMaterialfv") && take(PolygonMode, "glPolygonMode") &&
                         take(ShadeModel, "glShadeModel") && take(DepthFunc, "glDepthFunc") &&
                         take(EnableClientState, "glEnableClientState") &&
                         take(DisableClientState, "glDisableClientState") && take(VertexPointer, "glVertexPointer") &&
                         take(NormalPointer, "glNormalPointer") && take(TexCoordPointer, "glTexCoordPointer") &&
                         take(DrawElements, "glDrawElements") && take(GenTextures, "glGenTextures") &&
                         take(DeleteTextures, "glDeleteTextures") && take(BindTexture, "glBindTexture") &&
                         take(TexImage2D, "glTexImage2D") && take(TexParameteri, "glTexParameteri") &&
                         take(TexEnvi, "glTexEnvi") && take(ReadPixels, "glReadPixels") && take(Finish, "glFinish") &&
                         take(GetIntegerv, "glGetIntegerv") && take(GetError, "glGetError") &&
                         take(PixelStorei, "glPixelStorei") && take(Color4f, "glColor4f");
        if (!all)
            return false;
        // RGBA pixels with a 24-bit depth buffer, no stencil or accumulation buffer, and no other
        // context to share objects with.
        context = createContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!context) {
            failure = QStringLiteral("the off-screen OpenGL context cannot be made");
            return false;
        }
        return true;
    }

    bool bind(int side) {
        buffer.assign(static_cast<size_t>(side) * side * 4, 0);
        // Repeated for every picture, since the assignment above may have moved the buffer and the
        // size may differ.
        if (!makeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, side, side)) {
            failure = QStringLiteral("the off-screen OpenGL context cannot take a %1 x %1 picture").arg(side);
            return false;
        }
        pixelStore(OSMESA_Y_UP, 0); // row 0 at the top, as QImage keeps it
        if (textureLimit == 0)
            GetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
        return true;
    }

    QImage readBack(int side) {
        // Drawing may still be pending; the buffer is complete only after this call.
        Finish();
        // This image merely wraps the buffer. The conversion below makes the independent copy that
        // survives the next bind.
        QImage image(buffer.data(), side, side, side * 4, QImage::Format_RGBA8888);
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    void setMaterial(const Material &m) {
        const GLfloat amb[4] = {m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a};
        const GLfloat dif[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a};
        const GLfloat black[4] = {0, 0, 0, 1};
        Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
        Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, dif);
        Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        // With lighting off OpenGL ignores the material and uses the current colour, so the
        // diffuse colour is set there as well.
        Color4f(m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
        PolygonMode(GL_FRONT_AND_BACK, m.wireFrame ? GL_LINE : GL_FILL);
    }

    void drawNode(const Node &node, const Mat4 &parent, const Scene &scene, const std::vector<GLuint> &textures) {
        // An invisible node hides its whole subtree.
        if (!node.visible)
            return;
        const Mat4 world = parent * node.local();
        // Each node loads its complete matrix, so no matrix stack is needed. The node's own meshes
        // have to be drawn before the children load theirs.
        LoadMatrixf(world.m.data());
        for (const Mesh &mesh : node.meshes) {
            if (mesh.indices.empty())
                continue;
            const int mi = mesh.material;
            // A material index outside the list is allowed; the mesh is then drawn with a default
            // material and no texture.
            const bool hasMaterial = mi >= 0 && mi < static_cast<int>(scene.materials.size());
            const Material fallback;
            const Material &m = hasMaterial ? scene.materials[mi] : fallback;
            setMaterial(m);
            // The index is checked first, as textures has one entry per material; zero there means
            // that nothing was uploaded.
            const bool textured = hasMaterial && m.textureEnabled && textures[mi] != 0;
            if (textured) {
                Enable(GL_TEXTURE_2D);
                BindTexture(GL_TEXTURE_2D, textures[mi]);
                EnableClientState(GL_TEXTURE_COORD_ARRAY);
                TexCoordPointer(2, GL_FLOAT, 0, mesh.texcoords.data());
            } else {
                Disable(GL_TEXTURE_2D);
                // A coordinate array left enabled by the previous mesh would be read with that
                // mesh's pointer.
                DisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            // These calls only note the addresses; the data is read by DrawElements, from the
            // mesh's own vectors.
            VertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
            NormalPointer(GL_FLOAT, 0, mesh.normals.data());
            DrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT,
                         mesh.indices.data());
        }
        for (const auto &child : node.children)
            drawNode(*child, world, scene, textures);
    }

    GLuint upload(const QImage &picture) {
        QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
        // 2048 is used when the limit could not be read. Each side is cut separately: with a limit
        // of 4096 a 5000 x 1000 picture becomes 4096 x 1000, and texture coordinates from 0 to 1
        // still cover it all.
        const int limit = textureLimit > 0 ? textureLimit : 2048;
        if (image.width() > limit || image.height() > limit)
            image = image.scaled(std::min(image.width(), limit), std::min(image.height(), limit), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        // Texture row 0 is the bottom of the picture.
        image = image.mirrored();
        GLuint id = 0;
        GenTextures(1, &id);
        BindTexture(GL_TEXTURE_2D, id);
        PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The default minifying filter expects mipmaps; with only level 0 supplied the texture
        // would be incomplete and not applied.
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   image.constBits());
        // The texture is multiplied by the lit colour, so shading remains visible on it.
        TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return id;
    }

    bool draw(const Scene &scene, int side, float zoom) {
        Viewport(0, 0, side, side);
        // Alpha 0 keeps everything outside the figure transparent in the resulting image.
        ClearColor(0, 0, 0, 0);
        Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Enable(GL_DEPTH_TEST);
        DepthFunc(GL_LEQUAL);
        // Node matrices contain scale, which changes the length of normals; without renormalizing,
        // the brightness would depend on the scale.
        Enable(GL_NORMALIZE);
        // Back sides are drawn too, so open shapes and the inside of figures remain visible.
        Disable(GL_CULL_FACE);
        ShadeModel(GL_SMOOTH);

        // Perspective: the focal length over the reference picture, the depth of view behind the
        // near plane.
        const Camera &cam = scene.camera;
        const float nearPlane = 0.1f;
        // The far plane lies at least 1 beyond the near one, which keeps the divisions in the
        // projection away from zero.
        const float farPlane = nearPlane + std::max(1.0f, cam.depthOfView);
        // Half the height of the view at the near plane. Focal length 50 and zoom 1 give about
        // 0.0265 and a matrix scale of 3.78; zoom 2 halves the first and doubles the second. The
        // lower bound of 0.01 avoids dividing by zero.
        const float t = static_cast<float>(halfFieldTangent(cam.focalLength)) * nearPlane / std::max(0.01f, zoom);
        Mat4 projection;
        projection.m = {nearPlane / t, 0, 0, 0, 0, nearPlane / t, 0, 0, 0, 0, -(farPlane + nearPlane) / (farPlane - nearPlane),
                        -1, 0, 0, -2 * farPlane * nearPlane / (farPlane - nearPlane), 0};
        MatrixMode(GL_PROJECTION);
        LoadMatrixf(projection.m.data());

        // The camera looks at its target, Y up (Z up when it looks along Y).
        Vec3 f = normalized(sub(cam.target, cam.position));
        // A camera placed on its target has no direction and looks along negative Z.
        if (length(f) < 1e-6f)
            f = {0, 0, -1};
        Vec3 upHint{0, 1, 0};
        // Within about 2.6 degrees of vertical the cross product with Y nearly vanishes, so
        // (0,0,-1) serves as the up hint instead.
        if (std::fabs(dot(f, upHint)) > 0.999f)
            upHint = {0, 0, -1};
        const Vec3 s = normalized(cross(f, upHint));
        const Vec3 u = cross(s, f);
        Mat4 view;
        // Turns the world so that the camera sits at the origin looking along negative Z with u
        // upwards, as the projection assumes.
        view.m = {s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0,
                  -dot(s, cam.position), -dot(u, cam.position), dot(f, cam.position), 1};

        MatrixMode(GL_MODELVIEW);
        // OpenGL transforms a light position by the matrix current at the time of the call. With
        // the identity, a positional light is given in camera coordinates and moves with the
        // camera.
        LoadIdentity();
        const Light &light = scene.light;
        const GLfloat amb[4] = {light.ambient.r, light.ambient.g, light.ambient.b, 1};
        const GLfloat dif[4] = {light.diffuse.r, light.diffuse.g, light.diffuse.b, 1};
        const GLfloat black[4] = {0, 0, 0, 1};
        if (scene.lighting) {
            Enable(GL_LIGHTING);
            Enable(GL_LIGHT0);
        } else {
            Disable(GL_LIGHTING);
        }
        // Lights the back of a face with the reversed normal, which matters because culling is
        // off.
        LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        Lightfv(GL_LIGHT0, GL_AMBIENT, amb);
        Lightfv(GL_LIGHT0, GL_DIFFUSE, dif);
        Lightfv(GL_LIGHT0, GL_SPECULAR, black);
        Lightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, light.constantAttenuation);
        Lightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0);
        Lightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
        if (light.parallel) {
            // A parallel light is fixed in the world instead, so the view matrix has to be loaded
            // before its direction is set. The fourth component 0 marks it as a direction.
            LoadMatrixf(view.m.data());
            const GLfloat dir[4] = {light.direction.x, light.direction.y, light.direction.z, 0};
            Lightfv(GL_LIGHT0, GL_POSITION, dir);
        } else {
            const GLfloat pos[4] = {light.position.x, light.position.y, light.position.z, 1};
            Lightfv(GL_LIGHT0, GL_POSITION, pos);
        }

        // Runs parallel to the materials; zero marks one without a texture.
        std::vector<GLuint> textures(scene.materials.size(), 0);
        for (size_t i = 0; i < scene.materials.size(); ++i)
            if (scene.materials[i].textureEnabled && !scene.materials[i].texture.isNull())
                textures[i] = upload(scene.materials[i].texture);

        EnableClientState(GL_VERTEX_ARRAY);
        EnableClientState(GL_NORMAL_ARRAY);
        // The view matrix is the parent of the root, so every node matrix already leads to camera
        // coordinates.
        drawNode(scene.root, view, scene, textures);
        DisableClientState(GL_VERTEX_ARRAY);
        DisableClientState(GL_NORMAL_ARRAY);
        DisableClientState(GL_TEXTURE_COORD_ARRAY);
        Disable(GL_TEXTURE_2D);
        // Textures live for one picture only; the shared context would otherwise collect them with
        // each rendering.
        for (GLuint id : textures)
            if (id)
                DeleteTextures(1, &id);
        const GLenum error = GetError();
        if (error != GL_NO_ERROR && error != GL_OUT_OF_MEMORY) {
            // Errors of state calls leave a drawn picture; only running out of memory loses it.
            GetError();
        }
        if (error == GL_OUT_OF_MEMORY) {
            failure = QStringLiteral("OpenGL ran out of memory");
            return false;
        }
        return true;
    }
};

Renderer &Renderer::instance() {
    // Created on first use and shared by all callers, so the library is loaded once.
    static Renderer renderer;
    return renderer;
}

bool Renderer::ensure(QString *error) {
    // Loading is tried a single time. After a failure impl_ exists without a context, and each
    // later call reports the same reason without trying again.
    if (!impl_) {
        impl_ = std::make_shared<Impl>();
        impl_->load();
    }
    if (!impl_->context) {
        if (error)
            *error = impl_->failure;
        return false;
    }
    return true;
}

namespace {
bool onMainThread() {
    // Without an application object there is no main thread to compare with, so any thread is
    // accepted.
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}
// At this size the RGBA buffer already takes 8192 x 8192 x 4 bytes, or 256 MiB.
constexpr int kMaxSide = 8192;
} // namespace

// Returns a null image on failure and puts the reason into error, which may be null.
QImage Renderer::render(const Scene &scene, int side, QString *error, float zoom) {
    if (!onMainThread()) {
        if (error)
            *error = QStringLiteral("the renderer runs on the main thread only");
        return {};
    }
    if (side < 1 || side > kMaxSide) {
        if (error)
            *error = QStringLiteral("picture size %1 out of range").arg(side);
        return {};
    }
    if (!ensure(error))
        return {};
    // Binding comes first, since drawing needs a current context and a buffer of the right size.
    if (!impl_->bind(side) || !impl_->draw(scene, side, zoom)) {
        if (error)
            *error = impl_->failure;
        return {};
    }
    return impl_->readBack(side);
}

// Draws a default scene without lighting along the normal path, so it fails for the same reasons
// as any other picture.
QImage Renderer::renderEmpty(int side, QString *error) {
    Scene empty;
    empty.lighting = false;
    return render(empty, side, error);
}

// Gives 0 until a picture has been bound for the first time; it does not load the library itself.
int Renderer::maxTextureSize() {
    return impl_ ? impl_->textureLimit : 0;
}

} // namespace scene3d
