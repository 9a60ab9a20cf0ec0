// SPDX-License-Identifier: GPL-3.0-or-later
// write3ds.h: a small writer of 3DS files (the chunks our meshes need), header-only.
// A chunk is a 2-byte id and a 4-byte length that counts its own 6 header bytes,
// both little-endian; a chunk is opened, filled and closed, and closing patches
// the length, so nested chunks come out with exact lengths.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// ---- Chunk ids ----------------------------------------------------------------
enum : uint16_t {
    CHUNK_MAIN = 0x4D4D,
    CHUNK_VERSION = 0x0002,
    CHUNK_COLOR_24 = 0x0011,
    CHUNK_PERCENT_INT = 0x0030,
    CHUNK_MASTER_SCALE = 0x0100,
    CHUNK_MESH_DATA = 0x3D3D,
    CHUNK_MESH_VERSION = 0x3D3E,
    CHUNK_OBJECT = 0x4000,
    CHUNK_TRIANGLE_MESH = 0x4100,
    CHUNK_VERTEX_LIST = 0x4110,
    CHUNK_FACE_LIST = 0x4120,
    CHUNK_FACE_MATERIAL = 0x4130,
    CHUNK_TEXCOORD_LIST = 0x4140,
    CHUNK_LOCAL_AXES = 0x4160,
    CHUNK_MATERIAL = 0xAFFF,
    CHUNK_MATERIAL_NAME = 0xA000,
    CHUNK_AMBIENT = 0xA010,
    CHUNK_DIFFUSE = 0xA020,
    CHUNK_SPECULAR = 0xA030,
    CHUNK_TEXTURE_MAP = 0xA200,
    CHUNK_MAP_FILE = 0xA300,
};

const uint32_t WRITE3DS_FILE_VERSION = 3;
const uint16_t WRITE3DS_EDGES_VISIBLE = 7; // face flags: all three edges shown
const uint16_t WRITE3DS_FULL_PERCENT = 100;

// ---- Scene description ----------------------------------------------------------
struct Rgb24 {
    uint8_t r, g, b;
};

struct Write3dsMaterial {
    std::string name;
    Rgb24 ambient, diffuse, specular;
    std::string textureFile; // empty: no texture map
};

// One named object. Without faces it is written as a bare vertex list (a marker).
struct Write3dsObject {
    std::string name;
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<float> texCoords; // u, v per vertex as stored (v up); empty: none
    std::vector<uint16_t> faces;  // 3 indices per triangle, into this object's vertices
    std::string material;         // names every face
};

struct Write3dsScene {
    std::vector<Write3dsMaterial> materials;
    std::vector<Write3dsObject> objects;
};

// ---- Little-endian writers ------------------------------------------------------
struct Write3dsBuffer {
    std::vector<uint8_t> bytes;
    std::vector<size_t> open; // offsets of the chunks not yet closed
};

inline void write3ds_u8(Write3dsBuffer& out, uint8_t v)
{
    out.bytes.push_back(v);
}

inline void write3ds_u16(Write3dsBuffer& out, uint16_t v)
{
    write3ds_u8(out, uint8_t(v & 0xFF));
    write3ds_u8(out, uint8_t(v >> 8));
}

inline void write3ds_u32(Write3dsBuffer& out, uint32_t v)
{
    write3ds_u16(out, uint16_t(v & 0xFFFF));
    write3ds_u16(out, uint16_t(v >> 16));
}

inline void write3ds_f32(Write3dsBuffer& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    write3ds_u32(out, bits);
}

inline void write3ds_string(Write3dsBuffer& out, const std::string& s)
{
    out.bytes.insert(out.bytes.end(), s.begin(), s.end());
    write3ds_u8(out, 0);
}

inline void write3ds_begin(Write3dsBuffer& out, uint16_t id)
{
    out.open.push_back(out.bytes.size());
    write3ds_u16(out, id);
    write3ds_u32(out, 0); // patched by write3ds_end
}

inline void write3ds_end(Write3dsBuffer& out)
{
    size_t start = out.open.back();
    out.open.pop_back();
    uint32_t length = uint32_t(out.bytes.size() - start);
    for (int i = 0; i < 4; i++)
        out.bytes[start + 2 + i] = uint8_t(length >> (8 * i));
}

// ---- Chunks -----------------------------------------------------------------------
inline void write3ds_u32_chunk(Write3dsBuffer& out, uint16_t id, uint32_t v)
{
    write3ds_begin(out, id);
    write3ds_u32(out, v);
    write3ds_end(out);
}

