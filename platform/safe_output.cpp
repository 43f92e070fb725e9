// What the safe outputs do alike on every platform.
#include "platform/safe_output.h"
#include "platform/write_all.h"

bool WriteOutput(OutputFile& output, const char* data, std::size_t size, std::string& reason) {
  const int error = WriteAll(output.handle, {data, size});
  if (error != 0) {
    reason = SystemReason(error);
    return false;
  }
  return true;
}
