/*
 * Turns the option texts shared by the log commands into values. The Parse functions return "" or
 * a reason to show, and they fill their output argument. ChosenValues runs two of them again on
 * the stored texts, and ChosenPicks flattens its two arrays into one ordered list.
 */
#include "log_options.h"

#include <charconv>
#include <thread>

namespace {

// Reads a channel number at the start of `text`, advancing past it. Returns false for none.
bool ReadChannel(std::string_view& text, int& channel) {
  // from_chars reports a number too large for int as an error, so twenty nines are refused rather
  // than wrapped.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), channel);
  if (error != std::errc() || end == text.data()) {
    return false;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

std::string ParseModules(std::string_view text, std::array<bool, kModulesPerLog>& positions) {
  if (text == "0" || text == "1" || text == "both") {
    // "0" gives {true, false}, "1" gives {false, true} and "both" sets the two. A refused text
    // leaves `positions` as it was.
    positions = {text != "1", text != "0"};
    return "";
  }
  return "module must be 0, 1 or both, not '" + std::string(text) + "'";
}

std::string ParseChannels(std::string_view text, std::array<bool, kChannelsPerModule>& channels) {
  // Clears an earlier choice. Items are set as they are read, so "1,12" is refused with channel 1
  // already set: use `channels` only when "" is returned.
  channels = {};
  if (text == "all") {
    channels.fill(true);
    return "";
  }
  std::string bad =
      "channels must be 0-11, as 3, 0,4,7, 2-5 or all, not '" + std::string(text) + "'";
  std::string_view rest = text;
  while (true) {
    int first = 0;
    // from_chars would read "-1" as a number, so signs are refused beforehand. The empty test also
    // catches "1,", whose comma leaves nothing to read.
    if (rest.empty() || rest[0] == '+' || rest[0] == '-' || !ReadChannel(rest, first)) {
      return bad;
    }
    int last = first;
    if (!rest.empty() && rest[0] == '-') {
      rest.remove_prefix(1);
      if (rest.empty() || rest[0] == '+' || rest[0] == '-' || !ReadChannel(rest, last)) {
        return bad;
      }
    }
    // first <= last and last < 12 together keep both ends within the array.
    if (first < 0 || last >= kChannelsPerModule || first > last) {
      return bad;
    }
    for (int channel = first; channel <= last; ++channel) {
      channels[static_cast<std::size_t>(channel)] = true;
    }
    if (rest.empty()) {
      return "";
    }
    if (rest[0] != ',') {
      return bad;
    }
    rest.remove_prefix(1);
  }
}

std::string ParseJobs(std::string_view text, unsigned& jobs) {
  // The parser's own reading of numbers would take 010 as octal and 0x10 as hexadecimal.
  unsigned value = 0;
  bool digits = !text.empty();
  for (const char c : text) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Stopping here keeps `value` from overflowing: it is at most 256 before a step, so never
    // above 2569 after one.
    if (value > kJobsMax) {
      break;
    }
  }
  if (!digits || value < 1 || value > kJobsMax) {
    std::string problem = "'";
    problem.append(text);
    problem += "' is not a whole number of jobs 1-" + std::to_string(kJobsMax);
    return problem;
  }
  jobs = value;
  return "";
}

std::string CheckLogOptions(const LogOptions& options) {
  if (options.logs.empty() && !options.filesFromGiven) {
    return "no log given";
  }
  return "";
}

ValueChoice ChosenValues(const LogOptions& options) {
  ValueChoice choice;
  // The reasons are ignored, as the texts have been accepted before; a refused module text would
  // leave both positions false.
  ParseModules(options.modules, choice.positions);
  ParseChannels(options.channels, choice.channels);
  return choice;
}

unsigned JobsToRun(const LogOptions& options) {
  if (options.jobs != 0) {
    return options.jobs;
  }
  const unsigned threads = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is not known.
  return threads == 0 ? 1 : threads < kJobsMax ? threads : kJobsMax;
}

std::vector<ChannelPick> ChosenPicks(const LogOptions& options) {
  const ValueChoice choice = ChosenValues(options);
  std::vector<ChannelPick> picks;
  // Module "0" with channels "2-5" gives {0,2}, {0,3}, {0,4}, {0,5}.
  for (int position = 0; position < kModulesPerLog; ++position) {
    for (int channel = 0; channel < kChannelsPerModule; ++channel) {
      if (choice.positions[static_cast<std::size_t>(position)] &&
          choice.channels[static_cast<std::size_t>(channel)]) {
        picks.push_back({position, channel});
      }
    }
  }
  return picks;
}
