// Runs of `tezconv info` and `tezconv plot` (the command lines every command shares are in
// cli_batch_test.cpp): the figures of logs with known channels against an independent
// computation, the JSON against a parser, and the sheets against xmllint and the pixels
// rsvg-convert draws of them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/chromium_page.h"
#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/svg_render.h"
#include "tools/log_tool_options.h"
#include "tools/sample_signals.h"

namespace {

namespace fs = std::filesystem;

// Engineering units per count: 4,095 counts give 500.00 and 819 give 100.00. It is a long double
// so that the reference figures computed from it round no worse than the double figures they are
// held against.
constexpr long double kScale = 500.0L / 4095.0L;

// Counts of value v (12 x module position + channel) of sample j in the figures' fixture: a ramp,
// a constant 100.00, a channel that leaves 12 bits every thousandth sample, two constants whose
// float lies below and above the exact quotient, and noise.
std::uint16_t FixtureCount(int j, int v) {
  // The constants in the tests follow from these counts, so a change here moves the expected
  // figures, flags and baseline texts below. A value of v without a case gives a channel that
  // stays at zero.
  switch (v) {
    case 0:
      // The ramp wraps after 4,095, so it covers the whole 12-bit range and still never counts as
      // above it.
      return static_cast<std::uint16_t>(j % 4096);
    case 1:
      return 819;
    case 2:
      // Sample 0 holds 60,000, sample 1,000 holds 59,999 and so on, the rest lying between 2,000
      // and 2,012. A log of 60,000 samples therefore has 60 counts above 4,095, and one cut to 100
      // samples has just the one at sample 0.
      return static_cast<std::uint16_t>(j % 1000 == 0 ? 60000 - j / 1000 : 2000 + (j * 7) % 13);
    case 3:
      return 2047;
    case 4:
      return 65535;
    case 12:
      // The product is unsigned and wraps at 32 bits; the shift keeps its top 12 bits, so the
      // noise stays within 0 to 4,095 and is the same on every run.
      return static_cast<std::uint16_t>((j * 2654435761U) >> 20);
    default:
      return 0;
  }
}

const std::string& FixtureLog() {
  // Built on the first call and shared by reference from then on, since it holds 60,000 samples of
  // 48 bytes. Tests that need a shorter log take a substr copy of it.
  static const std::string log = MakeLog(kLogSamples, FixtureCount);
  return log;
}

ProgramResult RunCommand(const fs::path& directory, const char* command,
                         std::vector<std::string> arguments, ProgramOptions options = {}) {
  // The command has to be the program's first argument. The vector is taken by value, so a caller
  // can run its own list again, and it replaces whatever options.arguments held; the other options
  // pass through as given.
  arguments.insert(arguments.begin(), command);
  options.arguments = std::move(arguments);
  return RunProgram(directory, options);
}

// A channel's figures by their definitions, in long double, from its counts.
struct Figures {
  // The extremes start at the wrong ends of the range so that the first sample sets both.
  std::uint16_t minCount = 0xFFFF;
  std::uint16_t maxCount = 0;
  double mean = 0;
  double std = 0;
  int above = 0;
};

// Takes the counts from FixtureCount and not from the log's bytes, so an error in reading the log
// cannot show up on both sides of a comparison. The sample count must be above zero, as it divides
// both sums. The extremes stay as counts, which lets the caller convert them with EngineeringValue
// and test for a constant channel exactly.
Figures FiguresOf(int samples, int v) {
  Figures figures;
  long double sum = 0;
  for (int j = 0; j < samples; ++j) {
    const std::uint16_t count = FixtureCount(j, v);
    figures.minCount = std::min(figures.minCount, count);
    figures.maxCount = std::max(figures.maxCount, count);
    // The limit itself does not count as above: the ramp reaches 4,095 again and again and its
    // figure stays 0.
    figures.above += count > 4095 ? 1 : 0;
    sum += kScale * count;
  }
  const long double mean = sum / samples;
  long double squares = 0;
  // A second pass, because the deviations need the finished mean. Summing squares of the values
  // and subtracting would lose digits on channels that hardly vary.
  for (int j = 0; j < samples; ++j) {
    const long double deviation = kScale * FixtureCount(j, v) - mean;
    squares += deviation * deviation;
  }
  figures.mean = static_cast<double>(mean);
  // Divides by the number of samples, not by one less: this is the deviation of the whole log, not
  // an estimate from a part of it.
  figures.std = static_cast<double>(std::sqrt(squares / samples));
  return figures;
}

// For means and deviations, which are doubles. The table's minima and maxima go through
// ExactTwoDecimals instead.
std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

TEST(InfoCommand, JsonFiguresOfKnownChannels) {
  const ScratchDirectory dir;
  Put(dir.path / "data" / kLogName, FixtureLog());
  // 100 whole samples of 48 bytes and 17 bytes of the next make 4,817 bytes. The remainder must
  // not count as a sample, and the log must be reported as incomplete.
  Put(dir.path / "vemo07_20230229120000.txt", FixtureLog().substr(0, std::size_t{100} * 48 + 17));
  const ProgramResult run =
      RunCommand(dir.path, "info", {"--json", "data/" + kLogName, "vemo07_20230229120000.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Each log is one JSON object on a line of its own, so the lines can be parsed separately and
  // matched to the arguments by position.
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_EQ(lines.size(), 2U);
  struct Expected {
    std::string log;
    std::string path;
    std::uint64_t bytes;
    int samples;
    bool complete;
    int firstModule;
    nlohmann::json start;
  };
  // The second name gives module 7 as the first one, and its date, 29 February 2023, does not
  // exist; nullptr here compares as a JSON null.
  const Expected expected[] = {
      {kLogName, "data/" + kLogName, 2880000, 60000, true, 0, "2014-03-02T10:39:51"},
      // 2023 is no leap year: no start time.
      {"vemo07_20230229120000.txt", "vemo07_20230229120000.txt", 4817, 100, false, 7, nullptr},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.log);
    const nlohmann::json json = nlohmann::json::parse(lines[i]);
    // The eight keys are the seven compared below and the channels, so a key added to the output
    // fails here until the test knows it. The ten keys of a channel are pinned in the same way.
    EXPECT_EQ(json.size(), 8U);
    // Each log the one of its device: no baseline, only counts above 4,095 and spikes flagged.
    const std::map<int, std::string> flags =
        i == 0 ? std::map<int, std::string>{{2, "counts above 4,095 (60 samples)"},
                                            {4, "counts above 4,095 (60,000 samples)"}}
               : std::map<int, std::string>{
                     {2, "counts above 4,095 (1 sample); spike to 7326.01 at sample 0"},
                     {4, "counts above 4,095 (100 samples)"}};
    EXPECT_EQ(json.at("log"), e.log);
    EXPECT_EQ(json.at("path"), e.path);
    EXPECT_EQ(json.at("bytes"), e.bytes);
    EXPECT_EQ(json.at("samples"), e.samples);
    EXPECT_EQ(json.at("complete"), e.complete);
    EXPECT_EQ(json.at("first_module"), e.firstModule);
    EXPECT_EQ(json.at("start"), e.start);
    const nlohmann::json& channels = json.at("channels");
    ASSERT_EQ(channels.size(), 24U);
    for (int v = 0; v < 24; ++v) {
      SCOPED_TRACE(v);
      const nlohmann::json& channel = channels[static_cast<std::size_t>(v)];
      const Figures figures = FiguresOf(e.samples, v);
      EXPECT_EQ(channel.size(), 10U);
      // v runs over both modules: for the log that starts at module 7, v = 18 is module 8, channel
      // 6.
      EXPECT_EQ(channel.at("module"), e.firstModule + v / 12);
      EXPECT_EQ(channel.at("channel"), v % 12);
      // Read back as a float, the printed number must give the very value EngineeringValue
      // returns, with no tolerance, so the text has to carry enough digits.
      EXPECT_EQ(channel.at("min").get<float>(), EngineeringValue(figures.minCount));
      EXPECT_EQ(channel.at("max").get<float>(), EngineeringValue(figures.maxCount));
      EXPECT_DOUBLE_EQ(channel.at("mean").get<double>(), figures.mean);
      // Read as numbers, the figures stay in order; a constant channel's are one number.
      EXPECT_LE(channel.at("min").get<double>(), channel.at("mean").get<double>());
      EXPECT_LE(channel.at("mean").get<double>(), channel.at("max").get<double>());
      // This ties the two readings of min together: as a float it equals EngineeringValue, as a
      // double it equals the mean. Channels 3 and 4 are there for this, since a float widened to
      // double would land beside their exact quotient and so beside the mean.
      if (figures.minCount == figures.maxCount) {
        EXPECT_EQ(channel.at("min").get<double>(), channel.at("mean").get<double>());
      }
      // The reference sums in long double, so its own error grows with the values.
      EXPECT_NEAR(channel.at("std").get<double>(), figures.std, 1e-12 + 1e-15 * figures.mean);
      EXPECT_EQ(channel.at("above_12_bits"), figures.above);
      EXPECT_EQ(channel.at("constant"), figures.minCount == figures.maxCount);
      EXPECT_EQ(channel.at("expected_constant"), false);
      // Both logs flag channels 2 and 4 only, and every other channel must hold null. In the short
      // log the count of 60,000 at sample 0 stands alone among values near 2,000, which makes it a
      // spike of 7326.01 as well.
      EXPECT_EQ(channel.at("flag"), flags.contains(v) ? nlohmann::json(flags.at(v)) : nullptr);
    }
  }
}

TEST(InfoCommand, TheTableOfAFixedExample) {
  const ScratchDirectory dir;
  Put(dir.path / kLogName, FixtureLog());
  // Standard output is a pipe here: no sparklines.
  const ProgramResult run = RunCommand(dir.path, "info", {"-m", "0", "-c", "0-2", kLogName});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::string expected = "log      " + kLogName +
                         "\n"
                         "size     2,880,000 bytes, 60,000 samples, complete\n"
                         "modules  0 and 1\n"
                         "start    2014-03-02 10:39:51\n"
                         "module ch     min     max    mean     std  >4095 constant\n";
  // The options keep module 0 and channels 0 to 2, so three rows are expected. Channel 4 has
  // counts above 4,095 in this log too, yet its flag must not appear because the channel was not
  // asked for.
  for (int v = 0; v < 3; ++v) {
    const Figures f = FiguresOf(kLogSamples, v);
    char row[128];
    // The widths 6, 3, 8, 8, 8, 8 and 7 line up with the header above: each number ends under the
    // last letter of its heading.
    std::snprintf(row, sizeof row, "%6d%3d%8s%8s%8s%8s%7d %s\n", 0, v,
                  ExactTwoDecimals(EngineeringValue(f.minCount)).c_str(),
                  ExactTwoDecimals(EngineeringValue(f.maxCount)).c_str(), Fixed(f.mean).c_str(),
                  Fixed(f.std).c_str(), f.above, f.minCount == f.maxCount ? "yes" : "no");
    expected += row;
  }
  expected += "flag     module 0 ch 2: counts above 4,095 (60 samples)\n";
  EXPECT_EQ(run.output, expected);
}

TEST(InfoCommand, ReportsInTheLogsOrderWhateverTheJobs) {
  const ScratchDirectory dir;
  std::vector<std::string> arguments = {"--json", "-c", "3"};
  for (int i = 0; i < 16; ++i) {
    const std::string name = "vemo" + std::to_string(10 + i) + "_x.txt";
    // Every other log short, so that the workers finish out of order.
    Put(dir.path / name, ConstantLog(static_cast<std::uint16_t>(i), i % 2 == 0 ? 60000 : 10));
    arguments.push_back(name);
  }
  // The number of jobs goes last so that arguments.back() can swap it for the second run, leaving
  // everything else the same.
  arguments.push_back("-j");
  arguments.push_back("1");
  const ProgramResult one = RunCommand(dir.path, "info", arguments);
  arguments.back() = "8";
  const ProgramResult eight = RunCommand(dir.path, "info", arguments);
  EXPECT_EQ(one.exitCode, 0);
  // The outputs are compared as whole texts, so a line out of place or two lines mixed together
  // fails, not just a wrong figure.
  EXPECT_EQ(eight.output, one.output);
  const std::vector<std::string> lines = Lines(eight.output);
  ASSERT_EQ(lines.size(), 16U);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The names run from vemo10 to vemo25, so the first module of each line tells which log it
    // came from and thereby checks the order.
    EXPECT_EQ(nlohmann::json::parse(lines[i]).at("first_module"), 10 + i);
  }
}

TEST(InfoCommand, NamesWithALineEndOrNotUtf8) {
  const ScratchDirectory dir;
  // Both characters are legal in a Linux file name. The byte E9 followed by a full stop is not
  // valid UTF-8.
  const std::string name = "vemo00_a\nb\xe9.txt";
  Put(dir.path / name, ConstantLog(5));
  const ProgramResult json = RunCommand(dir.path, "info", {"--json", "-c", "0", name});
  EXPECT_EQ(json.exitCode, 0);
  const std::vector<std::string> lines = Lines(json.output);
  ASSERT_EQ(lines.size(), 1U);
  // The JSON text escapes the line end, so the record stays on one line and parses back to the
  // real character. The invalid byte has no JSON form and comes back as U+FFFD, whose UTF-8 bytes
  // are EF BF BD.
  EXPECT_EQ(nlohmann::json::parse(lines[0]).at("log"), "vemo00_a\nb\xEF\xBF\xBD.txt");
  const ProgramResult table = RunCommand(dir.path, "info", {"-c", "0", name});
  // The table is for reading and shows both as backslash escapes, which keeps the name on its own
  // line and the odd byte recognisable.
  EXPECT_EQ(Lines(table.output)[0], "log      vemo00_a\\nb\\xe9.txt");
}

TEST(InfoCommand, AFifoNeverBlocks) {
  const ScratchDirectory dir;
  // Nothing ever writes to this FIFO, so a plain open for reading would wait for ever. The program
  // has to find out what kind of file it is without waiting, and then go on to the log after it.
  ASSERT_EQ(mkfifo((dir.path / "vemo00_fifo.txt").c_str(), 0600), 0);
  Put(dir.path / kLogName, ConstantLog(7));
  const ProgramResult run = RunCommand(dir.path, "info", {"--json", "vemo00_fifo.txt", kLogName});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "tezconv: vemo00_fifo.txt: not a regular file\n");
  EXPECT_EQ(Lines(run.output).size(), 1U);
}

