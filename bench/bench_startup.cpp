// SPDX-License-Identifier: GPL-3.0-or-later
// bench_startup.cpp: start-up to the first drawn frame (every asset loaded, the
// intro's first frame drawn) against libpng and libvorbisfile alone decoding the
// members that start-up decodes (every picture and sound effect; the music is
// streamed later). Off-screen (OSMesa) with SDL's dummy audio driver.
#include "app.h"
#include "assets/archive.h"
#include "assets/catalogue.h"
#include "intro.h"
#include "offscreen_game.h"
#include "core/race.h"
#include "support/gl_offscreen.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A read cursor over bytes the caller owns, standing in for a file in both decoders; position
// counts what has been consumed and never passes size.
struct Memory {
    const char* bytes;
    size_t size, position;
};

// Follows fread's contract: copies what is left when less than asked, and returns whole items.
// With size 1, count 8192 and 100 bytes left it returns 100, then 0, which libvorbisfile takes as
// the end.
size_t ogg_read(void* out, size_t size, size_t count, void* source)
{
    Memory* m = static_cast<Memory*>(source);
    size_t n = std::min(size * count, m->size - m->position);
    std::memcpy(out, m->bytes + m->position, n);
    m->position += n;
    return size ? n / size : 0;
}

// Decodes the whole stream into a scratch buffer that each pass overwrites, and returns the PCM
// bytes produced, or 0 if the stream won't open.
long decode_ogg(const char* bytes, size_t size)
{
    Memory m = {bytes, size, 0};
    OggVorbis_File file;
    // With no seek callback libvorbisfile reads straight through as a stream; with no close
    // callback the bytes stay the caller's to free.
    ov_callbacks callbacks = {ogg_read, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&m, &file, nullptr, 0, callbacks) != 0)
        return 0;
    char pcm[8192];
    long total = 0, n;
    int section;
    // ov_read gives 0 at the end and a negative number on an error, so either one stops the loop.
    while ((n = ov_read(&file, pcm, sizeof pcm, 0, 1, 0, &section)) > 0)
        total += n;
    ov_clear(&file);
    return total;
}

// libpng expects exactly n bytes or no return at all: png_error jumps back to the setjmp in
// decode_png.
void png_read_memory(png_structp png, png_bytep out, png_size_t n)
{
    Memory* m = static_cast<Memory*>(png_get_io_ptr(png));
    if (m->position + n > m->size)
        png_error(png, "overrun");
    std::memcpy(out, m->bytes + m->position, n);
    m->position += n;
}

// Returns the size of the decoded pixels, or 0 if libpng reports an error on the way.
size_t decode_png(const char* bytes, size_t size)
{
    Memory m = {bytes, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<unsigned char> pixels; // sized before setjmp can return here
    size_t result = 0;
    // The first pass gets 0 here; an error inside libpng arrives a second time with a non-zero
    // value and skips to the clean-up.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &m, png_read_memory);
        png_read_info(png, info);
        png_uint_32 h = png_get_image_height(png, info);
        size_t row = png_get_rowbytes(png, info);
        pixels.resize(row * h);
        std::vector<png_bytep> rows(h);
        // Each entry points into the one pixel buffer, which must not be resized until the image
        // is read.
        for (png_uint_32 y = 0; y < h; y++)
            rows[y] = &pixels[y * row];
        png_read_image(png, rows.data());
        result = pixels.size();
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

// The length test comes first because s.size() - n is unsigned and would wrap for a shorter
// string.
bool ends_with(const std::string& s, const char* tail)
{
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    bench_offscreen_game();
    for (auto _ : state) {
        assets_load();
        app_mode_reset();
        intro_enter();
        app_frame_step();
        // Waits until the drawing is done, so that its cost falls inside the iteration.
        glFinish();
    }
}

// Opening the archive, walking it and reading each member are timed along with the decoding.
void BM_DecodeOnly(benchmark::State& state)
{
    bench_offscreen_game();
    for (auto _ : state) {
        unzFile archive = archive_open();
        size_t decoded = 0;
        for (int r = unzGoToFirstFile(archive); r == UNZ_OK; r = unzGoToNextFile(archive)) {
            char name[256];
            unz_file_info info;
            unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
            std::string member = name;
            // The music is streamed while it plays, not decoded at start-up.
            bool decodedAtStartup = ends_with(member, ".png") ||
                                    (ends_with(member, ".ogg") && member != "Galaxy_loop.ogg");
            if (!decodedAtStartup)
                continue;
            unsigned long length = 0;
            // The buffer belongs to this loop, which frees it once the member is decoded.
            char* bytes = archive_read_file(archive, name, &length);
            decoded += ends_with(member, ".png") ? decode_png(bytes, length)
                                                 : size_t(decode_ogg(bytes, length));
            std::free(bytes);
        }
        archive_close(archive);
        // Uses the total so that the compiler can't drop the decoding as unused.
        benchmark::DoNotOptimize(decoded);
    }
}

} // namespace

BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_MAIN();
