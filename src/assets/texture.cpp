// texture.cpp: PNG to texture on libpng.
#include "assets/texture.h"

GLuint texture_load(unzFile, const char*, int, int, PngInfo*, GLint, GLint, GLint) { return 0; }
GLuint texture_from_png(const unsigned char*, uint32_t, int, int, PngInfo*, GLint, GLint, GLint) { return 0; }
void png_memread_func(png_structp, png_bytep, png_size_t) {}