// Where the plot area of the panel labelled `label` lies, from the sheet's own text: the
// translation of the group that holds the label.
bool PanelOrigin(const std::string& svg, const std::string& label, int& x, int& y) {
  // The brackets around the label keep "module 0 ch 1" from matching "module 0 ch 10". The
  // backward search from there finds the nearest group opened before the label. A missing label
  // makes that search start at the end of the text, which does no harm because both positions are
  // tested before use.
  const std::size_t text = svg.find(">" + label + "<");
  const std::size_t group = svg.rfind("<g transform=\"translate(", text);
  if (text == std::string::npos || group == std::string::npos) {
    return false;
  }
  // Both numbers must be whole integers directly followed by the comma and the bracket's place; on
  // false, x and y may hold anything and must not be used.
  return std::sscanf(svg.c_str() + group, "<g transform=\"translate(%d,%d)\"", &x, &y) == 2;
}

// Takes pixels as 0xRRGGBB with the top byte zero, since red is not masked. Ink is dark and
// clearly bluer than red: white fails on red, and black or grey fails because blue does not exceed
// red by more than 50.
bool IsInk(std::uint32_t pixel) {
  const unsigned r = pixel >> 16;
  const unsigned b = pixel & 0xFFU;
  return r < 128 && b > r + 50;
}

