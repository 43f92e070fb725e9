// A log as the NetCDF file that `tezconv convert -f netcdf` writes of it: its dimension, its
// variables with their types and attributes, and the file's attributes, made by the writer's own
// description, so that a reader of the log (the xarray backend) sees what a reader of the file
// sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/channel_names.h"
#include "core/log_layout.h"
#include "python/held_log.h"

// An attribute's value: text, an int (32 bits) or a double, as the file stores it.
struct NetcdfViewAttribute {
  std::string name;
  std::variant<std::string, int, double> value;
};

struct NetcdfViewVariable {
  std::string name;
  std::string type;  // numpy's name of its values' type: "<i4", "<f8", "<f4" or "<u2"
  std::vector<NetcdfViewAttribute> attributes;
  std::vector<std::uint8_t> values;  // its values' bytes when asked for, else empty
};

struct NetcdfView {
  std::string dimension;
  std::size_t length = 0;
  std::vector<NetcdfViewVariable> variables;  // in the file's order
  std::vector<NetcdfViewAttribute> attributes;
};

// What convert's file would hold of a log.
struct NetcdfViewChoice {
  std::vector<ChannelPick> picks;
  ChannelNaming naming = ChannelNaming::kModule;
  bool raw = false;
  double rate = 0.0;  // > 0 for a time variable
};

// Describes `held` as its NetCDF file into `view`, with the values of the variables named in
// `valuesOf`. Returns false with the reason when this build has no NetCDF writer.
bool ViewLogAsNetcdf(const HeldLog& held, const NetcdfViewChoice& choice,
                     const std::vector<std::string>& valuesOf, NetcdfView& view,
                     std::string& reason);
