// The parquet format: one file a log, <log name without its extension>.parquet, a row a sample,
// typed columns (sample, with --rate time_s and time, then the channels' floats or with --raw
// their counts), statistics and the log's facts in the footer; --compression picks the codec.
#pragma once

#include "formats/output_format.h"

constexpr char kParquetExtension[] = "parquet";

std::string ParquetCompressions();
std::size_t ParquetOutputsMax(const FormatSettings& settings);
void NameParquetOutputs(const FormatSettings& settings, const TezString& logName, std::uint16_t id,
                        std::vector<TezString>& names);
bool PrepareParquetCall(FormatCall& call);
bool PrepareParquetScratch(const FormatCall& call, FormatScratch& scratch);
bool WriteParquetOutput(const FormatCall& call, FormatScratch& scratch, const LogToWrite& log,
                        std::size_t index, OutputSink& sink, std::string& reason);
