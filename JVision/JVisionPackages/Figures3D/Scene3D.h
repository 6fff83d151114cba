#pragma once
// The small scene layer under the package's renderers: nodes with a position, a direction, an up
// vector, a scale and triangle meshes, one camera looking at a point, one light, materials with an
// optional texture, drawn with the fixed-function pipeline of OpenGL 1.x into an off-screen Mesa
// context. Every GL entry point is taken through OSMesaGetProcAddress (the HMI process may also
// hold another GL library whose symbols would shadow linked ones). One context per process, used
// on the main thread only.
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scene3d {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline bool operator==(const Vec3 &a, const Vec3 &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Column-major 4 x 4 matrix as OpenGL takes it.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 identity() { return {}; }
    Mat4 operator*(const Mat4 &o) const;
    Vec3 apply(const Vec3 &p) const; // a point
};

// Translation * rotation (local Z along direction, Y along up) * scale. A zero or parallel
// direction and up give the unrotated axes.
Mat4 placement(const Vec3 &position, const Vec3 &direction, const Vec3 &up, const Vec3 &scale);

struct Mesh {
    std::vector<float> positions; // x y z per vertex
    std::vector<float> normals;   // x y z per vertex
    std::vector<float> texcoords; // s t per vertex
    std::vector<uint32_t> indices; // triangles
    int material = 0;             // index into the scene's materials; -1 none

    uint32_t addVertex(const Vec3 &p, const Vec3 &n, float s, float t);
    // A triangle wound so that its face agrees with its vertices' normals.
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    size_t triangleCount() const { return indices.size() / 3; }
    size_t vertexCount() const { return positions.size() / 3; }
};

struct Node {
    std::string name;
    Vec3 position;
    Vec3 direction{0, 0, 1};
    Vec3 up{0, 1, 0};
    Vec3 scale{1, 1, 1};
    bool visible = true;
    std::vector<Mesh> meshes;
    std::vector<std::unique_ptr<Node>> children;

    Node *addChild(const std::string &childName);
    Mat4 local() const { return placement(position, direction, up, scale); }
    size_t triangleCount() const; // with the children's
};

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
// A colour value 0x00BBGGRR (system colours through the platform's table).
Rgba fromTColor(int32_t color);

struct Material {
    Rgba ambient{0.2f, 0.2f, 0.2f, 1};
    Rgba diffuse{0.8f, 0.8f, 0.8f, 1};
    bool wireFrame = false;
    QImage texture; // null: none
    bool textureEnabled = false;
};

struct Light {
    Rgba ambient{0, 0, 0, 1};
    Rgba diffuse{1, 1, 1, 1};
    bool parallel = false;
    Vec3 position;                 // point light: eye space, relative to the camera
    Vec3 direction{0.57f, 0.57f, 0.57f}; // parallel light: world space, towards the light
    float constantAttenuation = 1;
};

struct Camera {
    Vec3 position{0, 0, 5};
    Vec3 target;
    float focalLength = 50; // mm, over the 100-pixel reference picture at 96 dots per inch
    float depthOfView = 100;
};

struct Scene {
    Node root;
    Camera camera;
    Light light;
    bool lighting = true;
    std::vector<Material> materials;
};

// The tangent of half the field of view that a focal length gives for the reference picture
// (100 pixels at 96 dots per inch on a 50 mm film width scale).
double halfFieldTangent(double focalLength);

// The process's off-screen context.
class Renderer {
  public:
    static Renderer &instance();

    // Loads libOSMesa and its GL entry points and makes the context; false and the reason when
    // that fails. Cheap once it succeeded.
    bool ensure(QString *error = nullptr);
    // Renders the scene into a side x side picture (RGBA, transparent background). A zoom of 2
    // (a view's scene scale) shows the middle half of the objects' framing.
    QImage render(const Scene &scene, int side, QString *error = nullptr, float zoom = 1);
    // Clears and reads back a side x side frame without drawing (the fixed cost).
    QImage renderEmpty(int side, QString *error = nullptr);
    int maxTextureSize();

  private:
    Renderer() = default;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace scene3d
