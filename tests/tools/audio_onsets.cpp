// SPDX-License-Identifier: GPL-3.0-or-later
// audio_onsets.cpp: finds where sounds start in the raw output of SDL's disk
// audio driver (unsigned 8-bit interleaved stereo). Prints one onset a line, in
// seconds of audio: a 10 ms window louder than the threshold after at least
// 150 ms of quiet. Usage: audio_onsets FILE RATE
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: audio_onsets FILE RATE\n");
        return 2;
    }
    FILE* f = std::fopen(argv[1], "rb");
    if (!f)
        return 1;
    int rate = std::atoi(argv[2]);
    std::vector<unsigned char> raw;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        raw.insert(raw.end(), chunk, chunk + n);
    std::fclose(f);

    const size_t window = size_t(rate) / 100; // frames in 10 ms
    const double threshold = 4.0;             // RMS in 8-bit steps
    const int quietWindows = 15;
    int quiet = quietWindows;
    for (size_t start = 0; (start + window) * 2 <= raw.size(); start += window) {
        double sum = 0;
        for (size_t i = start * 2; i < (start + window) * 2; i++) {
            double s = double(raw[i]) - 128.0;
            sum += s * s;
        }
        double rms = std::sqrt(sum / double(window * 2));
        if (rms > threshold) {
            if (quiet >= quietWindows)
                std::printf("%.3f\n", double(start) / rate);
            quiet = 0;
        } else {
            quiet++;
        }
    }
    return 0;
}
