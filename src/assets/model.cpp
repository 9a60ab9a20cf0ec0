// model.cpp: 3DS chunk walk, normals, material lists and drawing.
#include "assets/model.h"

Model3ds* model_load(unzFile, const char*) { return nullptr; }
Model3ds* model_parse(const unsigned char*, size_t) { return nullptr; }
bool model_read_chunks(Model3ds*, const unsigned char*, size_t) { return false; }
void model_smooth_normals(Model3ds*) {}
void model_build_material_lists(Model3ds*) {}
bool model_set_texture(Model3ds*, const char*, GLuint) { return false; }
void model_draw(const Model3ds*) {}
