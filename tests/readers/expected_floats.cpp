// Prints the bits of the engineering float of every count 0-65535 as the test support computes
// it (independently of the scaling), one hexadecimal word a line, for the readers' checks.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tests/support/exact_text.h"

int main() {
  for (std::uint32_t count = 0; count < 65536; ++count) {
    const float value = EngineeringValue(static_cast<std::uint16_t>(count));
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (std::printf("%08x\n", static_cast<unsigned>(bits)) < 0) {
      return 1;
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
