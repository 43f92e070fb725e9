#include "dialogue/log_read.h"

LogRead ReadLogBlocks(TezFileHandle log, std::span<std::uint8_t> into) {
  LogRead read;
  for (std::size_t offset = 0; offset < into.size(); offset += kLogBlockBytes) {
    const std::size_t left = into.size() - offset;
    const auto block = static_cast<std::uint32_t>(left < kLogBlockBytes ? left : kLogBlockBytes);
    const std::uint32_t got =
        TezFile_ReadBinary(log, static_cast<std::int32_t>(offset), into.data() + offset, block);
    read.bytes += got;
    if (got < block) {
      return read;
    }
  }
  read.whole = true;
  return read;
}
