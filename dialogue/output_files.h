// The dialogue run's two converted files, written into the working directory:
// "module<id>_ch<channel>_eng_" and "module<id>_ch<channel>_raw_" followed by the log's name as
// typed (core/slot_file_name.h), each one whole text buffer byte for byte, zero bytes included.
#pragma once

#include <cstdint>
#include <string_view>

#include "dialogue/run_parameters.h"
#include "text/tez_char.h"

inline constexpr std::uint32_t kEngBlockBytes = 10080;
inline constexpr std::uint32_t kRawBlockBytes = 7200;

inline constexpr std::string_view kWriteErrorText = "TezFile_WriteString error!";

enum class TextFileWrite {
  kWhole,       // every block written and the file closed without error
  kShort,       // a block, or the close, could not write everything; the file is closed
  kNotCreated,  // the file could not be created
};

// Creates (or empties) `name` and writes the `size` bytes of `text` in blocks of `blockBytes`,
// ending at the first short block. Prints nothing.
TextFileWrite WriteTextFile(const TezString& name, const char* text, std::uint32_t size,
                            std::uint32_t blockBytes);

// Write engText to the engineering file and rawText to the raw file of `run`.
TextFileWrite WriteEngFile(const RunParameters& run);
TextFileWrite WriteRawFile(const RunParameters& run);