// Green tells red from white and other light colours, which also have a high red part. Blue is not
// looked at.
bool IsRed(std::uint32_t pixel) {
  return (pixel >> 16) > 150 && (pixel >> 8 & 0xFFU) < 100;
}

// The rows of pixel column `x` of the panel at (px, py), 240 x 120 pixels, that hold ink.
std::vector<int> InkRows(const RgbImage& image, int px, int py, int x) {
  // Rows count from the panel's top and are gathered downwards, so front() is the highest ink in
  // the column, that is the largest value drawn there. A column without ink gives an empty list,
  // which callers must rule out before front().
  std::vector<int> rows;
  for (int y = 0; y < 120; ++y) {
    if (IsInk(image.At(px + x, py + y))) {
      rows.push_back(y);
    }
  }
  return rows;
}

TEST(PlotCommand, TheRenderedSheetShowsASpikeAndAFlatConstant) {
  const ScratchDirectory dir;
  // Module 0 channel 0: 1,000 with one sample of 4,095; module 1 channel 6: 819 throughout;
  // module 1 channel 9: one sample of 5,000, above 12 bits.
  constexpr int kSpike = 31337;
  Put(dir.path / kLogName, MakeLog(kLogSamples, [](int j, int v) -> std::uint16_t {
        // The cases are 12 x module position + channel: 18 is module 1 channel 6 and 21 is module
        // 1 channel 9.
        switch (v) {
          case 0:
            return j == kSpike ? 4095 : 1000;
          case 18:
            return 819;
          case 21:
            return j == kSpike ? 5000 : 2048;
          default:
            return 0;
        }
      }));
  const ProgramResult run = RunCommand(dir.path, "plot", {"-q", kLogName});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string svg = ReadBytes(dir.path / "vemo00_20140302103951.svg");
  EXPECT_EQ(XmlProblems(svg), "");
  // The log holds 1.44 million counts. A sheet that wrote a point for each would be far larger, so
  // the limit checks that its size follows the width of the panels and not the length of the log.
  EXPECT_LT(svg.size(), 300U * 1024);
  EXPECT_NE(svg.find(">" + kLogName + "<"), std::string::npos);
  EXPECT_NE(svg.find("start 2014-03-02 10:39:51"), std::string::npos);
  std::string problem;
  const std::optional<RgbImage> image = RenderSvg(svg, &problem);
  ASSERT_TRUE(image) << problem;
  int sx = 0;
  int sy = 0;
  int cx = 0;
  int cy = 0;
  int ax = 0;
  int ay = 0;
  ASSERT_TRUE(PanelOrigin(svg, "module 0 ch 0", sx, sy));
  ASSERT_TRUE(PanelOrigin(svg, "module 1 ch 6", cx, cy));
  ASSERT_TRUE(PanelOrigin(svg, "module 1 ch 9", ax, ay));
  // 250 samples a column: the spike is in column 125. Rows: 0 for 500.00, 119 for 0.00.
  const int spikeColumn = kSpike / 250;
  const std::vector<int> flat = InkRows(*image, cx, cy, 0);
  // A constant must be drawn exactly one pixel row thick. This first column then serves as the
  // pattern for the other columns in the loop below.
  ASSERT_EQ(flat.size(), 1U);
  // 819 is a fifth of 4,095: the row a fifth of the way up from 119.
  EXPECT_NEAR(flat[0], 95, 1);
  for (int x = 0; x < 240; ++x) {
    const std::vector<int> spike = InkRows(*image, sx, sy, x);
    ASSERT_FALSE(spike.empty()) << x;
    if (x == spikeColumn) {
      EXPECT_EQ(spike.front(), 0) << "the spike reaches the top";
    } else {
      // The level of 1,000 lies about 29 rows above the bottom, near row 90, so ink above row 80
      // in any other column would mean that the spike had spread sideways.
      EXPECT_GT(spike.front(), 80) << x;
    }
    EXPECT_EQ(InkRows(*image, cx, cy, x), flat) << x;
    // Above the panel's frame, the mark of counts above 4,095 only over the spike's column.
    EXPECT_EQ(IsRed(image->At(ax + x, ay - 10)), x == spikeColumn) << x;
  }
}

