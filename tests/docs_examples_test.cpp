// The examples in README.md and docs/ are this program's own output: each example sits between
// "<!-- begin NAME -->" and "<!-- end NAME -->" lines and is made again here from real runs.
// TEZCONV_UPDATE_DOCS=1 writes the examples made here into the documents instead of failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/hex_dump.h"
#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"
#include "tools/log_tool_options.h"
#include "tools/sample_signals.h"

namespace {

// Runs the program on made logs in scratch directories, turns what it prints and writes into
// Markdown text, and compares that text with the documents. The tests of marked examples hand
// CheckExamples a document and a map from example name to a function, which is called when its
// marker is met. Start feeds answers to the program's prompts, CommandRun passes it a command
// line, and both leave result and files in a Run. The sample log and the typical run are made once
// per process and shared. The index folder and the sample log's sheet are compared as whole files,
// without markers.
const std::string kAnswers[] = {kLogName, "0", "3"};
constexpr std::uint64_t kToolSeed = 1;  // make_sample_log's default

std::filesystem::path Source(const std::string& name) {
  return std::filesystem::path(TEZCONV_SOURCE_DIR) / name;
}

// Puts a comma before a digit when the number of digits still to come, that one included, is a
// multiple of 3. For 60000 the size is 5, so at i = 2 three digits remain and the text becomes
// "60,000". The test i > 0 keeps a comma from the front of numbers such as 100.
std::string Grouped(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      text += ',';
    }
    text += digits[i];
  }
  return text;
}

// The text must end in a newline or be empty, or the closing fence would land on the text's last
// line and not end the block.
std::string Fenced(const std::string& text) {
  return "```text\n" + text + "```\n";
}

// A run in a directory that keeps the files it leaves.
struct Run {
  ScratchDirectory dir;
  ProgramResult result;
  std::string File(const std::string& name) const { return ReadBytes(dir.path / name); }
};

// Writes the given files, keyed by path relative to the run's directory, then starts the program
// without arguments and with `input` as its answers. Parent directories are made first because a
// name may hold one, such as "sub/" in Failures. The exit code must be 0 even for the cases of
// Failures: those show in the output and the files, not in the status.
void Start(Run& run, const std::map<std::string, std::string>& given, const std::string& input,
           unsigned long long fileSizeLimit = 0) {
  for (const auto& [name, bytes] : given) {
    std::filesystem::create_directories((run.dir.path / name).parent_path());
    WriteBytes(run.dir.path / name, bytes);
  }
  run.result = RunProgram(run.dir.path, {input, fileSizeLimit});
  EXPECT_EQ(run.result.exitCode, 0) << input;
}

// The log is built on the first call and kept until the process ends, so the returned reference
// stays valid and every caller sees the same bytes.
const std::string& ToolLog() {
  static const std::string log = SampleLogBytes(kLogSamples, kToolSeed);
  return log;
}

// The typical run on the sample log: module 0, channel 3.
const Run& TypicalRun() {
  static Run run;
  // The initializer of this static runs the program on the first call only, so later examples read
  // the same output and files. The lambda needs no capture because `run` is static too, and it
  // must be declared first so that it exists when Start fills it.
  static const bool started = [] {
    Start(run, {{kLogName, ToolLog()}},
          kAnswers[0] + "\n" + kAnswers[1] + "\n" + kAnswers[2] + "\n");
    return true;
  }();
  (void)started;
  return run;
}

