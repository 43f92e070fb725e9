// Where a writer puts an output's bytes: the runner makes it over an output that is never
// half-written, so that a writer sees neither files nor the platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct OutputSink {
  void* output = nullptr;
  // Appends `bytes`. Returns false with a reason (the disk full...).
  bool (*append)(void* output, std::string_view bytes, std::string& reason) = nullptr;
  // Makes the output `size` bytes long, the bytes past those appended zero (a hole where the
  // file system has them). Returns false with a reason.
  bool (*extend)(void* output, std::uint64_t size, std::string& reason) = nullptr;
  // The output's open file (a descriptor on POSIX), empty, given its temporary name in the output
  // directory, for a writer whose library writes the file itself in place of appending; -1 when
  // it cannot be had, with a reason.
  std::intptr_t (*handle)(void* output, std::string& reason) = nullptr;
};

inline bool AppendToSink(OutputSink& sink, std::string_view bytes, std::string& reason) {
  return sink.append(sink.output, bytes, reason);
}

inline std::intptr_t SinkHandle(OutputSink& sink, std::string& reason) {
  if (sink.handle == nullptr) {
    reason = "the output is no file";
    return -1;
  }
  return sink.handle(sink.output, reason);
}

inline bool ExtendSink(OutputSink& sink, std::uint64_t size, std::string& reason) {
  return sink.extend(sink.output, size, reason);
}
