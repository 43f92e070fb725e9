// Runs of `tezconv.exe convert`, `info`, `plot` and `sync` as a script would start them: with
// wide-character arguments, standard output and error in files, no console. Each case is named on
// the command line (all of them when none is); the program prints one line per case and exits with
// 1 when any check failed.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"
#include "tests/support/scratch_directory.h"
#include "tests/windows/case_table.h"
#include "tests/windows/test_files.h"

namespace {

namespace fs = std::filesystem;

// A name that no ANSI code page holds whole: only wide-character arguments can carry it.
const std::wstring kWideLog = L"vemo00_\u03b1\u03b2_\u4e2d_\u0416.txt";

// What one run printed and how it ended. The exit code keeps its starting value when the process
// could not be created, which matches none of the statuses the cases expect.
struct CliRun {
  std::string output;
  std::string errors;
  DWORD exitCode = 0xFFFFFFFF;
};

// Opens a new or emptied file that a child process can inherit as a standard stream. The caller
// closes the handle. Read sharing lets the file be read back even while a handle of the child is
// still open.
HANDLE InheritableFile(const fs::path& path) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs tezconv.exe with `arguments` (each quoted) in `directory` and waits a minute at most.
CliRun Run(const fs::path& directory, const std::vector<std::wstring>& arguments) {
  CliRun run;
  const std::wstring program = Sibling(L"tezconv.exe");
  std::wstring command = L"\"" + program + L"\"";
  for (const std::wstring& argument : arguments) {
    // Backslashes before the closing quote are doubled, or the quote would be taken as one.
    command += L" \"" + argument;
    for (auto at = argument.rbegin(); at != argument.rend() && *at == L'\\'; ++at) {
      command += L'\\';
    }
    command += L'"';
  }
  // Files of their own for each run: Wine may close a finished child's handles a moment late.
  static int runs = 0;
  // The counter lasts for the whole process, so numbers do not repeat between cases either: the
  // first run writes ..stdout1 and ..stderr1, the next ..stdout2 and ..stderr2.
  ++runs;
  const fs::path outputFile = directory / ("..stdout" + std::to_string(runs));
  const fs::path errorFile = directory / ("..stderr" + std::to_string(runs));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = InheritableFile(outputFile);
  startup.hStdError = InheritableFile(errorFile);
  PROCESS_INFORMATION started{};
  // Handle inheritance must be on here, or the child could not use the two files as its standard
  // streams. The scratch directory becomes its current directory, so the cases can pass relative
  // names.
  if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                     nullptr, directory.c_str(), &startup, &started) != 0) {
    if (WaitForSingleObject(started.hProcess, 60000) != WAIT_OBJECT_0) {
      TerminateProcess(started.hProcess, 1);
    }
    GetExitCodeProcess(started.hProcess, &run.exitCode);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
  // Closed on both paths, whether or not the process was created, and before the files are read
  // and removed.
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  run.output = ReadBytes(outputFile);
  run.errors = ReadBytes(errorFile);
  // Removal errors are dropped: a file that cannot be deleted yet must not throw and end the test
  // program.
  std::error_code ignored;
  fs::remove(outputFile, ignored);
  fs::remove(errorFile, ignored);
  return run;
}

// The CSV of every channel of `log`, made here from the fixture's exact texts.
std::string ExpectedCsv(const std::string& log) {
  std::string csv = "sample";
  std::vector<std::vector<std::uint16_t>> counts;
  // Columns run through both modules in order, 12 channels each: v = 0 is module0_ch0, v = 12 is
  // module1_ch0 and v = 23 is module1_ch11. The counts are fetched one channel at a time here,
  // because the rows below need one value from each of them.
  for (int v = 0; v < 24; ++v) {
    csv += ",module" + std::to_string(v / 12) + "_ch" + std::to_string(v % 12);
    counts.push_back(CountsOf(log, v));
  }
  csv += '\n';
  // One row per sample: its number from 0, then 24 values with two decimals. The log must hold at
  // least kLogSamples samples, as the counts are indexed without a check.
  for (int j = 0; j < kLogSamples; ++j) {
    csv += std::to_string(j);
    for (int v = 0; v < 24; ++v) {
      csv += ',' + ExactTwoDecimals(EngineeringValue(
                       counts[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)]));
    }
    csv += '\n';
  }
  return csv;
}

