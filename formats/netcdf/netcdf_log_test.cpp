/*
 * Checks the conversion from end to end: a log's bytes are described, written to a scratch file,
 * read back and compared with what the log and its name imply. ConvertAndRead does this for one
 * LogCase, and the first test then walks the variables and global attributes in file order. The
 * second test sends two logs of different length through the same columns. Expected engineering
 * values come from the scale's formula, not from the converter's own function.
 */
#include "formats/netcdf/netcdf_log.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include "formats/netcdf/netcdf_read_back.h"
#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"

namespace {

// The sample count and completeness are not fields, since both follow from the size of `log`. A
// rate of 0 means no time variable.
struct LogCase {
  const char* what;
  std::string log;  // its bytes; a short one is zero past them, as the runner reads it
  std::string name;
  std::uint16_t id = 0;
  std::vector<ChannelPick> picks;
  bool raw = false;
  double rate = 0.0;
};

// Goes module by module with the channels inside, so a pick's place in the list is also its place
// within a sample.
std::vector<ChannelPick> AllChannels() {
  std::vector<ChannelPick> picks;
  for (int position = 0; position < kModulesPerLog; ++position) {
    for (int channel = 0; channel < kChannelsPerModule; ++channel) {
      picks.push_back({position, channel});
    }
  }
  return picks;
}

// The engineering value of a count, from the scale's own terms in double.
double ExpectedValue(std::uint16_t count) {
  // The file stores floats and the test compares exactly, so the expected value needs the same
  // rounding: 500 / 4095 as a plain double would not equal its stored float.
  return static_cast<double>(static_cast<float>(500.0 * count / 4095.0));
}

// Checks the stored type too, since an attribute of another type would have its value in `numbers`
// and leave `text` empty.
std::string Text(const ReadAttribute& attribute) {
  EXPECT_EQ(attribute.type, NC_CHAR);
  return attribute.text;
}

// The type is checked because the reader turns numbers of any type into double, which would hide
// an int stored as a double. The -1 keeps an empty attribute from being indexed after the failed
// check.
double Number(const ReadAttribute& attribute, int type) {
  EXPECT_EQ(attribute.type, type);
  EXPECT_EQ(attribute.numbers.size(), 1U);
  return attribute.numbers.empty() ? -1 : attribute.numbers[0];
}

// Converts the case's log through DescribeNetcdfLog and WriteNetcdfFile and reads the file back.
ReadFile ConvertAndRead(const LogCase& c, const ScratchDirectory& scratch) {
  std::vector<std::uint8_t> log(kLogBytes, 0);
  std::copy(c.log.begin(), c.log.end(), log.begin());
  NetcdfLogFacts facts;
  facts.logName = c.name;
  facts.firstModule = c.id;
  facts.start = LogStartFromName(c.name);
  // Whole samples only: the division drops the bytes of a partial one.
  facts.samples = static_cast<int>(c.log.size() / kSampleBytes);
  facts.complete = c.log.size() == kLogBytes;
  facts.raw = c.raw;
  facts.rate = c.rate;
  facts.source = "tezconv 9.8.7";
  facts.compression.level = 1;
  NetcdfColumns columns;
  // The second argument must be true exactly when facts.rate is above 0, because DescribeNetcdfLog
  // then writes into the time column.
  EXPECT_TRUE(PrepareNetcdfColumns(c.raw, c.rate > 0, columns));
  NetcdfDataset dataset;
  DescribeNetcdfLog(c.picks, facts, columns, dataset);
  const std::string path = (scratch.path / "x.nc").string();
  std::mutex lock;
  std::string reason;
  // The writer calls back with a variable's index to have its values put in place. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  EXPECT_TRUE(WriteNetcdfAt(dataset, path, lock, reason, [&](std::size_t variable) {
    FillNetcdfVariable(log.data(), c.picks, facts, variable, columns);
  })) << reason;
  return ReadNetcdf(path);
}