// The console as the operator sees it: each answer echoed after its prompt, the progress lines
// cut down to their first and last few.
std::string Session() {
  const std::string& output = TypicalRun().result.output;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t end = output.find('\n', at);
    // Each piece keeps its newline. When text after the last newline is left over, end is npos and
    // end + 1 - at wraps to a huge count, which substr cuts to the rest of the output.
    lines.push_back(output.substr(at, end + 1 - at));
    at = end == std::string::npos ? output.size() : end + 1;
  }
  const std::size_t kShown = 3;
  // Three prompt lines, one progress line per sample and one closing line are expected. The check
  // comes before the fixed indexes below, which would otherwise read the wrong lines or past the
  // end; on a mismatch the raw output is returned so that the difference shows.
  if (lines.size() != 3 + kLogSamples + 1) {
    ADD_FAILURE() << "unexpected output of the typical run";
    return output;
  }
  std::string text;
  for (std::size_t i = 0; i < 3; ++i) {
    // The program's captured output holds no answers, as they come from its input and not from a
    // terminal, so they are put in here after the prompt they belong to.
    text += lines[i] + kAnswers[i] + "\n";
  }
  for (std::size_t i = 3; i < 3 + kShown; ++i) {
    text += lines[i];
  }
  // The first kShown progress lines and the last one are shown, hence the extra 1. With 60000
  // samples the text says 59,996 more.
  text += "... (" + Grouped(kLogSamples - kShown - 1) + " more progress lines)\n";
  return text + lines[lines.size() - 2] + lines.back();
}

// Builds one table row per signal from the first sample of the tool's log, where signal v takes
// bytes 2v and 2v + 1. The first twelve signals belong to the module with the log's id, the rest
// to the next one: v = 13 gives bytes 26-27, module id+1, channel 1.
std::string LogChannels() {
  std::string table =
      "| bytes | module | channel | signal | count in sample 0 |\n"
      "|---|---|---|---|---|\n";
  for (int v = 0; v < kSignalChannels; ++v) {
    // The cast to unsigned char keeps a byte of 0x80 or more from turning negative, which would
    // set all the high bits when the two are joined. The low byte comes first: 0x34 then 0x12 make
    // 0x1234, or 4660.
    const auto byte = [&](int i) { return static_cast<unsigned char>(ToolLog()[2 * v + i]); };
    table += "| " + std::to_string(2 * v) + "-" + std::to_string(2 * v + 1) + " | " +
             (v < 12 ? "id" : "id+1") + " | " + std::to_string(v % 12) + " | " +
             SignalDescription(v) + " | " + std::to_string(byte(0) | byte(1) << 8) + " |\n";
  }
  return table;
}

// Shows how counts around and above 4095 are written. The first eight samples of channel 0 take
// the listed counts in order, and all other values of the log are 0, so the head of each output
// file can be read against the list printed above it.
std::string OverRange() {
  const std::vector<std::uint16_t> firsts = {4094, 4095, 4096, 8190, 65535, 7, 10000, 3};
  const std::string log = MakeLog(kLogSamples, [&](int j, int v) {
    return v == 0 && j < static_cast<int>(firsts.size()) ? firsts[static_cast<std::size_t>(j)]
                                                         : std::uint16_t{0};
  });
  static Run run;
  Start(run, {{kLogName, log}}, kLogName + "\n0\n0\n");
  std::string counts;
  for (const std::uint16_t c : firsts) {
    counts += ' ';
    counts += std::to_string(c);
  }
  return Fenced("counts of channel 0, samples 0-7:" + counts + "\n" + "module0_ch0_eng_" +
                kLogName + ":\n" + HexDump(run.File("module0_ch0_eng_" + kLogName), 0, 64) +
                "module0_ch0_raw_" + kLogName + ":\n" +
                HexDump(run.File("module0_ch0_raw_" + kLogName), 0, 48));
}

