#include "file_access/file_open.h"

std::FILE* OpenStream(const char* name, TezOpenMode mode) {
  // POSIX has no text mode; the C library reads the 't' as a no-op, keeping one table of modes.
  static const char* const kModes[] = {"r+b", "w+b", "a+t", "w+t"};
  return std::fopen(name, kModes[static_cast<int>(mode)]);
}