TEST(NetcdfLog, EveryKindOfLogGivesItsVariablesAndAttributes) {
  // Omitted fields keep their defaults: scaled values and no rate. Counts above 12 bits must be
  // neither masked nor clipped: 8190, say, has to give 1000, where a 12-bit mask would leave 4094.
  // The last case has id 7 and position 1, so its one channel must be named module8_ch11.
  const LogCase cases[] = {
      {"a full log, all channels", PositionLog(), kLogName, 0, AllChannels()},
      {"counts above 12 bits, all channels", FullRangeLog(), kLogName, 0, AllChannels()},
      {"raw counts above 12 bits", FullRangeLog(), kLogName, 0, AllChannels(), true},
      {"a rate and a start time", PositionLog(), kLogName, 0, {{0, 3}}, false, 1000.0},
      {"a rate, no start time", PositionLog(), "vemo00_x.txt", 0, {{0, 3}}, true, 3.0},
      {"a short log, one channel of the second module",
       PositionLog().substr(0, std::size_t{100} * kSampleBytes),
       "vemo07_20991231235959.dat",
       7,
       {{1, 11}}},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchDirectory scratch;
    const ReadFile read = ConvertAndRead(c, scratch);
    // The checks below index into what was read, so a file that did not open ends the test here.
    ASSERT_TRUE(read.opened) << read.error;
    EXPECT_EQ(read.format, NC_FORMAT_NETCDF4);
    const int samples = static_cast<int>(c.log.size() / kSampleBytes);
    ASSERT_EQ(read.dimensionNames, std::vector<std::string>{"sample"});
    ASSERT_EQ(read.dimensionLengths, std::vector<std::size_t>{std::size_t(samples)});
    const std::optional<LogStart> start = LogStartFromName(c.name);

    // The names are spelled out here without ChannelName, for the default naming that
    // ConvertAndRead leaves in the facts.
    std::vector<std::string> names = {"sample"};
    if (c.rate > 0) {
      names.emplace_back("time");
    }
    for (const ChannelPick& pick : c.picks) {
      names.push_back("module" + std::to_string(c.id + pick.position) + "_ch" +
                      std::to_string(pick.channel));
    }
    ASSERT_EQ(read.variables.size(), names.size());
    for (std::size_t v = 0; v < names.size(); ++v) {
      EXPECT_EQ(read.variables[v].name, names[v]);
      EXPECT_EQ(read.variables[v].deflateLevel, 1);
      EXPECT_TRUE(read.variables[v].shuffle);
    }

    const ReadVariable& sample = read.variables[0];
    EXPECT_EQ(sample.type, NC_INT);
    EXPECT_TRUE(sample.attributeNames.empty());
    for (int j = 0; j < samples; ++j) {
      // ASSERT stops at the first wrong sample, where EXPECT would report each of them.
      ASSERT_EQ(sample.values[std::size_t(j)], j);
    }

    // Index 0 was sample, so `next` is at time when there is a rate and else at the first channel.
    std::size_t next = 1;
    if (c.rate > 0) {
      const ReadVariable& time = read.variables[next++];
      EXPECT_EQ(time.type, NC_DOUBLE);
      for (int j = 0; j < samples; ++j) {
        // Exact equality holds because the converter makes the same division, even at rate 3,
        // where most quotients have no exact double.
        ASSERT_EQ(time.values[std::size_t(j)], j / c.rate) << j;
      }
      // The one case with both a rate and a start uses kLogName, so the expected date can be a
      // literal.
      if (start) {
        EXPECT_EQ(time.attributeNames,
                  (std::vector<std::string>{"units", "standard_name", "calendar"}));
        EXPECT_EQ(Text(time.attributes.at("units")), "seconds since 2014-03-02 10:39:51");
        EXPECT_EQ(Text(time.attributes.at("standard_name")), "time");
        EXPECT_EQ(Text(time.attributes.at("calendar")), "proleptic_gregorian");
      } else {
        EXPECT_EQ(time.attributeNames, (std::vector<std::string>{"units", "long_name"}));
        EXPECT_EQ(Text(time.attributes.at("units")), "s");
        EXPECT_EQ(Text(time.attributes.at("long_name")), "time since the log's start");
      }
    }

    for (const ChannelPick& pick : c.picks) {
      const ReadVariable& channel = read.variables[next++];
      EXPECT_EQ(channel.type, c.raw ? NC_USHORT : NC_FLOAT);
      EXPECT_EQ(channel.attributeNames, std::vector<std::string>{"long_name"});
      EXPECT_EQ(Text(channel.attributes.at("long_name")),
                "module " + std::to_string(c.id + pick.position) + " channel " +
                    std::to_string(pick.channel));
      // A sample holds 12 counts per module, one module after another: position 1, channel 11 is
      // count 23.
      const std::vector<std::uint16_t> counts = CountsOf(c.log, 12 * pick.position + pick.channel);
      for (int j = 0; j < samples; ++j) {
        const std::uint16_t count = counts[std::size_t(j)];
        ASSERT_EQ(channel.values[std::size_t(j)], c.raw ? count : ExpectedValue(count))
            << channel.name << " sample " << j;
      }
    }

    // The comparison includes the order, so the optional names are added at the places where the
    // file has them.
    std::vector<std::string> globals = {"Conventions", "title", "source", "log", "first_module"};
    if (start) {
      globals.emplace_back("start_time");
    }
    globals.insert(globals.end(), {"samples", "complete", "scale"});
    if (c.rate > 0) {
      globals.emplace_back("rate");
    }
    EXPECT_EQ(read.attributeNames, globals);
    EXPECT_EQ(Text(read.attributes.at("Conventions")), "CF-1.8");
    EXPECT_EQ(Text(read.attributes.at("title")), c.name);
    EXPECT_EQ(Text(read.attributes.at("source")), "tezconv 9.8.7");
    EXPECT_EQ(Text(read.attributes.at("log")), c.name);
    EXPECT_EQ(Number(read.attributes.at("first_module"), NC_INT), c.id);
    if (start) {
      // Only the last case has id 7; the other cases with a start share kLogName.
      EXPECT_EQ(Text(read.attributes.at("start_time")),
                c.id == 7 ? "2099-12-31T23:59:59" : "2014-03-02T10:39:51");
    }
    EXPECT_EQ(Number(read.attributes.at("samples"), NC_INT), samples);
    EXPECT_EQ(Text(read.attributes.at("complete")), samples == kLogSamples ? "true" : "false");
    EXPECT_EQ(Text(read.attributes.at("scale")), "value = count * 500 / 4095");
    if (c.rate > 0) {
      EXPECT_EQ(Number(read.attributes.at("rate"), NC_DOUBLE), c.rate);
    }
  }
}

