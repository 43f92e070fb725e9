// What the compressors' tests share: text like the program's outputs, sinks that keep or refuse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compression/step_sink.h"

// Text that compresses as the program's outputs do: numbers, commas, some repetition.
inline std::string Rows(int rows) {
  std::string text;
  std::uint32_t noise = 7;
  for (int row = 0; row < rows; ++row) {
    noise = noise * 1103515245U + 12345U;
    text += std::to_string(row) + "," + std::to_string((noise >> 16) % 4096) + ",0.00\n";
  }
  return text;
}

inline CompressedSink AppendingTo(std::string& out) {
  return [&out](std::string_view bytes, std::string&) {
    out += bytes;
    return true;
  };
}

inline CompressedSink DiskFull() {
  return [](std::string_view, std::string& why) {
    why = "no space left on device";
    return false;
  };
}