// What a run printed after its three prompts: quoted texts, with the progress lines counted.
std::string Console(const std::string& output) {
  const std::string progress = ProgressLines();
  // The prompts are cut off by length, not compared. The min keeps substr from throwing when the
  // output is shorter than the prompts.
  std::string rest = output.substr(std::min(output.size(), Prompts().size()));
  std::vector<std::string> parts;
  while (!rest.empty()) {
    // Only a complete block of progress lines is replaced by its count. A block that breaks off
    // early doesn't match and is quoted as it stands, so the table shows the difference.
    if (rest.compare(0, progress.size(), progress) == 0) {
      parts.push_back(Grouped(kLogSamples) + " progress lines");
      rest.erase(0, progress.size());
      continue;
    }
    const std::size_t next = std::min(rest.find("convert 0 th"), rest.size());
    // Takes the text up to the next possible start of a progress block, or all of it if there is
    // none. When the rest itself starts with an incomplete block, next is 0; taking at least one
    // character makes sure that the loop moves on and ends.
    std::string quoted = rest.substr(0, std::max<std::size_t>(next, 1));
    rest.erase(0, quoted.size());
    for (std::size_t at = quoted.find('\n'); at != std::string::npos; at = quoted.find('\n', at)) {
      // Writes a newline as a backslash and an n, since a real line break would end the table row.
      quoted.replace(at, 1, "\\n");
    }
    parts.push_back("`\"" + quoted + "\"`");
  }
  if (parts.empty()) {
    return "nothing";
  }
  std::string text = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    text += ", " + parts[i];
  }
  return text;
}

// The files a run made, with their sizes.
std::string FilesLeft(const Run& run, const std::map<std::string, std::string>& given) {
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(run.dir.path)) {
    // The path is made relative and given forward slashes so that it can be compared with the keys
    // of `given`, such as "sub/" and a log name.
    const std::string name = entry.path().lexically_relative(run.dir.path).generic_string();
    if (entry.is_regular_file() && given.count(name) == 0) {
      made.push_back(name);
    }
  }
  // The directory iterator promises no order, and the text must be the same on each run to match
  // the document.
  std::sort(made.begin(), made.end());
  std::string text;
  for (const std::string& name : made) {
    const std::string bytes = run.File(name);
    std::string shown = name;
    // Shortens "module0_ch3_eng_" plus the log name to "module0_ch3_eng_…" to keep the column
    // narrow. A file named exactly like the log keeps its full name, as nothing would be left to
    // tell it by.
    if (shown.size() > kLogName.size() && shown.ends_with(kLogName)) {
      shown.replace(shown.size() - kLogName.size(), kLogName.size(), "…");
    }
    text += (text.empty() ? "`" : ", `") + shown + "` " + Grouped(bytes.size()) + " bytes";
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; })) {
      text += " (all zero)";
    }
  }
  return text.empty() ? "none" : text;
}

std::string Failures() {
  struct Case {
    const char* situation;
    std::map<std::string, std::string> given;
    std::string answers;  // shown with spaces for line ends
    unsigned long long fileSizeLimit;
  };
  // The first 1000 samples of 48 bytes each, 48,000 bytes in all, so the log ends on a whole
  // sample and is short only in length.
  const std::string shortLog = ToolLog().substr(0, std::size_t{1000} * 48);
  const Case cases[] = {
      {"the log is not there (or cannot be written)", {}, "vemo01_20140302103951.txt 0 3", 0},
      {"no answers at all (end of input)", {}, "", 0},
      {"channel outside 0-11 (-1 is 65,535)", {{kLogName, ToolLog()}}, kLogName + " 0 12", 0},
      {"module other than 0 or 1", {{kLogName, ToolLog()}}, kLogName + " 2 3", 0},
      {"log shorter than 2,880,000 bytes (`--short`)",
       {{kLogName, shortLog}},
       kLogName + " 0 3",
       0},
      {"output file cannot be created (a directory in the name)",
       {{"sub/" + kLogName, ToolLog()}},
       "sub/" + kLogName + " 0 3",
       0},
      {"disk full (here: 1,000,000 bytes a file)",
       {{kLogName, ToolLog()}},
       kLogName + " 0 3",
       1000000},
  };
  std::string table =
      "| situation | answers | printed after the third prompt | files made |\n"
      "|---|---|---|---|\n";
  for (const Case& c : cases) {
    std::string input = c.answers;
    // Turns the answers as shown into one answer per line. This works only while no log name in
    // the cases holds a space.
    std::replace(input.begin(), input.end(), ' ', '\n');
    // A new Run for each case gives it an empty directory, so FilesLeft can't pick up files from
    // the case before.
    Run run;
    // Empty input is passed on without a newline: the case is end of input at the first prompt,
    // and a lone newline would be an empty line instead.
    Start(run, c.given, input.empty() ? input : input + "\n", c.fileSizeLimit);
    table += std::string("| ") + c.situation + " | " +
             (c.answers.empty() ? "none" : "`" + c.answers + "`") + " | " +
             Console(run.result.output) + " | " + FilesLeft(run, c.given) + " |\n";
  }
  return table;
}

