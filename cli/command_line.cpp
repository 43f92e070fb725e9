#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <sstream>

#include "batch/reporter.h"
#include "cli/command_table.h"
#include "platform/descriptor_limit.h"
#include "platform/error_stream.h"
#include "platform/standard_output.h"
#include "platform/standard_streams.h"
#include "text/message_text.h"

namespace {

constexpr const char* kVersionText = "tezconv " TEZCONV_VERSION "\n";

std::string UsageText(const CLI::App& app, const std::string& problem) {
  // The problem may quote an argument, which may hold any byte.
  std::string text = "tezconv: " + EscapedName(problem) + "\n";
  for (const CLI::App* sub : app.get_subcommands()) {
    for (const Command& command : Commands()) {
      if (sub->get_name() == command.name) {
        return text + "usage: tezconv " + command.name + " " + command.usage + "\nTry 'tezconv " +
               command.name + " --help' for more information.\n";
      }
    }
  }
  return text + "usage: tezconv COMMAND [OPTIONS]...\nTry 'tezconv --help' for more information.\n";
}

bool IsCommand(const std::string& argument) {
  return std::any_of(Commands().begin(), Commands().end(),
                     [&](const Command& command) { return argument == command.name; });
}

// Returns "" when the first argument is a command or the program's own option, else what is
// wrong with it: the parser would say only that a command is required, or blame a command's
// option under that command's usage.
std::string FirstArgumentProblem(const CLI::App& app, const std::vector<std::string>& arguments) {
  const std::string& first = arguments[0];
  if (IsCommand(first) || first == "--help" || first == "-h" || first == "--version") {
    return "";
  }
  if (first.size() < 2 || first[0] != '-' || first == "--") {
    return "no command '" + first + "'";
  }
  // "--jobs=4" and "-qj4" name their option by what comes before "=", and by their first letter.
  const std::string name = first[1] == '-' ? first.substr(0, first.find('=')) : first.substr(0, 2);
  // Every command has -h and --help too: here they are the program's own.
  if (name == "-h" || name == "--help") {
    return "";
  }
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_option_no_throw(name) != nullptr) {
      const auto command = std::find_if(arguments.begin(), arguments.end(), IsCommand);
      return "options follow the command: tezconv " +
             (command == arguments.end() ? std::string("COMMAND") : *command) + " " + name + " ...";
    }
  }
  return "unknown option '" + first + "'";
}

// Returns whether a command has an option `name` ("--module") that takes a value.
bool TakesValue(const CLI::App& app, const std::string& name) {
  for (const CLI::App* sub : app.get_subcommands({})) {
    const CLI::Option* option = sub->get_option_no_throw(name);
    if (option != nullptr && option->get_expected_max() >= 1) {
      return true;
    }
  }
  return false;
}

// Gives "--name=" as "--name" and "": the parser would take the argument after it as the value
// (--output-dir= with an empty variable would take a log for the directory).
void SplitEmptyValues(const CLI::App& app, std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
    const std::string& argument = arguments[i];
    if (argument.size() > 3 && argument.starts_with("--") &&
        argument.find('=') == argument.size() - 1 &&
        TakesValue(app, argument.substr(0, argument.size() - 1))) {
      arguments[i].pop_back();
      arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, "");
      ++i;
    }
  }
}

// Returns what the parser's "At Most 1 required but received 2" is about: the option given more
// than once, or "" when it is about something else.
std::string RepeatedOption(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) {
    for (const CLI::Option* option : sub->get_options()) {
      if (option->get_type_size_max() >= 1 && option->get_expected_max() == 1 &&
          option->count() > 1) {
        return option->get_name() + " is given " +
               (option->count() == 2 ? std::string("twice")
                                     : std::to_string(option->count()) + " times") +
               "; it takes one value";
      }
    }
  }
  return "";
}

// The parser ran out of arguments for a value only when the last one (before any "--") is an
// option that takes it: "--jobs", or a cluster "-qj" whose first letter taking a value is its last.
// Returns "--jobs takes a value (N) and none follows it", or "" when the last argument is none.
std::string MissingValue(const CLI::App& app, const std::vector<std::string>& arguments) {
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  if (end == arguments.begin()) {
    return "";
  }
  const std::string& last = *(end - 1);
  std::vector<std::string> names;
  if (last.starts_with("--")) {
    names.push_back(last);
  } else if (last.size() > 1 && last[0] == '-') {
    for (std::size_t i = 1; i < last.size(); ++i) {
      names.push_back(std::string("-") + last[i]);
    }
  }
  for (const CLI::App* sub : app.get_subcommands()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const CLI::Option* option = sub->get_option_no_throw(names[i]);
      if (option != nullptr && option->get_expected_max() >= 1) {
        return i + 1 != names.size() ? ""
                                     : option->get_name() + " takes a value (" +
                                           option->get_type_name() + ") and none follows it";
      }
    }
  }
  return "";
}

