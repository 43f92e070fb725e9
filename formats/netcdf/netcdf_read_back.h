// What a NetCDF file holds, read back with libnetcdf's own API, for the tests.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// An attribute as read: its type and, by that type, its text or its numbers.
struct ReadAttribute {
  int type = 0;  // NC_CHAR, NC_INT, NC_DOUBLE...
  std::string text;
  std::vector<double> numbers;
};

struct ReadVariable {
  std::string name;
  int type = 0;
  std::vector<int> dimensions;
  std::vector<std::string> attributeNames;  // in the file's order
  std::map<std::string, ReadAttribute> attributes;
  std::vector<double> values;  // every value, as a double (exact for all four types)
  bool chunked = false;
  std::vector<std::size_t> chunks;
  bool shuffle = false;
  int deflateLevel = 0;  // 0 when not deflated
  bool noFill = false;
};

struct ReadFile {
  bool opened = false;
  std::string error;  // when not opened
  int format = 0;     // NC_FORMAT_NETCDF4...
  std::vector<std::string> dimensionNames;
  std::vector<std::size_t> dimensionLengths;
  std::vector<ReadVariable> variables;  // by variable id
  std::vector<std::string> attributeNames;
  std::map<std::string, ReadAttribute> attributes;
};

// libnetcdf loaded for the writer, once for the whole test program.
const struct NetcdfLibrary& LoadedNetcdf();

// Writes `dataset` with WriteNetcdfFile into the file at `path`, made when missing and not
// truncated first, through a descriptor of its own. Returns false with a reason.
bool WriteNetcdfAt(const struct NetcdfDataset& dataset, const std::string& path, std::mutex& lock,
                   std::string& reason, const std::function<void(std::size_t)>& fill = {});

// Reads everything of the file at `path`.
ReadFile ReadNetcdf(const std::string& path);