using Check = void (*)(const fs::path& directory, std::vector<std::string>& failures);

// Records a failure and goes on, so one run of a case can report several. The failure text is
// built by the caller even when the check holds, so building it must be valid in both outcomes.
void Expect(bool holds, const std::string& failure, std::vector<std::string>& failures) {
  if (!holds) {
    failures.push_back(failure);
  }
}

// Converts a log whose name needs wide characters and compares the CSV byte for byte with the
// expected text. It also checks that -q leaves both streams empty and that the output keeps the
// log's stem.
void CsvOfAWideName(const fs::path& directory, std::vector<std::string>& failures) {
  // The stream is a temporary that is destroyed at the end of this statement, so the log is
  // flushed and closed before the program is started on it. The other cases write their logs in
  // the same way.
  std::ofstream(directory / kWideLog, std::ios::binary) << FullRangeLog();
  const CliRun run = Run(directory, {L"convert", L"-q", L"-o", L"out", kWideLog});
  Expect(run.exitCode == 0, "exit status " + std::to_string(run.exitCode) + ": " + run.errors,
         failures);
  Expect(run.output.empty() && run.errors.empty(), "printed something", failures);
  const fs::path csv = directory / L"out" / L"vemo00_\u03b1\u03b2_\u4e2d_\u0416.csv";
  // ReadBytes gives an empty string for a file it cannot read, so this one comparison covers a
  // missing CSV as well.
  Expect(ReadBytes(csv) == ExpectedCsv(FullRangeLog()), "the CSV differs or is missing", failures);
}

// Converts a single channel to the slots format and compares the two files it yields, one of
// engineering values and one of raw counts, with the fixture's expected contents.
void SlotsAsTheDialogueWrites(const fs::path& directory, std::vector<std::string>& failures) {
  const std::string name = "vemo00_20140302103951.txt";
  std::ofstream(directory / name, std::ios::binary) << FullRangeLog();
  const CliRun run = Run(directory, {L"convert", L"-q", L"-f", L"slots", L"-m", L"1", L"-c", L"11",
                                     L"vemo00_20140302103951.txt"});
  Expect(run.exitCode == 0, "exit status " + std::to_string(run.exitCode), failures);
  // Module 1, channel 11 is column 1 * 12 + 11 = 23 of the log.
  const std::vector<std::uint16_t> counts = CountsOf(FullRangeLog(), 23);
  Expect(ReadBytes(directory / ("module1_ch11_eng_" + name)) == ExpectedEngFile(counts),
         "the engineering file differs", failures);
  Expect(ReadBytes(directory / ("module1_ch11_raw_" + name)) == ExpectedRawFile(counts),
         "the raw file differs", failures);
}