// A run of `tezconv <command>` with `arguments` on the sample log, in a directory of its own.
Run& CommandRun(Run& run, const std::string& command, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& given = {{kLogName, ToolLog()}}) {
  for (const auto& [name, bytes] : given) {
    std::filesystem::create_directories((run.dir.path / name).parent_path());
    WriteBytes(run.dir.path / name, bytes);
  }
  ProgramOptions options;
  options.arguments = {command};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  run.result = RunProgram(run.dir.path, options);
  return run;
}

Run& ConvertRun(Run& run, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& given = {{kLogName, ToolLog()}}) {
  return CommandRun(run, "convert", arguments, given);
}

std::string Command(const std::vector<std::string>& arguments) {
  std::string text = "tezconv convert";
  for (const std::string& argument : arguments) {
    text += " " + argument;
  }
  return text;
}

// The first `count` lines of `text`.
std::string HeadLines(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count && end != std::string::npos; ++i) {
    end = text.find('\n', end == 0 ? 0 : end + 1);
  }
  return end == std::string::npos ? text : text.substr(0, end + 1);
}

std::string ConvertHelp() {
  Run run;
  ConvertRun(run, {"--help"});
  EXPECT_EQ(run.result.exitCode, 0);
  return Fenced("$ tezconv convert --help\n" + run.result.output);
}

// A CSV of the sample log, the command and the file's first lines.
std::string CsvExample(const std::vector<std::string>& arguments, const std::string& csv,
                       std::size_t lines) {
  Run run;
  ConvertRun(run, arguments);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.errors;
  return Fenced("$ " + Command(arguments) + "\n$ head -n " + std::to_string(lines) + " " + csv +
                "\n" + HeadLines(run.File(csv), lines));
}

// The text between "<!-- begin NAME -->" and "<!-- end NAME -->" of `document` as it is.
std::string DocumentExample(const std::string& document, const std::string& name) {
  const std::string text = ReadBytes(Source(document));
  const std::string begin = "<!-- begin " + name + " -->\n";
  const std::size_t from = text.find(begin);
  const std::size_t to = text.find("<!-- end " + name + " -->");
  return from == std::string::npos || to == std::string::npos
             ? ""
             : text.substr(from + begin.size(), to - from - begin.size());
}

// `ncdump -h` of a NetCDF file of the sample log. A build without NetCDF, or a machine without
// ncdump (netcdf-bin), leaves the document's text as it is, except on CI, where both must be.
std::string NetcdfHeader(const std::vector<std::string>& arguments, const std::string& file) {
  const char* ci = std::getenv("CI");
  const bool onCi = ci != nullptr && std::string(ci) == "true";
  // A shell exits with 127 when it can't find a command, and system returns a wait status with the
  // exit code in its second byte, hence 127 * 256. Any other status means that ncdump is there.
  // Without the format the left side is true and ncdump isn't tried.
  if (!TEZCONV_NETCDF || std::system("ncdump >/dev/null 2>&1 </dev/null") == 127 * 256) {
    EXPECT_FALSE(onCi) << "CI needs the netcdf format and ncdump";
    return DocumentExample("docs/command-line.md", "netcdf-header");
  }
  Run run;
  ConvertRun(run, arguments);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.errors;
  // Changes into the run's directory first, so that ncdump gets the bare file name, just as in the
  // command shown in the document.
  const std::string command = "cd '" + run.dir.path.string() + "' && ncdump -h " + file;
  std::string header;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Reads until fread returns 0, and appends by count because the buffer has no terminating
    // zero.
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      header.append(buffer, got);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return Fenced("$ " + Command(arguments) + "\n$ ncdump -h " + file + "\n" + header);
}