TEST(PlotCommand, TheIndexHasARowForEveryLogInTheirOrderWhateverTheJobs) {
  const ScratchDirectory dir;
  Put(dir.path / "logs" / kLogName, FixtureLog());
  Put(dir.path / "logs/vemo01_short.txt", ConstantLog(7, 1000));
  // One byte short of a sample: the log fails, yet it must still get its row on the page.
  Put(dir.path / "logs/vemo02_tiny.txt", std::string(47, 'x'));
  // The name has characters that mean something in HTML and in a link. The page must show it with
  // entities and link to it with percent escapes, while the file on disk keeps the name as it is.
  Put(dir.path / "logs/vemo03_<b>&.txt", ConstantLog(9));
  std::string index;
  // Both runs write into the same folder, so the second replaces the first one's sheets and page.
  // The first page is kept in index for comparison.
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(jobs);
    const ProgramResult run = RunCommand(
        dir.path, "plot", {"-q", "-j", jobs, "--index", "-o", "out", "logs", "logs/missing.txt"});
    EXPECT_EQ(run.exitCode, 1);
    // The order of the failures is part of the check and must be that of the arguments with eight
    // jobs as with one.
    EXPECT_EQ(run.errors,
              "tezconv: logs/vemo02_tiny.txt: its size is 47 bytes, less than one sample (48 "
              "bytes)\ntezconv: logs/missing.txt: No such file or directory\n");
    const std::string page = ReadBytes(dir.path / "out/index.html");
    if (index.empty()) {
      index = page;
    }
    EXPECT_EQ(page, index) << "the same page whatever -j";
  }
  // The logs with flags first, by device and day, each with its flags or why it failed; then
  // every log by device. Each log is its device's only one: no baseline to judge constants by.
  const char* const texts[] = {
      "<h1>5 logs, 4 with flags</h1>",
      "<h3>device 00</h3>",
      "<h4>2014-03-02</h4>",
      "<a href=\"vemo00_20140302103951.svg\">logs/vemo00_20140302103951.txt</a>",
      "module 0 ch 2: counts above 4,095 (60 samples)",
      "module 0 ch 4: counts above 4,095 (60,000 samples)",
      "<h3>device 01</h3>",
      "<h4>day unknown</h4>",
      ">logs/vemo01_short.txt</a>",
      "short: 1,000 of 60,000 samples",
      "<h3>device 02</h3>",
      ("logs/vemo02_tiny.txt<ul><li class=\"fault\">failed: its size is 47 bytes, less than one "
       "sample (48 bytes)"),
      "<h3>logs of no device</h3>",
      "logs/missing.txt<ul><li class=\"fault\">failed: No such file or directory",
      "<h2>All logs</h2>",
      "<summary>device 00: 1 log, 1 with flags</summary>",
      "1 full log: too few for a baseline (3 needed)",
      "constant: module 0 ch 1 at 100.00, module 0 ch 3 at 249.94, module 0 ch 4 at 8001.83",
      "<summary>device 03: 1 log, 0 with flags</summary>",
      "<a href=\"vemo03_%3Cb%3E%26.svg\">logs/vemo03_&lt;b&gt;&amp;.txt</a>",
  };
  // Each search starts where the last text was found, so the texts must come in this order. A text
  // that is missing leaves the position alone, and the ones after it are still judged on their
  // own.
  std::size_t at = 0;
  for (const char* text : texts) {
    const std::size_t found = index.find(text, at);
    EXPECT_NE(found, std::string::npos) << text;
    at = found == std::string::npos ? at : found;
  }
  // The sets must match exactly: the two failed logs leave no sheet, and no temporary file stays
  // behind.
  EXPECT_EQ(NamesIn(dir.path / "out"),
            (std::set<std::string>{"index.html", "vemo00_20140302103951.svg", "vemo01_short.svg",
                                   "vemo03_<b>&.svg"}));
  // The browser comes last so that a machine without it still runs every check above before the
  // test is skipped.
  if (!ChromiumFound()) {
    if (ChromiumMissingMaySkip()) {
      GTEST_SKIP() << "chromium is not installed: the page was not opened";
    }
    FAIL() << "chromium is not installed (apt-get install chromium)";
  }
  std::string problem;
  const std::optional<PageView> view =
      OpenInChromium(dir.path / "out/index.html", 1280, 900, dir.path, &problem);
  ASSERT_TRUE(view) << problem;
  // An empty console means that the page's script ran without a complaint. The text is then looked
  // for in the document after the script has run, not in the file.
  EXPECT_EQ(view->console, "");
  EXPECT_NE(view->dom.find("failed: No such file or directory"), std::string::npos);
}

TEST(PlotCommand, ALogTakenOutBeforeTheBatchStillHasItsRowAndTheIndexCountsAsAFile) {
  // The second log's sheet would replace the first's: it fails before any log is read.
  const ScratchDirectory dir;
  Put(dir.path / "a/vemo05_x.txt", ConstantLog(5));
  Put(dir.path / "b/vemo05_x.txt", ConstantLog(6));
  Put(dir.path / kLogName, ConstantLog(7));
  // Both files named vemo05_x.txt would be drawn to out/vemo05_x.svg. The first one given keeps
  // the name, and the log after the clash is still plotted.
  const ProgramResult run =
      RunCommand(dir.path, "plot",
                 {"-j", "2", "--index", "-o", "out", "a/vemo05_x.txt", "b/vemo05_x.txt", kLogName});
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> lines = Lines(run.errors);
  ASSERT_EQ(lines.size(), 2U) << run.errors;
  const std::string clash =
      "its outputs would replace those of a/vemo05_x.txt, a log of the same name";
  EXPECT_EQ(lines[0], "tezconv: b/vemo05_x.txt: " + clash);
  // Two logs of 2,880,000 bytes are 5.76 million, shown as 5.8 MB; the three files are two sheets
  // and the index. The refused log adds nothing to either figure.
  const std::string summary = "plotted 2 logs (5.8 MB) into 3 files in ";
  EXPECT_EQ(lines[1].substr(0, summary.size()), summary) << lines[1];
  // The time taken stands between this ending of ten characters and the beginning checked above,
  // and it differs from run to run.
  EXPECT_EQ(lines[1].substr(lines[1].size() - 10), "; 1 failed") << lines[1];
  const std::string index = ReadBytes(dir.path / "out/index.html");
  std::size_t at = 0;
  // The failure counts as a flag: it puts device 05 into the first section and reads as "1 flag"
  // in the list of all logs, while the log it clashed with keeps its link to the sheet.
  const std::string texts[] = {
      "<h1>3 logs, 1 with flags</h1>",
      "<h3>device 05</h3>",
      "b/vemo05_x.txt<ul><li class=\"fault\">failed: " + clash,
      "<h2>All logs</h2>",
      ">" + std::string(kLogName) + "</a>",
      "<a href=\"vemo05_x.svg\">a/vemo05_x.txt</a>",
      "b/vemo05_x.txt <span class=\"fault\">1 flag</span>",
  };
  for (const std::string& text : texts) {
    const std::size_t found = index.find(text, at);
    EXPECT_NE(found, std::string::npos) << text;
    at = found == std::string::npos ? at : found;
  }
  EXPECT_EQ(NamesIn(dir.path / "out"),
            (std::set<std::string>{"index.html", "vemo05_x.svg", "vemo00_20140302103951.svg"}));
}