// Separates the two kinds of failure by exit status: 1 when a log could not be handled though the
// others were, 2 when the command line itself is wrong. The checks share one directory, so the
// order of the runs matters for what files exist.
void FailuresAndExitStatus(const fs::path& directory, std::vector<std::string>& failures) {
  std::ofstream(directory / L"vemo00_x.txt", std::ios::binary) << FullRangeLog();
  const CliRun missing = Run(directory, {L"convert", L"-q", L"missing.txt", L"vemo00_x.txt"});
  Expect(missing.exitCode == 1, "a missing log: exit status " + std::to_string(missing.exitCode),
         failures);
  // rfind with position 0 tries the start of the text alone, so it works as a starts-with test.
  // The second condition wants the first newline to be the last byte, that is, exactly one line.
  // The prefix test comes first and rules out an empty text, for which npos and size() - 1 would
  // be equal.
  Expect(missing.errors.rfind("tezconv: missing.txt: ", 0) == 0 &&
             missing.errors.find('\n') == missing.errors.size() - 1,
         "a missing log: " + missing.errors, failures);
  Expect(fs::exists(directory / L"vemo00_x.csv"), "the other log was not converted", failures);
  // Channels run from 0 to 11 within a module, so 12 is the first number out of range.
  const CliRun usage = Run(directory, {L"convert", L"-c", L"12", L"vemo00_x.txt"});
  Expect(usage.exitCode == 2, "a wrong channel: exit status " + std::to_string(usage.exitCode),
         failures);
  Expect(usage.errors.rfind("tezconv: --channel: ", 0) == 0, "a wrong channel: " + usage.errors,
         failures);
  // No Windows build of libnetcdf is packaged: -f netcdf is a wrong command line that says so.
  const CliRun netcdf = Run(directory, {L"convert", L"-f", L"netcdf", L"vemo00_x.txt"});
  Expect(netcdf.exitCode == 2, "-f netcdf: exit status " + std::to_string(netcdf.exitCode),
         failures);
  Expect(netcdf.errors.rfind("tezconv: the netcdf format is not in this build: no Windows build "
                             "of libnetcdf is packaged\n",
                             0) == 0,
         "-f netcdf: " + netcdf.errors, failures);
  Expect(!fs::exists(directory / L"vemo00_x.nc"), "-f netcdf wrote a file", failures);
  const CliRun version = Run(directory, {L"--version"});
  Expect(version.exitCode == 0 && version.output.rfind("tezconv ", 0) == 0,
         "--version: " + version.output, failures);
  // By now the directory has seen successful, failed and refused runs; none may leave behind a
  // file whose name starts with .tezconv-.
  for (const auto& entry : fs::directory_iterator(directory)) {
    Expect(entry.path().filename().wstring().rfind(L".tezconv-", 0) != 0, "a temporary is left",
           failures);
  }
}

// A log whose channel 6 of the first module is 819 (100.00) throughout, the rest a ramp.
std::string InspectedLog() {
  // The remainder keeps the ramp within 12 bits, 0 to 4095. With 60000 samples it goes through 14
  // full ramps (57344 samples) and 2656 samples of another. Index 6 counts over both modules, so
  // it is channel 6 of module 0.
  return MakeLog(kLogSamples,
                 [](int j, int v) { return static_cast<std::uint16_t>(v == 6 ? 819 : j % 4096); });
}

// Checks info in both its forms, JSON and table, on a log with one constant channel whose
// statistics are known in advance.
void InfoOfAWideName(const fs::path& directory, std::vector<std::string>& failures) {
  std::ofstream(directory / kWideLog, std::ios::binary) << InspectedLog();
  const CliRun json = Run(directory, {L"info", L"--json", L"-m", L"0", L"-c", L"6", kWideLog});
  Expect(json.exitCode == 0, "exit status " + std::to_string(json.exitCode) + ": " + json.errors,
         failures);
  const std::string name = Utf8(kWideLog);
  // The whole line is compared, so a change of field order or spacing fails too. The size is 60000
  // samples * 24 channels * 2 bytes = 2880000. With a constant 819 the minimum, maximum and mean
  // are all 100.0 and the deviation is 0.0.
  Expect(json.output == "{\"log\":\"" + name + "\",\"path\":\"" + name +
                            "\",\"bytes\":2880000,\"samples\":60000,\"complete\":true,"
                            "\"first_module\":0,\"start\":null,\"channels\":[{\"module\":0,"
                            "\"channel\":6,\"min\":100.0,\"max\":100.0,\"mean\":100.0,"
                            "\"std\":0.0,\"above_12_bits\":0,\"constant\":true,\"expected_"
                            "constant\":false,\"flag\":null}]}\n",
         "the JSON line: " + json.output, failures);
  // A readable log and a missing one in the same command: the status must be 1, yet the table of
  // the first must still be printed.
  const CliRun table =
      Run(directory, {L"info", L"-m", L"0", L"-c", L"6", kWideLog, L"missing.txt"});
  Expect(table.exitCode == 1, "a missing log: exit status " + std::to_string(table.exitCode),
         failures);
  Expect(table.errors.rfind("tezconv: missing.txt: ", 0) == 0, "a missing log: " + table.errors,
         failures);
  // The table must open with the log's name in UTF-8. The row searched for is that of module 0,
  // channel 6, with the same statistics as in the JSON and "yes" for a constant channel.
  Expect(table.output.rfind("log      " + name + "\n", 0) == 0 &&
             table.output.find("     0  6  100.00  100.00  100.00    0.00      0 yes\n") !=
                 std::string::npos,
         "the table: " + table.output, failures);
}

