/*
 * Turns the arguments of make_sample_log into a LogToolOptions, or into a message about the first
 * argument it cannot take. ParseLogToolOptions walks the arguments once, stepping over the value
 * of each option that has one; fault options are looked up in a table and their values split and
 * checked by ParseFault, which reads its numbers through ParseNumber. Two things wait until the
 * walk is over, because they depend on options that may come in any order: the check of spikes
 * against the log's length and the default file name.
 */
#include "tools/log_tool_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>

namespace {

// Parses all of `text` as a decimal in [low, high].
template <typename T>
bool ParseNumber(const std::string& text, T low, T high, T& value) {
  T parsed{};
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, parsed);
  // from_chars skips no blanks, takes no plus sign and stops at the first character that does not
  // fit: "3x" leaves `at` short of the end. Empty text and a number too large for T come back as
  // errors. `value` changes only on success, so a default in it outlives a refusal.
  if (error != std::errc() || at != end || parsed < low || parsed > high) {
    return false;
  }
  value = parsed;
  return true;
}

// Reads `text`, "M:C" then `extra` more numbers between colons (the last `optional` of them may be
// left out), into `fault`: module position, channel, then the sample (a spike's) and the count.
bool ParseFault(const std::string& text, SignalFault::Kind kind, SignalFault& fault) {
  std::vector<std::string> fields;
  for (std::size_t at = 0;;) {
    const std::size_t colon = text.find(':', at);
    fields.push_back(text.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
    if (colon == std::string::npos) {
      break;
    }
    at = colon + 1;
  }
  int position = 0;
  int channel = 0;
  if (fields.size() < 2 || !ParseNumber(fields[0], 0, 1, position) ||
      !ParseNumber(fields[1], 0, 11, channel)) {
    return false;
  }
  fault.kind = kind;
  // The channels of both modules are numbered in one row, 0-23: "1:2" gives 12 * 1 + 2 = 14.
  fault.value = 12 * position + channel;
  const std::span<const std::string> rest = std::span(fields).subspan(2);
  switch (kind) {
    case SignalFault::Kind::kStuck:
      return rest.empty() || (rest.size() == 1 && ParseNumber(rest[0], std::uint16_t{0},
                                                              std::uint16_t{65535}, fault.count));
    case SignalFault::Kind::kSpike:
      // Set first, so that it stands when the count is left out; ParseNumber overwrites it only
      // with a valid one.
      fault.count = kMaxCount;
      // The sample is checked here against the longest log possible; the log's own length is known
      // only after all arguments.
      return (rest.size() == 1 || rest.size() == 2) &&
             ParseNumber(rest[0], 0, kMaxLogSamples - 1, fault.sample) &&
             (rest.size() == 1 ||
              ParseNumber(rest[1], std::uint16_t{0}, std::uint16_t{65535}, fault.count));
    case SignalFault::Kind::kLive:
      return rest.empty();
    case SignalFault::Kind::kOver:
      fault.count = kOverCount;
      return rest.empty() || (rest.size() == 1 && ParseNumber(rest[0], std::uint16_t{4096},
                                                              std::uint16_t{65535}, fault.count));
  }
  return false;
}

// `form` goes after "takes" in the message about a refused value, so it must agree with the ranges
// in ParseFault.
struct FaultOption {
  const char* name;
  SignalFault::Kind kind;
  const char* form;  // what the option takes
};

constexpr FaultOption kFaultOptions[] = {
    {"--dead", SignalFault::Kind::kStuck, "M:C (M 0-1, C 0-11)"},
    {"--stuck", SignalFault::Kind::kStuck, "M:C:COUNT (M 0-1, C 0-11, COUNT 0-65535)"},
    {"--spike", SignalFault::Kind::kSpike,
     "M:C:SAMPLE or M:C:SAMPLE:COUNT (M 0-1, C 0-11, SAMPLE 0-999999, COUNT 0-65535)"},
    {"--over", SignalFault::Kind::kOver, "M:C or M:C:COUNT (M 0-1, C 0-11, COUNT 4096-65535)"},
    {"--live", SignalFault::Kind::kLive, "M:C (M 0-1, C 0-11)"},
};

const FaultOption* FaultOptionNamed(const std::string& arg) {
  for (const FaultOption& option : kFaultOptions) {
    if (arg == option.name) {
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

std::string DefaultLogName(int module) {
  // A two-digit module makes 25 characters and the terminating null, which fit; snprintf would cut
  // a longer name off.
  char name[32];
  std::snprintf(name, sizeof name, "vemo%02d_20140302103951.txt", module);
  return name;
}

// Expects `options` fresh: what is not given keeps its value, and faults are added to the list.
// After a failure it holds what the arguments before the bad one set.
std::string ParseLogToolOptions(const std::vector<std::string>& args, LogToolOptions& options) {
  bool named = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const FaultOption* fault = FaultOptionNamed(arg);
    const bool takesValue = arg == "--name" || arg == "--module" || arg == "--samples" ||
                            arg == "--seed" || fault != nullptr;
    // Checked before any `++i` below, which thus stays inside `args`. Whatever follows is taken as
    // the value, even another option: "--name --short" names the file "--short".
    if (takesValue && i + 1 == args.size()) {
      return arg + " needs a value";
    }
    if (arg == "--help" || arg == "-h") {
      // The walk goes on, so a bad argument after this one is still reported.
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
      if (!ParseNumber(args[++i], 0, kMaxLogSamples, options.samples)) {
        return "--samples takes a number from 0 to 1000000, not '" + args[i] + "'";
      }
    } else if (arg == "--seed") {
      if (!ParseNumber(args[++i], std::uint64_t{0}, UINT64_MAX, options.seed)) {
        return "--seed takes a number from 0 to " + std::to_string(UINT64_MAX) + ", not '" +
               args[i] + "'";
      }
    } else if (fault != nullptr) {
      SignalFault parsed;
      const std::string& text = args[++i];
      // --dead is --stuck at 0; --stuck needs its count.
      const bool countGiven = std::count(text.begin(), text.end(), ':') == 2;
      // --dead and --stuck share one kind, so ParseFault accepts either form for both, and the
      // colons tell them apart: "0:3" has one and is refused for --stuck, "0:3:0" has two and is
      // refused for --dead.
      if (!ParseFault(text, fault->kind, parsed) ||
          (fault->kind == SignalFault::Kind::kStuck && countGiven != (arg == "--stuck"))) {
        std::string problem = arg + " takes ";
        problem += fault->form;
        problem += ", not '";
        problem += text;
        problem += "'";
        return problem;
      }
      options.faults.push_back(parsed);
    } else {
      return "unknown argument '" + arg + "'";
    }
  }
  // Only now is the length final: "--spike 0:0:999 --samples 999" is refused, as the samples run
  // from 0 to 998.
  for (const SignalFault& fault : options.faults) {
    if (fault.kind == SignalFault::Kind::kSpike && fault.sample >= options.samples) {
      return "--spike at sample " + std::to_string(fault.sample) + " lies beyond the log's " +
             std::to_string(options.samples) + " samples";
    }
  }
  if (!named) {
    options.name = DefaultLogName(options.module);
  }
  return "";
}

// The numbers in the text are literals, so a change to a default or a limit must be made here too.
// 2,880,000 is 60,000 samples x 24 channels x 2 bytes.
std::string LogToolUsage() {
  return "usage: make_sample_log [options]\n"
         "Writes a sample log for tezconv into the working directory: 60,000 samples of\n"
         "24 channels (2,880,000 bytes), each channel a different signal in 0-4,095.\n"
         "  --name FILE   the file to write (default vemoNN_20140302103951.txt, NN the module)\n"
         "  --module N    number of the log's first module, 0-99 (default 0)\n"
         "  --short       1,000 samples only: tezconv reports a short read\n"
         "  --long        61,200 samples: the dialogue reads 60,000; convert needs --partial\n"
         "  --samples N   any number of samples, 0-1000000\n"
         "  --seed N      seed of the noise channels (default 1)\n"
         "  --if-missing  leave the file as it is when it exists already\n"
         "  --help        this text\n"
         "Faults laid over a channel's signal, M the module (0: the log's first, 1: its\n"
         "second, as tezconv's -m) and C its channel, 0-11; each may be given again, and\n"
         "a later fault wins the samples it shares with an earlier one:\n"
         "  --dead M:C                  every sample 0: a dead channel\n"
         "  --stuck M:C:COUNT           every sample COUNT (0-65535): a stuck channel\n"
         "  --spike M:C:SAMPLE[:COUNT]  sample SAMPLE alone at COUNT (default 4095)\n"
         "  --over M:C[:COUNT]          every 1,000th sample from 0 at COUNT, 4096-65535\n"
         "                              (default 5000): counts above 12 bits\n"
         "  --live M:C                  the sine of period 1,000 of module 0's channel 0:\n"
         "                              a channel unused in other logs in use in this one\n";
}
