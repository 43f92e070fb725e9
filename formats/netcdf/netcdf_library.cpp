/*
 * Opens the NetCDF shared library at run time and fills a table of function pointers from it, so
 * that callers go through the table and not through linked symbols. LoadNetcdfLibrary clears the
 * table, opens the library, then has Find look up one symbol after another until one is missing.
 * The outcome is all or nothing: either the table is full and the result is an empty string, or
 * its pointers are null again and the result says why.
 */
#include "formats/netcdf/netcdf_library.h"

#include <dlfcn.h>

namespace {

// Sets `function` to the symbol `name` of `handle`. Returns false when there is none.
template <typename Function>
bool Find(void* handle, const char* name, Function& function) {
  void* symbol = dlsym(handle, name);
  // POSIX lets a data pointer from dlsym become a function pointer.
  function = reinterpret_cast<Function>(symbol);
  // On failure the loader's message stays pending, so the caller has to fetch it with dlerror
  // before its next dl call.
  return symbol != nullptr;
}

}  // namespace

std::string LoadNetcdfLibrary(NetcdfLibrary& library) {
  library = NetcdfLibrary{};
  // RTLD_NOW resolves the library's own references here, so a broken installation fails at this
  // call and not in the middle of a write.
  void* handle = dlopen(TEZ_NETCDF_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    return error != nullptr ? error : TEZ_NETCDF_SONAME ": cannot be loaded";
  }
  library.handle = handle;
  // A handle's symbols include those of the libraries it loaded: HDF5's among them.
  const bool found = Find(handle, "nc_create", library.create) &&
                     Find(handle, "nc_def_dim", library.defineDimension) &&
                     Find(handle, "nc_def_var", library.defineVariable) &&
                     Find(handle, "nc_def_var_chunking", library.defineChunking) &&
                     Find(handle, "nc_def_var_fill", library.defineFill) &&
                     Find(handle, "nc_def_var_deflate", library.defineDeflate) &&
                     Find(handle, "nc_set_var_chunk_cache", library.setChunkCache) &&
                     Find(handle, "nc_put_att_text", library.putTextAttribute) &&
                     Find(handle, "nc_put_att_int", library.putIntAttribute) &&
                     Find(handle, "nc_put_att_double", library.putDoubleAttribute) &&
                     Find(handle, "nc_enddef", library.endDefinitions) &&
                     Find(handle, "nc_abort", library.abort) &&
                     Find(handle, "nc_close", library.close) &&
                     Find(handle, "nc_strerror", library.errorText) &&
                     Find(handle, "H5Eset_auto2", library.setHdf5ErrorHandler) &&
                     Find(handle, "H5Ewalk2", library.walkHdf5Errors) &&
                     Find(handle, "H5Fget_obj_count", library.countHdf5Objects) &&
                     Find(handle, "H5Fget_obj_ids", library.listHdf5Objects) &&
                     Find(handle, "H5Fget_vfd_handle", library.hdf5FileHandle) &&
                     Find(handle, "H5Fget_filesize", library.hdf5FileSize) &&
                     Find(handle, "H5Dopen2", library.openHdf5Dataset) &&
                     Find(handle, "H5Dwrite_chunk", library.writeHdf5Chunk) &&
                     Find(handle, "H5Dclose", library.closeHdf5Dataset);
  if (!found) {
    // The && chain stopped at the first missing symbol, so this message is about that one. It is
    // copied into a string because the loader may reuse its buffer.
    const char* error = dlerror();
    std::string reason = error != nullptr ? error : "a function is missing";
    library = NetcdfLibrary{};
    return reason;
  }
  return "";
}
