// The csv format: one file a log, <log name without its extension>.csv, a row a sample; with
// --compress .csv.gz or .csv.zst, compressed as its rows are made.
#pragma once

#include "formats/output_format.h"

constexpr char kCsvExtension[] = "csv";

std::size_t CsvOutputsMax(const FormatSettings& settings);
void NameCsvOutputs(const FormatSettings& settings, const TezString& logName, std::uint16_t id,
                    std::vector<TezString>& names);
bool PrepareCsvCall(FormatCall& call);
bool PrepareCsvScratch(const FormatCall& call, FormatScratch& scratch);
bool WriteCsvOutput(const FormatCall& call, FormatScratch& scratch, const LogToWrite& log,
                    std::size_t index, OutputSink& sink, std::string& reason);
