/*
 * Builds triangle meshes for solids by sampling a formula over a rectangular net of vertices. Each
 * solid goes through grid, which asks a small function for position, normal and texture
 * coordinates at every column and row, then joins neighbours into triangles. ring and side are the
 * shared surfaces behind cylinder, cone and annulus, while sphere, torus, cube and teapot hand
 * grid their own formulas. No state survives a call: a local Mesh is filled and returned by value.
 * Counts given by the caller are clamped before sampling, because the formulas divide by them.
 */
#include "Shapes3D.h"

#include <algorithm>
#include <cmath>

namespace scene3d {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float rad(float degrees) {
    return degrees * kPi / 180.0f;
}

// A zero vector is returned unchanged instead of being divided by its length.
Vec3 normalized(Vec3 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : v;
}

// A net of (columns + 1) x (rows + 1) vertices made by f(column, row) -> position, normal, s, t.
template <class F> void grid(Mesh &mesh, int columns, int rows, F f) {
    // Indices start after the vertices already present, so several surfaces can be appended to one
    // mesh.
    const uint32_t first = static_cast<uint32_t>(mesh.vertexCount());
    // Both loops run one past the cell count. A closed side or sphere therefore has its seam
    // column twice, at the same place but with s 0 and s 1; sharing one column would squeeze the
    // whole texture backwards into the last cell.
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            Vec3 p, n;
            float s = 0, t = 0;
            f(c, r, p, n, s, t);
            mesh.addVertex(p, n, s, t);
        }
    // Vertices lie row by row. With 3 columns a row holds 4 vertices, so at(1, 1) is first + 5.
    auto at = [&](int c, int r) { return first + static_cast<uint32_t>(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Each cell is split along one diagonal. The corner order does not fix the facing,
            // since addTriangle winds by the vertex normals, so f must supply those for every
            // vertex.
            mesh.addTriangle(at(c, r), at(c + 1, r), at(c, r + 1));
            mesh.addTriangle(at(c + 1, r), at(c + 1, r + 1), at(c, r + 1));
        }
}

// A flat ring (inner 0: a disc) at height y facing up or down.
void ring(Mesh &mesh, float outer, float inner, float y, bool up, int slices) {
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    grid(mesh, slices, 1, [&](int c, int r, Vec3 &p, Vec3 &nn, float &s, float &t) {
        const float a = 2 * kPi * c / slices;
        // Row 0 is the rim and row 1 the inner edge. With inner 0 the whole second row falls on
        // the centre, and one of the two triangles in each cell has no area.
        const float radius = r == 0 ? outer : inner;
        p = {radius * std::cos(a), y, radius * std::sin(a)};
        nn = n;
        // The texture is laid flat over the ring, its centre at (0.5, 0.5). For outer 2 and inner
        // 1 the inner edge has k 0.5, so its s runs from 0.25 to 0.75. An outer radius of 0 gives
        // k 0 and avoids the division.
        const float k = outer > 0 ? radius / outer : 0;
        s = 0.5f + 0.5f * k * std::cos(a);
        t = 0.5f + 0.5f * k * std::sin(a);
    });
}

// The side of a truncated cone from radius r0 at y0 to r1 at y1; outward or inward normals.
void side(Mesh &mesh, float r0, float r1, float y0, float y1, int slices, int stacks, bool outward) {
    const float h = y1 - y0;
    grid(mesh, slices, stacks, [&](int c, int r, Vec3 &p, Vec3 &n, float &s, float &t) {
        const float a = 2 * kPi * c / slices;
        const float k = static_cast<float>(r) / stacks;
        const float radius = r0 + (r1 - r0) * k;
        p = {radius * std::cos(a), y0 + h * k, radius * std::sin(a)};
        // Perpendicular to the slope: the side runs by (r1 - r0, h) in radius and height, and (h,
        // r0 - r1) has a zero dot product with it. For r0 1, r1 0 and h 1 the normal leans up by
        // 45 degrees; equal radii leave it horizontal.
        Vec3 nn{std::cos(a) * h, r0 - r1, std::sin(a) * h};
        nn = normalized(nn);
        if (!outward)
            nn = {-nn.x, -nn.y, -nn.z};
        n = nn;
        s = static_cast<float>(c) / slices;
        t = k;
    });
}

} // namespace

// At least 3, the fewest that enclose an area. torus uses this limit for both of its directions.
int clampSlices(int slices) {
    return std::clamp(slices, 3, 1000);
}
int clampStacks(int stacks) {
    return std::clamp(stacks, 1, 1000);
}