TEST(PlotCommand, AnIndexThatCannotBeWrittenFailsTheCallNotTheSheets) {
  const ScratchDirectory dir;
  Put(dir.path / kLogName, ConstantLog(3));
  // The file inside matters: a directory that is not empty cannot be replaced by renaming a file
  // onto it.
  Put(dir.path / "out/index.html/held", "a file in a directory named like the index");
  const ProgramResult run = RunCommand(dir.path, "plot", {"-q", "--index", "-o", "out", kLogName});
  EXPECT_EQ(run.exitCode, 1);
  // Only the beginning is compared here; the reason that follows is left open.
  const std::string failure = "tezconv: --index: cannot name out/index.html: ";
  EXPECT_EQ(run.errors.substr(0, failure.size()), failure) << run.errors;
  // The sheet is there although the call failed, the directory in the way is untouched, and no
  // half-named page is left beside them.
  EXPECT_EQ(NamesIn(dir.path / "out"),
            (std::set<std::string>{"vemo00_20140302103951.svg", "index.html/held"}));
  // The summary counts the logs that failed; the page's failure is no log's and stands alone.
  Put(dir.path / "vemo01_x.txt", "x");
  // Without -q this time, so that the summary is printed. One byte is less than a sample and the
  // last path does not exist, which makes two failed logs.
  const ProgramResult summed =
      RunCommand(dir.path, "plot", {"--index", "-o", "out", kLogName, "vemo01_x.txt", "missing"});
  EXPECT_EQ(summed.exitCode, 1);
  const std::vector<std::string> lines = Lines(summed.errors);
  // Two lines for the failed logs, then the index's failure, then the summary.
  ASSERT_EQ(lines.size(), 4U) << summed.errors;
  EXPECT_EQ(lines[2].substr(0, failure.size()), failure);
  // One file, not two, because the page never got its name; and two failed, not three, because the
  // page is not a log.
  EXPECT_TRUE(lines[3].starts_with("plotted 1 log (2.9 MB) into 1 file in ") &&
              lines[3].ends_with(" s; 2 failed"))
      << lines[3];
}

TEST(PlotCommand, AFullDiskLeavesTheOldSheetAndNoTemporary) {
  // The constant log's sheet stays far under the limit, the busy one's goes over it.
  const ScratchDirectory dir;
  Put(dir.path / "vemo01_short.txt", ConstantLog(7, 1000));
  Put(dir.path / "vemo02_full.txt", FullRangeLog());
  // An earlier sheet under the same name. A program that wrote straight into it would have
  // destroyed it by the time the write failed.
  Put(dir.path / "out/vemo02_full.svg", "old sheet");
  ProgramOptions options;
  // The limit on a file's size stands in for the full disk: it makes a write fail partway, without
  // having to fill a file system.
  options.fileSizeLimit = 40000;
  const ProgramResult run = RunCommand(
      dir.path, "plot", {"-q", "-o", "out", "vemo01_short.txt", "vemo02_full.txt"}, options);
  EXPECT_EQ(run.exitCode, 1);
  const std::string failure = "tezconv: vemo02_full.txt: cannot write out/vemo02_full.svg: ";
  EXPECT_EQ(run.errors.substr(0, failure.size()), failure) << run.errors;
  // The exact set shows that the unfinished output was removed; the next check shows that the old
  // sheet was never opened for writing.
  EXPECT_EQ(NamesIn(dir.path / "out"),
            (std::set<std::string>{"vemo01_short.svg", "vemo02_full.svg"}));
  EXPECT_EQ(ReadBytes(dir.path / "out/vemo02_full.svg"), "old sheet");
  // The log before the failing one must have a whole sheet, not just a file of that name.
  EXPECT_EQ(XmlProblems(ReadBytes(dir.path / "out/vemo01_short.svg")), "");
}

TEST(PlotCommand, ANameHeldByAFifoOrADirectoryFailsItsLogAndCountsNoBytes) {
  const ScratchDirectory dir;
  Put(dir.path / "vemo01_fifo.txt", ConstantLog(1));
  Put(dir.path / "vemo02_dir.txt", ConstantLog(2));
  // Opening this for writing would wait for a reader that never comes, and renaming a sheet onto
  // it would silently replace it. The program must do neither.
  ASSERT_EQ(mkfifo((dir.path / "vemo01_fifo.svg").c_str(), 0600), 0);
  fs::create_directory(dir.path / "vemo02_dir.svg");
  const ProgramResult run =
      RunCommand(dir.path, "plot", {"-j", "1", "vemo01_fifo.txt", "vemo02_dir.txt"});
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> lines = Lines(run.errors);
  ASSERT_EQ(lines.size(), 3U) << run.errors;
  EXPECT_EQ(lines[0],
            "tezconv: vemo01_fifo.txt: cannot name vemo01_fifo.svg: a file that is not a regular "
            "file has that name");
  EXPECT_EQ(lines[1],
            "tezconv: vemo02_dir.txt: cannot name vemo02_dir.svg: a directory has that name");
  // The 39 characters end just before the time taken. A log whose sheet could not be named adds
  // neither its bytes nor a file to the totals.
  EXPECT_EQ(lines[2].substr(0, 39), "plotted 0 logs (0.0 MB) into 0 files in");
  EXPECT_TRUE(fs::is_fifo(dir.path / "vemo01_fifo.svg"));
  EXPECT_TRUE(fs::is_empty(dir.path / "vemo02_dir.svg"));
  // NamesIn lists neither the FIFO nor the empty directory, whose survival is checked above. The
  // set therefore shows that no temporary file is left.
  EXPECT_EQ(NamesIn(dir.path), (std::set<std::string>{"vemo01_fifo.txt", "vemo02_dir.txt"}));
}

