#include "netcdf_file.h"

#include <hdf5.h>
#include <netcdf.h>

namespace {

// The description's faults, found before libnetcdf is called.
std::string DatasetProblem(const NetcdfDataset& dataset) {
  if (dataset.length == 0) {
    return "a NetCDF dimension of no length";
  }
  if (dataset.compression.level < 0 || dataset.compression.level > 9) {
    return "a deflate level outside 0-9";
  }
  for (const NetcdfVariable& variable : dataset.variables) {
    const std::size_t size =
        std::visit([](const auto& values) { return values.size(); }, variable.values);
    if (size != dataset.length) {
      return "the NetCDF variable " + variable.name + " has " + std::to_string(size) +
             " values for a dimension of " + std::to_string(dataset.length);
    }
  }
  return "";
}

nc_type TypeOf(const NetcdfValues& values) {
  constexpr nc_type kTypes[] = {NC_INT, NC_DOUBLE, NC_FLOAT, NC_USHORT};
  return kTypes[values.index()];
}

int PutAttribute(int file, int variable, const NetcdfAttribute& attribute) {
  const char* name = attribute.name.c_str();
  if (const auto* text = std::get_if<std::string>(&attribute.value)) {
    return nc_put_att_text(file, variable, name, text->size(), text->data());
  }
  if (const auto* integer = std::get_if<int>(&attribute.value)) {
    return nc_put_att_int(file, variable, name, NC_INT, 1, integer);
  }
  return nc_put_att_double(file, variable, name, NC_DOUBLE, 1, &std::get<double>(attribute.value));
}

int PutValues(int file, int variable, const NetcdfValues& values) {
  switch (values.index()) {
    case 0:
      return nc_put_var_int(file, variable, std::get<0>(values).data());
    case 1:
      return nc_put_var_double(file, variable, std::get<1>(values).data());
    case 2:
      return nc_put_var_float(file, variable, std::get<2>(values).data());
    default:
      return nc_put_var_ushort(file, variable, std::get<3>(values).data());
  }
}

// Defines the whole file and writes its values into the open `file`. Returns libnetcdf's status
// and, on a failure, what it was doing.
int WriteContents(int file, const NetcdfDataset& dataset, std::string& doing) {
  doing = "cannot define the NetCDF file";
  int status = NC_NOERR;
  int dimension = 0;
  if ((status = nc_def_dim(file, dataset.dimension.c_str(), dataset.length, &dimension))) {
    return status;
  }
  // One chunk for a variable's whole length: it compresses smallest and fastest, and a log's
  // channel is at most 240 KB.
  const std::size_t chunk = dataset.length;
  std::vector<int> ids(dataset.variables.size());
  for (std::size_t i = 0; i < dataset.variables.size(); ++i) {
    const NetcdfVariable& variable = dataset.variables[i];
    if ((status = nc_def_var(file, variable.name.c_str(), TypeOf(variable.values), 1, &dimension,
                             &ids[i])) ||
        (status = nc_def_var_chunking(file, ids[i], NC_CHUNKED, &chunk)) ||
        // Every value is written: filling the chunks first would be work thrown away.
        (status = nc_def_var_fill(file, ids[i], NC_NOFILL, nullptr))) {
      return status;
    }
    if (dataset.compression.level > 0 &&
        (status = nc_def_var_deflate(file, ids[i], 1, 1, dataset.compression.level))) {
      return status;
    }
    for (const NetcdfAttribute& attribute : variable.attributes) {
      if ((status = PutAttribute(file, ids[i], attribute))) {
        return status;
      }
    }
  }
  for (const NetcdfAttribute& attribute : dataset.attributes) {
    if ((status = PutAttribute(file, NC_GLOBAL, attribute))) {
      return status;
    }
  }
  if ((status = nc_enddef(file))) {
    return status;
  }
  doing = "cannot write the NetCDF file";
  for (std::size_t i = 0; i < dataset.variables.size(); ++i) {
    if ((status = PutValues(file, ids[i], dataset.variables[i].values))) {
      return status;
    }
  }
  return NC_NOERR;
}

}  // namespace

bool WriteNetcdfFile(const NetcdfDataset& dataset, const std::string& path, std::mutex& lock,
                     std::string& reason) {
  reason = DatasetProblem(dataset);
  if (!reason.empty()) {
    return false;
  }
  const std::lock_guard<std::mutex> held(lock);
  // HDF5 prints its error stack on standard error unless told not to, and it is told for each
  // thread apart; the failure reaches the caller as a reason.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  int file = 0;
  int status = nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &file);
  if (status != NC_NOERR) {
    reason = std::string("cannot create the NetCDF file: ") + nc_strerror(status);
    return false;
  }
  std::string doing;
  status = WriteContents(file, dataset, doing);
  if (status != NC_NOERR) {
    // Its own failure, if any, adds nothing to the first.
    nc_abort(file);
    reason = doing + ": " + nc_strerror(status);
    return false;
  }
  // The chunks are compressed and written out here.
  status = nc_close(file);
  if (status != NC_NOERR) {
    reason = std::string("cannot write the NetCDF file: ") + nc_strerror(status);
    return false;
  }
  return true;
}
