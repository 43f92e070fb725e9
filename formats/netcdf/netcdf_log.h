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
  std::string logName;            // the log's file name, without its directory, in UTF-8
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
// them anew: the channels take their turns in one channel's room, so that a worker's memory does
// not grow with the channels chosen.
struct NetcdfColumns {
  std::vector<std::int32_t> sample;
  std::vector<double> time;
  std::vector<float> values;          // kSampleCount, the channel being written
  std::vector<std::uint16_t> counts;  // the same for --raw
};

// Makes room in `columns` for a log's variables. Returns false, holding nothing, when there is no
// memory for it.
bool PrepareNetcdfColumns(bool raw, bool timed, NetcdfColumns& columns);

// Fills the sample and time of `columns` from `facts` and describes in `dataset` the file of the
// first `facts.samples` samples of the log: its variables point into `columns`, which must outlive
// its writing, each channel's values there only once FillNetcdfVariable put them. `picks` are in
// the file's order; a channel is named as `facts.names` says, with M the module's own number,
// first module + position.
void DescribeNetcdfLog(std::span<const ChannelPick> picks, const NetcdfLogFacts& facts,
                       NetcdfColumns& columns, NetcdfDataset& dataset);

// Puts into `columns` the values of the described dataset's variable `variable` from `log`
// (kLogBytes) when it is a channel's; the others are in place already.
void FillNetcdfVariable(const std::uint8_t* log, std::span<const ChannelPick> picks,
                        const NetcdfLogFacts& facts, std::size_t variable, NetcdfColumns& columns);
