#pragma once
// Tessellators of the scene layer: meshes with normals and texture coordinates in the node's own
// coordinates. Cylinders, cones and annuli stand along Y, centred on the origin (height 1 by
// default); spheres have their poles on Y; the torus lies in the XY plane around Z; the cube is
// centred with edge 1; the teapot is fitted into the unit box.
#include "Scene3D.h"

namespace scene3d {

// Slices and stacks are taken to at least 3 and 1 and at most 1000.
int clampSlices(int slices);
int clampStacks(int stacks);

struct CylinderParts {
    bool side = true;
    bool top = true;
    bool bottom = true;
};
Mesh cylinder(float bottomRadius, float topRadius, float height, int slices, int stacks, CylinderParts parts = {});
// A cone: bottom disc and side to the apex at +height/2.
Mesh cone(float bottomRadius, float height, int slices, int stacks, bool bottom = true);
// Latitudes in degrees, -90 (bottom pole) to 90 (top pole).
Mesh sphere(float radius, int slices, int stacks, float bottomLatitude = -90, float topLatitude = 90);
Mesh torus(float majorRadius, float minorRadius, int rings, int sides);
Mesh cube(float edge = 1);
// A thick-walled tube: outer and inner surfaces and the two end rings.
Mesh annulus(float outerRadius, float innerRadius, float height, int slices, int stacks);
// Newell's teapot, bezier patches evaluated on a grid x grid net each.
Mesh teapot(int grid = 10);

} // namespace scene3d