// Draws the log as an SVG sheet in a directory of its own and checks the sheet by its landmarks
// rather than byte for byte.
void PlotOfAWideName(const fs::path& directory, std::vector<std::string>& failures) {
  std::ofstream(directory / kWideLog, std::ios::binary) << InspectedLog();
  const CliRun run = Run(directory, {L"plot", L"-q", L"-o", L"sheets", kWideLog});
  Expect(run.exitCode == 0, "exit status " + std::to_string(run.exitCode) + ": " + run.errors,
         failures);
  Expect(run.output.empty() && run.errors.empty(), "printed something", failures);
  const std::string sheet =
      ReadBytes(directory / L"sheets" / L"vemo00_\u03b1\u03b2_\u4e2d_\u0416.svg");
  // The start and the closing tag show that the file is whole, the title that the name survived as
  // UTF-8, and the label of module 1, channel 11 that the last channel was drawn. The size must
  // lie between 50000 and 300000 bytes, which neither an empty drawing nor a runaway one would
  // meet.
  Expect(sheet.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0) == 0 &&
             sheet.find("<title>" + Utf8(kWideLog) + "</title>") != std::string::npos &&
             sheet.find(">module 1 ch 11<") != std::string::npos && sheet.size() > 50000 &&
             sheet.size() < 300000 && sheet.ends_with("</svg>\n"),
         "the sheet differs or is missing", failures);
  // Modules are numbered 0 and 1, so 2 is refused as a wrong command line.
  const CliRun usage = Run(directory, {L"plot", L"-m", L"2", kWideLog});
  Expect(usage.exitCode == 2 && usage.errors.rfind("tezconv: --module: ", 0) == 0,
         "a wrong module: " + usage.errors, failures);
  for (const auto& entry : fs::directory_iterator(directory / L"sheets")) {
    Expect(entry.path().filename().wstring().rfind(L".tezconv-", 0) != 0, "a temporary is left",
           failures);
  }
}

// The messages of a wrong command line, an over-long line of a list, a name of blanks, a log of
// one byte and an output that cannot be named, as Windows shows them.
void MessagesSayWhatIsWrong(const fs::path& directory, std::vector<std::string>& failures) {
  std::ofstream(directory / L"vemo00_x.txt", std::ios::binary) << FullRangeLog();
  std::ofstream(directory / L"vemo01_one.txt", std::ios::binary) << "x";
  // Three lines ended by CR LF: 40000 letters, two blanks, and the name of the log of one byte.
  std::ofstream(directory / L"list", std::ios::binary)
      << std::string(40000, 'a') << "\r\n  \r\nvemo01_one.txt\r\n";
  // A directory takes the name that the CSV would get under out, which makes the last row of the
  // table fail. The first row writes beside the log instead and is not affected.
  fs::create_directories(directory / L"out" / L"vemo00_x.csv");
  struct Message {
    std::vector<std::wstring> arguments;
    DWORD exitCode;
    std::string errors;  // its start
  };
  // Each row is run by itself. A number of jobs with a leading zero, 010, is accepted, while the
  // hexadecimal form 0x10 is refused. In the row with the list, the blank name is expected in
  // escaped form, \x20\x20, so that it can be seen in the message.
  const Message messages[] = {
      {{L"convert", L"-q", L"-j", L"010", L"vemo00_x.txt"}, 0, ""},
      {{L"convert", L"-j", L"0x10", L"vemo00_x.txt"},
       2,
       "tezconv: --jobs: '0x10' is not a whole number of jobs 1-256\n"},
      {{L"convert", L"-m", L"0", L"-m", L"1", L"vemo00_x.txt"},
       2,
       "tezconv: --module is given twice; it takes one value\n"},
      {{L"-V"}, 2, "tezconv: unknown option '-V'\n"},
      {{L"-q", L"convert", L"vemo00_x.txt"},
       2,
       "tezconv: options follow the command: tezconv convert -q ...\n"},
      {{L"info", L"-q", L"--files-from", L"list"},
       1,
       "tezconv: list: line 1 is longer than a path can be: 40,000 bytes, starting " +
           std::string(40, 'a') + "...\ntezconv: \\x20\\x20: "},
      {{L"convert", L"-q", L"-o", L"out", L"vemo00_x.txt"},
       1,
       "tezconv: vemo00_x.txt: cannot name out\\vemo00_x.csv: a directory has that name\n"},
  };
  for (const Message& message : messages) {
    const CliRun run = Run(directory, message.arguments);
    // The last argument labels the row in a failure message, so a row needs at least one argument.
    const std::string shown = Utf8(message.arguments.back());
    Expect(run.exitCode == message.exitCode,
           shown + ": exit status " + std::to_string(run.exitCode) + ": " + run.errors, failures);
    // An empty expectation means that nothing may be printed on standard error; without this
    // branch the prefix test would accept any text, since an empty prefix always matches.
    Expect(message.errors.empty() ? run.errors.empty() : run.errors.rfind(message.errors, 0) == 0,
           shown + ": " + run.errors, failures);
  }
  // The row above compares just the start of the messages, up to the blank name. This second run
  // looks for the message of the third line of the list, which shows that the two bad lines before
  // it did not stop the program. One sample takes 24 * 2 = 48 bytes, so a single byte is too
  // short.
  const CliRun one = Run(directory, {L"info", L"-q", L"--files-from", L"list"});
  Expect(one.errors.find("tezconv: vemo01_one.txt: its size is 1 byte, less than one sample") !=
             std::string::npos,
         "a log of one byte: " + one.errors, failures);
}

