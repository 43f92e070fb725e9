// A NetCDF-4 file (the HDF5 format) of one dimension and variables over it, written through
// libnetcdf from a plain description of its contents.
//
// Neither libnetcdf nor the HDF5 library beneath it may be called from two threads at once: every
// call into them here is made while holding the lock that the caller passes in, which all the
// writers of a process must share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "formats/netcdf/netcdf_library.h"

// An attribute's value: text (NC_CHAR), an int (NC_INT) or a double (NC_DOUBLE).
using NetcdfValue = std::variant<std::string, int, double>;

struct NetcdfAttribute {
  std::string name;
  NetcdfValue value;
};

// A variable's values, one per position of the dimension, in the type that it is stored as:
// NC_INT, NC_DOUBLE, NC_FLOAT or NC_USHORT.
using NetcdfValues = std::variant<std::span<const std::int32_t>, std::span<const double>,
                                  std::span<const float>, std::span<const std::uint16_t>>;

struct NetcdfVariable {
  std::string name;
  NetcdfValues values;
  std::vector<NetcdfAttribute> attributes;
};

// Deflate at `level` 1-9 with the shuffle filter before it, or 0 for values stored as they are.
struct NetcdfCompression {
  int level = 0;
};

struct NetcdfDataset {
  std::string dimension;                    // its one dimension's name
  std::size_t length = 0;                   // the dimension's length, at least 1
  std::vector<NetcdfVariable> variables;    // in the file's order, each over the dimension
  std::vector<NetcdfAttribute> attributes;  // global
  NetcdfCompression compression;
};

// Writes `dataset` through `library` as the NetCDF-4 file at `path`, replacing what the path held,
// each variable one chunk of the whole dimension and without a fill value. Returns false with a
// reason when the description is not one (a variable of another length, a level outside 0-9) or
// libnetcdf fails (the disk full...); what is left at `path` then is for the caller to remove.
bool WriteNetcdfFile(const NetcdfLibrary& library, const NetcdfDataset& dataset,
                     const std::string& path, std::mutex& lock, std::string& reason);
