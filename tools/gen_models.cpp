// SPDX-License-Identifier: GPL-3.0-or-later
// gen_models.cpp: writes the two meshes, machine1.3ds (the racing machine with its
// two engine markers) and gatepoll.3ds (the start-gate pole), into the directory
// given as the only argument. Same bytes every run.
#include "write3ds.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

struct Vec3 {
    double x, y, z;
};

static Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

static Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

static double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

static Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

static void push_vertex(Write3dsObject& o, Vec3 p)
{
    o.vertices.push_back(float(p.x));
    o.vertices.push_back(float(p.y));
    o.vertices.push_back(float(p.z));
}

// ---- The machine --------------------------------------------------------------------
// Model frame: +y up, nose along -z, rear at z 0. The hull is a wedge with a canopy
// ridge along x = 0: a nose point, a canopy front, a mid ring of five and a rear
// ring of five (top, right, bottom right, bottom left, left). The engine markers
// sit just behind the rear face, inside its outline.
static const Vec3 MACHINE_HULL[12] = {
    {0.0, 0.25, -3.6},   // nose
    {0.0, 0.55, -2.3},   // canopy front
    {0.0, 0.70, -1.3},   // mid ring: canopy top
    {0.72, 0.32, -1.5},  // right flank
    {0.38, 0.12, -1.5},  // bottom right
    {-0.38, 0.12, -1.5}, // bottom left
    {-0.72, 0.32, -1.5}, // left flank
    {0.0, 0.62, 0.0},    // rear ring: top
    {0.68, 0.42, 0.0},   // right
    {0.5, 0.15, 0.0},    // bottom right
    {-0.5, 0.15, 0.0},   // bottom left
    {-0.68, 0.42, 0.0},  // left
};

// Counter-clockwise seen from outside; every edge is shared by two triangles.
// clang-format off
static const uint16_t MACHINE_FACES[20][3] = {
    // nose cone, its top split at the canopy front
    {0, 1, 3}, {1, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 1}, {1, 6, 2},
    // mid ring to rear ring
    {2, 7, 8}, {2, 8, 3}, {3, 8, 9}, {3, 9, 4}, {4, 9, 10}, {4, 10, 5}, {5, 10, 11},
    {5, 11, 6}, {6, 11, 7}, {6, 7, 2},
    // rear face
    {7, 11, 8}, {11, 10, 9}, {11, 9, 8},
};
// clang-format on

static const Vec3 ENGINE_LEFT = {0.533, 0.3485, 0.0378};
static const Vec3 ENGINE_RIGHT = {-0.533, 0.3485, 0.0378};

static Write3dsObject machine_marker(const char* name, Vec3 anchor)
{
    Write3dsObject o;
    o.name = name;
    push_vertex(o, anchor);
    return o;
}

static Write3dsScene machine_scene()
{
    Write3dsScene scene;
    scene.materials.push_back(
        {"Material.001", {127, 102, 102}, {255, 204, 204}, {255, 255, 255}, ""});
    scene.objects.push_back(machine_marker("eng.001", ENGINE_LEFT));
    scene.objects.push_back(machine_marker("eng.000", ENGINE_RIGHT));
    Write3dsObject hull;
    hull.name = "machine";
    hull.material = "Material.001";
    for (const Vec3& p : MACHINE_HULL)
        push_vertex(hull, p);
    for (const auto& f : MACHINE_FACES)
        hull.faces.insert(hull.faces.end(), f, f + 3);
    scene.objects.push_back(hull);
    return scene;
}

// ---- The gate pole ---------------------------------------------------------------------
// A post standing at the origin with an arm at its top reaching towards +x, a
// gusset plate under the arm's root, all in world units. Placed at the outer rail
// edge (x -22 on the shipped course) it rises above the START banner (top at y 15)
// and its arm ends over the banner's side (x -16). No underside: it stands on the
// ground. Every face has its own vertices, so the pole shades flat.
const double POST_WIDTH = 1.2;    // along x
const double POLE_DEPTH = 1.2;    // along z, centred on z 0
const double POLE_HEIGHT = 16.4;  // top of post and arm
const double ARM_THICKNESS = 1.0; // arm underside at POLE_HEIGHT - ARM_THICKNESS
const double ARM_REACH = 6.2;     // arm end, from the origin
const double GUSSET_LEG = 2.0;    // the gusset's legs along the post and the arm

// The guard picture spans 2 units across a face and repeats once per unit along
// it, as on the rails. The origin offset is where the first face starts in the
// picture (t down, as the game sees it).
const double TEX_S_PER_UNIT = 0.5;
const double TEX_T_PER_UNIT = 1.0;
const double TEX_ORIGIN_S = 0.5094;
const double TEX_ORIGIN_T = 0.4848;