// The Windows build's Parquet: gzip by default, none on request, zstd and snappy unknown. The
// files' values are read back by the Linux build's readers' test; here the file is whole and
// carries its log's name in UTF-8.
void ParquetOfAWideName(const fs::path& directory, std::vector<std::string>& failures) {
  std::ofstream(directory / kWideLog, std::ios::binary) << FullRangeLog();
  const std::wstring stem = L"vemo00_\u03b1\u03b2_\u4e2d_\u0416";
  // The default codec into out/, none into none/.
  for (const wchar_t* codec : {L"", L"none"}) {
    // An empty codec stands for leaving the option out, and its output goes to out. The other
    // codec also names its own directory, so the two runs cannot be mistaken for one another.
    const std::wstring out = *codec != L'\0' ? codec : L"out";
    std::vector<std::wstring> arguments = {L"convert", L"-q", L"-f", L"parquet", L"-o", out};
    if (*codec != L'\0') {
      arguments.insert(arguments.end(), {L"--compression", codec});
    }
    arguments.push_back(kWideLog);
    const CliRun run = Run(directory, arguments);
    Expect(run.exitCode == 0, "exit status " + std::to_string(run.exitCode) + ": " + run.errors,
           failures);
    const std::string file = ReadBytes(directory / out / (stem + L".parquet"));
    // A Parquet file begins and ends with the four bytes PAR1, so both tests together show that it
    // was written to its end. The size bound keeps a file with little more than those marks from
    // passing, and the last two searches look for the log's name and the program's version among
    // its contents.
    Expect(file.size() > 100000 && file.rfind("PAR1", 0) == 0 && file.ends_with("PAR1") &&
               file.find(Utf8(kWideLog)) != std::string::npos &&
               file.find("tezconv version ") != std::string::npos,
           "the Parquet file differs or is missing", failures);
  }
  for (const wchar_t* codec : {L"zstd", L"snappy"}) {
    // Both codecs must be refused as a wrong command line with status 2, with a message that
    // starts at the --compression option.
    const CliRun usage =
        Run(directory, {L"convert", L"-f", L"parquet", L"--compression", codec, kWideLog});
    Expect(usage.exitCode == 2 && usage.errors.rfind("tezconv: --compression: ", 0) == 0,
           "a codec the build lacks: " + usage.errors, failures);
  }
}