// Runs each faulty command in its own directory and records exit status and error text. No status
// is asserted here: the comparison with the document is what holds it fixed.
std::string ConvertFailures() {
  struct Case {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> given;
  };
  const std::map<std::string, std::string> sample = {{kLogName, ToolLog()}};
  const std::string shortLog = ToolLog().substr(0, std::size_t{1000} * 48);
  // The logs named by a case must be in its `given` unless their absence is the point, as in the
  // first case. The case with "out" puts a file below "out/vemo00_20140302103951.csv", which makes
  // that path a directory where the CSV would have to go.
  const Case cases[] = {
      {{"-q", "vemo01_20140302103951.txt"}, sample},
      {{"-q", "vemo00_short.txt"}, {{"vemo00_short.txt", shortLog}}},
      {{"-q", "/dev/null"}, sample},
      {{"-q", kLogName, "old/" + kLogName},
       {{kLogName, ToolLog()}, {"old/" + kLogName, ToolLog()}}},
      {{"-q", "-c", "12", kLogName}, sample},
      {{"-q", "-m", "2", kLogName}, sample},
      {{"-q", "-j", "0x10", kLogName}, sample},
      {{"-q", "-m", "0", "-m", "1", kLogName}, sample},
      {{"-q", "-o", "out", kLogName},
       {{kLogName, ToolLog()}, {"out/vemo00_20140302103951.csv/file", "x"}}},
      {{"-q"}, sample},
  };
  std::string table = "| command | exit status | standard error |\n|---|---|---|\n";
  for (const Case& c : cases) {
    Run run;
    ConvertRun(run, c.arguments, c.given);
    std::string errors = run.result.errors;
    // Joins messages of several lines with spaces to keep them within one table row, then drops
    // the spaces left at the end by the last newline.
    std::replace(errors.begin(), errors.end(), '\n', ' ');
    while (!errors.empty() && errors.back() == ' ') {
      errors.pop_back();
    }
    table += "| `" + Command(c.arguments) + "` | " + std::to_string(run.result.exitCode) + " | `" +
             errors + "` |\n";
  }
  return table;
}

// `tezconv <command> <arguments>` on the sample log: the command line and what it printed.
std::string InspectExample(const std::string& command, const std::vector<std::string>& arguments) {
  Run run;
  CommandRun(run, command, arguments);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.errors;
  std::string text = "$ tezconv " + command;
  for (const std::string& argument : arguments) {
    text += " " + argument;
  }
  return Fenced(text + "\n" + run.result.output);
}

// Compares each example of `document` with the one made here, or writes them into it.
void CheckExamples(const std::string& document,
                   const std::map<std::string, std::function<std::string()>>& examples) {
  const std::filesystem::path path = Source(document);
  std::string text = ReadBytes(path);
  ASSERT_FALSE(text.empty()) << path;
  const bool update = std::getenv("TEZCONV_UPDATE_DOCS") != nullptr;
  std::size_t found = 0;
  for (std::size_t at = text.find("<!-- begin "); at != std::string::npos;
       at = text.find("<!-- begin ", at)) {
    const std::size_t nameEnd = text.find(" -->\n", at);
    // The fatal checks in this loop leave the function before the write at its end, so a document
    // with a broken or unknown marker stays as it was.
    ASSERT_NE(nameEnd, std::string::npos) << document;
    // 11 is the length of "<!-- begin ", and the 5 below is that of " -->" with its newline, so
    // `begin` is the first character of the example itself.
    const std::string name = text.substr(at + 11, nameEnd - at - 11);
    const std::size_t begin = nameEnd + 5;
    const std::size_t end = text.find("<!-- end " + name + " -->", begin);
    ASSERT_NE(end, std::string::npos) << document << ": no end of " << name;
    const auto example = examples.find(name);
    ASSERT_NE(example, examples.end()) << document << ": no example named " << name;
    const std::string made = example->second();
    if (update) {
      text.replace(begin, end - begin, made);
    } else {
      EXPECT_EQ(text.substr(begin, end - begin), made)
          << document << ": example " << name << " differs from the program; "
          << "TEZCONV_UPDATE_DOCS=1 ctest --preset default -R DocsExamples writes the program's "
             "version";
    }
    // Goes on behind the example made here. After a replacement that is where the end marker now
    // stands, since the new text may be longer or shorter than the old; marker text inside an
    // example is thus not scanned.
    at = begin + made.size();
    ++found;
  }
  // Each example in the map must have its place in the document, so a marker that was removed is
  // noticed. This check isn't fatal, and in update mode the document is written all the same.
  EXPECT_EQ(found, examples.size()) << document << " lacks an example";
  if (update) {
    WriteBytes(path, text);
  }
}

