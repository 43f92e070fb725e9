/*
 * Turns the options shared by the commands that read logs into values to work with. ParseJobs and
 * CheckLogOptions return "" for good input and otherwise the message to show. ChosenPicks builds
 * on ChosenValues, which looks at no result of its two parsers, so the texts must have been
 * checked before.
 */
#include "batch/log_options.h"

#include <charconv>
#include <thread>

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
    // Stopping here keeps the value from overflowing, however long the text: it is at most 256 *
    // 10 + 9 = 2569. Leading zeros never trigger it.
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
  ParseModules(options.modules, choice.positions);
  ParseChannels(options.channels, choice.channels);
  return choice;
}

unsigned JobsToRun(const LogOptions& options) {
  if (options.jobs != 0) {
    return options.jobs;
  }
  // The library may return 0 when it cannot tell the number of threads.
  const unsigned threads = std::thread::hardware_concurrency();
  return threads == 0 ? 1 : threads < kJobsMax ? threads : kJobsMax;
}

std::vector<ChannelPick> ChosenPicks(const LogOptions& options) {
  return PicksOf(ChosenValues(options));
}