// Every file directly in `directory`, by name.
std::vector<std::wstring> NamesIn(const fs::path& directory) {
  std::vector<std::wstring> names;
  // With an error code the iterator does not throw on a missing directory but yields no entries,
  // so the caller's comparison fails with its own message.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    names.push_back(entry.path().filename().wstring());
  }
  // The iteration order of a directory is unspecified; sorting lets callers compare with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// Sets two good logs beside an index file and an empty log, then shows that patterns decide which
// of them a directory argument brings in.
void IncludeAndExclude(const fs::path& directory, std::vector<std::string>& failures) {
  fs::create_directories(directory / L"logs");
  std::ofstream(directory / L"logs" / kWideLog, std::ios::binary) << FullRangeLog();
  std::ofstream(directory / L"logs/vemo01_x.txt", std::ios::binary) << FullRangeLog();
  std::ofstream(directory / L"logs/vemo_index.txt", std::ios::binary) << "vemo01_x.txt\n";
  // Opening the stream without writing to it creates the file with no bytes.
  std::ofstream(directory / L"logs/vemo02_empty.txt", std::ios::binary);
  const std::wstring wideCsv = L"vemo00_\u03b1\u03b2_\u4e2d_\u0416.csv";
  const CliRun all = Run(directory, {L"convert", L"-q", L"-o", L"all", L"logs"});
  // Without patterns the index and the empty log are taken as logs as well, and the run ends with
  // 1. This is the baseline that gives the zero statuses below their meaning.
  Expect(all.exitCode == 1, "no patterns: exit status " + std::to_string(all.exitCode), failures);
  // The option is given in both its spellings, with a separate value and after an equals sign.
  // vemo0[2-9]* matches vemo02_empty.txt but neither vemo00 nor vemo01, so two logs remain.
  const CliRun leftOut = Run(directory, {L"convert", L"-q", L"--exclude", L"vemo_index.txt",
                                         L"--exclude=vemo0[2-9]*", L"-o", L"out", L"logs"});
  Expect(leftOut.exitCode == 0,
         "left out: exit status " + std::to_string(leftOut.exitCode) + ": " + leftOut.errors,
         failures);
  Expect(NamesIn(directory / L"out") == std::vector<std::wstring>{wideCsv, L"vemo01_x.csv"},
         "left out: other outputs", failures);
  // Byte by byte on the name's UTF-8: each of the two Greek letters is two bytes.
  const CliRun only = Run(directory, {L"convert", L"-q", L"--include", L"vemo00_????_*",
                                      L"--exclude", L"*", L"-o", L"only", L"logs"});
  Expect(only.exitCode == 0, "included: exit status " + std::to_string(only.exitCode), failures);
  // The wide name matches both patterns, and its output shows that --include wins over --exclude
  // "*" here. The other names match the exclusion alone and are dropped.
  Expect(NamesIn(directory / L"only") == std::vector<std::wstring>{wideCsv},
         "included: other outputs", failures);
  // [!0] matches a character other than 0, so vemo0[!0]* drops vemo01 and vemo02 and keeps vemo00;
  // vemo_* drops the index.
  const CliRun info = Run(directory, {L"info", L"-q", L"--json", L"--exclude", L"vemo0[!0]*",
                                      L"--exclude", L"vemo_*", L"logs"});
  Expect(info.exitCode == 0 && info.output.find(Utf8(kWideLog)) != std::string::npos &&
             info.output.find("vemo01_x") == std::string::npos,
         "info: " + info.output + info.errors, failures);
}

// Unpacks one gzip member and returns its contents. Damaged or cut input and bytes after the
// member give a marker text instead, which cannot equal a CSV and so fails the caller's
// comparison.
std::string Gunzip(const std::string& compressed) {
  z_stream stream{};
  std::string out;
  // 15 is the largest window, and adding 16 tells zlib to expect a gzip header and trailer instead
  // of zlib's own.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) {
    return out;
  }
  std::vector<char> buffer(1 << 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  // Z_OK means that there may be more to do. The loop ends at the end of the member or on an
  // error; input that stops early gives Z_BUF_ERROR once no progress is possible, so it cannot
  // loop forever.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    // avail_out is the space left over: with 1000 of the 65536 bytes unused, 64536 are appended.
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END && stream.avail_in == 0 ? out : "(not one whole gzip member)";
}