Mesh cylinder(float bottomRadius, float topRadius, float height, int slices, int stacks, CylinderParts parts) {
    slices = clampSlices(slices);
    stacks = clampStacks(stacks);
    Mesh mesh;
    const float y0 = -height / 2, y1 = height / 2;
    if (parts.side)
        side(mesh, bottomRadius, topRadius, y0, y1, slices, stacks, true);
    // The caps get their own vertices instead of sharing those of the side, which keeps the edge
    // sharp under lighting. A cap of radius 0 would be only a point and is left out.
    if (parts.top && topRadius > 0)
        ring(mesh, topRadius, 0, y1, true, slices);
    if (parts.bottom && bottomRadius > 0)
        ring(mesh, bottomRadius, 0, y0, false, slices);
    return mesh;
}

Mesh cone(float bottomRadius, float height, int slices, int stacks, bool bottom) {
    // The apex is a top radius of 0. The side still has one apex vertex per column, each with the
    // normal of its own direction.
    return cylinder(bottomRadius, 0, height, slices, stacks, {true, false, bottom});
}

Mesh sphere(float radius, int slices, int stacks, float bottomLatitude, float topLatitude) {
    slices = clampSlices(slices);
    stacks = clampStacks(stacks);
    bottomLatitude = std::clamp(bottomLatitude, -90.0f, 90.0f);
    // The bottom is clamped first because it is the lower bound here, and std::clamp needs its
    // bounds in order. Bottom 30 with top 10 gives 30 for both, a band without height. A cut
    // sphere stays open, as no cap is added.
    topLatitude = std::clamp(topLatitude, bottomLatitude, 90.0f);
    Mesh mesh;
    grid(mesh, slices, stacks, [&](int c, int r, Vec3 &p, Vec3 &n, float &s, float &t) {
        const float lon = 2 * kPi * c / slices;
        const float lat = rad(bottomLatitude + (topLatitude - bottomLatitude) * r / stacks);
        n = {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
        p = {radius * n.x, radius * n.y, radius * n.z};
        s = static_cast<float>(c) / slices;
        // t follows the height, not the angle: latitude 30 gives (0.5 + 1) / 2 = 0.75. It does not
        // depend on the chosen limits, so a partial sphere shows just its part of the texture.
        t = (std::sin(lat) + 1) / 2;
    });
    return mesh;
}

Mesh torus(float majorRadius, float minorRadius, int rings, int sides) {
    rings = clampSlices(rings);
    sides = clampSlices(sides);
    Mesh mesh;
    grid(mesh, rings, sides, [&](int c, int r, Vec3 &p, Vec3 &n, float &s, float &t) {
        const float theta = 2 * kPi * c / rings;
        const float phi = 2 * kPi * r / sides;
        n = {std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)};
        // theta goes round the Z axis and phi round the tube. With radii 1 and 0.25 the distance
        // from the axis runs from 1.25 at phi 0 to 0.75 at half a turn.
        const float d = majorRadius + minorRadius * std::cos(phi);
        p = {d * std::cos(theta), d * std::sin(theta), minorRadius * std::sin(phi)};
        s = static_cast<float>(c) / rings;
        t = static_cast<float>(r) / sides;
    });
    return mesh;
}

