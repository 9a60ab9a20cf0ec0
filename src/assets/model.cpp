// SPDX-License-Identifier: GPL-3.0-or-later
// model.cpp: 3DS chunk walk, normals, material lists and drawing.
#include "assets/model.h"

#include "assets/archive.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

static const size_t CHUNK_HEADER_BYTES = 6;
static const size_t COUNT_BYTES = 2;
static const size_t VERTEX_BYTES = 12;  // x, y, z floats
static const size_t TRIANGLE_BYTES = 8; // a, b, c, flags
static const size_t TEXCOORD_BYTES = 8; // u, v floats
static const size_t FACE_NUMBER_BYTES = 2;
static const size_t COLOUR_BYTES = 3; // red, green, blue of a 24-bit colour
// Triangle corners are 16-bit, so no model can address more vertices than this.
static const int32_t MODEL_MAX_VERTICES = 65536;
// Real files nest six deep; anything far deeper is damage (or an attack on the stack).
static const int CHUNK_MAX_DEPTH = 16;
// The single-precision constant nearest 1/255: 255 gives exactly 1.0.
static const float COLOUR_BYTE_SCALE = 0.003921569f;
static const float COLOUR_ALPHA = 1.0f;

enum ChunkId : uint16_t {
    CHUNK_MAIN = 0x4D4D,
    CHUNK_MESH_DATA = 0x3D3D,
    CHUNK_OBJECT = 0x4000,
    CHUNK_TRIANGLE_MESH = 0x4100,
    CHUNK_VERTEX_LIST = 0x4110,
    CHUNK_TRIANGLE_LIST = 0x4120,
    CHUNK_MATERIAL_LIST = 0x4130,
    CHUNK_TEXCOORD_LIST = 0x4140,
    CHUNK_MATERIAL = 0xAFFF,
    CHUNK_MATERIAL_NAME = 0xA000,
    CHUNK_AMBIENT = 0xA010,
    CHUNK_DIFFUSE = 0xA020,
    CHUNK_SPECULAR = 0xA030,
    CHUNK_TEXTURE_MAP = 0xA200,
    CHUNK_MAP_FILE = 0xA300,
    CHUNK_COLOUR_24 = 0x0011,
};

// State of one walk over a file: where the latest vertex and triangle lists began.
struct ChunkWalk {
    Model3ds* model;
    int32_t vertexBase; // vertexCount before the most recent vertex list
    int32_t faceBase;   // faceCount before the most recent triangle list
};

// One chunk's data, bounds-checked: data[0 .. length).
struct ChunkData {
    const unsigned char* data;
    size_t length;
};

static uint16_t read_u16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

