// SPDX-License-Identifier: GPL-3.0-or-later
// archive.h: the data archive linked into the executable, read through minizip
// from memory. Every asset and the course come from here.
#pragma once

#include <minizip/unzip.h>

#include <cstdint>

// ---- Names --------------------------------------------------------------------
// The archive is the linked resource of this type and name; the name is also the
// path minizip is given and hands back to ffres_open.
extern const char* const ARCHIVE_RESOURCE_TYPE; // "ZIP"
extern const char* const ARCHIVE_RESOURCE_NAME; // "DATA"

// ---- Memory file --------------------------------------------------------------
// One per open archive: a read-only window on the archive's bytes.
struct MemFile {
    const unsigned char* data; // first byte of the archive; not owned
    uint32_t length;           // bytes in the archive
    int32_t position;          // offset of the next byte to read
};

// minizip's file callbacks over a MemFile; the opaque pointer is ignored.
voidpf ffres_open(voidpf opaque, const char* filename, int mode);
uLong ffres_read(voidpf opaque, voidpf stream, void* buf, uLong size);
uLong ffres_write(voidpf opaque, voidpf stream, const void* buf, uLong size);
long ffres_tell(voidpf opaque, voidpf stream);
long ffres_seek(voidpf opaque, voidpf stream, uLong offset, int origin);
int ffres_close(voidpf opaque, voidpf stream);
int ffres_testerror(voidpf opaque, voidpf stream);
extern zlib_filefunc_def ffresFileFuncs;

// ---- Access -------------------------------------------------------------------
// Opens the archive; never returns without a handle (ends the program instead).
unzFile archive_open();
// The whole member (names match ignoring ASCII case) in a new malloc'd buffer
// followed by one zero byte; *lengthOut gets the length without it. Null when the
// member is missing or unreadable. The caller frees the buffer.
char* archive_read_file(unzFile archive, const char* name, unsigned long* lengthOut);
// archive_read_file for a member the game cannot do without: a missing one ends
// the program with the "file not found" report naming it. Never returns null.
char* archive_read_required(unzFile archive, const char* name, unsigned long* lengthOut);
// A stored (not deflated) member's bytes where they lie in the archive's memory,
// valid for the whole run; no copy. Null when the member is missing, deflated or
// reaches past the archive's end.
const unsigned char* archive_member_in_place(unzFile archive, const char* name,
                                             unsigned long* lengthOut);
void archive_close(unzFile archive);

// ---- Fatal report -------------------------------------------------------------
// Reports a corrupted executable (naming fileName when given) and exits with 1, so scripts and
// launchers see a failure.
[[noreturn]] void archive_fatal(const char* errorText, const char* fileName);
