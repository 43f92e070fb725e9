/*
 * Declares the command-line options about logs and turns their texts into values. ParseModules and
 * ParseChannels serve twice: as checks while the command line is parsed, where only their message
 * counts, and again in ChosenValues, which keeps the parsed flags. The texts in LogOptions
 * therefore remain the only stored form of the choice. A parser returns an empty string for
 * success and the message to show otherwise.
 */
#include "log_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <thread>

namespace {

// Reads a channel number at the start of `text`, advancing past it. Returns false for none.
bool ReadChannel(std::string_view& text, int& channel) {
  // A number too large for int comes back as an error, so it is refused rather than wrapped.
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
    // "0" gives {true, false}, "1" gives {false, true} and "both" sets the two. On a bad text the
    // array is left as it was.
    positions = {text != "1", text != "0"};
    return "";
  }
  return "module must be 0, 1 or both, not '" + std::string(text) + "'";
}

// Reads comma-separated items, each a number or a range, and sets their flags as it goes. Repeats
// and overlaps are harmless. After a failure the flags of earlier items remain set, as 0 and 4 do
// for "0,4,x", so the array is meaningful only when the result is empty.
std::string ParseChannels(std::string_view text, std::array<bool, kChannelsPerModule>& channels) {
  channels = {};
  if (text == "all") {
    channels.fill(true);
    return "";
  }
  const std::string bad =
      "channels must be 0-11, as 3, 0,4,7, 2-5 or all, not '" + std::string(text) + "'";
  std::string_view rest = text;
  while (true) {
    int first = 0;
    // std::from_chars would accept a minus sign itself; refusing signs here and after the dash
    // rejects "-3" and "2--5".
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
    // Both ends are tested before the loop below indexes the array. A reversed range such as "5-2"
    // is refused, not swapped.
    if (first < 0 || last >= kChannelsPerModule || first > last) {
      return bad;
    }
    for (int channel = first; channel <= last; ++channel) {
      channels[static_cast<std::size_t>(channel)] = true;
    }
    // The text may end only after an item: with "3," the comma is removed and the next round fails
    // on the empty rest.
    if (rest.empty()) {
      return "";
    }
    if (rest[0] != ',') {
      return bad;
    }
    rest.remove_prefix(1);
  }
}

// The options are bound by reference, so `options` must outlive the parsing done by `app`.
void AddLogOptions(CLI::App& app, LogOptions& options) {
  app.add_option("LOG", options.logs,
                 "a log, or a directory: its files whose names begin with \"vemo\"")
      ->type_name("");
  // A callback rather than a plain binding, so that the flag records that the option was given
  // whatever its text.
  app.add_option_function<std::string>(
         "--files-from",
         [&options](const std::string& file) {
           options.filesFrom = file;
           options.filesFromGiven = true;
         },
         "more logs, one path a line, from FILE (- for standard input)")
      ->type_name("FILE");
  app.add_option("-m,--module", options.modules,
                 "0: the log's first module (its id), 1: its second (id + 1), or both")
      ->type_name("0|1|both")
      ->check([](const std::string& text) {
        std::array<bool, kModulesPerLog> positions{};
        // The array is thrown away; the check needs only the message.
        return ParseModules(text, positions);
      });
  app.add_option("-c,--channel", options.channels, "channels 0-11: 3, 0,4,7, 2-5 or all")
      ->type_name("LIST")
      ->check([](const std::string& text) {
        std::array<bool, kChannelsPerModule> channels{};
        return ParseChannels(text, channels);
      });
  // The range starts at 1, which leaves 0 free to mean "not given" in JobsToRun.
  app.add_option("-j,--jobs", options.jobs,
                 "logs worked on at once (default: the machine's hardware threads)")
      ->type_name("N")
      ->check(CLI::Range(1U, kJobsMax).description(""));
  app.add_flag("-q,--quiet", options.quiet, "no progress display and no summary");
}

void AddOutputDirectoryOption(CLI::App& app, std::string& directory) {
  app.add_option("-o,--output-dir", directory,
                 "where the outputs go (default: the working directory; made when missing)")
      ->type_name("DIR");
}

std::string CheckLogOptions(const LogOptions& options) {
  if (options.logs.empty() && !options.filesFromGiven) {
    return "no log given";
  }
  return "";
}

ValueChoice ChosenValues(const LogOptions& options) {
  ValueChoice choice;
  // The messages are dropped, since texts given on the command line have passed the same parsers
  // as checks.
  ParseModules(options.modules, choice.positions);
  ParseChannels(options.channels, choice.channels);
  return choice;
}

unsigned JobsToRun(const LogOptions& options) {
  if (options.jobs != 0) {
    return options.jobs;
  }
  const unsigned threads = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is unknown; one job is run then.
  return threads == 0 ? 1 : threads < kJobsMax ? threads : kJobsMax;
}

// Orders the picks by module position, then channel: "both" with "0,4" gives (0,0), (0,4), (1,0),
// (1,4).
std::vector<ChannelPick> ChosenPicks(const LogOptions& options) {
  const ValueChoice choice = ChosenValues(options);
  std::vector<ChannelPick> picks;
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
