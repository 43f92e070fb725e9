// The netcdf format's row in a build without libnetcdf: the command line refuses it with the
// reason before any of the rest is called.
#include "formats/netcdf_format.h"

const char* NetcdfUnavailable() {
  return "the netcdf format is not in this build: " TEZ_NETCDF_MISSING;
}

std::string NetcdfCompressions() {
  return "zlib|none";
}

std::size_t NetcdfOutputsMax(const FormatSettings&) {
  return 1;
}

void NameNetcdfOutputs(const FormatSettings&, const TezString&, std::uint16_t,
                       std::vector<TezString>& names) {
  names.clear();
}

bool PrepareNetcdfCall(FormatCall&) {
  return false;
}

bool PrepareNetcdfScratch(const FormatCall&, FormatScratch&) {
  return false;
}

bool WriteNetcdfOutput(const FormatCall&, FormatScratch&, const LogToWrite&, std::size_t,
                       OutputSink&, std::string& reason) {
  reason = NetcdfUnavailable();
  return false;
}
