#include "log_tool_options.h"

#include <charconv>
#include <cstdio>

namespace {

// Parses all of `text` as a decimal in [low, high].
template <typename T>
bool ParseNumber(const std::string& text, T low, T high, T& value) {
  T parsed{};
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, parsed);
  if (error != std::errc() || at != end || parsed < low || parsed > high) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace

std::string DefaultLogName(int module) {
  char name[32];
  std::snprintf(name, sizeof name, "vemo%02d_20140302103951.txt", module);
  return name;
}

std::string ParseLogToolOptions(const std::vector<std::string>& args, LogToolOptions& options) {
  bool named = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue =
        arg == "--name" || arg == "--module" || arg == "--samples" || arg == "--seed";
    if (takesValue && i + 1 == args.size()) {
      return arg + " needs a value";
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--if-missing") {
      options.ifMissing = true;
    } else if (arg == "--short") {
      options.samples = kShortLogSamples;
    } else if (arg == "--long") {
      options.samples = kLongLogSamples;
    } else if (arg == "--name") {
      options.name = args[++i];
      named = true;
      if (options.name.empty()) {
        return "--name needs a file name";
      }
    } else if (arg == "--module") {
      // The converter takes at most two characters of the number from the name.
      if (!ParseNumber(args[++i], 0, 99, options.module)) {
        return "--module takes a number from 0 to 99, not '" + args[i] + "'";
      }
    } else if (arg == "--samples") {
      if (!ParseNumber(args[++i], 0, 1000000, options.samples)) {
        return "--samples takes a number from 0 to 1000000, not '" + args[i] + "'";
      }
    } else if (arg == "--seed") {
      if (!ParseNumber(args[++i], std::uint64_t{0}, UINT64_MAX, options.seed)) {
        return "--seed takes a number from 0 to " + std::to_string(UINT64_MAX) + ", not '" +
               args[i] + "'";
      }
    } else {
      return "unknown argument '" + arg + "'";
    }
  }
  if (!named) {
    options.name = DefaultLogName(options.module);
  }
  return "";
}

std::string LogToolUsage() {
  return "usage: make_sample_log [options]\n"
         "Writes a sample log for tezconv into the working directory: 60,000 samples of\n"
         "24 channels (2,880,000 bytes), each channel a different signal in 0-4,095.\n"
         "  --name FILE   the file to write (default vemoNN_20140302103951.txt, NN the module)\n"
         "  --module N    number of the log's first module, 0-99 (default 0)\n"
         "  --short       1,000 samples only: tezconv reports a short read\n"
         "  --long        61,200 samples: tezconv ignores those after 60,000\n"
         "  --samples N   any number of samples, 0-1000000\n"
         "  --seed N      seed of the noise channels (default 1)\n"
         "  --if-missing  leave the file as it is when it exists already\n"
         "  --help        this text\n";
}