struct PoleFace {
    std::vector<Vec3> corners; // a convex or fan-able outline, corner 0 sees all others
    Vec3 outward;              // which way the face looks
    Vec3 texOrigin;            // the point at the texture origin offset
    Vec3 sAxis, tAxis;         // unit directions of s (across) and t (along)
};

static void pole_add_vertex(Write3dsObject& o, const PoleFace& f, Vec3 p)
{
    push_vertex(o, p);
    double s = TEX_ORIGIN_S + dot(p - f.texOrigin, f.sAxis) * TEX_S_PER_UNIT;
    double t = TEX_ORIGIN_T + dot(p - f.texOrigin, f.tAxis) * TEX_T_PER_UNIT;
    o.texCoords.push_back(float(s));
    o.texCoords.push_back(float(1.0 - t)); // stored with v up; the loader flips it back
}

// Adds one flat face as a triangle fan from corner 0, wound counter-clockwise as
// seen from its outward side whatever the order of the corners given.
static void pole_add_face(Write3dsObject& o, PoleFace f)
{
    Vec3 n = {0, 0, 0};
    for (size_t i = 1; i + 1 < f.corners.size(); i++)
        n = n + cross(f.corners[i] - f.corners[0], f.corners[i + 1] - f.corners[0]);
    if (dot(n, f.outward) < 0)
        std::reverse(f.corners.begin() + 1, f.corners.end());
    uint16_t first = uint16_t(o.vertices.size() / 3);
    for (const Vec3& p : f.corners)
        pole_add_vertex(o, f, p);
    for (size_t i = 1; i + 1 < f.corners.size(); i++) {
        o.faces.push_back(first);
        o.faces.push_back(uint16_t(first + i));
        o.faces.push_back(uint16_t(first + i + 1));
    }
}

// The side outline of post and arm at depth z, from the top outer corner.
static std::vector<Vec3> pole_outline(double z)
{
    const double h = POLE_HEIGHT, under = POLE_HEIGHT - ARM_THICKNESS;
    return {{0, h, z},
            {0, 0, z},
            {POST_WIDTH, 0, z},
            {POST_WIDTH, under, z},
            {ARM_REACH, under, z},
            {ARM_REACH, h, z}};
}

static std::vector<PoleFace> pole_faces()
{
    const double h = POLE_HEIGHT, under = POLE_HEIGHT - ARM_THICKNESS;
    const double front = POLE_DEPTH / 2, back = -POLE_DEPTH / 2;
    const double w = POST_WIDTH, reach = ARM_REACH, g = GUSSET_LEG;
    const Vec3 right = {1, 0, 0}, left = {-1, 0, 0}, up = {0, 1, 0}, down = {0, -1, 0};
    const Vec3 out = {0, 0, 1}, in = {0, 0, -1};
    // Sides: s runs across the pole's depth, t down the post or out along the arm.
    auto side = [&](Vec3 a, Vec3 b, Vec3 outward, Vec3 tAxis) {
        Vec3 dz = {0, 0, back - front};
        return PoleFace{{a, b, b + dz, a + dz}, outward, a, in, tAxis};
    };
    return {
        {pole_outline(front), out, {0, h, front}, right, down},
        {pole_outline(back), in, {0, h, back}, right, down},
        side({0, h, front}, {0, 0, front}, left, down),
        side({w, under, front}, {w, 0, front}, right, down),
        side({w, under, front}, {reach, under, front}, down, right),
        side({reach, h, front}, {reach, under, front}, right, down),
        side({0, h, front}, {reach, h, front}, up, right),
        {{{w, under - g, 0}, {w + g, under, 0}, {w, under, 0}}, out, {w, under, 0}, right, down},
        {{{w, under - g, 0}, {w + g, under, 0}, {w, under, 0}}, in, {w, under, 0}, right, down},
    };
}

static Write3dsScene pole_scene()
{
    Write3dsScene scene;
    scene.materials.push_back(
        {"Materialguar", {127, 127, 127}, {255, 255, 255}, {128, 128, 128}, "guard.png"});
    Write3dsObject cube;
    cube.name = "Cube";
    cube.material = "Materialguar";
    for (const PoleFace& f : pole_faces())
        pole_add_face(cube, f);
    scene.objects.push_back(cube);
    return scene;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_models OUTPUT_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!write3ds_save(dir + "/machine1.3ds", machine_scene()) ||
        !write3ds_save(dir + "/gatepoll.3ds", pole_scene())) {
        std::fprintf(stderr, "gen_models: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
