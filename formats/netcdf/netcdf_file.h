// A NetCDF-4 file (the HDF5 format) of one dimension and variables over it, defined through
// libnetcdf from a plain description of its contents, each variable one chunk that the caller's
// thread shuffles and deflates itself, as HDF5's filters would, and puts into the file as it is.
//
// Neither libnetcdf nor the HDF5 library beneath it may be called from two threads at once: every
// call into them here is made while holding the lock that the caller passes in, which all the
// writers of a process must share; the compression is done without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// A writer's memory for its chunks, kept from file to file: a batch of chunks packed, at most
// 1.6 MB, and one variable's shuffled bytes.
struct NetcdfChunkBuffers {
  struct Placed {
    std::size_t at = 0;  // in `packed`
    std::size_t size = 0;
    std::uint32_t skipped = 0;  // HDF5's filter mask
  };
  std::vector<unsigned char> shuffled;
  std::vector<unsigned char> packed;
  std::vector<Placed> placed;  // the chunks in `packed`, one variable after another
};

// Called with a variable's index just before its values are read, so that the variables of a
// dataset may share one buffer; empty when every variable has its own.
using NetcdfFill = std::function<void(std::size_t variable)>;

// Writes `dataset` through `library` as the NetCDF-4 file open as the regular file `descriptor`
// (reopened through /proc/self/fd, never by a name, so no other file can be written instead; the
// file must have a name, which HDF5 resolves), replacing what it held, each variable one chunk of
// the whole dimension and without a fill value. Returns true once the file is whole: closed by
// libnetcdf, the file libnetcdf wrote the very one of `descriptor`, its size the end its
// superblock gives. Returns false with a reason when the description is not one (a variable of
// another length, a level outside 0-9) or a step fails (the system's words, "No space left on
// device", where the system failed); what the file holds then is for the caller to throw away.
// It opens one descriptor more at a time, of the same file.
bool WriteNetcdfFile(const NetcdfLibrary& library, const NetcdfDataset& dataset, int descriptor,
                     std::mutex& lock, const NetcdfFill& fill, NetcdfChunkBuffers& buffers,
                     std::string& reason);
