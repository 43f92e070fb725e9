// The two converted files, written into the working directory: "module<id>_ch<channel>_eng_"
// and "module<id>_ch<channel>_raw_" followed by the log's name as typed, each one whole text
// buffer byte for byte, zero bytes included.
#pragma once

#include <cstdint>
#include <string_view>

#include "run_parameters.h"
#include "tez_char.h"

inline constexpr std::uint32_t kEngBlockBytes = 10080;
inline constexpr std::uint32_t kRawBlockBytes = 7200;

inline constexpr std::string_view kWriteErrorText = "TezFile_WriteString error!";

// Returns "module<id>_ch<channel>_<kind>_<logName>", the numbers in plain decimal.
TezString OutputFileName(std::string_view kind, std::uint16_t id, std::uint16_t channel,
                         const TezString& logName);

// Creates (or empties) `name` and writes the `size` bytes of `text` in blocks of `blockBytes`.
// Returns false, printing nothing, when the file cannot be created. A short block, or a close
// that could not write what the stream still held, prints kWriteErrorText once and ends the
// writing of this file; the file is closed and true is returned.
bool WriteTextFile(const TezString& name, const char* text, std::uint32_t size,
                   std::uint32_t blockBytes);

// Writes engText to the engineering file and then rawText to the raw file. Returns false as soon
// as a file cannot be created (no raw file is made when the engineering file fails).
bool WriteOutputFiles(const RunParameters& run);
