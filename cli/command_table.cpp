/*
 * Defines the options of each command and ties them to the functions that check and run it. A
 * command's define function makes its options struct, registers options on the parser that write
 * into that struct, and returns two closures that read it. The order is define, parse, check, run:
 * before the parse the struct holds only defaults. Validation has two stages: a check attached to
 * an option sees that option's text alone, while rules between options wait for the command's own
 * check. The parser holds plain references into the struct and the closures own it, so the
 * returned CommandRun must live at least until the parse is over.
 */
#include "cli/command_table.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "batch/log_options.h"
#include "cli/convert.h"
#include "cli/info.h"
#include "cli/plot.h"
#include "cli/sync.h"
#include "core/channel_names.h"
#include "core/sample_time.h"
#include "formats/compressed_stream.h"
#include "formats/format_table.h"

namespace {

// Every command's options are defined here, so that the parser's library, long to compile, is
// in this file and command_line.cpp alone.

// Adds -j and -q to `app`, stored in `options`.
void AddJobsAndQuiet(CLI::App& app, LogOptions& options, const char* quietHelp) {
  // The value is taken as text so that ParseJobs, not the parser's own number conversion, decides
  // what a number is: 0x10 is refused, 010 is taken. The parser runs the check first and calls
  // this function only when the check returned an empty string, which is why the result of
  // ParseJobs can be dropped here.
  app.add_option_function<std::string>(
         "-j,--jobs", [&options](const std::string& text) { ParseJobs(text, options.jobs); },
         "logs worked on at once (default: the machine's hardware threads)")
      ->type_name("N")
      ->check([](const std::string& text) {
        // A throwaway: the check wants only the message, and the real value is stored by the
        // callback above.
        unsigned jobs = 0;
        return ParseJobs(text, jobs);
      });
  app.add_flag("-q,--quiet", options.quiet, quietHelp);
}

// Adds LOG..., --files-from, --include, --exclude, -m and -c (unless not `channels`), -j and -q to
// `app`, stored in `options`; `quietHelp` says what -q leaves out.
void AddLogOptions(CLI::App& app, LogOptions& options,
                   const char* quietHelp = "no progress display and no summary",
                   bool channels = true) {
  // Not marked as required, because --files-from can supply the logs instead; whether the two
  // together make a valid call is left to the command's check after the parse.
  app.add_option("LOG", options.logs,
                 "a log, or a directory: its logs, the files named vemoNN*.txt")
      ->type_name("");
  // Two fields are set together, so that a later step can tell that the option was given without
  // interpreting the name. The callback does not run for an absent option, and both then keep
  // their defaults.
  app.add_option_function<std::string>(
         "--files-from",
         [&options](const std::string& file) {
           options.filesFrom = file;
           options.filesFromGiven = true;
         },
         "logs, one path a line, from FILE (- for standard input), with LOG or instead")
      ->type_name("FILE")
      ->check([](const std::string& file) {
        return file.empty() ? "the list's name is empty ('')" : "";
      });
  // One list for both, in the order given: the first pattern that matches a name decides.
  // trigger_on_parse runs the callback for each option as it is read, not for each option name
  // after the whole line.
  for (const bool include : {true, false}) {
    // Both options append to the same list. The lambda copies include, since the loop's variable
    // is gone by the time the parser calls it, but refers to options, which outlives the parse.
    app.add_option_function<std::string>(
           include ? "--include" : "--exclude",
           [&options, include](const std::string& pattern) {
             // For "--exclude a* --include b*" the list becomes {false, a*}, {true, b*}. Called
             // after the whole line, in the order of registration, the callbacks would put the
             // include first and another pattern could decide.
             options.nameFilters.push_back({include, pattern});
           },
           include ? "a directory's files named as GLOB are taken, \"vemo\" or not"
                   : "a directory's files named as GLOB are left out (first match decides)")
        ->type_name("GLOB")
        ->trigger_on_parse();
  }
  // Without channels, -m and -c are not registered at all: they are then unknown options to the
  // command, and the fields modules and channels keep their defaults.
  if (!channels) {
    AddJobsAndQuiet(app, options, quietHelp);
    return;
  }
  // The text is stored as typed and turned into a choice of columns when the command runs. The
  // check goes through the same kind of parse now, so that a wrong value ends as a usage error
  // before any log is opened.
  app.add_option("-m,--module", options.modules,
                 "0: the log's first module (its id), 1: its second (id + 1), or both")
      ->type_name("0|1|both")
      ->check([](const std::string& text) {
        // Filled and discarded: only the returned message counts. An empty value, as in
        // "--module=", comes here too and is refused.
        std::array<bool, kModulesPerLog> positions{};
        return ParseModules(text, positions);
      });
  // Kept as text like --module, with the same trial parse. A list may mix ranges and single
  // channels, as in 2-5,9.
  app.add_option("-c,--channel", options.channels, "channels 0-11: 3, 0,4,7, 2-5 or all")
      ->type_name("LIST")
      ->check([](const std::string& text) {
        std::array<bool, kChannelsPerModule> channels{};
        return ParseChannels(text, channels);
      });
  AddJobsAndQuiet(app, options, quietHelp);
}

// Adds -o, --output-dir to `app`, stored in `directory` ("" for the working directory).
void AddOutputDirectoryOption(CLI::App& app, std::string& directory) {
  // An option left out keeps "" in the struct, which means the working directory. A typed "" would
  // be the same value, so only this check, which runs just for options that were given, can tell
  // the two apart.
  app.add_option("-o,--output-dir", directory,
                 "where the outputs go (default: the working directory; made when missing)")
      ->type_name("DIR")
      // An empty variable in a script must not send the outputs into the working directory.
      ->check([](const std::string& name) {
        return name.empty() ? "the output directory is empty ('', . is the working directory)" : "";
      });
}

// Rules that involve the format, such as --raw being refused for slots, are not enforced here: the
// format may come later on the line than the option. CheckConvertOptions applies them once
// everything is parsed.
void AddOptions(CLI::App& app, ConvertOptions& options) {
  AddLogOptions(app, options.logs);
  std::vector<std::string> formats;
  // The accepted names come from the format table, so a format added there is accepted here
  // without a change.
  for (const OutputFormat& format : OutputFormats()) {
    formats.emplace_back(format.name);
  }
  // The default is set before the parse and is the table's first row, which must exist. The
  // membership check does not run for an absent option, so the default has to be a valid name by
  // itself.
  options.format = formats.front();
  // Names are matched by case, so CSV is refused where csv is taken. The validator's description
  // is blanked because the type name already lists the choices in the help.
  app.add_option("-f,--format", options.format, FormatHelp())
      ->type_name(FormatNames())
      ->check(CLI::IsMember(formats).description(""));
  app.add_flag("--raw", options.raw, "the raw counts instead of the engineering values");
  // The rate stays text: an empty string means that no rate was given, and RunConvert needs both
  // the number and the text as typed.
  app.add_option("--rate", options.rate,
                 "samples per second: a time column, sample / HZ (" + FormatTimeColumnsHelp() + ")")
      ->type_name("HZ")
      ->check([](const std::string& text) { return RateProblem(text); });
  // Empty when not given, which CheckConvertOptions relies on to refuse the unit without --rate.
  // RunConvert turns ns into 9 digits of time and anything else, the default included, into 6.
  app.add_option("--time-unit", options.timeUnit,
                 "with --rate, Parquet's time in microseconds (the default, which every reader "
                 "takes) or nanoseconds (samples less than 1 us apart; Spark cannot read them)")
      ->type_name("us|ns")
      ->check(CLI::IsMember({"us", "ns"}).description(""));
  app.add_flag("--decimal-comma", options.decimalComma,
               "';' between the CSV's fields and ',' as the decimal mark");
  // Stored in the negative, so that the flag's absence means a header; RunConvert inverts it for
  // the format's settings.
  app.add_flag("--no-header", options.noHeader, "no header line in the CSV");
  // An empty text means that the option was not given: RunConvert then names by module, and the
  // format's option check does not count it as used.
  app.add_option("--names", options.names,
                 "the channels' columns named module<M>_ch<C>, M the module's own number (the "
                 "default), or m<P>_ch<C>, P its place in the log as -m, the same for every device")
      ->type_name(ChannelNamingNames())
      ->check([](const std::string& name) {
        return ChannelNamingNamed(name) ? std::string()
                                        : "'" + name + "' is not module or position";
      });
  // No check is attached, because which codecs are valid depends on the format; CompressionProblem
  // is given both after the parse.
  app.add_option("--compression", options.compression, FormatCompressionHelp())->type_name("CODEC");
  AddOutputDirectoryOption(app, options.outputDirectory);
  app.add_flag("--skip-existing", options.skipExisting,
               "a log whose outputs all exist is not converted again");
  // Both this flag and --skip-existing can be registered and parsed together; CheckConvertOptions
  // is what refuses the pair.
  app.add_flag("--update", options.update,
               "a log is converted when an output is missing or older than the log");
  // A build without zstd names gzip alone; zstd is then refused with its reason.
  app.add_option("--compress", options.compress,
                 "the CSV compressed as it is written: " + CompressedOutputsHelp())
      ->type_name(CompressionNames())
      ->check(CLI::IsMember({"gzip", "zstd"}).description(""));
  app.add_flag("--partial", options.partial,
               "convert the whole samples of a log of another size than 2,880,000 bytes");
  app.footer("Outputs: " + FormatOutputsHelp() +
             ".\nExit status: 0 when every log was converted or skipped, 1 when any failed, 2 for "
             "a wrong command line.");
}

// The text for -q is replaced because the default one also speaks of a summary.
void AddOptions(CLI::App& app, InfoOptions& options) {
  AddLogOptions(app, options.logs, "no progress display");
  app.add_flag("--json", options.json,
               "one JSON object per log and line (JSON Lines) instead of the table");
  app.footer(
      "For each log: its path, size and whole samples, its two modules, the start time in "
      "its name, and per channel the minimum, maximum, mean and standard deviation of the "
      "values, the samples above 4,095 and whether it is constant.\nExit status: 0 when "
      "every log was reported, 1 when any could not be read, 2 for a wrong command line.");
}

void AddOptions(CLI::App& app, PlotOptions& options) {
  AddLogOptions(app, options.logs);
  AddOutputDirectoryOption(app, options.outputDirectory);
  // The same grammar as convert's --rate through RateProblem, but with no format to agree with, so
  // the value needs no further check against other options.
  app.add_option("--rate", options.rate,
                 "samples per second: the x axis in seconds from the start, not in samples")
      ->type_name("HZ")
      ->check([](const std::string& text) { return RateProblem(text); });
  app.add_flag("--index", options.index,
               "DIR/index.html as well: the logs with flags first, by device and day, then every "
               "log, each a link to its sheet");
  app.add_flag("--update", options.update,
               "a sheet is drawn when it is missing or older than the log (the index lists all)");
  app.add_flag("--partial", options.partial,
               "as convert's: the whole samples of a log of another size (plot always draws them)");
  app.footer(
      "Output: DIR/<log name without its extension>.svg, a panel per channel of its "
      "minimum and maximum under each pixel column.\nExit status: 0 when every sheet (and "
      "the index) was written, 1 when any failed, 2 for a wrong command line.");
}

// The last argument leaves out -m and -c: a dataset's files have the columns of both modules,
// m0_ch0 to m1_ch11, whatever the call.
void AddOptions(CLI::App& app, SyncOptions& options) {
  AddLogOptions(app, options.logs, "no progress display and no summary", false);
  // Not AddOutputDirectoryOption, since a dataset has no default place: the option is required,
  // and its check refuses an empty name, which being required would not.
  app.add_option("-o,--output-dir", options.dataset,
                 "the dataset, made when missing: DATASET/data/device=N/date=YYYY-MM-DD/ and the "
                 "catalog, DATASET/logs.parquet and DATASET/channels.parquet")
      ->type_name("DATASET")
      ->required()
      ->check([](const std::string& name) {
        return name.empty() ? "the dataset's directory is empty ('')" : "";
      });
  // No default is put into the struct, unlike convert's: an absent format stays recognisable, as
  // an existing dataset already has one.
  app.add_option("-f,--format", options.format,
                 std::string("the dataset's files (its first sync's; ") +
                     DatasetFormats().front()->name + " for a new one)")
      ->type_name(DatasetFormatNames("|"))
      ->check([](const std::string& name) {
        // The lookup covers all output formats, so the name must be known and also be marked for
        // datasets. The null test has to come first; both failures get the same message.
        const OutputFormat* format = FindOutputFormat(name);
        return format != nullptr && format->dataset
                   ? std::string()
                   : "'" + name + "' is not " + DatasetFormatNames(" or ");
      });
  app.add_flag("--raw", options.raw,
               "the raw counts instead of the engineering values (a new dataset's)");
  app.add_option("--rate", options.rate,
                 "samples per second: the time columns, time_s and time (a new dataset's)")
      ->type_name("HZ")
      ->check([](const std::string& text) { return RateProblem(text); });
  app.add_option("--compression", options.compression, FormatCompressionHelp())->type_name("CODEC");
  app.add_flag("--partial", options.partial,
               "convert the whole samples of a log of another size than 2,880,000 bytes");
  // Kept as text and checked with the grammar of a rate, so fractions and exponents are taken and
  // a unit after the number is not. The plain 0 is let through by a comparison of its own.
  app.add_option("--min-age", options.minAge,
                 "a log changed less than SECONDS ago and not of a whole log's size waits for a "
                 "later run (default 60)")
      ->type_name("SECONDS")
      ->check([](const std::string& text) {
        // Decimal seconds, as --rate's grammar; 0 is allowed: then nothing waits.
        return text == "0" || RateFromText(text).has_value()
                   ? std::string()
                   : "the seconds must be a number, 0 or above, not '" + text + "'";
      });
  // The field is called remove because delete is a C++ keyword.
  app.add_flag("--delete", options.remove,
               "a log gone from the sources leaves the dataset, its file and its row");
  app.add_flag("--wait", options.wait, "wait while another sync holds the dataset");
  app.add_flag("-v,--verbose", options.verbose, "a line for each known failure too");
  app.footer(
      "Each run converts the logs new to the dataset or changed since it read them (size or "
      "time), and rewrites the catalog when anything changed. Files: "
      "DATASET/data/device=N/date=YYYY-MM-DD/<log name without its extension>" +
      DatasetEndingsHelp() +
      ", columns log, sample, [time_s, time,] m0_ch0 ... m1_ch11.\nExit status: 0 when no log "
      "failed anew, 1 when one did or a source names no log, 2 for a wrong command line or "
      "another schema than the dataset's, 75 when another sync holds the dataset.");
}

// Both closures copy the shared pointer, not the struct, so they see the values that the parser
// writes after this function has returned. The struct lives on the heap and does not move, which
// keeps the parser's references to its fields valid.
CommandRun DefineConvert(CLI::App& app) {
  auto options = std::make_shared<ConvertOptions>();
  AddOptions(app, *options);
  // The check must pass before the run: RunConvert uses the result of FindOutputFormat without
  // testing it, and CheckConvertOptions is what refuses an unknown name.
  return {[options] { return CheckConvertOptions(*options); },
          [options] { return RunConvert(*options); }};
}

CommandRun DefineInfo(CLI::App& app) {
  auto options = std::make_shared<InfoOptions>();
  AddOptions(app, *options);
  // There are no rules between info's own options, so only the log options are checked.
  return {[options] { return CheckLogOptions(options->logs); },
          [options] { return RunInfo(*options); }};
}

CommandRun DefineSync(CLI::App& app) {
  auto options = std::make_shared<SyncOptions>();
  AddOptions(app, *options);
  return {[options] { return CheckSyncOptions(*options); },
          [options] { return RunSync(*options); }};
}

CommandRun DefinePlot(CLI::App& app) {
  auto options = std::make_shared<PlotOptions>();
  AddOptions(app, *options);
  return {[options] { return CheckLogOptions(options->logs); },
          [options] { return RunPlot(*options); }};
}

// Each row gives the name, the help line, the usage and the define function, in the order of
// Command's fields. A command is added with a row here and its define function above.
const Command kCommands[] = {
    {"convert",
     "convert logs into CSV, Parquet, NetCDF or the dialogue's slot files, without questions",
     "[OPTIONS] LOG...", DefineConvert},
    {"info", "show what logs hold: size, modules, start time, each channel's figures",
     "[OPTIONS] LOG...", DefineInfo},
    {"plot", "draw each log's channels as an SVG sheet", "[OPTIONS] LOG...", DefinePlot},
    {"sync",
     "keep one dataset (Hive-partitioned Parquet or NetCDF, and a catalog) in step with "
     "log folders, converting only what is new or changed",
     "[OPTIONS] LOG... -o DATASET", DefineSync},
};

}  // namespace

// The span refers to a constant array with static storage, so callers may keep it, and the
// pointers to its rows, for as long as the program runs.
std::span<const Command> Commands() {
  return kCommands;
}
