// SPDX-License-Identifier: GPL-3.0-or-later
// test_model_files.cpp: the two meshes in the linked archive, read chunk by chunk
// with a small reader of their own (not the game's loader): structure, names,
// counts, materials, the engine markers, the pole's texture coordinates, and a
// machine hull that is closed and wound counter-clockwise from outside.
#include "assets/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct FileMaterial {
    std::string name;
    int colours[3][3]; // ambient, diffuse, specular; -1 where missing
    std::string textureFile;
};

struct FileObject {
    std::string name;
    std::vector<float> vertices;            // x, y, z
    std::vector<float> texCoords;           // u, v as stored
    std::vector<uint16_t> faces;            // a, b, c
    std::vector<std::string> faceMaterials; // per face; empty where none names it
};

struct FileModel {
    std::vector<FileMaterial> materials;
    std::vector<FileObject> objects;
    bool materialAfterObject = false;
};

struct Span {
    const unsigned char* p;
    size_t n;
};

uint16_t u16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t u32(const unsigned char* p)
{
    return uint32_t(u16(p)) | uint32_t(u16(p + 2)) << 16;
}

float f32(const unsigned char* p)
{
    uint32_t bits = u32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A zero-terminated string at the start of s; false when it has no terminator.
bool take_string(Span& s, std::string& out)
{
    const void* end = std::memchr(s.p, 0, s.n);
    if (!end)
        return false;
    size_t len = static_cast<const unsigned char*>(end) - s.p;
    out.assign(reinterpret_cast<const char*>(s.p), len);
    s = {s.p + len + 1, s.n - len - 1};
    return true;
}

// A list of count entries of entrySize bytes; the rest of the chunk is left in s.
bool take_list(Span& s, size_t entrySize, size_t& count, const unsigned char*& entries)
{
    if (s.n < 2)
        return false;
    count = u16(s.p);
    if (s.n < 2 + count * entrySize)
        return false;
    entries = s.p + 2;
    s = {s.p + 2 + count * entrySize, s.n - 2 - count * entrySize};
    return true;
}

bool read_run(FileModel& m, Span run);

bool read_colour(FileMaterial& mat, int which, Span data)
{
    if (data.n < 9 || u16(data.p) != 0x0011 || u32(data.p + 2) != 9 || data.n != 9)
        return false;
    for (int c = 0; c < 3; c++)
        mat.colours[which][c] = data.p[6 + c];
    return true;
}

bool read_face_materials(FileModel& m, Span data)
{
    std::string name;
    size_t count;
    const unsigned char* entries;
    if (!take_string(data, name) || !take_list(data, 2, count, entries) || data.n != 0)
        return false;
    FileObject& o = m.objects.back();
    for (size_t i = 0; i < count; i++) {
        uint16_t f = u16(entries + 2 * i);
        if (f >= o.faceMaterials.size() || !o.faceMaterials[f].empty())
            return false; // out of range, or named twice
        o.faceMaterials[f] = name;
    }
    return true;
}

bool read_list(FileModel& m, uint16_t id, Span data)
{
    size_t count;
    const unsigned char* e;
    FileObject& o = m.objects.back();
    if (id == 0x4110) {
        if (!take_list(data, 12, count, e))
            return false;
        for (size_t i = 0; i < 3 * count; i++)
            o.vertices.push_back(f32(e + 4 * i));
        return data.n == 0;
    }
    if (id == 0x4140) {
        if (!take_list(data, 8, count, e))
            return false;
        for (size_t i = 0; i < 2 * count; i++)
            o.texCoords.push_back(f32(e + 4 * i));
        return data.n == 0;
    }
    // faces: a, b, c, flags each, then the material lists
    if (!take_list(data, 8, count, e))
        return false;
    for (size_t i = 0; i < count; i++)
        for (int k = 0; k < 3; k++)
            o.faces.push_back(u16(e + 8 * i + 2 * k));
    o.faceMaterials.resize(count);
    return read_run(m, data);
}

bool read_chunk(FileModel& m, uint16_t id, Span data)
{
    std::string name;
    switch (id) {
    case 0x4D4D:
    case 0x3D3D:
    case 0x4100:
    case 0xA200:
        return read_run(m, data);
    case 0xAFFF:
        m.materials.push_back({"", {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}, ""});
        m.materialAfterObject |= !m.objects.empty();
        return read_run(m, data);
    case 0xA000:
    case 0xA300:
        if (m.materials.empty() || !take_string(data, name) || data.n != 0)
            return false;
        (id == 0xA000 ? m.materials.back().name : m.materials.back().textureFile) = name;
        return true;
    case 0xA010:
    case 0xA020:
    case 0xA030:
        return !m.materials.empty() && read_colour(m.materials.back(), (id - 0xA010) / 0x10, data);
    case 0x4000:
        if (!take_string(data, name))
            return false;
        m.objects.push_back({name, {}, {}, {}, {}});
        return read_run(m, data);
    case 0x4110:
    case 0x4120:
    case 0x4140:
        return !m.objects.empty() && read_list(m, id, data);
    case 0x4130:
        return !m.objects.empty() && read_face_materials(m, data);
    default:
        return true; // version, scale, local axes and the like
    }
}

// Every chunk must fit its run exactly: no overrun, no bytes left over.
bool read_run(FileModel& m, Span run)
{
    while (run.n > 0) {
        if (run.n < 6)
            return false;
        uint16_t id = u16(run.p);
        uint32_t length = u32(run.p + 2);
        if (length < 6 || length > run.n)
            return false;
        if (!read_chunk(m, id, {run.p + 6, length - 6}))
            return false;
        run = {run.p + length, run.n - length};
    }
    return true;
}

// The member parsed; a single top-level main chunk spanning the whole file.
bool read_member(const char* member, FileModel& m)
{
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* bytes = archive_read_file(archive, member, &length);
    archive_close(archive);
    if (!bytes)
        return false;
    const unsigned char* p = reinterpret_cast<unsigned char*>(bytes);
    bool ok =
        length >= 6 && u16(p) == 0x4D4D && u32(p + 2) == length && read_run(m, {p, size_t(length)});
    std::free(bytes);
    return ok;
}

struct Vec {
    double x, y, z;
};

Vec vertex(const FileObject& o, int i)
{
    return {o.vertices[3 * i], o.vertices[3 * i + 1], o.vertices[3 * i + 2]};
}

Vec sub(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct MemberExpectation {
    const char* member;
    std::vector<std::string> objectNames;
    std::vector<size_t> vertexCounts;
    std::vector<size_t> faceCounts;
    const char* materialName;
    const char* textureFile; // "" for none
    bool texCoords;          // the meshed object carries one per vertex
};

const MemberExpectation MEMBERS[] = {
    {"machine1.3ds",
     {"eng.001", "eng.000", "machine"},
     {1, 1, 12},
     {0, 0, 20},
     "Material.001",
     "",
     false},
    {"gatepoll.3ds", {"Cube"}, {38}, {20}, "Materialguar", "guard.png", true},
};

} // namespace

TEST(ModelFiles, MembersHaveTheirObjectsMaterialsAndCounts)
{
    for (const MemberExpectation& e : MEMBERS) {
        SCOPED_TRACE(e.member);
        FileModel m;
        ASSERT_TRUE(read_member(e.member, m));
        EXPECT_FALSE(m.materialAfterObject);
        ASSERT_EQ(m.materials.size(), 1u);
        EXPECT_EQ(m.materials[0].name, e.materialName);
        EXPECT_EQ(m.materials[0].textureFile, e.textureFile);
        ASSERT_EQ(m.objects.size(), e.objectNames.size());
        for (size_t i = 0; i < m.objects.size(); i++) {
            const FileObject& o = m.objects[i];
            EXPECT_EQ(o.name, e.objectNames[i]);
            EXPECT_EQ(o.vertices.size(), 3 * e.vertexCounts[i]);
            EXPECT_EQ(o.faces.size(), 3 * e.faceCounts[i]);
            EXPECT_EQ(o.texCoords.size(),
                      e.texCoords && e.faceCounts[i] ? o.vertices.size() / 3 * 2 : 0u);
            for (const std::string& name : o.faceMaterials)
                EXPECT_EQ(name, e.materialName); // every triangle named, once
            for (uint16_t index : o.faces)
                EXPECT_LT(index, o.vertices.size() / 3);
        }
    }
}

TEST(ModelFiles, MachineMaterialColoursAre24Bit)
{
    FileModel m;
    ASSERT_TRUE(read_member("machine1.3ds", m));
    ASSERT_EQ(m.materials.size(), 1u);
    const int expected[3][3] = {{127, 102, 102}, {255, 204, 204}, {255, 255, 255}};
    for (int which = 0; which < 3; which++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(m.materials[0].colours[which][c], expected[which][c]) << which << "," << c;
}

TEST(ModelFiles, MachineEnginesSitMirroredAtTheRear)
{
    FileModel m;
    ASSERT_TRUE(read_member("machine1.3ds", m));
    ASSERT_EQ(m.objects.size(), 3u);
    ASSERT_EQ(m.objects[0].vertices.size(), 3u);
    ASSERT_EQ(m.objects[1].vertices.size(), 3u);
    const float left[3] = {0.533f, 0.3485f, 0.0378f};
    const float right[3] = {-0.533f, 0.3485f, 0.0378f};
    for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(m.objects[0].vertices[k], left[k]);
        EXPECT_FLOAT_EQ(m.objects[1].vertices[k], right[k]);
    }
    // The hull: nose along -z a few units out, rear near z 0 just ahead of the engines.
    const FileObject& hull = m.objects[2];
    float minZ = 0, maxZ = -100;
    for (size_t i = 2; i < hull.vertices.size(); i += 3) {
        minZ = std::min(minZ, hull.vertices[i]);
        maxZ = std::max(maxZ, hull.vertices[i]);
    }
    EXPECT_LT(minZ, -3.0f);
    EXPECT_GT(minZ, -4.5f);
    EXPECT_NEAR(maxZ, 0.0f, 0.05f);
    EXPECT_LT(maxZ, left[2]);
}

TEST(ModelFiles, MachineHullIsClosedAndFacesOutward)
{
    FileModel m;
    ASSERT_TRUE(read_member("machine1.3ds", m));
    ASSERT_EQ(m.objects.size(), 3u);
    const FileObject& hull = m.objects[2];
    int n = int(hull.vertices.size() / 3);
    ASSERT_GT(n, 0);
    Vec centroid = {0, 0, 0};
    for (int i = 0; i < n; i++) {
        Vec v = vertex(hull, i);
        centroid = {centroid.x + v.x / n, centroid.y + v.y / n, centroid.z + v.z / n};
    }
    // Consistent winding on a closed surface: each directed edge exactly once,
    // and its reverse exactly once.
    std::map<std::pair<int, int>, int> edges;
    for (size_t f = 0; f < hull.faces.size(); f += 3) {
        int a = hull.faces[f], b = hull.faces[f + 1], c = hull.faces[f + 2];
        edges[{a, b}]++;
        edges[{b, c}]++;
        edges[{c, a}]++;
        Vec va = vertex(hull, a), vb = vertex(hull, b), vc = vertex(hull, c);
        Vec normal = cross(sub(vb, va), sub(vc, va));
        Vec middle = {(va.x + vb.x + vc.x) / 3, (va.y + vb.y + vc.y) / 3, (va.z + vb.z + vc.z) / 3};
        EXPECT_GT(dot(normal, sub(middle, centroid)), 0.0) << "face " << f / 3;
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
        auto back = edges.find({edge.second, edge.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1)
            << edge.first << "->" << edge.second << " has no partner";
    }
}

TEST(ModelFiles, PoleTexturesFromTheGuardPictureAndReachesOverTheRoad)
{
    FileModel m;
    ASSERT_TRUE(read_member("gatepoll.3ds", m));
    ASSERT_EQ(m.objects.size(), 1u);
    const FileObject& pole = m.objects[0];
    ASSERT_GE(pole.texCoords.size(), 2u);
    // The game flips v in single precision.
    EXPECT_NEAR(pole.texCoords[0], 0.5094f, 1e-4f);
    EXPECT_NEAR(1.0f - pole.texCoords[1], 0.4848f, 1e-4f);
    bool tiles = false;
    for (float c : pole.texCoords)
        tiles |= c < 0.0f || c > 1.0f;
    EXPECT_TRUE(tiles);
    // Stands at its origin, rises above the banner's top (15 up) and reaches in
    // about 6 units, to the banner's side.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i < pole.vertices.size(); i++) {
        lo[i % 3] = std::min(lo[i % 3], pole.vertices[i]);
        hi[i % 3] = std::max(hi[i % 3], pole.vertices[i]);
    }
    EXPECT_FLOAT_EQ(lo[0], 0.0f);
    EXPECT_NEAR(hi[0], 6.0f, 0.5f);
    EXPECT_FLOAT_EQ(lo[1], 0.0f);
    EXPECT_GT(hi[1], 15.0f);
    EXPECT_LT(lo[2], 0.0f);
    EXPECT_GT(hi[2], 0.0f);
}
