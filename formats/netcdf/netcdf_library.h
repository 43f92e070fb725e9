// libnetcdf, loaded when a call first needs it rather than when the program starts: it brings
// HDF5, curl, libxml2 and some forty libraries more, which would cost every run of the program,
// the dialogue's among them, ten times its own start; and the program then runs where libnetcdf
// is not installed, with -f netcdf refused.
#pragma once

#include <hdf5.h>
#include <netcdf.h>

#include <string>

// The functions the writer calls, each with its declared type.
struct NetcdfLibrary {
  void* handle = nullptr;
  decltype(&nc_create) create = nullptr;
  decltype(&nc_def_dim) defineDimension = nullptr;
  decltype(&nc_def_var) defineVariable = nullptr;
  decltype(&nc_def_var_chunking) defineChunking = nullptr;
  decltype(&nc_def_var_fill) defineFill = nullptr;
  decltype(&nc_def_var_deflate) defineDeflate = nullptr;
  decltype(&nc_set_var_chunk_cache) setChunkCache = nullptr;
  decltype(&nc_put_att_text) putTextAttribute = nullptr;
  decltype(&nc_put_att_int) putIntAttribute = nullptr;
  decltype(&nc_put_att_double) putDoubleAttribute = nullptr;
  decltype(&nc_enddef) endDefinitions = nullptr;
  decltype(&nc_abort) abort = nullptr;
  decltype(&nc_close) close = nullptr;
  decltype(&nc_strerror) errorText = nullptr;
  // From HDF5, which libnetcdf loads: its diagnostics, and the chunks that the writer compresses
  // itself put into the file that libnetcdf has open.
  decltype(&H5Eset_auto2) setHdf5ErrorHandler = nullptr;
  decltype(&H5Ewalk2) walkHdf5Errors = nullptr;
  decltype(&H5Fget_obj_count) countHdf5Objects = nullptr;
  decltype(&H5Fget_obj_ids) listHdf5Objects = nullptr;
  decltype(&H5Fget_vfd_handle) hdf5FileHandle = nullptr;
  decltype(&H5Fget_filesize) hdf5FileSize = nullptr;
  decltype(&H5Dopen2) openHdf5Dataset = nullptr;
  decltype(&H5Dwrite_chunk) writeHdf5Chunk = nullptr;
  decltype(&H5Dclose) closeHdf5Dataset = nullptr;
};

// Loads libnetcdf into `library`. Returns "" when every function was found, else why not (the
// loader's words), holding nothing. The library stays loaded until the program ends: HDF5 and curl
// set exit handlers of their own, which an unloading would have to run early.
std::string LoadNetcdfLibrary(NetcdfLibrary& library);
