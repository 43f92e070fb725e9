// A log as a NetCDF-4 dataset with the CF conventions: the dimension `sample`, the coordinate
// `sample`, with a rate the `time` of each sample, one variable per chosen channel (its
// engineering value as the dialogue's scaling gives it, or its raw count), and what is known of
// the log as global attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/channel_names.h"
#include "core/log_layout.h"
#include "core/log_start.h"
#include "formats/netcdf/netcdf_file.h"

// What the file tells of the log besides its values.
struct NetcdfLogFacts {
  std::string logName;            // the log's file name, without its directory
  std::uint16_t firstModule = 0;  // the id in its name
  std::optional<LogStart> start;  // the start time in its name, when it has one
  int samples = 0;                // whole samples converted, 1 to kSampleCount
  bool complete = false;          // the log had all its 2,880,000 bytes
  bool raw = false;               // counts instead of engineering values
  double rate = 0.0;              // samples per second, > 0 for a time variable
  std::string source;             // the program and its version, "tezconv 1.0.0"
  ChannelNaming names = ChannelNaming::kModule;
  NetcdfCompression compression;
};

// The values of a log's variables, kept by a worker for the whole call so that no log allocates
// them anew.
struct NetcdfColumns {
  std::vector<std::int32_t> sample;
  std::vector<double> time;
  std::vector<float> values;          // kSampleCount per channel, one channel after another
  std::vector<std::uint16_t> counts;  // the same for --raw
};

// Makes room in `columns` for a whole log of `channels` channels. Returns false, holding nothing,
// when there is no memory for it.
bool PrepareNetcdfColumns(std::size_t channels, bool raw, bool timed, NetcdfColumns& columns);

// Fills `columns` (prepared for at least `picks.size()` channels) from the first `facts.samples`
// samples of `log` (kLogBytes) and describes in `dataset` the file of them: its variables point
// into `columns`, which must outlive its writing. `picks` are in the file's order; a channel is
// named as `facts.names` says, with M the module's own number, first module + position.
void DescribeNetcdfLog(const std::uint8_t* log, std::span<const ChannelPick> picks,
                       const NetcdfLogFacts& facts, NetcdfColumns& columns, NetcdfDataset& dataset);
