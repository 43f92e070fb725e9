// The netcdf format: one file a log, <log name without its extension>.nc, NetCDF-4 with the CF
// conventions (netcdf/netcdf_log.h says what it holds). Only builds with libnetcdf have it; the
// others refuse -f netcdf with the reason.
#pragma once

#include "formats/output_format.h"

constexpr char kNetcdfExtension[] = "nc";

const char* NetcdfUnavailable();
std::string NetcdfCompressions();
std::size_t NetcdfOutputsMax(const FormatSettings& settings);
void NameNetcdfOutputs(const FormatSettings& settings, const TezString& logName, std::uint16_t id,
                       std::vector<TezString>& names);
bool PrepareNetcdfCall(FormatCall& call);
bool PrepareNetcdfScratch(const FormatCall& call, FormatScratch& scratch);
bool WriteNetcdfOutput(const FormatCall& call, FormatScratch& scratch, const LogToWrite& log,
                       std::size_t index, OutputSink& sink, std::string& reason);
