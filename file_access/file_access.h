// Files opened by name and read or written in blocks at explicit byte offsets, so that a caller
// walks a file block by block without keeping a position of its own. Nothing here prints; every
// operation reports by its result alone and accepts a null handle.
#pragma once

#include <cstdint>
#include <cstdio>

#include "text/tez_char.h"

// An open stream of the C library (unbuffered, see TezFile_Open), or null for no file.
using TezFileHandle = std::FILE*;

// Opens `name` (in the platform's own form, see tez_char.h). Only the value 1 sets a flag:
//   textMode  create  mode
//   not 1     not 1   "r+b"  existing file, read and write; fails if missing or not writable
//   not 1     1       "w+b"  created, or emptied when it exists
//   1         not 1   "a+t"  opened or created for reading and appending
//   1         1       "w+t"  created or emptied
// Returns null when the file cannot be opened.
TezFileHandle TezFile_Open(const TezChar* name, int textMode, int create);

// Reads `size` bytes into `buffer` from byte `offset` of the file, or from the current position
// when `offset` is -1. Returns the number of bytes read: below `size` at the end of the file or on
// a read error, and 0 for a null handle, an offset below -1 or a failed seek.
std::uint32_t TezFile_ReadBinary(TezFileHandle handle, std::int32_t offset, void* buffer,
                                 std::uint32_t size);

// Writes the `size` bytes of `buffer` (raw bytes; no terminating zero is looked for) at byte
// `offset` of the file, or after its last byte when `offset` is -1. Returns the number of bytes
// written, and 0 for a null handle, an offset below -1 or a failed seek. Streams are unbuffered,
// so a write that cannot reach the file shows in its own result.
std::uint32_t TezFile_WriteString(TezFileHandle handle, std::int32_t offset, const void* buffer,
                                  std::uint32_t size);

// Flushes and closes the file; the handle is invalid afterwards. Returns 0 on success, -1 when
// pending output could not be written or the close failed, and -1 for a null handle.
int TezFile_Close(TezFileHandle handle);
