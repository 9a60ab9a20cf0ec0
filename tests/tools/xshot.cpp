// SPDX-License-Identifier: GPL-3.0-or-later
// xshot.cpp: reads a window's pixels and prints the mean colour of regions, so
// end-to-end tests can check a picture by regions rather than whole images.
// Usage: xshot WINDOW_ID [--save FILE.ppm] X0 Y0 X1 Y1 [X0 Y0 X1 Y1 ...]
// WINDOW_ID "root" reads the whole screen, as a full-screen game shows it.
// Prints one "R G B MAX" line per region: the mean colour (0..255) and the
// brightest channel of any pixel in it; the corners are inclusive-exclusive.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static void rgb_at(XImage* image, int x, int y, unsigned* rgb)
{
    unsigned long p = XGetPixel(image, x, y);
    rgb[0] = unsigned((p & image->red_mask) * 255 / image->red_mask);
    rgb[1] = unsigned((p & image->green_mask) * 255 / image->green_mask);
    rgb[2] = unsigned((p & image->blue_mask) * 255 / image->blue_mask);
}

static void save_ppm(XImage* image, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; y++)
        for (int x = 0; x < image->width; x++) {
            unsigned rgb[3];
            rgb_at(image, x, y, rgb);
            unsigned char bytes[3] = {(unsigned char)rgb[0], (unsigned char)rgb[1],
                                      (unsigned char)rgb[2]};
            std::fwrite(bytes, 1, 3, f);
        }
    std::fclose(f);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xshot WINDOW_ID [--save FILE.ppm] X0 Y0 X1 Y1 ...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    Window window = std::strcmp(argv[1], "root") == 0
                        ? DefaultRootWindow(display)
                        : Window(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return 1;
    int arg = 2;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--save") == 0) {
        save_ppm(image, argv[arg + 1]);
        arg += 2;
    }
    for (; arg + 3 < argc; arg += 4) {
        int x0 = std::atoi(argv[arg]), y0 = std::atoi(argv[arg + 1]);
        int x1 = std::atoi(argv[arg + 2]), y1 = std::atoi(argv[arg + 3]);
        double sum[3] = {0, 0, 0};
        unsigned brightest = 0;
        int n = 0;
        for (int y = y0; y < y1 && y < image->height; y++)
            for (int x = x0; x < x1 && x < image->width; x++, n++) {
                unsigned rgb[3];
                rgb_at(image, x, y, rgb);
                for (int c = 0; c < 3; c++) {
                    sum[c] += rgb[c];
                    brightest = rgb[c] > brightest ? rgb[c] : brightest;
                }
            }
        if (n == 0)
            n = 1;
        std::printf("%d %d %d %u\n", int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), brightest);
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
