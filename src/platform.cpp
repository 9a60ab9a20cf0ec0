// platform.cpp: linked resources, reports and the tick source.
#include "platform.h"

#include <cstdio>
#include <cstring>

// Defined by the assembler file that links data.zip into the executable. Weak so
// that programs built without the archive (tests of other byte ranges) still link.
extern "C" const unsigned char zorvane_data_zip[] __attribute__((weak));
extern "C" const unsigned char zorvane_data_zip_end[] __attribute__((weak));

static bool overridden = false;
static const unsigned char* overrideData = nullptr;
static size_t overrideSize = 0;
static Uint32 (*tickSource)() = nullptr;

const unsigned char* platform_resource(const char* type, const char* name, size_t* size)
{
    if (std::strcmp(type, "ZIP") != 0 || std::strcmp(name, "DATA") != 0)
        return nullptr;
    const unsigned char* data = overridden ? overrideData : zorvane_data_zip;
    if (!data)
        return nullptr;
    *size = overridden ? overrideSize : size_t(zorvane_data_zip_end - zorvane_data_zip);
    return data;
}

void platform_resource_override(const unsigned char* data, size_t size)
{
    overridden = true;
    overrideData = data;
    overrideSize = size;
}

void platform_resource_reset()
{
    overridden = false;
}

void platform_message_box(const char* title, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
}

void platform_swap_buffers()
{
    if (SDL_GetVideoSurface())
        SDL_GL_SwapBuffers();
}

Uint32 platform_ticks()
{
    return tickSource ? tickSource() : SDL_GetTicks();
}

void platform_set_tick_source(Uint32 (*source)())
{
    tickSource = source;
}
