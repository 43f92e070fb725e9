/*
 * Turns a log into the description of a NetCDF dataset and supplies its values.
 * PrepareNetcdfColumns sizes the buffers, DescribeNetcdfLog fills sample and time and lists
 * variables that are views into those buffers, and FillNetcdfVariable decodes one channel at a
 * time into the room that the channels share. A channel must therefore be written out before the
 * next is filled.
 */
#include "formats/netcdf/netcdf_log.h"

#include <new>

#include "core/slots.h"

namespace {

// CF's "seconds since" form needs a reference time, so without a start the unit is a bare "s".
// With one it reads, for example, "seconds since 2014-03-02 10:39:51".
std::vector<NetcdfAttribute> TimeAttributes(const std::optional<LogStart>& start) {
  if (!start) {
    return {{"units", std::string("s")}, {"long_name", std::string("time since the log's start")}};
  }
  return {{"units", "seconds since " + FormatLogStart(*start, ' ')},
          {"standard_name", std::string("time")},
          {"calendar", std::string("proleptic_gregorian")}};
}

std::vector<NetcdfAttribute> GlobalAttributes(const NetcdfLogFacts& facts) {
  // The list is in file order. A start time or rate that is not known is left out instead of being
  // written as a placeholder.
  std::vector<NetcdfAttribute> attributes = {
      {"Conventions", std::string("CF-1.8")},
      {"title", facts.logName},
      {"source", facts.source},
      {"log", facts.logName},
      {"first_module", int{facts.firstModule}},
  };
  if (facts.start) {
    attributes.push_back({"start_time", FormatLogStart(*facts.start, 'T')});
  }
  attributes.push_back({"samples", facts.samples});
  attributes.push_back({"complete", std::string(facts.complete ? "true" : "false")});
  attributes.push_back({"scale", std::string("value = count * 500 / 4095")});
  if (facts.rate > 0.0) {
    attributes.push_back({"rate", facts.rate});
  }
  return attributes;
}

}  // namespace

bool PrepareNetcdfColumns(bool raw, bool timed, NetcdfColumns& columns) {
  // The standard containers report a want of memory by throwing; it goes no further than here.
  try {
    columns.sample.resize(kSampleCount);
    columns.time.resize(timed ? kSampleCount : 0);
    // Just one of values and counts gets room, so `raw` here must agree with facts.raw later, as
    // `timed` must with a rate above 0.
    columns.values.resize(raw ? 0 : kSampleCount);
    columns.counts.resize(raw ? kSampleCount : 0);
  } catch (const std::bad_alloc&) {
    // A fresh object releases what the earlier resizes had already obtained.
    columns = NetcdfColumns{};
    return false;
  }
  return true;
}

void DescribeNetcdfLog(std::span<const ChannelPick> picks, const NetcdfLogFacts& facts,
                       NetcdfColumns& columns, NetcdfDataset& dataset) {
  const auto samples = static_cast<std::size_t>(facts.samples);
  dataset.dimension = "sample";
  dataset.length = samples;
  dataset.compression = facts.compression;
  // A dataset used again would otherwise keep the variables of the log before.
  dataset.variables.clear();

  for (int sample = 0; sample < facts.samples; ++sample) {
    columns.sample[static_cast<std::size_t>(sample)] = sample;
  }
  dataset.variables.push_back(
      {"sample", std::span<const std::int32_t>(columns.sample.data(), samples), {}});

  if (facts.rate > 0.0) {
    // Each time is divided anew, not summed, so rounding errors do not build up: sample 5 at rate
    // 10 is 0.5.
    for (int sample = 0; sample < facts.samples; ++sample) {
      // The very double of the CSV's time_s.
      columns.time[static_cast<std::size_t>(sample)] = static_cast<double>(sample) / facts.rate;
    }
    dataset.variables.push_back({"time", std::span<const double>(columns.time.data(), samples),
                                 TimeAttributes(facts.start)});
  }

  for (const ChannelPick& pick : picks) {
    // First module 7 and position 1 give module 8. The sum is made in 32 bits, so 65535 + 1 gives
    // 65536 and does not wrap to 0.
    const std::uint32_t module =
        std::uint32_t{facts.firstModule} + static_cast<std::uint32_t>(pick.position);
    NetcdfValues values;
    if (facts.raw) {
      values = std::span<const std::uint16_t>(columns.counts.data(), samples);
    } else {
      values = std::span<const float>(columns.values.data(), samples);
    }
    dataset.variables.push_back({ChannelName(facts.names, module, pick.position, pick.channel),
                                 values,
                                 {{"long_name", "module " + std::to_string(module) + " channel " +
                                                    std::to_string(pick.channel)}}});
  }
  dataset.attributes = GlobalAttributes(facts);
}

void FillNetcdfVariable(const std::uint8_t* log, std::span<const ChannelPick> picks,
                        const NetcdfLogFacts& facts, std::size_t variable, NetcdfColumns& columns) {
  // Variable 0 is sample and, with a rate, variable 1 is time, so with a rate variable 4 is
  // picks[2]. This has to follow the order in which DescribeNetcdfLog adds them.
  const std::size_t first = facts.rate > 0.0 ? 2 : 1;
  if (variable < first || variable - first >= picks.size()) {
    return;
  }
  const ChannelPick& pick = picks[variable - first];
  for (int sample = 0; sample < facts.samples; ++sample) {
    const std::uint16_t count = CountAt(log, ValueIndex(sample, pick.position, pick.channel));
    if (facts.raw) {
      columns.counts[static_cast<std::size_t>(sample)] = count;
    } else {
      columns.values[static_cast<std::size_t>(sample)] = ScaleToEngineering(count);
    }
  }
}