Mesh cube(float edge) {
    Mesh mesh;
    const float h = edge / 2;
    struct Face {
        Vec3 n, u, v;
    };
    // In each row u x v equals n, so the texture is not mirrored when seen from outside. Keep that
    // when changing an axis.
    const Face faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                           {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (const Face &f : faces)
        grid(mesh, 1, 1, [&](int c, int r, Vec3 &p, Vec3 &n, float &s, float &t) {
            // Column and row are only 0 or 1 and pick a corner. On the first face with edge 1,
            // column 1 and row 0 give (0.5, -0.5, 0.5). Every face has four vertices of its own,
            // so the normals stay flat.
            const float a = c ? h : -h, b = r ? h : -h;
            p = {f.n.x * h + f.u.x * a + f.v.x * b, f.n.y * h + f.u.y * a + f.v.y * b,
                 f.n.z * h + f.u.z * a + f.v.z * b};
            n = f.n;
            s = static_cast<float>(c);
            t = static_cast<float>(r);
        });
    return mesh;
}

Mesh annulus(float outerRadius, float innerRadius, float height, int slices, int stacks) {
    slices = clampSlices(slices);
    stacks = clampStacks(stacks);
    Mesh mesh;
    const float y0 = -height / 2, y1 = height / 2;
    side(mesh, outerRadius, outerRadius, y0, y1, slices, stacks, true);
    // The inner wall's normals point to the axis, as it is seen from within the tube.
    side(mesh, innerRadius, innerRadius, y0, y1, slices, stacks, false);
    ring(mesh, outerRadius, innerRadius, y1, true, slices);
    ring(mesh, outerRadius, innerRadius, y0, false, slices);
    return mesh;
}

// ---------------------------------------------------------------------------------------------
// The teapot: Newell's patches, Z up in their own coordinates. The rim, body, lid and bottom are
// surfaces of revolution, each profile curve swept in four quarter patches (the quarter circle's
// inner control points at 0.56 of the radius); the handle and the spout are two patches each for
// one half, mirrored for the other.

namespace {

struct P3 {
    float x, y, z;
};
using Patch = std::array<std::array<P3, 4>, 4>;

struct ProfilePoint {
    float r, z;
};

// A curve passes through its first and last control points, and adjoining profiles repeat them:
// the rim ends at (1.5, 2.4), where the upper body starts. Change such a pair together or a gap
// opens.
const ProfilePoint kProfiles[][4] = {
    {{1.4f, 2.4f}, {1.3375f, 2.53125f}, {1.4375f, 2.53125f}, {1.5f, 2.4f}}, // rim
    {{1.5f, 2.4f}, {1.75f, 1.875f}, {2.0f, 1.35f}, {2.0f, 0.9f}},           // upper body
    {{2.0f, 0.9f}, {2.0f, 0.45f}, {1.5f, 0.225f}, {1.5f, 0.15f}},           // lower body
    {{0.0f, 3.15f}, {0.8f, 3.15f}, {0.0f, 2.85f}, {0.2f, 2.7f}},            // lid knob
    {{0.2f, 2.7f}, {0.4f, 2.55f}, {1.3f, 2.55f}, {1.3f, 2.4f}},             // lid
    {{1.5f, 0.15f}, {1.5f, 0.075f}, {1.425f, 0.0f}, {0.0f, 0.0f}},          // bottom
};

// The first and last rows of each patch have y 0, so a half and its mirror image meet in that
// plane.
const Patch kHalfPatches[] = {
    // handle, upper and lower
    {{{{{-1.6f, 0, 2.025f}, {-2.3f, 0, 2.025f}, {-2.7f, 0, 2.025f}, {-2.7f, 0, 1.65f}}},
      {{{-1.6f, -0.3f, 2.025f}, {-2.3f, -0.3f, 2.025f}, {-2.7f, -0.3f, 2.025f}, {-2.7f, -0.3f, 1.65f}}},
      {{{-1.5f, -0.3f, 2.25f}, {-2.5f, -0.3f, 2.25f}, {-3.0f, -0.3f, 2.25f}, {-3.0f, -0.3f, 1.65f}}},
      {{{-1.5f, 0, 2.25f}, {-2.5f, 0, 2.25f}, {-3.0f, 0, 2.25f}, {-3.0f, 0, 1.65f}}}}},
    {{{{{-2.7f, 0, 1.65f}, {-2.7f, 0, 1.275f}, {-2.5f, 0, 0.975f}, {-2.0f, 0, 0.75f}}},
      {{{-2.7f, -0.3f, 1.65f}, {-2.7f, -0.3f, 1.275f}, {-2.5f, -0.3f, 0.975f}, {-2.0f, -0.3f, 0.75f}}},
      {{{-3.0f, -0.3f, 1.65f}, {-3.0f, -0.3f, 1.2f}, {-2.65f, -0.3f, 0.7875f}, {-1.9f, -0.3f, 0.45f}}},
      {{{-3.0f, 0, 1.65f}, {-3.0f, 0, 1.2f}, {-2.65f, 0, 0.7875f}, {-1.9f, 0, 0.45f}}}}},
    // spout and its tip
    {{{{{1.7f, 0, 1.275f}, {2.6f, 0, 1.275f}, {2.3f, 0, 1.95f}, {2.7f, 0, 2.25f}}},
      {{{1.7f, -0.66f, 1.275f}, {2.6f, -0.66f, 1.275f}, {2.3f, -0.25f, 1.95f}, {2.7f, -0.25f, 2.25f}}},
      {{{1.7f, -0.66f, 0.45f}, {3.1f, -0.66f, 0.675f}, {2.4f, -0.25f, 1.875f}, {3.3f, -0.25f, 2.25f}}},
      {{{1.7f, 0, 0.45f}, {3.1f, 0, 0.675f}, {2.4f, 0, 1.875f}, {3.3f, 0, 2.25f}}}}},
    {{{{{2.7f, 0, 2.25f}, {2.8f, 0, 2.325f}, {2.9f, 0, 2.325f}, {2.8f, 0, 2.25f}}},
      {{{2.7f, -0.25f, 2.25f}, {2.8f, -0.25f, 2.325f}, {2.9f, -0.15f, 2.325f}, {2.8f, -0.15f, 2.25f}}},
      {{{3.3f, -0.25f, 2.25f}, {3.525f, -0.25f, 2.34375f}, {3.45f, -0.15f, 2.3625f}, {3.2f, -0.15f, 2.25f}}},
      {{{3.3f, 0, 2.25f}, {3.525f, 0, 2.34375f}, {3.45f, 0, 2.3625f}, {3.2f, 0, 2.25f}}}}},
};

// Yields 32 patches: 6 profiles in 4 quarters, plus 4 halves with their mirror images. The first
// index runs along the profile, the second around the axis.
std::vector<Patch> teapotPatches() {
    std::vector<Patch> patches;
    const float k = 0.56f;
    for (const auto &profile : kProfiles)
        for (int quarter = 0; quarter < 4; ++quarter) {
            Patch p;
            for (int i = 0; i < 4; ++i) {
                const float r = profile[i].r, z = profile[i].z;
                const P3 q[4] = {{r, 0, z}, {r, -k * r, z}, {k * r, -r, z}, {0, -r, z}};
                for (int j = 0; j < 4; ++j) {
                    // Quarter turns about Z.
                    float x = q[j].x, y = q[j].y;
                    // One turn maps (x, y) to (y, -x). The quarter from (r, 0) to (0, -r) is
                    // followed by one starting at (0, -r), so neighbours share an edge.
                    for (int t = 0; t < quarter; ++t) {
                        const float nx = y, ny = -x;
                        x = nx;
                        y = ny;
                    }
                    p[i][j] = {x, y, z};
                }
            }
            patches.push_back(p);
        }
    for (const Patch &half : kHalfPatches) {
        patches.push_back(half);
        Patch mirrored = half;
        for (auto &row : mirrored)
            for (P3 &q : row)
                q.y = -q.y;
        patches.push_back(mirrored);
    }
    return patches;
}

// The four cubic weights add up to 1; at t 0.5 they are 0.125, 0.375, 0.375 and 0.125. At t 0 or 1
// a single weight remains, which puts the patch corners on their control points.
float bernstein(int i, float t) {
    const float s = 1 - t;
    switch (i) {
    case 0:
        return s * s * s;
    case 1:
        return 3 * t * s * s;
    case 2:
        return 3 * t * t * s;
    default:
        return t * t * t;
    }
}

P3 evaluate(const Patch &p, float u, float v) {
    P3 r{0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float b = bernstein(i, u) * bernstein(j, v);
            r.x += b * p[i][j].x;
            r.y += b * p[i][j].y;
            r.z += b * p[i][j].z;
        }
    return r;
}

} // namespace

Mesh teapot(int gridSize) {
    gridSize = std::clamp(gridSize, 2, 100);
    Mesh mesh;
    for (const Patch &patch : teapotPatches()) {
        grid(mesh, gridSize, gridSize, [&](int c, int r, Vec3 &pos, Vec3 &n, float &s, float &t) {
            // Rows follow u and columns v, matching the patch indices.
            const float u = static_cast<float>(r) / gridSize, v = static_cast<float>(c) / gridSize;
            const P3 q = evaluate(patch, u, v);
            // The normal from the partial derivatives, taken slightly inside where a patch
            // degenerates to a point.
            const float e = 1e-3f;
            // With e 0.001, u 0 becomes 0.001 and its two samples lie at 0 and 0.002, so the
            // differences stay inside the patch.
            const float uu = std::clamp(u, e, 1 - e), vv = std::clamp(v, e, 1 - e);
            const P3 a = evaluate(patch, uu + e, vv), b = evaluate(patch, uu - e, vv);
            const P3 c2 = evaluate(patch, uu, vv + e), d = evaluate(patch, uu, vv - e);
            const Vec3 du{a.x - b.x, a.y - b.y, a.z - b.z}, dv{c2.x - d.x, c2.y - d.y, c2.z - d.z};
            const Vec3 nz{du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x};
            // Z up to Y up.
            pos = {q.x, q.z, -q.y};
            n = normalized({nz.x, nz.z, -nz.y});
            s = v;
            t = u;
        });
    }
    // Fitted into the unit box, centred on the origin.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    // Needs the vertices of all patches, hence a second pass after the loop above.
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], mesh.positions[i]);
        hi[i % 3] = std::max(hi[i % 3], mesh.positions[i]);
    }
    // One divisor for all three axes keeps the proportions; only the longest axis fills -0.5 to
    // 0.5.
    const float extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        mesh.positions[i] = (mesh.positions[i] - (lo[i % 3] + hi[i % 3]) / 2) / extent;
    return mesh;
}

} // namespace scene3d
