#include "file_access/file_access.h"

#include "file_access/file_open.h"

TezFileHandle TezFile_Open(const TezChar* name, int textMode, int create) {
  if (name == nullptr) {
    return nullptr;
  }
  const bool text = textMode == 1;
  const bool make = create == 1;
  TezOpenMode mode = TezOpenMode::kReadWriteBinary;
  if (text) {
    mode = make ? TezOpenMode::kCreateText : TezOpenMode::kAppendText;
  } else if (make) {
    mode = TezOpenMode::kCreateBinary;
  }
  TezFileHandle stream = OpenStream(name, mode);
  if (stream != nullptr) {
    // Every call seeks to an offset of its own, so a stream buffer would only copy each block
    // once more and read ahead bytes that the next seek throws away. Unbuffered, a block is one
    // system call, and a write that fails shows in its own result.
    static_cast<void>(std::setvbuf(stream, nullptr, _IONBF, 0));
  }
  return stream;
}

std::uint32_t TezFile_ReadBinary(TezFileHandle handle, std::int32_t offset, void* buffer,
                                 std::uint32_t size) {
  if (handle == nullptr || offset < -1) {
    return 0;
  }
  if (offset == -1) {
    // A seek by 0 keeps the position and makes a read after a write on an update stream well
    // defined; a stream that cannot seek (a pipe) is read where it stands all the same.
    static_cast<void>(std::fseek(handle, 0, SEEK_CUR));
  } else if (std::fseek(handle, static_cast<long>(offset), SEEK_SET) != 0) {
    return 0;
  }
  return static_cast<std::uint32_t>(std::fread(buffer, 1, size, handle));
}

std::uint32_t TezFile_WriteString(TezFileHandle handle, std::int32_t offset, const void* buffer,
                                  std::uint32_t size) {
  if (handle == nullptr || offset < -1) {
    return 0;
  }
  const int seeked = offset == -1 ? std::fseek(handle, 0, SEEK_END)
                                  : std::fseek(handle, static_cast<long>(offset), SEEK_SET);
  if (seeked != 0) {
    return 0;
  }
  return static_cast<std::uint32_t>(std::fwrite(buffer, 1, size, handle));
}

int TezFile_Close(TezFileHandle handle) {
  if (handle == nullptr) {
    return -1;
  }
  // Flushed first, so that no failure to write can hide behind the seek.
  const bool flushed = std::fflush(handle) == 0;
  static_cast<void>(std::fseek(handle, 0, SEEK_END));
  const bool closed = std::fclose(handle) == 0;
  return flushed && closed ? 0 : -1;
}
