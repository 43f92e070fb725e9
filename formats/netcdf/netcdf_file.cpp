#include "formats/netcdf/netcdf_file.h"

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

int PutAttribute(const NetcdfLibrary& library, int file, int variable,
                 const NetcdfAttribute& attribute) {
  const char* name = attribute.name.c_str();
  if (const auto* text = std::get_if<std::string>(&attribute.value)) {
    return library.putTextAttribute(file, variable, name, text->size(), text->data());
  }
  if (const auto* integer = std::get_if<int>(&attribute.value)) {
    return library.putIntAttribute(file, variable, name, NC_INT, 1, integer);
  }
  return library.putDoubleAttribute(file, variable, name, NC_DOUBLE, 1,
                                    &std::get<double>(attribute.value));
}

int PutValues(const NetcdfLibrary& library, int file, int variable, const NetcdfValues& values) {
  switch (values.index()) {
    case 0:
      return library.putInts(file, variable, std::get<0>(values).data());
    case 1:
      return library.putDoubles(file, variable, std::get<1>(values).data());
    case 2:
      return library.putFloats(file, variable, std::get<2>(values).data());
    default:
      return library.putUnsignedShorts(file, variable, std::get<3>(values).data());
  }
}

// Defines the variable `index` of `dataset` over `dimension` in `file` and sets `id` to it.
// Returns libnetcdf's status.
int DefineVariable(const NetcdfLibrary& library, int file, const NetcdfDataset& dataset,
                   std::size_t index, int dimension, int& id) {
  const NetcdfVariable& variable = dataset.variables[index];
  int status = library.defineVariable(file, variable.name.c_str(), TypeOf(variable.values), 1,
                                      &dimension, &id);
  // One chunk for a variable's whole length: it compresses smallest and fastest, and a log's
  // channel is at most 240 KB.
  const std::size_t chunk = dataset.length;
  if (status == NC_NOERR) {
    status = library.defineChunking(file, id, NC_CHUNKED, &chunk);
  }
  // Every value is written: filling the chunks first would be work thrown away.
  if (status == NC_NOERR) {
    status = library.defineFill(file, id, NC_NOFILL, nullptr);
  }
  // A chunk cache of one byte holds no chunk: each is filtered and written as it is put, rather
  // than all of them held until the close.
  if (status == NC_NOERR) {
    status = library.setChunkCache(file, id, 1, 1, 1.0F);
  }
  if (status == NC_NOERR && dataset.compression.level > 0) {
    status = library.defineDeflate(file, id, 1, 1, dataset.compression.level);
  }
  for (std::size_t a = 0; status == NC_NOERR && a < variable.attributes.size(); ++a) {
    status = PutAttribute(library, file, id, variable.attributes[a]);
  }
  return status;
}

// Defines the whole file and writes its values into the open `file`. Returns libnetcdf's status
// and, on a failure, what it was doing.
int WriteContents(const NetcdfLibrary& library, int file, const NetcdfDataset& dataset,
                  std::string& doing) {
  doing = "cannot define the NetCDF file";
  int dimension = 0;
  int status = library.defineDimension(file, dataset.dimension.c_str(), dataset.length, &dimension);
  std::vector<int> ids(dataset.variables.size());
  for (std::size_t i = 0; status == NC_NOERR && i < ids.size(); ++i) {
    status = DefineVariable(library, file, dataset, i, dimension, ids[i]);
  }
  for (std::size_t a = 0; status == NC_NOERR && a < dataset.attributes.size(); ++a) {
    status = PutAttribute(library, file, NC_GLOBAL, dataset.attributes[a]);
  }
  if (status == NC_NOERR) {
    status = library.endDefinitions(file);
  }
  if (status != NC_NOERR) {
    return status;
  }
  doing = "cannot write the NetCDF file";
  for (std::size_t i = 0; status == NC_NOERR && i < ids.size(); ++i) {
    status = PutValues(library, file, ids[i], dataset.variables[i].values);
  }
  return status;
}

}  // namespace

bool WriteNetcdfFile(const NetcdfLibrary& library, const NetcdfDataset& dataset,
                     const std::string& path, std::mutex& lock, std::string& reason) {
  reason = DatasetProblem(dataset);
  if (!reason.empty()) {
    return false;
  }
  const std::lock_guard<std::mutex> held(lock);
  // HDF5 prints its error stack on standard error unless told not to, and it is told for each
  // thread apart; the failure reaches the caller as a reason.
  library.setHdf5ErrorHandler(H5E_DEFAULT, nullptr, nullptr);
  int file = 0;
  int status = library.create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &file);
  if (status != NC_NOERR) {
    reason = std::string("cannot create the NetCDF file: ") + library.errorText(status);
    return false;
  }
  std::string doing;
  status = WriteContents(library, file, dataset, doing);
  if (status != NC_NOERR) {
    // Its own failure, if any, adds nothing to the first.
    library.abort(file);
    reason = doing + ": " + library.errorText(status);
    return false;
  }
  // The metadata is written out here.
  status = library.close(file);
  if (status != NC_NOERR) {
    reason = std::string("cannot write the NetCDF file: ") + library.errorText(status);
    return false;
  }
  return true;
}
