/*
 * Takes small logs written to a scratch directory through listing, planning, filling and closing,
 * and compares single cells of the resulting columns. One test mixes devices, a full log and a
 * refused one on three threads; one makes a log outgrow its planned rows and forces a second fill;
 * one stops the fill after its first log. Frame owns the memory that the FolderColumns inside it
 * points into, so MakeFrame must run again whenever the number of rows changes.
 */
#include "python/folder_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"

namespace {

// The frame's columns in vectors of `rows`.
struct Frame {
  std::vector<std::int16_t> logs;
  std::vector<std::uint16_t> devices;
  std::vector<std::int64_t> samples;
  std::vector<double> seconds;
  std::vector<std::int64_t> times;
  std::vector<std::vector<float>> values;
  // Points into the vectors above: a copied Frame would still point into the original's.
  FolderColumns columns;
};

void MakeFrame(std::size_t rows, std::size_t channels, Frame& frame) {
  // The -1 fill makes a row that was never written stand out from a real code, sample or time.
  frame.logs.assign(rows, -1);
  frame.devices.assign(rows, 0);
  frame.samples.assign(rows, -1);
  frame.seconds.assign(rows, -1);
  frame.times.assign(rows, -1);
  frame.values.assign(channels, std::vector<float>(rows, -1.0F));
  frame.columns = FolderColumns{rows,
                                {},
                                frame.devices.data(),
                                frame.samples.data(),
                                frame.seconds.data(),
                                frame.times.data(),
                                {},
                                {}};
  // Assigning an int16 pointer selects the variant's 16-bit alternative.
  frame.columns.logs = frame.logs.data();
  for (std::vector<float>& column : frame.values) {
    frame.columns.values.push_back(column.data());
  }
}

// Channel 0 of module 0, short logs taken.
FolderChoice FirstChannelOfPartialLogs() {
  FolderChoice choice;
  choice.picks = {{0, 0}};
  choice.partial = true;
  return choice;
}

// For tests that look at neither the column names nor the listing failures, which are dropped
// here.
std::vector<FolderLog> ListLogs(const LogOptions& options, const FolderChoice& choice) {
  std::vector<std::string> names;
  std::vector<FolderFailure> failures;
  return ListFolderLogs(options, choice, names, failures);
}

TEST(FolderFrame, LogsOfSeveralDevicesIntoOneFrameOnThreads) {
  ScratchDirectory scratch;
  // Two devices, a short log, one that fails and one that is not a log's name.
  WriteBytes(scratch.path / "vemo03_20140302103951.txt", ConstantLog(4095, 5));
  WriteBytes(scratch.path / "vemo04_20140302103951.txt", ConstantLog(819));
  // One byte less than a sample, so the log is listed but refused when read.
  WriteBytes(scratch.path / "vemo04_x.txt", std::string(47, '\0'));
  WriteBytes(scratch.path / "vemo05_20140302103951.txt", ConstantLog(1, 2));
  WriteBytes(scratch.path / "other.txt", ConstantLog(1, 2));
  LogOptions options;
  options.logs = {scratch.path.string()};
  FolderChoice choice;
  // Picks count modules from the log's device: for device 3 these are channel 2 of module 3 and
  // channel 11 of module 4.
  choice.picks = {{0, 2}, {1, 11}};
  choice.naming = ChannelNaming::kModule;
  choice.partial = true;
  choice.rate = FrameRateOf(4e8);
  std::vector<std::string> names;
  std::vector<FolderFailure> failures;
  std::vector<FolderLog> logs = ListFolderLogs(options, choice, names, failures);
  // other.txt is left out without counting as a failure.
  ASSERT_EQ(logs.size(), 4U);
  for (std::size_t k = 0; k < logs.size(); ++k) {
    // Listing leaves each code at -1; the caller numbers the logs before filling.
    logs[k].code = static_cast<std::int32_t>(k);
  }
  EXPECT_TRUE(failures.empty());
  // By module, each device's columns once, in their order of first appearance.
  EXPECT_EQ(names, (std::vector<std::string>{"module3_ch2", "module4_ch11", "module4_ch2",
                                             "module5_ch11", "module5_ch2", "module6_ch11"}));
  const std::size_t rows = PlanFolderRows(logs, true);
  // In list order: 5 samples, a full log, none for the 47 bytes, and 2.
  ASSERT_EQ(rows, 5U + kLogSamples + 0 + 2);
  Frame frame;
  MakeFrame(rows, names.size(), frame);
  ASSERT_TRUE(FillFolderColumns(logs, choice, frame.columns, 3));
  EXPECT_TRUE(logs[2].failed);
  EXPECT_EQ(logs[2].reason, "its size is 47 bytes, less than one sample (48 bytes)");
  // The refused log had no rows kept for it, so there is no gap to close.
  ASSERT_EQ(CloseFolderRows(logs, frame.columns), rows);
  // The first log's rows, then the second's: its device, its samples, its times, its values and
  // NaN in the other device's columns.
  EXPECT_EQ(frame.logs[4], 0);
  // The first log takes rows 0 to 4, so row 5 is the second log's first.
  EXPECT_EQ(frame.logs[5], 1);
  EXPECT_EQ(frame.logs[rows - 1], 3);
  EXPECT_EQ(frame.devices[5], 4);
  EXPECT_EQ(frame.samples[5 + 59999], 59999);
  EXPECT_EQ(frame.seconds[5 + 1], 1 / 4e8);
  EXPECT_EQ(frame.times[5 + 1] - frame.times[5], 2);  // 2.5 ns cut
  EXPECT_EQ(frame.values[0][4], EngineeringValue(4095));
  EXPECT_TRUE(std::isnan(frame.values[0][5]));
  // Column 2 is module4_ch2, the first pick of device 4; column 0 belongs to device 3 and is NaN
  // in this row.
  EXPECT_EQ(frame.values[2][5], EngineeringValue(819));
  EXPECT_EQ(frame.values[4][rows - 1], EngineeringValue(1));
  // Column 3 is module5_ch11, which device 4 fills; device 5 has only columns 4 and 5.
  EXPECT_TRUE(std::isnan(frame.values[3][rows - 1]));
}

TEST(FolderFrame, ALogLongerThanListedIsReadAgainAndRowsClose) {
  ScratchDirectory scratch;
  WriteBytes(scratch.path / "vemo01_a.txt", ConstantLog(7, 3));
  WriteBytes(scratch.path / "vemo01_b.txt", ConstantLog(8, 4));
  LogOptions options;
  options.logs = {(scratch.path / "vemo01_a.txt").string(),
                  (scratch.path / "vemo01_b.txt").string()};
  const FolderChoice choice = FirstChannelOfPartialLogs();
  std::vector<FolderLog> logs = ListLogs(options, choice);
  ASSERT_EQ(PlanFolderRows(logs, true), 7U);
  // As a file of /proc, the first tells no size; the second grew after it was listed.
  logs[0].listedBytes = 0;
  WriteBytes(scratch.path / "vemo01_b.txt", ConstantLog(8, 6));
  Frame frame;
  // Planned as 0 + 4 rows, while the files now hold 3 and 6 samples.
  MakeFrame(PlanFolderRows(logs, true), 1, frame);
  // The choice has no rate, so filling does not touch these columns, and closing skips null ones.
  frame.columns.seconds = nullptr;
  frame.columns.times = nullptr;
  // Both logs exceed their rows, and both sample counts are recorded in this one pass.
  EXPECT_FALSE(FillFolderColumns(logs, choice, frame.columns, 2));
  // The larger of planned and read, 3 + 6, gives 9 rows; the vectors are made anew, so the
  // pointers are too.
  MakeFrame(ReplanFolderRows(logs), 1, frame);
  ASSERT_EQ(frame.columns.rows, 9U);
  EXPECT_TRUE(FillFolderColumns(logs, choice, frame.columns, 2));
  // Marks nothing here, since the second fill found room for both logs.
  FailOverfilledLogs(logs);
  EXPECT_FALSE(logs[0].failed || logs[1].failed);
  ASSERT_EQ(CloseFolderRows(logs, frame.columns), 9U);
  EXPECT_EQ(frame.values[0][2], EngineeringValue(7));
  // Rows 0 to 2 are the first log's, so row 3 begins the second's.
  EXPECT_EQ(frame.values[0][3], EngineeringValue(8));
  // A log that fails leaves no rows: those after it move up.
  logs[0].failed = true;
  // The second log's 6 rows move from row 3 to row 0, so its last sample, number 5, ends up in row
  // 5.
  ASSERT_EQ(CloseFolderRows(logs, frame.columns), 6U);
  EXPECT_EQ(frame.values[0][0], EngineeringValue(8));
  EXPECT_EQ(frame.samples[5], 5);
}

TEST(FolderFrame, AnInterruptionBeginsNoFurtherLog) {
  ScratchDirectory scratch;
  LogOptions options;
  for (const char* name : {"vemo01_a.txt", "vemo01_b.txt", "vemo01_c.txt"}) {
    WriteBytes(scratch.path / name, ConstantLog(7, 3));
    options.logs.push_back((scratch.path / name).string());
  }
  const FolderChoice choice = FirstChannelOfPartialLogs();
  std::vector<FolderLog> logs = ListLogs(options, choice);
  Frame frame;
  MakeFrame(PlanFolderRows(logs, true), 1, frame);
  frame.columns.seconds = nullptr;
  frame.columns.times = nullptr;
  int asked = 0;
  // With one thread the logs are read in list order on the calling thread. The first answer is
  // already true, so the log just read stays filled and the question is not asked again.
  FillFolderColumns(logs, choice, frame.columns, 1, [&asked] { return ++asked == 1; });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(frame.values[0][0], EngineeringValue(7));
  EXPECT_EQ(logs[1].samples, 0);  // not read
  EXPECT_EQ(logs[2].samples, 0);
}

}  // namespace
