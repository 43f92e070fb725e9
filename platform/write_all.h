// The one write-everything loop of both fronts: a write may take only part of the bytes or be cut
// short by a signal, and the rest is written on until every byte is out or a write fails.
#pragma once

#include <cstdint>
#include <string_view>

// Writes every byte of `bytes` to `handle` (a descriptor on POSIX, a HANDLE on Windows). Returns 0,
// or the system's error number (errno; GetLastError on Windows) of the write that failed; a write
// that takes nothing and reports no error fails as EIO (ERROR_WRITE_FAULT).
int WriteAll(std::intptr_t handle, std::string_view bytes);