inline void write3ds_colour(Write3dsBuffer& out, uint16_t id, Rgb24 c)
{
    write3ds_begin(out, id);
    write3ds_begin(out, CHUNK_COLOR_24);
    write3ds_u8(out, c.r);
    write3ds_u8(out, c.g);
    write3ds_u8(out, c.b);
    write3ds_end(out);
    write3ds_end(out);
}

inline void write3ds_material(Write3dsBuffer& out, const Write3dsMaterial& m)
{
    write3ds_begin(out, CHUNK_MATERIAL);
    write3ds_begin(out, CHUNK_MATERIAL_NAME);
    write3ds_string(out, m.name);
    write3ds_end(out);
    write3ds_colour(out, CHUNK_AMBIENT, m.ambient);
    write3ds_colour(out, CHUNK_DIFFUSE, m.diffuse);
    write3ds_colour(out, CHUNK_SPECULAR, m.specular);
    if (!m.textureFile.empty()) {
        write3ds_begin(out, CHUNK_TEXTURE_MAP);
        write3ds_begin(out, CHUNK_PERCENT_INT);
        write3ds_u16(out, WRITE3DS_FULL_PERCENT);
        write3ds_end(out);
        write3ds_begin(out, CHUNK_MAP_FILE);
        write3ds_string(out, m.textureFile);
        write3ds_end(out);
        write3ds_end(out);
    }
    write3ds_end(out);
}

inline void write3ds_float_list(Write3dsBuffer& out, uint16_t id, const std::vector<float>& v,
                                size_t perEntry)
{
    write3ds_begin(out, id);
    write3ds_u16(out, uint16_t(v.size() / perEntry));
    for (float f : v)
        write3ds_f32(out, f);
    write3ds_end(out);
}

// Identity axes at the origin: the vertices are already in the object's frame.
inline void write3ds_local_axes(Write3dsBuffer& out)
{
    static const float IDENTITY[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    write3ds_begin(out, CHUNK_LOCAL_AXES);
    for (float f : IDENTITY)
        write3ds_f32(out, f);
    write3ds_end(out);
}

// The face list, with one material list naming every face.
inline void write3ds_faces(Write3dsBuffer& out, const Write3dsObject& o)
{
    uint16_t count = uint16_t(o.faces.size() / 3);
    write3ds_begin(out, CHUNK_FACE_LIST);
    write3ds_u16(out, count);
    for (size_t i = 0; i < o.faces.size(); i += 3) {
        write3ds_u16(out, o.faces[i]);
        write3ds_u16(out, o.faces[i + 1]);
        write3ds_u16(out, o.faces[i + 2]);
        write3ds_u16(out, WRITE3DS_EDGES_VISIBLE);
    }
    write3ds_begin(out, CHUNK_FACE_MATERIAL);
    write3ds_string(out, o.material);
    write3ds_u16(out, count);
    for (uint16_t f = 0; f < count; f++)
        write3ds_u16(out, f);
    write3ds_end(out);
    write3ds_end(out);
}

inline void write3ds_object(Write3dsBuffer& out, const Write3dsObject& o)
{
    write3ds_begin(out, CHUNK_OBJECT);
    write3ds_string(out, o.name);
    write3ds_begin(out, CHUNK_TRIANGLE_MESH);
    write3ds_float_list(out, CHUNK_VERTEX_LIST, o.vertices, 3);
    if (!o.texCoords.empty())
        write3ds_float_list(out, CHUNK_TEXCOORD_LIST, o.texCoords, 2);
    if (!o.faces.empty()) {
        write3ds_local_axes(out);
        write3ds_faces(out, o);
    }
    write3ds_end(out);
    write3ds_end(out);
}

// The whole file: version, then the mesh data with materials before the objects.
inline std::vector<uint8_t> write3ds_scene(const Write3dsScene& scene)
{
    const float MASTER_SCALE = 1.0f;
    Write3dsBuffer out;
    write3ds_begin(out, CHUNK_MAIN);
    write3ds_u32_chunk(out, CHUNK_VERSION, WRITE3DS_FILE_VERSION);
    write3ds_begin(out, CHUNK_MESH_DATA);
    write3ds_u32_chunk(out, CHUNK_MESH_VERSION, WRITE3DS_FILE_VERSION);
    for (const Write3dsMaterial& m : scene.materials)
        write3ds_material(out, m);
    write3ds_begin(out, CHUNK_MASTER_SCALE);
    write3ds_f32(out, MASTER_SCALE);
    write3ds_end(out);
    for (const Write3dsObject& o : scene.objects)
        write3ds_object(out, o);
    write3ds_end(out);
    write3ds_end(out);
    return out.bytes;
}

inline bool write3ds_save(const std::string& path, const Write3dsScene& scene)
{
    std::vector<uint8_t> bytes = write3ds_scene(scene);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