// The small folder of the README's index page: make_sample_log's arguments for each log, then
// plot's, then the screenshot's window.
const std::vector<std::string> kIndexLogs[] = {
    {"--module", "1", "--name", "logs/vemo01_20140302100000.txt"},
    {"--module", "1", "--name", "logs/vemo01_20140302110000.txt", "--seed", "2", "--dead", "0:3",
     "--spike", "0:4:30000"},
    {"--module", "1", "--name", "logs/vemo01_20140302120000.txt", "--seed", "3"},
    {"--module", "1", "--name", "logs/vemo01_20140303090000.txt", "--seed", "4", "--live", "0:6"},
    {"--module", "2", "--name", "logs/vemo02_20140302100000.txt"},
    {"--module", "2", "--name", "logs/vemo02_20140302110000.txt", "--over", "0:1"},
    {"--module", "2", "--name", "logs/vemo02_20140302120000.txt", "--stuck", "0:5:2000"},
    {"--module", "2", "--name", "logs/vemo02_20140302130000.txt", "--short"},
    {"--module", "2", "--name", "logs/vemo02_20140303090000.txt", "--long"},
    {"--module", "4", "--name", "logs/vemo04_20140302140000.txt", "--samples", "0"},
};
// Relative on purpose: the same plot command works in the scratch directory of the test and, for
// the README's reader, in the source directory.
const std::string kIndexDirectory = "docs/index-example";
const std::vector<std::string> kIndexPlot = {"-q", "--index",       "-m",  "0", "-c", "0-7",
                                             "-o", kIndexDirectory, "logs"};
const std::string kIndexPicture = "docs/index-page.png";
constexpr int kIndexPictureWidth = 1000;
constexpr int kIndexPictureHeight = 900;

std::string Joined(const std::string& command, const std::vector<std::string>& arguments) {
  std::string line = command;
  for (const std::string& argument : arguments) {
    line += " " + argument;
  }
  return line + "\n";
}

// `extra` goes straight behind the last option, so it must be empty or begin with a space. The
// paths are relative, so the command must run in the source directory.
std::string ScreenshotCommand(const std::string& extra) {
  return "chromium --headless --hide-scrollbars --virtual-time-budget=5000" + extra +
         " --window-size=" + std::to_string(kIndexPictureWidth) + "," +
         std::to_string(kIndexPictureHeight) + " --screenshot=" + kIndexPicture + " " +
         kIndexDirectory + "/index.html";
}

std::string IndexExampleCommands() {
  std::string text = "```sh\nmkdir logs\n";
  for (const std::vector<std::string>& arguments : kIndexLogs) {
    text += Joined("make_sample_log", arguments);
  }
  return text + Joined("tezconv plot", kIndexPlot) + ScreenshotCommand("") + "\n```\n";
}

