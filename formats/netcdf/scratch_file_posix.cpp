/*
 * Makes a scratch file that another writer fills by its path while the bytes are read back through
 * the descriptor kept from its making. That works as long as the writer truncates and writes the
 * same file; one put in its place by renaming would not be seen.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "formats/netcdf/scratch_file.h"

bool OpenScratchFile(ScratchFile& file, std::string& reason) {
  const char* directory = std::getenv("TMPDIR");
  const std::string in = directory != nullptr && directory[0] != '\0' ? directory : "/tmp";
  std::string path = in + "/tezconv-XXXXXX";
  // mkostemp replaces the six X in place, so path then holds the real name.
  const int handle = mkostemp(path.data(), O_CLOEXEC);
  if (handle < 0) {
    reason = "cannot make a scratch file in " + in + ": " + std::strerror(errno);
    return false;
  }
  file.handle = handle;
  file.path = std::move(path);
  return true;
}

bool ReadScratchFile(const ScratchFile& file, std::string& buffer,
                     const std::function<bool(std::string_view bytes, std::string& reason)>& take,
                     std::string& reason) {
  off_t offset = 0;
  for (;;) {
    // Only 0 means the end, which is why the buffer must not be empty. A short read just moves
    // offset by what came.
    const ssize_t got = pread(file.handle, buffer.data(), buffer.size(), offset);
    if (got == 0) {
      return true;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      reason = std::string("cannot read the scratch file back: ") + std::strerror(errno);
      return false;
    }
    if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(got)), reason)) {
      return false;
    }
    offset += got;
  }
}

void RemoveScratchFile(ScratchFile& file) {
  if (file.handle >= 0) {
    // Nothing is lost when either fails: the bytes were read, or the write failed already.
    unlink(file.path.c_str());
    close(file.handle);
  }
  // With the handle back at -1, a second call does nothing.
  file = ScratchFile{};
}