static uint32_t read_u32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static float read_float(const unsigned char* p)
{
    uint32_t bits = read_u32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

static bool walk_run(ChunkWalk* walk, const unsigned char* bytes, size_t length, int depth);

// The zero-terminated string at the start of chunk, which must end inside it.
// *used gets its length with the zero.
static bool read_name(ChunkData chunk, std::string* name, size_t* used)
{
    const void* end = std::memchr(chunk.data, 0, chunk.length);
    if (!end)
        return false;
    size_t n = size_t(static_cast<const unsigned char*>(end) - chunk.data);
    name->assign(reinterpret_cast<const char*>(chunk.data), n);
    *used = n + 1;
    return true;
}

// The 16-bit count at offset of chunk, if that many entries of entryBytes fit after it.
static bool read_count(ChunkData chunk, size_t offset, size_t entryBytes, uint16_t* count)
{
    if (chunk.length < offset + COUNT_BYTES)
        return false;
    *count = read_u16(chunk.data + offset);
    return size_t(*count) * entryBytes <= chunk.length - offset - COUNT_BYTES;
}

static bool read_object(ChunkWalk* walk, ChunkData chunk, int depth)
{
    Model3ds* model = walk->model;
    Object3ds object = {};
    size_t used = 0;
    if (!read_name(chunk, &object.name, &used))
        return false;
    object.firstVertex = model->vertexCount;
    object.firstFace = model->faceCount;
    size_t index = model->objects.size();
    model->objects.push_back(object);
    model->objectCount = int32_t(model->objects.size());
    if (!walk_run(walk, chunk.data + used, chunk.length - used, depth + 1))
        return false;
    Object3ds& done = model->objects[index];
    done.vertexCount = model->vertexCount - done.firstVertex;
    done.faceCount = model->faceCount - done.firstFace;
    return true;
}

// Returns the bytes used, or 0 when the list does not fit its chunk.
static size_t read_vertices(ChunkWalk* walk, ChunkData chunk)
{
    Model3ds* model = walk->model;
    uint16_t n = 0;
    if (!read_count(chunk, 0, VERTEX_BYTES, &n) || model->vertexCount + n > MODEL_MAX_VERTICES)
        return 0;
    walk->vertexBase = model->vertexCount;
    const unsigned char* p = chunk.data + COUNT_BYTES;
    for (uint16_t i = 0; i < n; i++, p += VERTEX_BYTES) {
        for (int axis = 0; axis < 3; axis++)
            model->vertices.push_back(read_float(p + 4 * axis));
        model->texCoords.push_back(0.0f);
        model->texCoords.push_back(0.0f);
    }
    model->vertexCount += n;
    model->normals.resize(size_t(model->vertexCount) * 3, 0.0f);
    return COUNT_BYTES + size_t(n) * VERTEX_BYTES;
}

static bool read_triangles(ChunkWalk* walk, ChunkData chunk, int depth)
{
    Model3ds* model = walk->model;
    uint16_t n = 0;
    if (!read_count(chunk, 0, TRIANGLE_BYTES, &n))
        return false;
    const unsigned char* p = chunk.data + COUNT_BYTES;
    for (uint16_t i = 0; i < n; i++, p += TRIANGLE_BYTES) {
        for (int corner = 0; corner < 3; corner++) {
            // A corner must name a vertex that exists, as a 16-bit index.
            int32_t index = int32_t(read_u16(p + 2 * corner)) + walk->vertexBase;
            if (index >= model->vertexCount)
                return false;
            model->faces.push_back(uint16_t(index));
        }
    }
    walk->faceBase = model->faceCount;
    model->faceCount += n;
    // Triangles no material list names keep material 0.
    model->faceMaterials.resize(size_t(model->faceCount), 0);
    size_t used = COUNT_BYTES + size_t(n) * TRIANGLE_BYTES;
    return walk_run(walk, chunk.data + used, chunk.length - used, depth + 1);
}

static bool read_face_materials(ChunkWalk* walk, ChunkData chunk)
{
    Model3ds* model = walk->model;
    std::string name;
    size_t used = 0;
    uint16_t n = 0;
    if (!read_name(chunk, &name, &used) || !read_count(chunk, used, FACE_NUMBER_BYTES, &n))
        return false;
    size_t material = 0;
    while (material < model->materials.size() && model->materials[material].name != name)
        material++;
    if (material == model->materials.size())
        return false;
    const unsigned char* p = chunk.data + used + COUNT_BYTES;
    for (uint16_t i = 0; i < n; i++, p += FACE_NUMBER_BYTES) {
        // Numbers count from the current triangle list and must stay inside it.
        int32_t face = walk->faceBase + read_u16(p);
        if (face >= model->faceCount)
            return false;
        model->faceMaterials[size_t(face)] = uint32_t(material);
    }
    return true;
}

// Returns the bytes used, or 0 when the list does not fit its chunk.
static size_t read_texcoords(ChunkWalk* walk, ChunkData chunk)
{
    Model3ds* model = walk->model;
    uint16_t n = 0;
    if (!read_count(chunk, 0, TEXCOORD_BYTES, &n))
        return 0;
    const unsigned char* p = chunk.data + COUNT_BYTES;
    for (uint16_t i = 0; i < n; i++, p += TEXCOORD_BYTES) {
        int32_t vertex = walk->vertexBase + i;
        if (vertex >= model->vertexCount)
            continue;
        model->texCoords[size_t(vertex) * 2] = read_float(p);
        model->texCoords[size_t(vertex) * 2 + 1] = 1.0f - read_float(p + 4);
    }
    return COUNT_BYTES + size_t(n) * TEXCOORD_BYTES;
}

// A colour chunk must open with a 24-bit colour sub-chunk; only its bytes count.
static bool read_colour(ChunkData chunk, float* rgba)
{
    if (chunk.length < CHUNK_HEADER_BYTES + COLOUR_BYTES || read_u16(chunk.data) != CHUNK_COLOUR_24)
        return false;
    for (int i = 0; i < 3; i++)
        rgba[i] = float(chunk.data[CHUNK_HEADER_BYTES + i]) * COLOUR_BYTE_SCALE;
    rgba[3] = COLOUR_ALPHA;
    return true;
}

static void add_material(Model3ds* model)
{
    Material3ds material = {};
    material.hasTextureFile = false;
    material.triangleCount = 0;
    material.textureId = 0;
    model->materials.push_back(material);
    model->materialCount = int32_t(model->materials.size());
}

// Chunks that fill in the latest material; outside a material they are damage.
static bool read_material_part(Model3ds* model, uint16_t id, ChunkData chunk)
{
    if (model->materials.empty())
        return false;
    Material3ds& material = model->materials.back();
    size_t used = 0;
    switch (id) {
    case CHUNK_MATERIAL_NAME:
        return read_name(chunk, &material.name, &used);
    case CHUNK_AMBIENT:
        return read_colour(chunk, material.ambient);
    case CHUNK_DIFFUSE:
        return read_colour(chunk, material.diffuse);
    case CHUNK_SPECULAR:
        return read_colour(chunk, material.specular);
    case CHUNK_MAP_FILE:
        material.hasTextureFile = read_name(chunk, &material.textureFile, &used);
        return material.hasTextureFile;
    default:
        return false;
    }
}

// Acts on one chunk; *next gets the bytes of data the walk moves past (the list
// chunks stop right after their entries).
static bool read_chunk(ChunkWalk* walk, uint16_t id, ChunkData chunk, int depth, size_t* next)
{
    *next = chunk.length;
    switch (id) {
    case CHUNK_MAIN:
    case CHUNK_MESH_DATA:
    case CHUNK_TRIANGLE_MESH:
    case CHUNK_TEXTURE_MAP:
        return walk_run(walk, chunk.data, chunk.length, depth + 1);
    case CHUNK_OBJECT:
        return read_object(walk, chunk, depth);
    case CHUNK_VERTEX_LIST:
        *next = read_vertices(walk, chunk);
        return *next != 0;
    case CHUNK_TRIANGLE_LIST:
        return read_triangles(walk, chunk, depth);
    case CHUNK_MATERIAL_LIST:
        return read_face_materials(walk, chunk);
    case CHUNK_TEXCOORD_LIST:
        *next = read_texcoords(walk, chunk);
        return *next != 0;
    case CHUNK_MATERIAL:
        add_material(walk->model);
        return walk_run(walk, chunk.data, chunk.length, depth + 1);
    case CHUNK_MATERIAL_NAME:
    case CHUNK_AMBIENT:
    case CHUNK_DIFFUSE:
    case CHUNK_SPECULAR:
    case CHUNK_MAP_FILE:
        return read_material_part(walk->model, id, chunk);
    default:
        return true; // version, scale, smoothing groups, keyframes...: not ours
    }
}

static bool walk_run(ChunkWalk* walk, const unsigned char* bytes, size_t length, int depth)
{
    if (depth > CHUNK_MAX_DEPTH)
        return false;
    size_t at = 0;
    while (at < length) {
        if (length - at < CHUNK_HEADER_BYTES)
            return false;
        uint16_t id = read_u16(bytes + at);
        uint32_t chunkLength = read_u32(bytes + at + 2);
        if (chunkLength < CHUNK_HEADER_BYTES || chunkLength > length - at)
            return false;
        ChunkData chunk = {bytes + at + CHUNK_HEADER_BYTES, chunkLength - CHUNK_HEADER_BYTES};
        size_t next = 0;
        if (!read_chunk(walk, id, chunk, depth, &next))
            return false;
        at += CHUNK_HEADER_BYTES + next;
    }
    return true;
}

bool model_read_chunks(Model3ds* model, const unsigned char* bytes, size_t length)
{
    ChunkWalk walk = {model, model->vertexCount, model->faceCount};
    return walk_run(&walk, bytes, length, 0);
}

Model3ds* model_parse(const unsigned char* bytes, size_t length)
{
    Model3ds* model = new Model3ds();
    if (!model_read_chunks(model, bytes, length)) {
        delete model;
        return nullptr;
    }
    model_smooth_normals(model);
    model_build_material_lists(model);
    return model;
}

Model3ds* model_load(unzFile archive, const char* name)
{
    unsigned long length = 0;
    char* bytes = archive_read_required(archive, name, &length);
    Model3ds* model = model_parse(reinterpret_cast<const unsigned char*>(bytes), length);
    std::free(bytes);
    return model;
}

static void normalise(float* v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A degenerate triangle or an unused vertex has no direction: leave it zero.
    if (length <= 0.0f)
        return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void model_smooth_normals(Model3ds* model)
{
    model->normals.assign(size_t(model->vertexCount) * 3, 0.0f);
    const float* v = model->vertices.data();
    for (int32_t t = 0; t < model->faceCount; t++) {
        const uint16_t* corner = &model->faces[size_t(t) * 3];
        const float* a = v + corner[0] * 3;
        const float* b = v + corner[1] * 3;
        const float* c = v + corner[2] * 3;
        float e[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        float f[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
        float n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2],
                      e[0] * f[1] - e[1] * f[0]};
        normalise(n);
        for (int k = 0; k < 3; k++) {
            float* normal = &model->normals[size_t(corner[k]) * 3];
            normal[0] += n[0];
            normal[1] += n[1];
            normal[2] += n[2];
        }
    }
    for (int32_t i = 0; i < model->vertexCount; i++)
        normalise(&model->normals[size_t(i) * 3]);
}

void model_build_material_lists(Model3ds* model)
{
    model->faceMaterials.resize(size_t(model->faceCount), 0);
    for (size_t m = 0; m < model->materials.size(); m++) {
        Material3ds& material = model->materials[m];
        material.triangles.clear();
        material.triangles.reserve(size_t(model->faceCount) * 3);
        for (int32_t t = 0; t < model->faceCount; t++) {
            if (model->faceMaterials[size_t(t)] != m)
                continue;
            const uint16_t* corner = &model->faces[size_t(t) * 3];
            material.triangles.insert(material.triangles.end(), corner, corner + 3);
        }
        material.triangles.shrink_to_fit();
        material.triangleCount = uint16_t(material.triangles.size() / 3);
    }
}

bool model_set_texture(Model3ds* model, const char* textureFile, GLuint textureId)
{
    if (!model)
        return false;
    for (Material3ds& material : model->materials) {
        if (!material.hasTextureFile || material.textureFile != textureFile)
            continue;
        material.textureId = textureId;
        return true;
    }
    return false;
}

// A material colour with its opacity replaced.
static const float* model_faded(const float colour[4], float alpha, float out[4])
{
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
    out[3] = alpha;
    return out;
}

void model_draw(const Model3ds* model, float alpha)
{
    if (!model)
        return;
    glVertexPointer(3, GL_FLOAT, 0, model->vertices.data());
    glNormalPointer(GL_FLOAT, 0, model->normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, model->texCoords.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (const Material3ds& material : model->materials) {
        // Lit colours take their opacity from the diffuse colour alone.
        float faded[4];
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE,
                     alpha >= 1 ? material.diffuse : model_faded(material.diffuse, alpha, faded));
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material.specular);
        if (material.textureId != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, material.textureId);
        }
        glDrawElements(GL_TRIANGLES, GLsizei(material.triangleCount) * 3, GL_UNSIGNED_SHORT,
                       material.triangles.data());
        glDisable(GL_TEXTURE_2D);
    }
    // Whatever is lit next without its own material sees what an opaque draw leaves.
    if (alpha < 1 && !model->materials.empty())
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, model->materials.back().diffuse);
}
