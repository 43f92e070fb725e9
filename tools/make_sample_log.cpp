// make_sample_log: writes a sample log of made-up signals to try tezconv on.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/log_tool_options.h"
#include "tools/sample_signals.h"

namespace {

// Writes `bytes` into a temporary beside `name`, which takes the name only once it is whole: a full
// disk leaves no log cut short, and an earlier file of that name as it was. The temporary's name is
// short whatever the log's, so that any name a file may have can be written.
bool WriteWhole(const std::string& name, const std::string& bytes) {
  const std::filesystem::path temporary =
      std::filesystem::path(name).parent_path() /
      (".make_sample_log-" + std::to_string(std::random_device{}()) + ".tmp");
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  std::error_code error;
  if (!out.fail()) {
    std::filesystem::rename(temporary, name, error);
    if (!error) {
      return true;
    }
  }
  std::filesystem::remove(temporary, error);
  return false;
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
