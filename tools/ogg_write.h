// SPDX-License-Identifier: GPL-3.0-or-later
// ogg_write.h: float PCM to an Ogg Vorbis file, encoded in memory with libvorbisenc.
// The stream serial is the caller's, so the same samples give the same bytes.
#pragma once

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <string>
#include <vector>

// Frames handed to the encoder per call: small enough to keep its buffers modest.
static const int OGG_WRITE_BLOCK_FRAMES = 4096;

static inline void ogg_write_pages(ogg_stream_state* stream, std::vector<unsigned char>* out,
                                   bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        out->insert(out->end(), page.header, page.header + page.header_len);
        out->insert(out->end(), page.body, page.body + page.body_len);
    }
}

// Drains every finished block of the encoder into pages.
static inline void ogg_write_drain(vorbis_dsp_state* dsp, vorbis_block* block,
                                   ogg_stream_state* stream, std::vector<unsigned char>* out)
{
    ogg_packet packet;
    while (vorbis_analysis_blockout(dsp, block) == 1) {
        vorbis_analysis(block, nullptr);
        vorbis_bitrate_addblock(block);
        while (vorbis_bitrate_flushpacket(dsp, &packet)) {
            ogg_stream_packetin(stream, &packet);
            ogg_write_pages(stream, out, false);
        }
    }
}

// channels[c][i] is sample i of channel c, nominally within -1..1. Returns the
// file's bytes, or an empty vector when the encoder refuses the settings.
static inline std::vector<unsigned char>
ogg_write_encode(const std::vector<std::vector<float>>& channels, long rate, float quality,
                 int serial)
{
    std::vector<unsigned char> out;
    int count = int(channels.size());
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, count, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_write_pages(&stream, &out, true); // audio starts on a fresh page

    size_t frames = channels[0].size();
    for (size_t start = 0; start < frames; start += OGG_WRITE_BLOCK_FRAMES) {
        size_t n = frames - start < size_t(OGG_WRITE_BLOCK_FRAMES) ? frames - start
                                                                   : OGG_WRITE_BLOCK_FRAMES;
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (int c = 0; c < count; c++)
            for (size_t i = 0; i < n; i++)
                buffer[c][i] = channels[c][start + i];
        vorbis_analysis_wrote(&dsp, int(n));
        ogg_write_drain(&dsp, &block, &stream, &out);
    }
    vorbis_analysis_wrote(&dsp, 0); // end of stream
    ogg_write_drain(&dsp, &block, &stream, &out);
    ogg_write_pages(&stream, &out, true);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Writes bytes to path; returns 0 on failure.
static inline int ogg_write_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    int closed = std::fclose(file) == 0;
    return closed && written == bytes.size();
}
