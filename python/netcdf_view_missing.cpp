// Builds without libnetcdf's headers have no NetCDF writer to describe a log by.
#include "python/netcdf_view.h"

bool ViewLogAsNetcdf(const HeldLog&, const NetcdfViewChoice&, const std::vector<std::string>&,
                     NetcdfView&, std::string& reason) {
  reason = "this build of tezconv has no NetCDF format (libnetcdf's headers were not found)";
  return false;
}