void CompressedCsv(const fs::path& directory, std::vector<std::string>& failures) {
  std::ofstream(directory / kWideLog, std::ios::binary) << FullRangeLog();
  const CliRun gzip = Run(directory, {L"convert", L"-q", L"--compress", L"gzip", kWideLog});
  Expect(gzip.exitCode == 0, "gzip: exit status " + std::to_string(gzip.exitCode), failures);
  const std::string compressed = ReadBytes(directory / L"vemo00_\u03b1\u03b2_\u4e2d_\u0416.csv.gz");
  const std::string csv = ExpectedCsv(FullRangeLog());
  // The compressed file must be less than half the size of the CSV and unpack to exactly its
  // bytes. A missing file reads as empty, passes the size test and then fails in Gunzip.
  Expect(compressed.size() < csv.size() / 2 && Gunzip(compressed) == csv,
         "the .csv.gz of " + std::to_string(compressed.size()) + " bytes is not the CSV", failures);
  // This depends on the run before it, whose .csv.gz is still there and up to date, so the log is
  // skipped. -q is left out because the count is read from the summary on standard error.
  const CliRun update = Run(directory, {L"convert", L"--update", L"--compress", L"gzip", kWideLog});
  Expect(update.exitCode == 0 && update.errors.find("; 1 skipped") != std::string::npos,
         "--update: " + update.errors, failures);
  // MinGW has no packaged libzstd: a wrong command line that says so.
  const CliRun zstd = Run(directory, {L"convert", L"--compress", L"zstd", kWideLog});
  Expect(zstd.exitCode == 2 &&
             zstd.errors.rfind("tezconv: --compress zstd is not in this build", 0) == 0,
         "zstd: exit status " + std::to_string(zstd.exitCode) + ": " + zstd.errors, failures);
}

// A dataset of sync: the wide name's file in its partition, a second run with nothing to do, and
// the lock that a second sync meets while another holds it (LockFileEx's, as the program's).
void SyncOfAWideName(const fs::path& directory, std::vector<std::string>& failures) {
  fs::create_directories(directory / L"logs");
  std::ofstream(directory / L"logs" / kWideLog, std::ios::binary) << FullRangeLog();
  std::ofstream(directory / L"logs/vemo07_20140302103951.txt", std::ios::binary) << FullRangeLog();
  // This run creates the dataset that the two later runs work on, so it has to come first.
  const CliRun first = Run(directory, {L"sync", L"-q", L"logs", L"-o", L"ds"});
  Expect(first.exitCode == 0,
         "first sync: exit " + std::to_string(first.exitCode) + ", " + first.errors, failures);
  const fs::path data = directory / L"ds/data";
  // The partitions follow from the logs' names: vemo07_20140302103951 goes to device=7 and
  // date=2014-03-02, while the wide name, which has no such digits, goes to device=0 and the
  // default partition for the date. Two tables, of logs and of channels, stand at the top of the
  // dataset.
  Expect(
      fs::is_regular_file(data / L"device=0/date=__HIVE_DEFAULT_PARTITION__" /
                          L"vemo00_\u03b1\u03b2_\u4e2d_\u0416.parquet") &&
          fs::is_regular_file(data / L"device=7/date=2014-03-02/vemo07_20140302103951.parquet") &&
          fs::is_regular_file(directory / L"ds/logs.parquet") &&
          fs::is_regular_file(directory / L"ds/channels.parquet"),
      "first sync: the dataset's files are not all there", failures);
  // Nothing has changed since the first run, so both logs must count as unchanged. -q is left out
  // to get the summary line.
  const CliRun second = Run(directory, {L"sync", L"logs", L"-o", L"ds"});
  Expect(second.exitCode == 0 &&
             second.errors.find("0 new, 0 changed, 2 unchanged") != std::string::npos,
         "second sync: " + second.errors, failures);
  // OPEN_EXISTING requires the lock file to be there after the earlier runs. Sharing for reading
  // and writing lets the program open the file too, so that what it meets is the lock and not a
  // refused open.
  const HANDLE lock = CreateFileW((directory / L"ds/.tezconv-sync.lock").c_str(),
                                  GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED at{};
  // Locks one byte at offset 0, the offset coming from the zeroed OVERLAPPED.
  Expect(lock != INVALID_HANDLE_VALUE && LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at),
         "the lock file cannot be locked", failures);
  const CliRun busy = Run(directory, {L"sync", L"logs", L"-o", L"ds"});
  // A held lock has an exit status of its own, 75, apart from the 1 and 2 of the other failures.
  Expect(busy.exitCode == 75 &&
             busy.errors.find("another sync holds the dataset") != std::string::npos,
         "a held lock: exit " + std::to_string(busy.exitCode) + ", " + busy.errors, failures);
  // The handle stays open through the run above, since closing it gives up the lock.
  CloseHandle(lock);
}

