// The slots format: for each chosen channel the dialogue's two files, module<M>_ch<C>_eng_<log
// name> and module<M>_ch<C>_raw_<log name>, with exactly its bytes.
#pragma once

#include "formats/output_format.h"

// The outputs' names, for the help.
constexpr char kSlotOutputsHelp[] =
    "module<M>_ch<C>_eng_<log name> and module<M>_ch<C>_raw_<log name> per channel, M the "
    "module's own number";

std::size_t SlotOutputsMax(const FormatSettings& settings);
void NameSlotOutputs(const FormatSettings& settings, const TezString& logName, std::uint16_t id,
                     std::vector<TezString>& names);
bool PrepareSlotCall(FormatCall& call);
bool PrepareSlotScratch(const FormatCall& call, FormatScratch& scratch);
bool WriteSlotOutput(const FormatCall& call, FormatScratch& scratch, const LogToWrite& log,
                     std::size_t index, OutputSink& sink, std::string& reason);