// The quick start: both commands set up by the one script, and the second is the one CI runs
// (.ci/run's line after its step "README test command").
std::string QuickStart() {
  std::istringstream ci(ReadBytes(Source(".ci/run")));
  std::string testCommand;
  for (std::string line; std::getline(ci, line);) {
    if (line == "step \"README test command\"") {
      // Takes the line right after the step's line. If the step isn't found, the command stays
      // empty and the comparison with the README fails.
      std::getline(ci, testCommand);
    }
  }
  return "```sh\n"
         "# set up, build and start the program (with a sample log vemo00_20140302103951.txt, made "
         "if missing)\n"
         "tools/install_dependencies.sh && cmake --preset default && cmake --build --preset "
         "default "
         "&& ./build/default/make_sample_log --if-missing && ./build/default/tezconv\n"
         "# set up, build and run every test\n" +
         testCommand + "\n```\n";
}

TEST(DocsExamples, Readme) {
  CheckExamples("README.md", {{"session", [] { return Fenced(Session()); }},
                              {"quick-start", QuickStart},
                              {"index-example-commands", IndexExampleCommands}});
}

// The PNG's size from its header: width and height, big-endian, at bytes 16-23.
std::pair<int, int> PngSize(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) {
    return {0, 0};
  }
  const auto at = [&](std::size_t i) {
    return static_cast<int>(
        static_cast<unsigned char>(png[i]) << 24 | static_cast<unsigned char>(png[i + 1]) << 16 |
        static_cast<unsigned char>(png[i + 2]) << 8 | static_cast<unsigned char>(png[i + 3]));
  };
  return {at(16), at(20)};
}