// A row of the table: the name is what the command line selects by and what is printed, and the
// check is called with a scratch directory and the list to fill.
struct Case {
  const char* name;
  Check check;
};

// The root of the drive as the output directory, a backslash alone and the drive's letter with
// one: the outputs go into that root, not to a network path (two backslashes before the name) nor
// into the drive's current directory ("C:name"). The log's name is the case's own, so that its
// output in the root (of the build's own Wine prefix) meets no other, and it is removed again.
void OutputsIntoTheDriveRoot(const fs::path& directory, std::vector<std::string>& failures) {
  const std::wstring log = L"vemo00_" + directory.filename().wstring() + L".txt";
  const std::wstring csv = L"vemo00_" + directory.filename().wstring() + L".csv";
  std::ofstream(directory / log, std::ios::binary) << FullRangeLog();
  // For a directory on drive C the root name is "C:" and the root path "C:\". The program runs in
  // that directory, so a backslash alone means the root of the same drive, and both rounds must
  // write to the same place.
  const std::wstring drive = directory.root_name().wstring();
  const fs::path root = directory.root_path();
  for (const std::wstring& output : {std::wstring(L"\\"), drive + L"\\"}) {
    // Narrowing character by character is enough here, as the text is a backslash with at most a
    // drive name before it.
    const std::string shown(output.begin(), output.end());
    const CliRun run = Run(directory, {L"convert", L"-q", L"-o", output, log});
    Expect(run.exitCode == 0,
           "-o " + shown + ": exit " + std::to_string(run.exitCode) + ", " + run.errors, failures);
    Expect(ReadBytes(root / csv) == ExpectedCsv(FullRangeLog()),
           "-o " + shown + ": no CSV in the drive's root", failures);
    Expect(!fs::exists(directory / csv),
           "-o " + shown + ": the CSV went into the current directory", failures);
    std::error_code ignored;
    // Both possible outputs are removed before the next round, so its checks cannot be met or
    // failed by a file of the round before.
    fs::remove(root / csv, ignored);
    fs::remove(directory / csv, ignored);
  }
}

// Names must differ: RunCaseTable keeps the last row that matches, so an earlier one with the same
// name would not run. A new case needs its row here to be run at all.
const Case kCases[] = {
    {"cli_csv_wide_name", CsvOfAWideName},   {"cli_slots", SlotsAsTheDialogueWrites},
    {"cli_failures", FailuresAndExitStatus}, {"cli_info", InfoOfAWideName},
    {"cli_plot", PlotOfAWideName},           {"cli_messages", MessagesSayWhatIsWrong},
    {"cli_parquet", ParquetOfAWideName},     {"cli_include_exclude", IncludeAndExclude},
    {"cli_compress", CompressedCsv},         {"cli_drive_root", OutputsIntoTheDriveRoot},
    {"cli_sync", SyncOfAWideName},
};

}  // namespace

int main(int argc, char** argv) {
  // The span is built explicitly because template deduction does not convert an array to one. A
  // scratch directory is made anew for each case, so files of one case do not reach the next.
  return RunCaseTable(std::span<const Case>(kCases), argc, argv, [](const Case& c) {
    const ScratchDirectory dir;
    std::vector<std::string> failures;
    c.check(dir.path, failures);
    return failures;
  });
}
