// The name of a channel's column in every output that names channels (the CSV's header, the
// Parquet and NetCDF columns, the Python frames): by the module's own number, which stored files
// and scripts use, or by the module's place in the log, the same for every device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ChannelNaming {
  kModule,    // module<M>_ch<C>, M the module's own number (first module + place)
  kPosition,  // m<P>_ch<C>, P 0 for the log's first module, 1 for its second
};

// Returns the column name of `channel` of the module at `position` (0 or 1) whose own number is
// `module`.
std::string ChannelName(ChannelNaming naming, std::uint32_t module, int position, int channel);

// Returns the naming called `name` ("module" or "position"), or nothing.
std::optional<ChannelNaming> ChannelNamingNamed(std::string_view name);

// Returns the namings' names between '|', the default first: "module|position".
const char* ChannelNamingNames();