// Returns the arguments the parser did not expect as "unknown option '--bogus'" (the command's
// positionals take every other argument, so they are options), or "" when it kept none.
std::string UnexpectedArguments(const CLI::App& app) {
  std::vector<std::string> left = app.remaining(false);
  for (const CLI::App* sub : app.get_subcommands()) {
    const std::vector<std::string> own = sub->remaining(false);
    left.insert(left.end(), own.begin(), own.end());
  }
  std::string quoted;
  for (const std::string& argument : left) {
    quoted += (quoted.empty() ? "'" : ", '") + argument + "'";
  }
  return left.empty() ? "" : (left.size() == 1 ? "unknown option " : "unknown options ") + quoted;
}

// Whether the parser takes `value` for a flag of the command table's kind (a bool), as in
// "--quiet=yes".
bool FlagTakes(const std::string& value) {
  CLI::App probe;
  bool flag = false;
  probe.add_flag("--flag", flag);
  try {
    probe.parse(std::vector<std::string>{"--flag=" + value});
  } catch (const CLI::ParseError&) {
    return false;
  }
  return true;
}

// Returns "--raw takes no value, not 'maybe'" for the first flag given a value the parser does not
// take (the arguments are parsed in order, so it is the one that failed), or "" when none is.
std::string FlagWithValue(const CLI::App& app, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") {
      break;
    }
    const std::size_t equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string::npos) {
      continue;
    }
    const std::string value = argument.substr(equals + 1);
    for (const CLI::App* sub : app.get_subcommands()) {
      const CLI::Option* option = sub->get_option_no_throw(argument.substr(0, equals));
      if (option != nullptr && option->get_expected_max() == 0 && !FlagTakes(value)) {
        return option->get_name() + " takes no value, not '" + value + "'";
      }
    }
  }
  return "";
}

// The help's usage line as the usage message has it: a LOG or --files-from is required, so
// LOG... is not shown as optional.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_usage(const CLI::Option* option) const override {
    std::string usage = CLI::Formatter::make_option_usage(option);
    if (usage.size() > 2 && usage.front() == '[' && usage.back() == ']') {
      usage = usage.substr(1, usage.size() - 2);
    }
    return usage;
  }
};

}  // namespace

ParsedCommandLine ParseCommandLine(std::vector<std::string> arguments) {
  CLI::App app(
      "Converts, describes and plots sample logs of the 24-channel measuring device.\n"
      "With no arguments it asks for a log, a module and a channel instead.",
      "tezconv");
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", "");
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 when every log was done, 1 when any failed, 2 for a wrong command "
      "line.");
  std::vector<std::pair<CLI::App*, CommandRun>> defined;
  for (const Command& command : Commands()) {
    CLI::App* sub = app.add_subcommand(command.name, command.help);
    defined.emplace_back(sub, command.define(*sub));
  }
  ParsedCommandLine parsed;
  // The parser would call a mistyped command an argument it did not expect.
  if (!arguments.empty()) {
    const std::string problem = FirstArgumentProblem(app, arguments);
    if (!problem.empty()) {
      parsed.exitStatus = kExitUsage;
      parsed.standardError = UsageText(app, problem);
      return parsed;
    }
  }
  SplitEmptyValues(app, arguments);
  // CLI11 takes a vector of arguments last first: it pops each off the back as it parses.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForVersion&) {
    parsed.standardOutput = kVersionText;
    return parsed;
  } catch (const CLI::ArgumentMismatch& error) {
    std::string problem = RepeatedOption(app);
    if (problem.empty()) {
      problem = MissingValue(app, arguments);
    }
    parsed.exitStatus = kExitUsage;
    parsed.standardError = UsageText(app, problem.empty() ? error.what() : problem);
    return parsed;
  } catch (const CLI::ExtrasError& error) {
    const std::string problem = UnexpectedArguments(app);
    parsed.exitStatus = kExitUsage;
    parsed.standardError = UsageText(app, problem.empty() ? error.what() : problem);
    return parsed;
  } catch (const CLI::ConversionError& error) {
    const std::string problem = FlagWithValue(app, arguments);
    parsed.exitStatus = kExitUsage;
    parsed.standardError = UsageText(app, problem.empty() ? error.what() : problem);
    return parsed;
  } catch (const CLI::ParseError& error) {
    std::ostringstream out;
    std::ostringstream err;
    if (app.exit(error, out, err) == 0) {
      parsed.standardOutput = out.str();
      return parsed;
    }
    parsed.exitStatus = kExitUsage;
    parsed.standardError = UsageText(app, error.what());
    return parsed;
  }
  for (const auto& [sub, command] : defined) {
    if (sub->parsed()) {
      const std::string problem = command.check();
      if (!problem.empty()) {
        parsed.exitStatus = kExitUsage;
        parsed.standardError = UsageText(app, problem);
        return parsed;
      }
      parsed.run = command.run;
    }
  }
  return parsed;
}

int RunCommandLine(std::vector<std::string> arguments) {
  HoldClosedStandardStreams(ClosedStreamHold::kFailing);
  RaiseDescriptorLimit();
  FailWritesPastFileSizeLimit();
  const ParsedCommandLine parsed = ParseCommandLine(std::move(arguments));
  if (!parsed.standardOutput.empty() && !WriteStandardOutput(parsed.standardOutput)) {
    return kExitFailure;
  }
  WriteErrorText(parsed.standardError);
  return parsed.run ? parsed.run() : parsed.exitStatus;
}
