// make_sample_log: writes a sample log of made-up signals to try tezconv on.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log_tool_options.h"
#include "sample_signals.h"

namespace {

bool WriteWhole(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  LogToolOptions options;
  const std::string problem =
      ParseLogToolOptions(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!problem.empty()) {
    std::fprintf(stderr, "make_sample_log: %s\n%s", problem.c_str(), LogToolUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(LogToolUsage().c_str(), stdout);
    return 0;
  }
  std::error_code ignored;
  if (options.ifMissing && std::filesystem::exists(options.name, ignored)) {
    std::printf("%s is there already; left as it is\n", options.name.c_str());
    return 0;
  }
  const std::string log = SampleLogBytes(options.samples, options.seed, options.faults);
  if (!WriteWhole(options.name, log)) {
    std::fprintf(stderr, "make_sample_log: cannot write %s\n", options.name.c_str());
    return 1;
  }
  std::printf("wrote %s: %d samples, %zu bytes\n", options.name.c_str(), options.samples,
              log.size());
  return 0;
}