TEST(PlotCommand, NamesEscapedAndEarlierSheetsAreNoLogs) {
  const ScratchDirectory dir;
  // The name gathers the characters XML reserves, a byte that is not valid UTF-8 and a line end.
  const std::string name = "vemo00_<a&b>\"'\xe9\n.txt";
  Put(dir.path / "logs" / name, ConstantLog(9));
  // Twice, into the logs' own folder: the first call's sheet begins with "vemo" too.
  for (int call = 0; call < 2; ++call) {
    const ProgramResult run = RunCommand(dir.path, "plot", {"-q", "-o", "logs", "logs"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
  }
  EXPECT_EQ(NamesIn(dir.path / "logs"), (std::set<std::string>{name, "vemo00_<a&b>\"'\xe9\n.svg"}));
  const std::string svg = ReadBytes(dir.path / "logs" / "vemo00_<a&b>\"'\xe9\n.svg");
  EXPECT_EQ(XmlProblems(svg), "");
  // In the sheet the invalid byte and the line end each become U+FFFD, hence two in a row. This
  // differs from the JSON of info, where the line end survives as an escape.
  EXPECT_NE(svg.find("vemo00_&lt;a&amp;b&gt;&quot;&#39;\xEF\xBF\xBD\xEF\xBF\xBD.txt"),
            std::string::npos);
}

// One folder holds logs and every command's outputs: no output is read back as a log, whichever
// command made it, and a log linked under a second name is a log of its own.
// A folder of sample logs made with make_sample_log's options, and what the page and info say of
// it: each flagged log's flags, and each device's channels constant as expected.
struct FolderCase {
  // Names the case in a failure's trace.
  const char* what;
  std::vector<std::vector<std::string>> logs;  // make_sample_log's arguments, --name first
  // Compared as a whole with what the page lists, so a log left out here must have no flags at
  // all.
  std::map<std::string, std::set<std::string>> flagged;  // by the log's path
  std::map<int, std::string> expected;  // by device: its baseline's line on the page
};

// A channel pair such as 0:3 counts modules from the log's first, so with --module 3 it is module
// 3 channel 3. In the first folder that channel is dead in one log of four and gets flagged; in
// the second it is dead in two logs of three, so the log where it lives is the odd one. In the
// third, the short log does not count towards the baseline but the long one does: four of five.
// The last has one log, below the three needed, so its dead channel goes unflagged.
const FolderCase kFolders[] = {
    {"one device, a channel going dead in one log",
     {{"--name", "logs/vemo03_20140302100000.txt", "--module", "3"},
      {"--name", "logs/vemo03_20140302110000.txt", "--module", "3", "--dead", "0:3"},
      {"--name", "logs/vemo03_20140302120000.txt", "--module", "3", "--seed", "2"},
      {"--name", "logs/vemo03_20140303090000.txt", "--module", "3", "--seed", "3"}},
     {{"logs/vemo03_20140302110000.txt", {"module 3 ch 3: went constant at 0.00"}}},
     {{3,
       "baseline of 4 full logs; constant as expected: module 3 ch 6 at 100.00, module 4 ch 6 "
       "at 0.00, module 4 ch 7 at 500.00"}}},
    {"two devices with different unused channels, one in use in a log",
     {{"--name", "logs/vemo01_20140302100000.txt", "--module", "1", "--dead", "0:3"},
      {"--name", "logs/vemo02_20140302100000.txt", "--module", "2", "--dead", "0:5"},
      {"--name", "logs/vemo01_20140302110000.txt", "--module", "1", "--dead", "0:3"},
      {"--name", "logs/vemo02_20140302110000.txt", "--module", "2", "--dead", "0:5"},
      {"--name", "logs/vemo01_20140302120000.txt", "--module", "1", "--dead", "0:3", "--live",
       "0:3"},
      {"--name", "logs/vemo02_20140302120000.txt", "--module", "2", "--dead", "0:5"}},
     {{"logs/vemo01_20140302120000.txt", {"module 1 ch 3: came alive"}}},
     {{1,
       "baseline of 3 full logs; constant as expected: module 1 ch 3 at 0.00, module 1 ch 6 at "
       "100.00, module 2 ch 6 at 0.00, module 2 ch 7 at 500.00"},
      {2,
       "baseline of 3 full logs; constant as expected: module 2 ch 5 at 0.00, module 2 ch 6 at "
       "100.00, module 3 ch 6 at 0.00, module 3 ch 7 at 500.00"}}},
    {"short and long logs, a spike, a stuck channel and counts above 4,095",
     {{"--name", "logs/vemo05_20140302100000.txt", "--module", "5", "--spike", "1:2:30000"},
      {"--name", "logs/vemo05_20140302110000.txt", "--module", "5", "--short"},
      {"--name", "logs/vemo05_20140302120000.txt", "--module", "5", "--stuck", "1:5:2000"},
      {"--name", "logs/vemo05_20140302130000.txt", "--module", "5", "--long"},
      {"--name", "logs/vemo05_20140302140000.txt", "--module", "5", "--over", "0:1"}},
     {{"logs/vemo05_20140302100000.txt", {"module 6 ch 2: spike to 500.00 at sample 30,000"}},
      {"logs/vemo05_20140302110000.txt", {"short: 1,000 of 60,000 samples"}},
      {"logs/vemo05_20140302120000.txt", {"module 6 ch 5: stuck at 244.20"}},
      {"logs/vemo05_20140302130000.txt", {"long: 61,200 samples, 60,000 drawn"}},
      {"logs/vemo05_20140302140000.txt", {"module 5 ch 1: counts above 4,095 (60 samples)"}}},
     {{5,
       "baseline of 4 full logs; constant as expected: module 5 ch 6 at 100.00, module 6 ch 6 "
       "at 0.00, module 6 ch 7 at 500.00"}}},
    {"a device with one log only, a channel dead in it",
     {{"--name", "logs/vemo09_20140302100000.txt", "--module", "9", "--dead", "0:0"}},
     {},
     {{9,
       "1 full log: too few for a baseline (3 needed); its channels' constancy is not "
       "judged"}}},
};

// The flags of each flagged log in the page's first section, by the log's path.
std::map<std::string, std::set<std::string>> FlaggedOnPage(const std::string& page) {
  std::map<std::string, std::set<std::string>> flagged;
  // The second section lists logs too, so the page is cut before its heading. Without that heading
  // the whole page is searched.
  const std::size_t end = page.find("<h2>All logs</h2>");
  const std::string section = page.substr(0, end);
  for (std::size_t at = section.find("<ul class=\"logs\">"); at != std::string::npos;) {
    // An item without attributes is a log; one with a class is a flag. That difference in the
    // markup is what separates the two levels of the list.
    at = section.find("<li>", at);
    if (at == std::string::npos) {
      break;
    }
    // The name is the link's text, from the last closing bracket before the end of the link. A log
    // that failed has no link on the page, so this suits only folders whose logs were all plotted.
    const std::size_t nameEnd = section.find("</a>", at);
    const std::string name =
        section.substr(section.rfind('>', nameEnd) + 1, nameEnd - section.rfind('>', nameEnd) - 1);
    // The end of this log's own list bounds the search for its flags; without it the flags of the
    // next log would be added to this one.
    const std::size_t listEnd = section.find("</ul>", nameEnd);
    std::set<std::string>& flags = flagged[name];
    // When no flag follows, find returns npos, which is not below listEnd, and the loop ends.
    for (std::size_t flag = section.find("<li class=", nameEnd); flag < listEnd;
         flag = section.find("<li class=", flag + 1)) {
      // The text is taken as it stands in the markup, with entities left alone.
      const std::size_t text = section.find('>', flag) + 1;
      flags.insert(section.substr(text, section.find("</li>", text) - text));
    }
    // Goes on behind the list just read. The headings of days and devices in between are passed
    // over, as the next search looks for a log's item.
    at = listEnd;
  }
  return flagged;
}

TEST(PlotCommand, EachChannelJudgedAgainstItsDevicesOtherLogsOnThePageAndInInfo) {
  // Asked once, before the folders. Where the browser may be missing, the test does not skip but
  // checks the page as written to the file.
  const bool chromium = ChromiumFound();
  if (!chromium && !ChromiumMissingMaySkip()) {
    FAIL() << "chromium is not installed (apt-get install chromium)";
  }
  for (const FolderCase& folder : kFolders) {
    SCOPED_TRACE(folder.what);
    const ScratchDirectory dir;
    for (const std::vector<std::string>& arguments : folder.logs) {
      LogToolOptions options;
      // An empty string means that the arguments were understood. The name holds the folder too,
      // so the logs land in logs/.
      ASSERT_EQ(ParseLogToolOptions(arguments, options), "");
      Put(dir.path / options.name, SampleLogBytes(options.samples, options.seed, options.faults));
    }
    const ProgramResult plot = RunCommand(dir.path, "plot", {"-q", "--index", "-o", "out", "logs"});
    ASSERT_EQ(plot.exitCode, 0) << plot.errors;
    std::string page = ReadBytes(dir.path / "out/index.html");
    if (chromium) {
      std::string problem;
      const std::optional<PageView> view =
          OpenInChromium(dir.path / "out/index.html", 1280, 900, dir.path, &problem);
      ASSERT_TRUE(view) << problem;
      EXPECT_EQ(view->console, "");
      // From here on the checks read the document as the browser holds it after the script, so a
      // script that dropped or changed a row would be noticed.
      page = view->dom;
    }
    EXPECT_EQ(FlaggedOnPage(page), folder.flagged);
    for (const auto& [device, line] : folder.expected) {
      // The closing tag is part of the text, so a channel too many at the end of the list fails as
      // well as one too few.
      EXPECT_NE(page.find("<p class=\"baseline\">" + line + "</p>"), std::string::npos) << line;
    }
    // info says the same of each channel: the page's flags but the lengths, and which constants
    // are expected.
    const ProgramResult info = RunCommand(dir.path, "info", {"-q", "--json", "logs"});
    ASSERT_EQ(info.exitCode, 0) << info.errors;
    std::map<std::string, std::set<std::string>> infoFlags;
    std::map<int, std::string> infoExpected;
    for (const std::string& line : Lines(info.output)) {
      const nlohmann::json json = nlohmann::json::parse(line);
      std::string constants;
      for (const nlohmann::json& channel : json.at("channels")) {
        const std::string name = "module " + std::to_string(channel.at("module").get<int>()) +
                                 " ch " + std::to_string(channel.at("channel").get<int>());
        if (channel.at("expected_constant").get<bool>()) {
          // A channel whose value varies in this log must not be called an expected constant,
          // whatever the device's other logs hold.
          EXPECT_TRUE(channel.at("constant").get<bool>()) << name;
          // Rebuilds the page's wording, such as "module 3 ch 6 at 100.00, module 4 ch 6 at 0.00",
          // so that the two can be compared as text. The minimum serves as the value because the
          // channel is constant.
          constants += (constants.empty() ? "" : ", ") + name + " at " +
                       Fixed(channel.at("min").get<double>());
        }
        if (!channel.at("flag").is_null()) {
          infoFlags[json.at("path")].insert(name + ": " + channel.at("flag").get<std::string>());
        }
      }
      // The device's first log, which none of the folders has at fault.
      if (!constants.empty()) {
        // emplace keeps the first entry of a device and ignores later ones. A later log may have a
        // shorter list: in the third log of device 1 channel 3 is alive, so it is no expected
        // constant there.
        infoExpected.emplace(json.at("first_module").get<int>(), constants);
      }
    }
    std::map<std::string, std::set<std::string>> channelFlags;
    for (const auto& [log, flags] : folder.flagged) {
      for (const std::string& flag : flags) {
        // Flags about a log's length belong to no channel, and info gives flags by channel. A log
        // with nothing else gets no entry here, just as it gets none in infoFlags.
        if (!flag.starts_with("short: ") && !flag.starts_with("long: ")) {
          channelFlags[log].insert(flag);
        }
      }
    }
    EXPECT_EQ(infoFlags, channelFlags);
    for (const auto& [device, line] : folder.expected) {
      const std::size_t list = line.find("as expected: ");
      // The 13 characters of "as expected: " are skipped to reach the list. The line of device 9
      // has no list, and the subscript then supplies an empty string for a device that info gave
      // no expected constants.
      EXPECT_EQ(infoExpected[device], list == std::string::npos ? "" : line.substr(list + 13))
          << device;
    }
  }
}

TEST(PlotCommand, UpdateDrawsOnlyTheSheetsMissingOrOlderThanTheirLogsAndThePageListsAll) {
  const ScratchDirectory dir;
  const char* const logs[] = {"logs/vemo01_20140302100000.txt", "logs/vemo01_20140302110000.txt",
                              "logs/vemo01_20140302120000.txt"};
  for (const char* log : logs) {
    // With 100 samples each log counts as short, which is why the page is expected to show three
    // of three with flags.
    Put(dir.path / log, ConstantLog(7, 100));
  }
  ASSERT_EQ(RunCommand(dir.path, "plot", {"-q", "-o", "out", "logs"}).exitCode, 0);
  // The first sheet is older than its log, the second missing, the third up to date.
  const fs::path first = dir.path / "out/vemo01_20140302100000.svg";
  const fs::path third = dir.path / "out/vemo01_20140302120000.svg";
  // Moves the sheet's time an hour before its log's, far enough that the file system's time
  // resolution cannot matter.
  fs::last_write_time(first, fs::last_write_time(dir.path / logs[0]) - std::chrono::hours(1));
  fs::remove(dir.path / "out/vemo01_20140302110000.svg");
  // Written last, so it is no older than its log. Its text is no sheet, which shows at once if the
  // program draws it again.
  Put(third, "kept");
  const ProgramResult run =
      RunCommand(dir.path, "plot", {"--update", "--partial", "--index", "-o", "out", "logs"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("plotted 2 logs"), std::string::npos) << run.errors;
  EXPECT_NE(ReadBytes(first), "kept");
  EXPECT_TRUE(fs::exists(dir.path / "out/vemo01_20140302110000.svg"));
  EXPECT_EQ(ReadBytes(third), "kept");
  const std::string page = ReadBytes(dir.path / "out/index.html");
  // The page has to list the third log as well, although this run did not draw it; an index of the
  // drawn logs alone would lose it.
  for (const char* log : logs) {
    EXPECT_NE(page.find(std::string(">") + log + "</a>"), std::string::npos) << log;
  }
  EXPECT_NE(page.find("<summary>device 01: 3 logs, 3 with flags</summary>"), std::string::npos);
}

TEST(AllCommands, OutputsBesideTheLogsAreNoLogsAndALinkIsALogOfItsOwn) {
  const ScratchDirectory dir;
  Put(dir.path / "mix/vemo01_a.txt", ConstantLog(5));
  fs::create_hard_link(dir.path / "mix/vemo01_a.txt", dir.path / "mix/vemo07_b.txt");
  // The target of a symbolic link is resolved from the link's own folder, so it is given without
  // mix/.
  fs::create_symlink("vemo01_a.txt", dir.path / "mix/vemo03_c.txt");
  const std::set<std::string> logs = {"vemo01_a.txt", "vemo03_c.txt", "vemo07_b.txt"};
  // Each command runs twice: in the second round the folder already holds the outputs of both, and
  // neither may take one for a log or refuse to replace its own.
  for (const char* command : {"plot", "convert", "plot", "convert"}) {
    SCOPED_TRACE(command);
    const ProgramResult run = RunCommand(dir.path, command, {"-q", "-o", "mix", "mix"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
  }
  std::set<std::string> expected = logs;
  for (const char* stem : {"vemo01_a", "vemo03_c", "vemo07_b"}) {
    expected.insert(std::string(stem) + ".csv");
    expected.insert(std::string(stem) + ".svg");
  }
  // Three logs with two outputs each make nine names; an output read as a log would add more.
  EXPECT_EQ(NamesIn(dir.path / "mix"), expected);
  // Each CSV is that of its own log's name: the header names the module its id gives.
  EXPECT_EQ(ReadBytes(dir.path / "mix/vemo07_b.csv").substr(0, 20), "sample,module7_ch0,m");
  EXPECT_EQ(ReadBytes(dir.path / "mix/vemo03_c.csv").substr(0, 20), "sample,module3_ch0,m");
  const ProgramResult info = RunCommand(dir.path, "info", {"--json", "mix"});
  EXPECT_EQ(info.exitCode, 0) << info.errors;
  std::set<std::string> listed;
  for (const std::string& line : Lines(info.output)) {
    if (!line.empty()) {
      listed.insert(nlohmann::json::parse(line).at("log").get<std::string>());
    }
  }
  EXPECT_EQ(listed, logs);
}

// One file under one file name is one log, however its path is written: a link of that name in
// another folder is done once, with no failure (both would make the very same outputs), and info
// reports it once, under its first path.
TEST(AllCommands, OneFileUnderOneFileNameInTwoFoldersIsOneLog) {
  const ScratchDirectory dir;
  Put(dir.path / kLogName, ConstantLog(5));
  fs::create_directories(dir.path / "hard");
  fs::create_directories(dir.path / "soft");
  fs::create_hard_link(dir.path / kLogName, dir.path / "hard" / kLogName);
  fs::create_symlink("../" + kLogName, dir.path / "soft" / kLogName);
  // Four ways to the same file: its name, a hard link, a folder holding a symbolic link, and the
  // name with a leading dot. The file name is the same in all of them, unlike the links of the
  // test before, which have names of their own.
  const std::vector<std::string> logs = {kLogName, "hard/" + kLogName, "soft", "./" + kLogName};
  for (const char* command : {"convert", "plot"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> arguments = {"-q", "-o", "out"};
    arguments.insert(arguments.end(), logs.begin(), logs.end());
    const ProgramResult run = RunCommand(dir.path, command, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
  }
  // One output from each command. No failure is allowed above, so the repeats must be dropped and
  // not reported as logs that clash.
  EXPECT_EQ(NamesIn(dir.path / "out"),
            (std::set<std::string>{"vemo00_20140302103951.csv", "vemo00_20140302103951.svg"}));
  std::vector<std::string> arguments = {"--json"};
  arguments.insert(arguments.end(), logs.begin(), logs.end());
  const ProgramResult info = RunCommand(dir.path, "info", arguments);
  EXPECT_EQ(info.exitCode, 0) << info.errors;
  std::vector<std::string> paths;
  for (const std::string& line : Lines(info.output)) {
    if (!line.empty()) {
      paths.push_back(nlohmann::json::parse(line).at("path").get<std::string>());
    }
  }
  // Held in a vector and not a set, so that a log reported twice would fail; the path must be the
  // first one given.
  EXPECT_EQ(paths, std::vector<std::string>{kLogName});
}

// A line of a list longer than any path fails on a short line of its own, whatever its length; the
// logs of the other lines are done.
TEST(AllCommands, AListsLineLongerThanAnyPathFailsShort) {
  const ScratchDirectory dir;
  Put(dir.path / kLogName, ConstantLog(5));
  // 40 characters, as many as the message quotes from a line that is too long.
  const std::string start = "vemo" + std::string(36, 'a');
  // The line between the two long ones is a good log, which shows that reading goes on after a
  // failure. The last line ends in CR LF and is still reported with 4,096 bytes, so the CR is not
  // part of its length; it is also the shortest that fails, as PATH_MAX counts the closing null
  // byte.
  Put(dir.path / "list", start + std::string(10000000 - start.size(), 'a') + "\n" + kLogName +
                             "\n" + std::string(PATH_MAX, 'b') + "\r\n");
  const std::string failures =
      "tezconv: list: line 1 is longer than a path can be: 10,000,000 bytes, starting " + start +
      "...\ntezconv: list: line 3 is longer than a path can be: 4,096 bytes, starting " +
      std::string(40, 'b') + "...\n";
  for (const char* command : {"convert", "info", "plot"}) {
    SCOPED_TRACE(command);
    const ProgramResult run = RunCommand(dir.path, command, {"-q", "--files-from", "list"});
    // The call fails because of the two lines, with the same two messages from every command and
    // nothing about the log between them.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, failures);
  }
  // No output folder was given, so the outputs lie beside the log.
  EXPECT_TRUE(fs::exists(dir.path / "vemo00_20140302103951.csv"));
  EXPECT_TRUE(fs::exists(dir.path / "vemo00_20140302103951.svg"));
}

}  // namespace