TEST(NetcdfLog, ColumnsPreparedForOneCallServeEveryLogOfIt) {
  // A long log then a short one through the same columns: the short one's file holds its own
  // samples alone.
  NetcdfColumns columns;
  // Scaled values and a time column, to suit facts.raw left false and the rate of 10 below.
  ASSERT_TRUE(PrepareNetcdfColumns(false, true, columns));
  std::vector<std::uint8_t> log(kLogBytes, 0);
  NetcdfLogFacts facts;
  facts.logName = kLogName;
  facts.rate = 10.0;
  const ChannelPick picks[] = {{0, 0}};
  // The long log has to come first, so that the columns still hold its values past sample 5. Each
  // log's constant count is its own number of samples, so a value left over from the first would
  // show in the second.
  for (const int samples : {kLogSamples, 5}) {
    const std::string bytes = ConstantLog(static_cast<std::uint16_t>(samples), samples);
    // The copy covers only the log's own bytes, so the rest of the buffer is cleared of the log
    // before.
    std::fill(log.begin(), log.end(), 0);
    std::copy(bytes.begin(), bytes.end(), log.begin());
    facts.samples = samples;
    NetcdfDataset dataset;
    DescribeNetcdfLog(picks, facts, columns, dataset);
    const ScratchDirectory scratch;
    const std::string path = (scratch.path / "x.nc").string();
    std::mutex lock;
    std::string reason;
    ASSERT_TRUE(WriteNetcdfAt(dataset, path, lock, reason, [&](std::size_t variable) {
      FillNetcdfVariable(log.data(), picks, facts, variable, columns);
    })) << reason;
    const ReadFile read = ReadNetcdf(path);
    // The three are sample, time and the one channel, in that order.
    ASSERT_EQ(read.variables.size(), 3U);
    EXPECT_EQ(read.variables[2].values,
              std::vector<double>(std::size_t(samples),
                                  ExpectedValue(static_cast<std::uint16_t>(samples))));
    EXPECT_EQ(read.variables[1].values.size(), std::size_t(samples));
  }
}

}  // namespace