// The README's folder made again by its commands: the page and the sheets are the program's,
// byte for byte; the picture is Chromium's of that page, made anew with the documents.
TEST(DocsExamples, IndexExample) {
  struct Run run;  // not the test's own Run()
  std::filesystem::create_directories(run.dir.path / "logs");
  for (const std::vector<std::string>& arguments : kIndexLogs) {
    LogToolOptions options;
    // An empty string means that the arguments were accepted; otherwise the test stops before a
    // log is made from half-read options.
    ASSERT_EQ(ParseLogToolOptions(arguments, options), "");
    WriteBytes(run.dir.path / options.name,
               SampleLogBytes(options.samples, options.seed, options.faults));
  }
  CommandRun(run, "plot", kIndexPlot, {});
  // Nine of the ten logs are still drawn although one fails, so the status is 1 and yet the output
  // folder is complete.
  EXPECT_EQ(run.result.exitCode, 1) << "the empty log fails";
  EXPECT_EQ(run.result.errors,
            "tezconv: logs/vemo04_20140302140000.txt: its size is 0 bytes, less than one sample "
            "(48 bytes)\n");
  const std::map<std::string, std::string> made = FilesIn(run.dir.path / kIndexDirectory);
  // Nine sheets and the index page. The check is fatal and comes before the removal below, so a
  // run that made the wrong number of files can't replace the folder in the source tree.
  ASSERT_EQ(made.size(), 10U);
  const bool update = std::getenv("TEZCONV_UPDATE_DOCS") != nullptr;
  if (update) {
    // Clears the folder first, since a sheet left from an earlier set of logs would make the exact
    // comparison below fail.
    std::filesystem::remove_all(Source(kIndexDirectory));
    std::filesystem::create_directories(Source(kIndexDirectory));
    for (const auto& [name, bytes] : made) {
      WriteBytes(Source(kIndexDirectory) / name, bytes);
    }
    // As root Chromium needs --no-sandbox; a profile of its own keeps the machine's out.
    const std::string command = "cd '" + std::string(TEZCONV_SOURCE_DIR) + "' && " +
                                ScreenshotCommand(" --no-sandbox --user-data-dir='" +
                                                  (run.dir.path / "profile").string() + "'") +
                                " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  EXPECT_EQ(FilesIn(Source(kIndexDirectory)), made)
      << kIndexDirectory << " differs from the program's; TEZCONV_UPDATE_DOCS=1 ctest --preset "
      << "default -R DocsExamples writes the program's version";
  // Only the size of the picture is compared, not its pixels. It must match the window size given
  // to Chromium, which comes from the same two constants.
  EXPECT_EQ(PngSize(ReadBytes(Source(kIndexPicture))),
            std::pair(kIndexPictureWidth, kIndexPictureHeight))
      << kIndexPicture;
}

TEST(DocsExamples, Files) {
  const auto eng = [] { return TypicalRun().File("module0_ch3_eng_" + kLogName); };
  const auto raw = [] { return TypicalRun().File("module0_ch3_raw_" + kLogName); };
  // The lambdas hold `eng` and `raw` by reference, which is valid because CheckExamples calls them
  // before it returns. The log records shown are 96 bytes, the first two samples.
  CheckExamples("docs/files.md", {{"log-channels", LogChannels},
                                  {"log-records", [] { return Fenced(HexDump(ToolLog(), 0, 96)); }},
                                  {"eng-start", [&] { return Fenced(HexDump(eng(), 0, 48)); }},
                                  {"eng-end", [&] { return Fenced(HexDump(eng(), 420000 - 48)); }},
                                  {"raw-start", [&] { return Fenced(HexDump(raw(), 0, 48)); }},
                                  {"raw-end", [&] { return Fenced(HexDump(raw(), 300000 - 48)); }},
                                  {"over-range", OverRange}});
}

TEST(DocsExamples, CommandLine) {
  const std::string csv = "vemo00_20140302103951.csv";
  CheckExamples(
      "docs/command-line.md",
      {{"convert-help", ConvertHelp},
       {"csv-first-lines",
        [&] {
          return CsvExample({"-m", "0", "-c", "0-3", kLogName}, csv, 4);
        }},
       {"csv-options",
        [&] {
          return CsvExample({"-m", "1", "-c", "3,7", "--rate", "1000", "--decimal-comma", kLogName},
                            csv, 4);
        }},
       {"csv-raw",
        [&] {
          return CsvExample({"--raw", "--no-header", "-c", "3", kLogName}, csv, 3);
        }},
       {"netcdf-header",
        [] {
          return NetcdfHeader({"-f", "netcdf", "-m", "0", "-c", "0-3", "--rate", "1000", kLogName},
                              "vemo00_20140302103951.nc");
        }},
       {"failures", ConvertFailures},
       {"info-help", [] { return InspectExample("info", {"--help"}); }},
       {"info-table",
        [] {
          return InspectExample("info", {"-m", "0", kLogName});
        }},
       {"info-json",
        [] {
          return InspectExample("info", {"--json", "-m", "1", "-c", "6,7", kLogName});
        }},
       {"plot-help", [] { return InspectExample("plot", {"--help"}); }}});
}

// The sheet of the sample log, as `tezconv plot` draws it.
std::string SampleLogSheet() {
  Run run;
  CommandRun(run, "plot", {"-q", kLogName});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.errors;
  return run.File("vemo00_20140302103951.svg");
}

// The README shows the sheet from a file of its own.
TEST(DocsExamples, SampleLogSheet) {
  const std::string sheet = SampleLogSheet();
  const std::filesystem::path path = Source("docs/sample-log-sheet.svg");
  if (std::getenv("TEZCONV_UPDATE_DOCS") != nullptr) {
    WriteBytes(path, sheet);
  } else {
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print both sheets in full when they
    // differ.
    EXPECT_TRUE(ReadBytes(path) == sheet)
        << path
        << " differs from the program's sheet; TEZCONV_UPDATE_DOCS=1 ctest --preset "
           "default -R DocsExamples writes the program's version";
  }
}

TEST(DocsExamples, Console) {
  // The session is the same text as in the README and comes from the same typical run.
  CheckExamples("docs/console.md",
                {{"session", [] { return Fenced(Session()); }}, {"failures", Failures}});
}

}  // namespace
