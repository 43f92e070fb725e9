#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

#include "command_table.h"
#include "descriptor_limit.h"
#include "error_stream.h"
#include "message_text.h"
#include "reporter.h"
#include "standard_output.h"
#include "standard_streams.h"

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

}  // namespace

ParsedCommandLine ParseCommandLine(std::vector<std::string> arguments) {
  CLI::App app(
      "Converts sample logs of the 24-channel measuring device into text.\n"
      "With no arguments it asks for a log, a module and a channel instead.",
      "tezconv");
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
  if (!arguments.empty() && !arguments[0].starts_with("-") &&
      std::none_of(Commands().begin(), Commands().end(),
                   [&](const Command& command) { return arguments[0] == command.name; })) {
    parsed.exitStatus = kExitUsage;
    parsed.standardError = UsageText(app, "no command '" + arguments[0] + "'");
    return parsed;
  }
  std::reverse(arguments.begin(), arguments.end());
  try {
    app.parse(arguments);
  } catch (const CLI::CallForVersion&) {
    parsed.standardOutput = kVersionText;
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
