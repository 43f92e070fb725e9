/*
 * Lets the tests write a dataset to a path and read a file back into plain structures. ReadNetcdf
 * calls the NetCDF functions directly and gathers the dimensions first, since the size of each
 * variable is worked out from them, then the variables and last the global attributes.
 * WriteNetcdfAt opens the file and hands its descriptor to the writer, along with the function
 * table that LoadedNetcdf loads once and shares.
 */
#include "formats/netcdf/netcdf_read_back.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "formats/netcdf/netcdf_file.h"
#include "formats/netcdf/netcdf_library.h"

namespace {

ReadAttribute ReadOneAttribute(int file, int variable, const char* name) {
  ReadAttribute attribute;
  std::size_t length = 0;
  nc_inq_att(file, variable, name, &attribute.type, &length);
  // Text is sized to the stored length, which need not include a terminator. Numbers of any type
  // are converted to double, with `type` keeping what the file has.
  if (attribute.type == NC_CHAR) {
    attribute.text.resize(length);
    nc_get_att_text(file, variable, name, attribute.text.data());
  } else {
    attribute.numbers.resize(length);
    nc_get_att_double(file, variable, name, attribute.numbers.data());
  }
  return attribute;
}

void ReadAttributes(int file, int variable, int count, std::vector<std::string>& names,
                    std::map<std::string, ReadAttribute>& attributes) {
  for (int i = 0; i < count; ++i) {
    char name[NC_MAX_NAME + 1] = {};
    nc_inq_attname(file, variable, i, name);
    // The vector keeps the file's order, which the map, sorted by name, loses.
    names.emplace_back(name);
    attributes[name] = ReadOneAttribute(file, variable, name);
  }
}

}  // namespace

const NetcdfLibrary& LoadedNetcdf() {
  // A static local is initialised once, even with several threads, so a failed load is reported
  // only at the first call.
  static const NetcdfLibrary library = [] {
    NetcdfLibrary loaded;
    const std::string problem = LoadNetcdfLibrary(loaded);
    EXPECT_EQ(problem, "");
    return loaded;
  }();
  return library;
}

ReadFile ReadNetcdf(const std::string& path) {
  ReadFile read;
  int file = 0;
  const int status = nc_open(path.c_str(), NC_NOWRITE, &file);
  if (status != NC_NOERR) {
    read.error = nc_strerror(status);
    return read;
  }
  read.opened = true;
  nc_inq_format(file, &read.format);
  int dimensions = 0;
  int variables = 0;
  int attributes = 0;
  nc_inq(file, &dimensions, &variables, &attributes, nullptr);
  for (int d = 0; d < dimensions; ++d) {
    char name[NC_MAX_NAME + 1] = {};
    std::size_t length = 0;
    nc_inq_dim(file, d, name, &length);
    read.dimensionNames.emplace_back(name);
    read.dimensionLengths.push_back(length);
  }
  for (int v = 0; v < variables; ++v) {
    ReadVariable variable;
    char name[NC_MAX_NAME + 1] = {};
    int rank = 0;
    int count = 0;
    nc_inq_var(file, v, name, &variable.type, &rank, nullptr, &count);
    variable.name = name;
    variable.dimensions.resize(static_cast<std::size_t>(rank));
    nc_inq_vardimid(file, v, variable.dimensions.data());
    ReadAttributes(file, v, count, variable.attributeNames, variable.attributes);
    // Starting from 1 gives a variable without dimensions its single value; lengths 3 and 4 give
    // 12. A dimension's id serves as index because the loop above stored them in id order.
    std::size_t size = 1;
    for (const int dimension : variable.dimensions) {
      size *= read.dimensionLengths[static_cast<std::size_t>(dimension)];
    }
    variable.values.resize(size);
    // The library converts to double, which holds the int, float and 16-bit values of a log
    // exactly.
    nc_get_var_double(file, v, variable.values.data());
    int storage = 0;
    variable.chunks.resize(static_cast<std::size_t>(rank));
    nc_inq_var_chunking(file, v, &storage, variable.chunks.data());
    variable.chunked = storage == NC_CHUNKED;
    int shuffle = 0;
    int deflate = 0;
    nc_inq_var_deflate(file, v, &shuffle, &deflate, &variable.deflateLevel);
    variable.shuffle = shuffle != 0;
    // A level has no meaning without deflate, so it is set to a definite 0 for comparisons.
    if (deflate == 0) {
      variable.deflateLevel = 0;
    }
    int noFill = 0;
    nc_inq_var_fill(file, v, &noFill, nullptr);
    variable.noFill = noFill != 0;
    read.variables.push_back(std::move(variable));
  }
  ReadAttributes(file, NC_GLOBAL, attributes, read.attributeNames, read.attributes);
  nc_close(file);
  return read;
}

bool WriteNetcdfAt(const NetcdfDataset& dataset, const std::string& path, std::mutex& lock,
                   std::string& reason, const std::function<void(std::size_t)>& fill) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) {
    // Taken at once, before another call can change errno.
    reason = std::strerror(errno);
    return false;
  }
  NetcdfChunkBuffers buffers;
  const bool written = WriteNetcdfFile(LoadedNetcdf(), dataset, file, lock, fill, buffers, reason);
  // The descriptor is closed here whether or not the write succeeded, and `reason` then carries
  // the writer's message.
  close(file);
  return written;
}
