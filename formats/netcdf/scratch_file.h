// A scratch file for a library that writes to a path: made under a name of its own in the
// system's directory for temporary files ($TMPDIR, else /tmp), read back through the handle kept
// here, and removed with it. A call interrupted once still removes it, as its write ends first;
// only a process killed during the write leaves it behind.
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct ScratchFile {
  int handle = -1;
  std::string path;
};

// Makes a new empty scratch file. Returns false with a reason.
bool OpenScratchFile(ScratchFile& file, std::string& reason);

// Passes the file's bytes from its start to `take`, a `buffer` (not empty) at a time, until the
// end. Returns false with a reason when a read fails or `take` returns false with one.
bool ReadScratchFile(const ScratchFile& file, std::string& buffer,
                     const std::function<bool(std::string_view bytes, std::string& reason)>& take,
                     std::string& reason);

// Removes and closes the file.
void RemoveScratchFile(ScratchFile& file);
