// zip_builder.cpp: minizip's zip writer over a growing byte vector.
#include "support/zip_builder.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstring>

struct ZipSink {
    std::vector<unsigned char>* out;
    size_t position;
};

static voidpf sink_open(voidpf opaque, const char*, int)
{
    return opaque;
}

static uLong sink_read(voidpf, voidpf stream, void* buf, uLong size)
{
    ZipSink* sink = static_cast<ZipSink*>(stream);
    if (sink->position >= sink->out->size())
        return 0;
    uLong n = std::min<uLong>(size, sink->out->size() - sink->position);
    std::memcpy(buf, sink->out->data() + sink->position, n);
    sink->position += n;
    return n;
}

static uLong sink_write(voidpf, voidpf stream, const void* buf, uLong size)
{
    ZipSink* sink = static_cast<ZipSink*>(stream);
    if (sink->out->size() < sink->position + size)
        sink->out->resize(sink->position + size);
    std::memcpy(sink->out->data() + sink->position, buf, size);
    sink->position += size;
    return size;
}

static long sink_tell(voidpf, voidpf stream)
{
    return long(static_cast<ZipSink*>(stream)->position);
}

static long sink_seek(voidpf, voidpf stream, uLong offset, int origin)
{
    ZipSink* sink = static_cast<ZipSink*>(stream);
    if (origin == ZLIB_FILEFUNC_SEEK_SET)
        sink->position = offset;
    else if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        sink->position += offset;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        sink->position = sink->out->size() + offset;
    else
        return -1;
    return 0;
}

static int sink_close(voidpf, voidpf)
{
    return 0;
}

static int sink_testerror(voidpf, voidpf)
{
    return 0;
}

std::vector<unsigned char> zip_build(const std::vector<ZipMember>& members)
{
    std::vector<unsigned char> out;
    ZipSink sink = {&out, 0};
    zlib_filefunc_def funcs = {sink_open, sink_read,  sink_write,     sink_tell,
                               sink_seek, sink_close, sink_testerror, &sink};
    zipFile zip = zipOpen2("memory.zip", APPEND_STATUS_CREATE, nullptr, &funcs);
    if (!zip)
        return {};
    bool ok = true;
    for (const ZipMember& member : members) {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof info);
        ok = ok && zipOpenNewFileInZip(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                       nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
        if (ok && !member.bytes.empty())
            ok = zipWriteInFileInZip(zip, member.bytes.data(), unsigned(member.bytes.size())) ==
                 ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
        out.clear();
    return out;
}
