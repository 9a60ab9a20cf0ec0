// SPDX-License-Identifier: GPL-3.0-or-later
// model.h: the 3DS subset the game's meshes use, and their drawing.
#pragma once

#include <GL/gl.h>
#include <minizip/unzip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
struct Material3ds {
    std::string name;
    float diffuse[4];
    float ambient[4];
    float specular[4];
    bool hasTextureFile;             // false: no texture map
    std::string textureFile;         // the texture map's file name
    std::vector<uint16_t> triangles; // 3 vertex indices per triangle of this material
    uint16_t triangleCount;
    GLuint textureId; // 0 for none; set only by model_set_texture
};

struct Object3ds {
    std::string name;
    int32_t firstVertex;
    int32_t firstFace;
    int32_t vertexCount;
    int32_t faceCount;
};

struct Model3ds {
    std::vector<float> vertices;         // x, y, z per vertex
    std::vector<uint16_t> faces;         // 3 indices per triangle
    std::vector<float> normals;          // unit normal per vertex
    std::vector<uint32_t> faceMaterials; // material index per triangle
    std::vector<float> texCoords;        // u, v per vertex
    std::vector<Material3ds> materials;
    std::vector<Object3ds> objects;
    int32_t objectCount;
    int32_t faceCount;
    int32_t materialCount;
    int32_t vertexCount;
};

// ---- Loading ------------------------------------------------------------------
// The model of archive member name, or null when it does not parse; ends the
// program if the member is missing. Models are never released.
Model3ds* model_load(unzFile archive, const char* name);
Model3ds* model_parse(const unsigned char* bytes, size_t length);
bool model_read_chunks(Model3ds* model, const unsigned char* bytes, size_t length);
void model_smooth_normals(Model3ds* model);
void model_build_material_lists(Model3ds* model);
bool model_set_texture(Model3ds* model, const char* textureFile, GLuint textureId);

// ---- Drawing ------------------------------------------------------------------
// Draws at the current modelview; a null model draws nothing. Below 1, alpha
// replaces the materials' opacity (the caller sets up blending); the GL material
// is left as an opaque draw leaves it.
void model_draw(const Model3ds* model, float alpha = 1);
